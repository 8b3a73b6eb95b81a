// Rows, logical lines and positions: the conversions between row indexes and logical line
// numbers, between (column, row) pairs and positions inside logical lines, and between
// (column, row) pairs and character offsets from the start of the text.
//
// Rows and logical lines differ only while word wrap or forced wrap is on. The conversions
// walk from the editor's top row (or keep a cursor), where the caller's interest usually lies,
// so that their cost follows the distance walked rather than the size of the document.
#include <algorithm>
#include <cstdlib>

#include "memo/store/QvMemoStrings.h"

bool TQvMemoStrings::Wrapping() const { return FMemo && (FMemo->GetWordWrap() || FMemo->GetForceWrap()); }

bool TQvMemoStrings::NoWrapMapping() const { return !Wrapping() || FMemo->GetHardWrapAtRightMargin(); }

int TQvMemoStrings::GetRealLineBreakLength() const {
  return (FSysTextType == sttUnix || FSysTextType == sttMac) ? 1 : 2;
}

// =================================================================================================
// Walking

bool TQvMemoStrings::TopBase(int& Row, int& Line) const {
  if (!FMemo) return false;
  const int top = FMemo->GetTopLine();
  if (top < 0 || top >= RowCount() || FMemo->GetRealTopLine() < 0) return false;
  // Rows inserted, deleted or rewrapped at or above the top row (an undo that puts lines back
  // there, a command that removes them) leave the top's line naming another line: it is worked
  // out again from row 0, as the view does when it sets its top.
  if (FTopBaseChangedRow <= top) {
    FTopBaseChangedRow = INT32_MAX;
    FMemo->SetRealTopLine(std::max(LineOfRow(top, false, true), 0));
  }
  Row = top;
  Line = FMemo->GetRealTopLine();
  return true;
}

int TQvMemoStrings::LineOfRow(int row, bool bCountDisabled, bool bFromStart) const {
  const int count = RowCount();
  auto counts = [&](int r) {
    const TAttribute* a = Attr(r);
    return !a->GetWrapped() && (bCountDisabled || a->Enabled);
  };
  // The base point: the top row with its logical line, or "before row 0, line -1".
  int baseRow = -1, baseLine = -1;
  if (!bFromStart && !TopBase(baseRow, baseLine)) baseRow = baseLine = -1;
  int past = 0;  // rows past the end
  if (row >= count) {
    past = row - (count - 1);
    row = count - 1;
  }
  int line = baseLine;
  if (row >= baseRow) {
    for (int r = baseRow + 1; r <= row; ++r)
      if (counts(r)) ++line;
  } else {
    for (int r = baseRow; r > row; --r)
      if (counts(r)) --line;
  }
  return line + past;
}

int TQvMemoStrings::RowOfLine(int line, bool bFromStart) const {
  const int count = RowCount();
  if (count == 0) return line;
  int row = 0, at = 0;  // row is the first row of logical line at
  if (!bFromStart && TopBase(row, at)) {
    while (row > 0 && Attr(row)->GetWrapped()) --row;
  } else {
    row = at = 0;
  }
  while (at < line) {
    int next = row + 1;
    while (next < count && Attr(next)->GetWrapped()) ++next;
    if (next >= count) return next + (line - at - 1);  // lines past the end: one row each
    row = next;
    ++at;
  }
  while (at > line && row > 0) {
    --row;
    while (row > 0 && Attr(row)->GetWrapped()) --row;
    --at;
  }
  return row;
}

// =================================================================================================
// Logical lines and rows

