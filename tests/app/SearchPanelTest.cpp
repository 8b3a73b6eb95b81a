// The search panel on its own (boxes, toggles, histories, keys, through the controls' windows)
// and in the main window (opening it, the search commands and their states).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptedDocuments.h"
#include "app/SearchPanel.h"
#include "common/MemIni.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "search/SearchEngine.h"

namespace {

HWND EditPartOf(TComboBox* Combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(Combo->GetInnerHandle(), &info);
  return info.hwndItem;
}

void PressKey(HWND Wnd, WORD Key, wchar_t Char = 0) {
  SendMessageW(Wnd, WM_KEYDOWN, Key, 1);
  if (Char) SendMessageW(Wnd, WM_CHAR, Char, 1);
  SendMessageW(Wnd, WM_KEYUP, Key, 0xC0000001);
}

void Click(TButton* Button) { SendMessageW(Button->GetInnerHandle(), BM_CLICK, 0, 0); }

// A panel on a form of its own, its events logged.
class SearchPanelAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    Form.SetBounds(40, 40, 900, 200);
    Panel = new TSearchPanel(&Form);
    Panel->SetParent(&Form);
    Panel->OnFindNext = [this](bool bUp, const std::wstring& Box) { Log.push_back((bUp ? L"up " : L"next ") + Box); };
    Panel->OnReplaceNext = [this](const std::wstring& Box) { Log.push_back(L"replace " + Box); };
    Panel->OnFindNew = [this] { ++FindNew; };
    Panel->OnRegExToggled = [this](bool Down) { Log.push_back(Down ? L"regex on" : L"regex off"); };
    Panel->OnClosed = [this] { Log.push_back(L"closed"); };
    Form.Show();
  }
  struct TValue {
    const wchar_t* Section;
    const wchar_t* Key;
    std::wstring Value;
  };
  TMemIniFileW& Settings(std::initializer_list<TValue> Values) {
    Ini = std::make_unique<TMemIniFileW>(std::wstring(), TEncoding::UTF8());
    for (const TValue& v : Values) Ini->WriteString(v.Section, v.Key, v.Value);
    return *Ini;
  }
  std::string Enabled(std::initializer_list<TButton*> Buttons) {
    std::string out;
    // The system button shows the state once it exists.
    for (TButton* b : Buttons)
      out += b->GetEnabled() && (!b->GetInnerHandle() || IsWindowEnabled(b->GetInnerHandle())) ? '1' : '0';
    return out;
  }

  TForm Form;
  TSearchPanel* Panel = nullptr;
  std::unique_ptr<TMemIniFileW> Ini;
  std::vector<std::wstring> Log;
  int FindNew = 0;
};

TEST_F(SearchPanelAlone, SettingsGiveHistoriesAndTogglesAndAreWrittenBack) {
  Panel->ReadSettings(Settings({{L"Find", L"FindMRU", L"alpha\x0C" L"beta"},
                                {L"Find", L"ReplaceMRU", L"one"},
                                {L"Find", L"MatchCase", L"1"},
                                {L"Find", L"RegEx", L"1"},
                                {L"Find", L"SkipTags", L"1"},
                                {L"Search", L"AutoComplete", L"0"}}));
  const TSearchToggles t = Panel->GetToggles();
  EXPECT_TRUE(t.Case);
  EXPECT_TRUE(t.RegEx);
  EXPECT_TRUE(t.SkipTags);
  EXPECT_FALSE(t.WholeWord || t.PreserveCase || t.SkipComments || t.SkipStrings);
  EXPECT_FALSE(Panel->cboFind->GetAutoComplete());
  // A pattern makes the word, skip and preserve-case toggles meaningless.
  EXPECT_EQ("100000",
            Enabled({Panel->cbCase, Panel->cbPreserveCase, Panel->cbWholeWord, Panel->cbSkipTags, Panel->cbSkipStrings,
                     Panel->cbSkipComments}));

  Panel->Open(false, nullptr);
  EXPECT_EQ(L"alpha", Panel->FindBoxText());
  EXPECT_EQ(L"one", Panel->ReplaceBoxText());
  Panel->cboFind->SetText(L"gamma");
  Click(Panel->cbCase);
  TMemIniFileW& out = Settings({});
  Panel->WriteSettings(out);
  EXPECT_EQ(L"alpha\x0C" L"beta", out.ReadString(L"Find", L"FindMRU", L""));
  EXPECT_FALSE(out.ReadBool(L"Find", L"MatchCase", true));
  EXPECT_TRUE(out.ReadBool(L"Find", L"RegEx", false));
  // The next opening puts the box's text at the top of its history.
  Panel->Open(true, nullptr);
  Panel->WriteSettings(out);
  EXPECT_EQ(L"gamma\x0C" L"alpha\x0C" L"beta", out.ReadString(L"Find", L"FindMRU", L""));
}

