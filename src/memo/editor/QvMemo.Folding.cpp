// Opening and closing folds: the node, region and user fold headed at a row, the nearest fold
// above the caret, everything at once, the folds nested in one, and the rows a find or an undo
// must show. Closing hides the covered rows through the line store, which counts the visible
// rows; the screen mapping (QvMemo.Rows.cpp) then skips them. Also the placeholder's double
// click and the fold around the caret that the guides highlight.
//
// Rows are read through ReadLineAttribute, which never gives a row an attribute object: a walk
// over a huge document must only make objects for the rows it really changes.
#include <algorithm>
#include <vector>

#include "memo/editor/QvMemo.h"

namespace {

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool HeadsNode(const TAttribute& a) { return a.GetNodeHead() || a.GetSelNodeHead(); }
bool NodeClosedAt(const TAttribute& a) {
  return (a.GetNodeHead() && a.GetNodeClosed()) || (a.GetSelNodeHead() && a.GetSelNodeClosed());
}
bool RegionClosedAt(const TAttribute& a) { return a.GetRgn_Begin() && a.GetRgn_Closed(); }
// A row whose head and end flags agree for every kind opens nothing (or opens and ends there).
// A walk that closes folds passes such rows by: the end search of a fold of one row finds no
// other row and reads on to the document's end, so one search per definition line would make a
// walk over a large document take seconds.
bool HeadsAndEndsAgree(const TAttribute& a) {
  return a.GetNodeHead() == a.GetNodeEnd() && a.GetSelNodeHead() == a.GetSelNodeEnd() &&
         a.GetRgn_Begin() == a.GetRgn_End();
}

// Window updates held back for a walk over many rows, put back also when the walk raises.
class TFoldUpdateLock {
 public:
  explicit TFoldUpdateLock(TQvCustomMemo& M) : Memo(M), Old(M.GetSuspendPainting()) { M.SetSuspendPainting(true); }
  ~TFoldUpdateLock() { Memo.SetSuspendPainting(Old); }
  TFoldUpdateLock(const TFoldUpdateLock&) = delete;
  TFoldUpdateLock& operator=(const TFoldUpdateLock&) = delete;

 private:
  TQvCustomMemo& Memo;
  bool Old;
};

}  // namespace

bool TQvCustomMemo::GetRegionNodes() {
  // Without a syntax only selection folds can exist.
  if (!FStylesLoaded) FRegionNodes = FHaveSelNodes || FRegionNodes;
  return FRegionNodes;
}

bool TQvCustomMemo::FoldOperationsActive() {
  return FLines && FAllowNodes && GetRegionNodes() && !FHexView && FLines->GetCount() > 0;
}

const TAttribute& TQvCustomMemo::FoldRow(int Row) const { return FLines->ReadLineAttribute(Row); }

void TQvCustomMemo::ClearClosedFlags(int Row) {
  const TAttribute& a = FoldRow(Row);
  if (!a.ClosesFollowing()) return;
  TAttribute* w = GetLineAttributes(Row);
  w->SetNodeClosed(false);
  w->SetSelNodeClosed(false);
  w->SetRgn_Closed(false);
}

void TQvCustomMemo::CaretToTopAfterClose() {
  // The top row may itself lie inside the fold just closed: the caret goes to the nearest row
  // still shown at or above it, and the view starts there too so that the caret stays on screen.
  int row = std::clamp(GetTopLine(), 0, FLines->GetCount() - 1);
  while (row > 0 && FLines->GetHiddenLine(row)) --row;
  if (row != GetTopLine()) SetTopLine(row);
  FCaretSet.SetCaretRow(row);
}

int TQvCustomMemo::SetFoldRows(int Index, int End, bool AHide) {
  // Every covered row follows the outer fold; nested folds lose their closed state with it.
  for (int r = Index + 1; r <= End; ++r) {
    FLines->SetHiddenLine(r, AHide);
    ClearClosedFlags(r);
  }
  return End;
}

