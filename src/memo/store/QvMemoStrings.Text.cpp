// The text of the line store as a whole: the text parser that turns text with line breaks into
// rows and decides the document's line-break type, GetText with its ranges and modes, the
// Text property's writer that reuses rows, the silent whole-text replacement that keeps
// bookmarks, and the setting of the line-break type.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/CodePageBytes.h"
#include "memo/store/FreshPages.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/store/RowBlocksAppend.h"
#include "memo/store/RowBlocksPatch.h"

namespace {

// Holds the monitor for a run of row changes and lets it go around a callback.
class TLockHold {
 public:
  explicit TLockHold(TMonitor& M) : FMonitor(M) {}
  ~TLockHold() { Release(); }
  TLockHold(const TLockHold&) = delete;
  TLockHold& operator=(const TLockHold&) = delete;
  void Hold() {
    if (!FHeld) FMonitor.Enter();
    FHeld = true;
  }
  void Release() {
    if (FHeld) FMonitor.Exit();
    FHeld = false;
  }

 private:
  TMonitor& FMonitor;
  bool FHeld = false;
};

// Puts the two ends of a range in text order; in column mode the columns too.
void OrderEnds(int& X1, int& Y1, int& X2, int& Y2, bool Column) {
  if (Y2 < Y1 || (Y2 == Y1 && X2 < X1)) {
    std::swap(X1, X2);
    std::swap(Y1, Y2);
  }
  if (Column && X2 < X1) std::swap(X1, X2);
}

}  // namespace

// =================================================================================================
// Line-break type

bool TQvMemoStrings::IsDelimitedFile() const {
  if (FMemo && !FMemo->GetHandleCSV()) return false;
  const std::wstring ext = LowerCase(ExtractFileExt(FFileName));
  return ext == L".csv" || ext == L".psv" || ext == L".tsv";
}

TSysTextType TQvMemoStrings::TypeFromCounts(int64_t CRLF, int64_t LF, int64_t CR, bool& bAny) {
  bAny = true;
  if (CR > LF && CR > CRLF) return LF == 0 ? sttMac : sttMixedMac;
  if (LF > CR && LF > CRLF) return CR == 0 ? sttUnix : sttMixedUnix;
  if (CR > 0 || LF > 0) return sttMixedWindows;
  if (CRLF > 0) return sttWindows;
  bAny = false;
  return sttWindows;
}

void TQvMemoStrings::SetRowBreak(int Index, bool bCR, bool bLF) {
  if (!InRange(Index)) return;
  const uintptr_t slot = FRows.Slot(Index);
  if (TAttribute* a = TRowBlocks::AttributeOf(slot)) {
    a->SetLinefeedCR(bCR);
    a->SetLinefeedLF(bLF);
  } else {
    // A row without attribute keeps its break in its slot (beside its change mark).
    FRows.SetSlot(Index, (slot & ~(TRowBlocks::kCR | TRowBlocks::kLF)) | (bCR ? TRowBlocks::kCR : 0) |
                             (bLF ? TRowBlocks::kLF : 0));
  }
}

void TQvMemoStrings::SetSysTextType(TSysTextType Value) {
  const std::wstring eol = FMemo ? FMemo->GetEdCfgEndOfLine() : std::wstring();
  if (eol.empty()) {
    FSysTextType = Value;
  } else if (eol == L"crlf") {
    FSysTextType = sttWindows;
  } else if (eol == L"lf") {
    FSysTextType = sttUnix;
  } else if (eol == L"cr") {
    FSysTextType = sttMac;
  }
}

void TQvMemoStrings::SetNewlineType(TSysTextType Value) {
  SetSysTextType(Value);
  bool cr = false, lf = false;
  switch (FSysTextType) {
    case sttWindows: cr = lf = true; break;
    case sttUnix: lf = true; break;
    case sttMac: cr = true; break;
    default: break;  // the mixed types: both clear, which reads as CR LF
  }
  TMonitorGuard guard(FLock);
  // Rows without an attribute keep their break in their slot; a block whose rows share one
  // slot word changes it once.
  const uintptr_t bits = (cr ? TRowBlocks::kCR : 0) | (lf ? TRowBlocks::kLF : 0);
  FRows.MapSlots([&](uintptr_t slot) {
    if (TAttribute* a = TRowBlocks::AttributeOf(slot)) {
      a->SetLinefeedCR(cr);
      a->SetLinefeedLF(lf);
      return slot;
    }
    return (slot & ~(TRowBlocks::kCR | TRowBlocks::kLF)) | bits;
  });
}

