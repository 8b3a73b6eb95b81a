// Forms, popups that never take the focus, modal showing, the answerer of modal questions and
// placement on a monitor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/Forms.h"

namespace {

using testsupport::PumpMessages;
using testsupport::TExceptionCapture;

// Installs a scripted answerer for the life of the object and records the questions.
class TScriptedAnswers {
 public:
  explicit TScriptedAnswers(std::vector<TModalResult> Answers) : FAnswers(std::move(Answers)) {
    FPrevious = SetPromptAnswerer([this](const TPromptRequest& r) {
      Asked.push_back(r);
      TModalResult a = FAnswers.empty() ? mrCancel : FAnswers.front();
      if (!FAnswers.empty()) FAnswers.erase(FAnswers.begin());
      return a;
    });
  }
  ~TScriptedAnswers() { SetPromptAnswerer(FPrevious); }
  std::vector<TPromptRequest> Asked;

 private:
  std::vector<TModalResult> FAnswers;
  TPromptAnswerer FPrevious;
};

class TKeyCounter : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<WORD> Keys;
  std::vector<int> Wheel;

 protected:
  void KeyDown(WORD& Key, TShiftState) override { Keys.push_back(Key); }
  bool DoMouseWheel(TShiftState, int WheelDelta, POINT) override {
    Wheel.push_back(WheelDelta);
    return true;
  }
};

class TThrowingPopup : public TPopupWindow {
 public:
  using TPopupWindow::TPopupWindow;

 protected:
  void MouseDown(TMouseButton, TShiftState, int, int) override { throw EInvalidOperation(L"popup failed"); }
};

