/*
 * Puts the screen object, top-level forms and popup windows on top of the Win32 window functions.
 * The global screen object answers questions about monitors and owns the registered cursors; forms
 * use it to find the monitor they are on. A form's style fields become a window in CreateParams,
 * and messages come back through WndProc, which turns them into the form's events and into Close.
 * Close either runs the close protocol itself or, while ShowModal is running, just sets the modal
 * result that the loop waits for. Forms and popups hold plain pointers to other controls and rely
 * on free notifications to clear them.
 */
#include "platform/Forms.h"

#include <algorithm>
#include <vector>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"

TScreen* Screen = nullptr;

namespace {

// Like the application object, the screen lives from start-up to the end of the process.
struct TScreenLifetime {
  // Runs during the static initialisation of this file, so Screen is null for code that runs
  // earlier.
  TScreenLifetime() { Screen = new TScreen(); }
  ~TScreenLifetime() {
    TScreen* s = Screen;
    // The global is cleared before the object is deleted, so nothing reached from the destructor
    // finds a half-destroyed screen through it.
    Screen = nullptr;
    delete s;
  }
} gScreenLifetime;

// Posted to a form by Release: it frees itself when the message comes out of the queue.
constexpr UINT CM_RELEASE = WM_USER + 0x0B01;

using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

int MonitorDpi(HMONITOR Monitor) {
  // Per-monitor DPI exists from Windows 8.1 on; before, every monitor has the screen's.
  static TGetDpiForMonitor getDpi = [] {
    // The function is looked up at run time so that the program still starts where the library or
    // the entry point is absent. The lookup happens once, and the library stays loaded because the
    // pointer into it is kept.
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<TGetDpiForMonitor>(GetProcAddress(shcore, "GetDpiForMonitor")) : nullptr;
  }();
  UINT x = 0, y = 0;
  if (getDpi && SUCCEEDED(getDpi(Monitor, 0, &x, &y)) && y > 0) return static_cast<int>(y);
  return ScreenPixelsPerInch();
}

}  // namespace

// Gives a usable answer for a null or stale handle too: the result then has no Handle, but its
// bounds, work area and DPI are filled in.
TMonitorInfo MonitorInfoOf(HMONITOR Monitor) {
  TMonitorInfo info;
  MONITORINFO mi{};
  // GetMonitorInfoW fails unless the size is set beforehand.
  mi.cbSize = sizeof(mi);
  if (!Monitor || !GetMonitorInfoW(Monitor, &mi)) {
    // No monitor answers (no display): the primary screen's metrics.
    info.BoundsRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Preset to the full bounds, so the work area still makes sense if the query below fails.
    info.WorkareaRect = info.BoundsRect;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.WorkareaRect, 0);
    info.PixelsPerInch = ScreenPixelsPerInch();
    info.Primary = true;
    return info;
  }
  info.Handle = Monitor;
  info.BoundsRect = mi.rcMonitor;
  info.WorkareaRect = mi.rcWork;
  info.Primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
  info.PixelsPerInch = MonitorDpi(Monitor);
  return info;
}

// ---- TScreen ----

TScreen::TScreen() = default;

TScreen::~TScreen() {
  // The table owns its cursors: whatever SetCursors stored and did not replace is destroyed here.
  for (auto& [index, cursor] : FCursors) DestroyCursor(cursor);
}

