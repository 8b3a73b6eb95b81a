// The bracket or quote beside the caret and its partner: the search over a table of rows without
// a syntax, the same through a hidden editor with the shipped syntaxes (comments, strings, escape
// runs, web pages), and on real C sources against a plain stack matcher over the same colouring.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "memo/editor/MemoBraceMatch.h"
#include "memo/render/QvMemoRenderer.h"
#include "platform/Streams.h"

using memotest::NewMemo;

namespace {

// Rows without a syntax: no states, no counted brackets, every bracket counts.
class TTableSource final : public IBraceSource {
 public:
  explicit TTableSource(std::vector<std::wstring> Rows) : FRows(std::move(Rows)) {}
  int RowCount() const override { return static_cast<int>(FRows.size()); }
  std::wstring Row(int row) const override { return FRows[static_cast<size_t>(row)]; }
  std::vector<TLineStyle> RowStates(int) const override { return {}; }
  bool RowBrackets(int, int, std::wstring&) const override { return false; }
  const TBraceRules* RulesFor(TScriptType) const override { return nullptr; }

 private:
  std::vector<std::wstring> FRows;
};

struct TPairCase {
  std::vector<std::wstring> Rows;
  int X, Y;
  bool Found;
  TMatchPos Left, Right;  // 1-based columns
};

TEST(MemoBraceMatch, TheBracketBesideTheCaretFindsItsPartnerOverRows) {
  const TPairCase cases[] = {
      {{L"a(b)c"}, 1, 0, true, {2, 0}, {4, 0}},            // after an opener
      {{L"a(b)c"}, 4, 0, true, {2, 0}, {4, 0}},            // after a closer
      {{L"a(b)c"}, 3, 0, true, {2, 0}, {4, 0}},            // before a closer
      {{L"(x)(y)"}, 3, 0, true, {1, 0}, {3, 0}},           // ")|(": the closer on the left
      {{L"((a))"}, 1, 0, true, {1, 0}, {5, 0}},            // "(|(": the left one, forwards
      {{L"{[(])}"}, 1, 0, true, {1, 0}, {6, 0}},           // other kinds do not count
      {{L"f(", L"  g(x),", L")"}, 1, 2, true, {2, 0}, {1, 2}},  // over rows, nested
      {{L"f(", L"  g(x),", L")"}, 2, 0, true, {2, 0}, {1, 2}},
      {{L"(a"}, 1, 0, true, {1, 0}, {}},                   // no partner: the partner stays -1
      {{L"a)"}, 2, 0, true, {}, {2, 0}},
      {{L"abc"}, 1, 0, false, {}, {}},                     // no bracket beside the caret
      {{L"()"}, 3, 0, false, {}, {}},                      // past the row's end
      {{L"()"}, 0, 1, false, {}, {}},                      // past the last row
  };
  for (const TPairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.Y << " col " << c.X << " of " << testing::PrintToString(c.Rows));
    TTableSource source(c.Rows);
    TBraceQuery q;
    q.X = c.X;
    q.Y = c.Y;
    const TBraceFound f = FindBracePair(source, q);
    EXPECT_EQ(c.Found, f.Found);
    EXPECT_EQ(c.Left, f.Pair.Left);
    EXPECT_EQ(c.Right, f.Pair.Right);
  }
}

TEST(MemoBraceMatch, AnOddRunOfEscapesEscapesBothWays) {
  for (int run = 0; run <= 4; ++run) {
    SCOPED_TRACE(run);
    const std::wstring s = L"a" + std::wstring(static_cast<size_t>(run), L'\\') + L"\"";
    EXPECT_EQ(run % 2 == 1, IsEscapedAt(s, static_cast<int>(s.size()) - 1, L"\\"));
  }
  EXPECT_FALSE(IsEscapedAt(L"\\\"", 1, L""));  // a syntax without an escape character
}

// ---- Through the editor, with the shipped syntaxes --------------------------------------------

