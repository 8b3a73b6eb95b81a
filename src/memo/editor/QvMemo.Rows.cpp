// Rows, logical lines and visibility: screen rows to store rows and back, n visible rows up or
// down, visible counts, logical lines under word wrap, fold extents, and character offsets over
// rows. Folding is active when the user allows it and the document can fold; the hex view counts
// as unfolded. Rows beyond the store count as visible; no operation here raises.
#include <algorithm>

#include "memo/editor/QvMemo.h"

namespace {

// Any one of the three closed flags is enough, so GetLineFromRow can test the row just above a
// hidden run without knowing which kind of fold hid it.
bool HidesFollowing(const TAttribute& a) { return a.GetNodeClosed() || a.GetSelNodeClosed() || a.GetRgn_Closed(); }

}  // namespace

bool TQvCustomMemo::FoldingActive() const { return FAllowNodes && FRegionNodes && !FHexView; }

bool TQvCustomMemo::IsLineHidden(int line) { return FLines && FLines->GetHiddenLine(line); }

// Without clamp the result may lie past the last row or below zero: a negative row skips the loop
// and comes out as plain top + row, with no folds taken into account.
int TQvCustomMemo::GetLineFromRow(int row, bool clamp) {
  const int count = FLines ? FLines->GetCount() : 0;
  const int top = GetTopLine();
  int result;
  if (!FoldingActive()) {
    result = top + row;
  } else {
    int index = top, i = top;
    // Here index walks store rows and i counts screen rows. With top 10, rows 11 and 12 folded
    // under row 10 and row = 1, index steps to 11, jumps to 13, then ends at 14 with i at 12,
    // which gives 13.
    while (index <= count && i <= top + row) {
      if (index > 0 && index < count && HidesFollowing(FLines->ReadLineAttribute(index - 1)) &&
          FLines->GetHiddenLine(index)) {
        while (index < count && FLines->GetHiddenLine(index)) ++index;
        // A skipped run uses up no screen row, so i stays put and the loop bounds are tested
        // again.
        continue;
      }
      ++index;
      ++i;
    }
    // Rows below the end of the document count one each, as without folding.
    result = index - 1 + (top + row + 1 - i);
  }
  // The inner max keeps the upper bound at 0 for an empty document, as std::clamp needs a range
  // that is not reversed.
  if (clamp) result = std::clamp(result, 0, std::max(count - 1, 0));
  return result;
}

// The result is relative to the top line and negative above it, except in the hex view, where the
// line comes back unchanged.
int TQvCustomMemo::GetRowFromLine(int line) {
  const int count = FLines ? FLines->GetCount() : 0;
  if (count == 0) return 0;
  if (FHexView) return line;
  const int top = GetTopLine();
  if (!FoldingActive()) return line - top;
  if (line == top) return 0;
  int n = 0;
  if (line < top) {
    for (int r = line + 1; r <= top; ++r)
      if (r >= count || !FLines->GetHiddenLine(r)) ++n;
    return -n;
  }
  for (int index = top; index < line; ++index) {
    // A hidden line therefore gets the same screen row as the next visible one after its fold.
    if (index < count && FLines->GetHiddenLine(index)) continue;
    ++n;
  }
  return n;
}

// The difference line - from is a number of visible steps, not a target: from 10 to 12 with rows
// 11 to 13 hidden lands on 14, then 15.
int TQvCustomMemo::GetNextVisibleLine(int from, int line) {
  const int count = FLines ? FLines->GetCount() : 0;
  if (FHexView || from >= line) return line;
  int result = line;
  if (FoldingActive()) {
    int index = from;
    for (int n = line - from; n > 0; --n) {
      ++index;
      while (index < count && FLines->GetHiddenLine(index)) ++index;
      if (index >= count) break;
    }
    result = index;
  }
  return std::min(result, std::max(count - 1, 0));
}

int TQvCustomMemo::GetPrevVisibleLine(int from, int line) {
  if (FHexView || line >= from) return std::max(line, 0);
  if (!FoldingActive()) return std::max(line, 0);
  int index = from;
  // Mirrors GetNextVisibleLine: from 14 to 12 with rows 11 to 13 hidden lands on 10, then 9. Row 0
  // ends the walk even if steps remain.
  for (int n = from - line; n > 0 && index > 0; --n) {
    --index;
    while (index > 0 && FLines->GetHiddenLine(index)) --index;
  }
  return std::max(index, 0);
}

