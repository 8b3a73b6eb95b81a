// Shortcut texts both ways (with the keypad names) and the shortcut file "\Data\Fenwix.kb".
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/KeyboardShortcuts.h"
#include "platform/FileUtils.h"

namespace {

// Checks the conversion between shortcut values and their texts, then the file that keeps the
// shortcuts of a window's actions. The text tests go through ShortCutToTextEx and TextToShortCutEx
// with tables of cases. The file tests build a small set of actions in TWindowActions, pass its
// list to SaveShortcuts or LoadShortcuts, and then look at the bytes in the file or at the actions
// by name. Each file test works in a temporary folder of its own, so none depends on what another
// left behind.
TEST(ShortcutText, BothWaysIncludingTheKeypadNames) {
  struct TCase {
    TShortCut Value;
    const wchar_t* Text;
  } cases[] = {
      {ShortCut('N', scCtrl), L"Ctrl+N"},
      {ShortCut('S', scShift | scCtrl), L"Shift+Ctrl+S"},
      {ShortCut('K', scShift | scCtrl | scAlt), L"Shift+Ctrl+Alt+K"},
      {ShortCut(VK_F3, scShift | scAlt), L"Shift+Alt+F3"},
      {ShortCut(VK_F24, 0), L"F24"},
      {ShortCut(VK_UP, scAlt), L"Alt+Up"},
      {ShortCut(VK_DELETE, scCtrl), L"Ctrl+Del"},
      {ShortCut(VK_PRIOR, 0), L"PgUp"},
      {ShortCut(VK_RETURN, scCtrl), L"Ctrl+Enter"},
      {ShortCut('7', scAlt), L"Alt+7"},
      {ShortCut(VK_NUMPAD0, 0), L"Num 0"},
      {ShortCut(VK_NUMPAD1, scCtrl), L"Ctrl+Num 1"},
      {ShortCut(VK_NUMPAD9, scShift | scCtrl), L"Shift+Ctrl+Num 9"},
      {ShortCut(VK_MULTIPLY, scCtrl), L"Ctrl+Num *"},
      {ShortCut(VK_ADD, scCtrl), L"Ctrl+Num +"},
      {ShortCut(VK_SUBTRACT, scCtrl), L"Ctrl+Num -"},
      {ShortCut(VK_DECIMAL, scAlt), L"Alt+Num ,"},
      {ShortCut(VK_DIVIDE, 0), L"Num /"},
  };
  // Each pair is converted in both directions, so a text that is written one way and read another
  // fails here: VK_SUBTRACT with Ctrl must give "Ctrl+Num -", and that text must give the same
  // value.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ShortCutToTextEx(c.Value), c.Text);
    EXPECT_EQ(TextToShortCutEx(c.Text), c.Value);
  }
  EXPECT_EQ(ShortCutToTextEx(0), L"");
}

TEST(ShortcutText, ReadsHandWrittenForms) {
  struct TCase {
    const wchar_t* Text;
    TShortCut Value;
  } cases[] = {
      {L"ctrl+NUM *", ShortCut(VK_MULTIPLY, scCtrl)},      // "num" in any letter case
      {L"Ctrl+Num-", ShortCut(VK_SUBTRACT, scCtrl)},       // without the blank
      {L"Ctrl+-", ShortCut(VK_OEM_MINUS, scCtrl)},         // the main keyboard's minus
      {L"-", ShortCut(VK_OEM_MINUS, 0)},
      {L"Ctrl+Shift+/", ShortCut(VK_OEM_2, scShift | scCtrl)},  // modifiers in any order
      {L"alt+x", ShortCut('X', scAlt)},
      {L"Ctrl+Gibberish", 0},
      {L"", 0},
      {L"Ctrl+", 0},
  };
  // A text that is no complete shortcut gives 0 as a whole: "Ctrl+Gibberish" and "Ctrl+" do not
  // come back as a bare Ctrl.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToShortCutEx(c.Text), c.Value);
  }
}

