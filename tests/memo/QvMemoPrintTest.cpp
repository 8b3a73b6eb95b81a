// The line renderer on paper: rows printed on a memory bitmap and recorded into an enhanced
// metafile (played back into a bitmap), read back pixel by pixel. DejaVu Sans Mono without
// antialiasing, so glyph pixels carry the exact ink colour and every character takes one cell.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PrintExportFixture.h"
#include "QvMemoTestPeer.h"

namespace {

using namespace printfixture;

// Print colours, one per class, all unlike the screen colours of the syntax.
constexpr TColor pText = 0x101010, pComment = 0x00A000, pLineComment = 0xA0A000, pString = 0x0000E0,
                 pChar = 0x2050B0, pNumber = 0xE000E0, pHex = 0xA00000, pSymbol = 0x707070, pKeyword = 0xE00000,
                 pUrl = 0x00A0E0;

std::shared_ptr<StylesRecord> PrintStyles() {
  auto p = std::make_shared<StylesRecord>();
  p->TextStyle.Color = pText;
  p->CommentStyle.Color = pComment;
  p->LineCommentStyle.Color = pLineComment;
  p->StringStyle.Color = pString;
  p->CharStyle.Color = pChar;
  p->NumberStyle.Color = pNumber;
  p->HexNumberStyle.Color = pHex;
  p->SymbolStyle.Color = pSymbol;
  p->URLStyle.Color = pUrl;
  p->KeywordStyles.resize(1);
  p->KeywordStyles[0].Color = pKeyword;
  return p;
}

// The letters that name the print colours in the expectations.
wchar_t LetterOf(TColor c) {
  const std::pair<wchar_t, TColor> letters[] = {{L'T', pText},    {L'C', pComment}, {L'L', pLineComment},
                                                 {L'S', pString},  {L'Q', pChar},    {L'N', pNumber},
                                                 {L'H', pHex},     {L'Y', pSymbol},  {L'K', pKeyword},
                                                 {L'U', pUrl},     {L'B', clBlack},  {L'G', clGray}};
  for (const auto& [l, colour] : letters)
    if (colour == c) return l;
  return L'?';
}

// A page surface: a bitmap, or an enhanced metafile recorded on the screen's reference. A
// recording is read back record by record into a bitmap of the same size: its text records are
// drawn again with the fonts and colours recorded before them, at their recorded places (no
// scaling, so the pixels compare with a page drawn directly).
class TPage {
 public:
  TPage(int Width, int Height, bool Metafile) : FMetafile(Metafile) {
    Bitmap.SetSize(Width, Height);
    Bitmap.Canvas().Brush().SetColor(clWhite);
    Bitmap.Canvas().FillRect(RECT{0, 0, Width, Height});
    if (FMetafile) {
      FDC = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
      FCanvas.SetHandle(FDC);
    }
    SetTextFont(Canvas());
  }
  ~TPage() { Finish(); }
  TCanvas& Canvas() { return FMetafile ? FCanvas : Bitmap.Canvas(); }
  void Finish() {
    if (!FDC) return;
    FCanvas.SetHandle(nullptr);
    HENHMETAFILE emf = CloseEnhMetaFile(FDC);
    FDC = nullptr;
    TReplay replay;
    replay.DC = Bitmap.Canvas().GetHandle();
    const HGDIOBJ oldFont = GetCurrentObject(replay.DC, OBJ_FONT);
    SetBkMode(replay.DC, TRANSPARENT);
    EnumEnhMetaFile(nullptr, emf, &TPage::OnRecord, &replay, nullptr);
    SelectObject(replay.DC, oldFont);
    for (HFONT font : replay.Made) DeleteObject(font);
    Texts = replay.Texts;
    DeleteEnhMetaFile(emf);
  }
  TColor At(int x, int y) const { return Bitmap.GetPixel(x, y) & 0xFFFFFF; }

  TBitmap Bitmap;
  int Texts = 0;  // text records read back

