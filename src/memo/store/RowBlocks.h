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
// pair and Wrapped) in its low bits, and above them its change mark (TChangeMark: what the change
// bar shows, so that a command that changes every row of a huge file makes no object per row);
// the store reads such a row as the line-reset values with those flags and that mark. A slot
// word below kFirstAttribute is such flags (the system never hands out the first 64 KB of an
// address space), one at or above it an attribute. The container owns the attributes in the slots and frees them with their rows.
// Most rows of a loaded file carry the same flags (every line ends with the file's one break),
// so a block keeps one slot word for all its rows and an array of slot words only once one of
// its rows differs (an attribute made, another break, a continuation row): a row then costs the
// eight bytes of its text's place and length beside its text, and a loaded row, until its block
// first changes, the two bytes of where its text ends (the packed form, below).
//
// Width: a row whose characters all lie below U+0100 is kept one byte per character (the byte
// is the code point); other rows are kept in UTF-16. The flag is per row (kNarrow in its length
// word), so that one wide character costs its own row only. A row is made one-byte when it is
// added (loading adds every row) and when its block is rewritten whole; a write that brings a
// wider character into a one-byte row writes the new text as UTF-16 to a new place first and
// only then switches the row (a failed allocation leaves the row as it was); otherwise a write
// keeps the row's width. Readers that want UTF-16 get a widened copy of a one-byte row
// (TRowText); readers that only scan can take the stored characters as they are (TRowChars).
//
// A changed row whose text grows is written at the end of its block's buffer; the space it
// left is reclaimed when the block runs out of room (so a block's buffer holds at most about
// twice the text of its rows, and a freshly loaded one exactly its text).
//
// Memory: the blocks' buffers and headers come from the container's own pool (TBlockMemory),
// not one heap allocation each. A general heap that holds a hundred thousand freed buffers of
// assorted sizes can take a search through all of them to serve one request (Wine's does), which
// made the first edit of a loaded block cost a hundred times an edit in a small store. The pool
// serves and takes back a buffer in constant time, and closing a document gives back a few large
// pieces.
//
// Threads: changes come from one thread at a time (the store's lock is held around them);
// readers may run beside each other. The slot words, a block's shared slot word, its pointer to
// its slot array and the remembered block are read and written atomically, so that a reader on
// another thread never sees a half-made attribute. A slot array, once a reader may see it, stays
// until the next change of rows.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TAttribute;
class TFillAhead;

// Memory for the buffers of one container's blocks: pieces cut in order from large chunks, and
// pieces given back kept in lists by size class, from which later requests are served. A class
// spans an eighth of a power of two. A request takes a piece from the first class whose every
// piece is large enough (so at most about a quarter more than asked), or the first piece of its
// own class if that one is; else it is cut from a chunk at its size (rounded up to kUnit), which
// keeps loaded blocks exact. Requests above kLargest go to the heap as they are. Used by one
// thread at a time (the container's changes).
class TBlockMemory {
 public:
  static constexpr size_t kUnit = 16;
  static constexpr size_t kLargest = size_t(1) << 16;

  TBlockMemory() = default;
  ~TBlockMemory() { Release(); }
  TBlockMemory(const TBlockMemory&) = delete;
  TBlockMemory& operator=(const TBlockMemory&) = delete;

  // A piece of at least Bytes bytes; Bytes becomes its real size (a multiple of kUnit), which is
  // the size to give it back with.
  void* Get(size_t& Bytes);
  // The same, always cut from a chunk (never a piece given back), so that it is the piece cut
  // last until the next request: a buffer that is to be shortened where it lies (ShrinkLast).
  void* GetFresh(size_t& Bytes);
  void Put(void* P, size_t Bytes);
  // A piece shortened to at least Bytes bytes where it lies, when it is the piece cut last
  // (its end goes back to the uncut rest of the chunk); Size becomes its new size. False, and
  // nothing changed, for any other piece.
  bool ShrinkLast(void* P, size_t& Size, size_t Bytes);
  // Every chunk goes back to the heap (the pieces cut from them with it); large pieces must
  // have been put back before.
  void Release();
  // Bytes taken from the heap: chunks and large pieces.
  size_t HeldBytes() const { return FHeld; }
  // For tests of running out of memory: the request N requests from now (0: the next) fails
  // as a heap that has no more would.
  void FailRequest(int N) { FFailIn = N; }
  // While a large load fills the pool, new chunks come first from Ahead, which has their pages
  // touched beforehand on a helper thread (RowBlocksAhead.h); null: every chunk from the heap.
  void SetAhead(TFillAhead* Ahead) { FAhead = Ahead; }
  // The size of the chunks a pool cuts from once it is past its first few.
  static constexpr size_t kChunkSize = size_t(1) << 20;

