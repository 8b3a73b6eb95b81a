// Conversions and tests of the UTF-16 helper unit: tabs and spaces, case, trimming, replacing,
// UTF-8 tests, line counting, work buffers and edit distance. Texts holding U+0000 keep it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/QvUniUtils.h"

namespace {

using namespace std::string_literals;
using U = TQvUniUtils;

// Writes characters outside printable ASCII as decimal codes, so "a", U+0000, "b" shows as a<0>b
// and the trace message is not cut at the NUL.
std::string Show(const std::wstring& s) {
  std::string r;
  for (wchar_t c : s) {
    if (c >= 32 && c < 127)
      r += char(c);
    else
      r += "<" + std::to_string(int(c)) + ">";
  }
  return r;
}

TEST(QvUniUtilsConvert, TabExpansionWithTabsNulAndTabStops) {
  // A TAB fills up to the next multiple of the tab size: in "ab\tc" with size 4 it starts at
  // column 2 and becomes two spaces.
  struct Case {
    std::wstring s;
    int tabSize;
    std::wstring want;
    bool changed;
  } cases[] = {
      {L"\tb", 4, L"    b", true},
      {L"ab\tc", 4, L"ab  c", true},
      {L"abcd\te", 4, L"abcd    e", true},  // a TAB on a stop takes a whole step
      {L"a\0\tb"s, 4, L"a\0  b"s, true},    // NUL is one column and is kept
      {L"\t\0x"s, 2, L"  \0x"s, true},
      {L"\t\t", 2, L"    ", true},
      {L"a\tb", 1, L"a b", true},
      {L"abc", 4, L"abc", false},
      {L"", 4, L"", false},
      {L"a\tb", 0, L"a\tb", false},  // no tab stops: nothing to expand to
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.s) + " tab " + std::to_string(c.tabSize));
    // The flag starts with the wrong value, so the check passes only if the function sets it in
    // both cases and does not merely leave it alone.
    bool changed = !c.changed;
    EXPECT_EQ(U::WConvertTabToSpace(c.s, c.tabSize, changed), c.want);
    EXPECT_EQ(changed, c.changed);
    changed = !c.changed;
    std::wstring dotted = c.want;
    // Builds the dotted expectation from the spaced one: a space in the result that was not a
    // space at the same index in the input must have come from a TAB. "ab  c" becomes "ab..c".
    for (size_t i = 0; i < dotted.size(); ++i)
      if (dotted[i] == L' ' && (i >= c.s.size() || c.s[i] != L' ')) dotted[i] = L'.';
    // The fill character only replaces what the TABs became.
    EXPECT_EQ(WExpandTabs(c.s, c.tabSize, changed, L'.'), dotted);
    EXPECT_EQ(changed, c.changed);
  }
}

TEST(QvUniUtilsConvert, BufferTabExpansionWritesBackIntoTheBuffer) {
  struct Case {
    // Here len says how much of the buffer is in use. Anything behind it is left over from earlier
    // work, and a negative len counts as 0.
    std::wstring buf;
    int len;
    std::wstring want;
    bool changed;
  } cases[] = {
      {L"a\tbXYZ", 3, L"a   b", true},  // stale characters after len are not read
      {L"\0\tx"s, 3, L"\0   x"s, true}, {L"\t", 10, L"    ", true},  // len beyond the buffer counts as its
                                                                     // length
      {L"abc", 3, L"abc", false},       {L"abc", 0, L"", false},    {L"abc", -5, L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.buf) + " len " + std::to_string(c.len));
    std::wstring S = c.buf, ST;
    bool changed = !c.changed;
    // The result is written back into S and its length is returned. S may be longer than that, so
    // only the first n characters are compared.
    const int n = U::WConvertTabToSpaceB(S, ST, c.len, 4, changed);
    ASSERT_EQ(n, static_cast<int>(c.want.size()));
    EXPECT_EQ(S.substr(0, n), c.want);
    EXPECT_EQ(changed, c.changed);
    if (n > 0) {
      // The work buffer must have room for one more character than the text, because a NUL is
      // expected right after it.
      ASSERT_GT(ST.size(), static_cast<size_t>(n));
      EXPECT_EQ(ST[n], L'\0');
    }
  }
}

