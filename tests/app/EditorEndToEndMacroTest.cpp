// Macros from end to end: real keys record the quick macro in the real program, the Macro menu
// stops it, Ctrl+M plays it on another row, Ctrl+S writes both rows changed, and one Ctrl+Z
// takes the whole playback back. Runs with FENWIX_REAL_KEYS only (see EndToEnd.h).
#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, AQuickMacroRecordedByKeysPlaysOnAnotherRowAndOneUndoTakesItBack) {
  // The shipped language beside the portable copy gives the Macro menu its letters.
  ASSERT_NO_FATAL_FAILURE(ShipLanguage());
  const std::wstring path = File(L"macro.txt", "one\r\ntwo\r\nthree\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
  ASSERT_TRUE(Press(L"ctrl+Home"));
  ASSERT_TRUE(Press(L"ctrl+shift+r"));
  // Typed text, a selection made by Shift+Left and typed over.
  ASSERT_TRUE(Type(L"ab"));
  ASSERT_TRUE(Press(L"shift+Left"));
  ASSERT_TRUE(Type(L"c"));
  // Ctrl+Shift+R is no command while recording; the Macro menu's Stop entry ends it.
  ASSERT_TRUE(Press(L"ctrl+shift+r"));
  for (const wchar_t* key : {L"alt+m", L"s"}) ASSERT_TRUE(Press(key));
  const std::wstring macro = Dir.File(L"Data\\Macros\\_QuickMacro.mcr");
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(macro.c_str()) != INVALID_FILE_ATTRIBUTES; })) << "the macro was saved";

  for (const wchar_t* key : {L"Down", L"Home", L"ctrl+m", L"ctrl+s"}) ASSERT_TRUE(Press(key));
  EXPECT_TRUE(FileBecomes(path, "acone\r\nactwo\r\nthree\r\n")) << testing::PrintToString(testsupport::ReadBytes(path))
      << testing::PrintToString(testsupport::ReadBytes(macro));
  for (const wchar_t* key : {L"ctrl+z", L"ctrl+s"}) ASSERT_TRUE(Press(key));
  EXPECT_TRUE(FileBecomes(path, "acone\r\ntwo\r\nthree\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
