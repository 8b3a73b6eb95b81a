// Saving a document: the clean-ups the user chose for saves, the skip of silent autosaves with
// nothing new, and the backup of the previous file with its rotation.
//
// The previous file never leaves its path before the new text is there: the backup is a copy
// of it, the new text then takes the path in one rename (the line store's write), and only
// after that are the oldest backups removed. A backup that cannot be made stops the save, so
// that a save asked to keep the old text never loses it; a write that fails takes its fresh
// backup copy away again and leaves every older backup.
#include <algorithm>
#include <cwchar>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

constexpr wchar_t kBackupMarker[] = L"_(fenwix_";

bool IsDigits(const std::wstring& s, size_t from, size_t count) {
  if (from + count > s.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (s[i] < L'0' || s[i] > L'9') return false;
  return true;
}

int Number(const std::wstring& s, size_t from, size_t count) {
  return std::stoi(s.substr(from, count));
}

TMemoSaveFileOps& Ops() {
  static TMemoSaveFileOps ops;
  return ops;
}

bool CopyOne(const std::wstring& from, const std::wstring& to) {
  if (Ops().Copy) return Ops().Copy(from, to);
  return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

bool DeleteOne(const std::wstring& path) {
  if (Ops().Delete) return Ops().Delete(path);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) != 0;
}

}  // namespace

TMemoSaveFileOps& TQvMemo::SaveFileOps() {
  return Ops();
}

std::wstring TQvMemo::BackupFileName(const std::wstring& Folder, const std::wstring& Base,
                                     const std::wstring& Ext, bool bBackupExt, const SYSTEMTIME& Time) {
  wchar_t stamp[64];
  std::swprintf(stamp, 64, L"%04u-%02u-%02u %02u.%02u.%02u.%u", Time.wYear, Time.wMonth, Time.wDay,
                Time.wHour, Time.wMinute, Time.wSecond, Time.wMilliseconds);
  return IncludeTrailingPathDelimiter(Folder) + Base + kBackupMarker + stamp + L")" + Ext +
         (bBackupExt ? L".bak" : L"");
}

bool TQvMemo::ParseBackupStamp(const std::wstring& FileName, const std::wstring& Base,
                               const std::wstring& Ext, bool bBackupExt, long long& Stamp) {
  const std::wstring name = ExtractFileName(FileName);
  const std::wstring head = Base + kBackupMarker, tail = L")" + Ext + (bBackupExt ? L".bak" : L"");
  if (name.size() < head.size() + tail.size()) return false;
  if (_wcsnicmp(name.c_str(), head.c_str(), head.size()) != 0) return false;
  if (_wcsicmp(name.c_str() + name.size() - tail.size(), tail.c_str()) != 0) return false;
  const std::wstring s = name.substr(head.size(), name.size() - head.size() - tail.size());
  // yyyy-mm-dd hh.mm.ss.z, the milliseconds without leading zeros.
  if (s.size() < 21 || s.size() > 23 || !IsDigits(s, 0, 4) || s[4] != L'-' || !IsDigits(s, 5, 2) ||
      s[7] != L'-' || !IsDigits(s, 8, 2) || s[10] != L' ' || !IsDigits(s, 11, 2) || s[13] != L'.' ||
      !IsDigits(s, 14, 2) || s[16] != L'.' || !IsDigits(s, 17, 2) || s[19] != L'.' ||
      !IsDigits(s, 20, s.size() - 20))
    return false;
  const int month = Number(s, 5, 2), day = Number(s, 8, 2), hour = Number(s, 11, 2),
            minute = Number(s, 14, 2), second = Number(s, 17, 2), ms = Number(s, 20, s.size() - 20);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || ms > 999)
    return false;
  Stamp = ((((((static_cast<long long>(Number(s, 0, 4)) * 100 + month) * 100 + day) * 100 + hour) * 100 +
             minute) *
                100 +
            second) *
           1000) +
          ms;
  return true;
}

