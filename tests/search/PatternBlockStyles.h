#pragma once
// A syntax with one pattern block, "${" .. "}", given as expressions: what the editors' pattern
// events are asked about.
#include <memory>

#include "memo/editor/QvMemo.h"

// The block itself: "#re" names a pattern block, its ends are expressions.
inline std::unique_ptr<TBlock> PatternBlock() {
  auto pat = std::make_unique<TBlock>();
  pat->Name = L"#re";
  pat->Start = L"\\$\\{";
  pat->Stop = L"\\}";
  pat->ForceColor = true;
  return pat;
}

inline std::shared_ptr<TQvCustomMemoStyles> PatternStyles() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"Patterns");
  s->SetStringSymbol(L'1');
  s->GetBlocks().push_back(PatternBlock());
  return s;
}
