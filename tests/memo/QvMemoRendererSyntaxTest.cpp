// The renderer's syntax segmentation and colours on their own: a fixture source hands rows, a
// syntax built in code (a C-like language, one colour per token class) and each row's start
// state; the segments the renderer draws are observed with their colours, and a few frames are
// read back pixel by pixel (DejaVu Sans Mono without antialiasing: glyph pixels carry the exact
// ink colour).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "memo/render/QvMemoRenderer.Options.h"
#include "memo/render/QvMemoRenderer.Swatches.h"
#include "memo/render/QvMemoRenderer.h"
#include "memo/syntax/QvMemoStyles.h"
#include "PrintExportFixture.h"
#include "TestSupport.h"

namespace {

// One colour per class; the letters name them in the expectations.
struct TClass {
  wchar_t Letter;
  TColor Colour;
};
constexpr TColor kBack = 0xFFFFFF;
const TClass kClasses[] = {
    {L'T', 0x000000},  // plain text
    {L'C', 0x008000},  // block comment
    {L'L', 0x808000},  // line comment
    {L'S', 0x0000C0},  // string
    {L'Q', 0x0040A0},  // char literal
    {L'N', 0xC000C0},  // number
    {L'H', 0x800000},  // hexadecimal number
    {L'Y', 0x606060},  // symbol
    {L'W', 0x00A0A0},  // symbol word of list A
    {L'K', 0xFF0000},  // keyword group 0
    {L'R', 0x2080FF},  // keyword group 1 (an expression)
    {L'D', 0x4000FF},  // documentation tag (keyword group 4 of a doc syntax)
    {L'1', 0x30B030},  // block 1
    {L'2', 0xB03030},  // block 2
    {L'3', 0x3030B0},  // block 3
    {L'G', 0x008080},  // tag group 0
    {L'J', 0x800080},  // tag group 1
    {L'A', 0x0080FF},  // attribute name
    {L'V', 0x8080FF},  // attribute value
    {L'E', 0xFF00FF},  // character entity (keyword group 0 of the page)
    {L'P', 0x00FFFF},  // script delimiter
    {L'X', 0x80FF80},  // keyword of the style sheet language
};

wchar_t LetterOf(TColor c) {
  for (const TClass& k : kClasses)
    if (k.Colour == c) return k.Letter;
  return L'?';
}
TColor ColourOf(wchar_t l) {
  for (const TClass& k : kClasses)
    if (k.Letter == l) return k.Colour;
  return 0x123456;
}

std::shared_ptr<TQvCustomMemoStyles> CLike() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetCommentStartA(L"/*");
  s->SetCommentEndA(L"*/");
  s->SetLineCommentA(L"//");
  s->SetStringSymbol(L'1');
  s->SetCharSymbol(L'\'');
  s->SetEscape(L"\\");
  s->SetSymbols(L"+-*/=;(){}[]<>,.!&|:");
  s->SetKeywordCase(true);
  s->SetHexIdentifier(L"0x");
  s->SetTextColor(ColourOf(L'T'));
  s->SetTextColorBK(kBack);
  auto set = [](TCharStyle& e, wchar_t l) {
    e.SetTextColor(ColourOf(l));
    e.SetBkColor(kBack);
    e.SetStyle(0);
  };
  set(s->GetCommentStyle(), L'C');
  set(s->GetLineCommentStyle(), L'L');
  set(s->GetStringStyle(), L'S');
  set(s->GetCharStyle(), L'Q');
  set(s->GetNumberStyle(), L'N');
  set(s->GetHexNumberStyle(), L'H');
  set(s->GetSymbolsStyle(), L'Y');
  set(s->GetSymbolWordsAStyle(), L'W');
  auto words = std::make_unique<TKeyWord>();
  words->Name = L"Keywords";
  for (const wchar_t* w : {L"int", L"return", L"while"}) words->KeyWords.Add(w);
  words->KeyWords.Add(std::wstring(50, L'k'));
  words->KeyWords.Add(std::wstring(51, L'k'));
  words->Color = ColourOf(L'K');
  words->ColorBk = kBack;
  s->GetKeyWords().push_back(std::move(words));
  auto pattern = std::make_unique<TKeyWord>();
  pattern->Name = L"#Annotations";
  pattern->RegEx = true;
  pattern->sRegEx = L"@[a-z]+";
  pattern->Color = ColourOf(L'R');
  pattern->ColorBk = kBack;
  s->GetKeyWords().push_back(std::move(pattern));
  s->SetHasRegExKeywords(true);
  return s;
}

using printfixture::SetTextFont;

class TSyntaxSource : public IMemoRenderSource, public IMemoRenderOptions {
 public:
  bool SyntaxInStrings = false;
  bool AllowSyntaxInStrings() const override { return SyntaxInStrings; }
  std::vector<std::wstring> Rows;
  std::vector<TStyle> Starts;  // the state each row starts with (a cleared one when missing)
  TMemoPaintView View;
  std::vector<std::wstring> Trace;  // DebugWrite lines
  int ClientRows = 6, ClientColumns = 80;
  std::map<TScriptType, const TQvCustomMemoStyles*> Languages;  // the embedded languages of a page

  RECT Client() const { return RECT{0, 0, ClientColumns * View.CellW, ClientRows * View.CellH}; }
  bool BeginFrame(TCanvas&, TMemoFrame& F) override {
    F.Client = F.TextArea = F.Clip = Client();
    return true;
  }
  void PrepareFrame(TMemoFrame& F, TMemoPaintView& V) override {
    F.VisibleRowMax = ClientRows;
    GetPaintView(V);
  }
  void GetPaintView(TMemoPaintView& V) override {
    V = View;
    V.LineCount = static_cast<int>(Rows.size());
    V.VisibleColumns = ClientColumns;
  }
  bool PaintChrome(TCanvas&, TCanvas&, const TMemoFrame&, int, POINT& Origin) override {
    Origin = POINT{0, 0};
    return true;
  }
  void EndFrame(const TMemoFrame&) override {}
  int LastVisibleLine() override { return std::min(ClientRows, static_cast<int>(Rows.size())) - 1; }
  int LineFromRow(int Row) override { return std::clamp(Row, 0, static_cast<int>(Rows.size()) - 1); }
  int NextShownLine(int Line) override { return Line + 1; }
  int ShownRowsBetween(int From, int To) override { return std::max(To - From, 0); }
  void PrepareStyleAt(int) override {}
  void RowStyle(int Line, TStyle& Style) override {
    Style = TStyle{};
    Style.Properties.BracketId = -1;
    Style.Properties.ScriptStringId = -1;
    Style.Block.Id = -1;
    if (Line < static_cast<int>(Starts.size())) Style = Starts[static_cast<size_t>(Line)];
  }
  void DebugWrite(const std::wstring& Text) override { Trace.push_back(Text); }
  const TQvCustomMemoStyles* ScriptStyles(TScriptType Type) override {
    const auto it = Languages.find(Type);
    return it == Languages.end() ? nullptr : it->second;
  }
  TMemoRowPlace RowPlace(int Line) override { return TMemoRowPlace{Client(), Line, 0}; }
  std::vector<int> ClosedRegionHeads;
  int RowText(int Line, std::wstring& Buf, TMemoRowText& Row) override {
    Buf = Rows[static_cast<size_t>(Line)];
    Row = TMemoRowText{};
    Row.Length = static_cast<int>(Buf.size());
    Row.ClosedRegionHead = std::find(ClosedRegionHeads.begin(), ClosedRegionHeads.end(), Line) != ClosedRegionHeads.end();
    return Row.Length;
  }
  bool NoteRowLength(int) override { return false; }
  void NoteTextWidth(int) override {}
  void DecorateRow(TCanvas&, int, int, const RECT&, bool, bool) override {}
};

