// The free routines of the editor unit: blank skipping and trimming, keyword tests, colour
// texts, RTF escapes, selection ordering and the small helpers.
#include <gtest/gtest.h>

#include <string>

#include "memo/store/QvMemoRoutines.h"
#include "platform/StringList.h"
#include "TestSupport.h"

namespace {

// Positions are 1-based, in and out: from 3 in "ab  c" the two blanks at 3 and 4 are passed and 5,
// the "c", comes back. Running out of text is not an error, so a caller has to compare the result
// with the length before reading there.
TEST(QvMemoRoutines, SkipBlanksAndTrims) {
  struct Case {
    const wchar_t* S;
    int Pos;
    int Want;
  } cases[] = {
      {L"   ", 1, 4},          // only blanks: one past the end
      {L" \t\u00A0x", 1, 4},   // tab and no-break space are blanks too
      {L"ab  c", 3, 5},
      {L"abc", 2, 2},          // already on a character
      {L"abc", 9, 9},          // beyond the string: the position itself
      {L"", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "S=\"" << c.S << "\" Pos=" << c.Pos);
    EXPECT_EQ(c.Want, SkipBlanks(c.S, c.Pos));
  }

  // The flag says whether a tab counts as a blank. Without it trimming stops at the first tab,
  // even when spaces and a no-break space before that tab have gone.
  EXPECT_EQ(L"\tx", TrimLeftBlanks(L"\tx", false));
  EXPECT_EQ(L"x", TrimLeftBlanks(L"\tx", true));
  EXPECT_EQ(L"\tx", TrimLeftBlanks(L" \u00A0\tx", false));
  EXPECT_EQ(L"x ", TrimLeftBlanks(L" \t \u00A0x ", true));
  EXPECT_EQ(L"a\t", TrimRightBlanks(L"a\t \u00A0 "));  // trailing tabs stay
  EXPECT_EQ(L"", TrimRightBlanks(L"   "));
}

// A match must fit whole between Pos and the row's end: at 8 in a row of 10, three characters end
// exactly at 10, while four would need 11. An empty keyword matches nowhere.
TEST(QvMemoRoutines, KeywordAtPos) {
  struct Case {
    const wchar_t* Keyword;
    const wchar_t* Line;
    int Pos;
    bool CaseSensitive;
    bool Want;
  } cases[] = {
      {L"abcd", L"0123456abc", 8, true, false},  // would run past the row
      {L"abc", L"0123456abc", 8, true, true},
      {L"ABC", L"0123456abc", 8, true, false},
      {L"ABC", L"0123456abc", 8, false, true},
      {L"", L"abc", 1, true, false},
      {L"abcd", L"abc", 1, false, false},  // row shorter than the keyword
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Keyword << " at " << c.Pos << " of " << c.Line);
    std::wstring line = c.Line;
    EXPECT_EQ(c.Want, KeywordAtPos(c.Keyword, line, c.Pos, static_cast<int>(line.size()), c.CaseSensitive));
  }
}

// Pos is where the keyword's first non-space character stands, and its leading spaces are looked
// for before Pos, in exactly that number. The length test still adds the full keyword to Pos: "
// end" at 3 needs a row of 3 + 5 - 1 = 7 characters, which "  endxy" just has.
TEST(QvMemoRoutines, SpacedKeywordAtPos) {
  struct Case {
    const wchar_t* Keyword;
    const wchar_t* Line;
    int Pos;
    bool Want;
  } cases[] = {
      {L"  end", L"  endxy", 3, true},
      {L"  end", L"  end", 3, false},     // the length test counts the keyword's spaces too
      {L"  end", L"   endxy", 4, false},  // three spaces stand before the position
      {L"  end", L" endxyz", 2, false},   // only one space before
      {L"end", L"xxendx", 3, true},       // no leading spaces: exact comparison
      {L"end", L"xxENDx", 3, false},
      {L"", L"abc", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.Keyword << "\" at " << c.Pos << " of \"" << c.Line << "\"");
    std::wstring line = c.Line;
    EXPECT_EQ(c.Want, SpacedKeywordAtPos(c.Keyword, line, c.Pos, static_cast<int>(line.size())));
  }
}

