#pragma once
// The block-filling pass that splicing and reordering share (declared in TRowBlocks).
#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksText.h"

template <typename FRow>
TRowBlocks::TFill TRowBlocks::FillBlocks(size_t First, size_t Last, int Total, FRow&& Row, bool bInOrder) {
  using rowtext::AlignFor;
  using rowtext::BytesFor;
  using rowtext::StoreChars;
  // The text sizes the new blocks fill to: those of the blocks they replace, in order (the pool
  // keeps a piece given back in the list of its size, and serves a request from the list of the
  // request's size). A small block left by deletions does not make the new ones small, nor does
  // one grown by a join make them large.
  std::vector<size_t> limits;
  for (size_t i = First; i <= Last && i < FBlocks.size(); ++i)
    limits.push_back(std::clamp(FBlocks[i]->TextCap, kLoadBytes / 2, 2 * kLoadBytes));
  if (limits.empty()) limits.push_back(kLoadBytes);
  auto narrowed = [](const TRowChars& c) { return c.Narrow || FitsOneByte(c.Wide()); };
  TFill fill;
  std::vector<TBlock*>& made = fill.Made;
  TNewRow rows[kFillRows];
  bool narrows[kFillRows];
  TBufferStarts starts(FBlocks, First, Last);
  try {
    made.reserve(static_cast<size_t>(Total / kFillRows) + limits.size() + 2);
    fill.Taken.reserve(First <= Last && Last < FBlocks.size() ? Last - First + 1 : 0);
    for (int p = 0; p < Total;) {
      const size_t limit = limits[std::min(made.size(), limits.size() - 1)];
      // The rows this block takes (kept for the copy below), and its text's size with the
      // widths the rows will have.
      int end = p;
      size_t size = 0;
      bool full = false;
      // While the rows so far lie as they are from the start of a replaced block's buffer
      // (looked for at the first row with characters), the block takes that buffer. It ends
      // where they stop lying so once it is half full; before that it is written as any other.
      // Rows in their stored order: a block written ends where the next row starts such a
      // buffer, so that the next block can take it, and the new blocks fall in step with the
      // old ones again.
      TBlock* holder = nullptr;
      const char* base = nullptr;
      const char* after = nullptr;  // where the last row with characters ends where it lies
      while (end < Total && end - p < kFillRows) {
        const TNewRow r = Row(end);
        const bool narrow = narrowed(r.Chars);
        const size_t start = AlignFor(size, narrow);
        const size_t next = start + BytesFor(r.Chars.Len, narrow);
        if (r.Chars.Len) {
          const char* data = static_cast<const char*>(r.Chars.Data);
          const bool asItLies = narrow == r.Chars.Narrow;
          if (!base) {
            base = data - start;
            if (asItLies) holder = starts.Holding(base);
          } else if (holder && !(asItLies && data == base + start && next <= holder->TextCap)) {
            if (size >= limit / 2) break;
            holder = nullptr;
          } else if (bInOrder && !holder && data != after && starts.Holding(data)) {
            full = true;
            break;
          }
          after = data + (r.Chars.Narrow ? r.Chars.Len : 2 * r.Chars.Len);
        }
        if (!holder && end > p && next > limit) {
          full = true;
          break;
        }
        rows[end - p] = r;
        narrows[end - p] = narrow;
        size = next;
        ++end;
      }
      if (size >= 0x7FFFFFFFu) throw std::length_error("row too long");
      const uint32_t count = static_cast<uint32_t>(end - p);
      size_t one = 1;
      TBlock* b = new (Allocate<TBlock>(one)) TBlock;
      made.push_back(b);  // reserved: cannot fail
      if (holder) {
        b->Text = holder->Text;
        b->TextCap = holder->TextCap;
        fill.Taken.emplace_back(holder, b);  // reserved: cannot fail
        starts.Take(holder);
      } else {
        // A block filled to its size asks for the whole size, the piece a replaced block gave.
        size_t textCap = full ? std::max(limit, size) : size;
        b->Text = static_cast<char*>(FMemory.Get(textCap));
        b->TextCap = textCap;
      }
      const bool packed = size <= kPackedText;
      if (packed) {
        size_t cap = count;
        b->Ends = Allocate<uint16_t>(cap);
        b->RowCap = count;  // a packed block's capacity is its row count, also for its slots
      } else {
        size_t rowCap = count + kSpareRows;
        b->Rows = Allocate<TRowRec>(rowCap);
        b->RowCap = static_cast<uint32_t>(rowCap);
      }
      // The rows share one slot word when they all hold the same flags and no attribute.
      const uintptr_t common = rows[0].Slot;
      bool shared = AttributeOf(common) == nullptr;
      for (uint32_t q = 1; q < count && shared; ++q) shared = rows[q].Slot == common;
      if (shared) {
        b->Common = common;
      } else {
        MakeSlots(*b);
        uintptr_t* slots = b->Slots.load(std::memory_order_relaxed);
        for (uint32_t q = 0; q < count; ++q) slots[q] = rows[q].Slot;
      }
      size_t at = 0;
      for (uint32_t q = 0; q < count; ++q) {
        const TRowChars& c = rows[q].Chars;
        at = AlignFor(at, narrows[q]);
        if (!holder) StoreChars(b->Text + at, c, narrows[q]);
        const size_t start = at;
        at += BytesFor(c.Len, narrows[q]);
        if (packed)
          b->Ends[q] = static_cast<uint16_t>(at | (narrows[q] ? kPackedNarrow : 0));
        else
          b->Rows[q] = {static_cast<uint32_t>(start), static_cast<uint32_t>(c.Len) | (narrows[q] ? kNarrow : 0)};
      }
      b->RowCount = count;
      b->TextUsed = at;
      b->Live = at;
      p = end;
    }
  } catch (...) {
    DropBlocks(fill);
    throw;
  }
  return fill;
}
