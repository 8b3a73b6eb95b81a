// The completion list's keys and mouse, the insertion of a picked entry and the closing of the
// popup. The popup is a window that is never activated, so the editor keeps the focus; while the
// popup shows, the editor hands each key to the list as the list would get it with the focus:
// the key-down, the character the key makes and its release (the character and the release go
// to the list even when the key-down closed it, so Enter that picks does not also break the
// row). Keys the list's handlers leave alone move its selection (the list box's own keys).
#include <algorithm>
#include <cwchar>
#include <string>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoPopups.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace {

// Typed into the open list, these close it; the first set picks the selected entry first.
constexpr const wchar_t* kClosingKeys = L"<>/;:=()[]{}\\+*.";
constexpr const wchar_t* kPickingKeys = L"<>=:;([{\\+*";

bool IsIn(const wchar_t* Set, wchar_t c) { return c != 0 && std::wcschr(Set, c) != nullptr; }

bool IsIdentifierChar(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
}

bool IsListKey(WORD Key) {
  return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN;
}

// Where the caret goes in an inserted text: after a "?" placeholder (which is taken out), else
// right after the first double quote (unless a "(" comes before it), the first "(", ">" or "[";
// -1 for none. A terminal's file names have no caret mark.
int TakeCaretMark(std::wstring& Text, bool bTerminal) {
  if (bTerminal) return -1;
  const size_t mark = Text.find(L'?');
  if (mark != std::wstring::npos) {
    Text.erase(mark, 1);
    return static_cast<int>(mark);
  }
  const size_t quote = Text.find(L'"'), paren = Text.find(L'(');
  if (quote != std::wstring::npos && (paren == std::wstring::npos || paren > quote)) return static_cast<int>(quote) + 1;
  for (wchar_t c : {L'(', L'>', L'['})
    if (const size_t p = Text.find(c); p != std::wstring::npos) return static_cast<int>(p) + 1;
  return -1;
}

}  // namespace

// ---- Showing and hiding ---------------------------------------------------------------------------

bool TQvCustomMemo::CompletionListShown() const { return FormAutoCompletion && FormAutoCompletion->GetVisible(); }

void TQvCustomMemo::HideFormAutoCompletion() {
  if (FClosing) return;
  if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->SetEnabled(false);
  HideHint();
  if (FAbbreviationHintTimer) FAbbreviationHintTimer->SetEnabled(false);
  FAutoCompleteDot = false;
  FAutoCompletionToken.clear();
  FAutoCompletion.UserMenu = false;
  FAutoCompletion.Abbreviations = false;
  if (!CompletionListShown()) return;
  try {
    FormAutoCompletion->Hide();
  } catch (...) {
    // A popup that cannot be hidden is left; the editor goes on.
  }
  if (FOnSaveAutoCompletionHeight) {
    int height = FormAutoCompletion->GetHeight();
    FOnSaveAutoCompletionHeight(this, height);
  }
  try {
    if (!Focused() && CanFocus()) SetFocus();
  } catch (...) {
    // Another window may hold the focus for good reasons.
  }
}

void TQvCustomMemo::SetFormAutoCompletionEvents() {
  TAutoCompletionListBox& list = GetFormAutoCompletion().List();
  list.SetOnExit([this](TObject* Sender) { HideAutoCompletionOnExit(Sender); });
  list.SetOnKeyDown([this](TObject* Sender, WORD& Key, TShiftState Shift) { ListBoxKeyDown(Sender, Key, Shift); });
  list.SetOnKeyPress([this](TObject* Sender, wchar_t& Key) { ListBoxKeyPress(Sender, Key); });
  list.SetOnKeyUp([this](TObject* Sender, WORD& Key, TShiftState Shift) { ListBoxKeyUp(Sender, Key, Shift); });
  list.SetOnMouseUp([this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ListBoxMouseUp(Sender, Button, Shift, X, Y);
  });
}

void TQvCustomMemo::KillAutoCompletionEvents() {
  if (!FormAutoCompletion) return;
  FormAutoCompletion->List().SetOnExit(nullptr);
  FormAutoCompletion->List().SetOnKeyDown(nullptr);
}

