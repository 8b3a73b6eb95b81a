#pragma once
// Code pages of one byte a character whose bytes below 0x80 are ASCII, as tables taken once
// from the system's own converter, so that a loader and a saver can turn their bytes into
// characters and back a word at a time without a call per line. The system keeps no state in
// these code pages, so a byte's character is the same alone as within any text. (Defined in
// CodePageConvert.cpp.)
#include <cstdint>

namespace codepage {

struct TByteTable {
  // What each byte is: its own code point (every byte below 0x80, and Latin-1 bytes of pages
  // that keep them), another character below U+0100, or a character above U+00FF (1252's
  // 0x80-0x9F, most high bytes of the Cyrillic, Greek and Central European pages).
  enum TKind : uint8_t { bkSame, bkLatin1, bkWide };
  wchar_t Char[256];
  TKind Kind[256];
  // The byte that encodes each code point below U+0100, where the system's encoder writes it
  // as exactly that byte (Encodes); other code points go through the encoder.
  uint8_t Byte[256];
  bool Encodes[256];
};

// The table of CodePage; null for a code page that is not of one byte a character, that the
// system lacks, or whose bytes below 0x80 are not ASCII (EBCDIC). Built on first use, kept
// for the program's life; safe to call from any thread.
const TByteTable* ByteTable(int CodePage);

}  // namespace codepage
