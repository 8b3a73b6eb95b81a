// The renderer on its own: a fixture source (a few rows, a selection, a caret row, plain
// colours) stands where the editor would, and the frames it paints into a memory bitmap are read
// back pixel by pixel. No editor control and no window take part. The font is DejaVu Sans Mono
// without antialiasing, so glyph pixels carry the exact ink colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "memo/render/QvMemoRenderer.h"

namespace {

constexpr TColor kBack = 0xFFFFFF;
constexpr TColor kInk = 0x000000;
constexpr TColor kSel = 0x804020;
constexpr TColor kSelInk = 0x00FFFF;
constexpr TColor kCaretLine = 0xCCEEDD;
constexpr TColor kMargin = 0x00C000;
constexpr TColor kUnpainted = 0xFF00FF;  // the target's colour before a frame

void SetTextFont(TCanvas& C) {
  C.Font().SetName(L"DejaVu Sans Mono");
  C.Font().SetSize(10);
  C.Font().SetQuality(TFontQuality::fqNonAntialiased);
  C.Font().SetColor(kInk);
}

// The editor's part as plain data: rows of text, the view snapshot, a client area of whole rows
// and the scroll the next frame may shift by.
class TFixtureSource : public IMemoRenderSource {
 public:
  std::vector<std::wstring> Rows;
  TMemoPaintView View;
  int ClientRows = 8, ClientColumns = 40;
  int PendingScroll = 0;  // handed to the next frame as its ScrollRows, then cleared
  std::vector<int> Decorated;  // the lines DecorateRow was asked for, in order
  int Frames = 0;

  RECT Client() const { return RECT{0, 0, ClientColumns * View.CellW, ClientRows * View.CellH}; }

  bool BeginFrame(TCanvas& /*Canvas*/, TMemoFrame& F) override {
    F.Client = F.TextArea = F.Clip = Client();
    return true;
  }
  void PrepareFrame(TMemoFrame& F, TMemoPaintView& V) override {
    F.ScrollRows = std::exchange(PendingScroll, 0);
    F.VisibleRowMax = ClientRows;
    F.GutterWidth = 0;
    V = View;
    V.LineCount = static_cast<int>(Rows.size());
    V.VisibleColumns = ClientColumns;
    ++Frames;
  }
  void GetPaintView(TMemoPaintView& V) override {
    V = View;
    V.LineCount = static_cast<int>(Rows.size());
  }
  bool PaintChrome(TCanvas&, TCanvas&, const TMemoFrame&, int, POINT& Origin) override {
    Origin = POINT{0, 0};
    return true;
  }
  void EndFrame(const TMemoFrame&) override {}
  int LastLine() const { return static_cast<int>(Rows.size()) - 1; }
  int LastVisibleLine() override { return std::min(View.TopLine + ClientRows - 1, LastLine()); }
  int LineFromRow(int Row) override { return std::clamp(View.TopLine + Row, 0, LastLine()); }
  int NextShownLine(int Line) override { return Line + 1; }
  int WidestShownSpan = 0;  // the most lines one ShownRowsBetween was asked to count
  int ShownRowsBetween(int From, int To) override {
    WidestShownSpan = std::max(WidestShownSpan, std::abs(To - From));
    return std::max(To - From, 0);
  }
  void PrepareStyleAt(int) override {}
  TMemoRowPlace RowPlace(int Line) override { return TMemoRowPlace{Client(), Line - View.TopLine, 0}; }
  int RowText(int Line, std::wstring& Buf, TMemoRowText& Row) override {
    Buf = Rows[static_cast<size_t>(Line)];
    Row = TMemoRowText{};
    Row.Length = static_cast<int>(Buf.size());
    return Row.Length;
  }
  bool NoteRowLength(int) override { return false; }
  void NoteTextWidth(int) override {}
  void DecorateRow(TCanvas&, int Line, int, const RECT&, bool, bool) override { Decorated.push_back(Line); }
};

// A fixture source and its renderer, sized to the font's cell.
struct TRig {
  TFixtureSource Source;
  TMemoRenderer Renderer{Source};
  TBitmap Target;

