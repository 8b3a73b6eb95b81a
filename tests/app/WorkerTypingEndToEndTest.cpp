// The real program with its background worker at work: keys typed into a large C file while the
// worker restyles it reach the document and are saved, and a click on a word inside a function
// of a C file paints that word's other occurrences there and nowhere else. Real keys: these run
// with FENWIX_REAL_KEYS only (the CTest entries app_real_keys_N).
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

using EditorEndToEndWorkerTyping = EditorEndToEndWithSyntax;

TEST_F(EditorEndToEndWorkerTyping, KeysTypedDuringAPassAreSaved) {
  const std::string text = LargeC(20);
  const std::wstring path = File(L"large.c", text);
  TFenwixProcess fenwix;
  HWND main = StartAndActivate(fenwix, path, 30000);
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
  HWND main = StartAndActivate(fenwix, path, 30000);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(fenwix.WaitForExit(kWait), 0);
}

}  // namespace
