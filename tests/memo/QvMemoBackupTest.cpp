// Saving with backups: the previous file's bytes become the newest backup, the oldest backups
// beyond the limit go (by the stamp in their names, never a file that only looks like one), and
// no failure of a copy, a write or a deletion costs the file or an older backup. Also the
// clean-ups a save runs, each its own undo step (the final line break among them), and the
// autosave that has nothing to write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/FileUtils.h"

using memotest::NewMemo;
using testsupport::ReadBytes;
using testsupport::Utf16LE;
using testsupport::WriteBytes;

namespace {

// These tests run SaveDocument against real files in a temporary folder and compare the bytes on
// disk, the backup names, the modified flag and the number of undo steps. EditedDocument sets up
// the usual start, "old" on disk and "new" in the editor, so after a save the two texts tell the
// backup from the file. Failures are produced by replacing entries of the shared table behind
// SaveFileOps, which TOpsScope puts back. The later tests pass false as the first argument, make
// no backups and look at the clean-ups and the final line break.
SYSTEMTIME Stamp(int day, int hour, int minute, int second, int ms) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

// Returns the names of plain files only; the attribute test also drops the "." and ".." entries. A
// folder that cannot be listed gives an empty result.
std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::wstring n = fd.cFileName;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  // FindFirstFileW promises no order, and the callers compare the whole list with a fixed one.
  std::sort(out.begin(), out.end());
  return out;
}

// Replaced file operations for one test; the defaults again afterwards.
struct TOpsScope {
  // SaveFileOps returns a reference to one table for all editors. The copy taken here is written
  // back by the destructor, also when a failed ASSERT leaves the test early.
  TOpsScope() : Saved(TQvMemo::SaveFileOps()) {}
  ~TOpsScope() { TQvMemo::SaveFileOps() = Saved; }
  TMemoSaveFileOps Saved;
};

// Message boxes answered and counted.
struct TMessages {
  TMessages() {
    // The answerer holds this object's address, so the object must stay where it is until its
    // destructor reinstates the previous answerer.
    FBefore = SetPromptAnswerer([this](const TPromptRequest&) {
      ++Count;
      return mrOk;
    });
  }
  ~TMessages() { SetPromptAnswerer(FBefore); }
  int Count = 0;

 private:
  TPromptAnswerer FBefore;
};

// A document on doc.txt ("old" on disk), edited to "new".
std::unique_ptr<TQvMemo> EditedDocument(const std::wstring& file) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_TRUE(WriteBytes(file, "old"));
  auto m = NewMemo();
  m->GetLines()->LoadFromFile(file, true);
  // The text was loaded through the line store, so the editor is given its path and a clear
  // modified flag here.
  m->SetFilePath(file);
  m->SetModified(false);
  m->SetTextCursor(0, 0, true);
  // With everything selected, the insertion replaces "old" as a whole and leaves the caret behind
  // "new".
  m->SelectAll(true);
  m->InsertSelection(L"new");
  EXPECT_TRUE(m->GetModified());
  return m;
}

