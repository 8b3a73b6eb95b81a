// The code-page catalogues: fixed tables, lookups, encoding lists, the candidate list of
// detection and the conversions.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/CharsetMap.h"
#include "common/CodePageCatalog.h"
#include "common/CodePageDetect.h"
#include "common/unitCharsetMap.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "platform/Win.h"

namespace {

// Tests the two code-page catalogues, CharsetMap and its near twin unitCharsetMap, from their
// fixed rows through name lookups and encoding lists to detection and byte conversion. Both are
// reached through free functions over shared state, so tests that need the built catalogue call
// InitCharsetMap themselves, and the detection fixture installs its fake detector before a test
// and withdraws it afterwards. Where a result follows the machine's ANSI page, the expected value
// is mostly worked out through Acp() instead of being written as a number. The helpers turn a
// TStrings list into forms that can be compared, searched and counted.
int Acp() {
  return static_cast<int>(GetACP());
}

// Copies the rows in order, duplicates included, so that tests can compare ranges and iterate with
// standard algorithms.
std::vector<std::wstring> Items(const TStrings& List) {
  std::vector<std::wstring> v;
  for (int i = 0; i < List.GetCount(); ++i) v.push_back(List.Get(i));
  return v;
}

// Adds the result of each comparison as 0 or 1. The match is on the whole string, so a row with a
// " []" suffix does not count as an occurrence of the bare name.
int Occurrences(const TStrings& List, const std::wstring& S) {
  int n = 0;
  for (int i = 0; i < List.GetCount(); ++i) n += List.Get(i) == S;
  return n;
}

// ---- Fixed tables ---------------------------------------------------------------------------------

TEST(CharsetMapTable, RowsOfBothUnits) {
  const auto& full = CharsetMap::CharsetTable();
  const auto& twin = unitCharsetMap::CharsetTable();
  // The sizes differ by the one detect row at the front of the full table, so twin row i pairs
  // with full row i + 1. Both sizes are asserted because the loop relies on them: the last twin
  // index, 46, reads full[47], the final row.
  ASSERT_EQ(full.size(), 48u);
  ASSERT_EQ(twin.size(), 47u);
  EXPECT_EQ(full[0].Name, L"Auto Detect");
  EXPECT_EQ(full[0].CodePage, 50001);
  for (size_t i = 0; i < twin.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(twin[i].Name, full[i + 1].Name);
    EXPECT_EQ(twin[i].CodePage, full[i + 1].CodePage);
    EXPECT_EQ(twin[i].MIMECharsetName, full[i + 1].MIMECharsetName);
  }
  // The US ASCII rows carry the default code page: US-ASCII on every NT system.
  EXPECT_EQ(CharsetMap::DefaultCodePage(), 20127);
  EXPECT_EQ(unitCharsetMap::DefaultCodePage(), 20127);
  EXPECT_EQ(full[1].Name, L"US ASCII");
  EXPECT_EQ(full[1].CodePage, 20127);
  EXPECT_EQ(full[2].CodePage, 20127);
  EXPECT_EQ(full[2].MIMECharsetName, L"us-ascii");
  // The user's locale differs between machines, so the two functions are compared with each other
  // instead of with a number.
  EXPECT_EQ(CharsetMap::DefaultAnsiCodePage(), CharsetMap::LocaleAnsiCodePage(LOCALE_USER_DEFAULT));
}

TEST(CharsetMapTable, EveryMimeNameMatchesItsCodePage) {
  // Each MIME name must name the encoding of its row's code page.
  const struct {
    const wchar_t* Mime;
    int CodePage;
  } known[] = {
      {L"us-ascii", 20127},     {L"iso-8859-1", 28591}, {L"windows-1252", 1252}, {L"iso-8859-3", 28593},
      {L"iso-8859-15", 28605},  {L"iso-8859-11", 874},  {L"iso-2022-jp", 50220}, {L"euc-jp", 51932},
      {L"x-euc-jp", 51932},     {L"shift_jis", 932},    {L"x-shift-jis", 932},   {L"gb2312", 936},
      {L"hz-gb-2312", 52936},   {L"big5", 950},         {L"x-big5", 950},        {L"iso-2022-kr", 50225},
      {L"KS_C_5601-1987", 949}, {L"euc-kr", 51949},     {L"x-euc-kr", 51949},    {L"iso-8859-2", 28592},
      {L"windows-1250", 1250},  {L"koi8-r", 20866},     {L"x-koi8-r", 20866},    {L"koi8", 20866},
      {L"x-koi8", 20866},       {L"iso-8859-5", 28595}, {L"windows-1251", 1251}, {L"iso-8859-7", 28597},
      {L"windows-1253", 1253},  {L"iso-8859-9", 28599}, {L"windows-1255", 1255}, {L"iso-8859-8", 28598},
      {L"iso-8859-6", 28596},   {L"iso-8859-4", 28594}, {L"utf-8", 65001},       {L"windows-1254", 1254},
      {L"windows-1257", 1257},  {L"windows-1256", 1256}, {L"windows-1258", 1258}, {L"cp866", 866},
      {L"IBM437", 437},         {L"ibm850", 850},       {L"ibm852", 852},        {L"IBM855", 855},
      {L"ibm857", 857},         {L"DOS-862", 862},
  };
  for (const TCharsetRec& row : CharsetMap::CharsetTable()) {
    // Rows may have no MIME name; there is nothing to verify for them.
    if (row.MIMECharsetName.empty()) continue;
    SCOPED_TRACE(row.Name + L" / " + row.MIMECharsetName);
    bool found = false;
    // The comparison is case-sensitive, so the spelling in the table counts as well as the page:
    // "IBM437" and "ibm850" must stand exactly so.
    for (const auto& k : known)
      if (row.MIMECharsetName == k.Mime) {
        EXPECT_EQ(row.CodePage, k.CodePage);
        found = true;
      }
    // The check runs from the table to the known list. A MIME name newly added to the table fails
    // here until its pair is listed above, while a known pair without a row goes unnoticed.
    EXPECT_TRUE(found);
  }
  // The row of the ISO Hebrew page is the one that carried a wrong name.
  const auto& table = CharsetMap::CharsetTable();
  const auto hebrew = std::find_if(table.begin(), table.end(),
                                   [](const TCharsetRec& r) { return r.Name == L"Hebrew (ISO)"; });
  // Stops the test before the end iterator would be dereferenced below.
  ASSERT_NE(hebrew, table.end());
  EXPECT_EQ(hebrew->MIMECharsetName, L"iso-8859-8");
}

// ---- Lookups ------------------------------------------------------------------------------------

TEST(CharsetMapLookup, CatalogueBuiltFromMLang) {
  CharsetMap::InitCharsetMap();
  // The row order checked next holds for a catalogue built with MLang. The fixed table has "US
  // ASCII" right after its detect row, where this list has "Latin (3)".
  ASSERT_TRUE(CharsetMap::UseMultiLang());
  const auto& list = CharsetMap::CharsetList();
  ASSERT_GT(list.size(), 30u);
  EXPECT_EQ(list[0].Name, L"Auto Detect");
  EXPECT_EQ(list[1].Name, L"Latin (3)");

  unitCharsetMap::InitCharsetMap();
  const auto& twin = unitCharsetMap::CharsetList();
  ASSERT_GT(twin.size(), 30u);
  EXPECT_EQ(twin[0].Name, L"US ASCII");
  EXPECT_EQ(twin[0].CodePage, 20127);
  EXPECT_EQ(twin[1].Name, L"Latin (9)");

  // Every code page of the fixed table and both UTF-16 forms have a name, whatever MLang lists.
  for (const TCharsetRec& row : CharsetMap::CharsetTable()) {
    SCOPED_TRACE(row.CodePage);
    // The hyphenated "Auto-Detect" is the answer for an unknown page, while the real row of 50001
    // is spelt "Auto Detect" with a space. The check therefore tells found from missing even for
    // the detect row.
    EXPECT_NE(CharsetMap::CodePageToCharsetName(row.CodePage), L"Auto-Detect");
    if (row.CodePage != 50001) {  // the twin's table has no detect row
      EXPECT_NE(unitCharsetMap::CodePageToCharsetName(row.CodePage), L"System Default");
    }
  }
  for (int cp : {1200, 1201, 65001}) EXPECT_NE(CharsetMap::CodePageToCharsetName(cp), L"Auto-Detect");
}

TEST(CharsetMapLookup, NamesAndMimeNames) {
  const struct {
    const wchar_t* Name;
    int Expected;
  } names[] = {
      {L"Auto-Detect", 50001}, {L"auto-detect", 7},  {L"Auto Detect", 50001},
      {L"LATIN (3)", 28593},   {L"No such page", 7}, {L"", 7},
  };
  // The second argument, 7, is what comes back for a name that is not found. Catalogue names
  // ignore case, so "LATIN (3)" gives 28593, but the hyphenated detect name must match exactly:
  // "auto-detect" falls through to 7.
  for (const auto& c : names) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CharsetMap::CharsetNameToCodePage(c.Name, 7), c.Expected);
  }
  EXPECT_EQ(unitCharsetMap::CharsetNameToCodePage(L"Auto-Detect", 7), 50001);
  // The twin has no "Auto Detect" row, so the spelling with a space is unknown to it and only the
  // hyphenated form gives 50001.
  EXPECT_EQ(unitCharsetMap::CharsetNameToCodePage(L"Auto Detect", 7), 7);
  EXPECT_EQ(unitCharsetMap::CharsetNameToCodePage(L"latin (9)", 7), 28605);

  const int def = CharsetMap::DefaultCodePage();
  const struct {
    const wchar_t* Mime;
    int Expected;
  } mimes[] = {
      {L"windows-1251", 1251}, {L"WINDOWS-1250", 1250},   {L"windows-x", 1252},    {L"windows-", 1252},
      {L"US-ASCII", def},      {L"no-such-charset", def}, {L"iso-8859-15", 28605}, {L"UTF-8", 65001},
      {L"koi8-r", 20866},      {L"iso-8859-8", 28598},    {L"shift_jis", 932},     {L"Shift-JIS", 932},
  };
  // Two fallbacks are at work: a name that starts with "windows-" but has no usable number gives
  // 1252, and other unknown names give the default code page. "Shift-JIS" with a hyphen still
  // reaches 932, like the underscore spelling.
  for (const auto& c : mimes) {
    SCOPED_TRACE(c.Mime);
    EXPECT_EQ(CharsetMap::MimeCharsetToCodePage(c.Mime), c.Expected);
  }

  EXPECT_EQ(CharsetMap::CodePageToMimeCharset(28605), L"iso-8859-15");
  EXPECT_EQ(CharsetMap::CodePageToMimeCharset(65001), L"utf-8");
  // An unknown page gives an empty MIME name, not that of a default page.
  EXPECT_EQ(CharsetMap::CodePageToMimeCharset(12345), L"");

  EXPECT_EQ(CharsetMap::CodePageToCharsetName(28593), L"Latin (3)");
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(50001), L"Auto Detect");
  EXPECT_EQ(CharsetMap::CodePageToCharsetName(12345), L"Auto-Detect");
  EXPECT_EQ(unitCharsetMap::CodePageToCharsetName(12345), L"System Default");
  // For the twin, page 0 stands for the system's ANSI page, so both calls must name the same row.
  EXPECT_EQ(unitCharsetMap::CodePageToCharsetName(0), unitCharsetMap::CodePageToCharsetName(Acp()));
  EXPECT_EQ(unitCharsetMap::CodePageToCharsetName(28605), L"Latin (9)");
}

