// The menu bar of the real program from the keyboard: Alt and an entry's letter open a menu of
// the shipped English captions, a second letter runs one of its entries, and the document shows
// the command's result once saved. Runs with FENWIX_REAL_KEYS only (see EndToEnd.h).
#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, AMenuOpenedByAltRunsAnEntryChosenByItsLetter) {
  // The shipped language beside the portable copy gives the entries their letters.
  ASSERT_NO_FATAL_FAILURE(ShipLanguage());
  struct TCase {
    const wchar_t* Keys;  // after the caret went to the start
    std::string Before, After;
  } cases[] = {
      {L"alt+e e", "one\r\ntwo\r\n", "one\r\none\r\ntwo\r\n"},     // Edit, Duplicate line
      {L"alt+e v", "one\r\ntwo\r\n", "two\r\n"},                    // Edit, Remove line
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Keys)));
    const std::wstring path = File(L"menu.txt", c.Before);
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    ASSERT_TRUE(Keys(L"ctrl+Home"));
    ASSERT_TRUE(Keys(c.Keys));
    WaitUntil([] { return false; }, 300);
    ASSERT_TRUE(Keys(L"ctrl+s"));
    EXPECT_TRUE(FileBecomes(path, c.After)) << testing::PrintToString(testsupport::ReadBytes(path));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

}  // namespace
