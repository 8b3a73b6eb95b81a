#include "app/CompletionImages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/Graphics.h"
#include "platform/ImageList.h"
#include "platform/Math.h"

namespace {

enum class TIconShape { Square, Circle, Diamond, Page, Star, Swatch };

struct TIcon {
  TIconShape Shape;
  TColor Colour;        // the shape's fill
  const wchar_t* Sign;  // drawn in white over it (may be empty)
};

// One row per image number. Colours group the kinds: blues for language words, purples for
// callables, teals and greens for data and attributes, warm colours for events and markup.
constexpr TIcon kIcons[kCompletionImageCount] = {
    {TIconShape::Square, RGBColor(36, 96, 196), L"K"},    // 0 keyword
    {TIconShape::Square, RGBColor(96, 112, 132), L"C"},   // 1 constant
    {TIconShape::Circle, RGBColor(0, 128, 128), L"V"},    // 2 field, variable
    {TIconShape::Diamond, RGBColor(224, 128, 0), L"E"},   // 3 event
    {TIconShape::Square, RGBColor(128, 64, 176), L"M"},   // 4 method
    {TIconShape::Square, RGBColor(160, 80, 200), L"F"},   // 5 function
    {TIconShape::Circle, RGBColor(140, 90, 50), L"O"},    // 6 object
    {TIconShape::Square, RGBColor(40, 140, 60), L"T"},    // 7 type
    {TIconShape::Square, RGBColor(120, 120, 40), L"N"},   // 8 namespace
    {TIconShape::Square, RGBColor(176, 48, 48), L"C"},    // 9 class
    {TIconShape::Circle, RGBColor(110, 110, 110), L"0"},  // 10
    {TIconShape::Circle, RGBColor(90, 120, 100), L"1"},   // 11
    {TIconShape::Square, RGBColor(70, 70, 70), L"{}"},    // 12 snippet
    {TIconShape::Circle, RGBColor(0, 140, 180), L"3"},    // 13
    {TIconShape::Square, RGBColor(30, 120, 150), L"P"},   // 14 property
    {TIconShape::Circle, RGBColor(128, 64, 176), L"M"},   // 15 method, function
    {TIconShape::Circle, RGBColor(128, 128, 128), L"*"},  // 16 any other kind
    {TIconShape::Swatch, RGBColor(0, 0, 0), L""},         // 17 colour
    {TIconShape::Circle, RGBColor(200, 80, 130), L"8"},   // 18
    {TIconShape::Square, RGBColor(200, 150, 0), L"S"},    // 19 class, struct, value
    {TIconShape::Square, RGBColor(30, 60, 140), L"<>"},   // 20 tag
    {TIconShape::Circle, RGBColor(50, 150, 50), L"A"},    // 21 attribute
    {TIconShape::Circle, RGBColor(0, 110, 130), L"B"},    // 22
    {TIconShape::Circle, RGBColor(40, 130, 100), L"G"},   // 23 global attribute
    {TIconShape::Square, RGBColor(20, 130, 130), L"P"},   // 24 style property
    {TIconShape::Circle, RGBColor(80, 60, 170), L"I"},    // 25
    {TIconShape::Circle, RGBColor(190, 70, 90), L"U"},    // 26
    {TIconShape::Circle, RGBColor(120, 120, 120), L"W"},  // 27 word of the document
    {TIconShape::Page, RGBColor(250, 250, 250), L""},     // 28 file
    {TIconShape::Star, RGBColor(230, 170, 0), L""},       // 29 favourite
    {TIconShape::Square, RGBColor(150, 150, 150), L"T"},  // 30 text
    {TIconShape::Diamond, RGBColor(30, 160, 70), L"Z"},   // 31 abbreviation
};

// Pixels left in this colour become see-through.
constexpr TColor kKey = RGBColor(255, 0, 255);

void DrawShape(TCanvas& C, const TIcon& Icon, int S) {
  const int m = S >= 24 ? 2 : 1;  // margin
  const RECT box{m, m, S - m, S - m};
  C.Brush().SetColor(Icon.Colour);
  C.Pen().SetColor(BlendColorPercent(Icon.Colour, clBlack, 70));
  const int r = S / 4;
  switch (Icon.Shape) {
    case TIconShape::Square:
      RoundRect(C.Lock(), box.left, box.top, box.right, box.bottom, r, r);
      break;
    case TIconShape::Circle:
      Ellipse(C.Lock(), box.left, box.top, box.right, box.bottom);
      break;
    case TIconShape::Diamond: {
      const int c = S / 2;
      const POINT p[] = {{c, box.top}, {box.right - 1, c}, {c, box.bottom - 1}, {box.left, c}};
      Polygon(C.Lock(), p, 4);
      break;
    }
    case TIconShape::Page: {
      // A sheet with its top-right corner folded and a few lines of text.
      const int fold = S / 4;
      const int l = box.left + S / 8, rgt = box.right - S / 8 - 1, b = box.bottom - 1;
      C.Pen().SetColor(RGBColor(90, 90, 90));
      const POINT sheet[] = {{l, box.top}, {rgt - fold, box.top}, {rgt, box.top + fold}, {rgt, b}, {l, b}};
      Polygon(C.Lock(), sheet, 5);
      const POINT corner[] = {{rgt - fold, box.top}, {rgt - fold, box.top + fold}, {rgt, box.top + fold}};
      Polyline(C.Lock(), corner, 3);
      for (int y = box.top + fold + S / 6; y < b - 1; y += std::max(S / 6, 2)) {
        C.MoveTo(l + 2, y);
        C.LineTo(rgt - 1, y);
      }
      break;
    }
    case TIconShape::Star: {
      // Five points around the centre, every other one inside.
      POINT p[10];
      const double cx = (S - 1) / 2.0, cy = (S - 1) / 2.0 + 0.5, outer = S / 2.0 - m, inner = outer * 0.45;
      for (int i = 0; i < 10; ++i) {
        const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
        const double rad = i % 2 ? inner : outer;
        p[i] = POINT{static_cast<LONG>(Round(cx + rad * std::cos(a))), static_cast<LONG>(Round(cy + rad * std::sin(a)))};
      }
      Polygon(C.Lock(), p, 10);
      break;
    }
    case TIconShape::Swatch: {
      // Four colour fields in one framed square.
      const int cx = S / 2;
      const TColor quarters[] = {RGBColor(220, 40, 40), RGBColor(40, 170, 40), RGBColor(40, 80, 220),
                                 RGBColor(240, 200, 0)};
      const RECT parts[] = {{box.left, box.top, cx, cx}, {cx, box.top, box.right, cx},
                            {box.left, cx, cx, box.bottom}, {cx, cx, box.right, box.bottom}};
      for (int i = 0; i < 4; ++i) {
        C.Brush().SetColor(quarters[i]);
        C.FillRect(parts[i]);
      }
      C.Brush().SetColor(RGBColor(60, 60, 60));
      C.FrameRect(box);
      break;
    }
  }
}

void DrawSign(TCanvas& C, const TIcon& Icon, int S) {
  const std::wstring sign = Icon.Sign;
  if (sign.empty()) return;
  // Two characters take a smaller face than one; no smoothing, so no pixel is half key colour.
  TFont& font = C.Font();
  font.SetName(L"Tahoma");
  font.SetHeight(-static_cast<int>(Round(S * (sign.size() > 1 ? 0.6 : 0.72))));
  font.SetStyle(static_cast<TFontStyles>(TFontStyle::fsBold));
  font.SetQuality(TFontQuality::fqNonAntialiased);
  font.SetColor(clWhite);
  HDC dc = C.Lock();
  SetBkMode(dc, TRANSPARENT);
  RECT r{0, 0, S, S};
  DrawTextW(dc, sign.c_str(), static_cast<int>(sign.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

std::unique_ptr<TImageList> MakeImages(int S) {
  auto images = std::make_unique<TImageList>();
  images->SetSize(S, S);
  if (!images->GetHandle()) return nullptr;
  TBitmap picture(S, S);
  for (const TIcon& icon : kIcons) {
    TCanvas& c = picture.Canvas();
    c.Brush().SetColor(kKey);
    c.FillRect(RECT{0, 0, S, S});
    DrawShape(c, icon, S);
    DrawSign(c, icon, S);
    GdiFlush();
    // Everything still in the key colour is see-through; the rest is drawn whole.
    const uint32_t key = (uint32_t(RedOf(kKey)) << 16) | (uint32_t(GreenOf(kKey)) << 8) | BlueOf(kKey);
    for (int y = 0; y < S; ++y) {
      uint32_t* row = picture.ScanLine(y);
      for (int x = 0; x < S; ++x) row[x] = (row[x] & 0xFFFFFFu) == key ? 0u : (row[x] | 0xFF000000u);
    }
    images->Add(picture);
  }
  return images;
}

}  // namespace

int CompletionImageSize(int PixelsPerInch) {
  if (PixelsPerInch < 120) return 16;
  if (PixelsPerInch >= 144 && PixelsPerInch < 192) return 24;
  if (PixelsPerInch >= 192 && PixelsPerInch < 240) return 32;
  return static_cast<int>(Round(PixelsPerInch / 96.0 * 16));
}

TImageList* CompletionImagesFor(int PixelsPerInch) {
  static std::map<int, std::unique_ptr<TImageList>> made;
  const int size = CompletionImageSize(PixelsPerInch);
  auto it = made.find(size);
  if (it == made.end()) it = made.emplace(size, MakeImages(size)).first;
  return it->second.get();
}