 private:
  struct TReplay {
    HDC DC = nullptr;
    COLORREF Colour = 0;
    std::map<DWORD, HFONT> Fonts;  // by the recording's object index
    std::vector<HFONT> Made;
    int Texts = 0;
  };
  static int CALLBACK OnRecord(HDC, HANDLETABLE*, const ENHMETARECORD* Rec, int, LPARAM Data) {
    TReplay& r = *reinterpret_cast<TReplay*>(Data);
    const BYTE* base = reinterpret_cast<const BYTE*>(Rec);
    switch (Rec->iType) {
      case EMR_SETTEXTCOLOR: r.Colour = reinterpret_cast<const EMRSETTEXTCOLOR*>(Rec)->crColor; break;
      case EMR_SETTEXTALIGN: SetTextAlign(r.DC, reinterpret_cast<const EMRSETTEXTALIGN*>(Rec)->iMode); break;
      case EMR_EXTCREATEFONTINDIRECTW: {
        const auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(Rec);
        // An index comes back for a later font; the earlier one may still be selected.
        r.Made.push_back(CreateFontIndirectW(&f->elfw.elfLogFont));
        r.Fonts[f->ihFont] = r.Made.back();
        break;
      }
      case EMR_SELECTOBJECT: {
        const auto it = r.Fonts.find(reinterpret_cast<const EMRSELECTOBJECT*>(Rec)->ihObject);
        if (it != r.Fonts.end()) SelectObject(r.DC, it->second);
        break;
      }
      case EMR_EXTTEXTOUTW: {
        // Character by character from the recorded reference point, each advancing by its own
        // width in the recorded font (the recorded advances are not read: Wine keeps only half
        // of those it writes with ETO_PDY).
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(Rec);
        const EMRTEXT& e = t->emrtext;
        const RECT clip{e.rcl.left, e.rcl.top, e.rcl.right, e.rcl.bottom};
        const auto* text = reinterpret_cast<const wchar_t*>(base + e.offString);
        const UINT options = e.fOptions & (ETO_CLIPPED | ETO_GLYPH_INDEX);
        SetTextColor(r.DC, r.Colour);
        int x = e.ptlReference.x;
        for (DWORD k = 0; k < e.nChars; ++k) {
          ExtTextOutW(r.DC, x, e.ptlReference.y, options, &clip, text + k, 1, nullptr);
          SIZE size{};
          GetTextExtentPoint32W(r.DC, text + k, 1, &size);
          x += size.cx;
        }
        ++r.Texts;
        break;
      }
      default: break;
    }
    return 1;
  }

  bool FMetafile;
  HDC FDC = nullptr;
  TCanvas FCanvas;
};

struct TRig {
  std::shared_ptr<TQvCustomMemoStyles> Styles = CLike();
  TSource Source;
  TMemoRenderer Renderer{Source};
  std::vector<TSegmentTrace> Segments;
  int W = 0, H = 0;

  explicit TRig(std::vector<std::wstring> Rows, bool Wrap = false) {
    Source.Rows = std::move(Rows);
    TBitmap probe(8, 8);
    SetTextFont(probe.Canvas());
    W = probe.Canvas().TextWidth(L"W");
    H = probe.Canvas().TextHeight(L"Wg");
    TMemoPaintView& v = Source.View;
    v.CellW = W;
    v.CellH = H;
    v.TabSize = 4;
    v.SyntaxColours = true;
    v.CaseSensitive = true;
    v.Styles = Styles.get();
    Renderer.SetPrintSettings(TMemoPrintSettings{true, Wrap, PrintStyles()});
    Renderer.SetSegmentObserver([this](const TSegmentTrace& t) { Segments.push_back(t); });
  }
  // Prints the lines one after the other, each over as many rows of Columns cells as it takes
  // (at most Limit rows in all); the text drawn on each printed row.
  std::vector<std::wstring> Print(TCanvas& C, int Columns, int Limit = 400) {
    Source.View.Styles = Styles.get();
    std::vector<std::wstring> rows;
    TStyle style;
    style.Clear(false);
    int y = 0;
    for (int line = 0; line < static_cast<int>(Source.Rows.size()); ++line) {
      Renderer.SetPrintOffset(0);
      do {
        if (static_cast<int>(rows.size()) >= Limit) return rows;
        Segments.clear();
        Renderer.DrawLine(C, line, style, dmPrinter, RECT{0, y, Columns * W, y + H}, false, false);
        std::wstring drawn;
        for (const TSegmentTrace& t : Segments) drawn += t.Text;
        rows.push_back(drawn);
        y += H;
      } while (Renderer.GetPrintOffset() != 0);
    }
    return rows;
  }
};

// The class letters of a printed row read back from the page: per cell, the letter of its ink
// colour, a blank for a cell without ink, '*' for a cell of two colours.
std::wstring InkOf(const TPage& Page, int Row, int Columns, int W, int H) {
  std::wstring out;
  for (int col = 0; col < Columns; ++col) {
    TColor ink = clWhite;
    bool mixed = false;
    for (int y = Row * H; y < (Row + 1) * H; ++y)
      for (int x = col * W; x < (col + 1) * W; ++x) {
        const TColor c = Page.At(x, y);
        if (c == clWhite) continue;
        if (ink != clWhite && c != ink) mixed = true;
        ink = c;
      }
    out += mixed ? L'*' : ink == clWhite ? L' ' : LetterOf(ink);
  }
  while (!out.empty() && out.back() == L' ') out.pop_back();
  return out;
}

TEST(QvMemoPrint, AWideLineContinuesThroughTheOffset) {
  const std::wstring line = L"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
  struct TCase {
    const char* What;
    bool Wrap;
    std::vector<std::wstring> Rows;
  } cases[] = {
      {"without print wrap a row is cut where it is full", false,
       {L"alpha beta gamma del", L"ta epsilon zeta eta ", L"theta iota kappa lam", L"bda"}},
      {"with print wrap a row is cut after its last word", true,
       {L"alpha beta gamma ", L"delta epsilon zeta ", L"eta theta iota ", L"kappa lambda"}},
  };
  for (const TCase& c : cases)
    for (bool metafile : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (metafile ? " (metafile)" : " (bitmap)"));
      TRig rig({line}, c.Wrap);
      TPage page(40 * rig.W, 8 * rig.H, metafile);
      EXPECT_EQ(rig.Print(page.Canvas(), 20), c.Rows);
      page.Finish();
      // Each printed row's ink stays in its band and left of the row's right edge.
      for (size_t r = 0; r < c.Rows.size(); ++r) {
        const std::wstring ink = InkOf(page, static_cast<int>(r), 40, rig.W, rig.H);
        EXPECT_LE(ink.size(), 20u) << r;
        EXPECT_EQ(ink.find_first_not_of(L"T "), std::wstring::npos) << testing::PrintToString(ink);
        EXPECT_GT(ink.size(), 0u) << r;
      }
      EXPECT_EQ(InkOf(page, static_cast<int>(c.Rows.size()), 40, rig.W, rig.H), L"");
    }
}

