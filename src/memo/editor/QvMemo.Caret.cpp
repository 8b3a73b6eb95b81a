// The caret and the selection: the two setters every caret move passes through (with their
// clamping, caret stops, scrolling and notifications), and the operations that set, extend,
// clear and read the selection. Character offsets count each line break as the characters it
// occupies in the document, so SelStart, SelLength and the edit-control messages agree.
#include <algorithm>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndoEditing.h"

namespace {

int64_t OffsetOf(const TQvMemoStrings& Lines, int x, int y) {
  int64_t pos = 0;
  Lines.GetCharPosFromXY(x, y, pos, Lines.GetRealLineBreakLength());
  return pos;
}

// A column between the two halves of a surrogate pair is no caret position: such a column,
// reached by keeping the caret's screen column on another row, goes before the pair. The row is
// read in place: every caret move asks this.
int OutsidePair(const TQvMemoStrings& Lines, int y, int x) {
  if (x <= 0 || y < 0 || y >= Lines.GetCount()) return x;
  const TMemoRowItem* item = Lines.GetPointerToListItem(y);
  if (!item) return x;
  const std::wstring_view row = item->FString;
  const size_t i = static_cast<size_t>(x);
  if (i >= row.size()) return x;
  return IS_HIGH_SURROGATE(row[i - 1]) && IS_LOW_SURROGATE(row[i]) ? x - 1 : x;
}

}  // namespace

int TQvCustomMemo::CaretPixel() { return TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false); }

void TQvCustomMemo::SetCurX(int Value) {
  const bool clampToRow = FWordWrap || FForceWrap || (FNotepadCursor && !FColumnMode);
  // The caret that keeps its column while its row changed under it (a move to another row
  // through SetTextCursor) may stand between the halves of a pair there: it moves before it.
  const bool splitsPair = FLines && OutsidePair(*FLines, FCaretSet.CurY, Value) != Value;
  if (!FWordWrap && !FForceWrap && !FNotepadCursor && Value == FCaretSet.CurX && !splitsPair) return;
  int a = std::max(Value, 0);
  const int len = WLineLength(FCaretSet.CurY);
  if (FLines && FCaretSet.CurY >= 0 && FCaretSet.CurY < FLines->GetCount() && len >= a + 1 &&
      a != FCaretSet.CurX) {
    // Snap to a caret stop unless everything crossed is plain one-byte text.
    const int from = std::min(a, FCaretSet.CurX), to = std::max(a, FCaretSet.CurX);
    if (!FLines->IsAnsiBetween(FCaretSet.CurY, from + 1, to + 1))
      a = a > FCaretSet.CurX ? NextCursorStop(a, false, -1) : PrevCursorStop(a, false);
  }
  if (clampToRow && a > len) a = len;
  FCaretSet.PlaceCaretColumn(CaretText(), a);
  const int oldLeftCol = FViewport.GetLeftCol();
  if (!FSelectionDrag) MakeCursorVisible(true, !(FDoNotScroll || FMoveCaretXY));
  StatusChanged();
  InvalidateCounter = 0;
  if (FHighlightBraces && !HasSelection() && FViewport.GetLeftCol() == oldLeftCol)
    UpdateLineAndBraces(FCaretSet.CurY, FCaretSet.CurY);
  // A shown caret is moved too, not only a hidden one shown: ShowCaret places it at the cell.
  if (!FMoveCaretXY) ShowCaret(true);
  FHasCursorMoved = true;
  if (!HasSelection() && FOnCursorChange) FOnCursorChange(this);
  // A parameter hint that is up follows the caret along the call.
  if (FAutoHintParameters == hpAuto && FAllowAutoHint) PresentParameterHint();
}

