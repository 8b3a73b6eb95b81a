#pragma once
// The guards the editor's operations use so that what they change around their work is put back
// also when the work raises: the worker's halt (nested: only the outermost release lets the
// worker run again), the line store's change notification, and the refresh flag. Private to
// the editor's own files.
#include "memo/editor/QvMemo.h"

// Halts the worker for the guard's life; releases it afterwards only when it was running
// before, so that halts nest. With bReleaseWhileClosing false no release happens once the
// editor closes.
class TMemoHaltWorker {
 public:
  explicit TMemoHaltWorker(TQvCustomMemo& Memo, bool bReleaseWhileClosing = true)
      : FMemo(Memo), FWasHalted(Memo.GetHaltBkThread()), FReleaseWhileClosing(bReleaseWhileClosing) {
    FMemo.SuspendThread(true);
    FMemo.HoldTrailingTrim();
  }
  ~TMemoHaltWorker() {
    FMemo.ReleaseTrailingTrim();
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

// Rows the caret leaves keep their trailing blanks for the guard's life: for edits that move
// the caret as a step of their work without halting the worker themselves.
class TMemoKeepTrailing {
 public:
  explicit TMemoKeepTrailing(TQvCustomMemo& Memo) : FMemo(Memo) { FMemo.HoldTrailingTrim(); }
  ~TMemoKeepTrailing() { FMemo.ReleaseTrailingTrim(); }
  TMemoKeepTrailing(const TMemoKeepTrailing&) = delete;
  TMemoKeepTrailing& operator=(const TMemoKeepTrailing&) = delete;

 private:
  TQvCustomMemo& FMemo;
};

// The line store's change notification detached, and the refresh flag set, for a guard's life.
// The undo steps' guards serve the editor's own operations as well.
using TMemoLinesDetached = TUndoLinesDetached;
using TMemoRefreshFlag = TUndoRefresh;

// ChangeHistoryUndo (bUndo) or ChangeHistoryRedo set for the guard's life, so that the rows an
// undo or redo changes record the change in that direction.
using TMemoHistoryDirection = TUndoChangeDirection;

// The frame every command that changes many rows runs in: the worker halted, the line store's
// notification detached, repainting held back, the bulk flag set and the hourglass shown; all
// put back when the frame ends, also when the command raises. Last of all, when the editor
// keeps a language server in step, OnMemoChange fires once for the whole command (the rows
// themselves are reported one range at a time while the command runs).
class TMemoBulkCommand {
 public:
  explicit TMemoBulkCommand(TQvMemo& Memo)
      : FNotify(Memo), FHalt(Memo), FDetached(Memo), FRefresh(Memo, false), FReplaceAll(Memo.GetReplaceAll()),
        FCursor(Screen ? Screen->GetCursor() : crDefault) {
    Memo.SetReplaceAll(true);
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~TMemoBulkCommand() {
    FNotify.Memo.SetReplaceAll(FReplaceAll);
    if (Screen) Screen->SetCursor(FCursor);
  }
  TMemoBulkCommand(const TMemoBulkCommand&) = delete;
  TMemoBulkCommand& operator=(const TMemoBulkCommand&) = delete;

 private:
  // Declared first, so it ends last: after the notification is attached again.
  struct TNotifyAtEnd {
    explicit TNotifyAtEnd(TQvMemo& m) : Memo(m) {}
    ~TNotifyAtEnd() {
      try {
        Memo.FireMemoChange();
      } catch (...) {
        // A listener's failure must not replace the command's own outcome.
      }
    }
    TQvMemo& Memo;
  } FNotify;
  TMemoHaltWorker FHalt;
  TMemoLinesDetached FDetached;
  TMemoRefreshFlag FRefresh;
  bool FReplaceAll;
  TCursor FCursor;
};
