// The tag pair around a position. The partner of a tag is found with a small stack of the
// elements opened (or, backwards, closed) between the two, so that elements a page leaves open
// (a "p" or "li" without its end tag) do not shift the count: an open element inside ours is
// closed by our end tag, and an end tag that closes none of them and is not ours closes an
// element around ours, which ends the search.
#include "memo/editor/MemoTagMatch.h"

#include <algorithm>
#include <cwctype>
#include <unordered_map>

#include "memo/editor/MemoBraceMatch.h"

namespace {

bool EqualNoCase(const std::wstring& s, int i, const wchar_t* t) {
  const std::wstring_view v(t);
  if (i < 0 || static_cast<size_t>(i) + v.size() > s.size()) return false;
  for (size_t k = 0; k < v.size(); ++k)
    if (std::towlower(s[static_cast<size_t>(i) + k]) != v[k]) return false;
  return true;
}

struct TPos {
  int r = -1, i = -1;  // row and 0-based index
};

struct TRowData {
  std::wstring Text;
  std::vector<TLineStyle> States;
};

// The rows a search reads, each fetched once.
class TDoc {
 public:
  TDoc(const ITagSource& Source, const TTagQuery& Q) : FSource(Source), FQ(Q), FRows(Source.RowCount()) {}
  int Rows() const { return FRows; }
  const TRowData& Row(int r) const {
    auto it = FCache.find(r);
    if (it == FCache.end()) it = FCache.emplace(r, TRowData{FSource.Row(r), FSource.RowStates(r)}).first;
    return it->second;
  }
  const TTagQuery& Query() const { return FQ; }
  TLineStyle State(int r, int i) const {
    const TRowData& d = Row(r);
    return d.States.empty() ? TLineStyle{} : StateAtColumn(d.States, i);
  }
  // A character the tag search does not read: in a comment or string as the tokenizer coloured
  // it, or in a page's embedded script or style sheet.
  bool Ignored(int r, int i) const {
    const TLineStyle s = State(r, i);
    if (s.inComment || s.inLineComment || s.inString) return true;
    if (!FQ.Html || s.inTag || s.ScriptType == scNone || s.ScriptType == scHtml || s.ScriptType == scSVG) return false;
    // The tags around a script or style sheet are partly coloured as the language they hold.
    const std::wstring& t = Row(r).Text;
    return !(i + 2 < static_cast<int>(t.size()) && t[static_cast<size_t>(i)] == L'<' &&
             t[static_cast<size_t>(i + 1)] == L'/' &&
             (EqualNoCase(t, i + 2, L"script") || EqualNoCase(t, i + 2, L"style")));
  }
  // A "<" or ">" inside a tag's attribute values: the tokenizer keeps a tag's state on past it
  // (it records no string state in tags, but the tag goes on after a quoted ">").
  bool InsideTag(int r, int i) const {
    if (Row(r).States.empty()) return false;
    const wchar_t c = Row(r).Text[static_cast<size_t>(i)];
    return c == L'>' ? State(r, i + 1).inTag : State(r, i).inTag;
  }
  bool SameName(const std::wstring& a, const std::wstring& b) const {
    if (a.size() != b.size()) return false;
    if (!FQ.Html) return a == b;
    for (size_t k = 0; k < a.size(); ++k)
      if (std::towlower(a[k]) != std::towlower(b[k])) return false;
    return true;
  }