void TQvCustomMemo::ToggleFold(int Index, bool bSilent, bool bAll, bool bRegion) {
  if (!FoldOperationsActive() || Index < 0 || Index >= FLines->GetCount()) return;
  const TAttribute& head = FoldRow(Index);
  // Each kind answers to its own operation: flipping no head flag while showing the rows would
  // leave a closed head over shown rows.
  if (bRegion ? !head.GetRgn_Begin() : !HeadsNode(head)) return;
  const int end = GetNodeEndFromTopLine(Index, true);
  if (end <= Index) return;
  if (!bRegion && head.GetNodeComment() && !FFoldComments) return;

  bool closed = false;
  TAttribute* w = GetLineAttributes(Index);
  if (bRegion) {
    closed = !head.GetRgn_Closed();
    w->SetRgn_Closed(closed);
  } else if (head.GetNodeHead()) {
    closed = !head.GetNodeClosed();
    w->SetNodeClosed(closed);
  } else {
    closed = !head.GetSelNodeClosed();
    w->SetSelNodeClosed(closed);
  }

  // A head hidden under a closed outer fold changes its own state only: its rows stay hidden
  // with the outer fold's, or they would show under a closed head.
  const bool headHidden = FLines->GetHiddenLine(Index);
  if (!closed && !bAll) {
    // A nested fold that is closed stays closed: its head shows, its rows stay hidden.
    for (int r = Index + 1; r <= end && !headHidden; ++r) {
      FLines->SetHiddenLine(r, false);
      if (FoldRow(r).ClosesFollowing()) {
        const int inner = GetNodeEndFromTopLine(r, true);
        if (inner > r) r = inner;
      }
    }
  } else {
    for (int r = Index + 1; r <= end; ++r) {
      FLines->SetHiddenLine(r, closed || headHidden);
      if (bAll) ClearClosedFlags(r);
    }
  }

  if (bSilent) return;
  ClearSelection(false);
  if (!closed && FAllwaysCloseNestedNodes && !bRegion) {
    CloseNestedNodes(Index);
  } else {
    const int oldTop = GetTopLine();
    const bool scrolls = RefreshFoldScrollBar();
    if (!bRegion) {
      if (!scrolls) {
        SetVScrollPos(0);
        UpdateScrollBarControls();
      } else if (closed) {
        SetVScrollPos(std::min(FViewport.GetVScrollPos(), FViewport.GetVScrollMax()));
        SetTopLine(oldTop);
      }
    }
    Invalidate();
  }
  SetTextCursor(FCaretSet.CurX, Index, true);
}

void TQvCustomMemo::ToggleNode(int Line, bool bSilent, bool bAll) { ToggleFold(Line, bSilent, bAll, false); }

void TQvCustomMemo::ToggleRegion(int Line, bool bSilent, bool bAll) { ToggleFold(Line, bSilent, bAll, true); }

void TQvCustomMemo::SetFold(int Index, bool AOpen, bool bInvalidate, bool bSilent, bool bRegion) {
  if (!FoldOperationsActive() || Index < 0 || Index >= FLines->GetCount()) return;
  if (bRegion ? !FoldRow(Index).GetRgn_Begin() : !HeadsNode(FoldRow(Index))) return;
  const int end = GetNodeEndFromTopLine(Index, true);
  if (end <= Index) return;
  TAttribute* w = GetLineAttributes(Index);
  if (bRegion)
    w->SetRgn_Closed(!AOpen);
  else if (w->GetSelNodeHead())
    w->SetSelNodeClosed(!AOpen);
  else
    w->SetNodeClosed(!AOpen);
  SetFoldRows(Index, end, !AOpen || FLines->GetHiddenLine(Index));
  if (bSilent) return;
  ClearSelection(false);
  const bool scrolls = RefreshFoldScrollBar();
  if (!AOpen) {
    if (scrolls) SetTopLine(GetTopLine());
    CaretToTopAfterClose();
  }
  if (bInvalidate) Invalidate();
}

