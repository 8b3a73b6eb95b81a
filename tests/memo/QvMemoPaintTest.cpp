// Frame painting read back from memory bitmaps: the editor paints into a DIB and the tests look
// at its pixels. The text font is DejaVu Sans Mono without antialiasing, so glyph pixels carry
// the exact text colour and the cell comes from the font's own metrics.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"

using memotest::NewMemoOnForm;
using memotest::TMemoOnForm;

namespace {

constexpr TColor kBack = 0xFFFFFF;
constexpr TColor kSel = 0x804020;
constexpr TColor kCaretLine = 0xCCEEDD;
constexpr TColor kSign = 0x0000FF;
constexpr TColor kMargin = 0x00C000;

// An editor with a real monospaced font, plain colours and no caret-line highlight.
TMemoOnForm PaintedMemo(const std::wstring& text, int W = 400, int H = 320) {
  TMemoOnForm f = NewMemoOnForm(text, W, H);
  TQvMemo& m = *f.Memo;
  m.GetHandle();  // the font's cell is measured on a window
  TFont font;
  font.SetName(L"DejaVu Sans Mono");
  font.SetSize(10);
  font.SetQuality(TFontQuality::fqNonAntialiased);
  m.SetFont(font);
  m.SetFontQuality(TFontQuality::fqNonAntialiased);  // measures the new font's cell
  // Wine reports this face as variable pitch; its advances are equal, so the cell is pinned.
  m.SetCellMetrics(m.GetBmpOut()->Canvas().TextWidth(L"W"), m.GetCellSize().H, true);
  m.SetBkColor(kBack);
  m.SetSelBkColor(kSel);
  m.SetSelColor(0xFFFFFF);
  m.SetHighlightLine(false);
  m.SetRightMargin(0);
  m.GetGutter().SetColorTo(clNone);
  return f;
}

struct TShot {
  std::shared_ptr<TBitmap> Bmp = std::make_shared<TBitmap>();
  int G = 0, W = 0, H = 0;  // gutter width and cell
  TColor At(int x, int y) const { return Bmp->GetPixel(x, y) & 0xFFFFFF; }
  // Client x of the left pixel of text column c (no horizontal scroll).
  int ColX(int c) const { return G + 1 + c * W; }
  int RowY(int r) const { return r * H; }
  int Count(const RECT& R, TColor c) const {
    int n = 0;
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) n += At(x, y) == c;
    return n;
  }
  RECT Cell(int col, int row, int cols = 1) const { return RECT{ColX(col), RowY(row), ColX(col + cols), RowY(row + 1)}; }
};

TShot Shoot(TQvMemo& m) {
  TShot s;
  m.PaintTo(*s.Bmp);
  s.G = m.GetGutterWidth();
  s.W = m.GetCellSize().W;
  s.H = m.GetCellSize().H;
  return s;
}

TEST(QvMemoPaint, FontGivesAMonospacedCell) {
  auto f = PaintedMemo(L"abc");
  EXPECT_GT(f.Memo->GetCellSize().W, 4);
  EXPECT_GT(f.Memo->GetCellSize().H, 8);
  EXPECT_TRUE(f.Memo->GetMonospacedFont());
}

TEST(QvMemoPaint, SelectionFillsItsCellsAndTheSelectedLineBreak) {
  // Blanks carry no glyph pixels, so the selection's background shows whole.
  auto f = PaintedMemo(L"a       b\r\nxy\r\nlast");
  TQvMemo& m = *f.Memo;
  m.SetSelection2(2, 0, 5, 0, false, false);
  TShot s = Shoot(m);
  const int mid = s.RowY(0) + s.H / 2;
  EXPECT_EQ(kSel, s.At(s.ColX(2), mid));          // first pixel of the first selected cell
  EXPECT_EQ(kSel, s.At(s.ColX(5) - 1, mid));      // last pixel of the last selected cell
  EXPECT_EQ(kBack, s.At(s.ColX(2) - 3, mid));     // the cell before
  EXPECT_EQ(kBack, s.At(s.ColX(5) + 3, mid));     // the cell after
  EXPECT_EQ(kBack, s.At(s.ColX(3), s.RowY(1) + 2));

  // Over two rows: the first row's line break is one selected cell after its text.
  m.SetSelection2(4, 0, 1, 1, false, false);
  s = Shoot(m);
  EXPECT_EQ(kSel, s.At(s.ColX(9) + 1, s.RowY(0) + 1));
  EXPECT_EQ(kBack, s.At(s.ColX(10) + 2, s.RowY(0) + 1));
  EXPECT_EQ(kBack, s.At(s.ColX(2) + 2, s.RowY(1) + 1));  // row 1 ends the selection: no break cell
}

