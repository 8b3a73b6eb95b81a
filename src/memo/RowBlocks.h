#pragma once
// The rows of a line store, kept in blocks. A block holds a run of at most kMaxRows rows: their
// UTF-16 texts in one buffer, and per row the offset and length of its text and its attribute
// slot. A small index (a Fenwick tree over the blocks' row counts) finds the block of a row in
// a few steps, and the block used last is remembered, so that walking rows in order costs a
// constant time per row. Inserting, deleting or changing a row touches one block; a block that
// grows past kMaxRows splits in two, and one that shrinks far below it joins a neighbour. Freeing
// the rows frees blocks, not rows.
//
// Attribute slots: a row's attribute comes into being only when something writes to it. Until
// then its slot holds no pointer, only the flags the row was given without one (the line-break
// pair and Wrapped) in its low bits; the store reads such a row as the line-reset values with
// those flags. The container owns the attributes in the slots and frees them with their rows.
//
// A changed row whose text grows is written at the end of its block's buffer; the space it
// left is reclaimed when the block runs out of room (so a block's buffer holds at most about
// twice the text of its rows, and a freshly loaded one exactly its text).
//
// Threads: changes come from one thread at a time (the store's lock is held around them);
// readers may run beside each other. The slot words and the remembered block are read and
// written atomically, so that a reader on another thread never sees a half-made attribute.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TAttribute;

class TRowBlocks {
 public:
  static constexpr uintptr_t kCR = 1;       // LinefeedCR of a row without attribute
  static constexpr uintptr_t kLF = 2;       // LinefeedLF
  static constexpr uintptr_t kWrapped = 4;  // Wrapped
  static constexpr uintptr_t kFlags = 7;
  // Rows of one block at most. Small blocks keep an edit's work small: the rows after it in
  // its block move, and the index over the blocks is a few steps deep even for tens of
  // millions of rows. Appended rows fill a block to kFillRows (or kLoadText characters), so
  // that a loaded block takes some insertions before it splits.
  static constexpr int kMaxRows = 128;
  static constexpr int kFillRows = kMaxRows * 3 / 4;
  static constexpr size_t kLoadText = 4096;

  TRowBlocks() = default;
  ~TRowBlocks() { Clear(); }
  TRowBlocks(const TRowBlocks&) = delete;
  TRowBlocks& operator=(const TRowBlocks&) = delete;

  int Count() const { return FCount; }
  std::wstring_view Text(int Row) const {
    const TLocation l = Locate(Row);
    return TextOf(*l.Block, l.Block->Rows[l.Offset]);
  }
  size_t Length(int Row) const {
    const TLocation l = Locate(Row);
    return l.Block->Rows[l.Offset].Len;
  }
  // The slot word: an attribute pointer, or flags alone (no bit above kFlags).
  uintptr_t Slot(int Row) const {
    const TLocation l = Locate(Row);
    return std::atomic_ref<const uintptr_t>(l.Block->Rows[l.Offset].Slot).load(std::memory_order_acquire);
  }
  static TAttribute* AttributeOf(uintptr_t Slot) {
    return (Slot & ~kFlags) ? reinterpret_cast<TAttribute*>(Slot) : nullptr;
  }
  // Replaces the slot word; an attribute that was in it is the caller's afterwards.
  void SetSlot(int Row, uintptr_t Value) {
    const TLocation l = Locate(Row);
    std::atomic_ref<uintptr_t>(l.Block->Rows[l.Offset].Slot).store(Value, std::memory_order_release);
  }

  void SetText(int Row, std::wstring_view S);
  // A new row before Row (Count: at the end) with the slot word given (attribute taken over).
  void Insert(int Row, std::wstring_view S, uintptr_t Slot);
  void Append(std::wstring_view S, uintptr_t Slot) { Insert(FCount, S, Slot); }
  // n rows from Row go; their attributes are freed.
  void Delete(int Row, int n);
  // Texts and slots of two rows exchanged.
  void Swap(int A, int B);
  // Every row and block goes.
  void Clear();

