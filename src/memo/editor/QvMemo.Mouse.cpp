// The mouse buttons: where a press puts the caret, how the selection grows while the button is
// held (by characters, by words after a double click, by whole rows from the line numbers, by
// columns with Alt), double and triple clicks, and the scroll timer that keeps extending the
// selection while the pointer is outside the text.
//
// The platform reports a double click as a press carrying ssDouble; it is handled here as the
// editor's double click and not as a second plain press. The press that follows it is re-armed
// directly (the capture and FLeftButtonDown), so that dragging extends by words.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "platform/Timer.h"
#include "platform/WheelPanning.h"

namespace {

// Integer division rounding towards minus infinity: a pointer above the text is on row -1.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

RECT TQvCustomMemo::VisibleBand() {
  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  RECT band;
  band.left = FViewport.GetLeftCol() * W;
  band.top = GetTopLine() * H;
  band.right = (GetVisibleInfo(0) + FViewport.GetLeftCol()) * W;
  band.bottom = (GetLastVisibleLine() + 1) * H;
  return band;
}

void TQvCustomMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FClosing) return;
  // A press in the text ends completion: the list's anchor is no longer where the caret goes.
  if (CompletionListShown()) HideFormAutoCompletion();
  CloseMiniToolbar();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (FHexView || !FLines) return;
  if (Button == TMouseButton::mbLeft && (Shift & ssDouble)) {
    DoubleClickAt(X, Y, Shift);
    return;
  }
  HideDocumentMapPreview();
  if (FInvalidatingWrap) return;
  FFileDrag = false;
  FSelectionDrag = false;
  FX = X;
  FY = Y;
  if (FAllowAutoHint) HideHint();
  if (Button == TMouseButton::mbMiddle) {
    StartPanning(X, Y);
    return;
  }
  // The right button keeps a selection for the context menu.
  if (Button == TMouseButton::mbRight && CanCopy()) return;

  // Triple click: a third press at the double-click point within the double-click time.
  if (FTripleClickToSelectLine && Shift == ssLeft && FLastDblClick != 0) {
    if (Input().GetTickCount() - FLastDblClick < FDoubleClickTime && X == FDoubleX && Y == FDoubleY) {
      SelectCaretRow();
      return;
    }
    FLastDblClick = 0;
  } else if (!FTripleClickToSelectLine) {
    FLastDblClick = 0;
  }

  // A press on the ruler sets the right margin at the pressed column; the press goes on.
  if (FShowRuler && Y >= 0 && Y <= FRulerHeight && FViewport.GetCell().W > 0) {
    FRightMargin = (X + FViewport.GetLeftCol() * FViewport.GetCell().W - FGutterWidth - FMargin) / FViewport.GetCell().W;
    if (FWordWrap) {
      FRightMargin = std::max(FRightMargin, 16);
      FWrapAtRightMargin = true;
      OpenAllNodes(true, true);
      InvalidateWrap(0, FLines->GetCount() - 1, true, true, true);
    } else {
      Invalidate();
    }
  }

  if (Button == TMouseButton::mbLeft && DocumentMapMouseDown(X, Y)) return;
  FDocumentMapInfo.Y = -1;
  const bool ctrl = (Shift & ssCtrl) != 0;
  if (FAllowMultiEditMode && FCaretSet.MultiCursors.empty() && ctrl) {
    // The first Ctrl+click: the caret and selection so far become the first cursor; the
    // clicked place joins when the button is released.
    TMultiCursorPos first;
    StoreMultiCursor(first);
    first.aSelectMode = CanCopy();
    FCaretSet.AppendCursor(first);
    FMultiEditMode = true;
    ShowCaret(false);
  }
  if (SelectionMouseDown(Button, Shift, true, X, Y) && Button == TMouseButton::mbLeft) FLeftButtonDown = true;
  if (FAllowMultiEditMode && ctrl && Button == TMouseButton::mbLeft) FLeftButtonDown = true;
}