std::unique_ptr<TQvMemo> Loaded(const std::wstring& text, const wchar_t* syx) {
  auto m = NewMemo(text);
  spans::LoadShipped(*m, syx);
  spans::Settle(*m);
  m->SetHighlightBracesWhenInside(false);
  return m;
}

struct TLit {
  TMatchPos Left, Right;
};

TLit Check(TQvMemo& m, int x, int y) {
  m.CheckBraces(x, y);
  const TBracePoint l = TQvMemoTestPeer::LeftBrace(m), r = TQvMemoTestPeer::RightBrace(m);
  return {{l.x, l.Y}, {r.x, r.Y}};
}

TEST(MemoBraceMatch, CommentsAndStringsDecideWhichBracketsCount) {
  const std::wstring text =
      L"f(a, /* ) */ b,\r\n"  // 0: a closer in a comment
      L"  \"(\" // )\r\n"      // 1: one in a string, one in a line comment
      L"  c)\r\n"              // 2
      L"x = /* ( */ y;\r\n"    // 3
      L"s = \"(a)\";";         // 4
  auto m = Loaded(text, L"Cpp.syx");
  const struct {
    int X, Y;
    TMatchPos Left, Right;
  } cases[] = {
      {2, 0, {2, 0}, {4, 2}},  // the partner three rows down, past the comment, string and line comment
      {4, 2, {2, 0}, {4, 2}},
      {8, 3, {}, {}},          // beside a bracket in a comment: nothing lit
      {6, 4, {6, 4}, {8, 4}},  // the caret in a string: the brackets of that string pair up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << ":" << c.Y);
    const TLit lit = Check(*m, c.X, c.Y);
    EXPECT_EQ(c.Left, lit.Left);
    EXPECT_EQ(c.Right, lit.Right);
  }
}

TEST(MemoBraceMatch, QuotesPairOverEscapeRuns) {
  for (int run = 0; run <= 4; ++run) {
    SCOPED_TRACE(run);
    // s = "x\\..\"y";  with `run` backslashes before the inner quote
    const std::wstring row = L"s = \"x" + std::wstring(static_cast<size_t>(run), L'\\') + L"\"y\";";
    auto m = Loaded(row, L"Cpp.syx");
    const int open = 4;                                       // 0-based place of the opening quote
    const int inner = 6 + run;                                // the inner quote
    const int last = static_cast<int>(row.size()) - 2;        // the last quote
    const int close = run % 2 == 1 ? last : inner;            // where the string really ends
    // Before the opening quote: forwards to the end; after the closing one: back to the start.
    TLit lit = Check(*m, open, 0);
    EXPECT_EQ((TMatchPos{open + 1, 0}), lit.Left);
    EXPECT_EQ((TMatchPos{close + 1, 0}), lit.Right);
    lit = Check(*m, close + 1, 0);
    EXPECT_EQ((TMatchPos{open + 1, 0}), lit.Left);
    EXPECT_EQ((TMatchPos{close + 1, 0}), lit.Right);
  }
}

TEST(MemoBraceMatch, InAWebPageOnlyScriptBracketsCount) {
  auto m = Loaded(L"<p>(a)</p><script>f(1);</script>", L"html.syx");
  TLit lit = Check(*m, 4, 0);  // after the "(" of the paragraph's text
  EXPECT_EQ(TMatchPos{}, lit.Left);
  EXPECT_EQ(TMatchPos{}, lit.Right);
  lit = Check(*m, 20, 0);  // after "f("
  EXPECT_EQ((TMatchPos{20, 0}), lit.Left);
  EXPECT_EQ((TMatchPos{22, 0}), lit.Right);
}

