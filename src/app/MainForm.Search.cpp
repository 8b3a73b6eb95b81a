// The search panel of the main window and the search commands: the panel is made the first time
// it opens (below the tabs, a splitter above it), its buttons and keys go to the window's search
// engine, and the engine asks the window for the editor, the settings, the texts and the
// questions it needs. Also the commands that no part of the window serves yet: they exist (their
// shortcuts are known and the shortcut file can name them) and show disabled.
#include <iterator>

#include "app/MainForm.h"
#include "app/Language.h"
#include "app/QFindForm.h"
#include "app/SearchPanel.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "search/SearchEngine.h"

namespace {

// A command of the window with its category and default shortcut (0: none).
struct TCommandRow {
  const wchar_t* Name;
  const wchar_t* Category;
  TShortCut Key;
};

constexpr TShortCut Ctrl(uint8_t Key) { return ShortCut(Key, scCtrl); }
constexpr TShortCut Shift(uint8_t Key) { return ShortCut(Key, scShift); }
constexpr TShortCut CtrlShift(uint8_t Key) { return ShortCut(Key, scCtrl | scShift); }
constexpr TShortCut ShiftAlt(uint8_t Key) { return ShortCut(Key, scShift | scAlt); }

// Every command of the window, as the menus, the tool bar and the shortcut file know them.
const TCommandRow kCommands[] = {
    // Edit
    {L"UndoAction", L"Edit", Ctrl('Z')},
    {L"RedoAction", L"Edit", CtrlShift('Z')},
    {L"CutAction", L"Edit", Ctrl('X')},
    {L"CopyAction", L"Edit", Ctrl('C')},
    {L"PasteAction", L"Edit", Ctrl('V')},
    {L"SmartPasteAction", L"Edit", CtrlShift('V')},
    {L"DeleteAction", L"Edit", ShortCut(VK_DELETE, 0)},
    {L"DupLineAction", L"Edit", Ctrl('L')},
    {L"DelLineAction", L"Edit", CtrlShift('L')},
    {L"SplitLinesAction", L"Edit", Ctrl('I')},
    {L"JoinLinesAction", L"Edit", Ctrl('J')},
    {L"CompressLinesAction", L"Edit", 0},
    {L"DeleteRedundantBlankLinesAction", L"Edit", 0},
    {L"MoveLineUpAction", L"Edit", Shift(VK_F11)},
    {L"MoveLineDownAction", L"Edit", Shift(VK_F12)},
    {L"DeleteBlankLinesAction", L"Edit", 0},
    {L"DeleteDuplicateLinesAction", L"Edit", 0},
    {L"SelectAllAction", L"Edit", Ctrl('A')},
    {L"SelectWordAction", L"Edit", ShiftAlt('W')},
    {L"SelectBraceEnclosedAction", L"Edit", ShiftAlt('B')},
    {L"SelectBraceEnclosed2Action", L"Edit", ShiftAlt('X')},
    {L"SelectLineAction", L"Edit", ShiftAlt('L')},
    {L"SelectParagraphAction", L"Edit", 0},
    {L"SelectTagAction", L"Edit", 0},
    {L"SelectToBeginOfLineAction", L"Edit", Shift(VK_HOME)},
    {L"SelectToEndOfLineAction", L"Edit", Shift(VK_END)},
    {L"SelectToBeginOfSentenceAction", L"Edit", 0},
    {L"SelectToEndOfSentenceAction", L"Edit", 0},
    {L"SelectSentenceAction", L"Edit", 0},
    {L"SelectAllAboveAction", L"Edit", 0},
    {L"SelectAllBelowAction", L"Edit", 0},
    {L"SelectToBeginOfRowAction", L"Edit", 0},
    {L"SelectToEndOfRowAction", L"Edit", 0},
    {L"MultiAddAndFindNextAction", L"Edit", Ctrl('D')},
    {L"MultiSkipAndFindNextAction", L"Edit", Ctrl(VK_F3)},
    {L"MultiUndoSelectionAction", L"Edit", CtrlShift('D')},
    {L"InsertDateTimeAction", L"Edit", ShortCut(VK_F5, 0)},
    {L"InsertAscNumbersAction", L"Edit", 0},
    {L"InsertFileAction", L"Edit", 0},
    {L"SyncEditModeAction", L"Edit", 0},
    {L"ColumnsInsertAction", L"Edit", 0},
    {L"ColumnsClearAction", L"Edit", 0},
    {L"ColumnsStatisticsAction", L"Edit", 0},
    {L"ColumnModeAction", L"Edit", ShortCut('C', scAlt)},
    {L"InsertModeAction", L"Edit", ShortCut(VK_INSERT, 0)},
    {L"ReadOnlyAction", L"Edit", 0},
    {L"RefreshMemoAction", L"Edit", 0},
    {L"DeleteWordAction", L"Edit", Ctrl(VK_DELETE)},
    {L"DeletePreviousWordAction", L"Edit", Ctrl(VK_BACK)},
    // File
    {L"NewAction", L"File", Ctrl('N')},
    {L"OpenAction", L"File", Ctrl('O')},
    {L"SaveAction", L"File", Ctrl('S')},
    {L"SaveAsAction", L"File", ShortCut('S', scCtrl | scAlt)},
    {L"SaveAllAction", L"File", CtrlShift('S')},
    {L"CloseAction", L"File", Ctrl('W')},
    {L"CloseAllAction", L"File", CtrlShift('W')},
    {L"ExitAction", L"File", 0},
    {L"PrintAction", L"File", 0},
    {L"PrintPreviewAction", L"File", 0},
    // View
    {L"ShowCursorLineAction", L"View", 0},
    {L"ShowIndentLinesAction", L"View", 0},
    {L"ShowDocumentMapAction", L"View", 0},
    {L"ShowAnnotationBarAction", L"View", 0},
    {L"ShowRulerAction", L"View", 0},
    {L"ShowLineNumbersAction", L"View", 0},
    {L"ShowWhiteSpacesAction", L"View", 0},
    {L"ShowLineBreaksAction", L"View", 0},
    {L"WordwrapModeAction", L"View", 0},
    {L"UseAltFontAction", L"View", Ctrl(VK_OEM_PLUS)},
    {L"ZoomInAction", L"View", 0},
    {L"ZoomOutAction", L"View", 0},
    {L"ZoomResetAction", L"View", 0},
    {L"ToggleHexViewAction", L"View", 0},
    {L"HexadecimalViewAction", L"View", 0},
    // Search
    {L"QuickFindAction", L"Search", Ctrl('E')},
    {L"FindAction", L"Search", Ctrl('F')},
    {L"ReplaceAction", L"Search", Ctrl('R')},
    {L"FindNextAction", L"Search", ShortCut(VK_F3, 0)},
    {L"FindPreviousAction", L"Search", Shift(VK_F3)},
    {L"FindInFilesAction", L"Search", CtrlShift('F')},
    {L"HighlightWordAction", L"Search", 0},
    {L"HighlightSelectionAction", L"Search", 0},
    {L"UnhighlightWordAction", L"Search", 0},
    {L"UnhighlightSelectionAction", L"Search", 0},
    {L"UnhighlightSearchAction", L"Search", 0},
    {L"UnhighlightAllAction", L"Search", 0},
    {L"NextOccurenceAction", L"Search", 0},
    {L"PreviousOccurenceAction", L"Search", 0},
    {L"GotoAction", L"Search", Ctrl('G')},
    {L"WordCountAction", L"Search", 0},
    {L"MatchingBracketAction", L"Search", Ctrl(VK_OEM_PERIOD)},
    {L"ToggleBookmarkAction", L"Search", Ctrl(VK_F2)},
    {L"NextBookmarkAction", L"Search", ShortCut(VK_F2, 0)},
    {L"PreviousBookmarkAction", L"Search", Shift(VK_F2)},
    {L"ClearAllBookmarksAction", L"Search", 0},
    {L"BookmarksDuplicatedLinesAction", L"Search", 0},
    {L"CutBookmarkedLinesAction", L"Search", 0},
    {L"CopyBookmarkedLinesAction", L"Search", 0},
    {L"DeleteBookmarkedLinesAction", L"Search", 0},
    {L"NextNodeAction", L"Search", 0},
    {L"PreviousNodeAction", L"Search", 0},
    {L"NextChangeAction", L"Search", 0},
    {L"PreviousChangeAction", L"Search", 0},
    // Format
    {L"ReformatParagraphAction", L"Format", 0},
    {L"ReformatParagraphIndentAction", L"Format", 0},
    {L"ReformatParagraphIndent2Action", L"Format", 0},
    {L"ReformatBlockAction", L"Format", 0},
    {L"ReformatBlockIndentAction", L"Format", 0},
    {L"ReformatLeftAlignAction", L"Format", 0},
    {L"ReformatRightAlignAction", L"Format", 0},
    {L"ReformatCenterAlignAction", L"Format", 0},
    {L"IndentAction", L"Format", CtrlShift('I')},
    {L"UnindentAction", L"Format", CtrlShift('U')},
    {L"IndentByFoldAction", L"Format", 0},
    {L"AlignedColumnsAction", L"Format", 0},
    {L"ToggleCommentsAction", L"Format", Ctrl(VK_OEM_2)},
    {L"CapitalizeAction", L"Format", 0},
    {L"UppercaseAction", L"Format", 0},
    {L"LowercaseAction", L"Format", 0},
    {L"InvertCaseAction", L"Format", 0},
    {L"ConvertTabsToSpacesAction", L"Format", 0},
    {L"ConvertSpacesToTabsAction", L"Format", 0},
    {L"ConvertLeadingSpacesToTabsAction", L"Format", 0},
    {L"RemoveTrailingSpacesAction", L"Format", 0},
    {L"SortAction", L"Format", 0},
    {L"SortAscAction", L"Format", 0},
    {L"SortDescAction", L"Format", 0},
    {L"SortAscNumAction", L"Format", 0},
    {L"SortDescNumAction", L"Format", 0},
    {L"SortUniqueAscAction", L"Format", 0},
    {L"SortUniqueDescAction", L"Format", 0},
    {L"WrapLinesAtMarginAction", L"Format", 0},
    {L"UnwrapLinesAction", L"Format", 0},
    // Tools
    {L"ExpandAbbreviationAction", L"Tools", Ctrl(VK_OEM_COMMA)},
    {L"WrapWithAbbreviationAction", L"Tools", CtrlShift(VK_OEM_COMMA)},
    {L"ExpandAbbrevAtCursorAction", L"Tools", Shift(VK_RETURN)},
    {L"DisplayAbbrevListAction", L"Tools", ShortCut(VK_RETURN, scAlt)},
    {L"DisplayAbbrevHintAction", L"Tools", CtrlShift(VK_RETURN)},
    {L"EvaluateAction", L"Tools", 0},
    {L"EvaluateAndPasteAction", L"Tools", 0},
    {L"EvaluateAndReplaceAction", L"Tools", 0},
    {L"OpenColorDlgAction", L"Tools", 0},
    {L"OpenCmdPromptAction", L"Tools", 0},
    {L"ShowAbbreviationListAction", L"", 0},
    {L"ShowAbbreviationHintAction", L"", 0},
    {L"ExpandAbbreviationAtCursorAction", L"", 0},
    // Macro
    {L"MacroQuickRecAction", L"Macro", CtrlShift('R')},
    {L"MacroStopAction", L"Macro", 0},
    {L"MacroPlayAction", L"Macro", Ctrl('M')},
    // Help
    {L"OpenHelpAction", L"Help", ShortCut(VK_F1, 0)},
    // Cursor
    {L"CursorHomeAction", L"Cursor", ShortCut(VK_HOME, 0)},
    {L"CursorEndAction", L"Cursor", ShortCut(VK_END, 0)},
    {L"CursorDocHomeAction", L"Cursor", Ctrl(VK_HOME)},
    {L"CursorDocEndAction", L"Cursor", Ctrl(VK_END)},
    {L"NextWordAction", L"Cursor", Ctrl(VK_RIGHT)},
    {L"PreviousWordAction", L"Cursor", Ctrl(VK_LEFT)},
    {L"SelectNextWordAction", L"Cursor", CtrlShift(VK_RIGHT)},
    {L"SelectPreviousWordAction", L"Cursor", CtrlShift(VK_LEFT)},
    // Folding
    {L"FoldNearestAction", L"Folding", 0},
    {L"FoldNearestRegionAction", L"Folding", 0},
    {L"FoldNestedAction", L"Folding", 0},
    {L"FoldNestedRegionsAction", L"Folding", 0},
    {L"FoldFromSelectionAction", L"Folding", 0},
    {L"RemoveSelectionFoldAction", L"Folding", 0},
    {L"FoldAllAction", L"Folding", 0},
    {L"UnfoldNearestAction", L"Folding", 0},
    {L"UnfoldNearestRegionAction", L"Folding", 0},
    {L"UnfoldAllAction", L"Folding", 0},
};

}  // namespace

