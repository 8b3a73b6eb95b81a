// Copying an operation of each class: a clone, and Assign onto a new instance, give an operation
// of that very class holding the fields of its own class and of every class between it and the
// base, sharing nothing with the source; and a merge takes only an operation of its own class.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "QvMemoUndoTestHost.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "memo/undo/QvMemoUndoGroups.h"
#include "memo/undo/QvMemoUndoLines.h"

using namespace undotest;

namespace {

// One row of the copy table. Check runs on both copies, and a second time after Change has altered
// the source, so it must only read the copy and give the same result each time. A null Change
// skips that second round.
struct TCopyCase {
  // Goes into SCOPED_TRACE, so a failure inside the shared loop tells which row it came from.
  const char* Name;
  // The source, with its own fields (and those of the classes between it and TUndo) set.
  std::function<std::unique_ptr<TUndo>()> Make;
  // Checks a copy's own fields.
  std::function<void(const TUndo&)> Check;
  // Changes the source's own lists, which a copy must not see.
  std::function<void(TUndo&)> Change;
};

// Gives a Check the fields of the class it expects. T must be the class that the row's Make
// builds.
template <class T>
const T& As(const TUndo& op) {
  // The cast to a reference throws std::bad_cast when the copy is of an unrelated class, so the
  // test fails there instead of reading wrong memory. A class derived from T would pass, which is
  // why the test also compares typeid.
  return dynamic_cast<const T&>(op);
}

// The table holds functions rather than finished operations, so each call of Make gives a fresh
// source that Change may spoil without touching another row.
std::vector<TCopyCase> CopyCases() {
  return {
      {"deleted characters",
       [] {
         auto op = std::make_unique<TDeleteCharUndo>();
         op->SetIsBackspace(true);
         op->SetFilled(3);
         return op;
       },
       [](const TUndo& c) {
         EXPECT_TRUE(As<TDeleteCharUndo>(c).GetIsBackspace());
         EXPECT_EQ(As<TDeleteCharUndo>(c).GetFilled(), 3);
       },
       nullptr},
      {"pasted text",
       [] {
         auto op = std::make_unique<TPasteUndo>();
         op->SetDragDrop(true);
         op->SetInsertAtBOL(true);
         op->SetFilled(2);
         return op;
       },
       [](const TUndo& c) {
         const auto& p = As<TPasteUndo>(c);
         EXPECT_TRUE(p.GetDragDrop());
         EXPECT_TRUE(p.GetInsertAtBOL());
         EXPECT_EQ(p.GetFilled(), 2);
       },
       nullptr},
      {"column replacement (fields of the class between it and the selection base too)",
       [] {
         auto op = std::make_unique<TColReplaceUndo>();
         op->SetCString(L"new");
         op->SetColAllColumns(true);
         // The hex escape stops at 'o', which is no hex digit, so the text is '0', character 3,
         // "old" and two line feeds. Text starting with a digit or a letter from a to f would be
         // read as part of the escape.
         op->SetDeletedBlock(L"0\x03old\n\n");
         op->SetAddedTrailingSpaces(true);
         op->SetFilled({1, 2});
         op->SetAt({4, 5});
         op->SetUndoBackspace(true);
         return op;
       },
       [](const TUndo& c) {
         const auto& r = As<TColReplaceUndo>(c);
         EXPECT_EQ(r.GetCString(), L"new");
         EXPECT_TRUE(r.GetColAllColumns());
         EXPECT_EQ(r.GetDeletedBlock(), L"0\x03old\n\n");
         EXPECT_TRUE(r.GetAddedTrailingSpaces());
         EXPECT_EQ(r.GetFilled(), (std::vector<int>{1, 2}));
         EXPECT_EQ(r.GetAt(), (std::vector<int>{4, 5}));
         EXPECT_TRUE(r.GetUndoBackspace());
       },
       [](TUndo& op) { static_cast<TColReplaceUndo&>(op).SetFilled({9}); }},
      {"compressed lines (a class derived from another concrete one)",
       [] {
         auto op = std::make_unique<TCompressLinesUndo>();
         op->SetPreserveOneBlankLine(true);
         // BlankLines() hands out the operation's own list by reference, so this assignment and
         // the clear() in Change edit it in place.
         op->BlankLines() = {L"  ", L"\t"};
         return op;
       },
       [](const TUndo& c) {
         const auto& l = As<TCompressLinesUndo>(c);
         EXPECT_TRUE(l.GetPreserveOneBlankLine());
         EXPECT_EQ(l.BlankLines(), (std::vector<std::wstring>{L"  ", L"\t"}));
       },
       [](TUndo& op) { static_cast<TCompressLinesUndo&>(op).BlankLines().clear(); }},
      {"sorted rows with the rows the sort dropped",
       [] {
         auto op = std::make_unique<TSortUndo>();
         op->Unique = true;
         op->nLines = {2, 0, 1};
         // The rows hang on a pointer, so a copy needs a vector of its own. If it pointed to the
         // source's vector, the clear() in Change would empty the copy too and the size check of 1
         // would fail.
         op->wStrings = std::make_unique<std::vector<TSortDroppedRow>>();
         op->wStrings->push_back({L"dropped", TAttribute()});
         return op;
       },
       [](const TUndo& c) {
         const auto& s = As<TSortUndo>(c);
         EXPECT_TRUE(s.Unique);
         EXPECT_EQ(s.nLines, (std::vector<int>{2, 0, 1}));
         // A failed ASSERT leaves just this lambda, before the pointer is used; the test then goes
         // on with the next check.
         ASSERT_TRUE(s.wStrings);
         ASSERT_EQ(s.wStrings->size(), 1u);
         EXPECT_EQ((*s.wStrings)[0].Text, L"dropped");
       },
       [](TUndo& op) { static_cast<TSortUndo&>(op).wStrings->clear(); }},
      {"a code page change with its row copy",
       [] {
         auto op = std::make_unique<TConvertCodepageUndo>();
         op->cpFrom = 1252;
         op->cpTo = 65001;
         op->bomTo = true;
         op->wList = std::vector<std::wstring>{L"row"};
         return op;
       },
       [](const TUndo& c) {
         const auto& p = As<TConvertCodepageUndo>(c);
         EXPECT_EQ(p.cpFrom, 1252);
         EXPECT_EQ(p.cpTo, 65001);
         EXPECT_TRUE(p.bomTo);
         // The list is optional, so its presence is checked before it is read. Change empties the
         // source's list but leaves it present, and the copies must still hold one row.
         ASSERT_TRUE(p.wList.has_value());
         EXPECT_EQ(*p.wList, (std::vector<std::wstring>{L"row"}));
       },
       [](TUndo& op) { static_cast<TConvertCodepageUndo&>(op).wList->clear(); }},
      {"a replace-all clean-up",
       [] {
         auto op = std::make_unique<TReplaceAllUndo>();
         op->AddOldLine(4, L"old text");
         op->SetStartLine(2);
         op->SetIncrement(5);
         return op;
       },
       [](const TUndo& c) {
         const auto& r = As<TReplaceAllUndo>(c);
         // Change adds a second old line to the source, so finding one entry again in the second
         // round shows that the copy has its own list.
         ASSERT_EQ(r.GetOldLines().size(), 1u);
         EXPECT_EQ(r.GetOldLines()[0].Text, L"old text");
         EXPECT_EQ(r.GetStartLine(), 2);
         EXPECT_EQ(r.GetIncrement(), 5);
       },
       [](TUndo& op) { static_cast<TReplaceAllUndo&>(op).AddOldLine(9, L"more"); }},
      {"joined lines",
       [] {
         auto op = std::make_unique<TJoinLinesUndo>();
         op->SetNumLines(4);
         op->SetSkipBlankLines(true);
         return op;
       },
       [](const TUndo& c) {
         EXPECT_EQ(As<TJoinLinesUndo>(c).GetNumLines(), 4);
         EXPECT_TRUE(As<TJoinLinesUndo>(c).GetSkipBlankLines());
       },
       nullptr},
      {"a multi-cursor bracket",
       [] {
         auto op = std::make_unique<TMultiEditEndUndo>();
         TMultiCursorPos p;
         p.aCurX = 3;
         p.aCurY = 1;
         op->SetCursorList({p});
         return op;
       },
       [](const TUndo& c) {
         const auto& cursors = As<TMultiEditEndUndo>(c).GetCursorList();
         ASSERT_EQ(cursors.size(), 1u);
         EXPECT_EQ(cursors[0].aCurX, 3);
         EXPECT_EQ(cursors[0].aCurY, 1);
       },
       nullptr},
  };
}

}  // namespace