 private:
  struct TFree {
    TFree* Next;
    size_t Bytes;
  };
  static constexpr size_t kFirstChunk = size_t(1) << 14;
  static constexpr size_t kLastChunk = kChunkSize;
  static constexpr int kClasses = 8 * 14;
  // The class whose pieces all hold Units (Down: a piece of Units goes in it; otherwise a request
  // of Units is served from it), and the smallest piece a class holds.
  static int ClassOf(size_t Units, bool Down);
  // Bytes (a multiple of kUnit, at most kLargest) cut from the newest chunk, or from a new one.
  void* Cut(size_t Bytes);
  static size_t UnitsOf(int Class);

  TFree* FLists[kClasses] = {};
  std::vector<void*> FChunks;
  char* FNext = nullptr;  // the uncut rest of the newest chunk
  char* FEnd = nullptr;
  size_t FChunkSize = 0;  // of the newest chunk; the next is twice as large, up to kLastChunk
  size_t FHeld = 0;
  int FFailIn = -1;
  TFillAhead* FAhead = nullptr;
};

// Bytes that are code points widened to UTF-16, and UTF-16 characters that all lie below U+0100
// narrowed to bytes, sixteen at a time (rows are read and written whole on every keystroke).
void WidenBytes(const char* P, size_t N, wchar_t* Q);
void NarrowChars(const wchar_t* P, size_t N, char* Q);

// A row's characters as stored: Len bytes that are code points (Narrow), or Len UTF-16 units.
// Valid until the next change of rows.
struct TRowChars {
  const void* Data = nullptr;
  size_t Len = 0;
  bool Narrow = false;

  std::string_view Bytes() const { return {static_cast<const char*>(Data), Len}; }
  std::wstring_view Wide() const { return {static_cast<const wchar_t*>(Data), Len}; }
  wchar_t operator[](size_t i) const {
    return Narrow ? static_cast<wchar_t>(static_cast<const unsigned char*>(Data)[i])
                  : static_cast<const wchar_t*>(Data)[i];
  }
  // The characters in UTF-16 added to Out.
  void AppendTo(std::wstring& Out) const {
    if (!Narrow) {
      Out.append(Wide());
      return;
    }
    const size_t at = Out.size();
    Out.resize(at + Len);
    WidenBytes(static_cast<const char*>(Data), Len, Out.data() + at);
  }
  // A view of the characters in UTF-16: the stored ones, or a one-byte row widened into Buf.
  std::wstring_view View(std::wstring& Buf) const {
    if (!Narrow) return Wide();
    Buf.clear();
    AppendTo(Buf);
    return Buf;
  }
};

// A row's text in UTF-16, as the readers of the store take it: a view of the stored text of a
// UTF-16 row, or a widened copy of a one-byte row held by the object itself. Keep the object
// while using its text: a view taken from a temporary one would outlive the copy, so a
// temporary does not convert to a view.
class TRowText {
 public:
  TRowText() = default;
  explicit TRowText(const TRowChars& C) {
    if (C.Narrow) {
      FOwn = true;
      C.AppendTo(FBuf);
    } else {
      FView = C.Wide();
    }
  }
  std::wstring_view View() const& { return FOwn ? std::wstring_view(FBuf) : FView; }
  std::wstring_view View() const&& = delete;
  operator std::wstring_view() const& { return View(); }
  operator std::wstring_view() const&& = delete;
  std::wstring Str() const { return std::wstring(View()); }

  size_t size() const { return View().size(); }
  size_t length() const { return View().size(); }
  bool empty() const { return View().empty(); }
  const wchar_t* data() const& { return View().data(); }
  const wchar_t* data() const&& = delete;
  wchar_t operator[](size_t i) const { return View()[i]; }
  friend bool operator==(const TRowText& A, std::wstring_view B) { return A.View() == B; }

 private:
  std::wstring FBuf;
  std::wstring_view FView;
  bool FOwn = false;
};

// True when every character of S lies below U+0100.
bool FitsOneByte(std::wstring_view S);