struct TRig {
  std::shared_ptr<TQvCustomMemoStyles> Styles = CLike();
  TSyntaxSource Source;
  TMemoRenderer Renderer{Source};
  TBitmap Target;
  std::vector<TSegmentTrace> Segments;

  explicit TRig(std::vector<std::wstring> Rows) {
    Source.Rows = std::move(Rows);
    TCanvas& back = Renderer.GetBackBitmap()->Canvas();
    SetTextFont(back);
    TMemoPaintView& v = Source.View;
    v.CellW = back.TextWidth(L"W");
    v.CellH = back.TextHeight(L"Wg");
    v.TabSize = 4;
    v.TabInt = 4 * v.CellW;
    v.FontColor = 0;
    v.BkColor = kBack;
    v.SelBkColor = 0x804020;
    v.SelColor = 0x00FFFF;
    v.SyntaxColours = true;
    v.CaseSensitive = true;
    Renderer.SetSegmentObserver([this](const TSegmentTrace& t) { Segments.push_back(t); });
  }
  void Paint() {
    Source.View.Styles = Styles.get();
    Segments.clear();
    const RECT client = Source.Client();
    Target.SetSize(client.right, client.bottom);
    Renderer.Paint(Target.Canvas());
  }
  // Row Line as one class letter per character, from the segments drawn.
  std::wstring Classes(int Line) const {
    std::wstring out;
    for (const TSegmentTrace& t : Segments)
      if (t.Line == Line) out.append(t.Text.size(), LetterOf(t.Color));
    return out;
  }
  std::vector<std::wstring> Texts(int Line) const {
    std::vector<std::wstring> out;
    for (const TSegmentTrace& t : Segments)
      if (t.Line == Line) out.push_back(t.Text);
    return out;
  }
  // Row Line written in an export mode.
  std::wstring Export(int Line, TDrawMode Mode) {
    Source.View.Styles = Styles.get();
    TStyle style{};
    Renderer.DrawLine(Target.Canvas(), Line, style, Mode, RECT{}, false, false);
    return Renderer.GetExportLine();
  }
  TColor At(int x, int y) const { return Target.GetPixel(x, y) & 0xFFFFFF; }
  int Count(int Col, int Row, int Cols, TColor c) const {
    const int W = Source.View.CellW, H = Source.View.CellH;
    int n = 0;
    for (int y = Row * H; y < (Row + 1) * H; ++y)
      for (int x = 1 + Col * W; x < 1 + (Col + Cols) * W; ++x) n += At(x, y) == c;
    return n;
  }
};

TStyle CommentStart(int Kind) {
  TStyle s{};
  s.Properties.BracketId = -1;
  s.Block.Id = -1;
  s.Properties.SetValue(rowflag::InComment, true);
  s.Properties.CommentStyle = static_cast<int8_t>(Kind);
  return s;
}

TEST(QvMemoRendererSyntax, RowsAreCutIntoTheirClasses) {
  using TTweak = std::function<void(TQvCustomMemoStyles&)>;
  auto nested = [](TQvCustomMemoStyles& s) { s.SetAllowNestedComments(true); };
  auto kindB = [](TQvCustomMemoStyles& s) {
    s.SetCommentStartB(L"(*");
    s.SetCommentEndB(L"*)");
  };
  auto endLine = [](TQvCustomMemoStyles& s) { s.SetCommentEndA_Line(true); };
  auto hashFirst = [](TQvCustomMemoStyles& s) {
    s.SetLineCommentB(L"#");
    s.SetOnlyLineCommentIfFirstCharB(1);
  };
  auto hashColumn1 = [](TQvCustomMemoStyles& s) {
    s.SetLineCommentB(L"#");
    s.SetOnlyLineCommentIfFirstCharB(2);
  };
  auto hashEsc = [](TQvCustomMemoStyles& s) {
    s.SetLineCommentB(L"#");
    s.SetCommentEsc(L"?");
  };
  auto alternatives = [](TQvCustomMemoStyles& s) { s.SetLineCommentA(L"//|--|;;"); };
  auto words = [](TQvCustomMemoStyles& s) { s.SetSymbolWordsA(L" == != "); };
  auto longWords = [](TQvCustomMemoStyles& s) { s.SetSymbolWordsA(L" === !== "); };
  auto verbatim = [](TQvCustomMemoStyles& s) { s.SetVerbatimStringStart(L'$'); };
  auto digitQuote = [](TQvCustomMemoStyles& s) { s.SetStringSymbol(L'2'); };
  auto escapes = [](TQvCustomMemoStyles& s) { s.SetAllowEscapeOutsideString(true); };
  const std::wstring k50(50, L'k'), k51(51, L'k');
  struct TCase {
    const wchar_t* What;
    std::wstring Row;
    std::wstring Expect;
    TTweak Tweak = nullptr;
    int StartComment = 0;  // the row starts inside a block comment of this kind
  } cases[] = {
      {L"keyword, symbols, number", L"int x = 5;", L"KKKTTTYTNY"},
      {L"a word that only contains a keyword is plain", L"integer", L"TTTTTTT"},
      {L"string with an escaped quote", L"x=\"a\\\"b\"+1", L"TYSSSSSSYN"},
      {L"two escapes close the string", L"\"a\\\\\" x", L"SSSSSTT"},
      {L"an open string runs to the row's end", L"x = \"abc", L"TTYTSSSS"},
      {L"char literal", L"c='a';", L"TYQQQY"},
      {L"a digit other than 1 opens no string", L"\"a\"", L"TTT", digitQuote},
      {L"verbatim: the escape does not apply", L"$\"a\\\"+", L"TSSSSY", verbatim},
      {L"50 characters are looked up", k50 + L";", std::wstring(50, L'K') + L"Y"},
      {L"51 characters are not", k51 + L";", std::wstring(51, L'T') + L"Y"},
      {L"5-3: two numbers", L"5-3", L"NNN"},
      {L"1e-5: two numbers", L"1e-5", L"NNNN"},
      {L"a minus alone is a symbol", L"a - b", L"TTYTT"},
      {L"a trailing e is left out", L"1e", L"NT"},
      {L"hexadecimal before a symbol", L"0x1F;", L"HHHHY"},
      {L"hexadecimal glued to a letter is no number", L"0x1Fg", L"TTTTT"},
      {L"block comment between code", L"a /* b */ c", L"TTCCCCCCCTT"},
      {L"a comment opened on the row runs on", L"a /* b", L"TTCCCC"},
      {L"a comment from the row above ends here", L"b */ c", L"CCCCTT", nullptr, 1},
      {L"a comment from above without end", L"b c", L"CCC", nullptr, 1},
      {L"kind A closes, kind B opens", L"/* a */ b (* c *)", L"CCCCCCCTTTCCCCCCC", kindB},
      {L"end delimiter with the rest of the row", L"/* a */ b", L"CCCCCCCCC", endLine},
      {L"nested comments end after the second end", L"/* a /* b */ c */ d", L"CCCCCCCCCCCCCCCCCTT", nested},
      {L"line comment after code", L"x; // n", L"TYTLLLL"},
      {L"the last alternative at the row's end", L"x ;;", L"TTLL", alternatives},
      {L"first non-blank only: after code it is code", L"x # c", L"TTTTT", hashFirst},
      {L"first non-blank only: after blanks", L"  # c", L"TTLLL", hashFirst},
      {L"first column only", L" # c", L"TTTT", hashColumn1},
      {L"first column only, at column 0", L"# c", L"LLL", hashColumn1},
      {L"escape '?': after a letter no comment", L"a#b", L"TTT", hashEsc},
      {L"escape '?': after a blank a comment", L"a #b", L"TTLL", hashEsc},
      {L"comment start inside a string is string", L"\"/*\" x", L"SSSSTT"},
      {L"expression keyword", L"@abc x", L"RRRRTT"},
      {L"symbol word of the first word's length", L"a == b", L"TTWWTT", words},
      {L"a shorter symbol run is plain symbols", L"a == b", L"TTYYTT", longWords},
      {L"the list's later words count too", L"a !== b", L"TTWWWTT", longWords},
      {L"escape outside strings", L"\\\" x", L"TTTT", escapes},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.What, c.What + wcslen(c.What)).c_str());
    TRig r({c.Row});
    if (c.Tweak) c.Tweak(*r.Styles);
    if (c.StartComment) r.Source.Starts = {CommentStart(c.StartComment)};
    r.Paint();
    EXPECT_EQ(r.Classes(0), c.Expect);
  }
}

