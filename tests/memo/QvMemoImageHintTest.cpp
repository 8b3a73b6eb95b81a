// The image hint in an editor: real pictures of this machine show their true size (as
// ImageMagick's identify measured them on the host, scripts/make-image-expectations.py), damaged
// ones show nothing, and the window sits centred above the row, below it at the top.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "memo/editor/ImageHint.h"

using memotest::NewMemoOnForm;

namespace {

struct TPictureCase {
  std::wstring Name;
  int Width = 0, Height = 0;
};

// The pictures the build gathered beside the test programs.
std::wstring PicturesRoot() {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir = exe;
  return dir.substr(0, dir.find_last_of(L'\\')) + L"\\image-hint-pictures";
}

std::vector<TPictureCase> ReadCases() {
  std::vector<TPictureCase> cases;
  std::istringstream in(testsupport::ReadBytes(PicturesRoot() + L"\\cases.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    TPictureCase c;
    if (!std::getline(fields, name, '\t') || !(fields >> c.Width >> c.Height)) continue;
    c.Name.assign(name.begin(), name.end());
    cases.push_back(c);
  }
  return cases;
}

// An editor whose document lies at File, holding Text.
memotest::TMemoOnForm HintMemo(const std::wstring& Text, const std::wstring& File, int W = 400, int H = 320) {
  auto f = NewMemoOnForm(Text, W, H);
  f.Memo->SetFilePath(File);
  f.Memo->SetEnableImageHint(true);
  f.Memo->GetHandle();  // the pointer rests on a window that exists
  return f;
}

bool HintOnScreen(TQvCustomMemo& m) {
  TImageHintForm* hint = m.GetImageHint();
  return hint && hint->HandleAllocated() && IsWindowVisible(hint->GetHandle());
}

// Real PNG, JPEG, icon, bitmap and GIF files: each named by a relative path with forward slashes
// in a src attribute, as a page beside them would, shows its size and a copy that fits the box.
TEST(QvMemoImageHint, RealPicturesShowTheirTrueSize) {
  const std::vector<TPictureCase> cases = ReadCases();
  ASSERT_GE(cases.size(), 10u) << "pictures of every kind: " << testsupport::UnixName(PicturesRoot());
  for (const char* ext : {".png", ".jpg", ".ico", ".bmp", ".gif"}) {
    const std::wstring e(ext, ext + std::strlen(ext));
    bool found = false;
    for (const TPictureCase& c : cases) found = found || c.Name.ends_with(e);
    EXPECT_TRUE(found) << ext;
  }
  for (const TPictureCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Name));
    const std::wstring row = L"<img src=\"site/../pictures/" + c.Name + L"\">";
    auto f = HintMemo(row, PicturesRoot() + L"\\page.html");
    TQvMemo& m = *f.Memo;
    ASSERT_TRUE(m.ShowImageHint(static_cast<int>(row.size()) - 4, 0));
    ASSERT_TRUE(HintOnScreen(m));
    TImageHintForm& hint = *m.GetImageHint();
    EXPECT_EQ(std::to_wstring(c.Width) + L"x" + std::to_wstring(c.Height), hint.GetImageSizeText());
    EXPECT_EQ(PicturesRoot() + L"\\pictures\\" + c.Name, hint.GetFileName());
    // The copy shown fits the box; a larger picture is scaled down to touch it, keeping its
    // proportions; a smaller one is never enlarged.
    const int sw = hint.GetShownPicture().GetWidth(), sh = hint.GetShownPicture().GetHeight();
    const RECT box{1, 1, TImageHintForm::kWidth - 1, TImageHintForm::kHeight - 28};
    EXPECT_LE(sw, box.right - box.left);
    EXPECT_LE(sh, box.bottom - box.top);
    if (c.Name.find(L"screen") == std::wstring::npos) {  // a GIF's first frame is not its screen
      if (sw == c.Width) {
        EXPECT_EQ(c.Height, sh);
      } else {
        EXPECT_TRUE(sw == box.right - box.left || sh == box.bottom - box.top) << sw << "x" << sh;
        EXPECT_NEAR(static_cast<double>(c.Width) / c.Height * sh, sw, 1.0 + static_cast<double>(c.Width) / c.Height);
      }
    }
  }
}