// The commands' names, categories and default shortcuts (for the tests of the command layer).
std::vector<std::tuple<std::wstring, std::wstring, TShortCut>> WindowCommandTable() {
  std::vector<std::tuple<std::wstring, std::wstring, TShortCut>> out;
  for (const TCommandRow& row : kCommands) out.emplace_back(row.Name, row.Category, row.Key);
  return out;
}

bool IsTextBoxKey(TShortCut Key) {
  const unsigned key = Key & 0xFF;
  if (Key & scAlt) return false;
  if (key >= VK_F1 && key <= VK_F24) return false;
  if (!(Key & scCtrl)) return true;
  switch (key) {
    case 'A': case 'C': case 'V': case 'X': case 'Z': case 'Y':
    case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_DELETE: case VK_BACK: case VK_INSERT:
      return true;
    default:
      return false;
  }
}

void TMainForm::CreateSearchActions() {
  FSearch = std::make_unique<TSearchEngine>();
  ConnectSearchEngine();
  auto tabs = [this](TObject* Sender) { static_cast<TAction*>(Sender)->SetEnabled(GetPageCount() > 0); };
  auto findText = [this](TObject* Sender) { static_cast<TAction*>(Sender)->SetEnabled(!FSearch->GetFindText().empty()); };
  auto boxText = [this] { return SearchPanel ? SearchPanel->FindBoxText() : std::wstring(); };
  NewAction(L"FindAction", Ctrl('F'), [this](TObject*) { OpenSearchPanel(false); }, tabs);
  NewAction(L"ReplaceAction", Ctrl('R'), [this](TObject*) { OpenSearchPanel(true); }, tabs);
  NewAction(L"FindNextAction", ShortCut(VK_F3, 0), [this, boxText](TObject*) { FSearch->FindNext(false, boxText()); },
            findText);
  NewAction(L"FindPreviousAction", Shift(VK_F3), [this, boxText](TObject*) { FSearch->FindNext(true, boxText()); },
            findText);
  NewAction(L"QuickFindAction", Ctrl('E'), [this](TObject*) { QuickFind(); },
            [](TObject* Sender) { static_cast<TAction*>(Sender)->SetEnabled(true); });
  NewAction(L"FindInFilesAction", CtrlShift('F'), [this](TObject*) { OpenFindInFilesDialog(); },
            [](TObject* Sender) { static_cast<TAction*>(Sender)->SetEnabled(true); });
  for (const wchar_t* name : {L"FindAction", L"ReplaceAction", L"FindNextAction", L"FindPreviousAction", L"QuickFindAction",
                              L"FindInFilesAction"})
    dynamic_cast<TAction*>(FindComponent(name))->SetCategory(L"Search");
}