void TQvCustomMemo::SetCurY(int Value) {
  if (!FLines) return;
  if (FLines->GetCount() == 0) FLines->DoAdd(std::wstring());
  const int count = FLines->GetCount();
  const int old = FCaretSet.CurY;
  int a = std::min(Value, count - 1);
  const int vx = FromRealCursorPos(old, FCaretSet.CurX);
  if (FKeyUp) a = a + 1 - FCaretScrollVDistance;
  if (FKeyDown) a = a + FCaretScrollVDistance - 1;
  FCaretSet.MoveCaretRow(CaretText(), a);
  if (FCaretSet.CurY != old && old >= 0 && old < count) {
    TMemoRefreshFlag noRefresh(*this, false);
    if (!FWordWrap && !FForceWrap && !FNotepadCursor && !FKeepTrailing && !TrailingTrimHeld()) RemoveTrailing(old);
    HideHint();
  }
  if (!FMoveCaretXY)
    FCaretSet.PlaceCaretColumn(CaretText(), ToRealCursorPos(FCaretSet.CurY, vx, std::wstring()));
  // A hidden row is no caret position.
  while (FCaretSet.CurY > 0 && FLines->GetHiddenLine(FCaretSet.CurY))
    FCaretSet.SetCaretRow(FCaretSet.CurY - 1);
  if (!HasSelection()) UpdateLineAndBraces(std::min(old, FCaretSet.CurY), std::max(old, FCaretSet.CurY));
  FHasCursorMoved = true;
  if (!FDoNotScroll) MakeCursorVisible(!FMoveCaretXY, true);
  StatusChanged();
  InvalidateCounter = 0;
  if (FShowDocumentMap && FCaretSet.CurY != old) FUpdateDocumentMapInvalidate = true;
  if (FOnCursorChange) FOnCursorChange(this);
  if (!FMoveCaretXY) ShowCaret(true);
}

void TQvCustomMemo::SetCursor(int aCurX, int aCurY, bool bRefresh) {
  if (!FLines || aCurY < 0 || aCurY >= FLines->GetCount()) return;
  if (bRefresh) {
    SetCurY(aCurY);
    SetCurX(aCurX);
  } else {
    FCaretSet.PlaceCaret(aCurX, aCurY);
  }
  ClearSelection(true);
}

void TQvCustomMemo::ClearSelection(bool bRedraw) {
  FAutoHighlightWordString.clear();
  const bool had = HasSelection();
  FCaretSet.CollapseToCaret();
  if (had && bRedraw) {
    FOffsetScrollMode = osmNone;
    SelectionChanged();
    Invalidate();
  }
}

void TQvCustomMemo::ExpandSelection(bool bInvalidateAll, bool bSetOldCurX, bool bInvalidateOnly,
                                    bool bAllowSmartHighlight) {
  FCaretSet.SetActiveEnd(FCaretSet.CurX, FCaretSet.CurY);
  FAutoHighlightWordString.clear();
  bool handled = false;
  if (bAllowSmartHighlight && FSmartHighlightOptions.Enabled) {
    FDocMapDrawType = dmrNone;
    if (FCaretSet.SelStartY == FCaretSet.SelEndY && FCaretSet.SelStartX != FCaretSet.SelEndX) {
      int x1 = FCaretSet.SelStartX, y1 = FCaretSet.SelStartY, x2 = FCaretSet.SelEndX, y2 = FCaretSet.SelEndY;
      OrderSelection(x1, y1, x2, y2, false);
      const int len = WLineLength(y1);
      const std::wstring text = WStringAt(y1, x1 + 1, x2 - x1, false);
      bool qualifies = !FSmartHighlightOptions.OnlyWholeWords;
      if (!qualifies) {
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
  if (bInvalidateOnly && !handled) {
    Invalidate();
    return;
  }
  if (bSetOldCurX) FCaretSet.KeepColumn(CaretPixel());
  if (!handled) {
    if (bInvalidateAll) {
      FOffsetScrollMode = osmNotAllow;
      Invalidate();
    } else if (FColumnMode) {
      InvalidateLines(std::min({FCaretSet.SelStartY, FCaretSet.SelEndY, FCaretSet.PrevSelY}),
                      std::max({FCaretSet.SelStartY, FCaretSet.SelEndY, FCaretSet.PrevSelY}));
    } else {
      int first = std::min(FCaretSet.PrevSelY, FCaretSet.SelEndY);
      // An anchor set anew on the caret's line above these rows (a match found upward that runs
      // over a soft break) has rows of its own to paint: the line's rows from the anchor on.
      // Rows above the view need no paint, so the walk stops at its top.
      if (FCaretSet.SelStartY < first) {
        const int stop = std::max(FCaretSet.SelStartY, GetTopLine());
        int r = first;
        while (r > stop && GetWrapped(r)) --r;
        if (r == stop) first = r;
      }
      InvalidateLines(first, std::max(FCaretSet.PrevSelY, FCaretSet.SelEndY));
    }
  }
  FCaretSet.NoteSelectionDrawn();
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
    const int vx = FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX);
    FCaretSet.SetSelection(ToRealCursorPos(0, vx, std::wstring()), 0,
                           ToRealCursorPos(last, vx, std::wstring()), last);
  } else {
    FCaretSet.SetSelection(0, 0, WLineLength(last), last);
    if (!Silent) {
      FCaretSet.PlaceCaret(FCaretSet.SelEndX, FCaretSet.SelEndY);
      ShowCaret(true);
    }
  }
  if (Silent) {
    FSuspendPainting = oldSuspend;
    return;
  }
  FCaretSet.NoteSelectionDrawn();
  FCaretSet.KeepColumn(CaretPixel());
  FSuspendPainting = oldSuspend;
  Invalidate();
  if (FOnSelectionChange) FOnSelectionChange(this, false);
  if (FRecordMacro && FMacroHolder) FMacroHolder->AddItem(cmdSelectAll, 0, std::wstring());
}

void TQvCustomMemo::SetSelection(int Start, int len, bool bSilent) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  PosFromText(Start, sx, sy);
  PosFromText(static_cast<int64_t>(Start) + len, ex, ey);
  FCaretSet.SetSelection(sx, sy, ex, ey);
  if (!bSilent) Invalidate();
  SelectionChanged();
}

