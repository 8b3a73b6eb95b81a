// Small operations other parts call: the paste that overwrites, the end-of-hex-edit
// notification, and the focus grab while something is dragged over the editor with Alt held.
#include <algorithm>

#include "memo/editor/QvMemo.h"

void TQvCustomMemo::OverwriteWithString(const std::wstring& AString) {
  if (!FLines) return;
  const size_t cr = AString.find(L'\r');
  const int first = static_cast<int>(cr == std::wstring::npos ? AString.size() : cr);
  // Only the characters of the caret's row after the start are covered; a start in the blanks
  // after the row's end covers nothing.
  const int rowLen = WLineLength(FCaretSet.CurY);
  FCaretSet.SetAnchor(FCaretSet.SelStartX, FCaretSet.CurY);
  FCaretSet.SetActiveEnd(FCaretSet.SelStartX + std::min(first, std::max(0, rowLen - FCaretSet.SelStartX)),
                         FCaretSet.CurY);
  FCaretSet.SetCaretColumn(FCaretSet.SelEndX);
  InsertSelection(AString);
}

void TQvCustomMemo::OnEndHexEdit() {
  if (FOnHexEditChange) FOnHexEditChange(this, false);
}

void TQvCustomMemo::OnBeginHexEdit() {
  if (FOnHexEditChange) FOnHexEditChange(this, true);
}

void TQvCustomMemo::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // The host decides whether a drag between its editors may drop here.
  TCustomControl::DragOver(Source, X, Y, State, Accept);
  if (Input().GetAsyncKeyState(VK_MENU) < 0) {
    if (CanFocus() && !Focused()) SetFocus();
    FLeftButtonDown = true;
  }
}
