// The search for a colour written at a column of a row, and the texts the colour hint offers for
// it. See ColorHintValues.h for the notations and the ranges values are brought into.
#include "memo/editor/ColorHintValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/Math.h"
#include "platform/SysUtils.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsHexLetter(wchar_t c) { return (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }
bool IsHexDigit(wchar_t c) { return IsDigit(c) || IsHexLetter(c); }
int HexValue(wchar_t c) {
  if (IsDigit(c)) return c - L'0';
  return (c | 0x20) - L'a' + 10;
}
wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

bool SameText(const std::wstring& A, const wchar_t* B) {
  size_t i = 0;
  for (; i < A.size() && B[i]; ++i)
    if (Lower(A[i]) != Lower(B[i])) return false;
  return i == A.size() && !B[i];
}

// The 0-based start of the last occurrence of Needle (ignoring case) that starts at or before
// 0-based position Last; npos when none.
size_t RPosNoCase(const std::wstring& S, const std::wstring& Needle, int Last) {
  if (Needle.empty() || S.size() < Needle.size() || Last < 0) return std::wstring::npos;
  size_t s = std::min(static_cast<size_t>(Last), S.size() - Needle.size());
  for (;; --s) {
    size_t k = 0;
    while (k < Needle.size() && Lower(S[s + k]) == Lower(Needle[k])) ++k;
    if (k == Needle.size()) return s;
    if (s == 0) return std::wstring::npos;
  }
}

size_t FindNoCase(const std::wstring& S, const std::wstring& Needle) {
  if (Needle.empty() || S.size() < Needle.size()) return std::wstring::npos;
  for (size_t s = 0; s + Needle.size() <= S.size(); ++s) {
    size_t k = 0;
    while (k < Needle.size() && Lower(S[s + k]) == Lower(Needle[k])) ++k;
    if (k == Needle.size()) return s;
  }
  return std::wstring::npos;
}