void TQvCustomMemo::HideAutoCompletionOnExit(TObject* /*Sender*/) {}

// ---- Key routing ------------------------------------------------------------------------------------

bool TQvCustomMemo::RouteKeyToCompletionList(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (FClosing) return false;
  const bool shown = CompletionListShown();
  switch (Msg) {
    case WM_KEYDOWN: {
      FListOwnsKey = false;
      if (!shown) return false;
      // What every key-down does in the editor: a pending request is off, and a character
      // typed now may start one again.
      if (FAutoCompleteTimer) FAutoCompleteTimer->SetEnabled(false);
      FLetShowAutoCompletion = true;
      // The handlers go off when a pick closes the list; an open list has them.
      SetFormAutoCompletionEvents();
      FormAutoCompletion->List().Perform(WM_KEYDOWN, wParam, lParam);
      // Set after the list's handlers: a key they passed to the editor cleared it.
      FListOwnsKey = true;
      return true;
    }
    case WM_CHAR:
      if (!shown && !FListOwnsKey) return false;
      FListOwnsKey = false;
      FormAutoCompletion->List().Perform(WM_CHAR, wParam, lParam);
      return true;
    case WM_KEYUP:
      // The editor still sees the release: it ends the key's held state there.
      if (shown) FormAutoCompletion->List().Perform(WM_KEYUP, wParam, lParam);
      return false;
    default: return false;
  }
}

void TQvCustomMemo::TypeAfterCompletion(wchar_t Key) {
  FListOwnsKey = false;
  wchar_t key = Key;
  KeyPress(key);
}

// ---- The list's handlers ------------------------------------------------------------------------------

std::wstring TQvCustomMemo::CompletionFilterAtCaret(const std::wstring& Allow) {
  // Anchored, the token is read on the anchor's row and never reaches left of the anchor.
  const bool anchored = FAutoCompleteDot;
  const int x = FCaretSet.CurX;
  std::wstring token = TokenAtLeftOfXY(x, anchored ? FDotPoint.y : FCaretSet.CurY, anchored,
                                       FAutoCompletion.WordComplete, Allow);
  if (anchored) {
    const int start = x - static_cast<int>(token.size());
    if (start < FDotPoint.x) token.erase(0, std::min<size_t>(static_cast<size_t>(FDotPoint.x - start), token.size()));
    token = LowerCase(token);
  }
  if (FHtml && !token.empty() && token[0] == L'/') token.erase(0, 1);
  return token;
}

bool TQvCustomMemo::CompletionInStyleSheet() {
  if (FAutoSyntaxName == L"css") return true;
  if (FHtml) return ScriptTypeAtCursor() == scCSS;
  const std::wstring name = LowerCase(FSyntaxName);
  return name.find(L"css") != std::wstring::npos || name.find(L"less") != std::wstring::npos ||
         name.find(L"sass") != std::wstring::npos;
}

void TQvCustomMemo::ListBoxKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState Shift) {
  if (!CompletionListShown() || !FLines) return;
  const bool canEdit = !FReadOnly && Editable();
  switch (Key) {
    case VK_TAB:
    case VK_RETURN: PickAutoCompletionEntry(false, Shift); break;
    case VK_ESCAPE:
      HideFormAutoCompletion();
      ShowCaret(true);
      break;
    case VK_SPACE:
      KillAutoCompletionEvents();
      HideFormAutoCompletion();
      ShowCaret(true);
      if (FTerminalMode) {
        if (canEdit) InsertChar(L' ');
      } else {
        TypeAfterCompletion(L' ');
      }
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      MoveCursor(Key == VK_LEFT ? -1 : 1, 0, 0);
      // Before the anchor (or off its row) the list has nothing left to complete.
      if (FCaretSet.CurY != FDotPoint.y || FCaretSet.CurX < FDotPoint.x) {
        HideFormAutoCompletion();
        ShowCaret(true);
        break;
      }
      std::wstring filter;
      if (CompletionInStyleSheet()) {
        std::wstring property;
        CSSPropertyAtCursor(property, filter);
      } else {
        filter = CompletionFilterAtCaret(std::wstring());
      }
      if (const size_t dot = FAutoCompletionToken.rfind(L'.'); dot != std::wstring::npos)
        filter = FAutoCompletionToken.substr(0, dot + 1) + filter;
      UpdateCompletionList(filter);
      break;
    }
    case VK_BACK: {
      if (FAutoCompletion.UserMenu && !FAutoCompleteDot && HasSelection()) {
        // The menu wraps the selection: typing filters the menu and leaves the text alone.
        if (!FUserMenuListString.empty()) FUserMenuListString.pop_back();
        UpdateCompletionList(FUserMenuListString);
        break;
      }
      if (canEdit) BackspaceKey(0);
      const bool leftOfAnchor = FCaretSet.CurY < FDotPoint.y ||
                                (FCaretSet.CurY == FDotPoint.y && FCaretSet.CurX < FDotPoint.x);
      const std::wstring filter = FAutoCompleteDot ? CompletionFilterAtCaret(std::wstring()) : FullWordAtCursor();
      if ((FAutoCompleteDot && leftOfAnchor) || (FAutoCompletion.WordComplete && filter.empty()) ||
          (FAutoCompletion.UserMenu && leftOfAnchor))
        HideFormAutoCompletion();
      else
        UpdateCompletionList(filter);
      break;
    }
    case VK_DELETE:
      if (canEdit && !FAutoCompletion.UserMenu) DeleteChar(-1, -1);
      break;
    default: return;
  }
  Key = 0;
}

