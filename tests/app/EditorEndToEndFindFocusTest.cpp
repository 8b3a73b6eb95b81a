// A find started from the search panel never changes the document: Enter in the find box finds
// and leaves the focus in the box, so a second Enter finds on instead of typing a line break over
// the match; the panel's Next button does the same; Enter in the replace box replaces one match
// at a time; Esc returns to the editor, which then types over the match it shows selected.
#include "EndToEnd.h"

namespace {

using namespace e2e;

// How many pixels of the editor's client area have the colour of a selected text's background
// in the rows of a 16-pixel band from Top: the selection shows there.
int SelectedPixels(const TScreenShot& Shot, int Top, int Bottom) {
  int n = 0;
  for (int y = std::max(Top, 0); y < std::min(Bottom, Shot.Height); ++y)
    for (int x = 0; x < Shot.Width; ++x) {
      const uint32_t px = Shot.At(x, y);
      const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      // A selection (of an editor without the focus too) is drawn in a colour, unlike the white
      // or cream background and the grey text.
      if (std::max({r, g, b}) - std::min({r, g, b}) > 30) ++n;
    }
  return n;
}

TEST_F(EditorEndToEnd, EnterInTheFindBoxFindsOnAndNeverTypesIntoTheDocument) {
  const std::string text = "wrap one\r\nwrap two\r\nwrap three\r\nwrap four\r\n";
  const std::wstring path = File(L"focus.txt", text);
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  HWND editor = DocumentEditorOf(main);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Press(L"ctrl+f"));
  ASSERT_TRUE(WaitUntil([&] { return ChildWith(main, L"Button", L"Next") != nullptr; })) << "no find bar";
  ASSERT_TRUE(Type(L"wrap"));
  // Enter twice: the second finds the second "wrap" (row 2) and types nothing.
  ASSERT_TRUE(Press(L"Return"));
  ASSERT_TRUE(Press(L"Return"));
  WaitUntil([] { return false; }, 500);
  // The screen shows the match selected on the second row, none on the first.
  const TScreenShot shot = ShootClient(editor);
  ASSERT_FALSE(shot.Pixels.empty());
  SaveShot(shot, Dir.File(L"after-two-enters.bmp"));
  // Rows are 15 pixels high at the default font.
  EXPECT_EQ(SelectedPixels(shot, 0, 15), 0) << "row 1 selected";
  EXPECT_GT(SelectedPixels(shot, 15, 30), 100) << "row 2 shows no selection";
  EXPECT_EQ(SelectedPixels(shot, 30, 60), 0) << "rows 3 or 4 selected";
  ASSERT_TRUE(Press(L"ctrl+s"));
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(testsupport::ReadBytes(path), text) << "the second Enter changed the document";

  // The Next button finds on as well and leaves the focus where typing cannot reach the text.
  ASSERT_TRUE(ClickOn(ChildWith(main, L"Button", L"Next")));
  ASSERT_TRUE(Type(L"q"));
  // Esc: back in the editor, which types over the match the last find selected (row 3).
  ASSERT_TRUE(Press(L"Escape"));
  EXPECT_TRUE(WaitUntil([&] { return ChildWith(main, L"Button", L"Next") == nullptr; })) << "the bar stays";
  ASSERT_TRUE(Type(L"X"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "wrap one\r\nwrap two\r\nX three\r\nwrap four\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEnd, EnterInTheReplaceBoxReplacesOneMatchAtATimeAndKeepsTheFocus) {
  const std::wstring path = File(L"replace-focus.txt", "wrap one\r\nwrap two\r\nwrap three\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"ctrl+r"));
  ASSERT_TRUE(WaitUntil([&] { return ChildWith(main, L"Button", L"Replace") != nullptr; })) << "no replace bar";
  ASSERT_TRUE(Type(L"wrap"));
  ASSERT_TRUE(Press(L"Tab"));
  ASSERT_TRUE(Type(L"W"));
  // The first Enter finds; each further one replaces the match and finds the next.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Press(L"Return"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "W one\r\nW two\r\nwrap three\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

namespace {

using namespace e2e;

// Past the last match, Enter in the find box and in the quick find bar asks before the search
// goes on from the document's start, as [Search] ContinueMessage has it by default.
TEST_F(EditorEndToEnd, FindNextAsksBeforeItWrapsAroundTheDocument) {
  const std::wstring path = File(L"wrap.txt", "wrap one\r\nwrap two\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  for (const wchar_t* how : {L"quick", L"Return"}) {
    SCOPED_TRACE(how);
    const bool quick = std::wstring(how) == L"quick";
    ASSERT_TRUE(Press(quick ? L"ctrl+e" : L"ctrl+f"));
    if (quick) {
      HWND editor = DocumentEditorOf(main);
      ASSERT_TRUE(WaitUntil([&] { return ChildWith(editor, L"Button", L" W") != nullptr; })) << "no quick find bar";
      how = L"Return";
    } else {
      ASSERT_TRUE(WaitUntil([&] { return ChildWith(main, L"Button", L"Next") != nullptr; })) << "no find bar";
    }
    ASSERT_TRUE(Type(L"wrap"));
    if (!quick) {
      ASSERT_TRUE(Press(L"Return"));
    }
    ASSERT_TRUE(Press(how));
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(TopWindows(fenwix.ProcessID(), L"#32770").empty()) << "asked before the end";
    ASSERT_TRUE(Press(how));
    std::vector<HWND> questions;
    ASSERT_TRUE(WaitUntil([&] { return !(questions = TopWindows(fenwix.ProcessID(), L"#32770")).empty(); }))
        << "wrapped around without a question";
    ASSERT_TRUE(FocusOnDisplay(questions.front()));
    ASSERT_TRUE(Press(L"Escape"));
    ASSERT_TRUE(WaitUntil([&] { return TopWindows(fenwix.ProcessID(), L"#32770").empty(); }));
    ASSERT_TRUE(FocusOnDisplay(main));
    ASSERT_TRUE(Press(L"Escape"));
    ASSERT_TRUE(Press(L"ctrl+Home"));
  }
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
