// Undo and redo of the block commands. Undo takes the recorded change back row by row with the
// change-history flag of its direction set; redo selects the block again and runs the editor's
// command on it, which records nothing because the undo list is performing.
//
// Undo only takes out what is really there (a comment string or an indent unit at its place),
// so a row that differs from what the step left behind is never cut into.
#include "memo/QvMemoUndoBlocks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "memo/QvMemo.Guards.h"
#include "memo/QvMemo.h"
#include "memo/QvMemoRoutines.h"

namespace {

// Gives null when the step has no memo or its host is not a TQvCustomMemo, so each PerformUndo and
// PerformRedo that edits tests the result before using it.
TQvCustomMemo* EditorOf(const TUndo& op) { return dynamic_cast<TQvCustomMemo*>(op.GetMemo()); }

// pos is a 1-based column. An empty s counts as absent, so a step with nothing to take out changes
// no row. Near the end of a row the compare sees a shorter piece, which does not match.
bool RowHas(const TQvMemoStrings& lines, int row, int pos, const std::wstring& s) {
  if (row < 0 || row >= lines.GetCount() || pos < 1 || s.empty()) return false;
  return lines.Get(row).compare(static_cast<size_t>(pos - 1), s.size(), s) == 0;
}

// A wrapped row continues the row above it and has no line start of its own, so indentation is
// neither taken from it nor put into it. Disabled rows are passed over as well.
bool SkippedRow(const TQvMemoStrings& lines, int row) {
  const TAttributeRef a = lines.GetLineAttribute(row);
  return a->GetWrapped() || !a->Enabled;
}

// After an undo or redo changed rows: the text is reported changed and repainted.
void Finish(TQvCustomMemo& m) {
  m.LinesChanged(false, false, false);
  m.Invalidate();
}

// The selection after a step that took back or put back whole-row changes: from column 0 of
// the start row to the end of the last row (column 0 when that row is not part of the block).
template <class Block>
void SelectRows(TQvCustomMemo& m, const Block& b) {
  const int endX = b.LastLeftOut() ? 0 : m.GetLines()->GetLineLength(b.ey);
  m.SetSelection2(0, b.sy, endX, b.ey, false, false);
}

}  // namespace

// ---- The block frame ----------------------------------------------------------------------------

void TBlockUndo::Undo() {
  // The frame only checks that a memo is attached; the work is in the derived class's PerformUndo.
  if (GetMemo()) PerformUndo();
}

void TBlockUndo::Redo() {
  if (GetMemo()) PerformRedo();
}

// Turns the recorded block into rows of the present text. The record holds unwrapped positions, so
// both corners go through GetWrappedPos before they can index the line list.
TBlockUndo::TRowBlock TBlockUndo::RowBlock(TQvCustomMemo& m) const {
  TRowBlock b;
  b.sx = FOldUndoCurX0;
  b.sy = FOldUndoCurY0;
  b.ex = FOldUndoCurX;
  b.ey = FOldUndoCurY;
  m.GetWrappedPos(b.sx, b.sy);
  m.GetWrappedPos(b.ex, b.ey);
  const int last = std::max(m.GetLines()->GetCount() - 1, 0);
  // The start row is limited to the text and the end row to the range from the start to the last
  // row. With 5 rows, a recorded 7 to 9 becomes 4 to 4.
  b.sy = std::clamp(b.sy, 0, last);
  b.ey = std::clamp(b.ey, b.sy, last);
  // When the block starts in a wrapped part, row loops must begin at the first part of that line,
  // because the text at column 1 stands there.
  b.first = m.GetWrapStartLine(b.sy);
  return b;
}

// The editor's block commands work on the selection, so redo calls this before running one. Undo
// calls it too and uses the returned rows and columns for its own edits.
TBlockUndo::TRowBlock TBlockUndo::SelectBlock(TQvCustomMemo& m) const {
  const TRowBlock b = RowBlock(m);
  m.SetSelection2(b.sx, b.sy, b.ex, b.ey, false, false);
  return b;
}

// Stores the columns of the selection as the step left it, ordered and unwrapped, so that the next
// undo or redo of this step starts from them in RowBlock. Only the columns are taken over; the
// recorded rows stay as they are.
void TBlockUndo::FollowSelection(TQvCustomMemo& m) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  m.GetSelection(sx, sy, ex, ey);
  OrderSelection(sx, sy, ex, ey, false);
  m.GetUnwrappedPos(sx, sy);
  m.GetUnwrappedPos(ex, ey);
  FUndoCurX0 = FOldUndoCurX0 = sx;
  FUndoCurX = FOldUndoCurX = ex;
}

