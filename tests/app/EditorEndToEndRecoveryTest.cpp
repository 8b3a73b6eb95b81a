// The real program killed and started again: what was typed comes back. The autosave's timing
// is shortened through the settings file; the kill goes through the process handle, as a crash
// leaves things (no close, no flush of anything but what the program itself wrote to disk).
#include "EndToEnd.h"

#include <string>

namespace {

using namespace e2e;
using EditorEndToEndRecovery = EditorEndToEnd;

// A settings file (UTF-16, as the program keeps it) whose autosave passes come every half
// second once the user has been idle for a second.
std::string QuickAutosave(const std::wstring& More = std::wstring()) {
  return "\xFF\xFE" + testsupport::Utf16LE(L"[EditorMisc]\r\nTempSaveFirstInterval=500\r\nTempSaveBusyInterval=500\r\n"
                                           L"TempSaveIdleInterval=500\r\nTempSaveIdleSeconds=1\r\n" +
                                           More);
}

bool Press(const wchar_t* Key) {
  const bool sent = Keys(Key);
  WaitUntil([] { return false; }, 300);
  return sent;
}

HWND Question(DWORD ProcessID) {
  const std::vector<HWND> boxes = TopWindows(ProcessID, L"#32770");
  return boxes.empty() ? nullptr : boxes.front();
}

// Every modified document listed in the recovery folder has a copy holding Wanted's texts.
bool CopiesHold(const testsupport::TempDir& Dir, const std::vector<std::string>& Wanted) {
  const std::string list = testsupport::ReadBytes(Dir.File(L"temp\\_left.ini"));
  if (list.empty()) return false;
  for (const std::string& w : Wanted) {
    bool found = false;
    for (size_t at = list.find("Name="); at != std::string::npos && !found; at = list.find("Name=", at + 1)) {
      const size_t end = list.find("\r\n", at);
      const std::string name = list.substr(at + 5, end - at - 5);
      std::wstring wide(name.begin(), name.end());
      const std::string bytes = testsupport::ReadBytes(Dir.File(L"temp\\" + wide));
      found = bytes.find(w) != std::string::npos;
    }
    if (!found) return false;
  }
  return true;
}

TEST_F(EditorEndToEndRecovery, TypedTextSurvivesAKillInEachDocumentsEncoding) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), QuickAutosave()));
  const std::string beBefore = "\xFE\xFF" + testsupport::Utf16BE(L"one\r\ntwo");
  const std::wstring be = File(L"be.txt", beBefore);
  const std::wstring w = File(L"w.txt", "caf\xE9\r\n");
  {
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {}, 0);
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    ASSERT_TRUE(Press(L"ctrl+n"));
    ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 1; }));
    ASSERT_TRUE(Type(L"Hi"));
    // The files arrive as a second start's would; the last one opened is the one typed into.
    TFenwixProcess second;
    ASSERT_TRUE(second.Start(Exe, {be}));
    ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 2; }));
    ASSERT_TRUE(FocusOnDisplay(main));
    ASSERT_TRUE(Type(L"Hi "));
    TFenwixProcess third;
    ASSERT_TRUE(third.Start(Exe, {L"/CP=1252", w}));
    ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 3; }));
    ASSERT_TRUE(FocusOnDisplay(main));
    ASSERT_TRUE(Type(L"Hi "));
    // Once the user is idle, a pass copies all three.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return CopiesHold(Dir, {"Hi", "\xFE\xFF" + testsupport::Utf16BE(L"Hi one"), "Hi caf\xE9"});
        },
        20000))
        << testing::PrintToString(testsupport::ReadBytes(Dir.File(L"temp\\_left.ini")));
    ASSERT_TRUE(fenwix.Kill());
  }
  TFenwixProcess fenwix;
  ASSERT_TRUE(fenwix.Start(Exe));
  ASSERT_TRUE(WaitUntil([&] { return Question(fenwix.ProcessID()) != nullptr; }, 20000)) << "no restore question";
  ASSERT_TRUE(FocusOnDisplay(Question(fenwix.ProcessID())));
  ASSERT_TRUE(Keys(L"Return"));
  HWND main = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (main = MainWindowOf(fenwix.ProcessID())) && EditorCount(main) == 3; }));
  ASSERT_TRUE(FocusOnDisplay(main));
  WaitUntil([] { return false; }, 500);
  // The last tab is active: a further key lands where the caret was, and Save writes the file's
  // own encoding.
  ASSERT_TRUE(Type(L"!"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(w, "Hi !caf\xE9\r\n")) << testing::PrintToString(testsupport::ReadBytes(w));
  ASSERT_TRUE(Press(L"ctrl+w"));
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 2; }));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(be, "\xFE\xFF" + testsupport::Utf16BE(L"Hi one\r\ntwo")))
      << testing::PrintToString(testsupport::ReadBytes(be));
  ASSERT_TRUE(Press(L"ctrl+w"));
  ASSERT_TRUE(WaitUntil([&] { return EditorCount(main) == 1; }));
  // The new document came back with its text: the next pass copies it again.
  EXPECT_TRUE(WaitUntil([&] { return CopiesHold(Dir, {"Hi"}); }, 20000));
  fenwix.Kill();
}

TEST_F(EditorEndToEndRecovery, AfterTheSessionEndCopyTheRestoreAsksNothing) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), QuickAutosave(L"TempSaveFirstInterval=600000\r\n")));
  const std::wstring path = File(L"end.txt", "text\r\n");
  {
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    ASSERT_TRUE(Type(L"Hi "));
    PostMessageW(main, WM_QUERYENDSESSION, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ReadBytes(Dir.File(L"temp\\_QueryEndSession.txt")) == "1\r\n"; }));
    ASSERT_TRUE(fenwix.Kill());
  }
  TFenwixProcess fenwix;
  ASSERT_TRUE(fenwix.Start(Exe));
  HWND main = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (main = MainWindowOf(fenwix.ProcessID())) && EditorCount(main) == 1; }, 20000));
  EXPECT_EQ(Question(fenwix.ProcessID()), nullptr);
  ASSERT_TRUE(FocusOnDisplay(main));
  WaitUntil([] { return false; }, 500);
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "Hi text\r\n")) << testing::PrintToString(testsupport::ReadBytes(path));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

TEST_F(EditorEndToEndRecovery, TheCaretAndTheLastSessionSurviveARestart) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"),
                                      "\xFF\xFE" + testsupport::Utf16LE(L"[EditorMisc]\r\nReopenLastDoc=1\r\n")));
  const std::wstring path = File(L"place.txt", "first\r\nsecond\r\nthird\r\n");
  {
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    for (const wchar_t* key : {L"Down", L"Down", L"Right", L"Right"}) ASSERT_TRUE(Press(key));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {}, 1);
  ASSERT_NE(main, nullptr) << "the last session's file did not reopen";
  ASSERT_TRUE(Type(L"X"));
  ASSERT_TRUE(Press(L"ctrl+s"));
  EXPECT_TRUE(FileBecomes(path, "first\r\nsecond\r\nthXird\r\n"))
      << testing::PrintToString(testsupport::ReadBytes(path)) << "\nremembered: "
      << testsupport::ReadBytes(Dir.File(L"Data\\FileInfo.xml"));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
