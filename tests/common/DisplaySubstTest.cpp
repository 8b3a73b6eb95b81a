// Display substitutions: control glyphs, the IBM PC upper half, Windows-1252 and code-page
// views, white-space marks; all in place and never beyond the given length.
#include <gtest/gtest.h>

#include <string>

#include "common/QvUniUtils.h"
#include "platform/Win.h"

namespace {

using U = TQvUniUtils;

// The glyphs of the control characters 0..31 (26 differs per view and is checked apart).
const wchar_t kGlyphs[32] = {
    0x25AB, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x25CF, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x2584, 0x21A8, 0x2191, 0x2193, 0,      0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Converts one byte with the system's own table, so the expected values don't come from the code
// under test. The length of 1 means no terminator is written, and the zeroed buffer makes a failed
// conversion come back as NUL.
wchar_t FromCodePage(UINT cp, int byte) {
  const char b = static_cast<char>(byte);
  wchar_t out[2] = {};
  MultiByteToWideChar(cp, 0, &b, 1, out, 2);
  return out[0];
}

// Character c sits at index c, so the tests compare s[c] with the table directly. Appending one at
// a time keeps the NUL at index 0, where a plain literal would end.
std::wstring AllControls() {
  std::wstring s;
  for (int c = 0; c < 32; ++c) s += static_cast<wchar_t>(c);
  return s;
}

TEST(DisplaySubst, ControlGlyphTableInEachView) {
  std::wstring visual = AllControls(), buffer = AllControls(), cp = AllControls(), noCp = AllControls();
  // The two calls take different flags but must agree on all 32 characters. TAB is the delicate
  // one: the visual form gives 0x25CB for it through the ASCII view, the buffer form through its
  // tab flag.
  WSubstituteVisualChars(visual, false, true, false);
  U::WSubstituteControlCharsB(buffer, 32, false, false, true);
  WSubstituteCodePageChars(cp, false, 1252);
  WSubstituteCodePageChars(noCp, false, 0);
  for (int c = 0; c < 32; ++c) {
    SCOPED_TRACE(c);
    const wchar_t visualWant = c == 26 ? wchar_t(0x25A0) : kGlyphs[c];
    EXPECT_EQ(visual[c], visualWant);
    EXPECT_EQ(buffer[c], visualWant);
    const wchar_t cpWant = c == 26 ? L'.' : kGlyphs[c];
    EXPECT_EQ(cp[c], cpWant);
    // With code page 0 only NUL changes its result: a dot in place of 0x25AB.
    EXPECT_EQ(noCp[c], c == 0 ? L'.' : cpWant);
  }
}

TEST(DisplaySubst, AsciiViewUpperHalfIsCodePage437WithFiveChanges) {
  // The string starts at 127, so code c is at index c - 127; 225, for example, is at 98.
  std::wstring s;
  for (int c = 127; c <= 256; ++c) s += static_cast<wchar_t>(c);
  WSubstituteVisualChars(s, false, true, false);
  EXPECT_EQ(s[0], 0x2302);  // 127
  const struct {
    int code;
    wchar_t glyph;
  } changed[] = {{225, 0x03B2}, {230, 0x03BC}, {248, 0x25CB}, {249, 0x25CF}, {250, 0x2219}};
  for (int c = 128; c <= 254; ++c) {
    SCOPED_TRACE(c);
    wchar_t want = FromCodePage(437, c);
    // These five override the system's reading: 225 is sharp s (U+00DF) in code page 437, but the
    // view shows beta (U+03B2).
    for (const auto& ch : changed)
      if (ch.code == c) want = ch.glyph;
    EXPECT_EQ(s[c - 127], want);
  }
  // The loop stops at 254 because code page 437 reads 255 as a no-break space, while the view
  // keeps U+00FF.
  EXPECT_EQ(s[255 - 127], 0x00FF);  // 255 and above stay
  EXPECT_EQ(s[256 - 127], 0x0100);
}

TEST(DisplaySubst, Win1252View) {
  std::wstring s;
  for (int c = 0; c <= 0xFF; ++c) s += static_cast<wchar_t>(c);
  s += L'\u0100';
  WSubstituteWin1252Chars(s, false);
  for (int c = 0; c <= 0x100; ++c) {
    SCOPED_TRACE(c);
    wchar_t want = static_cast<wchar_t>(c);
    // The five codes from 129 to 157 have no character in 1252. The system would hand back a C1
    // control for them, so the dot is expected here before the conversion is asked.
    if (c <= 31 || c == 127 || c == 129 || c == 141 || c == 143 || c == 144 || c == 157)
      want = L'.';
    else if (c >= 128 && c <= 159)
      want = FromCodePage(1252, c);
    EXPECT_EQ(s[c], want);
  }
  EXPECT_EQ(s[0x80], 0x20AC);
  EXPECT_EQ(s[0x96], 0x2013);
  EXPECT_EQ(s[0x9F], 0x0178);
}

TEST(DisplaySubst, SpecialMarksInCodePageAndWin1252Views) {
  struct Case {
    wchar_t c;
    wchar_t special, cpPlain, winPlain;
  } cases[] = {
      {L'\n', 0x00AC, 0x25D9, L'.'}, {L'\r', 0x00A4, 0x266A, L'.'}, {0x0C, 0x00B6, 0x2640, L'.'},
      {L'\t', 0x25CB, 0x25CB, L'.'}, {L'a', L'a', L'a', L'a'},
  };
  // With marks on, both views must give the same glyph; with marks off, the code-page view falls
  // back to the control glyph and the 1252 view to a dot. The letter shows that ordinary text is
  // left alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.c));
    std::wstring a(1, c.c), b(1, c.c), d(1, c.c), e(1, c.c);
    WSubstituteCodePageChars(a, true, 1252);
    WSubstituteWin1252Chars(b, true);
    WSubstituteCodePageChars(d, false, 1252);
    WSubstituteWin1252Chars(e, false);
    EXPECT_EQ(a[0], c.special);
    EXPECT_EQ(b[0], c.special);
    EXPECT_EQ(d[0], c.cpPlain);
    EXPECT_EQ(e[0], c.winPlain);
  }
}

TEST(DisplaySubst, CodePageViewMapsTheUpperHalfThroughTheCodePage) {
  // Characters up to 255 are taken as bytes of the code page: U+00E9 is read as byte E9, which is
  // U+0439 in 1251.
  std::wstring s = L"\u00C0\u007F\u00E9\u0410z";
  WSubstituteCodePageChars(s, false, 1251);
  EXPECT_EQ(s[0], 0x0410);  // byte C0 in Cyrillic is capital A
  EXPECT_EQ(s[1], FromCodePage(1251, 0x7F));
  EXPECT_EQ(s[2], FromCodePage(1251, 0xE9));
  EXPECT_EQ(s[3], 0x0410);  // above 255: unchanged
  EXPECT_EQ(s[4], L'z');
  std::wstring empty;
  WSubstituteCodePageChars(empty, true, 1252);
  EXPECT_TRUE(empty.empty());
}

TEST(DisplaySubst, VisualFormsOfWhiteSpaceAndTabs) {
  struct Case {
    const char* what;
    wchar_t c;
    bool spaces, ascii, tab;
    wchar_t visual, buffer;
  } cases[] = {
      {"space shown", L' ', true, false, false, 0x00B7, 0x00B7},
      {"space hidden", L' ', false, false, false, L' ', L' '},
      {"no-break space", 0x00A0, true, false, false, 0x00A6, 0x00A6},
      {"tab shown", L'\t', false, false, true, 0x00BB, 0x25CB},
      {"tab hidden", L'\t', false, false, false, L'\t', L'\t'},
      {"tab in ascii view", L'\t', false, true, false, 0x25CB, 0x25CB},
      {"nul", 0, false, false, false, 0x25AB, 0x25AB},
      {"sub", 26, false, false, false, 0x25A0, 0x25A0},
      {"C1 without ascii", 0x0085, false, false, false, L' ', L' '},
      {"C1 in ascii view", 0x0085, false, true, false, 0x00E0, 0x00E0},
      {"a-acute in ascii view", 0x00E1, false, true, false, 0x03B2, 0x03B2},
      {"a-acute plain", 0x00E1, false, false, false, 0x00E1, 0x00E1},
      {"y-umlaut in ascii view", 0x00FF, false, true, false, 0x00FF, 0x00FF},
      {"DEL in ascii view", 0x007F, false, true, false, 0x2302, 0x2302},
      {"DEL plain", 0x007F, false, false, false, 0x007F, 0x007F},
  };
  // The string and buffer forms differ in one case only, the shown tab: 0x00BB against 0x25CB.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring v(1, c.c), b(1, c.c);
    WSubstituteVisualChars(v, c.spaces, c.ascii, c.tab);
    U::WSubstituteControlCharsB(b, 1, c.spaces, c.ascii, c.tab);
    EXPECT_EQ(v[0], c.visual);
    EXPECT_EQ(b[0], c.buffer);
  }
}

