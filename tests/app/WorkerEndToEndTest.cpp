// The real program with its background worker on a large C file: closing the window while the
// worker is in the middle of a pass ends the program. Real keys: these run with
// FENWIX_REAL_KEYS only (the CTest entries app_real_keys_N).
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

TEST_F(EditorEndToEndWorker, ClosingDuringAPassEnds) {
  const std::wstring path = File(L"large.c", LargeC(20));
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  // The program ends (within the start guard's wait) instead of hanging on the worker.
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