TEST(SaveBackups, TheOldBytesBecomeTheNewestBackupAndTheOldestGo) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"doc.txt");
  // Five backups, two of them in the same second: by their milliseconds 9 is older than 10
  // although "10" sorts first as text.
  const std::vector<SYSTEMTIME> stamps = {Stamp(1, 9, 0, 0, 0), Stamp(2, 9, 0, 5, 10), Stamp(2, 9, 0, 5, 9),
                                          Stamp(3, 12, 30, 0, 0), Stamp(4, 8, 0, 0, 500)};
  std::vector<std::wstring> backups;
  for (const SYSTEMTIME& t : stamps) {
    backups.push_back(TQvMemo::BackupFileName(dir.Path(), L"doc", L".txt", false, t));
    ASSERT_TRUE(WriteBytes(backups.back(), "b"));
  }
  // Files that only match the name mask, and another document's backup.
  const std::wstring stray = dir.File(L"doc_(fenwix_not a stamp).txt");
  // The name starts with "doc" as well and its stamp is older than most of the others, so a match
  // by prefix alone would make it an early candidate for deletion.
  const std::wstring other =
      TQvMemo::BackupFileName(dir.Path(), L"doc2", L".txt", false, Stamp(1, 1, 1, 1, 1));
  ASSERT_TRUE(WriteBytes(stray, "s"));
  ASSERT_TRUE(WriteBytes(other, "o"));
  auto m = EditedDocument(file);
  // The new backup counts towards the limit: 5 + 1 = 6, so the three oldest go and those of the
  // 3rd and 4th remain beside the new one.
  m->SetMaxBackupFiles(3);
  ASSERT_TRUE(m->SaveDocument(true, false, false, false, L"", false, false));
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_FALSE(m->GetModified());
  std::vector<std::wstring> list;
  // The list comes oldest first, which is why the new backup is expected at index 2.
  ASSERT_TRUE(TQvMemo::ListBackupFiles(dir.Path(), L"doc", L".txt", false, list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], backups[3]);
  EXPECT_EQ(list[1], backups[4]);
  EXPECT_EQ(ReadBytes(list[2]), "old") << "the newest backup holds the previous bytes";
  // The contents are compared, not just the presence, so a stray file that was overwritten would
  // fail as well.
  EXPECT_EQ(ReadBytes(stray), "s");
  EXPECT_EQ(ReadBytes(other), "o");
}

TEST(SaveBackups, NamesAndTheirStamps) {
  struct TCase {
    std::wstring Name;
    bool BackupExt;
    bool IsBackup;
  };
  // The rules these names cover: letter case does not matter, ".bak" must be there exactly when
  // BackupExt is set, and a stamp needs a real date and a milliseconds part of 0 to 999 with at
  // least one digit.
  const std::vector<TCase> cases = {
      {L"doc_(fenwix_2024-03-05 14.07.09.42).txt", false, true},
      {L"DOC_(fenwix_2024-03-05 14.07.09.0).TXT", false, true},
      {L"doc_(fenwix_2024-03-05 14.07.09.42).txt.bak", true, true},
      {L"doc_(fenwix_2024-03-05 14.07.09.42).txt.bak", false, false},
      {L"doc_(fenwix_2024-03-05 14.07.09.42).txt", true, false},
      {L"doc_(fenwix_2024-13-05 14.07.09.42).txt", false, false},
      {L"doc_(fenwix_2024-03-05 14.07.09.1000).txt", false, false},
      {L"doc_(fenwix_x).txt", false, false},
      {L"doc_(fenwix_2024-03-05 14.07.09.).txt", false, false},
  };
  for (const TCase& c : cases) {
    long long stamp = 0;
    EXPECT_EQ(TQvMemo::ParseBackupStamp(c.Name, L"doc", L".txt", c.BackupExt, stamp), c.IsBackup)
        << std::string(c.Name.begin(), c.Name.end());
  }
  // Milliseconds are written without padding, 42 as "42" and 0 as "0", while the hour gets two
  // digits. Sorting names as text would therefore put 10 before 9.
  EXPECT_EQ(TQvMemo::BackupFileName(L"C:\\d", L"doc", L".txt", false, Stamp(5, 14, 7, 9, 42)),
            L"C:\\d\\doc_(fenwix_2026-03-05 14.07.09.42).txt");
  // A folder that already ends in a backslash gets no second one, and without an extension ".bak"
  // directly follows the bracket.
  EXPECT_EQ(TQvMemo::BackupFileName(L"C:\\d\\", L"README", L"", true, Stamp(5, 4, 7, 9, 0)),
            L"C:\\d\\README_(fenwix_2026-03-05 04.07.09.0).bak");
}

