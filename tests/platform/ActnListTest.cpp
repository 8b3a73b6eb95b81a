// Actions and action lists: the key a list gives to its actions, the state an update leaves,
// and the list following its actions' lifetimes.
#include <gtest/gtest.h>

#include "platform/ActnList.h"
#include "platform/Win.h"

namespace {

TEST(ActionList, AKeyRunsTheFirstEnabledClaimOnly) {
  TComponent owner;
  TActionList list(&owner);
  std::string ran;
  auto make = [&](const wchar_t* Name, TShortCut Key, bool Enabled, char Mark) {
    auto* a = new TAction(&owner);
    a->SetName(Name);
    a->SetShortCut(Key);
    a->SetOnExecute([&ran, Mark](TObject*) { ran += Mark; });
    a->SetOnUpdate([a, Enabled](TObject*) { a->SetEnabled(Enabled); });
    list.AddAction(a);
    return a;
  };
  make(L"First", ShortCut('K', scCtrl), true, 'a');
  make(L"Second", ShortCut('K', scCtrl), true, 'b');
  TAction* off = make(L"Off", ShortCut('J', scCtrl), false, 'c');
  TAction* alt = make(L"Alt", 0, true, 'd');
  alt->SecondaryShortCuts().push_back({L"Alt+X", ShortCut('X', scAlt)});
  struct TCase {
    TShortCut Key;
    bool Taken;
    const char* Ran;
  } cases[] = {
      {ShortCut('K', scCtrl), true, "a"},   // list order decides between two claims
      {ShortCut('J', scCtrl), false, ""},   // disabled: the key goes on to the control
      {ShortCut('X', scAlt), true, "d"},    // a secondary shortcut
      {ShortCut('X', 0), false, ""},        // modifiers are part of the key
      {0, false, ""},                       // no key
  };
  for (const TCase& c : cases) {
    ran.clear();
    EXPECT_EQ(list.ExecuteShortCut(c.Key), c.Taken) << c.Key;
    EXPECT_EQ(ran, c.Ran) << c.Key;
  }
  EXPECT_EQ(list.FindShortCut(ShortCut('J', scCtrl)), off);
}

TEST(ActionList, AnActionWithoutExecuteHandlerUpdatesToDisabled) {
  TComponent owner;
  TActionList list(&owner);
  auto* bare = new TAction(&owner);
  auto* handled = new TAction(&owner);
  handled->SetOnExecute([](TObject*) {});
  list.AddAction(bare);
  list.AddAction(handled);
  list.UpdateActions();
  EXPECT_FALSE(bare->GetEnabled());
  EXPECT_FALSE(bare->Execute());
  EXPECT_TRUE(handled->GetEnabled());
  EXPECT_TRUE(handled->Execute());
}

TEST(ActionList, AFreedActionLeavesTheList) {
  TComponent owner;
  TActionList list(&owner);
  auto* a = new TAction(&owner);
  a->SetShortCut(ShortCut('Q', scCtrl));
  list.AddAction(a);
  list.AddAction(a);
  ASSERT_EQ(list.GetActionCount(), 1) << "added once";
  delete a;
  EXPECT_EQ(list.GetActionCount(), 0);
  EXPECT_FALSE(list.ExecuteShortCut(ShortCut('Q', scCtrl)));
}

}  // namespace
