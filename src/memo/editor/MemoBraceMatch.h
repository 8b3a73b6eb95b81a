// Finding the partner of the bracket or quote beside the caret. It reads the document through a
// narrow source (rows, the tokenizer's state changes of a row, the brackets the tokenizer counted
// in a row) and the rules of the syntax in force, so it runs without a window: the editor answers
// the source from its store, the tests from tables.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "memo/editor/MemoRowSource.h"
#include "memo/store/QvMemoTypes.h"

// A highlighted character: x is its 1-based place in row Y; (-1, -1) is none.
struct TMatchPos {
  int x = -1;
  int Y = -1;
  bool operator==(const TMatchPos&) const = default;
};

// The pair found: a bracket without a partner leaves the partner at (-1, -1).
struct TMatchPair {
  TMatchPos Left, Right;
  bool operator==(const TMatchPair&) const = default;
};

// Bracket kinds: 1 "(" ")", 2 "{" "}", 3 "[" "]"; 0 not a bracket.
int OpeningBracketKind(wchar_t c);
int ClosingBracketKind(wchar_t c);

// What a syntax says about which brackets count.
struct TBraceRules {
  std::wstring Symbols;
  std::wstring CommentStartA, CommentStartB, CommentEndA, CommentEndB;
  std::vector<std::pair<std::wstring, std::wstring>> Blocks;  // start, stop
  bool LastBlockHasStop = false;
  // The quote characters and the escape of strings.
  wchar_t CharSymbol = 0, StringSymbol = 0;
  std::wstring Escape;
};

class IBraceSource : public IRowSource {
 public:
  // The brackets of one kind the tokenizer counted in the row (outside comments and strings),
  // in order; false when the row has not been counted, so its characters are read instead.
  virtual bool RowBrackets(int row, int kind, std::wstring& out) const = 0;
  // The rules of the syntax serving an embedded language; null: every bracket counts.
  virtual const TBraceRules* RulesFor(TScriptType type) const = 0;
};

struct TBraceQuery {
  int X = 0, Y = 0;            // the caret: column (between X-1 and X) and row
  const TBraceRules* Rules = nullptr;  // the syntax at the caret; null: no syntax
  bool Html = false;           // an HTML document: brackets count only inside embedded scripts
  bool SkipServerSections = false;  // quotes of "<?".."?>" and "<%".."%>" inside a string are not its end
};

// The state in force at caret column X of a row whose state changes are States: the last change
// at or before X; the opening and closing marks only when the change is at X itself.
TLineStyle StateAtColumn(const std::vector<TLineStyle>& States, int X);

// Whether a bracket of the kind counts at a state (the caret's own being in a string lets
// brackets in strings count).
bool BracketCounts(const IBraceSource& Source, int Kind, const TLineStyle& State, bool CaretInString, bool Html);

// The pair for the caret; Found false when neither neighbour is a bracket or quote with a pair
// to look for.
struct TBraceFound {
  bool Found = false;
  TMatchPair Pair;
};
TBraceFound FindBracePair(const IBraceSource& Source, const TBraceQuery& Query);

// Whether the character at 0-based Index of S is escaped: an odd run of the escape character
// stands right before it.
bool IsEscapedAt(const std::wstring& S, int Index, const std::wstring& Escape);
