/*
 * Wraps windows of the system as controls with a parent, bounds, events and drag and drop, and
 * adds a variant that paints itself through a canvas. Messages reach WndProc, which first offers
 * them to a running drag and then turns them into the virtual handlers, whose base versions call
 * the assigned events. Position and size live in fields that work without a window; once a window
 * exists, WM_WINDOWPOSCHANGED writes its real bounds back into them. A map from window to control,
 * filled on WM_CREATE and emptied on WM_NCDESTROY, lets drags and scroll bar reports find the
 * control behind a handle.
 */
#include "platform/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Forms.h"
#include "platform/Thread.h"

namespace {

// The windows of the program's controls, for FindControl (the GUI thread's only).
std::unordered_map<HWND, TWinControl*>& ControlWindows() {
  // Allocated once and left allocated, so a control destroyed while the program's statics go down
  // can still take its window out of the map.
  static auto* map = new std::unordered_map<HWND, TWinControl*>();
  return *map;
}

}  // namespace

// Gives nullptr for a window that is not in the map, such as one of another program or one whose
// WM_CREATE failed.
TWinControl* FindControl(HWND Wnd) {
  auto& map = ControlWindows();
  auto it = map.find(Wnd);
  return it == map.end() ? nullptr : it->second;
}

// ---- Dragging ----

TCursor TDragObject::GetDragCursor(bool Accepted, int X, int Y) {
  return Accepted ? crDrag : crNoDrop;
}

// The one drag of the GUI thread: its source holds the mouse capture and sees every move.
class TDragManager {
 public:
  static TDragManager& Get() {
    static TDragManager manager;
    return manager;
  }

  // Not null from Begin until Finish or Forget, so a press that has not yet moved far enough
  // already counts as a drag; Started tells the two stages apart.
  TWinControl* Source = nullptr;
  TWinControl* Target = nullptr;
  // Empty until StartNow, which lets the source's start handler supply one and falls back to a
  // plain TDragObject.
  std::unique_ptr<TDragObject> Object;
  POINT Start{0, 0};
  int Threshold = 5;
  bool Started = false;
  bool Accepted = false;

  void Begin(TWinControl* ASource, bool Immediate, int AThreshold) {
    if (Source) Cancel();
    Source = ASource;
    Target = nullptr;
    Object.reset();
    Started = false;
    Accepted = false;
    Start = Input().GetCursorPos();
    // A negative threshold means the system's drag distance, but at least 5: with -1 and a system
    // value of 4 the drag starts after more than 5 pixels.
    Threshold = AThreshold >= 0 ? AThreshold : std::max(GetSystemMetrics(SM_CXDRAG), 5);
    if (GetCapture() != Source->GetHandle()) SetCapture(Source->GetHandle());
    if (Immediate) StartNow();
  }

  void StartNow() {
    Started = true;
    Source->DoStartDrag(Object);
    if (!Object) Object = std::make_unique<TDragObject>(Source);
  }

  void Move(POINT Pos) {
    if (!Started) {
      // Either axis is enough, and the distance must exceed the threshold: with 5, a move of 5
      // pixels keeps waiting and one of 6 starts the drag.
      if (std::abs(Pos.x - Start.x) <= Threshold && std::abs(Pos.y - Start.y) <= Threshold) return;
      StartNow();
      // The start handler may have ended the drag through EndDrag, which clears Source.
      if (!Source) return;
    }
    TWinControl* over = FindControl(WindowFromPoint(Pos));
    // The old target hears its leave before the new one hears its enter. A window that is no
    // control of ours gives no target, and Accepted then stays false.
    if (over != Target) {
      if (Target) Over(Target, Pos, TDragState::dsDragLeave);
      Target = over;
      Accepted = false;
      if (Target) Accepted = Over(Target, Pos, TDragState::dsDragEnter);
    } else if (Target) {
      Accepted = Over(Target, Pos, TDragState::dsDragMove);
    }
    // The DragOver handlers may have ended the drag, so both pointers are tested again before the
    // cursor is chosen. The position is in the target's client coordinates, or in screen
    // coordinates without a target.
    if (Object && Source) {
      POINT p = Target ? Target->ScreenToClient(Pos) : Pos;
      ::SetCursor(::Screen->GetCursors(Object->GetDragCursor(Accepted, p.x, p.y)));
    }
  }