// The arguments after the list are row indexes, and only the sign of the result counts. 10 sorts
// after 9 although "1" is below "9" as a character, and letter case makes no difference.
TEST(QvMemoRoutines, CompareNaturalOrdersDigitRunsByValue) {
  TStringList list;
  list.Add(L"file10");
  list.Add(L"file9");
  list.Add(L"File9");
  EXPECT_GT(CompareNatural(&list, 0, 1), 0);
  EXPECT_LT(CompareNatural(&list, 1, 0), 0);
  EXPECT_EQ(0, CompareNatural(&list, 1, 2));
}

TEST(QvMemoRoutines, ColourTexts) {
  // Red is in the low byte of the colour value, so the bytes are turned round for HTML: 0x563412
  // gives 12, 34, 56.
  EXPECT_EQ(L"#FF0000", ColorToHtmlHex(0x0000FF));
  EXPECT_EQ(L"#123456", ColorToHtmlHex(0x563412));
  EXPECT_EQ(L"#000000", ColorToHtmlHex(0));

  // The colours don't repeat evenly: 5 and 9 share one that level 1 doesn't have, -2 borrows that
  // of 2, and 10 and -4 show the fallback on either side of the known levels.
  struct Case {
    int Level;
    uint32_t Want;
  } guides[] = {{0, 0x228B22}, {4, 0x228B22}, {8, 0x228B22}, {1, 0xDB7093}, {2, 0x008CFF}, {6, 0x008CFF},
                {-2, 0x008CFF}, {3, 0xE16941}, {7, 0xE16941}, {5, 0xCD5A6A}, {9, 0xCD5A6A},
                {-1, 0xFFBF00}, {-3, 0x0000FF}, {10, 0xFF0000}, {-4, 0xFF0000}};
  for (const auto& g : guides) {
    SCOPED_TRACE(g.Level);
    EXPECT_EQ(g.Want, IndentGuideColor(g.Level));
  }

  EXPECT_EQ(L"", FontStyleToCssClass(0));
  // The styles are bits, 1 bold, 2 italic and 4 underline, so 6 gives the last two. The text ends
  // in a space when there is a class and is empty otherwise.
  EXPECT_EQ(L"class=\"bold\" ", FontStyleToCssClass(1));
  EXPECT_EQ(L"class=\"bold italic\" ", FontStyleToCssClass(3));
  EXPECT_EQ(L"class=\"italic underline\" ", FontStyleToCssClass(6));
  EXPECT_EQ(L"", FontStyleToCssClass(8));  // strike-out has no class
}

TEST(QvMemoRoutines, BlendsAndFills) {
  // The percentage is the share of the first colour, and the half is cut off: 255 * 50 / 100 =
  // 127.5 becomes 0x7F.
  EXPECT_EQ(0x7F7F7Fu, BlendColorPercent(0xFFFFFF, 0x000000, 50));
  EXPECT_EQ(0x000000u, BlendColorPercent(0xFFFFFF, 0x000000, 0));

  TBitmap bmp(20, 10);
  MemoGradientFill(bmp.Canvas(), 0x0000FF, 0xFF0000, 0, RECT{0, 0, 20, 10}, true);
  EXPECT_EQ(0x0000FFu, bmp.GetPixel(0, 0));
  EXPECT_EQ(0x0000FFu, bmp.GetPixel(19, 9));  // Count 0 counts as one band of FromColor

  // With false the bands lie one below the other. Each step is the colour difference divided by
  // the count, so the last band stops short of the end colour.
  MemoGradientFill(bmp.Canvas(), 0x000000, 0xFFFFFF, 2, RECT{0, 0, 20, 10}, false);
  EXPECT_EQ(0x000000u, bmp.GetPixel(5, 0));
  EXPECT_EQ(0x808080u, bmp.GetPixel(5, 9));  // second band: Round(255 / 2) = 128

  TBitmap frame(10, 10);
  // A third colour goes in first, so that an untouched inside can be told from the frame's grey
  // and white.
  frame.Canvas().Brush().SetColor(0x123456);
  frame.Canvas().FillRect(RECT{0, 0, 10, 10});
  Draw3DFrame(frame.Canvas(), RECT{0, 0, 10, 10}, 1);
  EXPECT_EQ(0x808080u, frame.GetPixel(0, 0));  // sunken: grey top-left
  EXPECT_EQ(0xFFFFFFu, frame.GetPixel(9, 5));  // white right edge
  EXPECT_EQ(0x123456u, frame.GetPixel(5, 5));  // the inside is left alone
}

