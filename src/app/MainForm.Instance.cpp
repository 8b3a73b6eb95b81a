// The main window's side of the single-instance guard: registration in the shared block, the
// command line that a second start sends, the text that any program may send to be pasted into
// the current document, and the end of the Windows session.
#include <utility>

#include "app/MainForm.h"
#include "app/RunOnce.h"
#include "app/ShellGlobals.h"
#include "memo/editor/QvMemo.h"
#include "platform/ShortCutPass.h"

namespace {

// A second start brings the window to the front before it hands its files over. While a
// question is open over the window, the window is disabled and drops every key: the question
// (a shown, enabled window that the window owns; the uppermost, when there are several) takes
// the activation back, or it could no more be answered with the keyboard.
void ReturnActivationToQuestion(HWND Wnd) {
  if (IsWindowEnabled(Wnd)) return;
  struct TSearch {
    HWND Owner;
    HWND Found;
  } search{Wnd, nullptr};
  // The thread's top-level windows come uppermost first.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Candidate, LPARAM Param) -> BOOL {
        auto* s = reinterpret_cast<TSearch*>(Param);
        if (GetWindow(Candidate, GW_OWNER) != s->Owner || !IsWindowVisible(Candidate) || !IsWindowEnabled(Candidate))
          return TRUE;
        s->Found = Candidate;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.Found) SetForegroundWindow(search.Found);
}

}  // namespace

void TMainForm::RegisterInstanceWindow() {
  if (!RunOnce || SessionEnding) return;
  HWND wnd = GetHandle();
  if (!RunOnce->UpdateHandle(wnd, FWndHandle) && !FWndHandle) RunOnce->AddHandle(wnd);
  FWndHandle = wnd;
}

void TMainForm::UnregisterInstanceWindow() {
  if (!RunOnce || !FWndHandle) return;
  RunOnce->RemoveHandle(FWndHandle);
  if (RunOnce->GetWinCount() == 0) {
    // The last window has left: later windows neither register nor unregister.
    RunOnce->FreeFiles();
    delete RunOnce;  // a component of the application object; leaves its owner's list
    RunOnce = nullptr;
  }
}

LRESULT TMainForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == ShortCutMessage()) return IsShortCut(wParam, lParam) ? 1 : 0;
  switch (Msg) {
    case WM_COPYDATA: return WMCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_CLOSE:
      // Sent by another program while a file is read (the read serves what others send): the
      // read ends first, and its end posts the close again.
      if (GetLoadingDocument()) {
        FLoadProgress.CloseAsked = true;
        return 0;
      }
      return TForm::WndProc(Msg, wParam, lParam);
    case kRunPendingParams:
      // Only while the files are still pending: a run that came first (or a stopped timer)
      // leaves nothing to do.
      if (ParamsTimer->GetEnabled()) ParamsTimerTimer(ParamsTimer);
      return 0;
    case WM_QUERYENDSESSION: return WMQueryEndSession(wParam, lParam);
    case WM_ENTERSIZEMOVE: WMEnterSizeMove(); return TForm::WndProc(Msg, wParam, lParam);
    case WM_EXITSIZEMOVE: WMExitSizeMove(); return TForm::WndProc(Msg, wParam, lParam);
    case WM_ACTIVATEAPP: ApplicationActivated(wParam != 0); return TForm::WndProc(Msg, wParam, lParam);
    case WM_CONTEXTMENU:
      if (ShowEditorContextMenu(reinterpret_cast<HWND>(wParam), lParam)) return 0;
      return TForm::WndProc(Msg, wParam, lParam);
    default: return TForm::WndProc(Msg, wParam, lParam);
  }
}

LRESULT TMainForm::WMCopyData(const COPYDATASTRUCT* Data) {
  // Another program may send anything: a missing record or text, or a byte count that is no
  // whole number of UTF-16 units, is not read.
  if (!Data || (Data->cbData % 2) != 0 || (Data->cbData > 0 && !Data->lpData)) return cdAnswer;
  // A window that is closing would drop the files with itself: refused, the start that sent
  // them opens them on its own.
  if (FClosingApplication && Data->dwData == cdCommandLine) return 0;
  const std::wstring text(static_cast<const wchar_t*>(Data->lpData), Data->cbData / 2);
  if (Data->dwData == cdCommandLine) {
    FOpenInNewWindow =
        (GetKeyState(VK_CONTROL) < 0) || (SettingsIni && SettingsIni->ReadBool(L"Window", L"OpenInNewWindow", false));
    // The items travel as text, each followed by "|"; they are taken apart here, once.
    if (TParamList items = SplitParamText(text); !items.empty()) FParamStrings.push_back(std::move(items));
    // Several starts within the timer's interval are handled together; a window not shown yet
    // only keeps the text. While a question is open the files wait for its answer (the timer
    // tries again until then).
    if (IsWindowVisible(GetHandle()) || IsIconic(GetHandle())) {
      ParamsTimer->SetEnabled(false);
      ParamsTimer->SetEnabled(true);
      ReturnActivationToQuestion(GetHandle());
    }
  }
  // Text to paste while a file is read would go into rows the reader is still making: refused,
  // like any edit of a document that is not read yet.
  if (Data->dwData == cdPasteText) {
    if (GetLoadingDocument()) return 0;
    PasteText(text);
  }
  return cdAnswer;
}

void TMainForm::PasteText(const std::wstring& Text) {
  TQvMemo* memo = CurrentMemo();
  if (!memo) return;
  if (memo->HasSelection()) {
    // The text goes where the selection begins in the document, whichever way it was made;
    // the selection stays for the paste to replace.
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo->GetSelection(sx, sy, ex, ey);
    if (ey < sy || (ey == sy && ex < sx)) {
      std::swap(sx, ex);
      std::swap(sy, ey);
    }
    memo->SetSelectionSilent(sx, sy, ex, ey);
    memo->SetCaretFields(sx, sy);
  }
  memo->SmartPasteText(Text, false, true, -1, false);
}

LRESULT TMainForm::WMQueryEndSession(WPARAM, LPARAM lParam) {
  // A file half read cannot be closed: the session waits for the load to end.
  if (GetLoadingDocument()) return FALSE;
  constexpr LPARAM kCritical = 0x40000000;
  if (lParam == 0 || (lParam & static_cast<LPARAM>(ENDSESSION_LOGOFF)) || (lParam & kCritical) ||
      (lParam & static_cast<LPARAM>(ENDSESSION_CLOSEAPP))) {
    SessionEnding = true;
    FClosingApplication = true;
    // Before any question: the session may end while one is open.
    CrashSave(true);
    CloseAllDocuments(true);
  }
  // The session may end when the window would close; the close request skips its close-all
  // step and the single-instance removal now.
  return CloseQuery() ? TRUE : FALSE;
}
