// The document map: a miniature of the whole document in a column at the editor's right, left
// of the vertical bar, drawn row by row by the same line renderer as the text (in a font of a
// few pixels, or as bars when the font is too small for letters), with each row's bookmark and
// change state; the page handle frames the rows the editor shows; the preview shows the rows
// under the resting pointer in readable size.
//
// The frame decides when the map is painted (PaintDocumentMapInFrame, from QvMemo.Paint.cpp's
// adapter): whole, or after a small scroll by shifting its last picture and drawing the rows it
// uncovers; after an edit the repaint waits for the worker's deferred request, which arrives as
// DoInvalidateDocumentMap.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMapHandle.h"
#include "memo/editor/QvMemoPopups.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/StdCtrls.h"
#include "platform/Timer.h"

// ---- Geometry -----------------------------------------------------------------------------------

int TQvCustomMemo::DocumentMapFontHeight(int W) const {
  if (FDocumentMapFontSize > 0) return FDocumentMapFontSize;
  const double k = FCurrentDPI / 96.0;
  auto r = [](double v) { return static_cast<int>(Round(v)); };
  const double s = r(k * 15) / 15.0;
  if (W <= r(k * 170)) return 1;
  if (W <= r(k * 210)) return r(s * 4);
  if (W <= r(k * 250)) return r(s * 5);
  if (W <= r(k * 290)) return r(s * 6);
  if (W <= r(k * 350)) return r(s * 7);
  return r(s * 8);
}

int TQvCustomMemo::DocumentMapTop(int Page, int Max, int Pos, int InnerHeight, int LineHeight) {
  LineHeight = std::max(LineHeight, 1);
  const int fit = InnerHeight / LineHeight;
  // A document taller than the map scrolls the map in proportion: its top row runs from 0 to
  // Max + Page/2 - fit while the editor scrolls from 0 to Max - Page/2, so the first and the
  // last rows reach the map's two ends.
  if (Page < Max && static_cast<long long>(InnerHeight) <= static_cast<long long>(Max) * LineHeight) {
    const int span = Max - Page / 2;
    if (span <= 0) return 0;
    const double top = std::floor(static_cast<double>(Max + Page / 2 - fit) / span * Pos);
    return std::max(0, static_cast<int>(std::min(top, 2147483647.0)));
  }
  return 0;
}

// ---- Painting -------------------------------------------------------------------------------------

void TQvCustomMemo::PaintDocumentMapInFrame(bool bScrolled) {
  if (FDocMapDrawType == dmrDocMapOnly || (bScrolled && FDocMapDrawType <= dmrRepaint)) {
    DocumentMapPaint(-1, -1, true);
  } else if (FDocMapDrawType == dmrUpdate) {
    // After an edit the map waits: the worker asks for it once typing pauses.
    FUpdateDocumentMap = true;
  } else if (FDocMapDrawType != dmrNone) {
    DocumentMapPaint(-1, -1, false);
  }
}

