// The caret-moving commands: row and document ends, word steps, page and line scrolling, going
// to a line, jumps to the next changed row, fold head, matching brace, edit point and
// occurrence, and the insert/overwrite switch. Commands that the hex view would answer with its
// own movement refuse there until the hex view has them.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

bool IsBlankRow(const std::wstring& s) {
  return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0xA0; });
}

}  // namespace

// ---- Row ends with the soft-break choice ------------------------------------------------------

void TQvMemo::LineHomeEnd(bool bHome, TShiftState Shift, bool bIgnoreSoftBreaks) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() == 0) return;
  if (!bIgnoreSoftBreaks || !(FWordWrap || FForceWrap)) {
    if (bHome)
      GoHome(Shift, bIgnoreSoftBreaks);
    else
      GoEnd(Shift, bIgnoreSoftBreaks);
    return;
  }
  // The ends of the logical line, whatever row of it the caret stands on.
  const bool extend = ShouldExtend(Shift);
  int row = std::clamp(FCaretSet.CurY, 0, lines->GetCount() - 1);
  if (bHome) {
    row = GetWrapStartLine(row);
    SetCurY(row);
    ResetLeftCol();
    SetCurX(0);
  } else {
    while (row + 1 < lines->GetCount() && lines->IsLineWrapped(row + 1)) ++row;
    SetCurY(row);
    SetCurX(WLineLength(row));
  }
  FinishMove(extend);
}

void TQvMemo::MoveEachCaret(const std::function<void()>& Move) {
  if (FAllowMultiEditMode && !FCaretSet.MultiCursors.empty()) {
    for (size_t i = 0; i < FCaretSet.MultiCursors.size(); ++i) {
      const TMultiCursorPos& c = FCaretSet.MultiCursors[i];
      FCaretSet.CollapseTo(c.aCurX, c.aCurY);
      FCaretSet.KeepColumn(TextLength(c.aCurY, c.aCurX, false, false));
      Move();
      FCaretSet.StoreCaretInCursor(i);
    }
    Invalidate();
    return;
  }
  Move();
}

void TQvMemo::acnHome() {
  if (!CommandAllowed(cgHex)) return;
  // A plain caret move ends a block the keyboard started.
  ReleaseColumnMode();
  MoveEachCaret([this] { LineHomeEnd(true, 0, GetHomeEndKeysIgnoreSoftBreaks()); });
  RecordMacroStep(cmdGoHome);
}

void TQvMemo::acnEnd() {
  if (!CommandAllowed(cgHex)) return;
  ReleaseColumnMode();
  MoveEachCaret([this] { LineHomeEnd(false, 0, GetHomeEndKeysIgnoreSoftBreaks()); });
  RecordMacroStep(cmdGoEnd);
}

// ---- Document ends, words, page edges -------------------------------------------------------------

void TQvMemo::acnDocumentBeginning() {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return;
  ReleaseColumnMode();
  FDocMapDrawType = dmrRepaint;
  ResetLeftCol();
  SetTextCursor(0, 0, true);
  FCaretSet.KeepColumn(0);
  RecordMacroStep(cmdGoDocHome);
}

void TQvMemo::acnDocumentEnd() {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return;
  ReleaseColumnMode();
  FDocMapDrawType = dmrRepaint;
  const int last = std::max(GetInternalLines()->GetCount() - 1, 0);
  SetTextCursor(WLineLength(last), last, true);
  FCaretSet.KeepColumn(CaretPixel());
  RecordMacroStep(cmdGoDocEnd);
}

void TQvMemo::WordStep(int dx, bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  if (!CommandAllowed(cgHex)) return;
  ReleaseColumnMode();
  if ((FMultiEditMode || FAllowMultiEditMode) && !FCaretSet.MultiCursors.empty())
    MultiEditMoveCursors(dx, 0, ssCtrl, bSkipSymbols, bOnlyBeginningOfWord);
  else
    MoveCursor(dx, 0, ssCtrl, bSkipSymbols, bOnlyBeginningOfWord);
  RecordMacroStep(dx > 0 ? cmdGoWordNext : cmdGoWordPrevious);
}

