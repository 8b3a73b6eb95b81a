#pragma once
// Standard controls the editor places on itself: the scroll bar and the owner-drawn list box.
#include <functional>
#include <memory>

#include "platform/Controls.h"
#include "platform/StringList.h"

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

// An owner-drawn list box with rows of one height: Items holds the rows' texts with their
// objects (not owned), TopIndex is the first row shown, ItemIndex the selected row (-1 none).
// The control draws each visible row through DrawItem; a click selects a row, the wheel moves
// TopIndex. Changes to Items repaint, once per update bracket (BeginUpdate / EndUpdate), and
// keep TopIndex and ItemIndex inside the rows.
class TListBox : public TCustomControl {
 public:
  explicit TListBox(TComponent* AOwner = nullptr);
  ~TListBox() override;

  TStringList& GetItems() { return *FItems; }
  const TStringList& GetItems() const { return *FItems; }
  int GetCount() const { return FItems->GetCount(); }
  int GetItemIndex() const { return FItemIndex; }
  // Clamped to -1 .. Count - 1; the row is scrolled into view.
  void SetItemIndex(int Value);
  int GetTopIndex() const { return FTopIndex; }
  // Clamped to 0 .. Count - 1 (0 when empty).
  void SetTopIndex(int Value);
  int GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  void BeginUpdate() { FItems->BeginUpdate(); }
  void EndUpdate() { FItems->EndUpdate(); }
  // The rows that fit the client area (at least 1).
  int VisibleRows() const;
  // Sender, row, its rectangle, whether it is selected.
  using TDrawItemEvent = std::function<void(TObject* Sender, int Index, const RECT& Rect, bool bSelected)>;
  void SetOnDrawItem(TDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }

 protected:
  // Draws row Index in Rect: OnDrawItem when assigned, else the text on the selection colours.
  virtual void DrawItem(int Index, const RECT& Rect, bool bSelected);
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override;

 private:
  void ItemsChanged();

  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int FTopIndex = 0;
  int FItemHeight = 16;
  TDrawItemEvent FOnDrawItem;
  TNotifyEvent FOnClick;
};
