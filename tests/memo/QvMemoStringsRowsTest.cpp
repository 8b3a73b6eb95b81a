// The line store's rows and attributes: attribute values, copies and resets, the visible count
// under hidden rows, deleting and preparing rows with every attribute freed exactly once,
// index checks, and when notifications are sent.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "QvMemoStringsTestHost.h"
#include "platform/Exception.h"

using namespace memotest;

namespace {

// An attribute that reports its destruction, to show each one is freed exactly once.
struct TFreeLog {
  // A multiset keeps duplicates, so an attribute freed twice shows as two equal ids and fails the
  // comparison; a set would hide it.
  std::multiset<int> Freed;
};

// The attribute holds a reference to the log and writes to it while dying, so the log must outlive
// the store. The tests declare the log before the store for this reason.
class TCountingAttribute : public TAttribute {
 public:
  TCountingAttribute(TFreeLog& Log, int Id) : FLog(Log), FId(Id) {}
  ~TCountingAttribute() override { FLog.Freed.insert(FId); }
  int Id() const { return FId; }

 private:
  TFreeLog& FLog;
  int FId;
};

// A store of n rows "r0".."r<n-1>" whose attributes count their destruction (ids 0..n-1).
void FillCounting(TQvMemoStrings& s, TFreeLog& log, int n) {
  // The id equals the number in the row's text and ownership passes to the store, so a test can
  // tell after rows have moved whether text and attribute still belong together.
  for (int i = 0; i < n; ++i) s.AddLine(L"r" + std::to_wstring(i), std::make_unique<TCountingAttribute>(log, i));
}

// Gives -1 where the row's attribute is not a counting one, as in a row that the store opened
// itself, so a lost attribute cannot be taken for id 0.
int IdOf(const TQvMemoStrings& s, int row) {
  auto* a = dynamic_cast<TCountingAttribute*>(s.GetLineAttribute(row).get());
  return a ? a->Id() : -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------------------------

TEST(RowAttribute, CreationValues) {
  // A plainly constructed attribute differs from one the store resets for a line: UndoNr,
  // ChangeLastSavedAt and NodeLevel are 0 here, but -1, -100 and -1 after a line reset.
  TAttribute a;
  EXPECT_EQ(a.GetBooleanArray(), 0u);
  EXPECT_EQ(a.GetBooleanArray2(), 0u);
  EXPECT_EQ(a.Bookmark, -1);
  EXPECT_EQ(a.BookmarkOffset, -1);
  EXPECT_EQ(a.ChangeLastSavedAt, 0);
  EXPECT_TRUE(a.Enabled);
  EXPECT_EQ(a.UndoNr, 0);
  EXPECT_EQ(a.NodeLevel, 0);
  EXPECT_EQ(a.Style.NodeSection, -1);
  EXPECT_EQ(a.Style.Block.Id, -1);
  EXPECT_EQ(a.Style.Properties.BracketId, -1);
  EXPECT_EQ(a.Style.Properties.Index, -1);
  EXPECT_EQ(a.Style.Properties.ScriptStringId, -1);
  EXPECT_EQ(a.Style.Properties.ScriptType, scNone);
}

TEST(RowAttribute, BitAccessorsTakeBitNumbersModulo32) {
  TTextAttribute a;
  // Bit 31 is the wrapped flag, so the numbered accessor and the named one must agree on the same
  // bit.
  a.SetValue(31, true);
  EXPECT_TRUE(a.GetWrapped());
  a.SetValue(32 + 2, true);  // bit 2
  EXPECT_TRUE(a.GetHidden());
  // Clearing one bit must leave the others of the word alone: wrapped goes off while hidden, set
  // through number 34, stays on.
  a.SetValue(31, false);
  EXPECT_FALSE(a.GetWrapped());
  EXPECT_TRUE(a.GetHidden());

  // The second word has 16 bits: 16 to 31 read False and setting them changes nothing.
  a.SetValue2(20, true);
  EXPECT_EQ(a.GetBooleanArray2(), 0u);
  EXPECT_FALSE(a.GetValue2(20));
  // 35 modulo 32 is 3, which lies within the sixteen bits and is therefore stored, unlike 20
  // above.
  a.SetValue2(32 + 3, true);  // bit 3
  EXPECT_TRUE(a.GetLinefeedLF());
  a.SetLinefeedCR(true);
  // CR is bit 2 and LF is bit 3, so both together read 4 + 8 = 12.
  EXPECT_EQ(a.GetBooleanArray2(), 12u);

  TStyle st;
  // The flags of a style also stop at bit 15: 20 is dropped and 15 is the highest that sticks.
  st.SetValue(20, true);
  EXPECT_EQ(st.FBooleanArray, 0u);
  st.SetValue(15, true);
  EXPECT_TRUE(st.GetValue(15));
  TStyleProperties p;
  // 33 modulo 32 is 1, so the word becomes 1 << 1 = 2.
  p.SetValue(33, true);
  EXPECT_EQ(p.FBooleanArray, 2u);
}

TEST(RowAttribute, ClearStyleKeepsFoldArraysUnlessFolding) {
  TTextAttribute a;
  // The three arrays get different sizes, so that a mix-up between them would show in the checks
  // below.
  a.Style.NodeStyles.resize(2);
  a.Style.RegionStyles.resize(1);
  a.Style.LineStyleList.resize(3);
  a.Style.Block.HereDocString = L"EOT";
  a.Style.Block.Id = 4;
  a.Style.Properties.Brace1Level = 7;
  // With false the fold arrays survive while the line styles and the block id are reset. The brace
  // level, like the heredoc string, is left as it was.
  a.ClearStyle(false);
  EXPECT_EQ(a.Style.NodeStyles.size(), 2u);
  EXPECT_EQ(a.Style.RegionStyles.size(), 1u);
  EXPECT_TRUE(a.Style.LineStyleList.empty());
  EXPECT_EQ(a.Style.Block.Id, -1);
  EXPECT_EQ(a.Style.Block.HereDocString, L"EOT");  // carried by the tokenizer itself
  EXPECT_EQ(a.Style.Properties.Brace1Level, 7);
  a.ClearStyle(true);
  EXPECT_TRUE(a.Style.NodeStyles.empty());
  EXPECT_TRUE(a.Style.RegionStyles.empty());
}

TEST(RowAttribute, LineResetGivesTheBreakOfTheDocumentType) {
  // A mixed type gives new rows the same break as its plain counterpart, for example sttMixedUnix
  // gives LF alone, as sttUnix does.
  struct Case {
    TSysTextType Type;
    bool CR, LF;
  } cases[] = {{sttWindows, true, true},  {sttUnix, false, true},     {sttMac, true, false},
               {sttMixedWindows, true, true}, {sttMixedUnix, false, true}, {sttMixedMac, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    TQvMemoStrings s(nullptr);
    // The type has to be set before the row is added, because a row takes the break of the type in
    // force when it is made.
    s.SetSysTextType(c.Type);
    s.Add(L"x");
    TAttributeRef a = s.GetLineAttribute(0);
    EXPECT_EQ(a->GetLinefeedCR(), c.CR);
    EXPECT_EQ(a->GetLinefeedLF(), c.LF);
    EXPECT_EQ(a->ChangeLastSavedAt, -100);
    EXPECT_EQ(a->UndoNr, -1);
    EXPECT_EQ(a->NodeLevel, -1);
    EXPECT_EQ(a->Rgn_Level, -1);
  }
}

TEST(RowAttribute, CopyAttributeLeavesStyleAndKeepsBookmark) {
  TQvMemoStrings s(nullptr);
  // The source mixes fields that a copy takes over with fields it must leave at their creation
  // values, and gives all of them values other than the defaults, so both kinds can be told apart.
  TAttribute src;
  src.Style.LineStyleList.resize(2);
  src.Style.Block.Id = 3;
  src.BookmarkOffset = 12;
  src.Bookmark = 5;
  src.Braces1 = L"()";
  src.NodeTopIdNrList = {1, 2};
  src.SetChanged(true);
  src.SetLinefeedLF(true);
  src.SpellList.push_back({1, 2, 3, 4});
  std::unique_ptr<TAttribute> copy = s.CopyAttribute(&src);
  EXPECT_TRUE(copy->Style.LineStyleList.empty());
  EXPECT_EQ(copy->Style.Block.Id, -1);
  // The bookmark number travels with the copy but its offset does not: 5 is kept while 12 falls
  // back to -1.
  EXPECT_EQ(copy->BookmarkOffset, -1);
  EXPECT_EQ(copy->Bookmark, 5);
  EXPECT_EQ(copy->Braces1, L"()");
  EXPECT_EQ(copy->NodeTopIdNrList, (TCompactArray<int>{1, 2}));
  EXPECT_TRUE(copy->GetChanged());
  EXPECT_TRUE(copy->GetLinefeedLF());
  EXPECT_EQ(copy->SpellList, src.SpellList);

  // No object at all: a line-reset attribute.
  std::unique_ptr<TAttribute> fresh = s.CopyAttribute(nullptr);
  EXPECT_EQ(fresh->UndoNr, -1);
  EXPECT_TRUE(fresh->GetLinefeedCR() && fresh->GetLinefeedLF());
}

TEST(RowAttribute, SetLineAttributeKeepsTheRowsLineBreakAndText) {
  TQvMemoStrings s(nullptr);
  s.SetSysTextType(sttUnix);
  s.Add(L"a");
  TAttribute v;
  // These break flags are the opposite of what the Unix row has, so the LF found afterwards can
  // only be the row's own.
  v.SetLinefeedCR(true);
  v.SetLinefeedLF(false);
  v.SetNodeEndBefore(true);
  v.Bookmark = 3;
  v.TextDiffKind = 2;
  v.Indent = 9;
  v.NodeLevel = 4;
  s.SetLineAttribute(0, v);
  TAttributeRef a = s.GetLineAttribute(0);
  EXPECT_EQ(BreakOf(s, 0), L"lf");
  EXPECT_TRUE(a->GetNodeEndBefore());
  EXPECT_EQ(a->Bookmark, 3);
  EXPECT_EQ(a->NodeLevel, 4);
  EXPECT_EQ(a->TextDiffKind, 0);  // belongs to the row
  EXPECT_EQ(a->Indent, 0);
  // The store has one row, so 5 lies outside; the call must neither raise nor add rows.
  s.SetLineAttribute(5, v);  // outside: nothing
  EXPECT_EQ(s.GetCount(), 1);

  TStyle st;
  st.LineStyleList.resize(1);
  st.Block.HereDocString = L"X";
  s.SetLineStyle(0, st);
  st.Block.HereDocString = L"Y";  // the row holds its own copy
  EXPECT_EQ(s.GetLineAttribute(0)->Style.Block.HereDocString, L"X");
}

TEST(RowAttribute, ReadersOutsideTheRowsGiveStandAloneAttributes) {
  TQvMemoStrings s(nullptr);
  s.Add(L"a");
  TAttributeRef inside = s.GetLineAttribute(0);
  // IsOwned is false when the reference points at the attribute kept in the row, and true when it
  // carries a separate one made for the reader.
  EXPECT_FALSE(inside.IsOwned());
  // 1 equals the row count and is the first index past the end, the usual off-by-one case.
  for (int row : {-1, 1, 1000}) {
    SCOPED_TRACE(row);
    TAttributeRef outside = s.GetLineAttribute(row);
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside.IsOwned());
    EXPECT_EQ(outside->UndoNr, -1);
    EXPECT_TRUE(s.GetLineAttributeFromThread(row).IsOwned());
    // The object reader also returns something that can be dereferenced outside the rows, with the
    // values of a line reset.
    EXPECT_EQ(s.GetLineAttributeObject(row)->UndoNr, -1);
  }
}

// ---------------------------------------------------------------------------------------------
// Visible count and freeing
// ---------------------------------------------------------------------------------------------

TEST(LineStore, VisibleCountFollowsHiddenRows) {
  struct Step {
    const char* What;
    std::function<void(TQvMemoStrings&)> Do;
    // The values expected after the step. Example: PrepareLines(2, 3) opens two visible rows, so 5
    // rows become 7 and 3 visible become 5. Emptying hidden row 3 gives it a new, visible
    // attribute, so the count stays 5 and the visible ones become 4.
    int Count, Visible;
  };
  // Five rows, rows 1 and 3 hidden, at the start of every step.
  const Step steps[] = {
      {"hide a hidden row again", [](TQvMemoStrings& s) { s.SetHiddenLine(1, true); }, 5, 3},
      {"show a hidden row", [](TQvMemoStrings& s) { s.SetHiddenLine(1, false); }, 5, 4},
      {"delete a hidden row", [](TQvMemoStrings& s) { s.Delete(1); }, 4, 3},
      {"delete a visible row", [](TQvMemoStrings& s) { s.DoDelete(0); }, 4, 2},
      {"delete rows 1 to 3", [](TQvMemoStrings& s) { s.DeleteLinesSilent(1, 3, false); }, 2, 2},
      {"prepare 3 rows", [](TQvMemoStrings& s) { s.PrepareLines(2, 3); }, 7, 5},
      {"insert a row", [](TQvMemoStrings& s) { s.Insert(5, L"x"); }, 6, 4},
      {"empty a hidden row", [](TQvMemoStrings& s) { s.ClearLine(3, true); }, 5, 4},
      {"swap a hidden and a visible row", [](TQvMemoStrings& s) { s.SwapLines(0, 1, false); }, 5, 3},
      {"clear", [](TQvMemoStrings& s) { s.Clear(); }, 0, 0},
      {"delete outside", [](TQvMemoStrings& s) { s.Delete(5); }, 5, 3},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.What);
    // Every step gets a new store, so a wrong count in one step cannot carry over into the next.
    TQvMemoStrings s(nullptr);
    for (int i = 0; i < 5; ++i) s.Add(L"r" + std::to_wstring(i));
    s.SetHiddenLine(1, true);
    s.SetHiddenLine(3, true);
    ASSERT_EQ(s.GetVisibleCount(), 3);
    st.Do(s);
    EXPECT_EQ(s.GetCount(), st.Count);
    EXPECT_EQ(s.GetVisibleCount(), st.Visible);
  }
}

TEST(LineStore, NegativeVisibleCountIsRecountedThroughTheEditor) {
  TStoreWithHost w;
  w.Host.Folding = true;
  for (int i = 0; i < 3; ++i) w.Store.Add(L"x");
  for (int i = 0; i < 3; ++i) w.Store.SetHiddenLine(i, true);
  ASSERT_EQ(w.Store.GetVisibleCount(), 0);
  // A copied attribute shows the rows again behind the count's back: the count drifts.
  TAttribute shown;
  // SetLineAttribute copies the cleared hidden flag into the row without adjusting the visible
  // count, which is why the count still reads 0 with three visible rows.
  for (int i = 0; i < 3; ++i) w.Store.SetLineAttribute(i, shown);
  EXPECT_EQ(w.Store.GetVisibleCount(), 0);
  // The deleted row now counts as visible, so 0 would become -1. The store then asks the editor to
  // count again and gets 2, the rows that are left.
  w.Store.DoDelete(0);  // would go below 0
  EXPECT_TRUE(w.Host.Logged(L"GetVisibleLines"));
  EXPECT_EQ(w.Store.GetVisibleCount(), 2);
}

TEST(LineStore, DeleteLinesSilentFreesEachAttributeOnce) {
  struct Case {
    // Both ends are inclusive. A range that is reversed or reaches outside the five rows is
    // refused whole, not clipped: 2..5 deletes nothing although rows 2 to 4 exist.
    int Start, End;
    // When set, the deletion runs on over the wrapped rows directly behind End: 1..1 with rows 2
    // and 3 wrapped frees 1, 2 and 3. When not set, those rows stay.
    bool IncludeWrapped;
    std::set<int> WrappedRows;
    std::vector<std::wstring> Left;
    std::multiset<int> Freed;
  } cases[] = {
      {2, 4, false, {}, {L"r0", L"r1"}, {2, 3, 4}},
      {2, 5, false, {}, {L"r0", L"r1", L"r2", L"r3", L"r4"}, {}},
      {-1, 2, false, {}, {L"r0", L"r1", L"r2", L"r3", L"r4"}, {}},
      {3, 1, false, {}, {L"r0", L"r1", L"r2", L"r3", L"r4"}, {}},
      {1, 1, true, {2, 3}, {L"r0", L"r4"}, {1, 2, 3}},
      {1, 1, false, {2, 3}, {L"r0", L"r2", L"r3", L"r4"}, {1}},
      {3, 3, true, {4}, {L"r0", L"r1", L"r2"}, {3, 4}},
      {0, 4, false, {}, {}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Start) + ".." + std::to_string(c.End));
    TFreeLog log;
    {
      // The inner block ends the store's life while the log still exists, so what the destructor
      // frees can be checked after it.
      TQvMemoStrings s(nullptr);
      FillCounting(s, log, 5);
      for (int r : c.WrappedRows) s.GetLineAttribute(r)->SetWrapped(true);
      s.DeleteLinesSilent(c.Start, c.End, c.IncludeWrapped);
      EXPECT_EQ(Rows(s), c.Left);
      EXPECT_EQ(log.Freed, c.Freed);
      EXPECT_EQ(s.GetVisibleCount(), s.GetCount());
      // Emptied so that the log holds nothing but what the store's destructor frees afterwards.
      log.Freed.clear();
    }
    // The store's destruction frees exactly the rest.
    EXPECT_EQ(log.Freed.size(), c.Left.size());
    // The size alone would accept one attribute freed twice and another leaked: {0, 0} has two
    // entries like {0, 1}, but as a set it has one.
    EXPECT_EQ(std::set<int>(log.Freed.begin(), log.Freed.end()).size(), c.Left.size());
  }
}

