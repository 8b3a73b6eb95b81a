// Deleting: the Delete key and Backspace, words left and right, the stream selection with and
// without undo, whole lines. Each keeps bookmarks, line marks and word-wrap continuation rows
// consistent and records one undo step per deletion; consecutive character deletions merge in
// the undo list.
#include <algorithm>
#include <string>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "platform/Win.h"

namespace {

// Characters that may start or continue a cluster of several code units.
bool MayCluster(wchar_t c) { return c >= 0x300; }

}  // namespace

void TQvCustomMemo::DeleteChar(int OldX, int OldY) {
  if (FReadOnly || !Editable() || !FLines) return;
  if (FSyncEdit) {  // synchronised editing: every occurrence loses the character
    SyncDeleteChar();
    return;
  }
  const bool forward = OldX < 0;
  if (FColumnMode && FCaretSet.SelStartY != FCaretSet.SelEndY) {
    // A block over several rows loses its width, or in a block of no width one character in
    // every row.
    DeleteColSelection({.Repaint = true, .Undo = true, .DelChar = !CanCopy(), .BackSpace = !forward});
    return;
  }
  if (forward) {
    OldX = FCaretSet.CurX;
    OldY = FCaretSet.CurY;
  }
  TMemoHaltWorker halt(*this);
  auto undo = std::make_unique<TDeleteCharUndo>();
  undo->SetIsBackspace(!forward);
  {
    TMemoRefreshFlag quiet(*this, false);
    ClearSelection(true);
    const int row = FCaretSet.CurY;
    const int x = FCaretSet.CurX;
    const std::wstring line = FLines->Get(row);
    const int len = static_cast<int>(line.size());

    if (x < len) {
      // A cluster of several code units (a surrogate pair, a character with combining marks)
      // goes as one.
      int q = x + 1;
      if (IS_HIGH_SURROGATE(line[static_cast<size_t>(x)]) && q < len && IS_LOW_SURROGATE(line[static_cast<size_t>(q)]))
        q = x + 2;
      else if (MayCluster(line[static_cast<size_t>(x)]) || (q < len && MayCluster(line[static_cast<size_t>(q)])))
        q = NextCursorStop(x + 1, false, row);
      if (q - x > 1) {
        SetSelectionSilent(x, row, q, row);
        DeleteSelection({.Undo = true});
        return;
      }
      // The character may have opened or closed a comment or string. A row laid out in
      // continuation rows is wrapped again and the states from it down are recomputed; any
      // other row is left to InvalidateLine below, as a typed character is: it compares the
      // row's new end state with the stored one and restyles the rows below only down to
      // where the state stops changing.
      const bool wraps = FWordWrap || (FForceWrap && len >= FForcewrapLength);
      if (wraps || FBinaryMode) ClearLineStylesFrom(row);
      FLines->DeleteAt(row, x + 1, 1);
      if (wraps && !FBinaryMode) ClearLineStylesFrom(row);
      ChangeLineHistory(row);
      undo->SetUndoData(this, OldX, OldY, x, row, std::wstring(1, line[static_cast<size_t>(x)]), false);
      FUndoList->Add(std::move(undo));
      if (wraps)
        InvalidateWrap(row, row, false, true, true);
      else
        InvalidateLine(row);
      return;
    }

    const bool hasNext = row + 1 < FLines->GetCount();
    if (!hasNext || !(OldX == 0 || (forward && OldX >= len))) return;

    // A closed fold at the break is opened first, so that no hidden row is joined blindly.
    if (forward && (IsClosedNode(row) || IsClosedRegion(row) || FLines->GetHiddenLine(row + 1))) {
      OpenNode(row, true);
      OpenRegion(row, true);
      for (int r = row + 1; r < FLines->GetCount() && FLines->GetHiddenLine(r); ++r) SetHiddenLine(r, false);
    }

    TMemoLinesDetached detached(*this);
    if ((FWordWrap || FForceWrap) && FLines->GetLineAttribute(row + 1)->GetWrapped()) {
      // No line break lies between a row and its continuation: the character on the other
      // side of the boundary goes.
      FLines->CopyLineTo(row + 1, row);
      FLines->DeleteSilent(row + 1, false);
      const int at = forward ? len : len - 1;
      if (at >= 0 && at < FLines->GetLineLength(row)) {
        const wchar_t c = FLines->Get(row)[static_cast<size_t>(at)];
        FLines->DeleteAt(row, at + 1, 1);
        undo->SetUndoData(this, OldX, OldY, at, row, std::wstring(1, c), false);
        ChangeLineHistory(row);
        FUndoList->Add(std::move(undo));
        if (!forward) FCaretSet.SetCaretColumn(at);
      }
      InvalidateWrap(row, row, false, true, true);
    } else {
      // The break that goes, as the step records it: the document of mixed breaks gets the
      // same break back on undo.
      std::wstring joinedBreak = L"\r";
      {
        const std::unique_ptr<TAttribute> after = FLines->GetLineAttributeObject(row + 1);
        const bool cr = after->GetLinefeedCR(), lf = after->GetLinefeedLF();
        if (lf && !cr) joinedBreak = L"\n";
        if (cr && !lf) joinedBreak = std::wstring(1, TDeleteCharUndo::kLoneCR);
      }
      const bool blank = FLines->IsLineBlank(row);
      undo->KeepJoinedLine(*FLines, row, blank);
      std::wstring joined = line;
      if (len < OldX && forward) joined.append(static_cast<size_t>(OldX - len), L' ');
      FLines->SetAt(row, joined);
      FLines->CopyLineTo(row + 1, row);
      {
        TMonitorGuard guard(FLines->GetLock());
        TAttribute& cur = *FLines->GetLineAttribute(row);
        TAttribute& next = *FLines->GetLineAttribute(row + 1);
        if (next.Bookmark < 0 && cur.Bookmark >= 0) next.Bookmark = cur.Bookmark;
        if (blank) {
          // A blank row takes the marks of the row it swallows, but keeps its own line break.
          const bool cr = cur.GetLinefeedCR(), lf = cur.GetLinefeedLF(), hidden = cur.GetHidden();
          cur = next;
          cur.SetLinefeedCR(cr);
          cur.SetLinefeedLF(lf);
          cur.SetValue(2, hidden);
        }
      }
      FLines->DeleteSilent(row + 1, false);
      ChangeLineHistory(row);
      undo->SetUndoData(this, OldX, OldY, x, row, joinedBreak, false);
      undo->SetFilled(static_cast<int>(joined.size()) - len);
      FUndoList->Add(std::move(undo));
      ClearLineStylesFrom(std::max(OldY - 1, 0));
      if (FWordWrap || FForceWrap) InvalidateWrap(row, row, false, true, true);
      FCaretSet.SetCaretColumn(x);
    }
  }
  UpdateInvalidate = true;
  InvalidateCounter = 0;
  LinesChanged(false, false, true);
  Invalidate();
}

