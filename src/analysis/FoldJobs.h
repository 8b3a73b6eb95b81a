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
// the rows it was computed from still hold the same text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memo/QvMemoTypes.h"
#include "memo/QvSyntaxTypes.h"

class TQvCustomMemo;
class TQvCustomMemoStyles;
class TQvMemoStrings;
class TMemoWorkerLink;

namespace analysis {

// ---- Row stamps ----------------------------------------------------------------------------------

// A 64-bit hash of a row's text (FNV-1a over the UTF-16 units).
uint64_t RowTextHash(const std::wstring& Text);

// The rows a result was computed from: the row count at reading time and a hash per row read.
class TRowStamp {
 public:
  void SetCount(int Count) { FCount = Count; }
  int GetCount() const { return FCount; }
  void Add(int Row, const std::wstring& Text) { FRows.push_back({Row, RowTextHash(Text)}); }
  // On the GUI thread: the store still has the same number of rows and every row read holds the
  // text it had.
  bool StillHolds(const TQvMemoStrings& Lines) const;

 private:
  struct TEntry {
    int Row;
    uint64_t Hash;
  };
  int FCount = -1;
  std::vector<TEntry> FRows;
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
  std::vector<TFoldMark> Marks;  // one per row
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

// The whole job as the worker thread runs it: the inputs from the GUI thread (synchronously),
// the pass, and the result queued to the GUI thread. False when nothing was handed over.
bool RunFoldJob(const std::shared_ptr<TMemoWorkerLink>& Link, const TCancelled& Cancelled);

// A new fold id: positive, from a counter, never repeating within any practical session.
int NewFoldId();

}  // namespace analysis
