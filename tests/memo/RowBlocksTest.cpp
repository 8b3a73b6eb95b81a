// The block storage of the line store's rows: blocks split as rows arrive in their middle and
// join as rows leave, rows keep their texts and slots through both, and every attribute is
// freed exactly once. The pool the blocks' buffers come from never hands out a piece that is too
// small or still in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"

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
  // Each live piece is filled with its own mark; a piece served too small or twice, or cut
  // back beyond what it gave up, would overwrite another's. Sizes cover the exact small classes, the classes an eighth of a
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
      // A piece may be cut back where it lies (only the piece cut last is); what it gives
      // back must serve later requests without touching what it keeps.
      if (rng() % 3 == 0) {
        const size_t was = bytes;
        if (memory.ShrinkLast(p, bytes, was / 2)) {
          ASSERT_GE(bytes, was / 2);
          ASSERT_LE(bytes, was);
        } else {
          ASSERT_EQ(bytes, was);
        }
      }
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

TEST(RowBlocks, OneByteAndWideRowsAgreeWithAPlainListAfterEveryStep) {
  // Rows of ASCII, of Latin-1 and with wider characters, mixed in every block. Writes that
  // bring a wider character into a one-byte row widen it; writes of narrow text into either
  // kind, insertions, deletions and swaps move rows between the two widths and between blocks,
  // whose rewriting (split, join, compaction) narrows rows again. Texts, lengths and slots are
  // compared with a plain list after every step.
  for (unsigned seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Freed = 0;
    int made = 0;
    {
      TRowBlocks rows;
      std::vector<std::wstring> model;
      std::vector<uintptr_t> slots;
      auto character = [&](unsigned kind) -> wchar_t {
        if (kind == 0) return static_cast<wchar_t>(L'a' + rng() % 26);
        if (kind == 1) return static_cast<wchar_t>(0x80 + rng() % 0x80);  // Latin-1, up to U+00FF
        return rng() % 2 ? static_cast<wchar_t>(0x100 + rng() % 64) : static_cast<wchar_t>(0x4E00 + rng() % 500);
      };
      auto text = [&] {
        const unsigned size = rng() % 100;
        const size_t n = size == 0 ? 3000 + rng() % 3000 : size < 15 ? 100 + rng() % 300 : rng() % 50;
        const unsigned mix = rng() % 10;  // most rows ASCII, some Latin-1, some wider
        std::wstring s;
        for (size_t k = 0; k < n; ++k) s += character(mix < 6 ? 0 : mix < 8 ? (rng() % 4 == 0) : (rng() % 8 == 0) * 2);
        return s;
      };
      auto slot = [&]() -> uintptr_t {
        if (rng() % 8 != 0) return rng() % 8;
        ++made;
        return reinterpret_cast<uintptr_t>(new TCountedAttribute);
      };
      for (int i = 0; i < 600; ++i) {
        model.push_back(text());
        slots.push_back(slot());
        rows.Append(model.back(), slots.back());
      }
      int widened = 0, narrowRows = 0, wideRows = 0;
      for (int step = 0; step < 2500; ++step) {
        const int n = rows.Count();
        const unsigned op = rng() % 12;
        const int at = n ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0;
        const size_t i = static_cast<size_t>(at);
        if (op < 3 || n == 0) {
          const int count = op == 0 ? 1 + static_cast<int>(rng() % 30) : 1;
          for (int k = 0; k < count; ++k) {
            model.insert(model.begin() + at, text());
            slots.insert(slots.begin() + at, slot());
            rows.Insert(at, model[i], slots[i]);
          }
        } else if (op < 5) {
          const int count = std::min(n - at, op == 3 ? 1 + static_cast<int>(rng() % 40) : 1);
          rows.Delete(at, count);
          model.erase(model.begin() + at, model.begin() + at + count);
          slots.erase(slots.begin() + at, slots.begin() + at + count);
        } else if (op < 9) {
          // Typing: a character added (a wider one now and then) or the row cut short; or a
          // new text.
          const bool wasOneByte = rows.IsOneByte(at);
          std::wstring t = model[i];
          if (op == 5)
            t.insert(rng() % (t.size() + 1), 1, character(rng() % 3));
          else if (op == 6)
            t.resize(t.size() / 2);
          else if (op == 7)
            t += character(2);
          else
            t = text();
          rows.SetText(at, t);
          model[i] = std::move(t);
          widened += wasOneByte && !rows.IsOneByte(at);
          // A one-byte row widens only for a wider character, and a UTF-16 row does not narrow
          // on a write.
          ASSERT_EQ(rows.IsOneByte(at), wasOneByte && FitsOneByte(model[i])) << "step " << step;
        } else if (op < 11) {
          const int b = static_cast<int>(rng() % static_cast<unsigned>(n));
          rows.Swap(at, b);
          std::swap(model[i], model[static_cast<size_t>(b)]);
          std::swap(slots[i], slots[static_cast<size_t>(b)]);
        } else {
          delete TRowBlocks::AttributeOf(rows.Slot(at));  // the old attribute is the caller's
          slots[i] = slot();
          rows.SetSlot(at, slots[i]);
        }
        ASSERT_EQ(rows.Count(), static_cast<int>(model.size())) << "step " << step;
        for (size_t r = 0; r < model.size(); ++r) {
          const int row = static_cast<int>(r);
          ASSERT_EQ(rows.Text(row), model[r]) << "step " << step << ", row " << r;
          ASSERT_EQ(rows.Length(row), model[r].size()) << "step " << step << ", row " << r;
          ASSERT_EQ(rows.Slot(row), slots[r]) << "step " << step << ", row " << r;
          ASSERT_TRUE(!rows.IsOneByte(row) || FitsOneByte(model[r])) << "step " << step << ", row " << r;
          (rows.IsOneByte(row) ? narrowRows : wideRows) += 1;
        }
      }
      // The stored characters, read in order as saving reads them, agree too.
      size_t r = 0;
      rows.ForEachChars(0, rows.Count(), [&](const TRowChars& c, uintptr_t) {
        std::wstring s;
        c.AppendTo(s);
        EXPECT_EQ(s, model[r]) << r;
        for (size_t k = 0; k < c.Len && k < 3; ++k) EXPECT_EQ(c[k], model[r][k]);
        ++r;
      });
      EXPECT_EQ(r, model.size());
      EXPECT_GT(widened, 20);
      EXPECT_GT(narrowRows, 0);
      EXPECT_GT(wideRows, 0);
    }
    EXPECT_EQ(Freed, made);
  }
}

