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

// Writing a file safely: the new text goes to a file of its own beside the old one, which it
// replaces only when complete, so that the path holds the old file or the new one at every
// moment and a failed write leaves the old one whole.
//
// A new empty file in FileName's folder under a name no other file has (Prefix: up to three
// characters); empty when it cannot be made, GetLastError telling why.
std::wstring CreateTempFileBeside(const std::wstring& FileName, const wchar_t* Prefix);
// Flushes TempName to the disk and moves it onto FileName in one step (one rename, written
// through), giving it first the attributes of the file it replaces (read-only, hidden, system,
// archive, not indexed). A read-only FileName is replaced only with bOverwriteReadOnly. False
// when anything fails, GetLastError telling why; FileName is then as it was and TempName stays
// for the caller to delete or keep.
bool ReplaceWithTempFile(const std::wstring& FileName, const std::wstring& TempName, bool bOverwriteReadOnly);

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
