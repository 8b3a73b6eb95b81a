#pragma once
// String, number, path, date and encoding helpers of the runtime layer. Text is UTF-16
// (std::wstring); positions documented as 1-based with 0 = "not found" stay so.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "platform/Win.h"

// ---------------------------------------------------------------------------------------------
// Integer and floating-point text
//
// Accepted integer text: optional blanks (U+0020) in front, an optional "+" or "-", then either
// decimal digits, or "$", "0x" or "0X" followed by hexadecimal digits. Nothing may follow the
// digits, not even blanks; an empty text is not a number. Decimal text must fit the signed
// range; hexadecimal text may use the full unsigned width and wraps into the signed type, so
// "$FFFFFFFF" reads as -1 (colours and flags are stored that way). Failures raise
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(const std::wstring& S);
int StrToIntDef(const std::wstring& S, int Default);
bool TryStrToInt(const std::wstring& S, int& Value);
int64_t StrToInt64(const std::wstring& S);
int64_t StrToInt64Def(const std::wstring& S, int64_t Default);
bool TryStrToInt64(const std::wstring& S, int64_t& Value);

std::wstring UIntToStr(uint64_t Value);
std::wstring SIntToStr(int64_t Value);
template <std::integral T>
std::wstring IntToStr(T Value) {
  if constexpr (std::is_signed_v<T>)
    return SIntToStr(static_cast<int64_t>(Value));
  else
    return UIntToStr(static_cast<uint64_t>(Value));
}

// Upper-case hexadecimal of the value's bit pattern at its own width (IntToHex(-1, 2) of an
// int is "FFFFFFFF"), padded with zeros to at least Digits; never cut.
std::wstring UIntToHex(uint64_t Value, int Digits);
template <std::integral T>
std::wstring IntToHex(T Value, int Digits) {
  return UIntToHex(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(Value)), Digits);
}

// Floating-point text uses the user's decimal separator: optional blanks around, optional sign,
// digits with at most one separator, optional exponent ("E" or "e", optional sign, digits).
// Failures raise EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const std::wstring& S);
double StrToFloatDef(const std::wstring& S, double Default);
bool TryStrToFloat(const std::wstring& S, double& Value);
// Fifteen significant digits, scientific form ("1E20", "1.5E-5") only for very large or small
// magnitudes; "NAN", "INF", "-INF" for the special values.
std::wstring FloatToStr(double Value);
wchar_t GetDecimalSeparator();

// ---------------------------------------------------------------------------------------------
// Trimming: every character at or below U+0020 counts as blank.
std::wstring Trim(const std::wstring& S);
std::wstring TrimLeft(const std::wstring& S);
std::wstring TrimRight(const std::wstring& S);

// ---------------------------------------------------------------------------------------------
// Case and comparison. The plain forms fold only A..Z and compare code units; the Ansi forms
// use the operating system's Unicode case mapping and the user's locale collation. Every
// comparison returns a value below 0, 0 or above 0.
std::wstring UpperCase(const std::wstring& S);
std::wstring LowerCase(const std::wstring& S);
int CompareStr(const std::wstring& S1, const std::wstring& S2);
int CompareText(const std::wstring& S1, const std::wstring& S2);
bool SameStr(const std::wstring& S1, const std::wstring& S2);
bool SameText(const std::wstring& S1, const std::wstring& S2);

std::wstring AnsiUpperCase(const std::wstring& S);
std::wstring AnsiLowerCase(const std::wstring& S);
int AnsiCompareStr(const std::wstring& S1, const std::wstring& S2);
int AnsiCompareText(const std::wstring& S1, const std::wstring& S2);
bool AnsiSameStr(const std::wstring& S1, const std::wstring& S2);
bool AnsiSameText(const std::wstring& S1, const std::wstring& S2);

// ---------------------------------------------------------------------------------------------
// Formatting with fmt's "{}" fields, checked at compile time:
//   Format(L"'{}' is not a valid integer value", S)
template <typename... T>
std::wstring Format(fmt::wformat_string<T...> Fmt, T&&... Args) {
  return fmt::format(Fmt, std::forward<T>(Args)...);
}

