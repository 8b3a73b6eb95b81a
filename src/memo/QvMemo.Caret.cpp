// The caret and the selection: the two setters every caret move passes through (with their
// clamping, caret stops, scrolling and notifications), and the operations that set, extend,
// clear and read the selection. Character offsets count each line break as the characters it
// occupies in the document, so SelStart, SelLength and the edit-control messages agree.
#include <algorithm>

#include "memo/QvMemo.Guards.h"
#include "memo/QvMemo.h"
#include "memo/QvMemoMacroHolder.h"
#include "memo/QvMemoRoutines.h"

namespace {

// Turns a row and column into a document offset, counting line breaks at the length they really
// have in the document.
int64_t OffsetOf(const TQvMemoStrings& Lines, int x, int y) {
  int64_t pos = 0;
  Lines.GetCharPosFromXY(x, y, pos, Lines.GetRealLineBreakLength());
  return pos;
}

}  // namespace

int TQvCustomMemo::CaretPixel() { return TextLength(FCurY, FCurX, false, false); }

void TQvCustomMemo::SetCurX(int Value) {
  const bool clampToRow = FWordWrap || FForceWrap || (FNotepadCursor && !FColumnMode);
  // Only a free caret may skip an unchanged column. With wrapping or the notepad caret the rest
  // still runs, so a column now beyond the row's end is clamped.
  if (!FWordWrap && !FForceWrap && !FNotepadCursor && Value == FCurX) return;
  int a = std::max(Value, 0);
  const int len = WLineLength(FCurY);
  // Snapping is needed only when the target lies before the row's end; at the end or beyond it
  // there is no character to land inside.
  if (FLines && FCurY >= 0 && FCurY < FLines->GetCount() && len >= a + 1 && a != FCurX) {
    // Snap to a caret stop unless everything crossed is plain one-byte text.
    const int from = std::min(a, FCurX), to = std::max(a, FCurX);
    // The direction of travel picks the stop: moving right goes on to the next one, moving left
    // back to the previous one, so a caret cannot stick in front of a cluster it was told to
    // cross.
    if (!FLines->IsAnsiBetween(FCurY, from + 1, to + 1)) a = a > FCurX ? NextCursorStop(a, false, -1) : PrevCursorStop(a, false);
  }
  if (clampToRow && a > len) a = len;
  FCurX = a;
  // Kept because MakeCursorVisible may scroll sideways; the row and brace update below is skipped
  // when it did.
  const int oldLeftCol = FLeftCol;
  if (!FSelectionDrag) MakeCursorVisible(true, !(FDoNotScroll || FMoveCaretXY));
  StatusChanged();
  InvalidateCounter = 0;
  if (FHighlightBraces && !HasSelection() && FLeftCol == oldLeftCol) UpdateLineAndBraces(FCurY, FCurY);
  // A shown caret is moved too, not only a hidden one shown: ShowCaret places it at the cell.
  if (!FMoveCaretXY) ShowCaret(true);
  FHasCursorMoved = true;
  if (!HasSelection() && FOnCursorChange) FOnCursorChange(this);
}