void TQvMemo::acnNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  WordStep(1, bSkipSymbols, bOnlyBeginningOfWord);
}

void TQvMemo::acnPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  WordStep(-1, bSkipSymbols, bOnlyBeginningOfWord);
}

void TQvMemo::acnTopOfPage() {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return;
  SetCurY(GetTopLine());
  ClearSelection(true);
}

void TQvMemo::acnBottomOfPage() {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return;
  SetCurY(GetLastVisibleLine());
  ClearSelection(true);
}

// ---- Scrolling ---------------------------------------------------------------------------------

int TQvMemo::WholeRowsShown() {
  if (FViewport.GetCell().H <= 0) return 0;
  const RECT r = EditorRect(true, -1);
  return std::max(static_cast<int>(r.bottom - r.top) / FViewport.GetCell().H, 1);
}

void TQvMemo::MakeCaretVisible() {
  const int top = GetTopLine();
  const int bottom = top + WholeRowsShown() - 1;
  if (FCaretSet.CurY < top)
    MoveCursor(0, top - FCaretSet.CurY, 0);
  else if (FCaretSet.CurY > bottom)
    MoveCursor(0, bottom - FCaretSet.CurY, 0);
}

void TQvMemo::acnScrollLineDown() {
  if (!GetInternalLines()) return;
  DoScroll(TMemoScrollBar::sbVertical, 1);
  SetVScrollPos(std::min(FViewport.GetVScrollMax(), GetTopLine()));
  MakeCaretVisible();
}

void TQvMemo::acnScrollLineUp() {
  if (!GetInternalLines()) return;
  DoScroll(TMemoScrollBar::sbVertical, -1);
  SetVScrollPos(std::max(0, GetTopLine()));
  const bool old = FDoNotScroll;
  FDoNotScroll = true;
  try {
    MakeCaretVisible();
  } catch (...) {
    FDoNotScroll = old;
    throw;
  }
  FDoNotScroll = old;
}

