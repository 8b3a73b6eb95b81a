#pragma once
// The C-like syntax the editor benchmarks colour with: block and line comments, strings and
// characters with a backslash escape. Benchmarks that paint add their colours and symbols on top.
#include <memory>

#include "memo/syntax/QvMemoStyles.h"

namespace bench {

inline std::shared_ptr<TQvCustomMemoStyles> CStyles() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->SetLineCommentA(L"//");
  s->SetStringSymbol(L'"');
  s->SetCharSymbol(L'\'');
  s->SetEscape(L"\\");
  return s;
}

}  // namespace bench
