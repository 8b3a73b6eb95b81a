#include "app/CrashRecovery.h"

#include <memory>
#include <set>

#include "app/FileQue.h"
#include "app/SafeFileWrite.h"
#include "common/MemIni.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

std::wstring UpperName(const std::wstring& S) {
  std::wstring u = S;
  if (!u.empty()) CharUpperBuffW(u.data(), static_cast<DWORD>(u.size()));
  return u;
}

bool IsOwnFile(const std::wstring& Name) {
  const std::wstring u = UpperName(Name);
  return u == UpperName(TRecoveryFolder::kIdleList) || u == UpperName(TRecoveryFolder::kSessionEndList) ||
         u == UpperName(TRecoveryFolder::kSessionEndMark) || u == UpperName(TRecoveryFolder::kElevatedMark);
}

// A value of the list: a Boolean text, else True (a missing or damaged Modified line must not
// make a changed document look saved).
bool ListBool(const std::wstring& V) {
  if (V == L"0" || SameText(V, L"false")) return false;
  return true;
}

int ListInt(TCustomIniFile& Ini, const std::wstring& Section, const wchar_t* Key, int Default) {
  return StrToIntDef(Ini.ReadString(Section, Key, L""), Default);
}

}  // namespace

std::string TRecoveryFolder::ListText(const std::vector<TRecoveryEntry>& Entries) {
  std::wstring text;
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TRecoveryEntry& e = Entries[i];
    text += L"[" + std::to_wstring(i) + L"]\r\n";
    text += L"Name=" + e.Name + L"\r\n";
    text += L"Path=" + e.Path + L"\r\n";
    text += L"Remote=" + e.Remote + L"\r\n";
    text += std::wstring(L"Modified=") + (e.Modified ? L"-1" : L"0") + L"\r\n";
    text += L"DateTime=" + LocaleDateTimeText(e.DateTime) + L"\r\n";
    text += L"CodePage=" + std::to_wstring(e.CodePage) + L"\r\n";
    text += std::wstring(L"BOM=") + (e.Bom ? L"-1" : L"0") + L"\r\n";
    text += L"CopyCodePage=" + std::to_wstring(e.CopyCodePage > 0 ? e.CopyCodePage : e.CodePage) + L"\r\n";
    text += L"LineBreaks=" + std::to_wstring(e.LineBreaks) + L"\r\n";
    text += L"Caret=" + std::to_wstring(e.CurX) + L"," + std::to_wstring(e.CurY) + L"\r\n";
    if (e.TopLine >= 0) text += L"TopLine=" + std::to_wstring(e.TopLine) + L"\r\n";
    text += L"Selection=" + std::to_wstring(e.SelStartX) + L"," + std::to_wstring(e.SelStartY) + L"," +
            std::to_wstring(e.SelEndX) + L"," + std::to_wstring(e.SelEndY) + L"\r\n";
    text += std::wstring(L"NewDocument=") + (e.NewDocument ? L"-1" : L"0") + L"\r\n";
    text += std::wstring(L"Binary=") + (e.Binary ? L"-1" : L"0") + L"\r\n";
    text += std::wstring(L"Copy=") + (e.HasCopy ? L"-1" : L"0") + L"\r\n";
    text += L"\r\n";
  }
  return "\xEF\xBB\xBF" + UTF8Encode(text);
}

std::wstring TRecoveryFolder::NewCopyName(const std::wstring& Path) {
  std::wstring base = ExtractFileName(Path);
  if (base.empty() || base.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) base = L"document.txt";
  // The serial goes in front, so the copy keeps the document's extension.
  const std::wstring stamp = IntToStr(GetTickCount64() % 100000);
  for (;;) {
    const std::wstring name = stamp + L"-" + std::to_wstring(++FSerial) + L"~" + base;
    if (!IsOwnFile(name) && GetFileAttributesW(FileOf(name).c_str()) == INVALID_FILE_ATTRIBUTES) return name;
  }
}

