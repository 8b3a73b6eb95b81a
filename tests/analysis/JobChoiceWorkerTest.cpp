// The worker's schedule, without a thread: which job a tick runs, and how the counters move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/JobChoice.h"

namespace {

// Checks the worker's scheduling rules as plain function calls on two values, the flags that say
// what is wanted and the counters that say how long it has waited. ChooseTickAction decides
// whether a tick may work, ChooseJob picks one job, ResetAfterJob zeroes what that job used up and
// CountTick advances the counters. One test drives the last three in that order as a simulated
// worker loop; the others feed single calls from tables. Cases start from default flags, and
// mostly from this helper's counters, which put FoldHighlight at 0 explicitly.
TTickCounters Zero() {
  TTickCounters c;
  c.FoldHighlight = 0;
  return c;
}

// One row is a complete input to ChooseJob plus the job it must return. Name is used only in the
// failure message.
struct TChoiceCase {
  const char* Name;
  TTickFlags Flags;
  TTickCounters Counters;
  TJobKind Expected;
};

// Starts from default flags, so a case states only what differs. The parameter is a plain function
// pointer, so the lambdas passed in cannot capture anything.
TTickFlags With(void (*Set)(TTickFlags&)) {
  TTickFlags f;
  Set(f);
  return f;
}

// The same idea for counters, but starting from Zero(), so a counter the case does not mention
// cannot make another job due.
TTickCounters Counted(void (*Set)(TTickCounters&)) {
  TTickCounters c = Zero();
  Set(c);
  return c;
}

}  // namespace

TEST(JobChoiceWorker, FirstMatchingRowOfTheTableRuns) {
  // Rows come in pairs around a limit or a priority. Limits are exclusive: Fold at 30 gives None
  // and at 31 gives Folding. Where two jobs are due, the expected one shows the order, as with
  // Fold 31 and Code 61, where Folding wins. Several jobs also need a flag, so Tag at 100 does
  // nothing until UpdateCodeExplorerTags is set, and then it must exceed TagMax. KeyScroll at 2
  // holds back the repaint but not the document map, though both wait on Invalidate.
  const std::vector<TChoiceCase> cases = {
      {"nothing asked, nothing due", TTickFlags{}, Zero(), TJobKind::None},
      {"full pass at once, before every due job",
       With([](TTickFlags& f) { f.UpdateSyntax = f.UpdateFolding = true; }),
       Counted([](TTickCounters& c) { c.Code = c.Spell = c.Todo = 1000; }), TJobKind::FullPass},
      {"syntax alone is no full pass", With([](TTickFlags& f) { f.UpdateSyntax = true; }), Zero(), TJobKind::None},
      {"folding waits 31 ticks", With([](TTickFlags& f) { f.UpdateFolding = true; }),
       Counted([](TTickCounters& c) { c.Fold = 30; }), TJobKind::None},
      {"folding after 31 ticks", With([](TTickFlags& f) { f.UpdateFolding = true; }),
       Counted([](TTickCounters& c) { c.Fold = 31; }), TJobKind::Folding},
      {"folding before the code explorer", With([](TTickFlags& f) { f.UpdateFolding = true; }),
       Counted([](TTickCounters& c) { c.Fold = 31; c.Code = 61; }), TJobKind::Folding},
      {"code explorer after 61 ticks", TTickFlags{}, Counted([](TTickCounters& c) { c.Code = 61; }),
       TJobKind::CodeExplorer},
      {"code explorer also for a hidden page", With([](TTickFlags& f) { f.ActivePage = false; }),
       Counted([](TTickCounters& c) { c.Code = 61; c.Spell = 51; }), TJobKind::CodeExplorer},
      {"spelling after 51 ticks", TTickFlags{}, Counted([](TTickCounters& c) { c.Spell = 51; }), TJobKind::Spelling},
      {"spelling not for a hidden page", With([](TTickFlags& f) { f.ActivePage = false; }),
       Counted([](TTickCounters& c) { c.Spell = 51; }), TJobKind::None},
      {"spelling before the task list", TTickFlags{}, Counted([](TTickCounters& c) { c.Spell = 51; c.Todo = 56; }),
       TJobKind::Spelling},
      {"task list after 56 ticks", TTickFlags{}, Counted([](TTickCounters& c) { c.Todo = 56; }), TJobKind::TodoList},
      {"task list waits at 55", TTickFlags{}, Counted([](TTickCounters& c) { c.Todo = 55; }), TJobKind::None},
      {"tag tree only when asked", TTickFlags{}, Counted([](TTickCounters& c) { c.Tag = 100; }), TJobKind::None},
      {"tag tree past TagMax", With([](TTickFlags& f) { f.UpdateCodeExplorerTags = true; }),
       Counted([](TTickCounters& c) { c.Tag = 11; c.TagMax = 10; }), TJobKind::TagTree},
      {"tag tree not at TagMax", With([](TTickFlags& f) { f.UpdateCodeExplorerTags = true; }),
       Counted([](TTickCounters& c) { c.Tag = 84; c.TagMax = 84; }), TJobKind::None},
      {"tag pair after 21 ticks", With([](TTickFlags& f) { f.UpdateCheckTagsToHighlight = true; }),
       Counted([](TTickCounters& c) { c.CheckTag = 21; }), TJobKind::CheckTagsToHighlight},
      {"fold block after 21 ticks", TTickFlags{}, Counted([](TTickCounters& c) { c.FoldHighlight = 21; }),
       TJobKind::CurrentNode},
      {"brackets need both options", With([](TTickFlags& f) { f.HighlightBraces = true; }),
       Counted([](TTickCounters& c) { c.BraceHighlight = 31; }), TJobKind::None},
      {"brackets after 31 ticks",
       With([](TTickFlags& f) { f.HighlightBraces = f.HighlightBracesWhenInside = true; }),
       Counted([](TTickCounters& c) { c.BraceHighlight = 31; }), TJobKind::Braces},
      {"word after 21 ticks", With([](TTickFlags& f) { f.HighlightWordInsideMethod = true; }),
       Counted([](TTickCounters& c) { c.WordHighlight = 21; }), TJobKind::Word},
      {"repaint after 21 ticks", With([](TTickFlags& f) { f.UpdateInvalidate = true; }),
       Counted([](TTickCounters& c) { c.Invalidate = 21; }), TJobKind::Invalidate},
      {"repaint waits while keys scroll",
       With([](TTickFlags& f) { f.UpdateInvalidate = true; f.KeyScroll = 2; }),
       Counted([](TTickCounters& c) { c.Invalidate = 21; }), TJobKind::None},
      {"document map repaints while keys scroll",
       With([](TTickFlags& f) { f.UpdateDocumentMap = true; f.KeyScroll = 2; }),
       Counted([](TTickCounters& c) { c.Invalidate = 21; }), TJobKind::DocumentMap},
      {"document map invalidation before the map",
       With([](TTickFlags& f) { f.UpdateDocumentMapInvalidate = f.UpdateDocumentMap = true; }),
       Counted([](TTickCounters& c) { c.Invalidate = 21; }), TJobKind::DocumentMapInvalidate},
      {"annotation bar last", With([](TTickFlags& f) { f.UpdateAnnotationBar = true; }),
       Counted([](TTickCounters& c) { c.Invalidate = 21; }), TJobKind::AnnotationBar},
  };
  // Both sides are cast to int so that a mismatch prints as two job numbers next to the case name.
  for (const TChoiceCase& c : cases)
    EXPECT_EQ(static_cast<int>(ChooseJob(c.Flags, c.Counters)), static_cast<int>(c.Expected)) << c.Name;
}

