/*
 * Copies the hint and mini tool bar switches from the ini to an editor, and turns a mini tool bar
 * command into an action name that the window's callback runs. The host keeps no editor: it asks
 * for the current one at each command.
 */
#include "app/EditorHints.h"

#include "common/QvIniFiles.h"

namespace {

constexpr wchar_t kEditorMisc[] = L"EditorMisc";

}  // namespace

void ApplyHintSettings(TQvCustomMemo& Memo, TCustomIniFile& Ini) {
  Memo.SetEnableCodeHint(Ini.ReadBool(kEditorMisc, L"EnableCodeHint", true));
  Memo.SetShowCodeHintBelow(Ini.ReadBool(kEditorMisc, L"ShowCodeHintBelow", false));
  Memo.SetEnableParamHint(Ini.ReadBool(kEditorMisc, L"EnableParamHint", true));
  Memo.SetShowParamHintBelow(Ini.ReadBool(kEditorMisc, L"ShowParamHintBelow", true));
  Memo.SetEnableColorHint(Ini.ReadBool(kEditorMisc, L"EnableColorHint", true));
  Memo.SetEnableImageHint(Ini.ReadBool(kEditorMisc, L"EnableImageHint", true));
  const bool miniToolbar = Ini.ReadBool(kEditorMisc, L"ShowMiniToolbar", true);
  Memo.SetShowMiniToolbar(miniToolbar);
  // Switched off, a bar that shows now goes too.
  if (!miniToolbar) Memo.CloseMiniToolbar();
}

// Two names differ from their command: Outdent runs UnindentAction and ToggleComment runs
// ToggleCommentsAction. A value outside the enumeration ends in the empty name below.
const wchar_t* MiniToolbarActionName(TMiniToolbarCommand Command) {
  switch (Command) {
    case TMiniToolbarCommand::Cut: return L"CutAction";
    case TMiniToolbarCommand::Copy: return L"CopyAction";
    case TMiniToolbarCommand::Paste: return L"PasteAction";
    case TMiniToolbarCommand::Delete: return L"DeleteAction";
    case TMiniToolbarCommand::MoveLineUp: return L"MoveLineUpAction";
    case TMiniToolbarCommand::MoveLineDown: return L"MoveLineDownAction";
    case TMiniToolbarCommand::Uppercase: return L"UppercaseAction";
    case TMiniToolbarCommand::Lowercase: return L"LowercaseAction";
    case TMiniToolbarCommand::Capitalize: return L"CapitalizeAction";
    case TMiniToolbarCommand::Indent: return L"IndentAction";
    case TMiniToolbarCommand::Outdent: return L"UnindentAction";
    case TMiniToolbarCommand::ToggleComment: return L"ToggleCommentsAction";
  }
  return L"";
}

TMiniToolbarHost::TMiniToolbarHost(std::function<TQvMemo*()> Current, TRunAction Run)
    : FCurrent(std::move(Current)), FRun(std::move(Run)) {}

void TMiniToolbarHost::RunMiniToolbarCommand(TMiniToolbarCommand Command) {
  TQvMemo* memo = FCurrent ? FCurrent() : nullptr;
  // An editor that is being closed gets no command, and without a callback nothing happens.
  // Whether Run knew the name is not looked at.
  if (!memo || memo->GetClosing() || !FRun) return;
  FRun(MiniToolbarActionName(Command), *memo);
}
