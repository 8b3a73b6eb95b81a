// The recent-files list: entries, the list file and the menus.
#include "common/QvMRUList.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Menus.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

const wchar_t* const Accelerators = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int AcceleratorCount = 36;

// "C:" for a drive path, "\\server\share" for a network path, empty otherwise.
std::wstring FileDrive(const std::wstring& FileName) {
  if (FileName.size() >= 2 && FileName[1] == L':') return FileName.substr(0, 2);
  if (FileName.rfind(L"\\\\", 0) == 0) {
    size_t server = FileName.find(L'\\', 2);
    if (server == std::wstring::npos || server == 2) return std::wstring();
    size_t share = FileName.find(L'\\', server + 1);
    return share == std::wstring::npos ? FileName : FileName.substr(0, share);
  }
  return std::wstring();
}

std::vector<std::wstring> LogicalDriveRoots() {
  std::vector<std::wstring> roots;
  DWORD size = GetLogicalDriveStringsW(0, nullptr);
  if (size == 0) return roots;
  std::wstring buffer(size, L'\0');
  DWORD got = GetLogicalDriveStringsW(size, buffer.data());
  for (size_t i = 0; i < got && i < buffer.size();) {
    std::wstring root(buffer.c_str() + i);
    if (root.empty()) break;
    i += root.size() + 1;
    roots.push_back(std::move(root));
  }
  return roots;
}

bool IsDriveRootPresent(const std::wstring& Entry, const std::vector<std::wstring>& Roots) {
  std::wstring root = FileDrive(Entry) + L"\\";
  return std::any_of(Roots.begin(), Roots.end(), [&](const std::wstring& r) { return AnsiSameText(r, root); });
}

// The entry as a caption shows it: "&" doubled so that it is not taken for an accelerator.
std::wstring CaptionText(std::wstring Entry, bool IsPopup) {
  if (IsPopup) {
    // The first "|" of an entry is shown as "?" in the popup menu.
    size_t bar = Entry.find(L'|');
    if (bar != std::wstring::npos) Entry[bar] = L'?';
  }
  return StringReplace(Entry, L"&", L"&&", rfReplaceAll);
}

bool IsAcceptedName(const std::wstring& FileName) {
  return FileName.find(L':') != std::wstring::npos || FileName.find(L'|') != std::wstring::npos ||
         FileName.rfind(L"\\\\", 0) == 0;
}

}  // namespace

TQvMRUList::TQvMRUList(TComponent* AOwner) : TComponent(AOwner), fMRU(std::make_unique<TStringList>()) {}

// The menus are forgotten (the component base cuts the free-notification links); the items this
// list owns are freed with it and leave the menus. The file is not written.
TQvMRUList::~TQvMRUList() = default;

// ---------------------------------------------------------------------------------------------
// Entries

void TQvMRUList::AddFile(const std::wstring& fileName) {
  if (!IsAcceptedName(fileName)) return;
  for (int i = fMRU->GetCount() - 1; i >= 0; --i)
    if (AnsiSameText(fMRU->Get(i), fileName)) fMRU->Delete(i);
  while (fMRU->GetCount() > 0 && fMRU->GetCount() >= fCapacity) fMRU->Delete(fMRU->GetCount() - 1);
  fMRU->Insert(0, fileName);
}

void TQvMRUList::RemoveItem(int index) {
  if (index < 0 || fMRU->GetCount() == 0) return;
  fMRU->Delete(index);
}

void TQvMRUList::RemovePath(const std::wstring& ws) {
  for (int i = fMRU->GetCount() - 1; i >= 0; --i)
    if (AnsiSameText(fMRU->Get(i), ws)) fMRU->Delete(i);
}

void TQvMRUList::ClearList() {
  fMRU->Clear();
  SaveList();
}

TStringList& TQvMRUList::GetStrings() {
  LoadList();
  return *fMRU;
}

std::wstring TQvMRUList::GetMRUFile() {
  TStringList& list = GetStrings();
  return list.GetCount() > 0 ? list.Get(0) : std::wstring();
}

std::wstring TQvMRUList::GetMRUDirectory() { return ExtractFileDir(GetMRUFile()); }

// ---------------------------------------------------------------------------------------------
// The list file

void TQvMRUList::SetFilename(const std::wstring& Value) {
  FFilename = Value;
  LoadList();
}

void TQvMRUList::LoadList() {
  if (fLoaded || FFilename.empty()) return;
  if (!FileExists(FFilename)) {
    // Nothing to read yet: the names added meanwhile are the list, and saving creates the file.
    fLoaded = true;
    return;
  }
  TStringList read;
  read.LoadFromFile(FFilename);
  // Names added before the file was read are newer than the ones in it.
  std::vector<std::wstring> added;
  for (int i = 0; i < fMRU->GetCount(); ++i) added.push_back(fMRU->Get(i));
  fMRU->BeginUpdate();
  fMRU->Clear();
  for (const std::wstring& name : added) fMRU->Add(name);
  for (int i = 0; i < read.GetCount(); ++i) {
    std::wstring name = read.Get(i);
    bool duplicate = std::any_of(added.begin(), added.end(), [&](const std::wstring& a) { return AnsiSameText(a, name); });
    if (!duplicate) fMRU->Add(name);
  }
  fMRU->EndUpdate();
  fLoaded = true;
}

