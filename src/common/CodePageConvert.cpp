// The catalogue's own conversions: the UTF-16 forms, and GB18030, HZ and ISO-2022-KR built on
// the system's GBK and Unified Hangul Code tables.
#include "common/CodePageConvert.h"
#include "common/CodePageBytes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "common/CodePageCatalog.h"
#include "platform/Win.h"

namespace codepage {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr char kUnmappable = '?';

bool IsHighSurrogate(wchar_t C) {
  return C >= 0xD800 && C <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t C) {
  return C >= 0xDC00 && C <= 0xDFFF;
}

// ---- Double-byte tables of the system ----------------------------------------------------------

// The two-byte codes of a system code page of the GBK family (lead bytes 0x81 to 0xFE, trail
// bytes 0x40 to 0xFE), both ways. The system is asked once per code; the first code of a
// character is its code when encoding.
class TDoubleByteTable {
 public:
  static constexpr unsigned kLeadFirst = 0x81, kLeadLast = 0xFE;
  static constexpr unsigned kTrailFirst = 0x40, kTrailLast = 0xFE;

  explicit TDoubleByteTable(unsigned CodePage)
      : FDecode((kLeadLast - kLeadFirst + 1) * kTrails, 0), FEncode(0x10000, 0) {
    CPINFO info;
    if (!GetCPInfo(CodePage, &info) || info.MaxCharSize != 2) return;
    for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead)
      for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        wchar_t out[2];
        if (MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, pair, 2, out, 2) != 1) continue;
        const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        FDecode[Slot(code)] = out[0];
        if (FEncode[out[0]] == 0) FEncode[out[0]] = code;
        FEmpty = false;
      }
  }

  bool Empty() const { return FEmpty; }
  // The character of a two-byte code; 0 when the code has none.
  wchar_t Decode(unsigned Lead, unsigned Trail) const {
    if (Lead < kLeadFirst || Lead > kLeadLast || Trail < kTrailFirst || Trail > kTrailLast) return 0;
    return FDecode[Slot(static_cast<uint16_t>(Lead << 8 | Trail))];
  }
  // The two-byte code of a character (lead byte high); 0 when it has none.
  uint16_t Encode(wchar_t C) const { return FEncode[C]; }
  // Code now stands for C; the character it stood for before loses its code.
  void Assign(uint16_t Code, wchar_t C) {
    const wchar_t old = FDecode[Slot(Code)];
    if (old != 0 && FEncode[old] == Code) FEncode[old] = 0;
    FDecode[Slot(Code)] = C;
    FEncode[C] = Code;
  }

 private:
  static constexpr unsigned kTrails = kTrailLast - kTrailFirst + 1;
  static size_t Slot(uint16_t Code) {
    return ((Code >> 8) - kLeadFirst) * kTrails + ((Code & 0xFF) - kTrailFirst);
  }

  std::vector<wchar_t> FDecode;
  std::vector<uint16_t> FEncode;
  bool FEmpty = true;
};

const TDoubleByteTable& GbkTable() {
  static const TDoubleByteTable table(cpChineseSimplified);
  return table;
}

const TDoubleByteTable& UhcTable() {
  static const TDoubleByteTable table(cpKorean);
  return table;
}

// ---- GB18030 -------------------------------------------------------------------------------------