TEST(LineStore, PrepareLinesOpensEmptyRowsWithTheirOwnAttributes) {
  TFreeLog log;
  TQvMemoStrings s(nullptr);
  FillCounting(s, log, 10);
  // A count of n opens n - 1 rows, so 3 opens rows 5 and 6. The old row 5 moves to 7, and 10 rows
  // become 12.
  s.PrepareLines(5, 3);
  ASSERT_EQ(s.GetCount(), 12);
  EXPECT_EQ(s.GetVisibleCount(), 12);
  EXPECT_EQ(s.Get(4), L"r4");
  EXPECT_EQ(s.Get(5), L"");
  EXPECT_EQ(s.Get(6), L"");
  EXPECT_EQ(s.Get(7), L"r5");
  EXPECT_EQ(s.Get(11), L"r9");
  // The attribute has moved together with its text.
  EXPECT_EQ(IdOf(s, 7), 5);
  TAttribute* a5 = s.GetLineAttribute(5).get();
  TAttribute* a6 = s.GetLineAttribute(6).get();
  // The new rows must not share an attribute, or a change to one would show in the other and both
  // would free it.
  EXPECT_NE(a5, a6);
  EXPECT_EQ(a5->UndoNr, -1);  // line reset
  s.PrepareLines(0, 1);  // opens nothing
  // A negative index is taken as 0, and a count of 2 opens one row there, so the total goes from
  // 12 to 13.
  s.PrepareLines(-4, 2);
  EXPECT_EQ(s.GetCount(), 13);
  EXPECT_EQ(s.Get(0), L"");
  EXPECT_EQ(s.Get(1), L"r0");
  s.PrepareLines(100, 2);  // past the end: appended
  EXPECT_EQ(s.Get(13), L"");
  // Opening rows moves the existing attributes; none of the ten may be freed or replaced on the
  // way.
  EXPECT_TRUE(log.Freed.empty());
}

