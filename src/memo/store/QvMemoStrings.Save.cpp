// Saving a document: byte-order marks, the line break of the document type or of each line,
// wrapped rows joined into their logical lines, placeholder rows left out, and the encodings.
//
// A file is never overwritten in place. The text goes to a new file in the same folder, is
// flushed to the disk, and only then takes the original's place (keeping its attributes), so a
// save that fails at any point leaves the original file as it was.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <thread>
#include <utility>
#include <vector>

#include "common/CharsetMap.h"
#include "common/CodePageBytes.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/store/SaveWriteBehind.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

constexpr uint32_t cpUTF16LE = 1200;
constexpr uint32_t cpUTF16BE = 1201;
constexpr uint32_t cpUTF8 = 65001;

void AppendLowBytes(const std::wstring& S, std::string& Out) {
  const size_t at = Out.size();
  Out.resize(at + S.size());
  for (size_t i = 0; i < S.size(); ++i) Out[at + i] = static_cast<char>(S[i] & 0xFF);
}

void AppendUnits(const std::wstring& S, bool bBigEndian, std::string& Out) {
  const size_t at = Out.size();
  Out.resize(at + 2 * S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    const unsigned u = S[i];
    Out[at + 2 * i] = static_cast<char>(bBigEndian ? u >> 8 : u & 0xFF);
    Out[at + 2 * i + 1] = static_cast<char>(bBigEndian ? u & 0xFF : u >> 8);
  }
}

}  // namespace

// =================================================================================================
// Encoding

std::string TQvMemoStrings::EncodeToCodePage(const std::wstring& S, uint32_t cp) {
  std::string out;
  EncodeInto(S, cp, out);
  return out;
}

void TQvMemoStrings::EncodeInto(const std::wstring& S, uint32_t cp, std::string& Out) {
  Out.clear();
  if (S.empty()) return;
  if (cp == cpUTF16LE || cp == cpUTF16BE) {
    AppendUnits(S, cp == cpUTF16BE, Out);
    return;
  }
  if (S.size() <= static_cast<size_t>(INT_MAX / 3) && SystemDecodes(cp)) {
    // The system's converter writes straight into Out, whose storage a caller that saves block
    // after block keeps: three bytes a unit hold any of these code pages (UTF-8 needs four
    // for a pair of units, two bytes a unit for the double-byte pages).
    Out.resize(S.size() * 3);
    const int n = WideCharToMultiByte(cp, 0, S.data(), static_cast<int>(S.size()), Out.data(),
                                      static_cast<int>(Out.size()), nullptr, nullptr);
    if (n > 0) {
      Out.resize(static_cast<size_t>(n));
      return;
    }
  }
  Out = CharsetMap::WideStringToCodePage(S, static_cast<int>(cp));
}

void TQvMemoStrings::EncodeText(const std::wstring& Text, std::string& Out) const {
  Out.clear();
  if (Text.empty()) return;
  if ((FMemo && FMemo->GetBinaryMode()) ||
      (!FSaveUnicode && !FSaveBigUnicode && !FSaveUTF && FMemo && FMemo->GetIsASCII())) {
    AppendLowBytes(Text, Out);
  } else if (FSaveUnicode || FSaveBigUnicode) {
    AppendUnits(Text, FSaveBigUnicode && !FSaveUnicode, Out);
  } else {
    EncodeInto(Text, FSaveUTF ? cpUTF8 : FCodePage, Out);
  }
}

// =================================================================================================
// Writing

const char* TQvMemoStrings::SavedBreak(int Index) const {
  return SavedBreak(Index + 1 < RowCount() ? Attr(Index + 1) : nullptr);
}

const char* TQvMemoStrings::SavedBreak(const TAttribute* Next) const {
  if ((FMemo && FMemo->GetBinaryMode()) || !Next) return "";
  if (Next->GetWrapped()) return "";  // the rows of one logical line are joined
  switch (FSysTextType) {
    case sttWindows: return "\r\n";
    case sttUnix: return "\n";
    case sttMac: return "\r";
    default: break;
  }
  // The mixed types keep each line's own break, recorded on the row after it.
  const bool cr = Next->GetLinefeedCR(), lf = Next->GetLinefeedLF();
  if (cr && !lf) return "\r";
  if (lf && !cr) return "\n";
  return "\r\n";
}