void TQvCustomMemo::ListBoxKeyPress(TObject* /*Sender*/, wchar_t& Key) {
  const wchar_t ch = Key;
  Key = 0;
  // The character of a key whose key-down closed the list is the list's too: dropped.
  if (!CompletionListShown() || !FLines) return;
  const bool canEdit = !FReadOnly && Editable();
  if (FAutoCompletion.UserMenu && !FAutoCompleteDot && HasSelection() && ch > L' ') {
    FUserMenuListString = LowerCase(FUserMenuListString + ch);
    UpdateCompletionList(FUserMenuListString);
    return;
  }
  if (IsIn(kClosingKeys, ch)) {
    if (FOnCanceltAutoCompletion) FOnCanceltAutoCompletion(this);
    const bool closingTags = FAutoCompletion.StopTag;
    const bool pick = IsIn(kPickingKeys, ch);
    // The pick reads the list's modes, which hiding forgets: it goes first.
    FLastPickedText.clear();
    if (pick) PickAutoCompletionEntry(false, 0);
    HideFormAutoCompletion();
    FLetShowAutoCompletion = true;
    ShowCaret(true);
    if (ch == L')' || ch == L']' || ch == L'}') return;
    // The character is typed after the pick unless the picked text brought it ("foo(" and "(").
    if (pick && FLastPickedText.find(ch) != std::wstring::npos) return;
    if (ch == L';' && !closingTags) {
      if (!canEdit) return;
      if (MultiCursorActive())
        MultiEditInsertChar(ch);
      else
        InsertChar(ch);
      return;
    }
    TypeAfterCompletion(ch);
    return;
  }
  if (ch <= L' ' || ch == 127 || !canEdit) return;
  if (MultiCursorActive())
    MultiEditInsertChar(ch);
  else
    InsertChar(ch);
  UpdateCompletionList(CompletionFilterAtCaret(L"!&@$-_"));
  if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->Restart();
}

void TQvCustomMemo::ListBoxKeyUp(TObject* /*Sender*/, WORD& Key, TShiftState /*Shift*/) {
  if (!IsListKey(Key)) return;
  // The hints follow the selection.
  if (FAutoCompletion.Abbreviations && FOnExpandAbbreviation && FAbbreviationHintTimer)
    FAbbreviationHintTimer->Restart();
  if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->Restart();
}

void TQvCustomMemo::ListBoxMouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState Shift, int /*X*/, int /*Y*/) {
  if (Button == TMouseButton::mbLeft && CompletionListShown()) PickAutoCompletionEntry(true, Shift);
}

// ---- The pick -----------------------------------------------------------------------------------------

