/*
 * Builds the search bar's controls, keeps their enabled states in step with the texts and toggles,
 * and turns clicks and keys into calls to the callbacks set by the owner. ReadSettings fills the
 * histories and toggles, Open then loads the boxes, sizes and shows the panel, and ClosePanel
 * hides it again. Typing or changing an option reports that the search starts anew, while Enter
 * and the buttons pass on the current find text. The boxes and toggles are themselves the state:
 * nothing is cached beside them, so the getters report what is on screen.
 */
#include "app/SearchPanel.h"

#include <algorithm>

#include "common/QvIniFiles.h"
#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "search/SearchEngine.h"

namespace {

// The toggles and their keys in [Find].
struct TToggleKey {
  // A pointer to member rather than a button, so that one constant table serves every panel object
  // when settings are read or written and click handlers attached.
  TButton* TSearchPanel::*Button;
  const wchar_t* Key;
};
const TToggleKey kToggleKeys[] = {
    {&TSearchPanel::cbCase, L"MatchCase"},          {&TSearchPanel::cbPreserveCase, L"PreserveCase"},
    {&TSearchPanel::cbWholeWord, L"MatchWord"},     {&TSearchPanel::cbRegEx, L"RegEx"},
    {&TSearchPanel::cbSkipComments, L"SkipComments"}, {&TSearchPanel::cbSkipStrings, L"SkipStrings"},
    {&TSearchPanel::cbSkipTags, L"SkipTags"},
};

constexpr int kToggleWidth = 28;
constexpr int kButtonHeight = 24;

}  // namespace

TSearchPanel::TSearchPanel(TComponent* AOwner) : TPanel(AOwner) {
  SetName(L"SearchPanel");
  SetShowCaption(false);
  SetBevelOuter(TBevelCut::bvNone);
  SetColor(RGBColor(243, 243, 243));
  SetAlign(TAlign::alBottom);

  pnToolbars = new TPanel(this);
  pnToolbars->SetName(L"pnToolbars");
  pnToolbars->SetShowCaption(false);
  pnToolbars->SetBevelOuter(TBevelCut::bvNone);
  pnToolbars->SetColor(GetColor());
  pnToolbars->SetParent(this);
  pnToolbars->SetAlign(TAlign::alClient);

  ToolBarFind = new TToolBar(this);
  ToolBarFind->SetName(L"ToolBarFind");
  ToolBarFind->SetColor(GetColor());
  ToolBarFind->SetHeight(FBarHeight);
  ToolBarFind->SetParent(pnToolbars);
  ToolBarReplace = new TToolBar(this);
  ToolBarReplace->SetName(L"ToolBarReplace");
  ToolBarReplace->SetColor(GetColor());
  ToolBarReplace->SetHeight(FBarHeight);
  ToolBarReplace->SetParent(pnToolbars);

  cbCase = NewButton(ToolBarFind, L"cbCase", L"Ab", true);
  cbWholeWord = NewButton(ToolBarFind, L"cbWholeWord", L"\u201C\u201D", true);
  cbRegEx = NewButton(ToolBarFind, L"cbRegEx", L".*", true);
  cbSkipStrings = NewButton(ToolBarFind, L"cbSkipStrings", L" \"\"", true);
  cbSkipComments = NewButton(ToolBarFind, L"cbSkipComments", L" //", true);
  cbSkipTags = NewButton(ToolBarFind, L"cbSkipTags", L"<>", true);
  cboFind = new TComboBox(this);
  cboFind->SetName(L"cboFind");
  cboFind->SetWidth(260);
  ToolBarFind->AddControl(cboFind, 4);
  btnFindNext = NewButton(ToolBarFind, L"btnFindNext", L"Next", false, 4);
  btnFindUp = NewButton(ToolBarFind, L"btnFindUp", L"Up", false);
  btnFindAll = NewButton(ToolBarFind, L"btnFindAll", L"All", false);
  btnCount = NewButton(ToolBarFind, L"btnCount", L"1", false);
  btnCloseSearchPanel = NewButton(ToolBarFind, L"btnCloseSearchPanel", L"X", false, 12);

  cbPreserveCase = NewButton(ToolBarReplace, L"cbPreserveCase", L"AB", true);
  cboReplace = new TComboBox(this);
  cboReplace->SetName(L"cboReplace");
  cboReplace->SetWidth(260);
  ToolBarReplace->AddControl(cboReplace);
  btnReplace = NewButton(ToolBarReplace, L"btnReplace", L"Replace", false, 4);
  btnReplaceUp = NewButton(ToolBarReplace, L"btnReplaceUp", L"Up", false);
  btnReplaceAll = NewButton(ToolBarReplace, L"btnReplaceAll", L"All", false);
  AlignReplaceBox();

  // Both boxes are still empty here. UpdateButtons enables the buttons that need a find text once
  // there is one.
  for (TButton* b : {btnFindNext, btnFindUp, btnFindAll, btnCount, btnReplace, btnReplaceUp, btnReplaceAll})
    b->SetEnabled(false);
  // The regular-expression toggle is left out because its click must also convert the texts and
  // lock other toggles; it gets its own handler below.
  for (const TToggleKey& t : kToggleKeys)
    if (t.Button != &TSearchPanel::cbRegEx) (this->*t.Button)->SetOnClick([this](TObject* s) { OptionClick(s); });
  cbRegEx->SetOnClick([this](TObject* s) { cbRegExClick(s); });
  cboFind->SetOnChange([this](TObject* s) { cboFindChange(s); });
  cboReplace->SetOnChange([this](TObject* s) { cboReplaceChange(s); });
  cboFind->SetOnKeyDown([this](TObject* s, WORD& k, TShiftState sh) { cboFindKeyDown(s, k, sh); });
  cboReplace->SetOnKeyDown([this](TObject* s, WORD& k, TShiftState sh) { cboReplaceKeyDown(s, k, sh); });
  btnFindNext->SetOnClick([this](TObject* s) { btnFindNextClick(s); });
  btnFindUp->SetOnClick([this](TObject* s) { btnFindUpClick(s); });
  btnReplace->SetOnClick([this](TObject* s) { btnReplaceClick(s); });
  btnCloseSearchPanel->SetOnClick([this](TObject* s) { btnCloseSearchPanelClick(s); });
  // The panel starts hidden at the height of one bar; Open sets the height again for the bars it
  // shows.
  SetHeight(PanelHeight(false));
  SetVisible(false);
}

