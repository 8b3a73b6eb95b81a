// EditorConfig glob matching.
//
// A glob is compiled into a small automaton (one state per element, brace alternatives joined by a
// split state whose branches all continue at the state after the group) and the automaton is run
// over the name by a search that visits each (state, position) pair at most once. Backtracking over
// stars and alternatives would take exponential time on globs such as "*a*a*a*a*b" or nested
// groups; this takes at most states x (name length + 1) steps.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/EditCfg.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// "-" followed by at least one digit, or digits alone.
bool IsWholeNumber(const std::wstring& s) {
  size_t i = (!s.empty() && s[0] == L'-') ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!IsDigit(s[i])) return false;
  return true;
}

// Parses an optional "-" and digits; false on overflow.
bool ParseInt64(const std::wstring& s, int64_t& value) {
  bool negative = !s.empty() && s[0] == L'-';
  uint64_t v = 0;
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  for (size_t i = negative ? 1 : 0; i < s.size(); ++i) {
    uint64_t d = uint64_t(s[i] - L'0');
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  value = negative ? int64_t(0 - v) : int64_t(v);
  return true;
}

// Width an end written with a leading zero asks for ("01" gives 2, "-05" gives 3); 0 otherwise.
int ZeroPadWidth(const std::wstring& s) {
  size_t digits = (!s.empty() && s[0] == L'-') ? 1 : 0;
  if (s.size() - digits > 1 && s[digits] == L'0') return static_cast<int>(s.size());
  return 0;
}

enum class TGlobKind { Char, AnyChar, Set, Star, DoubleStar, CharRange, NumRange, Split, Match, Fail };

struct TGlobState {
  TGlobKind Kind = TGlobKind::Fail;
  wchar_t Ch = 0, Lo = 0, Hi = 0;  // Char; CharRange
  int SetIndex = -1;               // Set
  int64_t NumLo = 0, NumHi = 0;    // NumRange
  int Width = 0;                   // NumRange
  int Next = -1;
  std::vector<int> Alts;  // Split
};

struct TCharSet {
  bool Negated = false;
  std::vector<std::pair<wchar_t, wchar_t>> Ranges;
  bool Holds(wchar_t c) const {
    bool in = std::any_of(Ranges.begin(), Ranges.end(),
                          [c](const auto& r) { return c >= r.first && c <= r.second; });
    return in != Negated;
  }
};

// Groups nested deeper than this are taken literally; it bounds the compiler's recursion for
// hostile globs, far beyond anything a real .editorconfig holds.
constexpr int MaxGroupDepth = 200;

class TGlobCompiler {
public:
  explicit TGlobCompiler(const std::wstring& pattern) : P(pattern) {}

  int Compile() {
    int match = Add(TGlobState{TGlobKind::Match});
    return CompileSeq(0, static_cast<int>(P.size()), match, 0);
  }

  std::vector<TGlobState> States;
  std::vector<TCharSet> Sets;

private:
  struct TElement {
    TGlobState State;       // a single-state element
    int AltGroupBegin = -1; // for a group: position of its "{"
    TBraceInfo Group;
    int GroupEnd = -1;      // position of the group's "}"
  };

  int Add(TGlobState s) {
    States.push_back(std::move(s));
    return static_cast<int>(States.size()) - 1;
  }

  // Tries to read a bracket set starting at the "[" at pos; returns the position after its "]".
  int ParseSet(int pos, int end, TCharSet& set) {
    int j = pos + 1;
    if (j < end && P[j] == L'!') {
      set.Negated = true;
      ++j;
    }
    for (;;) {
      if (j >= end || P[j] == L'/') return -1;
      wchar_t c = P[j];
      if (c == L']') return j + 1;
      wchar_t lo;
      if (c == L'\\') {
        if (j + 1 >= end || P[j + 1] == L'/') return -1;
        lo = P[j + 1];
        j += 2;
      } else {
        lo = c;
        ++j;
      }
      if (j + 1 < end && P[j] == L'-' && P[j + 1] != L']') {
        wchar_t hi;
        if (P[j + 1] == L'/') return -1;
        if (P[j + 1] == L'\\') {
          if (j + 2 >= end || P[j + 2] == L'/') return -1;
          hi = P[j + 2];
          j += 3;
        } else {
          hi = P[j + 1];
          j += 2;
        }
        if (lo <= hi) set.Ranges.emplace_back(lo, hi);  // a reversed range holds nothing
      } else {
        set.Ranges.emplace_back(lo, lo);
      }
    }
  }

  std::vector<TElement> Tokenize(int begin, int end, int depth) {
    std::vector<TElement> out;
    int i = begin;
    while (i < end) {
      TElement e;
      wchar_t c = P[i];
      if (c == L'\\') {
        if (i + 1 < end) {
          e.State = TGlobState{TGlobKind::Char, P[i + 1]};
          i += 2;
        } else {
          e.State = TGlobState{TGlobKind::Fail};  // a trailing backslash matches nothing
          i += 1;
        }
      } else if (c == L'*') {
        int j = i;
        while (j < end && P[j] == L'*') ++j;
        e.State = TGlobState{j - i == 1 ? TGlobKind::Star : TGlobKind::DoubleStar};
        i = j;
      } else if (c == L'?') {
        e.State = TGlobState{TGlobKind::AnyChar};
        ++i;
      } else if (c == L'[') {
        TCharSet set;
        int after = ParseSet(i, end, set);
        if (after < 0) {
          e.State = TGlobState{TGlobKind::Char, L'['};
          ++i;
        } else {
          Sets.push_back(std::move(set));
          e.State = TGlobState{TGlobKind::Set};
          e.State.SetIndex = static_cast<int>(Sets.size()) - 1;
          i = after;
        }
      } else if (c == L'{' && depth < MaxGroupDepth) {
        TBraceInfo info = ScanBrace(P, i, end);
        if (info.nextIdx < 0 || (!info.isRange && info.commaCount == 0)) {
          e.State = TGlobState{TGlobKind::Char, L'{'};
          ++i;
        } else if (info.isRange && info.rngIsNum) {
          e.State = TGlobState{TGlobKind::NumRange};
          e.State.NumLo = std::min(info.rngInt1, info.rngInt2);
          e.State.NumHi = std::max(info.rngInt1, info.rngInt2);
          e.State.Width = info.rngWidth;
          i = info.nextIdx;
        } else if (info.isRange) {
          e.State = TGlobState{TGlobKind::CharRange};
          e.State.Lo = std::min(info.rngCh1, info.rngCh2);
          e.State.Hi = std::max(info.rngCh1, info.rngCh2);
          i = info.nextIdx;
        } else {
          e.AltGroupBegin = i;
          e.Group = std::move(info);
          e.GroupEnd = e.Group.nextIdx - 1;
          i = e.Group.nextIdx;
        }
      } else {
        e.State = TGlobState{TGlobKind::Char, c};
        ++i;
      }
      out.push_back(std::move(e));
    }
    return out;
  }

  // Compiles P[begin, end) so that it continues at state next; returns its first state.
  int CompileSeq(int begin, int end, int next, int depth) {
    std::vector<TElement> elements = Tokenize(begin, end, depth);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
      if (it->AltGroupBegin >= 0) {
        const TBraceInfo& g = it->Group;
        TGlobState split{TGlobKind::Split};
        for (int k = 0; k < g.ofsCount; ++k) {
          int altEnd = (k + 1 < g.ofsCount) ? g.ofs[k + 1] - 1 : it->GroupEnd;
          split.Alts.push_back(CompileSeq(g.ofs[k], altEnd, next, depth + 1));
        }
        next = Add(std::move(split));
      } else {
        TGlobState s = it->State;
        s.Next = next;
        next = Add(std::move(s));
      }
    }
    return next;
  }

  const std::wstring& P;
};

