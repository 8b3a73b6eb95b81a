/*
 * Builds the search dialogs in code and turns their boxes into calls of the search engine. A
 * TSearchDialogHost supplies the settings, the translated texts, the engine and some callbacks,
 * and most of these may be absent. The forms with input boxes load their history and check marks
 * at the first show and write them back when they are used or closed. Their click handlers copy
 * the boxes into option objects that belong to the engine, so this has to happen before the search
 * call. The replace tool has no boxes: it goes on with the texts and options the engine already
 * holds.
 */
#include "app/SearchDialogs.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "common/QvIniFiles.h"
#include "memo/editor/QvMemo.h"
#include "platform/Clipbrd.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "search/SearchEngine.h"

namespace {

// Creates a control, names it and places it. Parent and Owner are separate because a check box
// inside a group box is positioned relative to that box but still has the form as its owner.
template <typename T>
T* Put(TWinControl* Parent, TComponent* Owner, const wchar_t* Name, int X, int Y, int W, int H) {
  auto* c = new T(Owner);
  c->SetName(Name);
  c->SetBounds(X, Y, W, H);
  c->SetParent(Parent);
  return c;
}

// Enter and Esc wherever the focus stands, as the system's dialogs take them: Enter on a button
// presses that button and elsewhere runs Default; Esc closes the dialog.
void TakeDialogKeys(TForm& Form, std::initializer_list<TWinControl*> Controls, const std::function<void()>& Default) {
  for (TWinControl* c : Controls) {
    auto* button = dynamic_cast<TButton*>(c);
    // The handler keeps a reference to the form, so the form must outlive the controls. For a
    // control that is not a TButton, button is null and Enter falls through to Default.
    c->SetOnKeyDown([&Form, button, Default](TObject*, WORD& Key, TShiftState Shift) {
      // Combinations with Ctrl or Alt stay with the control; Shift alone does not stop Enter or
      // Esc from being taken here.
      if (Shift & (ssCtrl | ssAlt)) return;
      if (Key == VK_ESCAPE) {
        // A key set to 0 counts as handled, so the control does not act on it as well.
        Key = 0;
        Form.SetModalResult(mrCancel);
      } else if (Key == VK_RETURN) {
        Key = 0;
        if (button)
          button->Press();
        else
          Default();
      }
    });
  }
}

bool ReadBool(const TSearchDialogHost& Host, const wchar_t* Section, const wchar_t* Key, bool Default) {
  // Without settings the dialogs still work and start from their defaults.
  return Host.Settings ? Host.Settings->ReadBool(Section, Key, Default) : Default;
}

void WriteBool(const TSearchDialogHost& Host, const wchar_t* Section, const wchar_t* Key, bool Value) {
  if (Host.Settings) Host.Settings->WriteBool(Section, Key, Value);
}

void LoadHistory(const TSearchDialogHost& Host, TComboBox& Box, const wchar_t* Section, const wchar_t* Key) {
  // The history is one string with form feeds between the entries, a character hardly found in a
  // search text, unlike a comma or a space. The delimiter has to be set before the string is
  // split, and the same one joins the entries again when GetDelimitedText is called for saving.
  Box.SetDelimiter(L'\x0C');
  Box.SetDelimitedText(Host.Settings ? Host.Settings->ReadString(Section, Key, L"") : std::wstring());
}

void FirstEntry(TComboBox& Box) {
  // An empty history leaves the text of the box as it is.
  if (Box.GetItems().GetCount() > 0) Box.SetText(Box.GetItems().Get(0));
}

// The check boxes of a dialog and their settings keys.
struct TBoxKey {
  TCheckBox* Box;
  const wchar_t* Key;
};

// The editor's selection when it lies on one row.
bool OneRowSelection(TSearchEngine& Engine, std::wstring& Text) {
  // Returns false, with Text untouched, when there is no editor, no selection or a selection that
  // spans rows. The callers then fall back to the history.
  TQvCustomMemo* memo = Engine.FOnCurrentMemo ? Engine.FOnCurrentMemo() : nullptr;
  if (!memo || !memo->HasSelection()) return false;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  memo->GetSelection(sx, sy, ex, ey);
  if (sy != ey) return false;
  Text = memo->GetSelText();
  return true;
}

// Replace all with the engine's own texts: they are in engine form and hex-decoded already,
// so going through the box-text request would decode a hex-looking text a second time.
void ReplaceAllEngineTexts(TSearchEngine& Engine, bool bFromCursor) {
  if (!Engine.FOnCurrentMemo || !Engine.FOnCurrentMemo()) return;
  // This is the engine's own option object, not a copy. Case, whole word, pattern and the skip
  // options are not assigned below, so they stay as the last search left them; that is how the
  // replace tool follows the choices made in the search form.
  TAdvSearchOptions& o = Engine.AdvSearchOpt();
  o.sFind = Engine.GetFindText();
  o.sReplace = Engine.GetReplaceText();
  o.bReplace = true;
  // An earlier search may have left these flags set in the shared object. They are cleared so that
  // this run replaces in the current editor and not in files or folders.
  o.bBackup = o.bBackToFile = o.bBackToFolder = o.bProject = o.bSilent = o.bExtendedSearch = false;
  o.bFromCursor = bFromCursor;
  o.bFromSelection = false;
  o.bCurrent = true;
  o.bAllOpen = o.bFolder = o.bSubFolders = o.bCount = false;
  o.bListItemsFound = true;
  o.bListItemsReplaced = true;
  // The results are shown first, so that the list is there when the run below reports into it.
  if (Engine.FOnShowSearchResults) Engine.FOnShowSearchResults();
  if (Engine.FOnAdvSearch) Engine.FOnAdvSearch(o);
}

}  // namespace