void TQvMemoStrings::InitSetText() {
  FWrapLine = 0;
  FRealLine = 0;
}

// =================================================================================================
// The text parser

bool TQvMemoStrings::StoreFragment(const wchar_t* P, size_t Len, bool bSkipIfEmpty, int& NewRow) {
  NewRow = -1;
  // A fragment that continues the last row comes first: an empty one then only ends that row,
  // and the break after it is not lost.
  if (!(FAddToLastLine && RowCount() > 0) && bSkipIfEmpty && Len == 0) return false;
  if (FAddToLastLine && RowCount() > 0) {
    FAddToLastLine = false;
    const int forceLen = FMemo ? FMemo->GetForcewrapLength() : INT_MAX;
    const int lastRow = RowCount() - 1;
    std::wstring last = RowString(lastRow);
    const int64_t lastLen = static_cast<int64_t>(last.size());
    if (lastLen + static_cast<int64_t>(Len) < forceLen) {
      last.append(P, Len);
      SetRowText(lastRow, last);
      return false;
    }
    const size_t fill = static_cast<size_t>(std::clamp<int64_t>(forceLen - lastLen, 0, static_cast<int64_t>(Len)));
    last.append(P, fill);
    SetRowText(lastRow, last);
    if (fill < Len) AddQuickLineRaw(std::wstring(P + fill, Len - fill), true);
    return false;
  }
  NewRow = RowCount();
  AddQuickLineView(std::wstring_view(P, Len), false);
  return true;
}

namespace {

// UTF-16 text as the parser reads it: every fragment is its own characters. The parser asks
// for a fragment's end (FindBreak), then takes it as a line (Line, which gives its length),
// and stores it either straight as a row (Append) or through the general way (View).
class TWideSource {
 public:
  static constexpr bool kSeparators = true;
  TWideSource(const wchar_t* P, size_t Len) : FP(P), FLen(Len) {}
  size_t Len() const { return FLen; }
  unsigned At(size_t i) const { return FP[i]; }
  // The end of the fragment starting at I outside a delimited file: the next CR or LF (or
  // separator when they count); Tabs set when a tab comes before it.
  size_t FindBreak(size_t I, bool bSeparators, bool& Tabs) {
#if defined(__SSE2__)
    // Eight characters at a time up to the first one that may end the fragment or is a tab
    // (tabs are rare); the rest goes one by one.
    const __m128i cr = _mm_set1_epi16(L'\r'), lf = _mm_set1_epi16(L'\n'), tab = _mm_set1_epi16(L'\t');
    const __m128i ls = _mm_set1_epi16(static_cast<short>(0x2028)), ps = _mm_set1_epi16(static_cast<short>(0x2029));
    for (; I + 8 <= FLen; I += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FP + I));
      __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, tab));
      if (bSeparators) hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, ls), _mm_cmpeq_epi16(v, ps)));
      if (_mm_movemask_epi8(hit)) break;
    }
#endif
    for (; I < FLen; ++I) {
      const wchar_t ch = FP[I];
      if (ch == L'\r' || ch == L'\n' || (bSeparators && (ch == 0x2028 || ch == 0x2029))) break;
      if (ch == L'\t') Tabs = true;
    }
    return I;
  }
  // The fragment [Start, Start + N) whose end is at End (a break, or the text's end) as the
  // line to store; its length in characters.
  size_t Line(size_t Start, size_t N, size_t) {
    FLine = {FP + Start, N, false};
    return N;
  }
  void Append(TRowBlocks& Rows, uintptr_t Slot) const { Rows.AppendChars(FLine, Slot); }
  std::wstring_view View(std::wstring&) const { return FLine.Wide(); }

 private:
  const wchar_t* FP;
  size_t FLen;
  TRowChars FLine;
};