// The four-byte codes of the Basic Multilingual Plane, by the standard's rule: every character
// without a one- or two-byte code, in code-point order, takes the next four-byte code. Each row
// gives the first character of a run and the linear index of its code; a run ends where the
// next row begins (the last one at kGbBmpCodes). Surrogates take no code.
struct TGbRange {
  uint16_t First;
  uint16_t Index;
};
const TGbRange kGbRanges[] = {
    {0x0080, 0},     {0x00A5, 36},    {0x00A9, 38},    {0x00B2, 45},    {0x00B8, 50},    {0x00D8, 81},
    {0x00E2, 89},    {0x00EB, 95},    {0x00EE, 96},    {0x00F4, 100},   {0x00F8, 103},   {0x00FB, 104},
    {0x00FD, 105},   {0x0102, 109},   {0x0114, 126},   {0x011C, 133},   {0x012C, 148},   {0x0145, 172},
    {0x0149, 175},   {0x014E, 179},   {0x016C, 208},   {0x01CF, 306},   {0x01D1, 307},   {0x01D3, 308},
    {0x01D5, 309},   {0x01D7, 310},   {0x01D9, 311},   {0x01DB, 312},   {0x01DD, 313},   {0x01FA, 341},
    {0x0252, 428},   {0x0262, 443},   {0x02C8, 544},   {0x02CC, 545},   {0x02DA, 558},   {0x03A2, 741},
    {0x03AA, 742},   {0x03C2, 749},   {0x03CA, 750},   {0x0402, 805},   {0x0450, 819},   {0x0452, 820},
    {0x2011, 7922},  {0x2017, 7924},  {0x201A, 7925},  {0x201E, 7927},  {0x2027, 7934},  {0x2031, 7943},
    {0x2034, 7944},  {0x2036, 7945},  {0x203C, 7950},  {0x20AD, 8062},  {0x2104, 8148},  {0x2106, 8149},
    {0x210A, 8152},  {0x2117, 8164},  {0x2122, 8174},  {0x216C, 8236},  {0x217A, 8240},  {0x2194, 8262},
    {0x219A, 8264},  {0x2209, 8374},  {0x2210, 8380},  {0x2212, 8381},  {0x2216, 8384},  {0x221B, 8388},
    {0x2221, 8390},  {0x2224, 8392},  {0x2226, 8393},  {0x222C, 8394},  {0x222F, 8396},  {0x2238, 8401},
    {0x223E, 8406},  {0x2249, 8416},  {0x224D, 8419},  {0x2253, 8424},  {0x2262, 8437},  {0x2268, 8439},
    {0x2270, 8445},  {0x2296, 8482},  {0x229A, 8485},  {0x22A6, 8496},  {0x22C0, 8521},  {0x2313, 8603},
    {0x246A, 8936},  {0x249C, 8946},  {0x254C, 9046},  {0x2574, 9050},  {0x2590, 9063},  {0x2596, 9066},
    {0x25A2, 9076},  {0x25B4, 9092},  {0x25BE, 9100},  {0x25C8, 9108},  {0x25CC, 9111},  {0x25D0, 9113},
    {0x25E6, 9131},  {0x2607, 9162},  {0x260A, 9164},  {0x2641, 9218},  {0x2643, 9219},  {0x2E82, 11329},
    {0x2E85, 11331}, {0x2E89, 11334}, {0x2E8D, 11336}, {0x2E98, 11346}, {0x2EA8, 11361}, {0x2EAB, 11363},
    {0x2EAF, 11366}, {0x2EB4, 11370}, {0x2EB8, 11372}, {0x2EBC, 11375}, {0x2ECB, 11389}, {0x2FFC, 11682},
    {0x3004, 11686}, {0x3018, 11687}, {0x301F, 11692}, {0x302A, 11694}, {0x303F, 11714}, {0x3094, 11716},
    {0x309F, 11723}, {0x30F7, 11725}, {0x30FF, 11730}, {0x312A, 11736}, {0x322A, 11982}, {0x3232, 11989},
    {0x32A4, 12102}, {0x3390, 12336}, {0x339F, 12348}, {0x33A2, 12350}, {0x33C5, 12384}, {0x33CF, 12393},
    {0x33D3, 12395}, {0x33D6, 12397}, {0x3448, 12510}, {0x3474, 12553}, {0x359F, 12851}, {0x360F, 12962},
    {0x361B, 12973}, {0x3919, 13738}, {0x396F, 13823}, {0x39D1, 13919}, {0x39E0, 13933}, {0x3A74, 14080},
    {0x3B4F, 14298}, {0x3C6F, 14585}, {0x3CE1, 14698}, {0x4057, 15583}, {0x4160, 15847}, {0x4338, 16318},
    {0x43AD, 16434}, {0x43B2, 16438}, {0x43DE, 16481}, {0x44D7, 16729}, {0x464D, 17102}, {0x4662, 17122},
    {0x4724, 17315}, {0x472A, 17320}, {0x477D, 17402}, {0x478E, 17418}, {0x4948, 17859}, {0x497B, 17909},
    {0x497E, 17911}, {0x4984, 17915}, {0x4987, 17916}, {0x499C, 17936}, {0x49A0, 17939}, {0x49B8, 17961},
    {0x4C78, 18664}, {0x4CA4, 18703}, {0x4D1A, 18814}, {0x4DAF, 18962}, {0x9FA6, 19043}, {0xE76C, 33469},
    {0xE7C8, 33470}, {0xE7E7, 33471}, {0xE815, 33484}, {0xE819, 33485}, {0xE81F, 33490}, {0xE827, 33497},
    {0xE82D, 33501}, {0xE833, 33505}, {0xE83C, 33513}, {0xE844, 33520}, {0xE856, 33536}, {0xE865, 33550},
    {0xF92D, 37845}, {0xF97A, 37921}, {0xF996, 37948}, {0xF9E8, 38029}, {0xF9F2, 38038}, {0xFA10, 38064},
    {0xFA12, 38065}, {0xFA15, 38066}, {0xFA19, 38069}, {0xFA22, 38075}, {0xFA25, 38076}, {0xFA2A, 38078},
    {0xFE32, 39108}, {0xFE45, 39109}, {0xFE53, 39113}, {0xFE58, 39114}, {0xFE67, 39115}, {0xFE6C, 39116},
    {0xFF5F, 39265}, {0xFFE6, 39394},
};
constexpr uint32_t kGbBmpCodes = 39420;
// Linear index of 90 30 81 30, the code of U+10000; the supplementary planes follow in order.
constexpr uint32_t kGbSupplementaryIndex = 189000;

