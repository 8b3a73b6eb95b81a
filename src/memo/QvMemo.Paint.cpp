// Frame painting and invalidation. A frame is composed in the back bitmap FBmpOut (x 0 is client
// x GutterWidth + Margin, y 0 the top of the text area): the rows the clip touches are drawn by
// the line renderer, the area below the text is cleared, the gutter paints itself, and the back
// bitmap is copied onto the control's canvas. A small vertical scroll shifts the previous frame
// inside the back bitmap and renders only the rows it uncovers; a horizontal scroll (a changed
// LeftCol) renders every row of the clip, reusing the rows' kept segment analyses.
//
// Later layers have their places here: the hex view paints the whole frame instead (Paint), the
// document map is composed into the back bitmap after the rows, and the ruler is painted before
// the back bitmap is copied.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "memo/QvGutter.h"
#include "memo/QvMemo.h"
#include "platform/StdCtrls.h"

namespace {

bool IsEmptyRect(const RECT& R) { return R.right <= R.left || R.bottom <= R.top; }

}  // namespace

// ---- Invalidation -------------------------------------------------------------------------------

void TQvCustomMemo::Invalidate() {
  if (FNoUpdate || FClosing) return;
  TCustomControl::Invalidate();
}

void TQvCustomMemo::DoInvalidate() {
  FRepositionCaret = true;
  if (!GetVisible()) SetVisible(true);
  Invalidate();
}

void TQvCustomMemo::InvalidateLine(int LineNo) {
  if (FClosing || !FLines || FLines->GetLockCount() > 0 || LineNo < GetTopLine()) return;
  // Without a syntax a row's end state never changes what follows, so one row repaints; the
  // tokenizer's comparison of the states before and after the row joins here with syntaxes.
  const int W = FCellSize.W, H = FCellSize.H;
  const int visibleWidth = (GetVisibleInfo(0) + FLeftCol) * W;
  if (visibleWidth > TextLength(LineNo, FLines->GetLineLength(LineNo) + 1, false, false) - H) {
    InvalidateLines(LineNo, LineNo);
  } else {
    // The row grew past the window's right edge.
    ResizeScrollBars(false, 0);
    Invalidate();
  }
}

void TQvCustomMemo::RedrawLine(int line) {
  if (FClosing || !FLines || FLines->GetLockCount() > 0 || line < GetTopLine()) return;
  InvalidateLines(line, line);
}

void TQvCustomMemo::InvalidateLines(int ay, int by) {
  if (FClosing || !HandleAllocated()) return;
  if (ay == -1 && by == -1) {
    InvalidateRect(EditorRect(true, -1));
    return;
  }
  const int H = FCellSize.H;
  if (H <= 0) return;
  const int lastVisible = GetVisibleInfo(3);
  if (ay == -1) ay = GetTopLine();
  if (by == -1) by = lastVisible;
  int first = std::max(std::min(ay, by), GetTopLine());
  int last = std::min(std::max(ay, by), lastVisible + 1);
  if (FWordWrap)
    while (GetWrapped(last + 1)) ++last;
  const int top = GetRowFromLine(first) * H;
  const int height = GetRowFromLine(last + 1) * H - top;
  RECT r = EditorRect(true, -1);
  r.left = 1;
  r.top += top;
  r.bottom = std::min<LONG>(r.bottom, r.top + height);
  if (FShowDocumentMap) {
    if (FDocMapDrawType == dmrAllow) FDocMapDrawType = dmrNone;
    r.right = FGutterWidth + r.right - FDocumentMapInfo.Width + 3;
    if (FVScrollVisible && sbVert) r.right += sbVert->GetWidth();
  }
  if (!IsEmptyRect(r)) InvalidateRect(r);
}

void TQvCustomMemo::InvalidateNodes(bool /*bFullPaint*/, int /*ay*/, int /*by*/) {}

// ---- Gutter and margins -----------------------------------------------------------------------------

void TQvCustomMemo::PaintGutter(TCanvas* Canvas) {
  if (FClosing || !FGutter) return;
  FGutter->SetTop(FShowRuler ? FRulerHeight + 1 : 1);
  const RECT r = EditorRect(true, -1);
  FGutter->SetHeight(r.bottom - r.top);
  FGutter->Paint(Canvas ? *Canvas : this->Canvas());
}

void TQvCustomMemo::ResetLeftMargin(TCanvas* Canvas) {
  if (FClosing) return;
  FMargin = 0;
  TCanvas& c = Canvas ? *Canvas : this->Canvas();
  c.Pen().SetColor(FBkColor);
  c.Pen().SetWidth(1);
}

