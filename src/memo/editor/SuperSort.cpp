// The line sorting engine (see SuperSort.h).
#include "memo/editor/SuperSort.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <numeric>

#include "common/QvUniUtils.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

#include <shlwapi.h>

namespace {

bool IsBlankOrControl(wchar_t c) {
  return c <= L' ';
}

std::wstring TrimControls(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlankOrControl(s[a])) ++a;
  while (b > a && IsBlankOrControl(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// A whole decimal integer (an optional sign, then digits); false for anything else.
bool ParseInt(const std::wstring& text, int& value) {
  const std::wstring s = TrimControls(text);
  if (s.empty()) return false;
  size_t at = (s[0] == L'-' || s[0] == L'+') ? 1 : 0;
  if (at >= s.size()) return false;
  long long v = 0;
  for (size_t i = at; i < s.size(); ++i) {
    if (s[i] < L'0' || s[i] > L'9') return false;
    v = v * 10 + (s[i] - L'0');
    if (v > 0x7FFFFFFF) return false;
  }
  value = static_cast<int>(s[0] == L'-' ? -v : v);
  return true;
}

bool IsNumberChar(wchar_t c) {
  return c == L'\t' || c == L' ' || c == L'+' || c == L',' || c == L'-' || c == L'.' ||
         (c >= L'0' && c <= L'9');
}

// The number of a text of digits, signs and one decimal separator; false when it is none.
bool ToNumber(const std::wstring& s, wchar_t separator, double& value) {
  std::string ascii;
  bool digits = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (c == separator) {
      ascii += '.';
    } else if (c >= L'0' && c <= L'9') {
      ascii += static_cast<char>(c);
      digits = true;
    } else if ((c == L'+' || c == L'-') && i == 0) {
      ascii += static_cast<char>(c);
    } else {
      return false;
    }
  }
  if (!digits || std::count(ascii.begin(), ascii.end(), '.') > 1) return false;
  char* end = nullptr;
  value = std::strtod(ascii.c_str(), &end);
  return end && *end == 0;
}

bool IsAsciiDigit(unsigned c) {
  return c >= '0' && c <= '9';
}

// A key's character as a code unit, whatever the width the key is kept in.
inline unsigned Unit(char c) {
  return static_cast<unsigned char>(c);
}
inline unsigned Unit(wchar_t c) {
  return static_cast<unsigned>(c);
}

// A key of a list that keeps most keys a byte a character and the few with a character beyond
// U+00FF in UTF-16; followed by a null in memory either way.
struct TMixedKey {
  const void* Data = nullptr;
  size_t Len = 0;
  bool Wide = false;
};

// Calls F with the key as a string view of its own width.
template <class C, class F>
decltype(auto) VisitKey(std::basic_string_view<C> K, F&& Fn) {
  return Fn(K);
}
template <class F>
decltype(auto) VisitKey(const TMixedKey& K, F&& Fn) {
  if (K.Wide) return Fn(std::wstring_view(static_cast<const wchar_t*>(K.Data), K.Len));
  return Fn(std::string_view(static_cast<const char*>(K.Data), K.Len));
}

// Calls F with two keys as string views of one width: a key a byte a character met with one
// in UTF-16 is widened into Buf (with its null) for the call.
template <class C, class F>
decltype(auto) VisitKeys(std::basic_string_view<C> A, std::basic_string_view<C> B, std::wstring&, F&& Fn) {
  return Fn(A, B);
}
template <class F>
decltype(auto) VisitKeys(const TMixedKey& A, const TMixedKey& B, std::wstring& Buf, F&& Fn) {
  if (A.Wide == B.Wide) {
    if (A.Wide)
      return Fn(std::wstring_view(static_cast<const wchar_t*>(A.Data), A.Len),
                std::wstring_view(static_cast<const wchar_t*>(B.Data), B.Len));
    return Fn(std::string_view(static_cast<const char*>(A.Data), A.Len),
              std::string_view(static_cast<const char*>(B.Data), B.Len));
  }
  const TMixedKey& narrow = A.Wide ? B : A;
  const TMixedKey& wide = A.Wide ? A : B;
  Buf.resize(narrow.Len);
  const auto* bytes = static_cast<const unsigned char*>(narrow.Data);
  for (size_t i = 0; i < narrow.Len; ++i) Buf[i] = static_cast<wchar_t>(bytes[i]);
  const std::wstring_view widened(Buf), other(static_cast<const wchar_t*>(wide.Data), wide.Len);
  return A.Wide ? Fn(other, widened) : Fn(widened, other);
}

// A close and cheap model of the shell's logical comparison, used only to put the keys in a
// first order that the real comparison then checks and mends: runs of ASCII digits compare by
// value and go before other characters; other characters compare by the rank the real
// comparison gives them one against another; at the end the shorter key goes first. Where the
// real comparison answers otherwise (it compares by the locale's rules) the check finds it.
//
// A key reads as a row of units: a run of digits is 1, its length without leading zeros and its
// digits; another character its rank + 2; the end 0. Keys are ordered by those rows, taken a
// piece at a time: each piece packed into two numbers, so that most keys are told apart by two
// number comparisons and only keys equal so far read their next piece.
class TLogicalModel {
 public:
  template <class KeyOf>
  TLogicalModel(size_t Count, KeyOf&& Key) : FRank(0x10000, 0) {
    std::vector<uint8_t> present(0x10000, 0);
    for (size_t i = 0; i < Count; ++i)
      VisitKey(Key(i), [&](auto k) {
        for (auto c : k) present[Unit(c)] = 1;
      });
    std::vector<std::wstring> chars;
    for (size_t c = 1; c < present.size(); ++c)
      if (present[c] && !IsAsciiDigit(static_cast<unsigned>(c))) chars.emplace_back(1, static_cast<wchar_t>(c));
    const std::vector<int> order = StableMergeOrder(static_cast<int>(chars.size()), [&](int a, int b) {
      return StrCmpLogicalW(chars[static_cast<size_t>(a)].c_str(), chars[static_cast<size_t>(b)].c_str()) < 0;
    });
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      const std::wstring& c = chars[static_cast<size_t>(order[i])];
      if (i > 0 && StrCmpLogicalW(chars[static_cast<size_t>(order[i - 1])].c_str(), c.c_str()) != 0) ++rank;
      FRank[static_cast<size_t>(c[0])] = rank;
    }
    // Units of a byte when every rank fits, so that a piece holds sixteen of them, else eight.
    FUnitBits = rank + 2 <= 0xFF ? 8 : 16;
  }

  int Rank(unsigned c) const { return FRank[c]; }

  // Where a key's next piece starts: the character, with kInRun when that lies inside a run of
  // digits whose length was already given; kEnded once the key's end was read.
  static constexpr uint32_t kInRun = 0x80000000u, kEnded = 0xFFFFFFFFu;
  static constexpr unsigned kPieceWords = 3;

  // The key's piece from State on, packed into Hi and Lo; State moves past it. Pieces compare
  // as the rows of units do: a run's start that does not fit whole ends the piece with zeros
  // (the other key, equal so far, stands at the same unit and does the same, ends there, or
  // has a character there, which goes after a run either way).
  template <class C>
  void Piece(std::basic_string_view<C> k, uint32_t& State, uint64_t (&Words)[kPieceWords]) const {
    const unsigned bits = FUnitBits, perWord = 64 / bits, total = kPieceWords * perWord;
    const uint64_t top = (uint64_t(1) << bits) - 1;
    for (uint64_t& w : Words) w = 0;
    unsigned units = 0;
    auto put = [&](uint64_t u) {
      uint64_t& w = Words[units / perWord];
      w = (w << bits) | u;
      ++units;
    };
    if (State != kEnded) {
      size_t i = State & ~kInRun;
      bool inRun = (State & kInRun) != 0;
      const size_t n = k.size();
      while (units < total) {
        if (inRun) {
          if (i < n && IsAsciiDigit(Unit(k[i]))) {
            put(Unit(k[i++]));
            continue;
          }
          inRun = false;
        }
        if (i >= n) {
          State = kEnded;
          break;
        }
        if (!IsAsciiDigit(Unit(k[i]))) {
          put(std::min<uint64_t>(static_cast<uint64_t>(FRank[Unit(k[i])]) + 2, top));
          ++i;
          continue;
        }
        if (total - units < 2) break;
        size_t from = i;
        while (from < n && Unit(k[from]) == '0') ++from;
        size_t e = from;
        while (e < n && IsAsciiDigit(Unit(k[e]))) ++e;
        put(1);
        put(std::min<uint64_t>(e - from, top));
        i = from;
        inRun = true;
      }
      if (State != kEnded) State = static_cast<uint32_t>(i) | (inRun ? kInRun : 0);
    }
    while (units < total) put(0);
  }

 private:
  std::vector<int> FRank;
  unsigned FUnitBits = 16;
};

// The order of the runs of digits that start at From in both A and B, where their values
// differ: values of nine digits at most, so that no reading of them overflows, and no digit of
// another script after them that might belong to them. Equal values (leading zeros) leave the
// rest of the texts to decide.
template <class C>
bool RunsDiffer(std::basic_string_view<C> A, std::basic_string_view<C> B, size_t From, int& Result) {
  auto value = [From](std::basic_string_view<C> s, uint32_t& v) {
    v = 0;
    size_t e = From;
    for (; e < s.size() && IsAsciiDigit(Unit(s[e])); ++e) {
      if (e - From >= 9) return false;
      v = v * 10 + static_cast<uint32_t>(Unit(s[e]) - '0');
    }
    return e >= s.size() || Unit(s[e]) < 0x80;
  };
  uint32_t a = 0, b = 0;
  if (!value(A, a) || !value(B, b) || a == b) return false;
  Result = a < b ? -1 : 1;
  return true;
}

// Where two keys first differ (the length of the shorter when one starts the other), and
// whether everything before lies in ASCII: worked out once per pair of keys and handed to each
// check, which would otherwise read the shared start again (neighbouring keys in order often
// share most of their text).
struct TSharedStart {
  size_t Same = 0;
  bool Ascii = true;
};

template <class C>
TSharedStart SharedStart(std::basic_string_view<C> A, std::basic_string_view<C> B) {
  const size_t common = std::min(A.size(), B.size());
  size_t i = 0;
  unsigned high = 0;
  while (i < common && A[i] == B[i]) high |= Unit(A[i++]);
  return {i, high < 0x80};
}

// LogicalOrderKnown over keys of either width, the keys' shared start known.
template <class C>
bool OrderKnown(std::basic_string_view<C> A, std::basic_string_view<C> B, const TSharedStart& Shared, int& Result) {
  const size_t i = Shared.Same;
  if (i == A.size() && i == B.size()) {
    Result = 0;
    return true;
  }
  // Up to i the texts are the same, so every part before the run of digits that holds i
  // compared equal. Both texts must stand in that run at i (or at the start of a run each).
  const bool digitA = i < A.size() && IsAsciiDigit(Unit(A[i])), digitB = i < B.size() && IsAsciiDigit(Unit(B[i]));
  const bool inRun = i > 0 && IsAsciiDigit(Unit(A[i - 1]));
  if (!inRun && !(digitA && digitB)) return false;
  size_t from = i;
  while (from > 0 && IsAsciiDigit(Unit(A[from - 1]))) --from;
  // A digit of another script next to the run might belong to it.
  if (from > 0 && Unit(A[from - 1]) >= 0x80) return false;
  return RunsDiffer(A, B, from, Result);
}

template <class C>
bool OrderKnown(std::basic_string_view<C> A, std::basic_string_view<C> B, int& Result) {
  return OrderKnown(A, B, SharedStart(A, B), Result);
}

}  // namespace

