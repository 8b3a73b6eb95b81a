// Scrolling: the wheel by rows and by pages, the scroll bars' ranges, pages and hiding, and the
// bars' scroll reports moving the top line and the left column.
#include <gtest/gtest.h>

#include <functional>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "platform/StdCtrls.h"
#include "platform/Timer.h"

using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

TEST(QvMemoScroll, WheelScrollsByRowsOrByPages) {
  auto f = NewMemoOnForm(Rows(100), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  struct TCase {
    int lines;  // the system's rows per notch; -1 = a page
    int down;   // the top line after one notch down from 0
  } cases[] = {{3, 3}, {1, 1}, {-1, 20}};
  for (const TCase& c : cases) {
    TQvMemoTestPeer::WheelLines(m) = c.lines;
    m.SetTopLine(0);
    m.DoMouseWheelDown(0, POINT{});
    EXPECT_EQ(c.down, m.GetTopLine()) << c.lines;
    m.DoMouseWheelUp(0, POINT{});
    EXPECT_EQ(0, m.GetTopLine()) << c.lines;
  }
  // From row 1 a notch up lands on row 0; at the end a notch down stays.
  TQvMemoTestPeer::WheelLines(m) = 3;
  m.SetTopLine(1);
  m.DoMouseWheelUp(0, POINT{});
  EXPECT_EQ(0, m.GetTopLine());
  m.SetTopLine(m.GetMaxTopLine());
  m.DoMouseWheelDown(0, POINT{});
  EXPECT_EQ(m.GetMaxTopLine(), m.GetTopLine());

  // Ctrl+wheel only raises the event (the application zooms).
  int fired = 0, lines = 0;
  m.SetOnMouseWheelDown([&](TObject*, TShiftState, int n) {
    ++fired;
    lines = n;
  });
  m.SetTopLine(0);
  m.DoMouseWheelDown(ssCtrl, POINT{});
  EXPECT_EQ(1, fired);
  EXPECT_EQ(3, lines);
  EXPECT_EQ(0, m.GetTopLine());

  // A wheel message reaches an editor without the focus: nothing scrolls.
  SendMessageW(m.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(0, m.GetTopLine());
}

TEST(QvMemoScroll, ScrollBarRangesPagesAndHiding) {
  struct TCase {
    int rows;
    bool greedy;
    TScrollStyle bars;
    bool shown;
    int max, page;
  } cases[] = {
      {5, false, ssBoth, false, 5, -1},       // fits: hidden, no page
      {30, false, ssBoth, true, 30, 20},
      {30, true, ssBoth, true, 48, 20},      // greedy: the last row may reach the top
      {30, false, ssHorizontal, false, 0, 0},  // not wanted: hidden, range untouched
  };
  for (const TCase& c : cases) {
    auto f = NewMemoOnForm(Rows(c.rows), 400, 20 * 16);
    TQvMemo& m = *f.Memo;
    m.SetGreedyVerticalScroll(c.greedy);
    m.SetScrollBars(c.bars);
    TQvMemoTestPeer::VScrollMax(m) = 0;
    TQvMemoTestPeer::VScrollPage(m) = 0;
    m.ResizeScrollBars(false, 0);
    EXPECT_EQ(c.shown, m.GetVScrollVisible()) << c.rows << " " << c.greedy;
    EXPECT_EQ(c.max, m.GetVScrollMax()) << c.rows << " " << c.greedy;
    EXPECT_EQ(c.page, m.GetVScrollPage()) << c.rows << " " << c.greedy;
  }
  // A short text puts the top line back to 0 when it no longer needs a bar.
  auto f = NewMemoOnForm(Rows(40), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  m.SetTopLine(10);
  TQvMemoTestPeer::SetText(m, Rows(5));
  m.ResizeScrollBars(false, 0);
  EXPECT_EQ(0, m.GetTopLine());
  EXPECT_FALSE(m.GetVScrollVisible());
}

TEST(QvMemoScroll, HorizontalBarFollowsTheWidestTextAndWordWrapHidesIt) {
  auto f = NewMemoOnForm(std::wstring(100, L'x'), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.SetCursor(100, 0, true);  // the caret's travel widens the text seen
  m.ResizeScrollBars(false, 120);
  EXPECT_TRUE(m.GetHScrollVisible());
  EXPECT_EQ(120, m.GetHScrollMax());
  EXPECT_EQ(m.GetVisiblePosCount() + 1, m.GetHScrollPage());
  // The bar's thumb drives the left column; a page click moves by a page of cells.
  int pos = 7;
  m.ScrollBarScroll(TMemoScrollBar::sbHorizontal, SB_THUMBTRACK, pos);
  EXPECT_EQ(7, m.GetLeftCol());
  EXPECT_EQ(7, m.GetHScrollPos());
  // Never past the bar's range.
  pos = 500;
  m.ScrollBarScroll(TMemoScrollBar::sbHorizontal, SB_THUMBTRACK, pos);
  EXPECT_EQ(120, m.GetLeftCol());
  m.SetWordWrap(true);
  m.ResizeScrollBars(false, 0);
  EXPECT_FALSE(m.GetHScrollVisible());
}

TEST(QvMemoScroll, VerticalBarReportsDriveTheTopLine) {
  auto f = NewMemoOnForm(Rows(100), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  int changes = 0;
  m.SetOnVScrollChange([&](TObject*) { ++changes; });
  int pos = 10;
  m.ScrollBarScroll(TMemoScrollBar::sbVertical, SB_THUMBTRACK, pos);
  EXPECT_EQ(10, m.GetTopLine());
  EXPECT_EQ(10, m.GetVScrollPos());
  pos = m.GetVScrollPos();
  m.ScrollBarScroll(TMemoScrollBar::sbVertical, SB_PAGEDOWN, pos);
  EXPECT_EQ(30, m.GetTopLine());
  pos = 0;
  m.ScrollBarScroll(TMemoScrollBar::sbVertical, SB_THUMBTRACK, pos);
  EXPECT_EQ(0, m.GetTopLine());
  EXPECT_EQ(3, changes);
}

// The bar children: what the model decided is what the user sees, the text area gives up the
// bars' room, and the bars' own reports move the view.
TEST(QvMemoScroll, BarChildrenShowTheModelAndTheirReportsMoveTheView) {
  auto f = NewMemoOnForm(Rows(100), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  m.ResizeScrollBars(false, 0);
  TScrollBar& v = m.GetVertScrollBar();
  ASSERT_TRUE(v.GetVisible());
  EXPECT_TRUE(IsWindowVisible(v.GetHandle()));
  EXPECT_EQ(100, v.GetMax());
  EXPECT_EQ(20, v.GetPageSize());
  EXPECT_EQ(0, v.GetPosition());
  // At the right edge; the text ends where the bar begins.
  const RECT text = m.EditorRect(true, -1);
  EXPECT_EQ(400 - v.GetWidth(), v.GetLeft());
  EXPECT_EQ(v.GetLeft(), text.right);
  EXPECT_FALSE(m.GetHorzScrollBar().GetVisible());

  // The bar child reports to the editor, its parent, which passes the report to the child.
  const HWND bar = v.GetHandle();
  SendMessageW(m.GetHandle(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(1, m.GetTopLine());
  EXPECT_EQ(1, v.GetPosition());
  // The end of the bar is past the last top line: the thumb lands where the view stopped.
  SendMessageW(m.GetHandle(), WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(m.GetMaxTopLine(), m.GetTopLine());
  EXPECT_EQ(m.GetTopLine(), v.GetPosition());
  // Scrolling by the wheel moves the thumb at the next layout.
  m.DoScroll(TMemoScrollBar::sbVertical, -10);
  m.ResizeScrollBars(false, 0);
  EXPECT_EQ(m.GetTopLine(), v.GetPosition());

  // A short text needs no bar: it hides and the text takes the whole width again.
  TQvMemoTestPeer::SetText(m, Rows(5));
  m.ResizeScrollBars(false, 0);
  EXPECT_FALSE(v.GetVisible());
  EXPECT_FALSE(IsWindowVisible(v.GetHandle()));
  EXPECT_EQ(400, m.EditorRect(true, -1).right);
}

// A click in a bar's track, reported to the editor as the system bar reports it, moves the view
// by the page the editor shows, as the page keys do: no row or column past the page is skipped.
TEST(QvMemoScroll, APageClickOnABarMovesTheViewByOnePage) {
  struct Case {
    const char* Name;
    bool Vertical;
    WORD Code;
    int Sign;
  };
  const Case cases[] = {
      {"down", true, SB_PAGEDOWN, 1},
      {"up", true, SB_PAGEUP, -1},
      {"right", false, SB_PAGERIGHT, 1},
      {"left", false, SB_PAGELEFT, -1},
  };
  std::wstring text;
  for (int i = 0; i < 100; ++i) text += std::wstring(300, L'x') + L"\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(text, 400, 20 * 16);
    TQvMemo& m = *f.Memo;
    f.Form->Show();
    m.ResizeScrollBars(false, 300);
    m.SetTopLine(40);
    m.SetLeftCol(100);
    m.ResizeScrollBars(false, 300);
    TScrollBar& bar = c.Vertical ? m.GetVertScrollBar() : m.GetHorzScrollBar();
    ASSERT_TRUE(bar.GetVisible());
    const int before = c.Vertical ? m.GetTopLine() : m.GetLeftCol();
    ASSERT_EQ(before, bar.GetPosition());
    const int page = c.Vertical ? m.GetVisibleRowMax() : m.GetVisiblePosCount();
    SendMessageW(m.GetHandle(), c.Vertical ? WM_VSCROLL : WM_HSCROLL, c.Code, reinterpret_cast<LPARAM>(bar.GetHandle()));
    EXPECT_EQ(before + c.Sign * page, c.Vertical ? m.GetTopLine() : m.GetLeftCol());
    EXPECT_EQ(c.Vertical ? m.GetTopLine() : m.GetLeftCol(), bar.GetPosition());
  }
}

TEST(QvMemoScroll, HorizontalBarChildSitsBelowTheTextAndDrivesTheLeftColumn) {
  auto f = NewMemoOnForm(std::wstring(100, L'x'), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  f.Form->Show();
  m.ResizeScrollBars(false, 120);
  TScrollBar& h = m.GetHorzScrollBar();
  ASSERT_TRUE(h.GetVisible());
  EXPECT_EQ(120, h.GetMax());
  EXPECT_EQ(m.GetVisiblePosCount() + 1, h.GetPageSize());
  EXPECT_EQ(320 - h.GetHeight(), m.EditorRect(true, -1).bottom);
  EXPECT_EQ(m.EditorRect(true, -1).bottom, h.GetTop());
  EXPECT_EQ((320 - h.GetHeight()) / 16, m.GetVisibleRowMax());  // fewer rows above the bar
  SendMessageW(m.GetHandle(), WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(h.GetHandle()));
  EXPECT_EQ(1, m.GetLeftCol());
  EXPECT_EQ(1, h.GetPosition());
}

}  // namespace

namespace {

// An auto-hidden bar: shown by scrolling, by the pointer moving over the text and by entering
// the bar; hidden by its own timer (whose handler the test calls) unless there is a reason to
// stay. Each row: what shows the bar, and whether the timer's handler hides it again.
TEST(QvMemoScroll, AutoHiddenBarsComeAndGo) {
  struct TCase {
    const char* Name;
    bool Vertical;
    std::function<void(TQvMemo&)> Show;
    bool HiddenByTimer;
  } cases[] = {
      {"a wheel notch", true, [](TQvMemo& m) { m.DoMouseWheelDown(0, POINT{}); }, true},
      {"a scroll by rows", true, [](TQvMemo& m) { m.DoScroll(TMemoScrollBar::sbVertical, 5); }, true},
      {"the pointer over the text", true,
       [](TQvMemo& m) { SendMessageW(m.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)); }, true},
      {"the pointer entering the bar", true,
       [](TQvMemo& m) { SendMessageW(m.GetVertScrollBar().GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)); }, true},
      {"the pointer over the text, sideways", false,
       [](TQvMemo& m) { SendMessageW(m.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)); }, true},
      {"a view scrolled sideways keeps its bar", false,
       [](TQvMemo& m) { m.DoScroll(TMemoScrollBar::sbHorizontal, 4); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(Rows(100), 400, 20 * 16);
    TQvMemo& m = *f.Memo;
    if (c.Vertical)
      m.SetAutoHideVertScrollBar(true);
    else
      m.SetAutoHideHorzScrollBar(true);
    TQvMemoTestPeer::MaxTextWidth(m) = 300 * 8;  // as painting a wide row leaves it
    m.ResizeScrollBars(false, 0);
    TTimer* timer = c.Vertical ? TQvMemoTestPeer::ScrollVTimerOff(m) : TQvMemoTestPeer::ScrollHTimerOff(m);
    auto shown = [&] { return c.Vertical ? m.GetVScrollVisible() : m.GetHScrollVisible(); };
    TScrollBar& bar = c.Vertical ? m.GetVertScrollBar() : m.GetHorzScrollBar();
    // A layout shows the bar and starts its timer; the timer takes it away.
    EXPECT_TRUE(shown());
    EXPECT_TRUE(timer->GetEnabled());
    EXPECT_EQ(3000u, timer->GetInterval());
    m.ScrollVertTimerOff(nullptr);
    m.ScrollHorzTimerOff(nullptr);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(bar.GetVisible());
    EXPECT_FALSE(timer->GetEnabled());

    c.Show(m);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(bar.GetVisible());
    if (c.Vertical)
      m.ScrollVertTimerOff(nullptr);
    else
      m.ScrollHorzTimerOff(nullptr);
    EXPECT_EQ(!c.HiddenByTimer, shown());
    EXPECT_FALSE(timer->GetEnabled());
  }
}

TEST(QvMemoScroll, LeavingAnAutoHiddenBarStartsItsTimer) {
  auto f = NewMemoOnForm(Rows(100), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.SetAutoHideVertScrollBar(true);
  m.ResizeScrollBars(false, 0);
  TTimer* timer = TQvMemoTestPeer::ScrollVTimerOff(m);
  timer->SetEnabled(false);
  SendMessageW(m.GetVertScrollBar().GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(timer->GetEnabled());
  // Switched off, the bar's pointer events no longer touch the timer.
  m.SetAutoHideVertScrollBar(false);
  SendMessageW(m.GetVertScrollBar().GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(timer->GetEnabled());
}

TEST(QvMemoScroll, AutoHideNeverShowsABarWithNothingToScroll) {
  auto f = NewMemoOnForm(Rows(5), 400, 20 * 16);
  TQvMemo& m = *f.Memo;
  m.SetAutoHideVertScrollBar(true);
  m.SetAutoHideHorzScrollBar(true);
  m.ResizeScrollBars(false, 0);
  SendMessageW(m.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  m.DoMouseWheelDown(0, POINT{});
  EXPECT_FALSE(m.GetVScrollVisible());
  EXPECT_FALSE(m.GetHScrollVisible());
  // Switched off, a needed bar is shown for good.
  TQvMemoTestPeer::SetText(m, Rows(100));
  m.ResizeScrollBars(false, 0);
  m.ScrollVertTimerOff(nullptr);
  EXPECT_FALSE(m.GetVScrollVisible());
  m.SetAutoHideVertScrollBar(false);
  EXPECT_TRUE(m.GetVScrollVisible());
  m.ScrollVertTimerOff(nullptr);
  EXPECT_TRUE(m.GetVScrollVisible());
}

}  // namespace
