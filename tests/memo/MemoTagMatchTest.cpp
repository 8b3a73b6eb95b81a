// The tag pair around the caret: the search over a table of rows without a tokenizer, the same
// through a hidden editor with the shipped HTML and XML syntaxes (comments, scripts, "<?php",
// the caret staying in the same tag), the rows repainted when the pair moves, and real pages of
// this system's documentation against python's HTML parser (tests/scripts/tag_pairs_test.py).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "memo/editor/MemoTagMatch.h"

using memotest::NewMemo;

namespace {

// RowStates is empty for every row, so FindTagPair has only the characters to go by, and the
// comment cases below must come out right from the text alone.
class TTableSource final : public ITagSource {
 public:
  explicit TTableSource(std::vector<std::wstring> Rows) : FRows(std::move(Rows)) {}
  int RowCount() const override { return static_cast<int>(FRows.size()); }
  // The index is not checked, so the search may ask only for rows from 0 to RowCount() - 1.
  std::wstring Row(int row) const override { return FRows[static_cast<size_t>(row)]; }
  std::vector<TLineStyle> RowStates(int) const override { return {}; }

 private:
  std::vector<std::wstring> FRows;
};

// A pair written as the three places: (row, 1-based column, length) of the start tag's "<"
// with its name, of its ">" or "/>", of the end tag.
struct TPlaces {
  int SY, SX, SL, EY, EX, EL, TY, TX, TL;
};
// The values are passed by position: the E group becomes StartEnd, the close of the start tag, and
// the T group becomes End, the end tag. Places() below lists the same order by name.
TTagPair PairOf(const TPlaces& p) { return TTagPair{p.SY, p.SX, p.SL, p.EY, p.EX, p.EL, p.TY, p.TX, p.TL}; }
// Rows count from 0 and columns from 1, so -1 can be neither. The same values mark a single absent
// place, such as the end tag of an element left open.
const TPlaces kNone{-1, -1, 0, -1, -1, 0, -1, -1, 0};

struct TTableCase {
  const char* What;
  std::vector<std::wstring> Rows;
  // The caret as the number of characters to its left, so it is 0-based while the wanted columns
  // are 1-based. In "<b>x</b>" the ">" has column 3, and X = 3 is the caret right after it.
  int X, Y;
  bool Html;
  TPlaces Want;
};

// In the first case "<div" starts at column 1 with length 3, as the start length leaves out the
// "<", the ">" is at 15, and "</div>" is at 17 with its full length 6. A void or self-closing tag
// repeats its own close as the end place. A server section has no close of a start tag, so that
// place stays -1, -1, 0.
TEST(MemoTagMatch, PairsOfATableOfRows) {
  const TTableCase cases[] = {
      {"a start tag and its end tag", {L"<div class=\"a\">x</div>"}, 2, 0, true, {0, 1, 3, 0, 15, 1, 0, 17, 6}},
      {"the caret on the end tag", {L"<div class=\"a\">x</div>"}, 19, 0, true, {0, 1, 3, 0, 15, 1, 0, 17, 6}},
      {"the caret right before the \"<\"", {L"<b>x</b>"}, 0, 0, true, {0, 1, 1, 0, 3, 1, 0, 5, 4}},
      {"the caret right after the \">\"", {L"<b>x</b>"}, 3, 0, true, {0, 1, 1, 0, 3, 1, 0, 5, 4}},
      {"in the content: no tag", {L"<b>xy</b>"}, 4, 0, true, kNone},
      {"a br pairs with itself", {L"a<br>b"}, 2, 0, true, {0, 2, 2, 0, 5, 1, 0, 5, 1}},
      {"void names compare without case", {L"<BR>"}, 1, 0, true, {0, 1, 2, 0, 4, 1, 0, 4, 1}},
      {"a self-closing tag ends itself", {L"<a/>x"}, 1, 0, false, {0, 1, 1, 0, 3, 2, 0, 3, 2}},
      {"br is no void element in XML", {L"<br>x</br>"}, 1, 0, false, {0, 1, 2, 0, 4, 1, 0, 6, 5}},
      {"nested same-name tags: the outer", {L"<div><div>x</div></div>"}, 1, 0, true, {0, 1, 3, 0, 5, 1, 0, 18, 6}},
      {"nested same-name tags: the inner", {L"<div><div>x</div></div>"}, 6, 0, true, {0, 6, 3, 0, 10, 1, 0, 12, 6}},
      {"from the outer end tag back", {L"<div><div>x</div></div>"}, 19, 0, true, {0, 1, 3, 0, 5, 1, 0, 18, 6}},
      {"an end tag in a comment is passed over", {L"<b>x<!-- </b> --></b>"}, 1, 0, true, {0, 1, 1, 0, 3, 1, 0, 18, 4}},
      {"a start tag in a comment is passed over backwards", {L"<b><!-- <b> -->x</b>"}, 17, 0, true, {0, 1, 1, 0, 3, 1, 0, 17, 4}},
      {"a start tag over three rows", {L"<div", L"  id=\"a\"", L"  >x</div>"}, 2, 1, true, {0, 1, 3, 2, 3, 1, 2, 5, 6}},
      {"names compare without case in HTML", {L"<P>x</p>"}, 1, 0, true, {0, 1, 1, 0, 3, 1, 0, 5, 4}},
      {"but exactly in XML", {L"<a><A></a></A>"}, 1, 0, false, {0, 1, 1, 0, 3, 1, 0, 7, 4}},
      {"(where the page would take the other)", {L"<a><A></a></A>"}, 1, 0, true, {0, 1, 1, 0, 3, 1, 0, 11, 4}},
      {"an element left open inside is closed by ours", {L"<ul><li>a<li>b</ul>"}, 1, 0, true, {0, 1, 2, 0, 4, 1, 0, 15, 5}},
      {"one left open has no end tag", {L"<ul><li>a<li>b</ul>"}, 5, 0, true, {0, 5, 2, 0, 8, 1, -1, -1, 0}},
      {"\"<?php\" pairs with the next \"?>\"", {L"<?php echo 1;", L"x ?>"}, 2, 0, true, {0, 1, 4, -1, -1, 0, 1, 3, 2}},
      {"\"?>\" pairs with its \"<?php\"", {L"<?php echo 1;", L"x ?>"}, 3, 1, true, {0, 1, 4, -1, -1, 0, 1, 3, 2}},
      {"\"<%=\" pairs with \"%>\"", {L"a <%= b %>"}, 4, 0, true, {0, 3, 2, -1, -1, 0, 0, 9, 2}},
      {"a \">\" of a server section does not end the tag", {L"<a href=\"<?= u ?>\">x</a>"}, 1, 0, true,
       {0, 1, 1, 0, 19, 1, 0, 21, 4}},
  };
  for (const TTableCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTableSource source(c.Rows);
    TTagQuery q;
    q.X = c.X;
    q.Y = c.Y;
    q.Html = c.Html;
    // The query has a switch for each kind of document, and the table sets exactly one of them.
    q.Xml = !c.Html;
    const TTagFound f = FindTagPair(source, q);
    // One known place is enough for Found: the "<li>" left open has a start and no end tag, and
    // still counts as found.
    EXPECT_EQ(c.Want.SY >= 0 || c.Want.TY >= 0, f.Found);
    const TTagPair want = PairOf(c.Want);
    // The fields are compared one by one so that a failure names the one that differs.
    EXPECT_EQ(want.StartY, f.Pair.StartY);
    EXPECT_EQ(want.StartX, f.Pair.StartX);
    EXPECT_EQ(want.StartLen, f.Pair.StartLen);
    EXPECT_EQ(want.StartEndY, f.Pair.StartEndY);
    EXPECT_EQ(want.StartEndX, f.Pair.StartEndX);
    EXPECT_EQ(want.StartEndLen, f.Pair.StartEndLen);
    EXPECT_EQ(want.EndY, f.Pair.EndY);
    EXPECT_EQ(want.EndX, f.Pair.EndX);
    EXPECT_EQ(want.EndLen, f.Pair.EndLen);
  }
}

// ---- Through the editor, with the shipped syntaxes --------------------------------------------

std::unique_ptr<TQvMemo> Loaded(const std::wstring& text, const wchar_t* syx) {
  // The text is in place before the syntax is loaded, and Settle comes last, so a test asks about
  // tags only after all three steps.
  auto m = NewMemo(text);
  spans::LoadShipped(*m, syx);
  spans::Settle(*m);
  return m;
}

TPlaces Places(const TTagPosData& t) {
  return {t.StartY, t.StartX, t.StartLen, t.StartEndY, t.StartEndX, t.StartEndLen, t.EndY, t.EndX, t.EndLen};
}

// Goes through TTagPair's own comparison, so all nine values count. EXPECT_EQ needs this operator,
// and the one below makes its failures readable.
bool operator==(const TPlaces& a, const TPlaces& b) { return PairOf(a) == PairOf(b); }

std::ostream& operator<<(std::ostream& o, const TPlaces& p) {
  return o << "start " << p.SY << ":" << p.SX << "+" << p.SL << " its end " << p.EY << ":" << p.EX << "+" << p.EL
           << " end " << p.TY << ":" << p.TX << "+" << p.TL;
}

TEST(MemoTagMatch, PagesWithTheShippedHtmlSyntax) {
  // The numbers at the right are the 0-based rows the cases use. In row 1 the ">" inside the
  // attribute is at column 15 and the one that closes the tag at 18, so the body cases want 18.
  const std::wstring page =
      L"<html>\r\n"                                  // 0
      L"<body class=\"a>b\">\r\n"                    // 1: a ">" in an attribute's value
      L"<!-- </body> -->\r\n"                        // 2: an end tag in a comment
      L"<script>\r\n"                                // 3
      L"if (a<b) x = 1;\r\n"                         // 4: "<b" is script, not a tag
      L"</script>\r\n"                               // 5
      L"<p>one<br>two</p>\r\n"                       // 6
      L"<?php echo 1; ?>\r\n"                        // 7
      L"</body>\r\n"                                 // 8
      L"</html>";                                    // 9
  auto m = Loaded(page, L"html.syx");
  // The cases below mean nothing unless the syntax has made this document a page, hence a stop
  // here.
  ASSERT_TRUE(m->GetIsHtml());
  const struct {
    const char* What;
    int X, Y;
    TPlaces Want;
  } cases[] = {
      {"the body past a \">\" in its attribute and an end tag in a comment", 2, 1, {1, 1, 4, 1, 18, 1, 8, 1, 7}},
      {"and back from its end tag", 3, 8, {1, 1, 4, 1, 18, 1, 8, 1, 7}},
      {"a br is its own end", 7, 6, {6, 7, 2, 6, 10, 1, 6, 10, 1}},
      {"the paragraph around it", 1, 6, {6, 1, 1, 6, 3, 1, 6, 14, 4}},
      {"the script element", 2, 3, {3, 1, 6, 3, 8, 1, 5, 1, 9}},
      {"and back from its end tag", 3, 5, {3, 1, 6, 3, 8, 1, 5, 1, 9}},
      {"inside the script: no tag", 6, 4, kNone},
      {"\"<?php\" lights the next \"?>\"", 2, 7, {7, 1, 4, -1, -1, 0, 7, 15, 2}},
      {"in the comment: nothing", 7, 2, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A stored pair is kept while the caret stays in one of its tags. Clearing it makes each case
    // search afresh and not depend on the case before.
    m->SetTagPosData(TTagPosData());
    m->CheckMatchingTags(c.X, c.Y, false);
    EXPECT_EQ(c.Want, Places(m->GetTagPosData()));
  }
}

TEST(MemoTagMatch, XmlDocumentsWithTheShippedXmlSyntax) {
  auto m = Loaded(L"<?xml version=\"1.0\"?>\r\n<a>\r\n  <b/>\r\n  <c x=\"1\">t</c>\r\n</a>", L"XML.syx");
  ASSERT_TRUE(m->GetXML());
  m->CheckMatchingTags(1, 1, false);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((TPlaces{1, 1, 1, 1, 3, 1, 4, 1, 4}), Places(m->GetTagPosData()));
  // No reset is needed here, because the caret has left both tags of the pair found before.
  m->CheckMatchingTags(3, 2, false);
  EXPECT_EQ((TPlaces{2, 3, 1, 2, 5, 2, 2, 5, 2}), Places(m->GetTagPosData()));
  m->CheckMatchingTags(3, 0, false);  // the declaration is no tag
  EXPECT_EQ(kNone, Places(m->GetTagPosData()));
}

TEST(MemoTagMatch, EachKindOfDocumentAnswersToItsOwnSwitch) {
  auto html = Loaded(L"<b>x</b>", L"html.syx");
  html->SetHighlightXML(false);
  // The result says whether the stored pair changed, not whether one was found: it is also true
  // further down, where the pair disappears.
  EXPECT_TRUE(html->CheckMatchingTags(1, 0, false));
  EXPECT_EQ(5, html->GetTagPosData().EndX);
  html->SetHighlightHtml(false);
  html->SetHighlightXML(true);
  EXPECT_TRUE(html->CheckMatchingTags(1, 0, false));  // the pair goes
  EXPECT_EQ(kNone, Places(html->GetTagPosData()));
  // The third argument forces the search, so the switch that has just removed the pair no longer
  // counts.
  EXPECT_TRUE(html->CheckMatchingTags(1, 0, true));  // forced: found anyway
  EXPECT_EQ(5, html->GetTagPosData().EndX);

  auto xml = Loaded(L"<b>x</b>", L"XML.syx");
  // The other way round: with the HTML switch off, an XML document still gets its pair.
  xml->SetHighlightHtml(false);
  EXPECT_TRUE(xml->CheckMatchingTags(1, 0, false));
  EXPECT_EQ(5, xml->GetTagPosData().EndX);
}

TEST(MemoTagMatch, TheCaretMovingInsideTheSameTagDoesNotSearchAgain) {
  auto m = Loaded(L"<div\r\n  id=\"a\">x</div> <b>y</b>", L"html.syx");
  EXPECT_TRUE(m->CheckMatchingTags(2, 0, false));
  const TPlaces found = Places(m->GetTagPosData());
  EXPECT_EQ((TPlaces{0, 1, 3, 1, 9, 1, 1, 11, 6}), found);
  // A stored pair that the caret still stands in is kept as it is, whatever the text says.
  TTagPosData kept = m->GetTagPosData();
  kept.StartLen = 99;  // a mark a search would not leave
  m->SetTagPosData(kept);
  // Four carets that touch the pair: the end of the start tag's first row, the start of its second
  // row, right after its ">" at column 9, and inside the end tag, which begins at column 11.
  for (const auto& at : {std::pair{4, 0}, std::pair{0, 1}, std::pair{9, 1}, std::pair{13, 1}}) {
    SCOPED_TRACE(testing::Message() << at.first << ":" << at.second);
    EXPECT_FALSE(m->CheckMatchingTags(at.first, at.second, false));
    // The planted 99 must survive, since a new search would have written 3 again.
    EXPECT_EQ(99, m->GetTagPosData().StartLen);
  }
  // Out of it, into another tag: searched again.
  EXPECT_TRUE(m->CheckMatchingTags(19, 1, false));
  EXPECT_EQ((TPlaces{1, 18, 1, 1, 20, 1, 1, 22, 4}), Places(m->GetTagPosData()));
}

TEST(MemoTagMatch, TheJumpKeyGoesBetweenTheTwoTags) {
  auto m = Loaded(L"<ul>\r\n  <li>a</li>\r\n</ul>", L"html.syx");
  m->SetCursor(2, 0, true);
  // With -1, -1 the position is taken from the caret set above. The check has to come before the
  // jump, which goes by the pair stored here.
  m->CheckMatchingTags(-1, -1, false);
  m->MoveToMatchingTag();
  EXPECT_EQ(2, m->GetCurY());
  // The caret lands right after the "<", at column 1, and the jump back does the same, so it does
  // not return to column 2 where it started.
  EXPECT_EQ(1, m->GetCurX());
  m->CheckMatchingTags(-1, -1, false);
  m->MoveToMatchingTag();
  EXPECT_EQ(0, m->GetCurY());
  EXPECT_EQ(1, m->GetCurX());
}

TEST(MemoTagMatch, PositionTestsOfCompletion) {
  // The "<" of "</a>" is character 14, so caret 15 is right after it. The start tag's ">" is
  // character 12, and caret 12 already counts as text here, although CheckMatchingTags takes a
  // caret right after a ">" as on the tag.
  auto m = Loaded(L"<a href=\"x\">t</a><script>a<b</script>", L"html.syx");
  EXPECT_TRUE(m->IsHTMLTagAt(1, 0));   // right after "<"
  EXPECT_TRUE(m->IsHTMLTagAt(15, 0));  // right after "</"
  EXPECT_TRUE(m->IsInsideTagAt(4, 0));   // among the attributes
  EXPECT_FALSE(m->IsInsideTagAt(12, 0));  // in the text
  EXPECT_FALSE(m->IsHTMLTagAt(27, 0));    // after "<" in the script
  EXPECT_FALSE(m->IsHTMLTagAt(99, 0));    // past the row
  auto plain = NewMemo(L"<a>");
  EXPECT_FALSE(plain->IsHTMLTagAt(1, 0));  // no page
}

// ---- Selecting by brackets and tags ----------------------------------------------------------

TEST(MemoTagMatch, SelectingTheBracketsOrTheTagsAroundTheCaret) {
  const struct {
    const char* What;
    std::wstring Text;
    const wchar_t* Syntax;
    int X, Y;
    // A function, so that one table can hold both commands. Their argument true includes the
    // brackets or the tags themselves, false takes just what is between them. For the whole
    // element, caret (0, 1) stands right before "<p>" and the surrounding div is selected, not the
    // p.
    std::function<void(TQvMemo&)> Command;
    std::wstring Selected;
  } cases[] = {
      {"with a syntax the matcher pairs brackets, nested and past strings", L"f(a, \")\", (b) c)", L"Cpp.syx", 14, 0,
       [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); }, L"a, \")\", (b) c"},
      {"with the braces", L"x = {1, [2]};", L"Cpp.syx", 6, 0, [](TQvMemo& m) { m.AcnSelectBraceEnclosed(true); },
       L"{1, [2]}"},
      {"a tag's content without its blanks, over a comment holding its end tag",
       L"<div>\r\n<p> a <!-- </p> --> b </p>\r\n</div>", L"html.syx", 4, 1,
       [](TQvMemo& m) { m.AcnSelectTag(false); }, L"a <!-- </p> --> b"},
      {"the element whole", L"<div>\r\n<p>a</p>\r\n</div>", L"html.syx", 0, 1, [](TQvMemo& m) { m.AcnSelectTag(true); },
       L"<div>\r\n<p>a</p>\r\n</div>"},
      {"in a page the braces are the tag under the caret", L"<p class=\"x\">a</p>", L"html.syx", 4, 0,
       [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); }, L"p class=\"x\""},
      {"or its end tag with its brackets", L"<p class=\"x\">a</p>", L"html.syx", 17, 0,
       [](TQvMemo& m) { m.AcnSelectBraceEnclosed(true); }, L"</p>"},
      {"in a page's text they are the element's", L"<p><b>a</b> text</p>", L"html.syx", 14, 0,
       [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); }, L"<b>a</b> text"},
      {"in a page's script the brackets again", L"<script>f(a, [b]);</script>", L"html.syx", 12, 0,
       [](TQvMemo& m) { m.AcnSelectBraceEnclosed(false); }, L"a, [b]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = Loaded(c.Text, c.Syntax);
    m->SetCursor(c.X, c.Y, true);
    c.Command(*m);
    EXPECT_EQ(c.Selected, m->GetSelText());
    EXPECT_EQ(kNone, Places(m->GetTagPosData()));  // the tag data are reset afterwards
  }
}

