// The editor's viewport: which part of the document the window shows, the font cell it is
// measured in, and the scroll bars' model of it. One place for the state every scroll, every
// frame and every caret placement reads; the editor owns one and keeps it current.
#pragma once

class TObject;

// One character cell of the current font, in pixels.
struct TCellSize {
  int W = 0;
  int H = 0;
};

struct TMemoViewport {
  int TopLine = 0;                   // first row shown
  int RealTopLine = 0;               // the same as a logical line
  TObject* TopLineObject = nullptr;  // the top row's attribute, to find the row again
  int PrevTopLine = 0;
  int LeftCol = 0, LastLeftCol = 0;  // first visible column
  TCellSize Cell;                    // the current font's cell
  // The scroll bars' models: position, range and page, and whether each bar is shown.
  int VScrollPos = 0, VScrollMax = 0, VScrollPage = 0;
  int HScrollPos = 0, HScrollMax = 0, HScrollPage = -1;
  bool VScrollVisible = false, HScrollVisible = false;
};
