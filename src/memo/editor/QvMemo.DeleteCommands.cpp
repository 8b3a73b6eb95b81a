// The deletions by range: each selects its range with the matching selection command and
// deletes it through the editing core, which records the undo step.
#include <algorithm>

#include "memo/editor/QvMemo.h"

void TQvMemo::DeleteRange(void (TQvMemo::*Select)()) {
  if (!CommandAllowed(cgReadOnly | cgHex | cgMultiEdit)) return;
  SetLetRefresh(false);
  ShowCaret(false);
  try {
    (this->*Select)();
  } catch (...) {
    SetLetRefresh(true);
    throw;
  }
  SetLetRefresh(true);
  DeleteSelection(true, true, false, false);
  ShowCaret(true);
}

void TQvMemo::acnDeleteToBeginOfLine() { DeleteRange(&TQvMemo::acnSelectToBOL); }
void TQvMemo::acnDeleteToEndOfLine() { DeleteRange(&TQvMemo::acnSelectToEOL); }
void TQvMemo::acnDeleteToBeginOfScreenLine() { DeleteRange(&TQvMemo::acnSelectToBeginOfScreenLine); }
void TQvMemo::acnDeleteToEndOfScreenLine() { DeleteRange(&TQvMemo::acnSelectToEndOfScreenLine); }
void TQvMemo::acnDeleteSentence() { DeleteRange(&TQvMemo::acnSelectSentence); }
void TQvMemo::acnDeleteToSentenceEnd() { DeleteRange(&TQvMemo::acnSelectSentenceEnd); }
void TQvMemo::acnDeleteToSentenceHome() { DeleteRange(&TQvMemo::acnSelectSentenceHome); }

void TQvMemo::acnDeletePreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  if (!CommandAllowed(cgReadOnly | cgHex | cgMultiEdit)) return;
  SetLetRefresh(false);
  ShowCaret(false);
  if (!HasSelection()) {
    try {
      acnSelectPreviousWord(bSkipSymbols, bOnlyBeginningOfWord);
    } catch (...) {
      SetLetRefresh(true);
      throw;
    }
    SetLetRefresh(true);
    DeleteSelection(true, true, false, false);
    ShowCaret(true);
    return;
  }
  // The core's repaint allows refreshing again and the next caret update shows the caret.
  if (FColumnMode)
    DeleteColSelection(true, true, !CanCopy(), true);
  else
    DeleteSelection(true, true, false, false);
}

void TQvMemo::acnDeleteWord(bool bIgnoreSymbols, bool bWordBeginning) {
  if (!CommandAllowed(cgReadOnly | cgHex | cgMultiEdit)) return;
  SetLetRefresh(false);
  ShowCaret(false);
  struct TShowAgain {
    TQvMemo& M;
    ~TShowAgain() {
      M.SetLetRefresh(true);
      M.ShowCaret(true);
    }
  } showAgain{*this};
  if (FColumnMode && FCaretSet.SelStartY != FCaretSet.SelEndY) {
    DeleteColSelection(true, true, !CanCopy(), false);
    return;
  }
  TQvMemoStrings* lines = GetInternalLines();
  const int y = FCaretSet.CurY;
  const bool pastEnd = !FWordWrap && !FForceWrap && !FNotepadCursor && !HasSelection() && y >= 0 &&
                       y < lines->GetCount() && FCaretSet.CurX > WLineLength(y);
  const int caretX = FCaretSet.CurX;
  {
    // The free caret for the selection step, so that it starts where the caret stands.
    const bool oldFree = FNotepadCursor;
    FNotepadCursor = true;
    try {
      acnSelectNextWord(bIgnoreSymbols, bWordBeginning, true);
    } catch (...) {
      FNotepadCursor = oldFree;
      throw;
    }
    FNotepadCursor = oldFree;
  }
  SetLetRefresh(true);
  if (!pastEnd) {
    DeleteSelection(true, true, false, false);
    return;
  }
  // The caret stood beyond the row's end: the row is filled with blanks up to the caret and the
  // word's text joins there. Filling and deletion are one replacement, so that one undo step
  // takes both back.
  int ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
  const int len = WLineLength(y);
  if (ey < y || (ey == y && ex <= len)) {
    SetTextCursor(caretX, y, true);
    return;
  }
  SetSelection2(len, y, ex, ey, false, false);
  InsertSelection(std::wstring(static_cast<size_t>(caretX - len), L' '));
  SetTextCursor(caretX, y, true);
}
