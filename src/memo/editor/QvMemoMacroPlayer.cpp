/*
 * Plays the steps of a macro store on one editor. Play reads the steps in order and hands each to
 * Step, which sends those that may need the host window to WindowStep and the rest to EditorStep;
 * either can end the playback by returning false. Recording is off during the run, and start and
 * end marks in the undo list enclose the steps. FGone tells that a window step ended with the
 * editor no longer alive, after which FMemo must not be touched. FResult holds the outcome of the
 * latest find-next or find-previous step.
 */
#include "memo/editor/QvMemoMacroPlayer.h"

#include <algorithm>
#include <memory>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoClipboardAppend.h"
#include "memo/undo/QvMemoUndo.h"
#include "memo/undo/QvMemoUndoGroups.h"
#include "platform/Clipbrd.h"
#include "platform/Win.h"

namespace {

// A move by more rows or columns than any document holds is a move to its end: clamping keeps
// the caret arithmetic (position plus count) inside an int.
constexpr int kMaxMove = 1 << 28;
// Takes a long long and clamps both ways alike, so the result can also be negated without
// overflow: 2000000000 becomes 268435456, and the smallest int becomes -268435456.
int MoveCount(long long n) { return static_cast<int>(std::clamp<long long>(n, -kMaxMove, kMaxMove)); }

// The current date and time in the user's short date and long time format.
std::wstring NowText() {
  SYSTEMTIME now{};
  // The clock is read once for both parts, so the date and the time agree even around midnight.
  GetLocalTime(&now);
  wchar_t date[128] = {}, time[128] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 128);
  return std::wstring(date) + L" " + time;
}

}  // namespace

// The step's bits are not numbered like TQvFindOption, so nr cannot go through FromBits: regular
// expression is 8 in a step but bit 5 in the set. With nr 9 and bUp false the set holds frCase,
// frRegExp and frDownward, that is 1 + 32 + 64 = 97. The direction comes from bUp alone, so
// exactly one of the two direction options is set.
TQvFindOptions MacroFindOptions(int nr, bool bUp) {
  TQvFindOptions o;
  o.Set(frCase, (nr & 1) != 0);
  o.Set(frWord, (nr & 2) != 0);
  o.Set(frSkipTags, (nr & 4) != 0);
  o.Set(frRegExp, (nr & 8) != 0);
  o.Set(frSkipStrings, (nr & 16) != 0);
  o.Set(frSkipComments, (nr & 32) != 0);
  o.Include(bUp ? frUpward : frDownward);
  return o;
}

// The flags sit four bits apart, one to each hexadecimal digit: 0x10001 sets bCase and
// bFromCursor. The value is cut at its first no-break space, so later ones belong to the
// replacement. Without one, substr takes the whole value as the find text and ReplaceText keeps
// its default.
TMacroReplaceAll MacroReplaceAllRequest(int nr, const std::wstring& value) {
  TMacroReplaceAll r;
  r.bCase = (nr & (1 << 0)) != 0;
  r.bMatchWord = (nr & (1 << 4)) != 0;
  r.bRegular = (nr & (1 << 8)) != 0;
  r.bSkipTags = (nr & (1 << 12)) != 0;
  r.bFromCursor = (nr & (1 << 16)) != 0;
  r.bFromSelection = (nr & (1 << 20)) != 0;
  // The no-break space, not the blank: a find text may hold blanks.
  const size_t split = value.find(L'\u00A0');
  r.FindText = value.substr(0, split);
  if (split != std::wstring::npos) r.ReplaceText = value.substr(split + 1);
  return r;
}

bool TMacroPlayer::Play(const TMacroHolder& Holder) {
  FResult = true;
  FGone = false;
  // Taken once: nothing a step does can make the playback longer.
  const int count = Holder.GetItemCount();
  // Decided once and passed to CloseGroup, so an end mark is added only where a start mark was
  // due.
  const bool group = FMemo.GetInternalUndoList() && !FMemo.GetReadOnly();
  // What the editor plays is not recorded, so a macro never writes into the store it reads.
  const bool recording = FMemo.GetRecordMacro();
  FMemo.SetRecordMacro(false);
  try {
    if (group) FMemo.GetInternalUndoList()->Add(std::make_unique<TMacroStartUndo>());
    for (int i = 0; i < count && !FGone; ++i) {
      // Fresh for each step: ReadItem may leave nr as it was, and a number from the step before
      // must not carry over.
      TMacroCmd cmd = cmdInsertChar;
      int nr = 0;
      std::wstring value;
      if (!Holder.ReadItem(i, cmd, nr, value)) continue;
      // False means either an exit step or an editor that is gone; CloseGroup tells the two apart
      // by FGone.
      if (!Step(cmd, nr, value)) break;
    }
  } catch (...) {
    // The group is closed and recording restored before the exception travels on.
    CloseGroup(group, recording);
    throw;
  }
  CloseGroup(group, recording);
  return FResult;
}

