/*
 * Builds the lines of a fold preview, either by reading the hidden rows through the caller's two
 * callbacks or by cutting a ready text at its breaks.
 */
#include "memo/editor/FoldHintRows.h"

std::vector<std::wstring> FoldHintRows(int Head, int Count, const TFoldHintHidden& Hidden, const TFoldHintText& Text,
                                       size_t MaxChars) {
  std::vector<std::wstring> lines;
  if (Head < 0 || Head >= Count || !Hidden || !Text) return lines;
  int row = Head + 1;
  for (; row < Count && Hidden(row) && static_cast<int>(lines.size()) < kFoldHintRows; ++row) {
    std::wstring line = Text(row, MaxChars);
    // A row of megabytes (minified code) would be copied and drawn whole for a few pixels.
    if (line.size() > MaxChars) line.resize(MaxChars);
    lines.push_back(std::move(line));
  }
  // The loop leaves row at the first row not taken: with Head 4 and nine lines filled it is 14,
  // and the marker is added only if row 14 exists and is hidden.
  if (static_cast<int>(lines.size()) == kFoldHintRows && row < Count && Hidden(row)) lines.emplace_back(kFoldHintMore);
  return lines;
}

std::vector<std::wstring> FoldHintTextLines(const std::wstring& Text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < Text.size()) {
    const size_t end = Text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) {
      lines.push_back(Text.substr(start));
      break;
    }
    lines.push_back(Text.substr(start, end - start));
    // CR LF is skipped as one break, so "a\r\nb" resumes at 3 and gives two lines, while "a\n\nb"
    // keeps an empty line between.
    start = end + (Text[end] == L'\r' && end + 1 < Text.size() && Text[end + 1] == L'\n' ? 2 : 1);
  }
  return lines;
}
