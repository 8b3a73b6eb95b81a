#pragma once
// The gutter: the strip left of the editor's text area. Per screen row it shows, from left to
// right, the bookmark band and box, the line number (or the sparse scale of marks), the bar of
// changed lines and the fold column. It paints into a bitmap of its own and copies the band of
// rows the canvas's clip touches onto the editor's canvas. Fold glyphs are drawn by the folding
// code; here the fold column is only reserved and edged.
#include <memory>

#include "platform/Graphics.h"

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
  void PaintLine(TCanvas& C, int Index, const RECT& Rect, int LineNo);

  TQvCustomMemo& Memo;
  std::unique_ptr<TBitmap> FBmp;
  int FLeft = 1, FTop = 1, FWidth = 45, FHeight = 0;
  TColor FColor = clBtnFace, FTextColor = clBlack, FColorTo = clNone;
  int FLineChangeWidth = 4, FLineNumberMargin = 2;
};