TEST_F(SearchPanelAlone, OpeningWithASelectionTakesItAndEmptiesTheReplaceBox) {
  Panel->ReadSettings(Settings({{L"Find", L"FindMRU", L"old"}, {L"Find", L"ReplaceMRU", L"older"}}));
  const std::wstring selected = L"picked";
  Panel->Open(true, &selected);
  EXPECT_EQ(L"picked", Panel->FindBoxText());
  EXPECT_EQ(L"", Panel->ReplaceBoxText());
  EXPECT_TRUE(Panel->ReplaceBarShown());
  EXPECT_EQ(Panel->PanelHeight(true), Panel->GetHeight());
  EXPECT_TRUE(Panel->cboFind->HasFocusInside());
  // The replace box stands under the find box; Next and Replace are as wide.
  EXPECT_EQ(Panel->cboFind->GetLeft(), Panel->cboReplace->GetLeft());
  EXPECT_EQ(Panel->btnFindNext->GetWidth(), Panel->btnReplace->GetWidth());
  Panel->Open(false, nullptr);
  EXPECT_FALSE(Panel->ReplaceBarShown());
  EXPECT_EQ(Panel->PanelHeight(false), Panel->GetHeight());
  EXPECT_LT(Panel->PanelHeight(false), Panel->PanelHeight(true));
}

TEST_F(SearchPanelAlone, ButtonsFollowTheFindBox) {
  Panel->ReadSettings(Settings({}));
  Panel->Open(true, nullptr);
  auto states = [&] {
    return Enabled({Panel->btnFindNext, Panel->btnFindUp, Panel->btnReplace, Panel->btnReplaceUp, Panel->btnFindAll,
                    Panel->btnCount, Panel->btnReplaceAll});
  };
  EXPECT_EQ("0000000", states());
  const int before = FindNew;
  PressKey(EditPartOf(Panel->cboFind), 'A', L'a');
  EXPECT_EQ("1111000", states());  // all, count and replace all wait for the search worker
  EXPECT_GT(FindNew, before);
  Panel->cboReplace->SetText(L"r");
  Panel->cboFind->SetText(L"");
  EXPECT_EQ("0000000", states());
}

TEST_F(SearchPanelAlone, KeysOfTheBoxesFindReplaceMoveAndClose) {
  Panel->ReadSettings(Settings({}));
  Panel->Open(true, nullptr);
  HWND find = EditPartOf(Panel->cboFind);
  HWND replace = EditPartOf(Panel->cboReplace);
  PressKey(find, VK_RETURN, L'\r');  // nothing to find yet
  Panel->cboFind->SetText(L"word");
  PressKey(find, VK_RETURN, L'\r');
  PressKey(find, VK_TAB, L'\t');
  EXPECT_TRUE(Panel->cboReplace->HasFocusInside());
  PressKey(replace, VK_RETURN, L'\r');
  Click(Panel->btnFindUp);
  Click(Panel->btnFindNext);
  EXPECT_EQ(L"word", Panel->FindBoxText());  // the keys left no character behind
  PressKey(replace, VK_ESCAPE, 27);
  EXPECT_FALSE(Panel->GetVisible());
  EXPECT_EQ((std::vector<std::wstring>{L"next word", L"replace word", L"up word", L"next word", L"closed"}), Log);

  // Without the replace bar, Tab stays a key of the find box's own.
  Log.clear();
  Panel->Open(false, nullptr);
  PressKey(find, VK_TAB, L'\t');
  EXPECT_TRUE(Panel->cboFind->HasFocusInside());
  PressKey(find, VK_ESCAPE, 27);
  EXPECT_EQ(std::vector<std::wstring>{L"closed"}, Log);
}