TEST(QvUniUtilsConvert, SpaceToTab) {
  // Spaces become a TAB only where they reach a tab stop. In "    a    b" the first four give a
  // TAB, the a stands at column 4, three more spaces reach column 8 and give the second TAB, and
  // the last space stays. With leading set, only the run at the start is converted.
  struct Case {
    std::wstring s;
    bool leading;
    std::wstring want;
    bool changed;
  } cases[] = {
      {L"        x", false, L"\t\tx", true},
      {L"abc x", false, L"abc x", false},   // one space before a stop stays
      {L"   x", true, L"   x", false},      // not enough spaces to reach a stop
      {L"x    y", true, L"x    y", false},  // no leading run
      {L"\tx", false, L"\tx", false},       // the result equals the text
      {L"    a    b", true, L"\ta    b", true},
      {L"    a    b", false, L"\ta\t b", true},
      {L"    x\0    y"s, false, L"\tx\0\t  y"s, true},  // the tail after NUL survives
      {L"ab", false, L"ab", false},                     // shorter than a tab step
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.s) + (c.leading ? " leading" : ""));
    bool changed = !c.changed;
    EXPECT_EQ(U::WConvertSpaceToTab(c.s, 4, c.leading, changed), c.want);
    EXPECT_EQ(changed, c.changed);
  }
  // TABs are counted in the whole text and not just at the start.
  EXPECT_EQ(U::WCalcTabs(L"\ta\t\t"), 3);
}

TEST(QvUniUtilsConvert, MatchCaseGivesTheReplacementTheFoundCase) {
  // Case is copied position by position, and the rest of a longer replacement follows the last
  // found letter. For "HeLLo" and "abcdefg" the first five letters become AbCDe, and fg stay small
  // like the o.
  struct Case {
    std::wstring find, replace, want;
  } cases[] = {
      {L"Hello", L"world", L"World"},
      {L"HELLO", L"world", L"WORLD"},
      {L"hello", L"WORLD", L"world"},
      {L"A-B", L"x-yz", L"X-YZ"},
      {L"HeLLo", L"abcdefg", L"AbCDefg"},
      {L"\u00C4rger", L"\u00F6l", L"\u00D6l"},
      {L"AB", L"x1y", L"X1y"},  // B has no counterpart; the digit ends the tail
      {L"Ab", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.find) + " / " + Show(c.replace));
    // MatchCase changes its second argument in place, so it works on a copy of the table's text.
    std::wstring r = c.replace;
    U::MatchCase(c.find, r);
    EXPECT_EQ(r, c.want);
  }
  EXPECT_EQ(U::QvWideInvertCase(L"aB1\u00E4\u00C4"), L"Ab1\u00C4\u00E4");
}

TEST(QvUniUtilsConvert, StringReplaceFlagsAndNul) {
  // Without rfReplaceAll only the first match is replaced. The search goes on behind each match,
  // so "aaa" with "aa" for "b" gives "ba" and the matches do not overlap. An empty search text
  // changes nothing.
  struct Case {
    std::wstring s, search, replace;
    TReplaceFlags flags;
    std::wstring want;
  } cases[] = {
      {L"a.b.c", L".", L"-", 0, L"a-b.c"},
      {L"a.b.c", L".", L"-", rfReplaceAll, L"a-b-c"},
      {L"abc", L"", L"x", rfReplaceAll, L"abc"},
      {L"ab", L"abc", L"x", rfReplaceAll, L"ab"},
      {L"", L"a", L"x", rfReplaceAll, L""},
      {L"Foo foo FOO", L"foo", L"bar", rfReplaceAll, L"Foo bar FOO"},
      {L"Foo foo FOO", L"foo", L"bar", rfReplaceAll | rfIgnoreCase, L"bar bar bar"},
      {L"Foo foo FOO", L"foo", L"bar", rfIgnoreCase, L"bar foo FOO"},
      {L"\u00C4\u00D6 \u00E4\u00F6", L"\u00E4\u00F6", L"x", rfReplaceAll | rfIgnoreCase, L"x x"},
      {L"a\0b.c"s, L".", L"-", rfReplaceAll, L"a\0b-c"s},
      {L"x\0x"s, L"x", L"yy", rfReplaceAll, L"yy\0yy"s},
      {L"aaa", L"aa", L"b", rfReplaceAll, L"ba"},
      {L"ab", L"ab", L"", rfReplaceAll, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.s) + " / " + Show(c.search) + " flags " + std::to_string(c.flags));
    EXPECT_EQ(U::WStringReplace(c.s, c.search, c.replace, c.flags), c.want);
  }
}