// ---- Comments -----------------------------------------------------------------------------------

void TBlockCommentUndo::PerformUndo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TQvMemoStrings& lines = *m->GetLines();
  TMemoHistoryDirection dir(*m, true);
  m->ClearSelection(false);
  TRowBlock b = SelectBlock(*m);
  {
    // The detached state ends with these braces, before FollowSelection reads the selection and
    // Finish reports the change.
    TMemoLinesDetached detached(*m);
    const int ls = static_cast<int>(FStartString.size()), le = static_cast<int>(FEndString.size());
    // A non-empty end string marks a block comment around the selection; an empty one marks a line
    // comment at the start of each row.
    if (!FEndString.empty()) {
      if (RowHas(lines, b.ey, b.ex - le + 1, FEndString)) lines.DeleteAt(b.ey, b.ex - le + 1, le);
      if (RowHas(lines, b.sy, b.sx + 1, FStartString)) lines.DeleteAt(b.sy, b.sx + 1, ls);
      m->ChangeLineHistory(b.ey);
      if (b.sy != b.ey) m->ChangeLineHistory(b.sy);
      m->ClearLineStylesFrom(b.sy);
      // On one row both strings shorten the text before the end, so 7 - 2 - 2 gives 3, the end of
      // "abc". On several rows only the end string stood in the last row.
      const int endX = std::max(b.sy == b.ey ? b.ex - ls - le : b.ex - le, 0);
      m->SetSelection2(b.sx, b.sy, endX, b.ey, false, false);
    } else {
      for (int row = b.first; row <= b.ey; ++row) {
        if (lines.GetLineAttribute(row)->GetWrapped()) continue;
        // A last row that the selection only touches at its start got no comment string, so it
        // must keep one of its own.
        if (b.LastLeftOut() && row == b.ey) break;
        if (!RowHas(lines, row, 1, FStartString)) continue;
        lines.DeleteAt(row, 1, ls);
        m->ChangeLineHistory(row);
      }
      m->ClearLineStylesFrom(b.first);
      SelectRows(*m, b);
    }
  }
  FollowSelection(*m);
  Finish(*m);
}

void TBlockCommentUndo::PerformRedo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TMemoHistoryDirection dir(*m, false);
  m->ClearSelection(false);
  SelectBlock(*m);
  // The comment strings the syntax has now, of the kind the step put in; the recorded ones
  // when the syntax has none of that kind.
  std::wstring cs = FStartString, ce = FEndString;
  if (const TQvCustomMemoStyles* st = m->GetStyleAtCursor()) {
    if (!FEndString.empty()) {
      if (!st->GetCommentStartA().empty() && !st->GetCommentEndA().empty()) {
        cs = st->GetCommentStartA();
        ce = st->GetCommentEndA();
      }
    } else {
      const std::wstring& lc = !st->GetLineCommentA().empty() ? st->GetLineCommentA() : st->GetLineCommentB();
      // Only the part before a "|" is used, and without one find gives npos and substr takes the
      // whole string. A string that begins with "|" would leave nothing, so the recorded one is
      // kept.
      if (!lc.empty() && lc[0] != L'|') cs = lc.substr(0, lc.find(L'|'));
    }
  }
  m->CommentBlock(cs, ce);
  // The next undo takes out what this redo put in.
  FStartString = cs;
  FEndString = ce;
  FollowSelection(*m);
}

// The base class copies the common part first; the positions and FLines are added only when the
// source is the same kind of step.
void TBlockUnCommentUndo::Assign(const TUndo& AItem, TUndoHost* AMemo) {
  TBlockUndo::Assign(AItem, AMemo);
  if (const auto* u = dynamic_cast<const TBlockUnCommentUndo*>(&AItem)) {
    FStartX = u->FStartX;
    FStartY = u->FStartY;
    FEndX = u->FEndX;
    FEndY = u->FEndY;
    FLines = u->FLines;
  }
}

// Splits FLines at "|" into entries of row and column: "3.1|5.4" gives row 3 column 1 and row 5
// column 4. Empty entries are dropped, a column below 1 becomes 1, and an entry without a dot
// keeps the default Pos of TLineEntry.
std::vector<TBlockUnCommentUndo::TLineEntry> TBlockUnCommentUndo::LineEntries() const {
  std::vector<TLineEntry> out;
  size_t at = 0;
  while (at < FLines.size()) {
    size_t bar = FLines.find(L'|', at);
    if (bar == std::wstring::npos) bar = FLines.size();
    const std::wstring entry = FLines.substr(at, bar - at);
    at = bar + 1;
    if (entry.empty()) continue;
    TLineEntry e;
    const size_t dot = entry.find(L'.');
    e.Row = _wtoi(entry.substr(0, dot).c_str());
    if (dot != std::wstring::npos) e.Pos = std::max(_wtoi(entry.substr(dot + 1).c_str()), 1);
    out.push_back(e);
  }
  return out;
}

