/*
 * Runs the file helpers against real files and folders, with a temporary folder made inside each
 * test. Files get short known contents, so a size or the bytes read back tell which file a name
 * now refers to. Expected results come from fixed tables, from the Windows API or from a second
 * helper. Many steps build on the state left by the one before, so their order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "TestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"

namespace {

// The stream is local and ends with the call, so callers can rename, delete or replace the file
// straight afterwards.
void MakeFile(const std::wstring& name, const std::string& bytes = "x") {
  TFileStream s(name, fmCreate);
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Sorted because the file system promises no order; the expected lists must therefore be written
// in sorted order too.
std::vector<std::wstring> Names(const std::vector<TSearchRec>& entries) {
  std::vector<std::wstring> names;
  for (const auto& e : entries) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileUtils, ExistenceTellsFilesFromFolders) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"a.txt");
  MakeFile(file);
  struct {
    std::wstring name;
    bool file, folder;
  } cases[] = {
      {file, true, false},
      {dir.Path(), false, true},
      {dir.Path() + L"\\", false, true},
      {dir.File(L"missing"), false, false},
      {dir.File(L"*.txt"), false, false},
      {L"", false, false},
  };
  // The mask case would match a.txt in a search, yet it must count as neither file nor folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.name));
    EXPECT_EQ(FileExists(c.name), c.file);
    EXPECT_EQ(DirectoryExists(c.name), c.folder);
  }
}

TEST(FileUtils, FoldersAreMadeAndRemoved) {
  testsupport::TempDir dir;
  const std::wstring deep = dir.File(L"a\\b\\c");
  EXPECT_FALSE(CreateDir(deep)) << "CreateDir makes one level only";
  EXPECT_TRUE(ForceDirectories(deep + L"\\"));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep)) << "an existing folder is fine";
  EXPECT_FALSE(ForceDirectories(L""));

  MakeFile(dir.File(L"file"));
  EXPECT_FALSE(ForceDirectories(dir.File(L"file\\sub"))) << "a file stands in the way";

  EXPECT_FALSE(RemoveDir(dir.File(L"a"))) << "not empty";
  // Only the innermost folder goes. Its parents stay, so the one-level CreateDir that failed at
  // the start now succeeds, and fails again once the folder exists.
  EXPECT_TRUE(RemoveDir(deep));
  EXPECT_TRUE(CreateDir(deep));
  EXPECT_FALSE(CreateDir(deep));
}

TEST(FileUtils, DeleteAndRename) {
  testsupport::TempDir dir;
  const std::wstring a = dir.File(L"a.txt"), b = dir.File(L"b.txt");
  MakeFile(a, "first");
  MakeFile(b, "second");
  // The contents differ in length, 5 bytes against 6, so a size of 6 after the refused rename
  // shows that the target kept its own data.
  EXPECT_FALSE(RenameFile(a, b)) << "an existing target is not overwritten";
  EXPECT_EQ(FileSizeOf(b), 6);
  EXPECT_TRUE(DeleteFile(b));
  EXPECT_FALSE(DeleteFile(b));
  // Works now because the target name was freed by the delete; the size of 5 then identifies the
  // moved file.
  EXPECT_TRUE(RenameFile(a, b));
  EXPECT_FALSE(FileExists(a));
  EXPECT_EQ(FileSizeOf(b), 5);
  EXPECT_EQ(FileSizeOf(a), -1);
  EXPECT_EQ(FileSizeOf(dir.Path()), -1) << "a folder has no file size";
}

TEST(FileUtils, AgeAttributesAndTempFolder) {
  testsupport::TempDir dir;
  const std::wstring name = dir.File(L"aged.txt");
  MakeFile(name);

  // 2001-02-03 04:05:06 UTC on the file.
  SYSTEMTIME st{};
  st.wYear = 2001, st.wMonth = 2, st.wDay = 3, st.wHour = 4, st.wMinute = 5, st.wSecond = 6;
  FILETIME written;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &written));
  {
    // FILE_WRITE_ATTRIBUTES is enough to set times, and the two null pointers leave creation and
    // access time alone. The handle shares nothing, so it is closed before the helpers look at the
    // file.
    HANDLE h = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    CloseHandle(h);
  }
  FILETIME age{};
  ASSERT_TRUE(FileAge(name, age));
  EXPECT_EQ(CompareFileTime(&age, &written), 0);

  // FileTimeToLocalFileTime applies the present offset from UTC, not the one in force on the
  // file's date, so the expected value follows that rule as well.
  FILETIME localFt;
  SYSTEMTIME local;
  FileTimeToLocalFileTime(&written, &localFt);
  FileTimeToSystemTime(&localFt, &local);
  TDateTime when = 0;
  ASSERT_TRUE(FileAge(name, when));
  // The tolerance is in days: 1e-6 is roughly 0.09 seconds.
  EXPECT_NEAR(when, SystemTimeToDateTime(local), 1e-6);
  // Day 36925 counted from 1899-12-30 is 2001-02-03, and 04:05:06 is about 0.17 of a day.
  EXPECT_NEAR(when, 36925.17, 1.0) << "2001-02-03, give or take the time zone";
  EXPECT_FALSE(FileAge(dir.File(L"missing"), when));

  EXPECT_EQ(FileSetAttr(name, faReadOnly | faHidden), 0);
  // Masked, because the file may carry other attributes, such as the archive bit.
  EXPECT_EQ(FileGetAttr(name) & (faReadOnly | faHidden | faDirectory), faReadOnly | faHidden);
  EXPECT_FALSE(DeleteFile(name)) << "read-only";
  // Clearing read-only is what lets the same delete succeed next.
  EXPECT_EQ(FileSetAttr(name, faNormal), 0);
  EXPECT_TRUE(DeleteFile(name));
  EXPECT_EQ(FileGetAttr(name), -1);
  EXPECT_NE(FileSetAttr(name, faNormal), 0);
  EXPECT_NE(FileGetAttr(dir.Path()) & faDirectory, 0);

  const std::wstring temp = GetTempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), L'\\');
  EXPECT_TRUE(DirectoryExists(temp));
}

TEST(FileUtils, ListingByMaskAndAttributes) {
  testsupport::TempDir dir;
  MakeFile(dir.File(L"one.txt"), "12345");
  MakeFile(dir.File(L"two.txt"));
  MakeFile(dir.File(L"three.log"));
  MakeFile(dir.File(L"hidden.txt"));
  SetFileAttributesW(dir.File(L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // A folder whose name fits the file mask, so that only the attribute argument can keep it out.
  CreateDir(dir.File(L"sub.txt"));

  // The attributes widen the result and do not filter it: plain files are listed even with 0,
  // while faHidden and faDirectory each add their kind. The "*" case also shows that the "." and
  // ".." entries are left out.
  struct {
    const wchar_t* mask;
    int attr;
    std::vector<std::wstring> names;
  } cases[] = {
      {L"*.txt", 0, {L"one.txt", L"two.txt"}},
      {L"*.txt", faHidden, {L"hidden.txt", L"one.txt", L"two.txt"}},
      {L"*.txt", faDirectory, {L"one.txt", L"sub.txt", L"two.txt"}},
      {L"*", faAnyFile, {L"hidden.txt", L"one.txt", L"sub.txt", L"three.log", L"two.txt"}},
      {L"t?o.*", faAnyFile, {L"two.txt"}},
      {L"*.none", faAnyFile, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << UTF8Encode(c.mask) << " attr " << c.attr);
    EXPECT_EQ(Names(FindFiles(dir.File(c.mask), c.attr)), c.names);
  }

  TSearchRec rec;
  ASSERT_EQ(FindFirst(dir.File(L"one.*"), 0, rec), 0);
  EXPECT_EQ(rec.Name, L"one.txt");
  EXPECT_EQ(rec.Size, 5);
  EXPECT_EQ(rec.Attr & faDirectory, 0);
  // Day 40000 falls in July 2009, so this only checks that a plausible date was filled in.
  EXPECT_GT(rec.TimeStamp, 40000.0);
  // A single file matches, so the search is already exhausted; it is closed before the record is
  // used again.
  EXPECT_NE(FindNext(rec), 0);
  FindClose(rec);
  EXPECT_EQ(FindFirst(dir.File(L"missing\\*"), faAnyFile, rec), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(FindFiles(dir.File(L"missing\\*")).empty());
}

}  // namespace

// Writing a file through a temporary file beside it.
TEST(FileUtils, ReplaceWithTempFileKeepsTheAttributesAndTheOriginalOnFailure) {
  // The attributes that must survive a replace. Others are not compared, so FILE_ATTRIBUTE_NORMAL
  // masks to 0 and means that none of these three may appear.
  constexpr DWORD kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  struct {
    DWORD Attrs;  // of the original; 0: there is none
    bool OverwriteReadOnly;
    bool Replaced;
  } cases[] = {
      {0, false, true},
      {FILE_ATTRIBUTE_NORMAL, false, true},
      {FILE_ATTRIBUTE_HIDDEN, false, true},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false, true},
      {FILE_ATTRIBUTE_READONLY, false, false},
      {FILE_ATTRIBUTE_READONLY, true, true},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Attrs << " " << c.OverwriteReadOnly);
    testsupport::TempDir dir;
    const std::wstring file = dir.File(L"f.txt");
    if (c.Attrs) {
      MakeFile(file, "old");
      SetFileAttributesW(file.c_str(), c.Attrs);
    }
    const std::wstring temp = CreateTempFileBeside(file, L"tst");
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(ExtractFilePath(temp), ExtractFilePath(file));
    MakeFile(temp, "new");
    // Only a read-only original without the overwrite flag is refused; a missing original counts
    // as replaced.
    EXPECT_EQ(c.Replaced, ReplaceWithTempFile(file, temp, c.OverwriteReadOnly));
    EXPECT_EQ(testsupport::ReadBytes(file), c.Replaced ? "new" : "old");
    EXPECT_EQ(FileExists(temp), !c.Replaced) << "a failed replace leaves the temporary file to its caller";
    if (c.Attrs) {
      EXPECT_EQ(GetFileAttributesW(file.c_str()) & kShown, c.Attrs & kShown);
    }
    // Windows refuses to delete a read-only file, so the attribute is cleared before the folder
    // goes.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Does something only after a refused replace; otherwise the temporary file is already gone
    // and the result is ignored.
    DeleteFile(temp);
  }
  // A temporary file that is gone: the original stays.
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"f.txt");
  MakeFile(file, "old");
  EXPECT_FALSE(ReplaceWithTempFile(file, dir.File(L"missing.tmp"), false));
  EXPECT_EQ(testsupport::ReadBytes(file), "old");
  EXPECT_TRUE(CreateTempFileBeside(dir.File(L"no folder\\f.txt"), L"tst").empty());
}

TEST(FileUtils, ReplaceWithTempFileWaitsForAReaderThatLetsGo) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"f.txt");
  MakeFile(file, "old");
  HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The handle is released from a second thread, since this one is busy in the replace meanwhile.
  std::thread letGo([reader] {
    Sleep(200);
    CloseHandle(reader);
  });
  const std::wstring temp = CreateTempFileBeside(file, L"tst");
  MakeFile(temp, "new");
  const bool replaced = ReplaceWithTempFile(file, temp, false);
  // Joined before the checks, so the reader is closed by then. Avoid an ASSERT between the
  // thread's start and this line: its early return would destroy a joinable thread, which
  // terminates the program.
  letGo.join();
  EXPECT_TRUE(replaced);
  EXPECT_EQ(testsupport::ReadBytes(file), "new");
}