TButton* TSearchPanel::NewButton(TToolBar* Bar, const std::wstring& Name, const std::wstring& Caption, bool Toggle,
                                 int Gap) {
  auto* b = new TButton(this);
  b->SetName(Name);
  b->SetCaption(Caption);
  b->SetAllowDown(Toggle);
  // Buttons stay out of the Tab order, which leaves Tab for moving between the boxes.
  b->SetTabStop(false);
  b->SetBounds(0, 0, Toggle ? kToggleWidth : 50, kButtonHeight);
  Bar->AddControl(b, Gap);
  return b;
}

// Must run again whenever the find bar is rearranged, since it measures the find box's current
// left edge. If the preserve-case toggle ends at 28 and the find box starts at 172, the gap
// becomes 144; a negative difference counts as 0.
void TSearchPanel::AlignReplaceBox() {
  // The replace box stands right under the find box.
  const int right = cbPreserveCase->GetLeft() + cbPreserveCase->GetWidth();
  ToolBarReplace->SetGapBefore(cboReplace, std::max(0, cboFind->GetLeft() - right));
}

// With bars of 28 this gives 29 for the find bar alone and 58 for both.
int TSearchPanel::PanelHeight(bool bReplace) const { return bReplace ? 2 * FBarHeight + 2 : FBarHeight + 1; }

void TSearchPanel::ReadSettings(TCustomIniFile& Settings) {
  // The delimiter has to be set before the delimited text is assigned, as it decides where the
  // entries are split.
  cboFind->SetDelimiter(L'\x0C');
  cboReplace->SetDelimiter(L'\x0C');
  cboFind->SetDelimitedText(Settings.ReadString(L"Find", L"FindMRU", L""));
  cboReplace->SetDelimitedText(Settings.ReadString(L"Find", L"ReplaceMRU", L""));
  const bool complete = Settings.ReadBool(L"Search", L"AutoComplete", true);
  cboFind->SetAutoComplete(complete);
  cboReplace->SetAutoComplete(complete);
  for (const TToggleKey& t : kToggleKeys) (this->*t.Button)->SetDown(Settings.ReadBool(L"Find", t.Key, false));
  // The toggles that a pattern makes meaningless follow the regular-expression toggle.
  const bool regex = cbRegEx->GetDown();
  // cbRegExClick applies the same locking when the user clicks, so a change to the rule belongs in
  // both places.
  for (TButton* b : {cbPreserveCase, cbWholeWord, cbSkipTags, cbSkipStrings, cbSkipComments}) b->SetEnabled(!regex);
  cbCase->SetEnabled(!cbPreserveCase->GetDown());
  FHasReadSettings = true;
}

