// The tag pair of an HTML or XML document around the caret: found into the tag data, and the
// rows of the pair that goes and of the one that comes repainted. The search itself is
// MemoTagMatch's; this answers its source from the store and the row states. Also the two
// position tests completion and hints ask: on a tag's name, inside a tag.
#include <algorithm>

#include "memo/editor/MemoRowSource.h"
#include "memo/editor/MemoTagMatch.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoPopups.h"

namespace {

using TMemoTagSource = TMemoRowSource<ITagSource>;

TTagPosData ToPosData(const TTagPair& p) {
  TTagPosData t;
  t.StartY = p.StartY, t.StartX = p.StartX, t.StartLen = p.StartLen;
  t.StartEndY = p.StartEndY, t.StartEndX = p.StartEndX, t.StartEndLen = p.StartEndLen;
  t.EndY = p.EndY, t.EndX = p.EndX, t.EndLen = p.EndLen;
  return t;
}

// Caret column x of row y lies inside the stored start tag (from its "<" to the end of its
// ">") or inside the stored end tag.
bool InsideStoredTag(const TTagPosData& t, int x, int y) {
  if (t.StartY >= 0 && t.StartEndY >= 0) {
    const int endCol = t.StartEndX - 1 + t.StartEndLen;  // the caret right after the ">"
    if (t.StartY == t.StartEndY) {
      if (y == t.StartY && x >= t.StartX - 1 && x <= endCol) return true;
    } else if ((y == t.StartY && x >= t.StartX - 1) || (y > t.StartY && y < t.StartEndY) ||
               (y == t.StartEndY && x <= endCol)) {
      return true;
    }
  }
  // A tag that is its own end repeats its start's end in the end fields.
  const bool ownEnd = t.EndY == t.StartEndY && t.EndX == t.StartEndX;
  return !ownEnd && t.EndY >= 0 && y == t.EndY && x >= t.EndX - 1 && x <= t.EndX - 1 + t.EndLen;
}

}  // namespace

bool TQvCustomMemo::CheckMatchingTags(int x, int y, bool bForce) {
  if (FClosing || !FLines || !GetSyntaxStyles()) return false;
  if (FormAutoCompletion && FormAutoCompletion->GetVisible()) return false;
  if (x < 0) x = FCaretSet.CurX;
  if (y < 0) y = FCaretSet.CurY;
  TTagPosData& t = FTagPosData;
  const bool onRow = y >= 0 && y < FLines->GetCount() && x >= 0 && x <= FLines->GetLineLength(y);
  // Each kind of document answers to its own switch.
  const bool on = (FHtml && FHighlightHtml) || (FXML && FHighlightXML);
  if (!bForce && (!on || !onRow)) {
    const bool had = t.StartY >= 0 || t.EndY >= 0;
    t = TTagPosData();
    return had;
  }
  const int rows = FLines->GetCount();
  if (t.StartY >= rows) t.StartY = -1;
  if (t.StartEndY >= rows) t.StartEndY = -1;
  if (t.EndY >= rows) t.EndY = -1;
  if (InsideStoredTag(t, x, y)) return false;
  const TTagPosData old = t;
  t = TTagPosData();
  if (onRow && (on || (bForce && (FHtml || FXML)))) {
    TMemoTagSource source(*this);
    TTagQuery q;
    q.X = x;
    q.Y = y;
    q.Html = FHtml;
    q.Xml = FXML && !FHtml;
    const TTagFound found = FindTagPair(source, q);
    if (found.Found) t = ToPosData(found.Pair);
  }
  return t.StartX != old.StartX || t.StartY != old.StartY || t.StartEndX != old.StartEndX ||
         t.StartEndY != old.StartEndY || t.EndX != old.EndX || t.EndY != old.EndY;
}

void TQvCustomMemo::CheckTagsToHighlight() {
  FUpdateCheckTagsToHighlight = false;
  if (FClosing || !FLines) return;
  // FTaglines holds the rows of the pair painted last: its start row, the row of the start
  // tag's end and the end row. A start tag may span any number of rows, so the rows between
  // the first two are repainted as a range rather than listed one by one.
  const int oldStart = FTaglines[0], oldStartEnd = FTaglines[1], oldEnd = FTaglines[2];
  if (!CheckMatchingTags(-1, -1, false)) return;
  const int rows = FLines->GetCount();
  auto repaint = [&](int a, int b) {
    if ((a < 0 && b < 0) || rows <= 0) return;
    if (a < 0) a = b;
    if (b < 0) b = a;
    const int first = std::clamp(std::min(a, b), 0, rows - 1), last = std::clamp(std::max(a, b), 0, rows - 1);
    for (int row = first; row <= last; ++row) DrawAnnotationLine(row);
    InvalidateLines(first, last);
  };
  repaint(oldStart, oldStartEnd);
  repaint(oldEnd, oldEnd);
  const TTagPosData& t = FTagPosData;
  repaint(t.StartY, t.StartEndY < rows ? t.StartEndY : t.StartY);
  repaint(t.EndY < rows ? t.EndY : -1, t.EndY < rows ? t.EndY : -1);
  FTaglines.fill(-1);
  FTaglines[0] = t.StartY;
  FTaglines[1] = t.StartEndY;
  FTaglines[2] = t.EndY;
}

bool TQvCustomMemo::IsHTMLTagAt(int X, int Y) {
  if (!FHtml || !FLines || Y < 0 || Y >= FLines->GetCount()) return false;
  const std::wstring s = FLines->Get(Y);
  if (X < 0 || X > static_cast<int>(s.size())) return false;
  TLineStyle st;
  GetSyntaxStateAt(Y, X, st);
  if (st.inScript && !st.inTag) return false;
  if (st.BracketId == 1) return false;
  if ((X >= 1 && s[static_cast<size_t>(X - 1)] == L'<') || (X >= 2 && s.compare(static_cast<size_t>(X - 2), 2, L"</") == 0))
    return true;
  return st.inTag;
}

bool TQvCustomMemo::IsInsideTagAt(int X, int Y) {
  if (!FHtml || !FLines || Y < 0 || Y >= FLines->GetCount()) return false;
  if (IsCSSStyleAttribute(Y, X)) return true;
  if (X < 0 || X > FLines->GetLineLength(Y)) return false;
  TLineStyle st;
  GetSyntaxStateAt(Y, X, st);
  if (st.inScript && !st.inTag) return false;
  return IsHTMLTagAt(X, Y);
}