bool TQvMemoStrings::HasTextToWrite() const {
  int enabled = 0;
  for (std::ptrdiff_t i = 0; i < RowCount(); ++i) {
    const TAttribute* a = Attr(i);
    if (!a->Enabled) continue;
    if (RowChars(i).Len != 0 || ++enabled > 1) return true;
  }
  return false;
}

TQvMemoStrings::TByteSave TQvMemoStrings::ByteSaveKind() const {
  if ((FMemo && FMemo->GetBinaryMode()) ||
      (!FSaveUnicode && !FSaveBigUnicode && !FSaveUTF && FMemo && FMemo->GetIsASCII()))
    return TByteSave::bsLowBytes;
  if (FSaveUnicode || FSaveBigUnicode) return TByteSave::bsNone;
  if (FSaveUTF || FCodePage == cpUTF8) return TByteSave::bsUtf8;
  if (FCodePage == 1252) return TByteSave::bs1252;
  return TByteSave::bsNone;
}

namespace {
// Whether any of the N bytes from P is 0x80 or above.
bool AnyHighByte(const char* P, size_t N) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= N; i += 8) {
    uint64_t w;
    std::memcpy(&w, P + i, 8);
    any |= w;
  }
  for (; i < N; ++i) any |= static_cast<uint8_t>(P[i]);
  return (any & 0x8080808080808080ull) != 0;
}

// A one-byte row's characters in the encoding given, added to Out without a UTF-16 step: the
// bytes as they are where they are the encoding's own (ASCII; as low bytes), the code page's
// byte for each character through its table (Table), two bytes for Latin-1 in UTF-8. False
// (and nothing added) when the code page has no byte of its own for one of the row's
// characters (1252 has other characters at 0x80-0x9F), which the encoder then converts.
bool AppendOneByteRow(std::string_view Row, bool bUtf8, const codepage::TByteTable* Table, TByteBlock& Out) {
  constexpr uint64_t high = 0x8080808080808080ull;
  const auto* p = reinterpret_cast<const uint8_t*>(Row.data());
  const size_t n = Row.size();
  if (Table) {
    const size_t at = Out.size();
    char* q = Out.Extend(n);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      std::memcpy(q + i, &w, 8);
      if (!(w & high)) continue;
      for (size_t k = i; k < i + 8; ++k) {
        if (!Table->Encodes[p[k]]) {
          Out.resize_down(at);
          return false;
        }
        q[k] = static_cast<char>(Table->Byte[p[k]]);
      }
    }
    for (; i < n; ++i) {
      if (!Table->Encodes[p[i]]) {
        Out.resize_down(at);
        return false;
      }
      q[i] = static_cast<char>(Table->Byte[p[i]]);
    }
    return true;
  }
  if (!bUtf8) {
    Out.append(Row.data(), n);
    return true;
  }
  // Most rows are ASCII: their bytes are their UTF-8.
  if (!AnyHighByte(Row.data(), n)) {
    Out.append(Row.data(), n);
    return true;
  }
  char* q = Out.Extend(2 * n);
  size_t i = 0;
  while (i < n) {
    // ASCII eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & high) break;
      std::memcpy(q, p + i, 8);
      q += 8;
      i += 8;
    }
    const size_t stop = std::min(n, i + 8);
    for (; i < stop; ++i) {
      const uint8_t b = p[i];
      if (b < 0x80) {
        *q++ = static_cast<char>(b);
      } else {
        *q++ = static_cast<char>(0xC0 | (b >> 6));
        *q++ = static_cast<char>(0x80 | (b & 0x3F));
      }
    }
  }
  Out.resize_down(static_cast<size_t>(q - Out.data()));
  return true;
}

// A row's characters as UTF-16 units (a one-byte row's widened), in the byte order given.
void AppendRowUnits(const TRowChars& C, bool bBigEndian, TByteBlock& Out) {
  char* q = Out.Extend(2 * C.Len);
  if (C.Narrow) {
    const auto* p = static_cast<const uint8_t*>(C.Data);
    const int lo = bBigEndian ? 1 : 0;
    for (size_t i = 0; i < C.Len; ++i) {
      q[2 * i + lo] = static_cast<char>(p[i]);
      q[2 * i + 1 - lo] = 0;
    }
  } else if (!bBigEndian) {
    std::memcpy(q, C.Data, 2 * C.Len);
  } else {
    const auto* p = static_cast<const wchar_t*>(C.Data);
    for (size_t i = 0; i < C.Len; ++i) {
      q[2 * i] = static_cast<char>(static_cast<unsigned>(p[i]) >> 8);
      q[2 * i + 1] = static_cast<char>(p[i] & 0xFF);
    }
  }
}