// A file cut short is no picture: no window, no size, and the next hint still works.
TEST(QvMemoImageHint, DamagedPicturesShowNothing) {
  const std::vector<TPictureCase> cases = ReadCases();
  ASSERT_FALSE(cases.empty());
  for (const TPictureCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Name));
    const std::wstring row = L"x = '" + c.Name + L"'";
    auto f = HintMemo(row, PicturesRoot() + L"\\damaged\\page.html");
    TQvMemo& m = *f.Memo;
    EXPECT_TRUE(m.ShowImageHint(6, 0)) << "a picture's path, whether or not it loads";
    EXPECT_FALSE(HintOnScreen(m));
    if (m.GetImageHint()) {
      EXPECT_EQ(L"", m.GetImageHint()->GetImageSizeText());
    }
    // The sound copy of the same picture shows.
    m.SetFilePath(PicturesRoot() + L"\\pictures\\page.html");
    EXPECT_TRUE(m.ShowImageHint(6, 0));
    EXPECT_TRUE(HintOnScreen(m));
  }
}

// A picture drawn as it is: centred in its box, white around it, the frame in the system's
// active-border colour, the size written below.
TEST(QvMemoImageHint, ThePictureIsDrawnCentredInItsFrame) {
  testsupport::TempDir tmp;
  ASSERT_TRUE(testsupport::WriteBytes(tmp.File(L"grey.bmp"), testsupport::BmpBytes(40, 20)));
  auto f = HintMemo(L"\"grey.bmp\"", tmp.File(L"page.html"));
  TQvMemo& m = *f.Memo;
  ASSERT_TRUE(m.ShowImageHint(3, 0));
  ASSERT_TRUE(HintOnScreen(m));
  TImageHintForm& hint = *m.GetImageHint();
  EXPECT_EQ(L"40x20", hint.GetImageSizeText());
  TBitmap shot;
  hint.PaintTo(shot);
  ASSERT_EQ(TImageHintForm::kWidth, shot.GetWidth());
  ASSERT_EQ(TImageHintForm::kHeight, shot.GetHeight());
  // The box is 296 x 191 at (1, 1): the picture starts at (1 + 128, 1 + 85).
  const TColor grey = RGBColor(0x7f, 0x7f, 0x7f);
  struct TPixel {
    int X, Y;
    TColor Want;
  } pixels[] = {
      {128, 95, clWhite}, {129, 95, grey}, {168, 95, grey}, {169, 95, clWhite},
      {150, 85, clWhite}, {150, 86, grey}, {150, 105, grey}, {150, 106, clWhite},
      {0, 0, ColorToRGB(clSystemColor | COLOR_ACTIVEBORDER)},
  };
  for (const TPixel& p : pixels) EXPECT_EQ(p.Want, shot.GetPixel(p.X, p.Y)) << p.X << "," << p.Y;
  // The label "40x20" writes something other than white below the box.
  bool written = false;
  for (int y = TImageHintForm::kLabelTop; y < TImageHintForm::kHeight - 1; ++y)
    for (int x = TImageHintForm::kLabelLeft; x < 60; ++x) written = written || shot.GetPixel(x, y) != clWhite;
  EXPECT_TRUE(written);
}

