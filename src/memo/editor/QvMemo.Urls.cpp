// Web links, tags and file paths at a position: the URL under a column (continued over
// soft-wrapped rows that carry the URL flag), the hand-cursor test, the Ctrl+click hand-over,
// the flagging of URL continuation rows, the script-tag token at the caret, the tag enclosing a
// position and the file path around the caret. Nothing here changes the text.
#include <algorithm>
#include <climits>
#include <string>

#include "memo/editor/QvMemo.h"
#include "platform/Win.h"

namespace {

const wchar_t* const kSchemes[] = {L"http://", L"https://", L"ftp://", L"file://", L"mailto:"};
const std::wstring kUrlStops = L"'\t\" ,<>(){}[]";
const std::wstring kUrlStopsNoComma = L"'\t\" <>(){}[]";

bool IsUrlChar(wchar_t c) {
  static const std::wstring kMarks = L"!#$&'()*+,-./:;=?@_~";
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
         kMarks.find(c) != std::wstring::npos;
}

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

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

std::wstring TQvCustomMemo::GetURLStringAt(int cx, int cy) const {
  if (!FLines || cy < 0 || cy >= FLines->GetCount()) return std::wstring();
  int r = cy;
  while (r > 0 && FLines->GetLineAttribute(r)->GetURL()) --r;
  const std::wstring row = FLines->Get(r);
  if (row.empty()) return std::wstring();
  const int len = static_cast<int>(row.size());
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
    url += cont.substr(0, std::min(cont.find_first_of(kUrlStops), cont.size()));
  }
  return url;
}

bool TQvCustomMemo::TestforURLClick(int cx, int cy) {
  const std::wstring url = GetURLStringAt(cx, cy);
  if (!FOnURLClick || url.empty()) return false;
  FOnURLClick(this, url);
  return true;
}

bool TQvCustomMemo::TestURLAtPos(const std::wstring& S, int X, const TAttribute& la) const {
  const int len = static_cast<int>(S.size());
  if (!FAllowURLClick || X > len) return false;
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
    c = m + std::max<size_t>(count, 1);
  }
  return on;
}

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
    const int i = stop == std::wstring::npos ? static_cast<int>(s.size()) + 1 : static_cast<int>(stop) + 1;
    if (i >= static_cast<int>(s.size()) && nextWrapped)
      FLines->GetLineAttribute(LineNo + 1)->SetURL(true);
    else if (i == 1)
      FLines->GetLineAttribute(LineNo)->SetURL(false);
  }
}

// ---- Tags and file paths ---------------------------------------------------------------------------

namespace {

// Characters that end a script-tag token; the left scan stops at "<" where the right one stops
// at ">".
const std::wstring kTagStopsRight = L">()[]{},.;\"+-/\\!&*#$";
const std::wstring kTagStopsLeft = L"<()[]{},.;\"+-/\\!&*#$";

bool IsTagTokenChar(wchar_t c, const std::wstring& Stops) {
  return c != L' ' && c != L'\t' && Stops.find(c) == std::wstring::npos;
}

// "<?=" or "<%=" ends at 1-based position k of S.
bool IsScriptEcho(const std::wstring& S, int k) {
  return k > 2 && S[k - 1] == L'=' && (S[k - 2] == L'?' || S[k - 2] == L'%') && S[k - 3] == L'<';
}

bool IsPathLetterOrDigit(wchar_t c) { return IsCharAlphaNumericW(c) != FALSE; }

bool IsLeftPathChar(wchar_t c) {
  return IsPathLetterOrDigit(c) || std::wstring(L" !\"'()-./:\\_").find(c) != std::wstring::npos;
}

bool IsRightPathChar(wchar_t c) {
  return IsPathLetterOrDigit(c) || std::wstring(L"!()-./:\\_").find(c) != std::wstring::npos;
}

}  // namespace

