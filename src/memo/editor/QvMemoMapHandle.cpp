/*
 * Colour setters store state and request a repaint, which Paint answers by filling the client area
 * with the window colour and framing it.
 */
#include "memo/editor/QvMemoMapHandle.h"

#include "memo/editor/QvMemo.h"

TQvMemoMapHandleForm::TQvMemoMapHandleForm(TQvCustomMemo* AOwner) : TLayeredPopup(AOwner) {
  SetControl(AOwner);
  SetStayOnTop(false);
  SetColor(clWhite);
  SetAlphaBlendValue(80);
  SetTransparentColorValue(clWhite);
  SetBounds(0, 0, 0, 0);
  SetRunningWine(RunningWine());
}

void TQvMemoMapHandleForm::SetBackgroundColor(TColor Value) {
  // Kept even under Wine, where the window itself must stay white: another fill would not match
  // the transparent colour and would cover the map.
  FBackgroundColor = Value;
  if (!FRunningWine && GetColor() != Value) {
    SetColor(Value);
    if (HandleAllocated()) Invalidate();
  }
}

void TQvMemoMapHandleForm::SetBorderColor(TColor Value) {
  if (FBorderColor == Value) return;
  FBorderColor = Value;
  if (HandleAllocated()) Invalidate();
}

void TQvMemoMapHandleForm::SetRunningWine(bool Value) {
  FRunningWine = Value;
  if (Value) SetColor(clWhite);
  SetTransparentColor(Value);
}

void TQvMemoMapHandleForm::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(GetColor());
  c.FillRect(r);
  // The frame: a one-pixel outline over the whole client area.
  c.Brush().SetColor(FBorderColor);
  // Must follow the fill, which would paint over it; on Wine a white border would be cut out too.
  c.FrameRect(r);
}

void TQvMemoMapHandleForm::Resize() {
  TLayeredPopup::Resize();
  if (HandleAllocated()) Invalidate();
}