// A block with the look of class letter Id.
TBlock& AddBlock(TQvCustomMemoStyles& S, const wchar_t* Start, const wchar_t* Stop, wchar_t Id) {
  auto b = std::make_unique<TBlock>();
  b->Name = L"Block";
  b->Start = Start;
  b->Stop = Stop;
  b->Color = ColourOf(Id);
  b->ColorBk = kBack;
  S.GetBlocks().push_back(std::move(b));
  return *S.GetBlocks().back();
}

TStyle InBlockStart(int Id, bool Force) {
  TStyle s{};
  s.Properties.BracketId = -1;
  s.Block.Id = static_cast<int8_t>(Id);
  s.Block.Force = Force;
  return s;
}

TEST(QvMemoRendererSyntax, Blocks) {
  using TTweak = std::function<void(TQvCustomMemoStyles&)>;
  // Block 1: a word block "$"; block 2: forced "<#" .. "#>"; block 3: "<<" .. "**" forced.
  auto standard = [](TQvCustomMemoStyles& s) {
    AddBlock(s, L"$", L"", L'1');
    AddBlock(s, L"<#", L"#>", L'2').ForceColor = true;
    AddBlock(s, L"<<", L"**", L'3').ForceColor = true;
    s.SetBlockEsc(L"\\");
  };
  auto firstOnLine = [](TQvCustomMemoStyles& s) {
    TBlock& b = AddBlock(s, L"#", L"$", L'1');
    b.FirstOnLine = b.LineBlock = true;
  };
  auto forcedLine = [](TQvCustomMemoStyles& s) {
    TBlock& b = AddBlock(s, L"#", L"$", L'1');
    b.LineBlock = b.ForceColor = true;
    s.SetBlockEsc(L"\\");
  };
  auto onlyAfter = [](TQvCustomMemoStyles& s) { AddBlock(s, L"@", L"", L'1').OnlyAfter = L"="; };
  auto pattern = [](TQvCustomMemoStyles& s) {
    TBlock& b = AddBlock(s, L"%[a-z]+%", L"%end%", L'2');
    b.Name = L"#Pattern";
    b.ForceColor = true;
  };
  auto badPattern = [](TQvCustomMemoStyles& s) {
    TBlock& b = AddBlock(s, L"([", L"]", L'2');
    b.Name = L"#Broken";
  };
  struct TCase {
    const wchar_t* What;
    std::wstring Row;
    std::wstring Expect;
    TTweak Tweak;
    int StartBlock = 0;  // the row starts inside this forced block
  } cases[] = {
      {L"a word block covers one word", L"$ab_1 x", L"11111TT", standard},
      {L"a forced block with its stop on the row", L"a <# b #> c", L"TT2222222TT", standard},
      {L"the escape before a start opens nothing", L"x\\$a", L"TTTT", standard},
      {L"a forced block without stop takes the row", L"a <# b c", L"TT222222", standard},
      {L"the row after goes on up to the stop", L"b #> c", L"2222TT", standard, 2},
      {L"three stop characters end with the last two", L"<< a*** b", L"3333333TT", standard},
      {L"a forced line block ends with the row, also after its escape", L"#a\\b", L"1111", forcedLine},
      {L"first on the line after blanks", L"  #x", L"TT11", firstOnLine},
      {L"first on the line: not after code", L"a #x", L"TTTT", firstOnLine},
      {L"only after '=' (blanks between)", L"x = @ab", L"TTYT111", onlyAfter},
      {L"only after: never at the row's start", L"@ab", L"TTT", onlyAfter},
      {L"expression delimiters", L"%if% a %end% b", L"222222222222TT", pattern},
      {L"a broken expression matches nothing", L"([a] int", L"YYTYTKKK", badPattern},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.What, c.What + wcslen(c.What)).c_str());
    TRig r({c.Row});
    c.Tweak(*r.Styles);
    if (c.StartBlock) r.Source.Starts = {InBlockStart(c.StartBlock, true)};
    r.Paint();
    EXPECT_EQ(r.Classes(0), c.Expect);
  }
}

// A bold class draws with its weight: 0 and 700 are the font's bold, a light weight whose
// face is not installed falls back to the normal font, a heavy one to bold. The font here has
// no weight variants, so each weight draws exactly like one of the two.
TEST(QvMemoRendererSyntax, BoldClassesDrawWithTheirWeight) {
  auto inkOf = [](TFontStyles Style, int Boldness) {
    TRig r({L"int int int"});
    TKeyWord& k = *r.Styles->GetKeyWords()[0];
    k.Style = Style;
    k.Boldness = Boldness;
    r.Paint();
    return r.Count(0, 0, 11, ColourOf(L'K'));
  };
  const auto bold = static_cast<TFontStyles>(TFontStyle::fsBold);
  const int normal = inkOf(0, 0), heavy = inkOf(bold, 0);
  ASSERT_GT(heavy, normal);
  const struct {
    int Boldness;
    bool Bold;
  } cases[] = {{700, true}, {900, true}, {600, true}, {100, false}, {300, false}, {400, false}, {500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Boldness);
    EXPECT_EQ(inkOf(bold, c.Boldness), c.Bold ? heavy : normal);
  }
  // Without bold the weight is not looked at.
  EXPECT_EQ(inkOf(0, 900), normal);
}

