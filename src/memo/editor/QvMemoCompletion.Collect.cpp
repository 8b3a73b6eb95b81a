// When the editor offers a completion list and what goes into it: the triggers, the timer, the
// request kinds (explicit, automatic, word completion, abbreviations) and the collectors of words,
// key lists, the user menu and class members. Showing the popup is the last step; everything
// before it needs no window.
//
// A request's flags: FSpaceComplete (asked for: Ctrl+Space, the commands), FWordComplete (the
// document's words asked for), AutoCompletion.UserMenu and .Abbreviations (the whole user menu,
// the abbreviations; they stay set while the popup is open). FAutoCompleteDot with FDotPoint
// anchors the list: a pick replaces the text from FDotPoint to the caret.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace {

// Runs its action when the scope ends, however it ends.
template <class F>
class TFinally {
 public:
  explicit TFinally(F Action) : FAction(std::move(Action)) {}
  ~TFinally() { FAction(); }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

 private:
  F FAction;
};

bool Contains(const std::wstring& Text, const wchar_t* Part) {
  return AnsiLowerCase(Text).find(Part) != std::wstring::npos;
}

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// The editor's window is on the screen (a control that is only flagged visible, or whose form
// is hidden, is not).
bool OnScreen(TQvCustomMemo& m) {
  return m.HandleAllocated() && IsWindowVisible(m.GetHandle());
}

// Word occurs in Row with a character of Before (or the row start) left of it and a character of
// After (or the row end) right of it.
bool StandsIn(const std::wstring& Row, const std::wstring& Word, const std::wstring& Before,
              const std::wstring& After) {
  if (Word.empty()) return false;
  for (size_t p = Row.find(Word); p != std::wstring::npos; p = Row.find(Word, p + 1)) {
    const size_t e = p + Word.size();
    if ((p == 0 || Before.find(Row[p - 1]) != std::wstring::npos) &&
        (e == Row.size() || After.find(Row[e]) != std::wstring::npos))
      return true;
  }
  return false;
}

// The entries of From move to To (which owns them from then on); an entry a sorted To refuses
// as a duplicate is freed.
void MoveEntries(TStringList& From, TStringList& To) {
  for (int i = 0; i < From.GetCount(); ++i) {
    TObject* object = From.GetObject(i);
    const int at = To.AddObject(From.Get(i), object);
    if (object && To.GetObject(at) != object) delete object;
  }
  From.SetOwnsObjects(false);
  From.Clear();
}

}  // namespace

// ---- Triggers and the timer -------------------------------------------------------------------

bool TQvCustomMemo::IsTriggerChar(wchar_t Ch, bool bOnlyServerTriggers) const {
  if (!FStyles) return false;
  if (!bOnlyServerTriggers && Ch != 0 &&
      (Ch == FStyles->GetAutoCompleteCharA() || Ch == FStyles->GetAutoCompleteCharB() ||
       Ch == FStyles->GetAutoCompleteCharC()))
    return true;
  const std::wstring one(1, Ch);
  return std::find(FLSPTriggerArray.begin(), FLSPTriggerArray.end(), one) != FLSPTriggerArray.end();
}

void TQvCustomMemo::SetAutoCompletionDelay(int Value) {
  if (Value < 0) {
    FAutoCompletion.Active = false;
    Value = 0;
  }
  FAutoCompletion.Delay = Value;
  // Interval 0 keeps the timer from ever firing.
  if (FAutoCompleteTimer) FAutoCompleteTimer->SetInterval(static_cast<uint32_t>(Value));
}

