/*
 * Checks the string list class through its public calls and compares the results with literal
 * expectations. Most tests are tables: a row names a case, a loop runs it under SCOPED_TRACE, and
 * the list is then flattened by a small helper and compared. Some tables give each row a new list,
 * while the error and event tables run their rows in order on one shared list, so a row there
 * relies on what the rows before it left behind. Object ownership is checked with a live counter
 * that test objects raise and lower, and change events with handlers that count or log. The
 * loading and saving tests go through memory streams and a temporary folder and compare encodings
 * and bytes.
 */
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/StringList.h"

namespace {

// Copies the items out one by one so that they can be compared as a vector. Tests use this instead
// of Joined where an empty list and a list with one empty item must be told apart, since Joined
// gives "" for both.
std::vector<std::wstring> Items(const TStrings& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

// Puts "|" before each item but the first, so {a, c} gives "a|c". The text is UTF-8, which is why
// expectations with umlauts are written as byte escapes such as \xC3\xA4.
std::string Joined(const TStrings& list) {
  std::string out;
  for (int i = 0; i < list.GetCount(); ++i) out += (i ? "|" : "") + UTF8Encode(list.Get(i));
  return out;
}

// Goes through Add for each string, so on a sorted list every item is placed, and the duplicate
// rule applied, as it comes in. The order of the input therefore matters for equal items.
void Fill(TStrings& list, const std::vector<std::wstring>& items) {
  for (const auto& s : items) list.Add(s);
}

// An object that counts how many of its kind are alive.
struct Tracked : TObject {
  // Holds the caller's counter by reference, so the counter has to outlive the object. The
  // ownership test declares its counter before the lists for this reason: the lists, and the
  // objects they free, go first.
  explicit Tracked(int& live) : FLive(live) { ++FLive; }
  ~Tracked() override { --FLive; }
  int& FLive;
};

// ---------------------------------------------------------------------------------------------
// Sorted lists, duplicates, case and name=value pairs: one table of operations.

enum class Op { Find, Add, Insert, IndexOf, IndexOfName, Value, SetValue };

// One row of the table below. A row with an expectedError is checked only for the message and the
// remaining items. In the other rows result, found and value are all compared, so fields that the
// operation does not set must keep the starting values 0, false and empty.
struct ListCase {
  const char* what;
  std::vector<std::wstring> items;  // added one by one, after the settings are made
  bool sorted;
  TDuplicates duplicates;
  bool caseSensitive;
  Op op;
  std::wstring arg, arg2;
  int expectedResult;  // index from Find/Add/IndexOf/IndexOfName; unused for Value/SetValue
  bool expectedFound;  // Find only
  std::wstring expectedValue;  // Value only
  std::string expectedItems;   // the list afterwards, joined by "|"
  std::wstring expectedError;  // EStringListError message, empty when none
};

// Rows with equal items depend on the order of adding. For "dupAccept inserts before equals" the
// list grows as b, then A|b, a|A|b, a|A|B|b, because each new item goes in front of its equals.
// The final Add of b then lands at index 2 and gives a|A|b|B|b.
const ListCase kListCases[] = {
    {"find in an empty list", {}, true, dupIgnore, false, Op::Find, L"x", L"", 0, false, L"", "", L""},
    {"find ignores case", {L"apple", L"Banana"}, true, dupIgnore, false, Op::Find, L"banana", L"", 1, true, L"", "apple|Banana", L""},
    {"find ignores case by the locale", {L"\x00C4rger", L"zebra"}, true, dupIgnore, false, Op::Find, L"\x00E4RGER", L"", 0, true, L"", "\xC3\x84rger|zebra", L""},
    {"find gives the insertion point", {L"a", L"c"}, true, dupIgnore, false, Op::Find, L"b", L"", 1, false, L"", "a|c", L""},
    {"find past the end", {L"a", L"c"}, true, dupIgnore, false, Op::Find, L"d", L"", 2, false, L"", "a|c", L""},
    {"dupAccept finds the first of equals", {L"x", L"X", L"x", L"y"}, true, dupAccept, false, Op::Find, L"x", L"", 0, true, L"", "x|X|x|y", L""},
    {"dupIgnore adds nothing", {L"abc", L"b"}, true, dupIgnore, false, Op::Add, L"ABC", L"", 0, false, L"", "abc|b", L""},
    {"dupError raises", {L"abc", L"b"}, true, dupError, false, Op::Add, L"ABC", L"", 0, false, L"", "abc|b", L"String list does not allow duplicates"},
    {"dupAccept inserts before equals", {L"b", L"A", L"a", L"B"}, true, dupAccept, false, Op::Add, L"b", L"", 2, false, L"", "a|A|b|B|b", L""},
    {"case-sensitive sorted list keeps both", {L"abc"}, true, dupError, true, Op::Add, L"ABC", L"", 1, false, L"", "abc|ABC", L""},
    {"sorted add goes to its place", {L"d", L"b"}, true, dupIgnore, false, Op::Add, L"c", L"", 1, false, L"", "b|c|d", L""},
    {"insert refused when sorted", {L"a"}, true, dupIgnore, false, Op::Insert, L"b", L"", 0, false, L"", "a", L"Operation not allowed on sorted list"},
    {"insert past the end", {L"a"}, false, dupIgnore, false, Op::Insert, L"b", L"", 0, false, L"", "a", L"List index out of bounds (2)"},
    {"unsorted IndexOf ignores case", {L"x", L"a"}, false, dupIgnore, false, Op::IndexOf, L"A", L"", 1, false, L"", "x|a", L""},
    {"case-sensitive IndexOf", {L"a"}, false, dupIgnore, true, Op::IndexOf, L"A", L"", -1, false, L"", "a", L""},
    {"sorted IndexOf", {L"c", L"a", L"b"}, true, dupIgnore, false, Op::IndexOf, L"C", L"", 2, false, L"", "a|b|c", L""},
    {"IndexOfName ignores case", {L"x=0", L"k=1", L"K2=2"}, false, dupIgnore, false, Op::IndexOfName, L"K", L"", 1, false, L"", "x=0|k=1|K2=2", L""},
    {"an item without = has no name", {L"k", L"k=1"}, false, dupIgnore, false, Op::IndexOfName, L"k", L"", 1, false, L"", "k|k=1", L""},
    {"value after the first =", {L"a=b=c"}, false, dupIgnore, false, Op::Value, L"a", L"", 0, false, L"b=c", "a=b=c", L""},
    {"value of a missing name", {L"a=1"}, false, dupIgnore, false, Op::Value, L"b", L"", 0, false, L"", "a=1", L""},
    {"set value replaces", {L"k=1", L"x=2"}, false, dupIgnore, false, Op::SetValue, L"K", L"9", 0, false, L"", "K=9|x=2", L""},
    {"set value appends", {L"k=1"}, false, dupIgnore, false, Op::SetValue, L"n", L"v", 0, false, L"", "k=1|n=v", L""},
    {"set empty value deletes", {L"k=1", L"x=2"}, false, dupIgnore, false, Op::SetValue, L"k", L"", 0, false, L"", "x=2", L""},
    {"set value on a sorted list adds in place", {L"d=2", L"b=1"}, true, dupIgnore, false, Op::SetValue, L"c", L"3", 0, false, L"", "b=1|c=3|d=2", L""},
    {"sorted list refuses to change a pair", {L"b=1"}, true, dupIgnore, false, Op::SetValue, L"b", L"2", 0, false, L"", "b=1", L"Operation not allowed on sorted list"},
};

// Runs one operation per row on a new list and collects its outcome in local variables, which are
// compared after the switch. An exception of another type than EStringListError is not caught here
// and fails the test.
TEST(StringList, SortedFindDuplicatesAndNameValueTable) {
  for (const auto& c : kListCases) {
    SCOPED_TRACE(c.what);
    TStringList list;
    // The settings come before the items because sorting and the duplicate rule act while items
    // are added. Filling first would test a later re-sort instead, and the equal items could end
    // in another order.
    list.SetCaseSensitive(c.caseSensitive);
    list.SetDuplicates(c.duplicates);
    list.SetSorted(c.sorted);
    Fill(list, c.items);
    int result = 0;
    bool found = false;
    std::wstring value, error;
    try {
      switch (c.op) {
        case Op::Find: found = list.Find(c.arg, result); break;
        case Op::Add: result = list.Add(c.arg); break;
        // With one item in the list the first index is 2, which is the number in the expected
        // message. The sorted row uses the same bad index but expects the sorted-list message, so
        // that refusal has to come before the index check. The second insert runs only if the
        // first one does not throw.
        case Op::Insert: list.Insert(list.GetCount() + 1, c.arg); list.Insert(0, c.arg); break;
        case Op::IndexOf: result = list.IndexOf(c.arg); break;
        case Op::IndexOfName: result = list.IndexOfName(c.arg); break;
        case Op::Value: value = list.GetValue(c.arg); break;
        case Op::SetValue: list.SetValue(c.arg, c.arg2); break;
      }
    } catch (const EStringListError& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.expectedError);
    // Compared for failed operations too, which shows that a refused call left the items as they
    // were.
    EXPECT_EQ(Joined(list), c.expectedItems);
    // After an error the operation returned nothing, so there is no result to compare.
    if (!error.empty()) continue;
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(found, c.expectedFound);
    EXPECT_EQ(value, c.expectedValue);
  }
}

// Each call gets an index outside a list of two items. The message must carry the offending index,
// so Exchange(0, 3) reports 3 and not the valid 0. All rows share the list, and the final checks
// after the loop cover them together.
TEST(StringList, IndexErrorsNameTheIndexAndChangeNothing) {
  TStringList list;
  Fill(list, {L"a", L"b"});
  int events = 0;
  // Both handlers raise the same counter. It stays at 0 only if the index is checked before the
  // changing event is sent, not merely before the items are touched.
  list.SetOnChanging([&](TObject*) { ++events; });
  list.SetOnChange([&](TObject*) { ++events; });
  struct {
    const char* what;
    std::function<void()> op;
    std::wstring message;
  } cases[] = {
      {"get", [&] { list.Get(2); }, L"List index out of bounds (2)"},
      {"get negative", [&] { list.Get(-1); }, L"List index out of bounds (-1)"},
      {"put", [&] { list.Put(5, L"x"); }, L"List index out of bounds (5)"},
      {"object", [&] { list.PutObject(2, nullptr); }, L"List index out of bounds (2)"},
      {"delete", [&] { list.Delete(2); }, L"List index out of bounds (2)"},
      {"exchange", [&] { list.Exchange(0, 3); }, L"List index out of bounds (3)"},
      {"move", [&] { list.Move(0, 2); }, L"List index out of bounds (2)"},
      {"value from index", [&] { list.GetValueFromIndex(7); }, L"List index out of bounds (7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.op();
      // Reached only when the call did not throw. ADD_FAILURE records the failure and lets the
      // loop go on to the next row.
      ADD_FAILURE() << "no error";
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(Joined(list), "a|b");
  EXPECT_EQ(events, 0);
}

TEST(StringList, SortIsStableAndCustomSortTakesAComparison) {
  TStringList list;
  // By default A and a compare as equal, as do b and B, so a stable sort leaves each pair in the
  // order of this line. The a-umlaut goes between a and b by the locale, where a comparison by
  // character code would put it after c.
  Fill(list, {L"b", L"A", L"a", L"B", L"\x00E4", L"c"});
  list.Sort();
  EXPECT_EQ(Joined(list), "A|a|\xC3\xA4|b|B|c");  // equal items keep their order

  // Long enough that an unstable sort would reorder: equal keys differ only in case and keep
  // the order in which they came.
  list.Clear();
  std::string expectedB, expectedA;
  for (int i = 0; i < 60; ++i) {
    // True when i is a multiple of 3, while i % 2 picks the letter, so both cases of both letters
    // occur. The items start A, b, a, B, a, b, A, and the two expected strings collect the A group
    // and the B group in order of arrival.
    const bool upper = (i * 7) % 3 == 0;
    list.Add(i % 2 ? (upper ? L"B" : L"b") : (upper ? L"A" : L"a"));
    (i % 2 ? expectedB : expectedA) += upper ? (i % 2 ? "B|" : "A|") : (i % 2 ? "b|" : "a|");
  }
  list.Sort();
  // The expected strings end each item with "|", but Joined writes none after the last, so one is
  // added here.
  EXPECT_EQ(Joined(list) + "|", expectedA + expectedB);

  list.Clear();
  Fill(list, {L"file10", L"file9", L"File1"});
  // The comparison receives the list and two indexes and has to fetch the strings itself.
  // StrCmpLogicalW ignores case and compares runs of digits as numbers, which puts file9 before
  // file10.
  list.CustomSort([](TStringList* l, int i, int j) { return StrCmpLogicalW(l->Get(i).c_str(), l->Get(j).c_str()); });
  EXPECT_EQ(Joined(list), "File1|file9|file10");

  // The list's own comparison goes character by character, so the 1 of file10 comes before the 9
  // of file9 and the order changes again.
  list.SetSorted(true);  // sorted by the list's own comparison first
  EXPECT_EQ(Joined(list), "File1|file10|file9");
  // This comparison would reverse the list if it were used, so an unchanged order shows that
  // CustomSort does nothing while the list is sorted.
  list.CustomSort([](TStringList*, int i, int j) { return j - i; });
  EXPECT_EQ(Joined(list), "File1|file10|file9") << "a sorted list keeps its order";

  // Switching case sensitivity sorts again.
  TStringList cs;
  cs.SetSorted(true);
  cs.SetDuplicates(dupAccept);
  // Without case the items settle as A|a|b|B, each new one placed before its equal. The
  // case-sensitive order has the small letter first, a|A|b|B, so the final check can pass only if
  // the switch sorts the list again.
  Fill(cs, {L"B", L"a", L"b", L"A"});
  cs.SetCaseSensitive(true);
  EXPECT_EQ(Joined(cs), "a|A|b|B");
}

TEST(StringList, MoveExchangeAndCopies) {
  TStringList list;
  Fill(list, {L"a", L"b", L"c"});
  // The second index is the position the item has afterwards. Taking a out leaves b|c, and putting
  // it back at index 2 gives b|c|a, so Move(2, 0) is the exact reverse.
  list.Move(0, 2);
  EXPECT_EQ(Joined(list), "b|c|a");
  list.Move(2, 0);
  EXPECT_EQ(Joined(list), "a|b|c");
  list.Exchange(0, 2);
  EXPECT_EQ(Joined(list), "c|b|a");

  list.Assign(list);
  EXPECT_EQ(Joined(list), "c|b|a") << "assigning a list to itself keeps it";
  // Adding a list to itself must take only the items that were there at the start. A loop that
  // read the count anew on each round would chase its own additions and never end.
  list.AddStrings(list);
  EXPECT_EQ(Joined(list), "c|b|a|c|b|a");

  TStringList sorted;
  sorted.SetSorted(true);
  Fill(sorted, {L"b", L"a"});
  // A move made of a removal and an insertion would lose the item if the refusal came between the
  // two, so the list must refuse before it takes anything out.
  EXPECT_THROW(sorted.Move(0, 1), EStringListError);
  EXPECT_EQ(Joined(sorted), "a|b") << "a refused move loses nothing";

  TStringList copy;
  copy.Assign(sorted);
  EXPECT_TRUE(copy.Equals(sorted));
  // The new text differs from the old only in case. The list's own comparison ignores case by
  // default, but Equals must still see a difference.
  copy.Put(0, L"A");
  EXPECT_FALSE(copy.Equals(sorted)) << "Equals compares exactly";
}

// ---------------------------------------------------------------------------------------------
// Text, comma text and delimited text

TEST(StringList, TextParsingTable) {
  // CR, LF and the pair CR LF each end one line, but LF CR counts as two breaks, so "a\n\rb" has
  // an empty item in the middle. A break at the end closes the last line and starts no new one:
  // "a\r\n\r\n" gives a and one empty item, not two.
  struct {
    const wchar_t* text;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"", {}},
      {L"a", {L"a"}},
      {L"a\r\n", {L"a"}},
      {L"\r\n", {L""}},
      {L"a\r\n\r\nb", {L"a", L"", L"b"}},
      {L"a\n\rb", {L"a", L"", L"b"}},
      {L"a\rb\nc\r\n", {L"a", L"b", L"c"}},
      {L"a\r\n\r\n", {L"a", L""}},
      {L" a \t", {L" a \t"}},
      {L"a\x2028" L"b\x000C" L"c", {L"a\x2028" L"b\x000C" L"c"}},  // only CR and LF break lines
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.text));
    TStringList list;
    // Something to replace: the old item must be gone after SetText, even when the new text is
    // empty.
    list.Add(L"old");
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items);
  }

