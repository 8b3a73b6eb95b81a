// The markup expansion: the tree language, numbering, attributes, tab stops, wrapping a
// selection, filters and the limits that keep hostile abbreviations harmless.
#include "EmmetFixture.h"

using emmettest::EmmetTest;
using emmettest::Narrow;

namespace {

struct TCase {
  const wchar_t* Abbreviation;
  const wchar_t* Expected;
};

}  // namespace

// With a syntax that has only its type, tab-stop numbering on and children indented.
TEST_F(EmmetTest, MarkupTable) {
  const TCase cases[] = {
      {L"p", L"<p>${1}</p>"},
      {L"ul>li", L"<ul>\r\n\t<li>${1}</li>\r\n</ul>"},
      {L"ul>li*2", L"<ul>\r\n\t<li>${1}</li>\r\n\t<li>${2}</li>\r\n</ul>"},
      {L"li.item$*3",
       L"<li class=\"item1\">${1}</li>\r\n<li class=\"item2\">${2}</li>\r\n<li class=\"item3\">${3}</li>"},
      {L"li.item$$*2", L"<li class=\"item01\">${1}</li>\r\n<li class=\"item02\">${2}</li>"},
      {L"li.item$@-*3",
       L"<li class=\"item3\">${1}</li>\r\n<li class=\"item2\">${2}</li>\r\n<li class=\"item1\">${3}</li>"},
      {L"li.item$@3*2", L"<li class=\"item3\">${1}</li>\r\n<li class=\"item4\">${2}</li>"},
      {L"div+p*2", L"<div>${1}</div>\r\n<p>${2}</p>\r\n<p>${3}</p>"},
      {L"a[href=x title='y z']", L"<a href=\"x\" title=\"y z\">${1}</a>"},
      {L"#main", L"<div id=\"main\">${1}</div>"},
      {L"span>.x", L"<span><span class=\"x\">${1}</span></span>"},
      {L"p{Hello}", L"<p>Hello</p>"},
      {L"ul>li^p", L"<ul>\r\n\t<li>${1}</li>\r\n</ul>\r\n<p>\r\n</p>"},
      {L"div>ul>li", L"<div>\r\n\t<ul>\r\n\t\t<li>${1}</li>\r\n\t</ul>\r\n</div>"},
      {L"(dt+dd)*2", L"<dt>${1}</dt>\r\n<dd>${2}</dd>\r\n<dt>${3}</dt>\r\n<dd>${4}</dd>"},
      {L"p.a.b#c", L"<p id=\"c\" class=\"a b\">${1}</p>"},
      {L"input[disabled]", L"<input disabled=\"\">${1}</input>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Abbreviation));
    EXPECT_EQ(Narrow(Expand(c.Abbreviation)), Narrow(c.Expected));
  }
}

TEST_F(EmmetTest, AliasesMergeAndCloseTheirElement) {
  // An alias expands to a complete element: the p follows the blockquote, it is not inside it.
  EXPECT_EQ(Narrow(Expand(L"bq>p", L"html")), "<blockquote>${1}</blockquote>\r\n\t<p>${2}</p>");
  // Id, class and attributes go into the first tag of a literal value; an attribute the value
  // has already is replaced where it stands.
  EXPECT_EQ(Narrow(Expand(L"img#i.c[src=a.png]", L"html")), "<img src=\"a.png\" alt=\"\" class=\"c\" id=\"i\" />");
  EXPECT_EQ(Narrow(Expand(L"link.c", L"html")), "<a href=\"\" class=\"c\">${1}</a>");
  // A name missing in the syntax's own section comes from the syntax it extends.
  EXPECT_EQ(Narrow(Expand(L"only", L"html")), "<only>${1}</only>");
  EXPECT_EQ(Narrow(FSection), "xml");
  EXPECT_EQ(Narrow(Expand(L"bq", L"html")), "<blockquote>${1}</blockquote>");
  EXPECT_EQ(Narrow(FSection), "html");
  // An element without a name inside a mapped parent takes the mapped name.
  EXPECT_EQ(Narrow(Expand(L"ul>.x", L"html")), "<ul>\r\n\t<li class=\"x\">${1}</li>\r\n</ul>");
}

TEST_F(EmmetTest, AliasCyclesEndAndTheNameCountsAsUnknown) {
  // self=self and ping=pong, pong=ping: the name met again is no alias any more.
  EXPECT_EQ(Narrow(Expand(L"self", L"html")), "<self>${1}</self>");
  EXPECT_EQ(Narrow(Expand(L"ping", L"html")), "<ping>${1}</ping>");
  EXPECT_EQ(Narrow(Expand(L"div>ping*2", L"html")),
            "<div>\r\n\t<ping>${1}</ping>\r\n\t<ping>${2}</ping>\r\n</div>");
  // With a list of known tags an unknown name gives no expansion at all.
  TStringList tags;
  tags.Add(L"div");
  tags.Add(L"p");
  FEmmet->AddHTMLTagListForValidation(tags);
  EXPECT_EQ(Narrow(Expand(L"self", L"html")), "");
  EXPECT_EQ(Narrow(Expand(L"p", L"html")), "<p>${1}</p>");
}

TEST_F(EmmetTest, TagValidationTakesTheFirstListOnly) {
  EXPECT_TRUE(FEmmet->IsTagValid(L"anything"));
  TStringList empty, first, second;
  FEmmet->AddHTMLTagListForValidation(empty);
  EXPECT_TRUE(FEmmet->IsTagValid(L"anything"));
  first.Add(L"DIV");
  second.Add(L"span");
  FEmmet->AddHTMLTagListForValidation(first);
  FEmmet->AddHTMLTagListForValidation(second);
  EXPECT_TRUE(FEmmet->IsTagValid(L"div"));
  EXPECT_FALSE(FEmmet->IsTagValid(L"span"));
}

TEST_F(EmmetTest, RepetitionIsCappedAndNumbersPastTheCapStay) {
  std::wstring r = Expand(L"li*5000");
  EXPECT_EQ(std::count(r.begin(), r.end(), L'\n'), 999);
  EXPECT_NE(r.find(L"${1000}"), std::wstring::npos);
  // Twenty digits neither overflow nor run longer than the cap.
  r = Expand(L"b*99999999999999999999");
  EXPECT_EQ(std::count(r.begin(), r.end(), L'\n'), 999);
  FEmmet->SetMultiplicationMax(3);
  EXPECT_EQ(Narrow(Expand(L"i$*9")), "<i1>${1}</i1>\r\n<i2>${2}</i2>\r\n<i3>${3}</i3>");
}

TEST_F(EmmetTest, AMillionElementsAreRefusedWithAMessageAndTheNextExpansionIsClean) {
  try {
    Expand(L"(li*1000)*1000");
    FAIL() << "no error";
  } catch (const EEmmetError& e) {
    EXPECT_FALSE(e.Message().empty());
  }
  // Nothing of the abandoned expansion (pending tags, depth, selection) leaks into the next.
  EXPECT_EQ(Narrow(Expand(L"ul>li")), "<ul>\r\n\t<li>${1}</li>\r\n</ul>");
}

TEST_F(EmmetTest, SelectionIsWrapped) {
  const std::wstring three = L"1. one\r\n- two\r\n* three\r\n";
  // A repetition without a count makes one element per line, list markers removed.
  EXPECT_EQ(Narrow(Expand(L"ul>li*", L"plain", three)),
            "<ul>\r\n\t<li>one</li>\r\n\t<li>two</li>\r\n\t<li>three</li>\r\n</ul>");
  // A plain element takes the whole block, indented one level below it.
  EXPECT_EQ(Narrow(Expand(L"div", L"plain", L"one\r\ntwo\r\nthree")),
            "<div>\r\n\tone\r\n\ttwo\r\n\tthree\r\n</div>");
  // A single line goes inside the last opening tag; "$#" places it explicitly.
  EXPECT_EQ(Narrow(Expand(L"p>b", L"plain", L"word")), "<p><b>word</b></p>");
  EXPECT_EQ(Narrow(Expand(L"p{[$#]}", L"plain", L"word")), "<p>[word]</p>");
  // Without marker trimming the markers stay.
  TExpandOptions keep = EmmetTest::Indexed();
  keep.TrimLineMarkers = false;
  EXPECT_EQ(Narrow(Expand(L"li*", L"plain", L"- a\r\n- b", keep)), "<li>- a</li>\r\n<li>- b</li>");
}

TEST_F(EmmetTest, WrappedSelectionIsCutAtTheWidth) {
  TExpandOptions opt = EmmetTest::Indexed();
  opt.Wordwrap = true;
  opt.WordwrapAt = 14;  // 14 - 2 columns of the one tab: lines of at most 12 characters
  const std::wstring r = Expand(L"div", L"plain", L"aaa bbb ccc ddd\r\neee", opt);
  EXPECT_EQ(Narrow(r), "<div>\r\n\taaa bbb ccc\r\n\tddd eee\r\n</div>");
}

TEST_F(EmmetTest, FilterSuffix) {
  // Filters work only for a syntax with filters of its own, and only for this expansion.
  EXPECT_EQ(Narrow(Expand(L"p|e", L"html")), "&lt;p&gt;${1}&lt;/p&gt;");
  EXPECT_EQ(Narrow(Expand(L"p", L"html")), "<p>${1}</p>");
  EXPECT_EQ(Narrow(Expand(L"ul>li|s", L"html")), "<ul><li>${1}</li></ul>");
  EXPECT_EQ(Narrow(Expand(L"div#a.b>p|c", L"html")),
            "<div id=\"a\" class=\"b\">\r\n\t<p>${1}</p>\r\n</div>\r\n<!-- /#a.b -->");
  // "t" and "w" set options and are no output filters.
  TExpandOptions keep = EmmetTest::Indexed();
  keep.TrimLineMarkers = false;
  EXPECT_EQ(Narrow(Expand(L"li*|t", L"html", L"- a", keep)), "<li>a</li>");
  EXPECT_EQ(Narrow(Expand(L"div|w14", L"html", L"aaa bbb ccc ddd\r\neee", keep)),
            "<div>\r\n\taaa bbb ccc\r\n\tddd eee\r\n</div>");
}

TEST_F(EmmetTest, OptionsShapeTheOutput) {
  TExpandOptions opt = EmmetTest::Indexed();
  opt.AddSlashToEmptyTags = false;
  EXPECT_EQ(Narrow(Expand(L"img", L"html", L"", opt)), "<img src=\"\" alt=\"\">");
  opt = EmmetTest::Indexed();
  opt.IndentChilds = false;
  EXPECT_EQ(Narrow(Expand(L"ul>li", L"plain", L"", opt)), "<ul>\r\n<li>${1}</li>\r\n</ul>");
  opt = EmmetTest::Indexed();
  opt.SingleLine = true;
  EXPECT_EQ(Narrow(Expand(L"ul>li*2", L"plain", L"", opt)), "<ul><li>${1}</li><li>${2}</li></ul>");
  // XML puts every element on a line of its own and never chooses "span".
  EXPECT_EQ(Narrow(ExpandDefault(L"b>.x", L"plain")), "<b><span class=\"x\">|</span></b>");
  opt = TEmmet::DefaultOptions(L"xml");
  EXPECT_TRUE(opt.AlwaysAddNewLine);
  opt.AlwaysReturnIndexedTabStops = true;
  EXPECT_EQ(Narrow(Expand(L"b>.x", L"plain", L"", opt)), "<b>\r\n\t<div class=\"x\">${1}</div>\r\n</b>");
}

TEST_F(EmmetTest, NotAnAbbreviation) {
  // Unknown syntaxes give the text back; a tag typed in XML and prose with blanks give nothing.
  EXPECT_EQ(Narrow(Expand(L"ul>li", L"nosuch")), "ul>li");
  EXPECT_EQ(Narrow(Expand(L"<p>", L"plain")), "");
  EXPECT_EQ(Narrow(Expand(L"two words", L"plain")), "");
  EXPECT_EQ(Narrow(Expand(L"", L"plain")), "");
  // Blanks inside brackets and quotes are part of the element.
  EXPECT_EQ(Narrow(Expand(L"p{a b}", L"plain")), "<p>a b</p>");
}
