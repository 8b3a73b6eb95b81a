#pragma once
// Menus: a tree of menu items (caption, tag, click event, sub-items) and a popup menu holding one
// such tree. Native menus are built from the tree on demand with CreatePopupMenu and AppendMenuW;
// each item carries a command number so that the WM_COMMAND of a chosen entry finds its item.
//
// Items are components: an item may have an owner that frees it, and an item that holds sub-items
// frees them when it goes away (they leave their owner's list on the way).
#include <cstdint>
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

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner = nullptr);
  ~TMenuItem() override;

  // "&" marks the next character as the accelerator ("&&" is one "&"); a lone "-" is a separator.
  const std::wstring& GetCaption() const { return FCaption; }
  void SetCaption(const std::wstring& Value) { FCaption = Value; }
  bool IsLine() const { return FCaption == L"-"; }
  intptr_t GetTag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }
  const TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }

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
  void AppendTo(HMENU Menu) const;

  std::wstring FCaption;
  intptr_t FTag = 0;
  TNotifyEvent FOnClick;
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