// The two-byte codes whose character in GB18030 differs from GBK's: the euro sign and the
// characters GBK left to the private use area, then the later editions' reassignments (A8BC in
// 2005; the vertical forms and eight ideographs in 2022). Where the new character had a
// four-byte code, the private-use character it displaces takes that code, so every character
// keeps exactly one code. The codes GBK left to private use that no edition reassigns (FE51 and
// five others) stay private use.
struct TGbReassigned {
  uint16_t Code;
  uint16_t Char;
};
const TGbReassigned kGbReassigned[] = {
    {0xA2E3, 0x20AC}, {0xA6D9, 0xFE10}, {0xA6DA, 0xFE12}, {0xA6DB, 0xFE11}, {0xA6DC, 0xFE13},
    {0xA6DD, 0xFE14}, {0xA6DE, 0xFE15}, {0xA6DF, 0xFE16}, {0xA6EC, 0xFE17}, {0xA6ED, 0xFE18},
    {0xA6F3, 0xFE19}, {0xA8BC, 0x1E3F}, {0xA8BF, 0x01F9}, {0xA989, 0x303E}, {0xA98A, 0x2FF0},
    {0xA98B, 0x2FF1}, {0xA98C, 0x2FF2}, {0xA98D, 0x2FF3}, {0xA98E, 0x2FF4}, {0xA98F, 0x2FF5},
    {0xA990, 0x2FF6}, {0xA991, 0x2FF7}, {0xA992, 0x2FF8}, {0xA993, 0x2FF9}, {0xA994, 0x2FFA},
    {0xA995, 0x2FFB}, {0xFE50, 0x2E81}, {0xFE54, 0x2E84}, {0xFE55, 0x3473}, {0xFE56, 0x3447},
    {0xFE57, 0x2E88}, {0xFE58, 0x2E8B}, {0xFE59, 0x9FB4}, {0xFE5A, 0x359E}, {0xFE5B, 0x361A},
    {0xFE5C, 0x360E}, {0xFE5D, 0x2E8C}, {0xFE5E, 0x2E97}, {0xFE5F, 0x396E}, {0xFE60, 0x3918},
    {0xFE61, 0x9FB5}, {0xFE62, 0x39CF}, {0xFE63, 0x39DF}, {0xFE64, 0x3A73}, {0xFE65, 0x39D0},
    {0xFE66, 0x9FB6}, {0xFE67, 0x9FB7}, {0xFE68, 0x3B4E}, {0xFE69, 0x3C6E}, {0xFE6A, 0x3CE0},
    {0xFE6B, 0x2EA7}, {0xFE6D, 0x9FB8}, {0xFE6E, 0x2EAA}, {0xFE6F, 0x4056}, {0xFE70, 0x415F},
    {0xFE71, 0x2EAE}, {0xFE72, 0x4337}, {0xFE73, 0x2EB3}, {0xFE74, 0x2EB6}, {0xFE75, 0x2EB7},
    {0xFE77, 0x43B1}, {0xFE78, 0x43AC}, {0xFE79, 0x2EBB}, {0xFE7A, 0x43DD}, {0xFE7B, 0x44D6},
    {0xFE7C, 0x4661}, {0xFE7D, 0x464C}, {0xFE7E, 0x9FB9}, {0xFE80, 0x4723}, {0xFE81, 0x4729},
    {0xFE82, 0x477C}, {0xFE83, 0x478D}, {0xFE84, 0x2ECA}, {0xFE85, 0x4947}, {0xFE86, 0x497A},
    {0xFE87, 0x497D}, {0xFE88, 0x4982}, {0xFE89, 0x4983}, {0xFE8A, 0x4985}, {0xFE8B, 0x4986},
    {0xFE8C, 0x499F}, {0xFE8D, 0x499B}, {0xFE8E, 0x49B7}, {0xFE8F, 0x49B6}, {0xFE90, 0x9FBA},
    {0xFE92, 0x4CA3}, {0xFE93, 0x4C9F}, {0xFE94, 0x4CA0}, {0xFE95, 0x4CA1}, {0xFE96, 0x4C77},
    {0xFE97, 0x4CA2}, {0xFE98, 0x4D13}, {0xFE99, 0x4D14}, {0xFE9A, 0x4D15}, {0xFE9B, 0x4D16},
    {0xFE9C, 0x4D17}, {0xFE9D, 0x4D18}, {0xFE9E, 0x4D19}, {0xFE9F, 0x4DAE}, {0xFEA0, 0x9FBB},
};