void TQvMemo::ScrollPage(bool bDown) {
  if (!CommandAllowed(cgMultiEdit | cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines->GetCount();
  if (count == 0) return;
  // With more rows than the window shows the view pages; else everything is in view already.
  const bool fits = GetVisibleLineCount() <= WholeRowsShown();
  if (!fits) {
    FDocMapDrawType = dmrRepaint;
    const int r = std::max(WholeRowsShown(), 1);
    const int s = GetRowFromLine(FCaretSet.CurY);
    const int top = GetTopLine();
    SetTopLine(bDown ? GetNextVisibleLine(top, top + r - 1) : GetPrevVisibleLine(top, top - (r - 1)));
    const int line = GetLineFromRow(std::max(s, 0), true);
    SetCurY(line);
    ClearSelection(true);
    return;
  }
  // Everything fits: the page keys go to the first or the last row.
  SetTextCursor(0, bDown ? count - 1 : 0, true);
}

void TQvMemo::acnScrollPageDown() { ScrollPage(true); }
void TQvMemo::acnScrollPageUp() { ScrollPage(false); }

// ---- Go to a line ----------------------------------------------------------------------------------

bool TQvMemo::acnGotoLine(int line, int column, bool bExtendSelection) {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return false;
  TQvMemoStrings* lines = GetInternalLines();
  bool reached = false;
  int logicalCount = lines->GetCount();
  {
    // The number of logical lines: rows that are not continuations.
    int x = 0, y = std::max(lines->GetCount() - 1, 0);
    GetUnwrappedPos(x, y);
    logicalCount = lines->GetCount() == 0 ? 0 : y + 1;
  }
  line = std::min(line, logicalCount);
  int x = 0, r = line <= 0 ? 0 : line - 1;
  GetWrappedPos(x, r);
  FDocMapDrawType = dmrRepaint;
  if (r >= 0 && r < lines->GetCount()) {
    int col = std::max(column, 0);
    while (col > WLineLength(r) && r + 1 < lines->GetCount() && lines->IsLineWrapped(r + 1)) {
      col -= WLineLength(r);
      ++r;
    }
    col = std::min(col, WLineLength(r));
    const bool old = FFindScroll;
    FFindScroll = true;
    try {
      SetCurY(r);
      SetCurX(col);
    } catch (...) {
      FFindScroll = old;
      throw;
    }
    FFindScroll = old;
    if (bExtendSelection) ExpandSelection(false, true, true, false);
    reached = true;
  }
  if (!bExtendSelection) ClearSelection(true);
  FCaretSet.KeepColumn(CaretPixel());
  RecordMacroStep(cmdGoLine);
  return reached;
}

// ---- Jumps to changed rows and fold heads -------------------------------------------------------------

void TQvMemo::CaretToRowFound(int row) {
  const bool old = FFindScroll;
  FFindScroll = true;
  try {
    SetTextCursor(FCaretSet.CurX, row, true);
  } catch (...) {
    FFindScroll = old;
    throw;
  }
  FFindScroll = old;
}

void TQvMemo::FindChangedLine(int step, bool bIncludeSavedChanges) {
  if (!CommandAllowed(cgMultiEdit)) return;
  TQvMemoStrings* lines = GetInternalLines();
  for (int r = FCaretSet.CurY + step; r >= 0 && r < lines->GetCount(); r += step) {
    if (lines->GetHiddenLine(r)) continue;
    const TAttribute& a = lines->ReadLineAttribute(r);
    const bool hit = bIncludeSavedChanges ? (a.GetChanged() || a.GetChangeSaved())
                                          : (a.GetChanged() && !a.GetChangeSaved());
    if (!hit) continue;
    CaretToRowFound(r);
    return;
  }
}

void TQvMemo::acnFindNextChangedLine(bool bIncludeSavedChanges) { FindChangedLine(1, bIncludeSavedChanges); }
void TQvMemo::acnFindPreviousChangedLine(bool bIncludeSavedChanges) { FindChangedLine(-1, bIncludeSavedChanges); }

void TQvMemo::FindNode(int step) {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return;
  // Comparison mode walks its differences instead; none exist without that mode's list.
  if (FTextDiffMode) return;
  TQvMemoStrings* lines = GetInternalLines();
  for (int r = FCaretSet.CurY + step; r >= 0 && r < lines->GetCount(); r += step) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    if (a.GetNodeHead() == a.GetNodeEnd() && a.GetRgn_Begin() == a.GetRgn_End()) continue;
    if (lines->GetHiddenLine(r)) continue;
    if (!a.GetNodeHead() && !a.GetRgn_Begin()) continue;
    CaretToRowFound(r);
    return;
  }
}

void TQvMemo::acnFindNextNode() { FindNode(1); }
void TQvMemo::acnFindPreviousNode() { FindNode(-1); }

void TQvMemo::acnMatchingBrace() {
  if (!CommandAllowed(cgHex | cgMultiEdit)) return;
  MoveToMatchingTag();
}

// ---- Edit points -------------------------------------------------------------------------------------

namespace {

// Where the caret goes for an edit point whose pattern ends at column i of s (0-based, i is the
// pattern's second character), or -1.
int EditPointAt(const std::wstring& s, int i) {
  const int n = static_cast<int>(s.size());
  if (i <= 0 || i >= n) return -1;
  const wchar_t a = s[static_cast<size_t>(i - 1)], b = s[static_cast<size_t>(i)];
  // An empty attribute value: ="" or ='' (the caret between the quotes).
  if ((a == L'"' || a == L'\'') && b == a && i >= 2 && s[static_cast<size_t>(i - 2)] == L'=') return i;
  // Between two tags: ><
  if (a == L'>' && b == L'<') return i;
  return -1;
}

}  // namespace

void TQvMemo::acnEmmetNextEditPoint() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() == 0) return;
  const int y0 = std::clamp(FCaretSet.CurY, 0, lines->GetCount() - 1);
  for (int y = y0; y < lines->GetCount(); ++y) {
    const std::wstring s = lines->Get(y);
    if (y > y0 && IsBlankRow(s)) {
      SetTextCursor(static_cast<int>(s.size()), y, false);
      Invalidate();
      return;
    }
    // From the character after the caret on the caret's row; every pattern's second character
    // lies at least one past the caret.
    const int from = y == y0 ? FCaretSet.CurX + 1 : 1;
    for (int i = std::max(from, 1); i < static_cast<int>(s.size()); ++i) {
      const int x = EditPointAt(s, i);
      if (x < 0) continue;
      SetTextCursor(x, y, false);
      Invalidate();
      return;
    }
  }
  Invalidate();
}

