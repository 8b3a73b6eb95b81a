// Searches and comparisons of the UTF-16 helper unit: positions from 1, 0 for "not found",
// limits, wildcards in the searched text, case handling and reads that stay inside the string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/QvUniUtils.h"

namespace {

using U = TQvUniUtils;

// Builds the label that SCOPED_TRACE prints when a row fails. Characters of 128 and above become
// '#', so a row with umlauts or Cyrillic letters still gives a plain char string; the two numbers
// carry whatever the caller wants shown, such as offset and flag.
std::string Trace(const std::wstring& a, const std::wstring& b, int x, int y = 0) {
  std::string r;
  for (wchar_t c : a) r += c < 128 ? char(c) : '#';
  r += " | ";
  for (wchar_t c : b) r += c < 128 ? char(c) : '#';
  return r + " | " + std::to_string(x) + " | " + std::to_string(y);
}

TEST(QvUniUtilsSearch, WPosExOffsetsWildcardsAndEmptyPattern) {
  // Positions count from 1, so in "abcbc" the pattern "bc" stands at 2 and 4, and a search from 3
  // yields 4. With wild set, a "?" in s stands for one character: ".cpp" meets ".?pp" at 2, with
  // the "?" taking the place of "c". A negative offset finds nothing, whereas 0 starts at the
  // first character.
  struct Case {
    std::wstring sub, s;
    int offset;
    bool wild;
    int want;
  } cases[] = {
      {L"bc", L"abcbc", 3, false, 4},
      {L"bc", L"abcbc", 0, false, 2},  // 0 counts as 1
      {L"bc", L"abcbc", 1, false, 2},
      {L"bc", L"abcbc", -1, false, 0},
      {L"bc", L"abcbc", 5, false, 0},  // the last possible start is 4
      {L"bc", L"abcbc", 4, false, 4},
      {L"", L"abcbc", 1, false, 0},  // the empty pattern is never found
      {L"abcbcx", L"abcbc", 1, false, 0},
      {L".cpp", L"*.?pp;*.h", 1, true, 2},  // the masks are the searched text
      {L".cpp", L"*.?pp;*.h", 1, false, 0},
      {L"a?c", L"abc", 1, true, 0},  // a "?" in the pattern matches only a "?"
      {L"a?c", L"xa?c", 1, false, 2},
      {L"h", L"*.?pp;*.h", 1, true, 3},  // the first "?" already matches
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Trace(c.sub, c.s, c.offset, c.wild));
    EXPECT_EQ(U::WPosEx(c.sub, c.s, c.offset, c.wild), c.want);
    // The free function must give the same answer as the class method for each row, so a change to
    // one has to be made in both.
    EXPECT_EQ(WPosWild(c.sub, c.s, c.offset, c.wild), c.want);
  }
}

// With a single character the fourth argument has no effect: in "a?c" the search for "c" gives 3,
// while a working wildcard would already stop at the "?" in 2. The offset rules match the string
// form: 0 acts as 1, a negative offset finds nothing, and 6 lies past the five characters.
TEST(QvUniUtilsSearch, OneCharacterSearchesIgnoreTheWildcardFlag) {
  EXPECT_EQ(U::WPosEx(L'c', L"a?c", 1, true), 3);
  EXPECT_EQ(U::WPosEx(L'x', L"a?c", 1, true), 0);
  EXPECT_EQ(U::WPosEx(L'c', L"abcbc", 4), 5);
  EXPECT_EQ(U::WPosEx(L'c', L"abcbc", 0), 3);
  EXPECT_EQ(U::WPosEx(L'c', L"abcbc", -1), 0);
  EXPECT_EQ(U::WPosEx(L'c', L"abcbc", 6), 0);
}

