// Stand-ins for the services of subsystems that are not built yet: painting and the view
// (rendering), the popups (assistance), syntax styles and folding. Each does the least the
// editing core relies on. The real versions define these same member functions in their own
// files, so a stand-in left behind fails the link: remove each one as its subsystem lands.
#include <algorithm>

#include "memo/QvMemo.h"
#include "platform/Timer.h"

// ---- Painting and the view ----------------------------------------------------------------------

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

void TQvCustomMemo::RedrawLine(int line) {
  if (FClosing || !FLines || FLines->GetLockCount() > 0 || line < GetTopLine()) return;
  InvalidateLines(line, line);
}

// Trailing blanks of a left row go with an undo step of their own, which the undo families
// bring; until then rows keep them.
void TQvCustomMemo::RemoveTrailing(int /*line*/) {}

// ---- Popups ------------------------------------------------------------------------------------

void TQvCustomMemo::HideHint() {}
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
void TQvCustomMemo::GetUpLineStyle(int /*LineNo*/, int /*Start*/, int /*Stop*/, TStyle& /*Style*/,
                                   bool /*bCheckFolding*/) {}
void TQvCustomMemo::GetUpStyle(int /*stopat*/, bool bFolding, TStyle& aStyle) { aStyle.Clear(bFolding); }

// ---- Brace matching and hints ---------------------------------------------------------------------

bool TQvCustomMemo::CheckBraces(int /*x*/, int /*y*/) {
  if (FHighlightBracesWhenInside || FClosing) return false;
  FLeftBrace = TBracePoint();
  FRightBrace = TBracePoint();
  return false;
}
void TQvCustomMemo::ShowHelpInsightHint(const std::wstring& /*AString*/, bool /*bEmmet*/, bool /*bWordInText*/,
                                        TObject* /*item*/) {}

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

// Closing marks the heads closed; hiding their rows comes with the folding subsystem.
void TQvCustomMemo::CloseAllNodes() {
  if (!FLines || !FRegionNodes || !FAllowNodes) return;
  for (int i = 0; i < FLines->GetCount(); ++i) {
    const TAttribute& r = *FLines->GetPointerToListItem(i)->FObject;
    const bool node = r.GetNodeHead() && !r.GetNodeClosed(), region = r.GetRgn_Begin() && !r.GetRgn_Closed();
    if (node) GetLineAttributes(i)->SetNodeClosed(true);
    if (region) GetLineAttributes(i)->SetRgn_Closed(true);
  }
}

void TQvCustomMemo::CloseAllNestedNodes() {
  if (!FLines || !FRegionNodes || !FAllowNodes) return;
  for (int i = 0; i < FLines->GetCount(); ++i) {
    const TAttribute& r = *FLines->GetPointerToListItem(i)->FObject;
    const bool node = r.GetNodeHead() && !r.GetNodeClosed() && r.NodeLevel > 1;
    const bool region = r.GetRgn_Begin() && !r.GetRgn_Closed() && r.Rgn_Level > 1;
    if (node) GetLineAttributes(i)->SetNodeClosed(true);
    if (region) GetLineAttributes(i)->SetRgn_Closed(true);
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
