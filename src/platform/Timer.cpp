#include "platform/Timer.h"

#include <unordered_map>

#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Thread.h"

namespace {

// All timers share one hidden window. Each start of a timer takes a new system timer id, never
// used again, so a WM_TIMER left in the queue by a stopped or restarted timer finds no timer and
// is ignored. Created on first use and never freed: timers freed during program exit still
// unregister.
struct TTimerWindow {
  HWND Wnd = nullptr;
  UINT_PTR NextID = 1;
  std::unordered_map<UINT_PTR, TTimer*> Timers;
};

TTimerWindow& Timers() {
  static TTimerWindow* state = new TTimerWindow();
  return *state;
}

const wchar_t kTimerWindowClass[] = L"TTimerWindow";

}  // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  StopSystemTimer();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

void TTimer::StopSystemTimer() noexcept {
  if (!FTimerID) return;
  TTimerWindow& t = Timers();
  KillTimer(t.Wnd, FTimerID);
  t.Timers.erase(FTimerID);
  FTimerID = 0;
}

void TTimer::UpdateTimer() {
  StopSystemTimer();
  if (FInterval == 0 || !FEnabled || !FOnTimer) return;
  // WM_TIMER arrives only on the thread of the timer window, which must be the GUI thread.
  if (!TThread::IsMainThread()) throw EInvalidOperation(L"Timers run only on the GUI thread");
  TTimerWindow& t = Timers();
  if (!t.Wnd) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(inst, kTimerWindowClass, &wc)) {
      wc = WNDCLASSEXW{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &TTimer::TimerWndProc;
      wc.hInstance = inst;
      wc.lpszClassName = kTimerWindowClass;
      RegisterClassExW(&wc);
    }
    t.Wnd = CreateWindowExW(0, kTimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  }
  UINT_PTR id = t.NextID++;
  if (!t.Wnd || !SetTimer(t.Wnd, id, FInterval, nullptr)) throw EOutOfResources(L"No timer is available");
  t.Timers[id] = this;
  FTimerID = id;
}

LRESULT CALLBACK TTimer::TimerWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg != WM_TIMER) return DefWindowProcW(Wnd, Msg, wParam, lParam);
  TTimerWindow& t = Timers();
  auto it = t.Timers.find(static_cast<UINT_PTR>(wParam));
  if (it == t.Timers.end()) {
    KillTimer(Wnd, static_cast<UINT_PTR>(wParam));
    return 0;
  }
  TTimer* timer = it->second;
  // The handler may stop, restart or free its timer; nothing touches it afterwards.
  return GuardWndProc([timer] {
    timer->Timer();
    return LRESULT(0);
  });
}
