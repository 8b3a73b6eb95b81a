#include "platform/ImageList.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Graphics.h"

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

TImageList::~TImageList() { FreeHandle(); }

void TImageList::FreeHandle() {
  if (FHandle) ImageList_Destroy(FHandle);
  FHandle = nullptr;
}

void TImageList::SetSize(int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0) return;
  if (AWidth == FWidth && AHeight == FHeight) return;
  FreeHandle();
  FWidth = AWidth;
  FHeight = AHeight;
}

HIMAGELIST TImageList::GetHandle() {
  if (!FHandle) FHandle = ImageList_Create(FWidth, FHeight, ILC_COLOR32 | ILC_MASK, 8, 8);
  return FHandle;
}

int TImageList::GetCount() const { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

void TImageList::Clear() {
  if (FHandle) ImageList_RemoveAll(FHandle);
}

namespace {

// A bitmap of its own for the system to read: the picture may be selected into its canvas's
// context, and a selected bitmap cannot be read by another context.
class TOwnedBitmap {
 public:
  explicit TOwnedBitmap(HBITMAP Handle) : FHandle(Handle) {}
  ~TOwnedBitmap() {
    if (FHandle) DeleteObject(FHandle);
  }
  TOwnedBitmap(const TOwnedBitmap&) = delete;
  TOwnedBitmap& operator=(const TOwnedBitmap&) = delete;
  HBITMAP Get() const { return FHandle; }

 private:
  HBITMAP FHandle;
};

}  // namespace

int TImageList::Add(TBitmap& Image) {
  if (Image.GetWidth() < FWidth || Image.GetHeight() < FHeight || !GetHandle()) return -1;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = FWidth;
  bi.bmiHeader.biHeight = -FHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TOwnedBitmap colour(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour.Get() || !bits) return -1;
  // The mask: one bit a pixel, rows padded to 16 bits, set where the picture is see-through.
  const int maskStride = ((FWidth + 15) / 16) * 2;
  std::vector<uint8_t> mask(static_cast<size_t>(maskStride) * FHeight, 0);
  auto* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < FHeight; ++y) {
    const uint32_t* row = Image.ScanLine(y);
    for (int x = 0; x < FWidth; ++x) {
      uint32_t px = row[x];
      if ((px >> 24) == 0) {
        // See-through: black under a set mask bit leaves the background as it was.
        px = 0;
        mask[static_cast<size_t>(y) * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        px |= 0xFF000000u;  // drawn whole: no pixel is half see-through
      }
      out[static_cast<size_t>(y) * FWidth + x] = px;
    }
  }
  TOwnedBitmap maskBitmap(CreateBitmap(FWidth, FHeight, 1, 1, mask.data()));
  GdiFlush();
  return ImageList_Add(FHandle, colour.Get(), maskBitmap.Get());
}

void TImageList::Draw(HDC DC, int X, int Y, int Index) {
  if (!DC || Index < 0 || Index >= GetCount()) return;
  ImageList_Draw(FHandle, Index, DC, X, Y, ILD_NORMAL);
}

void TImageList::Draw(TCanvas& Canvas, int X, int Y, int Index) {
  if (Index < 0 || Index >= GetCount()) return;
  Draw(Canvas.Lock(), X, Y, Index);
}
