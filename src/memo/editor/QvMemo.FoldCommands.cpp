// User folds made from the selection and the commands that close the folds nested around the
// caret. A user fold is a head row and an end row sharing an identifier of their own
// (SelNodeTopIdNr); it folds with or without a syntax.
#include <algorithm>
#include <random>

#include "memo/editor/QvMemo.h"

namespace {

int NewUserFoldId() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 2147483646)(engine);
}

}  // namespace

void TQvMemo::SelNodesAdd(int ns, int ne) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || ns >= ne || ns < 0 || ne >= lines->GetCount()) return;
  const int id = NewUserFoldId();
  TAttribute* head = GetLineAttributes(ns);
  head->SetSelNodeHead(true);
  head->SetSelNodeClosed(false);
  head->SelNodeTopIdNr = id;
  TAttribute* end = GetLineAttributes(ne);
  end->SetSelNodeEnd(true);
  end->SelNodeTopIdNr = id;
  SetHaveSelNodes(true);
  // A document without a syntax folds once it has a user fold: the fold column shows at once.
  GetRegionNodes();
}

void TQvMemo::SelNodesRemove(int line) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || line < 0 || line >= lines->GetCount()) return;
  int head = line;
  while (head >= 0 && !lines->ReadLineAttribute(head).GetSelNodeHead()) --head;
  if (head < 0) return;
  const int end = GetNodeEndFromTopLine(head, false);
  if (end <= head || end < line || !lines->ReadLineAttribute(end).GetSelNodeEnd()) return;
  if (lines->ReadLineAttribute(head).GetSelNodeClosed()) OpenNode(head, true, true, false);
  TAttribute* h = GetLineAttributes(head);
  h->SetSelNodeHead(false);
  h->SetSelNodeClosed(false);
  h->SelNodeTopIdNr = -1;
  TAttribute* e = GetLineAttributes(end);
  e->SetSelNodeEnd(false);
  e->SelNodeTopIdNr = -1;
}

int TQvMemo::FindIdItemLine(int id, TCEListItemType itemType) {
  TQvMemoStrings* lines = GetInternalLines();
  const TQvCustomMemoStyles* styles = GetSyntaxStyles();
  if (!lines || !styles || styles->GetSyntaxName().empty()) return -1;
  for (int r = 0; r < lines->GetCount(); ++r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    if (a.NodeTopIdNr == id && a.ceListItem == itemType) return r;
  }
  return -1;
}

void TQvMemo::acnAddSelectionFold() {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  int sx, sy, ex, ey;
  GetSelection(sx, sy, ex, ey);
  if (!HasSelection()) sy = ey = GetCurY();
  const int ns = std::clamp(std::min(sy, ey), 0, lines->GetCount() - 1);
  const int ne = std::clamp(std::max(sy, ey), 0, lines->GetCount() - 1);
  bool overlaps = false;
  for (int r = ns; r <= ne && !overlaps; ++r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    overlaps = a.GetSelNodeHead() || a.GetSelNodeEnd();
  }
  if (!overlaps) SelNodesAdd(ns, ne);
  SetTextCursor(0, ns, true);
  ToggleNode(ns, false, false);
}

void TQvMemo::acnRemoveSelectionFold() {
  if (!CommandAllowed(cgHex)) return;
  SelNodesRemove(GetCurY());
  InvalidateNodes(false, -1, -1);
  // The fold's block highlight and placeholder go with it, in the text area too.
  Invalidate();
}

void TQvMemo::CloseNestedAroundCaret(bool bRegions) {
  if (!CommandAllowed(cgHex) || !GetAllowNodes() || !GetRegionNodes()) return;
  TQvMemoStrings* lines = GetInternalLines();
  const int caret = GetCurY();
  for (int from = caret; from >= 0;) {
    const int r = FindNearestNodeLine(from, bRegions ? 1 : 2);
    if (r < 0) return;
    const TAttribute& a = lines->ReadLineAttribute(r);
    const bool head = bRegions ? a.GetRgn_Begin() && a.Rgn_Level == 1 : a.GetNodeHead() || a.GetRgn_Begin();
    if (head && GetNodeEndFromTopLine(r, true) > caret) {
      if (bRegions)
        CloseNestedRegions(r);
      else
        CloseNestedNodes(r);
      return;
    }
    from = r - 1;
  }
}

void TQvMemo::acnCloseCurrentNestedNodes() { CloseNestedAroundCaret(false); }

void TQvMemo::acnCloseCurrentNestedRegions() { CloseNestedAroundCaret(true); }

void TQvMemo::InvalidateNodes(bool bFullPaint, int ay, int by) {
  InvalidateFoldColumn(bFullPaint, ay, by, FTextDiffMode);
}
