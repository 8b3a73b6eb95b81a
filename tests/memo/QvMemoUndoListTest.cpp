// The undo list: adding, merging, the limit, groups and partner pairs, failures, traces and the
// saved state.
#include <gtest/gtest.h>

#include "QvMemoUndoTestHost.h"

using namespace undotest;

namespace {

const std::wstring kUndoError = L"We have encountered an undo error. The undo buffer has been cleared.";

TUndo* Item(TTestHost& h, int i) { return h.List.Get(i); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Adding
// ---------------------------------------------------------------------------------------------

TEST(UndoList, StartsEmptyAndUnmodified) {
  TQvUndoList list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetPos(), 0);
  EXPECT_EQ(list.GetLimit(), 100);
  EXPECT_FALSE(list.GetIsPerforming());
  EXPECT_FALSE(list.GetModified());
  EXPECT_EQ(list.GetSavePosIndex(), 0);
  EXPECT_THROW(list.Get(0), EListError);
  list.Undo();  // nothing to do, and no editor: no crash
  list.Redo();
  EXPECT_EQ(list.Add(nullptr), -1);
}

TEST(UndoList, AddWhilePerformingIsDroppedSilently) {
  TTestHost h;
  h.Type(0, L"ab");
  auto* op = static_cast<TTestInsert*>(Item(h, 0));
  op->RecordWhilePerforming = true;  // its undo makes an edit that tries to record itself
  const int before = h.UndoChangeCount;
  h.List.Undo();
  EXPECT_EQ(op->LastAddResult, -1);
  EXPECT_EQ(h.List.GetCount(), 1);
  EXPECT_EQ(h.List.GetPos(), 1);
  EXPECT_EQ(h.UndoChangeCount, before + 1);  // the undo's own notice only
  EXPECT_FALSE(h.List.GetIsPerforming());
  EXPECT_TRUE(h.AutoIndent);  // switched off while performing, back afterwards
}

TEST(UndoList, TypingMergesIntoTheNewestOperation) {
  TTestHost h;
  EXPECT_EQ(h.Type(0, L"a"), 0);
  EXPECT_EQ(h.Type(1, L"b"), -1);
  EXPECT_EQ(h.Type(2, L"c"), -1);
  ASSERT_EQ(h.List.GetCount(), 1);
  EXPECT_EQ(Item(h, 0)->GetUndoText(), L"abc");
  EXPECT_EQ(Item(h, 0)->GetActionText(), L"abc");
  EXPECT_EQ(h.Type(0, L"x"), 0);  // not where the typing ended: a new step
  EXPECT_EQ(h.List.GetCount(), 2);

  h.List.Undo();
  h.List.Undo();
  EXPECT_EQ(h.Text, L"");
  h.List.Redo();
  EXPECT_EQ(h.Text, L"abc");
  // Typing after an undo never continues an undone step.
  EXPECT_EQ(h.Type(3, L"d"), 0);
  EXPECT_EQ(h.List.GetCount(), 2);
  EXPECT_EQ(h.List.GetPos(), 0);
}

TEST(UndoList, AddAfterUndosDropsTheRedoSteps) {
  TTestHost h;
  h.Insert(0, L"1");
  h.Insert(1, L"2");
  h.Insert(2, L"3");
  h.List.Undo();
  h.List.Undo();
  EXPECT_EQ(h.List.GetPos(), 2);
  EXPECT_TRUE(h.LastCanRedo);
  h.Type(1, L"x");
  EXPECT_EQ(h.List.GetCount(), 2);
  EXPECT_EQ(h.List.GetPos(), 0);
  EXPECT_EQ(Item(h, 0)->GetUndoText(), L"x");
  EXPECT_EQ(Item(h, 1)->GetUndoText(), L"1");
  EXPECT_TRUE(h.LastCanUndo);
  EXPECT_FALSE(h.LastCanRedo);
}

TEST(UndoList, ActionTextComesFromTheFirstNonEmptyText) {
  const struct {
    std::wstring unicode, start, end, undo, expected;
  } cases[] = {
      {L"uni", L"s", L"e", L"u", L"uni"},
      {L"", L"s", L"e", L"u", L"s ... e"},
      {L"", L"s", L"", L"u", L"s"},
      {L"", L"", L"", L"u", L"u"},
      {L"", L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.expected));
    TTestHost h;
    auto op = std::make_unique<TTestBracket>(ukPaste);
    op->SetUnicodeText(c.unicode);
    op->SetStartString(c.start);
    op->SetEndString(c.end);
    op->SetUndoText(c.undo);
    h.List.Add(std::move(op));
    EXPECT_EQ(Item(h, 0)->GetActionText(), c.expected);
    EXPECT_EQ(Item(h, 0)->GetMasterMemo(), &h);  // the list's editor when it had none
  }
}

