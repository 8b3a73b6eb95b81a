// Words, tokens and identifiers around a position, and the character classes behind them:
// double-click words, synchronised editing, completion, hints and whole-word search all ask
// here what a word is. Nothing here changes the text.
#include <algorithm>
#include <string>

#include "memo/editor/QvMemo.h"

namespace {

// The underscore is in none of these three sets, so "foo_bar" counts as one word for all of them.
const std::wstring kSyncDelimiters = L" ()[]{},.:;\"<>=+-/\\?!\u00A4%&*\u00B4`^'\t";
const std::wstring kWholeWordDelimiters = L" ()[]{},.:;\"=<>+-/\\?!\u00A4%&\u00B4`^*\t'\r\n";
// Unlike the whole-word set this one has no tab, so the search for a tag start runs on across
// tabs.
const std::wstring kTagStartDelimiters = L" ()[]{},.:;\"=<>+-/\\?!\u00A4%&\u00B4`^*'\r\n";

bool In(const std::wstring& set, wchar_t c) { return set.find(c) != std::wstring::npos; }

// Plain ASCII with the hyphen allowed: "font-size" is one identifier, while an accented letter
// ends one.
bool IsIdentifierChar(wchar_t c) {
  return c == L'-' || c == L'_' || (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Strips spaces only; tabs at the ends stay.
std::wstring TrimBlanks(const std::wstring& s) {
  const size_t a = s.find_first_not_of(L' ');
  if (a == std::wstring::npos) return std::wstring();
  return s.substr(a, s.find_last_not_of(L' ') - a + 1);
}

// The 1-based span around column x (0-based) of row whose characters pass the stop test on
// neither side: Start and End, End < Start when empty.
template <class Stop>
void SpanAround(const std::wstring& row, int x, Stop stop, int& Start, int& End) {
  const int len = static_cast<int>(row.size());
  // End = x and Start = x + 1 describe an empty span, which each loop widens on its own side. In
  // "ab cd", x = 4 gives Start 4 and End 5, "cd"; x = 2, just after the b, gives 1 and 2, "ab".
  End = x;
  for (int i = x + 1; i <= len; ++i) {
    if (stop(row[static_cast<size_t>(i - 1)])) break;
    End = i;
  }
  Start = x + 1;
  for (int i = x; i >= 1; --i) {
    if (stop(row[static_cast<size_t>(i - 1)])) break;
    Start = i;
  }
}

// The test for an empty span also keeps a negative length from reaching substr.
std::wstring Span(const std::wstring& row, int Start, int End) {
  return End < Start ? std::wstring() : row.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(End - Start + 1));
}

// The span around column x of row Y; empty outside the rows or beyond the row's end.
template <class Stop>
std::wstring SpanAtXY(const TQvMemoStrings* lines, int x, int Y, Stop stop) {
  if (!lines || Y < 0 || Y >= lines->GetCount()) return std::wstring();
  const std::wstring row = lines->Get(Y);
  // A column equal to the row's length is valid: it stands after the last character and finds the
  // word on its left.
  if (x < 0 || x > static_cast<int>(row.size())) return std::wstring();
  int Start = 0, End = 0;
  SpanAround(row, x, stop, Start, End);
  return Span(row, Start, End);
}

}  // namespace

bool TQvCustomMemo::IsSyncDelimiter(wchar_t C) const { return In(kSyncDelimiters, C); }

// Without syntax styles the symbols of a syntax do not take part yet.
bool TQvCustomMemo::IsWordDelimiter(wchar_t C) const {
  return IsDelimiter(C) || C == L' ' || C == L'\t' || C == 0xA0 || C == 0xB7;
}

// Punctuation is not included, so a word bounded by this test keeps it: "foo.bar(1)" is taken
// whole. The no-break space and the middle dot count as blanks.
bool TQvCustomMemo::IsWhiteSpace(wchar_t C) const { return C == L'\t' || C == L' ' || C == 0xA0 || C == 0xB7; }

// The same test as IsWordDelimiter, so both values of TokenAtXY's bSymbolBoundary currently lead
// to the same stops.
bool TQvCustomMemo::IsSymbolBoundary(wchar_t ch) const { return IsWordDelimiter(ch); }

// Index is 1-based. For "a cat." with Index 3 and Len 3 the neighbours are the space and the full
// stop, so it is a whole word. Either end of the string counts as a boundary, but an Index below 1
// fails.
bool TQvCustomMemo::IsWholeWordInString(const std::wstring& S, int Index, int Len) {
  const int n = static_cast<int>(S.size());
  const bool left = Index == 1 || (Index - 2 >= 0 && Index - 2 < n && In(kWholeWordDelimiters, S[static_cast<size_t>(Index - 2)]));
  const bool right = Index + Len - 1 >= n || In(kWholeWordDelimiters, S[static_cast<size_t>(Index + Len - 1)]);
  return left && right;
}

bool TQvCustomMemo::IsWholeWordAt(int line, int X, int Len) const {
  if (!FLines) return false;
  return IsWholeWordInString(FLines->Get(line), X, Len);
}

// Walks left from the 1-based Col, that character included, and lets the first delimiter decide.
// In "<div" column 4 reaches "<" and is true; in "<a href" column 5 meets the space first and is
// false, as is a closing tag, where the slash comes first. A Col past the end starts at the last
// character.
bool TQvCustomMemo::IsTagStartAt(int line, int Col) const {
  if (Col < 1 || !FLines) return false;
  const std::wstring row = FLines->Get(line);
  for (int i = std::min(Col, static_cast<int>(row.size())); i >= 1; --i) {
    const wchar_t c = row[static_cast<size_t>(i - 1)];
    if (In(kTagStartDelimiters, c)) return c == L'<';
  }
  return false;
}

std::wstring TQvCustomMemo::WordAtCursor(bool bSetSelection) {
  int pos = 0;
  return WordAtCursorPos(pos, bSetSelection);
}

// Can move the caret even without bSetSelection: a caret below the last row is first brought up to
// it. Pos receives the word's 1-based start and is left untouched on the early returns.
std::wstring TQvCustomMemo::WordAtCursorPos(int& Pos, bool bSetSelection) {
  if (!FLines || FLines->GetCount() == 0) return std::wstring();
  if (FCaretSet.CurY >= FLines->GetCount()) SetCurY(FLines->GetCount() - 1);
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  if (FCaretSet.CurX < 0 || FCaretSet.CurX > static_cast<int>(row.size())) return std::wstring();
  int Start = 0, End = 0;
  // Synchronised editing needs single names, so punctuation splits words there; otherwise only
  // blanks do.
  if (FSyncEdit)
    SpanAround(row, FCaretSet.CurX, [this](wchar_t c) { return IsSyncDelimiter(c); }, Start, End);
  else
    SpanAround(row, FCaretSet.CurX, [this](wchar_t c) { return IsWhiteSpace(c); }, Start, End);
  Pos = Start;
  if (bSetSelection) {
    // Start is 1-based and selection columns are 0-based, hence the minus one. End needs no
    // change, as the number of the last character is also the column just after it: "cd" in "ab
    // cd" selects 3 to 5.
    FCaretSet.SetSelection(Start - 1, FCaretSet.CurY, End, FCaretSet.CurY);
    FCaretSet.SetCaretColumn(End);
    // Must follow SetCaretColumn, because the kept pixel position is measured at the new CurX.
    FCaretSet.KeepColumn(TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false));
    FCaretSet.NoteSelectionDrawn();
  }
  return Span(row, Start, End);
}

