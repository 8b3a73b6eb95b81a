// Rows appended as a loader appends them (AppendChars, AppendWith: the text written straight
// into the last block) must be the rows Insert at the end makes, with the same widths, slots
// and stale-state mark, whatever state the last block is in: filling, full, sealed with rows
// to spare, holding rewritten rows in its second buffer, or gone; and an append that cannot
// have its memory must change nothing.
#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksAppend.h"
#include "RowBlocksModel.h"

namespace {

using rowmodel::ExpectRows;
using rowmodel::Freed;
using rowmodel::TCountedAttribute;
using rowmodel::TModelRow;

}  // namespace

TEST(RowBlocksAppend, AppendedRowsAreTheRowsInsertingAtTheEndMakes) {
  // Two stores get the same rows, one by Insert at its end and one by the loader's appends
  // (the characters given as bytes, as UTF-16 that fits one byte, as UTF-16 that does not, or
  // written by the caller), between deletions of the last rows, rewrites of them and marks of
  // stale states. Short rows fill blocks by count, long ones by text; some close a block with
  // rows to spare, which the next small row must not be written into.
  for (unsigned seed : {3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Freed = 0;
    int made = 0;
    {
      TRowBlocks inserted, appended;
      std::vector<TModelRow> model;
      auto text = [&] {
        const unsigned size = rng() % 40;
        const size_t n = size == 0 ? 2000 + rng() % 7000 : size < 4 ? 0 : rng() % 60;
        const unsigned mix = rng() % 6;  // ASCII, Latin-1 or wider
        std::wstring s;
        for (size_t k = 0; k < n; ++k)
          s += mix < 3 ? static_cast<wchar_t>(L'a' + rng() % 26)
               : mix < 5 ? static_cast<wchar_t>(rng() % 2 ? 0xA0 + rng() % 0x60 : L'b')
                         : static_cast<wchar_t>(rng() % 4 ? L'c' : 0x4E00 + rng() % 100);
        return s;
      };
      auto slot = [&]() -> uintptr_t {
        const unsigned r = rng() % 30;
        if (r == 0) {
          ++made;
          return reinterpret_cast<uintptr_t>(new TCountedAttribute);
        }
        // Mostly the same flags, as a file's lines have; now and then another break or a mark.
        return r < 24 ? TRowBlocks::kCR | TRowBlocks::kLF : (r % 8) | uintptr_t(r % 3) << TRowBlocks::kMarkShift;
      };
      int writes = 0, narrowBytes = 0, narrowed = 0;
      for (int step = 0; step < 4000; ++step) {
        const unsigned op = rng() % 100;
        if (op < 88 || model.empty()) {
          const std::wstring t = text();
          const uintptr_t s = slot();
          // The inserted store gets its own attribute: each store frees the ones it holds.
          uintptr_t twin = s;
          if (TRowBlocks::AttributeOf(s)) {
            ++made;
            twin = reinterpret_cast<uintptr_t>(new TCountedAttribute);
          }
          inserted.Insert(inserted.Count(), t, twin);
          const bool fits = FitsOneByte(t);
          const unsigned how = rng() % 3;
          if (fits && how == 0) {
            std::string bytes(t.size(), '\0');
            NarrowChars(t.data(), t.size(), bytes.data());
            appended.AppendChars(TRowChars{bytes.data(), bytes.size(), true}, s);
            ++narrowBytes;
          } else if (how == 1) {
            int calls = 0;
            appended.AppendWith(t.size(), fits, s, [&](char* To) {
              ++calls;
              if (fits)
                NarrowChars(t.data(), t.size(), To);
              else
                rowtext::CopyBytes(To, t.data(), 2 * t.size());
            });
            ASSERT_EQ(calls, 1) << "step " << step;
            ++writes;
          } else {
            appended.AppendChars(TRowChars{t.data(), t.size(), false}, s);
            narrowed += fits;
          }
          model.push_back({t, s});
        } else if (op < 93) {
          const int n = std::min(appended.Count(), 1 + static_cast<int>(rng() % 12));
          inserted.Delete(inserted.Count() - n, n);
          appended.Delete(appended.Count() - n, n);
          model.resize(model.size() - static_cast<size_t>(n));
        } else if (op < 97) {
          // A rewrite of one of the last rows, which may move its text to the block's second
          // buffer.
          const int at = appended.Count() - 1 - static_cast<int>(rng() % std::min(appended.Count(), 5));
          const std::wstring t = text() + text();
          inserted.SetText(at, t);
          appended.SetText(at, t);
          model[static_cast<size_t>(at)].Text = t;
        } else {
          const int from = static_cast<int>(rng() % static_cast<unsigned>(appended.Count()));
          inserted.MarkStylesStale(from);
          appended.MarkStylesStale(from);
        }
        ASSERT_EQ(appended.StaleStylesFrom(), inserted.StaleStylesFrom()) << "step " << step;
        if (step % 97 == 0 || step == 3999) {
          ASSERT_NO_FATAL_FAILURE(ExpectRows(appended, model)) << "step " << step;
          ASSERT_EQ(appended.BlockCount(), inserted.BlockCount()) << "step " << step;
          for (int r = 0; r < appended.Count(); ++r) {
            ASSERT_EQ(appended.IsOneByte(r), inserted.IsOneByte(r)) << "step " << step << ", row " << r;
            ASSERT_EQ(inserted.Text(r).Str(), appended.Text(r).Str()) << "step " << step << ", row " << r;
            if (!TRowBlocks::AttributeOf(appended.Slot(r))) {
              ASSERT_EQ(appended.Slot(r), inserted.Slot(r));
            }
          }
        }
      }
      EXPECT_GT(writes, 100);
      EXPECT_GT(narrowBytes, 100);
      EXPECT_GT(narrowed, 100);
      EXPECT_GT(appended.BlockCount(), 20u);
    }
    EXPECT_EQ(Freed, made);
  }
}

TEST(RowBlocksAppend, AnAppendThatCannotHaveItsMemoryChangesNothing) {
  // The row that opens a new block needs the block; the first row of a long text needs a
  // buffer of its size. Either failing must leave every row, the count and the index as they
  // were, and the store must take the row afterwards.
  const struct {
    const char* Name;
    size_t Len;  // of the failing row
    bool Narrow;
  } cases[] = {{"a short row opening a block", 5, true}, {"a long one-byte row", 20000, true},
               {"a long UTF-16 row", 9000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowBlocks rows;
    std::vector<TModelRow> model;
    for (int i = 0; i < TRowBlocks::kFillRows; ++i) {
      const std::string s = "line " + std::to_string(i);
      rows.AppendChars(TRowChars{s.data(), s.size(), true}, TRowBlocks::kLF);
      model.push_back({std::wstring(s.begin(), s.end()), TRowBlocks::kLF});
    }
    const std::wstring t(c.Len, c.Narrow ? L'q' : L'\u4e2d');
    auto write = [&](char* To) {
      if (c.Narrow)
        NarrowChars(t.data(), t.size(), To);
      else
        rowtext::CopyBytes(To, t.data(), 2 * t.size());
    };
    for (int fail = 0; fail < 4; ++fail) {
      rows.Memory().FailRequest(fail);
      try {
        rows.AppendWith(t.size(), c.Narrow, TRowBlocks::kLF, write);
        model.push_back({t, TRowBlocks::kLF});
      } catch (const std::bad_alloc&) {
      }
      rows.Memory().FailRequest(-1);
      ASSERT_NO_FATAL_FAILURE(ExpectRows(rows, model)) << "failing request " << fail;
    }
    rows.AppendWith(t.size(), c.Narrow, TRowBlocks::kLF, write);
    model.push_back({t, TRowBlocks::kLF});
    ASSERT_NO_FATAL_FAILURE(ExpectRows(rows, model));
  }
}

TEST(RowBlocksAppend, CopyBytesWritesExactlyItsRange) {
  // Lengths around every width the copy takes at once: the bytes before and after the target
  // keep their values, and the source is read only within its range (checked by the target).
  for (size_t n = 0; n <= 70; ++n) {
    SCOPED_TRACE(n);
    std::string from(n, '\0');
    for (size_t k = 0; k < n; ++k) from[k] = static_cast<char>('A' + k % 50);
    std::string to(n + 64, '#');
    rowtext::CopyBytes(to.data() + 32, from.data(), n);
    EXPECT_EQ(to.substr(0, 32), std::string(32, '#'));
    EXPECT_EQ(to.substr(32, n), from);
    EXPECT_EQ(to.substr(32 + n), std::string(32, '#'));
  }
}