TEST(CharsetMapLookup, LocaleAnsiCodePage) {
  // The locales are given explicitly (US English, Russian, Japanese), so these three results do
  // not depend on the machine's settings.
  EXPECT_EQ(CharsetMap::LocaleAnsiCodePage(MAKELCID(0x0409, SORT_DEFAULT)), 1252);
  EXPECT_EQ(CharsetMap::LocaleAnsiCodePage(MAKELCID(0x0419, SORT_DEFAULT)), 1251);
  EXPECT_EQ(unitCharsetMap::LocaleAnsiCodePage(MAKELCID(0x0411, SORT_DEFAULT)), 932);
  EXPECT_EQ(CharsetMap::LocaleAnsiCodePage(0x7FFF1234), Acp());  // not a locale
}

TEST(CharsetMapLookup, CatalogueFromTheFixedTableAlone) {
  // Where MLang cannot serve, the fixed table is the catalogue; the Unicode forms still get
  // rows, and "Korean" keeps meaning 949 now that iso-2022-kr has its own row.
  codepage::TCodePageCatalog catalog(codepage::FixedCharsetTable(), 0, 5, false);
  catalog.Init();
  EXPECT_FALSE(catalog.GetUseMultiLang());
  const auto& list = catalog.GetCharsetList();
  // The 48 rows of the fixed table plus one each for 1200 and 1201, which the table does not hold.
  ASSERT_EQ(list.size(), 50u);
  EXPECT_EQ(list[0].Name, L"Auto Detect");
  EXPECT_EQ(list[3].Name, L"Western Europe (ISO)");
  EXPECT_EQ(catalog.NameToCodePage(L"korean", 0), 949);
  EXPECT_EQ(catalog.MimeToCodePage(L"ISO-2022-KR"), 50225);
  EXPECT_EQ(catalog.MimeToCodePage(L"Shift_JIS"), 932);
  EXPECT_EQ(catalog.CodePageToName(1201, L"?"), L"Unicode (Big-Endian)");
  EXPECT_EQ(catalog.CodePageToName(1200, L"?"), L"Unicode");
  std::wstring text;
  // The length is passed explicitly. Windows-1251 uses one byte per letter, so six bytes give the
  // six letters compared below.
  ASSERT_TRUE(catalog.ToWide(1251, "\xCF\xF0\xE8\xE2\xE5\xF2", 6, text));
  EXPECT_EQ(text, L"Привет");
}