TEST(JobChoiceWorker, TickWaitsLeavesOrWorks) {
  // Each row is asked twice with the same flags, because the answer depends on whether the tick
  // has already waited. A binary document or a held key idles before the wait but works after it.
  // Closing and a hidden page matter only after it. With Closing and Halted both set, the result
  // is Skip rather than Leave, so the halt is decided first.
  struct TCase {
    const char* Name;
    void (*Set)(TTickFlags&);
    TTickAction BeforeWait, AfterWait;
  } cases[] = {
      {"free to work", [](TTickFlags&) {}, TTickAction::Work, TTickAction::Work},
      {"terminated", [](TTickFlags& f) { f.Terminated = true; }, TTickAction::Leave, TTickAction::Leave},
      {"binary document", [](TTickFlags& f) { f.BinaryMode = true; }, TTickAction::Idle, TTickAction::Work},
      {"halted", [](TTickFlags& f) { f.Halted = true; }, TTickAction::Idle, TTickAction::Skip},
      {"key held", [](TTickFlags& f) { f.KeyIsDown = true; }, TTickAction::Idle, TTickAction::Work},
      {"closing", [](TTickFlags& f) { f.Closing = true; }, TTickAction::Work, TTickAction::Leave},
      {"halted while closing: skip, no end", [](TTickFlags& f) { f.Closing = f.Halted = true; }, TTickAction::Idle,
       TTickAction::Skip},
      {"hidden page", [](TTickFlags& f) { f.ActivePage = false; }, TTickAction::Work, TTickAction::Inactive},
  };
  for (const TCase& c : cases) {
    TTickFlags f;
    c.Set(f);
    EXPECT_EQ(static_cast<int>(ChooseTickAction(f, true)), static_cast<int>(c.BeforeWait)) << c.Name;
    EXPECT_EQ(static_cast<int>(ChooseTickAction(f, false)), static_cast<int>(c.AfterWait)) << c.Name;
  }
}

