#include <gtest/gtest.h>

#include <string>

#include "common/EditCfg.h"

namespace {

struct TGlobCase {
  const wchar_t* Pattern;
  const wchar_t* Name;
  bool Matches;
};

void RunCases(std::initializer_list<TGlobCase> cases) {
  for (const TGlobCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "glob \"" << testing::PrintToString(std::wstring(c.Pattern))
                                    << "\" name " << testing::PrintToString(std::wstring(c.Name)));
    EXPECT_EQ(GlobMatch(c.Pattern, c.Name), c.Matches);
  }
}

}  // namespace

TEST(GlobMatch, StarsQuestionMarksAndLiterals) {
  RunCases({
      {L"*", L"a", true},
      {L"*", L"", false},  // a lone star needs a name
      {L"*.js", L"a.js", true},
      {L"*.js", L"a.jsx", false},
      {L"*.c", L"x.cs", false},
      {L"Makefile", L"Makefile", true},
      {L"Makefile", L"Makefiles", false},
      {L"makefile", L"Makefile", false},  // case matters
      {L"abc*", L"abc", true},
      {L"a*b", L"a/b", false},  // one star stops at "/"
      {L"a**b", L"a/x/b", true},
      {L"**", L"a/b", true},
      {L"?.c", L"a.c", true},
      {L"?.c", L"ab.c", false},
      {L"a\\*b", L"a*b", true},
      {L"a\\*b", L"axb", false},
      {L"abc\\", L"abc\\", false},  // a backslash at the end matches nothing
      {L"abc\\", L"abc", false},
      {L"", L"a", false},
  });
}

TEST(GlobMatch, BracketSets) {
  RunCases({
      {L"[a-c].txt", L"b.txt", true},
      {L"[a-c].txt", L"d.txt", false},
      {L"[!abc].txt", L"b.txt", false},
      {L"[!abc].txt", L"d.txt", true},
      {L"[^a].txt", L"^.txt", true},  // "^" is an ordinary entry
      {L"[^a].txt", L"a.txt", true},
      {L"[^a].txt", L"b.txt", false},
      {L"[-a]", L"-", true},  // "-" first or last is itself
      {L"[a-]", L"-", true},
      {L"[z-a]", L"m", false},  // a reversed range holds nothing
      {L"[\\]]", L"]", true},
      {L"[!x]", L"/", false},  // a set never matches "/"
      {L"[abc", L"[abc", true},  // no closing bracket: "[" is itself
      {L"[abc", L"a", false},
      {L"[a/]", L"[a/]", true},  // "/" before "]": "[" is itself
      {L"[]x", L"x", false},     // the first "]" ends an empty set
  });
}

TEST(GlobMatch, BraceAlternatives) {
  RunCases({
      {L"*.{js,ts}", L"b.ts", true},
      {L"*.{js,ts}", L"b.cs", false},
      {L"{a,{b,c}}x", L"cx", true},
      {L"{a,{b,c}}x", L"ax", true},
      {L"{a,{b,c}}x", L"dx", false},
      {L"a*{b,c}d", L"axbd", true},
      {L"{,a}b", L"b", true},
      {L"{,a}b", L"ab", true},
      {L"a{,b}", L"a", true},
      {L"a{,b}", L"ab", true},
      {L"{abc}", L"{abc}", true},  // no comma: the brace is itself
      {L"{abc}", L"abc", false},
      {L"{a,b", L"{a,b", true},  // no closing brace
      {L"{a\\,b,c}", L"a,b", true},  // an escaped comma does not split
      {L"{a\\,b,c}", L"b", false},
      {L"{*.c,Makefile}", L"x.c", true},
  });
}

