#pragma once
// File-system helpers of the runtime layer: existence, folders, deletion and renaming, age,
// attributes, size, the temporary folder and listing. Nothing here raises; failures are
// reported by the result.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/Win.h"

// <windows.h> maps DeleteFile to DeleteFileW; ours takes the same argument and means the same.
#undef DeleteFile

bool FileExists(const std::wstring& FileName);        // a file, not a folder
bool DirectoryExists(const std::wstring& Directory);  // a folder, not a file
bool CreateDir(const std::wstring& Dir);
bool RemoveDir(const std::wstring& Dir);  // the folder must be empty
// Creates Dir and every missing folder above it; True when Dir exists afterwards. An empty
// name gives False.
bool ForceDirectories(const std::wstring& Dir);
bool DeleteFile(const std::wstring& FileName);
// Fails when NewName exists already.
bool RenameFile(const std::wstring& OldName, const std::wstring& NewName);

// Last write time of a file or folder: as local date and time, or as the system's UTC time.
bool FileAge(const std::wstring& FileName, TDateTime& FileDateTime);
bool FileAge(const std::wstring& FileName, FILETIME& LastWriteTime);
// Size in bytes; -1 when there is no such file.
int64_t FileSizeOf(const std::wstring& FileName);

// Attributes: the FILE_ATTRIBUTE_ bits, or -1 when the file cannot be reached.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faNormal = 0x80;
constexpr int faAnyFile = 0x1FF;
int FileGetAttr(const std::wstring& FileName);
// 0 on success, else the system's error code.
int FileSetAttr(const std::wstring& FileName, int Attr);

// The user's temporary folder, with a trailing "\".
std::wstring GetTempFolder();

// Listing with the system's wildcards ("*", "?") in the last part of Path. Entries carrying
// faHidden, faSysFile or faDirectory are skipped unless Attr holds that bit. FindFirst and
// FindNext return 0 for an entry and the system's error code otherwise; FindClose must follow
// a FindFirst that returned 0.
struct TSearchRec {
  std::wstring Name;
  int64_t Size = 0;
  int Attr = 0;
  TDateTime TimeStamp = 0;  // last write, local time
  int ExcludeAttr = 0;
  HANDLE FindHandle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW FindData{};
};
int FindFirst(const std::wstring& Path, int Attr, TSearchRec& F);
int FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);
// Every entry matching Path (for example "C:\dir\*.txt") by the same rules, without "." and
// "..", in the order the system lists them.
std::vector<TSearchRec> FindFiles(const std::wstring& Path, int Attr = faAnyFile);
