#pragma once
// The main window's side of an editor's hints and small popups: the hint switches an editor
// takes from the settings, and the host that runs the mini tool bar's commands. The bar's
// commands are the window's actions of the same names, run on the window's current editor even
// while the action shows disabled (the editor itself refuses what its state forbids); nothing
// happens while no editor is current.
#include <functional>

#include "memo/editor/QvMemo.h"

class TCustomIniFile;

// [EditorMisc] EnableCodeHint, ShowCodeHintBelow, EnableParamHint, ShowParamHintBelow,
// EnableColorHint, EnableImageHint and ShowMiniToolbar onto the editor (all on by default but
// ShowCodeHintBelow).
void ApplyHintSettings(TQvCustomMemo& Memo, TCustomIniFile& Ini);

// The name of the window's action a mini tool bar command runs ("CutAction", ...).
const wchar_t* MiniToolbarActionName(TMiniToolbarCommand Command);

class TMiniToolbarHost : public IMiniToolbarCommands {
 public:
  // Current gives the window's current editor (null: none); Run runs a named action's editor
  // routine on it and answers whether the name was found.
  using TRunAction = std::function<bool(const wchar_t* ActionName, TQvMemo& Memo)>;
  TMiniToolbarHost(std::function<TQvMemo*()> Current, TRunAction Run);
  void RunMiniToolbarCommand(TMiniToolbarCommand Command) override;

 private:
  std::function<TQvMemo*()> FCurrent;
  TRunAction FRun;
};
