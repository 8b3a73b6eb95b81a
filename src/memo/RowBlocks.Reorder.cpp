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
#include "memo/RowBlocksText.h"

using rowtext::AlignFor;
using rowtext::BytesFor;
using rowtext::StoreChars;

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
  auto narrowed = [](const TRowChars& c) { return c.Narrow || FitsOneByte(c.Wide()); };

  // The new blocks, filled as loading fills them; all made before anything changes, so that a
  // failed allocation leaves the old ones whole.
  std::vector<TBlock*> made;
  TRowChars chars[kFillRows];
  bool narrows[kFillRows];
  try {
    made.reserve(static_cast<size_t>(total / kFillRows + 2));
    for (int p = 0; p < total;) {
      // The rows this block takes (their characters and widths kept for the copy below), and
      // its text's size with the widths the rows will have.
      int end = p;
      size_t size = 0;
      while (end < total && end - p < kFillRows) {
        const TSource& s = source(end);
        const TRowChars c = CharsAt(*s.Block, s.Offset);
        const bool narrow = narrowed(c);
        const size_t next = AlignFor(size, narrow) + BytesFor(c.Len, narrow);
        if (end > p && next > kLoadBytes) break;
        chars[static_cast<size_t>(end - p)] = c;
        narrows[static_cast<size_t>(end - p)] = narrow;
        size = next;
        ++end;
      }
      const uint32_t count = static_cast<uint32_t>(end - p);
      TBlock* b = NewBlock(count + kSpareRows, size);
      made.push_back(b);
      // The rows share one slot word when they all hold the same flags and no attribute.
      const uintptr_t common = SlotAt(*source(p).Block, source(p).Offset);
      bool shared = AttributeOf(common) == nullptr;
      for (int q = p + 1; q < end && shared; ++q) shared = SlotAt(*source(q).Block, source(q).Offset) == common;
      if (shared) {
        b->Common = common;
      } else {
        MakeSlots(*b);
        uintptr_t* slots = b->Slots.load(std::memory_order_relaxed);
        for (int q = p; q < end; ++q) slots[q - p] = SlotAt(*source(q).Block, source(q).Offset);
      }
      size_t at = 0;
      for (int q = p; q < end; ++q) {
        const TRowChars& c = chars[static_cast<size_t>(q - p)];
        const bool narrow = narrows[static_cast<size_t>(q - p)];
        at = AlignFor(at, narrow);
        StoreChars(b->Text + at, c, narrow);
        b->Rows[q - p] = {static_cast<uint32_t>(at), static_cast<uint32_t>(c.Len) | (narrow ? kNarrow : 0)};
        at += BytesFor(c.Len, narrow);
      }
      b->RowCount = count;
      b->TextUsed = at;
      b->Live = at;
      p = end;
    }
    // Room for the new blocks' pointers, so that nothing below can fail.
    FBlocks.reserve(FBlocks.size() - (last - first + 1) + made.size());
  } catch (...) {
    // The new blocks own no attribute: the old rows still do.
    for (TBlock* b : made) {
      b->RowCount = 0;
      FreeBlock(b, false);
    }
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
