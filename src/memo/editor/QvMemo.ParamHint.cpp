// The parameter hint: the signature of the call the caret is in, its current parameter in bold.
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"

void TQvCustomMemo::PresentParameterHint(bool /*bUseHintString*/, bool /*bSignatureHelp*/) {}

void TQvCustomMemo::HideHint() {
  FHintLeft = -1;
  if (FHintForm && FHintForm->GetVisible()) FHintForm->Hide();
}

void TQvMemo::acnShowParameterHint() {}
