// The restyling pass after an edit of one row: it stops at the first row whose state comes out
// as it was (the rows below keep their states), and goes on to the end where the state keeps
// changing. The rows the pass tokenizes are counted through its batch seam.
#include <gtest/gtest.h>

#include <string>

#include "JobsTestSupport.h"
#include "analysis/SyntaxJobs.h"
#include "memo/editor/QvMemo.h"

namespace {

constexpr int kRows = 6000;

// A comment closer on row 2 that closes nothing yet, then plain code.
std::wstring Source() {
  std::wstring s = L"int a;\r\nint b;\r\nc */ int d;\r\n";
  for (int i = 3; i < kRows; ++i) s += L"int x" + std::to_wstring(i) + L" = 1;\r\n";
  return s;
}

// Every row's stored state is valid and the one a fresh tokenization from the top gives.
std::string StaleRows(TQvCustomMemo& m) {
  std::string out;
  TStyle fresh;
  m.ClearStyle(fresh, true);
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    m.GetUpLineStyleFromThread(r, 0, -1, fresh, false, false, false, false);
    bool cached = false;
    TStyle stored = m.GetLineStyle(r, cached);
    TStyle expected = fresh;
    stored.SetValue(0, false);
    expected.SetValue(0, false);
    if (!cached || !(stored == expected)) {
      out += std::to_string(r) + (cached ? " " : "(not cached) ");
      if (out.size() > 60) break;
    }
  }
  return out;
}

// The rows the pass tokenized, the pass run to its end on the test's thread.
int PassRows(jobstest::TJobEditor& e) {
  int rows = 0;
  const TSyntaxPassResult r =
      CheckSyntax(*e.Link, TJobSnapshot{}, nullptr, [&](int, int Rows) { rows += Rows; });
  EXPECT_TRUE(r.Completed);
  return rows;
}

}  // namespace

TEST(SyntaxPass, AnEditOfOneRowRestylesOnlyToWhereTheStateStopsChanging) {
  const struct {
    const char* What;
    int Row;               // typed at the start of this row
    const wchar_t* Typed;
    bool ToTheEnd;         // the state keeps changing down to the last row
  } cases[] = {
      // The comment runs to the closer on row 2; from there the rows end as before.
      {"a comment opened above a closer", 0, L"/*", false},
      // The row's end state stays as it was: nothing below is restyled.
      {"a letter", 0, L"x", false},
      // Nothing closes the comment: every row below changes.
      {"a comment opened below the closer", 3, L"/*", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    jobstest::TJobEditor e(Source(), L"Cpp.syx");
    TQvMemo& m = *e.Memo;
    PassRows(e);  // the rows the editor left (its own restyle stops short of far rows)
    ASSERT_EQ(PassRows(e), 0) << "the states are all valid before the edit";
    m.SetCursor(0, c.Row, true);
    for (const wchar_t* k = c.Typed; *k; ++k) m.InsertChar(*k);
    const int rows = PassRows(e);
    if (c.ToTheEnd)
      EXPECT_GE(rows, kRows - c.Row - 1);
    else
      EXPECT_LE(rows, 600) << "one batch at most";
    EXPECT_EQ(StaleRows(m), "");
  }
}

// Edits of more than one row keep the pass going to the end, whatever the states say.
TEST(SyntaxPass, AnEditOfSeveralRowsRestylesEveryRowBelow) {
  jobstest::TJobEditor e(Source(), L"Cpp.syx");
  TQvMemo& m = *e.Memo;
  PassRows(e);
  ASSERT_EQ(PassRows(e), 0);
  m.SetCursor(0, 5, true);
  m.InsertText(L"/* two\r\nrows */");
  EXPECT_GE(PassRows(e), kRows - 10);
  EXPECT_EQ(StaleRows(m), "");
}
