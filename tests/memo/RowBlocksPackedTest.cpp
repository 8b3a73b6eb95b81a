// Blocks filled by appending keep their rows in a packed form (where each row's text ends) until
// their first change. Every kind of change of such a block, and of rows read out of it into
// other blocks, must leave the rows as a plain list has them; a change that needs memory for the
// block's records and cannot have it must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"
#include "RowBlocksModel.h"

namespace {

using rowmodel::ExpectRows;
using rowmodel::Freed;
using rowmodel::TCountedAttribute;
using rowmodel::TModelRow;

// Rows of every width and length parity, so that a UTF-16 row often starts after an odd number
// of one-byte characters and its place must be found at the next even byte.
std::wstring LoadedText(int i) {
  switch (i % 7) {
    case 0: return L"row " + std::to_wstring(i);
    case 1: return L"caf\u00e9 " + std::to_wstring(i);
    case 2: return L"\u4e2d" + std::to_wstring(i);
    case 3: return L"";
    case 4: return std::wstring(static_cast<size_t>(i % 5), L'x') + L"\u65e5";
    case 5: return L"odd" + std::wstring(static_cast<size_t>(i % 3), L'y');
    default: return L"\u00fcber";
  }
}

constexpr int kFill = TRowBlocks::kFillRows;
// After six full blocks of short rows come long ones, kLongPerBlock of which close a block.
constexpr int kLongFrom = 6 * kFill;
constexpr int kLongLength = 200;
constexpr int kLongPerBlock = static_cast<int>(TRowBlocks::kLoadBytes) / kLongLength;
constexpr int kRows = kLongFrom + 3 * kLongPerBlock + 5;

struct TCase {
  const char* Name;
  // Changes the rows, and after each step that returned the model the same way; run again
  // after a step raised, it must come to the same end.
  std::function<void(TRowBlocks&, std::vector<TModelRow>&)> Change;
};

int Made = 0;

TCountedAttribute* Own() {
  ++Made;
  return new TCountedAttribute;
}

}  // namespace

TEST(RowBlocksPacked, EveryChangeOfALoadedBlockAgreesWithAPlainList) {
  const uintptr_t lf = TRowBlocks::kLF;
  auto at = [](std::vector<TModelRow>& M, int Row) -> TModelRow& { return M[static_cast<size_t>(Row)]; };
  const TCase cases[] = {
      {"text written shorter", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.SetText(kFill + 5, L"s");
         at(M, kFill + 5).Text = L"s";
       }},
      {"text written longer and wider", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         const std::wstring t = std::wstring(300, L'w') + L"\u0100";
         R.SetText(kFill + 7, t);
         at(M, kFill + 7).Text = t;
       }},
      {"row inserted inside", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.Insert(2 * kFill + 3, L"new \u4e2d", lf);
         M.insert(M.begin() + 2 * kFill + 3, TModelRow{L"new \u4e2d", lf});
       }},
      {"rows deleted inside one block", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.Delete(kFill + 10, 20);
         M.erase(M.begin() + kFill + 10, M.begin() + kFill + 30);
       }},
      {"rows deleted across two blocks", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.Delete(2 * kFill - 4, 9);
         M.erase(M.begin() + 2 * kFill - 4, M.begin() + 2 * kFill + 5);
       }},
      {"whole blocks deleted", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.Delete(kFill, 2 * kFill);
         M.erase(M.begin() + kFill, M.begin() + 3 * kFill);
       }},
      {"rows exchanged inside a block", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.Swap(kFill + 1, kFill + 2);
         std::swap(at(M, kFill + 1), at(M, kFill + 2));
       }},
      {"rows exchanged across blocks", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.Swap(3, 4 * kFill + 4);
         std::swap(at(M, 3), at(M, 4 * kFill + 4));
       }},
      {"attribute given, then a row inserted beside it", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         // The slot array of a packed block holds its rows; inserting then grows both.
         TCountedAttribute* a = Own();
         try {
           R.SetSlot(kFill + 9, reinterpret_cast<uintptr_t>(a));
         } catch (...) {
           delete a;
           throw;
         }
         at(M, kFill + 9).Slot = reinterpret_cast<uintptr_t>(a);
         R.Insert(kFill + 9, L"beside", TRowBlocks::kCR);
         M.insert(M.begin() + kFill + 9, TModelRow{L"beside", TRowBlocks::kCR});
       }},
      {"rows replaced by a splice", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         const std::wstring t = L"spliced";
         R.Splice(kFill - 3, 7, {{TRowChars{t.data(), t.size(), false}, lf}});
         M.erase(M.begin() + kFill - 3, M.begin() + kFill + 4);
         M.insert(M.begin() + kFill - 3, TModelRow{t, lf});
       }},
      {"rows reordered", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         std::vector<int> order;
         for (int k = 2 * kFill - 1; k >= 0; --k) order.push_back(k);
         R.Reorder(kFill / 2, order);
         std::reverse(M.begin() + kFill / 2, M.begin() + kFill / 2 + 2 * kFill);
       }},
      {"last blocks deleted, rows appended after a packed one", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         R.Delete(5 * kFill, R.Count() - 5 * kFill);
         M.resize(5 * kFill);
         for (int k = 0; k < 3; ++k) {
           R.Append(L"appended " + std::to_wstring(k), lf);
           M.push_back({L"appended " + std::to_wstring(k), lf});
         }
       }},
      {"rows appended into a packed block that has room", [&](TRowBlocks& R, std::vector<TModelRow>& M) {
         // Row kRows - 1 is one of the long rows that close their block before it has
         // kFillRows rows; the blocks after it go, and an empty row fits its block still.
         R.Delete(kLongFrom + 2 * kLongPerBlock, R.Count() - kLongFrom - 2 * kLongPerBlock);
         M.resize(static_cast<size_t>(kLongFrom + 2 * kLongPerBlock));
         R.Append(L"", lf);
         M.push_back({L"", lf});
         R.Append(L"then \u4e2d", lf);
         M.push_back({L"then \u4e2d", lf});
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Freed = Made = 0;
    {
      TRowBlocks rows;
      std::vector<TModelRow> model;
      for (int i = 0; i < kRows; ++i) {
        model.push_back({i < kLongFrom ? LoadedText(i) : std::wstring(kLongLength, L'a' + i % 26), lf});
        rows.Append(model.back().Text, lf);
      }
      ASSERT_GE(rows.PackedBlockCount(), 5u);
      ExpectRows(rows, model);
      // First with no memory to be had: the change raises before anything moved, or needed
      // none and is done.
      rows.Memory().FailRequest(0);
      bool done = false;
      try {
        c.Change(rows, model);
        done = true;
      } catch (const std::bad_alloc&) {
      }
      rows.Memory().FailRequest(-1);
      ExpectRows(rows, model);
      if (!done) {
        c.Change(rows, model);
        ExpectRows(rows, model);
      }
      // Rows read in order, block by block, as saving reads them.
      size_t i = 0;
      rows.ForEach(0, rows.Count(), [&](std::wstring_view t, uintptr_t) {
        EXPECT_EQ(t, model[i].Text) << i;
        ++i;
      });
      EXPECT_EQ(i, model.size());
      for (int r = 0; r < rows.Count(); ++r) {
        ASSERT_EQ(rows.Length(r), model[static_cast<size_t>(r)].Text.size()) << r;
        ASSERT_EQ(rows.IsOneByte(r), FitsOneByte(model[static_cast<size_t>(r)].Text)) << r;
      }
    }
    EXPECT_EQ(Freed, Made);  // each attribute once, whether taken over or handed back
  }
}