void TQvMemo::acnEmmetPreviousEditPoint() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || lines->GetCount() == 0) return;
  const int y0 = std::clamp(FCaretSet.CurY, 0, lines->GetCount() - 1);
  for (int y = y0; y >= 0; --y) {
    const std::wstring s = lines->Get(y);
    if (y < y0 && IsBlankRow(s)) {
      SetTextCursor(static_cast<int>(s.size()), y, false);
      return;
    }
    // Points strictly before the caret on its own row.
    const int from = y == y0 ? FCaretSet.CurX - 1 : static_cast<int>(s.size()) - 1;
    for (int i = std::min(from, static_cast<int>(s.size()) - 1); i >= 1; --i) {
      const int x = EditPointAt(s, i);
      if (x < 0) continue;
      SetTextCursor(x, y, false);
      return;
    }
  }
}

// ---- Occurrences -------------------------------------------------------------------------------------

bool TQvMemo::FindOccurrence(const std::wstring& W, bool bDownward) {
  TQvMemoStrings* lines = GetInternalLines();
  if (W.empty() || !lines || lines->GetCount() == 0) return false;
  // The editor's own search, without case and without limits, selects what it finds.
  return FindText(W, TQvFindOptions{bDownward ? frDownward : frUpward}, 0, 0, -1, -1, false);
}

bool TQvMemo::Occurrence(std::wstring& W, bool bDownward) {
  if (!CommandAllowed(cgMultiEdit)) return false;
  if (W.empty() && HasSelection()) W = GetSelText();
  if (W.empty()) {
    W = TokenAtXY(FCaretSet.CurX, FCaretSet.CurY, false);
    if (W.empty() && FCaretSet.CurX > 0) W = TokenAtXY(FCaretSet.CurX - 1, FCaretSet.CurY, false);
  }
  if (W.empty()) return false;
  return FindOccurrence(W, bDownward);
}

bool TQvMemo::acnNextOccurrence(std::wstring& W) { return Occurrence(W, true); }
bool TQvMemo::acnPreviousOccurrence(std::wstring& W) { return Occurrence(W, false); }

void TQvMemo::acnInsert() {
  if (!CommandAllowed(cgMultiEdit)) return;
  SetOverwrite(!FOverwrite);
  if (FOnOverwriteToggle) {
    bool state = FOverwrite;
    FOnOverwriteToggle(this, state);
  }
}

// ---- Keys a hint window in front of the editor hands over ---------------------------------------------

void TQvMemo::MsgKeyDown(WORD& Key, TShiftState Shift) {
  if (HandleAllocated() && CanFocus()) SetFocus();
  switch (Key) {
    case VK_PRIOR: acnScrollPageUp(); break;
    case VK_NEXT: acnScrollPageDown(); break;
    case VK_END: acnEnd(); break;
    case VK_HOME: acnHome(); break;
    case VK_INSERT: acnInsert(); break;
    default: KeyDown(Key, Shift); break;
  }
}

void TQvMemo::MsgKeyPress(wchar_t& Key) { KeyPress(Key); }

void TQvMemo::MsgKeyUp(WORD& Key, TShiftState Shift) { KeyUp(Key, Shift); }