// The main window's components as the shortcut file sees them.
struct TWindowActions {
  // Declared before List, because members are built in this order and the constructor hands the
  // address of Owner to the new list.
  TComponent Owner;
  TActionList* List;
  TWindowActions() : List(new TActionList(&Owner)) {}
  TAction* Add(const wchar_t* Name, TShortCut Primary, const wchar_t* Secondary = nullptr, intptr_t Tag = 0) {
    auto* a = new TAction(&Owner);
    a->SetName(Name);
    a->SetShortCut(Primary);
    a->SetTag(Tag);
    if (Secondary) a->SecondaryShortCuts().push_back({Secondary, TextToShortCutEx(Secondary)});
    List->AddAction(a);
    return a;
  }
  TAction* Get(const wchar_t* Name) { return dynamic_cast<TAction*>(Owner.FindComponent(Name)); }
};

TEST(ShortcutFile, SaveAndLoadGiveBackTheShortcuts) {
  testsupport::TempDir dir;
  const std::wstring file = dir.Path() + L"\\Data\\Fenwix.kb";  // the folder does not exist yet
  TWindowActions saved;
  saved.Add(L"ZoomOutAction", ShortCut(VK_SUBTRACT, scCtrl));
  saved.Add(L"CopyAction", ShortCut('C', scCtrl), L"Ctrl+Ins");
  saved.Add(L"SecondaryOnlyAction", 0, L"Ctrl+K");
  saved.Add(L"NothingAction", 0);
  saved.Add(L"HiddenAction", ShortCut('H', scCtrl), nullptr, -1);
  TAction* two = saved.Add(L"TwoAction", ShortCut(VK_F2, 0), L"Ctrl+F2");
  // Gives the action two secondary shortcuts, to show below that just Ctrl+F2 survives the round
  // trip.
  two->SecondaryShortCuts().push_back({L"Alt+F2", TextToShortCutEx(L"Alt+F2")});
  SaveShortcuts(file, *saved.List);

  const std::string bytes = testsupport::ReadBytes(file);
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF[DEFAULT]\r\n", 0), 0u) << bytes;
  // A blank separates the shortcuts of one line, so the blank inside the keypad name is written as
  // an underscore: "Ctrl+Num -" becomes "Ctrl+Num_-".
  EXPECT_NE(bytes.find("ZoomOutAction=Ctrl+Num_-\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("CopyAction=Ctrl+C Ctrl+Ins\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("SecondaryOnlyAction=Ctrl+K\r\n"), std::string::npos) << bytes;
  // An action without shortcuts is still written, with an empty value; after the load below the
  // action has no shortcuts either.
  EXPECT_NE(bytes.find("NothingAction=\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("HiddenAction"), std::string::npos) << bytes;

  TWindowActions loaded;
  // These start with Ctrl+Q and Ctrl+W, which no saved action has, so the values checked below can
  // only come from the load, cleared ones included.
  for (const wchar_t* n : {L"ZoomOutAction", L"CopyAction", L"SecondaryOnlyAction", L"NothingAction", L"TwoAction"})
    loaded.Add(n, ShortCut('Q', scCtrl), L"Ctrl+W");
  loaded.Add(L"HiddenAction", ShortCut('J', scCtrl), nullptr, -1);
  LoadShortcuts(file, *loaded.List);
  EXPECT_EQ(loaded.Get(L"ZoomOutAction")->GetShortCut(), ShortCut(VK_SUBTRACT, scCtrl));
  EXPECT_TRUE(loaded.Get(L"ZoomOutAction")->GetSecondaryShortCuts().empty());
  EXPECT_EQ(loaded.Get(L"CopyAction")->GetShortCut(), ShortCut('C', scCtrl));
  ASSERT_EQ(loaded.Get(L"CopyAction")->GetSecondaryShortCuts().size(), 1u);
  EXPECT_EQ(loaded.Get(L"CopyAction")->GetSecondaryShortCuts()[0].ShortCut, ShortCut(VK_INSERT, scCtrl));
  // A secondary-only shortcut comes back as the primary one.
  EXPECT_EQ(loaded.Get(L"SecondaryOnlyAction")->GetShortCut(), ShortCut('K', scCtrl));
  EXPECT_EQ(loaded.Get(L"NothingAction")->GetShortCut(), 0);
  EXPECT_TRUE(loaded.Get(L"NothingAction")->GetSecondaryShortCuts().empty());
  ASSERT_EQ(loaded.Get(L"TwoAction")->GetSecondaryShortCuts().size(), 1u);  // only the first is kept
  EXPECT_EQ(loaded.Get(L"TwoAction")->GetSecondaryShortCuts()[0].Text, L"Ctrl+F2");
  EXPECT_EQ(loaded.Get(L"HiddenAction")->GetShortCut(), ShortCut('J', scCtrl));  // never changed
}

TEST(ShortcutFile, HandWrittenAndOlderValues) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"Fenwix.kb");
  ASSERT_TRUE(testsupport::WriteBytes(file,
                                      "[DEFAULT]\r\n"
                                      "A1=Ctrl+Num 1 Ctrl+K\r\n"    // a blank inside the first text
                                      "A2=Shift+Alt+Up\r\n"         // older column-selection keys
                                      "A3=Shift+Alt+Down Ctrl+Foo\r\n"  // an unreadable secondary
                                      "Unknown=Ctrl+U\r\n"
                                      "ZoomResetAction=\r\n"));
  TWindowActions actions;
  // No action is made for "Unknown", so its line in the file must be passed over without harm to
  // the others.
  for (const wchar_t* n : {L"A1", L"A2", L"A3", L"ZoomResetAction"}) actions.Add(n, ShortCut('Q', scCtrl));
  LoadShortcuts(file, *actions.List);
  // Split at its blanks the value has three parts, "Ctrl+Num", "1" and "Ctrl+K", yet it must give
  // two shortcuts.
  EXPECT_EQ(actions.Get(L"A1")->GetShortCut(), ShortCut(VK_NUMPAD1, scCtrl));
  ASSERT_EQ(actions.Get(L"A1")->GetSecondaryShortCuts().size(), 1u);
  EXPECT_EQ(actions.Get(L"A1")->GetSecondaryShortCuts()[0].ShortCut, ShortCut('K', scCtrl));
  // The older column-selection keys are replaced on loading: Shift+Alt+Up becomes Shift+Alt+F3,
  // and Shift+Alt+Down becomes Alt+F3.
  EXPECT_EQ(actions.Get(L"A2")->GetShortCut(), ShortCut(VK_F3, scShift | scAlt));
  EXPECT_EQ(actions.Get(L"A3")->GetShortCut(), ShortCut(VK_F3, scAlt));
  // "Ctrl+Foo" reads as no shortcut and is dropped, while the primary one on the same line is
  // kept.
  EXPECT_TRUE(actions.Get(L"A3")->GetSecondaryShortCuts().empty());
  // An empty zoom reset gets its fixed key.
  EXPECT_EQ(actions.Get(L"ZoomResetAction")->GetShortCut(), ShortCut(VK_MULTIPLY, scCtrl));
}

TEST(ShortcutFile, AFailedWriteLeavesTheOldFile) {
  testsupport::TempDir dir;
  const std::wstring file = dir.File(L"Fenwix.kb");
  const std::string old = "[DEFAULT]\r\nCopyAction=Ctrl+C\r\n";
  ASSERT_TRUE(testsupport::WriteBytes(file, old));
  TWindowActions actions;
  // Ctrl+X instead of the file's Ctrl+C, so that a write that got through would change the bytes
  // compared at the end.
  actions.Add(L"CopyAction", ShortCut('X', scCtrl));
  // Held open without sharing, the file cannot be replaced.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_ANY_THROW(SaveShortcuts(file, *actions.List));
  // Closed before the file is read back, which the exclusive handle would refuse too.
  CloseHandle(h);
  EXPECT_EQ(testsupport::ReadBytes(file), old);
}

}  // namespace
