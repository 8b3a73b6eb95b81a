#pragma once
// The editor's background worker, seen from the editor: a small interface (start, stop, running,
// suspended, a bounded wait for its end) behind which the syntax subsystem puts its real thread
// and tests put a fake. The editor never learns more of the worker than this.
//
// The worker and its editor meet through one shared link (TMemoWorkerLink), which both hold:
// - every call the worker makes into the editor goes through Call on the GUI thread, and does
//   nothing once the editor has gone (the editor clears the link first thing when it closes);
// - every job that reads rows runs between BeginJob and EndJob. BeginJob refuses while the
//   editor halts the worker or has gone, so after the editor has marked the link closed and has
//   taken the job lock (WaitNoJob) the worker reads no row any more;
// - the link shares the editor's line store (GetLines), so the store outlives a worker that
//   outlives its editor; a job that may run past the editor's closing reads rows through it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Object.h"

class TQvCustomMemo;
class TQvMemoStrings;

class TMemoWorkerLink {
 public:
  TMemoWorkerLink(TQvCustomMemo* Memo, std::shared_ptr<TQvMemoStrings> Lines)
      : FMemo(Memo), FLines(std::move(Lines)) {}
  TMemoWorkerLink(const TMemoWorkerLink&) = delete;
  TMemoWorkerLink& operator=(const TMemoWorkerLink&) = delete;

  // The editor, or null once it has closed. Use it on the GUI thread, or on the worker inside a
  // job (the editor cannot finish closing while a job runs).
  TQvCustomMemo* GetMemo() const { return FMemo.load(); }
  bool IsAlive() const { return FMemo.load() != nullptr; }
  // On the GUI thread: runs Proc with the editor when it still exists; false when it has gone.
  bool Call(const std::function<void(TQvCustomMemo&)>& Proc) const;

  // The halt flag as the worker sees it (the editor's FHaltBkThread mirrored).
  void SetHalted(bool Value) { FHalted = Value; }
  bool GetHalted() const { return FHalted.load(); }

  // Worker side: a job that reads rows runs between these; BeginJob is false (and the job must
  // be skipped) while halted or once the editor has gone.
  bool BeginJob();
  void EndJob();
  // Editor side, when it closes: forgets the editor (Call does nothing from now on).
  void Close() { FMemo = nullptr; }
  // Editor side: true once no job runs and none can start, waiting at most TimeoutMs; the wait
  // serves the synchronous calls of the worker meanwhile, so a job inside one can end.
  bool WaitNoJob(uint32_t TimeoutMs);
  // The editor's line store, alive for as long as the link is.
  TQvMemoStrings* GetLines() const { return FLines.get(); }
  // Keeps Obj alive for as long as the link lives (a worker that outlived its wait).
  void KeepAlive(std::shared_ptr<void> Obj);

 private:
  std::atomic<TQvCustomMemo*> FMemo;
  std::shared_ptr<TQvMemoStrings> FLines;
  std::atomic<bool> FHalted{true};
  std::mutex FJob;  // held by a worker's job while it reads rows
  std::mutex FKeptLock;
  std::vector<std::shared_ptr<void>> FKept;
};

class IMemoWorker {
 public:
  IMemoWorker() = default;
  IMemoWorker(const IMemoWorker&) = delete;
  IMemoWorker& operator=(const IMemoWorker&) = delete;
  virtual ~IMemoWorker() = default;

  // Lets the worker run (it still does nothing while halted).
  virtual void Start() = 0;
  // Asks the worker to end; a pending wait of the worker ends at once.
  virtual void Stop() = 0;
  // A job is in progress.
  virtual bool GetRunning() const = 0;
  // The worker's thread has not been started.
  virtual bool GetSuspended() const = 0;
  // Waits at most TimeoutMs for the worker's end, serving the GUI thread's sent messages and
  // synchronous calls meanwhile; true when it has ended.
  virtual bool WaitForEnd(uint32_t TimeoutMs) = 0;
};

// Makes the worker of an editor; the editor owns what it returns. A factory may return null
// (no background work, as in a program built without the syntax subsystem).
using TMemoWorkerFactory = std::function<std::unique_ptr<IMemoWorker>(std::shared_ptr<TMemoWorkerLink> Link)>;
