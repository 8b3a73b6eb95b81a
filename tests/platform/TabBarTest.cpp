// The document tab bar driven through its window procedure: activation with its events, close
// crosses, the page area, scrolling, the list button, drawing steps and hints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/ComCtrls.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

using testsupport::PumpMessages;

// Integer midpoint, so {0, 0, 41, 26} gives (20, 13). An empty rectangle yields its own corner
// rather than a point on anything, so callers must know the part is shown before they click on its
// centre.
POINT Centre(const RECT& R) {
  return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

// Drives a real bar through window messages and records its events as short strings, so one
// comparison of Log checks both which events fired and in what order.
class TabBarTest : public ::testing::Test {
 protected:
  // The pages are added before the handlers are hooked up, so nothing from the setup itself
  // reaches Log. The handle is asked for last, so that the window exists before a test sends its
  // first message.
  void SetUp() override {
    Form = std::make_unique<TForm>();
    Form->SetBounds(0, 0, 500, 300);
    Bar = new TElPageControl(Form.get());
    Bar->SetParent(Form.get());
    Bar->SetBounds(0, 0, 400, 200);
    Bar->SetTabHeight(26);
    for (const wchar_t* caption : {L"alpha.txt", L"b.txt", L"third.cpp"}) AddPage(caption);
    // Refuse is read at each call, so a test can turn refusal on between two clicks without
    // installing another handler.
    Bar->SetOnChanging([this](TObject*, TElTabSheet* page, bool& allow) {
      Log.push_back(L"changing " + (page ? page->GetCaption() : L"-"));
      allow = !Refuse;
    });
    // The page is read back from the bar instead of being passed in: the logged caption proves
    // that the bar had already switched when the event fired. "-" stands for no active page.
    Bar->SetOnChange([this](TObject*) {
      TElTabSheet* page = Bar->GetActivePage();
      Log.push_back(L"change " + (page ? page->GetCaption() : L"-"));
    });
    Bar->SetOnMouseDown(
        [this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back(L"mousedown"); });
    Bar->SetOnMouseUp([this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back(L"mouseup"); });
    // The handler leaves its bool argument as it came; it only records that a close was asked for.
    Bar->SetOnClosePageQuery(
        [this](TObject*, TElTabSheet* page, bool&) { Log.push_back(L"close " + page->GetCaption()); });
    Bar->GetHandle();
  }
  // Only the form is freed. The bar and the pages were created with it as their owner, so Bar is a
  // plain pointer that must not be used afterwards.
  void TearDown() override { Form.reset(); }

  TElTabSheet* AddPage(const std::wstring& caption) {
    auto* page = new TElTabSheet(Form.get());
    page->SetCaption(caption);
    page->SetPageControl(Bar);
    return page;
  }
  TElTabSheet* Page(int i) { return Bar->GetPage(i); }
  // SendMessageW returns only after the window procedure has finished, so the log is complete when
  // Press returns. The point is in the bar's client coordinates.
  void Press(TMouseButton button, POINT p) {
    UINT down = button == TMouseButton::mbLeft    ? WM_LBUTTONDOWN
                : button == TMouseButton::mbRight ? WM_RBUTTONDOWN
                                                  : WM_MBUTTONDOWN;
    WPARAM keys = button == TMouseButton::mbLeft    ? MK_LBUTTON
                  : button == TMouseButton::mbRight ? MK_RBUTTON
                                                    : MK_MBUTTON;
    SendMessageW(Bar->GetHandle(), down, keys, MAKELPARAM(p.x, p.y));
  }
  // The key state is 0 because a button-up message describes the buttons after the release, unlike
  // the down message, which includes the button just pressed.
  void Release(TMouseButton button, POINT p) {
    UINT up = button == TMouseButton::mbLeft    ? WM_LBUTTONUP
              : button == TMouseButton::mbRight ? WM_RBUTTONUP
                                                : WM_MBUTTONUP;
    SendMessageW(Bar->GetHandle(), up, 0, MAKELPARAM(p.x, p.y));
  }
  void Click(POINT p) {
    Press(TMouseButton::mbLeft, p);
    Release(TMouseButton::mbLeft, p);
  }

  std::unique_ptr<TForm> Form;
  TElPageControl* Bar = nullptr;
  std::vector<std::wstring> Log;
  // While true, every "changing" event is answered with a refusal.
  bool Refuse = false;
};

TEST_F(TabBarTest, ClickActivatesATabAfterAskingAndARefusalKeepsTheOldPage) {
  ASSERT_EQ(Bar->GetActivePage(), nullptr);  // adding pages activates none by itself
  // Activation from code raises the same events as a click, hence the clearing of the log before
  // the click under test.
  ASSERT_TRUE(Bar->SetActivePageIndex(0));
  Log.clear();

  Click(Centre(Bar->GetTabRect(1)));
  // The switch happens during the press and ahead of the mouse event, so a mouse-down handler
  // already sees the new page as active.
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"changing b.txt", L"change b.txt", L"mousedown", L"mouseup"}));
  EXPECT_EQ(Bar->GetActivePageIndex(), 1);
  EXPECT_TRUE(Page(1)->GetVisible());
  EXPECT_FALSE(Page(0)->GetVisible());

  Log.clear();
  Refuse = true;
  Click(Centre(Bar->GetTabRect(2)));
  // The missing "change" entry is the point: a refused switch still delivers both mouse events but
  // never announces a change.
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"changing third.cpp", L"mousedown", L"mouseup"}));
  EXPECT_EQ(Bar->GetActivePageIndex(), 1);
  EXPECT_FALSE(Page(2)->GetVisible());

  // A click on the active tab or beside the tabs changes nothing.
  Log.clear();
  Click(Centre(Bar->GetTabRect(1)));
  // Five pixels past the last tab at y = 10 is still inside the 26-pixel row, but on no tab.
  Click(POINT{Bar->GetTabRect(2).right + 5, 10});
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"mousedown", L"mouseup", L"mousedown", L"mouseup"}));
  EXPECT_EQ(Bar->GetTabAt(Bar->GetTabRect(2).right + 5, 10), nullptr);
  EXPECT_EQ(Bar->GetTabAt(Centre(Bar->GetTabRect(1)).x, 30), nullptr);  // below the row
}

