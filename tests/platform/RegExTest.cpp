/*
 * Checks TPerlRegEx, a matcher that keeps its state between calls: options, pattern and subject
 * are set first, Match finds the first match, MatchAgain goes on from Start, and the getters and
 * replacement calls work on the match last found. Offsets count UTF-16 units from 1, so an offset
 * of 0 can stand for "nothing found". Prepare brings an object into a known state and AllMatches
 * collects a whole loop, which lets the table tests compare complete lists. A search without a
 * match returns false, while a pattern that does not compile or a search that exceeds its limit
 * raises ERegularExpressionError.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/RegEx.h"

namespace {

// One match as the tables list it. The equality operator is what lets EXPECT_EQ compare whole
// vectors of these.
struct TFound {
  int Offset;
  std::wstring Text;
  bool operator==(const TFound& o) const { return Offset == o.Offset && Text == o.Text; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TFound
// and keep its name. Units of 128 and above print as '?', a surrogate pair therefore as two of
// them.
void PrintTo(const TFound& f, std::ostream* os) {
  *os << "{" << f.Offset << ", \"";
  for (wchar_t c : f.Text) *os << (c < 128 ? static_cast<char>(c) : '?');
  *os << "\"}";
}

// Every match of a Match / MatchAgain loop; a loop that does not end fails instead of hanging.
std::vector<TFound> AllMatches(TPerlRegEx& re) {
  std::vector<TFound> out;
  if (!re.Match()) return out;
  do {
    out.push_back({re.GetMatchedOffset(), re.GetMatchedText()});
    if (out.size() > 100) {
      ADD_FAILURE() << "MatchAgain does not come to an end";
      break;
    }
  } while (re.MatchAgain());
  return out;
}

// The options are set even when the caller gives none, which clears those of an earlier use of the
// same object. Setting the subject also puts Start and Stop back to the whole text.
TPerlRegEx& Prepare(TPerlRegEx& re, const std::wstring& pattern, const std::wstring& subject,
                  TPerlRegExOptions options = {}) {
  re.SetOptions(options);
  re.SetRegEx(pattern);
  re.SetSubject(subject);
  return re;
}

}  // namespace

TEST(RegEx, CaseInsensitiveMultiLineMatchWithGroupsOnWindowsLines) {
  TPerlRegEx re;
  Prepare(re, L"^(\\w+) (line)$", L"first Line\r\nSECOND line\r\nthird LINE", {preCaseLess, preMultiLine});
  re.Study();

  // Offsets run through the line ends: "first Line" fills 1 to 10, CR and LF are 11 and 12, so the
  // second row begins at 13.
  struct TRow { int Offset; std::wstring Word; int WordOffset; std::wstring Line; int LineOffset; };
  const TRow expected[] = {{1, L"first", 1, L"Line", 7},
                           {13, L"SECOND", 13, L"line", 20},
                           {26, L"third", 26, L"LINE", 32}};
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.GetGroupCount(), 2);
  for (const TRow& row : expected) {
    SCOPED_TRACE(row.Offset);
    EXPECT_EQ(re.GetMatchedOffset(), row.Offset);
    // The 1 is the space between the groups: 5 + 1 + 4 = 10 in the first row, with neither CR nor
    // LF counted although $ matched before them.
    EXPECT_EQ(re.GetMatchedLength(), static_cast<int>(row.Word.size() + 1 + row.Line.size()));
    EXPECT_EQ(re.GetGroups(1), row.Word);
    EXPECT_EQ(re.GetGroupOffsets(1), row.WordOffset);
    EXPECT_EQ(re.GetGroupLengths(1), static_cast<int>(row.Word.size()));
    EXPECT_EQ(re.GetGroups(2), row.Line);
    EXPECT_EQ(re.GetGroupOffsets(2), row.LineOffset);
    // Moves on to the next row's match, so it must come after this row's checks. Only the last
    // row, known by its address, may find nothing more.
    const bool more = re.MatchAgain();
    EXPECT_EQ(more, &row != &expected[2]);
  }
  // The failed MatchAgain has cleared the match; nothing of the third line is left to read.
  EXPECT_FALSE(re.GetFoundMatch());
  EXPECT_EQ(re.GetMatchedText(), L"");
  EXPECT_EQ(re.GetMatchedOffset(), 0);

  // Without the options the same pattern finds nothing: case and line starts matter again.
  re.SetOptions({});
  EXPECT_FALSE(re.Match());
}

TEST(RegEx, GroupsThatDidNotTakePartAndNamedGroups) {
  TPerlRegEx re;
  Prepare(re, L"(?<key>\\w+)=(\\d+)?(x)?", L"  size=");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.GetGroupCount(), 3);
  EXPECT_EQ(re.NamedGroup(L"key"), 1);
  EXPECT_EQ(re.NamedGroup(L"missing"), -1);
  EXPECT_EQ(re.GetGroups(1), L"size");
  // Groups 2 and 3 exist but took no part, 4 is past the last group and -1 below the first: all of
  // them read as empty instead of raising.
  for (int index : {2, 3, 4, -1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(re.GetGroups(index), L"");
    EXPECT_EQ(re.GetGroupOffsets(index), 0);
    EXPECT_EQ(re.GetGroupLengths(index), 0);
  }
}

TEST(RegEx, MatchAgainVisitsEveryMatchAndEndsAfterEmptyMatches) {
  struct TCase {
    std::wstring Pattern, Subject;
    TPerlRegExOptions Options;
    std::vector<TFound> Expected;
  };
  // An empty match may stand one past the last character, so a subject of length n can give offset
  // n + 1: in "axb" the last one is at 4.
  const std::vector<TCase> cases = {
      {L"o", L"foo boo", {}, {{2, L"o"}, {3, L"o"}, {6, L"o"}, {7, L"o"}}},
      // Empty matches: one at each place, and a non-empty one right after an empty one.
      {L"x*", L"axb", {}, {{1, L""}, {2, L"x"}, {3, L""}, {4, L""}}},
      {L"(?=a)|a", L"a", {}, {{1, L""}, {1, L"a"}}},
      {L"\\b", L"ab cd", {}, {{1, L""}, {3, L""}, {4, L""}, {6, L""}}},
      {L"", L"", {}, {{1, L""}}},
      // $ before CR LF, never between CR and LF.
      {L"$", L"a\r\nb", {preMultiLine}, {{2, L""}, {5, L""}}},
      // An empty match never lands inside a surrogate pair.
      {L"", L"a\xD83D\xDE00" L"b", {}, {{1, L""}, {2, L""}, {4, L""}, {5, L""}}},
      {L".", L"a\xD83D\xDE00", {}, {{1, L"a"}, {2, L"\xD83D\xDE00"}}},
      {L"^", L"l1\nl2\r\nl3", {preMultiLine}, {{1, L""}, {4, L""}, {8, L""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern #" << (&c - cases.data()));
    TPerlRegEx re;
    Prepare(re, c.Pattern, c.Subject, c.Options);
    EXPECT_EQ(AllMatches(re), c.Expected);
    // The same with JIT.
    re.Study();
    // The second loop can use the same object because it opens with Match, which begins at the
    // first character wherever the first loop ended.
    EXPECT_EQ(AllMatches(re), c.Expected);
  }
}

TEST(RegEx, StartAndStopLimitTheSearch) {
  TPerlRegEx re;
  //                         1   5   9    14   19
  Prepare(re, L"t\\w+", L"one two three two one");
  EXPECT_EQ(re.GetStart(), 1);
  EXPECT_EQ(re.GetStop(), 21);

  // Position 6 is the "w" of the first "two", so that word can no longer match and "three" at 9 is
  // next. MatchAgain needs no Match before it; it searches from Start.
  re.SetStart(6);
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.GetMatchedOffset(), 9);
  EXPECT_EQ(re.GetMatchedText(), L"three");
  EXPECT_EQ(re.GetStart(), 14);  // the character after the match

  // Match ignores Start and begins at the first character.
  re.SetStart(9);
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.GetMatchedOffset(), 5);

  // Stop cuts the subject: the text after it is not seen, not even by $.
  re.SetStop(11);
  // Characters 1 to 11 are "one two thr", so the third word is matched only as far as Stop.
  EXPECT_EQ(AllMatches(re), (std::vector<TFound>{{5, L"two"}, {9, L"thr"}}));
  re.SetRegEx(L"\\w+$");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.GetMatchedText(), L"thr");

  // The text before Start is still seen: ^ does not match at Start, lookbehind looks back.
  re.SetStop(99);
  EXPECT_EQ(re.GetStop(), 21);
  re.SetRegEx(L"^t");
  // Start stands exactly on the "t" of "two", so only the missing line start can make ^t fail.
  re.SetStart(5);
  EXPECT_FALSE(re.MatchAgain());
  re.SetRegEx(L"(?<=two )t\\w+");
  re.SetStart(1);
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.GetMatchedOffset(), 9);

  // Out-of-range values are made safe.
  re.SetStart(-5);
  EXPECT_EQ(re.GetStart(), 1);
  re.SetStop(-1);
  EXPECT_EQ(re.GetStop(), 0);
  re.SetStart(30);
  // Stop was 0 from the check above. With the whole subject open again, only the Start beyond its
  // end is left to prevent a match.
  re.SetStop(21);
  EXPECT_FALSE(re.MatchAgain());

  // A new subject starts over.
  re.SetSubject(L"tt");
  EXPECT_EQ(re.GetStart(), 1);
  EXPECT_EQ(re.GetStop(), 2);
}

TEST(RegEx, ComputeReplacementReferences) {
  TPerlRegEx re;
  Prepare(re, L"(?<first>J\\w+) (\\w+)", L"Mr John Smith.");
  ASSERT_TRUE(re.Match());
  ASSERT_EQ(re.GetMatchedText(), L"John Smith");
  // The strings are C++ literals, so each backslash is doubled. A backslash makes a following $ or
  // backslash plain text but stays in place before "n"; a reference to a group that does not exist
  // gives nothing, and an unfinished one is copied as it stands.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"$2, $1", L"Smith, John"},
      {L"\\2 \\1", L"Smith John"},
      {L"${first}-${2}", L"John-Smith"},
      {L"\\g<first>", L"John"},
      {L"[$&] [\\&] [$0] [\\0]", L"[John Smith] [John Smith] [John Smith] [John Smith]"},
      {L"$`|$'", L"Mr |."},
      {L"$_", L"Mr John Smith."},
      {L"\\$1 \\\\ \\n", L"$1 \\ \\n"},
      {L"$12", L"John2"},  // only two groups: $1 followed by "2"
      {L"$9x${nope}y", L"xy"},
      {L"${unclosed $ \\g<x \\", L"${unclosed $ \\g<x \\"},
      {L"cost: 5$", L"cost: 5$"},
      {L"", L""},
  };
  // One match serves all rows: ComputeReplacement only builds the text and leaves match and
  // subject alone, unlike Replace.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "replacement #" << i);
    re.SetReplacement(cases[i].first);
    EXPECT_EQ(re.ComputeReplacement(), cases[i].second);
  }
}

TEST(RegEx, ReplaceInALoopReplacesEveryMatchWithinStop) {
  struct TCase {
    std::wstring Pattern, Replacement, Subject;
    int Stop;  // -1: whole subject
    std::wstring Expected;
  };
  // In the row with Stop 3 the search covers "1 2". Replacing "1" by "<1>" adds two characters, so
  // Stop has to move to 5 for the "2" to be found, and the "3" stays outside.
  const TCase cases[] = {
      {L"(\\d+)", L"<$1>", L"a1b22c333", -1, L"a<1>b<22>c<333>"},
      {L"\\d", L"", L"1 2 3 4", -1, L"   "},
      {L"x*", L"-", L"abc", -1, L"-a-b-c-"},
      {L"x*", L"-", L"axb", -1, L"-a--b-"},
      {L"\\d", L"<$&>", L"1 2 3 4", 3, L"<1> <2> 3 4"},  // Stop follows the growing text
      {L"(\\w)(\\w)", L"$2$1", L"abcdef", -1, L"badcfe"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
    TPerlRegEx re;
    Prepare(re, c.Pattern, c.Subject);
    re.SetReplacement(c.Replacement);
    if (c.Stop >= 0) re.SetStop(c.Stop);
    int guard = 0;
    if (re.Match()) {
      do {
        const std::wstring inserted = re.Replace();
        // After Replace the inserted text counts as the match, and the search goes on behind it.
        // Otherwise the digit inside "<1>" would be found and wrapped again.
        EXPECT_EQ(re.GetMatchedText(), inserted);
      } while (re.MatchAgain() && ++guard < 100);
    }
    EXPECT_LT(guard, 100);
    EXPECT_EQ(re.GetSubject(), c.Expected);
  }
  TPerlRegEx none;
  Prepare(none, L"z", L"abc");
  none.SetReplacement(L"y");
  EXPECT_FALSE(none.Match());
  // Without a current match Replace inserts nothing and returns an empty string.
  EXPECT_EQ(none.Replace(), L"");
  EXPECT_EQ(none.GetSubject(), L"abc");
}

TEST(RegEx, CompileErrorsRaiseWithTheEnginesMessage) {
  TPerlRegEx re;
  Prepare(re, L"(abc", L"abc");
  try {
    // SetRegEx accepted the broken pattern; it is compiled, and the error raised, only when it is
    // first needed.
    re.Match();
    FAIL() << "no exception";
  } catch (const ERegularExpressionError& e) {
    EXPECT_NE(e.Message().find(L"missing closing parenthesis"), std::wstring::npos) << e.what();
    // The pattern has four characters, so offset 4 is its end, where the parenthesis is missed.
    EXPECT_NE(e.Message().find(L"offset 4"), std::wstring::npos) << e.what();
  }
  // A failed compilation leaves nothing behind, so Compile and Study each try again and raise
  // again.
  EXPECT_FALSE(re.GetCompiled());
  EXPECT_THROW(re.Compile(), ERegularExpressionError);
  EXPECT_THROW(re.Study(), ERegularExpressionError);
  // A lone surrogate in the pattern is an error, not a crash.
  re.SetRegEx(std::wstring(L"a\xD800"));
  EXPECT_THROW(re.Match(), ERegularExpressionError);
  // The object stays usable.
  re.SetRegEx(L"b+");
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.GetMatchedOffset(), 2);
}

TEST(RegEx, MatchLimitRaisesInsteadOfReportingNoMatch) {
  TPerlRegEx re;
  // The final "b" rules out a match, but the engine would try each way to divide the run of "a"
  // among the nested repeats, 2^39 ways for 40 letters. Giving up there must not look like false,
  // which would claim that the subject was searched to the end.
  Prepare(re, L"(a+)+$", std::wstring(40, L'a') + L"b");
  EXPECT_THROW(re.Match(), ERegularExpressionError);
  // Runs the same search with JIT, which has to report the limit in the same way.
  re.Study();
  EXPECT_THROW(re.Match(), ERegularExpressionError);
}

TEST(RegEx, NonAsciiLettersMatchWithoutCase) {
  struct TCase {
    std::wstring Pattern, Subject;
    bool CaseLess;
    std::wstring Expected;  // empty: no match
  };
  // The last row pairs U+10400 with U+10428: the two differ only in their low surrogate, so case
  // folding must work on whole characters, not on UTF-16 units.
  const TCase cases[] = {
      {L"äöü", L"XÄÖÜX", true, L"ÄÖÜ"},
      {L"äöü", L"XÄÖÜX", false, L""},
      {L"σοφία", L"ΣΟΦΊΑ", true, L"ΣΟΦΊΑ"},
      {L"привет", L"Привет, мир", true, L"Привет"},
      {L"\\w+", L"  naïve café", false, L"naïve"},
      {L"\\bcafé\\b", L"un café noir", true, L"café"},
      {L"[а-я]+", L"ДОМ", true, L"ДОМ"},
      {L"\xD801\xDC00", L"x\xD801\xDC28", true, L"\xD801\xDC28"},  // Deseret, outside the BMP
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
    TPerlRegEx re;
    Prepare(re, c.Pattern, c.Subject, c.CaseLess ? TPerlRegExOptions{preCaseLess} : TPerlRegExOptions{});
    EXPECT_EQ(re.Match(), !c.Expected.empty());
    EXPECT_EQ(re.GetMatchedText(), c.Expected);
  }
}

TEST(RegEx, InvalidUtf16InTheSubjectIsHarmless) {
  TPerlRegEx re;
  // The literal is split after the escapes because \x takes all hex digits that follow, and "b"
  // and "c" are hex digits.
  const std::wstring subject = std::wstring(L"a\xD800" L"b\xDC00" L"c\xD83D");
  Prepare(re, L".", subject);
  // Lone surrogates at 2, 4 and 6 are passed over by the dot but keep their places in the count,
  // hence 1, 3 and 5.
  EXPECT_EQ(AllMatches(re), (std::vector<TFound>{{1, L"a"}, {3, L"b"}, {5, L"c"}}));
  re.SetRegEx(L"b\\W?c");
  EXPECT_FALSE(re.Match()) << "a lone surrogate is no character";
  re.SetRegEx(L"c$");
  EXPECT_FALSE(re.Match()) << "the lone surrogate after c is still part of the subject";
  // Stop 5 cuts off the surrogate at 6, so "c" is now the end of the text and $ matches.
  re.SetStop(5);
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.GetMatchedOffset(), 5);

  // A start in the middle of a surrogate pair.
  Prepare(re, L"\\S", L"x\xD83D\xDE00y");
  // Position 3 is the low half of the pair at 2 and 3. The search must go on at "y" and not report
  // half a character.
  re.SetStart(3);
  ASSERT_TRUE(re.MatchAgain());
  EXPECT_EQ(re.GetMatchedText(), L"y");
  EXPECT_EQ(re.GetMatchedOffset(), 4);
}

TEST(RegEx, CompiledPatternIsKeptUntilPatternOrOptionsChange) {
  TPerlRegEx re;
  Prepare(re, L"a", L"A");
  re.Study();
  EXPECT_TRUE(re.GetCompiled());
  EXPECT_TRUE(re.GetStudied());
  // Setting an equal pattern is no change, so the studied form survives; callers may set it again
  // before each search at no cost.
  re.SetRegEx(L"a");  // the same pattern again
  EXPECT_TRUE(re.GetStudied());
  EXPECT_FALSE(re.Match());
  re.SetOptions(re.GetOptions() + TPerlRegExOptions{preCaseLess});
  EXPECT_FALSE(re.GetCompiled());
  // Match compiles by itself after the option change has dropped the old form.
  EXPECT_TRUE(re.Match());
  re.SetRegEx(L"b");
  EXPECT_FALSE(re.GetStudied());
  EXPECT_FALSE(re.Match());
}

TEST(RegEx, OtherOptions) {
  struct TCase {
    TPerlRegExOptions Options;
    std::wstring Pattern, Subject, Expected;
  };
  const TCase cases[] = {
      {{}, L"a.c", L"a\nc abc", L"abc"},
      {{preSingleLine}, L"a.c", L"a\nc abc", L"a\nc"},
      {{preExtended}, L"a b # comment", L"xab", L"ab"},
      {{preUnGreedy}, L"<.+>", L"<a><b>", L"<a>"},
      {{preAnchored}, L"b", L"ab", L""},
      {{preNoAutoCapture}, L"(a)(?<n>b)", L"ab", L"ab"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
    TPerlRegEx re;
    Prepare(re, c.Pattern, c.Subject, c.Options);
    // The result is not checked here because the anchored row finds nothing; its empty text shows
    // that.
    re.Match();
    EXPECT_EQ(re.GetMatchedText(), c.Expected);
  }
  TPerlRegEx re;
  // The table compares only the matched text, which is "ab" with or without the option, so the
  // numbering of groups is checked here: the plain (a) is not counted and the named group becomes
  // 1.
  Prepare(re, L"(a)(?<n>b)", L"ab", {preNoAutoCapture});
  ASSERT_TRUE(re.Match());
  EXPECT_EQ(re.GetGroupCount(), 1);
  EXPECT_EQ(re.GetGroups(1), L"b");
}
