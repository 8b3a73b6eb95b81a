#pragma once
// Top-level windows: forms (with modal showing and the close protocol), the popups that never
// take the focus (completion lists, hints, previews), and the screen (cursors by number, pixels
// per inch, monitors and their work areas).
#include <functional>
#include <map>
#include <string>

#include "platform/Controls.h"

// The numeric results of modal forms and message boxes (callers compare with them).
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

// What happens to a form that closes: nothing, hidden (the default), minimised, or freed.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poScreenCenter, poOwnerFormCenter, poMainFormCenter };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TMonitorDpiChangedEvent = std::function<void(TObject* Sender, int OldDPI, int NewDPI)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A monitor of the desktop.
struct TMonitorInfo {
  HMONITOR Handle = nullptr;
  RECT BoundsRect{};
  RECT WorkareaRect{};
  int PixelsPerInch = 96;
  bool Primary = false;
};

class TCustomForm : public TCustomControl {
 public:
  explicit TCustomForm(TComponent* AOwner = nullptr);
  ~TCustomForm() override;

  // Shows the form and runs a message loop until ModalResult is set (a button, Close, or the
  // window's close box, which gives mrCancel); returns ModalResult. Other windows of the thread
  // are disabled meanwhile. When a prompt answerer is installed (see Dialogs.h) no loop runs:
  // the answerer gets the form and its answer is the result.
  TModalResult ShowModal();
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool IsModal() const { return FModal; }
  // Asks CloseQuery, then OnClose decides what happens (caHide by default; a modal form gets
  // mrCancel when no result is set). Closing the main form ends the application.
  void Close();
  // True when OnCloseQuery allows the close.
  virtual bool CloseQuery();
  // Frees the form later, from the message loop, outside every handler of it.
  void Release();
  // The main form of its application (the one that owns it, or the program's).
  bool IsMainForm() const;

  // The window this form is owned by (kept above it, hidden with it); nullptr: the
  // application's main form, or none for the main form itself. A form that has its own taskbar
  // button owns itself to the desktop (SetOwnerWindow(GetDesktopWindow())).
  void SetOwnerWindow(HWND Value);
  HWND GetOwnerWindow() const { return FOwnerWindow; }

  TFormStyle GetFormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  // Moves the form into Monitor's work area: centred when Center, else kept where it is but
  // pushed inside.
  void PlaceOnMonitor(const TMonitorInfo& Monitor, bool Center);
  // The monitor showing most of the form (the primary one before the window exists).
  TMonitorInfo GetMonitor();
  // Pixels per inch of the monitor the form is on (updated when the system moves it to a
  // monitor of another DPI).
  int GetCurrentPPI();
  // The control that has (or gets, when the form is activated) the focus inside the form.
  TWinControl* GetActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value);
  // Told by a control of the form that it got the focus: it becomes the active control.
  void SetFocusedControl(TWinControl* Control);

  void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  void SetOnHide(TNotifyEvent Value) { FOnHide = std::move(Value); }
  void SetOnCloseQuery(TCloseQueryEvent Value) { FOnCloseQuery = std::move(Value); }
  void SetOnClose(TCloseEvent Value) { FOnClose = std::move(Value); }
  void SetOnDestroy(TNotifyEvent Value) { FOnDestroy = std::move(Value); }
  void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
  void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }
  // After the form took the bounds the system suggests for a monitor of another DPI.
  void SetOnAfterMonitorDpiChanged(TMonitorDpiChangedEvent Value) { FOnAfterMonitorDpiChanged = std::move(Value); }
  // Fires OnCreate: derived forms call it at the end of their constructor, once their parts exist.
  void DoCreate();
  // Fires OnDestroy once: derived forms call it first in their destructor, while their parts
  // still exist; otherwise the base destructor fires it.
  void DoDestroy();

 protected:
  void CreateParams(TCreateParams& Params) override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  bool IsTopLevel() const override { return true; }
  int ShowCommand() const override { return SW_SHOW; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoShow();
  virtual void DoHide();
  // Called with the action OnClose chose; the default carries it out.
  virtual void DoClose(TCloseAction& Action);

 private:
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FDestroyCalled = false;
  HWND FOwnerWindow = nullptr;
  TFormStyle FFormStyle = TFormStyle::fsNormal;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TPosition FPosition = TPosition::poDesigned;
  TWinControl* FActiveControl = nullptr;
  int FCurrentPPI = 0;  // 0: not known yet
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnShow;
  TNotifyEvent FOnHide;
  TCloseQueryEvent FOnCloseQuery;
  TCloseEvent FOnClose;
  TNotifyEvent FOnDestroy;
  TNotifyEvent FOnActivate;
  TNotifyEvent FOnDeactivate;
  TMonitorDpiChangedEvent FOnAfterMonitorDpiChanged;
};

