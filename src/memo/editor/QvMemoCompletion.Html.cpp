// Completion in HTML and SVG documents (tag names, closing tags, attributes, their values,
// entities) and in style sheets (property names and the values of the property being written).
// The lists come from the syntax's HTML and CSS data; the host may add entries through
// OnGetAutoCompletionList. Nothing here changes the text: the collectors only fill the candidate
// list and say where a pick begins (FDotPoint, FAutoCompleteDot).
#include <string>
#include <string_view>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/SysUtils.h"

namespace {

bool InSet(std::wstring_view Set, wchar_t c) { return Set.find(c) != std::wstring_view::npos; }

bool IsCSSPropertyChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
         c == L'_' || c == L'@';
}

// The value word of a declaration: from the last blank, tab, ",", ":", ";" or "{" left of x (not
// left of From) to x.
std::wstring CSSValueLeftOf(const std::wstring& Row, int x, int From) {
  int v = x;
  while (v > From && !InSet(L" \t,:;{", Row[static_cast<size_t>(v - 1)])) --v;
  return Row.substr(static_cast<size_t>(v), static_cast<size_t>(x - v));
}

// The completion settings' word-completion flag.
bool& WordCompleteOf(TAutoCompletion& Settings) { return Settings.WordComplete; }

// The request state the dispatch and the list keys keep: the settings' UserMenu flag (the whole
// user menu was asked for), their StopTag flag (the list holds closing tags) and the typed text
// the list is filtered by.
bool UserMenuOf(TQvCustomMemo& Memo) { return Memo.GetAutoCompletion().UserMenu; }
void SetUserMenu(TQvCustomMemo& Memo, bool Value) { Memo.GetAutoCompletion().UserMenu = Value; }
void SetStopTag(TQvCustomMemo& Memo, bool Value) { Memo.GetAutoCompletion().StopTag = Value; }
void SetTypedPrefix(TQvCustomMemo& Memo, const std::wstring& Value) { Memo.SetCompletionPrefix(Value); }

// An automatic request (neither explicit nor for words) is put to the host first; a veto ends it
// without leaving an anchor.
bool HostVetoes(TQvCustomMemo& Memo, bool bAutomatic, const std::wstring& Token) {
  const auto& ask = Memo.GetOnBeforeAutoCompletion();
  if (!bAutomatic || !ask) return false;
  bool show = true;
  ask(&Memo, Token, show);
  if (!show) Memo.SetAutoCompleteDot(false);
  return !show;
}

// Empties the popup's list box and the candidate list (unless the caller's list is kept). The
// list box points at the candidates' objects, so it lets go of them first.
void ClearCandidates(TAutoForm* Form, TStringList& List, bool bKeepList) {
  if (Form) Form->List().GetItems().Clear();
  if (!bKeepList) List.Clear();
}

// The host's entries for Key (an empty key with bUserMenu: its whole menu).
void AskHost(TQvCustomMemo& Memo, TStringList& List, const std::wstring& Key, bool bUserMenu) {
  if (const auto& add = Memo.GetOnGetAutoCompletionList()) add(&Memo, Key, List, bUserMenu);
}

// The style set of the caret's language: the embedded one in an HTML page (CSS inside a style
// element or attribute), else the editor's own.
TQvCustomMemoStyles* StylesAtCaret(TQvCustomMemo& Memo) {
  return Memo.GetIsHtml() ? Memo.SyntaxStylesFromScriptType(Memo.ScriptTypeAtCursor()) : Memo.GetSyntaxStyles();
}

}  // namespace

// ---- Where the caret stands ----------------------------------------------------------------------

bool TQvCustomMemo::IsAfterTagOpen() {
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return false;
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  int i = FCaretSet.CurX;
  if (i < 0 || i > static_cast<int>(row.size())) return false;
  while (i > 0 && !InSet(L" \t<>", row[static_cast<size_t>(i - 1)])) --i;
  return i > 0 && row[static_cast<size_t>(i - 1)] == L'<';
}

bool TQvCustomMemo::IsInTagAtCaret() {
  TLineStyle state;
  GetSyntaxStateAt(FCaretSet.CurY, FCaretSet.CurX, state);
  return state.inTag || IsAfterTagOpen();
}

void TQvCustomMemo::CSSPropertyAtCursor(std::wstring& Property, std::wstring& Value) {
  Property.clear();
  Value.clear();
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return;
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  const int x = FCaretSet.CurX;
  if (row.empty() || x < 0 || x > static_cast<int>(row.size())) return;
  // Back to the declaration's start; in a page a style attribute's opening quote is one too, so
  // that a colon of an earlier attribute ("http:") is not taken for a property's.
  int i = x;
  while (i > 0 && !InSet(L":;{}", row[static_cast<size_t>(i - 1)]) && !(FHtml && row[static_cast<size_t>(i - 1)] == L'"'))
    --i;
  if (i > 0 && row[static_cast<size_t>(i - 1)] == L':') {
    int s = i - 1;
    while (s > 0 && IsCSSPropertyChar(row[static_cast<size_t>(s - 1)])) --s;
    if (s < i - 1) {
      Property = row.substr(static_cast<size_t>(s), static_cast<size_t>(i - s));
      Value = CSSValueLeftOf(row, x, i);
      return;
    }
  }
  // A property name being typed.
  Value = CSSValueLeftOf(row, x, 0);
  static const std::wstring kStyleAttribute = L"style=\"";
  if (FHtml && Value.size() >= kStyleAttribute.size() &&
      SameText(Value.substr(0, kStyleAttribute.size()), kStyleAttribute))
    Value.erase(0, kStyleAttribute.size());
}

