// Undo and redo of the block commands. Undo takes the recorded change back row by row with the
// change-history flag of its direction set; redo selects the block again and runs the editor's
// command on it, which records nothing because the undo list is performing.
//
// Each undo states what the command put in or took out as row edits (QvMemoUndoRowEdits.h) and
// applies them backward; the line-comment steps, which keep their rows, apply the same edits
// forward for redo. Applying only takes out what is really there (a comment string or an indent
// unit at its place), so a row that differs from what the step left behind is never cut into.
#include "memo/undo/QvMemoUndoBlocks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "memo/store/QvMemoRoutines.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoEditor.h"
#include "memo/undo/QvMemoUndoRowEdits.h"

namespace {

bool SkippedRow(const TQvMemoStrings& lines, int row) {
  const TAttributeRef a = lines.GetLineAttribute(row);
  return a->GetWrapped() || !a->Enabled;
}

// The selection after a step that took back or put back whole-row changes: from column 0 of
// the start row to the end of the last row (column 0 when that row is not part of the block).
template <class Block>
void SelectRows(TUndoEditor& m, const Block& b) {
  const int endX = b.LastLeftOut() ? 0 : m.UndoLines()->GetLineLength(b.ey);
  m.SelectRange(0, b.sy, endX, b.ey, false);
}

// Flags every row an edit changed; the lowest of them, INT_MAX for none.
int FlagRows(TUndoEditor& m, const std::vector<int>& rows) {
  int lowest = INT_MAX;
  for (int row : rows) {
    m.ChangeLineHistory(row);
    lowest = std::min(lowest, row);
  }
  return lowest;
}

// One edit per row of the block that a whole-row command touched (continuation rows, disabled
// rows and a last row selected only up to column 0 left out).
template <class Block, class Edit>
std::vector<TRowEdit> BlockRowEdits(const TQvMemoStrings& lines, const Block& b, bool bSkipDisabled, Edit&& edit) {
  std::vector<TRowEdit> out;
  for (int row = b.first; row <= b.ey; ++row) {
    if (bSkipDisabled ? SkippedRow(lines, row) : lines.GetLineAttribute(row)->GetWrapped()) continue;
    if (b.LastLeftOut() && row == b.ey) break;
    if (!edit(row, out)) break;
  }
  return out;
}

}  // namespace

// ---- The block frame ----------------------------------------------------------------------------

void TBlockUndo::Play(TUndoDirection Direction) {
  if (GetMemo()) Perform(Direction);
}

TBlockUndo::TRowBlock TBlockUndo::RowBlock(TUndoEditor& m) const {
  TRowBlock b;
  b.sx = FOldUndoCurX0;
  b.sy = FOldUndoCurY0;
  b.ex = FOldUndoCurX;
  b.ey = FOldUndoCurY;
  m.GetWrappedPos(b.sx, b.sy);
  m.GetWrappedPos(b.ex, b.ey);
  const int last = std::max(m.UndoLines()->GetCount() - 1, 0);
  b.sy = std::clamp(b.sy, 0, last);
  b.ey = std::clamp(b.ey, b.sy, last);
  b.first = m.WrapStartRow(b.sy);
  return b;
}

TBlockUndo::TRowBlock TBlockUndo::SelectBlock(TUndoEditor& m) const {
  const TRowBlock b = RowBlock(m);
  m.SelectRange(b.sx, b.sy, b.ex, b.ey, false);
  return b;
}

void TBlockUndo::FollowSelection(TUndoEditor& m) {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  m.GetSelectionRange(sx, sy, ex, ey);
  OrderSelection(sx, sy, ex, ey, false);
  m.GetUnwrappedPos(sx, sy);
  m.GetUnwrappedPos(ex, ey);
  FUndoCurX0 = FOldUndoCurX0 = sx;
  FUndoCurX = FOldUndoCurX = ex;
}

void TBlockUndo::EditRows(bool bUndo, bool bClearFirst, const TRowWork& Work) {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TUndoChangeDirection dir(*m, bUndo);
  if (bClearFirst) m->ClearSelection(false);
  const TRowBlock b = SelectBlock(*m);
  {
    TUndoLinesDetached detached(*m);
    Work(*m, *m->UndoLines(), b);
  }
  FollowSelection(*m);
  // The text is reported changed and repainted.
  m->LinesChanged(false, false, false);
  m->Invalidate();
}

