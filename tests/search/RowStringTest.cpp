// The texts rows share: every way of making one reads back its own characters, copies and
// moves keep them, the pieces they share live while any row holds them (also when the rows go
// on other threads), and the arena writes its pieces again only once no row holds them.
#include "search/RowString.h"
#include "search/AdvSearchTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

TRowString Slice(const std::wstring& Whole, size_t From, size_t N) {
  TRowString::TPiece* p = TRowString::TPiece::New(Whole.size());
  std::char_traits<wchar_t>::copy(p->Chars(), Whole.data(), Whole.size());
  TRowString s(p, From, N);
  p->Release();  // the slice is the only holder now
  return s;
}

TEST(RowString, EveryWayOfMakingOneReadsItsOwnText) {
  const std::wstring path = L"C:\\some folder\\a document.txt";
  TRowString assigned;
  assigned = std::wstring(L"assigned from a string");
  TRowString reassigned = L"first";
  reassigned = L"second, longer than the first";
  TRowString moved = Slice(path, 3, 11);
  TRowString movedFrom = L"moved away";
  TRowString target = std::move(movedFrom);
  TRowString selfCopy = L"kept";
  const TRowString& alias = selfCopy;
  selfCopy = alias;
  const struct {
    const char* Name;
    TRowString S;
    std::wstring Want;
  } cases[] = {
      {"empty", TRowString(), L""},
      {"from a string", TRowString(path), path},
      {"from characters", TRowString(L"abc"), L"abc"},
      {"null characters", TRowString(static_cast<const wchar_t*>(nullptr)), L""},
      {"empty string", TRowString(std::wstring()), L""},
      {"shared", TRowString::Shared(path), path},
      {"slice", Slice(path, 3, 11), path.substr(3, 11)},
      {"slice at the end", Slice(path, path.size() - 3, 3), L"txt"},
      {"empty slice", Slice(path, 5, 0), L""},
      {"assigned", assigned, L"assigned from a string"},
      {"reassigned", reassigned, L"second, longer than the first"},
      {"moved", moved, path.substr(3, 11)},
      {"move target", target, L"moved away"},
      {"moved from", movedFrom, L""},
      {"self copy", selfCopy, L"kept"},
      {"embedded zero", TRowString(std::wstring(L"a\0b", 3)), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.S.Str(), c.Want);
    EXPECT_EQ(c.S.size(), c.Want.size());
    EXPECT_EQ(c.S.empty(), c.Want.empty());
    EXPECT_TRUE(c.S == c.Want);
    EXPECT_EQ(std::wstring(c.S), c.Want);
    // Joined either side, with strings, characters and another row's text.
    EXPECT_EQ(c.S + L"|", c.Want + L"|");
    EXPECT_EQ(L"|" + c.S, L"|" + c.Want);
    EXPECT_EQ(std::wstring(L"<") + c.S + std::wstring(L">"), L"<" + c.Want + L">");
    EXPECT_EQ(c.S + c.S, c.Want + c.Want);
    const TRowString copy = c.S;
    EXPECT_TRUE(copy == c.S);
    EXPECT_EQ(copy.View(), c.Want);
    if (c.Want.size() >= 2) {
      EXPECT_EQ(c.S.substr(1), c.Want.substr(1));
      EXPECT_EQ(c.S[1], c.Want[1]);
      EXPECT_EQ(c.S.compare(1, 1, c.Want.substr(1, 1)), 0);
    }
  }
}

// Rows made on one thread and copied to others, each letting its copies go in its own order
// while the first reads the originals: the counts of holders stay right, no text is freed
// under a reader and none is lost.
TEST(RowString, SharedTextsLiveWhileAnyThreadHoldsThem) {
  TRowTextArena arena;
  std::vector<TRowString> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back(arena.Put(L"row " + std::to_wstring(i) + L" of the run"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&rows, t] {
      std::vector<TRowString> mine(rows.begin(), rows.end());
      std::mt19937 rng(static_cast<unsigned>(t));
      std::shuffle(mine.begin(), mine.end(), rng);
      while (!mine.empty()) mine.pop_back();
    });
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(rows[static_cast<size_t>(i)], L"row " + std::to_wstring(i) + L" of the run");
  for (std::thread& t : threads) t.join();
  // The originals went to another thread and were let go there: the last holder frees.
  std::thread([moved = std::move(rows)]() mutable { moved.clear(); }).join();
}

// A piece that rows still hold is never written again; one that every row let go of is, so a
// long run keeps using the same memory.
TEST(RowString, TheArenaWritesAgainOnlyWhatNoRowHolds) {
  TRowTextArena arena;
  std::vector<std::pair<int, TRowString>> kept;
  std::vector<const wchar_t*> firstPlaces;
  bool reused = false;
  for (int i = 0; i < 200000; ++i) {
    TRowString r = arena.Put(L"line " + std::to_wstring(i) + L" and some more text after it");
    if (i < 1000) firstPlaces.push_back(r.data());
    if (i >= 1000 && std::find(firstPlaces.begin(), firstPlaces.end(), r.data()) != firstPlaces.end()) reused = true;
    // None of the first thousand is kept: their piece is free for the rows after them.
    if (i >= 1000 && i % 1009 == 0) kept.emplace_back(i, std::move(r));
  }
  EXPECT_TRUE(reused);
  for (const auto& [i, r] : kept) ASSERT_EQ(r, L"line " + std::to_wstring(i) + L" and some more text after it");
}

// A batch emptied at once lets go of exactly the holds its rows had, a run of the same piece at
// a time, whatever the pieces' order: texts other holders keep stay readable, and a piece no one
// else holds is down to its one owner (the arena writes it again).
TEST(RowString, ABatchEmptiedAtOnceLetsGoOfExactlyItsRowsHolds) {
  const TRowString file = TRowString::Shared(L"C:\\folder\\doc.txt");
  TRowTextArena arena;
  std::vector<TAdvSearchItem> batch;
  std::vector<std::pair<int, TRowString>> kept;
  for (int i = 0; i < 3000; ++i) {
    TAdvSearchItem item;
    // Two files in turn for a while, texts in the arena's pieces, some rows without a match.
    item.sFile = i % 500 < 20 && i % 2 ? TRowString(L"other") : file;
    item.sText = arena.Put(L"row " + std::to_wstring(i));
    if (i % 3) item.wsMatch = TRowString::Adopt(item.sText.Piece(), item.sText.Offset(), 3);
    if (i % 3) item.sText.Piece()->Hold();
    if (i % 7 == 0) kept.emplace_back(i, item.sText);
    batch.push_back(std::move(item));
  }
  TRowString::TPiece* const firstPiece = batch.front().sText.Piece();
  ClearRows(batch);
  EXPECT_TRUE(batch.empty());
  EXPECT_TRUE(file.Piece()->HeldOnce()) << "the rows' holds on the file's text were let go of, each once";
  for (const auto& [i, r] : kept) ASSERT_EQ(r, L"row " + std::to_wstring(i));
  EXPECT_FALSE(firstPiece->HeldOnce()) << "the kept rows still hold the first piece";
  kept.clear();
  EXPECT_TRUE(firstPiece->HeldOnce()) << "only the arena holds it now";
}

}  // namespace
