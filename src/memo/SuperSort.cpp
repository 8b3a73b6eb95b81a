// The line sorting engine (see SuperSort.h).
#include "memo/SuperSort.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <numeric>

#include "common/QvUniUtils.h"
#include "memo/QvMemoStrings.h"
#include "memo/QvMemoUndoDocument.h"
#include "platform/Exception.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

#include <shlwapi.h>

namespace {

bool IsBlankOrControl(wchar_t c) {
  return c <= L' ';
}

std::wstring TrimControls(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlankOrControl(s[a])) ++a;
  while (b > a && IsBlankOrControl(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// A whole decimal integer (an optional sign, then digits); false for anything else.
bool ParseInt(const std::wstring& text, int& value) {
  const std::wstring s = TrimControls(text);
  if (s.empty()) return false;
  size_t at = (s[0] == L'-' || s[0] == L'+') ? 1 : 0;
  if (at >= s.size()) return false;
  long long v = 0;
  for (size_t i = at; i < s.size(); ++i) {
    if (s[i] < L'0' || s[i] > L'9') return false;
    v = v * 10 + (s[i] - L'0');
    if (v > 0x7FFFFFFF) return false;
  }
  value = static_cast<int>(s[0] == L'-' ? -v : v);
  return true;
}

bool IsNumberChar(wchar_t c) {
  return c == L'\t' || c == L' ' || c == L'+' || c == L',' || c == L'-' || c == L'.' ||
         (c >= L'0' && c <= L'9');
}

// The number of a text of digits, signs and one decimal separator; false when it is none.
bool ToNumber(const std::wstring& s, wchar_t separator, double& value) {
  std::string ascii;
  bool digits = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (c == separator) {
      ascii += '.';
    } else if (c >= L'0' && c <= L'9') {
      ascii += static_cast<char>(c);
      digits = true;
    } else if ((c == L'+' || c == L'-') && i == 0) {
      ascii += static_cast<char>(c);
    } else {
      return false;
    }
  }
  if (!digits || std::count(ascii.begin(), ascii.end(), '.') > 1) return false;
  char* end = nullptr;
  value = std::strtod(ascii.c_str(), &end);
  return end && *end == 0;
}

bool IsAsciiDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

// A close and cheap model of the shell's logical comparison, used only to put the keys in a
// first order that the real comparison then checks and mends: runs of ASCII digits compare by
// value and go before other characters; other characters compare by the rank the real
// comparison gives them one against another; at the end the shorter key goes first. Where the
// real comparison answers otherwise (it compares by the locale's rules) the check finds it.
class TLogicalModel {
 public:
  explicit TLogicalModel(const std::vector<std::wstring_view>& Keys) : FRank(0x10000, 0) {
    std::vector<bool> present(0x10000, false);
    for (std::wstring_view k : Keys)
      for (wchar_t c : k) present[static_cast<size_t>(c)] = true;
    std::vector<std::wstring> chars;
    for (size_t c = 1; c < present.size(); ++c)
      if (present[c] && !IsAsciiDigit(static_cast<wchar_t>(c))) chars.emplace_back(1, static_cast<wchar_t>(c));
    const std::vector<int> order = StableMergeOrder(static_cast<int>(chars.size()), [&](int a, int b) {
      return StrCmpLogicalW(chars[static_cast<size_t>(a)].c_str(), chars[static_cast<size_t>(b)].c_str()) < 0;
    });
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      const std::wstring& c = chars[static_cast<size_t>(order[i])];
      if (i > 0 && StrCmpLogicalW(chars[static_cast<size_t>(order[i - 1])].c_str(), c.c_str()) != 0) ++rank;
      FRank[static_cast<size_t>(c[0])] = rank;
    }
  }

  int Compare(std::wstring_view a, std::wstring_view b) const {
    const size_t na = a.size(), nb = b.size();
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
      const wchar_t x = a[i], y = b[j];
      const bool dx = IsAsciiDigit(x), dy = IsAsciiDigit(y);
      if (dx && dy) {
        // Values compared without leading zeros: the longer run of digits is the greater,
        // else the first digit that differs decides.
        while (i < na && a[i] == L'0') ++i;
        while (j < nb && b[j] == L'0') ++j;
        size_t ei = i, ej = j;
        while (ei < na && IsAsciiDigit(a[ei])) ++ei;
        while (ej < nb && IsAsciiDigit(b[ej])) ++ej;
        if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
        for (; i < ei; ++i, ++j)
          if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        continue;
      }
      if (dx) return -1;
      if (dy) return 1;
      if (x != y) {
        const int rx = FRank[static_cast<size_t>(x)], ry = FRank[static_cast<size_t>(y)];
        if (rx != ry) return rx < ry ? -1 : 1;
      }
      ++i;
      ++j;
    }
    return (i < na) - (j < nb);
  }

