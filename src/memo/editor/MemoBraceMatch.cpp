#include "memo/editor/MemoBraceMatch.h"

#include <algorithm>

namespace {

constexpr wchar_t kOpeners[] = L"({[";
constexpr wchar_t kClosers[] = L")}]";

wchar_t Opener(int Kind) { return kOpeners[Kind - 1]; }
wchar_t Closer(int Kind) { return kClosers[Kind - 1]; }

bool IsQuote(const TBraceRules& R, wchar_t c) {
  return c != 0 && (c == R.CharSymbol || c == R.StringSymbol);
}

// The rows of the document as the scans need them: text and state changes read once per row.
struct TRowView {
  int Row = -1;
  std::wstring Text;
  std::vector<TLineStyle> States;
};

void Load(const IBraceSource& Source, int Row, TRowView& View) {
  if (View.Row == Row) return;
  View.Row = Row;
  View.Text = Source.Row(Row);
  View.States = Source.RowStates(Row);
}

// The state of the character at 0-based Index: the tokenizer's changes start at the character
// they apply to.
TLineStyle CharState(const TRowView& View, int Index) { return StateAtColumn(View.States, Index); }

// One scan for a bracket's partner: the kind, the direction, and while the bracket stands in a
// string, that string's quote (met unescaped, it ends the string and the search).
struct TScan {
  const IBraceSource& Source;
  int Kind;
  bool Html;
  bool InString;
  wchar_t Quote;
  bool Counted;  // the rows' counted brackets may be used (there is a syntax)

  bool Counts(const TRowView& View, int Index) const {
    return BracketCounts(Source, Kind, CharState(View, Index), InString, Html);
  }

  // Scans one row's characters from From in the direction Step, carrying Depth; the 0-based
  // index of the partner or -1. StopAtQuote: the row of the bracket itself, where its string ends.
  int ScanRow(const TRowView& View, int From, int Step, int& Depth, bool StopAtQuote) const {
    const wchar_t mine = Step < 0 ? Opener(Kind) : Closer(Kind);
    const wchar_t other = Step < 0 ? Closer(Kind) : Opener(Kind);
    const int n = static_cast<int>(View.Text.size());
    for (int i = From; i >= 0 && i < n; i += Step) {
      const wchar_t c = View.Text[static_cast<size_t>(i)];
      if (StopAtQuote && InString && c == Quote && !IsEscapedAt(View.Text, i, L"\\")) return -2;
      if (c == mine && Counts(View, i)) {
        if (Depth == 0) return i;
        ++Depth;
      } else if (c == other && Counts(View, i)) {
        --Depth;
      }
    }
    return -1;
  }

  // Whether the row's counted brackets hold the partner at Depth; otherwise Depth moves past the row.
  bool CountedRowHolds(int Row, int Step, int& Depth) const {
    std::wstring b;
    if (!Counted || !Source.RowBrackets(Row, Kind, b)) return true;  // read the characters
    const wchar_t mine = Step < 0 ? Opener(Kind) : Closer(Kind);
    int d = Depth;
    const int n = static_cast<int>(b.size());
    for (int k = 0; k < n; ++k) {
      const wchar_t c = b[static_cast<size_t>(Step < 0 ? n - 1 - k : k)];
      if (c == mine) {
        if (d == 0) return true;
        ++d;
      } else {
        --d;
      }
    }
    Depth = d;
    return false;
  }

