// The real program with its background worker on a large C file: keys typed while the worker
// restyles the document reach the saved file exactly, and closing the window while the worker
// is in the middle of a pass ends the program promptly. Real keys: these run with
// FENWIX_REAL_KEYS only (the serial CTest entry app_real_keys).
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

std::wstring Caption(HWND Wnd) {
  wchar_t text[512] = {};
  GetWindowTextW(Wnd, text, 512);
  return text;
}

class EditorEndToEndWorker : public EditorEndToEnd {
 protected:
  void SetUp() override {
    EditorEndToEnd::SetUp();
    if (IsSkipped()) return;
    // The shipped syntax files beside the copy, so that the C file is highlighted.
    const std::wstring from = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
    CreateDirectoryW(Dir.File(L"Syntax").c_str(), nullptr);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((from + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        CopyFileW((from + fd.cFileName).c_str(), Dir.File(std::wstring(L"Syntax\\") + fd.cFileName).c_str(), FALSE);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
};

TEST_F(EditorEndToEndWorker, KeysTypedDuringAPassAreSavedExactly) {
  const std::string text = LargeC(20);
  const std::wstring path = File(L"large.c", text);
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  // The read is over when the caption names the file; the worker's first pass starts then.
  ASSERT_TRUE(WaitUntil([&] { return Caption(main).find(L"large.c") != std::wstring::npos; }, 60000));
  // The highlighter is offered and the document settles after the read: the focus comes back
  // to the window before the keys.
  WaitUntil([] { return false; }, 2000);
  ASSERT_TRUE(FocusOnDisplay(main));
  WaitUntil([] { return false; }, 500);
  ASSERT_TRUE(Type(L"x = 1; "));
  ASSERT_TRUE(Keys(L"ctrl+s"));
  EXPECT_TRUE(WaitUntil([&] { return testsupport::ReadBytes(path) == "x = 1; " + text; }, 60000))
      << "saved " << testsupport::ReadBytes(path).size() << " bytes of " << text.size() + 7 << ", starting "
      << testing::PrintToString(testsupport::ReadBytes(path).substr(0, 40));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndWorker, ClosingDuringAPassEnds) {
  const std::wstring path = File(L"large.c", LargeC(20));
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  // The program ends (within the start guard's wait) instead of hanging on the worker.
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
