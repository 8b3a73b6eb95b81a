// The search panel on its own (boxes, toggles, histories, keys, through the controls' windows)
// and in the main window (opening it, the search commands and their states).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScriptedDocuments.h"
#include "app/SearchPanel.h"
#include "common/MemIni.h"
#include "memo/QvMemoTestPeer.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "search/SearchEngine.h"

namespace {

// A combo box hands typing to an inner edit window, and GetComboBoxInfo reports that window in
// hwndItem. The keys of these tests are sent there, since that is where a user's keys arrive.
HWND EditPartOf(TComboBox* Combo) {
  COMBOBOXINFO info{};
  // The call fails when cbSize is not set. Because info starts zeroed, a failed call gives a null
  // handle.
  info.cbSize = sizeof(info);
  GetComboBoxInfo(Combo->GetInnerHandle(), &info);
  return info.hwndItem;
}

// Sends the key straight to the window procedure, so its effects are in place on return. It does
// not pass a message loop: nothing translates the key into a character, so a key that types one
// needs Char as well (0 sends none), and a window's shortcut pass does not see it.
void PressKey(HWND Wnd, WORD Key, wchar_t Char = 0) {
  SendMessageW(Wnd, WM_KEYDOWN, Key, 1);
  if (Char) SendMessageW(Wnd, WM_CHAR, Char, 1);
  // Bits 30 and 31 say that the key was down and is being released, as a real WM_KEYUP does; the
  // low word is a repeat count of 1.
  SendMessageW(Wnd, WM_KEYUP, Key, 0xC0000001);
}

// BM_CLICK makes the system button run its own press and release, so the panel hears of the click
// through the control's notification and not by a direct call of a handler.
void Click(TButton* Button) { SendMessageW(Button->GetInnerHandle(), BM_CLICK, 0, 0); }

// A selection as start column and row, then end column and row, counted from 0: {0, 1, 3, 1}
// covers the first three characters of the second row. Equal start and end mean nothing is
// selected.
struct TSel {
  int SX, SY, EX, EY;
  bool operator==(const TSel&) const = default;
};
// GoogleTest prints a failed comparison through this operator. It stands in the namespace of TSel
// so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const TSel& s) {
  return os << "(" << s.SX << "," << s.SY << ")-(" << s.EX << "," << s.EY << ")";
}
TSel SelectionOf(TQvMemo& Memo) {
  TSel s{};
  Memo.GetSelection(s.SX, s.SY, s.EX, s.EY);
  return s;
}

// A panel on a form of its own, its events logged.
class SearchPanelAlone : public ::testing::Test {
 protected:
  // The handlers are set before the form is shown, so events during the first showing are logged
  // too. The form has to be shown because the tests send messages to the controls' windows and
  // check the focus.
  void SetUp() override {
    Form.SetBounds(40, 40, 900, 200);
    Panel = new TSearchPanel(&Form);
    Panel->SetParent(&Form);
    // The direction becomes the first word of the entry, so searching up for "word" logs "up
    // word". One list of strings can then check events, their texts and their order together.
    Panel->OnFindNext = [this](bool bUp, const std::wstring& Box) { Log.push_back((bUp ? L"up " : L"next ") + Box); };
    Panel->OnReplaceNext = [this](const std::wstring& Box) { Log.push_back(L"replace " + Box); };
    // Counted apart from Log: one action may raise it more than once, and that would make the
    // exact comparisons of Log depend on the number.
    Panel->OnFindNew = [this] { ++FindNew; };
    Panel->OnRegExToggled = [this](bool Down) { Log.push_back(Down ? L"regex on" : L"regex off"); };
    Panel->OnClosed = [this] { Log.push_back(L"closed"); };
    Form.Show();
  }
  // One entry to write. Values go in as text, also for switches, which are "1" or "0".
  struct TValue {
    const wchar_t* Section;
    const wchar_t* Key;
    std::wstring Value;
  };
  // Builds fresh settings in memory, with no file name, and keeps them in Ini. Each call destroys
  // the object of the call before, so an earlier reference must not be used after it.
  TMemIniFileW& Settings(std::initializer_list<TValue> Values) {
    Ini = std::make_unique<TMemIniFileW>(std::wstring(), TEncoding::UTF8());
    for (const TValue& v : Values) Ini->WriteString(v.Section, v.Key, v.Value);
    return *Ini;
  }
  // Gives one digit per button in the order passed. A "1" needs both the control's own state and,
  // where it has a window, the state of that window, so a control that is enabled while its window
  // is not reads as "0".
  std::string Enabled(std::initializer_list<TButton*> Buttons) {
    std::string out;
    // The system button shows the state once it exists.
    for (TButton* b : Buttons)
      out += b->GetEnabled() && (!b->GetInnerHandle() || IsWindowEnabled(b->GetInnerHandle())) ? '1' : '0';
    return out;
  }

