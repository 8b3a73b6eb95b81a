// The caption panel and the one-pixel shape drawn into bitmaps.
#include <gtest/gtest.h>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

namespace {

// Counts exact matches only, so blended shades at glyph edges are left out.
int CountColour(const TBitmap& B, TColor C) {
  int n = 0;
  for (int y = 0; y < B.GetHeight(); ++y)
    for (int x = 0; x < B.GetWidth(); ++x) n += B.GetPixel(x, y) == C;
  return n;
}

TEST(ExtCtrlsTest, PanelShowsItsCaptionOnItsColour) {
  TPanel panel;
  panel.SetBounds(0, 0, 100, 26);
  panel.SetBevelOuter(TBevelCut::bvNone);
  panel.SetColor(clWhite);
  panel.Font().SetColor(clBlack);
  TBitmap empty, captioned;
  panel.PaintTo(empty);
  EXPECT_EQ(CountColour(empty, clWhite), 100 * 26);
  panel.SetCaption(L"Line 1234");
  panel.PaintTo(captioned);
  // Only a lower bound, because the number of pure black pixels depends on the font.
  EXPECT_GT(CountColour(captioned, clBlack), 10);
  panel.SetShowCaption(false);
  panel.PaintTo(captioned);
  // The bitmap still held the caption, so a full white count also proves that repainting covers
  // it.
  EXPECT_EQ(CountColour(captioned, clWhite), 100 * 26);
}

TEST(ExtCtrlsTest, OnePixelShapeIsALineInThePenColourThatTakesNoClicks) {
  TForm form;
  auto* line = new TShape(&form);
  line->SetParent(&form);
  line->SetBounds(0, 10, 80, 1);
  line->Pen().SetColor(RGBColor(0x80, 0x80, 0x80));
  line->Brush().SetStyle(TBrushStyle::bsClear);
  TBitmap bitmap;
  line->PaintTo(bitmap);
  ASSERT_EQ(bitmap.GetHeight(), 1);
  // All 80 by 1 pixels take the pen colour, leaving no interior for the clear brush.
  EXPECT_EQ(CountColour(bitmap, RGBColor(0x80, 0x80, 0x80)), 80);
  // HTTRANSPARENT makes Windows pass the mouse on to a window of the same thread underneath.
  EXPECT_EQ(SendMessageW(line->GetHandle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

}  // namespace