int TSearchDialogHost::HistoryMax() const {
  const std::wstring text = Settings ? Settings->ReadString(L"Search", L"FindHistoryMax", L"15") : L"15";
  int value = 15;
  // Text that is no number, or a negative one, counts as 15: "abc" and "-3" both give 15, " 20 "
  // gives 20. Zero is accepted and means that no entries are kept.
  if (!TryStrToInt(Trim(text), value) || value < 0) value = 15;
  return value;
}

// Adds Text to the history of the box and then cuts the list to Max entries from its end. With Max
// 15 and 16 entries, the one at index 15 goes.
void AddToHistoryAndCut(TComboBox& Box, const std::wstring& Text, int Max) {
  Box.AddToHistory(Text);
  TStringList& items = Box.GetItems();
  if (items.GetCount() <= Max) return;
  // Groups the deletions into one update of the list; the matching EndUpdate must follow on every
  // path, so nothing may return between the two.
  items.BeginUpdate();
  while (items.GetCount() > Max) items.Delete(items.GetCount() - 1);
  items.EndUpdate();
}

// ---- TSearchCountForm -------------------------------------------------------------------------

TSearchCountForm::TSearchCountForm(TComponent* AOwner, const TSearchDialogHost& Host) : TForm(AOwner) {
  SetName(L"SearchCountForm");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poMainFormCenter);
  SetCaption(Host.Text(L"Hints", L"298", L"Count"));
  SetBounds(0, 0, 420, 330);
  SetColor(clWindow);
  lblInfo1 = Put<TLabel>(this, this, L"lblInfo1", 12, 10, 390, 18);
  lblInfo2 = Put<TLabel>(this, this, L"lblInfo2", 12, 30, 390, 18);
  memo = new TMemo(this);
  memo->SetName(L"memo");
  memo->SetScrollBars(TMemoScrollBars::Both);
  // Without wrapping, each match keeps its own line and long ones are reached with the horizontal
  // scroll bar.
  memo->SetWordWrap(false);
  memo->Font().SetName(L"Courier New");
  memo->SetBounds(12, 54, 390, 190);
  memo->SetParent(this);
  btnCopy = Put<TButton>(this, this, L"btnCopy", 12, 256, 150, 26);
  btnCopy->SetCaption(Host.Text(L"Buttons", L"152", L"Copy to Clipboard"));
  btnCopy->SetOnClick([this](TObject*) { btnCopyClick(); });
  btnClose = Put<TButton>(this, this, L"btnClose", 312, 256, 90, 26);
  btnClose->SetCaption(Host.Text(L"Buttons", L"108", L"Close"));
  btnClose->SetOnClick([this](TObject*) { SetModalResult(mrCancel); });
}

// Replaces what the window showed before, so the same form can be filled again for another count.
void TSearchCountForm::Fill(const std::wstring& Line1, const std::wstring& Line2,
                            const std::vector<std::wstring>& Matches) {
  lblInfo1->SetCaption(Line1);
  lblInfo2->SetCaption(Line2);
  memo->SetLines(Matches);
}

void TSearchCountForm::btnCopyClick() {
  const std::wstring selected = memo->GetSelText();
  // Copies the selected part, or the whole list when nothing is selected.
  Clipboard().SetAsText(selected.empty() ? memo->GetText() : selected);
}

// Handles the keys that reach the form itself and the system's cancel command; whatever is not
// taken here goes on to TForm.
LRESULT TSearchCountForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Close is the default and the cancel button: Enter and Esc close.
  if ((Msg == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN)) ||
      (Msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
    SetModalResult(mrCancel);
    return 0;
  }
  return TForm::WndProc(Msg, wParam, lParam);
}

// ---- TFindInFilesForm -------------------------------------------------------------------------