 private:
  const ITagSource& FSource;
  TTagQuery FQ;
  int FRows;
  mutable std::unordered_map<int, TRowData> FCache;
};

bool StartsWith(const std::wstring& s, int i, const wchar_t* t) {
  const std::wstring_view v(t);
  return i >= 0 && static_cast<size_t>(i) + v.size() <= s.size() && s.compare(static_cast<size_t>(i), v.size(), v) == 0;
}

bool StartsWithNoCase(const std::wstring& s, int i, const wchar_t* t) {
  const std::wstring_view v(t);
  if (i < 0 || static_cast<size_t>(i) + v.size() > s.size()) return false;
  for (size_t k = 0; k < v.size(); ++k)
    if (std::towlower(s[static_cast<size_t>(i) + k]) != std::towlower(v[k])) return false;
  return true;
}

bool EndsName(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'>' || c == L'/' || c == L'<' || c == L'?' || c == L'%' || c == L'\r' ||
         c == L'\n';
}

// The name that starts at index i of s (up to a blank, ">", "/", "<", "?" or "%").
std::wstring NameAt(const std::wstring& s, int i) {
  int e = i;
  while (e < static_cast<int>(s.size()) && !EndsName(s[static_cast<size_t>(e)])) ++e;
  return s.substr(static_cast<size_t>(i), static_cast<size_t>(e - i));
}

bool StartsName(wchar_t c) { return !EndsName(c) && c != L'!' && c != L'=' && c != L'"' && c != L'\''; }

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The first Needle at or after From (not across rows) whose first character the search reads
// (HereDocOnly: only here-documents are passed over); Found false at the document's end.
bool FindForward(const TDoc& D, TPos From, const wchar_t* Needle, bool HereDocOnly, TPos& At) {
  for (int r = From.r; r < D.Rows(); ++r) {
    const std::wstring& s = D.Row(r).Text;
    for (size_t i = r == From.r ? static_cast<size_t>(std::max(From.i, 0)) : 0; i < s.size(); ++i) {
      i = s.find(Needle, i);
      if (i == std::wstring::npos) break;
      const TLineStyle st = D.State(r, static_cast<int>(i));
      if (HereDocOnly ? st.inHereDocString : D.Ignored(r, static_cast<int>(i))) continue;
      At = {r, static_cast<int>(i)};
      return true;
    }
  }
  return false;
}

// The last Needle that starts before From (not across rows), as FindForward.
bool FindBackward(const TDoc& D, TPos From, const wchar_t* Needle, bool HereDocOnly, TPos& At) {
  const size_t n = std::wstring_view(Needle).size();
  for (int r = From.r; r >= 0; --r) {
    const std::wstring& s = D.Row(r).Text;
    if (s.size() < n) continue;
    long long i = r == From.r ? std::min<long long>(From.i - 1, static_cast<long long>(s.size() - n))
                              : static_cast<long long>(s.size() - n);
    for (; i >= 0; --i) {
      const size_t f = s.rfind(Needle, static_cast<size_t>(i));
      if (f == std::wstring::npos) break;
      i = static_cast<long long>(f);
      const TLineStyle st = D.State(r, static_cast<int>(f));
      if (HereDocOnly ? st.inHereDocString : D.Ignored(r, static_cast<int>(f))) continue;
      At = {r, static_cast<int>(f)};
      return true;
    }
  }
  return false;
}

// Passes over a markup section that is not an element ("<!--" .. "-->", "<?" .. "?>", "<%" ..
// "%>", "<![CDATA[" .. "]]>", other "<!" declarations up to ">") that starts at P; true with P
// after its end (or at the document's end) when one starts there.
bool SkipSection(const TDoc& D, TPos& P) {
  const std::wstring& s = D.Row(P.r).Text;
  const wchar_t* close = nullptr;
  int open = 2;
  if (StartsWith(s, P.i, L"<!--")) {
    close = L"-->";
    open = 4;
  } else if (StartsWith(s, P.i, L"<![CDATA[")) {
    close = L"]]>";
    open = 9;
  } else if (StartsWith(s, P.i, L"<?")) {
    close = L"?>";
  } else if (StartsWith(s, P.i, L"<%")) {
    close = L"%>";
  } else if (StartsWith(s, P.i, L"<!")) {
    close = L">";
  } else {
    return false;
  }
  // The tokenizer has coloured a comment's inside already; the literal end is what counts.
  const std::wstring_view c(close);
  for (int r = P.r; r < D.Rows(); ++r) {
    const std::wstring& t = D.Row(r).Text;
    const size_t f = t.find(close, r == P.r ? static_cast<size_t>(P.i + open) : 0);
    if (f != std::wstring::npos) {
      P = {r, static_cast<int>(f + c.size())};
      return true;
    }
  }
  P = {D.Rows(), 0};
  return true;
}

// The ">" or "/>" that ends the start tag whose "<" is at Lt; Len 1 or 2, At on the "/" of "/>".
bool StartTagEnd(const TDoc& D, TPos Lt, TPos& At, int& Len) {
  TPos p{Lt.r, Lt.i + 1};
  while (p.r < D.Rows()) {
    const std::wstring& s = D.Row(p.r).Text;
    if (p.i >= static_cast<int>(s.size())) {
      ++p.r;
      p.i = 0;
      continue;
    }
    const wchar_t c = s[static_cast<size_t>(p.i)];
    if ((c == L'<' || c == L'>') && !D.Ignored(p.r, p.i) && !D.InsideTag(p.r, p.i)) {
      if (c == L'<') {
        if (StartsWith(s, p.i, L"<?") || StartsWith(s, p.i, L"<%")) {
          SkipSection(D, p);
          continue;
        }
        return false;  // a new tag before this one ended
      }
      const wchar_t before = p.i > 0 ? s[static_cast<size_t>(p.i - 1)] : 0;
      if (before != L'%' && before != L'?') {
        if (before == L'/') {
          At = {p.r, p.i - 1};
          Len = 2;
        } else {
          At = p;
          Len = 1;
        }
        return true;
      }
    }
    ++p.i;
  }
  return false;
}

// Which tag a "<" at P opens: 0 none (a section or a stray "<"), 1 a start tag, 2 an end tag;
// Name the element's name.
int TagKindAt(const TDoc& D, TPos P, std::wstring& Name) {
  const std::wstring& s = D.Row(P.r).Text;
  const int n = static_cast<int>(s.size());
  if (P.i + 1 >= n) return 0;
  const wchar_t next = s[static_cast<size_t>(P.i + 1)];
  if (next == L'/') {
    if (P.i + 2 >= n || !StartsName(s[static_cast<size_t>(P.i + 2)])) return 0;
    Name = NameAt(s, P.i + 2);
    return 2;
  }
  if (!StartsName(next)) return 0;
  Name = NameAt(s, P.i + 1);
  return 1;
}

bool InStack(const TDoc& D, std::vector<std::wstring>& Stack, const std::wstring& Name) {
  for (size_t k = Stack.size(); k-- > 0;) {
    if (D.SameName(Stack[k], Name)) {
      Stack.resize(k);
      return true;
    }
  }
  return false;
}

// The end tag of the element Name whose start tag ends before From.
bool FindEndTag(const TDoc& D, const std::wstring& Name, TPos From, TPos& At) {
  std::vector<std::wstring> open;
  TPos p = From;
  while (p.r < D.Rows()) {
    const std::wstring& s = D.Row(p.r).Text;
    if (p.i >= static_cast<int>(s.size())) {
      ++p.r;
      p.i = 0;
      continue;
    }
    if (s[static_cast<size_t>(p.i)] != L'<' || D.Ignored(p.r, p.i) || D.InsideTag(p.r, p.i)) {
      ++p.i;
      continue;
    }
    if (SkipSection(D, p)) continue;
    std::wstring m;
    const int kind = TagKindAt(D, p, m);
    if (kind == 2) {
      if (!InStack(D, open, m)) {
        if (D.SameName(m, Name)) {
          At = p;
          return true;
        }
        return false;  // the end of an element around ours
      }
    } else if (kind == 1) {
      TPos end;
      int len = 0;
      if (StartTagEnd(D, p, end, len)) {
        if (len == 1 && !(D.Query().Html && IsVoidElement(Lower(m)))) open.push_back(m);
        p = {end.r, end.i + len};
        continue;
      }
    }
    ++p.i;
  }
  return false;
}

// The start tag of the element Name whose end tag starts at From.
bool FindStartTag(const TDoc& D, const std::wstring& Name, TPos From, TPos& At) {
  std::vector<std::wstring> closed;
  int r = From.r, i = From.i - 1;
  while (r >= 0) {
    const std::wstring& s = D.Row(r).Text;
    i = std::min(i, static_cast<int>(s.size()) - 1);
    if (i < 0) {
      if (--r >= 0) i = static_cast<int>(D.Row(r).Text.size()) - 1;
      continue;
    }
    const wchar_t c = s[static_cast<size_t>(i)];
    if (c == L'>' && i >= 2 && s[static_cast<size_t>(i - 1)] == L'-' && s[static_cast<size_t>(i - 2)] == L'-') {
      // A comment, coloured by the tokenizer or not: on left of its "<!--".
      TPos open;
      if (FindBackward(D, {r, i - 2}, L"<!--", true, open)) {
        r = open.r;
        i = open.i - 1;
        continue;
      }
    }
    if (c == L'<' && !D.Ignored(r, i) && !D.InsideTag(r, i)) {
      std::wstring m;
      const int kind = TagKindAt(D, {r, i}, m);
      TPos end;
      int len = 0;
      if (kind == 2) {
        closed.push_back(m);
      } else if (kind == 1 && StartTagEnd(D, {r, i}, end, len) && len == 1 &&
                 !(D.Query().Html && IsVoidElement(Lower(m))) && !InStack(D, closed, m) && D.SameName(m, Name)) {
        At = {r, i};
        return true;
      }
      // Otherwise an element left open inside ours, which our end tag closes.
    }
    --i;
  }
  return false;
}

// The "<?"/"<%" delimiter or "?>"/"%>" around caret column X of s: its index and text.
bool ScriptTokenAt(const std::wstring& s, int X, int& At, std::wstring& Token) {
  static const wchar_t* const tokens[] = {L"<?php", L"<?=", L"<%=", L"<?", L"<%", L"?>", L"%>"};
  for (int k = std::max(0, X - 5); k <= X && k < static_cast<int>(s.size()); ++k) {
    for (const wchar_t* t : tokens) {
      const int len = static_cast<int>(std::wstring_view(t).size());
      if (StartsWithNoCase(s, k, t) && X <= k + len) {
        At = k;
        Token = s.substr(static_cast<size_t>(k), static_cast<size_t>(len));
        return true;
      }
    }
  }
  return false;
}

bool ScriptPair(const TDoc& D, int X, int Y, TTagPair& P) {
  const std::wstring& s = D.Row(Y).Text;
  int at = 0;
  std::wstring token;
  if (!ScriptTokenAt(s, X, at, token)) return false;
  const bool server = token[1] == L'%' || token[0] == L'%';
  TPos found;
  if (token[0] == L'<') {
    if (!FindForward(D, {Y, at + static_cast<int>(token.size())}, server ? L"%>" : L"?>", true, found)) return false;
    P.StartY = Y;
    P.StartX = at + 1;
    P.StartLen = static_cast<int>(token.size()) - 1;
    P.EndY = found.r;
    P.EndX = found.i + 1;
    P.EndLen = 2;
    return true;
  }
  if (!FindBackward(D, {Y, at}, server ? L"<%" : L"<?", true, found)) return false;
  const std::wstring& t = D.Row(found.r).Text;
  int e = found.i + 1;
  while (e < static_cast<int>(t.size()) && std::wstring_view(L"%=?hpHP").find(t[static_cast<size_t>(e)]) != std::wstring_view::npos) ++e;
  P.StartY = found.r;
  P.StartX = found.i + 1;
  P.StartLen = e - found.i - 1;
  P.EndY = Y;
  P.EndX = at + 1;
  P.EndLen = 2;
  return true;
}

// The "<" of the tag the caret stands in: right of the caret, or the nearest to its left with
// no ">" between (the ">" right before the caret is the tag's own end).
bool TagOpenerAt(const TDoc& D, int X, int Y, TPos& Lt) {
  const std::wstring& s = D.Row(Y).Text;
  if (X < static_cast<int>(s.size()) && s[static_cast<size_t>(X)] == L'<' && !D.Ignored(Y, X)) {
    Lt = {Y, X};
    return true;
  }
  for (int r = Y; r >= 0; --r) {
    const std::wstring& t = D.Row(r).Text;
    for (int i = r == Y ? std::min(X, static_cast<int>(t.size())) - 1 : static_cast<int>(t.size()) - 1; i >= 0; --i) {
      const wchar_t c = t[static_cast<size_t>(i)];
      if ((c != L'<' && c != L'>') || D.Ignored(r, i) || D.InsideTag(r, i)) continue;
      if (c == L'<') {
        Lt = {r, i};
        return true;
      }
      if (!(r == Y && i == X - 1)) return false;
    }
  }
  return false;
}

}  // namespace

