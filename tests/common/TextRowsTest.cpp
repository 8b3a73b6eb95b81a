/*
 * Checks how SplitTextRows cuts text into rows at CR LF, lone CR and lone LF, and which break
 * texts it reports. One table drives a single loop, which runs each text in both trailing-break
 * modes and compares rows and breaks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TextRows.h"

namespace {

using Rows = std::vector<std::wstring>;

struct TSplitCase {
  const char* Name;
  // A std::wstring, not a pointer, so that the last case can carry a NUL inside its 7 characters.
  std::wstring Text;
  Rows EmptyRowRows;  // with TTrailingBreak::EmptyRow
  // Differs from EmptyRowRows only for empty text or a final break, and then by one row:
  // "a\r\n\r\n" gives 3 rows there, 2 here.
  Rows NoRowRows;     // with TTrailingBreak::NoRow
  // In text order, one fewer than EmptyRowRows: "\r\r\n\nx" has 3 breaks, as only the second CR
  // pairs with an LF.
  Rows Breaks;        // the same for both
};

TEST(TextRows, SplitsAtEveryKindOfBreak) {
  const TSplitCase cases[] = {
      {"empty text", L"", {L""}, {}, {}},
      {"no break", L"abc", {L"abc"}, {L"abc"}, {}},
      {"CR LF", L"a\r\nb", {L"a", L"b"}, {L"a", L"b"}, {L"\r\n"}},
      {"lone CR", L"a\rb", {L"a", L"b"}, {L"a", L"b"}, {L"\r"}},
      {"lone LF", L"a\nb", {L"a", L"b"}, {L"a", L"b"}, {L"\n"}},
      {"LF CR is two breaks", L"a\n\rb", {L"a", L"", L"b"}, {L"a", L"", L"b"}, {L"\n", L"\r"}},
      {"trailing CR LF", L"a\r\n", {L"a", L""}, {L"a"}, {L"\r\n"}},
      {"trailing lone CR", L"a\r", {L"a", L""}, {L"a"}, {L"\r"}},
      {"trailing lone LF", L"a\n", {L"a", L""}, {L"a"}, {L"\n"}},
      {"only a break", L"\r\n", {L"", L""}, {L""}, {L"\r\n"}},
      {"mixed breaks and empty rows",
       L"\r\r\n\nx",
       {L"", L"", L"", L"x"},
       {L"", L"", L"", L"x"},
       {L"\r", L"\r\n", L"\n"}},
      {"blank rows at the end", L"a\r\n\r\n", {L"a", L"", L""}, {L"a", L""}, {L"\r\n", L"\r\n"}},
      {"other separators stay in the row",
       std::wstring(L"a\x2028"
                    L"b\x0C"
                    L"c\0d",
                    7),
       {std::wstring(L"a\x2028"
                     L"b\x0C"
                     L"c\0d",
                     7)},
       {std::wstring(L"a\x2028"
                     L"b\x0C"
                     L"c\0d",
                     7)},
       {}},
  };
  for (const TSplitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::wstring> breaks;
    EXPECT_EQ(SplitTextRows(c.Text, TTrailingBreak::EmptyRow, &breaks), c.EmptyRowRows);
    EXPECT_EQ(breaks, c.Breaks);
    // Keeps the first call's breaks from satisfying the second check.
    breaks.clear();
    EXPECT_EQ(SplitTextRows(c.Text, TTrailingBreak::NoRow, &breaks), c.NoRowRows);
    EXPECT_EQ(breaks, c.Breaks);
    // The break list is optional; leaving it out must not change the rows.
    EXPECT_EQ(SplitTextRows(c.Text, TTrailingBreak::NoRow), c.NoRowRows);
  }
}

}  // namespace
