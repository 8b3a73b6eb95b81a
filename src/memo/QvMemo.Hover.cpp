// The pointer's shape over the editor: the I-beam over text, the arrow over a selection that
// can be dragged and over the document map, and the gutter's own cursor over the line numbers.
#include <algorithm>

#include "memo/QvMemo.h"

namespace {

// The gutter's cursor, registered with the screen by the program's resources.
constexpr TCursor crGutter = 1;

}  // namespace

TCursor TQvCustomMemo::GetCursorAt(int X, int Y) {
  if (FClosing || !FLines) return crArrow;
  RECT area = EditorRect(true, -1);
  area.left -= 3;
  if (!PtInRect(&area, POINT{X, Y})) {
    const int numbersRight = area.left + 3 - FMargin - FCellSize.H + 2;
    return X >= area.left + 3 - FGutterWidth && X <= numbersRight ? crGutter : crArrow;
  }
  if (FShowDocumentMap && X > EditorRect(false, -1).right + FGutterWidth + 2) return crArrow;
  const TFullPos p = CharXYFromXY(X, Y, false, false);
  if (p.Y < 0 || p.Y >= FLines->GetCount()) return crIBeam;
  if (!FDoubleClick && HasSelection() && IsInSelection(std::max(p.x, 0), p.Y)) return crArrow;
  return crIBeam;
}
