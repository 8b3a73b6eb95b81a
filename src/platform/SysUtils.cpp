/*
 * Converts numbers, text, paths, error codes and dates for the runtime layer, as free functions
 * that keep no state of their own. The integer and float parsers each have one Try function that
 * does the work; the raising and defaulting forms only decide what a failure becomes. Text helpers
 * come in a plain form working on code units and an Ansi form that asks Windows, so the latter and
 * the float functions depend on the user's settings. Functions that pass text lengths to Windows
 * go through ToInt, which refuses sizes beyond int.
 */
#include "platform/SysUtils.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Exception.h"

// ---------------------------------------------------------------------------------------------
// Integer text

namespace {

// Reads integer text by the rules in the header into a value of Bits (32 or 64) bits; the
// result is sign-extended into Out. False for anything that is not such a number.
bool ParseInteger(const std::wstring& S, int Bits, int64_t& Out) {
  // Out is written only on success, which lets the Try functions leave the caller's value alone on
  // failure.
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == L' ') ++i;
  bool negative = false;
  if (i < n && (S[i] == L'+' || S[i] == L'-')) {
    negative = S[i] == L'-';
    ++i;
  }
  bool hex = false;
  if (i < n && S[i] == L'$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && S[i] == L'0' && (S[i + 1] == L'x' || S[i + 1] == L'X')) {
    // Needs a character after the zero, so a plain "0" stays decimal.
    hex = true;
    i += 2;
  }
  // Catches empty text, blanks only, a lone sign, and a "$" or "0x" with no digits behind it.
  if (i == n) return false;

  // Hexadecimal may fill the unsigned width; decimal may reach the magnitude of the most
  // negative value, checked against the sign below.
  const uint64_t limit = hex ? (Bits == 32 ? 0xFFFFFFFFull : ~0ull)
                             : (Bits == 32 ? 0x80000000ull : 0x8000000000000000ull);
  const unsigned base = hex ? 16 : 10;
  uint64_t magnitude = 0;
  for (; i < n; ++i) {
    const wchar_t c = S[i];
    unsigned digit;
    if (c >= L'0' && c <= L'9')
      digit = c - L'0';
    else if (hex && c >= L'a' && c <= L'f')
      digit = c - L'a' + 10;
    else if (hex && c >= L'A' && c <= L'F')
      digit = c - L'A' + 10;
    else
      return false;
    // Tests for overflow before multiplying, so magnitude never wraps. For 32-bit decimal the
    // limit is 2147483648: at the last digit of "2147483649" magnitude is 214748364 and
    // (2147483648 - 9) / 10 is 214748363, so the text is refused.
    if (magnitude > (limit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  // The limit itself is valid only with a minus: "-2147483648" passes and "2147483648" does not.
  if (!hex && !negative && magnitude == limit) return false;

  // Negated as unsigned, where wrapping is defined; negating the most negative value's magnitude
  // as signed would overflow.
  const uint64_t bits = negative ? 0 - magnitude : magnitude;
  // The step through int32_t is what extends the sign: "$FFFFFFFF" becomes 0xFFFFFFFF, then -1,
  // while "$7FFFFFFF" stays positive.
  Out = Bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(bits)))
                   : static_cast<int64_t>(bits);
  return true;
}

[[noreturn]] void RaiseIntegerError(const std::wstring& S) {
  throw EConvertError(Format(L"'{}' is not a valid integer value", S));
}

}  // namespace

bool TryStrToInt(const std::wstring& S, int& Value) {
  int64_t v;
  if (!ParseInteger(S, 32, v)) return false;
  // Loses nothing, since a 32-bit parse yields a value within int range.
  Value = static_cast<int>(v);
  return true;
}

int StrToInt(const std::wstring& S) {
  // Left unset, because it is read only after a successful parse; RaiseIntegerError does not
  // return.
  int v;
  if (!TryStrToInt(S, v)) RaiseIntegerError(S);
  return v;
}

int StrToIntDef(const std::wstring& S, int Default) {
  int v;
  return TryStrToInt(S, v) ? v : Default;
}

bool TryStrToInt64(const std::wstring& S, int64_t& Value) { return ParseInteger(S, 64, Value); }

int64_t StrToInt64(const std::wstring& S) {
  int64_t v;
  if (!TryStrToInt64(S, v)) RaiseIntegerError(S);
  return v;
}