int TQvMemoStrings::GetWrapIndex(int Index) {
  if (!Wrapping()) return Index;
  const int count = RowCount();
  int r = FWrapLine, l = FRealLine;
  // The store changed under the cursor (or rows above it changed): start over.
  if (r < 0 || r > count || l < 0 || FCursorChangedRow <= r) r = l = 0;
  FCursorChangedRow = INT32_MAX;
  if (l < Index) {
    while (l < Index && r < count) {
      if (!Attr(r)->GetWrapped()) ++l;
      ++r;
    }
    while (r < count && Attr(r)->GetWrapped()) ++r;
  } else if (l > Index) {
    while (l > Index && r > 0) {
      // A cursor past the last row stands on the start of the line after the last one.
      if (r >= count || !Attr(r)->GetWrapped()) --l;
      --r;
    }
    while (r > Index && r > 0 && r < count && Attr(r)->GetWrapped()) --r;
  }
  FWrapLine = r;
  FRealLine = (r < count || l == Index) ? Index : l;
  return r;
}

int TQvMemoStrings::GetRealLine(int line) {
  if (line < 0) return 0;
  if (!FMemo || FMemo->GetBinaryMode() || FMemo->GetHexView()) return line;
  if (!Wrapping()) {
    FMemo->SetRealTopLine(FMemo->GetTopLine());
    return line;
  }
  if (RowCount() == 0) return 0;
  return std::max(LineOfRow(std::min(line, RowCount() - 1), false, false), 0);
}

void TQvMemoStrings::GetUnwrappedLinePos(int& cy) {
  if (NoWrapMapping() || RowCount() == 0 || cy < 0) return;
  cy = LineOfRow(cy, true, false);
}

int TQvMemoStrings::GetWrappedMainLineNumber(int line) const {
  if (RowCount() == 0) return 0;
  line = std::clamp(line, 0, RowCount() - 1);
  if (NoWrapMapping()) return line;
  while (line > 0 && Attr(line)->GetWrapped()) --line;
  return line;
}

int TQvMemoStrings::GetWrappedLineCount(int line) const {
  if (FMemo && (FMemo->GetHexView() || FMemo->GetBinaryMode())) return 1;
  if (!InRange(line) || !InRange(line + 1)) return 1;
  int n = 1;
  for (int r = line + 1; r < RowCount() && Attr(r)->GetWrapped(); ++r) ++n;
  return n;
}

std::wstring TQvMemoStrings::GetUnwrappedLine(int Index, int& nLines) const {
  if (!InRange(Index)) return std::wstring();
  int first = Index;
  while (first > 0 && Attr(first)->GetWrapped()) --first;
  int last = first;
  size_t total = FRows.Length(first);
  while (last + 1 < RowCount() && Attr(last + 1)->GetWrapped()) total += FRows.Length(++last);
  std::wstring out;
  out.reserve(total);
  for (int r = first; r <= last; ++r) AppendRowText(r, out);
  nLines = last - first + 1;
  return out;
}

void TQvMemoStrings::DeleteLineFromReal(int Index) {
  const int r = GetWrapIndex(Index);
  if (r < 0 || r >= RowCount() - 1) return;  // the last row is never deleted this way
  DoDelete(r);
  while (InRange(r) && Attr(r)->GetWrapped()) DoDelete(r);
}

void TQvMemoStrings::InsertLineFromReal(int Index, const std::wstring& ws) {
  const int r = std::max(GetWrapIndex(Index), 0);
  {
    TMonitorGuard guard(FLock);
    while (RowCount() < r) RawInsert(RowCount(), std::wstring(), nullptr);
  }
  DoInsert(r, ws);
}

// =================================================================================================
// Positions inside logical lines

void TQvMemoStrings::GetUnwrappedPos(int& cx, int& cy) {
  if (FMemo && FMemo->GetBinaryMode()) {
    while (cx > 79) {
      ++cy;
      cx -= 80;
    }
    return;
  }
  if (NoWrapMapping() || RowCount() == 0 || cy < 0) return;
  const int row = cy;
  cy = LineOfRow(row, true, FMemo->GetHexView());
  if (row >= RowCount()) return;
  for (int r = row; r > 0 && Attr(r)->GetWrapped(); --r) cx += GetLineLength(r - 1);
}