  TForm Form;
  // This fixture does not delete the panel; it was created with Form as its owner.
  TSearchPanel* Panel = nullptr;
  std::unique_ptr<TMemIniFileW> Ini;
  std::vector<std::wstring> Log;
  int FindNew = 0;
};

// Follows the settings through a whole round: read into the panel, changed there, written to empty
// settings. The form feed \x0C separates history entries. Its literal ends before the next word
// because a hex escape would swallow letters such as the "be" of "beta".
TEST_F(SearchPanelAlone, SettingsGiveHistoriesAndTogglesAndAreWrittenBack) {
  Panel->ReadSettings(Settings({{L"Find", L"FindMRU", L"alpha\x0C" L"beta"},
                                {L"Find", L"ReplaceMRU", L"one"},
                                {L"Find", L"MatchCase", L"1"},
                                {L"Find", L"RegEx", L"1"},
                                {L"Find", L"SkipTags", L"1"},
                                {L"Search", L"AutoComplete", L"0"}}));
  // Three toggles were stored as "1"; the four without a stored value must come out off.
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

  // With no selection passed, each box takes the top entry of its history: "alpha" of alpha and
  // beta, and "one".
  Panel->Open(false, nullptr);
  EXPECT_EQ(L"alpha", Panel->FindBoxText());
  EXPECT_EQ(L"one", Panel->ReplaceBoxText());
  Panel->cboFind->SetText(L"gamma");
  // The stored value was on, so this click turns it off.
  Click(Panel->cbCase);
  // Empty settings prove that what is read below was written by the panel. This also replaces the
  // object that ReadSettings was given.
  TMemIniFileW& out = Settings({});
  Panel->WriteSettings(out);
  // "gamma" stands in the box but is not part of the history yet; typing alone does not add it.
  EXPECT_EQ(L"alpha\x0C" L"beta", out.ReadString(L"Find", L"FindMRU", L""));
  // The defaults are the opposite of the expected values, here and in the next line, so a key that
  // was not written fails the check.
  EXPECT_FALSE(out.ReadBool(L"Find", L"MatchCase", true));
  EXPECT_TRUE(out.ReadBool(L"Find", L"RegEx", false));
  // The next opening puts the box's text at the top of its history.
  Panel->Open(true, nullptr);
  // Writes to the same settings again, so the longer history has to replace the one written
  // before.
  Panel->WriteSettings(out);
  EXPECT_EQ(L"gamma\x0C" L"alpha\x0C" L"beta", out.ReadString(L"Find", L"FindMRU", L""));
}

// Both histories hold an entry, so the boxes would show "old" and "older" if the selection did not
// take precedence.
TEST_F(SearchPanelAlone, OpeningWithASelectionTakesItAndEmptiesTheReplaceBox) {
  Panel->ReadSettings(Settings({{L"Find", L"FindMRU", L"old"}, {L"Find", L"ReplaceMRU", L"older"}}));
  const std::wstring selected = L"picked";
  // The selection goes in as a pointer, and null means there is none. An empty replace box here
  // shows that its history is passed over as well.
  Panel->Open(true, &selected);
  EXPECT_EQ(L"picked", Panel->FindBoxText());
  EXPECT_EQ(L"", Panel->ReplaceBoxText());
  EXPECT_TRUE(Panel->ReplaceBarShown());
  EXPECT_EQ(Panel->PanelHeight(true), Panel->GetHeight());
  EXPECT_TRUE(Panel->cboFind->HasFocusInside());
  // The replace box stands under the find box; Next and Replace are as wide.
  EXPECT_EQ(Panel->cboFind->GetLeft(), Panel->cboReplace->GetLeft());
  // Equal widths and left edges keep the two rows aligned; a change to one button's width has to
  // reach the other.
  EXPECT_EQ(Panel->btnFindNext->GetWidth(), Panel->btnReplace->GetWidth());
  // Opening an open panel again must switch the bar and the height, not just keep what the first
  // opening set up.
  Panel->Open(false, nullptr);
  EXPECT_FALSE(Panel->ReplaceBarShown());
  EXPECT_EQ(Panel->PanelHeight(false), Panel->GetHeight());
  // Compares the two heights with each other, since the checks above would also pass if
  // PanelHeight ignored its argument.
  EXPECT_LT(Panel->PanelHeight(false), Panel->PanelHeight(true));
}

