/*
 * Decides what the background worker does on a tick from the flags and counters passed in, keeping
 * no state of its own. ChooseTickAction settles whether the tick may work at all, and ChooseJob
 * then tests the requests in a fixed order of priority. The counters advance through CountTick or
 * CountIdleTick, and ResetAfterJob zeroes those of the job that ran; it has to follow the
 * counting, or the next wait starts at 1 instead of 0.
 */
#include "analysis/JobChoice.h"

#include <initializer_list>

namespace {
// The delays, in ticks, that a request waits after the editor last asked for it.
constexpr int kFoldDelay = 30, kCodeDelay = 60, kSpellDelay = 50, kTodoDelay = 55;
constexpr int kCheckTagDelay = 20, kFoldHighlightDelay = 20, kBraceDelay = 30, kWordDelay = 20;
constexpr int kRepaintDelay = 20;
}  // namespace

TTickAction ChooseTickAction(const TTickFlags& F, bool BeforeWait) {
  if (F.Terminated) return TTickAction::Leave;
  // Closing and ActivePage play no part before the wait, so a closing editor with a key held still
  // idles here.
  if (BeforeWait) return F.BinaryMode || F.Halted || F.KeyIsDown ? TTickAction::Idle : TTickAction::Work;
  if (F.Halted) return TTickAction::Skip;
  if (F.Closing) return TTickAction::Leave;
  if (!F.ActivePage) return TTickAction::Inactive;
  return TTickAction::Work;
}

TJobKind ChooseJob(const TTickFlags& F, const TTickCounters& C) {
  // Both requests together skip the delays and the page test, so a hidden page is restyled too.
  if (F.UpdateSyntax && F.UpdateFolding) return TJobKind::FullPass;
  // The comparison is strict: at a count of 30 the request still waits, at 31 it runs. While it
  // waits, the later jobs get their turn.
  if (F.UpdateFolding && C.Fold > kFoldDelay) return TJobKind::Folding;
  if (C.Code > kCodeDelay) return TJobKind::CodeExplorer;
  // The rest only for the page shown.
  if (!F.ActivePage) return TJobKind::None;
  if (C.Spell > kSpellDelay) return TJobKind::Spelling;
  if (C.Todo > kTodoDelay) return TJobKind::TodoList;
  if (F.UpdateCodeExplorerTags && C.Tag > C.TagMax) return TJobKind::TagTree;
  if (F.UpdateCheckTagsToHighlight && C.CheckTag > kCheckTagDelay) return TJobKind::CheckTagsToHighlight;
  if (C.FoldHighlight > kFoldHighlightDelay) return TJobKind::CurrentNode;
  if (F.HighlightBraces && F.HighlightBracesWhenInside && C.BraceHighlight > kBraceDelay) return TJobKind::Braces;
  if (F.HighlightWordInsideMethod && C.WordHighlight > kWordDelay) return TJobKind::Word;
  // Four requests share this counter. While KeyScroll is 2 or more the first two are held back,
  // but the last two can still be chosen.
  if (C.Invalidate > kRepaintDelay) {
    if (F.UpdateInvalidate && F.KeyScroll < 2) return TJobKind::Invalidate;
    if (F.UpdateDocumentMapInvalidate && F.KeyScroll < 2) return TJobKind::DocumentMapInvalidate;
    if (F.UpdateDocumentMap) return TJobKind::DocumentMap;
    if (F.UpdateAnnotationBar) return TJobKind::AnnotationBar;
  }
  return TJobKind::None;
}

bool JobEndsWhenHalted(TJobKind Kind) { return Kind == TJobKind::CodeExplorer || Kind == TJobKind::TagTree; }

void CountIdleTick(TTickCounters& C) {
  ++C.Code;
  ++C.Spell;
}

void CountTick(TTickCounters& C) {
  // TagMax is left out because it is a threshold, not a count. A counter missing from this list
  // would never make its job due.
  for (int* c : {&C.Code, &C.Fold, &C.Spell, &C.Todo, &C.Tag, &C.FoldHighlight, &C.BraceHighlight, &C.WordHighlight,
                 &C.Invalidate, &C.CheckTag})
    ++*c;
}

void ResetAfterJob(TJobKind Kind, const TTickFlags& F, TTickCounters& C) {
  switch (Kind) {
    case TJobKind::Folding: C.Fold = 0; break;
    case TJobKind::CodeExplorer: C.Code = 0; break;
    case TJobKind::Spelling: C.Spell = 0; break;
    case TJobKind::TodoList: C.Todo = 0; break;
    case TJobKind::TagTree: C.Tag = 0; break;
    case TJobKind::CheckTagsToHighlight: C.CheckTag = 0; break;
    case TJobKind::CurrentNode:
      // With the current fold block highlighted the job finds the brackets too.
      C.FoldHighlight = 0;
      if (F.HighlightCurrentNode) C.BraceHighlight = 0;
      break;
    case TJobKind::Braces:
      // With the current fold block highlighted the job finds it too, and repaints.
      C.BraceHighlight = 0;
      if (F.HighlightCurrentNode) C.FoldHighlight = C.Invalidate = 0;
      break;
    case TJobKind::Word: C.WordHighlight = 0; break;
    case TJobKind::Invalidate:
    case TJobKind::DocumentMapInvalidate:
    case TJobKind::DocumentMap:
    case TJobKind::AnnotationBar: C.Invalidate = 0; break;
    case TJobKind::None:
    case TJobKind::FullPass: break;
  }
}

TTagTreeKind FirstPassTagTree(TTagTreeKind Document, int& TagMax) {
  // Each kind's first tree is built once in a worker's life: its mark (80, 82, 84) is never
  // below itself again.
  if (TagMax < 80 && Document == TTagTreeKind::Json) {
    TagMax = 80;
    return Document;
  }
  // A TagMax of 80 left by a JSON tree still passes here, should the document now be XML.
  if (TagMax < 82 && Document == TTagTreeKind::Xml) {
    TagMax = 82;
    return Document;
  }
  if (TagMax < 84 && Document == TTagTreeKind::Html) {
    TagMax = 84;
    return Document;
  }
  return TTagTreeKind::None;
}

TTagTreeKind RebuildTagTree(TTagTreeKind Document, int& TagMax) {
  switch (Document) {
    // The next JSON rebuild then needs a Tag count of 83, where the initial TagMax of 10 needs 11.
    case TTagTreeKind::Json: TagMax = 82; break;
    case TTagTreeKind::Xml: TagMax = 84; break;
    case TTagTreeKind::Html: TagMax = 86; break;
    case TTagTreeKind::None: break;
  }
  return Document;
}