class TRowBlocks {
 public:
  static constexpr uintptr_t kCR = 1;       // LinefeedCR of a row without attribute
  static constexpr uintptr_t kLF = 2;       // LinefeedLF
  static constexpr uintptr_t kWrapped = 4;  // Wrapped
  static constexpr uintptr_t kFlags = 7;
  // The change mark of a row without attribute, in the bits above the flags.
  static constexpr int kMarkShift = 3;
  static constexpr uintptr_t kMarkBits = uintptr_t(0xFF) << kMarkShift;
  // Every bit a slot word without attribute may hold, and the least word that is an attribute.
  static constexpr uintptr_t kSlotBits = kFlags | kMarkBits;
  static constexpr uintptr_t kFirstAttribute = 0x10000;
  static_assert(kSlotBits < kFirstAttribute);
  // A row's change mark, as the attribute's fields of the same names hold it: ChangeHistory,
  // ChangeLastSavedAt, Changed, ChangeSaved and SpellCheck (set by every change). A slot holds
  // counts from 0 to 3 and saved-at values from 0 to 6 (or -100, never saved); a row whose mark
  // goes beyond needs its attribute.
  struct TChangeMark {
    int History = 0;
    int SavedAt = -100;
    bool Changed = false;
    bool Saved = false;
    bool Spell = false;
  };
  static TChangeMark MarkOf(uintptr_t Slot) {
    const unsigned b = static_cast<unsigned>((Slot & kMarkBits) >> kMarkShift);
    TChangeMark m;
    m.History = static_cast<int>(b & 3u);
    const unsigned saved = (b >> 2) & 7u;
    m.SavedAt = saved == 0 ? -100 : static_cast<int>(saved) - 1;
    m.Changed = (b >> 5) & 1u;
    m.Saved = (b >> 6) & 1u;
    m.Spell = (b >> 7) & 1u;
    return m;
  }
  // The slot bits of M (kMarkBits alone); false when M does not fit in a slot.
  static bool MarkBits(const TChangeMark& M, uintptr_t& Bits) {
    if (M.History < 0 || M.History > 3 || (M.SavedAt != -100 && (M.SavedAt < 0 || M.SavedAt > 6))) return false;
    const unsigned saved = M.SavedAt == -100 ? 0u : static_cast<unsigned>(M.SavedAt) + 1u;
    const unsigned b = static_cast<unsigned>(M.History) | saved << 2 | unsigned(M.Changed) << 5 |
                       unsigned(M.Saved) << 6 | unsigned(M.Spell) << 7;
    Bits = static_cast<uintptr_t>(b) << kMarkShift;
    return true;
  }
  // Rows of one block at most. Small blocks keep an edit's work small: the rows after it in
  // its block move, and the index over the blocks is a few steps deep even for tens of
  // millions of rows. Appended rows fill a block to kFillRows (or kLoadBytes of text), so
  // that a loaded block takes some insertions before it splits.
  static constexpr int kMaxRows = 128;
  static constexpr int kFillRows = kMaxRows * 3 / 4;
  static constexpr size_t kLoadBytes = 8192;
  // Room for rows a full block keeps when its buffers are cut to what it holds.
  static constexpr int kSpareRows = 8;

  TRowBlocks() = default;
  ~TRowBlocks() { Clear(); }
  TRowBlocks(const TRowBlocks&) = delete;
  TRowBlocks& operator=(const TRowBlocks&) = delete;

  int Count() const { return FCount; }
  // The row's characters as stored, and its text in UTF-16.
  TRowChars Chars(int Row) const {
    const TLocation l = Locate(Row);
    return CharsAt(*l.Block, static_cast<uint32_t>(l.Offset));
  }
  TRowText Text(int Row) const { return TRowText(Chars(Row)); }
  size_t Length(int Row) const {
    const TLocation l = Locate(Row);
    return LenOf(RecAt(*l.Block, static_cast<uint32_t>(l.Offset)));
  }
  bool IsOneByte(int Row) const {
    const TLocation l = Locate(Row);
    return (RecAt(*l.Block, static_cast<uint32_t>(l.Offset)).Len & kNarrow) != 0;
  }
  // The slot word: an attribute pointer, or flags and a change mark alone (below kFirstAttribute).
  uintptr_t Slot(int Row) const {
    const TLocation l = Locate(Row);
    return SlotAt(*l.Block, static_cast<uint32_t>(l.Offset));
  }
  static TAttribute* AttributeOf(uintptr_t Slot) {
    return Slot >= kFirstAttribute ? reinterpret_cast<TAttribute*>(Slot) : nullptr;
  }
  // Replaces the slot word; an attribute that was in it is the caller's afterwards. Raises
  // std::bad_alloc, with nothing changed, when the row's block needs a slot array and the memory
  // cannot be had; never once the row holds an attribute (its block then has its array).
  void SetSlot(int Row, uintptr_t Value);
  // Every slot word replaced by Fn(slot) (which may change an attribute it finds and give the
  // same word back); a block whose rows share one word computes it once. For changes of every
  // row's flags, which need no slot array for blocks that had none.
  template <typename F>
  void MapSlots(F&& Fn) {
    for (TBlock* b : FBlocks) {
      if (uintptr_t* s = b->Slots.load(std::memory_order_relaxed)) {
        for (uint32_t k = 0; k < b->RowCount; ++k) {
          std::atomic_ref<uintptr_t> slot(s[k]);
          slot.store(Fn(slot.load(std::memory_order_relaxed)), std::memory_order_release);
        }
      } else {
        std::atomic_ref<uintptr_t> common(b->Common);
        common.store(Fn(common.load(std::memory_order_relaxed)) & kSlotBits, std::memory_order_release);
      }
    }
  }