int TQvCustomMemo::FindBracketOrIdentifierEnd(wchar_t& Bracket) const {
  Bracket = 0;
  const int y = FCaretSet.CurY, x = FCaretSet.CurX;
  if (!FLines || y < 0 || y >= FLines->GetCount()) return x;
  const std::wstring row = FLines->Get(y);
  const int len = static_cast<int>(row.size());
  if (x >= len) return x;
  int end = std::max(x, 0);
  while (end < len && IsIdentifierChar(row[static_cast<size_t>(end)])) ++end;
  if (end >= len) return len;
  const wchar_t c = row[static_cast<size_t>(end)];
  if (c == L'(' || c == L'[' || c == L'{') Bracket = c;
  return end;
}

void TQvCustomMemo::ShowAutoCompleteDialog(const std::wstring& sEntry, bool bOutput, std::wstring& Result) {
  Result.clear();
  if (!FOnAutoMacroExecute) return;
  HideFormAutoCompletion();
  FOnAutoMacroExecute(this, sEntry, Result, bOutput);
  if (bOutput && !Result.empty()) InsertText(Result);
}

void TQvCustomMemo::ReplaceCompletionRange(int sx, int sy, int ex, int ey, const std::wstring& Text) {
  if (sy == ey && ex < sx) std::swap(sx, ex);
  if (sx != ex || sy != ey) {
    SelectRange(sx, sy, ex, ey, false);
  } else {
    ClearSelection(false);
    SetTextCursor(sx, sy, true);
  }
  SetSelText(Text);
}