TEST(QvMemoPaint, CaretLineTakesTheHighlightColourOverItsWholeWidth) {
  auto f = PaintedMemo(L"one\r\ntwo\r\nthree");
  TQvMemo& m = *f.Memo;
  m.SetHighlightLine(true);
  m.SetLineHighlightColor(kCaretLine);
  m.SetCursor(1, 1, false);
  const TShot s = Shoot(m);
  EXPECT_EQ(kCaretLine, s.At(s.ColX(20), s.RowY(1) + 1));
  EXPECT_EQ(kCaretLine, s.At(s.ColX(0), s.RowY(1) + s.H - 1));
  EXPECT_EQ(kBack, s.At(s.ColX(20), s.RowY(0) + 1));
  EXPECT_EQ(kBack, s.At(s.ColX(20), s.RowY(2) + 1));
  EXPECT_EQ(kBack, s.At(s.ColX(20), s.RowY(5)));  // below the text
}

TEST(QvMemoPaint, ShownTabsAndLineEndsUseTheControlColour) {
  auto f = PaintedMemo(L"\tx\r\nab");
  TQvMemo& m = *f.Memo;
  m.SetCtrlColor(kSign);
  m.SetTabSize(4);
  TShot s = Shoot(m);
  EXPECT_EQ(0, s.Count(s.Cell(0, 0, 4), kSign));
  EXPECT_EQ(0, s.Count(s.Cell(1, 0, 6), kSign));

  m.SetShowTabs(true);
  m.SetShowCRLF(true);
  s = Shoot(m);
  EXPECT_GT(s.Count(s.Cell(0, 0, 4), kSign), 0);  // the tab's sign at its start
  EXPECT_EQ(0, s.Count(s.Cell(4, 0), kSign));      // the letter after the tab keeps its colour
  EXPECT_GT(s.Count(s.Cell(5, 0), kSign), 0);      // the line-end sign after the text
  EXPECT_EQ(0, s.Count(s.Cell(2, 1, 4), kSign));   // the last row has no line break
}

// A column selection reaches past short rows into virtual space; an empty one over several
// rows is a bar at its column. Cells: '#' selection fill, '.' background, '|' a bar at the
// cell's left edge.
TEST(QvMemoPaint, ColumnSelectionPastTheRowEndAndEmptyColumnSelection) {
  struct TCase {
    const char* What;
    int SX, SY, EX, EY;
    std::vector<std::string> Rows;  // columns 0..7 of rows 0..2
  } cases[] = {
      {"past the end of short rows", 1, 0, 5, 2, {".####...", ".####...", ".####..."}},
      {"wholly past a row's end", 3, 0, 6, 2, {"...###..", "...###..", "...###.."}},
      {"empty, over three rows", 2, 0, 2, 2, {"..|.....", "..|.....", "..|....."}},
      {"empty, on one row: nothing", 2, 1, 2, 1, {"........", "........", "........"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = PaintedMemo(L"ab\r\nabcdefgh\r\nx");
    TQvMemo& m = *f.Memo;
    m.SetColumnMode(true);
    m.SetSelection2(c.SX, c.SY, c.EX, c.EY, false, false);
    const TShot s = Shoot(m);
    for (int r = 0; r < 3; ++r) {
      std::string got;
      for (int col = 0; col < 8; ++col) got += s.Count(s.Cell(col, r), kSel) > s.W * s.H / 2 ? '#' : '.';
      // A bar: the pixel column just left of a cell, between two cells without fill.
      for (int col = 1; col < 8; ++col)
        if (got[static_cast<size_t>(col)] == '.' && got[static_cast<size_t>(col) - 1] == '.' &&
            s.Count(RECT{s.ColX(col) - 1, s.RowY(r), s.ColX(col), s.RowY(r + 1)}, kSel) == s.H)
          got[static_cast<size_t>(col)] = '|';
      // Row 1 is long: its selected cells are text cells, also selection.
      EXPECT_EQ(got, c.Rows[static_cast<size_t>(r)]) << "row " << r;
    }
  }
}

// A column block is the same visual columns on every row; on a row with tabs those columns
// are other characters than on the rows its ends lie on. What is painted on each row is what the
// block's copy takes from it: a column in a tab's left half leaves the tab out, one in its right
// half takes it in, and the cells past a row's end are filled. Tab stops every 4 columns.
TEST(QvMemoPaint, ColumnSelectionOverTabsPaintsTheCellsTheBlockTakes) {
  struct TCase {
    const char* What;
    int From, To;                   // the block's visual columns, its ends on the plain rows
    std::vector<std::string> Rows;  // columns 0..7 of rows 0..3
    std::wstring Copied;
  } cases[] = {
      {"from the tab's left half", 1, 6, {".#####..", "######..", ".#####..", ".#####.."},
       L"bcdef\r\n\tab\r\nb\tcd\r\nbcdef"},
      {"from the tab's right half", 3, 5, {"...##...", "....#...", "....#...", "...##..."},
       L"de\r\na\r\nc\r\nde"},
      {"past the ends of the tab rows", 5, 8, {".....###", ".....###", ".....###", ".....###"},
       L"fgh\r\nbc \r\nd  \r\nfgh"},
  };
  for (const bool shownTabs : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (shownTabs ? ", tabs shown" : ""));
      auto f = PaintedMemo(L"abcdefgh\r\n\tabc\r\nab\tcd\r\nabcdefgh");
      TQvMemo& m = *f.Memo;
      m.SetTabSize(4);
      m.SetShowTabs(shownTabs);
      m.SetColumnMode(true);
      m.SetSelection2(c.From, 0, c.To, 3, false, false);
      EXPECT_EQ(m.GetColumnSelText(), c.Copied);
      const TShot s = Shoot(m);
      for (int r = 0; r < 4; ++r) {
        std::string got;
        for (int col = 0; col < 8; ++col) got += s.Count(s.Cell(col, r), kSel) > s.W * s.H / 2 ? '#' : '.';
        EXPECT_EQ(got, c.Rows[static_cast<size_t>(r)]) << "row " << r;
      }
    }
  }
}