TEST(LineStore, EveryRowKeepsAnAttribute) {
  TFreeLog log;
  TQvMemoStrings s(nullptr);
  FillCounting(s, log, 3);
  // With false the old attribute is handed over to the caller, who then owns it, and the row gets
  // a new one in its place.
  std::unique_ptr<TAttribute> taken = s.ClearLine(1, false);
  ASSERT_TRUE(taken);
  EXPECT_TRUE(log.Freed.empty());  // handed to the caller, not freed
  EXPECT_EQ(static_cast<TCountingAttribute*>(taken.get())->Id(), 1);
  EXPECT_EQ(s.Get(1), L"");
  ASSERT_TRUE(s.GetLineAttribute(1));
  // Not owned means that the row itself holds an attribute; a stand-alone one made for the reader
  // would report true.
  EXPECT_FALSE(s.GetLineAttribute(1).IsOwned());
  taken.reset();
  EXPECT_EQ(log.Freed, (std::multiset<int>{1}));

  // With true the store frees the old attribute itself, so there is nothing to return.
  EXPECT_EQ(s.ClearLine(0, true), nullptr);
  EXPECT_EQ(log.Freed, (std::multiset<int>{0, 1}));
  EXPECT_FALSE(s.GetLineAttribute(0).IsOwned());
  EXPECT_EQ(s.ClearLine(7, true), nullptr);  // outside: nothing

  // Only a row attribute can be installed; anything else handed over is freed.
  s.PutObject(2, new TObject);
  // The refused object leaves the row's attribute in place, neither replaced nor freed.
  EXPECT_EQ(IdOf(s, 2), 2);
  s.Clear();
  // Ids 0 and 1 were freed before and must not appear again; Clear adds the 2 that was still in
  // its row.
  EXPECT_EQ(log.Freed, (std::multiset<int>{0, 1, 2}));
}

