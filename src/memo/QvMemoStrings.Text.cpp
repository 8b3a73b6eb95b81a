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
#include "memo/QvMemoStrings.h"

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

// UTF-16 text as the parser reads it: every fragment is its own characters.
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
  TRowChars Chars(size_t Start, size_t N, size_t) { return {FP + Start, N, false}; }

 private:
  const wchar_t* FP;
  size_t FLen;
};

// The bytes of a file in a code page whose breaks, tabs and quotes are single ASCII bytes.
// A line whose bytes are its characters (ASCII, or bytes a code page of one byte a character
// maps to themselves) goes into the rows as it is; a line of such a code page whose characters
// all lie below U+0100 is translated byte by byte into a one-byte row, any other through the
// code page's table into UTF-16; a UTF-8 line that is not ASCII or Latin-1 is decoded on its own.
template <typename FDecode>
class TByteSource {
 public:
  static constexpr bool kSeparators = false;
  TByteSource(FDecode Decode, const char* P, size_t Len, uint32_t Cp, const codepage::TByteTable* Table)
      : FDecodeLine(Decode), FP(reinterpret_cast<const uint8_t*>(P)), FLen(Len), FCp(Cp), FTable(Table) {}
  size_t Len() const { return FLen; }
  unsigned At(size_t i) const { return FP[i]; }
  // The search also notes whether the fragment holds a byte above 0x7F (the bytes' own top
  // bits, gathered on the way), so that an ASCII line needs no second look.
  size_t FindBreak(size_t I, bool, bool& Tabs) {
    const size_t from = I;
    unsigned high = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
    __m128i tabs = _mm_setzero_si128();
    for (; I + 16 <= FLen; I += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FP + I));
      const unsigned brk =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
      const unsigned top = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (brk) {
        const unsigned before = (1u << std::countr_zero(brk)) - 1;
        const unsigned t = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
        if ((t & before) || _mm_movemask_epi8(tabs)) Tabs = true;
        Note(from, I + static_cast<size_t>(std::countr_zero(brk)), high | (top & before));
        return FScanEnd;
      }
      high |= top;
      tabs = _mm_or_si128(tabs, _mm_cmpeq_epi8(v, tab));
    }
    if (_mm_movemask_epi8(tabs)) Tabs = true;