TEST(FormsTest, PopupShownBesideAFocusedControlLeavesTheFocusThere) {
  TForm form;
  form.SetBounds(100, 100, 300, 200);
  auto* editor = new TKeyCounter(&form);
  editor->SetParent(&form);
  editor->SetBounds(0, 0, 200, 100);
  editor->SetTabStop(true);
  form.Show();
  SetForegroundWindow(form.GetHandle());
  editor->SetFocus();
  PumpMessages();
  ASSERT_TRUE(editor->Focused());
  EXPECT_EQ(GetParentForm(editor), &form);
  EXPECT_EQ(form.GetActiveControl(), editor);

  auto* popup = new TPopupWindow(editor);
  popup->SetControl(editor);
  popup->ShowAt(320, 120, 150, 80);
  PumpMessages();
  EXPECT_TRUE(IsWindowVisible(popup->GetHandle()));
  EXPECT_TRUE(editor->Focused());
  EXPECT_EQ(GetActiveWindow(), form.GetHandle());
  EXPECT_TRUE(GetWindowLongPtrW(popup->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  // A click does not activate it; keys and wheel turns that reach it go on to the editor.
  EXPECT_EQ(SendMessageW(popup->GetHandle(), WM_MOUSEACTIVATE, WPARAM(form.GetHandle()), 0), MA_NOACTIVATE);
  SendMessageW(popup->GetHandle(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(popup->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(editor->Keys, std::vector<WORD>{VK_DOWN});
  EXPECT_EQ(editor->Wheel, std::vector<int>{120});

  popup->Hide();
  PumpMessages();
  EXPECT_TRUE(editor->Focused());
}

// A popup that lies over its control for as long as the control shows stays with its window: a
// dialog opened later, or another program, covers it.
TEST(FormsTest, APopupThatStaysWithItsWindowLiesUnderALaterDialog) {
  TForm form;
  form.SetBounds(100, 100, 300, 200);
  form.Show();
  SetForegroundWindow(form.GetHandle());
  const auto above = [](HWND Upper, HWND Lower) {
    for (HWND w = GetWindow(Upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
      if (w == Lower) return true;
    return false;
  };
  for (bool handleFirst : {false, true}) {
    SCOPED_TRACE(handleFirst ? "changed after its window exists" : "set before");
    // The window is active before its popup shows: the system's late news of the last dialog's
    // going (the window raised again) must not arrive after the popup was laid over it.
    SetForegroundWindow(form.GetHandle());
    for (int i = 0; i < 100 && (i < 5 || GetForegroundWindow() != form.GetHandle()); ++i) {
      PumpMessages();
      Sleep(10);
    }
    TPopupWindow popup(&form);
    popup.SetControl(&form);
    if (handleFirst) popup.GetHandle();
    popup.SetStayOnTop(false);
    popup.ShowAt(150, 150, 100, 60);
    PumpMessages();
    EXPECT_FALSE(GetWindowLongPtrW(popup.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(above(popup.GetHandle(), form.GetHandle())) << "it still lies over its own window";
    TForm dialog;
    dialog.SetBounds(120, 120, 200, 150);
    dialog.Show();
    SetForegroundWindow(dialog.GetHandle());
    PumpMessages();
    EXPECT_TRUE(above(dialog.GetHandle(), popup.GetHandle()));
    // Back to a hint's way: above everything again.
    popup.SetStayOnTop(true);
    EXPECT_TRUE(GetWindowLongPtrW(popup.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(above(popup.GetHandle(), dialog.GetHandle()));
  }
}

TEST(FormsTest, ExceptionInAPopupsHandlerReachesTheApplication) {
  TExceptionCapture capture;
  TForm form;
  auto* popup = new TThrowingPopup(&form);
  popup->ShowAt(10, 10, 50, 50);
  SendMessageW(popup->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageW(popup->GetHandle(), WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(capture.Reports, std::vector<std::wstring>{L"popup failed"});
}

TEST(FormsTest, PopupForgetsItsControlWhenTheControlIsFreed) {
  TForm form;
  auto* editor = new TKeyCounter(&form);
  editor->SetParent(&form);
  TPopupWindow popup;
  popup.SetControl(editor);
  delete editor;
  EXPECT_EQ(popup.GetControl(), nullptr);
  SendMessageW(popup.GetHandle(), WM_KEYDOWN, VK_DOWN, 0);  // nowhere to go, no crash
}

TEST(FormsTest, AnswererAnswersMessagesAndModalFormsWithoutALoop) {
  TScriptedAnswers answers({mrYes, mrNo, mrOk});
  EXPECT_EQ(MessageDlg(L"Save changes?", TMsgDlgType::mtConfirmation, mbYesNoCancel, L"Fenwix"), mrYes);
  EXPECT_EQ(MessageDlg(L"Really?", TMsgDlgType::mtWarning, mbYesNo), mrNo);
  TForm dialog;
  dialog.SetCaption(L"Options");
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_FALSE(dialog.GetVisible());
  ASSERT_EQ(answers.Asked.size(), 3u);
  EXPECT_EQ(answers.Asked[0].Text, L"Save changes?");
  EXPECT_EQ(answers.Asked[0].Caption, L"Fenwix");
  EXPECT_EQ(answers.Asked[0].Buttons, mbYes | mbNo | mbCancel);
  EXPECT_EQ(answers.Asked[0].Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(answers.Asked[2].Kind, TPromptKind::pkForm);
  EXPECT_EQ(answers.Asked[2].Form, &dialog);
  EXPECT_EQ(answers.Asked[2].Caption, L"Options");
}

TEST(FormsTest, ErrorReportsOfTheApplicationAreQuestionsToo) {
  TScriptedAnswers answers({mrOk});
  Application->ShowException(EInvalidOperation(L"broken"));
  ASSERT_EQ(answers.Asked.size(), 1u);
  EXPECT_EQ(answers.Asked[0].Text, L"broken");
  EXPECT_EQ(answers.Asked[0].Type, TMsgDlgType::mtError);
}

TEST(FormsTest, ModalLoopEndsWithTheResultOnceCloseQueryAgrees) {
  TForm owner;
  owner.Show();
  TForm dialog;
  int queries = 0;
  std::vector<std::string> events;
  dialog.SetOnShow([&](TObject*) { events.push_back("show"); });
  dialog.SetOnCloseQuery([&](TObject*, bool& canClose) {
    events.push_back("query");
    canClose = ++queries > 1;  // the first close is refused
  });
  dialog.SetOnClose([&](TObject*, TCloseAction&) { events.push_back("close"); });
  // Set the result twice from queued calls: the first is refused by the close query.
  TThread::ForceQueue(nullptr, [&] {
    EXPECT_FALSE(IsWindowEnabled(owner.GetHandle()));
    dialog.SetModalResult(mrYes);
    TThread::ForceQueue(nullptr, [&] { dialog.SetModalResult(mrYes); });
  });
  EXPECT_EQ(dialog.ShowModal(), mrYes);
  EXPECT_EQ(events, (std::vector<std::string>{"show", "query", "query", "close"}));
  EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
  EXPECT_FALSE(dialog.GetVisible());
}

TEST(FormsTest, CloseRunsQueryAndCloseEventsAndCaFreeReleasesTheForm) {
  bool destroyed = false;
  auto* form = new TForm();
  form->SetOnDestroy([&](TObject*) { destroyed = true; });
  form->SetOnClose([](TObject*, TCloseAction& action) { action = TCloseAction::caFree; });
  form->Show();
  SendMessageW(form->GetHandle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(destroyed) << "freed later, outside its own handlers";
  PumpMessages();
  EXPECT_TRUE(destroyed);
}

class TDerivedForm : public TForm {
 public:
  using TForm::TForm;
  ~TDerivedForm() override { DoDestroy(); }
  std::string Part = "derived part";
};

TEST(FormsTest, OnDestroyRunsOnceWhileTheDerivedFormStillExistsAndMayRaise) {
  TExceptionCapture capture;
  std::string seen;
  int calls = 0;
  auto* form = new TDerivedForm();
  form->SetOnDestroy([&, form](TObject*) {
    ++calls;
    seen = form->Part;
    throw EInvalidOperation(L"destroy failed");
  });
  delete form;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "derived part");
  EXPECT_EQ(capture.Reports, std::vector<std::wstring>{L"destroy failed"});
}

TEST(FormsTest, ClosingTheMainFormEndsItsApplicationUnlessCloseQueryRefuses) {
  TApplication app;  // its own, so the program's application object goes on
  auto* form = new TForm(&app);
  app.SetMainForm(form);
  bool allow = false;
  form->SetOnCloseQuery([&](TObject*, bool& canClose) { canClose = allow; });
  form->GetHandle();  // left hidden: Wine is slow to withdraw a shown window
  SendMessageW(form->GetHandle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form->HandleAllocated());
  allow = true;
  PostMessageW(form->GetHandle(), WM_CLOSE, 0, 0);
  app.Run();  // returns because closing the main form terminated the application
  EXPECT_TRUE(app.GetTerminated());
  EXPECT_FALSE(form->HandleAllocated());
}

TEST(FormsTest, MonitorDpiChangeMovesTheFormAndTellsOldAndNewDpi) {
  TForm form;
  int oldDpi = form.GetCurrentPPI();
  std::vector<int> told;
  form.SetOnAfterMonitorDpiChanged([&](TObject*, int o, int n) { told = {o, n}; });
  RECT suggested{10, 20, 610, 420};
  SendMessageW(form.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(told, (std::vector<int>{oldDpi, 144}));
  EXPECT_EQ(form.GetCurrentPPI(), 144);
  EXPECT_EQ(form.GetWidth(), 600);
  EXPECT_EQ(form.GetTop(), 20);
}

TEST(FormsTest, PlacementKeepsTheFormInsideTheMonitorsWorkArea) {
  TForm form;
  TMonitorInfo monitor = Screen->GetMonitor(0);
  const RECT& work = monitor.WorkareaRect;
  form.SetBounds(work.right - 50, work.bottom - 20, 200, 100);
  form.PlaceOnMonitor(monitor, false);
  EXPECT_EQ(form.GetLeft(), work.right - 200);
  EXPECT_EQ(form.GetTop(), work.bottom - 100);
  form.PlaceOnMonitor(monitor, true);
  EXPECT_EQ(form.GetLeft(), work.left + (work.right - work.left - 200) / 2);
  EXPECT_EQ(form.GetTop(), work.top + (work.bottom - work.top - 100) / 2);
  EXPECT_GT(monitor.PixelsPerInch, 0);
  RECT desktop = Screen->GetDesktopRect();
  EXPECT_LE(desktop.left, work.left);
  EXPECT_GE(desktop.right, work.right);
}

}  // namespace

// A child asked for its window before its form has one: making the form makes the child's window
// on the way, and the child keeps that one window. A second one (an orphan reporting to the same
// object, its paints never validated) kept the message loop of the shown form busy for ever.
TEST(FormsTest, AChildWhoseFormHasNoWindowYetGetsOneWindow) {
  TForm form;
  form.SetBounds(0, 0, 300, 200);
  auto* child = new TCustomControl(&form);
  child->SetParent(&form);
  child->SetBounds(10, 10, 100, 50);
  const HWND made = child->GetHandle();
  int children = 0;
  for (HWND c = GetWindow(form.GetHandle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++children;
  EXPECT_EQ(children, 1);
  EXPECT_EQ(GetParent(made), form.GetHandle());
  form.Show();
  int paints = 0;
  MSG msg;
  while (paints < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_PAINT) ++paints;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_LT(paints, 100) << "paints that never end";
}