bool TRecoveryFolder::WritePass(const std::vector<TRecoveryDocument>& Docs, const std::wstring& ListName,
                                const std::function<bool()>& StillIdle) {
  ForceDirectories(FFolder);
  std::vector<TRecoveryEntry> entries;
  std::map<const void*, TCopy> copies;
  for (const TRecoveryDocument& doc : Docs) {
    if (StillIdle && !StillIdle()) {
      // The copies written so far stay unlisted; the next pass takes them over when their
      // documents have not changed meanwhile.
      for (auto& [id, copy] : copies) FCopies[id] = copy;
      return false;
    }
    TRecoveryEntry e = doc.Entry;
    e.HasCopy = false;
    e.Name = ExtractFileName(e.Path);
    if (e.CopyCodePage <= 0) e.CopyCodePage = e.CodePage;
    if (e.Modified && doc.WriteCopy) {
      auto known = FCopies.find(doc.Identity);
      if (doc.Identity && known != FCopies.end() && known->second.Version == doc.Version &&
          known->second.Path == e.Path && FileExists(FileOf(known->second.Name))) {
        e.Name = known->second.Name;
        e.CopyCodePage = known->second.CodePage;
        e.HasCopy = true;
      } else {
        const std::wstring name = NewCopyName(e.Path);
        Step(TRecoveryStep::WriteCopy, name);
        if (doc.WriteCopy(FileOf(name)) && FileExists(FileOf(name))) {
          e.Name = name;
          e.HasCopy = true;
          if (doc.WrittenCodePage) e.CopyCodePage = doc.WrittenCodePage();
          if (doc.Identity) copies[doc.Identity] = TCopy{e.Name, doc.Version, e.Path, e.CopyCodePage};
        } else if (doc.Identity && known != FCopies.end() && known->second.Path == e.Path &&
                   FileExists(FileOf(known->second.Name))) {
          // The new copy failed (a full disk): the older copy stays listed rather than none,
          // and the next pass tries again. It is read in the code page it was written in.
          e.Name = known->second.Name;
          e.CopyCodePage = known->second.CodePage;
          e.HasCopy = true;
          copies[doc.Identity] = known->second;
        }
      }
      if (e.HasCopy && doc.Identity && !copies.count(doc.Identity))
        copies[doc.Identity] = TCopy{e.Name, doc.Version, e.Path, e.CopyCodePage};
    }
    entries.push_back(std::move(e));
  }
  Step(TRecoveryStep::ReplaceList, ListName);
  if (entries.empty()) {
    // No document is open: there is nothing to restore, and the lists go before the copies.
    DeleteFile(FileOf(kSessionEndList));
    DeleteFile(FileOf(kIdleList));
    if (FileExists(FileOf(kSessionEndList)) || FileExists(FileOf(kIdleList))) return false;
  } else if (!WriteFileWhole(FileOf(ListName), ListText(entries))) {
    return false;
  }
  FCopies = std::move(copies);
  // The new list is in place: the other list and every copy it does not name are stale.
  std::set<std::wstring> listed;
  for (const TRecoveryEntry& e : entries)
    if (e.HasCopy) listed.insert(UpperName(e.Name));
  const std::wstring other = SameText(ListName, kIdleList) ? kSessionEndList : kIdleList;
  if (FileExists(FileOf(other))) {
    Step(TRecoveryStep::RemoveOtherList, other);
    DeleteFile(FileOf(other));
  }
  for (const TSearchRec& f : FindFiles(FFolder + L"\\*", faAnyFile & ~faDirectory)) {
    if (IsOwnFile(f.Name) || listed.count(UpperName(f.Name))) continue;
    Step(TRecoveryStep::RemoveFile, f.Name);
    DeleteFile(FileOf(f.Name));
  }
  return true;
}

bool TRecoveryFolder::HasList() const {
  return FileExists(FileOf(kSessionEndList)) || FileExists(FileOf(kIdleList));
}

bool TRecoveryFolder::RestoresSilently() const {
  return FileExists(FileOf(kSessionEndMark)) || FileExists(FileOf(kElevatedMark));
}

void TRecoveryFolder::WriteSessionEndMark() {
  Step(TRecoveryStep::WriteMark, kSessionEndMark);
  WriteFileWhole(FileOf(kSessionEndMark), "1\r\n");
}

