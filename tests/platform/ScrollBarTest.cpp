// The scroll bar control: its window is the system bar, whose reports reach the parent window
// and from there OnScroll with code and position; the bar then moves there, every change of the
// position reaches OnChange, and the system bar hears of new values in one message, of
// unchanged ones not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm.SetBounds(50, 50, 300, 200);
    FBar = new TScrollBar(&FForm);
    FBar->SetKind(TScrollBarKind::sbVertical);
    FBar->SetParent(&FForm);
    FBar->SetWidth(17);
    FBar->SetAlign(TAlign::alRight);
    FBar->SetParams(10, 0, 100);
    FBar->SetPageSize(20);
    FBar->SetSmallChange(1);
    FBar->SetLargeChange(20);
    FBar->SetOnScroll([this](TObject*, TScrollCode code, int& pos) {
      FEvents.push_back("scroll " + std::to_string(int(code)) + " " + std::to_string(pos));
    });
    FBar->SetOnChange([this](TObject*) { FEvents.push_back("change " + std::to_string(FBar->GetPosition())); });
    FForm.Show();
  }

  // The control's window, a system bar: the sender of the scroll messages to its parent.
  HWND SystemBar() { return FBar->GetHandle(); }
  void Send(WORD Code) { SendMessageW(FForm.GetHandle(), WM_VSCROLL, MAKEWPARAM(Code, 0), LPARAM(SystemBar())); }

  TForm FForm;
  TScrollBar* FBar = nullptr;
  std::vector<std::string> FEvents;
};

TEST_F(ScrollBarTest, MessagesReachOnScrollWithCodeAndPosition) {
  ASSERT_NE(SystemBar(), nullptr);
  struct Case {
    WORD Code;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {SB_LINEDOWN, {"scroll 1 11", "change 11"}},
      {SB_LINEUP, {"scroll 0 10", "change 10"}},
      {SB_PAGEDOWN, {"scroll 3 30", "change 30"}},
      {SB_PAGEUP, {"scroll 2 10", "change 10"}},
      {SB_BOTTOM, {"scroll 7 100", "change 100"}},
      {SB_TOP, {"scroll 6 0", "change 0"}},
      {SB_LINEUP, {"scroll 0 0"}},  // already at the top: reported, but no change
      {SB_ENDSCROLL, {"scroll 8 0"}},
  };
  for (const Case& c : cases) {
    FEvents.clear();
    Send(c.Code);
    EXPECT_EQ(FEvents, c.Expected) << "code " << c.Code;
  }
}

TEST_F(ScrollBarTest, ThumbReportsTheTrackPositionAndTheHandlerMayChangeIt) {
  FBar->SetOnScroll([this](TObject*, TScrollCode code, int& pos) {
    FEvents.push_back("scroll " + std::to_string(int(code)));
    if (code == TScrollCode::scTrack) pos = 42;
  });
  Send(SB_THUMBTRACK);
  EXPECT_EQ(FEvents, (std::vector<std::string>{"scroll 5", "change 42"}));
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(SystemBar(), SB_CTL, &si);
  EXPECT_EQ(si.nPos, 42);
  EXPECT_EQ(si.nPage, 20u);
  EXPECT_EQ(si.nMax, 100);
}

