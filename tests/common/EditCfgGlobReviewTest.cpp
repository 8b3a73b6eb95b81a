#include <gtest/gtest.h>

#include <string>

#include "common/EditCfg.h"

namespace {

struct TGlobCase {
  const wchar_t* Pattern;
  const wchar_t* Name;
  bool Matches;
};

}  // namespace

// Further glob rules: what "*" alone, "?", zero-padded and negative ranges and character ranges
// with an escaped end accept.
TEST(GlobMatchReview, RangesAndSingleCharacters) {
  const TGlobCase cases[] = {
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
  };
  for (const TGlobCase& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.Pattern)) << " vs "
                                    << testing::PrintToString(std::wstring(c.Name)));
    EXPECT_EQ(GlobMatch(c.Pattern, c.Name), c.Matches);
  }
}
