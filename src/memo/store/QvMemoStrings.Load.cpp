// Loading a document: byte-order marks, UTF-16 in both byte orders, UTF-8, a forced code
// page, code-page detection, binary rows, and large inputs read as a first block and then in
// blocks of 500000 bytes; AppendTail for a growing file.
//
// A block never ends inside a character: the end is moved back to the last character
// boundary of the encoding (UTF-8 sequences, surrogate pairs, double-byte characters; after a
// line break for the encodings that shift states) and the rest is read again with the next block; a CR at a block's end waits for the next block, so
// that a CR LF pair is never taken for two breaks.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include "common/CharsetMap.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/store/RowBlocksAhead.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"

namespace {

constexpr int64_t kBlockSize = 500000;
constexpr uint32_t cpUTF16LE = 1200;
constexpr uint32_t cpUTF16BE = 1201;
constexpr uint32_t cpUTF8 = 65001;
constexpr uint32_t cpDetect = 50001;

// Thrown while a detected UTF-8 document meets bytes that are not UTF-8; caught by the
// detection, which then reads the document again in the code page it falls back to.
struct TNotUtf8 {};

// Encodings that shift in and out of a state (UTF-7, the ISO-2022 family, HZ): a block read
// on its own starts in the initial state, which holds again only after a line break.
bool IsStatefulCodePage(uint32_t cp) {
  switch (cp) {
    case 65000:                                                  // UTF-7
    case 50220: case 50221: case 50222:                          // ISO-2022-JP
    case 50225: case 50227: case 50229:                          // ISO-2022-KR, -CN
    case 52936:                                                  // HZ-GB2312
      return true;
    default:
      return false;
  }
}

// The lead bytes of a double-byte code page (none for other code pages).
struct TLeadBytes {
  bool Double = false;
  std::array<bool, 256> Lead{};
};

TLeadBytes LeadBytesOf(uint32_t cp) {
  TLeadBytes t;
  CPINFO info{};
  if (cp == cpUTF8 || !GetCPInfo(cp, &info) || info.MaxCharSize != 2) return t;
  for (int k = 0; k + 1 < MAX_LEADBYTES && (info.LeadByte[k] || info.LeadByte[k + 1]); k += 2)
    for (int b = info.LeadByte[k]; b <= info.LeadByte[k + 1]; ++b) t.Lead[static_cast<size_t>(b)] = t.Double = true;
  return t;
}

}  // namespace

// =================================================================================================
// Conversions

std::wstring TQvMemoStrings::BinaryToString(const std::string& S, int len) {
  const size_t n = len < 0 ? S.size() : std::min(S.size(), static_cast<size_t>(len));
  std::wstring out(n, L'\0');
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(static_cast<uint8_t>(S[i]));
  return out;
}

size_t TQvMemoStrings::CharBoundary(const uint8_t* p, size_t n, uint32_t cp) {
  if (n == 0 || cp == 0) return n;  // 0: bytes taken one by one
  if (cp == cpUTF16LE || cp == cpUTF16BE) {
    n &= ~static_cast<size_t>(1);
    if (n >= 2) {
      const unsigned unit = cp == cpUTF16LE ? (p[n - 2] | (p[n - 1] << 8)) : ((p[n - 2] << 8) | p[n - 1]);
      if (unit >= 0xD800 && unit <= 0xDBFF) n -= 2;  // the low half follows in the next block
    }
    return n;
  }
  if (IsStatefulCodePage(cp)) {
    size_t i = n;
    while (i > 0 && p[i - 1] != '\n') --i;
    return i > 0 ? i : n;  // after the last line break; a block without one stays whole
  }
  if (cp == cpUTF8) {
    size_t i = n, back = 0;
    while (i > 0 && back < 4 && (p[i - 1] & 0xC0) == 0x80) {
      --i;
      ++back;
    }
    if (i == 0 || p[i - 1] < 0xC0) return n;  // complete, or no sequence start to keep whole
    const uint8_t lead = p[i - 1];
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return n - (i - 1) < need ? i - 1 : n;
  }
  if (cp == 54936) {  // GB 18030: one, two or four bytes
    size_t i = 0;
    while (i < n) {
      if (p[i] < 0x81 || p[i] == 0xFF) {
        ++i;
        continue;
      }
      const size_t len = (i + 1 < n && p[i + 1] >= 0x30 && p[i + 1] <= 0x39) ? 4 : 2;
      if (i + len > n) return i;
      i += len;
    }
    return n;
  }
  const TLeadBytes lead = LeadBytesOf(cp);
  if (!lead.Double) return n;
  size_t i = 0;
  while (i < n) {
    if (!lead.Lead[p[i]]) {
      ++i;
    } else {
      if (i + 1 >= n) return i;
      i += 2;
    }
  }
  return n;
}