bool TQvCustomMemo::DocumentMapMouseDown(int X, int Y) {
  const int page = FViewport.GetVScrollPage();
  if (!FShowDocumentMap || page <= 0 || X <= EditorRect(false, -1).right + FGutterWidth + 2) return false;
  const DocumentMapRecord& map = FDocumentMapInfo;
  FLeftButtonDown = true;
  FDocumentMapHandleY = Y - map.PageStartTop;
  const int H = map.LineHeight;
  if (H <= 0) return true;  // no map drawn yet: nothing to scroll by
  const int half = page / 2;
  const int delta = (Y - map.PageStartTop) / H - half;
  // A press on the page band scrolls and keeps the button down, so the band can be dragged;
  // elsewhere the map only scrolls.
  const bool onBand = map.PageStartTop <= Y && Y <= map.PageStartTop + page * H + H;
  if (H != half) DoScroll(TMemoScrollBar::sbVertical, delta);
  FLeftButtonDown = onBand;
  return true;
}

void TQvCustomMemo::StartPanning(int X, int Y) {
  if (!Focused() && CanFocus()) SetFocus();
  // The panning window reads the ways it may pan from the style; the editor's bars are its own
  // controls, so the bits are set only while panning.
  const LONG_PTR bars =
      (FViewport.GetVScrollVisible() ? WS_VSCROLL : 0) | (FViewport.GetHScrollVisible() ? WS_HSCROLL : 0);
  const LONG_PTR style = GetWindowLongPtrW(GetHandle(), GWL_STYLE);
  SetWindowLongPtrW(GetHandle(), GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_HSCROLL | WS_VSCROLL)) | bars);
  FPanning = true;
  if (!FWheelPanning) {
    FWheelPanning = new TWheelPanning(this);
    FWheelPanning->SetOnStop([this](TObject*) { EndPanning(); });
  }
  POINT origin{X, Y};
  ::ClientToScreen(GetHandle(), &origin);
  FWheelPanning->Start(this, origin);
}

void TQvCustomMemo::EndPanning() {
  if (!FPanning) return;
  FPanning = false;
  if (FWheelPanning) FWheelPanning->Stop();
  if (!HandleAllocated()) return;
  const LONG_PTR style = GetWindowLongPtrW(GetHandle(), GWL_STYLE);
  SetWindowLongPtrW(GetHandle(), GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_HSCROLL | WS_VSCROLL));
}

void TQvCustomMemo::SelectCaretRow() {
  const int last = FLines->GetCount() - 1;
  FCaretSet.SetAnchor(0, FCaretSet.CurY);
  if (FCaretSet.CurY < last) {
    FCaretSet.PlaceCaret(0, FCaretSet.CurY + 1);
  } else {
    FCaretSet.SetCaretColumn(WLineLength(FCaretSet.CurY));
  }
  FCaretSet.SetActiveEnd(FCaretSet.CurX, FCaretSet.CurY);
  FCaretSet.NoteSelectionDrawn();
  FLastDblClick = 0;
  FDoubleClick = false;
  SelectionChanged();
  Invalidate();
}

