#pragma once
// Cutting a text into rows at its line breaks: CR LF, a lone CR and a lone LF each end a row, so
// text from any system (or mixed) gives the same rows. The one splitter the editor's inserts,
// its column blocks, its multi-cursor paste and the INI files share.
#include <string>
#include <vector>

// What a break at the very end of the text gives.
enum class TTrailingBreak {
  // A last, empty row: the text "a\r\n" is "a" and "", as inserting it leaves the caret on a
  // new row; an empty text is one empty row.
  EmptyRow,
  // Nothing: every row ends in its break, the last one too, as in a file; an empty text has no
  // rows.
  NoRow,
};

// The rows of Text. Breaks, when given, gets each break appended as it was written ("\r\n", "\r"
// or "\n"), in order.
std::vector<std::wstring> SplitTextRows(const std::wstring& Text, TTrailingBreak Trailing,
                                        std::vector<std::wstring>* Breaks = nullptr);