// ---- Rows repainted when the pair moves ---------------------------------------------------------

class TRepaintProbe : public TQvMemo {
 public:
  // The constructor is private so that a probe is made only here, with its cell pinned and its
  // text set. std::make_unique could not reach it, hence the plain new, owned at once by the
  // pointer.
  static std::unique_ptr<TRepaintProbe> Make(const std::wstring& text) {
    std::unique_ptr<TRepaintProbe> m(new TRepaintProbe());
    m->AfterConstruction();
    TQvMemoTestPeer::PinCell(*m);
    TQvMemoTestPeer::SetText(*m, text);
    return m;
  }
  // Row ranges asked for since the last clear(), with both ends included.
  std::vector<std::pair<int, int>> Ranges;
  // Notes the range and then passes it on, so the editor repaints as it would without the probe.
  void InvalidateLines(int ay, int by) override {
    Ranges.emplace_back(ay, by);
    TQvMemo::InvalidateLines(ay, by);
  }
  bool Repainted(int row) const {
    for (const auto& r : Ranges)
      if (row >= r.first && row <= r.second) return true;
    return false;
  }

 private:
  TRepaintProbe() : TQvMemo(nullptr) {}
};

TEST(MemoTagMatch, EveryRowOfALongStartTagIsRepaintedWhenThePairComesAndGoes) {
  std::wstring text = L"<div";
  // Thirty attribute rows, 1 to 30, put the tag's close far from its name, so repainting just the
  // first and last rows of the tag would be noticed.
  for (int i = 0; i < 30; ++i) text += L"\r\n  a" + std::to_wstring(i) + L"=\"1\"";
  text += L"\r\n>x</div>\r\n<b>y</b>";  // the start tag ends on row 31; "<b>" on row 32
  auto m = TRepaintProbe::Make(text);
  spans::LoadShipped(*m, L"html.syx");
  spans::Settle(*m);
  m->SetCursor(2, 0, true);
  // Cleared after the caret has moved, so that only ranges asked for by CheckTagsToHighlight are
  // counted.
  m->Ranges.clear();
  m->CheckTagsToHighlight();
  // The request for a check must be taken down once the check has run.
  EXPECT_FALSE(m->GetUpdateCheckTagsToHighlight());
  ASSERT_EQ(31, m->GetTagPosData().StartEndY);
  for (int row = 0; row <= 31; ++row) EXPECT_TRUE(m->Repainted(row)) << "row " << row << " as the pair comes";
  m->SetCursor(1, 32, true);
  m->Ranges.clear();
  m->CheckTagsToHighlight();
  ASSERT_EQ(32, m->GetTagPosData().StartY);
  // One call has to cover both pairs: rows 0 to 31 lose their marks and row 32 gains them.
  for (int row = 0; row <= 32; ++row) EXPECT_TRUE(m->Repainted(row)) << "row " << row << " as the pair goes";
  // Nothing changed: nothing repainted.
  m->Ranges.clear();
  m->CheckTagsToHighlight();
  EXPECT_TRUE(m->Ranges.empty());
}