// A row's plain text is drawn look by look, not segment by segment. The picture must stay the
// one of drawing every segment where it stands, one after the other, in its colour and font
// style: the same pixels, also where a look comes back after others, where italic glyphs reach
// into their neighbours' cells, and around text that cannot be gathered.
TEST(QvMemoRendererSyntax, ARowDrawnLookByLookIsTheRowDrawnSegmentBySegment) {
  const auto italic = static_cast<TFontStyles>(TFontStyle::fsItalic);
  const auto bold = static_cast<TFontStyles>(TFontStyle::fsBold);
  const auto underline = static_cast<TFontStyles>(TFontStyle::fsUnderline);
  struct TCase {
    const char* What;
    std::wstring Row;
    TFontStyles Keyword = 0, Symbol = 0, Comment = 0;
  } cases[] = {
      {"plain classes", L"int value = compute(alpha, beta) + 42; // note"},
      {"looks coming back without blanks between", L"a+b-c*d/e=(f)[g]{h};x"},
      {"italic keywords between symbols", L"(int(while)int)+int;", italic},
      {"bold keywords, italic symbols", L"int*int/while-return", bold, italic},
      {"bold italic keywords inside brackets", L"(int)[while]{return}", bold | italic},
      {"an underlined keyword between gathered text", L"x int y int z", underline},
      {"strings, chars, numbers and an italic comment", L"x=\"s t\"+'q'*0x1F/* c */-5;", 0, 0, italic},
      {"Latin-1 beside Greek, which is drawn at once", L"\u00E9t\u00E9 = \u03A9\u03B1 + \u00FC; // \u00E0", 0, 0,
       italic},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRig r({c.Row});
    r.Styles->GetKeyWords()[0]->Style = c.Keyword;
    r.Styles->GetSymbolsStyle().SetStyle(c.Symbol);
    r.Styles->GetCommentStyle().SetStyle(c.Comment);
    r.Paint();
    const RECT client = r.Source.Client();
    TBitmap expected;
    expected.SetSize(client.right, client.bottom);
    TCanvas& e = expected.Canvas();
    SetTextFont(e);
    e.Brush().SetColor(kBack);
    e.FillRect(client);
    e.Brush().SetStyle(TBrushStyle::bsClear);
    int x = 1, tab = r.Source.View.TabInt;  // text column 0 starts one pixel into the row
    for (const TSegmentTrace& t : r.Segments) {
      ASSERT_EQ(t.Back, kBack);
      e.Font().SetStyle(t.Style);
      e.Font().SetColor(t.Color);
      x += LOWORD(TabbedTextOutW(e.Lock(), x, 0, t.Text.data(), static_cast<int>(t.Text.size()), 1, &tab, 1));
    }
    int differ = 0, firstX = -1;
    for (int y = 0; y < r.Source.View.CellH; ++y)
      for (int px = 0; px < client.right; ++px)
        if (r.At(px, y) != (expected.GetPixel(px, y) & 0xFFFFFF)) {
          if (differ++ == 0) firstX = px;
        }
    EXPECT_EQ(differ, 0) << "first at x " << firstX;
  }
}

// Rows mixing Latin with scripts the script engine shapes (CJK, Arabic, Hebrew, a combining
// mark, a tab inside a shaped segment), with the syntax's segments and as one plain segment
// per row. Shaped segments drawn once may be copied in again at the next frames, plain ones
// are gathered by look: frame after frame the picture must stay the one a renderer that has
// kept nothing draws, segment by segment, for the same view. Frames repeat unchanged, then the
// colours change, the view scrolls sideways, a selection comes and goes and a row's text
// changes under the same column.
TEST(QvMemoRendererSyntax, MixedScriptRowsDrawnLookByLookAreTheRowsDrawnSegmentBySegment) {
  const std::vector<std::wstring> rows = {
      L"text \u4E2D\u6587\u5B57\u7B26 \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 more",
      L"int x = (\u05D0\u05D1 + 42); // caf\u00E9 \u03A9\u03BC\u03AD\u03B3\u03B1",
      L"a\t\u05E9\u05DC\u05D5\u05DD\tb x\u0301y \u4E2D;",
      L"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 = \"\u4E2D\u6587\" + 0x1F;",
  };
  using TChange = std::function<void(TRig&)>;
  const struct TStep {
    const char* What;
    TChange Change;
  } steps[] = {
      {"unchanged", [](TRig&) {}},
      {"unchanged again", [](TRig&) {}},
      {"a new text colour",
       [](TRig& r) {
         r.Styles->SetTextColor(0x7F3F00);
         r.Source.View.FontColor = 0x7F3F00;
       }},
      {"scrolled sideways", [](TRig& r) { r.Source.View.LeftCol = 3; }},
      {"a selection over shaped text",
       [](TRig& r) {
         TMemoPaintView& v = r.Source.View;
         v.HasSelection = true;
         v.SelStartX = 7, v.SelStartY = 0, v.SelEndX = 16, v.SelEndY = 0;
       }},
      {"the selection gone",
       [](TRig& r) {
         TMemoPaintView& v = r.Source.View;
         v.HasSelection = false;
         v.SelStartX = v.SelEndX = 0;
       }},
      {"a row's text changed",
       [](TRig& r) { r.Source.Rows[0] = L"text \u4E2D\u6587 \u0645\u0631\u062D\u0628\u0627 more"; }},
  };
  for (const bool syntax : {true, false}) {
    SCOPED_TRACE(syntax ? "segments of the syntax" : "one segment per row");
    TRig kept(rows);
    kept.Source.View.SyntaxColours = syntax;
    kept.Paint();
    std::vector<const TStep*> done;
    for (const TStep& step : steps) {
      SCOPED_TRACE(step.What);
      step.Change(kept);
      done.push_back(&step);
      kept.Paint();
      kept.Paint();
      // The same view painted by a fresh renderer: its second frame draws every segment anew.
      TRig fresh(rows);
      fresh.Source.View.SyntaxColours = syntax;
      for (const TStep* s : done) s->Change(fresh);
      fresh.Paint();
      fresh.Paint();
      const RECT client = kept.Source.Client();
      const int H = kept.Source.View.CellH;
      for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        int differ = 0, firstX = -1;
        for (int y = row * H; y < (row + 1) * H; ++y)
          for (int x = 0; x < client.right; ++x)
            if (kept.At(x, y) != fresh.At(x, y) && differ++ == 0) firstX = x;
        EXPECT_EQ(differ, 0) << "row " << row << ", first at x " << firstX;
      }
    }
  }
}

TEST(QvMemoRendererSyntax, SegmentBoundaries) {
  struct TCase {
    std::wstring Row;
    std::vector<std::wstring> Segments;
  } cases[] = {
      // Symbol characters go out as one run; a bracket ends it and stands alone.
      {L"a+=(b);", {L"a", L"+=", L"(", L"b", L")", L";"}},
      {L"5-3", {L"5-", L"3"}},
      {L"1e-5", {L"1e-", L"5"}},
      // Runs beyond Latin keep their blanks and digits with them.
      {L"\u0416\u0416 1 \u0416;", {L"\u0416\u0416 1 \u0416", L";"}},
  };
  for (const TCase& c : cases) {
    TRig r({c.Row});
    r.Paint();
    EXPECT_EQ(r.Texts(0), c.Segments);
  }
}

TEST(QvMemoRendererSyntax, DocumentationTags) {
  TRig r({L"/** @param {int} count the */"});
  TQvCustomMemoStyles& s = *r.Styles;
  s.SetCommentDocA(L"/**");
  for (int k = 2; k < 5; ++k) {
    auto g = std::make_unique<TKeyWord>();
    g->Name = L"Group" + std::to_wstring(k);
    g->Color = k == 4 ? ColourOf(L'D') : k == 3 ? ColourOf(L'H') : ColourOf(L'N');
    g->ColorBk = kBack;
    s.GetKeyWords().push_back(std::move(g));
  }
  auto tags = std::make_unique<TKeyWord>();
  tags->Name = L"?!DocTags";
  tags->KeyWords.Add(L"@param={} *");
  s.GetKeyWords().push_back(std::move(tags));
  r.Paint();
  // The tag in group 4, the braced type in group 3, the parameter word in group 2.
  EXPECT_EQ(r.Classes(0), L"CCCCDDDDDDCHHHHHCNNNNNCCCCCCC");
}