void TQvCustomMemo::SetSelection2(int StartX, int StartY, int EndX, int EndY, bool bRedraw, bool bFind) {
  FCaretSet.SetSelection(StartX, StartY, EndX, EndY);
  if (bFind) {
    const bool oldFindScroll = FFindScroll;
    FFindScroll = true;
    SetCurY(EndY);
    SetCurX(EndX);
    FFindScroll = oldFindScroll;
  } else {
    FCaretSet.PlaceCaret(EndX, EndY);
    // Set without being shown (a block edit or its undo restoring its rows' selection): the
    // next frame puts the system caret there.
    FRepositionCaret = true;
  }
  FCaretSet.NoteSelectionDrawn();
  if (bRedraw) Invalidate();
  SelectionChanged();
}

void TQvCustomMemo::SetSelectionSilent(int StartX, int StartY, int EndX, int EndY) {
  FCaretSet.SetSelection(StartX, StartY, EndX, EndY);
}

void TQvCustomMemo::GetSelection(int& StartX, int& StartY, int& EndX, int& EndY) const {
  StartX = FCaretSet.SelStartX;
  StartY = FCaretSet.SelStartY;
  EndX = FCaretSet.SelEndX;
  EndY = FCaretSet.SelEndY;
}

int TQvCustomMemo::GetSelStart() const {
  if (FClosing || !FLines || FLines->GetCount() == 0) return 0;
  return static_cast<int>(OffsetOf(*FLines, FCaretSet.SelStartX, FCaretSet.SelStartY));
}

int TQvCustomMemo::GetSelLength() const {
  if (FClosing || !FLines || FLines->GetCount() == 0 || !HasSelection()) return 0;
  return static_cast<int>(OffsetOf(*FLines, FCaretSet.SelEndX, FCaretSet.SelEndY) -
                          OffsetOf(*FLines, FCaretSet.SelStartX, FCaretSet.SelStartY));
}

void TQvCustomMemo::SetSelStart(int Value) {
  int x = 0, y = 0;
  PosFromText(Value, x, y);
  FCaretSet.CollapseTo(x, y);
  Invalidate();
}

void TQvCustomMemo::SetSelLength(int Value) {
  int x = 0, y = 0;
  PosFromText(static_cast<int64_t>(GetSelStart()) + Value, x, y);
  // The caret goes with the active end, so that a following Shift move extends from there.
  FCaretSet.ExtendTo(x, y);
  Invalidate();
}

std::wstring TQvCustomMemo::GetSelText() const {
  if (FClosing || !FLines || FLines->GetCount() == 0 || !HasSelection()) return std::wstring();
  // The block as a rectangle: a copied block pastes back as the same block.
  if (FColumnMode) return const_cast<TQvCustomMemo*>(this)->GetColumnSelText();
  int x1 = std::max(FCaretSet.SelStartX, 0), y1 = std::max(FCaretSet.SelStartY, 0);
  int x2 = std::max(FCaretSet.SelEndX, 0), y2 = std::max(FCaretSet.SelEndY, 0);
  OrderSelection(x1, y1, x2, y2, false);
  return FLines->GetText(y1, y2, x1 + 1, x2, FBinaryMode, false, false, false);
}

