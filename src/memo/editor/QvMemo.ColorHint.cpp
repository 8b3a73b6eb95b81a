// The colour hint: after the pointer rests on a colour written in the text, a popup shows the
// colour and its other notations.
#include "memo/editor/QvMemo.h"
#include "platform/Timer.h"

void TQvCustomMemo::OnColorHintTimer(TObject* /*Sender*/) {
  if (FColorHintTimer) FColorHintTimer->SetEnabled(false);
  if (FClosing) {
    HideHint();
    HideImageHint();
    return;
  }
  // The colour hint is shown here, over a colour literal under the pointer, once it exists.
}

void TQvCustomMemo::ShowColorHint() {}

void TQvCustomMemo::HideColorHint() {}
