// Weight fonts: which face and style a canvas draws with for each weight, with the fallbacks of
// a family that lacks some variants, and the same with the real screen fonts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "memo/render/QvFontWeight.h"

namespace {

constexpr TFontStyles kBold = TFontStyles(TFontStyle::fsBold);
constexpr TFontStyles kItalic = TFontStyles(TFontStyle::fsItalic);

TFontWeight::TFaceInstalled Installed(std::set<std::wstring> faces) {
  return [faces](const std::wstring& f) { return faces.count(f) > 0; };
}

TEST(QvFontWeight, EachWeightDrawsWithItsVariantOrItsFallback) {
  struct Case {
    int Weight;
    const wchar_t* Face;
    TFontStyles Style;
  } cases[] = {
      {100, L"Segoe UI Light", 0},     // 100 -> 200 -> 300
      {200, L"Segoe UI Light", 0},     {300, L"Segoe UI Light", 0},
      {350, L"Segoe UI", 0},           // 350 -> 400
      {400, L"Segoe UI", 0},           {500, L"Segoe UI", 0},
      {600, L"Segoe UI DemiBold", 0},  // the alternative name
      {700, L"Segoe UI", kBold},       {800, L"Segoe UI", kBold},
      {900, L"Segoe UI Heavy", 0},     {950, L"Segoe UI", kBold},
      {250, L"Segoe UI", kBold},       {0, L"Segoe UI", kBold},
  };
  TFontWeight fw(L"Segoe UI", 10, TFontQuality::fqClearType,
                 Installed({L"Segoe UI", L"Segoe UI Light", L"Segoe UI DemiBold", L"Segoe UI Heavy"}));
  TCanvas canvas;
  canvas.Font().SetName(L"Segoe UI");
  canvas.Font().SetSize(10);
  // Every case after another, in both directions: the normal font must not take on the face or
  // style of a weight selected before.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
      const Case& c = cases[pass == 0 ? i : std::size(cases) - 1 - i];
      SCOPED_TRACE(c.Weight);
      canvas.Font().SetColor(clRed);
      fw.SetCanvasFontWeight(canvas, c.Weight);
      EXPECT_EQ(canvas.Font().GetName(), c.Face);
      EXPECT_EQ(canvas.Font().GetStyle(), c.Style);
      EXPECT_EQ(canvas.Font().GetSize(), 10);
      EXPECT_EQ(canvas.Font().GetColor(), clRed);
    }
}

TEST(QvFontWeight, SlotFontsKeepSizeQualityAndTheNormalFontsItalic) {
  TFontWeight fw(L"Segoe UI", 12, TFontQuality::fqClearType, Installed({L"Segoe UI Light"}));
  EXPECT_EQ(fw.GetFont(300).GetName(), L"Segoe UI Light");
  EXPECT_EQ(fw.GetFont(100).GetName(), L"Segoe UI");
  EXPECT_EQ(&fw.GetFont(123), &fw.GetFont(400));
  EXPECT_EQ(fw.GetFont(900).GetSize(), 12);
  EXPECT_EQ(fw.GetFont(900).GetQuality(), TFontQuality::fqClearType);
  TCanvas canvas;
  canvas.Font().SetName(L"Segoe UI");
  canvas.Font().SetStyle(kItalic);
  fw.SetCanvasFontWeight(canvas, 300);
  EXPECT_EQ(canvas.Font().GetStyle(), kItalic);
  fw.SetCanvasFontWeight(canvas, 700);
  EXPECT_EQ(canvas.Font().GetStyle(), TFontStyles(kItalic | kBold));
}

TEST(QvFontWeight, RealScreenFontsGiveUsableHandles) {
  TFontWeight fw(L"Tahoma", 10, TFontQuality::fqDefault);
  TCanvas canvas;
  canvas.Font().SetName(L"Tahoma");
  for (int w : {100, 400, 600, 700, 950}) {
    SCOPED_TRACE(w);
    fw.SetCanvasFontWeight(canvas, w);
    EXPECT_NE(canvas.Font().GetHandle(), nullptr);
    EXPECT_NE(fw.GetFont(w).GetHandle(), nullptr);
  }
}

}  // namespace
