// The gutter: its width from the row count's digits and the cell, the sparse scale of marks,
// and what a painted row shows (line number ink, change bar, bookmark band).
#include <gtest/gtest.h>

#include <climits>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"

using memotest::NewMemoOnForm;

namespace {

std::wstring Rows(int n) {
  std::wstring s;
  s.reserve(static_cast<size_t>(n) * 3);
  for (int i = 0; i < n; ++i) s += i + 1 < n ? L"x\r\n" : L"x";
  return s;
}

TEST(QvGutter, DigitsAreCountedNotTakenFromALogarithm) {
  struct Case {
    int N, Want;
  } cases[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4},
               {9999, 4}, {10000, 5}, {99999, 5}, {100000, 6}, {999999999, 9}, {1000000000, 10}, {INT_MAX, 10}};
  for (const auto& c : cases) EXPECT_EQ(c.Want, TQvGutter::DigitCount(c.N)) << c.N;
}

TEST(QvGutter, WidthTableOverRowCountsAndFolding) {
  // 8 x 16 cells at 96 dpi: change bar 4, number margin 2, glyph box 15 with folding.
  struct Case {
    int Rows;
    bool Numbers, Folding;
    int Want;
  } cases[] = {
      {5, false, false, 4 + 2 + 2},          // bar and margins only
      {5, false, true, 2 * 15},              // two glyph boxes
      {5, true, false, 40},                  // at least 40 with numbers
      {9999, true, false, 4 * 8 + 2 + 10},   // four digit cells
      {10000, true, false, 5 * 8 + 2 + 10},  // five
      {12345, true, true, 15 + 5 * 8 + 10},  // 65
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rows << " rows, numbers " << c.Numbers << ", folding " << c.Folding);
    auto f = NewMemoOnForm(Rows(c.Rows));
    TQvMemo& m = *f.Memo;
    m.SetLineNumbers(c.Numbers);
    TQvMemoTestPeer::StylesLoaded(m) = true;  // a syntax decides whether the document folds
    m.SetAllowNodes(c.Folding);
    m.SetRegionNodes(c.Folding);
    m.GetGutter().CalcSetGutterWidth();
    EXPECT_EQ(c.Want, m.GetGutterWidth());
    EXPECT_EQ(c.Want, m.GetGutter().GetWidth());
  }
}

// Without a syntax only user folds fold: the fold column is off after a new text as after a
// rewrap and an unwrap (it used to show once the text came in and go at the first rewrap, the
// text moving left under the caret), and a user fold brings it to stay (the next fold pass
// used to forget the fold, and the column went with it).
TEST(QvGutter, WithoutASyntaxTheFoldColumnComesWithAUserFoldOnly) {
  auto f = NewMemoOnForm(L"", 300, 200);
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  m.SetLineNumbers(true);
  std::wstring doc;
  for (int i = 0; i < 30; ++i) doc += std::to_wstring(i) + L" " + std::wstring(80, L'w') + L" end\r\n";
  TQvMemoTestPeer::SetText(m, doc);
  m.LinesChanged(true, true, true);  // as after a file is opened
  const auto folding = [&] {
    m.GetGutter().CalcSetGutterWidth();
    return m.FoldingActive();
  };
  EXPECT_FALSE(folding()) << "a new text";
  const int width = m.GetGutterWidth();
  m.SetWordWrap(true);
  EXPECT_FALSE(folding()) << "rewrapped";
  m.SetWordWrap(false);
  EXPECT_FALSE(folding()) << "unwrapped";
  EXPECT_EQ(width, m.GetGutterWidth());
  m.SelNodesAdd(1, 3);
  EXPECT_TRUE(folding()) << "a user fold";
  EXPECT_GT(m.GetGutterWidth(), width);
  // Every fold pass of the background work hands its results over; the user fold stays, and so
  // does its column through the next rewrap and unwrap.
  m.UpdateFoldData(false);
  m.SetWordWrap(true);
  m.SetWordWrap(false);
  EXPECT_TRUE(folding()) << "after a fold pass, a rewrap and an unwrap";
}

