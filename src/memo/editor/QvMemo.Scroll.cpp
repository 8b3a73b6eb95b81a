// Moving the view: scrolling by rows, cells and pages, the mouse wheel, and the model of the two
// scroll bars (range, page, position and whether each is shown). The bars count visible rows
// vertically and cells horizontally; TopLine and LeftCol are what the text area shows.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoPopups.h"
#include "memo/render/QvRuler.h"
#include "platform/ExtCtrls.h"
#include "platform/Math.h"
#include "platform/StdCtrls.h"
#include "platform/Timer.h"

namespace {

// The bars' thickness in pixels at 96 DPI.
constexpr int kScrollBarSize = 17;

}  // namespace

void TQvCustomMemo::DoScroll(TMemoScrollBar bar, int Value) {
  if (Value == 0) return;
  if (bar == TMemoScrollBar::sbHorizontal) {
    const int col = FViewport.LeftColAfterScroll(Value);
    if (col == FViewport.GetLeftCol()) return;
    // The thumb shows the left column itself, whatever moved the view before.
    FViewport.ScrollToCol(col);
    UpdateScrollBarControls();
    ShowAutoHiddenScrollBar(TMemoScrollBar::sbHorizontal);
    if (FOnHScrollChange) FOnHScrollChange(this);
    // The ruler's scale moves with the text at once, not at the next frame.
    if (FShowRuler && FRuler && FRuler->GetVisible() && HandleAllocated()) PaintRuler(Canvas());
    Invalidate();
    ShowCaret(FCaretSet.CurX >= FViewport.GetLeftCol());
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
  if (FLinePanel && FLinePanel->GetVisible()) UpdateLinePanel();
  ShowAutoHiddenScrollBar(TMemoScrollBar::sbVertical);
  if (FOnVScrollChange) FOnVScrollChange(this);
  // While the map's box moves alone the text is not redrawn: a caret shown now would stand on
  // rows that are no longer there.
  ShowCaret(FCaretSet.CurY >= GetTopLine() && !(FShowDocumentMap && FDocMapDrawType == dmrDocMapOnly));
}

// Scrolls the least that brings the caret's cell into the text area: sideways by the caret's
// distance past an edge and CaretScrollDistance cells more (a find or a page move centres it),
// down or up by whole visible rows so that the caret row is the last or first whole row shown
// (a find or a page move centres it). The thumbs follow at once, and a view that moved sideways
// is repainted. A sideways move made by writing LeftCol directly (Home, a wrap to the next row)
// is taken up here as well.
void TQvCustomMemo::MakeCursorVisible(bool bHorizontal, bool bVertical) {
  if (FClosing || FReplaceAll || FHexView || FSelectionDrag || !FLines) return;
  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  bool barsChanged = false;
  if (bHorizontal && W > 0) {
    const int cols = std::max(GetVisiblePosCount(), 1);
    const int right = (cols + FViewport.GetLeftCol()) * W;
    const int x = TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false);
    int col = std::max(FViewport.GetLeftCol(), 0);
    if (x > right && FScrollMode == smStrict && FScrollBars != ssHorizontal && FScrollBars != ssBoth) {
      // No bar to show the view moved: the caret stops at the right edge instead.
      FCaretSet.SetCaretColumn(CharXFromPos(FCaretSet.CurY, right, std::wstring()));
    } else {
      col = FViewport.LeftColShowing(x, cols, W, {FLeftButtonDown, FFindScroll, FCaretScrollDistance});
      // The caret went past the widest text seen: the bar's range grows with it.
      if (x > right && x > FMaxTextWidth - W) {
        FMaxTextWidth = x + 4 * W;
        FViewport.GrowHScrollMax(TMemoViewport::ColumnsReaching(x, W));
        barsChanged = true;
      }
    }
    if (col > FViewport.GetLeftCol()) {
      // The range reaches the view's right edge, so that the thumb can stand at the left column
      // (the bar's last position is its maximum less its page).
      const int reach = col + cols + 1;
      if (TMemoViewport::ColumnsReaching(FMaxTextWidth, W) < reach) FMaxTextWidth = (reach - 4) * W;
      FViewport.GrowHScrollMax(reach);
      barsChanged = true;
    }
    if (col != FViewport.GetLeftCol() || FViewport.GetHScrollPos() != col) {
      FViewport.ScrollToCol(col);
      barsChanged = true;
      // The ruler's scale moves with the text at once.
      if (FShowRuler && FRuler && FRuler->GetVisible() && HandleAllocated()) PaintRuler(Canvas());
      Invalidate();
      if (FOnHScrollChange) FOnHScrollChange(nullptr);
    }
    if (barsChanged) {
      // A bar that was not needed before may be now (its height then takes a row off the view,
      // which the vertical step below already counts).
      if (!FViewport.GetHScrollVisible() || FViewport.GetHScrollPage() <= 0)
        ResizeScrollBars(false, 0);
      else
        UpdateScrollBarControls();
      if (FViewport.GetLeftCol() > 0) ShowAutoHiddenScrollBar(TMemoScrollBar::sbHorizontal);
    }
  }
  if (bVertical && H > 0) {
    const int top = GetTopLine();
    const int rows = std::max(GetVisibleRowMax(), 1);
    const int last = GetLastVisibleLine();
    int target = top;
    if (FCaretSet.CurY < top) {
      if (FFindScroll)
        target = GetPrevVisibleLine(FCaretSet.CurY, FCaretSet.CurY - rows / 2);
      else
        target = FKeyUp ? FCaretSet.CurY : FCaretSet.CurY - FCaretScrollVDistance + 1;
    } else if (FCaretSet.CurY >= last && GetRowFromLine(FCaretSet.CurY) >= rows - 1) {
      if (FScrollMode == smStrict && FScrollBars != ssVertical && FScrollBars != ssBoth) {
        // Held inside the window: the caret stays on the last row shown.
        FCaretSet.SetCaretRow(last);
      } else if (FFindScroll) {
        target = GetPrevVisibleLine(FCaretSet.CurY, FCaretSet.CurY - rows / 2);
      } else {
        const int to = FKeyDown ? FCaretSet.CurY : FCaretSet.CurY + FCaretScrollVDistance - 1;
        // Rows below the last whole row shown, so that the caret row becomes that row.
        const int e = TMemoViewport::RowsToReveal(GetRowFromLine(std::min(to, FLines->GetCount() - 1)), rows);
        if (e > 0) target = GetNextVisibleLine(top, top + e);
      }
    }
    target = std::max(target, 0);
    if (target != top) {
      if (FOffsetScrollMode == osmNone) FOffsetScrollMode = FFindScroll ? osmNotAllow : osmAllow;
      SetTopLine(target);
      ShowAutoHiddenScrollBar(TMemoScrollBar::sbVertical);
      if (FOnVScrollChange) FOnVScrollChange(this);
    }
  }
}

