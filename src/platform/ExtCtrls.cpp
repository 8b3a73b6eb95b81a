/*
 * Paints a caption panel and a geometric shape, and turns mouse drags on a splitter bar into a new
 * size for a neighbouring control. The setters of the panel and the shape store a value and
 * invalidate only when it changed; the drawing itself happens in Paint. The splitter carries its
 * state from MouseDown through MouseMove to MouseUp: the press records the start point and size,
 * moves compute from these, and the release ends the drag.
 */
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
    // BF_ADJUST shrinks r to the area inside the edge, so the caption below is laid out clear of
    // the bevel.
    DrawEdge(dc, &r, FBevelOuter == TBevelCut::bvRaised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  if (!FShowCaption || FCaptionText.empty()) return;
  c.Font().Assign(Font());
  c.Brush().SetStyle(TBrushStyle::bsClear);
  // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX lets an ampersand show as
  // itself.
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  format |= FAlignment == TAlignment::taCenter ? DT_CENTER : FAlignment == TAlignment::taRightJustify ? DT_RIGHT : DT_LEFT;
  DrawTextW(c.Lock(), FCaptionText.c_str(), static_cast<int>(FCaptionText.size()), &r, format);
}

// ---- TShape ----

TShape::TShape(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 65, 65);
  // Pen() and Brush() hand out references, so a change made through them bypasses the setters and
  // repaints only by these callbacks.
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
  // A square takes the shorter side and sits at the top left: 80 by 50 draws 50 by 50.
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

// ---- TSplitter --------------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 4, 4);
  SetAlign(TAlign::alBottom);
}

bool TSplitter::Vertical() const { return GetAlign() == TAlign::alLeft || GetAlign() == TAlign::alRight; }

TCursor TSplitter::GetCursorAt(int, int) { return Vertical() ? crHSplit : crVSplit; }

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || !FControl) return;
  FDragging = true;
  // Screen coordinates stay put while the bar moves along with the resized control; client ones
  // would shift under the pointer.
  FStart = ClientToScreen(POINT{X, Y});
  FStartSize = Vertical() ? FControl->GetWidth() : FControl->GetHeight();
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!FDragging || !FControl) return;
  const POINT p = ClientToScreen(POINT{X, Y});
  int delta = Vertical() ? p.x - FStart.x : p.y - FStart.y;
  // Moving towards the control makes it smaller.
  if (GetAlign() == TAlign::alBottom || GetAlign() == TAlign::alRight) delta = -delta;
  int room = 1 << 30;
  if (TWinControl* parent = GetParent()) {
    // What the parent's client area would keep: everything but the aligned controls on the
    // splitter's axis, the control itself counted at its new size.
    const RECT client = parent->GetClientRect();
    int fixed = 0;
    for (int i = 0; i < parent->GetControlCount(); ++i) {
      TWinControl* c = parent->GetControl(i);
      // The control being sized is left out because its new size is what the remaining room
      // limits.
      if (c == FControl || !c->GetVisible()) continue;
      const TAlign a = c->GetAlign();
      if (Vertical() ? (a == TAlign::alLeft || a == TAlign::alRight) : (a == TAlign::alTop || a == TAlign::alBottom))
        fixed += Vertical() ? c->GetWidth() : c->GetHeight();
    }
    // With a client height of 400, a 4-pixel splitter, a 20-pixel top bar and MinSize 30, room is
    // 346.
    room = (Vertical() ? client.right : client.bottom) - fixed - FMinSize;
  }
  // The outer max lets MinSize win when the room is smaller than that.
  const int size = std::max(FMinSize, std::min(FStartSize + delta, room));
  if (Vertical())
    FControl->SetWidth(size);
  else
    FControl->SetHeight(size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging || Button != TMouseButton::mbLeft) return;
  FDragging = false;
  if (FOnMoved) FOnMoved(this);
}