// The bytes of a file in a code page whose breaks, tabs and quotes are single ASCII bytes.
// A line whose bytes are its characters (ASCII, or bytes a code page of one byte a character
// maps to themselves) goes into the rows as it is; a line of such a code page whose characters
// all lie below U+0100 is translated byte by byte into a one-byte row, any other through the
// code page's table into UTF-16; a UTF-8 line of ASCII and Latin-1 is translated into a one-byte
// row, any other decoded on its own. A one-byte row is written straight into its block.
template <typename FDecode>
class TByteSource {
 public:
  static constexpr bool kSeparators = false;
  TByteSource(FDecode Decode, const char* P, size_t Len, uint32_t Cp, const codepage::TByteTable* Table)
      : FDecodeLine(Decode), FP(reinterpret_cast<const uint8_t*>(P)), FLen(Len), FCp(Cp), FTable(Table) {}
  size_t Len() const { return FLen; }
  unsigned At(size_t i) const { return FP[i]; }
  // The search also notes whether the fragment holds a byte above 0x7F, so that an ASCII line
  // needs no second look. It reads the text 64 bytes at a time into masks of its breaks, tabs
  // and high bytes, which serve every line that ends in those 64 bytes: a short line costs a few
  // steps on the masks, not a pass of its own.
  size_t FindBreak(size_t I, bool, bool& Tabs) {
    const size_t from = I;
    uint64_t high = 0;
    for (;;) {
      if (I >= FLen) {
        Note(from, FLen, high);
        return FLen;
      }
      if (I < FWin || I - FWin >= 64) Look(I);
      const uint64_t keep = ~uint64_t(0) << (I - FWin);
      if (const uint64_t brk = FBrk & keep) {
        const uint64_t before = keep & ((brk & (0 - brk)) - 1);
        if (FTab & before) Tabs = true;
        const size_t end = FWin + static_cast<size_t>(std::countr_zero(brk));
        Note(from, end, high | (FHigh & before));
        return end;
      }
      high |= FHigh & keep;
      if (FTab & keep) Tabs = true;
      I = FWin + 64;
    }
  }
  // The fragment [Start, Start + N) whose end is at End (a break byte, or the text's end) as the
  // line to store; its length in characters.
  size_t Line(size_t Start, size_t N, size_t End) {
    const uint8_t* p = FP + Start;
    FStart = p;
    FN = N;
    const bool ascii = Start == FScanFrom && Start + N == FScanEnd && !FScanHigh;
    if (ascii || FCp == 0) return Take(kBytes, N);
    if (FTable) {
      const codepage::TByteTable::TKind kind = KindOf(p, N);
      if (kind == codepage::TByteTable::bkSame) return Take(kBytes, N);
      if (kind == codepage::TByteTable::bkLatin1) return Take(kTable, N);
      FBuf.resize(N);
      for (size_t i = 0; i < N; ++i) FBuf[i] = FTable->Char[p[i]];
      return Take(kWide, N);
    }
    if (FCp == 65001) {
      size_t len = 0;
      if (Latin1Length(p, N, len)) return Take(kUtf8, len);
    }
    // The break goes into the decoder with the line, so that bytes cut short at the line's end
    // decode as they do in the whole text.
    const bool brk = End < FLen;
    FDecodeLine(reinterpret_cast<const char*>(p), N + (brk ? 1 : 0), FBuf);
    if (brk && !FBuf.empty()) FBuf.pop_back();
    return Take(kWide, FBuf.size());
  }
  // The line as a new last row.
  void Append(TRowBlocks& Rows, uintptr_t Slot) {
    const uint8_t* p = FStart;
    const size_t n = FN;
    switch (FKind) {
      case kBytes:
        Rows.AppendWith(n, true, Slot, [p, n](char* To) { rowtext::CopyBytes(To, p, n); });
        break;
      case kTable:
        Rows.AppendWith(n, true, Slot, [this](char* To) { Translate(To); });
        break;
      case kUtf8:
        Rows.AppendWith(FChars, true, Slot, [p, n](char* To) { Latin1FromUtf8(p, n, To); });
        break;
      case kWide:
        Rows.AppendChars(TRowChars{FBuf.data(), FBuf.size(), false}, Slot);
        break;
    }
  }
  // The line in UTF-16 (in Buf, or a buffer of the source's own).
  std::wstring_view View(std::wstring& Buf) {
    switch (FKind) {
      case kBytes:
        Buf.resize(FN);
        WidenBytes(reinterpret_cast<const char*>(FStart), FN, Buf.data());
        return Buf;
      case kTable:
        Buf.resize(FN);
        for (size_t i = 0; i < FN; ++i) Buf[i] = FTable->Char[FStart[i]];
        return Buf;
      case kUtf8: {
        std::string bytes(FChars, '\0');
        Latin1FromUtf8(FStart, FN, bytes.data());
        Buf.resize(FChars);
        WidenBytes(bytes.data(), FChars, Buf.data());
        return Buf;
      }
      case kWide:
        break;
    }
    return FBuf;
  }

 private:
  // How the current line becomes its row: its bytes as they are, each byte through the code
  // page's table (all below U+0100), UTF-8 of ASCII and Latin-1 translated, or UTF-16 in FBuf.
  enum TKind { kBytes, kTable, kUtf8, kWide };
  size_t Take(TKind Kind, size_t Chars) {
    FKind = Kind;
    FChars = Chars;
    return Chars;
  }