// A tab reaches the next tab stop of the row wherever it stands, also when it is drawn as a sign
// of its own or as part of a selection: the letters after it stay on the columns the caret and
// the commands count, whether tabs are shown or not.
TEST(QvMemoPaint, TheTextAfterATabKeepsItsColumnsWhenTabsAreShownOrSelected) {
  const std::wstring rows[] = {L"ab\tcd", L"a\tb", L"abc\t\tz", L"\tq"};
  constexpr TColor kSelText = 0x00FF00;
  for (const std::wstring& row : rows) {
    // Which columns hold a letter (tab stops every 4 columns), up to two past the row's end.
    std::string expected;
    for (wchar_t c : row) expected += c == L'\t' ? std::string(4 - expected.size() % 4, '.') : std::string("#");
    expected += "..";
    for (const bool shown : {false, true}) {
      for (const bool selected : {false, true}) {
        SCOPED_TRACE(testing::PrintToString(row) + (shown ? ", tabs shown" : "") + (selected ? ", selected from column 1" : ""));
        auto f = PaintedMemo(row);
        TQvMemo& m = *f.Memo;
        m.SetTabSize(4);
        m.SetShowTabs(shown);
        m.SetSelColor(kSelText);
        if (selected) m.SetSelection2(1, 0, static_cast<int>(row.size()), 0, false, false);
        const TShot s = Shoot(m);
        const TColor plain = static_cast<TColor>(ColorToRGB(m.GetFont().GetColor()));
        std::string got;
        for (size_t c = 0; c < expected.size(); ++c) {
          const RECT cell = s.Cell(static_cast<int>(c), 0);
          got += s.Count(cell, plain) + s.Count(cell, kSelText) > 0 ? '#' : '.';
        }
        EXPECT_EQ(got, expected);
      }
    }
  }
}

