#pragma once
// The application object: the GUI thread's hidden window (which also carries the workers'
// Synchronize and Queue calls), the message loop, idle processing, and the one place where
// exceptions that reach a window procedure, a thread hand-over or a callback are reported.
//
// No exception crosses a window procedure: every window procedure of the project runs its real
// handler through GuardWndProc, and every other callback from the system catches everything and
// calls HandleCurrentException.
#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Win.h"

class TWindow;

using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
// A message the loop retrieved, before it is dispatched; Handled stops it there.
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
// A key press (WM_KEYDOWN, WM_SYSKEYDOWN) before any window's shortcuts see it; Handled stops it.
using TShortCutEvent = std::function<void(const MSG& Msg, bool& Handled)>;

class TApplication : public TComponent {
 public:
  // The message of the hidden window that makes the GUI thread run waiting closures.
  static constexpr UINT CM_SYNCHRONIZE = WM_USER + 0x0B00;

  explicit TApplication(TComponent* AOwner = nullptr);
  ~TApplication() override;

  // Makes the hidden window; call on the GUI thread before the first form.
  void Initialize();
  // The message loop: handles messages and idles until the application terminates.
  void Run();
  // Handles every message waiting now, then returns (no idle processing, no waiting).
  void ProcessMessages();
  // Handles one message; when none waits, idles (OnIdle, waiting closures) and then sleeps until
  // a message arrives unless OnIdle asked for more idle time.
  void HandleMessage();
  // Asks the message loop to end (posts WM_QUIT to the GUI thread); Run returns once it arrives.
  void Terminate();
  bool GetTerminated() const { return FTerminated; }
  // The wParam of the WM_QUIT that ended Run: the program's exit code.
  int GetExitCode() const { return FExitCode; }

  // The hidden window. Made on first use on the GUI thread; from other threads nullptr until
  // then.
  HWND GetHandle();
  // The main form: the program ends when its window is destroyed.
  TWindow* GetMainForm() const { return FMainForm; }
  void SetMainForm(TWindow* Value);
  HWND GetMainFormHandle() const;
  // Caption of the application's message boxes: the executable's name without extension.
  std::wstring GetTitle() const;

  // Reports an exception that nothing else handled: EAbort is silent; otherwise OnException when
  // assigned, else ShowException. Never raises. GUI thread only (see HandleCurrentException).
  void HandleException(const std::exception& E);
  // Shows the exception's message in an error box.
  void ShowException(const std::exception& E);

  // Work the GUI thread does in steps between messages: while no message waits, each step
  // registered here runs once per idle round and answers whether it has more to do (the loop
  // then looks for messages again instead of sleeping). Input and painting are served between
  // two steps, which posted closures would not allow. A step may remove itself.
  int AddIdleStep(std::function<bool()> Step);
  void RemoveIdleStep(int Id);
  // One round of the steps now; whether any has more to do.
  bool RunIdleSteps();

  // Handlers that several owners share (each main window registers its own): every registered
  // handler runs, in the order of registration; the id removes it again. A handler may remove
  // itself or another one while they run (a removed one is not called any more).
  // Before dispatch: once one sets Handled, the message goes no further (no later handler, no
  // shortcut pass, no window).
  int AddOnMessage(TMessageEvent Handler);
  void RemoveOnMessage(int Id);
  // The idle cycle, beside OnIdle: each handler may set Done false to ask for more idle time.
  int AddOnIdle(TIdleEvent Handler);
  void RemoveOnIdle(int Id);
  int GetOnIdleCount() const;
  // OnIdle and the idle handlers once, as an idle round starts (no idle steps, no waiting).
  void FireIdle(bool& Done);
  // Key presses, before the shortcut pass of the window they are for.
  int AddOnShortCut(TShortCutEvent Handler);
  void RemoveOnShortCut(int Id);

  const TIdleEvent& GetOnIdle() const { return FOnIdle; }
  void SetOnIdle(TIdleEvent Value) { FOnIdle = std::move(Value); }
  // Replaces the error box: tests and hosts set it to capture the reports instead.
  const TExceptionEvent& GetOnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool ProcessMessage(MSG& Msg);
  void Idle();
  // Runs the registered handlers of one kind in order; a handler removed meanwhile is skipped.
  template <class TEvent>
  struct THandlers {
    std::vector<std::pair<int, TEvent>> List;
    int Running = 0;
    int Add(TEvent Handler, int& NextId);
    void Remove(int Id);
    template <class... TArgs>
    void Fire(bool& Stop, TArgs&&... Args);
  };
  static LRESULT CALLBACK HiddenWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam);

  std::atomic<HWND> FHandle{nullptr};
  TWindow* FMainForm = nullptr;
  bool FTerminated = false;
  int FExitCode = 0;
  TIdleEvent FOnIdle;
  int FNextHandlerId = 1;
  THandlers<TMessageEvent> FMessageHandlers;
  THandlers<TIdleEvent> FIdleHandlers;
  THandlers<TShortCutEvent> FShortCutHandlers;
  bool FAltDown = false;           // Alt went down and has not been let go
  bool FAltServed = false;         // a shortcut or a click used Alt since it went down
  std::vector<std::pair<int, std::function<bool()>>> FIdleSteps;
  int FNextIdleStep = 1;
  bool FRunningIdleSteps = false;
  TExceptionEvent FOnException;
};

// The program's application object; exists from start-up to the end of the process.
extern TApplication* Application;

// The message of an exception as the user sees it: an Exception's own text, otherwise the
// std::exception's UTF-8 text.
std::wstring ExceptionMessage(const std::exception& E);

// Call inside a catch block: hands the exception being handled to Application->HandleException
// (an exception that is no std::exception is reported as "Unknown exception"); on another thread
// the report is queued for the GUI thread. Never raises.
void HandleCurrentException() noexcept;

// Runs a window procedure's real handler; an exception is reported through
// HandleCurrentException and the message answers Fallback.
template <class Handler>
LRESULT GuardWndProc(Handler&& AHandler, LRESULT Fallback = 0) noexcept {
  try {
    return AHandler();
  } catch (...) {
    HandleCurrentException();
    return Fallback;
  }
}
