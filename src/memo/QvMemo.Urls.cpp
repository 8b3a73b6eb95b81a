// Web links at a position: the URL under a column (continued over soft-wrapped rows that carry
// the URL flag), the hand-cursor test, the Ctrl+click hand-over, and the flagging of URL
// continuation rows. Nothing here changes the text.
#include <algorithm>
#include <string>

#include "memo/QvMemo.h"

namespace {

// Written in lower case because StartsWithNoCase folds only the text, not the prefix.
const wchar_t* const kSchemes[] = {L"http://", L"https://", L"ftp://", L"file://", L"mailto:"};
const std::wstring kUrlStops = L"'\t\" ,<>(){}[]";
// UrlCheck uses this set for the row where a URL starts, so a comma inside the URL does not keep
// it from reaching the row's end.
const std::wstring kUrlStopsNoComma = L"'\t\" <>(){}[]";

bool IsUrlChar(wchar_t c) {
  static const std::wstring kMarks = L"!#$&'()*+,-./:;=?@_~";
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
         kMarks.find(c) != std::wstring::npos;
}

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// An upper-case letter in prefix could never match. Text that ends before the prefix does is no
// match.
bool StartsWithNoCase(const std::wstring& s, size_t at, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (at + i >= s.size() || Lower(s[at + i]) != prefix[i]) return false;
  return true;
}

// The 0-based index of the earliest scheme at or after from; npos when none.
size_t FindScheme(const std::wstring& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    for (const wchar_t* scheme : kSchemes)
      if (StartsWithNoCase(s, i, scheme)) return i;
  return std::wstring::npos;
}

}  // namespace

// Goes up to the unflagged row where the URL starts, cuts out the piece around cx, and appends the
// flagged rows below it. The result is empty unless that piece begins with a known scheme.
std::wstring TQvCustomMemo::GetURLStringAt(int cx, int cy) const {
  if (!FLines || cy < 0 || cy >= FLines->GetCount()) return std::wstring();
  int r = cy;
  while (r > 0 && FLines->GetLineAttribute(r)->GetURL()) --r;
  const std::wstring row = FLines->Get(r);
  if (row.empty()) return std::wstring();
  const int len = static_cast<int>(row.size());
  // From a continuation row the URL has to be the last piece of the start row, so the search
  // begins at that row's end.
  if (r != cy) cx = len;
  cx = std::clamp(cx, 0, len);
  int i = 0;
  for (int k = cx; k >= 1; --k)
    if (kUrlStops.find(row[static_cast<size_t>(k - 1)]) != std::wstring::npos) {
      i = k;
      break;
    }
  int j = len + 1;
  for (int k = cx + 1; k <= len; ++k)
    if (kUrlStops.find(row[static_cast<size_t>(k - 1)]) != std::wstring::npos) {
      j = k;
      break;
    }
  if (j - i - 1 <= 0) return std::wstring();
  std::wstring url = row.substr(static_cast<size_t>(i), static_cast<size_t>(j - i - 1));
  bool scheme = false;
  for (const wchar_t* s : kSchemes) scheme = scheme || StartsWithNoCase(url, 0, s);
  if (!scheme) return std::wstring();
  for (int next = r + 1; next < FLines->GetCount() && FLines->GetLineAttribute(next)->GetURL(); ++next) {
    const std::wstring cont = FLines->Get(next);
    // Without a stop, find_first_of gives npos and the minimum takes the whole row.
    url += cont.substr(0, std::min(cont.find_first_of(kUrlStops), cont.size()));
  }
  return url;
}

// True means that the handler was called. Without a handler, or with no URL at the position,
// nothing happens.
bool TQvCustomMemo::TestforURLClick(int cx, int cy) {
  const std::wstring url = GetURLStringAt(cx, cy);
  if (!FOnURLClick || url.empty()) return false;
  FOnURLClick(this, url);
  return true;
}

bool TQvCustomMemo::TestURLAtPos(const std::wstring& S, int X, const TAttribute& la) const {
  const int len = static_cast<int>(S.size());
  if (!FAllowURLClick || X > len) return false;
  // A continuation row carries no scheme of its own, so its leading run of URL characters is
  // tested instead of a scheme search.
  if (S.empty() || la.GetURL()) {
    if (S.empty()) return false;
    int i = len;
    for (int k = 1; k <= len; ++k)
      if (!IsUrlChar(S[static_cast<size_t>(k - 1)])) {
        i = k == 1 ? len : k;
        break;
      }
    return X < i;
  }
  bool on = false;
  size_t c = 0;
  while (c < S.size()) {
    const size_t m = FindScheme(S, c);
    if (m == std::wstring::npos) break;
    size_t count = 0;
    while (m + count + 1 < S.size() && IsUrlChar(S[m + count])) ++count;  // never the row's last character
    if (static_cast<int>(m) <= X && X < static_cast<int>(m + count)) on = true;
    // Advances by at least one character, so the loop ends even if count is 0.
    c = m + std::max<size_t>(count, 1);
  }
  return on;
}

// Passes the URL flag down by one row per call. A URL over three rows therefore needs its rows
// checked from top to bottom, each with its current attribute.
void TQvCustomMemo::UrlCheck(int LineNo, const TAttribute& la) {
  if (!FAllowURLClick || !FLines || LineNo < 0 || LineNo >= FLines->GetCount()) return;
  const std::wstring s = FLines->Get(LineNo);
  const bool nextWrapped = LineNo + 1 < FLines->GetCount() && GetWrapped(LineNo + 1);
  if (nextWrapped && !la.GetURL()) {
    size_t c = 0;
    while (c < s.size()) {
      const size_t m = FindScheme(s, c);
      if (m == std::wstring::npos) return;
      size_t e = m;
      while (e < s.size() && kUrlStopsNoComma.find(s[e]) == std::wstring::npos) ++e;
      // No stop was met before the row's end, so the URL runs on into the wrapped row below.
      if (e >= s.size()) {
        FLines->GetLineAttribute(LineNo + 1)->SetURL(true);
        return;
      }
      c = e + 1;
    }
    return;
  }
  if (la.GetURL()) {
    const size_t stop = s.find_first_of(kUrlStops);
    // A 1-based position. A row without a stop gives size + 1, and 1 means that the row begins
    // with a stop and holds no part of the URL.
    const int i = stop == std::wstring::npos ? static_cast<int>(s.size()) + 1 : static_cast<int>(stop) + 1;
    if (i >= static_cast<int>(s.size()) && nextWrapped)
      FLines->GetLineAttribute(LineNo + 1)->SetURL(true);
    else if (i == 1)
      FLines->GetLineAttribute(LineNo)->SetURL(false);
  }
}
