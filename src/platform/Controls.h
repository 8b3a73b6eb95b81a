#pragma once
// Controls: the one control base (TWinControl) every window of the program derives from, and
// the custom control (TCustomControl) that paints itself through a canvas.
//
// A control is a component with a window made on first use. Its bounds, visibility, colour,
// font, cursor and parent are kept in the object, so they can be set before the window exists
// and survive its re-creation. Children are laid out by their Align when the parent's size
// changes. Key and mouse messages reach the virtual handlers (KeyDown, KeyPress, KeyUp,
// MouseDown, MouseMove, MouseUp, DblClick, DoMouseWheel, MouseEnter, MouseLeave) with the shift
// state; the default handlers fire the matching On events. A control that handles messages
// itself overrides WndProc and passes the rest to the base.
//
// Nothing a handler raises leaves the window procedure: it reaches the application object's
// exception handler and the message answers 0.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Events.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Window.h"

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// A cursor by number: the system's shapes are negative, the program's own positive (see TScreen).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, wchar_t& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// WheelDelta in WHEEL_DELTA units (120 a notch, positive away from the user); MousePos in
// screen coordinates. Setting Handled stops the default handling.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, POINT MousePos, bool& Handled)>;

// The message a control performs on itself to be repainted whole (Invalidate).
constexpr UINT CM_INVALIDATE = 0xB034;
// A scroll bar control's report (WM_HSCROLL / WM_VSCROLL with the bar's window in lParam) goes
// to the bar's parent window; the parent passes it on to the control as these.
constexpr UINT CN_HSCROLL = 0xBC00 + WM_HSCROLL;
constexpr UINT CN_VSCROLL = 0xBC00 + WM_VSCROLL;

class TWinControl;

// In-process dragging of text or objects between controls of the program.
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// What is being dragged; by default the source control itself. A source may supply its own
// (OnStartDrag) to choose the drag cursor.
class TDragObject : public TObject {
 public:
  explicit TDragObject(TWinControl* AControl) : FControl(AControl) {}
  TWinControl* GetControl() const { return FControl; }
  // The cursor over a target that accepts (Accepted) or refuses the drop.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);

 private:
  TWinControl* FControl;
};

using TStartDragEvent = std::function<void(TObject* Sender, std::unique_ptr<TDragObject>& DragObject)>;
// Source is the control the drag started from.
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// Target is the control that took the drop, nullptr when the drag was cancelled or refused.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

class TWinControl : public TWindow {
 public:
  explicit TWinControl(TComponent* AOwner = nullptr);
  // Frees the window, takes the control off its parent (children are taken off too, not
  // freed: their owner frees them) and drops callbacks still queued for it.
  ~TWinControl() override;

  // ---- Parent and children ----
  TWinControl* GetParent() const { return FParent; }
  // A child window inside AParent (nullptr: none; a control without parent and without parent
  // window is a top-level window, see TCustomForm and TPopupWindow).
  void SetParent(TWinControl* AParent);
  // Makes the control a child of a window that is not a TWinControl (a host window of a test).
  void SetParentWindow(HWND Value);
  HWND GetParentWindow() const { return FParentWindow; }
  int GetControlCount() const { return static_cast<int>(FControls.size()); }
  TWinControl* GetControl(int Index) const { return FControls.at(static_cast<size_t>(Index)); }