// The caret row's dotted frame: only while nothing is selected, in the border colour (grey when
// none is set), on the top and bottom pixel rows of the band, every other pixel.
TEST(QvMemoPaint, CaretLineBorderIsDottedAndOnlyWithoutASelection) {
  constexpr TColor kBorder = 0x2040C0, kGrey = RGB(128, 128, 128);
  struct TCase {
    const char* What;
    bool On;
    TColor Colour;
    bool Select;
    TColor Expect;  // clNone: no frame
  } cases[] = {
      {"on", true, kBorder, false, kBorder},
      {"no colour: grey", true, clNone, false, kGrey},
      {"off", false, kBorder, false, clNone},
      {"a selection hides it", true, kBorder, true, clNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = PaintedMemo(L"one\r\ntwo\r\nthree");
    TQvMemo& m = *f.Memo;
    m.SetHighlightLineBorder(c.On);
    m.SetLineHighlightBorderColor(c.Colour);
    m.SetCursor(1, 1, false);
    if (c.Select) m.SetSelection2(0, 1, 2, 1, false, false);
    const TShot s = Shoot(m);
    const int top = s.RowY(1), bottom = s.RowY(2) - 1;
    const RECT topRow{s.ColX(10), top, s.ColX(30), top + 1}, bottomRow{s.ColX(10), bottom, s.ColX(30), bottom + 1};
    const int want = c.Expect == clNone ? 0 : (topRow.right - topRow.left) / 2;
    for (const RECT& edge : {topRow, bottomRow}) {
      const int n = c.Expect == clNone ? s.Count(edge, kBorder) + s.Count(edge, kGrey) : s.Count(edge, c.Expect);
      EXPECT_NEAR(n, want, 1);
    }
    // Inside the band and on the other rows: nothing of it.
    EXPECT_EQ(0, s.Count(RECT{s.ColX(10), top + 1, s.ColX(30), bottom}, c.Expect == clNone ? kBorder : c.Expect));
    EXPECT_EQ(0, s.Count(RECT{s.ColX(10), s.RowY(0), s.ColX(30), s.RowY(1)}, c.Expect == clNone ? kBorder : c.Expect));
  }
}

TEST(QvMemoPaint, ABorderedControlClosesEveryRowWithAShadowLine) {
  for (const bool border : {false, true}) {
    SCOPED_TRACE(border);
    auto f = PaintedMemo(L"one\r\ntwo");
    TQvMemo& m = *f.Memo;
    m.SetBorderStyle(border ? TFormBorderStyle::bsSingle : TFormBorderStyle::bsNone);
    const TShot s = Shoot(m);
    const TColor shadow = ColorToRGB(clBtnShadow) & 0xFFFFFF;
    // A column of shadow pixels over both rows somewhere at the text area's right.
    int columns = 0;
    for (int x = s.ColX(10); x < s.Bmp->GetWidth(); ++x)
      columns += s.Count(RECT{x, 0, x + 1, 2 * s.H}, shadow) == 2 * s.H;
    EXPECT_EQ(columns, border ? 1 : 0);
  }
}

TEST(QvMemoPaint, RightMarginLineOverBackgroundButNotOverSelection) {
  auto f = PaintedMemo(L"              \r\nshort");
  TQvMemo& m = *f.Memo;
  m.SetRightMargin(10);
  m.SetRightMarginLine(mSolid);
  m.SetRightMarginColor(kMargin);
  m.SetSelection2(8, 0, 12, 0, false, false);
  const TShot s = Shoot(m);
  const int x = s.ColX(10);
  EXPECT_EQ(kSel, s.At(x, s.RowY(0) + 2));     // a selection hides it
  EXPECT_EQ(kMargin, s.At(x, s.RowY(1) + 2));  // a plain row shows it
  EXPECT_EQ(kMargin, s.At(x, s.RowY(7)));      // so does the area below the text
  EXPECT_EQ(kBack, s.At(x + 1, s.RowY(1) + 2));
  EXPECT_EQ(kBack, s.At(x - 1, s.RowY(1) + 2));
}

TEST(QvMemoPaint, MarginLineWritesNothingOutsideTheBitmap) {
  auto f = PaintedMemo(L"x");
  TQvMemo& m = *f.Memo;
  m.SetRightMarginLine(mSolid);
  m.SetRightMarginColor(kMargin);
  TBitmap b(20, 4);
  b.Canvas().Brush().SetColor(kBack);
  b.Canvas().FillRect(RECT{0, 0, 20, 4});
  const auto greens = [&] {
    int n = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 20; ++x) n += (b.GetPixel(x, y) & 0xFFFFFF) == kMargin;
    return n;
  };
  struct Case {
    int X0, X1, Top, Bottom, Want;
  } cases[] = {
      {-5, -3, 0, 4, 0},     // left of the bitmap
      {-2, 0, 0, 4, 0},      // the test pixel at x -1
      {40, 42, 0, 4, 0},     // right of it
      {17, 20, 0, 4, 4},     // clipped to the last column
      {3, 3, -10, 100, 4},   // rows clipped both ways
      {3, 3, 2, 2, 0},       // no rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X0 << ".." << c.X1);
    b.Canvas().FillRect(RECT{0, 0, 20, 4});
    m.DrawRightMarginLine(b, c.X0, c.Top, c.X1, c.Bottom);
    EXPECT_EQ(c.Want, greens());
  }
  TBitmap empty;
  m.DrawRightMarginLine(empty, 0, 0, 5, 5);  // nothing to write into
}

TEST(QvMemoPaint, LongRowIsDrawnInPiecesAtTheRightCells) {
  std::wstring row(5000, L'x');
  row[1500] = L'|';
  auto f = PaintedMemo(row);
  TQvMemo& m = *f.Memo;
  m.SetLeftCol(1495);
  const TShot s = Shoot(m);
  // Column 1500 is the sixth cell on screen; its glyph differs from the x beside it.
  const auto cellPixels = [&](int screenCol) {
    std::vector<TColor> v;
    const RECT r = s.Cell(screenCol, 0);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) v.push_back(s.At(x, y));
    return v;
  };
  EXPECT_NE(cellPixels(5), cellPixels(4));
  EXPECT_EQ(cellPixels(4), cellPixels(6));
  EXPECT_EQ(cellPixels(3), cellPixels(4));
  EXPECT_GT(m.GetMaxTextWidth(), 4000 * s.W);
}

TEST(QvMemoPaint, ScrollByThreeRowsRepaintsOnlyTheNewRowsAndMatchesAFullFrame) {
  std::wstring text;
  for (int i = 0; i < 60; ++i) text += L"row " + std::to_wstring(i) + L" text\t" + std::wstring(i % 7, L'#') + L"\r\n";
  auto f = PaintedMemo(text, 400, 330);
  TQvMemo& m = *f.Memo;
  m.SetRightMargin(12);
  m.SetRightMarginLine(mSolid);
  TShot s = Shoot(m);
  const int H = s.H;
  // A mark in the back bitmap on screen row 6: a reused frame carries it up to row 3.
  TBitmap& back = *m.GetBmpOut();
  const TColor mark = 0x123456;
  back.SetPixel(200, 6 * H + 3, mark);
  m.SetOffsetScrollMode(osmAllow);
  m.SetTopLine(3);
  const TShot scrolled = Shoot(m);
  EXPECT_EQ(mark, back.GetPixel(200, 3 * H + 3) & 0xFFFFFF);
  back.SetPixel(200, 3 * H + 3, kBack);

  m.SetOffsetScrollMode(osmNone);
  const TShot full = Shoot(m);
  ASSERT_EQ(full.Bmp->GetWidth(), scrolled.Bmp->GetWidth());
  int differing = 0;
  for (int y = 0; y < full.Bmp->GetHeight(); ++y)
    for (int x = 0; x < full.Bmp->GetWidth(); ++x)
      if (full.At(x, y) != scrolled.At(x, y) && !(x == s.G + 200 && y == 3 * H + 3)) ++differing;
  EXPECT_EQ(0, differing);
}