TEST(DisplaySubst, BufferFormsStopAtLen) {
  std::wstring s = L"\x01 \x02 ";
  // Length 2 covers U+0001 and the first space; the same kinds of character after them must stay.
  U::WSubstituteControlCharsB(s, 2, true, false, false);
  EXPECT_EQ(s, L"\u263A\u00B7\x02 ");
  s = L"\x01";
  U::WSubstituteControlCharsB(s, 50, false, false, false);  // len beyond the buffer
  EXPECT_EQ(s, L"\u263A");

  // Length 10 ends after U+2028 at index 9, so the ordinary space at index 10 survives.
  s = L"a\tb\u00A0c \u2003\u200B\u3000\u2028 x";
  U::WSubstituteWhiteSpace(s, 10, L'_');
  EXPECT_EQ(s, L"a\tb_c__\u200B__ x");  // TAB and the zero-width space stay; len ends early
  s = L" ";
  U::WSubstituteWhiteSpace(s, 0, L'_');
  EXPECT_EQ(s, L" ");
  U::WSubstituteWhiteSpace(s, 9, L'_');
  EXPECT_EQ(s, L"_");

  s = L"a.b.c";
  // Length 3 reaches the dot at index 1 but not the one at index 3, which the second call, with a
  // length past the end, then replaces.
  U::WSubstituteCharsB(s, 3, L'.', L'/');
  EXPECT_EQ(s, L"a/b.c");
  U::WSubstituteCharsB(s, 99, L'.', L'/');
  EXPECT_EQ(s, L"a/b/c");
}

}  // namespace