  int Rank(wchar_t c) const { return FRank[static_cast<size_t>(c)]; }

  // Two numbers whose order agrees with Compare's wherever they differ: the model's first eight
  // units packed (a run of digits is 1, its length without leading zeros and its digits;
  // another character its rank + 2; the end 0).
  void Head(std::wstring_view k, uint64_t& hi, uint64_t& lo) const {
    hi = lo = 0;
    int units = 0;
    auto put = [&](uint64_t u) {
      if (units < 4)
        hi = (hi << 16) | u;
      else if (units < 8)
        lo = (lo << 16) | u;
      ++units;
    };
    const size_t n = k.size();
    for (size_t i = 0; i < n && units < 8;) {
      if (!IsAsciiDigit(k[i])) {
        put(static_cast<uint64_t>(std::min(FRank[static_cast<size_t>(k[i])] + 2, 0xFFFF)));
        ++i;
        continue;
      }
      while (i < n && k[i] == L'0') ++i;
      size_t e = i;
      while (e < n && IsAsciiDigit(k[e])) ++e;
      put(1);
      put(std::min<uint64_t>(e - i, 0xFFFF));
      for (; i < e && units < 8; ++i) put(static_cast<uint64_t>(k[i]));
      i = e;
    }
    while (units < 8) put(0);
  }

 private:
  std::vector<int> FRank;
};

}  // namespace

bool LogicalOrderKnown(std::wstring_view A, std::wstring_view B, int& Result) {
  const size_t common = std::min(A.size(), B.size());
  size_t i = 0;
  while (i < common && A[i] == B[i]) ++i;
  if (i == A.size() && i == B.size()) {
    Result = 0;
    return true;
  }
  // Up to i the texts are the same, so every part before the run of digits that holds i
  // compared equal. Both texts must stand in that run at i (or at the start of a run each).
  const bool digitA = i < A.size() && IsAsciiDigit(A[i]), digitB = i < B.size() && IsAsciiDigit(B[i]);
  const bool inRun = i > 0 && IsAsciiDigit(A[i - 1]);
  if (!inRun && !(digitA && digitB)) return false;
  size_t from = i;
  while (from > 0 && IsAsciiDigit(A[from - 1])) --from;
  // A digit of another script next to the run might belong to it.
  if (from > 0 && A[from - 1] >= 0x80) return false;
  // The run's value, of nine digits at most so that no reading of it overflows.
  auto value = [from](std::wstring_view s, uint32_t& v) {
    v = 0;
    size_t e = from;
    for (; e < s.size() && IsAsciiDigit(s[e]); ++e) {
      if (e - from >= 9) return false;
      v = v * 10 + static_cast<uint32_t>(s[e] - L'0');
    }
    return e >= s.size() || s[e] < 0x80;
  };
  uint32_t a = 0, b = 0;
  // Equal values (leading zeros) leave the rest of the texts to decide.
  if (!value(A, a) || !value(B, b) || a == b) return false;
  Result = a < b ? -1 : 1;
  return true;
}

