#pragma once
// Worker threads and the hand-over of work to the GUI thread.
//
// A TThread subclass overrides Execute. The object is made with its thread not yet running;
// Start runs it. Workers never touch windows: they pass closures to the GUI thread with
// Synchronize (the worker waits until the closure has run) or Queue (the worker goes on at once).
// Both travel through the application's hidden window, in the order they were made.
//
// Closures queued for an object run later, when the GUI thread gets to them; an object that goes
// away first calls RemoveQueuedEvents(itself) so that none of them runs against a freed object.
// Removal is immediate, also for closures queued behind the one that is running.
//
// Every wait of the GUI thread for a worker must keep serving these calls, or a worker inside
// Synchronize and the GUI thread wait for each other for ever: TThread::WaitFor does, and
// WaitForWithMessages offers the same wait for any handle.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/Events.h"
#include "platform/Object.h"
#include "platform/Win.h"

using TThreadProcedure = std::function<void()>;

class TThread : public TObject {
 public:
  TThread();
  // Frees a running thread only after it ended: asks it to terminate and waits (on the GUI
  // thread, serving synchronous calls meanwhile). A subclass whose Execute uses its own members
  // terminates and waits in its own destructor, before those members go. Closures queued for
  // this object that have not run are dropped, also those it queues while the destructor waits.
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Runs the thread. Raises EThread when it was started before.
  void Start();
  // Asks Execute to finish; Execute polls GetTerminated.
  void Terminate();
  bool GetTerminated() const { return FTerminated.load(); }
  // Waits until the thread ended and gives its ReturnValue. On the GUI thread the wait serves
  // Synchronize and Queue calls. Raises EThread for a thread that frees itself or was never
  // started, and when a thread waits for itself.
  uint32_t WaitFor();

  // When set, the thread frees its object after Execute and OnTerminate.
  bool GetFreeOnTerminate() const { return FFreeOnTerminate.load(); }
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
  // True until Start.
  bool GetSuspended() const { return !FStarted.load(); }
  // True once Execute has returned (or ended by an exception).
  bool GetFinished() const { return FFinished.load(); }
  DWORD GetThreadID() const { return FThreadID; }
  HANDLE GetHandle() const { return FHandle; }
  uint32_t GetReturnValue() const { return FReturnValue.load(); }
  // The exception that ended Execute, if one did; it is kept, never rethrown by the thread.
  std::exception_ptr GetFatalException() const { return FFatalException; }

  // Fired on the GUI thread after Execute, before a free-on-terminate thread frees itself.
  // Set and cleared on the GUI thread.
  const TNotifyEvent& GetOnTerminate() const { return FOnTerminate; }
  void SetOnTerminate(TNotifyEvent Value);

  // Runs Proc on the GUI thread and waits for it; an exception from Proc is raised again in the
  // calling thread. On the GUI thread Proc runs at once.
  void Synchronize(TThreadProcedure Proc);
  static void Synchronize(TThread* AThread, TThreadProcedure Proc);
  // Runs Proc on the GUI thread later without waiting (at once when called on the GUI thread).
  // AOwner names the object the closure belongs to, for RemoveQueuedEvents; it may be nullptr.
  static void Queue(TObject* AOwner, TThreadProcedure Proc);
  // Like Queue, but always later, also when called on the GUI thread.
  static void ForceQueue(TObject* AOwner, TThreadProcedure Proc);
  // Drops every queued closure of AOwner that has not started. Nothing for nullptr.
  static void RemoveQueuedEvents(TObject* AOwner);
  // On the GUI thread: runs the closures waiting now (first waiting up to Timeout ms for one to
  // arrive); true when one ran. Elsewhere: false. Exceptions from queued closures go to the
  // application's exception handler; those from synchronous ones go back to their worker.
  static bool CheckSynchronize(uint32_t Timeout = 0);
  // The thread that started the program: the GUI thread.
  static DWORD MainThreadID();
  static bool IsMainThread() { return GetCurrentThreadId() == MainThreadID(); }

 protected:
  virtual void Execute() = 0;
  // Runs on the worker after Execute: fires OnTerminate on the GUI thread.
  virtual void DoTerminate();
  void SetReturnValue(uint32_t Value) { FReturnValue = Value; }

 private:
  static unsigned __stdcall ThreadProc(void* Param);
  uint32_t Run();

  HANDLE FHandle = nullptr;
  DWORD FThreadID = 0;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FAbandoned{false};  // freed before Start: the thread leaves at once
  std::atomic<bool> FHasOnTerminate{false};
  std::atomic<uint32_t> FReturnValue{0};
  std::exception_ptr FFatalException;
  TNotifyEvent FOnTerminate;
};

// A thread that runs one closure: helpers that prepare memory beside the thread that uses it.
class TClosureThread : public TThread {
 public:
  explicit TClosureThread(std::function<void()> Body) : FBody(std::move(Body)) {}

 protected:
  void Execute() override { FBody(); }

 private:
  std::function<void()> FBody;
};

// Holds a slim reader/writer lock exclusively for a scope.
class TExclusiveLock {
 public:
  explicit TExclusiveLock(SRWLOCK& Lock) : FLock(Lock) { AcquireSRWLockExclusive(&FLock); }
  ~TExclusiveLock() { ReleaseSRWLockExclusive(&FLock); }
  TExclusiveLock(const TExclusiveLock&) = delete;
  TExclusiveLock& operator=(const TExclusiveLock&) = delete;

 private:
  SRWLOCK& FLock;
};

// The size of a page of memory, which the system gives out (and zeroes) one fault at a time.
size_t SystemPageSize();

// Waits for Handle with the GUI thread's duties kept: synchronous and queued calls of workers and
// messages sent by other threads are served while it waits; posted messages stay queued. On any
// other thread a plain wait. Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForWithMessages(HANDLE Handle, DWORD Timeout = INFINITE);
