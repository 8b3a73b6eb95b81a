// Text geometry over pinned 8 x 16 cells: visual to character columns over tabs, the leading
// indent, offsets over rows, and round trips from a column to pixels and back.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;

namespace {

TEST(QvMemoGeometry, VisualToCharacterColumnsOverTabs) {
  auto m = NewMemo(L"\tx\r\nab\tc");
  m->SetTabOptions(false, true);
  struct Case {
    int Line, Vx, Want;
  } cases[] = {
      {0, 1, 0}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 2},
      {1, 2, 2}, {1, 3, 3},  // left part of the tab stays before it
      {1, 9, 8},             // past the end one column each
      {5, 7, 7},             // no such row, no string: unchanged
      {0, 0, 0}, {0, -2, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.Line << " vx " << c.Vx);
    EXPECT_EQ(c.Want, m->ToRealCursorPos(c.Line, c.Vx, std::wstring()));
  }
  EXPECT_EQ(2, m->ToRealStringPos(5, L"xx\tab\t", 2, -1));  // stops relative to the offset
  EXPECT_EQ(5, m->FromRealCursorPos(1, 4));
  EXPECT_EQ(4, m->FromRealCursorPos(0, 1));
  EXPECT_EQ(L"    x\t", m->StringToVisual(L" \tx\t"));
}

TEST(QvMemoGeometry, TextPosFromXYCountsBreaksBetweenLogicalLinesOnly) {
  auto m = NewMemo(L"12345\r\n1234\r\n123456");
  m->SetWrapped(1, true);
  int pos = -1;
  m->TextPosFromXY(3, 2, 0, pos);
  EXPECT_EQ(5 + 4 + 2 + 3, pos);
}

TEST(QvMemoGeometry, ColumnToPixelAndBackOverTabs) {
  auto f = NewMemoOnForm(L"\tab\tcd\r\nplain text\r\n\u00e9t\u00e9\tx");
  TQvMemo& m = *f.Memo;
  m.SetTabOptions(false, true);
  TQvMemoTestPeer::GutterWidth(m) = 0;
  const RECT r = m.EditorRect(true, -1);
  EXPECT_EQ(1, r.left);  // no gutter: the margin alone
  for (int line = 0; line < 3; ++line) {
    const int len = m.WLineLength(line);
    for (int col = 0; col <= len; ++col) {
      SCOPED_TRACE(testing::Message() << "line " << line << " col " << col);
      RECT cell{};
      m.CharRect(col, line, cell);
      const TFullPos back = m.CharXYFromXY(cell.left + 1, cell.top + 2);
      EXPECT_EQ(line, back.Y);
      EXPECT_EQ(col, back.x);
    }
  }
  // A tab spans to its stop: column 1 of row 0 starts a whole stop in.
  EXPECT_EQ(4 * 8, m.TextLength(0, 1, false, false));
  // Plain text in a monospaced font is cell arithmetic, also past the row's end.
  EXPECT_EQ(12 * 8, m.TextLength(1, 12, false, false));
  auto e = NewMemo(L"a\r\n\r\nb");
  EXPECT_EQ(10 * 8, e->TextLength(1, 10, false, false));  // an empty row: cells
}

TEST(QvMemoGeometry, ClicksSnapToTheNearerCellEdge) {
  auto f = NewMemoOnForm(L"abcdef");
  TQvMemo& m = *f.Memo;
  TQvMemoTestPeer::GutterWidth(m) = 0;
  const int left = m.EditorRect(true, -1).left;
  EXPECT_EQ(1, m.CharXYFromXY(left + 8 + 4, 5).x);  // exactly half a cell rounds down
  EXPECT_EQ(2, m.CharXYFromXY(left + 8 + 5, 5).x);
  EXPECT_EQ(12, m.CharXYFromXY(left + 12 * 8, 5).x);  // beyond the row: virtual columns
  EXPECT_EQ(0, m.CharXYFromXY(left - 30, 5).x);
  EXPECT_EQ(0, m.CharXYFromXY(left + 3, 16 * 9).Y);  // below the text, clamped
}

TEST(QvMemoGeometry, VisibleCountsComeFromTheTextArea) {
  auto f = NewMemoOnForm(L"x", 8 * 40 + 32 + 1, 16 * 12);
  TQvMemo& m = *f.Memo;
  EXPECT_EQ(39, m.GetVisiblePosCount());
  EXPECT_EQ(12, m.GetVisibleRowMax());
  TQvMemoTestPeer::PinCell(m, 0, 0);
  EXPECT_EQ(0, m.GetVisibleRowMax());
}

TEST(QvMemoGeometry, CaretStopsKeepClustersWhole) {
  auto m = NewMemo(L"ae\u0301x\r\n\U0001F600y");
  m->SetCursor(0, 0, false);
  EXPECT_EQ(3, m->NextCursorStop(2, false, 0));  // e with its accent
  m->SetCursor(0, 1, false);
  EXPECT_EQ(2, m->NextCursorStop(1, false, 1));  // inside the surrogate pair
  EXPECT_EQ(0, m->PrevCursorStop(1, false));
  m->SetCurX(1);
  EXPECT_EQ(2, m->GetCurX());
}

}  // namespace

namespace {

TEST(QvMemoGeometry, FontMetricsOfAFixedPitchFace) {
  auto f = NewMemoOnForm(L"x");
  TQvMemo& m = *f.Memo;
  m.GetHandle();  // fonts are measured once the control has its window
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  m.SetFont(font);
  m.FontChanged();
  EXPECT_TRUE(m.GetMonospacedFont());
  const TCellSize cell = m.GetCellSize();
  EXPECT_GT(cell.W, 0);
  EXPECT_GT(cell.H, cell.W);
  // Extra line spacing makes the cell taller; the text starts half of it lower.
  m.SetCharSpaceEx(3);
  EXPECT_EQ(cell.H + 3, m.GetCellSize().H);
  EXPECT_EQ(cell.W, m.GetCellSize().W);
  // The tab stop follows the cell.
  m.SetTabOptions(false, true);
  TQvMemoTestPeer::SetText(m, L"\tx");
  EXPECT_EQ(4 * cell.W, m.TextLength(0, 1, false, false));
}

}  // namespace
