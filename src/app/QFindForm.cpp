/*
 * Drives the incremental search bar: it turns typing, buttons and menu items into find and
 * highlight events for the editor. FFindText is the text the editor reads back through
 * GetFindText, so it is brought up to date before Find fires. The option switches live in the
 * controls themselves and are loaded from the settings on each ShowBar and written when clicked.
 * SetHexView only stores the kind of view, so it has to be called before ShowBar, which picks the
 * word or the hex toggle from it.
 */
#include "app/QFindForm.h"

#include <algorithm>

#include "platform/ComCtrls.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace {

constexpr wchar_t kSection[] = L"Search";

// Gives 0 to 15, or -1 for a character that is no hex digit, blanks included.
int HexDigit(wchar_t C) {
  if (C >= L'0' && C <= L'9') return C - L'0';
  if (C >= L'a' && C <= L'f') return C - L'a' + 10;
  if (C >= L'A' && C <= L'F') return C - L'A' + 10;
  return -1;
}

}  // namespace

// Collects digits until a group is full: with width 2, "41 42" gives "AB"; with width 4, "0041"
// gives "A". Empty input succeeds with an empty text. On failure Text may already hold the groups
// completed before, so callers must not use it.
bool HexGroupsToText(const std::wstring& Hex, int GroupWidth, std::wstring& Text) {
  Text.clear();
  if (GroupWidth <= 0) return false;
  unsigned value = 0;
  int digits = 0;
  for (wchar_t c : Hex) {
    if (c == L' ') continue;
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = (value << 4) | static_cast<unsigned>(d);
    if (++digits == GroupWidth) {
      Text += static_cast<wchar_t>(value);
      value = 0;
      digits = 0;
    }
  }
  return digits == 0;
}

// Builds the bar hidden; ShowBar does the layout and shows it. The controls get the form as their
// owner, and the members are plain pointers that this class does not delete.
TQFindForm::TQFindForm(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 330, 28);
  SetVisible(false);
  txtFind = new TEdit(this);
  txtFind->SetName(L"txtFind");
  txtFind->SetParent(this);
  ToolBar = new TToolBar(this);
  ToolBar->SetName(L"ToolBar");
  ToolBar->SetAlign(TAlign::alNone);
  ToolBar->SetParent(this);
  auto button = [this](const wchar_t* Name, const wchar_t* Caption, bool Toggle) {
    auto* b = new TButton(this);
    b->SetName(Name);
    b->SetCaption(Caption);
    // A toggle button keeps its own down state, which the getters and click handlers read; the
    // others merely fire.
    b->SetAllowDown(Toggle);
    b->SetTabStop(false);
    ToolBar->AddControl(b);
    return b;
  };
  btnUp = button(L"btnUp", L"\u25B2", false);
  btnDown = button(L"btnDown", L"\u25BC", false);
  mCase = button(L"mCase", L" ^", true);
  mWord = button(L"mWord", L" W", true);
  mHex = button(L"mHex", L"Hex", true);
  // Takes the place of mWord in the hex view; ShowBar shows exactly one of the two.
  mHex->SetVisible(false);
  btnOptions = button(L"btnOptions", L"...", false);
  btnClose = button(L"btnClose", L"X", false);

  ElPopupMenu1 = new TPopupMenu(this);
  auto item = [this](const wchar_t* Name, const wchar_t* Caption) {
    auto* i = new TMenuItem(this);
    i->SetName(Name);
    i->SetCaption(Caption);
    ElPopupMenu1->GetItems()->Add(i);
    return i;
  };
  mSkipTags = item(L"mSkipTags", L"Skip tags");
  mStartFromCursor = item(L"mStartFromCursor", L"Cursor");
  item(L"mDivider", L"-");
  mHighlight = item(L"mHighlight", L"Highlight");

  txtFind->SetOnChange([this](TObject* s) { txtFindChange(s); });
  txtFind->SetOnKeyDown([this](TObject* s, WORD& k, TShiftState sh) { txtFindKeyDown(s, k, sh); });
  txtFind->SetOnKeyPress([this](TObject* s, wchar_t& k) { txtFindKeyPress(s, k); });
  btnUp->SetOnClick([this](TObject* s) { btnUpClick(s); });
  btnDown->SetOnClick([this](TObject* s) { btnDownClick(s); });
  btnClose->SetOnClick([this](TObject* s) { btnCloseClick(s); });
  mCase->SetOnClick([this](TObject* s) { mCaseClick(s); });
  mWord->SetOnClick([this](TObject* s) { mWordClick(s); });
  mHex->SetOnClick([this](TObject* s) { mHexClick(s); });
  mSkipTags->SetOnClick([this](TObject* s) { mSkipTagsClick(s); });
  mStartFromCursor->SetOnClick([this](TObject* s) { mStartFromCursorClick(s); });
  mHighlight->SetOnClick([this](TObject* s) { mHighlightClick(s); });
  btnOptions->SetOnClick([this](TObject*) {
    // The menu ends at the button's left edge, below the bar.
    const POINT at = ClientToScreen(POINT{ToolBar->GetLeft() + btnOptions->GetLeft(), btnOptions->GetHeight() + 7});
    ElPopupMenu1->Popup(at.x - 150, at.y, GetHandle());
  });
}