TEST(QvUniUtilsConvert, TrimmingAndCleaning) {
  bool changed = false;
  EXPECT_EQ(U::WRemoveZeroWidthSpaces(L"a\u200Bb\u200C\u200Dc\uFEFF", changed), L"abc");
  EXPECT_TRUE(changed);
  // The NUL neither ends the scan nor is removed; only the zero-width character behind it goes.
  EXPECT_EQ(U::WRemoveZeroWidthSpaces(L"a\0\u200Cb"s, changed), L"a\0b"s);
  EXPECT_TRUE(changed);
  EXPECT_EQ(U::WRemoveZeroWidthSpaces(L"a\0b"s, changed), L"a\0b"s);
  EXPECT_FALSE(changed);

  // The no-break space and the carriage return count as trailing blanks, along with space and TAB.
  EXPECT_EQ(U::WRemoveTrailing(L"ab \t\u00A0\r", changed), L"ab");
  EXPECT_TRUE(changed);
  EXPECT_EQ(U::WRemoveTrailing(L" ab", changed), L" ab");
  EXPECT_FALSE(changed);

  // The buffer is trimmed at both ends within len, and len is set to the new length. The
  // characters behind it are not cleared, so only the first len are compared.
  struct Trim {
    std::wstring buf;
    int len;
    std::wstring want;
  } trims[] = {
      {L" \tab \u00A0XYZ", 6, L"ab"},
      {L" \tab \u00A0XYZ", 100, L"ab \u00A0XYZ"},  // len cut to the buffer
      {L" \t \u00A0", 4, L""},
      {L"ab", -1, L""},
  };
  for (const auto& t : trims) {
    SCOPED_TRACE(Show(t.buf));
    std::wstring s = t.buf;
    int len = t.len;
    U::WideTrimBuffer(s, len);
    ASSERT_EQ(len, static_cast<int>(t.want.size()));
    EXPECT_EQ(s.substr(0, len), t.want);
  }

  std::wstring lead = L"  a  ";
  // Replacement stops at the first other character, so the spaces behind the a stay until
  // WReplaceChar takes them.
  WReplaceLeadingChar(lead, L' ', L'.');
  EXPECT_EQ(lead, L"..a  ");
  WReplaceChar(lead, L' ', L'_');
  EXPECT_EQ(lead, L"..a__");
}