TFindInFilesForm::TFindInFilesForm(TComponent* AOwner, const TSearchDialogHost& Host) : TForm(AOwner), FHost(Host) {
  SetName(L"FindInFilesForm");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poMainFormCenter);
  SetBounds(0, 0, 470, 420);
  lblFind = Put<TLabel>(this, this, L"lblFind", 12, 10, 430, 17);
  cboFind = Put<TComboBox>(this, this, L"cboFind", 12, 28, 430, 23);
  gbOptions = Put<TGroupBox>(this, this, L"gbOptions", 12, 60, 430, 80);
  const int top = 20;
  cbMatchCase = Put<TCheckBox>(gbOptions, this, L"cbMatchCase", 8, top, 200, 19);
  cbMatchWord = Put<TCheckBox>(gbOptions, this, L"cbMatchWord", 8, top + 20, 200, 19);
  cbRegEx = Put<TCheckBox>(gbOptions, this, L"cbRegEx", 8, top + 40, 200, 19);
  cbSkipComments = Put<TCheckBox>(gbOptions, this, L"cbSkipComments", 220, top, 200, 19);
  cbSkipStrings = Put<TCheckBox>(gbOptions, this, L"cbSkipStrings", 220, top + 20, 200, 19);
  cbSkipTags = Put<TCheckBox>(gbOptions, this, L"cbSkipTags", 220, top + 40, 200, 19);
  gbScope = Put<TGroupBox>(this, this, L"gbScope", 12, 146, 430, 46);
  rbAllOpen = Put<TRadioButton>(gbScope, this, L"rbAllOpen", 8, 20, 200, 19);
  rbFolder = Put<TRadioButton>(gbScope, this, L"rbFolder", 220, 20, 200, 19);
  // Checked before the folder controls are disabled below: the two have to agree, since ScopeClick
  // runs only when a scope button is clicked.
  rbAllOpen->SetChecked(true);
  gbFolderOptions = Put<TGroupBox>(this, this, L"gbFolderOptions", 12, 198, 430, 140);
  lblFileMask = Put<TLabel>(gbFolderOptions, this, L"lblFileMask", 8, 20, 410, 17);
  cboFileMask = Put<TComboBox>(gbFolderOptions, this, L"cboFileMask", 8, 38, 410, 23);
  lblFolder = Put<TLabel>(gbFolderOptions, this, L"lblFolder", 8, 66, 410, 17);
  cboFolder = Put<TComboBox>(gbFolderOptions, this, L"cboFolder", 8, 84, 374, 23);
  btnFolder = Put<TButton>(gbFolderOptions, this, L"btnFolder", 388, 83, 30, 25);
  btnFolder->SetCaption(L"...");
  cbIncludeSubFolders = Put<TCheckBox>(gbFolderOptions, this, L"cbIncludeSubFolders", 8, 114, 300, 19);
  btnOk = Put<TButton>(this, this, L"btnOk", 272, 350, 80, 26);
  btnCancel = Put<TButton>(this, this, L"btnCancel", 362, 350, 80, 26);
  for (TWinControl* c : std::initializer_list<TWinControl*>{gbFolderOptions, lblFileMask, cboFileMask, lblFolder,
                                                             cboFolder, btnFolder, cbIncludeSubFolders})
    c->SetEnabled(false);
  // The captions are set here so that the form is complete before it is shown; FormShow sets them
  // again at the first show.
  SetLanguageTexts();
  rbAllOpen->SetOnClick([this](TObject*) { ScopeClick(); });
  rbFolder->SetOnClick([this](TObject*) { ScopeClick(); });
  btnFolder->SetOnClick([this](TObject*) { btnFolderClick(); });
  btnOk->SetOnClick([this](TObject*) { FindInFiles(); });
  btnCancel->SetOnClick([this](TObject*) { SetModalResult(mrCancel); });
  // Each control that can hold the focus has to be in this list, or Enter and Esc would not work
  // while it has the focus. A new input control needs an entry here too.
  TakeDialogKeys(*this,
                 {cboFind, cbMatchCase, cbMatchWord, cbRegEx, cbSkipComments, cbSkipStrings, cbSkipTags, rbAllOpen,
                  rbFolder, cboFileMask, cboFolder, btnFolder, cbIncludeSubFolders, btnOk, btnCancel},
                 [this] { FindInFiles(); });
  // The focus is set after FormShow has filled the boxes. CanFocus is asked first because a hidden
  // or disabled control cannot take the focus.
  SetOnShow([this](TObject*) {
    FormShow();
    if (cboFind->CanFocus()) cboFind->SetFocus();
  });
}

// Each text is looked up by section and number; the last argument is the English wording passed
// along as the fallback.
void TFindInFilesForm::SetLanguageTexts() {
  const TSearchDialogHost& h = FHost;
  SetCaption(h.Text(L"FindReplace", L"201", L"Find in files"));
  lblFind->SetCaption(h.Text(L"FindReplace", L"003", L"Text to find"));
  gbOptions->SetCaption(h.Text(L"FindReplace", L"142", L"Options"));
  cbMatchCase->SetCaption(h.Text(L"FindReplace", L"006", L"Match case"));
  cbMatchWord->SetCaption(h.Text(L"FindReplace", L"005", L"Match whole word"));
  cbRegEx->SetCaption(h.Text(L"FindReplace", L"015", L"Regular expression"));
  cbSkipComments->SetCaption(h.Text(L"FindReplace", L"210", L"Skip comments"));
  cbSkipStrings->SetCaption(h.Text(L"FindReplace", L"211", L"Skip strings"));
  cbSkipTags->SetCaption(h.Text(L"FindReplace", L"016", L"Skip tags"));
  gbScope->SetCaption(h.Text(L"FindReplace", L"030", L"Scope"));
  rbAllOpen->SetCaption(h.Text(L"FindReplace", L"021", L"All open files"));
  rbFolder->SetCaption(h.Text(L"FindReplace", L"036", L"Folder"));
  gbFolderOptions->SetCaption(h.Text(L"FindReplace", L"143", L"Folder options"));
  lblFileMask->SetCaption(h.Text(L"FindReplace", L"014", L"File mask"));
  lblFolder->SetCaption(h.Text(L"FindReplace", L"151", L"Folder"));
  cbIncludeSubFolders->SetCaption(h.Text(L"FindReplace", L"023", L"Include subfolders"));
  btnOk->SetCaption(h.Text(L"Buttons", L"100", L"OK"));
  btnCancel->SetCaption(h.Text(L"Buttons", L"101", L"Cancel"));
}

void TFindInFilesForm::FormShow() {
  // The boxes are filled at the first show only, so a form shown again keeps what was typed or
  // checked in the meantime.
  if (FShown) return;
  FShown = true;
  SetLanguageTexts();
  // The same keys stand in FindInFiles, which writes these boxes back. A box added to one table
  // has to be added to the other, or its state is not kept. The scope is not stored, so a new form
  // starts with all open files.
  const TBoxKey boxes[] = {{cbMatchCase, L"Case"},           {cbMatchWord, L"Word"},
                           {cbRegEx, L"RegEx"},              {cbSkipComments, L"SkipComments"},
                           {cbSkipStrings, L"SkipStrings"},  {cbSkipTags, L"SkipTags"},
                           {cbIncludeSubFolders, L"IncludeSubFolders"}};
  for (const TBoxKey& b : boxes) b.Box->SetChecked(ReadBool(FHost, L"FindInFiles", b.Key, false));
  LoadHistory(FHost, *cboFind, L"FindInFiles", L"FindMRU");
  LoadHistory(FHost, *cboFileMask, L"FindInFiles", L"FileMaskMRU");
  LoadHistory(FHost, *cboFolder, L"FindInFiles", L"FolderMRU");
  cboFind->SetAutoComplete(ReadBool(FHost, L"Search", L"AutoComplete", true));
  for (TComboBox* box : {cboFind, cboFileMask, cboFolder}) FirstEntry(*box);
}

