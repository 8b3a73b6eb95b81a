#include "memo/editor/ParamHintText.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr wchar_t kDescriptionBar = L'\u00A6';  // "¦": separates signatures, and a signature from its text

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring Trimmed(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= L' ') ++a;
  while (b > a && s[b - 1] <= L' ') --b;
  return s.substr(a, b - a);
}

wchar_t Folded(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// Case-insensitive position of Key in S; npos when absent.
size_t FindFolded(const std::wstring& S, const std::wstring& Key) {
  if (Key.empty() || Key.size() > S.size()) return std::wstring::npos;
  auto it = std::search(S.begin(), S.end(), Key.begin(), Key.end(),
                        [](wchar_t a, wchar_t b) { return Folded(a) == Folded(b); });
  return it == S.end() ? std::wstring::npos : static_cast<size_t>(it - S.begin());
}

// Characters that end a called name when it is collected leftwards from the opening character.
bool EndsName(wchar_t c, const TParamHintChars& Chars) {
  static const std::wstring kStops = L"\t ,;:!\"#%&/=+-<>";
  return c == Chars.Start || c == Chars.End || kStops.find(c) != std::wstring::npos;
}

// One character left of the caret as the call search sees it.
struct TKept {
  wchar_t C;
  int Column;   // in the row
  bool Quoted;  // inside a string literal (its quotes included)
};

// The characters left of the caret without the contents of square brackets. Quoted text is kept
// but marked, and brackets inside it do not count, so that "[" or "," in a string argument
// changes nothing. An apostrophe right after a letter or digit is taken as part of a word
// ("don't"), not as a quote. A language whose argument lists are written in square brackets
// keeps them (bStrip false): they are its calls.
std::vector<TKept> CharactersLeftOfCaret(const std::wstring& Row, int CaretX, bool bStrip) {
  const int n = std::clamp(CaretX, 0, static_cast<int>(Row.size()));
  std::vector<TKept> kept;
  kept.reserve(static_cast<size_t>(n));
  int depth = 0;
  wchar_t quote = 0;
  for (int i = 0; i < n; ++i) {
    const wchar_t c = Row[static_cast<size_t>(i)];
    if (quote) {
      if (depth == 0) kept.push_back({c, i, true});
      if (c == L'\\' && i + 1 < n) {
        ++i;
        if (depth == 0) kept.push_back({Row[static_cast<size_t>(i)], i, true});
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    const bool opensQuote =
        c == L'"' || (c == L'\'' && !(i > 0 && std::iswalnum(static_cast<wint_t>(Row[static_cast<size_t>(i - 1)]))));
    if (opensQuote) {
      quote = c;
      if (depth == 0) kept.push_back({c, i, true});
    } else if (!bStrip) {
      kept.push_back({c, i, false});
    } else if (c == L'[') {
      if (depth == 0) kept.push_back({c, i, false});
      ++depth;
    } else if (c == L']') {
      --depth;
      if (depth == 0) kept.push_back({c, i, false});
    } else if (depth == 0) {
      kept.push_back({c, i, false});
    }
  }
  return kept;
}

// A hint-list entry's signature: the value of "name=value". An entry without a name (a
// language server's signature, "name(a, b=1)") is its own value.
std::wstring EntryValue(const std::wstring& Entry, wchar_t Start) {
  const size_t eq = Entry.find(L'=');
  if (eq == std::wstring::npos || Entry.find(Start) < eq) return Entry;
  return Entry.substr(eq + 1);
}

void AddUnique(std::vector<std::wstring>& List, std::wstring S) {
  if (S.empty()) return;
  if (std::find(List.begin(), List.end(), S) == List.end()) List.push_back(std::move(S));
}

}  // namespace

TCallAtCaret FindCallAtCaret(const std::wstring& Row, int CaretX, const TParamHintChars& Chars) {
  TCallAtCaret call;
  const bool strip = Chars.Start != L'[' && Chars.End != L']';
  const std::vector<TKept> kept = CharactersLeftOfCaret(Row, CaretX, strip);
  int parameter = 0, blanks = 0, open = -1;
  for (int j = static_cast<int>(kept.size()) - 1; j >= 0; --j) {
    const TKept& k = kept[static_cast<size_t>(j)];
    if (k.Quoted) {
      blanks = 0;
      continue;
    }
    if (k.C == L' ') {
      // A run of blanks this long is layout, not an argument being typed.
      if (++blanks >= 5) return call;
      continue;
    }
    blanks = 0;
    if (k.C == Chars.WriteDelimiter) {
      ++parameter;
    } else if (k.C == Chars.End) {
      return call;  // the caret follows an argument list that is closed already
    } else if (k.C == Chars.Start) {
      open = j;
      break;
    }
  }
  if (open < 0) return call;
  int from = open;
  while (from > 0) {
    const TKept& k = kept[static_cast<size_t>(from - 1)];
    if (k.Quoted || EndsName(k.C, Chars)) break;
    --from;
  }
  std::wstring name;
  for (int j = from; j < open; ++j) name += kept[static_cast<size_t>(j)].C;
  call.Open = kept[static_cast<size_t>(open)].Column;
  call.Name = Trimmed(name);
  call.Parameter = parameter;
  return call;
}

std::vector<std::wstring> SignaturesFromHintList(const std::vector<std::wstring>& Entries, const std::wstring& Key,
                                                 bool bSignatureHelp, const TParamHintChars& Chars) {
  std::vector<std::wstring> list;
  if (Key.empty()) return list;
  for (const std::wstring& entry : Entries) {
    std::wstring v = EntryValue(entry, Chars.Start);
    size_t i = FindFolded(v, Key);
    if (i != std::wstring::npos && i > 0) {
      // A return type may stand before the name ("int printf("); the end of a longer name may
      // not ("f(" is not "printf(").
      const bool typeBefore = std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), [](wchar_t c) {
        return c == L' ' || (c < 128 && std::iswalpha(static_cast<wint_t>(c)));
      });
      if (typeBefore && v[i - 1] == L' ') {
        v.erase(0, i);
        i = 0;
      }
    }
    if (i == std::wstring::npos) {
      if (!bSignatureHelp) continue;
      const size_t a = v.find(L'('), b = v.rfind(L')');
      if (a != std::wstring::npos && b != std::wstring::npos && a < b) list.push_back(v.substr(a + 1, b - a - 1));
      continue;
    }
    if (i != 0) continue;
    v.erase(0, v.find(Chars.Start) + 1);
    if (!v.empty()) v.pop_back();
    const size_t bar = v.rfind(kDescriptionBar);
    if (bar != std::wstring::npos) v.erase(bar);
    const size_t end = v.rfind(Chars.End);
    if (end != std::wstring::npos) v.erase(end);
    if (!Trimmed(v).empty()) list.push_back(v);
  }
  return list;
}

