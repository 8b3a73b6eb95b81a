// Copy and cut that append to the clipboard's text.
#include "memo/editor/QvMemoClipboardAppend.h"

#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Clipbrd.h"

namespace {

// Behind a whole line's text on the clipboard (after the text's terminating null).
constexpr wchar_t kWholeLineMark[] = {0, 0, 0, 1};
constexpr size_t kWholeLineMarkSize = 4;

// The macro step of a command, its own steps (the core's deletion) kept out while it runs.
class TOneStep {
 public:
  TOneStep(TQvMemo& Memo, TMacroCmd Cmd) : FMemo(Memo), FCmd(Cmd), FRecording(Memo.GetRecordMacro()) {
    FMemo.SetRecordMacro(false);
  }
  ~TOneStep() {
    FMemo.SetRecordMacro(FRecording);
    if (FRecording && FDone) FMemo.RecordMacroStep(FCmd);
  }
  void Done() { FDone = true; }

 private:
  TQvMemo& FMemo;
  TMacroCmd FCmd;
  bool FRecording;
  bool FDone = false;
};

// The selections of the extra cursors, in their order, one line each.
std::wstring CursorSelections(TQvMemo& M) {
  std::wstring out;
  bool first = true;
  for (const TMultiCursorPos& c : M.GetMultiCursorList()) {
    int x1 = c.aSelStartX, y1 = c.aSelStartY, x2 = c.aSelEndX, y2 = c.aSelEndY;
    if (x1 == x2 && y1 == y2) continue;
    OrderSelection(x1, y1, x2, y2, false);
    if (!first) out += L"\r\n";
    first = false;
    out += M.GetLines()->GetText(std::max(y1, 0), std::max(y2, 0), std::max(x1, 0) + 1, std::max(x2, 0),
                                 M.GetBinaryMode(), false, false, false);
  }
  return out;
}

// The logical line of the caret with a line break after it.
std::wstring CaretLine(TQvMemo& M) {
  int rows = 0;
  return M.GetLines()->GetUnwrappedLine(M.GetCurY(), rows) + L"\r\n";
}

// Appends Text (marked as a whole line when WholeLine) to the clipboard's text. False when the
// clipboard could not be opened (the user is told; nothing changed).
bool AppendToClipboard(TQvMemo& M, const std::wstring& Text, bool WholeLine) {
  TClipboard& clip = Clipboard();
  try {
    clip.Open();
  } catch (const EClipboardException&) {
    M.ShowMessage(L"Cannot access the clipboard!");
    return false;
  }
  try {
    std::wstring old;
    bool oldWhole = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
        const size_t units = GlobalSize(data) / sizeof(wchar_t);
        size_t n = 0;
        while (n < units && p[n]) ++n;
        old.assign(p, n);
        oldWhole = n + kWholeLineMarkSize <= units && std::equal(p + n, p + n + kWholeLineMarkSize, kWholeLineMark);
        GlobalUnlock(data);
      }
    }
    std::wstring all = old + Text;
    if (WholeLine || oldWhole) all.append(kWholeLineMark, kWholeLineMarkSize);
    // The first text set inside the open bracket empties the clipboard first.
    clip.SetAsText(all);
  } catch (...) {
    clip.Close();
    throw;
  }
  clip.Close();
  return true;
}

// The text the commands take, and whether it is a whole line. Empty: nothing to take.
std::wstring TextToAppend(TQvMemo& M, bool LineWhenEmpty, bool& WholeLine) {
  WholeLine = false;
  std::wstring text;
  if (M.MultiCursorActive())
    text = CursorSelections(M);
  else
    text = M.GetSelText();
  if (text.empty() && LineWhenEmpty && !M.MultiCursorActive()) {
    text = CaretLine(M);
    WholeLine = true;
  }
  return text;
}

}  // namespace

std::wstring acnCopyAndAppend(TQvMemo& Memo) {
  if (Memo.GetHexView() || !Memo.GetLines() || Memo.GetLines()->GetCount() == 0) return std::wstring();
  TOneStep step(Memo, cmdCopyAndAppendToClipboard);
  bool whole = false;
  const std::wstring text = TextToAppend(Memo, Memo.GetCopyLineToClipboard(), whole);
  if (text.empty() || !AppendToClipboard(Memo, text, whole)) return std::wstring();
  step.Done();
  return text;
}

std::wstring acnCutAndAppend(TQvMemo& Memo) {
  if (!Memo.CommandAllowed(TQvMemo::cgReadOnly | TQvMemo::cgDiff | TQvMemo::cgHex) || !Memo.Editable() ||
      !Memo.GetLines() || Memo.GetLines()->GetCount() == 0)
    return std::wstring();
  TOneStep step(Memo, cmdCutAndAppendToClipboard);
  const bool cursors = Memo.MultiCursorActive();
  bool whole = false;
  // Without a selection the caret's whole row goes, with its line break: selected first, so
  // that what the clipboard takes and what the document loses are the same text.
  if (!cursors && !Memo.HasSelection() && !Memo.GetColumnMode() && !Memo.GetSyncEdit()) {
    const int y = Memo.GetCurY();
    const bool last = y + 1 >= Memo.GetLines()->GetCount();
    Memo.SetSelectionSilent(0, y, last ? Memo.GetLines()->GetLineLength(y) : 0, last ? y : y + 1);
    whole = true;
  }
  bool noted = false;
  const std::wstring text = TextToAppend(Memo, false, noted);
  if (text.empty() || !AppendToClipboard(Memo, text, whole)) return std::wstring();
  if (cursors)
    Memo.MultiEditDelete();
  else if (Memo.GetSyncEdit())
    Memo.SyncDeleteSelection();
  else if (Memo.GetColumnMode())
    Memo.DeleteColSelection(true, true, false, false);
  else
    Memo.DeleteSelection(true, true, false, false);
  step.Done();
  return text;
}