// ---- Encoding lists -------------------------------------------------------------------------------

TEST(CharsetMapEncodingList, WithoutByteOrderMarkVariants) {
  TStringList list;
  // A row present beforehand shows that filling replaces the list's content instead of appending
  // to it; its absence is checked further down.
  list.Add(L"left over");
  CharsetMap::FillEncodingList(list, false);
  const std::wstring detect = CharsetMap::CodePageToCharsetName(50001);
  const std::wstring ansi = CharsetMap::CodePageToCharsetName(Acp());
  const std::wstring utf8 = CharsetMap::CodePageToCharsetName(65001);
  const std::wstring utf16 = CharsetMap::CodePageToCharsetName(1200);
  const std::wstring utf16be = CharsetMap::CodePageToCharsetName(1201);
  // Guards the fixed indexes read next.
  ASSERT_GT(list.GetCount(), 10);
  EXPECT_EQ(Items(list)[0], detect);
  EXPECT_EQ(Items(list)[1], ansi);
  EXPECT_EQ(Items(list)[2], utf8);
  EXPECT_EQ(Items(list)[3], utf16);
  EXPECT_EQ(Items(list)[4], utf16be);
  EXPECT_EQ(list.IndexOf(L"left over"), -1);
  // The names moved to the top must not turn up a second time at their usual place in the
  // catalogue.
  for (const std::wstring& s : {detect, ansi, utf8, utf16, utf16be}) EXPECT_EQ(Occurrences(list, s), 1) << s;
  for (const std::wstring& s : Items(list)) EXPECT_EQ(s.find(L"[]"), std::wstring::npos) << s;
  // Consecutive catalogue rows of one name appear once.
  EXPECT_EQ(Occurrences(list, L"Russian (KOI8-R)"), 1);
}

