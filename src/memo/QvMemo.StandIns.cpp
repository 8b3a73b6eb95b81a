// Stand-ins for the services of subsystems that are not built yet: painting and the view
// (rendering), the popups (assistance), syntax styles and folding. Each does the least the
// editing core relies on. The real versions define these same member functions in their own
// files, so a stand-in left behind fails the link: remove each one as its subsystem lands.
#include <algorithm>

#include "memo/QvMemo.h"
#include "platform/Timer.h"

// ---- Painting and the view ----------------------------------------------------------------------

void TQvCustomMemo::Invalidate() {
  if (FSuspendPainting || FClosing) return;
  TCustomControl::Invalidate();
}

void TQvCustomMemo::DoInvalidate() { Invalidate(); }
void TQvCustomMemo::InvalidateLine(int /*LineNo*/) { Invalidate(); }
void TQvCustomMemo::InvalidateLines(int /*ay*/, int /*by*/) { Invalidate(); }
void TQvCustomMemo::InvalidateNodes(bool /*bFullPaint*/, int /*ay*/, int /*by*/) {}

void TQvCustomMemo::ResizeScrollBars(bool bRedraw, int /*AMaxLen*/) {
  // The vertical bar's model: positions count visible rows.
  FVScrollMax = GetVisibleLineCount();
  FVScrollPage = GetVisibleRowMax();
  FVScrollPos = std::min(FVScrollPos, FVScrollMax);
  if (bRedraw) Invalidate();
}

void TQvCustomMemo::ResizeEditor() { RefreshWrap(); }

void TQvCustomMemo::MakeCursorVisible(bool bHorizontal, bool bVertical) {
  if (FHexView || FSelectionDrag) return;
  if (bVertical && FCellSize.H > 0) {
    const int rows = std::max(GetVisibleRowMax(), 1);
    const int row = GetRowFromLine(FCurY);
    if (row < 0)
      SetTopLine(FCurY);
    else if (row >= rows)
      SetTopLine(GetPrevVisibleLine(FCurY, FCurY - rows + 1));
  }
  if (bHorizontal && FCellSize.W > 0) {
    const int cols = std::max(GetVisibleInfo(0), 1);
    const int col = TextLength(FCurY, FCurX, false, false) / FCellSize.W;
    if (col < FLeftCol)
      FLeftCol = col;
    else if (col >= FLeftCol + cols)
      FLeftCol = col - cols + 1;
  }
}

void TQvCustomMemo::DoWrap(bool /*bRepaint*/) {}
void TQvCustomMemo::UnWrap(bool /*bRepaint*/) {}
void TQvCustomMemo::InvalidateWrap(int /*from*/, int /*last*/, bool /*bRepaint*/, bool /*bAllowHardWrap*/,
                                   bool /*bWrapAll*/) {}

void TQvCustomMemo::DoScroll(TMemoScrollBar bar, int Value) {
  if (Value == 0) return;
  if (bar == TMemoScrollBar::sbHorizontal) {
    FLeftCol = std::max(FLeftCol + Value, 0);
    if (FOnHScrollChange) FOnHScrollChange(this);
  } else {
    const int top = GetTopLine();
    SetTopLine(Value > 0 ? GetNextVisibleLine(top, top + Value) : GetPrevVisibleLine(top, top + Value));
    if (FOnVScrollChange) FOnVScrollChange(this);
  }
}

HDC TQvCustomMemo::MeasureDC(bool bDocumentMap) {
  TBitmap* bmp = bDocumentMap ? FBmpDocMapOut.get() : FBmpOut.get();
  return bmp ? bmp->Canvas().Lock() : nullptr;
}