bool LogicalOrderKnown(std::wstring_view A, std::wstring_view B, int& Result) {
  return OrderKnown(A, B, Result);
}

namespace {

bool IsAsciiLetter(unsigned c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The answer of Probe for the user's locale, worked out once per locale.
template <class Probe>
bool PerLocale(std::atomic<uint64_t>& Known, Probe&& probe) {
  // The locale's id and 1 << 33 (yes) or 1 << 32 (no).
  const uint64_t lcid = GetThreadLocale();
  const uint64_t was = Known.load(std::memory_order_relaxed);
  if (was && (was & 0xFFFFFFFFu) == lcid) return (was >> 33) & 1u;
  const bool yes = probe();
  Known.store(lcid | (uint64_t(1) << (yes ? 33 : 32)), std::memory_order_relaxed);
  return yes;
}

// Whether the user's locale compares ASCII letters one by one, as their single ranks say: the
// two-letter texts put in order by the real comparison must come out in the order of their
// letters' ranks. A locale that joins letters (a Danish "aa" sorting after "z", a Czech "ch"
// after "h") or ranks two letters alike fails. Asked once per locale.
bool LettersCompareOneByOne() {
  static std::atomic<uint64_t> known{0};
  return PerLocale(known, [] {
    std::vector<std::wstring> pairs;
    for (wchar_t p = L'a'; p <= L'z'; ++p)
      for (wchar_t q = L'a'; q <= L'z'; ++q) pairs.push_back(std::wstring{p, q});
    // They stand in the alphabet's order; the real comparison must keep it, with no two alike.
    const std::vector<int> order = StableMergeOrder(static_cast<int>(pairs.size()), [&](int a, int b) {
      return StrCmpLogicalW(pairs[static_cast<size_t>(a)].c_str(), pairs[static_cast<size_t>(b)].c_str()) < 0;
    });
    bool plain = true;
    for (size_t i = 0; i < order.size() && plain; ++i) plain = order[i] == static_cast<int>(i);
    for (size_t i = 1; i < pairs.size() && plain; ++i)
      plain = StrCmpLogicalW(pairs[i - 1].c_str(), pairs[i].c_str()) < 0;
    return plain;
  });
}

// Whether, besides, the comparison ignores the case of ASCII letters and puts a blank (space or
// tab) before any ASCII letter at the first place two texts differ, whatever follows: "Xy" and
// "xY" compare equal, and "a z" goes before "aBa" (a locale that skipped blanks would not).
bool CaseAndBlanksPlain() {
  static std::atomic<uint64_t> known{0};
  return PerLocale(known, [] {
    if (!LettersCompareOneByOne()) return false;
    for (wchar_t p = L'a'; p <= L'z'; ++p) {
      const wchar_t P = static_cast<wchar_t>(p - L'a' + L'A');
      if (StrCmpLogicalW(std::wstring{P, p}.c_str(), std::wstring{p, P}.c_str()) != 0) return false;
      for (wchar_t blank : {L' ', L'\t'})
        for (wchar_t letter : {p, P})
          if (StrCmpLogicalW(std::wstring{L'a', blank, L'z'}.c_str(), std::wstring{L'a', letter, L'a'}.c_str()) >= 0)
            return false;
    }
    return true;
  });
}

// Whether, besides, the comparison puts a digit before any other ASCII character at the first
// place two texts differ outside a number, whatever comes before or after: "a5" goes before
// "a-1" and "5" before "!" (a locale that skipped a hyphen, or ranked a character before the
// digits, would not). Every ASCII character is tried against digits in several surroundings.
bool DigitsGoFirst() {
  static std::atomic<uint64_t> known{0};
  return PerLocale(known, [] {
    if (!CaseAndBlanksPlain()) return false;
    const wchar_t* before[] = {L"", L"a", L"Z ", L"-", L"x.", L"\t"};
    const std::pair<const wchar_t*, const wchar_t*> after[] = {
        {L"", L""}, {L"9", L"a"}, {L"a", L"9"}, {L"-", L" z"}, {L" z", L"-"}, {L"", L"5"}};
    for (wchar_t c = 1; c < 0x80; ++c) {
      if (IsAsciiDigit(c)) continue;
      for (const wchar_t* p : before)
        for (wchar_t d : {L'0', L'9'})
          for (const auto& [x, y] : after) {
            const std::wstring digit = p + std::wstring(1, d) + x, other = p + std::wstring(1, c) + y;
            if (StrCmpLogicalW(digit.c_str(), other.c_str()) >= 0 || StrCmpLogicalW(other.c_str(), digit.c_str()) <= 0)
              return false;
          }
    }
    return true;
  });
}

// What the user's locale does with other ASCII characters at the first place two texts differ,
// learnt from the real comparison while one sort runs, a character or a pair of characters at
// the time it first matters (most texts meet few of them): whether a text that another one
// starts goes first whatever ASCII character follows it, and whether two characters other
// than digits decide by their ranks whatever comes before and after them. A locale that skips
// a character (a hyphen or an apostrophe in a word sort) or joins it with a neighbour fails
// for it and leaves its pairs to the real comparison.
class TAsciiPlaces {
 public:
  explicit TAsciiPlaces(const TLogicalModel& Model) : FModel(Model), FPrefix(0x80, 0), FPairs(0x80 * 0x80, 0) {}

  // Whether a text goes before itself followed by C and any ASCII text.
  bool ShorterFirst(unsigned C) {
    uint8_t& known = FPrefix[C];
    if (!known) known = ProbeShorter(static_cast<wchar_t>(C)) ? 1 : 2;
    return known == 1;
  }
  // Whether texts the same up to A and B (neither a digit nor a tab, of different ranks) are
  // ordered by those ranks.
  bool RanksDecide(unsigned A, unsigned B) {
    if (A > B) std::swap(A, B);
    uint8_t& known = FPairs[A * 0x80 + B];
    if (!known) known = ProbePair(static_cast<wchar_t>(A), static_cast<wchar_t>(B)) ? 1 : 2;
    return known == 1;
  }

 private:
  // What may come before the place and after it.
  static constexpr const wchar_t* kBefore[] = {L"", L"a", L"Z ", L"x1", L"-", L"_"};
  static constexpr const wchar_t* kAfter[] = {L"", L"a", L"9", L" z", L"-", L"."};

  static int Sign(int c) { return (c > 0) - (c < 0); }
  static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

  bool ProbeShorter(wchar_t C) const {
    for (const wchar_t* p : kBefore) {
      const std::wstring shorter = p;
      // A digit after a number is part of it: the value decides, not the length.
      if (!shorter.empty() && IsDigit(shorter.back()) && IsDigit(C)) continue;
      for (const wchar_t* q : kAfter) {
        const std::wstring longer = shorter + C + q;
        if (StrCmpLogicalW(shorter.c_str(), longer.c_str()) >= 0 || StrCmpLogicalW(longer.c_str(), shorter.c_str()) <= 0)
          return false;
      }
    }
    return true;
  }
  bool ProbePair(wchar_t A, wchar_t B) const {
    const int want = Sign(FModel.Rank(A) - FModel.Rank(B));
    if (want == 0) return false;
    for (const wchar_t* p : kBefore)
      for (const wchar_t* qa : kAfter)
        for (const wchar_t* qb : {L"", L"b", L"0", L"-"}) {
          const std::wstring a = p + std::wstring(1, A) + qa, b = p + std::wstring(1, B) + qb;
          if (Sign(StrCmpLogicalW(a.c_str(), b.c_str())) != want || Sign(StrCmpLogicalW(b.c_str(), a.c_str())) != -want)
            return false;
        }
    return true;
  }

  const TLogicalModel& FModel;
  std::vector<uint8_t> FPrefix, FPairs;  // 0: not asked yet, 1: yes, 2: no
};

// The order of A and B where the locale compares as CaseAndBlanksPlain says and the texts are
// ASCII up to just past their first difference, read with the case of letters ignored: two
// letters of different ranks, or a blank and a letter, decide there, and a digit against
// another character where DigitsGoFirst; numbers there decide by value as in
// LogicalOrderKnown. Other characters decide where Places finds that the locale lets them, and
// so does the end of the shorter text where the longer one only goes on.
template <class C>
bool AsciiOrderKnown(std::basic_string_view<C> A, std::basic_string_view<C> B, const TSharedStart& Shared,
                     const TLogicalModel& Model, bool DigitsFirst, TAsciiPlaces& Places, int& Result) {
  // The shared start is the same on both sides; it only has to be ASCII.
  if (!Shared.Ascii) return false;
  const size_t common = std::min(A.size(), B.size());
  size_t i = Shared.Same;
  for (; i < common; ++i) {
    const unsigned a = Unit(A[i]), b = Unit(B[i]);
    if (a >= 0x80 || b >= 0x80) return false;
    if (a != b && !(IsAsciiLetter(a) && IsAsciiLetter(b) && Model.Rank(a) == Model.Rank(b))) break;
  }
  if (i >= common) {
    // One text ends where the other goes on (texts of one length are the same but for case,
    // which the real comparison settles).
    if (A.size() == B.size()) return false;
    const auto& longer = A.size() > B.size() ? A : B;
    const unsigned c = Unit(longer[i]);
    if (c == 0 || c >= 0x80 || (i + 1 < longer.size() && Unit(longer[i + 1]) >= 0x80)) return false;
    if (i > 0 && IsAsciiDigit(Unit(longer[i - 1])) && IsAsciiDigit(c)) return false;
    // A tab reads as the blanks it expands to.
    if (!Places.ShorterFirst(c == '\t' ? ' ' : c)) return false;
    Result = A.size() < B.size() ? -1 : 1;
    return true;
  }
  // What follows the difference must not be a mark that could join it.
  if ((i + 1 < A.size() && Unit(A[i + 1]) >= 0x80) || (i + 1 < B.size() && Unit(B[i + 1]) >= 0x80)) return false;
  const unsigned a = Unit(A[i]), b = Unit(B[i]);
  auto blank = [](unsigned c) { return c == ' ' || c == '\t'; };
  if (IsAsciiLetter(a) && IsAsciiLetter(b)) {
    Result = Model.Rank(a) < Model.Rank(b) ? -1 : 1;
    return true;
  }
  if ((blank(a) && IsAsciiLetter(b)) || (IsAsciiLetter(a) && blank(b))) {
    Result = blank(a) ? -1 : 1;
    return true;
  }
  // Digits: the same rules as for texts that are the same before them (the digits of the run
  // before i are the same on both sides; digits have no case).
  const bool inRun = i > 0 && IsAsciiDigit(Unit(A[i - 1]));
  // A digit against another character where no number runs on: the digit first, where the
  // locale says so.
  if (!inRun && IsAsciiDigit(a) != IsAsciiDigit(b) && DigitsFirst) {
    Result = IsAsciiDigit(a) ? -1 : 1;
    return true;
  }
  if (!IsAsciiDigit(a) && !IsAsciiDigit(b)) {
    // Two other characters: a run of digits before them ends on both sides with the same
    // value. A tab stands for the blanks it expands to, which the rules above settle.
    if (a == '\t' || b == '\t' || a == 0 || b == 0 || Model.Rank(a) == Model.Rank(b) || !Places.RanksDecide(a, b))
      return false;
    Result = Model.Rank(a) < Model.Rank(b) ? -1 : 1;
    return true;
  }
  if (!inRun && !(IsAsciiDigit(a) && IsAsciiDigit(b))) return false;
  size_t from = i;
  while (from > 0 && IsAsciiDigit(Unit(A[from - 1]))) --from;
  return RunsDiffer(A, B, from, Result);
}

// The order of A and B where they first differ in two ASCII letters of different ranks, each
// followed by an ASCII character or nothing, in a locale that compares letters one by one: the
// texts before were the same, so the first letter that differs decides (what follows, case
// included, only counts on a tie).
template <class C>
bool LetterOrderKnown(std::basic_string_view<C> A, std::basic_string_view<C> B, const TSharedStart& Shared,
                      const TLogicalModel& Model, int& Result) {
  const size_t common = std::min(A.size(), B.size());
  const size_t i = Shared.Same;
  if (i >= common || !IsAsciiLetter(Unit(A[i])) || !IsAsciiLetter(Unit(B[i]))) return false;
  // A mark that follows a letter makes another letter of it in some locales.
  if ((i + 1 < A.size() && Unit(A[i + 1]) >= 0x80) || (i + 1 < B.size() && Unit(B[i + 1]) >= 0x80)) return false;
  const int a = Model.Rank(Unit(A[i])), b = Model.Rank(Unit(B[i]));
  if (a == b) return false;
  Result = a < b ? -1 : 1;
  return true;
}

// The real comparison of two keys, each followed by a null in memory; keys kept a byte a
// character are widened for it. The part both keys share up to a blank before their first
// difference is left out: the comparison reads the texts from the start, so a shared part that
// ends in a blank, where no number, letter group or mark continues, answers the same for both
// and only makes the call longer.
class TRealComparison {
 public:
  // TabSize above 0: the keys hold tabs unexpanded, each a key of its own from column 0, and
  // are compared as expanded to that size.
  explicit TRealComparison(int TabSize = 0) : FTabSize(static_cast<size_t>(std::max(TabSize, 0))) {}

  // Same: where A and B first differ.
  template <class C>
  int operator()(std::basic_string_view<C> A, std::basic_string_view<C> B, size_t Same) {
    const size_t cut = SharedPart(A, B, Same);
    if (FTabSize && (HasTab(A.substr(cut)) || HasTab(B.substr(cut)))) {
      // The shared part is the same on both sides, so both rests start at the same column.
      size_t col = 0;
      for (size_t i = 0; i < cut; ++i) col = Unit(A[i]) == '\t' ? col + FTabSize - col % FTabSize : col + 1;
      Expand(A.substr(cut), col, FA);
      Expand(B.substr(cut), col, FB);
      return StrCmpLogicalW(FA.c_str(), FB.c_str());
    }
    if constexpr (sizeof(C) == sizeof(wchar_t)) {
      return StrCmpLogicalW(A.data() + cut, B.data() + cut);
    } else {
      Widen(A.substr(cut), FA);
      Widen(B.substr(cut), FB);
      return StrCmpLogicalW(FA.c_str(), FB.c_str());
    }
  }

 private:
  static bool IsBlank(unsigned c) { return c == ' ' || c == '\t'; }
  // The length of the shared part that may be left out: up to the last blank before the first
  // difference, when what follows it on both sides is ASCII (no mark that could join it).
  template <class C>
  static size_t SharedPart(std::basic_string_view<C> A, std::basic_string_view<C> B, size_t Same) {
    size_t i = Same;
    while (i > 0 && !IsBlank(Unit(A[i - 1]))) --i;
    if (i == 0) return 0;
    if ((i < A.size() && Unit(A[i]) >= 0x80) || (i < B.size() && Unit(B[i]) >= 0x80)) return 0;
    return i;
  }
  template <class C>
  static bool HasTab(std::basic_string_view<C> S) {
    return S.find(C('\t')) != std::basic_string_view<C>::npos;
  }
  // S from column Col on, its tabs expanded, in UTF-16.
  template <class C>
  void Expand(std::basic_string_view<C> S, size_t Col, std::wstring& Out) const {
    Out.clear();
    for (C c : S) {
      if (Unit(c) != '\t') {
        Out.push_back(static_cast<wchar_t>(Unit(c)));
        ++Col;
        continue;
      }
      const size_t next = Col + FTabSize - Col % FTabSize;
      Out.append(next - Col, L' ');
      Col = next;
    }
  }
  static void Widen(std::string_view S, std::wstring& Out) {
    Out.resize(S.size());
    for (size_t i = 0; i < S.size(); ++i) Out[i] = static_cast<wchar_t>(static_cast<unsigned char>(S[i]));
  }
  size_t FTabSize;
  std::wstring FA, FB;
};

// LogicalOrder over Count keys Key(i), each a string view of one width or a TMixedKey, followed
// by a null in memory (as the real comparison reads them). With Tied, the groups of keys the first order
// could not tell apart are added to it, each group's indexes followed by -1: keys that are the
// same text are always in one group (their pieces are the same), so only a group's members can
// be copies of each other.
//
// TabSize above 0: the keys hold their tabs unexpanded, each key starting at column 0, and are
// ordered as if expanded to that size. The first order and the answers known without the real
// comparison hold for the expanded keys too: keys the same up to a place are the same when
// expanded up to the same column, and a tab there reads as a blank either way.
template <class KeyOf>
std::vector<int> LogicalOrderOf(size_t Count, KeyOf&& Key, bool bDescending, std::vector<int>* Tied, int TabSize) {
  const int n = static_cast<int>(Count);
  std::vector<int> order(Count);
  std::iota(order.begin(), order.end(), 0);
  if (n < 2) return order;
  const TLogicalModel model(Count, Key);
  const bool letters = LettersCompareOneByOne(), caseless = letters && CaseAndBlanksPlain();
  const bool digitsFirst = caseless && DigitsGoFirst();
  {
    struct TItem {
      uint64_t Words[TLogicalModel::kPieceWords];
      uint32_t State;
      int Index;
    };
    // Filled as made, not cleared first: a million items are a large piece of fresh memory,
    // touched once.
    std::vector<TItem> items;
    items.reserve(Count);
    for (size_t i = 0; i < Count; ++i) {
      TItem& item = items.emplace_back();
      item.Index = static_cast<int>(i);
      item.State = 0;
      VisitKey(Key(i), [&](auto k) { model.Piece(k, item.State, item.Words); });
    }
    // Index last: equal keys keep their document order in both directions.
    auto before = [bDescending](const TItem& a, const TItem& b) {
      for (unsigned w = 0; w < TLogicalModel::kPieceWords; ++w)
        if (a.Words[w] != b.Words[w]) return bDescending ? a.Words[w] > b.Words[w] : a.Words[w] < b.Words[w];
      return a.Index < b.Index;
    };
    std::sort(items.begin(), items.end(), before);
    // Runs of keys equal so far read their next pieces and are put in order among themselves,
    // until their pieces differ or the keys end.
    std::vector<std::pair<size_t, size_t>> runs{{0, Count}};
    while (!runs.empty()) {
      const auto [from, to] = runs.back();
      runs.pop_back();
      for (size_t a = from; a < to;) {
        size_t b = a + 1;
        bool more = items[a].State != TLogicalModel::kEnded;
        while (b < to && std::equal(std::begin(items[b].Words), std::end(items[b].Words), std::begin(items[a].Words))) {
          more = more || items[b].State != TLogicalModel::kEnded;
          ++b;
        }
        if (b - a > 1 && more) {
          for (size_t k = a; k < b; ++k)
            VisitKey(Key(static_cast<size_t>(items[k].Index)),
                     [&](auto key) { model.Piece(key, items[k].State, items[k].Words); });
          std::sort(items.begin() + static_cast<std::ptrdiff_t>(a), items.begin() + static_cast<std::ptrdiff_t>(b), before);
          runs.emplace_back(a, b);
        } else if (b - a > 1 && Tied) {
          for (size_t k = a; k < b; ++k) Tied->push_back(items[k].Index);
          Tied->push_back(-1);
        }
        a = b;
      }
    }
    for (size_t i = 0; i < items.size(); ++i) order[i] = items[i].Index;
  }
  // The real comparison decides, except where its own rules fix the answer (equal keys, keys
  // that first differ in the value of a number, or in a letter where the locale compares
  // letters one by one, or in ASCII characters the locale is found to order by their ranks).
  // Its ties go in document order, which makes the order strict.
  TRealComparison real(TabSize);
  TAsciiPlaces places(model);
  std::wstring widened;
  NaturalMerge(order, [&](int a, int b) {
    const int c = VisitKeys(Key(static_cast<size_t>(a)), Key(static_cast<size_t>(b)), widened, [&](auto x, auto y) {
      int c = 0;
      const TSharedStart shared = SharedStart(x, y);
      if (!OrderKnown(x, y, shared, c) && !(letters && LetterOrderKnown(x, y, shared, model, c)) &&
          !(caseless && AsciiOrderKnown(x, y, shared, model, digitsFirst, places, c)))
        c = real(x, y, shared.Same);
      return c;
    });
    if (c != 0) return bDescending ? c > 0 : c < 0;
    return a < b;
  }, [&](int soon, int next) {
    Key.Fetch(static_cast<size_t>(soon), false);
    Key.Fetch(static_cast<size_t>(next), true);
  });
  return order;
}

// Keys one after another in one buffer, each ended by a null, of one width (UTF-16 where the
// keys outgrow the offsets of the list of mixed widths below). A million small strings instead
// would leave the heap so many freed pieces that what is allocated after (the rows' change
// marks) grows slow.
template <class C, class Offset>
struct TKeyList {
  std::basic_string<C> Text;
  std::vector<Offset> Starts;  // each key's start, and the end of the last one's null
  std::basic_string_view<C> operator()(size_t i) const {
    return std::basic_string_view<C>(Text.data() + Starts[i], Starts[i + 1] - Starts[i] - 1);
  }
  // Fetches key i's place into the cache, or (Chars) its first characters, the place being
  // there already.
  void Fetch(size_t i, bool Chars) const {
    if (Chars)
      __builtin_prefetch(Text.data() + Starts[i]);
    else
      __builtin_prefetch(&Starts[i]);
  }
};

// Fills Keys with the keys MakeKey(i, Text) adds to Keys.Text (false from it: a character does
// not fit the list's width); Bound is the characters all keys and their nulls take at most,
// reserved at once. False, with Keys of no use, when a key does not fit the list's width or the
// bound its offsets.
template <class C, class Offset, class Make>
bool MakeKeys(size_t Count, size_t Bound, Make&& MakeKey, TKeyList<C, Offset>& Keys) {
  if (Bound > std::numeric_limits<Offset>::max()) return false;
  Keys.Text.reserve(Bound);
  Keys.Starts.resize(Count + 1);
  for (size_t i = 0; i < Count; ++i) {
    Keys.Starts[i] = static_cast<Offset>(Keys.Text.size());
    if (!MakeKey(i, Keys.Text)) return false;
    Keys.Text.push_back(C(0));
  }
  Keys.Starts[Count] = static_cast<Offset>(Keys.Text.size());
  return true;
}

// Keys a byte a character where they fit, in UTF-16 where a character is beyond U+00FF (a few
// such rows in a million no longer double the memory every key takes). A key that is a part of
// its row as the store keeps it a byte a character is read there, not copied; others are made
// one after another in one buffer. Fresh memory is slow to touch: on a busy machine it is most
// of a sort's time.
struct TMixedKeyList {
  static constexpr uint32_t kWide = 0x80000000u, kMade = 0x40000000u, kLen = kMade - 1;
  std::string Text;       // the keys made a byte a character
  std::wstring WideText;  // the keys in UTF-16, each followed by a null
  // Each key's first character and its length, with kWide for a key in UTF-16.
  std::vector<const void*> Starts;
  std::vector<uint32_t> Lens;

  TMixedKey operator()(size_t i) const { return {Starts[i], Lens[i] & kLen, (Lens[i] & kWide) != 0}; }
  void Fetch(size_t i, bool Chars) const {
    if (Chars)
      __builtin_prefetch(Starts[i]);
    else
      __builtin_prefetch(&Starts[i]);
  }
};

// Fills Keys with a view of each key ViewKey(i, View) finds in its row (true), or else the key
// MakeKey(i, Text) adds to Keys.Text (false from it: a character does not fit a byte, and the
// key is made again in UTF-16). Bound is the characters all keys made a byte a character take
// at most, reserved at once. False, with Keys of no use, when a key is too long for the list.
template <class View, class Make>
bool MakeMixedKeys(size_t Count, size_t Bound, View&& ViewKey, Make&& MakeKey, TMixedKeyList& Keys) {
  using TList = TMixedKeyList;
  Keys.Text.reserve(Bound);
  Keys.Starts.resize(Count);
  Keys.Lens.resize(Count);
  // Keys made here hold their offset until the buffers stop growing.
  for (size_t i = 0; i < Count; ++i) {
    TMixedKey view;
    if (ViewKey(i, view)) {
      if (view.Len > TList::kLen) return false;
      Keys.Starts[i] = view.Data;
      Keys.Lens[i] = static_cast<uint32_t>(view.Len);
      continue;
    }
    const size_t at = Keys.Text.size();
    if (MakeKey(i, Keys.Text)) {
      if (Keys.Text.size() - at > TList::kLen) return false;
      Keys.Starts[i] = reinterpret_cast<const void*>(at);
      Keys.Lens[i] = static_cast<uint32_t>(Keys.Text.size() - at) | TList::kMade;
      continue;
    }
    Keys.Text.resize(at);
    const size_t wideAt = Keys.WideText.size();
    MakeKey(i, Keys.WideText);
    if (Keys.WideText.size() - wideAt > TList::kLen) return false;
    Keys.Starts[i] = reinterpret_cast<const void*>(wideAt);
    Keys.Lens[i] = static_cast<uint32_t>(Keys.WideText.size() - wideAt) | TList::kWide;
    Keys.WideText.push_back(L'\0');
  }
  for (size_t i = 0; i < Count; ++i) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(Keys.Starts[i]);
    if (Keys.Lens[i] & TList::kWide) {
      Keys.Starts[i] = Keys.WideText.data() + at;
    } else if (Keys.Lens[i] & TList::kMade) {
      Keys.Starts[i] = Keys.Text.data() + at;
      Keys.Lens[i] &= ~TList::kMade;
    }
  }
  return true;
}

// Adds the characters of S to Out; false when one does not fit Out's width.
template <class C>
bool AppendChars(std::wstring_view S, std::basic_string<C>& Out) {
  if constexpr (sizeof(C) == sizeof(wchar_t)) {
    Out.append(S);
  } else {
    const size_t at = Out.size();
    Out.resize(at + S.size());
    C* p = Out.data() + at;
    for (wchar_t c : S) {
      if (static_cast<unsigned>(c) > 0xFF) return false;
      *p++ = static_cast<C>(c);
    }
  }
  return true;
}

// The logical order of the keys MakeKey(i, Out) makes, kept a byte a character where they fit.
// ViewKey(i, View): true with the key as a part of its row kept a byte a character, where it is
// one.
template <class View, class Make>
std::vector<int> LogicalOrderOfKeys(size_t Count, size_t Bound, View&& ViewKey, Make&& MakeKey, bool bDescending,
                                    std::vector<int>* Tied = nullptr, int TabSize = 0) {
  {
    TMixedKeyList mixed;
    if (MakeMixedKeys(Count, Bound, ViewKey, MakeKey, mixed))
      return LogicalOrderOf(Count, mixed, bDescending, Tied, TabSize);
  }
  TKeyList<wchar_t, size_t> wide;
  MakeKeys(Count, Bound, MakeKey, wide);
  return LogicalOrderOf(Count, wide, bDescending, Tied, TabSize);
}

}  // namespace