// Linear index of a four-byte code, its bytes already checked.
uint32_t LinearIndex(const uint8_t* P) {
  return (((static_cast<uint32_t>(P[0]) - 0x81) * 10 + (P[1] - 0x30)) * 126 + (P[2] - 0x81)) * 10 +
         (P[3] - 0x30);
}

void AppendFourByteCode(uint32_t Index, std::string& Out) {
  char code[4];
  code[3] = static_cast<char>(0x30 + Index % 10);
  Index /= 10;
  code[2] = static_cast<char>(0x81 + Index % 126);
  Index /= 126;
  code[1] = static_cast<char>(0x30 + Index % 10);
  code[0] = static_cast<char>(0x81 + Index / 10);
  Out.append(code, 4);
}

// The character of a BMP four-byte index (below kGbBmpCodes) by the ranges.
wchar_t RangeChar(uint32_t Index) {
  const auto next = std::upper_bound(std::begin(kGbRanges), std::end(kGbRanges), Index,
                                     [](uint32_t i, const TGbRange& r) { return i < r.Index; });
  const TGbRange& range = *std::prev(next);
  return static_cast<wchar_t>(range.First + (Index - range.Index));
}

// The four-byte index of a BMP character by the ranges; false when the ranges do not hold it.
bool RangeIndex(wchar_t C, uint32_t& Index) {
  const auto next = std::upper_bound(std::begin(kGbRanges), std::end(kGbRanges), C,
                                     [](wchar_t c, const TGbRange& r) { return c < r.First; });
  if (next == std::begin(kGbRanges)) return false;
  const TGbRange& range = *std::prev(next);
  const uint32_t end = next == std::end(kGbRanges) ? kGbBmpCodes : next->Index;
  const uint32_t offset = static_cast<uint32_t>(C) - range.First;
  if (offset >= end - range.Index) return false;
  Index = range.Index + offset;
  return true;
}

class TGb18030 {
 public:
  TGb18030() : FTable(GbkTable()) {
    if (FTable.Empty()) return;
    for (const TGbReassigned& r : kGbReassigned) {
      const wchar_t previous = FTable.Decode(r.Code >> 8, r.Code & 0xFF);
      uint32_t index;
      if (previous != 0 && RangeIndex(static_cast<wchar_t>(r.Char), index))
        FSwapped.emplace_back(static_cast<wchar_t>(r.Char), previous);
      FTable.Assign(r.Code, static_cast<wchar_t>(r.Char));
    }
  }

  bool Usable() const { return !FTable.Empty(); }

  void Decode(const uint8_t* P, size_t Len, std::wstring& Out) const {
    size_t i = 0;
    while (i < Len) {
      const uint8_t b = P[i];
      if (b < 0x80) {
        Out.push_back(b);
        ++i;
        continue;
      }
      if (b == 0x80 || b == 0xFF || i + 1 >= Len) {
        Out.push_back(kReplacement);
        ++i;
        continue;
      }
      const uint8_t b2 = P[i + 1];
      if (b2 >= 0x30 && b2 <= 0x39) {
        if (i + 3 < Len && P[i + 2] >= 0x81 && P[i + 2] <= 0xFE && P[i + 3] >= 0x30 && P[i + 3] <= 0x39) {
          AppendFourByteChar(LinearIndex(P + i), Out);
          i += 4;
        } else {
          Out.push_back(kReplacement);
          ++i;
        }
        continue;
      }
      const wchar_t c = b2 != 0x7F ? FTable.Decode(b, b2) : 0;
      if (c != 0) {
        Out.push_back(c);
        i += 2;
      } else {
        Out.push_back(kReplacement);  // the second byte is read again on its own
        ++i;
      }
    }
  }

