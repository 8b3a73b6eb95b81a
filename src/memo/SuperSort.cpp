// The line sorting engine (see SuperSort.h).
#include "memo/SuperSort.h"

#include <algorithm>
#include <cwchar>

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

}  // namespace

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

std::wstring TSuperSort::TextKey(const std::wstring& Row) const {
  bool changed = false;
  const std::wstring row = WExpandTabs(Row, std::max(FTabSize, 1), changed);
  std::wstring key;
  if (FIsPositional) {
    const int from = std::max(FStartPos, 1);
    if (from <= static_cast<int>(row.size()) && FEndPos >= from)
      key = row.substr(static_cast<size_t>(from - 1), static_cast<size_t>(FEndPos - from + 1));
  } else if (FIsDelimited) {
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
      key = row.substr(start, 4096);
      const size_t end = key.find(FDelimiter);
      if (end != std::wstring::npos) key.erase(end);
    }
  } else {
    key = row;
  }
  if (FIgnoreBlank) key = TrimControls(key);
  if (FIgnoreCase)
    for (wchar_t& c : key)
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return key;
}

double TSuperSort::NumericKey(const std::wstring& Row) const {
  bool changed = false;
  const std::wstring row = WExpandTabs(Row, std::max(FTabSize, 1), changed);
  const size_t from = FIsPositional ? static_cast<size_t>(std::max(FStartPos, 1) - 1) : 0;
  if (from >= row.size()) return 0;
  size_t end = from;
  while (end < row.size() && IsNumberChar(row[end])) ++end;
  std::wstring run = TrimControls(row.substr(from, end - from));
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

std::vector<int> TSuperSort::SortOrder(const std::vector<std::wstring>& Rows) const {
  const int n = static_cast<int>(Rows.size());
  if (FEvalNumeric) {
    std::vector<double> keys(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) keys[i] = NumericKey(Rows[i]);
    if (FDescending)
      return StableMergeOrder(
          n, [&](int a, int b) { return keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)]; });
    return StableMergeOrder(
        n, [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  }
  std::vector<std::wstring> keys(Rows.size());
  for (size_t i = 0; i < Rows.size(); ++i) keys[i] = TextKey(Rows[i]);
  auto cmp = [&](int a, int b) {
    return StrCmpLogicalW(keys[static_cast<size_t>(a)].c_str(), keys[static_cast<size_t>(b)].c_str());
  };
  if (FDescending) return StableMergeOrder(n, [&](int a, int b) { return cmp(a, b) > 0; });
  return StableMergeOrder(n, [&](int a, int b) { return cmp(a, b) < 0; });
}

void TSuperSort::SortStrings(TQvMemoStrings& StringList, const std::vector<std::wstring>& Switches,
                             TSuperSortOptionSet Options) {
  Prepare(Switches, Options);
  if (StringList.GetCount() == 0) return;
  const int first = std::max(FStartAtLine, 0);
  const int last = std::min(FEndAtLine, StringList.GetCount() - 1);
  if (last <= first) return;
  std::vector<std::wstring> rows;
  rows.reserve(static_cast<size_t>(last - first + 1));
  for (int r = first; r <= last; ++r) rows.push_back(StringList.Get(r));
  const std::vector<int> order = SortOrder(rows);
  rows.clear();
  rows.shrink_to_fit();
  // label[i]: the row the row now at offset i goes to.
  std::vector<int> label(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    label[static_cast<size_t>(order[i])] = first + static_cast<int>(i);
  PlaceRowsByLabels(StringList, first, std::move(label));
}
