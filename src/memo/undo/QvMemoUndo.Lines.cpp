// Undo and redo of the whole-line commands: line moves, splits, joins and column alignment.
// Positions are rows of the current wrapping here: the frame (TUndo::Undo, TUndo::Redo) has
// converted the stored ones before the class's work runs.
#include "memo/undo/QvMemoUndoLines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/TextRows.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoEditor.h"

namespace {


// Before a move runs again: the logical lines first..first + n selected whole (n > 0), or for
// one line the caret placed on it at its current column. Lines, not rows: a line the block
// passed may be wrapped over several rows.
// The first row of logical line L (counted over the rows themselves: the store's own
// line-to-row cursor may still stand where the block's rows were before they moved).
int FirstRowOfLine(const TQvMemoStrings& lines, int L) {
  const int count = lines.GetCount();
  int line = -1;
  for (int r = 0; r < count; ++r) {
    if (r == 0 || !lines.IsLineWrapped(r)) ++line;
    if (line == L) return r;
  }
  return count - 1;
}

void SelectBlock(TUndoEditor& m, int first, int n) {
  TQvMemoStrings& lines = *m.UndoLines();
  const int s = std::clamp(FirstRowOfLine(lines, std::max(first, 0)), 0, lines.GetCount() - 1);
  if (n > 0) {
    int e = FirstRowOfLine(lines, first + n);
    while (e + 1 < lines.GetCount() && lines.IsLineWrapped(e + 1)) ++e;
    e = std::clamp(e, 0, lines.GetCount() - 1);
    m.SelectRange(0, s, lines.GetLineLength(e), e, false);
  } else {
    const int cx = std::min(m.GetCurX(), lines.GetLineLength(s));
    m.SelectRange(cx, s, cx, s, false);
  }
}

// The entries "a|b|" of a split record.
std::vector<std::pair<int, int>> ParseRecord(const std::wstring& text) {
  std::vector<std::pair<int, int>> out;
  std::vector<int> nums;
  int v = 0;
  bool neg = false, have = false;
  for (wchar_t c : text) {
    if (c == L'|') {
      nums.push_back(have ? (neg ? -v : v) : 0);
      v = 0;
      neg = have = false;
    } else if (c == L'-') {
      neg = true;
    } else if (c >= L'0' && c <= L'9') {
      v = v * 10 + (c - L'0');
      have = true;
    }
  }
  for (size_t i = 0; i + 1 < nums.size(); i += 2) out.emplace_back(nums[i], nums[i + 1]);
  return out;
}

// The number of entries from i on that cut one line after another (consecutive line numbers).
size_t ChainLength(const std::vector<std::pair<int, int>>& e, size_t i) {
  size_t c = 1;
  while (i + c < e.size() && e[i + c].first == e[i].first + static_cast<int>(c)) ++c;
  return c;
}

// The row where logical line a begins; -1 outside the text.
int RowOfLine(TUndoEditor& m, int a) {
  if (a < 0) return -1;
  int x = 0, y = a;
  m.GetWrappedPos(x, y);
  return y >= 0 && y < m.UndoLines()->GetCount() ? y : -1;
}

}  // namespace

// ---- Moving lines ------------------------------------------------------------------------------------

namespace {

// A block moved one line up (bUp) or down, standing now between the stored selection's rows y0
// and y1: played back it goes the other way from there, played forward it goes the same way
// again from where it stood before the move.
void MoveBlock(const TUndo& op, bool bUp, TUndoDirection Direction, int y0, int y1) {
  TUndoEditor* m = EditorOf(op);
  const bool back = Direction == TUndoDirection::Back;
  const int top = std::min(y0, y1);
  const int from = back ? top : (bUp ? top + 1 : top - 1);
  if (!m || top < 0 || from < 0) return;
  SelectBlock(*m, from, std::abs(y1 - y0));
  TUndoChangeDirection dir(*m, back);
  if (bUp == back)
    m->MoveRowsDown();
  else
    m->MoveRowsUp();
}

}  // namespace

// The stored selection as logical lines (the frame has turned the working copies into rows).
void TMoveLinesUpUndo::PerformUndo() {
  MoveBlock(*this, true, TUndoDirection::Back, FOldUndoSelStartY, FOldUndoSelEndY);
}

