#pragma once
// A large source-like document for the completion benchmarks: rows whose names vary, so that a
// prefix finds many distinct words.
#include <cstdint>
#include <string>

namespace bench {

// About Chars characters of rows such as "    value_123 = index(name_45, obj.count) + 678";
// Rows gets their number.
inline std::wstring SourceRows(size_t Chars, int& Rows) {
  static const wchar_t* const kNames[] = {L"value", L"compute", L"index", L"name", L"other", L"document",
                                          L"result", L"buffer", L"count", L"member"};
  std::wstring text;
  text.reserve(Chars + 256);
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  Rows = 0;
  while (text.size() < Chars) {
    if (Rows++) text += L"\r\n";
    text += L"    ";
    text += kNames[next() % 10];
    text += L"_" + std::to_wstring(next() % 5000) + L" = ";
    text += kNames[next() % 10];
    text += L"(" + std::wstring(kNames[next() % 10]) + L"_" + std::to_wstring(next() % 500) + L", obj.";
    text += kNames[next() % 10];
    text += L") + " + std::to_wstring(next());
  }
  return text;
}

}  // namespace bench
