// The jump to the other end of a pair: the highlighted tag pair first, then the highlighted
// bracket pair, then the current fold; and the test for fold or region marks in a range.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

// <div>        row 0: "<" at 1-based column 1, name length 3
//   (a, [b])   row 1: "(" at 3, ")" at 10
// </div>       row 2
const wchar_t* kText = L"<div>\r\n  (a, [b])\r\n</div>";

TEST(QvMemoMatching, TheCaretJumpsToTheOtherEndOfTheHighlightedPair) {
  struct Case {
    const char* Name;
    bool Tags, Braces, Fold;
    // Caret columns here count from 0, while the tag and brace positions set below count from 1.
    // The "(" at 1-based column 3 therefore has the caret before it at X 2 and after it at X 3.
    int X, Y;
    int WantX, WantY;
  } cases[] = {
      {"start tag to end tag", true, false, false, 2, 0, 1, 2},
      {"end tag to start tag", true, false, false, 4, 2, 1, 0},
      {"before the opener to after the closer", false, true, false, 2, 1, 10, 1},
      {"after the opener to after the closer", false, true, false, 3, 1, 10, 1},
      {"after the closer to before the opener", false, true, false, 10, 1, 2, 1},
      {"a tag pair the caret is not in leaves the braces", true, true, false, 3, 1, 10, 1},
      {"fold head to the first non-blank of its end", false, false, true, 3, 0, 0, 2},
      {"fold end back to its head", false, false, true, 0, 2, 0, 0},
      {"nothing highlighted: the caret stays", false, false, false, 3, 1, 3, 1},
      {"beside no bracket: the caret stays", false, true, false, 6, 1, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(kText);
    if (c.Tags) {
      // Both tags begin at column 1 and the start tag's ">" is at 5. A jump lands just behind the
      // other tag's "<", so X is 1 in either direction.
      TTagPosData t;
      t.StartY = 0, t.StartX = 1, t.StartLen = 3;
      t.StartEndY = 0, t.StartEndX = 5, t.StartEndLen = 1;
      t.EndY = 2, t.EndX = 1, t.EndLen = 6;
      m->SetTagPosData(t);
    }
    // Only the round pair is highlighted. A caret at column 6, right before "[", therefore has
    // nothing to jump to.
    if (c.Braces) m->UpdateBraceLines(3, 1, 10, 1);
    if (c.Fold) TQvMemoTestPeer::SetCurrentFold(*m, 0, 2);
    m->SetCursor(c.X, c.Y, true);
    // Selects from the row's start to the caret, so that a jump has a selection to drop; with X 0
    // it is empty.
    m->SetSelectionSilent(0, c.Y, c.X, c.Y);
    m->MoveToMatchingTag();
    EXPECT_EQ(c.WantX, m->GetCurX());
    EXPECT_EQ(c.WantY, m->GetCurY());
    // Checked only when the caret should move; a caret that stays says nothing about the
    // selection.
    if (c.WantX != c.X || c.WantY != c.Y) EXPECT_FALSE(m->HasSelection());
  }
}

TEST(QvMemoMatching, FoldJumpsLandOnTheFirstNonBlankUnlessItIsALoneCloser) {
  struct Case {
    const wchar_t* Last;  // the fold's last row
    // Counted in characters: the tab in "\tx y" is one, so its "x" is at 1.
    int WantX;
  } cases[] = {{L"  end;", 2}, {L"    }", 0}, {L"", 0}, {L"\tx y", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "last row \"" << testing::PrintToString(std::wstring(c.Last)) << "\"");
    // The break after "body" makes row 2 exist even when the last row is empty.
    auto m = NewMemo(std::wstring(L"begin\r\n  body\r\n") + c.Last);
    TQvMemoTestPeer::SetCurrentFold(*m, 0, 2);
    m->SetCursor(3, 0, true);
    m->MoveToMatchingTag();
    EXPECT_EQ(2, m->GetCurY());
    EXPECT_EQ(c.WantX, m->GetCurX());
  }
}

TEST(QvMemoMatching, NodesInRangeSeeFoldAndRegionMarks) {
  auto m = NewMemo(L"a\r\nb\r\nc\r\nd\r\ne\r\nf");
  m->GetLines()->GetLineAttribute(1)->SetNodeHead(true);
  m->GetLines()->GetLineAttribute(4)->SetRgn_End(true);
  struct Case {
    // Both ends are included and may come in either order: 4..1 meets the mark on row 1, while
    // 3..2 meets none. Rows outside the text are tolerated.
    int From, To;
    bool Want;
  } cases[] = {{0, 0, false}, {0, 1, true}, {2, 3, false}, {3, 2, false}, {2, 4, true},
               {5, 9, false}, {-3, 0, false}, {4, 1, true}};
  for (const Case& c : cases) EXPECT_EQ(c.Want, m->HasNodesInRange(c.From, c.To)) << c.From << ".." << c.To;
}

}  // namespace
