// The real program: started as its own process, it shows its main window captioned "Fenwix"
// and ends with exit code 0 when that window is closed.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/Win.h"

namespace {

// Long enough that only a program that never shows its window or never ends reaches it.
constexpr DWORD kStartGuard = 60000;

struct TFound {
  DWORD ProcessID;
  HWND Wnd;
};

BOOL CALLBACK FindMainWindow(HWND Wnd, LPARAM Param) {
  auto* found = reinterpret_cast<TFound*>(Param);
  DWORD pid = 0;
  GetWindowThreadProcessId(Wnd, &pid);
  if (pid != found->ProcessID || !IsWindowVisible(Wnd)) return TRUE;
  wchar_t cls[64] = {}, caption[64] = {};
  GetClassNameW(Wnd, cls, 64);
  GetWindowTextW(Wnd, caption, 64);
  if (std::wstring(cls) == L"TMainForm" && std::wstring(caption) == L"Fenwix") {
    found->Wnd = Wnd;
    return FALSE;
  }
  return TRUE;
}

TEST(FirstWindow, ShowsTheMainWindowAndExitsWithZeroWhenItIsClosed) {
  std::wstring exe = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Fenwix.exe";
  ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "missing Fenwix.exe";
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(
      CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));

  // The window appears once the program is ready for input; poll for it by process id.
  WaitForInputIdle(pi.hProcess, kStartGuard);
  TFound found{pi.dwProcessId, nullptr};
  for (DWORD waited = 0; !found.Wnd && waited < kStartGuard; waited += 50) {
    EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
    if (found.Wnd || WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
  }
  EXPECT_NE(found.Wnd, nullptr) << "no visible window of class TMainForm captioned \"Fenwix\"";
  if (found.Wnd) {
    RECT client{};
    GetClientRect(found.Wnd, &client);
    EXPECT_GT(client.right - client.left, 0);
    EXPECT_GT(client.bottom - client.top, 0);
    PostMessageW(found.Wnd, WM_CLOSE, 0, 0);
  } else {
    TerminateProcess(pi.hProcess, 99);
  }

  ASSERT_EQ(WaitForSingleObject(pi.hProcess, kStartGuard), WAIT_OBJECT_0) << "Fenwix did not end";
  DWORD code = 12345;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace
