// The block storage of the line store's rows: blocks split as rows arrive in their middle and
// join as rows leave, rows keep their texts and slots through both, and every attribute is
// freed exactly once. The pool the blocks' buffers come from never hands out a piece that is too
// small or still in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "memo/QvMemoTypes.h"
#include "memo/RowBlocks.h"

namespace {

int Freed = 0;

class TCountedAttribute : public TAttribute {
 public:
  ~TCountedAttribute() override { ++Freed; }
};

std::wstring TextOf(int i) { return L"row " + std::to_wstring(i); }

}  // namespace

TEST(RowBlocks, BlocksSplitAndJoinWhileRowsKeepTheirPlaces) {
  Freed = 0;
  int made = 0;
  {
    TRowBlocks rows;
    std::vector<std::wstring> model;
    // Rows inserted in the middle of one block make it split again and again.
    for (int i = 0; i < 5 * TRowBlocks::kMaxRows; ++i) {
      const int at = static_cast<int>(model.size() / 2);
      const bool withAttribute = i % 100 == 0;
      made += withAttribute ? 1 : 0;
      rows.Insert(at, TextOf(i),
                  withAttribute ? reinterpret_cast<uintptr_t>(new TCountedAttribute) : TRowBlocks::kLF);
      model.insert(model.begin() + at, TextOf(i));
    }
    EXPECT_GE(rows.BlockCount(), 5u);
    ASSERT_EQ(rows.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < rows.Count(); ++i) ASSERT_EQ(rows.Text(i), model[static_cast<size_t>(i)]) << i;

    // Rows taken out of the middle make the blocks there join their neighbours.
    const size_t before = rows.BlockCount();
    while (rows.Count() > TRowBlocks::kMaxRows / 2) {
      const int at = rows.Count() / 3;
      const int n = std::min(37, rows.Count() - at);
      rows.Delete(at, n);
      model.erase(model.begin() + at, model.begin() + at + n);
    }
    EXPECT_LT(rows.BlockCount(), before);
    EXPECT_LE(rows.BlockCount(), 2u);
    ASSERT_EQ(rows.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < rows.Count(); ++i) ASSERT_EQ(rows.Text(i), model[static_cast<size_t>(i)]) << i;

    // Texts that grow and shrink in place stay right, across blocks too.
    rows.SetText(0, std::wstring(5000, L'x'));
    rows.SetText(1, L"");
    rows.Swap(0, rows.Count() - 1);
    EXPECT_EQ(rows.Text(rows.Count() - 1), std::wstring(5000, L'x'));
    EXPECT_EQ(rows.Text(0), model.back());
    EXPECT_EQ(rows.Text(1), L"");
  }
  EXPECT_EQ(Freed, made);  // each attribute once, whether its row was deleted or left to the end
}