TEST(GlobMatch, NumericAndCharacterRanges) {
  RunCases({
      {L"{01..10}.txt", L"05.txt", true},
      {L"{01..10}.txt", L"10.txt", true},
      {L"{01..10}.txt", L"5.txt", false},
      {L"{01..10}.txt", L"005.txt", false},
      {L"{1..10}.txt", L"5.txt", true},
      {L"{1..10}.txt", L"05.txt", false},
      {L"{1..10}.txt", L"11.txt", false},
      {L"{3..1}", L"2", true},  // either order
      {L"{-1..1}", L"-1", true},
      {L"{-1..1}", L"0", true},
      {L"{-1..1}", L"-2", false},
      {L"{1..3}0", L"10", false},  // the number takes the longest run of digits
      {L"v{1..99999999999999999999}", L"v5", false},  // an end too large is no range
      {L"x{a..c}y", L"xby", true},
      {L"x{a..c}y", L"xdy", false},
      {L"x{c..a}y", L"xay", true},
      {L"{1..3,x}", L"x", true},  // "}" does not follow the second end: alternatives
      {L"{1..3,x}", L"1..3", true},
      {L"{1..3,x}", L"2", false},
  });
}

// What "*" alone, "?", zero-padded and negative ranges and character ranges with an escaped end
// accept.
TEST(GlobMatch, RangesAndSingleCharacters) {
  RunCases({
      {L"*", L"a/b", true},  // a lone star matches every non-empty name
      {L"a?b", L"a/b", true},
      {L"{-05..3}", L"-05", true},
      {L"{-05..3}", L"-5", false},
      {L"{-05..3}", L"003", true},
      {L"{-05..3}", L"3", false},
      {L"{0..10}", L"0", true},
      {L"{0..10}", L"00", false},
      {L"{0..10}", L"7", true},
      {L"x{a..\\c}y", L"xby", true},
      {L"x{a..\\c}y", L"xdy", false},
      {L"{1..c}", L"{1..c}", true},  // a number cannot start a character range
      {L"{1..c}", L"b", false},
      {L"a{b,c", L"a{b,c", true},
      {L"[\\-a]", L"-", true},
      {L"[a\\]]", L"]", true},
  });
}

// Backtracking over stars and alternatives would not finish on these; each takes a moment here.
TEST(GlobMatch, ManyStarsAndGroupsStayFast) {
  std::wstring stars;
  for (int i = 0; i < 40; ++i) stars += L"*a";
  stars += L"*b";
  EXPECT_FALSE(GlobMatch(stars, std::wstring(200, L'a')));
  EXPECT_TRUE(GlobMatch(stars, std::wstring(200, L'a') + L"b"));

  std::wstring groups, name;
  for (int i = 0; i < 40; ++i) {
    groups += L"{a,*,{b,a*}}";
    name += L"a";
  }
  EXPECT_FALSE(GlobMatch(groups + L"c", name + L"b"));
  EXPECT_TRUE(GlobMatch(groups, name));

  std::wstring nested;
  for (int i = 0; i < 300; ++i) nested += L"{a,";
  nested += L"b";
  for (int i = 0; i < 300; ++i) nested += L"}";
  EXPECT_NO_FATAL_FAILURE(GlobMatch(nested, L"b"));
}

TEST(GlobMatch, BraceScanFindsAlternativesAndRanges) {
  TBraceInfo alt = ScanBrace(L"x{a,{b,c},}y", 1, 12);
  EXPECT_FALSE(alt.isRange);
  EXPECT_EQ(alt.commaCount, 2);
  EXPECT_EQ(alt.ofsCount, 3);
  EXPECT_EQ(alt.ofs, (std::vector<int>{2, 4, 10}));
  EXPECT_EQ(alt.nextIdx, 11);

  TBraceInfo num = ScanBrace(L"{-05..3}", 0, 8);
  EXPECT_TRUE(num.isRange);
  EXPECT_TRUE(num.rngIsNum);
  EXPECT_EQ(num.rngInt1, -5);
  EXPECT_EQ(num.rngInt2, 3);
  EXPECT_EQ(num.rngWidth, 3);

  EXPECT_EQ(ScanBrace(L"{ab", 0, 3).nextIdx, -1);
}

