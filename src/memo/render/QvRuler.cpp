/*
 * Turns the editor's scroll position and cell width into column ticks, then draws the ruler off
 * screen and copies it to the editor's canvas in one step. Paint narrows the clip to the ruler's
 * rectangle and passes its left and right edges to Marks, which works from its arguments alone.
 */
#include "memo/render/QvRuler.h"

#include <algorithm>

#include "memo/store/QvMemoRoutines.h"

TQvRuler::TQvRuler() : FBmp(std::make_unique<TBitmap>()) {}
TQvRuler::~TQvRuler() = default;

std::vector<TRulerMark> TQvRuler::Marks(const TRulerView& View, int ClipLeft, int ClipRight) {
  std::vector<TRulerMark> marks;
  // A cell width of zero or less gives no ticks and keeps the division below from failing.
  const int w = View.CellWidth;
  if (w <= 0) return marks;
  // The columns that fit between the clip's left and the text, one pixel into each cell.
  const int e = (View.GutterWidth + 5 - ClipLeft) / w;
  // With gutter 40, margin 5, cells of 8, ClipLeft 1 and LeftCol 20, e is 44 / 8 = 5, so the scale
  // starts at x 6 with column 15 and reaches column 20 at x 46.
  int x = View.GutterWidth + View.Margin - e * w + 1;
  int c = View.LeftCol - e;
  for (; x < ClipRight; x += w, ++c) {
    if (x < ClipLeft || c < 0) continue;
    const TRulerTick kind = c % 10 == 0 ? TRulerTick::rtTen : c % 10 == 5 ? TRulerTick::rtFive : TRulerTick::rtOne;
    marks.push_back(TRulerMark{x, c, kind});
  }
  return marks;
}

void TQvRuler::Paint(TCanvas& Canvas, const TRulerView& View) {
  if (!FVisible) return;
  const TColor background = clWindow, text = clWindowText, ticks = clGrayText, gradient = clBtnFace;
  // The height follows the ruler exactly, while the width only grows, so a narrower ruler keeps
  // the wider bitmap.
  if (FBmp->GetHeight() != FHeight + FTop) FBmp->SetHeight(FHeight + FTop);
  if (FBmp->GetWidth() < FWidth) FBmp->SetWidth(FWidth);
  const RECT r = GetRect();
  RECT clip = Canvas.GetClipRect();
  if (IsRectEmpty(&clip)) {
    clip = r;
  } else if (clip.top > r.bottom) {
    return;
  }
  // The top is always the ruler's own, even for a partial repaint, because the numbers and caret
  // mark are placed from clip.top.
  clip.top = r.top;
  clip.bottom = std::min(clip.bottom, r.bottom);
  clip.left = std::max(clip.left, r.left);
  clip.right = std::min(clip.right, r.right);

  TCanvas& c = FBmp->Canvas();
  c.Font().Assign(Canvas.Font());
  c.Font().SetStyle(TFontStyles{});
  c.Font().SetSize(8);
  c.Font().SetColor(text);
  FFontName = c.Font().GetName();
  c.Pen().SetStyle(TPenStyle::psSolid);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(background);
  c.FillRect(RECT{0, 0, FBmp->GetWidth(), FBmp->GetHeight()});
  MemoGradientFill(c, gradient, background, std::max(FHeight, 1), RECT{clip.left, clip.top, clip.right, r.bottom - 7},
                   false);
  // A clear brush lets the numbers sit on the gradient without a filled box behind them.
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.Pen().SetColor(ticks);
  for (const TRulerMark& m : Marks(View, clip.left, clip.right)) {
    const int top = m.Kind == TRulerTick::rtTen ? r.bottom - 5 : m.Kind == TRulerTick::rtFive ? r.bottom - 7 : r.bottom - 3;
    c.MoveTo(m.X, top);
    c.LineTo(m.X, r.bottom - 1);
    if (m.Kind == TRulerTick::rtTen) {
      const std::wstring n = std::to_wstring(m.Column);
      c.TextOut(m.X - c.TextWidth(n) / 2, clip.top + 3, n);
    }
  }
  if (!View.HasSelection && View.CaretX > View.GutterWidth + 5) {
    c.Pen().SetColor(text);
    c.MoveTo(View.CaretX - 2, clip.top + 1);
    c.LineTo(View.CaretX + 3, clip.top + 1);
    c.MoveTo(View.CaretX, clip.top + 2);
    c.LineTo(View.CaretX, clip.top + 4);
  }
  Canvas.Draw(0, 0, *FBmp);
}
