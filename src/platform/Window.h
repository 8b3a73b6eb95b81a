#pragma once
// The base of the project's own windows: registers the window class, creates the window on
// first use, and sends every message to the virtual WndProc of the object behind the window.
// Exceptions from WndProc never leave the window procedure (they go to the application object).
// Closing (WM_CLOSE) destroys the window by default; when the application's main form is
// destroyed, the application terminates.
#include <string>

#include "platform/Component.h"
#include "platform/Win.h"

class TWindow : public TComponent {
 public:
  explicit TWindow(TComponent* AOwner = nullptr);
  // Destroys the window if it still exists (handled by this base class's WndProc only).
  ~TWindow() override;

  // The window handle, creating the window on first use.
  HWND GetHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void DestroyHandle();

  std::wstring GetCaption() const;
  void SetCaption(const std::wstring& Value);

  void Show(int CmdShow = SW_SHOW);
  void Hide();
  bool GetVisible() const;
  // Asks the window to close, as the user's close button does (WM_CLOSE).
  void Close();

 protected:
  struct TCreateParams {
    std::wstring Caption;
    std::wstring WinClassName = L"TWindow";
    DWORD Style = WS_OVERLAPPEDWINDOW;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int Width = CW_USEDEFAULT;
    int Height = CW_USEDEFAULT;
    HWND WndParent = nullptr;
    UINT ClassStyle = CS_DBLCLKS;
    HBRUSH Background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    HCURSOR Cursor = nullptr;  // nullptr: the arrow
    // A system control class the window is made of (L"SCROLLBAR"): WinClassName is registered
    // as a copy of it (its style, extra bytes, cursor and background) whose messages reach
    // WndProc, and DefaultHandler passes what WndProc leaves to that class's own procedure.
    const wchar_t* SystemClass = nullptr;
  };
  // Fills the parameters of the window about to be created; overrides call the base first.
  virtual void CreateParams(TCreateParams& Params);
  // Handles one message of the window; the default passes it to DefaultHandler.
  virtual LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam);
  // What a message gets that WndProc does not handle: DefWindowProcW, or the procedure of the
  // system class the window is made of (TCreateParams::SystemClass).
  virtual LRESULT DefaultHandler(UINT Msg, WPARAM wParam, LPARAM lParam);

 private:
  void CreateHandle();
  static LRESULT CALLBACK StdWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam);

  HWND FHandle = nullptr;
  WNDPROC FSystemProc = nullptr;  // the procedure of the system class the window is made of
  std::wstring FCaption;
};
