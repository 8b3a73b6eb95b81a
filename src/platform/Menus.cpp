/*
 * Keeps trees of menu items and builds native menus from them. A popup menu is built whole,
 * tracked and destroyed within one call, while the main menu keeps a native bar whose submenus
 * start empty and are filled on WM_INITMENUPOPUP. A change climbs from its item to the root, whose
 * watcher rebuilds the bar at once, or marks it dirty while native menus are open or being filled.
 * Command numbers from a shared pool lead from native entries back to items, so a lookup can fail
 * cleanly after a handler has altered the tree.
 */
#include "platform/Menus.h"

#include <commctrl.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/Application.h"
#include "platform/Exception.h"

namespace {

// Command numbers of live items. WM_COMMAND carries 16 bits, so numbers are taken round-robin
// from 1 .. 0xFFFF and skipped while still in use.
class TCommandPool {
public:
  uint16_t Take() {
    std::lock_guard<std::mutex> lock(FLock);
    for (int tries = 0; tries < 0xFFFF; ++tries) {
      // The search goes on from the last number taken, and after 0xFFFF it wraps to 1, since 0
      // means "no number". A number just given back is thus not reused until the counter comes
      // round to it again.
      FNext = FNext >= 0xFFFF ? 1 : FNext + 1;
      if (FUsed.insert(static_cast<uint16_t>(FNext)).second) return static_cast<uint16_t>(FNext);
    }
    return 0;  // every number is taken: the item gets none and cannot be chosen natively
  }
  void Give(uint16_t Command) {
    if (Command == 0) return;
    std::lock_guard<std::mutex> lock(FLock);
    FUsed.erase(Command);
  }

private:
  std::mutex FLock;
  std::unordered_set<uint16_t> FUsed;
  int FNext = 0;
};

TCommandPool& CommandPool() {
  // Built inside the first item's constructor, so the pool is destroyed after any item with static
  // storage, whose destructor still gives its number back.
  static TCommandPool pool;
  return pool;
}

}  // namespace