TEST(QvMemoRoutines, TextToRtfUnicodeEscapesEveryUnit) {
  EXPECT_EQ(L"\\uc1\\u8364?", TextToRtfUnicode(L"\u20AC"));
  EXPECT_EQ(L"\\uc1\\u-3?", TextToRtfUnicode(L"\uFFFD"));
  EXPECT_EQ(L"\\uc1\\u65?\\uc1\\u32767?\\uc1\\u-32768?", TextToRtfUnicode(L"A\u7FFF\u8000"));
  EXPECT_EQ(L"", TextToRtfUnicode(L""));
}

// Text selections swap their ends as whole points, by row and then by column. A column block
// orders X and Y separately, so 2,4 - 7,1 becomes 2,1 - 7,4, corners that neither end had.
TEST(QvMemoRoutines, OrderSelection) {
  struct Case {
    int X1, Y1, X2, Y2;
    bool Column;
    int WX1, WY1, WX2, WY2;
  } cases[] = {
      {5, 3, 2, 3, false, 2, 3, 5, 3},
      {2, 3, 5, 3, false, 2, 3, 5, 3},
      {7, 1, 2, 4, false, 7, 1, 2, 4},  // already in text order
      {7, 1, 2, 4, true, 2, 1, 7, 4},   // a block: left column first
      {2, 4, 7, 1, false, 7, 1, 2, 4},
      {2, 4, 7, 1, true, 2, 1, 7, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " - " << c.X2 << "," << c.Y2 << " column " << c.Column);
    // The routine reorders its arguments in place, hence the copies of the const case.
    int x1 = c.X1, y1 = c.Y1, x2 = c.X2, y2 = c.Y2;
    OrderSelection(x1, y1, x2, y2, c.Column);
    EXPECT_EQ(c.WX1, x1);
    EXPECT_EQ(c.WY1, y1);
    EXPECT_EQ(c.WX2, x2);
    EXPECT_EQ(c.WY2, y2);
  }
}

TEST(QvMemoRoutines, SmallHelpers) {
  // The right and bottom edges belong to the rectangle here, unlike with PtInRect of Windows.
  RECT r{10, 20, 30, 40};
  EXPECT_TRUE(PointInRectIncl(POINT{30, 40}, r));
  EXPECT_TRUE(PointInRectIncl(POINT{10, 20}, r));
  EXPECT_FALSE(PointInRectIncl(POINT{31, 40}, r));
  EXPECT_FALSE(PointInRectIncl(POINT{10, 19}, r));

  int a = 1, b = 2;
  SwapInt(a, b);
  EXPECT_EQ(2, a);
  EXPECT_EQ(1, b);
}

TEST(QvMemoRoutines, CodePageRoundTripAndFileSize) {
  EXPECT_EQ(std::string("\x80", 1), EncodeToCodePage(L"\u20AC", 1252));
  EXPECT_EQ(std::string(), EncodeToCodePage(L"", 1252));
  // The old text shows that decoding replaces the target instead of appending to it.
  std::wstring s = L"old";
  EXPECT_TRUE(DecodeFromCodePage(std::string("\xE4", 1), s, 1252));
  EXPECT_EQ(L"\u00E4", s);
  EXPECT_FALSE(DecodeFromCodePage(std::string(), s, 1252));

  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring name = std::wstring(tmp) + L"qvmemo_size_probe.bin";
  // The later size check means nothing unless the file was written, so a failure ends the test
  // here.
  ASSERT_TRUE(testsupport::WriteBytes(name, std::string(1234, 'x')));
  EXPECT_EQ(1234, MemoFileSize(name));
  DeleteFileW(name.c_str());
  EXPECT_EQ(-1, MemoFileSize(name));
}

}  // namespace