void TQvCustomMemo::AutoCompleteTimerTimer(TObject* /*Sender*/) {
  if (FAutoCompleteTimer) FAutoCompleteTimer->SetEnabled(false);
  if (FClosing) return;
  if (FAutoCompletion.WordComplete) {
    FLetShowAutoCompletion = false;
    FAutoCompleteDot = false;
    FWordComplete = true;
    TFinally reset([this] { FWordComplete = false; });
    ShowFormAutoCompletion(false);
    return;
  }
  if (!FAutoCompletion.Active || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount())
    return;
  // The state of the character typed last, left of the caret: at a row's end the state list
  // has already closed a line comment or an open string.
  TLineStyle state;
  GetSyntaxStateAt(FCaretSet.CurY, std::max(FCaretSet.CurX - 1, 0), state);
  if (state.inComment || state.inLineComment || state.inString) {
    // In HTML an attribute value (a string in a tag) and a style attribute's CSS still complete.
    const bool value = FHtml && ((state.inString && state.inTag) || ScriptTypeAtCursor() == scCSS);
    if (!value) return;
  }
  const std::wstring word = FullWordAtCursor();
  if (word == L"." || (!OnScreen(*this) && !word.empty())) return;
  FAutoCompleteDot = true;
  FDotPoint = POINT{FCaretSet.CurX, FCaretSet.CurY};
  const TQvMemo* full = dynamic_cast<const TQvMemo*>(this);
  if (full && full->GetLSPSyncronized() && FOnMemoCompletionLSP) {
    FOnMemoCompletionLSP(this);
    return;
  }
  ShowFormAutoCompletion(false);
}

// ---- Showing the list -------------------------------------------------------------------------

void TQvCustomMemo::ShowFormAutoCompletion(bool bKeepList) {
  // A request that leaves no popup open leaves no anchor and no list mode behind either.
  TFinally end([this] {
    if (FormAutoCompletion && FormAutoCompletion->GetVisible()) return;
    FAutoCompleteDot = false;
    FAutoCompletion.UserMenu = false;
    FAutoCompletion.Abbreviations = false;
  });
  if (FClosing || FRecordMacro || !OnScreen(*this) || FClipTabs > 1) return;
  FAutoCompletion.StopTag = false;
  FAutoSyntaxName.clear();
  FUserMenuListString.clear();
  FAutoCompleteString.clear();
  const TQvMemo* full = dynamic_cast<const TQvMemo*>(this);
  if ((!FAutoCompletion.Active && !FAutoCompletion.WordComplete &&
       !(FAutoCompletion.UserMenu && FSpaceComplete)) ||
      FReadOnly || (full && full->GetTextDiffMode())) {
    FAutoCompleteDot = false;
    return;
  }
  TAutoForm& form = GetFormAutoCompletion();
  TAutoCompletionListBox& list = form.List();
  list.GetItems().Clear();
  if (bKeepList && FAutoCompleteList->GetCount() == 0) bKeepList = false;
  if (!bKeepList) FAutoCompleteList->Clear();

  const bool explicitAtStart = FSpaceComplete;
  if (!CollectCompletionList(bKeepList)) {
    if (form.GetVisible()) HideFormAutoCompletion();
    return;
  }

  list.Font().SetName(FAutoCompletion.FontName);
  list.Font().SetSize(FAutoCompletion.FontSize);
  list.SetShowImages(FAutoCompletion.ShowImages);
  // The host's images, asked again at every opening (its monitor's size may have changed).
  TImageList* images = list.GetCreationImageList();
  if (FOnGetAutoCompleteImages) FOnGetAutoCompleteImages(this, images);
  list.SetImageList(images);
  list.SetHtml(FHtml);

  std::wstring prefix = FCompletionPrefix;
  if (FAutoCompletion.WordComplete && !FTerminalMode) {
    // The document's words on top: the filter is the part after the last dot.
    if (FAutoCompleteList->GetCount() > 0 && !(FExplicitRequest && !FUserMenuListString.empty())) {
      const size_t dot = prefix.rfind(L'.');
      if (dot != std::wstring::npos) prefix.erase(0, dot + 1);
    }
    const std::wstring token = TokenAtLeftOfXY(FCaretSet.CurX, FCaretSet.CurY, false, true, std::wstring());
    if (AddDocumentWords(token) > 0) {
      FDotPoint = POINT{FCaretSet.CurX - static_cast<int>(token.size()), FCaretSet.CurY};
      FAutoCompletion.UserMenu = explicitAtStart;
      FAutoCompletion.ShowImages = true;
      list.SetShowImages(true);
    }
  }
  const bool filter =
      (FWordCompleteActive || (FExplicitRequest && !FUserMenuListString.empty())) && !prefix.empty();

  SetFormAutoCompletionEvents();
  if (FOnStartAutoCompletion) FOnStartAutoCompletion(this);
  // Filtering also sizes the popup to its entries and places it at the caret.
  UpdateCompletionList(filter ? prefix : std::wstring());
  ColorFormAutoCompletion(FHtml ? SyntaxStylesFromScriptType(ScriptTypeAtCursor()) : FStyles.get());

  if (list.GetCount() > 0 && OnScreen(*this) && !form.GetVisible()) {
    try {
      form.PlaceInEditor(form.GetEditorLeft(), form.GetEditorTop(), form.GetWidth(), form.GetHeight(), true);
      list.SetItemIndex(0);
      if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->Restart();
    } catch (...) {
      form.Hide();
      if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->SetEnabled(false);
    }
  }
  if (FAutoCompletion.Abbreviations && FOnExpandAbbreviation && FAbbreviationHintTimer)
    FAbbreviationHintTimer->Restart();
}