// ---------------------------------------------------------------------------------------------
// Index checks
// ---------------------------------------------------------------------------------------------

TEST(LineStore, RowOperationsOutsideTheRowsDoNothing) {
  // With three rows the valid indexes are 0 to 2. Insert also accepts 3, which appends, so its
  // case past the end uses 4.
  struct Case {
    const char* What;
    std::function<void(TQvMemoStrings&)> Do;
  } cases[] = {
      {"Insert before 0", [](TQvMemoStrings& s) { s.Insert(-1, L"x"); }},
      {"Insert past Count", [](TQvMemoStrings& s) { s.Insert(4, L"x"); }},
      {"Delete Count", [](TQvMemoStrings& s) { s.Delete(3); }},
      {"DoDelete -1", [](TQvMemoStrings& s) { s.DoDelete(-1); }},
      {"DeleteSilent Count", [](TQvMemoStrings& s) { s.DeleteSilent(3, true); }},
      {"OverWriteAt outside", [](TQvMemoStrings& s) { s.OverWriteAt(3, L"zz", 1); }},
      {"OverWriteAt before 1", [](TQvMemoStrings& s) { s.OverWriteAt(0, L"zz", 0); }},
      {"SwapLines outside", [](TQvMemoStrings& s) { s.SwapLines(0, 3, true); }},
      {"SwapLines negative", [](TQvMemoStrings& s) { s.SwapLines(-1, 0, true); }},
      {"SetAt outside", [](TQvMemoStrings& s) { s.SetAt(3, L"zz"); }},
      {"CopyLineTo outside", [](TQvMemoStrings& s) { s.CopyLineTo(0, 3); }},
      {"SetHiddenLine outside", [](TQvMemoStrings& s) { s.SetHiddenLine(3, true); }},
      {"PutWrapped outside", [](TQvMemoStrings& s) { s.PutWrapped(3, L"zz", true); }},
      {"PutWrappedBuffer outside", [](TQvMemoStrings& s) { s.PutWrappedBuffer(-2, L"zz", 1, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TQvMemoStrings s(nullptr);
    for (const wchar_t* r : {L"ab", L"cd", L"ef"}) s.Add(r);
    int notified = 0;
    // Attached after the rows are added, since Add itself notifies and would spoil the count.
    s.SetOnChange([&](TObject*) { ++notified; });
    c.Do(s);
    EXPECT_EQ(Rows(s), (std::vector<std::wstring>{L"ab", L"cd", L"ef"}));
    EXPECT_EQ(s.GetVisibleCount(), 3);
    EXPECT_EQ(notified, 0);
  }
  TQvMemoStrings s(nullptr);
  s.Add(L"ab");
  EXPECT_FALSE(s.GetHiddenLine(5));
  EXPECT_FALSE(s.IsLineWrapped(-1));
  EXPECT_EQ(s.Get(1), L"");
  EXPECT_EQ(s.GetLineLength(-1), 0);
  // Inside the rows these two return the new length of the row; outside they return 0.
  EXPECT_EQ(s.InsertAt(2, L"x", 1), 0);
  EXPECT_EQ(s.DeleteAt(2, 1, 1), 0);
  // The row pointer is null outside the rows, so a caller has to check it, unlike the attribute
  // readers, which give a stand-alone object.
  EXPECT_EQ(s.GetPointerToListItem(1), nullptr);
  // The list starts with an entry, so that the call has to empty it and not merely leave it
  // untouched.
  std::vector<TSpellRec> spell{{1, 1, 1, 1}};
  EXPECT_EQ(s.GetSpellList(3, spell), 0);
  EXPECT_TRUE(spell.empty());
}

TEST(LineStore, TextChangesInsideARow) {
  TQvMemoStrings s(nullptr);
  s.Add(L"abcdef");
  // Positions count from 1, so 3 puts the text before the "c", and the result is the new length, 6
  // + 2 = 8.
  EXPECT_EQ(s.InsertAt(0, L"XY", 3), 8);
  EXPECT_EQ(s.Get(0), L"abXYcdef");
  EXPECT_EQ(s.InsertAt(0, L"!", 100), 9);  // past the end: appended
  EXPECT_EQ(s.DeleteAt(0, 3, 2), 7);
  EXPECT_EQ(s.Get(0), L"abcdef!");
  // A count that reaches past the end is cut: from position 6 the "f!" goes and five characters
  // stay.
  EXPECT_EQ(s.DeleteAt(0, 6, 50), 5);
  s.OverWriteAt(0, L"XYZ", 4);  // only what fits is written; the length stays
  EXPECT_EQ(s.Get(0), L"abcXY");
  s.Add(L"12");
  // The source row is appended to the target, not written over it.
  s.CopyLineTo(1, 0);
  EXPECT_EQ(s.Get(0), L"abcXY12");
  // Source and target are the same row here, so the text must be read as it was before the append:
  // "12" becomes "1212".
  s.CopyLineTo(1, 1);
  EXPECT_EQ(s.Get(1), L"1212");
}

TEST(LineStore, CheckedOperationsRaise) {
  TQvMemoStrings s(nullptr);
  s.Add(L"a");
  try {
    s.Put(3, L"x");
    // Reached only if Put did not raise; it ends the test as failed.
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), L"List index out of bounds (3)");
  }
  TStoreWithHost w;
  // The store is still empty, so index 0 is already out of range.
  EXPECT_THROW(w.Store.SetLineString(0, L"x"), EStringListError);
  s.SetSorted(true);
  // The index is wrong as well, so the message tells which of the two checks comes first.
  try {
    s.Put(3, L"x");  // sorted is checked before the index
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), L"Operation not allowed on sorted list");
  }
}