bool TRecoveryFolder::ReadList(std::vector<TRecoveryEntry>& Entries, bool* Whole) const {
  Entries.clear();
  if (Whole) *Whole = false;
  std::wstring file = FileOf(kSessionEndList);
  if (!FileExists(file)) file = FileOf(kIdleList);
  if (!FileExists(file)) return false;
  std::unique_ptr<TMemIniFileW> ini;
  try {
    ini = std::make_unique<TMemIniFileW>(file, TEncoding::UTF8());
  } catch (const std::exception&) {
    return true;  // a list that cannot be read restores nothing, and nothing is deleted
  }
  for (int i = 0;; ++i) {
    const std::wstring s = std::to_wstring(i);
    if (!ini->SectionExists(s)) break;
    TRecoveryEntry e;
    e.Name = ini->ReadString(s, L"Name", L"");
    e.Path = ini->ReadString(s, L"Path", L"");
    e.Remote = ini->ReadString(s, L"Remote", L"");
    e.Modified = ListBool(ini->ReadString(s, L"Modified", L""));
    e.DateTime = LocaleTextToDateTime(ini->ReadString(s, L"DateTime", L""), 0);
    e.CodePage = ListInt(*ini, s, L"CodePage", 0);
    e.Bom = ListBool(ini->ReadString(s, L"BOM", L"0"));
    // Lists written before a copy could be in another code page than its document's.
    e.CopyCodePage = ListInt(*ini, s, L"CopyCodePage", e.CodePage);
    e.LineBreaks = ListInt(*ini, s, L"LineBreaks", -1);
    if (e.LineBreaks < 0 || e.LineBreaks > 5) e.LineBreaks = -1;
    const std::wstring caret = ini->ReadString(s, L"Caret", L"");
    swscanf(caret.c_str(), L"%d,%d", &e.CurX, &e.CurY);
    e.TopLine = ListInt(*ini, s, L"TopLine", -1);
    const std::wstring sel = ini->ReadString(s, L"Selection", L"");
    swscanf(sel.c_str(), L"%d,%d,%d,%d", &e.SelStartX, &e.SelStartY, &e.SelEndX, &e.SelEndY);
    e.NewDocument = ini->ReadString(s, L"NewDocument", L"0") != L"0";
    e.Binary = ListBool(ini->ReadString(s, L"Binary", L"0"));
    // Only a plain file name of the folder is a copy; anything else in the list is not used.
    e.HasCopy = !e.Name.empty() && e.Name.find_first_of(L"\\/:") == std::wstring::npos && e.Name != L"." &&
                e.Name != L".." && FileExists(FileOf(e.Name));
    Entries.push_back(std::move(e));
  }
  if (Whole) {
    TStringList sections;
    ini->ReadSections(sections);
    // Every list written holds a tab at least; one without any is no list of ours.
    *Whole = !Entries.empty() && sections.GetCount() == static_cast<int>(Entries.size());
  }
  return true;
}

void TRecoveryFolder::Clear() {
  FCopies.clear();
  if (!DirectoryExists(FFolder)) return;
  for (const TSearchRec& f : FindFiles(FFolder + L"\\*", faAnyFile & ~faDirectory)) {
    SetFileAttributesW(FileOf(f.Name).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFile(FileOf(f.Name));
  }
  FCopies.clear();
}

std::wstring TRecoveryFolder::KeepAside() {
  const std::vector<TSearchRec> files = FindFiles(FFolder + L"\\*", faAnyFile & ~faDirectory);
  if (files.empty()) return std::wstring();
  std::wstring sub;
  for (int n = 1;; ++n) {
    sub = FFolder + L"\\Unrestored " + std::to_wstring(n);
    if (GetFileAttributesW(sub.c_str()) == INVALID_FILE_ATTRIBUTES) break;
  }
  if (!ForceDirectories(sub)) return std::wstring();
  for (const TSearchRec& f : files) CopyFileW(FileOf(f.Name).c_str(), (sub + L"\\" + f.Name).c_str(), TRUE);
  return sub;
}

void TRecoveryFolder::RemoveSilentMarks() {
  for (const wchar_t* mark : {kSessionEndMark, kElevatedMark})
    if (FileExists(FileOf(mark))) DeleteFile(FileOf(mark));
}

TRecoveryFolder& RecoveryFolderFor(const std::wstring& SettingsFolder) {
  static std::map<std::wstring, std::unique_ptr<TRecoveryFolder>> folders;
  const std::wstring folder = SettingsFolder + L"\\temp";
  auto& slot = folders[UpperName(folder)];
  if (!slot) slot = std::make_unique<TRecoveryFolder>(folder);
  return *slot;
}

std::wstring RecoveryOwnerName(const std::wstring& SettingsFolder) {
  // A mutex name takes no backslash: the folder goes in as a hash of its upper-case name.
  uint64_t h = 14695981039346656037ull;
  for (wchar_t c : UpperName(SettingsFolder)) {
    h ^= static_cast<uint16_t>(c);
    h *= 1099511628211ull;
  }
  std::wstring name = L"Local\\Fenwix-Recovery-";
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(h >> shift) & 0xF];
  return name;
}