TEST_F(TabBarTest, TheActivePageFillsTheAreaBelowTheRow) {
  Bar->SetActivePageIndex(2);
  auto bounds = [](TWinControl* c) {
    return std::vector<int>{c->GetLeft(), c->GetTop(), c->GetWidth(), c->GetHeight()};
  };
  // The page gets the bar's full width and what the row leaves of its height: 200 - 26 = 174.
  // Below, 150 - 26 = 124 and, with the taller row, 150 - 30 = 120.
  EXPECT_EQ(bounds(Page(2)), (std::vector<int>{0, 26, 400, 174}));
  Bar->SetBounds(0, 0, 300, 150);
  PumpMessages();
  EXPECT_EQ(bounds(Page(2)), (std::vector<int>{0, 26, 300, 124}));
  Bar->SetTabHeight(30);
  EXPECT_EQ(bounds(Page(2)), (std::vector<int>{0, 30, 300, 120}));
  // Page 0 was inactive during both size changes, so this checks that activation gives a page the
  // current area and not the one from an earlier layout.
  Bar->SetActivePageIndex(0);
  EXPECT_EQ(bounds(Page(0)), (std::vector<int>{0, 30, 300, 120}));
}

TEST_F(TabBarTest, CloseCrossesFollowTheModeAndAClickOnOneIsReportedNotCarriedOut) {
  Bar->SetActivePageIndex(0);
  struct Case {
    TElCloseBtnMode Mode;
    std::vector<bool> Shown;
  };
  // Page 0 is the active one, so the mode for the active tab must show a cross on the first tab
  // alone.
  for (const Case& c : {Case{TElCloseBtnMode::cbmAll, {true, true, true}},
                        Case{TElCloseBtnMode::cbmActive, {true, false, false}},
                        Case{TElCloseBtnMode::cbmNone, {false, false, false}}}) {
    Bar->SetCloseButtonMode(c.Mode);
    for (int i = 0; i < 3; ++i) {
      RECT cross = Bar->GetCloseButtonRect(i);
      // A cross that is not shown is reported as a rectangle without width, so this test must come
      // before any use of its centre.
      bool shown = cross.right > cross.left;
      EXPECT_EQ(shown, c.Shown[i]) << "mode " << int(c.Mode) << " tab " << i;
      if (shown) {
        RECT tab = Bar->GetTabRect(i);
        // The cross must lie strictly inside its tab on both sides and within the 26 pixels of the
        // row.
        EXPECT_TRUE(cross.left > tab.left && cross.right < tab.right && cross.top > 0 && cross.bottom < 26);
      }
    }
  }

  Bar->SetCloseButtonMode(TElCloseBtnMode::cbmAll);
  Log.clear();
  POINT cross = Centre(Bar->GetCloseButtonRect(2));
  Press(TMouseButton::mbLeft, cross);
  // Between press and release the bar remembers which page's cross is held down; the release
  // clears it again.
  EXPECT_EQ(Bar->GetPressedCloseButton(), Page(2));
  Release(TMouseButton::mbLeft, cross);
  // The pressed tab becomes active; the close is only reported, before the release event.
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"changing third.cpp", L"change third.cpp", L"mousedown",
                                            L"close third.cpp", L"mouseup"}));
  EXPECT_EQ(Bar->GetPageCount(), 3);
  EXPECT_EQ(Bar->GetPressedCloseButton(), nullptr);

  // Released away from the cross, or on a disabled cross: nothing is reported.
  Log.clear();
  Press(TMouseButton::mbLeft, Centre(Bar->GetCloseButtonRect(1)));
  // Two pixels inside the left edge is still the same tab but off its cross, so staying on the tab
  // is not enough to report a close.
  Release(TMouseButton::mbLeft, POINT{Bar->GetTabRect(1).left + 2, 10});
  Page(0)->SetCloseButtonEnabled(false);
  Click(Centre(Bar->GetCloseButtonRect(0)));
  // Searching backwards from position 0 can match only at the start, so the result is 0 exactly
  // for entries beginning with "close". Other entries, such as the activation of the pressed tab,
  // are allowed.
  for (const std::wstring& entry : Log) EXPECT_NE(entry.rfind(L"close", 0), 0u) << entry;
}

