#pragma once
// Colours written in a row of text, as the colour hint finds and rewrites them: the functional
// notations (color(), rgb(), rgba(), hsv(), hsva(), hsl(), hsla()), "#" hex literals of 3, 4, 6
// or 8 digits, colour names the host knows, numbers written with the syntax's hex prefix, and
// plain integers read as a colour value whose low byte is red.
//
// FindColorAt is the whole search at one column of one row, without an editor: the caller gives
// the row's text and what it knows about the position (the syntax's name and hex prefix, whether
// the position lies inside an HTML tag, the host's colour names). It never throws; a malformed
// number ends the search with clNone.
//
// Values out of range are brought into it before anything is derived from them: channels to
// 0..255, percentages to 0..100, hues modulo 360 and alphas to 0..1, so a value never spills
// into the next channel and a notation written back from the record is the colour shown.
//
// Positions: X is a caret column (from 0, as a mouse position gives it); the character at
// 1-based position X of the row, the one left of that caret column, decides. PosX in the record
// counts from 1.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Graphics.h"

// The notation of a colour found in the text. clrInt and clrHex are never produced: numbers
// with the hex prefix and plain integers report clrRGB.
enum TColorType : uint8_t {
  clrNone,
  clrColor,
  clrRGB,
  clrRGBA,
  clrHSV,
  clrHSVA,
  clrHSL,
  clrHSLA,
  clrHTML,
  clrHTMLA,
  clrHTMLName,
  clrInt,
  clrHex
};

// A colour literal found in the text, in every notation the colour hint shows.
struct TColorHintInfo {
  // Where the literal stands: its first character's 1-based position in row PosY, and its
  // length. PosY -1: nothing recorded yet.
  int PosX = 0, PosY = -1, PosLen = 0;
  int Alpha = 255;  // 0..255; 255 when the notation has no alpha
  TColor Color = 0xFFFFFF;
  std::wstring HEX_Value = L"#ffffff";  // the syntax's hex prefix and the hex digits
  int RGB_Red = 255, RGB_Green = 255, RGB_Blue = 255;
  std::wstring RGB_Alpha;  // the alpha for the rgba() text
  int HSV_Hue = 0, HSV_Sat = 0, HSV_Val = 100;  // degrees, percent, percent
  std::wstring HSV_Alpha;
  int HSL_Hue = 0, HSL_Sat = 0, HSL_Lum = 100;  // degrees, percent, percent
  std::wstring HSL_Alpha;
  std::wstring HTML_Hex;   // "#" and the hex digits (with the alpha pair for alpha notations)
  std::wstring HTML_Name;  // the colour's name when the host knows one
  bool SpaceAfterComma = false;  // the literal had a blank in its argument list
  TColorType TypeUnderCursor = clrNone;
};

// What the search knows about the position besides the row's text.
struct TColorScanContext {
  std::wstring SyntaxName;     // the name of the syntax in force there ("css", "Html", ...)
  std::wstring HexIdentifier;  // its hex prefix ("0x", "$", ...); empty: "#"
  bool InTag = false;          // the position lies inside an HTML tag (read only for "Html")
  // The host's colour names: a text beginning with "#" gives the name of that colour, any other
  // text the "#" value of the colour of that name; empty when it knows none. Unset: names are
  // neither recognised nor shown.
  std::function<std::wstring(const std::wstring&)> ColorName;
};

// The colour whose text covers caret column X of Row (row number Y), with Info filled; clNone
// when there is none. Info is reset first (X inside the row); after a miss it may hold the
// position of what was looked at.
TColor FindColorAt(const std::wstring& Row, int X, int Y, const TColorScanContext& Context, TColorHintInfo& Info);

// The labels of the colour hint, each a text the colour can be written back as.
enum TColorHintLabel : uint8_t { chlWeb, chlName, chlRGB, chlHSV, chlHSL, chlDec, chlCount };

struct TColorHintTexts {
  std::wstring Text[chlCount];
  // The label of the notation already in the text: shown plain, not offered as a replacement.
  // chlCount when every notation is offered.
  TColorHintLabel Written = chlCount;
};

// The hint's texts for a found colour: the web hex in lower case, the name, rgb()/hsv()/hsl()
// (their alpha forms for alpha notations, values separated by ", " when the literal had blanks)
// and the colour value in decimal.
TColorHintTexts ColorHintTexts(const TColorHintInfo& Info);
