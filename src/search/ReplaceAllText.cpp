// Replace all over one text: one pass, the output grown geometrically, every replacement
// recorded for the rows, the undo step and the row bookkeeping.
#include "search/ReplaceAllText.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/QvUniUtils.h"
#include "memo/store/FreshPages.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "platform/RegEx.h"
#include "search/AdvSearchText.h"

namespace advsearch {

namespace {

int LineFeeds(std::wstring_view S) { return static_cast<int>(std::count(S.begin(), S.end(), L'\n')); }

std::wstring CrLfToLf(const std::wstring& S) {
  std::wstring out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i)
    if (!(S[i] == L'\r' && i + 1 < S.size() && S[i + 1] == L'\n')) out += S[i];
  return out;
}

// The line feeds among the N characters at P; After becomes the place after the last of them
// (left alone when there is none). Eight characters at a time: a run passes over all of a
// document's text this way once.
int LineFeedsIn(const wchar_t* P, size_t N, size_t& After) {
  int n = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi16(L'\n');
  for (; i + 8 <= N; i += 8) {
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i)), lf)));
    if (m) {
      n += std::popcount(m) / 2;
      After = i + static_cast<size_t>(31 - std::countl_zero(m)) / 2 + 1;
    }
  }
#endif
  for (; i < N; ++i)
    if (P[i] == L'\n') {
      ++n;
      After = i + 1;
    }
  return n;
}

// The first of the N characters at P that is A or B (N when none).
size_t FindEither(const wchar_t* P, size_t N, wchar_t A, wchar_t B) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi16(static_cast<short>(A)), b = _mm_set1_epi16(static_cast<short>(B));
  for (; i + 8 <= N; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b))));
    if (m) return i + static_cast<size_t>(std::countr_zero(m)) / 2;
  }
#endif
  for (; i < N; ++i)
    if (P[i] == A || P[i] == B) return i;
  return N;
}

// The first and the last sizeof(W) bytes of the N characters at From written to To, both read
// before either is written: a copy of any N from sizeof(W) / 2 characters up to twice as many.
template <typename W>
void CopyEnds(wchar_t* To, const wchar_t* From, size_t N) {
  constexpr size_t k = sizeof(W) / sizeof(wchar_t);
  W a, b;
  std::memcpy(&a, From, sizeof a);
  std::memcpy(&b, From + N - k, sizeof b);
  std::memcpy(To, &a, sizeof a);
  std::memcpy(To + N - k, &b, sizeof b);
}

// N characters from From to To, which may overlap (as a move). A run copies a few characters
// millions of times (a found text, a replacement, a short line): up to 32 are read whole into
// registers before any is written, with no call into the runtime.
inline void CopyChars(wchar_t* To, const wchar_t* From, size_t N) {
  struct T16 {
    uint64_t W[2];
  };
  struct T32 {
    uint64_t W[4];
  };
  if (N <= 1) {
    if (N) *To = *From;
  } else if (N <= 4) {
    CopyEnds<uint32_t>(To, From, N);
  } else if (N <= 8) {
    CopyEnds<uint64_t>(To, From, N);
  } else if (N <= 16) {
    CopyEnds<T16>(To, From, N);
  } else if (N <= 32) {
    CopyEnds<T32>(To, From, N);
  } else {
    std::char_traits<wchar_t>::move(To, From, N);
  }
}

// Whether T holds a CR LF pair (read eight characters at a time: the text is a whole document).
bool ContainsCrLf(const std::wstring& T) {
  for (size_t from = 0; from < T.size();) {
    const size_t k = from + FindEither(T.data() + from, T.size() - from, L'\r', L'\r');
    if (k + 1 >= T.size()) return false;
    if (T[k + 1] == L'\n') return true;
    from = k + 1;
  }
  return false;
}

