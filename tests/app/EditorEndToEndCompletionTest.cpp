// Completion as a user meets it in the real program: in a page, "<a " typed by real keys opens
// the attribute list once typing pauses, "hr" narrows it to href, Enter puts it in and Ctrl+S
// saves it; in a Python file a word further down completes what was typed. Real keys: these run
// with FENWIX_REAL_KEYS only.
#include <string>
#include <vector>

#include "EndToEnd.h"

namespace {

using namespace e2e;

using EditorEndToEndCompletion = EditorEndToEndWithSyntax;

// The completion popup of the program: a shown popup window of the editor's process with a
// list inside, or nullptr.
HWND ShownCompletionList(DWORD ProcessID, HWND Editor) {
  const RECT editor = [&] {
    RECT r{};
    GetWindowRect(Editor, &r);
    return r;
  }();
  for (HWND w : TopWindows(ProcessID, L"TPopupWindow")) {
    if (!IsWindowVisible(w)) continue;
    RECT r{};
    GetWindowRect(w, &r);
    // The popup opens over the editor's text, at the caret; other popups (the map's frame)
    // stand beside it.
    const bool inside = r.left >= editor.left && r.right <= editor.right && r.top >= editor.top && r.bottom <= editor.bottom;
    if (inside && GetWindow(w, GW_CHILD) != nullptr) return w;
  }
  return nullptr;
}

TEST_F(EditorEndToEndCompletion, AnAttributeTypedInAPageIsCompletedAndSaved) {
  TFenwixProcess fenwix;
  const std::wstring path = File(L"page.html", "<html>\r\n<body>\r\n\r\n</body>\r\n</html>\r\n");
  HWND main = StartAndActivate(fenwix, path);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(FocusOnDisplay(main));
  if (!HasSaveKey()) GTEST_SKIP() << "no Save command on Ctrl+S";
  HWND editor = nullptr;
  ASSERT_TRUE(Keys(L"ctrl+Home Down Down"));
  ASSERT_TRUE(WaitUntil([&] { return (editor = CaretEditor(main)) != nullptr; })) << "no editor has the caret";

  // "<" opens the tag list once typing pauses; "a" narrows it, the blank closes it and, inside
  // the tag, opens the attributes of "a".
  ASSERT_TRUE(Type(L"<"));
  EXPECT_TRUE(WaitUntil([&] { return ShownCompletionList(fenwix.ProcessID(), editor) != nullptr; }))
      << "no tag list after \"<\"";
  ASSERT_TRUE(Type(L"a "));
  HWND list = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (list = ShownCompletionList(fenwix.ProcessID(), editor)) != nullptr; }))
      << "no attribute list after \"<a \"";
  ASSERT_TRUE(Type(L"hr"));
  WaitUntil([] { return false; }, 500);
  ASSERT_NE(ShownCompletionList(fenwix.ProcessID(), editor), nullptr) << "the list closed while \"hr\" was typed";
  KeepShot(ShootClient(list), L"completion-href.bmp", Dir);
  KeepShot(ShootClient(editor), L"completion-page.bmp", Dir);
  // The editor kept the focus (the list never takes it): the caret is still the editor's.
  EXPECT_EQ(CaretEditor(main), editor);

  ASSERT_TRUE(Keys(L"Return"));
  // The attribute's value list may follow the pick once typing pauses; Escape closes it.
  WaitUntil([] { return false; }, 900);
  ASSERT_TRUE(Keys(L"Escape ctrl+s"));
  const bool saved = WaitUntil([&] { return testsupport::ReadBytes(path).find("<a href") != std::string::npos; });
  EXPECT_TRUE(saved) << "saved: " << testsupport::ReadBytes(path);
  // Nothing typed was lost: one "<", one "a", and the rows around stay as they were.
  const std::string bytes = testsupport::ReadBytes(path);
  EXPECT_EQ(bytes.rfind("<html>\r\n<body>\r\n<a href", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("\r\n</body>\r\n</html>\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndCompletion, AWordOfTheFileCompletesWhatWasTyped) {
  // Word completion on, as a user sets it in the settings.
  File(L"Fenwix.ini", UnicodeIni("[EditorMisc]\r\nWordCompletion=1\r\n"));
  TFenwixProcess fenwix;
  const std::wstring path = File(L"tool.py", "\r\n\r\ndef serve(document_root):\r\n    return document_root\r\n");
  HWND main = StartAndActivate(fenwix, path);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(FocusOnDisplay(main));
  if (!HasSaveKey()) GTEST_SKIP() << "no Save command on Ctrl+S";
  HWND editor = nullptr;
  ASSERT_TRUE(Keys(L"ctrl+Home"));
  ASSERT_TRUE(WaitUntil([&] { return (editor = CaretEditor(main)) != nullptr; })) << "no editor has the caret";
  ASSERT_TRUE(Type(L"docu"));
  ASSERT_TRUE(Keys(L"ctrl+space"));
  HWND list = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (list = ShownCompletionList(fenwix.ProcessID(), editor)) != nullptr; }))
      << "no list after Ctrl+Space";
  KeepShot(ShootClient(list), L"completion-word.bmp", Dir);
  ASSERT_TRUE(Keys(L"Return"));
  WaitUntil([] { return false; }, 900);
  ASSERT_TRUE(Keys(L"Escape ctrl+s"));
  const std::string expected = "document_root\r\n\r\ndef serve(document_root):\r\n    return document_root\r\n";
  EXPECT_TRUE(FileBecomes(path, expected)) << "saved: " << testsupport::ReadBytes(path);
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