TEST_F(SearchPanelAlone, TheRegExToggleConvertsBothBoxesAndTheOtherToggles) {
  Panel->ReadSettings(Settings({}));
  Panel->Open(true, nullptr);
  Panel->cboFind->SetText(L"a\x1F\xBB" L"b");
  Panel->cboReplace->SetText(L"c\x1F\xA6");
  auto toggles = [&] {
    return Enabled({Panel->cbCase, Panel->cbPreserveCase, Panel->cbWholeWord, Panel->cbSkipTags, Panel->cbSkipStrings,
                    Panel->cbSkipComments});
  };
  const struct {
    const wchar_t* Find;
    const wchar_t* Replace;
    const char* Toggles;
    const wchar_t* Event;
  } steps[] = {
      {L"a\\tb", L"c\\r\\n", "100000", L"regex on"},
      {L"a\x1F\xBB" L"b", L"c\x1F\xA6", "111111", L"regex off"},
  };
  for (const auto& s : steps) {
    Log.clear();
    const int before = FindNew;
    Click(Panel->cbRegEx);
    EXPECT_EQ(s.Find, Panel->FindBoxText());
    EXPECT_EQ(s.Replace, Panel->ReplaceBoxText());
    EXPECT_EQ(s.Toggles, toggles());
    EXPECT_EQ(std::vector<std::wstring>{s.Event}, Log);
    EXPECT_GT(FindNew, before);
  }
  // Every other toggle only starts the search anew, each on its own.
  for (TButton* b : {Panel->cbCase, Panel->cbWholeWord, Panel->cbSkipStrings, Panel->cbSkipComments, Panel->cbSkipTags,
                     Panel->cbPreserveCase}) {
    const int before = FindNew;
    Click(b);
    EXPECT_TRUE(b->GetDown());
    EXPECT_EQ(before + 1, FindNew);
  }
  const TSearchToggles t = Panel->GetToggles();
  EXPECT_TRUE(t.Case && t.WholeWord && t.SkipStrings && t.SkipComments && t.SkipTags && t.PreserveCase && !t.RegEx);
}

// ---- In the main window ----------------------------------------------------------------------

class SearchCommands : public ScriptedDocuments {
 protected:
  TAction& Action(const wchar_t* Name) {
    auto* a = dynamic_cast<TAction*>(Form->FindComponent(Name));
    EXPECT_NE(nullptr, a) << testing::PrintToString(std::wstring(Name));
    return *a;
  }
  // Run as a shortcut runs it: its state brought up to date first.
  bool Run(const wchar_t* Name) {
    Action(Name).Update();
    return Action(Name).Execute();
  }
  bool EnabledNow(const wchar_t* Name) {
    TAction& a = Action(Name);
    a.Update();
    return a.GetEnabled();
  }
};