TEST(QvMemoPrint, APrintedPageAndItsRecordingLookAlike) {
  TRig direct({L"int x = 0x1F; // note", L"/* a comment that runs", L"on */ return 'c' + \"s\";"}, true);
  TRig recorded({L"int x = 0x1F; // note", L"/* a comment that runs", L"on */ return 'c' + \"s\";"}, true);
  TPage bitmap(30 * direct.W, 8 * direct.H, false), metafile(30 * direct.W, 8 * direct.H, true);
  direct.Print(bitmap.Canvas(), 16);
  recorded.Print(metafile.Canvas(), 16);
  metafile.Finish();
  int differing = 0, inked = 0;
  for (int y = 0; y < 8 * direct.H; ++y)
    for (int x = 0; x < 30 * direct.W; ++x) {
      differing += bitmap.At(x, y) != metafile.At(x, y);
      inked += bitmap.At(x, y) != clWhite;
    }
  EXPECT_GT(inked, 100);
  EXPECT_EQ(differing, 0);
}

TEST(QvMemoPrint, MeasuringTakesTheSameCutsAndDrawsNothing) {
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    TRig rig({L"one two three four five six seven eight nine ten"}, wrap);
    TPage page(30 * rig.W, 4 * rig.H, false);
    std::vector<int> drawn, measured;
    TStyle style;
    style.Clear(false);
    for (bool measure : {false, true}) {
      std::vector<int>& offsets = measure ? measured : drawn;
      rig.Renderer.SetPrintOffset(0);
      do {
        rig.Renderer.DrawLine(page.Canvas(), 0, style, dmPrinter, RECT{0, 0, 13 * rig.W, rig.H}, measure, false);
        offsets.push_back(rig.Renderer.GetPrintOffset());
      } while (offsets.back() != 0 && offsets.size() < 20);
      if (!measure) {
        page.Bitmap.Canvas().Brush().SetColor(clWhite);
        page.Bitmap.Canvas().FillRect(RECT{0, 0, 30 * rig.W, 4 * rig.H});
      }
    }
    EXPECT_EQ(measured, drawn);
    EXPECT_GT(drawn.size(), 2u);
    EXPECT_EQ(InkOf(page, 0, 30, rig.W, rig.H), L"");
  }
}

