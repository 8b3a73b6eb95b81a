// What completion reads of the text: the word and the lookup expression left of the caret, the
// letters of an abbreviation, the document's words that start with a prefix, the kind of value
// a JavaScript or Python variable was given, and an expression with its bracket contents taken
// out. Everything here only reads the line store; which lists to show is decided elsewhere.
#include <algorithm>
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

  // A word joins the list unless a spelling of it is there already; the key is folded in a
  // buffer that is used again, so repeated words cost no allocation.
  template <class C>
  void Add(const C* W, size_t N) {
    Key.resize(N);
    bool ascii = true;
    for (size_t j = 0; j < N; ++j) {
      const wchar_t c = Wide(W[j]);
      ascii = ascii && c < 0x80;
      Key[j] = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
    }
    if (!ascii) CharLowerBuffW(Key.data(), static_cast<DWORD>(N));
    if (Seen.find(Key) != Seen.end()) return;
    Seen.insert(Key);
    std::wstring w(N, L'\0');
    for (size_t j = 0; j < N; ++j) w[j] = Wide(W[j]);
    Found.push_back(std::move(w));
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
};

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
// the delimiters are the same (the list is asked for more than once per request).
struct TQvCustomMemo::TWordCompletionCache {
  const TQvMemoStrings* Lines = nullptr;
  uint64_t ChangeCount = 0;
  std::wstring Prefix, Delimiters;
  int CaretX = 0, CaretY = 0;
  std::vector<std::wstring> Words;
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
  TWordCompletionCache* cache = FWordCompletionCache.get();
  const bool fresh = cache && cache->Lines == &lines && cache->ChangeCount == lines.GetChangeCount() &&
                     cache->Prefix == Prefix && cache->Delimiters == delimiters && cache->CaretX == caretX &&
                     cache->CaretY == caretY;
  if (!fresh) {
    TWordScan scan;
    scan.Lower = CaseFolded(Prefix, false);
    scan.Upper = CaseFolded(Prefix, true);
    for (wchar_t c : delimiters) scan.Delimiter[c] = 1;
    scan.CaretX = caretX;
    scan.CaretY = caretY;
    const uint64_t changeCount = lines.GetChangeCount();
    const int rows = lines.GetCount();
    for (int r = 0; r < rows; ++r) {
      const TRowChars chars = lines.GetStoredChars(r);
      if (chars.Narrow)
        scan.Row(static_cast<const char*>(chars.Data), chars.Len, r);
      else
        scan.Row(static_cast<const wchar_t*>(chars.Data), chars.Len, r);
    }
    if (!FWordCompletionCache) FWordCompletionCache = std::make_shared<TWordCompletionCache>();
    cache = FWordCompletionCache.get();
    *cache = TWordCompletionCache{&lines, changeCount, Prefix, delimiters, caretX, caretY,
                                  SortedWithoutCase(std::move(scan.Found))};
  }
  // A prefix that is already the document's only word needs no list.
  if (cache->Words.size() == 1 && cache->Words[0] == Prefix) return List.GetCount();
  for (const std::wstring& w : cache->Words) List.Add(w);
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
