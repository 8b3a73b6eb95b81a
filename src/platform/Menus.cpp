#include "platform/Menus.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/Exception.h"

namespace {

// Command numbers of live items. WM_COMMAND carries 16 bits, so numbers are taken round-robin
// from 1 .. 0xFFFF and skipped while still in use.
class TCommandPool {
public:
  uint16_t Take() {
    std::lock_guard<std::mutex> lock(FLock);
    for (int tries = 0; tries < 0xFFFF; ++tries) {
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
  static TCommandPool pool;
  return pool;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(CommandPool().Take()) {}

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
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == Item) throw EMenuError(L"Menu inserted twice");
  if (Item->FParent) Item->FParent->Remove(Item);
  Index = std::clamp(Index, 0, GetCount());
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FParent = nullptr;
}

void TMenuItem::Delete(int Index) { delete GetItem(Index); }  // the item leaves this list itself

void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

void TMenuItem::Click() {
  if (FOnClick) FOnClick(this);
}

TMenuItem* TMenuItem::FindItem(uint16_t Command) {
  if (Command == 0) return nullptr;
  if (FCommand == Command) return this;
  for (TMenuItem* item : FItems)
    if (TMenuItem* found = item->FindItem(Command)) return found;
  return nullptr;
}

void TMenuItem::AppendTo(HMENU Menu) const {
  for (const TMenuItem* item : FItems) {
    if (item->IsLine()) {
      AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
    } else if (item->GetCount() > 0) {
      HMENU sub = CreatePopupMenu();
      item->AppendTo(sub);
      AppendMenuW(Menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item->FCaption.c_str());
    } else {
      AppendMenuW(Menu, MF_STRING, item->FCommand, item->FCaption.c_str());
    }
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
  if (command <= 0) return false;
  return DispatchCommand(static_cast<uint16_t>(command));
}