namespace {

bool IsAsciiLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Whether the user's locale compares ASCII letters one by one, as their single ranks say: the
// two-letter texts put in order by the real comparison must come out in the order of their
// letters' ranks. A locale that joins letters (a Danish "aa" sorting after "z", a Czech "ch"
// after "h") or ranks two letters alike fails. Asked once per locale.
bool LettersCompareOneByOne() {
  static std::atomic<uint64_t> known{0};  // the locale's id and 1 << 33 (yes) or 1 << 32 (no)
  const uint64_t lcid = GetThreadLocale();
  const uint64_t was = known.load(std::memory_order_relaxed);
  if (was && (was & 0xFFFFFFFFu) == lcid) return (was >> 33) & 1u;
  std::vector<std::wstring> pairs;
  for (wchar_t p = L'a'; p <= L'z'; ++p)
    for (wchar_t q = L'a'; q <= L'z'; ++q) pairs.push_back(std::wstring{p, q});
  // They stand in the alphabet's order; the real comparison must keep it, with no two alike.
  const std::vector<int> order = StableMergeOrder(static_cast<int>(pairs.size()), [&](int a, int b) {
    return StrCmpLogicalW(pairs[static_cast<size_t>(a)].c_str(), pairs[static_cast<size_t>(b)].c_str()) < 0;
  });
  bool plain = true;
  for (size_t i = 0; i < order.size() && plain; ++i) plain = order[i] == static_cast<int>(i);
  for (size_t i = 1; i < pairs.size() && plain; ++i) plain = StrCmpLogicalW(pairs[i - 1].c_str(), pairs[i].c_str()) < 0;
  known.store(lcid | (uint64_t(1) << (plain ? 33 : 32)), std::memory_order_relaxed);
  return plain;
}

// The order of A and B where they first differ in two ASCII letters of different ranks, each
// followed by an ASCII character or nothing, in a locale that compares letters one by one: the
// texts before were the same, so the first letter that differs decides (what follows, case
// included, only counts on a tie).
bool LetterOrderKnown(std::wstring_view A, std::wstring_view B, const TLogicalModel& Model, int& Result) {
  const size_t common = std::min(A.size(), B.size());
  size_t i = 0;
  while (i < common && A[i] == B[i]) ++i;
  if (i >= common || !IsAsciiLetter(A[i]) || !IsAsciiLetter(B[i])) return false;
  // A mark that follows a letter makes another letter of it in some locales.
  if ((i + 1 < A.size() && A[i + 1] >= 0x80) || (i + 1 < B.size() && B[i + 1] >= 0x80)) return false;
  const int a = Model.Rank(A[i]), b = Model.Rank(B[i]);
  if (a == b) return false;
  Result = a < b ? -1 : 1;
  return true;
}

// LogicalOrder over keys each followed by a null in memory (as the real comparison reads them).
std::vector<int> LogicalOrderOfViews(const std::vector<std::wstring_view>& Keys, bool bDescending) {
  const int n = static_cast<int>(Keys.size());
  std::vector<int> order(Keys.size());
  std::iota(order.begin(), order.end(), 0);
  if (n < 2) return order;
  const TLogicalModel model(Keys);
  const bool letters = LettersCompareOneByOne();
  {
    struct TItem {
      uint64_t Hi, Lo;
      int Index;
    };
    std::vector<TItem> items(Keys.size());
    for (size_t i = 0; i < Keys.size(); ++i) {
      items[i].Index = static_cast<int>(i);
      model.Head(Keys[i], items[i].Hi, items[i].Lo);
    }
    // Index last: equal keys keep their document order in both directions.
    auto before = [&](const TItem& a, const TItem& b) {
      if (a.Hi != b.Hi) return bDescending ? a.Hi > b.Hi : a.Hi < b.Hi;
      if (a.Lo != b.Lo) return bDescending ? a.Lo > b.Lo : a.Lo < b.Lo;
      const int c = model.Compare(Keys[static_cast<size_t>(a.Index)], Keys[static_cast<size_t>(b.Index)]);
      if (c != 0) return bDescending ? c > 0 : c < 0;
      return a.Index < b.Index;
    };
    std::sort(items.begin(), items.end(), before);
    for (size_t i = 0; i < items.size(); ++i) order[i] = items[i].Index;
  }
  // The real comparison decides, except where its own rules fix the answer (equal keys, keys
  // that first differ in the value of a number, or in a letter where the locale compares
  // letters one by one). Its ties go in document order, which makes the order strict.
  NaturalMerge(order, [&](int a, int b) {
    const std::wstring_view x = Keys[static_cast<size_t>(a)], y = Keys[static_cast<size_t>(b)];
    int c = 0;
    if (!LogicalOrderKnown(x, y, c) && !(letters && LetterOrderKnown(x, y, model, c)))
      c = StrCmpLogicalW(x.data(), y.data());
    if (c != 0) return bDescending ? c > 0 : c < 0;
    return a < b;
  });
  return order;
}

}  // namespace

std::vector<int> LogicalOrder(const std::vector<std::wstring>& Keys, bool bDescending) {
  std::vector<std::wstring_view> views(Keys.begin(), Keys.end());
  return LogicalOrderOfViews(views, bDescending);
}

TSuperSort::TSuperSort() : FDecimalSeparator(GetDecimalSeparator()) {}

