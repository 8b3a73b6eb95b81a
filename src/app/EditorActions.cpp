#include "app/EditorActions.h"

#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "platform/ExtCtrls.h"
#include "platform/Math.h"
#include "platform/Win.h"

bool IsMemoEditable(const TQvMemo* Memo) {
  return Memo && !Memo->GetBinaryMode() && !Memo->GetHexView() && !Memo->GetSyncEdit();
}

namespace {

// When an editing command may run.
enum class TEnable {
  Editable,        // IsMemoEditable
  CanUndo,         // an editor whose undo list has a step back
  CanRedo,         // ... a step forward
  CopyWithFocus,   // an editor with a selection and the caret (no completion list over it)
  PasteWithFocus,  // an editor with text on the clipboard and the caret
  CanPaste,        // an editor with text on the clipboard
  EditableCopy,    // editable with a selection
  SyncEdit,        // an editor with a selection, or already in synchronised editing (to leave it)
  ColumnMode,      // editable and in column mode
};

struct TEditorCommand {
  const wchar_t* Name;
  const wchar_t* Category;
  TShortCut Key;
  TEnable Enable;
  void (*Run)(TQvMemo&);
};

bool Allowed(TEnable Rule, TQvMemo* M) {
  if (!M) return false;
  switch (Rule) {
    case TEnable::Editable: return IsMemoEditable(M);
    case TEnable::CanUndo: return M->CanUndo();
    case TEnable::CanRedo: return M->CanRedo();
    case TEnable::CopyWithFocus: return M->CanCopy() && M->HasFocus();
    case TEnable::PasteWithFocus: return M->CanPaste() && M->HasFocus();
    case TEnable::CanPaste: return M->CanPaste();
    case TEnable::EditableCopy: return IsMemoEditable(M) && M->CanCopy();
    case TEnable::SyncEdit: return M->CanCopy() || M->GetSyncEdit();
    case TEnable::ColumnMode: return IsMemoEditable(M) && M->GetColumnMode();
  }
  return false;
}

// The Delete command deletes what the editor's mode calls the selection.
void DeleteByMode(TQvMemo& M) {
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
  const bool before = M.GetSmartPaste();
  M.SetSmartPaste(true);
  try {
    M.PasteFromClipboard(false);
  } catch (...) {
    M.SetSmartPaste(before);
    throw;
  }
  M.SetSmartPaste(before);
}

constexpr TShortCut Ctrl(uint8_t Key) { return ShortCut(Key, scCtrl); }
constexpr TShortCut CtrlShift(uint8_t Key) { return ShortCut(Key, scCtrl | scShift); }

const TEditorCommand kEditorCommands[] = {
    {L"UndoAction", L"Edit", Ctrl('Z'), TEnable::CanUndo, [](TQvMemo& m) { m.Undo(); }},
    {L"RedoAction", L"Edit", CtrlShift('Z'), TEnable::CanRedo, [](TQvMemo& m) { m.Redo(); }},
    {L"CutAction", L"Edit", Ctrl('X'), TEnable::CopyWithFocus, [](TQvMemo& m) { m.CutToClipboard(); }},
    {L"CopyAction", L"Edit", Ctrl('C'), TEnable::CopyWithFocus, [](TQvMemo& m) { m.CopyToClipboard(); }},
    {L"PasteAction", L"Edit", Ctrl('V'), TEnable::PasteWithFocus, [](TQvMemo& m) { m.PasteFromClipboard(false); }},
    {L"SmartPasteAction", L"Edit", CtrlShift('V'), TEnable::CanPaste, SmartPaste},
    {L"DeleteAction", L"Edit", ShortCut(VK_DELETE, 0), TEnable::EditableCopy, DeleteByMode},
    {L"DupLineAction", L"Edit", Ctrl('L'), TEnable::Editable, [](TQvMemo& m) { m.DuplicateCurrentLine(); }},
    {L"DelLineAction", L"Edit", CtrlShift('L'), TEnable::Editable, [](TQvMemo& m) { m.DeleteCurrentLine(); }},
    {L"CompressLinesAction", L"Edit", 0, TEnable::Editable, [](TQvMemo& m) { m.acnCompressLines(false); }},
    {L"DeleteRedundantBlankLinesAction", L"Edit", 0, TEnable::Editable, [](TQvMemo& m) { m.acnCompressLines(true); }},
    {L"DeleteBlankLinesAction", L"Edit", 0, TEnable::Editable, [](TQvMemo& m) { m.acnDeleteBlankLines(); }},
    {L"DeleteDuplicateLinesAction", L"Edit", 0, TEnable::Editable, [](TQvMemo& m) { m.acnDeleteDuplicateLines(); }},
    {L"SelectAllAction", L"Edit", Ctrl('A'), TEnable::Editable, [](TQvMemo& m) { m.SelectAll(false); }},
    {L"ColumnModeAction", L"Edit", ShortCut('C', scAlt), TEnable::Editable,
     [](TQvMemo& m) { m.SetColumnMode(!m.GetColumnMode()); }},
    {L"SyncEditModeAction", L"Edit", 0, TEnable::SyncEdit,
     [](TQvMemo& m) {
       m.SetSyncEdit(!m.GetSyncEdit());
       m.DrawSyncBlock();
     }},
    {L"RefreshMemoAction", L"Edit", 0, TEnable::Editable,
     [](TQvMemo& m) {
       m.OpenAllNodes(false, true);
       m.CheckForNodes(0);
       m.Invalidate();
     }},
    {L"ClearAllBookmarksAction", L"Search", 0, TEnable::Editable, [](TQvMemo& m) { m.ClearBookmarks(false); }},
    {L"DeleteBookmarkedLinesAction", L"Search", 0, TEnable::Editable, [](TQvMemo& m) { m.acnDelBookmarkedLines(); }},
    {L"IndentAction", L"Format", CtrlShift('I'), TEnable::Editable, [](TQvMemo& m) { m.acnIndent(); }},
    {L"UnindentAction", L"Format", CtrlShift('U'), TEnable::Editable, [](TQvMemo& m) { m.acnUnIndent(); }},
    {L"ToggleCommentsAction", L"Format", Ctrl(VK_OEM_2), TEnable::Editable, [](TQvMemo& m) { m.ToggleCommentBlock(); }},
    {L"CapitalizeAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.acnCapitalize(); }},
    {L"UppercaseAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.acnUpperCase(); }},
    {L"LowercaseAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.acnLowerCase(); }},
    {L"InvertCaseAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.acnInvertCase(); }},
    {L"ColumnsClearAction", L"Edit", 0, TEnable::ColumnMode, [](TQvMemo& m) { m.acnColumnClear(); }},
    // Re-wrapping and aligning between column 0 and the editor's right margin.
    {L"ReformatParagraphAction", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnReformatParagraph(0, m.GetRightMargin(), false, false); }},
    {L"ReformatParagraphIndentAction", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnReformatParagraph(0, m.GetRightMargin(), true, false); }},
    {L"ReformatParagraphIndent2Action", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnReformatParagraph(0, m.GetRightMargin(), false, true); }},
    {L"ReformatBlockAction", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnReformatBlock(0, m.GetRightMargin(), false); }},
    {L"ReformatBlockIndentAction", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnReformatBlock(0, m.GetRightMargin(), true); }},
    {L"ReformatLeftAlignAction", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnBlockAlignLeft(0, m.GetRightMargin()); }},
    {L"ReformatRightAlignAction", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnBlockAlignRight(0, m.GetRightMargin()); }},
    {L"ReformatCenterAlignAction", L"Format", 0, TEnable::Editable,
     [](TQvMemo& m) { m.acnBlockAlignCenter(0, m.GetRightMargin()); }},
    {L"IndentByFoldAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.acnIndentByFold(); }},
};

}  // namespace

void CreateEditorActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current) {
  for (const TEditorCommand& command : kEditorCommands) {
    auto* action = new TAction(Owner);
    action->SetName(command.Name);
    action->SetCategory(command.Category);
    action->SetShortCut(command.Key);
    auto run = command.Run;
    action->SetOnExecute([Current, run](TObject*) {
      if (TQvMemo* memo = Current ? Current() : nullptr) run(*memo);
    });
    const TEnable rule = command.Enable;
    action->SetOnUpdate([Current, action, rule](TObject*) {
      TQvMemo* memo = Current ? Current() : nullptr;
      action->SetEnabled(Allowed(rule, memo));
      // The one switch among them shows the editor's mode.
      if (rule == TEnable::SyncEdit) action->SetChecked(memo && memo->GetSyncEdit());
    });
    List.AddAction(action);
  }
}

void CreateTextToolActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current) {
  struct TTool {
    const wchar_t* Name;
    void (*Run)(TQvMemo&);
  };
  static const TTool kTools[] = {
      {L"ConvertTabsToSpacesAction", [](TQvMemo& m) { m.acnConvertTabsToSpaces(false); }},
      {L"ConvertSpacesToTabsAction", [](TQvMemo& m) { m.acnConvertSpacesToTabs(false); }},
      {L"ConvertLeadingSpacesToTabsAction", [](TQvMemo& m) { m.acnConvertSpacesToTabs(true); }},
      {L"RemoveTrailingSpacesAction", [](TQvMemo& m) { m.acnRemoveTrailingWhiteSpaces(false); }},
      {L"SortAscAction", [](TQvMemo& m) { m.acnSortSelectedLines(false); }},
      {L"SortDescAction", [](TQvMemo& m) { m.acnSortSelectedLinesDesc(false); }},
      {L"SortAscNumAction", [](TQvMemo& m) { m.acnSortSelectedLinesNumeric(); }},
      {L"SortDescNumAction", [](TQvMemo& m) { m.acnSortSelectedLinesNumericDesc(); }},
      {L"SortUniqueAscAction", [](TQvMemo& m) { m.acnSortSelectedLines(true); }},
      {L"SortUniqueDescAction", [](TQvMemo& m) { m.acnSortSelectedLinesDesc(true); }},
  };
  for (const TTool& tool : kTools) {
    auto* action = new TAction(Owner);
    action->SetName(tool.Name);
    auto run = tool.Run;
    action->SetOnExecute([Current, run](TObject*) {
      if (TQvMemo* memo = Current ? Current() : nullptr) run(*memo);
    });
    action->SetOnUpdate([Current, action](TObject*) {
      TQvMemo* memo = Current ? Current() : nullptr;
      // Binary data has no lines to sort or blanks to convert; a read-only document keeps them
      // enabled, as every editing command, and the editor itself refuses the change.
      action->SetEnabled(IsMemoEditable(memo));
    });
    List.AddAction(action);
  }
}

