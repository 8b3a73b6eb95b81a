#pragma once
// The recent-files list: full file names, newest first, kept in a text file (UTF-16 LE with the
// mark FF FE, one name per line, every line ended by CR LF) and shown in up to three menus, one
// item per file followed by a separator and a "clear" item.
//
// The menus' items are owned by this component. A file item's tag is its index into the names the
// menus were last filled with, so GetItemFileName gives the file of a clicked item exactly, whatever
// its caption shows.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/StringList.h"

class TMenuItem;
class TPopupMenu;

class TQvMRUList : public TComponent {
public:
  // Tags of the items that are not files.
  static constexpr intptr_t SeparatorTag = -1;
  static constexpr intptr_t ClearItemTag = -2;

  explicit TQvMRUList(TComponent* AOwner = nullptr);
  ~TQvMRUList() override;

  // Puts a full name ("C:\...", "\\server\share\...", or a name holding "|") at the top; an
  // equal entry (ignoring case by the user's locale) is removed first and the list is cut to
  // Capacity. Other names are ignored. The file is not written.
  void AddFile(const std::wstring& fileName);
  // Removes the entry at index; nothing for a negative index or an empty list; raises the string
  // list's index error past the end.
  void RemoveItem(int index);
  // Removes the entries equal to ws, ignoring case.
  void RemovePath(const std::wstring& ws);
  // Empties the list and writes the (empty) file.
  void ClearList();
  // Reads the file once. When the file does not exist yet the list is kept as it is and counts as
  // loaded; names added before the file was read stay on top of the ones read.
  void LoadList();
  // Writes the file through a temporary file, so a failed write leaves the old file whole; a
  // failure is retried once after 500 ms and then given up silently.
  void SaveList();
  // Fills the menus that are set: popup menu, RecentMenu, RecentMenu2.
  void RefreshList();

  // The file of an item this list put in a menu; empty for the separator, the clear item and any
  // other item.
  std::wstring GetItemFileName(const TObject* Item) const;
  bool IsClearItem(const TObject* Item) const;

  int GetCapacity() const { return fCapacity; }
  void SetCapacity(int Value) { fCapacity = Value; }  // applied at the next AddFile
  const std::wstring& GetClearMenuString() const { return FClearMenuString; }
  void SetClearMenuString(const std::wstring& Value) { FClearMenuString = Value; }
  const std::wstring& GetFileExtensions() const { return FFileExtensions; }
  void SetFileExtensions(const std::wstring& Value) { FFileExtensions = Value; }
  const std::wstring& GetFilename() const { return FFilename; }
  void SetFilename(const std::wstring& Value);  // loads the list when the name changes
  int GetMaxDisplay() const { return FMaxDisplay; }
  void SetMaxDisplay(int Value) { FMaxDisplay = Value; }
  bool GetRemoveInvalid() const { return FRemoveInvalid; }
  void SetRemoveInvalid(bool Value) { FRemoveInvalid = Value; }
  bool GetLoaded() const { return fLoaded; }

  // Loads when needed, then gives the list itself.
  TStringList& GetStrings();
  std::wstring GetMRUFile();       // the newest entry, empty when none
  std::wstring GetMRUDirectory();  // its folder, without a trailing "\" except for a drive's root

  TPopupMenu* GetPopupMenu() const { return fPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TMenuItem* GetRecentMenu() const { return fRecentMenu; }
  void SetRecentMenu(TMenuItem* Value);
  TMenuItem* GetRecentMenu2() const { return fRecentMenu2; }
  void SetRecentMenu2(TMenuItem* Value);

  const TNotifyEvent& GetOnPopupMenuClick() const { return fOnPopupMenuClick; }
  void SetOnPopupMenuClick(TNotifyEvent Value) { fOnPopupMenuClick = std::move(Value); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void WatchMenu(TComponent* OldMenu, TComponent* NewMenu);
  void FillMenu(TMenuItem* Menu, bool IsPopup);
  TMenuItem* NewItem(TMenuItem* Menu, const std::wstring& Caption, intptr_t Tag);
  void WriteFile() const;
  bool OwnsItem(const TObject* Item) const;

  std::unique_ptr<TStringList> fMRU;
  int fCapacity = 10;
  std::wstring FClearMenuString;
  std::wstring FFileExtensions;
  bool fLoaded = false;
  TPopupMenu* fPopupMenu = nullptr;
  TMenuItem* fRecentMenu = nullptr;
  TMenuItem* fRecentMenu2 = nullptr;
  TNotifyEvent fOnPopupMenuClick;
  std::wstring FFilename;
  int FMaxDisplay = 65535;
  bool FRemoveInvalid = false;
  std::vector<std::wstring> FItemFiles;  // what each file item's tag points at
};