void TQvCustomMemo::Backspace() {
  if (FReadOnly || !Editable() || !FLines) return;
  TMemoKeepTrailing keep(*this);
  if (FSyncEdit) {
    // Synchronised editing: one column left inside the row, then the character right of it.
    if (FCaretSet.CurX == 0) return;
    MoveCursor(-1, 0, 0);
    SyncDeleteChar();
    return;
  }
  if (HasSelection() && !FColumnMode) {
    DeleteSelection({.Repaint = true, .Undo = true});
    return;
  }
  if (FColumnMode && FCaretSet.SelStartY != FCaretSet.SelEndY) {
    // The block's width, or in a block of no width the character before its column per row.
    DeleteColSelection({.Repaint = true, .Undo = true, .DelChar = !CanCopy(), .BackSpace = true});
    return;
  }
  const int oldX = FCaretSet.CurX, oldY = FCaretSet.CurY;
  {
    TFlagScope backspace(FBackSpace);
    TFlagScope moveXY(FMoveCaretXY);
    FHideCaret = true;
    ShowCaret(false);
    MoveCursor(-1, 0, 0);
  }
  // Never between the two halves of a surrogate pair.
  if (FCaretSet.CurY == oldY && FCaretSet.CurX > 0 && FCaretSet.CurX < WLineLength(FCaretSet.CurY) &&
      IS_LOW_SURROGATE(WCharAt(FCaretSet.CurY, FCaretSet.CurX + 1)) &&
      IS_HIGH_SURROGATE(WCharAt(FCaretSet.CurY, FCaretSet.CurX)))
    FCaretSet.SetCaretColumn(FCaretSet.CurX - 1);
  FHideCaret = false;
  if (FCaretSet.CurX == oldX && FCaretSet.CurY == oldY) {
    ShowCaret(true);
    return;
  }
  if (FCaretSet.CurY != oldY || oldX - FCaretSet.CurX < 2) {
    DeleteChar(oldX, oldY);
  } else {
    SetSelectionSilent(FCaretSet.CurX, FCaretSet.CurY, oldX, oldY);
    DeleteSelection({.Undo = true});
    InvalidateLine(FCaretSet.CurY);
  }
  ShowCaret(true);
  ClearSelection(false);
}

