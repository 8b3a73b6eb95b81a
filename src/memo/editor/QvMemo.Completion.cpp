// The editor's surroundings that follow typing, the caret and the pointer: the completion popup
// (filtered by what has been typed, sized to its entries and placed at the caret), an entry a
// language server has resolved, the preview of a document-map line, the line panel shown while
// the scroll thumb is dragged, the ruler's caret mark and the gutter's bounds.
#include <algorithm>
#include <string>

#include "common/QvUniUtils.h"
#include "memo/editor/QvGutter.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/render/QvRuler.h"
#include "platform/ExtCtrls.h"
#include "platform/Timer.h"

namespace {

// Every character of Text occurs in Entry in the same order, ignoring case.
bool FuzzyMatch(const std::wstring& Text, const std::wstring& Entry) {
  int from = 1;
  for (wchar_t ch : Text) {
    const int p = WNCCharPos(ch, Entry, from);
    if (p == 0) return false;
    from = p + 1;
  }
  return true;
}

// Entry begins with Prefix, without case. Typing into an open list of thousands of entries
// checks every one at each key: ASCII is folded here, other characters only where they differ.
bool StartsWithNoCase(const std::wstring& Entry, const std::wstring& Prefix) {
  if (Entry.size() < Prefix.size()) return false;
  auto asciiLower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; };
  for (size_t i = 0; i < Prefix.size(); ++i) {
    wchar_t a = Entry[i], b = Prefix[i];
    if (a == b) continue;
    if (a < 0x80 && b < 0x80) {
      if (asciiLower(a) != asciiLower(b)) return false;
      continue;
    }
    CharUpperBuffW(&a, 1);
    CharUpperBuffW(&b, 1);
    if (a != b) return false;
  }
  return true;
}

// Closes the list's update bracket however the refill ends, and hides an empty popup.
class TCompletionRefill {
 public:
  TCompletionRefill(TQvCustomMemo& Memo, TAutoForm& Form, TTimer* HintTimer)
      : FMemo(Memo), FForm(Form), FHintTimer(HintTimer) {
    FForm.List().BeginUpdate();
  }
  ~TCompletionRefill() {
    TAutoCompletionListBox& list = FForm.List();
    list.EndUpdate();
    list.Invalidate();
    if (list.GetCount() > 0) return;
    FForm.Hide();
    FMemo.HideHint();
    if (FHintTimer) FHintTimer->SetEnabled(false);
    if (FMemo.CanFocus()) FMemo.SetFocus();
  }
  TCompletionRefill(const TCompletionRefill&) = delete;
  TCompletionRefill& operator=(const TCompletionRefill&) = delete;

 private:
  TQvCustomMemo& FMemo;
  TAutoForm& FForm;
  TTimer* FHintTimer;
};

}  // namespace

// ---- The completion popup -----------------------------------------------------------------------

TAutoForm& TQvCustomMemo::GetFormAutoCompletion() {
  if (!FormAutoCompletion) {
    FormAutoCompletion = new TAutoForm(this);
    // The host remembers the height the user left the popup at.
    int height = 220;
    if (FOnGetAutoCompletionHeight) FOnGetAutoCompletionHeight(this, height);
    FAutoCompletionHeight = height;
    FormAutoCompletion->SetBounds(0, 0, FAutoCompletion.Width, height);
  }
  return *FormAutoCompletion;
}

void TQvCustomMemo::SetFuzzyAutoCompleteSearch(bool Value) {
  if (Value == FFuzzyAutoCompleteSearch) return;
  FFuzzyAutoCompleteSearch = Value;
  if (FormAutoCompletion && FormAutoCompletion->GetVisible()) UpdateCompletionList(FAutoCompleteString);
}

