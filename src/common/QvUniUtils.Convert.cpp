// Conversions and tests of the UTF-16 helper unit: tabs and spaces, case, trimming, replacing,
// UTF-8 and one-byte tests, line counting, work buffers, edit distance and the regex hooks.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "common/QvUniUtils.h"
#include "common/QvUniUtils.Internal.h"
#include "platform/Win.h"

// Rewrites and measures UTF-16 text in two styles. Some functions return a new string and report
// through bChanged whether anything differed. The others work in place on a buffer whose text is
// its first len characters, with 1-based positions; they hand back the new length and may leave
// old characters behind it, so callers must go by that length and not by the string's size.
// Requests for a position or length outside the text are mostly clipped. The two regex variables
// defined here are shared by PosRegEx and RegExReplace, which do no matching of their own and need
// them assigned first.
TRegExMemoFindEvent QvRegExFindHook;
TRegExMemoReplaceEvent QvRegExReplaceHook;

namespace {

using quniutils::CharLower1;
using quniutils::CharUpper1;
using quniutils::ClampLen;
using quniutils::Length;


// Expands every TAB to the next multiple of TabSize (columns from 0); everything else, U+0000
// included, is copied as it is.
std::wstring ExpandTabs(const std::wstring& S, int TabSize, bool& bChanged, wchar_t Fill) {
  bChanged = false;
  if (S.empty() || TabSize < 1) return S;
  const size_t tabs = static_cast<size_t>(std::count(S.begin(), S.end(), L'\t'));
  if (tabs == 0) return S;
  std::wstring r;
  // An upper bound, since one tab yields at most TabSize characters.
  r.reserve(S.size() + static_cast<size_t>(TabSize) * tabs + 10);
  for (wchar_t c : S) {
    if (c != L'\t') {
      r.push_back(c);
      continue;
    }
    // The output length serves as the current column, so line breaks do not restart it. With
    // TabSize 4, the tab in "ab\tc" is met at column 2 and gives 4 - 2 % 4 = 2 fills; a tab
    // already on a stop gives a full 4.
    const size_t n = static_cast<size_t>(TabSize) - r.size() % static_cast<size_t>(TabSize);
    r.append(n, Fill);
    bChanged = true;
  }
  return r;
}

// U+FEFF is also the byte order mark, so a mark at the start of a text goes too.
bool IsZeroWidth(wchar_t c) {
  return c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF;
}

}  // namespace

// ---- Tabs and spaces -----------------------------------------------------------------------------

std::wstring TQvUniUtils::WConvertTabToSpace(const std::wstring& S, int TabSize, bool& bChanged,
                                             wchar_t SpaceChar) {
  return ExpandTabs(S, TabSize, bChanged, SpaceChar);
}

std::wstring WExpandTabs(const std::wstring& S, int TabSize, bool& bChanged, wchar_t FillChar) {
  return ExpandTabs(S, TabSize, bChanged, FillChar);
}

// Builds the expanded text in ST, then copies it back over S and returns its length. ST is scratch
// space that callers can pass again, as it grows but does not shrink here. With TabSize 4, "a\tb"
// has its tab filled from column 1 to 4 and returns 5.
int TQvUniUtils::WConvertTabToSpaceB(std::wstring& S, std::wstring& ST, int len, int TabSize, bool& bChanged,
                                     wchar_t SpaceChar) {
  bChanged = false;
  len = ClampLen(S, len);
  if (len == 0) return 0;
  if (TabSize < 1) return len;
  // The work buffer grows in steps of 200 characters beyond what the next write needs.
  auto ensure = [&ST](size_t need) {
    if (ST.size() < need) ST.resize(need + 200);
  };
  size_t k = 0;
  for (int i = 0; i < len; ++i) {
    const wchar_t c = S[i];
    if (c == L'\t') {
      const size_t n = static_cast<size_t>(TabSize) - k % static_cast<size_t>(TabSize);
      // One place more than the fill needs, so there is room for the closing NUL.
      ensure(k + n + 1);
      std::fill_n(ST.begin() + static_cast<std::ptrdiff_t>(k), n, SpaceChar);
      k += n;
      bChanged = true;
    } else {
      ensure(k + 2);
      ST[k++] = c;
    }
  }
  ensure(k + 1);
  ST[k] = 0;
  const int newLen = static_cast<int>(std::min<size_t>(k, INT_MAX));
  // Keeps S longer than the text it holds, with 200 characters to spare for later edits in place.
  if (newLen >= Length(S)) S.resize(static_cast<size_t>(newLen) + 200);
  std::copy_n(ST.begin(), newLen, S.begin());
  return newLen;
}