// Centred on the column, kept one pixel inside the editor; above the row, below it where the
// window would leave the editor's top.
TEST(QvMemoImageHint, TheWindowSitsCentredAboveTheRow) {
  testsupport::TempDir tmp;
  ASSERT_TRUE(testsupport::WriteBytes(tmp.File(L"x.bmp"), testsupport::BmpBytes(4, 4)));
  const std::wstring pic = L"\"x.bmp\"";
  std::wstring text = std::wstring(37, L' ') + pic + L"\r\n";
  for (int r = 1; r < 20; ++r) text += L"filler\r\n";
  text += pic + L"\r\n" + std::wstring(37, L' ') + pic + L"\r\n" + std::wstring(197, L' ') + pic;
  auto f = HintMemo(text, tmp.File(L"page.html"), 900, 600);
  TQvMemo& m = *f.Memo;
  const int w = TImageHintForm::kWidth, h = TImageHintForm::kHeight;
  struct TCase {
    const char* Name;
    int Col, Row;
    bool Below;
    int Left;  // -1: centred on the column
  } cases[] = {
      {"top row: below", 40, 0, true, -1},
      {"centred above", 40, 21, false, -1},
      {"at the left edge", 2, 20, false, 1},
      {"at the right edge", 200, 22, false, 900 - w - 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(m.ShowImageHint(c.Col, c.Row));
    ASSERT_TRUE(HintOnScreen(m));
    const int rowTop = m.EditorRect(true, -1).top + c.Row * 16;
    POINT want{c.Left >= 0 ? c.Left : m.EditorRect(true, c.Row).left + c.Col * 8 - w / 2,
               c.Below ? rowTop + 16 + 4 : rowTop - h - 4};
    ClientToScreen(m.GetHandle(), &want);
    RECT got{};
    GetWindowRect(m.GetImageHint()->GetHandle(), &got);
    EXPECT_EQ(want.x, got.left);
    EXPECT_EQ(want.y, got.top);
    EXPECT_EQ(w, got.right - got.left);
    EXPECT_EQ(h, got.bottom - got.top);
  }
}

// What the hint does not show, and what takes a shown hint away.
TEST(QvMemoImageHint, NoHintWithoutAPictureAndAStaleOneGoes) {
  testsupport::TempDir tmp;
  ASSERT_TRUE(testsupport::WriteBytes(tmp.File(L"a.bmp"), testsupport::BmpBytes(4, 4)));
  ASSERT_TRUE(testsupport::WriteBytes(tmp.File(L"text.png"), "not a picture"));
  auto f = HintMemo(L"'a.bmp' 'missing.png' 'text.png' 'notes.txt'\r\n'\\\\host\\share\\a.bmp'",
                    tmp.File(L"page.html"));
  TQvMemo& m = *f.Memo;

  m.SetEnableImageHint(false);
  EXPECT_FALSE(m.ShowImageHint(2, 0));
  EXPECT_EQ(nullptr, m.GetImageHint());
  m.SetEnableImageHint(true);
  EXPECT_FALSE(m.ShowImageHint(40, 0)) << "notes.txt";
  EXPECT_FALSE(m.ShowImageHint(2, 5)) << "a row outside the document";

  struct TCase {
    const char* Name;
    int Col, Row;
  } hidden[] = {{"missing file", 12, 0}, {"no picture inside", 26, 0}, {"network path", 5, 1}};
  for (const TCase& c : hidden) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(m.ShowImageHint(2, 0));
    ASSERT_TRUE(HintOnScreen(m));
    EXPECT_TRUE(m.ShowImageHint(c.Col, c.Row));
    EXPECT_FALSE(HintOnScreen(m)) << "the last picture must not stay for a path that shows none";
  }
  ASSERT_TRUE(m.ShowImageHint(2, 0));
  m.HideImageHint();
  EXPECT_FALSE(HintOnScreen(m));
}

// A key goes into the text and closes the hint, whether the editor or the hint's window gets it.
TEST(QvMemoImageHint, KeysGoToTheTextAndCloseTheHint) {
  testsupport::TempDir tmp;
  ASSERT_TRUE(testsupport::WriteBytes(tmp.File(L"a.bmp"), testsupport::BmpBytes(4, 4)));
  for (bool toHint : {false, true}) {
    SCOPED_TRACE(toHint ? "sent to the hint's window" : "sent to the editor");
    auto f = HintMemo(L"'a.bmp'", tmp.File(L"page.html"));
    TQvMemo& m = *f.Memo;
    ASSERT_TRUE(m.ShowImageHint(2, 0));
    ASSERT_TRUE(HintOnScreen(m));
    const HWND target = toHint ? m.GetImageHint()->GetHandle() : m.GetHandle();
    SendMessageW(target, WM_KEYDOWN, 'Q', 0x00100001);
    SendMessageW(target, WM_CHAR, L'q', 0x00100001);
    SendMessageW(target, WM_KEYUP, 'Q', 0xC0100001);
    EXPECT_EQ(L"q'a.bmp'", m.GetLines()->Get(0));
    EXPECT_FALSE(HintOnScreen(m));
  }
}

}  // namespace
