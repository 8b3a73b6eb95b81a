// The commands over whole lines, indentation and marked rows, each guarded as a command that
// changes text (read-only, comparison mode and hex view refuse it), and the navigation over
// marked rows, the line mark, the change history and going back and forth in the undo history.
#include <algorithm>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Exception.h"
#include "platform/Forms.h"

namespace {

// The hourglass for a guard's life.
class THourGlass {
 public:
  THourGlass() : FOld(Screen ? Screen->GetCursor() : crDefault) {
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~THourGlass() {
    if (Screen) Screen->SetCursor(FOld);
  }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;

 private:
  TCursor FOld;
};

// Whole lines selected with Shift+Down or Shift+Alt+L end at column 0 of the line after them,
// which the user did not mean to move or join: the selection's end goes back to the end of the
// line before, as deleting and indenting lines leave such a line out. Only the commands do this;
// the undo steps keep the block's own selection, whose last line may be empty (column 0 too).
void LeaveOutLineAtSelectionEnd(TQvMemo& m) {
  if (m.GetMultiEditMode() || !m.HasSelection()) return;
  TQvMemoStrings* lines = m.GetLines();
  int ax = 0, ay = 0, cx = 0, cy = 0;  // the anchor and the caret's end
  m.GetSelection(ax, ay, cx, cy);
  const bool caretLater = cy > ay || (cy == ay && cx > ax);
  int& x = caretLater ? cx : ax;
  int& y = caretLater ? cy : ay;
  if (x != 0 || y <= (caretLater ? ay : cy) || y >= lines->GetCount() || lines->IsLineWrapped(y)) return;
  --y;
  x = lines->GetLineLength(y);
  m.SetSelection2(ax, ay, cx, cy, false, false);
}

}  // namespace

// ---- Lines and indentation ---------------------------------------------------------------------------

void TQvMemo::acnMoveLinesUp() {
  if (!CommandAllowed(cgHex | cgReadOnly | cgDiff)) return;
  LeaveOutLineAtSelectionEnd(*this);
  if (FMultiEditMode)
    MultiEditMoveLinesUp();
  else
    MoveLinesUp();
  RecordMacroStep(cmdMoveLinesUp);
}

void TQvMemo::acnMoveLinesDown() {
  if (!CommandAllowed(cgHex | cgReadOnly | cgDiff)) return;
  LeaveOutLineAtSelectionEnd(*this);
  if (FMultiEditMode)
    MultiEditMoveLinesDown();
  else
    MoveLinesDown();
  RecordMacroStep(cmdMoveLinesDown);
}

void TQvMemo::acnJoinLines(bool bNoSpace) {
  if (!CommandAllowed(cgRDHM)) return;
  LeaveOutLineAtSelectionEnd(*this);
  JoinLines(false, bNoSpace, false, true, false);
  RecordMacroStep(cmdJoinLines);
}

void TQvMemo::acnSplitLines() {
  if (!CommandAllowed(cgRDHM)) return;
  SplitLines(false, 0, false);
  RecordMacroStep(cmdSplitLines);
}

void TQvMemo::acnRemoveTrailingBlankLines() {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  DeleteTrailingBlankLines(false);
}

void TQvMemo::acnIndent() {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  if (FColumnMode)
    InsertChar(L'\t');
  else if (FMultiEditMode)
    MultiEditIndent();
  else
    IndentSelectedBlock(false);
}

void TQvMemo::acnUnIndent() {
  if (!CommandAllowed(cgHex | cgReadOnly | cgDiff)) return;
  if (FColumnMode)
    MoveCursor(-1, 0, ssCtrl);
  else if (FMultiEditMode)
    MultiEditUnIndent();
  else
    UnIndentSelectedBlock(false);
}

// ---- Marked rows -------------------------------------------------------------------------------------

void TQvMemo::acnBookmarkDuplicatedLines() {
  if (!CommandAllowed(cgRDHM)) return;
  THourGlass wait;
  MarkDuplicatedLines();
}

void TQvMemo::acnClearBookmarks() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines) return;
  for (int r = 0; r < lines->GetCount(); ++r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    // Rows without a mark keep their shared attribute: nothing to clear there.
    if (!a.GetLinemark() && a.Bookmark < 0) continue;
    TAttribute* w = GetLineAttributes(r);
    w->SetLinemark(false);
    w->Bookmark = -1;
    w->BookmarkOffset = -1;
  }
  for (int i = 0; i <= 9; ++i) SetBookmarkListValue(i, false);
  FBookmarksModified = true;
  InvalidateNodes(true, -1, -1);
  DrawAnnotationLine(-1);
}

void TQvMemo::acnCopyBookmarkedLines() { CopyBookmarkedLines(); }

void TQvMemo::acnCutBookmarkedLines() {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  CopyBookmarkedLines();
  DeleteBookmarkedLines();
}

