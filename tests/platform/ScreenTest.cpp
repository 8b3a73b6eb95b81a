// Cursors by number, the program's own cursors from its resources, and the screen's metrics.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/Forms.h"

namespace {

TEST(ScreenTest, SystemCursorsByNumber) {
  struct Case {
    TCursor Number;
    const wchar_t* Id;
  };
  const Case cases[] = {{crDefault, IDC_ARROW}, {crArrow, IDC_ARROW},   {crIBeam, IDC_IBEAM},
                        {crHandPoint, IDC_HAND}, {crSizeWE, IDC_SIZEWE}, {crHourGlass, IDC_WAIT},
                        {crNo, IDC_NO},         {42, IDC_ARROW}};
  for (const Case& c : cases) EXPECT_EQ(Screen->GetCursors(c.Number), LoadCursorW(nullptr, c.Id)) << c.Number;
  EXPECT_EQ(Screen->GetCursors(crNone), nullptr);
}

TEST(ScreenTest, GutterCursorComesFromTheProgramsResources) {
  ASSERT_TRUE(Screen->LoadCursorResource(1, L"CURGUTTER"));
  HCURSOR gutter = Screen->GetCursors(1);
  ASSERT_NE(gutter, nullptr);
  EXPECT_NE(gutter, LoadCursorW(nullptr, IDC_ARROW));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(gutter, &info));
  EXPECT_FALSE(info.fIcon);
  // The arrow points up and to the right; its tip is the hot spot.
  EXPECT_EQ(info.xHotspot, 11u);
  EXPECT_EQ(info.yHotspot, 0u);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  EXPECT_FALSE(Screen->LoadCursorResource(2, L"NO_SUCH_CURSOR"));
}

class TCursorControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  // The left half shows the gutter cursor, the right half the control's Cursor.
  TCursor GetCursorAt(int X, int Y) override { return X < 50 ? 1 : GetCursor(); }
};

TEST(ScreenTest, ControlsSetTheCursorOfTheirNumberOverTheirClientArea) {
  ASSERT_TRUE(Screen->LoadCursorResource(1, L"CURGUTTER"));
  testsupport::TScriptedInput input;
  TForm form;
  form.SetBounds(0, 0, 200, 100);
  auto* control = new TCursorControl(&form);
  control->SetParent(&form);
  control->SetBounds(0, 0, 100, 50);
  control->SetCursor(crIBeam);
  form.Show();
  HWND wnd = control->GetHandle();
  auto cursorAt = [&](int x) {
    input.Cursor = control->ClientToScreen(POINT{x, 10});
    SendMessageW(wnd, WM_SETCURSOR, WPARAM(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  EXPECT_EQ(cursorAt(10), Screen->GetCursors(1));
  EXPECT_EQ(cursorAt(80), LoadCursorW(nullptr, IDC_IBEAM));
  // The screen's cursor wins over every control's while it is set.
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(cursorAt(80), LoadCursorW(nullptr, IDC_WAIT));
  Screen->SetCursor(crDefault);
  EXPECT_EQ(cursorAt(80), LoadCursorW(nullptr, IDC_IBEAM));
}

TEST(ScreenTest, PixelsPerInchAndWorkArea) {
  EXPECT_GE(Screen->GetPixelsPerInch(), 96);
  EXPECT_GE(Screen->GetMonitorCount(), 1);
  RECT work = Screen->WorkAreaAt(POINT{10, 10});
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_GT(work.bottom - work.top, 0);
}

}  // namespace