TEST(UndoList, SnippetNavigationMarksOrEndsOnAdd) {
  TTestHost h;
  h.ClipTabs = 2;
  h.ClipTabIndex = 2;
  h.Insert(0, L"a");
  EXPECT_TRUE(Item(h, 0)->GetInsideAbbreviation());
  EXPECT_EQ(h.ExitExpandClipCount, 0);
  h.ClipTabIndex = 3;  // past the last tab stop
  h.Insert(0, L"b");
  EXPECT_FALSE(Item(h, 0)->GetInsideAbbreviation());
  EXPECT_EQ(h.ExitExpandClipCount, 1);
}

// ---------------------------------------------------------------------------------------------
// The limit
// ---------------------------------------------------------------------------------------------

TEST(UndoList, LimitTrimsTheOldestStep) {
  TTestHost h;
  h.List.SetLimit(10);
  for (int i = 0; i < 11; ++i) h.Insert(i, std::wstring(1, static_cast<wchar_t>(L'a' + i)));
  EXPECT_EQ(h.List.GetCount(), 10);
  EXPECT_EQ(Item(h, 9)->GetUndoText(), L"b");
  for (int i = 0; i < 12; ++i) h.List.Undo();
  EXPECT_EQ(h.Text, L"a");  // the oldest step stays done for good
}