// ---------------------------------------------------------------------------------------------
// Notifications and the lock
// ---------------------------------------------------------------------------------------------

TEST(LineStore, NotificationsAreSentOutsideTheLock) {
  TStoreWithHost w;
  std::vector<std::string> seen;
  auto watch = [&](const char* what) {
    // The label is captured by value because the returned handler is called after watch has
    // returned, when its parameter is gone.
    return [&, what](TObject*) {
      // The suffix marks a handler called while its own thread holds the store's lock. A handler
      // that waits for another thread needing the store would then deadlock.
      seen.push_back(std::string(what) + (w.Store.GetLock().IsHeldByCurrentThread() ? "+lock" : ""));
    };
  };
  w.Store.SetOnChanging(watch("changing"));
  w.Store.SetOnChange(watch("change"));
  w.Store.Add(L"a");
  w.Store.AddLine(L"b", nullptr);
  w.Store.Insert(0, L"c");
  w.Store.SwapLines(0, 1, true);
  w.Store.InsertQuickLine(0, L"d");
  // The whole list is compared in order, so "changing" must come before its "change", and a single
  // "+lock" entry fails the test. The five calls above give four pairs.
  EXPECT_EQ(seen, (std::vector<std::string>{"changing", "change", "changing", "change", "changing", "change",
                                            "changing", "change"}));
  seen.clear();
  // Operations that send nothing.
  w.Store.Put(0, L"x");
  w.Store.SetAt(0, L"y");
  // The last argument decides whether a swap notifies: false here keeps it silent, true is used
  // above.
  w.Store.SwapLines(0, 1, false);
  w.Store.DoAdd(L"z");
  w.Store.DoDelete(0);
  w.Store.DeleteLinesSilent(0, 0, false);
  w.Store.Clear();
  EXPECT_TRUE(seen.empty());
}