// The find text of the plain methods as WFindText matches it (exact, or each character against
// its upper- and lower-case copies), with the copies made once for the whole run rather than
// for each match.
class TPlainFinder {
 public:
  TPlainFinder(const std::wstring& Find, bool IgnoreCase)
      : FUp(IgnoreCase ? WUpperCopy(Find) : Find), FLo(IgnoreCase ? WLowerCopy(Find) : Find) {}
  // The 0-based place of the first match in T at From or after, and before Before (npos: none).
  size_t Next(const std::wstring& T, size_t From, size_t Before = std::wstring::npos) const {
    const size_t n = FUp.size();
    if (n == 0 || T.size() < n || Before == 0) return std::wstring::npos;
    const size_t last = std::min(T.size() - n, Before - 1);  // the last place a match may start
    const wchar_t* t = T.data();
#if defined(__SSE2__)
    // Eight places at a time, each kept only when its first and last characters both fit: a
    // common first letter alone would stop the scan every few characters.
    if (n >= 2) {
      const __m128i fu = _mm_set1_epi16(static_cast<short>(FUp[0])), fl = _mm_set1_epi16(static_cast<short>(FLo[0]));
      const __m128i lu = _mm_set1_epi16(static_cast<short>(FUp[n - 1]));
      const __m128i ll = _mm_set1_epi16(static_cast<short>(FLo[n - 1]));
      for (; From + 8 <= last + 1; From += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + From));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + From + n - 1));
        unsigned m = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi16(a, fu), _mm_cmpeq_epi16(a, fl)),
                          _mm_or_si128(_mm_cmpeq_epi16(b, lu), _mm_cmpeq_epi16(b, ll)))));
        while (m) {
          const size_t p = From + static_cast<size_t>(std::countr_zero(m)) / 2;
          if (MatchesAt(t, p)) return p;
          m &= m - 1;  // both bytes of the character
          m &= m - 1;
        }
      }
    }
#endif
    while (From <= last) {
      const size_t k = FindEither(t + From, last - From + 1, FUp[0], FLo[0]);
      if (k > last - From) return std::wstring::npos;
      const size_t p = From + k;
      if (MatchesAt(t, p)) return p;
      From = p + 1;
    }
    return std::wstring::npos;
  }

 private:
  // Whether the find text stands at P (its first character known to fit).
  bool MatchesAt(const wchar_t* t, size_t P) const {
    size_t j = 1;
    while (j < FUp.size() && (t[P + j] == FUp[j] || t[P + j] == FLo[j])) ++j;
    return j == FUp.size();
  }
  std::wstring FUp, FLo;
};

// About how many times the find text of Finder (N characters) stands in T from Start on: a large
// text is counted in parts on a few threads side by side, each part counting what starts in it.
// Where the find text can overlap itself, a part may count one that the run going left to right
// skips, never fewer; the count only sizes the output.
size_t CountOccurrences(const TPlainFinder& Finder, const std::wstring& T, size_t Start, size_t N) {
  constexpr size_t kPart = size_t(1) << 22;
  const size_t parts = (T.size() - std::min(Start, T.size()) + kPart - 1) / kPart;
  std::atomic<size_t> next{0}, total{0};
  auto count = [&] {
    for (size_t k = next++; k < parts; k = next++) {
      const size_t from = Start + k * kPart, to = std::min(from + kPart, T.size());
      size_t c = 0;
      for (size_t q = Finder.Next(T, from, to); q != std::wstring::npos; q = Finder.Next(T, q + N, to)) ++c;
      total += c;
    }
  };
  BesideHelpers(count, static_cast<int>(std::min<size_t>(parts / 4, 3)));
  return total;
}

