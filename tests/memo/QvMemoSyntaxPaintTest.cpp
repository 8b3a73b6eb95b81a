// Rows of a document with a syntax painted in the syntax's colours: block comments, line
// comments and strings take their own text colour (the editor's when the colour is unset), and
// typing or undoing a comment start recolours the rows below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "ShippedSyntaxSpans.h"
#include "memo/editor/QvGutter.h"

using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;
using memotest::TMemoOnForm;

namespace {

constexpr TColor kText = 0x000000, kComment = 0x008000, kLineComment = 0x800000, kString = 0x0000C0;
constexpr TColor kKeyword = 0xC00000, kNumber = 0xC000C0;
constexpr TColor kUnset = 0x1FFFFFFF;

TMemoOnForm SyntaxMemo(const std::wstring& text, TColor stringColour = kString) {
  TMemoOnForm f = memotest::NewPaintMemoOnForm(text, 400, 200, kText, 0xFFFFFF);
  TQvMemo& m = *f.Memo;
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->SetLineCommentA(L"//");
  s->SetStringSymbol(L'1');
  s->GetCommentStyle().SetTextColor(kComment);
  s->GetLineCommentStyle().SetTextColor(kLineComment);
  s->GetStringStyle().SetTextColor(stringColour);
  s->SetSymbols(L"=;(){}");
  s->GetNumberStyle().SetTextColor(kNumber);
  s->GetNumberStyle().SetStyle(0);
  auto words = std::make_unique<TKeyWord>();
  words->Name = L"Keywords";
  words->KeyWords.Add(L"int");
  words->Color = kKeyword;
  words->ColorBk = 0xFFFFFF;
  s->GetKeyWords().push_back(std::move(words));
  // A theme gives every class the editor's background.
  s->SetTextColorBK(0xFFFFFF);
  for (TCharStyle* e : {&s->GetCommentStyle(), &s->GetLineCommentStyle(), &s->GetStringStyle(), &s->GetNumberStyle(),
                        &s->GetSymbolsStyle()})
    e->SetBkColor(0xFFFFFF);
  m.SetSyntaxStyles(s);
  return f;
}

// The glyph pixels of each colour in row r, columns c .. c+n-1.
int Pixels(TQvMemo& m, int c, int r, int n, TColor colour) {
  TBitmap b;
  m.PaintTo(b);
  const int G = m.GetGutterWidth(), W = m.GetCellSize().W, H = m.GetCellSize().H;
  int count = 0;
  for (int y = r * H; y < (r + 1) * H; ++y)
    for (int x = G + 1 + c * W; x < G + 1 + (c + n) * W; ++x) count += (b.GetPixel(x, y) & 0xFFFFFF) == colour;
  return count;
}

TEST(QvMemoSyntaxPaint, CommentsAndStringsTakeTheirColours) {
  struct Case {
    const wchar_t* Text;
    int Col, Row, Len;
    TColor Colour;
  } cases[] = {
      {L"ab /* cd */ ef", 6, 0, 2, kComment},
      {L"ab /* cd */ ef", 12, 0, 2, kText},
      {L"x = 1; // note", 10, 0, 4, kLineComment},
      {L"x = \"str\";", 5, 0, 3, kString},
      {L"/* a\r\nbb\r\n*/ cc", 0, 1, 2, kComment},
      {L"/* a\r\nbb\r\n*/ cc", 3, 2, 2, kText},
      {L"int x;", 0, 0, 3, kKeyword},
      {L"x = 42;", 4, 0, 2, kNumber},
      {L"/* int\r\nint 42 */ int", 0, 1, 6, kComment},
      {L"/* int\r\nint 42 */ int", 10, 1, 3, kKeyword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Col << "," << c.Row);
    auto f = SyntaxMemo(c.Text);
    EXPECT_GT(Pixels(*f.Memo, c.Col, c.Row, c.Len, c.Colour), 0);
    for (TColor other : {kText, kComment, kLineComment, kString, kKeyword, kNumber})
      if (other != c.Colour) EXPECT_EQ(0, Pixels(*f.Memo, c.Col, c.Row, c.Len, other));
  }
}

// A style sheet's "#" forms and colour names need the host's names: without the event only the
// functional notations show.
TEST(QvMemoSyntaxPaint, StyleSheetSwatchesComeWithTheHostsColourNames) {
  constexpr TColor kAbc = RGB(0xAA, 0xBB, 0xCC), kRed = RGB(255, 0, 0), kNavy = RGB(0, 0, 128);
  const std::wstring row = L"a: #abc; b: red; c: rgb(0,0,128)";
  const struct {
    const char* What;
    bool Names;
    bool On;
    int Abc, Red, Navy;  // swatches expected (0 or 1) at columns 3, 12, 20
  } cases[] = {
      {"names known", true, true, 1, 1, 1},
      {"no names", false, true, 0, 0, 1},
      {"swatches off", true, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = SyntaxMemo(row);
    TQvMemo& m = *f.Memo;
    m.GetSyntaxStyles()->SetSyntaxName(L"css");
    m.SetSyntaxStyles(m.TakeSyntaxStyles());  // the editor takes the name anew
    m.SetHighlightColorValues(c.On);
    std::vector<std::wstring> asked;
    if (c.Names)
      m.SetOnGetHTMLColor([&](TObject*, const std::wstring& Name, std::wstring& Value) {
        asked.push_back(Name);
        Value = Name == L"red" ? L"#ff0000" : L"";
      });
    const int cell = m.GetCellSize().W * m.GetCellSize().H;
    EXPECT_EQ(Pixels(m, 3, 0, 4, kAbc) > cell, c.Abc == 1);
    EXPECT_EQ(Pixels(m, 12, 0, 3, kRed) > cell, c.Red == 1);
    EXPECT_EQ(Pixels(m, 20, 0, 12, kNavy) > cell, c.Navy == 1);
    if (c.Names && c.On) EXPECT_NE(std::find(asked.begin(), asked.end(), L"red"), asked.end());
  }
}

// A style-sheet row without a colon shows "#" forms only inside a block (a rule's braces over
// several rows), where they need no colon before them; the block is the tokenizer's state.
TEST(QvMemoSyntaxPaint, StyleSheetRowsWithoutAColonShowSwatchesOnlyInsideABlock) {
  constexpr TColor kAbc = RGB(0xAA, 0xBB, 0xCC);
  auto f = SyntaxMemo(L"p {\r\n  #abc;\r\n}\r\n  #abc;");
  TQvMemo& m = *f.Memo;
  auto rule = std::make_unique<TBlock>();
  rule->Name = L"Rule";
  rule->Start = L"{";
  rule->Stop = L"}";
  rule->ColorBk = 0xFFFFFF;
  m.GetSyntaxStyles()->GetBlocks().push_back(std::move(rule));
  m.GetSyntaxStyles()->SetSyntaxName(L"css");
  m.SetSyntaxStyles(m.TakeSyntaxStyles());
  m.SetOnGetHTMLColor([](TObject*, const std::wstring&, std::wstring& Value) { Value.clear(); });
  const int cell = m.GetCellSize().W * m.GetCellSize().H;
  EXPECT_GT(Pixels(m, 2, 1, 4, kAbc), cell);  // inside the rule's braces
  EXPECT_LT(Pixels(m, 2, 3, 4, kAbc), cell);  // after them
}

// Drawing a row leaves the tokenizer's cached end state of the row, whatever the segmenter made
// of the state inside it, so the next row always starts where the cache says.
TEST(QvMemoSyntaxPaint, ARowsEndStateIsTheCachedOne) {
  const wchar_t* rows[] = {L"int f(a, (b", L"x = \"open", L"/* c", L"still */ int", L"{ { }", L"// line"};
  std::wstring text;
  for (const wchar_t* r : rows) text += std::wstring(r) + L"\r\n";
  auto f = SyntaxMemo(text);
  TQvMemo& m = *f.Memo;
  TBitmap b;
  m.PaintTo(b);
  for (int line = 0; line < static_cast<int>(std::size(rows)); ++line) {
    SCOPED_TRACE(line);
    TStyle drawn, cached;
    m.GetUpStyle(line - 1, false, drawn);
    m.DrawLine(m.GetBmpOut()->Canvas(), line, drawn, dmScreen, RECT{}, false, false);
    m.GetUpStyle(line, false, cached);
    EXPECT_TRUE(drawn.Properties == cached.Properties);
    EXPECT_EQ(drawn.Block.Id, cached.Block.Id);
    EXPECT_EQ(drawn.GetValue(0), cached.GetValue(0));
  }
}

TEST(QvMemoSyntaxPaint, AnUnsetColourDrawsInTheTextColour) {
  auto f = SyntaxMemo(L"x = \"str\";", kUnset);
  EXPECT_GT(Pixels(*f.Memo, 5, 0, 3, kText), 0);
}

TEST(QvMemoSyntaxPaint, TypingACommentStartRecoloursTheRowsBelowAndUndoRestoresThem) {
  auto f = SyntaxMemo(L"aa\r\nbb\r\ncc");
  TQvMemo& m = *f.Memo;
  EXPECT_EQ(0, Pixels(m, 0, 2, 2, kComment));
  m.SetCursor(0, 1, true);
  TFakeKeyboard kb;
  kb.Type(m.GetHandle(), L"/*");
  EXPECT_GT(Pixels(m, 0, 2, 2, kComment), 0);
  while (m.CanUndo()) m.Undo();
  EXPECT_EQ(0, Pixels(m, 0, 2, 2, kComment));
  EXPECT_GT(Pixels(m, 0, 2, 2, kText), 0);
}


// An edit repaints the rows below only when it changes the state the next row starts from:
// a letter typed in a word or inside a comment repaints its row, a comment opened or closed
// repaints everything under it.
TEST(QvMemoSyntaxPaint, AnEditRepaintsTheRowsBelowOnlyWhenTheRowsEndStateChanges) {
  const struct {
    const char* What;
    const wchar_t* Text;
    int Col, Row;
    const wchar_t* Typed;
    bool Below;  // the rows below the edited one are invalidated too
  } cases[] = {
      {"a letter in a word", L"aa\r\nbb\r\ncc\r\ndd", 1, 1, L"x", false},
      {"a comment opened", L"aa\r\nbb\r\ncc\r\ndd", 1, 1, L"/*", true},
      {"a letter inside an open comment", L"/* aa\r\nbb\r\ncc\r\ndd", 4, 0, L"x", false},
      {"an open comment closed", L"/* aa\r\nbb\r\ncc\r\ndd", 5, 0, L"*/", true},
      {"a closed string", L"aa\r\nx = \"s\";\r\ncc\r\ndd", 6, 1, L"t", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = SyntaxMemo(c.Text);
    TQvMemo& m = *f.Memo;
    ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
    const int H = m.GetCellSize().H;
    TBitmap b;
    m.PaintTo(b);  // every shown row has its end state stored
    m.SetCursor(c.Col, c.Row, true);
    const HWND h = m.GetHandle();
    ValidateRect(h, nullptr);
    TFakeKeyboard kb;
    kb.Type(h, c.Typed);
    RECT r{};
    GetUpdateRect(h, &r, FALSE);
    EXPECT_LE(r.top, c.Row * H);
    if (c.Below) {
      EXPECT_GE(r.bottom, 4 * H);
    } else {
      EXPECT_EQ(c.Row * H, r.top);
      EXPECT_EQ((c.Row + 1) * H, r.bottom);
    }
  }
}

// The shipped HTML syntax with its embedded languages: a word of a script takes the script
// language's keyword colour, the same word between tags the page's text colour, and the tags
// around both the page's tag colour (the shipped theme may give tags and keywords one colour).
TEST(QvMemoSyntaxPaint, AShippedPageColoursItsScriptInTheScriptsLanguage) {
  auto f = SyntaxMemo(L"<script>var s;</script>\r\n<p>var</p>");
  TQvMemo& m = *f.Memo;
  ASSERT_TRUE(spans::LoadShipped(m, L"html.syx"));
  const TQvCustomMemoStyles* page = m.GetHtmlStyle() ? m.GetHtmlStyle() : m.GetSyntaxStyles();
  const TQvCustomMemoStyles* js = m.GetHtmlStyleJS();
  ASSERT_NE(js, nullptr);
  auto groupColour = [](const std::vector<std::unique_ptr<TKeyWord>>& Groups, const wchar_t* Word) {
    for (const auto& g : Groups)
      if (g->KeyWords.IndexOf(Word) >= 0) return static_cast<TColor>(ColorToRGB(g->Color));
    return static_cast<TColor>(clNone);
  };
  const TColor keyword = groupColour(js->GetKeyWords(), L"var");
  const TColor tag = groupColour(page->GetTags(), L"script");
  const TColor text = ColorToRGB(page->GetTextColor());
  ASSERT_NE(keyword, static_cast<TColor>(clNone));
  ASSERT_NE(tag, static_cast<TColor>(clNone));
  ASSERT_NE(keyword, text);
  m.Invalidate();
  EXPECT_GT(Pixels(m, 8, 0, 3, keyword), 0);   // "var" in the script
  EXPECT_GT(Pixels(m, 1, 0, 6, tag), 0);       // "script"
  EXPECT_GT(Pixels(m, 16, 0, 6, tag), 0);      // "/script"
  EXPECT_EQ(Pixels(m, 3, 1, 3, keyword), 0);   // "var" between tags
  EXPECT_GT(Pixels(m, 3, 1, 3, text), 0);
}

}  // namespace