TEST(CharsetMapEncodingList, WithByteOrderMarkVariants) {
  TStringList list;
  CharsetMap::FillEncodingList(list, true);
  const std::wstring ansi = CharsetMap::CodePageToCharsetName(Acp());
  const std::wstring utf8 = CharsetMap::CodePageToCharsetName(65001);
  const std::wstring utf16 = CharsetMap::CodePageToCharsetName(1200);
  const std::wstring utf16be = CharsetMap::CodePageToCharsetName(1201);
  // With the variants on, each Unicode form is followed directly by its " []" twin, the ANSI page
  // has no such twin, and the detect entry is left out.
  const std::vector<std::wstring> top = {ansi,           utf8,    utf8 + L" []",   utf16,
                                         utf16 + L" []", utf16be, utf16be + L" []"};
  const std::vector<std::wstring> items = Items(list);
  ASSERT_GT(items.size(), top.size());
  EXPECT_EQ(std::vector<std::wstring>(items.begin(), items.begin() + 7), top);
  // Both spellings are looked for: the catalogue row's name here and the hyphenated fallback name
  // next.
  EXPECT_EQ(list.IndexOf(CharsetMap::CodePageToCharsetName(50001)), -1);
  EXPECT_EQ(list.IndexOf(L"Auto-Detect"), -1);
}

