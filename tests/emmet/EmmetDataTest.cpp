// The data file's lookups and tab-stop renumbering, style-sheet and text expansion, filler text,
// the name lists and the data shipped with the program.
#include <regex>

#include "EmmetFixture.h"

using emmettest::EmmetTest;
using emmettest::Narrow;
using emmettest::Words;

TEST_F(EmmetTest, StyleSheetPrefixes) {
  struct {
    const wchar_t* Abbreviation;
    const char* Expected;
    bool MultiCursor;
  } const cases[] = {
      {L"-bdrs", "-webkit-border-radius: |\r\n-moz-border-radius: |\r\nborder-radius: |", true},
      {L"-v-bdrs", "-webkit-border-radius: |\r\n-moz-border-radius: |\r\nborder-radius: |", true},
      {L"-w-bdrs", "-webkit-border-radius: |\r\nborder-radius: |", true},
      {L"-m-bdrs", "-moz-border-radius: |\r\nborder-radius: |", true},
      {L"-o-bdrs", "border-radius: |", false},
      {L"bdrs", "border-radius: |", false},
      {L"nosuch", "", false},
      {L"-", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.Abbreviation));
    EXPECT_EQ(Narrow(ExpandDefault(c.Abbreviation, L"css")), c.Expected);
    EXPECT_EQ(FMultiCursor, c.MultiCursor);
  }
}

TEST_F(EmmetTest, SnippetStopsAreRenumberedAcrossOneExpansion) {
  TExpandOptions opt;  // no forced numbering: the snippets' own stops show
  // The second copy's stops 1 and 2 become 3 and 4, its later copy of stop 1 follows.
  EXPECT_EQ(Narrow(Expand(L"snip+snip", L"html", L"", opt)),
            "<i>${1:one}</i>${2:two}${1}<i>${3:one}</i>${4:two}${3}");
  // A stop whose new number would need another digit keeps its number.
  EXPECT_EQ(Narrow(Expand(L"snip+nine", L"html", L"", opt)), "<i>${1:one}</i>${2:two}${1}${9:z}");
  // Caret marks after snippet stops continue their numbering.
  EXPECT_EQ(Narrow(Expand(L"snip+p", L"html", L"", opt)), "<i>${1:one}</i>${2:two}${1}<p>${3}</p>");
  // A stop without its "}" ends the renumbering; a stop named by a word is a data error.
  EXPECT_EQ(Narrow(Expand(L"open", L"html", L"", opt)), "${1:x");
  EXPECT_THROW(Expand(L"named", L"html", L"", opt), EConvertError);
}

TEST_F(EmmetTest, FillerText) {
  // lorem5 at the start of an expansion: Lorem ipsum and three more words, ending in ".".
  std::wstring r = Expand(L"lorem5");
  std::vector<std::wstring> w = Words(r);
  ASSERT_EQ(w.size(), 5u) << Narrow(r);
  EXPECT_EQ(Narrow(r.substr(0, 12)), "Lorem ipsum ");
  EXPECT_EQ(r.back(), L'.');
  const std::wregex word(L"([Aa]lpha|[Bb]eta|[Gg]amma|[Dd]elta|[Ee]psilon)[,.;!?]?");
  for (size_t i = 2; i < w.size(); ++i) EXPECT_TRUE(std::regex_match(w[i], word)) << Narrow(w[i]);
  // The last word of the list is never drawn.
  EXPECT_EQ(Expand(L"lorem200").find(L"zeta"), std::wstring::npos);
  EXPECT_EQ(Words(Expand(L"lorem")).size(), 30u);
  EXPECT_EQ(Expand(L"loremipsum").find(L"Lorem"), std::wstring::npos);
  // In an element; a second filler of the same expansion starts with a capital word of the list.
  r = Expand(L"p>lorem3");
  EXPECT_TRUE(std::regex_match(r, std::wregex(L"<p>Lorem ipsum [a-z]+\\.</p>"))) << Narrow(r);
  r = Expand(L"(p>lorem4)*2");
  EXPECT_TRUE(std::regex_match(r, std::wregex(L"<p>Lorem ipsum [^\r\n]+</p>\r\n<p>[A-Z][a-z]+[^\r\n]*\\.</p>")))
      << Narrow(r);
  // A filler mark in an element's text, with its count or the default count.
  r = Expand(L"p{@lorem4}");
  EXPECT_TRUE(std::regex_match(r, std::wregex(L"<p>Lorem ipsum [a-z]+[,.;!?]? [A-Za-z]+\\.</p>"))) << Narrow(r);
  EXPECT_EQ(Words(Expand(L"b{@lorem}")).size(), 30u);
  // Text syntaxes: a snippet with a filler mark, and a bare mark.
  EXPECT_EQ(Words(Expand(L"@l3", L"md")).size(), 3u);
  r = Expand(L"note", L"md");
  EXPECT_TRUE(std::regex_match(r, std::wregex(L"Note: Lorem ipsum [a-z]+[,.;!?]? [A-Za-z]+\\."))) << Narrow(r);
}