bool TQvCustomMemo::SelectionMouseDown(TMouseButton Button, TShiftState Shift, bool bAllowDrag, int X, int Y) {
  if (FInvalidatingWrap || !FLines || FViewport.GetCell().H <= 0) return true;
  FOffsetScrollMode = osmNotAllow;
  if (FOnFocused && GetParent()) FOnFocused(GetParent(), this, FSpellLanguage);
  bool result = true;
  RECT area = EditorRect(true, -1);
  area.left -= 3;
  const POINT pt{X, Y};
  if (PtInRect(&area, pt)) {
    TFullPos p = CharXYFromXY(X, Y);
    if (bAllowDrag && HasSelection() && IsInSelection(p.x, p.Y)) {
      FSelectionDrag = true;
      BeginDrag(false, -1);
      return true;
    }
    const int count = FLines->GetCount();
    const int col = std::max(p.x, 0);
    const int row = std::clamp(p.Y, 0, std::max(count - 1, 0));
    RecordStep(cmdCaretMoveY, row - FCaretSet.CurY, std::wstring());
    RecordStep(cmdCaretMoveX, col - FCaretSet.CurX, std::wstring());
    SetTextCursor(col, row, false);
    FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
    // Synchronised editing ends with a press outside its block.
    if (FSyncEdit && !InSyncRows(FCaretSet.CurY)) EndSyncEdit();
    if (Button == TMouseButton::mbLeft && CheckFoldHighlight()) Invalidate();
    const bool columnStart = !FColumnMode && !FColumnModeRelease && (Shift & ssShift) && (Shift & ssAlt) && !HasSelection();
    if (columnStart) {
      // Shift+Alt+click: a column block from the old caret to the click.
      SetColumnMode(true);
      FColumnModeRelease = true;
      ExpandSelection(true, true, false, true);
    } else if ((Shift & ssShift) && !(Shift & ssAlt)) {
      ExpandSelection(true, true, false, true);
    } else {
      ClearSelection(true);
      UpdateLineAndBraces(FCaretSet.CurY, FCaretSet.CurY);
    }
    if (Shift & ssCtrl) {
      result = false;
    } else if (bAllowDrag) {
      FLeftButtonDown = true;
      FTimerInterval = 50;
      if (FScrollTimer) FScrollTimer->SetInterval(50);
    }
  } else {
    const RECT text = EditorRect(true, -1);
    const int H = FViewport.GetCell().H;
    const int line = GetLineFromRow(FloorDiv(Y - text.top, H), true);
    const int numbersRight = EditorRect(true, line).left - FMargin - H + 2;
    if (X <= numbersRight && line < FLines->GetCount()) {
      if (!(Shift & ssAlt)) {
        if (Button == TMouseButton::mbLeft) GutterRowSelection(line, Shift);
      } else {
        TAttribute* a = GetLineAttributes(line);
        a->SetLinemark(!a->GetLinemark());
        InvalidateNodes(true, -1, -1);
      }
    } else if (FAllowNodes && line < FLines->GetCount()) {
      const TAttribute& a = *FLines->GetLineAttribute(line);
      // The preview belongs to the fold as it was: it goes before the fold changes under it.
      if (a.GetNodeHead() || a.GetSelNodeHead()) {
        HideFoldHint();
        ToggleNode(line, false, false);
      } else if (a.GetRgn_Begin()) {
        HideFoldHint();
        ToggleRegion(line, false, false);
      }
    }
  }
  if (!FCaretVisible) ShowCaret(true);
  return result;
}

void TQvCustomMemo::GutterRowSelection(int Row, TShiftState Shift) {
  FGutterSelection = true;
  FGutterRow = Row;
  const int last = FLines->GetCount() - 1;
  bool extend = (Shift & ssShift) != 0;
  bool anchored = false;  // the Shift+click above the selection set both ends itself
  if (Row != last) {
    int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
    OrderSelection(sx, sy, ex, ey, false);
    if ((Shift & ssShift) && HasSelection() && Row < sy) {
      // Shift+click above the selection: it grows upward by whole rows from its far end.
      int ax = ex, ay = ey;
      if (ax > 0) {
        if (ay < last) {
          ay = GetNextVisibleLine(ay, ay + 1);
          ax = 0;
        } else {
          ax = WLineLength(ay);
        }
      }
      FCaretSet.SetAnchor(ax, ay);
      FCaretSet.PlaceCaret(0, Row);
      FCaretSet.SetActiveEnd(0, Row);
      extend = false;
      anchored = true;
      FCaretSet.NoteSelectionDrawn();
    } else {
      int r = Row;
      if (FWordWrap || FForceWrap)
        while (r < last && GetWrapped(r + 1)) ++r;
      int x = 0, y = 0;
      RowEndAfter(r, x, y);
      FCaretSet.PlaceCaret(x, y);
    }
  } else {
    FCaretSet.PlaceCaret(WLineLength(Row), Row);
  }
  if (extend) {
    ExpandSelection(true, true, false, true);
  } else if (!anchored) {
    FCaretSet.SetAnchor(0, Row);
    FCaretSet.SetActiveEnd(FCaretSet.CurX, FCaretSet.CurY);
    FCaretSet.NoteSelectionDrawn();
  }
  FLeftButtonDown = true;
  FTimerInterval = 50;
  if (FScrollTimer) FScrollTimer->SetInterval(50);
  SelectionChanged();
  Invalidate();
}

