/*
 * Checks the readers that take a picture's width and height from PNG and GIF headers, and the
 * big-endian word reader beneath that kind of work. Helpers build tiny files byte by byte, the
 * tests save them in a temporary folder, call a reader by file name and compare the two output
 * words. The outputs start from values that differ from the expected ones, so a variable left
 * untouched shows up. The last test passes a stream instead of a name, to count how often it is
 * read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/ImgSize.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

namespace {

using TBytes = std::vector<uint8_t>;

// ASSERT_NE returns from this helper only, so a calling test carries on after a failure here.
// CREATE_ALWAYS empties an existing file, which lets the loops below reuse one name for case after
// case.
void WriteFileBytes(const std::wstring& name, const TBytes& bytes) {
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

void Append(TBytes& b, std::initializer_list<uint8_t> more) { b.insert(b.end(), more); }
// Most significant byte first, as PNG stores numbers: 300 becomes 00 00 01 2C.
void AppendBE32(TBytes& b, uint32_t v) { Append(b, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
// Least significant byte first, as GIF stores numbers: 300 becomes 2C 01.
void AppendLE16(TBytes& b, uint16_t v) { Append(b, {uint8_t(v), uint8_t(v >> 8)}); }

// Gives 33 bytes: signature 8, chunk length 4, type 4, then the 13 data bytes and a 4-byte CRC.
// Width therefore starts at offset 16 and height at 20. The CRC is left as zeros, so these files
// suit a reader that does not verify it.
TBytes Png(uint32_t width, uint32_t height) {
  TBytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  AppendBE32(b, 13);
  Append(b, {'I', 'H', 'D', 'R'});
  AppendBE32(b, width);
  AppendBE32(b, height);
  Append(b, {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, methods, CRC
  return b;
}

// A GIF89a: logical screen, optional global colour table (whose bytes are all 0x2C, so that a scan
// for the separator would stop inside it), the blocks given, then an image of w x h.
TBytes Gif(uint16_t screenW, uint16_t screenH, int tableBits, const TBytes& blocks, uint16_t w, uint16_t h) {
  TBytes b = {'G', 'I', 'F', '8', '9', 'a'};
  AppendLE16(b, screenW);
  AppendLE16(b, screenH);
  // The flag 0x80 announces a table and the low bits hold its size less one. For tableBits 8 the
  // byte is 0x87 and the table takes 3 << 8 = 768 bytes.
  Append(b, {uint8_t(tableBits > 0 ? 0x80 | (tableBits - 1) : 0), 0, 0});
  if (tableBits > 0) b.insert(b.end(), 3u << tableBits, 0x2C);
  b.insert(b.end(), blocks.begin(), blocks.end());
  Append(b, {0x2C});
  AppendLE16(b, 0);
  AppendLE16(b, 0);
  AppendLE16(b, w);
  AppendLE16(b, h);
  // No local table, LZW code size 2, one data block of two bytes, its terminator, then the trailer
  // 0x3B.
  Append(b, {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
  return b;
}

}  // namespace

TEST(ImageSize, PngSizes) {
  testsupport::TempDir dir;
  struct TCase {
    uint32_t Width, Height;
    uint16_t ExpectW, ExpectH;
  } cases[] = {{300, 200, 300, 200}, {70000, 1, 70000 % 65536, 1}, {1, 65535, 1, 65535}};
  // Only the low 16 bits of a PNG size come back: 70000 is 0x11170, which leaves 0x1170 = 4464.
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
    WriteFileBytes(dir.File(L"a.png"), Png(c.Width, c.Height));
    uint16_t w = 7, h = 7;
    GetPNGSize(dir.File(L"a.png"), w, h);
    EXPECT_EQ(w, c.ExpectW);
    EXPECT_EQ(h, c.ExpectH);
  }
}

TEST(ImageSize, PngRejectsOtherFilesAndReportsMissingOnes) {
  testsupport::TempDir dir;
  // These 24 bytes reach as far as the end of a PNG's height field, so the refusal must come from
  // the signature and not from the length.
  WriteFileBytes(dir.File(L"a.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1,
                                      0, 0, 0, 0, 0, 0});
  // A refused file must leave both outputs as they were, hence two distinct values that no header
  // supplies.
  uint16_t w = 12, h = 34;
  GetPNGSize(dir.File(L"a.jpg"), w, h);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 34);

  // A signature and nothing more: the missing header reads as zeros.
  WriteFileBytes(dir.File(L"short.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  GetPNGSize(dir.File(L"short.png"), w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  EXPECT_THROW(GetPNGSize(dir.File(L"missing.png"), w, h), EFOpenError);
}

TEST(ImageSize, GifWalksItsBlocksToTheFirstImage) {
  testsupport::TempDir dir;
  // Both extensions carry 0x2C as data (a comma is the same byte), and the comment has two
  // sub-blocks, of 3 and 2 bytes. Only a reader that follows the length bytes to each terminator
  // gets past them.
  TBytes graphicControl = {0x21, 0xF9, 0x04, 0x01, 0x2C, 0x2C, 0x2C, 0x00};
  TBytes comment = {0x21, 0xFE, 0x03, ',', ',', ',', 0x02, 0x2C, 0x2C, 0x00};
  struct TCase {
    const char* Name;
    TBytes Bytes;
    uint16_t W, H;
  } cases[] = {
      {"plain 16x16", Gif(16, 16, 0, {}, 16, 16), 16, 16},
      {"256-colour table", Gif(16, 16, 8, {}, 16, 16), 16, 16},
      {"2-colour table", Gif(40, 30, 1, {}, 5, 6), 5, 6},
      {"screen larger than the image", Gif(640, 480, 0, {}, 20, 10), 20, 10},
      {"extensions holding 0x2C", Gif(99, 99, 2, [&] {
         TBytes b = graphicControl;
         b.insert(b.end(), comment.begin(), comment.end());
         return b;
       }(), 33, 44), 33, 44},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(dir.File(L"a.gif"), c.Bytes);
    uint16_t w = 1, h = 1;
    GetGIFSize(dir.File(L"a.gif"), w, h);
    EXPECT_EQ(w, c.W);
    EXPECT_EQ(h, c.H);
  }
}

TEST(ImageSize, GifProblemsGiveZero) {
  testsupport::TempDir dir;
  TBytes truncatedExtension = Gif(16, 16, 0, {}, 16, 16);
  // Keeps the 6-byte header and 7-byte screen descriptor. The extension added next promises 16
  // bytes but holds 7, and the file's 23 bytes keep it out of the "fewer than 20" case.
  truncatedExtension.resize(13);
  Append(truncatedExtension, {0x21, 0xFE, 0x10, 'a', 'b', 'c', 'd', 'e', 'f', 'g'});
  // The zeros after the trailer 0x3B bring the file to 22 bytes, so that the trailer ends the
  // search and not the length.
  TBytes noImage = {'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0, 0, 0, 0x21, 0xFE, 0x01, 'x', 0x00, 0x3B, 0, 0, 0};
  struct TCase {
    const char* Name;
    TBytes Bytes;
  } cases[] = {
      {"fewer than 20 bytes", {'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0, 0, 0}},
      {"not a GIF", Png(16, 16)},
      {"truncated extension", truncatedExtension},
      {"trailer before any image", noImage},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(dir.File(L"a.gif"), c.Bytes);
    uint16_t w = 1, h = 1;
    GetGIFSize(dir.File(L"a.gif"), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  uint16_t w = 1, h = 1;
  // Unlike the PNG reader, the GIF reader raises nothing for a missing file or an empty name; it
  // sets both sizes to 0.
  GetGIFSize(dir.File(L"missing.gif"), w, h);
  EXPECT_EQ(w + h, 0);
  w = h = 1;
  GetGIFSize(L"", w, h);
  EXPECT_EQ(w + h, 0);
}

TEST(ImageSize, ReadBigEndianWord) {
  TBytesStream full({0x12, 0x34, 0x56});
  EXPECT_EQ(ReadBigEndianWord(full), 0x1234);
  EXPECT_EQ(ReadBigEndianWord(full), 0x5600);  // the missing byte counts as 0
  EXPECT_EQ(ReadBigEndianWord(full), 0);
}

namespace {

// Counts the reads the stream is asked for.
class TCountingStream : public TBytesStream {
public:
  using TBytesStream::TBytesStream;
  int64_t Read(void* Buffer, int64_t Count) override {
    ++Reads;
    return TBytesStream::Read(Buffer, Count);
  }
  int Reads = 0;
};

}  // namespace

// A GIF of many tiny blocks (here 100,000 empty extensions before the image) is read in large
// blocks, not one call per byte.
TEST(ImageSize, GifOfManyTinyBlocksTakesFewReads) {
  TBytes blocks;
  for (int i = 0; i < 100000; ++i) Append(blocks, {0x21, 0xFE, 0x00});
  TCountingStream stream(Gif(99, 99, 8, blocks, 7, 9));
  uint16_t w = 0, h = 0;
  GetGIFSize(stream, w, h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 9);
  // The extensions alone take 300,000 bytes, so 19 reads must average more than 15,000 bytes each.
  EXPECT_LT(stream.Reads, 20);
}
