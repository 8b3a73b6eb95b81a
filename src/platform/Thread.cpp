#include "platform/Thread.h"

#include <process.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/Exception.h"

namespace {

// Static initialisation runs on the thread that starts the program, before any other thread.
DWORD gMainThreadID = GetCurrentThreadId();

// One closure on its way to the GUI thread. Done is the worker's event for a synchronous call
// (nullptr for a queued one); Error carries an exception of a synchronous call back.
struct TSyncEntry {
  uint64_t Seq = 0;
  TObject* Owner = nullptr;
  TThreadProcedure Proc;
  HANDLE Done = nullptr;
  std::exception_ptr Error;
};

// The list of closures waiting for the GUI thread, in the order they were made. Created on
// first use and never freed, so that objects freed during program exit can still remove their
// closures.
struct TSyncState {
  CRITICAL_SECTION Lock;
  std::deque<std::shared_ptr<TSyncEntry>> Entries;
  // Threads being destroyed: closures they queue for themselves are dropped on arrival.
  std::vector<TObject*> Closing;
  uint64_t NextSeq = 1;
  HANDLE Signal;                        // manual reset: set whenever a closure arrives
  std::atomic<bool> WakePosted{false};  // a wake-up message is on its way already

  TSyncState() {
    InitializeCriticalSection(&Lock);
    Signal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
};

TSyncState& Sync() {
  static TSyncState* state = new TSyncState();
  return *state;
}

class TSyncLock {
 public:
  TSyncLock() { EnterCriticalSection(&Sync().Lock); }
  ~TSyncLock() { LeaveCriticalSection(&Sync().Lock); }
  TSyncLock(const TSyncLock&) = delete;
  TSyncLock& operator=(const TSyncLock&) = delete;
};

HWND SyncWindow() {
  return Application ? Application->GetHandle() : nullptr;
}

// False when a queued closure was dropped because its owner is going away; the caller's
// reference then destroys it outside the lock.
bool Push(const std::shared_ptr<TSyncEntry>& Entry) {
  TSyncState& s = Sync();
  {
    TSyncLock lock;
    if (!Entry->Done && Entry->Owner &&
        std::find(s.Closing.begin(), s.Closing.end(), Entry->Owner) != s.Closing.end())
      return false;
    Entry->Seq = s.NextSeq++;
    s.Entries.push_back(Entry);
  }
  SetEvent(s.Signal);
  return true;
}

void SetClosing(TObject* Owner, bool Closing) {
  TSyncLock lock;
  auto& list = Sync().Closing;
  auto it = std::find(list.begin(), list.end(), Owner);
  if (Closing && it == list.end()) list.push_back(Owner);
  if (!Closing && it != list.end()) list.erase(it);
}

// Queued closures wake the GUI thread with one posted message however many wait; the message
// loop's dispatch of it runs them all.
void WakeForQueued() {
  if (Sync().WakePosted.exchange(true)) return;
  HWND w = SyncWindow();
  if (!w || !PostMessageW(w, TApplication::CM_SYNCHRONIZE, 0, 0)) Sync().WakePosted = false;
}

std::shared_ptr<TSyncEntry> PopUpTo(uint64_t Last) {
  TSyncLock lock;
  auto& list = Sync().Entries;
  if (list.empty() || list.front()->Seq > Last) return nullptr;
  auto entry = list.front();
  list.pop_front();
  return entry;
}

void RunEntry(TSyncEntry& Entry) {
  if (Entry.Done) {
    try {
      Entry.Proc();
    } catch (...) {
      Entry.Error = std::current_exception();
    }
    HANDLE done = Entry.Done;
    SetEvent(done);  // after this the worker owns the entry's results again
  } else {
    try {
      Entry.Proc();
    } catch (...) {
      HandleCurrentException();
    }
  }
}

}  // namespace

// ---- the GUI thread's side ----

DWORD TThread::MainThreadID() {
  if (!gMainThreadID) gMainThreadID = GetCurrentThreadId();
  return gMainThreadID;
}

bool TThread::CheckSynchronize(uint32_t Timeout) {
  if (!IsMainThread()) return false;
  TSyncState& s = Sync();
  if (Timeout > 0) WaitForSingleObject(s.Signal, Timeout);
  ResetEvent(s.Signal);
  s.WakePosted = false;
  // Only the closures waiting now: one that queues another must not keep this loop going, the
  // next wake-up runs that one. They are taken one at a time, so that a closure which frees an
  // object and removes its closures also removes those queued behind itself.
  uint64_t last;
  {
    TSyncLock lock;
    last = s.NextSeq - 1;
  }
  bool ran = false;
  while (auto entry = PopUpTo(last)) {
    ran = true;
    RunEntry(*entry);
  }
  return ran;
}

void TThread::RemoveQueuedEvents(TObject* AOwner) {
  if (!AOwner) return;
  std::vector<std::shared_ptr<TSyncEntry>> dropped;  // closures are destroyed outside the lock
  {
    TSyncLock lock;
    auto& list = Sync().Entries;
    for (auto it = list.begin(); it != list.end();) {
      if ((*it)->Owner == AOwner && !(*it)->Done) {
        dropped.push_back(std::move(*it));
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  }
}

size_t SystemPageSize() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize ? info.dwPageSize : 4096;
}

DWORD WaitForWithMessages(HANDLE Handle, DWORD Timeout) {
  if (!TThread::IsMainThread()) return WaitForSingleObject(Handle, Timeout);
  HANDLE handles[2] = {Handle, Sync().Signal};
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD wait = INFINITE;
    if (Timeout != INFINITE) {
      ULONGLONG spent = GetTickCount64() - start;
      wait = spent >= Timeout ? 0 : static_cast<DWORD>(Timeout - spent);
    }
    // Only sent messages wake this wait: they are served by the peek below. Posted messages
    // (input, paint) stay for the message loop, so nothing re-enters the GUI while it waits.
    DWORD r = MsgWaitForMultipleObjectsEx(2, handles, wait, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) return WAIT_OBJECT_0;
    if (r == WAIT_OBJECT_0 + 1) {
      TThread::CheckSynchronize();
    } else if (r == WAIT_OBJECT_0 + 2) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    } else if (r == WAIT_TIMEOUT) {
      return WAIT_TIMEOUT;
    } else {
      return WAIT_FAILED;
    }
  }
}