bool TQvMemoStrings::SystemDecodes(uint32_t cp) {
  // The system's own tables serve UTF-8 and the code pages of one or two bytes a character
  // that keep no shift state; everything else (GB 18030, the ISO-2022 forms, code pages the
  // system lacks) goes through the catalogue, which knows how to reach them.
  if (cp == cpUTF8) return true;
  if (cp == 0 || cp == 28591 || IsStatefulCodePage(cp) || (cp >= 50930 && cp <= 50939) ||
      (cp >= 57002 && cp <= 57011))
    return false;
  CPINFO info{};
  return GetCPInfo(cp, &info) && (info.MaxCharSize == 1 || info.MaxCharSize == 2);
}

bool TQvMemoStrings::DecodeFromCodePage(const char* P, size_t Len, std::wstring& S, uint32_t cp) {
  S.clear();
  if (Len == 0) return false;
  if (cp == cpUTF16LE || cp == cpUTF16BE) {
    S.resize(Len / 2);
    if (cp == cpUTF16LE) {
      std::memcpy(S.data(), P, S.size() * sizeof(wchar_t));
    } else {
      for (size_t i = 0; i < S.size(); ++i)
        S[i] = static_cast<wchar_t>((static_cast<uint8_t>(P[2 * i]) << 8) | static_cast<uint8_t>(P[2 * i + 1]));
    }
    return true;
  }
  // One byte never gives more than one UTF-16 unit, so a buffer of Len units always holds the
  // result; a caller that keeps S across blocks keeps its storage too.
  S.resize(Len);
  int n = 0;
  if (Len <= static_cast<size_t>(INT_MAX) && SystemDecodes(cp))
    n = MultiByteToWideChar(cp, 0, P, static_cast<int>(Len), S.data(), static_cast<int>(Len));
  if (n <= 0)
    n = CharsetMap::CodePageToWideBuffer(static_cast<int>(cp), P, static_cast<int>(Len), S.data(),
                                         static_cast<int>(Len));
  S.resize(static_cast<size_t>(std::max(n, 0)));
  return n > 0;
}

bool TQvMemoStrings::DecodeUtf8Strictly(const char* P, size_t Len, std::wstring& S) {
  S.resize(Len);
  if (Len == 0) return true;
  const int n = Len <= static_cast<size_t>(INT_MAX)
                    ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, P, static_cast<int>(Len), S.data(),
                                          static_cast<int>(Len))
                    : 0;
  S.resize(static_cast<size_t>(std::max(n, 0)));
  return n > 0;
}

std::wstring TQvMemoStrings::AnsiToString(const char* P, size_t Len) {
  std::wstring out;
  AnsiInto(P, Len, out);
  return out;
}

void TQvMemoStrings::AnsiInto(const char* P, size_t Len, std::wstring& Out) {
  Out.resize(Len);
  if (Len == 0) return;
  const int n = MultiByteToWideChar(CP_ACP, 0, P, static_cast<int>(Len), Out.data(), static_cast<int>(Len));
  Out.resize(static_cast<size_t>(std::max(n, 0)));
}

