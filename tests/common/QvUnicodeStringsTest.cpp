// The wide string list: text parsing and joining, sorted find and duplicates, error messages,
// notifications, owned objects, growth, comma text, names and values, streams and files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/QvUnicodeStrings.h"
#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/StringList.h"

namespace {

using namespace std::string_literals;
using Items = std::vector<std::wstring>;

// An object that counts its own destruction, to see who frees what and when.
struct TTracked : TObject {
  // Keeps a reference to the caller's counter, so the counter must be declared before any list
  // that owns such an object; otherwise the destructor would write to a dead variable.
  explicit TTracked(int& Deaths) : FDeaths(Deaths) {}
  ~TTracked() override { ++FDeaths; }
  int& FDeaths;
};

// Copies the strings into a plain vector so that a whole list can be compared in one check.
// Objects are left out and have to be checked separately.
Items ItemsOf(const TElWideStrings& l) {
  Items r;
  for (int i = 0; i < l.GetCount(); ++i) r.push_back(l.Get(i));
  return r;
}

// Goes through Add, so the list's own rules apply: a sorted list puts each item in its place and
// applies its duplicates mode, an unsorted one appends. Existing items stay.
void Fill(TElWideStringList& l, const Items& items) {
  for (const auto& s : items) l.Add(s);
}

// Records the notifications of a list: "<" for OnChanging, ">" for OnChange, with the count
// the handler saw.
struct TRecorder {
  std::string log;
  TElWideStringList* list = nullptr;
  // The handlers hold a pointer to this recorder, and in several tests the list lives on after it.
  // Without taking them off, the next change to the list would call into a destroyed object. A
  // recorder that was never attached has nothing to undo.
  ~TRecorder() {
    if (!list) return;
    list->SetOnChanging(nullptr);
    list->SetOnChange(nullptr);
  }
  // The handlers capture both the recorder and the list by address, so neither may move
  // afterwards. Attach after preparing the list, or the preparation ends up in the log as well.
  void Attach(TElWideStringList& l) {
    list = &l;
    l.SetOnChanging([this, &l](TObject* sender) {
      EXPECT_EQ(sender, &l);
      log += "<" + std::to_string(l.GetCount());
    });
    l.SetOnChange([this, &l](TObject* sender) {
      EXPECT_EQ(sender, &l);
      log += ">" + std::to_string(l.GetCount());
    });
  }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> r;
  for (int x : b) r.push_back(static_cast<uint8_t>(x));
  return r;
}

TEST(QvUnicodeStrings, TextParsingAndJoining) {
  // Every item is written back with CR LF, so text without a final break gains one: "a\rb\nc"
  // comes back with three breaks. In "a\r\r\nb" the first CR ends "a" and the following CR LF ends
  // an empty line.
  struct Case {
    std::wstring text;
    Items items;
    std::wstring back;
  } cases[] = {
      {L"a\r\n\r\nb", {L"a", L"", L"b"}, L"a\r\n\r\nb\r\n"},
      {L"a\n\rb", {L"a", L"", L"b"}, L"a\r\n\r\nb\r\n"},  // LF CR ends two lines
      {L"a\r\n", {L"a"}, L"a\r\n"},                       // a final break adds nothing
      {L"a\rb\nc", {L"a", L"b", L"c"}, L"a\r\nb\r\nc\r\n"},
      {L"a\r\r\nb", {L"a", L"", L"b"}, L"a\r\n\r\nb\r\n"},
      {L"\r\n", {L""}, L"\r\n"},
      {L"", {}, L""},
      {L"a\0b\r\nc"s, {L"a\0b"s, L"c"}, L"a\0b\r\nc\r\n"s},  // NUL is text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    TElWideStringList l;
    // An item already in the list shows that setting the text replaces the content instead of
    // appending to it.
    l.Add(L"old");
    l.SetTextStr(c.text);
    EXPECT_EQ(ItemsOf(l), c.items);
    EXPECT_EQ(l.GetTextStr(), c.back);
    EXPECT_EQ(l.GetText(), c.back);
  }
  TElWideStringList l;
  l.SetText(L"x\ny");
  EXPECT_EQ(ItemsOf(l), (Items{L"x", L"y"}));
  // A null pointer counts as empty text and clears the two lines set before.
  l.SetText(nullptr);
  EXPECT_EQ(l.GetCount(), 0);
}

TEST(QvUnicodeStrings, SortedFind) {
  TElWideStringList l;
  // Starts at -1 to show that Find writes the index even on a miss; in an empty list the insertion
  // point is 0.
  int index = -1;
  EXPECT_FALSE(l.Find(L"x", index));
  EXPECT_EQ(index, 0);
  // Added in the wrong order on purpose. Turning sorting on must reorder existing items, and
  // without regard to case, since by character code "Banana" would come before "apple".
  Fill(l, {L"Banana", L"apple"});
  l.SetSorted(true);
  ASSERT_EQ(ItemsOf(l), (Items{L"apple", L"Banana"}));
  // On a miss, index is the place where the string would be inserted: "b" belongs before "Banana"
  // at 1, and "cherry" after the last item at 2, which equals the count. IndexOf turns each miss
  // into -1.
  struct Case {
    std::wstring s;
    bool found;
    int index;
  } cases[] = {
      {L"banana", true, 1}, {L"APPLE", true, 0}, {L"aaa", false, 0}, {L"b", false, 1}, {L"cherry", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.s));
    EXPECT_EQ(l.Find(c.s, index), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(l.IndexOf(c.s), c.found ? c.index : -1);
  }
  // Unsorted lists search exactly.
  TElWideStringList u;
  u.Add(L"a");
  EXPECT_EQ(u.IndexOf(L"A"), -1);
  EXPECT_EQ(u.IndexOf(L"a"), 0);
  // Switching the list to sorted also changes how IndexOf compares: the "A" that was missed just
  // above now finds "a", because the sorted search ignores case.
  u.SetSorted(true);
  EXPECT_EQ(u.IndexOf(L"A"), 0);
}

TEST(QvUnicodeStrings, DuplicatesModes) {
  struct Case {
    TDuplicates mode;
    int wantIndex;  // -1: raises
    Items wantItems;
    std::string wantLog;
  } cases[] = {
      {dupIgnore, 1, {L"abc", L"abc", L"x"}, ""},
      {dupError, -1, {L"abc", L"abc", L"x"}, ""},
      {dupAccept, 0, {L"ABC", L"abc", L"abc", L"x"}, "<3>4"},  // before the equal items
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TElWideStringList l;
    // The list must accept duplicates while it is filled, so that it holds "abc" twice before the
    // mode under test is set. Changing the mode later leaves the existing duplicates in place.
    l.SetDuplicates(dupAccept);
    l.SetSorted(true);
    Fill(l, {L"x", L"abc", L"abc"});
    l.SetDuplicates(c.mode);
    // Attached after filling, so the log holds just what the Add of "ABC" causes. An ignored or
    // refused duplicate must leave it empty.
    TRecorder rec;
    rec.Attach(l);
    if (c.wantIndex < 0) {
      try {
        l.Add(L"ABC");
        ADD_FAILURE() << "no exception";
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), L"String list does not allow duplicates");
      }
    } else {
      // With dupIgnore, Add returns the index of an item that is already there. With two equal
      // items either index is accepted, so callers must not rely on getting the first of them.
      const int got = l.Add(L"ABC");
      if (c.mode == dupIgnore)
        EXPECT_TRUE(got == 0 || got == 1);  // one of the equal items
      else
        EXPECT_EQ(got, c.wantIndex);
    }
    EXPECT_EQ(ItemsOf(l), c.wantItems);
    EXPECT_EQ(rec.log, c.wantLog);
  }
}