TEST_F(TabBarTest, TheRowScalesWithThePixelsPerInchOfItsFont) {
  auto width = [](const RECT& r) { return int(r.right - r.left); };
  // The rectangles are copies taken before the font changes, as the reference for the doubled
  // resolution.
  RECT cross96 = Bar->GetCloseButtonRect(0), tab96 = Bar->GetTabRect(0), list96 = Bar->GetListButtonRect();
  Bar->Font().SetPixelsPerInch(192);
  // The row height is set by the caller, so it is doubled here too: 2 * 26 = 52.
  Bar->SetTabHeight(52);
  EXPECT_EQ(width(Bar->GetCloseButtonRect(0)), 2 * width(cross96));
  EXPECT_EQ(width(Bar->GetListButtonRect()), 2 * width(list96));
  // The tab must grow to more than 1.8 times its width: one of 60 pixels has to exceed 108. The
  // slack is for the caption, whose measured width need not double exactly.
  EXPECT_GT(width(Bar->GetTabRect(0)), 18 * width(tab96) / 10);  // text does not scale exactly
}

TEST_F(TabBarTest, APageThatGoesAwayHandsTheActiveTabToItsNeighbour) {
  Bar->SetActivePageIndex(1);
  Log.clear();
  delete Page(1);
  // No "changing" entry: when the active page is deleted, the handler is not asked, since there is
  // no old page left to stay on.
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"change third.cpp"}));
  EXPECT_TRUE(Bar->GetActivePage()->GetVisible());
  // The indexes have closed up, so Page(1) is now third.cpp.
  delete Page(1);  // the last tab: the one before takes over
  EXPECT_EQ(Bar->GetActivePage(), Page(0));
  delete Page(0);
  EXPECT_EQ(Bar->GetActivePage(), nullptr);
  EXPECT_EQ(Bar->GetPageCount(), 0);
  Click(POINT{10, 10});  // an empty bar takes clicks
}