void TFindInFilesForm::ScopeClick() {
  const bool folder = rbFolder->GetChecked();
  // The same controls are disabled in the constructor; a control added to the folder options
  // belongs in both lists.
  for (TWinControl* c : std::initializer_list<TWinControl*>{gbFolderOptions, lblFileMask, cboFileMask, lblFolder,
                                                             cboFolder, btnFolder, cbIncludeSubFolders})
    c->SetEnabled(folder);
}

void TFindInFilesForm::btnFolderClick() {
  std::wstring folder = cboFolder->GetText();
  // The picker receives the typed folder and returns the chosen one in the same variable. When it
  // returns false the box keeps its text.
  if (FHost.SelectFolder && FHost.SelectFolder(folder)) cboFolder->SetText(folder);
}

// Runs for the OK button and for Enter. It stores the history and the check marks first, then
// closes the dialog, then starts the search, so the input is kept even when no search follows.
void TFindInFilesForm::FindInFiles() {
  const int max = FHost.HistoryMax();
  AddToHistoryAndCut(*cboFind, cboFind->GetText(), max);
  AddToHistoryAndCut(*cboFileMask, cboFileMask->GetText(), max);
  AddToHistoryAndCut(*cboFolder, cboFolder->GetText(), max);
  if (FHost.Settings) {
    // Written after the lists were extended and cut, so that the stored history already holds the
    // current texts.
    FHost.Settings->WriteString(L"FindInFiles", L"FindMRU", cboFind->GetDelimitedText());
    FHost.Settings->WriteString(L"FindInFiles", L"FileMaskMRU", cboFileMask->GetDelimitedText());
    FHost.Settings->WriteString(L"FindInFiles", L"FolderMRU", cboFolder->GetDelimitedText());
  }
  const TBoxKey boxes[] = {{cbMatchCase, L"Case"},           {cbMatchWord, L"Word"},
                           {cbRegEx, L"RegEx"},              {cbSkipComments, L"SkipComments"},
                           {cbSkipStrings, L"SkipStrings"},  {cbSkipTags, L"SkipTags"},
                           {cbIncludeSubFolders, L"IncludeSubFolders"}};
  for (const TBoxKey& b : boxes) WriteBool(FHost, L"FindInFiles", b.Key, b.Box->GetChecked());
  SetModalResult(mrOk);
  TSearchEngine* e = FHost.Engine;
  // With an empty search text the dialog closes and nothing is searched.
  if (!e || cboFind->GetText().empty()) return;
  // The box shows a TAB and a line break as signs: the search gets the real characters.
  e->SetFindTextValue(TSearchEngine::BoxToEngine(cboFind->GetText()));
  // The options are written into the engine's own object, which FindInFiles of the engine works
  // from; they have to be complete before that call.
  TAdvSearchOptions& o = e->AdvSearchOpt();
  o.bCase = cbMatchCase->GetChecked();
  o.bMatchWord = cbMatchWord->GetChecked();
  o.bRegular = cbRegEx->GetChecked();
  o.bSkipComments = cbSkipComments->GetChecked();
  o.bSkipStrings = cbSkipStrings->GetChecked();
  o.bSkipTags = cbSkipTags->GetChecked();
  // This dialog has no box for it, and a search from the other form may have left it on.
  o.bReplacePreserveCase = false;
  o.sFolder = cboFolder->GetText();
  // An empty mask means all files; the box and its history keep the empty text.
  o.sFileTypes = cboFileMask->GetText().empty() ? L"*.*" : cboFileMask->GetText();
  e->FindInFiles(rbAllOpen->GetChecked(), cbIncludeSubFolders->GetChecked());
}

// ---- TSearchForm ------------------------------------------------------------------------------

