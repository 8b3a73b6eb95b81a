// Block operations: indenting, unindenting, commenting, uncommenting and toggling comments as
// round trips (apply, undo, redo: rows, selection and caret each time), enclosing the
// selection, case changes, the number at the caret, the keys that reach them, and that none of
// them changes a read-only document.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/undo/QvMemoUndoBlocks.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

// Rows joined with "|", the selection (anchor, then active end) and the caret.
struct TView {
  std::wstring Rows;
  int SX = 0, SY = 0, EX = 0, EY = 0;
  int CX = 0, CY = 0;
  bool operator==(const TView&) const = default;
};

void PrintTo(const TView& v, std::ostream* os) {
  std::string rows;
  for (wchar_t c : v.Rows) rows += c == L'\t' ? std::string("\\t") : c < 128 ? std::string(1, static_cast<char>(c)) : "?";
  *os << "\"" << rows << "\" sel(" << v.SX << "," << v.SY << "-" << v.EX << "," << v.EY << ") caret(" << v.CX << ","
      << v.CY << ")";
}

TView ViewOf(TQvCustomMemo& m) {
  TView v;
  for (int i = 0; i < m.GetLines()->GetCount(); ++i) v.Rows += (i ? L"|" : L"") + m.GetLines()->Get(i);
  m.GetSelection(v.SX, v.SY, v.EX, v.EY);
  v.CX = m.GetCurX();
  v.CY = m.GetCurY();
  return v;
}

// "a|b" -> "a\r\nb"
std::wstring Text(const std::wstring& rows) {
  std::wstring out;
  for (wchar_t c : rows) out += c == L'|' ? std::wstring(L"\r\n") : std::wstring(1, c);
  return out;
}

// A view whose caret stands at the selection's active end.
TView At(const std::wstring& rows, int sx, int sy, int ex, int ey) { return TView{rows, sx, sy, ex, ey, ex, ey}; }

std::unique_ptr<TQvCustomMemoStyles> Syntax(const std::wstring& lineA, const std::wstring& startA = L"",
                                            const std::wstring& endA = L"", TScriptType type = scNone) {
  auto st = std::make_unique<TQvCustomMemoStyles>();
  st->SetLineCommentA(lineA);
  st->SetCommentStartA(startA);
  st->SetCommentEndA(endA);
  st->SetScriptType(type);
  return st;
}

void CStyle(TQvMemo& m) { m.SetSyntaxStyles(Syntax(L"//", L"/*", L"*/")); }
void BlockOnlyStyle(TQvMemo& m) { m.SetSyntaxStyles(Syntax(L"", L"/*", L"*/")); }
void HtmlStyle(TQvMemo& m) { m.SetSyntaxStyles(Syntax(L"", L"<!--", L"-->", scHtml)); }
void CssStyle(TQvMemo& m) { m.SetSyntaxStyles(Syntax(L"//", L"/*", L"*/", scCSS)); }
void TabsAsTabs(TQvMemo& m) { m.SetTabOptions(false, true); }
// Row 1 continues row 0 under word wrap: "abcd" + "efgh" is one logical line.
void WrappedSecondRow(TQvMemo& m) {
  m.GetLines()->GetLineAttribute(1)->SetWrapped(true);
  m.SetWordWrap(true);
}

struct TRoundTrip {
  const char* Name;
  std::wstring Rows;  // the document, rows joined with "|"
  int SX, SY, EX, EY;  // the selection before
  std::function<void(TQvMemo&)> Op;
  TView Applied, Undone, Redone;
  std::function<void(TQvMemo&)> Setup = nullptr;
  std::wstring Record = L"";  // the undo step's text, when it matters
};

