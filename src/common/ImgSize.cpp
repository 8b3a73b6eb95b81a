// Image sizes from PNG and GIF headers.
#include "common/ImgSize.h"

#include <array>
#include <memory>

#include "platform/Exception.h"
#include "platform/Streams.h"

namespace {

// Reads up to Count bytes; what the stream does not hold stays 0.
template <size_t N>
std::array<uint8_t, N> ReadPadded(TStream& Stream) {
  std::array<uint8_t, N> bytes{};
  Stream.Read(bytes.data(), N);
  return bytes;
}

uint16_t LittleEndianWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int ReadByte(TStream& Stream) {
  uint8_t b;
  return Stream.Read(&b, 1) == 1 ? b : -1;
}

bool Skip(TStream& Stream, int64_t Count) {
  int64_t target = Stream.GetPosition() + Count;
  return Stream.Seek(Count, soCurrent) == target && target <= Stream.GetSize();
}

// Passes over the data sub-blocks of an extension (each a size byte and that many bytes) up to
// and with the empty block that ends them.
bool SkipSubBlocks(TStream& Stream) {
  for (;;) {
    int size = ReadByte(Stream);
    if (size < 0) return false;
    if (size == 0) return true;
    if (!Skip(Stream, size)) return false;
  }
}

}  // namespace

uint16_t ReadBigEndianWord(TStream& Stream) {
  auto b = ReadPadded<2>(Stream);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

void GetPNGSize(const std::wstring& FileName, uint16_t& Width, uint16_t& Height) {
  static constexpr std::array<uint8_t, 8> Signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  if (ReadPadded<8>(stream) != Signature) return;
  // The IHDR chunk follows: length and type (8 bytes), then the 32-bit big-endian width and
  // height; their low halves are at offsets 18 and 22.
  stream.Seek(18, soBeginning);
  uint16_t w = ReadBigEndianWord(stream);
  stream.Seek(22, soBeginning);
  uint16_t h = ReadBigEndianWord(stream);
  Width = w;
  Height = h;
}

void GetGIFSize(const std::wstring& FileName, uint16_t& Width, uint16_t& Height) {
  Width = 0;
  Height = 0;
  if (FileName.empty()) return;
  std::unique_ptr<TFileStream> stream;
  try {
    stream = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  } catch (const Exception&) {
    return;
  }
  std::array<uint8_t, 20> header{};
  if (stream->Read(header.data(), header.size()) < static_cast<int64_t>(header.size())) return;
  if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return;

  // Logical screen descriptor (13 bytes with the signature), then the global colour table.
  int64_t pos = 13;
  if (header[10] & 0x80) pos += 3 * (int64_t(1) << ((header[10] & 7) + 1));
  if (stream->Seek(pos, soBeginning) != pos) return;

  // Walk the blocks: extensions (0x21) are passed over with their sub-blocks, so that a byte 0x2C
  // inside one is never taken for the image separator.
  for (;;) {
    int introducer = ReadByte(*stream);
    if (introducer == 0x2C) {
      std::array<uint8_t, 10> descriptor{};
      if (stream->Read(descriptor.data(), descriptor.size()) < static_cast<int64_t>(descriptor.size())) return;
      Width = LittleEndianWord(&descriptor[4]);
      Height = LittleEndianWord(&descriptor[6]);
      return;
    }
    if (introducer != 0x21) return;  // trailer, end of file or a byte no GIF block starts with
    if (ReadByte(*stream) < 0 || !SkipSubBlocks(*stream)) return;
  }
}