void TQFindForm::SetHexView(bool HexView, bool BinaryMode) {
  FHexView = HexView;
  FBinaryMode = BinaryMode;
}

bool TQFindForm::GetCaseDown() const { return mCase->GetDown(); }
// ShowBar loads the word setting even when the toggle is hidden, so a hidden button that is down
// must not count.
bool TQFindForm::GetWordDown() const { return mWord->GetVisible() && mWord->GetDown(); }
bool TQFindForm::GetSkipTags() const { return mSkipTags->GetChecked(); }
bool TQFindForm::GetStartFromCursor() const { return mStartFromCursor->GetChecked(); }
bool TQFindForm::GetHighlight() const { return mHighlight->GetChecked(); }
// The visibility test matters because ShowBar sets the hex toggle down from FHexDown, initially
// true, in the text view too.
bool TQFindForm::HexMode() const { return mHex->GetVisible() && mHex->GetDown(); }

// The handler gets the default by reference; without a handler, or when it writes nothing, the
// default is the result.
bool TQFindForm::ReadSetting(const wchar_t* Key, bool Default) {
  bool value = Default;
  if (OnReadBooleanSetting) OnReadBooleanSetting(this, kSection, Key, value);
  return value;
}

void TQFindForm::WriteSetting(const wchar_t* Key, bool Value) {
  if (OnWriteBooleanSetting) OnWriteBooleanSetting(this, kSection, Key, Value);
}

void TQFindForm::SetLanguageTexts() {
  if (!OnReadLanguageValue) return;
  auto caption = [this](TMenuItem* Item, const wchar_t* Section, const wchar_t* Key) {
    // Starts from the present caption, so a handler that finds no text leaves it as it is; an
    // empty answer is ignored.
    std::wstring value = Item->GetCaption();
    OnReadLanguageValue(this, Section, Key, value);
    if (!value.empty()) Item->SetCaption(value);
  };
  caption(mSkipTags, L"FindReplace", L"016");
  caption(mHighlight, L"FindReplace", L"169");
  caption(mStartFromCursor, L"FindReplace", L"190");
}

void TQFindForm::ShowBar(int RightEdge) {
  // The buttons as high and wide as the edit box; the bar 4 pixels higher than its tool bar.
  const int side = txtFind->GetHeight();
  for (int i = 0; i < ToolBar->GetControlCount(); ++i) ToolBar->GetControl(i)->SetBounds(0, 0, side, side);
  // The visible toggle is settled before the tool bar is arranged and measured, because the
  // positions below are derived from that width.
  mWord->SetVisible(!FHexView);
  mHex->SetVisible(FHexView);
  mHex->SetDown(FHexDown);
  ToolBar->SetHeight(side);
  ToolBar->ArrangeControls();
  const int barWidth = ToolBar->RowWidth();
  SetHeight(side + 4);
  // With a form 330 wide and a tool bar of 126, the bar starts at 330 - 5 - 126 = 199 and the edit
  // box is 199 - 12 = 187 wide. It ends at 189, which leaves a gap of 10; its width never falls
  // below 40.
  ToolBar->SetBounds(GetWidth() - 5 - barWidth, 2, barWidth, side);
  txtFind->SetBounds(2, 2, std::max(40, ToolBar->GetLeft() - 10 - 2), side);
  SetBounds(RightEdge - GetWidth(), 1, GetWidth(), GetHeight());

  txtFind->SetText(L"");
  FFindText.clear();
  const bool word = mWord->GetVisible();
  // In the hex view these options are only disabled: their settings are still loaded below, and
  // the getters still report them.
  mCase->SetEnabled(word);
  mHighlight->SetEnabled(word);
  mSkipTags->SetEnabled(word);
  mHighlight->SetChecked(ReadSetting(L"IncrementHighlightAll", true));
  mStartFromCursor->SetChecked(ReadSetting(L"IncrementStartFromCursor", false));
  mWord->SetDown(ReadSetting(L"IncrementWholeWords", false));
  mCase->SetDown(ReadSetting(L"IncrementCase", false));
  mSkipTags->SetChecked(ReadSetting(L"IncrementSkipTags", false));
  SetLanguageTexts();
  SetVisible(true);
  // Called directly so that, with the emptied box, an old highlight is removed and the editor is
  // asked to find the empty text.
  txtFindChange(txtFind);
  if (txtFind->CanFocus()) txtFind->SetFocus();
}

void TQFindForm::CloseBar() {
  if (GetHighlight()) RemoveHighlight();
  SetVisible(false);
}

void TQFindForm::SetEditColor(TColor Color) {
  txtFind->SetColor(Color);
  // The handle must be tested first: InvalidateRect with a null window invalidates all windows.
  if (txtFind->GetInnerHandle()) ::InvalidateRect(txtFind->GetInnerHandle(), nullptr, TRUE);
}

void TQFindForm::RemoveHighlight() {
  if (OnRemoveHighlight) OnRemoveHighlight(this);
}

