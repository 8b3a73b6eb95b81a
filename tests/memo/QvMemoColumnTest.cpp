// Column-selection text: reading a block, writing into it and deleting it, each write as a
// round trip (apply, check rows and caret, undo exactly, redo the same result, undo again).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QvMemoTestPeer.h"
#include "memo/QvMemoUndoEditing.h"
#include "platform/Dialogs.h"

using memotest::NewMemo;

namespace {

std::wstring Rows(TQvCustomMemo& m) {
  std::wstring out;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) {
    if (i) out += L'|';
    out += m.GetLines()->Get(i);
  }
  return out;
}

struct TColCase {
  const char* Name;
  std::wstring Text;   // rows joined with CR LF
  int SX, SY, EX, EY;  // selection anchor and caret as character indexes
  std::function<void(TQvMemo&)> Op;
  std::wstring WantRows;
  int WantX, WantY;    // caret after the operation (and after redo)
  int UndoX, UndoY;    // caret after undo
};

void RunCase(const TColCase& c) {
  SCOPED_TRACE(c.Name);
  auto m = NewMemo(c.Text);
  m->SetColumnMode(true);
  TQvMemoTestPeer::SetSelectionFields(*m, c.SX, c.SY, c.EX, c.EY);
  const std::wstring before = Rows(*m);
  const int undoCount = m->GetUndoList()->GetCount();

  c.Op(*m);
  EXPECT_EQ(c.WantRows, Rows(*m));
  EXPECT_EQ(c.WantX, m->GetCurX());
  EXPECT_EQ(c.WantY, m->GetCurY());
  EXPECT_EQ(undoCount + 1, m->GetUndoList()->GetCount()) << "one undo step per operation";
  EXPECT_TRUE(m->GetModified());

  m->Undo();
  EXPECT_EQ(before, Rows(*m));
  EXPECT_EQ(c.UndoX, m->GetCurX());
  EXPECT_EQ(c.UndoY, m->GetCurY());
  EXPECT_FALSE(m->GetModified());

  m->Redo();
  EXPECT_EQ(c.WantRows, Rows(*m));
  EXPECT_EQ(c.WantX, m->GetCurX());
  EXPECT_EQ(c.WantY, m->GetCurY());

  m->Undo();
  EXPECT_EQ(before, Rows(*m));
}

// Typing: the text's one row goes into every row of the block.
void TypeAll(TQvMemo& m, const std::wstring& s) { m.SetColSelText(s, true, true, false, false, false); }
void Paste(TQvMemo& m, const std::wstring& s) { m.SetColSelText(s, false, true, false, true, false); }

TEST(QvMemoColumn, Inserting) {
  const TColCase cases[] = {
      {"a character into a zero-width block", L"abcd\r\nefgh\r\nij", 2, 0, 2, 2,
       [](TQvMemo& m) { TypeAll(m, L"x"); }, L"abxcd|efxgh|ijx", 3, 2, 2, 0},
      {"short rows are filled up to the column", L"abcdef\r\na\r\nabc", 4, 0, 4, 2,
       [](TQvMemo& m) { TypeAll(m, L"X"); }, L"abcdXef|a   X|abc X", 5, 2, 4, 0},
      {"a row's own trailing blanks survive undo", L"abcdef\r\nab ", 5, 0, 5, 1,
       [](TQvMemo& m) { TypeAll(m, L"X"); }, L"abcdeXf|ab   X", 6, 1, 5, 0},
      {"a two-row text cuts a five-row block", L"aaa\r\nbbb\r\nccc\r\nddd\r\neee", 1, 0, 1, 4,
       [](TQvMemo& m) { Paste(m, L"12\r\n34"); }, L"a12aa|b34bb|ccc|ddd|eee", 3, 0, 1, 0},
      {"one row pasted with all columns fills the block", L"aaa\r\nbbb\r\nccc", 1, 0, 1, 2,
       [](TQvMemo& m) { TypeAll(m, L"12"); }, L"a12aa|b12bb|c12cc", 3, 2, 1, 0},
      {"rows are added at the document's end", L"ab\r\ncd", 1, 1, 1, 1,
       [](TQvMemo& m) { Paste(m, L"1\r\n2\r\n3"); }, L"ab|c1d| 2| 3", 2, 1, 1, 1},
      {"after a tab the text goes in at the visual column", L"\tab\r\nxxxxyz", 1, 0, 4, 1,
       [](TQvMemo& m) { TypeAll(m, L"#"); }, L"\t#ab|xxxx#yz", 5, 1, 1, 0},
      {"one row at the caret", L"hello", 2, 0, 2, 0, [](TQvMemo& m) { Paste(m, L"XY"); }, L"heXYllo", 4, 0, 2, 0},
  };
  for (const TColCase& c : cases) RunCase(c);
}