void TQvMemoStrings::DecodeLine(const char* P, size_t Len, uint32_t Cp, std::wstring& Out) const {
  if (Cp == 0) {
    Out.resize(Len);
    WidenBytes(P, Len, Out.data());
    return;
  }
  if (Cp == cpUTF8 && FStrictUtf8) {
    if (!DecodeUtf8Strictly(P, Len, Out)) throw TNotUtf8();
    return;
  }
  if (!DecodeFromCodePage(P, Len, Out, Cp)) AnsiInto(P, Len, Out);
}

// =================================================================================================
// Reading helpers

int64_t TQvMemoStrings::ReadBlock(TStream& Stream, std::string& Block, int64_t Want) {
  Block.resize(static_cast<size_t>(std::max<int64_t>(Want, 0)));
  if (Want <= 0) return 0;
  Stream.ReadBuffer(Block.data(), Want);
  return Want;
}

void TQvMemoStrings::TrimBlockEnd(TStream& Stream, std::string& Block, uint32_t cp) {
  const size_t keep = CharBoundary(reinterpret_cast<const uint8_t*>(Block.data()), Block.size(), cp);
  // A block that is one cut character is kept whole: every read must make progress.
  if (keep > 0 && keep < Block.size()) {
    Stream.Seek(-static_cast<int64_t>(Block.size() - keep), soCurrent);
    Block.resize(keep);
  }
  const bool wide = cp == cpUTF16LE || cp == cpUTF16BE;
  const size_t unit = wide ? 2 : 1;
  if (Block.size() <= unit) return;
  const char a = Block[Block.size() - 2], b = Block.back();
  const bool endsWithCR = !wide ? b == '\r' : cp == cpUTF16LE ? (a == '\r' && b == 0) : (a == 0 && b == '\r');
  if (endsWithCR) {
    Stream.Seek(-static_cast<int64_t>(unit), soCurrent);
    Block.resize(Block.size() - unit);
  }
}

void TQvMemoStrings::ParsePiece(const std::wstring& Text, int64_t StreamPos, bool bSeparators) {
  TParseMode mode;
  mode.ProgressAlways = true;
  mode.Separators = bSeparators;
  mode.StreamPos = StreamPos;
  ParseText(Text.data(), Text.size(), mode);
}

void TQvMemoStrings::ParseFirst(const std::wstring& Text) {
  TParseMode mode;
  mode.KeepForMonitor = true;
  mode.Separators = false;
  ParseText(Text.data(), Text.size(), mode);
}

void TQvMemoStrings::ParseFirstBytes(const std::string& Block, uint32_t Cp) {
  TParseMode mode;
  mode.KeepForMonitor = true;
  mode.Separators = false;
  ParseBytes(Block.data(), Block.size(), Cp, mode);
}

// =================================================================================================
// Block readers

void TQvMemoStrings::CodePageBlockReader(TStream& Stream, uint32_t cp, bool bBytesAsText) {
  FAddToStringList = true;  // the first block is in the store
  FAddToLastLine = false;
  std::string block;
  std::wstring text;  // both buffers serve every block
  try {
    for (int64_t left = Stream.GetSize() - Stream.GetPosition(); left > 0;
         left = Stream.GetSize() - Stream.GetPosition()) {
      const int64_t at = Stream.GetPosition();
      ReadBlock(Stream, block, std::min(kBlockSize, left));
      if (Stream.GetPosition() < Stream.GetSize()) TrimBlockEnd(Stream, block, bBytesAsText ? 0 : cp);
      if (bBytesAsText || ParsesBytes(cp)) {
        FAddToLastLine = true;
        TParseMode mode;
        mode.StreamPos = at;
        mode.Separators = false;
        ParseBytes(block.data(), block.size(), bBytesAsText ? 0 : cp, mode);
        continue;
      }
      if (bBytesAsText) {
        text = BinaryToString(block, -1);
      } else if (!Decode(block, cp, text)) {
        AnsiInto(block.data(), block.size(), text);
      }
      FAddToLastLine = true;
      TParseMode mode;
      mode.StreamPos = at;
      mode.Separators = false;
      ParseText(text.data(), text.size(), mode);
    }
  } catch (...) {
    FAddToStringList = FAddToLastLine = false;
    throw;
  }
  FAddToStringList = FAddToLastLine = false;
}