// Stores the text in FFindText as well as firing the event, so a later Find uses the same
// characters. In hex mode "4142" is "AB" for a binary document and one character otherwise; digits
// that do not convert give an empty text.
void TQFindForm::HighlightAll() {
  const std::wstring text = txtFind->GetText();
  if (HexMode()) {
    if (!HexGroupsToText(text, FBinaryMode ? 2 : 4, FFindText)) FFindText.clear();
  } else {
    FFindText = text;
  }
  if (OnHighlightAll) OnHighlightAll(this, FFindText, GetCaseDown(), GetWordDown(), GetSkipTags());
}

void TQFindForm::RefreshHighlight() {
  if (!GetHighlight()) return;
  RemoveHighlight();
  if (!txtFind->GetText().empty()) HighlightAll();
}

void TQFindForm::Find() {
  // Reset first, so that the result is false when no handler is connected or it reports nothing.
  FFoundText = false;
  if (FindEvent) FindEvent(this, FFoundText);
}

void TQFindForm::FindNext(bool bDown) {
  FFoundText = false;
  if (FindNextEvent) FindNextEvent(this, bDown, FFoundText);
}

// Takes the old highlight away, then sets FFindText in either branch before Find asks the editor
// to search.
void TQFindForm::txtFindChange(TObject*) {
  RemoveHighlight();
  const std::wstring text = txtFind->GetText();
  if (GetHighlight() && !text.empty()) {
    if (HexMode()) {
      // Only a whole number of characters is looked for.
      const size_t group = FBinaryMode ? 2 : 4;
      size_t digits = 0;
      // Adds 1 for each character that is not a blank, so "00 41" counts as 4 digits; blanks are
      // skipped in the conversion too. In a binary document "412" leaves a remainder of 1 and the
      // handler returns before the search.
      for (wchar_t c : text) digits += c != L' ';
      if (digits % group != 0) return;
    }
    HighlightAll();
  } else {
    FFindText = text;
  }
  Find();
}

// Enter and Down find the next match, Up the previous one, Escape closes. Key is set to 0 so that
// the edit box does not act on it as well.
void TQFindForm::txtFindKeyDown(TObject*, WORD& Key, TShiftState) {
  switch (Key) {
    case VK_RETURN:
    case VK_DOWN:
      Key = 0;
      btnDownClick(btnDown);
      break;
    case VK_UP:
      Key = 0;
      btnUpClick(btnUp);
      break;
    case VK_ESCAPE:
      Key = 0;
      btnCloseClick(btnClose);
      break;
    default:
      break;
  }
}

void TQFindForm::txtFindKeyPress(TObject*, wchar_t& Key) {
  // Key 8 is Backspace and has to pass for editing. A typed blank is refused here, although the
  // conversion would skip it.
  if (HexMode() && FHexDown && Key != 8 && HexDigit(Key) < 0) Key = 0;
}

void TQFindForm::btnUpClick(TObject*) { FindNext(false); }
void TQFindForm::btnDownClick(TObject*) { FindNext(true); }

// A connected CloseEvent replaces CloseBar, so its handler is responsible for hiding the bar and
// removing the highlight.
void TQFindForm::btnCloseClick(TObject*) {
  if (CloseEvent)
    CloseEvent(this);
  else
    CloseBar();
}

// Relies on the button having changed its down state before the click arrives; the handler only
// reads it.
void TQFindForm::mCaseClick(TObject*) {
  Find();
  RefreshHighlight();
  WriteSetting(L"IncrementCase", mCase->GetDown());
}

void TQFindForm::mWordClick(TObject*) {
  Find();
  RefreshHighlight();
  WriteSetting(L"IncrementWholeWords", mWord->GetDown());
}

void TQFindForm::mSkipTagsClick(TObject*) {
  // Menu items, unlike the toggle buttons, are switched by the handler itself, and this must come
  // before Find and the highlight, which use the new state.
  mSkipTags->SetChecked(!mSkipTags->GetChecked());
  Find();
  RefreshHighlight();
  WriteSetting(L"IncrementSkipTags", mSkipTags->GetChecked());
}

void TQFindForm::mStartFromCursorClick(TObject*) {
  mStartFromCursor->SetChecked(!mStartFromCursor->GetChecked());
  Find();
  WriteSetting(L"IncrementStartFromCursor", mStartFromCursor->GetChecked());
  RefreshHighlight();
}

void TQFindForm::mHighlightClick(TObject*) {
  mHighlight->SetChecked(!mHighlight->GetChecked());
  WriteSetting(L"IncrementHighlightAll", mHighlight->GetChecked());
  // RefreshHighlight would not do here: it returns at once when the option is off, and the old
  // highlight would stay.
  RemoveHighlight();
  if (mHighlight->GetChecked() && !txtFind->GetText().empty()) HighlightAll();
  Find();
}

void TQFindForm::mHexClick(TObject*) {
  // Remembered so that the next ShowBar restores the toggle; it is not written to the settings
  // like the other switches.
  FHexDown = mHex->GetDown();
  Find();
  if (GetHighlight()) {
    txtFind->SetText(L"");
    RemoveHighlight();
  }
}
