// Dropping dragged text within one editor and into a second one, with the undo steps each
// editor keeps.
#include <gtest/gtest.h>

#include <vector>

#include "QvMemoMouse.h"
#include "QvMemoTestPeer.h"

using memotest::At;
using memotest::NewMemoOnForm;

namespace {

TEST(QvMemoDragDrop, MoveWithinOneEditorIsOneUndoStep) {
  struct TCase {
    int sx, ex, drop;
    const wchar_t* want;
  } cases[] = {
      {0, 4, 11, L"def ghiabc "},  // dropped after itself
      {8, 11, 0, L"ghiabc def "},  // dropped before itself
      {0, 3, 2, L"abc def ghi"},   // inside the dragged text: nothing moves
  };
  for (const TCase& c : cases) {
    auto f = NewMemoOnForm(L"abc def ghi");
    TQvMemo& m = *f.Memo;
    m.SetSelection2(c.sx, 0, c.ex, 0, false, false);
    m.DropText(At(m, c.drop, 0).x, At(m, c.drop, 0).y, true, nullptr, L"");
    EXPECT_EQ(c.want, m.GetMemoText()) << c.drop;
    m.Undo();
    EXPECT_EQ(L"abc def ghi", m.GetMemoText()) << c.drop;
  }
}

TEST(QvMemoDragDrop, ABlockInColumnModeDropsAsABlock) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    auto f = NewMemoOnForm(L"abcd\r\nefgh\r\nijkl");
    TQvMemo& m = *f.Memo;
    m.SetColumnMode(true);
    TQvMemoTestPeer::SetSelectionFields(m, 1, 0, 3, 1);
    m.DropText(At(m, 0, 2).x, At(m, 0, 2).y, move, nullptr, L"");
    // The rows go in one above the other, a row added for the second; the drop is selected.
    EXPECT_EQ(move ? L"ad\r\neh\r\nbcijkl\r\nfg" : L"abcd\r\nefgh\r\nbcijkl\r\nfg", m.GetMemoText());
    int sx, sy, ex, ey;
    m.GetSelection(sx, sy, ex, ey);
    EXPECT_EQ((std::vector<int>{0, 2, 2, 3}), (std::vector<int>{sx, sy, ex, ey}));
    m.Undo();
    EXPECT_EQ(L"abcd\r\nefgh\r\nijkl", m.GetMemoText()) << "one undo step";
  }
}

TEST(QvMemoDragDrop, CopyLeavesTheSourceAndReadOnlyRefuses) {
  auto f = NewMemoOnForm(L"abc def");
  TQvMemo& m = *f.Memo;
  m.SetSelection2(0, 0, 3, 0, false, false);
  m.DropText(At(m, 7, 0).x, At(m, 7, 0).y, false, nullptr, L"");
  EXPECT_EQ(L"abc defabc", m.GetMemoText());
  m.SetReadOnly(true);
  m.SetSelection2(0, 0, 3, 0, false, false);
  m.DropText(At(m, 0, 0).x, At(m, 0, 0).y, true, nullptr, L"");
  EXPECT_EQ(L"abc defabc", m.GetMemoText());
}

TEST(QvMemoDragDrop, MoveToASecondEditorThenUndoInEach) {
  auto a = NewMemoOnForm(L"one two");
  auto b = NewMemoOnForm(L"xyz");
  TQvMemo& ma = *a.Memo;
  TQvMemo& mb = *b.Memo;
  // An earlier edit in the target that the drop's undo must not take along.
  mb.SetCursor(3, 0, true);
  mb.InsertText(L"!");
  ma.SetSelection2(4, 0, 7, 0, false, false);
  mb.DropText(At(mb, 0, 0).x, At(mb, 0, 0).y, true, &ma, L"");
  EXPECT_EQ(L"one ", ma.GetMemoText());
  EXPECT_EQ(L"twoxyz!", mb.GetMemoText());

  mb.Undo();
  EXPECT_EQ(L"xyz!", mb.GetMemoText());
  ma.Undo();
  EXPECT_EQ(L"one two", ma.GetMemoText());

  // The source's next deletion is an ordinary one: undone alone.
  ma.Redo();
  ma.SetCursor(0, 0, true);
  ma.DeleteChar(-1, 0);
  EXPECT_EQ(L"ne ", ma.GetMemoText());
  ma.Undo();
  EXPECT_EQ(L"one ", ma.GetMemoText());
}

}  // namespace