// Expands the tabs first, so that columns can be read straight from positions, then folds each run
// of spaces that reaches a tab stop into one tab. With bLeading only the spaces before the first
// other character are folded.
std::wstring TQvUniUtils::WConvertSpaceToTab(const std::wstring& S, int TabSize, bool bLeading,
                                             bool& bChanged) {
  bChanged = false;
  if (S.empty() || TabSize < 1) return S;
  bool expanded;
  const std::wstring T = ExpandTabs(S, TabSize, expanded, L' ');
  int size = Length(T);
  // An expanded tab would have filled at least TabSize columns, so such a short text holds no tab
  // and reaches no stop.
  if (size < TabSize) return S;
  if (bLeading) {
    size =
        static_cast<int>(std::find_if(T.begin(), T.end(), [](wchar_t c) { return c != L' '; }) - T.begin());
    // Gives back S and not T, so that tabs further along stay tabs.
    if (size == 0) return S;
  }
  std::wstring r;
  r.reserve(T.size());
  int p = 1;
  while (p <= size) {
    if (T[p - 1] != L' ') {
      r.push_back(T[p - 1]);
      ++p;
      continue;
    }
    const int n = TabSize - (p - 1) % TabSize;  // distance to the next tab stop
    // A single space just before a stop (n = 1) stays a space. With TabSize 4, "a", three spaces
    // and "b" has p = 2 and n = 3; all three are blank, so one tab is written and p moves to 5.
    // The sum is taken in 64 bits so that a huge TabSize cannot overflow it.
    bool run = n > 1 && static_cast<int64_t>(p) + n - 1 <= size;
    for (int k = 1; run && k < n; ++k) run = T[p - 1 + k] == L' ';
    if (run) {
      r.push_back(L'\t');
      p += n;
      bChanged = true;
    } else {
      r.push_back(L' ');
      ++p;
    }
  }
  // The rest, U+0000 included, is kept: a row holding NUL must not lose its tail.
  r.append(T, static_cast<size_t>(size), std::wstring::npos);
  // Expanding and folding back can reproduce the input, as with "\tx", and that must not count as
  // a change.
  if (bChanged && QvWideStrComp(r, S)) bChanged = false;
  return r;
}

int TQvUniUtils::WCalcTabs(const std::wstring& s) {
  return static_cast<int>(std::count(s.begin(), s.end(), L'\t'));
}

// ---- Case ------------------------------------------------------------------------------------------

std::wstring TQvUniUtils::QvWideInvertCase(const std::wstring& s) {
  std::wstring r = s;
  for (auto& c : r) c = IsCharUpperW(c) ? CharLower1(c) : CharUpper1(c);
  return r;
}