TEST_F(TabBarTest, MovingAndHidingTabs) {
  // The order becomes third.cpp, alpha.txt, b.txt; the move to 99 then puts third.cpp back at
  // index 2.
  Page(2)->SetPageIndex(0);
  EXPECT_EQ(Page(0)->GetCaption(), L"third.cpp");
  EXPECT_EQ(Bar->GetTabAt(5, 10), Page(0));
  Bar->MovePage(Page(0), 99);  // clamped to the end
  EXPECT_EQ(Page(2)->GetCaption(), L"third.cpp");

  Bar->SetActivePageIndex(1);
  Page(1)->SetTabVisible(false);  // a hidden active tab hands over to the next one
  // Hidden tabs keep their place in the numbering, so the neighbour is still index 2 although it
  // is the second tab on screen.
  EXPECT_EQ(Bar->GetActivePageIndex(), 2);
  EXPECT_FALSE(Page(1)->GetVisible());
  // A hidden tab cannot be activated by index; the call returns false.
  EXPECT_FALSE(Bar->SetActivePageIndex(1));
  RECT hidden = Bar->GetTabRect(1);
  EXPECT_EQ(hidden.right, hidden.left);
  // The hidden tab takes no room: one pixel past the first tab already belongs to the third page.
  EXPECT_EQ(Bar->GetTabAt(Bar->GetTabRect(0).right + 1, 10), Page(2));
}

TEST_F(TabBarTest, TabsThatDoNotFitScrollAndTheActiveOneIsKeptInView) {
  // Twelve more pages make 15, far too many for 400 pixels, and the last index is 14.
  for (int i = 0; i < 12; ++i) AddPage(L"document number " + std::to_wstring(i) + L".txt");
  RECT left = Bar->GetScrollLeftRect(), right = Bar->GetScrollRightRect(), list = Bar->GetListButtonRect();
  ASSERT_GT(left.right, left.left);
  // The three buttons stand flush against each other and end at the bar's right edge: scroll left,
  // scroll right, list.
  EXPECT_EQ(left.right, right.left);
  EXPECT_EQ(right.right, list.left);
  EXPECT_EQ(list.right, 400);

  Bar->SetActivePageIndex(14);
  RECT last = Bar->GetTabRect(14);
  EXPECT_GT(last.right, last.left);
  // In view means wholly left of the scroll buttons, not merely starting before them.
  EXPECT_LE(last.right, left.left);
  EXPECT_GT(Bar->GetFirstTab(), 0);
  RECT first = Bar->GetTabRect(0);
  EXPECT_EQ(first.right, first.left);  // scrolled away

  // With the last tab in view the row is at its furthest position. One click left gives before -
  // 1, the first click right returns to before, and the second must change nothing.
  int before = Bar->GetFirstTab();
  Click(Centre(left));
  EXPECT_EQ(Bar->GetFirstTab(), before - 1);
  Click(Centre(right));
  Click(Centre(right));  // the last tab already fits: no further
  EXPECT_EQ(Bar->GetFirstTab(), before);
  EXPECT_EQ(Bar->GetActivePageIndex(), 14);  // scrolling does not activate

  // Narrow enough, nothing overflows: no scroll buttons and the row starts at the first tab.
  while (Bar->GetPageCount() > 2) delete Bar->GetPage(Bar->GetPageCount() - 1);
  // The deletions ran from the end and took the active page with them, so a page is activated
  // explicitly before the row's start is checked.
  Bar->SetActivePageIndex(1);
  EXPECT_EQ(Bar->GetFirstTab(), 0);
  RECT none = Bar->GetScrollLeftRect();
  EXPECT_EQ(none.right, none.left);
}