void TQvCustomMemo::ResetTopLine() {
  const int old = FViewport.GetTopLine();
  FViewport.ResetTop();
  FViewport.SetPrevTopLine(0);
  const int t = std::clamp(old, 0, GetMaxTopLine());
  PlaceTopLine(t);
  if (FViewport.GetVScrollMax() < t)
    FViewport.SetVerticalRange(TMemoViewport::VerticalRange(GetVisibleLineCount(), GetVisibleRowMax(), FGreedyVerticalScroll),
                               FViewport.GetVScrollPage());
  SyncVScrollPos();
  UpdateScrollBarControls();
  Invalidate();
}

void TQvCustomMemo::SetVScrollPos(int Value) { FViewport.SetVScrollPos(Value); }

void TQvCustomMemo::SyncVScrollPos() {
  FViewport.SetVScrollPos(std::min(GetVisibleLines(0, GetTopLine()), FViewport.GetVScrollMax()));
}

void TQvCustomMemo::SetVerticalScrollRange(int Rows) {
  const int rows = GetVisibleRowMax();
  FViewport.SetVerticalRange(TMemoViewport::VerticalRange(Rows, rows, FGreedyVerticalScroll), rows);
}

bool TQvCustomMemo::RefreshFoldScrollBar() {
  const int V = GetVisibleLineCount();
  const int rows = GetVisibleRowMax();
  bool scrolls = false;
  if (rows > 0 && rows < V) {
    FViewport.SetVerticalRange(TMemoViewport::VerticalRange(V, rows, FGreedyVerticalScroll), rows);
    FViewport.SetVScrollVisible(!(FShowDocumentMap && FDocumentmapHideScrollbar));
    FCanShowVScrollbar = true;
    scrolls = true;
  } else {
    FViewport.HideVerticalRange(V);
    FCanShowVScrollbar = false;
  }
  UpdateScrollBarControls();
  return scrolls;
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

namespace {

// Notches over the document map's column scroll three times as far: from the map's left edge
// (moved right by the vertical bar and 3 pixels when that bar shows) to the text area's right.
int WheelReach(bool MapShown, POINT Client, const RECT& Text, int GutterWidth, int MapWidth, int Bar) {
  return MapShown && Client.x < Text.right && Client.x >= GutterWidth + Text.right - MapWidth + Bar ? 3 : 1;
}

}  // namespace

bool TQvCustomMemo::DoMouseWheelDown(TShiftState Shift, POINT MousePos) {
  const int bar = FViewport.GetVScrollVisible() && sbVert ? sbVert->GetWidth() + 3 : 0;
  const bool shown = FShowDocumentMap && HandleAllocated();
  const POINT client = shown ? ScreenToClient(MousePos) : POINT{};
  const int reach = WheelReach(shown, client, EditorRect(true, -1), FGutterWidth, FDocumentMapInfo.Width, bar);
  WheelRows(reach, Shift);
  // After a turn that scrolled (Ctrl over the text is the application's), a visible map preview
  // follows the rows that came under the pointer: the frame is painted first, so that the map
  // the preview reads its row from is the scrolled one, not the one painted before.
  if (shown && (reach > 1 || !(Shift & ssCtrl)) && FDocumentMapPreviewForm && FDocumentMapPreviewForm->GetVisible()) {
    Update();
    UpdateDocumentMapPreview(client.x, client.y);
  }
  return true;
}

bool TQvCustomMemo::DoMouseWheelUp(TShiftState Shift, POINT MousePos) {
  const int bar = FViewport.GetVScrollVisible() && sbVert ? sbVert->GetWidth() + 3 : 0;
  const bool shown = FShowDocumentMap && HandleAllocated();
  const POINT client = shown ? ScreenToClient(MousePos) : POINT{};
  const int reach = WheelReach(shown, client, EditorRect(true, -1), FGutterWidth, FDocumentMapInfo.Width, bar);
  WheelRows(-reach, Shift);
  if (shown && (reach > 1 || !(Shift & ssCtrl)) && FDocumentMapPreviewForm && FDocumentMapPreviewForm->GetVisible()) {
    Update();
    UpdateDocumentMapPreview(client.x, client.y);
  }
  return true;
}

bool TQvCustomMemo::WheelRows(int Direction, TShiftState Shift) {
  // 1 down, -1 up; 3 and -3 over the document map.
  const bool overMap = std::abs(Direction) > 1;
  Direction = Direction > 0 ? 1 : -1;
  int n = WheelScrollLines();
  FDocumentMapScroll = false;
  if (overMap) {
    if (n > 0) n *= 3;
    // Ctrl+wheel over the map moves the map's box alone: the text follows when Ctrl is let go.
    if (Shift & ssCtrl) {
      FDocumentMapScroll = true;
      FDocMapDrawType = dmrDocMapOnly;
    }
  } else {
    const TMemoMouseWheelEvent& event = Direction > 0 ? FOnMouseWheelDown : FOnMouseWheelUp;
    if (event) event(nullptr, Shift, n);
    // Ctrl+wheel over the text belongs to the application (zoom).
    if (Shift & ssCtrl) return true;
  }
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
  // A caret whose row went up out of view goes too (the frame moves up in the window, and the
  // system caret with it); the map's box moving alone leaves the text and its caret as they are.
  if (!FDocumentMapScroll) ShowCaret(FCaretSet.CurY >= GetTopLine());
  ShowAutoHiddenScrollBar(TMemoScrollBar::sbVertical);
  if (FOnVScrollChange) FOnVScrollChange(this);
  return true;
}

void TQvCustomMemo::DoMouseWheelLeft(TShiftState /*Shift*/, POINT /*MousePos*/) {
  DoScroll(TMemoScrollBar::sbHorizontal, -std::abs(WheelScrollLines()));
  FViewport.SyncHScrollPos();
  if (FOnHScrollChange) FOnHScrollChange(nullptr);
}

void TQvCustomMemo::DoMouseWheelRight(TShiftState /*Shift*/, POINT /*MousePos*/) {
  DoScroll(TMemoScrollBar::sbHorizontal, std::abs(WheelScrollLines()));
  FViewport.SyncHScrollPos();
  if (FOnHScrollChange) FOnHScrollChange(nullptr);
}

void TQvCustomMemo::ResizeScrollBars(bool bRedraw, int AMaxLen) {
  const bool wantV = FScrollBars == ssVertical || FScrollBars == ssBoth;
  const bool wantH = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
  if (!wantV) FViewport.SetVScrollVisible(false);
  if (!wantH) FViewport.SetHScrollVisible(false);
  // HasLoaded is the main window's to set; the ranges follow the text whoever filled it.
  if (!FLetRefresh || !FLines) return;
  // A caret row shown whole before the layout stays whole after it (a horizontal bar that now
  // appears takes the bottom row's room).
  const int caretRow = FLines->GetCount() > 0 ? GetRowFromLine(FCaretSet.CurY) : -1;
  const bool caretRowShown = caretRow >= 0 && caretRow < GetVisibleRowMax();
  const int rowMax = GetVisibleRowMax();
  if (wantV) {
    const bool hex = FHexView && FHexBytesPerRow > 0;
    const int hexRows = hex ? static_cast<int>(FLines->GetHexCount() / FHexBytesPerRow) : 0;
    // A hex view's bar reaches one row past the last (the next byte's row).
    const int a = hex && !FGreedyVerticalScroll
                      ? hexRows + 1
                      : TMemoViewport::VerticalRange(hex ? hexRows : GetVisibleLineCount(), rowMax, FGreedyVerticalScroll);
    if (rowMax <= 0 || a < rowMax) {
      FViewport.HideVerticalRange(std::max(a, 0));
      FViewport.SetVScrollPos(0);
      FCanShowVScrollbar = false;
    } else {
      FViewport.SetVerticalRange(a, rowMax);
      if (GetTopLine() > GetMaxTopLine()) SetTopLine(GetMaxTopLine());
      FViewport.SetVScrollPos(std::min(GetVisibleLines(0, GetTopLine()), a));
      FCanShowVScrollbar = true;
      // An auto-hidden bar keeps its state here; the change handler below shows it.
      if (FHexView)
        FViewport.SetVScrollVisible(true);
      else if (FShowDocumentMap)
        FViewport.SetVScrollVisible(!FDocumentmapHideScrollbar);
      else
        FViewport.SetVScrollVisible(FViewport.GetVScrollVisible() || !FAutoHideVertScrollBar);
    }
  }
  if (wantH) {
    const int v = GetVisiblePosCount();
    int amax = FHexView ? FMaxLength : TMemoViewport::ColumnsReaching(FMaxTextWidth, FViewport.GetCell().W);
    amax = std::max(amax, AMaxLen);
    const bool wrapped = !FHexView && FWordWrap && !FWrapAtRightMargin && !FWordWrapHScroll;
    if (wrapped) {
      FViewport.HideHorizontalRange();
    } else if (v > 0 && v < amax) {
      FViewport.SetHorizontalRange(amax, v + 1);
      FViewport.SetHScrollVisible(FViewport.GetHScrollVisible() || !FAutoHideHorzScrollBar);
    } else {
      if (FCaretSet.CurX < v) FViewport.HideHorizontalRange();
      FViewport.SetLeftCol(0);
    }
  }
  // A horizontal bar that came or went changed the rows the vertical page holds.
  if (wantV && FViewport.GetVScrollPage() > 0 && GetVisibleRowMax() > 0)
    FViewport.SetVerticalRange(FViewport.GetVScrollMax(), GetVisibleRowMax());
  UpdateScrollBarControls();
  if (caretRowShown && wantV && FViewport.GetVScrollPage() > 0) {
    const int rows = GetVisibleRowMax(), row = GetRowFromLine(FCaretSet.CurY);
    if (const int reveal = rows > 0 ? TMemoViewport::RowsToReveal(row, rows) : 0; reveal > 0) {
      const int top = GetTopLine();
      SetTopLine(GetNextVisibleLine(top, top + reveal));
      // The caret went under the bar with its row (and was hidden there): back on its row.
      ShowCaret(true);
    }
  }
  if (bRedraw) Invalidate();
  if (wantV) ScrollVertChange(sbVert);
  if (wantH) ScrollHorzChange(sbHorz);
}

// ---- Auto-hidden bars --------------------------------------------------------------------------

void TQvCustomMemo::ShowAutoHiddenScrollBar(TMemoScrollBar bar) {
  if (FClosing) return;
  const bool vertical = bar == TMemoScrollBar::sbVertical;
  // Only a bar with something to scroll comes back: a short text keeps its bars hidden.
  if (vertical ? !FAutoHideVertScrollBar || FShowDocumentMap || !FCanShowVScrollbar
               : !FAutoHideHorzScrollBar || FViewport.GetHScrollPage() <= 0 ||
                     (FWordWrap && !FWrapAtRightMargin && !FWordWrapHScroll))
    return;
  if (!(vertical ? FViewport.GetVScrollVisible() : FViewport.GetHScrollVisible())) {
    if (vertical)
      FViewport.SetVScrollVisible(true);
    else
      FViewport.SetHScrollVisible(true);
    UpdateScrollBarControls();
    Invalidate();
  }
  if (TTimer* off = vertical ? FScrollVTimerOff : FScrollHTimerOff) off->Restart();
}

void TQvCustomMemo::ScrollVertChange(TObject* /*Sender*/) { ShowAutoHiddenScrollBar(TMemoScrollBar::sbVertical); }

void TQvCustomMemo::ScrollHorzChange(TObject* /*Sender*/) { ShowAutoHiddenScrollBar(TMemoScrollBar::sbHorizontal); }

void TQvCustomMemo::ScrollVertTimerOff(TObject* /*Sender*/) {
  if (FScrollVTimerOff) FScrollVTimerOff->SetEnabled(false);
  if (FClosing || FShowDocumentMap || !FAutoHideVertScrollBar || !FViewport.GetVScrollVisible()) return;
  FViewport.SetVScrollVisible(false);
  UpdateScrollBarControls();
  Invalidate();
}

void TQvCustomMemo::ScrollHorzTimerOff(TObject* /*Sender*/) {
  if (FScrollHTimerOff) FScrollHTimerOff->SetEnabled(false);
  // A view scrolled sideways keeps its bar, or the way back would be gone.
  if (FClosing || !FAutoHideHorzScrollBar || FViewport.GetLeftCol() != 0 || !FViewport.GetHScrollVisible()) return;
  FViewport.SetHScrollVisible(false);
  UpdateScrollBarControls();
  Invalidate();
}

namespace {

// Entering an auto-hidden bar shows it; leaving it starts its hide timer unless that runs.
void ConnectAutoHide(TScrollBar& Bar, TTimer* Timer, const bool& Visible, std::function<void()> Show, bool Value) {
  if (!Value) {
    Bar.SetOnMouseEnter(nullptr);
    Bar.SetOnMouseLeave(nullptr);
    if (Timer) Timer->SetEnabled(false);
    return;
  }
  Bar.SetOnMouseEnter([Show = std::move(Show)](TObject*) { Show(); });
  Bar.SetOnMouseLeave([Timer, &Visible](TObject*) {
    if (Visible && Timer && !Timer->GetEnabled()) Timer->SetEnabled(true);
  });
}

}  // namespace

void TQvCustomMemo::SetAutoHideVertScrollBar(bool Value) {
  FAutoHideVertScrollBar = Value;
  if (!sbVert) return;
  ConnectAutoHide(*sbVert, FScrollVTimerOff, FViewport.GetVScrollVisible(),
                  [this] { ShowAutoHiddenScrollBar(TMemoScrollBar::sbVertical); }, Value);
  // Without auto-hide a needed bar is shown for good.
  if (!Value) ResizeScrollBars(false, 0);
}

void TQvCustomMemo::SetAutoHideHorzScrollBar(bool Value) {
  FAutoHideHorzScrollBar = Value;
  if (!sbHorz) return;
  ConnectAutoHide(*sbHorz, FScrollHTimerOff, FViewport.GetHScrollVisible(),
                  [this] { ShowAutoHiddenScrollBar(TMemoScrollBar::sbHorizontal); }, Value);
  if (!Value) ResizeScrollBars(false, 0);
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
  DoScroll(bar, Pos - (vertical ? FViewport.GetVScrollPos() : FViewport.GetHScrollPos()));
}

// After a size change (or a change of what takes room: the ruler): the ruler, the bars and a
// rewrap follow the new size.
void TQvCustomMemo::ResizeEditor() {
  if (FClosing) return;
  ResizeRuler();
  // The vertical bar's range waits for the rewrap a width change may start: when that leaves
  // the rest of the document to slices, the first slice gives the bar its range (it changes
  // with every slice anyway), and the frame does not pay for a range that is already old.
  if (sbVert) sbVert->BeginUpdate();
  try {
    ResizeScrollBars(false, 0);
    FRepositionCaret = true;
    WrapAfterResize();
  } catch (...) {
    if (sbVert) sbVert->EndUpdate(true);
    throw;
  }
  if (sbVert) sbVert->EndUpdate(!WrapSlicesPending());
  Invalidate();
}

// ---- The bar controls and the ruler ------------------------------------------------------------

int TQvCustomMemo::ScrollBarSize() const { return ScaleRound(kScrollBarSize, FCurrentDPI, 96); }

void TQvCustomMemo::CreateScrollBarsAndRuler() {
  FRuler = std::make_unique<TQvRuler>();
  FRuler->SetLeft(1);
  FRuler->SetTop(1);
  FRuler->SetWidth(0);
  FRuler->SetHeight(14);
  FRulerHeight = FRuler->GetHeight();
  auto makeBar = [this](TScrollBarKind Kind, TMemoScrollBar Bar) {
    auto* b = new TScrollBar(this);
    b->SetVisible(false);
    b->SetKind(Kind);
    b->SetSmallChange(1);
    // A page click reports the position the bar stands at: the page is the editor's to add
    // (ScrollBarScroll), by the rows or columns it shows.
    b->SetLargeChange(0);
    b->SetPageSize(-1);
    b->SetTabStop(false);
    if (Kind == TScrollBarKind::sbVertical)
      b->SetBounds(0, 0, ScrollBarSize(), 100);
    else
      b->SetBounds(0, 0, 100, ScrollBarSize());
    b->SetOnScroll([this, Bar](TObject*, TScrollCode Code, int& Pos) {
      // The vertical thumb's reports pass the editor's own handling of them first (the map's
      // box moved alone with Ctrl, the line panel shown while dragging, the text caught up
      // when the thumb is let go); the scrolling itself is the bar's.
      if (Bar == TMemoScrollBar::sbVertical &&
          (Code == TScrollCode::scTrack || Code == TScrollCode::scPosition || Code == TScrollCode::scEndScroll))
        Perform(WM_VSCROLL, static_cast<WPARAM>(Code), 0);
      ScrollBarScroll(Bar, static_cast<int>(Code), Pos);
      // The thumb lands where the view went (the view may stop short of the report).
      Pos = Bar == TMemoScrollBar::sbVertical ? FViewport.GetVScrollPos() : FViewport.GetHScrollPos();
    });
    b->SetParent(this);
    return b;
  };
  sbVert = makeBar(TScrollBarKind::sbVertical, TMemoScrollBar::sbVertical);
  sbHorz = makeBar(TScrollBarKind::sbHorizontal, TMemoScrollBar::sbHorizontal);
}

void TQvCustomMemo::UpdateScrollBarControls() {
  if (FClosing || !sbVert || !sbHorz) return;
  // Hidden first, so that the text area measured below is the one the shown bars leave.
  if (!FViewport.GetVScrollVisible()) sbVert->SetVisible(false);
  if (!FViewport.GetHScrollVisible()) sbHorz->SetVisible(false);
  const RECT r = EditorRect(true, -1);
  if (FViewport.GetVScrollVisible()) {
    sbVert->SetBounds(r.right, r.top, ScrollBarSize(), std::max<int>(r.bottom - r.top, 0));
    sbVert->SetParams(FViewport.GetVScrollPos(), 0, std::max(FViewport.GetVScrollMax(), 0), FViewport.GetVScrollPage());
    sbVert->SetVisible(true);
  }
  if (FViewport.GetHScrollVisible()) {
    const SIZE client = ClientSize();
    const int narrow = FViewport.GetVScrollVisible() ? ScrollBarSize() : 0;
    sbHorz->SetBounds(2, r.bottom, std::max<int>(client.cx - 2 - narrow, 0), ScrollBarSize());
    sbHorz->SetParams(FViewport.GetHScrollPos(), 0, std::max(FViewport.GetHScrollMax(), 0), FViewport.GetHScrollPage());
    sbHorz->SetVisible(true);
  }
}

void TQvCustomMemo::ResizeRuler() {
  if (FClosing || !FRuler) return;
  const bool shown = FShowRuler && !FHexView;
  FRuler->SetVisible(shown);
  const SIZE client = ClientSize();
  FRuler->SetWidth(client.cx - (shown && FViewport.GetVScrollVisible() ? ScrollBarSize() : 0));
  // The height of a digit at the ruler's own 8 points, plus room for the ticks; measured once a
  // window gives the canvas something to measure on.
  if (shown && HandleAllocated() && FRuler->GetFontName() != Canvas().Font().GetName()) {
    TFont& font = Canvas().Font();
    const int size = font.GetSize();
    font.SetSize(8);
    try {
      FRuler->SetHeight(Canvas().TextHeight(L"8") + 8);
    } catch (...) {
      // The ruler keeps its height.
    }
    font.SetSize(size);
  }
  FRulerHeight = FRuler->GetHeight();
}

void TQvCustomMemo::PaintRuler(TCanvas& Canvas) {
  if (FClosing || !FRuler) return;
  ResizeRuler();
  if (!FRuler->GetVisible()) return;
  TRulerView view;
  view.GutterWidth = FGutterWidth;
  view.Margin = FMargin;
  view.CellWidth = FViewport.GetCell().W;
  view.LeftCol = FViewport.GetLeftCol();
  view.CaretX = FCaretX == 0xFFFF ? 0 : static_cast<int>(FCaretX);
  view.HasSelection = CanCopy();
  FRuler->Paint(Canvas, view);
}