// The state of one run: the output, where its current line starts and how many lines it has,
// and how far the old text has been copied.
class TReplacer {
 public:
  TReplacer(const TReplacer&) = delete;
  TReplacer& operator=(const TReplacer&) = delete;
  ~TReplacer() {
    if (FFileHolds && FFile.Piece()) FFile.Piece()->Release(FFileHolds);
  }
  // InPlace: T itself, given up by the caller, which the new text is then written over as the
  // old one is read (the caller vouches that no replacement is longer than its found text, so
  // the writing never overtakes the reading, and that no rule looks back at old characters).
  TReplacer(const std::wstring& T, const TReplaceAllInput& In, const std::function<void(TAdvSearchItem&&)>& Emit,
            TReplaceAllOutput& Out, std::wstring* InPlace, bool Compact = false)
      : FT(T), FIn(In), FEmit(Emit), FOut(Out), FFile(TRowString::Shared(In.File)), FInPlace(InPlace), FCompact(Compact) {
    FOut = TReplaceAllOutput();
    const size_t start = std::min(static_cast<size_t>(std::max(In.StartOffset, 0)), T.size());
    ReserveText(T.size() + T.size() / 8 + 16);
    CopyOld(start);
  }

  // Room for the whole new text, taken before the first character is written. A longer
  // result grows geometrically rather than being sized for the worst case, which for a short
  // find text and a long replacement can exceed memory.
  void ReserveText(size_t Chars) {
    if (!FInPlace) FOut.NewText.reserve(Chars);
  }

  // The old text up to 0-based position To goes to the output unchanged.
  void CopyOld(size_t To) {
    if (To <= FCopied) return;
    const size_t before = OutSize();
    // Counted before the copy, which may write over the old text it reads.
    size_t after = 0;
    if (const int n = LineFeedsIn(FT.data() + FCopied, To - FCopied, after)) {
      FNewLine += n;
      FLineStart = before + after;
    }
    Put(FT.data() + FCopied, To - FCopied);
    FCopied = To;
  }

  // A replacement of the found text T[P, P + N) by R; C and Rn are the line feeds of the found
  // text and of R.
  void Replace(size_t P, size_t N, const std::wstring& R, int C, int Rn) {
    // The rows waiting for their line's text get it before anything of this replacement is
    // written: the old text after the last of them is still there to read.
    const bool shares = FIn.HexBytesPerRow <= 0 && C == 0 && Rn == 0;
    if (!FGroup.empty() && (!shares || P > FLineEnd || FGroup.size() >= kGroupRows)) CloseGroup();
    CopyOld(P);
    // Read before the replacement is written over it.
    const std::wstring_view found(FT.data() + P, N);
    const size_t at = OutSize();  // where the replacement starts in the new text
    const int L = FNewLine;
    // The old text's line feeds before P: the new text's, less what the replacements added.
    const int oldLine = FNewLine - FLinesAdded;
    if (FIn.Records) {
      FIn.Records->AddChange(found, R, static_cast<int>(P + 1), static_cast<int>(at + 1));
    } else {
      std::wstring& zip = FOut.ZipText;
      if (zip.capacity() - zip.size() < N + R.size() + 32) zip.reserve(zip.size() * 2 + N + R.size() + 10000);
      zip += found;
      zip += wchar_t(4);
      zip += R;
      zip += wchar_t(4);
      zip += std::to_wstring(P + 1);
      zip += wchar_t(4);
      zip += std::to_wstring(at + 1);
      zip += wchar_t(1);
    }
    // Row bookkeeping: the rows follow the line breaks each replacement adds or takes away.
    // A replacement with more line breaks than its found text puts rows in after its first
    // line's (numbered in the new text); one with fewer takes out the rows after it (numbered in
    // the old text), so the first line keeps its row and the text after the replacement keeps
    // its rows too.
    for (int i = 1; i <= Rn - C; ++i) {
      FOut.RowChanges.push_back({true, L + C + i});
      ListRow(L'+', L + C + i);
    }
    for (int k = 1; k <= C - Rn; ++k) {
      FOut.RowChanges.push_back({false, L + Rn + 1});
      ListRow(L'-', oldLine + Rn + k);
    }
    for (int line = std::max(L, FLastFlagged + 1); line <= L + Rn; ++line) FOut.ChangedLines.push_back(line);
    FLastFlagged = std::max(FLastFlagged, L + Rn);
    if (FCompact)
      FIn.EmitCompact({L, static_cast<int>(at - FLineStart), static_cast<int>(R.size()), FLineStart, found});
    else
      EmitRow(P, N, R, at, L, found, C > 0, shares);
    Put(R.data(), R.size());
    if (Rn > 0) {
      size_t after = 0;
      LineFeedsIn(R.data(), R.size(), after);
      FNewLine += Rn;
      FLineStart = at + after;
    }
    FLinesAdded += Rn - C;
    FCopied = P + N;
    ++FOut.Count;
  }