  TStringList list;
  list.SetText(L"a\r\n\r\nb");
  // GetText writes a break after every item, the last one too, so text that came in without a
  // final break gains one.
  EXPECT_EQ(list.GetText(), L"a\r\n\r\nb\r\n");
  list.Clear();
  EXPECT_EQ(list.GetText(), L"");

  // A list with its own line break splits at that break only.
  list.SetLineBreak(L"\\n");
  list.SetText(L"one\\ntwo\r\nstill two\\n");
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"one", L"two\r\nstill two"}));
  EXPECT_EQ(list.GetText(), L"one\\ntwo\r\nstill two\\n");
}

TEST(StringList, CommaTextQuotesWhatWouldSplit) {
  // Each row is checked in both directions. A single empty item has to be written as a pair of
  // quotes, because empty text already stands for a list without items. Beside another item it
  // needs none, since the comma alone shows it: "a," reads back as a and an empty item.
  struct {
    std::vector<std::wstring> items;
    const wchar_t* text;
  } cases[] = {
      {{}, L""},
      {{L""}, L"\"\""},
      {{L"a b", L"c"}, L"\"a b\",c"},
      {{L"x\"y"}, L"\"x\"\"y\""},
      {{L"a", L""}, L"a,"},
      {{L"", L"a"}, L",a"},
      {{L"1,2", L"\x000C"}, L"\"1,2\",\"\x000C\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UTF8Encode(c.text));
    TStringList list;
    Fill(list, c.items);
    EXPECT_EQ(list.GetCommaText(), c.text);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(Items(back), c.items);
  }
  // Blanks and control characters separate unquoted items; quotes group.
  TStringList list;
  // Blanks before an item are skipped, and a blank or tab between items separates like a comma.
  // Two commas in a row give an empty item, and so does the comma at the end. Inside quotes the
  // comma and blank are plain text, and a doubled quote stands for one.
  list.SetCommaText(L"  a, b,,c d\t\"e, f\" \"g\"\"h\",");
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"a", L"b", L"", L"c", L"d", L"e, f", L"g\"h", L""}));
  // A quote that is never closed takes everything up to the end of the text, the comma included.
  list.SetCommaText(L"\"unclosed, rest");
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"unclosed, rest"}));
}