TEST_F(TabBarTest, TheListButtonOffersEveryTabOrCallsItsOwnHandler) {
  Page(1)->SetCaption(L"R&D notes");
  Bar->SetActivePageIndex(0);
  Bar->FillListMenu();
  TMenuItem* items = Bar->ListMenu().GetItems();
  ASSERT_EQ(items->GetCount(), 3);
  // A single & in a menu caption marks the access key and would vanish from the text, so it has to
  // be doubled.
  EXPECT_EQ(items->GetItem(1)->GetCaption(), L"R&&D notes");
  EXPECT_TRUE(items->GetItem(0)->GetChecked());
  EXPECT_FALSE(items->GetItem(2)->GetChecked());
  // Dispatching the entry's command id chooses it without opening the menu, which would block the
  // test.
  EXPECT_TRUE(Bar->ListMenu().DispatchCommand(items->GetItem(2)->GetCommand()));
  EXPECT_EQ(Bar->GetActivePageIndex(), 2);

  // Clicked, the button shows that menu; choosing its third entry with the keys activates it.
  Bar->SetActivePageIndex(0);
  // The menu runs its own message loop inside Click, so whatever operates it must be arranged
  // beforehand. That loop delivers the timer message after some 50 ms, when the menu is open.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // "#32768" is the system's window class for popup menus.
    HWND menu = FindWindowW(L"#32768", nullptr);
    // A newly opened menu has nothing selected: the first Down reaches entry one, the third
    // reaches entry three, and Return chooses it. The keys are posted, so the menu's loop takes
    // them in turn after the callback returns.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
  });
  Click(Centre(Bar->GetListButtonRect()));
  // The callback removes the timer when it runs; this covers a click that opened no menu, where
  // the timer would otherwise fire in some later test's loop.
  KillTimer(nullptr, timer);
  EXPECT_EQ(Bar->GetActivePageIndex(), 2);

  int listClicks = 0;
  // With this handler set the menu must stay closed. No timer is waiting to dismiss it this time,
  // so an opened menu would hold up the test.
  Bar->SetOnListClick([&](TObject* sender) {
    EXPECT_EQ(sender, Bar);
    ++listClicks;
  });
  Click(Centre(Bar->GetListButtonRect()));
  EXPECT_EQ(listClicks, 1);
  EXPECT_EQ(Bar->GetActivePageIndex(), 2);
}