TEST(QvMemoPaint, ScrollFartherThanAScreenRepaintsEverything) {
  std::wstring text;
  for (int i = 0; i < 80; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
  auto f = PaintedMemo(text, 300, 160);
  TQvMemo& m = *f.Memo;
  Shoot(m);
  TBitmap& back = *m.GetBmpOut();
  const int H = m.GetCellSize().H;
  back.SetPixel(150, H + 3, 0x123456);
  back.SetPixel(150, 8 * H + 3, 0x123456);
  m.SetOffsetScrollMode(osmAllow);
  m.SetTopLine(m.GetVisibleRowMax() - 1);
  Shoot(m);
  for (int y = 0; y < back.GetHeight(); ++y) EXPECT_NE(0x123456u, back.GetPixel(150, y) & 0xFFFFFF) << y;
}

TEST(QvMemoPaint, InvalidationCoversTheAskedRows) {
  auto f = PaintedMemo(L"a\r\nb\r\nc\r\nd\r\ne\r\nf");
  TQvMemo& m = *f.Memo;
  Shoot(m);
  const HWND h = m.GetHandle();
  const int H = m.GetCellSize().H;
  const auto updated = [&](const std::function<void()>& act) {
    ValidateRect(h, nullptr);
    act();
    RECT r{};
    GetUpdateRect(h, &r, FALSE);
    return r;
  };
  ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
  RECT r = updated([&] { m.InvalidateLines(3, 2); });
  EXPECT_EQ(1, r.left);  // the gutter repaints with its rows
  EXPECT_EQ(2 * H, r.top);
  EXPECT_EQ(4 * H, r.bottom);
  r = updated([&] { m.InvalidateLines(-1, -1); });
  EXPECT_EQ(m.EditorRect(true, -1).left, r.left);  // the text area alone
  r = updated([&] { m.InvalidateLine(4); });
  EXPECT_EQ(4 * H, r.top);
  EXPECT_EQ(5 * H, r.bottom);
  m.SetNoUpdate(true);
  r = updated([&] { m.Invalidate(); });
  EXPECT_TRUE(IsRectEmpty(&r));
  m.SetNoUpdate(false);
  // From a row to the end: down to the bottom of the text area, where a row deleted last stood
  // (its number in the gutter too).
  r = updated([&] {
    m.GetLines()->Delete(0);
    m.InvalidateLines(0, -1);
  });
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(m.EditorRect(true, -1).bottom, r.bottom);
}

TEST(QvMemoPaint, ComplexScriptsAndSurrogatesReachTheScreen) {
  // Arabic, CJK and a surrogate pair: drawn through Uniscribe without failing, with ink.
  auto f = PaintedMemo(L"\u0645\u0631\u062D\u0628\u0627 abc\r\n\u4E2D\u6587\u5B57 \U0001F600 e\u0301");
  TQvMemo& m = *f.Memo;
  m.GetFont().SetColor(clBlack);
  const TShot s = Shoot(m);
  EXPECT_GT(s.Count(RECT{s.G + 1, 0, s.G + 200, s.H}, clBlack), 0);
  EXPECT_GT(s.Count(RECT{s.G + 1, s.H, s.G + 200, 2 * s.H}, clBlack), 0);
}

TEST(QvMemoPaint, ProportionalFontDrawsOverTheRowBackground) {
  auto f = PaintedMemo(L"plain words here\r\nnext");
  TQvMemo& m = *f.Memo;
  memotest::UseProportionalFont(m);
  ASSERT_FALSE(m.GetMonospacedFont());
  m.GetFont().SetColor(clBlack);
  m.SetSelection2(6, 0, 11, 0, false, false);
  const TShot s = Shoot(m);
  const RECT row{s.G + 1, 0, s.G + 60, s.H};
  const int area = (row.right - row.left) * (row.bottom - row.top);
  EXPECT_GT(s.Count(row, kBack), area / 2);  // glyphs on the background, not in boxes
  EXPECT_GT(s.Count(row, clBlack), 0);
  EXPECT_EQ(kBack, s.At(s.G, s.H / 2));  // the pixel column before the text too
  EXPECT_GT(s.Count(RECT{s.G + 1, 0, s.G + 200, s.H}, kSel), 0);
}

// The pixels of two frames from x FromX on (0: the gutter and the bars included).
int DifferingPixels(const TShot& A, const TShot& B, int FromX = 0) {
  if (A.Bmp->GetWidth() != B.Bmp->GetWidth() || A.Bmp->GetHeight() != B.Bmp->GetHeight()) return -1;
  int n = 0;
  for (int y = 0; y < A.Bmp->GetHeight(); ++y)
    for (int x = FromX; x < A.Bmp->GetWidth(); ++x) n += A.At(x, y) != B.At(x, y);
  return n;
}

TEST(QvMemoPaint, HorizontalScrollPaintsWhatAFreshEditorPaints) {
  // Tabs, a selection, the margin line and complex segments (whose analyses are kept between
  // frames) under a scroll in steps both ways, once together with a vertical scroll.
  std::wstring text;
  for (int i = 0; i < 14; ++i)
    text += L"row " + std::to_wstring(i) + L"\tcol\t" + std::wstring(static_cast<size_t>(i * 3), L'=') +
            L" \u4E2D\u6587 \u0645\u0631\u062D\u0628\u0627 e\u0301nd of the row\r\n";
  const auto setUp = [&](TQvMemo& m) {
    m.GetFont().SetColor(clBlack);
    m.SetShowTabs(true);
    m.SetRightMargin(30);
    m.SetRightMarginLine(mSolid);
    m.SetRightMarginColor(kMargin);
    m.SetSelection2(5, 2, 9, 4, false, false);
    Shoot(m);  // lays the bars out for the widest row
  };
  auto scrolled = PaintedMemo(text, 400, 200);
  TQvMemo& m = *scrolled.Memo;
  setUp(m);
  struct Step {
    int LeftCol, TopLine;
  } steps[] = {{3, 0}, {7, 0}, {8, 0}, {2, 0}, {6, 2}, {0, 2}};
  for (const auto& st : steps) {
    SCOPED_TRACE(testing::Message() << "left col " << st.LeftCol << " top " << st.TopLine);
    m.SetOffsetScrollMode(osmAllow);
    m.SetTopLine(st.TopLine);
    m.SetLeftCol(st.LeftCol);
    ASSERT_EQ(st.LeftCol, m.GetLeftCol());
    const TShot a = Shoot(m);
    auto fresh = PaintedMemo(text, 400, 200);
    setUp(*fresh.Memo);
    fresh.Memo->SetTopLine(st.TopLine);
    fresh.Memo->SetLeftCol(st.LeftCol);
    const TShot b = Shoot(*fresh.Memo);
    EXPECT_EQ(0, DifferingPixels(a, b));
  }
}

TEST(QvMemoPaint, ComplexRowsRepaintLikeAFreshEditorAfterEditsAndFontChanges) {
  // The analyses kept from frame to frame must follow the text and the font.
  const std::wstring before = L"ab \u0645\u0631\u062D\u0628\u0627 cd\r\n\u4E2D\u6587 x\r\nplain\r\ne\u0301\u0645";
  const std::wstring after = L"ab \u0645\u0631\u062D\u0628\u0627\u0627\u0627 cd\r\n\u4E2D\u6587 x\r\nplain\r\ne\u0301\u0645";
  const auto bigger = [](TQvMemo& m) {
    TFont font;
    font.SetName(L"DejaVu Sans Mono");
    font.SetSize(12);
    font.SetQuality(TFontQuality::fqNonAntialiased);
    m.SetFont(font);
    m.SetFontQuality(TFontQuality::fqNonAntialiased);
    m.SetCellMetrics(m.GetBmpOut()->Canvas().TextWidth(L"W"), m.GetCellSize().H, true);
  };
  auto f = PaintedMemo(before);
  TQvMemo& m = *f.Memo;
  m.GetFont().SetColor(clBlack);
  Shoot(m);
  Shoot(m);
  m.SetCursor(7, 0, false);
  m.InsertText(L"\u0627\u0627");
  ASSERT_EQ(after, m.GetMemoText());
  const TShot edited = Shoot(m);
  auto fresh = PaintedMemo(after);
  fresh.Memo->GetFont().SetColor(clBlack);
  fresh.Memo->SetCursor(9, 0, false);
  // The edited row's change bar in the gutter is the one difference wanted.
  EXPECT_EQ(0, DifferingPixels(edited, Shoot(*fresh.Memo), edited.G));

  bigger(m);
  m.GetFont().SetColor(clBlack);
  const TShot grown = Shoot(m);
  bigger(*fresh.Memo);
  fresh.Memo->GetFont().SetColor(clBlack);
  EXPECT_EQ(0, DifferingPixels(grown, Shoot(*fresh.Memo), grown.G));
}

TEST(QvMemoPaint, LettersAfterWideCharactersStandWhereTheCaretMeasuresThem) {
  // Row 0 has x after text the plain output and the script engine could size differently; the
  // x must be drawn where the caret's measure puts its column.
  struct Case {
    const wchar_t* Lead;
  } cases[] = {{L"\u4E2D\u6587"}, {L"\u00E9\u0416\u03A9"}, {L"e\u0301"}};
  for (const auto& c : cases) {
    const std::wstring lead = c.Lead;
    SCOPED_TRACE(testing::Message() << "lead of " << lead.size());
    auto f = PaintedMemo(lead + L"x\r\nx");
    TQvMemo& m = *f.Memo;
    m.GetFont().SetColor(clBlack);
    const TShot s = Shoot(m);
    const int at = m.TextLength(0, static_cast<int>(lead.size()), false, false);
    // The x of row 0 is the x of row 1 moved by the measured width.
    int same = 0, ink = 0;
    for (int y = 0; y < s.H; ++y)
      for (int x = 0; x < s.W; ++x) {
        const TColor ref = s.At(s.ColX(0) + x, s.RowY(1) + y);
        ink += ref == clBlack;
        same += ref == clBlack && s.At(s.ColX(0) + at + x, s.RowY(0) + y) == clBlack;
      }
    EXPECT_GT(ink, 5);
    EXPECT_EQ(ink, same);
  }
}

TEST(QvMemoPaint, RowsWiderThanTheWindowBringTheHorizontalBar) {
  auto f = PaintedMemo(std::wstring(200, L'x') + L"\r\nshort", 400, 200);
  TQvMemo& m = *f.Memo;
  m.ResizeScrollBars(false, 0);
  ASSERT_FALSE(m.GetHScrollVisible());  // no row has been measured yet
  Shoot(m);
  EXPECT_TRUE(m.GetHScrollVisible());
  EXPECT_GE(m.GetHScrollMax(), 200);

  auto narrow = PaintedMemo(L"short\r\nrows", 400, 200);
  Shoot(*narrow.Memo);
  EXPECT_FALSE(narrow.Memo->GetHScrollVisible());
}

// The square where the two bars meet is the editor's to paint: the bars' face, not whatever
// the window held there.
TEST(QvMemoPaint, TheSquareBetweenTheTwoBarsTakesTheBarsFace) {
  std::wstring text;
  for (int i = 0; i < 60; ++i) text += std::wstring(200, L'x') + L"\r\n";
  auto f = PaintedMemo(text, 400, 200);
  TQvMemo& m = *f.Memo;
  Shoot(m);  // measures the rows: the horizontal bar comes
  const TShot s = Shoot(m);
  ASSERT_TRUE(m.GetHScrollVisible());
  ASSERT_TRUE(m.GetVScrollVisible());
  const RECT c = m.GetClientRect();
  EXPECT_EQ(ColorToRGB(clBtnFace) & 0xFFFFFF, s.At(c.right - 2, c.bottom - 2));
}

TEST(QvMemoPaint, CombiningMarksStackOnTheirBaseCharacter) {
  // Row 0 carries an acute accent on an e, row 1 is the same text without it. The accent adds
  // ink above the e in the e's own cell and moves nothing after it, also where a selection edge
  // or a long row's piece boundary falls between the e and its mark.
  struct Case {
    const char* What;
    int Base, LeftCol, SelFrom, SelTo;
  } cases[] = {
      {"alone", 0, 0, 0, 0},
      {"selection ends between", 0, 0, 0, 1},
      {"selection starts between", 0, 0, 1, 2},
      {"piece boundary", 1023, 1020, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::wstring lead(static_cast<size_t>(c.Base), L'a');
    auto f = PaintedMemo(lead + L"e\u0301xy\r\n" + lead + L"exy");
    TQvMemo& m = *f.Memo;
    m.GetFont().SetColor(clBlack);
    TQvMemoTestPeer::LeftCol(m) = c.LeftCol;
    if (c.SelTo > c.SelFrom) m.SetSelection2(c.Base + c.SelFrom, 0, c.Base + c.SelTo, 0, false, false);
    const TShot s = Shoot(m);
    const int col = c.Base - c.LeftCol;
    const auto pixels = [&](int screenCol, int row) {
      std::vector<TColor> v;
      const RECT r = s.Cell(screenCol, row);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) v.push_back(s.At(x, y));
      return v;
    };
    // Ink in the upper part of a cell: pixels unlike the cell's bottom-left corner.
    const auto inkAbove = [&](int screenCol, int row) {
      const RECT r = s.Cell(screenCol, row);
      const TColor bg = s.At(r.left, r.bottom - 1);
      int n = 0;
      for (int y = r.top; y < r.top + s.H * 2 / 5; ++y)
        for (int x = r.left; x < r.right; ++x) n += s.At(x, y) != bg;
      return n;
    };
    EXPECT_GT(inkAbove(col, 0), inkAbove(col, 1));
    EXPECT_EQ(pixels(col + 1, 1), pixels(col + 1, 0));  // x in its cell
    EXPECT_EQ(pixels(col + 2, 1), pixels(col + 2, 0));  // y in its cell
    EXPECT_EQ(pixels(col + 3, 1), pixels(col + 3, 0));  // nothing after the row
  }
}

TEST(QvMemoPaint, NothingIsPaintedWhileSuspended) {
  auto f = PaintedMemo(L"text");
  TQvMemo& m = *f.Memo;
  m.SetSuspendPainting(true);
  TBitmap b;
  m.PaintTo(b);
  EXPECT_EQ(0u, b.GetPixel(50, 5) & 0xFFFFFF);  // the new bitmap stays black
  m.SetSuspendPainting(false);
}

}  // namespace