void TBlockUnCommentUndo::PerformUndo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TQvMemoStrings& lines = *m->GetLines();
  TMemoHistoryDirection dir(*m, true);
  m->ClearSelection(false);
  TRowBlock b = SelectBlock(*m);
  {
    TMemoLinesDetached detached(*m);
    // Empty FLines means one pair of strings was removed around a block; otherwise each entry
    // names a row that lost its line comment.
    if (FLines.empty()) {
      const int ls = static_cast<int>(FStartString.size()), le = static_cast<int>(FEndString.size());
      lines.InsertAt(FStartY, FStartString, FStartX);
      lines.InsertAt(FEndY, FEndString, FEndX);
      m->ChangeLineHistory(FStartY);
      if (FEndY != FStartY) m->ChangeLineHistory(FEndY);
      m->ClearLineStylesFrom(FStartY);
      m->SetSelection2(b.sx, b.sy, b.ex + (b.sy == b.ey ? ls + le : le), b.ey, false, false);
    } else {
      // Collects the topmost row that really changed, since styles are cleared from there down.
      // INT_MAX left over means no entry applied, and the styles are kept.
      int lowest = INT_MAX;
      for (const TLineEntry& e : LineEntries()) {
        if (e.Row < 0 || e.Row >= lines.GetCount() || !lines.GetLineAttribute(e.Row)->Enabled) continue;
        lines.InsertAt(e.Row, FStartString, e.Pos);
        m->ChangeLineHistory(e.Row);
        lowest = std::min(lowest, e.Row);
      }
      if (lowest != INT_MAX) m->ClearLineStylesFrom(lowest);
      SelectRows(*m, b);
    }
  }
  FollowSelection(*m);
  Finish(*m);
}

void TBlockUnCommentUndo::PerformRedo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TQvMemoStrings& lines = *m->GetLines();
  TMemoHistoryDirection dir(*m, false);
  m->ClearSelection(false);
  TRowBlock b = SelectBlock(*m);
  if (FLines.empty()) {
    // The strings the undo put back, not the syntax's: those are what stands in the text.
    m->UnCommentBlock(FStartString, FEndString);
  } else {
    {
      TMemoLinesDetached detached(*m);
      int lowest = INT_MAX;
      for (const TLineEntry& e : LineEntries()) {
        // The string is taken out at its recorded column only if it still stands there, so rows
        // that the undo passed over are passed over here too.
        if (!RowHas(lines, e.Row, e.Pos, FStartString) || !lines.GetLineAttribute(e.Row)->Enabled) continue;
        lines.DeleteAt(e.Row, e.Pos, static_cast<int>(FStartString.size()));
        m->ChangeLineHistory(e.Row);
        lowest = std::min(lowest, e.Row);
      }
      if (lowest != INT_MAX) m->ClearLineStylesFrom(lowest);
      SelectRows(*m, b);
    }
    Finish(*m);
  }
  FollowSelection(*m);
}

// ---- Indentation --------------------------------------------------------------------------------

void TBlockIndentUndo::PerformUndo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TQvMemoStrings& lines = *m->GetLines();
  TMemoHistoryDirection dir(*m, true);
  TRowBlock b = SelectBlock(*m);
  // FUndoText is "$" for a tab or a number of spaces, so "4" means four. Zero, a negative number
  // or other text gives an empty unit, which RowHas never finds, and no row is changed.
  const std::wstring unit = FUndoText == L"$" ? std::wstring(1, L'\t')
                                              : std::wstring(static_cast<size_t>(std::max(_wtoi(FUndoText.c_str()), 0)), L' ');
  {
    TMemoLinesDetached detached(*m);
    for (int row = b.first; row <= b.ey; ++row) {
      if (SkippedRow(lines, row)) continue;
      if (b.LastLeftOut() && row == b.ey) break;
      // A row must begin with the whole unit: with a unit of four spaces, a row that has only two
      // keeps them.
      if (!RowHas(lines, row, 1, unit)) continue;
      lines.DeleteAt(row, 1, static_cast<int>(unit.size()));
      m->ChangeLineHistory(row);
    }
    SelectRows(*m, b);
  }
  FollowSelection(*m);
  Finish(*m);
}