// ---- The collectors ------------------------------------------------------------------------------

bool TQvCustomMemo::CollectHTMLCompletion(bool bKeepList) {
  TAutoCompletion& settings = FAutoCompletion;
  TQvCustomMemoStyles* styles = StylesAtCaret(*this);
  const bool bNamed = styles && !styles->GetSyntaxName().empty();
  const bool bExplicit = FSpaceComplete, bWord = FWordComplete;
  const int x = FCaretSet.CurX, y = FCaretSet.CurY;
  if ((!bNamed && !WordCompleteOf(settings)) || !FLines || y < 0 || y >= FLines->GetCount()) {
    FAutoCompleteDot = false;
    return false;
  }
  auto startOf = [x, y](const std::wstring& Text) { return POINT{x - static_cast<int>(Text.size()), y}; };

  std::wstring token, prefix, tagName;
  LeftWordAtCursor(true, false, token, false);
  prefix = token;
  FDotPoint = startOf(prefix);
  if (bExplicit) FUserMenuListString = prefix;
  if (bExplicit && HasSelection()) {
    token.clear();
    prefix.clear();
    FUserMenuListString.clear();
  }

  bool bEmmet = FAutoCompleteIncludeEmmet;
  bool bAttributeMode = false, bValueMode = false, bTagMode = false, bClosingMode = false;
  const bool bInTag = IsInTagAtCaret();
  if (bInTag) {
    bEmmet = false;
    if (bExplicit) {
      FSpaceComplete = false;
      FAutoCompleteDot = true;
    }
    int tagRow = y, tagCol = x;
    token = GetTagNameAt(tagRow, tagCol, false);
    if (!FTagsCaseSensitive) token = AnsiLowerCase(token);
    tagName = Trim(token);
    bTagMode = IsAfterTagOpen();
    // Attribute names hold "-" and ":" (aria-label, xml:lang); the walk stops at the anchor.
    prefix = TokenAtLeftOfXY(x, y, true, false, L"-:");
    bAttributeMode = true;
    FDotPoint = startOf(prefix);
    if (bExplicit) FUserMenuListString = prefix;
    const std::wstring row = FLines->Get(y);
    if (prefix.empty() && x >= 2 && x <= static_cast<int>(row.size()) && row[static_cast<size_t>(x - 1)] == L'"' &&
        row[static_cast<size_t>(x - 2)] == L'=') {
      // Right after an attribute's opening quote: its values, inserted at the caret.
      bValueMode = true;
      bAttributeMode = false;
      LeftWordAtCursor(false, false, token, true);
      token = token.substr(0, token.find(L'='));
      FDotPoint = startOf(std::wstring());
      if (bExplicit) {
        FSpaceComplete = false;
        FAutoCompleteDot = true;
        FUserMenuListString.clear();
      }
    } else if (token == L"/") {
      bClosingMode = true;
      bAttributeMode = false;
    } else if (token.empty()) {
      bTagMode = true;
      bAttributeMode = false;
    }
  }
  SetTypedPrefix(*this, prefix);

  const bool bAnyMode = bAttributeMode || bValueMode || bTagMode || bClosingMode;
  if (!bEmmet && !bExplicit && !bWord && !bAnyMode && token.empty()) {
    FAutoCompleteDot = false;
    return false;
  }
  if (HostVetoes(*this, !bExplicit && !bWord, token)) return false;

  TStringList& list = *FAutoCompleteList;
  ClearCandidates(FormAutoCompletion, list, bKeepList);
  auto askHost = [this, &list](const std::wstring& Key, bool bUserMenu) { AskHost(*this, list, Key, bUserMenu); };
  // The whole menu: the syntax's user menu and every tag with its end tag.
  auto wholeMenu = [&] {
    if (styles) styles->LoadHTMLUserMenu(list, L"", L"", false, false, false);
    askHost(L"", true);
  };
  const bool bAllowed = settings.Active || (bExplicit && UserMenuOf(*this));

  if (bWord && !bAttributeMode && !bClosingMode && !FAutoCompleteDot && !token.empty() && !prefix.empty()) {
    const int before = list.GetCount();
    if (GetWordCompletionList(prefix, list) > before) {
      FDotPoint = startOf(prefix);
      SetUserMenu(*this, false);
      settings.ShowImages = true;
    }
  } else if (bExplicit && !FAutoCompleteDot && bAllowed && bNamed) {
    wholeMenu();
    if (!bWord) {
      if (prefix.empty()) FDotPoint = startOf(std::wstring());
      else if (prefix[0] == L'&') FDotPoint = startOf(prefix);  // an entity
      SetUserMenu(*this, true);
    }
    settings.ShowImages = true;
    if (WordCompleteOf(settings) && !prefix.empty()) GetWordCompletionList(token, list);
  } else if (bAllowed && styles) {
    SetStopTag(*this, bClosingMode);
    settings.ShowImages = true;
    const std::wstring row = FLines->Get(y);
    const bool bFreeRight =
        x >= static_cast<int>(row.size()) || row[static_cast<size_t>(x)] <= L' ' || row[static_cast<size_t>(x)] == L'<';
    if (bTagMode && FHtml && FEndTagsAtCompletion && !bClosingMode && bFreeRight) {
      if (!token.empty() && token[0] == L'/')
        styles->LoadStopTagList(list);
      else
        styles->LoadHTMLUserMenu(list, L"", L"", true, false, false);
    } else if (bClosingMode) {
      styles->LoadStopTagList(list);
    } else if (bTagMode) {
      styles->LoadTagList(list);
    } else if (bAttributeMode) {
      if (token.find(L'@') != std::wstring::npos)
        styles->LoadKeyList(L"TagComplete", token, list);
      else
        styles->LoadHTMLUserMenu(list, token, L"", false, false, false);
    } else {
      // An attribute's values, or what may stand in text outside tags.
      const int before = list.GetCount();
      const std::wstring key = StripBracketContent(token);
      askHost(key, false);
      styles->LoadHTMLUserMenu(list, tagName, key, false, false, false);
      if (!bInTag && bExplicit && list.GetCount() == before) {
        wholeMenu();
        if (!bWord) {
          if (prefix.empty()) FDotPoint = startOf(std::wstring());
          SetUserMenu(*this, true);
        }
      }
    }
    if (WordCompleteOf(settings) && !prefix.empty()) GetWordCompletionList(prefix, list);
  }
  return true;
}