  // The masks of the 64 bytes from I (fewer at the text's end, whose end then counts as a break).
  void Look(size_t I) {
    FWin = I;
    FBrk = FHigh = FTab = 0;
#if defined(__SSE2__)
    if (I + 64 <= FLen) {
      const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
      for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FP + I + 16 * k));
        const int shift = 16 * k;
        FBrk |= static_cast<uint64_t>(static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))))
                << shift;
        FHigh |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << shift;
        FTab |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)))) << shift;
      }
      return;
    }
#endif
    const size_t n = std::min<size_t>(64, FLen - I);
    for (size_t k = 0; k < n; ++k) {
      const uint8_t ch = FP[I + k];
      const uint64_t bit = uint64_t(1) << k;
      if (ch == '\r' || ch == '\n') FBrk |= bit;
      if (ch == '\t') FTab |= bit;
      if (ch & 0x80) FHigh |= bit;
    }
    if (n < 64) FBrk |= uint64_t(1) << n;
  }

  // The widest kind of the line's bytes in the table: eight bytes at a time past ASCII, and
  // no further than the first byte of a character above U+00FF.
  codepage::TByteTable::TKind KindOf(const uint8_t* P, size_t N) const {
    constexpr uint64_t high = 0x8080808080808080ull;
    unsigned kind = codepage::TByteTable::bkSame;
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
      uint64_t w;
      std::memcpy(&w, P + i, 8);
      if (!(w & high)) continue;
      for (size_t k = 0; k < 8; ++k) kind = std::max<unsigned>(kind, FTable->Kind[P[i + k]]);
      if (kind == codepage::TByteTable::bkWide) return codepage::TByteTable::bkWide;
    }
    for (; i < N; ++i) kind = std::max<unsigned>(kind, FTable->Kind[P[i]]);
    return static_cast<codepage::TByteTable::TKind>(kind);
  }

  void Translate(char* To) const {
    for (size_t i = 0; i < FN; ++i) To[i] = static_cast<char>(FTable->Char[FStart[i]]);
  }

  // Whether a UTF-8 line holds only ASCII and Latin-1 characters (two-byte sequences from C2 80
  // to C3 BF), and how many; false for any other byte, which the decoder then reads.
  static bool Latin1Length(const uint8_t* P, size_t N, size_t& Chars) {
    size_t i = 0, pairs = 0;
    while (i < N) {
      while (i + 8 <= N) {
        uint64_t w;
        std::memcpy(&w, P + i, 8);
        if (w & 0x8080808080808080ull) break;
        i += 8;
      }
      if (i >= N) break;
      const uint8_t b = P[i];
      if (b < 0x80) {
        ++i;
        continue;
      }
      if ((b != 0xC2 && b != 0xC3) || i + 1 >= N || (P[i + 1] & 0xC0) != 0x80) return false;
      i += 2;
      ++pairs;
    }
    Chars = N - pairs;
    return true;
  }
  // Such a line's characters as their code points at To.
  static void Latin1FromUtf8(const uint8_t* P, size_t N, char* To) {
    size_t i = 0;
    while (i < N) {
      while (i + 8 <= N) {
        uint64_t w;
        std::memcpy(&w, P + i, 8);
        if (w & 0x8080808080808080ull) break;
        std::memcpy(To, &w, 8);
        To += 8;
        i += 8;
      }
      if (i >= N) break;
      const uint8_t b = P[i];
      if (b < 0x80) {
        *To++ = static_cast<char>(b);
        ++i;
        continue;
      }
      *To++ = static_cast<char>(((b & 3) << 6) | (P[i + 1] & 0x3F));
      i += 2;
    }
  }

  void Note(size_t From, size_t End, uint64_t High) {
    FScanFrom = From;
    FScanEnd = End;
    FScanHigh = High != 0;
  }

  FDecode FDecodeLine;
  const uint8_t* FP;
  size_t FLen;
  uint32_t FCp;
  const codepage::TByteTable* FTable;  // of a code page of one byte a character; else null
  // The window of the break search: where it starts (none yet: past every byte), and its
  // breaks, tabs and high bytes.
  size_t FWin = SIZE_MAX;
  uint64_t FBrk = 0, FHigh = 0, FTab = 0;
  // The fragment the last search covered, and whether it holds a byte above 0x7F.
  size_t FScanFrom = SIZE_MAX, FScanEnd = SIZE_MAX;
  bool FScanHigh = true;
  // The current line: its bytes, how it is stored, and its length in characters.
  const uint8_t* FStart = nullptr;
  size_t FN = 0;
  TKind FKind = kBytes;
  size_t FChars = 0;
  std::wstring FBuf;
};

}  // namespace