TEST(QvUnicodeStrings, ErrorsRaiseTheirMessagesAndChangeNothing) {
  TElWideStringList l;
  Fill(l, {L"a", L"b"});
  TElWideStringList sorted;
  Fill(sorted, {L"b", L"a"});
  sorted.SetSorted(true);
  // The operations are stored as lambdas and run inside the loop, where the exception can be
  // caught. Several rows pin the order of the checks: Exchange(9, 7) reports 9, and Put with index
  // 9 on the sorted list reports the sorting rule, not the index.
  struct Case {
    const char* what;
    TElWideStringList* list;
    std::function<void()> op;
    std::wstring message;
  } cases[] = {
      {"Get past end", &l, [&] { l.Get(2); }, L"List index out of bounds (2)"},
      {"Get negative", &l, [&] { l.Get(-1); }, L"List index out of bounds (-1)"},
      {"GetObject", &l, [&] { l.GetObject(7); }, L"List index out of bounds (7)"},
      {"Put", &l, [&] { l.Put(2, L"x"); }, L"List index out of bounds (2)"},
      {"PutObject", &l, [&] { l.PutObject(3, nullptr); }, L"List index out of bounds (3)"},
      {"Insert past end", &l, [&] { l.Insert(3, L"x"); }, L"List index out of bounds (3)"},
      {"Delete", &l, [&] { l.Delete(2); }, L"List index out of bounds (2)"},
      {"Exchange first index first", &l, [&] { l.Exchange(9, 7); }, L"List index out of bounds (9)"},
      {"Exchange second", &l, [&] { l.Exchange(0, 7); }, L"List index out of bounds (7)"},
      {"Move target", &l, [&] { l.Move(0, 2); }, L"List index out of bounds (2)"},
      {"Move source", &l, [&] { l.Move(5, 0); }, L"List index out of bounds (5)"},
      {"Put sorted", &sorted, [&] { sorted.Put(0, L"x"); }, L"Operation not allowed on sorted list"},
      {"Put sorted before range", &sorted, [&] { sorted.Put(9, L"x"); },
       L"Operation not allowed on sorted list"},
      {"Insert sorted", &sorted, [&] { sorted.Insert(0, L"x"); }, L"Operation not allowed on sorted list"},
      {"Move sorted", &sorted, [&] { sorted.Move(0, 1); }, L"Operation not allowed on sorted list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are shared by all rows, so the state is taken again before each operation. A
    // refused call that still changed something would show here and not in a later row.
    const Items before = ItemsOf(*c.list);
    TRecorder rec;
    rec.Attach(*c.list);
    try {
      c.op();
      ADD_FAILURE() << "no exception";
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(ItemsOf(*c.list), before);
    // The empty log means that the arguments are checked before OnChanging is raised, so a handler
    // does not hear of a change that then fails.
    EXPECT_EQ(rec.log, "");
  }
  l.Insert(2, L"c");  // Count itself is a valid insertion point
  EXPECT_EQ(ItemsOf(l), (Items{L"a", L"b", L"c"}));
}

TEST(QvUnicodeStrings, Notifications) {
  TElWideStringList l;
  TRecorder rec;
  rec.Attach(l);
  l.Clear();
  EXPECT_EQ(rec.log, "") << "clearing an empty list";
  // The steps build on each other, so their order matters: each starts from the count that the one
  // before it left. AddObject logs two pairs, "<3>4" for the string and "<4>4" for its object,
  // while SetTextStr and SetCommaText log one pair however many items they bring.
  struct Step {
    const char* what;
    std::function<void()> op;
    std::string log;
  } steps[] = {
      {"Add", [&] { l.Add(L"a"); }, "<0>1"},
      {"SetTextStr", [&] { l.SetTextStr(L"x\r\ny\r\nz"); }, "<1>3"},
      {"Put", [&] { l.Put(0, L"q"); }, "<3>3"},
      {"AddObject", [&] { l.AddObject(L"o", nullptr); }, "<3>4<4>4"},
      {"Delete", [&] { l.Delete(3); }, "<4>3"},
      {"Exchange", [&] { l.Exchange(0, 2); }, "<3>3"},
      {"Move", [&] { l.Move(0, 2); }, "<3>3"},
      {"SetCommaText", [&] { l.SetCommaText(L"a,b"); }, "<3>2"},
      {"Sort", [&] { l.Sort(); }, "<2>2"},
      {"Bracket",
       [&] {
         // Update brackets nest. The outer BeginUpdate raises OnChanging at count 2, the inner
         // pair raises nothing, and the last EndUpdate raises OnChange at count 4.
         l.BeginUpdate();
         l.Add(L"1");
         l.BeginUpdate();
         l.Add(L"2");
         l.EndUpdate();
         l.EndUpdate();
       },
       "<2>4"},
      {"Clear", [&] { l.Clear(); }, "<4>0"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    // The log is cleared for each step, but the list is not.
    rec.log.clear();
    s.op();
    EXPECT_EQ(rec.log, s.log);
  }
}

TEST(QvUnicodeStrings, OwnedObjects) {
  int deaths = 0;
  {
    TElWideStringList l;
    auto* a = new TTracked(deaths);
    auto* b = new TTracked(deaths);
    l.AddObject(L"a", a);
    l.AddObject(L"b", b);
    l.AddObject(L"c", new TTracked(deaths));
    l.PutObject(0, a);  // the same object again: kept
    EXPECT_EQ(deaths, 0);
    l.PutObject(0, new TTracked(deaths));  // another object: the previous one is freed
    EXPECT_EQ(deaths, 1);
    // Trace of the order: "a", "b", "c" becomes "a", "c", "b" through the move and "c", "a", "b"
    // through the exchange. Neither may free anything, so the counter stays at 1.
    l.Move(1, 2);  // b moves with its object, alive
    l.Exchange(0, 1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(ItemsOf(l), (Items{L"c", L"a", L"b"}));
    EXPECT_EQ(l.GetObject(2), b);
    EXPECT_EQ(l.IndexOfObject(b), 2);
    // Deleting an item frees its object. From here on b is a dangling pointer and must not be used
    // again.
    l.Delete(2);
    EXPECT_EQ(deaths, 2);
    // Five objects were made in all: the first three, the replacement at 0 and this one. Two are
    // gone by now, so the list still has three to free when the block ends.
    l.InsertObject(0, L"n", new TTracked(deaths));
    EXPECT_EQ(l.GetCount(), 3);
  }
  EXPECT_EQ(deaths, 5) << "destroying the list frees every object once";

  deaths = 0;
  TElWideStringList l;
  l.AddObject(L"x", new TTracked(deaths));
  l.AddObject(L"y", new TTracked(deaths));
  l.Clear();
  EXPECT_EQ(deaths, 2);
  // Clear gives the storage back as well as the items, so the capacity drops to 0 and the next Add
  // has to allocate again.
  EXPECT_EQ(l.GetCapacity(), 0);
}

TEST(QvUnicodeStrings, MoveKeepsTheObjectAlive) {
  // The target is the index the item has after the move: 0 to 2 puts "a" last, and 2 to 0 puts "c"
  // first. Moving an item onto itself leaves the list as it is.
  struct Case {
    int from, to;
    Items want;
  } cases[] = {
      {0, 2, {L"b", L"c", L"a"}},
      {2, 0, {L"c", L"a", L"b"}},
      {1, 1, {L"a", L"b", L"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
    int deaths = 0;
    TElWideStringList l;
    auto* objA = new TTracked(deaths);
    l.AddObject(L"a", objA);
    l.Add(L"b");
    l.Add(L"c");
    l.Move(c.from, c.to);
    EXPECT_EQ(ItemsOf(l), c.want);
    // Checked while the list is still alive. Since Delete frees the object, a move made of Delete
    // and InsertObject would count a death here and put a dangling pointer back into the list.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(l.GetObject(l.IndexOf(L"a")), objA);
  }
}

// Copying into a list that owns its objects takes the strings only; every object keeps one
// owner and is freed exactly once.
TEST(QvUnicodeStrings, CopyingNeverGivesAnObjectTwoOwners) {
  int deaths = 0;
  {
    TElWideStringList source, assigned, added;
    source.AddObject(L"a", new TTracked(deaths));
    source.AddObject(L"b", new TTracked(deaths));
    // The old item tells the two ways of copying apart: Assign replaces it, whereas AddStrings
    // below keeps "first" and appends.
    assigned.Add(L"old");
    assigned.Assign(source);
    added.Add(L"first");
    added.AddStrings(source);
    EXPECT_EQ(ItemsOf(assigned), (Items{L"a", L"b"}));
    EXPECT_EQ(ItemsOf(added), (Items{L"first", L"a", L"b"}));
    // The copies get null in place of the object. If they held the same pointer, each list would
    // free it when the block ends.
    EXPECT_EQ(assigned.GetObject(0), nullptr);
    EXPECT_EQ(added.GetObject(1), nullptr);
    source.Assign(source);  // to itself: nothing happens
    EXPECT_EQ(ItemsOf(source), (Items{L"a", L"b"}));
    source.AssignTo(assigned);
    EXPECT_EQ(ItemsOf(assigned), (Items{L"a", L"b"}));
    EXPECT_EQ(deaths, 0);
  }
  // All three lists are gone now, and the two objects were freed by the source alone.
  EXPECT_EQ(deaths, 2);
}

TEST(QvUnicodeStrings, AssignWithThePlatformList) {
  int deaths = 0;
  TElWideStringList wide;
  auto* obj = new TTracked(deaths);
  wide.AddObject(L"a", obj);
  wide.Add(L"b");
  {
    // The lent pointer stays valid just as long as the wide list keeps the object, so the lender
    // lives in the inner block. Its end must not free anything, which the counter check after the
    // block confirms.
    TStringList lender;  // does not own: the objects are lent
    wide.AssignTo(lender);
    ASSERT_EQ(lender.GetCount(), 2);
    EXPECT_EQ(lender.Get(1), L"b");
    EXPECT_EQ(lender.GetObject(0), obj);
    // The argument makes this list an owner of its objects. Handing it the pointer would free the
    // object twice, once here and once with the wide list.
    TStringList owner(true);  // would free ours: gets strings only
    wide.AssignTo(owner);
    ASSERT_EQ(owner.GetCount(), 2);
    EXPECT_EQ(owner.GetObject(0), nullptr);
  }
  EXPECT_EQ(deaths, 0);

  TStringList platform;
  platform.Add(L"x");
  // The platform list does not own objects, yet the copy still receives null: the wide list would
  // free whatever it was given, and obj already belongs to the first list.
  platform.AddObject(L"y", obj);
  TElWideStringList copy;
  TRecorder rec;
  rec.Attach(copy);
  copy.Assign(platform);
  EXPECT_EQ(ItemsOf(copy), (Items{L"x", L"y"}));
  EXPECT_EQ(copy.GetObject(1), nullptr);
  // Assigning two items raises a single pair, with the handlers seeing the old count 0 and the
  // final count 2.
  EXPECT_EQ(rec.log, "<0>2");
}

TEST(QvUnicodeStrings, GrowthSteps) {
  TElWideStringList l;
  // Sample points of the growth rule. The first item reserves 16 places and the 17th raises that
  // to 32; beyond 2048 the step is a fixed 64, so item 2049 leads to 2112.
  struct Step {
    int count, capacity;
  } steps[] = {{1, 16}, {16, 16}, {17, 32}, {2048, 2048}, {2049, 2112}};
  // Kept outside the loop so that one list grows through all steps. It also names the items, so
  // item 2048 holds "2048", which the last check uses to show that no item was lost.
  int added = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.count);
    while (added < s.count) l.Add(std::to_wstring(added++));
    EXPECT_EQ(l.GetCapacity(), s.capacity);
  }
  l.SetCapacity(10);  // never below Count
  EXPECT_EQ(l.GetCount(), 2049);
  EXPECT_EQ(l.Get(2048), L"2048");
}

TEST(QvUnicodeStrings, CommaText) {
  // Items are joined by commas without quoting. The one exception is a single empty item, written
  // as two quotes, because an empty result already stands for an empty list. Two empty items need
  // no such mark, since their comma shows them.
  struct Get {
    Items items;
    std::wstring text;
  } gets[] = {
      {{L""}, L"\"\""}, {{L"a b", L"c"}, L"a b,c"}, {{}, L""}, {{L"", L""}, L","}, {{L"\"q\""}, L"\"q\""},
  };
  for (const auto& g : gets) {
    SCOPED_TRACE(testing::PrintToString(g.text));
    TElWideStringList l;
    Fill(l, g.items);
    EXPECT_EQ(l.GetCommaText(), g.text);
  }
  // Reading is not the reverse of writing. A blank also separates items, so "a b,c", which is
  // written for two items, is read back as three. Blanks next to a comma add no empty items and
  // neither does a final comma, but two commas in a row do. A NUL separates like a blank.
  struct Set {
    std::wstring text;
    Items items;
  } sets[] = {
      {L"a b,c", {L"a", L"b", L"c"}},
      {L"a,,b", {L"a", L"", L"b"}},
      {L"  a , b  ", {L"a", L"b"}},
      {L"\"x y\"", {L"\"x", L"y\""}},  // quotes have no meaning
      {L"a,", {L"a"}},
      {L"", {}},
      {L"a\0b"s, {L"a", L"b"}},
  };
  for (const auto& s : sets) {
    SCOPED_TRACE(testing::PrintToString(s.text));
    TElWideStringList l;
    l.Add(L"old");
    l.SetCommaText(s.text);
    EXPECT_EQ(ItemsOf(l), s.items);
  }
}

TEST(QvUnicodeStrings, NamesAndValues) {
  TElWideStringList l;
  // The first "=" splits an item, so "k2=a=b" has the name "k2" and the value "a=b". An item
  // without "=" has an empty name, yet GetValueFromIndex returns it whole.
  Fill(l, {L"k=v", L"x", L"k2=a=b", L"=e"});
  EXPECT_EQ(l.GetName(0), L"k");
  EXPECT_EQ(l.GetName(1), L"");
  EXPECT_EQ(l.GetName(3), L"");
  EXPECT_EQ(l.GetValue(L"k2"), L"a=b");
  EXPECT_EQ(l.GetValue(L"K2"), L"");  // names are case-sensitive
  EXPECT_EQ(l.GetValue(L"missing"), L"");
  EXPECT_EQ(l.GetValueFromIndex(1), L"x");
  EXPECT_EQ(l.GetValueFromIndex(2), L"a=b");
  EXPECT_EQ(l.IndexOfName(L"x"), -1);
  // An empty name finds "=e" at 3 and skips "x" at 1, although GetName returns an empty string for
  // both. An item without "=" does not count as a pair.
  EXPECT_EQ(l.IndexOfName(L""), 3);
  // Four cases in a row: a known name is changed in place, a new one is appended, an empty value
  // deletes the pair, and an empty value for an unknown name does nothing.
  l.SetValue(L"k2", L"z");
  l.SetValue(L"new", L"1");
  l.SetValue(L"k", L"");
  l.SetValue(L"none", L"");
  EXPECT_EQ(ItemsOf(l), (Items{L"x", L"k2=z", L"=e", L"new=1"}));

  TElWideStringList other;
  Fill(other, {L"x", L"k2=z", L"=e", L"new=1"});
  EXPECT_TRUE(l.Equals(other));
  // Equals compares with case, so "X" in place of "x" is enough to make the lists differ.
  other.Put(0, L"X");
  EXPECT_FALSE(l.Equals(other));
}

// A new pair goes to a sorted list whole, in its sorted place; an empty item put there first
// could not be renamed on a sorted list and stayed behind.
TEST(QvUnicodeStrings, SetValueOnASortedList) {
  TElWideStringList l;
  l.SetSorted(true);
  Fill(l, {L"d=4", L"b=2"});
  l.SetValue(L"c", L"3");
  EXPECT_EQ(ItemsOf(l), (Items{L"b=2", L"c=3", L"d=4"}));
  try {
    // Changing the value of an existing pair is refused, because it would overwrite an item of a
    // sorted list in place. The old pair "b=2" stays, as the last check shows.
    l.SetValue(L"b", L"9");
    ADD_FAILURE() << "no exception";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), L"Operation not allowed on sorted list");
  }
  // An empty value works on a sorted list, since removing an item cannot disturb the order.
  l.SetValue(L"d", L"");
  EXPECT_EQ(ItemsOf(l), (Items{L"b=2", L"c=3"}));
}

// Code that knows the list only as the platform's TStrings meets the same list: exact names,
// its comma text, its stream format, one owner per object.
TEST(QvUnicodeStrings, SeenAsThePlatformsListItKeepsItsRules) {
  TElWideStringList wide;
  Fill(wide, {L"a b", L"K=1"});
  // The same object seen through its base type. The checks below hold only as long as the calls
  // reach the wide list's own versions instead of the base behaviour.
  TStrings& list = wide;
  EXPECT_EQ(list.IndexOf(L"A B"), -1);
  EXPECT_EQ(list.IndexOf(L"a b"), 0);
  EXPECT_EQ(list.IndexOfName(L"k"), -1);
  EXPECT_EQ(list.GetValue(L"K"), L"1");
  EXPECT_EQ(list.GetValueFromIndex(0), L"a b");
  EXPECT_EQ(list.GetCommaText(), L"a b,K=1");
  list.SetCommaText(L"x \"y\"");
  EXPECT_EQ(ItemsOf(wide), (Items{L"x", L"\"y\""}));

  // Saving then writes the mark FF FE followed by two bytes per character, low byte first, and
  // each item ends in CR LF. Naming an encoding in the call overrides this setting, as the next
  // save shows.
  wide.SetSaveUnicode(true);
  TMemoryStream saved;
  list.SaveToStream(saved);
  EXPECT_EQ(saved.GetBytes(), Bytes({0xFF, 0xFE, 'x', 0, '\r', 0, '\n', 0, '"', 0, 'y', 0, '"', 0, '\r', 0, '\n', 0}));
  EXPECT_TRUE(wide.GetSaved());
  TMemoryStream utf8;  // an encoding named: that encoding
  list.SaveToStream(utf8, TEncoding::UTF8());
  EXPECT_EQ(utf8.GetBytes(), Bytes({0xEF, 0xBB, 0xBF, 'x', '\r', '\n', '"', 'y', '"', '\r', '\n'}));

  // The mark FE FF makes the loader read the high byte first, so 00 71 is "q". SaveUnicode is off
  // here, so the mark alone decides.
  TBytesStream big(Bytes({0xFE, 0xFF, 0, 'q'}));
  wide.SetSaveUnicode(false);
  list.LoadFromStream(big);
  EXPECT_EQ(ItemsOf(wide), (Items{L"q"}));

  int deaths = 0;
  {
    TElWideStringList source;
    source.AddObject(L"o", new TTracked(deaths));
    // The source is passed as its base type too, so the copy has to notice by itself that the
    // objects belong to someone else and take the strings only.
    const TStrings& from = source;
    list.Assign(from);
    list.AddStrings(from);
    EXPECT_EQ(ItemsOf(wide), (Items{L"o", L"o"}));
    EXPECT_EQ(wide.GetObject(0), nullptr);
    EXPECT_EQ(wide.GetObject(1), nullptr);
    TStrings& to = wide;
    source.AssignTo(to);
    EXPECT_EQ(ItemsOf(wide), (Items{L"o"}));
    EXPECT_EQ(wide.GetObject(0), nullptr);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(QvUnicodeStrings, SortingAndCustomSort) {
  TElWideStringList l;
  Fill(l, {L"b", L"C", L"a", L"B"});
  l.Sort();
  // "b" and "B" are equal when case is ignored, so their order is left open and just the two ends
  // are checked.
  ASSERT_EQ(l.GetCount(), 4);
  EXPECT_EQ(l.Get(0), L"a");
  EXPECT_EQ(l.Get(3), L"C");
  l.Clear();
  Fill(l, {L"aaa", L"b", L"cc"});
  // The comparison receives the list and two indexes, not the strings. The sizes are turned into
  // int first, because a difference of unsigned values could not be negative.
  l.CustomSort([](TElWideStringList* list, int i, int j) {
    return int(list->Get(i).size()) - int(list->Get(j).size());
  });
  EXPECT_EQ(ItemsOf(l), (Items{L"b", L"cc", L"aaa"}));
  // Turning sorting on brings back the alphabetical order in place of the order by length. The Add
  // at the end relies on it: "bb" goes between "b" and "cc", at 2.
  l.SetSorted(true);
  EXPECT_EQ(ItemsOf(l), (Items{L"aaa", L"b", L"cc"}));
  l.CustomSort([](TElWideStringList* list, int i, int j) { return j - i; });  // sorted: no-op
  EXPECT_EQ(ItemsOf(l), (Items{L"aaa", L"b", L"cc"}));
  EXPECT_EQ(l.Add(L"bb"), 2);
}

TEST(QvUnicodeStrings, LoadFromStreamWithEachMark) {
  // A UTF-16 mark wins over SaveUnicode. Without one, the flag chooses between UTF-16 with the low
  // byte first and ANSI. A UTF-8 mark is not recognised, so its three bytes become three
  // characters. A lone byte is dropped in UTF-16 but is a whole character in ANSI. The E9 row
  // needs a code page that maps this byte to U+00E9, as 1252 does.
  struct Case {
    const char* what;
    bool saveUnicode;
    std::vector<uint8_t> bytes;
    Items items;
  } cases[] = {
      {"big-endian mark", false, Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}), {L"AB"}},
      {"little-endian, second mark removed", false, Bytes({0xFF, 0xFE, 0xFF, 0xFE, 0x41, 0x00}), {L"A"}},
      {"little-endian lines", false, Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0}), {L"a", L"b"}},
      {"odd byte dropped", false, Bytes({0xFF, 0xFE, 'a', 0, 'b'}), {L"a"}},
      {"empty", false, {}, {}},
      {"one ANSI byte", false, Bytes({'x'}), {L"x"}},
      {"ANSI lines", false, Bytes({'a', 'b', '\r', '\n', 0xE9}), {L"ab", L"\u00E9"}},
      {"UTF-8 is read as ANSI", false, Bytes({0xEF, 0xBB, 0xBF, 'a'}), {L"\u00EF\u00BB\u00BFa"}},
      {"unicode without mark", true, Bytes({'a', 0, 'b', 0}), {L"ab"}},
      {"unicode with big-endian mark", true, Bytes({0xFE, 0xFF, 0, 'a'}), {L"a"}},
      {"unicode one byte", true, Bytes({'a'}), {}},
      {"unicode empty", true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBytesStream stream(c.bytes);
    TElWideStringList l;
    l.Add(L"old");
    l.SetSaveUnicode(c.saveUnicode);
    TRecorder rec;
    rec.Attach(l);
    l.LoadFromStream(stream);
    EXPECT_EQ(ItemsOf(l), c.items);
    // One pair per load, even when the stream is empty: the handlers see the old item first and
    // then the final count.
    EXPECT_EQ(rec.log, "<1>" + std::to_string(c.items.size()));
  }
}

TEST(QvUnicodeStrings, LoadFromStreamReadsFromThePosition) {
  TBytesStream stream(Bytes({'x', 'y', 0xFF, 0xFE, 'A', 0}));
  // Skips "x" and "y", so the mark is looked for at the current position and not at the start of
  // the stream.
  stream.SetPosition(2);
  TElWideStringList l;
  l.LoadFromStream(stream);
  EXPECT_EQ(ItemsOf(l), (Items{L"A"}));

  stream.SetPosition(10);  // beyond the end
  l.Add(L"old");
  try {
    l.LoadFromStream(stream);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), L"Invalid string header read from the stream");
  }
  // A load that fails in the stream has already emptied the list, so callers that need the old
  // content must keep a copy.
  EXPECT_EQ(l.GetCount(), 0);
  l.Add(L"after");  // the update bracket was closed: notifications flow again
  TRecorder rec;
  rec.Attach(l);
  l.Add(L"more");
  EXPECT_EQ(rec.log, "<1>2");
}