bool IsVoidElement(const std::wstring& Name) {
  static const wchar_t* const names[] = {L"!doctype", L"area", L"base",  L"basefont", L"br",   L"col",  L"frame",
                                         L"hr",       L"img",  L"input", L"link",     L"meta", L"param"};
  return std::any_of(std::begin(names), std::end(names), [&](const wchar_t* n) { return Name == n; });
}

TTagFound FindTagPair(const ITagSource& Source, const TTagQuery& Query) {
  TTagFound out;
  if (Query.Y < 0 || Query.Y >= Source.RowCount()) return out;
  const TDoc D(Source, Query);
  const std::wstring& row = D.Row(Query.Y).Text;
  if (row.empty() || Query.X < 0 || Query.X > static_cast<int>(row.size())) return out;
  TTagPair& P = out.Pair;
  if (Query.Html && ScriptPair(D, Query.X, Query.Y, P)) {
    out.Found = true;
    return out;
  }
  if (!Query.Html && !Query.Xml) return out;
  {
    const TLineStyle st = D.State(Query.Y, Query.X);
    if (st.inComment || st.inString) return out;
    if (Query.Html && st.ScriptType != scNone && st.ScriptType != scHtml && st.ScriptType != scSVG) {
      // In a script only its own end tag is a tag.
      const size_t lt = row.rfind(L'<', static_cast<size_t>(std::min<int>(Query.X, static_cast<int>(row.size()) - 1)));
      if (lt == std::wstring::npos || D.Ignored(Query.Y, static_cast<int>(lt)) ||
          row.find(L'>', lt) < static_cast<size_t>(std::max(Query.X - 1, 0)))
        return out;
    }
  }
  TPos lt;
  if (!TagOpenerAt(D, Query.X, Query.Y, lt)) return out;
  const std::wstring& s = D.Row(lt.r).Text;
  std::wstring name;
  int kind = TagKindAt(D, lt, name);
  // "<!doctype" of a page is an element that ends itself; other "<!" and "<?" are no tags.
  if (kind == 0 && Query.Html && StartsWithNoCase(s, lt.i, L"<!doctype")) {
    kind = 1;
    name = NameAt(s, lt.i + 1);
  }
  if (kind == 0) return out;
  TPos start = lt, end;
  if (kind == 2) {
    TPos closeAt;
    int closeLen = 0;
    if (!StartTagEnd(D, lt, closeAt, closeLen)) return out;
    P.EndY = lt.r;
    P.EndX = lt.i + 1;
    P.EndLen = static_cast<int>(name.size()) + 3;
    out.Found = true;
    if (!FindStartTag(D, name, lt, start)) return out;
  }
  int len = 0;
  if (!StartTagEnd(D, start, end, len)) return out;
  out.Found = true;
  P.StartY = start.r;
  P.StartX = start.i + 1;
  P.StartLen = static_cast<int>(name.size());
  P.StartEndY = end.r;
  P.StartEndX = end.i + 1;
  P.StartEndLen = len;
  if (kind == 2) return out;
  if (len == 2 || (Query.Html && IsVoidElement(Lower(name)))) {
    P.EndY = P.StartEndY;
    P.EndX = P.StartEndX;
    P.EndLen = P.StartEndLen;
    return out;
  }
  TPos e;
  if (FindEndTag(D, name, {end.r, end.i + len}, e)) {
    P.EndY = e.r;
    P.EndX = e.i + 1;
    P.EndLen = static_cast<int>(name.size()) + 3;
  }
  return out;
}
