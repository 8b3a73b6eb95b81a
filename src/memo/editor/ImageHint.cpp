/*
 * Decodes the first frame of a picture file through WIC, shrinks it to fit the hint's box, lays it
 * over a background colour and draws it centred above a size label. LoadImage resolves the path
 * and calls DecodePictureForHint, which sets up COM around Decode and clears the outputs on
 * failure. Painting never touches the file: it uses only the bitmap and the label text that the
 * last load stored.
 */
#include "memo/editor/ImageHint.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "memo/editor/ImageHintPath.h"
#include "platform/Win.h"

#include <objbase.h>
#include <propidl.h>
#include <wincodec.h>

namespace {

constexpr TColor kActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;

// Releases a COM interface at the end of a scope.
template <class T>
struct TComRef {
  // Starts null, so a creation call that fails leaves nothing to release; callers pass its address
  // to receive the reference it then owns.
  T* P = nullptr;
  TComRef() = default;
  TComRef(const TComRef&) = delete;
  TComRef& operator=(const TComRef&) = delete;
  ~TComRef() {
    if (P) P->Release();
  }
};

// The picture's box in the window's client area.
constexpr RECT kPictureBox{1, 1, TImageHintForm::kWidth - 1, TImageHintForm::kHeight - 28};

// A GIF's size is its logical screen, of which the first frame may cover only a part.
void GifScreenSize(IWICBitmapDecoder* Decoder, UINT& Width, UINT& Height) {
  // Width and Height keep the frame size passed in unless both screen fields read as non-zero.
  TComRef<IWICMetadataQueryReader> reader;
  if (FAILED(Decoder->GetMetadataQueryReader(&reader.P)) || !reader.P) return;
  auto read = [&](const wchar_t* Name) -> UINT {
    PROPVARIANT value;
    PropVariantInit(&value);
    UINT result = 0;
    // The type is checked before the union is read; a missing field or another type counts as 0.
    if (SUCCEEDED(reader.P->GetMetadataByName(Name, &value)) && value.vt == VT_UI2) result = value.uiVal;
    PropVariantClear(&value);
    return result;
  };
  const UINT w = read(L"/logscrdesc/Width"), h = read(L"/logscrdesc/Height");
  if (w > 0 && h > 0) {
    Width = w;
    Height = h;
  }
}

// Expects MaxWidth and MaxHeight above 0. Width and Height are written only on success, but Shown
// may already be resized when something throws, so the caller clears it.
bool Decode(IWICImagingFactory* Factory, const std::wstring& FileName, int MaxWidth, int MaxHeight, TColor Back,
            TBitmap& Shown, int& Width, int& Height) {
  TComRef<IWICBitmapDecoder> decoder;
  TComRef<IWICBitmapFrameDecode> frame;
  UINT w = 0, h = 0;
  // The order of the tests matters: each pointer is used only after the call that fills it
  // succeeded. The upper limit keeps both sizes within int and the products below within 64 bits.
  if (FAILED(Factory->CreateDecoderFromFilename(FileName.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder.P)) ||
      FAILED(decoder.P->GetFrame(0, &frame.P)) || FAILED(frame.P->GetSize(&w, &h)) || w == 0 || h == 0 ||
      w > 0x7FFFFFFF || h > 0x7FFFFFFF)
    return false;
  UINT sizeW = w, sizeH = h;
  GUID container{};
  // The screen size goes only into the reported size; the scaling below works from the frame's own
  // w and h.
  if (SUCCEEDED(decoder.P->GetContainerFormat(&container)) && IsEqualGUID(container, GUID_ContainerFormatGif))
    GifScreenSize(decoder.P, sizeW, sizeH);

  // Scaled down into the box with its proportions, never enlarged.
  int64_t dw = w, dh = h;
  if (dw > MaxWidth || dh > MaxHeight) {
    // Cross-multiplying finds the tighter side without fractions. In a 296x191 box, 4000x3000
    // gives 764000 against 888000, so the height limits and the copy is 254x191; 3000x100 is
    // limited by width and becomes 296x9. The minimum of 1 keeps a very thin picture from
    // vanishing.
    if (dw * MaxHeight > dh * MaxWidth) {
      dh = std::max<int64_t>(1, dh * MaxWidth / dw);
      dw = MaxWidth;
    } else {
      dw = std::max<int64_t>(1, dw * MaxHeight / dh);
      dh = MaxHeight;
    }
  }
  // Converted first: the scaler takes whole bytes per pixel, which palette pictures lack.
  TComRef<IWICFormatConverter> converter;
  if (FAILED(Factory->CreateFormatConverter(&converter.P)) ||
      FAILED(converter.P->Initialize(frame.P, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
    return false;
  IWICBitmapSource* source = converter.P;
  TComRef<IWICBitmapScaler> scaler;
  // A picture that already fits skips the scaler and is read straight from the converter.
  if (dw != w || dh != h) {
    if (FAILED(Factory->CreateBitmapScaler(&scaler.P)) ||
        FAILED(scaler.P->Initialize(converter.P, static_cast<UINT>(dw), static_cast<UINT>(dh),
                                    WICBitmapInterpolationModeFant)))
      return false;
    source = scaler.P;
  }
  const UINT stride = static_cast<UINT>(dw) * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(dh));
  // Every row is read now: a file cut short fails here, not later while painting.
  if (FAILED(source->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()), pixels.data()))) return false;

  const TColor back = ColorToRGB(Back);
  // Ordered blue, green, red to match the byte order of the converted pixels, so index k means the
  // same channel in both.
  const uint32_t backC[3] = {BlueOf(back), GreenOf(back), RedOf(back)};
  Shown.SetSize(static_cast<int>(dw), static_cast<int>(dh));
  for (int y = 0; y < dh; ++y) {
    uint32_t* row = Shown.ScanLine(y);
    const uint8_t* in = pixels.data() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < dw; ++x, in += 4) {
      // Premultiplied: the background shows through by what the picture leaves.
      const uint32_t rest = 255u - in[3];
      uint32_t c[3];
      // Adding 127 before dividing rounds to nearest. Black at alpha 128 over white leaves rest
      // 127 and gives 0 + 127 = 127; the cap stops a channel from spilling into its neighbour when
      // packed.
      for (int k = 0; k < 3; ++k) c[k] = std::min<uint32_t>(255u, in[k] + (rest * backC[k] + 127u) / 255u);
      row[x] = (c[2] << 16) | (c[1] << 8) | c[0];
    }
  }
  Width = static_cast<int>(sizeW);
  Height = static_cast<int>(sizeH);
  return true;
}

}  // namespace

