// The editor's viewport: which part of the document the window shows, the font cell it is
// measured in, and the scroll bars' model of it. One place for the state every scroll, every
// frame and every caret placement reads; the editor owns one and changes it only through the
// methods below, from its scrolling and view-position files. The rules (how far the top row may
// go, what range a bar gets, which left column shows a caret) take the few numbers they need, so
// they are checked without a window.
#pragma once

class TObject;

// One character cell of the current font, in pixels.
struct TCellSize {
  int W = 0;
  int H = 0;
};

// How a caret that left the text area sideways is brought back: while the mouse drags, by the
// least whole cells; for a find, centred; otherwise with Distance cells to spare.
struct TKeepColumn {
  bool Dragging = false;
  bool Centre = false;
  int Distance = 0;
};

class TMemoViewport {
 public:
  // ---- The rules ----------------------------------------------------------------------------
  // The last row that may stand at the top: with a greedy bar the last row itself, otherwise the
  // row that puts the last row at the bottom of RowsOnScreen rows. Never below 0.
  static int MaxTopLine(int Rows, int RowsOnScreen, bool bGreedy);
  // The vertical bar's range for Rows visible rows: a greedy bar scrolls the last row to the top.
  static int VerticalRange(int Rows, int RowsOnScreen, bool bGreedy);
  // The cells a bar must span for text Width pixels wide (four cells to spare past its end).
  static int ColumnsReaching(int Width, int CellW);
  // How many rows the view must move down for the row Row (counted from the top row) to be the
  // last whole row of RowsOnScreen; 0 when it is shown already.
  static int RowsToReveal(int Row, int RowsOnScreen);
  // The left column that shows pixel x X in Cols columns of CellW pixels, starting from the
  // current left column (unchanged when X lies inside the text area). Never below 0.
  int LeftColShowing(int X, int Cols, int CellW, TKeepColumn How) const;
  // The left column after a sideways scroll by Delta cells: not left of 0 and not past the
  // bar's range once it has one.
  int LeftColAfterScroll(int Delta) const;
  // Rows the last frame can be shifted by to show the current position (0: repaint all): a
  // vertical move alone since it was painted.
  int FrameShiftRows() const { return FLeftCol == FLastLeftCol ? FVScrollPos - FPrevTopLine : 0; }

  // ---- Reads --------------------------------------------------------------------------------
  int GetTopLine() const { return FTopLine; }
  int GetRealTopLine() const { return FRealTopLine; }
  TObject* GetTopLineObject() const { return FTopLineObject; }
  int GetPrevTopLine() const { return FPrevTopLine; }
  int GetLeftCol() const { return FLeftCol; }
  int GetLastLeftCol() const { return FLastLeftCol; }
  const TCellSize& GetCell() const { return FCell; }
  int GetVScrollPos() const { return FVScrollPos; }
  int GetVScrollMax() const { return FVScrollMax; }
  int GetVScrollPage() const { return FVScrollPage; }
  int GetHScrollPos() const { return FHScrollPos; }
  int GetHScrollMax() const { return FHScrollMax; }
  int GetHScrollPage() const { return FHScrollPage; }
  bool GetVScrollVisible() const { return FVScrollVisible; }
  bool GetHScrollVisible() const { return FHScrollVisible; }

  // ---- The top row --------------------------------------------------------------------------
  // The row shown at the top, its logical line and its attribute (to find the row again).
  void PlaceTop(int Row, int RealLine, TObject* RowObject);
  void SetTopLine(int Row) { FTopLine = Row; }
  void SetRealTopLine(int Line) { FRealTopLine = Line; }
  void ResetTop() { FTopLine = FRealTopLine = 0; }
  // The bar position the frame on screen shows (frames shift by the difference).
  void SetPrevTopLine(int Pos) { FPrevTopLine = Pos; }
  void MarkTopShown() { FPrevTopLine = FVScrollPos; }

  // ---- The vertical bar ---------------------------------------------------------------------
  void SetVScrollPos(int Pos) { FVScrollPos = Pos; }
  // Moves the position by Delta rows, inside 0..the range.
  void MoveVScrollPos(int Delta);
  void SetVerticalRange(int Max, int Page);
  // A range that shrank to Rows: the page and position no larger than it.
  void ShrinkVerticalRange(int Rows);
  // Nothing to scroll: no page, the top row at 0 and the bar hidden.
  void HideVerticalRange(int Max);
  void SetVScrollVisible(bool Value) { FVScrollVisible = Value; }

  // ---- The left column and the horizontal bar -----------------------------------------------
  void SetLeftCol(int Col) { FLeftCol = Col; }
  // The left column and the thumb together.
  void ScrollToCol(int Col) { FLeftCol = FHScrollPos = Col; }
  void SyncHScrollPos() { FHScrollPos = FLeftCol; }
  void GrowHScrollMax(int Reach);
  // The range and page shown, with the thumb at the left column.
  void SetHorizontalRange(int Max, int Page);
  void HideHorizontalRange();
  void SetHScrollVisible(bool Value) { FHScrollVisible = Value; }
  void MarkLeftColShown() { FLastLeftCol = FLeftCol; }

  void SetCell(TCellSize Cell) { FCell = Cell; }

 private:
  friend class TQvMemoTestPeer;  // the editor's tests set a scrolled view directly

  int FTopLine = 0;                   // first row shown
  int FRealTopLine = 0;               // the same as a logical line
  TObject* FTopLineObject = nullptr;  // the top row's attribute, to find the row again
  int FPrevTopLine = 0;
  int FLeftCol = 0, FLastLeftCol = 0;  // first visible column
  TCellSize FCell;                     // the current font's cell
  // The scroll bars' models: position, range and page, and whether each bar is shown.
  int FVScrollPos = 0, FVScrollMax = 0, FVScrollPage = 0;
  int FHScrollPos = 0, FHScrollMax = 0, FHScrollPage = -1;
  bool FVScrollVisible = false, FHScrollVisible = false;
};