std::vector<int> LogicalOrder(const std::vector<std::wstring>& Keys, bool bDescending) {
  size_t bound = 0;
  for (const std::wstring& k : Keys) bound += k.size() + 1;
  return LogicalOrderOfKeys(
      Keys.size(), bound, [](size_t, TMixedKey&) { return false; },
      [&](size_t i, auto& out) { return AppendChars(Keys[i], out); }, bDescending);
}

// The locale's separator, not the member getter of the same name, which would read the field
// being set.
TSuperSort::TSuperSort() : FDecimalSeparator(::GetDecimalSeparator()) {}

void TSuperSort::Prepare(const std::vector<std::wstring>& Switches, TSuperSortOptionSet Options) {
  FDescending = (Options & SortOption(srtDescending)) != 0;
  FIgnoreCase = (Options & SortOption(srtIgnoreCase)) != 0;
  FIgnoreBlank = (Options & SortOption(srtIgnoreBlank)) != 0;
  FEvalNumeric = (Options & SortOption(srtEvalNumeric)) != 0;
  FIsPositional = FIsDelimited = false;
  FStartPos = FEndPos = FFieldNum = -1;
  FDelimiter = L' ';
  for (const std::wstring& raw : Switches) {
    const std::wstring sw = TrimControls(raw);
    if (sw.size() < 2) continue;
    std::wstring name = sw.substr(0, 2);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    const std::wstring value = TrimControls(sw.substr(2, 1024));
    if (name == L"-D") {
      if (!value.empty()) FDelimiter = value[0];
    } else if (name == L"-F") {
      int n = 0;
      if (!ParseInt(value, n)) throw Exception(L"Invalid -f Switch");
      FIsDelimited = true;
      FFieldNum = n;
    } else if (name == L"-K") {
      const size_t comma = value.find(L',');
      int a = 0, b = 0;
      if (comma == std::wstring::npos || !ParseInt(value.substr(0, comma), a) ||
          !ParseInt(value.substr(comma + 1), b))
        throw Exception(L"Invalid -k Switch: Make sure the keys have both start and end column values.");
      FIsPositional = true;
      FStartPos = a;
      FEndPos = b;
    }
  }
}