void TMainForm::CreateRemainingActions() {
  for (const TCommandRow& row : kCommands) {
    if (FindComponent(row.Name)) continue;
    auto* action = new TAction(this);
    action->SetName(row.Name);
    action->SetCategory(row.Category);
    action->SetShortCut(row.Key);
    ActionList1->AddAction(action);
  }
}

void TMainForm::ConnectSearchEngine() {
  TSearchEngine& e = *FSearch;
  e.FOnCurrentMemo = [this]() -> TQvCustomMemo* { return DocumentOf(nullptr); };
  e.FOnReadSettings = [] {
    TSearchSettings s;
    if (!SettingsIni) return s;
    s.SelectedText = SettingsIni->ReadBool(L"Search", L"SelectedText", s.SelectedText);
    s.ContinueMessage = SettingsIni->ReadBool(L"Search", L"ContinueMessage", s.ContinueMessage);
    s.ContinueMessageBeep = SettingsIni->ReadBool(L"Search", L"ContinueMessageBeep", s.ContinueMessageBeep);
    return s;
  };
  e.FOnPanelOptions = [this] {
    TSearchPanelOptions o;
    if (!SearchPanel) return o;
    const TSearchToggles t = SearchPanel->GetToggles();
    o.bCase = t.Case;
    o.bReplacePreserveCase = t.PreserveCase;
    o.bMatchWord = t.WholeWord;
    o.bRegular = t.RegEx;
    o.bSkipComments = t.SkipComments;
    o.bSkipStrings = t.SkipStrings;
    o.bSkipTags = t.SkipTags;
    return o;
  };
  e.FOnPanelTexts = [this](std::wstring& FindBox, std::wstring& ReplaceBox) {
    FindBox = SearchPanel ? SearchPanel->FindBoxText() : std::wstring();
    ReplaceBox = SearchPanel ? SearchPanel->ReplaceBoxText() : std::wstring();
  };
  e.FOnAddHistory = [this](bool bReplace, const std::wstring& BoxText) {
    if (SearchPanel) (bReplace ? SearchPanel->cboReplace : SearchPanel->cboFind)->AddToHistory(BoxText);
  };
  e.FOnAskContinue = [this](const std::wstring& Message) {
    return Prompt(std::wstring(), Message, mbYesNo, TMsgDlgType::mtConfirmation) == mrYes;
  };
  e.FOnLanguageText = [this](const std::wstring& Section, const std::wstring& Key, const std::wstring& Default) {
    std::wstring value;
    ReadWideString(Section, Key, Default, value);
    return value;
  };
  e.FOnError = [this](const std::wstring& Text) { Prompt(std::wstring(), Text, mbOK, TMsgDlgType::mtError); };
  e.FOnBeep = [] { MessageBeep(MB_ICONASTERISK); };
  e.FOnStatusPosition = [this] { SetStatusPosition(); };
  e.FOnFocusMemo = [this](TQvCustomMemo& Memo) {
    // A find started from the search panel (Enter in a box, its buttons, F3 there) leaves the
    // focus in the panel: with the editor focused, the next Enter meant to find on would type
    // a line break over the match.
    if (SearchPanel && SearchPanel->FocusWithin()) return;
    if (Memo.CanFocus()) Memo.SetFocus();
  };
  e.FOnShowSearchResults = [this] { ClearAndShowSearchResults(); };
  e.FOnAdvSearch = [this](const TAdvSearchOptions& Request) { AdvSearch(Request); };
}