void TQvMRUList::WriteFile() const {
  std::wstring text;
  for (int i = 0; i < fMRU->GetCount(); ++i) text += fMRU->Get(i) + L"\r\n";
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  std::vector<uint8_t> body = TEncoding::Unicode()->GetBytes(text);
  bytes.insert(bytes.end(), body.begin(), body.end());

  // A read-only list stays as it is, as a direct write would leave it.
  int attr = FileGetAttr(FFilename);
  if (attr != -1 && (attr & faReadOnly)) throw EFCreateError(L"Cannot create file \"" + FFilename + L"\".");

  // A new file beside the old one replaces it only when it is complete.
  const std::wstring temp = CreateTempFileBeside(ExpandFileName(FFilename), L"mru");
  if (temp.empty()) RaiseLastOSError();
  try {
    {
      TFileStream stream(temp, fmCreate);
      stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    if (!ReplaceWithTempFile(FFilename, temp, false)) RaiseLastOSError();
  } catch (...) {
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
    throw;
  }
}

void TQvMRUList::SaveList() {
  if (FFilename.empty()) return;
  try {
    WriteFile();
  } catch (...) {
    Sleep(500);
    try {
      WriteFile();
    } catch (...) {
      // The list is not worth an error message; the old file stays.
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Menus

void TQvMRUList::WatchMenu(TComponent* OldMenu, TComponent* NewMenu) {
  if (OldMenu == NewMenu) return;
  // A menu named in more than one place stays watched while any of them still names it.
  auto stillUsed = [this](TComponent* m) {
    return m == fPopupMenu || m == fRecentMenu || m == fRecentMenu2;
  };
  if (OldMenu && !stillUsed(OldMenu)) RemoveFreeNotification(OldMenu);
  if (NewMenu) FreeNotification(NewMenu);
}

void TQvMRUList::SetPopupMenu(TPopupMenu* Value) {
  TPopupMenu* old = fPopupMenu;
  fPopupMenu = Value;
  WatchMenu(old, Value);
}

void TQvMRUList::SetRecentMenu(TMenuItem* Value) {
  TMenuItem* old = fRecentMenu;
  fRecentMenu = Value;
  WatchMenu(old, Value);
}

void TQvMRUList::SetRecentMenu2(TMenuItem* Value) {
  TMenuItem* old = fRecentMenu2;
  fRecentMenu2 = Value;
  WatchMenu(old, Value);
}

void TQvMRUList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  if (AComponent == fPopupMenu) fPopupMenu = nullptr;
  if (AComponent == fRecentMenu) fRecentMenu = nullptr;
  if (AComponent == fRecentMenu2) fRecentMenu2 = nullptr;
}

TMenuItem* TQvMRUList::NewItem(TMenuItem* Menu, const std::wstring& Caption, intptr_t Tag) {
  auto* item = new TMenuItem(this);  // owned by this list, shown in Menu
  item->SetCaption(Caption);
  item->SetTag(Tag);
  Menu->Add(item);
  return item;
}

void TQvMRUList::FillMenu(TMenuItem* Menu, bool IsPopup) {
  std::vector<std::wstring> roots;
  if (IsPopup) roots = LogicalDriveRoots();
  auto click = [this](TObject* Sender) {
    if (fOnPopupMenuClick) fOnPopupMenuClick(Sender);
  };
  int i = 0;
  while (i < std::min(fMRU->GetCount(), FMaxDisplay)) {
    std::wstring entry = fMRU->Get(i);
    // Entries on drives that are not there are left out of the popup menu but kept.
    if (IsPopup && !IsDriveRootPresent(entry, roots)) {
      ++i;
      continue;
    }
    if ((FRemoveInvalid && !FileExists(entry)) || entry.empty() ||
        (!FFileExtensions.empty() && ExtractFileExt(entry) != FFileExtensions)) {
      fMRU->Delete(i);
      continue;
    }
    std::wstring caption = i < AcceleratorCount ? std::wstring(L"&") + Accelerators[i] + L" " : L"& ";
    TMenuItem* item = NewItem(Menu, caption + CaptionText(entry, IsPopup), static_cast<intptr_t>(FItemFiles.size()));
    FItemFiles.push_back(entry);
    item->SetOnClick(click);
    ++i;
  }
  NewItem(Menu, L"-", SeparatorTag);
  NewItem(Menu, FClearMenuString, ClearItemTag)->SetOnClick(click);
}

void TQvMRUList::RefreshList() {
  TMenuItem* menus[3] = {fPopupMenu ? fPopupMenu->GetItems() : nullptr, fRecentMenu, fRecentMenu2};
  for (TMenuItem* m : menus)
    if (m) m->Clear();
  // Tags index FItemFiles; it starts afresh once no item of an earlier filling is left anywhere.
  if (GetComponentCount() == 0) FItemFiles.clear();
  for (int k = 0; k < 3; ++k)
    if (menus[k]) FillMenu(menus[k], k == 0);
}

bool TQvMRUList::OwnsItem(const TObject* Item) const {
  auto* item = dynamic_cast<const TMenuItem*>(Item);
  return item && item->GetOwner() == this;
}

std::wstring TQvMRUList::GetItemFileName(const TObject* Item) const {
  if (!OwnsItem(Item)) return std::wstring();
  intptr_t tag = static_cast<const TMenuItem*>(Item)->GetTag();
  if (tag < 0 || tag >= static_cast<intptr_t>(FItemFiles.size())) return std::wstring();
  return FItemFiles[static_cast<size_t>(tag)];
}

bool TQvMRUList::IsClearItem(const TObject* Item) const {
  return OwnsItem(Item) && static_cast<const TMenuItem*>(Item)->GetTag() == ClearItemTag;
}
