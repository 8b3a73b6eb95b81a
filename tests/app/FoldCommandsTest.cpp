// The main window's fold commands on a document whose folds are known: unfolding everything
// shows every row and keeps the folds it has, so that folding everything again at once needs no
// new fold pass of the background worker (on a large source that pass takes seconds).
#include <gtest/gtest.h>

#include <string>

#include "ScriptedDocuments.h"
#include "platform/ActnList.h"

namespace {

class FoldCommands : public ScriptedDocuments {
 protected:
  bool Run(const wchar_t* Name) {
    auto* action = dynamic_cast<TAction*>(Form->FindComponent(Name));
    if (!action) return false;
    action->Update();
    return action->Execute();
  }
  // A block from Head to End as a fold pass leaves it in the rows.
  static void Block(TQvMemo& M, int Head, int End, int Id) {
    TAttribute* h = M.GetLineAttributes(Head);
    h->SetNodeHead(true);
    h->NodeTopIdNr = Id;
    h->NodeLevel = 1;
    TAttribute* e = M.GetLineAttributes(End);
    e->SetNodeEnd(true);
    e->NodeTopIdNr = Id;
    e->NodeTopIdNrList = {Id};
    e->NodeLevel = 1;
  }
  static int Hidden(TQvMemo& M) {
    int n = 0;
    for (int r = 0; r < M.GetLines()->GetCount(); ++r) n += M.GetLines()->GetHiddenLine(r);
    return n;
  }
};

TEST_F(FoldCommands, UnfoldAllKeepsTheFoldsSoThatFoldAllNeedsNoNewPass) {
  TQvMemo* m = Open(L"folds.txt", "int f()\r\n{\r\n  a;\r\n}\r\nint g()\r\n{\r\n  b;\r\n  c;\r\n}\r\n");
  ASSERT_NE(m, nullptr);
  // Folding without a syntax, as a document with a user fold has it.
  m->SetAllowNodes(true);
  m->SetHaveSelNodes(true);
  m->SetRegionNodes(true);
  Block(*m, 0, 3, 11);
  Block(*m, 4, 8, 12);
  m->SetUpdateFolding(false);

  ASSERT_TRUE(Run(L"FoldAllAction"));
  ASSERT_EQ(3 + 4, Hidden(*m));
  ASSERT_TRUE(Run(L"UnfoldAllAction"));
  EXPECT_EQ(0, Hidden(*m));
  EXPECT_TRUE(m->GetLines()->ReadLineAttribute(0).GetNodeHead());
  EXPECT_TRUE(m->GetLines()->ReadLineAttribute(8).GetNodeEnd());
  EXPECT_FALSE(m->GetUpdateFolding()) << "no new fold pass asked for";
  // Folding everything again works on the folds kept.
  ASSERT_TRUE(Run(L"FoldAllAction"));
  EXPECT_EQ(3 + 4, Hidden(*m));
}

}  // namespace
