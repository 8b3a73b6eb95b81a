// A custom control paints through its canvas into a bitmap, and the pixels are read back.
#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/Exception.h"
#include "platform/Graphics.h"

namespace {

// Paints a white background, a filled rectangle and a text clipped to a box.
class TPaintedControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  RECT Box{10, 10, 30, 20};
  TColor BoxColor = clRed;
  RECT TextClip{40, 0, 60, 40};
  std::wstring Text = L"WWWWWWWW";

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(GetClientRect());
    c.Brush().SetColor(BoxColor);
    c.FillRect(Box);
    c.Font().SetName(L"Tahoma");
    c.Font().SetColor(clBlack);
    c.Font().SetSize(14);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.TextRect(TextClip, 30, 5, Text);
  }
};

int CountDarkPixels(const TBitmap& B, const RECT& R) {
  int n = 0;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x) {
      TColor c = B.GetPixel(x, y);
      if (RedOf(c) < 128 && GreenOf(c) < 128 && BlueOf(c) < 128) ++n;
    }
  return n;
}

TEST(ControlsPaintTest, FilledRectangleHasItsColourAndNothingOutside) {
  TPaintedControl control;
  control.SetBounds(0, 0, 80, 40);
  TBitmap bitmap;
  control.PaintTo(bitmap);
  ASSERT_EQ(bitmap.GetWidth(), 80);
  ASSERT_EQ(bitmap.GetHeight(), 40);
  EXPECT_EQ(bitmap.GetPixel(10, 10), clRed);
  EXPECT_EQ(bitmap.GetPixel(29, 19), clRed);
  // GDI rectangles leave out their right and bottom edges.
  EXPECT_EQ(bitmap.GetPixel(30, 19), clWhite);
  EXPECT_EQ(bitmap.GetPixel(29, 20), clWhite);
  EXPECT_EQ(bitmap.GetPixel(9, 10), clWhite);
}

TEST(ControlsPaintTest, SystemColoursAreResolvedBeforeDrawing) {
  TPaintedControl control;
  control.SetBounds(0, 0, 80, 40);
  control.BoxColor = clBtnFace;
  TBitmap bitmap;
  control.PaintTo(bitmap);
  EXPECT_EQ(bitmap.GetPixel(15, 15), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(clBtnFace), TColor(GetSysColor(COLOR_BTNFACE)));
}

TEST(ControlsPaintTest, TextStaysInsideItsClipRectangle) {
  TPaintedControl control;
  control.SetBounds(0, 0, 80, 40);
  TBitmap bitmap;
  control.PaintTo(bitmap);
  // The text starts left of the clip box and runs past it: ink only inside the box.
  EXPECT_GT(CountDarkPixels(bitmap, control.TextClip), 10);
  EXPECT_EQ(CountDarkPixels(bitmap, RECT{30, 0, 40, 40}), 0);
  EXPECT_EQ(CountDarkPixels(bitmap, RECT{60, 0, 80, 40}), 0);
}

TEST(ControlsPaintTest, ScanLinesAndPixelsAgree) {
  TBitmap bitmap(4, 3);
  bitmap.SetPixel(2, 1, RGBColor(0x12, 0x34, 0x56));
  // Rows are DIB order 0x00RRGGBB, top row first.
  EXPECT_EQ(bitmap.ScanLine(1)[2], 0x00123456u);
  bitmap.ScanLine(2)[3] = 0x00ABCDEF;
  EXPECT_EQ(bitmap.GetPixel(3, 2), RGBColor(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(bitmap.GetPixel(4, 0), clNone);
  EXPECT_THROW(bitmap.ScanLine(3), EArgumentOutOfRangeException);
}

}  // namespace