// The digits stand for next, up, replace, replace up, find all, count and replace all, in this
// order.
TEST_F(SearchPanelAlone, ButtonsFollowTheFindBox) {
  Panel->ReadSettings(Settings({}));
  Panel->Open(true, nullptr);
  auto states = [&] {
    return Enabled({Panel->btnFindNext, Panel->btnFindUp, Panel->btnReplace, Panel->btnReplaceUp, Panel->btnFindAll,
                    Panel->btnCount, Panel->btnReplaceAll});
  };
  // There is no history and no selection, so the find box is empty and every button is off.
  EXPECT_EQ("0000000", states());
  const int before = FindNew;
  // A real key in the edit window, so the change reaches the panel as typing does and not through
  // SetText.
  PressKey(EditPartOf(Panel->cboFind), 'A', L'a');
  EXPECT_EQ("1111000", states());  // all, count and replace all wait for the search worker
  EXPECT_GT(FindNew, before);
  // The replace box gets a text first, so the last check shows that it does not keep the replace
  // buttons enabled when the find box is empty.
  Panel->cboReplace->SetText(L"r");
  Panel->cboFind->SetText(L"");
  EXPECT_EQ("0000000", states());
}

// Every key and click adds its event to Log, and the exact list is compared at the end of each
// half, so a missing, doubled or misplaced event fails.
TEST_F(SearchPanelAlone, KeysOfTheBoxesFindReplaceMoveAndClose) {
  Panel->ReadSettings(Settings({}));
  Panel->Open(true, nullptr);
  HWND find = EditPartOf(Panel->cboFind);
  HWND replace = EditPartOf(Panel->cboReplace);
  // This Enter must log nothing: the expected list begins with the "next word" of the second one,
  // sent after the box has a text.
  PressKey(find, VK_RETURN, L'\r');  // nothing to find yet
  Panel->cboFind->SetText(L"word");
  PressKey(find, VK_RETURN, L'\r');
  PressKey(find, VK_TAB, L'\t');
  EXPECT_TRUE(Panel->cboReplace->HasFocusInside());
  // The same key now means replace, because it arrives in the other box.
  PressKey(replace, VK_RETURN, L'\r');
  Click(Panel->btnFindUp);
  Click(Panel->btnFindNext);
  // An Enter or Tab passed on to the edit window could have left its character in the text.
  EXPECT_EQ(L"word", Panel->FindBoxText());  // the keys left no character behind
  PressKey(replace, VK_ESCAPE, 27);
  EXPECT_FALSE(Panel->GetVisible());
  EXPECT_EQ((std::vector<std::wstring>{L"next word", L"replace word", L"up word", L"next word", L"closed"}), Log);

  // Without the replace bar, Tab stays a key of the find box's own.
  Log.clear();
  // Opened again without the replace bar. The handle in find was fetched before the panel closed,
  // so this part also needs the edit window to survive hiding and showing.
  Panel->Open(false, nullptr);
  PressKey(find, VK_TAB, L'\t');
  EXPECT_TRUE(Panel->cboFind->HasFocusInside());
  PressKey(find, VK_ESCAPE, 27);
  EXPECT_EQ(std::vector<std::wstring>{L"closed"}, Log);
}

// The boxes show a TAB as the pair \x1F\xBB and a line break as \x1F\xA6. Switching patterns on
// turns them into the escapes \t and \r\n, and switching off turns them back, in both boxes.
TEST_F(SearchPanelAlone, TheRegExToggleConvertsBothBoxesAndTheOtherToggles) {
  Panel->ReadSettings(Settings({}));
  Panel->Open(true, nullptr);
  Panel->cboFind->SetText(L"a\x1F\xBB" L"b");
  Panel->cboReplace->SetText(L"c\x1F\xA6");
  auto toggles = [&] {
    return Enabled({Panel->cbCase, Panel->cbPreserveCase, Panel->cbWholeWord, Panel->cbSkipTags, Panel->cbSkipStrings,
                    Panel->cbSkipComments});
  };
  // The steps depend on their order. Each clicks the same toggle, so the first row is the state
  // with patterns on and the second the way back to the starting texts. In "100000" match case
  // alone stays enabled.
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
    // Cleared for each step, so the comparison below demands exactly one event per click.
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
    // Patterns are off again after the second step, so these toggles are enabled and can be
    // clicked. Unlike the typing and pattern checks, the count must rise by exactly one.
    const int before = FindNew;
    Click(b);
    EXPECT_TRUE(b->GetDown());
    EXPECT_EQ(before + 1, FindNew);
  }
  // None of the clicks may have released a toggle pressed before it, so all six are down at the
  // end.
  const TSearchToggles t = Panel->GetToggles();
  EXPECT_TRUE(t.Case && t.WholeWord && t.SkipStrings && t.SkipComments && t.SkipTags && t.PreserveCase && !t.RegEx);
}

// ---- In the main window ----------------------------------------------------------------------

