// Dropping dragged text: a move or a copy of a selection to a client point, within one editor
// or from another. Within one editor the deletion and the insertion are one undo step (the
// undo list pairs them); between two editors each keeps its own step, so undoing in one never
// reaches into the other's earlier edits.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"

void TQvCustomMemo::DropText(int x, int Y, bool bDel, TQvCustomMemo* SourceMemo, const std::wstring& srcText) {
  if (FReadOnly || !FLines) return;
  TQvCustomMemo* src = SourceMemo ? SourceMemo : this;
  const bool same = src == this;
  int sx = src->FCaretSet.SelStartX, sy = src->FCaretSet.SelStartY, ex = src->FCaretSet.SelEndX,
      ey = src->FCaretSet.SelEndY;
  OrderSelection(sx, sy, ex, ey, false);
  // A selected closed fold head carries its folded rows along.
  if (ey == sy && src->FLines && sy < src->FLines->GetCount() && ex >= src->WLineLength(sy)) {
    const TAttribute& a = *src->FLines->GetLineAttribute(sy);
    if ((a.GetNodeHead() && a.GetNodeClosed()) || (a.GetRgn_Begin() && a.GetRgn_Closed())) {
      int end = src->GetNodeEndFromTopLine(sy, false);
      if (end <= sy || end >= src->FLines->GetCount()) end = src->FLines->GetCount() - 1;
      ey = end;
      ex = src->WLineLength(end);
      src->SetSelectionSilent(sx, sy, ex, ey);
    }
  }
  // Only a move inside one editor pairs its two undo steps; both flags are cleared on every
  // way out, or the next ordinary deletion would be paired with whatever precedes it.
  struct TDropFlags {
    TQvCustomMemo* a;
    TQvCustomMemo* b;
    ~TDropFlags() { a->FSetDropUndo = b->FSetDropUndo = false; }
  } flags{this, src};
  src->FSetDropUndo = FSetDropUndo = same && bDel;

  const std::wstring text = srcText.empty() ? src->GetSelText() : srcText;
  const int len = static_cast<int>(text.size());
  if (text.empty()) return;
  SelectionMouseDown(TMouseButton::mbLeft, 0, false, x, Y);
  FCaretSet.PlaceCaret(std::max(FCaretSet.CurX, 0), std::max(FCaretSet.CurY, 0));

  if (bDel) {
    const int top = std::min(src->GetTopLine(), sy);
    int p1 = 0, p2 = 0;
    src->TextPosFromXY(sx, sy, top, p1);
    src->TextPosFromXY(src->FCaretSet.CurX, src->FCaretSet.CurY, top, p2);
    src->SetSelectionSilent(sx, sy, ex, ey);
    src->FCaretSet.PlaceCaret(ex, ey);
    // Dropped inside the dragged text itself: nothing moves.
    if (same && p1 < p2 && p2 < p1 + len) return;
    if (src->FColumnMode)
      src->DeleteColSelection({.Undo = true});
    else
      src->DeleteSelection({.Undo = true, .KeepCaret = true});
    if (same) {
      // A block's text holds a line break between its rows that the deletion did not remove.
      if (p1 < p2) p2 -= src->FColumnMode ? len - 2 * (ey - sy) : len;
      int line = 0, col = 0;
      LineColFromCharPos(p2, top, line, col);
      FCaretSet.PlaceCaret(col, line);
      ClearSelection(false);
    }
    if (!same) src->Invalidate();
  }
  if (FColumnMode)
    SetColSelText(text, {.Undo = true, .Select = true, .DropMoveText = same && bDel});
  else
    InsertSelection(text, {.DragDrop = same && bDel, .MoveCursor = true});
  SetModified(true);
}
