// Picture sizes: bitmaps, icons and JPEG pictures through the imaging component, metafiles
// through GDI, and files that are no such picture giving no size.
#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "TestSupport.h"
#include "platform/Picture.h"

namespace {

using namespace testsupport;

TEST(Picture, EveryKindGivesItsSizeAndDamagedFilesNone) {
  TempDir dir;
  ASSERT_TRUE(WriteJpeg(dir.File(L"photo.jpg"), 40, 30)) << "the imaging component writes JPEG";
  const struct {
    const wchar_t* Name;
    std::string Bytes;  // empty: written elsewhere or not at all
    int Width, Height;
  } cases[] = {
      {L"a.bmp", BmpBytes(5, 3), 5, 3},
      {L"b.ico", IcoBytes(24, 16), 24, 16},
      {L"photo.jpg", "", 40, 30},
      // 32 x 16 mm on a device of 10 pixels a millimetre.
      {L"c.emf", EmfBytes({0, 0, 3200, 1600}, {1000, 1000}, {100, 100}), 320, 160},
      // Two inches by one, in twips, at the screen's 96 pixels per inch.
      {L"d.wmf", WmfBytes(2880, 1440, 1440), 192, 96},
      // Damaged or foreign files.
      {L"short.bmp", BmpBytes(5, 3).substr(0, 10), 0, 0},
      {L"text.jpg", "not a picture at all", 0, 0},
      {L"sum.wmf", WmfBytes(2880, 1440, 1440, false), 0, 0},
      {L"noinch.wmf", WmfBytes(2880, 1440, 0), 0, 0},
      {L"sign.emf", EmfBytes({0, 0, 3200, 1600}, {1000, 1000}, {100, 100}, 0x12345678), 0, 0},
      {L"nomm.emf", EmfBytes({0, 0, 3200, 1600}, {1000, 1000}, {0, 0}), 0, 0},
      {L"empty.ico", "", 0, 0},
      {L"missing.bmp", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name, c.Name + wcslen(c.Name)));
    const std::wstring path = dir.File(c.Name);
    if (!c.Bytes.empty() || std::wstring(c.Name) == L"empty.ico") {
      ASSERT_TRUE(WriteBytes(path, c.Bytes));
    }
    TPicture picture;
    EXPECT_EQ(picture.LoadFromFile(path), c.Width > 0);
    EXPECT_EQ(picture.GetWidth(), c.Width);
    EXPECT_EQ(picture.GetHeight(), c.Height);
  }
}

}  // namespace