void TMainForm::OpenSearchPanel(bool bReplace) {
  if (SettingsIni && SettingsIni->ReadBool(L"FindReplace", L"ModalSearch", false)) {
    OpenSearchDialog();
    return;
  }
  // Texts of a language chosen since are read again.
  SetLanguage();
  EnsureSearchPanel();
  ShowSearchResults(false);
  if (!SearchPanel->GetHasReadSettings() && SettingsIni) {
    SearchPanel->ReadSettings(*SettingsIni);
    FSearch->SetHasReadSearchOptions(true);
  }
  // A selection on one row is what the user wants to find.
  std::wstring selected;
  bool oneRow = false;
  if (TQvMemo* memo = DocumentOf(nullptr); memo && memo->HasSelection()) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo->GetSelection(sx, sy, ex, ey);
    if (sy == ey) {
      selected = memo->GetSelText();
      oneRow = true;
    }
  }
  SearchSplitter->SetVisible(true);
  SearchPanel->Open(bReplace, oneRow ? &selected : nullptr);
  Realign();
}

void TMainForm::EnsureSearchPanel() {
  if (SearchPanel) return;
  SearchPanel = new TSearchPanel(this);
  SearchPanel->SetParent(this);
  SearchSplitter = new TSplitter(this);
  SearchSplitter->SetName(L"SearchSplitter");
  SearchSplitter->SetParent(this);
  SearchSplitter->SetControl(SearchPanel);
  SearchSplitter->SetVisible(false);
  // The height the user drags the panel to is the one the results come back with.
  SearchSplitter->SetOnMoved([this](TObject*) {
    if (SettingsIni) SettingsIni->WriteInteger(L"EditorMisc", L"SearchResultHeight", SearchPanel->GetHeight());
  });
  SearchPanel->OnFindNext = [this](bool bUp, const std::wstring& Box) { FSearch->FindNext(bUp, Box); };
  SearchPanel->OnReplaceNext = [this](const std::wstring& Box) { FSearch->ReplaceNext(false, Box); };
  SearchPanel->OnRegExToggled = [this](bool Down) {
    FSearch->FindOptions().Set(frRegExp, Down);
    FSearch->AdvSearchOpt().bRegular = Down;
  };
  SearchPanel->OnClosed = [this] {
    SearchSplitter->SetVisible(false);
    if (TQvMemo* memo = DocumentOf(nullptr); memo && memo->CanFocus()) memo->SetFocus();
  };
  // Finding all, counting and replacing all go to the search worker; their buttons follow the
  // find box as the others do (the panel's change handlers end in OnFindNew or OnReplaceNew).
  auto workerButtons = [this] {
    const bool any = !SearchPanel->FindBoxText().empty();
    for (TButton* b : {SearchPanel->btnFindAll, SearchPanel->btnCount, SearchPanel->btnReplaceAll}) b->SetEnabled(any);
  };
  SearchPanel->OnFindNew = [this, workerButtons] {
    FSearch->SetFindNew(true);
    workerButtons();
  };
  SearchPanel->OnReplaceNew = [this, workerButtons] {
    FSearch->SetReplaceNew(true);
    workerButtons();
  };
  auto findAll = [this](bool bCount) {
    FSearch->SetAdvSearchOptions();
    FSearch->SetFindText(SearchPanel->FindBoxText());
    FSearch->FindAll(false, false, bCount);
  };
  SearchPanel->btnFindAll->SetOnClick([findAll](TObject*) { findAll(false); });
  SearchPanel->btnCount->SetOnClick([findAll](TObject*) { findAll(true); });
  SearchPanel->btnReplaceAll->SetOnClick([this](TObject*) {
    FSearch->SetAdvSearchOptions();
    FSearch->SetFindTextValue(TSearchEngine::BoxToEngine(SearchPanel->FindBoxText()));
    FSearch->SetReplaceTextValue(TSearchEngine::BoxToEngine(SearchPanel->ReplaceBoxText()));
    FSearch->ReplaceAll(false, SearchPanel->FindBoxText(), SearchPanel->ReplaceBoxText());
  });
}