  void Encode(const wchar_t* S, size_t Count, std::string& Out) const {
    for (size_t i = 0; i < Count; ++i) {
      const wchar_t c = S[i];
      if (c < 0x80) {
        Out.push_back(static_cast<char>(c));
      } else if (IsHighSurrogate(c) && i + 1 < Count && IsLowSurrogate(S[i + 1])) {
        const uint32_t cp = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (S[i + 1] - 0xDC00);
        AppendFourByteCode(kGbSupplementaryIndex + cp - 0x10000, Out);
        ++i;
      } else if (const uint16_t code = FTable.Encode(c)) {
        Out.push_back(static_cast<char>(code >> 8));
        Out.push_back(static_cast<char>(code & 0xFF));
      } else if (uint32_t index; RangeIndex(StandardOf(c), index)) {
        AppendFourByteCode(index, Out);
      } else {
        Out.push_back(kUnmappable);  // a lone surrogate
      }
    }
  }

 private:
  void AppendFourByteChar(uint32_t Index, std::wstring& Out) const {
    if (Index < kGbBmpCodes) {
      Out.push_back(PrivateOf(RangeChar(Index)));
    } else if (Index >= kGbSupplementaryIndex && Index - kGbSupplementaryIndex < 0x100000) {
      const uint32_t v = Index - kGbSupplementaryIndex;
      Out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
      Out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
    } else {
      Out.push_back(kReplacement);
    }
  }
  // A character that moved to a two-byte code leaves its four-byte code to the private-use
  // character it displaced, and the other way round.
  wchar_t PrivateOf(wchar_t C) const {
    for (const auto& [standard, privateUse] : FSwapped)
      if (standard == C) return privateUse;
    return C;
  }
  wchar_t StandardOf(wchar_t C) const {
    for (const auto& [standard, privateUse] : FSwapped)
      if (privateUse == C) return standard;
    return C;
  }

  TDoubleByteTable FTable;
  std::vector<std::pair<wchar_t, wchar_t>> FSwapped;  // (standard character, private-use character)
};

const TGb18030& Gb18030() {
  static const TGb18030 converter;
  return converter;
}

// ---- HZ and ISO-2022-KR -------------------------------------------------------------------------

// A 7-bit form of the 94 x 94 set of a double-byte table (the codes whose bytes both lie in
// 0xA1..0xFE, written with the high bits cleared), entered from ASCII and left again by switching
// sequences.
struct TSevenBitForm {
  const TDoubleByteTable& Table;
  unsigned LastLead;  // the last first byte of the set, in its 8-bit form
  const char* Enter;
  const char* Leave;
  bool DoubleTilde;  // HZ writes a tilde of the text as "~~"
};

// HZ carries GB2312 proper, rows 0xA1 to 0xF7, so that no first byte of a pair reads as a tilde.
TSevenBitForm HzForm() {
  return {GbkTable(), 0xF7, "~{", "~}", true};
}

// ISO-2022-KR carries KS X 1001 between SO (0x0E) and SI (0x0F), after the designation
// ESC $ ) C.
constexpr char kIso2022KrDesignation[] = "\x1B$)C";
TSevenBitForm Iso2022KrForm() {
  return {UhcTable(), 0xFE, "\x0E", "\x0F", false};
}

uint16_t SevenBitCode(const TSevenBitForm& Form, wchar_t C) {
  const uint16_t code = C >= 0x80 ? Form.Table.Encode(C) : 0;
  const unsigned lead = code >> 8, trail = code & 0xFF;
  return lead >= 0xA1 && lead <= Form.LastLead && trail >= 0xA1 && trail <= 0xFE ? code : 0;
}

bool Is7BitPairByte(uint8_t B) {
  return B >= 0x21 && B <= 0x7E;
}

