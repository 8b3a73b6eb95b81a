// Rows written as HTML and RTF by the renderer's export modes: links, the selected part of a
// row, the colour-table ranges of a page's embedded languages, and hostile rows that must read
// back as their text and frame into well-formed XHTML.
#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "PrintExportFixture.h"

namespace {

using namespace printfixture;

// A renderer over rows held in memory. The tests set up Source.View and Styles, then ask Export
// for one row at a time.
struct TRig {
  std::shared_ptr<TQvCustomMemoStyles> Styles = CLike();
  TSource Source;
  // Built from Source, so Source has to be declared before it.
  TMemoRenderer Renderer{Source};
  // DrawLine needs a canvas even when it exports. The result is read from the renderer, not from
  // the pixels, so the size does not matter.
  TBitmap Target{8, 8};

  explicit TRig(std::vector<std::wstring> Rows) {
    Source.Rows = std::move(Rows);
    TMemoPaintView& v = Source.View;
    v.CellW = 8;
    v.CellH = 16;
    // The tests expand tabs with the same width, Expanded(row, 4); a change here has to be made
    // there too.
    v.TabSize = 4;
    v.FontColor = kText;
    v.BkColor = kBack;
    v.SyntaxColours = true;
    v.CaseSensitive = true;
    v.UrlColor = kUrl;
  }
  // Draws the row in an export mode and returns the HTML or RTF the renderer gathered on the way.
  // Line is an index into Source.Rows.
  std::wstring Export(int Line, TDrawMode Mode) {
    // Set at each call, not in the constructor, because tests replace Styles after the rig is
    // built.
    Source.View.Styles = Styles.get();
    TStyle style{};
    Renderer.DrawLine(Target.Canvas(), Line, style, Mode, RECT{}, false, false);
    return Renderer.GetExportLine();
  }
};

// A page with its languages: scripts in a C-like set whose keywords have a colour of their own,
// style sheets, PHP, SVG.
struct TPage {
  // Script keywords get 0x3060F0 and PHP keywords 0x60C060, so a word coloured from the other
  // language's range shows up as a wrong colour.
  std::shared_ptr<TQvCustomMemoStyles> Js = CLike(0x3060F0), Css = CssLike(), Php = CLike(0x60C060), Svg = SvgLike();
  TRig Rig{{}};
  explicit TPage(std::vector<std::wstring> Rows) {
    Rig.Source.Rows = std::move(Rows);
    // Must come before Languages is filled below, which stores the plain pointer of this set.
    Rig.Styles = HtmlLike();
    Php->SetSyntaxName(L"PHP");
    Php->SetTagColor(0x00FFFF);
    TSource& src = Rig.Source;
    src.View.Html = src.View.HtmlMultiSyntax = true;
    src.View.CaseSensitive = false;
    src.Languages = {{scHtml, Rig.Styles.get()}, {scJS, Js.get()},   {scCSS, Css.get()},
                     {scPHP, Php.get()},         {scSVG, Svg.get()}};
  }
  // The document's colour table, entry 1 (the default colour) first.
  std::vector<TColor> Table(TRTFTableRanges& Ranges) const {
    // The slots are the page's own set, then ASP, PHP, JS, VB, CSS, CF and SVG, the order in which
    // the ranges follow each other. A null slot takes no entries.
    const TQvCustomMemoStyles* sets[8] = {Rig.Styles.get(), nullptr, Php.get(), Js.get(),
                                          nullptr,          Css.get(), nullptr, Svg.get()};
    return TMemoRenderer::RtfDocumentColourTable(sets, clGray, kUrl, Ranges);
  }
};

// The links of an HTML row: each anchor's target, after checking that its text is the same.
std::vector<std::wstring> Links(const std::wstring& Html) {
  std::vector<std::wstring> out;
  const std::wstring open = L"<a href=\"";
  for (size_t at = Html.find(open); at != std::wstring::npos; at = Html.find(open, at + 1)) {
    const size_t hrefEnd = Html.find(L"\">", at);
    // If the href has no end, this search starts at npos and finds nothing either, so the one test
    // below covers both.
    const size_t close = Html.find(L"</a>", hrefEnd);
    if (hrefEnd == std::wstring::npos || close == std::wstring::npos) return {L"<broken anchor>"};
    const std::wstring href = Html.substr(at + open.size(), hrefEnd - at - open.size());
    const std::wstring text = Html.substr(hrefEnd + 2, close - hrefEnd - 2);
    // Both sides are still escaped, so "&amp;" in the target must be "&amp;" in the text too.
    out.push_back(href == text ? href : L"<" + href + L"> differs from <" + text + L">");
  }
  return out;
}

TEST(QvMemoExport, LinksAreWrittenAsAnchors) {
  struct TCase {
    const char* What;
    std::wstring Row;
    bool Allow;
    std::vector<std::wstring> Links;  // escaped, as in the HTML
  } cases[] = {
      {"a link ends at a comma; '&' in it escaped", L"go http://x.org/a?b=1&c=2, on", true,
       {L"http://x.org/a?b=1&amp;c=2"}},
      {"the start in any case, ended by a bracket", L"(HTTPS://Up.Case/x)", true, {L"HTTPS://Up.Case/x"}},
      {"a no-break space ends a link", L"mailto:a@b.c\u00A0next", true, {L"mailto:a@b.c"}},
      {"two links; a tab after one ends it", L"two: ftp://a/b\tfile://c/d", true, {L"ftp://a/b", L"file://c/d"}},
      {"'<' and a quote end a link", L"<a>http://x.org/<b> \"http://q\"", true, {L"http://x.org/", L"http://q"}},
      {"a link to the row's end", L"x = \"s\"; // see http://end", true, {L"http://end"}},
      {"no links without link clicking", L"go http://x.org/a", false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRig r({c.Row});
    r.Source.View.AllowURLClick = c.Allow;
    // The row must read back as its own text with or without links. Each case that allows links
    // contains at least one, which is why Allow alone tells whether the RTF must hold the link
    // words.
    const std::wstring html = r.Export(0, dmHTML);
    EXPECT_EQ(Links(html), c.Links) << testing::PrintToString(html);
    EXPECT_EQ(FromHtml(html), Expanded(c.Row, 4));
    const std::wstring rtf = r.Export(0, dmRTF);
    EXPECT_EQ(FromRtf(rtf), Expanded(c.Row, 4));
    // A link takes the link entry (11), underlined.
    EXPECT_EQ(rtf.find(L"\\cf11 \\ul ") != std::wstring::npos, c.Allow) << testing::PrintToString(rtf);
  }
}

TEST(QvMemoExport, ASelectionExportsItsCharacters) {
  // Tabs expand to 4: "a   bc def", "ghi jk", "lmnop".
  const std::vector<std::wstring> rows = {L"a\tbc def", L"ghi\tjk", L"lmnop"};
  // Selection columns count characters of the row, not the blanks of an expanded tab, and the end
  // is exclusive: 2 to 5 in "a\tbc def" is "bc ". A column selection uses the same count, so 1 to
  // 3 takes the tab and 'b' from row 0, "hi" from row 1 and "mn" from row 2.
  struct TCase {
    const char* What;
    int SX, SY, EX, EY;
    bool Column;
    std::vector<std::wstring> Out;  // rows 0..2
  } cases[] = {
      {"one row: from after the tab", 2, 0, 5, 0, false, {L"bc ", L"ghi jk", L"lmnop"}},
      {"a selection starting after a tab over three rows", 2, 0, 2, 2, false, {L"bc def", L"ghi jk", L"lm"}},
      {"starting on a tab takes the tab's blanks", 1, 0, 3, 1, false, {L"   bc def", L"ghi", L"lmnop"}},
      {"rows below the selection stay whole", 0, 0, 4, 1, false, {L"a   bc def", L"ghi ", L"lmnop"}},
      {"a column selection cuts every row", 1, 0, 3, 2, true, {L"   b", L"hi", L"mn"}},
      {"ends beyond a row are its end", 3, 1, 40, 1, true, {L"a   bc def", L" jk", L"lmnop"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRig r(rows);
    TMemoPaintView& v = r.Source.View;
    v.HasSelection = true;
    v.SelStartX = c.SX;
    v.SelStartY = c.SY;
    v.SelEndX = c.EX;
    v.SelEndY = c.EY;
    v.ColumnMode = c.Column;
    // Rows outside the selection are exported too and come out whole; the selection cuts just the
    // rows it touches.
    for (int line = 0; line < 3; ++line) {
      EXPECT_EQ(FromHtml(r.Export(line, dmHTML)), c.Out[static_cast<size_t>(line)]) << line;
      EXPECT_EQ(FromRtf(r.Export(line, dmRTF)), c.Out[static_cast<size_t>(line)]) << line;
    }
  }
}

// The colour of each character of an HTML row (0xFFFFFFFF where no span colours it).
std::vector<std::pair<wchar_t, TColor>> HtmlColours(const std::wstring& H) {
  std::vector<std::pair<wchar_t, TColor>> out;
  TColor current = 0xFFFFFFFF;
  for (size_t i = 0; i < H.size(); ++i) {
    if (H[i] == L'<') {
      const size_t end = H.find(L'>', i);
      const std::wstring tag = H.substr(i, end - i + 1);
      if (tag.rfind(L"<span ", 0) == 0) {
        // Each span is expected to carry a colour; the eight characters skipped are "color: #"
        // itself.
        const size_t at = tag.rfind(L"color: #");
        const unsigned long rgb = std::stoul(tag.substr(at + 8, 6), nullptr, 16);
        // HTML writes red first, TColor keeps red in the low byte: "F06030" becomes 0x3060F0.
        current = static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16));
      } else if (tag == L"</span>") {
        current = 0xFFFFFFFF;
      }
      i = end;
      continue;
    }
    wchar_t c = H[i];
    if (c == L'&') {
      const size_t semi = H.find(L';', i);
      const std::wstring name = H.substr(i, semi - i + 1);
      // Only the two angle brackets are told apart; another entity reads as '&'.
      c = name == L"&lt;" ? L'<' : name == L"&gt;" ? L'>' : L'&';
      i = semi;
    }
    out.emplace_back(c, current);
  }
  return out;
}

// The colour of each character of an RTF row, by the colour words and the table.
std::vector<std::pair<wchar_t, TColor>> RtfColours(const std::wstring& R, const std::vector<TColor>& Table) {
  std::vector<std::pair<wchar_t, TColor>> out;
  TColor current = 0xFFFFFFFF;
  for (size_t i = 0; i < R.size();) {
    if (R[i] != L'\\') {
      out.emplace_back(R[i++], current);
      continue;
    }
    size_t j = i + 1;
    while (j < R.size() && iswalpha(R[j])) ++j;
    const std::wstring word = R.substr(i + 1, j - i - 1);
    size_t k = j;
    while (k < R.size() && (iswdigit(R[k]) || R[k] == L'-')) ++k;
    const int number = k > j ? std::stoi(R.substr(j, k - j)) : 0;
    if (word == L"u") {
      out.emplace_back(static_cast<wchar_t>(static_cast<uint16_t>(number)), current);
      if (k < R.size() && R[k] == L'?') ++k;
    } else {
      // Table entries count from 1, so \cf1 is Table[0]. A number outside the table gives
      // 0xEEEEEEEE, a value no style uses, so the comparison fails instead of reading past the
      // end.
      if (word == L"cf")
        current = number >= 1 && number <= static_cast<int>(Table.size()) ? Table[static_cast<size_t>(number - 1)]
                                                                         : 0xEEEEEEEE;
      // One blank after a control word only ends the word; a second one would be text.
      if (k < R.size() && R[k] == L' ') ++k;
    }
    i = k;
  }
  return out;
}

TEST(QvMemoExport, EveryRtfColourWordNamesTheColourTheHtmlGives) {
  // The RTF row names table entries; the HTML row writes the colours themselves. An embedded
  // language's segment must name its own language's range, whatever the page's set holds at
  // the same place of its own range.
  struct TCase {
    std::wstring Row;
    TScriptType StartsIn;
  } cases[] = {
      {L"<p class=\"x\">a &amp; b</p>", scNone},
      {L"<script>int x = 0x1F; // c</script>", scNone},
      {L"<style>a { color: red; }</style>", scNone},
      {L"<svg><circle r=\"1\"/></svg><b>t</b>", scNone},
      {L"<p><?php int $a = 'c'; ?></p>", scNone},
      {L"while (x) return \"s\"; /* c */", scJS},
      {L"<rect/> t </svg> <div>", scSVG},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Row));
    TPage page({c.Row});
    // Lets row 0 begin inside a language, as if a row above had opened the script or the SVG.
    if (c.StartsIn != scNone) page.Rig.Source.Starts = {InScriptOf(c.StartsIn)};
    TRTFTableRanges ranges;
    const std::vector<TColor> table = page.Table(ranges);
    const std::wstring html = page.Rig.Export(0, dmHTML), rtf = page.Rig.Export(0, dmRTF);
    const auto want = HtmlColours(html), got = RtfColours(rtf, table);
    // An ASSERT, because the loop below reads both lists with the same index.
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(rtf);
    int compared = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      // Blanks show no text colour, and characters without a span have none to compare.
      if (want[i].second == 0xFFFFFFFF || iswspace(want[i].first)) continue;
      ++compared;
      EXPECT_EQ(got[i].first, want[i].first);
      EXPECT_EQ(got[i].second, want[i].second)
          << "character " << i << " '" << static_cast<char>(want[i].first) << "' of " << testing::PrintToString(rtf);
    }
    // Guards against a row that comes out without colours, which would otherwise pass with nothing
    // compared.
    EXPECT_GT(compared, 0);
  }
  // Each language's range starts after the ranges before it; a missing language takes none.
  TPage page({L""});
  TRTFTableRanges r;
  const std::vector<TColor> table = page.Table(r);
  // That is 12 entries for HTML, 11 each for PHP, JS and CSS, and 12 for SVG. JS then starts at
  // 23, CSS at 34 and SVG at 45, and with the default colour in front the table has 58 entries.
  const int html = 10 + 0 + 1 + 1, php = 10 + 1, js = 10 + 1, css = 10 + 1, svg = 10 + 1 + 1;
  EXPECT_EQ((std::vector<int>{r.nASP, r.nPHP, r.nJS, r.nVB, r.nCSS, r.nCF, r.nSVG}),
            (std::vector<int>{html, html, html + php, html + php + js, html + php + js, html + php + js + css,
                              html + php + js + css}));
  EXPECT_EQ(table.size(), static_cast<size_t>(1 + html + php + js + css + svg));
  // The tag colour is at offset 10 of its range, here index 56.
  EXPECT_EQ(table[static_cast<size_t>(1 + r.nSVG + 10)], kSvgTag);
}

