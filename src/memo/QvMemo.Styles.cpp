// The editor's syntax styles: assigning and dropping them, the styles in force at the caret, and
// the tokenizer state a row's cached style holds at a column.
#include "memo/QvMemo.h"

void TQvCustomMemo::SetStyles(std::unique_ptr<TQvCustomMemoStyles> Value) {
  FStyles = std::move(Value);
  FStylesLoaded = FStyles != nullptr;
  FSyntaxName = FStyles ? FStyles->GetSyntaxName() : std::wstring();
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
void TQvCustomMemo::FreeSyntaxStyles() {
  FStyles.reset();
  FStylesLoaded = false;
}
