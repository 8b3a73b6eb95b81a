#pragma once
// Helpers of the tests that run the real program: a portable copy of Fenwix.exe in a folder of
// the test (so that its settings stay there), starting it, finding its main window, and the
// single-instance block as another process sees it.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Win.h"

namespace fenwixtest {

// Long enough that only a program that never shows its window or never ends reaches it.
constexpr DWORD kStartGuard = 60000;

inline std::wstring BuiltExe() { return testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Fenwix.exe"; }

// Copies the built program into Dir with a "Fenwix.ini" beside it: a portable installation
// whose settings folder is Dir. Returns the copy's path (empty when copying failed).
inline std::wstring PortableCopy(const testsupport::TempDir& Dir, const std::string& SettingsBytes = "") {
  const std::wstring exe = Dir.File(L"Fenwix.exe");
  if (!CopyFileW(BuiltExe().c_str(), exe.c_str(), FALSE)) return std::wstring();
  if (!testsupport::WriteBytes(Dir.File(L"Fenwix.ini"), SettingsBytes)) return std::wstring();
  return exe;
}

// Handles every message waiting for this thread (windows of the test that other processes
// talk to must answer while the test waits).
inline void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

class TFenwixProcess {
 public:
  TFenwixProcess() = default;
  TFenwixProcess(const TFenwixProcess&) = delete;
  TFenwixProcess& operator=(const TFenwixProcess&) = delete;
  // A process still running at the end of a test is ended, so no test leaves one behind.
  ~TFenwixProcess() {
    if (FInfo.hProcess) {
      if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(FInfo.hProcess, 99);
      CloseHandle(FInfo.hThread);
      CloseHandle(FInfo.hProcess);
    }
  }

  bool Start(const std::wstring& Exe, const std::vector<std::wstring>& Args = {}) {
    std::wstring cmd = L"\"" + Exe + L"\"";
    for (const auto& a : Args) cmd += L" \"" + a + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    return CreateProcessW(Exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &FInfo) != 0;
  }

  // The visible main window (class "TMainForm", caption "Fenwix") of this process; nullptr when
  // it does not appear in time or the process ends first. Messages of the test are handled
  // meanwhile.
  HWND WaitForMainWindow(DWORD Timeout = kStartGuard) {
    TFound found{FInfo.dwProcessId, nullptr};
    // Timed by the clock: a wait that a queued message ends early must not count as 20 ms.
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < Timeout;) {
      EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
      if (found.Wnd || Ended(20)) break;
    }
    return found.Wnd;
  }

  // Waits for the end of the process (handling the test's messages); its exit code, or -1 when
  // it did not end in time.
  long WaitForExit(DWORD Timeout = kStartGuard) {
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < Timeout;) {
      if (Ended(20)) {
        DWORD code = 0;
        GetExitCodeProcess(FInfo.hProcess, &code);
        return static_cast<long>(code);
      }
    }
    return -1;
  }

  // Closes the window as the user's close button does and waits for the exit code.
  long CloseAndWait(HWND Wnd) {
    PostMessageW(Wnd, WM_CLOSE, 0, 0);
    return WaitForExit();
  }

  // Ends the process at once through its handle, as a crash would: nothing of it runs on.
  bool Kill() {
    if (!FInfo.hProcess || !TerminateProcess(FInfo.hProcess, 99)) return false;
    return WaitForSingleObject(FInfo.hProcess, kStartGuard) == WAIT_OBJECT_0;
  }

  DWORD ProcessID() const { return FInfo.dwProcessId; }
  bool Running() { return FInfo.hProcess && WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT; }

 private:
  struct TFound {
    DWORD ProcessID;
    HWND Wnd;
  };
  static BOOL CALLBACK FindMainWindow(HWND Wnd, LPARAM Param) {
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
  // True when the process has ended; waits up to Ms while handling the test's messages.
  bool Ended(DWORD Ms) {
    const DWORD r = MsgWaitForMultipleObjects(1, &FInfo.hProcess, FALSE, Ms, QS_ALLINPUT);
    PumpMessages();
    return r == WAIT_OBJECT_0;
  }

  PROCESS_INFORMATION FInfo{};
};

// The program's single-instance block, opened (or created, as a stand-in first instance) by the
// test.
class TInstanceBlock {
 public:
  // Opens the existing block; Words() is nullptr when there is none.
  static TInstanceBlock Open() { return TInstanceBlock(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, L"Fenwix")); }
  // Creates the block as a first instance would, naming FirstWindow in word 1.
  static TInstanceBlock CreateNaming(HWND FirstWindow) {
    TInstanceBlock block(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 13 * sizeof(uint32_t), L"Fenwix"));
    if (block.Words()) {
      block.Words()[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FirstWindow));
      block.Words()[12] = 1;
    }
    return block;
  }
  TInstanceBlock(TInstanceBlock&& Other) noexcept : FMapping(Other.FMapping), FWords(Other.FWords) {
    Other.FMapping = nullptr;
    Other.FWords = nullptr;
  }
  ~TInstanceBlock() {
    if (FWords) UnmapViewOfFile(const_cast<uint32_t*>(FWords));
    if (FMapping) CloseHandle(FMapping);
  }
  volatile uint32_t* Words() { return FWords; }
  HWND FirstWindow() {
    return FWords ? reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(FWords[1]))) : nullptr;
  }

 private:
  explicit TInstanceBlock(HANDLE Mapping) : FMapping(Mapping) {
    if (FMapping)
      FWords = static_cast<volatile uint32_t*>(MapViewOfFile(FMapping, FILE_MAP_ALL_ACCESS, 0, 0, 13 * sizeof(uint32_t)));
  }
  HANDLE FMapping = nullptr;
  volatile uint32_t* FWords = nullptr;
};

// Polls until the block's word 1 names Wnd (the first window registers when it is first shown).
inline bool WaitUntilRegistered(HWND Wnd, DWORD Timeout = kStartGuard) {
  for (DWORD waited = 0; waited < Timeout; waited += 20) {
    if (TInstanceBlock::Open().FirstWindow() == Wnd) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace fenwixtest