// Moves the caret to another row at the same visual column. It rewrites FCurX as well, so a caller
// that sets both coordinates sets the row first and the column second.
void TQvCustomMemo::SetCurY(int Value) {
  if (!FLines) return;
  // An empty store gets one empty row, so that there is a row for the caret to stand on.
  if (FLines->GetCount() == 0) FLines->DoAdd(std::wstring());
  const int count = FLines->GetCount();
  const int old = FCurY;
  int a = std::min(Value, count - 1);
  // Taken before the row changes and converted back on the new row below; tabs or wide characters
  // in either row would otherwise shift the caret sideways.
  const int vx = FromRealCursorPos(old, FCurX);
  FPreviousCurY = old;
  // The incoming value already holds a step of one row, so that step is taken out and the
  // configured distance put in. From row 10 with a distance of 3, Up brings 9 and gives 9 + 1 - 3
  // = 7; Down brings 11 and gives 13.
  if (FKeyUp) a = a + 1 - FCaretScrollVDistance;
  if (FKeyDown) a = a + FCaretScrollVDistance - 1;
  FCurY = std::clamp(a, 0, count - 1);
  // The row the caret has left loses its trailing blanks, but only with a free caret and without
  // wrapping. FCurY already names the new row at this point.
  if (FCurY != old && old >= 0 && old < count) {
    TMemoRefreshFlag noRefresh(*this, false);
    if (!FWordWrap && !FForceWrap && !FNotepadCursor && !FKeepTrailing) RemoveTrailing(old);
    HideHint();
  }
  if (!FMoveCaretXY) FCurX = ToRealCursorPos(FCurY, vx, std::wstring());
  // A hidden row is no caret position.
  while (FCurY > 0 && FLines->GetHiddenLine(FCurY)) --FCurY;
  if (!HasSelection()) UpdateLineAndBraces(std::min(old, FCurY), std::max(old, FCurY));
  FHasCursorMoved = true;
  if (!FDoNotScroll) MakeCursorVisible(!FMoveCaretXY, true);
  StatusChanged();
  InvalidateCounter = 0;
  if (FShowDocumentMap && FCurY != old) FUpdateDocumentMapInvalidate = true;
  if (FOnCursorChange) FOnCursorChange(this);
  if (!FMoveCaretXY) ShowCaret(true);
}

// With bRefresh the move goes through both setters, row first, because SetCurX measures against
// the current row. Without it the column is stored as given, unclamped. Either way the selection
// collapses onto the new caret.
void TQvCustomMemo::SetCursor(int aCurX, int aCurY, bool bRefresh) {
  if (!FLines || aCurY < 0 || aCurY >= FLines->GetCount()) return;
  if (bRefresh) {
    SetCurY(aCurY);
    SetCurX(aCurX);
  } else {
    FCurX = aCurX;
    FCurY = aCurY;
  }
  ClearSelection(true);
}

void TQvCustomMemo::ClearSelection(bool bRedraw) {
  FAutoHighlightWordString.clear();
  // Read before the fields are overwritten, since afterwards there is no selection left to detect
  // and the old highlight would stay on screen.
  const bool had = HasSelection();
  FSelStartX = FSelEndX = FPrevSelX = FCurX;
  FSelStartY = FSelEndY = FPrevSelY = FCurY;
  if (had && bRedraw) {
    FOffsetScrollMode = osmNone;
    SelectionChanged();
    Invalidate();
  }
}

// Moves the selection's active end to the caret and leaves the anchor where it is. A non-empty
// selection within one row may also set the word that smart highlighting marks elsewhere, which
// needs a full repaint; otherwise the changed rows suffice.
void TQvCustomMemo::ExpandSelection(bool bInvalidateAll, bool bSetOldCurX, bool bInvalidateOnly,
                                    bool bAllowSmartHighlight) {
  FSelEndX = FCurX;
  FSelEndY = FCurY;
  FAutoHighlightWordString.clear();
  bool handled = false;
  if (bAllowSmartHighlight && FSmartHighlightOptions.Enabled) {
    FDocMapDrawType = dmrNone;
    if (FSelStartY == FSelEndY && FSelStartX != FSelEndX) {
      int x1 = FSelStartX, y1 = FSelStartY, x2 = FSelEndX, y2 = FSelEndY;
      // Works on copies, so the fields keep their direction and a backward selection can still be
      // extended from its anchor.
      OrderSelection(x1, y1, x2, y2, false);
      const int len = WLineLength(y1);
      const std::wstring text = WStringAt(y1, x1 + 1, x2 - x1, false);
      bool qualifies = !FSmartHighlightOptions.OnlyWholeWords;
      if (!qualifies) {
        // WCharAt counts from 1, so index x1 is the character before the selection and x2 + 1 the
        // one after it. In "foo bar" with 4 to 7 selected, index 4 is the blank, and x2 equals the
        // length: a whole word.
        const bool wordStart = x1 == 0 || IsSelectDelimiter(WCharAt(y1, x1));
        const bool wordEnd = x2 >= len || IsSelectDelimiter(WCharAt(y1, x2 + 1));
        const bool tag = (x1 == 0 || (!text.empty() && text.front() == L'<')) &&
                         (x2 >= len || (!text.empty() && text.back() == L'>'));
        qualifies = (wordStart && wordEnd) || tag;
      }
      if (qualifies) FAutoHighlightWordString = text;
      Invalidate();
      handled = true;
    }
  }
  // This exit leaves FPrevSelX and FPrevSelY alone and notifies nobody. A selection handled above
  // does not take it.
  if (bInvalidateOnly && !handled) {
    Invalidate();
    return;
  }
  if (bSetOldCurX) FOldCurX = CaretPixel();
  if (!handled) {
    if (bInvalidateAll) {
      FOffsetScrollMode = osmNotAllow;
      Invalidate();
    } else if (FColumnMode) {
      // Moving the end of a block can change its width on each row, so the anchor's row is
      // included. With the anchor in row 2 and the end going from 8 to 5, a block repaints rows 2
      // to 8, a plain selection 5 to 8.
      InvalidateLines(std::min({FSelStartY, FSelEndY, FPrevSelY}), std::max({FSelStartY, FSelEndY, FPrevSelY}));
    } else {
      InvalidateLines(std::min(FPrevSelY, FSelEndY), std::max(FPrevSelY, FSelEndY));
    }
  }
  FPrevSelX = FCurX;
  FPrevSelY = FCurY;
  if (FOnSelectionChange) FOnSelectionChange(this, false);
}