namespace {
bool IsLetter(wchar_t c) {
  return IsCharAlphaW(c) != FALSE;
}
bool IsUpper(wchar_t c) {
  return IsCharUpperW(c) != FALSE;
}
bool IsLower(wchar_t c) {
  return IsCharLowerW(c) != FALSE;
}
wchar_t ToUpper(wchar_t c) {
  // CharUpperW takes a single character in place of a pointer when the upper bits are zero, and
  // returns the result the same way; hence the casts through an integer of pointer size.
  return static_cast<wchar_t>(
      reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}
wchar_t ToLower(wchar_t c) {
  return static_cast<wchar_t>(
      reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}
}  // namespace

// Walks both texts side by side and gives each replacement letter the case of the found letter
// opposite, changing sReplace in place. Upper remembers the last case seen, for letters without a
// partner. Found "Foo" turns "barrel" into "Barrel": B, a and r are paired, and the rest follows
// the lower case of the last "o".
void TQvUniUtils::MatchCase(const std::wstring& sFind, std::wstring& sReplace) {
  size_t i = 0, j = 0;
  bool Upper = false;
  while (i < sFind.size() && j < sReplace.size()) {
    const wchar_t f = sFind[i];
    wchar_t& r = sReplace[j];
    const bool fLetter = IsLetter(f), rLetter = IsLetter(r);
    if (!rLetter && fLetter) {
      ++i;  // a found letter without a counterpart is passed over
    } else if (rLetter && !fLetter) {
      // A letter facing a digit or sign takes the remembered case and waits for no partner, so
      // only j moves on.
      r = Upper ? ToUpper(r) : ToLower(r);
      ++j;
    } else {
      if (IsUpper(f) && IsLower(r)) {
        r = ToUpper(r);
        Upper = true;
      } else if (IsLower(f) && IsUpper(r)) {
        r = ToLower(r);
        Upper = false;
      } else {
        // Cases that already agree land here, and so do two non-letters, which set the memory back
        // to lower case.
        Upper = IsUpper(f);
      }
      ++i;
      ++j;
    }
  }
  // Found text left over means the replacement is used up, so nothing remains to change.
  if (i < sFind.size()) return;
  // Stops at the first non-letter, so later words keep their own case: found "FOO" turns "bar baz"
  // into "BAR baz".
  for (; j < sReplace.size() && IsLetter(sReplace[j]); ++j)
    sReplace[j] = Upper ? ToUpper(sReplace[j]) : ToLower(sReplace[j]);
}

// ---- Trimming, cleaning and replacing ----------------------------------------------------------------

std::wstring TQvUniUtils::WRemoveTrailing(const std::wstring& s, bool& bChanged) {
  // Everything below 0x21 counts as blank, so line ends, tabs, control characters and U+0000 at
  // the end go as well as spaces.
  size_t n = s.size();
  while (n > 0 && (s[n - 1] < 0x21 || s[n - 1] == 0xA0)) --n;
  bChanged = n != s.size();
  return s.substr(0, n);
}

std::wstring TQvUniUtils::WRemoveZeroWidthSpaces(const std::wstring& S, bool& bChanged) {
  // Every other character, U+0000 included, is kept.
  std::wstring r;
  r.reserve(S.size());
  for (wchar_t c : S)
    if (!IsZeroWidth(c)) r.push_back(c);
  // Characters are only dropped, so comparing sizes is enough.
  bChanged = r.size() != S.size();
  return r;
}

// Changes len but does not resize S. For "  ab " with len 5 the text found is places 2 to 3, so S
// becomes "abab " and len 2. A text of blanks gives len 0 and is left as it was.
void TQvUniUtils::WideTrimBuffer(std::wstring& S, int& len) {
  auto blank = [](wchar_t c) { return c == L'\t' || c == L' ' || c == 0xA0; };
  int last = ClampLen(S, len);
  int first = 0;
  while (first < last && blank(S[first])) ++first;
  while (last > first && blank(S[last - 1])) --last;
  len = last - first;
  if (first > 0 && len > 0) std::copy(S.begin() + first, S.begin() + last, S.begin());
}

std::wstring TQvUniUtils::WStringReplace(const std::wstring& S, const std::wstring& Search,
                                         const std::wstring& Replace, TReplaceFlags Flags) {
  // An empty Search must be stopped here: it would match at each place without moving i on.
  if (S.empty() || Search.empty() || S.size() < Search.size()) return S;
  const bool all = (Flags & rfReplaceAll) != 0;
  const bool noCase = (Flags & rfIgnoreCase) != 0;
  // Without case, a character matches when it equals either the upper or the lower form of its
  // counterpart, so S itself need not be converted.
  const std::wstring up = noCase ? WUpperCopy(Search) : Search;
  const std::wstring lo = noCase ? WLowerCopy(Search) : Search;
  const size_t n = Search.size();
  auto matchAt = [&](size_t i) {
    for (size_t j = 0; j < n; ++j)
      if (S[i + j] != up[j] && S[i + j] != lo[j]) return false;
    return true;
  };
  std::wstring r;
  // Room for the worst case when Replace is longer than Search: as many matches as fit, plus one
  // for the remainder.
  r.reserve(Replace.size() > n ? Replace.size() * (S.size() / n + 1) : S.size());
  size_t i = 0;
  bool replaced = false;
  while (i < S.size()) {
    // Matches are sought in S and not in the result, so inserted text is not searched again and
    // replacing "a" by "aa" ends. The length test comes first because matchAt reads n characters
    // without checking.
    if ((all || !replaced) && i + n <= S.size() && matchAt(i)) {
      r += Replace;
      i += n;
      replaced = true;
    } else {
      r.push_back(S[i++]);  // U+0000 is ordinary text here
    }
  }
  return r;
}

void WReplaceChar(std::wstring& S, wchar_t OldChar, wchar_t NewChar) {
  std::replace(S.begin(), S.end(), OldChar, NewChar);
}

void WReplaceLeadingChar(std::wstring& S, wchar_t OldChar, wchar_t NewChar) {
  for (auto& c : S) {
    if (c != OldChar) break;
    c = NewChar;
  }
}

// ---- UTF-8 tests ------------------------------------------------------------------------------------

bool IsUTF8String(const std::string& S, bool& IsAscii) {
  const auto* b = reinterpret_cast<const uint8_t*>(S.data());
  const size_t total = S.size();
  // Caps the cost on large texts; a fault that starts after this window goes unnoticed.
  const size_t n = std::min<size_t>(total, 50000);
  if (n <= 1) return false;
  // First a cheap count: good is a continuation byte (80 to BF) straight after a lead byte, bad is
  // one straight after an ASCII byte. Further bytes of a longer sequence count as neither.
  size_t good = 0, bad = 0;
  bool high = false;
  for (size_t i = 1; i < n; ++i) {
    if (b[i] >= 0x80) high = true;
    if ((b[i] & 0xC0) != 0x80) continue;
    if ((b[i - 1] & 0xC0) == 0xC0)
      ++good;
    else if (b[i - 1] < 0x80)
      ++bad;
  }
  IsAscii = good == bad && !high;
  // Plain ASCII gives 0 against 0 and so returns false; callers tell it apart by IsAscii.
  if (good <= bad) return false;
  // Sequences start within the inspected window; the further bytes of the last one may lie
  // beyond it, so a valid sequence cut by the window is still read whole from the text.
  size_t i = 0;
  // The strict pass: each lead byte must be followed by the number of continuation bytes its top
  // bits announce. E2 82 AC passes with more = 2. Only the bit patterns are tested, so overlong
  // forms and the old five- and six-byte sequences are accepted.
  while (i < n) {
    const uint8_t c = b[i++];
    if (c < 0x80) continue;
    int more;
    if ((c & 0xC0) == 0x80)
      return false;
    else if ((c & 0xE0) == 0xC0)
      more = 1;
    else if ((c & 0xF0) == 0xE0)
      more = 2;
    else if ((c & 0xF8) == 0xF0)
      more = 3;
    else if ((c & 0xFC) == 0xF8)
      more = 4;
    else if ((c & 0xFE) == 0xFC)
      more = 5;
    else
      return false;  // FE, FF
    for (; more > 0; --more, ++i)
      if (i >= total || (b[i] & 0xC0) != 0x80) return false;
  }
  return true;
}

bool TQvUniUtils::FileMayBeUTF8(const std::wstring& FileName) {
  // Sharing for writing lets the test work on a file that another program holds open for writing.
  HANDLE h = CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Pairs are looked at within blocks of 128 bytes; the read size is a multiple of the block.
  std::vector<uint8_t> buf(128 * 512);
  int64_t a = 0, bcount = 0;
  DWORD got = 0;
  while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0) {
    // A pair split across two blocks is not counted, because k starts one past the block's first
    // byte.
    for (DWORD start = 0; start < got; start += 128) {
      const DWORD end = std::min<DWORD>(start + 128, got);
      for (DWORD k = start + 1; k < end; ++k) {
        if (buf[k] < 0x80 || buf[k] > 0xBF) continue;
        if (buf[k - 1] >= 0xC0)
          ++a;
        else if (buf[k - 1] < 0x80)
          ++bcount;
      }
    }
    if (got % 128 != 0) break;  // a short read ends the file
  }
  CloseHandle(h);
  // A tie counts as yes, so an empty or plain ASCII file gives true, unlike IsUTF8String.
  return a >= bcount;
}

// ---- One-byte tests and counting ---------------------------------------------------------------------

bool TQvUniUtils::IsAnsi(const std::wstring& w, int len) {
  const int n = ClampLen(w, len);
  return std::all_of(w.begin(), w.begin() + n, [](wchar_t c) { return c <= 0xFF; });
}

// Stricter than IsAnsi: control characters, tabs included, fail here. Both give true for an empty
// range.
bool TQvUniUtils::IsBufferAnsi(const std::wstring& w, int len) {
  const int n = ClampLen(w, len);
  return std::all_of(w.begin(), w.begin() + n, [](wchar_t c) { return c >= 0x20 && c <= 0xFF; });
}

bool TQvUniUtils::IsStringAnsi(const std::wstring& w) {
  return IsBufferAnsi(w, Length(w));
}

// x1 and x2 are 1-based and inclusive, and are clipped to the text; a range that ends up empty
// gives true. For "a\tb" with 3 to 9 only "b" is tested.
bool TQvUniUtils::IsBufferAnsiBetween(const std::wstring& w, int len, int x1, int x2) {
  const int last = std::min(x2, ClampLen(w, len));
  for (int x = std::max(x1, 1); x <= last; ++x) {
    const wchar_t c = w[x - 1];
    if (c > 0xFF || c == L'\t') return false;
  }
  return true;
}

bool TQvUniUtils::IsStringAnsiBetween(const std::wstring& w, int x1, int x2) {
  return IsBufferAnsiBetween(w, Length(w), x1, x2);
}

// One matching character is enough, and space and tab match too, so a text of blanks gives true
// and an empty one false.
bool TQvUniUtils::IsAlphaNumeric(const std::wstring& w) {
  return std::any_of(w.begin(), w.end(), [](wchar_t c) {
    return c == L'\t' || c == L' ' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') ||
           (c >= L'A' && c <= L'Z');
  });
}

int TQvUniUtils::WCalcLines(const std::wstring& s) {
  // Counts line ends plus one, so an empty text is one line and "a\r\n" is two.
  int lines = 1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\r') {
      ++lines;
      // Skips the LF of a CR LF pair so that it counts as one line end.
      if (i + 1 < s.size() && s[i + 1] == L'\n') ++i;
    } else if (s[i] == L'\n') {
      ++lines;
    }
  }
  return lines;
}