TSearchForm::TSearchForm(TComponent* AOwner, const TSearchDialogHost& Host) : TForm(AOwner), FHost(Host) {
  SetName(L"SearchForm");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poMainFormCenter);
  SetBounds(0, 0, 540, 330);
  ElLabel1 = Put<TLabel>(this, this, L"ElLabel1", 12, 10, 390, 17);
  cboFind = Put<TComboBox>(this, this, L"cboFind", 12, 28, 390, 23);
  ElLabel2 = Put<TLabel>(this, this, L"ElLabel2", 12, 58, 390, 17);
  cboReplace = Put<TComboBox>(this, this, L"cboReplace", 12, 76, 390, 23);
  RzGroupBox1 = Put<TGroupBox>(this, this, L"RzGroupBox1", 12, 108, 390, 46);
  rbGlobal = Put<TRadioButton>(RzGroupBox1, this, L"rbGlobal", 8, 20, 180, 19);
  rbCursor = Put<TRadioButton>(RzGroupBox1, this, L"rbCursor", 200, 20, 180, 19);
  rbGlobal->SetChecked(true);
  RzGroupBox2 = Put<TGroupBox>(this, this, L"RzGroupBox2", 12, 160, 390, 104);
  cbMatchCase = Put<TCheckBox>(RzGroupBox2, this, L"cbMatchCase", 8, 20, 180, 19);
  cbPreserveCase = Put<TCheckBox>(RzGroupBox2, this, L"cbPreserveCase", 8, 40, 180, 19);
  cbMatchWord = Put<TCheckBox>(RzGroupBox2, this, L"cbMatchWord", 8, 60, 180, 19);
  cbRegEx = Put<TCheckBox>(RzGroupBox2, this, L"cbRegEx", 8, 80, 180, 19);
  cbUp = Put<TCheckBox>(RzGroupBox2, this, L"cbUp", 200, 20, 180, 19);
  cbSkipComments = Put<TCheckBox>(RzGroupBox2, this, L"cbSkipComments", 200, 40, 180, 19);
  cbSkipStrings = Put<TCheckBox>(RzGroupBox2, this, L"cbSkipStrings", 200, 60, 180, 19);
  cbSkipTags = Put<TCheckBox>(RzGroupBox2, this, L"cbSkipTags", 200, 80, 180, 19);
  const wchar_t* names[] = {L"btnFind", L"btnReplace", L"btnFindAll", L"btnReplaceAll", L"btnCount", L"btnCancel"};
  // The pointers stand in the same order as the names above, since one index serves both. The
  // buttons form a column with a step of 32: the first is at 28, the sixth at 28 + 5 * 32 = 188.
  TButton** buttons[] = {&btnFind, &btnReplace, &btnFindAll, &btnReplaceAll, &btnCount, &btnCancel};
  for (int i = 0; i < 6; ++i) *buttons[i] = Put<TButton>(this, this, names[i], 414, 28 + i * 32, 100, 26);
  SetLanguageTexts();
  btnFind->SetOnClick([this](TObject*) { btnFindClick(); });
  btnReplace->SetOnClick([this](TObject*) { btnReplaceClick(); });
  btnFindAll->SetOnClick([this](TObject*) { btnFindAllClick(); });
  btnReplaceAll->SetOnClick([this](TObject*) { btnReplaceAllClick(); });
  btnCount->SetOnClick([this](TObject*) { btnCountClick(); });
  btnCancel->SetOnClick([this](TObject*) { SetModalResult(mrCancel); });
  cboFind->SetOnChange([this](TObject*) { cboFindChange(); });
  cboReplace->SetOnChange([this](TObject*) { cboReplaceChange(); });
  cboFind->SetOnKeyUp([this](TObject*, WORD& Key, TShiftState) {
    // Saves retyping when the replacement is a variation of the search text; a replacement that is
    // already there is not overwritten.
    if (Key == VK_TAB && cboReplace->GetText().empty()) cboReplace->SetText(cboFind->GetText());
  });
  // The replace box has a handler of its own because Enter there means Replace and not Find. For
  // that reason it is missing from the TakeDialogKeys list below.
  cboReplace->SetOnKeyDown([this](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) {
      Key = 0;
      if (btnReplace->GetEnabled()) btnReplaceClick();
    } else if (Key == VK_ESCAPE) {
      Key = 0;
      SetModalResult(mrCancel);
    }
  });
  // cbRegEx is left out: it gets cbRegExClick further down, which does the work of OptionClick and
  // also converts the texts.
  for (TCheckBox* b : {cbMatchCase, cbPreserveCase, cbMatchWord, cbUp, cbSkipComments, cbSkipStrings, cbSkipTags})
    b->SetOnClick([this](TObject*) { OptionClick(); });
  TakeDialogKeys(*this,
                 {cboFind, rbGlobal, rbCursor, cbMatchCase, cbPreserveCase, cbMatchWord, cbRegEx, cbUp, cbSkipComments,
                  cbSkipStrings, cbSkipTags, btnFind, btnReplace, btnFindAll, btnReplaceAll, btnCount, btnCancel},
                 [this] {
                   // Enter does not press the button directly, so the enabled state has to be
                   // checked here; without a search text nothing happens.
                   if (btnFind->GetEnabled()) btnFindClick();
                 });
  cbRegEx->SetOnClick([this](TObject*) { cbRegExClick(); });
  SetOnShow([this](TObject*) {
    FormShow();
    if (cboFind->CanFocus()) cboFind->SetFocus();
  });
  // The settings are stored from the close event and not by the single buttons, so the handlers
  // below need not do it.
  SetOnClose([this](TObject*, TCloseAction&) { StoreSettings(); });
  // No text has been loaded yet, so this brings the buttons in line with the empty search box.
  UpdateEnabled();
}

void TSearchForm::SetLanguageTexts() {
  const TSearchDialogHost& h = FHost;
  SetCaption(L"Find");
  ElLabel1->SetCaption(h.Text(L"FindReplace", L"003", L"Text to find"));
  ElLabel2->SetCaption(h.Text(L"FindReplace", L"004", L"Replace with"));
  RzGroupBox1->SetCaption(h.Text(L"FindReplace", L"030", L"Scope"));
  rbGlobal->SetCaption(h.Text(L"FindReplace", L"032", L"Global"));
  rbCursor->SetCaption(h.Text(L"FindReplace", L"034", L"Cursor"));
  RzGroupBox2->SetCaption(h.Text(L"FindReplace", L"142", L"Options"));
  cbMatchCase->SetCaption(h.Text(L"FindReplace", L"006", L"Match case"));
  cbPreserveCase->SetCaption(h.Text(L"FindReplace", L"209", L"Preserve case"));
  cbMatchWord->SetCaption(h.Text(L"FindReplace", L"005", L"Match whole word"));
  cbRegEx->SetCaption(h.Text(L"FindReplace", L"015", L"Regular expression"));
  cbUp->SetCaption(h.Text(L"FindReplace", L"047", L"Up"));
  cbSkipComments->SetCaption(h.Text(L"FindReplace", L"210", L"Skip comments"));
  cbSkipStrings->SetCaption(h.Text(L"FindReplace", L"211", L"Skip strings"));
  cbSkipTags->SetCaption(h.Text(L"FindReplace", L"016", L"Skip tags"));
  btnFind->SetCaption(h.Text(L"FindReplace", L"001", L"Find"));
  btnReplace->SetCaption(h.Text(L"FindReplace", L"002", L"Replace"));
  btnFindAll->SetCaption(h.Text(L"FindReplace", L"010", L"Find All"));
  btnReplaceAll->SetCaption(h.Text(L"FindReplace", L"103", L"Replace All"));
  btnCount->SetCaption(h.Text(L"FindReplace", L"137", L"Count"));
  btnCancel->SetCaption(h.Text(L"Buttons", L"101", L"Cancel"));
}

