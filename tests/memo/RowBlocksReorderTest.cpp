// Putting a run of rows in a new order at once: every row keeps its text, its width and its
// slot (attribute or flags), the rows around the run stay, the index finds every row afterwards,
// and a bad order or a failed allocation changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>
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

// Rows of assorted widths and lengths (some longer than a block's text budget), with flags that
// differ from row to row and an attribute every 17th row.
std::vector<TModelRow> Fill(TRowBlocks& Rows, int N) {
  std::vector<TModelRow> model;
  for (int i = 0; i < N; ++i) {
    std::wstring text = L"row " + std::to_wstring(i);
    if (i % 5 == 1) text += L" \u0416\u4E2D";  // a UTF-16 row
    if (i % 211 == 3) text.append(9000, L'x');  // larger than a loaded block's text
    if (i % 13 == 0) text.clear();
    const uintptr_t slot = i % 17 == 0 ? reinterpret_cast<uintptr_t>(new TCountedAttribute)
                                       : (i % 3 == 0 ? TRowBlocks::kCR | TRowBlocks::kLF : TRowBlocks::kLF);
    Rows.Append(text, slot);
    model.push_back({text, slot});
  }
  return model;
}


TEST(RowBlocksReorder, RowsTakeTheirNewPlacesWithTextAndSlot) {
  struct TCase {
    const char* Name;
    int Rows, From, N;
    int Kind;  // 0 reversed, 1 shuffled, 2 unchanged
  };
  const std::vector<TCase> cases = {
      {"whole store reversed", 1000, 0, 1000, 0},
      {"whole store shuffled", 1000, 0, 1000, 1},
      {"a run inside one block", 1000, 10, 20, 1},
      {"a run over many blocks, rows around it stay", 3000, 77, 2500, 1},
      {"the last rows", 500, 400, 100, 0},
      {"one row", 50, 20, 1, 2},
      {"already in order", 600, 0, 600, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int held = 0;
    {
      TRowBlocks rows;
      std::vector<TModelRow> model = Fill(rows, c.Rows);
      std::vector<int> order(static_cast<size_t>(c.N));
      std::iota(order.begin(), order.end(), 0);
      if (c.Kind == 0) std::reverse(order.begin(), order.end());
      if (c.Kind == 1) std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(c.Rows + c.From)));
      rows.Reorder(c.From, order);
      std::vector<TModelRow> want = model;
      for (int i = 0; i < c.N; ++i)
        want[static_cast<size_t>(c.From + i)] = model[static_cast<size_t>(c.From + order[static_cast<size_t>(i)])];
      ExpectRows(rows, want);
      // The store goes on working: edits after the reorder land where they should.
      rows.Insert(c.From, std::wstring(L"new"), TRowBlocks::kLF);
      want.insert(want.begin() + c.From, {L"new", TRowBlocks::kLF});
      rows.Delete(0, 1);
      want.erase(want.begin());
      rows.SetText(rows.Count() - 1, L"last \u4E2D");
      want.back().Text = L"last \u4E2D";
      ExpectRows(rows, want);
      for (const TModelRow& r : want) held += TRowBlocks::AttributeOf(r.Slot) ? 1 : 0;
      Freed = 0;
    }
    EXPECT_EQ(Freed, held) << "every attribute is freed once, with its row";
  }
}

TEST(RowBlocksReorder, ABadOrderOrMissingMemoryChangesNothing) {
  TRowBlocks rows;
  const std::vector<TModelRow> model = Fill(rows, 400);
  const std::vector<std::vector<int>> bad = {{0, 0, 1}, {0, 1, 3}, {-1, 0, 1}};
  for (const std::vector<int>& order : bad) {
    EXPECT_THROW(rows.Reorder(5, order), std::invalid_argument);
    ExpectRows(rows, model);
  }
  EXPECT_THROW(rows.Reorder(399, std::vector<int>{1, 0}), std::out_of_range);
  ExpectRows(rows, model);
  std::vector<int> reversed(300);
  std::iota(reversed.rbegin(), reversed.rend(), 0);
  // Each of the first allocations fails in turn.
  for (int n = 0; n < 12; ++n) {
    rows.Memory().FailRequest(n);
    EXPECT_THROW(rows.Reorder(50, reversed), std::bad_alloc) << n;
    rows.Memory().FailRequest(-1);
    ExpectRows(rows, model);
  }
}

}  // namespace

// A row whose tokenizer state went stale below the mark must not read as valid when the new
// order brings it above the mark.
TEST(RowBlocksReorder, AStaleStyleStaysStaleWhenItsRowMovesAboveTheMark) {
  TRowBlocks rows;
  for (int i = 0; i < 300; ++i) {
    auto* a = new TAttribute;
    a->Style.SetValue(0, true);
    rows.Append(L"row " + std::to_wstring(i), reinterpret_cast<uintptr_t>(a));
  }
  rows.MarkStylesStale(150);
  auto readsValid = [&](int r) {
    const TAttribute* a = TRowBlocks::AttributeOf(rows.Slot(r));
    return a && a->Style.GetValue(0) && r < rows.StaleStylesFrom();
  };
  std::vector<int> order(300);
  std::iota(order.begin(), order.end(), 0);
  std::reverse(order.begin(), order.end());
  rows.Reorder(0, order);
  for (int r = 0; r < 300; ++r) {
    const bool wasAboveMark = 299 - r < 150;
    if (!wasAboveMark) EXPECT_FALSE(readsValid(r)) << "row " << r << " came from row " << 299 - r;
  }
}
