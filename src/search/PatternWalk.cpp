#include "search/PatternWalk.h"

#include <algorithm>
#include <climits>

#include "memo/editor/QvMemo.h"
#include "platform/RegEx.h"

namespace {

// The rows a piece takes beyond its search start, at first and at most once a walk goes on
// without matches: matching one piece costs a start-up that many small pieces would pay over
// and over on a long way. A match that needs more rows makes its piece as long as it takes.
constexpr int kPieceRows = 50;
constexpr int kMaxPieceRows = 400;

}  // namespace

TPatternWalk::TPatternWalk(TQvCustomMemo& Memo, TPerlRegEx& Re) : FMemo(Memo), FRe(Re), FStep(kPieceRows) {
  FLastRow = Memo.GetLines() ? Memo.GetLines()->GetCount() - 1 : -1;
  // Code units, a character taking two at most; one at least, so that ^ and \A at a piece's
  // start see the character before it.
  FLookBehind = std::max(2 * Re.GetMaxLookbehind(), 1);
}

TRowPos TPatternWalk::Canonical(TRowPos P) const {
  if (FLastRow < 0) return {};
  TQvMemoStrings& L = *FMemo.GetLines();
  P.Row = std::clamp(P.Row, 0, FLastRow);
  P.Col = std::clamp(P.Col, 0, L.GetLineLength(P.Row));
  while (P.Row < FLastRow && P.Col >= L.GetLineLength(P.Row) && FMemo.GetWrapped(P.Row + 1)) P = {P.Row + 1, 0};
  return P;
}

void TPatternWalk::Start(const TWalkState& State) {
  FState = State;
  FState.Pos = Canonical(State.Pos);
}

void TPatternWalk::LoadPiece(int First, int Last) {
  TQvMemoStrings& L = *FMemo.GetLines();
  const bool binary = FMemo.GetBinaryMode();
  // The rows as find all reads them: a line feed between rows, none before a continuation.
  FRe.SetSubject(L.GetText(First, Last, 1, INT_MAX, binary, false, false, true));
  FRowStarts.clear();
  int at = 0;
  for (int r = First; r <= Last; ++r) {
    if (r > First && !binary && !FMemo.GetWrapped(r)) at += 1;
    FRowStarts.push_back(at);
    at += L.GetLineLength(r);
  }
  FPieceLength = at;
  FFirst = First;
  FLast = Last;
  FLoaded = true;
}

int TPatternWalk::OffsetOf(TRowPos P) const { return FRowStarts[static_cast<size_t>(P.Row - FFirst)] + P.Col; }

TRowPos TPatternWalk::PosOf(int Offset) const {
  const auto it = std::upper_bound(FRowStarts.begin(), FRowStarts.end(), Offset);
  const size_t k = static_cast<size_t>(std::max<ptrdiff_t>(it - FRowStarts.begin() - 1, 0));
  return {FFirst + static_cast<int>(k), Offset - FRowStarts[k]};
}

bool TPatternWalk::Next(TRowPos& Begin, TRowPos& End) {
  if (FLastRow < 0) return false;
  TQvMemoStrings& L = *FMemo.GetLines();
  bool reload = !FLoaded;
  while (true) {
    const TRowPos pos = FState.Pos;
    // The loaded piece serves while it holds the place and what the pattern looks back at.
    if (!reload && (pos.Row < FFirst || pos.Row > FLast || (FFirst > 0 && OffsetOf(pos) < FLookBehind)))
      reload = true;
    if (reload) {
      int first = std::max(pos.Row - 1, 0), before = pos.Col + (pos.Row > first ? 1 : 0);
      if (first < pos.Row) before += L.GetLineLength(first);
      while (first > 0 && before < FLookBehind) {
        --first;
        before += L.GetLineLength(first) + 1;
      }
      LoadPiece(first, std::min(pos.Row + FStep, FLastRow));
      reload = false;
    }
    const bool more = FLast < FLastRow;
    switch (FRe.MatchInPiece(OffsetOf(pos), FState.NotEmptyHere, more)) {
      case TPerlRegEx::wmFound: {
        const int b = FRe.GetMatchedOffset() - 1, e = b + FRe.GetMatchedLength();
        Begin = PosOf(b);
        End = PosOf(e);
        FState = {End, b == e};
        return true;
      }
      case TPerlRegEx::wmPartial:
        // The match may go on past the piece: the same search again over more rows.
        FStep = std::max(FStep * 2, kPieceRows);
        reload = true;
        break;
      case TPerlRegEx::wmNone: {
        if (!more) return false;
        // Nothing begins before the piece's end; a match may still begin there, where the
        // next piece searches first.
        const TRowPos end = PosOf(FPieceLength);
        FState = {end, FState.NotEmptyHere && end == pos};
        FStep = std::max(std::min(FStep * 2, kMaxPieceRows), FStep);
        reload = true;
        break;
      }
    }
  }
}

