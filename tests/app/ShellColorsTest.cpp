// Colour arithmetic on the Windows hue-lightness-saturation scale, blending, gradients and
// colour texts of settings and theme files.
#include <gtest/gtest.h>

#include "app/ShellUtils.h"
#include "platform/Exception.h"

namespace {

TEST(ShellColors, HueLightnessSaturationBothWays) {
  struct TCase {
    TColor Color;
    uint8_t H, S, L;
  } cases[] = {
      {clRed, 0, 240, 120},     {clLime, 80, 240, 120}, {clBlue, 160, 240, 120}, {clWhite, 0, 0, 240},
      {clBlack, 0, 0, 0},       {clGray, 0, 0, 120},    {RGBColor(255, 128, 0), 20, 240, 120},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Color);
    uint8_t h = 1, s = 1, l = 1;
    ColorToHLS(c.Color, h, s, l);
    EXPECT_EQ(h, c.H);
    EXPECT_EQ(s, c.S);
    EXPECT_EQ(l, c.L);
  }
  EXPECT_EQ(HLSToColor(0, 240, 120), clRed);
  EXPECT_EQ(HLSToColor(239, 240, 120), HLSToColor(0, 240, 120));  // the circle closes at 239
  EXPECT_EQ(HLSToColor(80, 240, 120), RGBColor(0, 255, 2));  // hue steps of 1/239, not 1/240
  EXPECT_EQ(HLSToColor(0, 0, 0), clBlack);
  uint8_t h, s, l;
  ColorToHLS(clBtnFace, h, s, l);  // a system colour is resolved first
  EXPECT_EQ(HLSToColor(h, s, l) & 0xF0F0F0, ColorToRGB(clBtnFace) & 0xF0F0F0);
}

TEST(ShellColors, DarkenLightenAndBlend) {
  for (TColor c : {clRed, clNavy, RGBColor(10, 200, 90), clBlack}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(LightenColor(c, 255), clWhite);
    EXPECT_EQ(DarkenColor(c, 240), clBlack);
  }
  const TColor a = RGBColor(200, 10, 100), b = RGBColor(100, 50, 100);
  // Percent 100: color1, except one less in each channel where color1 is the greater.
  EXPECT_EQ(BlendColors(a, b, 100), RGBColor(199, 10, 100));
  EXPECT_EQ(BlendColors(a, b, 0), b);
  EXPECT_EQ(BlendColors(a, b, 50), RGBColor(150, 30, 100));  // weight 128: halfway
  EXPECT_EQ(BlendColors(clWhite, clBlack, 30), RGBColor(75, 75, 75));  // weight 76
}

TEST(ShellColors, GradientBandsCoverTheRectangleWithoutGaps) {
  TBitmap bmp;
  bmp.SetSize(100, 10);
  GradientFillRect(bmp.Canvas(), clBlack, clWhite, true, RECT{0, 0, 100, 10}, 3);
  // Bands start at 0, 33 and 67 and are 34 pixels wide; each later band overdraws the last
  // pixel of the one before.
  struct TCase {
    int X;
    TColor Expected;
  } cases[] = {{0, clBlack}, {32, clBlack}, {33, RGBColor(85, 85, 85)}, {66, RGBColor(85, 85, 85)},
               {67, RGBColor(170, 170, 170)}, {99, RGBColor(170, 170, 170)}};
  for (const TCase& c : cases) EXPECT_EQ(bmp.Canvas().GetPixel(c.X, 5), c.Expected) << c.X;

  GradientFillRect(bmp.Canvas(), clRed, clRed, false, RECT{0, 0, 100, 10}, 0);  // 0 counts as 1
  EXPECT_EQ(bmp.Canvas().GetPixel(50, 9), clRed);
}

TEST(ShellColors, ColourTexts) {
  struct TCase {
    const wchar_t* Text;
    TColor Expected;
  } cases[] = {{L"#ff0000", 0x0000FF}, {L"#00FF80", 0x80FF00}, {L"#-1", clNone}, {L"#-1abc", clNone},
               {L"-5", clNone},        {L"255", clRed},         {L"$FF0000", clBlue}};
  for (const TCase& c : cases) EXPECT_EQ(ColorFromText(c.Text), c.Expected) << c.Text;
  for (const wchar_t* bad : {L"red", L"", L"#12", L"#gg0000"}) EXPECT_THROW(ColorFromText(bad), EConvertError) << bad;
}

}  // namespace