// ---- Collection -------------------------------------------------------------------------------

bool TQvCustomMemo::CollectCompletionList(bool bKeepList) {
  FCompletionPrefix.clear();
  FExplicitRequest = FSpaceComplete;
  TQvCustomMemoStyles* styles = FStyles.get();
  if (FHtml && (FAutoCompletion.Active || (FAutoCompletion.UserMenu && FSpaceComplete)))
    styles = SyntaxStylesFromScriptType(ScriptTypeAtCursor());
  if (!styles) return true;
  const std::wstring name = styles->GetSyntaxName();

  bool result = false;
  if (FAutoCompletion.Abbreviations) {
    result = CollectAbbreviationCompletion();
  } else if (Contains(name, L"sass")) {
    FAutoSyntaxName = L"css";
    result = CollectCSSCompletion(bKeepList) || CollectWordCompletion(bKeepList, *styles);
  } else if (Contains(name, L"css") || Contains(name, L"less")) {
    FAutoSyntaxName = L"css";
    result = CollectCSSCompletion(bKeepList);
  } else if (!FHtml || (!Contains(name, L"html") && !Contains(name, L"svg"))) {
    result = CollectWordCompletion(bKeepList, *styles);
  } else {
    FAutoSyntaxName = Contains(name, L"svg") ? L"svg" : L"html";
    result = CollectHTMLCompletion(bKeepList);
  }
  // The HTML and CSS collectors name their filter in FUserMenuListString.
  if (!FAutoSyntaxName.empty() && FCompletionPrefix.empty()) FCompletionPrefix = FUserMenuListString;

  // Abbreviations, snippets and clips from the host; none inside an HTML tag, and in a style
  // sheet none once a property's value is being written.
  bool emmet =
      FAutoCompleteIncludeEmmet && !bKeepList && !FAutoCompletion.Abbreviations && FOnGetAutoCompletionList;
  if (emmet && (FAutoSyntaxName == L"html" || FAutoSyntaxName == L"svg")) emmet = !IsInTagAtCaret();
  if (emmet && (name == L"css" || name == L"less" || name == L"sass") && FLines && FCaretSet.CurY >= 0 &&
      FCaretSet.CurY < FLines->GetCount()) {
    const std::wstring row = FLines->Get(FCaretSet.CurY);
    emmet = row.substr(0, std::min<size_t>(row.size(), std::max(FCaretSet.CurX, 0))).find(L':') ==
            std::wstring::npos;
  }
  if (emmet) AskHostForEntries(L"#emmet#", true);
  return result;
}

bool TQvCustomMemo::CollectAbbreviationCompletion() {
  std::wstring abbreviation;
  if (!HasSelection()) LeftAbbreviationAtCursor(abbreviation);
  FUserMenuListString = abbreviation;
  FCompletionPrefix = abbreviation;
  FDotPoint = POINT{FCaretSet.CurX - static_cast<int>(abbreviation.size()), FCaretSet.CurY};
  FAutoCompleteDot = true;
  FAutoCompletion.UserMenu = false;
  FAutoCompletion.ShowImages = true;
  FExplicitRequest = true;
  FAutoCompleteList->Clear();
  if (FormAutoCompletion) FormAutoCompletion->List().GetItems().Clear();
  AskHostForEntries(L"#emmet#", true);
  return true;
}