namespace {

// The characters of S that a tab expansion to TabSize would put in columns [From, To) (columns
// from 0), added to Out; the expanded row itself is never made.
void AppendExpandedColumns(std::wstring_view S, int TabSize, size_t From, size_t To, std::wstring& Out) {
  const size_t tab = static_cast<size_t>(std::max(TabSize, 1));
  size_t col = 0;
  for (size_t i = 0; i < S.size() && col < To; ++i) {
    if (S[i] != L'\t') {
      if (col >= From) Out.push_back(S[i]);
      ++col;
      continue;
    }
    const size_t next = col + (tab - col % tab);
    const size_t a = std::max(col, From), b = std::min(next, To);
    if (b > a) Out.append(b - a, L' ');
    col = next;
  }
}

// The blanks and control characters at both ends of s's part from At on removed.
void TrimControlsFrom(std::wstring& s, size_t At) {
  size_t b = s.size();
  while (b > At && IsBlankOrControl(s[b - 1])) --b;
  s.erase(b);
  size_t a = At;
  while (a < s.size() && IsBlankOrControl(s[a])) ++a;
  s.erase(At, a - At);
}

}  // namespace

void TSuperSort::AppendTextKey(std::wstring_view Row, std::wstring& Out) const {
  const bool tabs = Row.find(L'\t') != std::wstring_view::npos;
  const size_t begin = Out.size();
  std::wstring& key = Out;
  if (FIsPositional) {
    // Only the key's columns are taken, tabs expanded on the way.
    const size_t from = static_cast<size_t>(std::max(FStartPos, 1) - 1);
    if (FEndPos >= 1 && static_cast<size_t>(FEndPos) > from) {
      const size_t to = static_cast<size_t>(FEndPos);
      if (!tabs) {
        if (from < Row.size()) key.append(Row.substr(from, to - from));
      } else {
        AppendExpandedColumns(Row, FTabSize, from, to, key);
      }
    }
  } else if (FIsDelimited) {
    std::wstring row;
    AppendExpandedColumns(Row, FTabSize, 0, SIZE_MAX, row);
    size_t start = 0;
    bool found = true;
    for (int k = 0; k < FFieldNum; ++k) {
      const size_t at = row.find(FDelimiter, start);
      if (at == std::wstring::npos) {
        found = false;
        break;
      }
      start = at + 1;
    }
    if (found && FFieldNum >= 0 && start <= row.size()) {
      std::wstring field = row.substr(start, 4096);
      const size_t end = field.find(FDelimiter);
      if (end != std::wstring::npos) field.erase(end);
      key += field;
    }
  } else if (tabs) {
    AppendExpandedColumns(Row, FTabSize, 0, SIZE_MAX, key);
  } else {
    key.append(Row);
  }
  if (FIgnoreBlank) TrimControlsFrom(key, begin);
  if (FIgnoreCase)
    for (size_t i = begin; i < key.size(); ++i)
      if (key[i] >= L'a' && key[i] <= L'z') key[i] = static_cast<wchar_t>(key[i] - L'a' + L'A');
}