void TQvMemo::acnDelBookmarkedLines() {
  if (!CommandAllowed(cgRDHM)) return;
  DeleteBookmarkedLines();
}

// ---- Navigation over marked rows ----------------------------------------------------------------------

namespace {
bool IsMarked(const TAttribute& a) { return a.GetLinemark() || a.Bookmark >= 0; }
}  // namespace

void TQvMemo::GotoMarkedRow(bool bDown) {
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines ? lines->GetCount() : 0;
  if (count > 0) {
    const int cur = std::clamp(FCaretSet.CurY, 0, count - 1);
    // Every row once, starting beside the caret and wrapping at the document's end; the caret's
    // own row comes last.
    for (int n = 1; n <= count; ++n) {
      const int r = bDown ? (cur + n) % count : ((cur - n) % count + count) % count;
      if (!IsMarked(lines->ReadLineAttribute(r))) continue;
      const bool old = FFindScroll;
      FFindScroll = true;
      try {
        SetTextCursor(0, r, true);
      } catch (...) {
        FFindScroll = old;
        throw;
      }
      FFindScroll = old;
      break;
    }
  }
  RecordMacroStep(bDown ? cmdGotoNextBookmark : cmdGotoPrevBookmark);
}

void TQvMemo::NextBookmark() { GotoMarkedRow(true); }
void TQvMemo::PreviousBookmark() { GotoMarkedRow(false); }

void TQvMemo::SetLinemark() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || FCaretSet.CurY < 0 || FCaretSet.CurY >= lines->GetCount()) return;
  const int row = GetWrapStartLine(FCaretSet.CurY);
  const int number = lines->ReadLineAttribute(row).Bookmark;
  if (number >= 0 && number <= 9) SetBookmark(row, number);
  FBookmarksModified = true;
  TAttribute* a = GetLineAttributes(row);
  a->SetLinemark(!a->GetLinemark());
  DrawAnnotationLine(row);
  InvalidateNodes(true, -1, -1);
}

void TQvMemo::ClearUndoRedoAndLineHistory() {
  ClearAndSetModified(true, false);
  TQvMemoStrings* lines = GetInternalLines();
  if (lines)
    for (int r = 0; r < lines->GetCount(); ++r) {
      const TAttribute& a = lines->ReadLineAttribute(r);
      if (!a.GetChanged() && !a.GetChangeSaved() && a.ChangeHistory == 0) continue;
      TAttribute* w = GetLineAttributes(r);
      w->SetChanged(false);
      w->SetChangeSaved(false);
      w->ChangeHistory = 0;
    }
  Invalidate();
}

void TQvMemo::RevertTo(int Pos) {
  TQvUndoList* list = GetInternalUndoList();
  if (!list) return;
  const bool wasLocked = GetNoUpdate();
  SetNoUpdate(true);
  struct TUnlock {
    TQvMemo& M;
    bool Was;
    ~TUnlock() { M.SetNoUpdate(Was); }
  } unlock{*this, wasLocked};
  // A step that does not move the position (the list ended, or a failed step emptied it) ends
  // the walk: the position asked for cannot be reached.
  while (list->GetPos() < Pos) {
    const int before = list->GetPos();
    Undo();
    if (list->GetPos() <= before) break;
  }
  while (list->GetPos() > Pos) {
    const int before = list->GetPos();
    Redo();
    if (list->GetPos() >= before) break;
  }
}

// ---- Numbered bookmarks --------------------------------------------------------------------------------

void TQvMemo::GotoBookmark(int index) {
  if (static_cast<unsigned>(index) > 9) throw Exception(L"Invalid bookmark index");
  TQvMemoStrings* lines = GetInternalLines();
  int row = -1;
  if (lines && GetBookmarkListValue(index))
    for (int r = 0; r < lines->GetCount(); ++r)
      if (lines->ReadLineAttribute(r).Bookmark == index) {
        row = r;
        break;
      }
  if (row >= 0) {
    const int offset = lines->ReadLineAttribute(row).BookmarkOffset;
    if (offset >= 0) {
      SetTopLine(row - offset);
    } else {
      const int visible = GetVisibleRowMax();
      if (row < GetTopLine() || row > GetTopLine() + visible) SetTopLine(std::max(0, row - visible / 2));
    }
    // A closed fold around the row opens first.
    const int head = FindNearestNodeLine(row, 2);
    if (head >= 0) {
      const TAttribute& h = lines->ReadLineAttribute(head);
      if (h.GetNodeClosed() || h.GetSelNodeClosed()) OpenNode(head, true, true, false);
    }
    ResetLeftCol();
    SetTextCursor(0, row, true);
  }
  RecordMacroStep(cmdGotoNumberedBookmark, index);
}
