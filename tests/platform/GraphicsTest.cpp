// Font sizes at the DPI of a monitor, rounding halves to even, colour blends and system colours.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/Graphics.h"
#include "platform/Math.h"
#include "platform/SysUtils.h"

namespace {

TEST(GraphicsTest, FontHeightsFollowPixelsPerInch) {
  struct Case {
    int Size, Ppi, Height;
  };
  // Height = -Round(Size * Ppi / 72): 10 pt is 13.33, 16.67 and 20 pixels.
  const Case cases[] = {
      {8, 96, -11},  {8, 120, -13},  {8, 144, -16},  {10, 96, -13}, {10, 120, -17},
      {10, 144, -20}, {12, 96, -16}, {12, 120, -20}, {12, 144, -24}, {9, 120, -15},
  };
  for (const Case& c : cases) {
    TFont font;
    font.SetPixelsPerInch(c.Ppi);
    font.SetSize(c.Size);
    EXPECT_EQ(font.GetHeight(), c.Height) << c.Size << " pt at " << c.Ppi;
    // The size is worked back from the whole-pixel height, so it must round to where it began: 8
    // pt at 96 gives 11 pixels, and 11 * 72 / 96 = 8.25 is 8 again.
    EXPECT_EQ(font.GetSize(), c.Size) << c.Size << " pt at " << c.Ppi;
  }
}

TEST(GraphicsTest, MovingAFontToAnotherDpiKeepsItsSize) {
  TFont font;
  font.SetPixelsPerInch(96);
  font.SetSize(10);
  int changes = 0;
  // Attached after the first size is set, so the preparation is not counted. The move to 144
  // notifies once and the first SetHeight(-15) once more, which makes 2.
  font.SetOnChange([&](TObject*) { ++changes; });
  font.SetPixelsPerInch(144);
  EXPECT_EQ(font.GetHeight(), -20);
  EXPECT_EQ(font.GetSize(), 10);
  font.SetHeight(-15);
  EXPECT_EQ(font.GetSize(), 8);  // 15 * 72 / 144 = 7.5, an even 8
  font.SetHeight(-15);           // unchanged: no notification
  EXPECT_EQ(changes, 2);
}

TEST(GraphicsTest, CanvasChangesTakeEffectAndTheContextGetsItsObjectsBack) {
  // A new memory context holds a 1 x 1 bitmap, enough for the one-pixel fill below.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ originalFont = GetCurrentObject(dc, OBJ_FONT);
  HGDIOBJ originalBrush = GetCurrentObject(dc, OBJ_BRUSH);
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font().SetSize(8);
    int small = canvas.TextHeight(L"W");
    canvas.Font().SetSize(20);  // the font in the context is replaced, not deleted while selected
    int large = canvas.TextHeight(L"W");
    EXPECT_GT(large, small);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(RECT{0, 0, 1, 1});
    EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), originalFont);
    // Letting go of the context puts its own font and brush back, so this has to come before the
    // two checks and before DeleteDC.
    canvas.SetHandle(nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), originalFont);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), originalBrush);
  }
  DeleteDC(dc);
}

TEST(GraphicsTest, RoundTakesHalvesToTheEvenNeighbour) {
  // Rounding halves away from zero would give 1, 3 and -3 for 0.5, 2.5 and -2.5.
  const std::pair<double, int64_t> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},  {-0.5, 0},
                                              {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {127.5, 128}};
  for (auto [value, expected] : cases) EXPECT_EQ(Round(value), expected) << value;
}

TEST(GraphicsTest, BlendsRoundTowardsMinusInfinityAfterResolvingSystemColours) {
  // The percentage becomes a weight out of 256: 50 * 255 / 100 = 127.5 goes to 128, and 255 * 128
  // / 256 = 127.5 drops to 127, which is 0x7F.
  EXPECT_EQ(BlendColorPercent(clWhite, clBlack, 50), TColor(0x7F7F7F));
  EXPECT_EQ(BlendColorPercent(clBlack, clWhite, 50), TColor(0x7F7F7F));  // 255 - 127.5, rounded down
  EXPECT_EQ(BlendColorPercent(clWhite, clBlack, 30), TColor(0x4B4B4B));  // weight 76 (76.5 to even)
  EXPECT_EQ(BlendColorPercent(clWhite, clBlack, 100), TColor(0xFEFEFE));  // weight 255 of 256
  EXPECT_EQ(BlendColorPercent(clRed, clBlue, 0), clBlue);
  // Each channel moves from the second colour towards the first: 11 + floor(-1 * 128 / 256) = 11 -
  // 1 = 10. Cutting towards zero would leave 11.
  EXPECT_EQ(BlendColor(RGBColor(10, 20, 30), RGBColor(11, 21, 31), 128), RGBColor(10, 20, 30));
  EXPECT_EQ(BlendColor(clBtnFace, clBtnFace, 100), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(clHighlight), TColor(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(ColorToRGB(clNone), clBlack);
  EXPECT_EQ(ColorToRGB(RGBColor(1, 2, 3)), RGBColor(1, 2, 3));
}

TEST(GraphicsTest, AFixedPitchFontOfAMissingFaceIsMonospaced) {
  const std::wstring missing = L"No Such Face Fenwix 7";
  EXPECT_FALSE(FontFaceInstalled(missing));
  EXPECT_FALSE(FontFaceInstalled(L""));
  TFont font;
  font.SetName(missing);
  font.SetSize(10);
  font.SetPitch(TFontPitch::fpFixed);
  const testsupport::TFontFacts facts = testsupport::MeasureFont(font.GetHandle());
  // Two widths of zero would also pass the equality below, so a positive one is required first.
  EXPECT_GT(facts.NarrowWidth, 0);
  EXPECT_EQ(facts.NarrowWidth, facts.WideWidth);
  EXPECT_TRUE(facts.FixedPitch);
  // The face that stood in is installed, whatever case its name is written in.
  EXPECT_TRUE(FontFaceInstalled(facts.Face));
  EXPECT_TRUE(FontFaceInstalled(UpperCase(facts.Face)));
}

}  // namespace
