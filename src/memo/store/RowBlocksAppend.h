#pragma once
// Appending rows at the end of the store as a loader does, line after line (declared in
// TRowBlocks). A loaded line costs the writing of its text and a few stores while the last
// block has room: no call into the C library's copy (whose set-up outweighs a short line's
// copy), no search for the block.
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "memo/store/RowBlocks.h"

namespace rowtext {

// N bytes from From to To (which do not overlap): sixteen at a time, the last sixteen (or the
// last eight, four, two) written over the ones before them, so that no byte outside either
// range is read or written.
inline void CopyBytes(char* To, const void* From, size_t N) {
  const char* s = static_cast<const char*>(From);
#if defined(__SSE2__)
  if (N >= 16) {
    for (size_t i = 0; i + 16 < N; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(To + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(To + N - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + N - 16)));
    return;
  }
#else
  if (N >= 16) {
    std::memcpy(To, s, N);
    return;
  }
#endif
  if (N >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + N - 8, 8);
    std::memcpy(To, &a, 8);
    std::memcpy(To + N - 8, &b, 8);
  } else if (N >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + N - 4, 4);
    std::memcpy(To, &a, 4);
    std::memcpy(To + N - 4, &b, 4);
  } else if (N >= 2) {
    uint16_t a, b;
    std::memcpy(&a, s, 2);
    std::memcpy(&b, s + N - 2, 2);
    std::memcpy(To, &a, 2);
    std::memcpy(To + N - 2, &b, 2);
  } else if (N == 1) {
    *To = *s;
  }
}

}  // namespace rowtext

inline void TRowBlocks::CommitAppend(TBlock& B, size_t At, size_t Len, bool bNarrow, uintptr_t Slot) {
  const size_t bytes = bNarrow ? Len : 2 * Len;
  if (uintptr_t* slots = B.Slots.load(std::memory_order_relaxed)) slots[B.RowCount] = Slot;
  B.Rows[B.RowCount++] = {static_cast<uint32_t>(At), static_cast<uint32_t>(Len) | (bNarrow ? kNarrow : 0)};
  B.TextUsed = At + bytes;
  B.Live += bytes;
  ++FCount;
  ++FTree.back();  // the last block's node covers no other block's node
}

template <typename FWrite>
void TRowBlocks::AppendWith(size_t Len, bool bNarrow, uintptr_t Slot, FWrite&& Write) {
  const size_t bytes = bNarrow ? Len : 2 * Len;
  TBlock* b = FBlocks.empty() ? nullptr : FBlocks.back();
  if (!b || !TakesAppend(*b, bytes, bNarrow, Slot)) {
    if (AttributeOf(Slot) || !(b = ReadyAppend(bytes, bNarrow, Slot))) {
      // The general way, from a copy (an attribute may need the styles settled first).
      if (bNarrow) {
        std::string copy(Len, '\0');
        Write(copy.data());
        Insert(FCount, TRowChars{copy.data(), Len, true}, Slot);
      } else {
        std::wstring copy(Len, L'\0');
        Write(reinterpret_cast<char*>(copy.data()));
        Insert(FCount, TRowChars{copy.data(), Len, false}, Slot);
      }
      return;
    }
  }
  const size_t at = bNarrow ? b->TextUsed : (b->TextUsed + 1) & ~size_t(1);
  Write(b->Text + at);
  // The rows from the mark down move on, as Insert moves them (none lies below the end).
  if (const int stale = StaleStylesFrom(); FCount < stale && stale != kNoStale)
    FStaleFrom.store(stale + 1, std::memory_order_relaxed);
  CommitAppend(*b, at, Len, bNarrow, Slot);
}

inline void TRowBlocks::AppendChars(const TRowChars& C, uintptr_t Slot) {
  const bool narrow = C.Narrow || FitsOneByte(C.Wide());
  AppendWith(C.Len, narrow, Slot, [&](char* To) {
    if (C.Narrow)
      rowtext::CopyBytes(To, C.Data, C.Len);
    else if (narrow)
      NarrowChars(static_cast<const wchar_t*>(C.Data), C.Len, To);
    else
      rowtext::CopyBytes(To, C.Data, 2 * C.Len);
  });
}
