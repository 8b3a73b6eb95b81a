// Searches, comparisons and case copies of the UTF-16 helper unit.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/QvUniUtils.h"
#include "common/QvUniUtils.Internal.h"
#include "platform/Win.h"

namespace {

using quniutils::CharLower1;
using quniutils::CharUpper1;
using quniutils::Length;

wchar_t AsciiUpper(wchar_t c) {
  return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c;
}
wchar_t AsciiLower(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
}

// Tries every start from first to last (1-based, inclusive); eq(c, j) tells whether the text
// character c matches pattern character j (0-based). The caller guarantees that every start up
// to last leaves room for n characters in s.
template <class Eq>
int ScanForward(const wchar_t* s, int first, int last, int n, Eq eq) {
  for (int i = first; i <= last; ++i) {
    const wchar_t* p = s + (i - 1);
    // Tests pattern character 0 before looking at n, so n must be at least 1; the callers turn
    // empty patterns away first. Most starts fail here and never reach the inner loop.
    if (!eq(p[0], 0)) continue;
    int j = 1;
    while (j < n && eq(p[j], j)) ++j;
    if (j == n) return i;
  }
  return 0;
}

// The same, from start `from` down to 1.
template <class Eq>
int ScanBackward(const wchar_t* s, int from, int lo, int n, Eq eq) {
  // A from below lo simply skips the loop and gives 0, so callers may pass a start that came out
  // as 0 or negative when the pattern is longer than the range. The first hit met is the rightmost
  // one.
  for (int i = from; i >= lo; --i) {
    const wchar_t* p = s + (i - 1);
    int j = 0;
    while (j < n && eq(p[j], j)) ++j;
    if (j == n) return i;
  }
  return 0;
}

// Upper and lower copies of a pattern, made once per search.
struct TCaseCopies {
  // Both copies keep the pattern's length, because the system mapping works in place, one
  // character for one. That is what lets the same index j serve Up and Lo.
  std::wstring Up, Lo;
  explicit TCaseCopies(const std::wstring& Pattern) : Up(WUpperCopy(Pattern)), Lo(WLowerCopy(Pattern)) {}
  // The text character itself is never mapped; it has to equal one of the two prepared forms. This
  // saves a system call per character read, but a third form that merely maps to the same letter
  // does not match.
  bool operator()(wchar_t c, int j) const { return c == Up[j] || c == Lo[j]; }
};

// Exact matcher for the scans. It keeps a reference to the pattern, so the string must outlive the
// search. The wildcard sits in the text: with Wildcards, pattern "abc" is found in "a?c", but
// pattern "a?c" is not found in "abc".
struct TExact {
  const std::wstring& Pattern;
  bool Wildcards;
  bool operator()(wchar_t c, int j) const { return c == Pattern[j] || (Wildcards && c == L'?'); }
};

// The last start of a string search: the match must cover no position beyond Limit (0 or
// below: the end) nor beyond the end.
int LastStart(int Limit, int End, int n) {
  // With n = 3 and End = 10, Limit 5 gives 3, as a match from 3 covers 3 to 5. Limit 20 gives 18,
  // which the next line cuts to 8. A pattern longer than the range gives 0 or less, and callers
  // must compare the result with their first start before scanning.
  int last = (Limit > 0 ? Limit : End) - n + 1;
  return std::min(last, End - n + 1);
}

// Checks shared by the two buffer cores for string patterns; false when nothing can be found.
bool BufferArgsValid(const std::wstring& SubStr, const std::wstring& S, int len, int Offset) {
  const int n = Length(SubStr);
  // A len beyond the real string is refused here, not cut as in the one-character cores. A
  // negative len fails too, since n is at least 1 once the empty pattern is excluded.
  if (Length(S) < len || SubStr.empty() || Offset < 0 || n > len) return false;
  // The sum is taken in 64 bits because an Offset near INT_MAX would overflow an int. With n = 3
  // and len = 10, Offset 8 still fits (8 + 3 - 1 = 10) and Offset 9 does not.
  return static_cast<int64_t>(Offset) + n - 1 <= len;
}

// The caller must have cut last to the string's length, because S[i - 1] is read unchecked. Only
// the lower end is corrected here, by raising Offset 0 to 1.
template <class Eq>
int CharScan(const std::wstring& S, int Offset, int last, Eq eq) {
  const int first = std::max(Offset, 1);
  for (int i = first; i <= last; ++i)
    if (eq(S[i - 1])) return i;
  return 0;
}

}  // namespace

// ---- Case copies -------------------------------------------------------------------------------

