// Stand-ins for the services of subsystems that are not built yet: painting and the view
// (rendering), the popups (assistance), syntax styles and folding. Each does the least the
// editing core relies on. The real versions define these same member functions in their own
// files, so a stand-in left behind fails the link: remove each one as its subsystem lands.
#include <algorithm>

#include "memo/QvMemo.h"
#include "platform/Timer.h"

// ---- Painting and the view ----------------------------------------------------------------------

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
void TQvCustomMemo::InvalidateWrap(int /*from*/, int /*last*/, bool /*bRepaint*/, bool /*bAllowHardWrap*/,
                                   bool /*bWrapAll*/) {}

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

void TQvCustomMemo::GetSyntaxStateAt(int line, int X, TLineStyle& State) {
  State = TLineStyle();
  if (!FStylesLoaded || !FLines || line < 0 || line >= FLines->GetCount()) return;
  bool cached = false;
  const TStyle style = GetLineStyle(line, cached);
  for (const TLineStyle& entry : style.LineStyleList) {
    if (entry.cx > X) break;
    State = entry;
  }
  if (State.cx != X) State.BracketStart = State.BracketEnd = false;
}

void TQvCustomMemo::CheckForNodes(int /*nStart*/) {}
void TQvCustomMemo::GetUpStyle(int /*stopat*/, bool /*bFolding*/) {}
void TQvCustomMemo::FreeSyntaxStyles() {
  FStyles.reset();
  FStylesLoaded = false;
}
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
