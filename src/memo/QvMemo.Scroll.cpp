// Moving the view: scrolling by rows, cells and pages, the mouse wheel, and the model of the two
// scroll bars (range, page, position and whether each is shown). The bars count visible rows
// vertically and cells horizontally; TopLine and LeftCol are what the text area shows.
#include <algorithm>
#include <climits>

#include "memo/QvMemo.h"

void TQvCustomMemo::DoScroll(TMemoScrollBar bar, int Value) {
  if (Value == 0) return;
  if (bar == TMemoScrollBar::sbHorizontal) {
    // Before the bar has a range (nothing laid out yet) only the left end limits.
    const int limit = FHScrollMax > 0 ? FHScrollMax : INT_MAX;
    const int col = std::clamp(FLeftCol + Value, 0, std::max(limit, FLeftCol));
    if (col == FLeftCol) return;
    FLeftCol = col;
    FHScrollPos = std::clamp(FHScrollPos + Value, 0, limit);
    if (FOnHScrollChange) FOnHScrollChange(this);
    Invalidate();
    ShowCaret(FCurX >= FLeftCol);
    return;
  }
  if (FOffsetScrollMode == osmNone) FOffsetScrollMode = osmAllow;
  const int top = GetTopLine();
  if (Value > 0)
    SetTopLine(GetNextVisibleLine(top, top + Value));
  else if (top > 1)
    SetTopLine(GetPrevVisibleLine(top, top + Value));
  else
    SetTopLine(0);
  if (FOnVScrollChange) FOnVScrollChange(this);
  ShowCaret(FCurY >= GetTopLine());
}

void TQvCustomMemo::DoScrollPage(TMemoScrollBar bar, int a) {
  DoScroll(bar, a * (bar == TMemoScrollBar::sbVertical ? GetVisibleRowMax() : GetVisiblePosCount()));
}

int TQvCustomMemo::WheelScrollLines() const {
  if (FWheelLinesOverride != 0) return FWheelLinesOverride;
  UINT n = 3;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &n, 0)) n = 3;
  // WHEEL_PAGESCROLL: the user asked for a page a notch.
  return n == WHEEL_PAGESCROLL ? -1 : static_cast<int>(n);
}

