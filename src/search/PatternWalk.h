#pragma once
// The matches of a pattern in an editor's text, in the order a search of the whole text gives
// them, found a few rows at a time. The text is the one the search worker reads for find all:
// the rows joined with a line feed (nothing before a wrapped row's continuation, nothing at all
// in binary mode), so find next, find previous and find all agree on every match.
//
// A piece of rows is matched as a part of a longer text: a match that runs into the piece's end
// (or that more text could change, as $, \b or a greedy repeat at the end) makes the piece
// longer instead of being taken, and each piece begins early enough for the pattern's look
// back (lookbehinds, \b). So every match is the whole text's, however the rows were cut.
//
// After an empty match the next one may not be empty at the same place (the rule of a global
// search); a walk keeps that state, so walking from a match's end goes on to the next match.
#include <cstdint>
#include <string>
#include <vector>

class TQvCustomMemo;
class TPerlRegEx;

// A place in the editor's rows; ordered by row, then column.
struct TRowPos {
  int Row = 0, Col = 0;
  friend bool operator==(const TRowPos&, const TRowPos&) = default;
  friend auto operator<=>(const TRowPos&, const TRowPos&) = default;
};

// Where a walk stands: the next match begins here or later; NotEmptyHere after an empty match
// at this place.
struct TWalkState {
  TRowPos Pos;
  bool NotEmptyHere = false;
  friend bool operator==(const TWalkState&, const TWalkState&) = default;
};

class TPatternWalk {
 public:
  // Re holds the pattern and its options; its subject is the walk's.
  TPatternWalk(TQvCustomMemo& Memo, TPerlRegEx& Re);

  void Start(const TWalkState& State);
  const TWalkState& State() const { return FState; }
  // The next match: its ends, and Re holds it (groups, matched text). False at the text's end.
  // A pattern error raises ERegularExpressionError.
  bool Next(TRowPos& Begin, TRowPos& End);

  // The place a row position stands for: the end of a row that goes on in a wrapped
  // continuation is that continuation's start.
  TRowPos Canonical(TRowPos P) const;

 private:
  void LoadPiece(int First, int Last);
  int OffsetOf(TRowPos P) const;  // in the loaded piece
  TRowPos PosOf(int Offset) const;

  TQvCustomMemo& FMemo;
  TPerlRegEx& FRe;
  int FLastRow = -1;
  int FLookBehind = 0;  // code units kept before a search's start
  int FStep;            // rows a new piece takes beyond its search start
  TWalkState FState;
  bool FLoaded = false;
  int FFirst = 0, FLast = -1;  // the loaded piece's rows
  std::vector<int> FRowStarts;
  int FPieceLength = 0;
};

// Checkpoints of a walk from the text's start, kept for one text, pattern and options, so that
// a search backwards finds the match before a place without walking from the start each time.
struct TWalkCheckpoints {
  const void* Lines = nullptr;
  uint64_t ChangeCount = 0;
  int RowCount = 0;
  std::wstring Pattern;
  bool CaseLess = false, Binary = false;
  // States of the walk from the text's start, in order; at most one per row: each is the first
  // state the walk reached in its row.
  std::vector<TWalkState> States;
  bool AtEnd = false;  // the walk has reached the text's end: no checkpoints beyond the last
};

// The last match of the whole text's order that comes before a place: with bAfterMatch
// (Limit is the match found last, Begin..End) the match before it; otherwise the last match
// that begins before Begin, or is empty at Begin. False when there is none. Cache holds the
// checkpoints for the next call.
bool FindPreviousMatch(TQvCustomMemo& Memo, TPerlRegEx& Re, TWalkCheckpoints& Cache, TRowPos LimitBegin,
                       TRowPos LimitEnd, bool bAfterMatch, TRowPos& Begin, TRowPos& End);
