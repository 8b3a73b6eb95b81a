// Text and line access: row readers with their empty answers, the character at the caret and
// the whole text with its line breaks.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

TEST(QvMemoText, RowReaders) {
  auto m = NewMemo(L"  ab  \r\nxyz");
  EXPECT_EQ(6, m->WLineLength(0));
  EXPECT_EQ(0, m->WLineLength(5));
  EXPECT_EQ(0, m->WCharAt(1, 0));
  EXPECT_EQ(L'z', m->WCharAt(1, 3));
  EXPECT_EQ(0, m->WCharAt(1, 4));
  EXPECT_EQ(0, m->WCharAt(9, 1));
  EXPECT_EQ(L"ab", m->WStringAt(0, 1, 6, true));
  EXPECT_EQ(L"  ab  ", m->WStringAt(0, 1, 99, false));
  EXPECT_EQ(L"", m->WStringAt(0, 0, 3, false));
  EXPECT_EQ(L"", m->WStringAt(4, 1, 3, false));
  m->SetCursor(2, 1, false);
  EXPECT_EQ(L'y', m->CharAtCursor());
  EXPECT_EQ(L'x', m->CharAtPosX(1));
}

TEST(QvMemoText, CharValueAtCursorNamesTheBreak) {
  auto m = NewMemo();
  m->GetLines()->SetTextStr(L"ab\ncd\r\nef\rgh");  // the parser keeps each row's own break
  struct Case {
    int X, Y, Want;
  } cases[] = {
      {0, 0, L'a'}, {2, 0, -10}, {2, 1, -20}, {2, 2, -13}, {2, 3, -1}, {5, 3, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    m->SetCursor(c.X, c.Y, false);
    EXPECT_EQ(c.Want, m->CharValueAtCursor());
  }
}

TEST(QvMemoText, WholeTextWithEitherBreak) {
  auto m = NewMemo();
  m->SetMemoText(L"one\r\ntwo\nthree");
  EXPECT_EQ(L"one\r\ntwo\r\nthree", m->GetMemoText());
  EXPECT_EQ(L"one\ntwo\nthree", m->GetMemoTextLF());
  m->SetMemoTextLF(L"a\nb");
  EXPECT_EQ(2, m->GetLines()->GetCount());
}

}  // namespace