// ---------------------------------------------------------------------------------------------
// Searching and replacing. Pos and PosEx count from 1 and give 0 when not found (also for an
// empty SubStr, or an Offset outside 1..Length(S)).
int Pos(const std::wstring& SubStr, const std::wstring& S);
int PosEx(const std::wstring& SubStr, const std::wstring& S, int Offset = 1);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;  // a set of TReplaceFlag
// Replaces the first (or with rfReplaceAll every) occurrence of OldPattern; rfIgnoreCase matches
// through AnsiUpperCase. An empty OldPattern changes nothing.
std::wstring StringReplace(const std::wstring& S, const std::wstring& OldPattern,
                           const std::wstring& NewPattern, TReplaceFlags Flags);

// ---------------------------------------------------------------------------------------------
// File names. Delimiters are "\" and the drive colon, as on Windows; "/" is an ordinary character.
std::wstring ExtractFilePath(const std::wstring& FileName);  // up to and with the last "\" or ":"
std::wstring ExtractFileDir(const std::wstring& FileName);   // the same without a trailing "\" (kept for "C:\")
std::wstring ExtractFileName(const std::wstring& FileName);  // after the last "\" or ":"
std::wstring ExtractFileExt(const std::wstring& FileName);   // from the last "." of the name part, with it
std::wstring ChangeFileExt(const std::wstring& FileName, const std::wstring& Extension);
std::wstring IncludeTrailingPathDelimiter(const std::wstring& S);
std::wstring ExcludeTrailingPathDelimiter(const std::wstring& S);
std::wstring ExpandFileName(const std::wstring& FileName);  // full path; empty when it cannot be made

// ---------------------------------------------------------------------------------------------
// UTF-8 and system messages
std::string UTF8Encode(std::wstring_view S);
std::wstring UTF8Decode(std::string_view S);  // malformed sequences become U+FFFD

// The system's text for an error code, without the trailing line break and period.
std::wstring SysErrorMessage(DWORD ErrorCode);
// Raises EOSError "System Error.  Code: <n>.\r\n<message>" for GetLastError().
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(DWORD ErrorCode);

// ---------------------------------------------------------------------------------------------
// Dates: days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;
TDateTime SystemTimeToDateTime(const SYSTEMTIME& Time);
TDateTime Now();  // local time

// ---------------------------------------------------------------------------------------------
// Text encodings: UTF-16 LE/BE, UTF-8 and the 8-bit code pages of the system. The shared
// instances returned by the static functions live for the whole program; an encoding for any
// other code page is an ordinary value the caller keeps.
class TEncoding {
public:
  explicit TEncoding(uint32_t CodePage) : FCodePage(CodePage) {}

  static const TEncoding* UTF8();              // 65001, mark EF BB BF
  static const TEncoding* Unicode();           // 1200, UTF-16 little-endian, mark FF FE
  static const TEncoding* BigEndianUnicode();  // 1201, mark FE FF
  static const TEncoding* ANSI();              // the system ANSI code page, no mark
  static const TEncoding* Default() { return ANSI(); }

  // With Encoding null: a leading byte-order mark chooses UTF-8, UTF-16 LE or BE and Encoding
  // is set to it; without one Encoding becomes DefaultEncoding (ANSI when null). With Encoding
  // given, only that encoding's own mark is recognised. Returns the length of the mark found
  // (0 when none), i.e. where the text starts.
  static size_t GetBufferEncoding(const uint8_t* Bytes, size_t Count, const TEncoding*& Encoding,
                                  const TEncoding* DefaultEncoding = nullptr);

  // CP_ACP (0) for ANSI(); callers wanting the number ask GetACP().
  uint32_t GetCodePage() const { return FCodePage; }
  bool IsUnicode() const { return FCodePage == 1200 || FCodePage == 1201 || FCodePage == 65001; }
  std::vector<uint8_t> GetPreamble() const;
  // Characters that the code page cannot hold become its default character; an odd last byte
  // of UTF-16 input is dropped.
  std::vector<uint8_t> GetBytes(std::wstring_view S) const;
  std::wstring GetString(const uint8_t* Bytes, size_t Count) const;
  std::wstring GetString(const std::vector<uint8_t>& Bytes) const {
    return GetString(Bytes.data(), Bytes.size());
  }

private:
  uint32_t FCodePage;
};