TEST(QvMemoRendererSyntax, ABadExpressionIsReportedAndDrawingGoesOn) {
  TRig r({L"@abc int", L"int @x"});
  r.Styles->GetKeyWords()[1]->sRegEx = L"(@[a-z";
  r.Paint();
  EXPECT_EQ(r.Classes(0), L"TTTTTKKK");
  EXPECT_EQ(r.Classes(1), L"KKKTTT");
  ASSERT_FALSE(r.Source.Trace.empty());
  EXPECT_EQ(r.Source.Trace[0].rfind(L"GetUpStyleFromThread.DrawKeyword() - ", 0), 0u);
}

TEST(QvMemoRendererSyntax, ARunawayExpressionIsNoMatch) {
  TRig r({std::wstring(30, L'a') + L"!"});
  r.Styles->GetKeyWords()[1]->sRegEx = L"(a+)+$";
  r.Paint();
  EXPECT_EQ(r.Classes(0), std::wstring(30, L'T') + L"Y");
}

TEST(QvMemoRendererSyntax, BracketLevelsTakeTheirColours) {
  // From level 0: the outer parenthesis k = 1, the inner k = 2, a square bracket at level 1 k = 3.
  TRig r({L"((a)[b])"});
  r.Source.View.MultiColorBraces = true;
  r.Paint();
  const TColor k1 = RGB(255, 140, 0), k2 = RGB(0, 191, 255), k3 = RGB(34, 139, 34);
  struct TCase {
    int Col;
    TColor Colour;
  } cases[] = {{0, k1}, {1, k2}, {3, k2}, {4, k3}, {6, k3}, {7, k1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Col);
    EXPECT_GT(r.Count(c.Col, 0, 1, c.Colour), 0);
  }
  // A row that starts at level 1 (from the row above) colours its first parenthesis k = 2.
  TRig nested({L"(x)"});
  nested.Source.View.MultiColorBraces = true;
  TStyle start{};
  start.Properties.BracketId = -1;
  start.Block.Id = -1;
  start.Properties.Brace1Level = 1;
  nested.Source.Starts = {start};
  nested.Paint();
  EXPECT_GT(nested.Count(0, 0, 1, k2), 0);
}

TEST(QvMemoRendererSyntax, HighlightedBraces) {
  const TColor hiBack = 0xC08040, hiText = 0xFFFFFF, errBack = 0x0000FF, errText = 0x00FFFF;
  struct TCase {
    const char* What;
    int LeftX, RightX;
    bool Rectangle;
    TColor Back, Text;
  } cases[] = {
      {"matched pair", 1, 5, false, hiBack, hiText},
      {"unmatched brace uses the error colours", 1, -1, false, errBack, errText},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRig r({L"(abc) x"});
    r.Styles->SetBraceHighlightColor(hiBack);
    r.Styles->SetBraceHighlightTextColor(hiText);
    r.Styles->SetBraceHighlightColorE(errBack);
    r.Styles->SetBraceHighlightTextColorE(errText);
    TMemoPaintView& v = r.Source.View;
    v.LeftBraceX = c.LeftX, v.LeftBraceY = 0;
    v.RightBraceX = c.RightX, v.RightBraceY = c.RightX < 0 ? -1 : 0;
    r.Paint();
    EXPECT_GT(r.Count(0, 0, 1, c.Back), 0);
    EXPECT_GT(r.Count(0, 0, 1, c.Text), 0);
    EXPECT_EQ(r.Count(2, 0, 1, c.Back), 0);
  }
  // With the rectangle the brace keeps its symbol colour, gets a frame and no fill.
  TRig r({L"(abc) x"});
  r.Styles->SetBraceHighlightColor(hiBack);
  r.Styles->SetBraceHighlightTextColor(0x00C0C0);
  r.Source.View.BraceHighlightRectangle = true;
  r.Source.View.LeftBraceX = 1, r.Source.View.LeftBraceY = 0;
  r.Source.View.RightBraceX = 5, r.Source.View.RightBraceY = 0;
  r.Paint();
  EXPECT_EQ(r.Count(0, 0, 1, hiBack), 0);
  EXPECT_GT(r.Count(0, 0, 1, ColourOf(L'Y')), 0);
  EXPECT_GT(r.Count(0, 0, 1, 0x00C0C0), 0);
}

TEST(QvMemoRendererSyntax, HostileRowsDoNotCrash) {
  std::wstring longRow;
  for (int i = 0; i < 16384; ++i) longRow += L"a\"/*<'\\\t 0x1-e@(["[i % 17];
  const std::wstring rows[] = {
      longRow,
      std::wstring(L"\xD800x\xDC00 \"\x01\x02/*"),
      std::wstring(L"<<<<<<<<<<<<<<<<<"),
      std::wstring(L"\"unterminated \\"),
      std::wstring(L"/* open"),
      std::wstring(L"0x"),
      std::wstring(L"-"),
      std::wstring(L"."),
  };
  for (const std::wstring& row : rows) {
    TRig r({row});
    r.Styles->GetKeyWords()[1]->sRegEx = L"(a|aa)+(";
    r.Styles->SetAllowNestedComments(true);
    r.Styles->SetAllowEscapeOutsideString(true);
    r.Paint();
    // What is drawn is the row's own text, in order, up to the right edge.
    std::wstring drawn;
    for (const TSegmentTrace& t : r.Segments) drawn += t.Text;
    EXPECT_EQ(row.compare(0, drawn.size(), drawn), 0);
    EXPECT_FALSE(drawn.empty());
  }
}

