#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Menus.h"

namespace {

std::wstring NativeCaption(HMENU menu, int pos) {
  wchar_t buf[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(pos), buf, 256, MF_BYPOSITION);
  return buf;
}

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

  EXPECT_TRUE(popup.DispatchCommand(static_cast<uint16_t>(GetMenuItemID(sub, 0))));
  EXPECT_TRUE(popup.DispatchCommand(open->GetCommand()));
  EXPECT_FALSE(popup.DispatchCommand(0));
  EXPECT_EQ(clicked, (std::vector<TObject*>{file, open}));
  EXPECT_NE(open->GetCommand(), file->GetCommand());
}

TEST(Menus, ItemsLeaveTheirParentAndOwnerWhenFreed) {
  TComponent owner;
  TMenuItem root;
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
  second.Add(item);
  EXPECT_EQ(first.GetCount(), 0);
  EXPECT_EQ(item->GetParent(), &second);
  EXPECT_THROW(item->Add(&second), EMenuError);
}