bool DecodePictureForHint(const std::wstring& FileName, int MaxWidth, int MaxHeight, TColor Back, TBitmap& Shown,
                          int& Width, int& Height) {
  Width = Height = 0;
  Shown.SetSize(0, 0);
  if (MaxWidth <= 0 || MaxHeight <= 0) return false;
  // The imaging component is a COM class: this thread joins COM for the read when it has not.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = false;
  try {
    // The factory lives inside the try block so that it is released before CoUninitialize runs
    // below.
    TComRef<IWICImagingFactory> factory;
    ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&factory.P))) &&
         Decode(factory.P, FileName, MaxWidth, MaxHeight, Back, Shown, Width, Height);
  } catch (...) {
    // Running out of memory for the pixels, for example, ends as an ordinary failure.
    ok = false;
  }
  // Only a successful CoInitializeEx is balanced, which includes the case where the thread had
  // already joined in the same mode. If it had joined in another mode the call fails, and COM
  // stays as it was.
  if (SUCCEEDED(init)) CoUninitialize();
  if (!ok) {
    Width = Height = 0;
    Shown.SetSize(0, 0);
  }
  return ok;
}

TImageHintForm::TImageHintForm(TComponent* AOwner) : TPopupWindow(AOwner) {
  SetBounds(0, 0, kWidth, kHeight);
}

// The old picture, name and label are dropped before the new path is tried, so a failed load
// cannot show the previous picture's data.
bool TImageHintForm::LoadImage(const std::wstring& AFilePath, const std::wstring& ACurrentDir) {
  FImageSize.clear();
  FFileName.clear();
  FShown.SetSize(0, 0);
  const std::wstring file = ResolveImagePath(AFilePath, ACurrentDir);
  int w = 0, h = 0;
  if (file.empty() ||
      !DecodePictureForHint(file, kPictureBox.right - kPictureBox.left, kPictureBox.bottom - kPictureBox.top, clWhite,
                            FShown, w, h))
    return false;
  FFileName = file;
  FImageSize = std::to_wstring(w) + L"x" + std::to_wstring(h);
  // Before the window has a handle there is nothing to repaint.
  if (HandleAllocated()) Invalidate();
  return true;
}

// A 16x16 picture lands at left 1 + 280 / 2 = 141 and top 1 + 175 / 2 = 88. The decoder's size
// limit keeps both offsets from going negative.
RECT TImageHintForm::PictureRect() const {
  const int w = FShown.GetWidth(), h = FShown.GetHeight();
  const int left = kPictureBox.left + (kPictureBox.right - kPictureBox.left - w) / 2;
  const int top = kPictureBox.top + (kPictureBox.bottom - kPictureBox.top - h) / 2;
  return RECT{left, top, left + w, top + h};
}

void TImageHintForm::Paint() {
  TCanvas& c = Canvas();
  // The frame: white inside, the system's active-border colour around.
  c.Pen().SetColor(kActiveBorder);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clWhite);
  c.Rectangle(GetClientRect());
  if (!FShown.Empty()) {
    const RECT r = PictureRect();
    c.Draw(r.left, r.top, FShown);
  }
  // With a clear brush the label is drawn without filling a background behind its letters.
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.Font().SetColor(clWindowText);
  c.TextOut(kLabelLeft, kLabelTop, FImageSize);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
}