void TQvCustomMemo::SelectionChanged() {
  if (FOnSelectionChange) FOnSelectionChange(this, false);
}

void TQvCustomMemo::SelectAll(bool Silent) {
  if (FSyncEdit || !FLines || FLines->GetCount() == 0) return;
  const bool oldSuspend = FSuspendPainting;
  FSuspendPainting = true;
  FOffsetScrollMode = osmNotAllow;
  const int last = FLines->GetCount() - 1;
  if (FColumnMode) {
    // In column mode the block runs from the first row to the last at the caret's visual column,
    // so both ends share one column and the block has no width yet.
    const int vx = FromRealCursorPos(FCurY, FCurX);
    FSelStartY = 0;
    FSelStartX = ToRealCursorPos(0, vx, std::wstring());
    FSelEndY = last;
    FSelEndX = ToRealCursorPos(last, vx, std::wstring());
  } else {
    FSelStartX = FSelStartY = 0;
    FSelEndY = last;
    FSelEndX = WLineLength(last);
    if (!Silent) {
      FCurY = FSelEndY;
      FCurX = FSelEndX;
      ShowCaret(true);
    }
  }
  // The silent form changes the selection fields only: the caret, the previous end, the screen,
  // the handler and the macro are left out. The suspend flag has to be put back on this exit too.
  if (Silent) {
    FSuspendPainting = oldSuspend;
    return;
  }
  FPrevSelX = FCurX;
  FPrevSelY = FCurY;
  FOldCurX = CaretPixel();
  FSuspendPainting = oldSuspend;
  Invalidate();
  if (FOnSelectionChange) FOnSelectionChange(this, false);
  if (FRecordMacro && FMacroHolder) FMacroHolder->AddItem(cmdSelectAll, 0, std::wstring());
}

void TQvCustomMemo::SetSelection(int Start, int len, bool bSilent) {
  PosFromText(Start, FSelStartX, FSelStartY);
  // Summed in 64 bits, because a large start plus a large length can exceed int. The caret stays
  // where it is, and the handler is called even when bSilent is set.
  PosFromText(static_cast<int64_t>(Start) + len, FSelEndX, FSelEndY);
  if (!bSilent) Invalidate();
  SelectionChanged();
}

void TQvCustomMemo::SetSelection2(int StartX, int StartY, int EndX, int EndY, bool bRedraw, bool bFind) {
  FSelStartX = StartX;
  FSelStartY = StartY;
  FSelEndX = EndX;
  FSelEndY = EndY;
  // A search result goes through the setters, which scroll it into view while FFindScroll is set;
  // the old flag is put back afterwards. Otherwise the caret fields are stored unclamped.
  if (bFind) {
    const bool oldFindScroll = FFindScroll;
    FFindScroll = true;
    SetCurY(EndY);
    SetCurX(EndX);
    FFindScroll = oldFindScroll;
  } else {
    FCurX = EndX;
    FCurY = EndY;
  }
  FPrevSelX = FCurX;
  FPrevSelY = FCurY;
  if (bRedraw) Invalidate();
  SelectionChanged();
}