void TMacroPlayer::CloseGroup(bool Group, bool Recording) {
  // An editor that went away took its undo list with it.
  if (FGone) return;
  // Puts back the state Play found, which may be off as well as on.
  FMemo.SetRecordMacro(Recording);
  // The list is asked for again, not kept from the start, since the steps have run in between.
  if (Group && FMemo.GetInternalUndoList()) FMemo.GetInternalUndoList()->Add(std::make_unique<TMacroEndUndo>());
}

bool TMacroPlayer::Step(TMacroCmd cmd, int nr, const std::wstring& value) {
  switch (cmd) {
    case showColorDlg:
    case cmdFindNext:
    case cmdFindPrevious:
    case cmdGoLine:
    case cmdReplaceAll:
    case cmdFindString:
    case showInsertAscNumbersInColumns:
      return WindowStep(cmd, nr, value);
    case _exitMacro:
      // Ends the playback without touching FResult, so an earlier search still decides what Play
      // returns.
      return false;
    default:
      return EditorStep(cmd, nr, value);
  }
}

bool TMacroPlayer::WindowStep(TMacroCmd cmd, int nr, const std::wstring& value) {
  TQvMemo& m = FMemo;
  switch (cmd) {
    case showColorDlg:
      // Without a window the steps that depend on it do nothing, and the playback goes on.
      if (FWindow) FWindow->ColorDialog();
      break;
    case cmdFindNext:
    case cmdFindPrevious:
      // The text the window holds now is searched for; the recorded one is not used.
      if (FWindow) FResult = FWindow->FindStep(cmd == cmdFindPrevious, MacroFindOptions(nr, cmd == cmdFindPrevious)) == 1;
      break;
    case cmdFindString:
      if (FWindow) {
        // A selected match of an earlier search would stand in for the new text (the window
        // takes a one-row selection as what to find): the caret stays where the match ended.
        m.ClearSelection(false);
        // The text must be in the window before FindStep searches for it, and the search is left
        // out if the editor did not survive the change.
        FWindow->SetFindText(value);
        if (FWindow->MemoAlive(m)) FWindow->FindStep(false, MacroFindOptions(nr, false));
      }
      break;
    case cmdGoLine:
      // A line number above zero needs no window; zero or a negative one asks the user through the
      // dialog.
      if (nr > 0)
        m.acnGotoLine(nr, 0, false);
      else if (FWindow)
        FWindow->GoToDialog();
      break;
    case cmdReplaceAll:
      if (FWindow) FWindow->ReplaceAll(MacroReplaceAllRequest(nr, value));
      break;
    case showInsertAscNumbersInColumns: {
      // Column mode is switched on just for the fill and off again afterwards, also after an
      // exception, unless it was on before. The switch back touches the editor, so it waits for
      // the window's word that the editor is still alive.
      const bool column = m.GetColumnMode();
      if (!column) m.SetColumnMode(true);
      try {
        if (FWindow) FWindow->ColumnFill();
      } catch (...) {
        if (!column && (!FWindow || FWindow->MemoAlive(m))) m.SetColumnMode(false);
        throw;
      }
      if (!column && (!FWindow || FWindow->MemoAlive(m))) m.SetColumnMode(false);
      break;
    }
    default:
      break;
  }
  // Checked after each kind handled here, so that neither the next step nor CloseGroup uses a dead
  // editor.
  if (FWindow && !FWindow->MemoAlive(m)) FGone = true;
  return !FGone;
}

