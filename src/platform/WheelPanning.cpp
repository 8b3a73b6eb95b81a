#include "platform/WheelPanning.h"

#include <cstdlib>

#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"

namespace {

// The panning now running on the GUI thread: the keyboard hook reaches it through this.
TWheelPanning* ActivePanning = nullptr;

}  // namespace

TWheelPanning::TWheelPanning(TComponent* AOwner) : TPopupWindow(AOwner) {
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(TickInterval);
  FTimer->SetOnTimer([this](TObject*) { Step(); });
}

TWheelPanning::~TWheelPanning() {
  // No OnStop from the destructor: its owner may be half gone.
  FOnStop = nullptr;
  Stop();
}

void TWheelPanning::Start(TWinControl* AControl, POINT Origin) {
  Stop();
  if (!AControl) return;
  // A second panning elsewhere ends the first: one capture, one hook.
  if (ActivePanning) ActivePanning->Stop();
  SetControl(AControl);
  FOrigin = Origin;
  FRemainderX = 0;
  FRemainderY = 0;
  ShowAt(Origin.x - DeadZone, Origin.y - DeadZone, MarkSize, MarkSize);
  FActive = true;
  ActivePanning = this;
  // The focus stays in the control, so its keys are watched here.
  FHook = SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, GetCurrentThreadId());
  SetCapture(GetHandle());
  FTimer->SetEnabled(true);
}

void TWheelPanning::Stop() {
  if (!FActive) return;
  // Cleared first: releasing the capture comes back here through WM_CAPTURECHANGED.
  FActive = false;
  if (ActivePanning == this) ActivePanning = nullptr;
  FTimer->SetEnabled(false);
  if (FHook) UnhookWindowsHookEx(FHook);
  FHook = nullptr;
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  if (HandleAllocated()) ShowWindow(GetHandle(), SW_HIDE);
  SetVisible(false);
  if (FOnStop) FOnStop(this);
}

int TWheelPanning::Advance(int Distance, int& Remainder) {
  const int beyond = std::abs(Distance) - DeadZone;
  if (beyond <= 0) {
    Remainder = 0;
    return 0;
  }
  Remainder += beyond;
  const int lines = Remainder / PixelsPerLine;
  Remainder %= PixelsPerLine;
  return Distance < 0 ? -lines : lines;
}

void TWheelPanning::Scroll(UINT Msg, int Lines) {
  TWinControl* control = GetControl();
  if (!control || !control->HandleAllocated()) return;
  const WPARAM code = Msg == WM_VSCROLL ? (Lines > 0 ? SB_LINEDOWN : SB_LINEUP) : (Lines > 0 ? SB_LINERIGHT : SB_LINELEFT);
  for (int i = std::abs(Lines); i > 0 && FActive; --i) SendMessageW(control->GetHandle(), Msg, code, 0);
}

void TWheelPanning::Step() {
  if (!FActive) return;
  TWinControl* control = GetControl();
  if (!control || !control->HandleAllocated()) {
    Stop();
    return;
  }
  const POINT p = Input().GetCursorPos();
  const LONG_PTR style = GetWindowLongPtrW(control->GetHandle(), GWL_STYLE);
  const int rows = (style & WS_VSCROLL) ? Advance(p.y - FOrigin.y, FRemainderY) : 0;
  const int cols = (style & WS_HSCROLL) ? Advance(p.x - FOrigin.x, FRemainderX) : 0;
  if (rows != 0) Scroll(WM_VSCROLL, rows);
  if (cols != 0) Scroll(WM_HSCROLL, cols);
}

void TWheelPanning::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Brush().SetColor(clWhite);
  c.FillRect(r);
  c.Brush().SetColor(clGray);
  c.FrameRect(r);
  // The origin: a dot in the middle.
  const int mid = MarkSize / 2;
  c.Brush().SetColor(clBlack);
  c.FillRect(RECT{mid - 1, mid - 1, mid + 2, mid + 2});
}

LRESULT TWheelPanning::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The press or key that ends the panning does nothing else.
      if (FActive) {
        Stop();
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      // Not passed on: the control's release would give up the capture, and the release of the
      // middle button that started the panning must leave it running.
      if (FActive) return 0;
      break;
    case WM_CAPTURECHANGED:
      Stop();
      break;
    default:
      break;
  }
  return TPopupWindow::WndProc(Msg, wParam, lParam);
}

LRESULT CALLBACK TWheelPanning::KeyboardHook(int Code, WPARAM wParam, LPARAM lParam) {
  // Bit 31 clear: a key going down. That key ends the panning and goes no further.
  if (Code == HC_ACTION && ActivePanning && !(lParam & (LPARAM(1) << 31))) {
    ActivePanning->Stop();
    return 1;
  }
  return CallNextHookEx(nullptr, Code, wParam, lParam);
}
