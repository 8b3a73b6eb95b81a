#pragma once
// Helpers of the window-layer tests: a scripted keyboard, mouse and clock, the pumping of the
// GUI thread's messages, the capture of exceptions that reach the application object, and the
// text of a control's tooltip.
#include <set>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/Thread.h"
#include "platform/Win.h"

#include <commctrl.h>

namespace testsupport {

// Keys held, the pointer's place and the time, as a test sets them; installed while it lives.
class TScriptedInput : public TInputState {
 public:
  TScriptedInput() { FPrevious = SetInput(this); }
  ~TScriptedInput() override { SetInput(FPrevious); }

  std::set<int> Down;
  POINT Cursor{0, 0};
  DWORD Tick = 1000;

  SHORT GetKeyState(int VirtualKey) override { return Down.count(VirtualKey) ? SHORT(0x8000) : SHORT(0); }
  SHORT GetAsyncKeyState(int VirtualKey) override { return GetKeyState(VirtualKey); }
  DWORD GetTickCount() override { return Tick; }
  POINT GetCursorPos() override { return Cursor; }

 private:
  TInputState* FPrevious = nullptr;
};

// Handles every message waiting now and every closure queued for the GUI thread.
inline void PumpMessages() {
  for (int i = 0; i < 3; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    TThread::CheckSynchronize();
  }
}

// Collects the messages of exceptions that reach the application object while it lives.
class TExceptionCapture {
 public:
  TExceptionCapture() {
    Application->SetOnException(
        [this](TObject*, const std::exception& e) { Reports.push_back(ExceptionMessage(e)); });
  }
  ~TExceptionCapture() { Application->SetOnException(nullptr); }
  std::vector<std::wstring> Reports;
};

// The shown system dialog (class "#32770") among Thread's windows, or null.
inline HWND ShownSystemDialog(DWORD Thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      Thread,
      [](HWND Wnd, LPARAM Out) -> BOOL {
        wchar_t name[64] = {};
        if (!IsWindowVisible(Wnd) || !GetClassNameW(Wnd, name, 64) || std::wstring(name) != L"#32770") return TRUE;
        *reinterpret_cast<HWND*>(Out) = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The text of the tooltip the program shows over Wnd (empty when it has none).
inline std::wstring TooltipText(HWND Wnd) {
  struct Search {
    HWND Target;
    std::wstring Text;
  } search{Wnd, L""};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND tip, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t cls[64] = {};
        GetClassNameW(tip, cls, 64);
        if (std::wstring(cls) != L"tooltips_class32") return TRUE;
        wchar_t buffer[1024] = {};
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = s->Target;
        tool.uId = reinterpret_cast<UINT_PTR>(s->Target);
        tool.lpszText = buffer;
        if (!SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return TRUE;
        tool.lpszText = buffer;
        SendMessageW(tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
        s->Text = buffer;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Text;
}

}  // namespace testsupport
