// Colour arithmetic of the settings dialog, the colour themes and the tab drawing.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "app/ShellUtils.h"
#include "platform/Exception.h"
#include "platform/Math.h"
#include "platform/SysUtils.h"

namespace {

// The clamp comes before the narrowing cast, which would otherwise wrap: 300 becomes 255 and -3
// becomes 0.
uint8_t ToByte(double Value) { return static_cast<uint8_t>(std::clamp<int64_t>(Round(Value), 0, 255)); }

}  // namespace

void ColorToHLS(TColor Color, uint8_t& Hue, uint8_t& Saturation, uint8_t& Lightness) {
  const TColor rgb = ColorToRGB(Color);
  const double r = RedOf(rgb) / 255.0, g = GreenOf(rgb) / 255.0, b = BlueOf(rgb) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  // Greys have equal channels and keep hue and saturation 0, which also avoids dividing by a zero
  // spread.
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // The largest channel picks the third of the colour circle and the other two the offset within
    // it. Pure blue gives 4, then 4 / 6 x 240 = 160.
    if (r == mx)
      h = (g - b) / d;
    else if (g == mx)
      h = 2 + (b - r) / d;
    else
      h = 4 + (r - g) / d;
    h /= 6;
    // Hue is negative when red leads and blue exceeds green. For (255, 0, 128) it is about -0.084,
    // which wraps to 0.916 and is stored as 220.
    if (h < 0) h += 1;
  }
  Hue = ToByte(h * 240);
  Saturation = ToByte(s * 240);
  Lightness = ToByte(l * 240);
}

TColor HLSToColor(uint8_t Hue, uint8_t Saturation, uint8_t Lightness) {
  // 239 rather than 240 for the hue, so that the whole byte range wraps round the circle once.
  const double h = Hue / 239.0, s = Saturation / 240.0, l = Lightness / 240.0;
  const double v = l < 0.5 ? l * (1 + s) : l + s - l * s;
  if (v <= 0) return clBlack;
  const double m = 2 * l - v;
  // Hue 239 gives h = 1 and k = 6, which the default branch draws as red, just like hue 0. Hue 255
  // still gives k = 6, so no larger sector can occur.
  const int k = static_cast<int>(std::floor(6 * h));
  const double f = 6 * h - k;
  const double rise = m + (v - m) * f, fall = v - (v - m) * f;
  double r, g, b;
  switch (k) {
    case 1: r = fall, g = v, b = m; break;
    case 2: r = m, g = v, b = rise; break;
    case 3: r = m, g = fall, b = v; break;
    case 4: r = rise, g = m, b = v; break;
    case 5: r = v, g = m, b = fall; break;
    default: r = v, g = rise, b = m; break;  // 0 and 6
  }
  // A lightness above 240 takes the channels past 1: lightness 255 with saturation 0 gives 1.0625,
  // which is capped to 1 and stored as 255.
  auto channel = [](double x) { return ToByte(std::min(x, 1.0) * 255); };
  return RGBColor(channel(r), channel(g), channel(b));
}

TColor DarkenColor(TColor Color, uint8_t Amount) {
  uint8_t h, s, l;
  ColorToHLS(Color, h, s, l);
  // The subtraction is done in int, so 10 - 30 is -20 and stops at 0 instead of wrapping to a
  // bright value.
  return HLSToColor(h, s, static_cast<uint8_t>(std::max(0, l - Amount)));
}

TColor LightenColor(TColor Color, uint8_t Amount) {
  uint8_t h, s, l;
  ColorToHLS(Color, h, s, l);
  return HLSToColor(h, s, static_cast<uint8_t>(std::min(255, l + Amount)));
}

TColor BlendColors(TColor Color1, TColor Color2, uint8_t Percent) {
  // Percent x 2.55 exactly, a half going to the even neighbour.
  const int scaled = Percent * 255;
  int weight = scaled / 100;
  const int rest = scaled % 100;
  // Percent 50 gives 12750, so 127 with rest 50, and the odd 127 goes up to 128. Percent 30 gives
  // 76 with rest 50 and stays at the even 76.
  if (rest > 50 || (rest == 50 && weight % 2 == 1)) ++weight;
  const TColor a = ColorToRGB(Color1), b = ColorToRGB(Color2);
  auto mix = [weight](int c1, int c2) {
    const int d = (c1 - c2) * weight;
    // Integer division truncates towards zero, so negative differences need their own formula.
    // Black over white at weight 128 gives -32640, q = -128 and a channel of 127.
    const int q = d >= 0 ? d / 256 : -((-d + 255) / 256);  // rounded down
    return static_cast<uint8_t>((c2 + q) & 0xFF);
  };
  return RGBColor(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

void GradientFillRect(TCanvas& Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const RECT& Rect, int Count) {
  if (Count <= 0) Count = 1;
  const TColor from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
  const int extent = Horizontal ? Rect.right - Rect.left : Rect.bottom - Rect.top;
  const double step = static_cast<double>(extent) / Count;
  // With an extent of 100 and 3 bands the step is 33.33 and the size 34. The bands start at 0, 33
  // and 67, so each reaches at least the start of the next.
  const int size = static_cast<int>(Round(step)) + 1;
  for (int i = 0; i < Count; ++i) {
    auto channel = [i, Count](int f, int t) {
      // i stops at Count - 1, so the last band lies one step short of ToColor: 0 to 255 in 5 bands
      // gives 0, 51, 102, 153, 204.
      return static_cast<uint8_t>(f + Round(static_cast<double>(i) * (t - f) / Count));
    };
    const TColor c = RGBColor(channel(RedOf(from), RedOf(to)), channel(GreenOf(from), GreenOf(to)),
                              channel(BlueOf(from), BlueOf(to)));
    Canvas.Pen().SetColor(c);
    Canvas.Brush().SetColor(c);
    const int start = static_cast<int>(Round(i * step));
    if (Horizontal)
      Canvas.Rectangle(Rect.left + start, Rect.top, Rect.left + start + size, Rect.bottom);
    else
      Canvas.Rectangle(Rect.left, Rect.top + start, Rect.right, Rect.top + start + size);
  }
}

TColor ColorFromText(const std::wstring& Text) {
  // This test must come before the one for "#", where "#-1" would fail the hex check and raise.
  if (Text.rfind(L"#-1", 0) == 0 || Text.rfind(L"-", 0) == 0) return clNone;
  if (Text.rfind(L"#", 0) == 0) {
    const std::wstring hex = Text.substr(1, 6);
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](wchar_t c) { return iswxdigit(c) != 0; }))
      throw EConvertError(L"'" + Text + L"' is not a valid colour value");
    const int v = StrToInt(L"$" + hex);
    return RGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
  }
  return static_cast<TColor>(StrToInt(Text));
}