// Every failure leaves the file's bytes, the document modified and the older backups.
TEST(SaveBackups, FailuresCostNothing) {
  struct TCase {
    const char* Name;
    bool FailCopy, FailWrite;
  };
  // One operation fails at a time; in the write case the copy is the real one.
  for (const TCase& c : {TCase{"copy", true, false}, TCase{"write", false, true}}) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir dir;
    const std::wstring file = dir.File(L"doc.txt");
    const std::wstring older =
        TQvMemo::BackupFileName(dir.Path(), L"doc", L".txt", false, Stamp(1, 1, 1, 1, 1));
    ASSERT_TRUE(WriteBytes(older, "older"));
    auto m = EditedDocument(file);
    // A save that went through would delete the older backup under this limit, so its survival
    // shows that nothing is deleted when the save fails.
    m->SetMaxBackupFiles(1);
    // Created anew in each round, so the failing copy of the first case is gone before the second
    // begins.
    TOpsScope scope;
    TMessages messages;
    if (c.FailCopy)
      TQvMemo::SaveFileOps().Copy = [](const std::wstring&, const std::wstring&) { return false; };
    if (c.FailWrite) TQvMemo::SaveFileOps().Write = [](const std::wstring&) { return false; };
    EXPECT_FALSE(m->SaveDocument(true, false, false, false, L"", false, false));
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_TRUE(m->GetModified());
    // No new backup may remain, not even in the write case, where copying works. "doc.txt" comes
    // first because "." sorts before "_", and the + 1 skips the backslash after the folder.
    EXPECT_EQ(Names(dir.Path()),
              (std::vector<std::wstring>{L"doc.txt", older.substr(dir.Path().size() + 1)}));
    EXPECT_EQ(ReadBytes(older), "older");
  }
}

TEST(SaveBackups, ADeletionThatFailsLeavesOneBackupMoreAndTheSaveStands) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"doc.txt");
  const std::wstring older =
      TQvMemo::BackupFileName(dir.Path(), L"doc", L".txt", false, Stamp(1, 1, 1, 1, 1));
  ASSERT_TRUE(WriteBytes(older, "older"));
  auto m = EditedDocument(file);
  // The limit asks for the older backup to be deleted; as Delete refuses, two backups are left
  // instead of one.
  m->SetMaxBackupFiles(1);
  TOpsScope scope;
  TQvMemo::SaveFileOps().Delete = [](const std::wstring&) { return false; };
  EXPECT_TRUE(m->SaveDocument(true, false, false, false, L"", false, false));
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_FALSE(m->GetModified());
  std::vector<std::wstring> list;
  TQvMemo::ListBackupFiles(dir.Path(), L"doc", L".txt", false, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(ReadBytes(list[0]), "older");
  EXPECT_EQ(ReadBytes(list[1]), "old");
}