TEST(MemoBraceMatch, TheWhenInsideModeLeavesThePairToTheWorker) {
  auto m = Loaded(L"f(x)", L"Cpp.syx");
  m->SetHighlightBracesWhenInside(true);
  TQvMemoTestPeer::LeftBrace(*m) = TBracePoint{2, 0, 1};
  EXPECT_FALSE(m->CheckBraces(2, 0));
  EXPECT_EQ(2, TQvMemoTestPeer::LeftBrace(*m).x);
  m->SetHighlightBracesWhenInside(false);
  m->SetHighlightBraces(false);
  TQvMemoTestPeer::LeftBrace(*m) = TBracePoint{2, 0, 1};
  EXPECT_TRUE(m->CheckBraces(2, 0));  // matching off: the old pair goes
  EXPECT_EQ(-1, TQvMemoTestPeer::LeftBrace(*m).x);
}

// A file's rows keep the brackets their scan counted in a table beside the rows until a row gets
// an attribute of its own; one made by a reader that only looks at a flag (the painter reads
// every shown row's link flag so) must not hide them, or the search passes that row as if it
// held no bracket and pairs with the wrong one.
TEST(MemoBraceMatch, ARowGivenAnAttributeAfterItsScanKeepsItsCountedBrackets) {
  const std::string text =
      "f(a,\r\n"    // 0
      "  g(b,\r\n"  // 1
      "    c),\r\n" // 2
      "  d)";        // 3
  auto m = NewMemo(L"");
  TMemoryStream in;
  in.Write(text.data(), static_cast<int64_t>(text.size()));
  in.Seek(0, soBeginning);
  m->GetLines()->SetCodePage(1252);
  m->GetLines()->LoadFromFile(L"", true, &in);  // as a file is opened: the rows get no attribute
  spans::LoadShipped(*m, L"Cpp.syx");
  spans::Settle(*m);
  m->SetHighlightBracesWhenInside(false);
  ASSERT_EQ(nullptr, m->GetLines()->PeekLineAttribute(2));
  m->GetLines()->GetLineAttribute(2)->GetURL();
  ASSERT_NE(nullptr, m->GetLines()->PeekLineAttribute(2));
  TLit lit = Check(*m, 4, 3);  // after the last ")"
  EXPECT_EQ((TMatchPos{2, 0}), lit.Left);
  EXPECT_EQ((TMatchPos{4, 3}), lit.Right);
  lit = Check(*m, 2, 0);  // after the first "("
  EXPECT_EQ((TMatchPos{2, 0}), lit.Left);
  EXPECT_EQ((TMatchPos{4, 3}), lit.Right);
}

// A document without a syntax lights the pair too: each lit bracket is drawn on the pair's
// background in the pair's text colour (the error colours without a partner), nothing else is.
TEST(MemoBraceMatch, APlainDocumentPaintsThePairInThePairsColours) {
  auto f = memotest::NewMemoOnForm(L"x(ab)y\r\nz(", 400, 200);
  TQvMemo& m = *f.Memo;
  m.SetHighlightBracesWhenInside(false);
  f.Form->Show();
  std::vector<TSegmentTrace> segments;
  TQvMemoTestPeer::Renderer(m).SetSegmentObserver([&](const TSegmentTrace& t) { segments.push_back(t); });
  // Per character of row `line`: 'P' on the pair's colours, 'E' on the error ones, '.' else.
  auto lit = [&](int line) {
    segments.clear();
    InvalidateRect(m.GetHandle(), nullptr, FALSE);
    UpdateWindow(m.GetHandle());
    std::string out(m.GetLines()->Get(line).size(), '?');
    for (const TSegmentTrace& t : segments) {
      if (t.Line != line) continue;
      const char c = t.Back == 0xCC6734 && t.Color == 0xFFFFFF ? 'P' : t.Back == 0x0000FF && t.Color == 0 ? 'E' : '.';
      for (size_t k = 0; k < t.Text.size() && t.Column + k < out.size(); ++k) out[t.Column + k] = c;
    }
    return out;
  };
  m.CheckBraces(2, 0);
  EXPECT_EQ(".P..P.", lit(0));
  EXPECT_EQ("..", lit(1));
  m.CheckBraces(2, 1);  // "(" without a partner
  EXPECT_EQ("......", lit(0));
  EXPECT_EQ(".E", lit(1));
  m.CheckBraces(0, 0);  // no bracket beside: nothing lit
  EXPECT_EQ("......", lit(0));
  TQvMemoTestPeer::Renderer(m).SetSegmentObserver(nullptr);
  f.Form->Hide();
}