bool TQvCustomMemo::CollectWordCompletion(bool bKeepList, TQvCustomMemoStyles& Styles) {
  const std::wstring syntax = Styles.GetSyntaxName();
  if (syntax.empty() && !FAutoCompletion.WordComplete) {
    FAutoCompleteDot = false;
    return false;
  }
  const bool wordAsked = FWordComplete, spaceAsked = FSpaceComplete;
  TAutoCompletion& ac = FAutoCompletion;
  const int x = FCaretSet.CurX, y = FCaretSet.CurY;
  const std::wstring row = FLines && y >= 0 && y < FLines->GetCount() ? FLines->Get(y) : std::wstring();
  const POINT caret{x, y};
  auto startOf = [&](const std::wstring& text) {
    return POINT{std::max(x - static_cast<int>(text.size()), 0), y};
  };

  std::wstring token, prefix;
  wchar_t trigger = 0;
  LeftWordAtCursor(true, false, token, true);
  if (FSpaceComplete && (HasSelection() || FTerminalMode)) {
    if (!FTerminalMode) {
      token.clear();
    } else {
      // After a prompt the request completes the word being typed.
      FWordComplete = ac.WordComplete = true;
      FSpaceComplete = false;
      token.clear();
      if (x > FTerminalPromptLength && !row.empty()) LeftWordAtCursor(false, false, token);
    }
  }

  if ((FWordComplete || FSpaceComplete) && !Trim(token).empty() && !syntax.empty()) {
    LeftAutoCompleteWordAtCursor(syntax, token);
    token = AnsiLowerCase(token);
    const wchar_t a = Styles.GetAutoCompleteCharA(), b = Styles.GetAutoCompleteCharB(),
                  c = Styles.GetAutoCompleteCharC();
    auto isTrigger = [&](wchar_t ch) { return ch != 0 && (ch == a || ch == b || ch == c); };
    bool before = false;  // the trigger stands right before the token
    if (row.empty()) {
      token.clear();
    } else {
      // The last trigger or blank inside the token splits it: the token keeps the text up to
      // it, the text after it is what has been typed of the entry.
      size_t at = std::wstring::npos;
      for (size_t i = token.size(); i-- > 0;)
        if (isTrigger(token[i]) || IsBlank(token[i])) {
          at = i;
          break;
        }
      if (at != std::wstring::npos) {
        trigger = token[at];
        prefix = token.substr(at + 1);
        token.resize(at + 1);
      } else {
        prefix = token;
        const int start = x - static_cast<int>(token.size());
        if (start > 0 && start <= static_cast<int>(row.size())) {
          trigger = row[static_cast<size_t>(start - 1)];
          before = true;
        }
      }
    }
    if (FSpaceComplete && !prefix.empty()) FUserMenuListString = prefix;
    if (before && trigger == b && IsBlank(b) && !token.empty()) {
      // A keyword and a blank ("new ") is looked up with the word being typed after it.
      FSpaceComplete = FWordComplete = false;
      FAutoCompleteDot = true;
      FDotPoint = startOf(token);
      prefix = token;
      LeftWordAtXY(FDotPoint.x, y, token, true);
    } else if ((ac.Active || (ac.UserMenu && FSpaceComplete)) && trigger != 0 &&
               (trigger == a || trigger == c || (trigger == b && !IsBlank(b)))) {
      if (trigger != L'.') FWordComplete = false;
      FAutoCompleteDot = true;
      FDotPoint = startOf(prefix);
    } else {
      LeftWordAtCursor(true, true, token);
      FDotPoint = startOf(token);
    }
  } else if (FCaseSensitive && !FWordComplete) {
    LeftAutoCompleteWordAtCursor(syntax, token);
  } else if (syntax.empty()) {
    LeftWordAtCursor(false, false, token);
  } else {
    LeftAutoCompleteWordAtCursor(Contains(syntax, L"sass") ? syntax : std::wstring(), token);
    token = AnsiLowerCase(token);
  }

  FAutoCompletionToken = token;
  FCompletionPrefix = prefix;
  if (!FSpaceComplete && !FWordComplete && token.empty()) {
    FAutoCompleteDot = false;
    return false;
  }
  if (!spaceAsked && !wordAsked && FOnBeforeAutoCompletion) {
    bool show = true;
    FOnBeforeAutoCompletion(this, token, show);
    if (!show) {
      FAutoCompleteDot = false;
      return false;
    }
  }
  if (!bKeepList) FAutoCompleteList->Clear();
  if (FormAutoCompletion) FormAutoCompletion->List().GetItems().Clear();

  if (FWordComplete && !FAutoCompleteDot && !token.empty()) {
    // Word completion: the user menu and the document's words for the word being typed.
    AddUserMenu(Styles);
    FUserMenuListString = prefix;
    if (AddDocumentWords(token) > 0) {
      prefix = token;
      FDotPoint = startOf(token);
      ac.UserMenu = false;
      ac.ShowImages = true;
    }
  } else if (FSpaceComplete && !FAutoCompleteDot && (ac.Active || ac.UserMenu)) {
    // Asked for with nothing to anchor to: the whole user menu.
    AddUserMenu(Styles);
    AskHostForEntries(std::wstring(), true);
    if (!wordAsked) {
      if (prefix.empty())
        FDotPoint = caret;
      else if (prefix[0] == L'&')
        FDotPoint = startOf(prefix);
      ac.UserMenu = true;
    }
    ac.ShowImages = true;
    if (ac.WordComplete && !prefix.empty()) {
      prefix = token;
      AddDocumentWords(token);
    }
    token.clear();
  } else if ((!FSpaceComplete || FAutoCompleteDot) && (ac.Active || ac.UserMenu) && !syntax.empty()) {
    // The key list of the expression before the trigger ("f(a).b[1]." looks up "f().b[].").
    ac.ShowImages = true;
    const std::wstring key = StripBracketContent(token);
    if (!bKeepList) {
      AskHostForEntries(key, false);
      Styles.LoadKeyList(L"AutoComplete", key, *FAutoCompleteList);
    }
    std::wstring klass;
    if (FSpaceComplete && FAutoCompleteList->GetCount() == 0) {
      AddUserMenu(Styles);
      if (FindClassOfVariable(token, klass, -1, syntax)) {
        prefix = klass + prefix;
        FUserMenuListString = FAutoCompletionToken = prefix;
      }
      token.clear();
      AskHostForEntries(std::wstring(), true);
      if (!wordAsked) {
        if (prefix.empty()) FDotPoint = caret;
        ac.UserMenu = true;
      }
    } else if (!FSpaceComplete && FAutoCompleteList->GetCount() == 0 && !token.empty() &&
               FindClassOfVariable(token, klass, -1, syntax)) {
      // "s = {'a': 1}" above makes "s." list the members of a dictionary.
      prefix = klass + prefix;
      FUserMenuListString = FAutoCompletionToken = prefix;
      const std::wstring classKey = StripBracketContent(prefix);
      AskHostForEntries(classKey, false);
      Styles.LoadKeyList(L"AutoComplete", classKey, *FAutoCompleteList);
    }
    if (ac.WordComplete) AddDocumentWords(prefix.empty() && trigger == L'.' ? key : prefix);
  }
  FCompletionPrefix = prefix;

  if ((ac.Active || ac.UserMenu) && FAutoCompleteDot && FAutoCompleteList->GetCount() == 0) {
    // Nothing known for the expression: the host or the declaration above may know its class.
    FAutoCompleteDot = false;
    const wchar_t last = token.empty() ? 0 : token.back();
    const bool member =
        last != 0 && (last == Styles.GetAutoCompleteCharA() || last == Styles.GetAutoCompleteCharB() ||
                      last == Styles.GetAutoCompleteCharC() || last == L'>');
    if (!member || !FOnClassCompletionEntry) return false;
    TQvMemo* full = dynamic_cast<TQvMemo*>(this);
    const int heading = full ? full->FindMethodStartLine(y) : -1;
    bool done = false;
    if (heading >= 0) FOnClassCompletionEntry(this, token, full->FindMethodClass(heading), heading, y, done);
    if (done) return true;
    return LoadClassMemberList(token, std::max(heading, 0), Styles);
  }
  return true;
}

