// Folding in the real program from end to end: rows selected by Shift+Down become a user fold
// by the fold-from-selection key, which closes it; a real click on its glyph in the gutter shows
// the rows again and a second click hides them. The caret's place on screen tells which rows
// show; the saved bytes tell which rows the typed characters went into. Runs with
// FENWIX_REAL_KEYS only (see EndToEnd.h).
#include "EndToEnd.h"

namespace {

using namespace e2e;

bool Press(const wchar_t* Key) {
  const bool sent = Keys(Key);
  WaitUntil([] { return false; }, 300);
  return sent;
}

bool Mouse(const std::wstring& Args) {
  const bool sent = RunXdotool(Args);
  WaitUntil([] { return false; }, 300);
  return sent;
}

// The caret in screen coordinates (empty when the program shows none).
RECT ScreenCaret(HWND Main) {
  HWND editor = DocumentEditorOf(Main);
  RECT r = CaretRect(editor);
  MapWindowPoints(editor, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(EditorEndToEnd, UserFoldByKeyAndItsGlyphHideAndShowTheRows) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::wstring path = File(L"fold.txt", text);
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";

  ASSERT_TRUE(Press(L"ctrl+End"));
  const int end = ScreenCaret(main).top;  // the last row's place with every row shown
  ASSERT_TRUE(Press(L"ctrl+Home"));
  const int row0 = ScreenCaret(main).top;
  ASSERT_TRUE(Press(L"Down"));
  const RECT row1 = ScreenCaret(main);
  const int h = row1.top - row0;  // the row height (the caret may be lower than its row)
  ASSERT_GT(h, 0);
  // Rows 1 to 3 selected, made a fold and closed: rows 2 and 3 hide under the head.
  ASSERT_TRUE(Press(L"shift+Down"));
  ASSERT_TRUE(Press(L"shift+Down"));
  ASSERT_TRUE(Press(L"ctrl+shift+KP_Multiply"));
  EXPECT_EQ(row1.top, ScreenCaret(main).top) << "the caret stays on the fold's head";
  ASSERT_TRUE(Press(L"ctrl+End"));
  EXPECT_EQ(end - 2 * h, ScreenCaret(main).top) << "two rows are hidden";
  ASSERT_TRUE(Press(L"ctrl+Home"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Press(L"Down"));
  EXPECT_EQ(row1.top + h, ScreenCaret(main).top);
  ASSERT_TRUE(Type(L"A"));  // into row 4, the row shown below the head

  // The glyph sits in the gutter's fold column, just left of the text of the head row.
  const std::wstring glyph = std::to_wstring(row1.left - 9) + L" " + std::to_wstring((row1.top + row1.bottom) / 2);
  ASSERT_TRUE(Mouse(L"mousemove " + glyph));
  ASSERT_TRUE(Mouse(L"click 1"));
  ASSERT_TRUE(Press(L"ctrl+End"));
  EXPECT_EQ(end, ScreenCaret(main).top) << "every row shows again";
  ASSERT_TRUE(Press(L"ctrl+Home"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Type(L"B"));  // into row 2, shown again

  ASSERT_TRUE(Mouse(L"click 1"));
  ASSERT_TRUE(Press(L"ctrl+End"));
  EXPECT_EQ(end - 2 * h, ScreenCaret(main).top) << "the second click hides the rows again";
  ASSERT_TRUE(Press(L"ctrl+Home"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Press(L"Down"));
  ASSERT_TRUE(Type(L"C"));

  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "line 0\r\nline 1\r\nBline 2\r\nline 3\r\nCAline 4\r\nline 5\r\nline 6\r\nline 7\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
