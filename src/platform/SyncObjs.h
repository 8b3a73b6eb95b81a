#pragma once
// Locks and events shared by the GUI thread and workers: a critical section (recursive, no
// timeout), a monitor (recursive per thread, with a timed TryEnter, and an error when a thread
// that does not hold it exits it), a Windows event for waits that another thread must be able to
// cut short, and scope guards so that every Enter is paired with its Leave/Exit.
#include <cstdint>

#include "platform/Win.h"

class TCriticalSection {
 public:
  TCriticalSection();
  ~TCriticalSection();
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter();
  void Leave();
  // Enters when no other thread holds the section; never blocks.
  bool TryEnter();

 private:
  CRITICAL_SECTION FSection;
};

class TMonitor {
 public:
  static constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

  TMonitor();
  ~TMonitor();
  TMonitor(const TMonitor&) = delete;
  TMonitor& operator=(const TMonitor&) = delete;

  // Blocks until this thread holds the monitor; a thread that holds it enters again at once.
  void Enter();
  // Like Enter, giving up after Timeout milliseconds (0: no wait); true when entered.
  bool TryEnter(uint32_t Timeout = 0);
  // Leaves one level; the monitor is free when every Enter is matched. Raises
  // EMonitorLockException when the calling thread does not hold it.
  void Exit();
  // True when the calling thread holds the monitor.
  bool IsHeldByCurrentThread() const;

 private:
  mutable CRITICAL_SECTION FGuard;  // guards the two fields below, never held while waiting
  CONDITION_VARIABLE FReleased;
  DWORD FOwnerThread = 0;
  uint32_t FLockCount = 0;
};

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// A Windows event object (unnamed). A manual-reset event stays signalled until reset, so every
// waiter sees it; an auto-reset event releases one waiter and resets itself.
class TEvent {
 public:
  explicit TEvent(bool ManualReset = true, bool InitialState = false);
  ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(uint32_t Timeout = TMonitor::INFINITE_WAIT);
  HANDLE GetHandle() const { return FHandle; }

 private:
  HANDLE FHandle;
};

class TCriticalSectionGuard {
 public:
  explicit TCriticalSectionGuard(TCriticalSection& Section) : FSection(Section) { FSection.Enter(); }
  ~TCriticalSectionGuard() { FSection.Leave(); }
  TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
  TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

 private:
  TCriticalSection& FSection;
};

class TMonitorGuard {
 public:
  explicit TMonitorGuard(TMonitor& Monitor) : FMonitor(Monitor) { FMonitor.Enter(); }
  ~TMonitorGuard() { FMonitor.Exit(); }
  TMonitorGuard(const TMonitorGuard&) = delete;
  TMonitorGuard& operator=(const TMonitorGuard&) = delete;

 private:
  TMonitor& FMonitor;
};
