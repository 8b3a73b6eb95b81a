// What the random-walk tests compare after each step: the whole text as saving writes it, and a
// printable form of it for failure messages.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"

namespace memotest {

// The whole text as saving writes it: each row's own line break, wrapped rows joined.
inline std::wstring Text(TQvCustomMemo& m) {
  std::wstring out;
  TQvMemoStrings* lines = m.GetLines();
  const int count = lines->GetCount();
  for (int i = 0; i < count; ++i) {
    out += lines->Get(i);
    if (i + 1 >= count) break;
    const std::unique_ptr<TAttribute> next = lines->GetLineAttributeObject(i + 1);
    if (next->GetWrapped()) continue;
    switch (lines->GetSysTextType()) {
      case sttUnix: out += L'\n'; break;
      case sttMac: out += L'\r'; break;
      case sttWindows: out += L"\r\n"; break;
      default: {
        const bool cr = next->GetLinefeedCR(), lf = next->GetLinefeedLF();
        out += cr && !lf ? L"\r" : lf && !cr ? L"\n" : L"\r\n";
        break;
      }
    }
  }
  return out;
}

inline std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) {
    if (c == L'\r') out += "\\r";
    else if (c == L'\n') out += "\\n";
    else if (c == L'\t') out += "\\t";
    else if (c >= 32 && c < 127) out += static_cast<char>(c);
    else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

}  // namespace memotest