// Splits at blanks even during synchronised editing, where WordAtCursor would use the narrower
// delimiters.
std::wstring TQvCustomMemo::WordAtXY(int x, int Y) const {
  return SpanAtXY(FLines.get(), x, Y, [this](wchar_t c) { return IsWhiteSpace(c); });
}

// Only space and tab end this word, so no-break spaces and middle dots stay in it. Like
// WordAtCursorPos, it may pull the caret up to the last row.
std::wstring TQvCustomMemo::FullWordAtCursor() {
  if (!FLines || FLines->GetCount() == 0) return std::wstring();
  if (FCaretSet.CurY >= FLines->GetCount()) SetCurY(FLines->GetCount() - 1);
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  const int len = static_cast<int>(row.size());
  if (FCaretSet.CurX < 0 || FCaretSet.CurX > len) return std::wstring();
  // In HTML the word also ends at a tag's brackets: "<" on the right, ">" on the left.
  int End = FCaretSet.CurX;
  for (int i = FCaretSet.CurX + 1; i <= len; ++i) {
    const wchar_t c = row[static_cast<size_t>(i - 1)];
    if (c == L' ' || c == L'\t' || (FHtml && c == L'<')) break;
    End = i;
  }
  int Start = FCaretSet.CurX + 1;
  for (int i = FCaretSet.CurX; i >= 1; --i) {
    const wchar_t c = row[static_cast<size_t>(i - 1)];
    // Each side stops at one bracket only. In "<b>text</b>" a caret inside the text yields "text",
    // but one at column 1 yields "<b>text", since neither the "<" on its left nor the ">" on its
    // right stops the scan.
    if (c == L' ' || c == L'\t' || (FHtml && c == L'>')) break;
    Start = i;
  }
  return Span(row, Start, End);
}