void TQvCustomMemo::RowEndAfter(int Row, int& X, int& Y) {
  // Whole rows end at the start of the next visible row, the last one at its own end.
  if (Row < FLines->GetCount() - 1) {
    X = 0;
    Y = GetNextVisibleLine(Row, Row + 1);
  } else {
    X = WLineLength(Row);
    Y = Row;
  }
}

void TQvCustomMemo::GutterDragTo(int Line, int X) {
  // Whole rows from the pressed row to the row under the pointer, both included.
  Line = std::clamp(Line, 0, FLines->GetCount() - 1);
  if (Line >= FGutterRow) {
    FCaretSet.SetAnchor(0, FGutterRow);
    int x = 0, y = 0;
    RowEndAfter(Line, x, y);
    FCaretSet.PlaceCaret(x, y);
  } else {
    int x = 0, y = 0;
    RowEndAfter(FGutterRow, x, y);
    FCaretSet.SetAnchor(x, y);
    FCaretSet.PlaceCaret(0, Line);
  }
  if (X < 1 && FViewport.GetLeftCol() > 0) ResetLeftCol();
  FCaretSet.SetActiveEnd(FCaretSet.CurX, FCaretSet.CurY);
  FCaretSet.NoteSelectionDrawn();
  SelectionChanged();
  Invalidate();
}

int TQvCustomMemo::WordStartAt(int Line, int Col) const {
  int p = std::clamp(Col, 0, WLineLength(Line));
  while (p > 0 && !IsSelectDelimiter(WCharAt(Line, p))) --p;
  return p;
}

int TQvCustomMemo::WordEndAt(int Line, int Col) const {
  const int len = WLineLength(Line);
  int p = std::clamp(Col, 0, len);
  while (p < len && !IsSelectDelimiter(WCharAt(Line, p + 1))) ++p;
  return p;
}

void TQvCustomMemo::WordDragTo(int X, int Y) {
  // The double-clicked word always stays selected; the far end snaps to word boundaries.
  if (FDoubleClickStart.x < 0) {
    int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
    OrderSelection(sx, sy, ex, ey, false);
    FDoubleClickStart = POINT{sx, sy};
    FDoubleClickEnd = POINT{ex, ey};
  }
  const TFullPos p = CharXYFromXY(X, Y);
  const int line = std::clamp(p.Y, 0, FLines->GetCount() - 1);
  const int col = std::clamp(p.x, 0, WLineLength(line));
  const POINT s = FDoubleClickStart, e = FDoubleClickEnd;
  const bool before = line < s.y || (line == s.y && col < s.x);
  const bool after = line > e.y || (line == e.y && col > e.x);
  if (before) {
    FCaretSet.SetAnchor(e.x, e.y);
    FCaretSet.PlaceCaret(WordStartAt(line, std::min(col + 1, WLineLength(line))), line);
  } else if (after) {
    FCaretSet.SetAnchor(s.x, s.y);
    FCaretSet.PlaceCaret(WordEndAt(line, std::max(col - 1, 0)), line);
  } else {
    FCaretSet.SetAnchor(s.x, s.y);
    FCaretSet.PlaceCaret(e.x, e.y);
  }
  ExpandSelection(false, true, false, true);
}