namespace {
// Pairs a check box with its settings key. The box is given as a pointer to a member, so the table
// can be constant and serve each instance of the form.
struct TFindBoxKey {
  TCheckBox* TSearchForm::*Box;
  const wchar_t* Key;
};
// FormShow reads and StoreSettings writes through this one table, so a box added here is both
// loaded and saved. The members named must be accessible from outside the class.
const TFindBoxKey kFindBoxes[] = {
    {&TSearchForm::cbMatchCase, L"MatchCase"},       {&TSearchForm::cbPreserveCase, L"PreserveCase"},
    {&TSearchForm::cbMatchWord, L"MatchWord"},       {&TSearchForm::cbRegEx, L"RegEx"},
    {&TSearchForm::cbUp, L"Up"},                     {&TSearchForm::cbSkipComments, L"SkipComments"},
    {&TSearchForm::cbSkipStrings, L"SkipStrings"},   {&TSearchForm::cbSkipTags, L"SkipTags"},
};
}  // namespace

void TSearchForm::FormShow() {
  // As in the other form, the input is loaded once and survives hiding and showing.
  if (FShown) return;
  FShown = true;
  SetLanguageTexts();
  LoadHistory(FHost, *cboFind, L"Find", L"FindMRU");
  LoadHistory(FHost, *cboReplace, L"Find", L"ReplaceMRU");
  const bool complete = ReadBool(FHost, L"Search", L"AutoComplete", true);
  cboFind->SetAutoComplete(complete);
  cboReplace->SetAutoComplete(complete);
  const bool global = ReadBool(FHost, L"Find", L"Global", true);
  (global ? rbGlobal : rbCursor)->SetChecked(true);
  // The boxes are set before the enabling below, which is derived from the check marks just
  // loaded.
  for (const TFindBoxKey& b : kFindBoxes) (this->*b.Box)->SetChecked(ReadBool(FHost, L"Find", b.Key, false));
  // The options a pattern makes meaningless follow the pattern box.
  const bool regex = cbRegEx->GetChecked();
  // Disabling a box does not remove its check mark, so the choice is there again when the pattern
  // option is switched off.
  for (TCheckBox* b : {cbPreserveCase, cbMatchWord, cbSkipComments, cbSkipStrings, cbSkipTags}) b->SetEnabled(!regex);
  cbMatchCase->SetEnabled(!cbPreserveCase->GetChecked());
  std::wstring selected;
  // A selection within one row becomes the search text and empties the replacement, since an old
  // replacement belongs to another search. Otherwise both boxes get the first entry of their
  // history.
  if (FHost.Engine && OneRowSelection(*FHost.Engine, selected)) {
    cboFind->SetText(selected);
    cboReplace->SetText(L"");
  } else {
    FirstEntry(*cboFind);
    FirstEntry(*cboReplace);
  }
  // Comes last because it depends on the search text set above.
  UpdateEnabled();
}

// Find, Count and Replace need a search text. The state of btnFind also decides whether Enter
// starts a search, because the default action checks it.
void TSearchForm::UpdateEnabled() {
  const bool any = !cboFind->GetText().empty();
  btnFind->SetEnabled(any);
  btnCount->SetEnabled(any);
  btnReplace->SetEnabled(any);
}

void TSearchForm::cboFindChange() {
  UpdateEnabled();
  // Marks the search as new; FindNext then hands the box text to the engine instead of going on
  // with the text it already has.
  if (FHost.Engine) FHost.Engine->SetFindNew(true);
}

void TSearchForm::cboReplaceChange() {
  btnReplace->SetEnabled(!cboFind->GetText().empty());
}

// A changed option also makes the search a new one. Preserving case and matching case exclude each
// other here: while the first is checked, the second is disabled.
void TSearchForm::OptionClick() {
  if (FHost.Engine) FHost.Engine->SetFindNew(true);
  cbMatchCase->SetEnabled(!cbPreserveCase->GetChecked());
}

// Switches between plain text and pattern. It adjusts the boxes that go with the mode, tells the
// engine, and converts both texts, so that what was typed keeps its meaning in the new mode.
void TSearchForm::cbRegExClick() {
  const bool down = cbRegEx->GetChecked();
  for (TCheckBox* b : {cbPreserveCase, cbMatchWord, cbSkipComments, cbSkipStrings, cbSkipTags}) b->SetEnabled(!down);
  cbMatchCase->SetEnabled(!cbPreserveCase->GetChecked());
  if (TSearchEngine* e = FHost.Engine) {
    e->SetFindNew(true);
    // Written to both option objects, as FindNext uses the first and SetAdvSearchOptions fills the
    // second. Set takes the state itself, so unchecking the box clears the flag too.
    e->FindOptions().Set(frRegExp, down);
    e->AdvSearchOpt().bRegular = down;
  }
  // Both functions have the same signature, so one pointer can stand for either direction: to
  // escapes when the box is checked, back to the signs of the box when it is cleared.
  auto convert = down ? &TSearchEngine::BoxToEscape : &TSearchEngine::EscapeToBox;
  cboFind->SetText(convert(cboFind->GetText()));
  cboReplace->SetText(convert(cboReplace->GetText()));
}

