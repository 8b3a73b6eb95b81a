#pragma once
// The gutter: the strip left of the editor's text area. Per screen row it shows, from left to
// right, the bookmark band and box, the line number (or the sparse scale of marks), the bar of
// changed lines and the fold column. It paints into a bitmap of its own and copies the band of
// rows the canvas's clip touches onto the editor's canvas. The fold column shows the glyphs of
// the rows that open folds (drawn by the editor's DrawFoldGlyph) and the ticks that end them.
#include <memory>

#include "platform/Graphics.h"

class TGdiGraphics;
class TQvCustomMemo;
struct TAttribute;

class TQvGutter {
 public:
  explicit TQvGutter(TQvCustomMemo& AMemo);
  ~TQvGutter();
  TQvGutter(const TQvGutter&) = delete;
  TQvGutter& operator=(const TQvGutter&) = delete;

  // The width for this frame, stored here and in the editor's GutterWidth.
  void CalcSetGutterWidth();
  // Paints the rows the canvas's clip touches (the whole gutter when the clip is empty).
  void Paint(TCanvas& Canvas);

  // The number of decimal digits of n (1 for 0 and below); counted, not taken from a logarithm.
  static int DigitCount(int n);
  // The width the gutter needs for the editor's rows, cell and switches.
  int ComputeWidth() const;
  // The text shown for line n (LineNumberStart already added) of the sparse scale; caretRow
  // marks the caret's line, bookmarked rows show a dot.
  static std::wstring SparseMark(int n, bool bCaretLine, bool bBookmark);

  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor GetColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value) { FColorTo = Value; }
  TColor GetTextColor() const { return FTextColor; }
  void SetTextColor(TColor Value) { FTextColor = Value; }
  int GetLeft() const { return FLeft; }
  void SetLeft(int Value) { FLeft = Value; }
  int GetTop() const { return FTop; }
  void SetTop(int Value) { FTop = Value; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  int GetLineChangeWidth() const { return FLineChangeWidth; }
  int GetLineNumberMargin() const { return FLineNumberMargin; }
  TBitmap& GetBitmap() { return *FBmp; }

 private:
  // The fold column's width (a glyph box), 0 without folding.
  int FoldColumn() const;
  void PaintEdge(TCanvas& C, int Height);
  // One row: the left part (bookmark, number, change bar, wrap mark) when the row starts left
  // of x 20, then with Graphics the fold glyph and the fold-end tick in the fold column, in
  // FoldColor and BarColor when the row lies in the highlighted fold (clNone otherwise).
  void PaintLine(TCanvas& C, TGdiGraphics* Graphics, int Index, const RECT& Rect, int LineNo, TColor FoldColor,
                 TColor BarColor);
  void PaintLeftPart(TCanvas& C, const TAttribute& attr, int Index, const RECT& Rect, int LineNo);
  void PaintFoldMarks(TCanvas& C, TGdiGraphics& G, const TAttribute& attr, const RECT& Rect, TColor FoldColor,
                      TColor BarColor);
  // Glyphs are shown (always, or faded in, or still fading).
  bool GlyphsVisible() const;
  // The colour as the glyphs' fade step shows it over Under.
  TColor Faded(TColor Color, TColor Under) const;

  TQvCustomMemo& Memo;
  std::unique_ptr<TBitmap> FBmp;
  int FLeft = 1, FTop = 1, FWidth = 45, FHeight = 0;
  TColor FColor = clBtnFace, FTextColor = clBlack, FColorTo = clNone;
  int FLineChangeWidth = 4, FLineNumberMargin = 2;
};
