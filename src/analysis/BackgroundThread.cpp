#include "analysis/BackgroundThread.h"

#include <algorithm>
#include <array>
#include <utility>

#include "analysis/FoldJobs.h"
#include "analysis/TagJobs.h"

#include "memo/editor/QvMemo.h"
#include "platform/Thread.h"

class TBackgroundThread::TRunner : public TThread {
 public:
  explicit TRunner(TBackgroundThread& Owner) : FOwner(Owner) {}
  ~TRunner() override {
    Terminate();
    if (!GetSuspended() && !GetFinished()) WaitFor();
  }

 protected:
  void Execute() override { FOwner.Execute(); }

 private:
  TBackgroundThread& FOwner;
};

TBackgroundThreadSettings& TBackgroundThread::Settings() {
  static TBackgroundThreadSettings settings;
  return settings;
}

TMemoWorkerFactory TBackgroundThread::Factory() {
  return [](std::shared_ptr<TMemoWorkerLink> Link) -> std::unique_ptr<IMemoWorker> {
    return std::make_unique<TBackgroundThread>(std::move(Link));
  };
}

TBackgroundThread::TBackgroundThread(std::shared_ptr<TMemoWorkerLink> Link)
    : FLink(std::move(Link)), FSettings(Settings()) {
  FTerminateEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  FRunner = std::make_unique<TRunner>(*this);
}

TBackgroundThread::~TBackgroundThread() {
  Stop();
  FRunner.reset();  // waits for the thread, serving its synchronous calls meanwhile
  if (FTerminateEvent) CloseHandle(FTerminateEvent);
}

void TBackgroundThread::Start() { FRunner->Start(); }

void TBackgroundThread::Stop() {
  if (FTerminated->exchange(true)) return;
  if (FTerminateEvent) SetEvent(FTerminateEvent);
}

bool TBackgroundThread::GetSuspended() const { return FRunner->GetSuspended(); }

bool TBackgroundThread::WaitForEnd(uint32_t TimeoutMs) {
  if (FRunner->GetSuspended() || FFinished.load()) return true;
  return WaitForWithMessages(FRunner->GetHandle(), TimeoutMs) == WAIT_OBJECT_0 || FFinished.load();
}

bool TBackgroundThread::Wait(uint32_t Ms) {
  if (FTerminated->load()) return true;
  WaitForSingleObject(FTerminateEvent, Ms);
  return FTerminated->load();
}

TTickFlags TBackgroundThread::ReadFlags() const {
  const TMemoWorkerState& s = FLink->State();
  TTickFlags f;
  f.Terminated = FTerminated->load();
  f.BinaryMode = s.BinaryMode;
  f.Halted = FLink->GetHalted();
  f.KeyIsDown = s.KeyIsDown;
  f.Closing = !FLink->IsAlive();
  f.ActivePage = s.ActivePage;
  f.KeyScroll = s.KeyScroll;
  f.UpdateSyntax = s.UpdateSyntax;
  f.UpdateFolding = s.UpdateFolding;
  f.UpdateCodeExplorerTags = s.UpdateCodeExplorerTags;
  f.UpdateCheckTagsToHighlight = s.UpdateCheckTagsToHighlight;
  f.UpdateInvalidate = s.UpdateInvalidate;
  f.UpdateDocumentMapInvalidate = s.UpdateDocumentMapInvalidate;
  f.UpdateDocumentMap = s.UpdateDocumentMap;
  f.UpdateAnnotationBar = s.UpdateAnnotationBar;
  f.HighlightCurrentNode = FOptions.HighlightCurrentNode;
  f.HighlightBraces = FOptions.HighlightBraces;
  f.HighlightBracesWhenInside = FOptions.HighlightBracesWhenInside;
  f.HighlightWordInsideMethod = FOptions.HighlightWordInsideMethod;
  return f;
}