  // Every row's slot word replaced by Fn(Row, Slot), once per row in row order; for a word that
  // holds an attribute Fn gives the same word back (it may change the attribute). A block whose
  // rows come out with one word and no attribute keeps it as their shared word, without a slot
  // array (a slot array whose rows come out alike goes), so that a new change mark for every row
  // of a huge document costs a word per block. Raises std::bad_alloc when a block needs a slot
  // array that cannot be had (the blocks before it are mapped then).
  template <typename F>
  void MapRowSlots(F&& Fn) {
    int row = 0;
    std::vector<uintptr_t> out;
    for (TBlock* b : FBlocks) {
      const uint32_t n = b->RowCount;
      if (uintptr_t* s = b->Slots.load(std::memory_order_relaxed)) {
        for (uint32_t k = 0; k < n; ++k) {
          std::atomic_ref<uintptr_t> slot(s[k]);
          slot.store(Fn(row + static_cast<int>(k), slot.load(std::memory_order_relaxed)), std::memory_order_release);
        }
        ShareSlots(*b);
      } else {
        const uintptr_t common = b->Common;
        out.resize(n);
        bool same = true;
        for (uint32_t k = 0; k < n; ++k) {
          out[k] = Fn(row + static_cast<int>(k), common);
          same = same && out[k] == out[0];
        }
        if (n > 0 && same && !AttributeOf(out[0])) {
          std::atomic_ref<uintptr_t>(b->Common).store(out[0], std::memory_order_release);
        } else if (n > 0) {
          MakeSlots(*b);
          uintptr_t* slots = b->Slots.load(std::memory_order_relaxed);
          for (uint32_t k = 0; k < n; ++k)
            std::atomic_ref<uintptr_t>(slots[k]).store(out[k], std::memory_order_release);
        }
      }
      row += static_cast<int>(n);
    }
  }

  void SetText(int Row, std::wstring_view S);
  // A new row before Row (Count: at the end) with the slot word given (attribute taken over).
  // Characters given one byte each (a loaded line of ASCII or Latin-1) are stored as they are.
  void Insert(int Row, const TRowChars& C, uintptr_t Slot);
  void Insert(int Row, std::wstring_view S, uintptr_t Slot) { Insert(Row, TRowChars{S.data(), S.size(), false}, Slot); }
  void Append(std::wstring_view S, uintptr_t Slot) { Insert(FCount, S, Slot); }
  // A new last row, as Insert at Count makes it, for a loader that appends every line: C (which
  // must not lie in the store), or Len characters (one byte each when bNarrow, which the caller
  // vouches all lie below U+0100; else UTF-16) that Write(char* To) puts in place, so that a
  // line translated from the file's bytes goes straight into its block with no copy between.
  // While the last block has room, a row costs the write and a few stores (RowBlocksAppend.h).
  void AppendChars(const TRowChars& C, uintptr_t Slot);
  template <typename FWrite>
  void AppendWith(size_t Len, bool bNarrow, uintptr_t Slot, FWrite&& Write);
  // n rows from Row go; their attributes are freed, or become the caller's (bFreeAttributes
  // false: a row that moves takes its attribute along).
  void Delete(int Row, int n, bool bFreeAttributes = true);
  // Texts and slots of two rows exchanged.
  void Swap(int A, int B);
  // Rows From..From+n-1 (n = Order's size) in a new order: afterwards row From + i is the row
  // that was at From + Order[i], with its text and slot word. The blocks holding the rows are
  // written anew in one pass (RowBlocks.Reorder.cpp). Raises, with nothing changed, for an Order
  // that is no permutation of 0..n-1, rows outside the store, or memory that cannot be had.
  void Reorder(int From, const std::vector<int>& Order);
  // A row to be stored: its characters (one byte each or UTF-16) and its slot word.
  struct TNewRow {
    TRowChars Chars;
    uintptr_t Slot;
  };
  // Rows Row..Row+n-1 replaced by New (n 0: New inserted before Row; Row may be Count), in one
  // pass that writes the blocks holding them anew (RowBlocks.Splice.cpp). New's characters may
  // lie in the replaced rows. The new rows' slots are taken over; an attribute of a replaced row
  // that no new row holds is freed. Raises, with nothing changed and the new slots still the
  // caller's, for rows outside the store or memory that cannot be had.
  void Splice(int Row, int n, const std::vector<TNewRow>& New);
  // One replacement for PatchRows: in the text the rows make joined with LF, the characters
  // Here at position At (which must stand there) give way to Put. Neither holds a line break.
  struct TTextPatch {
    int64_t At;
    std::wstring_view Here, Put;
  };
  enum class TPatchResult { Done, Refused, Mismatch };
  // Replacements put into the rows they fall in, every row keeping its place and its slot word
  // (RowBlocksPatch.h). Patches(Take) calls Take(patch) for each, in text order and none
  // starting inside the one before; it is called up to three times and gives the same patches
  // each time. Every patch is checked against its row (one past the last row's end falls in
  // the last row), and Check(Row, NewLength, Slot) sees every row in order with the length it
  // will have, then Check(-1, the new length of the whole text joined with LF, 0): a false from
  // it gives Refused, a patch whose Here does not stand at its place Mismatch, both with
  // nothing changed (patches already written over their texts are written back). Patches as
  // long as what they replace are written over it; a block with any other patch is written
  // again in its own buffer, or in a larger one taken before anything changes when it outgrows
  // it (raises std::bad_alloc, with nothing changed, when that memory cannot be had). A row of
  // one byte a character stays so unless a patch brings a wider character. FirstRow: the first
  // row a patch falls in (-1: none).
  template <typename FPatches, typename FCheck>
  TPatchResult PatchRows(FPatches&& Patches, FCheck&& Check, int& FirstRow);
  // Every row and block goes; the attributes too, or they become the caller's.
  void Clear(bool bFreeAttributes = true);

  // Calls F(chars, slot) for rows From..From+n-1 in order, block by block.
  template <typename F>
  void ForEachChars(int From, int n, F&& Fn) const {
    while (n > 0) {
      const TLocation l = Locate(From);
      const TBlock* b = l.Block;
      const int take = std::min<int>(n, static_cast<int>(b->RowCount) - l.Offset);
      for (int k = 0; k < take; ++k) {
        const uint32_t at = static_cast<uint32_t>(l.Offset + k);
        Fn(CharsAt(*b, at), SlotAt(*b, at));
      }
      From += take;
      n -= take;
    }
  }
  // One-byte rows as a loaded block lays them out, for a reader that takes many rows at once
  // (a save): Rows rows back to back in one buffer with no byte between, all with the slot
  // word Slot. Row k of the run (from 0) holds the bytes from Begin(k) to End(k) of Text.
  struct TByteRun {
    const char* Text = nullptr;
    const uint16_t* Ends = nullptr;
    uint32_t First = 0;  // where the first row starts
    int Rows = 0;
    uintptr_t Slot = 0;
    size_t End(int K) const { return Ends[K] & kPackedText; }
    size_t Begin(int K) const { return K ? End(K - 1) : First; }
  };
  // The rows from Row to the end of its block: their count, and in Run the first of them that
  // form a run as above (Rows 0 when Row's block is not in the packed form, its rows do not share
  // one slot word, or Row is not one byte a character).
  int RunFrom(int Row, TByteRun& Run) const {
    const TLocation l = Locate(Row);
    const TBlock& b = *l.Block;
    const auto k = static_cast<uint32_t>(l.Offset);
    Run = TByteRun{};
    if (b.Ends && !b.Slots.load(std::memory_order_acquire)) {
      uint32_t n = 0;
      while (k + n < b.RowCount && (b.Ends[k + n] & kPackedNarrow)) ++n;
      if (n) {
        Run.Text = b.Text;
        Run.Ends = b.Ends + k;
        Run.First = k ? b.Ends[k - 1] & kPackedText : 0;
        Run.Rows = static_cast<int>(n);
        Run.Slot = std::atomic_ref<const uintptr_t>(b.Common).load(std::memory_order_acquire);
      }
    }
    return static_cast<int>(b.RowCount - k);
  }
  // The same with the text in UTF-16 (a one-byte row widened for the call).
  template <typename F>
  void ForEach(int From, int n, F&& Fn) const {
    std::wstring buf;
    ForEachChars(From, n, [&](const TRowChars& c, uintptr_t slot) { Fn(c.View(buf), slot); });
  }
  // The same with the slot alone.
  template <typename F>
  void ForEachSlot(int From, int n, F&& Fn) const {
    ForEachChars(From, n, [&](const TRowChars&, uintptr_t slot) { Fn(slot); });
  }

