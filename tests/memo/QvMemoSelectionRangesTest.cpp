// Reading and placing the selection by other measures than the caret setters: a one-row
// selection from a visual column, the selection's length with or without line breaks, the rows
// each selection covers, a range given in logical lines replaced by a text, and the brace pair
// cleared.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

// The column given is a visual one while the selection's ends are character indexes, so each case
// states both. The caret must land on the selection's end, in the same row.
TEST(QvMemoSelectionRanges, SelStartPosSelectsFromAVisualColumnAndBringsTheRowIntoView) {
  struct Case {
    const char* Name;
    int Line, Col, Length;
    int WantStartX, WantEndX;
  } cases[] = {
      {"plain row", 1, 2, 3, 2, 5},
      {"after a tab: the visual column 4 is character 1", 2, 4, 2, 1, 3},
      {"row far below the view", 60, 0, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::wstring text = L"row 0\r\nrow 1 text\r\n\tabcdef";
    for (int i = 3; i < 100; ++i) text += L"\r\nrow " + std::to_wstring(i);
    auto f = NewMemoOnForm(text, 400, 20 * 16);
    TQvMemo& m = *f.Memo;
    // With tabs of 4 the tab in row 2 fills visual columns 0 to 3, so column 4 is character 1, the
    // "a", and a length of 2 ends at character 3.
    m.SetTabSize(4);
    m.ResizeScrollBars(false, 0);
    m.SetSelStartPos(c.Line, c.Col, c.Length);
    EXPECT_EQ(c.WantStartX, m.GetSelStartX());
    EXPECT_EQ(c.WantEndX, m.GetSelEndX());
    EXPECT_EQ(c.Line, m.GetSelStartY());
    EXPECT_EQ(c.Line, m.GetSelEndY());
    EXPECT_EQ(c.WantEndX, m.GetCurX());
    EXPECT_EQ(c.Line, m.GetCurY());
    // Found text is shown near the middle, not at the bottom edge.
    EXPECT_LE(m.GetTopLine(), c.Line);
    if (c.Line >= 20) EXPECT_EQ(c.Line - 10, m.GetTopLine());
  }
}

// A break counts as two characters. From "b" in row 0 to "e" in row 2 that makes 1 + 2 + 2 + 2 + 1
// = 8, or 4 without the breaks; swapped ends give the same positive length.
TEST(QvMemoSelectionRanges, SelectionLengthCountsLineBreaksAsAsked) {
  struct Case {
    const char* Name;
    int SX, SY, EX, EY;
    bool IncludeCRLF;
    int Want;
  } cases[] = {
      {"one row", 1, 0, 2, 0, true, 1},
      {"three rows with breaks", 1, 0, 1, 2, true, 1 + 2 + 2 + 2 + 1},
      {"three rows without breaks", 1, 0, 1, 2, false, 1 + 2 + 1},
      {"ends given backwards", 1, 2, 1, 0, true, 8},
      {"nothing selected", 1, 1, 1, 1, true, 0},
  };
  auto m = NewMemo(L"ab\r\ncd\r\nef");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    m->SetSelectionSilent(c.SX, c.SY, c.EX, c.EY);
    EXPECT_EQ(c.Want, m->GetSelectionLength(c.IncludeCRLF, false));
  }
}

TEST(QvMemoSelectionRanges, RangesListTheRowsOfEverySelection) {
  auto m = NewMemo(Rows(10));
  TStringList ls;
  // An entry left from before proves that the list is emptied even when nothing is selected.
  ls.Add(L"stale");
  m->SetSelectionSilent(2, 1, 2, 1);
  EXPECT_EQ(0, m->GetSelectionRanges(ls));
  EXPECT_EQ(0, ls.GetCount());

  // Backwards: top and bottom all the same.
  m->SetSelectionSilent(1, 5, 3, 2);
  // Rows 2 to 5 count as four, both ends included.
  EXPECT_EQ(4, m->GetSelectionRanges(ls));
  ASSERT_EQ(1, ls.GetCount());
  EXPECT_EQ(L"2=5", ls.Get(0));

  // Every cursor's selection, counted together.
  m->SetSelectionSilent(0, 0, 0, 0);
  m->SetAllowMultiEditMode(true);
  m->SetMultiEditMode(true);
  m->AddMultiCursorPos(0, 1, 2, 1, 2, 1);
  m->AddMultiCursorPos(0, 4, 3, 6, 3, 6);
  // The main selection was emptied above, so only the two added cursors are listed: row 1 alone,
  // and the three rows 4 to 6.
  EXPECT_EQ(1 + 3, m->GetSelectionRanges(ls));
  ASSERT_EQ(2, ls.GetCount());
  EXPECT_EQ(L"1=1", ls.Get(0));
  EXPECT_EQ(L"4=6", ls.Get(1));
}

// Range positions are line, then character, from 0, with the end left out: {1, 1} to {1, 3} takes
// "et" out of "beta".
TEST(QvMemoSelectionRanges, ApplyChangeReplacesALogicalRangeAsOneUndoStep) {
  struct Case {
    const char* Name;
    TLSPRange Range;
    const wchar_t* NewText;
    const wchar_t* Want;
  } cases[] = {
      {"inside one line", {{1, 1}, {1, 3}}, L"XY", L"alpha\r\nbXYa\r\ngamma"},
      {"across lines", {{0, 2}, {2, 1}}, L"-", L"al-amma"},
      {"insertion", {{2, 0}, {2, 0}}, L"new\r\n", L"alpha\r\nbeta\r\nnew\r\ngamma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"alpha\r\nbeta\r\ngamma");
    m->ApplyChange(c.NewText, c.Range);
    EXPECT_EQ(c.Want, m->GetMemoText());
    // One undo must bring back the removed text and take out the new one together.
    m->Undo();
    EXPECT_EQ(L"alpha\r\nbeta\r\ngamma", m->GetMemoText());
  }
}

TEST(QvMemoSelectionRanges, ClearLineAndBracesForgetsThePairUnlessTheWorkerKeepsIt) {
  for (bool whenInside : {false, true}) {
    SCOPED_TRACE(whenInside);
    auto m = NewMemo(L"(a)");
    m->SetHighlightBracesWhenInside(whenInside);
    // Brace columns count from 1 here: the "(" at index 0 is 1 and the ")" at index 2 is 3.
    m->UpdateBraceLines(1, 0, 3, 0);
    m->ClearLineAndBraces(true);
    const TBracePoint l = TQvMemoTestPeer::LeftBrace(*m), r = TQvMemoTestPeer::RightBrace(*m);
    EXPECT_EQ(whenInside ? 1 : -1, l.x);
    EXPECT_EQ(whenInside ? 0 : -1, l.Y);
    EXPECT_EQ(whenInside ? 3 : -1, r.x);
    // A cleared brace has length 0 as well as position -1.
    EXPECT_EQ(whenInside ? 1 : 0, r.len);
  }
}

}  // namespace