std::wstring WithoutAccelerators(const std::wstring& Caption) {
  std::wstring out;
  for (size_t i = 0; i < Caption.size(); ++i) {
    // The mark is skipped and the character after it is copied unread, so "Save && E&xit" becomes
    // "Save & Exit". A "&" at the very end marks nothing and is kept.
    if (Caption[i] == L'&' && i + 1 < Caption.size()) ++i;
    out += Caption[i];
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(CommandPool().Take()) {}

// The sub-items go first, while this item is still in its parent's list, so their removal is
// reported up the whole tree. The command number is given back last, once no lookup from the
// parent can reach the item.
TMenuItem::~TMenuItem() {
  Clear();
  if (FParent) FParent->Remove(this);
  CommandPool().Give(FCommand);
}

TMenuItem* TMenuItem::GetItem(int Index) const {
  if (Index < 0 || Index >= GetCount())
    throw EMenuError(L"Menu index out of range (" + std::to_wstring(Index) + L")");
  return FItems[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(GetCount(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  // Item may be neither this item nor one of its ancestors. Such a loop in the tree would keep the
  // walk to the root in Changed from ending.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == Item) throw EMenuError(L"Menu inserted twice");
  if (Item->FParent) Item->FParent->Remove(Item);
  // Clamped only after the removal above, which may have shortened this very list: moving the
  // first of three items with Index 3 leaves two, and the index becomes 2.
  Index = std::clamp(Index, 0, GetCount());
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
  Changed();
}

void TMenuItem::Delete(int Index) { delete GetItem(Index); }  // the item leaves this list itself

// Each deleted item takes itself out of FItems through Remove in its destructor, which is what
// ends the loop.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

// The root's watcher is given the item that changed. For Insert and Remove that is the parent
// whose list changed, not the item that was moved.
void TMenuItem::Changed() {
  TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  if (root->FOnTreeChange) root->FOnTreeChange(this);
}

void TMenuItem::SetCaption(const std::wstring& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Changed();
}

void TMenuItem::SetShortCutText(const std::wstring& Value) {
  if (Value == FShortCutText) return;
  FShortCutText = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  // The siblings' fields are written directly, so a switch within the group reports one change
  // instead of one per item.
  if (Value && FRadioItem && FParent)
    for (TMenuItem* sibling : FParent->FItems)
      if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
        sibling->FChecked = false;
  Changed();
}

void TMenuItem::SetRadioItem(bool Value) {
  if (Value == FRadioItem) return;
  FRadioItem = Value;
  Changed();
}

void TMenuItem::SetGroupIndex(uint8_t Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  Changed();
}

void TMenuItem::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed();
}

void TMenuItem::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  if (Value && FParent)
    for (TMenuItem* sibling : FParent->FItems)
      if (sibling != this) sibling->FDefault = false;
  Changed();
}

void TMenuItem::Click() {
  // The check mark changes before the handler runs, so OnClick sees the new state. A radio item is
  // only ever switched on here; clicking a checked one leaves it checked.
  if (FAutoCheck) SetChecked(FRadioItem || !FChecked);
  if (FOnClick) FOnClick(this);
}

// Searches depth first, this item included. The root of a menu has a number too but no native
// entry, which is why both DispatchCommand methods refuse it.
TMenuItem* TMenuItem::FindItem(uint16_t Command) {
  if (Command == 0) return nullptr;
  if (FCommand == Command) return this;
  for (TMenuItem* item : FItems)
    if (TMenuItem* found = item->FindItem(Command)) return found;
  return nullptr;
}

void TMenuItem::AppendEntryTo(HMENU Menu, HMENU SubMenu) const {
  if (!FVisible) return;
  std::wstring text = FCaption;
  // The tab makes the system set the rest of the text in the right-hand column.
  if (!FShortCutText.empty()) text += L"\t" + FShortCutText;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
  info.fType = IsLine() ? MFT_SEPARATOR : FRadioItem ? MFT_RADIOCHECK : MFT_STRING;
  info.fState = (FChecked ? MFS_CHECKED : 0) | (FEnabled ? 0 : MFS_GRAYED) |
                (FDefault && !IsLine() ? MFS_DEFAULT : 0);
  info.wID = FCommand;
  info.hSubMenu = IsLine() ? nullptr : SubMenu;
  info.dwTypeData = const_cast<wchar_t*>(text.c_str());
  if (IsLine()) info.fMask &= ~UINT(MIIM_STRING);
  InsertMenuItemW(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &info);
}

void TMenuItem::AppendTo(HMENU Menu) const {
  for (const TMenuItem* item : FItems) {
    HMENU sub = nullptr;
    // False for hidden items as well, for which AppendEntryTo adds nothing: a submenu made for one
    // would be attached to no menu and not be destroyed with it.
    if (item->OpensSubMenu()) {
      sub = CreatePopupMenu();
      item->AppendTo(sub);
    }
    item->AppendEntryTo(Menu, sub);
  }
}

TMenuHandle TMenuItem::CreateMenuHandle() const {
  TMenuHandle menu(CreatePopupMenu());
  if (menu) AppendTo(menu.get());
  return menu;
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>()) {}

TPopupMenu::~TPopupMenu() = default;

bool TPopupMenu::DispatchCommand(uint16_t Command) {
  TMenuItem* item = FItems->FindItem(Command);
  if (!item || item == FItems.get()) return false;
  item->Click();
  return true;
}

bool TPopupMenu::Popup(int X, int Y, HWND Owner) {
  TMenuHandle menu = CreateMenuHandle();
  if (!menu) return false;
  // The chosen number is returned rather than posted, so the click runs here, while the tree
  // that the native menu was built from is known to be unchanged.
  int command = TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, X, Y, Owner, nullptr);
  // 0 stands both for a menu closed without a choice and for a failure.
  if (command <= 0) return false;
  return DispatchCommand(static_cast<uint16_t>(command));
}

// ---------------------------------------------------------------------------------------------
// TMainMenu

namespace {

// Posted to the menu's window when changes made during the menu loop wait for the bar's rebuild.
UINT RebuildMessage() {
  // The number is assigned at run time, so SubclassProc compares it under default rather than in a
  // case label.
  static const UINT message = RegisterWindowMessageW(L"Fenwix.MainMenu.Rebuild");
  return message;
}

constexpr UINT_PTR kSubclassId = 0x4D4D;  // "MM"

}  // namespace

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>()) {
  FItems->FOnTreeChange = [this](TMenuItem* Item) { TreeChanged(Item); };
}

TMainMenu::~TMainMenu() {
  SetWindow(nullptr);
  // Destroying the tree reports changes for the removed items, and these must not reach a menu
  // that is itself being destroyed.
  FItems->FOnTreeChange = nullptr;
}

void TMainMenu::SetWindow(HWND Wnd) {
  if (Wnd == FWnd) return;
  if (FWnd) {
    RemoveWindowSubclass(FWnd, &TMainMenu::SubclassProc, kSubclassId);
    // The bar leaves the window before it is destroyed. A different menu that was put on the
    // window meanwhile stays there.
    if (GetMenu(FWnd) == FBar) SetMenu(FWnd, nullptr);
    FWnd = nullptr;
  }
  if (FBar) DestroyMenu(FBar);
  FBar = nullptr;
  FSubMenus.clear();
  FWnd = Wnd;
  if (!FWnd) return;
  SetWindowSubclass(FWnd, &TMainMenu::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  RebuildBar();
}

HMENU TMainMenu::NewSubMenu(const TMenuItem* Item) {
  HMENU sub = CreatePopupMenu();
  // The command number is stored rather than the item's address, since the item may be freed while
  // its native submenu lives on.
  if (sub) FSubMenus[sub] = Item->FCommand;
  return sub;
}

// Drops the map entries of Menu and the submenus below it but destroys nothing. It has to run
// while the handles are still valid, because it walks the native menu.
void TMainMenu::Forget(HMENU Menu) {
  FSubMenus.erase(Menu);
  int count = GetMenuItemCount(Menu);
  for (int i = 0; i < count; ++i)
    if (HMENU sub = GetSubMenu(Menu, i)) Forget(sub);
}

void TMainMenu::RebuildBar() {
  FDirty = false;
  if (!FWnd) return;
  HMENU old = FBar;
  FSubMenus.clear();
  FBar = CreateMenu();
  // Submenus start empty: each is filled when it is about to open.
  for (const TMenuItem* item : FItems->FItems)
    item->AppendEntryTo(FBar, item->OpensSubMenu() ? NewSubMenu(item) : nullptr);
  // SetMenu does not destroy the bar it replaces. The old one goes only after the swap, so the
  // window never shows a destroyed menu.
  SetMenu(FWnd, FBar);
  if (old) DestroyMenu(old);
  DrawMenuBar(FWnd);
}

// Acts on the root and its direct children only. A top-level item that gets its first sub-item
// reports itself here, and the rebuild then gives it a submenu.
void TMainMenu::TreeChanged(TMenuItem* Item) {
  // Deeper changes show when their submenu opens next: it is filled anew each time.
  if (Item != FItems.get() && Item->FParent != FItems.get()) return;
  // Never destroy native menus that are open or being filled; rebuild once the loop is over.
  if (FInMenuLoop || FFilling > 0) {
    FDirty = true;
    return;
  }
  RebuildBar();
}

bool TMainMenu::DispatchCommand(uint16_t Command) {
  TMenuItem* item = FItems->FindItem(Command);
  if (!item || item == FItems.get() || !item->FEnabled) return false;
  item->Click();
  return true;
}

bool TMainMenu::DispatchPopup(HMENU Menu) {
  auto found = FSubMenus.find(Menu);
  if (found == FSubMenus.end()) return false;
  const uint16_t command = found->second;
  TMenuItem* item = FItems->FindItem(command);
  if (!item) return false;
  // Counts fills in progress, so that changes made by the handler only mark the bar dirty. The
  // guard's destructor lowers the count on each way out, exceptions included, and the last one
  // posts the rebuild that waited.
  ++FFilling;
  struct TFillEnd {
    TMainMenu* Self;
    ~TFillEnd() {
      if (--Self->FFilling == 0 && Self->FDirty && !Self->FInMenuLoop && Self->FWnd)
        PostMessageW(Self->FWnd, RebuildMessage(), 0, 0);
    }
  } fillEnd{this};
  item->Click();
  // Runs after the handler and empties the submenu from the top. Nested submenus are forgotten
  // first, since DeleteMenu destroys them and their handle values may be used again.
  while (GetMenuItemCount(Menu) > 0) {
    if (HMENU sub = GetSubMenu(Menu, 0)) Forget(sub);
    DeleteMenu(Menu, 0, MF_BYPOSITION);
  }
  // The handler may have freed the item; look it up again.
  item = FItems->FindItem(command);
  // The submenu was ours, so it counts as handled even though it now stays empty.
  if (!item) return true;
  for (const TMenuItem* child : item->FItems)
    child->AppendEntryTo(Menu, child->OpensSubMenu() ? NewSubMenu(child) : nullptr);
  return true;
}

LRESULT CALLBACK TMainMenu::SubclassProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR Id,
                                         DWORD_PTR Data) {
  auto* self = reinterpret_cast<TMainMenu*>(Data);
  switch (Msg) {
    case WM_INITMENUPOPUP:
      if (GuardWndProc([&]() -> LRESULT { return self->DispatchPopup(reinterpret_cast<HMENU>(wParam)); }))
        return 0;
      break;
    case WM_COMMAND:
      // Menus send notification code 0 and no control window.
      if (HIWORD(wParam) == 0 && lParam == 0 &&
          GuardWndProc([&]() -> LRESULT { return self->DispatchCommand(LOWORD(wParam)); }))
        return 0;
      break;
    case WM_ENTERMENULOOP:
      self->FInMenuLoop = true;
      break;
    case WM_EXITMENULOOP:
      self->FInMenuLoop = false;
      if (self->FDirty) PostMessageW(Wnd, RebuildMessage(), 0, 0);
      break;
    case WM_NCDESTROY:
      // The bar stays ours: take it off the dying window so that it is destroyed exactly once.
      SetMenu(Wnd, nullptr);
      // Also removes this subclass, which must be gone before the window is; the message still
      // travels on through DefSubclassProc.
      self->SetWindow(nullptr);
      break;
    default:
      if (Msg == RebuildMessage()) {
        // A new menu loop or fill may have begun since the message was posted. FDirty then stays
        // set and the end of that loop or fill posts again; of several posted messages the first
        // rebuild clears the flag and the rest do nothing.
        if (self->FDirty && !self->FInMenuLoop && self->FFilling == 0)
          GuardWndProc([&]() -> LRESULT {
            self->RebuildBar();
            return 0;
          });
        return 0;
      }
      break;
  }
  return DefSubclassProc(Wnd, Msg, wParam, lParam);
}