class SearchCommands : public ScriptedDocuments {
 protected:
  // Hides the pointer version of the base class and returns a reference. The cast gives null for
  // an unknown name as well as for a component that is no action, and the message then shows the
  // name asked for.
  TAction& Action(const wchar_t* Name) {
    auto* a = dynamic_cast<TAction*>(Form->FindComponent(Name));
    EXPECT_NE(nullptr, a) << testing::PrintToString(std::wstring(Name));
    return *a;
  }
  // Run as a shortcut runs it: its state brought up to date first.
  bool Run(const wchar_t* Name) {
    // Without the update, Execute would meet the state computed before the last change of the
    // document or the selection.
    Action(Name).Update();
    return Action(Name).Execute();
  }
  // Computes the state anew before reading it; GetEnabled alone could still tell the state of an
  // earlier moment.
  bool EnabledNow(const wchar_t* Name) {
    TAction& a = Action(Name);
    a.Update();
    return a.GetEnabled();
  }
};

// Without a document both commands are off, and opening one enables them. After that the same
// panel is opened with and without the replace bar.
TEST_F(SearchCommands, FindAndReplaceOpenThePanelBelowTheTabs) {
  EXPECT_FALSE(EnabledNow(L"FindAction"));
  EXPECT_FALSE(EnabledNow(L"ReplaceAction"));
  TQvMemo* memo = Open(L"a.txt", "one two\r\nthree");
  Form->Show();
  ASSERT_TRUE(EnabledNow(L"FindAction"));
  // Columns 4 to 7 of "one two" are "two", the text the find box must take.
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
  // The box still holds "two" from the opening before, which shows that the selection over two
  // rows neither replaced nor emptied it.
  ASSERT_TRUE(Run(L"FindAction"));
  EXPECT_EQ(L"two", panel->FindBoxText());
  EXPECT_FALSE(panel->ReplaceBarShown());
  // Escape hides it and the document has the focus again.
  PressKey(EditPartOf(panel->cboFind), VK_ESCAPE, 27);
  EXPECT_FALSE(panel->Showing());
}

