#pragma once
// The code explorer's element trees of HTML, XML and JSON documents, built by the background
// worker with small hand-written scanners (no parser, no validation): one entry per element in
// document order, indented by one TAB per element open at its start, and per row the number of
// the last entry that starts on it (TagId).
//
// The worker half (CheckHtmlTags, CheckXmlTags, CheckJsonTags) reads logical lines through the
// store's thread readers and returns the entries and row numbers; it writes nothing. The GUI
// half (ApplyTags) drops a result whose rows changed meanwhile (asking for a new scan), else
// fills the editor's tag list under the editor's lock, writes TagId under the store's lock and
// fires the host's event. A document whose editor has no handler for that event gets no scan
// at all (TagJobWanted clears its request), so nobody rescans a tree that nobody shows.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/FoldJobs.h"

class TQvCustomMemo;
class TMemoWorkerLink;

namespace analysis {

enum class TTagDocKind { None, Html, Xml, Json };

struct TTagResult {
  bool Complete = false;
  TTagDocKind Kind = TTagDocKind::None;
  TRowStamp Stamp;
  std::vector<std::wstring> Entries;  // TAB depth prefix + entry text
  // The rows that start an entry, in row order, each with the 1-based number of the last entry
  // that starts on it (the other rows' TagId is 0): no word per row of a large document.
  std::vector<std::pair<int, int>> TagIds;
};

// On the GUI thread: the kind of tree the editor's document wants (JSON before XML before
// HTML); None when it is none of them or when no host listens, and then a pending tag request
// is cleared.
TTagDocKind TagJobWanted(TQvCustomMemo& Memo);
// The same when a scan starts: a wanted tree's request is taken (cleared) now, before any row
// is read, so that a request made while the scan runs outlives its result.
TTagDocKind TakeTagRequest(TQvCustomMemo& Memo);

TTagResult CheckHtmlTags(TMemoWorkerLink& Link, const TCancelled& Cancelled);
TTagResult CheckXmlTags(TMemoWorkerLink& Link, const TCancelled& Cancelled);
TTagResult CheckJsonTags(TMemoWorkerLink& Link, const TCancelled& Cancelled);
TTagResult CheckTags(TMemoWorkerLink& Link, TTagDocKind Kind, const TCancelled& Cancelled);

// The GUI half; New tells the host whether this is the first tree the worker hands over.
// Returns the host's answer (false also when the result was dropped). It never clears the
// editor's tag request (the scan took it when it started); a dropped result or a host that did
// not take the tree sets it again.
bool ApplyTags(TQvCustomMemo& Memo, const TTagResult& Result, bool New);

// The whole job as the worker thread runs it: whether a tree is wanted (asked on the GUI
// thread), the scan, and the synchronous hand-over. New is cleared once a tree was handed over.
// Returns the host's answer.
bool RunTagJob(const std::shared_ptr<TMemoWorkerLink>& Link, bool& New, const TCancelled& Cancelled);

}  // namespace analysis