std::wstring TQvCustomMemo::FullWordAtXY(int x, int Y) const {
  return SpanAtXY(FLines.get(), x, Y, [](wchar_t c) { return c == L' ' || c == L'\t'; });
}

std::wstring TQvCustomMemo::TokenAtCursor() const { return TokenAtXY(FCaretSet.CurX, FCaretSet.CurY, false); }

std::wstring TQvCustomMemo::TokenAtXY(int x, int Y, bool bSymbolBoundary) const {
  if (!FLines || Y < 0 || Y >= FLines->GetCount() || x < 0) return std::wstring();
  const std::wstring row = FLines->Get(Y);
  const int len = static_cast<int>(row.size());
  // A token needs a character at x itself, so the position after the last character gives nothing,
  // unlike in WordAtXY.
  if (x + 1 > len) return std::wstring();
  const auto boundary = [&](wchar_t c) { return bSymbolBoundary ? IsSymbolBoundary(c) : IsWordDelimiter(c); };
  int left = 0;  // the stop on the left (0: none)
  for (int i = x + 1; i >= 1; --i)
    if (boundary(row[static_cast<size_t>(i - 1)])) {
      left = i;
      break;
    }
  int right = len + 1;
  for (int i = x + 1; i <= len; ++i)
    if (boundary(row[static_cast<size_t>(i - 1)])) {
      right = i;
      break;
    }
  // Both stops are 1-based and excluded. In "foo(bar)" with x = 5 they are 4 and 8, leaving three
  // characters from offset 4, "bar". When x is on a boundary both stops are that character and the
  // width is -1.
  if (right - left - 1 <= 0) return std::wstring();
  return TrimBlanks(row.substr(static_cast<size_t>(left), static_cast<size_t>(right - left - 1)));
}