TEST(JobChoiceWorker, OnlyCodeExplorerAndTagTreeEndTheWorkerWhenHalted) {
  // Walks the enum by number, which relies on the kinds being contiguous from 0 with AnnotationBar
  // last. A kind added after it would not be visited until this bound is moved.
  for (int k = 0; k <= static_cast<int>(TJobKind::AnnotationBar); ++k) {
    const auto kind = static_cast<TJobKind>(k);
    EXPECT_EQ(JobEndsWhenHalted(kind), kind == TJobKind::CodeExplorer || kind == TJobKind::TagTree) << k;
  }
}

// Ticks until the job runs, counting as the worker does, with the editor asking again (resetting
// the counter) at the ticks in Resets.
TEST(JobChoiceWorker, RequestsRunAfterTheirQuietTicksAndTypingPushesThemBack) {
  struct TCase {
    const char* Name;
    TJobKind Job;
    // Returns a pointer into the live counters, so the loop below can reset the watched counter
    // and also recognise it by address.
    int* (*Counter)(TTickCounters&);
    int Quiet;  // ticks after the last request
  } cases[] = {
      {"folding", TJobKind::Folding, [](TTickCounters& c) { return &c.Fold; }, 31},
      {"spelling", TJobKind::Spelling, [](TTickCounters& c) { return &c.Spell; }, 51},
      {"code explorer", TJobKind::CodeExplorer, [](TTickCounters& c) { return &c.Code; }, 61},
      {"task list", TJobKind::TodoList, [](TTickCounters& c) { return &c.Todo; }, 56},
  };
  for (const TCase& c : cases) {
    // 0 means a single request at the start, 7 falls exactly on a request tick, and 40 falls
    // between two of them.
    for (int lastRequest : {0, 7, 40}) {
      TTickFlags f;
      // Folding is the only one of the four watched jobs that needs a flag; the others become due
      // by their counter alone.
      f.UpdateFolding = c.Job == TJobKind::Folding;
      TTickCounters counters = Zero();
      // Other jobs must not get in the way of the one watched.
      auto quietOthers = [&] {
        // Comparing addresses spares the watched counter while the rest are pinned at zero on each
        // tick. Otherwise Spell, for example, would come due at 51 while the task list is still
        // being timed to 56.
        for (int* o : {&counters.Code, &counters.Spell, &counters.Todo, &counters.Fold})
          if (o != c.Counter(counters)) *o = 0;
        // The current node job runs at 21 with default flags, sooner than any of the watched jobs,
        // so its counter is held down too.
        counters.FoldHighlight = 0;
      };
      // Stays -1 if the job never runs within 200 ticks, which then fails the comparison. The
      // latest expected run is tick 96, so the bound leaves room.
      int ranAt = -1;
      for (int tick = 0; tick < 200 && ranAt < 0; ++tick) {
        // The reset comes before the choice and the count comes last, so a counter reset at tick t
        // reads n at tick t + n. Counting before choosing would make every job run one tick early.
        if (tick <= lastRequest && tick % 7 == 0) *c.Counter(counters) = 0;  // the editor asks again
        quietOthers();
        const TJobKind job = ChooseJob(f, counters);
        if (job == c.Job) ranAt = tick;
        ResetAfterJob(job, f, counters);
        CountTick(counters);
      }
      // Requests land only on multiples of 7, so the last one may precede lastRequest. For 40 it
      // is 40 - 5 = 35, and folding must then run at 35 + 31 = 66.
      const int lastReset = lastRequest - lastRequest % 7;
      EXPECT_EQ(ranAt, lastReset + c.Quiet) << c.Name << " last request at " << lastRequest;
    }
  }
}

