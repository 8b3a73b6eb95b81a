// The viewport's rules without a window: how far the top row may go, what the bars' ranges are,
// which left column brings a caret back into view, and what a frame may shift by.
#include <gtest/gtest.h>

#include <climits>

#include "memo/editor/QvMemoViewport.h"

namespace {

TEST(QvMemoViewport, TopLineStopsAtTheLastPage) {
  struct TCase {
    int rows, onScreen;
    bool greedy;
    int maxTop;
  } cases[] = {
      {100, 20, false, 81},  // the last row at the bottom of the page
      {100, 20, true, 99},   // a greedy bar scrolls the last row to the top
      {20, 20, false, 1},    {19, 20, false, 0},  {5, 20, false, 0},
      {0, 20, false, 0},     {0, 20, true, 0},    {1, 20, true, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.maxTop, TMemoViewport::MaxTopLine(c.rows, c.onScreen, c.greedy))
        << c.rows << " rows, " << c.onScreen << " on screen, greedy " << c.greedy;
}

TEST(QvMemoViewport, BarRangesCoverTheRowsAndTheWidestText) {
  struct TVCase {
    int rows, onScreen;
    bool greedy;
    int range;
  } vcases[] = {{100, 20, false, 100}, {100, 20, true, 118}, {0, 20, false, 0}, {3, 20, true, 21}};
  for (const TVCase& c : vcases)
    EXPECT_EQ(c.range, TMemoViewport::VerticalRange(c.rows, c.onScreen, c.greedy)) << c.rows << " " << c.greedy;

  struct THCase {
    int width, cellW, columns;
  } hcases[] = {
      {800, 8, 104},  // four cells to spare past the text
      {0, 8, 4},      {7, 8, 4}, {805, 8, 104},
      {10, 0, 14},    // no cell measured yet: no division by zero
  };
  for (const THCase& c : hcases)
    EXPECT_EQ(c.columns, TMemoViewport::ColumnsReaching(c.width, c.cellW)) << c.width << "/" << c.cellW;
}

TEST(QvMemoViewport, RowsToRevealMakeTheRowTheLastWholeRow) {
  struct TCase {
    int row, onScreen, down;
  } cases[] = {{0, 20, 0}, {19, 20, 0}, {20, 20, 1}, {25, 20, 6}, {-3, 20, 0}, {0, 1, 0}, {4, 1, 4}};
  for (const TCase& c : cases)
    EXPECT_EQ(c.down, TMemoViewport::RowsToReveal(c.row, c.onScreen)) << c.row << " of " << c.onScreen;
}

TEST(QvMemoViewport, LeftColumnFollowsTheCaretSideways) {
  // Cells 8 pixels wide, 10 columns on screen.
  const int W = 8, cols = 10;
  struct TCase {
    const char* what;
    int leftCol, x;
    TKeepColumn how;
    int col;
  } cases[] = {
      {"inside the view", 5, 80, {}, 5},
      {"on the right edge", 5, 120, {}, 5},
      {"past the right edge, distance 3", 0, 81, {false, false, 3}, 3},
      {"far past the right edge", 0, 400, {false, false, 3}, 43},
      {"left of the view, distance 3", 20, 80, {false, false, 3}, 7},
      {"left of the view near the start", 20, 8, {false, false, 3}, 0},
      {"dragging right: whole cells, rounded up", 0, 81, {true, false, 3}, 1},
      {"dragging left: whole cells, rounded up", 20, 150, {true, false, 3}, 18},
      {"a find centres the caret", 0, 400, {false, true, 3}, 45},
      {"a find centres, not left of 0", 20, 16, {false, true, 3}, 0},
  };
  for (const TCase& c : cases) {
    TMemoViewport v;
    v.SetLeftCol(c.leftCol);
    EXPECT_EQ(c.col, v.LeftColShowing(c.x, cols, W, c.how)) << c.what;
  }
}

TEST(QvMemoViewport, SidewaysScrollStaysInsideTheRange) {
  struct TCase {
    int hMax, leftCol, delta, col;
  } cases[] = {
      {0, 0, 5, 5},             // no range yet: only the left end limits
      {0, 3, -10, 0},           {50, 10, 5, 15},
      {50, 48, 5, 50},          // stops at the range's end
      {50, 70, 5, 70},          // a view already past a shrunk range stays where it is
      {50, 70, -5, 65},
      {0, 10, INT_MAX, INT_MAX},  // no overflow past the largest column
      {0, 10, INT_MIN, 0},
  };
  for (const TCase& c : cases) {
    TMemoViewport v;
    v.SetHorizontalRange(c.hMax, 10);
    v.SetLeftCol(c.leftCol);
    EXPECT_EQ(c.col, v.LeftColAfterScroll(c.delta)) << c.hMax << " " << c.leftCol << " " << c.delta;
  }
}

TEST(QvMemoViewport, VerticalPositionStaysInsideTheRange) {
  TMemoViewport v;
  v.SetVerticalRange(100, 20);
  v.SetVScrollPos(50);
  v.MoveVScrollPos(80);
  EXPECT_EQ(100, v.GetVScrollPos());
  v.MoveVScrollPos(-500);
  EXPECT_EQ(0, v.GetVScrollPos());

  // A range that shrank below the page and the position takes both with it.
  v.SetVScrollPos(60);
  v.ShrinkVerticalRange(15);
  EXPECT_EQ(15, v.GetVScrollMax());
  EXPECT_EQ(15, v.GetVScrollPage());
  EXPECT_EQ(15, v.GetVScrollPos());
  v.ShrinkVerticalRange(40);  // growing is not shrinking: page and position stay
  EXPECT_EQ(40, v.GetVScrollMax());
  EXPECT_EQ(15, v.GetVScrollPage());

  // Nothing left to scroll: the top row goes back to 0 and the bar hides.
  v.PlaceTop(30, 12, nullptr);
  v.SetVScrollVisible(true);
  v.HideVerticalRange(7);
  EXPECT_EQ(0, v.GetTopLine());
  EXPECT_EQ(0, v.GetRealTopLine());
  EXPECT_EQ(-1, v.GetVScrollPage());
  EXPECT_EQ(7, v.GetVScrollMax());
  EXPECT_FALSE(v.GetVScrollVisible());
}

TEST(QvMemoViewport, HorizontalThumbStandsAtTheLeftColumn) {
  TMemoViewport v;
  v.SetLeftCol(12);
  v.SetHorizontalRange(200, 41);
  EXPECT_EQ(12, v.GetHScrollPos());
  v.GrowHScrollMax(150);  // never shrinks
  EXPECT_EQ(200, v.GetHScrollMax());
  v.GrowHScrollMax(260);
  EXPECT_EQ(260, v.GetHScrollMax());
  v.ScrollToCol(30);
  EXPECT_EQ(30, v.GetLeftCol());
  EXPECT_EQ(30, v.GetHScrollPos());
  v.SetHScrollVisible(true);
  v.HideHorizontalRange();
  EXPECT_FALSE(v.GetHScrollVisible());
  EXPECT_EQ(-1, v.GetHScrollPage());
}

TEST(QvMemoViewport, FrameShiftsOnlyForAVerticalMoveAlone) {
  TMemoViewport v;
  v.SetVerticalRange(100, 20);
  v.MarkTopShown();
  v.MarkLeftColShown();
  EXPECT_EQ(0, v.FrameShiftRows());
  v.MoveVScrollPos(3);
  EXPECT_EQ(3, v.FrameShiftRows());
  v.MarkTopShown();
  v.MoveVScrollPos(-2);
  EXPECT_EQ(-2, v.FrameShiftRows());
  // A sideways move since the last frame: everything is painted again.
  v.SetLeftCol(4);
  EXPECT_EQ(0, v.FrameShiftRows());
  v.MarkLeftColShown();
  EXPECT_EQ(-2, v.FrameShiftRows());
}

}  // namespace
