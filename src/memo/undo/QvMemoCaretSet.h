// The editor's caret set: the caret, the selection's anchor and active end, and the extra
// cursors of multi-cursor editing. Movement, typing, the mouse and painting all read it; keeping
// it in one class shows at a glance what "where the user is" means to the editor, and its rules
// (placing, extending, clamping, adding and merging cursors) live here, beside their tests.
//
// The fields stay readable by the editor; they are written only through the methods below. What
// the rules need of the document comes through IMemoCaretText, so they run without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TQvMemoStrings;

// One extra cursor of multi-cursor editing.
struct TMultiCursorPos {
  int aCurY = 0, aCurX = 0, aOldCurXPos = 0;
  int aSelStartX = 0, aSelStartY = 0, aSelEndX = 0, aSelEndY = 0;
  bool aSelectMode = false;
};

// What the caret set's rules read of the document.
class IMemoCaretText {
 public:
  virtual ~IMemoCaretText() = default;
  virtual int RowCount() const = 0;
  virtual int RowLength(int row) const = 0;
  // col, or the column before it where col falls between the halves of a surrogate pair.
  virtual int OutsidePair(int row, int col) const = 0;
  // The text offset of (col, row) with every line break counted as two characters.
  virtual int64_t Offset(int col, int row) const = 0;
};

// The editor's rows as IMemoCaretText (no rows while it has none).
class TMemoStringsCaretText final : public IMemoCaretText {
 public:
  explicit TMemoStringsCaretText(const TQvMemoStrings* lines) : FLines(lines) {}
  int RowCount() const override;
  int RowLength(int row) const override;
  int OutsidePair(int row, int col) const override;
  int64_t Offset(int col, int row) const override;

 private:
  const TQvMemoStrings* FLines;
};

// How AddCursor dealt with a new cursor.
enum class TCursorAdd { Replaced, Removed, Inserted, Appended };

class TMemoCaretSet {
 public:
  int CurX = 0, CurY = 0;   // caret: column, row
  int aCurX = 0;            // the published aCurX (writes no side effects)
  int OldCurX = 0;          // pixel x kept across vertical moves
  int PreviousCurY = 0;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;  // anchor and active end
  int PrevSelX = 0, PrevSelY = 0;  // the caret when the selection last changed
  std::vector<TMultiCursorPos> MultiCursors;

  bool HasSelection() const { return SelStartX != SelEndX || SelStartY != SelEndY; }

  // ---- The caret ----
  void PlaceCaret(int x, int y) { CurX = x; CurY = y; }
  void SetCaretColumn(int x) { CurX = x; }
  void SetCaretRow(int y) { CurY = y; }
  // The caret's column, moved off the low half of a surrogate pair.
  void PlaceCaretColumn(const IMemoCaretText& text, int x);
  // The caret's row clamped into the text; the row it left is kept as the previous row.
  void MoveCaretRow(const IMemoCaretText& text, int y);
  // The caret's column back inside its row (a caret on no row keeps its column).
  void ClampCaretColumn(const IMemoCaretText& text);
  void SetPublishedCurX(int x) { aCurX = x; }
  void SetPreviousRow(int y) { PreviousCurY = y; }
  // The pixel x vertical moves aim at.
  void KeepColumn(int px) { OldCurX = px; }

  // ---- The selection ----
  void SetAnchor(int x, int y) { SelStartX = x; SelStartY = y; }
  void SetActiveEnd(int x, int y) { SelEndX = x; SelEndY = y; }
  void SetSelection(int sx, int sy, int ex, int ey) { SetAnchor(sx, sy); SetActiveEnd(ex, ey); }
  void SetDrawnCaret(int x, int y) { PrevSelX = x; PrevSelY = y; }
  // The selection as drawn now ends at the caret.
  void NoteSelectionDrawn() { SetDrawnCaret(CurX, CurY); }
  // Caret, anchor and active end at (x, y): no selection.
  void CollapseTo(int x, int y);
  // No selection, at the caret.
  void CollapseToCaret() { CollapseTo(CurX, CurY); }
  // The caret and the active end at (x, y); the anchor stays.
  void ExtendTo(int x, int y);
  // Every row moved by dy (the text above grew or shrank).
  void ShiftRows(int dy);
  // Caret, anchor and active end back inside the text: rows into the text, columns not
  // negative and, unless block columns may pass the row end, anchor and end inside their rows.
  void ClampToText(const IMemoCaretText& text, bool columnsPastRowEnd);

  // Caret, anchor and active end: rows into the text, columns into their rows.
  void ClampToRowEnds(const IMemoCaretText& text);
  // The anchor, the active end and every extra cursor that stand on a row of the text: their
  // columns into the row (the caret is the caller's).
  void ClampMarksToRowEnds(const IMemoCaretText& text);

  // ---- The extra cursors ----
  const std::vector<TMultiCursorPos>& Cursors() const { return MultiCursors; }
  // A new cursor, kept in text order: a selection overlapping an existing cursor takes its
  // place, a caret-only cursor on an existing caret removes that cursor.
  TCursorAdd AddCursor(const IMemoCaretText& text, int sx, int sy, int ex, int ey, int cx, int cy);
  void AppendCursor(const TMultiCursorPos& c) { MultiCursors.push_back(c); }
  void RemoveCursor(size_t i);
  void RemoveLastCursor();
  void ClearCursors() { MultiCursors.clear(); }
  void SetCursors(const std::vector<TMultiCursorPos>& list) { MultiCursors = list; }
  // Extra cursor i becomes the working caret and selection, px its kept pixel column.
  void LoadWorkingCursor(const TMultiCursorPos& c, int px);
  // The working caret and selection go back into extra cursor i.
  void StoreCursor(size_t i, bool selectMode);
  void StoreCursorKeepingMode(size_t i);
  // Extra cursor i becomes the working caret, with no selection.
  void StoreCaretInCursor(size_t i);
  // After an edit: every cursor back inside the text (columns inside their rows when rowEnds),
  // and cursors that then coincide with an earlier one removed.
  void KeepCursorsInText(const IMemoCaretText& text, bool rowEnds);
};