void TBlockUndo::RunCommand(const TCommand& Command) {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TUndoChangeDirection dir(*m, false);
  m->ClearSelection(false);
  SelectBlock(*m);
  Command(*m);
  FollowSelection(*m);
}

// ---- Comments -----------------------------------------------------------------------------------

void TBlockCommentUndo::PerformUndo() {
  EditRows(true, true, [&](TUndoEditor& m, TQvMemoStrings& lines, const TRowBlock& b) {
    const int ls = static_cast<int>(FStartString.size()), le = static_cast<int>(FEndString.size());
    if (!FEndString.empty()) {
      // What the command put in, start first; applied backward the end goes first.
      ApplyRowEdits(lines, {{b.sy, b.sx, L"", FStartString}, {b.ey, b.ex - le, L"", FEndString}}, false);
      m.ChangeLineHistory(b.ey);
      if (b.sy != b.ey) m.ChangeLineHistory(b.sy);
      m.ResetStylesFrom(b.sy);
      const int endX = std::max(b.sy == b.ey ? b.ex - ls - le : b.ex - le, 0);
      m.SelectRange(b.sx, b.sy, endX, b.ey, false);
      return;
    }
    const auto put = BlockRowEdits(lines, b, false, [&](int row, std::vector<TRowEdit>& out) {
      out.push_back({row, 0, L"", FStartString});
      return true;
    });
    FlagRows(m, ApplyRowEdits(lines, put, false));
    m.ResetStylesFrom(b.first);
    SelectRows(m, b);
  });
}

void TBlockCommentUndo::PerformRedo() {
  RunCommand([&](TUndoEditor& m) {
    // The comment strings the syntax has now, of the kind the step put in; the recorded ones
    // when the syntax has none of that kind.
    std::wstring cs = FStartString, ce = FEndString;
    m.CurrentCommentStrings(!FEndString.empty(), cs, ce);
    m.CommentRows(cs, ce);
    // The next undo takes out what this redo put in.
    FStartString = cs;
    FEndString = ce;
  });
}

std::vector<TRowEdit> TBlockUnCommentUndo::TakenOut(const TQvMemoStrings& lines) const {
  std::vector<TRowEdit> out;
  size_t at = 0;
  while (at < FLines.size()) {
    size_t bar = FLines.find(L'|', at);
    if (bar == std::wstring::npos) bar = FLines.size();
    const std::wstring entry = FLines.substr(at, bar - at);
    at = bar + 1;
    if (entry.empty()) continue;
    const size_t dot = entry.find(L'.');
    const int row = _wtoi(entry.substr(0, dot).c_str());
    const int pos = dot == std::wstring::npos ? 1 : std::max(_wtoi(entry.substr(dot + 1).c_str()), 1);
    // Rows taken out of the comparison keep their text.
    if (row < 0 || row >= lines.GetCount() || !lines.GetLineAttribute(row)->Enabled) continue;
    out.push_back({row, pos - 1, FStartString, L""});
  }
  return out;
}

void TBlockUnCommentUndo::LineComments(bool bUndo) {
  EditRows(bUndo, true, [&](TUndoEditor& m, TQvMemoStrings& lines, const TRowBlock& b) {
    const int lowest = FlagRows(m, ApplyRowEdits(lines, TakenOut(lines), !bUndo));
    if (lowest != INT_MAX) m.ResetStylesFrom(lowest);
    SelectRows(m, b);
  });
}

void TBlockUnCommentUndo::PerformUndo() {
  if (!FLines.empty()) {
    LineComments(true);
    return;
  }
  EditRows(true, true, [&](TUndoEditor& m, TQvMemoStrings& lines, const TRowBlock& b) {
    const int ls = static_cast<int>(FStartString.size()), le = static_cast<int>(FEndString.size());
    // The end was taken out after the start; applied backward the start comes back first.
    ApplyRowEdits(lines, {{FEndY, FEndX - 1, FEndString, L""}, {FStartY, FStartX - 1, FStartString, L""}}, false);
    m.ChangeLineHistory(FStartY);
    if (FEndY != FStartY) m.ChangeLineHistory(FEndY);
    m.ResetStylesFrom(FStartY);
    m.SelectRange(b.sx, b.sy, b.ex + (b.sy == b.ey ? ls + le : le), b.ey, false);
  });
}