TEST(QvMemoRendererSyntax, ColourValuesFound) {
  auto names = [](const std::wstring& N) { return N == L"red" ? std::wstring(L"#FF0000") : std::wstring(); };
  // Syntax states along a row as the tokenizer records them: each from its column on.
  auto state = [](int Cx, bool Tag, bool Block) {
    TLineStyle s;
    s.cx = Cx;
    s.inTag = Tag;
    s.inBlock = Block;
    return s;
  };
  const std::vector<TLineStyle> inBlock = {state(2, false, true)}, outside = {state(2, false, false)};
  // "<font color=red> red" with the tag from column 0 to 15.
  const std::vector<TLineStyle> tag = {state(0, true, false), state(16, false, false)};
  struct TCase {
    const char* What;
    std::wstring Row;
    int Mode;
    std::vector<TColourValue> Want;  // Start, End, Rgb, Alpha
    std::vector<TLineStyle> States = {};
  } cases[] = {
      {"three digits after a colon, doubled", L"a { color: #abc; }", 1, {{11, 15, RGB(170, 187, 204), -1}}},
      {"no delimiter before '#'", L"a { color:x#abc; }", 1, {}},
      {"eight digits carry alpha", L"b: #11223380", 1, {{3, 12, RGB(0x11, 0x22, 0x33), 0x80}}},
      {"rgba with alpha", L"x = rgba(255, 0, 0, 0.5)", 0, {{4, 24, RGB(255, 0, 0), 128}}},
      {"hsl dark green", L"hsl(120, 100%, 25%)", 0, {{0, 19, RGB(0, 128, 0), -1}}},
      {"hsl with the hue alone is white", L"hsl(120)", 0, {{0, 8, RGB(255, 255, 255), -1}}},
      {"hsv red", L"hsv(0, 100, 100)", 0, {{0, 16, RGB(255, 0, 0), -1}}},
      {"a channel above 255 is no colour", L"rgb(300, 0, 0)", 0, {}},
      {"JScript: after a double quote", L"c = \"#fff\"", 3, {{5, 9, RGB(255, 255, 255), -1}}},
      {"JScript: not between single quotes", L"c = '#fff'", 3, {}},
      {"python: after a single quote", L"c = '#fff'", 4, {{5, 9, RGB(255, 255, 255), -1}}},
      {"a name after a colon", L"p { color: red; }", 1, {{11, 14, RGB(255, 0, 0), -1}}},
      {"a name after '-' is none", L"p { color: x-red; }", 1, {}},
      {"no hex form in mode 0", L"x: #abc", 0, {}},
      {"a row of 513 characters gets none", L"rgb(1,2,3)" + std::wstring(503, L' '), 0, {}},
      {"style sheet: no colon inside a block, '#' anywhere", L"  #abc, #def;", 1,
       {{2, 6, RGB(170, 187, 204), -1}, {8, 12, RGB(221, 238, 255), -1}}, inBlock},
      {"style sheet: no colon outside a block", L"  #abc;", 1, {}, outside},
      {"style sheet: inside a block '#' still needs a delimiter", L"  x#abc;", 1, {}, inBlock},
      {"style sheet: inside a block names still need a colon", L"  red;", 1, {}, inBlock},
      {"page: a name inside a tag", L"<font color=red> red", 2, {{12, 15, RGB(255, 0, 0), -1}}, tag},
      {"page: words outside tags and blocks are passed over", L"<font color=red> red", 2, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto stateAt = [&](int Col) {
      TLineStyle in;
      for (const TLineStyle& s : c.States)
        if (s.cx <= Col) in = s;
      return in;
    };
    const auto got = FindRowColourValues(c.Row, c.Mode, names, stateAt);
    ASSERT_EQ(got.size(), c.Want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Start, c.Want[i].Start);
      EXPECT_EQ(got[i].End, c.Want[i].End);
      EXPECT_EQ(got[i].Rgb, c.Want[i].Rgb);
      EXPECT_EQ(got[i].Alpha, c.Want[i].Alpha);
    }
  }
  EXPECT_EQ(TMemoRenderer::ColourScanMode(L"CSS", true), 1);
  EXPECT_EQ(TMemoRenderer::ColourScanMode(L"css", false), 0);
}

TEST(QvMemoRendererSyntax, SwatchFillAndContrastingText) {
  // A dark value gets white text, a light one black text, each on its own fill.
  TRig r({L"x = rgb(0,0,128) + rgb(255,255,0)", L"y = rgb(0,0,128)"});
  r.Source.View.HighlightColorValues = true;
  r.Source.View.SelStartX = 0, r.Source.View.SelStartY = 1, r.Source.View.SelEndX = 6, r.Source.View.SelEndY = 1;
  r.Source.View.HasSelection = true;
  r.Paint();
  EXPECT_GT(r.Count(5, 0, 10, RGB(0, 0, 128)), r.Source.View.CellW * r.Source.View.CellH);
  EXPECT_GT(r.Count(5, 0, 10, RGB(255, 255, 255)), 0);
  EXPECT_GT(r.Count(20, 0, 12, RGB(255, 255, 0)), r.Source.View.CellW * r.Source.View.CellH);
  EXPECT_GT(r.Count(20, 0, 12, RGB(0, 0, 0)), 0);
  // A value the selection reaches into keeps its plain look.
  EXPECT_EQ(r.Count(5, 1, 10, RGB(0, 0, 128)), 0);
}

// A column block hides the swatches of the values it covers on each of its rows and only
// those: values left or right of its columns, on its middle rows too, keep theirs.
TEST(QvMemoRendererSyntax, SwatchesBesideAColumnBlock) {
  constexpr TColor kNavy = RGB(0, 0, 128);
  const std::wstring row = L"rgb(0,0,128) rgb(0,0,128)";
  TRig r({row, row, row});
  TMemoPaintView& v = r.Source.View;
  v.HighlightColorValues = true;
  v.ColumnMode = v.HasSelection = true;
  // Columns 13..17 of rows 0..2: the second value of each row.
  // A block is the same visual columns on every row; the editor hands them over with its ends.
  v.SelStartX = 13, v.SelStartY = 0, v.SelEndX = 17, v.SelEndY = 2;
  v.VisualSelStartX = 13, v.VisualSelEndX = 17;
  r.Paint();
  const int cell = v.CellW * v.CellH;
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    EXPECT_GT(r.Count(0, line, 12, kNavy), cell);  // left of the block
    EXPECT_LT(r.Count(13, line, 12, kNavy), cell);  // under it
  }
}

using printfixture::Expanded;
using printfixture::FromHtml;
using printfixture::FromRtf;

TEST(QvMemoRendererSyntax, HtmlSegments) {
  struct TCase {
    const char* What;
    std::wstring Row;
    std::wstring Html;
  } cases[] = {
      {"a keyword in its colour, blanks without a span", L"int  ", L"<span style=\"color: #0000FF;\">int</span>  "},
      {"'<' and '&' escaped, '&' first", L"a<b&c",
       L"<span style=\"color: #000000;\">a</span><span style=\"color: #606060;\">&lt;</span>"
       L"<span style=\"color: #000000;\">b</span><span style=\"color: #606060;\">&amp;</span>"
       L"<span style=\"color: #000000;\">c</span>"},
      {"a background of its own", L"/*x*/",
       L"<span style=\"background-color: #EEEEEE;color: #008000;\">/*x*/</span>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRig r({c.Row});
    r.Styles->GetCommentStyle().SetBkColor(0xEEEEEE);
    EXPECT_EQ(r.Export(0, dmHTML), c.Html);
  }
  // A bold keyword of group 0 behind one block and no tag groups: entry 12 + 1 + 0.
  TRig r({L"int"});
  r.Styles->GetKeyWords()[0]->Style = static_cast<TFontStyles>(TFontStyle::fsBold);
  AddBlock(*r.Styles, L"<#", L"#>", L'2');
  EXPECT_EQ(r.Export(0, dmRTF), L"\\cf13 \\b \\uc1\\u105?\\uc1\\u110?\\uc1\\u116?\\b0 ");
  const std::vector<TColor> table = TMemoRenderer::RtfColourTable(*r.Styles, 0x0000FF);
  ASSERT_EQ(table.size(), 10u + 1 + 0 + 2);
  EXPECT_EQ(table[13 - 2], ColourOf(L'K'));
}

TEST(QvMemoRendererSyntax, ExportedRowsReadBackAsTheirText) {
  std::vector<std::wstring> rows = {
      L"int main(void) {\treturn 0x1F + 5-3; } // done & <b>",
      L"\"open string \\\" <<<< &&& >>>",
      L"/* open comment <tag attr=\"v\"> & more",
      std::wstring(L"\xD800 lone \xDC00 surrogates \x01\x02\x1F controls\t\ttabs"),
  };
  std::wstring big;
  for (int i = 0; i < 16384; ++i) big += L"a<&\"/*'\\\t 0x1-e@([;\x01\xD800"[i % 19];
  rows.push_back(big);
  unsigned seed = 12345;
  for (int k = 0; k < 20; ++k) {
    std::wstring row;
    const int n = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 200;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245 + 12345;
      row += static_cast<wchar_t>(1 + (seed >> 16) % 0xFFFE);
    }
    rows.push_back(row);
  }
  TRig r(rows);
  r.Styles->GetKeyWords()[1]->sRegEx = L"(a|aa)+(";
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const std::wstring want = Expanded(rows[i], r.Source.View.TabSize);
    EXPECT_EQ(FromHtml(r.Export(static_cast<int>(i), dmHTML)), want);
    EXPECT_EQ(FromRtf(r.Export(static_cast<int>(i), dmRTF)), want);
  }
}