  bool Over(TWinControl* ATarget, POINT Pos, TDragState State) {
    POINT p = ATarget->ScreenToClient(Pos);
    bool accept = false;
    ATarget->DragOver(Source, p.x, p.y, State, accept);
    return accept;
  }

  // Ends the drag; the drop goes to the target when Drop and the target accepted.
  void Finish(bool Drop) {
    TWinControl* source = Source;
    if (!source) return;
    POINT screen = Input().GetCursorPos();
    bool started = Started;
    TWinControl* target = Target;
    // The target is asked once more at the place of the release, so the drop depends on its answer
    // there and not on the last move.
    if (started && Drop && target) Accepted = Over(target, screen, TDragState::dsDragMove);
    bool dropped = started && Drop && target && Accepted;
    // The state is cleared before the capture is released and before the drop, leave and end
    // handlers run. ReleaseCapture sends WM_CAPTURECHANGED to the source at once, and
    // HandleDragMessage would cancel the drag a second time if Source were still set.
    Source = nullptr;
    Target = nullptr;
    Started = false;
    if (GetCapture() == source->GetHandle()) ReleaseCapture();
    if (started && target && !dropped) Leave(source, target, screen);
    POINT p = screen;
    if (dropped) {
      p = target->ScreenToClient(screen);
      target->DragDrop(source, p.x, p.y);
    }
    // Taken out of the member but kept alive until the source has heard DoEndDrag; a drag begun in
    // that handler starts with an object of its own.
    std::unique_ptr<TDragObject> object = std::move(Object);
    // A release before the drag started is a click: the source hears that it ended on nothing.
    if (started || Drop) source->DoEndDrag(dropped ? target : nullptr, p.x, p.y);
  }

  // Before the threshold is passed this ends the drag without calling a drag event; after it the
  // target hears dsDragLeave and the source hears DoEndDrag with no target.
  void Cancel() { Finish(false); }

  // The target the drag leaves without a drop hears dsDragLeave.
  void Leave(TWinControl* ASource, TWinControl* ATarget, POINT Pos) {
    // The source comes as a parameter because Finish has already cleared the member that Over
    // would pass on.
    POINT p = ATarget->ScreenToClient(Pos);
    bool accept = false;
    ATarget->DragOver(ASource, p.x, p.y, TDragState::dsDragLeave, accept);
  }

  // A control that goes away leaves the drag.
  void Forget(TWinControl* Control) {
    // No event goes out here, unlike in Finish, because the control is in the middle of its
    // destructor.
    if (Target == Control) Target = nullptr;
    if (Source == Control) {
      Source = nullptr;
      Target = nullptr;
      Started = false;
      Object.reset();
    }
  }
};

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TWindow(AOwner), FFont(std::make_unique<TFont>()) {}

// Queued calls and the drag go first, since both refer to this control. Child controls are not
// freed here, as freeing is the business of their owner; they only lose their parent pointer, so
// that their own destructors do not call RemoveControl on a control that is gone.
TWinControl::~TWinControl() {
  TThread::RemoveQueuedEvents(this);
  TDragManager::Get().Forget(this);
  // The window goes while this class's handlers still answer its last messages.
  DestroyHandle();
  for (TWinControl* child : FControls) child->FParent = nullptr;
  FControls.clear();
  if (FParent) FParent->RemoveControl(this);
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
  TWindow::Notification(AComponent, Operation);
}

void TWinControl::InsertControl(TWinControl* AControl) {
  FControls.push_back(AControl);
}