// The find bar opened again offers the text searched last, whatever order the history had, and
// offers it selected: the first letter typed replaces it.
TEST_F(SearchCommands, TheFindBoxOffersTheLastSearchedTextSelected) {
  TQvMemo* memo = Open(L"a.txt", "alpha beta gamma\r\nalpha beta gamma");
  Form->Show();
  ASSERT_TRUE(Run(L"FindAction"));
  TSearchPanel* panel = Form->GetSearchPanel();
  ASSERT_NE(nullptr, panel);
  HWND edit = EditPartOf(panel->cboFind);
  // "alpha" comes twice: searched again, it has to move back above "gamma". A history that left
  // old entries where they were would offer "gamma" below.
  for (const wchar_t* text : {L"alpha", L"gamma", L"alpha"}) {
    panel->cboFind->SetText(text);
    PressKey(edit, VK_RETURN, L'\r');
    EXPECT_EQ(text, memo->GetSelText());
  }
  const struct {
    const char* Name;
    // Start equals end in the first case, so nothing is selected. In the second, "alpha " takes
    // columns 0 to 5 and "beta" stands at 6 to 10.
    TSel Selection;
    const wchar_t* Offered;
  } cases[] = {
      {"nothing selected: the history's top", {0, 1, 0, 1}, L"alpha"},
      {"a word selected", {6, 0, 10, 0}, L"beta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    memo->SetSelectionSilent(c.Selection.SX, c.Selection.SY, c.Selection.EX, c.Selection.EY);
    ASSERT_TRUE(Run(L"FindAction"));
    EXPECT_EQ(c.Offered, panel->FindBoxText());
    EXPECT_EQ(0, panel->cboFind->GetSelStart());
    // Start 0 and the full length mean that the whole text is selected: 5 characters for "alpha",
    // 4 for "beta".
    EXPECT_EQ(static_cast<int>(wcslen(c.Offered)), panel->cboFind->GetSelLength());
  }
  // The last case left "beta" selected in the box, so one typed letter must leave "x" and not
  // "xbeta" or "betax".
  PressKey(edit, 'X', L'x');
  EXPECT_EQ(L"x", panel->FindBoxText());
}

// A new replace text changes what the match found becomes, not which match it is: the next
// Replace replaces the selected match with it and finds on from there.
TEST_F(SearchCommands, ANewReplaceTextReplacesTheMatchFoundAndGoesOn) {
  TQvMemo* memo = Open(L"a.txt", "key_one\r\nkey_two\r\nkey_three\r\nkey_four");
  Form->Show();
  ASSERT_TRUE(Run(L"ReplaceAction"));
  TSearchPanel* panel = Form->GetSearchPanel();
  ASSERT_NE(nullptr, panel);
  panel->cboFind->SetText(L"key");
  panel->cboReplace->SetText(L"A");
  Click(panel->btnReplace);  // finds the first
  Click(panel->btnReplace);  // replaces it, finds the second
  ASSERT_EQ(L"A_one", memo->GetLines()->Get(0));
  // The replacement changed the first row, and the next match, the "key" of "key_two", is selected
  // but not yet replaced.
  ASSERT_EQ((TSel{0, 1, 3, 1}), SelectionOf(*memo));
  // Changed while that match is selected. If this started the search anew, the next click would
  // just find a match and the second row would still read "key_two".
  panel->cboReplace->SetText(L"B");
  Click(panel->btnReplace);
  EXPECT_EQ(L"B_two", memo->GetLines()->Get(1));
  EXPECT_EQ((TSel{0, 2, 3, 2}), SelectionOf(*memo));
  // Typing in the replace box does the same.
  HWND replace = EditPartOf(panel->cboReplace);
  // Puts the caret behind the "B" with nothing selected, so the typed letter is appended and the
  // box reads "BC".
  SendMessageW(replace, EM_SETSEL, 1, 1);
  PressKey(replace, 'C', L'C');
  ASSERT_EQ(L"BC", panel->ReplaceBoxText());
  Click(panel->btnReplace);
  EXPECT_EQ(L"BC_three", memo->GetLines()->Get(2));
  EXPECT_EQ((TSel{0, 3, 3, 3}), SelectionOf(*memo));
  // The whole run went from match to match without a Yes/No question.
  EXPECT_EQ(0, Questions());
}

// The quick find bar ends where the text area ends: left of the editor's vertical scroll bar,
// also after the window changed its size.
TEST_F(SearchCommands, TheQuickFindBarStaysLeftOfTheScrollBar) {
  std::string rows;
  // Enough rows that the editor needs its vertical scroll bar, which the comparison below depends
  // on.
  for (int i = 0; i < 200; ++i) rows += "row\r\n";
  TQvMemo* memo = Open(L"a.txt", rows);
  Form->Show();
  ASSERT_TRUE(Run(L"QuickFindAction"));
  // The bar is looked up as a component of the editor, not of the window. TWinControl is enough,
  // as just its visibility and bounds are read.
  auto* bar = dynamic_cast<TWinControl*>(memo->FindComponent(L"QFindForm"));
  ASSERT_NE(nullptr, bar);
  ASSERT_TRUE(bar->GetVisible());
  TScrollBar& vert = memo->GetVertScrollBar();
  // Each value is added to the present width: 0 checks the first layout, 160 widens the window,
  // and -120 narrows it from there, 40 wider than at the start.
  for (int width : {0, 160, -120}) {
    SCOPED_TRACE(width);
    if (width) Form->SetBounds(Form->GetLeft(), Form->GetTop(), Form->GetWidth() + width, Form->GetHeight());
    ASSERT_TRUE(vert.GetVisible());
    // The bar's right edge must meet the left edge of the scroll bar exactly, with neither a gap
    // nor an overlap.
    EXPECT_EQ(vert.GetLeft(), bar->GetLeft() + bar->GetWidth());
    EXPECT_EQ(1, bar->GetTop());
  }
}

// A document is open from the start, so the missing find text is what disables both commands. The
// text is set in the engine itself; no panel has to be opened for it.
TEST_F(SearchCommands, FindNextWaitsForAFindText) {
  Open(L"a.txt", "x");
  EXPECT_FALSE(EnabledNow(L"FindNextAction"));
  EXPECT_FALSE(EnabledNow(L"FindPreviousAction"));
  Form->GetSearchEngine().SetFindTextValue(L"x");
  EXPECT_TRUE(EnabledNow(L"FindNextAction"));
  EXPECT_TRUE(EnabledNow(L"FindPreviousAction"));
}

// IsTextBoxKey decides from the shortcut alone, so no box or document is needed. Keys for moving,
// deleting, selecting, pasting and typing belong to the box; shortcuts such as Ctrl+F and F3 do
// not.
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
  // Written before the panel is first opened, so that the panel finds "first" as its history.
  SettingsIni->WriteString(L"Find", L"FindMRU", L"first");
  Form->OpenSearchPanel(false);
  TSearchPanel* panel = Form->GetSearchPanel();
  panel->cboFind->SetText(L"kept");
  Form->OpenSearchPanel(false);  // the text joins the history
  SendMessageW(panel->cbWholeWord->GetInnerHandle(), BM_CLICK, 0, 0);
  bool canClose = false;
  // Asks the close query directly instead of closing the window, so Form can still be used
  // afterwards. canClose starts as false, so a true result has to come from the query.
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
  // Maps each shortcut to the first action that has it. emplace leaves an existing entry alone, so
  // on a clash the message can name both actions.
  std::map<TShortCut, std::wstring> owners;
  TActionList& list = *Form->GetActionList();
  for (const auto& [name, category, key] : WindowCommandTable()) {
    TAction& a = Action(name.c_str());
    // Made here or by another creator: the default shortcut is the command's either way.
    if (key != 0) {
      EXPECT_TRUE(a.HasShortCut(key)) << testing::PrintToString(name);
    }
  }
  // Goes through the whole action list and not just the command table, so an action made elsewhere
  // cannot take a command's key unnoticed.
  for (int i = 0; i < list.GetActionCount(); ++i) {
    TAction* a = list.GetAction(i);
    // Secondary shortcuts count like the main one. A value of 0 means no shortcut and is skipped
    // below, as many actions may have none.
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

// Each call of record() adds one digit to the string of every command, so the columns are the
// calls in their order. A new state needs another call and, at the same place, another digit in
// every expected string. For example "000000010" is enabled in the eighth state alone, the one
// with a selection.
TEST_F(CommandLayer, StatesFollowTheDocument) {
  // Columns: no tab, editable, read-only, hex view, binary, sync edit, column mode, selection,
  // recording. The common rules: an editor that may be edited, any open tab, always, never.
  static constexpr const char* E = "011000111";
  // Off just in the first column, where no tab is open. The string above is also off in hex view,
  // binary and sync edit, but stays on for a read-only document.
  static constexpr const char* T = "011111111";
  static constexpr const char* A = "111111111";
  static constexpr const char* X = "000000000";
  struct TCase {
    const wchar_t* Action;
    const char* States;
  };
  const TCase cases[] = {
      // Edit
      {L"DupLineAction", E}, {L"DelLineAction", E}, {L"SplitLinesAction", E}, {L"JoinLinesAction", E},
      {L"CompressLinesAction", E}, {L"DeleteRedundantBlankLinesAction", E}, {L"MoveLineUpAction", E},
      {L"MoveLineDownAction", E}, {L"DeleteBlankLinesAction", E}, {L"DeleteDuplicateLinesAction", E},
      {L"SelectAllAction", E}, {L"SelectWordAction", E}, {L"SelectBraceEnclosedAction", E},
      {L"SelectBraceEnclosed2Action", E}, {L"SelectLineAction", E}, {L"SelectParagraphAction", E},
      {L"SelectTagAction", E}, {L"SelectToBeginOfSentenceAction", E}, {L"SelectToEndOfSentenceAction", E},
      {L"SelectSentenceAction", E}, {L"SelectAllAboveAction", X}, {L"SelectAllBelowAction", X},
      {L"SelectToBeginOfRowAction", X}, {L"SelectToEndOfRowAction", X}, {L"MultiAddAndFindNextAction", E},
      {L"MultiSkipAndFindNextAction", E}, {L"MultiUndoSelectionAction", E}, {L"InsertDateTimeAction", E},
      {L"InsertAscNumbersAction", E}, {L"InsertFileAction", E}, {L"RightToLeftTextAction", E},
      {L"SyncEditModeAction", "000001010"},  // a selection to start it, or running to leave it
      {L"ColumnsInsertAction", "000000100"}, {L"ColumnsClearAction", "000000100"},
      {L"ColumnsStatisticsAction", E}, {L"ColumnModeAction", E}, {L"ReadOnlyAction", E},
      {L"RefreshMemoAction", E},
      {L"DeleteAction", "000000010"},  // editable with a selection
      // File
      {L"NewAction", A}, {L"OpenAction", A}, {L"SaveAsAction", T}, {L"CloseAction", T}, {L"CloseAllAction", T},
      {L"ExitAction", A}, {L"PrintAction", T}, {L"PrintPreviewAction", T},
      // View
      {L"ShowCursorLineAction", E}, {L"ShowIndentLinesAction", E}, {L"ShowDocumentMapAction", E},
      {L"ShowAnnotationBarAction", E}, {L"ShowRulerAction", E}, {L"ShowLineNumbersAction", E},
      {L"ShowWhiteSpacesAction", E}, {L"ShowLineBreaksAction", E}, {L"WordwrapModeAction", E},
      {L"UseAltFontAction", E}, {L"ZoomInAction", T}, {L"ZoomOutAction", T}, {L"ZoomResetAction", T},
      {L"ToggleHexViewAction", T}, {L"HexadecimalViewAction", X},
      // Search
      {L"QuickFindAction", A}, {L"FindAction", T}, {L"ReplaceAction", T},
      {L"FindNextAction", X}, {L"FindPreviousAction", X},  // no find text yet
      {L"FindInFilesAction", A}, {L"HighlightWordAction", E}, {L"HighlightSelectionAction", E},
      {L"UnhighlightWordAction", E}, {L"UnhighlightSelectionAction", E}, {L"UnhighlightSearchAction", E},
      {L"UnhighlightAllAction", E}, {L"NextOccurenceAction", E}, {L"PreviousOccurenceAction", E},
      {L"GotoAction", E}, {L"WordCountAction", E}, {L"MatchingBracketAction", E}, {L"ToggleBookmarkAction", E},
      {L"NextBookmarkAction", E}, {L"PreviousBookmarkAction", E}, {L"ClearAllBookmarksAction", E},
      {L"BookmarksDuplicatedLinesAction", E}, {L"CutBookmarkedLinesAction", E}, {L"CopyBookmarkedLinesAction", E},
      {L"DeleteBookmarkedLinesAction", E}, {L"NextNodeAction", E}, {L"PreviousNodeAction", E},
      {L"NextChangeAction", E}, {L"PreviousChangeAction", E},
      // Format
      {L"ReformatParagraphAction", E}, {L"ReformatParagraphIndentAction", E}, {L"ReformatParagraphIndent2Action", E},
      {L"ReformatBlockAction", E}, {L"ReformatBlockIndentAction", E}, {L"ReformatLeftAlignAction", E},
      {L"ReformatRightAlignAction", E}, {L"ReformatCenterAlignAction", E}, {L"IndentAction", E},
      {L"UnindentAction", E}, {L"IndentByFoldAction", E}, {L"AlignedColumnsAction", E},
      {L"ToggleCommentsAction", E}, {L"CapitalizeAction", E}, {L"UppercaseAction", E}, {L"LowercaseAction", E},
      {L"InvertCaseAction", E}, {L"ConvertTabsToSpacesAction", E}, {L"ConvertSpacesToTabsAction", E},
      {L"ConvertLeadingSpacesToTabsAction", E}, {L"RemoveTrailingSpacesAction", E}, {L"SortAction", E},
      {L"SortAscAction", E}, {L"SortDescAction", E}, {L"SortAscNumAction", E}, {L"SortDescNumAction", E},
      {L"SortUniqueAscAction", E}, {L"SortUniqueDescAction", E}, {L"WrapLinesAtMarginAction", E},
      {L"UnwrapLinesAction", E},
      // Tools
      {L"ExpandAbbreviationAction", E}, {L"WrapWithAbbreviationAction", E}, {L"ExpandAbbrevAtCursorAction", E},
      {L"DisplayAbbrevListAction", E}, {L"DisplayAbbrevHintAction", E}, {L"EvaluateAction", E},
      {L"EvaluateAndPasteAction", E}, {L"EvaluateAndReplaceAction", E}, {L"OpenColorDlgAction", E},
      {L"OpenCmdPromptAction", A}, {L"ShowAbbreviationListAction", A}, {L"ShowAbbreviationHintAction", A},
      // Macro: nothing loaded to play
      {L"MacroPlayAction", X},
      // Help
      {L"OpenHelpAction", A},
      // Folding
      {L"FoldNearestAction", E}, {L"FoldNearestRegionAction", E}, {L"FoldNestedAction", E},
      {L"FoldNestedRegionsAction", A}, {L"FoldFromSelectionAction", E}, {L"RemoveSelectionFoldAction", E},
      {L"FoldAllAction", E}, {L"UnfoldNearestAction", E}, {L"UnfoldNearestRegionAction", E},
      {L"UnfoldAllAction", E},
  };
  // What these states do not decide: the clipboard, the undo list, the caret's focus (the keys
  // an edit box of the window shares go to the editor only while it has the caret), unsaved
  // changes, the window's own macro recorder and a rule of its own.
  const std::set<std::wstring> elsewhere = {
      L"UndoAction", L"RedoAction", L"CutAction", L"CopyAction", L"PasteAction", L"SmartPasteAction",
      L"SaveAction", L"SaveAllAction", L"SelectToBeginOfLineAction", L"SelectToEndOfLineAction",
      L"InsertModeAction", L"DeleteWordAction", L"DeletePreviousWordAction", L"CursorHomeAction",
      L"CursorEndAction", L"CursorDocHomeAction", L"CursorDocEndAction", L"NextWordAction", L"PreviousWordAction",
      L"SelectNextWordAction", L"SelectPreviousWordAction", L"MacroQuickRecAction", L"MacroStopAction",
      L"ExpandAbbreviationAtCursorAction"};
  // Every command of the window is in one list or the other.
  std::set<std::wstring> listed = elsewhere;
  // insert reports false for a name already there, so a command listed twice, or in both lists,
  // fails.
  for (const TCase& c : cases) EXPECT_TRUE(listed.insert(c.Action).second) << testing::PrintToString(std::wstring(c.Action));
  // A command added to the window's table fails here until it gets expected states or joins the
  // set above.
  for (const auto& [name, category, key] : WindowCommandTable())
    EXPECT_TRUE(listed.count(name)) << testing::PrintToString(name) << " has no expected states";

  // Runs parallel to cases: seen[i] collects the digits of cases[i].
  std::vector<std::string> seen(std::size(cases));
  std::string hexChecked, syncChecked, readOnlyChecked;
  auto record = [&] {
    for (size_t i = 0; i < std::size(cases); ++i) seen[i] += EnabledNow(cases[i].Action) ? '1' : '0';
    // The three switches are also in cases, so the loop above has just updated them and their
    // checked state is current.
    hexChecked += Action(L"ToggleHexViewAction").GetChecked() ? '1' : '0';
    syncChecked += Action(L"SyncEditModeAction").GetChecked() ? '1' : '0';
    readOnlyChecked += Action(L"ReadOnlyAction").GetChecked() ? '1' : '0';
    // A command nothing serves yet is never enabled.
    TActionList& list = *Form->GetActionList();
    // Looks at every action of the window in each state, including those that cases does not name.
    for (int i = 0; i < list.GetActionCount(); ++i) {
      TAction* a = list.GetAction(i);
      if (a->HasOnExecute()) continue;
      a->Update();
      EXPECT_FALSE(a->GetEnabled()) << testing::PrintToString(a->GetName());
    }
  };
  // Must come before the first document is opened; it fills the column for no tab.
  record();
  TQvMemo* memo = Open(L"a.txt", "one two\r\nthree");
  record();
  Form->SetReadOnlyState(true, memo);
  record();
  // Each state is undone or left behind in another tab before the next is recorded, so a column
  // shows the effect of one state and not of several.
  Form->SetReadOnlyState(false, memo);
  // Sets the editor's flag directly through the reference, and it is taken back the same way after
  // the recording.
  TQvMemoTestPeer::HexView(*memo) = true;
  record();
  TQvMemoTestPeer::HexView(*memo) = false;
  // The new document becomes the current one, and the binary mode is asserted so that the column
  // cannot silently record a plain text document.
  TQvMemo* binary = Form->NewDocument(Dir.File(L"b.bin"), 0, nullptr, false, true);
  ASSERT_NE(nullptr, binary);
  ASSERT_TRUE(binary->GetBinaryMode());
  record();
  TQvMemo* sync = Open(L"c.txt", "a b a\r\nb");
  // Sync editing works on a selection, so one is made first, from the start of the first row to
  // column 1 of the second.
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
  // The selection is emptied before recording starts; otherwise DeleteAction would be enabled in
  // the last column too, where "0" is expected.
  column->SetSelectionSilent(0, 0, 0, 0);
  column->SetRecordMacro(true);
  record();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A command of a part not built yet has no handler: it shows disabled whatever the state.
    const bool served = Action(cases[i].Action).HasOnExecute();
    // For a command without a handler the expected string is replaced by the one that is off
    // everywhere, so its entry in the table takes effect once a handler exists.
    EXPECT_EQ(served ? cases[i].States : X, seen[i]) << testing::PrintToString(std::wstring(cases[i].Action));
  }
  // The switches show the mode they leave (once served).
  if (Action(L"ToggleHexViewAction").HasOnExecute()) {
    // One "1" in the fourth column, the hex view. A further "1" would mean that the switch stayed
    // checked after the mode ended.
    EXPECT_EQ("000100000", hexChecked);
  }
  EXPECT_EQ("000001000", syncChecked);
  EXPECT_EQ("001000000", readOnlyChecked);
}

}  // namespace

