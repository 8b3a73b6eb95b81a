// Colours found at a column of a row in every notation, without an editor: where each literal
// starts and ends, what it reads as, values out of range brought into range, and the texts the
// colour hint offers to write back.
#include <gtest/gtest.h>

#include <string>

#include "memo/editor/ColorHintValues.h"

namespace {

// The host's colour names: a few names both ways, in any case.
std::wstring Names(const std::wstring& Text) {
  // The values are in lower case because Text is lowered before the comparison; an entry added
  // with a capital letter would not match.
  static const struct {
    const wchar_t* Name;
    const wchar_t* Value;
  } kNames[] = {{L"red", L"#ff0000"}, {L"lime", L"#00ff00"}, {L"rebeccapurple", L"#663399"}};
  std::wstring t;
  for (wchar_t c : Text) t += static_cast<wchar_t>(towlower(c));
  for (const auto& n : kNames) {
    // The same callback answers both ways: a hex text gives back the name, a name gives back its
    // hex value, so "#FF0000" yields "red" and "Red" yields "#ff0000".
    if (t[0] == L'#' && t == n.Value) return n.Name;
    if (t == n.Name) return n.Value;
  }
  // An empty answer means the name is unknown, which is what the "reddish" row of the misses
  // relies on.
  return L"";
}

// The contexts come in near pairs that differ in one setting, so a differing result points at that
// setting: the Css pair in the name callback, the Html pair in InTag, kPlain and kHex0x in the hex
// prefix.
enum TCtx { kPlain, kCss, kCssNoNames, kHex0x, kHtmlTag, kHtmlText };

TColorScanContext Context(TCtx c) {
  // Only what a context needs is set below; the other fields keep their defaults, so kPlain has
  // neither a hex prefix nor a name callback.
  TColorScanContext x;
  switch (c) {
    case kPlain: x.SyntaxName = L"C"; break;
    case kCss: x.SyntaxName = L"css", x.ColorName = Names; break;
    case kCssNoNames: x.SyntaxName = L"css"; break;
    case kHex0x: x.SyntaxName = L"C", x.HexIdentifier = L"0x"; break;
    case kHtmlTag: x.SyntaxName = L"Html", x.InTag = true, x.ColorName = Names; break;
    case kHtmlText: x.SyntaxName = L"Html", x.ColorName = Names; break;
  }
  return x;
}

// The caret column whose left character is the first occurrence of Mark in Row, plus Offset.
int ColumnAfter(const std::wstring& Row, const std::wstring& Mark, int Offset = 1) {
  // find counts from 0 and a caret column stands right of its character, hence the offset of 1: in
  // "a: #aBc;" the mark "B" is at index 5 and gives column 6. Mark must occur in Row, since a miss
  // turns npos into -1 and yields column 0.
  return static_cast<int>(Row.find(Mark)) + Offset;
}

// Here the caret is placed inside a literal by a mark, and the whole record is compared, so a
// notation that gives the right colour but the wrong extent still fails.
TEST(QvMemoColorHintValues, EveryNotationReadsAsItsColourAndPlace) {
  const struct Case {
    const char* What;
    TCtx Ctx;
    const wchar_t* Row;
    const wchar_t* Mark;  // the caret column stands right of this text's first character
    TColorType Type;
    // Alpha is on the scale 0 to 255 and is 255 where the literal has none. A written fraction is
    // scaled and rounded: 0.5 gives 128 and 0.25 gives 64; the single digit d of "#abcd" is
    // doubled to 0xDD.
    int R, G, B, Alpha;
    // PosX counts from 1 and PosLen covers the whole literal with its parentheses: in "rgb(1,2,3)
    // rgba(4,5,6,1)" the second one starts at index 11, so PosX is 12 and PosLen 13.
    int PosX, PosLen;
    // This is always red, green, blue in that order, whatever the row's own notation. For the
    // integer 255 the red channel is the low byte, so it reads "#FF0000".
    const wchar_t* HtmlHex;
    // Carries the syntax's hex prefix where there is one, and for an integer shows the number
    // itself: 255 gives "#0000FF", or "0x0000FF" with the prefix. Six digits after the prefix are
    // read as red, green, blue instead, so "0x00FF80" has green 255 and blue 128.
    const wchar_t* HexValue;
  } cases[] = {
      {"3 digits, case kept", kCss, L"a: #aBc;", L"B", clrHTML, 0xAA, 0xBB, 0xCC, 255, 4, 4, L"#aaBBcc", L"#aaBBcc"},
      {"4 digits: alpha doubled", kCss, L"a: #abcd;", L"d", clrHTMLA, 0xAA, 0xBB, 0xCC, 0xDD, 4, 5, L"#aabbccdd",
       L"#aabbccdd"},
      {"6 digits", kPlain, L"x = #3a7bd5", L"#", clrHTML, 0x3A, 0x7B, 0xD5, 255, 5, 7, L"#3a7bd5", L"#3a7bd5"},
      {"8 digits", kCss, L"b: #3a7bd580;", L"8", clrHTMLA, 0x3A, 0x7B, 0xD5, 0x80, 4, 9, L"#3a7bd580", L"#3a7bd580"},
      {"rgba with blanks", kCss, L"c: rgba(10, 20, 30, 0.5);", L"2", clrRGBA, 10, 20, 30, 128, 4, 21, L"#0A141E80",
       L"#0A141E80"},
      {"rgb, percent signs skipped", kCss, L"rgb(50%,0,255)", L"r", clrRGB, 50, 0, 255, 255, 1, 14, L"#3200FF",
       L"#3200FF"},
      {"rgb on its closing parenthesis", kPlain, L"x rgb(1,2,3) y", L")", clrRGB, 1, 2, 3, 255, 3, 10, L"#010203",
       L"#010203"},
      {"second of two on a row", kCss, L"rgb(1,2,3) rgba(4,5,6,1)", L"5", clrRGBA, 4, 5, 6, 255, 12, 13, L"#040506FF",
       L"#040506FF"},
      {"color()", kCss, L"color(7,8,9)", L"8", clrColor, 7, 8, 9, 255, 1, 12, L"#070809", L"#070809"},
      {"hsl", kCss, L"hsl(120, 100%, 25%)", L"h", clrHSL, 0, 128, 0, 255, 1, 19, L"#008000", L"#008000"},
      {"hsla", kCss, L"hsla(240,100%,50%,0.25)", L"2", clrHSLA, 0, 0, 255, 64, 1, 23, L"#0000FF40", L"#0000FF40"},
      {"hsv", kCss, L"hsv(0,100%,100%)", L"v", clrHSV, 255, 0, 0, 255, 1, 16, L"#FF0000", L"#FF0000"},
      {"hsva", kCss, L"HSVA(120,100%,50%,0.5)", L"A", clrHSVA, 0, 128, 0, 128, 1, 22, L"#00800080", L"#00800080"},
      {"a name in a style sheet", kCss, L"color: Red;", L"e", clrHTMLName, 255, 0, 0, 255, 8, 3, L"#ff0000", L"#ff0000"},
      {"a long name", kCss, L"a: rebeccapurple", L"c", clrHTMLName, 0x66, 0x33, 0x99, 255, 4, 13, L"#663399",
       L"#663399"},
      {"prefix and six digits", kHex0x, L"c = 0x00FF80;", L"F", clrRGB, 0, 0xFF, 0x80, 255, 5, 8, L"#00FF80",
       L"0x00FF80"},
      {"prefix and fewer digits: an integer", kHex0x, L"c = 0xFF;", L"F", clrRGB, 255, 0, 0, 255, 5, 4, L"#FF0000",
       L"0x0000FF"},
      {"a plain integer is red in its low byte", kPlain, L"n = 255;", L"5", clrRGB, 255, 0, 0, 255, 5, 3, L"#FF0000",
       L"#0000FF"},
      {"an integer up to three bytes", kPlain, L"n = 16777215", L"7", clrRGB, 255, 255, 255, 255, 5, 8, L"#FFFFFF",
       L"#FFFFFF"},
      {"an unquoted value in a tag", kHtmlTag, L"<font color=#abc>", L"b", clrHTML, 0xAA, 0xBB, 0xCC, 255, 13, 4,
       L"#aabbcc", L"#aabbcc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::wstring row = c.Row;
    TColorHintInfo info;
    // The row number 3 plays no part in the search; it is passed so that the PosY check below can
    // see it arrive in the record.
    const TColor colour = FindColorAt(row, ColumnAfter(row, c.Mark), 3, Context(c.Ctx), info);
    EXPECT_EQ(RGBColor(c.R, c.G, c.B), colour);
    EXPECT_EQ(colour, info.Color);
    EXPECT_EQ(c.Type, info.TypeUnderCursor);
    EXPECT_EQ(c.R, info.RGB_Red);
    EXPECT_EQ(c.G, info.RGB_Green);
    EXPECT_EQ(c.B, info.RGB_Blue);
    EXPECT_EQ(c.Alpha, info.Alpha);
    EXPECT_EQ(3, info.PosY);
    EXPECT_EQ(c.PosX, info.PosX);
    EXPECT_EQ(c.PosLen, info.PosLen);
    EXPECT_EQ(c.HtmlHex, info.HTML_Hex);
    EXPECT_EQ(c.HexValue, info.HEX_Value);
  }
}

// Several rows are the near miss of a row that is found above: 16777216 is one past the largest
// integer taken, and "#abc" in a page's text fails where the same literal inside a tag succeeds.
TEST(QvMemoColorHintValues, WhatIsNoColourGivesNone) {
  const struct Case {
    const char* What;
    TCtx Ctx;
    const wchar_t* Row;
    // A caret column given directly, because some places have no mark to search for. For "x
    // rgb(1,2,3) y" columns 3 to 12 lie on the notation, so 2 and 13 are the nearest ones outside
    // it.
    int X;
  } cases[] = {
      {"a non-hex letter after #, at the #", kCss, L"a: #12g456;", 4},
      {"a non-hex letter after #, in the digits", kCss, L"a: #12g456;", 6},
      {"a non-hex letter after #, plain syntax", kPlain, L"#12g456", 2},
      {"five digits", kCss, L"a: #12345;", 6},
      {"rgb with a decimal point", kCss, L"rgb(1.5,0,0)", 5},
      {"rgb with an empty value", kCss, L"rgb(,0,0)", 5},
      {"rgb too long to be a number", kCss, L"rgb(99999999999,0,0)", 5},
      {"left of the notation", kPlain, L"x rgb(1,2,3) y", 2},
      {"right of the notation", kPlain, L"x rgb(1,2,3) y", 13},
      {"a name without the host", kCssNoNames, L"color: red;", 9},
      {"an unknown name", kCss, L"color: reddish;", 9},
      {"a name left of the row's colon", kCss, L"red: 1px;", 2},
      {"past three bytes", kPlain, L"n = 16777216", 7},
      {"hex literal in a page's text", kHtmlText, L"<p>#abc</p>", 5},
      {"a blank", kPlain, L"a    b", 3},
      {"past the row's end", kPlain, L"#abc", 5},
      {"an empty row", kPlain, L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TColorHintInfo info;
    EXPECT_EQ(clNone, FindColorAt(c.Row, c.X, 0, Context(c.Ctx), info));
    // The return value and the record must agree on a miss, as a caller may look at either.
    EXPECT_EQ(clrNone, info.TypeUnderCursor);
  }
}

// Channels above 255, saturations and lightnesses above 100 % and hues past a turn are brought
// into range: the colour never spills into the next channel, and what the hint writes back is
// the colour shown.
TEST(QvMemoColorHintValues, OutOfRangeValuesAreBroughtIntoRange) {
  const struct Case {
    const wchar_t* Row;
    TColor Colour;
    const wchar_t* Rgb;
    // Worked out from the colour after limiting, not copied from the row: a lightness of 250 %
    // becomes white, which has no hue or saturation left and so reads "hsl(0,0%,100%)". A hue
    // wraps rather than stops, so 480 becomes 120.
    const wchar_t* Hsl;
  } cases[] = {
      {L"rgb(300,0,0)", RGBColor(255, 0, 0), L"rgb(255,0,0)", L"hsl(0,100%,50%)"},
      {L"rgb(0,256,1000)", RGBColor(0, 255, 255), L"rgb(0,255,255)", L"hsl(180,100%,50%)"},
      {L"hsl(120,150%,50%)", RGBColor(0, 255, 0), L"rgb(0,255,0)", L"hsl(120,100%,50%)"},
      {L"hsl(480,100%,50%)", RGBColor(0, 255, 0), L"rgb(0,255,0)", L"hsl(120,100%,50%)"},
      {L"hsl(360,100%,250%)", RGBColor(255, 255, 255), L"rgb(255,255,255)", L"hsl(0,0%,100%)"},
      {L"hsv(720,300%,100%)", RGBColor(255, 0, 0), L"rgb(255,0,0)", L"hsl(0,100%,50%)"},
      {L"rgba(1,2,3,7)", RGBColor(1, 2, 3), L"rgba(1,2,3,1)", L"hsla(210,50%,1%,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Row)));
    TColorHintInfo info;
    // Column 2 falls within the function's name, as these rows begin with their notation. The
    // texts below are built from the record, so a failed search ends the test here.
    ASSERT_EQ(c.Colour, FindColorAt(c.Row, 2, 0, Context(kCss), info));
    // The last row writes an alpha of 7, which scaled without a limit would be 1785.
    EXPECT_LE(info.Alpha, 255);
    const TColorHintTexts t = ColorHintTexts(info);
    EXPECT_EQ(c.Rgb, t.Text[chlRGB]);
    EXPECT_EQ(c.Hsl, t.Text[chlHSL]);
  }
}

// One search fills the record and ColorHintTexts turns it into the labels' texts, so these rows
// check the conversions and the style carried over from the literal: blanks after commas and the
// alpha.
TEST(QvMemoColorHintValues, TheTextsOfferEveryOtherNotation) {
  const struct Case {
    const char* What;
    TCtx Ctx;
    const wchar_t* Row;
    int X;
    const wchar_t* Web;
    // Filled through the host's callback even when the row holds no name: "hsl(0,100%,50%)" yields
    // "red". Without the callback, or for a colour it does not know, it stays empty.
    const wchar_t* Name;
    const wchar_t* Rgb;
    const wchar_t* Hsv;
    const wchar_t* Hsl;
    // The number has red in its low byte and leaves the alpha out: 10, 20, 30 gives 10 + 20 * 256
    // + 30 * 65536 = 1971210.
    const wchar_t* Dec;
    // The label whose notation the row already uses. The eight-digit hex row expects chlCount,
    // that is none of the labels, although its web text equals the literal.
    TColorHintLabel Written;
  } cases[] = {
      {"hex", kPlain, L"#3a7bd5", 3, L"#3a7bd5", L"", L"rgb(58,123,213)", L"hsv(215,73%,84%)", L"hsl(215,65%,53%)",
       L"13990714", chlWeb},
      {"rgba with blanks keeps them and its alpha", kCss, L"rgba(10, 20, 30, 0.5)", 3, L"#0a141e80", L"",
       L"rgba(10, 20, 30, 0.5)", L"hsva(210, 67%, 12%, 0.5)", L"hsla(210, 50%, 8%, 0.5)", L"1971210", chlRGB},
      {"a name", kCss, L"a: red", 5, L"#ff0000", L"red", L"rgb(255,0,0)", L"hsv(0,100%,100%)", L"hsl(0,100%,50%)",
       L"255", chlName},
      {"8 digits: alpha with one significant digit", kPlain, L"#ff00001a", 3, L"#ff00001a", L"", L"rgba(255,0,0,0.1)",
       L"hsva(0,100%,100%,0.1)", L"hsla(0,100%,50%,0.1)", L"255", chlCount},
      {"hsl is the written one", kCss, L"hsl(0,100%,50%)", 3, L"#ff0000", L"red", L"rgb(255,0,0)", L"hsv(0,100%,100%)",
       L"hsl(0,100%,50%)", L"255", chlHSL},
      {"a number with the prefix reads as rgb", kHex0x, L"0x3A7BD5", 3, L"#3a7bd5", L"", L"rgb(58,123,213)",
       L"hsv(215,73%,84%)", L"hsl(215,65%,53%)", L"13990714", chlRGB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TColorHintInfo info;
    ASSERT_NE(clNone, FindColorAt(c.Row, c.X, 0, Context(c.Ctx), info));
    const TColorHintTexts t = ColorHintTexts(info);
    EXPECT_EQ(c.Web, t.Text[chlWeb]);
    EXPECT_EQ(c.Name, t.Text[chlName]);
    EXPECT_EQ(c.Rgb, t.Text[chlRGB]);
    EXPECT_EQ(c.Hsv, t.Text[chlHSV]);
    EXPECT_EQ(c.Hsl, t.Text[chlHSL]);
    EXPECT_EQ(c.Dec, t.Text[chlDec]);
    EXPECT_EQ(c.Written, t.Written);
  }
}

// A miss after a find leaves no notation behind, so the hint never offers a stale colour.
TEST(QvMemoColorHintValues, EachSearchStartsFromAClearRecord) {
  // One record serves both searches on purpose; a fresh one for the second would hide values left
  // over from the first.
  TColorHintInfo info;
  ASSERT_NE(clNone, FindColorAt(L"rgba(1, 2, 3, 0.5)", 3, 0, Context(kCss), info));
  EXPECT_EQ(clNone, FindColorAt(L"nothing here", 3, 1, Context(kCss), info));
  EXPECT_EQ(clrNone, info.TypeUnderCursor);
  // The first row has blanks after its commas and an alpha of 0.5, so these fields differ from
  // their cleared state before the second search.
  EXPECT_FALSE(info.SpaceAfterComma);
  EXPECT_EQ(255, info.Alpha);
  EXPECT_TRUE(info.RGB_Alpha.empty());
  EXPECT_TRUE(info.HTML_Name.empty());
}

}  // namespace