TEST(QvMemoPrint, ClassesPrintInTheirPrintColours) {
  using TSetup = std::function<void(TRig&)>;
  const TSetup none = [](TRig&) {};
  struct TCase {
    const char* What;
    std::vector<std::wstring> Rows;
    std::vector<std::wstring> Ink;  // per printed row of 16 cells
    TSetup Setup;
  } cases[] = {
      {"keyword, text, symbol, hexadecimal number, line comment", {L"int x = 0x1F; // c"},
       {L"KKK T Y HHHHY LL", L" L"}, none},
      {"a line comment ends with its line, not with its printed row", {L"x // a b c d e f g", L"x"},
       {L"T LL L L L L L L", L" L", L"T"}, none},
      {"a block comment goes on over printed rows and lines", {L"/* open", L"still */ 5;"},
       {L"CC CCCC", L"CCCCC CC NY"}, none},
      {"strings and chars", {L"'c' \"s\";"}, {L"QQQ SSSY"}, none},
      {"a line ending in an escape carries its string or line comment into the next line",
       {L"s \"a\\", L"b\" c // d\\", L"e /* f", L"g"},
       {L"T SSS", L"SS T LL LL", L"L LL L", L"T"},
       [](TRig& r) {
         r.Styles->SetStringLine(true);
         r.Styles->SetStringLineContinues(true);
         r.Styles->SetLineCommentContinues(true);
       }},
      {"without syntax colours everything prints in the text colour", {L"int x = 5; // c"},
       {L"TTT T T TT TT T"}, [](TRig& r) { r.Renderer.SetPrintSettings(TMemoPrintSettings{false, false, PrintStyles()}); }},
      {"a link prints in the link colour", {L"see http://a.b/c, x"},
       {L"TTT UUUUUUUUUUUU", L"Y T"}, [](TRig& r) { r.Source.View.AllowURLClick = true; }},
      {"white text prints black", {L"x int"},
       {L"B KKK"},
       [](TRig& r) {
         auto p = PrintStyles();
         p->TextStyle.Color = clWhite;
         r.Renderer.SetPrintSettings(TMemoPrintSettings{true, false, p});
       }},
      {"a keyword group without a print entry prints in the text colour", {L"int x"},
       {L"TTT T"},
       [](TRig& r) {
         auto p = PrintStyles();
         p->KeywordStyles.clear();
         r.Renderer.SetPrintSettings(TMemoPrintSettings{true, false, p});
       }},
      {"without a print style set everything prints black", {L"int x; // c"}, {L"BBB BB BB B"},
       [](TRig& r) { r.Renderer.SetPrintSettings(TMemoPrintSettings{}); }},
  };
  for (const TCase& c : cases)
    for (bool metafile : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (metafile ? " (metafile)" : " (bitmap)"));
      TRig rig(c.Rows);
      c.Setup(rig);
      TPage page(20 * rig.W, 6 * rig.H, metafile);
      const size_t rows = rig.Print(page.Canvas(), 16).size();
      page.Finish();
      std::vector<std::wstring> ink;
      for (size_t r = 0; r < rows; ++r) ink.push_back(InkOf(page, static_cast<int>(r), 20, rig.W, rig.H));
      EXPECT_EQ(ink, c.Ink);
    }
}

TEST(QvMemoPrint, TheSynchronisedWordIsOutlinedWhereItIsPrinted) {
  // "foo" at 4 and 11: the second occurrence goes on the continuation row, two cells in.
  TRig rig({L"ab foo cd foo"});
  rig.Source.View.SyncEdit = true;
  rig.Source.SyncStarts = {{0, {4, 11}}};
  rig.Source.SyncLength = 3;
  TPage page(12 * rig.W, 3 * rig.H, false);
  ASSERT_EQ(rig.Print(page.Canvas(), 8), (std::vector<std::wstring>{L"ab foo c", L"d foo"}));
  // The outline's top edge (2 pixels of navy) runs from the word's first cell to its end.
  auto navySpan = [&](int Row) {
    int from = -1, to = -1;
    for (int x = 0; x < 12 * rig.W; ++x)
      for (int y = Row * rig.H; y < Row * rig.H + 3; ++y)
        if (page.At(x, y) == clNavy) {
          if (from < 0) from = x;
          to = x;
        }
    // The pen is 2 pixels wide: its ends stand out by a pixel.
    return std::pair<int, int>((from + rig.W / 2) / rig.W, (to + rig.W / 2) / rig.W);
  };
  EXPECT_EQ(navySpan(0), std::make_pair(3, 6));
  EXPECT_EQ(navySpan(1), std::make_pair(2, 5));
}