bool TQvCustomMemo::LoadClassMemberList(const std::wstring& Token, int HeadingRow,
                                        TQvCustomMemoStyles& Styles) {
  if (Token.size() < 2 || !FLines) return false;
  TStringList keys;
  Styles.LoadSection(L"AutoComplete", keys);
  const std::wstring variable = Token.substr(0, Token.size() - 1);
  std::wstring key = L"(" + variable + L").";
  if (keys.IndexOf(key) < 0) {
    // The variable's declaration above the caret names its type: "Type name" or "name: Type".
    key.clear();
    const std::wstring lowVariable = AnsiLowerCase(variable);
    const int last = std::min(FCaretSet.CurY, FLines->GetCount());
    for (int r = std::max(HeadingRow, 0); r < last && key.empty(); ++r) {
      const std::wstring row = AnsiLowerCase(FLines->Get(r));
      if (!StandsIn(row, lowVariable, L" \t", L" \t:=")) continue;
      for (int k = 0; k < keys.GetCount() && key.empty(); ++k) {
        const std::wstring candidate = keys.Get(k);
        if (candidate.size() <= 3 || candidate.front() != L'(' || !candidate.ends_with(L").")) continue;
        const std::wstring type = AnsiLowerCase(candidate.substr(1, candidate.size() - 3));
        if (StandsIn(row, type, L" \t:=", L" \t(.;")) key = candidate;
      }
    }
  }
  if (key.empty()) return false;
  FAutoCompletion.ShowImages = true;
  Styles.LoadKeyList(L"AutoComplete", key, *FAutoCompleteList);
  return true;
}