void RoundTrip(const TRoundTrip& c) {
  SCOPED_TRACE(c.Name);
  auto m = NewMemo(Text(c.Rows));
  m->SetTabSize(4);
  m->SetTabOptions(true, true);
  if (c.Setup) c.Setup(*m);
  TQvMemoTestPeer::SetSelectionFields(*m, c.SX, c.SY, c.EX, c.EY);
  c.Op(*m);
  EXPECT_EQ(c.Applied, ViewOf(*m)) << "applied";
  ASSERT_EQ(1, m->GetUndoList()->GetCount());
  if (!c.Record.empty()) {
    EXPECT_EQ(c.Record, m->GetUndoList()->Get(0)->GetUndoText());
  }
  m->Undo();
  EXPECT_EQ(c.Undone, ViewOf(*m)) << "undone";
  EXPECT_FALSE(m->GetModified());
  m->Redo();
  EXPECT_EQ(c.Redone, ViewOf(*m)) << "redone";
  // Once more each way: the block follows the text the previous step left.
  m->Undo();
  EXPECT_EQ(c.Undone.Rows, ViewOf(*m).Rows) << "undone twice";
  m->Redo();
  EXPECT_EQ(c.Redone.Rows, ViewOf(*m).Rows) << "redone twice";
}

const auto kIndent = [](TQvMemo& m) { m.IndentSelectedBlock(true); };
const auto kIndentKeep = [](TQvMemo& m) { m.IndentSelectedBlock(false); };
const auto kUnIndent = [](TQvMemo& m) { m.UnIndentSelectedBlock(true); };
const auto kUnIndentKeep = [](TQvMemo& m) { m.UnIndentSelectedBlock(false); };
const auto kComment = [](TQvMemo& m) { m.CommentBlock(L"", L""); };
const auto kUnComment = [](TQvMemo& m) { m.UnCommentBlock(L"", L""); };
const auto kToggle = [](TQvMemo& m) { m.ToggleCommentBlock(); };

TEST(QvMemoBlocks, IndentRoundTrips) {
  const TRoundTrip cases[] = {
      // Blanks up to the first row's next tab stop go into every row.
      {"six blanks: two more", L"      a|  b|c", 0, 0, 1, 2, kIndent, At(L"        a|    b|  c", 0, 0, 3, 2),
       At(L"      a|  b|c", 0, 0, 1, 2), At(L"        a|    b|  c", 2, 0, 3, 2), nullptr, L"2"},
      {"eight blanks: four more", L"        a|b", 3, 0, 1, 1, kIndentKeep, At(L"            a|    b", 7, 0, 5, 1),
       At(L"        a|b", 0, 0, 1, 1), At(L"            a|    b", 4, 0, 5, 1), nullptr, L"4"},
      // Empty rows stay empty; a last row selected up to column 0 is left alone and the caret
      // ends at its column 0.
      {"tabs, empty row, stop row", L"a||b|c", 1, 0, 0, 3, kIndent, At(L"\ta||\tb|c", 0, 0, 0, 3),
       At(L"a||b|c", 0, 0, 0, 3), At(L"\ta||\tb|c", 1, 0, 0, 3), TabsAsTabs, L"$"},
      {"one row, block keeps its columns", L"ab|cd", 1, 0, 2, 0, kIndentKeep, At(L"    ab|cd", 5, 0, 6, 0),
       At(L"ab|cd", 0, 0, 2, 0), At(L"    ab|cd", 4, 0, 6, 0)},
      // The block starts in a continuation row: the walk starts at its logical line's first row.
      // Redo places the block from the logical line's first row, so its start reads as the end of
      // row 0, which is the same place in the text as the start of the continuation row.
      {"word wrap, start in a continuation row", L"abcd|efgh|xy", 1, 1, 1, 2, kIndentKeep,
       At(L"    abcd|efgh|    xy", 1, 1, 5, 2), At(L"abcd|efgh|xy", 0, 1, 2, 2), TView{L"    abcd|efgh|    xy", 8, 0, 6, 2, 6, 2},
       WrappedSecondRow},
  };
  for (const auto& c : cases) RoundTrip(c);
}

