#pragma once
// The system's GDI+ (gdiplus.dll) for anti-aliased shapes: started once for the process on the
// first drawing and shut down when the program ends. A TGdiGraphics draws onto a device context
// (a bitmap's canvas) with anti-aliasing; pens and colours are 32-bit ARGB values.
#include <cstdint>

#include "platform/Graphics.h"
#include "platform/Win.h"

struct TPointF {
  float X, Y;
};

class TGdiPlus {
 public:
  // Starts GDI+ on the first call; false when the system has none (drawing then does nothing).
  static bool Start();
  // The opaque ARGB value of a colour (system colours resolved); clNone is fully transparent.
  static uint32_t Argb(TColor Color);
};

class TGdiGraphics {
 public:
  explicit TGdiGraphics(HDC DC);
  ~TGdiGraphics();
  TGdiGraphics(const TGdiGraphics&) = delete;
  TGdiGraphics& operator=(const TGdiGraphics&) = delete;

  // False when GDI+ could not start or the context took no graphics object.
  bool Valid() const { return FGraphics != nullptr; }
  void DrawRectangle(uint32_t Argb, float PenWidth, float X, float Y, float W, float H);
  void DrawLine(uint32_t Argb, float PenWidth, float X1, float Y1, float X2, float Y2);
  // The points joined in order; Closed joins the last to the first, Fill fills the shape with
  // the pen's colour as well.
  void DrawPath(uint32_t Argb, float PenWidth, const TPointF* Points, int Count, bool Closed, bool Fill);

 private:
  void* FGraphics = nullptr;
};