TEST(StringList, DelimitedTextRoundTrip) {
  const std::vector<std::wstring> items = {
      L"plain", L"with blank", L" lead", L"trail ", L"", L"quote\"inside", L"\"", L"\"\"",
      L"comma,inside", L"semi;colon", L"apos'trophe", L"form\x000C" L"feed", L"\x000C", L"tab\tx",
      L"line\r\nbreak", L"nul\0inside"};
  std::vector<std::wstring> all = items;
  // A vector item built from a plain literal stops at the NUL and would hold just "nul". This
  // rebuilds it with its length of 10: three letters, the NUL and six letters. The index is tied
  // to the item's place in the list above, so items added before it move it.
  all[15] = std::wstring(L"nul\0inside", 10);
  // What needs quoting changes with the mode: the semicolon item is harmless with a comma as
  // delimiter but must be quoted in the semicolon modes. In the last mode the delimiter is itself
  // a blank.
  struct {
    const char* what;
    wchar_t delimiter, quote;
    bool strict;
  } modes[] = {
      {"comma, double quote", L',', L'"', false},
      {"semicolon, apostrophe", L';', L'\'', false},
      {"strict semicolon", L';', L'"', true},
      {"strict blank", L' ', L'"', true},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.what);
    TStringList list;
    list.SetDelimiter(m.delimiter);
    list.SetQuoteChar(m.quote);
    list.SetStrictDelimiter(m.strict);
    Fill(list, all);
    const std::wstring text = list.GetDelimitedText();
    TStringList back;
    // The text does not say which delimiter, quote or strictness it was written with, so the
    // reading list needs the same three settings.
    back.SetDelimiter(m.delimiter);
    back.SetQuoteChar(m.quote);
    back.SetStrictDelimiter(m.strict);
    back.SetDelimitedText(text);
    EXPECT_EQ(Items(back), all) << UTF8Encode(text);
  }
  // Strict lists keep blanks and quote only for the delimiter and the quote character.
  TStringList strict;
  strict.SetDelimiter(L';');
  strict.SetStrictDelimiter(true);
  Fill(strict, {L" a b ", L"c;d", L"\x000C"});
  EXPECT_EQ(strict.GetDelimitedText(), L" a b ;\"c;d\";\x000C");
  // In strict mode the blank after the delimiter belongs to the item, giving " b", and the
  // delimiter at the end adds an empty item.
  strict.SetDelimitedText(L"a; b;");
  EXPECT_EQ(Items(strict), (std::vector<std::wstring>{L"a", L" b", L""}));
}

