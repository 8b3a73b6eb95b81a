// The single-instance block: who is first, how main windows are recorded in it, and what a
// second start sends to the first window.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/RunOnce.h"
#include "platform/SysUtils.h"

namespace {

// A block name of this test alone, so that no running editor is disturbed.
std::wstring UniqueName() {
  static int counter = 0;
  return L"FenwixRunOnceTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
}

HWND H(uintptr_t v) { return reinterpret_cast<HWND>(v); }

TEST(RunOnce, FirstCheckOwnsTheBlockAndReservesWordOneForTheFirstWindow) {
  const std::wstring name = UniqueName();
  TRunOnce first(nullptr, name);
  EXPECT_TRUE(first.Check(H(0x111)));
  EXPECT_TRUE(first.GetFirstInstance());
  EXPECT_EQ(first.GetWinCount(), 1);
  EXPECT_EQ(first.GetWinHandle(), nullptr);

  TRunOnce second(nullptr, name);
  EXPECT_FALSE(second.Check(H(0x222)));
  EXPECT_FALSE(second.GetFirstInstance());
  EXPECT_EQ(second.GetWinHandle(), nullptr);
}

TEST(RunOnce, WindowsAreRecordedInOrderUpToElevenAndRemovedWithoutGaps) {
  const std::wstring name = UniqueName();
  TRunOnce guard(nullptr, name);
  ASSERT_TRUE(guard.Check(H(0x10)));
  // The first window takes word 1; later ones are appended as the first showing does it.
  EXPECT_TRUE(guard.UpdateHandle(H(0x100), nullptr));
  for (uintptr_t w = 0x101; w <= 0x10B; ++w) {
    EXPECT_FALSE(guard.UpdateHandle(H(w), nullptr));
    guard.AddHandle(H(w));
  }
  EXPECT_EQ(guard.GetWinCount(), 11);  // the twelfth window (0x10B) is not recorded
  EXPECT_EQ(guard.GetWinHandle(), H(0x100));

  guard.RemoveHandle(H(0x10B));  // unrecorded: nothing changes
  EXPECT_EQ(guard.GetWinCount(), 11);
  guard.RemoveHandle(H(0x102));
  EXPECT_EQ(guard.GetWinCount(), 10);
  guard.AddHandle(H(0x200));  // goes after the packed words
  EXPECT_EQ(guard.GetWinCount(), 11);
  guard.RemoveHandle(H(0x100));
  EXPECT_EQ(guard.GetWinHandle(), H(0x101));  // the next window moves into word 1

  // UpdateHandle replaces a known old handle, else takes word 1.
  EXPECT_FALSE(guard.UpdateHandle(H(0x300), H(0x200)));
  EXPECT_TRUE(guard.UpdateHandle(H(0x400), H(0x999)));
  EXPECT_EQ(guard.GetWinHandle(), H(0x400));
}

TEST(RunOnce, ClearAllTakesAStaleBlockOverAndAddHandleCreatesAMissingOne) {
  const std::wstring name = UniqueName();
  TRunOnce owner(nullptr, name);
  ASSERT_TRUE(owner.Check(H(0x10)));
  owner.UpdateHandle(H(0x100), nullptr);
  owner.AddHandle(H(0x101));
  TRunOnce late(nullptr, name);
  ASSERT_FALSE(late.Check(H(0x20)));
  late.ClearAll(H(0x20));
  EXPECT_EQ(late.GetWinHandle(), nullptr);
  EXPECT_EQ(late.GetWinCount(), 1);

  TRunOnce fresh(nullptr, UniqueName());
  EXPECT_EQ(fresh.GetWinCount(), 0);  // no block: reads give 0, writes do nothing
  EXPECT_FALSE(fresh.UpdateHandle(H(0x1), nullptr));
  fresh.AddHandle(H(0x500));
  EXPECT_TRUE(fresh.GetFirstInstance());
  EXPECT_EQ(fresh.GetWinHandle(), H(0x500));
  EXPECT_EQ(fresh.GetWinCount(), 1);
}

TEST(RunOnce, HandlesSurviveTheThirtyTwoBitWordsSignExtended) {
  for (uintptr_t v : {uintptr_t{0x1234}, uintptr_t{0x7FFFFFFF}, static_cast<uintptr_t>(-0x1234)}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(WordToHandle(HandleToWord(H(v))), H(v));
  }
}

TEST(RunOnce, ParamStringMakesNamesAbsoluteAndKeepsSwitches) {
  wchar_t cwd[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, cwd);
  const std::wstring here = IncludeTrailingPathDelimiter(cwd);
  struct TCase {
    std::vector<std::wstring> Args;
    std::wstring Expected;
  } cases[] = {
      {{L"a.txt", L"/R"}, here + L"a.txt|/R|"},
      {{L"C:\\x\\b.txt"}, L"C:\\x\\b.txt|"},
      {{L"/L:25", L"/hex"}, L"/L:25|/hex|"},
      {{L"--wait", L"a.txt"}, L"" + here + L"--wait|" + here + L"a.txt|"},  // two arguments: kept
      {{L"--wait", L"a.txt", L"b.txt"}, L""},                                // a tool's own options
      {{}, L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(BuildParamString(c.Args), c.Expected);
  }
}

// A window of this test standing for the first instance's main window.
struct TReceiver {
  static inline std::wstring Received;
  static inline LRESULT Answer = cdAnswer;
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (Msg == WM_COPYDATA) {
      auto* data = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      Received.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / 2);
      return Answer;
    }
    return DefWindowProcW(Wnd, Msg, wParam, lParam);
  }
  TReceiver() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FenwixRunOnceReceiver";
    RegisterClassW(&wc);
    Wnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~TReceiver() {
    if (Wnd) DestroyWindow(Wnd);
  }
  HWND Wnd;
};

TEST(RunOnce, SecondStartSendsItsArgumentsAndKnowsWhetherTheFirstWindowTookThem) {
  const std::wstring name = UniqueName();
  TRunOnce first(nullptr, name);
  ASSERT_TRUE(first.Check(H(0x10)));
  TReceiver receiver;
  ASSERT_NE(receiver.Wnd, nullptr);
  first.UpdateHandle(receiver.Wnd, nullptr);

  TRunOnce second(nullptr, name);
  ASSERT_FALSE(second.Check(H(0x20)));
  TReceiver::Received.clear();
  TReceiver::Answer = cdAnswer;
  EXPECT_TRUE(second.SendToInstance({L"C:\\a.txt", L"/R"}));
  EXPECT_EQ(TReceiver::Received, L"C:\\a.txt|/R|");
  EXPECT_EQ(second.GetOtherWindowHandle(), receiver.Wnd);

  // A window that is no Fenwix window (the handle was reused) does not take the files.
  TReceiver::Answer = 0;
  EXPECT_FALSE(second.SendToInstance({L"C:\\a.txt"}));
  // Nor does a window that is gone.
  DestroyWindow(receiver.Wnd);
  receiver.Wnd = nullptr;
  EXPECT_FALSE(second.SendToInstance({L"C:\\a.txt"}));
}

}  // namespace