TEST(SaveBackups, FoldersExtensionsAndLimits) {
  struct TCase {
    const char* Name;
    std::wstring FileName;  // in the test's folder
    std::wstring Folder;    // the backup folder argument ("<abs>" for an absolute one)
    bool BackupExt;
    int Max;
    std::wstring BackupDir;  // where the backup is expected, relative to the test's folder
    int Backups;             // how many are expected there
  };
  const std::vector<TCase> cases = {
      {"beside the file", L"doc.txt", L"", false, 3, L"", 1},
      {"an absolute folder", L"doc.txt", L"<abs>", false, 3, L"abs", 1},
      {"a relative folder made on the first save", L"doc.txt", L"backup", false, 3, L"backup", 1},
      {"two relative levels, the first missing: no backup", L"doc.txt", L"a\\b", false, 3, L"a\\b", 0},
      {"with .bak, a limit below one keeps one", L"doc.txt", L"", true, 0, L"", 1},
      {"a name without extension", L"README", L"", false, 3, L"", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir dir;
    // Only the absolute folder exists beforehand. The save creates "backup" itself, but "a\b"
    // would need two levels.
    CreateDirectoryW(dir.File(L"abs").c_str(), nullptr);
    const std::wstring file = dir.File(c.FileName);
    auto m = EditedDocument(file);
    m->SetMaxBackupFiles(c.Max);
    const std::wstring folder = c.Folder == L"<abs>" ? dir.File(L"abs") : c.Folder;
    // Two saves with an edit between: the first backup holds "old", the second "new".
    ASSERT_TRUE(m->SaveDocument(true, c.BackupExt, false, false, folder, false, false));
    // The caret stands behind "new", so the text becomes "newx" and the document is modified again
    // for the second save.
    m->InsertSelection(L"x");
    // Names carry the time to the millisecond; the pause keeps the two saves from asking for the
    // same name.
    Sleep(5);
    ASSERT_TRUE(m->SaveDocument(true, c.BackupExt, false, false, folder, false, false));
    // The list is looked up by base and extension apart: "doc.txt" gives ".txt" and 7 - 4 = 3
    // characters, "doc"; "README" gives an empty extension and stays whole.
    const std::wstring name = c.FileName, ext = ExtractFileExt(name),
                       base = name.substr(0, name.size() - ext.size());
    const std::wstring where = c.BackupDir.empty() ? dir.Path() : dir.File(c.BackupDir);
    std::vector<std::wstring> list;
    TQvMemo::ListBackupFiles(where, base, ext, c.BackupExt, list);
    // Two saves make at most two backups, and a limit below one counts as one: Max 3 gives min(3,
    // 2) = 2, Max 0 gives min(1, 2) = 1.
    const int want = c.Backups == 0 ? 0 : std::min(std::max(c.Max, 1), 2);
    ASSERT_EQ(static_cast<int>(list.size()), want);
    // The last entry is the second save's backup, also under a limit of one, where the first has
    // been deleted by then.
    if (want > 0) {
      EXPECT_EQ(ReadBytes(list.back()), "new");
    }
    if (want > 1) {
      EXPECT_EQ(ReadBytes(list.front()), "old");
    }
    // A name ends with the stamp's bracket only if neither the file's extension nor ".bak" follows
    // it.
    for (const std::wstring& b : list) EXPECT_EQ(b.back() == L')', ext.empty() && !c.BackupExt);
    // ReadBytes gives "<missing>" for a file that is not there; the document must exist even where
    // no backup could be made.
    EXPECT_NE(ReadBytes(file), "<missing>");
  }
}

TEST(SaveBackups, AMissingFolderWithADriveIsReportedAndTheSaveGoesOn) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"doc.txt");
  auto m = EditedDocument(file);
  std::wstring reported;
  m->SetOnBackupError([&](TObject*, const std::wstring& path) { reported = path; });
  // Unlike the relative folder above, a missing absolute one is not created: its path goes to the
  // event, and the save still returns true.
  ASSERT_TRUE(m->SaveDocument(true, false, false, false, dir.File(L"missing"), false, false));
  EXPECT_EQ(reported, dir.File(L"missing"));
  // The backup must not land beside the document as a substitute for the missing folder.
  EXPECT_EQ(Names(dir.Path()), std::vector<std::wstring>{L"doc.txt"});
  EXPECT_EQ(ReadBytes(file), "new");
}

TEST(SaveBackups, ASilentAutosaveOfUnchangedTextWritesNothing) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"doc.txt");
  // The text comes from the constructor and was never on disk, so the file can only exist if a
  // save wrote it.
  auto m = NewMemo(L"text");
  m->SetFilePath(file);
  m->SetModified(false);
  // False here means that nothing was written, not that an operation failed. The call below
  // differs only in the silent argument.
  EXPECT_FALSE(m->SaveDocument(true, false, true, false, L"", true, false));
  EXPECT_EQ(ReadBytes(file), "<missing>");
  EXPECT_TRUE(m->SaveDocument(true, false, false, false, L"", true, false)) << "not silent: written";
  EXPECT_EQ(ReadBytes(file), "text");
}

