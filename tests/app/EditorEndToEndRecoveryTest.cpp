// The real program killed and started again: what was typed comes back. The autosave's timing
// is shortened through the settings file; the kill goes through the process handle, as a crash
// leaves things (no close, no flush of anything but what the program itself wrote to disk).
#include "EndToEnd.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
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

// The caret on the display, in the document editor's client coordinates.
RECT EditorCaret(HWND Main) { return CaretRect(DocumentEditorOf(Main)); }

// What a file remembers between two starts, each case started with the file on the command line:
// keys of the first start set the caret, close a fold, set a bookmark or switch word wrap on; the
// second start shows the caret where it was, and keys there reach the rows only the restored
// state explains.
TEST_F(EditorEndToEndRecovery, TheCaretAFoldABookmarkAndWordWrapOfAFileSurviveARestart) {
  std::string lines;
  for (int i = 0; i < 8; ++i) lines += "line " + std::to_string(i) + "\r\n";
  std::string longLine;
  for (int i = 0; i < 60; ++i) longLine += (i ? " word" : "word") + std::to_string(10 + i);
  struct TCase {
    const char* Name;
    std::string Before;
    std::vector<const wchar_t*> First;   // keys of the first start
    std::vector<const wchar_t*> Second;  // keys of the second start, before "X" is typed
    std::function<bool(const std::string&)> Saved;
  } cases[] = {
      {"caret", "first\r\nsecond\r\nthird\r\n", {L"Down", L"Down", L"Right", L"Right"}, {},
       [](const std::string& s) { return s == "first\r\nsecond\r\nthXird\r\n"; }},
      // Rows 1 to 3 become a closed fold: two Downs from the top then reach row 4.
      {"fold", lines, {L"ctrl+Home", L"Down", L"shift+Down", L"shift+Down", L"ctrl+shift+KP_Multiply", L"ctrl+Home"},
       {L"Down", L"Down"},
       [](const std::string& s) { return s == "line 0\r\nline 1\r\nline 2\r\nline 3\r\nXline 4\r\nline 5\r\nline 6\r\nline 7\r\n"; }},
      // A bookmark on row 3, the caret back at the top: the next-bookmark key finds the row.
      {"bookmark", lines, {L"ctrl+Home", L"Down", L"Down", L"Down", L"ctrl+F2", L"ctrl+Home"}, {L"F2"},
       [&](const std::string& s) {
         const size_t x = s.find('X');
         if (x == std::string::npos) return false;
         std::string without = s;
         without.erase(x, 1);
         const size_t rowStart = s.rfind('\n', x) + 1;
         return without == lines && without.compare(rowStart, 8, "line 3\r\n") == 0;
       }},
      // Wrapped, Down from the top stays inside the long line.
      {"word wrap", longLine + "\r\nend\r\n", {L"alt+v", L"w", L"ctrl+Home"}, {L"Down"},
       [&](const std::string& s) {
         const size_t x = s.find('X');
         return x != std::string::npos && x > 0 && x < longLine.size() && s.ends_with("\r\nend\r\n") &&
                s.size() == longLine.size() + 8;
       }},
  };
  // The shipped language gives the menu entries their letters.
  ASSERT_NO_FATAL_FAILURE(ShipLanguage());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::wstring path = File(std::wstring(L"kept ") + std::wstring(c.Name, c.Name + strlen(c.Name)) + L".txt", c.Before);
    RECT caret{};
    {
      TFenwixProcess fenwix;
      HWND main = StartWith(fenwix, {path});
      ASSERT_NE(main, nullptr);
      if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
      for (const wchar_t* key : c.First) ASSERT_TRUE(Press(key));
      caret = EditorCaret(main);
      EXPECT_EQ(fenwix.CloseAndWait(main), 0);
    }
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return EditorCaret(main).bottom > 0; }));
    const RECT now = EditorCaret(main);
    EXPECT_EQ(now.left, caret.left) << "the caret shows where it was";
    EXPECT_EQ(now.top, caret.top);
    for (const wchar_t* key : c.Second) ASSERT_TRUE(Press(key));
    ASSERT_TRUE(Type(L"X"));
    ASSERT_TRUE(Press(L"ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return c.Saved(testsupport::ReadBytes(path)); }))
        << testing::PrintToString(testsupport::ReadBytes(path)) << "\nremembered: "
        << testsupport::ReadBytes(Dir.File(L"Data\\FileInfo.xml"));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

// What the recovery folder would give back now: the copy of the one listed document, or nothing
// when the folder lists none with a copy.
std::string ListedCopy(const testsupport::TempDir& Dir) {
  const std::string list = testsupport::ReadBytes(Dir.File(L"temp\\_left.ini"));
  const size_t at = list.find("Name=");
  if (at == std::string::npos || list.find("Copy=-1") == std::string::npos) return std::string();
  const size_t end = list.find("\r\n", at);
  const std::string name = list.substr(at + 5, end - at - 5);
  return testsupport::ReadBytes(Dir.File(L"temp\\" + std::wstring(name.begin(), name.end())));
}

TEST_F(EditorEndToEndRecovery, KillsAtRandomMomentsOfTypingAlwaysRestoreAStateTheDocumentPassed) {
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), QuickAutosave()));
  std::string text = "start\r\n";
  const std::wstring path = File(L"burst.txt", text);
  const unsigned seed = GetTickCount();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TFenwixProcess fenwix;
    // The first round opens the file; later ones restore it after the question.
    ASSERT_TRUE(fenwix.Start(Exe, round == 0 ? std::vector<std::wstring>{path} : std::vector<std::wstring>{}));
    if (round > 0) {
      ASSERT_TRUE(WaitUntil([&] { return Question(fenwix.ProcessID()) != nullptr; }, 20000)) << "no restore question";
      ASSERT_TRUE(FocusOnDisplay(Question(fenwix.ProcessID())));
      ASSERT_TRUE(Keys(L"Return"));
    }
    HWND main = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (main = MainWindowOf(fenwix.ProcessID())) && EditorCount(main) == 1; }, 20000));
    ASSERT_TRUE(FocusOnDisplay(main));
    WaitUntil([] { return false; }, 500);
    if (round == 0 && !HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    if (round > 0) {
      // What came back is saved: the file then holds exactly the restored text.
      ASSERT_TRUE(Press(L"ctrl+s"));
      ASSERT_TRUE(FileBecomes(path, text)) << "restored " << testing::PrintToString(testsupport::ReadBytes(path))
                                           << "\nexpected " << testing::PrintToString(text);
    }
    ASSERT_TRUE(Press(L"ctrl+End"));
    // One character and a completed pass: the restore may never go back beyond it.
    const char first = kLetters[random() % (sizeof(kLetters) - 1)];
    ASSERT_TRUE(Type(std::wstring(1, static_cast<wchar_t>(first))));
    text += first;
    ASSERT_TRUE(WaitUntil([&] { return ListedCopy(Dir) == text; }, 20000)) << "no pass after a pause";
    // Bursts of a few characters with pauses, some long enough for a pass; the kill comes
    // after a random number of them, in a burst or in a pause.
    std::vector<std::string> states{text};
    const int bursts = 1 + static_cast<int>(random() % 4);
    for (int b = 0; b < bursts; ++b) {
      const int n = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < n; ++i) {
        const char ch = kLetters[random() % (sizeof(kLetters) - 1)];
        ASSERT_TRUE(Type(std::wstring(1, static_cast<wchar_t>(ch))));
        text += ch;
        states.push_back(text);
      }
      WaitUntil([] { return false; }, static_cast<DWORD>(random() % 2500));
    }
    ASSERT_TRUE(fenwix.Kill());
    // The folder gives back one of the states typed since the completed pass.
    const std::string copy = ListedCopy(Dir);
    ASSERT_FALSE(copy.empty()) << "no pass ever copied the document";
    ASSERT_NE(std::find(states.begin(), states.end(), copy), states.end())
        << "the copy " << testing::PrintToString(copy) << " is no state the document passed";
    text = copy;
  }
}