TEST(QvMemoRendererSyntax, FramedHtmlRowsAreWellFormed) {
  if (GetFileAttributesW(printfixture::kXmllint) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "xmllint is not installed";
  TRig r({L"int x = a < b && c > d; // <!-- ]]> -->", L"\"<script>&amp;\" /* & */", L"plain"});
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><pre>";
  for (int i = 0; i < 3; ++i) doc += printfixture::Utf8(r.Export(i, dmHTML)) + "\n";
  doc += "</pre></body></html>\n";
  std::string errors;
  const std::string code = printfixture::RunXmllint(doc, errors);
  ASSERT_FALSE(code.empty()) << "xmllint did not report";
  EXPECT_EQ(code, "0") << "xmllint --noout rejected the framed rows: " << errors;
}


// A page: tags in two groups, attribute names and values, entities as keyword group 0, HTML
// comments; its scripts in the C-like set, style sheets in a small CSS set, PHP and hyperscript
// in C-like sets of their own.
std::shared_ptr<TQvCustomMemoStyles> HtmlLike() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"HTML");
  s->SetCommentStartA(L"<!--");
  s->SetCommentEndA(L"-->");
  s->SetStringSymbol(L'1');
  s->SetCharSymbol(L'\'');
  s->SetSymbols(L"<>=/");
  s->SetTextColor(ColourOf(L'T'));
  s->SetTextColorBK(kBack);
  s->SetTagColor(ColourOf(L'Y'));
  auto set = [](TCharStyle& e, wchar_t l) {
    e.SetTextColor(ColourOf(l));
    e.SetBkColor(kBack);
    e.SetStyle(0);
  };
  set(s->GetCommentStyle(), L'C');
  set(s->GetAttributeName(), L'A');
  set(s->GetAttributeValue(), L'V');
  set(s->GetStringStyle(), L'V');
  auto entities = std::make_unique<TKeyWord>();
  entities->Name = L"Entities";
  entities->Color = ColourOf(L'E');
  entities->ColorBk = kBack;
  s->GetKeyWords().push_back(std::move(entities));
  auto tags = [&](std::initializer_list<const wchar_t*> Names, wchar_t Letter) {
    auto t = std::make_unique<TKeyWord>();
    t->Name = L"Tags";
    for (const wchar_t* n : Names) t->KeyWords.Add(n);
    t->Color = ColourOf(Letter);
    t->ColorBk = kBack;
    s->GetTags().push_back(std::move(t));
  };
  tags({L"p", L"b", L"div", L"script", L"style", L"svg"}, L'G');
  tags({L"h1", L"span"}, L'J');
  return s;
}

std::shared_ptr<TQvCustomMemoStyles> CssLike() {
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"CSS");
  s->SetSymbols(L"{}:;");
  s->SetTextColor(ColourOf(L'T'));
  s->SetTextColorBK(kBack);
  s->GetSymbolsStyle().SetTextColor(ColourOf(L'Y'));
  s->GetSymbolsStyle().SetBkColor(kBack);
  auto words = std::make_unique<TKeyWord>();
  words->Name = L"Properties";
  words->KeyWords.Add(L"color");
  words->Color = ColourOf(L'X');
  words->ColorBk = kBack;
  s->GetKeyWords().push_back(std::move(words));
  return s;
}

struct TPage {
  std::shared_ptr<TQvCustomMemoStyles> Js = CLike(), Css = CssLike(), Php = CLike(), Hyper = CLike();
  TRig Rig;
  explicit TPage(std::vector<std::wstring> Rows) : Rig(std::move(Rows)) {
    Rig.Styles = HtmlLike();
    Php->SetSyntaxName(L"PHP");
    Php->SetTagColor(ColourOf(L'P'));
    Hyper->SetSyntaxName(L"hyperscript");
    TSyntaxSource& src = Rig.Source;
    src.View.Html = src.View.HtmlMultiSyntax = true;
    src.View.CaseSensitive = false;
    src.Languages = {{scHtml, Rig.Styles.get()}, {scJS, Js.get()},     {scCSS, Css.get()},
                     {scPHP, Php.get()},        {scHyperscript, Hyper.get()}};
  }
};

TStyle InScriptOf(TScriptType Type) {
  TStyle s{};
  s.Clear(false);
  s.Properties.CachedBracketId = -1;
  s.Properties.SetValue(rowflag::InScript, true);
  s.Properties.ScriptType = Type;
  s.Properties.ScriptTypeOld = scHtml;
  return s;
}

