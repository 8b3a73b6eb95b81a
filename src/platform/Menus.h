#pragma once
// Menus: a tree of menu items (caption, tag, click event, check and enabled state, shortcut
// text, sub-items), a popup menu holding one such tree, and the main menu that is a window's
// menu bar. Native menus are built from the tree on demand; each item carries a command number
// so that the WM_COMMAND of a chosen entry finds its item.
//
// Items are components: an item may have an owner that frees it, and an item that holds sub-items
// frees them when it goes away (they leave their owner's list on the way).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/Win.h"

// Destroys a native menu (and its submenus) when it goes out of scope.
struct TMenuHandleDeleter {
  void operator()(HMENU h) const {
    if (h) DestroyMenu(h);
  }
};
using TMenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, TMenuHandleDeleter>;

// A menu caption without its accelerator marks ("&&" stands for one "&"): for titles and
// names taken from menu texts.
std::wstring WithoutAccelerators(const std::wstring& Caption);

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner = nullptr);
  ~TMenuItem() override;

  // "&" marks the next character as the accelerator ("&&" is one "&"); a lone "-" is a separator.
  const std::wstring& GetCaption() const { return FCaption; }
  void SetCaption(const std::wstring& Value);
  bool IsLine() const { return FCaption == L"-"; }
  intptr_t GetTag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }
  // A text of the entry's own for its handler (not shown).
  const std::wstring& GetHint() const { return FHint; }
  void SetHint(const std::wstring& Value) { FHint = Value; }
  const TNotifyEvent& GetOnClick() const { return FOnClick; }
  // For an item with sub-items, OnClick runs just before its submenu opens, so the handler
  // can set the captions and states the submenu shows.
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }

  // Checking a radio item unchecks the other radio items of its GroupIndex under the same
  // parent. An AutoCheck item checks itself when clicked (a plain one toggles).
  bool GetChecked() const { return FChecked; }
  void SetChecked(bool Value);
  bool GetRadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  uint8_t GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(uint8_t Value);
  bool GetAutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  // A disabled entry is shown greyed and cannot be chosen; an invisible one is left out.
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  // The menu's default entry, drawn bold; at most one per submenu, so setting one clears the
  // others under the same parent.
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool Value);
  // The text shown at the entry's right edge, e.g. "Ctrl+S" (the keys themselves are handled
  // elsewhere).
  const std::wstring& GetShortCutText() const { return FShortCutText; }
  void SetShortCutText(const std::wstring& Value);

  // Sub-items. Add and Insert take an item from any previous parent; Remove gives it up without
  // freeing it; Delete and Clear free the items.
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TMenuItem* GetItem(int Index) const;  // raises EMenuError outside 0 .. Count - 1
  TMenuItem* GetParent() const { return FParent; }
  int IndexOf(const TMenuItem* Item) const;
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  void Delete(int Index);
  void Clear();

  // Fires OnClick with this item as the sender, when it is assigned.
  virtual void Click();

  // The number this item's native entry sends with WM_COMMAND (1 .. 0xFFFF, unique among the
  // items alive); the item with that number among this one and its sub-items, or nullptr.
  uint16_t GetCommand() const { return FCommand; }
  TMenuItem* FindItem(uint16_t Command);

  // A new native popup menu holding the sub-items (submenus for items that hold items).
  TMenuHandle CreateMenuHandle() const;

private:
  friend class TMainMenu;
  // Appends this item's native entry to Menu: a separator, a command, or (with SubMenu) the
  // opener of that submenu. Invisible items append nothing.
  void AppendEntryTo(HMENU Menu, HMENU SubMenu) const;
  // A shown entry with sub-items: it opens a submenu.
  bool OpensSubMenu() const { return FVisible && !IsLine() && !FItems.empty(); }
  void AppendTo(HMENU Menu) const;
  // Tells the root's watcher (a main menu) that this item or its list of sub-items changed.
  void Changed();

  std::wstring FCaption;
  std::wstring FShortCutText;
  std::wstring FHint;
  intptr_t FTag = 0;
  bool FChecked = false;
  bool FRadioItem = false;
  bool FAutoCheck = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDefault = false;
  uint8_t FGroupIndex = 0;
  TNotifyEvent FOnClick;
  std::function<void(TMenuItem*)> FOnTreeChange;  // set on the root by the main menu that shows the tree
  std::vector<TMenuItem*> FItems;  // freed by this item
  TMenuItem* FParent = nullptr;
  uint16_t FCommand = 0;
};

class TPopupMenu : public TComponent {
public:
  explicit TPopupMenu(TComponent* AOwner = nullptr);
  ~TPopupMenu() override;

  // The root item whose sub-items are the menu's entries.
  TMenuItem* GetItems() const { return FItems.get(); }
  TMenuHandle CreateMenuHandle() const { return FItems->CreateMenuHandle(); }

  // Clicks the item of a WM_COMMAND number; false when no item of this menu has it.
  bool DispatchCommand(uint16_t Command);

  // Shows the menu at the screen point for the window Owner (which receives the menu's
  // messages) and clicks the chosen item; false when nothing was chosen.
  bool Popup(int X, int Y, HWND Owner);

private:
  std::unique_ptr<TMenuItem> FItems;
};

// A window's menu bar. The top-level items are the bar's entries; each submenu is filled from
// its items when it is about to open (after its item's OnClick), so it always shows the tree's
// current captions and states. The menu serves its window's WM_COMMAND and WM_INITMENUPOPUP
// itself; changes to the top-level items rebuild the bar (after the menu loop when one runs).
class TMainMenu : public TComponent {
public:
  explicit TMainMenu(TComponent* AOwner = nullptr);
  // Takes the bar off its window.
  ~TMainMenu() override;

  TMenuItem* GetItems() const { return FItems.get(); }
  // Installs the bar on the top-level window Wnd (nullptr: takes it off).
  void SetWindow(HWND Wnd);
  HWND GetWindow() const { return FWnd; }
  // The native menu bar, nullptr while no window has it.
  HMENU GetHandle() const { return FBar; }

  // Clicks the item of a WM_COMMAND number; false when no enabled item of this menu has it.
  bool DispatchCommand(uint16_t Command);
  // Runs the OnClick of the item whose submenu Menu is about to open, then fills Menu from the
  // item's sub-items; false when Menu is not one of this bar's submenus.
  bool DispatchPopup(HMENU Menu);

private:
  void RebuildBar();
  void TreeChanged(TMenuItem* Item);
  void Forget(HMENU Menu);
  HMENU NewSubMenu(const TMenuItem* Item);
  static LRESULT CALLBACK SubclassProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR Id,
                                       DWORD_PTR Data);

  std::unique_ptr<TMenuItem> FItems;
  HWND FWnd = nullptr;
  HMENU FBar = nullptr;
  std::map<HMENU, uint16_t> FSubMenus;  // native submenu -> command number of its item
  bool FInMenuLoop = false;
  int FFilling = 0;
  bool FDirty = false;
};