// Rows that try the writers: links everywhere, '<' runs, entities, open quotes and comments, a
// row at the longest length, lone surrogates and control characters, random characters.
std::vector<std::wstring> HostileRows(bool XmlChars) {
  std::vector<std::wstring> rows = {
      L"int main(void) {\treturn 0x1F + 5-3; } // see http://a.b/?q=<1>&r=\"2\" & <b>",
      L"\"open string \\\" <<<< &&& >>> http://x\ty mailto:",
      L"/* open comment <tag attr=\"v\"> & more https://",
      L"HTTP://A&amp;B&lt;C&#60;\u00A0http://\u00A0(ftp://z)]]>-->",
      std::wstring(300, L'<'),
  };
  if (!XmlChars) rows.push_back(std::wstring(L"\xD800 lone \xDC00 surrogates \x01\x02\x1F controls\t\ttabs http://\x01"));
  const std::wstring alphabet = L"a<&\"/*'\\\t 0x1-e@([;http://\u00A0\xD800";
  const size_t letters = alphabet.size() - (XmlChars ? 1 : 0);  // the last one is a lone surrogate
  std::wstring big;
  for (size_t i = 0; i < 16384; ++i) big += alphabet[i % letters];
  rows.push_back(big);
  unsigned seed = 4242;
  for (int k = 0; k < 30; ++k) {
    std::wstring row;
    // The shift leaves 16 bits, so the remainder is never negative: a row gets 0 to 299 random
    // characters, and may be empty.
    const int n = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 300;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245 + 12345;
      // Gives 1 to 0xFFFE, so the row never holds a NUL.
      wchar_t c = static_cast<wchar_t>(1 + (seed >> 16) % 0xFFFE);
      // XML carries no control characters but tab, no lone surrogates and not U+FFFE/U+FFFF.
      if (XmlChars && (c < 0x20 || (c >= 0xD800 && c < 0xE000) || c >= 0xFFFE)) c = L"<&>h:/\" "[i % 8];
      row += c;
      // Starts a link at characters 7, 47, 87 and so on, so links run into random characters.
      if (i % 40 == 7) row += L"http://";
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(QvMemoExport, HostileRowsReadBackAsTheirText) {
  for (bool page : {false, true}) {
    const std::vector<std::wstring> rows = HostileRows(false);
    TPage p(rows);
    TRig& r = p.Rig;
    if (!page) {
      // The same rig serves as a plain C-like document once the set is replaced and the HTML flags
      // are off.
      r.Styles = CLike();
      r.Source.View.Html = r.Source.View.HtmlMultiSyntax = false;
    }
    r.Source.View.AllowURLClick = true;
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(testing::Message() << (page ? "page " : "C ") << i);
      const std::wstring want = Expanded(rows[i], 4);
      // Compared as a bool, so a failure prints the row's number from the trace and not a row of
      // 16384 characters.
      EXPECT_TRUE(FromHtml(r.Export(static_cast<int>(i), dmHTML)) == want);
      EXPECT_TRUE(FromRtf(r.Export(static_cast<int>(i), dmRTF)) == want);
    }
  }
}

TEST(QvMemoExport, FramedHostileRowsAreWellFormedXhtml) {
  if (GetFileAttributesW(kXmllint) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "xmllint is not installed";
  for (bool page : {false, true}) {
    SCOPED_TRACE(page ? "page" : "C");
    const std::vector<std::wstring> rows = HostileRows(true);
    TPage p(rows);
    TRig& r = p.Rig;
    if (!page) {
      r.Styles = CLike();
      r.Source.View.Html = r.Source.View.HtmlMultiSyntax = false;
    }
    r.Source.View.AllowURLClick = true;
    // Has to follow the choice of the set above, or the colour would go to the set just replaced.
    // With it, comments are framed with a background as well.
    r.Styles->GetCommentStyle().SetBkColor(0xEEEEEE);
    std::wstring doc = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       L"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><pre>";
    // All rows go into one document, so a tag left open in one row also breaks the nesting of the
    // rows after it.
    for (size_t i = 0; i < rows.size(); ++i) doc += r.Export(static_cast<int>(i), dmHTML) + L"\n";
    doc += L"</pre></body></html>\n";
    std::string errors;
    const std::string code = RunXmllint(Utf8(doc), errors);
    // An empty code means the tool gave no result at all, which must not be mistaken for a
    // rejected document.
    ASSERT_FALSE(code.empty()) << "xmllint did not report";
    EXPECT_EQ(code, "0") << "xmllint --noout rejected the framed rows: " << errors.substr(0, 2000);
  }
}

}  // namespace