TEST(QvUnicodeStrings, SaveToStream) {
  // An empty list still writes its mark in Unicode mode, but no bytes at all in ANSI mode. As in
  // the loading test, the E9 row depends on the ANSI code page.
  struct Case {
    Items items;
    bool unicode;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {{L"x"}, true, Bytes({0xFF, 0xFE, 'x', 0, '\r', 0, '\n', 0})},
      {{L"x"}, false, Bytes({'x', '\r', '\n'})},
      {{}, true, Bytes({0xFF, 0xFE})},
      {{}, false, {}},
      {{L"\u00E9"}, false, Bytes({0xE9, '\r', '\n'})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.items) + (c.unicode ? " unicode" : " ansi"));
    TElWideStringList l;
    Fill(l, c.items);
    l.SetSaveUnicode(c.unicode);
    TMemoryStream stream;
    l.SaveToStream(stream);
    EXPECT_EQ(stream.GetBytes(), c.bytes);
    EXPECT_TRUE(l.GetSaved());
  }
}

TEST(QvUnicodeStrings, FilesRoundTrip) {
  testsupport::TempDir dir;
  // The second item mixes letters that one ANSI code page can hardly hold together, and the empty
  // third item shows that blank lines survive. Saving this list as ANSI could lose characters, so
  // it is written as UTF-16.
  const Items items = {L"a", L"\u00FC \u20AC \u0416", L"", L"end"};
  TElWideStringList l;
  Fill(l, items);
  l.SetSaveUnicode(true);
  l.SaveToFile(dir.File(L"u.txt"));
  TElWideStringList back;  // SaveUnicode off: the mark chooses UTF-16
  back.LoadFromFile(dir.File(L"u.txt"));
  EXPECT_EQ(ItemsOf(back), items);

  back.SetSaveUnicode(false);
  // Needed because Fill appends; without it the items read from the first file would be saved to
  // the second one too.
  back.Clear();
  Fill(back, {L"plain", L"caf\u00E9"});
  back.SaveToFile(dir.File(L"a.txt"));
  TElWideStringList ansi;
  ansi.LoadFromFile(dir.File(L"a.txt"));
  EXPECT_EQ(ItemsOf(ansi), (Items{L"plain", L"caf\u00E9"}));

  // The file is opened before the list is touched. That differs from a bad stream, where the old
  // items are already gone when the error is raised.
  EXPECT_THROW(ansi.LoadFromFile(dir.File(L"missing.txt")), EFOpenError);
  EXPECT_EQ(ItemsOf(ansi), (Items{L"plain", L"caf\u00E9"}));  // a failed open changes nothing
}

}  // namespace