void TQvCustomMemo::AskHostForEntries(const std::wstring& Token, bool bUserMenu) {
  if (FOnGetAutoCompletionList) FOnGetAutoCompletionList(this, Token, *FAutoCompleteList, bUserMenu);
}

void TQvCustomMemo::AddUserMenu(TQvCustomMemoStyles& Styles) {
  TStringList menu(true);
  Styles.LoadUserMenu(menu, false, false, false);
  MoveEntries(menu, *FAutoCompleteList);
}

int TQvCustomMemo::AddDocumentWords(const std::wstring& Prefix) {
  if (Prefix.empty()) return 0;
  TStringList words;
  GetWordCompletionList(Prefix, words);
  if (words.GetCount() == 0) return 0;
  // A word the list holds already (a keyword, or a word of an earlier step) is not repeated.
  std::unordered_set<std::wstring> listed;
  for (int i = 0; i < FAutoCompleteList->GetCount(); ++i)
    listed.insert(AnsiLowerCase(FAutoCompleteList->Get(i)));
  int added = 0;
  for (int i = 0; i < words.GetCount(); ++i) {
    const std::wstring w = words.Get(i);
    if (!listed.insert(AnsiLowerCase(w)).second) continue;
    FAutoCompleteList->Add(w);
    ++added;
  }
  return added;
}

// ---- Requests -----------------------------------------------------------------------------------

void TQvCustomMemo::ShowRequestedCompletion(bool bSpace, bool bKeepList) {
  FLetShowAutoCompletion = false;
  FAutoCompleteDot = false;
  FSpaceComplete = bSpace;
  TFinally reset([this] { FSpaceComplete = false; });
  ShowFormAutoCompletion(bKeepList);
}

namespace {
// The refusals of the completion commands.
bool MayComplete(const TQvMemo& m) {
  return !m.GetReadOnly() && !m.GetTextDiffMode() && !m.GetHexView() && !m.GetRecordMacro();
}
}  // namespace

void TQvMemo::acnAutoComplete() {
  if (!MayComplete(*this)) return;
  GetAutoCompletion().UserMenu = true;
  ShowRequestedCompletion(true, false);
}

void TQvMemo::acnAutoCompleteEmmet() {
  if (!MayComplete(*this)) return;
  GetAutoCompletion().Abbreviations = true;
  ShowRequestedCompletion(true, false);
}

void TQvMemo::acnShowWordComplete() {
  if (GetClosing() || GetHexView()) return;
  TAutoCompletion& ac = GetAutoCompletion();
  const bool wordComplete = ac.WordComplete;
  ac.WordComplete = true;
  SetWordComplete(true);
  TFinally reset([&] {
    ac.WordComplete = wordComplete;
    SetWordComplete(false);
  });
  ShowRequestedCompletion(false, false);
}

void TQvMemo::ShowCompletion(bool bSpace) {
  if (!MayComplete(*this)) return;
  GetAutoCompletion().UserMenu = true;
  ShowRequestedCompletion(bSpace, true);
}