void TQvMemoStrings::RawBlockReader(TStream& Stream) {
  FAddToStringList = true;
  FAddToLastLine = false;
  const bool binary = FMemo && FMemo->GetBinaryMode();
  std::string block;
  std::wstring text;  // both buffers serve every block
  try {
    for (int64_t left = Stream.GetSize() - Stream.GetPosition(); left > 0;
         left = Stream.GetSize() - Stream.GetPosition()) {
      const int64_t at = Stream.GetPosition();
      ReadBlock(Stream, block, std::min(kBlockSize, left));
      if (binary) {
        AddQuickLine(BinaryToString(block, -1), false);  // a new logical line per block
        continue;
      }
      if (Stream.GetPosition() < Stream.GetSize()) TrimBlockEnd(Stream, block, GetACP());
      FAddToLastLine = true;
      if (ParsesBytes(GetACP())) {
        TParseMode mode;
        mode.ProgressAlways = true;
        mode.Separators = false;
        mode.StreamPos = at;
        ParseBytes(block.data(), block.size(), GetACP(), mode);
        continue;
      }
      AnsiInto(block.data(), block.size(), text);
      ParsePiece(text, at, false);
    }
  } catch (...) {
    FAddToStringList = FAddToLastLine = false;
    throw;
  }
  FAddToStringList = FAddToLastLine = false;
}

void TQvMemoStrings::Utf16BlockReader(TStream& Stream, bool bBigEndian) {
  FAddToStringList = FAddToLastLine = false;
  std::string block;
  std::wstring text;
  bool first = true;
  try {
    for (int64_t left = Stream.GetSize() - Stream.GetPosition(); left > 0;
         left = Stream.GetSize() - Stream.GetPosition()) {
      const int64_t at = Stream.GetPosition();
      ReadBlock(Stream, block, std::min(kBlockSize, left));
      DecodeFromCodePage(block.data(), block.size(), text, bBigEndian ? cpUTF16BE : cpUTF16LE);
      if (bBigEndian) FCodePage = cpUTF16BE;
      if (Stream.GetPosition() < Stream.GetSize() && (first || block.size() > 2) && !text.empty()) {
        const wchar_t last = text.back();
        if (last == L'\r' || (last >= 0xD800 && last <= 0xDBFF)) {
          text.pop_back();
          Stream.Seek(-2 - static_cast<int64_t>(block.size() & 1), soCurrent);
        } else if (block.size() & 1) {
          Stream.Seek(-1, soCurrent);  // the odd byte belongs to the next unit
        }
      }
      size_t skip = 0;
      if (first)
        while (skip < text.size() && (text[skip] == 0xFEFF || text[skip] == 0xFFFE)) ++skip;
      TParseMode mode;
      mode.ProgressAlways = true;
      mode.StreamPos = at;
      mode.Separators = false;
      ParseText(text.data() + skip, text.size() - skip, mode);
      FAddToStringList = true;
      FAddToLastLine = true;
      first = false;
    }
  } catch (...) {
    FAddToStringList = FAddToLastLine = false;
    throw;
  }
  FAddToStringList = FAddToLastLine = false;
}

// =================================================================================================
// The two paths of LoadFromStream