// Copies the check marks and the cursor scope into the engine's shared options. The button
// handlers call it before they start a search, because the engine sees the boxes only through this
// object.
void TSearchForm::SetAdvSearchOptions() {
  TSearchEngine* e = FHost.Engine;
  if (!e) return;
  TAdvSearchOptions& o = e->AdvSearchOpt();
  o.bCase = cbMatchCase->GetChecked();
  o.bReplacePreserveCase = cbPreserveCase->GetChecked();
  o.bMatchWord = cbMatchWord->GetChecked();
  o.bRegular = cbRegEx->GetChecked();
  o.bSkipComments = cbSkipComments->GetChecked();
  o.bSkipStrings = cbSkipStrings->GetChecked();
  o.bSkipTags = cbSkipTags->GetChecked();
  o.bFromCursor = rbCursor->GetChecked();
}

// Starts or continues a search in the editor and returns true when the engine reports a result
// above 0. Without an engine it returns false.
bool TSearchForm::FindNext(bool bUp, const std::wstring& AFindText) {
  TSearchEngine* e = FHost.Engine;
  if (!e) return false;
  TQvFindOptions& f = e->FindOptions();
  if (cbMatchWord->GetChecked()) f.Set(frWord, true);
  if (cbMatchCase->GetChecked()) f.Set(frCase, true);
  if (cbSkipTags->GetChecked()) f.Set(frSkipTags, true);
  if (cbSkipStrings->GetChecked()) f.Set(frSkipStrings, true);
  if (cbSkipComments->GetChecked()) f.Set(frSkipComments, true);
  if (cbRegEx->GetChecked()) f.Set(frRegExp, true);
  // The text is passed on only after a change of text or options. Otherwise the engine keeps its
  // own, and the search goes on from there.
  if (e->GetFindNew()) e->SetFindText(AFindText);
  return e->FindNextInMemo(bUp, false, true, false) > 0;
}

void TSearchForm::btnFindClick() {
  if (TSearchEngine* e = FHost.Engine) {
    // A plain find has no replacement, so one left from an earlier Replace is cleared from the
    // engine.
    e->SetReplaceTextValue(L"");
    SetAdvSearchOptions();
    FindNext(cbUp->GetChecked(), cboFind->GetText());
  }
  SetModalResult(mrOk);
}

// Replaces nothing yet: it gives the engine the replacement, finds the first match and closes this
// form. The replacing is then done from the replace tool, which is opened only when there was a
// match.
void TSearchForm::btnReplaceClick() {
  bool found = false;
  if (TSearchEngine* e = FHost.Engine) {
    SetAdvSearchOptions();
    // Must be set before the tool opens, since the tool has no box for it and takes the text from
    // the engine.
    e->SetReplaceTextValue(TSearchEngine::BoxToEngine(cboReplace->GetText()));
    found = FindNext(cbUp->GetChecked(), cboFind->GetText());
  }
  SetModalResult(mrOk);
  if (found && FHost.ShowReplaceTool) FHost.ShowReplaceTool();
}

void TSearchForm::btnFindAllClick() {
  if (TSearchEngine* e = FHost.Engine) {
    SetAdvSearchOptions();
    e->SetFindText(cboFind->GetText());
    // Set before the search starts, so the dialog is already marked as finished while the results
    // are collected.
    SetModalResult(mrOk);
    e->FindAll(rbCursor->GetChecked(), false, false);
    return;
  }
  SetModalResult(mrOk);
}

void TSearchForm::btnReplaceAllClick() {
  SetModalResult(mrOk);
  if (TSearchEngine* e = FHost.Engine) {
    SetAdvSearchOptions();
    // The texts go in as the boxes show them. The replace tool takes another way, through
    // ReplaceAllEngineTexts, because its texts are already in engine form.
    e->ReplaceAll(rbCursor->GetChecked(), cboFind->GetText(), cboReplace->GetText());
  }
}

// The one search button that sets no modal result, so the form stays open behind the count. The
// last argument is what tells this call from Find All, and the cursor choice is not passed to it.
void TSearchForm::btnCountClick() {
  if (TSearchEngine* e = FHost.Engine) {
    SetAdvSearchOptions();
    e->SetFindText(cboFind->GetText());
    e->FindAll(false, false, true);
  }
}

void TSearchForm::StoreSettings() {
  // Storing is done once per form, even if the close event comes again.
  if (FStored) return;
  FStored = true;
  const int max = FHost.HistoryMax();
  AddToHistoryAndCut(*cboFind, cboFind->GetText(), max);
  AddToHistoryAndCut(*cboReplace, cboReplace->GetText(), max);
  // The lists in the boxes are brought up to date even without settings; only the writing is
  // skipped.
  if (!FHost.Settings) return;
  FHost.Settings->WriteString(L"Find", L"FindMRU", cboFind->GetDelimitedText());
  FHost.Settings->WriteString(L"Find", L"ReplaceMRU", cboReplace->GetDelimitedText());
  // One value is enough for the two scope buttons: false stands for the cursor.
  FHost.Settings->WriteBool(L"Find", L"Global", rbGlobal->GetChecked());
  for (const TFindBoxKey& b : kFindBoxes) FHost.Settings->WriteBool(L"Find", b.Key, (this->*b.Box)->GetChecked());
}

