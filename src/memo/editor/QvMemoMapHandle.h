#pragma once
// The document map's page handle: a see-through frame over the map's band of the rows the
// editor shows. It is translucent (alpha 80 over its background colour) where the system blends
// layered windows; on Wine, where an X server without a compositor blends nothing, its inside is
// white and cut out by the transparent colour, leaving the frame alone. It never takes the focus,
// and the mouse over it reaches the editor as over the map itself (TLayeredPopup), so the band
// can be pressed and dragged through it.
#include "platform/LayeredPopup.h"

class TQvCustomMemo;

class TQvMemoMapHandleForm : public TLayeredPopup {
 public:
  explicit TQvMemoMapHandleForm(TQvCustomMemo* AOwner);

  TColor GetBackgroundColor() const { return FBackgroundColor; }
  // Stores the colour and colours the window, except while RunningWine is set.
  void SetBackgroundColor(TColor Value);
  TColor GetBorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  bool GetRunningWine() const { return FRunningWine; }
  // Set: the window turns white and its white becomes the transparent colour.
  void SetRunningWine(bool Value);

 protected:
  void Paint() override;
  // The frame runs along the whole client edge: a window that shrinks has it drawn again, which
  // the system asks for only where a window grows.
  void Resize() override;

 private:
  TColor FBackgroundColor = clWhite;
  TColor FBorderColor = clBlue;
  bool FRunningWine = false;
};
