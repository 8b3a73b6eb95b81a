#include "platform/ExtCtrls.h"

#include <algorithm>

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetCaption(const std::wstring& Value) {
  if (Value == FCaptionText) return;
  FCaptionText = Value;
  Invalidate();
}

void TPanel::SetShowCaption(bool Value) {
  if (Value == FShowCaption) return;
  FShowCaption = Value;
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  Invalidate();
}

void TPanel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TPanel::Paint() {
  TCanvas& c = Canvas();
  RECT r = GetClientRect();
  // The background, then what an owner draws (OnPaint), then the bevel and the caption.
  TCustomControl::Paint();
  if (FBevelOuter != TBevelCut::bvNone) {
    HDC dc = c.Lock();
    DrawEdge(dc, &r, FBevelOuter == TBevelCut::bvRaised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  if (!FShowCaption || FCaptionText.empty()) return;
  c.Font().Assign(Font());
  c.Brush().SetStyle(TBrushStyle::bsClear);
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  format |= FAlignment == TAlignment::taCenter ? DT_CENTER : FAlignment == TAlignment::taRightJustify ? DT_RIGHT : DT_LEFT;
  DrawTextW(c.Lock(), FCaptionText.c_str(), static_cast<int>(FCaptionText.size()), &r, format);
}

// ---- TShape ----

TShape::TShape(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 65, 65);
  FPen.SetOnChange([this](TObject*) { Invalidate(); });
  FBrush.SetOnChange([this](TObject*) { Invalidate(); });
}

void TShape::SetShape(TShapeType Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas& c = Canvas();
  RECT r = GetClientRect();
  // Behind a clear brush lies the parent's colour (a window cannot show what is under it).
  c.Brush().SetColor(GetParent() ? GetParent()->GetColor() : GetColor());
  c.FillRect(r);
  c.Pen().Assign(FPen);
  c.Brush().Assign(FBrush);
  int w = r.right, h = r.bottom;
  if (FShape == TShapeType::stSquare) w = h = std::min(w, h);
  switch (FShape) {
    case TShapeType::stEllipse:
      Ellipse(c.Lock(), 0, 0, w, h);
      break;
    case TShapeType::stRoundRect: {
      int corner = std::min(w, h) / 4;
      RoundRect(c.Lock(), 0, 0, w, h, corner, corner);
      break;
    }
    default:
      c.Rectangle(0, 0, w, h);
      break;
  }
}

LRESULT TShape::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_NCHITTEST) return HTTRANSPARENT;
  return TCustomControl::WndProc(Msg, wParam, lParam);
}