TEST(QvMemoRendererSyntax, PagesAndTheirEmbeddedLanguages) {
  const std::wstring G7(7, L'G'), G8(8, L'G');
  struct TCase {
    const char* What;
    std::wstring Row;
    std::wstring Expect;
    TScriptType StartsIn = scNone;  // the row starts inside this language's region
  } cases[] = {
      {"tag, attribute, value, entity, closing tag", L"<p class=\"x\">a &amp; b</p>",
       L"GG" L"AAAAAAA" L"VVV" L"G" L"TT" L"EEEEE" L"TT" L"GGG" L"G"},
      {"a name in no tag group is plain text", L"<q>x</q>", L"TTTTTTTT"},
      {"tag names ignore case; the second group", L"<H1>t</h1>", L"JJJJTJJJJJ"},
      {"an '&' before a blank starts no entity: the rest up to the tag is plain", L"a & b &amp;<b>",
       L"TTTTTTTTTTTGGG"},
      {"an HTML comment", L"<!-- a -->b", L"CCCCCCCCCCT"},
      {"a script: the tag's attributes, then the language's own classes up to its closing tag",
       L"<script type=\"t\">int x; // c</script>",
       G7 + L"AAAAAA" L"VVV" L"G" L"KKK" L"TTYT" L"LLLL" + G8 + L"G"},
      {"inside a script an ordinary closing tag is no tag", L"a</b>; </script>", L"TYYTYYT" + G8 + L"G", scJS},
      {"a style sheet", L"<style>a { color: red; }</style>",
       L"GGGGGG" L"G" L"TTYT" L"XXXXX" L"YT" L"TTT" L"YTY" L"GGGGGGG" L"G"},
      {"PHP delimiters in the PHP set's delimiter colour", L"<p><?php $a ?></p>",
       L"GGG" L"PPPPP" L"TTTT" L"PP" L"GGGG"},
      {"a script tag whose attributes run on to the next row", L"<script type=\"t", G7 + L"AAAAAA" L"VV"},
      {"a hyperscript attribute", L"<b _=\"int x\">t</b>", L"GG" L"AAA" L"T" L"KKKTT" L"T" L"G" L"T" L"GGGG"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TPage page({c.Row});
    if (c.StartsIn != scNone) page.Rig.Source.Starts = {InScriptOf(c.StartsIn)};
    page.Rig.Paint();
    EXPECT_EQ(page.Rig.Classes(0), c.Expect);
    // Every character drawn once, in order.
    std::wstring drawn;
    for (const auto& t : page.Rig.Texts(0)) drawn += t;
    EXPECT_EQ(drawn, c.Row);
  }
}

// With syntax in strings allowed, "<?" inside a string opens PHP there and the string goes on
// after "?>"; a PHP string in double quotes shows its "$" variables in the "$" block's colour.
// Without the setting both stay string text.
TEST(QvMemoRendererSyntax, SyntaxInsideStrings) {
  const std::wstring G8(8, L'G');
  struct TCase {
    const char* What;
    std::wstring Row;
    bool Allowed;
    std::wstring Expect;
    TScriptType StartsIn = scNone;
  } cases[] = {
      {"PHP inside a script's string", L"<script>x=\"<?php int ?>\";</script>", true,
       G8 + L"TY" L"S" L"PPPPP" L"TKKKT" L"PP" L"S" L"Y" + G8 + L"G"},
      {"the same string without the setting", L"<script>x=\"<?php int ?>\";</script>", false,
       G8 + L"TY" L"SSSSSSSSSSSSSS" L"Y" + G8 + L"G"},
      {"text of the string before the delimiter", L"x=\"a <? int ?>\";", true,
       L"TY" L"S" L"SS" L"PP" L"TKKKT" L"PP" L"S" L"Y", scJS},
      {"a string that closes before the delimiter is an ordinary one", L"x=\"a\"+\"<? int ?>\";", true,
       L"TY" L"SSS" L"Y" L"S" L"PP" L"TKKKT" L"PP" L"S" L"Y", scJS},
      {"PHP variables in a double-quoted string", L"x = \"a $b \\$c\";", true,
       L"TTYT" L"S" L"SS" L"11" L"SSSS" L"S" L"Y", scPHP},
      {"PHP variables without the setting", L"x = \"a $b\";", false, L"TTYT" L"SSSSSS" L"Y", scPHP},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TPage page({c.Row});
    AddBlock(*page.Php, L"$", L"", L'1');
    page.Rig.Source.SyntaxInStrings = c.Allowed;
    if (c.StartsIn != scNone) page.Rig.Source.Starts = {InScriptOf(c.StartsIn)};
    page.Rig.Paint();
    EXPECT_EQ(page.Rig.Classes(0), c.Expect);
    std::wstring drawn;
    for (const auto& t : page.Rig.Texts(0)) drawn += t;
    EXPECT_EQ(drawn, c.Row);
  }
}

TEST(QvMemoRendererSyntax, HostilePageRowsAreDrawnWhole) {
  // Script tags inside script tags' attributes thousands deep, an endless attribute value, lone
  // delimiters: every character is drawn (or exported) once, in order.
  std::wstring nested;
  for (int i = 0; i < 8000; ++i) nested += L"<script";
  const std::wstring rows[] = {
      nested,
      L"<b a=\"" + std::wstring(16000, L'x'),
      L"<?php <% ?> %> <?= <?php",
      L"</script></style></svg><svg><style>x{}</style></svg>&;&&amp<",
  };
  for (const std::wstring& row : rows) {
    TPage page({row});
    page.Rig.Paint();
    std::wstring drawn;
    for (const auto& t : page.Rig.Texts(0)) drawn += t;
    EXPECT_EQ(drawn, row.substr(0, drawn.size()));
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(FromHtml(page.Rig.Export(0, dmHTML)), row);
  }
}

TEST(QvMemoRendererSyntax, APageExportsItsScriptsInTheirLanguagesColours) {
  TPage page({L"<script>int x;</script>"});
  const std::wstring html = page.Rig.Export(0, dmHTML);
  EXPECT_EQ(FromHtml(html), L"<script>int x;</script>");
  // "int" is a keyword of the script's set, "script" a tag of the page's.
  EXPECT_NE(html.find(L"color: #0000FF;\">int</span>"), std::wstring::npos) << testing::PrintToString(html);
  EXPECT_NE(html.find(L"color: #808000;\">&lt;script</span>"), std::wstring::npos) << testing::PrintToString(html);
}

// The highlighted tag pair: the names (with the start tag's "<" and ">") in the first colour,
// the rest of the start tag in the second, over any class; the content keeps the row's colour.
TEST(QvMemoRendererSyntax, TheHighlightedTagPairTakesItsColours) {
  constexpr TColor kName = 0xFFB9DC, kInside = 0xCCFFCC;
  TPage page({L"<div class=\"a\">x</div>", L"<p", L" id=\"b\"", L">y</p>"});
  TMemoPaintView& v = page.Rig.Source.View;
  v.InTagHighlightColor = kName;
  v.InTagHighlightColor2 = kInside;
  auto backs = [&](int Line) {
    std::wstring out;
    for (const TSegmentTrace& t : page.Rig.Segments)
      if (t.Line == Line) out.append(t.Text.size(), t.Back == kName ? L'N' : t.Back == kInside ? L'I' : L'.');
    return out;
  };
  // One row: "<div" named, the attribute inside, ">" named, the content plain, "</div>" named.
  v.TagStartY = 0, v.TagStartX = 1, v.TagStartLen = 3;
  v.TagStartEndY = 0, v.TagStartEndX = 15;
  v.TagEndY = 0, v.TagEndX = 17, v.TagEndLen = 6;
  page.Rig.Paint();
  const std::wstring one = backs(0);
  EXPECT_EQ(L"NNNN", one.substr(0, 4)) << testing::PrintToString(one);
  EXPECT_EQ(std::wstring(1, L'N'), one.substr(14, 1)) << testing::PrintToString(one);
  EXPECT_EQ(L'.', one[15]) << testing::PrintToString(one);
  EXPECT_EQ(L"NNNNNN", one.substr(16)) << testing::PrintToString(one);
  EXPECT_NE(std::wstring::npos, one.substr(5, 9).find(L'I')) << testing::PrintToString(one);
  EXPECT_EQ(std::wstring::npos, one.substr(4, 10).find(L'.')) << testing::PrintToString(one);
  // A start tag over three rows: its middle row is inside throughout.
  v.TagStartY = 1, v.TagStartX = 1, v.TagStartLen = 1;
  v.TagStartEndY = 3, v.TagStartEndX = 1;
  v.TagEndY = 3, v.TagEndX = 3, v.TagEndLen = 4;
  page.Rig.Paint();
  EXPECT_EQ(L"NN", backs(1));
  EXPECT_EQ(std::wstring(7, L'I'), backs(2));
  EXPECT_EQ(L"N.NNNN", backs(3));
  // Without its end tag the names are not lit.
  v.TagEndY = v.TagEndX = -1, v.TagEndLen = 0;
  page.Rig.Paint();
  EXPECT_EQ(L"..", backs(1));
}

TEST(QvMemoRendererSyntax, TheHeadOfAClosedRegionShowsInTheRegionColour) {
  TRig rig({L"int x; // note", L"int y;"});
  rig.Source.View.RgnColor = 0x123456;
  rig.Source.ClosedRegionHeads = {0};
  rig.Paint();
  for (const TSegmentTrace& t : rig.Segments) {
    if (t.Line == 0) {
      EXPECT_EQ(0x123456u, static_cast<unsigned>(t.Color)) << testing::PrintToString(t.Text);
    } else if (t.Text == L"int") {
      EXPECT_EQ(ColourOf(L'K'), t.Color);
    }
  }
}

}  // namespace
