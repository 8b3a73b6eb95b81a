/*
 * Checks the hash table and the hashed string list built for fast text lookups: which of several
 * equal entries is found, how letter case counts, and whether a lookup after a change sees the
 * current contents. The list tests fill a list, look up whole items or the part before "=", and
 * compare the index with a fixed number or with a plain scan of the same list. The last test
 * repeats such lookups from four threads after each change.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/QvIniFiles.h"

namespace {

// Items go in one by one at the end, so in an unsorted list the position in the braces is the
// index the tests expect.
void Fill(THashedStringList& list, const std::vector<std::wstring>& items) {
  for (const auto& s : items) list.Add(s);
}

// The index the lookups must give: the last item equal to S (A..Z folded without case).
int LastEqual(const THashedStringList& list, const std::wstring& S, bool byName) {
  // The case rule is read from the list at each call, so the result stays right after a change
  // that switches the rule. Adding 32 maps "A" to "a", while a letter such as U+00C4 stays as it
  // is.
  auto fold = [&](std::wstring t) {
    if (!list.GetCaseSensitive())
      for (wchar_t& c : t)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    return t;
  };
  int found = -1;
  for (int i = 0; i < list.GetCount(); ++i) {
    std::wstring item = list.Get(i);
    if (byName) {
      const size_t eq = item.find(L'=');
      // An item without "=" has no name and is skipped; "=v" has the empty name, which an empty
      // probe finds.
      if (eq == std::wstring::npos) continue;
      item.resize(eq);
    }
    if (fold(item) == fold(S)) found = i;
  }
  return found;
}

}  // namespace

TEST(StringHash, EntriesOfOneBucketAreFoundNewestFirst) {
  // One bucket: every key collides, so the chain order decides what is found.
  TStringHash hash(1);
  hash.Add(L"a", 1);
  hash.Add(L"b", 2);
  hash.Add(L"a", 3);
  EXPECT_EQ(hash.ValueOf(L"a"), 3);
  EXPECT_EQ(hash.ValueOf(L"b"), 2);
  EXPECT_EQ(hash.ValueOf(L"A"), -1);
  // Modify changes just the newest "a", from 3 to 4. The older entry keeps its 1, which the lookup
  // after Remove shows.
  EXPECT_TRUE(hash.Modify(L"a", 4));
  EXPECT_EQ(hash.ValueOf(L"a"), 4);
  hash.Remove(L"a");  // the newest goes, the older entry shows again
  EXPECT_EQ(hash.ValueOf(L"a"), 1);
  EXPECT_FALSE(hash.Modify(L"zz", 1));
  hash.Clear();
  EXPECT_EQ(hash.ValueOf(L"b"), -1);
  hash.Add(L"b", 5);  // usable after Clear
  EXPECT_EQ(hash.ValueOf(L"b"), 5);
}

TEST(StringHash, PValueOfMatchesTheProbeInPlace) {
  TStringHash hash(256);
  hash.Add(L"int", 7);
  hash.Add(L"", 9);
  const std::wstring text = L"Integer";
  // The length limits the probe to "Int", so the text needs no terminator there. It equals the
  // stored "int" only while the last argument, the case rule, is false.
  EXPECT_EQ(hash.PValueOf(text.data(), 3, false), 7);
  EXPECT_EQ(hash.PValueOf(text.data(), 3, true), -1);
  EXPECT_EQ(hash.PValueOf(text.data(), 4, false), -1);
  EXPECT_EQ(hash.PValueOf(text.data(), 0, true), 9);
  // A null text gives -1 although the empty key is stored; a valid pointer with length 0 finds
  // that key.
  EXPECT_EQ(hash.PValueOf(nullptr, 0, true), -1);
}

TEST(HashedStringList, LookupsWithAndWithoutCase) {
  // Both lookups run on the same probe: indexOf is for the whole item, indexOfName for the part
  // before "=". With "key" and "key=1" in the list, the probe "key" gives 0 and 1.
  struct Case {
    const char* what;
    std::vector<std::wstring> items;
    bool caseSensitive;
    std::wstring probe;
    int indexOf;
    int indexOfName;
  };
  const std::vector<Case> cases = {
      {"the last of equal strings", {L"abc", L"x", L"y", L"abc"}, false, L"abc", 3, -1},
      {"A..Z folded", {L"abc"}, false, L"ABC", 0, -1},
      {"only A..Z folded", {L"\u00E4"}, false, L"\u00C4", -1, -1},
      {"with case", {L"abc"}, true, L"ABC", -1, -1},
      {"with case, same case", {L"abc", L"ABC"}, true, L"ABC", 1, -1},
      {"name of key=1, bare key ignored", {L"key", L"key=1", L"key2=x"}, false, L"key", 0, 1},
      {"name without case", {L"Key=1"}, false, L"KEY", -1, 0},
      {"name with case", {L"Key=1"}, true, L"KEY", -1, -1},
      {"last of equal names", {L"k=1", L"k=2"}, false, L"k", -1, 1},
      {"empty name", {L"=v"}, false, L"", -1, 0},
      {"empty item", {L"a", L""}, false, L"", 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THashedStringList list;
    list.SetCaseSensitive(c.caseSensitive);
    Fill(list, c.items);
    EXPECT_EQ(list.IndexOf(c.probe), c.indexOf);
    EXPECT_EQ(list.IndexOfName(c.probe), c.indexOfName);
  }
}

TEST(HashedStringList, PIndexOfLooksAtPartOfAText) {
  const std::wstring text = L"Integer";
  struct Case {
    bool caseSensitive;
    int len;
    int expected;
  };
  // Lengths 3, 7 and 0 probe "Int", "Integer" and the empty text, found at 1, 2 and 0 without
  // case. With case, "Int" is not found.
  for (const Case& c : {Case{false, 3, 1}, Case{true, 3, -1}, Case{false, 7, 2}, Case{false, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "case " << c.caseSensitive << " len " << c.len);
    THashedStringList list;
    list.SetCaseSensitive(c.caseSensitive);
    Fill(list, {L"", L"int", L"integer"});
    EXPECT_EQ(list.PIndexOf(text.data(), c.len), c.expected);
  }
}

// After any kind of change the next lookup must see the list as it is now.
TEST(HashedStringList, EveryChangeIsSeenByTheNextLookup) {
  struct Change {
    const char* what;
    std::function<void(THashedStringList&)> apply;
  };
  const std::vector<Change> changes = {
      {"Add", [](THashedStringList& l) { l.Add(L"new=1"); }},
      {"Insert at 0", [](THashedStringList& l) { l.Insert(0, L"first=0"); }},
      {"Delete", [](THashedStringList& l) { l.Delete(1); }},
      {"Put", [](THashedStringList& l) { l.Put(0, L"other=2"); }},
      {"Exchange", [](THashedStringList& l) { l.Exchange(0, 2); }},
      {"Move", [](THashedStringList& l) { l.Move(0, 3); }},
      {"Sort", [](THashedStringList& l) { l.Sort(); }},
      {"Sorted", [](THashedStringList& l) { l.SetSorted(true); }},
      {"Clear", [](THashedStringList& l) { l.Clear(); }},
      {"case rule on", [](THashedStringList& l) { l.SetCaseSensitive(true); }},
      {"inside an update bracket", [](THashedStringList& l) {
         // No lookup happens inside the bracket, so what counts is the list after EndUpdate:
         // "Alpha=1", "gamma", "delta=4", "late=9".
         l.BeginUpdate();
         l.Delete(0);
         l.Add(L"late=9");
         l.EndUpdate();
       }},
  };
  // The probes include items from before and after the changes, so both lost and new entries show.
  // "ALPHA=1" is at 1 at first and must give -1 once case counts.
  const std::vector<std::wstring> probes = {L"beta=2", L"Alpha=1", L"new=1", L"first=0", L"other=2",
                                            L"late=9", L"ALPHA=1", L"gamma"};
  const std::vector<std::wstring> names = {L"alpha", L"beta", L"new", L"first", L"other", L"late", L"ALPHA"};
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    THashedStringList list;
    // Four items are needed at least: Move goes to index 3.
    Fill(list, {L"beta=2", L"Alpha=1", L"gamma", L"delta=4"});
    // Lookups first, so that stale tables exist.
    for (const auto& p : probes) list.IndexOf(p);
    for (const auto& n : names) list.IndexOfName(n);
    change.apply(list);
    for (const auto& p : probes) EXPECT_EQ(list.IndexOf(p), LastEqual(list, p, false)) << "IndexOf";
    for (const auto& n : names) EXPECT_EQ(list.IndexOfName(n), LastEqual(list, n, true)) << "IndexOfName";
  }
}

TEST(HashedStringList, OwnsTheObjectsOfItsItemsWhenAsked) {
  // TQvMemIniFile keeps one hashed list per section as the owned object of another.
  THashedStringList sections(true);
  // The outer list, constructed with true, takes over this object. The test must neither delete it
  // nor use the pointer after Delete(0).
  auto* lines = new THashedStringList;
  lines->Add(L"k=v");
  sections.AddObject(L"Section", lines);
  EXPECT_EQ(sections.IndexOf(L"SECTION"), 0);
  EXPECT_EQ(static_cast<THashedStringList*>(sections.GetObject(0))->IndexOfName(L"K"), 0);
  sections.Delete(0);  // frees the section list
  EXPECT_EQ(sections.IndexOf(L"Section"), -1);
}

// The painter and the tokenizer test words against the same group from two threads; the first
// lookups after a change rebuild the tables while others look up.
TEST(HashedStringList, LookupsFromSeveralThreadsAfterAChange) {
  THashedStringList list;
  for (int i = 0; i < 2000; ++i) list.Add(L"word" + std::to_wstring(i) + L"=x");
  for (int round = 0; round < 20; ++round) {
    // The name stays "word0", so the expected index of each word is still its number; only the
    // text after "=" differs from round to round.
    list.Put(0, L"word0=" + std::to_wstring(round));  // the tables become invalid
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&list, &wrong, t] {
        // The threads start at 0 to 3 and step by 7, so they look up different items at the same
        // time. Only the first one reaches the changed item 0.
        for (int i = t; i < 2000; i += 7) {
          const std::wstring word = L"WORD" + std::to_wstring(i);
          if (list.IndexOfName(word) != i) ++wrong;
          // The whole item is probed here, so at index 0 a table from the round before would miss
          // the new value.
          if (list.PIndexOf(list.Get(i).data(), static_cast<int>(list.Get(i).size())) != i) ++wrong;
        }
      });
    // The threads hold references to the list and to this round's counter, so all must end before
    // the counter is read and the next Put changes the list.
    for (auto& th : threads) th.join();
    ASSERT_EQ(wrong.load(), 0) << "round " << round;
  }
}
