// Fold glyphs in pixels: shapes of both states, filled and outlined triangles, the box a small
// row gets, pens that grow with the screen's dots per inch, the colours a glyph takes without
// one, and the gutter drawing a glyph on a fold's head row and a tick on its end row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvGutter.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/GdiPlus.h"

using memotest::NewMemo;
using memotest::NewMemoOnForm;
using memotest::Rows;
using memotest::TMemoOnForm;

namespace {

constexpr TColor kInk = 0x000080;  // dark red, as TColor (BGR)

// A white bitmap with one glyph drawn into Box.
std::unique_ptr<TBitmap> Glyph(TQvMemo& m, int Style, int State, RECT Box, TColor Color = kInk, int Size = 40) {
  auto bmp = std::make_unique<TBitmap>(Size, Size);
  bmp->Canvas().Brush().SetColor(clWhite);
  bmp->Canvas().FillRect(RECT{0, 0, Size, Size});
  {
    TGdiGraphics g(bmp->Canvas().GetHandle());
    EXPECT_TRUE(g.Valid());
    m.DrawFoldGlyph(bmp->Canvas(), g, Color, State, Style, Box);
  }
  return bmp;
}

bool Inked(const TBitmap& b, int X, int Y) { return ColorToRGB(b.GetPixel(X, Y)) != clWhite; }

int InkedCount(const TBitmap& b, RECT R) {
  int n = 0;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x) n += Inked(b, x, y);
  return n;
}

