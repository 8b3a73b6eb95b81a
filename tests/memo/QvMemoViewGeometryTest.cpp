// The view's geometry over pinned 8 x 16 cells: the text area with the document map and the
// wrap indent, client pixels to positions with and without clamping, and caret stops that keep
// surrogate pairs and combining sequences whole.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

TEST(QvMemoViewGeometry, DocumentMapWidthIsScaledBoundedAndHoldsTheVerticalBar) {
  struct Case {
    int Dpi, Setting;
    bool Bar;
    int Want;
  } cases[] = {
      {96, 180, false, 180}, {96, 50, false, 100}, {96, 900, false, 500},
      {144, 180, false, 270}, {144, 50, false, 150}, {192, 900, false, 1000},
      {96, 180, true, 180 + 17}, {96, 900, true, 500 + 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dpi << " dpi, setting " << c.Setting << (c.Bar ? ", bar" : ""));
    auto f = NewMemoOnForm(Rows(c.Bar ? 100 : 3), 1400, 200);
    TQvMemo& m = *f.Memo;
    TQvMemoTestPeer::CurrentDPI(m) = c.Dpi;
    m.SetDocumentMapWidth(c.Setting);
    m.SetShowDocumentMap(true);
    m.ResizeScrollBars(false, 0);
    ASSERT_EQ(c.Bar, m.GetVScrollVisible());
    // Beside the map the text area ends where the map begins; the map's width holds the bar.
    EXPECT_EQ(c.Want, 1400 - m.EditorRect(false, -1).right);
    // The control's own area reaches under the map and stops at the bar.
    EXPECT_EQ(1400 - (c.Bar ? 17 : 0), m.EditorRect(true, -1).right);
  }
}

TEST(QvMemoViewGeometry, WrapContinuationRowsAreIndentedAtMostEightCells) {
  struct Case {
    std::wstring First;
    bool Indent;
    int Want;
  } cases[] = {
      {L"  two blanks", true, 2 * 8 - 1},
      {L"\tone tab", true, 4 * 8 - 1},
      {std::wstring(40, L' ') + L"deep", true, 8 * 8},  // capped
      {L"  two blanks", false, 0},
      {L"flush", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "indent " << c.Indent << " first row " << c.First.size());
    auto f = NewMemoOnForm(c.First + L"\r\ncontinued\r\nnext");
    TQvMemo& m = *f.Memo;
    m.SetTabOptions(false, true);
    TQvMemoTestPeer::GutterWidth(m) = 0;
    m.SetIndentWrappedLines(c.Indent);
    m.SetWrapped(1, true);
    const int plain = m.EditorRect(true, -1).left;
    EXPECT_EQ(plain + c.Want, m.EditorRect(true, 1).left);
    EXPECT_EQ(c.Want, TQvMemoTestPeer::FLineWrapIndent(m));
    EXPECT_EQ(plain, m.EditorRect(true, 2).left);  // a row that starts its line
    EXPECT_EQ(0, TQvMemoTestPeer::FLineWrapIndent(m));
  }
}

TEST(QvMemoViewGeometry, ClientPixelsToPositions) {
  auto f = NewMemoOnForm(L"abcdef\r\n\tx\r\nlast", 400, 10 * 16);
  TQvMemo& m = *f.Memo;
  m.SetTabOptions(false, true);
  TQvMemoTestPeer::GutterWidth(m) = 0;
  const int left = m.EditorRect(true, -1).left;
  struct Case {
    int X, Y;
    bool Clamp;
    int LeftCol, WantX, WantY;
  } cases[] = {
      {left + 2 * 8 + 1, 5, true, 0, 2, 0},
      {left + 2 * 8 + 1, 5, true, 3, 5, 0},        // scrolled three cells
      {left + 1 * 8 + 1, 16 + 5, true, 0, 0, 1},   // the left half of the tab stays before it
      {left + 3 * 8 + 1, 16 + 5, true, 0, 1, 1},   // its right half is after it
      {left + 5 * 8, 16 + 5, true, 0, 2, 1},
      {left + 20 * 8, 2 * 16 + 1, true, 0, 20, 2}, // virtual space after the row
      {left + 3, 7 * 16, true, 0, 0, 2},           // below the text, clamped to the last row
      {left + 3 * 8, 7 * 16, false, 0, 3, 7},      // unclamped: the screen row's line, cells
      {left + 3, -40, true, 0, 0, 0},              // above the first row
      {left - 10, 5, true, 0, 0, 0},               // left of the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.X << ", " << c.Y << ") clamp " << c.Clamp << " left col " << c.LeftCol);
    TQvMemoTestPeer::LeftCol(m) = c.LeftCol;
    const TFullPos p = m.CharXYFromXY(c.X, c.Y, false, c.Clamp);
    EXPECT_EQ(c.WantX, p.x);
    EXPECT_EQ(c.WantY, p.Y);
  }
  TQvMemoTestPeer::LeftCol(m) = 0;
  // Text-area pixels: below the text the last row, its virtual space one column a cell.
  EXPECT_EQ(4, m.CharXYFromPos(4 * 8, 9 * 16, false, std::wstring()).x);
  EXPECT_EQ(2, m.CharXYFromPos(4 * 8, 9 * 16, false, std::wstring()).Y);  // clamped
  EXPECT_EQ(9, m.CharXYFromPos(9 * 8, 0, false, std::wstring()).x);
  EXPECT_EQ(2, m.CharXFromPos(0, 2 * 8 + 4, std::wstring()));
}

TEST(QvMemoViewGeometry, ClusterEdgesMeasureAndClickBackToTheirColumns) {
  // A mark, a surrogate pair and a wide character: every caret stop's pixel clicks back to it.
  auto f = NewMemoOnForm(L"ae\u0301x\U0001F600y\u4E2Dz");
  TQvMemo& m = *f.Memo;
  TQvMemoTestPeer::GutterWidth(m) = 0;
  int previous = -1;
  for (int col : {0, 1, 3, 4, 6, 7, 8, 9}) {
    SCOPED_TRACE(testing::Message() << "column " << col);
    RECT cell{};
    m.CharRect(col, 0, cell);
    EXPECT_GT(cell.left, previous);  // stops lie left to right
    previous = cell.left;
    EXPECT_EQ(col, m.CharXYFromXY(cell.left + 1, 5).x);
  }
}

TEST(QvMemoViewGeometry, CaretStopsKeepClustersWhole) {
  auto m = NewMemo(L"ae\u0301\u0302x\r\n\U0001F600y\r\nx\u0645\u064Ey\r\nplain");
  struct Case {
    int Line, X, Next, Prev;
  } cases[] = {
      {0, 2, 4, 1},  // two marks stay with their e
      {0, 3, 4, 1},
      {0, 4, 4, 4},
      {1, 1, 2, 0},  // inside a surrogate pair
      {2, 2, 3, 1},  // an Arabic letter with its vowel sign
      {3, 2, 2, 2},
      {3, 9, 5, 5},  // beyond the row: its end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.Line << " x " << c.X);
    m->SetCursor(0, c.Line, false);
    EXPECT_EQ(c.Next, m->NextCursorStop(c.X, false, c.Line));
    EXPECT_EQ(c.Prev, m->PrevCursorStop(c.X, false));
  }
  EXPECT_EQ(-1, m->NextCursorStop(-1, false, 3));
  EXPECT_EQ(0, m->PrevCursorStop(0, false));
}

}  // namespace
