// Restyling on the window's thread stays within reach of the screen: a paint or a query far below
// the part of a document whose states are known tokenizes a bounded stretch above it, whatever
// the text, and an edit of one row restyles only down to where the state stops changing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

std::unique_ptr<TQvMemo> CMemo(const std::wstring& Text) {
  std::unique_ptr<TQvMemo> m = NewMemo(Text);
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->SetLineCommentA(L"//");
  s->SetStringSymbol(L'1');
  s->SetSymbols(L"=;(){}");
  m->SetSyntaxStyles(s);
  return m;
}

// Every row's state, as the worker's pass leaves them: down from the top a stretch at a time.
void RestyleAll(TQvMemo& m) {
  TStyle s;
  const int n = m.GetLines()->GetCount();
  for (int r = 0; r < n; r += 500) m.GetUpStyle(std::min(r + 499, n - 1), false, s);
}

int ValidRows(TQvMemo& m) {
  int n = 0;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    bool cached = false;
    m.GetLineStyle(r, cached);
    n += cached;
  }
  return n;
}

}  // namespace

// The state of the last row of a document never tokenized, with blank rows or without: the
// search for a start above stops at a blank row or after a bounded number of rows, never at the
// top of the document.
TEST(QvMemoRestyle, AStateFarBelowTheKnownRowsTokenizesABoundedStretch) {
  constexpr int kRows = 20000;
  for (const bool blanks : {true, false}) {
    SCOPED_TRACE(blanks ? "with blank rows" : "without blank rows");
    std::wstring text;
    for (int i = 0; i < kRows; ++i) text += (blanks && i % 50 == 0) ? L"\r\n" : L"int x = 1; // a row\r\n";
    std::unique_ptr<TQvMemo> m = CMemo(text);
    m->ClearLineStyles();
    TStyle s;
    m->GetUpStyle(kRows - 1, false, s);
    EXPECT_LE(ValidRows(*m), 2200) << "rows tokenized on the window's thread";
    EXPECT_FALSE(s.Properties.GetValue(2)) << "the last row ends outside a comment";
  }
}

// A comment typed open at the top of a long document closes at a closer two rows down: the
// screen's restyle of its first rows finds the state as it was there, and every row below keeps
// its state instead of waiting for a restyle down to the end. Without a closer the rows below
// stay to be restyled.
TEST(QvMemoRestyle, AnEditOfOneRowKeepsTheStatesBelowWhereTheStateStopsChanging) {
  constexpr int kRows = 5000;
  for (const bool closer : {true, false}) {
    SCOPED_TRACE(closer ? "with a closer" : "without a closer");
    std::wstring text = closer ? L"int a;\r\nint b;\r\nc */ int d;\r\n" : L"int a;\r\nint b;\r\nc; int d;\r\n";
    for (int i = 3; i < kRows; ++i) text += L"int x = 1;\r\n";
    std::unique_ptr<TQvMemo> m = CMemo(text);
    RestyleAll(*m);
    const int rows = m->GetLines()->GetCount();
    ASSERT_EQ(ValidRows(*m), rows);
    TStyle s;
    m->SetCursor(0, 0, true);
    m->InsertChar(L'/');
    m->InsertChar(L'*');
    m->GetUpStyle(40, false, s);  // what painting the first screen asks
    if (closer)
      EXPECT_EQ(ValidRows(*m), rows);
    else
      EXPECT_EQ(ValidRows(*m), 41);
  }
}

// A character deleted inside a row, with Delete or Backspace, restyles as a typed one does: a
// comment opened in the first row and closed two rows down loses its opener, and the screen's
// restyle of the first rows finds the state as it was below the closer, so every row below keeps
// its state; a deletion that leaves the row's end state as it was keeps every state at once.
// Without a closer the rows below stay to be restyled.
TEST(QvMemoRestyle, ACharacterDeletedInsideARowKeepsTheStatesBelowWhereTheStateStopsChanging) {
  constexpr int kRows = 5000;
  struct Case {
    const char* Name;
    bool Backspace;
    const wchar_t* Third;  // the third row
    int Column;            // the caret's column in the first row, "x/* a;"
    int Valid;             // rows with a valid state after the first screen's restyle (-1: all)
  };
  const Case cases[] = {
      {"Delete of the opener, a closer below", false, L"c */ int d;", 1, -1},
      {"Backspace over the opener, a closer below", true, L"c */ int d;", 2, -1},
      {"Delete of the opener, no closer", false, L"c; int d;", 1, 41},
      {"Backspace over the opener, no closer", true, L"c; int d;", 2, 41},
      {"Delete of a letter inside the comment", false, L"c */ int d;", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::wstring text = L"x/* a;\r\nint b;\r\n" + std::wstring(c.Third) + L"\r\n";
    for (int i = 3; i < kRows; ++i) text += L"int x = 1;\r\n";
    std::unique_ptr<TQvMemo> m = CMemo(text);
    RestyleAll(*m);
    const int rows = m->GetLines()->GetCount();
    ASSERT_EQ(ValidRows(*m), rows);
    m->SetCursor(c.Column, 0, true);
    if (c.Backspace)
      m->Backspace();
    else
      m->DeleteChar(-1, -1);
    ASSERT_EQ(m->GetLines()->Get(0).size(), 5u) << "one character went";
    TStyle s;
    m->GetUpStyle(40, false, s);  // what painting the first screen asks
    EXPECT_EQ(ValidRows(*m), c.Valid < 0 ? rows : c.Valid);
  }
}