// Takes each row through both ways of copying, Clone and NewInstance followed by Assign, and holds
// the two results to the same checks.
TEST(UndoStepCopy, CloneAndAssignGiveTheSameClassWithItsOwnFieldsSharingNothing) {
  // Two hosts, so that the editor stored in a copy shows whether it came from the argument or from
  // the source.
  TTestHost source, target;
  for (const TCopyCase& k : CopyCases()) {
    SCOPED_TRACE(k.Name);
    std::unique_ptr<TUndo> op = k.Make();
    op->SetMasterMemo(&source);
    // Set so that the empty event expected in the copies means it was left behind, not that there
    // was none.
    op->SetOnGetMemoEvent([](TUndoHost*&) {});
    op->SetUndoText(L"text");

    std::unique_ptr<TUndo> clone = op->Clone(&target);
    std::unique_ptr<TUndo> assigned = op->NewInstance();
    assigned->Assign(*op, &target);
    // typeid on the dereferenced pointer gives the class of the object itself, not TUndo, because
    // the class is polymorphic.
    const std::type_info& type = typeid(*op.get());
    for (const TUndo* c : {clone.get(), assigned.get()}) {
      const std::type_info& copyType = typeid(*c);
      EXPECT_TRUE(copyType == type);
      EXPECT_EQ(c->GetKind(), op->GetKind());
      EXPECT_EQ(c->GetAction(), op->GetAction());
      EXPECT_EQ(c->GetUndoText(), L"text");
      EXPECT_EQ(c->GetMasterMemo(), &target);
      // A copy is for another editor: the source's host event does not come with it.
      EXPECT_FALSE(c->GetOnGetMemoEvent());
      k.Check(*c);
    }
    if (k.Change) {
      k.Change(*op);
      // The source has changed by now, so a list shared with either copy would show up here.
      k.Check(*clone);
      k.Check(*assigned);
    }
  }
}

