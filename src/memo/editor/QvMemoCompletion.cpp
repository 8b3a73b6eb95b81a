// What completion reads of the text: the word and the lookup expression left of the caret, the
// letters of an abbreviation, the document's words that start with a prefix, the kind of value
// a JavaScript or Python variable was given, and an expression with its bracket contents taken
// out. Everything here only reads the line store; which lists to show is decided elsewhere.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/SysUtils.h"

namespace {

bool InSet(std::wstring_view Set, wchar_t c) { return Set.find(c) != std::wstring_view::npos; }

// Stop sets of LeftWordAtXY (no-break space and middle dot count as blanks).
constexpr std::wstring_view kTokenBoundaryStops = L"\t \"'();>[]}\u00A0\u00B7";
constexpr std::wstring_view kBlankStops = L"\t \u00A0\u00B7";
constexpr std::wstring_view kDefaultStops = L"\t (>{\u00A0\u00B7";

bool IsCssFamily(const std::wstring& Name) {
  return SameText(Name, L"css") || SameText(Name, L"sass") || SameText(Name, L"less");
}

// The index of the opening bracket that the closing one at Close pairs with (brackets nested
// between them count as content); npos when it has none.
size_t MatchingOpen(const std::wstring& S, size_t Close, wchar_t Open, wchar_t Shut) {
  int depth = 0;
  for (size_t i = Close + 1; i-- > 0;) {
    if (S[i] == Shut) {
      ++depth;
    } else if (S[i] == Open && --depth == 0) {
      return i;
    }
  }
  return std::wstring::npos;
}

// Whether every bracket of the pair in S has its partner in order.
bool Balanced(const std::wstring& S, wchar_t Open, wchar_t Shut) {
  int depth = 0;
  for (wchar_t c : S) {
    if (c == Open) ++depth;
    if (c == Shut && --depth < 0) return false;
  }
  return depth == 0;
}

// S with what lies inside outermost Open..Shut pairs taken out, the brackets kept.
std::wstring StripPair(const std::wstring& S, wchar_t Open, wchar_t Shut) {
  std::wstring r;
  r.reserve(S.size());
  int depth = 0;
  for (wchar_t c : S) {
    if (c == Open) {
      if (depth++ == 0) r += c;
    } else if (c == Shut) {
      if (--depth == 0) r += c;
    } else if (depth == 0) {
      r += c;
    }
  }
  return r;
}

wchar_t Wide(char c) { return static_cast<unsigned char>(c); }
wchar_t Wide(wchar_t c) { return c; }

// A word's key: the word folded to lower case (ASCII by table, any other word whole by the
// system), into a buffer that is used again, so that repeated words cost no allocation.
template <class C>
void FoldKey(const C* W, size_t N, std::wstring& Key) {
  Key.resize(N);
  bool ascii = true;
  for (size_t j = 0; j < N; ++j) {
    const wchar_t c = Wide(W[j]);
    ascii = ascii && c < 0x80;
    Key[j] = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
  }
  if (!ascii) CharLowerBuffW(Key.data(), static_cast<DWORD>(N));
}

// One word scan of GetWordCompletionList: the prefix in both cases, the delimiters as a table,
// and where the caret's own word is.
struct TWordScan {
  std::wstring Lower, Upper;
  std::vector<uint8_t> Delimiter = std::vector<uint8_t>(0x10000, 0);
  int CaretX = 0, CaretY = 0;
  std::vector<std::wstring> Found;  // distinct without case, the first spelling found
  std::unordered_set<std::wstring> Seen;  // the words found, folded to lower case
  std::wstring Key;

  bool IsDelimiter(wchar_t c) const { return Delimiter[c] != 0; }

  // A word joins the list unless a spelling of it is there already.
  template <class C>
  void Add(const C* W, size_t N) {
    FoldKey(W, N, Key);
    if (Seen.find(Key) != Seen.end()) return;
    Seen.insert(Key);
    std::wstring w(N, L'\0');
    for (size_t j = 0; j < N; ++j) w[j] = Wide(W[j]);
    Found.push_back(std::move(w));
  }

