// The ruler's ticks: one per column, longer every fifth, numbered every tenth, following the
// horizontal scroll; columns below 0 under the gutter get none.
#include <gtest/gtest.h>

#include "QvMemoTestPeer.h"
#include "memo/render/QvRuler.h"

namespace {

TEST(QvRuler, MarksFollowTheScroll) {
  // Gutter 32, margin 1, cells 8: the text's first column is at x 34.
  TRulerView v{32, 1, 8, 0, 0, false};
  auto marks = TQvRuler::Marks(v, 0, 120);
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ((TRulerMark{34, 0, TRulerTick::rtTen}), marks.front());  // nothing for columns below 0
  struct TCase {
    int leftCol;
    size_t index;
    TRulerMark want;
  } cases[] = {
      {0, 1, {42, 1, TRulerTick::rtOne}},
      {0, 5, {74, 5, TRulerTick::rtFive}},
      {0, 10, {114, 10, TRulerTick::rtTen}},
      {25, 4, {34, 25, TRulerTick::rtFive}},  // the text's left edge: no number
      {25, 9, {74, 30, TRulerTick::rtTen}},   // the next number 5 cells further
      {25, 0, {2, 21, TRulerTick::rtOne}},    // under the gutter the scale goes on leftwards
  };
  for (const TCase& c : cases) {
    v.LeftCol = c.leftCol;
    marks = TQvRuler::Marks(v, 0, 120);
    ASSERT_LT(c.index, marks.size());
    EXPECT_EQ(c.want, marks[c.index]) << c.leftCol << " " << c.index;
  }
  // A clip keeps only the ticks inside it; no cell width, no ticks.
  marks = TQvRuler::Marks(v, 50, 80);
  for (const TRulerMark& m : marks) EXPECT_TRUE(m.X >= 50 && m.X < 80);
  EXPECT_EQ(4u, marks.size());
  v.CellWidth = 0;
  EXPECT_TRUE(TQvRuler::Marks(v, 0, 120).empty());
}

TEST(QvRuler, PaintsTicksAndTheCaretMarkOntoTheCanvas) {
  TQvRuler ruler;
  ruler.SetVisible(true);
  ruler.SetWidth(200);
  ruler.SetHeight(20);
  TBitmap target;
  target.SetSize(220, 30);
  TRulerView v{32, 1, 8, 0, 60, false};
  ruler.Paint(target.Canvas(), v);
  const TColor bg = ColorToRGB(clWindow);
  // The tenth column's tick ends one pixel above the bottom; an ordinary one is 2 pixels high.
  EXPECT_NE(bg, target.Canvas().GetPixel(34, 18));
  EXPECT_NE(bg, target.Canvas().GetPixel(42, 18));
  EXPECT_EQ(bg, target.Canvas().GetPixel(42, 16));
  EXPECT_NE(bg, target.Canvas().GetPixel(60, 3));  // the caret mark
  EXPECT_FALSE(ruler.GetFontName().empty());
}

// In the editor: the strip is painted above the text when the option is on, and the text moves
// down under it.
TEST(QvRuler, EditorPaintsTheStripAboveTheTextWhenOn) {
  auto f = memotest::NewMemoOnForm(L"abc\ndef", 400, 160);
  TQvMemo& m = *f.Memo;
  m.SetBkColor(clWhite);
  f.Form->Show();
  const TColor ticks = ColorToRGB(clGrayText) & 0xFFFFFF;
  auto tickPixels = [&](int bottom) {
    TBitmap shot;
    m.PaintTo(shot);
    int n = 0;
    for (int y = 0; y < bottom; ++y)
      for (int x = m.GetGutterWidth(); x < 380; ++x) n += (shot.GetPixel(x, y) & 0xFFFFFF) == ticks;
    return n;
  };
  EXPECT_EQ(0, m.EditorRect(true, -1).top);
  const int off = tickPixels(14);
  m.SetShowRuler(true);
  ASSERT_TRUE(m.GetRuler().GetVisible());
  const int height = m.GetRuler().GetHeight();
  EXPECT_GT(height, 8);
  EXPECT_EQ(height + 1, m.EditorRect(true, -1).top);
  const int on = tickPixels(height);
  // A tick per visible column, each at least 2 pixels high.
  EXPECT_GT(on - off, 2 * (380 - m.GetGutterWidth()) / 8 - 2 * 2);
  m.SetShowRuler(false);
  EXPECT_FALSE(m.GetRuler().GetVisible());
  EXPECT_EQ(0, m.EditorRect(true, -1).top);
}

}  // namespace
