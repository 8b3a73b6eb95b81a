// Colour value swatches: after a screen row is drawn, every colour written in it ("#" forms,
// rgb/rgba/hsl/hsla/hsv/hsva notations, colour names where the host knows them) gets a rounded
// rectangle of that colour behind it, with the value written again in black or white, whichever
// contrasts with the fill.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "memo/render/QvMemoRenderer.Options.h"
#include "memo/render/QvMemoRenderer.Swatches.h"
#include "memo/syntax/QvMemoStyles.h"

namespace {

bool IsHex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }
int HexValue(wchar_t c) { return c <= L'9' ? c - L'0' : (std::towlower(c) - L'a' + 10); }
bool IsDelimiter(wchar_t c) { return !(std::iswalnum(c) || c == L'_' || c == L'#'); }
bool IsNameChar(wchar_t c) { return std::iswalnum(c) || c == L'-' || c == L'_'; }

bool StartsNoCase(const std::wstring& S, size_t At, const wchar_t* Prefix) {
  for (size_t k = 0; Prefix[k]; ++k)
    if (At + k >= S.size() || std::towlower(S[At + k]) != Prefix[k]) return false;
  return true;
}

// The numbers of a functional notation's argument list (digits and points kept), or false.
bool Numbers(const std::wstring& Args, std::vector<std::wstring>& Out) {
  Out.clear();
  std::wstring cur;
  for (wchar_t c : Args + L",") {
    if (c == L',') {
      Out.push_back(cur);
      cur.clear();
    } else if ((c >= L'0' && c <= L'9') || c == L'.') {
      cur += c;
    }
  }
  return !Out.empty();
}

bool ToInt(const std::wstring& S, const wchar_t* Empty, int& Value) {
  const std::wstring s = S.empty() ? Empty : S;
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    return false;
  Value = std::stoi(s);
  return true;
}

int Round255(double v) { return static_cast<int>(std::nearbyint(v * 255)); }

double HueChannel(double m1, double m2, double h) {
  if (h < 0) h += 360;
  if (h > 360) h -= 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

}  // namespace

