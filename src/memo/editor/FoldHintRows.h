#pragma once
// What the fold preview shows and how large it is, without a window: the rows a closed fold hides
// under its head row (at most nine, a tenth hidden row standing as " ..."), a given text cut at
// its line breaks, and the window's height from the height of its font. The editor feeds the
// rows through two readers, so the rules are tested on plain tables.
#include <functional>
#include <string>
#include <vector>

// Rows of the fold shown with their text; a tenth hidden row is shown as kFoldHintMore.
constexpr int kFoldHintRows = 9;
inline constexpr wchar_t kFoldHintMore[] = L" ...";

// Row r is hidden (under a closed fold), for r in [0, Count).
using TFoldHintHidden = std::function<bool(int Row)>;
// The display form of row r; MaxChars is as much of it as can ever show (the reader may give
// more, which is cut).
using TFoldHintText = std::function<std::wstring(int Row, size_t MaxChars)>;

// The lines of the preview of the fold headed by row Head in a document of Count rows: the rows
// after Head while they are hidden, at most kFoldHintRows of them, then kFoldHintMore when the
// row after those is hidden too. Each line is cut to MaxChars characters. Empty when the row
// after Head is not hidden (an open fold, the last row) or Head lies outside the document.
std::vector<std::wstring> FoldHintRows(int Head, int Count, const TFoldHintHidden& Hidden, const TFoldHintText& Text,
                                       size_t MaxChars);

// A given text split at its line breaks (CR LF, CR or LF); a break at the very end adds no line.
std::vector<std::wstring> FoldHintTextLines(const std::wstring& Text);

// The distance from one line's top to the next for a font whose "Tg" is TextHeight pixels high.
// The window's height and the painting use this one pitch, so the last line is never cut.
inline int FoldHintPitch(int TextHeight) { return TextHeight + 2; }
// The first line's top and left inside the window.
constexpr int kFoldHintInset = 3;
// The window's height for Lines lines: the lines and the inset above and below them.
inline int FoldHintHeight(int Lines, int TextHeight) { return Lines * FoldHintPitch(TextHeight) + 2 * kFoldHintInset; }
