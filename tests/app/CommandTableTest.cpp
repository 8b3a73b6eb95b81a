// The window's commands as one table: every command's name, category, shortcuts and its enabled
// and checked states over a run of document states, compared with a fixture taken from the
// window; and the start-up check of the table (duplicate names, rows that nothing serves yet).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ScriptedDocuments.h"
#include "TestSupport.h"
#include "app/CommandTable.h"
#include "app/KeyboardShortcuts.h"
#include "memo/QvMemoTestPeer.h"
#include "platform/ActnList.h"

namespace {

std::string Narrow(const std::wstring& Text) {
  std::string out;
  for (wchar_t c : Text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// One fixture line per command, sorted by name:
// Name|Category|Shortcut|Secondary shortcuts|served|enabled per state|checked per state
class CommandTableRows : public ScriptedDocuments {
 protected:
  std::vector<TAction*> Actions() {
    std::vector<TAction*> out;
    TActionList& list = *Form->GetActionList();
    for (int i = 0; i < list.GetActionCount(); ++i) out.push_back(list.GetAction(i));
    return out;
  }
  void Record() {
    for (TAction* a : Actions()) {
      a->Update();
      Enabled[a->GetName()] += a->GetEnabled() ? '1' : '0';
      Checked[a->GetName()] += a->GetChecked() ? '1' : '0';
    }
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (TAction* a : Actions()) {
      std::string secondary;
      for (const auto& s : a->GetSecondaryShortCuts()) secondary += (secondary.empty() ? "" : ",") + Narrow(ShortCutToTextEx(s.ShortCut));
      out.push_back(Narrow(a->GetName()) + "|" + Narrow(a->GetCategory()) + "|" + Narrow(ShortCutToTextEx(a->GetShortCut())) +
                    "|" + secondary + "|" + (a->HasOnExecute() ? "1" : "0") + "|" + Enabled[a->GetName()] + "|" +
                    Checked[a->GetName()]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::map<std::wstring, std::string> Enabled, Checked;
};

std::vector<std::string> ReadFixture(const std::string& Path) {
  std::vector<std::string> out;
  std::ifstream in(Path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

// States, in order: no tab; a document; the same with a selection and the caret; read-only; hex
// view; binary data; synchronised editing; column mode; a second tab with the word-wrap, read-only
// and view switches on.
TEST_F(CommandTableRows, EveryCommandKeepsItsNameCategoryShortcutsAndStates) {
  Record();
  TQvMemo* memo = Open(L"a.txt", "one two\r\nthree");
  Record();
  Form->Show();
  memo->SetFocus();
  memo->SetSelectionSilent(0, 0, 3, 0);
  Record();
  memo->SetSelectionSilent(0, 0, 0, 0);
  Form->SetReadOnlyState(true, memo);
  Record();
  Form->SetReadOnlyState(false, memo);
  TQvMemoTestPeer::HexView(*memo) = true;
  Record();
  TQvMemoTestPeer::HexView(*memo) = false;
  TQvMemo* binary = Form->NewDocument(Dir.File(L"b.bin"), 0, nullptr, false, true);
  ASSERT_NE(nullptr, binary);
  Record();
  TQvMemo* sync = Open(L"c.txt", "a b a\r\nb");
  sync->SetSelectionSilent(0, 0, 1, 1);
  sync->SetSyncEdit(true);
  ASSERT_TRUE(sync->GetSyncEdit());
  Record();
  sync->SetSyncEdit(false);
  TQvMemo* column = Open(L"d.txt", "abc\r\ndef");
  column->SetColumnMode(true);
  Record();
  column->SetColumnMode(false);
  TQvMemo* switches = Open(L"e.txt", "x");
  switches->SetWordWrap(true);
  Form->SetReadOnlyState(true, switches);
  for (const wchar_t* name : {L"ShowCursorLineAction", L"ShowRulerAction", L"ShowLineNumbersAction"})
    if (auto* a = dynamic_cast<TAction*>(Form->FindComponent(name))) {
      a->Update();
      a->Execute();
    }
  Record();

  const std::string fixture = Narrow(testsupport::FixturePath(L"app\\commands.txt"));
  const std::vector<std::string> expected = ReadFixture(fixture);
  const std::vector<std::string> actual = Lines();
  EXPECT_EQ(expected.size(), actual.size());
  std::vector<std::string> missing, unexpected;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(unexpected));
  EXPECT_TRUE(missing.empty() && unexpected.empty()) << "expected, not found:\n"
                                                     << testing::PrintToString(missing) << "\nfound, not expected:\n"
                                                     << testing::PrintToString(unexpected);
  if (!missing.empty() || !unexpected.empty()) {
    std::ofstream out(fixture + ".actual");
    for (const std::string& line : actual) out << line << "\n";
  }
}

// The start-up check on a small table: a name given twice (in any letter case) is reported once
// and makes one action, the first row's; rows without a handler are listed in table order and
// their actions exist, disabled.
TEST(CommandTableCheck, ReportsDuplicatesAndRowsWithoutAHandler) {
  static const TCommandRow kRows[] = {
      {L"RunAction", L"Edit", ShortCut('R', scCtrl), OnEditor([](TQvMemo&) {}), TCommandRule::Editable},
      {L"LaterAction", L"Edit", ShortCut('L', scCtrl), kUnserved, TCommandRule::None},
      {L"runaction", L"Format", ShortCut('Q', scCtrl), OnEditor([](TQvMemo&) {}), TCommandRule::Always},
      {L"AlwaysAction", L"View", 0, OnWindow([](TMainForm&) {}), TCommandRule::Always},
      {L"RunAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"NeverAction", L"", 0, kUnserved, TCommandRule::Always},
  };
  const TCommandCheck check = CheckCommandTable(kRows);
  EXPECT_EQ(std::vector<std::wstring>{L"runaction"}, check.Duplicates);
  EXPECT_EQ((std::vector<std::wstring>{L"LaterAction", L"NeverAction"}), check.Unserved);

  TComponent owner;
  auto* list = new TActionList(&owner);
  TCommandHost host;
  host.Current = [] { return static_cast<TQvMemo*>(nullptr); };
  host.Tabs = [] { return 0; };
  TCommandCheck made;
  ASSERT_NO_THROW(made = CreateCommandActions(&owner, *list, kRows, host));
  EXPECT_EQ(check.Duplicates, made.Duplicates);
  EXPECT_EQ(check.Unserved, made.Unserved);
  ASSERT_EQ(4, list->GetActionCount());
  auto* run = dynamic_cast<TAction*>(owner.FindComponent(L"RunAction"));
  ASSERT_NE(nullptr, run);
  EXPECT_EQ(L"Edit", run->GetCategory());
  EXPECT_EQ(ShortCut('R', scCtrl), run->GetShortCut());
  // The rules: no editor, nothing editable; always; and a row without a handler stays disabled
  // whatever its rule says. The window's own routines need a window: without one nothing runs.
  const std::pair<const wchar_t*, bool> states[] = {
      {L"RunAction", false}, {L"LaterAction", false}, {L"AlwaysAction", true}, {L"NeverAction", false}};
  for (const auto& [name, enabled] : states) {
    auto* a = dynamic_cast<TAction*>(owner.FindComponent(name));
    ASSERT_NE(nullptr, a) << testing::PrintToString(std::wstring(name));
    a->Update();
    EXPECT_EQ(enabled, a->GetEnabled()) << testing::PrintToString(std::wstring(name));
  }
  EXPECT_FALSE(dynamic_cast<TAction*>(owner.FindComponent(L"LaterAction"))->HasOnExecute());
  EXPECT_FALSE(dynamic_cast<TAction*>(owner.FindComponent(L"AlwaysAction"))->Execute());
}

// The window's table passes its check, and what the check lists as without a handler is exactly
// what the window shows disabled for want of one.
TEST_F(CommandTableRows, TheWindowsTableHasNoDuplicatesAndListsWhatIsNotServed) {
  const TCommandCheck& check = Form->GetCommandCheck();
  EXPECT_TRUE(check.Duplicates.empty()) << testing::PrintToString(check.Duplicates);
  std::vector<std::wstring> unserved;
  for (TAction* a : Actions())
    if (!a->HasOnExecute()) unserved.push_back(a->GetName());
  EXPECT_FALSE(unserved.empty());
  EXPECT_EQ(unserved, check.Unserved);
  EXPECT_EQ(TMainForm::CommandRows().size(), Actions().size());
}

}  // namespace