TEST_F(SearchCommands, FindAndReplaceOpenThePanelBelowTheTabs) {
  EXPECT_FALSE(EnabledNow(L"FindAction"));
  EXPECT_FALSE(EnabledNow(L"ReplaceAction"));
  TQvMemo* memo = Open(L"a.txt", "one two\r\nthree");
  Form->Show();
  ASSERT_TRUE(EnabledNow(L"FindAction"));
  memo->SetSelectionSilent(4, 0, 7, 0);
  ASSERT_TRUE(Run(L"ReplaceAction"));
  TSearchPanel* panel = Form->GetSearchPanel();
  ASSERT_NE(nullptr, panel);
  EXPECT_TRUE(panel->Showing());
  EXPECT_TRUE(panel->ReplaceBarShown());
  EXPECT_EQ(L"two", panel->FindBoxText());
  // Below the tabs, above the status bar.
  EXPECT_GE(panel->GetTop(), Form->GetPageControl()->GetTop() + Form->GetPageControl()->GetHeight());
  EXPECT_LE(panel->GetTop() + panel->GetHeight(), Form->GetStatusBar()->GetTop());

  // A selection over two rows is not taken.
  memo->SetSelectionSilent(0, 0, 2, 1);
  ASSERT_TRUE(Run(L"FindAction"));
  EXPECT_EQ(L"two", panel->FindBoxText());
  EXPECT_FALSE(panel->ReplaceBarShown());
  // Escape hides it and the document has the focus again.
  PressKey(EditPartOf(panel->cboFind), VK_ESCAPE, 27);
  EXPECT_FALSE(panel->Showing());
}

TEST_F(SearchCommands, FindNextWaitsForAFindText) {
  Open(L"a.txt", "x");
  EXPECT_FALSE(EnabledNow(L"FindNextAction"));
  EXPECT_FALSE(EnabledNow(L"FindPreviousAction"));
  Form->GetSearchEngine().SetFindTextValue(L"x");
  EXPECT_TRUE(EnabledNow(L"FindNextAction"));
  EXPECT_TRUE(EnabledNow(L"FindPreviousAction"));
}

TEST_F(SearchCommands, KeysOfATextBoxStayWithItWhileItHasTheFocus) {
  const struct {
    TShortCut Key;
    bool TextBox;
  } cases[] = {
      {ShortCut(VK_HOME, 0), true},          {ShortCut(VK_END, scShift), true},   {ShortCut(VK_DELETE, 0), true},
      {ShortCut('A', scCtrl), true},         {ShortCut('V', scCtrl), true},       {ShortCut(VK_LEFT, scCtrl | scShift), true},
      {ShortCut(VK_BACK, scCtrl), true},     {ShortCut('X', 0), true},
      {ShortCut('F', scCtrl), false},        {ShortCut('R', scCtrl), false},      {ShortCut(VK_F3, 0), false},
      {ShortCut(VK_F3, scShift), false},     {ShortCut('E', scCtrl), false},      {ShortCut('C', scAlt), false},
      {ShortCut('L', scCtrl), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.TextBox, IsTextBoxKey(c.Key)) << c.Key;
}

TEST_F(SearchCommands, HistoriesAndTogglesAreWrittenAsTheWindowCloses) {
  Open(L"a.txt", "x");
  SettingsIni->WriteString(L"Find", L"FindMRU", L"first");
  Form->OpenSearchPanel(false);
  TSearchPanel* panel = Form->GetSearchPanel();
  panel->cboFind->SetText(L"kept");
  Form->OpenSearchPanel(false);  // the text joins the history
  SendMessageW(panel->cbWholeWord->GetInnerHandle(), BM_CLICK, 0, 0);
  bool canClose = false;
  Form->FormCloseQuery(Form, canClose);
  ASSERT_TRUE(canClose);
  EXPECT_EQ(L"kept\x0C" L"first", SettingsIni->ReadString(L"Find", L"FindMRU", L""));
  EXPECT_TRUE(SettingsIni->ReadBool(L"Find", L"MatchWord", false));
}

}  // namespace