namespace {

std::wstring Widen(const std::string& s) {
  std::wstring w(s.size(), L'\0');
  w.resize(static_cast<size_t>(
      MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()))));
  return w;
}

std::string ReadFile(const std::wstring& path) {
  std::string bytes;
  if (FILE* fp = _wfopen(path.c_str(), L"rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, n);
    fclose(fp);
  }
  return bytes;
}

// A 32-bit bottom-up BMP of the bitmap's pixels.
bool SaveBmp(TBitmap& b, const std::wstring& path) {
  FILE* fp = _wfopen(path.c_str(), L"wb");
  if (!fp) return false;
  const int w = b.GetWidth(), h = b.GetHeight();
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  ih.biCompression = BI_RGB;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(w) * h * 4;
  fwrite(&fh, sizeof fh, 1, fp);
  fwrite(&ih, sizeof ih, 1, fp);
  for (int y = h - 1; y >= 0; --y) fwrite(b.ScanLine(y), 4, static_cast<size_t>(w), fp);
  fclose(fp);
  return true;
}

// For a person to look at: the fixture document in a shown window, captured into
// memo-view-capture.bmp in the test's working folder (build/tests), not among the program's files.
TEST(QvMemoPaint, FixtureDocumentInAShownWindowIsCaptured) {
  const std::wstring fixtures = L"Z:" + Widen(FENWIX_FIXTURES);
  const std::wstring text = Widen(ReadFile(fixtures + L"/memo/view-sample.txt"));
  ASSERT_FALSE(text.empty());
  auto f = PaintedMemo(text, 640, 260);
  TQvMemo& m = *f.Memo;
  m.SetLineNumbers(true);
  m.SetHighlightLine(true);
  m.SetShowTabs(true);
  m.SetAllowURLClick(true);
  m.SetRightMargin(80);
  m.SetRightMarginLine(mSolid);
  m.SetSelection2(4, 1, 9, 2, false, false);
  f.Form->Show();
  SetWindowPos(f.Form->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateWindow(m.GetHandle());
  MSG msg;
  // Bounded: the editor's timers keep the queue from ever running dry.
  for (int i = 0; i < 200 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&msg);
  // The shown window's own frame, as its paint composes it (a copy from the screen reads black
  // under this Wine's display driver).
  TBitmap shot;
  m.PaintTo(shot);
  ASSERT_EQ(640, shot.GetWidth());
  EXPECT_TRUE(SaveBmp(shot, L"memo-view-capture.bmp"));
  int ink = 0, background = 0;
  for (int y = 0; y < 260; ++y)
    for (int x = m.GetGutterWidth(); x < 640; ++x) {
      const TColor c = shot.GetPixel(x, y) & 0xFFFFFF;
      ink += c == 0;
      background += c == kBack;
    }
  EXPECT_GT(ink, 1000);
  EXPECT_GT(background, 640 * 100);
}

}  // namespace
// A selection is drawn the same whichever end is its anchor: commands leave the anchor after the
// caret (the lines moved up or down stay selected with the caret at their start).
TEST(QvMemoPaint, ASelectionIsDrawnWhicheverEndIsTheAnchor) {
  struct TCase {
    const char* Name;
    std::function<void(TQvMemo&)> Select;
    int Row, Col, Cols;  // the selected cells of the row looked at
    int OtherRow;        // a row left unselected
  };
  const TCase cases[] = {
      {"one row, forwards", [](TQvMemo& m) { m.SetSelection2(1, 1, 3, 1, true, false); }, 1, 1, 2, 0},
      {"one row, backwards", [](TQvMemo& m) { m.SetSelection2(3, 1, 1, 1, true, false); }, 1, 1, 2, 0},
      {"two rows, backwards: the rest of the first row", [](TQvMemo& m) { m.SetSelection2(2, 2, 1, 1, true, false); },
       1, 1, 3, 0},
      {"two rows, backwards: the start of the second row", [](TQvMemo& m) { m.SetSelection2(2, 2, 1, 1, true, false); },
       2, 0, 2, 3},
      {"a line moved down", [](TQvMemo& m) {
         m.SetCursor(1, 0, true);
         m.acnMoveLinesDown();
       }, 1, 0, 4, 0},
      {"a line moved up", [](TQvMemo& m) {
         m.SetCursor(1, 3, true);
         m.acnMoveLinesUp();
       }, 2, 0, 2, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = PaintedMemo(L"aaaa\r\nbbbb\r\ncccc\r\ndd");
    TQvMemo& m = *f.Memo;
    c.Select(m);
    const TShot s = Shoot(m);
    const RECT cells = s.Cell(c.Col, c.Row, c.Cols);
    // The selected letters are drawn over the selection's colour in the window's own.
    EXPECT_GT(s.Count(cells, kSel), (cells.right - cells.left) * (cells.bottom - cells.top) * 2 / 3);
    EXPECT_EQ(s.Count(s.Cell(0, c.OtherRow, 4), kSel), 0);
  }
}
