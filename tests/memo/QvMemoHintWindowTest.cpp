// The hint window's painting: a signature with the current parameter in bold (layouts 1, 2 and
// 4), further signatures below separators, and a description with header, body and code parts
// (layout 10), each in its colours inside a one-pixel frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/editor/QvMemoHintWindow.h"

using memotest::NewMemoOnForm;

namespace {

constexpr TColor kFrame = RGBColor(200, 0, 0);
constexpr TColor kBody = RGBColor(250, 250, 230);
constexpr TColor kText = RGBColor(0, 0, 120);
constexpr TColor kHeaderText = RGBColor(0, 110, 0);
constexpr TColor kCodeBk = RGBColor(230, 230, 255);
constexpr TColor kCodeText = RGBColor(120, 0, 120);
constexpr TColor kOther = RGBColor(80, 80, 80);

// The editor's hint window with a pinned face drawn without smoothing, so that text has exactly
// the colour it was given.
TQvHintWindow& Pinned(TQvCustomMemo& m, int W, int H) {
  TQvHintWindow& w = *m.GetHintForm();
  w.Font().SetName(L"DejaVu Sans");
  w.Font().SetSize(10);
  w.Font().SetQuality(TFontQuality::fqNonAntialiased);
  w.FColorHeaderBk = kFrame;
  w.FColorHeaderText = kHeaderText;
  w.FColorBodyBk = kBody;
  w.FColorBodyText = kText;
  w.FColorCodeBk = kCodeBk;
  w.FColorCodeText = kCodeText;
  w.SetBounds(0, 0, W, H);
  return w;
}

// The columns of pixels of colour C between rows Y1 and Y2 (exclusive).
std::vector<bool> InkColumns(TBitmap& b, TColor C, int Y1, int Y2) {
  std::vector<bool> ink(static_cast<size_t>(b.GetWidth()), false);
  for (int y = std::max(Y1, 0); y < std::min(Y2, b.GetHeight()); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (b.GetPixel(x, y) == ColorToRGB(C)) ink[static_cast<size_t>(x)] = true;
  return ink;
}

int InkWidth(const std::vector<bool>& ink) {
  int first = -1, last = -1;
  for (int x = 0; x < static_cast<int>(ink.size()); ++x)
    if (ink[static_cast<size_t>(x)]) {
      if (first < 0) first = x;
      last = x;
    }
  return first < 0 ? 0 : last - first + 1;
}

bool AnyInk(TBitmap& b, TColor C, int Y1, int Y2) { return InkWidth(InkColumns(b, C, Y1, Y2)) > 0; }

}  // namespace

TEST(QvMemoHintWindow, OnlyTheCurrentParameterIsDrawnBold) {
  auto f = NewMemoOnForm(L"x");
  TQvHintWindow& w = Pinned(*f.Memo, 400, 40);
  w.list.Clear();
  w.list.Add(L"MMMM");
  // The same text as the part the layout makes bold, and with nothing bold: bold is wider.
  struct TCase {
    uint8_t active;
    std::wstring part1, part2, part3;
  };
  const TCase cases[] = {{1, L"MMMM", L"", L""}, {2, L"", L"MMMM", L""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.active);
    w.part1 = c.part1;
    w.part2 = c.part2;
    w.part3 = c.part3;
    w.Active = c.active;
    TBitmap bold;
    w.PaintTo(bold);
    w.Active = 4;
    TBitmap plain;
    w.PaintTo(plain);
    const int boldWidth = InkWidth(InkColumns(bold, kText, 1, 39));
    const int plainWidth = InkWidth(InkColumns(plain, kText, 1, 39));
    ASSERT_GT(plainWidth, 0);
    EXPECT_GT(boldWidth, plainWidth);
    // The measured width is what is drawn.
    w.Active = c.active;
    EXPECT_GE(w.SignatureWidth() + 4, boldWidth);
  }
  // Three parts, the middle one bold: the text reaches further right than with nothing bold.
  w.part1 = L"a,";
  w.part2 = L" bbbb,";
  w.part3 = L" c";
  w.Active = 2;
  TBitmap two;
  w.PaintTo(two);
  w.Active = 4;
  TBitmap four;
  w.PaintTo(four);
  EXPECT_GT(InkWidth(InkColumns(two, kText, 1, 39)), InkWidth(InkColumns(four, kText, 1, 39)));
}

TEST(QvMemoHintWindow, FurtherSignaturesStandBelowSeparatorsInGrey) {
  auto f = NewMemoOnForm(L"x");
  TQvHintWindow& w = Pinned(*f.Memo, 300, 100);
  w.list.Clear();
  for (const wchar_t* s : {L"a, b, c", L"a", L"a, b"}) w.list.Add(s);
  w.part1 = L"";
  w.part2 = L"a,";
  w.part3 = L" b, c";
  w.Active = 2;
  TBitmap b;
  w.PaintTo(b);
  const int pitch = w.LineHeight() + 4;
  // The frame and the separators in the header colour; the body's own colour inside.
  for (const POINT p : {POINT{0, 0}, POINT{299, 50}, POINT{150, 99}}) EXPECT_EQ(ColorToRGB(kFrame), b.GetPixel(p.x, p.y));
  for (int line : {1, 2}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ColorToRGB(kFrame), b.GetPixel(150, line * pitch));
    EXPECT_TRUE(AnyInk(b, kOther, line * pitch + 1, (line + 1) * pitch));
    EXPECT_FALSE(AnyInk(b, kText, line * pitch + 1, (line + 1) * pitch));
  }
  EXPECT_EQ(ColorToRGB(kBody), b.GetPixel(290, pitch / 2));
  // "a)" is narrower than "a, b)".
  EXPECT_LT(InkWidth(InkColumns(b, kOther, pitch + 1, 2 * pitch)),
            InkWidth(InkColumns(b, kOther, 2 * pitch + 1, 3 * pitch)));
}

