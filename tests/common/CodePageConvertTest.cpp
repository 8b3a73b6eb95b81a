// Conversions that must not depend on the system having a table: the UTF-16 forms, EUC-KR and
// GB2312 through their supersets, and the own converters of GB18030, HZ and ISO-2022-KR. The
// expected bytes come from glibc's iconv (GB18030, EUC-KR, GB2312, ISO-2022-KR) and from
// Python's HZ codec, which glibc lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/CharsetMap.h"
#include "common/CodePageCatalog.h"
#include "common/CodePageConvert.h"
#include "common/CodePageBytes.h"
#include "common/unitCharsetMap.h"

namespace {

std::string Bytes(const char* Hex) {
  std::string out;
  for (const char* p = Hex; p[0] && p[1]; p += 2)
    out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
  return out;
}

std::string Hex(const std::string& S) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : S) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::wstring Decode(int CodePage, const std::string& Data) {
  std::wstring text;
  EXPECT_TRUE(CharsetMap::CodePageStringToWideString(Data, text, static_cast<uint16_t>(CodePage)))
      << CodePage << " " << Hex(Data);
  return text;
}

// Text and its bytes in one code page, checked both ways through the catalogue's routines.
struct TKnownBytes {
  int CodePage;
  const wchar_t* Text;
  const char* Hex;
};

void CheckBothWays(const TKnownBytes& c) {
  SCOPED_TRACE(testing::Message() << c.CodePage << " " << c.Hex);
  const std::string bytes = Bytes(c.Hex);
  EXPECT_EQ(Hex(CharsetMap::WideStringToCodePage(c.Text, c.CodePage)), c.Hex);
  EXPECT_EQ(Decode(c.CodePage, bytes), c.Text);
  // The buffer forms, as the loader and the saver call them.
  std::wstring wide(bytes.size(), L'\0');
  const int n = CharsetMap::CodePageToWideBuffer(c.CodePage, bytes.data(), static_cast<int>(bytes.size()),
                                                 wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(std::max(n, 0)));
  EXPECT_EQ(wide, c.Text);
  const std::wstring text = c.Text;
  std::string out(bytes.size(), '\0');
  EXPECT_EQ(CharsetMap::WideBufferToCodePage(c.CodePage, text.data(), static_cast<int>(text.size()),
                                             out.data(), static_cast<int>(out.size())),
            static_cast<int>(bytes.size()));
  EXPECT_EQ(Hex(out), c.Hex);
}

// ---- UTF-16 ------------------------------------------------------------------------------------

TEST(CodePageConvertUtf16, BothByteOrdersBothWays) {
  // A surrogate pair and a lone surrogate travel unchanged: nothing between UTF-16 forms is lost.
  const TKnownBytes cases[] = {
      {1200, L"A\u00E9\u20AC\U0001F600", "4100e900ac203dd800de"},
      {1201, L"A\u00E9\u20AC\U0001F600", "004100e920acd83dde00"},
      {1200, L"x\xD800y", "780000d87900"},
      {1201, L"x\xDC00", "0078dc00"},
  };
  for (const TKnownBytes& c : cases) CheckBothWays(c);

  std::wstring text;
  ASSERT_TRUE(unitCharsetMap::CodePageStringToWideString(Bytes("00410042"), text, 1201));
  EXPECT_EQ(text, L"AB");
  // An odd last byte is left out, as the loader leaves it out of UTF-16 files.
  EXPECT_EQ(Decode(1200, Bytes("410042")), L"A");
}

TEST(CodePageConvertUtf16, NeedsNeitherMLangNorTheSystem) {
  // A catalogue without MLang goes straight to the system converter, which has no UTF-16 table.
  codepage::TCodePageCatalog catalog(codepage::FixedCharsetTable(), 0, 5, false);
  catalog.Init();
  std::string bytes;
  ASSERT_TRUE(catalog.FromWide(1201, L"\u4E2D", 1, bytes));
  EXPECT_EQ(Hex(bytes), "4e2d");
  std::wstring text;
  ASSERT_TRUE(catalog.ToWide(1201, bytes.data(), bytes.size(), text));
  EXPECT_EQ(text, L"\u4E2D");
}

// ---- EUC-KR and GB2312 through their supersets ---------------------------------------------------