TEST(LineStore, UpdateBracketOnlyCounts) {
  TQvMemoStrings s(nullptr);
  int changes = 0;
  s.SetOnChange([&](TObject*) { ++changes; });
  s.BeginUpdate();
  EXPECT_EQ(s.GetLockCount(), 1);
  // An Add inside the bracket sends no change event, and none is made up for later.
  s.Add(L"a");
  s.EndUpdate();
  EXPECT_EQ(s.GetLockCount(), 0);
  EXPECT_EQ(changes, 0);  // closing the bracket sends nothing
  // One EndUpdate too many must leave the counter at 0; a negative value would upset the next
  // bracket.
  s.EndUpdate();
  EXPECT_EQ(s.GetLockCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Working with the editor
// ---------------------------------------------------------------------------------------------

TEST(LineStore, AddConvertsTabsUnlessTheEditorKeepsThem) {
  // Either editor setting is enough to keep tabs. Otherwise a tab fills up to the next multiple of
  // four columns: after "a" that takes three spaces, at the start of a row four.
  struct Case {
    bool PreserveTab, Binary;
    std::wstring Stored;
  } cases[] = {{false, false, L"a   b"}, {true, false, L"a\tb"}, {false, true, L"a\tb"}};
  for (const Case& c : cases) {
    TStoreWithHost w;
    w.Host.PreserveTab = c.PreserveTab;
    w.Host.BinaryMode = c.Binary;
    w.Store.Add(L"a\tb");
    EXPECT_EQ(w.Store.Get(0), c.Stored);
  }
  TQvMemoStrings bare(nullptr);
  // Without an editor there is nothing to take tab settings from, and the tab stays.
  bare.Add(L"a\tb");
  EXPECT_EQ(bare.Get(0), L"a\tb");
  TStoreWithHost w;
  // DoInsert and InsertSilent move an index outside the rows to the nearest end, whereas Insert
  // ignores such a call.
  w.Store.DoInsert(-3, L"\tx");
  w.Store.InsertSilent(9, L"y\t");
  EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"    x", L"y   "}));
}

