// The system's file and task dialogs: through an answerer the caller's hooks see the controls
// the answerer set, a save name gets the default extension and a cancel keeps the last results;
// the real dialogs, shown on the display and cancelled by the Escape key, answer "cancelled"
// and change nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Dialogs.h"
#include "platform/FileDialog.h"
#include "platform/TaskDialog.h"
#include "platform/WindowTestSupport.h"

namespace {

// Installs an answerer while it lives.
class TAnswerer {
 public:
  explicit TAnswerer(TPromptAnswerer A) { FPrevious = SetPromptAnswerer(std::move(A)); }
  ~TAnswerer() { SetPromptAnswerer(FPrevious); }

 private:
  TPromptAnswerer FPrevious;
};

TEST(FileDialog, HooksReadWhatTheAnswererSet) {
  TFileDialog dialog(TFileDialog::TKind::fdOpen);
  dialog.OnShow = [](TFileDialog& D) {
    D.ClearControls();
    D.AddGroup(1, L"");
    D.AddCheckBox(101, L"Read only", false, 1);
    D.AddComboBox(201, {L"a", L"b", L"c"}, 0);
  };
  bool readOnly = false;
  int row = -1;
  dialog.OnFileOk = [&](TFileDialog& D) {
    readOnly = D.GetChecked(101);
    row = D.GetSelected(201);
  };
  TAnswerer answerer([](const TPromptRequest& R) -> TModalResult {
    if (R.Kind != TPromptKind::pkFileDialog) return mrCancel;
    EXPECT_TRUE(R.FileDialog->HasControl(101)) << "the controls exist when the answerer sees the dialog";
    R.FileDialog->SetChecked(101, true);
    R.FileDialog->SetSelected(201, 2);
    R.FileDialog->SetSelected(201, 7);  // no such row: ignored
    R.FileDialog->SetResultFiles({L"C:\\x\\one.txt", L"C:\\y\\two.txt"});
    return mrOk;
  });
  ASSERT_TRUE(dialog.Execute(nullptr));
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(row, 2);
  ASSERT_EQ(dialog.GetResultFiles().size(), 2u);
  EXPECT_EQ(dialog.GetResultFolder(), L"C:\\x");
}

TEST(FileDialog, ASaveNameWithoutExtensionGetsTheDefaultOne) {
  const struct {
    const wchar_t* Typed;
    const wchar_t* DefaultExt;
    const wchar_t* Result;
  } cases[] = {
      {L"C:\\d\\page", L"php", L"C:\\d\\page.php"},
      {L"C:\\d\\page.txt", L"php", L"C:\\d\\page.txt"},
      {L"C:\\d.x\\page", L"", L"C:\\d.x\\page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TFileDialog dialog(TFileDialog::TKind::fdSave);
    dialog.SetDefaultExt(c.DefaultExt);
    TAnswerer answerer([&](const TPromptRequest& R) -> TModalResult {
      R.FileDialog->SetResultFiles({c.Typed});
      return mrOk;
    });
    ASSERT_TRUE(dialog.Execute(nullptr));
    EXPECT_EQ(dialog.GetResultFile(), c.Result);
  }
}

TEST(FileDialog, ACancelledDialogKeepsTheLastResults) {
  TFileDialog dialog(TFileDialog::TKind::fdSave);
  {
    TAnswerer answerer([](const TPromptRequest& R) -> TModalResult {
      R.FileDialog->SetResultFiles({L"C:\\a\\first.txt"});
      return mrOk;
    });
    ASSERT_TRUE(dialog.Execute(nullptr));
  }
  bool okRan = false;
  dialog.OnFileOk = [&](TFileDialog&) { okRan = true; };
  // Cancelled with a name typed, and accepted without any name: both count as cancelled.
  for (TModalResult answer : {mrCancel, mrOk}) {
    TAnswerer answerer([answer](const TPromptRequest& R) -> TModalResult {
      if (answer == mrCancel) R.FileDialog->SetResultFiles({L"C:\\b\\second.txt"});
      return answer;
    });
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_EQ(dialog.GetResultFile(), L"C:\\a\\first.txt");
    EXPECT_EQ(dialog.GetResultFolder(), L"C:\\a");
  }
  EXPECT_FALSE(okRan);
}

TEST(FileDialog, AFilterBecomesPairsOfNameAndMask) {
  const struct {
    const wchar_t* Filter;
    size_t Count;
    const wchar_t* LastMask;
  } cases[] = {
      {L"All|*.*|Text|*.txt;*.nfo", 2, L"*.txt;*.nfo"},
      {L"All|*.*|Odd", 1, L"*.*"},
      {L"", 0, L""},
      {L"|", 1, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Filter);
    const auto types = ParseFileFilter(c.Filter);
    ASSERT_EQ(types.size(), c.Count);
    if (c.Count) EXPECT_EQ(types.back().Mask, c.LastMask);
  }
}

TEST(TaskDialog, TheAnswerIsTheIdOfAButtonOrNone) {
  TTaskDialog dialog;
  dialog.SetTitle(L"Title");
  dialog.SetText(L"Text");
  dialog.AddButton(1, L"Yes");
  dialog.AddButton(5, L"Always");
  for (const auto& [answer, expected] : {std::pair{5, 5}, std::pair{1, 1}, std::pair{3, 0}, std::pair{0, 0}}) {
    TAnswerer answerer([answer = answer](const TPromptRequest& R) -> TModalResult {
      EXPECT_EQ(R.Kind, TPromptKind::pkTaskDialog);
      EXPECT_EQ(R.Text, L"Text");
      return answer;
    });
    EXPECT_EQ(dialog.Execute(nullptr), expected);
  }
}

// ---- The real dialogs ----------------------------------------------------------------------------

// Presses Escape in whatever window of the GUI thread has the focus, until Done.
class TEscapePresser {
 public:
  TEscapePresser() : FThread(GetCurrentThreadId()) {
    FWorker = std::thread([this] {
      while (!FDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(FThread, &info)) continue;
        // Every other press goes to the active window itself: under load a control of the
        // dialog can hold the focus and keep a posted Escape to itself.
        HWND target = info.hwndFocus && FPresses % 2 == 0 ? info.hwndFocus : info.hwndActive;
        // A window of another program on the same display can hold the activation: the thread
        // then has no active window, and the press goes to its dialog itself.
        HWND dialog = testsupport::ShownSystemDialog(FThread);
        if (!target) target = dialog;
        if (!target) continue;
        if (dialog) FSawDialog = true;
        ++FPresses;
        PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
      }
    });
  }
  ~TEscapePresser() {
    FDone = true;
    FWorker.join();
  }
  int Presses() const { return FPresses; }
  // A system dialog was the active window at a press.
  bool SawDialog() const { return FSawDialog; }

 private:
  DWORD FThread;
  std::atomic<bool> FDone{false};
  std::atomic<int> FPresses{0};
  std::atomic<bool> FSawDialog{false};
  std::thread FWorker;
};

TEST(RealFileDialog, EscapeCancelsEveryKindAndChangesNothing) {
  ASSERT_FALSE(HasPromptAnswerer());
  const TFileDialog::TKind kinds[] = {TFileDialog::TKind::fdOpen, TFileDialog::TKind::fdSave,
                                      TFileDialog::TKind::fdFolder};
  for (TFileDialog::TKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    TFileDialog dialog(kind);
    dialog.SetFileTypes({{L"All", L"*.*"}});
    dialog.SetFileName(L"name.txt");
    dialog.OnShow = [](TFileDialog& D) {
      D.ClearControls();
      D.AddGroup(1, L"");
      D.AddCheckBox(101, L"Box", true, 1);
      D.AddComboBox(201, {L"one", L"two"}, 1);
    };
    bool okRan = false;
    dialog.OnFileOk = [&](TFileDialog&) { okRan = true; };
    TEscapePresser escape;
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_TRUE(escape.SawDialog()) << "the dialog was shown";
    EXPECT_FALSE(okRan);
    EXPECT_TRUE(dialog.GetResultFiles().empty());
    EXPECT_TRUE(dialog.GetChecked(101)) << "a cancelled dialog leaves the controls' states";
    EXPECT_EQ(dialog.GetSelected(201), 1);
  }
}

TEST(RealTaskDialog, EscapeClosesItWithoutAButton) {
  ASSERT_FALSE(HasPromptAnswerer());
  TTaskDialog dialog;
  dialog.SetTitle(L"Fenwix");
  dialog.SetText(L"A question");
  dialog.AddButton(1, L"Yes");
  dialog.AddButton(2, L"No");
  TEscapePresser escape;
  EXPECT_EQ(dialog.Execute(nullptr), 0) << "Escape presses none of the buttons, whatever their ids";
  EXPECT_TRUE(escape.SawDialog()) << "the dialog was shown";
}

}  // namespace