void TMacroPlayer::KeyStep(TMacroCmd cmd, int nr) {
  TQvMemo& m = FMemo;
  // A step without a count moves by one. A negative count turns the direction round: keyLeft with
  // -2 moves two columns to the right.
  const int n = MoveCount(nr == 0 ? 1 : nr);
  switch (cmd) {
    case keyLeft: m.MoveCursor(-n, 0, 0); break;
    case keyRight: m.MoveCursor(n, 0, 0); break;
    case keyUp: m.MoveCursor(0, -n, 0); break;
    case keyDown: m.MoveCursor(0, n, 0); break;
    case keyPageUp: m.MovePage(-n, 0); break;
    case keyPageDown: m.MovePage(n, 0); break;
    // Home and End have no use for the count. They pass a fixed true where cmdGoHome and cmdGoEnd
    // pass the editor's own setting.
    case keyEnd: m.GoEnd(0, true); break;
    case keyHome: m.GoHome(0, true); break;
    case keyCtrlEnd: m.GoEnd(ssCtrl, true); break;
    case keyCtrlHome: m.GoHome(ssCtrl, true); break;
    default: break;
  }
}

bool TMacroPlayer::EditorStep(TMacroCmd cmd, int nr, const std::wstring& value) {
  TQvMemo& m = FMemo;
  switch (cmd) {
    case cmdInsertChar:
      // A recorded line break decodes to two characters, CR and LF, so it takes the InsertText
      // way, as does an empty value.
      if (value.size() == 1)
        m.InsertChar(value[0]);
      else
        m.InsertText(value, false);
      break;
    case cmdInsertString: m.InsertText(value, false); break;
    case cmdDeleteChar:
      // Here nr picks the direction and is no count: -1 deletes backwards, and other numbers go to
      // DeleteChar once.
      if (nr == -1)
        m.Backspace();
      else
        m.DeleteChar(-1, -1);
      break;
    case cmdInsertTab: m.InsertTab(); break;
    case cmdNewLine: m.EnterPress(); break;
    // Unlike the key steps, a count of 0 stays 0; the sign gives the direction.
    case cmdCaretMoveX: m.MoveCursor(MoveCount(nr), 0, 0); break;
    case cmdCaretMoveY: m.MoveCursor(0, MoveCount(nr), 0); break;
    case cmdGoHome: m.GoHome(0, m.GetHomeEndKeysIgnoreSoftBreaks()); break;
    case cmdGoEnd: m.GoEnd(0, m.GetHomeEndKeysIgnoreSoftBreaks()); break;
    case cmdDuplicateLine: m.DuplicateCurrentLine(); break;
    case cmdDeleteLine: m.DeleteCurrentLine(); break;
    // For the value "abcd", nr 2 stays 2, 9 becomes 4 and -1 becomes 0.
    case cmdInsertTag:
      // The caret goes nr characters into the inserted text, never outside it.
      m.InsertTagShortcut(value, std::clamp(nr, 0, static_cast<int>(std::min<size_t>(value.size(), kMaxMove))),
                          cmdInsertTag);
      break;
    case cmdInsertIndentedText: m.InsertIndentedText(value); break;
    // Inserts the time of the playback; a value stored in the step is ignored.
    case cmdInsertTime: m.InsertText(NowText(), false); break;
    case cmdSelectUp: m.acnSelectUp(); break;
    case cmdSelectDn: m.acnSelectDown(); break;
    case cmdSelectLeft: m.acnSelectLeft(); break;
    case cmdSelectRight: m.acnSelectRight(); break;
    case cmdSelectWordLeft: m.acnSelectPreviousWord(false, true); break;
    case cmdSelectWordRight: m.acnSelectNextWord(false, false, false); break;
    case cmdSelectPageUp: m.acnSelectPageUp(); break;
    case cmdSelectPageDn: m.acnSelectPageDown(); break;
    case cmdSelectHome: m.acnSelectHome(); break;
    case cmdSelectEnd: m.acnSelectEnd(); break;
    case cmdSelectLineHome: m.acnSelectToBOL(); break;
    case cmdSelectLineEnd: m.acnSelectToEOL(); break;
    case cmdDeleteSelection: m.DeleteSelection(true, true, false, false); break;
    case cmdGoDocHome: m.acnDocumentBeginning(); break;
    case cmdGoDocEnd: m.acnDocumentEnd(); break;
    case cmdGoWordNext: m.acnNextWord(false, false); break;
    case cmdGoWordPrevious: m.acnPreviousWord(false, false); break;
    case cmdCopyToClipboard: m.CopyToClipboard(); break;
    case cmdPasteFromClipboard: m.PasteFromClipboard(false); break;
    case cmdOverwriteChar:
      if (value.size() == 1)
        m.OverwriteChar(value[0]);
      else
        m.InsertText(value, false);
      break;
    case cmdDuplicateLineNTimes: m.acnDuplicateLineTimes(nr); break;
    case cmdMoveLinesUp: m.acnMoveLinesUp(); break;
    case cmdMoveLinesDown: m.acnMoveLinesDown(); break;
    case cmdSplitLines: m.acnSplitLines(); break;
    case cmdJoinLines: m.acnJoinLines(false); break;
    case cmdDeleteBlankLines: m.acnDeleteBlankLines(); break;
    case cmdSelectSentence: m.acnSelectSentence(); break;
    case cmdSelectSentenceHome: m.acnSelectSentenceHome(); break;
    case cmdSelectSentenceEnd: m.acnSelectSentenceEnd(); break;
    case cmdSelectScreenLineHome: m.acnSelectToBeginOfScreenLine(); break;
    case cmdSelectScreenLineEnd: m.acnSelectToEndOfScreenLine(); break;
    case cmdGotoNextBookmark: m.NextBookmark(); break;
    case cmdGotoPrevBookmark: m.PreviousBookmark(); break;
    case cmdGotoNumberedBookmark: m.GotoBookmark(nr); break;
    case cmdSelectAll: m.SelectAll(false); break;
    case cmdCompressLines: m.acnCompressLines(nr != 0); break;
    case cmdCapitalize: m.acnCapitalize(); break;
    case cmdLowerCase: m.acnLowerCase(); break;
    case cmdUpperCase: m.acnUpperCase(); break;
    case cmdInvertCase: m.acnInvertCase(); break;
    case cmdDeleteDuplicateLines: m.acnDeleteDuplicateLines(); break;
    case cmdSortAsc: m.acnSortSelectedLines(false); break;
    case cmdSortDesc: m.acnSortSelectedLinesDesc(false); break;
    case cmdSortNumericAsc: m.acnSortSelectedLinesNumeric(); break;
    case cmdSortNumericDesc: m.acnSortSelectedLinesNumericDesc(); break;
    case cmdSelectParagraph: m.acnSelectParagraph(); break;
    case cmdBackspace: m.Backspace(); break;
    case cmdCopyAndAppendToClipboard: acnCopyAndAppend(m); break;
    case cmdCutToClipboard: m.CutToClipboard(); break;
    case cmdCutAndAppendToClipboard: acnCutAndAppend(m); break;
    case cmdClearClipboard: Clipboard().SetAsText(std::wstring()); break;
    case cmdSmartPasteFromClipboard: {
      // The setting belongs to the editor and outlives the step, so it is put back on both ways
      // out, with or without an exception.
      const bool smart = m.GetSmartPaste();
      m.SetSmartPaste(true);
      try {
        m.PasteFromClipboard(false);
      } catch (...) {
        m.SetSmartPaste(smart);
        throw;
      }
      m.SetSmartPaste(smart);
      break;
    }
    case opt_SelectionModeOn: m.SetSelectionMode(true); break;
    case opt_SelectionModeOff: m.SetSelectionMode(false); break;
    case cmdClearSelection: m.ClearSelection(true); break;
    case opt_ColumnModeOn: m.SetColumnMode(true); break;
    case opt_ColumnModeOff: m.SetColumnMode(false); break;
    case opt_InsertMode: m.SetOverwrite(false); break;
    case opt_OverwriteMode: m.SetOverwrite(true); break;
    case cmdColumnInsert: m.SetColSelText(value, true, true, false, false, false); break;
    case cmdColumnDelete: m.DeleteColSelection(true, true, false, false); break;
    case keyLeft:
    case keyRight:
    case keyUp:
    case keyDown:
    case keyPageUp:
    case keyPageDown:
    case keyEnd:
    case keyHome:
    case keyCtrlEnd:
    case keyCtrlHome:
      // The key kinds share one method because they read nr alike, with 0 standing for 1.
      KeyStep(cmd, nr);
      break;
    // Works on the selection that the steps before it left, so its place in the macro matters.
    case cmdReplaceWith: m.SetSelText(value); break;
    // Removing trailing blanks is what recorded this step, so playing it does the same.
    case cmdTrimTrailingSpaces: m.acnRemoveTrailingWhiteSpaces(false); break;
    // Same methods as cmdSortAsc and cmdSortDesc, with the flag true instead of false.
    case cmdSortUniqueAsc: m.acnSortSelectedLines(true); break;
    case cmdSortUniqueDesc: m.acnSortSelectedLinesDesc(true); break;
    // The dialogs of the HTML toolbar, find all, and the variables, loops and conditions of
    // hand-written files do nothing.
    default: break;
  }
  // No kind handled here ends the playback, not even one that did nothing.
  return true;
}