// ---- TReplaceToolForm -------------------------------------------------------------------------

TReplaceToolForm::TReplaceToolForm(TComponent* AOwner, const TSearchDialogHost& Host) : TForm(AOwner), FHost(Host) {
  SetName(L"ReplaceToolForm");
  SetBorderStyle(TFormBorderStyle::bsToolWindow);
  // Stays above the editor, so that matches can be seen and replaced one after another while the
  // tool is open.
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetBounds(0, 0, 470, 64);
  const wchar_t* names[] = {L"btnFindNext", L"btnReplace", L"btnReplaceAll", L"btnOnce", L"btnClose"};
  TButton** buttons[] = {&btnFindNext, &btnReplace, &btnReplaceAll, &btnOnce, &btnClose};
  // Names and pointers share the index, as in the search form. The left edges are 8, 98, 188, 278
  // and 368; the last button ends at 452, within the width of 470.
  for (int i = 0; i < 5; ++i) {
    *buttons[i] = Put<TButton>(this, this, names[i], 8 + i * 90, 8, 84, 26);
    (*buttons[i])->SetTabStop(true);
  }
  SetLanguageTexts();
  btnFindNext->SetOnClick([this](TObject*) { btnFindNextClick(); });
  btnReplace->SetOnClick([this](TObject*) { btnReplaceClick(); });
  btnReplaceAll->SetOnClick([this](TObject*) { btnReplaceAllClick(); });
  btnOnce->SetOnClick([this](TObject*) { btnOnceClick(); });
  btnClose->SetOnClick([this](TObject*) { Close(); });
  SetOnShow([this](TObject*) { FormShow(); });
  SetOnClose([this](TObject*, TCloseAction& Action) {
    // The form is freed after closing, so nobody may use a pointer to it once OnGone has been
    // called.
    Action = TCloseAction::caFree;
    // It goes later; a new one may be opened before, under the same name.
    SetName(L"");
    // The position is kept relative to the main window: with the main window at 100 and the tool
    // at 180, 80 is stored. FormShow adds the current edge again, so the tool follows a main
    // window that has moved.
    if (FHost.Settings && FHost.MainBounds) {
      const RECT main = FHost.MainBounds();
      FHost.Settings->WriteInteger(L"Windows", L"ReplaceToolLeft", GetLeft() - main.left);
      FHost.Settings->WriteInteger(L"Windows", L"ReplaceToolTop", GetTop() - main.top);
    }
    // The flag is set before the call, so OnGone runs once even if it leads back here; the
    // destructor checks the same flag.
    if (!FGoneTold && OnGone) {
      FGoneTold = true;
      OnGone();
    }
  });
}

// Covers a form destroyed without having been closed: the owner still hears of it and can drop its
// pointer.
TReplaceToolForm::~TReplaceToolForm() {
  if (!FGoneTold && OnGone) {
    FGoneTold = true;
    OnGone();
  }
}

void TReplaceToolForm::SetLanguageTexts() {
  const TSearchDialogHost& h = FHost;
  SetCaption(h.Text(L"Buttons", L"158", L"Replace"));
  btnFindNext->SetCaption(h.Text(L"Buttons", L"157", L"Find Next"));
  btnReplace->SetCaption(h.Text(L"Buttons", L"158", L"Replace"));
  btnReplaceAll->SetCaption(h.Text(L"Buttons", L"159", L"Replace All"));
  btnOnce->SetCaption(h.Text(L"Buttons", L"160", L"Once"));
  btnClose->SetCaption(h.Text(L"Buttons", L"108", L"Close"));
}

// Runs at each show, unlike the other forms, and places the tool anew. With the main window at
// 100, 50 and nothing stored, it goes to 180, 140; its size stays. Without MainBounds the position
// is left alone.
void TReplaceToolForm::FormShow() {
  SetLanguageTexts();
  if (!FHost.MainBounds) return;
  const RECT main = FHost.MainBounds();
  const int left = FHost.Settings ? FHost.Settings->ReadInteger(L"Windows", L"ReplaceToolLeft", 80) : 80;
  const int top = FHost.Settings ? FHost.Settings->ReadInteger(L"Windows", L"ReplaceToolTop", 90) : 90;
  SetBounds(main.left + left, main.top + top, GetWidth(), GetHeight());
}

void TReplaceToolForm::btnFindNextClick() {
  // The first argument is the direction, here downwards. Text and options come from the engine, as
  // the tool has none of its own.
  if (FHost.Engine) FHost.Engine->FindNextInMemo(false, false, false, false);
}

void TReplaceToolForm::btnReplaceClick() {
  if (!FHost.Engine) return;
  // Replaces the match found before and then moves to the next one, so that repeated clicks walk
  // through the text. The order matters: searching first would skip the current match.
  FHost.Engine->ReplaceInMemo(true);
  FHost.Engine->FindNextInMemo(false, false, false, false);
}

void TReplaceToolForm::btnReplaceAllClick() {
  // Starts at the cursor, so matches passed over earlier with Find Next are not replaced.
  if (FHost.Engine) ReplaceAllEngineTexts(*FHost.Engine, true);
  Close();
}

void TReplaceToolForm::btnOnceClick() {
  // Replaces the current match and closes without looking for another.
  if (FHost.Engine) FHost.Engine->ReplaceInMemo(true);
  Close();
}
