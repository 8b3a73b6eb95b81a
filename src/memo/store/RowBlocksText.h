#pragma once
// How the row store lays a row's characters into a block's text buffer; shared by the files that
// write blocks (editing, splicing runs of rows, reordering them).
#include <cstddef>
#include <cstring>

#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksAppend.h"  // CopyBytes

namespace rowtext {

// Where a text of the given width may start at or after At: UTF-16 at an even byte.
inline size_t AlignFor(size_t At, bool bNarrow) { return bNarrow ? At : (At + 1) & ~size_t(1); }

inline size_t BytesFor(size_t Len, bool bNarrow) { return bNarrow ? Len : 2 * Len; }

// C written at P at the width given (narrowing only a text that fits). A row of a few hundred
// bytes is copied here: a rewrap writes a million of them, and the C library's copy spends on
// setting up about as much as on the copy.
inline void StoreChars(char* P, const TRowChars& C, bool bNarrow) {
  if (C.Len == 0) return;
  if (!C.Narrow && bNarrow) {
    NarrowChars(static_cast<const wchar_t*>(C.Data), C.Len, P);
    return;
  }
  const size_t bytes = C.Narrow ? C.Len : C.Len * sizeof(wchar_t);
  if (bytes <= 512)
    CopyBytes(P, C.Data, bytes);
  else
    std::memcpy(P, C.Data, bytes);
}

}  // namespace rowtext
