#include "memo/editor/CodeHint.h"

#include "common/QvUniUtils.h"

namespace {

constexpr wchar_t kBar = L'\u00A6';
constexpr wchar_t kNoBreakSpace = L'\u00A0';

// Characters where the scan to the left ends: the expression lies right of them.
bool IsLeftStop(wchar_t c) {
  switch (c) {
    case L'\t': case L' ': case L'!': case L'(': case L')': case L'/': case L':': case L'=':
    case L'>': case L'[': case L']': case L'{': case L'}': case kNoBreakSpace:
      return true;
    default:
      return false;
  }
}

// Characters where the name under the pointer ends on the right: a call's bracket, a member's
// dot, an assignment.
bool IsRightStop(wchar_t c) {
  switch (c) {
    case L'\t': case L' ': case L'(': case L'.': case L':': case L';': case L'=': case L'>':
    case L'[': case L'{': case kNoBreakSpace:
      return true;
    default:
      return false;
  }
}

std::wstring TrimBlanks(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == L' ') ++a;
  while (b > a && s[b - 1] == L' ') --b;
  return s.substr(a, b - a);
}

// 1-based position of Ch in S at or after From; 0 when absent.
int PosOf(wchar_t Ch, const std::wstring& S, int From = 1) {
  if (From < 1) From = 1;
  if (From > static_cast<int>(S.size())) return 0;
  const size_t i = S.find(Ch, static_cast<size_t>(From - 1));
  return i == std::wstring::npos ? 0 : static_cast<int>(i) + 1;
}

int PosOf(const std::wstring& Sub, const std::wstring& S) {
  const size_t i = S.find(Sub);
  return Sub.empty() || i == std::wstring::npos ? 0 : static_cast<int>(i) + 1;
}

// 1-based position of Sub in S ignoring case; 0 when absent or Sub is empty.
int NoCasePos(const std::wstring& Sub, const std::wstring& S) {
  return Sub.empty() || Sub.size() > S.size() ? 0 : WNCPos(Sub, S);
}

bool EndsWithNoCase(const std::wstring& S, const std::wstring& Tail) {
  if (Tail.empty() || Tail.size() > S.size()) return false;
  return WNCPos(Tail, S.substr(S.size() - Tail.size())) == 1;
}

bool IsNameChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'-' || c == L'_';
}

}  // namespace

std::wstring CodeAtText(const std::wstring& Row, int cx, const std::wstring& Triggers, int& xstart) {
  xstart = cx;
  if (cx < 0 || cx + 1 > static_cast<int>(Row.size())) return {};
  std::wstring T = Row;
  // Positions p count from 1 as the scan was written: p is the character under the pointer at
  // the start, p - 1 the one left of it.
  auto at = [&T](int p) -> wchar_t { return p >= 1 && p <= static_cast<int>(T.size()) ? T[p - 1] : L'\0'; };
  int p = cx + 1;
  bool collapsed = false;
  while (p > 0) {
    const wchar_t before = at(p - 1);
    if ((before == L')' || before == L']') &&
        (collapsed || (at(p) != L'\0' && Triggers.find(at(p)) != std::wstring::npos))) {
      const wchar_t open = before == L')' ? L'(' : L'[';
      int depth = 0, o = 0;
      for (int i = p - 1; i >= 1; --i) {
        if (T[i - 1] == before) {
          ++depth;
        } else if (T[i - 1] == open && --depth == 0) {
          o = i;
          break;
        }
      }
      // A bracket without its partner: the expression starts right of here, and the text stays
      // as it is (nothing before the row's start is read).
      if (o == 0) break;
      const int removed = (p - 1) - o - 1;
      T.erase(static_cast<size_t>(o), static_cast<size_t>(removed));
      cx -= removed;
      if (open == L'[' && at(o - 1) == L')') {
        // An index after a call: the call's own arguments go as well.
        p = o;
        collapsed = true;
      } else {
        p = o - 1;
        collapsed = false;
      }
      continue;
    }
    if (IsLeftStop(at(p))) break;
    --p;
  }
  const int n = static_cast<int>(T.size());
  int e = cx + 1;
  while (e <= n && !IsRightStop(at(e))) ++e;
  xstart = p;
  const int length = e - 1 - p;
  return length > 0 ? TrimBlanks(T.substr(static_cast<size_t>(p), static_cast<size_t>(length))) : std::wstring();
}

