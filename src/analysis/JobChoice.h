#pragma once
// Which job the background worker runs on a tick: a pure function of the editor's requests and
// states and of the worker's tick counters, so that the whole schedule can be checked without a
// thread. The worker reads the inputs once per tick, asks these functions, runs what they name
// and applies the counter changes they give.
//
// A request runs only after the editor has been quiet for the job's number of ticks: the editor
// resets a job's counter whenever it asks for the job again, and typing keeps pushing the work
// back. At most one job runs per tick, the first one of the table whose condition holds.
#include <cstdint>

// The inputs of one tick.
struct TTickFlags {
  // States.
  bool Terminated = false;
  bool BinaryMode = false;
  bool Halted = false;
  bool KeyIsDown = false;
  bool Closing = false;
  bool ActivePage = true;
  int KeyScroll = 0;
  // Requests.
  bool UpdateSyntax = false;
  bool UpdateFolding = false;
  bool UpdateCodeExplorerTags = false;
  bool UpdateCheckTagsToHighlight = false;
  bool UpdateInvalidate = false;
  bool UpdateDocumentMapInvalidate = false;
  bool UpdateDocumentMap = false;
  bool UpdateAnnotationBar = false;
  // Options (from the editor's last snapshot).
  bool HighlightCurrentNode = false;
  bool HighlightBraces = false;
  bool HighlightBracesWhenInside = false;
  bool HighlightWordInsideMethod = false;
};

// The worker's tick counters. TagMax is the count TagCounter must pass before a tag tree is
// rebuilt; it also records which tree the first full pass built (80 JSON, 82 XML, 84 HTML) and
// which one a rebuild made last (82, 84, 86).
struct TTickCounters {
  int Code = 0, Fold = 0, Spell = 0, Todo = 0, Tag = 0, CheckTag = 0;
  int FoldHighlight = 10, BraceHighlight = 0, WordHighlight = 0, Invalidate = 0;
  int TagMax = 10;
  bool operator==(const TTickCounters&) const = default;
};

// What a tick does before any job.
enum class TTickAction : uint8_t {
  Leave,     // the worker ends (terminated, or its editor is closing)
  Idle,      // nothing may run now: a long wait (binary, halted, key held)
  Skip,      // halted after the short wait: next tick, nothing counted
  Inactive,  // the editor's tab is hidden: an extra wait, then the tick is counted
  Work,      // choose a job (ChooseJob)
};

enum class TJobKind : uint8_t {
  None,
  FullPass,              // restyle every row, then the fold regions and the first tag tree
  Folding,               // the fold regions alone
  CodeExplorer,          // the host's code explorer
  Spelling,              // the visible rows flagged since their last check
  TodoList,              // the bookmark list, then the task list
  TagTree,               // the JSON, XML or HTML tag tree again
  CheckTagsToHighlight,  // the tag pair at the caret
  CurrentNode,           // the fold block around the caret (and its brackets)
  Braces,                // the bracket pair around the caret
  Word,                  // the word under the caret inside its method
  Invalidate,            // a deferred repaint of the editor
  DocumentMapInvalidate, // a deferred repaint of the document map (and annotation bar)
  DocumentMap,           // as DocumentMapInvalidate
  AnnotationBar,         // a deferred repaint of the annotation bar
};

// The document kinds that have a tag tree.
enum class TTagTreeKind : uint8_t { None, Json, Xml, Html };

// Steps 1 to 4 of a tick. BeforeWait: the test before the tick's short wait (idle test); after
// it: the halt, closing and page tests.
TTickAction ChooseTickAction(const TTickFlags& Flags, bool BeforeWait);
// The first job of the table whose condition holds; None when none does.
TJobKind ChooseJob(const TTickFlags& Flags, const TTickCounters& Counters);
// Jobs that end the worker when they find the editor halted (a halt that came after the tick's
// own halt test): the next release makes a new worker.
bool JobEndsWhenHalted(TJobKind Kind);
// The counter changes after a tick: an idle tick counts the code and spelling delays only; a
// counted tick adds one to every counter. Then the job's own reset.
void CountIdleTick(TTickCounters& Counters);
void CountTick(TTickCounters& Counters);
void ResetAfterJob(TJobKind Kind, const TTickFlags& Flags, TTickCounters& Counters);
// The tag tree the first full pass builds (None when the kind had its tree already), and the
// TagMax it leaves; then the one a later rebuild builds and the TagMax it leaves.
TTagTreeKind FirstPassTagTree(TTagTreeKind Document, int& TagMax);
TTagTreeKind RebuildTagTree(TTagTreeKind Document, int& TagMax);