// The form class most windows derive from.
class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// A popup that never takes the focus: a top-most, no-activate tool window owned by the
// top-level window of its control (the editor it serves). It is shown and hidden without
// activation, so the focus stays in the control; keys and wheel turns that reach it anyway go
// on to the control, and clicks in it do not activate it.
class TPopupWindow : public TCustomControl {
 public:
  explicit TPopupWindow(TComponent* AOwner = nullptr);
  ~TPopupWindow() override;

  // The control the popup serves (its keys and wheel go there); also the popup's owner window
  // (the control's top-level window).
  TWinControl* GetControl() const { return FControl; }
  void SetControl(TWinControl* Value);
  // Shows the popup at screen bounds without activating it.
  void ShowAt(int ALeft, int ATop, int AWidth, int AHeight);
  void SetOnHide(TNotifyEvent Value) { FOnHide = std::move(Value); }
  // A hint or a list stays above every window while it is shown (the default); a popup that
  // lies over its control for as long as the control shows (the document map's frame and
  // preview) stays with its window instead, under the dialogs and programs above that.
  bool GetStayOnTop() const { return FStayOnTop; }
  void SetStayOnTop(bool Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  bool IsTopLevel() const override { return true; }
  int ShowCommand() const override { return SW_SHOWNOACTIVATE; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TWinControl* FControl = nullptr;
  TNotifyEvent FOnHide;
  bool FStayOnTop = true;
};

// The screen: cursors by number, the override cursor, pixels per inch, monitors.
class TScreen : public TObject {
 public:
  TScreen();
  ~TScreen() override;

  // The cursor of number Index: the system's shapes for the negative numbers, the program's own
  // (registered with SetCursors) for the positive ones; the arrow for an unknown number.
  HCURSOR GetCursors(TCursor Index) const;
  // Registers a cursor (the screen frees it when it is replaced and at the end). Index 0 and
  // the system's numbers cannot be replaced.
  void SetCursors(TCursor Index, HCURSOR Value);
  // Loads a cursor resource of the program's module (e.g. "CURGUTTER") as number Index; false
  // when the resource is missing.
  bool LoadCursorResource(TCursor Index, const wchar_t* ResourceName);
  // A cursor for every control of the program (crHourGlass while busy); crDefault: each
  // control's own.
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  int GetPixelsPerInch() const;
  int GetMonitorCount() const;
  TMonitorInfo GetMonitor(int Index) const;
  TMonitorInfo MonitorFromPoint(POINT P) const;
  TMonitorInfo MonitorFromRect(const RECT& R) const;
  TMonitorInfo MonitorFromWindow(HWND Wnd) const;
  // The work area (without the taskbar) of the monitor nearest to P.
  RECT WorkAreaAt(POINT P) const { return MonitorFromPoint(P).WorkareaRect; }
  // The rectangle that bounds all monitors.
  RECT GetDesktopRect() const;

 private:
  std::map<TCursor, HCURSOR> FCursors;
  TCursor FCursor = crDefault;
};

// The form a control stands on (the control itself when it is a form), or nullptr.
TCustomForm* GetParentForm(TWinControl* Control);

// The program's screen object; exists from start-up to the end of the process.
extern TScreen* Screen;

// The description of a monitor handle (pixels per inch from the monitor where the system tells
// it, else the screen's).
TMonitorInfo MonitorInfoOf(HMONITOR Monitor);