void TQvMemoStrings::GetWrappedPos(int& cx, int& cy) {
  int unused = 0;
  GetWrappedPos(cx, unused, cy);
}

void TQvMemoStrings::GetWrappedPos(int& cx1, int& cx2, int& cy) {
  if (FMemo && FMemo->GetBinaryMode()) {
    while (cx1 > 79) {
      ++cy;
      cx1 -= 80;
    }
    return;
  }
  if (NoWrapMapping() || RowCount() == 0 || cy < 0) return;
  cy = RowOfLine(cy, FMemo->GetHexView());
  while (InRange(cy) && cx1 > GetLineLength(cy) && InRange(cy + 1) && Attr(cy + 1)->GetWrapped()) {
    const int len = GetLineLength(cy);
    cx1 -= len;
    cx2 -= len;
    ++cy;
  }
}

// =================================================================================================
// Character offsets

void TQvMemoStrings::GetCharPosFromXY(int x, int y, int64_t& pos, int LineBreakLength) const {
  pos = 0;
  if (RowCount() == 0) return;
  y = std::clamp(y, 0, RowCount() - 1);
  const bool binary = FMemo && FMemo->GetBinaryMode();
  int64_t sum = 0;
  for (int r = 0; r < y; ++r) {
    sum += static_cast<int64_t>(FRows.Length(r));
    if (!binary && !Attr(r + 1)->GetWrapped()) sum += LineBreakLength;
  }
  sum += std::clamp(x, 0, GetLineLength(y));
  pos = sum;
}

void TQvMemoStrings::GetXYFromCharPos(int64_t pos, int& x, int& y, bool bStartFromXY, int64_t nStartPos,
                                      int LineBreakLength) const {
  if (RowCount() == 0) {
    x = y = 0;
    return;
  }
  const bool binary = FMemo && FMemo->GetBinaryMode();
  int r = 0;
  int64_t rowStart = 0;
  if (bStartFromXY && InRange(y)) {
    r = y;
    rowStart = nStartPos - std::max(x, 0);
  }
  for (; r < RowCount(); ++r) {
    const int64_t len = static_cast<int64_t>(FRows.Length(r));
    if (pos <= rowStart + len) {
      y = r;
      x = static_cast<int>(std::max<int64_t>(pos - rowStart, 0));
      return;
    }
    rowStart += len;
    if (!binary && r + 1 < RowCount() && !Attr(r + 1)->GetWrapped()) rowStart += LineBreakLength;
  }
  y = RowCount() - 1;
  x = std::max(GetLineLength(y) - 1, 0);
}

int TQvMemoStrings::SelectionLength(TMemoStringsHost* aMemo, bool bIncludeCRLF, bool bRealCRLF) const {
  if (!aMemo) return 0;
  if (aMemo->GetHexView()) return aMemo->GetHexSelectionLength();
  int sx = aMemo->GetSelStartX(), sy = aMemo->GetSelStartY();
  int ex = aMemo->GetSelEndX(), ey = aMemo->GetSelEndY();
  if (ey < sy || (ey == sy && ex < sx)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  if (!InRange(sy) || !InRange(ey)) return 0;
  sx = std::clamp(sx, 0, GetLineLength(sy));
  ex = std::clamp(ex, 0, GetLineLength(ey));
  const int brk = bRealCRLF ? GetRealLineBreakLength() : 2;
  if (aMemo->GetColumnMode()) return std::abs(ex - sx) * (ey - sy + 1);
  if (sy == ey) return std::abs(ex - sx);
  const bool countBreaks = bIncludeCRLF && !aMemo->GetBinaryMode();
  int64_t n = GetLineLength(sy) - sx;
  for (int r = sy + 1; r < ey; ++r) n += GetLineLength(r);
  n += ex;
  if (countBreaks)
    for (int r = sy; r < ey; ++r)
      if (!Attr(r + 1)->GetWrapped()) n += brk;
  return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}
