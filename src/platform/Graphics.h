#pragma once
// Drawing: colours, fonts, pens, brushes, the canvas over a device context and the 32-bit
// DIB-section bitmap with its own canvas.
//
// A canvas selects its font, pen and brush into the device context when it draws and puts the
// context's original objects back when it is released, so a canvas never leaves a GDI object of
// its own selected in a context it does not own. Fonts, pens and brushes make their GDI handle
// on first use and drop it when a property changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Events.h"
#include "platform/Object.h"
#include "platform/Win.h"

// 0x00BBGGRR; 0xFF0000nn is system colour nn (resolved by ColorToRGB); clNone means no colour.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;

// A plain 0x00BBGGRR value: system colours resolved through GetSysColor, clNone and clDefault
// given as black (they carry no colour of their own).
TColor ColorToRGB(TColor Color);
constexpr TColor RGBColor(uint8_t R, uint8_t G, uint8_t B) {
  return TColor(R) | (TColor(G) << 8) | (TColor(B) << 16);
}
constexpr uint8_t RedOf(TColor C) { return uint8_t(C & 0xFF); }
constexpr uint8_t GreenOf(TColor C) { return uint8_t((C >> 8) & 0xFF); }
constexpr uint8_t BlueOf(TColor C) { return uint8_t((C >> 16) & 0xFF); }
// Weight/256 of First over Second per channel (system colours resolved first); the quotient is
// rounded towards minus infinity.
TColor BlendColor(TColor First, TColor Second, uint8_t Weight);
// BlendColor with Weight = Round(Percent * 2.55), a half going to the even neighbour.
TColor BlendColorPercent(TColor First, TColor Second, uint8_t Percent);

// ---- Fonts, pens, brushes ----

enum class TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// A set of TFontStyle bits.
using TFontStyles = uint8_t;
constexpr TFontStyles operator|(TFontStyle A, TFontStyle B) { return TFontStyles(uint8_t(A) | uint8_t(B)); }
constexpr TFontStyles operator|(TFontStyles A, TFontStyle B) { return TFontStyles(A | uint8_t(B)); }
constexpr bool HasStyle(TFontStyles S, TFontStyle F) { return (S & uint8_t(F)) != 0; }

enum class TFontQuality {
  fqDefault,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

// Pixels per inch of the screen (the primary monitor); fonts made without a DPI of their own use it.
int ScreenPixelsPerInch();

// Whether a font family of this name is installed (any character set; the case of the name does
// not matter).
bool FontFaceInstalled(const std::wstring& Name);

// The graphics objects share change notification: OnChange fires after every change of a
// property (not when a value is set to what it already was).
class TGraphicsObject : public TObject {
 public:
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  // For the canvas that has this object selected: called before the GDI handle is dropped, so
  // the canvas can take it out of its context first.
  void SetOnReleaseHandle(std::function<void()> Value) { FOnReleaseHandle = std::move(Value); }

 protected:
  void Changed();
  void ReleasingHandle() {
    if (FOnReleaseHandle) FOnReleaseHandle();
  }
  // Drops the GDI handle (made again on next use).
  virtual void FreeHandle() {}
  // Sets a property: nothing when unchanged; else the handle goes (when the property is part
  // of it), the value is stored and OnChange fires.
  template <class T>
  void Change(T& Field, const T& Value, bool PartOfHandle = true) {
    if (Field == Value) return;
    if (PartOfHandle) FreeHandle();
    Field = Value;
    Changed();
  }
  TNotifyEvent FOnChange;
  std::function<void()> FOnReleaseHandle;
};

// A logical font. Size is in points and Height in pixels (negative: character height without
// the internal leading, as in LOGFONT); the two are tied by PixelsPerInch: Height = -Round(Size
// * PixelsPerInch / 72) and Size = -Round(Height * 72 / PixelsPerInch). Changing PixelsPerInch
// keeps Size and rescales Height.
class TFont : public TGraphicsObject {
 public:
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // Takes every property of Source (OnChange stays).
  void Assign(const TFont& Source);
  HFONT GetHandle();

  const std::wstring& GetName() const { return FName; }
  void SetName(const std::wstring& Value);
  int GetSize() const;
  void SetSize(int Value);
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TFontQuality GetQuality() const { return FQuality; }
  void SetQuality(TFontQuality Value);
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  BYTE GetCharset() const { return FCharset; }
  void SetCharset(BYTE Value);
  int GetPixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value);

 private:
  void FreeHandle() override;

  std::wstring FName = L"Tahoma";
  int FHeight;
  int FPixelsPerInch;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  TFontQuality FQuality = TFontQuality::fqDefault;
  TFontPitch FPitch = TFontPitch::fpDefault;
  BYTE FCharset = DEFAULT_CHARSET;
  HFONT FHandle = nullptr;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode { pmCopy, pmNot, pmXor, pmMask, pmMerge, pmNotXor };

class TPen : public TGraphicsObject {
 public:
  TPen() = default;
  ~TPen() override;
  TPen(const TPen&) = delete;
  TPen& operator=(const TPen&) = delete;

