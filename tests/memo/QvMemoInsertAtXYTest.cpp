// Text put into a row at a column straight through the line store: no undo step, the caret
// stays, and a row never receives a line break.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

TEST(QvMemoInsertAtXY, PutsTheTextBeforeTheColumnWithoutUndoOrCaretMove) {
  struct Case {
    const char* Name;
    const wchar_t* Value;
    int X, Y;
    const wchar_t* Want;
  } cases[] = {
      {"inside the row", L"XY", 2, 0, L"abXYcd\r\nef"},
      {"at the row start", L"X", 0, 1, L"abcd\r\nXef"},
      {"at the row end", L"X", 4, 0, L"abcdX\r\nef"},
      {"past the row end: blanks fill the gap", L"X", 4, 1, L"abcd\r\nef  X"},
      {"negative column: the row start", L"X", -3, 1, L"abcd\r\nXef"},
      {"a line break ends the text", L"X\r\nY", 1, 0, L"aXbcd\r\nef"},
      {"row outside the text: nothing", L"X", 0, 2, L"abcd\r\nef"},
      {"negative row: nothing", L"X", 0, -1, L"abcd\r\nef"},
      {"empty text: nothing", L"", 1, 0, L"abcd\r\nef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"abcd\r\nef");
    m->SetCursor(1, 1, true);
    m->InsertTextAtXY(c.Value, c.X, c.Y);
    EXPECT_EQ(c.Want, m->GetMemoText());
    EXPECT_EQ(0, m->GetUndoList()->GetCount());
    EXPECT_EQ(1, m->GetCurX());
    EXPECT_EQ(1, m->GetCurY());
    EXPECT_EQ(2, m->GetLines()->GetCount());
  }
}

}  // namespace