// Positive indexes are the registered cursors; zero and negative ones select system cursors. An
// index that is unknown in either range gives the arrow. The system cursors are shared, so callers
// must not destroy what they get.
HCURSOR TScreen::GetCursors(TCursor Index) const {
  if (Index > 0) {
    auto it = FCursors.find(Index);
    if (it != FCursors.end()) return it->second;
    return LoadCursorW(nullptr, IDC_ARROW);
  }
  const wchar_t* id = IDC_ARROW;
  switch (Index) {
    case crNone:
      // A null cursor makes the pointer disappear when it is passed to ::SetCursor.
      return nullptr;
    case crCross:
      id = IDC_CROSS;
      break;
    case crIBeam:
      id = IDC_IBEAM;
      break;
    case crSizeNESW:
      id = IDC_SIZENESW;
      break;
    case crSizeNS:
    case crVSplit:
      id = IDC_SIZENS;
      break;
    case crSizeNWSE:
      id = IDC_SIZENWSE;
      break;
    case crSizeWE:
    case crHSplit:
      id = IDC_SIZEWE;
      break;
    case crUpArrow:
      id = IDC_UPARROW;
      break;
    case crHourGlass:
      id = IDC_WAIT;
      break;
    case crNoDrop:
    case crNo:
      id = IDC_NO;
      break;
    case crAppStart:
      id = IDC_APPSTARTING;
      break;
    case crHelp:
      id = IDC_HELP;
      break;
    case crHandPoint:
      id = IDC_HAND;
      break;
    case crSizeAll:
      id = IDC_SIZEALL;
      break;
    default:
      break;
  }
  return LoadCursorW(nullptr, id);
}

// Takes ownership of Value and destroys the cursor it replaces. A null Value removes the entry,
// after which GetCursors gives the arrow for that index.
void TScreen::SetCursors(TCursor Index, HCURSOR Value) {
  if (Index <= 0) return;
  auto it = FCursors.find(Index);
  if (it != FCursors.end()) {
    // Storing the same handle again must stop here, or the cursor would be destroyed and its dead
    // handle kept.
    if (it->second == Value) return;
    DestroyCursor(it->second);
  }
  if (Value)
    FCursors[Index] = Value;
  else if (it != FCursors.end())
    FCursors.erase(it);
}

