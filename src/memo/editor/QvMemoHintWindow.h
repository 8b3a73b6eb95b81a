#pragma once
// The editor's hint window: the signature of the call being typed with the current parameter in
// bold (layouts 1, 2 and 4), and the multi-line description of a word or completion entry with a
// header, a body and a code part (layout 10). One window per editor, made with it; it never
// takes the focus, so keys typed while it shows go on to the text.
#include <string>

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/StringList.h"

class TQvCustomMemo;

class TQvHintWindow : public TPopupWindow {
 public:
  explicit TQvHintWindow(TQvCustomMemo* AOwner);
  ~TQvHintWindow() override;

  // Places the window at (Left, Top) of the editor's client area, W x H pixels, and shows it
  // without activating it.
  void ShowInEditor(int Left, int Top, int W, int H);
  void Hide() { SetVisible(false); }

  int FCodeStart = -1;       // first line of the code part of a description; -1: none
  bool FTextHint = false;    // description laid out as text: lines without the 4-pixel spacing
  TColor FColorHeaderBk = clBtnFace, FColorHeaderText = clBlack;  // header (and frame)
  TColor FColorBodyBk = clWindow, FColorBodyText = clBlack;
  TColor FColorCodeBk = clWindow, FColorCodeText = clBlack;
  int FHeaderNr = 1;         // header lines of a description (at least 1)
  int maxIndex = 0;          // the longest entry of list
  std::wstring part1, part2, part3;  // the signature cut around the current parameter
  TStringList list;          // one signature, or one line of a description, per entry
  uint8_t Active = 0;        // layout: 1 part1 bold, 2 part2 bold, 4 nothing bold, 10 description

  // The height of one line of text in the window's font ("T,g_`" measured).
  int LineHeight();
  // The width the signature's first line takes as painted (its bold part measured in bold, the
  // gaps between the parts included), without the margins.
  int SignatureWidth();
  // The width of Text in the window's font.
  int TextWidth(const std::wstring& Text);

 protected:
  void Paint() override;
  // A click on the hint hands the focus back to the editor.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TQvCustomMemo* FMemo;
};
