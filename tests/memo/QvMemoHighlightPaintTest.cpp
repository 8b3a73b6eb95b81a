// Find and word highlights and the extra cursors of multi-edit mode painted over a row: the fill
// behind each character read back from the painted frame (DejaVu Sans Mono without antialiasing,
// so fills are exact).
#include <gtest/gtest.h>

#include <memory>

#include "QvMemoTestPeer.h"
#include "common/QvIniFiles.h"
#include "memo/editor/QvGutter.h"

using memotest::NewMemoOnForm;
using memotest::TMemoOnForm;

namespace {

TMemoOnForm PlainMemo(const std::wstring& text, TColor back = 0xFFFFFF) {
  TMemoOnForm f = memotest::NewPaintMemoOnForm(text, 400, 200, back == 0xFFFFFF ? 0 : 0xC0C0C0, back);
  TQvMemo& m = *f.Memo;
  m.SetSelBkColor(0x804020);
  return f;
}

// The pixels of colour c behind columns col .. col+n-1 of row r.
int Fill(TQvMemo& m, int col, int r, int n, TColor c) {
  TBitmap b;
  m.PaintTo(b);
  const int G = m.GetGutterWidth(), W = m.GetCellSize().W, H = m.GetCellSize().H;
  int count = 0;
  for (int y = r * H; y < (r + 1) * H; ++y)
    for (int x = G + 1 + col * W; x < G + 1 + (col + n) * W; ++x)
      count += static_cast<TColor>(b.GetPixel(x, y) & 0xFFFFFF) == static_cast<TColor>(ColorToRGB(c));
  return count;
}

// A highlighted cell is mostly fill; a plain one has none of it.
bool Highlighted(TQvMemo& m, int col, int r, TColor c) {
  return Fill(m, col, r, 1, c) > m.GetCellSize().W * m.GetCellSize().H / 2;
}

TEST(QvMemoHighlightPaint, HighlightWordsAreWholeWordsOrWholeTags) {
  struct TCase {
    const char* What;
    const wchar_t* Row;
    const wchar_t* Word;
    const char* Cells;  // per column: '#' highlighted, '.' not
  } cases[] = {
      {"every whole occurrence", L"foo bar foo", L"foo", "###.....###"},
      {"not inside a longer word", L"foobar foo", L"foo", ".......###"},
      {"a whole tag passes without word breaks", L"<b>x", L"<b>", "###."},
      {"one character at the row's end", L"a b", L"b", "..#"},
      {"a trailing delete mark is not part of the word", L"ab ab", L"ab\x7F", "##.##"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = PlainMemo(c.Row);
    TQvMemo& m = *f.Memo;
    m.HighlightWords().Add(c.Word);
    const TColor fill = m.RotatedHighlightColour(m.GetHighlightWordsColor(), 0);
    std::string got;
    for (size_t i = 0; i < std::wcslen(c.Row); ++i) got += Highlighted(m, static_cast<int>(i), 0, fill) ? '#' : '.';
    EXPECT_EQ(got, c.Cells);
  }
}

// Highlight expressions: each entry its own search and colours, painted after (over) every other
// kind; an entry restored without options takes the highlight words' look.
TEST(QvMemoHighlightPaint, HighlightExpressionsUseTheirOwnSearchAndColours) {
  constexpr TColor kBack = 0x30C0F0;
  struct TCase {
    const char* What;
    const wchar_t* Row;
    const wchar_t* Expression;
    bool Options, Case, Whole, RegEx;
    const char* Cells;
  } cases[] = {
      {"without case by default", L"Ab ab aB", L"ab", true, false, false, false, "##.##.##"},
      {"with case", L"Ab ab aB", L"ab", true, true, false, false, "...##..."},
      {"inside words unless whole words", L"xab ab", L"ab", true, false, false, false, ".##.##"},
      {"whole words only", L"xab ab", L"ab", true, false, true, false, "....##"},
      {"a regular expression", L"a1 b22 c", L"[0-9]+", true, false, false, true, ".#..##.."},
      {"no options", L"ab ab", L"ab", false, false, false, false, "##.##"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = PlainMemo(c.Row);
    TQvMemo& m = *f.Memo;
    TColor fill = m.RotatedHighlightColour(m.GetHighlightWordsColor(), 0);
    if (c.Options) {
      auto* o = new THighlightExpressionOption;
      o->BackgroundColor = kBack;
      o->TextColor = 0x000000;
      o->MatchCase = c.Case;
      o->MatchWholeWord = c.Whole;
      o->MatchRegEx = c.RegEx;
      m.HighlightExpressionList().AddObject(c.Expression, o);
      fill = kBack;
    } else {
      m.HighlightExpressionList().Add(c.Expression);
    }
    std::string got;
    for (size_t i = 0; i < std::wcslen(c.Row); ++i) got += Highlighted(m, static_cast<int>(i), 0, fill) ? '#' : '.';
    EXPECT_EQ(got, c.Cells);
  }
  // Over a highlight word of the same text: the expression's colour is the one seen.
  auto f = PlainMemo(L"ab ab");
  TQvMemo& m = *f.Memo;
  m.HighlightWords().Add(L"ab");
  auto* o = new THighlightExpressionOption;
  o->BackgroundColor = kBack;
  m.HighlightExpressionList().AddObject(L"ab", o);
  EXPECT_TRUE(Highlighted(m, 3, 0, kBack));
}

TEST(QvMemoHighlightPaint, TheSelectionIsLeftOutOfHighlights) {
  struct TCase {
    const char* What;
    const wchar_t* Text;
    int SX, SY, EX, EY;
    int Row;
    const char* Cells;
  } cases[] = {
      {"a match around a one-row selection is two pieces", L"abcdef", 2, 0, 4, 0, 0, "##..##"},
      {"a row strictly inside a selection of several rows gets none", L"x\r\nabcdef\r\ny", 0, 0, 1, 2, 1, "......"},
      {"the first row of a selection keeps the part before it", L"abcdef abcdef\r\ny", 7, 0, 1, 1, 0,
       "######......."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = PlainMemo(c.Text);
    TQvMemo& m = *f.Memo;
    m.HighlightSelections().Add(L"abcdef");
    TQvMemoTestPeer::SetSelectionFields(m, c.SX, c.SY, c.EX, c.EY);
    const TColor fill = m.RotatedHighlightColour(m.GetHighlightSelectionColor(), 0);
    std::string got;
    for (size_t i = 0; i < std::strlen(c.Cells); ++i) got += Highlighted(m, static_cast<int>(i), c.Row, fill) ? '#' : '.';
    EXPECT_EQ(got, c.Cells);
  }
}

TEST(QvMemoHighlightPaint, EachHighlightWordTurnsTheHueAndTextContrastsWithTheBackground) {
  auto f = PlainMemo(L"one two");
  TQvMemo& m = *f.Memo;
  m.HighlightWords().Add(L"one");
  m.HighlightWords().Add(L"two");
  const TColor first = m.RotatedHighlightColour(m.GetHighlightWordsColor(), 0);
  const TColor second = m.RotatedHighlightColour(m.GetHighlightWordsColor(), 1);
  EXPECT_NE(ColorToRGB(first), ColorToRGB(second));
  // Entry 0 keeps the hue of red mixed half and half with white.
  EXPECT_EQ(ColorToRGB(first), RGB(255, 128, 128));
  EXPECT_TRUE(Highlighted(m, 0, 0, first));
  EXPECT_TRUE(Highlighted(m, 4, 0, second));
  EXPECT_FALSE(Highlighted(m, 4, 0, first));
  EXPECT_GT(Fill(m, 0, 0, 3, clBlack), 0);  // dark text on a light background

  auto dark = PlainMemo(L"one", 0x202020);
  dark.Memo->HighlightWords().Add(L"one");
  EXPECT_EQ(dark.Memo->HighlightContrastColour(), static_cast<TColor>(clWhite));
  EXPECT_GT(Fill(*dark.Memo, 0, 0, 3, clWhite), 0);
}

TEST(QvMemoHighlightPaint, FindResultsAndTheSmartWord) {
  {
    // Find results in their own colours; not with find and replace while search highlights are off.
    auto f = PlainMemo(L"find me, Find");
    TQvMemo& m = *f.Memo;
    m.HighlightFinds().Add(L"find");
    EXPECT_TRUE(Highlighted(m, 0, 0, m.GetHighlightFindColor()));
    EXPECT_TRUE(Highlighted(m, 9, 0, m.GetHighlightFindColor()));  // without case
    m.GetFindAllSettings().bCase = true;
    m.Invalidate();
    EXPECT_FALSE(Highlighted(m, 9, 0, m.GetHighlightFindColor()));
    m.GetFindAllSettings().bFindReplace = true;
    m.SetSearchHighlightEnabled(false);
    m.Invalidate();
    EXPECT_FALSE(Highlighted(m, 0, 0, m.GetHighlightFindColor()));
    EXPECT_FALSE(Highlighted(m, 0, 0, m.GetAutoHighlightWordsColor()));
  }
  {
    // The smart-highlight word inside longer words only when whole words are not asked for.
    auto f = PlainMemo(L"ab abc");
    TQvMemo& m = *f.Memo;
    TSmartHighlightOptions o;
    o.Enabled = true;
    o.OnlyWholeWords = true;
    m.SetSmartHighlightOptions(o);
    TQvMemoTestPeer::AutoHighlightWord(m) = L"ab";
    m.Invalidate();
    EXPECT_TRUE(Highlighted(m, 0, 0, m.GetAutoHighlightWordsColor()));
    EXPECT_FALSE(Highlighted(m, 3, 0, m.GetAutoHighlightWordsColor()));
    o.OnlyWholeWords = false;
    m.SetSmartHighlightOptions(o);
    TQvMemoTestPeer::AutoHighlightWord(m) = L"ab";
    m.Invalidate();
    EXPECT_TRUE(Highlighted(m, 3, 0, m.GetAutoHighlightWordsColor()));
  }
}


TEST(QvMemoHighlightPaint, AnExtraCursorsSelectionOverThreeRowsAndItsCaretBar) {
  struct TCase {
    const char* What;
    bool ShowCRLF;
    const char* Rows[3];  // per column 0..7: '#' selection fill, '.' none
  } cases[] = {
      {"line-break cells after the first and middle rows", false, {"..#####.", "#######.", "###....."}},
      {"no line-break cells with line ends shown", true, {"..####..", "######..", "###....."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto f = PlainMemo(L"abcdef\r\nghijkl\r\nmnopqr\r\nstu");
    TQvMemo& m = *f.Memo;
    m.SetShowCRLF(c.ShowCRLF);
    m.SetMultiEditMode(true);
    TMultiCursorPos cur;
    cur.aSelStartX = 2, cur.aSelStartY = 0, cur.aSelEndX = 3, cur.aSelEndY = 2;
    cur.aCurX = 3, cur.aCurY = 2;
    cur.aSelectMode = true;
    TMultiCursorPos bar;  // a cursor without a selection
    bar.aCurX = 5, bar.aCurY = 3;  // past the row's end: nothing else is drawn there
    m.GetMultiCursorList() = {cur, bar};
    m.Invalidate();
    for (int r = 0; r < 3; ++r) {
      std::string got;
      for (int i = 0; i < 8; ++i) got += Highlighted(m, i, r, m.GetSelBkColor()) ? '#' : '.';
      EXPECT_EQ(got, c.Rows[r]) << "row " << r;
    }
    // Selected characters in white; the caret bar of the second cursor, one pixel wide.
    EXPECT_GT(Fill(m, 0, 1, 6, clWhite), 0);
    TBitmap b;
    m.PaintTo(b);
    const int G = m.GetGutterWidth(), W = m.GetCellSize().W, H = m.GetCellSize().H;
    int bar1 = 0;
    for (int y = 3 * H + 1; y < 4 * H - 1; ++y)
      for (int xx = G + 5 * W - 1; xx <= G + 5 * W + 1; ++xx) bar1 += (b.GetPixel(xx, y) & 0xFFFFFF) == 0;
    EXPECT_EQ(bar1, H - 2);
  }
}

}  // namespace