namespace {

// The command layer over the states of the current document.
class CommandLayer : public SearchCommands {};

TEST_F(CommandLayer, EveryCommandExistsOnceWithItsShortcutAndTheShortcutsAreUnique) {
  std::map<TShortCut, std::wstring> owners;
  TActionList& list = *Form->GetActionList();
  for (const auto& [name, category, key] : WindowCommandTable()) {
    TAction& a = Action(name.c_str());
    // Made here or by another creator: the default shortcut is the command's either way.
    if (key != 0) {
      EXPECT_TRUE(a.HasShortCut(key)) << testing::PrintToString(name);
    }
  }
  for (int i = 0; i < list.GetActionCount(); ++i) {
    TAction* a = list.GetAction(i);
    std::vector<TShortCut> keys{a->GetShortCut()};
    for (const auto& s : a->GetSecondaryShortCuts()) keys.push_back(s.ShortCut);
    for (TShortCut k : keys) {
      if (k == 0) continue;
      const auto [it, added] = owners.emplace(k, a->GetName());
      EXPECT_TRUE(added) << testing::PrintToString(a->GetName()) << " and " << testing::PrintToString(it->second)
                         << " share " << testing::PrintToString(ShortCutToText(k));
    }
  }
}

TEST_F(CommandLayer, StatesFollowTheDocument) {
  // Columns: no tab, editable, read-only, binary, sync edit, column mode, selection, recording.
  struct TCase {
    const wchar_t* Action;
    const char* States;
  } cases[] = {
      {L"FindAction", "01111111"},       {L"ReplaceAction", "01111111"},   {L"ExitAction", "11111111"},
      {L"ZoomInAction", "01111111"},     {L"SaveAsAction", "01111111"},    {L"CloseAction", "01111111"},
      {L"DupLineAction", "01100111"},    {L"SelectAllAction", "01100111"}, {L"ColumnModeAction", "01100111"},
      {L"ReadOnlyAction", "01100111"},   {L"DeleteAction", "00000010"},    {L"SyncEditModeAction", "00001010"},
      {L"UppercaseAction", "01100111"},  {L"IndentAction", "01100111"},    {L"WordwrapModeAction", "01100111"},
      {L"FindNextAction", "00000000"},   // no find text yet
      {L"FindInFilesAction", "11111111"},  // the dialog opens whatever the tabs hold
      {L"QuickFindAction", "11111111"},
      {L"GotoAction", "00000000"},       {L"MacroPlayAction", "00000000"},
  };
  std::vector<std::string> seen(std::size(cases));
  auto record = [&] {
    for (size_t i = 0; i < std::size(cases); ++i) seen[i] += EnabledNow(cases[i].Action) ? '1' : '0';
    // A command nothing serves yet is never enabled.
    TActionList& list = *Form->GetActionList();
    for (int i = 0; i < list.GetActionCount(); ++i) {
      TAction* a = list.GetAction(i);
      if (a->HasOnExecute()) continue;
      a->Update();
      EXPECT_FALSE(a->GetEnabled()) << testing::PrintToString(a->GetName());
    }
  };
  record();
  TQvMemo* memo = Open(L"a.txt", "one two\r\nthree");
  record();
  Form->SetReadOnlyState(true, memo);
  record();
  Form->SetReadOnlyState(false, memo);
  TQvMemo* binary = Form->NewDocument(Dir.File(L"b.bin"), 0, nullptr, false, true);
  ASSERT_NE(nullptr, binary);
  ASSERT_TRUE(binary->GetBinaryMode());
  record();
  TQvMemo* sync = Open(L"c.txt", "a b a\r\nb");
  sync->SetSelectionSilent(0, 0, 1, 1);
  sync->SetSyncEdit(true);
  ASSERT_TRUE(sync->GetSyncEdit());
  record();
  sync->SetSyncEdit(false);
  TQvMemo* column = Open(L"d.txt", "abc\r\ndef");
  column->SetColumnMode(true);
  record();
  column->SetColumnMode(false);
  column->SetSelectionSilent(0, 0, 2, 0);
  record();
  column->SetSelectionSilent(0, 0, 0, 0);
  column->SetRecordMacro(true);
  record();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].States, seen[i]) << testing::PrintToString(std::wstring(cases[i].Action));
}

}  // namespace
