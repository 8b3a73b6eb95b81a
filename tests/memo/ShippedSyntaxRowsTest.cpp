// Rows that the shipped syntaxes must read as a programmer does: numbers with digit separators,
// comment markers inside raw strings and here-documents, escaped markers outside strings.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"

using memotest::Kinds;
using memotest::NewMemo;

TEST(ShippedSyntaxRows, TrickyRowsReadAsCommentsStringsAndCode) {
  const struct {
    const wchar_t* Syntax;
    const wchar_t* Text;
    int Row;
    const char* Want;  // per column: c comment, s string, . anything else
  } cases[] = {
      // A digit separator is part of the number, not a character literal.
      {L"Cpp.syx", L"int n = 1'000'000; // c", 0, "...................cccc"},
      {L"Cpp.syx", L"f(1,'a');", 0, "....sss.."},
      // Comment markers at the start of a row inside a raw string, a docstring, a long string,
      // a template string or a here-document are text.
      {L"Cpp.syx", L"s = R\"(a\r\n// b\r\n/* c\r\n)\";", 1, "...."},
      {L"Cpp.syx", L"s = R\"(a\r\n// b\r\n/* c\r\n)\"; // d", 3, "....cccc"},
      {L"python.syx", L"\"\"\"doc\r\n# not a comment\r\n\"\"\" # c", 1, "..............."},
      {L"python.syx", L"\"\"\"doc\r\n# not a comment\r\n\"\"\" # c", 2, "....ccc"},
      {L"Lua.syx", L"s = [[\r\n-- text\r\n--[[ text\r\n]] -- c", 1, "......."},
      {L"Lua.syx", L"s = [[\r\n-- text\r\n--[[ text\r\n]] -- c", 2, "........."},
      {L"Lua.syx", L"s = [[\r\n-- text\r\n--[[ text\r\n]] -- c", 3, "...cccc"},
      {L"JScript.syx", L"t = `a\r\n/* b */ // c\r\n`; // d", 1, "............"},
      {L"PHP.syx", L"$a = <<<T\r\n/* not\r\n// not\r\nT;\r\n/* c */", 1, "......"},
      {L"PHP.syx", L"$a = <<<T\r\n/* not\r\n// not\r\nT;\r\n/* c */", 4, "...ccc."},
      // Where an escape works outside strings, an escaped comment or block marker is text.
      {L"Shell.syx", L"echo a \\# b # c", 0, "............ccc"},
      {L"Makefile.syx", L"\techo \\# x # c", 0, "...........ccc"},
      // An escaped escape leaves the hash inside its word: the shell reads no comment there.
      {L"Shell.syx", L"echo \\\\# c", 0, ".........."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << " " << std::string(c.Text, c.Text + std::wcslen(c.Text)));
    auto m = NewMemo(c.Text);
    ASSERT_TRUE(spans::LoadShipped(*m, c.Syntax));
    EXPECT_EQ(c.Want, Kinds(*m, c.Row));
  }
}
// Deleting one character inside a row (Delete or Backspace) changes what the rows below are:
// their states must be those of the new text, not the ones stored before.
TEST(ShippedSyntaxRows, DeletingACharacterInsideARowRestylesTheRowsBelow) {
  const struct {
    const char* Name;
    WORD Key;
    int X;  // caret column on row 1, "a /* b */ c"
  } cases[] = {
      {"Delete", VK_DELETE, 7},  // the "*" of the closer
      {"Backspace", VK_BACK, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = memotest::NewMemoOnForm(L"x\r\na /* b */ c\r\ny\r\nz");
    TQvMemo& m = *f.Memo;
    ASSERT_TRUE(spans::LoadShipped(m, L"Cpp.syx"));
    EXPECT_EQ(".", Kinds(m, 3));
    m.SetCursor(c.X, 1, true);
    memotest::TFakeKeyboard kb;
    kb.Press(m.GetHandle(), c.Key);
    ASSERT_EQ(L"a /* b / c", m.GetLines()->Get(1));
    EXPECT_EQ(".....ccccc", Kinds(m, 1));
    EXPECT_EQ("c", Kinds(m, 3));
  }
}
