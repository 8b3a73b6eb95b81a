#include "platform/FileUtils.h"

#include <algorithm>

namespace {
constexpr DWORD kInvalid = INVALID_FILE_ATTRIBUTES;

TDateTime FileTimeToLocalDateTime(const FILETIME& Utc) {
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&Utc, &utc)) return 0;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  return SystemTimeToDateTime(local);
}

bool GetAttributeData(const std::wstring& FileName, WIN32_FILE_ATTRIBUTE_DATA& Data) {
  return !FileName.empty() && GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &Data);
}
}  // namespace

bool FileExists(const std::wstring& FileName) {
  if (FileName.empty()) return false;
  const DWORD attr = GetFileAttributesW(FileName.c_str());
  if (attr != kInvalid) return (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // A file held open without sharing (a page file, a locked database) still exists.
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool DirectoryExists(const std::wstring& Directory) {
  if (Directory.empty()) return false;
  const DWORD attr = GetFileAttributesW(Directory.c_str());
  return attr != kInvalid && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDir(const std::wstring& Dir) { return !Dir.empty() && CreateDirectoryW(Dir.c_str(), nullptr); }

bool RemoveDir(const std::wstring& Dir) { return !Dir.empty() && RemoveDirectoryW(Dir.c_str()); }

bool ForceDirectories(const std::wstring& Dir) {
  if (Dir.empty()) return false;
  const std::wstring dir = ExcludeTrailingPathDelimiter(ExpandFileName(Dir));
  if (dir.empty()) return false;
  // Every missing folder along the path is made in turn; attempts on the root parts ("C:",
  // "\\server\share") simply fail, and the result is whether the whole path exists at the end.
  for (size_t p = dir.find(L'\\');; p = dir.find(L'\\', p + 1)) {
    const std::wstring prefix = p == std::wstring::npos ? dir : dir.substr(0, p);
    if (prefix.size() > 2 && !DirectoryExists(prefix)) CreateDirectoryW(prefix.c_str(), nullptr);
    if (p == std::wstring::npos) break;
  }
  return DirectoryExists(dir);
}

bool DeleteFile(const std::wstring& FileName) { return !FileName.empty() && DeleteFileW(FileName.c_str()); }

bool RenameFile(const std::wstring& OldName, const std::wstring& NewName) {
  return !OldName.empty() && !NewName.empty() && MoveFileW(OldName.c_str(), NewName.c_str());
}

bool FileAge(const std::wstring& FileName, FILETIME& LastWriteTime) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetAttributeData(FileName, data)) return false;
  LastWriteTime = data.ftLastWriteTime;
  return true;
}

bool FileAge(const std::wstring& FileName, TDateTime& FileDateTime) {
  FILETIME ft;
  if (!FileAge(FileName, ft)) return false;
  FileDateTime = FileTimeToLocalDateTime(ft);
  return true;
}

int64_t FileSizeOf(const std::wstring& FileName) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetAttributeData(FileName, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int FileGetAttr(const std::wstring& FileName) {
  if (FileName.empty()) return -1;
  return static_cast<int>(GetFileAttributesW(FileName.c_str()));
}

int FileSetAttr(const std::wstring& FileName, int Attr) {
  if (SetFileAttributesW(FileName.c_str(), static_cast<DWORD>(Attr))) return 0;
  return static_cast<int>(GetLastError());
}

std::wstring CreateTempFileBeside(const std::wstring& FileName, const wchar_t* Prefix) {
  std::wstring dir = ExtractFilePath(FileName);
  if (dir.empty()) dir = L".";
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetTempFileNameW(dir.c_str(), Prefix, 0, name)) return std::wstring();
  return name;
}

bool ReplaceWithTempFile(const std::wstring& FileName, const std::wstring& TempName, bool bOverwriteReadOnly) {
  // The attributes a file can be given; the others (compressed, encrypted, sparse) are not set
  // this way.
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  auto fail = [](DWORD Error) {
    SetLastError(Error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : Error);
    return false;
  };
  if (FileName.empty() || TempName.empty()) return fail(ERROR_INVALID_NAME);
  {
    // Whoever wrote the file may have closed it unflushed; the data reaches the disk before the
    // name does.
    HANDLE h = CreateFileW(TempName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
    const bool flushed = FlushFileBuffers(h);
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (!flushed) return fail(error);
  }
  const DWORD old = GetFileAttributesW(FileName.c_str());
  const bool exists = old != INVALID_FILE_ATTRIBUTES;
  if (exists && (old & FILE_ATTRIBUTE_DIRECTORY)) return fail(ERROR_ACCESS_DENIED);
  const bool readOnly = exists && (old & FILE_ATTRIBUTE_READONLY);
  if (readOnly && !bOverwriteReadOnly) return fail(ERROR_ACCESS_DENIED);
  // The new file takes the old one's attributes before it takes its name, except read-only,
  // which would forbid the rename on some systems and comes last.
  if (exists && (old & kKept & ~FILE_ATTRIBUTE_READONLY) &&
      !SetFileAttributesW(TempName.c_str(), old & kKept & ~FILE_ATTRIBUTE_READONLY))
    return fail(GetLastError());
  // A read-only file cannot be replaced: it loses the attribute for the moment of the rename.
  if (readOnly && !SetFileAttributesW(FileName.c_str(), old & ~FILE_ATTRIBUTE_READONLY)) return fail(GetLastError());
  // A file that another program holds open (a viewer, a virus scanner) cannot be renamed over;
  // such programs mostly let go within moments, so the rename is tried again for a while.
  // Moving the old file away first would leave the path empty in between.
  const DWORD start = GetTickCount();
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 50)) {
    if (MoveFileExW(TempName.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!held || !exists || GetTickCount() - start > 2000) {
      if (readOnly) SetFileAttributesW(FileName.c_str(), old);
      return fail(error);
    }
    Sleep(pause);
  }
  if (readOnly) SetFileAttributesW(FileName.c_str(), old & kKept);
  return true;
}

std::wstring GetTempFolder() {
  wchar_t buf[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH + 1) return std::wstring();
  return IncludeTrailingPathDelimiter(std::wstring(buf, n));
}

// ---------------------------------------------------------------------------------------------
// Listing

namespace {
// Fills F from its find data; false when the entry is one the caller did not ask for.
bool TakeEntry(TSearchRec& F) {
  const auto attr = static_cast<int>(F.FindData.dwFileAttributes);
  if (attr & F.ExcludeAttr) return false;
  F.Name = F.FindData.cFileName;
  F.Attr = attr;
  F.Size = (static_cast<int64_t>(F.FindData.nFileSizeHigh) << 32) | F.FindData.nFileSizeLow;
  F.TimeStamp = FileTimeToLocalDateTime(F.FindData.ftLastWriteTime);
  return true;
}

int NextMatching(TSearchRec& F) {
  while (!TakeEntry(F))
    if (!FindNextFileW(F.FindHandle, &F.FindData)) return static_cast<int>(GetLastError());
  return 0;
}
}  // namespace

int FindFirst(const std::wstring& Path, int Attr, TSearchRec& F) {
  F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faDirectory);
  F.FindHandle = FindFirstFileW(Path.c_str(), &F.FindData);
  if (F.FindHandle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  const int result = NextMatching(F);
  if (result != 0) FindClose(F);
  return result;
}

int FindNext(TSearchRec& F) {
  if (!FindNextFileW(F.FindHandle, &F.FindData)) return static_cast<int>(GetLastError());
  return NextMatching(F);
}

void FindClose(TSearchRec& F) {
  if (F.FindHandle != INVALID_HANDLE_VALUE) ::FindClose(F.FindHandle);
  F.FindHandle = INVALID_HANDLE_VALUE;
}

std::vector<TSearchRec> FindFiles(const std::wstring& Path, int Attr) {
  std::vector<TSearchRec> entries;
  TSearchRec f;
  if (FindFirst(Path, Attr, f) != 0) return entries;
  do {
    if (f.Name != L"." && f.Name != L"..") entries.push_back(f);
  } while (FindNext(f) == 0);
  FindClose(f);
  return entries;
}
