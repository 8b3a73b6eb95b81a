// Every command of the main window in one table (CommandTable.h): its name, category, default
// shortcut, what it runs and when it is enabled, one row each. The menus, the tool bar, the
// shortcut file and the keys find a command by its name in the action list made from it.
#include "app/CommandTable.h"
#include "app/EditorActions.h"
#include "app/MainForm.h"
#include "app/SearchPanel.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/ComCtrls.h"
#include "platform/Win.h"
#include "search/SearchEngine.h"

namespace {

// Holds the window's commands as constant rows and turns them into actions. CommandRows builds the
// table once for the whole program, so a row stores no window: its handler receives the editor or
// the window when it runs. CreateCommands first makes the search engine that the search rows use,
// then hands the rows to CreateCommandActions together with a host that answers for the current
// document and the tab count, and last looks some actions up by name. The view switches meet in
// [EditorMisc]: executing one writes its key, updating its action reads the key back.
// WindowCommandTable reads the same rows without a window.
constexpr TShortCut Key(uint8_t K, TShortCut Modifiers = 0) { return ShortCut(K, Modifiers); }
// A letter is passed as its virtual key code, which equals the capital ASCII letter, so rows must
// write 'C' and not 'c': 0x43 is the C key, while 0x63 is the code of numeric keypad 3.
constexpr TShortCut Ctrl(uint8_t K) { return ShortCut(K, scCtrl); }
constexpr TShortCut Shift(uint8_t K) { return ShortCut(K, scShift); }
// The modifiers are separate bits joined with |, so the order in which they are named does not
// matter and the result still fits in one TShortCut beside the key code.
constexpr TShortCut CtrlShift(uint8_t K) { return ShortCut(K, scCtrl | scShift); }
constexpr TShortCut ShiftAlt(uint8_t K) { return ShortCut(K, scShift | scAlt); }

// Short names for the two rules used throughout the table. Rows whose keys also move or delete
// inside an ordinary edit box, such as Home, Ctrl+Left or Ctrl+Backspace, take kTyping; commands
// that merely work on the document take kEditable. A new row for a caret key belongs with the
// former.
constexpr TCommandRule kEditable = TCommandRule::Editable;
constexpr TCommandRule kTyping = TCommandRule::Typing;

// The Delete command deletes what the editor's mode calls the selection.
void DeleteByMode(TQvMemo& M) {
  // The order of the tests decides when several modes are on at once: sync edit wins over multiple
  // cursors, these over column mode, and the plain selection comes last. Multi-edit mode counts
  // only while its cursor list has entries; with an empty list the delete falls through to the
  // column or plain case. In column mode the last argument is true exactly when there is nothing
  // to copy, whereas the plain delete passes false there.
  if (M.GetSyncEdit())
    M.SyncDeleteSelection();
  else if (M.GetMultiEditMode() && !M.GetMultiCursorList().empty())
    M.MultiEditDelete();
  else if (M.GetColumnMode())
    M.DeleteColSelection(true, true, false, !M.CanCopy());
  else
    M.DeleteSelection(true, true, false, false);
}

// Smart paste: the editor's smart-paste switch on for one paste.
void SmartPaste(TQvMemo& M) {
  // The earlier value is kept instead of assuming false, because the switch may already be on for
  // this editor, and a single smart paste must not turn it off for the pastes that follow.
  const bool before = M.GetSmartPaste();
  M.SetSmartPaste(true);
  // The paste may throw. Without this block the switch would then stay on and later ordinary
  // pastes in this editor would turn into smart ones.
  try {
    M.PasteFromClipboard(false);
  } catch (...) {
    // Restored before the exception goes on, so whoever handles it finds the editor in its former
    // state. The bare throw passes on the same exception object, with its type intact.
    M.SetSmartPaste(before);
    throw;
  }
  // The path without an exception has to restore as well; the catch block above does not run for
  // it.
  M.SetSmartPaste(before);
}

// The word-movement and word-deletion settings, read at every execution.
bool EditorMiscBool(const wchar_t* Key) { return SettingsIni && SettingsIni->ReadBool(L"EditorMisc", Key, false); }
// These four tie a settings key to a function without parameters, so that the table's handlers can
// call them while running. The value is fetched anew each time, which makes a changed setting
// count from the next key press, with no action to rebuild. While there is no SettingsIni, they
// all answer false.
bool CursorBeginOnly() { return EditorMiscBool(L"WordCursorBeginOnly"); }
bool CursorIgnoreSymbols() { return EditorMiscBool(L"WordCursorIgnoreSymbols"); }
// Used by both word deletions, the one after the caret and the one before it, so a single key
// governs the two.
bool DeleteIgnoreSymbols() { return EditorMiscBool(L"WordDeleteIgnoreSymbols"); }
// Asked for by DeleteWordAction alone: DeletePreviousWordAction passes a fixed true in that place,
// so this setting has no influence on deleting backwards.
bool DeleteBegin() { return EditorMiscBool(L"WordDeleteBegin"); }

// A view switch's state: enabled over an editable document, checked as [EditorMisc] Key says.
void ViewSwitchState(TAction& Action, bool Editable, const wchar_t* Key, bool Default) {
  // Only the enabling depends on the document. The check mark below is set in either case, so a
  // disabled switch still shows what the setting says.
  Action.SetEnabled(Editable);
  // Default must be the same value that the row gives to flip. ShowLineNumbers passes true in both
  // places: with the key absent the switch shows checked and the first click turns it off. With
  // differing defaults the first click would write the state already shown. Without SettingsIni
  // the switch is unchecked whatever Default is.
  Action.SetChecked(SettingsIni && SettingsIni->ReadBool(L"EditorMisc", Key, Default));
}

}  // namespace

