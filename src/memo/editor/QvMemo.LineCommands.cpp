// Whole-line commands of the editor component: moving the selected lines up or down, joining
// lines, and aligning fields in columns. Each changes rows with the line store's notification
// detached (put back on every exit), marks the changed rows, and records one undo step. Each
// first ends multi-cursor editing: extra cursors would stand on rows the command moved.
#include <algorithm>
#include <string>
#include <vector>

#include "common/QvUniUtils.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/undo/QvMemoUndoLines.h"

namespace {

bool IsBlankChar(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0; }

std::wstring TrimBlanks(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlankChar(s[a])) ++a;
  while (b > a && IsBlankChar(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::wstring TrimRightBlanks(const std::wstring& s) {
  size_t b = s.size();
  while (b > 0 && IsBlankChar(s[b - 1])) --b;
  return s.substr(0, b);
}

// The rows first..last of the selection (the caret row without one), widened to whole logical
// lines.
void SelectedLineRows(TQvMemo& m, int& first, int& last) {
  TQvMemoStrings& lines = *m.GetLines();
  const int count = lines.GetCount();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  m.GetSelection(sx, sy, ex, ey);
  if (sx == ex && sy == ey) sy = ey = m.GetCurY();
  first = std::clamp(std::min(sy, ey), 0, count - 1);
  last = std::clamp(std::max(sy, ey), 0, count - 1);
  while (first > 0 && lines.IsLineWrapped(first)) --first;
  while (last + 1 < count && lines.IsLineWrapped(last + 1)) ++last;
}

// The last row of the logical line that starts at row first.
int LineEndRow(const TQvMemoStrings& lines, int first) {
  int r = first;
  while (r + 1 < lines.GetCount() && lines.IsLineWrapped(r + 1)) ++r;
  return r;
}

}  // namespace

// ---- Moving lines ------------------------------------------------------------------------------------

void TQvMemo::MoveLinesDown() {
  ExitMultiEditMode();
  TQvMemoStrings* lines = GetLines();
  if (!lines || GetReadOnly() || lines->GetCount() < 2) return;
  int first = 0, last = 0;
  SelectedLineRows(*this, first, last);
  if (last >= lines->GetCount() - 1) return;
  const int curX0 = GetCurX(), curY0 = GetCurY();
  const int belowLast = LineEndRow(*lines, last + 1);
  const int moved = belowLast - last;  // rows of the line below
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    // The line below climbs over the block row by row.
    for (int i = 0; i < moved; ++i)
      for (int r = last + 1 + i; r > first + i; --r) lines->ExchangeItems(r, r - 1);
    // The store's line-to-row cursor knew the rows before they moved.
    lines->InitSetText();
    for (int r = first; r <= belowLast; ++r)
      if (r == first || !lines->IsLineWrapped(r)) ChangeLineHistory(r);
    const int newFirst = first + moved, newLast = last + moved;
    SetSelection2(lines->GetLineLength(newLast), newLast, 0, newFirst, false, false);
    auto undo = std::make_unique<TMoveLinesDownUndo>(this, curX0, curY0, GetCurX(), GetCurY());
    undo->SetSelection(this, lines->GetLineLength(newLast), newLast, 0, newFirst);
    GetUndoList()->Add(std::move(undo));
  }
  SetLetRefresh(true);
  ClearLineStylesFrom(first);
  LinesChanged(true, false, false);
  ShowMovedLines();
}

void TQvMemo::MoveLinesUp() {
  ExitMultiEditMode();
  TQvMemoStrings* lines = GetLines();
  if (!lines || GetReadOnly() || lines->GetCount() < 2) return;
  int first = 0, last = 0;
  SelectedLineRows(*this, first, last);
  if (first <= 0) return;
  const int curX0 = GetCurX(), curY0 = GetCurY();
  int aboveFirst = first - 1;
  while (aboveFirst > 0 && lines->IsLineWrapped(aboveFirst)) --aboveFirst;
  const int moved = first - aboveFirst;  // rows of the line above
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    // The line above sinks under the block row by row, its last row first.
    for (int i = 0; i < moved; ++i)
      for (int r = first - 1 - i; r < last - i; ++r) lines->ExchangeItems(r, r + 1);
    lines->InitSetText();
    for (int r = aboveFirst; r <= last; ++r)
      if (r == aboveFirst || !lines->IsLineWrapped(r)) ChangeLineHistory(r);
    const int newFirst = aboveFirst, newLast = last - moved;
    SetSelection2(lines->GetLineLength(newLast), newLast, 0, newFirst, false, false);
    auto undo = std::make_unique<TMoveLinesUpUndo>(this, curX0, curY0, GetCurX(), GetCurY());
    undo->SetSelection(this, lines->GetLineLength(newLast), newLast, 0, newFirst);
    GetUndoList()->Add(std::move(undo));
  }
  SetLetRefresh(true);
  ClearLineStylesFrom(aboveFirst);
  LinesChanged(true, false, false);
  ShowMovedLines();
}