template <class C, class R>
bool TSuperSort::AppendKey(std::basic_string_view<R> Row, std::basic_string<C>& Out) const {
  if (FIsDelimited) {
    std::wstring key;
    if constexpr (sizeof(R) == 1) {
      std::wstring row(Row.size(), L'\0');
      for (size_t i = 0; i < Row.size(); ++i) row[i] = static_cast<wchar_t>(Unit(Row[i]));
      AppendTextKey(row, key);
    } else {
      AppendTextKey(Row, key);
    }
    return AppendChars(key, Out);
  }
  // The key's columns [from, to) of the tab-expanded row, written straight into Out: the
  // key of a million rows is made without a copy of each row's text on the way.
  size_t from = 0, to = SIZE_MAX;
  if (FIsPositional) {
    from = static_cast<size_t>(std::max(FStartPos, 1) - 1);
    to = FEndPos >= 1 && static_cast<size_t>(FEndPos) > from ? static_cast<size_t>(FEndPos) : from;
  }
  const size_t tab = static_cast<size_t>(std::max(FTabSize, 1));
  const size_t tabs = FKeepTabs ? 0 : static_cast<size_t>(std::count(Row.begin(), Row.end(), R('\t')));
  const size_t room = std::min(Row.size() + tabs * (tab - 1), to - from);
  const size_t at = Out.size();
  Out.resize(at + room);
  C* const start = Out.data() + at;
  C* p = start;
  size_t col = 0;
  for (size_t i = 0; i < Row.size() && col < to; ++i) {
    const unsigned c = Unit(Row[i]);
    if (c != '\t' || FKeepTabs) {
      if (col >= from) {
        if (sizeof(C) == 1 && c > 0xFF) return false;
        *p++ = static_cast<C>(c);
      }
      ++col;
      continue;
    }
    const size_t next = col + (tab - col % tab);
    for (size_t k = std::max(col, from), e = std::min(next, to); k < e; ++k) *p++ = C(' ');
    col = next;
  }
  C* a = start;
  C* b = p;
  if (FIgnoreBlank) {
    while (b > a && static_cast<unsigned>(b[-1]) <= L' ') --b;
    while (a < b && static_cast<unsigned>(*a) <= L' ') ++a;
  }
  if (FIgnoreCase)
    for (C* q = a; q < b; ++q)
      if (*q >= C('a') && *q <= C('z')) *q = static_cast<C>(*q - C('a') + C('A'));
  if (a != start) std::copy(a, b, start);
  Out.resize(at + static_cast<size_t>(b - a));
  return true;
}