bool TQvCustomMemo::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (FClosing) return true;
  TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  // The wheel moves the text that has the keyboard, not the one under a passing pointer.
  if (!Focused()) return true;
  TShiftState s = 0;
  if (Input().GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (Input().GetKeyState(VK_LMENU) < 0) s |= ssAlt;
  if (Input().GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (WheelDelta < 0)
    DoMouseWheelDown(s, MousePos);
  else if (WheelDelta > 0)
    DoMouseWheelUp(s, MousePos);
  return true;
}

bool TQvCustomMemo::DoMouseWheelDown(TShiftState Shift, POINT /*MousePos*/) { return WheelRows(1, Shift); }
bool TQvCustomMemo::DoMouseWheelUp(TShiftState Shift, POINT /*MousePos*/) { return WheelRows(-1, Shift); }

bool TQvCustomMemo::WheelRows(int Direction, TShiftState Shift) {
  const int n = WheelScrollLines();
  FDocumentMapScroll = false;
  const TMemoMouseWheelEvent& event = Direction > 0 ? FOnMouseWheelDown : FOnMouseWheelUp;
  if (event) event(nullptr, Shift, n);
  // Ctrl+wheel belongs to the application (zoom).
  if (Shift & ssCtrl) return true;
  if (n > 0) {
    if (FOffsetScrollMode == osmNone) FOffsetScrollMode = osmAllow;
    const int top = GetTopLine();
    if (Direction > 0) {
      if (top < GetMaxTopLine()) SetTopLine(GetNextVisibleLine(top, top + n));
    } else {
      SetTopLine(top < 2 ? 0 : GetPrevVisibleLine(top, top - n));
    }
  } else if (n == -1) {
    DoScrollPage(TMemoScrollBar::sbVertical, Direction);
  }
  if (FCurY >= GetTopLine()) ShowCaret(true);
  if (FOnVScrollChange) FOnVScrollChange(this);
  return true;
}

void TQvCustomMemo::DoMouseWheelLeft(TShiftState /*Shift*/, POINT /*MousePos*/) {
  DoScroll(TMemoScrollBar::sbHorizontal, -std::abs(WheelScrollLines()));
  FHScrollPos = FLeftCol;
  if (FOnHScrollChange) FOnHScrollChange(nullptr);
}

void TQvCustomMemo::DoMouseWheelRight(TShiftState /*Shift*/, POINT /*MousePos*/) {
  DoScroll(TMemoScrollBar::sbHorizontal, std::abs(WheelScrollLines()));
  FHScrollPos = FLeftCol;
  if (FOnHScrollChange) FOnHScrollChange(nullptr);
}

void TQvCustomMemo::ResizeScrollBars(bool bRedraw, int AMaxLen) {
  const bool wantV = FScrollBars == ssVertical || FScrollBars == ssBoth;
  const bool wantH = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
  if (!wantV) FVScrollVisible = false;
  if (!wantH) FHScrollVisible = false;
  // HasLoaded is the main window's to set; the ranges follow the text whoever filled it.
  if (!FLetRefresh || !FLines) return;
  const int rowMax = GetVisibleRowMax();
  if (wantV) {
    const bool hex = FHexView && FHexBytesPerRow > 0;
    const int hexRows = hex ? static_cast<int>(FLines->GetHexCount() / FHexBytesPerRow) : 0;
    int a = hex ? hexRows + 1 : GetVisibleLineCount();
    if (FGreedyVerticalScroll) a = rowMax + (hex ? hexRows : GetVisibleLineCount()) - 2;
    if (rowMax <= 0 || a < rowMax) {
      FVScrollPage = -1;
      FVScrollMax = std::max(a, 0);
      FVScrollPos = 0;
      FTopLine = 0;
      FRealTopLine = 0;
      FVScrollVisible = false;
      FCanShowVScrollbar = false;
    } else {
      FVScrollMax = a;
      FVScrollPage = rowMax;
      if (GetTopLine() > GetMaxTopLine()) SetTopLine(GetMaxTopLine());
      FVScrollPos = std::min(GetVisibleLines(0, GetTopLine()), a);
      FCanShowVScrollbar = true;
      FVScrollVisible = FHexView || !(FShowDocumentMap && FDocumentmapHideScrollbar);
    }
  }
  if (wantH) {
    const int v = GetVisiblePosCount();
    const int W = std::max(FCellSize.W, 1);
    int amax = FHexView ? FMaxLength : (FMaxTextWidth + 4 * W) / W;
    amax = std::max(amax, AMaxLen);
    const bool wrapped = !FHexView && FWordWrap && !FWrapAtRightMargin && !FWordWrapHScroll;
    if (wrapped) {
      FHScrollVisible = false;
      FHScrollPage = -1;
    } else if (v > 0 && v < amax) {
      FHScrollMax = amax;
      FHScrollPage = v + 1;
      FHScrollPos = FLeftCol;
      FHScrollVisible = true;
    } else {
      if (FCurX < v) {
        FHScrollVisible = false;
        FHScrollPage = -1;
      }
      FLeftCol = 0;
    }
  }
  if (bRedraw) Invalidate();
}

void TQvCustomMemo::ScrollBarScroll(TMemoScrollBar bar, int Code, int& Pos) {
  if (GetVisible() && !Focused()) {
    try {
      if (CanFocus()) SetFocus();
    } catch (...) {
    }
  }
  const bool vertical = bar == TMemoScrollBar::sbVertical;
  const int page = vertical ? GetVisibleRowMax() : GetVisiblePosCount();
  if (Code == SB_PAGEUP) Pos -= page;
  if (Code == SB_PAGEDOWN) Pos += page;
  DoScroll(bar, Pos - (vertical ? FVScrollPos : FHScrollPos));
}