void TBlockUnCommentUndo::PerformRedo() {
  if (!FLines.empty()) {
    LineComments(false);
    return;
  }
  // The strings the undo put back, not the syntax's: those are what stands in the text.
  RunCommand([&](TUndoEditor& m) { m.UnCommentRows(FStartString, FEndString); });
}

// ---- Indentation --------------------------------------------------------------------------------

void TBlockIndentUndo::PerformUndo() {
  const std::wstring unit = FUndoText == L"$" ? std::wstring(1, L'\t')
                                              : std::wstring(static_cast<size_t>(std::max(_wtoi(FUndoText.c_str()), 0)), L' ');
  EditRows(true, false, [&](TUndoEditor& m, TQvMemoStrings& lines, const TRowBlock& b) {
    // Every processed row is flagged back, as the indent flagged it: also an empty one, which
    // it left empty.
    std::vector<int> processed;
    const auto put = BlockRowEdits(lines, b, true, [&](int row, std::vector<TRowEdit>& out) {
      out.push_back({row, 0, L"", unit});
      processed.push_back(row);
      return true;
    });
    ApplyRowEdits(lines, put, false);
    FlagRows(m, processed);
    SelectRows(m, b);
  });
}

void TBlockIndentUndo::PerformRedo() {
  RunCommand([](TUndoEditor& m) { m.IndentRows(); });
}

void TBlockUnIndentUndo::PerformUndo() {
  EditRows(true, false, [&](TUndoEditor& m, TQvMemoStrings& lines, const TRowBlock& b) {
    // Every processed row is flagged, also one that lost nothing.
    std::vector<int> processed;
    size_t at = 0;
    const auto taken = BlockRowEdits(lines, b, true, [&](int row, std::vector<TRowEdit>& out) {
      if (at >= FUndoText.size()) return false;
      size_t semi = FUndoText.find(L';', at);
      if (semi == std::wstring::npos) semi = FUndoText.size();
      const std::wstring entry = FUndoText.substr(at, semi - at);
      at = semi + 1;
      if (entry == L"$")
        out.push_back({row, 0, std::wstring(1, L'\t'), L""});
      else if (const int n = _wtoi(entry.c_str()); n > 0)
        out.push_back({row, 0, std::wstring(static_cast<size_t>(n), L' '), L""});
      processed.push_back(row);
      return true;
    });
    ApplyRowEdits(lines, taken, false);
    FlagRows(m, processed);
    SelectRows(m, b);
  });
}

void TBlockUnIndentUndo::PerformRedo() {
  RunCommand([](TUndoEditor& m) { m.UnIndentRows(); });
}

// ---- Indentation by folds -----------------------------------------------------------------------

void TIndentByFoldUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines() || FUndoText.empty()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  TUndoChangeDirection dir(*m, true);
  const bool whole = FUndoCurY0 == FUndoCurY;
  const int last = lines.GetCount() - 1;
  const int from = whole ? 0 : std::clamp(std::min(FUndoCurY0, FUndoCurY), 0, std::max(last, 0));
  const int to = whole ? last : std::min(std::max(FUndoCurY0, FUndoCurY), last);
  size_t entry = 0;
  for (int row = from; row <= to && entry < FIndentList.size(); ++row) {
    if (lines.GetLineAttribute(row)->GetWrapped()) continue;
    const std::wstring& e = FIndentList[entry++];
    const size_t eq = e.find(L'=');
    const int put = std::max(_wtoi(e.substr(0, eq).c_str()), 0);
    const std::wstring old = eq == std::wstring::npos ? std::wstring() : e.substr(eq + 1);
    const std::wstring s = lines.Get(row);
    lines.SetAt(row, old + s.substr(std::min(static_cast<size_t>(put), s.size())));
    m->ChangeLineHistory(row);
  }
  if (!whole) m->SelectRange(FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY, false);
  m->Invalidate();
}

void TIndentByFoldUndo::PerformRedo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TUndoChangeDirection dir(*m, false);
  if (FUndoCurY0 != FUndoCurY)
    m->SelectRange(FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY, false);
  else
    m->ClearSelection(false);
  m->IndentRowsByFold();
}
