// The editor's syntax styles: assigning them, and the styles in force at the caret.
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

TQvCustomMemoStyles* TQvCustomMemo::GetStyleAtCursor() { return GetStyleAt(FCurX, FCurY); }