TEST(RowBlocks, EditsOfLoadedBlocksAgreeWithAPlainList) {
  // Blocks filled by appending (as loading fills them) are exact until the first edit; edits
  // then grow their row arrays and second buffers, rewrite them when they fill, and split and
  // join them. Rows far longer than a block take the pool's way for large pieces.
  for (unsigned seed : {3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Freed = 0;
    int made = 0;
    {
      TRowBlocks rows;
      std::vector<std::wstring> model;
      auto text = [&] {
        const unsigned kind = rng() % 200;
        const size_t n = kind == 0 ? 33000 + rng() % 8000 : kind < 20 ? 200 + rng() % 800 : rng() % 40;
        return std::wstring(n, static_cast<wchar_t>(L'a' + rng() % 26)) + std::to_wstring(rng() % 1000);
      };
      for (int i = 0; i < 3000; ++i) {
        model.push_back(text());
        rows.Append(model.back(), TRowBlocks::kLF);
      }
      bool split = false, joined = false;
      for (int step = 0; step < 4000; ++step) {
        const size_t blocks = rows.BlockCount();
        // Phases that grow the store (runs inserted at one place split blocks) and shrink it
        // (runs deleted across block edges leave small blocks that join their neighbours).
        const bool growing = (step / 1000) % 2 == 0;
        const int n = rows.Count();
        const unsigned op = rng() % 10;
        const int at = n ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0;
        if (op < 3 || (op == 3 && growing) || n == 0) {
          const int count = op == 3 ? 1 + static_cast<int>(rng() % 20) : 1;
          for (int k = 0; k < count; ++k) {
            const bool withAttribute = rng() % 8 == 0;
            made += withAttribute ? 1 : 0;
            model.insert(model.begin() + at, text());
            rows.Insert(at, model[static_cast<size_t>(at)],
                        withAttribute ? reinterpret_cast<uintptr_t>(new TCountedAttribute) : TRowBlocks::kCR);
          }
        } else if (op < 6) {
          const int count = std::min(n - at, op == 3 ? 1 + static_cast<int>(rng() % 40) : 1);
          rows.Delete(at, count);
          model.erase(model.begin() + at, model.begin() + at + count);
        } else if (op < 9) {
          // A row grown from its own text, as typing grows it.
          std::wstring t = op == 8 ? std::wstring(rows.Text(at)) + L"x" : text();
          rows.SetText(at, t);
          model[static_cast<size_t>(at)] = std::move(t);
        } else {
          const int b = static_cast<int>(rng() % static_cast<unsigned>(n));
          rows.Swap(at, b);
          std::swap(model[static_cast<size_t>(at)], model[static_cast<size_t>(b)]);
        }
        ASSERT_EQ(rows.Count(), static_cast<int>(model.size())) << "step " << step;
        split |= rows.BlockCount() > blocks;
        joined |= rows.BlockCount() < blocks;
        if (step % 100 == 0 || step > 3950) {
          for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(rows.Text(static_cast<int>(i)), model[i]) << "step " << step << ", row " << i;
        }
      }
      // Every row read in order, block by block, as saving reads them.
      size_t i = 0;
      rows.ForEach(0, rows.Count(), [&](std::wstring_view t, uintptr_t) { EXPECT_EQ(t, model[i++]); });
      EXPECT_EQ(i, model.size());
      EXPECT_TRUE(split);
      EXPECT_TRUE(joined);
    }
    EXPECT_EQ(Freed, made);
  }
}

TEST(BlockMemory, PiecesAreLargeEnoughAndNeverShared) {
  // Each live piece is filled with its own mark; a piece served too small or twice would
  // overwrite another's. Sizes cover the exact small classes, the classes an eighth of a
  // power of two wide, the largest pooled size and the heap's large pieces.
  TBlockMemory memory;
  std::mt19937 rng(5);
  struct TPiece {
    unsigned char* P;
    size_t Bytes;
    unsigned char Mark;
  };
  std::vector<TPiece> live;
  const size_t sizes[] = {1, 16, 17, 100, 240, 250, 1536, 2048, 2049, 5000, TBlockMemory::kLargest,
                          TBlockMemory::kLargest + 1, 70000};
  auto check = [](const TPiece& p) {
    for (size_t k = 0; k < p.Bytes; ++k)
      if (p.P[k] != p.Mark) return false;
    return true;
  };
  for (int step = 0; step < 2000; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      size_t asked = sizes[rng() % std::size(sizes)] + (rng() % 4 == 0 ? rng() % 64 : 0);
      size_t bytes = asked;
      auto* p = static_cast<unsigned char*>(memory.Get(bytes));
      ASSERT_GE(bytes, asked);
      ASSERT_EQ(bytes % TBlockMemory::kUnit, 0u);
      ASSERT_LE(bytes, asked + asked * 17 / 64 + TBlockMemory::kUnit);  // a quarter more at most
      const auto mark = static_cast<unsigned char>(step);
      std::memset(p, mark, bytes);
      live.push_back({p, bytes, mark});
    } else {
      const size_t k = rng() % live.size();
      ASSERT_TRUE(check(live[k])) << "step " << step;
      memory.Put(live[k].P, live[k].Bytes);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  for (const TPiece& p : live) ASSERT_TRUE(check(p));
  // Pieces given back serve the next request of their size.
  size_t bytes = 3000;
  void* p = memory.Get(bytes);
  memory.Put(p, bytes);
  size_t again = 3000;
  EXPECT_EQ(memory.Get(again), p);
  memory.Put(p, again);
  for (const TPiece& piece : live)
    if (piece.Bytes > TBlockMemory::kLargest) memory.Put(piece.P, piece.Bytes);
  memory.Release();
  EXPECT_EQ(memory.HeldBytes(), 0u);
}
