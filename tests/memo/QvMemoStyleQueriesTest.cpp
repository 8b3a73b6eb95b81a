// Questions about a position of an HTML document: the tag that encloses it, whether it lies in
// a style attribute's value, the embedded language in force there and its style set.
#include <gtest/gtest.h>

#include <string>

#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"

using memotest::NewMemo;

namespace {

const wchar_t* const kPage[] = {
    L"<p class=\"a\" style=\"color: red\">text</p>",  // 0
    L"<div",                                         // 1
    L"  style=\"margin: 0;",                         // 2
    L"  padding: 1px\" id=\"x\">",                   // 3
    L"<style>",                                      // 4
    L"p { color: blue; }",                           // 5
    L"</style>",                                     // 6
    L"<script>var a = 1;</script>",                  // 7
    L"<?php echo 1; ?>",                             // 8
    L"<p data-style=\"b\">",                         // 9
};

std::wstring Page() {
  std::wstring t;
  for (const wchar_t* row : kPage) t += std::wstring(row) + L"\r\n";
  return t.substr(0, t.size() - 2);
}

// The column of the first `what` on row `row` of the page, plus `offset`.
int Col(int row, const wchar_t* what, int offset = 0) {
  return static_cast<int>(std::wstring(kPage[row]).find(what)) + offset;
}

std::unique_ptr<TQvMemo> HtmlPage() {
  auto m = NewMemo(Page());
  spans::LoadShipped(*m, L"html.syx");
  spans::Settle(*m);
  return m;
}

}  // namespace

TEST(QvMemoStyleQueries, TagNameAtReadsBackToTheEnclosingTag) {
  auto m = HtmlPage();
  const struct {
    int Row, Col;
    bool OnlyPastName;
    const wchar_t* Name;
    int WantRow, WantCol;  // where the position moved (unchanged when no tag)
  } cases[] = {
      {0, 0, false, L"", 0, 0},                          // on the "<" itself
      {0, Col(0, L"class", 2), false, L"p", 0, 1},
      {0, 1, true, L"", 0, 1},                           // within the name, asked only past it
      {0, 2, true, L"p", 0, 1},
      {0, Col(0, L"text", 1), false, L"", 0, Col(0, L"text", 1)},  // between tags
      {0, Col(0, L"</p", 2), false, L"/p", 0, Col(0, L"</p", 1)},
      {3, Col(3, L"padding"), false, L"div", 1, 1},      // over rows
      {8, Col(8, L"echo"), false, L"", 8, Col(8, L"echo")},  // "<?" is no tag
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << ":" << c.Col);
    int row = c.Row, col = c.Col;
    EXPECT_EQ(c.Name, m->GetTagNameAt(row, col, c.OnlyPastName));
    EXPECT_EQ(c.WantRow, row);
    EXPECT_EQ(c.WantCol, col);
  }
  // Outside an HTML document, and outside the rows, no tag encloses anything.
  auto cpp = NewMemo(L"if (a <b> c)");
  spans::LoadShipped(*cpp, L"Cpp.syx");
  int row = 0, col = 8;
  EXPECT_EQ(L"", cpp->GetTagNameAt(row, col, false));
  row = 99;
  EXPECT_EQ(L"", m->GetTagNameAt(row, col, false));
}

TEST(QvMemoStyleQueries, StyleAttributeValuesAreCssAndNothingElseIs) {
  auto m = HtmlPage();
  const struct {
    int Row, Col;
    bool Want;
  } cases[] = {
      {0, Col(0, L"color"), true},
      {0, Col(0, L"red", 2), true},
      {0, Col(0, L"\"a\"", 1), false},   // the class value
      {0, Col(0, L"style"), false},     // the attribute name
      {0, Col(0, L"text"), false},
      {2, Col(2, L"margin"), true},     // the value runs over rows
      {3, Col(3, L"padding"), true},
      {3, Col(3, L"\"x\"", 1), false},   // the next attribute
      {5, Col(5, L"color"), false},     // a style element is no attribute
      {9, Col(9, L"\"b\"", 1), false},   // data-style is another attribute
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << ":" << c.Col);
    EXPECT_EQ(c.Want, m->IsCSSStyleAttribute(c.Row, c.Col));
  }
}

TEST(QvMemoStyleQueries, ScriptTypeAndStylesAtAPositionOfTheRowItself) {
  auto m = HtmlPage();
  const struct {
    int Row, Col;
    TScriptType Want;
  } cases[] = {
      {0, Col(0, L"class"), scHtml},
      {0, Col(0, L"color"), scCSS},  // a style attribute's value
      {5, Col(5, L"color"), scCSS},
      {7, Col(7, L"var", 1), scJS},
      {8, Col(8, L"echo"), scPHP},
      {9, 1, scHtml},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << ":" << c.Col);
    TStyle state;
    EXPECT_EQ(c.Want, m->ScriptTypeAtLine(c.Row, c.Col, state));
  }
  TStyle state;
  EXPECT_EQ(m->GetHtmlStyleCSS(), m->GetStyleAt(Col(5, L"color"), 5, state));
  EXPECT_EQ(m->GetHtmlStyleJS(), m->GetStyleAt(Col(7, L"var", 1), 7, state));
  EXPECT_EQ(scJS, state.Properties.ScriptType);
  EXPECT_EQ(m->GetHtmlStylePHP(), m->GetStyleAt(Col(8, L"echo"), 8, state));
}