TEST(SaveBackups, CleanUpsAreUndoStepsOfTheirOwn) {
  struct TCase {
    const char* Name;
    bool Silent, Binary, Always;
    std::string Want;
    int Steps;
  };
  // The four steps traced: the tab becomes four spaces, the spaces after "a" go, the two empty
  // rows at the end go, and "A" is removed from "bA". What is left is "    a", a break and "b".
  const std::vector<TCase> cases = {
      {"a save by the user", false, false, false, "    a\r\nb", 4},
      {"a silent save", true, false, false, "\ta  \r\nbA\r\n\r\n", 0},
      {"binary mode (rows written as they are)", false, true, false, "\ta  bA", 0},
      {"silent, clean-ups asked for", true, false, true, "    a\r\nb", 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir dir;
    auto m = NewMemo(L"\ta  \r\nbA\r\n\r\n");
    m->SetTabSize(4);
    m->SetFilePath(dir.File(L"doc.txt"));
    m->SetSaveTabsAsSpaces(true);
    m->SetSaveWithoutTrailingSpaces(true);
    m->SetSaveWithoutTrailingBlankLines(true);
    m->SetSaveAndRemoveCharacters(true);
    // The characters to remove are given as decimal codes; 65 is "A".
    m->SetRemoveCharsString(L"65");
    // Binary mode writes the rows without breaks between them, so the two empty rows leave no
    // trace in the file.
    if (c.Binary) m->SetBinaryMode(true);
    ASSERT_TRUE(m->SaveDocument(false, false, c.Silent, false, L"", false, c.Always));
    if (c.Binary) m->SetBinaryMode(false);
    EXPECT_EQ(ReadBytes(dir.File(L"doc.txt")), c.Want);
    EXPECT_EQ(m->GetUndoList()->GetCount(), c.Steps);
  }
}

// EditorConfig's insert_final_newline: a save of a text whose last line is not empty ends the
// file with the document's own line break in its own encoding, and the document holds the empty
// last line it wrote (an undo step). Trimming trailing blank lines leaves that break, and saving
// again changes nothing. False or not given leaves the bytes as they were.
TEST(SaveBackups, AFinalLineBreakIsTheDocumentsOwn) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    const wchar_t* Value;
    bool TrimBlankLines;
    std::string Want;
    int Steps;
  };
  // The byte order marks of UTF-16 little-endian and UTF-8; a text loaded with one must be saved
  // with it.
  const std::string u16 = "\xFF\xFE", bom8 = "\xEF\xBB\xBF";
  const std::vector<TCase> cases = {
      {"CR LF, UTF-8", bom8 + "a\r\nb\xC3\xA9", L"true", false, bom8 + "a\r\nb\xC3\xA9\r\n", 1},
      {"LF, UTF-8", "a\nb\xC3\xA9", L"true", false, "a\nb\xC3\xA9\n", 1},
      {"CR", "a\rb", L"true", false, "a\rb\r", 1},
      {"mixed, mostly LF", "a\nb\rc\nd", L"true", false, "a\nb\rc\nd\n", 1},
      {"CR LF, UTF-16", u16 + Utf16LE(L"a\r\n\u0416"), L"true", false, u16 + Utf16LE(L"a\r\n\u0416\r\n"), 1},
      {"LF, UTF-16", u16 + Utf16LE(L"a\n\u0416"), L"true", false, u16 + Utf16LE(L"a\n\u0416\n"), 1},
      {"already ends with a break", "a\r\nb\r\n", L"true", false, "a\r\nb\r\n", 0},
      {"an empty text stays empty", "", L"true", false, "", 0},
      {"trimmed blank lines keep the break", "a\r\n\r\n\r\n", L"true", true, "a\r\n", 1},
      {"trimmed, no blank line", "a\r\nb", L"true", true, "a\r\nb\r\n", 1},
      {"trimmed, one break", "a\r\n", L"true", true, "a\r\n", 0},
      {"false adds nothing", "a\r\nb", L"false", false, "a\r\nb", 0},
      {"false keeps a final break", "a\r\nb\r\n", L"false", false, "a\r\nb\r\n", 0},
      {"not given", "a\nb", L"", false, "a\nb", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir dir;
    const std::wstring file = dir.File(L"doc.txt");
    ASSERT_TRUE(WriteBytes(file, c.Bytes));
    auto m = NewMemo();
    m->GetLines()->LoadFromFile(file, true);
    m->SetFilePath(file);
    m->SetModified(false);
    // With both options on, the empty rows go down to the single one that stands for the final
    // break. "a" with three breaks becomes "a" with one in a single step, not a removal followed
    // by an insertion.
    m->SetSaveWithoutTrailingBlankLines(c.TrimBlankLines);
    m->SetEdCfg_InsertFinalNewline(c.Value);
    // The second save finds the last row empty and must add neither bytes nor an undo step.
    for (int save = 0; save < 2; ++save) {
      SCOPED_TRACE(save == 0 ? "first save" : "saved again");
      ASSERT_TRUE(m->SaveDocument(false, false, false, false, L"", false, false));
      EXPECT_EQ(ReadBytes(file), c.Want);
      EXPECT_EQ(m->GetUndoList()->GetCount(), c.Steps);
      // The added break is part of what was saved, so its undo step must not leave the document
      // modified.
      EXPECT_FALSE(m->GetModified());
    }
    // The document reads as the file does.
    auto reread = NewMemo();
    // Reading the file into a second editor shows that the break is in the document as well, not
    // just in the bytes written.
    reread->GetLines()->LoadFromFile(file, true);
    EXPECT_EQ(memotest::JoinedRows(*m), memotest::JoinedRows(*reread));
  }
}