int TMemoRenderer::ColourScanMode(const std::wstring& SyntaxName, bool Names) {
  std::wstring n = SyntaxName;
  std::transform(n.begin(), n.end(), n.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  if ((n == L"css" || n == L"sass" || n == L"less") && Names) return 1;
  if (n == L"html" && Names) return 2;
  if (n == L"jscript") return 3;
  if (n == L"python") return 4;
  return 0;
}

std::vector<TColourValue> TMemoRenderer::FindColourValues(
    const std::wstring& Row, int Mode, const std::function<std::wstring(const std::wstring&)>& Name) {
  return FindRowColourValues(Row, Mode, Name, {});
}

std::vector<TColourValue> FindRowColourValues(const std::wstring& Row, int Mode,
                                              const std::function<std::wstring(const std::wstring&)>& Name,
                                              const std::function<TLineStyle(int Col)>& StateAt) {
  std::vector<TColourValue> out;
  const int len = static_cast<int>(Row.size());
  if (len > 512) return out;
  auto stateAt = [&](int c) { return StateAt ? StateAt(c) : TLineStyle{}; };
  // "#" forms anywhere: a style-sheet row inside a block.
  bool anywhere = false;
  // A ":" or "=" before the column, with no quote or angle bracket between.
  auto colourContext = [&](int c) {
    if (Mode == 3) return c > 0 && Row[c - 1] == L'"';
    if (Mode == 4) return c > 0 && Row[c - 1] == L'\'';
    for (int k = c - 1; k >= 1; --k) {
      const wchar_t ch = Row[k];
      if (ch == L':' || ch == L'=') return true;
      if (ch == L'"' || ch == L'\'' || ch == L'<' || ch == L'>') return false;
    }
    return false;
  };
  auto hexForm = [&](int c, TColourValue& v) {
    int e = c + 1;
    while (e < len && IsHex(Row[e])) ++e;
    if (c > 0 && !IsDelimiter(Row[c - 1])) return false;
    if (e < len && !IsDelimiter(Row[e])) return false;
    std::wstring digits = Row.substr(static_cast<size_t>(c) + 1, static_cast<size_t>(e - c - 1));
    if (digits.size() == 3 || digits.size() == 4) {
      std::wstring twice;
      for (wchar_t d : digits) twice += std::wstring(2, d);
      digits = twice;
    }
    if (digits.size() != 6 && digits.size() != 8) return false;
    auto byte = [&](int i) { return HexValue(digits[static_cast<size_t>(i)]) * 16 + HexValue(digits[static_cast<size_t>(i) + 1]); };
    v = TColourValue{c, e, RGB(byte(0), byte(2), byte(4)), digits.size() == 8 ? byte(6) : -1};
    return true;
  };
  auto functional = [&](int c, TColourValue& v) {
    static const wchar_t* const kForms[] = {L"rgba(", L"rgb(", L"hsla(", L"hsl(", L"hsva(", L"hsv("};
    for (const wchar_t* form : kForms) {
      if (!StartsNoCase(Row, static_cast<size_t>(c), form)) continue;
      const int open = c + static_cast<int>(wcslen(form));
      const size_t close = Row.find(L')', static_cast<size_t>(open));
      if (close == std::wstring::npos) return false;
      std::vector<std::wstring> n;
      Numbers(Row.substr(static_cast<size_t>(open), close - static_cast<size_t>(open)), n);
      n.resize(4);
      int r = 0, g = 0, b = 0;
      const std::wstring name(form);
      if (name.rfind(L"rgb", 0) == 0) {
        if (!ToInt(n[0], L"0", r) || !ToInt(n[1], L"0", g) || !ToInt(n[2], L"0", b)) return false;
      } else if (name.rfind(L"hsl", 0) == 0) {
        int h = 0, s = 0, l = 0;
        if (!ToInt(n[0], L"0", h) || !ToInt(n[1], L"100", s) || !ToInt(n[2], L"100", l)) return false;
        const double S = s / 100.0, L = l / 100.0;
        const double m2 = L <= 0.5 ? L * (S + 1) : L + S - L * S, m1 = 2 * L - m2;
        r = Round255(HueChannel(m1, m2, h + 120));
        g = Round255(HueChannel(m1, m2, h));
        b = Round255(HueChannel(m1, m2, h - 120));
      } else {
        int h = 0, s = 0, val = 0;
        if (!ToInt(n[0], L"0", h) || !ToInt(n[1], L"100", s) || !ToInt(n[2], L"100", val)) return false;
        const double H = h / 360.0, S = s / 100.0, V = val / 100.0;
        if (H < 0 || H > 1 || S < 0 || S > 1 || V < 0 || V > 1) return false;
        const int sector = static_cast<int>(std::floor(H * 6));
        const double f = H * 6 - sector, p = V * (1 - S), q = V * (1 - f * S), t = V * (1 - (1 - f) * S);
        double R = V, G = t, B = p;
        switch (sector % 6) {
          case 1: R = q, G = V, B = p; break;
          case 2: R = p, G = V, B = t; break;
          case 3: R = p, G = q, B = V; break;
          case 4: R = t, G = p, B = V; break;
          case 5: R = V, G = p, B = q; break;
          default: break;
        }
        r = Round255(R), g = Round255(G), b = Round255(B);
      }
      if (r > 255 || g > 255 || b > 255) return false;
      int alpha = -1;
      if ((name == L"rgba(" || name == L"hsla(" || name == L"hsva(") && !n[3].empty()) {
        try {
          alpha = std::clamp(static_cast<int>(std::nearbyint(std::stod(n[3]) * 255)), 0, 255);
        } catch (...) {
          alpha = -1;
        }
      }
      v = TColourValue{c, static_cast<int>(close) + 1, RGB(r, g, b), alpha};
      return true;
    }
    return false;
  };
  int col = 0;
  if (Mode == 1) {
    const size_t colon = Row.find(L':');
    if (colon == std::wstring::npos) {
      // A row without a colon has values only inside a block. Blanks leave the state the row
      // starts with, so the state is read at the row's first character that is not one.
      int first = 0;
      while (first < len && (Row[first] == L' ' || Row[first] == L'\t')) ++first;
      if (first == len || !stateAt(first).inBlock) return out;
      anywhere = true;
    } else {
      col = static_cast<int>(colon);
    }
  }
  while (col < len) {
    const wchar_t ch = Row[col];
    if (ch != L'"' && ch != L'#' && ch != L'\'' && !std::iswalpha(ch)) {
      ++col;
      continue;
    }
    if (ch == L'"' && Mode != 2 && Mode != 3) {
      const size_t q = Row.find(L'"', static_cast<size_t>(col) + 1);
      col = q == std::wstring::npos ? len : static_cast<int>(q) + 1;
      continue;
    }
    if (ch == L'\'' && Mode != 4) {
      const size_t q = Row.find(L'\'', static_cast<size_t>(col) + 1);
      col = q == std::wstring::npos ? len : static_cast<int>(q) + 1;
      continue;
    }
    if (Mode == 2) {
      // A page: only what lies inside a tag or a block; words outside are passed over whole.
      const TLineStyle state = stateAt(col);
      if (!state.inTag && !state.inBlock) {
        int e = col + 1;
        if (std::iswalnum(ch))
          while (e < len && std::iswalnum(Row[e])) ++e;
        col = e;
        continue;
      }
      if (ch == L'"') {
        ++col;
        continue;
      }
    }
    TColourValue v;
    bool found = false;
    if (ch == L'#' && Mode >= 1 && (anywhere || colourContext(col))) found = hexForm(col, v);
    if (!found && std::iswalpha(ch)) found = functional(col, v);
    if (!found && (Mode == 1 || Mode == 2) && Name && std::iswalpha(ch) &&
        !(col > 0 && wcschr(L"*+-._", Row[col - 1])) && colourContext(col)) {
      int e = col;
      while (e < len && IsNameChar(Row[e])) ++e;
      const std::wstring value = Name(Row.substr(static_cast<size_t>(col), static_cast<size_t>(e - col)));
      if (value.size() == 7 && value[0] == L'#' && std::all_of(value.begin() + 1, value.end(), IsHex)) {
        auto byte = [&](int i) { return HexValue(value[static_cast<size_t>(i)]) * 16 + HexValue(value[static_cast<size_t>(i) + 1]); };
        v = TColourValue{col, e, RGB(byte(1), byte(3), byte(5)), -1};
        found = true;
      }
    }
    if (found) {
      out.push_back(v);
      col = v.End;
      continue;
    }
    int e = col + 1;
    while (e < len && std::iswalnum(Row[e])) ++e;
    col = e;
  }
  return out;
}

void TMemoRenderer::DrawColorValues(TMemoRowPaint& P, const wchar_t* S, int Len) {
  const TQvCustomMemoStyles* st = FView.Styles;
  if (!FView.HighlightColorValues || !st || Len <= 0 || Len > 512 || P.DocumentMap) return;
  // Rows strictly inside a selection of several rows get none.
  if (FView.HasSelection && !FView.ColumnMode && P.SelStartY < P.Line && P.Line < P.SelEndY) return;
  // Measured by tabbed output: only rows of plain characters.
  if (!std::all_of(S, S + Len, [](wchar_t c) { return c < 256; })) return;
  const bool names = FSource.HasColourNames();
  const int mode = ColourScanMode(st->GetSyntaxName(), names);
  // Most rows of code hold no value at all: without a "(" no notation, and outside style sheets
  // and pages (no names) without a "#" no hexadecimal form either.
  const bool paren = std::find(S, S + Len, L'(') != S + Len;
  if (!paren && (mode == 0 || ((mode == 3 || mode == 4) && std::find(S, S + Len, L'#') == S + Len))) return;
  const std::wstring row(S, S + Len);
  // The row's syntax states, fetched when the scan first asks for one.
  std::vector<TLineStyle> states;
  bool fetched = false;
  auto stateAt = [&](int Col) {
    if (!fetched) {
      if (const auto* options = dynamic_cast<const IMemoRenderOptions*>(&FSource))
        options->RowSyntaxStates(P.Line, states);
      fetched = true;
    }
    TLineStyle state;
    for (const TLineStyle& s : states) {
      if (s.cx > Col) break;
      state = s;
    }
    return state;
  };
  const auto values =
      FindRowColourValues(row, mode, [this](const std::wstring& N) { return FSource.ColourName(N); }, stateAt);
  if (values.empty()) return;
  TCanvas& C = *P.Canvas;
  const TColor brush = C.Brush().GetColor(), font = C.Font().GetColor();
  const TFontStyles style = C.Font().GetStyle();
  C.Font().SetStyle(FView.FontStyle);
  for (const TColourValue& v : values) {
    // A value the selection reaches into keeps its plain look.
    if (FView.HasSelection && P.SelStartY <= P.Line && P.Line <= P.SelEndY) {
      // A column block covers the same columns on each of its rows (none when it is empty);
      // a stream selection runs from its start to the end of its first row, and so on.
      int from = P.Line == P.SelStartY ? P.SelStartX : 0;
      int to = P.Line == P.SelEndY ? P.SelEndX : Len + 1;
      if (FView.ColumnMode) {
        from = std::min(P.SelStartX, P.SelEndX);
        to = std::max(P.SelStartX, P.SelEndX);
      }
      if (from < v.End && to > v.Start) continue;
    }
    // The text keeps its place; the swatch reaches one pixel before it and past it.
    const int x1 = P.TabOrigin + (v.Start > 0 ? TabbedOut(P, 0, S, v.Start, false) : 0) - 1;
    const int x2 = P.TabOrigin + TabbedOut(P, 0, S, v.End, false) - 1;
    if (x2 < P.RowRect.left) continue;
    if (x1 > P.RowRect.right) break;
    const int r = GetRValue(v.Rgb), g = GetGValue(v.Rgb), b = GetBValue(v.Rgb);
    const TColor fill = v.Alpha >= 0 ? BlendColor(v.Rgb, FView.BkColor, static_cast<uint8_t>(v.Alpha)) : v.Rgb;
    const TColor ink = 0.299 * r + 0.587 * g + 0.114 * b <= 127 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    HDC dc = C.Lock();
    HPEN pen = CreatePen(PS_SOLID, 1, v.Rgb);
    HBRUSH fillBrush = CreateSolidBrush(ColorToRGB(fill));
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, fillBrush);
    RoundRect(dc, x1, P.RowRect.top + 1, x2 + 2, P.RowRect.bottom - 1, 5, 5);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fillBrush);
    DeleteObject(pen);
    C.Font().SetColor(ink);
    dc = C.Lock();
    SetBkMode(dc, TRANSPARENT);
    RECT clip{x1, P.RowRect.top, x2 + 2, P.RowRect.bottom};
    ExtTextOutW(dc, x1 + 1, P.RowRect.top + FView.TextLead, ETO_CLIPPED, &clip, S + v.Start,
                static_cast<UINT>(v.End - v.Start), nullptr);
  }
  C.Font().SetStyle(style);
  C.Font().SetColor(font);
  C.Brush().SetColor(brush);
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}