  void Assign(const TPen& Source);
  HPEN GetHandle();

  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode GetMode() const { return FMode; }
  void SetMode(TPenMode Value);

 private:
  void FreeHandle() override;

  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = TPenStyle::psSolid;
  TPenMode FMode = TPenMode::pmCopy;
  HPEN FHandle = nullptr;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
 public:
  TBrush() = default;
  ~TBrush() override;
  TBrush(const TBrush&) = delete;
  TBrush& operator=(const TBrush&) = delete;

  void Assign(const TBrush& Source);
  HBRUSH GetHandle();

  TColor GetColor() const { return FColor; }
  // Setting a colour makes a clear brush solid again.
  void SetColor(TColor Value);
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle Value);

 private:
  void FreeHandle() override;

  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
  HBRUSH FHandle = nullptr;
};

// ---- Canvas ----

// Drawing on a device context. The context comes from SetHandle (a context owned by someone
// else: a WM_PAINT context, a memory DC) or from CreateHandle in derived canvases. Font, pen and
// brush are selected before each drawing call; changing them while a context is attached takes
// effect at the next call.
class TCanvas : public TObject {
 public:
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The device context, made on first use by CreateHandle (a plain canvas has none: nullptr).
  HDC GetHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Attaches a context made by someone else (nullptr detaches, restoring its original objects).
  void SetHandle(HDC Value);

  TFont& Font() { return FFont; }
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }

  // Selects font, pen and brush into the context (done before every drawing call).
  void RequiredState();

  void FillRect(const RECT& Rect);
  // A rectangle outlined with the pen and filled with the brush (the right and bottom edges are
  // not part of it, as in GDI).
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const RECT& R) { Rectangle(R.left, R.top, R.right, R.bottom); }
  // One-pixel frame in the brush colour.
  void FrameRect(const RECT& Rect);
  void MoveTo(int X, int Y);
  // A line from the pen position to (X, Y); the end point is not drawn.
  void LineTo(int X, int Y);
  POINT GetPenPos();
  void TextOut(int X, int Y, const std::wstring& Text);
  // Text clipped to Rect, starting at (X, Y); the brush fills Rect unless it is clear.
  void TextRect(const RECT& Rect, int X, int Y, const std::wstring& Text);
  SIZE TextExtent(const std::wstring& Text);
  int TextWidth(const std::wstring& Text) { return TextExtent(Text).cx; }
  int TextHeight(const std::wstring& Text) { return TextExtent(Text).cy; }
  // Copies Source's rectangle SourceRect into this canvas's rectangle DestRect (stretched when
  // the sizes differ).
  void CopyRect(const RECT& DestRect, TCanvas& Source, const RECT& SourceRect);
  void Draw(int X, int Y, class TBitmap& Bitmap);

  // Clipping: ClipRect is the box of the current clip region (the whole context when none).
  RECT GetClipRect();
  // Limits drawing to Rect (intersected with the current clip); ResetClip removes the limit.
  void IntersectClip(const RECT& Rect);
  void ExcludeClip(const RECT& Rect);
  void ResetClip();

  TColor GetPixel(int X, int Y);
  void SetPixel(int X, int Y, TColor Color);

  // Brackets for code that draws with raw GDI on the context: Lock returns the prepared context.
  HDC Lock() {
    RequiredState();
    return FHandle;
  }

 protected:
  virtual void CreateHandle() {}
  // Restores the context's original objects and forgets the context.
  void DeselectHandles();

 private:
  HDC FHandle = nullptr;
  TFont FFont;
  TPen FPen;
  TBrush FBrush;
  HGDIOBJ FOldFont = nullptr;
  HGDIOBJ FOldPen = nullptr;
  HGDIOBJ FOldBrush = nullptr;
  POINT FPenPos{0, 0};
};

// ---- Bitmap ----

// A 32-bit-per-pixel top-down DIB section with its own memory-context canvas. Pixels are
// 0x00RRGGBB words (DIB order, not TColor order); ScanLine gives a row for direct access.
// Resizing keeps nothing of the old picture; new pixels are black.
class TBitmap : public TObject {
 public:
  TBitmap();
  TBitmap(int AWidth, int AHeight);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  void SetSize(int AWidth, int AHeight);
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }

  TCanvas& Canvas();
  HBITMAP GetHandle() const { return FBitmap; }
  // Row Y of the picture (0 is the top); raises EArgumentOutOfRangeException outside the rows.
  uint32_t* ScanLine(int Y);
  // The pixel at (X, Y) as a TColor; clNone outside the picture.
  TColor GetPixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

 private:
  class TBitmapCanvas;
  void FreeImage();

  int FWidth = 0;
  int FHeight = 0;
  HBITMAP FBitmap = nullptr;
  uint32_t* FBits = nullptr;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};