void TQvCustomMemo::DrawRightMarginLine(TBitmap& Bitmap, int X0, int Top, int X1, int Bottom) {
  if (FClosing || FRightMarginLine == mNone || Bitmap.Empty()) return;
  const int width = Bitmap.GetWidth(), height = Bitmap.GetHeight();
  const int testX = X0 + 1;
  if (testX < 0 || testX >= width) return;
  const auto plain = [](TColor c) { return static_cast<uint32_t>(ColorToRGB(c)); };
  const auto pixel = [](uint32_t bgrx) {  // a DIB pixel (0x00RRGGBB) as a TColor (0x00BBGGRR)
    return ((bgrx & 0xFF) << 16) | (bgrx & 0xFF00) | ((bgrx >> 16) & 0xFF);
  };
  const uint32_t background = plain(Bitmap.Canvas().Brush().GetColor());
  const uint32_t caretLine = plain(FLineHighlightColor), syncEdit = plain(FSyncEditBkColor);
  const uint32_t colour = plain(FRightMarginColor);
  const uint32_t out = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  int y = std::max(Top, 0);
  int step = 1;
  if (FRightMarginLine == mDotted) {
    step = 2;
    // The dots stay on the even pixel rows of the document while it scrolls.
    if ((y + GetTopLine() * FCellSize.H) & 1) ++y;
  }
  const int from = std::max(X0 + 2, 0), to = std::min(X1 + 2, width - 1);
  for (; y < Bottom && y < height; y += step) {
    uint32_t* row = Bitmap.ScanLine(y);
    if (!row) return;
    const uint32_t test = pixel(row[testX]) & 0xFFFFFF;
    if (test != background && test != caretLine && test != syncEdit) continue;
    for (int x = from; x <= to; ++x) row[x] = (row[x] & 0xFF000000) | out;
  }
}

// ---- The frame ------------------------------------------------------------------------------------------

void TQvCustomMemo::Paint() {
  if (!GetVisible() || FClosing || !FBmpOut || FSuspendPainting) return;
  if (FHexView) return;  // the hex viewer paints the whole frame with its own code
  const int H = FCellSize.H;
  if (H <= 0) return;
  FUpdateDraw = false;
  TCanvas& canvas = Canvas();
  RECT clip = canvas.GetClipRect();
  const RECT R = EditorRect(false, -1);
  if (IsEmptyRect(R)) return;
  const RECT client = GetClientRect();

  FBmpOut->Canvas().Brush().SetColor(canvas.Brush().GetColor());
  FBmpOut->Canvas().Pen().SetColor(canvas.Pen().GetColor());
  try {
    for (TBitmap* b : {FBmpOut.get(), FBmpOutTemp.get()})
      if (b && (b->GetWidth() < client.right || b->GetHeight() < client.bottom))
        b->SetSize(std::max<int>(b->GetWidth(), client.right), std::max<int>(b->GetHeight(), client.bottom));
  } catch (...) {
    // The frame goes on with the bitmaps as they are; every write below checks their size.
  }
  if (FBmpOut->Empty()) return;
  // A bar that no longer reaches the control's edge (the control grew) is laid out again.
  if ((FHScrollVisible && sbHorz && sbHorz->GetTop() + sbHorz->GetHeight() < GetHeight() - 1) ||
      (FVScrollVisible && sbVert && sbVert->GetLeft() + sbVert->GetWidth() < GetWidth() - 1))
    ResizeScrollBars(false, 0);

  const int fullBottom = R.bottom - (R.bottom - R.top) % H;
  bool scrolledDown = false;
  if (!(FShowDocumentMap && FDocMapDrawType == dmrDocMapOnly) && FOffsetScrollMode == osmAllow &&
      (FScrollBars == ssVertical || FScrollBars == ssBoth) && FVScrollPos != FPrevTopLine &&
      FLeftCol == FLastLeftCol) {
    if (FKeyIsDown && FKeyScroll < 2) ++FKeyScroll;
    const int diff = FVScrollPos - FPrevTopLine;
    if (std::abs(diff) < GetVisibleRowMax() - 1 && FBmpOutTemp && !FBmpOutTemp->Empty()) {
      clip = client;
      const int w = std::min(FBmpOut->GetWidth(), FBmpOutTemp->GetWidth());
      const int h = std::min(FBmpOut->GetHeight(), FBmpOutTemp->GetHeight());
      HDC out = FBmpOut->Canvas().GetHandle(), temp = FBmpOutTemp->Canvas().GetHandle();
      BitBlt(temp, 0, -diff * H, w, h, out, 0, 0, SRCCOPY);
      BitBlt(out, 0, 0, w, h, temp, 0, 0, SRCCOPY);
      const int extra = FCaretScrollVDistance > 1 ? 2 : 1;
      if (diff > 0) {
        clip.top = fullBottom - (diff + extra) * H;
        scrolledDown = true;
      } else {
        clip.bottom = R.top + (std::abs(diff) + extra - 1) * H;
      }
    }
  }

  FHighlightMatchingWordColor =
      BlendColorPercent(FBkColor, RGB(120, 140, 180), ((ColorToRGB(FBkColor) >> 16) & 0xFF) >= 128 ? 80 : 50);
  clip.bottom = std::min(clip.bottom, R.bottom);
  FLastLeftCol = FLeftCol;
  FOffsetScrollMode = osmNone;
  FBmpOut->Canvas().Brush().SetColor(FBkColor);
  FBmpOut->Canvas().Pen().SetColor(FBkColor);
  if (IsEmptyRect(clip)) clip = client;

  if (FGutter) FGutter->CalcSetGutterWidth();
  if (FGutterWidth + R.left <= clip.right && clip.bottom >= R.top) PaintRows(R, clip, scrolledDown);

  // The document map is composed into the back bitmap here once it exists.
  FDocMapDrawType = dmrAllow;
  PaintGutter(&canvas);
  if (FGutterWidth + R.left <= clip.right) {
    PaintRuler(canvas);
    ResetLeftMargin(&FBmpOut->Canvas());
    const int x = FGutterWidth + FMargin;
    const int top = R.top + (FShowRuler ? FRulerHeight + 1 : 0);
    const int w = std::min<int>(client.right - x, FBmpOut->GetWidth());
    const int h = std::min<int>(R.bottom - R.top, FBmpOut->GetHeight());
    if (w > 0 && h > 0) canvas.CopyRect(RECT{x, top, x + w, top + h}, FBmpOut->Canvas(), RECT{0, 0, w, h});
  }
  // The rows just drawn may be wider than the horizontal bar knows.
  if (!FWordWrap && (FScrollBars == ssHorizontal || FScrollBars == ssBoth)) {
    const int W = std::max(FCellSize.W, 1);
    if (!FHScrollVisible && (R.right - R.left) - 3 * W < FMaxTextWidth + FGutterWidth + FMargin)
      ResizeScrollBars(false, 0);
    else if (FHScrollVisible && (FMaxTextWidth + 3 * W) / W > FHScrollMax)
      ResizeScrollBars(false, 0);
  }
  if (FRepositionCaret) {
    ShowCaret(false);
    ShowCaret(true);
    FRepositionCaret = false;
    FHideCaret = false;
  }
  FUpdate = false;
  FPrevTopLine = FVScrollPos;
  if (!FStylesLoaded) FCanSaveFileInfo = true;
}