std::wstring WUpperCopy(const std::wstring& S) {
  std::wstring r = S;
  // The mapping rewrites the characters in place and cannot change their number, so a character
  // that would need two in upper case stays single.
  if (!r.empty()) CharUpperBuffW(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

std::wstring WLowerCopy(const std::wstring& S) {
  std::wstring r = S;
  if (!r.empty()) CharLowerBuffW(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

namespace {
// The Windows 9x family had no Unicode case mapping; there only ASCII letters are folded.
bool IsWin9x() {
  // GetVersion sets the top bit of its result on the 9x family and leaves it clear on the NT line.
  return (GetVersion() & 0x80000000u) != 0;
}
}  // namespace

// The ASCII fallback applies to this copy and its lower-case twin only; the case-insensitive
// searches call WUpperCopy and WLowerCopy directly on any system.
std::wstring TQvUniUtils::QvWideUppercase(const std::wstring& s) {
  if (!IsWin9x()) return WUpperCopy(s);
  std::wstring r = s;
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

std::wstring TQvUniUtils::QvWideLowercase(const std::wstring& s) {
  if (!IsWin9x()) return WLowerCopy(s);
  std::wstring r = s;
  for (auto& c : r) c = AsciiLower(c);
  return r;
}

// ---- Cores ---------------------------------------------------------------------------------------

int WPosExCore(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit, bool Wildcards) {
  if (SubStr.empty() || Offset < 0) return 0;
  const int n = Length(SubStr);
  const int first = Offset == 0 ? 1 : Offset;
  // For "abc" in "abcabc" from Offset 2, no Limit gives last = 4 and the match at 4 is found.
  // Limit 5 gives last = 3, so the result is 0, since that match would cover position 6.
  const int last = LastStart(Limit, Length(S), n);
  if (last < first) return 0;
  return ScanForward(S.data(), first, last, n, TExact{SubStr, Wildcards});
}

int WNCPosExCore(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit) {
  if (SubStr.empty() || Offset < 0) return 0;
  const int n = Length(SubStr);
  const int first = Offset == 0 ? 1 : Offset;
  const int last = LastStart(Limit, Length(S), n);
  // Leaves before the two case copies of the pattern are built, so a search that cannot succeed
  // costs no allocation.
  if (last < first) return 0;
  return ScanForward(S.data(), first, last, n, TCaseCopies(SubStr));
}

int WPosExBufferCore(const std::wstring& SubStr, const std::wstring& S, int len, int Offset, int Limit,
                     bool Wildcards) {
  if (!BufferArgsValid(SubStr, S, len, Offset)) return 0;
  const int n = Length(SubStr);
  const int first = Offset == 0 ? 1 : Offset;
  // len, not the string's length, is the end here, so leftover characters of the buffer behind len
  // can never be part of a match.
  const int last = LastStart(Limit, len, n);
  if (last < first) return 0;
  return ScanForward(S.data(), first, last, n, TExact{SubStr, Wildcards});
}

int WNCPosExBufferCore(const std::wstring& SubStr, const std::wstring& S, int len, int Offset, int Limit) {
  if (!BufferArgsValid(SubStr, S, len, Offset)) return 0;
  const int n = Length(SubStr);
  const int first = Offset == 0 ? 1 : Offset;
  const int last = LastStart(Limit, len, n);
  if (last < first) return 0;
  return ScanForward(S.data(), first, last, n, TCaseCopies(SubStr));
}

int WCharPosCore(wchar_t ch, const std::wstring& S, int Offset, int Limit) {
  if (Offset < 0) return 0;
  const int last = std::min(Limit > 0 ? Limit : Length(S), Length(S));
  // An empty string with Offset 0 passes this test with last = 0; CharScan then starts at 1 and
  // its loop does not run.
  if (last < Offset) return 0;
  return CharScan(S, Offset, last, [ch](wchar_t c) { return c == ch; });
}

int WNCCharPosCore(wchar_t ch, const std::wstring& S, int Offset, int Limit) {
  if (Offset < 0) return 0;
  const int last = std::min(Limit > 0 ? Limit : Length(S), Length(S));
  if (last < Offset) return 0;
  // The sought character is mapped once in each direction, and the scan then needs only two plain
  // comparisons per text character.
  const wchar_t up = CharUpper1(ch), lo = CharLower1(ch);
  return CharScan(S, Offset, last, [up, lo](wchar_t c) { return c == up || c == lo; });
}

// The one-character buffer cores search the first len characters but never past the string's
// real end: a len beyond it is cut to the string.
int WCharPosBufferCore(wchar_t ch, const std::wstring& S, int len, int Offset, int Limit) {
  if (Offset < 0) return 0;
  // len caps the range even when Limit is larger. A negative len makes last negative, which the
  // next test rejects because Offset is at least 0 by now.
  int last = std::min(Limit >= 1 ? Limit : len, len);
  if (last < Offset || Offset > Length(S)) return 0;
  // With 4 real characters, len 10 and Offset 2, positions 2 to 4 are searched. WPosExBufferCore
  // would give 0 for the same len.
  last = std::min(last, Length(S));
  return CharScan(S, Offset, last, [ch](wchar_t c) { return c == ch; });
}

int WNCCharPosBufferCore(wchar_t ch, const std::wstring& S, int len, int Offset, int Limit) {
  if (Offset < 0) return 0;
  int last = std::min(Limit > 0 ? Limit : len, len);
  if (last < Offset || Offset > Length(S)) return 0;
  last = std::min(last, Length(S));
  const wchar_t up = CharUpper1(ch), lo = CharLower1(ch);
  return CharScan(S, Offset, last, [up, lo](wchar_t c) { return c == up || c == lo; });
}

// ---- Shortcuts -------------------------------------------------------------------------------------

int WFindText(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit, bool IgnoreCase) {
  return IgnoreCase ? WNCPosExCore(SubStr, S, Offset, Limit) : WPosExCore(SubStr, S, Offset, Limit, false);
}

int WNCPos(const std::wstring& SubStr, const std::wstring& S, int Offset) {
  return WNCPosExCore(SubStr, S, Offset, 0);
}

int WNCCharPos(wchar_t ch, const std::wstring& S, int Offset) {
  return WNCCharPosCore(ch, S, Offset, 0);
}

int WPosWild(const std::wstring& SubStr, const std::wstring& S, int Offset, bool Wildcards) {
  return WPosExCore(SubStr, S, Offset, 0, Wildcards);
}

// Letters outside A to Z must match exactly here, whereas WNCPos folds them through the system
// mapping.
int NCPosExAscii(const std::wstring& SubStr, const std::wstring& S, int Offset) {
  return TQvUniUtils::NCPosEx(SubStr, S, Offset);
}

// ---- Backward searches -------------------------------------------------------------------------------

int WRPos(const std::wstring& SubStr, const std::wstring& S) {
  return WRPosEx(SubStr, S, Length(S), 0);
}

int WRPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset, int MinPos) {
  if (SubStr.empty() || Offset < 0) return 0;
  const int n = Length(SubStr);
  // Offset bounds where a match starts, not where it ends. For "abc" in "abcabc", Offset 6 is cut
  // to 4, the last start with room for the pattern, and gives 4; Offset 3 gives 1.
  const int i = std::min(Offset, Length(S) - n + 1);
  // MinPos bounds the start as well. A value outside the string is ignored and counts as 1.
  const int lo = (MinPos >= 1 && MinPos <= Length(S)) ? MinPos : 1;
  if (i < lo) return 0;
  return ScanBackward(S.data(), i, lo, n, TExact{SubStr, false});
}

int WNCRPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset, int Limit) {
  if (SubStr.empty() || Offset < 0) return 0;
  const int n = Length(SubStr);
  Offset = std::min(Offset, Length(S));
  if ((Limit > 0 ? Limit : Length(S)) < n) return 0;
  // Offset is the last position the match may cover, so the first start tried lies n - 1 before
  // it. For "abc" in "abcABC", Offset 6 starts at 4 and gives 4; Offset 5 starts at 3 and gives 1.
  return ScanBackward(S.data(), Offset - n + 1, 1, n, TCaseCopies(SubStr));
}

namespace {
// Backward buffer searches: the buffer must really hold len characters (else nothing is
// found), and an Offset beyond len counts as len.
template <class Eq>
int BufferBackward(const std::wstring& SubStr, const std::wstring& S, int len, int Offset, Eq eq) {
  const int n = Length(SubStr);
  if (SubStr.empty() || Offset < 0 || n > len || Length(S) < len) return 0;
  // Must follow the length test above: only when S really holds len characters does cutting Offset
  // to len keep the reads inside the string.
  Offset = std::min(Offset, len);
  return ScanBackward(S.data(), Offset - n + 1, 1, n, eq);
}
}  // namespace

int TQvUniUtils::WRPosExBuffer(const std::wstring& SubStr, const std::wstring& S, int len, int Offset) {
  return BufferBackward(SubStr, S, len, Offset, TExact{SubStr, false});
}

int TQvUniUtils::WNCRPosExBuffer(const std::wstring& SubStr, const std::wstring& S, int len, int Offset) {
  if (SubStr.empty()) return 0;
  return BufferBackward(SubStr, S, len, Offset, TCaseCopies(SubStr));
}

// ---- Entries of the class -----------------------------------------------------------------------------

int TQvUniUtils::WPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset, bool bWildcards) {
  return WPosExCore(SubStr, S, Offset, 0, bWildcards);
}

int TQvUniUtils::WPosEx(wchar_t ch, const std::wstring& S, int Offset, bool) {
  return WCharPosCore(ch, S, Offset, 0);
}

int TQvUniUtils::WPosExBuffer(const std::wstring& SubStr, const std::wstring& s, int len, int Offset,
                              bool bWildcards) {
  return WPosExBufferCore(SubStr, s, len, Offset, 0, bWildcards);
}

int TQvUniUtils::WPosExBuffer(wchar_t ch, const std::wstring& s, int len, int Offset, bool) {
  return WCharPosBufferCore(ch, s, len, Offset, 0);
}

int TQvUniUtils::WNCPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset) {
  return WNCPosExCore(SubStr, S, Offset, 0);
}

int TQvUniUtils::WNCPosEx(wchar_t ch, const std::wstring& S, int Offset) {
  return WNCCharPosCore(ch, S, Offset, 0);
}

int TQvUniUtils::WNCPosExBuffer(const std::wstring& SubStr, const std::wstring& S, int len, int Offset) {
  return WNCPosExBufferCore(SubStr, S, len, Offset, 0);
}

int TQvUniUtils::WNCPosExBuffer(wchar_t ch, const std::wstring& S, int len, int Offset) {
  return WNCCharPosBufferCore(ch, S, len, Offset, 0);
}

int TQvUniUtils::WTextPos(const std::wstring& sub, const std::wstring& s, int index, int max,
                          bool bLowerCase) {
  // bLowerCase set means that case is ignored; clear means an exact search without wildcards.
  return bLowerCase ? WNCPosExCore(sub, s, index, max) : WPosExCore(sub, s, index, max, false);
}

int TQvUniUtils::WTextPos(wchar_t ch, const std::wstring& s, int index, int max, bool bLowerCase) {
  return bLowerCase ? WNCCharPosCore(ch, s, index, max) : WCharPosCore(ch, s, index, max);
}

// The extra len stands before index, and only the number of arguments separates this form from the
// one without a buffer. Dropping one int from a call therefore selects the other search instead of
// failing to compile.
int TQvUniUtils::WTextPos(const std::wstring& sub, const std::wstring& s, int len, int index, int max,
                          bool bLowerCase) {
  return bLowerCase ? WNCPosExBufferCore(sub, s, len, index, max)
                    : WPosExBufferCore(sub, s, len, index, max, false);
}

int TQvUniUtils::WTextPos(wchar_t ch, const std::wstring& s, int len, int index, int max, bool bLowerCase) {
  return bLowerCase ? WNCCharPosBufferCore(ch, s, len, index, max)
                    : WCharPosBufferCore(ch, s, len, index, max);
}

int TQvUniUtils::NCPosEx(const std::wstring& SubStr, const std::wstring& S, int Offset) {
  if (SubStr.empty() || Offset < 0) return 0;
  const int n = Length(SubStr);
  const int first = Offset == 0 ? 1 : Offset;
  const int last = Length(S) - n + 1;
  if (last < first) return 0;
  // The folding is done in the program, without the system mapping, so the result does not depend
  // on the platform.
  std::wstring up = SubStr, lo = SubStr;
  for (auto& c : up) c = AsciiUpper(c);
  for (auto& c : lo) c = AsciiLower(c);
  return ScanForward(S.data(), first, last, n, [&](wchar_t c, int j) { return c == up[j] || c == lo[j]; });
}

int TQvUniUtils::WPosEx2(const std::wstring& SubStr, const std::wstring& S, int StartIndex) {
  if (StartIndex < 1) StartIndex = 1;
  if (SubStr.empty() || StartIndex > Length(S)) return 0;
  // find counts from 0, hence the shift by one in both directions: StartIndex 3 searches from
  // index 2, and a hit at index 4 is returned as 5.
  const size_t p = S.find(SubStr, static_cast<size_t>(StartIndex - 1));
  return p == std::wstring::npos ? 0 : static_cast<int>(p) + 1;
}

int TQvUniUtils::WCountStringsInString(const std::wstring& sub, const std::wstring& s) {
  if (sub.empty()) return 0;
  const int n = Length(sub);
  int count = 0;
  // Continues behind the whole match, so overlapping occurrences are not counted: "aa" occurs
  // twice in "aaaa" (at 1 and 3) and once in "aaa".
  for (int p = WPosEx(sub, s, 1, false); p > 0; p = WPosEx(sub, s, p + n, false)) ++count;
  return count;
}

int TQvUniUtils::WPosLFCR(const std::wstring& S, int Offset, int& len) {
  len = 0;
  if (Offset < 0 || Offset > Length(S)) return 0;
  for (int i = std::max(Offset, 1); i <= Length(S); ++i) {
    const wchar_t c = S[i - 1];
    if (c != L'\r' && c != L'\n') continue;
    // S[i] is the character after position i, since positions count from 1. In "ab", CR, LF, "cd"
    // a search from 1 gives 3 with len 2; from 4 it gives the LF alone, with len 1. Continuing at
    // result + len steps over the whole break.
    len = (c == L'\r' && i < Length(S) && S[i] == L'\n') ? 2 : 1;
    return i;
  }
  return 0;
}

// ---- Comparisons ---------------------------------------------------------------------------------

bool WCompareChars(const wchar_t* P1, const wchar_t* P2, int Count, bool CaseSensitive) {
  if (!P1 && !P2) return true;
  if (!P1 || !P2 || Count < 0) return false;
  // Zero characters do not stop this loop, unlike the one in QvWStrLComp, so both buffers must
  // hold Count characters unless a difference comes earlier.
  for (int k = 0; k < Count; ++k) {
    if (P1[k] == P2[k]) continue;
    if (CaseSensitive || CharLower1(P1[k]) != CharLower1(P2[k])) return false;
  }
  return true;
}

bool WCompareAt(const std::wstring& s1, const std::wstring& s2, int Start, int Len, bool CaseSensitive) {
  // The range Start..Start + Len - 1 must exist in both strings.
  if (Start < 1 || Len < 0) return false;
  // Computed in 64 bits so that a large Start plus Len cannot overflow. With Len 0 the end is
  // Start - 1, so Start may lie one past the text: Start 4 on two three-character strings compares
  // as equal.
  const int64_t end = static_cast<int64_t>(Start) + Len - 1;
  if (Length(s1) < end || Length(s2) < end) return false;
  std::wstring a = s1.substr(Start - 1, Len), b = s2.substr(Start - 1, Len);
  if (!CaseSensitive) {
    a = WLowerCopy(a);
    b = WLowerCopy(b);
  }
  return a == b;
}

bool TQvUniUtils::CompInStrings(const std::wstring& s1, const std::wstring& s2, int Index, int len,
                                bool bCase) {
  return WCompareAt(s1, s2, Index, len, bCase);
}

bool TQvUniUtils::QvWStrLComp(const wchar_t* P1, const wchar_t* P2, int Len, bool bCase) {
  if (!P1 && !P2) return true;
  if (!P1 || !P2 || Len < 0) return false;
  for (int k = 0; k < Len; ++k) {
    const wchar_t a = P1[k], b = P2[k];
    if (a == b) {
      if (a == 0) return true;  // both texts end here: reading on would leave the buffers
      continue;
    }
    // A terminator in only one text ends up here as a difference, because zero has no other case
    // form. The loop therefore never runs past the end of the shorter text.
    if (bCase || (b != CharLower1(a) && b != CharUpper1(a))) return false;
  }
  return true;
}

bool TQvUniUtils::QvWideStrComp(const std::wstring& s1, const std::wstring& s2) {
  // Two empty strings compare as different; callers that want them equal must test for that
  // themselves.
  return !s1.empty() && s1 == s2;
}

bool TQvUniUtils::QvWideLStrComp(const std::wstring& s1, const std::wstring& s2) {
  // Tests whether s2 begins with s1: "ab" against "abc" is true, "abc" against "ab" is false. An
  // empty s1 is not accepted as a prefix.
  return !s1.empty() && s2.size() >= s1.size() && s2.compare(0, s1.size(), s1) == 0;
}

int WIndexOfStr(const std::wstring& S, const std::vector<std::wstring>& Values) {
  for (size_t i = 0; i < Values.size(); ++i) {
    const std::wstring& v = Values[i];
    // No flags are given, so case counts, but the comparison is linguistic and strings of
    // different characters may be equal. A failed call returns 0, which is not CSTR_EQUAL, and the
    // entry is passed over.
    if (CompareStringW(LOCALE_USER_DEFAULT, 0, S.data(), Length(S), v.data(), Length(v)) == CSTR_EQUAL)
      return static_cast<int>(i);
  }
  return -1;
}