bool MatchHintEntries(const std::vector<std::wstring>& Entries, const std::wstring& Word, wchar_t HintCharStart,
                      bool bHtmlTag, THintMatch& Out) {
  if (Word.empty()) return false;
  const size_t linesBefore = Out.Lines.size();
  bool added = false;
  for (const std::wstring& entry : Entries) {
    const size_t eq = entry.find(L'=');
    const std::wstring n = eq == std::wstring::npos ? std::wstring() : entry.substr(0, eq);
    std::wstring v = eq == std::wstring::npos ? std::wstring() : entry.substr(eq + 1);
    const bool description = n == L"2" || n == L"3";

    std::wstring k = n == L"2" && bHtmlTag ? L"<" + Word : Word;
    int s = PosOf(kBar, v);
    if (s == 0) s = static_cast<int>(v.size()) + 1;
    int c = PosOf(L").", v);
    if (c >= s) c = 0;
    int e = c > 0 ? PosOf(HintCharStart, v, c + 1) : PosOf(HintCharStart, v);
    if (e == 0 || e > s) e = s;
    int b = NoCasePos(k, v);

    // Prefix form "name*¦...": every word that begins with name and goes on past the "*".
    const int bar = PosOf(kBar, v);
    if (b == 0 && bar > 1 && n != L"3" && v[bar - 2] == L'*') {
      const std::wstring r = v.substr(0, static_cast<size_t>(bar - 2));
      b = NoCasePos(r, k);
      if (b == 1) {
        while (e <= static_cast<int>(k.size()) && IsNameChar(k[e - 1])) ++e;
        if (static_cast<int>(k.size()) > e - 1) k.resize(static_cast<size_t>(e - 1));
      }
    }

    // Suffix form "*tail(...)": every word that ends with tail.
    std::wstring tail;
    if ((b == 0 || b == 2) && !v.empty() && v[0] == L'*') {
      v.erase(0, 1);
      --e;
      const int cc = PosOf(L").", v);
      int d = cc > 0 ? PosOf(HintCharStart, v, cc + 1) : PosOf(HintCharStart, v);
      const int vbar = PosOf(kBar, v);
      // A "." after the signature's opening: the name runs up to the description.
      const int dotAfter = d > 0 ? PosOf(L'.', v, d + 1) : 0;
      if (d > 0 && dotAfter > 0 && (vbar == 0 || dotAfter < vbar)) {
        d = vbar;
        if (vbar > 0) e = vbar;
      }
      if (d == 0) d = vbar;
      if (d > 0) {
        const std::wstring q = v.substr(0, static_cast<size_t>(d - 1));
        if (EndsWithNoCase(k, q)) {
          k = k.substr(k.size() - q.size());
          b = 1;
          tail = k;
        }
      }
    }

    if (b != 1 || static_cast<int>(k.size()) != e - 1) {
      // Only the first run of matching entries is shown.
      if (!Out.Lines.empty()) break;
      continue;
    }

    const int vb = PosOf(kBar, v);
    if (vb > 0) {
      if (Out.Lines.empty()) {
        Out.Part1 = v.substr(static_cast<size_t>(vb));
        Out.Lines.push_back(Out.Part1);
      }
      v.resize(static_cast<size_t>(vb - 1));
    } else {
      Out.Part1 = v;
      if (Out.Lines.empty()) {
        const int open = e >= 1 && e <= static_cast<int>(v.size()) ? e : static_cast<int>(v.size()) + 1;
        Out.Lines.push_back(v.substr(0, static_cast<size_t>(open - 1)));
      }
    }
    Out.Active = true;
    if (description)
      Out.Lines.insert(Out.Lines.begin(), v);
    else
      Out.Lines.push_back(v);
    Out.TextLayout = description;
    if (!tail.empty()) Out.SuffixTail = tail;
    added = true;
  }
  return added && Out.Lines.size() > linesBefore;
}