  explicit TRig(std::vector<std::wstring> Rows) {
    Source.Rows = std::move(Rows);
    TCanvas& back = Renderer.GetBackBitmap()->Canvas();
    SetTextFont(back);
    TMemoPaintView& v = Source.View;
    v.CellW = back.TextWidth(L"W");
    v.CellH = back.TextHeight(L"Wg");
    v.TabSize = 4;
    v.TabInt = 4 * v.CellW;
    v.FontColor = kInk;
    v.BkColor = kBack;
    v.SelBkColor = kSel;
    v.SelColor = kSelInk;
    v.LineHighlightColor = kCaretLine;
  }
  int W() const { return Source.View.CellW; }
  int H() const { return Source.View.CellH; }
  // A frame onto a target first filled with a colour no frame uses.
  void Paint() {
    const RECT client = Source.Client();
    Target.SetSize(client.right, client.bottom);
    Target.Canvas().Brush().SetColor(kUnpainted);
    Target.Canvas().FillRect(client);
    Renderer.Paint(Target.Canvas());
  }
  TColor At(int x, int y) const { return Target.GetPixel(x, y) & 0xFFFFFF; }
  // Text column 0 starts one pixel into the text area.
  RECT Cells(int Col, int Row, int Cols = 1) const {
    return RECT{1 + Col * W(), Row * H(), 1 + (Col + Cols) * W(), (Row + 1) * H()};
  }
  // A filled piece reaches one pixel past each side of its cells.
  static RECT Inset(RECT R) { return RECT{R.left + 1, R.top, R.right - 1, R.bottom}; }
  int Count(const RECT& R, TColor c) const {
    int n = 0;
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) n += At(x, y) == c;
    return n;
  }
  int Area(const RECT& R) const { return (R.right - R.left) * (R.bottom - R.top); }
};

// With folding on, where the rows end on screen is counted over the rows that can show from the
// top line, not over every row to the document's end: on a large file each paint walked them all.
// A short document still gets the space below its last row cleared.
TEST(QvMemoRenderer, APaintCountsOnlyTheRowsItCanShow) {
  for (const int rows : {100000, 3}) {
    SCOPED_TRACE(rows);
    TRig r(std::vector<std::wstring>(static_cast<size_t>(rows), L"row"));
    r.Source.View.FoldingActive = true;
    r.Source.View.TopLine = 1;
    r.Paint();
    EXPECT_LE(r.Source.WidestShownSpan, r.Source.ClientRows + 1);
    const int below = (rows - 1) * r.H();  // the rows from line 1 on, then the cleared space
    if (below < r.Source.Client().bottom) {
      const RECT empty{0, below, r.Source.Client().right, r.Source.Client().bottom};
      EXPECT_EQ(r.Area(empty), r.Count(empty, kBack));
    }
  }
}