TEST(QvMemoFoldGlyph, ShapesAndStates) {
  auto m = NewMemo();
  const RECT box{0, 0, 16, 16};
  struct Case {
    const char* Name;
    int Style, State;
    POINT Ink, Blank;  // a pixel the glyph covers, one it leaves white
  } cases[] = {
      {"square with plus: the vertical stroke", 0, 1, {8, 5}, {5, 5}},
      {"square with minus: no vertical stroke", 0, 2, {5, 8}, {8, 5}},
      {"triangle filled: the inside", 6, 1, {7, 8}, {13, 2}},
      {"triangle outlined: the inside stays clear", 4, 1, {4, 8}, {7, 8}},
      {"chevron down: the middle of its lower point", 2, 2, {8, 10}, {8, 4}},
      {"chevron right: the point on the right", 2, 1, {11, 8}, {4, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto b = Glyph(*m, c.Style, c.State, box);
    EXPECT_TRUE(Inked(*b, c.Ink.x, c.Ink.y));
    EXPECT_FALSE(Inked(*b, c.Blank.x, c.Blank.y));
  }
}

TEST(QvMemoFoldGlyph, StylesOutsideTheRangeDrawNothing) {
  auto m = NewMemo();
  for (int style : {-1, 14, 99}) {
    auto b = Glyph(*m, style, 1, RECT{0, 0, 16, 16});
    EXPECT_EQ(0, InkedCount(*b, RECT{0, 0, 40, 40})) << style;
  }
  for (int style = 0; style <= 13; ++style) {
    auto b = Glyph(*m, style, 1, RECT{0, 0, 16, 16});
    EXPECT_GT(InkedCount(*b, RECT{0, 0, 16, 16}), 0) << style;
  }
}

TEST(QvMemoFoldGlyph, SmallRowsGiveSquaresAFifteenPixelBox) {
  auto m = NewMemo();
  const RECT row{0, 0, 10, 10};
  auto square = Glyph(*m, 0, 1, row);
  EXPECT_GT(InkedCount(*square, RECT{0, 10, 40, 16}), 0) << "the square reaches below the 10-pixel row";
  auto chevron = Glyph(*m, 2, 1, row);
  EXPECT_EQ(0, InkedCount(*chevron, RECT{0, 10, 40, 40})) << "a chevron shrinks with the row";
  EXPECT_EQ(0, InkedCount(*chevron, RECT{10, 0, 40, 40}));
}

TEST(QvMemoFoldGlyph, PensFollowTheDotsPerInch) {
  // The flat top edge of the open outlined triangle, crossed a quarter of the way in: its
  // thickness is the pen, trunc(dpi / 96 x factor) anti-aliased over at most one more pixel.
  struct Case {
    int Dpi, Style;  // 4: factor 1, 8: factor 2
    int Min, Max;
  } cases[] = {
      {96, 4, 1, 2},   // 1 pixel
      {144, 4, 1, 2},  // trunc(1.5) = 1
      {96, 8, 2, 3},   // 2 pixels
      {144, 8, 3, 4},  // trunc(3) = 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dpi << " dpi, style " << c.Style);
    auto m = NewMemo();
    TQvMemoTestPeer::CurrentDPI(*m) = c.Dpi;
    const int side = c.Dpi * 16 / 96;
    auto b = Glyph(*m, c.Style, 2, RECT{0, 0, side, side});
    const int inset = static_cast<int>(std::lround(side / 6.0));
    const int x = inset + (side - 2 * inset) / 4;
    int y = 0;
    while (y < side && !Inked(*b, x, y)) ++y;
    int run = 0;
    while (y < side && Inked(*b, x, y)) ++run, ++y;
    EXPECT_GE(run, c.Min);
    EXPECT_LE(run, c.Max);
  }
}

TEST(QvMemoFoldGlyph, ColoursWithoutOne) {
  auto m = NewMemo();
  m->SetMarginLineColor(0x00A000);
  auto darkest = [](const TBitmap& b) {
    TColor best = clWhite;
    int bestSum = 3 * 255;
    for (int y = 0; y < b.GetHeight(); ++y)
      for (int x = 0; x < b.GetWidth(); ++x) {
        const TColor c = ColorToRGB(b.GetPixel(x, y));
        const int sum = RedOf(c) + GreenOf(c) + BlueOf(c);
        if (sum < bestSum) bestSum = sum, best = c;
      }
    return best;
  };
  // A filled triangle has whole pixels of its colour.
  EXPECT_EQ(0x00A000, darkest(*Glyph(*m, 6, 1, RECT{0, 0, 16, 16}, clNone))) << "an even style: MarginLineColor";
  EXPECT_EQ(kInk, darkest(*Glyph(*m, 6, 1, RECT{0, 0, 16, 16}, kInk))) << "a given colour wins";
  TBitmap probe(1, 1);
  const TColor themed = ColorToRGB(m->ThemedFoldGlyphColor(probe.Canvas(), 1));
  EXPECT_EQ(themed, darkest(*Glyph(*m, 7, 1, RECT{0, 0, 16, 16}, clNone))) << "an odd style: from the theme";
  EXPECT_NE(0x00A000, themed);
}

// The gutter of an editor with a user fold over rows 1..3: the head row shows a glyph in the
// fold column, the end row a tick, other rows nothing there; a closed fold draws its closed glyph.
TEST(QvMemoFoldGlyph, GutterDrawsGlyphsAndTicks) {
  auto f = NewMemoOnForm(Rows(6), 400, 6 * 16);
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  m.SelNodesAdd(1, 3);
  m.SetMarginLineColor(0x0000C0);
  auto reddish = [&](TBitmap& b, int Row) {
    const int right = m.GetGutterWidth();
    int n = 0;
    for (int y = Row * 16; y < Row * 16 + 16; ++y)
      for (int x = right - 15; x < right; ++x) {
        const TColor c = ColorToRGB(b.GetPixel(x, y));
        n += RedOf(c) > 120 && GreenOf(c) < 100;
      }
    return n;
  };
  TBitmap open;
  m.PaintTo(open);
  EXPECT_GT(reddish(open, 1), 4) << "the head's glyph";
  EXPECT_GT(reddish(open, 3), 2) << "the end's tick";
  EXPECT_EQ(0, reddish(open, 0));
  EXPECT_EQ(0, reddish(open, 2));
  m.ToggleNode(1, false, false);
  TBitmap closed;
  m.PaintTo(closed);
  EXPECT_GT(reddish(closed, 1), 4);
  EXPECT_EQ(0, reddish(closed, 2)) << "row 4 is drawn below the head, without marks";
}

// The placeholder after a closed head's text without a syntax: "..." in a green box whose frame
// starts 20 pixels after the text; an open fold shows none.
TEST(QvMemoFoldGlyph, PlaceholderAfterAClosedHead) {
  auto f = NewMemoOnForm(Rows(6), 400, 6 * 16);
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  m.SelNodesAdd(1, 3);
  const TColor frame = RGBColor(51, 51, 51), fill = RGBColor(102, 204, 102);
  auto firstX = [&](TBitmap& b, int Row, TColor Color) {
    for (int x = 0; x < b.GetWidth(); ++x)
      for (int y = Row * 16; y < Row * 16 + 16; ++y)
        if (ColorToRGB(b.GetPixel(x, y)) == Color) return x;
    return -1;
  };
  TBitmap open;
  m.PaintTo(open);
  EXPECT_EQ(-1, firstX(open, 1, fill));
  m.ToggleNode(1, false, false);
  TBitmap closed;
  m.PaintTo(closed);
  // The row is drawn in the text area, which starts after the gutter.
  const int left = TQvMemoTestPeer::GutterWidth(m) + m.EditorRect(false, -1).left +
                   m.TextLength(1, m.WLineLength(1), false, false) + 20;
  EXPECT_EQ(left, firstX(closed, 1, frame));
  EXPECT_EQ(left + 1, firstX(closed, 1, fill));
  EXPECT_EQ(-1, firstX(closed, 0, fill));
  EXPECT_EQ(-1, firstX(closed, 2, fill)) << "the row after the fold has none";
}

// The placeholder with a syntax: its fold mark's background gives "{...}" on that colour; a mark
// without one gives the box in the mark's text colour, two pixels thick around a bold mark.
TEST(QvMemoFoldGlyph, PlaceholderWithASyntaxFollowsTheFoldMark) {
  constexpr TColor kMarkText = 0x800080, kMarkBack = 0x00C0C0;
  const struct Case {
    const char* Name;
    TColor Back;
    TFontStyles Style;
    bool Braces;     // "{...}" on the background rather than a box
    int FrameWidth;  // pixels of the box's left side at mid height
  } cases[] = {
      {"a background: braces on it", kMarkBack, 0, true, 0},
      {"no background: a box", clNone, 0, false, 1},
      {"no background, bold: a box twice as thick", clNone, TFontStyles(TFontStyle::fsBold), false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(Rows(6), 400, 6 * 16);
    TQvMemo& m = *f.Memo;
    auto s = std::make_shared<TQvCustomMemoStyles>();
    s->SetSyntaxName(L"C");
    s->GetFoldMarkStyle().SetTextColor(kMarkText);
    s->GetFoldMarkStyle().SetBkColor(c.Back);
    s->GetFoldMarkStyle().SetStyle(c.Style);
    m.SetSyntaxStyles(s);
    m.SetAllowNodes(true);
    m.SetRegionNodes(true);
    m.SelNodesAdd(1, 3);
    m.ToggleNode(1, false, false);
    ASSERT_TRUE(m.IsLineHidden(2));
    TBitmap shot;
    m.PaintTo(shot);
    // Its first pixel about 20 pixels after the row's text.
    const int after = TQvMemoTestPeer::GutterWidth(m) + m.EditorRect(false, -1).left +
                      m.TextLength(1, m.WLineLength(1), false, false) + 20;
    const int mid = 16 + 8;
    auto ours = [&](int x) {
      const TColor p = ColorToRGB(shot.GetPixel(x, mid));
      return p == kMarkText || p == kMarkBack;
    };
    int left = after - 3;
    while (left < after + 3 && !ours(left)) ++left;
    ASSERT_TRUE(ours(left));
    int frame = 0;
    while (frame < 4 && ColorToRGB(shot.GetPixel(left + frame, mid)) == kMarkText) ++frame;
    EXPECT_EQ(c.FrameWidth, frame);
    EXPECT_EQ(c.Braces, ColorToRGB(shot.GetPixel(left, 16 + 1)) == kMarkBack);
  }
}

// A step of the glyphs' fade repaints the gutter strip beside the text area, over the text
// area's height, and nothing of the text.
TEST(QvMemoFoldGlyph, AFadeStepRepaintsTheGutterStripAlone) {
  auto f = NewMemoOnForm(Rows(6), 400, 6 * 16);
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  m.SelNodesAdd(1, 3);
  m.SetShowRuler(true);
  m.SetAlwaysShowFoldNodes(false);
  m.SetFoldNodesVisible(true);
  f.Form->Show();  // a hidden window keeps no region to repaint
  UpdateWindow(m.GetHandle());
  ValidateRect(m.GetHandle(), nullptr);
  m.FoldNodeFadeTimerTick();
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(m.GetHandle(), &update, FALSE));
  const RECT text = m.EditorRect(true, -1);
  EXPECT_EQ(1, update.left);
  EXPECT_EQ(text.left - 1, update.right);
  EXPECT_EQ(text.top, update.top) << "the ruler above is left alone";
  EXPECT_EQ(text.bottom, update.bottom);
  f.Form->Hide();
}

// ---- The highlighted fold around the caret ------------------------------------------------------

constexpr TColor kBar = 0x0000FF, kInside = 0x00FF00;  // the syntax's two fold highlight colours

// A function body in rows 2..10 (head "int f() {", end "}"), read as the syntax's fold pass
// leaves it; with Wrap, row 5 is long enough to take three rows at the editor's width. The
// caret stands inside the fold; the gutter has no line numbers, so its right edge is the fold
// column's.
struct TFoldView {
  TMemoOnForm Form;
  int Head = -1, End = -1;
};

TFoldView HighlightedFold(bool Wrap) {
  std::wstring text;
  for (int i = 0; i < 24; ++i) {
    std::wstring row = L"  row " + std::to_wstring(i);
    if (i == 2) row = L"int f() {";
    if (i == 5 && Wrap) row = L"  " + std::wstring(30, L'a') + L" " + std::wstring(30, L'b') + L" " + std::wstring(20, L'c');
    if (i == 10) row = L"}";
    text += row + (i + 1 < 24 ? L"\r\n" : L"");
  }
  TFoldView v{NewMemoOnForm(std::wstring(), 400, 14 * 16)};
  TQvMemo& m = *v.Form.Memo;
  m.SetScrollBars(ssVertical);
  m.SetLineNumbers(false);
  m.GetGutter().SetColorTo(clNone);
  TQvMemoTestPeer::SetText(m, text);
  if (Wrap) m.SetWordWrap(true);
  auto s = std::make_shared<TQvCustomMemoStyles>();
  s->SetSyntaxName(L"C");
  s->SetFoldHighlightColor(kBar);
  s->SetFoldHighlightColor2(kInside);
  m.SetSyntaxStyles(s);
  TQvMemoTestPeer::StylesLoaded(m) = true;
  m.SetAllowNodes(true);
  m.SetRegionNodes(true);
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    const std::wstring row = m.GetLines()->Get(r);
    TAttribute* a = m.GetLineAttributes(r);
    a->NodeTopIdNr = -1;
    if (row == L"int f() {") {
      v.Head = r;
      a->SetNodeHead(true);
      a->NodeTopIdNr = 7;
      a->NodeLevel = 1;
    } else if (row == L"}") {
      v.End = r;
      a->SetNodeEnd(true);
      a->NodeTopIdNr = 7;
    }
  }
  m.SetCursor(0, v.Head + 4, true);
  m.CheckFoldHighlight();
  return v;
}

// The pixels of Colour in screen row Row of the shot, at x.
int ColumnPixels(TBitmap& Shot, int X, int Row, TColor Colour) {
  int n = 0;
  for (int y = Row * 16; y < Row * 16 + 16; ++y) n += ColorToRGB(Shot.GetPixel(X, y)) == Colour;
  return n;
}

TEST(QvMemoFoldGlyph, TheFoldBarAndTickEndOnTheFoldsLastRowWhereverTheViewStarts) {
  const struct Case {
    const char* Name;
    bool Wrap;
    int Top;  // the first row shown, counted from the head (negative: the head is shown)
    bool Scrolled;
  } cases[] = {
      {"head shown", false, -2, false},
      {"head the top row", false, 0, false},
      {"head one row above the top", false, 1, false},
      {"head three rows above the top", false, 3, false},
      {"head three rows above the top, scrolled there", false, 3, true},
      {"wrapped, head shown", true, -1, false},
      {"wrapped, head one row above the top", true, 1, false},
      {"wrapped, the top row a continuation row", true, 4, false},
      {"wrapped, head above the top, scrolled there", true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFoldView v = HighlightedFold(c.Wrap);
    TQvMemo& m = *v.Form.Memo;
    ASSERT_EQ(v.Head, m.GetCurFoldStart());
    ASSERT_EQ(v.End, m.GetCurFoldEnd());
    const int top = v.Head + c.Top;
    TBitmap shot;
    if (c.Scrolled) {
      // Scrolled there a row at a time after a frame at the top, as the wheel does.
      m.SetTopLine(0);
      m.PaintTo(shot);
      for (int i = 0; i < top; ++i) {
        m.DoScroll(TMemoScrollBar::sbVertical, 1);
        m.PaintTo(shot);
      }
    } else {
      m.SetTopLine(top);
    }
    ASSERT_EQ(top, m.GetTopLine());
    m.PaintTo(shot);
    const int right = m.GetGutterWidth();
    const int bar = right - 8;  // the fold column's centre (a 15-pixel column)
    const int endRow = v.End - top;
    ASSERT_LT(endRow, 12);
    for (int row = 0; row <= endRow + 1; ++row) {
      SCOPED_TRACE(testing::Message() << "screen row " << row << ", store row " << top + row);
      const int store = top + row;
      if (store == v.Head) continue;  // the glyph
      const int want = store < v.Head || store > v.End ? 0 : store == v.End ? 16 - 4 : 16;
      EXPECT_EQ(want, ColumnPixels(shot, bar, row, kBar));
      // The tick: right of the bar, five pixels above the row's foot, only on the end's row.
      EXPECT_EQ(store == v.End, ColorToRGB(shot.GetPixel(bar + 3, row * 16 + 16 - 5)) == kBar);
    }
  }
}

}  // namespace
