// The editor's syntax styles: assigning and dropping them, the styles in force at the caret, and
// the tokenizer state a row's cached style holds at a column.
#include "memo/editor/QvMemo.h"
#include "platform/SysUtils.h"

namespace {
bool IsSpaceOrTab(wchar_t c) { return c == L' ' || c == L'\t'; }
}  // namespace

void TQvCustomMemo::SetSyntaxStyles(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (FClosing) return;
  FStyles = std::move(Value);
  FStylesLoaded = FStyles != nullptr;
  FSyntaxName = FStyles ? FStyles->GetSyntaxName() : std::wstring();
}

std::shared_ptr<TQvCustomMemoStyles> TQvCustomMemo::TakeSyntaxStyles() {
  std::shared_ptr<TQvCustomMemoStyles> taken = std::move(FStyles);
  FStyles.reset();
  FStylesLoaded = false;
  FSyntaxName.clear();
  return taken;
}

void TQvCustomMemo::SetSyntaxStylesThread(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FStylesThread = std::move(Value);
}

void TQvCustomMemo::SetHtmlStyle(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStyle = std::move(Value);
}
void TQvCustomMemo::SetHtmlStyleASP(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStyleASP = std::move(Value);
}
void TQvCustomMemo::SetHtmlStylePHP(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStylePHP = std::move(Value);
}
void TQvCustomMemo::SetHtmlStyleJS(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStyleJS = std::move(Value);
}
void TQvCustomMemo::SetHtmlStyleVB(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStyleVB = std::move(Value);
}
void TQvCustomMemo::SetHtmlStyleCSS(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStyleCSS = std::move(Value);
}
void TQvCustomMemo::SetHtmlStyleCF(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStyleCF = std::move(Value);
}
void TQvCustomMemo::SetHtmlStyleSVG(std::shared_ptr<TQvCustomMemoStyles> Value) {
  if (!FClosing) FHtmlStyleSVG = std::move(Value);
}
void TQvCustomMemo::SetASPLanguage(const std::wstring& Value) {
  if (!FClosing) FASPLanguage = Value;
}

// The set in force just left of the caret, whatever position is given: the comment commands,
// which pass column 0, expect the set at the caret.
TQvCustomMemoStyles* TQvCustomMemo::GetStyleAt(int /*cx*/, int /*cy*/) {
  if (FClosing) return nullptr;
  if (!FStyles) return nullptr;
  TLineStyle state;
  GetSyntaxStateAt(FCaretSet.CurY, FCaretSet.CurX - 1, state);
  return SyntaxStylesFromScriptType(state.ScriptType);
}

TQvCustomMemoStyles* TQvCustomMemo::GetStyleAtCursor() {
  if (FClosing || !FStyles) return nullptr;
  TLineStyle state;
  GetSyntaxStateAt(FCaretSet.CurY, FCaretSet.CurX, state);
  return SyntaxStylesFromScriptType(state.ScriptType);
}

TScriptType TQvCustomMemo::ScriptTypeAtLine(int LineNo, int X, TStyle& State) {
  if (FClosing) return scNone;
  if (LineNo > 0)
    GetUpStyle(LineNo - 1, false, State);
  else
    ClearStyle(State, false);
  if (FLines && LineNo >= 0 && LineNo < FLines->GetCount() && X > 0) GetUpLineStyle(LineNo, 1, X, State, false);
  const TScriptType type = static_cast<TScriptType>(State.Properties.ScriptType & 0x7F);
  if (type == scHtml && IsCSSStyleAttribute(LineNo, X)) return scCSS;
  return type;
}

TQvCustomMemoStyles* TQvCustomMemo::GetStyleAt(int cx, int cy, TStyle& State) {
  if (FClosing) return nullptr;
  TQvCustomMemoStyles* set = SyntaxStylesFromScriptType(ScriptTypeAtLine(cy, cx, State));
  return set ? set : FStyles.get();
}

