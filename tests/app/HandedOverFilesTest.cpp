// Files that a second start hands over while the window asks a question (here the offer of a
// highlighter) wait for the answer: none opens inside the question's message loop, no second
// question is stacked on the first, and none is lost; they open once the question is answered.
// The question keeps the keyboard although the second start brings the window to the front.
#include <algorithm>
#include <set>

#include "ScriptedDocuments.h"
#include "app/RunOnce.h"

namespace {

// The message boxes this thread shows.
std::vector<HWND> ShownBoxes() {
  std::vector<HWND> found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Wnd, LPARAM Found) -> BOOL {
        wchar_t name[16] = {};
        if (IsWindowVisible(Wnd) && GetClassNameW(Wnd, name, 16) && std::wstring(name) == L"#32770")
          reinterpret_cast<std::vector<HWND>*>(Found)->push_back(Wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Handles this thread's messages until Done or TimeoutMs.
template <typename TDone>
bool PumpUntil(TDone Done, DWORD TimeoutMs) {
  const DWORD start = GetTickCount();
  while (!Done()) {
    if (GetTickCount() - start > TimeoutMs) return false;
    Pump();
    Sleep(10);
  }
  return true;
}

class HandedOverFiles : public ScriptedDocuments {
 protected:
  void SetUp() override {
    ScriptedDocuments::SetUp();
    // ".c" files are offered the C highlighter, which is not active yet.
    const std::wstring syntax = Folder + L"\\Syntax";
    ASSERT_TRUE(ForceDirectories(syntax));
    ASSERT_TRUE(testsupport::WriteBytes(syntax + L"\\_list.ver",
                                        "\xFF\xFE" + testsupport::Utf16LE(L"[Cpp]\r\nExtensions=.c|\r\nName=C\r\n")));
    delete Form;
    // The application's main form, as in the program: message boxes belong to it.
    Application->SetMainForm(&Create());
    Form->Show();
    // The test program's own arguments are no files to open.
    Form->GetParamsTimer()->SetEnabled(false);
    Form->SetParamStrings(L"");
  }
  void TearDown() override {
    Application->SetMainForm(nullptr);
    ScriptedDocuments::TearDown();
  }
  void Deliver(const std::wstring& Text) {
    COPYDATASTRUCT cds{cdCommandLine, static_cast<DWORD>(2 * Text.size()), const_cast<wchar_t*>(Text.data())};
    ASSERT_EQ(SendMessageW(Form->GetHandle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), cdAnswer);
  }
  bool IsOpen(const std::wstring& Path) { return Form->FindDocMemo(Path) >= 0; }
  // Three times the command-line timer's interval: long enough for it to have fired.
  static constexpr DWORD kLongerThanTheTimer = 1500;
};

// The system's message boxes in place of the test's answers for a scope: their own message
// loops run, as for the user.
struct TSystemBoxes {
  TPromptAnswerer Scripted = SetPromptAnswerer(nullptr);
  ~TSystemBoxes() { SetPromptAnswerer(Scripted); }
};

// The user at the system's message boxes, played by a thread timer, which their own message
// loops run: at the first box a second start hands a file over (HandOver); that box stays open
// a while, then is answered No, as is every later box.
struct TUserAtTheBoxes {
  static inline TUserAtTheBoxes* Current = nullptr;
  std::function<void()> HandOver;
  std::function<bool()> HandedFileIsOpen;
  HWND First = nullptr;
  DWORD FirstShownAt = 0;
  bool FirstAnswered = false;
  size_t MostAtOnce = 0;
  bool OpenedWhileAsked = false;
  std::set<HWND> Seen, Answered;
  UINT_PTR Timer = 0;

  TUserAtTheBoxes() {
    Current = this;
    Timer = SetTimer(nullptr, 0, 30, &Tick);
  }
  ~TUserAtTheBoxes() {
    KillTimer(nullptr, Timer);
    Current = nullptr;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Current) Current->Look();
  }
  void Answer(HWND Box) {
    if (Answered.insert(Box).second) PostMessageW(Box, WM_COMMAND, IDNO, 0);
  }
  void Look() {
    const std::vector<HWND> boxes = ShownBoxes();
    MostAtOnce = std::max(MostAtOnce, boxes.size());
    Seen.insert(boxes.begin(), boxes.end());
    if (!First) {
      if (boxes.empty()) return;
      First = boxes.front();
      FirstShownAt = GetTickCount();
      HandOver();
      return;
    }
    const bool firstOpen = std::find(boxes.begin(), boxes.end(), First) != boxes.end();
    if (firstOpen && !FirstAnswered) {
      if (HandedFileIsOpen()) OpenedWhileAsked = true;
      if (GetTickCount() - FirstShownAt < kWait) return;
      FirstAnswered = true;
    }
    for (HWND box : boxes) Answer(box);
  }
  static constexpr DWORD kWait = 1500;
};

// The question comes from a file opened by hand, and from a file of the command line itself.
TEST_F(HandedOverFiles, AFileHandedOverWhileTheSystemBoxAsksOpensAfterTheAnswer) {
  for (const bool fromCommandLine : {false, true}) {
    SCOPED_TRACE(fromCommandLine ? "asked while the command line opens its files" : "asked for a file opened by hand");
    const std::wstring asking = MakeFile(fromCommandLine ? L"first1.c" : L"first0.c", "int a;\n");
    const std::wstring handed = MakeFile(fromCommandLine ? L"handed1.c" : L"handed0.c", "int b;\n");
    {
      TSystemBoxes real;
      TUserAtTheBoxes user;
      HWND activeAfterHandOver = nullptr;
      user.HandOver = [&] {
        // As a second start does: the window to the front, then its files.
        SetForegroundWindow(Form->GetHandle());
        Deliver(handed + L"|");
        activeAfterHandOver = GetActiveWindow();
      };
      user.HandedFileIsOpen = [&] { return IsOpen(handed); };
      if (fromCommandLine) {
        Deliver(asking + L"|");
      } else {
        ASSERT_TRUE(Form->LoadFile(asking, 65001));
      }
      EXPECT_TRUE(PumpUntil([&] { return IsOpen(handed) && ShownBoxes().empty(); }, 15000))
          << "the handed-over file never opened";
      EXPECT_TRUE(PumpUntil([&] { return ShownBoxes().empty(); }, 5000));
      EXPECT_TRUE(user.FirstAnswered) << "the first question closed before it was answered";
      EXPECT_FALSE(user.OpenedWhileAsked) << "opened inside the question's message loop";
      EXPECT_EQ(user.MostAtOnce, 1u) << "a question stacked on the open one";
      EXPECT_EQ(user.Seen.size(), 2u) << "each new document is offered its highlighter once";
      EXPECT_NE(activeAfterHandOver, Form->GetHandle()) << "the question lost the keyboard to the disabled window";
    }
    EXPECT_TRUE(IsOpen(asking));
    EXPECT_EQ(Form->GetMemoControl(-1), Form->GetMemoControl(Form->FindDocMemo(handed))) << "the last one opened is current";
    EXPECT_EQ(Form->GetParamStrings(), L"");
    EXPECT_FALSE(Form->GetParamsTimer()->GetEnabled());
  }
}

// A question answered without the system's box (a message loop of its own that disables no
// window, or none at all) while the command line's files open: the files handed over meanwhile
// are neither opened inside it nor dropped when that run ends.
TEST_F(HandedOverFiles, FilesHandedOverDuringACommandLineRunOpenAfterIt) {
  for (const bool loopWhileAsking : {false, true}) {
    SCOPED_TRACE(loopWhileAsking ? "messages handled while asking" : "answered at once");
    const std::wstring asking = MakeFile(loopWhileAsking ? L"first1.c" : L"first0.c", "int a;\n");
    const std::wstring handed = MakeFile(loopWhileAsking ? L"handed1.txt" : L"handed0.txt", "b\n");
    int asked = 0;
    bool openedWhileAsked = false;
    Answer = [&](const TPromptRequest&) {
      if (++asked == 1) {
        Deliver(handed + L"|");
        if (loopWhileAsking) {
          PumpUntil([] { return false; }, kLongerThanTheTimer);
          openedWhileAsked = IsOpen(handed);
        }
      }
      return mrNo;
    };
    Form->SetParamStrings(asking + L"|");
    Form->GetParamsTimer()->SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return IsOpen(handed); }, 10000)) << "the handed-over file was dropped";
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(openedWhileAsked);
    EXPECT_TRUE(IsOpen(asking));
    EXPECT_EQ(Form->GetParamStrings(), L"");
    Answer = nullptr;
  }
}

}  // namespace