// Whether every surrogate of S is one of a pair within S: such a row's UTF-8 is its own, and
// a row holding half a pair goes to the converter with the rows beside it.
bool WholePairs(std::wstring_view S) {
  for (size_t i = 0; i < S.size(); ++i) {
    const unsigned c = S[i];
    if (c < 0xD800 || c > 0xDFFF) continue;
    if (c > 0xDBFF || i + 1 == S.size() || S[i + 1] < 0xDC00 || S[i + 1] > 0xDFFF) return false;
    ++i;
  }
  return true;
}

// UTF-16 text whose pairs are whole (WholePairs) in UTF-8.
void AppendUtf8(std::wstring_view S, TByteBlock& Out) {
  char* const start = Out.Extend(3 * S.size());  // three bytes a unit hold any character
  char* q = start;
  for (size_t i = 0; i < S.size(); ++i) {
    const unsigned c = S[i];
    if (c < 0x80) {
      *q++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *q++ = static_cast<char>(0xC0 | (c >> 6));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0xD800 || c > 0xDFFF) {
      *q++ = static_cast<char>(0xE0 | (c >> 12));
      *q++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *q++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      const unsigned u = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned>(S[++i]) - 0xDC00);
      *q++ = static_cast<char>(0xF0 | (u >> 18));
      *q++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      *q++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *q++ = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  Out.resize_down(Out.size() - 3 * S.size() + static_cast<size_t>(q - start));
}



}  // namespace

namespace {

// How often a save reports its progress (and so lets the window paint).
constexpr uint64_t kProgressMs = 50;

// Raised inside a checked save at the first character the file could not give back.
struct TStopAtLoss {
  int Line;
};

}  // namespace

