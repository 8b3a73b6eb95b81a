// In-process dragging between controls: threshold, over, drop, end and cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/Forms.h"

namespace {

using testsupport::TScriptedInput;

class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm.SetBounds(40, 40, 400, 200);
    FSource = new TCustomControl(&FForm);
    FTarget = new TCustomControl(&FForm);
    FSource->SetName(L"Source");
    FTarget->SetName(L"Target");
    FSource->SetParent(&FForm);
    FTarget->SetParent(&FForm);
    FSource->SetBounds(0, 0, 150, 150);
    FTarget->SetBounds(200, 0, 150, 150);
    FForm.Show();
    // The drop target is the window under the pointer; other test programs share the display,
    // and one of their windows over this form would take the drop.
    SetWindowPos(FForm.GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetForegroundWindow(FForm.GetHandle());
    testsupport::PumpMessages();
    FSource->SetOnStartDrag([this](TObject*, std::unique_ptr<TDragObject>&) { FLog.push_back("start"); });
    FTarget->SetOnDragOver([this](TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept) {
      static const char* names[] = {"enter", "leave", "move"};
      FLog.push_back(std::string("over ") + names[int(state)] + " " + std::to_string(x) + "," + std::to_string(y) +
                     (source == FSource ? " from source" : ""));
      accept = FAccept;
    });
    FTarget->SetOnDragDrop([this](TObject*, TObject* source, int x, int y) {
      FLog.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + (source == FSource ? " from source" : ""));
    });
    FSource->SetOnEndDrag([this](TObject*, TObject* target, int, int) {
      FLog.push_back(std::string("end ") + (!target ? "nowhere" : target == FTarget ? "on target" : "elsewhere"));
    });
  }

  // Moves the (scripted) pointer to a client point of Control and tells the captured source.
  void MoveTo(TWinControl* Control, int X, int Y) {
    FInput.Cursor = Control->ClientToScreen(POINT{X, Y});
    POINT p = FSource->ScreenToClient(FInput.Cursor);
    SendMessageW(FSource->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  void Release() { SendMessageW(FSource->GetHandle(), WM_LBUTTONUP, 0, 0); }

  TScriptedInput FInput;
  TForm FForm;
  TCustomControl* FSource = nullptr;
  TCustomControl* FTarget = nullptr;
  std::vector<std::string> FLog;
  bool FAccept = true;
};

TEST_F(DragTest, DragStartsPastTheThresholdAndDropsOnTheTarget) {
  FInput.Cursor = FSource->ClientToScreen(POINT{20, 20});
  FSource->BeginDrag(false, 10);
  EXPECT_TRUE(FSource->Dragging());
  MoveTo(FSource, 28, 25);  // within 10 pixels: nothing yet
  EXPECT_TRUE(FLog.empty());
  MoveTo(FSource, 40, 20);
  MoveTo(FTarget, 5, 6);
  MoveTo(FTarget, 7, 8);
  Release();
  EXPECT_FALSE(FSource->Dragging());
  EXPECT_EQ(FLog, (std::vector<std::string>{"start", "over enter 5,6 from source", "over move 7,8 from source",
                                            "over move 7,8 from source", "drop 7,8 from source", "end on target"}));
}

TEST_F(DragTest, RefusedOrCancelledDragsDropNothing) {
  FAccept = false;
  FSource->BeginDrag(true);
  MoveTo(FTarget, 5, 5);
  Release();
  EXPECT_EQ(FLog, (std::vector<std::string>{"start", "over enter 5,5 from source", "over move 5,5 from source",
                                            "over leave 5,5 from source", "end nowhere"}));
  FLog.clear();
  FAccept = true;
  FSource->BeginDrag(true);
  MoveTo(FTarget, 5, 5);
  SendMessageW(FSource->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(FSource->Dragging());
  EXPECT_EQ(FLog, (std::vector<std::string>{"start", "over enter 5,5 from source", "over leave 5,5 from source",
                                            "end nowhere"}));
}

TEST_F(DragTest, AReleaseBeforeTheStartEndsOnNothingAndAnEscapeIsSilent) {
  // A release within the threshold is a click on the source: it hears the end, with no start.
  FInput.Cursor = FSource->ClientToScreen(POINT{20, 20});
  FSource->BeginDrag(false, 10);
  MoveTo(FSource, 24, 22);
  Release();
  EXPECT_FALSE(FSource->Dragging());
  EXPECT_EQ(FLog, (std::vector<std::string>{"end nowhere"}));
  // Escape before the start cancels without a word.
  FLog.clear();
  FSource->BeginDrag(false, 10);
  SendMessageW(FSource->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(FSource->Dragging());
  EXPECT_TRUE(FLog.empty());
}

TEST_F(DragTest, ADragBegunByAPressThatHoldsTheCaptureGoesOn) {
  // A button press gives its window the capture before the control begins a drag there.
  SetCapture(FSource->GetHandle());
  FInput.Cursor = FSource->ClientToScreen(POINT{20, 20});
  FSource->BeginDrag(false, 10);
  // The capture taken again by the same window is no loss of it.
  SendMessageW(FSource->GetHandle(), WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(FSource->GetHandle()));
  EXPECT_TRUE(FSource->Dragging());
  MoveTo(FTarget, 5, 5);
  Release();
  EXPECT_EQ(FLog.back(), "end on target");
  // Another window taking it ends the drag.
  FLog.clear();
  FSource->BeginDrag(true);
  SendMessageW(FSource->GetHandle(), WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(FTarget->GetHandle()));
  EXPECT_FALSE(FSource->Dragging());
  EXPECT_EQ(FLog, (std::vector<std::string>{"start", "end nowhere"}));
}

TEST_F(DragTest, FreeingTheTargetDuringADragLeavesNoDanglingTarget) {
  FSource->BeginDrag(true);
  MoveTo(FTarget, 5, 5);
  delete FTarget;
  FTarget = nullptr;
  Release();
  EXPECT_EQ(FLog.back(), "end nowhere");
}

}  // namespace