void TQvCustomMemo::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FClosing || FHexView || !FLines || FInvalidatingWrap) return;
  // Auto-hidden bars come back while the pointer moves over the editor.
  ShowAutoHiddenScrollBar(TMemoScrollBar::sbHorizontal);
  ShowAutoHiddenScrollBar(TMemoScrollBar::sbVertical);
  // Fold glyphs fade in while the pointer is over the gutter and out once it is over the text.
  const bool fading = FoldNodeFadeTimer && FoldNodeFadeTimer->GetEnabled();
  if (X > 2 && X < FGutterWidth - FViewport.GetCell().H / 2 + 2) {
    if (!FFoldNodesVisible && !fading) SetFoldNodesVisible(true);
  } else if (FFoldNodesVisible && !fading && X >= FGutterWidth + 2) {
    SetFoldNodesVisible(false);
  }
  if (!FLeftButtonDown) {
    DocumentMapHover(X, Y);
    HoverAt(X, Y);
    return;
  }
  if (FShowDocumentMap && (FDocumentHandleDrag || X > EditorRect(false, -1).right + FGutterWidth + 2)) {
    // The map's page band follows the pointer while it is dragged.
    const DocumentMapRecord& map = FDocumentMapInfo;
    const int band = map.PageStartTop + map.LineHeight * (FViewport.GetVScrollPage() + 1);
    if (FDocumentHandleDrag || (map.PageStartTop <= Y && Y <= band)) {
      FDocumentHandleDrag = true;
      HideDocumentMapPreview();
      ScrollToDocumentMapY(Y);
      FX = X;
      FY = Y;
      return;
    }
  }
  // A tremble of the hand is no move.
  if (std::abs(X - FX) <= 2 && std::abs(Y - FY) <= 2) return;
  FX = X;
  FY = Y;
  RestartMouseRest();
  const int W = FViewport.GetCell().W, H = FViewport.GetCell().H;
  if (W <= 0 || H <= 0 || FLines->GetCount() == 0) return;
  if (!FDoubleClick && (Shift & ssAlt) && !FGutterSelection) {
    if (FWordWrap) SetWordWrap(false);
    SetColumnMode(true);
    FColumnModeRelease = true;
  }
  if (FSelectionDrag && FAllowDragText) return;
  const int last = FLines->GetCount() - 1;
  FCaretSet.SetCaretRow(std::min(FCaretSet.CurY, last));
  if (FCaretVisible) ShowCaret(false);

  const RECT text = EditorRect(true, -1);
  const int row = FloorDiv(Y - text.top, H);
  const int line = row < 0 ? GetTopLine() + row : GetLineFromRow(row, true);
  const int py = line * H;
  const int px = FViewport.GetLeftCol() * W + X - EditorRect(true, std::clamp(line, 0, last)).left;
  const RECT band = VisibleBand();
  const bool outside = (px < band.left && FViewport.GetLeftCol() > 0) || px > band.right ||
                       (py < band.top && GetTopLine() > 0) || py >= band.bottom;
  auto runTimer = [&](bool on) {
    if (!FScrollTimer) return;
    if (on) FScrollTimer->SetInterval(FTimerInterval);
    FScrollTimer->SetEnabled(on);
  };

  if (FDoubleClick) {
    runTimer(outside);
    WordDragTo(X, Y);
    return;
  }
  FDoubleClickStart = FDoubleClickEnd = POINT{-1, -1};
  if (FGutterSelection) {
    runTimer(outside);
    if (!outside) GutterDragTo(line, X);
    return;
  }
  if (outside) {
    runTimer(true);
    return;
  }
  runTimer(false);
  const int t = std::clamp(line, 0, last);
  int x = X;
  if (!FColumnMode) {
    // Outside column mode the caret cannot go into the blanks after a row's end.
    const int rowEnd = TextLength(t, WLineLength(t), false, false);
    x = std::min(px, rowEnd) - FViewport.GetLeftCol() * W + EditorRect(true, t).left;
  }
  int col;
  if (px < 0) {
    col = 0;
    ResetLeftCol();
  } else {
    const TFullPos p = CharXYFromXY(x, text.top + GetRowFromLine(t) * H);
    col = std::max(p.x, 0);
  }
  FCaretSet.PlaceCaret(FColumnMode ? col : std::min(col, WLineLength(t)), t);
  ExpandSelection(false, true, false, true);
}

