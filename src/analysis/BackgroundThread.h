#pragma once
// The editor's background worker: one thread per editor that keeps what is derived from the
// document current while the user types (row states, spelling marks, the task list, and the
// jobs of the fold, tag and caret analyses), without blocking the GUI thread.
//
// It works in ticks: a short wait, then at most one job, chosen by JobChoice from the requests
// and states the editor shares with it (TMemoWorkerState) and from its tick counters. It never
// touches a window: it reads the editor's settings in one synchronous snapshot per job, reads
// rows inside the link's job (BeginJob / EndJob) through the store's FromThread readers, and
// hands every result to the GUI thread as a queued closure that runs only while the editor
// still exists and does not halt it.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/CaretJobs.h"
#include "analysis/JobChoice.h"
#include "analysis/JobSnapshot.h"
#include "analysis/RowRuns.h"
#include "analysis/SyntaxJobs.h"
#include "memo/syntax/QvMemoWorker.h"
#include "platform/Win.h"

class TQvCustomMemo;

// Timings and seams of the workers made from now on; tests shorten the waits and watch jobs.
struct TBackgroundThreadSettings {
  uint32_t StartDelayMs = 500;   // before the first tick
  uint32_t TickMs = 20;          // the wait of a working tick
  uint32_t IdleMs = 100;         // the wait while halted, in binary mode or with a key held
  uint32_t InactiveMs = 500;     // the extra wait of a hidden page's tick
  TSyntaxPassPause SyntaxPause;  // between a restyling batch's read and its store
  std::function<void(TJobKind)> BeforeJob;  // on the worker, after the tick's tests, before a job
};

class TBackgroundThread final : public IMemoWorker {
 public:
  explicit TBackgroundThread(std::shared_ptr<TMemoWorkerLink> Link);
  ~TBackgroundThread() override;

  void Start() override;
  void Stop() override;
  bool GetRunning() const override { return FRunning.load(); }
  bool GetSuspended() const override;
  bool WaitForEnd(uint32_t TimeoutMs) override;
  bool GetFinished() const override { return FFinished.load(); }

  // The factory the program installs with TQvCustomMemo::SetDefaultWorkerFactory.
  static TMemoWorkerFactory Factory();
  // What workers made from now on use (on the GUI thread, while no worker runs).
  static TBackgroundThreadSettings& Settings();

 private:
  class TRunner;
  void Execute();
  // Waits Ms on the terminate event; true when the worker must end.
  bool Wait(uint32_t Ms);
  TTickFlags ReadFlags() const;
  TTickCounters ReadCounters() const;
  // Writes the change from Before to After into the shared counters without losing a reset the
  // editor made meanwhile to a counter the tick did not touch.
  void WriteCounters(const TTickCounters& Before, const TTickCounters& After);
  bool TakeSnapshot(TJobSnapshot& Out);
  void RunJob(TJobKind Kind, const TTickFlags& Flags);
  // The fold region pass and its hand-over; a pass that a halt, the end of the worker or the
  // editor's closing cut short leaves the editor's fold request set.
  bool FoldPass();
  // The tag tree of the document kind, handed over synchronously.
  void TagPass();
  bool Cancelled() const { return FTerminated->load(); }
  // Queues Proc for the GUI thread; it runs only while the editor exists and is not halted.
  void HandOff(std::function<void(TQvCustomMemo&)> Proc);

  std::shared_ptr<TMemoWorkerLink> FLink;
  TBackgroundThreadSettings FSettings;
  std::unique_ptr<TRunner> FRunner;
  HANDLE FTerminateEvent = nullptr;
  std::shared_ptr<std::atomic<bool>> FTerminated = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FFinished{false};
  // The options of the editor's last snapshot, for the job choice.
  TJobSnapshot FOptions;
  // Rows checked for spelling since the last full pass (a fresh document is checked without an
  // edit flagging its rows); runs of rows, so that a document nobody spells costs nothing here.
  TRowRuns FSpelled;
  // True until the first tag tree has been handed over (the host learns it is a new tree).
  bool FNew = true;
  // What the caret jobs handed over last; shared with their queued GUI halves.
  std::shared_ptr<analysis::TCaretJobState> FCaretState = std::make_shared<analysis::TCaretJobState>();
};
