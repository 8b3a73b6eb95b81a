// Key and mouse messages reach a control's virtual handlers with the shift state; handlers that
// raise do not take the program down; layout, redraw locking and queued calls of controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/Controls.h"
#include "platform/Exception.h"
#include "platform/Forms.h"
#include "platform/Timer.h"

namespace {

using testsupport::PumpMessages;
using testsupport::TExceptionCapture;
using testsupport::TScriptedInput;

// Records every handler call as text.
class TRecordingControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Entries stand in call order, so a test that compares the whole vector also checks the sequence
  // of the handlers and that no further call came.
  std::vector<std::string> Log;
  // Read by KeyDown alone; key up, characters and mouse calls are logged whatever it says.
  bool ThrowOnKey = false;
  bool HandleWheel = true;
  int Paints = 0;

  // Letters come out in the fixed order S C A L R M D, whatever set the state: Shift, Alt and the
  // left button give "SAL". An empty state gives "-", so an entry keeps its field.
  static std::string ShiftText(TShiftState s) {
    std::string t;
    if (s & ssShift) t += "S";
    if (s & ssCtrl) t += "C";
    if (s & ssAlt) t += "A";
    if (s & ssLeft) t += "L";
    if (s & ssRight) t += "R";
    if (s & ssMiddle) t += "M";
    if (s & ssDouble) t += "D";
    return t.empty() ? "-" : t;
  }

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    // Thrown before the push, so a failed key leaves no entry in Log.
    if (ThrowOnKey) throw EInvalidOperation(L"key handler failed");
    Log.push_back("down " + std::to_string(Key) + " " + ShiftText(Shift));
    // Key is a reference, so the zero goes back to the caller. The entry was written before it and
    // keeps the real code.
    if (Key == VK_F2) Key = 0;  // handled: nothing more happens with it
  }
  void KeyUp(WORD& Key, TShiftState Shift) override { Log.push_back("up " + std::to_string(Key) + " " + ShiftText(Shift)); }
  void KeyPress(wchar_t& Key) override { Log.push_back("press " + std::to_string(int(Key))); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Log.push_back("mdown " + std::to_string(int(Button)) + " " + ShiftText(Shift) + " " + std::to_string(X) + "," +
                  std::to_string(Y));
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    Log.push_back("move " + ShiftText(Shift) + " " + std::to_string(X) + "," + std::to_string(Y));
  }
  // The position is left out of the entry, so a test of a release checks only button and shift
  // state.
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    Log.push_back("mup " + std::to_string(int(Button)) + " " + ShiftText(Shift));
  }
  void DblClick() override { Log.push_back("dblclick"); }
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override {
    Log.push_back("wheel " + ShiftText(Shift) + " " + std::to_string(WheelDelta) + " " + std::to_string(MousePos.x) +
                  "," + std::to_string(MousePos.y));
    return HandleWheel;
  }
  void Paint() override { ++Paints; }
};

class ControlsInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm = std::make_unique<TForm>();
    FForm->SetBounds(50, 50, 300, 200);
    // A plain pointer: the form is passed as owner, and FForm is the only smart pointer of the
    // fixture.
    FControl = new TRecordingControl(FForm.get());
    FControl->SetParent(FForm.get());
    FControl->SetBounds(10, 10, 200, 100);
    FForm->Show();
  }

  HWND Wnd() { return FControl->GetHandle(); }

  std::unique_ptr<TForm> FForm;
  TRecordingControl* FControl = nullptr;
  // Stands in for the keyboard state. Declared last, it is destroyed before the form.
  TScriptedInput FInput;
};

TEST_F(ControlsInputTest, KeyMessagesCarryTheShiftState) {
  struct Case {
    std::set<int> Held;
    LPARAM KeyData;
    std::string Expected;
  };
  const Case cases[] = {
      {{}, 0, "down 65 -"},
      {{VK_SHIFT}, 0, "down 65 S"},
      {{VK_CONTROL}, 0, "down 65 C"},
      {{VK_SHIFT, VK_CONTROL}, 0, "down 65 SC"},
      // Alt comes from the message's context bit, as the system reports it with WM_SYSKEYDOWN.
      {{}, LPARAM(1) << 29, "down 65 A"},
  };
  for (const Case& c : cases) {
    FControl->Log.clear();
    // Replaces the whole set, so no key held in one case leaks into the next.
    FInput.Down = c.Held;
    // Nonzero KeyData picks the system key message. Sent straight to the window, the key never
    // passes through TranslateMessage, so no WM_CHAR follows and exactly one entry is expected.
    SendMessageW(Wnd(), (c.KeyData ? WM_SYSKEYDOWN : WM_KEYDOWN), 'A', c.KeyData);
    ASSERT_EQ(FControl->Log.size(), 1u);
    EXPECT_EQ(FControl->Log[0], c.Expected);
  }
  FControl->Log.clear();
  FInput.Down = {VK_CONTROL};
  SendMessageW(Wnd(), WM_KEYUP, VK_RETURN, 0);
  SendMessageW(Wnd(), WM_CHAR, L'x', 0);
  EXPECT_EQ(FControl->Log, (std::vector<std::string>{"up 13 C", "press 120"}));
}

