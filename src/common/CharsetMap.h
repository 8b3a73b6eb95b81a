#pragma once
// CharsetMap: the code-page catalogue of the line store, the editor and the main window.
// Lookups between display names, MIME charset names and code pages, the encoding list of the
// open and save dialogs, detection of the code page of raw bytes, and conversions between
// UTF-16 and code pages. The catalogue is MLang's list of valid code pages led by the rows
// "Auto Detect" and "Latin (3)", or the fixed table when MLang cannot serve; it is built on
// the first call of any routine and lives until the program ends.
//
// Code pages with a fixed meaning: 50001 asks for detection; 20127 US-ASCII; 1200 and 1201
// UTF-16 little- and big-endian; 65001 UTF-8; 0 the system's ANSI code page. Where a routine
// says so, 28591 is converted as 1252 and -1 (or 0) stands for DefaultCodePage.
//
// No lookup raises for an unknown name or code page; they return their documented defaults.
// Only building the catalogue can raise (EOleSysError when the system cannot create MLang).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/CodePageCatalog.h"
#include "common/CodePageDetect.h"

class TStrings;

namespace CharsetMap {

// Builds the catalogue; nothing when it is built already.
void InitCharsetMap();

// Unit state. DefaultCodePage: 20127 on NT 5 and later, else 0. DefaultAnsiCodePage: the ANSI
// code page of the user's default locale. The table is the fixed one (37 rows, the US ASCII
// rows holding DefaultCodePage); the list is the catalogue, empty until it is built.
int DefaultCodePage();
int DefaultAnsiCodePage();
const std::vector<TCharsetRec>& CharsetTable();
const std::vector<TCharsetRec>& CharsetList();
bool UseMultiLang();

// "us-ascii" (any case): DefaultCodePage. "windows-" plus a number (prefix in any case): that
// number, 1252 when the rest is no number. Otherwise the code page of the first row with that
// MIME name (ASCII case ignored); DefaultCodePage when none.
int MimeCharsetToCodePage(const std::wstring& Name);
// "Auto-Detect" (exactly): 50001. Otherwise the first row with that display name (ASCII case
// ignored); Default when none.
int CharsetNameToCodePage(const std::wstring& Name, int Default);
// The MIME name of the first row with the code page; empty when none.
std::wstring CodePageToMimeCharset(int CodePage);
// The display name of the first row with the code page; "Auto-Detect" when none.
std::wstring CodePageToCharsetName(int CodePage);

// The detected code page of the first min(Len, 8192) bytes; Default (0: GetACP) when nothing is
// detected. With candidates, List is refilled: first one entry per candidate, best first, made
// of its display name, "|", its share of the document in per cent, "#" and its confidence (-1
// when the detector gives none), then the encoding list of FillEncodingList (List, False)
// without the candidates' plain names. A candidate 20127 (pure ASCII) counts as Default.
// MLang's detector answers where the system implements it, the statistical one otherwise.
int DetectCodePage(const char* Data, size_t Len, TStrings& List, int Default);
int DetectCodePage(const std::string& Data, TStrings& List, int Default);
// Replaces the detectors for tests; null restores them. The detector is not owned. Returns the
// one set before.
codepage::TCodePageDetector* SetCodePageDetector(codepage::TCodePageDetector* Detector);

// S in the code page (-1: DefaultCodePage; 28591: 1252). An empty S gives an empty result.
// Raises EConvertError when the text cannot be converted to that code page at all; the caller
// then writes nothing rather than bytes of another encoding.
std::string WideStringToCodePage(const std::wstring& S, int CodePage);
// Len bytes of Src into Dest, which holds DestSize characters: the characters written; 0 when
// Len is 0, the conversion fails or its result does not fit. 28591 is read as 1252 while MLang
// serves. Bytes give at most one UTF-16 unit each, so DestSize = Len always suffices.
int CodePageToWideBuffer(int CodePage, const char* Src, int Len, wchar_t* Dest, int DestSize);
// Count UTF-16 units of Src into Dest, which holds DestSize bytes (28591: 1252): the bytes
// written; 0 when the conversion fails or its result does not fit. With Dest null the bytes
// needed are returned instead.
int WideBufferToCodePage(int CodePage, const wchar_t* Src, int Count, char* Dest, int DestSize);
// Len bytes of Src (-1: DefaultCodePage; 28591: 1252) as UTF-16 in Dest: True. No Src: False,
// Dest unchanged. When the conversion gives nothing, Dest receives the Len bytes read in the
// ANSI code page (never more than Len) and the result is False.
bool CodePageBufferToWideString(const char* Src, int Len, std::wstring& Dest, int CodePage);
// The byte string Data (0: DefaultCodePage; 28591: 1252) as UTF-16 in Dest: True. Empty Data:
// False, Dest unchanged. When the conversion gives nothing, Dest receives Data read in the ANSI
// code page and the result is False.
bool CodePageStringToWideString(const std::string& Data, std::wstring& Dest, uint16_t CodePage);

// Fills List with the catalogue's display names (consecutive repeats once), then moves to the
// top, from the top: the detect entry (only without WithBOM), the ANSI code page, UTF-8,
// UTF-16 little-endian, UTF-16 big-endian, each of the last three followed by its name plus
// " []" (the form without byte-order mark) when WithBOM. The list with WithBOM serves saving
// and holds no detect entry at all.
void FillEncodingList(TStrings& List, bool WithBOM);

// The locale's default ANSI code page; GetACP when it cannot be read.
int LocaleAnsiCodePage(uint32_t Locale);

}  // namespace CharsetMap