// ---- hand-over from workers ----

void TThread::Synchronize(TThreadProcedure Proc) {
  Synchronize(this, std::move(Proc));
}

void TThread::Synchronize(TThread* AThread, TThreadProcedure Proc) {
  if (!Proc) return;
  if (IsMainThread()) {
    Proc();
    return;
  }
  auto entry = std::make_shared<TSyncEntry>();
  entry->Owner = AThread;
  entry->Proc = std::move(Proc);
  entry->Done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!entry->Done) throw EThread(L"The synchronous call could not be prepared");
  Push(entry);
  // A sent message reaches the GUI thread wherever it looks at its messages, also inside other
  // modal loops and message-serving waits. The receiver replies at once and runs the closure
  // afterwards, so the closure never runs inside the send; the worker waits for Done instead.
  if (HWND w = SyncWindow()) SendMessageW(w, TApplication::CM_SYNCHRONIZE, 0, 0);
  WaitForSingleObject(entry->Done, INFINITE);
  CloseHandle(entry->Done);
  entry->Done = nullptr;
  if (entry->Error) std::rethrow_exception(entry->Error);
}

void TThread::Queue(TObject* AOwner, TThreadProcedure Proc) {
  if (!Proc) return;
  if (IsMainThread()) {
    Proc();
    return;
  }
  ForceQueue(AOwner, std::move(Proc));
}

void TThread::ForceQueue(TObject* AOwner, TThreadProcedure Proc) {
  if (!Proc) return;
  auto entry = std::make_shared<TSyncEntry>();
  entry->Owner = AOwner;
  entry->Proc = std::move(Proc);
  if (Push(entry)) WakeForQueued();
}

// ---- the thread object ----

TThread::TThread() {
  // The hidden window must exist before a worker needs it, and only the GUI thread can make it.
  if (IsMainThread()) SyncWindow();
  unsigned id = 0;
  FHandle =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id));
  if (!FHandle) throw EThread(L"The thread could not be created");
  FThreadID = id;
}

TThread::~TThread() {
  if (GetCurrentThreadId() != FThreadID) {
    if (!FStarted.load()) {
      // Never started: let the suspended thread leave without running anything.
      FAbandoned = true;
      ResumeThread(FHandle);
      WaitForSingleObject(FHandle, INFINITE);
    } else {
      // The parts of a subclass are gone already, but the wait below runs waiting closures: the
      // ones this thread queued for itself (before or during the wait) must not run against it.
      SetClosing(this, true);
      RemoveQueuedEvents(this);
      Terminate();
      WaitForWithMessages(FHandle, INFINITE);
    }
  }
  CloseHandle(FHandle);
  RemoveQueuedEvents(this);
  SetClosing(this, false);
}

void TThread::Start() {
  if (FStarted.exchange(true)) throw EThread(L"The thread has been started already");
  if (IsMainThread()) SyncWindow();
  // From here a free-on-terminate thread may end and free this object at any moment.
  ResumeThread(FHandle);
}

void TThread::Terminate() {
  FTerminated = true;
}

uint32_t TThread::WaitFor() {
  if (GetCurrentThreadId() == FThreadID) throw EThread(L"A thread cannot wait for itself");
  if (FFreeOnTerminate.load()) throw EThread(L"A thread that frees itself cannot be waited for");
  if (!FStarted.load()) throw EThread(L"The thread was not started");
  WaitForWithMessages(FHandle, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(FHandle, &code);
  return code;
}

void TThread::SetOnTerminate(TNotifyEvent Value) {
  FOnTerminate = std::move(Value);
  FHasOnTerminate = static_cast<bool>(FOnTerminate);
}

void TThread::DoTerminate() {
  if (!FHasOnTerminate.load()) return;
  // The handler is looked at again on the GUI thread: it may have been removed meanwhile.
  Synchronize([this] {
    if (!FOnTerminate) return;
    try {
      FOnTerminate(this);
    } catch (...) {
      HandleCurrentException();
    }
  });
}

unsigned __stdcall TThread::ThreadProc(void* Param) {
  auto* self = static_cast<TThread*>(Param);
  if (self->FAbandoned.load()) return 0;
  return self->Run();
}

uint32_t TThread::Run() {
  // No exception leaves the thread: one from Execute is kept for the owner to look at.
  try {
    if (!FTerminated.load()) Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  FFinished = true;
  try {
    DoTerminate();
  } catch (...) {
    // A failed hand-over of OnTerminate must not keep the thread from ending.
  }
  uint32_t result = FReturnValue.load();
  if (FFreeOnTerminate.load()) delete this;
  return result;  // the thread's exit code, which WaitFor gives back
}