void TMainForm::WriteSearchSettings() {
  if (SearchPanel && SettingsIni) SearchPanel->WriteSettings(*SettingsIni);
}

bool TMainForm::FocusInTextBox() const {
  HWND focus = GetFocus();
  if (!focus || !HandleAllocated() || !IsChild(const_cast<TMainForm*>(this)->GetHandle(), focus)) return false;
  // The system's edit boxes: the search boxes, the combo boxes' edit parts, the quick find box.
  wchar_t cls[16] = {};
  GetClassNameW(focus, cls, 16);
  return _wcsicmp(cls, L"Edit") == 0;
}

namespace {

// Where the quick find bar ends on the right: the right edge of the editor's text area. The
// editor's scroll bars and document map lie inside its client area, so its client width would
// put the bar's last buttons under them.
int QuickFindBarRight(TQvMemo& Memo) { return Memo.EditorRect(false, -1).right; }

}  // namespace

TQFindForm* TMainForm::QuickFindBar(TQvMemo& Memo) {
  if (auto* bar = dynamic_cast<TQFindForm*>(Memo.FindComponent(L"QFindForm"))) return bar;
  // Owned by the editor and inside it: it goes with the editor, also to another window.
  auto* bar = new TQFindForm(&Memo);
  bar->SetName(L"QFindForm");
  bar->SetParent(&Memo);
  TQvMemo* memo = &Memo;
  bar->FindEvent = [memo](TObject* Sender, bool& bFound) { memo->IncrementSearch(Sender, bFound); };
  bar->FindNextEvent = [memo](TObject* Sender, bool bDown, bool& bFound) {
    memo->IncrementSearchNext(Sender, bDown, bFound);
  };
  bar->CloseEvent = [memo, bar](TObject*) {
    bar->CloseBar();
    memo->IncrementSearchClosed(bar);
    if (memo->CanFocus()) memo->SetFocus();
  };
  bar->OnHighlightAll = [memo](TObject*, const std::wstring& Text, bool bCase, bool bWord, bool bSkipTags) {
    memo->AddHighlightFindToList(Text, bCase, bWord, bSkipTags);
    memo->Invalidate();
  };
  bar->OnRemoveHighlight = [memo](TObject*) {
    memo->RemoveHighlightFindsFromList();
    memo->Invalidate();
  };
  bar->OnReadBooleanSetting = [](TObject*, const std::wstring& Section, const std::wstring& Key, bool& Value) {
    if (SettingsIni) Value = SettingsIni->ReadBool(Section, Key, Value);
  };
  bar->OnWriteBooleanSetting = [](TObject*, const std::wstring& Section, const std::wstring& Key, bool Value) {
    if (SettingsIni) SettingsIni->WriteBool(Section, Key, Value);
  };
  // The bar goes with its editor to another window: nothing here may name this one.
  bar->OnReadLanguageValue = [](TObject*, const std::wstring& Section, const std::wstring& Key, std::wstring& Value) {
    const std::wstring fallback = Value;
    ReadLanguageText(Section, Key, fallback, Value);
  };
  // A shown bar keeps to the text area's right edge as the editor changes its size (the window
  // resized, a scroll bar come or gone with it). The bar is looked up, not held: it may go first.
  Memo.SetOnResize([memo](TObject*) {
    auto* shown = dynamic_cast<TQFindForm*>(memo->FindComponent(L"QFindForm"));
    if (shown && shown->GetVisible()) shown->SetLeft(QuickFindBarRight(*memo) - shown->GetWidth());
  });
  Memo.SetFindForm(bar);
  return bar;
}

void TMainForm::QuickFind() {
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo) return;
  const std::wstring word = memo->WordAtCursor(false);
  TQFindForm* bar = QuickFindBar(*memo);
  // Finding on past the document's end follows the search settings.
  const bool ask = !SettingsIni || SettingsIni->ReadBool(L"Search", L"ContinueMessage", true);
  memo->SetSearchContinue(!SettingsIni || SettingsIni->ReadBool(L"Search", L"Continue", true));
  memo->SetSearchContinueBeep(SettingsIni && SettingsIni->ReadBool(L"Search", L"ContinueMessageBeep", false));
  std::wstring question;
  if (ask) ReadWideString(L"Messages", L"088", L"Message", question);
  memo->SetSearchContinueMessage(question);
  if (bar->GetVisible()) {
    // An open bar takes the word at the caret; a bar being shown starts empty.
    bar->txtFind->SetText(word);
    if (bar->txtFind->CanFocus()) bar->txtFind->SetFocus();
    return;
  }
  bar->SetHexView(memo->GetHexView(), memo->GetBinaryMode());
  bar->ShowBar(QuickFindBarRight(*memo));
}
