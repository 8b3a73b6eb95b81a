// The search panel of the main window and the search commands: the panel is made the first time
// it opens (below the tabs, a splitter above it), its buttons and keys go to the window's search
// engine, and the engine asks the window for the editor, the settings, the texts and the
// questions it needs.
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

void TMainForm::GoToOccurrence(bool bNext) {
  TQvMemo* memo = DocumentOf(nullptr);
  if (!memo) return;
  auto search = [&](std::wstring& Word) {
    return bNext ? memo->acnNextOccurrence(Word) : memo->acnPreviousOccurrence(Word);
  };
  std::wstring word;
  // Nothing at the caret to look for: no question either.
  if (search(word) || word.empty()) return;
  if (SettingsIni && !SettingsIni->ReadBool(L"Search", L"Continue", true)) return;
  if (!SettingsIni || SettingsIni->ReadBool(L"Search", L"ContinueMessage", true)) {
    std::wstring question;
    ReadWideString(L"Messages", L"088", L"Message", question);
    if (Prompt(std::wstring(), question, mbYesNo, TMsgDlgType::mtConfirmation) != mrYes) return;
    // The document may have gone while the question was open.
    if (DocumentOf(nullptr) != memo) return;
  }
  TQvMemoStrings* lines = memo->GetInternalLines();
  if (!lines || lines->GetCount() == 0) return;
  if (bNext) {
    memo->SetTextCursor(0, 0, true);
  } else {
    const int last = lines->GetCount() - 1;
    memo->SetTextCursor(lines->GetLineLength(last), last, true);
  }
  search(word);
}