bool TQvCustomMemo::PickAutoCompletionEntry(bool bByMouse, TShiftState Shift) {
  FLastPickedText.clear();
  if (!FormAutoCompletion || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return false;
  TAutoCompletionListBox& list = FormAutoCompletion->List();
  const int index = list.GetItemIndex();
  if (index < 0 || index >= list.GetCount()) {
    if (bByMouse) return false;
    KillAutoCompletionEvents();
    HideFormAutoCompletion();
    ShowCaret(true);
    PresentParameterHint();
    return true;
  }
  // With methods highlighted an entry's whole text is its name; else the part before "=" (the
  // part after it is the entry's image).
  std::wstring name = list.GetItems().Get(index);
  if (!list.GetHighlightMethods()) {
    const size_t eq = name.find(L'=');
    if (eq != std::wstring::npos && eq > 0) name.resize(eq);
  }
  TQvBitmap* item = dynamic_cast<TQvBitmap*>(list.GetItems().GetObject(index));
  const int y = FCaretSet.CurY;
  const std::wstring row = FLines->Get(y);
  const int x = FCaretSet.CurX;

  const bool abbreviation = FAutoCompletion.Abbreviations || (item && item->IsEmmet);
  bool serverItem = item && item->IsCompletionItem;
  if (serverItem) {
    // A server's own text fits only where the word ends at the caret.
    if (x >= static_cast<int>(row.size()) || row[static_cast<size_t>(x)] < L'!') {
      const TQvCompletionItem& it = item->Item;
      if (!it.textEdit.newText.empty())
        name = it.textEdit.newText;
      else if (!it.insertText.empty())
        name = it.insertText;
      else
        name = FAutoSyntaxName == L"html" && !it.label.empty() && it.label[0] == L'/' ? it.label.substr(1) : it.label;
    } else {
      serverItem = false;
    }
  }
  const int anchorX = std::min(std::max(static_cast<int>(FDotPoint.x), 0), x);

  if (abbreviation && HasSelection() && FOnExpandAbbreviation) {
    // Text is selected: the host expands around it ("1" tells it so).
    std::wstring value = L"1";
    FOnExpandAbbreviation(this, Trim(name), value);
    KillAutoCompletionEvents();
    HideFormAutoCompletion();
    InsertExpandedAbbreviation(value, false);
    FLastPickedText = value;
    return true;
  }
  if (abbreviation) {
    const std::wstring text = Trim(name);
    ReplaceCompletionRange(anchorX, y, x, y, text);
    KillAutoCompletionEvents();
    HideFormAutoCompletion();
    FLastPickedText = text;
    if (((Shift & ssShift) || HasSelection()) && FOnExpandAbbreviationAtCursor) FOnExpandAbbreviationAtCursor(this);
    return true;
  }
  if (serverItem && item->Item.insertTextFormat == 2) {
    SelectRange(anchorX, y, x, y, false);
    KillAutoCompletionEvents();
    HideFormAutoCompletion();
    InsertSnippet(name);
    FLastPickedText = name;
    if (!bByMouse) PresentParameterHint();
    return true;
  }
  if (!name.empty() && name[0] == L'\u00BB') {
    ShowAutoCompleteDialog(name, true, FLastPickedText);
    if (CompletionListShown()) HideFormAutoCompletion();
    return true;
  }

  // An ordinary entry: its value (form feeds standing for line breaks) or its name.
  std::wstring text = item && !item->sValue.empty() ? StringReplace(item->sValue, L"\f", L"\r\n", rfReplaceAll) : name;
  const bool styleSheet = CompletionInStyleSheet();
  const bool wrap = !styleSheet && FAutoCompletion.UserMenu && HasSelection();
  int sx = x, sy = y, ex = x, ey = y;
  std::wstring selected;
  if (wrap) {
    GetSelection(sx, sy, ex, ey);
    selected = GetSelText();
  } else {
    if (styleSheet) {
      sx = anchorX;
    } else {
      sx = x - static_cast<int>(TokenAtLeftOfXY(x, y, false, true, std::wstring()).size());
      // "obj.me" picking "obj.member": the part before the dot is there already.
      const size_t typedDot = FAutoCompleteString.rfind(L'.');
      if (typedDot != std::wstring::npos && text.find(L'.') != std::wstring::npos)
        text.erase(0, std::min(typedDot + 1, text.size()));
      // A typed "<" or "</" that the entry repeats is replaced with the token.
      if (!text.empty() && (text[0] == L'<' || text[0] == L'/')) {
        for (int k = 2; k >= 1; --k) {
          // (A caret past the row's end has nothing typed left of it.)
          if (sx < k || sx > static_cast<int>(row.size()) || static_cast<int>(text.size()) < k) continue;
          const std::wstring before = row.substr(static_cast<size_t>(sx - k), static_cast<size_t>(k));
          if (before == text.substr(0, static_cast<size_t>(k)) && before.find_first_not_of(L"</") == std::wstring::npos) {
            sx -= k;
            break;
          }
        }
      }
    }
    wchar_t bracket = 0;
    ex = FindBracketOrIdentifierEnd(bracket);
    // "Ad|(x)" picking "Add(AItem)": the bracket there stays, the entry's own is not doubled.
    if (bracket)
      if (const size_t own = text.find(bracket); own != std::wstring::npos) text.erase(own);
  }
  if (FOnAutoCompletion) FOnAutoCompletion(this);

  const int mark = TakeCaretMark(text, FTerminalMode);
  std::wstring inserted = text;
  if (wrap && mark >= 0)
    inserted = text.substr(0, static_cast<size_t>(mark)) + selected + text.substr(static_cast<size_t>(mark));
  ReplaceCompletionRange(sx, sy, ex, ey, inserted);
  FLastPickedText = inserted;
  if (mark >= 0) {
    // The mark counts a line break of the text as two characters.
    const int last = FLines->GetCount() - 1;
    int cy = sy, cx = sx + mark;
    while (cy < last && cx > FLines->GetLineLength(cy)) {
      cx -= FLines->GetLineLength(cy) + 2;
      ++cy;
    }
    SetTextCursor(cx, cy, true);
  }
  KillAutoCompletionEvents();
  HideFormAutoCompletion();

  // What follows the pick: an attribute's value or a property's value may be completed next.
  const bool attribute = FHtml && inserted.find(L"=\"") != std::wstring::npos && ScriptTypeAtCursor() == scHtml;
  const bool property = styleSheet && inserted.find(L':') != std::wstring::npos;
  if (attribute || property) {
    if (FAutoCompleteTimer) FAutoCompleteTimer->Restart();
  } else if (!styleSheet || bByMouse) {
    ShowCaret(true);
    if (!bByMouse) PresentParameterHint();
  } else {
    // A property name without its colon: the host may expand it in place.
    std::wstring propertyName, value;
    CSSPropertyAtCursor(propertyName, value);
    if (propertyName.empty() && FOnExpandAbbreviationAtCursor) FOnExpandAbbreviationAtCursor(this);
  }
  return true;
}