bool TScreen::LoadCursorResource(TCursor Index, const wchar_t* ResourceName) {
  // Without LR_SHARED the handle is a private copy, which is what the table needs, since it later
  // calls DestroyCursor on it.
  HCURSOR cursor = static_cast<HCURSOR>(
      LoadImageW(GetModuleHandleW(nullptr), ResourceName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  if (!cursor) return false;
  SetCursors(Index, cursor);
  return true;
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  // Shown at once, not at the next mouse move.
  POINT p = Input().GetCursorPos();
  if (FCursor != crDefault) {
    ::SetCursor(GetCursors(FCursor));
  } else if (HWND wnd = WindowFromPoint(p)) {
    // With no screen-wide cursor set, the window under the pointer chooses: it gets the message a
    // mouse move over its client area would cause.
    SendMessageW(wnd, WM_SETCURSOR, WPARAM(wnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

int TScreen::GetPixelsPerInch() const {
  return ScreenPixelsPerInch();
}

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR Monitor, HDC, LPRECT, LPARAM Data) {
  reinterpret_cast<std::vector<HMONITOR>*>(Data)->push_back(Monitor);
  return TRUE;
}

// Enumerated afresh on each call, so monitors plugged in or removed are noticed; an index may
// therefore mean another monitor on a later call.
std::vector<HMONITOR> Monitors() {
  std::vector<HMONITOR> list;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

}  // namespace

int TScreen::GetMonitorCount() const {
  // Reports at least one, matching GetMonitor, which answers index 0 even when the system lists no
  // monitor.
  return std::max<int>(static_cast<int>(Monitors().size()), 1);
}

TMonitorInfo TScreen::GetMonitor(int Index) const {
  std::vector<HMONITOR> list = Monitors();
  // With two monitors, 0 and 1 are valid and 2 raises; with none, 0 gives the primary screen's
  // metrics and 1 raises.
  if (Index < 0 || Index >= static_cast<int>(list.size())) {
    if (Index == 0) return MonitorInfoOf(nullptr);
    throw EListError(L"Monitor index out of bounds (" + std::to_wstring(Index) + L")");
  }
  return MonitorInfoOf(list[static_cast<size_t>(Index)]);
}

TMonitorInfo TScreen::MonitorFromPoint(POINT P) const {
  // The nearest monitor is taken, so a point outside the desktop still gets an answer.
  return MonitorInfoOf(::MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST));
}

TMonitorInfo TScreen::MonitorFromRect(const RECT& R) const {
  return MonitorInfoOf(::MonitorFromRect(&R, MONITOR_DEFAULTTONEAREST));
}

TMonitorInfo TScreen::MonitorFromWindow(HWND Wnd) const {
  return MonitorInfoOf(::MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST));
}

RECT TScreen::GetDesktopRect() const {
  // The origin is negative when a monitor lies left of or above the primary one: x = -1920 with a
  // width of 3840 gives a right edge of 1920.
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  SetDoubleBuffered(false);
}

TCustomForm::~TCustomForm() {
  // The destroy event comes first, while the window still exists and the handler can use it.
  DoDestroy();
  DestroyHandle();
}

void TCustomForm::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (FDestroyCalled) return;
  // Set before the handler is called, so the event is raised at most once even if DoDestroy is
  // entered again.
  FDestroyCalled = true;
  if (!FOnDestroy) return;
  // A destructor goes on whatever the handler raised.
  try {
    FOnDestroy(this);
  } catch (...) {
    HandleCurrentException();
  }
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WinClassName = L"TForm";
  Params.Background = nullptr;
  Params.ExStyle = 0;
  // Each case replaces the style the base class chose. Border styles without a case of their own
  // get the ordinary resizable window.
  switch (FBorderStyle) {
    case TFormBorderStyle::bsNone:
      Params.Style = WS_POPUP;
      break;
    case TFormBorderStyle::bsSingle:
      Params.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_BORDER;
      break;
    case TFormBorderStyle::bsDialog:
      Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
      Params.ExStyle = WS_EX_DLGMODALFRAME;
      break;
    case TFormBorderStyle::bsToolWindow:
      Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
      Params.ExStyle = WS_EX_TOOLWINDOW;
      break;
    case TFormBorderStyle::bsSizeToolWin:
      Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      Params.ExStyle = WS_EX_TOOLWINDOW;
      break;
    default:
      Params.Style = WS_OVERLAPPEDWINDOW;
      break;
  }
  Params.Style |= WS_CLIPCHILDREN;
  if (FFormStyle == TFormStyle::fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  // Owned by the chosen window, else by the main form (a form that is not the main form stays
  // above it and goes with it).
  HWND owner = FOwnerWindow;
  // The main form is left out because a window cannot own itself.
  if (!owner && Application && Application->GetMainForm() != this) owner = Application->GetMainFormHandle();
  if (owner == GetDesktopWindow()) owner = nullptr;
  Params.WndParent = owner;
}

// On an existing window a null Value removes the owner at once; the fallback to the main form
// applies when CreateParams next runs.
void TCustomForm::SetOwnerWindow(HWND Value) {
  FOwnerWindow = Value;
  if (HandleAllocated())
    SetWindowLongPtrW(GetHandle(), GWLP_HWNDPARENT,
                      reinterpret_cast<LONG_PTR>(Value == GetDesktopWindow() ? nullptr : Value));
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (Value == FFormStyle) return;
  FFormStyle = Value;
  // An existing window is moved in or out of the topmost group in place; otherwise CreateParams
  // applies the style when the window is made.
  if (HandleAllocated())
    SetWindowPos(GetHandle(), Value == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The frame is part of the window class's creation: a new window takes it.
  if (HandleAllocated()) {
    // Read before the window goes, because its destruction may change the state. GetHandle then
    // makes the new window through CreateParams.
    bool visible = GetVisible();
    DestroyHandle();
    if (visible) ShowWindow(GetHandle(), SW_SHOW);
  }
}

TMonitorInfo TCustomForm::GetMonitor() {
  // Without a window the stored bounds decide, so asking for the monitor does not create one.
  if (HandleAllocated()) return Screen->MonitorFromWindow(GetHandle());
  return Screen->MonitorFromRect(GetBoundsRect());
}

void TCustomForm::PlaceOnMonitor(const TMonitorInfo& Monitor, bool Center) {
  const RECT& work = Monitor.WorkareaRect;
  int workW = work.right - work.left, workH = work.bottom - work.top;
  // The size is cut to the work area first, which also keeps the lower limit of each clamp below
  // from exceeding the upper. In a work area from 0 to 1920, a form 800 wide is centred at 560;
  // uncentred, a left of 1500 becomes 1120.
  int w = std::min(GetWidth(), workW), h = std::min(GetHeight(), workH);
  int left = GetLeft(), top = GetTop();
  if (Center) {
    left = work.left + (workW - w) / 2;
    top = work.top + (workH - h) / 2;
  } else {
    left = std::clamp<int>(left, work.left, work.right - w);
    top = std::clamp<int>(top, work.top, work.bottom - h);
  }
  SetBounds(left, top, w, h);
}

int TCustomForm::GetCurrentPPI() {
  // Zero or less means not yet known. The value is then kept until WM_DPICHANGED brings a new one.
  if (FCurrentPPI <= 0) FCurrentPPI = GetMonitor().PixelsPerInch;
  return FCurrentPPI;
}

// Climbs to the topmost parent. The result is null for a null Control or when the top is not a
// form; a form without a parent gives itself.
TCustomForm* GetParentForm(TWinControl* Control) {
  TWinControl* top = Control;
  while (top && top->GetParent()) top = top->GetParent();
  return dynamic_cast<TCustomForm*>(top);
}

// Records which control has the focus without moving it, unlike SetActiveControl. The form itself
// is not recorded, so the last inner control is remembered when the form takes the focus.
void TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (FActiveControl == Control || Control == this) return;
  if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = Control;
  if (FActiveControl) FActiveControl->FreeNotification(this);
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
  if (FActiveControl == Value) return;
  if (FActiveControl) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = Value;
  if (FActiveControl) {
    FActiveControl->FreeNotification(this);
    // The focus moves now only if this form is the active window; otherwise the control is
    // remembered and gets it on WM_ACTIVATE.
    if (HandleAllocated() && GetActiveWindow() == GetHandle() && FActiveControl->CanFocus())
      FActiveControl->SetFocus();
  }
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  // Without this, the next activation would call into a control that has been freed.
  if (Operation == TOperation::opRemove && AComponent == FActiveControl) FActiveControl = nullptr;
  TCustomControl::Notification(AComponent, Operation);
}

void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) FOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

void TCustomForm::Close() {
  if (FModal) {
    // The modal loop runs the close protocol once it sees the result.
    if (FModalResult == mrNone) FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // Hiding is the default when no handler changes it. For the main form, any action but caNone
  // destroys the window, caMinimize included.
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  // Closing the main form ends the program: its window goes, which terminates the application.
  if (action != TCloseAction::caNone && IsMainForm()) {
    DestroyHandle();
    // The window is gone by now, so Release takes its QueueCall path instead of posting a message.
    if (action == TCloseAction::caFree) Release();
    return;
  }
  switch (action) {
    case TCloseAction::caHide:
      Hide();
      break;
    case TCloseAction::caMinimize:
      if (HandleAllocated()) ShowWindow(GetHandle(), SW_MINIMIZE);
      break;
    case TCloseAction::caFree:
      Release();
      break;
    default:
      break;
  }
}

bool TCustomForm::IsMainForm() const {
  for (TComponent* owner = GetOwner(); owner; owner = owner->GetOwner())
    if (auto* app = dynamic_cast<TApplication*>(owner); app && app->GetMainForm() == this) return true;
  return Application && Application->GetMainForm() == this;
}

// Deletion is put off because the caller is often one of the form's own methods or handlers, which
// must return before the object goes.
void TCustomForm::Release() {
  if (HandleAllocated())
    PostMessageW(GetHandle(), CM_RELEASE, 0, 0);
  else
    QueueCall([this] { delete this; });
}

namespace {

struct TDisabledWindows {
  HWND Keep;
  std::vector<HWND> Windows;
};

BOOL CALLBACK DisableWindow(HWND Wnd, LPARAM Data) {
  auto* list = reinterpret_cast<TDisabledWindows*>(Data);
  // Windows that are already disabled are not recorded, so the caller does not enable them
  // afterwards. With nested modal forms, the inner one thus leaves alone what the outer one
  // disabled.
  if (Wnd != list->Keep && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
    EnableWindow(Wnd, FALSE);
    list->Windows.push_back(Wnd);
  }
  return TRUE;
}

}  // namespace

// Runs until FModalResult is something other than mrNone and returns it. The form must be hidden
// and not already modal. If a prompt answerer is present, it supplies the result and no window is
// shown.
TModalResult TCustomForm::ShowModal() {
  if (FModal || GetVisible()) throw EInvalidOperation(L"Cannot make a visible window modal");
  FModalResult = mrNone;
  if (HasPromptAnswerer()) {
    TPromptRequest request;
    request.Kind = TPromptKind::pkForm;
    request.Caption = GetCaption();
    request.Form = this;
    FModalResult = AskUser(request);
    return FModalResult;
  }
  // GetHandle makes the form's window before the others are disabled, and names it as the one to
  // leave enabled.
  TDisabledWindows disabled{GetHandle(), {}};
  EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
  FModal = true;
  try {
    if (FPosition == TPosition::poScreenCenter || FPosition == TPosition::poMainFormCenter ||
        FPosition == TPosition::poOwnerFormCenter)
      PlaceOnMonitor(GetMonitor(), true);
    Show();
    for (;;) {
      Application->HandleMessage();
      // The end of the application counts as a cancel, so the loop cannot outlive it.
      if (Application->GetTerminated() && FModalResult == mrNone) FModalResult = mrCancel;
      if (FModalResult == mrNone) continue;
      // A refused close clears the result and the loop goes on. During termination the question is
      // skipped, as a refusal could hold up the exit.
      if (!Application->GetTerminated() && !CloseQuery()) {
        FModalResult = mrNone;
        continue;
      }
      TCloseAction action = TCloseAction::caHide;
      DoClose(action);
      break;
    }
  } catch (...) {
    FModal = false;
    // The other windows must be enabled again on this path too, or the program would no longer
    // accept input after the exception.
    for (HWND w : disabled.Windows) EnableWindow(w, TRUE);
    Hide();
    throw;
  }
  FModal = false;
  // The owner comes back before the modal window goes, so the activation returns to it.
  for (HWND w : disabled.Windows) EnableWindow(w, TRUE);
  Hide();
  return FModalResult;
}

LRESULT TCustomForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_CLOSE:
      Close();
      // The message stops here, since the default handling would destroy the window whatever Close
      // decided.
      return 0;
    case CM_RELEASE:
      // Nothing may touch a member after this line.
      delete this;
      return 0;
    case WM_SHOWWINDOW: {
      // The base class handles the change first, so the show and hide handlers run after it.
      LRESULT r = TCustomControl::WndProc(Msg, wParam, lParam);
      if (wParam)
        DoShow();
      else
        DoHide();
      return r;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        // When the inner control takes the focus, the base handling is skipped, because the
        // default would put the focus on the form itself.
        LRESULT r = 0;
        // The control that had the focus gets it back; without one the form itself takes it.
        if (FActiveControl && FActiveControl->CanFocus())
          FActiveControl->SetFocus();
        else
          r = TCustomControl::WndProc(Msg, wParam, lParam);
        if (FOnActivate) FOnActivate(this);
        return r;
      }
      if (FOnDeactivate) FOnDeactivate(this);
      return TCustomControl::WndProc(Msg, wParam, lParam);
    case WM_DPICHANGED: {
      // Fetched before the field is overwritten, as the event reports both values, for example 96
      // and 144.
      int oldDpi = GetCurrentPPI();
      FCurrentPPI = HIWORD(wParam);
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      // The system suggests a rectangle for the new DPI; the form takes it before the event, so
      // the handler sees the new size.
      if (r) SetBounds(r->left, r->top, r->right - r->left, r->bottom - r->top);
      if (FOnAfterMonitorDpiChanged && oldDpi != FCurrentPPI) FOnAfterMonitorDpiChanged(this, oldDpi, FCurrentPPI);
      return 0;
    }
    case WM_SETFOCUS:
      // The focus goes on to the control that had it inside the form.
      if (FActiveControl && FActiveControl->CanFocus()) {
        FActiveControl->SetFocus();
        return 0;
      }
      break;
    default:
      break;
  }
  return TCustomControl::WndProc(Msg, wParam, lParam);
}

// ---- TPopupWindow ----

TPopupWindow::TPopupWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetDoubleBuffered(true);
}