void TQvMemoStrings::WriteRows(TStream& Stream) {
  // The rows are walked block by block, each row's break taken from the flags of the row after
  // it. Text is converted and written in groups, so that a large document needs few conversions
  // and write calls. A group ends only where a logical line ends: converting part of a line on
  // its own could cut a character in two (a surrogate pair held by two rows) or, in the
  // encodings that shift states, write a shift that converting the whole would not. The bytes
  // therefore never depend on the grouping. A single line longer than a group may hold is still
  // cut between its rows, never inside a pair.
  //
  // Into UTF-8, a code page of one byte a character and low bytes a one-byte row is written as
  // bytes straight from the row, and so is, into UTF-8, a UTF-16 row that holds no half of a
  // pair. The UTF-16 text gathered before it is converted first: these encodings keep no
  // state, and such a row holds no half of a pair, so that cut changes no byte. UTF-16 takes
  // every row as its units.
  //
  // The bytes go straight into the blocks the writer thread writes (TWriteBehindStream), and
  // the one-byte rows of a loaded block, which lie back to back in its buffer, go in one pass.
  //
  // With the check on, every group converted is converted back and compared: a character the
  // code page drops, replaces by "?" or by a look-alike stops the save there (TStopAtLoss). A
  // one-byte row written through the code page's table holds only characters the table gives
  // back; one it cannot write goes through the conversion and its check.
  const bool binary = FMemo && FMemo->GetBinaryMode();
  const TByteSave kind = ByteSaveKind();
  const bool ascii = !FSaveUnicode && !FSaveBigUnicode && !FSaveUTF && FMemo && FMemo->GetIsASCII();
  const bool check = FCheckEncodable && !binary && !FSaveUnicode && !FSaveBigUnicode && !FSaveUTF &&
                     FCodePage != cpUTF8 && FCodePage != cpUTF16LE && FCodePage != cpUTF16BE;
  // Any code page of one byte a character takes one-byte rows through its byte table, 1252
  // among them.
  const codepage::TByteTable* table = nullptr;
  if (kind == TByteSave::bs1252 ||
      (kind == TByteSave::bsNone && !FSaveUnicode && !FSaveBigUnicode && SystemDecodes(FCodePage)))
    table = codepage::ByteTable(static_cast<int>(FCodePage));
  const bool direct = (kind != TByteSave::bsNone && kind != TByteSave::bs1252) || table;
  // UTF-16 takes every row's units as they are (widened for a one-byte row): a pair cut
  // between two rows comes out the same either way.
  const bool utf16 = kind == TByteSave::bsNone && (FSaveUnicode || FSaveBigUnicode);
  const bool bigEndian = FSaveBigUnicode && !FSaveUnicode;
  const int count = RowCount();
  constexpr size_t kGroup = 1 << 16;         // characters converted together, at a line's end
  constexpr size_t kLongestGroup = 1 << 20;  // characters, even inside a line
  constexpr size_t kWriteBytes = 1 << 20;    // bytes gathered before a write
  std::wstring text, back;
  std::string bytes;
  // A file save's bytes go straight into the blocks its writer takes; any other stream's
  // gather here first.
  auto* behind = dynamic_cast<TWriteBehindStream*>(&Stream);
  TByteBlock own;
  TByteBlock& out = behind ? behind->Filling() : own;
  const size_t writeBytes = behind ? TWriteBehindStream::kFill : kWriteBytes;
  // The logical lines that start in text (where, which), for the check to name the line lost.
  std::vector<std::pair<size_t, int>> starts;
  int line = 0;  // the logical line of the row being written

  int row = 0;  // rows handled
  uint64_t reported = GetTickCount64();
  auto report = [&] {
    if (!FOnProgress) return;
    reported = GetTickCount64();
    FOnProgress(row, count);
  };
  auto write = [&] {
    if (behind) {
      behind->Pass();
    } else {
      if (!out.empty()) Stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
      out.clear();
    }
    if (GetTickCount64() - reported >= kProgressMs) report();
  };
  // Whether S would come back from the file as itself.
  auto keeps = [&](std::wstring_view S) {
    if (ascii) return std::all_of(S.begin(), S.end(), [](wchar_t c) { return c <= 0xFF; });
    try {
      const std::string b = EncodeToCodePage(std::wstring(S), FCodePage);
      std::wstring w;
      DecodeFromCodePage(b.data(), b.size(), w, FCodePage);
      return w == S;
    } catch (const Exception&) {
      return false;
    }
  };
  auto checkGroup = [&](size_t n) {
    bool kept;
    if (ascii) {
      kept = keeps(std::wstring_view(text.data(), n));
    } else {
      back.clear();
      try {
        DecodeFromCodePage(bytes.data(), bytes.size(), back, FCodePage);
        kept = back.size() == n && std::wmemcmp(back.data(), text.data(), n) == 0;
      } catch (const Exception&) {
        kept = false;
      }
    }
    if (kept) return;
    // The line that loses it; a loss only where two lines meet is the first line's.
    for (size_t i = 0; i < starts.size() && starts[i].first < n; ++i) {
      const size_t to = i + 1 < starts.size() ? std::min(starts[i + 1].first, n) : n;
      if (!keeps(std::wstring_view(text.data() + starts[i].first, to - starts[i].first)))
        throw TStopAtLoss{starts[i].second};
    }
    throw TStopAtLoss{starts.empty() ? line : starts.front().second};
  };
  auto flush = [&](size_t n) {
    if (n == 0) return;
    const wchar_t keep = n < text.size() ? text[n] : 0;
    const bool split = n < text.size();
    if (split) text.resize(n);
    EncodeText(text, bytes);
    if (check) checkGroup(n);
    out.append(bytes.data(), bytes.size());
    text.clear();
    starts.clear();
    if (split) {
      text += keep;
      if (check) starts.emplace_back(0, line);
    }
    if (out.size() >= writeBytes) write();
  };

  // The break of the document's type, looked up once; the mixed types take each line's own.
  const char* typeBreak = binary ? "" : FSysTextType == sttWindows ? "\r\n" : FSysTextType == sttUnix ? "\n"
                                      : FSysTextType == sttMac     ? "\r"
                                                                   : nullptr;
  // A row is written once the slot of the row after it (which holds its break) is known.
  TRowChars pending{};
  uintptr_t pendingSlot = 0;
  bool havePending = false;
  // The shared attributes of rows without one of their own, by slot word, looked up once each.
  std::vector<const TAttribute*> shared(TRowBlocks::kSlotBits + 1, nullptr);
  auto attributeOf = [&](uintptr_t Slot) {
    if (const TAttribute* own = TRowBlocks::AttributeOf(Slot)) return static_cast<const TAttribute*>(own);
    const TAttribute*& a = shared[Slot & TRowBlocks::kSlotBits];
    if (!a) a = &DefaultAttribute(Slot);
    return a;
  };
  auto appendBreak = [&](const char* Break) {
    for (const char* b = Break; *b; ++b) {
      if (utf16) {
        char* q = out.Extend(2);
        q[bigEndian ? 1 : 0] = *b;
        q[bigEndian ? 0 : 1] = 0;
      } else {
        out.append(b, 1);
      }
    }
  };
  auto emit = [&](const TRowChars& Chars, uintptr_t Slot, const TAttribute* Next) {
    const TAttribute* a = attributeOf(Slot);
    if (row > 0 && !a->GetWrapped()) ++line;
    const bool lineEnds = !Next || !Next->GetWrapped();
    if (a->Enabled) {
      const char* brk = lineEnds && Next ? (typeBreak ? typeBreak : SavedBreak(Next)) : "";
      bool done = false;
      if (utf16) {
        AppendRowUnits(Chars, bigEndian, out);
        appendBreak(brk);
        done = true;
        if (out.size() >= writeBytes) write();
      } else if (direct && Chars.Narrow) {
        flush(text.size());
        done = AppendOneByteRow(Chars.Bytes(), kind == TByteSave::bsUtf8, table, out);
        if (done) {
          appendBreak(brk);
          if (out.size() >= writeBytes) write();
        }
      } else if (kind == TByteSave::bsUtf8 && !Chars.Narrow && Chars.Len <= kLongestGroup && WholePairs(Chars.Wide())) {
        flush(text.size());
        AppendUtf8(Chars.Wide(), out);
        appendBreak(brk);
        done = true;
        if (out.size() >= writeBytes) write();
      }
      if (!done) {
        if (check && (text.empty() || row == 0 || !a->GetWrapped())) starts.emplace_back(text.size(), line);
        Chars.AppendTo(text);
        for (const char* b = brk; *b; ++b) text += static_cast<wchar_t>(*b);
      }
    }
    ++row;
    if (lineEnds ? text.size() >= kGroup : text.size() >= kLongestGroup) {
      const bool high = !lineEnds && text.back() >= 0xD800 && text.back() <= 0xDBFF;
      flush(high ? text.size() - 1 : text.size());
    }
  };
  // The write behind a file save asks for progress while it waits for the disk.
  struct TWaitReports {
    TWriteBehindStream* Behind;
    ~TWaitReports() {
      if (Behind) Behind->SetOnWait(nullptr);
    }
  } waitReports{behind};
  if (waitReports.Behind) waitReports.Behind->SetOnWait(report);
  // Rows all of one byte a character that lie back to back in a loaded block, followed by rows
  // of the same slot word, go in one tight pass: every one of them ends with the same break,
  // and where none has a byte above 0x7F (or the file is UTF-16) the bytes are the row's own,
  // copied, or widened.
  const bool runs = utf16 || direct;
  auto emitRun = [&](const TRowBlocks::TByteRun& Run, int n, const TAttribute* a) {
    flush(text.size());
    const bool wrapped = a->GetWrapped();
    const char* brk = wrapped ? "" : typeBreak ? typeBreak : SavedBreak(a);
    const size_t brkLen = std::strlen(brk);
    const char* runEnd = Run.Text + Run.End(Run.Rows - 1);
    const char* from = Run.Text + Run.Begin(0);
    const size_t bytes = static_cast<size_t>(Run.Text + Run.End(n - 1) - from);
    if (utf16) {
      char* q = out.Extend(2 * (bytes + n * brkLen));
      const int lo = bigEndian ? 1 : 0;
      for (int k = 0; k < n; ++k) {
        const auto* p = reinterpret_cast<const uint8_t*>(Run.Text + Run.Begin(k));
        const size_t len = Run.End(k) - Run.Begin(k);
        for (size_t i = 0; i < len; ++i) {
          q[2 * i + lo] = static_cast<char>(p[i]);
          q[2 * i + 1 - lo] = 0;
        }
        q += 2 * len;
        for (size_t i = 0; i < brkLen; ++i, q += 2) {
          q[lo] = brk[i];
          q[1 - lo] = 0;
        }
      }
    } else if (kind == TByteSave::bsLowBytes || !AnyHighByte(from, bytes)) {
      // Sixteen bytes at a time where the run's buffer goes on that far: the bytes copied past a
      // row's end are written over by its break and the next row (the room asked for has
      // sixteen to spare).
      char* q = out.Extend(bytes + n * brkLen + 16);
      for (int k = 0; k < n; ++k) {
        const char* p = Run.Text + Run.Begin(k);
        const size_t len = Run.End(k) - Run.Begin(k);
        if (p + len + 16 <= runEnd) {
          for (size_t i = 0; i < len; i += 16) std::memcpy(q + i, p + i, 16);
        } else {
          std::memcpy(q, p, len);
        }
        q += len;
        for (size_t i = 0; i < brkLen; ++i) *q++ = brk[i];
      }
      out.resize_down(static_cast<size_t>(q - out.data()));
    } else if (kind == TByteSave::bsUtf8) {
      // Latin-1 in UTF-8: two bytes for each character above 0x7F, ASCII eight at a time.
      char* const start = out.Extend(2 * bytes + n * brkLen);
      char* q = start;
      for (int k = 0; k < n; ++k) {
        const auto* p = reinterpret_cast<const uint8_t*>(Run.Text + Run.Begin(k));
        const size_t len = Run.End(k) - Run.Begin(k);
        for (size_t i = 0; i < len;) {
          uint64_t w;
          if (i + 8 <= len && (std::memcpy(&w, p + i, 8), !(w & 0x8080808080808080ull))) {
            std::memcpy(q, &w, 8);
            q += 8;
            i += 8;
            continue;
          }
          const uint8_t b = p[i++];
          if (b < 0x80) {
            *q++ = static_cast<char>(b);
          } else {
            *q++ = static_cast<char>(0xC0 | (b >> 6));
            *q++ = static_cast<char>(0x80 | (b & 0x3F));
          }
        }
        for (size_t i = 0; i < brkLen; ++i) *q++ = brk[i];
      }
      out.resize_down(out.size() - (2 * bytes + n * brkLen) + static_cast<size_t>(q - start));
    } else {
      for (int k = 0; k < n; ++k) {
        const TRowChars c{Run.Text + Run.Begin(k), Run.End(k) - Run.Begin(k), true};
        if (!AppendOneByteRow(c.Bytes(), kind == TByteSave::bsUtf8, table, out)) {
          emit(c, Run.Slot, a);
          continue;
        }
        out.append(brk, brkLen);
        if (row > 0 && !wrapped) ++line;
        ++row;
      }
      if (out.size() >= writeBytes) write();
      return;
    }
    line += wrapped ? 0 : row > 0 ? n : n - 1;
    row += n;
    if (out.size() >= writeBytes) write();
  };
  for (int from = 0, blocks = 0; from < count;) {
    TRowBlocks::TByteRun run;
    const int left = FRows.RunFrom(from, run);
    const TAttribute* a = run.Rows >= 2 ? attributeOf(run.Slot) : nullptr;
    if (runs && a && a->Enabled) {
      if (havePending) emit(pending, pendingSlot, a);
      emitRun(run, run.Rows - 1, a);
      const int last = run.Rows - 1;
      pending = TRowChars{run.Text + run.Begin(last), run.End(last) - run.Begin(last), true};
      pendingSlot = run.Slot;
      havePending = true;
      from += run.Rows;
    } else {
      FRows.ForEachChars(from, left, [&](const TRowChars& Chars, uintptr_t Slot) {
        if (havePending) emit(pending, pendingSlot, attributeOf(Slot));
        pending = Chars;
        pendingSlot = Slot;
        havePending = true;
      });
      from += left;
    }
    if (++blocks % 64 == 0 && GetTickCount64() - reported >= kProgressMs) report();
  }
  if (havePending) emit(pending, pendingSlot, nullptr);
  flush(text.size());
  write();
}