// Besides UTF-8 and 0, every code page of one byte a character that the system decodes and
// whose low half is ASCII (read through its byte table), Windows-1252 among them.
bool TQvMemoStrings::ParsesBytes(uint32_t Cp) {
  return Cp == 0 || Cp == 65001 || (SystemDecodes(Cp) && codepage::ByteTable(static_cast<int>(Cp)));
}

void TQvMemoStrings::ParseText(const wchar_t* P, size_t Len, const TParseMode& Mode) {
  TWideSource src(P, Len);
  ParseSource(src, Mode);
}

void TQvMemoStrings::ParseBytes(const char* P, size_t Len, uint32_t Cp, const TParseMode& Mode) {
  auto decode = [this, Cp](const char* Bytes, size_t N, std::wstring& Out) { DecodeLine(Bytes, N, Cp, Out); };
  const codepage::TByteTable* table = Cp == 0 || Cp == 65001 ? nullptr : codepage::ByteTable(static_cast<int>(Cp));
  TByteSource<decltype(decode)> src(decode, P, Len, Cp, table);
  ParseSource(src, Mode);
}

template <typename TSource>
void TQvMemoStrings::ParseSource(TSource& Src, const TParseMode& Mode) {
  const bool csv = IsDelimitedFile();
  const size_t Len = Src.Len();
  const bool separators = TSource::kSeparators && Mode.Separators;
  WithinUpdate([&] {
    if (!FAddToStringList && !(Mode.KeepForMonitor && FMonitorLogFile)) Clear();
    if (Len == 0) return;
    const bool progress = FOnProgress && (Mode.ProgressAlways || Len > 100000);
    size_t lastReport = 0;
    TLockHold lock(FLock);
    lock.Hold();
    bool prevCR = false, prevLF = false;  // the break in front of the current fragment
    bool endedWithBreak = false;
    int64_t crlf = 0, lf = 0, cr = 0;
    size_t longest = 0;
    bool tabs = false;
    bool first = true;
    std::wstring wide;  // a one-byte fragment widened for the general way
    // Most lines become one row as they stand: those go straight from the text into the rows,
    // with their break, without asking the editor about each one. Anything else (a line to
    // cut, tabs to convert, a piece that continues the last row) takes the general way, after
    // which the editor's settings are read again (a long line may have switched forced wrap on).
    size_t plainUpTo = 0;  // lines up to this length are plain (0: none)
    bool plainTabs = false;  // tabs may stay
    auto readPlain = [&] {
      const bool wraps = FMemo && (FMemo->GetWordWrap() || FMemo->GetForceWrap() || FMemo->GetBinaryMode());
      plainUpTo = wraps ? 0 : FMemo ? static_cast<size_t>(std::max(FMemo->GetForcewrapLength(), 0)) : SIZE_MAX;
      plainTabs = !WantTabConversion();
    };
    readPlain();
    bool noted = false;  // this hold's change noted
    size_t i = 0;
    while (i < Len) {
      const size_t start = i;
      bool fragmentTabs = false;
      if (!csv) {
        i = Src.FindBreak(i, separators, fragmentTabs);
      } else {
        while (i < Len) {
          const unsigned ch = Src.At(i);
          if (ch == L'"') {
            FInString = !FInString;
          } else if (!FInString) {
            if (ch == L'\r' || ch == L'\n') break;
            if (separators && (ch == 0x2028 || ch == 0x2029)) break;
          }
          if (ch == L'\t') fragmentTabs = true;
          ++i;
        }
      }
      tabs = tabs || fragmentTabs;
      const size_t n = Src.Line(start, i - start, i);
      if (n <= plainUpTo && plainUpTo > 0 && (plainTabs || !fragmentTabs) && !(FAddToLastLine && RowCount() > 0) &&
          !(first && Mode.Append && n == 0)) {
        // The change is noted once per hold of the lock, not per row: a reader compares counts
        // only between holds.
        if (!noted) NoteRowsChanged(RowCount());
        noted = true;
        Src.Append(FRows, (prevCR ? TRowBlocks::kCR : 0) | (prevLF ? TRowBlocks::kLF : 0));
        ++FVisibleCount;
      } else {
        const std::wstring_view text = Src.View(wide);
        int newRow;
        if (StoreFragment(text.data(), text.size(), first && Mode.Append, newRow)) SetRowBreak(newRow, prevCR, prevLF);
        readPlain();
      }
      first = false;
      prevCR = prevLF = false;
      endedWithBreak = false;
      const size_t end = i;
      if (i < Len) {
        const unsigned ch = Src.At(i);
        if (ch == L'\r') {
          prevCR = true;
          if (i + 1 < Len && Src.At(i + 1) == L'\n') {
            prevLF = true;
            ++crlf;
            i += 2;
          } else {
            ++cr;
            ++i;
          }
          endedWithBreak = true;
        } else if (ch == L'\n') {
          prevLF = true;
          ++lf;
          ++i;
          endedWithBreak = true;
        } else {
          ++i;  // U+2028 or U+2029: no break flag, not counted
          if (ch == 0x2029) Add(std::wstring());
        }
      }
      longest = std::max(longest, n + (i - end));
      if (progress && i - lastReport > 10000) {
        // The handler may pump messages: the rows are not held while it runs.
        lock.Release();
        FOnProgress(Mode.StreamPos + static_cast<int64_t>(i), static_cast<int64_t>(Len));
        lock.Hold();
        noted = false;
        lastReport = i;
      }
    }
    if (endedWithBreak)
      RawInsertSlot(RowCount(), std::wstring_view(), (prevCR ? TRowBlocks::kCR : 0) | (prevLF ? TRowBlocks::kLF : 0));
    lock.Release();
    FTotals.CRLF += crlf;
    FTotals.LF += lf;
    FTotals.CR += cr;
    FTotals.Longest = std::max(FTotals.Longest, static_cast<int>(std::min<size_t>(longest, INT_MAX - 200)));
    FTotals.Tabs = FTotals.Tabs || tabs;
    FinishParse();
  });
}