  void Finish() {
    CloseGroup();
    CopyOld(FT.size());
    if (FInPlace) {
      FInPlace->resize(FOutLength);
      FOut.NewText = std::move(*FInPlace);
    }
  }

  // Room for the change records of about Entries replacements of EntryChars characters each,
  // taken at once: a run with millions of replacements would otherwise copy the records at
  // every doubling (and touch that much fresh memory again).
  void ReserveRecords(size_t Entries, size_t EntryChars) {
    if (FIn.Records)
      FIn.Records->ReserveChanges(Entries);
    else
      FOut.ZipText.reserve(Entries * EntryChars + 16);
  }

 private:
  // The new text written so far.
  size_t OutSize() const { return FInPlace ? FOutLength : FOut.NewText.size(); }
  const wchar_t* OutData() const { return FInPlace ? FInPlace->data() : FOut.NewText.data(); }
  void Put(const wchar_t* P, size_t N) {
    if (!FInPlace) {
      FOut.NewText.append(P, N);
      return;
    }
    // Written at or before the place it is read from: a move, for the two may overlap. Where
    // every replacement so far was as long as its found text the old text is already in place.
    wchar_t* const to = FInPlace->data() + FOutLength;
    if (to != P) CopyChars(to, P, N);
    FOutLength += N;
  }

  void ListRow(wchar_t Sign, int Row) {
    if (Sign != FRowSign) FOut.RowList += Sign;
    FRowSign = Sign;
    FOut.RowList += std::to_wstring(Row);
    FOut.RowList += L'|';
  }

 public:
  // The rows that share their line's text wait for it in the group, and go out here, in order
  // and before any row after them (a stopped run hands them over too).
  void CloseGroup() {
    if (FGroup.empty()) return;
    // The line as it reads after the group's last replacement, then the group's found texts.
    const size_t made = FGroupEnd - FGroupLineStart, tail = FLineEnd - FGroupTail;
    const size_t lineLength = made + tail;
    wchar_t* to = FArena.Room(lineLength + FGroupFoundLength);
    CopyChars(to, OutData() + FGroupLineStart, made);
    CopyChars(to + made, FT.data() + FGroupTail, tail);
    CopyChars(to + lineLength, FGroupFound.data(), FGroupFoundLength);
    const TRowString whole = FArena.Take(lineLength + FGroupFoundLength);
    size_t foundAt = whole.Offset() + lineLength;
    // Two holds on the piece for each row, taken at once; those of rows not made (an Emit that
    // raised) let go of again.
    struct THolds {
      TRowString::TPiece* Piece;
      long Left;
      ~THolds() {
        if (Piece && Left) Piece->Release(Left);
      }
    } holds{whole.Piece(), 2 * static_cast<long>(FGroup.size())};
    if (holds.Piece) holds.Piece->Hold(holds.Left);
    for (const TPendingRow& r : FGroup) {
      TAdvSearchItem item;
      item.sFile = FileRef();
      item.bReplace = true;
      item.bLineShared = true;
      item.sText = TRowString::Adopt(whole.Piece(), whole.Offset(), lineLength);
      item.wsMatch = TRowString::Adopt(whole.Piece(), foundAt, static_cast<size_t>(r.Slen));
      holds.Left -= 2;
      foundAt += static_cast<size_t>(r.Slen);
      item.line = r.Line;
      item.posx = r.PosX;
      item.slen = r.Slen;
      item.len = r.Len;
      FEmit(std::move(item));
    }
    FGroup.clear();
    FGroupFoundLength = 0;
  }