  // Whether W (at least as long as the prefix) starts with the prefix, letter by letter in
  // either case.
  template <class C>
  bool Starts(const C* W) const {
    for (size_t k = 0; k < Lower.size(); ++k)
      if (Wide(W[k]) != Lower[k] && Wide(W[k]) != Upper[k]) return false;
    return true;
  }

  // Occurrences of the prefix that start the row or follow a delimiter; the word runs on over
  // characters that are no delimiters and over dots, and the search goes on after it.
  template <class C>
  void Row(const C* T, size_t N, int RowIndex) {
    const size_t len = Lower.size();
    const wchar_t lo = Lower[0], up = Upper[0];
    size_t i = 0;
    while (i + len <= N) {
      size_t p = i;
      while (p + len <= N && Wide(T[p]) != lo && Wide(T[p]) != up) ++p;
      if (p + len > N) return;
      size_t k = 1;
      while (k < len && (Wide(T[p + k]) == Lower[k] || Wide(T[p + k]) == Upper[k])) ++k;
      if (k < len || (p > 0 && !IsDelimiter(Wide(T[p - 1])))) {
        i = p + 1;
        continue;
      }
      size_t e = p + len;
      while (e < N && (!IsDelimiter(Wide(T[e])) || Wide(T[e]) == L'.')) ++e;
      const bool caretWord = RowIndex == CaretY && static_cast<int>(p) <= CaretX && static_cast<int>(e) >= CaretX;
      if (e - p >= 2 && !caretWord) Add(T + p, e - p);
      i = e;
    }
  }

  void Rows(const TQvMemoStrings& Lines, int From, int To) {
    for (int r = From; r < To; ++r) {
      const TRowChars chars = Lines.GetStoredChars(r);
      if (chars.Narrow)
        Row(static_cast<const char*>(chars.Data), chars.Len, r);
      else
        Row(static_cast<const wchar_t*>(chars.Data), chars.Len, r);
    }
  }
};

// The document's words for any prefix, kept per piece of rows so that an edit only makes its
// own piece read again: a large document is read once, and a request after a key costs a
// lookup per piece instead of a pass over every character.
//
// Within a row, a run is what lies between delimiters other than "."; the scan's words start at
// the run's start and (when "." is a delimiter) after each of its dots, and always end at the
// run's end. A prefix that holds no such delimiter matches within one run, and the scan takes
// the first start of the run that the prefix matches and passes over the rest of the run. So a
// piece keeps each distinct word that some start of a run begins, by key, with where it first
// stands and how much of a longer word of the same run (starting further left) it shares: a
// prefix longer than that cannot match both, so that first occurrence is the scan's word. Cases
// the piece cannot decide alone (a prefix short enough to match the longer word too, a word
// written in more than one way whose first spelling does not match, the caret's piece) read the
// piece's rows as the scan does.
struct TIndexWord {
  uint32_t Key = 0, Len = 0;  // the key in the piece's pool
  uint32_t Row = 0, Col = 0;  // where the word first stands (Row from the piece's first row)
  uint32_t Shared = 0;        // characters of that first one's key a longer word of its run starts with
  bool Mixed = false;         // written in more than one way in the piece
};

struct TIndexPiece {
  enum TState : uint8_t { Unread, Indexed, Plain };  // Plain: always read as the scan does
  int Rows = 0;
  TState State = Unread;
  std::wstring Pool;
  std::vector<TIndexWord> Words;  // by key

  std::wstring_view KeyOf(const TIndexWord& W) const { return std::wstring_view(Pool).substr(W.Key, W.Len); }
};

// Rows of a piece, and the limits beyond which a piece is left to the scan (a row of thousands
// of dots, or a run as long as a page, would make the words of one run cost their square).
constexpr int kPieceRows = 1024;
constexpr size_t kMaxRunStarts = 16;
constexpr size_t kMaxRun = 1024;
// A request reads unread pieces into the index for about this long; the rest it scans.
constexpr double kIndexBudgetSeconds = 0.05;

class TPieceBuilder {
 public:
  TPieceBuilder(const std::vector<uint8_t>& Delimiter) : FDelimiter(Delimiter) {}