void TQvMemoStrings::LoadUtf16(TStream& Stream, bool bMarkRead, bool bBigEndian) {
  FCodePage = cpUTF16LE;
  const bool binary = FMemo && FMemo->GetBinaryMode();
  if (binary) {
    // Binary rows show the bytes themselves, the mark's included.
    if (bMarkRead) {
      Stream.Seek(-2, soCurrent);
      FSize += 2;
      if (FMemo) FMemo->SetUseBOM(true);
    }
    std::string block;
    for (int64_t left = Stream.GetSize() - Stream.GetPosition(); left > 0;
         left = Stream.GetSize() - Stream.GetPosition()) {
      ReadBlock(Stream, block, std::min(kBlockSize, left));
      AddQuickLine(BinaryToString(block, -1), false);
    }
    return;
  }
  if (FSaveUnicode) {
    uint8_t mark[2] = {0, 0};
    const int64_t got = Stream.Read(mark, 2);
    const bool le = got == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    const bool be = got == 2 && mark[0] == 0xFE && mark[1] == 0xFF;
    if (le || be) {
      FSize -= 2;
      bBigEndian = be;
      if (FMemo) FMemo->SetUseBOM(true);
    } else {
      Stream.Seek(-got, soCurrent);
    }
  } else if (FMemo) {
    FMemo->SetUseBOM(true);
  }
  if (FSize > kBlockSize) {
    Utf16BlockReader(Stream, bBigEndian);
    return;
  }
  std::string block;
  ReadBlock(Stream, block, std::max<int64_t>(FSize, 0));
  std::wstring text;
  DecodeFromCodePage(block.data(), block.size(), text, bBigEndian ? cpUTF16BE : cpUTF16LE);
  if (bBigEndian) FCodePage = cpUTF16BE;
  size_t skip = 0;
  while (skip < text.size() && (text[skip] == 0xFEFF || text[skip] == 0xFFFE)) ++skip;
  ParseFirst(text.substr(skip));
}

void TQvMemoStrings::DecodeFirstBlock(TStream& Stream, std::string& Block, uint32_t cp, bool bBytesAsText) {
  const bool more = FSize > kBlockSize;
  if (more) TrimBlockEnd(Stream, Block, bBytesAsText ? 0 : cp);
  if (bBytesAsText || ParsesBytes(cp)) {
    // ASCII and Latin-1 lines go into the rows without a UTF-16 step.
    FCodePage = cp;
    ParseFirstBytes(Block, bBytesAsText ? 0 : cp);
    if (more) CodePageBlockReader(Stream, cp, bBytesAsText);
    return;
  }
  std::wstring text;
  if (bBytesAsText) {
    text = BinaryToString(Block, -1);
  } else if (!Decode(Block, cp, text) && !Block.empty()) {
    // Nothing came out in that code page: the bytes are shown as ANSI text, and the document
    // says so, so that saving does not write ANSI text back as another encoding.
    FCodePage = GetACP();
    ParseFirst(AnsiToString(Block.data(), Block.size()));
    if (more) RawBlockReader(Stream);
    return;
  }
  FCodePage = cp;
  ParseFirst(text);
  if (more) CodePageBlockReader(Stream, cp, bBytesAsText);
}

void TQvMemoStrings::LoadAnsiFirstBlock(TStream& Stream, std::string& Block) {
  FCodePage = GetACP();
  if (FSize > kBlockSize) TrimBlockEnd(Stream, Block, FCodePage);
  if (ParsesBytes(FCodePage))
    ParseFirstBytes(Block, FCodePage);
  else
    ParseFirst(AnsiToString(Block.data(), Block.size()));
  if (FSize > kBlockSize) RawBlockReader(Stream);
}

void TQvMemoStrings::ReadFirstBlock(TStream& Stream, std::string& Block) {
  ReadBlock(Stream, Block, std::min(FSize, kBlockSize));
  if (FSize > kBlockSize && !(FMemo && FMemo->GetBinaryMode())) {
    // The first block ends before its last run of non-ASCII bytes and line breaks, so that it
    // neither cuts a character nor separates a CR from its LF.
    size_t pos = Block.size();
    while (pos > 0 && static_cast<uint8_t>(Block[pos - 1]) >= 0x80) --pos;
    while (pos > 0 && (Block[pos - 1] == '\r' || Block[pos - 1] == '\n')) --pos;
    if (pos > 0) {
      Stream.Seek(-static_cast<int64_t>(Block.size() - pos), soCurrent);
      Block.resize(pos);
    }
  }
}

