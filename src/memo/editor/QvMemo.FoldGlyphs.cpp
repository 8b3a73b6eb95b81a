// The fold glyphs of the gutter: fourteen styles (squares with plus and minus, chevrons,
// outlined and filled triangles, in two sizes), drawn anti-aliased through GDI+ so that they
// scale with the screen's dots per inch.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/GdiPlus.h"
#include "platform/Math.h"
#include "platform/Timer.h"

namespace {

enum class TGlyphShape { Square, Chevron, Triangle };

struct TGlyphStyle {
  TGlyphShape Shape;
  int PenFactor;
  bool Small, Filled, Themed;
};

constexpr TGlyphStyle kStyles[14] = {
    {TGlyphShape::Square, 1, false, false, false},   {TGlyphShape::Square, 1, false, false, true},
    {TGlyphShape::Chevron, 2, false, false, false},  {TGlyphShape::Chevron, 2, false, false, true},
    {TGlyphShape::Triangle, 1, false, false, false}, {TGlyphShape::Triangle, 1, false, false, true},
    {TGlyphShape::Triangle, 2, false, true, false},  {TGlyphShape::Triangle, 2, false, true, true},
    {TGlyphShape::Triangle, 2, false, false, false}, {TGlyphShape::Triangle, 2, false, false, true},
    {TGlyphShape::Chevron, 2, true, false, false},   {TGlyphShape::Square, 1, true, false, false},
    {TGlyphShape::Triangle, 1, true, false, false},  {TGlyphShape::Triangle, 2, true, true, false},
};

TColor Mid(TColor A, TColor B) {
  const TColor a = ColorToRGB(A), b = ColorToRGB(B);
  return RGBColor(static_cast<uint8_t>((RedOf(a) + RedOf(b)) >> 1), static_cast<uint8_t>((GreenOf(a) + GreenOf(b)) >> 1),
                  static_cast<uint8_t>((BlueOf(a) + BlueOf(b)) >> 1));
}

bool Dark(TColor C) {
  const TColor c = ColorToRGB(C);
  return (RedOf(c) + GreenOf(c) + BlueOf(c)) / 3 < 128;
}

// Windows 10 and later draw the themed glyphs lighter; the version comes from the kernel, which
// does not depend on the program's manifest.
bool Windows10OrLater() {
  static const bool result = [] {
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    return get && get(&info) == 0 && info.dwMajorVersion >= 10;
  }();
  return result;
}

}  // namespace

TColor TQvCustomMemo::ThemedFoldGlyphColor(TCanvas& Canvas, int State) const {
  const TColor first = Mid(Canvas.Font().GetColor(), FBkColor);
  TColor p = first;
  if (State == 1) {
    p = Mid(p, clWindow);
    if (Windows10OrLater()) p = Mid(p, first);
  } else if (Windows10OrLater()) {
    p = Mid(p, clWindowText);
  }
  if (Dark(clBtnFace) && !Dark(clWindow)) return p;
  return Mid(clBtnText, Mid(clBtnText, clBtnFace));
}

void TQvCustomMemo::DrawFoldGlyph(TCanvas& Canvas, TGdiGraphics& Graphics, TColor Color, int State, int Style,
                                  RECT Box) {
  if (Style < 0 || Style > 13 || !Graphics.Valid()) return;
  const TGlyphStyle& st = kStyles[Style];
  const double k = FCurrentDPI / 96.0;
  const int s = GetCharSpaceEx() / 2;
  const float pen = static_cast<float>(Trunc(k * st.PenFactor));
  if (Color == clNone) Color = st.Themed ? ThemedFoldGlyphColor(Canvas, State) : FMarginLineColor;
  const uint32_t argb = TGdiPlus::Argb(Color);

  if (st.Shape == TGlyphShape::Square) {
    // Small rows still get a square the size of a 15-pixel row; an odd box with a 1-pixel pen
    // loses a pixel so that the sign lands on whole pixels.
    if (Box.bottom - Box.top < 15) {
      Box.right = Box.left + 15;
      Box.bottom = Box.top + 15;
    }
    if ((Box.bottom - Box.top) % 2 == 1) {
      --Box.right;
      --Box.bottom;
    }
  }
  const int w = Box.right - Box.left, h = Box.bottom - Box.top;
  const int qTop = Box.top + (h - w) / 2;
  const int base = st.Shape == TGlyphShape::Square ? static_cast<int>(Round((h - s) / 7.2)) : static_cast<int>(Round(h / 6.0));
  const double inset = base + (st.Small ? k : 0.0) + s;
  const float x = static_cast<float>(Box.left + inset), y = static_cast<float>(qTop + inset);
  const float gw = static_cast<float>(w - 2 * inset), gh = static_cast<float>(w - 2 * inset);

  switch (st.Shape) {
    case TGlyphShape::Square: {
      const float kf = static_cast<float>(k);
      Graphics.DrawRectangle(argb, pen, x + kf, y + kf, gw - 2 * kf, gh - 2 * kf);
      const float d = static_cast<float>(base + st.PenFactor);
      const float sx = x + d, sy = y + d, sw = gw - 2 * d, sh = gh - 2 * d;
      Graphics.DrawLine(argb, pen, sx, sy + sh / 2, sx + sw, sy + sh / 2);
      if (State == 1) Graphics.DrawLine(argb, pen, sx + sw / 2, sy, sx + sw / 2, sy + sh);
      break;
    }
    case TGlyphShape::Chevron: {
      const TPointF closed[] = {{x + gw / 4, y}, {x + 3 * gw / 4, y + gh / 2}, {x + gw / 4, y + gh}};
      const TPointF open[] = {{x, y + gh / 4}, {x + gw / 2, y + 3 * gh / 4}, {x + gw, y + gh / 4}};
      Graphics.DrawPath(argb, pen, State == 1 ? closed : open, 3, false, false);
      break;
    }
    case TGlyphShape::Triangle: {
      const TPointF closed[] = {{x + 1, y}, {x + gw, y + gh / 2}, {x + 1, y + gh}};
      const TPointF open[] = {{x, y + 1}, {x + gw / 2, y + gh}, {x + gw, y + 1}};
      Graphics.DrawPath(argb, pen, State == 1 ? closed : open, 3, true, st.Filled);
      break;
    }
  }
}