void TQvCustomMemo::OpenNode(int Index, bool AOpen, bool bInvalidate, bool bSilent) {
  SetFold(Index, AOpen, bInvalidate, bSilent, false);
}

void TQvCustomMemo::OpenRegion(int Index, bool AOpen, bool bInvalidate) {
  SetFold(Index, AOpen, bInvalidate, false, true);
}

void TQvCustomMemo::FinishFoldWalk() {
  FLetRefresh = true;
  LinesChanged(false, false, true);
  // Rows came and went all over the text area: whatever it showed before the walk is stale,
  // and no caret move or scroll repaints the rows that stay put.
  Invalidate();
}

void TQvCustomMemo::CloseAllNodes() {
  if (!FoldOperationsActive()) return;
  {
    TFoldUpdateLock lock(*this);
    try {
      for (int r = 0; r < FLines->GetCount(); ++r) {
        const TAttribute& a = FoldRow(r);
        if (HeadsAndEndsAgree(a)) continue;
        const bool node = (a.GetNodeHead() && !a.GetNodeClosed()) || (a.GetSelNodeHead() && !a.GetSelNodeClosed());
        const bool region = a.GetRgn_Begin() && !a.GetRgn_Closed();
        if (!node && !region) continue;
        const int end = GetNodeEndFromTopLine(r, true);
        if (end <= r) continue;
        if (node)
          OpenNode(r, false, false, true);
        else
          SetFold(r, false, false, true, true);
        r = end;
      }
    } catch (...) {
      FinishFoldWalk();
      throw;
    }
  }
  FinishFoldWalk();
  SetTopLine(0);
  SetCurX(0);
  SetCurY(0);
}

void TQvCustomMemo::CloseFoldsIn(int From, int To, bool bNodes, int MinLevel) {
  for (int r = From; r <= To && r < FLines->GetCount(); ++r) {
    const TAttribute& a = FoldRow(r);
    if (HeadsAndEndsAgree(a)) continue;
    const bool node = bNodes && a.GetNodeHead() && !a.GetNodeClosed() && (MinLevel == 0 || a.NodeLevel > MinLevel);
    const bool region = a.GetRgn_Begin() && !a.GetRgn_Closed() && (MinLevel == 0 || a.Rgn_Level > MinLevel);
    if (!node && !region) continue;
    const int end = GetNodeEndFromTopLine(r, true);
    if (end <= r) continue;
    if (node)
      OpenNode(r, false, false, false);
    else
      OpenRegion(r, false, false);
    r = end;
  }
  LinesChanged(false, false, true);
  Invalidate();
}

void TQvCustomMemo::CloseAllNestedNodes() {
  if (!FoldOperationsActive()) return;
  CloseFoldsIn(0, FLines->GetCount() - 1, true, 1);
}

void TQvCustomMemo::CloseNestedNodes(int Start) {
  if (!FoldOperationsActive() || Start < 0 || Start >= FLines->GetCount()) return;
  const TAttribute& a = FoldRow(Start);
  if (!a.GetNodeHead() && !a.GetRgn_Begin()) return;
  CloseFoldsIn(Start + 1, GetNodeEndFromTopLine(Start, false), true, 0);
}

void TQvCustomMemo::CloseNestedRegions(int Start) {
  if (!FoldOperationsActive() || Start < 0 || Start >= FLines->GetCount()) return;
  if (!FoldRow(Start).GetRgn_Begin()) return;
  CloseFoldsIn(Start + 1, GetNodeEndFromTopLine(Start, false), false, 0);
}