// ---------------------------------------------------------------------------------------------
// Owned objects and change events

TEST(StringList, OwnedObjectsAreFreedWhenTheyLeave) {
  int live = 0;
  {
    // The argument makes the list the owner of its objects: it deletes them, so they must come
    // from new and have no other owner.
    TStringList list(true);
    for (const wchar_t* s : {L"a", L"b", L"c", L"d"}) list.AddObject(s, new Tracked(live));
    ASSERT_EQ(live, 4);
    list.Delete(0);
    EXPECT_EQ(live, 3);
    // The object of b, now first. Move puts it last (c, d, b) and Exchange swaps the two before
    // it, so it is expected at index 2 below.
    TObject* kept = list.GetObject(0);
    list.Move(0, 2);
    list.Exchange(0, 1);
    list.Put(2, L"renamed");
    EXPECT_EQ(list.GetObject(2), kept) << "moving and renaming keep the object";
    EXPECT_EQ(live, 3);
    // The list has to notice that the object is already there. Freeing the old one first would
    // leave the slot pointing at a deleted object.
    list.PutObject(2, kept);
    EXPECT_EQ(live, 3) << "putting the same object back frees nothing";
    // The count goes up to 4 with the new object and back to 3 when the replaced one is freed.
    list.PutObject(2, new Tracked(live));
    EXPECT_EQ(live, 3) << "the replaced object is freed";
    list.PutObject(1, nullptr);
    EXPECT_EQ(live, 2);

    // Copies into an owning list take the strings only, so nothing gets two owners.
    TStringList copy(true);
    copy.Assign(list);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.IndexOfObject(list.GetObject(0)), -1);

    list.Clear();
    EXPECT_EQ(live, 0);
    // Two objects are left in the list on purpose, so that the check after the block covers the
    // destructor and not just Clear.
    list.AddObject(L"x", new Tracked(live));
    list.AddObject(L"y", new Tracked(live));
  }
  EXPECT_EQ(live, 0) << "destroying the list frees what it holds";

  // A list that does not own its objects leaves them alone.
  Tracked outside(live);
  {
    // The object lives on the stack and must never be deleted by a list. It leaves by each of
    // three ways, Delete, Clear and the list's destruction, and is still alive after them.
    TStringList list;
    list.AddObject(L"x", &outside);
    list.Delete(0);
    list.AddObject(L"x", &outside);
    list.Clear();
    list.AddObject(L"x", &outside);
  }
  EXPECT_EQ(live, 1);
}