  // Calls F(row, slot) in order for the rows from From on that may hold an attribute. A block
  // whose rows all share its common slot word (flags only) holds none and is passed over whole,
  // so a walk below an edit costs per block, not per row, in a document of plain rows.
  template <typename F>
  void ForEachOwnSlot(int From, F&& Fn) const {
    int row = 0;
    for (const TBlock* b : FBlocks) {
      const int n = static_cast<int>(b->RowCount);
      if (row + n > From) {
        if (const uintptr_t* s = b->Slots.load(std::memory_order_acquire)) {
          for (int k = std::max(0, From - row); k < n; ++k)
            Fn(row + k, std::atomic_ref<const uintptr_t>(s[k]).load(std::memory_order_acquire));
        }
      }
      row += n;
    }
  }

  // Tokenizer states kept in rows' attributes (TAttribute::Style) count as not valid from row
  // StaleStylesFrom() down (INT_MAX: no row): an edit marks the rows below it in one step, where
  // clearing each attribute's valid flag walked every row below (and after a replacement of the
  // text every row carries an attribute for its change mark). The mark follows rows inserted and
  // deleted above it; an attribute that leaves its row from the mark down (deleted for the
  // caller, replaced, exchanged) has its flag cleared then, so that it never brings a stale
  // valid state elsewhere. SettleStyles clears the flags from the mark down and lifts it: before
  // a valid state is written into an attribute below the mark, and when an attribute holding
  // one arrives there (the editor's own states live elsewhere, so neither happens as it edits).
  void MarkStylesStale(int From) {
    if (From < FCount)
      FStaleFrom.store(std::min(StaleStylesFrom(), std::max(From, 0)), std::memory_order_relaxed);
  }
  int StaleStylesFrom() const { return FStaleFrom.load(std::memory_order_relaxed); }
  void SettleStyles();

  // Blocks in use, and the bytes the blocks and the index hold (for tests and measurements;
  // the attributes not counted).
  size_t BlockCount() const { return FBlocks.size(); }
  size_t StorageBytes() const;
  // Blocks that keep their rows in the packed form of a loaded block (for tests).
  size_t PackedBlockCount() const {
    return static_cast<size_t>(std::count_if(FBlocks.begin(), FBlocks.end(), [](const TBlock* b) { return b->Ends != nullptr; }));
  }
  // The pool the blocks take their memory from (for tests that make it run out).
  TBlockMemory& Memory() { return FMemory; }

 private:
  // A row's text lies in its block's main buffer, or, with kInExtra in Start, in the block's
  // second buffer, which takes the texts of rows inserted or lengthened after loading (so that
  // the first edit of a block need not move the block's whole text). Start counts bytes; a
  // UTF-16 text starts at an even one. Len counts characters, with kNarrow for a one-byte row.
  static constexpr uint32_t kInExtra = 0x80000000u;
  static constexpr uint32_t kNarrow = 0x80000000u;
  struct TRowRec {
    uint32_t Start;
    uint32_t Len;
  };
  // A block filled by appending whose text lies in its main buffer row after row (a UTF-16 row
  // at the next even byte), with no byte between, keeps per row only where its text ends and
  // whether it is one-byte (kPackedNarrow), two bytes instead of a record of eight: loading
  // touches a quarter of the memory for rows. Such a block has Ends and no Rows, RowCap is its
  // row count, and it gets its records (with kSpareRows to spare) before its first change of
  // rows or texts (Unpack).
  static constexpr uint16_t kPackedNarrow = 0x8000;
  static constexpr size_t kPackedText = 0x7FFF;  // the most text bytes a packed block holds
  struct TBlock {
    TRowRec* Rows = nullptr;
    uint16_t* Ends = nullptr;  // packed form: the end of each row's text, and kPackedNarrow
    // The rows' slot words (RowCap of them), or null while every row's slot is Common.
    std::atomic<uintptr_t*> Slots{nullptr};
    char* Text = nullptr;  // main buffer (sizes in bytes)
    char* Extra = nullptr;  // second buffer
    uint32_t RowCount = 0;
    uint32_t RowCap = 0;
    uintptr_t Common = 0;  // flags only
    size_t TextUsed = 0;
    size_t TextCap = 0;
    size_t ExtraUsed = 0;
    size_t ExtraCap = 0;
    size_t Live = 0;  // bytes the rows' texts use
  };
  static uintptr_t SlotAt(const TBlock& B, uint32_t K) {
    if (const uintptr_t* s = B.Slots.load(std::memory_order_acquire))
      return std::atomic_ref<const uintptr_t>(s[K]).load(std::memory_order_acquire);
    return std::atomic_ref<const uintptr_t>(B.Common).load(std::memory_order_acquire);
  }
  static size_t LenOf(const TRowRec& R) { return R.Len & ~kNarrow; }
  static size_t BytesOf(const TRowRec& R) { return (R.Len & kNarrow) ? (R.Len & ~kNarrow) : 2 * size_t(R.Len); }
  static TRowChars CharsOf(const TBlock& B, const TRowRec& R) {
    const char* base = (R.Start & kInExtra) ? B.Extra : B.Text;
    return {base + (R.Start & ~kInExtra), LenOf(R), (R.Len & kNarrow) != 0};
  }
  // The record of row K of B, in either form.
  static TRowRec RecAt(const TBlock& B, uint32_t K) {
    const uint16_t* e = B.Ends;
    if (!e) return B.Rows[K];
    const bool narrow = (e[K] & kPackedNarrow) != 0;
    const uint32_t end = e[K] & ~uint32_t(kPackedNarrow);
    uint32_t start = K ? e[K - 1] & ~uint32_t(kPackedNarrow) : 0;
    if (!narrow) start = (start + 1) & ~uint32_t(1);
    return {start, narrow ? (end - start) | kNarrow : (end - start) / 2};
  }
  static TRowChars CharsAt(const TBlock& B, uint32_t K) { return CharsOf(B, RecAt(B, K)); }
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

