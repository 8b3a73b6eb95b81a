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

// Embedded languages have no styles of their own yet, so the editor's styles are in force
// everywhere.
TQvCustomMemoStyles* TQvCustomMemo::GetStyleAt(int /*cx*/, int /*cy*/) {
  if (FClosing) return nullptr;
  return FStyles.get();
}

TQvCustomMemoStyles* TQvCustomMemo::GetStyleAtCursor() { return GetStyleAt(FCaretSet.CurX, FCaretSet.CurY); }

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

// Drops the syntax styles: the editor goes on without a syntax.
// A set held by several slots goes when its last holder lets it go. The hyperscript set stays:
// only an HTML load replaces it.
void TQvCustomMemo::FreeSyntaxStyles() {
  FStyles.reset();
  FStylesThread.reset();
  FStylesLoaded = false;
  for (auto* slot : {&FHtmlStyle, &FHtmlStyleASP, &FHtmlStylePHP, &FHtmlStyleJS, &FHtmlStyleSVG, &FHtmlStyleVB,
                     &FHtmlStyleCSS, &FHtmlStyleCF})
    slot->reset();
}