// A frame that finds the gutter wider than the frame before (a user fold switched folding on)
// paints only its own rows; the rest of the window, whose text moved right, comes next.
TEST(QvGutter, AGutterThatWidensRepaintsTheWholeWindow) {
  auto f = NewMemoOnForm(Rows(8), 300, 200);
  f.Form->Show();
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  m.LinesChanged(true, true, true);
  HWND wnd = m.GetHandle();
  UpdateWindow(wnd);
  ASSERT_FALSE(m.FoldingActive());
  const int width = m.GetGutterWidth();
  m.SelNodesAdd(1, 3);
  const int h = m.GetCellSize().H;
  RECT row{0, h, 300, 2 * h};
  InvalidateRect(wnd, &row, FALSE);  // the head row, as a fold's toggle invalidates it
  UpdateWindow(wnd);
  ASSERT_GT(m.GetGutterWidth(), width);
  RECT left{};
  ASSERT_TRUE(GetUpdateRect(wnd, &left, FALSE)) << "the rows not painted wait for the next frame";
  const RECT client = m.GetClientRect();
  EXPECT_EQ(client.bottom, left.bottom);
  EXPECT_EQ(0, left.top);
}

TEST(QvGutter, SwitchedOffGutterHasNoWidth) {
  auto f = NewMemoOnForm(Rows(3));
  TQvMemo& m = *f.Memo;
  m.SetEnableLeftMargin(false);
  m.GetGutter().CalcSetGutterWidth();
  EXPECT_EQ(0, m.GetGutterWidth());
  EXPECT_EQ(m.GetMargin(), m.EditorRect(true, -1).left);
}

TEST(QvGutter, SparseScaleNumbersTensFirstAndCaretLine) {
  struct Case {
    int N;
    bool Caret, Bookmark;
    const wchar_t* Want;
  } cases[] = {
      {1, false, false, L"1"},       {10, false, false, L"10"},     {20, false, false, L"20"},
      {5, false, false, L"-"},       {15, false, false, L"-"},      {7, false, false, L"\u00B7"},
      {7, true, false, L"7"},        {10, false, true, L"\u00B7"},  {2, false, false, L"\u00B7"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Want, TQvGutter::SparseMark(c.N, c.Caret, c.Bookmark)) << c.N;
}

TEST(QvGutter, PaintedRowsShowNumbersChangeBarAndBookmark) {
  auto f = NewMemoOnForm(Rows(4), 300, 120);
  TQvMemo& m = *f.Memo;
  m.GetHandle();
  m.SetLineNumbers(true);
  m.SetShowLineChanges(true);
  m.GetGutter().SetColor(0xEEEEEE);
  m.GetGutter().SetColorTo(clNone);
  m.GetGutter().SetTextColor(0x0000AA);
  m.SetLineChangedColor(0x00CCFF);
  m.SetBookmarkColor(0xFFCC99);
  for (int i = 0; i < 4; ++i) {
    m.GetLineAttributes(i)->SetChanged(false);
    m.GetLineAttributes(i)->SetChangeSaved(false);
  }
  m.GetLineAttributes(1)->SetChanged(true);
  m.GetLineAttributes(2)->Bookmark = 3;
  TBitmap shot;
  m.PaintTo(shot);
  const int gw = m.GetGutterWidth(), H = m.GetCellSize().H;
  ASSERT_EQ(40, gw);
  const auto count = [&](int row, int x0, int x1, TColor c) {
    int n = 0;
    for (int y = row * H; y < (row + 1) * H; ++y)
      for (int x = x0; x < x1; ++x) n += (shot.GetPixel(x, y) & 0xFFFFFF) == c;
    return n;
  };
  const int barRight = gw - 2, barLeft = barRight - 4;
  EXPECT_GT(count(0, 2, barLeft, 0x0000AA), 0);               // "1" in the text colour
  EXPECT_EQ(4 * H, count(1, barLeft, barRight, 0x00CCFF));    // the whole bar of the changed row
  EXPECT_EQ(0, count(0, barLeft, barRight, 0x00CCFF));
  EXPECT_GT(count(2, 2, barLeft, 0xFFCC99), 0);               // the bookmark band
  EXPECT_EQ(0, count(3, 2, barLeft, 0xFFCC99));
}

}  // namespace