// Characters a numeric range takes at pos: an optional "-" and the longest run of digits after it;
// 0 when the number there is out of range or not written as the range asks.
int NumberLength(const TGlobState& s, const std::wstring& name, size_t pos) {
  size_t q = pos;
  if (q < name.size() && name[q] == L'-') ++q;
  size_t digitsBegin = q;
  while (q < name.size() && IsDigit(name[q])) ++q;
  if (q == digitsBegin) return 0;
  std::wstring text = name.substr(pos, q - pos);
  int64_t value;
  if (!ParseInt64(text, value) || value < s.NumLo || value > s.NumHi) return 0;
  bool leadingZero = q - digitsBegin > 1 && name[digitsBegin] == L'0';
  int len = static_cast<int>(text.size());
  bool ok = s.Width == 0 ? !leadingZero : (leadingZero ? len == s.Width : len >= s.Width);
  return ok ? len : 0;
}

}  // namespace

TBraceInfo ScanBrace(const std::wstring& Pattern, int Pos, int End) {
  TBraceInfo info;
  const std::wstring& p = Pattern;
  info.ofs.push_back(Pos + 1);
  int depth = 0;
  int close = -1;
  for (int j = Pos + 1; j < End; ++j) {
    wchar_t c = p[j];
    if (c == L'\\') {
      ++j;
    } else if (c == L'{') {
      ++depth;
    } else if (c == L'}') {
      if (depth == 0) {
        close = j;
        break;
      }
      --depth;
    } else if (c == L',' && depth == 0) {
      ++info.commaCount;
      info.ofs.push_back(j + 1);
    }
  }
  info.ofsCount = static_cast<int>(info.ofs.size());
  if (close < 0) return info;
  info.nextIdx = close + 1;

  // A range: from ".." to, with the ".." before any comma and "}" right after the second end.
  std::wstring content = p.substr(Pos + 1, close - Pos - 1);
  size_t dots = content.find(L"..");
  size_t firstComma = info.commaCount > 0 ? size_t(info.ofs[1] - 1 - (Pos + 1)) : content.size();
  if (dots == std::wstring::npos || dots >= firstComma) return info;
  std::wstring from = content.substr(0, dots);
  std::wstring to = content.substr(dots + 2);
  if (IsWholeNumber(from) && IsWholeNumber(to)) {
    if (ParseInt64(from, info.rngInt1) && ParseInt64(to, info.rngInt2)) {
      info.isRange = true;
      info.rngIsNum = true;
      info.rngWidth = std::max(ZeroPadWidth(from), ZeroPadWidth(to));
    }
  } else if (from.size() == 1 && !IsDigit(from[0])) {
    if (to.size() == 1 || (to.size() == 2 && to[0] == L'\\')) {
      info.isRange = true;
      info.rngCh1 = from[0];
      info.rngCh2 = to.back();
    }
  }
  return info;
}