// Section headers come from any folder a user opens. A glob of many unclosed "[" or "{", or of
// groups nested deeply, is read once: each of these would take minutes (and memory growing with
// the glob times the name) if every "[" or "{" looked for its end anew.
TEST(GlobMatch, HostileGlobsStayLinear) {
  const size_t n = 100000;
  const std::wstring name = L"a[b{c.txt";
  EXPECT_FALSE(GlobMatch(std::wstring(n, L'['), name));
  EXPECT_TRUE(GlobMatch(std::wstring(n, L'[') + L"x", std::wstring(n, L'[') + L"x"));
  EXPECT_FALSE(GlobMatch(std::wstring(n, L'{'), name));
  EXPECT_TRUE(GlobMatch(L"a" + std::wstring(n, L'{') + L",*", L"a" + std::wstring(n, L'{') + L",b"));
  EXPECT_FALSE(GlobMatch(std::wstring(n, L'\\'), name));

  // Groups nested 50,000 deep, with and without commas, and a long number.
  const size_t depth = 50000;
  std::wstring commas = std::wstring(depth, L'{') + L"b";
  std::wstring plain = std::wstring(depth, L'{') + L"b";
  for (size_t i = 0; i < depth; ++i) {
    commas += L",a}";
    plain += L"}";
  }
  EXPECT_TRUE(GlobMatch(commas, L"b"));
  EXPECT_TRUE(GlobMatch(commas, L"a"));
  EXPECT_FALSE(GlobMatch(commas, L"c"));
  EXPECT_TRUE(GlobMatch(plain, plain));
  EXPECT_FALSE(GlobMatch(L"x{1..99}", L"x" + std::wstring(n, L'0') + L"7"));  // not written with zeros
  EXPECT_TRUE(GlobMatch(L"*{1..99}*", std::wstring(2000, L'5') + L"x42x"));

  // The longest section name the format allows, all stars and groups, against a long name: every
  // state at every position once.
  std::wstring wild;
  while (wild.size() < 4096) wild += L"*{a,*,{b,*a}}";
  wild.resize(4096);
  const std::wstring longName = std::wstring(8000, L'a') + L"c";
  EXPECT_FALSE(GlobMatch(wild + L"b", longName));
  EXPECT_TRUE(GlobMatch(wild.substr(0, 13 * 300) + L"c", longName));
}

// Globs that hold "/" are matched against the path below the .editorconfig's folder.
TEST(GlobMatch, PathGlobs) {
  struct TPathCase {
    const wchar_t* Pattern;
    const wchar_t* Path;
    bool Matches;
  } cases[] = {
      {L"src/*.c", L"src/a.c", true},
      {L"src/*.c", L"src/x/a.c", false},
      {L"src/*.c", L"x/src/a.c", false},
      {L"/top.txt", L"top.txt", true},  // a leading "/" anchors like any "/"
      {L"/top.txt", L"a/top.txt", false},
      {L"/*", L"a.txt", true},
      {L"/*", L"a/b.txt", false},
      {L"**/x.txt", L"x.txt", true},  // "**/" also takes no folder at all
      {L"**/x.txt", L"a/b/x.txt", true},
      {L"**/x.txt", L"ax.txt", false},
      {L"a/**/b", L"a/b", true},
      {L"a/**/b", L"a/x/y/b", true},
      {L"a/**/b", L"ab", false},
      {L"**/x.txt", L"a/x.txt", true},
      {L"a/**/b", L"a/xb", false},  // "/**/" takes no folder or whole ones
      {L"a**/b", L"ab", false},     // only a "**" between two "/" may take the "/" with it
      {L"lib/**.h", L"lib/a/b.h", true},
      {L"{src,lib}/*.[ch]", L"lib/x.h", true},
      {L"{src,lib}/*.[ch]", L"doc/x.h", false},
      {L"src/[a/]x", L"src/[a/]x", true},
  };
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.Pattern)) << " vs "
                                    << testing::PrintToString(std::wstring(c.Path)));
    EXPECT_EQ(GlobMatchPath(c.Pattern, c.Path), c.Matches);
  }
  EXPECT_FALSE(GlobMatch(L"**/x.txt", L"x.txt"));  // names keep the plain rule
}