 private:
  // The row of the replacement at At (line L) of the found text T[P, P + N); FoundBreaks: the
  // found text holds a line feed; Shares: the row is one of those that share their line's text.
  void EmitRow(size_t P, size_t N, const std::wstring& R, size_t At, int L, std::wstring_view Found,
               bool FoundBreaks, bool Shares) {
    // The line feed that ends the found text's line, found once per line: the matches only move
    // on, and a long line with many of them must not be searched to its end for each.
    if (!FLineEndKnown || P > FLineEnd) {
      FLineEnd = P + FindEither(FT.data() + P, FT.size() - P, L'\n', L'\n');
      FLineEndKnown = true;
    }
    if (Shares) {
      if (FGroup.empty()) FGroupLineStart = FLineStart;
      FGroup.push_back({L, static_cast<int>(At - FLineStart), static_cast<int>(N), static_cast<int>(R.size())});
      if (FGroupFound.size() < FGroupFoundLength + N) FGroupFound.resize(2 * (FGroupFoundLength + N));
      CopyChars(FGroupFound.data() + FGroupFoundLength, Found.data(), N);
      FGroupFoundLength += N;
      FGroupEnd = At + R.size();
      FGroupTail = P + N;
      return;
    }
    TAdvSearchItem item;
    item.sFile = FileRef();
    item.bReplace = true;
    item.slen = static_cast<int>(N);
    item.len = static_cast<int>(R.size());
    const size_t tailLength = FoundBreaks || FLineEnd < P + N ? 0 : FLineEnd - (P + N);
    if (FIn.HexBytesPerRow > 0) {
      const size_t b = static_cast<size_t>(FIn.HexBytesPerRow);
      const size_t rowStart = At / b * b;
      std::wstring shown = std::wstring(OutData() + rowStart, OutSize() - rowStart) + R + FT.substr(P + N, b);
      shown.resize(std::min(shown.size(), b));
      item.sText = FArena.Put(shown);
      item.wsMatch = FArena.Put(Found);
      item.line = 0;
      item.posx = static_cast<int>(At) + 1;
      item.textoffset = static_cast<int>(rowStart) + 1;
      item.sHexAddress = FArena.Put(HexAddress(static_cast<int64_t>(rowStart)));
    } else {
      item.line = L;
      const size_t before = At - FLineStart;
      item.posx = static_cast<int>(before);
      // The found text right after the shown line, in the same piece (TSearchRowRecords reads
      // it back from there).
      item.sText = ShownRow(OutData() + FLineStart, before, R, FT.data() + P + N, tailLength,
                            item.textoffset, N);
      item.wsMatch = FArena.Put(Found);
    }
    FEmit(std::move(item));
  }

