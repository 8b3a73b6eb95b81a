// The view position: the top row and its mirror in the vertical scroll bar (which counts
// visible rows), programmatic caret placement, rows to logical lines, the rectangles of a
// character cell and of the gutter, and the small notification operations.
#include <algorithm>

#include "memo/editor/QvMemo.h"

// A stored top row below zero reads as 0, so callers here never get a negative row.
int TQvCustomMemo::GetTopLine() const { return std::max(FViewport.GetTopLine(), 0); }

int TQvCustomMemo::GetMaxTopLine() {
  const int count = FLines ? FLines->GetCount() : 0;
  const int rows = FHexView && FHexBytesPerRow > 0 ? static_cast<int>(FLines->GetHexCount() / FHexBytesPerRow) : count;
  const int n = TMemoViewport::MaxTopLine(rows, GetVisibleRowMax(), FGreedyVerticalScroll);
  if (n <= 0) return 0;
  // The count given to MaxTopLine includes hidden rows, so under folding its answer is not
  // returned as it stands: GetPrevVisibleLine turns it into the row to use.
  if (FoldingActive()) return GetPrevVisibleLine(count, n);
  return n;
}

void TQvCustomMemo::SetTopLine(int Value) {
  // Only the first scroll after FUpdateDraw was cleared marks the top as shown; further scrolls
  // while the flag is set leave that mark alone.
  if (!FUpdateDraw) FViewport.MarkTopShown();
  FUpdateDraw = true;
  const int t = std::min(std::max(Value, 0), GetMaxTopLine());
  // Measured before PlaceTopLine overwrites the old top row. The bar is moved by this distance and
  // not by t itself, since hidden rows take no place in it.
  const int d = GetVisibleLines(GetTopLine(), t);
  PlaceTopLine(t);
  // Tests the requested Value, not the clamped one: with a range of 100 and a page of 20, a
  // request for row 85 gets the range worked out again before the thumb moves.
  if (Value > FViewport.GetVScrollMax() - FViewport.GetVScrollPage()) {
    const int rows = FHexView && FHexBytesPerRow > 0 ? static_cast<int>(FLines->GetHexCount() / FHexBytesPerRow)
                                                     : GetVisibleLineCount();
    FViewport.ShrinkVerticalRange(TMemoViewport::VerticalRange(rows, GetVisibleRowMax(), FGreedyVerticalScroll));
  }
  FViewport.MoveVScrollPos(d);
  // The thumb stands where the view is after every kind of scroll, not only after a layout.
  if (d != 0) UpdateScrollBarControls();
  Invalidate();
}

void TQvCustomMemo::PlaceTopLine(int Row) {
  FViewport.PlaceTop(Row, Row <= 0 ? 0 : GetRealLine(Row),
                     (!FHexView && FLines && Row < FLines->GetCount()) ? FLines->GetObject(Row) : nullptr);
}

// Hands over the row number alone, without the real line and object that PlaceTopLine adds. The
// rewrap uses it after rows have shifted.
void TQvCustomMemo::PlaceTopLineIndex(int Row) { FViewport.SetTopLine(Row); }

void TQvCustomMemo::SetRealTopLine(int Value) { FViewport.SetRealTopLine(Value); }

void TQvCustomMemo::SetLeftCol(int Value) {
  // A negative left column blocks the change; ResetLeftCol has no such test and asks for no
  // repaint.
  if (FViewport.GetLeftCol() < 0) return;
  FViewport.SetLeftCol(Value);
  Invalidate();
}

void TQvCustomMemo::ResetLeftCol() { FViewport.SetLeftCol(0); }

void TQvCustomMemo::BeginViewFrame() { FViewport.MarkLeftColShown(); }

void TQvCustomMemo::EndViewFrame() { FViewport.MarkTopShown(); }

// The extra spacing belongs to the cell but not to FMetricHeight: H 16 with spacing 3 gives cells
// 19 high, a text lead of 1 and a metric height of 16.
void TQvCustomMemo::SetCellMetrics(int W, int H, bool bMonospaced) {
  FViewport.SetCell({W, H + FCharSpaceEx});
  FMetricHeight = H;
  FMonospacedFont = bMonospaced;
  FTextLead = FCharSpaceEx / 2;
  FTabInt = FTabSize * W;
  FDocMapTabInt = W / 2;
  // Half of a one-pixel width is 0, so the map's character width is held at 1 or more.
  FDocumentMapInfo.CharWidth = W / 2 > 0 ? W / 2 : 1;
}

// Value is a bar position, so the walk counts only visible rows. From position 10 with top row 20,
// a Value of 13 passes three visible rows; if 22 and 23 are hidden, it ends at row 25. It stops
// early at either end of the text.
void TQvCustomMemo::SetTopRow(int Value) {
  if (Value > FViewport.GetVScrollMax() || !FLines) return;
  int k = std::abs(Value - FViewport.GetVScrollPos());
  int row = GetTopLine();
  const int count = FLines->GetCount();
  if (Value > FViewport.GetVScrollPos()) {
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
  // The flag spans both moves and is cleared on an exception too, so it cannot stay set after a
  // failed move.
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
  FCaretSet.PlaceCaret(aCurX, aCurY);
}

void TQvCustomMemo::KeepCaretColumn() { FCaretSet.KeepColumn(CaretPixel()); }

void TQvCustomMemo::SetLineSelection(int line, int ax, int ALen) {
  FCaretSet.SetSelection(ax, line, ax + ALen, line);
}

void TQvCustomMemo::GetUnwrappedLinePos(int& cy) {
  if (FLines) FLines->GetUnwrappedLinePos(cy);
}

void TQvCustomMemo::GetWrappedPos(int& cx1, int& cx2, int& cy) {
  if (FLines) FLines->GetWrappedPos(cx1, cx2, cy);
}

void TQvCustomMemo::RefreshWrap() {
  if ((!FWordWrap && !FForceWrap) || !FLetRefresh || !FLines) return;
  // Passing every row together with bWrapAll is what makes InvalidateWrap treat this as a whole
  // rewrap and cancel pending slices.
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
    // Past the last row there is no text to measure, so the column is estimated in whole cells and
    // the rectangle is placed on the last row.
    x = CharX * FViewport.GetCell().W;
    line = std::max(count - 1, 0);
  }
  const int row = GetRowFromLine(line);
  // The result is not clipped and may lie outside the window when scrolled; ShowCaret tests for
  // that itself.
  Rect.left = r.left + x - FViewport.GetCell().W * FViewport.GetLeftCol();
  Rect.right = Rect.left + FViewport.GetCell().W;
  Rect.top = r.top + 1 + row * FViewport.GetCell().H;
  Rect.bottom = Rect.top + FViewport.GetCell().H;
}

void TQvCustomMemo::GetGutterRect(const RECT& Rect, RECT& Result) const {
  Result = Rect;
  // Both edges are measured leftwards from the text's left edge; top and bottom stay those of
  // Rect.
  Result.right = Rect.left - FMargin - FViewport.GetCell().H + 2;
  Result.left = Rect.left - FGutterWidth;
}

// Tells whether the system caret exists, which is narrower than having the focus: it is also false
// when creating the caret failed.
bool TQvCustomMemo::HasFocus() const { return FHasCaret; }

void TQvCustomMemo::StatusChanged() {
  if (FOnStatusChange) FOnStatusChange(this);
}

void TQvCustomMemo::RefreshNodes() {}

bool TQvCustomMemo::GetIsJSON() const { return FStylesLoaded && FSyntaxName == L"JSON"; }