void TQvCustomMemo::DeleteWordLeft() {
  if (FReadOnly || !Editable()) return;
  TMemoKeepTrailing keep(*this);
  MoveCursor(-1, 0, ssShift | ssCtrl);
  DeleteSelection({.Repaint = true, .Undo = true});
}

void TQvCustomMemo::DeleteWordRight() {
  if (FReadOnly || !Editable()) return;
  TMemoKeepTrailing keep(*this);
  MoveCursor(1, 0, ssShift | ssCtrl, false, true, false);
  DeleteSelection({.Repaint = true, .Undo = true});
}

void TQvCustomMemo::DeleteSelection(const TDeleteOptions& Options) {
  if (FReadOnly || !Editable() || FSyncEdit || !FLines || !HasSelection()) return;
  const int count = FLines->GetCount();
  if (count == 0 || std::min(FCaretSet.SelStartY, FCaretSet.SelEndY) < 0 ||
      std::max(FCaretSet.SelStartY, FCaretSet.SelEndY) >= count) {
    SetSelectionSilent(0, 0, 0, 0);
    return;
  }
  int sx = std::max(FCaretSet.SelStartX, 0), sy = FCaretSet.SelStartY, ex = std::max(FCaretSet.SelEndX, 0),
      ey = FCaretSet.SelEndY;
  OrderSelection(sx, sy, ex, ey, false);
  // The part of a selection in virtual space holds no text: undo puts the text back where it
  // really was.
  sx = std::min(sx, FLines->GetLineLength(sy));
  ex = std::min(ex, FLines->GetLineLength(ey));

  // The first bookmark or line mark among the deleted rows stays with the joined row.
  int8_t bookmark = -1;
  bool linemark = false;
  for (int r = sy; r <= ey; ++r) {
    TAttributeRef a = FLines->GetLineAttribute(r);
    if (a->Bookmark >= 0) {
      bookmark = a->Bookmark;
      break;
    }
    if (a->GetLinemark()) {
      linemark = true;
      break;
    }
  }

  TMemoHaltWorker halt(*this);
  // Deleted rows come out of any fold they were hidden in.
  for (int r = sy; r <= ey; ++r)
    if (FLines->GetHiddenLine(r)) SetHiddenLine(r, false);

  std::unique_ptr<TDeleteBufUndo> undo;
  // A selection wholly in virtual space takes no text away: no step, or undo would need one
  // press more that changes nothing.
  if (Options.Undo && !(sy == ey && sx == ex)) {
    undo = std::make_unique<TDeleteBufUndo>();
    undo->SetSelection(this, sx, sy, ex, ey);
    undo->KeepLineMarks(*FLines, sy + 1, ey);
    undo->SetDragDrop(FSetDropUndo);
    undo->SetUndoData(this, FCaretSet.CurX, FCaretSet.CurY, sx, sy, L"#", false);
    undo->SetUnicodeText(FLines->GetText(sy, ey, sx + 1, ex, FBinaryMode, false, false, false));
  }
  {
    TMemoRefreshFlag quiet(*this, false);
    const std::wstring first = FLines->Get(sy), last = FLines->Get(ey);
    const size_t head = std::min(static_cast<size_t>(sx), first.size());
    const size_t rest = std::min(static_cast<size_t>(ex), last.size());
    FLines->Put(sy, first.substr(0, head) + last.substr(rest));
    if (!Options.KeepCaret) {
      FCaretSet.SetCaretRow(sy);
      if (FHexView)
        FCaretSet.SetCaretColumn(sx);
      else
        SetCurX(sx);
      FCaretSet.SetCaretColumn(sx);
    } else if (Options.MultiDelete) {
      FCaretSet.PlaceCaret(sx, sy);
    }
    {
      TMemoLinesDetached detached(*this);
      ClearSelection(Options.Repaint);
      FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
      const bool wrapped = FLines->GetLineAttribute(sy)->GetWrapped();
      if (ey > sy) FLines->DeleteLinesSilent(sy + 1, ey, false);
      FLines->GetLineAttribute(sy)->SetWrapped(wrapped);
    }
    ChangeLineHistory(sy);
    LinesDeleted(ey - sy);
    if (!Options.MultiDelete) SelectionChanged();
    TAttributeRef a = FLines->GetLineAttribute(sy);
    a->Bookmark = bookmark;
    if (linemark) a->SetLinemark(true);
    if (undo) FUndoList->Add(std::move(undo));
    if (Options.MultiDelete) return;
    if ((FWordWrap || FForceWrap) && Options.Repaint) InvalidateWrap(sy, sy, false, true, true);
    if (Options.Repaint) {
      FUpdate = true;
      ClearLineStylesFrom(std::max(sy - 1, 0));
      Invalidate();
      FUpdate = false;
    }
  }
  LinesChanged(Options.Repaint, false, true);
  // An undo or redo that puts text back through here is no command of the user's.
  if (!FUndoList || !FUndoList->GetIsPerforming()) RecordStep(cmdDeleteSelection, 0, std::wstring());
}