int TQvCustomMemo::GetVisibleLines(int nFrom, int nTo) {
  if (FHexView || FBinaryMode || !FoldingActive() || !FLines) return nTo - nFrom;
  const int count = FLines->GetCount();
  int a = std::min(nFrom, nTo), b = std::max(nFrom, nTo);
  if (a > count) a = count - 1;
  if (b > count) b = count - 1;
  int n = 0;
  // With nothing folded away every row between the two shows: a scroll in a huge document
  // with folding on then costs nothing instead of a visit to every row above the top line.
  if (FLines->GetVisibleCount() == count)
    n = std::max(b - std::max(a, 0), 0);
  else
    for (int r = std::max(a, 0); r < b; ++r)
      if (r >= count || !FLines->GetHiddenLine(r)) ++n;
  // The sign follows the direction, as in the plain difference returned early: from 10 to 4 with
  // rows 5 and 6 hidden gives -4.
  return nTo < nFrom ? -n : n;
}

int TQvCustomMemo::GetVisibleLineDistance(int a, int b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  const int count = FLines ? FLines->GetCount() : 0;
  // Unlike GetVisibleLines, the distance has no sign. Ending here when hi is past the count also
  // keeps the loop below inside the store, and from running at all without one.
  if (hi > count || !FoldingActive() || (FLines && FLines->GetVisibleCount() == count)) return hi - lo;
  int n = 0;
  for (int r = std::max(lo, 0); r < hi; ++r)
    if (!FLines->GetHiddenLine(r)) ++n;
  return n;
}

int TQvCustomMemo::GetVisibleLineCount() const {
  if (!FLines) return 0;
  return FoldingActive() ? FLines->GetVisibleCount() : FLines->GetCount();
}

int TQvCustomMemo::GetRealLine(int line) { return FLines ? FLines->GetRealLine(line) : line; }

// OffReal is the logical number of the line that starts at row OffWrap, which lets a caller resume
// from a known pair instead of row 0.
int TQvCustomMemo::FindRealLine(int line, int OffReal, int OffWrap) {
  if ((!FWordWrap && !FForceWrap) || !FLines) return line;
  const int count = FLines->GetCount();
  // Starts one short because the first unwrapped row met raises real to OffReal.
  int real = OffReal - 1, row = std::max(OffWrap, 0), result = row;
  for (; row < count; ++row) {
    if (!FLines->GetLineAttribute(row)->GetWrapped()) ++real;
    // Tested before result is updated, so that result never moves on to the following logical
    // line.
    if (real > line) break;
    result = row;
    if (real == line && row + 1 < count && !FLines->GetLineAttribute(row + 1)->GetWrapped()) break;
  }
  // The first row of the logical line reached.
  while (result > 0 && FLines->GetLineAttribute(result)->GetWrapped()) --result;
  return std::max(result, 0);
}

bool TQvCustomMemo::GetWrapped(int index) const {
  return FLines && FLines->IsLineWrapped(index);
}

int TQvCustomMemo::GetWrapStartLine(int line) const { return FLines ? FLines->GetWrappedMainLineNumber(line) : line; }

void TQvCustomMemo::GetWrappedPos(int& cx, int& cy) {
  if (FLines) FLines->GetWrappedPos(cx, cy);
}

void TQvCustomMemo::GetUnwrappedPos(int& cx, int& cy) {
  if (FLines) FLines->GetUnwrappedPos(cx, cy);
}

// The offset counts from the start of StartLine.
void TQvCustomMemo::LineColFromCharPos(int offset, int StartLine, int& Line, int& Col) const {
  const int count = FLines ? FLines->GetCount() : 0;
  Line = std::max(StartLine, 0);
  Col = 0;
  if (count == 0) return;
  int sum = 0;
  for (int r = std::max(StartLine, 0); r < count; ++r) {
    int piece = FLines->GetLineLength(r);
    if (r + 1 < count && !FLines->GetLineAttribute(r + 1)->GetWrapped()) piece += 2;
    if (sum + piece > offset) {
      Line = r;
      Col = offset - sum;
      return;
    }
    sum += piece;
  }
  Line = count - 1;
  Col = FLines->GetLineLength(Line);
}

