// The image list: pictures kept by number at the list's size, drawn with their see-through
// pixels leaving the background, and numbers it does not hold drawing nothing.
#include <gtest/gtest.h>

#include "platform/Graphics.h"
#include "platform/ImageList.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// A W x H picture: see-through everywhere but a filled square of Colour (DIB order) from
// (1, 1) to (W - 2, H - 2).
void PaintSquare(TBitmap& b, int W, int H, uint32_t Colour) {
  b.SetSize(W, H);
  for (int y = 0; y < H; ++y) {
    uint32_t* row = b.ScanLine(y);
    for (int x = 0; x < W; ++x) {
      const bool inside = x >= 1 && y >= 1 && x <= W - 2 && y <= H - 2;
      row[x] = inside ? (kOpaque | Colour) : 0x00123456u;  // colour under opacity 0 is ignored
    }
  }
}

// A white canvas to draw on.
void White(TBitmap& canvas, int W, int H) {
  canvas.SetSize(W, H);
  canvas.Canvas().Brush().SetColor(clWhite);
  canvas.Canvas().FillRect(RECT{0, 0, W, H});
}

}  // namespace

TEST(ImageListTest, PicturesAreDrawnByNumberOverTheBackground) {
  TImageList images;
  images.SetSize(16, 16);
  EXPECT_EQ(16, images.GetWidth());
  EXPECT_EQ(0, images.GetCount());
  TBitmap red, blue;
  PaintSquare(red, 16, 16, 0xFF0000);  // DIB order: red
  PaintSquare(blue, 16, 16, 0x0000FF);
  EXPECT_EQ(0, images.Add(red));
  EXPECT_EQ(1, images.Add(blue));
  EXPECT_EQ(2, images.GetCount());

  TBitmap out;
  White(out, 40, 20);
  images.Draw(out.Canvas(), 2, 2, 0);
  images.Draw(out.Canvas(), 20, 2, 1);
  EXPECT_EQ(clRed, out.GetPixel(2 + 8, 2 + 8));
  EXPECT_EQ(clBlue, out.GetPixel(20 + 8, 2 + 8));
  // The see-through border leaves the white below.
  EXPECT_EQ(clWhite, out.GetPixel(2, 2));
  EXPECT_EQ(clWhite, out.GetPixel(20 + 15, 2 + 15));
  EXPECT_EQ(clWhite, out.GetPixel(19, 10));  // between the two
}

TEST(ImageListTest, NumbersOutsideTheListAndSmallPicturesDoNothing) {
  TImageList images;
  images.SetSize(8, 8);
  TBitmap small;
  PaintSquare(small, 4, 4, 0xFF0000);
  EXPECT_EQ(-1, images.Add(small));
  TBitmap ok;
  PaintSquare(ok, 8, 8, 0xFF0000);
  ASSERT_EQ(0, images.Add(ok));

  TBitmap out;
  White(out, 10, 10);
  for (int index : {-1, 1, 200}) images.Draw(out.Canvas(), 0, 0, index);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(clWhite, out.GetPixel(x, y)) << x << "," << y;

  // A new size drops what was there.
  images.SetSize(24, 24);
  EXPECT_EQ(0, images.GetCount());
  EXPECT_EQ(24, images.GetHeight());
  images.Clear();
  EXPECT_EQ(0, images.GetCount());
}
