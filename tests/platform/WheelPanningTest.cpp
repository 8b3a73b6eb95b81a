// Middle-button panning: the pointer's distance from the mark decides which way and how far the
// control scrolls on each tick; a press, a key or the loss of the capture ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/WheelPanning.h"

namespace {

using testsupport::TScriptedInput;

// Counts the line-scroll messages it receives: rows down minus rows up, columns right minus left.
class TScrollCounter : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int Rows = 0, Cols = 0;

  void SetBars(LONG_PTR Bars) {
    const LONG_PTR style = GetWindowLongPtrW(GetHandle(), GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL);
    SetWindowLongPtrW(GetHandle(), GWL_STYLE, style | Bars);
  }

 protected:
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override {
    if (Msg == WM_VSCROLL) Rows += LOWORD(wParam) == SB_LINEDOWN ? 1 : LOWORD(wParam) == SB_LINEUP ? -1 : 0;
    if (Msg == WM_HSCROLL) Cols += LOWORD(wParam) == SB_LINERIGHT ? 1 : LOWORD(wParam) == SB_LINELEFT ? -1 : 0;
    if (Msg == WM_VSCROLL || Msg == WM_HSCROLL) return 0;
    return TCustomControl::WndProc(Msg, wParam, lParam);
  }
};

struct TFixture {
  TForm Form;
  TScrollCounter* Control;
  TWheelPanning* Panning;
  int Stops = 0;
  TFixture() {
    Form.SetBounds(100, 100, 300, 200);
    Control = new TScrollCounter(&Form);
    Control->SetParent(&Form);
    Control->SetBounds(0, 0, 200, 100);
    Panning = new TWheelPanning(Control);
    Panning->SetOnStop([this](TObject*) { ++Stops; });
  }
};

const POINT Origin{200, 150};

TEST(WheelPanningTest, DistanceFromTheOriginGivesDirectionAndSpeed) {
  // Dead zone 8 pixels, then one line a tick for every 32 pixels beyond it; what is left over
  // carries to the next tick, so a pointer just outside the zone still moves now and then.
  struct TCase {
    int dx, dy;
    LONG_PTR bars;
    int ticks;
    int rows, cols;
  } cases[] = {
      {0, 0, WS_VSCROLL | WS_HSCROLL, 3, 0, 0},
      {0, 8, WS_VSCROLL, 3, 0, 0},       // inside the mark
      {-8, -8, WS_VSCROLL | WS_HSCROLL, 3, 0, 0},
      {0, 40, WS_VSCROLL, 1, 1, 0},      // 32 beyond: one row a tick
      {0, 40, WS_VSCROLL, 3, 3, 0},
      {0, -72, WS_VSCROLL, 2, -4, 0},    // 64 beyond, upwards: two rows a tick
      {0, 16, WS_VSCROLL, 3, 0, 0},      // 8 beyond: a row every fourth tick
      {0, 16, WS_VSCROLL, 4, 1, 0},
      {40, 0, WS_HSCROLL, 2, 0, 2},
      {-136, 0, WS_HSCROLL, 1, 0, -4},
      {40, 40, WS_VSCROLL | WS_HSCROLL, 1, 1, 1},
      {40, 40, WS_VSCROLL, 2, 2, 0},     // no horizontal bar: no horizontal panning
      {40, 40, WS_HSCROLL, 2, 0, 2},
      {40, 40, 0, 2, 0, 0},
  };
  for (const TCase& c : cases) {
    TScriptedInput input;
    TFixture f;
    f.Control->SetBars(c.bars);
    f.Panning->Start(f.Control, Origin);
    ASSERT_TRUE(f.Panning->GetActive());
    input.Cursor = POINT{Origin.x + c.dx, Origin.y + c.dy};
    for (int i = 0; i < c.ticks; ++i) f.Panning->Step();
    EXPECT_EQ(c.rows, f.Control->Rows) << c.dx << "," << c.dy << " x" << c.ticks;
    EXPECT_EQ(c.cols, f.Control->Cols) << c.dx << "," << c.dy << " x" << c.ticks;
    f.Panning->Stop();
  }
}

TEST(WheelPanningTest, MarkSitsOnTheOriginAndHoldsTheCapture) {
  TScriptedInput input;
  TFixture f;
  f.Panning->Start(f.Control, Origin);
  const HWND wnd = f.Panning->GetHandle();
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_EQ(GetCapture(), wnd);
  RECT r;
  GetWindowRect(wnd, &r);
  EXPECT_EQ(Origin.x, (r.left + r.right) / 2);
  EXPECT_EQ(Origin.y, (r.top + r.bottom) / 2);
  // The release of the middle button that started it does not end it.
  SendMessageW(wnd, WM_MBUTTONUP, 0, 0);
  EXPECT_TRUE(f.Panning->GetActive());
  f.Panning->Stop();
  EXPECT_FALSE(IsWindowVisible(wnd));
  EXPECT_NE(GetCapture(), wnd);
}

TEST(WheelPanningTest, PressKeyOrLostCaptureEndsIt) {
  struct TCase {
    const char* name;
    void (*end)(HWND);
  } cases[] = {
      {"left press", [](HWND w) { SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, 0); }},
      {"right press", [](HWND w) { SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, 0); }},
      {"middle press", [](HWND w) { SendMessageW(w, WM_MBUTTONDOWN, MK_MBUTTON, 0); }},
      {"key", [](HWND w) { SendMessageW(w, WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"capture lost", [](HWND) { ReleaseCapture(); }},
  };
  for (const TCase& c : cases) {
    TScriptedInput input;
    TFixture f;
    f.Control->SetBars(WS_VSCROLL);
    f.Panning->Start(f.Control, Origin);
    c.end(f.Panning->GetHandle());
    EXPECT_FALSE(f.Panning->GetActive()) << c.name;
    EXPECT_EQ(1, f.Stops) << c.name;
    // Stopped, the timer's tick scrolls nothing.
    input.Cursor = POINT{Origin.x, Origin.y + 100};
    f.Panning->Step();
    EXPECT_EQ(0, f.Control->Rows) << c.name;
  }
}

TEST(WheelPanningTest, StartingAnotherPanningEndsTheFirst) {
  TScriptedInput input;
  TFixture a, b;
  a.Panning->Start(a.Control, Origin);
  b.Panning->Start(b.Control, Origin);
  EXPECT_FALSE(a.Panning->GetActive());
  EXPECT_EQ(1, a.Stops);
  EXPECT_TRUE(b.Panning->GetActive());
  EXPECT_EQ(GetCapture(), b.Panning->GetHandle());
}

}  // namespace
