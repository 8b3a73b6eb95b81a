// The block storage of the line store's rows: blocks split as rows arrive in their middle and
// join as rows leave, rows keep their texts and slots through both, and every attribute is
// freed exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memo/QvMemoTypes.h"
#include "memo/RowBlocks.h"

namespace {

int Freed = 0;

class TCountedAttribute : public TAttribute {
 public:
  ~TCountedAttribute() override { ++Freed; }
};

std::wstring TextOf(int i) { return L"row " + std::to_wstring(i); }

}  // namespace

TEST(RowBlocks, BlocksSplitAndJoinWhileRowsKeepTheirPlaces) {
  Freed = 0;
  int made = 0;
  {
    TRowBlocks rows;
    std::vector<std::wstring> model;
    // Rows inserted in the middle of one block make it split again and again.
    for (int i = 0; i < 5 * TRowBlocks::kMaxRows; ++i) {
      const int at = static_cast<int>(model.size() / 2);
      const bool withAttribute = i % 100 == 0;
      made += withAttribute ? 1 : 0;
      rows.Insert(at, TextOf(i),
                  withAttribute ? reinterpret_cast<uintptr_t>(new TCountedAttribute) : TRowBlocks::kLF);
      model.insert(model.begin() + at, TextOf(i));
    }
    EXPECT_GE(rows.BlockCount(), 5u);
    ASSERT_EQ(rows.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < rows.Count(); ++i) ASSERT_EQ(rows.Text(i), model[static_cast<size_t>(i)]) << i;

    // Rows taken out of the middle make the blocks there join their neighbours.
    const size_t before = rows.BlockCount();
    while (rows.Count() > TRowBlocks::kMaxRows / 2) {
      const int at = rows.Count() / 3;
      const int n = std::min(37, rows.Count() - at);
      rows.Delete(at, n);
      model.erase(model.begin() + at, model.begin() + at + n);
    }
    EXPECT_LT(rows.BlockCount(), before);
    EXPECT_LE(rows.BlockCount(), 2u);
    ASSERT_EQ(rows.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < rows.Count(); ++i) ASSERT_EQ(rows.Text(i), model[static_cast<size_t>(i)]) << i;

    // Texts that grow and shrink in place stay right, across blocks too.
    rows.SetText(0, std::wstring(5000, L'x'));
    rows.SetText(1, L"");
    rows.Swap(0, rows.Count() - 1);
    EXPECT_EQ(rows.Text(rows.Count() - 1), std::wstring(5000, L'x'));
    EXPECT_EQ(rows.Text(0), model.back());
    EXPECT_EQ(rows.Text(1), L"");
  }
  EXPECT_EQ(Freed, made);  // each attribute once, whether its row was deleted or left to the end
}
