// Text picked around the caret for commands: the file path written there and the word the
// highlight commands take; and the small getters the component reads through its store.
#include <algorithm>

#include "memo/editor/QvMemo.h"

namespace {

// The blank is not in this set, nor are the colon, slash and backslash, so a path may hold them;
// GetPathAtCursor tests for the blank itself where a path ends.
bool IsPathDelimiter(wchar_t c) {
  static const std::wstring kDelimiters = L"\t\"',;<>()[]{}=*+!#\u00A4%&@$";
  return kDelimiters.find(c) != std::wstring::npos;
}

}  // namespace

// A selection that can be copied wins. Otherwise the path runs from the delimiter left of the
// caret to the end of an extension. In `see "a b.txt" now` with CurX 5, start is 6, dot 9 and end
// 12, giving `a b.txt`.
std::wstring TQvMemo::GetPathAtCursor() {
  if (CanCopy()) return GetSelText();
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || FCaretSet.CurY < 0 || FCaretSet.CurY >= lines->GetCount()) return std::wstring();
  const std::wstring row = lines->Get(FCaretSet.CurY);
  const int len = static_cast<int>(row.size());
  const int c = FCaretSet.CurX;
  // At the row's end no character stands right of the caret, and at(c + 1) would read past the
  // string.
  if (c < 0 || len < c + 1) return std::wstring();
  // 1-based positions as the rules are stated: the character right of the caret is c + 1.
  auto at = [&](int i) { return row[static_cast<size_t>(i - 1)]; };
  int i = c + 1;
  while (i >= 1 && !IsPathDelimiter(at(i))) --i;
  const int start = i + 1;
  int dot = 0;
  for (int k = c + 2; k <= len && dot == 0; ++k)
    if (at(k) == L'.') dot = k;
  // No dot further right: the caret may already stand in the extension, so the row's first dot is
  // taken.
  if (dot == 0)
    for (int k = 1; k <= len && dot == 0; ++k)
      if (at(k) == L'.') dot = k;
  if (dot == 0) return std::wstring();
  int j = dot + 1;
  while (j <= len && at(j) != L' ' && !IsPathDelimiter(at(j))) ++j;
  const int end = j - 1;
  // The dot found can belong to text that ends before start.
  if (end < start) return std::wstring();
  return row.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
}

// With bWiden the selection itself grows to whole words and the caret moves to its right end, even
// if it was made backwards.
std::wstring TQvMemo::GetWordAtCursor(bool bWiden) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines) return std::wstring();
  if (!HasSelection()) return TokenAtCursor();
  int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
  if (sy != ey) return std::wstring();
  if (sy < 0 || sy >= lines->GetCount()) return std::wstring();
  if (sx > ex) std::swap(sx, ex);
  const std::wstring row = lines->Get(sy);
  const int len = static_cast<int>(row.size());
  // Columns past the row's end would make substr throw.
  sx = std::clamp(sx, 0, len);
  ex = std::clamp(ex, 0, len);
  if (!bWiden) return row.substr(static_cast<size_t>(sx), static_cast<size_t>(ex - sx));
  while (sx > 0 && !IsSymbolBoundary(row[static_cast<size_t>(sx - 1)])) --sx;
  while (ex < len && !IsSymbolBoundary(row[static_cast<size_t>(ex)])) ++ex;
  FCaretSet.SetAnchor(sx, FCaretSet.SelStartY);
  FCaretSet.SetActiveEnd(ex, FCaretSet.SelEndY);
  FCaretSet.PlaceCaret(ex, sy);
  FCaretSet.KeepColumn(CaretPixel());
  FCaretSet.SetDrawnCaret(ex, sy);
  Invalidate();
  return row.substr(static_cast<size_t>(sx), static_cast<size_t>(ex - sx));
}

TDateTime TQvMemo::GetTempFileTimeStamp() const {
  TQvMemoStrings* lines = GetInternalLines();
  return lines ? lines->GetTempFileDateTime() : 0;
}