  // The shown line of a replacement row, written straight into the run's shared text: the new
  // line's Before characters at A, the replacement, and Tail characters of the old text at C,
  // cut as ShownLine cuts a line (at most 257 characters, from 80 before the replacement behind
  // "..." when it starts further in, "..." after it when the line goes on). RoomAfter more
  // characters are left free right after it in the same piece.
  TRowString ShownRow(const wchar_t* A, size_t Before, const std::wstring& R, const wchar_t* C, size_t Tail,
                      int& TextOffset, size_t RoomAfter) {
    constexpr size_t kShownMax = 257;
    constexpr size_t kBeforeMatch = 80;
    const size_t total = Before + R.size() + Tail;
    size_t from = 0;
    TextOffset = 0;
    bool dotsBefore = false, dotsAfter = false;
    size_t count = total;
    if (total > kShownMax) {
      if (Before > kBeforeMatch) {
        from = Before - kBeforeMatch;
        TextOffset = static_cast<int>(Before) - static_cast<int>(kBeforeMatch + 3);
        dotsBefore = true;
      }
      count = std::min(kShownMax, total - from);
      dotsAfter = from + kShownMax < total;
    }
    wchar_t* const start = FArena.Room(count + 6 + RoomAfter);
    wchar_t* to = start;
    auto put = [&](const wchar_t* p, size_t n) {
      std::char_traits<wchar_t>::copy(to, p, n);
      to += n;
    };
    if (dotsBefore) put(L"...", 3);
    // [from, from + count) of the three pieces one after the other.
    size_t at = from, end = from + count;
    auto piece = [&](const wchar_t* p, size_t n, size_t pieceStart) {
      const size_t lo = std::max(at, pieceStart), hi = std::min(end, pieceStart + n);
      if (lo < hi) put(p + (lo - pieceStart), hi - lo);
    };
    piece(A, Before, 0);
    piece(R.data(), R.size(), Before);
    piece(C, Tail, Before + R.size());
    if (dotsAfter) put(L"...", 3);
    return FArena.Take(static_cast<size_t>(to - start));
  }

  // The file's text for a row: holds on it are taken many at a time, as rows need them.
  TRowString FileRef() {
    TRowString::TPiece* p = FFile.Piece();
    if (!p) return TRowString();
    if (FFileHolds == 0) {
      FFileHolds = kFileHolds;
      p->Hold(FFileHolds);
    }
    --FFileHolds;
    return TRowString::Adopt(p, FFile.Offset(), FFile.size());
  }

  const std::wstring& FT;
  const TReplaceAllInput& FIn;
  const std::function<void(TAdvSearchItem&&)>& FEmit;
  TReplaceAllOutput& FOut;
  const TRowString FFile;  // shared by every row
  static constexpr long kFileHolds = 4096;
  long FFileHolds = 0;     // holds on FFile's piece taken and not yet given to a row
  TRowTextArena FArena;    // the rows' shown lines
  // The rows of one line waiting for its text (at most kGroupRows, so that a row's text is
  // made from a few others), their found texts one after the other, where the line starts and
  // the last replacement ends in the new text, and where the old text after it goes on.
  struct TPendingRow {
    int Line, PosX, Slen, Len;
  };
  static constexpr size_t kGroupRows = 32;
  std::vector<TPendingRow> FGroup;
  std::vector<wchar_t> FGroupFound;
  size_t FGroupFoundLength = 0;
  size_t FGroupLineStart = 0, FGroupEnd = 0, FGroupTail = 0;
  std::wstring* const FInPlace;  // the old text, written over by the new one (null: a text of its own)
  const bool FCompact;           // replacements go to In.EmitCompact, not made into rows
  size_t FOutLength = 0;         // the new text's length so far, written over the old one
  size_t FCopied = 0;       // old text copied up to here
  size_t FLineEnd = 0;      // the line feed (or the end) after the last found text
  bool FLineEndKnown = false;
  size_t FLineStart = 0;    // the output's current line starts here
  int FNewLine = 0;         // line feeds in the output
  int FLinesAdded = 0;      // line feeds the replacements added (less those they took away)
  int FLastFlagged = -1;    // last new line listed as changed
  wchar_t FRowSign = 0;     // the kind of the row list's last entry
};

}  // namespace

TReplaceMethod ReplaceMethodOf(const TAdvSearchOptions& o) {
  if (o.sFind.empty()) return TReplaceMethod::None;
  if (o.bRegular) return TReplaceMethod::Pattern;
  if (!o.bCase || o.bReplacePreserveCase) return TReplaceMethod::CaseInsensitive;
  return TReplaceMethod::Exact;
}

