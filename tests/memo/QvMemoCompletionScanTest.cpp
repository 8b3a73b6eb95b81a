// Completion's scanners on a hidden editor: the word and lookup expression left of the caret,
// the letters of an abbreviation, the document's words for a prefix (with the syntax's symbols
// as delimiters where one is loaded), a variable's kind of value and bracket contents stripped,
// including brackets without partners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"

using memotest::NewMemo;

namespace {

std::string Narrow(const std::wstring& s) {
  std::string r;
  for (wchar_t c : s) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}

// The caret at the end of the last row (or at X of row Y).
void CaretAt(TQvMemo& m, int X = -1, int Y = -1) {
  TQvMemoStrings& lines = *m.GetLines();
  if (Y < 0) Y = lines.GetCount() - 1;
  if (X < 0) X = static_cast<int>(lines.Get(Y).size());
  m.SetCursor(X, Y, false);
}

std::vector<std::wstring> Entries(const TStringList& list) {
  std::vector<std::wstring> r;
  for (int i = 0; i < list.GetCount(); ++i) r.push_back(list.Get(i));
  return r;
}

using TWords = std::vector<std::wstring>;

}  // namespace

TEST(QvMemoCompletionScan, LeftWordStopsAtTheSetOfItsVariant) {
  enum TVariant { Default, Blanks, Token };
  struct TCase {
    std::wstring row;
    int x;  // -1: the row's end
    TVariant variant;
    bool ignoreLeftSpace;
    std::wstring word;
  };
  const TCase cases[] = {
      {L"x = foo.ba", -1, Token, false, L"foo.ba"},
      {L"call(bar", -1, Token, false, L"bar"},
      {L"a[idx", -1, Token, false, L"idx"},
      {L"a[idx", -1, Default, false, L"a[idx"},
      {L"say \"hi", -1, Token, false, L"hi"},
      {L"f(a,b", -1, Blanks, false, L"f(a,b"},
      {L"f(a,b", -1, Default, false, L"a,b"},
      {L"{x", -1, Default, false, L"x"},
      {L"a>b;c", -1, Default, false, L"b;c"},
      {L"a>b;c", -1, Token, false, L"c"},
      {L"a\u00A0b\u00B7c", -1, Default, false, L"c"},
      {L"x = new ", -1, Default, true, L"new "},  // the blank stays: "new " as a lookup key
      {L"x = new ", -1, Default, false, L""},
      {L"foo bar", 5, Default, false, L"b"},
      {L"foo", 0, Token, false, L""},
  };
  for (const TCase& c : cases) {
    auto m = NewMemo(c.row);
    std::wstring word = L"stale";
    CaretAt(*m, c.x, 0);
    m->LeftWordAtCursor(c.variant == Token, c.variant == Blanks, word, c.ignoreLeftSpace);
    EXPECT_EQ(c.word, word) << Narrow(c.row) << " variant " << c.variant;
  }
  // A column beyond the row's end gives nothing; a row beyond the last reads the last.
  auto m = NewMemo(L"first\r\nsecond");
  std::wstring word = L"stale";
  m->LeftWordAtXY(9, 1, word);
  EXPECT_EQ(L"", word);
  m->LeftWordAtXY(3, 7, word);
  EXPECT_EQ(L"sec", word);
}

TEST(QvMemoCompletionScan, LookupExpressionDropsIndexAndArgumentsButLeavesUnbalancedTextAlone) {
  struct TCase {
    std::wstring syntax, row;
    std::wstring expression;
  };
  const TCase cases[] = {
      {L"JScript", L"x = list[i].add", L"list[].add"},
      {L"JScript", L"n = foo(1, 2).len", L"foo().len"},
      {L"JScript", L"if (a", L"a"},
      {L"JScript", L"x = a[b[1]].c", L"a[].c"},  // nested brackets are content
      {L"JScript", L"x = new ", L"new "},
      {L"JScript", L"q = f(a(1).b", L"a().b"},  // the call's own unmatched "(" ends the walk
      // Brackets without partners: nothing is removed and nothing breaks.
      {L"JScript", L"x].y", L"x].y"},
      {L"JScript", L"a)].c", L"a)].c"},
      {L"JScript", L"go).z", L"go).z"},
      {L"JScript", L"].", L"]."},
      {L"python", L"w = {k", L"k"},  // a brace ends the walk
      {L"css", L"  color: re", L"color:"},
      {L"css", L"a { color: red; back", L"back"},
      {L"less", L"p{margin:", L"margin:"},
      {L"XML", L"<a <b", L"b"},
      {L"XML", L"x<a>b", L"x<a>b"},
      {L"Html", L"x &", L"&"},
      {L"Html", L"x &amp", L""},
  };
  for (const TCase& c : cases) {
    auto m = NewMemo(c.row);
    CaretAt(*m);
    std::wstring expression = L"stale";
    m->LeftAutoCompleteWordAtCursor(c.syntax, expression);
    EXPECT_EQ(c.expression, expression) << Narrow(c.syntax) << ": " << Narrow(c.row);
  }
  // A caret beyond its row's end, on an empty row or below the last row gives nothing; the last
  // moves the caret up to the last row.
  auto m = NewMemo(L"abc\r\n");
  std::wstring expression = L"stale";
  CaretAt(*m, 0, 1);
  m->LeftAutoCompleteWordAtCursor(L"JScript", expression);
  EXPECT_EQ(L"", expression);
  m->SetCursor(5, 0, false);
  m->LeftAutoCompleteWordAtCursor(L"JScript", expression);
  EXPECT_EQ(L"", expression);
}