bool GlobMatch(const std::wstring& Pattern, const std::wstring& Name) {
  if (Pattern == L"*") return !Name.empty();

  TGlobCompiler compiler(Pattern);
  const int start = compiler.Compile();
  const std::vector<TGlobState>& states = compiler.States;
  const size_t n = Name.size();
  const size_t width = n + 1;

  std::vector<bool> visited(states.size() * width, false);
  std::vector<std::pair<int, size_t>> stack;
  auto push = [&](int state, size_t pos) {
    size_t key = size_t(state) * width + pos;
    if (!visited[key]) {
      visited[key] = true;
      stack.emplace_back(state, pos);
    }
  };
  push(start, 0);
  while (!stack.empty()) {
    auto [si, pos] = stack.back();
    stack.pop_back();
    const TGlobState& s = states[si];
    const bool more = pos < n;
    const wchar_t c = more ? Name[pos] : 0;
    switch (s.Kind) {
      case TGlobKind::Match:
        if (!more) return true;
        break;
      case TGlobKind::Char:
        if (more && c == s.Ch) push(s.Next, pos + 1);
        break;
      case TGlobKind::AnyChar:
        if (more) push(s.Next, pos + 1);
        break;
      case TGlobKind::Set:
        if (more && c != L'/' && compiler.Sets[s.SetIndex].Holds(c)) push(s.Next, pos + 1);
        break;
      case TGlobKind::Star:
        push(s.Next, pos);
        if (more && c != L'/') push(si, pos + 1);
        break;
      case TGlobKind::DoubleStar:
        push(s.Next, pos);
        if (more) push(si, pos + 1);
        break;
      case TGlobKind::CharRange:
        if (more && c >= s.Lo && c <= s.Hi) push(s.Next, pos + 1);
        break;
      case TGlobKind::NumRange:
        if (int len = NumberLength(s, Name, pos); len > 0) push(s.Next, pos + size_t(len));
        break;
      case TGlobKind::Split:
        for (int alt : s.Alts) push(alt, pos);
        break;
      case TGlobKind::Fail:
        break;
    }
  }
  return false;
}
