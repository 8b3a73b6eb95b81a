#pragma once
// Standard controls the editor places on itself: the scroll bar.
#include <functional>

#include "platform/Controls.h"

enum class TScrollBarKind { sbHorizontal, sbVertical };
enum class TScrollCode {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,  // the thumb was let go
  scTrack,     // the thumb is being dragged
  scTop,
  scBottom,
  scEndScroll
};

// Sender, the code of the user's action and the position it leads to (the handler may change it).
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll bar control of its own (not the window's built-in bars). The user's actions reach
// OnScroll with the position they lead to (line: SmallChange, page: LargeChange, thumb: the
// thumb's position), then the bar moves there; every change of Position fires OnChange.
// PageSize -1 means no page (a thumb of the system's minimum size).
class TScrollBar : public TWinControl {
 public:
  explicit TScrollBar(TComponent* AOwner = nullptr);
  ~TScrollBar() override;

  TScrollBarKind GetKind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int GetMin() const { return FMin; }
  void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
  int GetMax() const { return FMax; }
  void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
  int GetPosition() const { return FPosition; }
  // Clamped to Min .. Max; fires OnChange when the position changes.
  void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
  int GetPageSize() const { return FPageSize; }
  void SetPageSize(int Value);
  int GetSmallChange() const { return FSmallChange; }
  void SetSmallChange(int Value) { FSmallChange = Value; }
  int GetLargeChange() const { return FLargeChange; }
  void SetLargeChange(int Value) { FLargeChange = Value; }
  // Sets position and range together (Max below Min becomes Min).
  void SetParams(int APosition, int AMin, int AMax);

  void SetOnScroll(TScrollEvent Value) { FOnScroll = std::move(Value); }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  void CreateWnd() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
  virtual void Change();
  bool EraseBackground(HDC DC) override { return true; }
  HWND MouseTrackWindow() override { return FBar ? FBar : GetHandle(); }

 private:
  void UpdateScrollInfo();
  void HandleScroll(WORD Code);
  static LRESULT CALLBACK BarSubclassProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR Id,
                                          DWORD_PTR Data);

  HWND FBar = nullptr;  // the system's scroll bar inside this control's window
  TScrollBarKind FKind = TScrollBarKind::sbHorizontal;
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FPageSize = 0;
  int FSmallChange = 1;
  int FLargeChange = 1;
  TScrollEvent FOnScroll;
  TNotifyEvent FOnChange;
};