int64_t StrToInt64Def(const std::wstring& S, int64_t Default) {
  int64_t v;
  return TryStrToInt64(S, v) ? v : Default;
}

std::wstring UIntToStr(uint64_t Value) { return std::to_wstring(Value); }
std::wstring SIntToStr(int64_t Value) { return std::to_wstring(Value); }

std::wstring UIntToHex(uint64_t Value, int Digits) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  // Takes four bits at a time from the low end and puts each digit in front. The test comes last
  // so that 0 still gives "0".
  do {
    out.insert(out.begin(), kHex[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  // 0x2F with Digits 4 becomes "002F". A smaller, zero or negative Digits leaves the text as it
  // is.
  if (Digits > static_cast<int>(out.size())) out.insert(0, Digits - out.size(), L'0');
  return out;
}

// ---------------------------------------------------------------------------------------------
// Floating-point text

wchar_t GetDecimalSeparator() {
  wchar_t buf[8] = {};
  // The returned count includes the terminator, so more than 1 means there is at least one
  // character. Only the first is used; a failed call falls back to a period.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1) return buf[0];
  return L'.';
}

bool TryStrToFloat(const std::wstring& S, double& Value) {
  const wchar_t sep = GetDecimalSeparator();
  size_t i = 0, n = S.size();
  while (i < n && S[i] == L' ') ++i;
  while (n > i && S[n - 1] == L' ') --n;
  // Checked here and handed on as plain ASCII with ".", so that neither the C locale nor the
  // parser's extras (hexadecimal, "inf", "nan") come into play.
  std::string ascii;
  if (i < n && (S[i] == L'+' || S[i] == L'-')) {
    // A plus is checked but not copied, because from_chars does not accept one in front of the
    // number.
    if (S[i] == L'-') ascii += '-';
    ++i;
  }
  int digits = 0;
  bool seenSep = false;
  for (; i < n; ++i) {
    const wchar_t c = S[i];
    if (c >= L'0' && c <= L'9') {
      ascii += static_cast<char>(c);
      // Counts digits on both sides of the separator, so ".5" and "5." are accepted but a lone
      // separator is not.
      ++digits;
    } else if (c == sep && !seenSep) {
      ascii += '.';
      seenSep = true;
    } else {
      // Not yet an error: this may be the exponent letter. Anything else is refused by the check
      // that the whole text was used, as is "1.5" when the user's separator is a comma.
      break;
    }
  }
  if (digits == 0) return false;
  if (i < n && (S[i] == L'E' || S[i] == L'e')) {
    ascii += 'e';
    ++i;
    // Here a plus may be copied, since from_chars accepts it in an exponent.
    if (i < n && (S[i] == L'+' || S[i] == L'-')) ascii += static_cast<char>(S[i++]);
    int expDigits = 0;
    for (; i < n && S[i] >= L'0' && S[i] <= L'9'; ++i, ++expDigits) ascii += static_cast<char>(S[i]);
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  // A number too large for a double, such as 1E400, is reported through ec and refused, not turned
  // into infinity.
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

double StrToFloat(const std::wstring& S) {
  double v;
  if (!TryStrToFloat(S, v)) throw EConvertError(Format(L"'{}' is not a valid floating point value", S));
  return v;
}

double StrToFloatDef(const std::wstring& S, double Default) {
  double v;
  return TryStrToFloat(S, v) ? v : Default;
}

std::wstring FloatToStr(double Value) {
  if (std::isnan(Value)) return L"NAN";
  if (std::isinf(Value)) return Value < 0 ? L"-INF" : L"INF";
  if (Value == 0) return L"0";  // also for -0
  // fmt writes a period here whatever the locale, so the separator is swapped in below. Fifteen
  // digits hide binary rounding: 0.1 + 0.2 gives "0.3".
  const std::string s = fmt::format("{:.15G}", Value);
  std::wstring out;
  const size_t e = s.find('E');
  // Without an exponent e is npos, and the minimum makes the loop cover the whole text.
  for (size_t i = 0; i < std::min(e, s.size()); ++i)
    out += s[i] == '.' ? GetDecimalSeparator() : static_cast<wchar_t>(s[i]);
  if (e != std::string::npos) {
    // "1E+20" and "1.5E-05" read "1E20" and "1.5E-5".
    out += L'E';
    // For "1.5E-05" the minus is kept and the zero skipped, leaving "5". The skipping stops before
    // the last digit, so the exponent cannot become empty.
    size_t i = e + 1;
    if (s[i] == '-') out += L'-';
    if (s[i] == '-' || s[i] == '+') ++i;
    while (i + 1 < s.size() && s[i] == '0') ++i;
    for (; i < s.size(); ++i) out += static_cast<wchar_t>(s[i]);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Trimming

std::wstring Trim(const std::wstring& S) {
  // The second loop stops at b, so text made only of blanks gives an empty range and not a
  // negative length.
  size_t b = 0, e = S.size();
  while (b < e && S[b] <= L' ') ++b;
  while (e > b && S[e - 1] <= L' ') --e;
  return S.substr(b, e - b);
}

std::wstring TrimLeft(const std::wstring& S) {
  size_t b = 0;
  while (b < S.size() && S[b] <= L' ') ++b;
  return S.substr(b);
}

std::wstring TrimRight(const std::wstring& S) {
  size_t e = S.size();
  while (e > 0 && S[e - 1] <= L' ') --e;
  return S.substr(0, e);
}

// ---------------------------------------------------------------------------------------------
// Case and comparison

namespace {
// Changes one unit into one unit and leaves anything outside a..z alone, so the result does not
// depend on the locale.
wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? c - 32 : c; }
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c + 32 : c; }

int ToInt(size_t n) {
  if (n > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw EConvertError(L"Text too long for the operation");
  return static_cast<int>(n);
}

// CompareStringW with the user's locale; 0 means the call failed.
int LocaleCompare(const std::wstring& S1, const std::wstring& S2, DWORD Flags) {
  // Lengths are passed explicitly, so the comparison does not rely on a terminator. Success gives
  // 1, 2 or 3 for less, equal or greater.
  return CompareStringW(LOCALE_USER_DEFAULT, Flags, S1.data(), ToInt(S1.size()), S2.data(),
                        ToInt(S2.size()));
}
}  // namespace

std::wstring UpperCase(const std::wstring& S) {
  std::wstring r = S;
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

std::wstring LowerCase(const std::wstring& S) {
  std::wstring r = S;
  for (auto& c : r) c = AsciiLower(c);
  return r;
}

int CompareStr(const std::wstring& S1, const std::wstring& S2) { return S1.compare(S2); }

int CompareText(const std::wstring& S1, const std::wstring& S2) {
  const size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    // Folding is to upper case, which decides where the characters between "Z" and "a" sort: "_"
    // (0x5F) comes after "a", which is compared as "A" (0x41).
    const int d = static_cast<int>(AsciiUpper(S1[i])) - static_cast<int>(AsciiUpper(S2[i]));
    if (d != 0) return d;
  }
  // With an equal common part the shorter text comes first, so "AB" sorts before "abc".
  return S1.size() < S2.size() ? -1 : (S1.size() > S2.size() ? 1 : 0);
}

bool SameStr(const std::wstring& S1, const std::wstring& S2) { return S1 == S2; }
bool SameText(const std::wstring& S1, const std::wstring& S2) {
  // Different lengths can never match under one-to-one folding, so they are settled without
  // comparing characters.
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

std::wstring AnsiUpperCase(const std::wstring& S) {
  std::wstring r = S;
  // Maps the copy in place by length; an empty text has nothing to convert.
  if (!r.empty()) CharUpperBuffW(r.data(), static_cast<DWORD>(ToInt(r.size())));
  return r;
}

std::wstring AnsiLowerCase(const std::wstring& S) {
  std::wstring r = S;
  if (!r.empty()) CharLowerBuffW(r.data(), static_cast<DWORD>(ToInt(r.size())));
  return r;
}

int AnsiCompareStr(const std::wstring& S1, const std::wstring& S2) {
  const int r = LocaleCompare(S1, S2, 0);
  // Subtracting CSTR_EQUAL (2) turns 1, 2, 3 into -1, 0, 1. When the call fails, the plain
  // comparison still gives an order.
  return r != 0 ? r - CSTR_EQUAL : CompareStr(S1, S2);
}

int AnsiCompareText(const std::wstring& S1, const std::wstring& S2) {
  const int r = LocaleCompare(S1, S2, NORM_IGNORECASE);
  return r != 0 ? r - CSTR_EQUAL : CompareText(S1, S2);
}

// Equal here means equal in the user's collation, which can hold for texts whose code units
// differ; use SameStr for an exact match.
bool AnsiSameStr(const std::wstring& S1, const std::wstring& S2) { return AnsiCompareStr(S1, S2) == 0; }
bool AnsiSameText(const std::wstring& S1, const std::wstring& S2) { return AnsiCompareText(S1, S2) == 0; }

// ---------------------------------------------------------------------------------------------
// Searching and replacing

int Pos(const std::wstring& SubStr, const std::wstring& S) { return PosEx(SubStr, S, 1); }

int PosEx(const std::wstring& SubStr, const std::wstring& S, int Offset) {
  // The Offset check also covers an empty S, since no Offset of 1 or more fits in it, and keeps
  // Offset - 1 from going negative.
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  const size_t p = S.find(SubStr, static_cast<size_t>(Offset - 1));
  // The position counts from the start of S, not from Offset: "l" in "hello" from Offset 4 gives
  // 4.
  return p == std::wstring::npos ? 0 : static_cast<int>(p) + 1;
}

std::wstring StringReplace(const std::wstring& S, const std::wstring& OldPattern,
                           const std::wstring& NewPattern, TReplaceFlags Flags) {
  if (OldPattern.empty()) return S;
  // Upper-casing keeps every UTF-16 unit in its place, so positions found in the folded copy
  // are positions in S.
  const bool ignoreCase = (Flags & rfIgnoreCase) != 0;
  const std::wstring hay = ignoreCase ? AnsiUpperCase(S) : std::wstring();
  const std::wstring pattern = ignoreCase ? AnsiUpperCase(OldPattern) : std::wstring();
  // References spare a copy of S when case matters. They may point at hay and pattern, which
  // therefore have to live until the search ends.
  const std::wstring& searchIn = ignoreCase ? hay : S;
  const std::wstring& searchFor = ignoreCase ? pattern : OldPattern;

  std::wstring out;
  size_t from = 0;
  for (;;) {
    const size_t p = searchIn.find(searchFor, from);
    if (p == std::wstring::npos) break;
    // Copied from S and not from the folded text, so the parts between matches keep their case.
    out.append(S, from, p - from);
    out += NewPattern;
    // Continues behind the match in the source, so inserted text is never searched again:
    // replacing every "a" by "aa" in "aba" ends with "aabaa".
    from = p + OldPattern.size();
    if (!(Flags & rfReplaceAll)) break;
  }
  // Adds what follows the last match, or the whole of S when nothing matched.
  out.append(S, from, std::wstring::npos);
  return out;
}

// ---------------------------------------------------------------------------------------------
// File names

namespace {
// Index of the last character of S found in Delims; npos when none.
size_t LastDelimiter(const wchar_t* Delims, const std::wstring& S) {
  return S.find_last_of(Delims);
}
}  // namespace

std::wstring ExtractFilePath(const std::wstring& FileName) {
  // "C:\a\b.txt" gives "C:\a\", and the drive-relative "C:b.txt" gives "C:".
  const size_t i = LastDelimiter(L"\\:", FileName);
  return i == std::wstring::npos ? std::wstring() : FileName.substr(0, i + 1);
}

std::wstring ExtractFileDir(const std::wstring& FileName) {
  size_t i = LastDelimiter(L"\\:", FileName);
  if (i == std::wstring::npos) return std::wstring();
  // "C:\a\b" gives "C:\a", but "C:\b" keeps its root "C:\" and "\b" keeps "\".
  if (i > 0 && FileName[i] == L'\\' && FileName[i - 1] != L'\\' && FileName[i - 1] != L':')
    return FileName.substr(0, i);
  // Reached for a root or a drive: the delimiter stays, since "C:" without its backslash would
  // mean the current directory of that drive.
  return FileName.substr(0, i + 1);
}

std::wstring ExtractFileName(const std::wstring& FileName) {
  const size_t i = LastDelimiter(L"\\:", FileName);
  return i == std::wstring::npos ? FileName : FileName.substr(i + 1);
}

std::wstring ExtractFileExt(const std::wstring& FileName) {
  // Searching for path delimiters as well keeps a dot in a folder name from counting: in
  // "C:\a.b\c" the last hit is the backslash, so there is no extension. "a.tar.gz" gives ".gz".
  const size_t i = LastDelimiter(L".\\:", FileName);
  return (i != std::wstring::npos && FileName[i] == L'.') ? FileName.substr(i) : std::wstring();
}

std::wstring ChangeFileExt(const std::wstring& FileName, const std::wstring& Extension) {
  size_t i = LastDelimiter(L".\\:", FileName);
  // Without an extension the new one goes at the end. Extension must bring its own dot, and an
  // empty one removes the old extension.
  if (i == std::wstring::npos || FileName[i] != L'.') i = FileName.size();
  return FileName.substr(0, i) + Extension;
}

std::wstring IncludeTrailingPathDelimiter(const std::wstring& S) {
  // An empty text also gets a backslash, and so turns into the root of the current drive.
  return (!S.empty() && S.back() == L'\\') ? S : S + L'\\';
}

std::wstring ExcludeTrailingPathDelimiter(const std::wstring& S) {
  // Removes one backslash at most, and does not spare a root: "C:\" becomes "C:".
  return (!S.empty() && S.back() == L'\\') ? S.substr(0, S.size() - 1) : S;
}

std::wstring ExpandFileName(const std::wstring& FileName) {
  if (FileName.empty()) return std::wstring();
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(FileName.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  // On success n is the length without the terminator and so below the buffer size; when the
  // buffer is too small it is the size needed, terminator included. That makes n the right size
  // for the second try.
  if (n >= buf.size()) {
    buf.assign(n, L'\0');
    n = GetFullPathNameW(FileName.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  }
  // The length is checked again because a relative name depends on the current directory, which
  // may have changed between the two calls.
  if (n == 0 || n >= buf.size()) return std::wstring();
  buf.resize(n);
  return buf;
}

// ---------------------------------------------------------------------------------------------
// UTF-8 and system messages

std::string UTF8Encode(std::wstring_view S) {
  // The conversion call rejects a length of 0, so empty text is answered here.
  if (S.empty()) return std::string();
  const int len = ToInt(S.size());
  // Asks for the size in bytes first, then fills a string of that size, without a terminator in
  // the count.
  const int n = WideCharToMultiByte(CP_UTF8, 0, S.data(), len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, S.data(), len, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring UTF8Decode(std::string_view S) {
  if (S.empty()) return std::wstring();
  const int len = ToInt(S.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, S.data(), len, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, S.data(), len, out.data(), n);
  return out;
}

std::wstring SysErrorMessage(DWORD ErrorCode) {
  wchar_t* buf = nullptr;
  // Windows allocates the buffer and stores its address in buf, hence the cast of a pointer to a
  // pointer. Ignoring inserts matters because no arguments are supplied for placeholders such as
  // %1 in system texts.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, ErrorCode, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring msg;
  // An unknown code leaves n at 0 and so gives an empty message.
  if (n != 0 && buf != nullptr) msg.assign(buf, n);
  // The buffer belongs to this function and is released once its text has been copied.
  if (buf != nullptr) LocalFree(buf);
  while (!msg.empty() && (msg.back() <= L' ' || msg.back() == L'.')) msg.pop_back();
  return msg;
}

// The code is fetched before anything else runs, because later system calls, including those that
// build the message, may overwrite it.
void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(DWORD ErrorCode) {
  // Code 0 means no error was recorded, so its system text would mislead.
  if (ErrorCode == 0) throw EOSError(L"A call to an OS function failed");
  throw EOSError(Format(L"System Error.  Code: {}.\r\n{}", ErrorCode, SysErrorMessage(ErrorCode)));
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {
// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  // Rounds down for negative years too, where plain division would round towards zero; yoe thus
  // stays within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March. The factor 153 / 5 reproduces the run of 31- and 30-day months: January is
  // month 10 and starts at (1530 + 2) / 5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 era is 4 and doe 135080, so 584388 +
  // 135080 - 719468 gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

TDateTime SystemTimeToDateTime(const SYSTEMTIME& Time) {
  // The difference of two day counts moves the zero point to 1899-12-30, so 1970-01-01 becomes
  // 25569.
  const double days =
      static_cast<double>(DaysFromCivil(Time.wYear, Time.wMonth, Time.wDay) - DaysFromCivil(1899, 12, 30));
  // Milliseconds since midnight over those in a day: 18:00 gives 0.75. For a date before the epoch
  // the fraction is subtracted, so 06:00 on 1899-12-29 is -1.25.
  const double fraction =
      (((Time.wHour * 60.0 + Time.wMinute) * 60.0 + Time.wSecond) * 1000.0 + Time.wMilliseconds) / 86400000.0;
  // Before the epoch the date part counts down while the time of day still counts up.
  return days >= 0 ? days + fraction : days - fraction;
}

TDateTime Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return SystemTimeToDateTime(st);
}
