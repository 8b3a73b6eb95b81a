// The change marks of the lines a step takes out and brings back, and of the rows a step keeps.
//
// A row's mark is a count stepped once by every change of the row and once back by every undo
// (QvMemo.Attributes.cpp). A line that a command takes out (joined into another, deleted) loses
// its mark with its row; the step keeps it and its undo gives it back to the line it brings
// back. A row the command keeps is stepped back as many times as the command stepped it, not as
// often as the primitives the undo puts text back with happen to flag it.
#include <algorithm>

#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndo.h"
#include "memo/undo/QvMemoUndoEditor.h"

TUndoRowMark RowMarkOf(const TQvMemoStrings& Lines, int row) {
  if (row < 0 || row >= Lines.GetCount()) return TUndoRowMark();
  TMonitorGuard guard(Lines.GetLock());
  const TAttribute& a = Lines.ReadLineAttribute(row);
  return {a.ChangeHistory, a.ChangeLastSavedAt, a.GetChanged(), a.GetChangeSaved()};
}

void PutRowMark(TQvMemoStrings& Lines, int row, const TUndoRowMark& Mark) {
  if (row < 0 || row >= Lines.GetCount()) return;
  TMonitorGuard guard(Lines.GetLock());
  // A row without an attribute keeps its mark in its slot while the mark fits there.
  if (Lines.EditSlotChangeMark(row, [&](TRowBlocks::TChangeMark& m) {
        m.History = Mark.History;
        m.SavedAt = Mark.SavedAt;
        m.Changed = Mark.Changed;
        m.Saved = Mark.Saved;
      }))
    return;
  TAttributeRef a = Lines.GetLineAttribute(row);
  a->ChangeHistory = Mark.History;
  a->ChangeLastSavedAt = Mark.SavedAt;
  a->SetChanged(Mark.Changed);
  a->SetChangeSaved(Mark.Saved);
}

void StepRowFrom(TUndoEditor& m, int row, const TUndoRowMark& Mark, int Steps) {
  TQvMemoStrings* lines = m.UndoLines();
  if (!lines || row < 0 || row >= lines->GetCount()) return;
  PutRowMark(*lines, row, Mark);
  for (int k = 0; k < Steps; ++k) m.ChangeLineHistory(row);
}

std::vector<TUndoRowMark> LineMarksOf(const TQvMemoStrings& Lines, int first, int last) {
  std::vector<TUndoRowMark> out;
  first = std::max(first, 0);
  last = std::min(last, Lines.GetCount() - 1);
  for (int r = first; r <= last; ++r)
    if (r == 0 || !Lines.IsLineWrapped(r)) out.push_back(RowMarkOf(Lines, r));
  return out;
}

std::vector<int> LineRows(const TQvMemoStrings& Lines, int row, size_t count) {
  std::vector<int> out;
  const int rows = Lines.GetCount();
  if (row < 0 || row >= rows || count == 0) return out;
  out.push_back(row);
  for (int r = row + 1; r < rows && out.size() < count; ++r)
    if (!Lines.IsLineWrapped(r)) out.push_back(r);
  return out;
}

int NthLineRow(const TQvMemoStrings& Lines, int row, int n) {
  if (n < 0) return -1;
  const std::vector<int> rows = LineRows(Lines, row, static_cast<size_t>(n) + 1);
  return rows.size() == static_cast<size_t>(n) + 1 ? rows.back() : -1;
}

// ---- What a step keeps ------------------------------------------------------------------------

void TUndo::KeepLineMarks(const TQvMemoStrings& Lines, int first, int last) {
  const std::vector<TUndoRowMark> marks = LineMarksOf(Lines, first, last);
  FKeptMarks.insert(FKeptMarks.end(), marks.begin(), marks.end());
}

void TUndo::KeepRowMark(const TQvMemoStrings& Lines, int row) { FKeptMarks.push_back(RowMarkOf(Lines, row)); }

TUndoRowMark TUndo::BroughtBack(TUndoRowMark Mark) const {
  if (FKeptSavedSince) {
    // The saved text lacks the line: it differs from that text whatever it showed before,
    // and no later count can make it the saved line again.
    Mark.History = std::max(Mark.History, 1);
    Mark.SavedAt = -100;
    Mark.Changed = true;
    Mark.Saved = false;
  }
  return Mark;
}

TUndoRowMark TUndo::KeptMark(size_t i) const {
  return i < FKeptMarks.size() ? BroughtBack(FKeptMarks[i]) : TUndoRowMark();
}

void TUndo::PutBackLineMarks(TQvMemoStrings& Lines, int row, size_t from, size_t count) const {
  if (from >= FKeptMarks.size()) return;
  const std::vector<int> rows = LineRows(Lines, row, std::min(count, FKeptMarks.size() - from));
  for (size_t k = 0; k < rows.size(); ++k) PutRowMark(Lines, rows[k], KeptMark(from + k));
}
