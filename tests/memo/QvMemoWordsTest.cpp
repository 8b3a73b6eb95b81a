// Words, tokens and identifiers around a position, and the whole-word and tag-name tests.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"

using memotest::NewMemo;

namespace {

// Each case builds a one-row memo, puts the caret at X and compares every lookup at that same
// spot, so one row shows where their boundaries differ.
TEST(QvMemoWords, AroundTheCaret) {
  struct Case {
    const char* Name;
    std::wstring Row;
    // Zero-based gap before the character at that index; it may equal the row's length (10 in
    // "alpha beta") or pass it.
    int X;
    // At 5 in "x my-name2+y" the word runs from blank to blank, the identifier stops at the plus,
    // and the token stops at the hyphen too.
    std::wstring Word, Token, Identifier, FullWord;
  } cases[] = {
      {"hyphen joins a word, ends a token", L"a foo-bar b", 3, L"foo-bar", L"foo", L"foo-bar", L"foo-bar"},
      {"on the first character", L"alpha beta", 6, L"beta", L"beta", L"beta", L"beta"},
      {"after the last word", L"alpha beta", 10, L"beta", L"", L"", L"beta"},
      {"identifier with digits", L"x my-name2+y", 5, L"my-name2+y", L"name2", L"my-name2", L"my-name2+y"},
      {"on a blank", L"ab  cd", 2, L"ab", L"", L"", L"ab"},
      {"caret beyond the row", L"ab", 5, L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(c.Row);
    // Equal start and end make an empty selection, so only the caret position matters.
    TQvMemoTestPeer::SetSelectionFields(*m, c.X, 0, c.X, 0);
    EXPECT_EQ(c.Word, m->WordAtCursor(false));
    EXPECT_EQ(c.Word, m->WordAtXY(c.X, 0));
    EXPECT_EQ(c.Token, m->TokenAtCursor());
    EXPECT_EQ(c.Identifier, m->IdentifierAtCursor());
    EXPECT_EQ(c.FullWord, m->FullWordAtCursor());
  }
}

TEST(QvMemoWords, WordAtCursorSelectsAndGivesItsStart) {
  auto m = NewMemo(L"say hello there");
  TQvMemoTestPeer::SetSelectionFields(*m, 6, 0, 6, 0);
  int pos = 0;
  EXPECT_EQ(L"hello", m->WordAtCursorPos(pos, true));
  // One-based, unlike the selection below: "hello" starts at index 4, so 5 here and 4 there.
  EXPECT_EQ(5, pos);
  int sx, sy, ex, ey;
  m->GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(4, sx);
  EXPECT_EQ(9, ex);
  // Selecting also moves the caret, from 6 to the selection's end.
  EXPECT_EQ(9, m->GetCurX());
}

TEST(QvMemoWords, WholeWordsAndTagNames) {
  // Start is one-based, followed by the length.
  EXPECT_TRUE(TQvCustomMemo::IsWholeWordInString(L"abc def", 1, 3));
  EXPECT_TRUE(TQvCustomMemo::IsWholeWordInString(L"abc def", 5, 3));
  // "bcd" has a letter on both sides.
  EXPECT_FALSE(TQvCustomMemo::IsWholeWordInString(L"abcdef", 2, 3));
  EXPECT_TRUE(TQvCustomMemo::IsWholeWordInString(L"(abc)", 2, 3));
  auto m = NewMemo(L"<div class> div");
  // Row first, then a one-based position: 2 is the "d" after "<", 13 the "d" of the bare "div".
  EXPECT_TRUE(m->IsTagStartAt(0, 2));
  EXPECT_FALSE(m->IsTagStartAt(0, 13));
  EXPECT_FALSE(m->IsTagStartAt(0, 0));
  EXPECT_TRUE(m->IsWholeWordAt(0, 13, 3));
}

TEST(QvMemoWords, TokenLeftOfAPoint) {
  auto m = NewMemo(L"call obj.meth");
  EXPECT_EQ(L"meth", m->TokenAtLeftOfXY(13, 0, false, false, L""));
  // The last argument lists extra characters that belong to the token, so the dot no longer ends
  // it.
  EXPECT_EQ(L"obj.meth", m->TokenAtLeftOfXY(13, 0, false, false, L"."));
  EXPECT_EQ(L"", m->TokenAtLeftOfXY(20, 0, false, false, L""));
  // An open completion list's anchor bounds the token on the left, even where it lies right
  // of the point.
  m->SetDotPoint(POINT{9, 0});
  // Column 9 is the "m", so the token stops there although the dot is allowed.
  EXPECT_EQ(L"meth", m->TokenAtLeftOfXY(13, 0, true, false, L"."));
  EXPECT_EQ(L"", m->TokenAtLeftOfXY(7, 0, true, false, L""));
  // Word completion reads words as the syntax does: only its symbols and blanks end them.
  auto w = NewMemo(L"x = my-name.len");
  auto styles = std::make_shared<TQvCustomMemoStyles>();
  // The hyphen is left out, which keeps "my-name" whole below.
  styles->SetSymbols(L"=.");
  w->SetSyntaxStyles(styles);
  EXPECT_EQ(L"name", w->TokenAtLeftOfXY(11, 0, false, false, L""));
  EXPECT_EQ(L"my-name", w->TokenAtLeftOfXY(11, 0, false, true, L""));
  EXPECT_EQ(L"len", w->TokenAtLeftOfXY(15, 0, false, true, L""));
}

TEST(QvMemoWords, TripleClickSelectsTheLine) {
  auto m = NewMemo(L"one\r\ntwo");
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 1, 0);
  m->TripleClickSelectLine();
  int sx, sy, ex, ey;
  m->GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(0, sx);
  EXPECT_EQ(0, sy);
  // The selection ends at the start of the next row, so it takes in the line break.
  EXPECT_EQ(0, ex);
  EXPECT_EQ(1, ey);
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 1, 1, 1);
  m->TripleClickSelectLine();
  m->GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(1, sy);
  // The last row has no next row, so the selection ends at its length.
  EXPECT_EQ(3, ex);
  EXPECT_EQ(1, ey);
}

}  // namespace
