#pragma once
// Small picture files built byte by byte for the tests: a 24-bit bitmap, a 32-bit icon, an
// enhanced metafile with its frame and reference device, a placeable Windows metafile, and a
// JPEG picture written by the system's imaging component.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Win.h"

#include <objbase.h>
#include <wincodec.h>

namespace testsupport {

inline void PutLE(std::string& Out, uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out += static_cast<char>((Value >> (8 * i)) & 0xFF);
}

inline std::string BitmapInfo(int Width, int Height, int Bits) {
  std::string out;
  PutLE(out, 40, 4);
  PutLE(out, static_cast<uint32_t>(Width), 4);
  PutLE(out, static_cast<uint32_t>(Height), 4);
  PutLE(out, 1, 2);
  PutLE(out, static_cast<uint32_t>(Bits), 2);
  out += std::string(24, '\0');  // no compression, sizes and colours left to the reader
  return out;
}

inline std::string BmpBytes(int Width, int Height) {
  const int stride = (Width * 3 + 3) & ~3;
  const std::string info = BitmapInfo(Width, Height, 24);
  std::string out = "BM";
  PutLE(out, static_cast<uint32_t>(14 + info.size() + stride * Height), 4);
  PutLE(out, 0, 4);
  PutLE(out, static_cast<uint32_t>(14 + info.size()), 4);
  return out + info + std::string(static_cast<size_t>(stride * Height), '\x7f');
}

inline std::string IcoBytes(int Width, int Height) {
  const int maskStride = ((Width + 31) / 32) * 4;
  const std::string image = BitmapInfo(Width, Height * 2, 32) + std::string(static_cast<size_t>(Width * Height * 4), '\x40') +
                            std::string(static_cast<size_t>(maskStride * Height), '\0');
  std::string out;
  PutLE(out, 0, 2);
  PutLE(out, 1, 2);  // icons
  PutLE(out, 1, 2);  // one image
  out += static_cast<char>(Width);
  out += static_cast<char>(Height);
  PutLE(out, 0, 2);
  PutLE(out, 1, 2);
  PutLE(out, 32, 2);
  PutLE(out, static_cast<uint32_t>(image.size()), 4);
  PutLE(out, 22, 4);
  return out + image;
}

// Frame in hundredths of a millimetre on a device of Device pixels over Millimetres.
inline std::string EmfBytes(RECTL Frame, SIZEL Device, SIZEL Millimetres, DWORD Signature = ENHMETA_SIGNATURE) {
  ENHMETAHEADER head{};
  head.iType = EMR_HEADER;
  head.nSize = sizeof(head);
  head.rclBounds = {0, 0, 10, 10};
  head.rclFrame = Frame;
  head.dSignature = Signature;
  head.nVersion = 0x10000;
  head.nBytes = sizeof(head) + sizeof(EMREOF);
  head.nRecords = 2;
  head.nHandles = 1;
  head.szlDevice = Device;
  head.szlMillimeters = Millimetres;
  head.szlMicrometers = {Millimetres.cx * 1000, Millimetres.cy * 1000};
  EMREOF eof{};
  eof.emr.iType = EMR_EOF;
  eof.emr.nSize = sizeof(eof);
  eof.offPalEntries = sizeof(eof) - sizeof(DWORD);
  eof.nSizeLast = sizeof(eof);
  return std::string(reinterpret_cast<const char*>(&head), sizeof(head)) +
         std::string(reinterpret_cast<const char*>(&eof), sizeof(eof));
}

// A placeable metafile whose box is Right x Bottom units of Inch per inch, with no drawing.
inline std::string WmfBytes(int Right, int Bottom, int Inch, bool GoodCheckSum = true) {
  std::string out;
  PutLE(out, 0x9AC6CDD7, 4);
  PutLE(out, 0, 2);
  for (int v : {0, 0, Right, Bottom}) PutLE(out, static_cast<uint32_t>(v), 2);
  PutLE(out, static_cast<uint32_t>(Inch), 2);
  PutLE(out, 0, 4);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2)
    sum ^= static_cast<uint16_t>(static_cast<uint8_t>(out[i]) | (static_cast<uint8_t>(out[i + 1]) << 8));
  PutLE(out, GoodCheckSum ? sum : sum ^ 1u, 2);
  // The metafile: its header of nine words, then the end record.
  PutLE(out, 1, 2);
  PutLE(out, 9, 2);
  PutLE(out, 0x300, 2);
  PutLE(out, 12, 4);  // words in all
  PutLE(out, 0, 2);
  PutLE(out, 3, 4);
  PutLE(out, 0, 2);
  PutLE(out, 3, 4);
  PutLE(out, 0, 2);
  return out;
}

// A grey JPEG picture of Width x Height written by the imaging component's encoder.
inline bool WriteJpeg(const std::wstring& Path, UINT Width, UINT Height) {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = false;
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(Path.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(Width, Height))) {
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    std::vector<BYTE> pixels(static_cast<size_t>(Width) * 3 * Height, 0x80);
    ok = SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
         SUCCEEDED(frame->WritePixels(Height, Width * 3, static_cast<UINT>(pixels.size()), pixels.data())) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  for (IUnknown* p : {static_cast<IUnknown*>(frame), static_cast<IUnknown*>(encoder), static_cast<IUnknown*>(stream),
                      static_cast<IUnknown*>(factory)})
    if (p) p->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  return ok;
}

}  // namespace testsupport