TEST(QvMemoColumn, Replacing) {
  const TColCase cases[] = {
      {"a block by two rows", L"abcdef\r\nghijkl", 1, 0, 3, 1, [](TQvMemo& m) { Paste(m, L"XY\r\nZW"); },
       L"aXYdef|gZWjkl", 3, 0, 1, 0},
      {"a block over a short row by one character in every row", L"abcdef\r\nghijkl\r\nmn", 1, 0, 3, 2,
       [](TQvMemo& m) { TypeAll(m, L"Q"); }, L"aQdef|gQjkl|mQ", 2, 2, 1, 0},
      {"a tab inside the block comes back as a tab", L"a\tb\r\nabcdefg", 1, 0, 5, 1,
       [](TQvMemo& m) { TypeAll(m, L"Z"); }, L"aZ|aZfg", 2, 1, 1, 0},
      {"a block ending beyond a row", L"abcdef\r\nab", 1, 0, 4, 1, [](TQvMemo& m) { TypeAll(m, L"-"); },
       L"a-ef|a-", 2, 1, 1, 0},
  };
  for (const TColCase& c : cases) RunCase(c);
}

TEST(QvMemoColumn, Deleting) {
  const TColCase cases[] = {
      {"a block whose lower row is short", L"abcdef\r\nab\r\nabcdef", 3, 0, 5, 2,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, false, false); }, L"abcf|ab|abcf", 3, 2, 5, 2},
      {"a block over a tab is put back at its character index", L"\tabc\r\nxxxxyz", 1, 0, 5, 1,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, false, false); }, L"\tbc|xxxxz", 4, 1, 5, 1},
      {"Delete in a zero-width block", L"abc\r\ndef\r\ng", 1, 0, 1, 2,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, true, false); }, L"ac|df|g", 1, 2, 1, 2},
      {"Backspace in a zero-width block", L"abc\r\ndef", 2, 0, 2, 1,
       [](TQvMemo& m) { m.DeleteColSelection(true, true, true, true); }, L"ac|df", 1, 1, 2, 1},
  };
  for (const TColCase& c : cases) RunCase(c);
}

TEST(QvMemoColumn, ReadingTheBlock) {
  auto m = NewMemo(L"abcdef\r\nab\r\na\tbcdef");
  m->SetColumnMode(true);
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 2, 2);
  // Visual columns 1..4: the short row is filled, the tab row is read by its characters.
  EXPECT_EQ(L"bcd\r\nb  \r\n\t", m->GetColumnSelText());
  EXPECT_EQ(L"bcd\rb\r   \r", m->GetColLineText(2, 0, 2, 3));
}

TEST(QvMemoColumn, ReadOnlyRefusesEveryWrite) {
  auto m = NewMemo(L"abc\r\ndef");
  m->SetColumnMode(true);
  m->SetReadOnly(true);
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 2, 1);
  m->SetColSelText(L"X", true, true, false, false, false);
  m->DeleteColSelection(true, true, false, false);
  m->DeleteColSelection(true, true, true, true);
  EXPECT_EQ(L"abc|def", Rows(*m));
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

TEST(QvMemoColumn, UndoFailsCleanlyWhenTheTextMoved) {
  // A history that no longer fits the document must not cut into other text.
  auto m = NewMemo(L"abc\r\ndef");
  m->SetColumnMode(true);
  TQvMemoTestPeer::SetSelectionFields(*m, 1, 0, 1, 1);
  TypeAll(*m, L"X");
  m->GetLines()->Put(1, L"zzzz");
  int shown = 0;
  const TPromptAnswerer before = SetPromptAnswerer([&](const TPromptRequest&) {
    ++shown;
    return mrOk;
  });
  m->Undo();
  SetPromptAnswerer(before);
  EXPECT_EQ(1, shown);
  EXPECT_EQ(L"aXbc|zzzz", Rows(*m)) << "no row is cut when one piece is missing";
  EXPECT_EQ(0, m->GetUndoList()->GetCount());
}

TEST(QvMemoColumn, CopiedOperationsKeepTheirOwnFields) {
  TColReplaceUndo r;
  r.SetCString(L"new");
  r.SetColAllColumns(true);
  r.SetDeletedBlock(L"1\x3" L"ab\n\n");
  r.SetFilled({0, 2});
  r.SetAddedTrailingSpaces(true);
  auto copy = r.Clone(nullptr);
  auto* c = dynamic_cast<TColReplaceUndo*>(copy.get());
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(L"new", c->GetCString());
  EXPECT_TRUE(c->GetColAllColumns());
  EXPECT_EQ(r.GetDeletedBlock(), c->GetDeletedBlock());
  EXPECT_EQ(r.GetFilled(), c->GetFilled());
  EXPECT_TRUE(c->GetAddedTrailingSpaces());
}

}  // namespace
