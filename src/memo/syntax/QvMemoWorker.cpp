#include "memo/syntax/QvMemoWorker.h"

#include "platform/Thread.h"
#include "platform/Win.h"

bool TMemoWorkerLink::Call(const std::function<void(TQvCustomMemo&)>& Proc) const {
  TQvCustomMemo* memo = FMemo.load();
  if (!memo || !Proc) return false;
  Proc(*memo);
  return true;
}

bool TMemoWorkerLink::BeginJob() {
  if (FHalted.load() || !IsAlive()) return false;
  FJob.lock();
  // The editor may have halted or closed while this job waited for the lock.
  if (FHalted.load() || !IsAlive()) {
    FJob.unlock();
    return false;
  }
  return true;
}

void TMemoWorkerLink::EndJob() { FJob.unlock(); }

bool TMemoWorkerLink::WaitNoJob(uint32_t TimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (FJob.try_lock()) {
      // Nothing can begin from now on (halted or closed), so the lock need not be kept.
      FJob.unlock();
      return true;
    }
    if (GetTickCount() - start >= TimeoutMs) return false;
    // A job waiting in a synchronous call for the GUI thread gets served here.
    if (!TThread::CheckSynchronize(5)) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
}

void TMemoWorkerLink::KeepAlive(std::shared_ptr<void> Obj) {
  std::lock_guard<std::mutex> guard(FKeptLock);
  FKept.push_back(std::move(Obj));
}