int TQvCustomMemo::FindNearestNodeLine(int Index, int Kind) {
  if (!FLines) return -1;
  for (int r = std::min(Index, FLines->GetCount() - 1); r >= 0; --r) {
    if (FLines->GetHiddenLine(r)) continue;
    const TAttribute& a = FoldRow(r);
    const bool node = Kind != 1 && a.GetNodeHead() && !a.GetNodeEnd();
    const bool user = Kind != 1 && a.GetSelNodeHead() && !a.GetSelNodeEnd();
    const bool region = Kind != 0 && a.GetRgn_Begin() && !a.GetRgn_End();
    if (node || user || region) return r;
  }
  return -1;
}

void TQvCustomMemo::CloseNearestNode() {
  if (!FoldOperationsActive()) return;
  const int r = FindNearestNodeLine(FCaretSet.CurY, 0);
  if (r >= 0 && !FoldRow(r).GetNodeClosed() && !FoldRow(r).GetSelNodeClosed()) ToggleNode(r, false, false);
}

void TQvCustomMemo::CloseNearestRegion() {
  if (!FoldOperationsActive()) return;
  const int r = FindNearestNodeLine(FCaretSet.CurY, 1);
  if (r >= 0 && !FoldRow(r).GetRgn_Closed()) ToggleRegion(r, false, false);
}

void TQvCustomMemo::OpenNearestFold(int cy, bool bSilent, bool bRegion) {
  if (!FoldOperationsActive()) return;
  int r = std::min(cy < 0 ? FCaretSet.CurY : cy, FLines->GetCount() - 1);
  if (r < 0) return;
  auto heads = [&](int row) { return bRegion ? FoldRow(row).GetRgn_Begin() : HeadsNode(FoldRow(row)); };
  while (r > 0 && !heads(r)) --r;
  while (r > 0 && FLines->GetHiddenLine(r)) --r;
  if (bRegion ? FoldRow(r).GetRgn_Closed() : (FoldRow(r).GetNodeClosed() || FoldRow(r).GetSelNodeClosed()))
    ToggleFold(r, bSilent, false, bRegion);
}

void TQvCustomMemo::OpenNearestNode(int cy, bool bSilent) { OpenNearestFold(cy, bSilent, false); }

void TQvCustomMemo::OpenNearestRegion(int cy, bool bSilent) { OpenNearestFold(cy, bSilent, true); }

void TQvCustomMemo::OpenHiddenLines(int From, int To) {
  if (!FLines) return;
  for (int r = std::max(From, 0); r <= To && r < FLines->GetCount(); ++r) {
    if (!FLines->GetHiddenLine(r)) continue;
    OpenNearestNode(r, false);
    if (FLines->GetHiddenLine(r)) OpenNearestRegion(r, false);
  }
}

void TQvCustomMemo::OpenNodesOnHiddenLine(int line) {
  if (!FLines || line <= 0 || line >= FLines->GetCount() || !FLines->GetHiddenLine(line)) return;
  const int head = GetPrevVisibleLine(line, line - 1);
  if (NodeClosedAt(FoldRow(head)))
    ToggleNode(head, false, true);
  else if (RegionClosedAt(FoldRow(head)))
    ToggleRegion(head, false, true);
}

void TQvCustomMemo::OpenAllNodes(bool bSilent, bool bResetNodeData) {
  if (!FLines) return;
  auto finish = [&] {
    SetVerticalScrollRange(FLines->GetCount());
    if (bResetNodeData) SetUpdateFolding(true);
  };
  {
    TFoldUpdateLock lock(*this);
    try {
      // Only a row with an attribute of its own can carry fold data or be hidden: the others
      // read as the line reset and are left without one.
      std::vector<int> hidden;
      FLines->ForEachOwnAttribute([&](int Row, TAttribute& a) {
        if (bResetNodeData) {
          a.SetNodeHead(false);
          a.SetNodeBegin(false);
          a.SetNodeEnd(false);
          a.SetRgn_Begin(false);
          a.SetRgn_End(false);
          a.NodeLevel = -1;  // none (255 as a byte)
          a.Rgn_Level = -1;
          a.NodeTopIdNr = -1;
          a.NodeTopIdNrList.clear();
        }
        a.SetNodeClosed(false);
        a.SetSelNodeClosed(false);
        a.SetRgn_Closed(false);
        if (a.GetHidden()) hidden.push_back(Row);
      });
      // Shown through the store, which keeps its visible count.
      for (int row : hidden) FLines->SetHiddenLine(row, false);
    } catch (...) {
      finish();
      if (!bSilent) FinishFoldWalk();
      throw;
    }
    finish();
  }
  if (!bSilent) FinishFoldWalk();
}

