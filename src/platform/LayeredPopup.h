#pragma once
// A see-through popup over a control (the popup forms made with CreateNew and the alpha-blending
// and transparent-colour switches of a form): a TPopupWindow made layered, so that the system
// blends it with what lies below (AlphaBlendValue, 0..255) and, with TransparentColor on, lets
// the pixels of TransparentColorValue through entirely. It never takes the focus, and every
// mouse message it receives goes on to its control, in the control's client coordinates, as if
// the popup were a see-through part of the control (a press there gives the control the
// capture, so the drag that follows reaches it directly).
//
// Some systems blend no layered window (an X server without a compositor); there the
// transparent colour still cuts the window's shape. RunningWine tells whether the program runs
// on such a system's Windows layer, so that callers can choose a look that survives that.
#include "platform/Forms.h"
#include "platform/Graphics.h"

class TLayeredPopup : public TPopupWindow {
 public:
  explicit TLayeredPopup(TComponent* AOwner = nullptr);

  int GetAlphaBlendValue() const { return FAlpha; }
  void SetAlphaBlendValue(int Value);
  bool GetTransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(bool Value);
  TColor GetTransparentColorValue() const { return FTransparentColorValue; }
  void SetTransparentColorValue(TColor Value);

  // Whether the program runs on Wine (answered once).
  static bool RunningWine();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ApplyLayer();

  int FAlpha = 255;
  bool FTransparentColor = false;
  TColor FTransparentColorValue = clWhite;
};