void TSuperSort::Prepare(const std::vector<std::wstring>& Switches, TSuperSortOptionSet Options) {
  FDescending = (Options & SortOption(srtDescending)) != 0;
  FIgnoreCase = (Options & SortOption(srtIgnoreCase)) != 0;
  FIgnoreBlank = (Options & SortOption(srtIgnoreBlank)) != 0;
  FEvalNumeric = (Options & SortOption(srtEvalNumeric)) != 0;
  FIsPositional = FIsDelimited = false;
  FStartPos = FEndPos = FFieldNum = -1;
  FDelimiter = L' ';
  for (const std::wstring& raw : Switches) {
    const std::wstring sw = TrimControls(raw);
    if (sw.size() < 2) continue;
    std::wstring name = sw.substr(0, 2);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    const std::wstring value = TrimControls(sw.substr(2, 1024));
    if (name == L"-D") {
      if (!value.empty()) FDelimiter = value[0];
    } else if (name == L"-F") {
      int n = 0;
      if (!ParseInt(value, n)) throw Exception(L"Invalid -f Switch");
      FIsDelimited = true;
      FFieldNum = n;
    } else if (name == L"-K") {
      const size_t comma = value.find(L',');
      int a = 0, b = 0;
      if (comma == std::wstring::npos || !ParseInt(value.substr(0, comma), a) ||
          !ParseInt(value.substr(comma + 1), b))
        throw Exception(L"Invalid -k Switch: Make sure the keys have both start and end column values.");
      FIsPositional = true;
      FStartPos = a;
      FEndPos = b;
    }
  }
}

namespace {

// The characters of S that a tab expansion to TabSize would put in columns [From, To) (columns
// from 0), added to Out; the expanded row itself is never made.
void AppendExpandedColumns(std::wstring_view S, int TabSize, size_t From, size_t To, std::wstring& Out) {
  const size_t tab = static_cast<size_t>(std::max(TabSize, 1));
  size_t col = 0;
  for (size_t i = 0; i < S.size() && col < To; ++i) {
    if (S[i] != L'\t') {
      if (col >= From) Out.push_back(S[i]);
      ++col;
      continue;
    }
    const size_t next = col + (tab - col % tab);
    const size_t a = std::max(col, From), b = std::min(next, To);
    if (b > a) Out.append(b - a, L' ');
    col = next;
  }
}

// The blanks and control characters at both ends of s's part from At on removed.
void TrimControlsFrom(std::wstring& s, size_t At) {
  size_t b = s.size();
  while (b > At && IsBlankOrControl(s[b - 1])) --b;
  s.erase(b);
  size_t a = At;
  while (a < s.size() && IsBlankOrControl(s[a])) ++a;
  s.erase(At, a - At);
}

}  // namespace

void TSuperSort::AppendTextKey(std::wstring_view Row, std::wstring& Out) const {
  const bool tabs = Row.find(L'\t') != std::wstring_view::npos;
  const size_t begin = Out.size();
  std::wstring& key = Out;
  if (FIsPositional) {
    // Only the key's columns are taken, tabs expanded on the way.
    const size_t from = static_cast<size_t>(std::max(FStartPos, 1) - 1);
    if (FEndPos >= 1 && static_cast<size_t>(FEndPos) > from) {
      const size_t to = static_cast<size_t>(FEndPos);
      if (!tabs) {
        if (from < Row.size()) key.append(Row.substr(from, to - from));
      } else {
        AppendExpandedColumns(Row, FTabSize, from, to, key);
      }
    }
  } else if (FIsDelimited) {
    std::wstring row;
    AppendExpandedColumns(Row, FTabSize, 0, SIZE_MAX, row);
    size_t start = 0;
    bool found = true;
    for (int k = 0; k < FFieldNum; ++k) {
      const size_t at = row.find(FDelimiter, start);
      if (at == std::wstring::npos) {
        found = false;
        break;
      }
      start = at + 1;
    }
    if (found && FFieldNum >= 0 && start <= row.size()) {
      std::wstring field = row.substr(start, 4096);
      const size_t end = field.find(FDelimiter);
      if (end != std::wstring::npos) field.erase(end);
      key += field;
    }
  } else if (tabs) {
    AppendExpandedColumns(Row, FTabSize, 0, SIZE_MAX, key);
  } else {
    key.append(Row);
  }
  if (FIgnoreBlank) TrimControlsFrom(key, begin);
  if (FIgnoreCase)
    for (size_t i = begin; i < key.size(); ++i)
      if (key[i] >= L'a' && key[i] <= L'z') key[i] = static_cast<wchar_t>(key[i] - L'a' + L'A');
}

std::wstring TSuperSort::MakeTextKey(std::wstring_view Row) const {
  std::wstring key;
  AppendTextKey(Row, key);
  return key;
}

std::wstring TSuperSort::TextKey(const std::wstring& Row) const { return MakeTextKey(Row); }

double TSuperSort::NumericKey(const std::wstring& Row) const { return MakeNumericKey(Row); }