void TQvCustomMemo::DeleteSelectionSilent() {
  if (FReadOnly || !Editable() || FSyncEdit || !FLines || !HasSelection()) return;
  int sx = std::max(FCaretSet.SelStartX, 0), sy = FCaretSet.SelStartY, ex = std::max(FCaretSet.SelEndX, 0),
      ey = FCaretSet.SelEndY;
  OrderSelection(sx, sy, ex, ey, false);
  if (sy < 0 || ey >= FLines->GetCount()) return;
  TMemoHaltWorker halt(*this);
  TMemoLinesDetached detached(*this);
  const std::wstring first = FLines->Get(sy), last = FLines->Get(ey);
  const size_t head = std::min(static_cast<size_t>(sx), first.size());
  const size_t rest = std::min(static_cast<size_t>(ex), last.size());
  FLines->Put(ey, first.substr(0, head) + last.substr(rest));
  // The joined row keeps the last row's attributes and the first row's wrap state.
  const bool wrapped = FLines->GetLineAttribute(sy)->GetWrapped();
  if (ey > sy) FLines->DeleteLinesSilent(sy, ey - 1, false);
  FLines->GetLineAttribute(sy)->SetWrapped(wrapped);
  ChangeLineHistory(sy);
  if (FHtml || FXML) SetUpdateCodeExplorerTags(true);
}