void TMoveLinesUpUndo::PerformRedo() {
  MoveBlock(*this, true, TUndoDirection::Forward, FOldUndoSelStartY, FOldUndoSelEndY);
}

void TMoveLinesDownUndo::PerformUndo() {
  MoveBlock(*this, false, TUndoDirection::Back, FOldUndoSelStartY, FOldUndoSelEndY);
}

void TMoveLinesDownUndo::PerformRedo() {
  MoveBlock(*this, false, TUndoDirection::Forward, FOldUndoSelStartY, FOldUndoSelEndY);
}

// ---- Splitting lines -----------------------------------------------------------------------------------

void TSplitLinesUndo::PerformRedo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  const auto entries = ParseRecord(FUndoText);
  int firstRow = INT_MAX, lastRow = -1;
  {
    TUndoLinesDetached detached(*m);
    TUndoChangeDirection dir(*m, false);
    std::vector<std::wstring> pieces;
    for (size_t i = 0; i < entries.size();) {
      const size_t chain = ChainLength(entries, i);
      const int r = RowOfLine(*m, entries[i].first);
      if (r < 0) {
        i += chain;
        continue;
      }
      int n = 1;
      const std::wstring line = lines.GetUnwrappedLine(r, n);
      if (n > 1) lines.DeleteLinesSilent(r + 1, r + n - 1, false);
      const std::wstring indent = FHardWrapIndent ? lines.GetMainLineIndentString(r) : std::wstring();
      // The current line is its prefix (none for the first piece) and line from start on.
      const int len = static_cast<int>(line.size());
      int start = 0, lead = 0;
      pieces.clear();
      for (size_t t = 0; t < chain; ++t) {
        const int curLen = lead + len - start;
        const int p = std::clamp(entries[i + t].second, lead + 1, curLen + 1);
        std::wstring piece(indent, 0, static_cast<size_t>(lead));
        piece.append(line, static_cast<size_t>(start), static_cast<size_t>(p - 1 - lead));
        pieces.push_back(std::move(piece));
        start += p - 1 - lead;
        lead = static_cast<int>(indent.size());
      }
      std::wstring rest(indent, 0, static_cast<size_t>(lead));
      rest.append(line, static_cast<size_t>(start), std::wstring::npos);
      pieces.push_back(std::move(rest));
      lines.SetLineString(r, pieces[0]);
      m->ChangeLineHistory(r);
      for (size_t t = 1; t < pieces.size(); ++t) {
        lines.InsertSilent(r + static_cast<int>(t), pieces[t]);
        m->ChangeLineHistory(r + static_cast<int>(t));
      }
      firstRow = std::min(firstRow, r);
      lastRow = std::max(lastRow, r + static_cast<int>(chain));
      i += chain;
      lines.InitSetText();
    }
  }
  if (FHardWrap)
    m->SetWordWrapping(true);
  else if (m->GetWordWrap() && lastRow >= 0)
    m->RewrapRows(firstRow, lastRow);
  m->SetLetRefresh(true);
  if (lastRow >= 0) m->ResetStylesFrom(firstRow);
  m->LinesChanged(true, false, true);
}

void TSplitLinesUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  const auto entries = ParseRecord(FUndoText);
  int firstRow = INT_MAX;
  {
    TUndoLinesDetached detached(*m);
    if (FHardWrap) m->SetWordWrapping(false);
    TUndoChangeDirection dir(*m, true);
    int joined = 0;  // each join took one line out
    for (size_t i = 0; i < entries.size();) {
      const size_t chain = ChainLength(entries, i);
      const int r = RowOfLine(*m, entries[i].first - joined);
      if (r < 0) {
        i += chain;
        continue;
      }
      const size_t strip = FHardWrapIndent ? lines.GetMainLineIndentString(r).size() : 0;
      int n = 1;
      std::wstring text = lines.GetUnwrappedLine(r, n);
      int end = r + n - 1;
      size_t t = 0;
      for (; t < chain && end + 1 < lines.GetCount(); ++t) {
        int k = 1;
        std::wstring next = lines.GetUnwrappedLine(end + 1, k);
        next.erase(0, std::min(strip, next.size()));
        text += next;
        end += k;
      }
      lines.SetLineString(r, text);
      m->ChangeLineHistory(r);
      if (end > r) lines.DeleteLinesSilent(r + 1, end, false);
      firstRow = std::min(firstRow, r);
      joined += static_cast<int>(t);
      i += chain;
      lines.InitSetText();
    }
  }
  if (m->GetWordWrap() && firstRow != INT_MAX)
    m->RewrapRows(firstRow, m->UndoLines()->GetCount() - 1);
  m->SetLetRefresh(true);
  if (firstRow != INT_MAX) m->ResetStylesFrom(firstRow);
  m->LinesChanged(true, false, true);
}

