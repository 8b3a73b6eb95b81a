// Putting a run of rows in a new order at once: the blocks that hold the run are written anew,
// rows in their new order, instead of moving the rows one exchange at a time (an exchange across
// two blocks copies both texts; a million of them dominate a sort). The rows keep their texts,
// widths and slot words (attribute or flags), so a row moved this way is the same row in a new
// place.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "memo/store/QvMemoStrings.h"
#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksFill.h"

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
  // The first row of each of those blocks, and the end of the last: a row's place now is
  // found by a search among them (a list of every row's place would be one more large piece
  // of fresh memory for a million rows).
  struct TSource {
    const TBlock* Block;
    uint32_t Offset;
  };
  std::vector<int> starts;
  starts.reserve(last - first + 2);
  int total = 0;
  for (size_t i = first; i <= last; ++i) {
    starts.push_back(total);
    total += static_cast<int>(FBlocks[i]->RowCount);
  }
  starts.push_back(total);
  const int head = From - firstRow;
  // The row that comes to place p of the blocks' rows.
  auto sourceOf = [&](int p) -> TSource {
    if (p >= head && p < head + n) p = head + Order[static_cast<size_t>(p - head)];
    const size_t b = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), p) - starts.begin()) - 1;
    return {FBlocks[first + b], static_cast<uint32_t>(p - starts[b])};
  };
  // The same for places asked in order (a place may be asked again right after): the rows
  // ahead are looked up early and their records and texts fetched into the cache while the
  // rows before them are copied, since the rows come from all over the old blocks.
  constexpr int kAhead = 16, kRing = 32;
  TSource ring[kRing];
  int looked = 0;
  auto source = [&](int p) -> const TSource& {
    for (const int until = std::min(p + kAhead, total - 1); looked <= until; ++looked) {
      const TSource s = sourceOf(looked);
      ring[looked % kRing] = s;
      // A loaded block keeps its row ends packed, without records.
      if (s.Block->Ends)
        __builtin_prefetch(&s.Block->Ends[s.Offset]);
      else
        __builtin_prefetch(&s.Block->Rows[s.Offset]);
    }
    if (p + kAhead / 2 < looked) {
      const TSource& t = ring[(p + kAhead / 2) % kRing];
      __builtin_prefetch(CharsAt(*t.Block, t.Offset).Data);
    }
    return ring[p % kRing];
  };

  // The new blocks, filled as loading fills them; all made before anything changes, so that a
  // failed allocation leaves the old ones whole.
  TFill fill = FillBlocks(first, last, total, [&](int p) {
    const TSource& s = source(p);
    return TNewRow{CharsAt(*s.Block, s.Offset), SlotAt(*s.Block, s.Offset)};
  }, false);
  try {
    // Room for the new blocks' pointers, so that nothing below can fail.
    FBlocks.reserve(FBlocks.size() - (last - first + 1) + fill.Made.size());
  } catch (...) {
    // The new blocks own no attribute: the old rows still do.
    DropBlocks(fill);
    throw;
  }
  const std::vector<TBlock*>& made = fill.Made;
  // The attributes now belong to the new blocks' slots.
  FreeReplaced(first, last, fill);
  FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(first), FBlocks.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(first), made.begin(), made.end());
  Reindex(first, last - first + 1, made.size());
}

void TQvMemoStrings::ReorderRows(int First, const std::vector<int>& Order) {
  TMonitorGuard guard(FLock);
  NoteRowsChanged(First);
  FRows.Reorder(First, Order);
}
