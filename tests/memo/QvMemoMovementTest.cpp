// Caret movement and the selection it extends or clears: characters, words, Home and End,
// select all, and the selection read back.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;

namespace {

// Builds a fresh memo for each scenario, moves the caret through key-like calls or plain setters,
// and reads the result back as row and column. Positions are zero-based, and SetCursor takes the
// column before the row. Where a selection matters, Shift in the move's shift state extends it and
// a move without Shift drops it. Steps within a test build on each other, so a later expectation
// depends on the caret and options left by earlier ones.
TEST(QvMemoMovement, LeftAtTheRowStart) {
  for (bool notepad : {false, true}) {
    SCOPED_TRACE(notepad);
    auto f = NewMemoOnForm(L"aaa\r\nbbbb\r\ncc");
    TQvMemo& m = *f.Memo;
    m.SetNotepadCursor(notepad);
    m.SetCursor(0, 2, true);
    // Column 0 has nothing to its left: the notepad cursor steps back to the end of "bbbb", column
    // 4 of row 1, while the default one stays put.
    m.MoveCursor(-1, 0, 0);
    EXPECT_EQ(notepad ? 1 : 2, m.GetCurY());
    EXPECT_EQ(notepad ? 4 : 0, m.GetCurX());
  }
}

TEST(QvMemoMovement, RightAtTheRowEndWithWordWrap) {
  auto f = NewMemoOnForm(L"abc\r\ndef");
  TQvMemo& m = *f.Memo;
  m.SetWordWrap(true);
  m.SetCursor(3, 0, true);
  m.MoveCursor(1, 0, 0);
  EXPECT_EQ(1, m.GetCurY());
  EXPECT_EQ(0, m.GetCurX());

  // With a selection and SelectionMoveCaret the move collapses it at its end instead.
  m.SetSelectionMoveCaret(true);
  m.SetSelection2(1, 0, 3, 0, false, false);
  m.MoveCursor(1, 0, 0);
  EXPECT_EQ(0, m.GetCurY());
  EXPECT_EQ(3, m.GetCurX());
  EXPECT_FALSE(m.HasSelection());
}

TEST(QvMemoMovement, WordMoves) {
  struct Case {
    const wchar_t* Row;
    int From;
    int Dx;
    bool SkipSymbols;
    bool WordStart;
    std::vector<int> Stops;
  } cases[] = {
      {L"alpha beta", 0, 1, false, false, {5, 10}},
      {L"alpha beta", 0, 1, false, true, {6}},
      {L"foo(bar)", 8, -1, false, false, {4, 3, 0}},
      {L"foo(bar)", 8, -1, true, false, {4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << " from " << c.From << " dx " << c.Dx << " skip " << c.SkipSymbols);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetCursor(c.From, 0, true);
    for (int stop : c.Stops) {
      // Each move starts from the previous stop. From 8 in "foo(bar)" the first move left passes
      // ")" and "bar" to 4; the next stops at "(" on 3 unless symbols are skipped, which goes
      // straight to 0.
      m.MoveCursor(c.Dx, 0, ssCtrl, c.SkipSymbols, c.WordStart, false);
      EXPECT_EQ(stop, m.GetCurX());
    }
  }
}

TEST(QvMemoMovement, HomeAndEnd) {
  for (bool toLineStart : {false, true}) {
    SCOPED_TRACE(toLineStart);
    auto f = NewMemoOnForm(L"    word");
    TQvMemo& m = *f.Memo;
    m.SetHomeKeyToLineStart(toLineStart);
    m.SetCursor(8, 0, true);
    m.GoHome(0, false);
    // With the flag set, the first Home goes to the text after the four blanks and the second to
    // column 0; without it the order is reversed.
    EXPECT_EQ(toLineStart ? 4 : 0, m.GetCurX());
    m.GoHome(0, false);
    EXPECT_EQ(toLineStart ? 0 : 4, m.GetCurX());
  }
  auto f = NewMemoOnForm(L"abc\r\nde\r\nfghi");
  TQvMemo& m = *f.Memo;
  m.SetWordWrap(true);
  // Marks row 1 as the continuation of row 0, so "abc" and "de" form one logical line and End has
  // two places to stop.
  m.SetWrapped(1, true);
  m.SetCursor(1, 0, true);
  m.GoEnd(0, false);
  EXPECT_EQ(0, m.GetCurY());
  EXPECT_EQ(3, m.GetCurX());
  m.GoEnd(0, false);  // again: the end of the logical line
  EXPECT_EQ(1, m.GetCurY());
  EXPECT_EQ(2, m.GetCurX());
  m.GoEnd(ssCtrl | ssShift, false);
  EXPECT_EQ(2, m.GetCurY());
  EXPECT_EQ(4, m.GetCurX());
  EXPECT_EQ(L"\r\nfghi", m.GetSelText());
  m.GoHome(ssCtrl, false);
  EXPECT_EQ(0, m.GetCurY());
  EXPECT_FALSE(m.HasSelection());
}

TEST(QvMemoMovement, ShiftExtendsFromTheActiveEndOnly) {
  auto f = NewMemoOnForm(L"abcdef\r\nghijkl");
  TQvMemo& m = *f.Memo;
  m.SetCursor(2, 0, true);
  m.MoveCursor(1, 0, ssShift);
  m.MoveCursor(1, 0, ssShift);
  m.MoveCursor(0, 1, ssShift);
  EXPECT_EQ(L"cdef\r\nghij", m.GetSelText());
  EXPECT_EQ(2, m.GetSelStart());
  // The row break counts as two characters: 4 for "cdef", 2 for the break, 4 for "ghij".
  EXPECT_EQ(10, m.GetSelLength());
  EXPECT_TRUE(m.IsInSelection(0, 1));
  // Column 4 is just behind the last selected character, yet the end position itself counts as
  // inside.
  EXPECT_TRUE(m.IsInSelection(4, 1));
  EXPECT_FALSE(m.IsInSelection(5, 1));
  EXPECT_FALSE(m.IsInSelection(1, 0));
  m.MoveCursor(1, 0, 0);  // no Shift: cleared
  EXPECT_FALSE(m.HasSelection());
}

TEST(QvMemoMovement, SelectAllAndTheCaret) {
  auto f = NewMemoOnForm(L"ab\r\ncde");
  TQvMemo& m = *f.Memo;
  int changes = 0;
  m.SetOnSelectionChange([&](TObject*, bool) { ++changes; });
  m.SelectAll(true);
  EXPECT_EQ(L"ab\r\ncde", m.GetSelText());
  EXPECT_EQ(0, m.GetCurY());  // silent: the caret stays
  EXPECT_EQ(0, changes);
  m.SelectAll(false);
  EXPECT_EQ(1, m.GetCurY());
  EXPECT_EQ(3, m.GetCurX());
  EXPECT_EQ(1, changes);
}

TEST(QvMemoMovement, CaretSettersClamp) {
  auto f = NewMemoOnForm(L"abc\r\nd");
  TQvMemo& m = *f.Memo;
  m.SetCurY(99);
  EXPECT_EQ(1, m.GetCurY());
  m.SetCurY(-3);
  EXPECT_EQ(0, m.GetCurY());
  m.SetCurX(-4);
  EXPECT_EQ(0, m.GetCurX());
  m.SetCurX(10);  // virtual space without wrapping
  EXPECT_EQ(10, m.GetCurX());
  m.SetNotepadCursor(true);
  m.SetCurX(10);
  EXPECT_EQ(3, m.GetCurX());
  // The row setter keeps the visual column.
  m.SetCurY(1);
  // Row 1 holds only "d", so column 3 lies past its end even with the notepad cursor on; only the
  // column setter clamped to the row's length.
  EXPECT_EQ(3, m.GetCurX());
}

}  // namespace
