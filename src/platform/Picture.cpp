#include "platform/Picture.h"

#include "platform/Win.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;  // the header before a placeable metafile's records

uint16_t Word(const std::vector<uint8_t>& B, size_t At) {
  return static_cast<uint16_t>(B[At] | (B[At + 1] << 8));
}

// The whole file when it starts like a metafile (which GDI takes only whole), else nothing:
// a large photograph is never read here.
std::vector<uint8_t> ReadMetafile(const std::wstring& FileName) {
  constexpr std::streamoff kLargest = 64 << 20;
  std::ifstream in(FileName.c_str(), std::ios::binary);
  uint8_t head[4] = {};
  if (!in || !in.read(reinterpret_cast<char*>(head), 4)) return {};
  uint32_t first = 0;
  std::memcpy(&first, head, 4);
  const bool metafile = first == EMR_HEADER || first == kPlaceableKey ||
                        ((head[0] == 1 || head[0] == 2) && head[1] == 0 && head[2] == 9 && head[3] == 0);
  if (!metafile) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kLargest) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

// The picture frame of an enhanced metafile (hundredths of a millimetre) in the pixels of the
// device it was made for.
bool FrameSize(HENHMETAFILE Emf, int& Width, int& Height) {
  ENHMETAHEADER head{};
  if (!Emf || GetEnhMetaFileHeader(Emf, sizeof(head), &head) < offsetof(ENHMETAHEADER, szlMillimeters) + sizeof(SIZEL))
    return false;
  if (head.szlMillimeters.cx <= 0 || head.szlMillimeters.cy <= 0 || head.szlDevice.cx <= 0 || head.szlDevice.cy <= 0)
    return false;
  const int64_t w = static_cast<int64_t>(head.rclFrame.right) - head.rclFrame.left;
  const int64_t h = static_cast<int64_t>(head.rclFrame.bottom) - head.rclFrame.top;
  if (w <= 0 || h <= 0) return false;
  Width = static_cast<int>((w * head.szlDevice.cx + head.szlMillimeters.cx * 50) / (head.szlMillimeters.cx * 100));
  Height = static_cast<int>((h * head.szlDevice.cy + head.szlMillimeters.cy * 50) / (head.szlMillimeters.cy * 100));
  return Width > 0 && Height > 0;
}

// Releases a COM interface at the end of a scope.
template <class T>
struct TComRef {
  T* P = nullptr;
  ~TComRef() {
    if (P) P->Release();
  }
};

}  // namespace

bool TPicture::LoadFromFile(const std::wstring& FileName) {
  FWidth = FHeight = 0;
  bool ok = false;
  try {
    ok = LoadMetafile(FileName) || LoadPicture(FileName);
  } catch (...) {
    ok = false;
  }
  if (!ok) FWidth = FHeight = 0;
  return ok;
}

bool TPicture::LoadMetafile(const std::wstring& FileName) {
  const std::vector<uint8_t> bytes = ReadMetafile(FileName);
  if (bytes.size() < 4) return false;
  uint32_t first = 0;
  std::memcpy(&first, bytes.data(), 4);
  if (first == EMR_HEADER) {
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    const bool ok = FrameSize(emf, FWidth, FHeight);
    if (emf) DeleteEnhMetaFile(emf);
    return ok;
  }
  if (first == kPlaceableKey) {
    // The placeable header gives the picture's box in its own units per inch; its check sum
    // covers the ten words before it.
    if (bytes.size() <= kPlaceableSize) return false;
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= Word(bytes, i);
    if (sum != Word(bytes, 20)) return false;
    const int left = static_cast<int16_t>(Word(bytes, 6)), top = static_cast<int16_t>(Word(bytes, 8));
    const int right = static_cast<int16_t>(Word(bytes, 10)), bottom = static_cast<int16_t>(Word(bytes, 12));
    const int inch = Word(bytes, 14);
    if (inch <= 0 || right <= left || bottom <= top) return false;
    // GDI must take the records themselves, or the file is no metafile.
    HENHMETAFILE emf =
        SetWinMetaFileBits(static_cast<UINT>(bytes.size() - kPlaceableSize), bytes.data() + kPlaceableSize, nullptr, nullptr);
    if (!emf) return false;
    DeleteEnhMetaFile(emf);
    HDC screen = GetDC(nullptr);
    const int dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    FWidth = MulDiv(right - left, dpiX, inch);
    FHeight = MulDiv(bottom - top, dpiY, inch);
    return FWidth > 0 && FHeight > 0;
  }
  // A Windows metafile without the placeable header: type 1 (memory) or 2 (disk), header of
  // nine words.
  if (bytes.size() >= 18 && (Word(bytes, 0) == 1 || Word(bytes, 0) == 2) && Word(bytes, 2) == 9) {
    HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr);
    const bool ok = FrameSize(emf, FWidth, FHeight);
    if (emf) DeleteEnhMetaFile(emf);
    return ok;
  }
  return false;
}

bool TPicture::LoadPicture(const std::wstring& FileName) {
  // The imaging component is a COM class: this thread joins COM for the read when it has not.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = false;
  {
    TComRef<IWICImagingFactory> factory;
    TComRef<IWICBitmapDecoder> decoder;
    TComRef<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory.P))) &&
        SUCCEEDED(factory.P->CreateDecoderFromFilename(FileName.c_str(), nullptr, GENERIC_READ,
                                                       WICDecodeMetadataCacheOnDemand, &decoder.P)) &&
        SUCCEEDED(decoder.P->GetFrame(0, &frame.P)) && SUCCEEDED(frame.P->GetSize(&w, &h)) && w > 0 && h > 0 &&
        w <= 0x7FFFFFFF && h <= 0x7FFFFFFF) {
      FWidth = static_cast<int>(w);
      FHeight = static_cast<int>(h);
      ok = true;
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return ok;
}
