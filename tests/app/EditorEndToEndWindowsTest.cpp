// The real program with several main windows: "/MULTI" from a second start opens a second window,
// tabs are dragged by real X mouse events into the other window and out onto nothing (a third
// window), and closing the first window takes over the last window's tab instead of ending.
#include "EndToEnd.h"

#include <string>

namespace {

using namespace e2e;
using EditorEndToEndWindows = EditorEndToEnd;

std::vector<HWND> MainWindows(DWORD ProcessID) { return TopWindows(ProcessID, L"TMainForm"); }

// The tab bar of a main window: the parent of the sheet that holds its editor.
HWND TabBarOf(HWND Main) {
  HWND editor = DocumentEditorOf(Main);
  return editor ? GetParent(GetParent(editor)) : nullptr;
}

// Screen point of a window's client point.
POINT ScreenOf(HWND Wnd, int X, int Y) {
  POINT p{X, Y};
  ClientToScreen(Wnd, &p);
  return p;
}

bool MouseTo(POINT P) { return RunXdotool(L"mousemove --sync " + std::to_wstring(P.x) + L" " + std::to_wstring(P.y)); }

// Presses on the first tab of Main, moves past the drag distance in small steps (as a hand
// does), then to To, and releases there.
bool DragFirstTab(HWND Main, POINT To) {
  HWND bar = TabBarOf(Main);
  if (!bar || !FocusOnDisplay(Main)) return false;
  POINT p = ScreenOf(bar, 25, 10);
  if (!MouseTo(p) || !RunXdotool(L"mousedown 1")) return false;
  for (int step = 0; step < 4; ++step) {
    p.y += 6;
    if (!MouseTo(p)) return false;
    WaitUntil([] { return false; }, 60);
  }
  if (!MouseTo(To)) return false;
  WaitUntil([] { return false; }, 200);
  if (!MouseTo(POINT{To.x + 2, To.y + 2})) return false;
  WaitUntil([] { return false; }, 200);
  return RunXdotool(L"mouseup 1");
}

HWND OtherThan(DWORD ProcessID, const std::vector<HWND>& Known) {
  for (HWND w : MainWindows(ProcessID))
    if (std::find(Known.begin(), Known.end(), w) == Known.end()) return w;
  return nullptr;
}

TEST_F(EditorEndToEndWindows, MultiOpensASecondWindowTabsAreDraggedBetweenAndOutAndTheFirstAbsorbsTheLast) {
  const std::wstring a = File(L"a.txt", "a\r\n");
  const std::wstring b = File(L"b.txt", "b\r\n");
  const std::wstring c = File(L"c.txt", "c\r\n");
  TFenwixProcess fenwix;
  HWND first = StartWith(fenwix, {a, c}, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(fenwixtest::WaitUntilRegistered(first));
  TFenwixProcess second;
  ASSERT_TRUE(second.Start(Exe, {L"/MULTI", b}));
  EXPECT_EQ(second.WaitForExit(), 0);
  HWND multi = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (multi = OtherThan(fenwix.ProcessID(), {first})) && EditorCount(multi) == 1; }))
      << "no second window for /MULTI";
  EXPECT_EQ(EditorCount(first), 2) << "the first window's tabs stay as they were";
  // Side by side, the right part of the screen left free.
  SetWindowPos(first, nullptr, 0, 0, 560, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(multi, nullptr, 580, 0, 560, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  WaitUntil([] { return false; }, 500);

  // Into the other window, onto its editor.
  RECT target{};
  GetWindowRect(DocumentEditorOf(multi), &target);
  ASSERT_TRUE(DragFirstTab(first, POINT{(target.left + target.right) / 2, (target.top + target.bottom) / 2}));
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(multi) == 2 && EditorCount(first) == 1; }))
      << EditorCount(first) << " / " << EditorCount(multi);

  // Out of the second window onto nothing: a third window holds the tab.
  ASSERT_TRUE(DragFirstTab(multi, POINT{1260, 1000}));
  HWND third = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (third = OtherThan(fenwix.ProcessID(), {first, multi})) && EditorCount(third) == 1; }))
      << "no new window for a tab dropped onto nothing";
  EXPECT_EQ(EditorCount(multi), 1);

  // Closing the first window closes its document and takes over the last window's.
  PostMessageW(first, WM_CLOSE, 0, 0);
  // The absorbed window is gone (a window on its way out is hidden before it goes).
  ASSERT_TRUE(WaitUntil([&] { return MainWindows(fenwix.ProcessID()).size() == 2 && !IsWindow(third); }))
      << "the last window stays";
  EXPECT_TRUE(IsWindow(first));
  EXPECT_EQ(EditorCount(first), 1);
  PostMessageW(first, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return MainWindows(fenwix.ProcessID()).size() == 1 && !IsWindow(multi); }));
  EXPECT_EQ(fenwix.CloseAndWait(first), 0);
}

}  // namespace