// ---- Backwards --------------------------------------------------------------------------------

namespace {

bool SameWalk(const TWalkCheckpoints& C, const TQvCustomMemo& Memo, const TPerlRegEx& Re) {
  return C.Lines == Memo.GetLines() && C.ChangeCount == Memo.GetLines()->GetChangeCount() &&
         C.RowCount == Memo.GetLines()->GetCount() && C.Pattern == Re.GetRegEx() &&
         C.CaseLess == Re.GetOptions().Contains(preCaseLess) && C.Binary == Memo.GetBinaryMode();
}

}  // namespace

bool FindPreviousMatch(TQvCustomMemo& Memo, TPerlRegEx& Re, TWalkCheckpoints& Cache, TRowPos LimitBegin,
                       TRowPos LimitEnd, bool bAfterMatch, TRowPos& Begin, TRowPos& End) {
  if (!Memo.GetLines() || Memo.GetLines()->GetCount() == 0) return false;
  TPatternWalk walk(Memo, Re);
  LimitBegin = walk.Canonical(LimitBegin);
  LimitEnd = walk.Canonical(LimitEnd);
  if (!bAfterMatch) LimitEnd = LimitBegin;
  // Matches come in the order of (begin, end); "before" holds for a first stretch of them.
  auto before = [&](TRowPos B, TRowPos E) {
    return bAfterMatch ? std::pair(B, E) < std::pair(LimitBegin, LimitEnd)
                       : std::pair(B, E) <= std::pair(LimitBegin, LimitEnd);
  };
  if (!SameWalk(Cache, Memo, Re)) {
    Cache = TWalkCheckpoints{};
    Cache.Lines = Memo.GetLines();
    Cache.ChangeCount = Memo.GetLines()->GetChangeCount();
    Cache.RowCount = Memo.GetLines()->GetCount();
    Cache.Pattern = Re.GetRegEx();
    Cache.CaseLess = Re.GetOptions().Contains(preCaseLess);
    Cache.Binary = Memo.GetBinaryMode();
    Cache.States.push_back(TWalkState{});
  }
  std::vector<TWalkState>& states = Cache.States;
  // The last checkpoint at or before the limit; the walk from it finds the last match before
  // the limit unless none lies between them, and then each earlier stretch is walked in turn.
  size_t i = static_cast<size_t>(
      std::upper_bound(states.begin(), states.end(), LimitBegin,
                       [](const TRowPos& P, const TWalkState& S) { return P < S.Pos; }) -
      states.begin());
  i = i > 0 ? i - 1 : 0;
  bool found = false;
  TRowPos b, e;
  for (bool first = true;; first = false) {
    const bool extending = i + 1 == states.size() && !Cache.AtEnd;
    const TWalkState* until = i + 1 < states.size() ? &states[i + 1] : nullptr;
    walk.Start(states[i]);
    while (true) {
      if (!first && until && (walk.State() == *until || until->Pos < walk.State().Pos)) break;
      if (!walk.Next(b, e)) {
        if (extending) Cache.AtEnd = true;
        break;
      }
      if (extending && walk.State().Pos.Row > states.back().Pos.Row) {
        states.push_back(walk.State());
        until = nullptr;
      }
      if (!before(b, e)) break;
      Begin = b;
      End = e;
      found = true;
    }
    if (found || i == 0) break;
    --i;
  }
  if (!found) return false;
  // The walk went one match further: the regular-expression object is given this one again
  // (its groups are the replacement's). Starting at its begin it is the first match there,
  // past an empty one at the same place.
  walk.Start({Begin, !(Begin == End)});
  walk.Next(b, e);
  return true;
}