// ---- Real sources against a stack matcher --------------------------------------------------------

std::wstring DepsSource(const std::wstring& rel) {
  return testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\.deps\\src\\" + rel;
}

// Checks the brackets of one file, loaded with syntax Syx, against a stack matcher over the
// same colouring: every 3rd pair from both of its ends. Adds the pairs checked to Checked.
void AgreesWithAStackMatcher(const std::string& Bytes, const wchar_t* Syx, const std::string& Name, int& Checked) {
  auto m = Loaded(spans::CrLf(Bytes), Syx);
  TQvMemoStrings& lines = *m->GetLines();
  // The stack matcher: per kind, brackets outside comments and strings as the rows' states
  // colour them; a block coloured whole (a regular expression, a template string) is no code.
  struct TAt {
    int Row, Col;
  };
  std::array<std::vector<TAt>, 3> open;
  std::vector<std::pair<TAt, TAt>> pairs;  // opener, closer
  for (int r = 0; r < lines.GetCount(); ++r) {
    const std::wstring row = lines.Get(r);
    bool cached = false;
    const TStyle style = m->GetLineStyle(r, cached);
    const std::vector<TLineStyle> states(style.LineStyleList.begin(), style.LineStyleList.end());
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
      const int ko = OpeningBracketKind(row[static_cast<size_t>(i)]), kc = ClosingBracketKind(row[static_cast<size_t>(i)]);
      if (!ko && !kc) continue;
      const TLineStyle s = StateAtColumn(states, i);
      if (s.inComment || s.inLineComment || s.inString || s.inBlockForce) continue;
      if (ko) {
        open[static_cast<size_t>(ko - 1)].push_back({r, i});
      } else if (!open[static_cast<size_t>(kc - 1)].empty()) {
        pairs.push_back({open[static_cast<size_t>(kc - 1)].back(), {r, i}});
        open[static_cast<size_t>(kc - 1)].pop_back();
      }
    }
  }
  for (size_t k = 0; k < pairs.size(); k += 3) {
    const auto& [o, c] = pairs[k];
    // A quote beside the caret is matched before a bracket: leave those places out.
    auto quoteAfter = [&](const TAt& at) {
      const std::wstring row = lines.Get(at.Row);
      const size_t i = static_cast<size_t>(at.Col) + 1;
      return i < row.size() && (row[i] == L'"' || row[i] == L'\'');
    };
    if (quoteAfter(o) || quoteAfter(c)) continue;
    SCOPED_TRACE(testing::Message() << Name << " opener " << o.Row + 1 << ":" << o.Col + 1 << " closer " << c.Row + 1
                                    << ":" << c.Col + 1);
    TLit lit = Check(*m, o.Col + 1, o.Row);
    ASSERT_EQ((TMatchPos{o.Col + 1, o.Row}), lit.Left);
    ASSERT_EQ((TMatchPos{c.Col + 1, c.Row}), lit.Right);
    lit = Check(*m, c.Col + 1, c.Row);
    ASSERT_EQ((TMatchPos{o.Col + 1, o.Row}), lit.Left);
    ASSERT_EQ((TMatchPos{c.Col + 1, c.Row}), lit.Right);
    ++Checked;
  }
}

