// The view position: the top row and its mirror in the vertical scroll bar (which counts
// visible rows), programmatic caret placement, rows to logical lines, the rectangles of a
// character cell and of the gutter, and the small notification operations.
#include <algorithm>

#include "memo/editor/QvMemo.h"

int TQvCustomMemo::GetTopLine() const { return std::max(FViewport.TopLine, 0); }

int TQvCustomMemo::GetMaxTopLine() {
  const int count = FLines ? FLines->GetCount() : 0;
  const int rows = FHexView && FHexBytesPerRow > 0 ? static_cast<int>(FLines->GetHexCount() / FHexBytesPerRow) : count;
  int n = FGreedyVerticalScroll ? rows - 1 : rows + 1 - GetVisibleRowMax();
  if (n <= 0) return 0;
  if (FoldingActive()) return GetPrevVisibleLine(count, n);
  return n;
}

void TQvCustomMemo::SetTopLine(int Value) {
  if (!FUpdateDraw) FViewport.PrevTopLine = FViewport.VScrollPos;
  FUpdateDraw = true;
  const int t = std::min(std::max(Value, 0), GetMaxTopLine());
  const int d = GetVisibleLines(GetTopLine(), t);
  FViewport.RealTopLine = t == 0 ? 0 : GetRealLine(t);
  FViewport.TopLine = t;
  FViewport.TopLineObject = (!FHexView && FLines && t < FLines->GetCount()) ? FLines->GetObject(t) : nullptr;
  if (Value > FViewport.VScrollMax - FViewport.VScrollPage) {
    int c = FHexView && FHexBytesPerRow > 0 ? static_cast<int>(FLines->GetHexCount() / FHexBytesPerRow)
                                            : GetVisibleLineCount();
    if (FGreedyVerticalScroll) c += GetVisibleRowMax() - 2;
    if (c < FViewport.VScrollPage) FViewport.VScrollPage = c;
    if (c < FViewport.VScrollPos) FViewport.VScrollPos = c;
    FViewport.VScrollMax = c;
  }
  FViewport.VScrollPos = std::max(std::min(FViewport.VScrollMax, FViewport.VScrollPos + d), 0);
  // The thumb stands where the view is after every kind of scroll, not only after a layout.
  if (d != 0) UpdateScrollBarControls();
  Invalidate();
}

void TQvCustomMemo::SetTopRow(int Value) {
  if (Value > FViewport.VScrollMax || !FLines) return;
  int k = std::abs(Value - FViewport.VScrollPos);
  int row = GetTopLine();
  const int count = FLines->GetCount();
  if (Value > FViewport.VScrollPos) {
    while (k > 0 && row < count - 1) {
      ++row;
      if (!FLines->GetHiddenLine(row)) --k;
    }
  } else {
    while (k > 0 && row > 0) {
      --row;
      if (!FLines->GetHiddenLine(row)) --k;
    }
  }
  SetTopLine(row);
}

void TQvCustomMemo::SetTextCursor(int cx, int cy, bool bClearSelection) {
  const bool wasVisible = FCaretVisible;
  if (wasVisible) ShowCaret(false);
  FMoveCaretXY = true;
  try {
    SetCurY(cy);
    SetCurX(cx);
  } catch (...) {
    FMoveCaretXY = false;
    throw;
  }
  FMoveCaretXY = false;
  if (bClearSelection) ClearSelection(true);
  ShowCaret(true);
}

void TQvCustomMemo::SetTextCursorValues(int aCurX, int aCurY) {
  FCaretSet.CurX = aCurX;
  FCaretSet.CurY = aCurY;
}

void TQvCustomMemo::KeepCaretColumn() { FCaretSet.OldCurX = CaretPixel(); }

void TQvCustomMemo::SetLineSelection(int line, int ax, int ALen) {
  FCaretSet.SelStartY = FCaretSet.SelEndY = line;
  FCaretSet.SelStartX = ax;
  FCaretSet.SelEndX = ax + ALen;
}

void TQvCustomMemo::GetUnwrappedLinePos(int& cy) {
  if (FLines) FLines->GetUnwrappedLinePos(cy);
}

void TQvCustomMemo::GetWrappedPos(int& cx1, int& cx2, int& cy) {
  if (FLines) FLines->GetWrappedPos(cx1, cx2, cy);
}

void TQvCustomMemo::RefreshWrap() {
  if ((!FWordWrap && !FForceWrap) || !FLetRefresh || !FLines) return;
  InvalidateWrap(0, FLines->GetCount() - 1, true, true, true);
}

void TQvCustomMemo::CharRect(int CharX, int line, RECT& Rect) {
  CharX = std::max(CharX, 0);
  line = std::max(line, 0);
  const RECT r = EditorRect(true, line);
  int x = 0;
  const int count = FLines ? FLines->GetCount() : 0;
  if (line < count && CharX > 0) {
    x = TextLength(line, CharX, false, false);
  } else if (line >= count && CharX > 0) {
    x = CharX * FViewport.Cell.W;
    line = std::max(count - 1, 0);
  }
  const int row = GetRowFromLine(line);
  Rect.left = r.left + x - FViewport.Cell.W * FViewport.LeftCol;
  Rect.right = Rect.left + FViewport.Cell.W;
  Rect.top = r.top + 1 + row * FViewport.Cell.H;
  Rect.bottom = Rect.top + FViewport.Cell.H;
}

void TQvCustomMemo::GetGutterRect(const RECT& Rect, RECT& Result) const {
  Result = Rect;
  Result.right = Rect.left - FMargin - FViewport.Cell.H + 2;
  Result.left = Rect.left - FGutterWidth;
}

bool TQvCustomMemo::HasFocus() const { return FHasCaret; }

void TQvCustomMemo::StatusChanged() {
  if (FOnStatusChange) FOnStatusChange(this);
}

void TQvCustomMemo::RefreshNodes() {}

bool TQvCustomMemo::GetIsJSON() const { return FStylesLoaded && FSyntaxName == L"JSON"; }