// The buttons move with the row's right end: after a width change, the place they left is drawn
// again too (the system repaints only what a resize uncovers).
TEST_F(TabBarTest, AWidthChangeRedrawsWhereTheButtonsWere) {
  ShowWindow(Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
  const HWND h = Bar->GetHandle();
  // The bar starts 400 wide, so the first pass shrinks it to 300 and the second widens it to 450.
  for (int width : {300, 450}) {
    SCOPED_TRACE(width);
    UpdateWindow(h);
    // Emptying the update region first means that whatever is found in it later was put there by
    // SetBounds alone.
    ValidateRect(h, nullptr);
    const POINT old = Centre(Bar->GetListButtonRect());
    Bar->SetBounds(0, 0, width, 200);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // The region must be read before any messages are processed, because painting empties it.
    // GetUpdateRgn fills an existing region, hence the empty one made above, which the test must
    // delete itself.
    GetUpdateRgn(h, rgn, FALSE);
    // After shrinking, the old place near x = 400 lies outside the window and cannot be in the
    // region. The check counts when widening, where the old button sits in the middle of the new
    // row.
    if (old.x < width) EXPECT_TRUE(PtInRegion(rgn, old.x, old.y));
    const POINT now = Centre(Bar->GetListButtonRect());
    EXPECT_TRUE(PtInRegion(rgn, now.x, now.y));
    DeleteObject(rgn);
  }
}

TEST_F(TabBarTest, EachTabIsDrawnInThreeStepsAndTheHandlerMayDrawInPlaceOfTheBar) {
  Bar->SetActivePageIndex(1);
  Bar->SetActiveTabColor(RGBColor(0xCC, 0xFF, 0xCC));
  Bar->SetActiveTabColorTo(clNone);
  Bar->SetInactiveTabColor(RGBColor(0xF0, 0xF0, 0xF0));
  TBitmap plain;
  Bar->PaintTo(plain);
  RECT active = Bar->GetTabRect(1), inactive = Bar->GetTabRect(2);
  // Three pixels in from the corner misses both the tab's edge and its caption, so the plain fill
  // colour can be compared exactly.
  EXPECT_EQ(plain.GetPixel(active.left + 3, 3), RGBColor(0xCC, 0xFF, 0xCC));
  EXPECT_EQ(plain.GetPixel(inactive.left + 3, 3), RGBColor(0xF0, 0xF0, 0xF0));

  std::vector<std::wstring> steps;
  // The handler leaves def alone except for the first tab's contents, so everything else is still
  // drawn by the bar.
  Bar->SetOnDrawTab([&](TObject*, TCanvas& canvas, TElTabSheet* page, RECT r, TElDrawStep step, bool& def) {
    steps.push_back(page->GetCaption() + L" " + std::to_wstring(int(step)));
    if (step == TElDrawStep::edsEdges && page == Page(2)) {
      canvas.Brush().SetColor(clRed);
      canvas.FillRect(r);
    }
    if (step == TElDrawStep::edsContents && page == Page(0)) def = false;  // no caption
  });
  TBitmap drawn;
  Bar->PaintTo(drawn);
  // All three steps of one tab finish before the next tab begins, in tab order; the active b.txt
  // is not held back to the end.
  EXPECT_EQ(steps,
            (std::vector<std::wstring>{L"alpha.txt 0", L"alpha.txt 1", L"alpha.txt 2", L"b.txt 0", L"b.txt 1",
                                       L"b.txt 2", L"third.cpp 0", L"third.cpp 1", L"third.cpp 2"}));
  EXPECT_EQ(drawn.GetPixel(inactive.left + 3, 3), clRed);
  // The caption of the tab whose contents the handler took over is not drawn.
  RECT first = Bar->GetTabRect(0);
  // A pixel without caption serves as reference. The loops stay two pixels inside the tab so that
  // its edges are not counted, and each comparison adds 1 for a pixel of another colour. A drawn
  // caption would push the sum well past the few pixels of the cross.
  TColor background = drawn.GetPixel(first.left + 2, 3);
  int differing = 0;
  for (int y = 2; y < 24; ++y)
    for (int x = first.left + 2; x < first.right - 2; ++x) differing += drawn.GetPixel(x, y) != background;
  EXPECT_LT(differing, 30) << "only the cross remains";
}

TEST_F(TabBarTest, PointerEventsOfTheRow) {
  // The tooltip asks the tab under the pointer for its hint each time it shows, so a changed
  // document is never described by an old text; a tab without one falls back to the bar's.
  testsupport::TScriptedInput input;
  int asked = 0;
  std::wstring state = L"saved";
  Page(1)->SetOnShowHint([&](TObject* sender, std::wstring& text) {
    EXPECT_EQ(sender, Page(1));
    ++asked;
    text = L"C:\\b.txt\r" + state;
  });
  Bar->SetHint(L"Tab bar");
  // An empty Modified leaves the state as it is. Tab 1 has its own hint and shows it even with
  // ShowHint off; tab 0 has none and depends on the bar's setting.
  struct Case {
    int Tab;
    bool ShowHint;
    const wchar_t* Modified;
    std::wstring Tooltip;
  };
  for (const Case& c :
       {Case{1, false, L"saved", L"C:\\b.txt\r\nsaved"}, Case{1, true, L"modified", L"C:\\b.txt\r\nmodified"},
        Case{0, false, L"", L""}, Case{0, true, L"", L"Tab bar"}}) {
    POINT p = Centre(Bar->GetTabRect(c.Tab));
    // The scripted cursor is kept in screen coordinates and must agree with the client point in
    // the message.
    input.Cursor = Bar->ClientToScreen(p);
    SendMessageW(Bar->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    Bar->SetShowHint(c.ShowHint);
    // The state changes after the pointer has arrived, so a text fetched on the mouse move would
    // already be out of date.
    if (*c.Modified) state = c.Modified;
    EXPECT_EQ(testsupport::TooltipText(Bar->GetHandle()), c.Tooltip) << c.Tab << c.ShowHint;
  }
  // Two of the four cases rest on tab 1, and each showing asks exactly once.
  EXPECT_EQ(asked, 2);
  Bar->SetShowHint(false);

  std::vector<POINT> popups;
  Bar->SetOnContextPopup([&](TObject*, POINT p, bool& handled) {
    popups.push_back(p);
    handled = true;
  });
  POINT over = Centre(Bar->GetTabRect(2));
  Press(TMouseButton::mbRight, over);
  Release(TMouseButton::mbRight, over);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].x, over.x);
  EXPECT_EQ(Bar->GetActivePage(), nullptr);  // a right click activates nothing by itself

  int barDblClicks = 0;
  Bar->SetOnTabBarDblClick([&](TObject*) { ++barDblClicks; });
  for (POINT p : {Centre(Bar->GetTabRect(0)), POINT{Bar->GetTabRect(2).right + 10, 10}}) {
    input.Cursor = Bar->ClientToScreen(p);
    // Windows sends the double-click message in place of the second button-down, so no separate
    // press is simulated.
    SendMessageW(Bar->GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(Bar->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  EXPECT_EQ(barDblClicks, 1);  // only beside the tabs
}

TEST_F(TabBarTest, UpdateModeDefersTheLayoutNotTheEvents) {
  // The calls nest: the first EndUpdate below leaves one level open, and only the second one shows
  // the page.
  Bar->BeginUpdate();
  Bar->BeginUpdate();
  Bar->SetActivePageIndex(2);
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"changing third.cpp", L"change third.cpp"}));
  EXPECT_FALSE(Page(2)->GetVisible());
  Bar->EndUpdate();
  EXPECT_FALSE(Page(2)->GetVisible());
  Bar->EndUpdate();
  EXPECT_TRUE(Page(2)->GetVisible());
  EXPECT_EQ(Page(2)->GetTop(), 26);
  // What is held back can be done at once, the mode staying.
  Bar->BeginUpdate();
  Bar->SetActivePageIndex(0);
  EXPECT_FALSE(Page(0)->GetVisible());
  Bar->ApplyPendingLayout();
  EXPECT_TRUE(Page(0)->GetVisible());
  EXPECT_FALSE(Page(2)->GetVisible());
  Bar->SetActivePageIndex(1);
  EXPECT_FALSE(Page(1)->GetVisible()) << "still in update mode";
  Bar->EndUpdate();
  EXPECT_TRUE(Page(1)->GetVisible());
}