TEST_F(EmmetTest, FillerTextIsWrappedAtTheElementsLevel) {
  TExpandOptions opt;
  opt.Wordwrap = true;
  opt.WordwrapAt = 22;
  const std::wstring r = Expand(L"div>lorem40", L"plain", L"", opt);
  size_t lines = 0, p = 0;
  while (p < r.size()) {
    size_t q = r.find(L"\r\n", p);
    if (q == std::wstring::npos) q = r.size();
    std::wstring line = r.substr(p, q - p);
    if (line.size() >= 6 && line.compare(line.size() - 6, 6, L"</div>") == 0) line.resize(line.size() - 6);
    ++lines;
    // Lines after the first start with the level's tab and fit 22 - 2 columns after it.
    if (p > 0) {
      EXPECT_EQ(line[0], L'\t') << Narrow(line);
      EXPECT_LE(line.size(), 21u) << Narrow(line);
    }
    p = q + 2;
  }
  EXPECT_GT(lines, 5u);
  // "<div>Lorem" and the last word with "</div>" count as one word each.
  EXPECT_EQ(Words(r).size(), 40u) << Narrow(r);
}

TEST_F(EmmetTest, MissingOrEmptyWordFileGivesADefinedText) {
  for (const wchar_t* words : {static_cast<const wchar_t*>(nullptr), L"", L"\r\n\r\n"}) {
    Make(emmettest::kSnippets, words);
    EXPECT_EQ(Narrow(Expand(L"lorem5")), "Lorem ipsum.");
    EXPECT_EQ(Narrow(Expand(L"(p>lorem3)*2")), "<p>Lorem ipsum.</p>\r\n<p></p>");
  }
  Make(emmettest::kSnippets, L"solo\r\n");
  EXPECT_EQ(Narrow(Expand(L"lorem3")).substr(0, 17), "Lorem ipsum solo.");
}

TEST_F(EmmetTest, NameLists) {
  TStringList names;
  EXPECT_TRUE(FEmmet->GetAbbreviationNames(L"html", names));
  EXPECT_EQ(Narrow(names.GetCommaText()), "bq,self,ping,pong,img,link,only");
  TStringList snippets;
  snippets.Add(L"kept");
  EXPECT_TRUE(FEmmet->GetSnippetNames(L"css", snippets));
  EXPECT_EQ(Narrow(snippets.GetCommaText()), "kept,bdrs");
  TStringList none;
  EXPECT_FALSE(FEmmet->GetAbbreviationNames(L"css", none));
}

TEST_F(EmmetTest, MissingDataFileKnowsNothing) {
  TEmmet emmet(FDir.File(L"none.ini"), FDir.File(L"none.txt"));
  std::wstring section;
  bool multi = true;
  EXPECT_EQ(Narrow(emmet.ExpandAbbreviation(L"ul>li", L"html", L"", section, multi)), "ul>li");
  EXPECT_FALSE(multi);
}

// The data shipped with the program: it loads, and its markup, style-sheet and filler parts work.
TEST(EmmetShippedData, ExpandsTheCommonAbbreviations) {
  const std::wstring data = testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\data\\Data\\";
  TEmmet emmet(data + L"Snippets.ini", data + L"Lorem.txt");
  std::wstring section;
  bool multi = false;
  EXPECT_EQ(Narrow(emmet.ExpandAbbreviation(L"ul>li.item$*3", L"html", L"", section, multi)),
            "<ul>\r\n\t<li class=\"item1\">|</li>\r\n\t<li class=\"item2\">|</li>\r\n\t<li class=\"item3\">|</li>\r\n</ul>");
  EXPECT_EQ(Narrow(emmet.ExpandAbbreviation(L"-bdrs", L"css", L"", section, multi)),
            "-webkit-border-radius: |;\r\n-moz-border-radius: |;\r\nborder-radius: |;");
  EXPECT_TRUE(multi);
  EXPECT_EQ(Narrow(emmet.ExpandAbbreviation(L"bq", L"html", L"", section, multi)), "<blockquote>|</blockquote>");
  EXPECT_EQ(Narrow(emmet.ExpandAbbreviation(L"a", L"html", L"", section, multi)), "<a href=\"\">|</a>");
  // A name ending in "+" is one name; a snippet's stops come first and the caret mark follows them.
  EXPECT_EQ(Narrow(emmet.ExpandAbbreviation(L"ul+", L"html", L"", section, multi)), "<ul>\r\n\t<li>|</li>\r\n</ul>");
  const std::wstring page = emmet.ExpandAbbreviation(L"!", L"html", L"", section, multi);
  EXPECT_NE(page.find(L"<title>${3:Document}</title>"), std::wstring::npos) << Narrow(page);
  EXPECT_NE(page.find(L"<body>\r\n\t${4}\r\n</body>"), std::wstring::npos) << Narrow(page);
  const std::wstring lorem = emmet.ExpandAbbreviation(L"lorem20", L"html", L"", section, multi);
  EXPECT_EQ(Words(lorem).size(), 20u) << Narrow(lorem);
  // Every syntax the commands name has a type.
  for (const wchar_t* syntax : {L"html", L"xml", L"xsl", L"jsx", L"svg", L"css", L"scss", L"sass", L"less", L"md"}) {
    SCOPED_TRACE(Narrow(syntax));
    EXPECT_NE(emmet.ExpandAbbreviation(L"zzz", syntax, L"", section, multi), L"zzz");
  }
}
