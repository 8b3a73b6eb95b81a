#pragma once
// The window's commands as one table: each row gives a command's name (also its key in the
// shortcut file), category, default shortcut, what it runs and when it is enabled. The actions of
// the window's action list are made from it in its order. A row whose command no part of the
// program serves yet has no handler: its action exists (the menus and the shortcut file know it)
// and shows disabled. The table is checked as the actions are made: a name given twice makes one
// action (the first row's), and the rows without a handler are listed, so that what is still
// disabled can be read from the check's result.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/ActnList.h"

class TMainForm;
class TQvMemo;

// What a command runs: an editor routine on the window's current editor (nothing without one),
// or a routine of the window. Neither: nothing serves the command yet.
struct TCommandRun {
  void (*Editor)(TQvMemo&) = nullptr;
  void (*Window)(TMainForm&) = nullptr;
  bool Served() const { return Editor || Window; }
};
constexpr TCommandRun OnEditor(void (*Run)(TQvMemo&)) { return {Run, nullptr}; }
constexpr TCommandRun OnWindow(void (*Run)(TMainForm&)) { return {nullptr, Run}; }
constexpr TCommandRun kUnserved{};

// When a command may run.
enum class TCommandRule : uint8_t {
  None,            // no update rule: the action keeps its state (enabled while it has a handler)
  Always,          // enabled
  Tabs,            // a tab is open
  Editable,        // IsMemoEditable of the current editor
  Typing,          // editable and the editor has the caret: keys an edit box of the window also uses
  CanUndo,         // an editor whose undo list has a step back
  CanRedo,         // ... a step forward
  CopyWithFocus,   // an editor with a selection and the caret (no completion list over it)
  PasteWithFocus,  // an editor with text on the clipboard and the caret
  CanPaste,        // an editor with text on the clipboard
  EditableCopy,    // editable with a selection
  SyncEdit,        // an editor with a selection, or in synchronised editing (to leave it); checked in it
  ColumnMode,      // editable and in column mode
  Window,          // the window's own rule sets the action's state
};

struct TCommandUpdate {
  constexpr TCommandUpdate(TCommandRule Value) : Rule(Value) {}
  TCommandRule Rule = TCommandRule::None;
  void (*Window)(TMainForm&, TAction&) = nullptr;
};
constexpr TCommandUpdate ByWindow(void (*Update)(TMainForm&, TAction&)) {
  TCommandUpdate update(TCommandRule::Window);
  update.Window = Update;
  return update;
}

struct TCommandRow {
  const wchar_t* Name;
  const wchar_t* Category;
  TShortCut Key;  // 0: none
  TCommandRun Run;
  TCommandUpdate Update;
  const wchar_t* SecondKey = nullptr;  // the text of a second shortcut, or none
};

struct TCommandCheck {
  std::vector<std::wstring> Duplicates;  // names that more than one row gives, each once
  std::vector<std::wstring> Unserved;    // rows without a handler, in table order
};

TCommandCheck CheckCommandTable(std::span<const TCommandRow> Rows);

// What the actions ask as they run and update.
struct TCommandHost {
  std::function<TQvMemo*()> Current;  // the current editor, or null
  std::function<int()> Tabs;          // the number of open tabs
  TMainForm* Window = nullptr;        // for the rows that run or update through the window
};

// The enabled state (and for synchronised editing the checked state) that Rule gives Action.
void ApplyCommandRule(TCommandRule Rule, TQvMemo* Memo, int Tabs, TAction& Action);

// Makes one action per row, owned by Owner and added to List, and returns the table's check;
// its findings also go to the debug output.
TCommandCheck CreateCommandActions(TComponent* Owner, TActionList& List, std::span<const TCommandRow> Rows,
                                   const TCommandHost& Host);