TEST(StringList, ChangeEventsComeInPairsOutsideBrackets) {
  TStringList list;
  std::vector<std::string> log;
  // The handlers log the item count at the moment they are called, which shows that changing is
  // sent before the list is altered and changed after it.
  list.SetOnChanging([&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    log.push_back("changing " + std::to_string(list.GetCount()));
  });
  list.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    log.push_back("changed " + std::to_string(list.GetCount()));
  });
  // The rows run in order on one list, so each expected count follows from the row before: add
  // leaves 1 item, set text 3, comma text 2. A new row in the middle shifts the numbers after it.
  // The last row shows that an EndUpdate without a BeginUpdate does not upset the pairing of later
  // events.
  struct {
    const char* what;
    std::function<void()> op;
    std::vector<std::string> expected;
  } cases[] = {
      {"clear an empty list", [&] { list.Clear(); }, {}},
      {"add", [&] { list.Add(L"a"); }, {"changing 0", "changed 1"}},
      {"set text", [&] { list.SetText(L"x\r\ny\r\nz"); }, {"changing 1", "changed 3"}},
      {"comma text", [&] { list.SetCommaText(L"p,q"); }, {"changing 3", "changed 2"}},
      {"bracket", [&] {
         // Only the outermost pair sends events. The count goes from 2 to 3 and back to 2 inside,
         // and the log shows just the values at the two ends.
         list.BeginUpdate();
         list.Add(L"1");
         list.BeginUpdate();
         list.Delete(0);
         list.EndUpdate();
         list.EndUpdate();
       }, {"changing 2", "changed 2"}},
      {"failed delete", [&] { EXPECT_THROW(list.Delete(9), EStringListError); }, {}},
      {"put", [&] { list.Put(0, L"r"); }, {"changing 2", "changed 2"}},
      {"clear", [&] { list.Clear(); }, {"changing 2", "changed 0"}},
      {"unbalanced end", [&] { list.EndUpdate(); list.Add(L"s"); }, {"changing 0", "changed 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    c.op();
    EXPECT_EQ(log, c.expected);
  }

  // Ignored duplicates send nothing; destruction sends nothing.
  auto sorted = std::make_unique<TStringList>();
  int events = 0;
  sorted->SetSorted(true);
  sorted->Add(L"a");
  // The handlers are set after the first Add, so they count only what the ignored duplicate and
  // the destruction might send.
  sorted->SetOnChange([&](TObject*) { ++events; });
  sorted->SetOnChanging([&](TObject*) { ++events; });
  sorted->Add(L"A");
  sorted.reset();
  EXPECT_EQ(events, 0);
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

TEST(StringList, LoadDetectsTheByteOrderMark) {
  // Without a given encoding the mark decides, and without a mark the bytes are read as ANSI.
  // Those rows need an ANSI code page such as 1252, where E9 is e-acute and C3 A9 are two
  // characters. When UTF-8 is given, the bytes FF FE are not skipped, and each turns into a
  // replacement character because neither is valid UTF-8.
  struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const TEncoding* given;
    std::vector<std::wstring> items;
    uint32_t codePage;
  } cases[] = {
      {"UTF-8 mark", {0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9, '\r', '\n', 'x'}, nullptr, {L"h\x00E9", L"x"}, 65001},
      {"UTF-16 LE mark", {0xFF, 0xFE, 'h', 0, 0xE9, 0, '\n', 0, 'x', 0}, nullptr, {L"h\x00E9", L"x"}, 1200},
      {"UTF-16 BE mark", {0xFE, 0xFF, 0, 'h', 0, 0xE9, 0, '\r', 0, 'x'}, nullptr, {L"h\x00E9", L"x"}, 1201},
      {"no mark is ANSI", {'h', 0xE9}, nullptr, {L"h\x00E9"}, CP_ACP},
      {"UTF-8 without mark is ANSI", {'h', 0xC3, 0xA9}, nullptr, {L"h\x00C3\x00A9"}, CP_ACP},
      {"given UTF-8 without mark", {'h', 0xC3, 0xA9}, TEncoding::UTF8(), {L"h\x00E9"}, 65001},
      {"given UTF-8 skips its mark", {0xEF, 0xBB, 0xBF, 'h'}, TEncoding::UTF8(), {L"h"}, 65001},
      {"given UTF-8 keeps a UTF-16 mark", {0xFF, 0xFE, 'h'}, TEncoding::UTF8(), {L"\xFFFD\xFFFDh"}, 65001},
      {"empty", {}, nullptr, {}, CP_ACP},
      {"a bare mark", {0xFF, 0xFE}, nullptr, {}, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBytesStream stream(c.bytes);
    TStringList list;
    list.Add(L"old");
    list.LoadFromStream(stream, c.given);
    EXPECT_EQ(Items(list), c.items);
    // Must hold before the next line uses the pointer; ASSERT leaves the whole test, so later rows
    // are not run.
    ASSERT_NE(list.GetEncoding(), nullptr);
    EXPECT_EQ(list.GetEncoding()->GetCodePage(), c.codePage);
  }

  // Loading reads from the stream's position.
  TBytesStream stream({'s', 'k', 'i', 'p', 0xEF, 0xBB, 0xBF, 'o', 'k'});
  // Puts the reader just behind the word "skip". The mark is looked for at this position, not at
  // the start of the stream, and the four bytes before it must not show up in the items.
  stream.SetPosition(4);
  TStringList list;
  list.LoadFromStream(stream);
  EXPECT_EQ(Items(list), std::vector<std::wstring>{L"ok"});
}

TEST(StringList, SaveWritesTheMarkOfItsEncoding) {
  // The rows give the whole output, so they also fix the line break after the only item and its
  // width: two bytes in UTF-8 and ANSI, four in UTF-16. ANSI has no mark, so asking for one adds
  // nothing.
  struct {
    const char* what;
    const TEncoding* encoding;
    bool writeBOM;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"UTF-8", TEncoding::UTF8(), true, {0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9, '\r', '\n'}},
      {"UTF-8 without mark", TEncoding::UTF8(), false, {'h', 0xC3, 0xA9, '\r', '\n'}},
      {"UTF-16 LE", TEncoding::Unicode(), true, {0xFF, 0xFE, 'h', 0, 0xE9, 0, '\r', 0, '\n', 0}},
      {"UTF-16 BE", TEncoding::BigEndianUnicode(), true, {0xFE, 0xFF, 0, 'h', 0, 0xE9, 0, '\r', 0, '\n'}},
      {"ANSI by default", nullptr, true, {'h', 0xE9, '\r', '\n'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TStringList list;
    list.Add(L"h\x00E9");
    list.SetWriteBOM(c.writeBOM);
    TMemoryStream stream;
    list.SaveToStream(stream, c.encoding);
    EXPECT_EQ(stream.GetBytes(), c.bytes);
  }
}

TEST(StringList, FilesKeepTheirEncodingThroughLoadAndSave) {
  testsupport::TempDir dir;
  const std::wstring name = dir.File(L"list.txt");
  // A Cyrillic letter, the euro sign and a surrogate pair, so each encoding has to handle more
  // than ASCII. The text ends with a line break because GetText adds one, and the comparison below
  // is exact.
  const std::wstring text = L"\x0434\x20AC\xD83D\xDE00\r\nz\r\n";
  for (const TEncoding* encoding : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
    SCOPED_TRACE(encoding->GetCodePage());
    TStringList list;
    list.SetText(text);
    list.SaveToFile(name, encoding);
    TStringList loaded;
    // No encoding is named, so the mark written by SaveToFile is all that tells the list how to
    // read the file.
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.GetText(), text);
    EXPECT_EQ(loaded.GetEncoding()->GetCodePage(), encoding->GetCodePage());
    // Saving again without naming an encoding keeps the one found.
    loaded.Add(L"more");
    loaded.SaveToFile(name);
    TMemoryStream bytes;
    bytes.LoadFromFile(name);
    const std::vector<uint8_t> mark = encoding->GetPreamble();
    // Without enough bytes the comparison below would read past the end of the file's data.
    ASSERT_GE(bytes.GetSize(), static_cast<int64_t>(mark.size()));
    EXPECT_TRUE(std::equal(mark.begin(), mark.end(), bytes.GetBytes().begin()));
  }
  TStringList list;
  EXPECT_THROW(list.LoadFromFile(dir.File(L"missing.txt")), EFOpenError);
}

}  // namespace