TEST_F(EditorEndToEndRecovery, AnEditedShortcutSurvivesARestart) {
  const std::wstring path = File(L"keys.txt", "text\r\n");
  {
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
  std::string kb = testsupport::ReadBytes(Dir.File(L"Data\\Fenwix.kb"));
  const size_t at = kb.find("SaveAction=Ctrl+S");
  if (at == std::string::npos) GTEST_SKIP() << "the program has no Save key yet";
  // The user gives Save another key in the file.
  kb.replace(at, 17, "SaveAction=Shift+Ctrl+F2");
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"Data\\Fenwix.kb"), kb));
  for (const char* round : {"first start after the edit", "second start"}) {
    SCOPED_TRACE(round);
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    const std::string before = testsupport::ReadBytes(path);
    ASSERT_TRUE(Type(L"K"));
    ASSERT_TRUE(Press(L"ctrl+s"));
    WaitUntil([] { return false; }, 500);
    EXPECT_EQ(testsupport::ReadBytes(path), before) << "the old key no longer saves";
    ASSERT_TRUE(Press(L"ctrl+shift+F2"));
    EXPECT_TRUE(FileBecomes(path, "K" + before)) << testing::PrintToString(testsupport::ReadBytes(path));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
    EXPECT_NE(testsupport::ReadBytes(Dir.File(L"Data\\Fenwix.kb")).find("SaveAction=Shift+Ctrl+F2"), std::string::npos)
        << "the close keeps the edited key";
  }
}

}  // namespace
