#pragma once
// The window while a document is written. The line store reports how far its save has come (at
// least every tenth of a second); each report serves the window's paints, so that it never
// stands frozen over a long save, and with a name the status bar's simple mode shows the part
// written. Only paints are served: input, timers and posted messages wait for the end of the
// save, so nothing can change the document (or write it again) while its rows are being read.
// Short saves never report and leave the status bar alone.
#include <cstdint>
#include <string>

#include "memo/store/QvMemoStrings.h"

class TStatusBar;
class TWinControl;

// Paints Window and its children now, and the parts another window uncovered, while a long
// read or write holds the window's thread: only paints are served, nothing else.
void PaintWhileBusy(TWinControl& Window);

class TSaveProgress {
 public:
  // Window: the top window whose paints are served; Bar (may be null) shows "Saving" and the
  // part written when Name is not empty. Name empty: the paints alone (a silent copy).
  TSaveProgress(TWinControl& Window, TStatusBar* Bar, TQvMemoStrings& Lines, const std::wstring& Name);
  ~TSaveProgress();
  TSaveProgress(const TSaveProgress&) = delete;
  TSaveProgress& operator=(const TSaveProgress&) = delete;

  static std::wstring Text(const std::wstring& Name, int Percent);

 private:
  void Report(int64_t Row, int64_t Rows);

  TWinControl& FWindow;
  TStatusBar* FBar;
  TQvMemoStrings& FLines;
  TProgressEvent FPrevious;
  std::wstring FName;
  bool FShown = false;         // the status bar shows the save
  bool FSimpleBefore = false;  // its simple mode as it was
  std::wstring FTextBefore;
  int FPercent = -1;
  uint64_t FShownAt = 0;
};
