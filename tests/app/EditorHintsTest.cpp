// The main window's side of the editors' hints and small popups: the hint switches every
// editor takes from the settings, the mini tool bar's commands run through the window on the
// current editor (also while their action shows disabled), the popups going when the tab is
// left or the window deactivated, and the right-to-left command on the Edit menu.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedDocuments.h"
#include "app/EditorHints.h"
#include "common/MemIni.h"
#include "memo/QvMemoTestPeer.h"
#include "memo/editor/MiniToolbar.h"
#include "memo/editor/RTLForm.h"
#include "platform/Clipbrd.h"

namespace {

struct THintSwitches {
  bool Code, CodeBelow, Param, ParamBelow, Colour, Image, MiniToolbar;
  bool operator==(const THintSwitches&) const = default;
};
std::ostream& operator<<(std::ostream& o, const THintSwitches& s) {
  return o << s.Code << s.CodeBelow << s.Param << s.ParamBelow << s.Colour << s.Image << s.MiniToolbar;
}
THintSwitches SwitchesOf(TQvMemo& m) {
  return {m.GetEnableCodeHint(),  m.GetShowCodeHintBelow(), m.GetEnableParamHint(),  m.GetShowParamHintBelow(),
          m.GetEnableColorHint(), m.GetEnableImageHint(),   m.GetShowMiniToolbar()};
}

TEST(EditorHintSettings, EverySwitchIsReadWithItsDefault) {
  struct TCase {
    const char* Name;
    std::wstring Ini;
    THintSwitches Expected;
  } cases[] = {
      {"defaults", L"", {true, false, true, true, true, true, true}},
      {"all turned round",
       L"[EditorMisc]\r\nEnableCodeHint=0\r\nShowCodeHintBelow=1\r\nEnableParamHint=0\r\nShowParamHintBelow=0\r\n"
       L"EnableColorHint=0\r\nEnableImageHint=0\r\nShowMiniToolbar=0\r\n",
       {false, true, false, false, false, false, false}},
      {"a damaged value keeps the default", L"[EditorMisc]\r\nEnableParamHint=perhaps\r\nShowMiniToolbar=\r\n",
       {true, false, true, true, true, true, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir dir;
    const std::wstring path = dir.File(L"Fenwix.ini");
    ASSERT_TRUE(testsupport::WriteBytes(path, "\xFF\xFE" + testsupport::Utf16LE(c.Ini)));
    TMemIniFileW ini(path);
    auto form = std::make_unique<TForm>(nullptr);
    TQvMemo* memo = TQvMemo::Create(form.get());
    ApplyHintSettings(*memo, ini);
    EXPECT_EQ(c.Expected, SwitchesOf(*memo));
  }
}

class EditorPopups : public ScriptedDocuments {
 protected:
  // Shows the current editor's mini tool bar over its whole text.
  static TMiniToolbar* ShowBar(TQvMemo& m) {
    m.GetHandle();
    m.SelectAll(false);
    m.ShowMiniToolbar(80, 120);
    return m.GetMiniToolbar();
  }
  static bool Shown(TQvMemo& m) { return m.GetMiniToolbar() && m.GetMiniToolbar()->GetVisible(); }
};

TEST_F(EditorPopups, EveryEditorTakesTheSwitchesAndTheMiniToolbarHost) {
  TQvMemo* m = Open(L"a.txt", "abc");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ((THintSwitches{true, false, true, true, true, true, true}), SwitchesOf(*m));
  EXPECT_NE(m->GetMiniToolbarCommands(), nullptr);
  EXPECT_EQ(m->GetMiniToolbarCommands(), Form->MiniToolbarHost()) << "one host for every editor";
}

TEST_F(EditorPopups, TheBarsCommandsRunOnTheCurrentEditorEvenWhileTheirActionIsDisabled) {
  TQvMemo* m = Open(L"b.txt", "abc def\r\nsecond");
  ASSERT_NE(m, nullptr);
  TMiniToolbar* bar = ShowBar(*m);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(Shown(*m));
  // Copy needs the caret in the editor to be enabled as an action; the editor of a window that is
  // never shown has none, yet the bar's Copy copies.
  TAction* copy = Action(L"CopyAction");
  ASSERT_NE(copy, nullptr);
  copy->Update();
  EXPECT_FALSE(copy->GetEnabled());
  Clipboard().SetAsText(L"before");
  bar->Click(1);  // Copy
  EXPECT_EQ(L"abc def\r\nsecond", Clipboard().GetAsText());

  // Each button is its command: a table of what the text becomes.
  struct TCase {
    TMiniToolbarCommand Command;
    const char* Text;  // both rows selected first
    std::wstring After;
  } cases[] = {
      {TMiniToolbarCommand::Uppercase, "abc def\r\nsecond", L"ABC DEF|SECOND"},
      {TMiniToolbarCommand::Lowercase, "ABC Def\r\nSecond", L"abc def|second"},
      {TMiniToolbarCommand::Delete, "abc def\r\nsecond", L""},
      {TMiniToolbarCommand::Cut, "abc def\r\nsecond", L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(MiniToolbarActionName(c.Command));
    m->SelectAll(false);
    m->SetSelText(std::wstring(c.Text, c.Text + std::char_traits<char>::length(c.Text)));
    m->SelectAll(false);
    Form->MiniToolbarHost()->RunMiniToolbarCommand(c.Command);
    EXPECT_EQ(c.After, memotest::JoinedRows(*m));
  }
  // Every command names an action of the window that runs on an editor.
  for (int i = 0; i < TMiniToolbar::ButtonCount(); ++i) {
    const wchar_t* name = MiniToolbarActionName(TMiniToolbar::ButtonCommand(i));
    SCOPED_TRACE(name);
    EXPECT_NE(Action(name), nullptr);
    EXPECT_TRUE(TMainForm::RunEditorCommand(name, *m));
  }
}

TEST_F(EditorPopups, AReadOnlyDocumentRefusesTheBarsEdits) {
  TQvMemo* m = Open(L"c.txt", "abc");
  ASSERT_NE(m, nullptr);
  m->SetReadOnly(true);
  m->SelectAll(false);
  Form->MiniToolbarHost()->RunMiniToolbarCommand(TMiniToolbarCommand::Uppercase);
  Form->MiniToolbarHost()->RunMiniToolbarCommand(TMiniToolbarCommand::Delete);
  EXPECT_EQ(L"abc", memotest::JoinedRows(*m));
}

TEST_F(EditorPopups, LeavingTheTabOrTheWindowClosesThePopups) {
  TQvMemo* first = Open(L"d.txt", "first document");
  TQvMemo* second = Open(L"e.txt", "second document");
  ASSERT_TRUE(first && second);
  ShowBar(*second);
  ASSERT_TRUE(Shown(*second));
  ASSERT_TRUE(Tabs().SetActivePageIndex(0));
  EXPECT_FALSE(Shown(*second)) << "the tab was left";

  ShowBar(*first);
  ASSERT_TRUE(Shown(*first));
  SendMessageW(Form->GetHandle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(Shown(*first)) << "the window was deactivated";
}

TEST_F(EditorPopups, TheRightToLeftCommandIsOnTheEditMenuAndWritesBack) {
  TQvMemo* m = Open(L"f.txt", "one\r\ntwo");
  ASSERT_NE(m, nullptr);
  TAction* rtl = Action(L"RightToLeftTextAction");
  ASSERT_NE(rtl, nullptr);
  EXPECT_NE(Form->FindComponent(L"emeRightToLeftText"), nullptr);
  m->SetCursor(1, 1, false);
  Answer = [](const TPromptRequest& R) -> TModalResult {
    auto* form = dynamic_cast<TRTLForm*>(R.Form);
    if (!form) return mrCancel;
    form->Memo1->SetText(form->Memo1->GetText() + L"!");
    return mrOk;
  };
  rtl->Update();
  ASSERT_TRUE(rtl->GetEnabled());
  ASSERT_TRUE(rtl->Execute());
  EXPECT_EQ(L"one|two!", memotest::JoinedRows(*m));
  // A read-only document keeps the command, and the editor refuses the text.
  Form->SetReadOnlyState(true, m);
  rtl->Update();
  ASSERT_TRUE(rtl->Execute());
  EXPECT_EQ(L"one|two!", memotest::JoinedRows(*m));
}

}  // namespace
