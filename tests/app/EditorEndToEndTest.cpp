// The real program from end to end: a portable copy of Fenwix.exe is started with files on its
// command line, real X key events (xdotool) type into it, Ctrl+S saves, and the file's bytes
// must be the typed text before the file's own bytes, in the file's own encoding, byte-order
// mark and line breaks. A modified document's close question is the program's real message box,
// answered by keys. A second start's file opens in the first window.
// Real keys need the display's input focus to themselves, so these tests run only where
// FENWIX_REAL_KEYS is set (by hand: app_tests --gtest_filter=EditorEndToEnd.* under Xvfb);
// elsewhere, and where xdotool is missing, they are skipped.
#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, TypedTextIsSavedInTheFilesOwnEncodingAndLineBreaks) {
  const std::string hiW = testsupport::Utf16LE(L"Hi ");
  struct TCase {
    const wchar_t* Name;
    std::vector<std::wstring> Switches;
    std::string Before;
    std::string After;
  } cases[] = {
      {L"utf8.txt", {}, "caf\xC3\xA9\r\nna\xC3\xAFve\r\n", "Hi caf\xC3\xA9\r\nna\xC3\xAFve\r\n"},
      {L"utf8bom.txt", {}, "\xEF\xBB\xBF\xC3\xBC" "ber\r\n", "\xEF\xBB\xBFHi \xC3\xBC" "ber\r\n"},
      {L"utf16.txt", {}, "\xFF\xFE" + testsupport::Utf16LE(L"\u4e2d\u6587\r\nx"),
       "\xFF\xFE" + hiW + testsupport::Utf16LE(L"\u4e2d\u6587\r\nx")},
      {L"ansi.txt", {L"/CP=1252"}, "caf\xE9 \x80\r\n", "Hi caf\xE9 \x80\r\n"},
      {L"sjis.txt", {L"/CP=932"}, "\x93\xFA\x96\x7B\x8C\xEA\r\n", "Hi \x93\xFA\x96\x7B\x8C\xEA\r\n"},
      {L"mixed.txt", {}, "a\r\nb\nc\rd", "Hi a\r\nb\nc\rd"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "file: " << testing::PrintToString(std::wstring(c.Name)));
    std::vector<std::wstring> args = c.Switches;
    args.push_back(File(c.Name, c.Before));
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, args);
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    ASSERT_TRUE(Type(L"Hi "));
    ASSERT_TRUE(Keys(L"ctrl+s"));
    EXPECT_TRUE(FileBecomes(Dir.File(c.Name), c.After)) << testing::PrintToString(testsupport::ReadBytes(Dir.File(c.Name)));
    // Saved: the window closes without a question.
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

// Block editing from the keyboard: Tab over three selected rows indents them as one block,
// Shift+Tab takes the indent back off, and the saved file holds exactly what was shown.
TEST_F(EditorEndToEnd, TabAndShiftTabIndentAndUnindentSelectedRows) {
  const std::wstring path = File(L"block.c", "int main() {\r\nreturn 0;\r\nfoo();\r\n}\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  for (const wchar_t* key : {L"ctrl+Home", L"Down", L"shift+Down", L"shift+Down", L"Tab", L"ctrl+s"}) ASSERT_TRUE(Press(key));
  EXPECT_TRUE(FileBecomes(path, "int main() {\r\n\treturn 0;\r\n\tfoo();\r\n}\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path));
  for (const wchar_t* key : {L"shift+Tab", L"ctrl+s"}) ASSERT_TRUE(Press(key));
  EXPECT_TRUE(FileBecomes(path, "int main() {\r\nreturn 0;\r\nfoo();\r\n}\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

// Overtyping from the keyboard: Insert switches to overwrite, the typed letters replace the
// first two, and undoing both (one step a character) gives the file's original bytes back.
TEST_F(EditorEndToEnd, OvertypedTextUndoesToTheOriginalBytes) {
  const std::wstring path = File(L"over.txt", "abcdef\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"Insert"));
  ASSERT_TRUE(Type(L"XY"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "XYcdef\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  for (const wchar_t* key : {L"ctrl+z", L"ctrl+z", L"ctrl+s"}) ASSERT_TRUE(Press(key));
  EXPECT_TRUE(FileBecomes(path, "abcdef\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

// The question is the program's own message box: the test finds it among the program's windows,
// gives it the display's focus and presses Escape (Cancel) and then Return (its default button,
// Yes).
TEST_F(EditorEndToEnd, ClosingAModifiedDocumentAsksAndTheKeysAnswer) {
  const std::wstring path = File(L"close.txt", "text\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Type(L"Hi "));
  auto question = [&] {
    const std::vector<HWND> boxes = TopWindows(fenwix.ProcessID(), L"#32770");
    return boxes.empty() ? nullptr : boxes.front();
  };

  // The Close command (Ctrl+W) closes the tab, asking first for the modified document.
  ASSERT_TRUE(Keys(L"ctrl+w"));
  ASSERT_TRUE(WaitUntil([&] { return question() != nullptr; })) << "no question";
  ASSERT_TRUE(FocusOnDisplay(question()));
  ASSERT_TRUE(Keys(L"Escape"));
  ASSERT_TRUE(WaitUntil([&] { return question() == nullptr; }));
  EXPECT_EQ(EditorCount(main), 1) << "Cancel keeps the document";
  EXPECT_EQ(testsupport::ReadBytes(path), "text\r\n");

  ASSERT_TRUE(FocusOnDisplay(main));
  ASSERT_TRUE(Keys(L"ctrl+w"));
  ASSERT_TRUE(WaitUntil([&] { return question() != nullptr; })) << "no question";
  ASSERT_TRUE(FocusOnDisplay(question()));
  ASSERT_TRUE(Keys(L"Return"));
  EXPECT_TRUE(WaitUntil([&] { return EditorCount(main) == 0; })) << "Yes closes the tab";
  EXPECT_EQ(testsupport::ReadBytes(path), "Hi text\r\n") << "after saving it";
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEnd, ASecondStartsFileOpensInTheFirstWindow) {
  const std::wstring first = File(L"first.txt", "one\r\n");
  const std::wstring other = File(L"other.txt", "two\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {first});
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(fenwixtest::WaitUntilRegistered(main));

  TFenwixProcess second;
  ASSERT_TRUE(second.Start(Exe, {other}));
  EXPECT_EQ(second.WaitForExit(), 0);
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 2; }));
  if (HasSaveKey()) {
    // The new document is the current one: typing and saving reach its file alone.
    ASSERT_TRUE(FocusOnDisplay(main));
    ASSERT_TRUE(Type(L"Hi "));
    ASSERT_TRUE(Keys(L"ctrl+s"));
    EXPECT_TRUE(FileBecomes(other, "Hi two\r\n"));
    EXPECT_EQ(testsupport::ReadBytes(first), "one\r\n");
  }
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace

