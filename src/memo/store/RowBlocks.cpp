// The block storage of the line store's rows: finding a row, inserting, deleting and changing
// rows inside their block, splitting and joining blocks, and the index over them.
#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksAhead.h"
#include "memo/store/RowBlocksAppend.h"
#include "memo/store/RowBlocksText.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "memo/store/QvMemoTypes.h"

namespace {

// A row's text must fit the 31 bits its offset and its length leave.
void CheckLength(size_t n) {
  if (n >= 0x7FFFFFFFu) throw std::length_error("row too long");
}

using rowtext::AlignFor;
using rowtext::BytesFor;

// S written at P, one byte per character when bNarrow (every character then fits). S may
// overlap P only when both are UTF-16.
void Store(char* P, std::wstring_view S, bool bNarrow) {
  if (S.empty()) return;
  if (!bNarrow) {
    std::memmove(P, S.data(), S.size() * sizeof(wchar_t));
    return;
  }
  NarrowChars(S.data(), S.size(), P);
}

// C written at P at the width given (narrowing only a text that fits).
void StoreChars(char* P, const TRowChars& C, bool bNarrow) {
  if (C.Len == 0) return;
  if (C.Narrow)
    std::memcpy(P, C.Data, C.Len);
  else
    Store(P, C.Wide(), bNarrow);
}

}  // namespace

bool FitsOneByte(std::wstring_view S) {
  // Sixteen characters at a time ORed together, looked at every 64, so that a CJK row costs a
  // few characters' look and an ASCII one a pass at memory speed.
  const wchar_t* p = S.data();
  size_t n = S.size();
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF00));
  while (n >= 64) {
    __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    for (int k = 1; k < 8; ++k) acc = _mm_or_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * k)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(acc, high), _mm_setzero_si128())) != 0xFFFF) return false;
    p += 64;
    n -= 64;
  }
#endif
  unsigned acc = 0;
  for (size_t i = 0; i < n; ++i) acc |= static_cast<unsigned>(p[i]);
  return acc <= 0xFF;
}

void WidenBytes(const char* P, size_t N, wchar_t* Q) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= N; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q + i), _mm_unpacklo_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q + i + 8), _mm_unpackhi_epi8(b, zero));
  }
#endif
  for (; i < N; ++i) Q[i] = static_cast<wchar_t>(static_cast<unsigned char>(P[i]));
}

void NarrowChars(const wchar_t* P, size_t N, char* Q) {
  size_t i = 0;
#if defined(__SSE2__)
  // The characters lie below U+0100, so the saturating pack keeps each one's low byte.
  for (; i + 16 <= N; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Q + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < N; ++i) Q[i] = static_cast<char>(P[i]);
}

// =================================================================================================
// The pool

int TBlockMemory::ClassOf(size_t Units, bool Down) {
  if (Units < 16) return static_cast<int>(Units);
  const int e = static_cast<int>(std::bit_width(Units)) - 1;
  const int c = 8 + (e - 3) * 8 + static_cast<int>((Units >> (e - 3)) & 7);
  return (Down || UnitsOf(c) == Units) ? c : c + 1;
}

size_t TBlockMemory::UnitsOf(int Class) {
  if (Class < 16) return static_cast<size_t>(Class);
  const int e = 3 + (Class - 8) / 8;
  return static_cast<size_t>(8 + (Class - 8) % 8) << (e - 3);
}

void* TBlockMemory::Get(size_t& Bytes) {
  if (FFailIn >= 0 && FFailIn-- == 0) throw std::bad_alloc();
  const size_t units = std::max<size_t>((Bytes + kUnit - 1) / kUnit, 1);
  Bytes = units * kUnit;
  if (Bytes > kLargest) {
    void* p = std::malloc(Bytes);
    if (!p) throw std::bad_alloc();
    FHeld += Bytes;
    return p;
  }
  int c = ClassOf(units, false);
  if (!FLists[c]) {
    const int own = ClassOf(units, true);
    if (FLists[own] && FLists[own]->Bytes >= Bytes) c = own;
  }
  if (TFree* f = FLists[c]) {
    FLists[c] = f->Next;
    Bytes = f->Bytes;
    return f;
  }
  return Cut(Bytes);
}

void* TBlockMemory::GetFresh(size_t& Bytes) {
  if (FFailIn >= 0 && FFailIn-- == 0) throw std::bad_alloc();
  Bytes = std::max<size_t>((Bytes + kUnit - 1) / kUnit, 1) * kUnit;
  if (Bytes > kLargest) {
    void* p = std::malloc(Bytes);
    if (!p) throw std::bad_alloc();
    FHeld += Bytes;
    return p;
  }
  return Cut(Bytes);
}

void* TBlockMemory::Cut(size_t Bytes) {
  if (static_cast<size_t>(FEnd - FNext) < Bytes) {
    size_t size = std::max(FChunks.empty() ? kFirstChunk : std::min(2 * FChunkSize, kLastChunk), Bytes);
    FChunks.reserve(FChunks.size() + 1);
    // A chunk whose pages a helper touched already, when one is ready (Bytes never exceeds it).
    char* chunk = FAhead ? static_cast<char*>(FAhead->Take()) : nullptr;
    if (chunk)
      size = kChunkSize;
    else
      chunk = static_cast<char*>(std::malloc(size));
    if (!chunk) throw std::bad_alloc();
    FChunks.push_back(chunk);
    FHeld += size;
    FChunkSize = size;
    // The rest of the old chunk serves smaller requests.
    if (FNext != FEnd) Put(FNext, static_cast<size_t>(FEnd - FNext));
    FNext = chunk;
    FEnd = chunk + size;
  }
  void* p = FNext;
  FNext += Bytes;
  return p;
}

void TBlockMemory::Put(void* P, size_t Bytes) {
  Bytes = std::max<size_t>((Bytes + kUnit - 1) / kUnit, 1) * kUnit;  // as Get gave it
  if (Bytes > kLargest) {
    std::free(P);
    FHeld -= Bytes;
    return;
  }
  auto* f = static_cast<TFree*>(P);
  const int c = ClassOf(Bytes / kUnit, true);
  f->Next = FLists[c];
  f->Bytes = Bytes;
  FLists[c] = f;
}

bool TBlockMemory::ShrinkLast(void* P, size_t& Size, size_t Bytes) {
  // A piece above kLargest is the heap's, whatever lies next to it.
  if (Size > kLargest || static_cast<char*>(P) + Size != FNext) return false;
  const size_t size = std::max<size_t>((Bytes + kUnit - 1) / kUnit, 1) * kUnit;
  if (size > Size) return false;
  FNext = static_cast<char*>(P) + size;
  Size = size;
  return true;
}

void TBlockMemory::Release() {
  for (void* chunk : FChunks) std::free(chunk);
  FChunks.clear();
  FChunks.shrink_to_fit();
  std::fill(std::begin(FLists), std::end(FLists), nullptr);
  FNext = FEnd = nullptr;
  FChunkSize = 0;
  FHeld = 0;
}

// =================================================================================================
// Blocks

TRowBlocks::TBlock* TRowBlocks::NewBlock(size_t RowCap, size_t TextCap) {
  size_t one = 1;
  auto* b = new (Allocate<TBlock>(one)) TBlock;
  try {
    b->Rows = Allocate<TRowRec>(RowCap);
    b->RowCap = static_cast<uint32_t>(RowCap);
    // Cut fresh, so that sealing the block can give back the rest where it lies.
    b->Text = static_cast<char*>(FMemory.GetFresh(TextCap));
    b->TextCap = TextCap;
  } catch (...) {
    Release(b->Rows, b->RowCap);
    Release(b, 1);
    throw;
  }
  return b;
}

void TRowBlocks::FreeAttribute(uintptr_t Slot) { delete AttributeOf(Slot); }

void TRowBlocks::MakeSlots(TBlock& B) {
  if (B.Slots.load(std::memory_order_relaxed)) return;
  size_t cap = B.RowCap;
  uintptr_t* slots = Allocate<uintptr_t>(cap);
  std::fill_n(slots, B.RowCap, B.Common);
  B.Slots.store(slots, std::memory_order_release);
}

void TRowBlocks::ShareSlots(TBlock& B) {
  uintptr_t* s = B.Slots.load(std::memory_order_relaxed);
  if (!s || B.RowCount == 0 || AttributeOf(s[0])) return;
  for (uint32_t k = 1; k < B.RowCount; ++k)
    if (s[k] != s[0]) return;
  B.Common = s[0];
  B.Slots.store(nullptr, std::memory_order_release);
  Release(s, B.RowCap);
}

void TRowBlocks::ReleaseRows(TBlock& B) {
  if (B.Ends)
    Release(B.Ends, B.RowCap);
  else
    Release(B.Rows, B.RowCap);
  B.Ends = nullptr;
  B.Rows = nullptr;
}

void TRowBlocks::FreeBlock(TBlock* B, bool bAttributes) {
  if (!B) return;
  uintptr_t* slots = B->Slots.load(std::memory_order_relaxed);
  if (bAttributes && slots)
    for (uint32_t k = 0; k < B->RowCount; ++k) FreeAttribute(slots[k]);
  Release(slots, B->RowCap);
  ReleaseRows(*B);
  Release(B->Text, B->TextCap);
  Release(B->Extra, B->ExtraCap);
  Release(B, 1);
}

template <typename FSrc>
void TRowBlocks::Repack(TBlock& B, uint32_t n, FSrc&& Src) {
  // The size first (with the widths the rows will have), so that the one allocation comes
  // before any change.
  auto narrowed = [](const TRowChars& c) { return c.Narrow || FitsOneByte(c.Wide()); };
  Unpack(B);
  size_t size = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const TRowChars c = CharsOf(Src(k), B.Rows[k]);
    const bool narrow = narrowed(c);
    size = AlignFor(size, narrow) + BytesFor(c.Len, narrow);
  }
  CheckLength(size);
  size_t cap = size;
  char* text = Allocate<char>(cap);
  size_t at = 0, live = 0;
  for (uint32_t k = 0; k < n; ++k) {
    TRowRec& r = B.Rows[k];
    const TRowChars c = CharsOf(Src(k), r);
    const bool narrow = narrowed(c);
    at = AlignFor(at, narrow);
    StoreChars(text + at, c, narrow);
    r.Start = static_cast<uint32_t>(at);
    r.Len = static_cast<uint32_t>(c.Len) | (narrow ? kNarrow : 0);
    at += BytesFor(c.Len, narrow);
    live += BytesFor(c.Len, narrow);
  }
  Release(B.Text, B.TextCap);
  Release(B.Extra, B.ExtraCap);
  B.Text = text;
  B.TextUsed = at;
  B.TextCap = cap;
  B.Extra = nullptr;
  B.ExtraUsed = B.ExtraCap = 0;
  B.Live = live;
}

void TRowBlocks::Compact(TBlock& B) {
  Repack(B, B.RowCount, [&](uint32_t) -> const TBlock& { return B; });
}

uint32_t TRowBlocks::PutExtra(TBlock& B, const TRowChars& C, bool bNarrow) {
  CheckLength(C.Len);
  const size_t bytes = BytesFor(C.Len, bNarrow);
  const size_t at = AlignFor(B.ExtraUsed, bNarrow);
  if (at + bytes > B.ExtraCap) {
    // The buffers may hold at most about twice what the rows use before they are rewritten.
    if (B.TextUsed + B.ExtraUsed > 2 * B.Live + 8192) {
      // C may lie in the buffers being rewritten.
      if (C.Narrow) {
        const std::string copy(C.Bytes());
        Compact(B);
        return PutExtra(B, TRowChars{copy.data(), copy.size(), true}, bNarrow);
      }
      const std::wstring copy(C.Wide());
      Compact(B);
      return PutExtra(B, TRowChars{copy.data(), copy.size(), false}, bNarrow);
    }
    size_t cap = std::max({at + bytes, 2 * B.ExtraCap, size_t(128)});
    CheckLength(cap);
    char* extra = Allocate<char>(cap);
    // C may lie in the old buffer, which therefore goes only after the copy below.
    if (B.ExtraUsed) std::memcpy(extra, B.Extra, B.ExtraUsed);
    char* old = B.Extra;
    const size_t oldCap = B.ExtraCap;
    B.Extra = extra;
    B.ExtraCap = cap;
    StoreChars(B.Extra + at, C, bNarrow);
    B.ExtraUsed = at + bytes;
    Release(old, oldCap);
    return static_cast<uint32_t>(at) | kInExtra;
  }
  StoreChars(B.Extra + at, C, bNarrow);
  B.ExtraUsed = at + bytes;
  return static_cast<uint32_t>(at) | kInExtra;
}

void TRowBlocks::Seal(TBlock& B) {
  // Buffers of the exact size: the rows packed when their texts lie one after another, else
  // the row array with kSpareRows to spare. The block filled last has its text in
  // the piece the pool cut last, which gives back its rest where it lies (the text is not
  // copied); otherwise the text moves to a fresh buffer. The full-size buffers that go back to
  // the pool are taken by the next block as they are.
  if (B.Ends) return;  // sealed before and unchanged since
  if (!B.Extra && !FMemory.ShrinkLast(B.Text, B.TextCap, B.TextUsed)) {
    size_t textCap = B.TextUsed;
    char* text = Allocate<char>(textCap);
    std::memcpy(text, B.Text, B.TextUsed);
    Release(B.Text, B.TextCap);
    B.Text = text;
    B.TextCap = textCap;
  }
  if (!Pack(B)) ResizeRows(B, B.RowCount + kSpareRows);
}

bool TRowBlocks::Pack(TBlock& B) {
  // Only rows that share the block's slot word: a slot array keeps RowCap words, which must
  // stay the rows' capacity.
  if (B.Ends || B.Extra || B.Slots.load(std::memory_order_relaxed) || B.TextUsed > kPackedText || B.RowCount == 0)
    return false;
  size_t cap = B.RowCount;
  uint16_t* ends = Allocate<uint16_t>(cap);
  size_t end = 0;
  for (uint32_t k = 0; k < B.RowCount; ++k) {
    const TRowRec& r = B.Rows[k];
    const bool narrow = (r.Len & kNarrow) != 0;
    // A row written shorter in place leaves a gap after it, which the packed form cannot say.
    if (r.Start != rowtext::AlignFor(end, narrow)) {
      Release(ends, cap);
      return false;
    }
    end = r.Start + BytesOf(r);
    ends[k] = static_cast<uint16_t>(end | (narrow ? kPackedNarrow : 0));
  }
  if (end != B.TextUsed) {
    Release(ends, cap);
    return false;
  }
  Release(B.Rows, B.RowCap);
  B.Rows = nullptr;
  B.Ends = ends;
  B.RowCap = B.RowCount;
  return true;
}

void TRowBlocks::ResizeRows(TBlock& B, size_t Cap) {
  // Both arrays first, so that a failed allocation changes nothing.
  size_t rowCap = Cap, slotCap = Cap;
  TRowRec* rows = Allocate<TRowRec>(rowCap);
  uintptr_t* oldSlots = B.Slots.load(std::memory_order_relaxed);
  uintptr_t* slots = nullptr;
  if (oldSlots) {
    try {
      slots = Allocate<uintptr_t>(slotCap);
    } catch (...) {
      Release(rows, rowCap);
      throw;
    }
  }
  // The pool rounds both to its unit; the arrays keep the smaller of the two as their size.
  if (oldSlots) rowCap = std::min(rowCap, slotCap);
  if (B.Ends) {
    for (uint32_t k = 0; k < B.RowCount; ++k) rows[k] = RecAt(B, k);
  } else {
    std::memcpy(rows, B.Rows, B.RowCount * sizeof(TRowRec));
  }
  ReleaseRows(B);
  B.Rows = rows;
  if (oldSlots) {
    std::memcpy(slots, oldSlots, B.RowCount * sizeof(uintptr_t));
    B.Slots.store(slots, std::memory_order_release);
    Release(oldSlots, B.RowCap);
  }
  B.RowCap = static_cast<uint32_t>(rowCap);
}

void TRowBlocks::GrowRows(TBlock& B, size_t Need) {
  if (Need <= B.RowCap && !B.Ends) return;
  ResizeRows(B, std::max(std::min<size_t>(std::max<size_t>(Need, 2 * B.RowCap), kMaxRows), Need));
}

// =================================================================================================
// The index

void TRowBlocks::Rebuild() {
  const size_t n = FBlocks.size();
  FTree.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    FTree[i] += static_cast<int>(FBlocks[i - 1]->RowCount);
    const size_t j = i + (i & (~i + 1));
    if (j <= n) FTree[j] += FTree[i];
  }
  Forget();
}

void TRowBlocks::Reindex(size_t At, size_t Removed, size_t Added) {
  // Rebuilding reads every block's count through its pointer: a cache miss a block, which in a
  // document of a million rows costs a change of a few rows most of a millisecond. The counts of
  // the blocks around the change come from the index itself instead, read in place.
  std::vector<int>& t = FTree;
  const size_t n = t.empty() ? 0 : t.size() - 1;
  if (n + Added < Removed || n + Added - Removed != FBlocks.size() || At + Removed > n) {
    Rebuild();
    return;
  }
  // Each node minus the nodes it sums gives the counts back (highest first, as every node
  // below a node's parent still holds its sum then).
  for (size_t i = n; i >= 1; --i)
    if (const size_t j = i + (i & (~i + 1)); j <= n) t[j] -= t[i];
  if (t.empty()) t.push_back(0);
  const auto at = t.begin() + static_cast<std::ptrdiff_t>(At) + 1;
  t.erase(at, at + static_cast<std::ptrdiff_t>(Removed));
  t.insert(t.begin() + static_cast<std::ptrdiff_t>(At) + 1, Added, 0);
  for (size_t k = 0; k < Added; ++k) t[At + 1 + k] = static_cast<int>(FBlocks[At + k]->RowCount);
  const size_t m = t.size() - 1;
  for (size_t i = 1; i <= m; ++i)
    if (const size_t j = i + (i & (~i + 1)); j <= m) t[j] += t[i];
  Forget();
}

void TRowBlocks::Adjust(size_t Index, int Delta) {
  for (size_t i = Index + 1; i < FTree.size(); i += i & (~i + 1)) FTree[i] += Delta;
}

void TRowBlocks::FindBlock(int Row, size_t& Index, int& First) const {
  const size_t n = FBlocks.size();
  size_t step = 1;
  while (step * 2 <= n) step *= 2;
  size_t pos = 0;
  int rest = Row;
  for (; step > 0; step /= 2) {
    if (pos + step <= n && FTree[pos + step] <= rest) {
      pos += step;
      rest -= FTree[pos];
    }
  }
  Index = pos;
  First = Row - rest;
}

void TRowBlocks::Find(int Row, size_t& Index, int& First) const {
  const uint64_t last = FLast.load(std::memory_order_relaxed);
  if (last != UINT64_MAX) {
    const size_t index = static_cast<size_t>(last >> 32);
    const int first = static_cast<int>(static_cast<uint32_t>(last));
    if (index < FBlocks.size()) {
      const int end = first + static_cast<int>(FBlocks[index]->RowCount);
      if (Row >= first && Row < end) {
        Index = index;
        First = first;
        return;
      }
      // The next block: rows are mostly read in order.
      if (Row >= end && index + 1 < FBlocks.size() && Row < end + static_cast<int>(FBlocks[index + 1]->RowCount)) {
        Remember(index + 1, end);
        Index = index + 1;
        First = end;
        return;
      }
    }
  }
  FindBlock(Row, Index, First);
  Remember(Index, First);
}

TRowBlocks::TLocation TRowBlocks::Locate(int Row) const {
  size_t index;
  int first;
  Find(Row, index, first);
  return {FBlocks[index], Row - first};
}

// =================================================================================================
// Changes

void TRowBlocks::SetText(int Row, std::wstring_view S) {
  CheckLength(S.size());
  const TLocation l = Locate(Row);
  TBlock& b = *l.Block;
  Unpack(b);
  TRowRec& r = b.Rows[l.Offset];
  // A one-byte row stays so while its text fits; a wider character makes it a UTF-16 row,
  // whose text is written to its new place (below) before the row changes. A UTF-16 row stays
  // UTF-16 until its block is rewritten.
  const bool wasNarrow = (r.Len & kNarrow) != 0;
  const bool narrow = wasNarrow && FitsOneByte(S);
  const uint32_t len = static_cast<uint32_t>(S.size()) | (narrow ? kNarrow : 0);
  if (narrow == wasNarrow) {
    char* at = ((r.Start & kInExtra) ? b.Extra : b.Text) + (r.Start & ~kInExtra);
    if (S.size() <= LenOf(r)) {
      // In place; what the row no longer uses stays unused until the block is rewritten.
      Store(at, S, narrow);
      b.Live -= BytesOf(r) - BytesFor(S.size(), narrow);
      r.Len = len;
      return;
    }
    if (!(r.Start & kInExtra) && r.Start + BytesOf(r) == b.TextUsed && r.Start + BytesFor(S.size(), narrow) <= b.TextCap) {
      // The row's text ends the main buffer, which has room: it grows where it is (a loaded
      // line continued by the next block of the file).
      Store(at, S, narrow);
      b.TextUsed = r.Start + BytesFor(S.size(), narrow);
      b.Live += BytesFor(S.size(), narrow) - BytesOf(r);
      r.Len = len;
      return;
    }
  }
  const uint32_t start = PutExtra(b, TRowChars{S.data(), S.size(), false}, narrow);  // may rewrite the block, so r is read again
  TRowRec& row = b.Rows[l.Offset];
  b.Live = b.Live - BytesOf(row) + BytesFor(S.size(), narrow);
  row.Start = start;
  row.Len = len;
}

void TRowBlocks::Insert(int Row, const TRowChars& S, uintptr_t Slot) {
  Arrive(Row, Slot);
  InsertRow(Row, S, Slot);
  // The rows from the mark down moved one row on.
  if (const int stale = StaleStylesFrom(); Row < stale && stale != kNoStale)
    FStaleFrom.store(stale + 1, std::memory_order_relaxed);
}

void TRowBlocks::InsertRow(int Row, const TRowChars& S, uintptr_t Slot) {
  CheckLength(S.Len);
  const bool narrow = S.Narrow || FitsOneByte(S.Wide());
  const size_t bytes = BytesFor(S.Len, narrow);
  const uint32_t len = static_cast<uint32_t>(S.Len) | (narrow ? kNarrow : 0);
  if (Row == FCount) {
    // Appending: rows go into the last block's main buffer while it has room; a full block
    // gets its buffers cut to what it holds and a new block follows it. Loading therefore
    // leaves every block filled and exact.
    if (TBlock* b = ReadyAppend(bytes, narrow, Slot)) {
      const size_t at = AlignFor(b->TextUsed, narrow);
      StoreChars(b->Text + at, S, narrow);
      CommitAppend(*b, at, S.Len, narrow, Slot);
      return;
    }
    // The last block has rows to spare but its main buffer is closed: the general way.
  }
  size_t index;
  int first;
  Find(Row == FCount ? Row - 1 : Row, index, first);
  if (FBlocks[index]->RowCount >= static_cast<uint32_t>(kMaxRows)) {
    Split(index, FBlocks[index]->RowCount / 2);
    Find(Row == FCount ? Row - 1 : Row, index, first);
  }
  TBlock& b = *FBlocks[index];
  const uint32_t offset = static_cast<uint32_t>(Row - first);
  GrowRows(b, b.RowCount + 1);  // a packed block gets its records here
  if (NeedsSlots(b, Slot)) MakeSlots(b);
  const uint32_t start = PutExtra(b, S, narrow);
  std::memmove(b.Rows + offset + 1, b.Rows + offset, (b.RowCount - offset) * sizeof(TRowRec));
  b.Rows[offset] = {start, len};
  if (uintptr_t* slots = b.Slots.load(std::memory_order_relaxed)) {
    std::memmove(slots + offset + 1, slots + offset, (b.RowCount - offset) * sizeof(uintptr_t));
    slots[offset] = Slot;
  }
  ++b.RowCount;
  b.Live += bytes;
  ++FCount;
  Adjust(index, 1);
  Remember(index, first);
}

TRowBlocks::TBlock* TRowBlocks::ReadyAppend(size_t Bytes, bool bNarrow, uintptr_t Slot) {
  CheckLength(Bytes);
  TBlock* last = FBlocks.empty() ? nullptr : FBlocks.back();
  const size_t at = last ? AlignFor(last->TextUsed, bNarrow) : 0;
  if (last && !last->Extra && last->RowCount < static_cast<uint32_t>(kFillRows) && at + Bytes <= last->TextCap) {
    GrowRows(*last, last->RowCount + 1);
    if (NeedsSlots(*last, Slot)) MakeSlots(*last);
    return last;
  }
  if (last && last->RowCount < static_cast<uint32_t>(kFillRows) && at + Bytes <= kLoadBytes) return nullptr;
  if (last) Seal(*last);
  TBlock* b = NewBlock(kMaxRows, std::max(kLoadBytes, Bytes));
  // The block's rows share the first one's flags until one differs.
  b->Common = AttributeOf(Slot) ? (last ? last->Common : 0) : Slot;
  try {
    if (NeedsSlots(*b, Slot)) MakeSlots(*b);
    if (FTree.empty()) FTree.push_back(0);
    // Room first (growing geometrically), so that neither push below can fail.
    if (FTree.capacity() < FBlocks.size() + 2) FTree.reserve(2 * FBlocks.size() + 16);
    if (FBlocks.capacity() < FBlocks.size() + 1) FBlocks.reserve(2 * FBlocks.size() + 16);
    FBlocks.push_back(b);
  } catch (...) {
    FreeBlock(b, false);
    throw;
  }
  // The new, empty block's node sums the nodes it covers (no other node changes).
  const size_t i = FBlocks.size();
  int v = 0;
  for (size_t j = i - 1; j > i - (i & (~i + 1)); j -= j & (~j + 1)) v += FTree[j];
  FTree.push_back(v);
  return b;
}

void TRowBlocks::Split(size_t Index, uint32_t From) {
  TBlock& a = *FBlocks[Index];
  Unpack(a);
  const uint32_t moved = a.RowCount - From;
  TBlock* b = NewBlock(std::min<size_t>(moved + moved / 2 + 8, kMaxRows), 0);
  try {
    std::memcpy(b->Rows, a.Rows + From, moved * sizeof(TRowRec));
    b->Common = a.Common;
    if (const uintptr_t* slots = a.Slots.load(std::memory_order_relaxed)) {
      MakeSlots(*b);
      std::memcpy(b->Slots.load(std::memory_order_relaxed), slots + From, moved * sizeof(uintptr_t));
    }
    Repack(*b, moved, [&](uint32_t) -> const TBlock& { return a; });
    b->RowCount = moved;
    FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(Index) + 1, b);
  } catch (...) {
    b->RowCount = 0;
    FreeBlock(b, false);
    throw;
  }
  a.RowCount = From;
  Compact(a);
  ShareSlots(a);
  ShareSlots(*b);
  Reindex(Index, 1, 2);
}

void TRowBlocks::Join(size_t Index) {
  TBlock& a = *FBlocks[Index];
  TBlock* b = FBlocks[Index + 1];
  GrowRows(a, a.RowCount + b->RowCount);
  if (b->Slots.load(std::memory_order_relaxed) || a.Common != b->Common) MakeSlots(a);
  const uint32_t na = a.RowCount;
  for (uint32_t k = 0; k < b->RowCount; ++k) a.Rows[na + k] = RecAt(*b, k);
  if (uintptr_t* slots = a.Slots.load(std::memory_order_relaxed))
    for (uint32_t k = 0; k < b->RowCount; ++k) slots[na + k] = SlotAt(*b, k);
  Repack(a, na + b->RowCount, [&](uint32_t k) -> const TBlock& { return k < na ? a : *b; });
  a.RowCount += b->RowCount;
  FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(Index) + 1);
  FreeBlock(b, false);
  ShareSlots(a);
  Reindex(Index, 2, 1);
}

void TRowBlocks::JoinSmall(size_t Index) {
  if (Index >= FBlocks.size()) return;
  const uint32_t n = FBlocks[Index]->RowCount;
  if (n >= static_cast<uint32_t>(kMaxRows / 4)) return;
  constexpr uint32_t room = kMaxRows * 3 / 4;
  if (Index + 1 < FBlocks.size() && n + FBlocks[Index + 1]->RowCount <= room)
    Join(Index);
  else if (Index > 0 && n + FBlocks[Index - 1]->RowCount <= room)
    Join(Index - 1);
}

void TRowBlocks::Delete(int Row, int n, bool bFreeAttributes) {
  if (n <= 0) return;
  if (const int stale = StaleStylesFrom(); stale != kNoStale) {
    if (!bFreeAttributes)
      for (int r = std::max(Row, stale); r < Row + n; ++r) SettleRow(r);
    // The rows from the mark down that stay move up by the deleted rows above them.
    if (Row < stale) FStaleFrom.store(std::max(Row, stale - n), std::memory_order_relaxed);
    if (FCount == n) FStaleFrom.store(kNoStale, std::memory_order_relaxed);
  }
  // A block that keeps some of its rows needs its records; the first and the last block of the
  // run are the only ones that may, and both get them before anything changes.
  {
    const TLocation end = Locate(Row + n - 1);
    if (end.Offset + 1 < static_cast<int>(end.Block->RowCount)) Unpack(*end.Block);
    const TLocation start = Locate(Row);
    if (start.Offset > 0 || (start.Block == end.Block && end.Offset + 1 < static_cast<int>(end.Block->RowCount)))
      Unpack(*start.Block);
  }
  bool emptied = false;
  size_t touched = SIZE_MAX;
  size_t index;
  int first;
  Find(Row, index, first);
  const size_t firstIndex = index;
  const int firstRow = first;
  int offset = Row - first;
  while (n > 0) {
    TBlock& b = *FBlocks[index];
    const int take = std::min<int>(n, static_cast<int>(b.RowCount) - offset);
    // The caller holds the store's lock: no reader sees the rows between the two steps.
    uintptr_t* slots = b.Slots.load(std::memory_order_relaxed);
    for (int k = offset; k < offset + take; ++k) {
      b.Live -= BytesOf(RecAt(b, static_cast<uint32_t>(k)));
      if (slots && bFreeAttributes) FreeAttribute(slots[k]);
    }
    if (b.Rows)  // a packed block here goes whole
      std::memmove(b.Rows + offset, b.Rows + offset + take, (b.RowCount - offset - take) * sizeof(TRowRec));
    if (slots) std::memmove(slots + offset, slots + offset + take, (b.RowCount - offset - take) * sizeof(uintptr_t));
    b.RowCount -= static_cast<uint32_t>(take);
    FCount -= take;
    if (b.RowCount == 0) {
      FreeBlock(&b, false);
      FBlocks[index] = nullptr;
      emptied = true;
    } else {
      if (!emptied) Adjust(index, -take);
      touched = index;
    }
    n -= take;
    ++index;
    offset = 0;
  }
  if (emptied) {
    // Count the blocks before the touched one that went, so that it is found again.
    size_t gone = 0;
    for (size_t i = 0; touched != SIZE_MAX && i < touched; ++i) gone += FBlocks[i] == nullptr;
    std::erase(FBlocks, nullptr);
    Rebuild();
    if (touched != SIZE_MAX) touched -= gone;
  } else if (touched == firstIndex) {
    Remember(firstIndex, firstRow);  // one block changed; where it starts did not
  } else {
    Forget();
  }
  if (FCount == 0) return;
  if (touched == SIZE_MAX) {
    // Only whole blocks went: the block now at the place may be small.
    FindBlock(std::min(Row, FCount - 1), touched, first);
  }
  JoinSmall(touched);
}