TEST(QvUniUtilsSearch, WTextPosHonoursTheEndLimit) {
  // max is the last position a match may cover, not the last one where it may start. "bc" at 2
  // covers 2 and 3, so max 2 rejects it and max 3 accepts it. From index 3 the next match covers 4
  // and 5, which is why max 4 gives 0 and max 5 gives 4.
  struct Case {
    std::wstring sub;
    int index, max;
    bool noCase;
    int want;
  } cases[] = {
      {L"bc", 1, 2, false, 0},                            // the match would end at 3
      {L"bc", 1, 3, false, 2},  {L"bc", 1, 0, false, 2},  // no limit
      {L"bc", 1, 99, false, 2},                           // a limit beyond the end counts as the end
      {L"bc", 3, 4, false, 0},  {L"bc", 3, 5, false, 4}, {L"BC", 1, 3, true, 2},
      {L"BC", 1, 2, true, 0},   {L"BC", 1, 3, false, 0},
  };
  const std::wstring s = L"abcbc";
  for (const auto& c : cases) {
    SCOPED_TRACE(Trace(c.sub, s, c.index, c.max));
    EXPECT_EQ(U::WTextPos(c.sub, s, c.index, c.max, c.noCase), c.want);
    EXPECT_EQ(WFindText(c.sub, s, c.index, c.max, c.noCase), c.want);
    // The buffer form over the whole string agrees.
    EXPECT_EQ(U::WTextPos(c.sub, s, 5, c.index, c.max, c.noCase), c.want);
  }
  // The one-character overload uses the same inclusive range. "c" stands at 3 and 5, so the range
  // 4 to 4 holds none and 4 to 5 finds the second.
  EXPECT_EQ(U::WTextPos(L'c', s, 4, 4, false), 0);
  EXPECT_EQ(U::WTextPos(L'c', s, 4, 5, false), 5);
  EXPECT_EQ(U::WTextPos(L'C', s, 1, 3, true), 3);
  EXPECT_EQ(U::WTextPos(L'C', s, 1, 2, true), 0);
}