  // ---- Bounds (pixels, in the parent's client coordinates) ----
  int GetLeft() const { return FLeft; }
  int GetTop() const { return FTop; }
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  RECT GetBoundsRect() const { return RECT{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  // The client area from (0, 0): the window's when it exists, else the bounds' size.
  RECT GetClientRect();
  int GetClientWidth() { return GetClientRect().right; }
  int GetClientHeight() { return GetClientRect().bottom; }
  POINT ClientToScreen(POINT P);
  POINT ScreenToClient(POINT P);
  TAlign GetAlign() const { return FAlign; }
  void SetAlign(TAlign Value);
  // Lays out the aligned children inside the client area (top and bottom first, then left and
  // right, then the client-aligned ones in what is left), in the order they were added.
  void Realign();

  // ---- State ----
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible.
  bool Showing() const;
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  int GetTag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  // ---- Focus ----
  bool CanFocus() const;
  bool Focused() const;
  void SetFocus();

  // ---- Look ----
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TFont& Font() { return *FFont; }
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  // ---- Painting ----
  // Repaints the whole control (performs CM_INVALIDATE); overrides may filter.
  virtual void Invalidate();
  void InvalidateRect(const RECT& Rect);
  // Paints the invalid parts now.
  void Update();
  void Repaint() {
    Invalidate();
    Update();
  }
  // Stops and restarts the window's redrawing (WM_SETREDRAW on this window only; the desktop
  // is never locked). Calls nest; the last UnlockDrawing invalidates the whole control.
  void LockDrawing();
  void UnlockDrawing();
  bool IsDrawingLocked() const { return FDrawingLock > 0; }

  // ---- Messages ----
  // Runs Msg through this control's WndProc directly (no window needed, no exception guard).
  LRESULT Perform(UINT Msg, WPARAM wParam = 0, LPARAM lParam = 0) { return WndProc(Msg, wParam, lParam); }
  // Runs Proc later on the GUI thread, unless this control is freed before.
  void QueueCall(std::function<void()> Proc);

  // ---- Dragging ----
  // Starts a drag from this control: at once (Immediate), or once the pointer has moved more
  // than Threshold pixels (-1: the system's drag distance) with the left button held. The drag
  // holds the mouse capture; Esc or losing the capture cancels it, releasing the button drops.
  void BeginDrag(bool Immediate, int Threshold = -1);
  // A drag from this control is pending or running.
  bool Dragging() const;
  // Ends this control's drag: on the target under the pointer (Drop) or cancelled.
  void EndDrag(bool Drop);

  // ---- Events ----
  void SetOnStartDrag(TStartDragEvent Value) { FOnStartDrag = std::move(Value); }
  void SetOnDragOver(TDragOverEvent Value) { FOnDragOver = std::move(Value); }
  void SetOnDragDrop(TDragDropEvent Value) { FOnDragDrop = std::move(Value); }
  void SetOnEndDrag(TEndDragEvent Value) { FOnEndDrag = std::move(Value); }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
  void SetOnKeyUp(TKeyEvent Value) { FOnKeyUp = std::move(Value); }
  void SetOnKeyPress(TKeyPressEvent Value) { FOnKeyPress = std::move(Value); }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
  void SetOnMouseWheel(TMouseWheelEvent Value) { FOnMouseWheel = std::move(Value); }
  void SetOnMouseEnter(TNotifyEvent Value) { FOnMouseEnter = std::move(Value); }
  void SetOnMouseLeave(TNotifyEvent Value) { FOnMouseLeave = std::move(Value); }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
  void SetOnEnter(TNotifyEvent Value) { FOnEnter = std::move(Value); }
  void SetOnExit(TNotifyEvent Value) { FOnExit = std::move(Value); }
  void SetOnResize(TNotifyEvent Value) { FOnResize = std::move(Value); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  // Dispatches input, focus, size, cursor and paint messages to the virtual handlers below;
  // everything else goes to DefaultHandler. Overrides handle their own messages first.
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(wchar_t& Key);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void Click();
  virtual void DblClick();
  // True when the wheel turn was handled (OnMouseWheel set Handled); otherwise the message goes
  // on to the parent as the system does.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void DoEnter();
  virtual void DoExit();
  // Drag callbacks: the source's DoStartDrag when the drag really starts, the target's DragOver
  // on every move over it (Accept starts True when OnDragOver is assigned, else False) and
  // DragDrop on the drop, the source's DoEndDrag at the end (also when cancelled, and for a
  // release before the drag started, with no target).
  virtual void DoStartDrag(std::unique_ptr<TDragObject>& DragObject);
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  virtual void Resize();
  // Paints the background (WM_ERASEBKGND): fills with Color. TCustomControl paints all itself.
  virtual bool EraseBackground(HDC DC);
  // The cursor shown over the client area (Cursor unless overridden).
  virtual TCursor GetCursorAt(int X, int Y) { return FCursor; }
  // Whether WM_KEYDOWN of Key should reach KeyDown also for Tab and the arrows (WM_GETDLGCODE).
  virtual UINT DialogCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  // Called after the window was made (children's windows follow).
  virtual void CreateWnd() {}
  // Whether the window is a top-level one (no parent); forms and popups say yes.
  virtual bool IsTopLevel() const { return false; }
  // How SetVisible shows the window: without activating it for children (and popups), with
  // activation for forms.
  virtual int ShowCommand() const { return SW_SHOWNA; }
  // The window whose leaving ends the pointer's stay (MouseLeave): this control's own, or the
  // system control that fills it.
  virtual HWND MouseTrackWindow() { return GetHandle(); }
  // Sends the bounds to the window when it exists and realigns the children.
  virtual void UpdateBounds();

 private:
  void InsertControl(TWinControl* AControl);
  void RemoveControl(TWinControl* AControl);
  void TrackMouse();
  bool HandleDragMessage(UINT Msg, WPARAM wParam, LPARAM lParam, LRESULT& Result);
  LRESULT HandleMouse(UINT Msg, WPARAM wParam, LPARAM lParam);

  TWinControl* FParent = nullptr;
  HWND FParentWindow = nullptr;
  std::vector<TWinControl*> FControls;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = TAlign::alNone;
  bool FVisible = true;
  bool FEnabled = true;
  bool FTabStop = false;
  bool FMouseInside = false;
  bool FAligning = false;
  int FTag = 0;
  int FDrawingLock = 0;
  TColor FColor = clBtnFace;
  TCursor FCursor = crDefault;
  std::unique_ptr<TFont> FFont;

  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TMouseEvent FOnMouseDown;
  TMouseEvent FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TMouseWheelEvent FOnMouseWheel;
  TNotifyEvent FOnMouseEnter;
  TNotifyEvent FOnMouseLeave;
  TNotifyEvent FOnClick;
  TNotifyEvent FOnDblClick;
  TNotifyEvent FOnEnter;
  TNotifyEvent FOnExit;
  TNotifyEvent FOnResize;
  TStartDragEvent FOnStartDrag;
  TDragOverEvent FOnDragOver;
  TDragDropEvent FOnDragDrop;
  TEndDragEvent FOnEndDrag;

  friend class TDragManager;
};

// The control of the program behind a window, or nullptr.
TWinControl* FindControl(HWND Wnd);

// A control that paints itself: WM_PAINT draws through Canvas into a back bitmap the size of the
// client area, which is then copied to the screen in one piece (no flicker). PaintTo draws the
// control into any bitmap without a window on screen, which is how tests look at its pixels.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner = nullptr);
  ~TCustomControl() override;

  // The canvas Paint draws on: the back bitmap's context during painting; outside painting a
  // context of the control's window (made on first use, kept until the window goes).
  TCanvas& Canvas();
  // Paints the whole control into Bitmap, sized to the client area first (or to the bounds
  // while there is no window).
  void PaintTo(TBitmap& Bitmap);
  bool GetDoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }

 protected:
  // Draws the control on Canvas; the default fills the client area with Color and fires OnPaint.
  virtual void Paint();
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  bool EraseBackground(HDC DC) override { return true; }

 private:
  class TControlCanvas;
  void PaintWindow(HDC DC, const RECT& Update);
  // Runs Paint with the canvas drawing on DC.
  void PaintOn(HDC DC);

  std::unique_ptr<TControlCanvas> FCanvas;
  std::unique_ptr<TBitmap> FBuffer;
  bool FDoubleBuffered = true;
  TNotifyEvent FOnPaint;
};
