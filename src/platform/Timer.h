#pragma once
// TTimer: fires OnTimer every Interval milliseconds on the GUI thread while Enabled.
// Every change of Enabled, Interval or OnTimer starts the countdown afresh, so disabling and
// enabling again (or setting a new interval) postpones the next firing by a full interval. A
// timer without OnTimer or with interval 0 does not run. Timers belong to the GUI thread.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Events.h"
#include "platform/Win.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner = nullptr);
  ~TTimer() override;

  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Stops and starts again: the interval counts afresh from now.
  void Restart() {
    SetEnabled(false);
    SetEnabled(true);
  }
  uint32_t GetInterval() const { return FInterval; }
  void SetInterval(uint32_t Value);
  const TNotifyEvent& GetOnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);

 protected:
  // Fires OnTimer; called on every expiry.
  virtual void Timer();

 private:
  void UpdateTimer();
  void StopSystemTimer() noexcept;
  static LRESULT CALLBACK TimerWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam);

  bool FEnabled = true;
  uint32_t FInterval = 1000;
  TNotifyEvent FOnTimer;
  UINT_PTR FTimerID = 0;  // the system timer now running, 0 for none
};
