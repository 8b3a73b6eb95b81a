// A second start of the real program hands its command line to the first window and ends; a
// stale entry in the single-instance block never swallows the files.
#include <gtest/gtest.h>

#include "EndToEnd.h"
#include "FenwixProcess.h"
#include "app/CrashRecovery.h"
#include "app/RunOnce.h"
#include "platform/SysUtils.h"

namespace {

using fenwixtest::TFenwixProcess;
using fenwixtest::TInstanceBlock;

TEST(SingleInstance, SecondStartHandsOverAndEndsWhileTheFirstKeepsRunning) {
  testsupport::TempDir dir;
  const std::wstring exe = fenwixtest::PortableCopy(dir);
  ASSERT_FALSE(exe.empty());
  TFenwixProcess first;
  ASSERT_TRUE(first.Start(exe));
  HWND window = first.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(fenwixtest::WaitUntilRegistered(window));

  TFenwixProcess second;
  ASSERT_TRUE(second.Start(exe, {dir.File(L"file.txt")}));
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(TInstanceBlock::Open().FirstWindow(), window);  // still the first window's block
  EXPECT_EQ(first.CloseAndWait(window), 0);
}

// A window of the test standing for a first instance's main window: it keeps what arrives as
// the command line and answers as the program's window does.
struct TStandInWindow {
  static inline std::wstring Received;
  static inline int Messages = 0;
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (Msg == WM_COPYDATA) {
      auto* data = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      if (data->dwData == 1001) Received.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / 2);
      ++Messages;
      return 2001;
    }
    return DefWindowProcW(Wnd, Msg, wParam, lParam);
  }
  explicit TStandInWindow(WNDPROC WndProc = &Proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = WndProc == &Proc ? L"FenwixStandIn" : L"FenwixStandInMute";
    RegisterClassW(&wc);
    Wnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, wc.hInstance, nullptr);
    Received.clear();
    Messages = 0;
  }
  ~TStandInWindow() {
    if (Wnd) DestroyWindow(Wnd);
  }
  HWND Wnd;
};

TEST(SingleInstance, TheCommandLineArrivesAsAbsolutePathsAndSwitches) {
  testsupport::TempDir dir;
  const std::wstring exe = fenwixtest::PortableCopy(dir);
  ASSERT_FALSE(exe.empty());
  TStandInWindow firstWindow;
  ASSERT_NE(firstWindow.Wnd, nullptr);
  TInstanceBlock block = TInstanceBlock::CreateNaming(firstWindow.Wnd);
  ASSERT_NE(block.Words(), nullptr);

  TFenwixProcess second;
  ASSERT_TRUE(second.Start(exe, {dir.File(L"a b.txt"), L"/R"}));
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_EQ(TStandInWindow::Messages, 1);
  EXPECT_EQ(TStandInWindow::Received, dir.File(L"a b.txt") + L"|/R|");
}

LRESULT CALLBACK MuteProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(Wnd, Msg, wParam, lParam);  // WM_COPYDATA answered 0: no Fenwix window
}

TEST(SingleInstance, AStaleEntryIsTakenOverAndTheProgramStartsAsFirstInstance) {
  // A window that is gone, and one that lives but is no Fenwix window (its handle was reused).
  for (bool gone : {true, false}) {
    SCOPED_TRACE(gone ? "window gone" : "window of another program");
    testsupport::TempDir dir;
    const std::wstring exe = fenwixtest::PortableCopy(dir);
    ASSERT_FALSE(exe.empty());
    TStandInWindow other(&MuteProc);
    ASSERT_NE(other.Wnd, nullptr);
    TInstanceBlock block = TInstanceBlock::CreateNaming(other.Wnd);
    ASSERT_NE(block.Words(), nullptr);
    if (gone) {
      DestroyWindow(other.Wnd);
      other.Wnd = nullptr;
    }

    TFenwixProcess started;
    ASSERT_TRUE(started.Start(exe, {dir.File(L"file.txt")}));
    HWND window = started.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "the program ended instead of opening its window";
    EXPECT_TRUE(fenwixtest::WaitUntilRegistered(window));
    EXPECT_EQ(block.Words()[12], 1u);
    EXPECT_EQ(started.CloseAndWait(window), 0);
  }
}

// A first instance too busy to answer in time: it still runs, so it holds the recovery folder of
// the same settings for as long as it lives. The start takes the block over and opens its file in
// a window of its own; that window stayed empty, waiting for a restore that could not come.
TEST(SingleInstance, AStartThatTakesOverFromABusyInstanceOpensItsFile) {
  testsupport::TempDir dir;
  const std::wstring exe = fenwixtest::PortableCopy(dir);
  ASSERT_FALSE(exe.empty());
  const std::wstring path = dir.File(L"file.txt");
  ASSERT_TRUE(testsupport::WriteBytes(path, "text\r\n"));
  // The busy instance: a window of this thread, which handles no message while the start waits
  // for its answer, and the recovery folder's mutex.
  TStandInWindow busy;
  ASSERT_NE(busy.Wnd, nullptr);
  TInstanceBlock block = TInstanceBlock::CreateNaming(busy.Wnd);
  ASSERT_NE(block.Words(), nullptr);
  HANDLE owner = CreateMutexW(nullptr, FALSE, RecoveryOwnerName(dir.Path()).c_str());
  ASSERT_EQ(WaitForSingleObject(owner, 0), static_cast<DWORD>(WAIT_OBJECT_0));

  TFenwixProcess started;
  ASSERT_TRUE(started.Start(exe, {path}));
  Sleep(TRunOnce::kSendTimeout + 2000);
  HWND window = nullptr;
  ASSERT_TRUE(e2e::WaitUntil([&] { return (window = e2e::MainWindowOf(started.ProcessID())) != nullptr; }, 30000))
      << "the start ended instead of opening its window";
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::EditorCount(window) == 1; }, 15000)) << "the file did not open";
  EXPECT_EQ(block.Words()[12], 1u) << "the block was taken over";
  EXPECT_EQ(started.CloseAndWait(window), 0);
  ReleaseMutex(owner);
  CloseHandle(owner);
}

}  // namespace
