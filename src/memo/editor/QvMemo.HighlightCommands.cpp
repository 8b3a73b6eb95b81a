// The highlight commands: the selection or the word at the caret added to its highlight list or
// taken off it, and the lists cleared. The painter reads the lists for every row it paints.
#include "memo/editor/QvMemo.h"

namespace {

// The mark of a temporary entry, which the painter leaves out when it searches; an instant
// removal deletes exactly the entries that carry it.
constexpr wchar_t kInstantMark = L'\x7F';

}  // namespace

void TQvMemo::acnHighlightSelection(bool bInstant) {
  if (!CommandAllowed(cgHex | cgMultiEdit) || !HasSelection()) return;
  std::wstring ws = GetSelText();
  if (ws.empty()) return;
  if (bInstant) ws += kInstantMark;
  AddHighlightSelectionToList(ws);
  // A temporary entry comes and goes with the caret's next move: that move repaints.
  if (!bInstant) Invalidate();
}

void TQvMemo::acnHighlightText(bool bInstant) {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return;
  // A lasting highlight widens a selection inside a word to the whole word, and shows it so.
  std::wstring ws = GetWordAtCursor(!bInstant);
  if (ws.empty()) return;
  FHighlightWholeWords = true;
  if (bInstant) ws += kInstantMark;
  AddHighlightWordToList(ws);
  if (!bInstant) Invalidate();
}

void TQvMemo::acnUnHighlightSelection() {
  // A text that is not listed (or no text) leaves nothing highlighted: the user asked for the
  // highlights to go.
  RemoveHighlightSelectionFromList(GetWordAtCursor(false), true, false);
  Invalidate();
}

void TQvMemo::acnUnHighlightText() {
  RemoveHighlightWordsFromList(GetWordAtCursor(false), true, false);
  Invalidate();
}

void TQvMemo::acnUnHighlightFoundText() {
  RemoveHighlightFindsFromList();
  Invalidate();
}

void TQvMemo::acnUnhighlightAll() {
  RemoveHighlightWordsFromList(std::wstring(), true, false);
  RemoveHighlightSelectionFromList(std::wstring(), true, false);
  RemoveHighlightFindsFromList();
  Invalidate();
}