TEST(RowBlocksPacked, OnlyBlocksWhoseTextsFollowEachOtherArePacked) {
  // A row written shorter in place while its block still fills leaves a gap the packed form
  // cannot hold, and rows whose flags differ need a slot array: such blocks keep records. A
  // row longer than the packed form can reach keeps them too. Their rows read right either way.
  struct TShape {
    const char* Name;
    int ShortenedRow;       // -1: none
    int OtherFlagsRow;      // -1: none
    size_t LongRow;         // characters of row 3 (0: as loaded)
    size_t Blocks, Packed;
  };
  // 3 * kFillRows rows fill three blocks, of which the last is still open (never packed).
  const TShape shapes[] = {
      {"as loaded", -1, -1, 0, 3, 2},
      {"a row written shorter while filling", 8, -1, 0, 3, 1},
      {"a row with other flags", -1, 20, 0, 3, 1},
      // Rows 0-2, the long row alone, then full blocks from row 4 on.
      {"a row beyond the packed reach", -1, -1, 40000, 5, 3},
  };
  for (const TShape& s : shapes) {
    SCOPED_TRACE(s.Name);
    TRowBlocks rows;
    std::vector<TModelRow> model;
    for (int i = 0; i < 3 * kFill; ++i) {
      std::wstring t = i == 3 && s.LongRow ? std::wstring(s.LongRow, L'L') : LoadedText(i);
      const uintptr_t slot = i == s.OtherFlagsRow ? TRowBlocks::kCR : TRowBlocks::kLF;
      model.push_back({t, slot});
      rows.Append(t, slot);
      if (i == s.ShortenedRow + 1 && s.ShortenedRow >= 0) {
        // The row before the last is the one shortened: its text no longer reaches the next.
        rows.SetText(s.ShortenedRow, L"");
        model[static_cast<size_t>(s.ShortenedRow)].Text.clear();
      }
    }
    EXPECT_EQ(rows.BlockCount(), s.Blocks);
    EXPECT_EQ(rows.PackedBlockCount(), s.Packed);
    ExpectRows(rows, model);
  }
}

TEST(RowBlocksPacked, LoadedRowsCostTheirTextAndAFewBytes) {
  // A loaded row costs its text, two bytes for its end, and its share of its block's header:
  // the row records of eight bytes (and spare ones) made a short row's overhead three times as
  // large.
  TRowBlocks rows;
  const std::wstring text(30, L'x');
  for (int i = 0; i < 1000000; ++i) rows.Append(text, TRowBlocks::kCR | TRowBlocks::kLF);
  const double overhead = double(rows.StorageBytes()) / rows.Count() - 30;
  EXPECT_LT(overhead, 5.0);
  EXPECT_EQ(rows.Text(rows.Count() / 2), text);
}