void TQvCustomMemo::SetSelectionSilent(int StartX, int StartY, int EndX, int EndY) {
  FSelStartX = StartX;
  FSelStartY = StartY;
  FSelEndX = EndX;
  FSelEndY = EndY;
}

void TQvCustomMemo::GetSelection(int& StartX, int& StartY, int& EndX, int& EndY) const {
  StartX = FSelStartX;
  StartY = FSelStartY;
  EndX = FSelEndX;
  EndY = FSelEndY;
}

int TQvCustomMemo::GetSelStart() const {
  if (FClosing || !FLines || FLines->GetCount() == 0) return 0;
  return static_cast<int>(OffsetOf(*FLines, FSelStartX, FSelStartY));
}

int TQvCustomMemo::GetSelLength() const {
  if (FClosing || !FLines || FLines->GetCount() == 0 || !HasSelection()) return 0;
  // The length is signed, measured from the anchor to the active end. A selection drawn from
  // offset 10 back to 4 gives a start of 10 and a length of -6, so their sum is still the active
  // end, as SetSelLength expects.
  return static_cast<int>(OffsetOf(*FLines, FSelEndX, FSelEndY) - OffsetOf(*FLines, FSelStartX, FSelStartY));
}

void TQvCustomMemo::SetSelStart(int Value) {
  int x = 0, y = 0;
  // Collapses the selection onto the new position; a length set afterwards is measured from here.
  PosFromText(Value, x, y);
  FSelStartX = FSelEndX = FPrevSelX = FCurX = x;
  FSelStartY = FSelEndY = FPrevSelY = FCurY = y;
  Invalidate();
}

void TQvCustomMemo::SetSelLength(int Value) {
  int x = 0, y = 0;
  PosFromText(static_cast<int64_t>(GetSelStart()) + Value, x, y);
  // The caret goes with the active end, so that a following Shift move extends from there.
  FSelEndX = FPrevSelX = FCurX = x;
  FSelEndY = FPrevSelY = FCurY = y;
  Invalidate();
}

std::wstring TQvCustomMemo::GetSelText() const {
  if (FClosing || !FLines || FLines->GetCount() == 0 || !HasSelection()) return std::wstring();
  // The block as a rectangle: a copied block pastes back as the same block.
  if (FColumnMode) return const_cast<TQvCustomMemo*>(this)->GetColumnSelText();
  int x1 = std::max(FSelStartX, 0), y1 = std::max(FSelStartY, 0);
  int x2 = std::max(FSelEndX, 0), y2 = std::max(FSelEndY, 0);
  OrderSelection(x1, y1, x2, y2, false);
  // Columns are caret positions counted from 0, while GetText takes characters counted from 1 with
  // the last included. Selecting 2 to 5 asks for characters 3 to 5, three in all.
  return FLines->GetText(y1, y2, x1 + 1, x2, FBinaryMode, false, false, false);
}

bool TQvCustomMemo::IsInSelection(int X, int Line) const {
  if (!HasSelection() || X < 0 || X > WLineLength(Line)) return false;
  int x1 = FSelStartX, y1 = FSelStartY, x2 = FSelEndX, y2 = FSelEndY;
  OrderSelection(x1, y1, x2, y2, false);
  if (Line < y1 || Line > y2) return false;
  // X is a caret position, so both ends count as inside: a selection from 2 to 5 includes position
  // 5.
  if (y1 == y2) return x1 <= X && X <= x2;
  if (Line == y1) return X >= x1;
  if (Line == y2) return X <= x2;
  return true;
}

// The line store's host service: the caret fields set without clamping or notification.
void TQvCustomMemo::SetCaretFields(int X, int Y) { SetTextCursorValues(X, Y); }