// Changes only the list and the layout of the remaining children; the caller resets the control's
// FParent.
void TWinControl::RemoveControl(TWinControl* AControl) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  Realign();
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // A cycle would keep the walks up the parent chain, as in Showing and CanFocus, from ever
  // ending.
  for (TWinControl* p = AParent; p; p = p->FParent)
    if (p == this) throw EInvalidOperation(L"A control cannot be its own parent");
  if (FParent) FParent->RemoveControl(this);
  FParent = AParent;
  FParentWindow = nullptr;
  // An existing window moves along only when the new parent has one. Otherwise it is destroyed,
  // and the parent's WM_CREATE makes a new one later if the control is visible.
  if (HandleAllocated()) {
    if (FParent && FParent->HandleAllocated())
      ::SetParent(GetHandle(), FParent->GetHandle());
    else
      DestroyHandle();
  }
  if (FParent) {
    FParent->InsertControl(this);
    FParent->Realign();
    if (FParent->HandleAllocated() && FVisible) GetHandle();
  }
}

// A control hangs either under a parent control or under a bare window handle, so setting one
// clears the other. A null Value destroys the window.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent) {
    FParent->RemoveControl(this);
    FParent = nullptr;
  }
  FParentWindow = Value;
  if (HandleAllocated()) {
    if (Value)
      ::SetParent(GetHandle(), Value);
    else
      DestroyHandle();
  }
}

void TWinControl::CreateParams(TCreateParams& Params) {
  TWindow::CreateParams(Params);
  Params.WinClassName = L"TWinControl";
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  if (IsTopLevel()) return;
  // Asking for the parent's handle makes the parent's window if needed, and so on up the chain.
  // The visible and enabled flags set before there was a window take effect through the styles
  // below.
  HWND parent = FParent ? FParent->GetHandle() : FParentWindow;
  if (!parent) throw EInvalidOperation(L"Control '" + GetName() + L"' has no parent window");
  Params.WndParent = parent;
  Params.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (FVisible) Params.Style |= WS_VISIBLE;
  if (!FEnabled) Params.Style |= WS_DISABLED;
}

// Negative sizes count as 0, and unchanged bounds end here. An aligned control that changes its
// own bounds makes the parent lay out again; when the call comes from the parent's Realign,
// FAligning stops that second round.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool resized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  UpdateBounds();
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
  if (resized && !HandleAllocated()) Resize();  // with a window, WM_WINDOWPOSCHANGED reports it
}

void TWinControl::UpdateBounds() {
  // With a window the children are laid out by the WM_WINDOWPOSCHANGED that SetWindowPos brings;
  // without one nothing would report the change, so it is done directly.
  if (HandleAllocated())
    SetWindowPos(GetHandle(), nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  else
    Realign();
}

RECT TWinControl::GetClientRect() {
  // Without a window the full bounds stand in for the client area, as there is no frame to
  // subtract yet.
  RECT r{0, 0, FWidth, FHeight};
  if (HandleAllocated()) ::GetClientRect(GetHandle(), &r);
  return r;
}

POINT TWinControl::ClientToScreen(POINT P) {
  ::ClientToScreen(GetHandle(), &P);
  return P;
}

POINT TWinControl::ScreenToClient(POINT P) {
  ::ScreenToClient(GetHandle(), &P);
  return P;
}

void TWinControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  if (FParent) FParent->Realign();
}

