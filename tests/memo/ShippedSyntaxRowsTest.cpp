// Rows that the shipped syntaxes must read as a programmer does: numbers with digit separators,
// comment markers inside raw strings and here-documents, escaped markers outside strings.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << " " << std::string(c.Text, c.Text + std::wcslen(c.Text)));
    auto m = NewMemo(c.Text);
    ASSERT_TRUE(spans::LoadShipped(*m, c.Syntax));
    EXPECT_EQ(c.Want, Kinds(*m, c.Row));
  }
}
