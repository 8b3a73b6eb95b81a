#include "platform/Window.h"

#include "platform/Application.h"
#include "platform/Exception.h"

TWindow::TWindow(TComponent* AOwner) : TComponent(AOwner) {}

TWindow::~TWindow() {
  DestroyHandle();
}

HWND TWindow::GetHandle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

void TWindow::CreateParams(TCreateParams& Params) {
  Params.Caption = FCaption;
}

void TWindow::CreateHandle() {
  TCreateParams params;
  CreateParams(params);
  // Asking for the parent's window may have made it, and a parent made anew makes its children's
  // windows, this one among them: a second window here would be an orphan that still reports to
  // this object (its paints never validated, it would keep the message loop busy for ever).
  if (FHandle) return;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW system{};
  system.cbSize = sizeof(system);
  if (params.SystemClass && !GetClassInfoExW(nullptr, params.SystemClass, &system))
    throw EOSError(std::wstring(L"The system window class ") + params.SystemClass + L" is unknown");
  // Set before the window exists: its first messages already go on to the system class.
  FSystemProc = params.SystemClass ? system.lpfnWndProc : nullptr;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExW(inst, params.WinClassName.c_str(), &wc)) {
    if (params.SystemClass) {
      // The system class's window data lives in its extra bytes: the copy keeps them.
      wc = system;
      wc.style &= ~CS_GLOBALCLASS;
    } else {
      wc = WNDCLASSEXW{};
      wc.cbSize = sizeof(wc);
      wc.style = params.ClassStyle;
      wc.hCursor = params.Cursor ? params.Cursor : LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = params.Background;
    }
    wc.lpfnWndProc = &TWindow::StdWndProc;
    wc.hInstance = inst;
    wc.lpszClassName = params.WinClassName.c_str();
    if (!RegisterClassExW(&wc))
      throw EOSError(L"The window class " + params.WinClassName + L" could not be registered");
  }
  // The object reaches the window procedure through the creation data; WM_NCCREATE stores it.
  HWND wnd =
      CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                      params.X, params.Y, params.Width, params.Height, params.WndParent, nullptr, inst, this);
  if (!wnd)
    throw EOSError(L"The window " + params.WinClassName + L" could not be created (error " +
                   std::to_wstring(GetLastError()) + L")");
  FHandle = wnd;
}

void TWindow::DestroyHandle() {
  if (FHandle) DestroyWindow(FHandle);  // WM_NCDESTROY clears FHandle
  FHandle = nullptr;
}

std::wstring TWindow::GetCaption() const {
  if (!FHandle) return FCaption;
  int n = GetWindowTextLengthW(FHandle);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(FHandle, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

void TWindow::SetCaption(const std::wstring& Value) {
  FCaption = Value;
  if (FHandle) SetWindowTextW(FHandle, Value.c_str());
}

void TWindow::Show(int CmdShow) {
  ShowWindow(GetHandle(), CmdShow);
  UpdateWindow(FHandle);
}

void TWindow::Hide() {
  if (FHandle) ShowWindow(FHandle, SW_HIDE);
}

bool TWindow::GetVisible() const {
  return FHandle && IsWindowVisible(FHandle);
}

void TWindow::Close() {
  if (FHandle) SendMessageW(FHandle, WM_CLOSE, 0, 0);
}

LRESULT TWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefaultHandler(Msg, wParam, lParam);
}

LRESULT TWindow::DefaultHandler(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (FSystemProc) return CallWindowProcW(FSystemProc, FHandle, Msg, wParam, lParam);
  return DefWindowProcW(FHandle, Msg, wParam, lParam);
}

LRESULT CALLBACK TWindow::StdWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  TWindow* self;
  if (Msg == WM_NCCREATE) {
    self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self) self->FHandle = Wnd;
  } else {
    self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) have no object yet.
  if (!self) return DefWindowProcW(Wnd, Msg, wParam, lParam);
  LRESULT result = GuardWndProc([&] { return self->WndProc(Msg, wParam, lParam); });
  if (Msg == WM_NCDESTROY) {
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
    self->FHandle = nullptr;
    // The main form's end is the program's end: of the application that owns the form, or of
    // the program's application object.
    for (TComponent* owner = self->GetOwner(); owner; owner = owner->GetOwner()) {
      auto* app = dynamic_cast<TApplication*>(owner);
      if (app && app != Application && app->GetMainForm() == self) app->Terminate();
    }
    if (Application && Application->GetMainForm() == self) Application->Terminate();
  }
  return result;
}