std::wstring TQvCustomMemo::GetTagNameAt(int& row, int& col, bool bOnlyPastName) {
  if (!FHtml || !FLines || row < 0 || row >= FLines->GetCount()) return std::wstring();
  const std::wstring asked = FLines->Get(row);
  if (col >= 0 && col < static_cast<int>(asked.size()) && asked[static_cast<size_t>(col)] == L'<')
    return std::wstring();
  // Backwards from just left of the position: a tag end met first means no tag encloses it;
  // "<%" / "%>" and "<?" / "?>" are script brackets, not tags.
  for (int r = row; r >= 0; --r) {
    const std::wstring s = r == row ? asked : FLines->Get(r);
    const int n = static_cast<int>(s.size());
    for (int i = std::min(r == row ? col - 1 : n - 1, n - 1); i >= 0; --i) {
      const wchar_t c = s[static_cast<size_t>(i)];
      if (c == L'>' && (i == 0 || (s[static_cast<size_t>(i - 1)] != L'%' && s[static_cast<size_t>(i - 1)] != L'?')))
        return std::wstring();
      if (c != L'<') continue;
      if (i + 1 < n && (s[static_cast<size_t>(i + 1)] == L'%' || s[static_cast<size_t>(i + 1)] == L'?')) continue;
      int e = i + 1;
      while (e < n && !IsSpaceOrTab(s[static_cast<size_t>(e)]) && s[static_cast<size_t>(e)] != L'>' &&
             s.compare(static_cast<size_t>(e), 2, L"/>") != 0)
        ++e;
      if (bOnlyPastName && r == row && col < e) return std::wstring();
      row = r;
      col = i + 1;
      return s.substr(static_cast<size_t>(i + 1), static_cast<size_t>(e - i - 1));
    }
  }
  return std::wstring();
}

bool TQvCustomMemo::IsCSSStyleAttribute(int row, int col) {
  int tagRow = row, tagCol = col;
  if (GetTagNameAt(tagRow, tagCol, true).empty()) return false;
  // The opening quote of the tag's style attribute, at or before the position.
  int quoteRow = -1, quoteCol = -1;
  for (int r = tagRow; r <= row && quoteRow < 0; ++r) {
    const std::wstring s = AnsiLowerCase(FLines->Get(r));
    for (size_t f = s.find(L"style=\"", r == tagRow ? static_cast<size_t>(tagCol) : 0); f != std::wstring::npos;
         f = s.find(L"style=\"", f + 1)) {
      // "data-style" or "mystyle" is another attribute.
      if (f > 0 && !IsSpaceOrTab(s[f - 1])) continue;
      quoteRow = r;
      quoteCol = static_cast<int>(f) + 6;
      break;
    }
  }
  if (quoteRow < 0 || (quoteRow == row && quoteCol >= col)) return false;
  // The nearest double quote left of the position must be that opening quote.
  for (int r = row; r >= quoteRow; --r) {
    const std::wstring s = FLines->Get(r);
    const int n = static_cast<int>(s.size());
    for (int i = std::min(r == row ? col - 1 : n - 1, n - 1); i >= 0; --i)
      if (s[static_cast<size_t>(i)] == L'"') return r == quoteRow && i == quoteCol;
  }
  return false;
}

// Reads the stored state only: nothing is tokenized here, so a row never tokenized answers
// with what its attribute holds.
void TQvCustomMemo::GetSyntaxStateAt(int line, int X, TLineStyle& State) {
  State = TLineStyle();
  if (!FStylesLoaded || !FLines || line < 0 || line >= FLines->GetCount()) return;
  bool cached = false;
  const TStyle style = GetLineStyle(line, cached);
  for (const TLineStyle& entry : style.LineStyleList) {
    if (entry.cx > X) break;
    State = entry;
  }
  if (State.cx != X) State.BracketStart = State.BracketEnd = false;
}

// Drops the syntax styles: the editor goes on without a syntax. Each set goes once, when its
// last slot lets it go (one set may serve the host, ASP and JS slots at once). The hyperscript
// set goes too: kept, a later HTML page without one would still read its values with it.
void TQvCustomMemo::FreeSyntaxStyles() {
  FLetRefresh = false;
  FStyles.reset();
  FStylesThread.reset();
  FOldStyles.reset();
  FOldStylesThread.reset();
  FSVGHTMLStyleThreadBackup.reset();
  FHtmlThreadStyle.reset();
  FStylesLoaded = false;
  for (auto* slot : {&FHtmlStyle, &FHtmlStyleASP, &FHtmlStylePHP, &FHtmlStyleJS, &FHtmlStyleSVG, &FHtmlStyleVB,
                     &FHtmlStyleCSS, &FHtmlStyleCF, &FHtmlStyleHyperscript})
    slot->reset();
  // Compiled patterns belong to the sets just dropped.
  FStyleRegExList.reset();
  FLetRefresh = true;
}
