#pragma once
// Replacements put into the rows they fall in, every row staying where it is (declared in
// TRowBlocks). A replace all that keeps each line on its row changes texts only: the blocks it
// touches are written again where they lie, not filled anew, so no fresh memory is touched
// unless a block's text outgrows its buffer. A replacement as long as the text it replaces (a
// change of case, a word for another of its length) is written over the characters themselves.
#include <algorithm>
#include <cstring>
#include <vector>

#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksText.h"

template <typename FPatches, typename FCheck>
TRowBlocks::TPatchResult TRowBlocks::PatchRows(FPatches&& Patches, FCheck&& Check, int& FirstRow) {
  using rowtext::AlignFor;
  using rowtext::BytesFor;
  FirstRow = -1;
  // What each block becomes, found before anything changes.
  struct TPlan {
    size_t Chars = 0;      // its rows' old texts, each with the break after it
    size_t Bytes = 0;      // its rows' new texts as a rewrite lays them out
    bool Touched = false;  // a patch falls in it
    bool InPlace = true;   // every patch keeps its length and its row's width
    char* Text = nullptr;  // the larger buffer its new text goes into, and that buffer's size
    size_t Cap = 0;
  };
  std::vector<TPlan> plans(FBlocks.size());
  // Rows of one byte a character that a patch gives a wider character, in order.
  std::vector<int> widened;

  // ---- First pass: every patch checked against its row, every row's new length seen ----
  size_t bi = 0;
  uint32_t k = 0;
  int row = 0;
  int64_t rowStart = 0;  // where the row starts in the text joined with LF
  size_t len = 0, newLen = 0, done = 0;  // its length, its new length, the column patched up to
  bool wasNarrow = false, narrow = false;
  bool refused = false, mismatch = false;
  int64_t total = 0;
  const char* chars = nullptr;  // the row's stored characters
  // A patch as long as what it replaces, whose text the row can hold at its width, is written
  // as soon as it is checked: when no block needs writing anew, one walk does it all. A later
  // refusal, mismatch or failure writes back what these had replaced (restore).
  auto writesOver = [](const TTextPatch& P, bool bNarrow) {
    return P.Put.size() == P.Here.size() && (!bNarrow || FitsOneByte(P.Put));
  };
  auto writeAt = [](const char* Chars, bool bNarrow, size_t At, std::wstring_view Text) {
    if (bNarrow)
      NarrowChars(Text.data(), Text.size(), const_cast<char*>(Chars) + At);
    else
      std::memcpy(const_cast<char*>(Chars) + 2 * At, Text.data(), 2 * Text.size());
  };
  size_t handed = 0;   // the patches the first pass was handed
  size_t written = 0;  // the first patches, up to the last one written over (all that could be were)
  auto restore = [&] {
    if (written == 0) return;
    size_t b = 0, n = 0;
    uint32_t q = 0;
    int r = 0;
    int64_t start = 0;
    TRowChars c = CharsAt(*FBlocks[0], 0);
    Patches([&](const TTextPatch& P) {
      if (n++ >= written) return;
      while (r < FCount - 1 && P.At > start + static_cast<int64_t>(c.Len)) {
        start += static_cast<int64_t>(c.Len) + 1;
        ++r;
        if (++q == FBlocks[b]->RowCount) {
          ++b;
          q = 0;
        }
        c = CharsAt(*FBlocks[b], q);
      }
      if (writesOver(P, c.Narrow))
        writeAt(static_cast<const char*>(c.Data), c.Narrow, static_cast<size_t>(P.At - start), P.Here);
    });
  };
  auto openRow = [&] {
    const TRowChars c = CharsAt(*FBlocks[bi], k);
    chars = static_cast<const char*>(c.Data);
    len = newLen = c.Len;
    wasNarrow = narrow = c.Narrow;
    done = 0;
  };
  auto closeRow = [&] {
    TPlan& p = plans[bi];
    p.Chars += len + 1;
    p.Bytes = AlignFor(p.Bytes, narrow) + BytesFor(newLen, narrow);
    if (narrow != wasNarrow) {
      p.InPlace = false;
      widened.push_back(row);
    }
    total += static_cast<int64_t>(newLen) + (row < FCount - 1 ? 1 : 0);
    if (newLen >= 0x7FFFFFFFu) refused = true;
    if (!refused && !Check(row, newLen, SlotAt(*FBlocks[bi], k))) refused = true;
    rowStart += static_cast<int64_t>(len) + 1;
    ++row;
    if (++k == FBlocks[bi]->RowCount) {
      ++bi;
      k = 0;
    }
  };
  if (FCount > 0) openRow();
  // The first pass: patches written over as they are checked; once anything fails, none more.
  auto firstPass = [&](const TTextPatch& P) {
    ++handed;
    if (mismatch) return;
    if (FCount == 0) {
      mismatch = true;
      return;
    }
    while (row < FCount - 1 && P.At > rowStart + static_cast<int64_t>(len)) {
      closeRow();
      openRow();
    }
    const int64_t column = P.At - rowStart;
    if (column < static_cast<int64_t>(done) || column > static_cast<int64_t>(len) ||
        P.Here.size() > len - static_cast<size_t>(column)) {
      mismatch = true;
      return;
    }
    const size_t at = static_cast<size_t>(column);
    if (wasNarrow) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(chars) + at;
      for (size_t i = 0; i < P.Here.size(); ++i)
        if (static_cast<wchar_t>(bytes[i]) != P.Here[i]) {
          mismatch = true;
          return;
        }
    } else if (std::wstring_view(reinterpret_cast<const wchar_t*>(chars) + at, P.Here.size()) != P.Here) {
      mismatch = true;
      return;
    }
    if (FirstRow < 0) FirstRow = row;
    TPlan& p = plans[bi];
    p.Touched = true;
    if (P.Put.size() != P.Here.size()) p.InPlace = false;
    if (narrow && !FitsOneByte(P.Put)) narrow = false;
    newLen = newLen - P.Here.size() + P.Put.size();
    done = at + P.Here.size();
    if (!refused && writesOver(P, wasNarrow)) {
      writeAt(chars, wasNarrow, at, P.Put);
      written = handed;
    }
  };
  try {
    Patches(firstPass);
    if (!mismatch && FCount > 0) {
      for (;;) {
        closeRow();
        if (row >= FCount) break;
        openRow();
      }
    }
    if (!mismatch && !refused && !Check(-1, static_cast<size_t>(total), 0)) refused = true;
  } catch (...) {
    restore();
    throw;
  }
  if (mismatch || refused) {
    restore();
    return mismatch ? TPatchResult::Mismatch : TPatchResult::Refused;
  }
  if (FirstRow < 0) return TPatchResult::Done;
  // Every patch was written over its text: no block is written anew.
  if (std::none_of(plans.begin(), plans.end(), [](const TPlan& p) { return p.Touched && !p.InPlace; }))
    return TPatchResult::Done;

  // ---- The memory the rewrite needs, all had before anything changes ----
  try {
    for (size_t i = 0; i < FBlocks.size(); ++i) {
      TPlan& p = plans[i];
      if (!p.Touched || p.InPlace) continue;
      TBlock& b = *FBlocks[i];
      if (p.Bytes > b.TextCap) {
        p.Cap = p.Bytes;
        p.Text = static_cast<char*>(FMemory.Get(p.Cap));
      }
      // Row records for a text past what the packed form can say (the rows stay as they are).
      if (b.Ends && p.Bytes > kPackedText) Unpack(b);
    }
  } catch (...) {
    for (TPlan& p : plans)
      if (p.Text) FMemory.Put(p.Text, p.Cap);
    restore();
    throw;
  }

  // ---- Second pass: the blocks written anew; nothing below fails ----
  // The new text of the block being rewritten goes straight into the larger buffer it takes,
  // else into scratch, copied over its own buffer once the block is done.
  std::vector<char> scratch;
  char* out = nullptr;
  size_t outAt = 0;
  std::vector<TRowRec> recs;
  size_t wide = 0;  // next entry of widened
  const char* old = nullptr;  // the current row's stored characters
  bool rewrite = false;  // the current block is written anew (else in place, or untouched)
  size_t rowAt = 0;  // where the current row's new text starts in out
  size_t live = 0;   // the bytes of the block's new texts
  bi = 0;
  k = 0;
  row = 0;
  rowStart = 0;
  // The current row's old characters From..To appended to out at the row's new width.
  auto copyOld = [&](size_t From, size_t To) {
    if (To <= From) return;
    if (wasNarrow && narrow) {
      std::memcpy(out + outAt, old + From, To - From);
      outAt += To - From;
    } else if (wasNarrow) {
      WidenBytes(old + From, To - From, reinterpret_cast<wchar_t*>(out + outAt));
      outAt += 2 * (To - From);
    } else {
      std::memcpy(out + outAt, old + 2 * From, 2 * (To - From));
      outAt += 2 * (To - From);
    }
  };
  auto beginRow = [&] {
    const TBlock& b = *FBlocks[bi];
    const TRowRec r = RecAt(b, k);
    const TRowChars c = CharsOf(b, r);
    old = static_cast<const char*>(c.Data);
    len = c.Len;
    wasNarrow = narrow = c.Narrow;
    done = 0;
    if (!rewrite) return;
    if (wide < widened.size() && widened[wide] == row) {
      narrow = false;
      ++wide;
    }
    rowAt = outAt = AlignFor(outAt, narrow);
  };
  auto enterBlock = [&] {
    const TPlan& p = plans[bi];
    rewrite = p.Touched && !p.InPlace;
    if (!rewrite) return;
    if (p.Text) {
      out = p.Text;
    } else {
      if (scratch.size() < p.Bytes) scratch.resize(std::max(p.Bytes, 2 * scratch.size()));
      out = scratch.data();
    }
    outAt = 0;
    live = 0;
    recs.resize(FBlocks[bi]->RowCount);
  };
  auto commit = [&] {
    TBlock& b = *FBlocks[bi];
    TPlan& p = plans[bi];
    const size_t size = outAt;
    if (p.Text) {
      Release(b.Text, b.TextCap);
      b.Text = p.Text;
      b.TextCap = p.Cap;
      p.Text = nullptr;
    } else if (size) {
      std::memcpy(b.Text, out, size);
    }
    if (b.Extra) {
      Release(b.Extra, b.ExtraCap);
      b.Extra = nullptr;
      b.ExtraUsed = b.ExtraCap = 0;
    }
    b.TextUsed = size;
    b.Live = live;
    if (b.Ends) {
      for (uint32_t q = 0; q < b.RowCount; ++q)
        b.Ends[q] = static_cast<uint16_t>((recs[q].Start + BytesOf(recs[q])) |
                                          ((recs[q].Len & kNarrow) ? kPackedNarrow : 0));
    } else {
      std::copy(recs.begin(), recs.begin() + b.RowCount, b.Rows);
    }
  };
  auto endRow = [&] {
    if (rewrite) {
      copyOld(done, len);
      live += outAt - rowAt;
      const size_t chars = (outAt - rowAt) / (narrow ? 1 : 2);
      recs[k] = {static_cast<uint32_t>(rowAt), static_cast<uint32_t>(chars) | (narrow ? kNarrow : 0)};
    }
    rowStart += static_cast<int64_t>(len) + 1;
    ++row;
    if (++k == FBlocks[bi]->RowCount) {
      if (rewrite) commit();
      ++bi;
      k = 0;
      if (bi < FBlocks.size()) enterBlock();
    }
  };
  enterBlock();
  beginRow();
  Patches([&](const TTextPatch& P) {
    for (;;) {
      // Blocks no patch falls in are passed over whole.
      while (k == 0 && !plans[bi].Touched) {
        rowStart += static_cast<int64_t>(plans[bi].Chars);
        row += static_cast<int>(FBlocks[bi]->RowCount);
        ++bi;
        enterBlock();
        beginRow();
      }
      if (!(row < FCount - 1 && P.At > rowStart + static_cast<int64_t>(len))) break;
      endRow();
      beginRow();
    }
    const size_t at = static_cast<size_t>(P.At - rowStart);
    if (rewrite) {
      copyOld(done, at);
      if (narrow) {
        NarrowChars(P.Put.data(), P.Put.size(), out + outAt);
        outAt += P.Put.size();
      } else {
        std::memcpy(out + outAt, P.Put.data(), 2 * P.Put.size());
        outAt += 2 * P.Put.size();
      }
    }
    // A block written in place has every patch over its text since the first pass.
    done = at + P.Here.size();
  });
  // The rest of the block written last.
  while (rewrite && bi < FBlocks.size()) {
    const size_t at = bi;
    endRow();
    if (bi != at) break;
    beginRow();
  }
  return TPatchResult::Done;
}
