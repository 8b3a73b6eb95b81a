// Image sizes from PNG and GIF headers.
#include "common/ImgSize.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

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

// Reads a stream forward through a block buffer. A GIF may hold millions of tiny blocks; reading
// them one call at a time would take seconds.
class TBufferedReader {
public:
  explicit TBufferedReader(TStream& Stream) : FStream(Stream) {}

  // The next byte, or -1 at the end of the stream or on a read error.
  int ReadByte() {
    if (FPos == FCount && !Fill()) return -1;
    return FBuffer[FPos++];
  }

  // Copies Count bytes; false when the stream ends first.
  bool Read(uint8_t* Dest, size_t Count) {
    while (Count > 0) {
      if (FPos == FCount && !Fill()) return false;
      size_t n = std::min(Count, FCount - FPos);
      std::copy_n(FBuffer.data() + FPos, n, Dest);
      FPos += n;
      Dest += n;
      Count -= n;
    }
    return true;
  }

  // Steps back over Count bytes read last; false when they are no longer in the buffer.
  bool Unread(size_t Count) {
    if (Count > FPos) return false;
    FPos -= Count;
    return true;
  }

  // Passes over Count bytes; false when the stream ends first.
  bool Skip(int64_t Count) {
    while (Count > 0) {
      if (FPos == FCount && !Fill()) return false;
      size_t n = static_cast<size_t>(std::min<int64_t>(Count, static_cast<int64_t>(FCount - FPos)));
      FPos += n;
      Count -= static_cast<int64_t>(n);
    }
    return true;
  }

private:
  bool Fill() {
    int64_t got = FStream.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
    FPos = 0;
    FCount = got > 0 ? static_cast<size_t>(got) : 0;
    return FCount > 0;
  }

  TStream& FStream;
  std::vector<uint8_t> FBuffer = std::vector<uint8_t>(0x10000);
  size_t FPos = 0, FCount = 0;
};

// Passes over the data sub-blocks of an extension (each a size byte and that many bytes) up to
// and with the empty block that ends them.
bool SkipSubBlocks(TBufferedReader& Reader) {
  for (;;) {
    int size = Reader.ReadByte();
    if (size < 0) return false;
    if (size == 0) return true;
    if (!Reader.Skip(size)) return false;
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
  GetGIFSize(*stream, Width, Height);
}

void GetGIFSize(TStream& Stream, uint16_t& Width, uint16_t& Height) {
  Width = 0;
  Height = 0;
  TBufferedReader reader(Stream);
  std::array<uint8_t, 20> header{};
  if (!reader.Read(header.data(), header.size())) return;
  if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return;

  // Logical screen descriptor (13 bytes with the signature), then the global colour table; the
  // scan starts after them, which may lie inside the 20 bytes read.
  int64_t start = 13;
  if (header[10] & 0x80) start += 3 * (int64_t(1) << ((header[10] & 7) + 1));
  if (start < 20 ? !reader.Unread(static_cast<size_t>(20 - start)) : !reader.Skip(start - 20)) return;

  // Walk the blocks: extensions (0x21) are passed over with their sub-blocks, so that a byte 0x2C
  // inside one is never taken for the image separator.
  for (;;) {
    int introducer = reader.ReadByte();
    if (introducer == 0x2C) {
      std::array<uint8_t, 10> descriptor{};
      if (!reader.Read(descriptor.data(), descriptor.size())) return;
      Width = LittleEndianWord(&descriptor[4]);
      Height = LittleEndianWord(&descriptor[6]);
      return;
    }
    if (introducer != 0x21) return;  // trailer, end of file or a byte no GIF block starts with
    if (reader.ReadByte() < 0 || !SkipSubBlocks(reader)) return;
  }
}
