// TCustomIniFile's typed operations and the locale forms of dates and times they use.
#include <cmath>
#include <cstdint>

#include "common/QvIniFiles.h"
#include "platform/Win.h"

namespace {

// ---- Dates: days since 1899-12-30, the fraction being the time of day --------------------------

constexpr int64_t kDaysTo18991230 = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30

// Civil date from a count of days since 0001-01-01 (proleptic Gregorian).
void DaysToCivil(int64_t days, int& y, int& m, int& d) {
  // Days since 0000-03-01, the start of a 400-year era.
  int64_t z = days + 306;
  // Integer division truncates toward zero, so a negative z is shifted down first to fall into the
  // era before it; otherwise doe would turn negative for days before 0000-03-01.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take the leap days out of doe (0 to 146096) so that dividing by 365 cannot
  // spill into the next year. For TDateTime 0, z is 693899, era 4, doe 109511 and yoe 299.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March, which puts the leap day at the end of the year; March to July and
  // August to December are 153 days each. In the same example doy 304 gives mp 9, so d is 304 -
  // 275 + 1 = 30 and m is 12.
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a March-based year, so they belong to the next civil year. The
  // example ends at 299 + 1600 = 1899.
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table is indexed without a check, so m must already be 1 to 12.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime& Value) {
  // The month range is tested before DaysInMonth uses m as an index. On failure Value keeps what
  // it held.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  const int64_t yy = y - 1;
  int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
  days += d - 1;
  // days counts from 0 at 0001-01-01 while the constant calls that date day 1, hence the + 1. For
  // 1900-01-01 days is 693595, which gives 2.
  Value = static_cast<double>(days - kDaysTo18991230 + 1);
  return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& Value) {
  // An hour of 24 and a second of 60 are refused, so the result stays below 1.
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
  // The fraction of a day: 13:30 is 48600000 ms of 86400000, or 0.5625.
  Value = (((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
  return true;
}

SYSTEMTIME ToSystemTime(TDateTime Value) {
  // Milliseconds rounded once, so 23:59:59.9995 carries into the next day instead of 24:00.
  const double dayPart = std::floor(Value);
  int64_t msOfDay = std::llround(std::fabs(Value - dayPart) * 86400000.0);
  int64_t day = static_cast<int64_t>(dayPart);
  if (msOfDay >= 86400000) {
    msOfDay -= 86400000;
    ++day;
  }
  int y = 1, m = 1, d = 1;
  // DaysToCivil wants 0 for 0001-01-01, so one is taken off; day 0 goes in as 693593.
  DaysToCivil(day + kDaysTo18991230 - 1, y, m, d);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(msOfDay / 3600000);
  st.wMinute = static_cast<WORD>(msOfDay / 60000 % 60);
  st.wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
  st.wMilliseconds = static_cast<WORD>(msOfDay % 1000);
  return st;
}

std::wstring LocaleString(LCTYPE Type) {
  wchar_t buf[128];
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, Type, buf, 128);
  // The reported length includes the closing NUL, which is cut off. A failed call reports 0 and
  // yields an empty string, which callers have to expect.
  return n > 0 ? std::wstring(buf, static_cast<size_t>(n - 1)) : std::wstring();
}

// The order of day, month and year in the user's short date format, as the letters 'd', 'M' and
// 'y'; text in quotes is skipped.
std::wstring DateOrder() {
  const std::wstring format = LocaleString(LOCALE_SSHORTDATE);
  std::wstring order;
  bool quoted = false;
  for (wchar_t c : format) {
    // The closing quote clears the flag and then falls through, which does no harm because it is
    // none of the three letters.
    if (c == L'\'') quoted = !quoted;
    if (quoted) continue;
    // Only the first letter of a run counts, so "dd.MM.yyyy" gives "dMy".
    if ((c == L'd' || c == L'M' || c == L'y') && order.find(c) == std::wstring::npos) order += c;
  }
  // TryParseDate indexes three letters, so a format that lacks one of them is replaced by month,
  // day, year.
  return order.size() == 3 ? order : L"Mdy";
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads digits at pos into n; false when there are none or too many.
bool ReadNumber(const std::wstring& S, size_t& pos, int& n, size_t maxDigits) {
  const size_t start = pos;
  n = 0;
  while (pos < S.size() && IsDigit(S[pos]) && pos - start < maxDigits) n = n * 10 + (S[pos++] - L'0');
  // A further digit after maxDigits makes the read fail instead of splitting the number: "12345"
  // with a limit of 4 is refused. pos has moved even then, so callers give up on false.
  return pos > start && !(pos < S.size() && IsDigit(S[pos]));
}

// Two-digit years fall in the hundred years around the current one.
int ExpandYear(int y, size_t digits) {
  // What counts is the digits typed, not the value: "0099" stays year 99, while "99" is expanded.
  if (digits > 2) return y;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int current = now.wYear;
  int full = current / 100 * 100 + y;
  // The window runs from current - 49 to current + 50, and the order of the two tests settles its
  // edge. With 2024 as the current year, 80 becomes 2080 and then 1980; 74 becomes 2074, then
  // 1974, and the next test brings it back to 2074.
  if (full > current + 49) full -= 100;
  if (full <= current - 50) full += 100;
  return full;
}

bool TryParseDate(const std::wstring& S, TDateTime& Value) {
  const std::wstring text = Trim(S);
  const std::wstring sep = LocaleString(LOCALE_SDATE);
  const std::wstring order = DateOrder();
  int parts[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  size_t pos = 0;
  int count = 0;
  while (count < 3) {
    const size_t start = pos;
    if (!ReadNumber(text, pos, parts[count], 4)) return false;
    // The length is kept because ExpandYear needs it, and the number alone no longer shows leading
    // zeros.
    digits[count] = pos - start;
    ++count;
    if (pos == text.size()) break;
    // Only the user's own date separator is accepted; another one makes the whole text fail.
    if (sep.empty() || text.compare(pos, sep.size(), sep) != 0) return false;
    pos += sep.size();
  }
  // The loop also consumes a separator after the third number, so with "." the text "31.12.2024."
  // passes, while "31.12." has already failed in ReadNumber.
  if (pos != text.size()) return false;
  int y = 0, m = 0, d = 0;
  if (count == 3) {
    for (int i = 0; i < 3; ++i) {
      if (order[static_cast<size_t>(i)] == L'y') y = ExpandYear(parts[i], digits[i]);
      if (order[static_cast<size_t>(i)] == L'M') m = parts[i];
      if (order[static_cast<size_t>(i)] == L'd') d = parts[i];
    }
  } else if (count == 2) {
    // Day and month in the format's order; the current year.
    SYSTEMTIME now;
    GetLocalTime(&now);
    y = now.wYear;
    const bool monthFirst = order.find(L'M') < order.find(L'd');
    m = monthFirst ? parts[0] : parts[1];
    d = monthFirst ? parts[1] : parts[0];
  } else {
    // One number alone is no date, which lets IniTryStrToDateTime go on to try it as a time.
    return false;
  }
  return TryEncodeDate(y, m, d, Value);
}

bool StartsWithNoCase(const std::wstring& S, size_t pos, const std::wstring& Word) {
  return !Word.empty() && pos + Word.size() <= S.size() &&
         AnsiSameText(S.substr(pos, Word.size()), Word);
}

// h[:mm[:ss[.zzz]]] with an optional AM or PM designator before or after it.
bool TryParseTime(const std::wstring& S, TDateTime& Value) {
  std::wstring text = Trim(S);
  const std::wstring am = LocaleString(LOCALE_S1159), pm = LocaleString(LOCALE_S2359);
  int half = 0;  // 1 AM, 2 PM
  auto takeDesignator = [&](bool atEnd) {
    for (const auto& [word, kind] : {std::pair{am, 1}, std::pair{pm, 2}, std::pair{std::wstring(L"AM"), 1},
                                     std::pair{std::wstring(L"PM"), 2}}) {
      // A locale may have no designators; an empty word would otherwise match at any place.
      if (word.empty() || word.size() > text.size()) continue;
      const size_t at = atEnd ? text.size() - word.size() : 0;
      if (StartsWithNoCase(text, at, word)) {
        // Trimming again removes the blank between number and designator, so "1:30 PM" leaves
        // "1:30" for ReadNumber.
        text = Trim(atEnd ? text.substr(0, at) : text.substr(word.size()));
        half = kind;
        return;
      }
    }
  };
  takeDesignator(true);
  // The front is searched only when the end held nothing, so at most one designator is removed; a
  // second one makes the parse fail later.
  if (half == 0) takeDesignator(false);
  const std::wstring sep = LocaleString(LOCALE_STIME).empty() ? L":" : LocaleString(LOCALE_STIME);
  int h = 0, n = 0, s = 0, ms = 0;
  size_t pos = 0;
  if (!ReadNumber(text, pos, h, 2)) return false;
  int* next[2] = {&n, &s};
  bool secondsRead = false;
  // The first pass reads minutes, the second seconds. Both may be missing, so "7" is 7:00, but a
  // separator without digits after it fails.
  for (int i = 0; i < 2 && pos < text.size() && text.compare(pos, sep.size(), sep) == 0; ++i) {
    pos += sep.size();
    if (!ReadNumber(text, pos, *next[i], 2)) return false;
    secondsRead = i == 1;
  }
  // Milliseconds follow the seconds only, so "1.5" is no time.
  if (pos < text.size() && text[pos] == GetDecimalSeparator() && secondsRead) {
    ++pos;
    const size_t start = pos;
    if (!ReadNumber(text, pos, ms, 3)) return false;
    // The digits are a decimal fraction, so short ones are scaled up: ".5" is 500 ms and ".05" is
    // 50 ms.
    for (size_t k = pos - start; k < 3; ++k) ms *= 10;
  }
  if (pos != text.size()) return false;
  if (half != 0) {
    if (h < 1 || h > 12) return false;
    // On the 12-hour clock 12 comes before 1: 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes
    // 13.
    h = (h % 12) + (half == 2 ? 12 : 0);
  }
  return TryEncodeTime(h, n, s, ms, Value);
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

// ---- Locale forms -----------------------------------------------------------------------------------

std::wstring IniDateToStr(TDateTime Value) {
  const SYSTEMTIME st = ToSystemTime(Value);
  wchar_t buf[128];
  const int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 128);
  // If formatting fails the result is empty, and WriteDate then stores an empty value.
  return n > 0 ? std::wstring(buf, static_cast<size_t>(n - 1)) : std::wstring();
}

std::wstring IniTimeToStr(TDateTime Value) {
  const SYSTEMTIME st = ToSystemTime(Value);
  wchar_t buf[128];
  // The locale's time format carries no milliseconds, so a time written as text reads back in
  // whole seconds.
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, 128);
  return n > 0 ? std::wstring(buf, static_cast<size_t>(n - 1)) : std::wstring();
}

std::wstring IniDateTimeToStr(TDateTime Value) {
  // A time of exactly midnight is left out, as the platform's date-and-time text does.
  const SYSTEMTIME st = ToSystemTime(Value);
  // Milliseconds count here although the text does not show them: half a second past midnight is
  // still written with its time.
  const bool midnight = st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0 && st.wMilliseconds == 0;
  return midnight ? IniDateToStr(Value) : IniDateToStr(Value) + L" " + IniTimeToStr(Value);
}

bool IniTryStrToDate(const std::wstring& S, TDateTime& Value) { return TryParseDate(S, Value); }

bool IniTryStrToTime(const std::wstring& S, TDateTime& Value) { return TryParseTime(S, Value); }

bool IniTryStrToDateTime(const std::wstring& S, TDateTime& Value) {
  const std::wstring text = Trim(S);
  const size_t blank = text.find(L' ');
  TDateTime date = 0, time = 0;
  if (blank == std::wstring::npos) {
    // The date is tried first. "12" fails as a date for having one number, then passes as the time
    // 12:00, giving 0.5.
    if (TryParseDate(text, date)) {
      Value = date;
      return true;
    }
    // A time alone is a time on day 0.
    if (!TryParseTime(text, time)) return false;
    Value = time;
    return true;
  }
  if (!TryParseDate(text.substr(0, blank), date)) {
    // "1:30 PM": a time alone that holds a blank.
    if (!TryParseTime(text, time)) return false;
    Value = time;
    return true;
  }
  // Once the first part is a date, the rest has to be a valid time; otherwise the whole text is
  // refused and Value stays as it was.
  if (!TryParseTime(text.substr(blank + 1), time)) return false;
  // Before day 0 the time of day counts away from zero, so it is subtracted.
  Value = date < 0 ? date - time : date + time;
  return true;
}

// ---- TCustomIniFile ------------------------------------------------------------------------------

int TCustomIniFile::ReadInteger(const std::wstring& Section, const std::wstring& Ident, int Default) {
  // A missing entry arrives as empty text and goes through the same conversion with Default.
  // "0x1F" is handed on as "$1F", the hexadecimal form StrToIntDef takes.
  std::wstring text = ReadString(Section, Ident, L"");
  // "0x" reads as hexadecimal only with digits after it; "0x" alone is not a number.
  if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text = L"$" + text.substr(2);
  return StrToIntDef(text, Default);
}

void TCustomIniFile::WriteInteger(const std::wstring& Section, const std::wstring& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const std::wstring& Section, const std::wstring& Ident, bool Default) {
  // Default travels through ReadInteger as 1 or 0, and a stored number other than 0 reads as true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::wstring& Section, const std::wstring& Ident, bool Value) {
  WriteString(Section, Ident, Value ? L"1" : L"0");
}

double TCustomIniFile::ReadFloat(const std::wstring& Section, const std::wstring& Name, double Default) {
  const std::wstring text = ReadString(Section, Name, L"");
  double value = 0;
  return !text.empty() && TryStrToFloat(text, value) ? value : Default;
}

void TCustomIniFile::WriteFloat(const std::wstring& Section, const std::wstring& Name, double Value) {
  WriteString(Section, Name, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const std::wstring& Section, const std::wstring& Name, TDateTime Default) {
  TDateTime value = 0;
  // A missing entry gives empty text, which ReadNumber refuses, so it ends in Default just as
  // malformed text does.
  return IniTryStrToDate(ReadString(Section, Name, L""), value) ? value : Default;
}

TDateTime TCustomIniFile::ReadDateTime(const std::wstring& Section, const std::wstring& Name,
                                       TDateTime Default) {
  TDateTime value = 0;
  return IniTryStrToDateTime(ReadString(Section, Name, L""), value) ? value : Default;
}

TDateTime TCustomIniFile::ReadTime(const std::wstring& Section, const std::wstring& Name, TDateTime Default) {
  TDateTime value = 0;
  return IniTryStrToTime(ReadString(Section, Name, L""), value) ? value : Default;
}

void TCustomIniFile::WriteDate(const std::wstring& Section, const std::wstring& Name, TDateTime Value) {
  // The text follows the user's regional settings at the time of writing. Read under others, it
  // may be refused or have day and month swapped.
  WriteString(Section, Name, IniDateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const std::wstring& Section, const std::wstring& Name, TDateTime Value) {
  WriteString(Section, Name, IniDateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const std::wstring& Section, const std::wstring& Name, TDateTime Value) {
  WriteString(Section, Name, IniTimeToStr(Value));
}

int TCustomIniFile::ReadBinaryStream(const std::wstring& Section, const std::wstring& Name, TStream& Value) {
  const std::wstring text = ReadString(Section, Name, L"");
  if (text.empty()) return 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  // Two digits make one byte; an odd digit at the end is ignored.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    // The first bad pair ends the decoding but keeps the bytes before it: "4A6G" yields the single
    // byte 4A.
    if (hi < 0 || lo < 0) break;
    bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  const int64_t start = Value.GetPosition();
  if (!bytes.empty()) Value.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // The result is the distance from the old position to the stream's end, which equals the bytes
  // stored only when the stream holds nothing beyond them.
  return static_cast<int>(Value.GetSize() - start);
}

void TCustomIniFile::WriteBinaryStream(const std::wstring& Section, const std::wstring& Name, TStream& Value) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring text;
  uint8_t buf[4096];
  for (;;) {
    // Reading starts at the stream's current position, so a caller who wants the whole content
    // rewinds first.
    const int64_t got = Value.Read(buf, sizeof buf);
    if (got <= 0) break;
    for (int64_t i = 0; i < got; ++i) {
      text += kHex[buf[i] >> 4];
      text += kHex[buf[i] & 15];
    }
  }
  WriteString(Section, Name, text);
}

void TCustomIniFile::ReadSections(const std::wstring& Prefix, TStrings& Strings) {
  TStringList all;
  ReadSections(all);
  std::vector<std::wstring> kept;
  for (int i = 0; i < all.GetCount(); ++i) {
    const std::wstring name = all.Get(i);
    // The length test comes first so that a name shorter than Prefix drops out. An empty Prefix
    // keeps all names.
    if (name.size() >= Prefix.size() && SameText(name.substr(0, Prefix.size()), Prefix)) kept.push_back(name);
  }
  IniFileSupport::FillStrings(Strings, kept);
}

bool TCustomIniFile::ValueExists(const std::wstring& Section, const std::wstring& Ident) {
  TStringList names;
  ReadSection(Section, names);
  for (int i = 0; i < names.GetCount(); ++i)
    if (AnsiSameText(names.Get(i), Ident)) return true;
  return false;
}

bool TCustomIniFile::SectionExists(const std::wstring& Section) {
  TStringList names;
  ReadSection(Section, names);
  // A section without names in it counts as not existing.
  return names.GetCount() > 0;
}