TEST(QvMemoPrint, EveryRowTakesAtLeastOneCharacter) {
  // A row narrower than a character still takes one (a surrogate pair whole), so a line always
  // ends; a line past the document prints an empty row and ends at once.
  const std::wstring line = L"a\xD83D\xDE00" L"b";
  for (int width : {0, 3}) {
    SCOPED_TRACE(width);
    TRig rig({line});
    TPage page(20, 20, false);
    std::vector<std::wstring> pieces;
    TStyle style;
    style.Clear(false);
    int before = 0;
    do {
      rig.Renderer.DrawLine(page.Canvas(), 0, style, dmPrinter, RECT{0, 0, width, 10}, true, false);
      const int after = rig.Renderer.GetPrintOffset();
      pieces.push_back(line.substr(static_cast<size_t>(before), static_cast<size_t>((after ? after : 4) - before)));
      before = after;
    } while (before != 0 && pieces.size() < 10);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"\xD83D\xDE00", L"b"}));
  }
  TRig rig({L"x"});
  TPage page(20, 20, false);
  page.Canvas().Brush().SetColor(clBlack);
  page.Canvas().FillRect(RECT{0, 0, 20, 20});
  TStyle style;
  rig.Renderer.SetPrintOffset(7);
  rig.Renderer.DrawLine(page.Canvas(), 5, style, dmPrinter, RECT{0, 0, 10, 10}, false, false);
  EXPECT_EQ(rig.Renderer.GetPrintOffset(), 0);
  EXPECT_EQ(page.At(5, 5), clWhite);
  EXPECT_EQ(page.At(15, 15), clBlack);
}

TEST(QvMemoPrint, HostileLinesPrintWhole) {
  // Every character is printed once, in order, each printed row's piece with its tabs expanded
  // from the row's start.
  std::wstring big;
  for (int i = 0; i < 16384; ++i) big += L"a<&\"/*'\\\t 0x1-e@([;\x01\xD800http://"[i % 26];
  const std::vector<std::wstring> lines = {
      big,
      std::wstring(L"\xDC00 lone \xD800 surrogates \x01\x02\x1F controls\t\ttabs"),
      std::wstring(L"\"open string \\\" <<<< &&& >>>"),
      std::wstring(L"/* open comment <tag attr=\"v\"> & more"),
      std::wstring(4000, L'<'),
  };
  for (bool wrap : {false, true})
    for (size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "line " << k << (wrap ? " wrapped" : ""));
      TRig rig({lines[k]}, wrap);
      rig.Source.View.AllowURLClick = true;
      rig.Styles->SetAllowNestedComments(true);
      TPage page(80 * rig.W, 2 * rig.H, false);
      TStyle style;
      style.Clear(false);
      std::wstring joined, want;
      int before = 0, rows = 0;
      do {
        rig.Segments.clear();
        rig.Renderer.DrawLine(page.Canvas(), 0, style, dmPrinter, RECT{0, 0, 80 * rig.W, rig.H}, false, false);
        const int after = rig.Renderer.GetPrintOffset();
        const std::wstring piece =
            lines[k].substr(static_cast<size_t>(before), after ? static_cast<size_t>(after - before) : std::wstring::npos);
        want += Expanded(piece, 4);
        for (const TSegmentTrace& t : rig.Segments) joined += t.Text;
        before = after;
        ++rows;
      } while (before != 0 && rows < 20000);
      EXPECT_EQ(before, 0);
      EXPECT_TRUE(joined == want) << "the printed text differs from the line";
    }
}

TEST(QvMemoPrint, TheEditorPrintsAWrappedLineWhole) {
  // On the screen the line takes several rows; on paper it is one line, printed from its start.
  std::wstring line;
  for (int i = 0; i < 30; ++i) line += (i ? L" word" : L"word") + std::to_wstring(10 + i);
  auto f = memotest::NewMemoOnForm(line + L"\r\nend");
  TQvMemo& m = *f.Memo;
  m.SetScrollBars(ssNone);
  m.SetWordWrap(true);
  ASSERT_GT(m.GetLines()->GetCount(), 3);
  const int columns = static_cast<int>(line.size()) + 4;
  TBitmap probe(8, 8);
  SetTextFont(probe.Canvas());
  const int W = probe.Canvas().TextWidth(L"W"), H = probe.Canvas().TextHeight(L"Wg");
  TPage page(columns * W, 2 * H, false);
  TStyle style;
  style.Clear(false);
  m.SetPrintOffset(0);
  m.DrawLine(page.Canvas(), 0, style, dmPrinter, RECT{0, 0, columns * W, H}, false, false);
  EXPECT_EQ(m.GetPrintOffset(), 0);
  std::wstring want = line;
  for (wchar_t& c : want) c = c == L' ' ? L' ' : L'B';
  EXPECT_EQ(InkOf(page, 0, columns, W, H), want);
}

}  // namespace