  // The piece of rows From..From+Rows-1; false when it must be left to the scan.
  bool Build(const TQvMemoStrings& Lines, int From, int Rows, TIndexPiece& Piece) {
    FLines = &Lines;
    FFrom = From;
    FSlots.assign(4096, 0);
    FUsed = 0;
    Piece.Pool.clear();
    Piece.Words.clear();
    for (int r = 0; r < Rows; ++r) {
      const TRowChars chars = Lines.GetStoredChars(From + r);
      const bool ok = chars.Narrow ? Row(static_cast<const char*>(chars.Data), chars.Len, r, Piece)
                                   : Row(static_cast<const wchar_t*>(chars.Data), chars.Len, r, Piece);
      if (!ok) return false;
    }
    std::sort(Piece.Words.begin(), Piece.Words.end(),
              [&](const TIndexWord& a, const TIndexWord& b) { return Piece.KeyOf(a) < Piece.KeyOf(b); });
    Piece.Pool.shrink_to_fit();
    Piece.Words.shrink_to_fit();
    return true;
  }

 private:
  bool Splits(wchar_t c) const { return FDelimiter[c] != 0 && c != L'.'; }

  template <class C>
  bool Row(const C* T, size_t N, int RowIndex, TIndexPiece& Piece) {
    const bool dotStarts = FDelimiter[L'.'] != 0;
    size_t i = 0;
    while (i < N) {
      if (Splits(Wide(T[i]))) {
        ++i;
        continue;
      }
      const size_t run = i;
      FStarts.clear();
      while (i < N && !Splits(Wide(T[i]))) {
        if (i == run || (dotStarts && Wide(T[i - 1]) == L'.')) FStarts.push_back(i - run);
        ++i;
      }
      if (i - run > kMaxRun || FStarts.size() > kMaxRunStarts) return false;
      FoldKey(T + run, i - run, FRun);
      for (size_t j = 0; j < FStarts.size(); ++j) {
        const size_t q = FStarts[j], len = FRun.size() - q;
        if (len < 2) continue;
        size_t shared = 0;
        for (size_t k = 0; k < j; ++k) {
          size_t m = 0;
          const size_t p = FStarts[k];
          while (q + m < FRun.size() && FRun[p + m] == FRun[q + m]) ++m;
          shared = std::max(shared, m);
        }
        // The word's key as the scan folds it (the run's fold may differ where the run holds
        // other letters than the word).
        if (j == 0) {
          FKey = FRun;
        } else {
          FoldKey(T + run + q, len, FKey);
        }
        Add(T + run + q, RowIndex, run + q, shared, Piece);
      }
    }
    return true;
  }

  static size_t Hash(std::wstring_view Key) {
    size_t h = 14695981039346656037ull;
    for (wchar_t c : Key) h = (h ^ static_cast<size_t>(c)) * 1099511628211ull;
    return h;
  }

  // The word at W whose key is in FKey. The piece's words are found again through an open
  // table of their places in Piece.Words (plus one; 0 is a free slot), their keys in the pool,
  // so that a word costs no allocation of its own.
  template <class C>
  void Add(const C* W, int RowIndex, size_t Col, size_t Shared, TIndexPiece& Piece) {
    const std::wstring_view key = FKey;
    size_t mask = FSlots.size() - 1;
    size_t at = Hash(key) & mask;
    while (const uint32_t slot = FSlots[at]) {
      TIndexWord& w = Piece.Words[slot - 1];
      if (Piece.KeyOf(w) == key) {
        if (!w.Mixed) {
          // Another spelling than the first, read from the first one's row.
          const TRowChars first = FLines->GetStoredChars(FFrom + static_cast<int>(w.Row));
          for (size_t j = 0; j < key.size(); ++j)
            if (first[w.Col + j] != Wide(W[j])) {
              w.Mixed = true;
              break;
            }
        }
        return;
      }
      at = (at + 1) & mask;
    }
    TIndexWord w;
    w.Key = static_cast<uint32_t>(Piece.Pool.size());
    w.Len = static_cast<uint32_t>(key.size());
    w.Row = static_cast<uint32_t>(RowIndex);
    w.Col = static_cast<uint32_t>(Col);
    w.Shared = static_cast<uint32_t>(Shared);
    Piece.Pool.append(key);
    Piece.Words.push_back(w);
    FSlots[at] = static_cast<uint32_t>(Piece.Words.size());
    if (++FUsed * 2 > FSlots.size()) {
      // Half full: twice the slots, every word placed again.
      FSlots.assign(FSlots.size() * 2, 0);
      mask = FSlots.size() - 1;
      for (uint32_t i = 0; i < Piece.Words.size(); ++i) {
        size_t k = Hash(Piece.KeyOf(Piece.Words[i])) & mask;
        while (FSlots[k]) k = (k + 1) & mask;
        FSlots[k] = i + 1;
      }
    }
  }