void TQvMemoStrings::Load8Bit(TStream& Stream) {
  const bool binary = FMemo && FMemo->GetBinaryMode();
  const int64_t start = Stream.GetPosition();
  std::string block;
  ReadFirstBlock(Stream, block);
  const uint32_t ansi = GetACP();
  if (binary) {
    AddQuickLine(BinaryToString(block, -1), false);
    if (FSize > kBlockSize) RawBlockReader(Stream);
    return;
  }
  const bool utf8Mark = block.size() >= 3 && static_cast<uint8_t>(block[0]) == 0xEF &&
                        static_cast<uint8_t>(block[1]) == 0xBB && static_cast<uint8_t>(block[2]) == 0xBF;
  if (FSaveUTF || utf8Mark) {
    if (utf8Mark) {
      block.erase(0, 3);
      if (FMemo) FMemo->SetUseBOM(true);
    }
    DecodeFirstBlock(Stream, block, cpUTF8, false);
    return;
  }
  if (FSaveCodePage) {
    if (FCodePage == ansi) {
      LoadAnsiFirstBlock(Stream, block);
    } else {
      DecodeFirstBlock(Stream, block, FCodePage, FMemo && FMemo->GetIsASCII());
    }
    return;
  }
  const unsigned defaultCp = FMemo ? FMemo->GetDefaultEncoding() : ansi;
  if (FCodePage == cpDetect && FMemo && (FMemo->GetDetectUTF8() || FMemo->GetDetectAll())) {
    DetectAndLoad(Stream, block, start);
    return;
  }
  if (defaultCp == ansi) {
    LoadAnsiFirstBlock(Stream, block);
  } else {
    DecodeFirstBlock(Stream, block, defaultCp, false);
  }
}

bool TQvMemoStrings::Decode(const std::string& Block, uint32_t cp, std::wstring& Text) const {
  if (cp != cpUTF8 || !FStrictUtf8) return DecodeFromCodePage(Block.data(), Block.size(), Text, cp);
  if (!DecodeUtf8Strictly(Block.data(), Block.size(), Text)) throw TNotUtf8();
  return !Text.empty();
}

void TQvMemoStrings::DetectAndLoad(TStream& Stream, std::string& Block, int64_t Start) {
  const unsigned defaultCp = FMemo->GetDefaultEncoding();
  const bool detectAll = FMemo->GetDetectAll();
  bool pureAscii = false;
  bool utf8 = IsUTF8String(Block, pureAscii);
  if (utf8) {
    // The test reads only the start of the document. Should bytes further on not be UTF-8,
    // decoding them would put U+FFFD in their place, and saving would change the file without
    // any edit; the whole document is then read as one that failed the test.
    FStrictUtf8 = true;
    try {
      DecodeFirstBlock(Stream, Block, cpUTF8, false);
      FStrictUtf8 = false;
      return;
    } catch (const TNotUtf8&) {
      FStrictUtf8 = false;
    } catch (...) {
      FStrictUtf8 = false;
      throw;
    }
    ClearQuick();
    ResetTotals();
    FInString = false;
    Stream.Seek(Start, soBeginning);
    ReadFirstBlock(Stream, Block);
    utf8 = pureAscii = false;
    FLoadResult = TLoadResult::lrUtf8Fallback;
  }
  uint32_t cp = defaultCp;
  TStringList candidates;
  if (!utf8 && detectAll)
    cp = static_cast<uint32_t>(
        CharsetMap::DetectCodePage(Block.data(), Block.size(), candidates, static_cast<int>(defaultCp)));
  // A declared UTF-8 is believed only for text that UTF-8 and ASCII read alike.
  auto declared = [&](uint32_t fallback) {
    const int xml = FMemo->GetCodePageXML();
    if (xml < 0) return fallback;
    return (xml == static_cast<int>(cpUTF8) && !pureAscii) ? defaultCp : static_cast<uint32_t>(xml);
  };
  // After a failed UTF-8 read the fallback must not be UTF-8 again.
  const bool fallback = FLoadResult == TLoadResult::lrUtf8Fallback;
  auto notUtf8 = [&](uint32_t c) { return fallback && c == cpUTF8 ? static_cast<uint32_t>(GetACP()) : c; };
  if (cp == cpUTF8 && !fallback) {
    DecodeFirstBlock(Stream, Block, cpUTF8, false);
  } else if (detectAll) {
    cp = notUtf8(declared(notUtf8(cp)));
    if (FOnDetectCP) FOnDetectCP(nullptr, cp, candidates, FMemo->GetFilePath());
    DecodeFirstBlock(Stream, Block, cp, false);
  } else {
    cp = notUtf8(declared(defaultCp));
    if (cp == GetACP())
      LoadAnsiFirstBlock(Stream, Block);
    else
      DecodeFirstBlock(Stream, Block, cp, false);
    // Bytes that are not UTF-8 took the default code page on trust: the window says so, so
    // that a text in another code page is not taken for what it shows.
    if (!pureAscii && FMemo->GetCodePageXML() < 0) FUndetectedCodePage = FCodePage;
  }
}

