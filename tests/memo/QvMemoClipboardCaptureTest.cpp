// Clipboard capture through the system's clipboard-viewer chain and the editor's real window
// procedure: texts put on the clipboard are pasted, the window after the editor in the chain
// still gets every notice, the chain's changes are followed, and the editor leaves the chain
// when capture stops or its window goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "platform/Clipbrd.h"

using memotest::NewMemoOnForm;

namespace {

// Serves this thread's messages for about Ms milliseconds.
void Pump(DWORD Ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount() - start < Ms);
}

// Puts Text on the clipboard as another program would.
void PutOnClipboard(const std::wstring& Text) {
  Clipboard().SetAsText(Text);
}

// A plain viewer window of the chain, as another program keeps one: it counts the notices it
// gets and passes them on as a viewer must.
struct TOtherViewer {
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TOtherViewer*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (self && Msg == WM_DRAWCLIPBOARD) {
      ++self->Notices;
      if (self->Next) SendMessageW(self->Next, Msg, wParam, lParam);
      return 0;
    }
    if (self && Msg == WM_CHANGECBCHAIN) {
      if (reinterpret_cast<HWND>(wParam) == self->Next)
        self->Next = reinterpret_cast<HWND>(lParam);
      else if (self->Next)
        SendMessageW(self->Next, Msg, wParam, lParam);
      return 0;
    }
    return DefWindowProcW(Wnd, Msg, wParam, lParam);
  }

  TOtherViewer() {
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"FenwixTestViewer";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    Wnd = CreateWindowExW(0, L"FenwixTestViewer", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Next = SetClipboardViewer(Wnd);
    Pump(50);  // its own first notice
    Notices = 0;
  }
  ~TOtherViewer() { Leave(); DestroyWindow(Wnd); }
  void Leave() {
    if (!Joined) return;
    ChangeClipboardChain(Wnd, Next);
    Joined = false;
  }

  HWND Wnd = nullptr, Next = nullptr;
  int Notices = 0;
  bool Joined = true;
};

TEST(QvMemoClipboardCapture, CapturedTextsArePastedAndTheChainIsKept) {
  TOtherViewer other;
  auto f = NewMemoOnForm(L"");
  TQvMemo& m = *f.Memo;
  const HWND self = m.acnSetClipboardCapture();
  ASSERT_EQ(self, m.GetHandle());
  EXPECT_TRUE(m.GetCaptureClipboard());
  EXPECT_EQ(GetClipboardViewer(), self);
  EXPECT_EQ(m.GetNextInChain(), other.Wnd);
  Pump(250);
  EXPECT_EQ(memotest::JoinedRows(m), L"") << "the notice of joining pastes nothing";
  EXPECT_FALSE(m.GetInitClipboardCapture());

  // A second join is ignored: the editor must not become its own next window.
  EXPECT_EQ(m.acnSetClipboardCapture(), self);
  EXPECT_EQ(m.GetNextInChain(), other.Wnd);

  // Each text put on the clipboard is pasted once, after the pause; the other viewer hears of
  // every change.
  for (const std::wstring text : {L"one", L"two"}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const int before = other.Notices;
    PutOnClipboard(text);
    Pump(300);
    EXPECT_GE(other.Notices, before + 1) << "the notice went down the chain";
  }
  EXPECT_EQ(memotest::JoinedRows(m), L"onetwo");

  // The other viewer leaves: the editor's next window becomes the one after it.
  const HWND beyond = other.Next;
  other.Leave();
  EXPECT_EQ(m.GetNextInChain(), beyond);

  // Capture off: the editor leaves, the chain starts where it did before it joined.
  m.acnRemoveClipboardCapture();
  EXPECT_FALSE(m.GetCaptureClipboard());
  EXPECT_EQ(m.GetNextInChain(), nullptr);
  EXPECT_NE(GetClipboardViewer(), self);
  PutOnClipboard(L"three");
  Pump(300);
  EXPECT_EQ(memotest::JoinedRows(m), L"onetwo") << "nothing is captured any more";
}

TEST(QvMemoClipboardCapture, AnEditorThatGoesLeavesTheChain) {
  TOtherViewer other;
  {
    auto f = NewMemoOnForm(L"");
    const HWND self = f.Memo->acnSetClipboardCapture();
    ASSERT_EQ(GetClipboardViewer(), self);
  }
  // The other viewer is at the head again and still hears of changes.
  EXPECT_EQ(GetClipboardViewer(), other.Wnd);
  const int before = other.Notices;
  PutOnClipboard(L"after");
  Pump(100);
  EXPECT_GE(other.Notices, before + 1);
}

TEST(QvMemoClipboardCapture, ANonTextChangeAndARemovedNeighbourPasteNothing) {
  auto f = NewMemoOnForm(L"kept");
  TQvMemo& m = *f.Memo;
  m.acnSetClipboardCapture();
  Pump(150);
  // A clipboard emptied holds no text: nothing to paste.
  Clipboard().Clear();
  Pump(300);
  EXPECT_EQ(memotest::JoinedRows(m), L"kept");
  // A notice that a window the editor does not know left is passed on; the editor keeps its
  // next window.
  const HWND next = m.GetNextInChain();
  SendMessageW(m.GetHandle(), WM_CHANGECBCHAIN, static_cast<WPARAM>(0x1234), 0);
  EXPECT_EQ(m.GetNextInChain(), next);
  m.acnRemoveClipboardCapture();
}

}  // namespace