// The caret went with the block: the view follows it past the top or bottom row and the next
// frame puts the system caret on its new row.
void TQvMemo::ShowMovedLines() {
  MakeCursorVisible(false, true);
  FRepositionCaret = true;
  Invalidate();
}

// ---- Joining lines ------------------------------------------------------------------------------------

void TQvMemo::JoinLines(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces,
                        bool bRemoveLeadingSpacesFromFirstLine) {
  ExitMultiEditMode();
  TQvMemoStrings* lines = GetLines();
  if (!lines || GetReadOnly() || lines->GetCount() == 0) return;
  const int count = lines->GetCount();
  const bool hadSelection = HasSelection();
  int first = 0, last = count - 1;
  if (!bAll) {
    SelectedLineRows(*this, first, last);
    if (first == GetWrapStartLine(last)) last = LineEndRow(*lines, last);
    // One line joins the line after it.
    if (GetWrapStartLine(last) == first) {
      if (last + 1 >= count) return;
      last = LineEndRow(*lines, last + 1);
    }
  }
  if (bSkipBlankLines)
    while (first < last && lines->GetLineLength(first) == 0) ++first;
  if (first >= last) return;
  const int curX0 = GetCurX(), curY0 = GetCurY();
  int sx = 0, sy = 0, ex = 0, ey = 0;
  GetSelection(sx, sy, ex, ey);
  const bool singleLine = sy == ey;

  const std::wstring oldText = lines->GetText(first, last, 1, lines->GetLineLength(last), false, false, false, false);
  auto undo = std::make_unique<TJoinLinesUndo>(this, curX0, curY0, curX0, curY0);
  undo->SetSelection(this, 0, first, lines->GetLineLength(last), last);
  undo->KeepLineMarks(*lines, first, last);
  undo->SetZipText(oldText);
  undo->SetAllLines(bAll);
  undo->SetNoSpace(bNoSpace);
  undo->SetSkipBlankLines(bSkipBlankLines);
  undo->SetRemoveLeadingSpaces(bRemoveLeadingSpaces);

  int numLines = 0;
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    int r = first;
    int end = last;  // the range's last row, moving up as rows go
    bool firstLine = true;
    while (r <= end) {
      int n = 1;
      std::wstring text = lines->GetUnwrappedLine(r, n);
      if (firstLine && bRemoveLeadingSpacesFromFirstLine && bRemoveLeadingSpaces) text = TrimBlanks(text);
      firstLine = false;
      if (n > 1) {
        lines->DeleteLinesSilent(r + 1, r + n - 1, false);
        end -= n - 1;
      }
      bool changed = n > 1;
      while (r + 1 <= end) {
        int m = 1;
        const std::wstring next = lines->GetUnwrappedLine(r + 1, m);
        if (bSkipBlankLines && (text.empty() || next.empty())) break;
        if (bNoSpace) {
          text = bRemoveLeadingSpaces ? TrimRightBlanks(text) + TrimBlanks(next) : text + next;
        } else if (bRemoveLeadingSpaces) {
          const std::wstring n2 = TrimBlanks(next);
          text = TrimRightBlanks(text) + (n2.empty() ? std::wstring() : L" " + n2);
        } else {
          text += L" " + next;
        }
        lines->DeleteLinesSilent(r + 1, r + m, false);
        end -= m;
        changed = true;
      }
      if (changed || text != lines->Get(r)) {
        lines->SetLineString(r, text);
        ChangeLineHistory(r);
      }
      // Kept blank lines stay; joining starts again at the next line with text.
      ++r;
      if (bSkipBlankLines) {
        while (r <= end && lines->GetLineLength(r) == 0) {
          ++r;
          ++numLines;
        }
        if (r <= end) ++numLines;
      }
    }
    lines->InitSetText();
    undo->SetNumLines(numLines);
    if (hadSelection && !GetChangeHistoryRedo()) {
      const int x = singleLine ? lines->GetLineLength(first) : 0;
      SetSelectionSilent(x, first, x, first);
      SetTextCursor(x, first, true);
    } else {
      SetTextCursor(curX0, std::min(curY0, lines->GetCount() - 1), true);
    }
    GetUndoList()->Add(std::move(undo));
  }
  SetLetRefresh(true);
  ClearLineStylesFrom(first);
  LinesChanged(true, false, true);
}

// ---- Aligning columns -----------------------------------------------------------------------------------

void TQvMemo::acnColumnAlignText(const std::wstring& del, bool bTabs, bool bRemoveString, int aSize) {
  ExitMultiEditMode();
  TQvMemoStrings* lines = GetLines();
  if (!lines || GetReadOnly() || GetHexView() || del.empty() || lines->GetCount() == 0) return;
  const bool colMode = GetColumnMode();
  SetColumnModeValue(false);
  try {
    const int count = lines->GetCount();
    int sx = 0, sy = 0, ex = 0, ey = 0;
    GetSelection(sx, sy, ex, ey);
    int F = 0, L = count - 1;
    if (HasSelection()) {
      F = std::min(sy, ey);
      L = std::max(sy, ey);
    }
    F = std::clamp(F, 0, count - 1);
    L = std::clamp(L, 0, count - 1);
    const int size = std::max(aSize, 1);
    std::vector<std::wstring> old;
    for (int r = F; r <= L; ++r) old.push_back(lines->Get(r));
    auto undo = std::make_unique<TAlignColumnsUndo>(this, 0, F, lines->GetLineLength(L), L);
    undo->SetSelection(this, 0, F, lines->GetLineLength(L), L);
    undo->SetSeparatorString(del);
    undo->SetUseTab(bTabs);
    undo->SetRemoveString(bRemoveString);
    undo->SetColMode(colMode);
    undo->SetaSize(aSize);

    const wchar_t kMark = 0xFFFF;
    std::wstring sep = del;
    std::vector<std::wstring> rows;
    for (int r = F; r <= L; ++r) {
      std::wstring s = lines->Get(r);
      if (bRemoveString) {
        std::wstring out;
        for (size_t i = 0; i < s.size();) {
          if (s.compare(i, del.size(), del) == 0) {
            out += kMark;
            i += del.size();
          } else {
            out += s[i++];
          }
        }
        s = out;
      }
      if (!bTabs) {
        bool changed = false;
        s = WExpandTabs(s, GetTabSize(), changed);
      }
      rows.push_back(std::move(s));
    }
    if (bRemoveString) sep = std::wstring(1, kMark);

    // The indentation of the first row goes to every later row that has one.
    const std::wstring& r0 = rows[0];
    size_t ind = 0;
    while (ind < r0.size() && (r0[ind] == L' ' || r0[ind] == L'\t')) ++ind;
    if (ind > 0) {
      const std::wstring indent = r0.substr(0, ind);
      for (size_t i = 1; i < rows.size(); ++i) {
        size_t b = 0;
        while (b < rows[i].size() && (rows[i][b] == L' ' || rows[i][b] == L'\t')) ++b;
        if (b > 0) rows[i] = indent + rows[i].substr(b);
      }
    }

    // The 1-based position of the k-th delimiter of s (searched from its second character), 0
    // when it has none. A single space delimiter spans the whole run of blanks and counts at
    // the run's last blank; a run reaching the row's end is no delimiter.
    auto findDelimiter = [&](const std::wstring& s, int k) {
      size_t from = 1;
      int pos = 0;
      for (int i = 0; i < k; ++i) {
        const size_t at = s.find(sep, from);
        if (at == std::wstring::npos) return 0;
        size_t endAt = at + sep.size() - 1;
        if (sep == L" ") {
          while (endAt + 1 < s.size() && (s[endAt + 1] == L' ' || s[endAt + 1] == L'\t')) ++endAt;
          if (endAt + 1 >= s.size()) return 0;
        }
        pos = static_cast<int>(endAt) + 1;
        from = endAt + 1;
      }
      return pos;
    };
    // A removed delimiter's mark is measured as the blank it will not be, so that the marks
    // themselves cannot shift the fields.
    auto measure = [&](const std::wstring& s, int p) {
      bool changed = false;
      std::wstring head = s.substr(0, static_cast<size_t>(std::max(p - 1, 0)));
      std::replace(head.begin(), head.end(), kMark, L' ');
      const std::wstring shown = WExpandTabs(head, GetTabSize(), changed);
      // A fixed-pitch font aligns by its cells.
      if (GetMonospacedFont()) return static_cast<int>(shown.size()) * std::max(GetCellSize().W, 1);
      return TextWidth(shown);
    };
    const std::wstring tab = L"\t";
    std::vector<bool> changedRow(rows.size(), false);
    std::vector<int> changedOrder;
    for (int k = 1;; ++k) {
      bool any = false;
      int maxX = 0, restarts = 0;
      for (size_t i = 0; i < rows.size(); ++i) {
        std::wstring& s = rows[i];
        const int d = findDelimiter(s, k);
        if (d <= 1) continue;
        any = true;
        int p = d + 1;
        while (p <= static_cast<int>(s.size()) && (s[static_cast<size_t>(p - 1)] == L' ' || s[static_cast<size_t>(p - 1)] == L'\t')) ++p;
        const std::wstring before = s;
        auto filler = [&](int at) {
          return bTabs ? tab : std::wstring(static_cast<size_t>(size - ((at - 1) % size)), L' ');
        };
        std::wstring f = filler(p);
        s.insert(static_cast<size_t>(p - 1), f);
        p += static_cast<int>(f.size());
        int x = measure(s, p);
        while (x < maxX) {
          f = filler(p);
          s.insert(static_cast<size_t>(p - 1), f);
          p += static_cast<int>(f.size());
          const int nx = measure(s, p);
          if (nx <= x) break;  // nothing moves the field further: give up rather than loop
          x = nx;
        }
        if (maxX > 0 && x > maxX) {
          s = before;
          maxX = x;
          if (restarts < 50) {
            ++restarts;
            i = static_cast<size_t>(-1);  // the walk starts again at the first row
            continue;
          }
          continue;
        }
        maxX = x;
        if (!changedRow[i]) {
          changedRow[i] = true;
          changedOrder.push_back(static_cast<int>(i));
        }
      }
      if (!any) break;
    }
    if (bRemoveString)
      for (std::wstring& s : rows) s.erase(std::remove(s.begin(), s.end(), kMark), s.end());

    {
      TMemoHaltWorker halt(*this);
      TMemoLinesDetached detached(*this);
      std::wstring zip, list;
      for (int i : changedOrder) {
        const int row = F + i;
        if (rows[static_cast<size_t>(i)] == old[static_cast<size_t>(i)]) continue;
        lines->SetAt(row, rows[static_cast<size_t>(i)]);
        ChangeLineHistory(row);
        zip += old[static_cast<size_t>(i)] + L"\r\n";
        list += std::to_wstring(row) + L"|";
      }
      // Removed delimiters change rows whose fields did not move.
      if (bRemoveString)
        for (size_t i = 0; i < rows.size(); ++i)
          if (!changedRow[i] && rows[i] != old[i]) {
            lines->SetAt(F + static_cast<int>(i), rows[i]);
            ChangeLineHistory(F + static_cast<int>(i));
            zip += old[i] + L"\r\n";
            list += std::to_wstring(F + static_cast<int>(i)) + L"|";
          }
      if (!list.empty()) {
        undo->SetZipText(zip);
        undo->SetUndoText(list);
        GetUndoList()->Add(std::move(undo));
      }
    }
    ClearSelection(false);
  } catch (...) {
    SetColumnModeValue(colMode);
    throw;
  }
  SetColumnModeValue(colMode);
  SetLetRefresh(true);
  LinesChanged(true, false, true);
}