namespace {

// The find and replace texts of the plain methods, their line breaks following the text's.
void PlainTexts(const TAdvSearchOptions& o, const std::wstring& T, std::wstring& Find, std::wstring& Repl) {
  Find = o.sFind;
  Repl = o.sReplace;
  const bool withCR = Find.find(L'\r') != std::wstring::npos || Repl.find(L'\r') != std::wstring::npos;
  if (withCR && !ContainsCrLf(T)) {
    Find = CrLfToLf(Find);
    Repl = CrLfToLf(Repl);
  }
}

void Run(const std::wstring& T, std::wstring* InPlace, const TReplaceAllInput& In, TPerlRegEx& Re,
         const std::function<void(TAdvSearchItem&&)>& Emit, TReplaceAllOutput& Out) {
  const TAdvSearchOptions& o = In.Options;
  const TReplaceMethod method = ReplaceMethodOf(o);
  std::wstring find, repl;
  if (method != TReplaceMethod::Pattern) PlainTexts(o, T, find, repl);
  if (InPlace) {
    // Written over the old text only where nothing looks back at old characters already
    // written over (the whole-word, tag and syntax rules do; a pattern may) and the new text
    // never runs ahead of the old.
    const bool fits = (method == TReplaceMethod::Exact || method == TReplaceMethod::CaseInsensitive) &&
                      repl.size() <= find.size() && !o.bMatchWord && !o.bSkipTags && !o.bSkipComments &&
                      !o.bSkipStrings && In.HexBytesPerRow <= 0;
    if (!fits) InPlace = nullptr;
  }
  // Rows read from the new text later: only where a row's line is a line of the new text.
  const bool compact = In.EmitCompact && method != TReplaceMethod::Pattern && In.HexBytesPerRow <= 0 &&
                       find.find(L'\n') == std::wstring::npos && repl.find(L'\n') == std::wstring::npos;
  TReplacer run(T, In, Emit, Out, InPlace, compact);
  if (method == TReplaceMethod::None || T.empty()) {
    run.Finish();
    return;
  }
  auto stopped = [&] {
    if (In.Stop && In.Stop()) Out.Stopped = true;
    // The rows found so far are handed over all the same (and the text they are read from).
    if (Out.Stopped) {
      if (compact)
        run.Finish();
      else
        run.CloseGroup();
    }
    return Out.Stopped;
  };
  const size_t start = std::min(static_cast<size_t>(std::max(In.StartOffset, 0)), T.size());
  if (method == TReplaceMethod::Pattern) {
    // The replacement's escapes (\t, \n, \x..) resolve as the single replace resolves them;
    // line breaks follow the text's.
    std::wstring replacement = o.sReplace;
    if (In.HexBytesPerRow <= 0) TSearchEngine::ProcessEscapes(replacement, true);
    TPerlRegExOptions opts{preMultiLine};
    if (!o.bCase) opts.Include(preCaseLess);
    Re.SetOptions(opts);
    Re.SetRegEx(AdjustLineBreaks(o.sFind, T));
    Re.SetReplacement(replacement);
    Re.SetSubject(T);
    Re.SetStart(static_cast<int>(start) + 1);
    const bool lfText = !ContainsCrLf(T);
    size_t prevEnd = start;
    while (Re.MatchAgain()) {
      if (stopped()) return;
      const size_t p = static_cast<size_t>(Re.GetMatchedOffset() - 1);
      const size_t n = static_cast<size_t>(Re.GetMatchedLength());
      if (p < prevEnd) continue;
      std::wstring r = Re.ComputeReplacement();
      if (lfText) r = CrLfToLf(r);
      run.Replace(p, n, r, LineFeeds(std::wstring_view(T).substr(p, n)), LineFeeds(r));
      prevEnd = p + n;
    }
    run.Finish();
    return;
  }
  const bool ignoreCase = method == TReplaceMethod::CaseInsensitive;
  const bool skipSyntax = (o.bSkipComments || o.bSkipStrings) && In.InSkippedSyntax;
  const TPlainFinder finder(find, ignoreCase);
  const size_t n = find.size();
  const int c = LineFeeds(find), r = LineFeeds(repl);
  {
    // A first pass counts the occurrences (the rules aside) to size the new text and the
    // change records.
    const size_t occurrences = CountOccurrences(finder, T, start, n);
    if (occurrences > 0) {
      const size_t longest = T.size() + occurrences * repl.size() + 1;
      run.ReserveRecords(occurrences, n + repl.size() + 4 + 2 * std::to_wstring(longest).size());
      if (repl.size() > n) run.ReserveText(T.size() + occurrences * (repl.size() - n) + 16);
    }
  }
  int line = 0;
  size_t counted = 0;
  std::wstring cased;
  for (size_t p = finder.Next(T, start); p != std::wstring::npos;) {
    if (stopped()) return;
    bool accept = !(o.bSkipTags && IsInTagName(T, p)) && !(o.bMatchWord && !IsWholeWord(T, p, n));
    if (accept && skipSyntax) {
      size_t after = 0;
      line += LineFeedsIn(T.data() + counted, p - counted, after);
      counted = p;
      const size_t prevLF = p == 0 ? std::wstring::npos : T.rfind(L'\n', p - 1);
      accept = !In.InSkippedSyntax(line, static_cast<int>(p - (prevLF == std::wstring::npos ? 0 : prevLF + 1)));
    }
    if (!accept) {
      // A rejected candidate gives up only its first character.
      p = finder.Next(T, p + 1);
      continue;
    }
    if (o.bReplacePreserveCase) {
      cased = repl;
      TQvUniUtils::MatchCase(T.substr(p, n), cased);
      run.Replace(p, n, cased, c, LineFeeds(cased));
    } else {
      run.Replace(p, n, repl, c, r);
    }
    p = finder.Next(T, p + n);
  }
  run.Finish();
}

}  // namespace