TEST(MemoBraceMatch, RealCSourcesAgreeWithAStackMatcherOverTheSameColouring) {
  const wchar_t* const files[] = {
      L"pcre2-10.42/src/pcre2_match.c",   L"pcre2-10.42/src/pcre2_compile.c",
      L"pcre2-10.42/src/pcre2_dfa_match.c", L"pcre2-10.42/src/pcre2test.c",
      L"pcre2-10.42/src/pcre2grep.c",     L"hunspell-1.7.1/src/hunspell/hunspell.cxx",
      L"hunspell-1.7.1/src/hunspell/affixmgr.cxx",
  };
  int checked = 0;
  for (const wchar_t* file : files) {
    const std::string bytes = testsupport::ReadBytes(DepsSource(file));
    if (bytes == "<missing>") GTEST_SKIP() << "no .deps/src: run scripts/setup.sh";
    AgreesWithAStackMatcher(bytes, L"Cpp.syx", std::string(file, file + wcslen(file)), checked);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(checked, 1000);
}

// The same over the scripts and style sheets of packages the setup installs (the web helpers of
// the Sphinx and docutils documentation writers, jQuery, Underscore, highlight.js's themes).
TEST(MemoBraceMatch, RealScriptsAndStyleSheetsAgreeWithAStackMatcherOverTheSameColouring) {
  const struct {
    const char* Path;
    const wchar_t* Syx;
  } files[] = {
      {"/usr/share/javascript/jquery/jquery.js", L"JScript.syx"},
      {"/usr/share/javascript/underscore/underscore.js", L"JScript.syx"},
      {"/usr/share/javascript/sphinxdoc/1.0/searchtools.js", L"JScript.syx"},
      {"/usr/share/javascript/sphinxdoc/1.0/doctools.js", L"JScript.syx"},
      {"/usr/share/javascript/sphinxdoc/1.0/language_data.js", L"JScript.syx"},
      {"/usr/share/javascript/sphinxdoc/1.0/sphinx_highlight.js", L"JScript.syx"},
      {"/usr/share/javascript/sphinxdoc/1.0/_sphinx_javascript_frameworks_compat.js", L"JScript.syx"},
      {"/usr/share/javascript/sphinxdoc/1.0/css3-mediaqueries.js", L"JScript.syx"},
      {"/usr/share/javascript/sphinxdoc/1.0/sidebar.js", L"JScript.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/default/slides.js", L"JScript.syx"},
      {"/usr/share/docutils/writers/html4css1/html4css1.css", L"css.syx"},
      {"/usr/share/docutils/writers/html5_polyglot/math.css", L"css.syx"},
      {"/usr/share/docutils/writers/html5_polyglot/minimal.css", L"css.syx"},
      {"/usr/share/docutils/writers/html5_polyglot/plain.css", L"css.syx"},
      {"/usr/share/docutils/writers/html5_polyglot/responsive.css", L"css.syx"},
      {"/usr/share/docutils/writers/html5_polyglot/tuftig.css", L"css.syx"},
      {"/usr/share/docutils/writers/pep_html/pep.css", L"css.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/default/pretty.css", L"css.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/default/framing.css", L"css.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/default/outline.css", L"css.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/default/print.css", L"css.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/big-black/pretty.css", L"css.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/medium-white/pretty.css", L"css.syx"},
      {"/usr/share/docutils/writers/s5_html/themes/small-black/pretty.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/nord.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/night-owl.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/purebasic.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/grayscale.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/atom-one-dark-reasonable.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/a11y-light.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/gruvbox-dark.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/vs2015.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/isbl-editor-dark.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/shades-of-purple.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/hybrid.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/atelier-cave-light.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/agate.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/gradient-dark.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/atom-one-light.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/routeros.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/xcode.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/railscasts.css", L"css.syx"},
      {"/usr/share/javascript/highlight.js/styles/an-old-hope.css", L"css.syx"},
  };
  int scripts = 0, sheets = 0;
  for (const auto& f : files) {
    const std::string bytes = testsupport::ReadBytes(testsupport::WinePath(f.Path));
    if (bytes == "<missing>")
      GTEST_SKIP() << f.Path << " is missing: scripts/setup.sh installs the packages that hold it";
    AgreesWithAStackMatcher(bytes, f.Syx, f.Path, std::wstring(f.Syx) == L"css.syx" ? sheets : scripts);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(scripts, 1000);
  EXPECT_GT(sheets, 300);
}

}  // namespace

