// The lists and the caret-row frame an editor makes at construction: there from the start,
// owning what they are meant to own, and freed with the editor.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"
#include "common/QvIniFiles.h"
#include "platform/ExtCtrls.h"
#include "platform/Timer.h"

using memotest::NewMemo;

namespace {

struct TCounted : TObject {
  explicit TCounted(int& Freed) : FFreed(Freed) {}
  ~TCounted() override { ++FFreed; }
  int& FFreed;
};

TEST(QvMemoOwnedLists, EveryListIsThereAndTheOwningOnesFreeTheirObjects) {
  int freed = 0;
  {
    auto m = NewMemo(L"text");
    // The hashed highlight lists find their words.
    for (THashedStringList* l : {&m->HighlightFinds(), &m->HighlightSelections(), &m->HighlightWords()}) {
      l->Add(L"alpha");
      l->Add(L"beta");
      EXPECT_EQ(1, l->IndexOf(L"beta"));
    }
    // The expression list owns the options of its entries.
    m->HighlightExpressionList().AddObject(L"x", new TCounted(freed));
    for (TStringList* l : {&m->GetTodoList(), &m->FolderList(), &m->GetMonitorLogFileOptions(), &m->LSPDiagnostics()})
      EXPECT_EQ(0, l->GetCount());
    EXPECT_TRUE(m->LSPHighlightList().empty());
    EXPECT_TRUE(m->MemoChanges().empty());
    EXPECT_EQ(0, freed);
  }
  EXPECT_EQ(1, freed);
}

TEST(QvMemoOwnedLists, TheCaretRowFrameStartsHiddenAndLetsClicksThrough) {
  auto m = NewMemo();
  TShape* frame = m->CursorLine();
  ASSERT_NE(nullptr, frame);
  EXPECT_FALSE(frame->GetVisible());
  EXPECT_FALSE(frame->GetEnabled());
  EXPECT_EQ(TShapeType::stRectangle, frame->GetShape());
  EXPECT_EQ(clGray, frame->Pen().GetColor());
}

// The fold glyphs' fade: the glyphs take the faded-to state and the timer stops after the
// record's steps, in both directions.
TEST(QvMemoOwnedLists, TheFoldFadeTimerShowsTheFadedStateAndStopsAfterItsSteps) {
  auto m = NewMemo(L"a");
  m->SetAlwaysShowFoldNodes(false);
  TTimer* t = TQvMemoTestPeer::FoldFadeTimer(*m);
  for (bool fadeIn : {false, true, false}) {
    SCOPED_TRACE(fadeIn);
    m->SetFoldNodesVisible(fadeIn);
    ASSERT_TRUE(t->GetEnabled());
    for (int step = 1; step <= 3; ++step) {
      t->GetOnTimer()(t);
      EXPECT_EQ(fadeIn, m->GetFoldNodesVisible());
      EXPECT_EQ(step < 3, t->GetEnabled()) << step;
    }
  }
}

}  // namespace