  // Calls F(text, slot) for rows From..From+n-1 in order, block by block.
  template <typename F>
  void ForEach(int From, int n, F&& Fn) const {
    while (n > 0) {
      const TLocation l = Locate(From);
      const TBlock* b = l.Block;
      const int take = std::min<int>(n, static_cast<int>(b->RowCount) - l.Offset);
      for (int k = 0; k < take; ++k) {
        const TRowRec& r = b->Rows[l.Offset + k];
        Fn(TextOf(*b, r), std::atomic_ref<const uintptr_t>(r.Slot).load(std::memory_order_acquire));
      }
      From += take;
      n -= take;
    }
  }

  // Blocks in use, and the bytes the blocks and the index hold (for tests and measurements;
  // the attributes not counted).
  size_t BlockCount() const { return FBlocks.size(); }
  size_t StorageBytes() const;

 private:
  // A row's text lies in its block's main buffer, or, with kInExtra in Start, in the block's
  // second buffer, which takes the texts of rows inserted or lengthened after loading (so that
  // the first edit of a block need not move the block's whole text).
  static constexpr uint32_t kInExtra = 0x80000000u;
  struct TRowRec {
    uintptr_t Slot;
    uint32_t Start;
    uint32_t Len;
  };
  struct TBlock {
    TRowRec* Rows = nullptr;
    uint32_t RowCount = 0;
    uint32_t RowCap = 0;
    wchar_t* Text = nullptr;  // main buffer
    size_t TextUsed = 0;
    size_t TextCap = 0;
    wchar_t* Extra = nullptr;  // second buffer
    size_t ExtraUsed = 0;
    size_t ExtraCap = 0;
    size_t Live = 0;  // characters the rows use
  };
  static std::wstring_view TextOf(const TBlock& B, const TRowRec& R) {
    return (R.Start & kInExtra) ? std::wstring_view(B.Extra + (R.Start & ~kInExtra), R.Len)
                                : std::wstring_view(B.Text + R.Start, R.Len);
  }
  struct TLocation {
    TBlock* Block;
    int Offset;
  };

  TLocation Locate(int Row) const;
  // The block index of Row and the first row of that block: the remembered block or the one
  // after it, else through the index (FindBlock), which is then remembered.
  void Find(int Row, size_t& Index, int& First) const;
  void FindBlock(int Row, size_t& Index, int& First) const;
  void Remember(size_t Index, int First) const {
    FLast.store((static_cast<uint64_t>(Index) << 32) | static_cast<uint32_t>(First), std::memory_order_relaxed);
  }
  void Forget() const { FLast.store(UINT64_MAX, std::memory_order_relaxed); }

  static TBlock* NewBlock(size_t RowCap, size_t TextCap);
  static void FreeBlock(TBlock* B, bool bAttributes);
  static void FreeAttribute(uintptr_t Slot);
  // Copies S into B's second buffer (compacting the block first when its buffers hold much
  // more than its rows use); the Start word of the copy.
  static uint32_t PutExtra(TBlock& B, std::wstring_view S);
  // Every row's text into one exact main buffer, in row order; the second buffer freed.
  static void Compact(TBlock& B);
  static void GrowRows(TBlock& B, size_t Need);
  // Gives a full block buffers of exactly what it holds.
  static void Seal(TBlock& B);
  // Puts rows [From, RowCount) of B into a new block that follows it.
  void Split(size_t Index, uint32_t From);
  // Joins block Index + 1 into block Index.
  void Join(size_t Index);
  void JoinSmall(size_t Index);
  // Row counts changed by Delta in block Index (Fenwick update).
  void Adjust(size_t Index, int Delta);
  void Rebuild();

  std::vector<TBlock*> FBlocks;
  std::vector<int> FTree;  // Fenwick tree (1-based) over the blocks' row counts
  int FCount = 0;
  // The block used last: its index in the high half, its first row in the low half.
  mutable std::atomic<uint64_t> FLast{UINT64_MAX};
};
