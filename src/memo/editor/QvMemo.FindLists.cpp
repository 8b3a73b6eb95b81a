// The lists behind the editor's highlights: find-all texts, highlighted selections and words,
// highlight expressions and a language server's ranges.
#include <algorithm>

#include "memo/editor/QvMemo.h"

namespace {

// The hashed lists compare without case; these lists keep texts that differ only in case apart.
int ExactIndex(const THashedStringList& L, const std::wstring& S) {
  for (int i = 0; i < L.GetCount(); ++i)
    if (L.Get(i) == S) return i;
  return -1;
}

void AddOnce(THashedStringList* L, const std::wstring& ws) {
  if (L && ExactIndex(*L, ws) < 0) L->Add(ws);
}

// An entry ending in U+007F is a temporary highlight.
void RemoveFrom(THashedStringList* L, const std::wstring& ws, bool bGreedy, bool bInstant) {
  if (!L) return;
  if (bInstant) {
    for (int i = L->GetCount() - 1; i >= 0; --i) {
      const std::wstring& e = L->Get(i);
      if (!e.empty() && e.back() == L'\x7F') L->Delete(i);
    }
    return;
  }
  if (!ws.empty()) {
    const int at = ExactIndex(*L, ws);
    if (at >= 0)
      L->Delete(at);
    else if (bGreedy)
      L->Clear();
  } else if (bGreedy) {
    L->Clear();
  }
}

}  // namespace

void TQvCustomMemo::AddHighlightFindToList(const std::wstring& ws, bool bCase, bool bWord, bool bSkipTags) {
  if (!FHighlightFinds) return;
  FHighlightFinds->SetText(ws);
  FFindAllSettings.bCase = bCase;
  FFindAllSettings.bWord = bWord;
  FFindAllSettings.bSkipTags = bSkipTags;
}

void TQvCustomMemo::AddHighlightSelectionToList(const std::wstring& ws) { AddOnce(FHighlightSelections.get(), ws); }

void TQvCustomMemo::AddHighlightWordToList(const std::wstring& ws) { AddOnce(FHighlightWords.get(), ws); }

void TQvCustomMemo::RemoveHighlightSelectionFromList(const std::wstring& ws, bool bGreedy, bool bInstant) {
  RemoveFrom(FHighlightSelections.get(), ws, bGreedy, bInstant);
}

void TQvCustomMemo::RemoveHighlightWordsFromList(const std::wstring& ws, bool bGreedy, bool bInstant) {
  RemoveFrom(FHighlightWords.get(), ws, bGreedy, bInstant);
}

void TQvCustomMemo::AddHighlightExpression(const std::wstring& AString, bool bMatchCase, bool bMatchWholeWord,
                                           bool bMatchRegEx, TColor BackgroundColor, TColor TextColor) {
  if (!FHighlightExpressionList) return;
  auto* o = new THighlightExpressionOption();
  o->BackgroundColor = BackgroundColor;
  o->TextColor = TextColor;
  o->MatchCase = bMatchCase;
  o->MatchWholeWord = bMatchWholeWord;
  o->MatchRegEx = bMatchRegEx;
  FHighlightExpressionList->AddObject(AString, o);
}

void TQvCustomMemo::RemoveHighlightExpression(const std::wstring& AString) {
  if (!FHighlightExpressionList) return;
  for (int i = 0; i < FHighlightExpressionList->GetCount(); ++i)
    if (FHighlightExpressionList->Get(i) == AString) {
      FHighlightExpressionList->Delete(i);  // the list owns the option object
      return;
    }
}

bool TQvCustomMemo::IsTokenHighlighted(int FX, int FY) {
  if (!FLines || FLines->GetCount() == 0 || FLSPHighlightList.empty()) return false;
  const TFullPos at = CharXYFromXY(FX, FY, false, true);
  const int row = std::clamp(at.Y, 0, FLines->GetCount() - 1);
  for (const TLSPRange& r : FLSPHighlightList) {
    int sx = static_cast<int>(r.start.character), sy = static_cast<int>(r.start.line);
    const int shiftFrom = sx;
    GetWrappedPos(sx, sy);
    if (sy != row) continue;
    // The end column moves with the start's row on a wrapped line.
    const int ex = static_cast<int>(r.end.character) - (shiftFrom - sx);
    if (at.x >= sx && at.x <= ex) return true;
  }
  return false;
}
