/*
 * Wraps Win32 locks and events in classes that own their system object from constructor to
 * destructor. TMonitor is built from its own critical section and condition variable: TryEnter
 * records the calling thread as owner and counts nested entries, and Exit undoes one level and
 * wakes a waiter when the last is gone. Its owner and count are read and written only inside
 * FGuard. TEvent maps the results of a kernel wait to TWaitResult.
 */
#include "platform/SyncObjs.h"

#include "platform/Exception.h"

// ---- TCriticalSection ----

TCriticalSection::TCriticalSection() {
  InitializeCriticalSection(&FSection);
}
TCriticalSection::~TCriticalSection() {
  DeleteCriticalSection(&FSection);
}
void TCriticalSection::Enter() {
  EnterCriticalSection(&FSection);
}
void TCriticalSection::Leave() {
  LeaveCriticalSection(&FSection);
}
bool TCriticalSection::TryEnter() {
  // Also succeeds for the thread already inside, and each success needs its own Leave.
  return TryEnterCriticalSection(&FSection) != FALSE;
}

// ---- TMonitor ----
// The owner and the depth live under a short critical section; a thread that finds the monitor
// taken sleeps on the condition variable, which releases that section while it sleeps. The
// uncontended path stays in user mode, which matters for per-row reads by the worker.

TMonitor::TMonitor() {
  InitializeCriticalSection(&FGuard);
  InitializeConditionVariable(&FReleased);
}

TMonitor::~TMonitor() {
  DeleteCriticalSection(&FGuard);
}

void TMonitor::Enter() {
  TryEnter(INFINITE_WAIT);
}

bool TMonitor::TryEnter(uint32_t Timeout) {
  const DWORD me = GetCurrentThreadId();
  // Taken before FGuard, so time spent getting the guard counts towards Timeout.
  const ULONGLONG start = GetTickCount64();
  EnterCriticalSection(&FGuard);
  if (FOwnerThread == me) {
    ++FLockCount;
    LeaveCriticalSection(&FGuard);
    return true;
  }
  // A loop, because a wake can be spurious or another thread can take the monitor before the woken
  // one runs.
  while (FOwnerThread != 0) {
    DWORD wait = INFINITE;
    if (Timeout != INFINITE_WAIT) {
      ULONGLONG spent = GetTickCount64() - start;
      // With Timeout 0 this holds at once, so a taken monitor is reported without sleeping.
      if (spent >= Timeout) {
        LeaveCriticalSection(&FGuard);
        return false;
      }
      // Each round waits only for the rest: with Timeout 100 and 30 ms spent, 70.
      wait = static_cast<DWORD>(Timeout - spent);
    }
    // The result is not needed, since the loop rechecks both owner and elapsed time.
    SleepConditionVariableCS(&FReleased, &FGuard, wait);
  }
  FOwnerThread = me;
  FLockCount = 1;
  LeaveCriticalSection(&FGuard);
  return true;
}

void TMonitor::Exit() {
  EnterCriticalSection(&FGuard);
  // A free monitor has owner 0, which is no thread's id, so an unmatched Exit throws here too.
  if (FOwnerThread != GetCurrentThreadId()) {
    LeaveCriticalSection(&FGuard);
    throw EMonitorLockException(L"The monitor is not held by this thread");
  }
  bool released = --FLockCount == 0;
  if (released) FOwnerThread = 0;
  LeaveCriticalSection(&FGuard);
  // Woken after the guard is released, so the waiter need not block on it. One is enough, as only
  // one thread can become owner.
  if (released) WakeConditionVariable(&FReleased);
}

bool TMonitor::IsHeldByCurrentThread() const {
  EnterCriticalSection(&FGuard);
  bool held = FOwnerThread == GetCurrentThreadId();
  LeaveCriticalSection(&FGuard);
  return held;
}

// ---- TEvent ----

TEvent::TEvent(bool ManualReset, bool InitialState)
    : FHandle(CreateEventW(nullptr, ManualReset, InitialState, nullptr)) {
  // Throwing from the constructor keeps the destructor from running, so CloseHandle never gets
  // this null handle.
  if (!FHandle) throw EOSError(L"The event object could not be created");
}

TEvent::~TEvent() {
  CloseHandle(FHandle);
}
void TEvent::SetEvent() {
  ::SetEvent(FHandle);
}
void TEvent::ResetEvent() {
  ::ResetEvent(FHandle);
}

TWaitResult TEvent::WaitFor(uint32_t Timeout) {
  switch (WaitForSingleObject(FHandle, Timeout == TMonitor::INFINITE_WAIT ? INFINITE : Timeout)) {
    case WAIT_OBJECT_0:
      return TWaitResult::wrSignaled;
    case WAIT_TIMEOUT:
      return TWaitResult::wrTimeout;
    case WAIT_ABANDONED:
      return TWaitResult::wrAbandoned;
    default:
      return TWaitResult::wrError;
  }
}