bool TSuperSort::KeyPart(const TRowChars& Row, size_t& From, size_t& To) const {
  // Only a key of the row's characters as they are: no case raised, no tab expanded.
  if (!Row.Narrow || FIgnoreCase || FIsDelimited) return false;
  const std::string_view r = Row.Bytes();
  if (!FKeepTabs && r.find('\t') != std::string_view::npos) return false;
  size_t a = 0, b = r.size();
  if (FIsPositional) {
    const size_t from = static_cast<size_t>(std::max(FStartPos, 1) - 1);
    const size_t to = FEndPos >= 1 && static_cast<size_t>(FEndPos) > from ? static_cast<size_t>(FEndPos) : from;
    a = std::min(from, r.size());
    b = std::min(to, r.size());
  }
  if (FIgnoreBlank) {
    while (b > a && Unit(r[b - 1]) <= ' ') --b;
    while (a < b && Unit(r[a]) <= ' ') ++a;
  }
  From = a;
  To = b;
  return true;
}

std::wstring TSuperSort::MakeTextKey(std::wstring_view Row) const {
  std::wstring key;
  AppendTextKey(Row, key);
  return key;
}

std::wstring TSuperSort::TextKey(const std::wstring& Row) const { return MakeTextKey(Row); }

double TSuperSort::NumericKey(const std::wstring& Row) const { return MakeNumericKey(Row); }

