// The Format menu's case commands from the keyboard in the real program: the menu opened with
// Alt and its letter, the Case submenu reached by the arrow keys from its neighbour, UPPER CASE
// chosen by its letter, then undone with Ctrl+Z. Each step ends in the saved file's bytes. Runs
// with FENWIX_REAL_KEYS only (see EndToEnd.h).
#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, UpperCaseFromTheFormatMenuAndCtrlZTakesItBack) {
  // The shipped language beside the portable copy gives the entries their letters.
  ASSERT_NO_FATAL_FAILURE(ShipLanguage());
  const std::wstring path = File(L"case.txt", "one two\r\nthree\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Keys(L"ctrl+Home shift+End"));
  // Format (Alt+O), Case (C), UPPER CASE (U).
  ASSERT_TRUE(Keys(L"alt+o c u"));
  WaitUntil([] { return false; }, 300);
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "ONE TWO\r\nthree\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  ASSERT_TRUE(Press(L"ctrl+z"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "one two\r\nthree\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