bool TQvCustomMemo::DeleteLine(int index) {
  if (FReadOnly || !Editable() || FSyncEdit || !FLines || FLines->GetCount() == 0) return false;
  const int caretX = FCaretSet.CurX;
  const bool sel = HasSelection();
  if (!sel && index < 0) {
    index = FCaretSet.CurY;
    FCaretSet.SetCaretColumn(0);
  }
  TMemoHaltWorker halt(*this);
  auto undo = std::make_unique<TDeleteLineUndo>();
  std::wstring text;
  int first = 0, last = 0;
  const int count = FLines->GetCount();
  {
    TMemoLinesDetached detached(*this);
    if (sel && index < 0) {
      int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
      OrderSelection(sx, sy, ex, ey, false);
      sy = std::clamp(sy, 0, count - 1);
      ey = std::clamp(ey, 0, count - 1);
      sx = 0;
      if (ex == 0 && ey > sy) --ey;
      while (sy > 0 && FLines->GetLineAttribute(sy)->GetWrapped()) --sy;
      while (ey + 1 < count && FLines->GetLineAttribute(ey + 1)->GetWrapped()) ++ey;
      ex = FLines->GetLineLength(ey);
      undo->SetSelection(this, sx, sy, ex, ey);
      text = FLines->GetText(sy, ey, 1, ex, FBinaryMode, false, false, false);
      first = sy;
      last = ey;
      FCaretSet.SetCaretRow(first);
      FCaretSet.SetCaretColumn(0);  // the caret's own row is gone
    } else {
      index = std::clamp(index, 0, count - 1);
      first = index;
      while (first > 0 && FLines->GetLineAttribute(first)->GetWrapped()) --first;
      last = index;
      while (last + 1 < count && FLines->GetLineAttribute(last + 1)->GetWrapped()) ++last;
      text = FLines->GetText(first, last, 1, FLines->GetLineLength(last), FBinaryMode, false, false, false);
      // Rows of one logical line join without a break.
      std::wstring joined;
      for (int r = first; r <= last; ++r) joined += FLines->Get(r);
      text = joined;
    }
    // The breaks on either side of the rows, as the rows record them: a document of mixed
    // breaks gets them back on undo. The top row's too, though no text shows it: a sort that
    // put the row there takes it down again with that break before it.
    auto breakBefore = [&](int row) -> std::wstring {
      if (row < 0 || row >= count) return std::wstring();
      const std::unique_ptr<TAttribute> a = FLines->GetLineAttributeObject(row);
      const bool cr = a->GetLinefeedCR(), lf = a->GetLinefeedLF();
      return cr && !lf ? L"\r" : lf && !cr ? L"\n" : L"\r\n";
    };
    undo->SetBreaks(breakBefore(first), breakBefore(last + 1));
    undo->KeepLineMarks(*FLines, first, last);
    // Removing every row leaves one empty row, which the undo step must fill rather than add to.
    const bool emptied = first == 0 && last == count - 1;
    undo->SetAllLines(emptied);
    if (emptied) {
      if (last > first) FLines->DeleteLinesSilent(first + 1, last, false);
      FLines->Put(0, std::wstring());
      ChangeLineHistory(0);
    } else {
      FLines->DeleteLinesSilent(first, last, false);
    }
  }
  // The caret first comes back into the rows that are left: the cleared selection stands on it.
  const int lastRow = FLines->GetCount() - 1;
  if (FCaretSet.CurY > lastRow) FCaretSet.SetCaretRow(lastRow);
  if (!FNoUpdate) ClearSelection(true);
  undo->SetUndoData(this, caretX, first, FCaretSet.CurX, FCaretSet.CurY, text, false);
  FUndoList->Add(std::move(undo));
  if (!FNoUpdate && FCaretSet.CurY > lastRow) SetTextCursor(0, lastRow, true);
  ChangeLineHistory(std::min(first, lastRow));
  LinesChanged(false, false, true);
  if (!FNoUpdate) {
    ClearLineStylesFrom(std::min(first, lastRow));
    InvalidateLines(first, -1);
  }
  return true;
}

bool TQvCustomMemo::DeleteCurrentLine() {
  if (FReadOnly || FSyncEdit || IsClosedNode(FCaretSet.CurY) || IsClosedRegion(FCaretSet.CurY)) return false;
  const bool deleted = DeleteLine(-1);
  RecordStep(cmdDeleteLine, 0, std::wstring());
  return deleted;
}