void TQvMemoStrings::FinishParse() {
  bool any;
  const TSysTextType type = TypeFromCounts(FTotals.CRLF, FTotals.LF, FTotals.CR, any);
  if (any) FSysTextType = type;
  if (FMemo) {
    if (FTotals.Longest + 100 > FMemo->GetMaxLength()) FMemo->SetMaxLength(FTotals.Longest + 100);
    FMemo->SetHasTabs(FTotals.Tabs);
  }
}

void TQvMemoStrings::SetTextStr(const std::wstring& Value) {
  if (!FInLoad) ResetTotals();
  TParseMode mode;
  mode.KeepForMonitor = true;
  ParseText(Value.data(), Value.size(), mode);
}

// =================================================================================================
// Reading the text

int TQvMemoStrings::GetRealCount() const {
  if (RowCount() == 0 || (RowCount() == 1 && Row(0) == L"\r\n")) return 0;
  return RowCount();
}

std::wstring TQvMemoStrings::GetText() const {
  if (RowCount() == 0) return std::wstring();
  const int last = RowCount() - 1;
  return GetText(0, last, 1, GetLineLength(last), false, true, false, false);
}

std::wstring TQvMemoStrings::GetText(int starty, int endy, int startx, int endx, bool bBinaryMode, bool bOnlyCRLF,
                                     bool bHexTextData, bool bOnlyLF) const {
  if (RowCount() == 0 || (starty == endy && endx + 1 == startx)) return std::wstring();
  if (endy < starty) OrderEnds(startx, starty, endx, endy, FMemo && FMemo->GetColumnMode());
  const int last = RowCount() - 1;
  starty = std::max(std::min(starty, last), 0);
  endy = std::max(std::min(endy, last), 0);
  startx = std::max(startx, 0);
  endx = std::max(endx, 0);
  const TRowText firstText = Row(starty), finalText = Row(endy);
  const std::wstring_view first = firstText;
  if (startx > static_cast<int>(first.size())) startx = static_cast<int>(first.size()) + 1;
  const std::wstring_view final = finalText;
  if (endx > static_cast<int>(final.size())) endx = static_cast<int>(final.size());
  const size_t from = static_cast<size_t>(std::max(startx, 1) - 1);

  if (starty == endy) {
    const int n = endx - startx + 1;
    if (n <= 0 || from >= first.size()) return std::wstring();
    return std::wstring(first.substr(from, static_cast<size_t>(n)));
  }

  // The break written after a row whose next row has the attribute Next, as a pointer and a
  // length (nothing after the last row: Next null).
  auto breakBefore = [&](const TAttribute* Next, const wchar_t*& text) -> size_t {
    if (bBinaryMode || !Next || Next->GetWrapped()) return 0;
    const bool cr = Next->GetLinefeedCR(), lf = Next->GetLinefeedLF();
    if (bOnlyLF && !bHexTextData)
      text = L"\n";
    else if (bOnlyCRLF && !bHexTextData)
      text = L"\r\n";
    else if (cr && !lf)
      text = L"\r";
    else if (lf && !cr)
      text = L"\n";
    else if (bHexTextData)
      text = L"\f";  // one character standing for the pair
    else
      text = L"\r\n";
    return std::char_traits<wchar_t>::length(text);
  };
  auto attrOf = [](uintptr_t Slot) -> const TAttribute* {
    if (TAttribute* a = TRowBlocks::AttributeOf(Slot)) return a;
    return &DefaultAttribute(Slot);
  };
  // The length first, so that the text is built in one allocation.
  const wchar_t* brk = nullptr;
  size_t total = first.size() > from ? first.size() - from : 0;
  const TAttribute* second = starty + 1 < RowCount() ? attrOf(FRows.Slot(starty + 1)) : nullptr;
  const size_t firstBreak = breakBefore(second, brk);
  const wchar_t* const firstBreakText = brk;
  total += firstBreak;
  // The rows between the first and the last: each written when enabled, followed by the break
  // its next row asks for. They are walked block by block (a whole document is millions of
  // rows), once to measure and once to copy.
  auto middle = [&](auto&& Fn) {
    if (endy - starty < 2) return;
    int row = starty + 1;
    bool pending = false;
    TRowChars pendingChars;
    FRows.ForEachChars(starty + 1, endy - starty, [&](const TRowChars& c, uintptr_t slot) {
      const TAttribute* a = attrOf(slot);
      const wchar_t* text = nullptr;
      if (pending) Fn(pendingChars, text, breakBefore(a, text));
      pending = row < endy && a->Enabled;
      pendingChars = c;
      ++row;
    });
  };
  middle([&](const TRowChars& c, const wchar_t*, size_t n) { total += c.Len + n; });
  total += static_cast<size_t>(endx);
  std::wstring out;
  // A whole document's copy is hundreds of megabytes written once: its pages are given to it on
  // helper threads first (reserved room the size below then fills), so that the faults do not
  // all fall on this thread one after another.
  if (total * sizeof(wchar_t) >= kFreshPagesLeast) {
    out.reserve(total);
    TouchFreshPages(out.data(), (total + 1) * sizeof(wchar_t));
  }
  out.resize(total);
  wchar_t* to = out.data();
  auto put = [&](const wchar_t* p, size_t n) {
    std::char_traits<wchar_t>::copy(to, p, n);
    to += n;
  };
  if (first.size() > from) put(first.data() + from, first.size() - from);
  if (firstBreak) put(firstBreakText, firstBreak);
  middle([&](const TRowChars& c, const wchar_t* text, size_t n) {
    if (c.Narrow)
      WidenBytes(static_cast<const char*>(c.Data), c.Len, to);
    else
      std::char_traits<wchar_t>::copy(to, static_cast<const wchar_t*>(c.Data), c.Len);
    to += c.Len;
    if (n) put(text, n);
  });
  put(final.data(), static_cast<size_t>(endx));
  return out;
}

