// The editor's syntax styles: assigning and dropping them, the styles in force at the caret, and
// the tokenizer state a row's cached style holds at a column.
#include "memo/QvMemo.h"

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
// set stays: only an HTML load replaces it.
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
                     &FHtmlStyleCSS, &FHtmlStyleCF})
    slot->reset();
  // Compiled patterns belong to the sets just dropped.
  FStyleRegExList.reset();
  FLetRefresh = true;
}