bool TQvCustomMemo::CollectCSSCompletion(bool bKeepList) {
  TAutoCompletion& settings = FAutoCompletion;
  const bool bExplicit = FSpaceComplete, bWord = FWordComplete;
  std::wstring property, value;
  CSSPropertyAtCursor(property, value);
  if (bExplicit && HasSelection()) {
    property.clear();
    value.clear();
  } else if (!bExplicit && property.empty() && value.empty()) {
    FAutoCompleteDot = false;
    return false;
  }
  const int x = FCaretSet.CurX, y = FCaretSet.CurY;
  auto startOf = [x, y](const std::wstring& Text) { return POINT{x - static_cast<int>(Text.size()), y}; };
  FDotPoint = startOf(value);
  if (bExplicit && !property.empty()) {
    FSpaceComplete = false;
    FAutoCompleteDot = true;
  }
  SetTypedPrefix(*this, value);
  if (HostVetoes(*this, !bExplicit && !bWord, property)) return false;

  TStringList& list = *FAutoCompleteList;
  ClearCandidates(FormAutoCompletion, list, bKeepList);
  TQvCustomMemoStyles* styles = StylesAtCaret(*this);
  auto askHost = [this, &list](const std::wstring& Key, bool bUserMenu) { AskHost(*this, list, Key, bUserMenu); };
  // Every property name with the syntax's user menu.
  auto propertyNames = [&] {
    if (styles) styles->LoadCSSUserMenu(list, L"");
  };
  auto addDocumentWords = [&] {
    if (WordCompleteOf(settings) && !value.empty()) GetWordCompletionList(value, list);
  };
  const bool bAllowed = settings.Active || UserMenuOf(*this);

  if (bWord && !FAutoCompleteDot && !value.empty()) {
    propertyNames();
    FUserMenuListString = value;
    const int before = list.GetCount();
    if (GetWordCompletionList(value, list) > before) {
      FDotPoint = startOf(value);
      SetUserMenu(*this, false);
      settings.ShowImages = true;
    }
    return true;
  }
  if (bExplicit && !FAutoCompleteDot && bAllowed) {
    propertyNames();
    askHost(L"", true);
    // Anchored at the value's start (the caret when nothing is typed), filtered by the value.
    if (!bWord) SetUserMenu(*this, true);
    FSpaceComplete = false;
    FWordComplete = false;
    FAutoCompleteDot = true;
    settings.ShowImages = true;
    addDocumentWords();
    FUserMenuListString = value;
  } else if (bAllowed) {
    settings.ShowImages = true;
    const std::wstring key = StripBracketContent(property);
    const int before = list.GetCount();
    askHost(key, false);
    if (styles) {
      if (key.find(L'@') == std::wstring::npos)
        styles->LoadCSSUserMenu(list, key);
      else
        styles->LoadKeyList(L"AutoComplete", key, list);
    }
    if (bExplicit && list.GetCount() == before) {
      propertyNames();
      askHost(L"", true);
      if (!bWord) SetUserMenu(*this, true);
    }
    addDocumentWords();
  }
  return true;
}
