#pragma once
// TTaskDialog: the system's task dialog (TaskDialogIndirect of the common controls, version 6)
// with buttons of the caller's own, no icon and no common buttons. The answer is the id of the
// button pressed; 0 when the dialog could not be shown (a system without task dialogs) or was
// closed without a button.
//
// With a prompt answerer installed (Dialogs.h) the question goes to the answerer as a
// pkTaskDialog request (Caption, Text and the dialog itself); its answer is the button's id.
#include <string>
#include <vector>

#include "platform/Win.h"

class TTaskDialog {
 public:
  struct TButton {
    int Id = 0;
    std::wstring Caption;
  };

  void SetTitle(const std::wstring& Value) { FTitle = Value; }
  const std::wstring& GetTitle() const { return FTitle; }
  void SetText(const std::wstring& Value) { FText = Value; }
  const std::wstring& GetText() const { return FText; }
  void AddButton(int Id, const std::wstring& Caption) { FButtons.push_back({Id, Caption}); }
  const std::vector<TButton>& GetButtons() const { return FButtons; }
  // The id of the button that Enter presses; the first button when 0.
  void SetDefaultButton(int Id) { FDefaultButton = Id; }

  int Execute(HWND Owner);

 private:
  std::wstring FTitle;
  std::wstring FText;
  std::vector<TButton> FButtons;
  int FDefaultButton = 0;
};
