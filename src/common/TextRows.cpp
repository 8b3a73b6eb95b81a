/*
 * Cuts a text into rows in one pass, each break closing the row that began at start.
 */
#include "common/TextRows.h"

std::vector<std::wstring> SplitTextRows(const std::wstring& Text, TTrailingBreak Trailing,
                                        std::vector<std::wstring>* Breaks) {
  std::vector<std::wstring> rows;
  const size_t n = Text.size();
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const wchar_t c = Text[i];
    if (c != L'\r' && c != L'\n') continue;
    rows.emplace_back(Text, start, i - start);
    const size_t at = i;
    if (c == L'\r' && i + 1 < n && Text[i + 1] == L'\n') ++i;
    if (Breaks) Breaks->emplace_back(Text, at, i + 1 - at);
    start = i + 1;
  }
  // For "a\n" start equals n here, so only EmptyRow adds a second, empty row.
  if (start < n || Trailing == TTrailingBreak::EmptyRow) rows.emplace_back(Text, start, n - start);
  return rows;
}