  // The partner of the bracket at 0-based Index of Row, searched in direction Step.
  TMatchPos Find(int Row, int Index, int Step) const {
    TRowView view;
    Load(Source, Row, view);
    int depth = 0;
    int at = ScanRow(view, Index + Step, Step, depth, true);
    if (at >= 0) return {at + 1, Row};
    if (at == -2) return {};
    const int rows = Source.RowCount();
    for (int r = Row + Step; r >= 0 && r < rows; r += Step) {
      const int before = depth;
      if (!CountedRowHolds(r, Step, depth)) continue;
      depth = before;
      Load(Source, r, view);
      at = ScanRow(view, Step < 0 ? static_cast<int>(view.Text.size()) - 1 : 0, Step, depth, false);
      if (at >= 0) return {at + 1, r};
    }
    return {};
  }
};

// The quote that ends the string a character at Index stands in: the quote that opened it on
// this row, else the one the carried string kind names.
wchar_t StringQuote(const TRowView& View, int Index) {
  const TLineStyle s = CharState(View, Index);
  for (auto it = View.States.rbegin(); it != View.States.rend(); ++it) {
    if (it->cx > Index) continue;
    if (it->BracketStart && it->cx >= 0 && it->cx < static_cast<int>(View.Text.size()))
      return View.Text[static_cast<size_t>(it->cx)];
    if (!it->inString) break;
  }
  return s.ScriptStringId == 0 ? L'\'' : L'"';
}

// Steps over a server section ("<?".."?>", "<%".."%>") that starts (forwards) or ends
// (backwards) at Index; returns the index past it, or Index when none is there.
int SkipSection(const std::wstring& S, int Index, int Step) {
  const int n = static_cast<int>(S.size());
  auto at = [&](int i, const wchar_t* t) { return i >= 0 && i + 1 < n && S[static_cast<size_t>(i)] == t[0] && S[static_cast<size_t>(i) + 1] == t[1]; };
  if (Step > 0) {
    for (const auto& [open, close] : {std::pair{L"<?", L"?>"}, std::pair{L"<%", L"%>"}}) {
      if (!at(Index, open)) continue;
      for (int i = Index + 2; i + 1 < n; ++i)
        if (at(i, close)) return i + 2;
      return n;
    }
  } else {
    for (const auto& [open, close] : {std::pair{L"<?", L"?>"}, std::pair{L"<%", L"%>"}}) {
      if (!at(Index - 1, close)) continue;
      for (int i = Index - 3; i >= 0; --i)
        if (at(i, open)) return i - 1;
      return -1;
    }
  }
  return Index;
}

// The pair of the string whose quote Q stands beside the caret: from the quote that opens a
// string right of the caret forwards, or from the one that closes it left of the caret backwards.
// Nothing tried (false) when neither stands there.
bool QuotePair(const IBraceSource& Source, const TBraceQuery& Q, const TRowView& Row, wchar_t Quote,
               TMatchPair& Pair) {
  const TBraceRules& R = *Q.Rules;
  const int X = Q.X;
  const TLineStyle here = CharState(Row, std::max(X - 1, 0));
  // Inside a string of an embedded script, that string's own quote ends the search.
  const wchar_t scriptQuote = here.ScriptStringId >= 0 ? (here.ScriptStringId == 0 ? L'\'' : L'"') : 0;
  const int n = static_cast<int>(Row.Text.size());
  const TLineStyle right = StateAtColumn(Row.States, X);
  const bool opens = X < n && right.BracketStart && Row.Text[static_cast<size_t>(X)] == Quote;
  const bool closes = !opens && X > 0 && right.BracketEnd && Row.Text[static_cast<size_t>(X - 1)] == Quote;
  if (!opens && !closes) return false;
  const int step = opens ? 1 : -1;
  Pair = {};
  if (opens)
    Pair.Left = {X + 1, Q.Y};
  else
    Pair.Right = {X, Q.Y};
  TRowView view = Row;
  int i = opens ? X + 1 : X - 2;
  const int rows = Source.RowCount();
  for (int r = Q.Y; r >= 0 && r < rows; r += step) {
    if (r != Q.Y) {
      Load(Source, r, view);
      i = step > 0 ? 0 : static_cast<int>(view.Text.size()) - 1;
    }
    const int len = static_cast<int>(view.Text.size());
    for (; i >= 0 && i < len; i += step) {
      if (Q.SkipServerSections) {
        const int past = SkipSection(view.Text, i, step);
        if (past != i) {
          i = past - step;
          continue;
        }
      }
      const wchar_t c = view.Text[static_cast<size_t>(i)];
      if (c != Quote && c != scriptQuote) continue;
      if (IsEscapedAt(view.Text, i, R.Escape)) continue;
      if (c != Quote) {  // the enclosing script string ends first: no pair
        Pair = {};
        return true;
      }
      (opens ? Pair.Right : Pair.Left) = {i + 1, r};
      return true;
    }
  }
  return true;
}

}  // namespace

int OpeningBracketKind(wchar_t c) {
  for (int k = 1; k <= 3; ++k)
    if (c == Opener(k)) return k;
  return 0;
}

int ClosingBracketKind(wchar_t c) {
  for (int k = 1; k <= 3; ++k)
    if (c == Closer(k)) return k;
  return 0;
}

TLineStyle StateAtColumn(const std::vector<TLineStyle>& States, int X) {
  TLineStyle state;
  for (const TLineStyle& entry : States) {
    if (entry.cx > X) break;
    state = entry;
  }
  if (state.cx != X) state.BracketStart = state.BracketEnd = false;
  return state;
}

bool IsEscapedAt(const std::wstring& S, int Index, const std::wstring& Escape) {
  if (Escape.size() != 1) return false;
  int run = 0;
  for (int i = Index - 1; i >= 0 && S[static_cast<size_t>(i)] == Escape[0]; --i) ++run;
  return run % 2 == 1;
}