void TQvCustomMemo::UpdateCompletionList(const std::wstring& text) {
  // While a member is completed ("obj.me"), a text typed without a dot filters the members of
  // the same object.
  std::wstring filter = text;
  const size_t dot = FAutoCompleteString.rfind(L'.');
  if (dot != std::wstring::npos && filter.find(L'.') == std::wstring::npos)
    filter = FAutoCompleteString.substr(0, dot + 1) + filter;
  FAutoCompleteString = filter;

  TAutoForm& form = GetFormAutoCompletion();
  TAutoCompletionListBox& list = form.List();
  TCompletionRefill refill(*this, form, FAutoCompletionHintTimer);
  TStringList& items = list.GetItems();
  items.Clear();
  for (int i = 0; i < FAutoCompleteList->GetCount(); ++i) {
    const std::wstring entry = FAutoCompleteList->Get(i);
    TObject* object = FAutoCompleteList->GetObject(i);
    const TQvBitmap* bitmap = dynamic_cast<const TQvBitmap*>(object);
    // Abbreviation expansions are offered only once something has been typed.
    if (bitmap && bitmap->IsEmmet && filter.empty()) continue;
    const bool match = filter.empty() || (FFuzzyAutoCompleteSearch ? FuzzyMatch(filter, entry)
                                                                   : StartsWithNoCase(entry, filter));
    if (match) items.AddObject(entry, object);
  }

  SizeAndPlaceFormAutoCompletion();

  list.SetTopIndex(0);
  list.SetItemIndex(0);
  if (FAutoCompletion.Abbreviations && FOnExpandAbbreviation && FAbbreviationHintTimer)
    FAbbreviationHintTimer->Restart();
}

void TQvCustomMemo::SizeAndPlaceFormAutoCompletion() {
  TAutoForm& form = GetFormAutoCompletion();
  TAutoCompletionListBox& list = form.List();
  TFont& font = list.Font();
  if (FCurrentDPI > 0) font.SetPixelsPerInch(FCurrentDPI);
  font.SetName(FListFontName);
  font.SetSize(FListFontSize);
  font.SetQuality(FFontQuality);

  SIZE size = list.AutoAdaptSize(FAutoCompletionHeight);
  // A long entry must not make the popup wider than most of the editor.
  const int widest = GetWidth() * 3 / 4;
  if (size.cx > widest && widest > 0) size.cx = widest;

  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  const int v = FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX);
  int left = TextLength(FCaretSet.CurY, v, false, false) + FGutter->GetWidth() - W * FViewport.GetLeftCol();
  int top = GetRowFromLine(FCaretSet.CurY + 1) * H + 1 + (FShowRuler ? FRulerHeight : 0);
  const RECT R = EditorRect(true, -1);
  if (left + size.cx > R.right) left = R.right - size.cx - 5;
  if (top + size.cy > R.bottom) top = top - size.cy - H - 1;
  if (top < R.top) top = R.top;
  form.PlaceInEditor(left, top, size.cx, size.cy, false);
}

void TQvCustomMemo::ColorFormAutoCompletion(const TQvCustomMemoStyles* Style) {
  TAutoCompletionListBox& list = GetFormAutoCompletion().List();
  // A fuzzy filter tints the list green, so a list that matches loosely looks different.
  auto tinted = [this](TColor Bk) {
    return FFuzzyAutoCompleteSearch ? BlendColorPercent(RGBColor(40, 160, 40), Bk, 20) : Bk;
  };
  TColor bk;
  if (Style) {
    list.SetColorSel(Style->GetSelColor());
    list.SetColorSelBk(Style->GetSelBkColor());
    bk = tinted(Style->GetBkColor());
    list.SetColorText(Style->GetTextColor());
    if (!Style->GetKeyWords().empty())
      list.SetColorKey1(Style->GetKeyWords().front()->Color);
    else if (!Style->GetTags().empty())
      list.SetColorKey1(Style->GetTags().front()->Color);
    else
      list.SetColorKey1(Style->GetStringStyle().GetTextColor());
  } else {
    list.SetColorSel(FSelColor);
    list.SetColorSelBk(FSelBkColor);
    bk = tinted(FBkColor);
    list.SetColorText(FFont->GetColor());
  }
  list.SetColorBk(bk);
  list.SetColor(bk);
  list.Invalidate();
}

void TQvCustomMemo::UpdateCompletionItem(const TLSPCompletionItem& AItem) {
  if (FClosing || !FormAutoCompletion || !FormAutoCompletion->GetVisible()) return;
  TAutoCompletionListBox& list = FormAutoCompletion->List();
  auto entryAt = [&](int i) -> TQvBitmap* {
    if (i < 0 || i >= list.GetCount()) return nullptr;
    auto* b = dynamic_cast<TQvBitmap*>(list.GetItems().GetObject(i));
    if (!b || !b->IsCompletionItem) return nullptr;
    const TQvCompletionItem& it = b->Item;
    return it.label == AItem.label && it.kind == AItem.kind && it.insertText == AItem.insertText ? b : nullptr;
  };
  TQvBitmap* match = entryAt(list.GetItemIndex());
  for (int i = 0; !match && i < list.GetCount(); ++i) match = entryAt(i);
  if (!match) return;
  const TLSPMarkupContent doc = AItem.GetDocumentation();
  match->Item.detail = AItem.detail;
  match->Item.documentation = doc.value;
  match->Item.documentationMarkup = doc;
  ShowHelpInsightHint(AItem.label, false, false, match);
}

