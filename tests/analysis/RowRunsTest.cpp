#include "analysis/RowRuns.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

// Rows added in every order a set of runs meets (growing a run at either end, joining two runs,
// a row inside a run or between runs) answer as a plain set of rows does.
TEST(RowRuns, AnswersAsAPlainSetOfRows) {
  const struct {
    const char* Name;
    std::vector<int> Rows;
    size_t Runs;
  } cases[] = {
      {"one screen down", {10, 11, 12, 13, 14}, 1},
      {"one screen up", {14, 13, 12, 11, 10}, 1},
      {"two screens joined by the rows between", {0, 1, 2, 6, 7, 8, 4, 3, 5}, 1},
      {"rows twice", {5, 5, 6, 6, 4, 4}, 1},
      {"apart", {30, 10, 20, 0}, 4},
      {"row 0 and the top of a run", {1, 2, 0}, 1},
      {"a gap of one filled from its lower side", {0, 2, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowRuns runs;
    std::set<int> plain;
    for (int r : c.Rows) {
      EXPECT_EQ(runs.Insert(r), plain.insert(r).second) << "row " << r;
      for (int k = -1; k <= 40; ++k) ASSERT_EQ(runs.Contains(k), plain.count(k) == 1) << "row " << k;
    }
    EXPECT_EQ(runs.RunCount(), c.Runs);
  }
  // A random walk of screens against the plain set.
  std::mt19937 rng(7);
  TRowRuns runs;
  std::set<int> plain;
  for (int step = 0; step < 2000; ++step) {
    const int top = static_cast<int>(rng() % 500);
    for (int r = top; r < top + static_cast<int>(rng() % 40); ++r) ASSERT_EQ(runs.Insert(r), plain.insert(r).second);
  }
  for (int r = -1; r < 600; ++r) ASSERT_EQ(runs.Contains(r), plain.count(r) == 1) << "row " << r;
}

// The set costs what its runs take, not a byte per row: a million rows seen as a few screens
// hold a few runs, and an emptied set holds nothing.
TEST(RowRuns, CostsItsRunsNotItsRows) {
  TRowRuns runs;
  EXPECT_EQ(runs.Bytes(), 0u);
  for (int r = 0; r < 1000000; ++r) runs.Insert(r);
  for (int r = 2000000; r < 2000050; ++r) runs.Insert(r);
  EXPECT_EQ(runs.RunCount(), 2u);
  EXPECT_LE(runs.Bytes(), 2 * sizeof(std::pair<int, int>));
  runs.Clear();
  EXPECT_EQ(runs.Bytes(), 0u);
  EXPECT_FALSE(runs.Contains(0));
}