void TQvCustomMemo::OnScrollTimer(TObject* /*Sender*/) {
  if (!FLeftButtonDown || FClosing || !FLines || FLines->GetCount() == 0) return;
  const int W = FViewport.GetCell().W, H = std::max(FViewport.GetCell().H, 1);
  if (W <= 0) return;
  const int last = FLines->GetCount() - 1;
  const RECT text = EditorRect(true, -1);
  // The pointer's own pixel, not its row's top: the speed steps are finer than a row.
  const int py = GetTopLine() * H + FY - text.top;
  const int px = FGutterSelection ? 0 : FViewport.GetLeftCol() * W + FX - EditorRect(true, FCaretSet.CurY).left;
  const RECT band = VisibleBand();
  int s = 1;
  int interval = FScrollTimer ? static_cast<int>(FScrollTimer->GetInterval()) : FTimerInterval;
  const bool horzOut = !FGutterSelection && (px < band.left || px > band.right);
  if ((px > band.left - 20 && px < band.left) || (px > band.right && px < band.right + 20)) {
    interval = 20;
  } else if ((px > band.left - 40 && px <= band.left - 20) || (px >= band.right + 20 && px < band.right + 40)) {
    s = 2;
    interval = 40;
  } else if ((py > band.top - 20 && py <= band.top) || (py >= band.bottom && py < band.bottom + 20)) {
    interval = 100;
  } else if ((py > band.top - 40 && py <= band.top - 20) || (py >= band.bottom + 20 && py < band.bottom + 40)) {
    s = 2;
    interval = 80;
  } else if (px <= band.left - 40 || px >= band.right + 40 || py <= band.top - 40 || py >= band.bottom + 40) {
    s = 4;
    interval = 40;
  }
  if (FGutterSelection && horzOut) s = 1;
  int targetLine = FCaretSet.CurY;
  if (py >= band.bottom)
    targetLine = std::min(GetNextVisibleLine(FCaretSet.CurY, FCaretSet.CurY + s), last);
  else if (py < band.top)
    targetLine = std::max(GetPrevVisibleLine(FCaretSet.CurY, FCaretSet.CurY - s), 0);
  FTimerInterval = interval;
  if (FScrollTimer) FScrollTimer->SetInterval(static_cast<uint32_t>(interval));
  if (FGutterSelection) {
    GutterDragTo(targetLine, 0);
    MakeCursorVisible(false, true);
    return;
  }
  if (horzOut) {
    if (px < band.left)
      FCaretSet.SetCaretColumn(std::max(FCaretSet.CurX - s, 0));
    else
      FCaretSet.SetCaretColumn(FColumnMode ? FCaretSet.CurX + s
                                           : std::min(FCaretSet.CurX + s, WLineLength(targetLine)));
  }
  if (targetLine != FCaretSet.CurY) {
    FCaretSet.SetCaretRow(targetLine);
    if (!FColumnMode) FCaretSet.SetCaretColumn(std::min(FCaretSet.CurX, WLineLength(FCaretSet.CurY)));
  }
  MakeCursorVisible(true, true);
  ExpandSelection(true, true, false, true);
}

void TQvCustomMemo::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FClosing) return;
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (FHexView || FInvalidatingWrap) return;
  if (Button == TMouseButton::mbLeft && !(Shift & ssAlt)) ReleaseColumnMode();
  FDoubleClickStart = FDoubleClickEnd = POINT{-1, -1};
  FDoubleClick = false;
  FFileDrag = false;
  FLeftButtonDown = false;
  FDocumentHandleDrag = false;
  FGutterSelection = false;
  if (FScrollTimer) FScrollTimer->SetEnabled(false);
  if (FHasCaret && !FCaretVisible) {
    if (HasSelection()) {
      RecordStep(cmdCaretMoveY, FCaretSet.SelEndY - FCaretSet.SelStartY, std::wstring());
      RecordStep(cmdCaretMoveX, FCaretSet.SelEndX - FCaretSet.SelStartX, std::wstring());
    }
    ShowCaret(true);
  }
  // Synchronised editing: a release in the block picks the word there, outside it ends the mode.
  if (FSyncEdit) {
    if (!InSyncRows(FCaretSet.CurY))
      EndSyncEdit();
    else if (FindSyncWords())
      Invalidate();
  }
  // Ctrl+click on a link hands it to the host; the click adds no cursor there.
  if (FAllowURLClick && (Shift & ssCtrl) && Button == TMouseButton::mbLeft &&
      TestforURLClick(FCaretSet.CurX, FCaretSet.CurY)) {
    if (!FCaretSet.MultiCursors.empty()) ExitMultiEditMode();
    FMultiEditMode = false;
    Invalidate();
  } else if (FAllowMultiEditMode) {
    if ((Shift & ssCtrl) && Button == TMouseButton::mbLeft) {
      AddSelectionAsMultiSelection(false);
      FMultiEditMode = !FCaretSet.MultiCursors.empty();
      ShowCaret(false);
      Invalidate();
    } else if (Button == TMouseButton::mbLeft) {
      if (!FCaretSet.MultiCursors.empty()) ExitMultiEditMode();
      FMultiEditMode = false;
    }
    if (FMultiCursorTimer && !FCaretSet.MultiCursors.empty()) FMultiCursorTimer->SetEnabled(true);
  }
  // A selection made with the left button gets the mini tool bar near the release point.
  if (Button == TMouseButton::mbLeft) ShowMiniToolbar(X, Y);
  // The pointer rests where the button went up: the colour hint is due after the rest.
  if (FColorHintTimer) FColorHintTimer->Restart();
}

