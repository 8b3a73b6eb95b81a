// The one routine that applies recorded row edits: a table of edits applied forward gives the
// expected rows, and applied backward afterwards gives the original rows back, with the caret
// and the selection where they were. Edits whose text is not at their place, or that fall
// outside the text, are passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/undo/QvMemoUndoRowEdits.h"

using memotest::NewMemo;

namespace {

// Rows joined with "|".
std::wstring Rows(const TQvMemoStrings& lines) {
  std::wstring out;
  for (int i = 0; i < lines.GetCount(); ++i) {
    if (i) out += L'|';
    out += lines.Get(i);
  }
  return out;
}

struct TEditCase {
  const char* Name;
  std::wstring Text;  // rows with CR LF between them
  std::vector<TRowEdit> Edits;
  std::wstring Want;            // the rows after applying forward
  std::vector<int> WantApplied; // the rows of the edits applied forward
  // Backward restores the rows only where forward applied every edit.
  bool RoundTrip = true;
};

const std::vector<TEditCase>& EditCases() {
  static const std::vector<TEditCase> cases = {
      {"insert at row start", L"abc\r\ndef", {{1, 0, L"", L"// "}}, L"abc|// def", {1}},
      {"insert in the middle", L"abc\r\ndef", {{0, 1, L"", L"XY"}}, L"aXYbc|def", {0}},
      {"insert at row end", L"abc\r\ndef", {{0, 3, L"", L";"}}, L"abc;|def", {0}},
      {"remove at row start", L"\tabc\r\ndef", {{0, 0, L"\t", L""}}, L"abc|def", {0}},
      {"remove in the middle", L"abcdef", {{0, 2, L"cd", L""}}, L"abef", {0}},
      {"remove at row end", L"abc;\r\ndef", {{0, 3, L";", L""}}, L"abc|def", {0}},
      {"replace in a row", L"one two", {{0, 4, L"two", L"three"}}, L"one three", {0}},
      {"several rows, later edits see earlier ones",
       L"a\r\nb\r\nc",
       {{0, 0, L"", L"# "}, {2, 0, L"", L"# "}, {0, 2, L"a", L"A"}},
       L"# A|b|# c",
       {0, 2, 0}},
      {"split a row", L"abcdef", {{0, 3, L"", L"\n"}}, L"abc|def", {0}},
      {"join two rows", L"abc\r\ndef\r\nxyz", {{0, 3, L"\ndef", L""}}, L"abc|xyz", {0}},
      {"replace across rows", L"ab\r\ncd\r\nef", {{0, 1, L"b\ncd\ne", L"X\nY"}}, L"aX|Yf", {0}},
      {"whole rows taken out", L"a\r\nb\r\nc", {{1, 0, L"b\n", L""}}, L"a|c", {1}},
      {"whole rows put in", L"a\r\nc", {{1, 0, L"", L"b1\nb2\n"}}, L"a|b1|b2|c", {1}},
      {"a row put in after the last goes in with the break before it", L"a", {{0, 1, L"", L"\nb"}}, L"a|b", {0}},
      {"the last row taken out with the break before it", L"a\r\nb", {{0, 1, L"\nb", L""}}, L"a", {0}},
      // Whole rows end with the break before the row after them, which the last row lacks.
      {"the last row as whole rows is passed over", L"abc", {{0, 0, L"abc\n", L""}}, L"abc", {}, false},
      {"empty row filled and emptied", L"a\r\n\r\nb", {{1, 0, L"", L"x"}, {0, 0, L"a", L""}}, L"|x|b", {1, 0}},
      {"empty rows taken out as rows", L"a\r\n\r\n\r\nb", {{1, 0, L"\n\n", L""}}, L"a|b", {1}},
      {"text not at its place is passed over",
       L"abc\r\ndef",
       {{0, 0, L"zz", L""}, {1, 0, L"d", L"D"}},
       L"abc|Def",
       {1},
       false},
      {"row or position outside the text is passed over",
       L"abc",
       {{5, 0, L"x", L""}, {0, 9, L"x", L""}, {-1, 0, L"", L"y"}},
       L"abc",
       {},
       false},
      {"text put in past a row's end goes at its end", L"abc", {{0, 9, L"", L"!"}}, L"abc!", {0}, false},
  };
  return cases;
}

TEST(QvMemoUndoRowEdits, ForwardThenBackwardGivesTheRowsBack) {
  for (const TEditCase& c : EditCases()) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Text);
    TQvMemoStrings& lines = *m->GetLines();
    const std::wstring original = Rows(lines);
    const int lastRow = lines.GetCount() - 1;
    m->SetSelection2(1, 0, 0, lastRow, false, false);
    int sx = 0, sy = 0, ex = 0, ey = 0;
    m->GetSelection(sx, sy, ex, ey);
    const int cx = m->GetCurX(), cy = m->GetCurY();

    EXPECT_EQ(ApplyRowEdits(lines, c.Edits, true), c.WantApplied);
    EXPECT_EQ(Rows(lines), c.Want);
    if (c.RoundTrip) {
      ApplyRowEdits(lines, c.Edits, false);
      EXPECT_EQ(Rows(lines), original);
    }

    int sx2 = 0, sy2 = 0, ex2 = 0, ey2 = 0;
    m->GetSelection(sx2, sy2, ex2, ey2);
    EXPECT_EQ(std::vector<int>({sx2, sy2, ex2, ey2}), std::vector<int>({sx, sy, ex, ey}));
    EXPECT_EQ(m->GetCurX(), cx);
    EXPECT_EQ(m->GetCurY(), cy);
  }
}

// Whole rows go and come as rows: a row's own attribute (here the line break it records)
// travels with it, and the row after the edit keeps its own.
TEST(QvMemoUndoRowEdits, WholeRowsKeepTheirAttributes) {
  auto m = NewMemo(L"a\r\nb\r\nc");
  TQvMemoStrings& lines = *m->GetLines();
  lines.GetLineAttribute(2)->SetLinefeedCR(false);  // row "c" ends a lone LF before it
  const std::vector<TRowEdit> edits = {{1, 0, L"b\n", L""}};
  ApplyRowEdits(lines, edits, true);
  ASSERT_EQ(Rows(lines), L"a|c");
  EXPECT_FALSE(lines.GetLineAttribute(1)->GetLinefeedCR());
  ApplyRowEdits(lines, edits, false);
  ASSERT_EQ(Rows(lines), L"a|b|c");
  EXPECT_FALSE(lines.GetLineAttribute(2)->GetLinefeedCR());
}

}  // namespace