double TSuperSort::MakeNumericKey(std::wstring_view Row) const {
  // The run of number characters from the key's first column, tabs expanded on the way (an
  // expanded tab is blanks, which belong to the run).
  const size_t from = FIsPositional ? static_cast<size_t>(std::max(FStartPos, 1) - 1) : 0;
  const size_t tab = static_cast<size_t>(std::max(FTabSize, 1));
  std::wstring run;
  size_t col = 0;
  for (size_t i = 0; i < Row.size(); ++i) {
    const wchar_t c = Row[i];
    if (c == L'\t') {
      const size_t next = col + (tab - col % tab);
      if (next > from) run.append(next - std::max(col, from), L' ');
      col = next;
      continue;
    }
    if (col >= from) {
      if (!IsNumberChar(c)) break;
      run.push_back(c);
    }
    ++col;
  }
  TrimControlsFrom(run, 0);
  if (run.empty()) return 0;
  // From the right: the rightmost "," or "." is the decimal separator, the others group
  // digits and go; a blank or sign after the first character ends the number there.
  bool separator = false;
  for (size_t i = run.size(); i-- > 0;) {
    const wchar_t c = run[i];
    if (c == L',' || c == L'.') {
      if (!separator) {
        run[i] = FDecimalSeparator;
        separator = true;
      } else {
        run.erase(i, 1);
      }
    } else if (i > 0 && (c == L'\t' || c == L' ' || c == L'+' || c == L'-')) {
      // The separator met so far lay in the part cut off: the next "," or "." becomes it, so
      // that "1.5 2,5" reads as 1.5, not as 15.
      run.erase(i);
      separator = false;
    }
  }
  double v = 0;
  return ToNumber(run, FDecimalSeparator, v) ? v : 0;
}

std::vector<int> TSuperSort::OrderOfNumbers(const std::vector<double>& Keys) const {
  const int n = static_cast<int>(Keys.size());
  if (FDescending)
    return StableMergeOrder(n, [&](int a, int b) { return Keys[static_cast<size_t>(a)] > Keys[static_cast<size_t>(b)]; });
  return StableMergeOrder(n, [&](int a, int b) { return Keys[static_cast<size_t>(a)] < Keys[static_cast<size_t>(b)]; });
}

std::vector<int> TSuperSort::SortOrder(const std::vector<std::wstring>& Rows) const {
  if (FEvalNumeric) {
    std::vector<double> keys(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) keys[i] = NumericKey(Rows[i]);
    return OrderOfNumbers(keys);
  }
  std::vector<std::wstring> keys(Rows.size());
  for (size_t i = 0; i < Rows.size(); ++i) keys[i] = MakeTextKey(Rows[i]);
  return LogicalOrder(keys, FDescending);
}

std::vector<int> TSuperSort::SortStrings(TQvMemoStrings& StringList, const std::vector<std::wstring>& Switches,
                                         TSuperSortOptionSet Options) {
  Prepare(Switches, Options);
  if (StringList.GetCount() == 0) return {};
  const int first = std::max(FStartAtLine, 0);
  const int last = std::min(FEndAtLine, StringList.GetCount() - 1);
  if (last < first) return {};
  // Each row's key made once, from the row's text as it is read.
  const size_t n = static_cast<size_t>(last - first + 1);
  std::vector<int> order;
  // The rows are read in place (the store's item for walks), not copied out one by one.
  auto row = [&](size_t i) { return StringList.GetPointerToListItem(first + static_cast<int>(i))->FString; };
  if (FEvalNumeric) {
    std::vector<double> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = MakeNumericKey(row(i));
    order = OrderOfNumbers(keys);
  } else {
    // The keys one after another in one buffer, each ended by a null: a million small strings
    // would leave the heap so many freed pieces that what is allocated after (the rows' change
    // marks) grows slow.
    std::wstring text;
    std::vector<size_t> ends(n);
    for (size_t i = 0; i < n; ++i) {
      AppendTextKey(row(i), text);
      ends[i] = text.size();
      text.push_back(0);
    }
    std::vector<std::wstring_view> keys(n);
    for (size_t i = 0, at = 0; i < n; at = ends[i] + 1, ++i) keys[i] = std::wstring_view(text.data() + at, ends[i] - at);
    order = LogicalOrderOfViews(keys, FDescending);
  }
  // Rows already in order stay as they are.
  bool moved = false;
  for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != static_cast<int>(i);
  if (moved) StringList.ReorderRows(first, order);
  return order;
}
