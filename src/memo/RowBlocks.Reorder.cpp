// Putting a run of rows in a new order at once: the blocks that hold the run are written anew,
// rows in their new order, instead of moving the rows one exchange at a time (an exchange across
// two blocks copies both texts; a million of them dominate a sort). The rows keep their texts,
// widths and slot words (attribute or flags), so a row moved this way is the same row in a new
// place.
#include <cstring>
#include <new>
#include <stdexcept>

#include "memo/QvMemoStrings.h"
#include "memo/RowBlocks.h"
#include "memo/RowBlocksFill.h"

void TRowBlocks::Reorder(int From, const std::vector<int>& Order) {
  const int n = static_cast<int>(Order.size());
  if (n == 0) return;
  if (From < 0 || From > FCount || n > FCount - From) throw std::out_of_range("rows to reorder out of range");
  {
    std::vector<bool> seen(Order.size(), false);
    for (int v : Order) {
      if (v < 0 || v >= n || seen[static_cast<size_t>(v)]) throw std::invalid_argument("the new order is no permutation");
      seen[static_cast<size_t>(v)] = true;
    }
  }
  // A row from below the stale-styles mark may come above it, where its old flag would read as
  // valid: the flags below the mark go first.
  if (StaleStylesFrom() < From + n) SettleStyles();
  // The blocks that hold the run; their rows before and after it stay where they are.
  size_t first, last;
  int firstRow, lastRow;
  FindBlock(From, first, firstRow);
  FindBlock(From + n - 1, last, lastRow);
  // Where each row of those blocks lies now.
  struct TSource {
    const TBlock* Block;
    uint32_t Offset;
  };
  std::vector<TSource> where;
  for (size_t i = first; i <= last; ++i)
    for (uint32_t k = 0; k < FBlocks[i]->RowCount; ++k) where.push_back({FBlocks[i], k});
  const int head = From - firstRow;
  const int total = static_cast<int>(where.size());
  // The row that comes to place p of the blocks' rows.
  auto source = [&](int p) -> const TSource& {
    if (p < head || p >= head + n) return where[static_cast<size_t>(p)];
    return where[static_cast<size_t>(head + Order[static_cast<size_t>(p - head)])];
  };

  // The new blocks, filled as loading fills them; all made before anything changes, so that a
  // failed allocation leaves the old ones whole.
  std::vector<TBlock*> made = FillBlocks(first, last, total, [&](int p) {
    const TSource& s = source(p);
    return TNewRow{CharsOf(*s.Block, s.Block->Rows[s.Offset]), SlotAt(*s.Block, s.Offset)};
  });
  try {
    // Room for the new blocks' pointers, so that nothing below can fail.
    FBlocks.reserve(FBlocks.size() - (last - first + 1) + made.size());
  } catch (...) {
    // The new blocks own no attribute: the old rows still do.
    DropBlocks(made);
    throw;
  }
  // The attributes now belong to the new blocks' slots.
  for (size_t i = first; i <= last; ++i) FreeBlock(FBlocks[i], false);
  FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(first), FBlocks.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(first), made.begin(), made.end());
  Rebuild();
}

void TQvMemoStrings::ReorderRows(int First, const std::vector<int>& Order) {
  TMonitorGuard guard(FLock);
  NoteRowsChanged(First);
  FRows.Reorder(First, Order);
}