std::wstring TakeBackLater(std::wstring_view Line, const std::vector<TLaterReplacement>& Later) {
  std::wstring out;
  size_t at = 0;
  for (const TLaterReplacement& r : Later) {
    const size_t from = std::clamp(static_cast<size_t>(std::max(r.PosX, 0)), at, Line.size());
    out.append(Line.substr(at, from - at));
    out.append(r.Found);
    at = std::min(Line.size(), from + static_cast<size_t>(std::max(r.Len, 0)));
  }
  out.append(Line.substr(at));
  return out;
}

std::wstring ShownRowText(const std::vector<TAdvSearchItem>& Rows, size_t K, int& TextOffset) {
  const TAdvSearchItem& row = Rows.at(K);
  TextOffset = row.textoffset;
  if (!row.bLineShared) return row.sText.Str();
  std::vector<TLaterReplacement> later;
  for (size_t j = K + 1; j < Rows.size(); ++j) {
    const TAdvSearchItem& r = Rows[j];
    if (!r.bLineShared || r.sText.Piece() != row.sText.Piece() || r.sText.Offset() != row.sText.Offset()) break;
    later.push_back({r.posx, r.len, r.wsMatch.View()});
  }
  return ShownLine(TakeBackLater(row.sText.View(), later), row.posx, TextOffset);
}

void ReplaceAllText(const std::wstring& T, const TReplaceAllInput& In, TPerlRegEx& Re,
                    const std::function<void(TAdvSearchItem&&)>& Emit, TReplaceAllOutput& Out) {
  Run(T, nullptr, In, Re, Emit, Out);
}

void ReplaceAllText(std::wstring&& T, const TReplaceAllInput& In, TPerlRegEx& Re,
                    const std::function<void(TAdvSearchItem&&)>& Emit, TReplaceAllOutput& Out) {
  Run(T, &T, In, Re, Emit, Out);
}

}  // namespace advsearch