TEST(CharsetMapEncodingList, TwinUnitDetectEntry) {
  TStringList list;
  const std::wstring ansi = unitCharsetMap::CodePageToCharsetName(0);
  const std::wstring utf8 = unitCharsetMap::CodePageToCharsetName(65001);

  // The last argument asks for the detect entry, but it takes effect only while the byte order
  // mark variants are off: the third call below asks for both and gets no detect entry. One list
  // serves all three calls because each fill starts it afresh.
  unitCharsetMap::FillEncodingList(list, false, true);
  EXPECT_EQ(list.Get(0), L"Auto-Detect");
  EXPECT_EQ(list.Get(1), ansi);
  EXPECT_EQ(list.Get(2), utf8);

  unitCharsetMap::FillEncodingList(list, false, false);
  EXPECT_EQ(list.Get(0), ansi);
  EXPECT_EQ(list.IndexOf(L"Auto-Detect"), -1);

  unitCharsetMap::FillEncodingList(list, true, true);
  EXPECT_EQ(list.Get(0), ansi);
  EXPECT_EQ(list.Get(1), utf8);
  EXPECT_EQ(list.Get(2), utf8 + L" []");
  EXPECT_EQ(list.IndexOf(L"Auto-Detect"), -1);
}

// ---- Detection list -----------------------------------------------------------------------------

class TFakeDetector : public codepage::TCodePageDetector {
 public:
  // Hands out the prepared candidates whatever the data holds, and does so even when Answer is
  // false, so that a test can prove the caller ignores candidates that come with a negative
  // answer.
  bool Detect(const char* Data, size_t Len, std::vector<codepage::TDetectedCodePage>& Candidates) override {
    ++Calls;
    SeenLen = Len;
    Candidates = Result;
    return Answer;
  }
  std::vector<codepage::TDetectedCodePage> Result;
  bool Answer = true;
  int Calls = 0;
  size_t SeenLen = 0;
};

// The catalogue is given a pointer to a member of the fixture, so TearDown must withdraw it before
// the fixture is destroyed, or later tests would reach a dead object. GoogleTest builds a new
// fixture for each test, so the call counter starts at 0.
class CharsetMapDetect : public ::testing::Test {
 protected:
  void SetUp() override { CharsetMap::SetCodePageDetector(&FFake); }
  void TearDown() override { CharsetMap::SetCodePageDetector(nullptr); }
  TFakeDetector FFake;
  TStringList FList;
  // Well below the 8192-byte limit on what the detector sees, so these bytes are passed on whole.
  std::string FData = std::string(300, 'x');
};

TEST_F(CharsetMapDetect, CandidatesLeadTheEncodingList) {
  FFake.Result = {{1251, 80, 90}, {20866, 20, 0}};
  // The first candidate wins over the default of 1252 passed in.
  EXPECT_EQ(CharsetMap::DetectCodePage(FData, FList, 1252), 1251);

  TStringList regular;
  CharsetMap::FillEncodingList(regular, false);
  const std::wstring first = CharsetMap::CodePageToCharsetName(1251);
  const std::wstring second = CharsetMap::CodePageToCharsetName(20866);
  // Equal counts show that the candidates are moved to the front, not added: their plain names are
  // gone from the rest of the list, as the two IndexOf checks confirm.
  ASSERT_EQ(FList.GetCount(), regular.GetCount());
  EXPECT_EQ(FList.Get(0), first + L"|80#90");
  EXPECT_EQ(FList.Get(1), second + L"|20#-1");  // a confidence of 0 is written as -1
  EXPECT_EQ(FList.Get(2), regular.Get(0));      // then the detect entry and the rest
  EXPECT_EQ(FList.IndexOf(first), -1);
  EXPECT_EQ(FList.IndexOf(second), -1);
}