// ---- The document-map preview -------------------------------------------------------------------

void TQvCustomMemo::UpdateDocumentMapPreview(int /*X*/, int Y) {
  TQvDocumentMapPreviewWindow* preview = FDocumentMapPreviewForm;
  if (FMapHintCtrl && Input().GetKeyState(VK_CONTROL) >= 0) {
    if (preview && preview->GetVisible()) preview->SetVisible(false);
    // Holding Ctrl again over the same line shows the preview again.
    FOldDocMapLine = -1;
    return;
  }
  const POINT origin = ClientToScreen(POINT{0, 0});
  const DocumentMapRecord& map = FDocumentMapInfo;
  int line = 0;
  if (map.LineHeight > 0 && map.LineHeight + map.TopLine > 0)
    line = map.TopLine + (Y - (FShowRuler ? FRulerHeight : 0)) / map.LineHeight;
  if (!preview) preview = FDocumentMapPreviewForm = new TQvDocumentMapPreviewWindow(this);
  preview->FCurrentLine = line;
  if (line == FOldDocMapLine) return;
  FOldDocMapLine = line;

  const int editorHeight = GetHeight();
  auto move = [&] {
    const RECT E = EditorRect(false, -1);
    const int pw = preview->GetWidth(), ph = preview->GetHeight();
    const int left = E.right + origin.x + FGutterWidth + 2 - pw;
    const int t = std::max(Y - ph / 2, 0);
    const int top = origin.y + (editorHeight < ph + t ? editorHeight - ph : t);
    return POINT{left, top};
  };
  if (preview->GetVisible()) {
    const POINT p = move();
    preview->SetBounds(p.x, p.y, preview->GetWidth(), preview->GetHeight());
    preview->Invalidate();
    preview->Update();
    return;
  }
  preview->SetColor(FBkColor);
  preview->FBorderColor = BlendColorPercent(FBkColor, 0x808080, 80);
  preview->TextFont.Assign(*FFont);
  preview->TextFont.SetSize(std::max(FFont->GetSize() - 2, 8));
  preview->SetBounds(preview->GetLeft(), preview->GetTop(), GetWidth() / 2, editorHeight / 5);
  const POINT p = move();
  preview->ShowAt(p.x, p.y, preview->GetWidth(), preview->GetHeight());
  if (FDocumentMapPreviewTimer) FDocumentMapPreviewTimer->SetEnabled(true);
}

void TQvCustomMemo::HideDocumentMapPreview() {
  if (FDocumentMapPreviewTimer) FDocumentMapPreviewTimer->SetEnabled(false);
  if (FDocumentMapPreviewForm && FDocumentMapPreviewForm->GetVisible()) FDocumentMapPreviewForm->SetVisible(false);
  FOldDocMapLine = -1;
}

// ---- Line panel, ruler and gutter -----------------------------------------------------------------

// ShowLinePanel is with the other hints (QvMemo.CodeHint.cpp).

void TQvCustomMemo::HideLinePanel() {
  if (FLinePanel && FLinePanel->GetVisible()) FLinePanel->SetVisible(false);
}

void TQvCustomMemo::UpdateLinePanel() {
  if (FLinePanel) FLinePanel->SetCaption(FLinePanelString + std::to_wstring(GetTopLine() + 1));
}

void TQvCustomMemo::UpdateRulerCaret(int /*x*/) {
  if (!FShowRuler || !FRuler || CanCopy() || !HandleAllocated()) return;
  // The ruler marks the caret's column; repaint its strip now so the mark moves with the caret.
  const RECT client = GetClientRect();
  InvalidateRect(RECT{0, 0, client.right, FRulerHeight + 1});
  Update();
}

void TQvCustomMemo::UpdateGutterBounds() {
  if (!FGutter) return;
  if (FBorderStyle == TFormBorderStyle::bsSingle) {
    const int edge = FCtl3D ? 2 : 1;
    FGutter->SetLeft(edge);
    FGutter->SetTop(edge);
    FGutter->SetWidth(FGutterWidth);
  } else {
    FGutter->SetLeft(0);
    FGutter->SetTop(0);
    FGutter->SetWidth(FGutterWidth + 2);
  }
}

void TQvCustomMemo::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  UpdateGutterBounds();
}

void TQvCustomMemo::SetCtl3D(bool Value) {
  FCtl3D = Value;
  UpdateGutterBounds();
}
