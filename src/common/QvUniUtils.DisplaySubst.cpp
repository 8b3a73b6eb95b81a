// Display substitutions: before a row is drawn, characters without a useful glyph become
// visible stand-ins, and white space becomes marks when the user asks to see it. Everything
// works in place; the length of the text never changes.
#include <algorithm>
#include <array>
#include <climits>

#include "common/QvUniUtils.h"
#include "common/QvUniUtils.Internal.h"
#include "platform/Win.h"

namespace {

using quniutils::ClampLen;

// Glyphs of the control characters 0..31, as the IBM PC showed them. Code 26 has no glyph of
// its own here: each view chooses one.
constexpr std::array<wchar_t, 32> kControlGlyphs = {
    0x25AB, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x25CF,  // 0..7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8..15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x2584, 0x21A8,  // 16..23
    0x2191, 0x2193, L'.',   0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24..31
};

// The upper half of the ASCII view, codes 128..254: code page 437 with five glyphs changed so
// that they cannot be mistaken for ordinary punctuation or Latin letters.
constexpr std::array<wchar_t, 127> kUpperHalf437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x03B2, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x03BC, 0x03C4,  // 224 (225, 230 changed)
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x25CB, 0x25CF, 0x2219, 0x221A, 0x207F, 0x00B2, 0x25A0,          // 248..254 (248-250 changed)
};

// Windows-1252 for the byte values 128..159; 0 marks the five values it leaves undefined.
constexpr std::array<wchar_t, 32> kWin1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 136
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 152
};

// The marks of line ends and white space in the code-page and Windows-1252 views.
bool SpecialMark(wchar_t c, wchar_t& mark) {
  switch (c) {
    case L'\n':
      mark = 0x00AC;
      return true;
    case L'\r':
      mark = 0x00A4;
      return true;
    case 0x000C:
      mark = 0x00B6;
      return true;
    case L'\t':
      mark = 0x25CB;
      return true;
    default:
      return false;
  }
}

// The visual form of one character without the TAB mark (that one is the unit routine's).
wchar_t VisualChar(wchar_t c, bool ViewSpaces, bool Ascii, bool ViewTab) {
  if (ViewSpaces && c == L' ') return 0x00B7;
  if (ViewSpaces && c == 0x00A0) return 0x00A6;
  if (c <= 31 && (Ascii || ViewTab || c != L'\t')) return c == 26 ? wchar_t(0x25A0) : kControlGlyphs[c];
  if (Ascii && c >= 127) {
    if (c == 127) return 0x2302;
    if (c <= 254) return kUpperHalf437[c - 128];
    return c;
  }
  if (!Ascii && c >= 128 && c <= 159) return L' ';
  return c;
}

// White space for the marks: the C0 separators, space, NEL, no-break space, and above U+00FF
// the Unicode space, line and paragraph separators.
bool IsWhiteSpaceChar(wchar_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0) return true;
  if (c <= 0xFF) return false;
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The byte values 0..255 of a one-byte code page, each converted on its own so that the lead
// bytes of a double-byte page give their own stand-in instead of swallowing a neighbour.
std::array<wchar_t, 256> CodePageMap(int CodePage) {
  std::array<wchar_t, 256> map{};
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t out[4] = {};
    const int n = MultiByteToWideChar(static_cast<UINT>(CodePage), 0, &byte, 1, out, 4);
    map[b] = n >= 1 ? out[0] : static_cast<wchar_t>(b);
  }
  return map;
}


}  // namespace

void WSubstituteCodePageChars(std::wstring& S, bool ShowSpecial, int CodePage) {
  if (S.empty()) return;
  const std::array<wchar_t, 256> map = CodePageMap(CodePage);
  for (auto& c : S) {
    wchar_t mark;
    if (ShowSpecial && SpecialMark(c, mark)) {
      c = mark;
    } else if (c <= 31) {
      if (c == 0)
        c = CodePage != 0 ? kControlGlyphs[0] : L'.';
      else
        c = kControlGlyphs[c];  // 26 is "." in this view
    } else if (c >= 127 && c <= 255) {
      c = map[c];
    }
  }
}

void WSubstituteWin1252Chars(std::wstring& S, bool ShowSpecial) {
  for (auto& c : S) {
    wchar_t mark;
    if (ShowSpecial && SpecialMark(c, mark)) {
      c = mark;
    } else if (c <= 31 || c == 127) {
      c = L'.';
    } else if (c >= 128 && c <= 159) {
      c = kWin1252[c - 128] ? kWin1252[c - 128] : L'.';
    }
  }
}

void WSubstituteVisualChars(std::wstring& S, bool ViewSpaces, bool Ascii, bool ViewTab) {
  for (auto& c : S) {
    if (ViewTab && c == L'\t') {
      c = 0x00BB;
      continue;
    }
    c = VisualChar(c, ViewSpaces, Ascii, ViewTab);
  }
}

void TQvUniUtils::WSubstituteControlCharsB(std::wstring& s, int len, bool bViewSpaces, bool bAscii,
                                           bool bViewTab) {
  const int n = ClampLen(s, len);
  for (int i = 0; i < n; ++i) s[i] = VisualChar(s[i], bViewSpaces, bAscii, bViewTab);
}

void TQvUniUtils::WSubstituteWhiteSpace(std::wstring& s, int len, wchar_t cr) {
  const int n = ClampLen(s, len);
  for (int i = 0; i < n; ++i)
    if (s[i] != L'\t' && IsWhiteSpaceChar(s[i])) s[i] = cr;
}

void TQvUniUtils::WSubstituteCharsB(std::wstring& s, int len, wchar_t cs, wchar_t cr) {
  const int n = ClampLen(s, len);
  for (int i = 0; i < n; ++i)
    if (s[i] == cs) s[i] = cr;
}