TEST_F(CharsetMapDetect, PureAsciiMeansTheDefault) {
  FFake.Result = {{20127, 100, 100}};
  // A US-ASCII candidate is replaced by the caller's default, and a default of 0 means the ANSI
  // page. The list entry carries the replacement's name but keeps the detector's figures.
  EXPECT_EQ(CharsetMap::DetectCodePage(FData, FList, 0), Acp());
  EXPECT_EQ(FList.Get(0), CharsetMap::CodePageToCharsetName(Acp()) + L"|100#100");
  EXPECT_EQ(FList.IndexOf(CharsetMap::CodePageToCharsetName(Acp())), -1);

  EXPECT_EQ(CharsetMap::DetectCodePage(FData, FList, 1250), 1250);
  EXPECT_EQ(FList.Get(0), CharsetMap::CodePageToCharsetName(1250) + L"|100#100");
}

TEST_F(CharsetMapDetect, NoCandidateLeavesTheListAlone) {
  FList.Add(L"untouched");
  FFake.Result = {};
  // With no candidates the default comes back: 1250 as given here, and the ANSI page for 0 in the
  // second call. The row added above must survive both.
  EXPECT_EQ(CharsetMap::DetectCodePage(FData, FList, 1250), 1250);
  FFake.Answer = false;
  FFake.Result = {{1251, 100, 50}};  // ignored: the detector did not answer
  EXPECT_EQ(CharsetMap::DetectCodePage(FData, FList, 0), Acp());
  ASSERT_EQ(FList.GetCount(), 1);
  EXPECT_EQ(FList.Get(0), L"untouched");
  // Nothing to look at: the detector is not even asked.
  const int calls = FFake.Calls;
  EXPECT_EQ(CharsetMap::DetectCodePage(std::string(), FList, 1250), 1250);
  EXPECT_EQ(FFake.Calls, calls);
}

TEST_F(CharsetMapDetect, AtMostEightCandidatesFromTheFirst8KB) {
  // Ten candidates are offered, two more than are kept. Entry 8 of the list, the ninth, must
  // therefore be an ordinary row without the "|" figures. The confidence of -5 also shows that
  // negative values are written as -1, as 0 is.
  for (int cp : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874})
    FFake.Result.push_back({cp, 10, -5});
  const std::string big(20000, 'a');
  EXPECT_EQ(CharsetMap::DetectCodePage(big, FList, 0), 1250);
  EXPECT_EQ(FFake.SeenLen, 8192u);
  for (int i = 0; i < 8; ++i) EXPECT_NE(FList.Get(i).find(L"|10#-1"), std::wstring::npos) << i;
  EXPECT_EQ(FList.Get(8).find(L'|'), std::wstring::npos);

  // Input shorter than the limit is passed at its own length, 300 bytes here.
  CharsetMap::DetectCodePage(FData, FList, 0);
  EXPECT_EQ(FFake.SeenLen, FData.size());
}

// ---- Conversions --------------------------------------------------------------------------------

TEST(CharsetMapConvert, SingleBytePagesRoundTripEveryByte) {
  // Builds the catalogue here so that the test does not depend on another one having run first.
  CharsetMap::InitCharsetMap();
  // Several rows can share a code page; the set makes each page run once.
  std::set<int> pages;
  for (const TCharsetRec& row : CharsetMap::CharsetList())
    if (codepage::SystemMaxCharSize(row.CodePage) == 1) pages.insert(row.CodePage);
  ASSERT_GT(pages.size(), 20u);
  for (int cp : pages) {
    SCOPED_TRACE(cp);
    const int count = cp == 20127 ? 128 : 256;  // US-ASCII is a 7-bit code
    std::string bytes;
    // The bytes start with 0, so lengths must be carried explicitly throughout; anything that
    // stops at a terminator would return nothing.
    for (int b = 0; b < count; ++b) bytes.push_back(static_cast<char>(b));
    std::wstring text(256, L'\0');
    // The returned count equals the number of bytes, so each byte must become exactly one UTF-16
    // unit.
    ASSERT_EQ(CharsetMap::CodePageToWideBuffer(cp, bytes.data(), count, text.data(), 256), count);
    text.resize(static_cast<size_t>(count));
    EXPECT_EQ(CharsetMap::WideStringToCodePage(text, cp), bytes);
    std::wstring viaString;
    ASSERT_TRUE(CharsetMap::CodePageStringToWideString(bytes, viaString, static_cast<uint16_t>(cp)));
    EXPECT_EQ(viaString, text);
  }
}

