// The caret, selection, line and marked-row commands from end to end: their default keys (and a
// key bound in the shortcut file) change the real program's document, Ctrl+S writes the bytes,
// and the system caret stands on the row a mark jump reached. Runs with FENWIX_REAL_KEYS only
// (see EndToEnd.h).
#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, MarkedRowsAreReachedByF2AndTheCaretShowsThere) {
  const std::wstring path = File(L"marks.txt", "one\r\ntwo\r\nthree\r\nfour\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);
  // Marks on rows 1 and 3, then back to the start.
  for (const wchar_t* key : {L"ctrl+Home", L"Down", L"ctrl+F2", L"Down", L"Down", L"ctrl+F2", L"ctrl+Home"})
    ASSERT_TRUE(Press(key));
  const RECT top = CaretRect(editor);
  ASSERT_TRUE(Press(L"F2"));
  const RECT first = CaretRect(editor);
  const int rowHeight = first.top - top.top;
  EXPECT_GT(rowHeight, 0) << "the caret went down to the first mark";
  ASSERT_TRUE(Type(L"X"));
  ASSERT_TRUE(Press(L"F2"));
  EXPECT_EQ(top.top + 3 * rowHeight, CaretRect(editor).top) << "the second mark is row 3";
  EXPECT_EQ(top.left, CaretRect(editor).left) << "a jump lands at the row's start";
  ASSERT_TRUE(Type(L"Y"));
  // Past the last mark the search starts again at the top.
  ASSERT_TRUE(Press(L"F2"));
  EXPECT_EQ(first.top, CaretRect(editor).top);
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "one\r\nXtwo\r\nthree\r\nYfour\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEnd, WordLineAndSelectionKeysChangeTheDocument) {
  ASSERT_TRUE(CreateDirectoryW(Dir.File(L"Data").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  File(L"Data\\Fenwix.kb", "[DEFAULT]\r\nUppercaseAction=Ctrl+Shift+F9\r\n");
  const std::wstring path = File(L"words.txt",
                                 "alpha beta gamma\r\none two three\r\nf(abc) x\r\nfirst\r\nsecond\r\nthird\r\n"
                                 "join\r\n  me\r\nup case\r\ndrop me\r\nend\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> steps = {
      // The next word goes, then the previous one.
      {L"ctrl+Home ctrl+Delete", L"A"},
      {L"End ctrl+BackSpace", L"Z"},
      // The word, the brace pair's content: replaced by what is typed.
      {L"Down Home Right Right Right Right Right shift+alt+w", L"X"},
      {L"Down Home Right Right Right shift+alt+b", L"Q"},
      // "first" moves down twice and up once.
      {L"Down shift+F12 shift+F12 shift+F11", nullptr},
      {L"Down Down ctrl+j", nullptr},
      // The row selected, then upper case by the key the shortcut file binds.
      {L"Down shift+alt+l ctrl+shift+F9", nullptr},
      {L"Home shift+alt+l", L"K"},
  };
  for (const auto& [keys, text] : steps) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(keys)));
    ASSERT_TRUE(Press(keys));
    if (text) {
      ASSERT_TRUE(Type(text));
    }
  }
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "A beta Z\r\none X three\r\nf(Q) x\r\nsecond\r\nfirst\r\nthird\r\njoin me\r\n"
                                "UP CASE\r\nKend\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