TEST(QvMemoBlocks, UnIndentRoundTrips) {
  const TRoundTrip cases[] = {
      // A tab, four blanks, nothing: the record says so row by row, undo puts exactly that back.
      {"tab / four blanks / nothing", L"\tx|    y|z|w", 0, 0, 0, 3, kUnIndent, At(L"x|y|z|w", 0, 0, 0, 3),
       At(L"\tx|    y|z|w", 0, 0, 0, 3), At(L"x|y|z|w", 0, 0, 0, 3), nullptr, L"$;4;0;"},
      // Six blanks: back to the previous stop, two from every row; a no-break space is no
      // indent; the selection start never goes below column 0.
      {"six blanks, no-break space", L"      a|   b|\u00A0c", 1, 0, 2, 2, kUnIndentKeep,
       At(L"    a| b|\u00A0c", 0, 0, 2, 2), At(L"      a|   b|\u00A0c", 0, 0, 2, 2), At(L"    a| b|\u00A0c", 0, 0, 2, 2),
       nullptr, L"2;2;0;"},
      {"aligned row loses a whole tab width", L"        a|  b", 0, 0, 3, 1, kUnIndent, At(L"    a|b", 0, 0, 1, 1),
       At(L"        a|  b", 0, 0, 3, 1), At(L"    a|b", 0, 0, 1, 1), nullptr, L"4;2;"},
  };
  for (const auto& c : cases) RoundTrip(c);
}

// Indenting flags every row of the block, also an empty one it leaves empty; undo takes every
// flag back, so that a text as saved shows no changed row, and redo flags them again. The undo
// of an indent used to leave the empty rows flagged.
TEST(QvMemoBlocks, UndoTakesBackTheChangeFlagsOfEveryRowOfTheBlock) {
  const std::pair<const char*, std::function<void(TQvMemo&)>> ops[] = {{"indent", kIndent}, {"unindent", kUnIndent}};
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    auto m = NewMemo(Text(L"\ta||  b|||\tc|d"));
    m->SetTabSize(4);
    memotest::MarkEveryRowAsSaved(*m);
    const auto flags = [&] {
      std::wstring s;
      for (int r = 0; r < m->GetLines()->GetCount(); ++r)
        s += std::to_wstring(m->GetLines()->GetLineAttribute(r)->ChangeHistory);
      return s;
    };
    const std::wstring saved = flags();
    TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 0, 6);
    op(*m);
    const std::wstring applied = flags();
    ASSERT_NE(applied, saved);
    m->Undo();
    EXPECT_EQ(flags(), saved);
    m->Redo();
    EXPECT_EQ(flags(), applied);
  }
}

TEST(QvMemoBlocks, CommentRoundTrips) {
  const TRoundTrip cases[] = {
      // Three rows get "//"; the fourth, selected only to its column 0, is untouched.
      {"line comment, stop row", L"a|b|c|d", 0, 0, 0, 3, kComment, At(L"//a|//b|//c|d", 0, 0, 0, 3),
       At(L"a|b|c|d", 0, 0, 0, 3), At(L"//a|//b|//c|d", 0, 0, 0, 3), CStyle},
      {"line comment to the end of the last row", L"  a|b", 1, 0, 1, 1, kComment, At(L"//  a|//b", 0, 0, 3, 1),
       At(L"  a|b", 0, 0, 1, 1), At(L"//  a|//b", 0, 0, 3, 1), CStyle},
      // Part of one row: undo leaves the selection on the uncommented text.
      {"block comment of part of a row", L"int x = 1;", 4, 0, 5, 0, kComment, At(L"int /*x*/ = 1;", 4, 0, 9, 0),
       At(L"int x = 1;", 4, 0, 5, 0), At(L"int /*x*/ = 1;", 4, 0, 9, 0), BlockOnlyStyle},
      {"block comment over two rows", L"ab|cd", 1, 0, 1, 1, kComment, At(L"a/*b|c*/d", 1, 0, 3, 1),
       At(L"ab|cd", 1, 0, 1, 1), At(L"a/*b|c*/d", 1, 0, 3, 1), BlockOnlyStyle},
      // Markup comments whole lines, from the start row's text to the end row's end.
      {"html widens to whole lines", L"  <p>|x</p>", 3, 0, 2, 1, kComment, At(L"  <!--<p>|x</p>-->", 2, 0, 8, 1),
       At(L"  <p>|x</p>", 2, 0, 5, 1), At(L"  <!--<p>|x</p>-->", 2, 0, 8, 1), HtmlStyle},
  };
  for (const auto& c : cases) RoundTrip(c);
}

