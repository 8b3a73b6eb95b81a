// EditorConfig glob matching.
//
// A glob is compiled into a small automaton (one state per element; brace alternatives joined by
// a split state, each alternative ending in a jump to the state after the group) and the
// automaton is run over the name one position at a time, keeping the set of states alive at that
// position. Backtracking over stars and alternatives would take exponential time on globs such
// as "*a*a*a*a*b" or nested groups; this takes at most states x (name length + 1) steps.
//
// Section headers come from any folder a user opens, so the glob may be hostile: 100,000
// unclosed "[" or "{". One pass before compiling finds, for every position, where a bracket set
// starting there would close and how every brace group is split and closed; the compiler then
// reads each character a bounded number of times and needs no recursion, and the memory stays
// proportional to the glob's length plus the name's length.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/EditCfg.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// End of the run of digits that starts at Pos (Pos itself when there is none), looking no
// further than End.
int DigitsEnd(const std::wstring& s, int Pos, int End) {
  while (Pos < End && IsDigit(s[Pos])) ++Pos;
  return Pos;
}

// Parses s[Begin, End): an optional "-" and digits; false on overflow.
bool ParseInt64(const std::wstring& s, int Begin, int End, int64_t& value) {
  bool negative = Begin < End && s[Begin] == L'-';
  uint64_t v = 0;
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  for (int i = negative ? Begin + 1 : Begin; i < End; ++i) {
    uint64_t d = uint64_t(s[i] - L'0');
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  value = negative ? int64_t(0 - v) : int64_t(v);
  return true;
}

// Width an end s[Begin, End) written with a leading zero asks for ("01" gives 2, "-05" gives 3);
// 0 otherwise.
int ZeroPadWidth(const std::wstring& s, int Begin, int End) {
  int digits = (Begin < End && s[Begin] == L'-') ? Begin + 1 : Begin;
  if (End - digits > 1 && s[digits] == L'0') return End - Begin;
  return 0;
}

// Decides whether the group P[Open] = "{" ... P[Close] = "}" is a numeric or character range and
// fills the range fields of Info. The text before the first ".." must be a whole number or one
// character that is not a digit (and the ".." must come before any comma); the text after it up
// to the "}" a whole number, or one character, or "\" and a character. Only the digits right
// after the "{" and after the ".." are looked at, so nested groups cost nothing extra.
void ReadRange(const std::wstring& P, int Open, int Close, TBraceInfo& Info) {
  const int a = Open + 1;
  const bool fromIsNumber = a < Close && (IsDigit(P[a]) || (P[a] == L'-' && a + 1 < Close && IsDigit(P[a + 1])));
  if (fromIsNumber) {
    const int fromEnd = DigitsEnd(P, P[a] == L'-' ? a + 1 : a, Close);
    if (fromEnd + 2 > Close || P[fromEnd] != L'.' || P[fromEnd + 1] != L'.') return;
    const int to = fromEnd + 2;
    const int toDigits = (to < Close && P[to] == L'-') ? to + 1 : to;
    const int toEnd = DigitsEnd(P, toDigits, Close);
    if (toEnd == toDigits || toEnd != Close) return;
    if (!ParseInt64(P, a, fromEnd, Info.rngInt1) || !ParseInt64(P, to, toEnd, Info.rngInt2)) return;
    Info.isRange = true;
    Info.rngIsNum = true;
    Info.rngWidth = std::max(ZeroPadWidth(P, a, fromEnd), ZeroPadWidth(P, to, toEnd));
    return;
  }
  // One character, then the first ".." of the group: a "." or "," first never starts a range.
  if (a + 3 > Close || P[a] == L'.' || P[a] == L',' || P[a + 1] != L'.' || P[a + 2] != L'.') return;
  const int toLength = Close - (a + 3);
  if (toLength == 1 || (toLength == 2 && P[a + 3] == L'\\')) {
    Info.isRange = true;
    Info.rngCh1 = P[a];
    Info.rngCh2 = P[Close - 1];
  }
}

// Where bracket sets and brace groups of a glob end, found in one pass each.
struct TGlobIndex {
  // For a position j just inside a "[" (after a "!" that negates the set): the first "]" at or
  // after j that no backslash escapes, or -1 when a "/" or the end of the glob comes first.
  std::vector<int> SetClose;
  // For an unescaped "{": the position of its matching "}", or -1.
  std::vector<int> BraceClose;
  // For an unescaped "{" and for each comma that splits a group: the next comma of the same
  // group at its top level, or its "}".
  std::vector<int> NextSeparator;

  explicit TGlobIndex(const std::wstring& P) {
    const int n = static_cast<int>(P.size());
    // A character is escaped when an odd run of backslashes stands before it; the run is the same
    // whichever "[" or "{" a scan started from, since neither is a backslash.
    std::vector<bool> escaped(size_t(n), false);
    for (int i = 0; i + 1 < n; ++i)
      if (P[i] == L'\\' && !escaped[size_t(i)]) escaped[size_t(i) + 1] = true;

    SetClose.assign(size_t(n) + 1, -1);
    for (int j = n - 1; j >= 0; --j) {
      if (P[j] == L'/')
        SetClose[size_t(j)] = -1;
      else if (P[j] == L']' && !escaped[size_t(j)])
        SetClose[size_t(j)] = j;
      else
        SetClose[size_t(j)] = SetClose[size_t(j) + 1];
    }

    BraceClose.assign(size_t(n), -1);
    NextSeparator.assign(size_t(n), -1);
    std::vector<int> open;          // unescaped "{" not closed yet
    std::vector<int> lastSeparator;  // per open group: its "{" or its latest comma
    for (int i = 0; i < n; ++i) {
      if (escaped[size_t(i)]) continue;
      if (P[i] == L'{') {
        open.push_back(i);
        lastSeparator.push_back(i);
      } else if (P[i] == L',' && !open.empty()) {
        NextSeparator[size_t(lastSeparator.back())] = i;
        lastSeparator.back() = i;
      } else if (P[i] == L'}' && !open.empty()) {
        BraceClose[size_t(open.back())] = i;
        NextSeparator[size_t(lastSeparator.back())] = i;
        open.pop_back();
        lastSeparator.pop_back();
      }
    }
  }
};

enum class TGlobKind : uint8_t {
  Char, AnyChar, Set, Star, DoubleStar, CharRange, NumRange, Split, Fork, Jump, Match, Fail
};

struct TGlobState {
  TGlobKind Kind = TGlobKind::Fail;
  wchar_t Lo = 0, Hi = 0;  // Char: Lo; CharRange: Lo to Hi
  int Next = -1;
  int Aux = -1;   // Set, NumRange: its index; Split: first of its alternatives; Fork: the other way
  int Count = 0;  // Split: number of alternatives
};

struct TCharSet {
  bool Negated = false;
  int First = 0, Count = 0;  // its ranges in TGlob::SetRanges
};

struct TNumRange {
  int64_t Lo = 0, Hi = 0;
  int Width = 0;
};

// A compiled glob.
struct TGlob {
  std::vector<TGlobState> States;
  std::vector<int> Alts;  // start state of every alternative, per split
  std::vector<TCharSet> Sets;
  std::vector<std::pair<wchar_t, wchar_t>> SetRanges;
  std::vector<TNumRange> NumRanges;
  int Start = 0;

  bool SetHolds(const TCharSet& Set, wchar_t c) const {
    auto first = SetRanges.begin() + Set.First;
    bool in = std::any_of(first, first + Set.Count, [c](const auto& r) { return c >= r.first && c <= r.second; });
    return in != Set.Negated;
  }
};

class TGlobCompiler {
public:
  TGlobCompiler(const std::wstring& Pattern, bool PathMode) : P(Pattern), FPathMode(PathMode), FIndex(Pattern) {}

  // Compiles the glob in one forward pass; groups are tracked on a stack of frames, not by
  // recursion.
  TGlob Compile() {
    const int n = static_cast<int>(P.size());
    int i = 0;
    for (;;) {
      if (!FFrames.empty() && i == FFrames.back().AltEnd) {
        i = EndAlternative(i);
        continue;
      }
      if (i >= n) break;
      i = CompileElement(i, FFrames.empty() ? n : FFrames.back().AltEnd);
    }
    Add(TGlobState{TGlobKind::Match});
    return std::move(G);
  }

private:
  // An open brace group being compiled.
  struct TFrame {
    int Slot;       // the next free entry of its alternatives in G.Alts
    int Close;      // position of its "}"
    int AltEnd;     // end of the alternative being compiled (a comma or the "}")
    int JumpChain;  // the jumps ending its alternatives, linked through Next until patched
  };

  int Add(TGlobState s) {
    s.Next = static_cast<int>(G.States.size()) + 1;  // the state compiled next, unless changed
    G.States.push_back(s);
    return static_cast<int>(G.States.size()) - 1;
  }

  static TGlobState Char(wchar_t c) {
    TGlobState s{TGlobKind::Char};
    s.Lo = c;
    return s;
  }

  // Ends the alternative at position i (a comma or the group's "}"); returns where to go on.
  int EndAlternative(int i) {
    TFrame& f = FFrames.back();
    const int jump = Add(TGlobState{TGlobKind::Jump});
    G.States[size_t(jump)].Next = f.JumpChain;
    f.JumpChain = jump;
    if (i == f.Close) {
      const int after = static_cast<int>(G.States.size());
      for (int j = f.JumpChain; j >= 0;) {
        const int prev = G.States[size_t(j)].Next;
        G.States[size_t(j)].Next = after;
        j = prev;
      }
      FFrames.pop_back();
      return i + 1;
    }
    G.Alts[size_t(f.Slot++)] = static_cast<int>(G.States.size());
    f.AltEnd = FIndex.NextSeparator[size_t(i)];
    return i + 1;
  }

  // Compiles the element at i, inside an alternative (or the glob) ending at End; returns the
  // position after it.
  int CompileElement(int i, int End) {
    const wchar_t c = P[i];
    if (c == L'\\') {
      if (i + 1 < End) {
        Add(Char(P[i + 1]));
        return i + 2;
      }
      Add(TGlobState{TGlobKind::Fail});  // a trailing backslash matches nothing
      return i + 1;
    }
    if (c == L'*') {
      int j = i;
      while (j < End && P[j] == L'*') ++j;
      const bool doubleStar = j - i > 1;
      if (FPathMode && doubleStar && (i == 0 || P[i - 1] == L'/') && j < End && P[j] == L'/') {
        // "/**/" of a path glob takes whole folders or none: a fork past the stars and the "/"
        // that follows them (compiled next as one state).
        TGlobState fork{TGlobKind::Fork};
        fork.Aux = static_cast<int>(G.States.size()) + 3;
        Add(fork);
      }
      Add(TGlobState{doubleStar ? TGlobKind::DoubleStar : TGlobKind::Star});
      return j;
    }
    if (c == L'?') {
      Add(TGlobState{TGlobKind::AnyChar});
      return i + 1;
    }
    if (c == L'[') return CompileSet(i, End);
    if (c == L'{') return CompileBrace(i);
    Add(Char(c));
    return i + 1;
  }

  // A bracket set, or "[" itself when no "]" closes it before a "/" or the end.
  int CompileSet(int i, int End) {
    int j = i + 1;
    const bool negated = j < End && P[j] == L'!';
    if (negated) ++j;
    const int close = FIndex.SetClose[size_t(j)];
    if (close < 0 || close >= End) {
      Add(Char(L'['));
      return i + 1;
    }
    TCharSet set;
    set.Negated = negated;
    set.First = static_cast<int>(G.SetRanges.size());
    // Entries: x-y, "\" and a character, or a character; "-" first or last is itself. Every "]"
    // before close is escaped, and a backslash always has its character before close.
    while (j < close) {
      wchar_t lo = P[j];
      j += lo == L'\\' ? 2 : 1;
      if (lo == L'\\') lo = P[j - 1];
      if (j + 1 < close && P[j] == L'-') {
        wchar_t hi = P[j + 1];
        j += 2;
        if (hi == L'\\') hi = P[j++];
        if (lo <= hi) G.SetRanges.emplace_back(lo, hi);  // a reversed range holds nothing
      } else {
        G.SetRanges.emplace_back(lo, lo);
      }
    }
    set.Count = static_cast<int>(G.SetRanges.size()) - set.First;
    TGlobState s{TGlobKind::Set};
    s.Aux = static_cast<int>(G.Sets.size());
    G.Sets.push_back(set);
    Add(s);
    return close + 1;
  }

  // A range, a group of alternatives, or "{" itself.
  int CompileBrace(int i) {
    const int close = FIndex.BraceClose[size_t(i)];
    if (close < 0) {
      Add(Char(L'{'));
      return i + 1;
    }
    TBraceInfo range;
    ReadRange(P, i, close, range);
    if (range.isRange && range.rngIsNum) {
      TGlobState s{TGlobKind::NumRange};
      s.Aux = static_cast<int>(G.NumRanges.size());
      G.NumRanges.push_back(TNumRange{std::min(range.rngInt1, range.rngInt2), std::max(range.rngInt1, range.rngInt2),
                                      range.rngWidth});
      Add(s);
      return close + 1;
    }
    if (range.isRange) {
      TGlobState s{TGlobKind::CharRange};
      s.Lo = std::min(range.rngCh1, range.rngCh2);
      s.Hi = std::max(range.rngCh1, range.rngCh2);
      Add(s);
      return close + 1;
    }
    const int firstSeparator = FIndex.NextSeparator[size_t(i)];
    if (firstSeparator == close) {  // no comma: the brace is itself
      Add(Char(L'{'));
      return i + 1;
    }
    int count = 1;
    for (int k = firstSeparator; k != close; k = FIndex.NextSeparator[size_t(k)]) ++count;
    TGlobState split{TGlobKind::Split};
    split.Aux = static_cast<int>(G.Alts.size());
    split.Count = count;
    G.Alts.resize(G.Alts.size() + size_t(count), -1);
    const int splitState = Add(split);
    G.Alts[size_t(split.Aux)] = splitState + 1;
    FFrames.push_back(TFrame{split.Aux + 1, close, firstSeparator, -1});
    return i + 1;
  }

  const std::wstring& P;
  bool FPathMode;
  TGlobIndex FIndex;
  std::vector<TFrame> FFrames;
  TGlob G;
};

// The number a numeric range reads at each position of the name: an optional "-" and the longest
// run of digits after it.
class TNameNumbers {
public:
  explicit TNameNumbers(const std::wstring& Name) : FName(Name) {
    const size_t n = Name.size();
    FDigitsEnd.assign(n + 1, int(n));
    FZerosEnd.assign(n + 1, int(n));
    for (size_t k = n; k-- > 0;) {
      FDigitsEnd[k] = IsDigit(Name[k]) ? FDigitsEnd[k + 1] : int(k);
      FZerosEnd[k] = Name[k] == L'0' ? FZerosEnd[k + 1] : int(k);
    }
  }

  // Characters the range takes at Pos; 0 when the number there is out of the range or not
  // written as the range asks.
  int Length(const TNumRange& R, size_t Pos) const {
    size_t q = Pos;
    const bool negative = q < FName.size() && FName[q] == L'-';
    if (negative) ++q;
    const int digitsBegin = int(q);
    const int end = FDigitsEnd[q];
    if (end == digitsBegin) return 0;
    // Leading zeros do not count towards the value; more than 19 other digits overflow.
    const int significant = std::min(FZerosEnd[q], end);
    if (end - significant > 19) return 0;
    uint64_t v = 0;
    for (int k = significant; k < end; ++k) v = v * 10 + uint64_t(FName[size_t(k)] - L'0');
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (v > limit) return 0;
    const int64_t value = negative ? int64_t(0 - v) : int64_t(v);
    if (value < R.Lo || value > R.Hi) return 0;
    const bool leadingZero = end - digitsBegin > 1 && FName[size_t(digitsBegin)] == L'0';
    const int len = end - int(Pos);
    const bool ok = R.Width == 0 ? !leadingZero : (leadingZero ? len == R.Width : len >= R.Width);
    return ok ? len : 0;
  }

private:
  const std::wstring& FName;
  std::vector<int> FDigitsEnd;  // end of the run of digits starting at each position
  std::vector<int> FZerosEnd;   // end of the run of zeros starting at each position
};

// The states alive at one position of the name, each listed once.
struct TStateList {
  std::vector<int> Items;
  std::vector<int> Stamp;  // per state: the position it was last listed for
  int Pos = -1;

  explicit TStateList(size_t States) : Stamp(States, -1) {}
  void Add(int s) {
    if (Stamp[size_t(s)] == Pos) return;
    Stamp[size_t(s)] = Pos;
    Items.push_back(s);
  }
  void Reset(int NewPos) {
    Items.clear();
    Pos = NewPos;
  }
};

bool Run(const TGlob& G, const std::wstring& Name) {
  const std::vector<TGlobState>& states = G.States;
  const size_t n = Name.size();
  std::unique_ptr<TNameNumbers> numbers;
  if (!G.NumRanges.empty()) numbers = std::make_unique<TNameNumbers>(Name);

  TStateList cur(states.size()), next(states.size());
  // A numeric range jumps over a whole number. Every number it can start on at the positions
  // still ahead ends at the same place (the end of the run of digits being read), so one list
  // holds all such jumps.
  TStateList ahead(states.size());
  cur.Reset(0);
  next.Reset(1);
  cur.Add(G.Start);
  for (size_t pos = 0;; ++pos) {
    const bool more = pos < n;
    const wchar_t c = more ? Name[pos] : 0;
    for (size_t k = 0; k < cur.Items.size(); ++k) {
      const int si = cur.Items[k];
      const TGlobState& s = states[size_t(si)];
      switch (s.Kind) {
        case TGlobKind::Match:
          if (!more) return true;
          break;
        case TGlobKind::Char:
          if (more && c == s.Lo) next.Add(s.Next);
          break;
        case TGlobKind::AnyChar:
          if (more) next.Add(s.Next);
          break;
        case TGlobKind::Set:
          if (more && c != L'/' && G.SetHolds(G.Sets[size_t(s.Aux)], c)) next.Add(s.Next);
          break;
        case TGlobKind::Star:
          cur.Add(s.Next);
          if (more && c != L'/') next.Add(si);
          break;
        case TGlobKind::DoubleStar:
          cur.Add(s.Next);
          if (more) next.Add(si);
          break;
        case TGlobKind::CharRange:
          if (more && c >= s.Lo && c <= s.Hi) next.Add(s.Next);
          break;
        case TGlobKind::NumRange:
          if (int len = more ? numbers->Length(G.NumRanges[size_t(s.Aux)], pos) : 0; len == 1) {
            next.Add(s.Next);
          } else if (len > 1) {
            ahead.Pos = static_cast<int>(pos) + len;
            ahead.Add(s.Next);
          }
          break;
        case TGlobKind::Split:
          for (int k2 = 0; k2 < s.Count; ++k2) cur.Add(G.Alts[size_t(s.Aux + k2)]);
          break;
        case TGlobKind::Fork:
          cur.Add(s.Next);
          cur.Add(s.Aux);
          break;
        case TGlobKind::Jump:
          cur.Add(s.Next);
          break;
        case TGlobKind::Fail:
          break;
      }
    }
    if (!more) return false;
    std::swap(cur, next);
    next.Reset(static_cast<int>(pos) + 2);
    if (ahead.Pos == static_cast<int>(pos) + 1) {
      for (int s : ahead.Items) cur.Add(s);
      ahead.Reset(-1);
    }
    if (cur.Items.empty() && ahead.Items.empty()) return false;
  }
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
  ReadRange(p, Pos, close, info);
  return info;
}

// The compiler and its index are gone before the run starts, so the two never hold memory at once.
bool GlobMatch(const std::wstring& Pattern, const std::wstring& Name) {
  if (Pattern == L"*") return !Name.empty();
  const TGlob glob = TGlobCompiler(Pattern, false).Compile();
  return Run(glob, Name);
}

bool GlobMatchPath(const std::wstring& Pattern, const std::wstring& RelativePath) {
  const TGlob glob = TGlobCompiler(!Pattern.empty() && Pattern[0] == L'/' ? Pattern.substr(1) : Pattern, true).Compile();
  return Run(glob, RelativePath);
}