TEST(QvMemoCompletionScan, AbbreviationIsTheRunOfLettersAtTheCaret) {
  const struct {
    std::wstring row;
    int x;
    std::wstring abbreviation;
  } cases[] = {
      {L"x = div", -1, L"div"},
      {L"a2b", -1, L"b"},
      {L"(na\u00EFve", -1, L"na\u00EFve"},
      {L"\u0436\u0443\u043A", -1, L"\u0436\u0443\u043A"},
      {L"ul.", -1, L""},
      {L"table", 3, L"tab"},
      {L"ab", 4, L""},  // beyond the row's end
  };
  for (const auto& c : cases) {
    auto m = NewMemo(c.row);
    CaretAt(*m, c.x, 0);
    std::wstring abbreviation = L"stale";
    m->LeftAbbreviationAtCursor(abbreviation);
    EXPECT_EQ(c.abbreviation, abbreviation) << Narrow(c.row);
  }
}

TEST(QvMemoCompletionScan, WordListHoldsEachDocumentWordForThePrefixOnce) {
  struct TCase {
    std::wstring text;  // the caret at the end of the last row
    std::wstring prefix;
    TWords words;
  };
  const TCase cases[] = {
      // One of name and Name, sorted; the word being typed is left out.
      {L"name Name names\r\nx = na", L"na", {L"name", L"names"}},
      {L"Names name\r\nna", L"NA", {L"name", L"Names"}},
      {L"foo\r\nfoo", L"foo", {}},  // the only other word is the prefix itself
      {L"foo foobar\r\nfoo", L"foo", {L"foo", L"foobar"}},
      {L"xname name2\r\nna", L"na", {L"name2"}},  // only at a row start or after a delimiter
      {L"n nb\r\nn", L"n", {L"nb"}},              // one-character words are skipped
      {L"ab.ab\r\nab", L"ab", {L"ab.ab"}},        // the search goes on after the word
      {L"obj.member = 1\r\nobj.m", L"obj.m", {L"obj.member"}},
      {L"\u2192 name \u2192\r\nna", L"na", {L"name"}},  // a row stored in two bytes a character
      {L"name(named)\r\nna", L"na", {L"name", L"named"}},
  };
  for (const TCase& c : cases) {
    auto m = NewMemo(c.text);
    CaretAt(*m);
    TStringList list;
    const int count = m->GetWordCompletionList(c.prefix, list);
    EXPECT_EQ(c.words, Entries(list)) << Narrow(c.text);
    EXPECT_EQ(static_cast<int>(c.words.size()), count) << Narrow(c.text);
  }
  // The count includes the entries that were there before; an empty prefix adds nothing.
  auto m = NewMemo(L"alpha\r\nal");
  CaretAt(*m);
  TStringList list;
  list.Add(L"keyword");
  EXPECT_EQ(2, m->GetWordCompletionList(L"al", list));
  EXPECT_EQ(2, m->GetWordCompletionList(L"", list));
}