TEST(QvUniUtilsConvert, IsUTF8String) {
  // Pure ASCII is not reported as UTF-8: the result is false and the flag tells the caller why.
  // One invalid byte is enough to refuse a text, even one with two valid pairs after it.
  struct Case {
    const char* what;
    std::string bytes;
    bool want;
    int ascii;  // -1: left alone
  } cases[] = {
      {"two-byte e-acute", "\xC3\xA9", true, 0},
      {"pure ascii", "hello", false, 1},
      {"single byte", "h", false, -1},
      {"empty", "", false, -1},
      {"lone continuation", "a\x80\xC3\xA9\xC3\xA9", false, 0},
      {"valid text", "caf\xC3\xA9 \xE2\x82\xAC", true, 0},
      {"truncated at the end", "caf\xC3\xA9 \xE2\x82", false, 0},
      {"FE byte", "\xC3\xA9\xFE", false, 0},
      {"latin-1", "caf\xE9 na\xEFve", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool ascii = false;
    bool touched = true;
    if (c.ascii == -1) {
      // Texts shorter than two bytes must leave the flag alone. It starts as true here, so a
      // function that cleared it would be noticed.
      ascii = true;
      EXPECT_EQ(IsUTF8String(c.bytes, ascii), c.want);
      touched = !ascii;
      EXPECT_FALSE(touched);
    } else {
      EXPECT_EQ(IsUTF8String(c.bytes, ascii), c.want);
      EXPECT_EQ(ascii, c.ascii == 1);
    }
  }
}

// Only the first 50,000 bytes are inspected; a valid sequence that the window cuts in half is
// still valid, a sequence cut by the end of the text is not.
TEST(QvUniUtilsConvert, IsUTF8StringWindowDoesNotCutSequences) {
  bool ascii = false;
  // The window ends after E2 82, and AC lies just outside. Those two bytes fit the start of a
  // sequence, so the text is accepted.
  const std::string cut = std::string(49998, 'a') + "\xE2\x82\xAC" + "tail";
  EXPECT_TRUE(IsUTF8String(cut, ascii));
  // C3 is the last byte of the window and its partner lies outside. That is no error, but without
  // any pair seen there is no evidence for UTF-8.
  const std::string cutLater = std::string(49999, 'a') + "\xC3\xA9";
  EXPECT_FALSE(IsUTF8String(cutLater, ascii));  // no pair inside the window: nothing counted
  // The same E2 82 at the same place, but now the text itself ends there, so the sequence is
  // incomplete and refused.
  const std::string truncated = std::string(49998, 'a') + "\xE2\x82";
  EXPECT_FALSE(IsUTF8String(truncated, ascii));
}

TEST(QvUniUtilsConvert, FileMayBeUTF8) {
  testsupport::TempDir dir;
  // Writes the raw bytes and returns the path. The file is opened without sharing, so it must be
  // closed before the function under test can open it.
  auto write = [&](const wchar_t* name, const std::string& bytes) {
    const std::wstring path = dir.File(name);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    return path;
  };
  EXPECT_TRUE(U::FileMayBeUTF8(write(L"u.txt", "caf\xC3\xA9 \xE2\x82\xAC")));
  EXPECT_FALSE(U::FileMayBeUTF8(write(L"l.txt", "a\x80 b\x81 \xC3\xA9")));
  // An empty file holds nothing that contradicts UTF-8, so the answer is true, unlike IsUTF8String
  // with an empty text.
  EXPECT_TRUE(U::FileMayBeUTF8(write(L"e.txt", "")));
  // A pair across a 128-byte block boundary is not looked at.
  EXPECT_TRUE(U::FileMayBeUTF8(write(L"b.txt", std::string(128, 'a') + "\x80")));
  // Here the stray byte is at offset 126, inside the first block together with the byte before it,
  // so it is found.
  EXPECT_FALSE(U::FileMayBeUTF8(write(L"c.txt", std::string(126, 'a') + "\x80")));
  EXPECT_FALSE(U::FileMayBeUTF8(dir.File(L"missing.txt")));
}

TEST(QvUniUtilsConvert, OneByteTestsAndLineCounts) {
  // The calls run while the table is built, and the loop only compares the results. IsAnsi accepts
  // a TAB but IsBufferAnsi does not. The Between tests take a first and last position, counted
  // from 1 and both included, and an empty range is true.
  struct Case {
    const char* what;
    bool got, want;
  } cases[] = {
      {"IsAnsi within len", U::IsAnsi(L"a\tb\u0100", 3), true},
      {"IsAnsi whole", U::IsAnsi(L"a\tb\u0100", 4), false},
      {"IsAnsi len past string", U::IsAnsi(L"a\tb\u0100", 100), false},
      {"IsBufferAnsi tab", U::IsBufferAnsi(L"a\tb", 3), false},
      {"IsBufferAnsi latin", U::IsBufferAnsi(L"\u00E9x\u0100", 2), true},
      {"IsStringAnsi empty", U::IsStringAnsi(L""), true},
      {"IsStringAnsi wide", U::IsStringAnsi(L"a\u0100"), false},
      {"Between excludes tab", U::IsBufferAnsiBetween(L"a\tb", 3, 1, 3), false},
      {"Between after tab", U::IsBufferAnsiBetween(L"a\tb", 3, 3, 9), true},
      {"Between empty range", U::IsBufferAnsiBetween(L"\u0100", 1, 2, 1), true},
      {"Between len past string", U::IsBufferAnsiBetween(L"ab", 50, 1, 50), true},
      {"StringBetween", U::IsStringAnsiBetween(L"a\u0100b", 1, 2), false},
      {"AlphaNumeric empty", U::IsAlphaNumeric(L""), false},
      {"AlphaNumeric punctuation", U::IsAlphaNumeric(L".,;\u00E9"), false},
      {"AlphaNumeric tab", U::IsAlphaNumeric(L".\t"), true},
      {"AlphaNumeric digit", U::IsAlphaNumeric(L"-7"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
  // The result is the number of line breaks plus one, so even an empty text has one line. CR LF is
  // one break, but LF CR is two.
  struct Lines {
    std::wstring s;
    int want;
  } lines[] = {{L"", 1}, {L"a\r\nb", 2}, {L"a\r\rb", 3}, {L"a\n\rb", 3}, {L"a\n", 2}, {L"\r\n\r\n", 3}};
  for (const auto& l : lines) {
    SCOPED_TRACE(Show(l.s));
    EXPECT_EQ(U::WCalcLines(l.s), l.want);
  }
}

TEST(QvUniUtilsConvert, WorkBufferHelpers) {
  // Positions count from 1, an index of 0 behaves like 1, and a start behind the end gives an
  // empty text.
  struct Copy {
    int index, len;
    std::wstring want;
  } copies[] = {
      {2, 10, L"bcd"},  // reaching past the end stops one short of the last character
      {2, 4, L"bcd"},  {2, 3, L"bcd"}, {2, 2, L"bc"}, {6, 1, L""}, {1, 0, L""}, {0, 2, L"ab"},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.len));
    EXPECT_EQ(U::WBCopy(L"abcde", c.index, c.len), c.want);
  }

  // Six characters are in use and XX is leftover buffer. WDelete takes the used length, the
  // position from 1 and the count, and returns the new used length; the string itself need not
  // shrink.
  std::wstring s = L"abcdefXX";
  EXPECT_EQ(U::WDelete(s, 6, 2, 2), 4);
  EXPECT_EQ(s.substr(0, 4), L"adef");
  s = L"abcdef";
  EXPECT_EQ(U::WDelete(s, 6, 5, 10), 4);  // cut to what exists
  EXPECT_EQ(s.substr(0, 4), L"abcd");
  // Position 0 lies before the first character, so nothing is deleted and the length comes back
  // unchanged.
  EXPECT_EQ(U::WDelete(s, 6, 0, 1), 6);
  EXPECT_EQ(U::WDelete(s, 99, 7, 1), 6);  // len cut to the buffer; x beyond it

  s = L"abcd";
  // The text goes in before the third character, and the string grows to hold it.
  EXPECT_EQ(U::WInsert(L"XY", 3, s, 4), 6);
  EXPECT_EQ(s.substr(0, 6), L"abXYcd");
  s = L"ab";
  EXPECT_EQ(U::WInsert(L"X", 9, s, 50), 3);  // appended at the real end
  EXPECT_EQ(s, L"abX");

  wchar_t buf[] = L"abcdef";
  // The source comes first and the ranges share the c. Copying forward one by one would read a
  // character already overwritten and give "ababaf".
  U::WMove(buf, buf + 2, 3);  // overlapping
  EXPECT_EQ(std::wstring(buf), L"ababcf");
  U::FillWideChar(buf, 5, L'z');
  EXPECT_EQ(std::wstring(buf), L"zzzzzf");

  s = L"abcdef";
  U::StrRemoveRight(s, 3);
  EXPECT_EQ(s, L"abc");
  // Removing nothing and cutting to more than the length both leave the text as it is.
  U::StrRemoveRight(s, 0);
  WTruncate(s, 10);
  EXPECT_EQ(s, L"abc");

  // Each byte corresponds to one character in both directions, so E9 is U+00E9 and no UTF-8
  // decoding takes place.
  EXPECT_EQ(U::ASCIITostring("a\xE9"), L"a\u00E9");
  EXPECT_EQ(U::stringToASCII(L"a\u00E9"), "a\xE9");
}

TEST(QvUniUtilsConvert, LevenshteinAndFuzzyFind) {
  // Each insertion, deletion or substitution counts as 1. A difference in case is a substitution
  // too, so "a" and "A" are 1 apart.
  struct Case {
    std::wstring s, t;
    int want;
  } cases[] = {
      {L"kitten", L"mitten", 1}, {L"flaw", L"lawn", 2},      {L"", L"abc", 3}, {L"abc", L"", 3},
      {L"abc", L"abc", 0},       {L"kitten", L"sitting", 3}, {L"a", L"A", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.s) + " / " + Show(c.t));
    EXPECT_EQ(U::LevenshteinDistance(c.s, c.t), c.want);
  }

  int d = -1;
  // The letters must occur in order, but others may lie between them, and case is ignored. d
  // receives the length of the stretch from the first to the last match, here A to C, which is 3.
  EXPECT_TRUE(U::WNCFuzzyFind(L"ac", L"ABC", d));
  EXPECT_EQ(d, 3);
  d = -1;
  EXPECT_FALSE(U::WNCFuzzyFind(L"ca", L"abc", d));  // order matters
  // A failed search leaves d as it was, so callers must look at the result before using it.
  EXPECT_EQ(d, -1);
  EXPECT_FALSE(U::WNCFuzzyFind(L"", L"abc", d));
  EXPECT_FALSE(U::WNCFuzzyFind(L"abcd", L"abc", d));
  std::vector<int> positions;
  EXPECT_TRUE(U::WNCFuzzyFind(L"ab", L"xaby", d, &positions));
  // Positions count from 1, so a and b in "xaby" are 2 and 3.
  EXPECT_EQ(positions, (std::vector<int>{2, 3}));
  EXPECT_EQ(d, 2);
}

// With no regular expression engine hooked in, a search reports -1 and empties the match text, so
// no stale match is left behind, and a replacement returns its subject, the third argument,
// unchanged.
TEST(QvUniUtilsConvert, RegexHooksAnswerNothingWhileEmpty) {
  std::wstring sx = L"stale";
  EXPECT_EQ(U::PosRegEx(L"a+", L"baa", 1, sx), -1);
  EXPECT_EQ(sx, L"");
  EXPECT_EQ(U::RegExReplace(L"a", L"b", L"aaa"), L"aaa");
}

}  // namespace
