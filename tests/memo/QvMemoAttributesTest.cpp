// Row attribute access: the worker's copies, the cached tokenizer states, and the moving of
// the worker's fold results (the Temp twins) into the live fields.
#include <gtest/gtest.h>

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
