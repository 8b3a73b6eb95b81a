#include "platform/Application.h"

#include <algorithm>

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/ShortCutPass.h"
#include "platform/Thread.h"
#include "platform/Window.h"

TApplication* Application = nullptr;

namespace {

// The application object lives for the whole process: made before main runs, freed (with the
// components it owns) when the process ends normally.
struct TApplicationLifetime {
  TApplicationLifetime() { Application = new TApplication(nullptr); }
  ~TApplicationLifetime() {
    TApplication* app = Application;
    Application = nullptr;
    delete app;
  }
} gApplicationLifetime;

const wchar_t kHiddenWindowClass[] = L"TApplication";

std::wstring FromUtf8(const char* Text) {
  if (!Text || !*Text) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, Text, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  // Owned forms and components go first, while the hidden window still exists.
  DestroyComponents();
  HWND wnd = FHandle.exchange(nullptr);
  if (wnd && GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId()) DestroyWindow(wnd);
}

void TApplication::Initialize() {
  GetHandle();
}

HWND TApplication::GetHandle() {
  HWND wnd = FHandle.load();
  if (wnd || !TThread::IsMainThread()) return wnd;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExW(inst, kHiddenWindowClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TApplication::HiddenWndProc;
    wc.hInstance = inst;
    wc.lpszClassName = kHiddenWindowClass;
    RegisterClassExW(&wc);
  }
  // A message-only window: never shown, never enumerated, but it receives sent and posted
  // messages like any window of the GUI thread.
  wnd = CreateWindowExW(0, kHiddenWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  FHandle = wnd;
  return wnd;
}

LRESULT CALLBACK TApplication::HiddenWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == CM_SYNCHRONIZE) {
    // A worker's Synchronize sends this message; it is released at once and waits for its own
    // closure, which thus runs outside the send (where some calls, COM among them, would fail).
    if (InSendMessage()) ReplyMessage(0);
    return GuardWndProc([] {
      TThread::CheckSynchronize();
      return LRESULT(0);
    });
  }
  return DefWindowProcW(Wnd, Msg, wParam, lParam);
}

void TApplication::Run() {
  GetHandle();
  while (!FTerminated) HandleMessage();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  try {
    MSG msg;
    if (!ProcessMessage(msg)) Idle();
  } catch (...) {
    HandleCurrentException();
  }
}

template <class TEvent>
int TApplication::THandlers<TEvent>::Add(TEvent Handler, int& NextId) {
  const int id = NextId++;
  List.emplace_back(id, std::move(Handler));
  return id;
}

template <class TEvent>
void TApplication::THandlers<TEvent>::Remove(int Id) {
  for (auto& h : List)
    if (h.first == Id) h.second = nullptr;  // the list is cleaned once no round runs
  if (Running == 0) std::erase_if(List, [](const auto& h) { return !h.second; });
}

template <class TEvent>
template <class... TArgs>
void TApplication::THandlers<TEvent>::Fire(bool& Stop, TArgs&&... Args) {
  ++Running;
  struct TEnd {
    THandlers& H;
    ~TEnd() {
      if (--H.Running == 0) std::erase_if(H.List, [](const auto& h) { return !h.second; });
    }
  } end{*this};
  // Handlers added meanwhile wait for the next message.
  const size_t n = List.size();
  for (size_t i = 0; i < n && i < List.size() && !Stop; ++i) {
    if (!List[i].second) continue;
    TEvent handler = List[i].second;  // the handler may remove itself
    handler(std::forward<TArgs>(Args)...);
  }
}

int TApplication::AddOnMessage(TMessageEvent Handler) { return FMessageHandlers.Add(std::move(Handler), FNextHandlerId); }
void TApplication::RemoveOnMessage(int Id) { FMessageHandlers.Remove(Id); }
int TApplication::AddOnIdle(TIdleEvent Handler) { return FIdleHandlers.Add(std::move(Handler), FNextHandlerId); }
void TApplication::RemoveOnIdle(int Id) { FIdleHandlers.Remove(Id); }
int TApplication::GetOnIdleCount() const {
  return static_cast<int>(std::count_if(FIdleHandlers.List.begin(), FIdleHandlers.List.end(),
                                        [](const auto& h) { return static_cast<bool>(h.second); }));
}
int TApplication::AddOnShortCut(TShortCutEvent Handler) {
  return FShortCutHandlers.Add(std::move(Handler), FNextHandlerId);
}
void TApplication::RemoveOnShortCut(int Id) { FShortCutHandlers.Remove(Id); }

bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    FExitCode = static_cast<int>(Msg.wParam);
    return true;
  }
  bool handled = false;
  FMessageHandlers.Fire(handled, Msg, handled);
  if (handled) return true;
  const bool altKey = Msg.wParam == VK_MENU || Msg.wParam == VK_LMENU || Msg.wParam == VK_RMENU;
  if (Msg.message == WM_SYSKEYDOWN && altKey && !(Msg.lParam & (1 << 30))) {
    FAltDown = true;
    FAltServed = false;
  }
  // A click with Alt held (a column selection with the mouse) uses Alt as a shortcut does.
  if (FAltDown && (Msg.message == WM_LBUTTONDOWN || Msg.message == WM_RBUTTONDOWN || Msg.message == WM_MBUTTONDOWN))
    FAltServed = true;
  // Alt let go after it served a shortcut (Alt+C) or a click must not open the menu bar: the
  // window's default handling would take it for Alt pressed alone, as no other key went down
  // at the window meanwhile, and the next letter typed would open a menu.
  if ((Msg.message == WM_SYSKEYUP || Msg.message == WM_KEYUP) && altKey) {
    FAltDown = false;
    if (FAltServed) {
      FAltServed = false;
      return true;
    }
  }
  if ((Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) && Msg.hwnd) {
    FShortCutHandlers.Fire(handled, static_cast<const MSG&>(Msg), handled);
    if (!handled) {
      HWND root = GetAncestor(Msg.hwnd, GA_ROOT);
      handled = root && SendMessageW(root, ShortCutMessage(), Msg.wParam, Msg.lParam);
    }
    if (handled) {
      if (Msg.message == WM_SYSKEYDOWN && !altKey) FAltServed = true;
      return true;
    }
  }
  TranslateMessage(&Msg);
  DispatchMessageW(&Msg);
  return true;
}

UINT ShortCutMessage() {
  static const UINT message = RegisterWindowMessageW(L"Fenwix.ShortCut");
  return message;
}

int TApplication::AddIdleStep(std::function<bool()> Step) {
  const int id = FNextIdleStep++;
  FIdleSteps.emplace_back(id, std::move(Step));
  return id;
}

void TApplication::RemoveIdleStep(int Id) {
  for (auto& step : FIdleSteps)
    if (step.first == Id) step.second = nullptr;  // the list is cleaned after the round
  if (!FRunningIdleSteps)
    std::erase_if(FIdleSteps, [](const auto& step) { return !step.second; });
}

bool TApplication::RunIdleSteps() {
  if (FRunningIdleSteps) return false;
  FRunningIdleSteps = true;
  bool more = false;
  // Steps added meanwhile wait for the next round.
  const size_t n = FIdleSteps.size();
  for (size_t i = 0; i < n && i < FIdleSteps.size(); ++i) {
    if (!FIdleSteps[i].second) continue;
    std::function<bool()> step = FIdleSteps[i].second;  // the step may remove itself
    try {
      if (step()) more = true;
    } catch (...) {
      HandleCurrentException();
    }
  }
  FRunningIdleSteps = false;
  std::erase_if(FIdleSteps, [](const auto& step) { return !step.second; });
  return more;
}

void TApplication::FireIdle(bool& Done) {
  if (FOnIdle) FOnIdle(this, Done);
  bool never = false;
  FIdleHandlers.Fire(never, static_cast<TObject*>(this), Done);
}

void TApplication::Idle() {
  bool done = true;
  FireIdle(done);
  if (RunIdleSteps()) done = false;
  if (TThread::CheckSynchronize()) done = false;
  // WaitMessage returns when a message arrives that the last peek did not see; workers' queued
  // closures post one to the hidden window, so they wake this wait too.
  if (done && !FTerminated) WaitMessage();
}

void TApplication::Terminate() {
  if (TThread::IsMainThread())
    PostQuitMessage(0);
  else
    PostThreadMessageW(TThread::MainThreadID(), WM_QUIT, 0, 0);
}

void TApplication::SetMainForm(TWindow* Value) {
  if (FMainForm == Value) return;
  if (FMainForm) FMainForm->RemoveFreeNotification(this);
  FMainForm = Value;
  if (FMainForm) FMainForm->FreeNotification(this);
}

HWND TApplication::GetMainFormHandle() const {
  return FMainForm && FMainForm->HandleAllocated() ? FMainForm->GetHandle() : nullptr;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == FMainForm) FMainForm = nullptr;
  TComponent::Notification(AComponent, Operation);
}

std::wstring TApplication::GetTitle() const {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, n);
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

void TApplication::HandleException(const std::exception& E) {
  try {
    if (dynamic_cast<const EAbort*>(&E)) return;
    if (FOnException)
      FOnException(this, E);
    else
      ShowException(E);
  } catch (...) {
    // The reporter itself failed; there is nobody left to tell.
  }
}

void TApplication::ShowException(const std::exception& E) {
  // A question like every other: a test's answerer takes it instead of a box.
  MessageDlg(ExceptionMessage(E), TMsgDlgType::mtError, mbOK, GetTitle());
}

std::wstring ExceptionMessage(const std::exception& E) {
  if (auto* own = dynamic_cast<const Exception*>(&E)) return own->Message();
  return FromUtf8(E.what());
}

void HandleCurrentException() noexcept {
  std::exception_ptr current = std::current_exception();
  if (!current || !Application) return;
  if (!TThread::IsMainThread()) {
    // Reports are shown by the GUI thread; a callback on another thread hands its exception over.
    try {
      TThread::ForceQueue(nullptr, [current] {
        try {
          std::rethrow_exception(current);
        } catch (...) {
          HandleCurrentException();
        }
      });
    } catch (...) {
    }
    return;
  }
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    try {
      Application->HandleException(Exception(L"Unknown exception"));
    } catch (...) {
    }
  }
}