// Each pass cuts its controls off the rectangle left by the ones before, in list order. In a
// client area of 200 x 100, a top bar 20 high gets 0,0 200 x 20, a left bar 50 wide gets 0,20 50 x
// 80, and a client control gets 50,20 150 x 80. Client controls do not shrink the rectangle, so
// several of them cover each other. FAligning turns away the calls that come back from SetBounds.
void TWinControl::Realign() {
  if (FAligning || FControls.empty()) return;
  FAligning = true;
  RECT r = GetClientRect();
  auto place = [](TWinControl* c, int l, int t, int w, int h) { c->SetBounds(l, t, w, h); };
  // Top and bottom bars take the whole width; left and right bars the height left between them.
  for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (TWinControl* c : FControls) {
      if (c->FAlign != pass || !c->FVisible) continue;
      int w = std::max<int>(r.right - r.left, 0), h = std::max<int>(r.bottom - r.top, 0);
      switch (pass) {
        case TAlign::alTop:
          place(c, r.left, r.top, w, c->FHeight);
          // Read after placing, since WM_WINDOWPOSCHANGED may have stored a height other than the
          // one asked for.
          r.top += c->FHeight;
          break;
        case TAlign::alBottom:
          place(c, r.left, r.bottom - c->FHeight, w, c->FHeight);
          r.bottom -= c->FHeight;
          break;
        case TAlign::alLeft:
          place(c, r.left, r.top, c->FWidth, h);
          r.left += c->FWidth;
          break;
        case TAlign::alRight:
          place(c, r.right - c->FWidth, r.top, c->FWidth, h);
          r.right -= c->FWidth;
          break;
        default:
          place(c, r.left, r.top, w, h);
          break;
      }
    }
  }
  FAligning = false;
}

// Showing a control makes its window if it has none, but only when the parent has a window or the
// control is top level; otherwise the flag waits for the parent's WM_CREATE. The parent lays out
// again because hidden controls take no room.
void TWinControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (HandleAllocated())
    ShowWindow(GetHandle(), Value ? ShowCommand() : SW_HIDE);
  else if (Value && ((FParent && FParent->HandleAllocated()) || IsTopLevel()))
    ShowWindow(GetHandle(), ShowCommand());
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}

