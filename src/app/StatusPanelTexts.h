#pragma once
// The texts of the main window's status bar panels, apart from the window: the caret position
// with the character under the caret, and the encoding with its Encoding menu entry.
#include <cstdint>
#include <string>

// What the editor reports after the caret instead of a character code.
constexpr int kNoCharacter = -1;
constexpr int kBreakCR = -13;
constexpr int kBreakLF = -10;
constexpr int kBreakCRLF = -20;

// How the character under the caret is shown.
struct TCharacterView {
  bool HexOrBinary = false;     // the hex view or a binary document
  bool Binary = false;          // a binary document
  bool HexTextAsAscii = false;  // the hex view shows its text column in the ANSI code page
  bool Ascii = false;           // the document is shown in the OEM (ASCII) view
  uint32_t CodePage = 0;        // the document's code page (for the OEM view's upper half)
};

// The character of Code as the status bar shows it (a surrogate pair for codes above U+FFFF;
// control characters as their pictographs).
std::wstring CharacterDisplayForm(uint32_t Code, const TCharacterView& View);
// The part after the position: " ¤ (CR)", " ¬ (LF)", " ¶ (CRLF)", " <char> ($HEX=dec)", or
// nothing for kNoCharacter and other negative codes.
std::wstring CharacterStatusText(int Code, const TCharacterView& View);
// "Ln <Line>, Col <Column>" followed by the character part.
std::wstring PositionStatusText(int Line, int Column, int Code, const TCharacterView& View);

// The checked entry of the Encoding menu.
enum class TEncodingEntry { emfAnsi, emfUTF8, emfUTF8wo, emfUTF16, emfUTF16wo, emfUTF16BE, emfUTF16BEwo };
// The encoding panel's text: the code page's display name, and for the Unicode forms without a
// byte-order mark WithoutBomText after a blank; Entry receives the Encoding menu's entry.
std::wstring EncodingStatusText(int CodePage, bool Bom, const std::wstring& WithoutBomText, TEncodingEntry& Entry);