TPopupWindow::~TPopupWindow() {
  DestroyHandle();
}

void TPopupWindow::SetControl(TWinControl* Value) {
  if (Value == FControl) return;
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = Value;
  if (FControl) FControl->FreeNotification(this);
  if (HandleAllocated()) {
    // The owner is the top-level window around the control, which keeps the popup above it.
    HWND owner = FControl && FControl->HandleAllocated() ? GetAncestor(FControl->GetHandle(), GA_ROOT) : nullptr;
    SetWindowLongPtrW(GetHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  }
}

void TPopupWindow::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == FControl) FControl = nullptr;
  TCustomControl::Notification(AComponent, Operation);
}

void TPopupWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WinClassName = L"TPopupWindow";
  Params.Background = nullptr;
  Params.ClassStyle = CS_DBLCLKS | CS_DROPSHADOW;
  Params.Style = WS_POPUP | WS_CLIPCHILDREN;
  // WS_EX_NOACTIVATE works together with MA_NOACTIVATE in WndProc and SWP_NOACTIVATE in ShowAt:
  // the popup appears and takes clicks while the activation stays where it was.
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | (FStayOnTop ? WS_EX_TOPMOST : 0);
  HWND owner = nullptr;
  if (FControl && FControl->HandleAllocated()) owner = GetAncestor(FControl->GetHandle(), GA_ROOT);
  if (!owner && Application) owner = Application->GetMainFormHandle();
  Params.WndParent = owner;
}

