// Numbered bookmarks: one row per number and one number per row, the wrapped line's first row,
// and the jump that restores the view.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"
#include "platform/Exception.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

// Checks numbered bookmarks from two sides, the Bookmark field in the row attributes and the
// editor's own flag per number, which have to agree after a bookmark is set, moved, replaced or
// toggled off. RowOf searches the rows for a number and gives -1 when no row holds it and -2 when
// several do, so a duplicate can't pass for a correct row. The jump test sets the top line by hand
// before each jump, because the result depends on it.
int RowOf(TQvCustomMemo& m, int number) {
  int found = -1, holders = 0;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i)
    if (m.GetLines()->GetLineAttribute(i)->Bookmark == number) {
      found = i;
      ++holders;
    }
  return holders > 1 ? -2 : found;
}

TEST(QvMemoBookmarks, OneRowPerNumberAndOneNumberPerRow) {
  auto m = NewMemo(Rows(30));
  m->SetBookmark(5, 3);
  EXPECT_EQ(5, RowOf(*m, 3));
  EXPECT_TRUE(m->GetBookmarkListValue(3));

  m->SetBookmark(20, 3);  // moves
  EXPECT_EQ(20, RowOf(*m, 3));
  EXPECT_EQ(-1, m->GetLines()->GetLineAttribute(5)->Bookmark);

  m->SetBookmark(20, 3);  // toggles off
  EXPECT_EQ(-1, RowOf(*m, 3));
  EXPECT_FALSE(m->GetBookmarkListValue(3));

  m->SetBookmark(7, 2);
  m->SetBookmark(7, 5);  // the row's number is replaced
  EXPECT_EQ(7, RowOf(*m, 5));
  EXPECT_EQ(-1, RowOf(*m, 2));
  EXPECT_FALSE(m->GetBookmarkListValue(2));
  EXPECT_TRUE(m->GetBookmarkListValue(5));

  // Both values lie just outside the accepted numbers, so row 8 has to stay unmarked.
  for (int bad : {-1, 10}) {
    m->SetBookmark(8, bad);
    EXPECT_EQ(-1, m->GetLines()->GetLineAttribute(8)->Bookmark);
  }
  // The text has only 30 rows, so number 1 finds no row and its flag must stay off.
  m->SetBookmark(99, 1);
  EXPECT_FALSE(m->GetBookmarkListValue(1));
  EXPECT_FALSE(m->GetBookmarkListValue(-1));
  EXPECT_FALSE(m->GetBookmarkListValue(10));
}

TEST(QvMemoBookmarks, WrappedRowsGiveTheirLineMarkUpAndTheBookmarkToTheFirstRow) {
  auto m = NewMemo(L"head\r\nx\r\ny\r\nnext");
  m->SetWrapped(1, true);
  m->SetWrapped(2, true);
  m->GetLineAttributes(2)->SetLinemark(true);
  // Rows 1 and 2 both continue row 0, so the number set on row 2 lands on row 0.
  m->SetBookmark(2, 4);
  EXPECT_EQ(0, RowOf(*m, 4));
  EXPECT_FALSE(m->GetLines()->GetLineAttribute(2)->GetLinemark());
}

TEST(QvMemoBookmarks, ClearBookmarksFlagsOnlyKeepsTheRows) {
  auto m = NewMemo(Rows(5));
  m->SetBookmark(1, 1);
  m->SetBookmark(3, 9);
  // Reset first, so that the true read below comes from ClearBookmarks(true).
  m->SetBookmarksModified(false);
  m->ClearBookmarks(true);
  EXPECT_FALSE(m->GetBookmarkListValue(1));
  EXPECT_EQ(3, RowOf(*m, 9));
  EXPECT_TRUE(m->GetBookmarksModified());
  m->ClearBookmarks(false);
  EXPECT_EQ(-1, RowOf(*m, 9));
}

TEST(QvMemoBookmarks, GotoRestoresTheDistanceFromTheTop) {
  auto f = NewMemoOnForm(Rows(100), 400, 20 * 16);  // 20 visible rows
  TQvMemo& m = *f.Memo;
  m.SetTopLine(26);
  m.SetBookmark(30, 6);
  EXPECT_EQ(4, m.GetLines()->GetLineAttribute(30)->BookmarkOffset);
  m.SetTopLine(70);
  m.GotoBookmark(6);
  EXPECT_EQ(26, m.GetTopLine());
  EXPECT_EQ(30, m.GetCurY());
  EXPECT_EQ(0, m.GetCurX());
  EXPECT_FALSE(m.HasSelection());

  // Without an offset a visible row does not scroll the view.
  m.GetLineAttributes(30)->BookmarkOffset = -1;
  m.SetTopLine(20);
  m.SetCurX(3);
  m.GotoBookmark(6);
  EXPECT_EQ(20, m.GetTopLine());
  EXPECT_EQ(0, m.GetCurX());
  // Outside the view it is centred.
  m.SetTopLine(60);
  m.GotoBookmark(6);
  // Half of the 20 visible rows go above the target: 30 - 10 = 20.
  EXPECT_EQ(20, m.GetTopLine());

  EXPECT_THROW(m.GotoBookmark(10), Exception);
  EXPECT_THROW(m.GotoBookmark(-1), Exception);
  EXPECT_NO_THROW(m.GotoBookmark(2));  // not set: nothing happens
}

}  // namespace