namespace {

// When a caret, selection or line command may run.
enum class TCaretEnable {
  Editable,     // IsMemoEditable
  Typing,       // editable and the editor has the caret: keys an edit box of the window also uses
  Never,        // no handler: disabled
};

struct TCaretCommand {
  const wchar_t* Name;
  const wchar_t* Category;
  TShortCut Key;
  TCaretEnable Enable;
  void (*Run)(TQvMemo&);
};

// The word-movement and word-deletion settings, read at every execution.
bool EditorMiscBool(const wchar_t* Key) {
  return SettingsIni && SettingsIni->ReadBool(L"EditorMisc", Key, false);
}

bool CursorBeginOnly() { return EditorMiscBool(L"WordCursorBeginOnly"); }
bool CursorIgnoreSymbols() { return EditorMiscBool(L"WordCursorIgnoreSymbols"); }
bool DeleteIgnoreSymbols() { return EditorMiscBool(L"WordDeleteIgnoreSymbols"); }
bool DeleteBegin() { return EditorMiscBool(L"WordDeleteBegin"); }

constexpr TShortCut Key(uint8_t K, TShortCut Modifiers = 0) { return ShortCut(K, Modifiers); }

const TCaretCommand kCaretCommands[] = {
    // Edit
    {L"SplitLinesAction", L"Edit", Key('I', scCtrl), TCaretEnable::Editable, [](TQvMemo& m) { m.acnSplitLines(); }},
    {L"JoinLinesAction", L"Edit", Key('J', scCtrl), TCaretEnable::Editable, [](TQvMemo& m) { m.acnJoinLines(false); }},
    {L"MoveLineUpAction", L"Edit", Key(VK_F11, scShift), TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnMoveLinesUp(); }},
    {L"MoveLineDownAction", L"Edit", Key(VK_F12, scShift), TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnMoveLinesDown(); }},
    {L"SelectWordAction", L"Edit", Key('W', scShift | scAlt), TCaretEnable::Editable,
     [](TQvMemo& m) { m.AcnSelectCurrentWord(); }},
    {L"SelectBraceEnclosedAction", L"Edit", Key('B', scShift | scAlt), TCaretEnable::Editable,
     [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); }},
    {L"SelectBraceEnclosed2Action", L"Edit", Key('X', scShift | scAlt), TCaretEnable::Editable,
     [](TQvMemo& m) { m.AcnSelectBraceEnclosed(true); }},
    {L"SelectLineAction", L"Edit", Key('L', scShift | scAlt), TCaretEnable::Editable,
     [](TQvMemo& m) { m.AcnSelectCurrentLine(); }},
    {L"SelectParagraphAction", L"Edit", 0, TCaretEnable::Editable, [](TQvMemo& m) { m.acnSelectParagraph(); }},
    {L"SelectTagAction", L"Edit", 0, TCaretEnable::Editable, [](TQvMemo& m) { m.AcnSelectTag(true); }},
    {L"SelectToBeginOfLineAction", L"Edit", Key(VK_HOME, scShift), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnSelectToBOL(); }},
    {L"SelectToEndOfLineAction", L"Edit", Key(VK_END, scShift), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnSelectToEOL(); }},
    {L"SelectToBeginOfSentenceAction", L"Edit", 0, TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnSelectSentenceHome(); }},
    {L"SelectToEndOfSentenceAction", L"Edit", 0, TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnSelectSentenceEnd(); }},
    {L"SelectSentenceAction", L"Edit", 0, TCaretEnable::Editable, [](TQvMemo& m) { m.acnSelectSentence(); }},
    {L"SelectAllAboveAction", L"Edit", 0, TCaretEnable::Never, nullptr},
    {L"SelectAllBelowAction", L"Edit", 0, TCaretEnable::Never, nullptr},
    {L"SelectToBeginOfRowAction", L"Edit", 0, TCaretEnable::Never, nullptr},
    {L"SelectToEndOfRowAction", L"Edit", 0, TCaretEnable::Never, nullptr},
    {L"MultiAddAndFindNextAction", L"Edit", Key('D', scCtrl), TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnMultiSelectionAddWord(); }},
    {L"MultiSkipAndFindNextAction", L"Edit", Key(VK_F3, scCtrl), TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnMultiSelectionSkipWord(); }},
    {L"MultiUndoSelectionAction", L"Edit", Key('D', scCtrl | scShift), TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnMultiSelectionUndoAddWord(); }},
    {L"InsertModeAction", L"Edit", Key(VK_INSERT), TCaretEnable::Typing, [](TQvMemo& m) { m.acnInsert(); }},
    {L"DeleteWordAction", L"Edit", Key(VK_DELETE, scCtrl), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnDeleteWord(DeleteIgnoreSymbols(), DeleteBegin()); }},
    {L"DeletePreviousWordAction", L"Edit", Key(VK_BACK, scCtrl), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnDeletePreviousWord(DeleteIgnoreSymbols(), true); }},
    // Search
    {L"MatchingBracketAction", L"Search", Key(VK_OEM_PERIOD, scCtrl), TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnMatchingBrace(); }},
    {L"ToggleBookmarkAction", L"Search", Key(VK_F2, scCtrl), TCaretEnable::Editable, [](TQvMemo& m) { m.SetLinemark(); }},
    {L"NextBookmarkAction", L"Search", Key(VK_F2), TCaretEnable::Editable, [](TQvMemo& m) { m.NextBookmark(); }},
    {L"PreviousBookmarkAction", L"Search", Key(VK_F2, scShift), TCaretEnable::Editable,
     [](TQvMemo& m) { m.PreviousBookmark(); }},
    {L"BookmarksDuplicatedLinesAction", L"Search", 0, TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnBookmarkDuplicatedLines(); }},
    {L"CutBookmarkedLinesAction", L"Search", 0, TCaretEnable::Editable, [](TQvMemo& m) { m.acnCutBookmarkedLines(); }},
    {L"CopyBookmarkedLinesAction", L"Search", 0, TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnCopyBookmarkedLines(); }},
    {L"NextNodeAction", L"Search", 0, TCaretEnable::Editable, [](TQvMemo& m) { m.acnFindNextNode(); }},
    {L"PreviousNodeAction", L"Search", 0, TCaretEnable::Editable, [](TQvMemo& m) { m.acnFindPreviousNode(); }},
    {L"NextChangeAction", L"Search", 0, TCaretEnable::Editable, [](TQvMemo& m) { m.acnFindNextChangedLine(true); }},
    {L"PreviousChangeAction", L"Search", 0, TCaretEnable::Editable,
     [](TQvMemo& m) { m.acnFindPreviousChangedLine(true); }},
    // Cursor
    {L"CursorHomeAction", L"Cursor", Key(VK_HOME), TCaretEnable::Typing, [](TQvMemo& m) { m.acnHome(); }},
    {L"CursorEndAction", L"Cursor", Key(VK_END), TCaretEnable::Typing, [](TQvMemo& m) { m.acnEnd(); }},
    {L"CursorDocHomeAction", L"Cursor", Key(VK_HOME, scCtrl), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnDocumentBeginning(); }},
    {L"CursorDocEndAction", L"Cursor", Key(VK_END, scCtrl), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnDocumentEnd(); }},
    {L"NextWordAction", L"Cursor", Key(VK_RIGHT, scCtrl), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnNextWord(CursorIgnoreSymbols(), CursorBeginOnly()); }},
    {L"PreviousWordAction", L"Cursor", Key(VK_LEFT, scCtrl), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnPreviousWord(CursorIgnoreSymbols(), CursorBeginOnly()); }},
    {L"SelectNextWordAction", L"Cursor", Key(VK_RIGHT, scCtrl | scShift), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnSelectNextWord(CursorIgnoreSymbols(), CursorBeginOnly(), false); }},
    {L"SelectPreviousWordAction", L"Cursor", Key(VK_LEFT, scCtrl | scShift), TCaretEnable::Typing,
     [](TQvMemo& m) { m.acnSelectPreviousWord(CursorIgnoreSymbols(), CursorBeginOnly()); }},
};

}  // namespace

void CreateCaretActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current) {
  for (const TCaretCommand& command : kCaretCommands) {
    auto* action = new TAction(Owner);
    action->SetName(command.Name);
    action->SetCategory(command.Category);
    action->SetShortCut(command.Key);
    auto run = command.Run;
    if (run)
      action->SetOnExecute([Current, run](TObject*) {
        if (TQvMemo* memo = Current ? Current() : nullptr) run(*memo);
      });
    const TCaretEnable rule = command.Enable;
    action->SetOnUpdate([Current, action, rule](TObject*) {
      TQvMemo* memo = Current ? Current() : nullptr;
      bool enabled = false;
      if (rule == TCaretEnable::Editable) enabled = IsMemoEditable(memo);
      // A key an edit box of the window also uses belongs to the editor only while it has the
      // caret (and no completion list is open over it).
      if (rule == TCaretEnable::Typing) enabled = IsMemoEditable(memo) && memo->HasFocus();
      action->SetEnabled(enabled);
    });
    List.AddAction(action);
  }
}

namespace {

// The editor beside Panel on its tab sheet whose annotation bar it is; null once that editor
// is gone.
TQvMemo* EditorOfPanel(TObject* Panel) {
  auto* panel = dynamic_cast<TPanel*>(Panel);
  TWinControl* sheet = panel ? panel->GetParent() : nullptr;
  for (int i = 0; sheet && i < sheet->GetControlCount(); ++i)
    if (auto* memo = dynamic_cast<TQvMemo*>(sheet->GetControl(i)); memo && memo->GetAnnotationPanel() == panel)
      return memo;
  return nullptr;
}

}  // namespace