// Returns only the part before x, for text still being typed: in "obj.name" with x = 6 it gives
// "na", or "obj.na" when strAllow contains the dot.
std::wstring TQvCustomMemo::TokenAtLeftOfXY(int x, int Y, bool bCheckLeftPoint, bool bWordComplete,
                                            const std::wstring& strAllow) const {
  if (!FLines || Y < 0 || Y >= FLines->GetCount()) return std::wstring();
  const std::wstring row = FLines->Get(Y);
  if (x < 0 || x > static_cast<int>(row.size())) return std::wstring();
  // Word completion reads words as the syntax does: everything but its symbols and blanks.
  const TQvCustomMemoStyles* styles = bWordComplete && FHtml ? FHtmlStyle.get() : FStyles.get();
  // With no symbols loaded the plain delimiter test decides alone.
  const bool bySymbols = bWordComplete && styles && !styles->GetSymbols().empty();
  const std::wstring symbols = bySymbols ? styles->GetSymbols() + L" \t'\u00A0\u00B7" : std::wstring();
  int Start = x + 1;
  for (int i = x; i >= 1; --i) {
    // Not left of where the open completion list was anchored.
    if (bCheckLeftPoint && i <= FDotPoint.x + 1) {
      // The character at the anchor is taken without being tested. The minimum covers an x at or
      // left of the anchor, where the result becomes empty.
      Start = std::min<int>(FDotPoint.x + 1, x + 1);
      break;
    }
    const wchar_t c = row[static_cast<size_t>(i - 1)];
    // One reason to continue is enough: the scan stops only at a word delimiter that strAllow does
    // not list and that, when symbols are in use, is among them.
    if ((bySymbols && !In(symbols, c)) || !IsWordDelimiter(c) || In(strAllow, c))
      Start = i;
    else
      break;
  }
  return row.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(x - Start + 1));
}

std::wstring TQvCustomMemo::IdentifierAtCursor() const {
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount() || FCaretSet.CurX < 0)
    return std::wstring();
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  const int len = static_cast<int>(row.size());
  if (FCaretSet.CurX + 1 > len) return std::wstring();
  int left = FCaretSet.CurX + 1;
  while (left >= 1 && IsIdentifierChar(row[static_cast<size_t>(left - 1)])) --left;
  int right = FCaretSet.CurX + 1;
  while (right <= len && IsIdentifierChar(row[static_cast<size_t>(right - 1)])) ++right;
  // The loops end on the first character outside the identifier at each side, or at 0 and len + 1.
  // In "a-b c" with CurX = 1 they end at 0 and 4, giving "a-b". A caret not on an identifier
  // character leaves both in place and gives nothing.
  if (right - left - 1 <= 0) return std::wstring();
  return TrimBlanks(row.substr(static_cast<size_t>(left), static_cast<size_t>(right - left - 1)));
}

void TQvCustomMemo::TripleClickSelectLine() {
  if (!FLines || FLines->GetCount() == 0) return;
  const int row = std::clamp(FCaretSet.CurY, 0, FLines->GetCount() - 1);
  FCaretSet.SetAnchor(0, row);
  // Ending at the start of the next row takes the line break into the selection; the last row has
  // no row after it, so there it ends at the row's length.
  if (row + 1 < FLines->GetCount()) {
    FCaretSet.SetActiveEnd(0, row + 1);
  } else {
    FCaretSet.SetActiveEnd(WLineLength(row), row);
  }
  // The caret follows the active end, so after selecting any row but the last it stands at the
  // start of the row below.
  SetCurY(FCaretSet.SelEndY);
  SetCurX(FCaretSet.SelEndX);
  FLetRefresh = true;
  ExpandSelection(false, true, true, false);
}

// ---- Embedded languages ---------------------------------------------------------------------------

TQvCustomMemoStyles* TQvCustomMemo::SyntaxStylesFromScriptType(int ScriptType) const {
  // The tokenizer marks a script state with the high bit; the language is the rest.
  const int type = ScriptType & 0x7F;
  TQvCustomMemoStyles* set = nullptr;
  switch (type) {
    case scNone:
    case scHtml: set = FHtmlStyle.get(); break;
    case scASP: set = FHtmlStyleASP.get(); break;
    case scPHP: set = FHtmlStylePHP.get(); break;
    case scJS: set = FHtmlStyleJS.get(); break;
    case scVB: set = FHtmlStyleVB.get(); break;
    case scCSS: set = FHtmlStyleCSS.get(); break;
    case scCF: set = FHtmlStyleCF.get(); break;
    case scSVG: set = FHtmlStyleSVG.get(); break;
    case scHyperscript: set = FHtmlStyleHyperscript.get(); break;
    default: break;
  }
  // An unknown type and a language whose style set does not exist both fall back to the main
  // styles. The editor keeps ownership of the returned pointer.
  return set ? set : FStyles.get();
}
