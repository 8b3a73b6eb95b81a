// When the editor offers a completion list and what goes into it: the triggers, the timer, the
// request kinds (explicit, automatic, word completion, abbreviations) and the collectors of words,
// key lists, the user menu and class members. Showing the popup is the last step; everything
// before it needs no window.
#include "memo/editor/QvMemo.h"

void TQvCustomMemo::ShowFormAutoCompletion(bool /*bKeepList*/) {}
void TQvCustomMemo::AutoCompleteTimerTimer(TObject* /*Sender*/) {}
bool TQvCustomMemo::IsTriggerChar(wchar_t /*Ch*/, bool /*bOnlyServerTriggers*/) const { return false; }
