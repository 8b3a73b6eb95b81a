// The top row and its clamping, programmatic caret placement and the cell rectangle.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

TEST(QvMemoViewPos, TopLineIsClampedToTheLastPage) {
  struct Case {
    int Set;
    bool Greedy;
    int Want;
  } cases[] = {
      {100000, false, 31},  // 50 rows + 1 - 20 visible
      {-5, false, 0},
      {10, false, 10},
      {100000, true, 49},  // greedy: the last row may stand at the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Set << (c.Greedy ? " greedy" : ""));
    auto f = NewMemoOnForm(Rows(50), 400, 20 * 16);
    ASSERT_EQ(20, f.Memo->GetVisibleRowMax());
    f.Memo->SetGreedyVerticalScroll(c.Greedy);
    f.Memo->SetTopLine(c.Set);
    EXPECT_EQ(c.Want, f.Memo->GetTopLine());
    EXPECT_EQ(c.Want, f.Memo->GetVScrollPos());
  }
}

TEST(QvMemoViewPos, TopRowCountsVisibleRows) {
  auto f = NewMemoOnForm(Rows(50), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  // Rows 3 to 5 folded under row 2.
  m.GetLineAttributes(2)->SetNodeHead(true);
  m.GetLineAttributes(2)->SetNodeClosed(true);
  for (int r = 3; r <= 5; ++r) m.SetHiddenLine(r, true);
  m.ResizeScrollBars(false, 0);
  EXPECT_EQ(47, m.GetVisibleLineCount());
  m.SetTopRow(4);
  EXPECT_EQ(7, m.GetTopLine());  // 0, 1, 2, 6, 7
  EXPECT_EQ(2, m.GetRowFromLine(9));
  EXPECT_EQ(10, m.GetLineFromRow(3, false));
  const int before = m.GetTopLine();
  m.SetTopRow(m.GetVScrollMax() + 1);  // beyond the range: nothing
  EXPECT_EQ(before, m.GetTopLine());
  m.SetTopLine(1);
  EXPECT_EQ(6, m.GetLineFromRow(2, false));  // the fold under row 2 is skipped
  EXPECT_EQ(-1, m.GetRowFromLine(0));
}

TEST(QvMemoViewPos, SetTextCursorAndTheCellRectangle) {
  auto f = NewMemoOnForm(Rows(10));
  TQvMemo& m = *f.Memo;
  m.SetSelection2(0, 1, 3, 2, false, false);
  m.SetTextCursor(2, 4, false);
  EXPECT_EQ(2, m.GetCurX());
  EXPECT_EQ(4, m.GetCurY());
  EXPECT_EQ(1, m.GetSelStartY());  // the selection fields stay
  EXPECT_EQ(2, m.GetSelEndY());
  m.SetTextCursor(1, 5, true);
  EXPECT_EQ(1, m.GetSelStartX());
  EXPECT_EQ(5, m.GetSelEndY());
  EXPECT_FALSE(m.HasSelection());

  TQvMemoTestPeer::LeftCol(m) = 2;
  RECT cell{};
  m.CharRect(0, 0, cell);
  const RECT area = m.EditorRect(true, 0);
  EXPECT_EQ(area.left - 2 * 8, cell.left);
  EXPECT_EQ(8, cell.right - cell.left);
  EXPECT_EQ(area.top + 1, cell.top);
}

}  // namespace
