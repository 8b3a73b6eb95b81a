#pragma once
// The caret-context jobs of the background worker: the fold block around the caret (drawn in
// the gutter), the bracket pair that encloses the caret, and the word under the caret with the
// rows of the function around it (its other occurrences there are highlighted).
//
// Each job has a worker half that reads the rows it needs through the store's thread readers
// and computes a result, writing nothing into the rows or the editor, and a GUI half (run inside
// TMemoWorkerLink::Call) that drops a result whose rows changed since they were read and
// otherwise writes it into the editor. What the worker remembers between runs (the last pair and
// word handed over) lives in TCaretJobState, which the worker owns; a GUI half that drops a
// result tells the worker to forget what it remembered, so that the next run hands over again.
#include <atomic>
#include <memory>
#include <string>

#include "analysis/FoldJobs.h"

class TQvCustomMemo;
class TMemoWorkerLink;

namespace analysis {

// Read on the GUI thread before a caret job runs.
struct TCaretInputs {
  int CurX = 0, CurY = 0;  // caret column and row, from 0
  bool HasSelection = false;
  bool HighlightFoldBlock = false, HighlightCurrentNode = false, AllowNodes = false;
  bool TextDiffMode = false;
  bool HasStyles = false;
  bool CursorMoved = false;  // the caret moved since the bracket job last ran
  int OldFoldLine = -1;      // the caret row of the last fold-block result applied
};
// ForBraces: the bracket job takes the editor's caret-moved flag (it is cleared), so that it
// looks again only after the next move.
TCaretInputs GatherCaretInputs(TQvCustomMemo& Memo, bool ForBraces = false);

// The worker's memory of what it handed over last.
struct TCaretJobState {
  int LeftX = -1, LeftY = -1, RightX = -1, RightY = -1;  // last bracket pair
  std::wstring Word;                                    // last word
  int WordRow = -1, WordFirst = -1, WordLast = -1;      // its caret row and method rows
  std::atomic<bool> ForgetBraces{false}, ForgetWord{false};
};

// ---- The fold block around the caret ----------------------------------------------------------------

struct TFoldRangeResult {
  bool Ran = false;  // something to apply
  int Row = -1;      // the caret row it was computed for
  int Start = -1, End = -1;
  TRowStamp Stamp;
};
// The innermost visible fold, selection fold or region that contains the caret row.
TFoldRangeResult CheckFoldRange(TMemoWorkerLink& Link, const TCaretInputs& In, const TCancelled& Cancelled);
// True when the editor's current fold block changed (then the gutter and text repaint).
bool ApplyFoldRange(TQvCustomMemo& Memo, const TFoldRangeResult& Result);
// The fold-block job: the worker half is CheckFoldRange; its GUI half repaints the fold column
// and the text when the block changed.
inline TFoldRangeResult CheckCurrentNode(TMemoWorkerLink& Link, const TCaretInputs& In, const TCancelled& Cancelled) {
  return CheckFoldRange(Link, In, Cancelled);
}
inline bool ApplyCurrentNode(TQvCustomMemo& Memo, const TFoldRangeResult& Result) { return ApplyFoldRange(Memo, Result); }

// ---- The enclosing bracket pair ----------------------------------------------------------------------

struct TBraceResult {
  bool Ran = false;    // a pair (or its absence) different from the last one to hand over
  bool Retry = false;  // stopped before it was done: the caret's move is still to be answered
  int LeftX = -1, LeftY = -1, RightX = -1, RightY = -1;  // 1-based columns just after each bracket
  TRowStamp Stamp;
};
TBraceResult CheckMatchingBraces(TMemoWorkerLink& Link, const TCaretInputs& In, TCaretJobState& State,
                                 const TCancelled& Cancelled);
bool ApplyMatchingBraces(TQvCustomMemo& Memo, const TBraceResult& Result, TCaretJobState& State);

// ---- The word under the caret and its method ---------------------------------------------------------

struct TWordResult {
  bool Ran = false;
  std::wstring Word;
  int First = -1, Last = -1;  // rows of the method around the caret
  TRowStamp Stamp;
};
TWordResult CheckMatchingWord(TMemoWorkerLink& Link, const TCaretInputs& In, TCaretJobState& State,
                              const TCancelled& Cancelled);
bool ApplyMatchingWord(TQvCustomMemo& Memo, const TWordResult& Result, TCaretJobState& State);

// The jobs as the worker thread runs them: the inputs from the GUI thread (synchronously), the
// worker half, and the result queued to the GUI thread. False when nothing was handed over.
bool RunCurrentNodeJob(const std::shared_ptr<TMemoWorkerLink>& Link, const TCancelled& Cancelled);
bool RunMatchingBracesJob(const std::shared_ptr<TMemoWorkerLink>& Link, const std::shared_ptr<TCaretJobState>& State,
                          const TCancelled& Cancelled);
bool RunMatchingWordJob(const std::shared_ptr<TMemoWorkerLink>& Link, const std::shared_ptr<TCaretJobState>& State,
                        const TCancelled& Cancelled);

// The identifier around column X (from 0) of S: letters A-Z and a-z, digits, "_" and "-".
std::wstring IdentifierAt(const std::wstring& S, int X);

}  // namespace analysis
