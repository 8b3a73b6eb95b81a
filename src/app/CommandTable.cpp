#include "app/CommandTable.h"

#include <set>

#include "app/EditorActions.h"
#include "app/KeyboardShortcuts.h"
#include "memo/editor/QvMemo.h"
#include "platform/Win.h"

namespace {

// Names are one name whatever the letter case of their ASCII letters, as the owner of the
// actions compares them.
std::wstring NameKey(const wchar_t* Name) {
  std::wstring key = Name;
  for (wchar_t& c : key)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return key;
}

}  // namespace

TCommandCheck CheckCommandTable(std::span<const TCommandRow> Rows) {
  TCommandCheck check;
  std::set<std::wstring> seen, reported;
  for (const TCommandRow& row : Rows) {
    if (!seen.insert(NameKey(row.Name)).second) {
      if (reported.insert(NameKey(row.Name)).second) check.Duplicates.push_back(row.Name);
      continue;
    }
    if (!row.Run.Served()) check.Unserved.push_back(row.Name);
  }
  return check;
}

void ApplyCommandRule(TCommandRule Rule, TQvMemo* M, int Tabs, TAction& Action) {
  switch (Rule) {
    case TCommandRule::None:
    case TCommandRule::Window: return;
    case TCommandRule::Always: Action.SetEnabled(true); return;
    case TCommandRule::Tabs: Action.SetEnabled(Tabs > 0); return;
    default: break;
  }
  bool enabled = false;
  if (M) switch (Rule) {
      case TCommandRule::Editable: enabled = IsMemoEditable(M); break;
      // A key an edit box of the window also uses belongs to the editor only while it has the
      // caret (and no completion list is open over it).
      case TCommandRule::Typing: enabled = IsMemoEditable(M) && M->HasFocus(); break;
      case TCommandRule::CanUndo: enabled = M->CanUndo(); break;
      case TCommandRule::CanRedo: enabled = M->CanRedo(); break;
      case TCommandRule::CopyWithFocus: enabled = M->CanCopy() && M->HasFocus(); break;
      case TCommandRule::PasteWithFocus: enabled = M->CanPaste() && M->HasFocus(); break;
      case TCommandRule::CanPaste: enabled = M->CanPaste(); break;
      case TCommandRule::EditableCopy: enabled = IsMemoEditable(M) && M->CanCopy(); break;
      case TCommandRule::SyncEdit: enabled = M->CanCopy() || M->GetSyncEdit(); break;
      case TCommandRule::ColumnMode: enabled = IsMemoEditable(M) && M->GetColumnMode(); break;
      default: break;
    }
  Action.SetEnabled(enabled);
  // The one switch among them shows the editor's mode.
  if (Rule == TCommandRule::SyncEdit) Action.SetChecked(M && M->GetSyncEdit());
}

TCommandCheck CreateCommandActions(TComponent* Owner, TActionList& List, std::span<const TCommandRow> Rows,
                                   const TCommandHost& Host) {
  TCommandCheck check = CheckCommandTable(Rows);
  std::set<std::wstring> made;
  for (const TCommandRow& row : Rows) {
    // A second row of a name would make a second component of that name, which the owner refuses.
    if (!made.insert(NameKey(row.Name)).second) continue;
    auto* action = new TAction(Owner);
    action->SetName(row.Name);
    action->SetCategory(row.Category);
    action->SetShortCut(row.Key);
    if (row.SecondKey) action->SecondaryShortCuts().push_back({row.SecondKey, TextToShortCutEx(row.SecondKey)});
    const TCommandRun run = row.Run;
    if (run.Editor)
      action->SetOnExecute([Current = Host.Current, run](TObject*) {
        if (TQvMemo* memo = Current ? Current() : nullptr) run.Editor(*memo);
      });
    else if (run.Window && Host.Window)
      action->SetOnExecute([Window = Host.Window, run](TObject*) { run.Window(*Window); });
    const TCommandUpdate update = row.Update;
    if (update.Rule == TCommandRule::Window) {
      if (update.Window && Host.Window)
        action->SetOnUpdate(
            [Window = Host.Window, update](TObject* Sender) { update.Window(*Window, *static_cast<TAction*>(Sender)); });
    } else if (update.Rule != TCommandRule::None) {
      action->SetOnUpdate([Host, update](TObject* Sender) {
        TQvMemo* memo = Host.Current ? Host.Current() : nullptr;
        ApplyCommandRule(update.Rule, memo, Host.Tabs ? Host.Tabs() : 0, *static_cast<TAction*>(Sender));
      });
    }
    List.AddAction(action);
  }
  // The rows still without a handler are what the window shows disabled.
  std::wstring log = L"Commands: " + std::to_wstring(made.size()) + L" made, " +
                     std::to_wstring(check.Unserved.size()) + L" without a handler";
  for (const std::wstring& name : check.Unserved) log += L" " + name;
  for (const std::wstring& name : check.Duplicates) log += L"; duplicate " + name;
  log += L"\n";
  OutputDebugStringW(log.c_str());
  return check;
}