TEST_F(TabBarTest, APageMovesToAnotherBarWithItsControls) {
  auto* other = new TElPageControl(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(0, 200, 400, 100);
  TElTabSheet* page = Page(1);
  auto* child = new TCustomControl(Form.get());
  child->SetParent(page);
  Bar->SetActivePage(page);
  // The handle is created before the move, so that the comparison afterwards can tell a window
  // that was carried over from one that was made anew.
  HWND childWnd = child->GetHandle();

  page->SetPageControl(other);
  EXPECT_EQ(Bar->GetPageCount(), 2);
  EXPECT_EQ(other->GetPageCount(), 1);
  EXPECT_EQ(page->GetParent(), other);
  EXPECT_EQ(child->GetHandle(), childWnd);  // the document's window survives the move
  EXPECT_NE(Bar->GetActivePage(), page);
  EXPECT_TRUE(other->SetActivePage(page));
  EXPECT_TRUE(page->GetVisible());
}

TEST_F(TabBarTest, ThePageAboutToLeaveIsReportedWithItsControlsWhole) {
  // What the handler sees of each leaving page: its caption, whether it is still counted on
  // the bar, and whether its child control still has its window.
  auto* child = new TCustomControl(Form.get());
  child->SetParent(Page(0));
  const HWND childWnd = child->GetHandle();
  Bar->SetOnRemoveTab([&](TObject* sender, TElTabSheet* page) {
    EXPECT_EQ(sender, Bar);
    // For b.txt, page == Page(0) holds as well, since it has moved up to index 0. Its entry lacks
    // the child note because the child's window went with alpha.txt.
    Log.push_back(L"remove " + page->GetCaption() + (Bar->IndexOfPage(page) >= 0 ? L" on bar" : L" gone") +
                  (page == Page(0) && IsWindow(childWnd) ? L" child whole" : L""));
  });
  // The third page is made active so that neither leaving page is, which keeps "change" entries
  // out of the log.
  Bar->SetActivePageIndex(2);
  Log.clear();
  delete Page(0);
  Page(0)->SetPageControl(nullptr);  // b.txt leaves without being freed
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"remove alpha.txt on bar child whole", L"remove b.txt on bar"}));
  EXPECT_EQ(Bar->GetPageCount(), 1);

  // The bar's own destruction reports nothing: its owner is going too.
  Log.clear();
  delete Bar;
  // The form is still alive and is freed in TearDown, so the fixture must not keep a pointer to
  // the deleted bar.
  Bar = nullptr;
  EXPECT_TRUE(Log.empty());
}

}  // namespace

