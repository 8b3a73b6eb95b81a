#pragma once
// Panning with the middle mouse button: a small mark at the point of the press stays on the
// screen while the control scrolls towards the pointer, faster the farther the pointer is from
// the mark. Only the directions whose scroll-bar style bit (WS_VSCROLL, WS_HSCROLL) the control
// carries are scrolled; the control receives WM_VSCROLL/WM_HSCROLL with SB_LINEDOWN, SB_LINEUP,
// SB_LINERIGHT or SB_LINELEFT, one message per row or column. Any button press, a key or the loss
// of the mouse capture ends the panning.
#include "platform/Forms.h"

class TTimer;

class TWheelPanning : public TPopupWindow {
 public:
  explicit TWheelPanning(TComponent* AOwner = nullptr);
  ~TWheelPanning() override;

  // Shows the mark centred on Origin (screen coordinates), captures the mouse and starts the
  // timer that scrolls AControl.
  void Start(TWinControl* AControl, POINT Origin);
  // Hides the mark, releases the capture and fires OnStop; nothing when not panning.
  void Stop();
  bool GetActive() const { return FActive; }
  POINT GetOrigin() const { return FOrigin; }
  void SetOnStop(TNotifyEvent Value) { FOnStop = std::move(Value); }

  // One timer tick: scrolls the control by the pointer's distance from the origin.
  void Step();

  // Pixels around the origin where the pointer does not scroll; the mark's size.
  static constexpr int DeadZone = 8;
  static constexpr int MarkSize = 2 * DeadZone + 1;
  // Pixels beyond the dead zone worth one row or column per tick.
  static constexpr int PixelsPerLine = 32;
  static constexpr uint32_t TickInterval = 30;

 protected:
  void Paint() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // Rows (or columns) for this tick along one axis, signed; keeps the remainder so that a slow
  // pointer still scrolls now and then.
  int Advance(int Distance, int& Remainder);
  void Scroll(UINT Msg, int Lines);
  static LRESULT CALLBACK KeyboardHook(int Code, WPARAM wParam, LPARAM lParam);

  TTimer* FTimer = nullptr;
  bool FActive = false;
  POINT FOrigin{0, 0};
  int FRemainderX = 0, FRemainderY = 0;
  HHOOK FHook = nullptr;
  TNotifyEvent FOnStop;
};
