/*
 * Keeps the caret, the selection and the extra cursors consistent with a text that changes under
 * them. The text adapter answers questions about row counts, row lengths, surrogate pairs and
 * offsets from the editor's rows, and the caret set sees the document only through that interface.
 * Positions are bare column and row pairs that do not follow edits, so the clamping methods have
 * to run after the text shrinks. To edit at an extra cursor, it is loaded into the working caret
 * and selection, and the result is stored back under its index.
 */
#include "memo/undo/QvMemoCaretSet.h"

#include <algorithm>
#include <string_view>

#include "memo/store/QvMemoStrings.h"

// ---- The editor's rows ---------------------------------------------------------------------------

int TMemoStringsCaretText::RowCount() const { return FLines ? FLines->GetCount() : 0; }

int TMemoStringsCaretText::RowLength(int row) const { return FLines ? FLines->GetLineLength(row) : 0; }

// A column at the row start, at or past the row end, or on a row that does not exist comes back
// unchanged, because there is no pair to split there.
int TMemoStringsCaretText::OutsidePair(int row, int col) const {
  if (!FLines || col <= 0 || row < 0 || row >= FLines->GetCount()) return col;
  const TMemoRowItem* item = FLines->GetPointerToListItem(row);
  if (!item) return col;
  const std::wstring_view s = item->FString;
  const size_t i = static_cast<size_t>(col);
  if (i >= s.size()) return col;
  // With a pair in s[3] and s[4], column 4 becomes 3, while columns 3 and 5 stay.
  return IS_HIGH_SURROGATE(s[i - 1]) && IS_LOW_SURROGATE(s[i]) ? col - 1 : col;
}

int64_t TMemoStringsCaretText::Offset(int col, int row) const {
  int64_t pos = 0;
  if (FLines) FLines->GetCharPosFromXY(col, row, pos, 2);
  return pos;
}

// ---- The caret and the selection -------------------------------------------------------------------

void TMemoCaretSet::PlaceCaretColumn(const IMemoCaretText& text, int x) { CurX = text.OutsidePair(CurY, x); }

// The old row has to be saved before CurY is overwritten. An empty text gives row 0, and the
// column is left for the caller to adjust.
void TMemoCaretSet::MoveCaretRow(const IMemoCaretText& text, int y) {
  PreviousCurY = CurY;
  CurY = std::clamp(y, 0, std::max(text.RowCount() - 1, 0));
}

void TMemoCaretSet::ClampCaretColumn(const IMemoCaretText& text) {
  if (CurY >= 0 && CurY < text.RowCount()) CurX = std::clamp(CurX, 0, text.RowLength(CurY));
}

void TMemoCaretSet::CollapseTo(int x, int y) {
  PlaceCaret(x, y);
  SetSelection(x, y, x, y);
  SetDrawnCaret(x, y);
}

void TMemoCaretSet::ExtendTo(int x, int y) {
  PlaceCaret(x, y);
  SetActiveEnd(x, y);
  SetDrawnCaret(x, y);
}

// Does no clamping, so a negative dy can leave rows below 0. The extra cursors and the drawn caret
// are not shifted.
void TMemoCaretSet::ShiftRows(int dy) {
  SelStartY += dy;
  SelEndY += dy;
  CurY += dy;
}

void TMemoCaretSet::ClampToText(const IMemoCaretText& text, bool columnsPastRowEnd) {
  const int last = std::max(text.RowCount() - 1, 0);
  CurY = std::clamp(CurY, 0, last);
  SelStartY = std::clamp(SelStartY, 0, last);
  SelEndY = std::clamp(SelEndY, 0, last);
  CurX = std::max(CurX, 0);
  SelStartX = std::max(SelStartX, 0);
  SelEndX = std::max(SelEndX, 0);
  // The rows are already clamped here, which RowLength relies on. The caret's column is not cut to
  // its row end in either mode.
  if (!columnsPastRowEnd) {
    SelStartX = std::min(SelStartX, text.RowLength(SelStartY));
    SelEndX = std::min(SelEndX, text.RowLength(SelEndY));
  }
}

void TMemoCaretSet::ClampToRowEnds(const IMemoCaretText& text) {
  const int last = std::max(text.RowCount() - 1, 0);
  auto clamp = [&](int& x, int& y) {
    y = std::clamp(y, 0, last);
    x = std::clamp(x, 0, text.RowLength(y));
  };
  clamp(CurX, CurY);
  clamp(SelStartX, SelStartY);
  clamp(SelEndX, SelEndY);
}

// Unlike ClampToRowEnds, this never changes a row: a mark standing outside the text keeps both its
// coordinates.
void TMemoCaretSet::ClampMarksToRowEnds(const IMemoCaretText& text) {
  const int count = text.RowCount();
  auto clampX = [&](int& x, int y) {
    if (y >= 0 && y < count) x = std::clamp(x, 0, text.RowLength(y));
  };
  clampX(SelStartX, SelStartY);
  clampX(SelEndX, SelEndY);
  for (TMultiCursorPos& c : MultiCursors) {
    clampX(c.aSelStartX, c.aSelStartY);
    clampX(c.aSelEndX, c.aSelEndY);
    clampX(c.aCurX, c.aCurY);
  }
}

// ---- The extra cursors -----------------------------------------------------------------------------

