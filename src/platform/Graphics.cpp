/*
 * Wraps GDI fonts, pens, brushes, device contexts and 32-bit bitmaps; font, pen and brush handles
 * are made on first use. Drawing with them goes through RequiredState, which obtains the context,
 * selects the three objects and remembers the ones they displaced. When a property change drops a
 * handle, the release callback set by the canvas first puts the displaced object back, because GDI
 * does not delete an object that is still selected. A bitmap's canvas holds the image in a memory
 * context, so the image must leave that context before it is deleted or replaced.
 */
#include "platform/Graphics.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/Math.h"

TColor ColorToRGB(TColor Color) {
  // A top byte of 0xFF marks a system colour, so this test must come before the mask below strips
  // it. clNone has 0x1F there and does not match.
  if ((Color & 0xFF000000) == clSystemColor) return TColor(GetSysColor(int(Color & 0xFF))) & 0xFFFFFF;
  if (Color == clNone || Color == clDefault) return clBlack;
  return Color & 0xFFFFFF;
}

TColor BlendColor(TColor First, TColor Second, uint8_t Weight) {
  TColor a = ColorToRGB(First);
  TColor b = ColorToRGB(Second);
  // With x = 0, y = 255 and Weight 128 the product -32640 shifts to -128 and the result is 127;
  // truncation would give 128. Even Weight 255 turns x = 255, y = 0 into 254, not 255.
  auto mix = [Weight](int x, int y) {
    // An arithmetic shift of the signed product: the quotient rounds towards minus infinity.
    return static_cast<uint8_t>((y + (((x - y) * int(Weight)) >> 8)) & 0xFF);
  };
  return RGBColor(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

TColor BlendColorPercent(TColor First, TColor Second, uint8_t Percent) {
  // Percent * 2.55 exactly (in binary floating point 50 * 2.55 falls just below 127.5), then
  // a half to the even neighbour.
  int scaled = Percent * 255;
  int weight = scaled / 100, rest = scaled % 100;
  // 50 percent leaves weight 127 and rest 50, and the odd 127 goes up to 128. 30 percent leaves 76
  // and rest 50, and the even 76 stays.
  if (rest > 50 || (rest == 50 && weight % 2 == 1)) ++weight;
  // Percentages above 100 are capped, since 101 already gives 258, which does not fit the byte.
  return BlendColor(First, Second, static_cast<uint8_t>(std::min(weight, 255)));
}

int ScreenPixelsPerInch() {
  // Measured once per process, so a later change of the display's DPI is not seen here.
  static int ppi = [] {
    HDC dc = GetDC(nullptr);
    int v = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

bool FontFaceInstalled(const std::wstring& Name) {
  // The name must leave room for the terminating zero. A longer one is refused rather than cut,
  // since the shortened name could match another family.
  if (Name.empty() || Name.size() >= LF_FACESIZE) return false;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::copy(Name.begin(), Name.end(), lf.lfFaceName);
  bool found = false;
  HDC dc = GetDC(nullptr);
  if (!dc) return false;
  EnumFontFamiliesExW(
      dc, &lf,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Found) -> int {
        *reinterpret_cast<bool*>(Found) = true;
        // Zero ends the enumeration: one match is enough.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

// ---- TFont ----

TFont::TFont() : FPixelsPerInch(ScreenPixelsPerInch()) {
  FHeight = -static_cast<int>(Round(8.0 * FPixelsPerInch / 72));
}

TFont::~TFont() {
  FreeHandle();
}

void TFont::FreeHandle() {
  if (!FHandle) return;
  // The callback has to run while the handle is still valid, so that the canvas can select the
  // context's old font before the deletion.
  ReleasingHandle();
  DeleteObject(FHandle);
  FHandle = nullptr;
}

// The handle is not shared; this font makes its own on next use. Listeners get one notification,
// after all the fields are in place.
void TFont::Assign(const TFont& Source) {
  if (&Source == this) return;
  FreeHandle();
  FName = Source.FName;
  FHeight = Source.FHeight;
  FPixelsPerInch = Source.FPixelsPerInch;
  FStyle = Source.FStyle;
  FColor = Source.FColor;
  FQuality = Source.FQuality;
  FPitch = Source.FPitch;
  FCharset = Source.FCharset;
  Changed();
}

HFONT TFont::GetHandle() {
  if (FHandle) return FHandle;
  LOGFONTW lf{};
  lf.lfHeight = FHeight;
  lf.lfWeight = HasStyle(FStyle, TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = HasStyle(FStyle, TFontStyle::fsItalic);
  lf.lfUnderline = HasStyle(FStyle, TFontStyle::fsUnderline);
  lf.lfStrikeOut = HasStyle(FStyle, TFontStyle::fsStrikeOut);
  lf.lfCharSet = FCharset;
  // Indexed by TFontQuality, so both lists must keep the same order.
  static const BYTE qualities[] = {DEFAULT_QUALITY,      DRAFT_QUALITY,     PROOF_QUALITY,
                                   NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY,
                                   CLEARTYPE_NATURAL_QUALITY};
  lf.lfQuality = qualities[static_cast<int>(FQuality)];
  // A fixed pitch asks for the modern family too (the family of monospaced faces), so that the
  // font mapper, when the face is not installed, picks a monospaced face in its place.
  lf.lfPitchAndFamily = FPitch == TFontPitch::fpFixed      ? FIXED_PITCH | FF_MODERN
                        : FPitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                           : DEFAULT_PITCH;
  std::wstring name = FName.substr(0, LF_FACESIZE - 1);
  std::copy(name.begin(), name.end(), lf.lfFaceName);
  FHandle = CreateFontIndirectW(&lf);
  // FreeHandle later passes this stock font to DeleteObject like any other handle, which does no
  // harm to stock objects.
  if (!FHandle) FHandle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return FHandle;
}

void TFont::SetName(const std::wstring& Value) {
  if (!Value.empty()) Change(FName, Value);
}

// Derived from the pixel height, so rounding applies: at 96 pixels per inch 8 points are stored as
// -11, which works out as 8.25 and is returned as 8.
int TFont::GetSize() const {
  return -static_cast<int>(Round(static_cast<double>(FHeight) * 72 / FPixelsPerInch));
}

void TFont::SetSize(int Value) {
  SetHeight(-static_cast<int>(Round(static_cast<double>(Value) * FPixelsPerInch / 72)));
}

void TFont::SetHeight(int Value) {
  Change(FHeight, Value);
}

void TFont::SetStyle(TFontStyles Value) {
  Change(FStyle, Value);
}

void TFont::SetColor(TColor Value) {
  // A LOGFONTW has no colour; RequiredState sets it on the context, so the handle can stay.
  Change(FColor, Value, false);
}

void TFont::SetQuality(TFontQuality Value) {
  Change(FQuality, Value);
}

void TFont::SetPitch(TFontPitch Value) {
  Change(FPitch, Value);
}

void TFont::SetCharset(BYTE Value) {
  Change(FCharset, Value);
}

void TFont::SetPixelsPerInch(int Value) {
  if (Value <= 0 || Value == FPixelsPerInch) return;
  // The size is read before FPixelsPerInch changes: -11 at 96 is 8 points and becomes -16 at 144.
  // Read afterwards, the same -11 would count as 5.5 points.
  int size = GetSize();
  FPixelsPerInch = Value;
  FreeHandle();
  // Stored directly rather than through SetHeight, so that OnChange fires even when rounding
  // leaves the height as it was.
  FHeight = -static_cast<int>(Round(static_cast<double>(size) * FPixelsPerInch / 72));
  Changed();
}

// ---- TPen ----

TPen::~TPen() {
  FreeHandle();
}

void TPen::FreeHandle() {
  if (!FHandle) return;
  ReleasingHandle();
  DeleteObject(FHandle);
  FHandle = nullptr;
}

void TPen::Assign(const TPen& Source) {
  if (&Source == this) return;
  FreeHandle();
  FColor = Source.FColor;
  FWidth = Source.FWidth;
  FStyle = Source.FStyle;
  FMode = Source.FMode;
  Changed();
}

HPEN TPen::GetHandle() {
  if (FHandle) return FHandle;
  // Indexed by TPenStyle. GDI honours the dashed and dotted styles only at width 1; a wider pen of
  // such a style comes out solid.
  static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
  FHandle = CreatePen(styles[static_cast<int>(FStyle)], FWidth, ColorToRGB(FColor));
  if (!FHandle) FHandle = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  return FHandle;
}

void TPen::SetColor(TColor Value) {
  Change(FColor, Value);
}

void TPen::SetWidth(int Value) {
  // Clamped before the comparison, so setting 0 on a pen of width 1 counts as no change.
  Change(FWidth, std::max(Value, 1));
}

void TPen::SetStyle(TPenStyle Value) {
  Change(FStyle, Value);
}

void TPen::SetMode(TPenMode Value) {
  // The mode belongs to the context, where RequiredState sets it, so the handle stays.
  Change(FMode, Value, false);
}

// ---- TBrush ----

TBrush::~TBrush() {
  FreeHandle();
}

void TBrush::FreeHandle() {
  if (!FHandle) return;
  ReleasingHandle();
  DeleteObject(FHandle);
  FHandle = nullptr;
}

void TBrush::Assign(const TBrush& Source) {
  if (&Source == this) return;
  FreeHandle();
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  Changed();
}

HBRUSH TBrush::GetHandle() {
  if (FHandle) return FHandle;
  FHandle = FStyle == TBrushStyle::bsClear ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                           : CreateSolidBrush(ColorToRGB(FColor));
  return FHandle;
}

void TBrush::SetColor(TColor Value) {
  // The style is compared too, because a clear brush given the colour it already has must still
  // turn solid.
  if (Value == FColor && FStyle == TBrushStyle::bsSolid) return;
  FreeHandle();
  FColor = Value;
  FStyle = TBrushStyle::bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  Change(FStyle, Value);
}

// ---- TCanvas ----

TCanvas::TCanvas() {
  // A font, pen or brush about to drop its handle is first taken out of the context.
  FFont.SetOnReleaseHandle([this] {
    if (FHandle && FOldFont) SelectObject(FHandle, FOldFont);
    // With the old object forgotten, the next RequiredState selects the new handle and saves the
    // context's original again.
    FOldFont = nullptr;
  });
  FPen.SetOnReleaseHandle([this] {
    if (FHandle && FOldPen) SelectObject(FHandle, FOldPen);
    FOldPen = nullptr;
  });
  FBrush.SetOnReleaseHandle([this] {
    if (FHandle && FOldBrush) SelectObject(FHandle, FOldBrush);
    FOldBrush = nullptr;
  });
}

TCanvas::~TCanvas() {
  // This leaves FHandle null, so the release callbacks of the font, pen and brush, destroyed
  // afterwards, touch no context.
  DeselectHandles();
}

HDC TCanvas::GetHandle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  if (Value == FHandle) return;
  DeselectHandles();
  FHandle = Value;
  // The position belongs to the canvas, so a MoveTo made before a context was attached still
  // counts.
  if (FHandle) MoveToEx(FHandle, FPenPos.x, FPenPos.y, nullptr);
}

void TCanvas::DeselectHandles() {
  if (FHandle) {
    if (FOldFont) SelectObject(FHandle, FOldFont);
    if (FOldPen) SelectObject(FHandle, FOldPen);
    if (FOldBrush) SelectObject(FHandle, FOldBrush);
  }
  // These objects belong to the context being left; if they were kept, RequiredState would not
  // save the originals of the next one.
  FOldFont = FOldPen = FOldBrush = nullptr;
  FHandle = nullptr;
}

void TCanvas::RequiredState() {
  HDC dc = GetHandle();
  if (!dc) throw EInvalidOperation(L"Canvas does not allow drawing");
  // The current handles are selected every time, so the context stays right after a font, pen
  // or brush changed its handle (a handle is taken out of the context before it is dropped).
  // Selecting the font that is already selected is skipped: the system asks the display's
  // font-smoothing settings on every font selection, which costs more than the text drawn.
  auto select = [dc](HGDIOBJ Handle, UINT Kind, HGDIOBJ& Old) {
    if (Old && GetCurrentObject(dc, Kind) == Handle) return;
    HGDIOBJ previous = SelectObject(dc, Handle);
    // Only the first displaced object is the context's own; a later one may be a handle of this
    // canvas.
    if (!Old) Old = previous;
  };
  select(FFont.GetHandle(), OBJ_FONT, FOldFont);
  select(FPen.GetHandle(), OBJ_PEN, FOldPen);
  select(FBrush.GetHandle(), OBJ_BRUSH, FOldBrush);
  // Set on every call, because changing the font colour or the pen mode leaves the handles alone
  // and so would not show up in the selections above.
  SetTextColor(dc, ColorToRGB(FFont.GetColor()));
  if (FBrush.GetStyle() == TBrushStyle::bsClear) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorToRGB(FBrush.GetColor()));
  }
  // Indexed by TPenMode, in the same order.
  static const int rops[] = {R2_COPYPEN, R2_NOT, R2_XORPEN, R2_MASKPEN, R2_MERGEPEN, R2_NOTXORPEN};
  SetROP2(dc, rops[static_cast<int>(FPen.GetMode())]);
}

void TCanvas::FillRect(const RECT& Rect) {
  // RequiredState also creates FHandle on first use, so it has to come before FHandle is used,
  // here and in the other drawing methods.
  RequiredState();
  if (FBrush.GetStyle() == TBrushStyle::bsClear) return;
  ::FillRect(FHandle, &Rect, FBrush.GetHandle());
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  RequiredState();
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
}

void TCanvas::FrameRect(const RECT& Rect) {
  RequiredState();
  ::FrameRect(FHandle, &Rect, FBrush.GetHandle());
}

void TCanvas::MoveTo(int X, int Y) {
  FPenPos = POINT{X, Y};
  if (FHandle) MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
  RequiredState();
  // Code that draws directly on the context may have moved its position, so FPenPos is applied
  // again.
  MoveToEx(FHandle, FPenPos.x, FPenPos.y, nullptr);
  ::LineTo(FHandle, X, Y);
  FPenPos = POINT{X, Y};
}

POINT TCanvas::GetPenPos() {
  return FPenPos;
}

void TCanvas::TextOut(int X, int Y, const std::wstring& Text) {
  RequiredState();
  ExtTextOutW(FHandle, X, Y, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
  // The position moves right by the width of the text, so a following LineTo starts at its end;
  // TextRect leaves the position alone.
  FPenPos = POINT{X + TextExtent(Text).cx, Y};
}

void TCanvas::TextRect(const RECT& Rect, int X, int Y, const std::wstring& Text) {
  RequiredState();
  UINT options = ETO_CLIPPED;
  if (FBrush.GetStyle() != TBrushStyle::bsClear) options |= ETO_OPAQUE;
  ExtTextOutW(FHandle, X, Y, options, &Rect, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
}

SIZE TCanvas::TextExtent(const std::wstring& Text) {
  RequiredState();
  SIZE size{0, 0};
  GetTextExtentPoint32W(FHandle, Text.c_str(), static_cast<int>(Text.size()), &size);
  return size;
}

void TCanvas::CopyRect(const RECT& DestRect, TCanvas& Source, const RECT& SourceRect) {
  RequiredState();
  // Only the context of Source is needed, so its font, pen and brush are not selected. GetHandle
  // makes the context if a bitmap's canvas has none yet.
  HDC src = Source.GetHandle();
  int dw = DestRect.right - DestRect.left, dh = DestRect.bottom - DestRect.top;
  int sw = SourceRect.right - SourceRect.left, sh = SourceRect.bottom - SourceRect.top;
  if (dw == sw && dh == sh)
    BitBlt(FHandle, DestRect.left, DestRect.top, dw, dh, src, SourceRect.left, SourceRect.top, SRCCOPY);
  else
    StretchBlt(FHandle, DestRect.left, DestRect.top, dw, dh, src, SourceRect.left, SourceRect.top, sw, sh, SRCCOPY);
}

void TCanvas::Draw(int X, int Y, TBitmap& Bitmap) {
  // Tested before RequiredState, so an empty bitmap is skipped even on a canvas without a context,
  // where drawing would throw.
  if (Bitmap.Empty()) return;
  RequiredState();
  BitBlt(FHandle, X, Y, Bitmap.GetWidth(), Bitmap.GetHeight(), Bitmap.Canvas().GetHandle(), 0, 0, SRCCOPY);
}

RECT TCanvas::GetClipRect() {
  RECT r{0, 0, 0, 0};
  HDC dc = GetHandle();
  if (dc) GetClipBox(dc, &r);
  return r;
}

void TCanvas::IntersectClip(const RECT& Rect) {
  HDC dc = GetHandle();
  // Without a context the clip methods do nothing, while the drawing methods that use
  // RequiredState throw.
  if (dc) IntersectClipRect(dc, Rect.left, Rect.top, Rect.right, Rect.bottom);
}

void TCanvas::ExcludeClip(const RECT& Rect) {
  HDC dc = GetHandle();
  if (dc) ExcludeClipRect(dc, Rect.left, Rect.top, Rect.right, Rect.bottom);
}

void TCanvas::ResetClip() {
  HDC dc = GetHandle();
  // A null region removes only the clip set by the program; a WM_PAINT context stays limited to
  // its update region.
  if (dc) SelectClipRgn(dc, nullptr);
}

TColor TCanvas::GetPixel(int X, int Y) {
  HDC dc = GetHandle();
  if (!dc) return clNone;
  COLORREF c = ::GetPixel(dc, X, Y);
  // COLORREF and TColor share the byte order, so a cast is enough. CLR_INVALID comes back for a
  // point outside the clip region.
  return c == CLR_INVALID ? clNone : TColor(c);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  HDC dc = GetHandle();
  if (dc) ::SetPixel(dc, X, Y, ColorToRGB(Color));
}

// ---- TBitmap ----

// The bitmap's canvas: a memory context that holds the DIB section while the bitmap has one.
class TBitmap::TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& Owner) : FOwner(Owner) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // Called before the bitmap's image changes: the image leaves the context.
  void FreeContext() {
    if (!FDC) return;
    HDC dc = FDC;
    // The font, pen and brush go back while the context still exists, then the image leaves it,
    // and only then is it deleted. The canvas keeps its properties, and the next GetHandle makes a
    // new context around the image of that time.
    DeselectHandles();
    if (FOldBitmap) SelectObject(dc, FOldBitmap);
    FOldBitmap = nullptr;
    DeleteDC(dc);
    FDC = nullptr;
  }

 protected:
  void CreateHandle() override {
    FDC = CreateCompatibleDC(nullptr);
    if (!FDC) throw EOutOfResources(L"No device context is available for a bitmap");
    // An empty bitmap has no image to select; the context then keeps the default bitmap it was
    // created with.
    if (FOwner.FBitmap) FOldBitmap = SelectObject(FDC, FOwner.FBitmap);
    SetHandle(FDC);
  }

 private:
  TBitmap& FOwner;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}

TBitmap::TBitmap(int AWidth, int AHeight) : TBitmap() {
  SetSize(AWidth, AHeight);
}

TBitmap::~TBitmap() {
  // The canvas goes first because its context may hold the image. FreeImage then finds FCanvas
  // null and only deletes the image.
  FCanvas.reset();
  FreeImage();
}

void TBitmap::FreeImage() {
  if (FCanvas) FCanvas->FreeContext();
  if (FBitmap) DeleteObject(FBitmap);
  FBitmap = nullptr;
  FBits = nullptr;
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  // Setting the same size keeps the picture; clearing it needs an explicit fill.
  if (AWidth == FWidth && AHeight == FHeight) return;
  FreeImage();
  FWidth = AWidth;
  FHeight = AHeight;
  // The other side is remembered, so the sides can be set one at a time: on a new bitmap
  // SetWidth(10) gives 10 x 0 without an image, and SetHeight(20) then makes 10 x 20.
  if (Empty()) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = AWidth;
  bi.bmiHeader.biHeight = -AHeight;  // top-down: row 0 is the top
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FBitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FBitmap) {
    // The old image is already gone, so the size is reset to match the null FBitmap and the bitmap
    // is simply empty.
    FWidth = FHeight = 0;
    throw EOutOfResources(L"The bitmap of " + std::to_wstring(AWidth) + L" x " + std::to_wstring(AHeight) +
                          L" pixels could not be made");
  }
  FBits = static_cast<uint32_t*>(bits);
}

TCanvas& TBitmap::Canvas() {
  return *FCanvas;
}

uint32_t* TBitmap::ScanLine(int Y) {
  if (Y < 0 || Y >= FHeight || !FBits) throw EArgumentOutOfRangeException(L"Scan line index out of range");
  GdiFlush();  // drawing through the canvas may still be batched
  // Rows of 32-bit pixels need no padding, so in a bitmap 10 wide row 2 starts at word 20. The
  // pointer is good only until the size changes.
  return FBits + static_cast<size_t>(Y) * static_cast<size_t>(FWidth);
}

TColor TBitmap::GetPixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight || !FBits) return clNone;
  GdiFlush();
  uint32_t p = FBits[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)];
  // Red sits in bits 16 to 23 of the word, so 0x00FF0000 is returned as clRed, 0x0000FF.
  return RGBColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
}

void TBitmap::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight || !FBits) return;
  GdiFlush();
  TColor c = ColorToRGB(Color);
  // The reverse of GetPixel, with the top byte written as zero. ColorToRGB has turned clNone into
  // black, so it is stored as a black pixel.
  FBits[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)] =
      (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | BlueOf(c);
}