void TQvCustomMemo::DrawFoldPlaceholder(TCanvas& Canvas, int Index, const RECT& Rect) {
  if (FClosing || !FLines || Index < 0 || Index >= FLines->GetCount()) return;
  TBrush& brush = Canvas.Brush();
  TFont& font = Canvas.Font();
  const TColor oldBrush = brush.GetColor(), oldFont = font.GetColor();
  const TBrushStyle oldBrushStyle = brush.GetStyle();
  const TFontStyles oldStyle = font.GetStyle();
  const TColor oldPen = Canvas.Pen().GetColor();
  const int oldPenWidth = Canvas.Pen().GetWidth();

  const int left = EditorRect(false, -1).left - FViewport.GetLeftCol() * FViewport.GetCell().W +
                   TextLength(Index, WLineLength(Index), false, false) + 20;
  RECT r{left, Rect.top, left, Rect.bottom};
  bool boxed = true;
  if (FStyles && !FStyles->GetSyntaxName().empty()) {
    // The syntax's fold mark style gives the colours and the font style; only a mark with a
    // background of its own shows "{...}" on it, any other the box drawn in its text colour.
    const TCharStyle& mark = FStyles->GetFoldMarkStyle();
    font.SetColor(mark.GetTextColor());
    font.SetStyle(mark.GetStyle());
    if (mark.GetBkColor() != clNone) {
      brush.SetStyle(TBrushStyle::bsSolid);
      brush.SetColor(mark.GetBkColor());
      boxed = false;
    }
  } else {
    // Without a syntax: "..." in a green box.
    brush.SetStyle(TBrushStyle::bsSolid);
    brush.SetColor(RGBColor(102, 204, 102));
    font.SetColor(RGBColor(51, 51, 51));
    font.SetStyle(0);
  }
  if (!boxed) {
    r.right = left + Canvas.TextWidth(L"{...}");
    Canvas.TextRect(r, r.left, r.top + FTextLead, L"{...}");
  } else {
    // The frame is n pixels wide, one per 96 dots per inch, and twice that around a bold text
    // so that the frame keeps the weight of its dots; the dots land at the same place either way.
    const int n = std::max(static_cast<int>(Round(FCurrentDPI / 96.0)), 1);
    const bool bold = (font.GetStyle() & static_cast<uint8_t>(TFontStyle::fsBold)) != 0;
    r.right = left + Canvas.TextWidth(L"...") + 4 * n;
    Canvas.Pen().SetColor(font.GetColor());
    Canvas.Pen().SetWidth(1);
    for (int i = 0; i < (bold ? 2 * n : n); ++i) {
      Canvas.Rectangle(r);
      InflateRect(&r, -1, -1);
    }
    if (bold)
      Canvas.TextRect(r, r.left, r.top - 2 * n, L"...");
    else
      Canvas.TextRect(r, r.left + n, r.top - n, L"...");
  }
  brush.SetColor(oldBrush);
  brush.SetStyle(oldBrushStyle);
  font.SetColor(oldFont);
  font.SetStyle(oldStyle);
  Canvas.Pen().SetColor(oldPen);
  Canvas.Pen().SetWidth(oldPenWidth);
}

void TQvCustomMemo::FoldNodeFadeTimerTick() {
  // One step of the glyphs' fade: the record counts the steps left, the last one stops the
  // timer. The switch takes the state faded to at once; the gutter draws the glyphs of a fade
  // out, paler each step, while steps are left.
  TFoldNodeVisibilityRec& fade = FoldNodesVisibilityRec;
  if (fade.Inc > 0) --fade.Inc;
  if (FClosing || fade.Inc <= 0) {
    fade.Inc = 0;
    if (FoldNodeFadeTimer) FoldNodeFadeTimer->SetEnabled(false);
  }
  if (FClosing) return;
  FFoldNodesVisible = fade.FadeIn;
  if (!HandleAllocated()) return;
  // The gutter strip beside the text area; the text keeps its pixels.
  const RECT text = EditorRect(true, -1);
  const RECT strip{1, text.top, text.left - 1, text.bottom};
  if (strip.right > strip.left && strip.bottom > strip.top) ::InvalidateRect(GetHandle(), &strip, FALSE);
}