bool TWinControl::Showing() const {
  for (const TWinControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TWinControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (HandleAllocated()) EnableWindow(GetHandle(), Value);
}

bool TWinControl::CanFocus() const {
  for (const TWinControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

bool TWinControl::Focused() const {
  // The allocation test comes first so that the question alone does not create a window.
  return HandleAllocated() && ::GetFocus() == const_cast<TWinControl*>(this)->GetHandle();
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
  ::SetFocus(GetHandle());
}

void TWinControl::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Invalidate();
}

void TWinControl::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  // A cursor over the control changes at once, not at the next mouse move.
  if (HandleAllocated()) {
    POINT p = Input().GetCursorPos();
    // The message runs through WndProc, so the screen-wide cursor still takes precedence over the
    // new one.
    if (WindowFromPoint(p) == GetHandle()) SendMessageW(GetHandle(), WM_SETCURSOR, WPARAM(GetHandle()), HTCLIENT);
  }
}

void TWinControl::Invalidate() {
  // Sent as a message so that a WndProc override can see or replace the repaint.
  if (HandleAllocated()) Perform(CM_INVALIDATE);
}

void TWinControl::InvalidateRect(const RECT& Rect) {
  if (HandleAllocated()) ::InvalidateRect(GetHandle(), &Rect, TRUE);
}

void TWinControl::Update() {
  if (HandleAllocated()) UpdateWindow(GetHandle());
}

void TWinControl::LockDrawing() {
  // Locks nest: only the first one turns drawing off and only the matching last unlock turns it on
  // again, so two locks need two unlocks. An unlock without a lock is ignored.
  if (FDrawingLock++ == 0 && HandleAllocated()) SendMessageW(GetHandle(), WM_SETREDRAW, FALSE, 0);
}

void TWinControl::UnlockDrawing() {
  if (FDrawingLock == 0) return;
  if (--FDrawingLock == 0 && HandleAllocated()) {
    SendMessageW(GetHandle(), WM_SETREDRAW, TRUE, 0);
    // What changed while drawing was off has not reached the screen, so the frame, the background
    // and all child windows are drawn anew.
    RedrawWindow(GetHandle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}

void TWinControl::QueueCall(std::function<void()> Proc) {
  // Registered under this control: the destructor removes what has not run yet.
  TThread::ForceQueue(this, std::move(Proc));
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(wchar_t& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

void TWinControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TWinControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TWinControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TWinControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TWinControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

bool TWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  bool handled = false;
  if (FOnMouseWheel) FOnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

void TWinControl::MouseEnter() {
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TWinControl::MouseLeave() {
  if (FOnMouseLeave) FOnMouseLeave(this);
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::BeginDrag(bool Immediate, int Threshold) {
  TDragManager::Get().Begin(this, Immediate, Threshold);
}

bool TWinControl::Dragging() const {
  // Also true between the press and the start of the drag, so EndDrag can end one that is still
  // waiting.
  return TDragManager::Get().Source == this;
}

void TWinControl::EndDrag(bool Drop) {
  if (Dragging()) TDragManager::Get().Finish(Drop);
}

void TWinControl::DoStartDrag(std::unique_ptr<TDragObject>& DragObject) {
  if (FOnStartDrag) FOnStartDrag(this, DragObject);
}

void TWinControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // The answer is preset: a control without a handler refuses, and a handler that leaves Accept
  // alone accepts.
  Accept = static_cast<bool>(FOnDragOver);
  if (FOnDragOver) FOnDragOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DragDrop(TObject* Source, int X, int Y) {
  if (FOnDragDrop) FOnDragDrop(this, Source, X, Y);
}

void TWinControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (FOnEndDrag) FOnEndDrag(this, Target, X, Y);
}

// Acts only for the source of the drag. A true result ends the message here, so during a drag the
// source gets no MouseMove, and the release that ends it brings neither MouseUp nor Click. Losing
// the capture to another window cancels the drag but still returns false, so the normal handling
// follows.
bool TWinControl::HandleDragMessage(UINT Msg, WPARAM wParam, LPARAM lParam, LRESULT& Result) {
  TDragManager& drag = TDragManager::Get();
  if (drag.Source != this) return false;
  Result = 0;
  switch (Msg) {
    case WM_MOUSEMOVE:
      drag.Move(Input().GetCursorPos());
      return true;
    case WM_LBUTTONUP:
      drag.Finish(true);
      return true;
    case WM_CAPTURECHANGED:
      // The system reports a capture taken again by the window that holds it (the press
      // before a drag takes it first): the drag goes on.
      if (reinterpret_cast<HWND>(lParam) == GetHandle()) return false;
      drag.Cancel();
      return false;
    case WM_RBUTTONDOWN:
      drag.Cancel();
      return true;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        drag.Cancel();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void TWinControl::Resize() {
  if (FOnResize) FOnResize(this);
}

bool TWinControl::EraseBackground(HDC DC) {
  RECT r;
  ::GetClientRect(GetHandle(), &r);
  HBRUSH brush = CreateSolidBrush(ColorToRGB(FColor));
  ::FillRect(DC, &r, brush);
  DeleteObject(brush);
  // True tells WndProc that the background is done; an override that returns false leaves the
  // erasing to DefaultHandler.
  return true;
}

void TWinControl::TrackMouse() {
  // The system reports a leave once per request. The flag keeps further moves from asking again
  // until WM_MOUSELEAVE clears it, which gives one MouseEnter per stay. If the request fails, the
  // flag stays false and the next move tries again.
  if (FMouseInside) return;
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = MouseTrackWindow();
  if (!TrackMouseEvent(&tme)) return;
  FMouseInside = true;
  MouseEnter();
}

LRESULT TWinControl::HandleMouse(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The halves are signed: with the mouse captured, a point left of or above the control is
  // negative, and a low word of 65531 means -5.
  int x = static_cast<short>(LOWORD(lParam));
  int y = static_cast<short>(HIWORD(lParam));
  TShiftState shift = MouseKeysToShiftState(wParam);
  TMouseButton button = TMouseButton::mbLeft;
  switch (Msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      button = TMouseButton::mbRight;
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      button = TMouseButton::mbMiddle;
      break;
    default:
      break;
  }
  switch (Msg) {
    case WM_MOUSEMOVE:
      TrackMouse();
      MouseMove(shift, x, y);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The focus moves before MouseDown, so the handler already finds it on this control. The
      // capture then makes sure that the release arrives here even outside the window.
      if (Msg == WM_LBUTTONDOWN && FTabStop && !Focused() && CanFocus()) SetFocus();
      SetCapture(GetHandle());
      MouseDown(button, shift, x, y);
      break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // The system sends this message in place of the second press, so MouseDown is called here
      // too, marked with ssDouble. DblClick is for the left button only and comes first.
      SetCapture(GetHandle());
      if (Msg == WM_LBUTTONDBLCLK) DblClick();
      MouseDown(button, shift | ssDouble, x, y);
      break;
    default: {  // a button went up
      // wParam names the buttons still held. The capture stays until the last one is up, so
      // letting go of the left button while the right is down keeps it.
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == GetHandle()) ReleaseCapture();
      const HWND self = HandleAllocated() ? GetHandle() : nullptr;
      MouseUp(button, shift, x, y);
      RECT r = GetClientRect();
      // A release outside the client area is no click, which lets the user back out of a press.
      // The right and bottom edges are outside: at a width of 100, x = 99 clicks and x = 100 does
      // not. MouseUp may have destroyed the window, hence the handle test.
      if (Msg == WM_LBUTTONUP && HandleAllocated() && x >= 0 && y >= 0 && x < r.right && y < r.bottom) Click();
      // The system turns a right button let go into the context-menu request (unless the
      // control went with its window meanwhile, as a menu opened by MouseUp may make it).
      if (Msg == WM_RBUTTONUP && self && FindControl(self) == this) return DefaultHandler(Msg, wParam, lParam);
      break;
    }
  }
  return 0;
}

LRESULT TWinControl::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  LRESULT dragResult;
  if (HandleDragMessage(Msg, wParam, lParam, dragResult)) return dragResult;
  switch (Msg) {
    case WM_CREATE: {
      LRESULT r = DefaultHandler(Msg, wParam, lParam);
      // A result of -1 makes the system give up the window, so nothing is registered or created
      // for it.
      if (r != -1) {
        ControlWindows()[GetHandle()] = this;
        CreateWnd();
        // Works on a copy, because creating a child's window may run code that changes FControls.
        // Hidden children get their window when they are shown.
        for (TWinControl* child : std::vector<TWinControl*>(FControls))
          if (child->FVisible) child->GetHandle();
        Realign();
      }
      return r;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      LRESULT r = DefaultHandler(Msg, wParam, lParam);
      // A changed frame (a menu bar set, a border) changes the client area at the same size.
      const bool frameChanged = (pos->flags & SWP_FRAMECHANGED) != 0;
      if (!(pos->flags & SWP_NOSIZE) || !(pos->flags & SWP_NOMOVE) || frameChanged) {
        RECT wr;
        GetWindowRect(GetHandle(), &wr);
        HWND parent = GetAncestor(GetHandle(), GA_PARENT);
        // Child bounds are kept relative to the parent's client area, while a top-level window
        // keeps screen coordinates. With the parent's client area at 100,50 on the screen, a child
        // at 110,70 is stored as 10,20.
        if (parent && !IsTopLevel()) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&wr), 2);
        bool resized = (wr.right - wr.left) != FWidth || (wr.bottom - wr.top) != FHeight;
        FLeft = wr.left;
        FTop = wr.top;
        FWidth = wr.right - wr.left;
        FHeight = wr.bottom - wr.top;
        // SetBounds stores the new size before it moves the window, so the comparison with the
        // fields finds no difference then; the missing SWP_NOSIZE flag still reveals the resize.
        if (resized || !(pos->flags & SWP_NOSIZE) || frameChanged) {
          Realign();
          Resize();
        }
      }
      return r;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(wParam);
      // The handler gets the key by reference: setting it to 0 swallows it, and any other value
      // goes on to DefaultHandler in place of the pressed key. WM_KEYUP and WM_CHAR work the same
      // way.
      KeyDown(key, KeyDataToShiftState(lParam));
      if (key == 0) return 0;
      return DefaultHandler(Msg, key, lParam);
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(wParam);
      KeyUp(key, KeyDataToShiftState(lParam));
      if (key == 0) return 0;
      return DefaultHandler(Msg, key, lParam);
    }
    case WM_CHAR: {
      wchar_t key = static_cast<wchar_t>(wParam);
      KeyPress(key);
      if (key == 0) return 0;
      return DefaultHandler(Msg, key, lParam);
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return HandleMouse(Msg, wParam, lParam);
    case WM_MOUSELEAVE:
      FMouseInside = false;
      MouseLeave();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A bar control's report: it is the bar's to handle.
      if (TWinControl* bar = lParam ? FindControl(reinterpret_cast<HWND>(lParam)) : nullptr; bar && bar->FParent == this)
        return bar->Perform(Msg == WM_HSCROLL ? CN_HSCROLL : CN_VSCROLL, wParam, lParam);
      // A zero lParam stands for the window's own scroll bar, which has no control behind it.
      return DefaultHandler(Msg, wParam, lParam);
    case WM_MOUSEWHEEL: {
      // The wheel position is in screen coordinates, unlike in the other mouse messages, and is
      // negative on a monitor left of or above the main one.
      POINT pos{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (DoMouseWheel(MouseKeysToShiftState(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), pos)) return 0;
      return DefaultHandler(Msg, wParam, lParam);
    }
    case WM_SETFOCUS:
      DefaultHandler(Msg, wParam, lParam);
      // The form remembers the control that had the focus, to give it back on activation.
      if (TCustomForm* form = GetParentForm(this); form && form != this) form->SetFocusedControl(this);
      DoEnter();
      return 0;
    case WM_KILLFOCUS:
      DefaultHandler(Msg, wParam, lParam);
      DoExit();
      return 0;
    case WM_SETCURSOR:
      // A child window's request is passed up to its parent by default; the handle test keeps this
      // control from putting its own cursor over the child.
      if (reinterpret_cast<HWND>(wParam) == GetHandle() && LOWORD(lParam) == HTCLIENT) {
        TCursor c = Screen->GetCursor();
        // A cursor set for the whole screen wins over the control's own. When both are crDefault,
        // DefaultHandler decides.
        if (c == crDefault) {
          POINT p = ScreenToClient(Input().GetCursorPos());
          c = GetCursorAt(p.x, p.y);
        }
        if (c != crDefault) {
          ::SetCursor(Screen->GetCursors(c));
          return TRUE;
        }
      }
      return DefaultHandler(Msg, wParam, lParam);
    case WM_ERASEBKGND:
      if (EraseBackground(reinterpret_cast<HDC>(wParam))) return 1;
      return DefaultHandler(Msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DialogCode();
    case CM_INVALIDATE:
      if (HandleAllocated()) ::InvalidateRect(GetHandle(), nullptr, TRUE);
      return 0;
    case WM_NCDESTROY:
      // This is the last message a window gets. Without the erase, FindControl would return this
      // control for a handle the system may give to another window. The mouse flag is reset
      // because no WM_MOUSELEAVE will follow.
      ControlWindows().erase(GetHandle());
      FMouseInside = false;
      return DefaultHandler(Msg, wParam, lParam);
    default:
      return DefaultHandler(Msg, wParam, lParam);
  }
}

// ---- TCustomControl ----

// The control's canvas outside painting: a context of the window, made on first use and given
// back when the window goes.
class TCustomControl::TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TCustomControl& Owner) : FOwner(Owner) {}
  ~TControlCanvas() override { FreeContext(); }

  void FreeContext() {
    // FWindowDC is set only for a context the canvas fetched itself; a borrowed one belongs to the
    // painter and is not released here.
    if (!FWindowDC) return;
    HDC dc = FWindowDC;
    HWND wnd = FWindow;
    SetHandle(nullptr);
    ReleaseDC(wnd, dc);
    FWindowDC = nullptr;
    FWindow = nullptr;
  }
  // Draws on DC for the time of a paint; afterwards the canvas has no context until next use.
  void Borrow(HDC DC) {
    // The canvas's own context goes back first, as the borrowed handle takes its place.
    FreeContext();
    SetHandle(DC);
  }
  void GiveBack() { SetHandle(nullptr); }

 protected:
  void CreateHandle() override {
    // A canvas used before there is a window gets no context, and the window is not created for
    // its sake.
    if (!FOwner.HandleAllocated()) return;
    FWindow = FOwner.GetHandle();
    FWindowDC = GetDC(FWindow);
    SetHandle(FWindowDC);
  }

 private:
  TCustomControl& FOwner;
  HWND FWindow = nullptr;
  HDC FWindowDC = nullptr;
};

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(*this)) {}

TCustomControl::~TCustomControl() {
  FCanvas->FreeContext();
  // Destroyed here and not only in the base destructor, because from there on the system's last
  // messages would no longer reach this class's WndProc.
  DestroyHandle();
}

TCanvas& TCustomControl::Canvas() {
  return *FCanvas;
}

void TCustomControl::Paint() {
  Canvas().Brush().SetColor(GetColor());
  Canvas().FillRect(GetClientRect());
  if (FOnPaint) FOnPaint(this);
}

void TCustomControl::PaintOn(HDC DC) {
  // The canvas lets go of the context also when Paint raises.
  struct TGiveBack {
    TControlCanvas& Canvas;
    ~TGiveBack() { Canvas.GiveBack(); }
  } giveBack{*FCanvas};
  FCanvas->Borrow(DC);
  Paint();
}

void TCustomControl::PaintWindow(HDC DC, const RECT& Update) {
  RECT client = GetClientRect();
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  if (!FDoubleBuffered) {
    PaintOn(DC);
    return;
  }
  if (!FBuffer) FBuffer = std::make_unique<TBitmap>();
  // The buffer only grows, which saves a new bitmap on each step of a resize: 300 x 200 followed
  // by a client area of 200 x 400 gives 300 x 400.
  if (FBuffer->GetWidth() < w || FBuffer->GetHeight() < h)
    FBuffer->SetSize(std::max(FBuffer->GetWidth(), w), std::max(FBuffer->GetHeight(), h));
  HDC mem = FBuffer->Canvas().GetHandle();
  // The buffer's context is kept from paint to paint, so the clip has to be undone also when Paint
  // raises; otherwise each later paint would be cut down to the overlap with the earlier areas.
  int saved = SaveDC(mem);
  IntersectClipRect(mem, Update.left, Update.top, Update.right, Update.bottom);
  try {
    PaintOn(mem);
  } catch (...) {
    RestoreDC(mem, saved);
    throw;
  }
  RestoreDC(mem, saved);
  BitBlt(DC, Update.left, Update.top, Update.right - Update.left, Update.bottom - Update.top, mem, Update.left,
         Update.top, SRCCOPY);
}

// Draws the whole client area straight into the bitmap, without the buffer and without an update
// region. An empty client area leaves an empty bitmap and Paint is not called.
void TCustomControl::PaintTo(TBitmap& Bitmap) {
  RECT client = GetClientRect();
  Bitmap.SetSize(client.right, client.bottom);
  if (Bitmap.Empty()) return;
  PaintOn(Bitmap.Canvas().GetHandle());
}

LRESULT TCustomControl::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(GetHandle(), &ps);
      try {
        PaintWindow(dc, ps.rcPaint);
      } catch (...) {
        // Each BeginPaint needs its EndPaint, so the pair is closed before the exception goes on.
        EndPaint(GetHandle(), &ps);
        throw;
      }
      EndPaint(GetHandle(), &ps);
      return 0;
    }
    case WM_DESTROY:
      // The context has to be released while its window still exists; the message then takes its
      // usual way through the base class.
      FCanvas->FreeContext();
      break;
    default:
      break;
  }
  return TWinControl::WndProc(Msg, wParam, lParam);
}