TEST(UndoList, SetLimitClearsWhenTheValueDiffers) {
  const struct {
    int start, value, limit;
    bool cleared;
  } cases[] = {
      {100, 5, 10, true},   // raised to 10, emptied
      {10, 5, 10, false},   // the raised value is compared: no change, the steps stay
      {100, 100, 100, false},
      {100, 50, 50, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TTestHost h;
    if (c.start != 100) h.List.SetLimit(c.start);
    h.Insert(0, L"x");
    h.List.SetLimit(c.value);
    EXPECT_EQ(h.List.GetLimit(), c.limit);
    EXPECT_EQ(h.List.GetCount(), c.cleared ? 0 : 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Undo and redo, groups and pairs
// ---------------------------------------------------------------------------------------------

TEST(UndoList, UndoAndRedoAtTheEndsDoNothing) {
  TTestHost h;
  h.Insert(0, L"x");
  h.List.Redo();
  EXPECT_EQ(h.Text, L"x");
  h.List.Undo();
  const int changes = h.UndoChangeCount;
  h.List.Undo();
  EXPECT_EQ(h.Text, L"");
  EXPECT_EQ(h.List.GetPos(), 1);
  EXPECT_EQ(h.UndoChangeCount, changes);
}

TEST(UndoList, MacroGroupIsOneStepEachWay) {
  TTestHost h;
  h.Insert(0, L"before");
  AddBracket(h, ukMacroStart);
  h.Type(6, L"1");
  h.Insert(0, L"2");
  h.Erase(0, 1);
  AddBracket(h, ukMacroEnd);
  ASSERT_EQ(h.Text, L"before1");
  const std::wstring after = h.Text;

  h.List.Undo();
  EXPECT_EQ(h.Text, L"before");
  EXPECT_EQ(h.List.GetPos(), 5);  // stands after the start bracket
  h.List.Redo();
  EXPECT_EQ(h.Text, after);
  EXPECT_EQ(h.List.GetPos(), 0);
  EXPECT_FALSE(h.List.GetIsPerforming());
  EXPECT_TRUE(h.AutoIndent);
  // Typing is recorded again after the group's redo.
  EXPECT_EQ(h.Type(7, L"z"), 0);
  EXPECT_EQ(h.List.GetCount(), 7);
  for (const auto& line : h.Log) EXPECT_NE(line, L"perform-bracket");  // brackets are passed, not run
}

TEST(UndoList, MultiCursorGroupRestoresCursorsAroundItsSteps) {
  TTestHost h;
  AddBracket(h, ukMultiEditStart);
  h.Insert(0, L"a");
  h.Insert(1, L"b");
  AddBracket(h, ukMultiEditEnd);

  h.Log.clear();
  h.List.Undo();
  EXPECT_EQ(h.Text, L"");
  const std::vector<std::wstring> undoLog = {L"multiedit:on", L"restore:TMultiEditEndUndo", L"undo:b",
                                             L"undo:a", L"restore:TMultiEditStartUndo"};
  EXPECT_EQ(h.Log, undoLog);

  h.Log.clear();
  h.MultiEditMode = false;
  h.List.Redo();
  EXPECT_EQ(h.Text, L"ab");
  const std::vector<std::wstring> redoLog = {L"restore:TMultiEditStartUndo", L"redo:a", L"redo:b",
                                             L"restore:TMultiEditEndUndo"};
  EXPECT_EQ(h.Log, redoLog);  // redo leaves the mode alone
  EXPECT_FALSE(h.MultiEditMode);
  EXPECT_EQ(h.InvalidateCount, 0);
}

TEST(UndoList, GroupWhoseStartWasTrimmedStopsAtTheOldestStep) {
  TTestHost h;
  h.List.SetLimit(10);
  AddBracket(h, ukMultiEditStart);
  for (int i = 0; i < 10; ++i) h.Insert(i, std::wstring(1, static_cast<wchar_t>(L'a' + i)));
  AddBracket(h, ukMultiEditEnd);  // pushes out the start bracket and the first insertion
  ASSERT_EQ(h.List.GetCount(), 10);
  h.List.Undo();
  EXPECT_EQ(h.Text, L"a");
  EXPECT_EQ(h.List.GetPos(), 10);
  EXPECT_EQ(h.InvalidateCount, 1);
  // Without its start the rest is redone step by step, the end bracket last.
  h.List.Redo();
  EXPECT_EQ(h.Text, L"ab");
  for (int i = 0; i < 9; ++i) h.List.Redo();
  EXPECT_EQ(h.Text, L"abcdefghij");
  EXPECT_EQ(h.List.GetPos(), 0);
}

TEST(UndoList, PartnerPairsAreOneStepEachWay) {
  const struct {
    const char* name;
    TUndoKind first, second;
  } cases[] = {
      {"drag-and-drop move", ukDeleteBuf, ukPaste},
      {"column drag-and-drop move", ukColDeleteBuf, ukColPaste},
      {"unique sort", ukSort, ukDeleteLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestHost h;
    h.Insert(0, L"hello world");
    h.Erase(0, 6, c.first, true);        // "world"
    h.Insert(5, L"hello ", c.second, true);  // "worldhello "
    ASSERT_EQ(h.Text, L"worldhello ");
    h.List.Undo();
    EXPECT_EQ(h.Text, L"hello world");
    EXPECT_EQ(h.List.GetPos(), 2);
    h.List.Redo();
    EXPECT_EQ(h.Text, L"worldhello ");
    EXPECT_EQ(h.List.GetPos(), 0);
  }
  // Without the flag the halves are separate steps.
  TTestHost h;
  h.Insert(0, L"hello world");
  h.Erase(0, 6, ukDeleteBuf, false);
  h.Insert(5, L"hello ", ukPaste, false);
  h.List.Undo();
  EXPECT_EQ(h.Text, L"world");
}

TEST(UndoList, StepsAfterAPairInsideAGroupStillRecordNothing) {
  // The pair's second half is redone by a nested redo, which ends by clearing the performing
  // state; the group's later steps must not record their edits (that would drop the redo part
  // of the history in the middle of the walk).
  TTestHost h;
  h.Insert(0, L"hello world");
  AddBracket(h, ukMacroStart);
  h.Erase(0, 6, ukDeleteBuf, true);
  h.Insert(5, L"hello ", ukPaste, true);
  h.Insert(0, L">");
  AddBracket(h, ukMacroEnd);
  auto* last = static_cast<TTestInsert*>(Item(h, 1));
  h.List.Undo();
  ASSERT_EQ(h.Text, L"hello world");
  last->RecordWhilePerforming = true;
  h.List.Redo();
  EXPECT_EQ(last->LastAddResult, -1);
  EXPECT_EQ(h.List.GetCount(), 6);
  EXPECT_EQ(h.List.GetPos(), 0);
  EXPECT_TRUE(h.AutoIndent);
  EXPECT_FALSE(h.List.GetIsPerforming());
}

TEST(UndoList, TraceLinesGoToTheEditor) {
  TTestHost h;
  h.Type(0, L"a");
  h.Type(1, L"b\r\n");
  h.List.Undo();
  h.List.Redo();
  ASSERT_EQ(h.Trace.size(), 2u);
  EXPECT_EQ(h.Trace[0], L">TUndo.Undo 008 {x=0, y=0} : ab[CRLF]");  // the caret after the undo
  EXPECT_EQ(h.Trace[1], L">TUndo.Redo 008 {x=0, y=0} : ab[CRLF]");  // the caret before the redo
  EXPECT_EQ(h.CurX, 4);
}

// ---------------------------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------------------------

TEST(UndoList, FailingUndoEmptiesTheListShowsTheMessageAndKeepsRecording) {
  for (const bool translated : {false, true}) {
    SCOPED_TRACE(translated ? "language text" : "built-in text");
    TTestHost h;
    if (translated) h.LanguageText = L"Undo kaputt";
    h.Insert(0, L"a");
    h.List.Add(std::make_unique<TTestFailing>());
    h.List.MarkSaved();  // even at the save point: the text is now unknown
    h.List.Undo();
    ASSERT_EQ(h.Messages.size(), 1u);
    EXPECT_EQ(h.Messages[0], translated ? L"Undo kaputt" : kUndoError);
    EXPECT_EQ(h.List.GetCount(), 0);
    EXPECT_EQ(h.List.GetPos(), 0);
    EXPECT_TRUE(h.List.GetModified());
    EXPECT_FALSE(h.List.GetIsPerforming());
    EXPECT_TRUE(h.AutoIndent);
    EXPECT_TRUE(h.LinesAttached);
    EXPECT_EQ(h.Insert(1, L"b"), 0);
    EXPECT_EQ(h.List.GetCount(), 1);
  }
}

TEST(UndoList, FailingRedoShowsItsOwnMessageAndLeavesTheDocumentModified) {
  TTestHost h;
  h.List.Add(std::make_unique<TTestFailing>(false, true, L"no room"));
  h.List.Undo();
  h.List.MarkSaved();
  h.List.Redo();
  ASSERT_EQ(h.Messages.size(), 1u);
  EXPECT_EQ(h.Messages[0], L"no room");
  EXPECT_EQ(h.List.GetCount(), 0);
  EXPECT_TRUE(h.List.GetModified());
  EXPECT_FALSE(h.List.GetIsPerforming());
  EXPECT_TRUE(h.AutoIndent);
}

TEST(UndoList, FailureInsideAGroupShowsOneMessage) {
  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undo" : "redo");
    TTestHost h;
    AddBracket(h, ukMacroStart);
    h.Insert(0, L"a");
    h.List.Add(std::make_unique<TTestFailing>(undo, !undo, L"step failed"));
    h.Insert(1, L"b");
    AddBracket(h, ukMacroEnd);
    if (!undo) {
      h.List.Undo();  // fine: only the redo fails
      ASSERT_TRUE(h.Messages.empty());
      ASSERT_EQ(h.Text, L"");
    }
    undo ? h.List.Undo() : h.List.Redo();
    ASSERT_EQ(h.Messages.size(), 1u);
    EXPECT_EQ(h.Messages[0], L"step failed");
    EXPECT_EQ(h.List.GetCount(), 0);
    EXPECT_TRUE(h.List.GetModified());
    EXPECT_FALSE(h.List.GetIsPerforming());
    EXPECT_TRUE(h.AutoIndent);
    EXPECT_EQ(h.Insert(0, L"c"), 0);
  }
}

TEST(UndoList, ClearTellsTheEditorUnlessItIsGoing) {
  TTestHost h;
  h.Insert(0, L"a");
  h.List.Undo();  // the list now knows the editor it performs in
  int before = h.UndoChangeCount;
  h.List.Clear();
  EXPECT_EQ(h.UndoChangeCount, before + 1);
  EXPECT_FALSE(h.LastCanUndo);

  h.Destroying = true;
  before = h.UndoChangeCount;
  h.List.Clear();
  EXPECT_EQ(h.UndoChangeCount, before);

  // An editor that cannot be told is forgotten, not reported.
  h.Destroying = false;
  h.ThrowOnUndoChange = true;
  EXPECT_NO_THROW(h.List.Clear());
  before = h.UndoChangeCount;
  EXPECT_NO_THROW(h.List.Clear());
  EXPECT_EQ(h.UndoChangeCount, before);
}

TEST(UndoList, AssignCopiesEveryStepForTheOtherEditor) {
  TTestHost source, clone;
  source.Type(0, L"ab");
  source.Insert(0, L"x");
  source.Insert(3, L"y");
  source.List.Undo();
  source.List.MarkSaved();
  clone.Text = source.Text;
  clone.List.Assign(source.List, &clone);
  ASSERT_EQ(clone.List.GetCount(), 3);
  EXPECT_EQ(clone.List.GetPos(), 1);
  EXPECT_FALSE(clone.List.GetModified());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(clone.List.Get(i), source.List.Get(i));
    EXPECT_EQ(clone.List.Get(i)->GetMasterMemo(), &clone);
  }
  clone.List.Undo();
  clone.List.Undo();
  EXPECT_EQ(clone.Text, L"");
  EXPECT_EQ(source.Text, L"xab");
  source.List.Redo();
  EXPECT_EQ(source.Text, L"xaby");
}

// ---------------------------------------------------------------------------------------------
// The saved state
// ---------------------------------------------------------------------------------------------

// Scenario letters: t<c> types c right after the previous typing (merges), i<c> inserts c at
// the start (never merges), x erases the first character, u undo, r redo, s save, c clear,
// m forces "modified", l sets the limit to 10, g<n> a macro group of n insertions.
namespace {

bool RunScenario(TTestHost& h, const std::wstring& steps, std::wstring& saved) {
  for (size_t k = 0; k < steps.size(); ++k) {
    switch (steps[k]) {
      case L't': h.Type(static_cast<int>(h.Text.size()), std::wstring(1, steps[++k])); break;
      case L'i': h.Insert(0, std::wstring(1, steps[++k])); break;
      case L'x': h.Erase(0, 1); break;
      case L'u': h.List.Undo(); break;
      case L'r': h.List.Redo(); break;
      case L's': h.List.MarkSaved(); saved = h.Text; break;
      case L'c': h.List.Clear(); break;
      case L'm': h.List.MarkModified(); break;
      case L'l': h.List.SetLimit(10); break;
      case L'g': {
        const int n = steps[++k] - L'0';
        AddBracket(h, ukMacroStart);
        for (int j = 0; j < n; ++j) h.Insert(0, L"g");
        AddBracket(h, ukMacroEnd);
        break;
      }
      case L' ': break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

TEST(UndoList, ModifiedFollowsTheSavePointThroughMergesClearsAndTrims) {
  const struct {
    const wchar_t* steps;
    bool modified;
    int savePosIndex;
  } cases[] = {
      {L"", false, 0},
      {L"ta", true, 1},
      {L"s ta u", false, 0},
      {L"ta s u", true, -1},
      {L"ta s u r", false, 0},
      {L"ta tb s u ia", true, TQvUndoList::kSaveLost},
      // One typing run, saved, undone, then three new steps: a count of steps would be back at
      // 0 here, yet the text is "zyx", not "abc".
      {L"ta tb tc s u ix iy iz", true, TQvUndoList::kSaveLost},
      {L"ta tb tc s u ix iy iz u u u", true, TQvUndoList::kSaveLost},
      // Typing on at the save point starts a new step, so one undo is back at the saved text.
      {L"ta s tb", true, 1},
      {L"ta s tb tc u", false, 0},
      {L"ta s tb u r", true, 1},
      // Clearing keeps the state; a saved text cleared away is out of reach.
      {L"ta s c", false, 0},
      {L"ta c", true, TQvUndoList::kSaveLost},
      {L"s ta c ib u", true, TQvUndoList::kSaveLost},
      {L"s ia ib u c", true, TQvUndoList::kSaveLost},
      {L"ia ib u s c ic u", false, 0},
      // The limit: a save point trimmed out of the history cannot come back.
      {L"l s ia ib ic id ie if ig ih ii ij ik uuuuuuuuuuu", true, TQvUndoList::kSaveLost},
      {L"l ia s ib ic id ie if ig ih ii ij ik uuuuuuuuuu", false, 0},
      {L"ia ib s l", false, 0},
      {L"ia s ib l", true, TQvUndoList::kSaveLost},
      // Forced, and erasing.
      {L"ia ib s m", true, TQvUndoList::kSaveLost},
      {L"ia ib s m uu", true, TQvUndoList::kSaveLost},
      {L"ia ib s m uu rr s", false, 0},
      {L"ia s x", true, 1},
      {L"ia s x u", false, 0},
      // Groups: even an empty macro counts until one undo passes it.
      {L"s g0", true, 2},
      {L"s g0 u", false, 0},
      {L"s g3 u", false, 0},
      {L"g3 s u r", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.steps)));
    TTestHost h;
    std::wstring saved;
    ASSERT_TRUE(RunScenario(h, c.steps, saved));
    EXPECT_EQ(h.List.GetModified(), c.modified);
    EXPECT_EQ(h.List.GetSavePosIndex(), c.savePosIndex);
    EXPECT_EQ(h.List.GetSavePos() == h.List.GetPos(), !c.modified);
  }
}

TEST(UndoList, DeletingAStepKeepsTheSavePointHonest) {
  // Snippet navigation deletes done steps at the undo position; their effect stays in the text.
  TTestHost h;
  h.Insert(0, L"a");
  h.List.MarkSaved();
  h.Insert(1, L"b");
  h.List.Delete(0);  // "ab" stays, the step that made it goes
  EXPECT_TRUE(h.List.GetModified());
  h.List.Undo();
  EXPECT_EQ(h.Text, L"b");
  EXPECT_TRUE(h.List.GetModified());

  // Deleting a step older than the save point leaves the save point alone.
  TTestHost g;
  g.Insert(0, L"a");
  g.Insert(0, L"b");
  g.List.MarkSaved();
  g.List.Delete(1);
  EXPECT_FALSE(g.List.GetModified());
  EXPECT_EQ(g.List.GetCount(), 1);

  // Deleting an undone step moves the position with it.
  TTestHost u;
  u.Insert(0, L"a");
  u.List.MarkSaved();
  u.Insert(0, L"b");
  u.List.Undo();
  u.List.Delete(0);
  EXPECT_EQ(u.List.GetPos(), 0);
  EXPECT_FALSE(u.List.GetModified());
  EXPECT_THROW(u.List.Delete(5), EListError);
}
