#pragma once
// Client points of text positions for the mouse tests, from the pinned 8 x 16 cells.
#include "QvMemoKeys.h"
#include "memo/editor/QvMemo.h"

namespace memotest {

// The client point just right of the left edge of the cell of (col, row) as shown.
inline POINT At(TQvCustomMemo& m, int col, int row) {
  const RECT r = m.EditorRect(true, -1);
  return POINT{r.left + (col - m.GetLeftCol()) * 8 + 1, r.top + (row - m.GetTopLine()) * 16 + 8};
}

inline LPARAM Lp(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// A Ctrl+click on a cell through the window procedure: with multi-cursor editing it adds a cursor.
inline void CtrlClick(TQvMemo& m, TFakeKeyboard& kb, int col, int row) {
  kb.Hold(ssCtrl);
  const POINT p = At(m, col, row);
  SendMessageW(m.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Lp(p));
  SendMessageW(m.GetHandle(), WM_LBUTTONUP, MK_CONTROL, Lp(p));
  kb.Hold(0);
}

}  // namespace memotest
