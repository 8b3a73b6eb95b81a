// The paste-text message (WM_COPYDATA code 1009), which any program may send to a main window:
// its text goes into the current document, over the selection whichever way it was made. Sent
// here from a window of its own to the main window's real window procedure, and from the test
// process to the real program, whose saved file shows where the text went.
#include <string>
#include <vector>

#include "DocumentWindow.h"
#include "EndToEnd.h"
#include "memo/editor/QvMemo.h"

namespace {

constexpr ULONG_PTR kPasteText = 1009;
constexpr LRESULT kAnswer = 2001;

// A plain window of the test that stands for another program sending the message.
class TSender {
 public:
  TSender() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FenwixPasteSender";
    RegisterClassW(&wc);
    FWnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~TSender() { DestroyWindow(FWnd); }
  TSender(const TSender&) = delete;
  TSender& operator=(const TSender&) = delete;

  // The message as another program sends it; the receiver's answer (0 when it did not answer).
  LRESULT Send(HWND To, const std::wstring& Text, DWORD Bytes = DWORD(-1), ULONG_PTR Code = kPasteText) {
    COPYDATASTRUCT data{};
    data.dwData = Code;
    data.cbData = Bytes == DWORD(-1) ? static_cast<DWORD>(Text.size() * sizeof(wchar_t)) : Bytes;
    data.lpData = const_cast<wchar_t*>(Text.c_str());
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(To, WM_COPYDATA, reinterpret_cast<WPARAM>(FWnd), reinterpret_cast<LPARAM>(&data),
                             SMTO_NORMAL, 30000, &answer))
      return 0;
    return static_cast<LRESULT>(answer);
  }

 private:
  HWND FWnd = nullptr;
};

class PasteTextMessage : public DocumentWindow {
 protected:
  TQvMemo& Open(const std::wstring& Name, const std::string& Bytes) {
    EXPECT_TRUE(Form->LoadFile(MakeFile(Name, Bytes), 65001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    if (!memo) throw std::runtime_error("no document");
    return *memo;
  }
  static std::wstring Text(TQvMemo& Memo) {
    std::wstring out;
    TQvMemoStrings* lines = Memo.GetLines();
    for (int i = 0; i < lines->GetCount(); ++i) out += (i ? L"|" : L"") + lines->Get(i);
    return out;
  }
  TSender Sender;
};

TEST_F(PasteTextMessage, TheTextGoesIntoTheCurrentDocumentAtTheCaretOrOverTheSelection) {
  const struct {
    const char* Name;
    int AnchorX, AnchorY, CaretX, CaretY;  // anchor equal to caret: no selection
    bool ReadOnly;
    std::wstring Pasted;
    std::wstring Expected;
  } cases[] = {
      {"at the caret", 2, 0, 2, 0, false, L"XY", L"onXYe|two"},
      {"over a selection made forwards", 1, 0, 3, 1, false, L"Z", L"oZ"},
      {"over a selection made backwards", 3, 1, 1, 0, false, L"Z", L"oZ"},
      {"over a backward selection within one row", 3, 0, 1, 0, false, L"Z", L"oZ|two"},
      {"several rows", 0, 1, 0, 1, false, L"a\r\nb", L"one|a|btwo"},
      {"nothing into a read-only document", 0, 0, 0, 0, true, L"Z", L"one|two"},
  };
  Create().Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TQvMemo& memo = Open(L"doc.txt", "one\r\ntwo");
    memo.SetReadOnly(c.ReadOnly);
    memo.SetCursor(c.CaretX, c.CaretY, false);
    memo.SetSelectionSilent(c.AnchorX, c.AnchorY, c.CaretX, c.CaretY);
    EXPECT_EQ(Sender.Send(Form->GetHandle(), c.Pasted), kAnswer);
    EXPECT_EQ(Text(memo), c.Expected);
    EXPECT_EQ(memo.GetModified(), !c.ReadOnly);
    memo.SetModified(false);
    Form->CloseTab(nullptr, nullptr, &memo);
  }
}

TEST_F(PasteTextMessage, OnlyTheActiveDocumentTakesIt) {
  Create().Show();
  TQvMemo& first = Open(L"first.txt", "first");
  TQvMemo& second = Open(L"second.txt", "second");
  ASSERT_EQ(Form->GetMemoControl(-1), &second);
  second.SetCursor(0, 0, false);
  EXPECT_EQ(Sender.Send(Form->GetHandle(), L"new "), kAnswer);
  EXPECT_EQ(Text(second), L"new second");
  EXPECT_EQ(Text(first), L"first");
}

TEST_F(PasteTextMessage, WithoutADocumentOrWithABrokenRecordNothingHappens) {
  Create().Show();
  const std::wstring pending = Form->GetParamStrings();
  EXPECT_EQ(Sender.Send(Form->GetHandle(), L"lost"), kAnswer) << "no document";
  TQvMemo& memo = Open(L"doc.txt", "one");
  memo.SetCursor(0, 0, false);
  EXPECT_EQ(Sender.Send(Form->GetHandle(), L"odd", 5), kAnswer) << "half a character";
  EXPECT_EQ(Sender.Send(Form->GetHandle(), L"", 0), kAnswer) << "empty";
  EXPECT_EQ(Sender.Send(Form->GetHandle(), L"code", DWORD(-1), 1008), kAnswer) << "another code";
  EXPECT_EQ(Text(memo), L"one");
  EXPECT_EQ(Form->GetParamStrings(), pending) << "no command line either";
}

// The real program, told by another process; its answer to the save question writes the file.
TEST(SingleInstance, AnotherProgramsTextIsPastedIntoTheRealProgramsDocument) {
  testsupport::TempDir dir;
  const std::wstring exe = fenwixtest::PortableCopy(dir);
  ASSERT_FALSE(exe.empty());
  const std::wstring path = dir.File(L"doc.txt");
  ASSERT_TRUE(testsupport::WriteBytes(path, "text\r\n"));
  fenwixtest::TFenwixProcess fenwix;
  ASSERT_TRUE(fenwix.Start(exe));
  HWND main = fenwix.WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(fenwixtest::WaitUntilRegistered(main));

  TSender sender;
  // The file comes as a second start's command line does.
  ASSERT_EQ(sender.Send(main, path + L"|", DWORD(-1), 1001), kAnswer);
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::EditorCount(main) == 1; }, 30000));
  EXPECT_EQ(sender.Send(main, L"pasted "), kAnswer);

  PostMessageW(main, WM_CLOSE, 0, 0);
  HWND question = nullptr;
  ASSERT_TRUE(e2e::WaitUntil([&] {
    const std::vector<HWND> boxes = e2e::TopWindows(fenwix.ProcessID(), L"#32770");
    question = boxes.empty() ? nullptr : boxes.front();
    return question != nullptr;
  })) << "the document was not modified";
  // Closing offers Yes to All and No to All too: a task dialog, whose buttons have ids of their
  // own. Its Yes is clicked.
  HWND yes = nullptr;
  for (HWND child = GetWindow(question, GW_CHILD); child && !yes; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[64] = {};
    GetWindowTextW(child, text, 64);
    std::wstring caption = text;
    std::erase(caption, L'&');
    if (caption == L"Yes") yes = child;
  }
  ASSERT_NE(yes, nullptr) << "no Yes button";
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(yes), BN_CLICKED), reinterpret_cast<LPARAM>(yes));
  EXPECT_EQ(fenwix.WaitForExit(), 0);
  EXPECT_EQ(testsupport::ReadBytes(path), "pasted text\r\n");
}

}  // namespace
