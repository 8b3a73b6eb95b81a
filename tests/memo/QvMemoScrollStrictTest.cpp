// The view around the caret when no scroll bar may show a move (strict scroll mode), and the
// top line worked out again from row 0.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

// A window of 20 rows by 40 cells over 100 rows of 200 characters.
std::wstring LongRows() {
  std::wstring s;
  for (int i = 0; i < 100; ++i) s += std::wstring(200, L'a' + i % 26) + (i + 1 < 100 ? L"\r\n" : L"");
  return s;
}

TEST(QvMemoScrollStrict, WithoutABarTheCaretIsHeldInsideTheWindow) {
  struct Case {
    const char* Name;
    TScrollMode Mode;
    TScrollStyle Bars;
    int ToX, ToY;            // where the caret is sent
    bool HeldX, HeldY;       // held inside instead of scrolling
  } cases[] = {
      {"strict, no bars", smStrict, ssNone, 150, 60, true, true},
      {"strict, vertical bar only", smStrict, ssVertical, 150, 60, true, false},
      {"strict, horizontal bar only", smStrict, ssHorizontal, 150, 60, false, true},
      {"strict, both bars", smStrict, ssBoth, 150, 60, false, false},
      {"auto, no bars", smAuto, ssNone, 150, 60, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(LongRows(), 40 * 8, 20 * 16);
    TQvMemo& m = *f.Memo;
    m.SetScrollMode(c.Mode);
    m.SetScrollBars(c.Bars);
    m.ResizeScrollBars(false, 0);
    m.SetCurY(c.ToY);
    m.SetCurX(c.ToX);
    if (c.HeldY) {
      EXPECT_EQ(0, m.GetTopLine());
      // On the last row shown (a horizontal bar that appeared takes a row off the window).
      EXPECT_EQ(m.GetLastVisibleLine(), m.GetCurY());
      EXPECT_GE(m.GetCurY(), 16);
    } else {
      EXPECT_GT(m.GetTopLine(), 0);
      EXPECT_EQ(c.ToY, m.GetCurY());
    }
    if (c.HeldX) {
      EXPECT_EQ(0, TQvMemoTestPeer::LeftCol(m));
      EXPECT_LE(m.GetCurX(), m.GetVisiblePosCount() + 1);
      EXPECT_GT(m.GetCurX(), 0);
    } else {
      EXPECT_GT(TQvMemoTestPeer::LeftCol(m), 0);
      EXPECT_EQ(c.ToX, m.GetCurX());
    }
  }
}

TEST(QvMemoScrollStrict, ResetTopLineRecomputesTheTopAndTheThumbFromRowZero) {
  auto f = NewMemoOnForm(Rows(100), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  m.SetTopLine(30);
  // The text shrank under the view (rows removed without the view being told).
  TQvMemoTestPeer::SetText(m, Rows(40));
  m.ResetTopLine();
  EXPECT_EQ(m.GetMaxTopLine(), m.GetTopLine());
  EXPECT_EQ(m.GetTopLine(), m.GetRealTopLine());
  EXPECT_EQ(m.GetTopLine(), m.GetVScrollPos());
  // Within range the top stays and the thumb follows it.
  m.SetTopLine(5);
  m.ResetTopLine();
  EXPECT_EQ(5, m.GetTopLine());
  EXPECT_EQ(5, m.GetVScrollPos());
}

}  // namespace