void TSearchPanel::WriteSettings(TCustomIniFile& Settings) const {
  // Until the settings were read the boxes and toggles hold only their initial state, and writing
  // that would wipe the stored histories.
  if (!FHasReadSettings) return;
  Settings.WriteString(L"Find", L"FindMRU", cboFind->GetDelimitedText());
  Settings.WriteString(L"Find", L"ReplaceMRU", cboReplace->GetDelimitedText());
  for (const TToggleKey& t : kToggleKeys) Settings.WriteBool(L"Find", t.Key, (this->*t.Button)->GetDown());
}

void TSearchPanel::Open(bool bReplace, const std::wstring* SelectedText) {
  // Done before the texts are replaced, so that they are not lost. Without a selection the boxes
  // are reloaded from entry 0 below: "foo" left in the find box goes to the history and comes back
  // from it. With an empty history a box keeps its text.
  cboFind->AddToHistory(cboFind->GetText());
  cboReplace->AddToHistory(cboReplace->GetText());
  if (SelectedText) {
    cboFind->SetText(*SelectedText);
    cboReplace->SetText(L"");
  } else {
    if (cboFind->GetItems().GetCount() > 0) cboFind->SetText(cboFind->GetItems().Get(0));
    if (cboReplace->GetItems().GetCount() > 0) cboReplace->SetText(cboReplace->GetItems().Get(0));
  }
  // Called directly so that the buttons and the owner's search follow the texts just loaded, even
  // if they equal the previous ones.
  cboFindChange(cboFind);
  cboReplaceChange(cboReplace);

  ToolBarReplace->SetVisible(bReplace);
  SetHeight(PanelHeight(bReplace));
  // Next and Replace are as wide as the wider of their captions needs.
  const int width = kButtonHeight + std::max(btnFindNext->CaptionWidth(), btnReplace->CaptionWidth());
  btnFindNext->SetWidth(width);
  btnReplace->SetWidth(width);
  ToolBarFind->ArrangeControls();
  ToolBarReplace->ArrangeControls();
  AlignReplaceBox();
  SetVisible(true);
  if (cboFind->CanFocus()) cboFind->SetFocus();
  // The text offered is selected: typing a new one replaces it instead of joining it.
  cboFind->SelectAll();
}

void TSearchPanel::ClosePanel() {
  // A second close does nothing, so OnClosed runs once for each hiding, and it finds the panel
  // already hidden.
  if (!GetVisible()) return;
  SetVisible(false);
  if (OnClosed) OnClosed();
}

bool TSearchPanel::FocusWithin() const {
  HWND focus = GetFocus();
  // IsChild also accepts deeper descendants, so the edit field inside a combo box counts.
  return focus && HandleAllocated() && GetVisible() && IsChild(const_cast<TSearchPanel*>(this)->GetHandle(), focus);
}

void TSearchPanel::FocusBox(TComboBox* Box) {
  // A combo box can hold the focus itself or through its inner edit field, so both are tested
  // before focus is moved. Visibility is tested because a callback may have closed the panel
  // meanwhile.
  if (GetVisible() && Box->CanFocus() && !IsChild(Box->GetHandle(), GetFocus()) && Box->GetHandle() != GetFocus())
    Box->SetFocus();
}

// Reports the down states alone: a toggle that is disabled but still down is reported as set, so
// the reader must weigh it against RegEx.
TSearchToggles TSearchPanel::GetToggles() const {
  TSearchToggles t;
  t.Case = cbCase->GetDown();
  t.PreserveCase = cbPreserveCase->GetDown();
  t.WholeWord = cbWholeWord->GetDown();
  t.RegEx = cbRegEx->GetDown();
  t.SkipComments = cbSkipComments->GetDown();
  t.SkipStrings = cbSkipStrings->GetDown();
  t.SkipTags = cbSkipTags->GetDown();
  return t;
}

