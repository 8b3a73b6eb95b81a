/*
 * Keeps the alpha and colour-key settings in fields and hands them to the system through
 * ApplyLayer, which does nothing while there is no handle. The setters can therefore run before
 * the window exists, and CreateWnd applies the stored values afterwards. Mouse messages are
 * redirected to the control; other messages take the base class's path.
 */
#include "platform/LayeredPopup.h"

#include <algorithm>

#include "platform/Controls.h"

TLayeredPopup::TLayeredPopup(TComponent* AOwner) : TPopupWindow(AOwner) {}

bool TLayeredPopup::RunningWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and the one of Windows does not, so its presence is the
    // answer.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

void TLayeredPopup::SetAlphaBlendValue(int Value) {
  FAlpha = std::clamp(Value, 0, 255);
  ApplyLayer();
}

void TLayeredPopup::SetTransparentColor(bool Value) {
  FTransparentColor = Value;
  ApplyLayer();
}

void TLayeredPopup::SetTransparentColorValue(TColor Value) {
  FTransparentColorValue = Value;
  ApplyLayer();
}

void TLayeredPopup::CreateParams(TCreateParams& Params) {
  TPopupWindow::CreateParams(Params);
  Params.ClassStyle &= ~static_cast<UINT>(CS_DROPSHADOW);  // a frame over a control casts no shadow
  Params.ExStyle |= WS_EX_LAYERED;
}

void TLayeredPopup::CreateWnd() {
  TPopupWindow::CreateWnd();
  // A layered window stays invisible until its attributes are set, so this call is needed even
  // with the defaults.
  ApplyLayer();
}

void TLayeredPopup::ApplyLayer() {
  if (!HandleAllocated()) return;
  DWORD flags = LWA_ALPHA;
  if (FTransparentColor) flags |= LWA_COLORKEY;
  SetLayeredWindowAttributes(GetHandle(), static_cast<COLORREF>(ColorToRGB(FTransparentColorValue)),
                             static_cast<BYTE>(FAlpha), flags);
}

LRESULT TLayeredPopup::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
      TWinControl* control = GetControl();
      if (!control || !control->HandleAllocated()) break;
      // The point through the screen into the control's client area.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ClientToScreen(GetHandle(), &p);
      ::ScreenToClient(control->GetHandle(), &p);
      // Negative coordinates survive the 16-bit packing: x = -3 travels as 0xFFFD and reads as -3
      // again.
      return SendMessageW(control->GetHandle(), Msg, wParam,
                          MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x)), static_cast<WORD>(static_cast<short>(p.y))));
    }
    default:
      break;
  }
  return TPopupWindow::WndProc(Msg, wParam, lParam);
}