// =================================================================================================
// Entry points

void TQvMemoStrings::LoadFromStream(TStream& Stream) {
  FInString = false;
  FLoadResult = TLoadResult::lrLoaded;
  FUndetectedCodePage = 0;
  BeginUpdate();
  FInLoad = true;
  ResetTotals();
  bool progress = false;
  auto finish = [&] {
    FCurrentStreamPos = Stream.GetSize();
    if (progress) FOnProgress(-1, 0);
    FInLoad = false;
    FAddToStringList = FAddToLastLine = false;
    EndUpdate();
  };
  try {
    ClearQuick();
    FSize = Stream.GetSize() - Stream.GetPosition();
    if (FSize < 0) throw Exception(L"Invalid AnsiString header read from the stream");
    if (FSize == 0) {
      FCodePage = FMemo ? FMemo->GetDefaultEncoding() : GetACP();
    } else {
      // Most of a large load is the system giving the rows' fresh pages: a helper touches the
      // pool's next chunks beside the parser, and ends with this scope however the load ends.
      TFillAhead ahead(FRows.Memory(), static_cast<size_t>(FSize));
      progress = static_cast<bool>(FOnProgress) && FSize > 100000;
      if (progress) FOnProgress(0, FSize);
      if (FMemo) FMemo->SetUseBOM(false);
      uint8_t mark[2] = {0, 0};
      int64_t got = 0;
      if (!FSaveUnicode) {
        got = Stream.Read(mark, 2);
        FSize -= 2;
      }
      const bool le = got == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
      const bool be = got == 2 && mark[0] == 0xFE && mark[1] == 0xFF;
      if (FSaveUnicode || le || be) {
        LoadUtf16(Stream, le || be, be);
      } else {
        Stream.Seek(-got, soCurrent);
        FSize += 2;
        Load8Bit(Stream);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// While rows are read the editor must not react to each change; its handlers are detached and
// re-attached however the reading ends.
void TQvMemoStrings::DetachHostEvents() {
  if (!FMemo) return;
  FMemo->DetachLinesOnChange();
  FMemo->DetachFontOnChange();
}

void TQvMemoStrings::AttachHostEvents(bool bEndOpening) {
  if (!FMemo) return;
  FMemo->AttachFontOnChange();
  FMemo->AttachLinesOnChange();
  if (bEndOpening) FMemo->SetOpeningFile(false);
}

TLoadResult TQvMemoStrings::LoadFromFile(const std::wstring& FileName, bool bClearUndo, TStream* AStream) {
  if (!AStream && !FileExists(FileName)) return TLoadResult::lrNone;
  FCurrentStreamPos = 0;
  FFileName = FileName;
  FIllegalControlCodes = false;
  DetachHostEvents();
  auto restore = [&] { AttachHostEvents(true); };
  try {
    if (FMemo) {
      FMemo->ClearSelection(true);
      if (bClearUndo) FMemo->ClearUndoList();
      FMemo->SetCaretFields(0, 0);
      FMemo->SetLetRefresh(false);
      FMemo->SetOpeningFile(true);
      FUseBOM = FMemo->GetUseBOM();
    }
    FSaveUnicode = FSaveUTF = FSaveCodePage = false;
    if (FCodePage == cpUTF16LE)
      FSaveUnicode = true;
    else if (FCodePage == cpUTF8)
      FSaveUTF = true;
    else if (FCodePage != cpDetect)
      FSaveCodePage = true;
    if (AStream) {
      LoadFromStream(*AStream);
    } else {
      TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
      LoadFromStream(file);
    }
    if (FMemo && FMemo->GetBinaryMode()) {
      TMonitorGuard guard(FLock);
      for (int i = 0; i < RowCount(); ++i) SetRowWrapped(i, false);
    }
    if (FMemo) FMemo->SetCaretFields(0, 0);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  if (FMemo) {
    FMemo->SetLetRefresh(true);
    FMemo->LinesChanged(false, true, true);
  }
  return FLoadResult;
}

void TQvMemoStrings::AppendTail() {
  if (!FileExists(FFileName)) return;
  FIllegalControlCodes = false;
  DetachHostEvents();
  auto restore = [&] { AttachHostEvents(false); };
  try {
    TFileStream file(FFileName, fmOpenRead | fmShareDenyNone);
    file.Seek(FCurrentStreamPos, soBeginning);
    FAddToLastLine = RowCount() > 0 && Row(RowCount() - 1).empty();
    BeginUpdate();
    try {
      FSize = file.GetSize() - file.GetPosition();
      std::string bytes;
      ReadBlock(file, bytes, std::max<int64_t>(FSize, 0));
      std::wstring text;
      if (FSaveUnicode || FCodePage == cpUTF16LE || FCodePage == cpUTF16BE) {
        DecodeFromCodePage(bytes.data(), bytes.size(), text, FCodePage == cpUTF16BE ? cpUTF16BE : cpUTF16LE);
      } else if (FSaveUTF || FCodePage == cpUTF8) {
        if (!DecodeFromCodePage(bytes.data(), bytes.size(), text, cpUTF8)) text = AnsiToString(bytes.data(), bytes.size());
      } else if (FCodePage != GetACP()) {
        if (FMemo && FMemo->GetIsASCII())
          text = BinaryToString(bytes, -1);
        else
          DecodeFromCodePage(bytes.data(), bytes.size(), text, FCodePage);
      } else {
        text = AnsiToString(bytes.data(), bytes.size());
      }
      ResetTotals();
      // The tail's breaks alone must not retype the rows already read: when they differ, the
      // document keeps every line's own break.
      const TSysTextType before = FSysTextType;
      const bool hadBreaks = RowCount() > 1;
      TParseMode mode;
      mode.Append = true;
      mode.KeepForMonitor = true;
      mode.Separators = false;
      const bool keep = FAddToStringList;
      FAddToStringList = true;  // new text goes after the rows already there
      try {
        ParseText(text.data(), text.size(), mode);
      } catch (...) {
        FAddToStringList = keep;
        throw;
      }
      FAddToStringList = keep;
      if (hadBreaks && FSysTextType != before) {
        static const TSysTextType mixed[] = {sttMixedWindows, sttMixedUnix, sttMixedMac,
                                             sttMixedWindows, sttMixedUnix, sttMixedMac};
        FSysTextType = mixed[before];
      }
    } catch (...) {
      FCurrentStreamPos = file.GetSize();
      FAddToLastLine = false;
      EndUpdate();
      throw;
    }
    FCurrentStreamPos = file.GetSize();
    FAddToLastLine = false;
    EndUpdate();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}