double TSuperSort::MakeNumericKey(std::wstring_view Row) const {
  // The run of number characters from the key's first column, tabs expanded on the way (an
  // expanded tab is blanks, which belong to the run).
  const size_t from = FIsPositional ? static_cast<size_t>(std::max(FStartPos, 1) - 1) : 0;
  const size_t tab = static_cast<size_t>(std::max(FTabSize, 1));
  std::wstring run;
  size_t col = 0;
  for (size_t i = 0; i < Row.size(); ++i) {
    const wchar_t c = Row[i];
    if (c == L'\t') {
      const size_t next = col + (tab - col % tab);
      if (next > from) run.append(next - std::max(col, from), L' ');
      col = next;
      continue;
    }
    if (col >= from) {
      if (!IsNumberChar(c)) break;
      run.push_back(c);
    }
    ++col;
  }
  TrimControlsFrom(run, 0);
  if (run.empty()) return 0;
  // From the right: the rightmost "," or "." is the decimal separator, the others group
  // digits and go; a blank or sign after the first character ends the number there.
  bool separator = false;
  for (size_t i = run.size(); i-- > 0;) {
    const wchar_t c = run[i];
    if (c == L',' || c == L'.') {
      if (!separator) {
        run[i] = FDecimalSeparator;
        separator = true;
      } else {
        run.erase(i, 1);
      }
    } else if (i > 0 && (c == L'\t' || c == L' ' || c == L'+' || c == L'-')) {
      // The separator met so far lay in the part cut off: the next "," or "." becomes it, so
      // that "1.5 2,5" reads as 1.5, not as 15.
      run.erase(i);
      separator = false;
    }
  }
  double v = 0;
  return ToNumber(run, FDecimalSeparator, v) ? v : 0;
}

