// The completion popup's icons: their size by the monitor's pixels per inch, one list per size
// kept for the program's life, and every icon drawn, see-through at its corners and unlike
// every other.
#include <gtest/gtest.h>

#include <vector>

#include "app/CompletionImages.h"
#include "platform/Graphics.h"
#include "platform/ImageList.h"

TEST(CompletionImages, SizeFollowsThePixelsPerInch) {
  struct TCase {
    int ppi, size;
  };
  const TCase cases[] = {{72, 16},  {96, 16},  {119, 16}, {120, 20}, {132, 22}, {143, 24}, {144, 24},
                         {191, 24}, {192, 32}, {239, 32}, {240, 40}, {288, 48}, {300, 50}};
  for (const TCase c : cases) EXPECT_EQ(c.size, CompletionImageSize(c.ppi)) << c.ppi;
}

TEST(CompletionImages, OneListPerSizeKeptAndEveryIconItsOwn) {
  TImageList* small = CompletionImagesFor(96);
  ASSERT_NE(nullptr, small);
  EXPECT_EQ(small, CompletionImagesFor(110));  // the same size: the same list
  TImageList* large = CompletionImagesFor(144);
  ASSERT_NE(nullptr, large);
  EXPECT_NE(small, large);
  EXPECT_EQ(24, large->GetWidth());
  EXPECT_EQ(kCompletionImageCount, large->GetCount());

  for (TImageList* images : {small, large}) {
    const int S = images->GetWidth();
    ASSERT_EQ(kCompletionImageCount, images->GetCount());
    std::vector<std::vector<TColor>> seen;
    for (int i = 0; i < images->GetCount(); ++i) {
      TBitmap b(S, S);
      b.Canvas().Brush().SetColor(clWhite);
      b.Canvas().FillRect(RECT{0, 0, S, S});
      images->Draw(b.Canvas(), 0, 0, i);
      std::vector<TColor> pixels;
      int drawn = 0;
      for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
          pixels.push_back(b.GetPixel(x, y));
          if (pixels.back() != clWhite) ++drawn;
        }
      EXPECT_EQ(clWhite, b.GetPixel(0, 0)) << "icon " << i << " at " << S;
      EXPECT_EQ(clWhite, b.GetPixel(S - 1, S - 1)) << "icon " << i << " at " << S;
      EXPECT_GT(drawn, S * S / 6) << "icon " << i << " at " << S;
      for (size_t j = 0; j < seen.size(); ++j) EXPECT_NE(seen[j], pixels) << "icons " << j << " and " << i;
      seen.push_back(pixels);
    }
  }
}