namespace {
// The fields of TTickCounters in the order of TWorkerCounterId.
std::array<int*, wcCount> Fields(TTickCounters& C) {
  return {&C.Code, &C.Fold, &C.Spell, &C.Todo, &C.Tag, &C.CheckTag, &C.FoldHighlight, &C.BraceHighlight,
          &C.WordHighlight, &C.Invalidate, &C.TagMax};
}
}  // namespace

TTickCounters TBackgroundThread::ReadCounters() const {
  TTickCounters c;
  auto fields = Fields(c);
  for (int i = 0; i < wcCount; ++i) *fields[static_cast<size_t>(i)] = FLink->State().Counters[i].load();
  return c;
}

void TBackgroundThread::WriteCounters(const TTickCounters& Before, const TTickCounters& After) {
  TTickCounters b = Before, a = After;
  auto from = Fields(b), to = Fields(a);
  for (int i = 0; i < wcCount; ++i) {
    const int was = *from[static_cast<size_t>(i)], now = *to[static_cast<size_t>(i)];
    std::atomic<int>& slot = FLink->State().Counters[i];
    if (now == was + 1)
      ++slot;  // a count: a reset made meanwhile keeps its effect (counted from 0)
    else if (now != was)
      slot = now;
  }
}

bool TBackgroundThread::TakeSnapshot(TJobSnapshot& Out) {
  bool taken = false;
  std::shared_ptr<TMemoWorkerLink> link = FLink;
  try {
    TThread::Synchronize(nullptr, [&] {
      link->Call([&](TQvCustomMemo& m) {
        if (m.GetClosing() || !m.GetLines()) return;
        Out.CaretX = m.GetCurX();
        Out.CaretY = m.GetCurY();
        Out.TopLine = m.GetTopLine();
        Out.RowCount = m.GetLines()->GetCount();
        Out.LastVisibleLine = std::min(m.GetLastVisibleLine(), Out.RowCount - 1);
        Out.SpellCheck = m.GetAllowSpellCheck() && static_cast<bool>(m.GetOnSpellCheck());
        Out.Folding = m.GetAllowNodes();
        Out.HasSyntax = m.GetSyntaxStyles() && !m.GetSyntaxStyles()->GetSyntaxName().empty();
        Out.IsJson = m.GetIsJSON();
        Out.IsXml = m.GetXML();
        Out.IsHtml = m.GetIsHtml();
        Out.HighlightCurrentNode = m.GetHighlightCurrentNode();
        Out.HighlightBraces = m.GetHighlightBraces();
        Out.HighlightBracesWhenInside = m.GetHighlightBracesWhenInside();
        Out.HighlightWordInsideMethod = m.GetHighlightWordInsideMethod();
        Out.ActivePage = m.GetActivePage();
        Out.TabSize = m.GetTabSize();
        Out.ChangeCount = m.GetLines()->GetChangeCount();
        taken = true;
      });
    });
  } catch (...) {
    return false;
  }
  if (!taken) return false;
  // Back in the mode that lights the pair around the caret: the pair handed over before the
  // switch is no longer lit, so the next one is handed over even when it is the same.
  if (Out.HighlightBracesWhenInside && !FOptions.HighlightBracesWhenInside) FCaretState->ForgetBraces = true;
  FOptions = Out;
  return true;
}

void TBackgroundThread::HandOff(std::function<void(TQvCustomMemo&)> Proc) {
  if (FTerminated->load() || FLink->GetHalted()) return;
  if (!FLink->IsAlive()) {
    Stop();
    return;
  }
  std::shared_ptr<TMemoWorkerLink> link = FLink;
  std::shared_ptr<std::atomic<bool>> terminated = FTerminated;
  TThread::Queue(nullptr, [link, terminated, Proc = std::move(Proc)] {
    // The worker may have moved on, ended, or its editor closed or halted it meanwhile.
    if (terminated->load() || link->GetHalted()) return;
    link->Call([&](TQvCustomMemo& m) {
      if (!m.GetClosing()) Proc(m);
    });
  });
}