// A whole decimal number: digits only, fitting an int.
std::optional<int> ReadInt(const std::wstring& S) {
  if (S.empty() || S.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (wchar_t c : S) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + (c - L'0');
  }
  if (v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

// Digits with at most one point, at least one digit ("5", "0.5", ".5", "5.").
std::optional<double> ReadDecimal(const std::wstring& S) {
  if (S.empty() || S.size() > 32) return std::nullopt;
  bool point = false, digit = false;
  double whole = 0, scale = 1;
  for (wchar_t c : S) {
    if (c == L'.') {
      if (point) return std::nullopt;
      point = true;
    } else if (IsDigit(c)) {
      digit = true;
      if (point) {
        scale /= 10;
        whole += (c - L'0') * scale;
      } else {
        whole = whole * 10 + (c - L'0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return whole;
}

// The integer a token is as a number: decimal, or hexadecimal after "$" or "0x".
std::optional<int64_t> ReadIntegerToken(const std::wstring& S) {
  size_t from = 0;
  int base = 10;
  if (!S.empty() && S[0] == L'$') {
    from = 1;
    base = 16;
  } else if (S.size() > 1 && S[0] == L'0' && (S[1] == L'x' || S[1] == L'X')) {
    from = 2;
    base = 16;
  }
  if (from >= S.size() || S.size() - from > 16) return std::nullopt;
  int64_t v = 0;
  for (size_t i = from; i < S.size(); ++i) {
    const wchar_t c = S[i];
    if (base == 10 ? !IsDigit(c) : !IsHexDigit(c)) return std::nullopt;
    v = v * base + HexValue(c);
    if (v > INT64_C(0xFFFFFFFFFF)) return std::nullopt;
  }
  return v;
}

// One value of a functional notation: the digits and points from the start of S up to the first
// ")" or ","; other characters are skipped, and a blank marks the literal as written with blanks.
std::wstring ReduceValue(const std::wstring& S, size_t From, bool& Blank) {
  std::wstring out;
  for (size_t i = From; i < S.size(); ++i) {
    const wchar_t c = S[i];
    if (c == L')' || c == L',') break;
    if (IsDigit(c) || c == L'.')
      out += c;
    else if (c == L' ')
      Blank = true;
  }
  return out;
}

int ClampInt(int V, int Lo, int Hi) { return std::clamp(V, Lo, Hi); }
double ClampPercent(double V) { return std::clamp(V, 0.0, 100.0); }
double WrapHue(double V) { return std::fmod(V, 360.0); }  // values are never negative here
int Round255(double Fraction) { return ClampInt(static_cast<int>(Round(Fraction * 255.0)), 0, 255); }

std::wstring Hex2(int V) { return IntToHex(V & 0xFF, 2); }

// Hue in degrees, saturation and value 0..255 -> red, green, blue.
void HsvToRgb(double H, int S, int V, int& R, int& G, int& B) {
  const double s = S / 255.0, v = V / 255.0;
  if (s <= 0) {
    R = G = B = Round255(v);
    return;
  }
  const double h = WrapHue(H) / 60.0;
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
  }
  R = Round255(r), G = Round255(g), B = Round255(b);
}

double HueToChannel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * h * 6;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

// Hue, saturation and lightness as fractions -> red, green, blue.
void HslToRgb(double H, double S, double L, int& R, int& G, int& B) {
  if (S <= 0) {
    R = G = B = Round255(L);
    return;
  }
  const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S, m1 = 2 * L - m2;
  R = Round255(HueToChannel(m1, m2, H + 1.0 / 3));
  G = Round255(HueToChannel(m1, m2, H));
  B = Round255(HueToChannel(m1, m2, H - 1.0 / 3));
}

// The hue (degrees) of a colour from its largest component; 0 for greys.
double HueOf(double r, double g, double b, double mx, double d) {
  if (d <= 0) return 0;
  double h;
  if (mx == r)
    h = (g - b) / d;
  else if (mx == g)
    h = 2 + (b - r) / d;
  else
    h = 4 + (r - g) / d;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

// The HSV and HSL fields from the colour's channels.
void FillHsvHsl(TColorHintInfo& I) {
  const double r = I.RGB_Red / 255.0, g = I.RGB_Green / 255.0, b = I.RGB_Blue / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  const int hue = static_cast<int>(Round(HueOf(r, g, b, mx, d)));
  I.HSV_Hue = hue;
  // Saturation and value on the 0..255 scale first, then in percent, as the notations show them.
  const int s255 = mx > 0 ? static_cast<int>(Round(d / mx * 255)) : 0;
  const int v255 = static_cast<int>(Round(mx * 255));
  I.HSV_Sat = static_cast<int>(Round(s255 / 255.0 * 100));
  I.HSV_Val = static_cast<int>(Round(v255 / 255.0 * 100));
  const double l = (mx + mn) / 2;
  double s = 0;
  if (d > 0) s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  I.HSL_Hue = hue;
  I.HSL_Sat = static_cast<int>(Round(s * 100));
  I.HSL_Lum = static_cast<int>(Round(l * 100));
}

void SetChannels(TColorHintInfo& I, int R, int G, int B) {
  I.RGB_Red = ClampInt(R, 0, 255);
  I.RGB_Green = ClampInt(G, 0, 255);
  I.RGB_Blue = ClampInt(B, 0, 255);
  I.Color = RGBColor(static_cast<uint8_t>(I.RGB_Red), static_cast<uint8_t>(I.RGB_Green),
                     static_cast<uint8_t>(I.RGB_Blue));
  FillHsvHsl(I);
}

// An alpha fraction written with one significant digit ("0.5", "0.05", "1").
std::wstring OneDigitFraction(double V) {
  if (V <= 0) return L"0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0e", V);  // one significant digit, exponent form
  double rounded = std::strtod(buf, nullptr);
  if (rounded >= 1) return L"1";
  std::snprintf(buf, sizeof buf, "%.10f", rounded);
  std::string s = buf;
  std::replace(s.begin(), s.end(), ',', '.');
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return std::wstring(s.begin(), s.end());
}

std::wstring AskName(const TColorScanContext& C, const std::wstring& Text) {
  return C.ColorName ? C.ColorName(Text) : std::wstring();
}

bool IsCssLike(const std::wstring& Name) {
  return SameText(Name, L"css") || SameText(Name, L"sass") || SameText(Name, L"less");
}

// The functional notations, in the order they are tried.
struct TForm {
  const wchar_t* Name;
  TColorType Type;
  bool Alpha;
};
constexpr TForm kForms[] = {
    {L"color(", clrColor, false}, {L"rgb(", clrRGB, false},  {L"rgba(", clrRGBA, true}, {L"hsv(", clrHSV, false},
    {L"hsva(", clrHSVA, true},    {L"hsl(", clrHSL, false}, {L"hsla(", clrHSLA, true},
};

enum class TStep { Miss, Found, Fail };

// Step through the functional notations. Found: Info holds the colour; Fail: a notation covered
// the position but its numbers were malformed; Miss: none covered it.
TStep FindFunctional(const std::wstring& T, int X, int Y, const TColorScanContext& C, TColorHintInfo& I) {
  for (const TForm& form : kForms) {
    const std::wstring name = form.Name;
    const size_t k0 = RPosNoCase(T, name, X - 1);
    if (k0 == std::wstring::npos) continue;
    const size_t open = k0 + name.size() - 1;
    const size_t close = T.find(L')', open + 1);
    if (close == std::wstring::npos) continue;
    const int K = static_cast<int>(k0) + 1, P = static_cast<int>(close) + 1;
    if (X < K || X > P) continue;
    const std::wstring A = T.substr(open + 1, close - open - 1);
    const size_t c1 = A.find(L',');
    if (c1 == std::wstring::npos) continue;
    const size_t c2 = A.find(L',', c1 + 1);
    if (c2 == std::wstring::npos) continue;
    I.PosY = Y;
    I.PosX = K;
    I.PosLen = P - K + 1;
    bool blank = false;
    const std::wstring p1 = ReduceValue(A, 0, blank), p2 = ReduceValue(A, c1 + 1, blank),
                       p3 = ReduceValue(A, c2 + 1, blank);
    std::wstring p4;
    bool hasP4 = false;
    if (form.Alpha) {
      const size_t c3 = A.find(L',', c2 + 1);
      if (c3 != std::wstring::npos) {
        p4 = ReduceValue(A, c3 + 1, blank);
        hasP4 = true;
      }
    }
    I.SpaceAfterComma = blank;
    int R = 0, G = 0, B = 0;
    if (form.Type == clrColor || form.Type == clrRGB || form.Type == clrRGBA) {
      const auto r = ReadInt(p1), g = ReadInt(p2), b = ReadInt(p3);
      if (!r || !g || !b) return TStep::Fail;
      R = *r, G = *g, B = *b;
    } else {
      const auto h = ReadDecimal(p1), s = ReadDecimal(p2), v = ReadDecimal(p3);
      if (!h || !s || !v) return TStep::Fail;
      const double hue = WrapHue(*h), sat = ClampPercent(*s), third = ClampPercent(*v);
      if (form.Type == clrHSV || form.Type == clrHSVA)
        HsvToRgb(hue, static_cast<int>(Round(sat / 100 * 255)), static_cast<int>(Round(third / 100 * 255)), R, G, B);
      else
        HslToRgb(hue / 360, sat / 100, third / 100, R, G, B);
    }
    SetChannels(I, R, G, B);
    I.TypeUnderCursor = form.Type;
    const std::wstring hex = Hex2(I.RGB_Red) + Hex2(I.RGB_Green) + Hex2(I.RGB_Blue);
    I.HTML_Hex = L"#" + hex;
    I.HTML_Name = AskName(C, I.HTML_Hex);
    I.HEX_Value += hex;
    if (form.Alpha) {
      // An alpha above 1 is opaque, and so is one that is missing or unreadable; the text
      // written back says what is shown.
      double a = 2;  // opaque unless a readable alpha says otherwise
      if (hasP4)
        if (const auto v = ReadDecimal(p4)) a = *v;
      std::wstring text = p4;
      if (a > 1) {
        I.Alpha = 255;
        text = L"1";
      } else {
        I.Alpha = Round255(a);
      }
      I.RGB_Alpha = I.HSV_Alpha = I.HSL_Alpha = text;
      I.HTML_Hex += Hex2(I.Alpha);
      I.HEX_Value += Hex2(I.Alpha);
    }
    return TStep::Found;
  }
  return TStep::Miss;
}

// The position lies in a value: going left from it, a ":" or "=" comes before any quote or
// angle bracket.
bool InValue(const std::wstring& T, int X) {
  for (int i = std::min<int>(X, static_cast<int>(T.size())); i >= 2; --i) {
    const wchar_t c = T[static_cast<size_t>(i) - 1];
    if (c == L':' || c == L'=') return true;
    if (c == L'"' || c == L'\'' || c == L'<' || c == L'>') return false;
  }
  return false;
}

}  // namespace

TColor FindColorAt(const std::wstring& T, int X, int Y, const TColorScanContext& C, TColorHintInfo& I) {
  const int len = static_cast<int>(T.size());
  if (Y < 0) return clNone;
  I.TypeUnderCursor = clrNone;
  I.SpaceAfterComma = false;
  I.HTML_Name.clear();
  I.HTML_Hex.clear();
  I.RGB_Alpha.clear();
  I.HSV_Alpha.clear();
  I.HSL_Alpha.clear();
  I.Alpha = 255;
  I.PosX = I.PosY = I.PosLen = 0;
  SetChannels(I, 255, 255, 255);
  const std::wstring prefix = C.HexIdentifier.empty() ? std::wstring(L"#") : C.HexIdentifier;
  I.HEX_Value = L"#ffffff";
  if (X < 0 || T.empty() || len < X) return clNone;
  I.HEX_Value = prefix;

  switch (FindFunctional(T, X, Y, C, I)) {
    case TStep::Found: return I.Color;
    case TStep::Fail: return clNone;
    case TStep::Miss: break;
  }

  // A word around the position.
  const bool html = SameText(C.SyntaxName, L"Html");
  const bool inTag = html && C.InTag;
  const bool value = InValue(T, X);
  const bool names = static_cast<bool>(C.ColorName) && (IsCssLike(C.SyntaxName) || (inTag && value));
  auto backOk = [&](wchar_t c) {
    return c == L'#' || IsDigit(c) || (names ? IsAsciiLetter(c) : IsHexLetter(c)) ||
           prefix.find(c) != std::wstring::npos;
  };
  int b = X;  // 1-based
  while (b >= 1 && backOk(T[static_cast<size_t>(b) - 1])) {
    const bool hash = T[static_cast<size_t>(b) - 1] == L'#';
    --b;
    if (hash) break;
  }
  int e = X + 1;
  while (e <= len && (IsDigit(T[static_cast<size_t>(e) - 1]) || IsAsciiLetter(T[static_cast<size_t>(e) - 1]))) ++e;
  int start = b + 1, end = e - 1;  // 1-based, inclusive
  while (start <= end && T[static_cast<size_t>(start) - 1] == L' ') ++start;
  while (end >= start && T[static_cast<size_t>(end) - 1] == L' ') --end;
  if (end < start) return clNone;
  const std::wstring token = T.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(end - start + 1));
  I.PosY = Y;
  I.PosX = start;
  I.PosLen = end - start + 1;

  // A hex literal: "#" and 3, 4, 6 or 8 hex digits; in a value the first character may stand
  // where the "#" would be.
  const bool hasHash = token[0] == L'#';
  const bool tryHex = html ? (inTag && value) : (hasHash || value);
  if (tryHex) {
    std::wstring run;
    for (size_t i = static_cast<size_t>(start); i < T.size() && (IsDigit(T[i]) || IsAsciiLetter(T[i])); ++i)
      run += T[i];
    if (!std::all_of(run.begin(), run.end(), IsHexDigit)) run.clear();
    if (run.size() == 3 || run.size() == 4) {
      std::wstring twice;
      for (wchar_t d : run) twice += std::wstring(2, d);
      run = twice;
    }
    if (run.size() == 6 || run.size() == 8) {
      auto pair = [&](size_t i) { return HexValue(run[i]) * 16 + HexValue(run[i + 1]); };
      SetChannels(I, pair(0), pair(2), pair(4));
      I.HTML_Hex = L"#" + run.substr(0, 6);
      I.HTML_Name = AskName(C, I.HTML_Hex);
      I.HTML_Hex = L"#" + run;
      I.HEX_Value = prefix + run;
      if (run.size() == 8) {
        I.TypeUnderCursor = clrHTMLA;
        I.Alpha = pair(6);
        I.RGB_Alpha = I.HSV_Alpha = I.HSL_Alpha = OneDigitFraction(I.Alpha / 255.0);
      } else {
        I.TypeUnderCursor = clrHTML;
      }
      return I.Color;
    }
  }

  // A colour name, in a style sheet or a tag's value, right of the row's first ":" if it has one.
  // A "#" text is never a name (the host would read it as a value to name).
  if (names && !hasHash) {
    const size_t colon = T.find(L':');
    if (colon == std::wstring::npos || static_cast<int>(colon) + 1 < start) {
      const std::wstring v = AskName(C, token);
      if (!v.empty()) {
        // The host's answer is "#" and six hex digits; anything else is no colour.
        if (v.size() != 7 || v[0] != L'#' || !std::all_of(v.begin() + 1, v.end(), IsHexDigit)) return clNone;
        auto pair = [&](size_t i) { return HexValue(v[i]) * 16 + HexValue(v[i + 1]); };
        SetChannels(I, pair(1), pair(3), pair(5));
        I.HTML_Hex = v;
        I.TypeUnderCursor = clrHTMLName;
        I.HTML_Name = AskName(C, v);
        if (I.HTML_Name.empty()) I.HTML_Name = token;
        I.HEX_Value = prefix + v.substr(1);
        return I.Color;
      }
    }
  }

  // A number written with the syntax's hex prefix: six digits after it are red, green, blue.
  const size_t at = FindNoCase(token, prefix);
  if (at != std::wstring::npos) {
    const size_t from = static_cast<size_t>(start) - 1 + at;
    size_t to = from + prefix.size();
    while (to < T.size() && IsHexDigit(T[to])) ++to;
    I.PosX = static_cast<int>(from) + 1;
    I.PosLen = static_cast<int>(to - from);
    if (to - from - prefix.size() == 6) {
      const std::wstring digits = T.substr(from + prefix.size(), 6);
      auto pair = [&](size_t i) { return HexValue(digits[i]) * 16 + HexValue(digits[i + 1]); };
      SetChannels(I, pair(0), pair(2), pair(4));
      I.HEX_Value = T.substr(from, to - from);
      I.HTML_Hex = L"#" + digits;
      I.TypeUnderCursor = clrRGB;
      I.HTML_Name = AskName(C, I.HTML_Hex);
      return I.Color;
    }
  }

  // A plain integer is a colour value with red in its low byte; one past three bytes is none.
  if (const auto n = ReadIntegerToken(token); n && *n <= 0xFFFFFF) {
    const int v = static_cast<int>(*n);
    SetChannels(I, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    I.HTML_Hex = L"#" + Hex2(I.RGB_Red) + Hex2(I.RGB_Green) + Hex2(I.RGB_Blue);
    I.HEX_Value = prefix + IntToHex(v, 6);
    I.TypeUnderCursor = clrRGB;
    I.HTML_Name = AskName(C, I.HTML_Hex);
    return I.Color;
  }
  return clNone;
}

TColorHintTexts ColorHintTexts(const TColorHintInfo& I) {
  TColorHintTexts t;
  const std::wstring sep = I.SpaceAfterComma ? L", " : L",";
  t.Text[chlWeb] = LowerCase(I.HTML_Hex);
  t.Text[chlName] = I.HTML_Name;
  t.Text[chlDec] = IntToStr(I.Color);
  const std::wstring R = IntToStr(I.RGB_Red), G = IntToStr(I.RGB_Green), B = IntToStr(I.RGB_Blue);
  const std::wstring hsv = IntToStr(I.HSV_Hue) + sep + IntToStr(I.HSV_Sat) + L"%" + sep + IntToStr(I.HSV_Val) + L"%";
  const std::wstring hsl = IntToStr(I.HSL_Hue) + sep + IntToStr(I.HSL_Sat) + L"%" + sep + IntToStr(I.HSL_Lum) + L"%";
  switch (I.TypeUnderCursor) {
    case clrRGBA:
    case clrHSVA:
    case clrHSLA:
    case clrHTMLA:
      t.Text[chlRGB] = L"rgba(" + R + sep + G + sep + B + sep + I.RGB_Alpha + L")";
      t.Text[chlHSV] = L"hsva(" + hsv + sep + I.HSV_Alpha + L")";
      t.Text[chlHSL] = L"hsla(" + hsl + sep + I.HSL_Alpha + L")";
      break;
    default:
      t.Text[chlRGB] = L"rgb(" + R + sep + G + sep + B + L")";
      t.Text[chlHSV] = L"hsv(" + hsv + L")";
      t.Text[chlHSL] = L"hsl(" + hsl + L")";
      break;
  }
  switch (I.TypeUnderCursor) {
    case clrRGB:
    case clrRGBA: t.Written = chlRGB; break;
    case clrHSV:
    case clrHSVA: t.Written = chlHSV; break;
    case clrHSL:
    case clrHSLA: t.Written = chlHSL; break;
    case clrHTML: t.Written = chlWeb; break;
    case clrHTMLName: t.Written = chlName; break;
    default: t.Written = chlCount; break;
  }
  return t;
}