TEST(CharsetMapConvert, Latin1IsReadAndWrittenAs1252) {
  // Byte 0x80 tells the two encodings apart: Windows-1252 has the euro sign there, while
  // ISO-8859-1 has the control character U+0080.
  EXPECT_EQ(CharsetMap::WideStringToCodePage(L"\u20AC", 28591), "\x80");
  std::wstring text;
  ASSERT_TRUE(CharsetMap::CodePageStringToWideString("\x80", text, 28591));
  EXPECT_EQ(text, L"\u20AC");
  // The twin unit converts 28591 as it is.
  ASSERT_TRUE(unitCharsetMap::CodePageStringToWideString("\x80", text, 28591));
  EXPECT_EQ(text, L"\u0080");
}

TEST(CharsetMapConvert, DefaultCodePageReadsHighBytesIntact) {
  // The default code page is US-ASCII; reading through it would fold "é" into "i".
  std::wstring text;
  // Both 0 here and -1 in the next call ask for the default page.
  ASSERT_TRUE(CharsetMap::CodePageStringToWideString("caf\xE9", text, 0));
  EXPECT_EQ(text, L"caf\u00E9");
  ASSERT_TRUE(CharsetMap::CodePageBufferToWideString("caf\xE9", 4, text, -1));
  EXPECT_EQ(text, L"caf\u00E9");
  ASSERT_TRUE(unitCharsetMap::CodePageStringToWideString("caf\xE9", text, -1));
  EXPECT_EQ(text, L"caf\u00E9");
  // Writing through the default gives US-ASCII, as asked.
  EXPECT_EQ(CharsetMap::WideStringToCodePage(L"abc", -1), "abc");
}

TEST(CharsetMapConvert, LongEscapeFormsAreSizedByTheConversion) {
  // ISO-2022-JP switches character sets with escape sequences: alternating ASCII and kana
  // takes more than four bytes per character.
  std::wstring text;
  // Each pair costs nine bytes: one for the letter, two for the kana and two escape sequences of
  // three. That makes 2700 bytes for 600 characters, above the 2400 that four bytes per character
  // would allow.
  for (int i = 0; i < 300; ++i) text += L"a\u3042";
  const std::string bytes = CharsetMap::WideStringToCodePage(text, 50220);
  EXPECT_GT(bytes.size(), 4 * text.size());
  std::wstring back;
  ASSERT_TRUE(CharsetMap::CodePageStringToWideString(bytes, back, 50220));
  EXPECT_EQ(back, text);

  const int n = static_cast<int>(text.size());
  // A null destination of size 0 asks for the number of bytes needed without writing any.
  EXPECT_EQ(CharsetMap::WideBufferToCodePage(50220, text.data(), n, nullptr, 0),
            static_cast<int>(bytes.size()));
  // Deliberately short at 2400 bytes: the call must return 0 and not report a cut-off result as
  // success.
  std::string small(4 * text.size(), '\0');
  EXPECT_EQ(
      CharsetMap::WideBufferToCodePage(50220, text.data(), n, small.data(), static_cast<int>(small.size())),
      0);
  // A buffer of exactly the needed size must do; no extra byte for a terminator is required.
  std::string exact(bytes.size(), '\0');
  ASSERT_EQ(
      CharsetMap::WideBufferToCodePage(50220, text.data(), n, exact.data(), static_cast<int>(exact.size())),
      static_cast<int>(bytes.size()));
  EXPECT_EQ(exact, bytes);
}

