// The editor's caret set: the caret, the selection's anchor and active end, and the extra
// cursors of multi-cursor editing. Movement, typing, the mouse and painting all read it; keeping
// it in one record shows at a glance what "where the user is" means to the editor.
#pragma once

#include <vector>

// One extra cursor of multi-cursor editing.
struct TMultiCursorPos {
  int aCurY = 0, aCurX = 0, aOldCurXPos = 0;
  int aSelStartX = 0, aSelStartY = 0, aSelEndX = 0, aSelEndY = 0;
  bool aSelectMode = false;
};

struct TMemoCaretSet {
  int CurX = 0, CurY = 0;   // caret: column, row
  int aCurX = 0;            // the published aCurX (writes no side effects)
  int OldCurX = 0;          // pixel x kept across vertical moves
  int PreviousCurY = 0;
  int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;  // anchor and active end
  int PrevSelX = 0, PrevSelY = 0;  // the caret when the selection last changed
  std::vector<TMultiCursorPos> MultiCursors;

  bool HasSelection() const { return SelStartX != SelEndX || SelStartY != SelEndY; }
};