std::vector<std::wstring> SignaturesFromHintString(const std::wstring& HintString, wchar_t Start) {
  std::vector<std::wstring> list;
  size_t from = 0;
  while (from <= HintString.size()) {
    size_t bar = HintString.find(kDescriptionBar, from);
    if (bar == std::wstring::npos) bar = HintString.size();
    std::wstring entry = HintString.substr(from, bar - from);
    const size_t open = entry.find(Start);
    if (open != std::wstring::npos) entry.erase(0, open + 1);
    if (!entry.empty()) entry.pop_back();
    if (!Trimmed(entry).empty()) AddUnique(list, entry);
    from = bar + 1;
  }
  return list;
}

int OrderSignatures(std::vector<std::wstring>& List) {
  if (List.empty()) return 0;
  int longest = 0, most = 0;
  long bestCommas = -1;
  for (int i = 0; i < static_cast<int>(List.size()); ++i) {
    const std::wstring& s = List[static_cast<size_t>(i)];
    if (s.size() > List[static_cast<size_t>(longest)].size()) longest = i;
    const long commas = static_cast<long>(std::count(s.begin(), s.end(), L','));
    if (commas > bestCommas) {
      bestCommas = commas;
      most = i;
    }
  }
  if (most > 0) {
    std::rotate(List.begin(), List.begin() + most, List.begin() + most + 1);
    if (longest == most)
      longest = 0;
    else if (longest < most)
      ++longest;
  }
  return longest;
}

TSignatureParts CutSignature(const std::wstring& Signature, int Parameter, const TParamHintChars& Chars) {
  TSignatureParts parts;
  const std::wstring& s = Signature;
  size_t start = 0, end = std::wstring::npos;
  int delimiters = 0;
  for (size_t j = 0; j < s.size(); ++j) {
    if (s[j] != Chars.WriteDelimiter && s[j] != Chars.Delimiter) continue;
    ++delimiters;
    if (delimiters == Parameter) start = j + 1;
    if (delimiters - 1 == Parameter) {
      end = j;
      break;
    }
  }
  parts.Part1 = s.substr(0, start);
  parts.Part2 = end == std::wstring::npos ? s.substr(start) : s.substr(start, end - start + 1);
  parts.Part3 = end == std::wstring::npos ? std::wstring() : s.substr(end + 1);
  if (delimiters < Parameter)
    parts.Active = 4;
  else
    parts.Active = parts.Part2.empty() ? 1 : 2;
  return parts;
}

std::wstring OtherSignatureText(const std::wstring& Signature) {
  const size_t open = Signature.find(L'(');
  const size_t from = open == std::wstring::npos ? 0 : open + 1;
  const size_t close = Signature.find(L')', from);
  if (close == std::wstring::npos) return Signature.substr(from) + L")";
  return Signature.substr(from, close - from + 1);
}

bool MethodAtCaret(const std::wstring& Row, int CaretX, wchar_t Start, std::wstring& Object, std::wstring& Method) {
  Object.clear();
  Method.clear();
  const size_t n = static_cast<size_t>(std::clamp(CaretX, 0, static_cast<int>(Row.size())));
  const size_t open = n == 0 ? std::wstring::npos : Row.rfind(Start, n - 1);
  if (open == std::wstring::npos) return false;
  const std::wstring text = Row.substr(0, open);
  static const std::wstring kDelimiters = L".>,()+-!&/=\"#%{}[]:;";
  size_t stop = text.size();
  while (stop > 0) {
    const wchar_t c = text[stop - 1];
    if (IsBlank(c) || c == Start || kDelimiters.find(c) != std::wstring::npos) break;
    --stop;
  }
  if (stop == 0) {
    Method = Trimmed(text);
    return true;
  }
  const wchar_t at = text[stop - 1];
  Method = Trimmed(text.substr(stop));
  if (at == Start) return true;
  // The object: the last blank-separated token up to and including the delimiter ("obj.").
  const std::wstring upTo = text.substr(0, stop);
  size_t blank = upTo.size();
  while (blank > 0 && !IsBlank(upTo[blank - 1])) --blank;
  Object = Trimmed(upTo.substr(blank));
  return true;
}