// Returns from itself when the row has no node id or no matching end is found. With bWrap the
// result is the last wrapped row of the end line.
int TQvCustomMemo::GetNodeEndFromTopLine(int from, bool bWrap) {
  const int count = FLines ? FLines->GetCount() : 0;
  if (from < 0 || from >= count) return from;
  // Rows are read without giving them attribute objects: a walk over a fold of a huge
  // document must not make one per row.
  const TAttribute& head = FLines->ReadLineAttribute(from);
  const int id = head.GetSelNodeHead() ? head.SelNodeTopIdNr : head.NodeTopIdNr;
  if (id < 0) return from;
  for (int r = from + 1; r < count; ++r) {
    const TAttribute& a = FLines->ReadLineAttribute(r);
    if (!a.GetNodeEnd() && !a.GetRgn_End() && !a.GetSelNodeEnd()) continue;
    bool match;
    if (!a.GetSelNodeEnd() && !a.NodeTopIdNrList.empty()) {
      match = std::find(a.NodeTopIdNrList.begin(), a.NodeTopIdNrList.end(), id) != a.NodeTopIdNrList.end();
      // A row can end several nodes; the matched id is stored on it, so GetNodeTopFromEndLine
      // finds this node when the list holds fewer than two ids.
      if (match) FLines->GetLineAttribute(r)->NodeTopIdNr = id;
    } else {
      match = id == a.NodeTopIdNr || id == a.SelNodeTopIdNr;
    }
    if (!match) continue;
    if (bWrap)
      while (r + 1 < count && FLines->IsLineWrapped(r + 1)) ++r;
    return r;
  }
  return from;
}

int TQvCustomMemo::GetNodeTopFromEndLine(int from) const {
  const int count = FLines ? FLines->GetCount() : 0;
  if (from < 0 || from >= count) return from;
  // The ids are read from the first row of the logical line, so any wrapped row of an end line
  // will do.
  const int end = GetWrapStartLine(from);
  const TAttribute& a = *FLines->GetLineAttribute(end);
  if (a.GetSelNodeEnd() && a.SelNodeTopIdNr >= 0) {
    for (int r = end - 1; r >= 0; --r)
      if (FLines->GetLineAttribute(r)->SelNodeTopIdNr == a.SelNodeTopIdNr) return r;
    return from;
  }
  const int id = a.NodeTopIdNrList.size() >= 2 ? *a.NodeTopIdNrList.begin() : a.NodeTopIdNr;
  if (id < 0) return from;
  // The nearest row above with the same id is taken, without a check that it is a head.
  for (int r = end - 1; r >= 0; --r)
    if (FLines->GetLineAttribute(r)->NodeTopIdNr == id) return r;
  return from;
}

bool TQvCustomMemo::IsClosedNode(int index) const {
  if (!FoldingActive() || !FLines || index < 0 || index >= FLines->GetCount()) return false;
  const TAttribute& a = FLines->ReadLineAttribute(index);
  return (a.GetNodeHead() && a.GetNodeClosed()) || (a.GetSelNodeHead() && a.GetSelNodeClosed());
}

bool TQvCustomMemo::IsClosedRegion(int index) const {
  if (!FoldingActive() || !FLines || index < 0 || index >= FLines->GetCount()) return false;
  const TAttribute& a = FLines->ReadLineAttribute(index);
  return a.GetRgn_Begin() && a.GetRgn_Closed();
}

// Negative positions count as 0. The break length comes from the store here, not the fixed two of
// LineColFromCharPos.
void TQvCustomMemo::PosFromText(int64_t TextPos, int& x, int& y) const {
  x = y = 0;
  if (!FLines || FLines->GetCount() == 0) return;
  FLines->GetXYFromCharPos(std::max<int64_t>(TextPos, 0), x, y, false, 0, FLines->GetRealLineBreakLength());
}