bool TQvMemo::ListBackupFiles(const std::wstring& Folder, const std::wstring& Base, const std::wstring& Ext,
                              bool bBackupExt, std::vector<std::wstring>& List) {
  // Oldest first by the stamp in the name; a file that only matches the mask is no backup.
  std::vector<std::pair<long long, std::wstring>> found;
  TSearchRec rec;
  const std::wstring mask =
      IncludeTrailingPathDelimiter(Folder) + Base + kBackupMarker + L"*" + Ext + (bBackupExt ? L".bak" : L"");
  if (FindFirst(mask, 0, rec) == 0) {
    do {
      long long stamp = 0;
      if (ParseBackupStamp(rec.Name, Base, Ext, bBackupExt, stamp))
        found.emplace_back(stamp, IncludeTrailingPathDelimiter(Folder) + rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& f : found) List.push_back(std::move(f.second));
  return !List.empty();
}

bool TQvMemo::SaveToFile(const std::wstring& filename, bool bBackup, bool bBackupExt, bool bSilent,
                         bool bSaveTempFile, const std::wstring& sBackupFolder, bool bAutoSave,
                         bool bAlwaysRunSaveFunctions) {
  TMemoHaltWorker halt(*this, false);
  if (bAlwaysRunSaveFunctions || (!bSilent && !bSaveTempFile && !GetBinaryMode())) {
    // Each clean-up is an undo step of its own.
    if (FSaveTabsAsSpaces) acnConvertTabsToSpaces(true);
    if (GetSaveWithoutTrailingSpaces()) acnRemoveTrailingWhiteSpaces(true);
    if (FSaveWithoutTrailingBlankLines) DeleteTrailingBlankLines(true);
    if (FSaveAndRemoveCharacters) acnRemoveCharactersFromText(FRemoveCharsString);
    // Last: the clean-ups before it decide whether the last line ends up empty.
    if (GetInsertFinalNewline()) AddFinalLineBreak();
  }
  // A silent autosave has nothing to write while the text is the one last saved.
  if (bAutoSave && bSilent && !GetUndoList()->GetModified()) return false;

  std::wstring backup, backupFolder, backupBase, backupExt;
  std::wstring folderArg = sBackupFolder;
  if (bBackup && FileExists(filename)) {
    std::wstring folder = ExtractFilePath(filename);
    bool make = true;
    if (!sBackupFolder.empty()) {
      if (DirectoryExists(sBackupFolder)) {
        folder = sBackupFolder;
      } else {
        std::wstring relative = sBackupFolder;
        if (relative.find(L':') != std::wstring::npos) {
          if (FOnBackupError) {
            FOnBackupError(this, sBackupFolder);
            make = false;
          } else {
            std::wstring last = relative;
            while (!last.empty() && last.back() == L'\\') last.pop_back();
            relative = L"\\" + ExtractFileName(last);
            folderArg = relative;
          }
        }
        if (make) {
          std::wstring dir = ExtractFileDir(filename);
          while (!relative.empty() && relative.front() == L'\\') relative.erase(0, 1);
          dir += L"\\" + relative;
          while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
          // One level only: a relative path whose first level is missing makes no backup.
          if (!DirectoryExists(dir)) CreateDirectoryW(dir.c_str(), nullptr);
          make = DirectoryExists(dir);
          folder = dir;
        }
      }
    }
    if (make) {
      const std::wstring name = ExtractFileName(filename), ext = ExtractFileExt(name);
      const std::wstring base = name.substr(0, name.size() - ext.size());
      SYSTEMTIME now{};
      GetLocalTime(&now);
      backup = BackupFileName(folder, base, ext, bBackupExt, now);
      if (!CopyOne(filename, backup)) {
        const DWORD err = GetLastError();
        ShowMessage(Format(L"Cannot make the backup \"{}\"; \"{}\" was not saved. {}", backup, filename,
                           SysErrorMessage(err)));
        return false;
      }
      backupFolder = folder;
      backupBase = base;
      backupExt = ext;
    }
  }
  bool ok = false;
  try {
    ok = (!Ops().Write || Ops().Write(filename)) &&
         TQvCustomMemo::SaveToFile(filename, bBackup, bBackupExt, bSilent, bSaveTempFile, folderArg,
                                   bAutoSave, bAlwaysRunSaveFunctions);
  } catch (...) {
    if (!backup.empty()) DeleteOne(backup);
    throw;
  }
  if (!ok) {
    // The file is as it was: its fresh copy is no backup of anything.
    if (!backup.empty()) DeleteOne(backup);
    return false;
  }
  if (!backup.empty()) {
    std::vector<std::wstring> list;
    ListBackupFiles(backupFolder, backupBase, backupExt, bBackupExt, list);
    const size_t keep = static_cast<size_t>(std::max(FMaxBackupFiles, 1));
    // Deletion failures leave a backup more; the next save tries again.
    for (size_t i = 0; i + keep < list.size(); ++i) DeleteOne(list[i]);
  }
  return true;
}

bool TQvMemo::SaveDocument(bool bBackup, bool bBackupExt, bool bSilent, bool bSaveTempFile,
                           const std::wstring& sBackupFolder, bool bAutoSave, bool bAlwaysRunSaveFunctions) {
  return SaveToFile(GetFilePath(), bBackup, bBackupExt, bSilent, bSaveTempFile, sBackupFolder, bAutoSave,
                    bAlwaysRunSaveFunctions);
}