TEST(RowBlocks, RowsBelowU0100AreKeptOneBytePerCharacter) {
  // The width is decided by the widest character wherever it stands (the check looks at
  // characters many at a time, so its edges are tried).
  struct TCase {
    size_t Length;
    size_t WidePlace;  // SIZE_MAX: none
    wchar_t Wide;
    bool OneByte;
  };
  const TCase cases[] = {
      {0, SIZE_MAX, 0, true},         {1, 0, 0xFF, true},    {1, 0, 0x100, false},
      {63, 62, 0x100, false},         {64, 63, 0xFFFF, false}, {65, 64, 0x4E2D, false},
      {200, 130, 0x0101, false},      {200, 130, 0xE9, true},  {5000, 4999, 0x2014, false},
      {5000, SIZE_MAX, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Length << " at " << c.WidePlace);
    std::wstring s(c.Length, L'q');
    if (c.WidePlace != SIZE_MAX) s[c.WidePlace] = c.Wide;
    EXPECT_EQ(FitsOneByte(s), c.OneByte);
    TRowBlocks rows;
    rows.Append(L"before", 0);
    rows.Append(s, 0);
    rows.Insert(1, s, 0);  // the general way, into the second buffer
    for (int r : {1, 2}) {
      EXPECT_EQ(rows.IsOneByte(r), c.OneByte);
      EXPECT_EQ(rows.Text(r), s);
    }
    EXPECT_EQ(rows.Text(0), L"before");
  }

  // Loaded text takes one byte per character: about half the memory of the same rows in
  // UTF-16 (the rows' records and the blocks' headers being the rest).
  auto stored = [](wchar_t Last) {
    TRowBlocks rows;
    for (int i = 0; i < 200000; ++i) rows.Append(std::wstring(59, L'a' + i % 26) + Last, TRowBlocks::kLF);
    return rows.StorageBytes();
  };
  EXPECT_LT(stored(0xE9), stored(0x100) * 65 / 100);
}