// The result is a view of one static table, so calling this repeatedly costs nothing and copies no
// rows. The handlers are written inside a member function because lambdas there have the access of
// TMainForm and can reach its members directly. The helpers below are static, which lets those
// handlers use them without capturing anything.
std::span<const TCommandRow> TMainForm::CommandRows() {
  // The view switches: each shows or hides a part of every editor and is remembered in
  // [EditorMisc] at once.
  static constexpr auto flip = [](TMainForm& F, const wchar_t* Key, bool Default, void (*Apply)(TQvMemo&, bool)) {
    // The new state comes from the settings and not from any editor, so all editors end up equal
    // even if one of them differed before. Example: ShowLineNumbers is not stored yet and Default
    // is true, so the read gives true, on becomes false, and false is stored and applied.
    const bool on = !SettingsIni->ReadBool(L"EditorMisc", Key, Default);
    // Stored even when no document is open; the loop below then simply has nothing to do.
    SettingsIni->WriteBool(L"EditorMisc", Key, on);
    F.ForEachDocument([&](TQvMemo& memo) {
      // Apply is a plain function pointer, so the lambda a row passes here must not capture.
      // Whatever it needs has to arrive through its two parameters, the editor and the new state.
      Apply(memo, on);
      // Asks for a repaint once the part has been switched, so the editor is drawn with the new
      // state and not with the old one.
      memo.Invalidate();
    });
  };
  // Zoom: one step for all editors, remembered in [EditorMisc] EditorFontIncrease; 0 is back to
  // no step.
  static constexpr auto zoom = [](TMainForm& F, int Step) {
    // The sum is the new total and not a change: with 2 stored, a step of 1 gives 3 and a step of
    // -1 gives 1. A step of 0 ignores what is stored and gives 0.
    const int value = Step == 0 ? 0 : SettingsIni->ReadInteger(L"EditorMisc", L"EditorFontIncrease", 0) + Step;
    // Zooming out stops where the smallest font would go below one point: steps past it would
    // change nothing and would have to be zoomed back in one by one.
    bool floor = false;
    // Checked for steps down only, so zooming in and resetting always go through. Example: for a
    // font of size 10, a total of -9 leaves 1 and passes, while -10 leaves 0 and stops. One such
    // editor among the documents is enough to stop the step for all of them.
    if (Step < 0) F.ForEachDocument([&](TQvMemo& memo) { floor = floor || memo.GetFont().GetSize() + value < 1; });
    // Leaves before anything is stored or applied. Otherwise the stored value would run ahead of
    // the editors, or the editors would drift apart from each other.
    if (floor) return;
    SettingsIni->WriteInteger(L"EditorMisc", L"EditorFontIncrease", value);
    // Every editor is given the total instead of the step, so an editor that had another value
    // before is brought into line too.
    F.ForEachDocument([&](TQvMemo& memo) { memo.SetFontIncreaseValue(value); });
  };
  // Shared by the two find-next rows. It looks at the text the search engine holds and not at the
  // search panel's box, so typing in the box does not by itself enable these actions. It reads
  // F.FSearch, which is why CreateCommands makes the engine before the actions.
  static constexpr auto findText = [](TMainForm& F, TAction& A) { A.SetEnabled(!F.FSearch->GetFindText().empty()); };
  // The panel may not exist, and the search then gets an empty text. The text is fetched when the
  // command runs, so it is whatever the box holds at that moment.
  static constexpr auto searchBox = [](TMainForm& F) {
    return F.SearchPanel ? F.SearchPanel->FindBoxText() : std::wstring();
  };

  // Built at the first call and shared by all main windows, so no handler may remember a window or
  // an editor; each works only on its argument. A row gives name, category, shortcut (0 for none),
  // what runs and when it is enabled, and may add a second shortcut as text, as CloseAction does
  // with Ctrl+W. The names are looked up as strings in CreateCommands, so renaming a row there
  // means changing the lookup too. The rule is either one of the fixed ones or a function of the
  // row's own through ByWindow.
  static const TCommandRow kRows[] = {
      // Edit
      {L"UndoAction", L"Edit", Ctrl('Z'), OnEditor([](TQvMemo& m) { m.Undo(); }), TCommandRule::CanUndo},
      {L"RedoAction", L"Edit", CtrlShift('Z'), OnEditor([](TQvMemo& m) { m.Redo(); }), TCommandRule::CanRedo},
      {L"CutAction", L"Edit", Ctrl('X'), OnEditor([](TQvMemo& m) { m.CutToClipboard(); }),
       TCommandRule::CopyWithFocus},
      {L"CopyAction", L"Edit", Ctrl('C'), OnEditor([](TQvMemo& m) { m.CopyToClipboard(); }),
       TCommandRule::CopyWithFocus},
      {L"PasteAction", L"Edit", Ctrl('V'), OnEditor([](TQvMemo& m) { m.PasteFromClipboard(false); }),
       TCommandRule::PasteWithFocus},
      {L"SmartPasteAction", L"Edit", CtrlShift('V'), OnEditor(SmartPaste), TCommandRule::CanPaste},
      {L"DeleteAction", L"Edit", Key(VK_DELETE), OnEditor(DeleteByMode), TCommandRule::EditableCopy},
      {L"DupLineAction", L"Edit", Ctrl('L'), OnEditor([](TQvMemo& m) { m.DuplicateCurrentLine(); }), kEditable},
      {L"DelLineAction", L"Edit", CtrlShift('L'), OnEditor([](TQvMemo& m) { m.DeleteCurrentLine(); }), kEditable},
      {L"SplitLinesAction", L"Edit", Ctrl('I'), OnEditor([](TQvMemo& m) { m.acnSplitLines(); }), kEditable},
      {L"JoinLinesAction", L"Edit", Ctrl('J'), OnEditor([](TQvMemo& m) { m.acnJoinLines(false); }), kEditable},
      {L"CompressLinesAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnCompressLines(false); }), kEditable},
      {L"DeleteRedundantBlankLinesAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnCompressLines(true); }),
       kEditable},
      {L"MoveLineUpAction", L"Edit", Shift(VK_F11), OnEditor([](TQvMemo& m) { m.acnMoveLinesUp(); }), kEditable},
      {L"MoveLineDownAction", L"Edit", Shift(VK_F12), OnEditor([](TQvMemo& m) { m.acnMoveLinesDown(); }), kEditable},
      {L"DeleteBlankLinesAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnDeleteBlankLines(); }), kEditable},
      {L"DeleteDuplicateLinesAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnDeleteDuplicateLines(); }),
       kEditable},
      {L"SelectAllAction", L"Edit", Ctrl('A'), OnEditor([](TQvMemo& m) { m.SelectAll(false); }), kEditable},
      {L"SelectWordAction", L"Edit", ShiftAlt('W'), OnEditor([](TQvMemo& m) { m.AcnSelectCurrentWord(); }),
       kEditable},
      {L"SelectBraceEnclosedAction", L"Edit", ShiftAlt('B'),
       OnEditor([](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); }), kEditable},
      {L"SelectBraceEnclosed2Action", L"Edit", ShiftAlt('X'),
       OnEditor([](TQvMemo& m) { m.AcnSelectBraceEnclosed(true); }), kEditable},
      {L"SelectLineAction", L"Edit", ShiftAlt('L'), OnEditor([](TQvMemo& m) { m.AcnSelectCurrentLine(); }),
       kEditable},
      {L"SelectParagraphAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnSelectParagraph(); }), kEditable},
      {L"SelectTagAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.AcnSelectTag(true); }), kEditable},
      {L"SelectToBeginOfLineAction", L"Edit", Shift(VK_HOME), OnEditor([](TQvMemo& m) { m.acnSelectToBOL(); }),
       kTyping},
      {L"SelectToEndOfLineAction", L"Edit", Shift(VK_END), OnEditor([](TQvMemo& m) { m.acnSelectToEOL(); }),
       kTyping},
      {L"SelectToBeginOfSentenceAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnSelectSentenceHome(); }),
       kEditable},
      {L"SelectToEndOfSentenceAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnSelectSentenceEnd(); }),
       kEditable},
      {L"SelectSentenceAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnSelectSentence(); }), kEditable},
      {L"SelectAllAboveAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"SelectAllBelowAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"SelectToBeginOfRowAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"SelectToEndOfRowAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"MultiAddAndFindNextAction", L"Edit", Ctrl('D'), OnEditor([](TQvMemo& m) { m.acnMultiSelectionAddWord(); }),
       kEditable},
      {L"MultiSkipAndFindNextAction", L"Edit", Ctrl(VK_F3),
       OnEditor([](TQvMemo& m) { m.acnMultiSelectionSkipWord(); }), kEditable},
      {L"MultiUndoSelectionAction", L"Edit", CtrlShift('D'),
       OnEditor([](TQvMemo& m) { m.acnMultiSelectionUndoAddWord(); }), kEditable},
      {L"InsertDateTimeAction", L"Edit", Key(VK_F5), kUnserved, TCommandRule::None},
      {L"InsertAscNumbersAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"InsertFileAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"RightToLeftTextAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnShowRTL(); }), kEditable},
      {L"SyncEditModeAction", L"Edit", 0,
       OnEditor([](TQvMemo& m) {
         // Flips the mode from the editor's own present state; nothing is stored in the settings,
         // so other documents are not affected.
         m.SetSyncEdit(!m.GetSyncEdit());
         // Comes after the switch, so that the block is drawn for the mode just entered or left.
         m.DrawSyncBlock();
       }),
       TCommandRule::SyncEdit},
      {L"ColumnsInsertAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"ColumnsClearAction", L"Edit", 0, OnEditor([](TQvMemo& m) { m.acnColumnClear(); }), TCommandRule::ColumnMode},
      {L"ColumnsStatisticsAction", L"Edit", 0, kUnserved, TCommandRule::None},
      {L"ColumnModeAction", L"Edit", Key('C', scAlt), OnEditor([](TQvMemo& m) { m.SetColumnMode(!m.GetColumnMode()); }),
       kEditable},
      {L"InsertModeAction", L"Edit", Key(VK_INSERT), OnEditor([](TQvMemo& m) { m.acnInsert(); }), kTyping},
      {L"ReadOnlyAction", L"Edit", 0, OnWindow([](TMainForm& F) {
         // DocumentOf(nullptr) stands for the current document, the same call the command host
         // uses, and its result is tested because there may be none. The change goes through the
         // window's SetReadOnlyState and not straight to the editor.
         if (TQvMemo* memo = F.DocumentOf(nullptr)) F.SetReadOnlyState(!memo->GetReadOnly(), memo);
       }),
       ByWindow([](TMainForm& F, TAction& A) {
         // Fetched once, so that the enabled state and the check mark below speak of the same
         // document.
         TQvMemo* memo = F.DocumentOf(nullptr);
         // The leading :: picks the free function that takes an editor. Inside a member function
         // of TMainForm the plain name would find the member of the same name, which other rows
         // call without an argument.
         A.SetEnabled(::IsMemoEditable(memo));
         // Without a current document the action is unchecked; the test must stay in front of the
         // call on memo.
         A.SetChecked(memo && memo->GetReadOnly());
       })},
      {L"RefreshMemoAction", L"Edit", 0, OnEditor([](TQvMemo& m) {
         // The three steps depend on their order: first everything is unfolded, then the nodes are
         // looked for again from position 0, and only then is the editor repainted.
         // UnfoldAllAction makes the same first call with false as its second argument, because
         // there the known folds are to be kept.
         m.OpenAllNodes(false, true);
         m.CheckForNodes(0);
         m.Invalidate();
       }),
       kEditable},
      {L"DeleteWordAction", L"Edit", Ctrl(VK_DELETE),
       OnEditor([](TQvMemo& m) { m.acnDeleteWord(DeleteIgnoreSymbols(), DeleteBegin()); }), kTyping},
      {L"DeletePreviousWordAction", L"Edit", Ctrl(VK_BACK),
       OnEditor([](TQvMemo& m) { m.acnDeletePreviousWord(DeleteIgnoreSymbols(), true); }), kTyping},
      // File
      {L"NewAction", L"File", Ctrl('N'), OnWindow([](TMainForm& F) { F.emfNewClick(nullptr); }),
       TCommandRule::Always},
      {L"OpenAction", L"File", Ctrl('O'), OnWindow([](TMainForm& F) { F.emfOpenClick(nullptr); }),
       TCommandRule::Always},
      {L"SaveAction", L"File", Ctrl('S'), OnWindow([](TMainForm& F) { F.FileSave(nullptr); }),
       ByWindow([](TMainForm& F, TAction& A) { F.SaveActionUpdate(&A); })},
      {L"SaveAsAction", L"File", Key('S', scCtrl | scAlt),
       OnWindow([](TMainForm& F) { F.SaveFileAs(std::wstring(), nullptr); }), TCommandRule::Tabs},
      {L"SaveAllAction", L"File", CtrlShift('S'), OnWindow([](TMainForm& F) { F.SaveAll(); }),
       ByWindow([](TMainForm& F, TAction& A) { F.SaveAllActionUpdate(&A); })},
      {L"CloseAction", L"File", Ctrl(VK_F4), OnWindow([](TMainForm& F) { F.CloseActionExecute(nullptr); }),
       TCommandRule::Tabs, L"Ctrl+W"},
      {L"CloseAllAction", L"File", CtrlShift('W'), OnWindow([](TMainForm& F) { F.CloseAllActionExecute(nullptr); }),
       TCommandRule::Tabs},
      {L"ExitAction", L"File", 0, OnWindow([](TMainForm& F) { F.ExitActionExecute(nullptr); }), TCommandRule::Always},
      {L"PrintAction", L"File", 0, kUnserved, TCommandRule::None},
      {L"PrintPreviewAction", L"File", 0, kUnserved, TCommandRule::None},
      // View
      {L"ShowCursorLineAction", L"View", 0,
       OnWindow([](TMainForm& F) { flip(F, L"ShowCursorLine", false, [](TQvMemo& m, bool on) { m.SetShowCursorLine(on); }); }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"ShowCursorLine", false); })},
      {L"ShowIndentLinesAction", L"View", 0,
       OnWindow([](TMainForm& F) { flip(F, L"IndentLines", false, [](TQvMemo& m, bool on) { m.SetShowIndentLines(on); }); }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"IndentLines", false); })},
      {L"ShowDocumentMapAction", L"View", 0,
       OnWindow([](TMainForm& F) { flip(F, L"ShowDocumentMap", false, [](TQvMemo& m, bool on) { m.SetShowDocumentMap(on); }); }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"ShowDocumentMap", false); })},
      // The annotation bar: a panel beside every document's editor, made or removed at once.
      {L"ShowAnnotationBarAction", L"View", 0, OnWindow([](TMainForm& F) {
         // The same read and flip as in the flip helper, written out here because the panel also
         // needs the window's pixel density, for which the Apply function pointer has no room.
         const bool on = !SettingsIni->ReadBool(L"EditorMisc", L"ShowAnnotationBar", false);
         // Stands before the loop on purpose: ApplyAnnotationBar is handed only the editor and the
         // density, not the new state, so the settings must already hold it by then.
         SettingsIni->WriteBool(L"EditorMisc", L"ShowAnnotationBar", on);
         // Read once from the window and captured by value, so all panels of this window are laid
         // out for the same density.
         const int ppi = F.GetCurrentPPI();
         F.ForEachDocument([ppi](TQvMemo& memo) { ApplyAnnotationBar(memo, ppi); });
       }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"ShowAnnotationBar", false); })},
      {L"ShowRulerAction", L"View", 0,
       OnWindow([](TMainForm& F) { flip(F, L"ShowRuler", false, [](TQvMemo& m, bool on) { m.SetShowRuler(on); }); }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"ShowRuler", false); })},
      {L"ShowLineNumbersAction", L"View", 0,
       OnWindow([](TMainForm& F) { flip(F, L"ShowLineNumbers", true, [](TQvMemo& m, bool on) { m.SetLineNumbers(on); }); }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"ShowLineNumbers", true); })},
      {L"ShowWhiteSpacesAction", L"View", 0, OnWindow([](TMainForm& F) {
         // One key drives two editor switches. Both get the same value here, so the single check
         // mark, which reads only the key, can speak for spaces and tabs together.
         flip(F, L"ShowWhiteSpaces", false, [](TQvMemo& m, bool on) {
           m.SetShowSpaces(on);
           m.SetShowTabs(on);
         });
       }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"ShowWhiteSpaces", false); })},
      {L"ShowLineBreaksAction", L"View", 0,
       OnWindow([](TMainForm& F) { flip(F, L"ShowLineBreaks", false, [](TQvMemo& m, bool on) { m.SetShowCRLF(on); }); }),
       ByWindow([](TMainForm& F, TAction& A) { ViewSwitchState(A, F.IsMemoEditable(), L"ShowLineBreaks", false); })},
      // Word wrap belongs to the document, not to the settings.
      {L"WordwrapModeAction", L"View", 0, OnWindow([](TMainForm& F) {
         // Toggles the current document only and writes no setting, so flip would be the wrong
         // tool here: it would carry the change to every open document. Without a document the
         // command does nothing.
         if (TQvMemo* memo = F.DocumentOf(nullptr)) memo->SetWordWrap(!memo->GetWordWrap());
       }),
       ByWindow([](TMainForm& F, TAction& A) {
         // The state is taken from the document instead of through ViewSwitchState, so the check
         // mark follows the current tab: with wrapping on in one document and off in another,
         // changing tabs changes the mark.
         TQvMemo* memo = F.DocumentOf(nullptr);
         A.SetEnabled(F.IsMemoEditable());
         // Tested apart from the enabling above, since memo may be null; the action is then
         // unchecked.
         A.SetChecked(memo && memo->GetWordWrap());
       })},
      {L"UseAltFontAction", L"View", Ctrl(VK_OEM_PLUS), kUnserved, TCommandRule::None},
      {L"ZoomInAction", L"View", 0, OnWindow([](TMainForm& F) { zoom(F, 1); }), TCommandRule::Tabs},
      {L"ZoomOutAction", L"View", 0, OnWindow([](TMainForm& F) { zoom(F, -1); }), TCommandRule::Tabs},
      {L"ZoomResetAction", L"View", 0, OnWindow([](TMainForm& F) { zoom(F, 0); }), TCommandRule::Tabs},
      {L"ToggleHexViewAction", L"View", 0, kUnserved, TCommandRule::None},
      {L"HexadecimalViewAction", L"View", 0, kUnserved, TCommandRule::None},
      // Search
      {L"QuickFindAction", L"Search", Ctrl('E'), OnWindow([](TMainForm& F) { F.QuickFind(); }), TCommandRule::Always},
      {L"FindAction", L"Search", Ctrl('F'), OnWindow([](TMainForm& F) { F.OpenSearchPanel(false); }),
       TCommandRule::Tabs},
      {L"ReplaceAction", L"Search", Ctrl('R'), OnWindow([](TMainForm& F) { F.OpenSearchPanel(true); }),
       TCommandRule::Tabs},
      {L"FindNextAction", L"Search", Key(VK_F3), OnWindow([](TMainForm& F) { F.FSearch->FindNext(false, searchBox(F)); }),
       ByWindow(findText)},
      {L"FindPreviousAction", L"Search", Shift(VK_F3),
       OnWindow([](TMainForm& F) { F.FSearch->FindNext(true, searchBox(F)); }), ByWindow(findText)},
      {L"FindInFilesAction", L"Search", CtrlShift('F'), OnWindow([](TMainForm& F) { F.OpenFindInFilesDialog(); }),
       TCommandRule::Always},
      {L"HighlightWordAction", L"Search", Ctrl(VK_F8), OnEditor([](TQvMemo& M) { M.acnHighlightText(false); }),
       kEditable},
      {L"HighlightSelectionAction", L"Search", 0, OnEditor([](TQvMemo& M) { M.acnHighlightSelection(false); }),
       kEditable},
      {L"UnhighlightWordAction", L"Search", CtrlShift(VK_F8), OnEditor([](TQvMemo& M) { M.acnUnHighlightText(); }),
       kEditable},
      {L"UnhighlightSelectionAction", L"Search", 0, OnEditor([](TQvMemo& M) { M.acnUnHighlightSelection(); }),
       kEditable},
      {L"UnhighlightSearchAction", L"Search", 0, OnEditor([](TQvMemo& M) { M.acnUnHighlightFoundText(); }),
       kEditable},
      {L"UnhighlightAllAction", L"Search", 0, OnEditor([](TQvMemo& M) { M.acnUnhighlightAll(); }),
       kEditable},
      {L"NextOccurenceAction", L"Search", Key(VK_F8), OnWindow([](TMainForm& F) { F.GoToOccurrence(true); }),
       kEditable},
      {L"PreviousOccurenceAction", L"Search", Shift(VK_F8), OnWindow([](TMainForm& F) { F.GoToOccurrence(false); }),
       kEditable},
      {L"GotoAction", L"Search", Ctrl('G'), kUnserved, TCommandRule::None},
      {L"WordCountAction", L"Search", 0, kUnserved, TCommandRule::None},
      {L"MatchingBracketAction", L"Search", Ctrl(VK_OEM_PERIOD), OnEditor([](TQvMemo& m) { m.acnMatchingBrace(); }),
       kEditable},
      {L"ToggleBookmarkAction", L"Search", Ctrl(VK_F2), OnEditor([](TQvMemo& m) { m.SetLinemark(); }), kEditable},
      {L"NextBookmarkAction", L"Search", Key(VK_F2), OnEditor([](TQvMemo& m) { m.NextBookmark(); }), kEditable},
      {L"PreviousBookmarkAction", L"Search", Shift(VK_F2), OnEditor([](TQvMemo& m) { m.PreviousBookmark(); }),
       kEditable},
      {L"ClearAllBookmarksAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.ClearBookmarks(false); }), kEditable},
      {L"BookmarksDuplicatedLinesAction", L"Search", 0,
       OnEditor([](TQvMemo& m) { m.acnBookmarkDuplicatedLines(); }), kEditable},
      {L"CutBookmarkedLinesAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.acnCutBookmarkedLines(); }),
       kEditable},
      {L"CopyBookmarkedLinesAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.acnCopyBookmarkedLines(); }),
       kEditable},
      {L"DeleteBookmarkedLinesAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.acnDelBookmarkedLines(); }),
       kEditable},
      {L"NextNodeAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.acnFindNextNode(); }), kEditable},
      {L"PreviousNodeAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.acnFindPreviousNode(); }), kEditable},
      {L"NextChangeAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.acnFindNextChangedLine(true); }), kEditable},
      {L"PreviousChangeAction", L"Search", 0, OnEditor([](TQvMemo& m) { m.acnFindPreviousChangedLine(true); }),
       kEditable},
      // Format; the reformatting commands work between column 0 and the editor's right margin.
      {L"ReformatParagraphAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnReformatParagraph(0, m.GetRightMargin(), false, false); }), kEditable},
      {L"ReformatParagraphIndentAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnReformatParagraph(0, m.GetRightMargin(), true, false); }), kEditable},
      {L"ReformatParagraphIndent2Action", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnReformatParagraph(0, m.GetRightMargin(), false, true); }), kEditable},
      {L"ReformatBlockAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnReformatBlock(0, m.GetRightMargin(), false); }), kEditable},
      {L"ReformatBlockIndentAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnReformatBlock(0, m.GetRightMargin(), true); }), kEditable},
      {L"ReformatLeftAlignAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnBlockAlignLeft(0, m.GetRightMargin()); }), kEditable},
      {L"ReformatRightAlignAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnBlockAlignRight(0, m.GetRightMargin()); }), kEditable},
      {L"ReformatCenterAlignAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnBlockAlignCenter(0, m.GetRightMargin()); }), kEditable},
      {L"IndentAction", L"Format", CtrlShift('I'), OnEditor([](TQvMemo& m) { m.acnIndent(); }), kEditable},
      {L"UnindentAction", L"Format", CtrlShift('U'), OnEditor([](TQvMemo& m) { m.acnUnIndent(); }), kEditable},
      {L"IndentByFoldAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnIndentByFold(); }), kEditable},
      {L"AlignedColumnsAction", L"Format", 0, kUnserved, TCommandRule::None},
      {L"ToggleCommentsAction", L"Format", Ctrl(VK_OEM_2), OnEditor([](TQvMemo& m) { m.ToggleCommentBlock(); }),
       kEditable},
      {L"CapitalizeAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnCapitalize(); }), kEditable},
      {L"UppercaseAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnUpperCase(); }), kEditable},
      {L"LowercaseAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnLowerCase(); }), kEditable},
      {L"InvertCaseAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnInvertCase(); }), kEditable},
      // Binary data has no lines to sort or blanks to convert; a read-only document keeps these
      // enabled, as every editing command, and the editor itself refuses the change.
      {L"ConvertTabsToSpacesAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnConvertTabsToSpaces(false); }),
       kEditable},
      {L"ConvertSpacesToTabsAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnConvertSpacesToTabs(false); }),
       kEditable},
      {L"ConvertLeadingSpacesToTabsAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnConvertSpacesToTabs(true); }), kEditable},
      {L"RemoveTrailingSpacesAction", L"Format", 0,
       OnEditor([](TQvMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }), kEditable},
      {L"SortAction", L"Format", 0, kUnserved, TCommandRule::None},
      {L"SortAscAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnSortSelectedLines(false); }), kEditable},
      {L"SortDescAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnSortSelectedLinesDesc(false); }), kEditable},
      {L"SortAscNumAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnSortSelectedLinesNumeric(); }), kEditable},
      {L"SortDescNumAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnSortSelectedLinesNumericDesc(); }),
       kEditable},
      {L"SortUniqueAscAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnSortSelectedLines(true); }), kEditable},
      {L"SortUniqueDescAction", L"Format", 0, OnEditor([](TQvMemo& m) { m.acnSortSelectedLinesDesc(true); }),
       kEditable},
      {L"WrapLinesAtMarginAction", L"Format", 0, kUnserved, TCommandRule::None},
      {L"UnwrapLinesAction", L"Format", 0, kUnserved, TCommandRule::None},
      // Tools
      {L"ExpandAbbreviationAction", L"Tools", Ctrl(VK_OEM_COMMA), kUnserved, TCommandRule::None},
      {L"WrapWithAbbreviationAction", L"Tools", CtrlShift(VK_OEM_COMMA), kUnserved, TCommandRule::None},
      {L"ExpandAbbrevAtCursorAction", L"Tools", Shift(VK_RETURN), kUnserved, TCommandRule::None},
      {L"DisplayAbbrevListAction", L"Tools", Key(VK_RETURN, scAlt), OnEditor(ShowAbbreviationList), kEditable},
      {L"DisplayAbbrevHintAction", L"Tools", CtrlShift(VK_RETURN), kUnserved, TCommandRule::None},
      {L"EvaluateAction", L"Tools", 0, kUnserved, TCommandRule::None},
      {L"EvaluateAndPasteAction", L"Tools", 0, kUnserved, TCommandRule::None},
      {L"EvaluateAndReplaceAction", L"Tools", 0, kUnserved, TCommandRule::None},
      {L"OpenColorDlgAction", L"Tools", 0, kUnserved, TCommandRule::None},
      {L"OpenCmdPromptAction", L"Tools", 0, kUnserved, TCommandRule::None},
      {L"ShowAbbreviationListAction", L"", 0, OnEditor(ShowAbbreviationList), TCommandRule::None},
      {L"ShowAbbreviationHintAction", L"", 0, kUnserved, TCommandRule::None},
      {L"ExpandAbbreviationAtCursorAction", L"", 0, kUnserved, TCommandRule::None},
      // Macro: each state asks MacroHoldsDocuments first, so a recording whose editor went ends there.
      {L"MacroQuickRecAction", L"Macro", CtrlShift('R'), OnWindow([](TMainForm& F) { F.MacroQuickRecActionExecute(nullptr); }),
       ByWindow([](TMainForm& F, TAction& A) { A.SetEnabled(!F.MacroHoldsDocuments() && F.IsMemoEditable()); })},
      {L"MacroStopAction", L"Macro", 0, OnWindow([](TMainForm& F) { F.MacroStopActionExecute(nullptr); }),
       ByWindow([](TMainForm& F, TAction& A) {
         // MacroHoldsDocuments has to be asked before FMacroRecording is read, because that call
         // may end a recording and so change the answer. Holding the documents is not enough on
         // its own: stopping is offered only while something is being recorded.
         A.SetEnabled(F.MacroHoldsDocuments() && F.FMacroRecording && F.IsMemoEditable());
       })},
      {L"MacroPlayAction", L"Macro", Ctrl('M'), OnWindow([](TMainForm& F) { F.MacroPlayActionExecute(nullptr); }),
       ByWindow([](TMainForm& F, TAction& A) {
         // May be null; the condition below takes care of that through the order of its parts.
         TQvMemo* memo = F.DocumentOf(nullptr);
         // The order of the operands matters: memo is used only after F.IsMemoEditable() has
         // answered true, and the holder's GetLoaded only after the holder was found not to be
         // null. An editor without a holder, or with one that has nothing loaded, leaves Play
         // disabled, and so does a macro that holds the documents at the moment.
         A.SetEnabled(!F.MacroHoldsDocuments() && F.IsMemoEditable() && memo->GetMacroHolder() &&
                      memo->GetMacroHolder()->GetLoaded());
       })},
      // Help
      {L"OpenHelpAction", L"Help", Key(VK_F1), kUnserved, TCommandRule::None},
      // Cursor: the keys an edit box of the window also uses
      {L"CursorHomeAction", L"Cursor", Key(VK_HOME), OnEditor([](TQvMemo& m) { m.acnHome(); }), kTyping},
      {L"CursorEndAction", L"Cursor", Key(VK_END), OnEditor([](TQvMemo& m) { m.acnEnd(); }), kTyping},
      {L"CursorDocHomeAction", L"Cursor", Ctrl(VK_HOME), OnEditor([](TQvMemo& m) { m.acnDocumentBeginning(); }),
       kTyping},
      {L"CursorDocEndAction", L"Cursor", Ctrl(VK_END), OnEditor([](TQvMemo& m) { m.acnDocumentEnd(); }), kTyping},
      {L"NextWordAction", L"Cursor", Ctrl(VK_RIGHT),
       OnEditor([](TQvMemo& m) { m.acnNextWord(CursorIgnoreSymbols(), CursorBeginOnly()); }), kTyping},
      {L"PreviousWordAction", L"Cursor", Ctrl(VK_LEFT),
       OnEditor([](TQvMemo& m) { m.acnPreviousWord(CursorIgnoreSymbols(), CursorBeginOnly()); }), kTyping},
      {L"SelectNextWordAction", L"Cursor", CtrlShift(VK_RIGHT),
       OnEditor([](TQvMemo& m) { m.acnSelectNextWord(CursorIgnoreSymbols(), CursorBeginOnly(), false); }), kTyping},
      {L"SelectPreviousWordAction", L"Cursor", CtrlShift(VK_LEFT),
       OnEditor([](TQvMemo& m) { m.acnSelectPreviousWord(CursorIgnoreSymbols(), CursorBeginOnly()); }), kTyping},
      // Folding: brackets fold and unfold the nearest fold (Ctrl) or region (Alt); the keypad keys
      // with Ctrl+Shift work on the whole document and on user folds. Folding the nested regions
      // is always enabled.
      {L"FoldNearestAction", L"Folding", CtrlShift(VK_OEM_4), OnEditor([](TQvMemo& m) { m.CloseNearestNode(); }),
       kEditable},
      {L"FoldNearestRegionAction", L"Folding", ShiftAlt(VK_OEM_4), OnEditor([](TQvMemo& m) { m.CloseNearestRegion(); }),
       kEditable},
      {L"FoldNestedAction", L"Folding", CtrlShift(VK_DIVIDE),
       OnEditor([](TQvMemo& m) { m.acnCloseCurrentNestedNodes(); }), kEditable},
      {L"FoldNestedRegionsAction", L"Folding", ShiftAlt(VK_DIVIDE),
       OnEditor([](TQvMemo& m) { m.acnCloseCurrentNestedRegions(); }), TCommandRule::None},
      {L"FoldFromSelectionAction", L"Folding", CtrlShift(VK_MULTIPLY),
       OnEditor([](TQvMemo& m) { m.acnAddSelectionFold(); }), kEditable},
      {L"RemoveSelectionFoldAction", L"Folding", ShiftAlt(VK_MULTIPLY),
       OnEditor([](TQvMemo& m) { m.acnRemoveSelectionFold(); }), kEditable},
      {L"FoldAllAction", L"Folding", CtrlShift(VK_SUBTRACT), OnEditor([](TQvMemo& m) { m.CloseAllNodes(); }),
       kEditable},
      {L"UnfoldNearestAction", L"Folding", CtrlShift(VK_OEM_6),
       OnEditor([](TQvMemo& m) { m.OpenNearestNode(-1, false); }), kEditable},
      {L"UnfoldNearestRegionAction", L"Folding", ShiftAlt(VK_OEM_6),
       OnEditor([](TQvMemo& m) { m.OpenNearestRegion(-1, false); }), kEditable},
      // The folds stay known: folding everything again needs no new pass over the document.
      {L"UnfoldAllAction", L"Folding", CtrlShift(VK_ADD), OnEditor([](TQvMemo& m) { m.OpenAllNodes(false, false); }),
       kEditable},
  };
  // The span points into the static array, which lives until the program ends, so callers may keep
  // it and need not copy the rows.
  return kRows;
}

// Sets the window's commands up in a fixed order: search engine, host, actions, and then the
// members that point to some of those actions. ActionList1 must exist beforehand, as it is
// dereferenced here, and the members assigned at the end are not valid for use until this has run.
void TMainForm::CreateCommands() {
  // Made before any action exists, since the handlers and states of the find rows go through
  // F.FSearch without testing it.
  FSearch = std::make_unique<TSearchEngine>();
  ConnectSearchEngine();
  TCommandHost host;
  // A function and not a stored pointer, because the current document changes with every tab
  // change; each call gives the one current at that time, or null. Like the next one it captures
  // this, so it may be called only while the window lives.
  host.Current = [this] { return DocumentOf(nullptr); };
  // Also counted afresh at each call, so opening or closing a tab needs no notice to the commands.
  host.Tabs = [this] { return GetPageCount(); };
  host.Window = this;
  // The table is shared, but the actions made from it belong to this window, with this window's
  // host behind them. The result is kept in a member because it is needed beyond this method.
  FCommandCheck = CreateCommandActions(this, *ActionList1, CommandRows(), host);
  // The window keeps these at hand: the idle cycle and the macro states update them.
  auto find = [this](const wchar_t* Name) { return dynamic_cast<TAction*>(FindComponent(Name)); };
  // The lookup goes by the row's name, so the string must match the table letter for letter; the
  // compiler cannot notice a mismatch. A name that is not found, or a component that is not a
  // TAction, gives a null pointer here and no exception. The lookups must follow
  // CreateCommandActions, before which there is nothing to find. Note that this member's name
  // differs from the name of its row.
  NewDocAction = find(L"NewAction");
  OpenAction = find(L"OpenAction");
  SaveAction = find(L"SaveAction");
  SaveAsAction = find(L"SaveAsAction");
  SaveAllAction = find(L"SaveAllAction");
  CloseAction = find(L"CloseAction");
  CloseAllAction = find(L"CloseAllAction");
  ExitAction = find(L"ExitAction");
  ReadOnlyAction = find(L"ReadOnlyAction");
  // The three macro actions have states that depend on one another: while a macro holds the
  // documents, recording and playing are disabled and only stopping can be enabled.
  MacroQuickRecAction = find(L"MacroQuickRecAction");
  MacroStopAction = find(L"MacroStopAction");
  MacroPlayAction = find(L"MacroPlayAction");
}

// Gives name, category and default shortcut of each command, in table order. It needs no window,
// because CommandRows is called on the class itself, so it can also serve before the first window
// has been made.
std::vector<std::tuple<std::wstring, std::wstring, TShortCut>> WindowCommandTable() {
  std::vector<std::tuple<std::wstring, std::wstring, TShortCut>> out;
  // Rows with an empty category, such as ShowAbbreviationListAction, are included, and a caller
  // that groups by category has to expect them. A shortcut of 0 means the command has none. The
  // second shortcut of a row is not passed on: CloseAction appears here with Ctrl+F4 only.
  for (const TCommandRow& row : TMainForm::CommandRows()) out.emplace_back(row.Name, row.Category, row.Key);
  return out;
}