  // A buffer of at least Count items from the pool; Count becomes what it holds.
  template <typename T>
  T* Allocate(size_t& Count) {
    size_t bytes = std::max<size_t>(Count, 1) * sizeof(T);
    T* p = static_cast<T*>(FMemory.Get(bytes));
    Count = bytes / sizeof(T);
    return p;
  }
  template <typename T>
  void Release(T* P, size_t Count) {
    if (P) FMemory.Put(P, std::max<size_t>(Count, 1) * sizeof(T));
  }
  TBlock* NewBlock(size_t RowCap, size_t TextCap);
  // Gives B its slot array (each row's word the shared one) unless it has one; before any other
  // change, as it may raise.
  void MakeSlots(TBlock& B);
  // Whether B must have a slot array to hold Value as a row's slot.
  static bool NeedsSlots(const TBlock& B, uintptr_t Value) {
    return !B.Slots.load(std::memory_order_relaxed) && Value != B.Common;
  }
  // Drops B's slot array when its rows all hold the same flags again (after a rewrite).
  void ShareSlots(TBlock& B);
  void FreeBlock(TBlock* B, bool bAttributes);
  static void FreeAttribute(uintptr_t Slot);
  // Copies S into B's second buffer, one byte per character when bNarrow (compacting the
  // block first when its buffers hold much more than its rows use); the Start word of the copy.
  uint32_t PutExtra(TBlock& B, const TRowChars& C, bool bNarrow);
  // Every row's text into one exact main buffer, in row order; the second buffer freed.
  void Compact(TBlock& B);
  // The texts of B's first n rows (each lying in the block Src(k) gives) packed into one fresh,
  // exact main buffer of B, UTF-16 rows that fit narrowed; B's old buffers freed. Nothing
  // changes when the buffer cannot be had.
  template <typename FSrc>
  void Repack(TBlock& B, uint32_t n, FSrc&& Src);
  void GrowRows(TBlock& B, size_t Need);
  // New row and slot arrays of Cap rows (at least RowCount); nothing changes when the memory
  // cannot be had.
  void ResizeRows(TBlock& B, size_t Cap);
  // Gives a packed block its row records before a change (nothing changes when the memory
  // cannot be had); nothing for a block that has them.
  void Unpack(TBlock& B) {
    if (B.Ends) ResizeRows(B, B.RowCount + kSpareRows);
  }
  // Gives back B's row records or packed ends.
  void ReleaseRows(TBlock& B);
  // Gives a full block buffers of what it holds (and kSpareRows more rows, or its rows packed).
  void Seal(TBlock& B);
  // Puts B's records in the packed form when its rows allow; false, and B as it was, when not.
  bool Pack(TBlock& B);
  // Puts rows [From, RowCount) of B into a new block that follows it.
  void Split(size_t Index, uint32_t From);
  // Joins block Index + 1 into block Index.
  void Join(size_t Index);
  void JoinSmall(size_t Index);
  // Row counts changed by Delta in block Index (Fenwick update).
  void Adjust(size_t Index, int Delta);
  void Rebuild();
  // The index again after the Removed blocks at At gave way to the Added blocks now there
  // (the index still describing the blocks before the change).
  void Reindex(size_t At, size_t Removed, size_t Added);

