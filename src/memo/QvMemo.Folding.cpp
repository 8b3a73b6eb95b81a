// Folding state of the rows: the fold heads and region starts opened or closed. Hiding and
// showing the rows of a closed fold comes with the folding subsystem; until then closing only
// marks the heads closed (the stand-ins in QvMemo.StandIns.cpp toggle nothing).
#include <vector>

#include "memo/QvMemo.h"

bool TQvCustomMemo::GetRegionNodes() {
  // Without a syntax only selection folds can exist.
  if (!FStylesLoaded) FRegionNodes = FHaveSelNodes || FRegionNodes;
  return FRegionNodes;
}

void TQvCustomMemo::OpenAllNodes(bool /*bSilent*/, bool /*bResetNodeData*/) {
  if (!FLines) return;
  // Only a row with an attribute of its own can be closed or hidden: a huge document's other
  // rows are not given one here.
  std::vector<int> hidden;
  FLines->ForEachOwnAttribute([&](int Row, TAttribute& a) {
    a.SetNodeClosed(false);
    a.SetSelNodeClosed(false);
    a.SetRgn_Closed(false);
    if (a.GetHidden()) hidden.push_back(Row);
  });
  for (int row : hidden) FLines->SetHiddenLine(row, false);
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