TEST(RowBlocks, AWriteThatCannotHaveItsMemoryLeavesTheRowAsItWas) {
  // A wider character written into a one-byte row needs a new place for the row's UTF-16
  // text; when the memory cannot be had, the row keeps its old text and width, the other rows
  // theirs, and the same write succeeds once memory is there.
  struct TCase {
    const char* Name;
    std::wstring Text;      // the new text of row 1
    bool bAppendedFirst;    // row 1 given a text in the second buffer before
  };
  const TCase cases[] = {
      {"wider character into a loaded row", std::wstring(300, L'x') + L'\x4E2D', false},
      {"wider character into an edited row", std::wstring(300, L'y') + L'\x0100', true},
      {"long one-byte text", std::wstring(9000, L'\xE9'), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowBlocks rows;
    std::vector<std::wstring> model;
    for (int i = 0; i < 50; ++i) {
      model.push_back(TextOf(i) + L"\xE9");
      rows.Append(model.back(), 0);
    }
    if (c.bAppendedFirst) {
      model[1] += L"more";
      rows.SetText(1, model[1]);
    }
    ASSERT_TRUE(rows.IsOneByte(1));
    rows.Memory().FailRequest(0);
    EXPECT_THROW(rows.SetText(1, c.Text), std::bad_alloc);
    rows.Memory().FailRequest(-1);
    EXPECT_TRUE(rows.IsOneByte(1));
    for (int i = 0; i < rows.Count(); ++i) ASSERT_EQ(rows.Text(i), model[static_cast<size_t>(i)]) << i;
    rows.SetText(1, c.Text);
    model[1] = c.Text;
    for (int i = 0; i < rows.Count(); ++i) ASSERT_EQ(rows.Text(i), model[static_cast<size_t>(i)]) << i;
  }
}

TEST(RowBlocks, RowsThatShareTheirFlagsCostTheirTextAndAFewBytes) {
  // Loaded rows mostly carry the same flags: they need no slot word of their own. Rows whose
  // flags differ from their neighbours' (a file of mixed breaks) pay for one.
  auto stored = [](auto SlotOf) {
    TRowBlocks rows;
    const std::wstring text(30, L'x');
    for (int i = 0; i < 1000000; ++i) rows.Append(text, SlotOf(i));
    for (int i = 0; i < rows.Count(); i += 9973) EXPECT_EQ(rows.Slot(i), SlotOf(i)) << i;
    return double(rows.StorageBytes()) / rows.Count() - 30;
  };
  const double same = stored([](int i) { return i == 0 ? 0 : TRowBlocks::kCR | TRowBlocks::kLF; });
  const double mixed = stored([](int i) { return i % 3 == 0 ? TRowBlocks::kLF : TRowBlocks::kCR | TRowBlocks::kLF; });
  EXPECT_LT(same, 12.0);  // a slot word per row would make it about 20
  EXPECT_GT(mixed, same + 6.0);
}

TEST(RowBlocks, ASlotThatCannotHaveItsArrayLeavesEveryRowAsItWas) {
  // The first row of a block to differ from its neighbours' shared flags needs the block's
  // slot array; when the memory cannot be had, the change raises before anything moved, and
  // succeeds once memory is there.
  struct TCase {
    const char* Name;
    int Op;  // 0: slot set; 1: row inserted with other flags; 2: rows of two blocks exchanged
  };
  const TCase cases[] = {{"attribute made for a row", 0}, {"row of another break inserted", 1},
                         {"rows exchanged across blocks", 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Freed = 0;
    {
      TRowBlocks rows;
      std::vector<std::wstring> model;
      std::vector<uintptr_t> slots;
      for (int i = 0; i < 3 * TRowBlocks::kMaxRows; ++i) {
        model.push_back(TextOf(i));
        slots.push_back(TRowBlocks::kLF);
        rows.Append(model.back(), slots.back());
      }
      // A row of the last block with an attribute of its own, for the exchange.
      auto* own = new TCountedAttribute;
      rows.SetSlot(rows.Count() - 1, reinterpret_cast<uintptr_t>(own));
      slots.back() = reinterpret_cast<uintptr_t>(own);
      auto attempt = [&] {
        if (c.Op == 0) {
          auto* a = new TCountedAttribute;
          try {
            rows.SetSlot(5, reinterpret_cast<uintptr_t>(a));
          } catch (...) {
            delete a;  // not taken over
            throw;
          }
          slots[5] = reinterpret_cast<uintptr_t>(a);
        } else if (c.Op == 1) {
          rows.Insert(5, L"new", TRowBlocks::kCR);
          model.insert(model.begin() + 5, L"new");
          slots.insert(slots.begin() + 5, TRowBlocks::kCR);
        } else {
          rows.Swap(5, rows.Count() - 1);
          std::swap(model[5], model.back());
          std::swap(slots[5], slots.back());
        }
      };
      rows.Memory().FailRequest(0);
      EXPECT_THROW(attempt(), std::bad_alloc);
      rows.Memory().FailRequest(-1);
      auto agree = [&] {
        ASSERT_EQ(rows.Count(), static_cast<int>(model.size()));
        for (int i = 0; i < rows.Count(); ++i) {
          ASSERT_EQ(rows.Text(i), model[static_cast<size_t>(i)]) << i;
          ASSERT_EQ(rows.Slot(i), slots[static_cast<size_t>(i)]) << i;
        }
      };
      agree();
      attempt();
      agree();
    }
    EXPECT_EQ(Freed, c.Op == 0 ? 3 : 1);  // the attribute not taken over freed by the test
  }
}

TEST(RowBlocks, AWalkFromARowFindsEveryAttributeBelowItAndNoneAbove) {
  // Attributes set at block edges, inside blocks and on the last row, with rows inserted and
  // removed so that blocks split and join: from any starting row the walk must meet exactly the
  // attributes at or below it, in order, whatever blocks it passes over.
  Freed = 0;
  {
    TRowBlocks rows;
    std::vector<uintptr_t> slots;
    const int n = 5 * TRowBlocks::kMaxRows + 7;
    for (int i = 0; i < n; ++i) {
      rows.Append(TextOf(i), TRowBlocks::kLF);
      slots.push_back(TRowBlocks::kLF);
    }
    const int kMax = TRowBlocks::kMaxRows;
    for (int at : {0, kMax - 1, kMax, 2 * kMax + 3, n - 1}) {
      auto* a = new TCountedAttribute;
      rows.SetSlot(at, reinterpret_cast<uintptr_t>(a));
      slots[static_cast<size_t>(at)] = reinterpret_cast<uintptr_t>(a);
    }
    rows.Insert(kMax / 2, L"inserted", TRowBlocks::kCR);
    slots.insert(slots.begin() + kMax / 2, TRowBlocks::kCR);
    std::vector<std::pair<int, uintptr_t>> want;
    for (int from : {0, 1, kMax - 1, kMax + 1, kMax + 2, 2 * kMax, n - 1, n, n + 10}) {
      SCOPED_TRACE(from);
      want.clear();
      for (int r = from; r < static_cast<int>(slots.size()); ++r)
        if (TRowBlocks::AttributeOf(slots[static_cast<size_t>(r)])) want.emplace_back(r, slots[static_cast<size_t>(r)]);
      std::vector<std::pair<int, uintptr_t>> got;
      rows.ForEachOwnSlot(from, [&](int Row, uintptr_t Slot) {
        EXPECT_EQ(Slot, slots[static_cast<size_t>(Row)]) << Row;
        if (TRowBlocks::AttributeOf(Slot)) got.emplace_back(Row, Slot);
      });
      EXPECT_EQ(got, want);
    }
  }
  EXPECT_EQ(Freed, 5);
}

TEST(RowBlocks, StatesMarkedStaleReadAsIfEveryAttributeBelowHadItsFlagCleared) {
  // The mark stands for the walk that cleared the valid flag of every attribute from a row
  // down. A model does that walk; after every step of a seeded mix of marks, written states,
  // rows inserted, deleted (freed or handed back), exchanged and given other slots, every row
  // must read as the model's, and every attribute handed back must carry the model's flag.
  std::mt19937 rng(20261215);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); };
  TRowBlocks rows;
  std::vector<bool> model;  // per row: its state reads as valid
  std::vector<std::unique_ptr<TAttribute>> taken;
  std::vector<bool> takenValid;
  auto fresh = [&](bool valid) {
    auto* a = new TAttribute;
    a->Style.SetValue(0, valid);
    return reinterpret_cast<uintptr_t>(a);
  };
  auto reads = [&](int r) {
    const TAttribute* a = TRowBlocks::AttributeOf(rows.Slot(r));
    return a && a->Style.GetValue(0) && !(r >= rows.StaleStylesFrom());
  };
  // A loaded document whose rows all carry attributes (change marks), some with valid states.
  const int start = 3 * TRowBlocks::kMaxRows + 5;
  for (int i = 0; i < start; ++i) {
    const bool valid = i % 3 != 0;
    rows.Append(TextOf(i), i % 50 == 7 ? TRowBlocks::kLF : fresh(valid));
    model.push_back(i % 50 != 7 && valid);
  }
  for (int step = 0; step < 3000; ++step) {
    const int n = rows.Count();
    const int op = pick(10);
    if (op <= 1) {
      const int at = pick(n + 1);
      uintptr_t slot = TRowBlocks::kCR | TRowBlocks::kLF;
      bool valid = false;
      if (!taken.empty() && pick(2)) {  // a row handed back earlier comes back elsewhere
        slot = reinterpret_cast<uintptr_t>(taken.back().release());
        valid = takenValid.back();
        taken.pop_back();
        takenValid.pop_back();
      } else if (pick(2)) {
        valid = pick(2) != 0;
        slot = fresh(valid);
      }
      rows.Insert(at, TextOf(step), slot);
      model.insert(model.begin() + at, valid);
    } else if (op == 2 && n > 1) {
      const int at = pick(n), count = 1 + pick(std::min(n - at, pick(8) == 0 ? 2 * TRowBlocks::kMaxRows : 3));
      const bool handBack = pick(2) != 0;
      for (int r = at; r < at + count; ++r) {
        if (!handBack) continue;
        if (TAttribute* a = TRowBlocks::AttributeOf(rows.Slot(r))) {
          taken.emplace_back(a);
          takenValid.push_back(model[static_cast<size_t>(r)]);
        }
      }
      rows.Delete(at, count, !handBack);
      model.erase(model.begin() + at, model.begin() + at + count);
    } else if (op == 3 && n > 1) {
      const int a = pick(n), b = pick(n);
      rows.Swap(a, b);
      const bool was = model[static_cast<size_t>(a)];
      model[static_cast<size_t>(a)] = model[static_cast<size_t>(b)];
      model[static_cast<size_t>(b)] = was;
    } else if (op == 4 && n > 0) {
      const int at = pick(n);
      if (TAttribute* old = TRowBlocks::AttributeOf(rows.Slot(at))) {
        taken.emplace_back(old);
        takenValid.push_back(model[static_cast<size_t>(at)]);
      }
      const bool valid = pick(2) != 0;
      rows.SetSlot(at, fresh(valid));
      model[static_cast<size_t>(at)] = valid;
    } else if (op <= 6) {
      const int from = pick(n + 3);
      rows.MarkStylesStale(from);
      for (int r = from; r < n; ++r) model[static_cast<size_t>(r)] = false;
    } else if (op <= 8 && n > 0) {
      // A valid state written into a row, as the store writes one.
      const int at = pick(n);
      if (at >= rows.StaleStylesFrom()) rows.SettleStyles();
      TAttribute* a = TRowBlocks::AttributeOf(rows.Slot(at));
      if (!a) {
        rows.SetSlot(at, fresh(false));
        a = TRowBlocks::AttributeOf(rows.Slot(at));
      }
      a->Style.SetValue(0, true);
      model[static_cast<size_t>(at)] = true;
    } else {
      rows.SettleStyles();
    }
    ASSERT_EQ(rows.Count(), static_cast<int>(model.size()));
    for (int r = 0; r < rows.Count(); ++r)
      ASSERT_EQ(reads(r), model[static_cast<size_t>(r)]) << "step " << step << " row " << r;
    for (size_t k = 0; k < taken.size(); ++k)
      ASSERT_EQ(taken[k]->Style.GetValue(0), takenValid[k]) << "step " << step;
  }
}
