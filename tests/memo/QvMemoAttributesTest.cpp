// Row attribute access: the worker's copies, the cached tokenizer states, and the moving of
// the worker's fold results (the Temp twins) into the live fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

TEST(QvMemoAttributes, TheWorkerGetsCopiesAndNothingWhileHalted) {
  auto m = NewMemo(L"a\r\nb");
  m->GetLineAttributes(1)->Bookmark = 5;
  TAttribute copy;
  EXPECT_FALSE(m->GetLineAttributesFromThread(1, copy));  // halted since construction
  EXPECT_EQ(-1, copy.Bookmark);
  m->SetHaltBkThread(false);
  EXPECT_TRUE(m->GetLineAttributesFromThread(1, copy));
  EXPECT_EQ(5, copy.Bookmark);
  copy.Bookmark = 2;  // the copy is the worker's own
  EXPECT_EQ(5, m->GetLineAttributes(1)->Bookmark);
  EXPECT_FALSE(m->GetLineAttributesFromThread(7, copy));
}

TEST(QvMemoAttributes, LineStylesAreCachedUntilCleared) {
  auto m = NewMemo(L"a\r\nb\r\nc\r\nd");
  TStyle style;
  style.Clear(true);
  style.NodeSection = 42;
  for (int i = 0; i < 4; ++i) m->SetLineStyle(i, style);
  bool cached = false;
  EXPECT_EQ(42, m->GetLineStyle(2, cached).NodeSection);
  EXPECT_TRUE(cached);
  m->ClearLineStylesFrom(2);
  m->GetLineStyle(1, cached);
  EXPECT_TRUE(cached);
  m->GetLineStyle(3, cached);
  EXPECT_FALSE(cached);
  // A placeholder row takes the state of the row above it.
  m->GetLineAttributes(1)->Enabled = false;
  style.NodeSection = 7;
  m->SetLineStyle(0, style);
  EXPECT_EQ(7, m->GetLineStyle(1, cached).NodeSection);
  // Before the document: the line-start state.
  EXPECT_EQ(-1, m->GetLineStyle(-1, cached).NodeSection);
  EXPECT_FALSE(cached);
}