TEST(QvMemoCompletionScan, WordListUsesTheSyntaxSymbolsAndSeesEveryEdit) {
  auto m = NewMemo(L"obj.member = a-beta\r\nself.items\r\n");
  ASSERT_TRUE(spans::LoadShipped(*m, L"python.syx"));
  const struct {
    std::wstring prefix;
    TWords words;
  } cases[] = {
      {L"mem", {L"member"}},         // "." is a symbol: a word starts after it
      {L"obj", {L"obj.member"}},     // and a word runs on over it
      {L"be", {L"beta"}},            // "-" is a symbol of the syntax
      {L"self.i", {L"self.items"}},
  };
  CaretAt(*m);
  for (const auto& c : cases) {
    TStringList list;
    m->GetWordCompletionList(c.prefix, list);
    EXPECT_EQ(c.words, Entries(list)) << Narrow(c.prefix);
  }
  // The same request after an edit scans the changed text, not the last answer.
  TStringList before, after;
  m->GetWordCompletionList(L"it", before);
  EXPECT_EQ(TWords{L"items"}, Entries(before));
  m->GetLines()->Add(L"iterate");  // the caret stays where it was
  m->GetWordCompletionList(L"it", after);
  EXPECT_EQ((TWords{L"items", L"iterate"}), Entries(after));
}

TEST(QvMemoCompletionScan, VariableClassComesFromItsNearestAssignmentAbove) {
  struct TCase {
    std::wstring syntax, text;  // the variable "s" is looked up from the row after the text
    std::wstring expression;
    std::wstring cls;  // empty: none found
  };
  const TCase cases[] = {
      {L"python", L"s = {'a': 1}", L"s.", L"dictionary."},
      {L"python", L"s = {1, 2}", L"s.k", L"set."},
      {L"python", L"s = {\r\n  'key': 1}", L"s.", L"dictionary."},  // the row below the brace
      {L"python", L"s = open(\"x\")", L"s.", L"file."},
      {L"python", L"s = [1]", L"s.", L"list."},
      {L"python", L"S = 'ab'", L"s.", L"string."},  // without case
      {L"python", L"s = 42", L"s.", L"number."},
      {L"python", L"s = 1\r\ns = 'x'", L"s.", L"string."},  // the nearest assignment
      {L"python", L"ss = 'x'", L"s.", L""},                 // a whole word only
      {L"python", L"s == t", L"s.", L""},
      {L"python", L"s = t", L"s.", L""},
      {L"JScript", L"var s = new Date();", L"s.get", L"date."},
      {L"JScript", L"var s = [1, 2];", L"s.", L"array."},
      {L"JScript", L"var s = \"x\";", L"s.", L"string."},
      {L"JScript", L"var s = x.toString();", L"s.", L"string."},
      {L"JScript", L"var s = Math.floor(y);", L"s.", L"number."},
      {L"JScript", L"var s = {a: b};", L"s.", L""},
      {L"Cpp", L"s = 'ab'", L"s.", L""},      // only JavaScript and Python
      {L"JScript", L"s = 'ab'", L"s", L""},    // no "."
      {L"JScript", L"s = 'ab'", L".s", L""},   // no variable
  };
  for (const TCase& c : cases) {
    auto m = NewMemo(c.text + L"\r\n");
    CaretAt(*m);
    std::wstring cls = L"stale";
    const bool found = m->FindClassOfVariable(c.expression, cls, -1, c.syntax);
    EXPECT_EQ(!c.cls.empty(), found) << Narrow(c.text);
    if (found) {
      EXPECT_EQ(c.cls, cls) << Narrow(c.text);
    }
  }
  // The search reaches 21 rows up from the given row and no further.
  std::wstring text = L"s = 'x'";
  for (int i = 0; i < 25; ++i) text += L"\r\npass";
  auto m = NewMemo(text);
  std::wstring cls;
  EXPECT_TRUE(m->FindClassOfVariable(L"s.", cls, 21, L"python"));
  EXPECT_FALSE(m->FindClassOfVariable(L"s.", cls, 22, L"python"));
  // Nor past the head of a method: an assignment above it belongs to another scope.
  {
    TAttributeRef head = m->GetLines()->GetLineAttribute(5);
    head->SetNodeHead(true);
    head->ceListItem = ceMethod;
  }
  EXPECT_TRUE(m->FindClassOfVariable(L"s.", cls, 5, L"python"));
  EXPECT_FALSE(m->FindClassOfVariable(L"s.", cls, 10, L"python"));
}

TEST(QvMemoCompletionScan, BracketContentsAreStrippedOnlyWhenBalanced) {
  const struct {
    std::wstring in, out;
  } cases[] = {
      {L"a[1](x)", L"a[]()"},
      {L"a[b[1]].c", L"a[].c"},
      {L"f(g(1), 2).h", L"f().h"},
      {L"f(a[1])", L"f()"},
      {L"plain", L"plain"},
      {L"", L""},
      {L"].", L"]."},
      {L"a[1", L"a[1"},
      {L"a)(", L"a)("},
      {L"x[1].y(", L"x[1].y("},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, TQvCustomMemo::StripBracketContent(c.in)) << Narrow(c.in);
}
