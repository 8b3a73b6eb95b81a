// The real program's dialogs and questions from end to end, by real X keys: a new document
// saved through the real save dialog with a typed name, a file opened through the real open
// dialog, an encoding chosen from the Format menu by keys, and the question about a file
// changed by another program, asked when the window is entered again and answered by key.
// Like the other end-to-end tests these run only with FENWIX_REAL_KEYS (CTest entries app_real_keys_N).
#include "EndToEnd.h"

namespace {

using namespace e2e;

bool Press(const wchar_t* Key) {
  const bool sent = Keys(Key);
  WaitUntil([] { return false; }, 300);
  return sent;
}

class EditorEndToEndDialogs : public EditorEndToEnd {
 protected:
  HWND Dialog(TFenwixProcess& Process) {
    const std::vector<HWND> found = TopWindows(Process.ProcessID(), L"#32770");
    return found.empty() ? nullptr : found.front();
  }
  // Waits for the program's dialog and gives it the display's focus.
  bool FocusDialog(TFenwixProcess& Process) {
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = Dialog(Process)) != nullptr; })) return false;
    WaitUntil([] { return false; }, 500);
    return FocusOnDisplay(dialog);
  }
  // Types a path into the focused dialog's name box, replacing what it shows, and accepts. A
  // backslash goes as its key: inside xdotool's quoted text it would quote the quote.
  bool EnterPath(const std::wstring& Path) {
    if (!Press(L"ctrl+a")) return false;
    std::wstring run;
    for (wchar_t c : Path) {
      if (c != L'\\') {
        run += c;
        continue;
      }
      if ((!run.empty() && !Type(run)) || !Keys(L"backslash")) return false;
      run.clear();
    }
    return (run.empty() || Type(run)) && Press(L"Return");
  }
};

TEST_F(EditorEndToEndDialogs, ANewDocumentIsSavedUnderTheNameTypedIntoTheDialog) {
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {}, 0);
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"ctrl+n"));
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 1; }));
  ASSERT_TRUE(Type(L"Hi"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  ASSERT_TRUE(FocusDialog(fenwix)) << "no save dialog";
  const std::wstring path = Dir.File(L"typed.txt");
  ASSERT_TRUE(EnterPath(path));
  EXPECT_TRUE(FileBecomes(path, "Hi")) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndDialogs, TheOpenDialogOpensATypedPathAndTheFormatMenuChangesTheEncoding) {
  const std::wstring path = File(L"opened.txt", "abc");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {}, 0);
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"ctrl+o"));
  ASSERT_TRUE(FocusDialog(fenwix)) << "no open dialog";
  ASSERT_TRUE(EnterPath(path));
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 1; })) << "the file did not open";
  ASSERT_TRUE(FocusOnDisplay(main));
  WaitUntil([] { return false; }, 300);
  // Format, Encoding, the sixth entry (UTF-16 big-endian with its mark).
  ASSERT_TRUE(Press(L"alt+o"));
  ASSERT_TRUE(Press(L"Right"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Press(L"Return"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "\xFE\xFF" + testsupport::Utf16BE(L"abc")))
      << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndDialogs, AFileChangedElsewhereIsAskedAboutWhenTheWindowIsEnteredAgain) {
  const struct {
    const wchar_t* Name;
    const wchar_t* Answer;  // the key: Return presses Yes (the first button), Tab Return No
    std::string Saved;      // after typing "X" and saving
  } cases[] = {
      {L"yes.txt", L"Return", "Xdisk"},
      {L"no.txt", L"Tab Return", "Xold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.Name)));
    const std::wstring path = File(c.Name, "old");
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    ASSERT_TRUE(testsupport::WriteBytes(path, "disk"));
    // A newer time than the program remembers.
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
    t.QuadPart += 60ull * 10000000ull;
    ft = {t.LowPart, t.HighPart};
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    // Leave the window for one of this process and come back.
    HWND other = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    WaitUntil([] { return false; }, 500);
    ASSERT_TRUE(FocusOnDisplay(other));
    WaitUntil([] { return false; }, 500);
    ASSERT_TRUE(FocusOnDisplay(main));
    DestroyWindow(other);
    ASSERT_TRUE(FocusDialog(fenwix)) << "no question";
    ASSERT_TRUE(Keys(c.Answer));
    ASSERT_TRUE(WaitUntil([&] { return Dialog(fenwix) == nullptr; }));
    ASSERT_TRUE(FocusOnDisplay(main));
    WaitUntil([] { return false; }, 300);
    ASSERT_TRUE(Type(L"X"));
    ASSERT_TRUE(Press(L"ctrl+s"));
    EXPECT_TRUE(FileBecomes(path, c.Saved)) << testing::PrintToString(testsupport::ReadBytes(path));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

}  // namespace