  const std::vector<uint8_t>& FDelimiter;
  const TQvMemoStrings* FLines = nullptr;
  int FFrom = 0;
  std::vector<uint32_t> FSlots;
  size_t FUsed = 0;
  std::vector<size_t> FStarts;
  std::wstring FRun, FKey;
};

// The pieces of the whole document, brought up to the store's changes before each request.
struct TWordIndex {
  const TQvMemoStrings* Lines = nullptr;
  uint64_t ChangeCount = 0;
  int Rows = 0;
  std::wstring Delimiters;
  std::vector<TIndexPiece> Pieces;

  void Reset(const TQvMemoStrings& L, const std::wstring& D) {
    Lines = &L;
    Delimiters = D;
    Pieces.clear();
    Rows = L.GetCount();
    if (Rows > 0) Pieces.push_back(TIndexPiece{Rows});
    ChangeCount = L.GetChangeCount();
  }

  void Sync(const TQvMemoStrings& L, const std::wstring& D) {
    const uint64_t now = L.GetChangeCount();
    if (Lines != &L || Delimiters != D) return Reset(L, D);
    if (now == ChangeCount) return;
    int first = 0, kept = 0;
    if (!L.ChangedSince(ChangeCount, first, kept)) return Reset(L, D);
    Splice(first, kept, L.GetCount());
    ChangeCount = now;
  }