TEST(SaveBackups, TheFinalLineBreakIsUndoneAndRedoneAndLeavesTheCaret) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"doc.txt");
  ASSERT_TRUE(WriteBytes(file, "ab\ncd"));
  auto m = NewMemo();
  m->GetLines()->LoadFromFile(file, true);
  m->SetFilePath(file);
  m->SetModified(false);
  m->SetEdCfg_InsertFinalNewline(L"true");
  m->SetTextCursor(1, 1, true);
  // A selection over the line end, from column 1 of row 0 to the caret, so the snapshot would show
  // if the save moved either end.
  m->SetSelectionSilent(1, 0, 1, 1);
  const memotest::TEditSnapshot before = memotest::Snap(*m);
  ASSERT_TRUE(m->SaveDocument(false, false, false, false, L"", false, false));
  // The expected state is the earlier one with only the rows replaced, so caret and selection are
  // compared unchanged. The bar after "cd" stands for the new empty third row.
  memotest::TEditSnapshot saved = before;
  saved.Rows = L"ab|cd|";
  EXPECT_EQ(memotest::Snap(*m), saved) << memotest::Show(memotest::Snap(*m));

  // Undo puts the caret where the break had been added, at the end of "cd", and not back at column
  // 1. The text then differs from the file, so the document counts as modified until Redo restores
  // the saved state.
  m->Undo();
  EXPECT_EQ(memotest::JoinedRows(*m), L"ab|cd");
  EXPECT_EQ(m->GetCurX(), 2);
  EXPECT_EQ(m->GetCurY(), 1);
  EXPECT_TRUE(m->GetModified());
  m->Redo();
  EXPECT_EQ(memotest::JoinedRows(*m), L"ab|cd|");
  EXPECT_FALSE(m->GetModified());
  // After Redo the last row is empty again, so this save adds no second break.
  ASSERT_TRUE(m->SaveDocument(false, false, false, false, L"", false, false));
  EXPECT_EQ(ReadBytes(file), "ab\ncd\n");
}

}  // namespace