std::vector<int> TSuperSort::OrderOfNumbers(const std::vector<double>& Keys) const {
  const int n = static_cast<int>(Keys.size());
  if (FDescending)
    return StableMergeOrder(n, [&](int a, int b) { return Keys[static_cast<size_t>(a)] > Keys[static_cast<size_t>(b)]; });
  return StableMergeOrder(n, [&](int a, int b) { return Keys[static_cast<size_t>(a)] < Keys[static_cast<size_t>(b)]; });
}

std::vector<int> TSuperSort::SortOrder(const std::vector<std::wstring>& Rows) const {
  if (FEvalNumeric) {
    std::vector<double> keys(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) keys[i] = NumericKey(Rows[i]);
    return OrderOfNumbers(keys);
  }
  std::vector<std::wstring> keys(Rows.size());
  for (size_t i = 0; i < Rows.size(); ++i) keys[i] = MakeTextKey(Rows[i]);
  return LogicalOrder(keys, FDescending);
}

void TSuperSort::FindRepeats(const TQvMemoStrings& StringList, int First, const std::vector<int>& Order,
                             const std::vector<int>& Tied) {
  FRepeatsFound = true;
  if (Tied.empty()) return;
  // Where each row goes.
  std::vector<int> place(Order.size());
  for (size_t i = 0; i < Order.size(); ++i) place[static_cast<size_t>(Order[i])] = static_cast<int>(i);
  // The rows are read where the store keeps them, in either width: a group of a hundred
  // thousand copies of one row makes no copy of their texts.
  struct TMember {
    TRowChars Text;
    int Place;
  };
  auto compare = [](const TRowChars& a, const TRowChars& b) {
    if (a.Narrow == b.Narrow) return a.Narrow ? a.Bytes().compare(b.Bytes()) : a.Wide().compare(b.Wide());
    for (size_t i = 0; i < a.Len && i < b.Len; ++i)
      if (a[i] != b[i]) return static_cast<unsigned>(a[i]) < static_cast<unsigned>(b[i]) ? -1 : 1;
    return a.Len == b.Len ? 0 : a.Len < b.Len ? -1 : 1;
  };
  std::vector<TMember> group;
  for (size_t at = 0; at < Tied.size(); ++at) {
    if (Tied[at] >= 0) {
      const TRowChars text = StringList.GetStoredChars(First + Tied[at]);
      // An empty row is never a repeat.
      if (text.Len > 0) group.push_back({text, place[static_cast<size_t>(Tied[at])]});
      continue;
    }
    // Of the rows of one text, the one placed first stays.
    std::sort(group.begin(), group.end(), [&](const TMember& a, const TMember& b) {
      const int c = compare(a.Text, b.Text);
      return c != 0 ? c < 0 : a.Place < b.Place;
    });
    for (size_t k = 1; k < group.size(); ++k)
      if (compare(group[k].Text, group[k - 1].Text) == 0) FRepeats.push_back(First + group[k].Place);
    group.clear();
  }
  std::sort(FRepeats.begin(), FRepeats.end());
}

std::vector<int> TSuperSort::SortStrings(TQvMemoStrings& StringList, const std::vector<std::wstring>& Switches,
                                         TSuperSortOptionSet Options) {
  Prepare(Switches, Options);
  FRepeats.clear();
  FRepeatsFound = false;
  if (StringList.GetCount() == 0) return {};
  const int first = std::max(FStartAtLine, 0);
  const int last = std::min(FEndAtLine, StringList.GetCount() - 1);
  if (last < first) return {};
  // Each row's key made once, from the row's text as it is read.
  const size_t n = static_cast<size_t>(last - first + 1);
  std::vector<int> order;
  // The rows are read in place (the store's item for walks), not copied out one by one.
  auto row = [&](size_t i) { return StringList.GetPointerToListItem(first + static_cast<int>(i))->FString; };
  // The same as stored, for the text keys: a one-byte row is read as it is, never widened.
  auto stored = [&](size_t i) { return StringList.GetStoredChars(first + static_cast<int>(i)); };
  if (FEvalNumeric) {
    std::vector<double> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = MakeNumericKey(row(i));
    order = OrderOfNumbers(keys);
  } else {
    // The room the keys take at most, reserved at once (growing a buffer of a million keys
    // copies it and touches fresh memory each time): a tab becomes no more than TabSize
    // blanks, and a column key holds no more than its columns.
    const size_t tab = static_cast<size_t>(std::max(FTabSize, 1));
    const size_t from = static_cast<size_t>(std::max(FStartPos, 1) - 1);
    const size_t columns = !FIsPositional ? SIZE_MAX
                           : FEndPos >= 1 && static_cast<size_t>(FEndPos) > from ? static_cast<size_t>(FEndPos) - from
                                                                                 : 0;
    //
    // A whole-row key keeps its tabs (a million rows with tabs take megabytes less), each then
    // read from column 0 and compared as expanded, unless a row with a tab loses blanks at its
    // start: what follows them would not start at column 0.
    bool keepTabs = !FIsPositional && !FIsDelimited;
    bool anyTab = false;
    size_t bound = 0, rawBound = 0;
    for (size_t i = 0; i < n; ++i) {
      const TRowChars r = stored(i);
      size_t tabs = 0;
      unsigned front = 0;
      if (r.Narrow) {
        const std::string_view b = r.Bytes();
        tabs = static_cast<size_t>(std::count(b.begin(), b.end(), '\t'));
        if (!b.empty()) front = Unit(b.front());
      } else {
        const std::wstring_view w = r.Wide();
        tabs = static_cast<size_t>(std::count(w.begin(), w.end(), L'\t'));
        if (!w.empty()) front = Unit(w.front());
      }
      bound += std::min(r.Len + tabs * (tab - 1), columns) + 1;
      rawBound += r.Len + 1;
      anyTab = anyTab || tabs;
      if (tabs && FIgnoreBlank && front <= L' ') keepTabs = false;
    }
    std::vector<int> tied;
    FKeepTabs = keepTabs;
    try {
      order = LogicalOrderOfKeys(
          n, keepTabs ? rawBound : bound, 
          [&](size_t i, TMixedKey& view) {
            const TRowChars r = stored(i);
            size_t a = 0, b = 0;
            if (!KeyPart(r, a, b)) return false;
            view = {static_cast<const char*>(r.Data) + a, b - a, false};
            return true;
          },
          [&](size_t i, auto& out) {
            const TRowChars r = stored(i);
            return r.Narrow ? AppendKey(r.Bytes(), out) : AppendKey(r.Wide(), out);
          },
          FDescending, FFindRepeats ? &tied : nullptr, keepTabs && anyTab ? static_cast<int>(tab) : 0);
    } catch (...) {
      FKeepTabs = false;
      throw;
    }
    FKeepTabs = false;
    if (FFindRepeats) FindRepeats(StringList, first, order, tied);
  }
  // Rows already in order stay as they are.
  bool moved = false;
  for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != static_cast<int>(i);
  if (moved) StringList.ReorderRows(first, order);
  return order;
}