void TBlockIndentUndo::PerformRedo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TMemoHistoryDirection dir(*m, false);
  m->ClearSelection(false);
  SelectBlock(*m);
  // The recorded unit is not passed on; the editor's command chooses the indentation it puts in.
  m->IndentSelectedBlock(false);
  FollowSelection(*m);
}

void TBlockUnIndentUndo::PerformUndo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TQvMemoStrings& lines = *m->GetLines();
  TMemoHistoryDirection dir(*m, true);
  TRowBlock b = SelectBlock(*m);
  {
    TMemoLinesDetached detached(*m);
    // FUndoText holds one entry for each row that is not skipped, separated by ";". With "4;$;0",
    // the first row gets four spaces, the second a tab and the third nothing.
    size_t at = 0;
    for (int row = b.first; row <= b.ey && at < FUndoText.size(); ++row) {
      // Rows are skipped before an entry is read. Taking an entry for a skipped row would give
      // each later row the indentation of its neighbour.
      if (SkippedRow(lines, row)) continue;
      if (b.LastLeftOut() && row == b.ey) break;
      size_t semi = FUndoText.find(L';', at);
      if (semi == std::wstring::npos) semi = FUndoText.size();
      const std::wstring entry = FUndoText.substr(at, semi - at);
      at = semi + 1;
      if (entry == L"$")
        lines.InsertAt(row, std::wstring(1, L'\t'), 1);
      else if (const int n = _wtoi(entry.c_str()); n > 0)
        lines.InsertAt(row, std::wstring(static_cast<size_t>(n), L' '), 1);
      // A row whose entry is 0 gets no text but has used up its entry and is still marked in the
      // change history.
      m->ChangeLineHistory(row);
    }
    SelectRows(*m, b);
  }
  FollowSelection(*m);
  Finish(*m);
}

void TBlockUnIndentUndo::PerformRedo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines()) return;
  TMemoHistoryDirection dir(*m, false);
  m->ClearSelection(false);
  SelectBlock(*m);
  m->UnIndentSelectedBlock(false);
  FollowSelection(*m);
}

// ---- Indentation by folds -----------------------------------------------------------------------

void TIndentByFoldUndo::Assign(const TUndo& AItem, TUndoHost* AMemo) {
  TSelUndo::Assign(AItem, AMemo);
  if (const auto* u = dynamic_cast<const TIndentByFoldUndo*>(&AItem)) FIndentList = u->FIndentList;
}

void TIndentByFoldUndo::PerformUndo() {
  TQvCustomMemo* m = EditorOf(*this);
  if (!m || !m->GetLines() || FUndoText.empty()) return;
  TQvMemoStrings& lines = *m->GetLines();
  TMemoHistoryDirection dir(*m, true);
  // Equal start and end rows mean that the step covered the whole text; otherwise it covered the
  // rows between the two, in whichever order they were recorded.
  const bool whole = FUndoCurY0 == FUndoCurY;
  const int last = lines.GetCount() - 1;
  const int from = whole ? 0 : std::clamp(std::min(FUndoCurY0, FUndoCurY), 0, std::max(last, 0));
  const int to = whole ? last : std::min(std::max(FUndoCurY0, FUndoCurY), last);
  size_t entry = 0;
  for (int row = from; row <= to && entry < FIndentList.size(); ++row) {
    if (lines.GetLineAttribute(row)->GetWrapped()) continue;
    // An entry holds the number of leading characters to drop, then "=" and the old indentation.
    // "4=" followed by a tab turns four spaces before the text back into one tab. Wrapped rows
    // have no entry and must not use one up.
    const std::wstring& e = FIndentList[entry++];
    const size_t eq = e.find(L'=');
    const int put = std::max(_wtoi(e.substr(0, eq).c_str()), 0);
    const std::wstring old = eq == std::wstring::npos ? std::wstring() : e.substr(eq + 1);
    const std::wstring s = lines.Get(row);
    // The count is limited to the row's length, because substr throws when it starts past the end.
    lines.SetAt(row, old + s.substr(std::min(static_cast<size_t>(put), s.size())));
    m->ChangeLineHistory(row);
  }
  // A step over the whole text has no block to select again, so the selection is restored only for
  // a partial one.
  if (!whole) m->SetSelection2(FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY, false, false);
  m->Invalidate();
}

void TIndentByFoldUndo::PerformRedo() {}
