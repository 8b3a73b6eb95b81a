// Message dialogs shown for real: a question that offers "Yes to All" or "No to All" shows those
// buttons beside the others asked for, and each button answers with its own modal result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/WindowTestSupport.h"

namespace {

std::wstring WindowText(HWND Wnd) {
  wchar_t text[512] = {};
  GetWindowTextW(Wnd, text, 512);
  return text;
}

std::wstring WithoutAccessKeys(std::wstring Text) {
  std::erase(Text, L'&');
  return Text;
}

// Waits for the system dialog that the GUI thread shows, notes its title, texts and buttons and
// presses the button captioned Press by its id, as a click does; a dialog without that button
// is cancelled, as by Escape. Press empty: Escape.
class TDialogPresser {
 public:
  explicit TDialogPresser(std::wstring Press) : FThread(GetCurrentThreadId()), FPress(std::move(Press)) {
    FWorker = std::thread([this] {
      while (!FDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        HWND dialog = testsupport::ShownSystemDialog(FThread);
        if (!dialog) continue;
        std::lock_guard<std::mutex> lock(FMutex);
        FTitle = WindowText(dialog);
        FButtons.clear();
        FTexts.clear();
        int id = IDCANCEL;
        HWND button = nullptr;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          if (!IsWindowVisible(child)) continue;
          wchar_t name[64] = {};
          GetClassNameW(child, name, 64);
          const std::wstring text = WindowText(child);
          if (_wcsicmp(name, L"Button") != 0) {
            FTexts.push_back(text);
            continue;
          }
          FButtons.push_back(WithoutAccessKeys(text));
          if (!FPress.empty() && FButtons.back() == FPress) id = GetDlgCtrlID(button = child);
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        // Once it is gone the answer is the caller's; a dialog still shown is tried again.
        for (int i = 0; i < 50 && testsupport::ShownSystemDialog(FThread) == dialog; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~TDialogPresser() {
    FDone = true;
    FWorker.join();
  }
  std::vector<std::wstring> Buttons() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FButtons;
  }
  std::wstring Title() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FTitle;
  }
  bool ShowedText(const std::wstring& Text) {
    std::lock_guard<std::mutex> lock(FMutex);
    for (const std::wstring& t : FTexts)
      if (t == Text) return true;
    return false;
  }

 private:

  DWORD FThread;
  std::wstring FPress;
  std::atomic<bool> FDone{false};
  std::mutex FMutex;
  std::wstring FTitle;
  std::vector<std::wstring> FButtons;
  std::vector<std::wstring> FTexts;
  std::thread FWorker;
};

using TCaptions = std::vector<std::wstring>;

// Closing several modified documents asks this question; the "to all" answers must be there to
// be chosen, not folded into Yes and No.
TEST(RealMessageDlg, EachButtonOfAToAllQuestionAnswersItsOwnResult) {
  ASSERT_FALSE(HasPromptAnswerer());
  const std::wstring text = L"Save changes made to file ?\r\n\r\na.txt";
  const TCaptions all = {L"Yes", L"No", L"Cancel", L"No to All", L"Yes to All"};
  const struct {
    TMsgDlgButtons Buttons;
    const wchar_t* Press;
    TModalResult Expected;
    TCaptions Shown;
  } cases[] = {
      {mbYesNoCancel | mbNoToAll | mbYesToAll, L"Yes to All", mrYesToAll, all},
      {mbYesNoCancel | mbNoToAll | mbYesToAll, L"No to All", mrNoToAll, all},
      {mbYesNoCancel | mbNoToAll | mbYesToAll, L"Yes", mrYes, all},
      {mbYesNoCancel | mbNoToAll | mbYesToAll, L"No", mrNo, all},
      {mbYesNoCancel | mbNoToAll | mbYesToAll, L"Cancel", mrCancel, all},
      {mbYes | mbNo | mbNoToAll, L"No to All", mrNoToAll, {L"Yes", L"No", L"No to All"}},
      // Escape or the close box on a question without Cancel: nothing chosen, as a cancel.
      {mbYes | mbNo | mbYesToAll, L"", mrCancel, {L"Yes", L"No", L"Yes to All"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Press)) + " of " + testing::PrintToString(c.Shown));
    TDialogPresser presser(c.Press);
    EXPECT_EQ(MessageDlg(text, TMsgDlgType::mtConfirmation, c.Buttons, L"Fenwix Message"), c.Expected);
    EXPECT_EQ(presser.Buttons(), c.Shown);
    EXPECT_EQ(presser.Title(), L"Fenwix Message");
    EXPECT_TRUE(presser.ShowedText(text)) << "the question itself is shown";
  }
}

}  // namespace