#endif
    for (; I < FLen; ++I) {
      const uint8_t ch = FP[I];
      if (ch == '\r' || ch == '\n') break;
      if (ch == '\t') Tabs = true;
      high |= ch & 0x80;
    }
    Note(from, I, high);
    return I;
  }
  // The fragment [Start, Start + N) whose end is at End (a break byte, or the text's end).
  TRowChars Chars(size_t Start, size_t N, size_t End) {
    const bool ascii = Start == FScanFrom && Start + N == FScanEnd && !FScanHigh;
    const uint8_t* p = FP + Start;
    if (ascii || FCp == 0) return {p, N, true};
    if (FTable) {
      const codepage::TByteTable::TKind kind = KindOf(p, N);
      if (kind == codepage::TByteTable::bkSame) return {p, N, true};
      if (kind == codepage::TByteTable::bkLatin1) {
        FBytes.resize(N);
        for (size_t i = 0; i < N; ++i) FBytes[i] = static_cast<char>(FTable->Char[p[i]]);
        return {FBytes.data(), N, true};
      }
      FBuf.resize(N);
      for (size_t i = 0; i < N; ++i) FBuf[i] = FTable->Char[p[i]];
      return {FBuf.data(), N, false};
    }
    if (FCp == 65001 && Latin1FromUtf8(p, N)) return {FBytes.data(), FBytes.size(), true};
    // The break goes into the decoder with the line, so that bytes cut short at the line's end
    // decode as they do in the whole text.
    const bool brk = End < FLen;
    FDecodeLine(reinterpret_cast<const char*>(p), N + (brk ? 1 : 0), FBuf);
    if (brk && !FBuf.empty()) FBuf.pop_back();
    return {FBuf.data(), FBuf.size(), false};
  }

 private:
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

  // A UTF-8 line of ASCII and Latin-1 characters (two-byte sequences from C2 80 to C3 BF) as
  // their code points in FBytes; false for any other byte, which the decoder then reads.
  bool Latin1FromUtf8(const uint8_t* P, size_t N) {
    FBytes.resize(N);
    char* q = FBytes.data();
    size_t i = 0;
    while (i < N) {
      while (i + 8 <= N) {
        uint64_t w;
        std::memcpy(&w, P + i, 8);
        if (w & 0x8080808080808080ull) break;
        std::memcpy(q, &w, 8);
        q += 8;
        i += 8;
      }
      if (i >= N) break;
      const uint8_t b = P[i];
      if (b < 0x80) {
        *q++ = static_cast<char>(b);
        ++i;
        continue;
      }
      if ((b != 0xC2 && b != 0xC3) || i + 1 >= N || (P[i + 1] & 0xC0) != 0x80) return false;
      *q++ = static_cast<char>(((b & 3) << 6) | (P[i + 1] & 0x3F));
      i += 2;
    }
    FBytes.resize(static_cast<size_t>(q - FBytes.data()));
    return true;
  }

  void Note(size_t From, size_t End, unsigned High) {
    FScanFrom = From;
    FScanEnd = End;
    FScanHigh = High != 0;
  }

  FDecode FDecodeLine;
  const uint8_t* FP;
  size_t FLen;
  uint32_t FCp;
  const codepage::TByteTable* FTable;  // of a code page of one byte a character; else null
  // The fragment the last search covered, and whether it holds a byte above 0x7F.
  size_t FScanFrom = SIZE_MAX, FScanEnd = SIZE_MAX;
  bool FScanHigh = true;
  std::wstring FBuf;
  std::string FBytes;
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
      const TRowChars chars = Src.Chars(start, i - start, i);
      const size_t n = chars.Len;
      if (n <= plainUpTo && plainUpTo > 0 && (plainTabs || !fragmentTabs) && !(FAddToLastLine && RowCount() > 0) &&
          !(first && Mode.Append && n == 0)) {
        // The change is noted once per hold of the lock, not per row: a reader compares counts
        // only between holds.
        if (!noted) NoteRowsChanged(RowCount());
        noted = true;
        FRows.Insert(RowCount(), chars, (prevCR ? TRowBlocks::kCR : 0) | (prevLF ? TRowBlocks::kLF : 0));
        ++FVisibleCount;
      } else {
        const std::wstring_view text = chars.View(wide);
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

  // The break written after row i, as a pointer and a length.
  auto breakAfter = [&](int i, const wchar_t*& text) -> size_t {
    if (bBinaryMode || i + 1 >= RowCount()) return 0;
    const TAttribute* next = Attr(i + 1);
    if (next->GetWrapped()) return 0;
    const bool cr = next->GetLinefeedCR(), lf = next->GetLinefeedLF();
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
  // The length first, so that the text is built in one allocation.
  const wchar_t* brk = nullptr;
  size_t total = first.size() > from ? first.size() - from : 0;
  total += breakAfter(starty, brk);
  for (int i = starty + 1; i < endy; ++i) {
    if (!Attr(i)->Enabled) continue;
    total += FRows.Length(i) + breakAfter(i, brk);
  }
  total += static_cast<size_t>(endx);
  std::wstring out;
  out.reserve(total);
  if (first.size() > from) out.append(first.substr(from));
  if (size_t n = breakAfter(starty, brk)) out.append(brk, n);
  for (int i = starty + 1; i < endy; ++i) {
    if (!Attr(i)->Enabled) continue;
    AppendRowText(i, out);
    if (size_t n = breakAfter(i, brk)) out.append(brk, n);
  }
  out.append(final.substr(0, static_cast<size_t>(endx)));
  return out;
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
    auto putLine = [&](std::wstring line) {
      if (InRange(r)) {
        SetRowWrapped(r, false);
        r = PutQuickLine(r, line);
      } else {
        AddQuickLine(std::move(line), false);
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
      putLine(Value.substr(start, lineEnd - start));
    }
    if (!binary && endsAfterLF) putLine(std::wstring());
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
