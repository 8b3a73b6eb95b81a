#pragma once
// The guards the editor's operations use so that what they change around their work is put back
// also when the work raises: the worker's halt (nested: only the outermost release lets the
// worker run again), the line store's change notification, and the refresh flag. Private to
// the editor's own files.
#include "memo/QvMemo.h"

// Halts the worker for the guard's life; releases it afterwards only when it was running
// before, so that halts nest. With bReleaseWhileClosing false no release happens once the
// editor closes.
class TMemoHaltWorker {
 public:
  explicit TMemoHaltWorker(TQvCustomMemo& Memo, bool bReleaseWhileClosing = true)
      : FMemo(Memo), FWasHalted(Memo.GetHaltBkThread()), FReleaseWhileClosing(bReleaseWhileClosing) {
    FMemo.SuspendThread(true);
  }
  ~TMemoHaltWorker() {
    if (FWasHalted) return;
    if (!FReleaseWhileClosing && FMemo.GetClosing()) return;
    try {
      FMemo.SuspendThread(false);
    } catch (...) {
      // A worker that cannot be remade leaves the editor without background work.
    }
  }
  TMemoHaltWorker(const TMemoHaltWorker&) = delete;
  TMemoHaltWorker& operator=(const TMemoHaltWorker&) = delete;
  bool WasHalted() const { return FWasHalted; }

 private:
  TQvCustomMemo& FMemo;
  bool FWasHalted;
  bool FReleaseWhileClosing;
};

// Detaches the line store's OnChange for the guard's life and attaches the editor's own handler
// again afterwards.
class TMemoLinesDetached {
 public:
  explicit TMemoLinesDetached(TQvCustomMemo& Memo) : FMemo(Memo) { FMemo.DetachLinesOnChange(); }
  ~TMemoLinesDetached() { FMemo.AttachLinesOnChange(); }
  TMemoLinesDetached(const TMemoLinesDetached&) = delete;
  TMemoLinesDetached& operator=(const TMemoLinesDetached&) = delete;

 private:
  TQvCustomMemo& FMemo;
};

// Sets the refresh flag to Value for the guard's life and restores the previous value.
class TMemoRefreshFlag {
 public:
  TMemoRefreshFlag(TQvCustomMemo& Memo, bool Value) : FMemo(Memo), FOld(Memo.GetLetRefresh()) {
    FMemo.SetLetRefresh(Value);
  }
  ~TMemoRefreshFlag() { FMemo.SetLetRefresh(FOld); }
  TMemoRefreshFlag(const TMemoRefreshFlag&) = delete;
  TMemoRefreshFlag& operator=(const TMemoRefreshFlag&) = delete;

 private:
  TQvCustomMemo& FMemo;
  bool FOld;
};

// Sets ChangeHistoryUndo (bUndo) or ChangeHistoryRedo for the guard's life, so that the rows an
// undo or redo changes record the change in that direction.
class TMemoHistoryDirection {
 public:
  TMemoHistoryDirection(TQvCustomMemo& Memo, bool bUndo) : FMemo(Memo), FUndo(bUndo) { Set(true); }
  ~TMemoHistoryDirection() { Set(false); }
  TMemoHistoryDirection(const TMemoHistoryDirection&) = delete;
  TMemoHistoryDirection& operator=(const TMemoHistoryDirection&) = delete;

 private:
  void Set(bool Value) {
    if (FUndo)
      FMemo.SetChangeHistoryUndo(Value);
    else
      FMemo.SetChangeHistoryRedo(Value);
  }
  TQvCustomMemo& FMemo;
  bool FUndo;
};