void TPopupWindow::ShowAt(int ALeft, int ATop, int AWidth, int AHeight) {
  // The bounds are set before GetHandle, so a window made there already has them.
  SetBounds(ALeft, ATop, AWidth, AHeight);
  HWND wnd = GetHandle();
  SetWindowPos(wnd, FStayOnTop ? HWND_TOPMOST : HWND_TOP, ALeft, ATop, AWidth, AHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetVisible(true);
}

void TPopupWindow::SetStayOnTop(bool Value) {
  if (Value == FStayOnTop) return;
  FStayOnTop = Value;
  if (!HandleAllocated()) return;
  // Wine keeps a window made on top there whatever SetWindowPos is told: the window is made
  // again with the new style (shown again where it was).
  const bool shown = IsWindowVisible(GetHandle()) != FALSE;
  DestroyHandle();
  if (shown) ShowAt(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

LRESULT TPopupWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_MOUSEACTIVATE:
      // The click is still delivered to the popup; just the activation is refused.
      return MA_NOACTIVATE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // The popup serves its control: typing and scrolling belong there.
      if (FControl && FControl->HandleAllocated()) return SendMessageW(FControl->GetHandle(), Msg, wParam, lParam);
      break;
    case WM_SHOWWINDOW:
      // Raised before the base class handles the message, which still happens after the break.
      if (!wParam && FOnHide) FOnHide(this);
      break;
    default:
      break;
  }
  return TCustomControl::WndProc(Msg, wParam, lParam);
}