void TBackgroundThread::RunJob(TJobKind Kind, const TTickFlags& Flags) {
  TMemoWorkerState& shared = FLink->State();
  auto cancelled = [this] { return FTerminated->load(); };
  switch (Kind) {
    case TJobKind::FullPass: {
      TJobSnapshot snap;
      if (!TakeSnapshot(snap)) return;
      const TSyntaxPassResult r = CheckSyntax(*FLink, snap, cancelled, FSettings.SyntaxPause);
      if (!r.Completed) return;
      // A document restyled from scratch is spelled from scratch.
      FSpelled.Clear();
      int tagMax = shared.Counters[wcTagMax];
      const TTagTreeKind doc = snap.IsJson  ? TTagTreeKind::Json
                               : snap.IsXml ? TTagTreeKind::Xml
                               : snap.IsHtml ? TTagTreeKind::Html
                                             : TTagTreeKind::None;
      if (snap.Folding && snap.HasSyntax) FoldPass();
      if (Cancelled() || FLink->GetHalted()) return;
      if (FirstPassTagTree(doc, tagMax) != TTagTreeKind::None) TagPass();
      shared.Counters[wcTagMax] = tagMax;
      HandOff([](TQvCustomMemo& m) { m.Invalidate(); });
      break;
    }
    case TJobKind::Folding: {
      // A pause between the debounce and the pass, as a breath for the GUI thread.
      if (Wait(50)) return;
      TJobSnapshot snap;
      if (!TakeSnapshot(snap)) return;
      if (!snap.Folding || !snap.HasSyntax) {
        shared.UpdateFolding = false;
        return;
      }
      FoldPass();
      break;
    }
    case TJobKind::CodeExplorer: break;  // no host listens to the code explorer
    case TJobKind::Spelling: {
      TJobSnapshot snap;
      if (!TakeSnapshot(snap) || !snap.SpellCheck) return;
      const int rows = snap.RowCount;
      CheckSpelling(*FLink, [this, rows](int Row) { return Row >= 0 && Row < rows && FSpelled.Insert(Row); });
      break;
    }
    case TJobKind::TodoList: {
      std::unique_ptr<TStringList> list = CheckTodoItems(*FLink, cancelled);
      if (!list || !Flags.ActivePage) return;
      // The host gets a list of its own; the one it had is freed on the GUI thread, once.
      auto handed = std::make_shared<std::unique_ptr<TStringList>>(std::move(list));
      HandOff([handed](TQvCustomMemo& m) { m.ReplaceTodoList(std::move(*handed)); });
      break;
    }
    case TJobKind::TagTree: {
      if (FLink->GetHalted()) return;
      int tagMax = shared.Counters[wcTagMax];
      if (RebuildTagTree(FOptions.IsJson  ? TTagTreeKind::Json
                         : FOptions.IsXml ? TTagTreeKind::Xml
                         : FOptions.IsHtml ? TTagTreeKind::Html
                                           : TTagTreeKind::None,
                         tagMax) != TTagTreeKind::None)
        TagPass();
      else
        shared.UpdateCodeExplorerTags = false;  // no tree for this kind of document
      shared.Counters[wcTagMax] = tagMax;
      break;
    }
    // The pair is found and painted on the GUI thread, which also clears the request; cleared
    // here too so that the job is not chosen again before the GUI thread has run it.
    case TJobKind::CheckTagsToHighlight:
      shared.UpdateCheckTagsToHighlight = false;
      HandOff([](TQvCustomMemo& m) { m.CheckTagsToHighlight(); });
      break;
    case TJobKind::CurrentNode:
      analysis::RunCurrentNodeJob(FLink, [this] { return Cancelled(); });
      // With the current block highlighted its brackets are looked for too.
      if (Flags.HighlightCurrentNode) analysis::RunMatchingBracesJob(FLink, FCaretState, [this] { return Cancelled(); });
      break;
    case TJobKind::Braces:
      if (Flags.HighlightCurrentNode) analysis::RunCurrentNodeJob(FLink, [this] { return Cancelled(); });
      analysis::RunMatchingBracesJob(FLink, FCaretState, [this] { return Cancelled(); });
      if (Flags.HighlightCurrentNode) {
        shared.UpdateInvalidate = false;
        HandOff([](TQvCustomMemo& m) { m.Invalidate(); });
      }
      break;
    case TJobKind::Word: analysis::RunMatchingWordJob(FLink, FCaretState, [this] { return Cancelled(); }); break;
    case TJobKind::Invalidate:
      shared.UpdateInvalidate = false;
      HandOff([](TQvCustomMemo& m) { m.Invalidate(); });
      break;
    case TJobKind::DocumentMapInvalidate:
    case TJobKind::DocumentMap:
    case TJobKind::AnnotationBar:
      HandOff([Kind](TQvCustomMemo& m) {
        // The repaint answers the request; the editor asks again when it needs another.
        TMemoWorkerState& s = *m.GetWorkerState();
        if (Kind == TJobKind::AnnotationBar) {
          s.UpdateAnnotationBar = false;
          m.Invalidate();
        } else {
          // The map alone is painted again, whole.
          s.UpdateDocumentMapInvalidate = s.UpdateDocumentMap = false;
          m.DoInvalidateDocumentMap();
        }
      });
      break;
    case TJobKind::None: break;
  }
}

