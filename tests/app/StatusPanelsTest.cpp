// The status bar's panel texts: the caret position with the character under it, and the
// encoding with its menu entry.
#include <gtest/gtest.h>

#include "app/StatusPanelTexts.h"
#include "common/CharsetMap.h"

namespace {

// Two tables of cases call the text functions directly, with no window or document open. The first
// gives a line, a column, a character code and a view, and compares the whole returned string. The
// second fills CharsetMap, takes the expected names from it, and also checks the menu entry that
// comes back through the last argument.
TEST(StatusPanelTexts, PositionAndTheCharacterUnderTheCaret) {
  TCharacterView text;
  TCharacterView ascii;
  ascii.Ascii = true;
  ascii.CodePage = 437;
  TCharacterView hex;
  hex.HexOrBinary = true;
  // Copied from hex, so HexOrBinary stays set and Binary is added to it.
  TCharacterView binary = hex;
  binary.Binary = true;
  const struct {
    int Line, Column, Code;
    const TCharacterView* View;
    const wchar_t* Expected;
  } cases[] = {
      {1, 1, kNoCharacter, &text, L"Ln 1, Col 1"},
      {3, 7, -5, &text, L"Ln 3, Col 7"},  // other negative codes add nothing
      {2, 4, kBreakCR, &text, L"Ln 2, Col 4 \u00A4 (CR)"},
      {2, 4, kBreakLF, &text, L"Ln 2, Col 4 \u00AC (LF)"},
      {2, 4, kBreakCRLF, &text, L"Ln 2, Col 4 \u00B6 (CRLF)"},
      {1, 1, 'A', &text, L"Ln 1, Col 1 A ($41=65)"},
      {1, 1, 0, &text, L"Ln 1, Col 1 \u25AB ($0=0)"},
      {1, 1, 9, &text, L"Ln 1, Col 1 \u25CB ($9=9)"},  // a tab shows its pictograph
      {1, 1, 26, &text, L"Ln 1, Col 1 \u25A0 ($1A=26)"},
      {1, 1, 0x20AC, &text, L"Ln 1, Col 1 \u20AC ($20AC=8364)"},
      {1, 1, 0x1F600, &text, L"Ln 1, Col 1 \U0001F600 ($1F600=128512)"},  // one code, both halves shown
      {1, 1, 0xC4, &ascii, L"Ln 1, Col 1 \u2500 ($C4=196)"},             // the OEM view's upper half
      {1, 1, 0x80, &hex, L"Ln 1, Col 1 \u20AC ($80=128)"},               // the hex view reads Windows-1252
      {1, 1, 'z', &binary, L"Ln 1, Col 1 z ($7A=122)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Expected)));
    EXPECT_EQ(PositionStatusText(c.Line, c.Column, c.Code, *c.View), c.Expected);
  }
}

TEST(StatusPanelTexts, EncodingNamesAndTheCheckedMenuEntry) {
  CharsetMap::InitCharsetMap();
  const struct {
    int CodePage;
    bool Bom;
    // Kept apart from Bom because a missing BOM is named only for the Unicode pages: 65001 without
    // one gets the suffix, 1252 without one does not.
    bool Suffix;
    TEncodingEntry Entry;
  } cases[] = {
      {65001, true, false, TEncodingEntry::emfUTF8},      {65001, false, true, TEncodingEntry::emfUTF8wo},
      {1200, true, false, TEncodingEntry::emfUTF16},      {1200, false, true, TEncodingEntry::emfUTF16wo},
      {1201, true, false, TEncodingEntry::emfUTF16BE},    {1201, false, true, TEncodingEntry::emfUTF16BEwo},
      {1252, false, false, TEncodingEntry::emfAnsi},      {932, true, false, TEncodingEntry::emfAnsi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CodePage);
    SCOPED_TRACE(c.Bom);
    // Set anew for each row, so that the entry found for the row before cannot pass as this one's.
    TEncodingEntry entry = TEncodingEntry::emfAnsi;
    const std::wstring name = CharsetMap::CodePageToCharsetName(c.CodePage);
    // With an empty name the comparison below could match a text that names no encoding.
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(EncodingStatusText(c.CodePage, c.Bom, L"w/o BOM", entry), c.Suffix ? name + L" w/o BOM" : name);
    EXPECT_EQ(entry, c.Entry);
  }
}

}  // namespace