namespace {

// The ordered ends of a cursor's selection as text offsets.
void CursorRange(const IMemoCaretText& text, const TMultiCursorPos& c, int64_t& from, int64_t& to) {
  from = text.Offset(c.aSelStartX, c.aSelStartY);
  to = text.Offset(c.aSelEndX, c.aSelEndY);
  // The active end may lie before the anchor, and the overlap test needs from <= to.
  if (to < from) std::swap(from, to);
}

// The kept column and the select mode are not compared, so cursors differing only in those count
// as the same.
bool SamePlace(const TMultiCursorPos& a, const TMultiCursorPos& b) {
  return a.aCurX == b.aCurX && a.aCurY == b.aCurY && a.aSelStartX == b.aSelStartX && a.aSelStartY == b.aSelStartY &&
         a.aSelEndX == b.aSelEndX && a.aSelEndY == b.aSelEndY;
}

}  // namespace

TCursorAdd TMemoCaretSet::AddCursor(const IMemoCaretText& text, int sx, int sy, int ex, int ey, int cx, int cy) {
  TMultiCursorPos n;
  n.aCurX = cx;
  n.aCurY = cy;
  n.aSelStartX = sx;
  n.aSelStartY = sy;
  n.aSelEndX = ex;
  n.aSelEndY = ey;
  n.aSelectMode = sy != ey || sx != ex;
  int64_t newStart = 0, newEnd = 0;
  CursorRange(text, n, newStart, newEnd);

  for (auto it = MultiCursors.begin(); it != MultiCursors.end(); ++it) {
    TMultiCursorPos& e = *it;
    if (n.aSelectMode) {
      int64_t exStart = 0, exEnd = 0;
      CursorRange(text, e, exStart, exEnd);
      // Selections that merely touch stay separate: a new 10..20 does not overlap an existing
      // 20..25. A bare caret at 10 or at 20 does count as overlapped, through the first and second
      // condition.
      const bool overlap = (exStart >= newStart && exStart < newEnd) || (exEnd > newStart && exEnd <= newEnd) ||
                           (exStart <= newStart && exEnd >= newEnd);
      if (overlap) {
        // The new selection takes the old cursor's place, its caret at the selection's end.
        e.aCurX = ex;
        e.aCurY = ey;
        e.aSelStartX = sx;
        e.aSelStartY = sy;
        e.aSelEndX = ex;
        e.aSelEndY = ey;
        e.aSelectMode = n.aSelectMode;
        return TCursorAdd::Replaced;
      }
    } else if (e.aCurX == cx && e.aCurY == cy) {
      // A second click on a cursor takes it away.
      MultiCursors.erase(it);
      return TCursorAdd::Removed;
    }
    // Order goes by caret position, not by selection start. The insertion invalidates the
    // iterator, so the loop has to end here.
    if (e.aCurY > cy || (e.aCurY == cy && e.aCurX > cx)) {
      MultiCursors.insert(it, n);
      return TCursorAdd::Inserted;
    }
  }
  MultiCursors.push_back(n);
  return TCursorAdd::Appended;
}

void TMemoCaretSet::RemoveCursor(size_t i) {
  if (i < MultiCursors.size()) MultiCursors.erase(MultiCursors.begin() + static_cast<std::ptrdiff_t>(i));
}

void TMemoCaretSet::RemoveLastCursor() {
  if (!MultiCursors.empty()) MultiCursors.pop_back();
}

void TMemoCaretSet::LoadWorkingCursor(const TMultiCursorPos& c, int px) {
  PlaceCaret(c.aCurX, c.aCurY);
  KeepColumn(px);
  SetSelection(c.aSelStartX, c.aSelStartY, c.aSelEndX, c.aSelEndY);
}

void TMemoCaretSet::StoreCursor(size_t i, bool selectMode) {
  StoreCursorKeepingMode(i);
  if (i < MultiCursors.size()) MultiCursors[i].aSelectMode = selectMode;
}

// An index past the end is ignored. The select mode stays as it was, even if the stored selection
// is now empty.
void TMemoCaretSet::StoreCursorKeepingMode(size_t i) {
  if (i >= MultiCursors.size()) return;
  TMultiCursorPos& c = MultiCursors[i];
  c.aSelStartX = SelStartX;
  c.aSelStartY = SelStartY;
  c.aSelEndX = SelEndX;
  c.aSelEndY = SelEndY;
  c.aCurX = CurX;
  c.aCurY = CurY;
}

void TMemoCaretSet::StoreCaretInCursor(size_t i) {
  if (i >= MultiCursors.size()) return;
  TMultiCursorPos& c = MultiCursors[i];
  c.aCurX = c.aSelStartX = c.aSelEndX = CurX;
  c.aCurY = c.aSelStartY = c.aSelEndY = CurY;
}

void TMemoCaretSet::KeepCursorsInText(const IMemoCaretText& text, bool rowEnds) {
  const int last = std::max(text.RowCount() - 1, 0);
  auto clamp = [&](int& x, int& y) {
    // A cursor below the text goes to the end of the last row, whatever rowEnds says: with last
    // row 4 of length 7, column 2 on row 9 becomes column 7 on row 4.
    if (y > last) {
      y = last;
      x = text.RowLength(last);
    }
    y = std::max(y, 0);
    x = std::max(x, 0);
    if (rowEnds) x = std::min(x, text.RowLength(y));
  };
  for (TMultiCursorPos& c : MultiCursors) {
    clamp(c.aCurX, c.aCurY);
    clamp(c.aSelStartX, c.aSelStartY);
    clamp(c.aSelEndX, c.aSelEndY);
  }
  // Each cursor is compared with those before it, so the earliest of several equal ones survives.
  // After an erase the next cursor moves into slot i, which is why i advances only when nothing
  // was removed.
  for (size_t i = 1; i < MultiCursors.size();) {
    const auto end = MultiCursors.begin() + static_cast<std::ptrdiff_t>(i);
    if (std::any_of(MultiCursors.begin(), end, [&](const TMultiCursorPos& e) { return SamePlace(e, *end); }))
      MultiCursors.erase(end);
    else
      ++i;
  }
}
