// The rules every command of the editor component shares: the refusals it makes before it
// runs, the macro step it records after, and the change records it keeps for a language
// server when it changes rows outside the editing core.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"

bool TQvMemo::CommandAllowed(unsigned Guards) {
  if (!GetInternalLines()) return false;
  if ((Guards & cgReadOnly) && (GetReadOnly() || !Editable())) return false;
  if ((Guards & cgDiff) && FTextDiffMode) return false;
  if ((Guards & cgHex) && GetHexView()) return false;
  if (Guards & cgMultiEdit) ExitMultiEditMode();
  return true;
}

void TQvMemo::RecordMacroStep(TMacroCmd Cmd, int Nr) {
  if (GetRecordMacro() && GetMacroHolder()) GetMacroHolder()->AddItem(Cmd, Nr, std::wstring());
}

namespace {
// The logical line a row belongs to.
int LineOfRow(TQvMemo& m, int row) {
  int x = 0, y = row;
  m.GetUnwrappedPos(x, y);
  return y;
}
}  // namespace

void TQvMemo::LSPMemoChangeSet(int First, int Last, bool bEvent) {
  if (!FLSPSyncronized) return;
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() == 0) return;
  First = std::clamp(First, 0, lines->GetCount() - 1);
  Last = std::clamp(Last, First, lines->GetCount() - 1);
  // Whole logical lines: from the first row of First's line to the last row of Last's.
  while (First > 0 && lines->IsLineWrapped(First)) --First;
  while (Last + 1 < lines->GetCount() && lines->IsLineWrapped(Last + 1)) ++Last;
  TLSPTextDocumentContentChangeEvent change;
  for (int r = First; r <= Last;) {
    int rows = 1;
    change.text += lines->GetUnwrappedLine(r, rows) + L"\r\n";
    r += std::max(rows, 1);
  }
  const int firstLine = LineOfRow(*this, First);
  const int lastLine = LineOfRow(*this, Last);
  change.range.start = {static_cast<uint32_t>(firstLine), 0};
  change.range.end = {static_cast<uint32_t>(lastLine + 1), 0};
  MemoChanges().push_back(change);
  if (FOnChangeRecord) FOnChangeRecord(this, change);
  if (bEvent) FireMemoChange();
}

void TQvMemo::LSPMemoChangeDelete(int Row, bool bEvent) {
  if (!FLSPSyncronized || Row < 0) return;
  const int line = LineOfRow(*this, Row);
  TLSPTextDocumentContentChangeEvent change;
  change.range.start = {static_cast<uint32_t>(line), 0};
  change.range.end = {static_cast<uint32_t>(line + 1), 0};
  MemoChanges().push_back(change);
  if (FOnChangeRecord) FOnChangeRecord(this, change);
  if (bEvent) FireMemoChange();
}

void TQvMemo::FireMemoChange() {
  if (FLSPSyncronized && FOnMemoChange) FOnMemoChange(this);
}