TEST(CodePageConvertSuperset, EucKoreanAndGb2312) {
  const TKnownBytes cases[] = {
      {51949, L"\uD55C\uAD6D\uC5B4", "c7d1b1b9beee"},
      {51949, L"a \uD55C", "6120c7d1"},
      {20936, L"\u4E2D\u6587 x", "d6d0cec42078"},
  };
  for (const TKnownBytes& c : cases) CheckBothWays(c);
  // Bytes of the supersets' extensions read as the supersets read them.
  EXPECT_EQ(Decode(51949, Bytes("8c63")), L"\uB620");
  EXPECT_EQ(Decode(20936, Bytes("8140")), L"\u4E02");
}

// ---- GB18030 -------------------------------------------------------------------------------------

TEST(CodePageConvertGb18030, KnownSequences) {
  const TKnownBytes cases[] = {
      {54936, L"\u4E2D\u6587", "d6d0cec4"},  // two-byte, as in GBK
      {54936, L"\u20AC", "a2e3"},            // the euro has no single byte here
      {54936, L"\u0080", "81308130"},        // first four-byte code
      {54936, L"\u00A5", "81308436"},        // inside the ranges
      {54936, L"\uFFFF", "8431a439"},        // last BMP code
      {54936, L"\U0001F600", "9439fc36"},    // supplementary planes, in order
      {54936, L"\U00020000", "95328236"},
      {54936, L"\U0010FFFF", "e3329a35"},
      {54936, L"\u01F9\u1E3F", "a8bfa8bc"},  // codes GBK left to private use
      {54936, L"\uE7C7", "8135f437"},        // and what became of A8BC's old character
      {54936, L"\uFE10", "a6d9"},            // the vertical forms of the 2022 edition
      {54936, L"Abc \u4E2D\u6587 \U0001F600 \u00A5", "41626320d6d0cec4209439fc362081308436"},
  };
  for (const TKnownBytes& c : cases) CheckBothWays(c);
}

TEST(CodePageConvertGb18030, EveryCharacterRoundTrips) {
  // Every BMP character outside the surrogates has exactly one code, and reading it gives the
  // character back: the two-byte table, the ranges and the reassignments leave no gap and no
  // double.
  std::wstring text;
  for (unsigned c = 0x80; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) text.push_back(static_cast<wchar_t>(c));
  std::string bytes;
  ASSERT_TRUE(codepage::OwnFromWide(54936, text.data(), text.size(), bytes));
  EXPECT_EQ(bytes.find('?'), std::string::npos);
  std::wstring back;
  ASSERT_TRUE(codepage::OwnToWide(54936, bytes.data(), bytes.size(), back));
  EXPECT_TRUE(back == text);
}

TEST(CodePageConvertGb18030, DamagedInputNeverFails) {
  const struct {
    const char* Hex;
    const wchar_t* Text;
  } cases[] = {
      {"80", L"\uFFFD"},  // a single byte GB18030 does not have
      {"41ff42", L"A\uFFFDB"},
      {"d6", L"\uFFFD"},  // cut after the first byte
      {"8130813041", L"\u0080A"},
      {"813081", L"\uFFFD0\uFFFD"},  // cut four-byte code: its bytes are read again one by one
      {"8431a530", L"\uFFFD"},       // well formed but beyond the BMP codes
      {"e3329a36", L"\uFFFD"},       // beyond U+10FFFF
      {"d67f41", L"\uFFFD\u007FA"},  // no trail byte 7F
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Hex);
    EXPECT_EQ(Decode(54936, Bytes(c.Hex)), c.Text);
  }
  // A lone surrogate is the one thing GB18030 cannot hold.
  EXPECT_EQ(CharsetMap::WideStringToCodePage(L"a\xD800"
                                             L"b",
                                             54936),
            "a?b");
}

// ---- HZ and ISO-2022-KR --------------------------------------------------------------------------