// One step of reading outside the switching sequences; the bytes read. Inside the set a line end
// leaves it (lines are meant to end in ASCII, and a text that forgets to does not garble the
// lines after it), the space and other controls pass, and two bytes 0x21..0x7E are one
// character. Bytes with the high bit set belong to neither part.
size_t DecodeSevenBit(const TSevenBitForm& Form, const uint8_t* P, size_t Len, bool& InSet,
                      std::wstring& Out) {
  const uint8_t b = P[0];
  if (b >= 0x80) {
    Out.push_back(kReplacement);
    return 1;
  }
  if (!InSet || b < 0x21) {
    if (b == '\r' || b == '\n') InSet = false;
    Out.push_back(b);
    return 1;
  }
  if (b <= (Form.LastLead & 0x7F) && Len > 1 && Is7BitPairByte(P[1])) {
    const wchar_t c = Form.Table.Decode(b | 0x80u, P[1] | 0x80u);
    Out.push_back(c != 0 ? c : kReplacement);
    return 2;
  }
  Out.push_back(kReplacement);
  return 1;
}

// Every call begins and ends in ASCII, so separately converted pieces join.
void EncodeSevenBit(const TSevenBitForm& Form, const wchar_t* S, size_t Count, std::string& Out) {
  bool inSet = false;
  for (size_t i = 0; i < Count; ++i) {
    const wchar_t c = S[i];
    if (const uint16_t code = SevenBitCode(Form, c)) {
      if (!inSet) Out += Form.Enter;
      inSet = true;
      Out.push_back(static_cast<char>((code >> 8) & 0x7F));
      Out.push_back(static_cast<char>(code & 0x7F));
      continue;
    }
    if (inSet) Out += Form.Leave;
    inSet = false;
    if (c >= 0x80) {
      Out.push_back(kUnmappable);
      if (IsHighSurrogate(c) && i + 1 < Count && IsLowSurrogate(S[i + 1])) ++i;
    } else {
      Out.push_back(static_cast<char>(c));
      if (c == L'~' && Form.DoubleTilde) Out.push_back('~');
    }
  }
  if (inSet) Out += Form.Leave;
}

// "~{" enters GB2312, "~}" leaves it; "~~" is a tilde and a tilde before a line feed continues
// the line. Other tildes are kept as text, and "~}" outside GB2312 changes nothing.
void HzDecode(const uint8_t* P, size_t Len, std::wstring& Out) {
  const TSevenBitForm form = HzForm();
  bool gb = false;
  size_t i = 0;
  while (i < Len) {
    if (P[i] == '~' && i + 1 < Len) {
      const uint8_t next = P[i + 1];
      if (next == '}' || (!gb && (next == '{' || next == '~' || next == '\n'))) {
        if (next == '~') Out.push_back(L'~');
        if (next == '{' || next == '}') gb = next == '{';
        i += 2;
        continue;
      }
    }
    i += DecodeSevenBit(form, P + i, Len - i, gb, Out);
  }
}

// The designation is accepted anywhere and not required: a block read from the middle of a file
// lacks it.
void Iso2022KrDecode(const uint8_t* P, size_t Len, std::wstring& Out) {
  const TSevenBitForm form = Iso2022KrForm();
  const std::string_view designation = kIso2022KrDesignation;
  const std::string_view bytes(reinterpret_cast<const char*>(P), Len);
  bool shifted = false;
  size_t i = 0;
  while (i < Len) {
    if (P[i] == designation[0] && bytes.compare(i, designation.size(), designation) == 0) {
      i += designation.size();
    } else if (P[i] == form.Enter[0] || P[i] == form.Leave[0]) {
      shifted = P[i] == form.Enter[0];
      ++i;
    } else {
      i += DecodeSevenBit(form, P + i, Len - i, shifted, Out);
    }
  }
}

// The designation leads the text once, where the text needs the Korean set at all; a text
// without it stays plain ASCII.
void Iso2022KrEncode(const wchar_t* S, size_t Count, std::string& Out) {
  const TSevenBitForm form = Iso2022KrForm();
  if (std::any_of(S, S + Count, [&](wchar_t c) { return SevenBitCode(form, c) != 0; }))
    Out += kIso2022KrDesignation;
  EncodeSevenBit(form, S, Count, Out);
}

}  // namespace

// ---- Entry points --------------------------------------------------------------------------------

bool IsUtf16(int CodePage) {
  return CodePage == cpUtf16LE || CodePage == cpUtf16BE;
}