void TQvMemoStrings::SaveTextToStream(TStream& Stream) {
  // A document held in binary mode already holds the bytes of its mark as characters.
  const bool binary = FMemo && FMemo->GetBinaryMode();
  if (FUseBOM && !binary) {
    static const uint8_t le[] = {0xFF, 0xFE}, be[] = {0xFE, 0xFF}, utf8[] = {0xEF, 0xBB, 0xBF};
    if (FSaveUnicode)
      Stream.WriteBuffer(le, 2);
    else if (FSaveBigUnicode)
      Stream.WriteBuffer(be, 2);
    else if (FSaveUTF)
      Stream.WriteBuffer(utf8, 3);
  }
  WriteRows(Stream);
  FCurrentStreamPos = Stream.GetSize();
}

void TQvMemoStrings::SaveToStream(TStream& Stream) {
  static const uint8_t le[] = {0xFF, 0xFE}, be[] = {0xFE, 0xFF}, utf8[] = {0xEF, 0xBB, 0xBF};
  FSaved = false;
  const bool mark = FUseBOM && !(FMemo && FMemo->GetBinaryMode());
  if (FSaveUnicode || FSaveBigUnicode) {
    // The UTF-16 marks are written even for an empty text.
    if (mark) Stream.WriteBuffer(FSaveUnicode ? le : be, 2);
    WriteRows(Stream);
  } else if (HasTextToWrite()) {
    if (FSaveUTF && mark) Stream.WriteBuffer(utf8, 3);
    WriteRows(Stream);
  }
  FCurrentStreamPos = Stream.GetSize();
  FSaved = true;
}