TEST(QvMemoBlocks, UnCommentRoundTrips) {
  const TRoundTrip cases[] = {
      // Only rows that start with the string at column 0 lose it.
      {"line comments", L"//a|  //b|//c", 0, 0, 3, 2, kUnComment, At(L"a|  //b|c", 0, 0, 1, 2),
       At(L"//a|  //b|//c", 0, 0, 3, 2), At(L"a|  //b|c", 0, 0, 1, 2), CStyle, L""},
      // One row: the caret goes left by both strings' lengths.
      {"block comment on one row", L"int /*x*/ = 1;", 4, 0, 9, 0, kUnComment, At(L"int x = 1;", 4, 0, 5, 0),
       At(L"int /*x*/ = 1;", 4, 0, 9, 0), At(L"int x = 1;", 4, 0, 5, 0), BlockOnlyStyle},
      {"block comment over two rows", L"a/*b|c*/d", 1, 0, 3, 1, kUnComment, At(L"ab|cd", 1, 0, 1, 1),
       At(L"a/*b|c*/d", 1, 0, 3, 1), At(L"ab|cd", 1, 0, 1, 1), BlockOnlyStyle},
  };
  for (const auto& c : cases) RoundTrip(c);
}

TEST(QvMemoBlocks, ToggleRoundTrips) {
  const TRoundTrip cases[] = {
      {"uncommented rows get the line comment", L"a|b", 0, 0, 1, 1, kToggle, At(L"//a|//b", 0, 0, 3, 1),
       At(L"a|b", 0, 0, 1, 1), At(L"//a|//b", 0, 0, 3, 1), CStyle},
      {"commented rows lose it", L"//a|//b", 0, 0, 3, 1, kToggle, At(L"a|b", 0, 0, 1, 1), At(L"//a|//b", 0, 0, 3, 1),
       At(L"a|b", 0, 0, 1, 1), CStyle},
      // A style sheet comments with its block strings even when it has a line comment.
      {"css uses block comments", L"a{b}", 0, 0, 4, 0, kToggle, At(L"/*a{b}*/", 0, 0, 8, 0), At(L"a{b}", 0, 0, 4, 0),
       At(L"/*a{b}*/", 0, 0, 8, 0), CssStyle},
      {"html selection after the indentation", L"  <p>x</p>", 2, 0, 10, 0, kToggle,
       At(L"  <!--<p>x</p>-->", 2, 0, 17, 0), At(L"  <p>x</p>", 2, 0, 10, 0), At(L"  <!--<p>x</p>-->", 2, 0, 17, 0),
       HtmlStyle},
  };
  for (const auto& c : cases) RoundTrip(c);
}

TEST(QvMemoBlocks, ToggleTwiceRestoresMarkup) {
  auto m = NewMemo(L"  <p>x</p>");
  HtmlStyle(*m);
  TQvMemoTestPeer::SetSelectionFields(*m, 2, 0, 10, 0);
  m->ToggleCommentBlock();
  ASSERT_EQ(L"  <!--<p>x</p>-->", m->GetLines()->Get(0));
  m->ToggleCommentBlock();
  EXPECT_EQ(L"  <p>x</p>", m->GetLines()->Get(0));
  EXPECT_EQ((TView{L"  <p>x</p>", 2, 0, 10, 0, 10, 0}), ViewOf(*m));
}