// =================================================================================================
// Replacing inside rows

TRowBlocks::TPatchResult TQvMemoStrings::PatchRows(const std::function<void(const TPatchTake&)>& Patches,
                                                   const std::function<bool(int, size_t, uintptr_t)>& Check) {
  TMonitorGuard guard(FLock);
  int first = -1;
  const TRowBlocks::TPatchResult result = FRows.PatchRows(
      [&](auto&& Take) {
        Patches([&](const TRowBlocks::TTextPatch* P, size_t N) {
          for (size_t i = 0; i < N; ++i) Take(P[i]);
        });
      },
      Check, first);
  if (result == TRowBlocks::TPatchResult::Done && first >= 0) NoteRowsChanged(first);
  return result;
}

void TQvMemoStrings::MapRowSlots(const std::function<uintptr_t(int, uintptr_t)>& Fn) {
  TMonitorGuard guard(FLock);
  FRows.MapRowSlots(Fn);
}

void TQvMemoStrings::ReadRowSlots(const std::function<void(int, uintptr_t)>& Fn) const {
  TMonitorGuard guard(FLock);
  int row = 0;
  FRows.ForEachSlot(0, RowCount(), [&](uintptr_t slot) { Fn(row++, slot); });
}

// =================================================================================================
// Replacing the text

