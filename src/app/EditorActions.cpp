#include "app/EditorActions.h"

#include "memo/QvMemo.h"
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
    {L"IndentAction", L"Format", CtrlShift('I'), TEnable::Editable, [](TQvMemo& m) { m.IndentSelectedBlock(false); }},
    {L"UnindentAction", L"Format", CtrlShift('U'), TEnable::Editable,
     [](TQvMemo& m) { m.UnIndentSelectedBlock(false); }},
    {L"ToggleCommentsAction", L"Format", Ctrl(VK_OEM_2), TEnable::Editable, [](TQvMemo& m) { m.ToggleCommentBlock(); }},
    {L"CapitalizeAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.SelToCase(ctCapitalize); }},
    {L"UppercaseAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.SelToCase(ctUpper); }},
    {L"LowercaseAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.SelToCase(ctLower); }},
    {L"InvertCaseAction", L"Format", 0, TEnable::Editable, [](TQvMemo& m) { m.SelToCase(ctInvert); }},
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
      // Binary data has no lines to sort or blanks to convert.
      action->SetEnabled(IsMemoEditable(memo) && !memo->GetReadOnly());
    });
    List.AddAction(action);
  }
}