bool TQvCustomMemo::IsInSelection(int X, int Line) const {
  if (!HasSelection() || X < 0 || X > WLineLength(Line)) return false;
  int x1 = FCaretSet.SelStartX, y1 = FCaretSet.SelStartY, x2 = FCaretSet.SelEndX, y2 = FCaretSet.SelEndY;
  OrderSelection(x1, y1, x2, y2, false);
  if (Line < y1 || Line > y2) return false;
  if (y1 == y2) return x1 <= X && X <= x2;
  if (Line == y1) return X >= x1;
  if (Line == y2) return X <= x2;
  return true;
}

void TQvCustomMemo::SetSelStartPos(int line, int col, int length) {
  if (!FLines || line < 0 || line >= FLines->GetCount()) return;
  const int x = ToRealCursorPos(line, col, std::wstring());
  FCaretSet.SetSelection(x, line, x + length, line);
  // Like a find: the found text is brought towards the middle of the view.
  const bool oldFindScroll = FFindScroll;
  FFindScroll = true;
  SetCurY(line);
  SetCurX(FCaretSet.SelEndX);
  FFindScroll = oldFindScroll;
  FCaretSet.NoteSelectionDrawn();
  Invalidate();
}

int TQvCustomMemo::GetSelectionLength(bool bIncludeCRLF, bool bRealCRLF) const {
  if (FClosing || !FLines) return 0;
  return FLines->SelectionLength(const_cast<TQvCustomMemo*>(this), bIncludeCRLF, bRealCRLF);
}

int TQvCustomMemo::GetSelectionRanges(TStrings& ls) {
  ls.Clear();
  if (!CanCopy()) return 0;
  auto add = [&ls](int first, int last) {
    ls.Add(std::to_wstring(first) + L"=" + std::to_wstring(last));
    return std::abs(last - first) + 1;
  };
  if (MultiCursorActive()) {
    int rows = 0;
    for (const TMultiCursorPos& c : FCaretSet.MultiCursors) rows += add(c.aSelStartY, c.aSelEndY);
    return rows;
  }
  return add(std::min(FCaretSet.SelStartY, FCaretSet.SelEndY), std::max(FCaretSet.SelStartY, FCaretSet.SelEndY));
}

void TQvCustomMemo::ApplyChange(const std::wstring& newText, const TLSPRange& range) {
  int sx = static_cast<int>(range.start.character), sy = static_cast<int>(range.start.line);
  int ex = static_cast<int>(range.end.character), ey = static_cast<int>(range.end.line);
  GetWrappedPos(sx, sy);
  GetWrappedPos(ex, ey);
  SetSelection2(sx, sy, ex, ey, false, false);
  SetSelText(newText);
}

void TQvCustomMemo::ClearLineAndBraces(bool ARedraw) {
  if (!FHighlightBracesWhenInside) {
    FLeftBrace = TBracePoint{-1, -1, 0};
    FRightBrace = TBracePoint{-1, -1, 0};
    FAlines.fill(-1);
  }
  if (ARedraw) Invalidate();
}

// The line store's host service: the caret fields set without clamping or notification.
void TQvCustomMemo::SetCaretFields(int X, int Y) {
  SetTextCursorValues(X, Y);
  // Set without being shown (whole-document rewrites put the caret back this way): the next
  // frame puts the system caret there.
  FRepositionCaret = true;
}

// An undo or redo puts rows back exactly as they were, blanks included.
bool TQvCustomMemo::TrailingTrimHeld() const {
  return FTrailingTrimHeld > 0 || (FUndoList && FUndoList->GetIsPerforming());
}

// Only a row edited since the last save loses its blanks: a row the user merely passes over is
// left as the file had it, so moving through a document never modifies it.
void TQvCustomMemo::RemoveTrailing(int line) {
  if (!FLines || line < 0 || line >= FLines->GetCount()) return;
  {
    TAttributeRef a = FLines->GetLineAttribute(line);
    if (!a->GetChanged() || a->GetChangeSaved()) return;
  }
  const std::wstring removed = FLines->RemoveTrailingBlanks(line, false);
  if (removed.empty()) return;
  ChangeLineHistory(line);
  InvalidateLine(line);
  if (FUndoList) FUndoList->Add(std::make_unique<TRemoveTrailingUndo>(this, FCaretSet.CurX, line, removed));
}
