#pragma once
// A syntax with one pattern block, "${" .. "}", given as expressions: what the editors' pattern
// events are asked about.
#include <memory>

#include "memo/QvMemo.h"

inline std::shared_ptr<TQvCustomMemoStyles> PatternStyles() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"Patterns");
  s->SetStringSymbol(L'1');
  auto pat = std::make_unique<TBlock>();
  pat->Name = L"#re";
  pat->Start = L"\\$\\{";
  pat->Stop = L"\\}";
  pat->ForceColor = true;
  s->GetBlocks().push_back(std::move(pat));
  return s;
}
