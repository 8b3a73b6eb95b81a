// Finding and replacing in the real program from the keyboard and the mouse: the find bar opened
// with Ctrl+F, a word typed and found with Enter, then overtyped once Esc returned to the editor; F3 and Shift+F3 with the case
// and pattern toggles clicked where they show and the wrap-around question answered by a key;
// the replace bar's Replace clicked three times and the last replacement undone; quick find
// typed into and left with Esc. Each step ends in the saved file's bytes.
#include "EndToEnd.h"

namespace {

using namespace e2e;

bool Checked(HWND Button) { return SendMessageW(Button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

TEST_F(EditorEndToEnd, FindBarFindsTheTypedWordAndTheTypedLetterReplacesIt) {
  const std::wstring path = File(L"find.txt", "cat dog Cat\r\ndog cat\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"ctrl+f"));
  ASSERT_TRUE(WaitUntil([&] { return ChildWith(main, L"Button", L"Next") != nullptr; })) << "no find bar";
  ASSERT_TRUE(Type(L"cat"));
  ASSERT_TRUE(Press(L"Return"));
  // The find leaves the focus in the find box; Esc closes the bar and returns to the editor.
  ASSERT_TRUE(Press(L"Escape"));
  ASSERT_TRUE(Type(L"X"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "X dog Cat\r\ndog cat\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));

  // F3 finds on without case: "Cat". With the case toggle down the search starts anew from the
  // end: Shift+F3 finds "cat" of the last row; once more, nothing is left above it, and the wrap
  // question, answered Yes by key, finds it again from the end.
  ASSERT_TRUE(Press(L"F3"));
  ASSERT_TRUE(Type(L"Y"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "X dog Y\r\ndog cat\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  ASSERT_TRUE(Press(L"ctrl+f"));
  HWND caseToggle = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (caseToggle = ChildWith(main, L"Button", L"Ab")) != nullptr; }));
  ASSERT_TRUE(ClickOn(caseToggle));
  EXPECT_TRUE(Checked(caseToggle));
  ASSERT_TRUE(Press(L"shift+F3"));
  EXPECT_TRUE(TopWindows(fenwix.ProcessID(), L"#32770").empty());
  ASSERT_TRUE(Press(L"shift+F3"));
  std::vector<HWND> questions;
  ASSERT_TRUE(WaitUntil([&] { return !(questions = TopWindows(fenwix.ProcessID(), L"#32770")).empty(); }))
      << "no wrap-around question";
  ASSERT_TRUE(FocusOnDisplay(questions.front()));
  ASSERT_TRUE(Press(L"Return"));
  ASSERT_TRUE(WaitUntil([&] { return TopWindows(fenwix.ProcessID(), L"#32770").empty(); }));
  ASSERT_TRUE(FocusOnDisplay(main));
  ASSERT_TRUE(Press(L"ctrl+f"));
  ASSERT_TRUE(Press(L"Escape"));
  ASSERT_TRUE(Type(L"Z"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "X dog Y\r\ndog Z\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));

  // From the document's start, with the pattern toggle down, "d.g" finds "dog".
  ASSERT_TRUE(Press(L"ctrl+Home"));
  ASSERT_TRUE(Press(L"ctrl+f"));
  HWND regexToggle = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (regexToggle = ChildWith(main, L"Button", L".*")) != nullptr; }));
  ASSERT_TRUE(ClickOn(regexToggle));
  EXPECT_TRUE(Checked(regexToggle));
  ASSERT_TRUE(Press(L"ctrl+f"));
  ASSERT_TRUE(Press(L"End"));
  ASSERT_TRUE(Press(L"shift+Home"));
  ASSERT_TRUE(Type(L"d.g"));
  ASSERT_TRUE(Press(L"Return"));
  ASSERT_TRUE(Press(L"Escape"));
  ASSERT_TRUE(Type(L"W"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "X W Y\r\ndog Z\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEnd, ReplaceClickedThriceReplacesTwiceAndUndoTakesTheLastBack) {
  const std::wstring path = File(L"replace.txt", "aa aa aa\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"ctrl+r"));
  HWND replace = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (replace = ChildWith(main, L"Button", L"Replace")) != nullptr; }));
  ASSERT_TRUE(Type(L"aa"));
  ASSERT_TRUE(Press(L"Tab"));
  ASSERT_TRUE(Type(L"b"));
  // The first click finds, each further one replaces the match and finds the next.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ClickOn(replace));
  // The focus stays in the replace box; Esc returns to the editor, where Ctrl+Z undoes.
  ASSERT_TRUE(Press(L"Escape"));
  ASSERT_TRUE(Press(L"ctrl+z"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "b aa aa\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEnd, QuickFindSelectsAsYouTypeAndEscLeavesTheMatchToTypeOver) {
  const std::wstring path = File(L"quick.txt", "one two three\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"ctrl+e"));
  HWND editor = DocumentEditorOf(main);
  ASSERT_TRUE(WaitUntil([&] { return ChildWith(editor, L"Button", L" W") != nullptr; })) << "no quick find bar";
  const TScreenShot withBar = ShootClient(editor);
  ASSERT_TRUE(Type(L"thr"));
  ASSERT_TRUE(Press(L"Escape"));
  EXPECT_TRUE(WaitUntil([&] { return ChildWith(editor, L"Button", L" W") == nullptr; })) << "the bar stays";
  ASSERT_TRUE(Type(L"T"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "one two Tee\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  // The bar showed at the editor's top right: its first rows differed from the editor's look now.
  const TScreenShot without = ShootClient(editor);
  int differing = 0;
  for (int x = withBar.Width / 2; x < withBar.Width; ++x)
    for (int y = 2; y < 20; ++y) differing += withBar.At(x, y) != without.At(x, y);
  EXPECT_GT(differing, 50);
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