// Ctrl+Tab and Ctrl+Shift+Tab step through the pages whose tabs show, round from the last to the
// first, when the focus lies inside the bar; elsewhere the key goes on to the focused window.
TEST_F(TabBarTest, CtrlTabStepsThroughTheShownTabsFromInsideThePages) {
  Form->Show();
  auto* inside = new TEdit(Form.get());
  inside->SetParent(Page(0));
  inside->SetBounds(5, 5, 100, 20);
  auto* outside = new TEdit(Form.get());
  outside->SetParent(Form.get());
  outside->SetBounds(0, 210, 100, 20);
  Bar->SetActivePageIndex(0);
  SetForegroundWindow(Form->GetHandle());
  PumpMessages();
  inside->SetFocus();
  ASSERT_TRUE(inside->HasFocusInside());
  // Sets Ctrl and Shift in the thread's key table, posts Tab to the focused window and lets the
  // application's own loop handle it. 0x80 is the bit for a key held down. The old values are put
  // back afterwards, so that later steps and tests see no stuck keys.
  auto press = [&](bool Shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE saved[2] = {keys[VK_CONTROL], keys[VK_SHIFT]};
    keys[VK_CONTROL] = 0x80;
    keys[VK_SHIFT] = Shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    Application->ProcessMessages();
    keys[VK_CONTROL] = saved[0];
    keys[VK_SHIFT] = saved[1];
    SetKeyboardState(keys);
    return Bar->GetActivePageIndex();
  };
  EXPECT_EQ(press(false), 1);
  EXPECT_EQ(press(false), 2);
  EXPECT_EQ(press(false), 0) << "round from the last tab to the first";
  EXPECT_EQ(press(true), 2) << "backwards round from the first to the last";
  Page(1)->SetTabVisible(false);
  // From index 2, going back skips the hidden 1 and lands on 0.
  EXPECT_EQ(press(true), 0) << "a hidden tab is passed over";
  Page(1)->SetTabVisible(true);
  outside->SetFocus();
  // All three tabs show again, so a step would have given 1; staying at 0 proves that the bar left
  // the key alone.
  EXPECT_EQ(press(false), 0) << "the focus outside the bar keeps the key";
}
