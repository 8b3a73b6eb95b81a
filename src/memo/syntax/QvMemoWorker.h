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

// The requests and states the editor sets for its worker, and the worker's tick counters that
// the editor resets when it asks for a job again. The editor owns the block and every worker
// link shares it, so the worker reads them without touching the control (and a worker that
// outlives its editor still reads valid memory). Plain atomics: a lost race only moves a job by
// a tick.
struct TMemoWorkerState {
  // Requests: set by the editor, mostly cleared by the worker's jobs.
  std::atomic<bool> UpdateSyntax{false}, UpdateFolding{false}, UpdateSpelling{false};
  std::atomic<bool> UpdateCodeExplorer{true}, UpdateCodeExplorerTags{false}, UpdateCheckTagsToHighlight{false};
  std::atomic<bool> UpdateDocumentMap{false}, UpdateDocumentMapInvalidate{false}, UpdateAnnotationBar{false};
  std::atomic<bool> UpdateInvalidate{false};
  // States the worker waits on.
  std::atomic<bool> KeyIsDown{false}, BinaryMode{false}, ActivePage{true};
  std::atomic<int> KeyScroll{0};
  // The tick counters (see TWorkerCounterId).
  std::atomic<int> Counters[11]{};
};

// The tick counters of TMemoWorkerState::Counters.
enum TWorkerCounterId : int {
  wcCode, wcFold, wcSpell, wcTodo, wcTag, wcCheckTag, wcFoldHighlight, wcBraceHighlight, wcWordHighlight,
  wcInvalidate, wcTagMax, wcCount
};

// An editor field that lives in the shared block: reads and writes go to its atomic, so the
// editor's code keeps using it as the plain value it always was.
template <class T>
class TWorkerShared {
 public:
  TWorkerShared(std::atomic<T>& Slot, T Initial) : FSlot(Slot) { FSlot.store(Initial); }
  TWorkerShared(const TWorkerShared&) = delete;
  TWorkerShared& operator=(const TWorkerShared&) = delete;
  TWorkerShared& operator=(T Value) {
    FSlot.store(Value);
    return *this;
  }
  TWorkerShared& operator++() {
    ++FSlot;
    return *this;
  }
  operator T() const { return FSlot.load(); }

 private:
  std::atomic<T>& FSlot;
};

class TMemoWorkerLink {
 public:
  TMemoWorkerLink(TQvCustomMemo* Memo, std::shared_ptr<TQvMemoStrings> Lines,
                  std::shared_ptr<TMemoWorkerState> State = std::make_shared<TMemoWorkerState>())
      : FMemo(Memo), FLines(std::move(Lines)), FState(std::move(State)) {}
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
  // The requests, states and counters the editor shares with its worker.
  TMemoWorkerState& State() const { return *FState; }

 private:
  std::atomic<TQvCustomMemo*> FMemo;
  std::shared_ptr<TQvMemoStrings> FLines;
  std::shared_ptr<TMemoWorkerState> FState;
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
  // The worker ended on its own (it found the editor halted at a point where it stops for
  // good): the editor's next release makes a new one.
  virtual bool GetFinished() const { return false; }
};

// Makes the worker of an editor; the editor owns what it returns. A factory may return null
// (no background work, as in a program built without the syntax subsystem).
using TMemoWorkerFactory = std::function<std::unique_ptr<IMemoWorker>(std::shared_ptr<TMemoWorkerLink> Link)>;
