// Jumping between the two ends of what the editor shows as a pair (the highlighted tag pair,
// the highlighted bracket pair, the current fold's first and last rows), and whether a range of
// rows carries fold or region marks. The pairs are found elsewhere (the tag and brace checks
// and the worker); this only reads them.
#include <algorithm>

#include "memo/editor/QvMemo.h"

bool TQvCustomMemo::HasNodesInRange(int from, int to) {
  if (!FLines || FLines->GetCount() == 0) return false;
  const int a = std::max(std::min(from, to), 0), b = std::min(std::max(from, to), FLines->GetCount() - 1);
  for (int row = a; row <= b; ++row) {
    TAttributeRef at = FLines->GetLineAttribute(row);
    if (at->GetNodeHead() || at->GetNodeEnd() || at->GetRgn_Begin() || at->GetRgn_End()) return true;
  }
  return false;
}

namespace {

// The caret column a jump to a fold row lands on: its first non-blank, except that a row whose
// only non-blank is its last character (a lone closer), or an empty one, gives column 0.
int FoldJumpColumn(const std::wstring& row) {
  const size_t first = row.find_first_not_of(L" \t");
  if (first == std::wstring::npos || first + 1 == row.size()) return 0;
  return static_cast<int>(first);
}

}  // namespace

void TQvCustomMemo::MoveToMatchingTag() {
  if (FClosing || !FLines || FLines->GetCount() == 0) return;
  const int x = FCaretSet.CurX, y = FCaretSet.CurY;
  auto jump = [this](int cx, int cy) {
    if (cy < 0 || cy >= FLines->GetCount()) return false;
    SetCurY(cy);
    SetCurX(std::max(cx, 0));
    ClearSelection(true);
    return true;
  };
  // The tag pair: from the start tag to the end tag and back (columns are those of the "<").
  const TTagPosData& t = FTagPosData;
  if (t.StartLen > 0 || t.EndLen > 0) {
    if (y == t.StartY && x >= t.StartX - 1 && x <= t.StartX + t.StartLen && jump(t.EndX, t.EndY)) return;
    if (y == t.EndY && x >= t.EndX - 1 && x <= t.EndX + t.EndLen && jump(t.StartX, t.StartY)) return;
  }
  // The bracket pair (1-based positions): beside the opener to after the closer, beside the
  // closer to before the opener. A bracket without a partner goes nowhere.
  const TBracePoint l = FLeftBrace, r = FRightBrace;
  if (l.x >= 1 && l.Y >= 0 && r.x >= 1 && r.Y >= 0) {
    if (y == l.Y && (x == l.x - 1 || x == l.x) && jump(r.x, r.Y)) return;
    if (y == r.Y && (x == r.x - 1 || x == r.x) && jump(l.x - 1, l.Y)) return;
  }
  // The current fold: its first row and its last.
  if (FCurFoldStart >= 0 && FCurFoldEnd >= 0 && FCurFoldStart < FLines->GetCount() &&
      FCurFoldEnd < FLines->GetCount()) {
    if (y == FCurFoldStart)
      jump(FoldJumpColumn(FLines->Get(FCurFoldEnd)), FCurFoldEnd);
    else if (y == FCurFoldEnd)
      jump(FoldJumpColumn(FLines->Get(FCurFoldStart)), FCurFoldStart);
  }
}
