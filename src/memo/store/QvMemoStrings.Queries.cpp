// Small questions about single rows: characters and pieces, indentation, blank and plain
// rows, searches inside a row, the display forms the painter draws, and the conversion of all
// rows between code pages. Positions are 1-based character positions in the row; a row
// outside the store gives the neutral answer of each routine.
#include <algorithm>
#include <array>

#include "common/CharsetMap.h"
#include "memo/store/QvMemoStrings.h"

namespace {

// Answers questions about a single row from a copy of its text, so that results do not point into
// the store. Text is written back in two places: RemoveTrailingBlanks cuts a row under the lock,
// and the code page converters hand each new text to ReplaceRow, which passes over rows that stay
// equal. For drawing, GetVisual returns a new string, while GetVisualBuffer works in a buffer that
// can be reused from row to row and returns how many of its characters count.
bool IsBlank(wchar_t c) { return c == L'\t' || c == L' ' || c == 0x00A0; }

// The Unicode white space: U+0009..U+000D, U+0020, U+0085, U+00A0 and the space, line and
// paragraph separators.
bool IsUnicodeWhiteSpace(wchar_t c) {
  if (c <= 0x00FF) return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0;
  // IsBlank, which the trimming routines use, takes none of these. A row holding only U+3000 is
  // therefore blank for IsLineBlank, yet RemoveTrailingBlanks leaves it alone.
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The IBM PC pictures of the control codes 1..31 (26 is shown as ".").
const wchar_t kControlPictures[32] = {
    0x25AB, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x25CF, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x2584, 0x21A8, 0x2191, 0x2193, L'.',   0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

}  // namespace

// =================================================================================================
// Pieces of a row

wchar_t TQvMemoStrings::GetCharAt(int line, int index) const {
  // An index below 1 must be turned away here, since the cast to size_t below would make a huge
  // number of it.
  if (!InRange(line) || index < 1) return 0;
  const std::wstring row = RowString(line);
  return static_cast<size_t>(index) <= row.size() ? row[static_cast<size_t>(index - 1)] : 0;
}

// Trimming works inside the piece and takes in nothing beyond it. For the row "ab cd", index 3 and
// len 2 cut out " c", and with bTrim the result is "c".
std::wstring TQvMemoStrings::GetStringAt(int line, int index, int len, bool bTrim) const {
  if (!InRange(line) || index < 1 || len <= 0) return std::wstring();
  const std::wstring row = RowString(line);
  if (static_cast<size_t>(index) > row.size()) return std::wstring();
  size_t from = static_cast<size_t>(index - 1);
  size_t to = std::min(row.size(), from + static_cast<size_t>(len));
  if (bTrim) {
    while (from < to && IsBlank(row[from])) ++from;
    while (to > from && IsBlank(row[to - 1])) --to;
  }
  return row.substr(from, to - from);
}

int TQvMemoStrings::GetBuffer(int Index, std::wstring& s) const {
  if (!InRange(Index)) return 0;
  const std::wstring row = RowString(Index);
  if (row.empty()) return 0;
  try {
    // The buffer only grows, with 100 characters to spare so that a slightly longer row needs no
    // new allocation. What lies behind the returned length is left from earlier rows, so callers
    // must go by the length and not by s.size().
    if (s.size() < row.size()) s.resize(row.size() + 100);
    std::copy(row.begin(), row.end(), s.begin());
  } catch (...) {
    // A buffer that cannot grow leaves the row unread; painting goes on with the next one.
  }
  return static_cast<int>(row.size());
}

std::wstring TQvMemoStrings::GetTabExpanded(int Index) const {
  if (!InRange(Index)) return std::wstring();
  bool changed = false;
  return TQvUniUtils::WConvertTabToSpace(RowString(Index), FMemo ? FMemo->GetTabSize() : 8,
                                         changed);
}

// Goes back to the first row of the logical line, so a wrapped row gets the indentation its line
// starts with. A row of blanks only comes back whole.
std::wstring TQvMemoStrings::GetMainLineIndentString(int line) const {
  if (!InRange(line)) return std::wstring();
  while (line > 0 && Attr(line)->GetWrapped()) --line;
  const std::wstring row = RowString(line);
  size_t n = 0;
  while (n < row.size() && IsBlank(row[n])) ++n;
  return row.substr(0, n);
}

// With bSpacesOnly the cut stops at the first tab from the right, but no-break spaces still go:
// "ab", space, tab, space loses just the last space.
std::wstring TQvMemoStrings::RemoveTrailingBlanks(int line, bool bSpacesOnly) {
  if (!InRange(line)) return std::wstring();
  TMonitorGuard guard(FLock);
  const TRowText text = Row(line);
  const std::wstring_view row = text;
  size_t n = row.size();
  while (n > 0 && IsBlank(row[n - 1]) && !(bSpacesOnly && row[n - 1] == L'\t')) --n;
  std::wstring removed(row.substr(n));
  if (!removed.empty()) SetRowText(line, row.substr(0, n));
  return removed;
}

// Works upward from the last row of the logical line and goes on only while a row has become
// empty, as the run of blanks may then begin in the row above. With "ab  " followed by a wrapped
// row of three spaces, both rows are cut and five spaces returned. Emptied rows stay in the store.
std::wstring TQvMemoStrings::RemoveLineTrailingBlanks(int first) {
  if (!InRange(first)) return std::wstring();
  int r = first;
  while (r + 1 < RowCount() && Attr(r + 1)->GetWrapped()) ++r;
  std::wstring removed;
  for (;; --r) {
    // Each piece comes from further left than the ones before it, so it goes in front to keep the
    // order of the text.
    removed.insert(0, RemoveTrailingBlanks(r, false));
    if (r <= first || FRows.Length(r) != 0) break;
  }
  return removed;
}

// =================================================================================================
// Tests and measures

bool TQvMemoStrings::IsLineBlank(int line) const {
  if (!InRange(line)) return true;
  const std::wstring row = RowString(line);
  return std::all_of(row.begin(), row.end(), IsUnicodeWhiteSpace);
}

bool TQvMemoStrings::IsAnsiBetween(int line, int ns, int ne) const {
  if (!InRange(line)) return true;
  const std::wstring row = RowString(line);
  const int len = static_cast<int>(row.size());
  ns = std::max(ns, 1);
  // An end below 1 means the end of the row. An end before the start leaves the loop nothing to
  // test, and the answer is true.
  ne = ne < 1 ? len : std::min(ne, len);
  for (int i = ns; i <= ne; ++i) {
    const wchar_t c = row[static_cast<size_t>(i - 1)];
    if (c >= 0x0100 || c == L'\t') return false;
  }
  return true;
}

bool TQvMemoStrings::CompareLines(int line1, int line2) const {
  if (!InRange(line1) || !InRange(line2)) return false;
  const std::wstring a = RowString(line1);
  // Two empty rows do not count as equal.
  return !a.empty() && Row(line2) == a;
}

// Returns -1 for an empty row whatever SkipBlankLines says, and for a row of blanks only when it
// is set, so callers must tell -1 from an indentation of 0.
int TQvMemoStrings::GetVisualIndent(int Index, int TabSize, bool bInPixels, bool SkipBlankLines) const {
  if (!InRange(Index)) return 0;
  const std::wstring row = RowString(Index);
  if (row.empty()) return -1;
  const int tab = std::max(TabSize, 1);
  int col = 0;
  size_t i = 0;
  // A tab leads to the next multiple of the tab size: with size 4, a space and a tab give column 1
  // and then (1 / 4 + 1) * 4 = 4. The lower limit of 1 on the size keeps this from dividing by
  // zero.
  for (; i < row.size() && IsBlank(row[i]); ++i) col = row[i] == L'\t' ? (col / tab + 1) * tab : col + 1;
  if (i == row.size() && SkipBlankLines) return -1;
  return bInPixels && FMemo ? col * FMemo->GetCellWidth() : col;
}

// =================================================================================================
// Searches inside a row

int TQvMemoStrings::WPosAt(int line, const std::wstring& SubStr, int index, bool bWildcards) const {
  if (!InRange(line)) return 0;
  return TQvUniUtils::WPosEx(SubStr, RowString(line), index, bWildcards);
}

int TQvMemoStrings::WNCPosAt(int line, const std::wstring& Sub, int index) const {
  if (!InRange(line)) return 0;
  return TQvUniUtils::WNCPosEx(Sub, RowString(line), index);
}

int TQvMemoStrings::WRPosAt(int line, const std::wstring& SubStr, int index) const {
  if (!InRange(line)) return 0;
  return WRPosEx(SubStr, RowString(line), index);
}

int TQvMemoStrings::WTextPosAt(int line, const std::wstring& sub, int index, int max, bool bLowerCase) const {
  if (!InRange(line)) return 0;
  const std::wstring row = RowString(line);
  if (index + max > static_cast<int>(row.size())) max = static_cast<int>(row.size());
  return TQvUniUtils::WTextPos(sub, row, index, max, bLowerCase);
}

int TQvMemoStrings::WRegexPosAt(int line, const std::wstring& Sub, int index, std::wstring& sx) const {
  sx.clear();
  if (!InRange(line) || !FOnRegExFind) return -1;
  const std::wstring row = RowString(line);
  if (row.empty()) return -1;
  int found = -1;
  FOnRegExFind(Sub, row, static_cast<int>(row.size()), index, sx, found);
  // Failure is -1 here, also for a row outside the store, whereas the other searches give 0 for
  // such a row.
  return found > 0 ? found : -1;
}

// =================================================================================================
// Display forms

bool TQvMemoStrings::LineBreakFollows(int Index) const {
  if (Index + 1 >= RowCount()) return false;
  // The Wrapped flags count only while a wrap mode is on; without one, every row but the last is
  // followed by a break.
  const bool wrapping = FMemo && (FMemo->GetWordWrap() || FMemo->GetForceWrap());
  return !wrapping || !Attr(Index + 1)->GetWrapped();
}

std::wstring TQvMemoStrings::GetVisual(int Index, bool bShowTabs, bool bShowLinebreaks, bool bShowSpaces,
                                       bool bTabExpanded, bool bSubCtrl) const {
  if (!InRange(Index)) return std::wstring();
  std::wstring s = RowString(Index);
  const bool ascii = FMemo && FMemo->GetIsASCII();
  // Control pictures come first: the marks added below lie in the upper half, which the
  // IBM PC view would otherwise redraw.
  if (bSubCtrl && !(ascii && FMemo->GetFontName() == L"Terminal"))
    WSubstituteVisualChars(s, false, ascii, FMemo && FMemo->GetBinaryMode());
  // Done before the tabs are expanded, so that the blanks a tab turns into get no dot.
  if (bShowSpaces) std::replace(s.begin(), s.end(), L' ', wchar_t(0x00B7));
  if (bTabExpanded && s.find(L'\t') != std::wstring::npos) {
    bool changed = false;
    s = TQvUniUtils::WConvertTabToSpace(s, FMemo ? FMemo->GetTabSize() : 8, changed);
  }
  if (bShowLinebreaks && LineBreakFollows(Index)) s += wchar_t(0x00B6);
  return s;
}

int TQvMemoStrings::GetVisualBuffer(std::wstring& s, int Index, bool bShowTabs, bool bShowLinebreaks,
                                    bool bShowSpaces, bool bTabExpanded, bool bSubCtrl) {
  if (!InRange(Index)) return 0;
  const int rowLen = GetLineLength(Index);
  // An empty row goes on when breaks are shown, as it may still need its mark.
  if (rowLen == 0 && !bShowLinebreaks) return 0;
  int len = GetBuffer(Index, s);
  const bool binary = FMemo && FMemo->GetBinaryMode();
  const bool ascii = FMemo && FMemo->GetIsASCII();
  // The binary and IBM PC views return from this branch, so they show no dots, expanded tabs or
  // break marks. The substitution has to keep the number of characters, because len is returned as
  // it was.
  if (binary || ascii) {
    std::wstring shown = s.substr(0, static_cast<size_t>(len));
    if (binary && FMemo->GetHexTextAsAscii())
      WSubstituteCodePageChars(shown, false, 0);
    else if (binary)
      WSubstituteWin1252Chars(shown, false);
    else
      WSubstituteCodePageChars(shown, false, static_cast<int>(FCodePage));
    std::copy(shown.begin(), shown.end(), s.begin());
    return len;
  }
  if (bSubCtrl) TQvUniUtils::WSubstituteControlCharsB(s, len, false, false, false);
  if (bShowSpaces) std::replace(s.begin(), s.begin() + len, L' ', wchar_t(0x00B7));
  // Only the first len characters belong to this row; a tab further on would be a leftover of an
  // earlier one.
  if (bTabExpanded && std::find(s.begin(), s.begin() + len, L'\t') != s.begin() + len) {
    bool changed = false;
    len = TQvUniUtils::WConvertTabToSpaceB(s, FWST, len, FMemo ? FMemo->GetTabSize() : 8, changed);
  }
  if (bShowLinebreaks && LineBreakFollows(Index)) {
    // The kind of break is read from the row after it. CR alone gives U+00A4, LF alone U+00AC, and
    // both or neither the pilcrow.
    const TAttribute* next = Attr(Index + 1);
    const bool cr = next->GetLinefeedCR(), lf = next->GetLinefeedLF();
    const wchar_t mark = (cr && !lf) ? 0x00A4 : (lf && !cr) ? 0x00AC : 0x00B6;
    if (s.size() <= static_cast<size_t>(len)) s.resize(static_cast<size_t>(len) + 100);
    s[static_cast<size_t>(len++)] = mark;
  }
  return len;
}

// =================================================================================================
// Code-page conversion of every row

void TQvMemoStrings::ReplaceRow(int Index, std::wstring Text, bool bReport) {
  {
    TMonitorGuard guard(FLock);
    // An equal row is neither rewritten nor entered in the line history.
    if (Row(Index) == Text) return;
    SetRowText(Index, Text);
  }
  if (bReport && FMemo) FMemo->ChangeLineHistory(Index);
}

// Turns the row back into the bytes it has in FCodePage and reads those bytes as nCodepage. From
// 1252 to 1251, U+00E0 becomes byte E0 and then U+0430. FCodePage itself is not changed here, so
// all rows can be converted from the same one.
void TQvMemoStrings::LineConvertAnsiToAnsi(int index, uint32_t nCodepage) {
  if (!InRange(index)) return;
  const std::string bytes = EncodeToCodePage(RowString(index), FCodePage);
  std::wstring text;
  // Bytes that nothing came out of (a code page that cannot be read) leave the row as it was.
  if (!DecodeFromCodePage(bytes.data(), bytes.size(), text, nCodepage) && !bytes.empty()) return;
  ReplaceRow(index, std::move(text), true);
}

void TQvMemoStrings::ConvertAnsiLinesToAnsi(uint32_t cp) {
  if (FCodePage == 1200 || FCodePage == 1201 || FCodePage == 65000 || FCodePage == 65001) {
    ConvertStringLinesToAnsi(cp);
    return;
  }
  for (int i = 0; i < RowCount(); ++i) LineConvertAnsiToAnsi(i, cp);
}

void TQvMemoStrings::ConvertStringLinesToAnsi(uint32_t cp) {
  for (int i = 0; i < RowCount(); ++i) {
    // Encoding to cp and decoding with cp again leaves text that cp can hold as it is; only rows
    // with other characters change.
    const std::string bytes = EncodeToCodePage(RowString(i), cp);
    std::wstring text;
    if (!DecodeFromCodePage(bytes.data(), bytes.size(), text, cp) && !bytes.empty()) continue;
    ReplaceRow(i, std::move(text), true);
  }
}

void TQvMemoStrings::ConvertStringLinesToAscii(uint32_t cp) {
  for (int i = 0; i < RowCount(); ++i)
    ReplaceRow(i, BinaryToString(EncodeToCodePage(RowString(i), cp), -1), true);
}

void TQvMemoStrings::ConvertAsciiLinesToString() {
  std::array<wchar_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::wstring one;
    // A byte that gives no single character by itself, such as the lead byte of a double-byte code
    // page, keeps its own value.
    table[static_cast<size_t>(b)] = DecodeFromCodePage(&byte, 1, one, FCodePage) && one.size() == 1 ? one[0] : wchar_t(b);
  }
  // This overrides what the code page gave for 0 to 31, tab included, which becomes U+25CB.
  for (int b = 0; b < 32; ++b) table[static_cast<size_t>(b)] = kControlPictures[b];
  for (int i = 0; i < RowCount(); ++i) {
    std::wstring text = RowString(i);
    for (wchar_t& c : text)
      if (c < 0x0100) c = table[c];
    ReplaceRow(i, std::move(text), false);
  }
}
