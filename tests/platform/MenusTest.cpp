/*
 * Checks that a tree of TMenuItem objects and the native Windows menus built from it stay in step,
 * in both directions. Changes to the tree must show in captions, states and entry counts, and a
 * WM_COMMAND or DispatchCommand must reach the OnClick of the right item. Submenus of a window's
 * bar are filled only when WM_INITMENUPOPUP arrives, so the tests have to open one before they
 * read it or choose from it. Others cover who frees an item, moves between parents, and the layout
 * of a form once it has a bar.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace {

// The buffer starts zeroed, so a position that does not exist gives an empty string. Captions
// longer than 255 characters are cut.
std::wstring NativeCaption(HMENU menu, int pos) {
  wchar_t buf[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(pos), buf, 256, MF_BYPOSITION);
  return buf;
}

// The item is freed by its parent or by its owner, whichever goes first, so callers must not
// delete it as a matter of course. With a null owner only the parent is left to do it.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const std::wstring& caption) {
  auto* item = new TMenuItem(owner);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

}  // namespace

TEST(Menus, NativeMenuMirrorsTheTreeAndCommandsClickTheirItems) {
  TPopupMenu popup;
  std::vector<TObject*> clicked;
  TMenuItem* open = NewItem(nullptr, popup.GetItems(), L"&Open");
  open->SetOnClick([&](TObject* sender) { clicked.push_back(sender); });
  // A caption of a single dash makes a separator, which still takes up a position: "Recent" is
  // therefore at 2.
  NewItem(nullptr, popup.GetItems(), L"-");
  TMenuItem* recent = NewItem(nullptr, popup.GetItems(), L"&Recent");
  TMenuItem* file = NewItem(nullptr, recent, L"&0 C:\\a && b.txt");
  file->SetOnClick([&](TObject* sender) { clicked.push_back(sender); });

  TMenuHandle menu = popup.CreateMenuHandle();
  ASSERT_TRUE(menu);
  ASSERT_EQ(GetMenuItemCount(menu.get()), 3);
  EXPECT_EQ(NativeCaption(menu.get(), 0), L"&Open");
  EXPECT_EQ(GetMenuItemID(menu.get(), 0), open->GetCommand());
  EXPECT_EQ(GetMenuState(menu.get(), 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  HMENU sub = GetSubMenu(menu.get(), 2);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(NativeCaption(sub, 0), L"&0 C:\\a && b.txt");

  // The file entry sits one level down, so the popup has to search its whole tree for the command,
  // not just the top level.
  EXPECT_TRUE(popup.DispatchCommand(static_cast<uint16_t>(GetMenuItemID(sub, 0))));
  EXPECT_TRUE(popup.DispatchCommand(open->GetCommand()));
  EXPECT_FALSE(popup.DispatchCommand(0));
  EXPECT_EQ(clicked, (std::vector<TObject*>{file, open}));
  EXPECT_NE(open->GetCommand(), file->GetCommand());
}

// One default entry per submenu, shown bold by the system; choosing another moves the mark.
TEST(Menus, TheDefaultEntryIsUniqueAmongItsSiblingsAndShownBold) {
  TPopupMenu popup;
  TMenuItem* a = NewItem(nullptr, popup.GetItems(), L"a");
  TMenuItem* b = NewItem(nullptr, popup.GetItems(), L"b");
  TMenuItem* sub = NewItem(nullptr, popup.GetItems(), L"sub");
  TMenuItem* inner = NewItem(nullptr, sub, L"inner");
  // Set before the other two, so that a default chosen later in the outer menu has its chance to
  // clear it wrongly.
  inner->SetDefault(true);
  a->SetDefault(true);
  b->SetDefault(true);
  EXPECT_FALSE(a->GetDefault());
  EXPECT_TRUE(b->GetDefault());
  EXPECT_TRUE(inner->GetDefault()) << "another submenu keeps its own default";
  TMenuHandle menu = popup.CreateMenuHandle();
  ASSERT_TRUE(menu);
  // Asks the system rather than the item. The structure starts zeroed, so a failed call reads as
  // "not default".
  const auto isDefault = [](HMENU m, int pos) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(m, static_cast<UINT>(pos), TRUE, &info);
    return (info.fState & MFS_DEFAULT) != 0;
  };
  EXPECT_FALSE(isDefault(menu.get(), 0));
  EXPECT_TRUE(isDefault(menu.get(), 1));
  EXPECT_FALSE(isDefault(menu.get(), 2));
  EXPECT_TRUE(isDefault(GetSubMenu(menu.get(), 2), 0));
}

TEST(Menus, ItemsLeaveTheirParentAndOwnerWhenFreed) {
  TComponent owner;
  TMenuItem root;
  // Each item now has two holders, the owner and the parent menu. Whichever way it is freed, the
  // other must drop its pointer, or it would free the item a second time.
  TMenuItem* a = NewItem(&owner, &root, L"a");
  NewItem(&owner, &root, L"b");
  EXPECT_EQ(owner.GetComponentCount(), 2);

  delete a;  // freed by someone else: it leaves the menu
  ASSERT_EQ(root.GetCount(), 1);
  EXPECT_EQ(root.GetItem(0)->GetCaption(), L"b");
  EXPECT_THROW(root.GetItem(1), EMenuError);

  root.Clear();  // the menu frees its items: they leave their owner
  EXPECT_EQ(root.GetCount(), 0);
  EXPECT_EQ(owner.GetComponentCount(), 0);

  {
    TComponent shortLived;
    NewItem(&shortLived, &root, L"c");
    EXPECT_EQ(root.GetCount(), 1);
  }  // the owner frees the item: it leaves the menu
  EXPECT_EQ(root.GetCount(), 0);
}

TEST(Menus, MovingAnItemAndRefusingCycles) {
  TMenuItem first, second;
  TMenuItem* item = NewItem(nullptr, &first, L"x");
  // Adding to a new parent takes the item out of the old one, so it is never listed twice.
  second.Add(item);
  EXPECT_EQ(first.GetCount(), 0);
  EXPECT_EQ(item->GetParent(), &second);
  // The item already lies in second, so this would make each the ancestor of the other and a walk
  // through the tree would not end.
  EXPECT_THROW(item->Add(&second), EMenuError);
}

namespace {

// A form with a File menu (Save with its shortcut text, a disabled Close, a submenu of two
// radio entries) and a top-level command.
class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Menu = new TMainMenu(&Form);
    File = NewItem(&Form, Menu->GetItems(), L"&File");
    Save = NewItem(&Form, File, L"&Save");
    Save->SetShortCutText(L"Ctrl+S");
    Close = NewItem(&Form, File, L"&Close");
    Close->SetEnabled(false);
    NewItem(&Form, File, L"-");
    Encoding = NewItem(&Form, File, L"&Encoding");
    for (const wchar_t* caption : {L"ANSI", L"UTF-8"}) {
      TMenuItem* item = NewItem(&Form, Encoding, caption);
      item->SetRadioItem(true);
      item->SetAutoCheck(true);
      // The shared group number is what makes the two entries exclude each other.
      item->SetGroupIndex(1);
    }
    About = NewItem(&Form, Menu->GetItems(), L"&About");
    // File is left without a handler, so merely opening its submenu logs nothing unless a test
    // sets one.
    for (TMenuItem* item : {Save, Close, Encoding->GetItem(0), Encoding->GetItem(1), About})
      item->SetOnClick(
          [this](TObject* sender) { Log.push_back(static_cast<TMenuItem*>(sender)->GetCaption()); });
    // Attached last, when the whole tree stands; GetHandle gives the window that carries the bar.
    Menu->SetWindow(Form.GetHandle());
  }

  HWND Wnd() { return Form.GetHandle(); }
  // What the system does before a submenu shows.
  HMENU OpenSubMenu(HMENU parent, int pos) {
    HMENU sub = GetSubMenu(parent, pos);
    // Sent by hand because no real menu loop is running. Without it the submenu would still be
    // empty.
    SendMessageW(Wnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), pos);
    return sub;
  }
  // Zero in the high word and in LPARAM marks the command as coming from a menu. The message goes
  // straight to the window, past the system's own refusal of greyed entries, so a disabled item
  // has to ignore it by itself.
  void Choose(HMENU menu, int pos) {
    SendMessageW(Wnd(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(menu, pos), 0), 0);
  }

  // Owns the menu and its items, which is why the raw pointers below are never deleted in a
  // tear-down.
  TForm Form;
  TMainMenu* Menu = nullptr;
  TMenuItem *File = nullptr, *Save = nullptr, *Close = nullptr, *Encoding = nullptr, *About = nullptr;
  std::vector<std::wstring> Log;
};

TEST_F(MainMenuTest, TheBarShowsTheTreeAndCommandsReachTheirItems) {
  HMENU bar = GetMenu(Wnd());
  ASSERT_EQ(bar, Menu->GetHandle());
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(NativeCaption(bar, 0), L"&File");
  EXPECT_EQ(NativeCaption(bar, 1), L"&About");

  HMENU file = OpenSubMenu(bar, 0);
  // Save, Close, the separator and Encoding.
  ASSERT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(NativeCaption(file, 0), L"&Save\tCtrl+S");
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));

  Choose(file, 0);
  Choose(file, 1);  // disabled: nothing
  Choose(bar, 1);
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"&Save", L"&About"}));

  // A command of another source (a control's notification) is not the menu's.
  SendMessageW(Wnd(), WM_COMMAND, MAKEWPARAM(Save->GetCommand(), BN_CLICKED),
               reinterpret_cast<LPARAM>(Wnd()));
  EXPECT_EQ(Log.size(), 2u);
}

TEST_F(MainMenuTest, ThePopupHandlerRunsBeforeTheSubmenuIsFilled) {
  // Replaces nothing from SetUp: for an item with a submenu, OnClick runs as the submenu opens.
  // Whatever it changes must already show in the entries filled in afterwards.
  File->SetOnClick([this](TObject* sender) {
    EXPECT_EQ(sender, File);
    Log.push_back(L"popup");
    Close->SetEnabled(true);
    Save->SetCaption(L"&Save \"a.txt\"");
  });
  HMENU bar = GetMenu(Wnd());
  HMENU file = OpenSubMenu(bar, 0);
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"popup"}));
  EXPECT_EQ(NativeCaption(file, 0), L"&Save \"a.txt\"\tCtrl+S");
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenu(Wnd()), bar) << "the bar is not rebuilt under an opening submenu";

  // Nested submenus are filled the same way, with radio entries that check each other.
  HMENU encoding = OpenSubMenu(file, 3);
  ASSERT_EQ(GetMenuItemCount(encoding), 2);
  Choose(encoding, 1);
  EXPECT_TRUE(Encoding->GetItem(1)->GetChecked());
  Choose(encoding, 0);
  EXPECT_TRUE(Encoding->GetItem(0)->GetChecked());
  EXPECT_FALSE(Encoding->GetItem(1)->GetChecked());
  // Opened again from the bar down, because check marks reach the native entries when a submenu is
  // filled.
  encoding = OpenSubMenu(OpenSubMenu(GetMenu(Wnd()), 0), 3);
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  GetMenuItemInfoW(encoding, 0, TRUE, &info);
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(info.fState & MFS_CHECKED);
}

TEST_F(MainMenuTest, ChangesOfTheTopLevelRebuildTheBar) {
  // A hidden item is left out of the native bar altogether, so only File remains.
  About->SetVisible(false);
  EXPECT_EQ(GetMenuItemCount(GetMenu(Wnd())), 1);
  TMenuItem* help = NewItem(&Form, Menu->GetItems(), L"&Help");
  NewItem(&Form, help, L"&Contents");
  // Fetched anew after each change, since a rebuild may put another handle in place of the old
  // one.
  HMENU bar = GetMenu(Wnd());
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(NativeCaption(bar, 1), L"&Help");
  EXPECT_NE(GetSubMenu(bar, 1), nullptr);

  delete File;  // its submenu goes; the menu forgets the native handle
  bar = GetMenu(Wnd());
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(NativeCaption(bar, 0), L"&Help");
  Menu->SetWindow(nullptr);
  EXPECT_EQ(GetMenu(Wnd()), nullptr);
}

}  // namespace

namespace {

// The timer callback is a plain function pointer and cannot capture, so it shares its data through
// these globals. The -1 tells a timer that never fired from a menu that was open but empty, which
// would give 0.
int gShownEntries = -1;
HMENU gOpenMenu = nullptr;

TEST_F(MainMenuTest, AMenuOpenedByTheSystemIsFilledBeforeItShows) {
  File->SetOnClick([this](TObject*) {
    Log.push_back(L"popup");
    Save->SetCaption(L"&Save all");
  });
  HMENU bar = GetMenu(Wnd());
  gOpenMenu = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(gOpenMenu), 0);  // filled only when it opens
  // While the system's menu loop runs, a timer looks at the open menu and ends the loop.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    gShownEntries = GetMenuItemCount(gOpenMenu);
    EndMenu();
  });
  // Blocks in the system's own menu loop, which sends WM_INITMENUPOPUP to the window and also
  // dispatches the timer. It returns once the callback calls EndMenu.
  TrackPopupMenuEx(gOpenMenu, TPM_RETURNCMD, 10, 10, Wnd(), nullptr);
  KillTimer(nullptr, timer);
  EXPECT_EQ(Log, (std::vector<std::wstring>{L"popup"}));
  EXPECT_EQ(gShownEntries, 4);
  wchar_t caption[64] = {};
  GetMenuStringW(gOpenMenu, 0, caption, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(caption), L"&Save all\tCtrl+S");
}

}  // namespace

namespace {

// The bar takes its height from the client area: a bottom-aligned control laid out before the
// bar was set must move up with the client area's new bottom, not stay hidden below it.
TEST(Menus, SettingTheBarLaysTheWindowsControlsOutAgain) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* bottom = new TPanel(&form);
  bottom->SetParent(&form);
  bottom->SetHeight(20);
  bottom->SetAlign(TAlign::alBottom);
  // Creates the window while it has no bar yet, so that the height taken next is the full client
  // area.
  form.GetHandle();
  const int before = form.GetClientHeight();
  auto* menu = new TMainMenu(&form);
  NewItem(&form, menu->GetItems(), L"&File");
  menu->SetWindow(form.GetHandle());
  // Without a smaller client area the check below would pass even if nothing had been laid out
  // again.
  ASSERT_LT(form.GetClientHeight(), before) << "the bar took no room";
  EXPECT_EQ(bottom->GetTop() + bottom->GetHeight(), form.GetClientHeight());
  menu->SetWindow(nullptr);
}

}  // namespace