  // Rows from First on, but for the last Kept, changed; the store now holds NewRows. The pieces
  // they fall in (and small neighbours) become one unread piece.
  void Splice(int First, int Kept, int NewRows) {
    const int oldRows = Rows;
    Rows = NewRows;
    First = std::min({First, oldRows, NewRows});
    Kept = std::max(0, std::min({Kept, oldRows - First, NewRows - First}));
    if (Pieces.empty()) {
      if (NewRows > 0) Pieces.push_back(TIndexPiece{NewRows});
      return;
    }
    const int oldEnd = oldRows - Kept;
    // The piece holding First (the last one when First is the end) and the one holding the
    // last changed row; an insertion between two pieces counts to the later one.
    size_t a = 0, b = 0;
    int start = 0, bEnd = 0;
    {
      int at = 0;
      a = Pieces.size() - 1;
      for (size_t i = 0; i < Pieces.size(); ++i) {
        if (at + Pieces[i].Rows > First) {
          a = i;
          break;
        }
        at += Pieces[i].Rows;
      }
      start = 0;
      for (size_t i = 0; i < a; ++i) start += Pieces[i].Rows;
      const int last = std::max(oldEnd - 1, First);
      b = a;
      bEnd = start + Pieces[a].Rows;
      while (bEnd <= last && b + 1 < Pieces.size()) bEnd += Pieces[++b].Rows;
    }
    auto small = [](const TIndexPiece& P) { return P.State == TIndexPiece::Unread || P.Rows < kPieceRows / 4; };
    if (a > 0 && small(Pieces[a - 1])) start -= Pieces[--a].Rows;
    if (b + 1 < Pieces.size() && small(Pieces[b + 1])) bEnd += Pieces[++b].Rows;
    const int rows = bEnd - start + (NewRows - oldRows);
    Pieces.erase(Pieces.begin() + static_cast<std::ptrdiff_t>(a), Pieces.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    if (rows > 0) Pieces.insert(Pieces.begin() + static_cast<std::ptrdiff_t>(a), TIndexPiece{rows});
  }
};

// Whether the index can answer for the scan's prefix: no character the prefix matches splits a
// run, and each folds to the prefix's lower case letter (so that the words the prefix matches
// lie among the keys that start with it).
bool IndexAnswers(const TWordScan& Scan) {
  std::wstring one;
  for (size_t k = 0; k < Scan.Lower.size(); ++k) {
    for (const wchar_t c : {Scan.Lower[k], Scan.Upper[k]}) {
      if (Scan.IsDelimiter(c) && c != L'.') return false;
      FoldKey(&c, 1, one);
      if (one[0] != Scan.Lower[k]) return false;
    }
  }
  return true;
}

// Adds the piece's words for the scan's prefix; false when the piece cannot decide and its rows
// must be scanned.
bool AddFromPiece(const TQvMemoStrings& Lines, int From, const TIndexPiece& Piece, TWordScan& Scan,
                  std::vector<std::pair<const TIndexWord*, std::wstring>>& Take) {
  const std::wstring_view prefix = Scan.Lower;
  auto it = std::lower_bound(Piece.Words.begin(), Piece.Words.end(), prefix,
                             [&](const TIndexWord& w, std::wstring_view p) { return Piece.KeyOf(w) < p; });
  Take.clear();
  for (; it != Piece.Words.end() && Piece.KeyOf(*it).starts_with(prefix); ++it) {
    const TIndexWord& w = *it;
    Scan.Key.assign(Piece.KeyOf(w));
    if (Scan.Seen.find(Scan.Key) != Scan.Seen.end()) continue;
    const TRowChars row = Lines.GetStoredChars(From + static_cast<int>(w.Row));
    std::wstring spelling(w.Len, L'\0');
    for (size_t j = 0; j < w.Len; ++j) spelling[j] = row[w.Col + j];
    const bool matches = Scan.Starts(spelling.data());
    if (matches && w.Shared < prefix.size()) {
      Take.emplace_back(&w, std::move(spelling));
    } else if (matches || w.Mixed) {
      return false;
    }
  }
  for (auto& [w, spelling] : Take) {
    Scan.Seen.insert(std::wstring(Piece.KeyOf(*w)));
    Scan.Found.push_back(std::move(spelling));
  }
  return true;
}

std::wstring CaseFolded(std::wstring S, bool bUpper) {
  if (!S.empty()) {
    if (bUpper)
      CharUpperBuffW(S.data(), static_cast<DWORD>(S.size()));
    else
      CharLowerBuffW(S.data(), static_cast<DWORD>(S.size()));
  }
  return S;
}

std::vector<std::wstring> SortedWithoutCase(std::vector<std::wstring> Words) {
  std::stable_sort(Words.begin(), Words.end(),
                   [](const std::wstring& a, const std::wstring& b) { return AnsiCompareText(a, b) < 0; });
  return Words;
}

bool HasTwo(const std::wstring& S, wchar_t c) { return std::count(S.begin(), S.end(), c) >= 2; }

bool HasDigit(const std::wstring& S) {
  return std::any_of(S.begin(), S.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// After a "{": the first character that is not a letter, digit, blank, quote, "-" or "_" over
// the rest of Text and then Next; 0 when there is none.
wchar_t FirstAfterBraceContents(const std::wstring& Text, size_t From, const std::wstring& Next) {
  auto allowed = [](wchar_t c) {
    return IsCharAlphaNumericW(c) || c == L' ' || c == L'\t' || c == 0xA0 || c == L'"' || c == L'\'' || c == L'-' ||
           c == L'_';
  };
  for (size_t i = From; i < Text.size(); ++i)
    if (!allowed(Text[i])) return Text[i];
  for (wchar_t c : Next)
    if (!allowed(c)) return c;
  return 0;
}

// The kind of value the text after "=" gives (lower case), empty when no rule holds.
std::wstring ClassOfValue(const std::wstring& Value, const std::wstring& NextRow, bool bPython) {
  if (!bPython) {
    const size_t n = Value.find(L" new ");
    if (n != std::wstring::npos && Value.find(L" date(", n + 2) != std::wstring::npos) return L"date";
    const size_t b = Value.find(L'[');
    if (b != std::wstring::npos && Value.find(L']', b + 1) != std::wstring::npos) return L"array";
    if (HasTwo(Value, L'"') || HasTwo(Value, L'\'')) return L"string";
    if (Value.find(L".tostring(") != std::wstring::npos) return L"string";
    if (Value.find(L"math.") != std::wstring::npos) return L"number";
    if (HasDigit(Value)) return L"number";
    return std::wstring();
  }
  if (Value.find(L" open(") != std::wstring::npos) return L"file";
  if (Value.find(L'[') != std::wstring::npos) return L"list";
  const size_t brace = Value.find(L'{');
  if (brace != std::wstring::npos) {
    const wchar_t stop = FirstAfterBraceContents(Value, brace + 1, NextRow);
    if (stop == L':') return L"dictionary";
    if (stop == L',') return L"set";
  }
  if (HasTwo(Value, L'"') || HasTwo(Value, L'\'')) return L"string";
  if (Value.find(L".tostring(") != std::wstring::npos) return L"string";
  if (HasDigit(Value)) return L"number";
  return std::wstring();
}

}  // namespace

// The result of the last word scan, answered again while the store, the prefix, the caret and
// the delimiters are the same (the list is asked for more than once per request), and the index
// of the document's words that later requests are answered from.
struct TQvCustomMemo::TWordCompletionCache {
  const TQvMemoStrings* Lines = nullptr;
  uint64_t ChangeCount = 0;
  std::wstring Prefix, Delimiters;
  int CaretX = 0, CaretY = 0;
  std::vector<std::wstring> Words;
  TWordIndex Index;
};

void TQvCustomMemo::LeftWordAtXY(int x, int Y, std::wstring& Result, bool bIgnoreLeftSpace, bool bNoTokenCheck,
                                 bool bCheckTokenBoundary) const {
  Result.clear();
  if (!FLines || FLines->GetCount() == 0 || Y < 0 || x < 0) return;
  const std::wstring row = FLines->Get(std::min(Y, FLines->GetCount() - 1));
  if (x > static_cast<int>(row.size())) return;
  const std::wstring_view stops = bCheckTokenBoundary ? kTokenBoundaryStops : bNoTokenCheck ? kBlankStops : kDefaultStops;
  int start = x;
  if (bIgnoreLeftSpace && x > 1 && row[static_cast<size_t>(x - 1)] == L' ') --start;
  while (start > 0 && !InSet(stops, row[static_cast<size_t>(start - 1)])) --start;
  Result = row.substr(static_cast<size_t>(start), static_cast<size_t>(x - start));
}

void TQvCustomMemo::LeftWordAtCursor(bool bCheckTokenBoundary, bool bNoTokenCheck, std::wstring& Result,
                                     bool bIgnoreLeftSpace) const {
  LeftWordAtXY(FCaretSet.CurX, FCaretSet.CurY, Result, bIgnoreLeftSpace, bNoTokenCheck, bCheckTokenBoundary);
}

void TQvCustomMemo::LeftAutoCompleteWordAtCursor(const std::wstring& SyntaxName, std::wstring& Result) {
  Result.clear();
  if (!FLines || FLines->GetCount() == 0) return;
  if (FCaretSet.CurY >= FLines->GetCount()) SetCurY(FLines->GetCount() - 1);
  if (FCaretSet.CurY < 0) return;
  std::wstring copy = FLines->Get(FCaretSet.CurY);
  const int caret = FCaretSet.CurX;
  if (copy.empty() || caret < 0 || caret > static_cast<int>(copy.size())) return;
  size_t end = static_cast<size_t>(caret);
  size_t start = end;
  const bool css = IsCssFamily(SyntaxName);
  if (!css) {
    if (end > 1 && copy[end - 1] == L' ') {
      start = end - 1;
    } else {
      // The lookup key leaves out the index expression or call arguments before a member; a
      // bracket without its partner leaves the text alone.
      const std::wstring left = copy.substr(0, end);
      const size_t sq = left.rfind(L"].");
      const size_t pa = sq == std::wstring::npos ? left.rfind(L").") : std::wstring::npos;
      const size_t close = sq != std::wstring::npos ? sq : pa;
      if (close != std::wstring::npos) {
        const size_t open = sq != std::wstring::npos ? MatchingOpen(copy, close, L'[', L']')
                                                     : MatchingOpen(copy, close, L'(', L')');
        if (open != std::wstring::npos) {
          copy.erase(open + 1, close - open - 1);
          end -= close - open - 1;
        }
      }
      start = end;
    }
  } else {
    for (size_t i = end; i-- > 0;) {
      const wchar_t c = copy[i];
      if (!InSet(L":;[]{}", c)) continue;
      if (c != L';') end = i + 1;
      break;
    }
    start = end;
  }
  const bool xml = SameText(SyntaxName, L"XML"), html = SameText(SyntaxName, L"Html");
  int parens = 0, angles = 0;
  size_t i = start;
  while (i > 0) {
    const wchar_t c = copy[i - 1];
    if (html) {
      if (c == L'&' && i == start) --i;
      break;
    }
    if (c == L' ' || c == L'\t' || c == L'{' || c == L'}' || (css && c == L';')) break;
    if (c == L'(') {
      if (parens == 0) break;
      --parens;
    } else if (c == L')') {
      ++parens;
    } else if (xml && c == L'<') {
      if (angles == 0) break;
      --angles;
    } else if (xml && c == L'>') {
      ++angles;
    }
    --i;
  }
  Result = copy.substr(i, end - i);
}

void TQvCustomMemo::LeftAbbreviationAtCursor(std::wstring& Result) {
  Result.clear();
  if (!FLines || FLines->GetCount() == 0) return;
  if (FCaretSet.CurY >= FLines->GetCount()) SetCurY(FLines->GetCount() - 1);
  if (FCaretSet.CurY < 0) return;
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  const int caret = FCaretSet.CurX;
  if (caret < 0 || caret > static_cast<int>(row.size())) return;
  int start = caret;
  while (start > 0 && IsCharAlphaW(row[static_cast<size_t>(start - 1)])) --start;
  Result = Trim(row.substr(static_cast<size_t>(start), static_cast<size_t>(caret - start)));
}

int TQvCustomMemo::GetWordCompletionList(const std::wstring& Prefix, TStringList& List) {
  if (!FLines || Prefix.empty()) return List.GetCount();
  std::wstring delimiters = FStyles && !FStyles->GetSymbols().empty() ? FStyles->GetSymbols()
                                                                       : FCachedDelimiters + FUserDelimiters;
  delimiters += L" \t'\"";
  TQvMemoStrings& lines = *FLines;
  const int caretX = FCaretSet.CurX, caretY = FCaretSet.CurY;
  if (!FWordCompletionCache) FWordCompletionCache = std::make_shared<TWordCompletionCache>();
  TWordCompletionCache& cache = *FWordCompletionCache;
  const bool fresh = cache.Lines == &lines && cache.ChangeCount == lines.GetChangeCount() &&
                     cache.Prefix == Prefix && cache.Delimiters == delimiters && cache.CaretX == caretX &&
                     cache.CaretY == caretY;
  if (!fresh) {
    TWordScan scan;
    scan.Lower = CaseFolded(Prefix, false);
    scan.Upper = CaseFolded(Prefix, true);
    for (wchar_t c : delimiters) scan.Delimiter[c] = 1;
    scan.CaretX = caretX;
    scan.CaretY = caretY;
    const uint64_t changeCount = lines.GetChangeCount();
    TWordIndex& index = cache.Index;
    index.Sync(lines, delimiters);
    if (!IndexAnswers(scan)) {
      scan.Rows(lines, 0, lines.GetCount());
    } else {
      // Pieces in document order, so that each word keeps the spelling found first.
      const auto began = std::chrono::steady_clock::now();
      TPieceBuilder builder(scan.Delimiter);
      std::vector<TIndexPiece> pieces;
      pieces.reserve(index.Pieces.size() + 1);
      std::vector<std::pair<const TIndexWord*, std::wstring>> take;
      int from = 0;
      // The piece's words from the index, or from its rows where the index cannot tell (the
      // caret's own word lies in the caret's piece).
      auto answer = [&](TIndexPiece&& Piece) {
        const bool caretHere = caretY >= from && caretY < from + Piece.Rows;
        if (Piece.State != TIndexPiece::Indexed || caretHere || !AddFromPiece(lines, from, Piece, scan, take))
          scan.Rows(lines, from, from + Piece.Rows);
        from += Piece.Rows;
        pieces.push_back(std::move(Piece));
      };
      for (TIndexPiece& piece : index.Pieces) {
        while (piece.State == TIndexPiece::Unread && piece.Rows > 0) {
          // Unread rows go into the index a piece at a time while the request has time for it.
          if (std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() > kIndexBudgetSeconds)
            break;
          TIndexPiece part{std::min(piece.Rows, kPieceRows)};
          part.State = builder.Build(lines, from, part.Rows, part) ? TIndexPiece::Indexed : TIndexPiece::Plain;
          if (part.State == TIndexPiece::Plain) {
            part.Pool.clear();
            part.Words.clear();
          }
          piece.Rows -= part.Rows;
          answer(std::move(part));
        }
        if (piece.Rows > 0) answer(std::move(piece));
      }
      index.Pieces = std::move(pieces);
    }
    cache.Lines = &lines;
    cache.ChangeCount = changeCount;
    cache.Prefix = Prefix;
    cache.Delimiters = delimiters;
    cache.CaretX = caretX;
    cache.CaretY = caretY;
    cache.Words = SortedWithoutCase(std::move(scan.Found));
  }
  // A prefix that is already the document's only word needs no list.
  if (cache.Words.size() == 1 && cache.Words[0] == Prefix) return List.GetCount();
  for (const std::wstring& w : cache.Words) List.Add(w);
  return List.GetCount();
}

bool TQvCustomMemo::FindClassOfVariable(const std::wstring& Expression, std::wstring& Class, int Row,
                                        const std::wstring& SyntaxName) {
  const bool python = SyntaxName == L"python";
  if (!python && SyntaxName != L"JScript") return false;
  const size_t dot = Expression.find(L'.');
  if (dot == std::wstring::npos || dot == 0 || !FLines) return false;
  const std::wstring variable = CaseFolded(Expression.substr(0, dot), false);
  TQvMemoStrings& lines = *FLines;
  if (Row == -1) Row = FCaretSet.CurY;
  Row = std::min(Row, lines.GetCount());
  for (int r = Row - 1; r >= std::max(Row - 21, 0); --r) {
    const TAttribute& attr = lines.ReadLineAttribute(r);
    if (attr.GetNodeHead() && attr.ceListItem == ceMethod) break;
    const std::wstring text = CaseFolded(lines.Get(r), false);
    const size_t eq = text.find(L'=');
    if (eq == std::wstring::npos || eq < variable.size()) continue;
    const size_t at = text.rfind(variable, eq - variable.size());
    if (at == std::wstring::npos ||
        !IsWholeWordInString(text, static_cast<int>(at) + 1, static_cast<int>(variable.size())))
      continue;
    const std::wstring next = r + 1 < lines.GetCount() ? lines.Get(r + 1) : std::wstring();
    const std::wstring kind = ClassOfValue(text.substr(eq + 1), next, python);
    if (kind.empty()) continue;
    Class = kind + L".";
    return true;
  }
  return false;
}

std::wstring TQvCustomMemo::StripBracketContent(const std::wstring& Text) {
  if (!Balanced(Text, L'[', L']') || !Balanced(Text, L'(', L')')) return Text;
  return StripPair(StripPair(Text, L'[', L']'), L'(', L')');
}