// The buffer forms search the first len characters of a work buffer that may be longer; a len
// or offset beyond the real string never reads outside it.
TEST(QvUniUtilsSearch, BufferFormsStayInsideTheBuffer) {
  // Eight characters with a valid length of 5. A search that ignored len would find "XY" at 6, or
  // "cX" at 5 running over the border; both must give 0.
  const std::wstring buf = L"abcbcXYZ";  // the text is "abcbc", the rest is stale buffer
  // The forms differ when len exceeds the real string. The string forms give 0 even though "bc" is
  // in "abc", while the one-character forms cut len to the string and still find "c" at 3. In the
  // backward forms the offset is the last position a match may cover: in "abxab" the pair at 4
  // needs offset 5, and offset 4 falls back to the pair at 1.
  struct Case {
    const char* what;
    int got, want;
  } cases[] = {
      {"string in len", U::WPosExBuffer(L"bc", buf, 5, 3), 4},
      {"string in stale part", U::WPosExBuffer(L"XY", buf, 5, 1), 0},
      {"string reaching past len", U::WPosExBuffer(L"cX", buf, 5, 1), 0},
      {"string len past string", U::WPosExBuffer(L"bc", L"abc", 10, 1), 0},
      {"string negative len", U::WPosExBuffer(L"bc", L"abc", -1, 1), 0},
      {"string offset past len", U::WPosExBuffer(L"bc", buf, 5, 5), 0},
      {"string huge offset", U::WPosExBuffer(L"bc", buf, 5, 0x7FFFFFFF), 0},
      {"nc string", U::WNCPosExBuffer(L"BC", buf, 5, 3), 4},
      {"nc string stale part", U::WNCPosExBuffer(L"xy", buf, 5, 1), 0},
      {"nc string len past string", U::WNCPosExBuffer(L"BC", L"abc", 10, 1), 0},
      {"char in len", U::WPosExBuffer(L'c', buf, 5, 4), 5},
      {"char in stale part", U::WPosExBuffer(L'X', buf, 5, 1), 0},
      {"char len past string is cut", U::WPosExBuffer(L'c', L"abc", 100, 1), 3},
      {"char offset past string", U::WPosExBuffer(L'c', L"abc", 100, 4), 0},
      {"char negative offset", U::WPosExBuffer(L'c', L"abc", 3, -1), 0},
      {"nc char in len", U::WNCPosExBuffer(L'C', buf, 5, 4), 5},
      {"nc char stale part", U::WNCPosExBuffer(L'x', buf, 5, 1), 0},
      {"nc char len past string is cut", U::WNCPosExBuffer(L'C', L"abc", 100, 1), 3},
      {"nc char offset past string", U::WNCPosExBuffer(L'C', L"abc", 100, 7), 0},
      {"backward ends at offset", U::WRPosExBuffer(L"ab", L"abxab", 5, 5), 4},
      {"backward match must end by offset", U::WRPosExBuffer(L"ab", L"abxab", 5, 4), 1},
      {"backward offset past len counts as len", U::WRPosExBuffer(L"ab", L"abxabXab", 5, 99), 4},
      {"backward len past string", U::WRPosExBuffer(L"ab", L"abxab", 100, 5), 0},
      {"backward negative offset", U::WRPosExBuffer(L"ab", L"abxab", 5, -1), 0},
      {"backward empty", U::WRPosExBuffer(L"", L"abxab", 5, 5), 0},
      {"backward pattern past len", U::WRPosExBuffer(L"abxab", L"abxab", 4, 4), 0},
      {"nc backward", U::WNCRPosExBuffer(L"AB", L"xxab", 4, 4), 3},
      {"nc backward end by offset", U::WNCRPosExBuffer(L"AB", L"xxab", 4, 3), 0},
      {"nc backward len past string", U::WNCRPosExBuffer(L"AB", L"xxab", 9, 9), 0},
  };
  // The calls themselves already ran while the table was being filled, so this loop compares
  // stored results. A crash inside a search would therefore show up without the row's label.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

// The ignoring-case forms fold every letter the system knows; NCPosEx folds ASCII only.
TEST(QvUniUtilsSearch, CaseInsensitiveNonAsciiVersusAsciiOnly) {
  // Each row holds two expected positions because the two families part on letters outside ASCII.
  // "ABC" is found at 2 by both, but U+00C4 against U+00E4 is a match at 3 for the Unicode forms
  // and a miss for the ASCII ones.
  struct Case {
    std::wstring sub, s;
    int unicodeWant, asciiWant;
  } cases[] = {
      {L"ABC", L"xAbC", 2, 2},         {L"\u00C4", L"xa\u00E4", 3, 0},      // A-umlaut against a-umlaut
      {L"\u00E4B", L"x\u00C4b", 2, 0}, {L"\u0416", L"\u0430\u0436", 2, 0},  // Cyrillic ZHE
      {L"abc", L"xyz", 0, 0},          {L"", L"abc", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Trace(c.sub, c.s, c.unicodeWant, c.asciiWant));
    // Class methods and free functions run in pairs here, and each pair must agree. Only the ASCII
    // pair takes a start offset, given as 1 to search the whole string.
    EXPECT_EQ(U::WNCPosEx(c.sub, c.s), c.unicodeWant);
    EXPECT_EQ(WNCPos(c.sub, c.s), c.unicodeWant);
    EXPECT_EQ(U::NCPosEx(c.sub, c.s, 1), c.asciiWant);
    EXPECT_EQ(NCPosExAscii(c.sub, c.s, 1), c.asciiWant);
  }
  // The one-character overloads fold as well, in both directions: a capital pattern finds the
  // small letter, and a small pattern finds the capital.
  EXPECT_EQ(U::WNCPosEx(L'\u00C4', L"xa\u00E4"), 3);
  EXPECT_EQ(WNCCharPos(L'\u00E4', L"x\u00C4"), 2);
  EXPECT_EQ(U::WPosEx(L"\u00C4", L"xa\u00E4"), 0);  // the exact form keeps case
}

TEST(QvUniUtilsSearch, BackwardSearchesAndTheirPlacement) {
  // The offset has two meanings. WRPosEx takes it as the last allowed start, so offset 3 in "abab"
  // accepts the match at 3 that ends at 4. WNCRPosEx takes it as the last allowed end, so offset 3
  // in "xxab" rejects the match at 3. For WRPosEx the fourth argument is the lowest allowed start;
  // a value outside the string, such as 9, has no effect.
  struct Case {
    const char* what;
    int got, want;
  } cases[] = {
      {"last comment opener", WRPos(L"<!--", L"<!DOCTYPE html><!-- c -->"), 16},
      {"doctype alone", WRPos(L"<!--", L"<!DOCTYPE html>"), 0},
      {"offset beyond end", WRPosEx(L"ab", L"abab", 100), 3},
      {"match starts by offset", WRPosEx(L"ab", L"abab", 2), 1},
      {"starts at offset exactly", WRPosEx(L"ab", L"abab", 3), 3},
      {"min pos excludes", WRPosEx(L"ab", L"abab", 2, 2), 0},
      {"min pos outside string", WRPosEx(L"ab", L"abab", 4, 9), 3},
      {"negative offset", WRPosEx(L"ab", L"abab", -1), 0},
      {"empty pattern", WRPos(L"", L"abab"), 0},
      {"nc ends by offset", WNCRPosEx(L"ab", L"xxab", 4), 3},
      {"nc would end after offset", WNCRPosEx(L"ab", L"xxab", 3), 0},
      {"nc case", WNCRPosEx(L"AB", L"xxab", 4), 3},
      {"nc offset past end", WNCRPosEx(L"AB", L"xxab", 100), 3},
      {"nc limit below pattern", WNCRPosEx(L"AB", L"xxab", 4, 1), 0},
      {"nc non-ascii", WNCRPosEx(L"\u00C4", L"\u00E4x\u00E4", 3), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(QvUniUtilsSearch, LineBreaksCountsAndPlainPositions) {
  // want is the position of the break and wantLen its size. CR LF counts as one break of 2
  // characters, but LF CR gives the LF alone with size 1. Starting at 2 in "\r\n" lands on the LF,
  // so the result is 2 with size 1.
  struct Case {
    std::wstring s;
    int offset, want, wantLen;
  } cases[] = {
      {L"a\r\nb", 1, 2, 2},  {L"a\nb", 1, 2, 1}, {L"a\r", 1, 2, 1},  {L"a\n\rb", 1, 2, 1}, {L"abc", 1, 0, 0},
      {L"a\r\nb", -1, 0, 0}, {L"a\rb", 4, 0, 0}, {L"a\rb", 0, 2, 1}, {L"\r\n", 2, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Trace(c.s, L"", c.offset));
    // The odd start value proves that the call writes the length even when it finds no break,
    // where it must become 0.
    int len = 99;
    EXPECT_EQ(U::WPosLFCR(c.s, c.offset, len), c.want);
    EXPECT_EQ(len, c.wantLen);
  }
  // Matches are counted without overlap: "aaaa" holds "aa" at 1 and 3, and "aaa" holds it once
  // although it also starts at 2. An empty pattern counts as 0.
  EXPECT_EQ(U::WCountStringsInString(L"aa", L"aaaa"), 2);
  EXPECT_EQ(U::WCountStringsInString(L"aa", L"aaa"), 1);
  EXPECT_EQ(U::WCountStringsInString(L"", L"aaaa"), 0);
  EXPECT_EQ(U::WCountStringsInString(L"ab", L""), 0);
  EXPECT_EQ(U::WPosEx2(L"b", L"abcb", 3), 4);
  EXPECT_EQ(U::WPosEx2(L"b", L"abcb", 0), 2);
  EXPECT_EQ(U::WPosEx2(L"b", L"abcb", 10), 0);
  EXPECT_EQ(U::WPosEx2(L"", L"abcb", 1), 0);
}

TEST(QvUniUtilsSearch, Comparisons) {
  // The two arrays agree up to the embedded NUL and differ after it. A comparison of 5 characters
  // must stop at the NUL and call them equal.
  const wchar_t ab1[] = L"ab\0xx";
  const wchar_t ab2[] = L"ab\0yy";
  // True means equal here, unlike the zero of the C comparison functions. Edge values differ by
  // function: QvWideStrComp calls two empty strings unequal, QvWideLStrComp rejects an empty
  // prefix, QvWStrLComp treats two null pointers as equal, and WCompareChars accepts any two texts
  // when the count is 0 but none when it is negative.
  struct Case {
    const char* what;
    bool got, want;
  } cases[] = {
      {"CompInStrings whole", U::CompInStrings(L"abc", L"abc", 1, 3, true), true},
      {"CompInStrings beyond end", U::CompInStrings(L"abc", L"abc", 1, 4, true), false},
      {"CompInStrings case", U::CompInStrings(L"ABC", L"abc", 1, 3, true), false},
      {"CompInStrings no case", U::CompInStrings(L"ABC", L"abc", 1, 3, false), true},
      {"CompInStrings middle", U::CompInStrings(L"xbc", L"abc", 2, 2, true), true},
      {"CompInStrings index 0", U::CompInStrings(L"abc", L"abc", 0, 2, true), false},
      {"CompInStrings one short", U::CompInStrings(L"abcd", L"abc", 2, 3, true), false},
      {"WideStrComp empty", U::QvWideStrComp(L"", L""), false},
      {"WideStrComp equal", U::QvWideStrComp(L"ab", L"ab"), true},
      {"WideStrComp case", U::QvWideStrComp(L"ab", L"aB"), false},
      {"WideLStrComp prefix", U::QvWideLStrComp(L"ab", L"abc"), true},
      {"WideLStrComp longer", U::QvWideLStrComp(L"abc", L"ab"), false},
      {"WideLStrComp empty", U::QvWideLStrComp(L"", L"abc"), false},
      {"WStrLComp no case", U::QvWStrLComp(L"abc", L"ABC", 3, false), true},
      {"WStrLComp case", U::QvWStrLComp(L"abc", L"ABC", 3, true), false},
      {"WStrLComp non-ascii", U::QvWStrLComp(L"\u00E4", L"\u00C4", 1, false), true},
      {"WStrLComp stops at both ends", U::QvWStrLComp(ab1, ab2, 5, true), true},
      {"WStrLComp shorter text", U::QvWStrLComp(L"a", L"ab", 2, true), false},
      {"WStrLComp nulls", U::QvWStrLComp(nullptr, nullptr, 3, true), true},
      {"WStrLComp one null", U::QvWStrLComp(L"a", nullptr, 1, true), false},
      {"WStrLComp negative", U::QvWStrLComp(L"a", L"a", -1, true), false},
      {"CompareChars no case", WCompareChars(L"AbC", L"abc", 3, false), true},
      {"CompareChars case", WCompareChars(L"AbC", L"abc", 3, true), false},
      {"CompareChars zero", WCompareChars(L"a", L"b", 0, true), true},
      {"CompareChars negative", WCompareChars(L"a", L"a", -1, true), false},
      {"CompareChars one null", WCompareChars(nullptr, L"a", 1, true), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

// Unlike the search positions above, the result is an index from 0, with -1 for "not found". Of
// two equal entries the first one wins, and an empty string can be found as an entry.
TEST(QvUniUtilsSearch, IndexOfStrUsesTheLocaleComparisonWithCase) {
  EXPECT_EQ(WIndexOfStr(L"a", {}), -1);
  EXPECT_EQ(WIndexOfStr(L"b", {L"a", L"b", L"b"}), 1);
  EXPECT_EQ(WIndexOfStr(L"B", {L"a", L"b"}), -1);
  EXPECT_EQ(WIndexOfStr(L"", {L"", L"x"}), 0);
}

// U+00DF stays as it is in upper case, because turning it into "SS" would make the string longer
// than its source. Callers can thus use a position found in the folded copy on the original text.
TEST(QvUniUtilsSearch, CaseCopiesKeepTheLength) {
  EXPECT_EQ(WUpperCopy(L"stra\u00DFe \u00E4b"), L"STRA\u00DFE \u00C4B");
  EXPECT_EQ(WLowerCopy(L"A\u00C4\u0416"), L"a\u00E4\u0436");
  EXPECT_EQ(WUpperCopy(L""), L"");
  EXPECT_EQ(U::QvWideUppercase(L"a\u00E4"), L"A\u00C4");
  // The explicit length 3 is needed, since building the string from the literal alone would stop
  // at the NUL. It shows that folding goes on past a NUL.
  EXPECT_EQ(U::QvWideLowercase(std::wstring(L"A\0B", 3)), std::wstring(L"a\0b", 3));
}

}  // namespace