TEST(QvMemoHintWindow, ADescriptionHasAHeaderABodyAndACodePart) {
  auto f = NewMemoOnForm(L"x");
  TQvHintWindow& w = Pinned(*f.Memo, 300, 150);
  w.list.Clear();
  for (const wchar_t* s : {L"Header", L"Body text", L"More text", L"code();"}) w.list.Add(s);
  w.Active = 10;
  w.FHeaderNr = 1;
  w.FCodeStart = 3;
  w.FTextHint = false;
  TBitmap b;
  w.PaintTo(b);
  const int pitch = w.LineHeight() + 4;
  // The header on the header colour, its text in the header text colour.
  EXPECT_EQ(ColorToRGB(kFrame), b.GetPixel(290, pitch / 2));
  EXPECT_TRUE(AnyInk(b, kHeaderText, 1, pitch));
  // The body below it, in the body colours.
  EXPECT_EQ(ColorToRGB(kBody), b.GetPixel(290, pitch + 2));
  EXPECT_TRUE(AnyInk(b, kText, pitch, 3 * pitch));
  EXPECT_FALSE(AnyInk(b, kText, 3 * pitch + 4, 149));
  // The code part from its line to the bottom, framed.
  EXPECT_EQ(ColorToRGB(kCodeBk), b.GetPixel(290, 3 * pitch + 4));
  EXPECT_EQ(ColorToRGB(kCodeBk), b.GetPixel(150, 140));
  EXPECT_TRUE(AnyInk(b, kCodeText, 3 * pitch, 149));
  EXPECT_EQ(ColorToRGB(kFrame), b.GetPixel(150, 149));
  // A header count beyond the lines keeps one body line.
  w.FHeaderNr = 9;
  w.FCodeStart = -1;
  w.PaintTo(b);
  EXPECT_TRUE(AnyInk(b, kText, 3 * pitch, 4 * pitch));
}