TEST(CharsetMapConvert, MultiBytePagesRoundTrip) {
  const struct {
    int CodePage;
    const wchar_t* Text;
    const char* Start;  // the first bytes expected
  } cases[] = {
      {51932, L"日本語のテキスト", "\xC6\xFC"}, {932, L"日本語のテキスト", "\x93\xFA"},
      {936, L"中文文本", "\xD6\xD0"},           {950, L"中文文本", "\xA4\xA4"},
      {949, L"한국어 텍스트", "\xC7\xD1"},      {65001, L"Grüße, мир, 世界", "Gr\xC3\xBC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    const std::string bytes = CharsetMap::WideStringToCodePage(c.Text, c.CodePage);
    // Searching backwards from position 0 is a starts-with test. It is needed beside the round
    // trip, which would also succeed if both directions used the same wrong page: the first
    // character of the Japanese text is C6 FC in 51932 but 93 FA in 932.
    EXPECT_EQ(bytes.rfind(c.Start, 0), 0u);
    std::wstring back;
    ASSERT_TRUE(CharsetMap::CodePageBufferToWideString(bytes.data(), static_cast<int>(bytes.size()), back,
                                                       c.CodePage));
    EXPECT_EQ(back, c.Text);
  }
}

TEST(CharsetMapConvert, FailuresAreReportedNotDisguised) {
  const int badPage = 12345;
  // Bytes: the conversion fails; the result says so, and the text shown instead is the ANSI
  // reading of exactly the bytes given, not of what follows them in memory.
  const char buffer[] = "abcXYZ";
  std::wstring text = L"before";
  // A length of 3 into a longer buffer: "XYZ" showing up in the text would mean the fallback had
  // read past the given length.
  EXPECT_FALSE(CharsetMap::CodePageBufferToWideString(buffer, 3, text, badPage));
  EXPECT_EQ(text, L"abc");
  EXPECT_FALSE(CharsetMap::CodePageStringToWideString("abc", text, badPage));
  EXPECT_EQ(text, L"abc");
  EXPECT_FALSE(unitCharsetMap::CodePageStringToWideString("abc", text, badPage));
  EXPECT_EQ(text, L"abc");

  // Text: no bytes of another encoding pass for the requested one.
  EXPECT_THROW(CharsetMap::WideStringToCodePage(L"abc", badPage), EConvertError);
  char out[16] = {};
  EXPECT_EQ(CharsetMap::WideBufferToCodePage(badPage, L"abc", 3, out, 16), 0);
  wchar_t wide[16] = {};
  EXPECT_EQ(CharsetMap::CodePageToWideBuffer(badPage, "abc", 3, wide, 16), 0);
}

TEST(CharsetMapConvert, EmptyAndMissingInput) {
  std::wstring text = L"kept";
  // Empty input returns false and leaves the target alone, unlike a failed conversion, which
  // replaces the target with the ANSI reading.
  EXPECT_FALSE(CharsetMap::CodePageStringToWideString(std::string(), text, 1252));
  EXPECT_EQ(text, L"kept");
  EXPECT_FALSE(unitCharsetMap::CodePageStringToWideString(std::string(), text, 1252));
  EXPECT_EQ(text, L"kept");
  EXPECT_FALSE(CharsetMap::CodePageBufferToWideString(nullptr, 5, text, 1252));
  EXPECT_EQ(text, L"kept");
  // Empty text is no failure in this direction: it gives empty bytes and does not throw.
  EXPECT_EQ(CharsetMap::WideStringToCodePage(L"", 1252), "");
  wchar_t wide[4];
  EXPECT_EQ(CharsetMap::CodePageToWideBuffer(1252, "abc", 0, wide, 4), 0);
  // A destination too small for the result gets nothing.
  EXPECT_EQ(CharsetMap::CodePageToWideBuffer(1252, "abcdef", 6, wide, 4), 0);
  char out[8];
  // The euro sign takes a single byte in 1252, so three characters give three bytes. The count
  // includes no terminator, so the string compared next is built with an explicit length.
  EXPECT_EQ(CharsetMap::WideBufferToCodePage(1252, L"\u20ACab", 3, out, 8), 3);
  // The expected literal is split because "a" and "b" are hexadecimal digits and would otherwise
  // be read as part of the escape.
  EXPECT_EQ(std::string(out, 3),
            "\x80"
            "ab");
}

}  // namespace
