// The code hint's pure scanners: the expression around a column of a row (calls collapsed, a
// bracket without its partner left alone) and the [Hints] entries that describe a word (plain
// names, several signatures of one name, description entries, prefix and suffix patterns).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo/editor/CodeHint.h"

namespace {

// Each row is scanned from one column, and the collapsed text is compared with the column where
// the expression starts. In the first case column 10 is the final "c". Going left, the scan takes
// the dot, meets the bracket at 8, skips to its partner at 3, keeps only "()" and goes on through
// "b" and "a" to column 0.
TEST(QvMemoCodeHintMatch, ExpressionAroundAColumn) {
  struct TCase {
    const char* Name;
    const wchar_t* Row;
    int Column;
    const wchar_t* Triggers;
    const wchar_t* Expected;
    // Counted in the uncollapsed row, so Expected may be shorter than the stretch it stands for.
    // When nothing is found it still has a fixed value: one past the column for a blank (column 1
    // gives 2), and the column itself when that lies outside the row (3 gives 3, -1 gives -1).
    int Start;
  };
  const TCase cases[] = {
      {"a call before a member is collapsed", L"a.b(x, y).c", 10, L".", L"a.b().c", 0},
      {"on the called name the scan stops at its bracket", L"a.b(x, y).c", 2, L".", L"a.b", 0},
      {"from the middle of the last name to its end", L"a.b(x, y).cde", 11, L".", L"a.b().cde", 0},
      {"nested calls collapse as one", L"g(h(1), k[2]).m", 14, L".", L"g().m", 0},
      {"an index after a call collapses both", L"f(x)[0].y", 8, L".", L"f()[].y", 0},
      {"nested indexes", L"a[b[1]].c", 8, L".", L"a[].c", 0},
      {"the expression starts after a blank", L"x = foo.bar", 9, L".", L"foo.bar", 4},
      {"and after a no-break space", L"x\u00A0y.z", 4, L".", L"y.z", 2},
      {"without a trigger after it a bracket is not collapsed", L"a.b(x).c", 7, L"", L".c", 6},
      {"a closing bracket without its partner stops the scan", L"foo).bar", 5, L".", L"bar", 5},
      {"also at the row's start", L").x", 2, L".", L"x", 2},
      {"an index without its partner", L"x]].y", 4, L".", L"y", 4},
      {"a blank under the pointer gives nothing", L"a b", 1, L".", L"", 2},
      {"the last column of the row", L"abc", 2, L".", L"abc", 0},
      {"a column past the row's end gives nothing", L"abc", 3, L".", L"", 3},
      {"a negative column gives nothing", L"abc", -1, L".", L"", -1},
      {"an empty row", L"", 0, L".", L"", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // No case expects -99, so a scan that returns without setting the start fails here, even when
    // its text is empty.
    int start = -99;
    EXPECT_EQ(c.Expected, CodeAtText(c.Row, c.Column, c.Triggers, start));
    EXPECT_EQ(c.Start, start);
  }
}

// The entries of one syntax's [Hints] section, as the companion file lists them.
const std::vector<std::wstring> kHints = {
    L"1=f(a, b)",
    L"1=f(c)",
    L"1=g(x)",
    L"1=f(d, e, f)",
    L"2=add(a)\u00A6Adds two numbers",
    L"1=sub(a)\u00A6Subtracts",
    L"1=border*\u00A6Border shorthand",
    L"3=margin*\u00A6Not a pattern with key 3",
    L"1=*.append(x)\u00A6Adds an item",
    L"1=a().b(x)\u00A6Chained",
    L"2=<b(x)\u00A6Bold",
    L"1=*.length\u00A6Its length",
};

// An entry reads key, equals sign, signature and, after the broken bar, a description. The key
// decides the layout: with 2 the signature comes first and TextLayout is set, as for "add"; with 1
// the description comes first, as for "sub".
TEST(QvMemoCodeHintMatch, HintEntriesForAWord) {
  struct TCase {
    const char* Name;
    const wchar_t* Word;
    // When true, the word is looked up with "<" before it, so "b" finds the entry "<b(x)". The
    // same word without the flag finds nothing.
    bool HtmlTag;
    std::vector<std::wstring> Lines;
    bool TextLayout;
    // For a pattern that begins with a star, the tail is what follows the star up to the
    // arguments: "*.append(x)" gives ".append". For every other kind of match it stays empty.
    const wchar_t* Tail;
  };
  // Only neighbouring entries of one name are gathered. The first two entries name "f" and the
  // third names "g", so the run ends there and "f(d, e, f)" further down is not listed.
  const TCase cases[] = {
      {"the first run of signatures under the name", L"f", false, {L"f", L"f(a, b)", L"f(c)"}, false, L""},
      {"names compare without case", L"F", false, {L"f", L"f(a, b)", L"f(c)"}, false, L""},
      {"a single signature", L"g", false, {L"g", L"g(x)"}, false, L""},
      {"a prefix of a name is not the name", L"su", false, {}, false, L""},
      {"a description entry: the signature heads the text", L"add", false, {L"add(a)", L"Adds two numbers"}, true,
       L""},
      {"a signature entry: the description heads it", L"sub", false, {L"Subtracts", L"sub(a)"}, false, L""},
      {"a prefix pattern matches longer words", L"border-top", false, {L"Border shorthand", L"border*"}, false, L""},
      {"with several parts", L"border-left-color", false, {L"Border shorthand", L"border*"}, false, L""},
      {"but not the prefix itself", L"border", false, {}, false, L""},
      {"key 3 is no pattern", L"margin-top", false, {}, false, L""},
      {"a suffix pattern matches any owner", L"x.append", false, {L"Adds an item", L".append(x)"}, false,
       L".append"},
      {"another owner", L"list.append", false, {L"Adds an item", L".append(x)"}, false, L".append"},
      {"a suffix pattern without a signature", L"name.length", false, {L"Its length", L".length"}, false,
       L".length"},
      {"the suffix must end the word", L"x.appendix", false, {}, false, L""},
      {"a collapsed call in the name", L"a().b", false, {L"Chained", L"a().b(x)"}, false, L""},
      {"an HTML tag is looked up with its bracket", L"b", true, {L"<b(x)", L"Bold"}, true, L""},
      {"other words are not", L"b", false, {}, false, L""},
      {"an empty word matches nothing", L"", false, {}, false, L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new match for each case keeps lines or flags of the case before from being counted.
    THintMatch match;
    // An empty Lines stands for no match: the call must then return false, and Active must stay
    // false as well.
    EXPECT_EQ(!c.Lines.empty(), MatchHintEntries(kHints, c.Word, L'(', c.HtmlTag, match));
    EXPECT_EQ(c.Lines, match.Lines);
    EXPECT_EQ(!c.Lines.empty(), match.Active);
    EXPECT_EQ(c.TextLayout, match.TextLayout);
    EXPECT_EQ(c.Tail, match.SuffixTail);
  }
}

// The loop compares no results; it only requires that every call returns for entries with empty
// names, lone stars or lone brackets. The result is checked once, after it.
TEST(QvMemoCodeHintMatch, DamagedEntriesMatchNothingAndDoNotStopTheSearch) {
  const std::vector<std::wstring> hints = {
      L"", L"no equals sign", L"1=", L"1=\u00A6", L"1=*", L"1=*\u00A6", L"1=(", L"1=f(", L"=f(x)"};
  for (const wchar_t* word : {L"f", L"*", L"(", L"x", L"\u00A6"}) {
    SCOPED_TRACE(testing::Message() << "word " << static_cast<int>(word[0]));
    THintMatch match;
    MatchHintEntries(hints, word, L'(', false, match);
  }
  // The two entries with an opening bracket and no closing one still name "f".
  THintMatch match;
  EXPECT_TRUE(MatchHintEntries(hints, L"f", L'(', false, match));
  // The name heads the list, followed by both signatures. They are neighbours and so form one run,
  // although the second entry has an empty key.
  EXPECT_EQ((std::vector<std::wstring>{L"f", L"f(", L"f(x)"}), match.Lines);
}

}  // namespace