TEST_F(ScrollBarTest, PointerOverTheSystemBarIsThePointerOverTheControl) {
  // The editor shows an auto-hidden bar when the pointer enters it and starts hiding it when
  // the pointer leaves.
  FBar->SetOnMouseEnter([this](TObject*) { FEvents.push_back("enter"); });
  FBar->SetOnMouseLeave([this](TObject*) { FEvents.push_back("leave"); });
  FBar->SetOnMouseMove([this](TObject*, TShiftState, int x, int y) {
    FEvents.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  });
  SendMessageW(SystemBar(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 40));
  SendMessageW(SystemBar(), WM_MOUSEMOVE, 0, MAKELPARAM(4, 41));
  // What the system's tracking sends when the pointer goes.
  SendMessageW(SystemBar(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(FEvents, (std::vector<std::string>{"enter", "move 3,40", "move 4,41", "leave"}));
}

// A new direction makes the control's window again: the old one is gone, and the new one
// reports its pointer and, through the parent, its scrolling to the same control.
TEST_F(ScrollBarTest, ANewDirectionsSystemBarReportsToTheControlAsTheOldOneDid) {
  FBar->SetOnMouseEnter([this](TObject*) { FEvents.push_back("enter"); });
  const HWND old = SystemBar();
  ASSERT_NE(old, nullptr);
  FBar->SetKind(TScrollBarKind::sbHorizontal);
  const HWND now = SystemBar();
  ASSERT_NE(now, nullptr);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(0, GetWindowLongW(now, GWL_STYLE) & SBS_VERT);
  SendMessageW(now, WM_MOUSEMOVE, 0, MAKELPARAM(40, 3));
  SendMessageW(FForm.GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(now));
  EXPECT_EQ(FEvents, (std::vector<std::string>{"enter", "scroll 1 11", "change 11"}));
}

// A click on each part of the system bar, as the user makes it: the bar's own report goes to
// the parent window and from there to OnScroll, in either direction, and the end of the
// scroll follows when the button goes up.
TEST_F(ScrollBarTest, ClicksOnTheBarReachOnScrollThroughTheParent) {
  struct Case {
    const char* Name;
    TScrollBarKind Kind;
    int Along;  // pixels from the bar's start
    std::vector<std::string> Expected;
  };
  // The bar is 150 pixels long from position 50: the thumb stands in the middle of the track.
  const Case cases[] = {
      {"first arrow", TScrollBarKind::sbVertical, 5, {"scroll 0 49", "change 49", "scroll 8 49"}},
      {"last arrow", TScrollBarKind::sbVertical, 145, {"scroll 1 51", "change 51", "scroll 8 51"}},
      {"track before the thumb", TScrollBarKind::sbVertical, 25, {"scroll 2 30", "change 30", "scroll 8 30"}},
      {"track after the thumb", TScrollBarKind::sbVertical, 125, {"scroll 3 70", "change 70", "scroll 8 70"}},
      {"left arrow", TScrollBarKind::sbHorizontal, 5, {"scroll 0 49", "change 49", "scroll 8 49"}},
      {"right arrow", TScrollBarKind::sbHorizontal, 145, {"scroll 1 51", "change 51", "scroll 8 51"}},
      {"track right of the thumb", TScrollBarKind::sbHorizontal, 125, {"scroll 3 70", "change 70", "scroll 8 70"}},
  };
  FBar->SetAlign(TAlign::alNone);
  for (const Case& c : cases) {
    const bool vertical = c.Kind == TScrollBarKind::sbVertical;
    FBar->SetKind(c.Kind);
    FBar->SetBounds(0, 0, vertical ? 17 : 150, vertical ? 150 : 17);
    FBar->SetParams(50, 0, 100, 20);
    FEvents.clear();
    const LPARAM at = vertical ? MAKELPARAM(8, c.Along) : MAKELPARAM(c.Along, 8);
    // The release waits in the queue: the bar's own loop that follows the press takes it.
    PostMessageW(SystemBar(), WM_LBUTTONUP, 0, at);
    SendMessageW(SystemBar(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(FEvents, c.Expected) << c.Name;
  }
}

// A window passes on only its own bars' reports: one naming a bar elsewhere moves nothing.
TEST_F(ScrollBarTest, AReportNamingAnotherWindowsBarReachesNoBar) {
  TForm other;
  other.SetBounds(400, 50, 200, 200);
  auto* stranger = new TScrollBar(&other);
  stranger->SetParent(&other);
  stranger->SetOnScroll([this](TObject*, TScrollCode, int&) { FEvents.push_back("stranger"); });
  other.Show();
  SendMessageW(FForm.GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(stranger->GetHandle()));
  EXPECT_TRUE(FEvents.empty());
  EXPECT_EQ(FBar->GetPosition(), 10);
}

TEST_F(ScrollBarTest, PositionIsKeptInsideTheRangeAndPlacedByAlign) {
  FBar->SetPosition(500);
  EXPECT_EQ(FBar->GetPosition(), 100);
  FBar->SetMax(50);
  EXPECT_EQ(FBar->GetPosition(), 50);
  FBar->SetPosition(-3);
  EXPECT_EQ(FBar->GetPosition(), 0);
  RECT client = FForm.GetClientRect();
  EXPECT_EQ(FBar->GetLeft(), client.right - 17);
  EXPECT_EQ(FBar->GetHeight(), client.bottom);
}

}  // namespace

namespace {

int gScrollInfoSets = 0;

LRESULT CALLBACK CountScrollInfoSets(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (Msg == SBM_SETSCROLLINFO) ++gScrollInfoSets;
  return DefSubclassProc(Wnd, Msg, wParam, lParam);
}

}  // namespace

// Position, range and page reach the system bar in one message, and nothing reaches it when
// none of them changed: every layout of the editor sets all of them again, and under Wine each
// message redraws the bar.
TEST_F(ScrollBarTest, PositionRangeAndPageReachTheSystemBarInOneMessage) {
  ASSERT_TRUE(SetWindowSubclass(SystemBar(), &CountScrollInfoSets, 36, 0));
  gScrollInfoSets = 0;
  FBar->SetParams(30, 0, 200, 40);
  EXPECT_EQ(gScrollInfoSets, 1);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(SystemBar(), SB_CTL, &si));
  EXPECT_EQ(si.nPos, 30);
  EXPECT_EQ(si.nMax, 200);
  EXPECT_EQ(si.nPage, 40u);
  EXPECT_EQ(FBar->GetPageSize(), 40);
  EXPECT_EQ(FEvents, std::vector<std::string>{"change 30"});

  gScrollInfoSets = 0;
  FBar->SetParams(30, 0, 200, 40);
  FBar->SetParams(30, 0, 200);
  FBar->SetPageSize(40);
  EXPECT_EQ(gScrollInfoSets, 0) << "unchanged values were sent again";
  FBar->SetParams(30, 0, 200, 50);  // the page alone
  EXPECT_EQ(gScrollInfoSets, 1);
  RemoveWindowSubclass(SystemBar(), &CountScrollInfoSets, 36);
}

// Values set while the bar is held reach the system bar once the hold ends with a send, or with
// the next SetParams or SendPending after a hold that ended without one: also when those set
// the very values the control already holds (the system bar still shows older ones), and never
// twice.
TEST_F(ScrollBarTest, HeldValuesReachTheSystemBarLaterButAlwaysOnce) {
  auto shown = [this] {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(SystemBar(), SB_CTL, &si);
    return std::vector<int>{si.nPos, si.nMax, static_cast<int>(si.nPage)};
  };
  const std::vector<int> before{10, 100, 20}, held{60, 300, 30};
  struct Case {
    const char* Name;
    bool SendAtEnd;
    int Then;  // 0 nothing, 1 SetParams with the held values, 2 SendPending
    std::vector<int> Shown;  // what the system bar shows then
  };
  const Case cases[] = {
      {"sent at the end", true, 0, held},
      {"left to the next SetParams of equal values", false, 1, held},
      {"left to SendPending", false, 2, held},
      {"left, nothing after", false, 0, before},
  };
  ASSERT_TRUE(SetWindowSubclass(SystemBar(), &CountScrollInfoSets, 36, 0));
  for (const Case& c : cases) {
    FBar->SetParams(10, 0, 100, 20);
    FBar->SendPending();
    ASSERT_EQ(shown(), before) << c.Name;
    gScrollInfoSets = 0;
    FEvents.clear();
    FBar->BeginUpdate();
    FBar->SetParams(50, 0, 250, 25);
    FBar->SetParams(60, 0, 300, 30);
    EXPECT_EQ(gScrollInfoSets, 0) << c.Name;
    EXPECT_EQ(FBar->GetPosition(), 60) << c.Name;
    FBar->EndUpdate(c.SendAtEnd);
    if (c.Then == 1) FBar->SetParams(60, 0, 300, 30);
    if (c.Then == 2) FBar->SendPending();
    EXPECT_EQ(shown(), c.Shown) << c.Name;
    // Whatever came before, these leave the system bar with the values, sent once in all.
    FBar->SendPending();
    FBar->SetParams(60, 0, 300, 30);
    EXPECT_EQ(shown(), held) << c.Name;
    EXPECT_EQ(gScrollInfoSets, 1) << c.Name;
    EXPECT_EQ(FEvents, (std::vector<std::string>{"change 50", "change 60"})) << c.Name;
  }
  RemoveWindowSubclass(SystemBar(), &CountScrollInfoSets, 36);
}

// The system bar is drawn again only when it comes to look different, and then with the next
// paint rather than at once: under Wine a bar's paint costs as much as a frame of text, and a
// page key in a document of millions of rows moves the thumb by less than a pixel. A mark drawn
// over the bar shows whether it was drawn again.
TEST_F(ScrollBarTest, TheSystemBarIsDrawnAgainOnlyWhenItsThumbOrPartsChange) {
  FBar->SetParams(0, 0, 3000000, 45);
  UpdateWindow(FForm.GetHandle());
  RECT r{};
  GetClientRect(SystemBar(), &r);
  const POINT middle{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
  const COLORREF mark = RGB(255, 0, 255);
  auto drawMark = [&] {
    HDC dc = GetDC(SystemBar());
    HBRUSH brush = CreateSolidBrush(mark);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(SystemBar(), dc);
  };
  auto marked = [&] {
    HDC dc = GetDC(SystemBar());
    const COLORREF c = GetPixel(dc, middle.x, middle.y);
    ReleaseDC(SystemBar(), dc);
    return c == mark;
  };
  drawMark();
  ASSERT_TRUE(marked());
  struct Case {
    const char* Name;
    int Position, Max, Page;
    bool DrawnAgain;
  };
  const Case cases[] = {
      {"a page on in three million rows", 45, 3000000, 45, false},
      {"the range a few rows longer", 45, 3000010, 45, false},
      {"half way down", 1500000, 3000010, 45, true},
      {"all of the range in one page", 0, 40, 45, true},
  };
  for (const Case& c : cases) {
    FBar->SetParams(c.Position, 0, c.Max, c.Page);
    EXPECT_TRUE(marked()) << c.Name << ": drawn at once";
    UpdateWindow(SystemBar());
    EXPECT_EQ(!marked(), c.DrawnAgain) << c.Name;
    ASSERT_EQ(FBar->GetPosition(), c.Position) << c.Name;
    drawMark();
  }
}
