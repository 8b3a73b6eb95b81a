// Trailing blanks of the row the caret leaves: taken off an edited row as one undo step when the
// user moves away, kept on rows nobody edited, kept under the options that keep them, and kept
// by edits that move the caret as part of their own work.
#include <gtest/gtest.h>

#include <functional>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

enum class TSetup { Plain, KeepTrailing, WordWrap, NotepadCursor, Saved };

TEST(QvMemoTrailing, LeavingARowTrimsItOnlyWhenEditedAndNothingKeepsTheBlanks) {
  struct Case {
    const char* Name;
    const wchar_t* Text;
    int Col, Row;
    const wchar_t* Typed;  // typed at (Col, Row) before leaving; empty: the row is only passed
    TSetup Setup;
    WORD Leave;  // the arrow key that leaves the row
    const wchar_t* Want;
    int WantSteps;  // undo steps after leaving
  } cases[] = {
      {"typed blanks, down", L"ab\r\ncd", 2, 0, L"x  ", TSetup::Plain, VK_DOWN, L"abx\r\ncd", 2},
      {"typed blanks, up", L"ab\r\ncd", 2, 1, L"  ", TSetup::Plain, VK_UP, L"ab\r\ncd", 2},
      {"tabs and blanks the file had", L"ab \t\r\ncd", 0, 0, L"x", TSetup::Plain, VK_DOWN, L"xab\r\ncd", 2},
      {"blanks the file had, row edited", L"ab  \r\ncd", 0, 0, L"x", TSetup::Plain, VK_DOWN, L"xab\r\ncd", 2},
      {"no blanks: nothing recorded", L"ab\r\ncd", 2, 0, L"x", TSetup::Plain, VK_DOWN, L"abx\r\ncd", 1},
      {"row only passed over", L"ab  \r\ncd", 4, 0, L"", TSetup::Plain, VK_DOWN, L"ab  \r\ncd", 0},
      {"keep trailing", L"ab\r\ncd", 2, 0, L"  ", TSetup::KeepTrailing, VK_DOWN, L"ab  \r\ncd", 1},
      {"word wrap", L"ab\r\ncd", 2, 0, L"  ", TSetup::WordWrap, VK_DOWN, L"ab  \r\ncd", 1},
      {"notepad cursor", L"ab\r\ncd", 2, 0, L"  ", TSetup::NotepadCursor, VK_DOWN, L"ab  \r\ncd", 1},
      {"change already saved", L"ab\r\ncd", 2, 0, L"  ", TSetup::Saved, VK_DOWN, L"ab  \r\ncd", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    m.SetTabOptions(false, true);  // a typed tab stays a tab
    m.SetKeepTrailing(c.Setup == TSetup::KeepTrailing);
    m.SetNotepadCursor(c.Setup == TSetup::NotepadCursor);
    if (c.Setup == TSetup::WordWrap) m.SetWordWrap(true);
    m.SetCursor(c.Col, c.Row, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), c.Typed);
    if (c.Setup == TSetup::Saved) m.GetLines()->GetLineAttribute(c.Row)->SetChangeSaved(true);
    kb.Press(m.GetHandle(), c.Leave);
    EXPECT_EQ(c.Want, m.GetMemoText());
    EXPECT_EQ(c.WantSteps, m.GetUndoList()->GetCount());
    EXPECT_NE(c.Row, m.GetCurY());
    if (c.WantSteps == 0) EXPECT_FALSE(m.GetModified());
  }
}

// Apply (leave the row), undo, redo, undo: the blanks go and come back each time, and the
// trim is one step of its own, before the typing under it.
TEST(QvMemoTrailing, TheTrimUndoesAndRedoesAsOneStep) {
  struct Case {
    const char* Name;
    const wchar_t* Text;
    int Col, Row;
    const wchar_t* Typed;
    WORD Leave;
    const wchar_t* Trimmed;
  } cases[] = {
      {"blanks typed", L"ab\r\ncd", 2, 0, L"x  ", VK_DOWN, L"abx\r\ncd"},
      {"blanks the file had", L"ab \t \r\ncd", 0, 0, L"y", VK_DOWN, L"yab\r\ncd"},
      {"last row, up", L"ab\r\ncd", 2, 1, L" z ", VK_UP, L"ab\r\ncd z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Text);
    TQvMemo& m = *f.Memo;
    m.SetTabOptions(false, true);
    m.SetCursor(c.Col, c.Row, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), c.Typed);
    const std::wstring typed = m.GetMemoText();
    kb.Press(m.GetHandle(), c.Leave);
    EXPECT_EQ(c.Trimmed, m.GetMemoText());
    m.Undo();
    EXPECT_EQ(typed, m.GetMemoText());
    m.Redo();
    EXPECT_EQ(c.Trimmed, m.GetMemoText());
    m.Undo();
    EXPECT_EQ(typed, m.GetMemoText());
    m.Undo();  // the typing itself
    EXPECT_EQ(c.Text, m.GetMemoText());
    EXPECT_FALSE(m.GetModified());
  }
}

// Edits whose own steps move the caret off a row (joining it to the row above, undoing with
// the caret elsewhere) keep the blanks they work on.
TEST(QvMemoTrailing, EditsThatMoveTheCaretKeepTheBlanks) {
  struct Case {
    const char* Name;
    std::function<void(TQvMemo&)> Edit;
    const wchar_t* Want;
  } cases[] = {
      {"backspace key at the row start",
       [](TQvMemo& m) {
         TFakeKeyboard kb;
         kb.Press(m.GetHandle(), VK_BACK);
       },
       L"abcd  "},
      {"word left deleted at the row start", [](TQvMemo& m) { m.DeleteWordLeft(); }, L"abcd  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"ab\r\ncd");
    TQvMemo& m = *f.Memo;
    m.SetCursor(2, 1, true);
    TFakeKeyboard kb;
    kb.Type(m.GetHandle(), L"  ");
    m.SetCursor(0, 1, true);
    c.Edit(m);
    EXPECT_EQ(c.Want, m.GetMemoText());
    m.Undo();
    EXPECT_EQ(L"ab\r\ncd  ", m.GetMemoText());
  }
}

}  // namespace
