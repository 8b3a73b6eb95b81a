#pragma once
// Conversions the catalogue does in its own code rather than leave to the system:
//
// - The UTF-16 forms (1200, 1201). A conversion between UTF-16 forms cannot fail, yet the code-page
//   services of some systems have no table for them; here each code unit is written and read in
//   the byte order of the form, lone surrogates included, so nothing is lost either way.
// - GB18030 (54936), HZ (52936) and ISO-2022-KR (50225), for systems whose converter lacks them.
//   They are built on the system's own tables of code pages 936 (GBK) and 949 (Unified Hangul
//   Code): GB18030's two-byte codes are GBK's with the reassignments of the later editions of the
//   standard, its four-byte codes are algorithmic (ranges of the Basic Multilingual Plane, then
//   the supplementary planes in order); HZ and ISO-2022-KR carry the GB2312 and KS X 1001 parts
//   of those tables in 7-bit form between switching sequences.
//
// Decoding never fails: a byte sequence the form does not define gives U+FFFD (never more
// UTF-16 units than bytes, so a buffer of one unit per byte always suffices). Encoding writes
// '?' for a character the form cannot hold (a lone surrogate in GB18030, a character outside
// GB2312 in HZ or outside KS X 1001 in ISO-2022-KR). Each call starts in the initial state of a
// switching form and ends in it, so the output of separate calls can be joined; ISO-2022-KR
// output that switches to Korean begins with its designation.
#include <cstddef>
#include <string>

namespace codepage {

constexpr int cpKorean = 949;             // Unified Hangul Code, a superset of EUC-KR
constexpr int cpChineseSimplified = 936;  // GBK, a superset of GB2312
constexpr int cpEucKorean = 51949;        // read and written through 949 where the system lacks it
constexpr int cpGb2312 = 20936;           // read and written through 936 where the system lacks it
constexpr int cpGb18030 = 54936;
constexpr int cpHz = 52936;  // HZ-GB-2312
constexpr int cpIso2022Korean = 50225;

bool IsUtf16(int CodePage);
// Len bytes as UTF-16 units in the byte order of CodePage (1200 or 1201); an odd last byte is
// left out, as the loader does with UTF-16 files.
void Utf16ToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest);
// Count units as bytes in the byte order of CodePage (1200 or 1201).
void Utf16FromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest);

// Whether this code has a converter of its own for CodePage (54936, 52936 or 50225, when the
// system's table of the underlying code page is there to build it on).
bool HasOwnConverter(int CodePage);
// The own converters. False, with Dest empty, when there is no converter for CodePage or the
// input is empty.
bool OwnToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest);
bool OwnFromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest);

}  // namespace codepage
