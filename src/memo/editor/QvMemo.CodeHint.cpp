// The help-insight hint: the description of a completion entry or of the word under the resting
// pointer, in the hint window's description layout.
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoHintWindow.h"
#include "platform/Timer.h"

void TQvCustomMemo::ShowHelpInsightHint(const std::wstring& /*AString*/, bool /*bEmmet*/, bool /*bWordInText*/,
                                        TObject* /*item*/) {}

void TQvCustomMemo::OnAutoCompletionHintTimer(TObject* /*Sender*/) {
  if (FAutoCompletionHintTimer) FAutoCompletionHintTimer->SetEnabled(false);
}
