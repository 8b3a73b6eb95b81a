// The gutter's width and painting. Rows are laid out from the gutter's right edge: the fold
// column (a glyph box, only while folding is active), the change bar, the right-aligned line
// number and, from x 2, the bookmark band.
#include "memo/editor/QvGutter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/GdiPlus.h"
#include "platform/Math.h"

namespace {

// Rounds to the nearest pixel, with ties going to the even number in the default rounding mode: at
// 144 dpi 1 becomes 2 (from 1.5), at 120 dpi 2 stays 2 (from 2.5).
int Scaled(int dpi, int n) { return static_cast<int>(std::nearbyint(dpi / 96.0 * n)); }

// Text over whatever the row shows (a band, a gradient), aligned in Rect.
void DrawClearText(TCanvas& C, const std::wstring& Text, RECT Rect, TColor Colour, UINT Align = DT_RIGHT) {
  C.Font().SetColor(Colour);
  // A clear brush keeps the text from erasing the band or gradient under it. It has to be solid
  // again afterwards, because the fills that follow set only the brush's colour.
  C.Brush().SetStyle(TBrushStyle::bsClear);
  DrawTextW(C.Lock(), Text.c_str(), static_cast<int>(Text.size()), &Rect, Align | DT_SINGLELINE | DT_NOPREFIX);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

}  // namespace

TQvGutter::TQvGutter(TQvCustomMemo& AMemo) : Memo(AMemo), FBmp(std::make_unique<TBitmap>()) {
  FWidth = 45;
  // Overrides the header's clNone, so a new gutter paints a gradient until SetColorTo(clNone) asks
  // for a plain fill.
  FColorTo = clWhite;
}

TQvGutter::~TQvGutter() = default;

int TQvGutter::DigitCount(int n) {
  int digits = 1;
  // The limit is 64 bits wide because a ten-digit int takes it to 10,000,000,000, beyond the range
  // of int. For n = 100 the limits 10 and 100 are passed and 1000 stops the loop, giving 3.
  for (int64_t limit = 10; n >= limit; limit *= 10) ++digits;
  return digits;
}

int TQvGutter::FoldColumn() const {
  if (!Memo.FoldingActive()) return 0;
  // Two pixels less than the row height, but at least 15: a row of 20 gives 18, a row of 16 gives
  // 15. Width and painting both take the column from here, so they stay aligned.
  return std::max(Memo.FViewport.GetCell().H - 2, 15);
}

// Changes nothing itself, but relies on the two scaled widths that CalcSetGutterWidth stores. At
// 96 dpi without folding, 1200 rows and a cell 8 wide give 4 * 8 + 2 = 34, plus 4 + 2 + 4 = 44; 9
// rows would give 20 and are raised to 40.
int TQvGutter::ComputeWidth() const {
  const int a = FoldColumn();
  int w = a > 0 ? 2 * a : FLineChangeWidth + FLineNumberMargin + 2;
  if (Memo.FLineNumbers) {
    const int rows = Memo.FLines ? Memo.FLines->GetCount() : 0;
    const int digits = rows > 0 ? DigitCount(rows) : 1;
    w = a > 0 ? a + digits * Memo.FViewport.GetCell().W : digits * Memo.FViewport.GetCell().W + 2;
    w = std::max(w + FLineChangeWidth + FLineNumberMargin + 4, 40);
  }
  return w;
}

void TQvGutter::CalcSetGutterWidth() {
  if (!Memo.FEnableLeftMargin) {
    Memo.FGutterWidth = 0;
    FWidth = 0;
    return;
  }
  // These two must be scaled before ComputeWidth runs, since it adds them to the result.
  FLineChangeWidth = Scaled(Memo.FCurrentDPI, 4);
  FLineNumberMargin = Scaled(Memo.FCurrentDPI, 2);
  const int w = ComputeWidth();
  // Another gutter width shifts the text area sideways, so the caret has to be placed again.
  if (w != Memo.FGutterWidth) Memo.FRepositionCaret = true;
  Memo.FGutterWidth = w;
  FWidth = w;
}

std::wstring TQvGutter::SparseMark(int n, bool bCaretLine, bool bBookmark) {
  // A bookmark wins even on the caret's line, as its own digit is drawn at the left of the box.
  // Otherwise 20 shows as "20", 15 as "-", 13 as a dot, and 13 on the caret's line as "13".
  if (bBookmark) return L"\u00B7";
  if (n % 10 == 0 || n == 1 || bCaretLine) return std::to_wstring(n);
  return n % 5 == 0 ? L"-" : L"\u00B7";
}

void TQvGutter::PaintEdge(TCanvas& C, int Height) {
  // Rounding could give 0 at a low dpi, which would make the line vanish.
  const int pw = std::max(Scaled(Memo.FCurrentDPI, 1), 1);
  const int a = FoldColumn();
  // The centre of the fold column, or the gutter's last pixel column without folding. Paint
  // computes the same x0 for the fold highlight, so a change here must be made there too.
  const int x0 = FWidth - (a > 0 ? a / 2 + 1 : 1);
  auto vline = [&](int x, TColor colour) {
    C.Brush().SetColor(colour);
    C.FillRect(RECT{x, 0, x + pw, Height});
  };
  switch (Memo.FMarginLine) {
    case m3d:
      // Grey with a white line beside it, the pair centred on x0 + pw div 2.
      vline(x0 + pw / 2 - pw, clGray);
      vline(x0 + pw / 2, clWhite);
      break;
    case mSolid:
      vline(x0 + pw / 2, Memo.FMarginLineColor);
      break;
    case mDotted: {
      C.Brush().SetColor(Memo.FBkColor);
      C.FillRect(RECT{x0 + 1, 0, x0 + 1 + pw, Height});
      C.Brush().SetColor(Memo.FMarginLineColor);
      // The dots keep the parity of the gutter's top in client pixels.
      for (int y = (FTop & 1); y < Height; y += 2) C.FillRect(RECT{x0, y, x0 + pw, y + 1});
      break;
    }
    case mNone:
      break;
  }
}

void TQvGutter::Paint(TCanvas& Canvas) {
  if (!Memo.FEnableLeftMargin) {
    Memo.FGutterWidth = 0;
    FWidth = 0;
    return;
  }
  const int H = Memo.FViewport.GetCell().H;
  // The row height is a divisor further down, so zero must leave here.
  if (H <= 0 || !Memo.FLines) return;
  // The top is set anew at each paint, so a value given through SetTop does not last beyond it.
  FTop = Memo.FShowRuler ? Memo.FRulerHeight + 1 : 0;
  RECT clip = Canvas.GetClipRect();
  if (clip.right <= clip.left || clip.bottom <= clip.top) clip = RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
  if (FLeft + FWidth < clip.left || FTop > clip.bottom) return;
  clip.top = std::max<LONG>(clip.top, FTop);
  const int bandH = clip.bottom - clip.top + 1;
  if (bandH <= 0) return;

  // Kept for the comparison at the end: the row count may have gained a digit since the last width
  // calculation, and then this paint widens the gutter itself.
  const int previous = Memo.FGutterWidth;
  FWidth = ComputeWidth();
  Memo.FGutterWidth = FWidth;
  // The width must match exactly, while the height only grows, so that clips of changing height do
  // not reallocate the bitmap. Rows below bandH may hold old pixels and are not copied.
  if (FBmp->GetWidth() != FWidth || FBmp->GetHeight() < bandH)
    FBmp->SetSize(FWidth, std::max(FBmp->GetHeight(), bandH));
  if (FBmp->Empty()) return;
  TCanvas& C = FBmp->Canvas();
  C.Font().Assign(Canvas.Font());
  C.Font().SetStyle(0);

  // Background: a plain fill, or a left-to-right gradient with the fold strip in ColorTo.
  const bool gradient = FColorTo != clNone && clip.left <= 20;
  if (!gradient) {
    C.Brush().SetColor(FColor);
    C.FillRect(RECT{clip.left > 20 ? static_cast<int>(clip.left) : 0, 0, FWidth + 1, bandH});
  } else {
    const int a = FoldColumn();
    // The flat strip takes g pixels at the right and the gradient the rest, ending in the same
    // colour so that no seam shows. With a width of 60 and a fold column of 18, g is 16 and the
    // gradient covers x 0 to 44.
    const int g = a > 0 ? a - 2 : 2;
    C.Brush().SetColor(FColorTo);
    C.FillRect(RECT{FWidth - g, 0, FWidth + 1, bandH});
    MemoGradientFill(C, FColor, FColorTo, std::max(FWidth - g, 1), RECT{0, 0, FWidth - g, bandH}, true);
  }
  // The edge comes before the rows so that glyphs, ticks and the highlight bar lie over it.
  PaintEdge(C, bandH);

  const int y0 = clip.top - FTop;
  int index = Memo.GetLineFromRow(y0 / H, true);
  int lineNo = Memo.GetRealLine(index);
  // Bitmap row 0 is clip.top, so y is negative when the clip starts inside a row: with H 20, FTop
  // 0 and clip.top 50, a line on row 2 starts at 40 - 50 = -10.
  int y = Memo.GetRowFromLine(index) * H + FTop - clip.top;
  C.Font().SetColor(FTextColor);
  const int count = Memo.FLines->GetCount();
  const bool folding = Memo.FoldingActive();
  // One anti-aliased surface over the bitmap for every glyph of the band.
  std::unique_ptr<TGdiGraphics> graphics;
  // Left null when there are no glyphs to show, which makes PaintLine skip the fold marks and also
  // turns the highlight off.
  if (folding && GlyphsVisible()) graphics = std::make_unique<TGdiGraphics>(C.GetHandle());
  const TQvCustomMemoStyles* styles = Memo.FStyles.get();
  const bool highlight = folding && graphics && Memo.FHighlightFoldBlock && styles && !styles->GetSyntaxName().empty() &&
                         Memo.FCurFoldStart >= 0 && Memo.FCurFoldEnd > Memo.FCurFoldStart;
  const int a = FoldColumn();
  const int pw = std::max(Scaled(Memo.FCurrentDPI, 1), 1);
  const int x0 = FWidth - (a > 0 ? a / 2 + 1 : 1);
  while (index >= 0 && index < count && y < bandH) {
    const bool hidden = folding && Memo.FLines->GetHiddenLine(index);
    if (!hidden) {
      TColor foldColor = clNone, barColor = clNone;
      if (highlight && index >= Memo.FCurFoldStart && index <= Memo.FCurFoldEnd) {
        // The first and last row of the highlighted fold use one colour for mark and bar. Rows
        // between them use the second colour for their marks and get their piece of the bar here,
        // since most of them need not have a mark of their own.
        if (index == Memo.FCurFoldStart || index == Memo.FCurFoldEnd) {
          foldColor = barColor = styles->GetFoldHighlightColor();
        } else {
          barColor = styles->GetFoldHighlightColor();
          foldColor = styles->GetFoldHighlightColor2();
          C.Brush().SetColor(Faded(styles->GetFoldHighlightColor(), FColorTo != clNone ? FColorTo : FColor));
          C.FillRect(RECT{x0 + pw / 2, y, x0 + pw / 2 + pw, y + H});
        }
      }
      // A left of 40 tells PaintLine, which tests for less than 20, to skip the left part when the
      // clip does not reach it.
      const RECT row{clip.left > 20 ? 40 : 0, y, FWidth, y + H};
      PaintLine(C, graphics.get(), index, row, lineNo, foldColor, barColor);
      y += H;
    }
    ++index;
    // Hidden rows do not advance y but are still counted here, so the numbers jump across a closed
    // fold. Wrapped continuation rows keep the number of their line.
    if (index < count && !Memo.GetWrapped(index)) ++lineNo;
  }
  Canvas.CopyRect(RECT{0, static_cast<int>(clip.top), FWidth, static_cast<int>(clip.top) + bandH}, C,
                  RECT{0, 0, FWidth, bandH});
  if (previous != Memo.FGutterWidth) Memo.FRepositionCaret = true;
}

void TQvGutter::PaintLine(TCanvas& C, TGdiGraphics* Graphics, int Index, const RECT& Rect, int LineNo,
                          TColor FoldColor, TColor BarColor) {
  if (Memo.FClosing || !Memo.FLines || Index < 0 || Index >= Memo.FLines->GetCount()) return;
  // Read only: painting must not give every shown row of a huge document an attribute object.
  const TAttribute& attr = Memo.FLines->ReadLineAttribute(Index);
  if (Rect.left < 20) PaintLeftPart(C, attr, Index, Rect, LineNo);
  if (Graphics) PaintFoldMarks(C, *Graphics, attr, Rect, FoldColor, BarColor);
}

void TQvGutter::PaintLeftPart(TCanvas& C, const TAttribute& attr, int Index, const RECT& Rect, int LineNo) {
  const int a = FoldColumn();
  const int left = Rect.left, top = Rect.top, right = Rect.right, bottom = Rect.bottom;
  const bool gradient = FColorTo != clNone;
  const bool bookmark = attr.Bookmark >= 0;
  const bool marked = bookmark || attr.GetLinemark();
  // Distance from the right edge to the end of the bookmark band. With right 62, a 18 and widths 4
  // and 2, s is 24, so band and number both end at 38 and leave the margin free before the change
  // bar.
  const int s = a > 0 ? FLineChangeWidth + a + FLineNumberMargin : FLineChangeWidth + FLineNumberMargin + 1;
  const int numRight = a > 0 ? right - a - FLineChangeWidth - FLineNumberMargin
                             : right - FLineChangeWidth - FLineNumberMargin - 2;
  if (marked) {
    C.Brush().SetColor(Memo.FBookmarkColor);
    C.FillRect(RECT{left + 2, top, right - s, bottom});
  }
  const bool wrapped = Memo.GetWrapped(Index);
  if (Memo.FLineNumbers && !wrapped) {
    const int n = Memo.FLineNumberStart + (LineNo >= 0 ? LineNo : Memo.GetRealLine(Index));
    // A plain fill here would cover the bookmark band or the gradient, so it is left out for both.
    if (!marked && !gradient) {
      C.Brush().SetColor(FColor);
      C.FillRect(RECT{left + 2, top, numRight, bottom});
    }
    RECT text{left + 1, top, numRight, bottom};
    std::wstring shown;
    if (Memo.FNumEveryLine) {
      shown = bookmark ? L"\u00B7" : std::to_wstring(n);
    } else {
      int cur = Memo.FCaretSet.CurY;
      // Only the first row of a wrapped line carries a number, so a caret on a continuation row is
      // moved to that row before the comparison.
      if (Memo.FWordWrap || Memo.FForceWrap) cur = Memo.GetWrapStartLine(cur);
      shown = SparseMark(n, Index == cur, bookmark);
    }
    if (shown == L"-" || shown == L"\u00B7") text.right -= 2;
    DrawClearText(C, shown, text, FTextColor);
  }
  if (marked) {
    // The box around the band, with the bookmark's number at its left.
    C.Brush().SetColor(clBlack);
    C.FrameRect(RECT{left + 2, top, right - s + 1, bottom});
    if (bookmark) {
      const std::wstring digit = std::to_wstring(attr.Bookmark);
      DrawClearText(C, digit, RECT{left + 3, top, right - s, bottom}, clBlack, DT_LEFT);
    }
  }
  if (Memo.FShowLineChanges) {
    TColor bar = gradient ? FColorTo : FColor;
    // Saved is tested first and wins when both flags are set. A row with neither gets the
    // background colour.
    if (attr.GetChangeSaved())
      bar = Memo.FLineChangedSavedColor;
    else if (attr.GetChanged())
      bar = Memo.FLineChangedColor;
    const int e = a > 0 ? right - a : right - 2;
    C.Brush().SetColor(bar);
    C.FillRect(RECT{e - FLineChangeWidth, top, e, bottom});
  }
  if (Memo.FDisplayWrapMarkers && (Memo.FWordWrap || Memo.FForceWrap) && wrapped) {
    RECT text{left + 3, top, a > 0 ? right - a - 2 : right - 2, bottom};
    DrawClearText(C, L"\u00A6", text, FTextColor);
  }
}

bool TQvGutter::GlyphsVisible() const {
  return Memo.FAlwaysShowFoldNodes || Memo.FFoldNodesVisible || Memo.FoldNodesVisibilityRec.Inc > 0;
}

TColor TQvGutter::Faded(TColor Color, TColor Under) const {
  const TFoldNodeVisibilityRec& fade = Memo.FoldNodesVisibilityRec;
  if (Memo.FAlwaysShowFoldNodes || fade.Inc <= 0) return Color;
  // The step runs the opposite way when fading out: Inc 1 gives 80 fading in and 20 fading out,
  // Inc 4 gives 20 and 80. The test above keeps Inc from being zero in the division.
  const int p = fade.FadeIn ? 80 / fade.Inc : 100 - 80 / fade.Inc;
  return BlendColorPercent(Color, Under, static_cast<uint8_t>(p));
}

void TQvGutter::PaintFoldMarks(TCanvas& C, TGdiGraphics& G, const TAttribute& attr, const RECT& Rect, TColor FoldColor,
                               TColor BarColor) {
  if (attr.GetNodeComment() && !Memo.FFoldComments) return;
  // Head and end flags of the same kind cancel each other, so a fold that opens and ends on one
  // row draws nothing unless another kind differs.
  const bool opens = attr.GetNodeHead() != attr.GetNodeEnd() || attr.GetRgn_Begin() != attr.GetRgn_End() ||
                     attr.GetSelNodeHead() != attr.GetSelNodeEnd();
  if (!opens) return;
  const int a = FoldColumn();
  const int q = a / 2 + 1;
  const int right = Rect.right, top = Rect.top, bottom = Rect.bottom;
  const TColor under = FColorTo != clNone ? FColorTo : FColor;
  const TColor glyph = Faded(FoldColor == clNone ? Memo.FMarginLineColor : FoldColor, under);
  const bool head = attr.GetNodeHead() || attr.GetRgn_Begin();
  if (head || attr.GetSelNodeHead()) {
    const bool closed = head ? attr.GetNodeClosed() || attr.GetRgn_Closed() || attr.GetSelNodeClosed()
                             : attr.GetSelNodeClosed();
    const int gy = top + (bottom - top) / 2 - q;
    C.Brush().SetColor(under);
    // Clears the edge line and highlight bar behind the glyph box so they do not run through it.
    C.FillRect(RECT{right - a, gy - 1, right, gy + a + 1});
    Memo.DrawFoldGlyph(C, G, glyph, closed ? 1 : 2, Memo.FNodeIndex, RECT{right - a, top, right, bottom});
  }
  if (!attr.GetNodeEnd() && !attr.GetRgn_End() && !attr.GetSelNodeEnd()) return;
  // The tick that ends a fold: a short line right of the fold column's centre, near the row's
  // foot; inside the highlighted fold the bar comes down to it.
  const int len = static_cast<int>(Round(Memo.FCurrentDPI / 96.0 * 6));
  const int ty = bottom - 5, x1 = right - q;
  const int pw = std::max(Scaled(Memo.FCurrentDPI, 1), 1);
  const bool dotted = Memo.FMarginLine == mDotted;
  auto tick = [&](TColor Color, bool Dots) {
    C.Brush().SetColor(Faded(Color, under));
    if (Dots) {
      // With len 6 the dots fall at offsets 2 and 4; the solid tick covers offsets 1 to 6.
      for (int d = 2; d < len - 1; d += 2) C.FillRect(RECT{x1 + d, ty, x1 + d + 1, ty + 1});
    } else {
      C.FillRect(RECT{x1 + 1, ty, x1 + len + 1, ty + 1});
    }
  };
  if (BarColor == clNone) {
    tick(Memo.FMarginLineColor, dotted);
  } else {
    // Equal colours mean the fold's first or last row, where the tick is solid even if the margin
    // line is dotted.
    tick(FoldColor, dotted && FoldColor != BarColor);
    C.Brush().SetColor(Faded(BarColor, under));
    // The bar has the same x as the one Paint draws on inner rows, and stops level with the tick's
    // lower edge when pw is 1.
    C.FillRect(RECT{x1 + pw / 2, top, x1 + pw / 2 + pw, bottom - 4 - pw / 2});
  }
}