void TQvCustomMemo::DocumentMapPaint(int /*startLine*/, int /*endLine*/, bool bScrolling) {
  TBitmap* out = GetBmpOut();
  if (!GetVisible() || FClosing || !FBmpDocMapOut || !out || out->Empty() || !FLines || !FRenderer) return;
  FUpdateDocumentMap = false;
  const RECT R = EditorRect(false, -1);
  const int W = FDocumentMapInfo.Width;
  if (W <= 0 || R.bottom <= R.top) return;
  TBitmap& map = *FBmpDocMapOut;
  if (map.GetHeight() != out->GetHeight() || map.GetWidth() != W) map.SetSize(W, out->GetHeight());
  if (map.Empty()) return;
  if (!bScrolling) FUpdateDocumentMapInvalidate = false;
  TCanvas& mc = map.Canvas();

  // What the rows are drawn with is the map's for the while; everything comes back, also when
  // drawing fails.
  struct TRestore {
    TQvCustomMemo& M;
    TCanvas& Map;
    TColor Bk;
    int Lead, FontHeight;
    ~TRestore() {
      M.FBkColor = Bk;
      M.FTextLead = Lead;
      Map.Font().SetHeight(FontHeight);
      M.FTabInt = M.FTabSize * M.FViewport.GetCell().W;
      M.FLetRefresh = true;
      if (M.FRenderer) M.FRenderer->ReloadView();
    }
  } restore{*this, mc, FBkColor, FTextLead, mc.Font().GetHeight()};
  FTextLead = 0;

  mc.Font().SetHeight(-std::max(DocumentMapFontHeight(W), 1));
  // A font that measures nothing still steps one pixel a row: rows are counted by dividing by it.
  const int H = std::max(mc.TextHeight(L"Tg"), 1);
  const int cw = std::max(mc.TextWidth(L"W"), 1);
  DocumentMapRecord& info = FDocumentMapInfo;
  info.LineHeight = H;
  info.CharWidth = cw;
  FDocMapTabInt = std::max(FTabSize, 1) * cw;

  const bool vBar = (FScrollBars == ssVertical || FScrollBars == ssBoth) && FViewport.GetVScrollVisible() && sbVert;
  const int innerRight = W - FGutterWidth - 1 - (vBar ? sbVert->GetWidth() : 0);
  const int page = FViewport.GetVScrollPage(), vmax = FViewport.GetVScrollMax(), pos = FViewport.GetVScrollPos();
  const int count = FLines->GetCount();
  const int top = DocumentMapTop(page, vmax, pos, R.bottom - R.top, H);

  // The band of map rows to draw: all of them, or after a small scroll the ones the shifted
  // picture leaves uncovered.
  int bandTop = R.top, bandBottom = R.bottom;
  int delta = 0;
  if (bScrolling) {
    delta = top - info.TopLine;
    if (std::abs(delta) < GetVisibleRowMax() - 1) {
      if (delta < 0)
        bandBottom = std::min<int>(R.bottom, R.top - delta * H);
      else if (delta > 0)
        bandTop = std::max<int>(R.top, R.bottom - delta * H);
      else
        bandTop = bandBottom;
      if (delta != 0) {
        HDC dc = mc.GetHandle();
        BitBlt(dc, 0, R.top - delta * H, W, R.bottom - R.top, dc, 0, R.top, SRCCOPY);
      }
    } else {
      bScrolling = false;
    }
  }

  // The band of the rows on screen: one map row a shown row, from the map's top.
  const int pageStartLine = std::abs(pos - top) + top;
  info.TopLine = top;
  info.PageStartLine = pageStartLine;
  info.PageStartTop = std::max(0, static_cast<int>(R.top) + (pageStartLine - top) * H);

  // The band's left border.
  mc.Brush().SetStyle(TBrushStyle::bsSolid);
  mc.Brush().SetColor(FDocumentMapBkColor);
  if (bandBottom > bandTop) mc.FillRect(RECT{0, bandTop, 3, bandBottom});

  // The rows of the band, from the first whole map row that reaches into it.
  const int firstIndex = top + std::max(0, (bandTop - static_cast<int>(R.top)) / H);
  RECT row{3, R.top + (firstIndex - top) * H, innerRight, 0};
  row.bottom = row.top + H;
  const TColor mapBk = FDocumentMapBkColor;
  FBkColor = mapBk;
  FTabInt = FDocMapTabInt;
  FLetRefresh = false;
  FRenderer->ReloadView();
  // The store row of map row Index (counted in shown rows), found from a shown row Known at map
  // row KnownIndex by walking over the rows closed folds hide.
  const bool folding = FoldingActive();
  auto shownRowToLine = [&](int Index, int Known, int KnownIndex) {
    if (!folding) return Index;
    if (Index >= KnownIndex) return GetNextVisibleLine(Known, Known + (Index - KnownIndex));
    return GetPrevVisibleLine(Known, Known - (KnownIndex - Index));
  };
  int line = std::max(0, shownRowToLine(firstIndex, GetTopLine(), pos));
  int index = firstIndex;
  TStyle style{};
  TColor rowBk = mapBk;
  while (row.top < bandBottom && line < count) {
    const TAttribute* a = FLines->PeekLineAttribute(line);
    const TColor bk = a && (a->Bookmark >= 0 || a->GetLinemark()) ? FBookmarkColor : mapBk;
    if (bk != rowBk) {
      rowBk = bk;
      FBkColor = bk;
      FRenderer->ReloadView();
    }
    // A row without an attribute may still carry a change mark.
    const TAttribute& marks = FLines->ReadLineAttribute(line);
    const TColor bar = marks.GetChangeSaved() ? FLineChangedSavedColor : marks.GetChanged() ? FLineChangedColor : mapBk;
    RECT r = row;
    mc.Brush().SetColor(bk);
    mc.FillRect(r);
    if (folding) {
      mc.Brush().SetColor(mapBk);
      mc.FillRect(RECT{r.left, r.top, r.left + 1, r.bottom});
      ++r.left;
    }
    mc.Brush().SetColor(bar);
    mc.FillRect(RECT{r.left, r.top, r.left + 2, r.bottom});
    r.left += 2;
    mc.Brush().SetColor(bk);
    DrawLine(mc, line, style, dmScreen, r, false, true);
    const int next = folding ? shownRowToLine(index + 1, line, index) : line + 1;
    if (next <= line) break;  // no row after it is shown
    line = next;
    ++index;
    row.top += H;
    row.bottom += H;
  }
  mc.Brush().SetColor(mapBk);
  if (row.top < bandBottom) mc.FillRect(RECT{3, row.top, innerRight, bandBottom});
  int boxBottom = info.PageStartTop + page * H + H;
  if (boxBottom < 1 && page < 1) boxBottom = count * H;

  // Separators at the map's two edges, over its whole height.
  mc.Brush().SetColor(BlendColorPercent(restore.Bk, 0x808080, 80));
  mc.FillRect(RECT{1, R.top, 2, R.bottom});
  if (innerRight >= 0) mc.FillRect(RECT{innerRight, R.top, innerRight + 1, R.bottom});

  out->Canvas().CopyRect(RECT{R.right, R.top, R.right + W, R.bottom}, mc, RECT{0, R.top, W, R.bottom});

  // The page handle over the band of the rows on screen.
  if (!FDocMapHandle) FDocMapHandle = new TQvMemoMapHandleForm(static_cast<TQvCustomMemo*>(this));
  TQvMemoMapHandleForm& handle = *FDocMapHandle;
  handle.SetBackgroundColor(BlendColorPercent(restore.Bk, FDocumentMapPageColorBk, 50));
  handle.SetBorderColor(FDocumentMapPageColor);
  if (HandleAllocated()) {
    const POINT origin = ClientToScreen(POINT{0, 0});
    const int hTop = origin.y + (FShowRuler ? FRulerHeight + 1 : 0) + R.top + info.PageStartTop;
    const int hLeft = origin.x + R.right + FGutterWidth + FMargin + 3;
    // At the document's end the band may reach past the map's last row: the handle ends with
    // the text area, not over whatever lies below the editor.
    const int hBottom =
        std::min<int>(hTop + boxBottom - info.PageStartTop + 1, origin.y + EditorRect(true, -1).bottom);
    const int hHeight = std::max(hBottom - hTop, 0);
    const int hWidth = std::max(innerRight - 3, 0);
    try {
      if (FLetShowDocumentMapHandle && FShowDocumentMap && !FHexView && !handle.GetVisible())
        handle.ShowAt(hLeft, hTop, hWidth, hHeight);
      else if (handle.GetVisible())
        handle.SetBounds(hLeft, hTop, hWidth, hHeight);
    } catch (...) {
      // A handle that cannot be shown leaves the map as it is.
    }
  }
  FLetShowDocumentMapHandle = false;
}