// =================================================================================================
// Files

std::unique_ptr<TStream> TQvMemoStrings::OpenSaveStream(const std::wstring& TempName) {
  return std::make_unique<TFileStream>(TempName, fmCreate | fmShareDenyWrite);
}

bool TQvMemoStrings::SaveToFile(const std::wstring& FileName, TStream* AStream) {
  FSaveCodePage = FSaveUTF = FSaveUnicode = FSaveBigUnicode = false;
  if (FMemo) FUseBOM = FMemo->GetUseBOM();
  if (FCodePage == cpUTF16LE)
    FSaveUnicode = true;
  else if (FCodePage == cpUTF16BE)
    FSaveBigUnicode = true;
  else if (FCodePage == cpUTF8)
    FSaveUTF = true;
  FUnencodableLine = -1;
  if (AStream) {
    try {
      SaveTextToStream(*AStream);
    } catch (const TStopAtLoss& stop) {
      FUnencodableLine = stop.Line;
      return false;
    }
    return true;
  }

  const std::wstring target = ExpandFileName(FileName).empty() ? FileName : ExpandFileName(FileName);
  const DWORD attrs = GetFileAttributesW(target.c_str());
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
  std::wstring temp;
  bool keepTemp = false;
  auto dropTemp = [&] {
    if (temp.empty() || keepTemp) return;
    SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp.c_str());
  };
  try {
    temp = CreateTempFileBeside(target, L"fwx");
    if (temp.empty()) {
      const DWORD err = GetLastError();
      throw EFCreateError(Format(L"Cannot create file \"{}\". {}", target, SysErrorMessage(err)));
    }
    {
      std::unique_ptr<TStream> out = OpenSaveStream(temp);
      TWriteBehindStream behind(*out, kProgressMs);
      SaveTextToStream(behind);
      behind.SetOnWait([this, n = RowCount()] {
        if (FOnProgress) FOnProgress(n, n);
      });
      behind.Finish();
    }
    uint64_t waitReported = GetTickCount64();
    // Read-only and hidden files are written too, and keep their attributes; the new file
    // takes the old one's place in one rename, so the path never lacks a file.
    // The replace runs beside too: taking the place of a large file frees all of the old
    // file's space, which can take the file system a while.
    bool replaced = false;
    DWORD err = 0;
    {
      std::atomic<bool> done{false};
      std::thread replace([&] {
        replaced = ReplaceWithTempFile(target, temp, true);
        err = GetLastError();
        done = true;
      });
      while (!done.load()) {
        Sleep(1);
        if (FOnProgress && GetTickCount64() - waitReported >= kProgressMs) {
          waitReported = GetTickCount64();
          FOnProgress(RowCount(), RowCount());
        }
      }
      replace.join();
    }
    if (!replaced) {
      // Should the original have gone meanwhile, the new text must not go with it. A file
      // that did not exist before has nothing to lose: its temporary file goes.
      keepTemp = exists && GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES;
      throw EInOutError(Format(L"Cannot save \"{}\"{}. {}", target,
                               keepTemp ? L" (the text is in \"" + temp + L"\")" : std::wstring(),
                               SysErrorMessage(err)));
    }
  } catch (const TStopAtLoss& stop) {
    // Nothing was lost: the question is the caller's, before anything is written.
    dropTemp();
    FUnencodableLine = stop.Line;
    return false;
  } catch (const Exception& e) {
    dropTemp();
    if (FMemo) FMemo->ShowMessage(e.Message());
    return false;
  } catch (...) {
    dropTemp();
    throw;
  }
  return true;
}