TEST(QvMemoAttributes, AResetFromAnyRowLeavesEveryStateBelowItNotValidAndTheOthersAsTheyWere) {
  // States live in the editor's table and, written by the store, in rows' attributes. A reset
  // must read as the end of the validity of every state from its row down, in blocks of plain
  // rows and of rows that all carry attributes alike, and keep every stored state as a start.
  constexpr int kRows = 3 * TRowBlocks::kMaxRows + 11;
  const std::vector<int> inStore = {0, 5, 127, 128, 129, 300, kRows - 1};  // spread over blocks
  const std::vector<int> inTable = {1, 200, 301};
  std::wstring text;
  for (int i = 0; i < kRows; ++i) text += L"row " + std::to_wstring(i) + (i + 1 < kRows ? L"\r\n" : L"");
  struct Case {
    const char* Name;
    bool ChangeMarks;  // replacing the text marks every row, which gives each an attribute
    std::vector<int> Resets;
  } cases[] = {
      {"loaded, one reset in a block", false, {130}},
      {"loaded, reset at the top", false, {0}},
      {"marked, reset at a block's first row", true, {128}},
      {"marked, reset of the last row then higher up", true, {kRows - 1, 6}},
      {"marked, reset past the end then lower down", true, {kRows + 5, 301, 400}},
      {"marked, no reset", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TQvMemo> m(TQvMemo::Create(nullptr));
    if (c.ChangeMarks)
      m->GetLines()->SetText(text);
    else
      m->GetLines()->SetTextStr(text);
    ASSERT_EQ(kRows, m->GetLines()->GetCount());
    // (The empty editor's one row is reused unmarked.)
    EXPECT_EQ(c.ChangeMarks ? kRows - 1 : 0, m->GetLines()->GetOwnAttributeCount());
    auto stateFor = [](int row) {
      TStyle s;
      s.Clear(true);
      s.NodeSection = row;
      s.SetValue(0, true);
      return s;
    };
    for (int r : inStore) m->GetLines()->SetLineStyle(r, stateFor(r));
    for (int r : inTable) m->SetLineStyle(r, stateFor(r));
    int lowest = kRows;
    for (int from : c.Resets) {
      m->ClearLineStylesFrom(from);
      lowest = std::min(lowest, from);
    }
    for (int r = 0; r < kRows; ++r) {
      const bool stored =
          std::count(inStore.begin(), inStore.end(), r) + std::count(inTable.begin(), inTable.end(), r) > 0;
      bool cached = false;
      const TStyle s = m->GetLineStyle(r, cached);
      EXPECT_EQ(stored && r < lowest, cached) << "row " << r;
      EXPECT_EQ(stored ? r : -1, s.NodeSection) << "row " << r;
    }
    // A state written below the reset is valid again, and only it.
    if (lowest < kRows - 1) {
      m->GetLines()->SetLineStyle(kRows - 1, stateFor(kRows - 1));
      bool cached = false;
      m->GetLineStyle(kRows - 1, cached);
      EXPECT_TRUE(cached);
      for (int r : inStore) {
        m->GetLineStyle(r, cached);
        EXPECT_EQ(r < lowest || r == kRows - 1, cached) << "row " << r;
      }
    }
  }
}

TEST(QvMemoAttributes, TempTwinsMoveToTheLiveFieldsButClosedFlagsStay) {
  auto m = NewMemo(L"a\r\nb\r\nc");
  TAttribute* a = m->GetLineAttributes(1);
  a->SetTempNodeHead(true);
  a->SetTempTag(true);
  a->TempNodeLevel = 3;
  a->TempNodeTopIdNr = 9;
  a->TempNodeTopIdNrList = {9, 10};
  a->SetTempNodeClosed(true);
  a->SetNodeClosed(false);
  a->SetRgn_Closed(true);
  a->SetTempRgn_Closed(false);
  m->CopyTempToLineAttribute(1);
  EXPECT_TRUE(a->GetNodeHead());
  EXPECT_TRUE(a->GetTag());
  EXPECT_EQ(3, a->NodeLevel);
  EXPECT_EQ(9, a->NodeTopIdNr);
  EXPECT_EQ(2u, a->NodeTopIdNrList.size());
  EXPECT_FALSE(a->GetNodeClosed());
  EXPECT_TRUE(a->GetRgn_Closed());

  for (int i = 0; i < 3; ++i) m->GetLineAttributes(i)->SetTempNodeEnd(true);
  m->ClearTempLineAttributes(-1, -1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(m->GetLineAttributes(i)->GetTempNodeEnd());
    EXPECT_EQ(-1, m->GetLineAttributes(i)->TempNodeLevel);
  }
  EXPECT_TRUE(a->GetNodeHead());  // live fields untouched
}

TEST(QvMemoAttributes, ClearLineAttributeShowsTheRowAndForgetsItsFolds) {
  auto m = NewMemo(L"a\r\nb");
  m->SetAllowNodes(true);
  TAttribute* a = m->GetLineAttributes(1);
  a->SetNodeHead(true);
  a->SetRgn_End(true);
  a->NodeLevel = 2;
  a->NodeTopIdNrList = {1};
  m->SetHiddenLine(1, true);
  EXPECT_TRUE(m->IsLineHidden(1));
  m->ClearLineAttribute(1, false);
  EXPECT_FALSE(a->GetNodeHead());
  EXPECT_FALSE(a->GetRgn_End());
  EXPECT_EQ(-1, a->NodeLevel);
  EXPECT_TRUE(a->NodeTopIdNrList.empty());
  EXPECT_FALSE(m->IsLineHidden(1));
  EXPECT_EQ(2, m->GetLines()->GetVisibleCount());
}

}  // namespace