TEST(JobChoiceWorker, CountersMoveAsTheTickAndTheJobSay) {
  TTickCounters c = Zero();
  // An idle tick moves only Code and Spell. Comparing the whole struct also proves that the other
  // counters stood still.
  CountIdleTick(c);
  TTickCounters idle = Zero();
  idle.Code = idle.Spell = 1;
  EXPECT_EQ(c, idle);

  c = Zero();
  CountTick(c);
  // Ten counters moving from 0 to 1 add up to 10. TagMax is left out of the sum because it is the
  // limit for Tag, not a counter, and must keep its starting 10.
  EXPECT_EQ(c.Code + c.Fold + c.Spell + c.Todo + c.Tag + c.CheckTag + c.FoldHighlight + c.BraceHighlight +
                c.WordHighlight + c.Invalidate,
            10);
  EXPECT_EQ(c.TagMax, 10);

  struct TCase {
    TJobKind Job;
    bool CurrentNode;
    TTickCounters Expected;
  };
  // Every counter gets the same nonzero value, so any reset to 0 is visible and an unwanted one
  // breaks the equality.
  TTickCounters all;
  all.Code = all.Fold = all.Spell = all.Todo = all.Tag = all.CheckTag = all.FoldHighlight = all.BraceHighlight =
      all.WordHighlight = all.Invalidate = 5;
  // Builds an expectation as a copy of all with a few counters changed. It captures by reference,
  // so all must be filled in before the first call.
  auto but = [&](void (*Set)(TTickCounters&)) {
    TTickCounters e = all;
    Set(e);
    return e;
  };
  // FullPass resets nothing. With HighlightCurrentNode on, the current node and bracket jobs clear
  // each other's counters as well, and the bracket job also clears Invalidate. DocumentMap clears
  // Invalidate, the counter it waits on.
  const TCase cases[] = {
      {TJobKind::FullPass, false, all},
      {TJobKind::Folding, false, but([](TTickCounters& e) { e.Fold = 0; })},
      {TJobKind::CurrentNode, false, but([](TTickCounters& e) { e.FoldHighlight = 0; })},
      {TJobKind::CurrentNode, true, but([](TTickCounters& e) { e.FoldHighlight = e.BraceHighlight = 0; })},
      {TJobKind::Braces, false, but([](TTickCounters& e) { e.BraceHighlight = 0; })},
      {TJobKind::Braces, true, but([](TTickCounters& e) { e.BraceHighlight = e.FoldHighlight = e.Invalidate = 0; })},
      {TJobKind::DocumentMap, false, but([](TTickCounters& e) { e.Invalidate = 0; })},
  };
  for (const TCase& t : cases) {
    TTickCounters got = all;
    TTickFlags f;
    f.HighlightCurrentNode = t.CurrentNode;
    ResetAfterJob(t.Job, f, got);
    EXPECT_EQ(got, t.Expected) << static_cast<int>(t.Job) << " current node " << t.CurrentNode;
  }
}

TEST(JobChoiceWorker, TagTreeMarksKeepTheFirstTreeOnePerWorker) {
  // Each step calls one of the two builders and states both the tree it must report and the value
  // it must leave in tagMax.
  struct TStep {
    bool FirstPass;  // else a rebuild
    TTagTreeKind Document;
    TTagTreeKind Built;
    int TagMaxAfter;
  };
  // A first pass builds only while tagMax is below the mark of the document's kind: 80 for JSON,
  // 82 for XML, 84 for HTML. It then raises tagMax to that mark, so repeating it gives None. A
  // rebuild does build again and ends 2 higher, as in JSON going from 80 to 82. Since marks differ
  // by kind, HTML still builds after JSON (80 is below 84), but JSON does not after XML.
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  } cases[] = {
      {"json", {{true, TTagTreeKind::Json, TTagTreeKind::Json, 80}, {true, TTagTreeKind::Json, TTagTreeKind::None, 80},
                {false, TTagTreeKind::Json, TTagTreeKind::Json, 82}, {true, TTagTreeKind::Json, TTagTreeKind::None, 82}}},
      {"xml", {{true, TTagTreeKind::Xml, TTagTreeKind::Xml, 82}, {true, TTagTreeKind::Xml, TTagTreeKind::None, 82},
               {false, TTagTreeKind::Xml, TTagTreeKind::Xml, 84}}},
      {"html", {{true, TTagTreeKind::Html, TTagTreeKind::Html, 84}, {true, TTagTreeKind::Html, TTagTreeKind::None, 84},
                {false, TTagTreeKind::Html, TTagTreeKind::Html, 86}, {true, TTagTreeKind::Html, TTagTreeKind::None, 86}}},
      {"plain text builds none", {{true, TTagTreeKind::None, TTagTreeKind::None, 10}}},
      {"json after an xml tree: 82 is not below 80",
       {{true, TTagTreeKind::Xml, TTagTreeKind::Xml, 82}, {true, TTagTreeKind::Json, TTagTreeKind::None, 82}}},
      {"html after a json tree", {{true, TTagTreeKind::Json, TTagTreeKind::Json, 80},
                                  {true, TTagTreeKind::Html, TTagTreeKind::Html, 84}}},
  };
  for (const TCase& c : cases) {
    // Declared outside the step loop because both builders update it in place and each step
    // continues from the previous value, so the order of steps matters. Every case starts again
    // from 10, the same value TagMax has in fresh counters.
    int tagMax = 10;
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      const TStep& s = c.Steps[i];
      const TTagTreeKind built = s.FirstPass ? FirstPassTagTree(s.Document, tagMax) : RebuildTagTree(s.Document, tagMax);
      EXPECT_EQ(static_cast<int>(built), static_cast<int>(s.Built)) << c.Name << " step " << i;
      EXPECT_EQ(tagMax, s.TagMaxAfter) << c.Name << " step " << i;
    }
  }
}