void TQvCustomMemo::DoubleClickAt(int X, int Y, TShiftState Shift) {
  if (FSyncEdit || X < FGutterWidth || X > GetWidth()) return;
  const RECT area = EditorRect(true, -1);
  if (!PtInRect(&area, POINT{X, Y})) return;
  // A double click on the placeholder of a closed fold opens it and does nothing more.
  if (PointOnFoldEllipsis(POINT{X, Y})) return;
  FLastDblClick = Input().GetTickCount();
  if (FLastDblClick == 0) FLastDblClick = 1;  // 0 means "none"
  FDoubleX = X;
  FDoubleY = Y;
  if (FCaretSet.CurX > WLineLength(FCaretSet.CurY)) return;

  const int len = WLineLength(FCaretSet.CurY);
  const bool alt = (Shift & (ssAlt | ssShift)) != 0;
  auto delim = [&](wchar_t c) { return alt ? IsSelectDelimiterAlt(c) : IsSelectDelimiter(c); };
  int a = FCaretSet.CurX, b = FCaretSet.CurX;
  int ay = FCaretSet.CurY, by = FCaretSet.CurY;
  const bool onBrace = len > 0 && FLeftBrace.x >= 0 && FRightBrace.x >= 0 &&
                       (FCaretSet.CurY == FLeftBrace.Y || FCaretSet.CurY == FRightBrace.Y) &&
                       (FCaretSet.CurX == FLeftBrace.x || FCaretSet.CurX == FRightBrace.x) &&
                       !(FLeftBrace.x == FRightBrace.x && FLeftBrace.Y == FRightBrace.Y);
  if (onBrace) {
    // The highlighted pair: with its braces, or with Alt only what lies between them. The
    // stored columns are those just after each brace.
    const bool inner = (Shift & ssAlt) != 0;
    a = inner ? FLeftBrace.x : FLeftBrace.x - 1;
    b = inner ? FRightBrace.x - 1 : FRightBrace.x;
    ay = FLeftBrace.Y;
    by = FRightBrace.Y;
  } else if (len > 0) {
    const wchar_t at = FCaretSet.CurX < len ? WCharAt(FCaretSet.CurY, FCaretSet.CurX + 1) : 0;
    const bool white = at != 0 && CharIsWhiteSpace(at, true);
    if (at != 0 && delim(at) && !white) {
      b = a + 1;
    } else if (white) {
      while (b < len && CharIsWhiteSpace(WCharAt(FCaretSet.CurY, b + 1), true)) ++b;
      while (a > 0 && CharIsWhiteSpace(WCharAt(FCaretSet.CurY, a), true)) --a;
    } else {
      while (b < len && !delim(WCharAt(FCaretSet.CurY, b + 1))) ++b;
      while (a > 0 && !delim(WCharAt(FCaretSet.CurY, a))) --a;
    }
  }
  ClearSelection(false);
  if (by > ay || b > a) {
    FCaretSet.SetAnchor(a, ay);
    FCaretSet.PlaceCaret(b, by);
    FCaretSet.SetActiveEnd(b, by);
    FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
    FCaretSet.NoteSelectionDrawn();
  }
  SelectionChanged();
  ExpandSelection(false, true, true, true);
  FDoubleClick = true;
  // The button is still held: the press goes on, extending by words. It is re-armed here; a
  // synthetic press would land somewhere else and replace the word.
  FLeftButtonDown = Input().GetKeyState(VK_LBUTTON) < 0;
  if (FLeftButtonDown && HandleAllocated()) SetCapture(GetHandle());
  FX = X;
  FY = Y;
}