// ---- Joining lines -------------------------------------------------------------------------------------

void TJoinLinesUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines() || FUndoSelStartY < 0) return;
  TQvMemoStrings& lines = *m->UndoLines();
  const int count = lines.GetCount();
  const int start = std::min(FUndoSelStartY, count - 1);
  // The joined text ends NumLines lines further, continuation rows included.
  int end = start + FNumLines;
  for (int r = start + 1; r <= end && r < count; ++r)
    if (lines.IsLineWrapped(r)) ++end;
  while (end + 1 < count && lines.IsLineWrapped(end + 1)) ++end;
  end = std::min(end, count - 1);
  TUndoChangeDirection dir(*m, true);
  // The marks of the lines the join made, before putting the old text in flags them anew.
  const std::vector<TUndoRowMark> made = LineMarksOf(lines, start, end);
  m->SelectRange(0, start, lines.GetLineLength(end), end, false);
  m->InsertAtSelection(FZipText, false);
  // Each line the join made goes back to the first of the lines it joined, stepped back as often
  // as the join flagged it; the lines it took in come back with the marks they had. Without
  // SkipBlankLines all lines became one; with it each run of lines with text did, and an empty
  // line stayed as it was.
  const std::vector<std::wstring> old = SplitTextRows(FZipText, TTrailingBreak::EmptyRow);
  const std::vector<int> rows = LineRows(lines, start, old.size());
  size_t madeAt = 0;
  for (size_t i = 0; i < rows.size(); ++madeAt) {
    size_t j = i + 1;
    if (!FSkipBlankLines)
      j = old.size();
    else if (!old[i].empty())
      while (j < old.size() && !old[j].empty()) ++j;
    const TUndoRowMark now = madeAt < made.size() ? made[madeAt] : RowMarkOf(lines, rows[i]);
    const int steps = i < FKeptMarks.size() ? std::max(now.History - FKeptMarks[i].History, 0) : (j - i > 1 ? 1 : 0);
    StepRowFrom(*m, rows[i], now, steps);
    for (size_t k = i + 1; k < j && k < rows.size(); ++k)
      if (k < FKeptMarks.size()) PutRowMark(lines, rows[k], KeptMark(k));
    i = j;
  }
}

void TJoinLinesUndo::PerformRedo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  m->SelectRange(m->ToRealCursorPos(FUndoSelStartY, FUndoSelStartX, std::wstring()), FUndoSelStartY,
                   m->ToRealCursorPos(FUndoSelEndY, FUndoSelEndX, std::wstring()), FUndoSelEndY, false);
  // The lines as they stand before the join takes them in again.
  ForgetLineMarks();
  KeepLineMarks(*m->UndoLines(), FUndoSelStartY, FUndoSelEndY);
  TUndoChangeDirection dir(*m, false);
  m->JoinRows(FAllLines, FNoSpace, FSkipBlankLines, FRemoveLeadingSpaces);
}

// ---- Aligning columns ------------------------------------------------------------------------------------

void TAlignColumnsUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  TUndoChangeDirection dir(*m, true);
  std::vector<std::wstring> old;
  for (size_t at = 0; at < FZipText.size();) {
    const size_t br = FZipText.find(L"\r\n", at);
    if (br == std::wstring::npos) break;
    old.push_back(FZipText.substr(at, br - at));
    at = br + 2;
  }
  const int last = std::min(FUndoCurY, lines.GetCount() - 1);
  m->SelectRange(0, FUndoCurY0, lines.GetLineLength(std::max(last, 0)), last, false);
  size_t next = 0;
  size_t at = 0;
  while (at < FUndoText.size() && next < old.size()) {
    size_t bar = FUndoText.find(L'|', at);
    if (bar == std::wstring::npos) bar = FUndoText.size();
    const std::wstring item = FUndoText.substr(at, bar - at);
    at = bar + 1;
    if (item.empty()) continue;
    const int row = std::stoi(item);
    const std::wstring& text = old[next++];
    if (row < 0 || row >= lines.GetCount()) continue;
    lines.PutQuickLine(row, text);
    m->ChangeLineHistory(row);
  }
}

void TAlignColumnsUndo::PerformRedo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  m->ClearSelection(false);
  const int last = std::clamp(FUndoSelEndY, 0, lines.GetCount() - 1);
  m->SelectRange(0, FUndoSelStartY, lines.GetLineLength(last), last, false);
  const bool mode = m->GetColumnMode();
  m->SetColumnMode(FColMode);
  try {
    TUndoChangeDirection dir(*m, false);
    m->AlignColumns(FSeparatorString, FUseTab, FRemoveString, FaSize);
  } catch (...) {
    m->SetColumnMode(mode);
    throw;
  }
  m->SetColumnMode(mode);
}

// ---- Duplicated lines ------------------------------------------------------------------------------

namespace {

// The last row of the logical line that row belongs to.
int LogicalLineEnd(TQvMemoStrings& lines, int row) {
  const int count = lines.GetCount();
  while (row + 1 < count && lines.GetLineAttribute(row + 1)->GetWrapped()) ++row;
  return row;
}

// Rows go and come whole, with their own attributes: a text edit at a row's end would need a
// row after an empty last line to stand for its break.
void InsertRowsSilent(TQvMemoStrings& lines, int at, const std::vector<std::wstring>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = at + static_cast<int>(i);
    lines.InsertSilent(r, std::wstring());
    lines.SetAt(r, rows[i]);  // verbatim: the store's insertion would convert tabs
  }
}

}  // namespace

void TDuplicateLinesExUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  const int count = lines.GetCount();
  if (FUndoCurY0 < 0 || FUndoCurY0 >= count) return;
  const int last = LogicalLineEnd(lines, FUndoCurY0);
  const int copiesEnd = LogicalLineEnd(lines, std::min(FUndoCurY, count - 1));
  if (copiesEnd <= last) return;
  TUndoLinesDetached detached(*m);
  {
    TUndoChangeDirection dir(*m, true);
    m->LinesDeleted(copiesEnd - last);
    for (int r = last; r < copiesEnd; ++r) lines.DeleteSilent(last + 1, false);
  }
  m->SetLetRefresh(true);
  m->LinesChanged(true, false, true);
}

void TDuplicateLinesExUndo::PerformRedo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m || !m->UndoLines()) return;
  TQvMemoStrings& lines = *m->UndoLines();
  if (FUndoCurY0 < 0 || FUndoCurY0 >= lines.GetCount()) return;
  const long asked = std::wcstol(FUndoText.c_str(), nullptr, 10);
  if (asked <= 0 || asked > INT_MAX) return;
  const int nr = static_cast<int>(asked);
  const int first = m->WrapStartRow(FUndoCurY0);
  const int last = LogicalLineEnd(lines, FUndoCurY0);
  // Each copy takes the line's rows as they stand, wrapped the same way.
  std::vector<std::wstring> copies;
  for (int i = 0; i < nr; ++i)
    for (int r = first; r <= last; ++r) copies.push_back(lines.Get(r));
  const int span = last - first + 1;
  TUndoLinesDetached detached(*m);
  {
    TUndoChangeDirection dir(*m, false);
    InsertRowsSilent(lines, last + 1, copies);
    for (int i = 0; i < nr * span; ++i) {
      const int r = last + 1 + i;
      if (r >= lines.GetCount()) break;
      lines.GetLineAttribute(r)->SetWrapped(i % span != 0);
      m->ChangeLineHistory(r);
    }
  }
  m->SetLetRefresh(true);
  m->LinesChanged(true, false, true);
}