void Utf16ToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest) {
  const bool bigEndian = CodePage == cpUtf16BE;
  Dest.resize(Len / 2);
  for (size_t i = 0; i < Dest.size(); ++i) {
    const unsigned first = static_cast<uint8_t>(Src[2 * i]), second = static_cast<uint8_t>(Src[2 * i + 1]);
    Dest[i] = static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
}

void Utf16FromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest) {
  const bool bigEndian = CodePage == cpUtf16BE;
  Dest.resize(2 * Count);
  for (size_t i = 0; i < Count; ++i) {
    const unsigned u = static_cast<uint16_t>(Src[i]);
    Dest[2 * i] = static_cast<char>(bigEndian ? u >> 8 : u & 0xFF);
    Dest[2 * i + 1] = static_cast<char>(bigEndian ? u & 0xFF : u >> 8);
  }
}

bool HasOwnConverter(int CodePage) {
  switch (CodePage) {
    case cpGb18030:
      return Gb18030().Usable();
    case cpHz:
      return !GbkTable().Empty();
    case cpIso2022Korean:
      return !UhcTable().Empty();
    default:
      return false;
  }
}

bool OwnToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest) {
  Dest.clear();
  if (!Src || Len == 0 || !HasOwnConverter(CodePage)) return false;
  Dest.reserve(Len);
  const auto* p = reinterpret_cast<const uint8_t*>(Src);
  if (CodePage == cpGb18030)
    Gb18030().Decode(p, Len, Dest);
  else if (CodePage == cpHz)
    HzDecode(p, Len, Dest);
  else
    Iso2022KrDecode(p, Len, Dest);
  return !Dest.empty();
}

bool OwnFromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest) {
  Dest.clear();
  if (!Src || Count == 0 || !HasOwnConverter(CodePage)) return false;
  Dest.reserve(2 * Count);
  if (CodePage == cpGb18030)
    Gb18030().Encode(Src, Count, Dest);
  else if (CodePage == cpHz)
    EncodeSevenBit(HzForm(), Src, Count, Dest);
  else
    Iso2022KrEncode(Src, Count, Dest);
  return !Dest.empty();
}

// ---- Code pages of one byte a character -------------------------------------------------------

namespace {

std::unique_ptr<TByteTable> MakeByteTable(int CodePage) {
  CPINFO info{};
  if (CodePage <= 0 || !GetCPInfo(static_cast<UINT>(CodePage), &info) || info.MaxCharSize != 1) return nullptr;
  auto t = std::make_unique<TByteTable>();
  for (unsigned b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2] = {0, 0};
    if (MultiByteToWideChar(static_cast<UINT>(CodePage), 0, &in, 1, out, 2) != 1) return nullptr;
    // Line breaks, tabs and quotes must be the ASCII bytes the parsers look for.
    if (b < 0x80 && out[0] != static_cast<wchar_t>(b)) return nullptr;
    t->Char[b] = out[0];
    t->Kind[b] = out[0] == static_cast<wchar_t>(b) ? TByteTable::bkSame
                 : out[0] < 0x100                  ? TByteTable::bkLatin1
                                                   : TByteTable::bkWide;
  }
  std::fill(std::begin(t->Encodes), std::end(t->Encodes), false);
  std::fill(std::begin(t->Byte), std::end(t->Byte), uint8_t(0));
  for (unsigned c = 0; c < 256; ++c) {
    const wchar_t in = static_cast<wchar_t>(c);
    char out[4] = {};
    BOOL defaulted = FALSE;
    const int n = WideCharToMultiByte(static_cast<UINT>(CodePage), 0, &in, 1, out, 4, nullptr, &defaulted);
    // Only a byte that decodes back to the code point: a best-fit byte would change the text.
    if (n == 1 && !defaulted && t->Char[static_cast<uint8_t>(out[0])] == in) {
      t->Byte[c] = static_cast<uint8_t>(out[0]);
      t->Encodes[c] = true;
    }
  }
  return t;
}

}  // namespace

const TByteTable* ByteTable(int CodePage) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<TByteTable>> tables;  // null kept too: asked once
  std::lock_guard<std::mutex> hold(lock);
  auto it = tables.find(CodePage);
  if (it == tables.end()) it = tables.emplace(CodePage, MakeByteTable(CodePage)).first;
  return it->second.get();
}

}  // namespace codepage