bool BracketCounts(const IBraceSource& Source, int Kind, const TLineStyle& State, bool CaretInString, bool Html) {
  if (Kind < 1 || Kind > 3) return false;
  // In a web page only the brackets of embedded scripts are code.
  if (Html && !State.inScript) return false;
  const TBraceRules* R = Source.RulesFor(static_cast<TScriptType>(State.ScriptType & 0x7F));
  if (!R) return true;
  const std::wstring open(1, Opener(Kind)), close(1, Closer(Kind));
  if ((open == R->CommentStartA || open == R->CommentStartB || close == R->CommentEndA || close == R->CommentEndB) &&
      State.inString && !State.inLineComment && !State.inBlock)
    return true;
  const bool plain = !State.inComment && !State.inString && !State.inLineComment;
  for (const auto& [start, stop] : R->Blocks)
    if ((start == open && !stop.empty()) || (stop == close && !start.empty())) return plain;
  return R->Symbols.find(open[0]) != std::wstring::npos && R->Symbols.find(close[0]) != std::wstring::npos &&
         !State.inComment && !State.inLineComment && (!State.inString || CaretInString) &&
         !(State.inBlockForce && R->LastBlockHasStop);
}

TBraceFound FindBracePair(const IBraceSource& Source, const TBraceQuery& Q) {
  TBraceFound result;
  if (Q.Y < 0 || Q.Y >= Source.RowCount()) return result;
  TRowView row;
  Load(Source, Q.Y, row);
  const int n = static_cast<int>(row.Text.size());
  const int X = Q.X;
  if (X < 0 || X > n) return result;
  const wchar_t prev = X > 0 ? row.Text[static_cast<size_t>(X - 1)] : 0;
  const wchar_t next = X < n ? row.Text[static_cast<size_t>(X)] : 0;

  // Quotes: the string that opens right of the caret, else the one that closes left of it.
  if (Q.Rules) {
    TMatchPair pair;
    bool tried = false;
    if (IsQuote(*Q.Rules, prev)) {
      const TLineStyle right = StateAtColumn(row.States, X);
      const bool nextOpens = IsQuote(*Q.Rules, next) && right.BracketStart;
      tried = QuotePair(Source, Q, row, nextOpens ? next : prev, pair);
    }
    if (!tried && IsQuote(*Q.Rules, next)) tried = QuotePair(Source, Q, row, next, pair);
    if (tried) {
      result.Found = true;
      result.Pair = pair;
      return result;
    }
  }

  // A bracket's own state decides whether it counts and whether its partner is searched within
  // a string.
  auto scanFrom = [&](int Index, int Kind) {
    const TLineStyle s = CharState(row, Index);
    // A web page's counted brackets include those outside its scripts, which never count.
    TScan scan{Source, Kind, Q.Html, s.inString, s.inString ? StringQuote(row, Index) : L'\0', Q.Rules != nullptr && !Q.Html};
    return std::pair{BracketCounts(Source, Kind, s, s.inString, Q.Html), scan};
  };
  auto closing = [&](int Index) {  // the closer at Index matched backwards
    auto [counts, scan] = scanFrom(Index, ClosingBracketKind(row.Text[static_cast<size_t>(Index)]));
    if (!counts) return false;
    result.Found = true;
    result.Pair.Right = {Index + 1, Q.Y};
    result.Pair.Left = scan.Find(Q.Y, Index, -1);
    return true;
  };
  auto opening = [&](int Index) {  // the opener at Index matched forwards
    auto [counts, scan] = scanFrom(Index, OpeningBracketKind(row.Text[static_cast<size_t>(Index)]));
    if (!counts) return false;
    result.Found = true;
    result.Pair.Left = {Index + 1, Q.Y};
    result.Pair.Right = scan.Find(Q.Y, Index, 1);
    return true;
  };

  // A closer left of the caret wins over an opener right of it; of two openers the left one
  // is matched; else the opener right of the caret.
  const bool prevCloses = ClosingBracketKind(prev) != 0, prevOpens = OpeningBracketKind(prev) != 0;
  const bool nextOpens = OpeningBracketKind(next) != 0, nextCloses = ClosingBracketKind(next) != 0;
  if (nextOpens && prevCloses && closing(X - 1)) return result;
  if (prevOpens && opening(X - 1)) return result;
  if (nextOpens && opening(X)) return result;
  if (prevCloses && closing(X - 1)) return result;
  if (nextCloses && closing(X)) return result;
  return result;
}
