// Replacing a run of rows by other rows in one pass: the blocks that hold the run are written
// anew, filled as loading fills them, instead of inserting and deleting the rows one at a time
// (every insertion into a full block splits it and renumbers the index, which a rewrap of a
// large document of long lines does hundreds of thousands of times). A new row's characters may
// lie in the rows being replaced: the old blocks go only once the new ones are made. A new block
// whose rows lie in an old block's buffer just as it would lay them out takes that buffer over.
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksFill.h"
#include "memo/store/RowBlocksText.h"

TRowBlocks::TBufferStarts::TBufferStarts(const std::vector<TBlock*>& Blocks, size_t First, size_t Last) {
  if (First > Last || Last >= Blocks.size()) return;
  FStarts.reserve(Last - First + 1);
  for (size_t i = First; i <= Last; ++i)
    if (Blocks[i]->Text) FStarts.push_back({Blocks[i]->Text, Blocks[i], false});
  std::sort(FStarts.begin(), FStarts.end(), [](const TStart& a, const TStart& b) { return std::less<>()(a.Text, b.Text); });
}

TRowBlocks::TBufferStarts::TStart* TRowBlocks::TBufferStarts::Find(const char* Base) {
  const auto at = std::lower_bound(FStarts.begin(), FStarts.end(), Base,
                                   [](const TStart& s, const char* b) { return std::less<>()(s.Text, b); });
  return at != FStarts.end() && at->Text == Base ? &*at : nullptr;
}

TRowBlocks::TBlock* TRowBlocks::TBufferStarts::Holding(const char* Base) {
  const TStart* s = Find(Base);
  return s && !s->Taken ? s->Block : nullptr;
}

void TRowBlocks::TBufferStarts::Take(TBlock* B) {
  if (TStart* s = Find(B->Text)) s->Taken = true;
}

void TRowBlocks::DropBlocks(TFill& Fill) {
  for (const auto& [from, to] : Fill.Taken) {
    to->Text = nullptr;
    to->TextCap = 0;
  }
  Fill.Taken.clear();
  for (TBlock* b : Fill.Made) {
    b->RowCount = 0;
    FreeBlock(b, false);
  }
  Fill.Made.clear();
}

void TRowBlocks::FreeReplaced(size_t First, size_t Last, TFill& Fill) {
  for (const auto& [from, to] : Fill.Taken) {
    from->Text = nullptr;
    from->TextCap = 0;
  }
  Fill.Taken.clear();
  for (size_t i = First; i <= Last; ++i) FreeBlock(FBlocks[i], false);
}

void TRowBlocks::Splice(int Row, int n, const std::vector<TNewRow>& New) {
  const int m = static_cast<int>(New.size());
  if (Row < 0 || n < 0 || Row > FCount || n > FCount - Row) throw std::out_of_range("rows to replace out of range");
  if (m > INT32_MAX - FCount) throw std::length_error("too many rows");
  for (const TNewRow& r : New)
    if (r.Chars.Len >= 0x7FFFFFFFu) throw std::length_error("row too long");
  if (n == 0 && m == 0) return;
  // An attribute moved from below the stale-styles mark to above it would bring its old flag
  // along: the flags below the mark go first. A mark below the run moves with the rows.
  const int stale = StaleStylesFrom();
  if (stale != kNoStale && stale < Row + std::max(n, 1)) SettleStyles();

  // The blocks that hold the run (for an insertion: the block it goes into); their rows before
  // and after the run are written into the new blocks too.
  size_t first = FBlocks.size(), last = 0;
  int firstRow = FCount, lastRow = FCount;
  if (!FBlocks.empty()) {
    FindBlock(std::min(Row, FCount - 1), first, firstRow);
    FindBlock(std::min(Row + std::max(n, 1) - 1, FCount - 1), last, lastRow);
  }
  const bool any = first < FBlocks.size();
  const int head = any ? Row - firstRow : 0;
  const int tail = any ? lastRow + static_cast<int>(FBlocks[last]->RowCount) - (Row + n) : 0;
  const int total = head + m + tail;
  const int tailFrom = any ? Row + n - lastRow : 0;  // in block last
  auto chars = [&](int p) -> TRowChars {
    if (p < head) return CharsAt(*FBlocks[first], static_cast<uint32_t>(p));
    if (p < head + m) return New[static_cast<size_t>(p - head)].Chars;
    const TBlock& b = *FBlocks[last];
    return CharsAt(b, static_cast<uint32_t>(tailFrom + (p - head - m)));
  };
  auto slot = [&](int p) -> uintptr_t {
    if (p < head) return SlotAt(*FBlocks[first], static_cast<uint32_t>(p));
    if (p < head + m) return New[static_cast<size_t>(p - head)].Slot;
    return SlotAt(*FBlocks[last], static_cast<uint32_t>(tailFrom + (p - head - m)));
  };

  // The attributes of the replaced rows that no new row takes over are freed at the end.
  std::vector<uintptr_t> gone, kept;
  for (int k = 0; k < m; ++k)
    if (AttributeOf(New[static_cast<size_t>(k)].Slot)) kept.push_back(New[static_cast<size_t>(k)].Slot);
  std::sort(kept.begin(), kept.end());
  if (any && n > 0) {
    int row = firstRow;
    for (size_t i = first; i <= last; ++i) {
      const TBlock& b = *FBlocks[i];
      if (const uintptr_t* s = b.Slots.load(std::memory_order_relaxed)) {
        const int from = std::max(Row - row, 0);
        const int to = std::min(Row + n - row, static_cast<int>(b.RowCount));
        for (int k = from; k < to; ++k)
          if (AttributeOf(s[k]) && !std::binary_search(kept.begin(), kept.end(), s[k])) gone.push_back(s[k]);
      }
      row += static_cast<int>(b.RowCount);
    }
  }

  // The new blocks, all made before anything changes, so that a failed allocation leaves the
  // old ones whole.
  TFill fill = FillBlocks(any ? first : 1, any ? last : 0, total, [&](int p) { return TNewRow{chars(p), slot(p)}; }, true);
  const std::vector<TBlock*>& made = fill.Made;
  const size_t removed = any ? last - first + 1 : 0;
  try {
    FBlocks.reserve(FBlocks.size() - removed + made.size());
    FTree.reserve(FBlocks.size() - removed + made.size() + 1);
  } catch (...) {
    DropBlocks(fill);
    throw;
  }
  // Nothing below fails: the new blocks take the old ones' places.
  size_t at = FBlocks.size();
  if (any) {
    FreeReplaced(first, last, fill);
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(first), FBlocks.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    at = first;
  }
  FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(at), made.begin(), made.end());
  FCount += m - n;
  if (stale != kNoStale && StaleStylesFrom() != kNoStale) FStaleFrom.store(stale + m - n, std::memory_order_relaxed);
  Reindex(at, removed, made.size());
  for (uintptr_t s : gone) FreeAttribute(s);
  // A short last block joins its neighbour, so that splices one after another leave no trail of
  // small blocks; a join that cannot have its memory leaves the blocks as they are.
  try {
    if (!made.empty()) JoinSmall(at + made.size() - 1);
    else if (FCount > 0) JoinSmall(std::min(at, FBlocks.size() - 1));
    if (made.size() > 1) JoinSmall(at);
  } catch (const std::bad_alloc&) {
  }
}
