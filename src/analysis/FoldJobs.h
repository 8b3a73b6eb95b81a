#pragma once
// The fold region pass of the background worker, split in two halves:
// - CheckFolding runs on the worker: it reads the rows through the line store's thread readers
//   (inside a job of the link), computes the fold marks of the whole document into a result of
//   its own and writes nothing into the rows;
// - ApplyFoldData runs on the GUI thread (inside TMemoWorkerLink::Call): it drops a result whose
//   rows changed since they were read (and asks for a new pass), else writes the marks into the
//   rows' Temp fields under the store's lock and lets the editor copy them into the live ones
//   (UpdateFoldData).
// The pass takes the editor's fold request when it starts (GatherFoldInputs), so that a request
// made while it runs survives its result. A pass that is cancelled or halted hands nothing over
// and sets the request again, so the folds are brought up to date by the next pass instead of
// staying stale.
//
// Also here: the row stamp every analysis result carries, so that its GUI half can tell whether
// the rows it was computed from are still the rows of the store.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/syntax/QvSyntaxTypes.h"

class TQvCustomMemo;
class TQvCustomMemoStyles;
class TQvMemoStrings;
class TMemoWorkerLink;

namespace analysis {

// ---- Row stamps ----------------------------------------------------------------------------------

// The rows a result was computed from, as the line store's row count and change count when they
// were read. The store counts every change of its rows' texts, number and order, so a result
// whose stamp still holds was made of the rows as they stand, and one whose stamp does not is
// dropped: the check costs the same whatever the rows read, and the job keeps nothing per row.
class TRowStamp {
 public:
  // The store as it stands; the caller holds the store's lock (or runs on the GUI thread).
  void Take(const TQvMemoStrings& Lines);
  void SetCount(int Count) { FCount = Count; }
  void SetChangeCount(uint64_t Value) { FChange = Value; }
  int GetCount() const { return FCount; }
  // The store still has the rows the stamp was taken of: on the GUI thread, or on the worker
  // under the store's lock (a job that finds it false stops reading: its result is dropped).
  bool StillHolds(const TQvMemoStrings& Lines) const;

 private:
  int FCount = -1;
  uint64_t FChange = 0;
};

using TCancelled = std::function<bool()>;

// ---- The fold definitions of one syntax ------------------------------------------------------------

// What the pass needs of a style set, copied on the GUI thread so that the worker never holds a
// pointer into a set the GUI thread may replace or free.
struct TFoldSyntax {
  bool Valid = false;
  std::wstring SyntaxName;
  struct TDef {
    std::wstring wId, wStart, wEnd;
    TCEListItemType Item = ceNone;
    TNodeLevelType Level = nltNone;
  };
  std::vector<TDef> Defs;
  std::wstring DefaultBegin, DefaultEnd, AllowedWordSymbols, ListMethod;
  bool CaseSensitive = false, FoldLineComments = false, FoldOnIndention = false;
  std::vector<std::wstring> AutoIdExcludes;
  std::wstring LineCommentA, LineCommentB, CommentStartA, CommentEndA, CommentStartB, CommentEndB;
};
TFoldSyntax FoldSyntaxOf(const TQvCustomMemoStyles* Styles);

// ---- The pass ----------------------------------------------------------------------------------------

// The editor's settings for a pass, read on the GUI thread.
struct TFoldInputs {
  bool FoldComments = false;
  bool IgnoreSmallFolds = false;
  int IgnoreSmallFoldsNr = 5;
  bool OnlyDisplayNamedFolds = false;
  int TabSize = 4;
  TFoldSyntax Syntax;  // the editor's own set (script type none)
};
// On the GUI thread: the inputs of a pass; also marks the editor's folds as syntax-driven and
// takes the fold request (unless a restyle is pending beside it: a full pass needs both).
TFoldInputs GatherFoldInputs(TQvCustomMemo& Memo);

// The temporary fold marks of one row as the pass leaves them.
struct TFoldMark {
  bool Head = false, End = false, Begin = false, Comment = false, EndBefore = false;
  int8_t Level = -1;
  int Id = -1;
  TCEListItemType Item = ceNone;
  std::vector<int> IdList;
  bool operator==(const TFoldMark&) const = default;
};

struct TFoldResult {
  bool Complete = false;  // the pass reached the end (else nothing may be applied)
  TRowStamp Stamp;
  std::vector<int8_t> Levels;                     // one per row (-1: in no block)
  std::vector<std::pair<int, TFoldMark>> Marks;  // the rows that head or end a block, in order
};

// The worker half. SyntaxFor is asked (synchronously, on the GUI thread) for the definitions of
// an embedded language only when the script type at a row's start differs from the last one;
// null: the editor's own set serves every row.
using TFoldSyntaxProvider = std::function<TFoldSyntax(TScriptType)>;
TFoldResult CheckFolding(TMemoWorkerLink& Link, const TFoldInputs& Inputs, const TCancelled& Cancelled,
                         const TFoldSyntaxProvider& SyntaxFor = nullptr);
// The provider that asks the editor behind Link on the GUI thread.
TFoldSyntaxProvider EditorFoldSyntax(TMemoWorkerLink& Link);

// The GUI half. False when the result was not applied (incomplete, or the rows changed: then
// the editor's fold request is set again). It never clears the request.
bool ApplyFoldData(TQvCustomMemo& Memo, const TFoldResult& Result);

// The GUI half for the rows From..To-1 alone; Last: the slice that ends the hand-over (the
// editor's folds are refreshed then). The slices of one result, applied in row order, leave
// the rows as ApplyFoldData does. False as ApplyFoldData.
bool ApplyFoldSlice(TQvCustomMemo& Memo, const TFoldResult& Result, int From, int To, bool Last);
// The rows where the slices of a hand-over begin, each slice with about MarksPerSlice marks,
// and INT_MAX after the last.
constexpr size_t kFoldSliceMarks = 20000;
std::vector<int> FoldSliceBounds(const TFoldResult& Result, size_t MarksPerSlice);

// The whole job as the worker thread runs it: the inputs from the GUI thread (synchronously),
// the pass, and the result queued to the GUI thread in slices. False when nothing was handed
// over.
bool RunFoldJob(const std::shared_ptr<TMemoWorkerLink>& Link, const TCancelled& Cancelled);

// A new fold id: positive, from a counter, never repeating within any practical session.
int NewFoldId();

}  // namespace analysis