void TQvCustomMemo::PaintRows(const RECT& R, RECT& Clip, bool bScrolledDown) {
  const int H = FCellSize.H;
  const int count = FLines ? FLines->GetCount() : 0;
  const int last = GetVisibleInfo(3);
  int first = GetLineFromRow(std::max(0, static_cast<int>(Clip.top - R.top) / H - 1), true);
  if (bScrolledDown && first >= last - FCaretScrollVDistance + 1) first -= FCaretScrollVDistance;
  first = std::max(first, 0);
  int stop = GetLineFromRow(static_cast<int>(Clip.bottom - R.top) / H, true);
  stop = std::min({stop, last + 1, count});

  // The syntax state at the first painted row; the tokenizer's cache supplies it with a syntax.
  FLetRefresh = false;
  GetUpStyle(first - 1, false);
  FLetRefresh = true;
  TStyle style{};
  TCanvas& bmp = FBmpOut->Canvas();
  while (first <= stop && first < count) {
    DrawLine(bmp, first, style, dmScreen, R, false, false);
    int next = first + 1;
    if (FoldingActive())
      while (next < count && FLines->GetHiddenLine(next)) ++next;
    first = next;
  }
  TrimSegmentAnalyses(GetVisibleRowMax());
  ClearBelowRows(R, Clip);
}

void TQvCustomMemo::ClearBelowRows(const RECT& R, const RECT& Clip) {
  const int H = FCellSize.H;
  const int count = FLines ? FLines->GetCount() : 0;
  TCanvas& bmp = FBmpOut->Canvas();
  bmp.Brush().SetColor(FBkColor);
  bmp.Pen().SetColor(FBkColor);
  const int top = GetVisibleLines(GetTopLine(), count) * H;
  const RECT client = GetClientRect();
  const int right = FShowDocumentMap ? client.right - FDocumentMapInfo.Width : static_cast<int>(Clip.right);
  if (top < R.bottom) {
    bmp.FillRect(RECT{0, std::max(top, 0), right, static_cast<int>(R.bottom)});
    if (FRightMargin > 0) {
      // The rows place the line from a text-area left below 2 taken as 0; so does the rest.
      const int x = (R.left < 2 ? 0 : R.left) + (FRightMargin - FLeftCol) * FCellSize.W - 1;
      DrawRightMarginLine(*FBmpOut, x, std::max(top, 0), x, R.bottom);
    }
  }
  bmp.Pen().SetColor(clGray);
  bmp.Pen().SetWidth(1);
}