std::wstring TQvCustomMemo::TagAtCursor(int& x) const {
  x = 0;
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return std::wstring();
  const std::wstring s = FLines->Get(FCaretSet.CurY);
  const int len = static_cast<int>(s.size());
  if (FCaretSet.CurX > len || FCaretSet.CurX < 0) return std::wstring();
  // The character right of the caret, or the one left of it when there is none or a blank.
  int p = FCaretSet.CurX + 1;
  if (p > len || s[p - 1] == L' ' || s[p - 1] == L'\t') p = FCaretSet.CurX;
  if (p >= 1 && p <= len && s[p - 1] == L'<') ++p;
  int b = p, e = p;
  if (len > 0 && p >= 1 && p <= len) {
    bool closed = false;
    for (int k = p; k <= len; ++k) {
      const wchar_t c = s[k - 1];
      if (!IsTagTokenChar(c, kTagStopsRight)) {
        if (c == L'>') {
          e = k;
          closed = true;
        }
        break;
      }
      if (IsScriptEcho(s, k)) {
        e = k;  // "<?=" and "<%=" stay whole
        break;
      }
      if (c == L'=') break;
      e = k;
    }
    for (int k = p; k >= 1; --k) {
      const wchar_t c = s[k - 1];
      if (!IsTagTokenChar(c, kTagStopsLeft)) {
        if (c == L'<') b = k;
        break;
      }
      if (IsScriptEcho(s, k)) {
        b = k - 2;
        break;
      }
      if (c == L'=') break;
      b = k;
      if (closed && (c == L'%' || c == L'?')) break;
    }
  }
  x = b;
  if (b < 1 || e < b) return std::wstring();
  return s.substr(static_cast<size_t>(b - 1), static_cast<size_t>(e - b + 1));
}

std::wstring TQvCustomMemo::TagFromCursor(int& cx, int& cy) {
  std::wstring result;
  if (!FLines || cy < 0 || cy >= FLines->GetCount()) {
    cy = -1;
    return result;
  }
  // Whether the last "<" examined was inside a tag: a ">" met before it ends the scan.
  bool lastInTag = false;
  for (; cy >= 0; --cy) {
    const std::wstring s = FLines->Get(cy);
    const int len = static_cast<int>(s.size());
    // An earlier row is entered at its last position.
    cx = std::min(cx, len);
    for (; cx >= 1; --cx) {
      const wchar_t c = s[cx - 1];
      if (c == L'>') {
        if (FXML || !lastInTag) return result;
        continue;
      }
      if (c != L'<' || cx == len) continue;
      const wchar_t next = s[cx];
      if (next == L'/') {
        const size_t end = s.find_first_of(L" />", static_cast<size_t>(cx) + 1);
        return s.substr(static_cast<size_t>(cx), (end == std::wstring::npos ? s.size() : end) - cx);
      }
      if (next == L'?' || next == L'%') continue;
      const size_t end = s.find_first_of(L" /><", static_cast<size_t>(cx));
      result = s.substr(static_cast<size_t>(cx), (end == std::wstring::npos ? s.size() : end) - cx);
      if (result.size() > 3 && result.compare(0, 3, L"!--") == 0) result = L"!--";
      TLineStyle state;
      GetSyntaxStateAt(cy, cx, state);
      lastInTag = state.inTag;
      if ((FXML || FHtml || state.ScriptType == scHtml) && !state.inComment && !state.inString) return result;
    }
    cx = INT_MAX;
  }
  cx = 0;
  return result;
}

std::wstring TQvCustomMemo::GetFilepathUnderCursor() const {
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return std::wstring();
  const std::wstring s = FLines->Get(FCaretSet.CurY);
  const int len = static_cast<int>(s.size());
  const int caret = std::clamp(FCaretSet.CurX, 0, len);
  // Positions count from 1: position caret is the character left of the caret.
  int i = caret;
  int start = 0;
  while (i > 0 && IsLeftPathChar(s[i - 1])) {
    const wchar_t c = s[i - 1];
    if (c == L'"' || c == L'\'') {
      const size_t close = s.find(c, static_cast<size_t>(i));
      if (close != std::wstring::npos) return s.substr(static_cast<size_t>(i), close - i);
      break;
    }
    if (c == L' ' && i < len && (s[i] == L'/' || s[i] == L'\\' || s[i] == L'.')) break;
    if (c == L':' && i > 1 && IsCharAlphaW(s[i - 2])) {
      start = i - 1;  // a drive letter
      break;
    }
    --i;
  }
  if (start == 0) start = i + 1;
  int j = std::max(caret, 1);
  int end = 0;  // the path's last position
  while (j <= len && IsRightPathChar(s[j - 1])) {
    // A dot followed by letters or digits starts the extension, which ends the path.
    if (s[j - 1] == L'.' && j < len && IsPathLetterOrDigit(s[j])) {
      int k = j + 1;
      while (k <= len && IsPathLetterOrDigit(s[k - 1])) ++k;
      end = k - 1;
      break;
    }
    ++j;
  }
  if (end == 0) end = j - 1;
  if (start > end) return std::wstring();
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
}
