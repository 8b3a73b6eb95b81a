// Clipboard capture: the editor joins the system's chain of clipboard viewers and pastes every
// text another program (or the editor itself) puts on the clipboard. Each viewer passes the
// change notice and the chain's changes on to the window after it, so the editor keeps that
// window and never drops a message the rest of the chain needs.
//
// The chain is a list the system keeps by window handle: a window that joined twice would be
// handed back as its own next window and pass every notice to itself without end, and a window
// that goes without leaving breaks the chain for every window after it. So the editor joins once
// and leaves when it stops capturing and when its window goes.
#include "memo/editor/QvMemo.h"
#include "platform/Timer.h"

namespace {
// The pause between a change of the clipboard and the paste, so that a program that puts
// several formats on the clipboard has finished.
constexpr uint32_t kCapturePasteDelayMs = 100;
}  // namespace

HWND TQvMemo::acnSetClipboardCapture() {
  const HWND self = GetHandle();
  if (FCaptureClipboard) return self;
  if (!FClipboardCaptureTimer) {
    FClipboardCaptureTimer = new TTimer(this);
    FClipboardCaptureTimer->SetEnabled(false);
    FClipboardCaptureTimer->SetInterval(kCapturePasteDelayMs);
    FClipboardCaptureTimer->SetOnTimer([this](TObject*) {
      FClipboardCaptureTimer->SetEnabled(false);
      if (FCaptureClipboard && !GetClosing()) PasteFromClipboard(true);
    });
  }
  // Joining sends the editor a first notice at once, which is not a text being captured.
  FInitClipboardCapture = true;
  FCaptureClipboard = true;
  FNextInChain = ::SetClipboardViewer(self);
  if (FNextInChain == self) FNextInChain = nullptr;
  return self;
}

void TQvMemo::acnRemoveClipboardCapture() {
  if (!FCaptureClipboard) return;
  if (FClipboardCaptureTimer) FClipboardCaptureTimer->SetEnabled(false);
  if (HandleAllocated()) ::ChangeClipboardChain(GetHandle(), FNextInChain);
  FNextInChain = nullptr;
  FCaptureClipboard = false;
  FInitClipboardCapture = false;
}

TQvMemo::~TQvMemo() {
  // The window goes in a base's destructor, where this class's handling no longer answers.
  acnRemoveClipboardCapture();
}

LRESULT TQvMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_DRAWCLIPBOARD: {
      if (!FCaptureClipboard) break;
      const bool text = ::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT);
      const bool captured = !FInitClipboardCapture && text && FClipboardCaptureTimer;
      if (captured) {
        // A notice that comes before the paste ran starts the pause again.
        FClipboardCaptureTimer->SetEnabled(false);
        FClipboardCaptureTimer->SetEnabled(true);
      }
      FInitClipboardCapture = false;
      if (FNextInChain && FNextInChain != GetHandle()) ::SendMessageW(FNextInChain, Msg, wParam, lParam);
      if (captured) ::MessageBeep(MB_OK);
      return 0;
    }
    case WM_CHANGECBCHAIN: {
      const HWND removed = reinterpret_cast<HWND>(wParam), next = reinterpret_cast<HWND>(lParam);
      if (removed == FNextInChain)
        FNextInChain = next == GetHandle() ? nullptr : next;
      else if (FNextInChain && FNextInChain != GetHandle())
        ::SendMessageW(FNextInChain, Msg, wParam, lParam);
      return 0;
    }
    case WM_DESTROY:
      // A window made again (a new parent) starts outside the chain.
      acnRemoveClipboardCapture();
      break;
    default:
      break;
  }
  return TQvCustomMemo::WndProc(Msg, wParam, lParam);
}
