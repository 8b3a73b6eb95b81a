// The mini tool bar over a fresh mouse selection, and the editor's popups as a whole.
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"

void TQvCustomMemo::HideHintPopups() {
  HideHint();
  HideColorHint();
  HideImageHint();
  HideFoldHint();
}

void TQvMemo::acnShowRTL() {}
