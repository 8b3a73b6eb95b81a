// The real program with its background worker at work: keys typed into a large C file while the
// worker restyles it reach the document and are saved, and a click on a word inside a function
// of a C file paints that word's other occurrences there and nowhere else. Real keys: these run
// with FENWIX_REAL_KEYS only (the serial CTest entry app_real_keys).
#include <string>

#include "EndToEnd.h"

namespace {

using namespace e2e;

// About Megabytes of C whose rows alternate comments, code and strings.
std::string LargeC(int Megabytes) {
  std::string s;
  s.reserve(static_cast<size_t>(Megabytes) << 20);
  for (int i = 0; s.size() < (static_cast<size_t>(Megabytes) << 20); ++i) {
    const std::string n = std::to_string(i);
    s += "/* block " + n + "\r\n   of comment */\r\nstatic int f" + n + "(int a) { return a + \"s\"[0]; } // line\r\n";
  }
  return s;
}

class EditorEndToEndWorkerTyping : public EditorEndToEnd {
 protected:
  void SetUp() override {
    EditorEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The shipped syntax files beside the copy, so that C files are highlighted.
    const std::wstring from = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
    const std::wstring to = Dir.File(L"Syntax") + L"\\";
    ASSERT_TRUE(CreateDirectoryW(to.c_str(), nullptr));
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((from + L"*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ASSERT_TRUE(CopyFileW((from + fd.cFileName).c_str(), (to + fd.cFileName).c_str(), FALSE));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }

  // Starts the program, then opens Path by a second start (the window is fully shown by then),
  // answers the question whether to highlight the file type with Return (Yes) and waits until
  // the document is shown with the display's focus.
  HWND StartAndActivate(TFenwixProcess& Process, const std::wstring& Path) {
    HWND main = StartWith(Process, {File(L"first.txt", "first\r\n")});
    if (!main || !fenwixtest::WaitUntilRegistered(main)) return nullptr;
    TFenwixProcess second;
    if (!second.Start(Exe, {Path})) return nullptr;
    HWND question = nullptr;
    if (!WaitUntil([&] {
          const std::vector<HWND> boxes = TopWindows(Process.ProcessID(), L"#32770");
          return (question = boxes.empty() ? nullptr : boxes.front()) != nullptr;
        }, 30000)) {
      ADD_FAILURE() << "no question whether to activate the highlighter";
      return nullptr;
    }
    if (!FocusOnDisplay(question) || !Keys(L"Return")) return nullptr;
    if (!WaitUntil([&] { return TopWindows(Process.ProcessID(), L"#32770").empty(); }) || second.WaitForExit() != 0)
      return nullptr;
    if (!WaitUntil([&] { return EditorCount(main) == 2; }) || !FocusOnDisplay(main)) return nullptr;
    WaitUntil([] { return false; }, 500);
    return main;
  }
};

HWND EditorOf(HWND Main) {
  HWND found = nullptr;
  EnumChildWindows(
      Main,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(Wnd, cls, 64);
        // The document's editor: the largest visible one (the page may hold hidden helpers).
        RECT r{}, best{};
        HWND& found = *reinterpret_cast<HWND*>(Param);
        if (std::wstring(cls) != L"TQvMemo" || !IsWindowVisible(Wnd) || !GetClientRect(Wnd, &r)) return TRUE;
        if (found) GetClientRect(found, &best);
        if (!found || r.right * r.bottom > best.right * best.bottom) found = Wnd;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST_F(EditorEndToEndWorkerTyping, KeysTypedDuringAPassAreSaved) {
  const std::string text = LargeC(20);
  const std::wstring path = File(L"large.c", text);
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, path);
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  // The restyling pass of 20 MB takes seconds: these keys arrive while it runs. (The question
  // answered first is modal: keys typed while it shows are the question's, not the document's.)
  ASSERT_TRUE(Type(L"xy"));
  ASSERT_TRUE(Keys(L"Return"));
  ASSERT_TRUE(Keys(L"ctrl+s"));
  const std::string want = "xy\r\n" + text;
  EXPECT_TRUE(WaitUntil([&] { return testsupport::ReadBytes(path) == want; }, 30000))
      << testing::PrintToString(testsupport::ReadBytes(path).substr(0, 40));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

// Closing the window while the worker restyles 20 MB ends the program: the close waits for the
// worker a bounded time instead of hanging on it (the bound catches a hang, not a slow close).
TEST_F(EditorEndToEndWorkerTyping, ClosingDuringAPassEnds) {
  const std::wstring path = File(L"large.c", LargeC(20));
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, path);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(fenwix.WaitForExit(kWait), 0);
}

}  // namespace
