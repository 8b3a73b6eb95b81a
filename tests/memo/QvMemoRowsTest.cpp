// Rows against screen rows with a closed fold: rows 3 to 5 hidden under the head at row 2, so the
// twelve rows show as 0, 1, 2, 6 .. 11. Rows beyond the store count one each; walks that go up or
// down stop inside the store.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

constexpr int kId = 5;

// Twelve rows, 16 pixels each, 5 rows on screen.
memotest::TMemoOnForm FoldedMemo() {
  auto f = NewMemoOnForm(Rows(12), 400, 5 * 16);
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  TAttribute* head = m.GetLineAttributes(2);
  head->SetNodeHead(true);
  head->SetNodeClosed(true);
  head->NodeTopIdNr = kId;
  TAttribute* end = m.GetLineAttributes(5);
  end->SetNodeEnd(true);
  end->NodeTopIdNr = kId;
  for (int r = 3; r <= 5; ++r) m.SetHiddenLine(r, true);
  // Other rows belong to no fold.
  for (int r : {0, 1, 3, 4, 6, 7, 8, 9, 10, 11}) m.GetLineAttributes(r)->NodeTopIdNr = -1;
  return f;
}

TEST(QvMemoRows, ScreenRowsAndStoreRowsAcrossAClosedFold) {
  auto f = FoldedMemo();
  TQvMemo& m = *f.Memo;
  ASSERT_TRUE(m.FoldingActive());
  struct Case {
    int Top, Row;
    bool Clamp;
    int Want;
  } rows[] = {
      {0, 0, false, 0}, {0, 2, false, 2},  {0, 3, false, 6}, {0, 4, false, 7},
      {0, 8, false, 11}, {0, 9, false, 12}, {0, 10, false, 13},  // below the text: one row each
      {0, 10, true, 11}, {0, -4, true, 0},
      {3, 0, false, 6},  // the fold right above the top row hides the top row itself
      {6, 1, false, 7},
  };
  for (const auto& c : rows) {
    SCOPED_TRACE(testing::Message() << "top " << c.Top << " row " << c.Row);
    m.SetTopLine(c.Top);
    ASSERT_EQ(c.Top, m.GetTopLine());
    EXPECT_EQ(c.Want, m.GetLineFromRow(c.Row, c.Clamp));
  }
  struct Back {
    int Top, Line, Want;
  } lines[] = {
      {0, 6, 3}, {0, 4, 3}, {0, 11, 8},
      {6, 2, -1},  // the nearest visible row above the top
      {6, 0, -3}, {7, 7, 0},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(testing::Message() << "top " << c.Top << " line " << c.Line);
    m.SetTopLine(c.Top);
    EXPECT_EQ(c.Want, m.GetRowFromLine(c.Line));
  }
  // The last row on screen is a row of the store: five screen rows end at row 7.
  m.SetTopLine(0);
  EXPECT_EQ(5, m.GetVisibleRowMax());
  EXPECT_EQ(7, m.GetLastVisibleLine());
}

TEST(QvMemoRows, VisibleStepsAndCounts) {
  auto f = FoldedMemo();
  TQvMemo& m = *f.Memo;
  struct Step {
    bool Down;
    int From, Line, Want;
  } steps[] = {
      {true, 1, 3, 6},    // two visible rows down from 1: 2, then over the fold to 6
      {true, 2, 3, 6},
      {true, 10, 15, 11}, // never past the last row
      {true, 5, 5, 5}, {true, 7, 4, 4},  // not below: unchanged
      {false, 7, 5, 2},   // two visible rows up from 7: 6, then over the fold to 2
      {false, 1, -3, 0},  // never above row 0
      {false, 3, 3, 3},
  };
  for (const auto& c : steps) {
    SCOPED_TRACE(testing::Message() << (c.Down ? "down " : "up ") << c.From << " -> " << c.Line);
    EXPECT_EQ(c.Want, c.Down ? m.GetNextVisibleLine(c.From, c.Line) : m.GetPrevVisibleLine(c.From, c.Line));
  }
  struct Count {
    int A, B, Lines, Distance;
  } counts[] = {
      {0, 12, 9, 9}, {12, 0, -9, 9}, {1, 7, 3, 3}, {7, 1, -3, 3},
      {0, 20, 8, 20},  // past the store: the count stops before the last row, the distance is plain
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(testing::Message() << c.A << " .. " << c.B);
    EXPECT_EQ(c.Lines, m.GetVisibleLines(c.A, c.B));
    EXPECT_EQ(c.Distance, m.GetVisibleLineDistance(c.A, c.B));
  }
  EXPECT_EQ(9, m.GetVisibleLineCount());

  // Folding on with every row shown again: the counts are those of the walk over the rows,
  // edge rules included, though nothing is walked.
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) m.GetLines()->SetHiddenLine(r, false);
  const Count shown[] = {{0, 12, 12, 12}, {12, 0, -12, 12}, {1, 7, 6, 6}, {0, 20, 11, 20}, {13, 20, 0, 7}};
  for (const auto& c : shown) {
    SCOPED_TRACE(testing::Message() << "all shown " << c.A << " .. " << c.B);
    EXPECT_EQ(c.Lines, m.GetVisibleLines(c.A, c.B));
    EXPECT_EQ(c.Distance, m.GetVisibleLineDistance(c.A, c.B));
  }

  // Without folding every row counts and the mapping is plain arithmetic.
  m.SetAllowNodes(false);
  EXPECT_EQ(20, m.GetLineFromRow(20, false));
  EXPECT_EQ(11, m.GetLineFromRow(20, true));
  EXPECT_EQ(4, m.GetNextVisibleLine(1, 4));
  EXPECT_EQ(6, m.GetVisibleLines(0, 6));
  EXPECT_EQ(12, m.GetVisibleLineCount());
}

TEST(QvMemoRows, FoldEndsAndHeads) {
  auto f = FoldedMemo();
  TQvMemo& m = *f.Memo;
  EXPECT_EQ(5, m.GetNodeEndFromTopLine(2, false));
  EXPECT_EQ(2, m.GetNodeTopFromEndLine(5));
  // An end row whose fold has no head, and rows outside the store, answer with themselves.
  TAttribute* orphan = m.GetLineAttributes(9);
  orphan->SetNodeEnd(true);
  orphan->NodeTopIdNr = 42;
  EXPECT_EQ(9, m.GetNodeTopFromEndLine(9));
  EXPECT_EQ(40, m.GetNodeTopFromEndLine(40));
  EXPECT_EQ(-1, m.GetNodeEndFromTopLine(-1, true));
  EXPECT_EQ(7, m.GetNodeEndFromTopLine(7, false));  // no fold heads there
  // An end row that closes several folds names them in its list; the first is its head.
  TAttribute* inner = m.GetLineAttributes(8);
  inner->NodeTopIdNr = 7;
  TAttribute* shared = m.GetLineAttributes(10);
  shared->SetNodeEnd(true);
  shared->NodeTopIdNrList = {7, kId};
  EXPECT_EQ(8, m.GetNodeTopFromEndLine(10));
  EXPECT_EQ(10, m.GetNodeEndFromTopLine(8, false));
  EXPECT_EQ(7, shared->NodeTopIdNr);  // the matched fold is remembered on the end row

  // With bWrap the end moves over the continuation rows of its logical line.
  m.SetWrapped(6, true);
  EXPECT_EQ(6, m.GetNodeEndFromTopLine(2, true));
  EXPECT_EQ(5, m.GetNodeEndFromTopLine(2, false));
}

}  // namespace