TEST(QvMemoRenderer, FixtureRowsPaintWithoutAnEditor) {
  // Row 0 selected from column 1 to 4 (its blanks carry no glyph), row 1 the caret line, row 2
  // a tab to the stop at column 4, row 3 the same text with blanks for the tab.
  TRig r({L"ab  cd", L"xyz", L"a\tb", L"a   b"});
  TMemoPaintView& v = r.Source.View;
  v.SelStartX = 1, v.SelStartY = 0, v.SelEndX = 4, v.SelEndY = 0;
  v.HasSelection = true;
  v.HighlightLine = true;
  v.CaretLine = 1;
  r.Paint();
  ASSERT_EQ(r.Source.Frames, 1);
  EXPECT_EQ(r.Source.Decorated, (std::vector<int>{0, 1, 2, 3}));

  struct TCase {
    const char* What;
    RECT Where;
    TColor Colour;
    enum { All, Some, None } Expect;
  };
  const RECT below{0, 4 * r.H(), r.Source.Client().right, r.Source.Client().bottom};
  const TCase cases[] = {
      {"selected blanks show the selection's background", r.Cells(2, 0, 2), kSel, TCase::All},
      {"a selected letter is drawn in the selection's ink", r.Cells(1, 0), kSelInk, TCase::Some},
      {"an unselected letter keeps the text ink", r.Cells(0, 0), kInk, TCase::Some},
      {"no selection before the selected columns", TRig::Inset(r.Cells(0, 0)), kSel, TCase::None},
      {"no selection after them", TRig::Inset(r.Cells(4, 0, 4)), kSel, TCase::None},
      {"the caret line's text has ink", r.Cells(0, 1, 3), kInk, TCase::Some},
      {"the caret line's colour past its text", r.Cells(3, 1, 20), kCaretLine, TCase::All},
      {"the tab's cells are blank", r.Cells(1, 2, 3), kBack, TCase::All},
      {"the letter after the tab stands at the tab stop", r.Cells(4, 2), kInk, TCase::Some},
      {"nothing below the last row but the background", below, kBack, TCase::All},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const int n = r.Count(c.Where, c.Colour);
    switch (c.Expect) {
      case TCase::All: EXPECT_EQ(n, r.Area(c.Where)); break;
      case TCase::Some: EXPECT_GT(n, 0); break;
      case TCase::None: EXPECT_EQ(n, 0); break;
    }
  }
  EXPECT_EQ(r.Count(r.Source.Client(), kUnpainted), 0) << "every pixel of the text area is the frame's";
  int differ = 0;  // the letter after the tab to the pixel where blanks put it
  for (int y = 0; y < r.H(); ++y)
    for (int x = r.Cells(1, 2).left; x < r.Cells(6, 2).left; ++x) differ += r.At(x, 2 * r.H() + y) != r.At(x, 3 * r.H() + y);
  EXPECT_EQ(differ, 0);
}

TEST(QvMemoRenderer, RightMarginLineRunsThroughRowsAndBelowThem) {
  TRig r({L"short", L"a row that runs past the margin"});
  TMemoPaintView& v = r.Source.View;
  v.RightMargin = 10;
  v.RightMarginLine = mSolid;
  v.RightMarginColor = kMargin;
  r.Paint();
  const int x = 10 * r.W() + 1;  // the renderer's place for the margin column's line
  EXPECT_EQ(r.Count(RECT{x, 0, x + 1, r.H()}, kMargin), r.H()) << "beside a short row";
  EXPECT_EQ(r.Count(RECT{x, 2 * r.H(), x + 1, r.Source.Client().bottom}, kMargin), r.Source.Client().bottom - 2 * r.H())
      << "below the rows";
  EXPECT_EQ(r.Count(RECT{x + 1, 0, x + 2, r.Source.Client().bottom}, kMargin), 0) << "one pixel wide";
}

TEST(QvMemoRenderer, AFrameShiftedByAScrollMatchesOneDrawnWhole) {
  // The view moves by a few rows between frames; a frame told so shifts the last one and draws
  // only the uncovered rows, and must come out as a frame drawn from nothing.
  std::vector<std::wstring> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(L"row " + std::to_wstring(i) + std::wstring(static_cast<size_t>(i), L'#'));
  for (int scroll : {1, 2, -1, -3}) {
    SCOPED_TRACE(scroll);
    TRig shifted(rows), whole(rows);
    shifted.Source.View.TopLine = 5;
    shifted.Paint();
    shifted.Source.Decorated.clear();
    shifted.Source.View.TopLine = 5 + scroll;
    shifted.Source.PendingScroll = scroll;
    shifted.Paint();
    whole.Source.View.TopLine = 5 + scroll;
    whole.Paint();
    const RECT client = whole.Source.Client();
    int differ = 0;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) differ += shifted.At(x, y) != whole.At(x, y);
    EXPECT_EQ(differ, 0);
    // Only the uncovered rows and a few beside them were drawn again.
    EXPECT_LE(static_cast<int>(shifted.Source.Decorated.size()), std::abs(scroll) + 3);
    EXPECT_LT(shifted.Source.Decorated.size(), whole.Source.Decorated.size());
  }
}

}  // namespace
