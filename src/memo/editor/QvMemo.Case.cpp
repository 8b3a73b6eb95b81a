// The four case commands. The editing core records the change; the command records one macro
// step of its own, so that the core's steps are kept out while it runs.
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"

void TQvMemo::ChangeCase(TCaseType ctype, TMacroCmd cmd) {
  if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
  const bool recording = GetRecordMacro();
  SetRecordMacro(false);
  struct TRestore {
    TQvMemo& M;
    bool Recording;
    TMacroCmd Cmd;
    ~TRestore() {
      M.SetRecordMacro(Recording);
      if (Recording) M.RecordMacroStep(Cmd);
    }
  } restore{*this, recording, cmd};
  if (FMultiEditMode && !FCaretSet.MultiCursors.empty()) {
    MultiEditChangeCase(ctype);
  } else if (ctype == ctCapitalize) {
    std::wstring none;
    Capitalize(none);
  } else {
    SelToCase(ctype);
  }
}

void TQvMemo::acnUpperCase() { ChangeCase(ctUpper, cmdUpperCase); }
void TQvMemo::acnLowerCase() { ChangeCase(ctLower, cmdLowerCase); }
void TQvMemo::acnInvertCase() { ChangeCase(ctInvert, cmdInvertCase); }
void TQvMemo::acnCapitalize() { ChangeCase(ctCapitalize, cmdCapitalize); }