SIZE TQvCustomMemo::ClientSize() {
  const RECT r = GetClientRect();
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Trailing blanks of a left row go with an undo step of their own, which the undo families
// bring; until then rows keep them.
void TQvCustomMemo::RemoveTrailing(int /*line*/) {}

// ---- Popups ------------------------------------------------------------------------------------

void TQvCustomMemo::HideHint() {}
void TQvCustomMemo::HideDocumentMapPreview() {
  if (FDocumentMapPreviewTimer) FDocumentMapPreviewTimer->SetEnabled(false);
}
void TQvCustomMemo::HideImageHint() {}

// ---- Syntax styles -------------------------------------------------------------------------------

void TQvCustomMemo::CheckForNodes(int /*nStart*/) {}
void TQvCustomMemo::GetUpStyle(int /*stopat*/, bool /*bFolding*/) {}
void TQvCustomMemo::FreeSyntaxStyles() { FStylesLoaded = false; }
void TQvCustomMemo::UpdateLineAndBraces(int /*ay*/, int /*by*/) {}

bool TQvCustomMemo::GetRegionNodes() {
  // Without a syntax only selection folds can exist.
  if (!FStylesLoaded) FRegionNodes = FHaveSelNodes || FRegionNodes;
  return FRegionNodes;
}

// ---- Folding -------------------------------------------------------------------------------------

void TQvCustomMemo::ToggleNode(int /*Line*/, bool /*bSilent*/, bool /*bAll*/) {}
void TQvCustomMemo::ToggleRegion(int /*Line*/, bool /*bSilent*/, bool /*bAll*/) {}

void TQvCustomMemo::OpenAllNodes(bool /*bSilent*/, bool /*bResetNodeData*/) {
  if (!FLines) return;
  TMonitorGuard guard(FLines->GetLock());
  for (int i = 0; i < FLines->GetCount(); ++i) {
    TAttribute& a = *FLines->GetLineAttribute(i);
    a.SetNodeClosed(false);
    a.SetSelNodeClosed(false);
    a.SetRgn_Closed(false);
    FLines->SetHiddenLine(i, false);
  }
}

void TQvCustomMemo::OpenNode(int Index, bool AOpen) {
  if (!FLines || Index < 0 || Index >= FLines->GetCount()) return;
  TAttribute* a = GetLineAttributes(Index);
  a->SetNodeClosed(!AOpen);
  a->SetSelNodeClosed(!AOpen && a->GetSelNodeHead());
}

void TQvCustomMemo::OpenRegion(int Index, bool AOpen) {
  if (!FLines || Index < 0 || Index >= FLines->GetCount()) return;
  GetLineAttributes(Index)->SetRgn_Closed(!AOpen);
}

void TQvCustomMemo::OpenNodesOnHiddenLine(int /*line*/) {}

// ---- Editing ---------------------------------------------------------------------------------------
// The plainest edits at the caret, without undo, until the editing operations land.

void TQvCustomMemo::InsertSelection(const std::wstring& Text, bool /*bEnter*/, bool /*bSelect*/,
                                    bool /*bInsertAtBOL*/, bool /*bDragDrop*/, bool /*bNoUndo*/,
                                    bool /*bMoveCursor*/) {
  if (FReadOnly || !FLines) return;
  if (HasSelection()) DeleteSelection(false, false, false, false);
  if (FLines->GetCount() == 0) FLines->Add(std::wstring());
  std::wstring row = FLines->Get(FCurY);
  if (static_cast<int>(row.size()) < FCurX) row.append(FCurX - row.size(), L' ');
  const std::wstring tail = row.substr(FCurX);
  row.resize(FCurX);
  int y = FCurY;
  size_t from = 0;
  for (;;) {
    const size_t brk = Text.find_first_of(L"\r\n", from);
    if (brk == std::wstring::npos) break;
    FLines->Put(y, row + Text.substr(from, brk - from));
    from = brk + ((Text[brk] == L'\r' && brk + 1 < Text.size() && Text[brk + 1] == L'\n') ? 2 : 1);
    FLines->Insert(++y, std::wstring());
    row.clear();
  }
  row += Text.substr(from);
  const int x = static_cast<int>(row.size());
  FLines->Put(y, row + tail);
  FCurY = y;
  FCurX = x;
  ClearSelection(false);
}

int TQvCustomMemo::InsertChar(wchar_t C) {
  InsertSelection(std::wstring(1, C == 26 ? L'\t' : C));
  return 1;
}
void TQvCustomMemo::InsertText(const std::wstring& AValue, bool /*bInsertAtBOL*/) { InsertSelection(AValue); }
void TQvCustomMemo::InsertTab() { InsertChar(L'\t'); }

void TQvCustomMemo::DeleteChar(int OldX, int OldY) {
  if (FReadOnly || !FLines || FLines->GetCount() == 0) return;
  if (OldX >= 0) {
    SetSelectionSilent(FCurX, FCurY, OldX, OldY);
  } else if (FCurX < WLineLength(FCurY)) {
    SetSelectionSilent(FCurX, FCurY, FCurX + 1, FCurY);
  } else if (FCurY + 1 < FLines->GetCount()) {
    SetSelectionSilent(FCurX, FCurY, 0, FCurY + 1);
  }
  DeleteSelection(false, false, false, false);
}

void TQvCustomMemo::Backspace() {
  if (FReadOnly || !FLines) return;
  if (HasSelection()) {
    DeleteSelection(true, true, false, false);
    return;
  }
  const int x = FCurX, y = FCurY;
  if (x > 0) {
    FCurX = x - 1;
  } else if (y > 0) {
    FCurY = y - 1;
    FCurX = WLineLength(y - 1);
  } else {
    return;
  }
  DeleteChar(x, y);
}

void TQvCustomMemo::DeleteWordLeft() {}
void TQvCustomMemo::DeleteWordRight() {}

void TQvCustomMemo::DeleteSelection(bool /*bRepaint*/, bool /*bUndo*/, bool /*bSilent*/, bool /*bMultiDelete*/) {
  if (FReadOnly || !FLines || !HasSelection()) return;
  int sx = FSelStartX, sy = FSelStartY, ex = FSelEndX, ey = FSelEndY;
  if (sy > ey || (sy == ey && sx > ex)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  std::wstring head = FLines->Get(sy).substr(0, std::min<size_t>(sx, FLines->Get(sy).size()));
  const std::wstring last = FLines->Get(ey);
  const std::wstring tail = ex < static_cast<int>(last.size()) ? last.substr(ex) : std::wstring();
  for (int i = ey; i > sy; --i) FLines->Delete(i);
  FLines->Put(sy, head + tail);
  FCurX = sx;
  FCurY = sy;
  ClearSelection(false);
}

bool TQvCustomMemo::DeleteCurrentLine() { return false; }
void TQvCustomMemo::DuplicateCurrentLine() {}
void TQvCustomMemo::Undo() {}
void TQvCustomMemo::Redo() {}
