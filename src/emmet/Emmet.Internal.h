#pragma once
// Text helpers the expander's files share. Positions are 0-based; std::wstring::npos means
// "none".
#include <cstdint>
#include <string>
#include <vector>

namespace emmet_detail {

inline constexpr wchar_t kCRLF[] = L"\r\n";
inline constexpr wchar_t kNbsp = 0x00A0;

// Raised inside an expansion that is no abbreviation after all (a blank outside brackets, or
// nesting too deep to follow); the entry point turns it into an empty result.
struct TNotAnAbbreviation {};

inline std::wstring ReplaceAll(std::wstring s, const std::wstring& from, const std::wstring& to) {
  if (from.empty()) return s;
  size_t p = 0;
  while ((p = s.find(from, p)) != std::wstring::npos) {
    s.replace(p, from.size(), to);
    p += to.size();
  }
  return s;
}

inline std::wstring ReplaceFirst(std::wstring s, const std::wstring& from, const std::wstring& to) {
  const size_t p = s.find(from);
  if (p != std::wstring::npos) s.replace(p, from.size(), to);
  return s;
}

// The data file's escapes: backslash "n" is a line break, backslash "t" a tab.
inline std::wstring Unescape(const std::wstring& s) {
  return ReplaceAll(ReplaceAll(s, L"\\n", kCRLF), L"\\t", L"\t");
}

inline std::wstring Tabs(int n) { return n > 0 ? std::wstring(static_cast<size_t>(n), L'\t') : std::wstring(); }

inline bool EndsWithLineBreak(const std::wstring& s) {
  return !s.empty() && (s.back() == L'\n' || s.back() == L'\r');
}

inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The close partner of the opener at pos, nesting counted; npos when it is unmatched.
inline size_t MatchClose(const std::wstring& s, size_t pos, wchar_t open, wchar_t close) {
  int depth = 0;
  for (size_t i = pos; i < s.size(); ++i) {
    if (s[i] == open) {
      ++depth;
    } else if (s[i] == close && --depth == 0) {
      return i;
    }
  }
  return std::wstring::npos;
}

// Decimal digits read as a count that saturates instead of overflowing.
inline int64_t SaturatedNumber(const std::wstring& digits, int64_t limit) {
  int64_t v = 0;
  for (wchar_t c : digits) {
    if (!IsDigit(c)) break;
    v = v * 10 + (c - L'0');
    if (v > limit) return limit;
  }
  return v;
}

// Text cut into trimmed lines of at most width characters, each ending at the last break
// character within the width (the break character stays on its line). A piece with no break
// character within the width runs on to the first one after it, so no word is cut.
inline std::vector<std::wstring> CutLines(const std::wstring& text, int width) {
  static const std::wstring kBreaks = std::wstring(L"\t ),.:>]}") + kNbsp;
  auto trim = [](const std::wstring& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] <= L' ') ++a;
    while (b > a && s[b - 1] <= L' ') --b;
    return s.substr(a, b - a);
  };
  const size_t w = width < 1 ? 1 : static_cast<size_t>(width);
  std::vector<std::wstring> lines;
  size_t p = 0;
  while (text.size() - p > w) {
    size_t cut = text.find_last_of(kBreaks, p + w - 1);
    if (cut == std::wstring::npos || cut < p) cut = text.find_first_of(kBreaks, p + w);
    if (cut == std::wstring::npos) break;
    lines.push_back(trim(text.substr(p, cut + 1 - p)));
    p = cut + 1;
  }
  lines.push_back(trim(text.substr(p)));
  return lines;
}

}  // namespace emmet_detail