// Without a selection the caret's line is commented or uncommented and the caret goes one row
// down, keeping its column; undo gives the row back.
TEST(QvMemoBlocks, ToggleWithoutSelection) {
  struct Case {
    const char* Name;
    std::wstring Rows;
    int CX;
    std::wstring Want;
  } cases[] = {
      {"commented after blanks", L"    //word|next", 6, L"    word|next"},
      {"not commented", L"word|next", 2, L"//word|next"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(Text(c.Rows));
    CStyle(*m);
    m->SetCursor(c.CX, 0, true);
    m->ToggleCommentBlock();
    EXPECT_EQ((TView{c.Want, c.CX, 1, c.CX, 1, c.CX, 1}), ViewOf(*m));
    m->Undo();
    EXPECT_EQ(c.Rows, ViewOf(*m).Rows);
  }
}

// The syntax's comment string changed between the step and its redo: the redo puts in the new
// one, and the undo after it takes exactly that out again.
TEST(QvMemoBlocks, RedoUsesTheCommentStringsInForce) {
  auto m = NewMemo(L"a\r\nb");
  CStyle(*m);
  TQvMemoTestPeer::SetSelectionFields(*m, 0, 0, 1, 1);
  m->CommentBlock(L"", L"");
  ASSERT_EQ(L"//a|//b", ViewOf(*m).Rows);
  m->Undo();
  m->GetSyntaxStyles()->SetLineCommentA(L"#|x");
  m->Redo();
  EXPECT_EQ(L"#a|#b", ViewOf(*m).Rows);
  m->Undo();
  EXPECT_EQ(L"a|b", ViewOf(*m).Rows);
}

TEST(QvMemoBlocks, NothingToUnCommentRecordsNothing) {
  struct Case {
    const char* Name;
    std::function<void(TQvMemo&)> Style;
    std::wstring Rows;
    int SX, SY, EX, EY;
  } cases[] = {
      {"no line starts with the comment", CStyle, L"a|  //b", 0, 0, 5, 1},
      {"block end missing", BlockOnlyStyle, L"/*a b", 0, 0, 5, 0},
      {"block start missing", BlockOnlyStyle, L"a b*/", 0, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(Text(c.Rows));
    c.Style(*m);
    TQvMemoTestPeer::SetSelectionFields(*m, c.SX, c.SY, c.EX, c.EY);
    m->UnCommentBlock(L"", L"");
    EXPECT_EQ(c.Rows, ViewOf(*m).Rows);
    EXPECT_EQ(0, m->GetUndoList()->GetCount());
  }
}

// A protected document is never changed by a block operation, whoever calls it.
TEST(QvMemoBlocks, ReadOnlyChangesNothing) {
  const std::pair<const char*, std::function<void(TQvMemo&)>> ops[] = {
      {"indent", kIndent},
      {"unindent", kUnIndent},
      {"unindent from caret", [](TQvMemo& m) { m.UnIndentFromCursor(); }},
      {"comment", kComment},
      {"uncomment", kUnComment},
      {"toggle", kToggle},
      {"enclose", [](TQvMemo& m) { EXPECT_FALSE(m.EncloseSelection(L'(')); }},
      {"upper case", [](TQvMemo& m) { m.SelToCase(ctUpper); }},
      {"capitalize", [](TQvMemo& m) {
         std::wstring s;
         m.Capitalize(s);
       }},
  };
  const std::wstring rows = L"    //ab|    //cd";
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    auto m = NewMemo(Text(rows));
    CStyle(*m);
    TQvMemoTestPeer::SetSelectionFields(*m, 4, 0, 8, 1);
    m->SetReadOnly(true);
    op(*m);
    EXPECT_EQ(rows, ViewOf(*m).Rows);
    EXPECT_EQ(0, m->GetUndoList()->GetCount());
  }
}

TEST(QvMemoBlocks, EncloseSelection) {
  const wchar_t kWord[] = L"say word now";
  struct Case {
    const char* Name;
    std::function<bool(TQvMemo&)> Op;
    bool Result;
    std::wstring Want;
    std::function<void(TQvMemo&)> Setup = nullptr;
  } cases[] = {
      {"curly quotes", [](TQvMemo& m) { return m.EncloseSelection(L'\u201C'); }, true, L"say \u201Cword\u201D now"},
      {"bracket", [](TQvMemo& m) { return m.EncloseSelection(L'['); }, true, L"say [word] now"},
      {"one-character text", [](TQvMemo& m) { return m.EncloseSelection(std::wstring(L"`")); }, true, L"say `word` now"},
      {"two-character text", [](TQvMemo& m) { return m.EncloseSelection(std::wstring(L"((")); }, false, kWord},
      {"not an opening character", [](TQvMemo& m) { return m.EncloseSelection(L')'); }, false, kWord},
      {"quotes switched off", [](TQvMemo& m) { return m.EncloseSelection(L'"'); }, false, kWord,
       [](TQvMemo& m) { m.SetEncloseSelectionWithQuotes(false); }},
      {"nothing selected", [](TQvMemo& m) { return m.EncloseSelection(L'('); }, false, kWord,
       [](TQvMemo& m) { m.SetCursor(4, 0, true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(kWord);
    TQvMemoTestPeer::SetSelectionFields(*m, 4, 0, 8, 0);
    if (c.Setup) c.Setup(*m);
    EXPECT_EQ(c.Result, c.Op(*m));
    EXPECT_EQ(c.Want, m->GetLines()->Get(0));
    if (c.Result) {
      m->Undo();
      EXPECT_EQ(kWord, m->GetLines()->Get(0));
    }
  }
}

TEST(QvMemoBlocks, SelToCase) {
  struct Case {
    const char* Name;
    TCaseType Type;
    int SX, EX;  // selection on row 0 (equal: the caret only)
    std::wstring Want;
  } cases[] = {
      {"upper", ctUpper, 0, 5, L"HELLO-wORLD fOO"},
      {"lower", ctLower, 0, 11, L"hello-world fOO"},
      {"invert", ctInvert, 0, 5, L"Hello-wORLD fOO"},
      // "-" and the blank are delimiters: each word starts upper-case, the rest lower.
      {"capitalize", ctCapitalize, 0, 15, L"Hello-World Foo"},
      {"no selection: the character right of the caret", ctUpper, 6, 6, L"hELLO-WORLD fOO"},
      {"caret at the row end: nothing", ctUpper, 15, 15, L"hELLO-wORLD fOO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"hELLO-wORLD fOO");
    TQvMemoTestPeer::SetSelectionFields(*m, c.SX, 0, c.EX, 0);
    m->SelToCase(c.Type);
    EXPECT_EQ(c.Want, m->GetLines()->Get(0));
    m->Undo();
    EXPECT_EQ(L"hELLO-wORLD fOO", m->GetLines()->Get(0));
  }
  std::wstring s = L"one TWO\r\nthree";
  NewMemo()->Capitalize(s);
  EXPECT_EQ(L"One Two\r\nThree", s);
}

TEST(QvMemoBlocks, NumberAtCursor) {
  struct Case {
    const char* Name;
    int CX;
    bool Hex;
    std::wstring Want;
  } cases[] = {
      {"before digits inside a word", 3, false, L"123"},
      {"inside the digits", 4, false, L"123"},
      {"just after the digits", 6, false, L""},
      {"hex run", 9, true, L"ff0A"},
      {"hex letters are no decimal digits", 11, false, L"0"},
      {"past the row", 40, false, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = NewMemo(L"abc123x #ff0A;");
    m->SetCursor(c.CX, 0, true);
    EXPECT_EQ(c.Want, m->NumberAtCursor(c.Hex));
  }
}

TEST(QvMemoBlocks, ConvertColorUnderCursorReplacesTheLiteral) {
  auto m = NewMemo(L"c:#FF0000;");
  m->ColorHintInfo() = {3, 0, 7};
  m->ConvertColorUnderCursor(L"red");
  EXPECT_EQ(L"c:red;", m->GetLines()->Get(0));
}

// Undo of a re-indentation by folds puts every row's old indentation back, also from a copy
// of the step (cloned editors copy their undo history).
TEST(QvMemoBlocks, IndentByFoldUndoRestoresTheOldIndentation) {
  auto m = NewMemo(L"x\r\n    b\r\n\r\nc");
  auto step = std::make_unique<TIndentByFoldUndo>(m.get(), 0, 0, 0, 0);
  step->IndentList() = {L"0=", L"4=\t", L"0=", L"0=  "};
  std::unique_ptr<TUndo> copy = step->Clone(m.get());
  m->GetUndoList()->Add(std::move(copy));
  m->Undo();
  EXPECT_EQ(L"x|\tb||  c", ViewOf(*m).Rows);
}

// ---- Keys ---------------------------------------------------------------------------------------

TEST(QvMemoBlocks, TabKeysOnSeveralRows) {
  auto f = NewMemoOnForm(L"a\r\n  b\r\nc");
  TQvMemo& m = *f.Memo;
  m.SetTabSize(4);
  m.SetTabOptions(true, true);
  TQvMemoTestPeer::SetSelectionFields(m, 0, 0, 1, 1);
  TFakeKeyboard kb;
  kb.Press(m.GetHandle(), VK_TAB, 0, L'\t');
  EXPECT_EQ((At(L"    a|      b|c", 0, 0, 5, 1)), ViewOf(m));
  kb.Press(m.GetHandle(), VK_TAB, ssShift, L'\t');
  EXPECT_EQ((At(L"a|  b|c", 0, 0, 1, 1)), ViewOf(m));
  EXPECT_EQ(2, m.GetUndoList()->GetCount());
}

// Shift+Tab without a selection deletes the blanks left of the caret back one tab width.
TEST(QvMemoBlocks, ShiftTabUnIndentsFromTheCaret) {
  struct Case {
    const char* Name;
    std::wstring Row;
    int CX;
    std::wstring Want;
    int WantX;
  } cases[] = {
      {"leading blanks", L"    x", 4, L"x", 0},
      {"blanks inside the row, back to a tab stop", L"ab      c", 8, L"ab  c", 4},
      {"fewer blanks than a tab", L"ab  c", 4, L"abc", 2},
      {"no blanks left of the caret", L"abc", 2, L"abc", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Row);
    TQvMemo& m = *f.Memo;
    m.SetTabSize(4);
    m.SetCursor(c.CX, 0, true);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), VK_TAB, ssShift, L'\t');
    EXPECT_EQ(c.Want, m.GetLines()->Get(0));
    EXPECT_EQ(c.WantX, m.GetCurX());
    if (c.Want != c.Row) {
      m.Undo();
      EXPECT_EQ(c.Row, m.GetLines()->Get(0));
    }
  }
}

// A typed bracket or quote, also one typed as an Alt code, encloses the selection.
TEST(QvMemoBlocks, TypedCharactersEncloseTheSelection) {
  auto f = NewMemoOnForm(L"say word now");
  TQvMemo& m = *f.Memo;
  TFakeKeyboard kb;
  TQvMemoTestPeer::SetSelectionFields(m, 4, 0, 8, 0);
  kb.Press(m.GetHandle(), VK_OEM_1, 0, L'(');
  EXPECT_EQ(L"say (word) now", m.GetLines()->Get(0));
  TQvMemoTestPeer::SetSelectionFields(m, 0, 0, 3, 0);
  kb.AltCode(m.GetHandle(), L"0147");  // U+201C in code page 1252
  EXPECT_EQ(L"\u201Csay\u201D (word) now", m.GetLines()->Get(0));
  // Without a selection the character is typed.
  m.SetCursor(0, 0, true);
  kb.Press(m.GetHandle(), VK_OEM_1, 0, L'[');
  EXPECT_EQ(L"[\u201Csay\u201D (word) now", m.GetLines()->Get(0));
}

}  // namespace
