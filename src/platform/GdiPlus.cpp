/*
 * Draws anti-aliased outlines and filled shapes on a device context through the flat GDI+
 * functions. Creating a TGdiGraphics starts GDI+ on first use and wraps the context; each draw
 * method then makes a pen for that one call and frees it on return. When the start or the wrapping
 * fails, FGraphics stays null and the draw methods return without drawing.
 */
#include "platform/GdiPlus.h"

// After windows.h: GDI+ needs the COM stream interfaces.
#include <objidl.h>
#include <gdiplus.h>

#include <vector>

namespace gp = Gdiplus::DllExports;

namespace {

// One start for the whole process; the shutdown runs when the program's statics end.
class TGdiPlusSession {
 public:
  TGdiPlusSession() {
    Gdiplus::GdiplusStartupInput input;
    FStarted = Gdiplus::GdiplusStartup(&FToken, &input, nullptr) == Gdiplus::Ok;
  }
  ~TGdiPlusSession() {
    if (FStarted) Gdiplus::GdiplusShutdown(FToken);
  }
  bool Started() const { return FStarted; }

 private:
  ULONG_PTR FToken = 0;
  bool FStarted = false;
};

Gdiplus::GpGraphics* G(void* p) { return static_cast<Gdiplus::GpGraphics*>(p); }

// A pen of the colour and width, freed with the object.
class TPenF {
 public:
  TPenF(uint32_t Argb, float Width) { gp::GdipCreatePen1(Argb, Width, Gdiplus::UnitPixel, &FPen); }
  ~TPenF() {
    if (FPen) gp::GdipDeletePen(FPen);
  }
  TPenF(const TPenF&) = delete;
  TPenF& operator=(const TPenF&) = delete;
  Gdiplus::GpPen* Get() const { return FPen; }

 private:
  Gdiplus::GpPen* FPen = nullptr;
};

}  // namespace

bool TGdiPlus::Start() {
  // A failed start is remembered too: the static is built once, so later calls return the first
  // result without trying again.
  static TGdiPlusSession session;
  return session.Started();
}

uint32_t TGdiPlus::Argb(TColor Color) {
  if (Color == clNone) return 0;
  const TColor c = ColorToRGB(Color);
  // TColor keeps red in the low byte and ARGB keeps blue there, so the channels swap places: clRed
  // 0x0000FF becomes 0xFFFF0000.
  return 0xFF000000u | (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) |
         static_cast<uint32_t>(BlueOf(c));
}

TGdiGraphics::TGdiGraphics(HDC DC) {
  if (!DC || !TGdiPlus::Start()) return;
  Gdiplus::GpGraphics* g = nullptr;
  if (gp::GdipCreateFromHDC(DC, &g) != Gdiplus::Ok) return;
  gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
  FGraphics = g;
}

// GDI+ needs the graphics object deleted before its device context is released, so a TGdiGraphics
// must not outlive its DC.
TGdiGraphics::~TGdiGraphics() {
  if (FGraphics) gp::GdipDeleteGraphics(G(FGraphics));
}

void TGdiGraphics::DrawRectangle(uint32_t Argb, float PenWidth, float X, float Y, float W, float H) {
  if (!FGraphics) return;
  TPenF pen(Argb, PenWidth);
  if (pen.Get()) gp::GdipDrawRectangle(G(FGraphics), pen.Get(), X, Y, W, H);
}

void TGdiGraphics::DrawLine(uint32_t Argb, float PenWidth, float X1, float Y1, float X2, float Y2) {
  if (!FGraphics) return;
  TPenF pen(Argb, PenWidth);
  if (pen.Get()) gp::GdipDrawLine(G(FGraphics), pen.Get(), X1, Y1, X2, Y2);
}

void TGdiGraphics::DrawPath(uint32_t Argb, float PenWidth, const TPointF* Points, int Count, bool Closed, bool Fill) {
  if (!FGraphics || Count < 2) return;
  std::vector<Gdiplus::PointF> pts;
  pts.reserve(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) pts.emplace_back(Points[i].X, Points[i].Y);
  Gdiplus::GpPath* path = nullptr;
  if (gp::GdipCreatePath(Gdiplus::FillModeAlternate, &path) != Gdiplus::Ok) return;
  gp::GdipAddPathLine2(path, pts.data(), Count);
  // This matters for the outline only; GDI+ fills an open figure as if its ends were joined.
  if (Closed) gp::GdipClosePathFigure(path);
  // The fill comes first so that the outline lies on top of its edge.
  if (Fill) {
    Gdiplus::GpSolidFill* brush = nullptr;
    if (gp::GdipCreateSolidFill(Argb, &brush) == Gdiplus::Ok) {
      gp::GdipFillPath(G(FGraphics), brush, path);
      gp::GdipDeleteBrush(brush);
    }
  }
  TPenF pen(Argb, PenWidth);
  if (pen.Get()) gp::GdipDrawPath(G(FGraphics), pen.Get(), path);
  gp::GdipDeletePath(path);
}