void TRowBlocks::SetSlot(int Row, uintptr_t Value) {
  if (AttributeOf(Slot(Row)) != AttributeOf(Value)) {
    SettleRow(Row);
    Arrive(Row, Value);
  }
  const TLocation l = Locate(Row);
  TBlock& b = *l.Block;
  uintptr_t* slots = b.Slots.load(std::memory_order_relaxed);
  if (!slots) {
    if (Value == b.Common) return;
    if (b.RowCount == 1 && !AttributeOf(Value)) {
      std::atomic_ref<uintptr_t>(b.Common).store(Value, std::memory_order_release);
      return;
    }
    MakeSlots(b);
    slots = b.Slots.load(std::memory_order_relaxed);
  }
  std::atomic_ref<uintptr_t>(slots[l.Offset]).store(Value, std::memory_order_release);
}

void TRowBlocks::Swap(int A, int B) {
  if (A == B) return;
  SettleRow(A);
  SettleRow(B);
  Arrive(A, Slot(B));
  Arrive(B, Slot(A));
  const TLocation la = Locate(A), lb = Locate(B);
  if (la.Block == lb.Block) {
    Unpack(*la.Block);
    std::swap(la.Block->Rows[la.Offset], lb.Block->Rows[lb.Offset]);
    if (uintptr_t* slots = la.Block->Slots.load(std::memory_order_relaxed)) std::swap(slots[la.Offset], slots[lb.Offset]);
    return;
  }
  const std::wstring ta(Text(A).Str()), tb(Text(B).Str());
  const uintptr_t sa = Slot(A), sb = Slot(B);
  // The records and slot arrays the exchange needs come first: setting the slots below cannot
  // fail then (writing texts keeps a block's array).
  Unpack(*la.Block);
  Unpack(*lb.Block);
  if (NeedsSlots(*la.Block, sb)) MakeSlots(*la.Block);
  if (NeedsSlots(*lb.Block, sa)) MakeSlots(*lb.Block);
  SetText(A, tb);
  SetText(B, ta);
  SetSlot(A, sb);
  SetSlot(B, sa);
}

void TRowBlocks::Clear(bool bFreeAttributes) {
  // The pool's chunks go back whole below: only the attributes and the large pieces are freed
  // one by one, and no piece is touched to be put back.
  if (!bFreeAttributes) SettleStyles();
  FStaleFrom.store(kNoStale, std::memory_order_relaxed);
  for (TBlock* b : FBlocks) {
    if (const uintptr_t* slots = b->Slots.load(std::memory_order_relaxed); slots && bFreeAttributes)
      for (uint32_t k = 0; k < b->RowCount; ++k) FreeAttribute(slots[k]);
    if (b->TextCap > TBlockMemory::kLargest) Release(b->Text, b->TextCap);
    if (b->ExtraCap > TBlockMemory::kLargest) Release(b->Extra, b->ExtraCap);
  }
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FTree.clear();
  FTree.shrink_to_fit();
  FCount = 0;
  Forget();
  FMemory.Release();
}

void TRowBlocks::SettleRow(int Row) {
  if (Row < StaleStylesFrom() || Row >= FCount) return;
  if (TAttribute* a = AttributeOf(Slot(Row))) a->Style.SetValue(0, false);
}

void TRowBlocks::Arrive(int Row, uintptr_t Slot) {
  if (Row < StaleStylesFrom()) return;
  if (const TAttribute* a = AttributeOf(Slot); a && a->Style.GetValue(0)) SettleStyles();
}

void TRowBlocks::SettleStyles() {
  const int from = StaleStylesFrom();
  if (from == kNoStale) return;
  ForEachOwnSlot(from, [](int, uintptr_t Slot) {
    if (TAttribute* a = AttributeOf(Slot)) a->Style.SetValue(0, false);
  });
  FStaleFrom.store(kNoStale, std::memory_order_relaxed);
}

size_t TRowBlocks::StorageBytes() const {
  return FBlocks.capacity() * sizeof(TBlock*) + FTree.capacity() * sizeof(int) + FMemory.HeldBytes();
}