// ---- Real pages against python's HTML parser --------------------------------------------------

// FENWIX_TAG_PAIRS names the file tests/scripts/tag_pairs_test.py writes: "FILE html|xml PATH",
// then "P sr sc er ec" for each element the parser's stack matcher closes (0-based rows and
// columns of the two "<") and "U r c" for each it leaves open; "MISSING PATH" for a page that is
// not installed.
TEST(MemoTagMatchReal, DocumentationPagesAgreeWithAStackMatcherOverPythonsParser) {
  wchar_t env[1024] = {};
  // The call returns 0 when the variable is not set, as in an ordinary run of the tests. Once it
  // is set, an unreadable file is a failure and no longer a reason to skip.
  if (GetEnvironmentVariableW(L"FENWIX_TAG_PAIRS", env, 1024) == 0)
    GTEST_SKIP() << "run through tests/scripts/tag_pairs_test.py, which gives the expected pairs";
  std::ifstream in(env);
  ASSERT_TRUE(in.good()) << "cannot read the expected pairs";
  // The page of the latest FILE line. P and U lines are passed over until there is one.
  std::unique_ptr<TQvMemo> m;
  std::string line, path;
  // The names ending in Here count for the current page and start again with each one, the others
  // run over the whole file.
  int compared = 0, missing = 0, wrong = 0, wrongHere = 0, comparedHere = 0;
  auto report = [&](const std::string& what) {
    ++wrong;
    // Every disagreement is counted, but only the first three of a page are printed, so one badly
    // matched page does not bury the rest.
    if (++wrongHere <= 3) ADD_FAILURE() << path << ": " << what;
  };
  auto fileDone = [&] {
    // The path is still empty when the first FILE line calls this, so nothing is printed before a
    // page has been read.
    if (!path.empty()) std::cout << path << ": " << comparedHere << " tags, " << wrongHere << " disagree\n";
    wrongHere = comparedHere = 0;
  };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "MISSING") {
      ++missing;
      // Eight characters are "MISSING" and its blank. Cutting the line keeps a path with blanks
      // whole.
      std::cout << "not installed, left out: " << line.substr(8) << "\n";
    } else if (tag == "FILE") {
      fileDone();
      std::string kind;
      s >> kind;
      // Skips the blank after the kind and takes the rest of the line, so blanks in the path are
      // kept.
      std::getline(s >> std::ws, path);
      const std::string bytes = testsupport::ReadBytes(std::wstring(path.begin(), path.end()));
      m = Loaded(spans::CrLf(bytes), kind == "xml" ? L"XML.syx" : L"html.syx");
    } else if (tag == "P" && m) {
      int sr, sc, er, ec;
      s >> sr >> sc >> er >> ec;
      m->SetTagPosData(TTagPosData());
      // The parser's column is 0-based, so sc + 1 is the caret right after the "<" and also the
      // 1-based column of that "<". With sc = 4 the caret is 5 and StartX must be 5. The search is
      // forced, so the highlighting switches have no say.
      m->CheckMatchingTags(sc + 1, sr, true);
      TTagPosData t = m->GetTagPosData();
      if (t.StartY != sr || t.StartX != sc + 1 || t.EndY != er || t.EndX != ec + 1)
        report("start tag " + std::to_string(sr + 1) + ":" + std::to_string(sc + 1) + " ends at " +
               std::to_string(t.EndY + 1) + ":" + std::to_string(t.EndX) + ", the parser says " + std::to_string(er + 1) +
               ":" + std::to_string(ec + 1));
      // Without this the pair just found would be kept, as the caret goes into its end tag, and
      // the search backwards would not be tested.
      m->SetTagPosData(TTagPosData());
      m->CheckMatchingTags(ec + 1, er, true);
      t = m->GetTagPosData();
      if (t.StartY != sr || t.StartX != sc + 1)
        report("end tag " + std::to_string(er + 1) + ":" + std::to_string(ec + 1) + " starts at " +
               std::to_string(t.StartY + 1) + ":" + std::to_string(t.StartX) + ", the parser says " +
               std::to_string(sr + 1) + ":" + std::to_string(sc + 1));
      // An element counts once although both directions were tried, so it can add two to the
      // disagreements.
      ++compared, ++comparedHere;
    } else if (tag == "U" && m) {
      int r, c;
      s >> r >> c;
      m->SetTagPosData(TTagPosData());
      m->CheckMatchingTags(c + 1, r, true);
      const TTagPosData t = m->GetTagPosData();
      // A void element such as "<br>" gets its own ">" as the end place. That agrees with an
      // element the parser leaves open, so only an end elsewhere is reported.
      const bool ownEnd = t.EndY == t.StartEndY && t.EndX == t.StartEndX;
      if (t.EndY >= 0 && !ownEnd)
        report("start tag " + std::to_string(r + 1) + ":" + std::to_string(c + 1) + " left open ends at " +
               std::to_string(t.EndY + 1) + ":" + std::to_string(t.EndX));
      ++compared, ++comparedHere;
    }
  }
  // No FILE line follows the last page, so its summary is printed here.
  fileDone();
  // With every page left out the test is skipped, as a pass would suggest that something had been
  // compared.
  if (compared == 0) GTEST_SKIP() << "no documentation page installed (" << missing << " left out)";
  std::cout << compared << " tags compared, " << missing << " pages left out\n";
  // The total also holds the disagreements that were counted without being printed.
  EXPECT_EQ(0, wrong);
}

}  // namespace
