// The sort commands and the save's clean-ups from end to end: keys bound in the program's
// shortcut file sort the real program's document, Ctrl+S writes the sorted bytes, and Ctrl+Z
// then Ctrl+S writes the original bytes again; the [Save] settings clean the text a save
// writes, and the zero-width question is answered by a key. Runs with FENWIX_REAL_KEYS only
// (see EndToEnd.h).
#include "EndToEnd.h"

namespace {

using namespace e2e;

TEST_F(EditorEndToEnd, SortKeysSortTheDocumentAndUndoGivesTheOriginalBytesBack) {
  ASSERT_TRUE(CreateDirectoryW(Dir.File(L"Data").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  File(L"Data\\Fenwix.kb",
       "[DEFAULT]\r\nSortAscAction=Ctrl+Shift+F9\r\nSortDescNumAction=Ctrl+Shift+F10\r\n");
  struct TCase {
    const wchar_t* Key;
    std::string Original, Sorted;
  } cases[] = {
      {L"ctrl+shift+F9", "pear 3\r\napple 20\r\nfig 10\r\nfig 9\r\n",
       "apple 20\r\nfig 9\r\nfig 10\r\npear 3\r\n"},
      {L"ctrl+shift+F10", "3 pear\r\n20 apple\r\n9 fig\r\n10 fig\r\n",
       "20 apple\r\n10 fig\r\n9 fig\r\n3 pear\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Key)));
    const std::string& original = c.Original;
    const std::wstring path = File(L"sort.txt", original);
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    for (const wchar_t* key : {L"ctrl+a", c.Key, L"ctrl+s"}) ASSERT_TRUE(Press(key));
    EXPECT_TRUE(FileBecomes(path, c.Sorted)) << testing::PrintToString(testsupport::ReadBytes(path));
    for (const wchar_t* key : {L"ctrl+z", L"ctrl+s"}) ASSERT_TRUE(Press(key));
    EXPECT_TRUE(FileBecomes(path, original)) << testing::PrintToString(testsupport::ReadBytes(path));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

TEST_F(EditorEndToEnd, SaveSettingsCleanTheTextAndTheZeroWidthQuestionIsAnsweredByAKey) {
  struct TCase {
    const char* Name;
    std::string Settings, Before, After;
    bool Question;
  } cases[] = {
      {"trailing blanks and blank lines", "[Save]\r\nRemoveTrailing=1\r\nRemoveTrailingBlankLines=1\r\n",
       "a  \r\nb\r\n\r\n\r\n", "xa\r\nb", false},
      {"zero-width characters, answered Yes", "[Save]\r\nCheckForZWSP=1\r\n", "a\xE2\x80\x8B" "b\r\n", "xab\r\n", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    File(L"Fenwix.ini", c.Settings);
    const std::wstring path = File(L"clean.txt", c.Before);
    TFenwixProcess fenwix;
    HWND main = StartWith(fenwix, {path});
    ASSERT_NE(main, nullptr);
    if (!HasSaveKey()) GTEST_SKIP() << "the program has no Save key yet";
    // The file was open before in this folder: its caret comes back where it was left.
    ASSERT_TRUE(Press(L"ctrl+Home"));
    ASSERT_TRUE(Type(L"x"));
    ASSERT_TRUE(Keys(L"ctrl+s"));
    if (c.Question) {
      auto question = [&] {
        const std::vector<HWND> boxes = TopWindows(fenwix.ProcessID(), L"#32770");
        return boxes.empty() ? nullptr : boxes.front();
      };
      ASSERT_TRUE(WaitUntil([&] { return question() != nullptr; })) << "no question";
      ASSERT_TRUE(FocusOnDisplay(question()));
      ASSERT_TRUE(Keys(L"Return"));
    }
    EXPECT_TRUE(FileBecomes(path, c.After)) << testing::PrintToString(testsupport::ReadBytes(path));
    EXPECT_EQ(fenwix.CloseAndWait(main), 0);
  }
}

// The backups of path's name in its folder, their contents sorted.
std::vector<std::string> BackupContents(const std::wstring& Folder, const std::wstring& Base, const std::wstring& Ext) {
  std::vector<std::string> out;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + L"\\" + Base + L"_(fenwix_*)" + Ext).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do out.push_back(testsupport::ReadBytes(Folder + L"\\" + fd.cFileName));
  while (FindNextFileW(h, &fd));
  FindClose(h);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(EditorEndToEnd, SaveAllWithBackupsKeepsTheNewestTwo) {
  ASSERT_TRUE(CreateDirectoryW(Dir.File(L"Data").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  File(L"Data\\Fenwix.kb", "[DEFAULT]\r\nSaveAllAction=Ctrl+Shift+F11\r\n");
  File(L"Fenwix.ini", "[Save]\r\nBackup=1\r\nBackupMax=2\r\n");
  const std::wstring path = File(L"kept.txt", "v0\r\n");
  TFenwixProcess fenwix;
  HWND main = StartWith(fenwix, {path});
  ASSERT_NE(main, nullptr);
  std::string text = "v0\r\n";
  for (const wchar_t* digit : {L"1", L"2", L"3"}) {
    ASSERT_TRUE(Press(L"ctrl+Home"));
    ASSERT_TRUE(Type(digit));
    ASSERT_TRUE(Press(L"ctrl+shift+F11"));
    text = static_cast<char>(digit[0]) + text;
    ASSERT_TRUE(FileBecomes(path, text)) << testing::PrintToString(testsupport::ReadBytes(path));
  }
  // Each save kept the contents before it; the oldest backup (the first contents) went.
  std::wstring folder = Dir.File(L"");
  folder.pop_back();
  const std::vector<std::string> want{"1v0\r\n", "21v0\r\n"};
  EXPECT_TRUE(WaitUntil([&] { return BackupContents(folder, L"kept", L".txt") == want; }))
      << testing::PrintToString(BackupContents(folder, L"kept", L".txt"));
  EXPECT_EQ(fenwix.CloseAndWait(main), 0);
}

}  // namespace