bool TQvCustomMemo::PointOnFoldEllipsis(POINT P) {
  if (!FoldOperationsActive()) return false;
  const int H = std::max(FViewport.GetCell().H, 1);
  const int y = P.y - (FShowRuler ? FRulerHeight : 0);
  const int line = GetLineFromRow(FloorDiv(y, H), true);
  if (line < 0 || line >= FLines->GetCount()) return false;
  const TAttribute& a = FoldRow(line);
  const bool node = NodeClosedAt(a);
  if (!node && !RegionClosedAt(a)) return false;
  const int x0 = TextLength(line, WLineLength(line), false, false) + FGutterWidth - FMargin -
                 FViewport.GetLeftCol() * FViewport.GetCell().W + 20;
  if (P.x < x0 || P.x > x0 + TextWidth(L"{...}")) return false;
  if (node)
    OpenNode(line, true, true, false);
  else
    OpenRegion(line, true, true);
  return true;
}

int TQvCustomMemo::FoldEndForHighlight(int from) {
  try {
    const int end = GetNodeEndFromTopLine(from, false);
    return end == from ? -1 : end;
  } catch (...) {
    // A row that cannot be read ends the search without a result.
    return -1;
  }
}

bool TQvCustomMemo::CheckFoldHighlight() {
  if (!FHighlightFoldBlock || !FAllowNodes || !FLines) return false;
  const int caret = FCaretSet.CurY;
  if (caret == FOldFoldLine) return false;
  FOldFoldLine = caret;
  for (int r = std::min(caret, FLines->GetCount() - 1); r >= 0; --r) {
    const TAttribute& a = FoldRow(r);
    if (HeadsAndEndsAgree(a)) continue;
    if (!a.GetNodeHead() && !a.GetSelNodeHead() && !a.GetRgn_Begin()) continue;
    if (FLines->GetHiddenLine(r)) continue;
    const int end = FoldEndForHighlight(r);
    if (end < caret) continue;
    if (r == FCurFoldStart && end == FCurFoldEnd) return false;
    FCurFoldStart = r;
    FCurFoldEnd = end;
    return true;
  }
  if (FCurFoldStart < 0 && FCurFoldEnd < 0) return false;
  FCurFoldStart = FCurFoldEnd = -1;
  return true;
}

void TQvCustomMemo::InvalidateFoldColumn(bool bFullPaint, int ay, int by, bool bDiffMode) {
  if (FClosing || !HandleAllocated() || !FLines) return;
  const RECT text = EditorRect(true, -1);
  RECT r{1, text.top, text.left - 1, text.bottom};
  const int H = std::max(FViewport.GetCell().H, 1);
  if (ay != -1 || by != -1) {
    if (FShowIndentLines) {
      Invalidate();
      return;
    }
    const int first = std::max(GetTopLine(), std::min(ay, by));
    const int last = std::min(std::max(ay, by), GetLastVisibleLine());
    r.top = GetRowFromLine(first) * H + text.top + 1;
    r.bottom = std::min<LONG>(text.bottom, GetRowFromLine(last + 1) * H + text.top + 2);
  } else if (!bFullPaint && !bDiffMode) {
    const int w = H >= 18 ? H - 3 : 15;
    r.left = text.left - w - 1;
  }
  if (r.right > r.left && r.bottom > r.top) InvalidateRect(r);
}