namespace {

// Read-only documents keep their editing commands enabled; the editor refuses every change.
TEST_F(CommandLayer, EditsRunOnAReadOnlyDocumentChangeNothing) {
  // The text gives the commands something to change: rows out of order, a repeated "a", an empty
  // row, a run of spaces, a tab and a space at a row's end. On a text that was already sorted and
  // tidy, many of them would pass without being refused.
  const std::string bytes = "b  x\tz \r\na\r\n\r\na\r\n";
  TQvMemo* memo = Open(L"a.txt", bytes);
  // Taken from the editor and not from bytes, so the comparison is between two texts read the same
  // way.
  const std::wstring before = memo->GetLines()->GetText();
  Form->SetReadOnlyState(true, memo);
  for (const wchar_t* name :
       {L"SortAscAction", L"SortDescAction", L"SortAscNumAction", L"SortDescNumAction", L"SortUniqueAscAction",
        L"SortUniqueDescAction", L"ConvertTabsToSpacesAction", L"ConvertSpacesToTabsAction",
        L"ConvertLeadingSpacesToTabsAction", L"RemoveTrailingSpacesAction", L"UppercaseAction", L"LowercaseAction",
        L"InvertCaseAction", L"CapitalizeAction", L"IndentAction", L"UnindentAction", L"DupLineAction",
        L"DelLineAction", L"JoinLinesAction", L"MoveLineDownAction", L"DeleteBlankLinesAction",
        L"DeleteDuplicateLinesAction", L"CompressLinesAction", L"DeleteAction"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    // Selected anew for each command, so that one working on the selection has the whole text to
    // act on, whatever the command before did to it.
    memo->SelectAll(false);
    if (!Action(name).HasOnExecute()) continue;
    // The result is left aside: whether the command ran or was disabled, what counts is that the
    // document stayed the same.
    Run(name);
    EXPECT_EQ(before, memo->GetLines()->GetText());
    // Checked besides the text, since a change that happens to give the same text would still mark
    // the document as modified.
    EXPECT_FALSE(memo->GetModified());
  }
}

}  // namespace