// ---- Work buffers and copies ----------------------------------------------------------------------------

void MoveWideChars(const wchar_t* Source, wchar_t* Dest, int Count) {
  // memmove, because source and target may overlap; a character takes two bytes on Windows.
  if (Count > 0 && Source && Dest) std::memmove(Dest, Source, static_cast<size_t>(Count) * 2);
}

void TQvUniUtils::WMove(const wchar_t* Source, wchar_t* Dest, int Count) {
  MoveWideChars(Source, Dest, Count);
}

void TQvUniUtils::FillWideChar(wchar_t* Buffer, int Count, wchar_t Value) {
  if (Buffer && Count > 0) std::fill_n(Buffer, Count, Value);
}

// For "abcde", index 3 and len 10 the sum passes 5, so len becomes 5 - 3 = 2 and the result is
// "cd". The 64-bit sum lets callers pass a huge len to mean the rest.
std::wstring TQvUniUtils::WBCopy(const std::wstring& S, int index, int len) {
  if (index < 1) index = 1;
  if (index > Length(S) || len <= 0) return {};
  // A copy that would reach past the end stops one character short of the end; callers of the
  // line store rely on this length.
  if (static_cast<int64_t>(index) + len > Length(S)) len = Length(S) - index;
  return S.substr(static_cast<size_t>(index - 1), static_cast<size_t>(len));
}