void TQvCustomMemo::DoInvalidateDocumentMap() {
  if (FClosing || !FShowDocumentMap || !FLines || FLines->GetLockCount() > 0 || !HandleAllocated()) return;
  RECT r = EditorRect(true, -1);
  r.left = FGutterWidth + r.right - FDocumentMapInfo.Width + 3;
  FDocMapDrawType = dmrRepaint;
  if (r.right > r.left && r.bottom > r.top) InvalidateRect(r);
}

// ---- Hover and the preview ----------------------------------------------------------------------

namespace {

// The strip of the control over the map where the pointer shows the preview: strictly between
// the two x limits, and within the control's height.
struct TMapStrip {
  int Left, Right, Height;
  bool Holds(POINT P) const { return P.x > Left && P.x < Right && P.y >= 0 && P.y <= Height; }
};

}  // namespace

void TQvCustomMemo::DocumentMapHover(int X, int Y) {
  if (FClosing) return;
  const bool overMap = FShowDocumentMap && X > FGutterWidth + EditorRect(false, -1).right + 3 &&
                       X < EditorRect(true, -1).right - 5;
  TQvDocumentMapPreviewWindow* preview = FDocumentMapPreviewForm;
  if (overMap) {
    if (preview && preview->GetVisible())
      UpdateDocumentMapPreview(X, Y);
    else if (FDocumentMapPreviewTimer)
      FDocumentMapPreviewTimer->SetEnabled(true);
  } else if (preview && preview->GetVisible()) {
    HideDocumentMapPreview();
  }
}

void TQvCustomMemo::DocumentMapPreviewTimerTick(TObject* /*Sender*/) {
  if (FClosing || !HandleAllocated()) {
    if (FDocumentMapPreviewTimer) FDocumentMapPreviewTimer->SetEnabled(false);
    return;
  }
  const POINT p = ScreenToClient(Input().GetCursorPos());
  const TMapStrip strip{EditorRect(false, -1).right + FGutterWidth + 5, EditorRect(true, -1).right - 5, GetHeight()};
  TQvDocumentMapPreviewWindow* preview = FDocumentMapPreviewForm;
  auto stop = [&] {
    if (FDocumentMapPreviewTimer) FDocumentMapPreviewTimer->SetEnabled(false);
  };
  const bool shown = preview && preview->GetVisible();
  if (FShowDocumentMap && !shown && strip.Holds(p)) {
    UpdateDocumentMapPreview(p.x, p.y);
    stop();
    // The preview stays while the pointer rests; the timer comes back to see it leave.
    if (FDocumentMapPreviewForm && FDocumentMapPreviewForm->GetVisible() && FDocumentMapPreviewTimer)
      FDocumentMapPreviewTimer->SetEnabled(true);
    return;
  }
  if (FShowDocumentMap && shown && !strip.Holds(p)) {
    HideDocumentMapPreview();
    stop();
    return;
  }
  if (preview && !shown) stop();
}