bool TBackgroundThread::FoldPass() {
  if (Cancelled() || FLink->GetHalted()) {
    // Not begun (the restyling that came first has answered the request): a later pass makes
    // the folds instead of leaving them stale. A pass that began and was cut short asks again
    // itself.
    FLink->State().UpdateFolding = true;
    return false;
  }
  return analysis::RunFoldJob(FLink, [this] { return Cancelled(); });
}

void TBackgroundThread::TagPass() { analysis::RunTagJob(FLink, FNew, [this] { return Cancelled(); }); }

void TBackgroundThread::Execute() {
  TMemoWorkerState& shared = FLink->State();
  FRunning = false;
  if (!Wait(FSettings.StartDelayMs)) {
    // Fresh counters for every worker: a remade one starts over.
    TTickCounters fresh;
    auto f = Fields(fresh);
    for (int i = 0; i < wcCount; ++i) shared.Counters[i] = *f[static_cast<size_t>(i)];
    for (;;) {
      try {
        TTickFlags flags = ReadFlags();
        TTickAction action = ChooseTickAction(flags, true);
        if (action == TTickAction::Leave) break;
        if (action == TTickAction::Idle) {
          FRunning = false;
          if (Wait(FSettings.IdleMs)) break;
          const TTickCounters before = ReadCounters();
          TTickCounters after = before;
          CountIdleTick(after);
          WriteCounters(before, after);
          continue;
        }
        FRunning = true;
        if (Wait(FSettings.TickMs)) break;
        flags = ReadFlags();
        action = ChooseTickAction(flags, false);
        if (action == TTickAction::Leave) {
          Stop();
          break;
        }
        if (action == TTickAction::Skip) continue;
        if (action == TTickAction::Inactive) {
          if (Wait(FSettings.InactiveMs)) break;
        } else {
          if (flags.KeyIsDown) shared.Counters[wcCheckTag] = 0;
          const TTickCounters before = ReadCounters();
          const TJobKind job = ChooseJob(flags, before);
          if (job != TJobKind::None) {
            if (FTerminated->load()) break;
            if (FSettings.BeforeJob) FSettings.BeforeJob(job);
            // A halt that came after the tick's own test ends the worker here; the editor's
            // next release makes a new one.
            if (JobEndsWhenHalted(job) && FLink->GetHalted()) break;
            try {
              RunJob(job, flags);
            } catch (...) {
              // A failed job is abandoned; the next tick goes on.
            }
            TTickCounters after = before;
            ResetAfterJob(job, flags, after);
            WriteCounters(before, after);
          }
        }
        if (FTerminated->load()) break;
        const TTickCounters before = ReadCounters();
        TTickCounters after = before;
        CountTick(after);
        WriteCounters(before, after);
      } catch (...) {
        // The tick is abandoned; the next one starts afresh.
      }
    }
  }
  FRunning = false;
  FFinished = true;
}