// Closes the gap by moving the tail left and returns the new length. For "abcdef", x 2 and l 3,
// "ef" moves to place 2, S holds "aefdef" and 3 is returned. An x outside the text deletes
// nothing.
int TQvUniUtils::WDelete(std::wstring& S, int len, int x, int l) {
  len = ClampLen(S, len);
  if (x < 1 || x > len || l <= 0) return len;
  l = std::min(l, len - x + 1);
  std::copy(S.begin() + (x - 1 + l), S.begin() + len, S.begin() + (x - 1));
  return len - l;
}

int TQvUniUtils::WInsert(const std::wstring& Sub, int x, std::wstring& S, int len) {
  len = ClampLen(S, len);
  // A place beyond the end appends, and one below 1 inserts at the front.
  x = std::clamp(x, 1, len + 1);
  const size_t n = Sub.size();
  if (n == 0) return len;
  if (S.size() < static_cast<size_t>(len) + n) S.resize(static_cast<size_t>(len) + n);
  // Copies from the back because the tail moves right over itself. Inserting "xy" at 2 in "abc"
  // moves "bc" to the end, then fills the gap: "axybc", length 5. Sub must not be S itself, since
  // S has been resized and shifted before Sub is read.
  std::copy_backward(S.begin() + (x - 1), S.begin() + len, S.begin() + len + static_cast<std::ptrdiff_t>(n));
  std::copy(Sub.begin(), Sub.end(), S.begin() + (x - 1));
  return len + static_cast<int>(n);
}

