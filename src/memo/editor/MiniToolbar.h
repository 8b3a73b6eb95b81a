#pragma once
// The mini tool bar: a small floating bar of twelve editing commands (clipboard, line moves,
// case, indentation, comments) that the editor shows near the pointer after a selection made
// with the mouse. It is a popup that never takes the focus, so the editor keeps the caret and
// the keys; its buttons are drawn by the bar itself and run their commands through the
// editor's IMiniToolbarCommands host (the main window), which the editor never includes.
//
// It closes by itself two seconds after it was shown unless the pointer enters it, and half a
// second after the pointer leaves it again; a key or a press in the editor closes it at once.
// Closing only hides it: the editor makes it once and reuses it. GUI thread only.
#include <string>

#include "platform/ComCtrls.h"
#include "platform/Forms.h"

class TQvCustomMemo;
class TTimer;
enum class TMiniToolbarCommand : uint8_t;

class TMiniToolbar : public TPopupWindow {
 public:
  explicit TMiniToolbar(TQvCustomMemo* AOwner);
  ~TMiniToolbar() override;

  // The button count, each button's command and its rectangle in the bar's client area, and
  // the button under a client point (-1: none). Two rows of six, a gap between the groups.
  static int ButtonCount();
  static TMiniToolbarCommand ButtonCommand(int Index);
  RECT ButtonRect(int Index) const;
  int ButtonAt(int X, int Y) const;
  // The tooltip of a button: the language text of section "Hints", or the built-in text.
  std::wstring ButtonHint(int Index) const;
  // The bar's size as it shows: the two rows and a frame.
  int BarWidth() const;
  int BarHeight() const;

  // Shows the bar at editor-client (Left, Top): the close timer starts at two seconds and the
  // pointer is watched. Shown again while it shows, it starts over.
  void ShowInEditor(int Left, int Top);
  // Hides the bar and stops both timers.
  void Close();
  // Runs the command of a button on the editor, as a click on it does.
  void Click(int Index);

  bool GetMouseOverForm() const { return FMouseOverForm; }
  TTimer* GetCloseTimer() const { return Timer1; }
  TTimer* GetInsideFormTimer() const { return InsideFormTimer; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeave() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Timer1Timer();
  void InsideFormTimerTimer();
  int Scaled(int Pixels) const;
  void SetHot(int Index);

  TQvCustomMemo* FMemo;
  TTimer* Timer1 = nullptr;           // closes the bar (2000 ms, then 500 ms after the pointer left)
  TTimer* InsideFormTimer = nullptr;  // follows the pointer (100 ms)
  bool FMouseOverForm = false;
  int FHot = -1;      // the button under the pointer
  int FPressed = -1;  // the button the left press began on
  int FPPI = 96;
  THintTip FTip;
};
