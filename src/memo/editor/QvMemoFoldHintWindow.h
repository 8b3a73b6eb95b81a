#pragma once
// The fold preview's window: a borderless popup under a closed fold's head row showing the rows
// the fold hides, or a given text. It never takes the focus (keys and the wheel over it go to
// the editor, as for every popup of the editor). The editor fills its lines and colours and
// places it (QvMemo.FoldHint.cpp); the window only paints them.
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/Graphics.h"

class TQvCustomMemo;

class TQvFoldHintWindow : public TPopupWindow {
 public:
  explicit TQvFoldHintWindow(TQvCustomMemo* AOwner);

  TColor ColorBk = clWhite;
  TColor ColorText = clBlack;
  TColor ColorBorder = clSystemColor | COLOR_ACTIVEBORDER;
  std::vector<std::wstring> list;  // the lines shown
  bool Active = false;             // kept for the host; the window does not read it

  // The height of "Tg" in the window's font, the unit of its line pitch.
  int TextHeight();

 protected:
  void Paint() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
};