TEST(CodePageConvertSwitching, KnownSequences) {
  const TKnownBytes cases[] = {
      {52936, L"\u4E2D\u6587", "7e7b56504e447e7d"},                      // ~{VPND~}
      {52936, L"\u4E2Da\u6587\n~", "7e7b56507e7d617e7b4e447e7d0a7e7e"},  // ~{VP~}a~{ND~}\n~~
      {52936, L"Ab \u4E2D\u6587 x~y",
       "416220"
       "7e7b56504e447e7d"
       "20787e7e79"},
      {50225, L"\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8\r\n\uB458\uC9F8 \uC904",
       "1b2429430e475131393e6e0f200e45583d3a462e0f0d0a0e355142300f200e41590f"},
      {50225, L"abc", "616263"},  // no Korean, no designation: plain ASCII stays as it was
  };
  for (const TKnownBytes& c : cases) CheckBothWays(c);
  // Characters outside the 7-bit sets are written as '?', the Korean set left first.
  EXPECT_EQ(CharsetMap::WideStringToCodePage(L"\uD55C", 52936), "?");
  EXPECT_EQ(Hex(CharsetMap::WideStringToCodePage(L"\uD55C\u0E01", 50225)), "1b2429430e47510f3f");
}

TEST(CodePageConvertSwitching, ReadingIsLenient) {
  const struct {
    int CodePage;
    const char* Bytes;
    const wchar_t* Text;
  } cases[] = {
      {52936, "a~\nb", L"ab"},               // a tilde before a line feed continues the line
      {52936, "~{VP\nVP", L"\u4E2D\nVP"},    // a line end closes the GB2312 section
      {52936, "~{VP", L"\u4E2D"},            // unclosed at the end
      {52936, "a~xb~}c", L"a~xbc"},          // unknown escapes keep their tilde
      {52936, "~{V\x80", L"\uFFFD\uFFFD"},   // 8-bit bytes do not belong to HZ
      {50225, "\x0eGQ\x0f", L"\uD55C"},      // a block without the designation
      {50225, "\x0eGQ\nGQ", L"\uD55C\nGQ"},  // a line end shifts back
      {50225, "x\x1b$)Cy", L"xy"},           // the designation anywhere
      {50225, "\x0eG", L"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(Decode(c.CodePage, c.Bytes), c.Text);
  }
}

TEST(CodePageConvertSwitching, PiecesJoinLikeTheWhole) {
  // The saver converts groups of rows separately and the loader reads blocks: each conversion
  // ends in the initial state, so pieces decode alike one by one and joined.
  const std::wstring first = L"\u4E2D\u6587 ab~", second = L"\u6587\uD55C\uAD6D x";
  for (int cp : {52936, 50225, 54936}) {
    SCOPED_TRACE(cp);
    const std::string a = CharsetMap::WideStringToCodePage(first, cp);
    const std::string b = CharsetMap::WideStringToCodePage(second, cp);
    const std::wstring expected = Decode(cp, a) + Decode(cp, b);
    EXPECT_EQ(Decode(cp, a + b), expected);
  }
}

}  // namespace

TEST(CodePageConvertByteTable, OnlyCodePagesWhoseLowHalfIsAscii) {
  // A loader splits the bytes of a table's code page at ASCII line breaks and quotes: a code
  // page whose low bytes are other characters (EBCDIC), of more than one byte a character, or
  // UTF-8 must have no table.
  const struct {
    int CodePage;
    bool Table;
  } cases[] = {{1252, true}, {1251, true}, {437, true}, {866, true}, {37, false}, {500, false},
               {932, false}, {936, false}, {65001, false}, {1200, false}, {0, false}, {-5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    const codepage::TByteTable* t = codepage::ByteTable(c.CodePage);
    ASSERT_EQ(t != nullptr, c.Table);
    if (!t) continue;
    EXPECT_EQ(t, codepage::ByteTable(c.CodePage));  // built once
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(t->Kind[b], codepage::TByteTable::bkSame) << b;
  }
  // 1252: Latin-1 above 0x9F is itself; the euro sign is above U+00FF and has its byte.
  const codepage::TByteTable* t = codepage::ByteTable(1252);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Kind[0xE9], codepage::TByteTable::bkSame);
  EXPECT_EQ(t->Kind[0x80], codepage::TByteTable::bkWide);
  EXPECT_EQ(t->Char[0x80], L'\u20ac');
  EXPECT_TRUE(t->Encodes[0xE9]);
  EXPECT_EQ(t->Byte[0xE9], 0xE9);
  // 437: e acute is 0x82, and U+0082 has no byte of its own there.
  const codepage::TByteTable* oem = codepage::ByteTable(437);
  ASSERT_NE(oem, nullptr);
  EXPECT_EQ(oem->Kind[0x82], codepage::TByteTable::bkLatin1);
  EXPECT_TRUE(oem->Encodes[0xE9]);
  EXPECT_EQ(oem->Byte[0xE9], 0x82);
}