TEST_F(ControlsInputTest, MouseMessagesReachTheHandlersWithButtonsAndPosition) {
  // The MK_ flags of a mouse message have no bit for Alt, so Alt is scripted as held; that is the
  // "A" in each entry below. Shift, Ctrl and the buttons are given in wParam.
  FInput.Down = {VK_MENU};
  SendMessageW(Wnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 7));
  SendMessageW(Wnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 8));
  SendMessageW(Wnd(), WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(6, 8));
  SendMessageW(Wnd(), WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(1, 2));
  SendMessageW(Wnd(), WM_RBUTTONUP, 0, MAKELPARAM(1, 2));
  // One message yields two entries: "dblclick" first, then a press carrying "D".
  SendMessageW(Wnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4));
  SendMessageW(Wnd(), WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
  EXPECT_EQ(FControl->Log, (std::vector<std::string>{
                               "mdown 0 SAL 5,7",
                               "move AL 6,8",
                               "mup 0 SA",
                               "mdown 1 CAR 1,2",
                               "mup 1 A",
                               "dblclick",
                               "mdown 0 ALD 3,4",
                               "mup 0 A",
                           }));
  // The capture taken at the press is given back when the last button goes up.
  EXPECT_NE(GetCapture(), Wnd());
}

TEST_F(ControlsInputTest, WheelReachesTheHandlerWithDeltaAndScreenPoint) {
  FInput.Down = {VK_CONTROL};
  // The delta sits in the high word as an unsigned value and must come back signed as -120. The
  // point is logged as sent, 400,300, not shifted by the control's own position.
  SendMessageW(Wnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), MAKELPARAM(400, 300));
  ASSERT_EQ(FControl->Log.size(), 1u);
  EXPECT_EQ(FControl->Log[0], "wheel C -120 400,300");
}

TEST_F(ControlsInputTest, ExceptionsFromHandlersReachTheApplicationAndTheProgramGoesOn) {
  TExceptionCapture capture;
  FControl->ThrowOnKey = true;
  // The send returning 0 shows that the exception did not travel out through the window procedure
  // to this caller.
  EXPECT_EQ(SendMessageW(Wnd(), WM_KEYDOWN, 'A', 0), 0);
  ASSERT_EQ(capture.Reports.size(), 1u);
  EXPECT_EQ(capture.Reports[0], L"key handler failed");
  FControl->ThrowOnKey = false;
  SendMessageW(Wnd(), WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(FControl->Log.back(), "down 66 -");
}

TEST_F(ControlsInputTest, LockedDrawingPaintsNothingUntilUnlocked) {
  // Paints still pending from showing the form are drained first, or they would be counted below.
  PumpMessages();
  FControl->Paints = 0;
  FControl->LockDrawing();
  // Locked twice, so the first UnlockDrawing must leave the control locked.
  FControl->LockDrawing();
  FControl->Invalidate();
  FControl->Update();
  PumpMessages();
  EXPECT_EQ(FControl->Paints, 0);
  FControl->UnlockDrawing();
  FControl->Update();
  EXPECT_EQ(FControl->Paints, 0) << "calls nest";
  FControl->UnlockDrawing();
  FControl->Update();
  EXPECT_EQ(FControl->Paints, 1);
  // Only this window was locked: the form kept its visible state throughout.
  EXPECT_TRUE(IsWindowVisible(FForm->GetHandle()));
}

// Each callback adds its own amount, 1, 10 or 100, so the sum tells which ran: 10 means only the
// call queued on the surviving control.
TEST_F(ControlsInputTest, QueuedAndTimerCallsOfAFreedControlDoNothing) {
  int ran = 0;
  auto* other = new TRecordingControl(FForm.get());
  other->SetParent(FForm.get());
  other->QueueCall([&] { ++ran; });
  FControl->QueueCall([&] { ran += 10; });
  auto* timer = new TTimer(other);
  timer->SetInterval(1);
  timer->SetOnTimer([&](TObject*) { ran += 100; });
  // Sleep dispatches no messages, so nothing can run before the delete.
  Sleep(30);  // the timer's message is due before the control goes
  delete other;
  PumpMessages();
  EXPECT_EQ(ran, 10);
}

TEST(ControlsLayoutTest, AlignedChildrenShareTheClientArea) {
  TWinControl parent;
  parent.SetBounds(0, 0, 200, 100);
  // Owned by the parent, which frees them.
  TWinControl& right = *new TWinControl(&parent);
  TWinControl& bottom = *new TWinControl(&parent);
  TWinControl& client = *new TWinControl(&parent);
  right.SetWidth(17);
  bottom.SetHeight(17);
  right.SetParent(&parent);
  bottom.SetParent(&parent);
  client.SetParent(&parent);
  // Right is aligned first, yet bottom is expected to span the full width of 200 and right to stop
  // at 100 - 17 = 83: the result follows the kind of alignment, not the order of these calls.
  right.SetAlign(TAlign::alRight);
  bottom.SetAlign(TAlign::alBottom);
  client.SetAlign(TAlign::alClient);
  auto bounds = [](TWinControl& c) {
    RECT r = c.GetBoundsRect();
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  EXPECT_EQ(bounds(bottom), "0,83,200,100");
  EXPECT_EQ(bounds(right), "183,0,200,83");
  EXPECT_EQ(bounds(client), "0,0,183,83");
  bottom.SetVisible(false);  // a hidden bar gives its room back
  EXPECT_EQ(bounds(right), "183,0,200,100");
  // Only the parent changes; the children must be laid out again by it. Right keeps its 17, so
  // client ends at 300 - 17 = 283, and at the full height of 100 while bottom is hidden.
  parent.SetWidth(300);
  EXPECT_EQ(bounds(client), "0,0,283,100");
}

}  // namespace