// Zero or a negative Len leaves the text whole instead of emptying it, and a longer Len does not
// extend it.
void WTruncate(std::wstring& S, int Len) {
  if (Len > 0 && static_cast<size_t>(Len) < S.size()) S.resize(static_cast<size_t>(Len));
}

void TQvUniUtils::StrRemoveRight(std::wstring& s, int len) {
  WTruncate(s, len);
}

std::wstring TQvUniUtils::ASCIITostring(const std::string& s) {
  std::wstring r(s.size(), L'\0');
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: E9 becomes
  // U+00E9, not U+FFE9.
  for (size_t i = 0; i < s.size(); ++i) r[i] = static_cast<unsigned char>(s[i]);
  return r;
}

std::string TQvUniUtils::stringToASCII(const std::wstring& w) {
  std::string r(w.size(), '\0');
  // Keeps the low byte only, so U+20AC becomes AC. Text up to U+00FF survives a round trip through
  // ASCIITostring.
  for (size_t i = 0; i < w.size(); ++i) r[i] = static_cast<char>(w[i] & 0xFF);
  return r;
}

// ---- Similarity ----------------------------------------------------------------------------------------

int TQvUniUtils::LevenshteinDistance(const std::wstring& s, const std::wstring& t) {
  if (s.empty()) return Length(t);
  if (t.empty()) return Length(s);
  // Two rows of the (|s| + 1) x (|t| + 1) matrix are enough for the last cell.
  std::vector<int> prev(t.size() + 1), cur(t.size() + 1);
  // The row for an empty prefix of s: reaching j characters takes j insertions.
  for (size_t j = 0; j <= t.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= s.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= t.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (s[i - 1] != t[j - 1] ? 1 : 0)});
    // The finished row becomes prev, which is why the answer is read from prev after the loop.
    std::swap(prev, cur);
  }
  return prev[t.size()];
}

// Works in two ways. Without inList the characters of sub must occur in s in order, though not
// side by side. With inList order is not tested: the 1-based places of all characters of s that
// occur in sub are appended, and the result is true even if there are none.
bool TQvUniUtils::WNCFuzzyFind(const std::wstring& sub, const std::wstring& s, int& eDistance,
                               std::vector<int>* inList) {
  if (sub.empty() || sub.size() > s.size()) return false;
  if (inList) {
    for (size_t i = 0; i < s.size(); ++i)
      if (sub.find(s[i]) != std::wstring::npos) inList->push_back(static_cast<int>(i) + 1);
  } else {
    int p = 0;
    for (wchar_t c : sub) {
      // Starts after the last hit, so one character of s cannot serve twice: "ace" in "abcde" is
      // found at 1, 3 and 5.
      p = WNCPosEx(c, s, p + 1);
      if (p == 0) return false;
    }
  }
  eDistance = LevenshteinDistance(sub, s);
  return true;
}

// ---- Regular-expression hooks ------------------------------------------------------------------------

int TQvUniUtils::PosRegEx(const std::wstring& SubStr, const std::wstring& S, int start, std::wstring& sx) {
  sx.clear();
  if (!QvRegExFindHook) return -1;
  // Stays -1, the same answer as without a hook, unless the hook sets it.
  int pos = -1;
  QvRegExFindHook(SubStr, S, Length(S), start, sx, pos);
  return pos;
}

std::wstring TQvUniUtils::RegExReplace(const std::wstring& sFind, const std::wstring& sReplace,
                                       const std::wstring& S) {
  // Without a hook the text comes back unchanged, so callers cannot tell this from a pattern that
  // matched nothing.
  if (!QvRegExReplaceHook) return S;
  return QvRegExReplaceHook(sFind, sReplace, S, Length(S));
}