TEST(UndoStepCopy, AssignKeepsTheOperationsOwnEventAndTakesOnlyTheBaseFromAnotherClass) {
  TTestHost host;
  bool asked = false;
  TPasteUndo paste;
  paste.SetDragDrop(true);
  paste.SetUndoText(L"pasted");

  // Assign onto an operation that has an event: the event stays its own.
  TPasteUndo into;
  into.SetOnGetMemoEvent([&](TUndoHost*&) { asked = true; });
  into.Assign(paste, &host);
  EXPECT_TRUE(into.GetDragDrop());
  EXPECT_EQ(into.GetMasterMemo(), &host);
  ASSERT_TRUE(into.GetOnGetMemoEvent());
  // The event takes its host pointer by reference and so needs a variable; a plain nullptr would
  // not bind.
  TUndoHost* none = nullptr;
  // Calling the event proves it is the one set above, since only that lambda sets asked.
  into.GetOnGetMemoEvent()(none);
  EXPECT_TRUE(asked);

  // From an operation of another class only what every operation stores comes over; the
  // operation stays of its own kind.
  TDeleteBufUndo other;
  other.Assign(paste, &host);
  EXPECT_EQ(other.GetKind(), ukDeleteBuf);
  EXPECT_EQ(other.GetUndoText(), L"pasted");
  // Both classes have this flag and the source's is true, yet it stays false: a field of the same
  // name in another class is not carried over.
  EXPECT_FALSE(other.GetDragDrop());
}

TEST(UndoStepCopy, TypingMergesOnlyWithAnOperationOfItsOwnClass) {
  TTestHost host;
  host.Text = L"ab";
  // Typed from column 0 to column 1, so typing that continues it has to start at column 1.
  TInsertCharUndo typed(&host, 0, 0, 1, 0, L"a");
  // Another class recorded under the same kind, starting where the typing ended.
  TTestInsert lookalike(&host, 1, L"b", ukInsertChar, true, false);
  EXPECT_FALSE(typed.Append(lookalike));
  // A refused merge must leave the text as it was.
  EXPECT_EQ(typed.GetUndoText(), L"a");

  // Same place and text as the lookalike, but of the right class. Its merge into "ab" shows that
  // the refusal above was not due to the position.
  TInsertCharUndo next(&host, 1, 0, 2, 0, L"b");
  EXPECT_TRUE(typed.Append(next));
  EXPECT_EQ(typed.GetUndoText(), L"ab");
}