TEST(LineStore, DeleteKeepsTheCaretOnItsRow) {
  TStoreWithHost w;
  for (int i = 0; i < 5; ++i) w.Store.Add(L"row");
  w.Host.CurX = 2;
  w.Host.CurY = 3;
  // The deleted row lies above the caret, so the caret's row number drops from 3 to 2 and it stays
  // on the same text in the same column.
  w.Store.Delete(1);
  EXPECT_EQ(w.Host.CurY, 2);
  EXPECT_EQ(w.Host.CurX, 2);
  // A deletion below the caret does not move it.
  w.Store.Delete(3);
  EXPECT_EQ(w.Host.CurY, 2);
  TStoreWithHost one;
  one.Store.Add(L"only");
  one.Host.CurX = 3;
  // With the last row gone there is no column to stand in, so the caret goes back to 0.
  one.Store.Delete(0);
  EXPECT_EQ(one.Host.CurX, 0);
  EXPECT_EQ(one.Store.GetCount(), 0);
}

TEST(LineStore, AssignRefreshesTheEditor) {
  TStoreWithHost src;
  src.Store.Add(L"a");
  src.Store.Add(L"b");
  src.Store.GetLineAttribute(1)->Bookmark = 2;
  src.Store.SetHiddenLine(1, true);
  // The editor's node setting decides the follow-up: with nodes on CheckForNodes runs, otherwise
  // GetUpStyle.
  for (bool nodes : {false, true}) {
    SCOPED_TRACE(nodes);
    TStoreWithHost w;
    w.Host.RegionNodes = nodes;
    w.Store.Add(L"old");
    w.Store.Assign(src.Store);
    EXPECT_EQ(Rows(w.Store), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(w.Store.GetLineAttribute(1)->Bookmark, 2);
    // The bookmark comes across but the hiding does not: row 1 is hidden in the source, yet both
    // rows count as visible here.
    EXPECT_EQ(w.Store.GetVisibleCount(), 2);
    EXPECT_TRUE(w.Host.Logged(L"LinesChanged(0,0,1)"));
    EXPECT_TRUE(w.Host.Logged(nodes ? L"CheckForNodes(0)" : L"GetUpStyle(1,0)"));
    EXPECT_TRUE(w.Host.Logged(L"Refresh"));
  }
  // Without a guard, emptying the target first would also empty the source.
  src.Store.Assign(src.Store);  // itself: nothing lost
  EXPECT_EQ(src.Store.GetCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// Rows kept in blocks
// ---------------------------------------------------------------------------------------------

TEST(LineStore, LongRandomEditsAgreeWithAPlainListAcrossBlockSplitsAndJoins) {
  // A plain vector of rows is the model; each row's bookmark number shows that attributes
  // travel with their rows. Phases that grow and shrink the store make blocks split and join.
  struct TModelRow {
    std::wstring Text;
    int Bookmark = -1;
    bool Hidden = false;
  };
  // Fixed seeds make the run repeatable, so the step named in a failure can be reached again.
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    TQvMemoStrings s(nullptr);
    std::vector<TModelRow> model;
    auto text = [&] {
      std::wstring t(rng() % 40, L'a');
      for (wchar_t& c : t) c = static_cast<wchar_t>(L'a' + rng() % 26);
      return t;
    };
    // Returns an index from 0 to bound - 1, and 0 for an empty range, where the modulo would
    // divide by zero.
    auto row = [&](size_t bound) { return static_cast<int>(bound ? rng() % bound : 0); };
    int nextMark = 0;
    for (int step = 0; step < 6000; ++step) {
      // Grow to a few thousand rows (several blocks), shrink, grow again.
      const bool growing = (step / 1500) % 2 == 0;
      // Steps 0 to 1499 and 3000 to 4499 grow the store, the others shrink it. The twelve values
      // set the weights, for example three in twelve for an insert.
      const unsigned op = rng() % 12;
      const size_t n = model.size();
      // An empty model forces an insert, so the branches below can rely on at least one row.
      if (op < 3 || n == 0) {
        const int at = growing ? row(n + 1) : static_cast<int>(n);
        const int count = growing ? 1 + row(8) : 1;
        for (int k = 0; k < count; ++k) {
          const std::wstring t = text();
          // The whole batch goes in at the same index, so the rows end up in reverse order; the
          // model does the same.
          s.Insert(at, t);
          model.insert(model.begin() + at, TModelRow{t});
        }
      } else if (op < 5) {
        const int at = row(n);
        // Clipped to the last row, because DeleteLinesSilent ignores a range that reaches outside.
        // One row goes while growing, up to 60 while shrinking.
        const int last = std::min<int>(static_cast<int>(n) - 1, at + (growing ? 0 : row(60)));
        s.DeleteLinesSilent(at, last, false);
        model.erase(model.begin() + at, model.begin() + last + 1);
      } else if (op < 7) {
        const int at = row(n);
        const std::wstring t = text() + text();  // longer or shorter than before
        s.Put(at, t);
        model[static_cast<size_t>(at)].Text = t;
      } else if (op == 7) {
        const int at = row(n);
        const std::wstring t = text();
        // Positions run from 1 to length + 1, the last of which appends; the model's string counts
        // from 0, hence the - 1 below.
        const int pos = 1 + row(model[static_cast<size_t>(at)].Text.size() + 1);
        s.InsertAt(at, t, pos);
        model[static_cast<size_t>(at)].Text.insert(static_cast<size_t>(pos - 1), t);
      } else if (op == 8) {
        const int a = row(n), b = row(n);
        s.SwapLines(a, b, false);
        std::swap(model[static_cast<size_t>(a)], model[static_cast<size_t>(b)]);
      } else if (op == 9) {
        const int at = row(n);
        // The modulo keeps the number within int8_t. The counter advances only in the model's line
        // below, so both sides get the same value.
        s.GetLineAttribute(at)->Bookmark = static_cast<int8_t>(nextMark % 100);
        model[static_cast<size_t>(at)].Bookmark = nextMark++ % 100;
      } else if (op == 10) {
        const int at = row(n);
        const bool hide = rng() % 2 == 0;
        s.SetHiddenLine(at, hide);
        model[static_cast<size_t>(at)].Hidden = hide;
      } else {
        const int at = row(n + 1);
        // At least 2, since PrepareLines opens one row fewer than the count and 1 would open none;
        // the model therefore gets count - 1 rows.
        const int count = 2 + row(growing ? 40 : 3);
        s.PrepareLines(at, count);
        model.insert(model.begin() + at, static_cast<size_t>(count - 1), TModelRow{});
      }
      ASSERT_EQ(static_cast<size_t>(s.GetCount()), model.size()) << "step " << step;
      // Counted from scratch at every step, so a drift in the store's running count is caught at
      // the operation that caused it.
      int visible = 0;
      for (size_t i = 0; i < model.size(); ++i) {
        const TMemoRowItem* item = s.GetPointerToListItem(static_cast<int>(i));
        ASSERT_TRUE(item->FString == model[i].Text) << "step " << step << ", row " << i;
        ASSERT_EQ(item->FObject->Bookmark, model[i].Bookmark) << "step " << step << ", row " << i;
        ASSERT_EQ(item->FObject->GetHidden(), model[i].Hidden) << "step " << step << ", row " << i;
        visible += model[i].Hidden ? 0 : 1;
      }
      ASSERT_EQ(s.GetVisibleCount(), visible) << "step " << step;
    }
    EXPECT_GT(s.GetCount(), 0);
  }
}

TEST(LineStore, RowsWithoutAttributeReadAsTheLineResetOfTheirBreak) {
  // Rows made without an attribute object read as a fresh line reset, with the break the row
  // was given; writing to one makes its attribute, and nothing else changes.
  TStoreWithHost w;
  w.Store.SetTextStr(L"a\nb\r\nc\rd");
  ASSERT_EQ(w.Store.GetCount(), 4);
  // A row holds the break that stands before it: "b" has the LF that ended "a". Row 0 has none
  // before it and is left out.
  const std::vector<std::wstring> breaks = {BreakOf(w.Store, 1), BreakOf(w.Store, 2), BreakOf(w.Store, 3)};
  EXPECT_EQ(breaks, (std::vector<std::wstring>{L"lf", L"crlf", L"cr"}));
  auto fresh = w.Store.CreateAttribute();
  for (int i = 0; i < w.Store.GetCount(); ++i) {
    const TAttribute* a = w.Store.GetPointerToListItem(i)->FObject;
    EXPECT_EQ(a->Bookmark, fresh->Bookmark);
    EXPECT_EQ(a->UndoNr, fresh->UndoNr);
    EXPECT_EQ(a->ChangeLastSavedAt, fresh->ChangeLastSavedAt);
    EXPECT_EQ(a->NodeLevel, fresh->NodeLevel);
    EXPECT_FALSE(a->GetWrapped());
  }
  // Writing gives the row its own attribute, which must take over the CR LF the row was loaded
  // with, not the break of the document's type.
  w.Store.GetLineAttribute(2)->Bookmark = 3;
  EXPECT_EQ(BreakOf(w.Store, 2), L"crlf");
  EXPECT_EQ(w.Store.GetPointerToListItem(2)->FObject->Bookmark, 3);
  // The neighbour still reads the reset value, so the write did not reach a shared default.
  EXPECT_EQ(w.Store.GetPointerToListItem(3)->FObject->Bookmark, -1);
  // A new row takes the break of the type in force when it is made, not a later one.
  w.Store.SetSysTextType(sttMixedUnix);
  // Made while the Unix type is in force, the row keeps LF, although rows made after the next line
  // would get CR.
  w.Store.Add(L"e");
  w.Store.SetSysTextType(sttMixedMac);
  EXPECT_EQ(BreakOf(w.Store, 4), L"lf");
}

TEST(LineStore, SortingMovesEachRowWithItsAttribute) {
  TQvMemoStrings s(nullptr);
  for (const wchar_t* t : {L"pear", L"apple", L"Fig", L"apple"}) s.Add(t);
  s.GetLineAttribute(0)->Bookmark = 1;
  s.GetLineAttribute(3)->Bookmark = 4;
  int notified = 0;
  s.SetOnChange([&](TObject*) { ++notified; });
  s.Sort();
  // The order ignores case: by character code the capital in "Fig" would put it before "apple".
  EXPECT_EQ(Rows(s), (std::vector<std::wstring>{L"apple", L"apple", L"Fig", L"pear"}));
  // Equal rows keep their order: the second "apple" is the one with bookmark 4.
  std::vector<int> marks;
  for (int i = 0; i < s.GetCount(); ++i) marks.push_back(s.GetPointerToListItem(i)->FObject->Bookmark);
  // The marks follow their texts: "pear" brings 1 from row 0 to the end, and the "apple" from row
  // 3 brings 4 to row 1.
  EXPECT_EQ(marks, (std::vector<int>{-1, 4, -1, 1}));
  // One notification for the whole sort, not one for every row that moves.
  EXPECT_EQ(notified, 1);
}
