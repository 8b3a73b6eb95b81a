// The viewport's rules: how far the view may scroll each way and what the bars show of it.
#include "memo/editor/QvMemoViewport.h"

#include <algorithm>
#include <climits>

// With 100 rows and 30 on screen this gives 99 for a greedy bar and 71 otherwise; a document
// shorter than the screen clamps to 0.
int TMemoViewport::MaxTopLine(int Rows, int RowsOnScreen, bool bGreedy) {
  return std::max(bGreedy ? Rows - 1 : Rows + 1 - RowsOnScreen, 0);
}

// A Windows bar stops at Max - Page + 1, so with a page of 30, 100 rows give 128 and a stop at 99
// (greedy), or 100 and 71, matching MaxTopLine.
int TMemoViewport::VerticalRange(int Rows, int RowsOnScreen, bool bGreedy) {
  return bGreedy ? Rows + RowsOnScreen - 2 : Rows;
}

int TMemoViewport::ColumnsReaching(int Width, int CellW) {
  const int W = std::max(CellW, 1);
  return (Width + 4 * W) / W;
}

int TMemoViewport::RowsToReveal(int Row, int RowsOnScreen) { return std::max(Row - (RowsOnScreen - 1), 0); }

int TMemoViewport::LeftColShowing(int X, int Cols, int CellW, TKeepColumn How) const {
  const int W = std::max(CellW, 1);
  const int left = FLeftCol * W, right = (Cols + FLeftCol) * W;
  int col = FLeftCol;
  if (X < left) {
    // Rounds up so a partly hidden cell comes fully into view: cells of 10, left column 5 and X 32
    // give 5 - 27 / 10 = 3.
    if (How.Dragging)
      col -= (left - X + W - 1) / W;
    else if (How.Centre)
      col = X / W - Cols / 2;
    else
      col = X / W - How.Distance;
  } else if (X > right) {
    if (How.Dragging)
      col += (X - right + W - 1) / W;
    else if (How.Centre)
      col = X / W - Cols / 2;
    else
      col += (X - right) / W + How.Distance;
  }
  return std::max(col, 0);
}

int TMemoViewport::LeftColAfterScroll(int Delta) const {
  // Before the bar has a range (nothing laid out yet) only the left end limits.
  const int limit = FHScrollMax > 0 ? FHScrollMax : INT_MAX;
  // Widened before adding, as a large Delta could overflow an int.
  const long long col = static_cast<long long>(FLeftCol) + Delta;
  // A view already beyond the range stays put instead of jumping back: at column 50 with a range
  // of 40, +3 stays at 50 and -3 gives 47.
  return static_cast<int>(std::clamp<long long>(col, 0, std::max(limit, FLeftCol)));
}

void TMemoViewport::PlaceTop(int Row, int RealLine, TObject* RowObject) {
  FTopLine = Row;
  FRealTopLine = RealLine;
  FTopLineObject = RowObject;
}

void TMemoViewport::MoveVScrollPos(int Delta) { FVScrollPos = std::max(std::min(FVScrollMax, FVScrollPos + Delta), 0); }

void TMemoViewport::SetVerticalRange(int Max, int Page) {
  FVScrollMax = Max;
  FVScrollPage = Page;
}

void TMemoViewport::ShrinkVerticalRange(int Rows) {
  if (Rows < FVScrollPage) FVScrollPage = Rows;
  if (Rows < FVScrollPos) FVScrollPos = Rows;
  FVScrollMax = Rows;
}

void TMemoViewport::HideVerticalRange(int Max) {
  FVScrollPage = -1;
  FVScrollMax = Max;
  // Zeroes only the two line numbers; FTopLineObject and FVScrollPos keep their values.
  ResetTop();
  FVScrollVisible = false;
}

void TMemoViewport::GrowHScrollMax(int Reach) { FHScrollMax = std::max(FHScrollMax, Reach); }

void TMemoViewport::SetHorizontalRange(int Max, int Page) {
  FHScrollMax = Max;
  FHScrollPage = Page;
  FHScrollPos = FLeftCol;
}

// FHScrollMax is kept, so a positive range still limits LeftColAfterScroll while the bar is
// hidden.
void TMemoViewport::HideHorizontalRange() {
  FHScrollVisible = false;
  FHScrollPage = -1;
}