  TBlockMemory FMemory;  // first: the blocks' buffers live in it
  std::vector<TBlock*> FBlocks;
  std::vector<int> FTree;  // Fenwick tree (1-based) over the blocks' row counts
  int FCount = 0;
  // The block used last: its index in the high half, its first row in the low half.
  mutable std::atomic<uint64_t> FLast{UINT64_MAX};
  static constexpr int kNoStale = INT32_MAX;
  std::atomic<int> FStaleFrom{kNoStale};
  // The valid flag of the state in the attribute of Row cleared when Row lies from the mark down.
  void SettleRow(int Row);
  // Settles the states when Slot's attribute holds a valid one and is to be Row's.
  void Arrive(int Row, uintptr_t Slot);
  void InsertRow(int Row, const TRowChars& C, uintptr_t Slot);
  // Appending: whether B (the last block) takes a row of Bytes at the width given with Slot as
  // it stands; else the last block readied for it (a new one when it is full), or null when the
  // row must take the general way (its main buffer closed with rows to spare). Raises, with
  // nothing changed, when memory cannot be had.
  static bool TakesAppend(const TBlock& B, size_t Bytes, bool bNarrow, uintptr_t Slot) {
    const size_t at = bNarrow ? B.TextUsed : (B.TextUsed + 1) & ~size_t(1);
    return B.Rows && !B.Extra && B.RowCount < static_cast<uint32_t>(kFillRows) && B.RowCount < B.RowCap &&
           at + Bytes <= B.TextCap && Slot < kFirstAttribute &&
           (Slot == B.Common || B.Slots.load(std::memory_order_relaxed));
  }
  TBlock* ReadyAppend(size_t Bytes, bool bNarrow, uintptr_t Slot);
  // The row whose text was just written at the end of B's main buffer (the last block) counted in.
  void CommitAppend(TBlock& B, size_t At, size_t Len, bool bNarrow, uintptr_t Slot);
  // New blocks for Total rows that take the place of blocks First..Last (none when First >
  // Last), row p holding the characters and slot word Row(p) gives (a TNewRow): the one pass
  // that splicing and reordering write rows in. Each new block takes a text buffer the size of
  // the replaced block in its place (the first new block that of the first replaced one, and so
  // on), filled up to that size: a rewrite in steps then asks for the very sizes the step before
  // it gave back, which the pool serves from its lists (fresh memory costs a page fault per
  // page, far more than the copying). A new block whose text fits the packed form is written
  // packed (two bytes a row; its slot array, when its rows differ, holds as many words as it has
  // rows). All are made before anything changes; when memory cannot be had, those made are
  // freed and the error goes on (RowBlocksFill.h).
  // A new block whose rows' characters already lie, as it would lay them out, from the start of
  // a replaced block's main buffer takes that buffer over instead of a copy of it: a rewrap
  // that only cuts long rows into shorter ones moves no text. bInOrder: the rows come in the
  // order they are stored in (a splice), so that a block may end early to fall in step with
  // the replaced blocks again; rows in a new order are only looked for at each block's start.
  struct TFill {
    std::vector<TBlock*> Made;
    std::vector<std::pair<TBlock*, TBlock*>> Taken;  // a replaced block, the new one holding its buffer
  };
  template <typename FRow>
  TFill FillBlocks(size_t First, size_t Last, int Total, FRow&& Row, bool bInOrder);
  // The main buffers of the blocks a fill replaces, by where they start.
  class TBufferStarts {
   public:
    TBufferStarts(const std::vector<TBlock*>& Blocks, size_t First, size_t Last);
    // The block whose buffer starts at Base and that no new block has taken; null when none.
    TBlock* Holding(const char* Base);
    void Take(TBlock* B);  // B, which Holding gave, taken by a new block

   private:
    struct TStart {
      const char* Text;
      TBlock* Block;
      bool Taken;
    };
    TStart* Find(const char* Base);
    std::vector<TStart> FStarts;
  };
  // Blocks FillBlocks made that did not take their places (they own no attribute) freed; the
  // buffers they took over stay with the blocks they came from.
  void DropBlocks(TFill& Fill);
  // Blocks First..Last, which Fill's new blocks replace, freed; their attributes belong to the
  // new blocks, and so do the buffers those took over.
  void FreeReplaced(size_t First, size_t Last, TFill& Fill);
};