void TQvMemoStrings::SetText(const std::wstring& Value) {
  if (Value.empty()) return;
  WithinUpdate([&] {
    const bool binary = FMemo && FMemo->GetBinaryMode();
    const bool csv = IsDelimitedFile();
    const size_t len = Value.size();
    size_t longest = 80;
    int r = 0;  // the next row to reuse
    size_t i = 0;
    bool endsAfterLF = false;
    // One buffer serves every line that goes into a row kept (a whole document is millions).
    std::wstring line;
    auto putLine = [&](size_t Start, size_t Length) {
      line.assign(Value, Start, Length);
      if (InRange(r)) {
        SetRowWrapped(r, false);
        r = PutQuickLine(r, line);
      } else {
        AddQuickLine(line, false);
        TAttribute* a = AttrW(RowCount() - 1);
        a->SetChangeSaved(false);
        a->SetChanged(true);
        ++a->ChangeHistory;
        r = RowCount();
      }
    };
    while (i < len) {
      const size_t start = i;
      size_t lineEnd;
      if (binary) {
        i = std::min(len, i + 80);
        lineEnd = i;
      } else {
        while (i < len) {
          const wchar_t ch = Value[i];
          if (csv && ch == L'"')
            FInString = !FInString;
          else if (!(csv && FInString) && (ch == L'\r' || ch == L'\n'))
            break;
          ++i;
        }
        lineEnd = i;
        endsAfterLF = false;
        if (i < len && Value[i] == L'\r') ++i;
        if (i < len && Value[i] == L'\n') {
          ++i;
          endsAfterLF = true;
        }
      }
      longest = std::max(longest, i - start);
      putLine(start, lineEnd - start);
    }
    if (!binary && endsAfterLF) putLine(0, 0);
    while (RowCount() > r) DoDelete(RowCount() - 1);
    if (FMemo) {
      const int wanted = static_cast<int>(std::min<size_t>(longest, INT_MAX - 200)) + 100;
      if (wanted > FMemo->GetMaxLength()) FMemo->SetMaxLength(wanted);
    }
  });
}

void TQvMemoStrings::SetTextStrSilent(const std::wstring& Value) {
  // Line marks and bookmarks belong to row numbers; they are put back on the same numbers.
  struct TMark {
    int Row;
    bool Linemark;
    int Bookmark;
  };
  std::vector<TMark> marks;
  for (int i = 0; i < RowCount(); ++i) {
    const TAttribute* a = Attr(i);
    if (a->GetLinemark())
      marks.push_back({static_cast<int>(i), true, -1});
    else if (a->Bookmark != -1)
      marks.push_back({static_cast<int>(i), false, a->Bookmark});
  }
  WithinUpdate([&] {
    Clear();
    if (FMemo && FMemo->GetBinaryMode()) {
      AddQuickLine(Value, false);
      for (int i = 0; i < RowCount(); ++i) SetRowWrapped(i, false);
      marks.clear();
      return;
    }
    const bool csv = IsDelimitedFile();
    const size_t len = Value.size();
    int64_t crlf = 0, lf = 0, cr = 0;
    bool prevCR = false, prevLF = false, endedWithBreak = false;
    TMonitorGuard guard(FLock);
    size_t i = 0;
    while (i < len) {
      const size_t start = i;
      while (i < len) {
        const wchar_t ch = Value[i];
        if (csv && ch == L'"')
          FInString = !FInString;
        else if (!(csv && FInString) && (ch == L'\r' || ch == L'\n'))
          break;
        ++i;
      }
      RawInsertSlot(RowCount(), std::wstring_view(Value).substr(start, i - start),
                    (prevCR ? TRowBlocks::kCR : 0) | (prevLF ? TRowBlocks::kLF : 0));
      prevCR = prevLF = endedWithBreak = false;
      if (i < len) {
        endedWithBreak = true;
        if (Value[i] == L'\r') {
          prevCR = true;
          if (i + 1 < len && Value[i + 1] == L'\n') {
            prevLF = true;
            ++crlf;
            ++i;
          } else {
            ++cr;
          }
        } else {
          prevLF = true;
          ++lf;
        }
        ++i;
      }
    }
    if (endedWithBreak)
      RawInsertSlot(RowCount(), std::wstring_view(), (prevCR ? TRowBlocks::kCR : 0) | (prevLF ? TRowBlocks::kLF : 0));
    bool any;
    const TSysTextType type = TypeFromCounts(crlf, lf, cr, any);
    if (any) FSysTextType = type;
  });
  for (const TMark& m : marks) {
    if (!InRange(m.Row)) continue;
    if (m.Linemark) {
      AttrW(m.Row)->SetLinemark(true);
    } else {
      AttrW(m.Row)->Bookmark = static_cast<int8_t>(m.Bookmark);
      if (FMemo) FMemo->SetBookmarkListValue(m.Bookmark, true);
    }
  }
}