void ApplyAnnotationBar(TQvMemo& Memo, int PixelsPerInch) {
  const bool on = SettingsIni && SettingsIni->ReadBool(L"EditorMisc", L"ShowAnnotationBar", false);
  TPanel* panel = Memo.GetAnnotationPanel();
  TWinControl* sheet = Memo.GetParent();
  if (!on || !sheet) {
    if (panel) {
      Memo.SetAnnotationPanel(nullptr);
      delete panel;
    }
    return;
  }
  const int setting = SettingsIni->ReadInteger(L"EditorMisc", L"AnnotationBarWidth", 20);
  const int width = static_cast<int>(std::max<int64_t>(Round(setting * PixelsPerInch / 96.0), 1));
  if (!panel) {
    panel = new TPanel(sheet);  // the tab sheet owns it
    panel->SetShowCaption(false);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(Memo.GetBkColor());
    panel->SetOnPaint([](TObject* Sender) {
      if (TQvMemo* memo = EditorOfPanel(Sender)) memo->AnnotationBarPaint(Sender);
    });
    panel->SetOnClick([](TObject* Sender) {
      if (TQvMemo* memo = EditorOfPanel(Sender)) memo->AnnotationPanelBarClick(Sender);
    });
    panel->SetBounds(Memo.GetLeft() + Memo.GetWidth(), Memo.GetTop(), width, Memo.GetHeight());
    panel->SetParent(sheet);
    panel->SetAlign(TAlign::alRight);
    Memo.SetAnnotationPanel(panel);
  }
  panel->SetWidth(width);
}