std::wstring TSearchPanel::FindBoxText() const { return cboFind->GetText(); }
std::wstring TSearchPanel::ReplaceBoxText() const { return cboReplace->GetText(); }
bool TSearchPanel::ReplaceBarShown() const { return ToolBarReplace->GetVisible(); }

void TSearchPanel::UpdateButtons() {
  const bool any = !cboFind->GetText().empty();
  // Replace depends on the find text, not on the replace text, so an empty replacement is allowed.
  for (TButton* b : {btnFindNext, btnFindUp, btnReplace, btnReplaceUp}) b->SetEnabled(any);
  // Finding all, counting and replacing all are the search worker's, which this window has not.
  for (TButton* b : {btnFindAll, btnCount, btnReplaceAll}) b->SetEnabled(false);
}

void TSearchPanel::cboFindChange(TObject*) {
  UpdateButtons();
  if (OnFindNew) OnFindNew();
}

void TSearchPanel::cboReplaceChange(TObject*) {
  UpdateButtons();
  // The replace text decides nothing about what is found: the search goes on where it is, and
  // the match it selected is still the one the next Replace replaces.
  if (OnReplaceNew) OnReplaceNew();
}

void TSearchPanel::cboFindKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  switch (Key) {
    case VK_RETURN:
      // Zeroing the key marks it as handled, so the combo box does not process it as well.
      Key = 0;
      btnFindNextClick(btnFindNext);
      break;
    case VK_ESCAPE:
      Key = 0;
      ClosePanel();
      break;
    case VK_TAB:
      // Only a plain Tab with the replace bar shown is taken over; Shift+Tab and the find bar
      // alone keep the normal Tab handling.
      if (ReplaceBarShown() && !(Shift & ssShift) && cboReplace->CanFocus()) {
        Key = 0;
        cboReplace->SetFocus();
      }
      break;
    default:
      break;
  }
}

void TSearchPanel::cboReplaceKeyDown(TObject*, WORD& Key, TShiftState) {
  switch (Key) {
    case VK_RETURN:
      Key = 0;
      btnReplaceClick(btnReplace);
      break;
    case VK_ESCAPE:
      Key = 0;
      ClosePanel();
      break;
    default:
      break;
  }
}

void TSearchPanel::OptionClick(TObject*) {
  if (OnFindNew) OnFindNew();
}

void TSearchPanel::cbRegExClick(TObject*) {
  if (OnFindNew) OnFindNew();
  // The click has already switched the toggle, so this is the new state.
  const bool down = cbRegEx->GetDown();
  for (TButton* b : {cbPreserveCase, cbWholeWord, cbSkipTags, cbSkipStrings, cbSkipComments}) b->SetEnabled(!down);
  cbCase->SetEnabled(!cbPreserveCase->GetDown());
  if (OnRegExToggled) OnRegExToggled(down);
  // Both converters are static members with one signature, so either fits the same function
  // pointer. The direction follows the new state: going down turns a boxed TAB into "\t", going up
  // turns it back.
  auto convert = down ? &TSearchEngine::BoxToEscape : &TSearchEngine::EscapeToBox;
  cboFind->SetText(convert(cboFind->GetText()));
  cboReplace->SetText(convert(cboReplace->GetText()));
}

void TSearchPanel::btnFindNextClick(TObject*) {
  // Enter in the find box arrives here too, past the button's own disabled state, so it is checked
  // again; with an empty find box only the focus is set.
  if (btnFindNext->GetEnabled() && OnFindNext) OnFindNext(false, FindBoxText());
  FocusBox(cboFind);
}

void TSearchPanel::btnFindUpClick(TObject*) {
  if (btnFindUp->GetEnabled() && OnFindNext) OnFindNext(true, FindBoxText());
  FocusBox(cboFind);
}

void TSearchPanel::btnReplaceClick(TObject*) {
  if (btnReplace->GetEnabled() && OnReplaceNext) OnReplaceNext(FindBoxText());
  // The focus returns to the replace box, so repeated Enter there goes on replacing.
  FocusBox(cboReplace);
}

void TSearchPanel::btnCloseSearchPanelClick(TObject*) { ClosePanel(); }
