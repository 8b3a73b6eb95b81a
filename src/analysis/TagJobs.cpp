#include "analysis/TagJobs.h"

#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/syntax/QvMemoWorker.h"
#include "platform/SyncObjs.h"
#include "platform/Thread.h"

namespace analysis {

TTagDocKind TagJobWanted(TQvCustomMemo& Memo) {
  TTagDocKind kind = TTagDocKind::None;
  if (Memo.GetIsJSON())
    kind = TTagDocKind::Json;
  else if (Memo.GetXML())
    kind = TTagDocKind::Xml;
  else if (Memo.GetIsHtml())
    kind = TTagDocKind::Html;
  if (kind == TTagDocKind::None || !Memo.GetOnUpdateCodeExplorerTagsList()) {
    if (Memo.GetUpdateCodeExplorerTags()) Memo.SetUpdateCodeExplorerTags(false);
    return TTagDocKind::None;
  }
  return kind;
}

TTagDocKind TakeTagRequest(TQvCustomMemo& Memo) {
  const TTagDocKind kind = TagJobWanted(Memo);
  // The scan answers the request made so far; one made from here on (an edit, a new document
  // kind, the JSON timer) is for what the scan may not see, and stays for the next one.
  if (kind != TTagDocKind::None) Memo.SetUpdateCodeExplorerTags(false);
  return kind;
}

namespace {

wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

bool StartsWithCI(const std::wstring& s, size_t at, const wchar_t* word) {
  for (size_t i = 0; word[i]; ++i)
    if (at + i >= s.size() || Lower(s[at + i]) != word[i]) return false;
  return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// One logical line with what the scanners may ask of its rows.
struct TLogicalLine {
  std::wstring Text;
  int Rows = 1;
  std::vector<size_t> RowStart;                  // offset of each row in Text
  std::vector<std::vector<TLineStyle>> States;  // stored state changes of each row
  // The stored state at offset p hides a closing marker (comment, line comment, string, and
  // with BlockEx a block that hides it too).
  bool Hidden(size_t p, bool BlockEx) const {
    size_t row = 0;
    while (row + 1 < RowStart.size() && RowStart[row + 1] <= p) ++row;
    if (row >= States.size()) return false;
    const int x = static_cast<int>(p - RowStart[row]);
    TLineStyle st;
    for (const TLineStyle& e : States[row]) {
      if (e.cx > x) break;
      st = e;
    }
    return st.inComment || st.inLineComment || st.inString || (BlockEx && st.inBlockEx);
  }
};

class TTagScanner {
 public:
  TTagScanner(TTagDocKind Kind, TTagResult& Out) : FKind(Kind), FOut(Out) {}

  void Line(const TLogicalLine& L, int Row) {
    FRow = Row;
    switch (FKind) {
      case TTagDocKind::Html: Html(L); break;
      case TTagDocKind::Xml: Xml(L); break;
      case TTagDocKind::Json: Json(L.Text); break;
      default: break;
    }
  }

 private:
  TTagDocKind FKind;
  TTagResult& FOut;
  int FRow = 0;
  // A construct that runs over lines: its closing marker, whether stored states can hide it.
  std::wstring FPending;
  bool FPendingChecked = false, FPendingBlockEx = false;
  // XML: an opening tag whose ">" is still to come, and the balance of "<" and ">" in it.
  bool FOpenTag = false;
  int FTagBalance = 0;

  // A hostile document (a megabyte of "[", tens of thousands of unclosed tags) must not make
  // the tree grow with the square of its size: deeper levels share the deepest indentation,
  // and entries beyond the limit are not listed (the rows' numbers stop there too).
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxEntries = 100000;
  int FDepth = 0;

  void Add(const std::wstring& Text, bool Opens) {
    if (FOut.Entries.size() < kMaxEntries) {
      FOut.Entries.push_back(std::wstring(static_cast<size_t>(std::min(FDepth, kMaxDepth)), L'\t') +
                             Text.substr(0, 1024));
      const int id = static_cast<int>(FOut.Entries.size());
      if (!FOut.TagIds.empty() && FOut.TagIds.back().first == FRow)
        FOut.TagIds.back().second = id;
      else
        FOut.TagIds.push_back({FRow, id});
    }
    if (Opens) ++FDepth;
  }
  void Close() {
    if (FDepth > 0) --FDepth;
  }

  // Skips to the end of a pending construct; npos when the line ends first.
  size_t SkipPending(const TLogicalLine& L, size_t from) {
    for (size_t p = L.Text.find(FPending, from); p != std::wstring::npos; p = L.Text.find(FPending, p + 1)) {
      if (FPendingChecked && L.Hidden(p, FPendingBlockEx)) continue;
      const size_t after = p + FPending.size();
      FPending.clear();
      return after;
    }
    return std::wstring::npos;
  }

  void Html(const TLogicalLine& L) {
    static const wchar_t* const closingKept[] = {L"meta", L"hr", L"img", L"area", L"base", L"basefont",
                                                 L"col", L"frame", L"input", L"link", L"param"};
    static const wchar_t* const voids[] = {L"br", L"meta", L"hr", L"area", L"base", L"basefont", L"col",
                                           L"frame", L"input", L"link", L"param", L"img", L"wbr"};
    const std::wstring& s = L.Text;
    size_t pos = 0;
    while (pos <= s.size()) {
      if (!FPending.empty()) {
        pos = SkipPending(L, pos);
        if (pos == std::wstring::npos) return;
        continue;
      }
      const size_t lt = s.find(L'<', pos);
      if (lt == std::wstring::npos) return;
      auto pend = [&](const wchar_t* marker, size_t skip, bool checked, bool blockEx) {
        FPending = marker;
        FPendingChecked = checked;
        FPendingBlockEx = blockEx;
        pos = lt + skip;
      };
      if (s.compare(lt, 4, L"<!--") == 0) {
        pend(L"-->", 4, false, false);
      } else if (s.compare(lt, 2, L"<?") == 0) {
        pend(L"?>", 2, true, true);
      } else if (s.compare(lt, 2, L"<%") == 0) {
        pend(L"%>", 2, true, false);
      } else if (StartsWithCI(s, lt, L"<script")) {
        pend(L"</script", 7, false, false);
      } else if (StartsWithCI(s, lt, L"<style")) {
        pend(L"</style", 6, false, false);
      } else if (s.compare(lt, 2, L"</") == 0) {
        bool kept = false;
        for (const wchar_t* w : closingKept) kept = kept || StartsWithCI(s, lt + 2, w);
        if (!kept) Close();
        pos = lt + 2;
      } else {
        size_t end = s.find_first_of(L"<>", lt + 1);
        if (end == std::wstring::npos) end = s.size();
        size_t nameEnd = s.find_first_of(L" \t/<>", lt + 1);
        if (nameEnd == std::wstring::npos) nameEnd = s.size();
        const std::wstring name = s.substr(lt + 1, nameEnd - lt - 1);
        pos = nameEnd;
        if (!name.empty()) {
          std::wstring text = name;
          // The first quoted value inside the tag names the element better than its name alone.
          size_t q = nameEnd;
          while (q < end && s[q] != L'"' && s[q] != L'\'') ++q;
          if (q < end) {
            const size_t q2 = s.find(s[q], q + 1);
            const size_t stop = q2 == std::wstring::npos ? s.size() : q2 + 1;
            text = s.substr(lt + 1, stop - lt - 1);
            pos = stop;
          }
          Add(text, true);
          bool isVoid = name[0] == L'!' || name[0] == L'?' || (end > 0 && end <= s.size() && s[end - 1] == L'/');
          for (const wchar_t* w : voids) isVoid = isVoid || StartsWithCI(name, 0, w);
          if (isVoid) Close();
        }
        pos = std::max(pos, lt + 1);
      }
    }
  }

  void Xml(const TLogicalLine& L) {
    const std::wstring& s = L.Text;
    size_t pos = 0;
    if (FOpenTag) {
      // A tag whose attributes run over lines ends at the ">" that balances its "<".
      for (; pos < s.size(); ++pos) {
        if (s[pos] == L'<') ++FTagBalance;
        if (s[pos] == L'>' && --FTagBalance == 0) {
          FOpenTag = false;
          if (pos > 0 && s[pos - 1] == L'/') Close();
          ++pos;
          break;
        }
      }
      if (FOpenTag) return;
    }
    while (pos <= s.size()) {
      if (!FPending.empty()) {
        pos = SkipPending(L, pos);
        if (pos == std::wstring::npos) return;
        continue;
      }
      const size_t lt = s.find(L'<', pos);
      if (lt == std::wstring::npos) return;
      if (s.compare(lt, 4, L"<!--") == 0) {
        FPending = L"-->";
        FPendingChecked = false;
        pos = lt + 4;
        continue;
      }
      if (s.compare(lt, 2, L"</") == 0) {
        Close();
        pos = lt + 2;
        continue;
      }
      const size_t end = s.find_first_of(L"<>", lt + 1);
      if (end == std::wstring::npos) {
        Add(s.substr(lt + 1), true);
        FOpenTag = true;
        FTagBalance = 1;
        for (size_t i = lt + 1; i < s.size(); ++i) FTagBalance += s[i] == L'<' ? 1 : s[i] == L'>' ? -1 : 0;
        return;
      }
      size_t nameEnd = s.find_first_of(L" \t/<>", lt + 1);
      if (nameEnd == std::wstring::npos) nameEnd = s.size();
      const std::wstring name = s.substr(lt + 1, nameEnd - lt - 1);
      pos = end;
      bool add = true;
      std::wstring text;
      if (nameEnd == end) {
        text = name;
      } else {
        size_t q = nameEnd;
        while (q < end && s[q] != L'"') ++q;
        if (q < end) {
          const size_t q2 = s.find(L'"', q + 1);
          if (q2 == std::wstring::npos) {
            add = false;
          } else {
            text = s.substr(lt + 1, q2 - lt);
          }
        } else {
          text = s.substr(lt + 1, end > lt + 1 ? end - lt - 2 : 0);
        }
      }
      if (add) {
        Add(text, true);
        if ((end > 0 && s[end - 1] == L'/') || (!name.empty() && (name[0] == L'!' || name[0] == L'?'))) Close();
      }
      pos = std::max(pos, lt + 1);
    }
  }

  // Keys are looked for at most this far back from their colon or bracket, so that a hostile
  // row (a megabyte of colons without a quote) costs a linear scan, not a quadratic one.
  static constexpr size_t kKeyReach = 4096;
  static size_t Floor(size_t p) { return p > kKeyReach ? p - kKeyReach : 0; }
  // The last c in s[lowest .. from], npos when there is none.
  static size_t RFind(const std::wstring& s, wchar_t c, size_t from, size_t lowest) {
    for (size_t k = std::min(from, s.size() - 1) + 1; k-- > lowest;)
      if (s[k] == c) return k;
    return std::wstring::npos;
  }
  // The key's opening quote before its closing quote at close: at the line start or after a
  // separator; npos when there is none.
  static size_t KeyOpen(const std::wstring& s, size_t close, size_t lowest) {
    if (close == std::wstring::npos || close == 0) return std::wstring::npos;
    for (size_t k = RFind(s, L'"', close - 1, lowest); k != std::wstring::npos;
         k = k > lowest ? RFind(s, L'"', k - 1, lowest) : std::wstring::npos)
      if (k == 0 || std::wstring(L"\t ,[{").find(s[k - 1]) != std::wstring::npos) return k;
    return std::wstring::npos;
  }

  // The key of an object or array whose opening bracket stands at p.
  static std::wstring JsonKey(const std::wstring& s, size_t p) {
    const size_t lowest = Floor(p);
    for (size_t j = p; j-- > lowest;) {
      const wchar_t c = s[j];
      if (c == L',' || c == L'[' || c == L']' || c == L'{' || c == L'}') return {};
      if (c == L'=') {
        size_t k = j;
        while (k > lowest && std::wstring(L"\"',[]{}").find(s[k - 1]) == std::wstring::npos) --k;
        std::wstring key = s.substr(k, j - k);
        while (!key.empty() && IsBlank(key.front())) key.erase(key.begin());
        while (!key.empty() && IsBlank(key.back())) key.pop_back();
        return key + L" ";
      }
      if (c == L':') {
        const size_t close = RFind(s, L'"', j, lowest);
        const size_t open = KeyOpen(s, close, lowest);
        if (open == std::wstring::npos) return {};
        return s.substr(open + 1, close - open - 1) + L" : ";
      }
    }
    return {};
  }

  void Json(const std::wstring& s) {
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
      const wchar_t c = s[i];
      if (c == L'"') {
        size_t j = i + 1;
        while (j < n && !(s[j] == L'"' && s[j - 1] != L'\\')) ++j;
        i = j + 1;
      } else if (c == L'{' || c == L'[') {
        Add(JsonKey(s, i) + (c == L'{' ? L"{}" : L"[]"), true);
        ++i;
      } else if (c == L'}' || c == L']') {
        Close();
        ++i;
      } else if (c == L':') {
        size_t v = i + 1;
        while (v < n && IsBlank(s[v])) ++v;
        if (v >= n || !((s[v] >= L'0' && s[v] <= L'9') || s[v] == L'l' || s[v] == L'n' || s[v] == L'u' || s[v] == L'"')) {
          ++i;
          continue;
        }
        size_t end;  // one past the value
        if (s[v] == L'"') {
          size_t q = v + 1;
          for (;; ++q) {
            q = s.find(L'"', q);
            if (q == std::wstring::npos || q + 1 >= n || std::wstring(L"\t ,]}").find(s[q + 1]) != std::wstring::npos) break;
          }
          end = q == std::wstring::npos ? n : q + 1;
        } else {
          end = s.find_first_of(L"\t ,]}", v);
          if (end == std::wstring::npos) end = n;
        }
        // The key's opening quote: at the line start or after a separator.
        const size_t close = i > 0 ? RFind(s, L'"', i - 1, Floor(i)) : std::wstring::npos;
        const size_t open = KeyOpen(s, close, Floor(i));
        if (open != std::wstring::npos) Add(s.substr(open, end - open), false);
        i = std::max(end, i + 1);
      } else if (StartsWithCI(s, i, L"null") || StartsWithCI(s, i, L"true")) {
        Add(s.substr(i, 4), false);
        i += 4;
      } else if (StartsWithCI(s, i, L"false")) {
        Add(s.substr(i, 5), false);
        i += 5;
      } else {
        ++i;
      }
    }
  }
};

}  // namespace

TTagResult CheckTags(TMemoWorkerLink& Link, TTagDocKind Kind, const TCancelled& Cancelled) {
  TTagResult result;
  result.Kind = Kind;
  if (Kind == TTagDocKind::None) return result;
  auto stop = [&] { return !Link.IsAlive() || Link.GetHalted() || (Cancelled && Cancelled()); };
  if (!Link.BeginJob()) return result;
  try {
    TQvMemoStrings* lines = Link.GetLines();
    int n = 0;
    {
      TMonitorGuard guard(lines->GetLock());
      n = lines->GetCount();
      result.Stamp.Take(*lines);
    }
    TTagScanner scanner(Kind, result);
    for (int r = 0; r < n;) {
      if (stop()) {
        Link.EndJob();
        return result;
      }
      TLogicalLine line;
      {
        TMonitorGuard guard(lines->GetLock());
        // A document that changes under the scan gets scanned again later.
        if (!result.Stamp.StillHolds(*lines)) {
          Link.EndJob();
          return result;
        }
        line.Rows = 0;
        for (int k = r; k < n && (k == r || lines->IsLineWrapped(k)); ++k) {
          const std::wstring t = lines->GetLineStringFromThread(k);
          line.RowStart.push_back(line.Text.size());
          line.Text += t;
          // The editor may close under the job (see the fold scan): then the scan ends here.
          TQvCustomMemo* memo = Link.GetMemo();
          if (!memo) {
            Link.EndJob();
            return result;
          }
          const TStyle st = memo->GetLineStyleLocked(k);
          line.States.emplace_back(st.LineStyleList.begin(), st.LineStyleList.end());
          ++line.Rows;
        }
      }
      scanner.Line(line, r);
      r += line.Rows;
    }
  } catch (...) {
    Link.EndJob();
    throw;
  }
  Link.EndJob();
  result.Complete = true;
  return result;
}

TTagResult CheckHtmlTags(TMemoWorkerLink& Link, const TCancelled& Cancelled) {
  return CheckTags(Link, TTagDocKind::Html, Cancelled);
}
TTagResult CheckXmlTags(TMemoWorkerLink& Link, const TCancelled& Cancelled) {
  return CheckTags(Link, TTagDocKind::Xml, Cancelled);
}
TTagResult CheckJsonTags(TMemoWorkerLink& Link, const TCancelled& Cancelled) {
  return CheckTags(Link, TTagDocKind::Json, Cancelled);
}

bool ApplyTags(TQvCustomMemo& Memo, const TTagResult& Result, bool New) {
  TQvMemoStrings* lines = Memo.GetLines();
  if (!Result.Complete || !lines) return false;
  if (!Result.Stamp.StillHolds(*lines)) {
    Memo.SetUpdateCodeExplorerTags(true);
    return false;
  }
  {
    TMonitorGuard guard(lines->GetLock());
    // Rows without an attribute of their own read TagId 0 already; only owned ones are reset.
    lines->ForEachOwnAttribute([](int, TAttribute& a) { a.TagId = 0; });
    for (const auto& [row, id] : Result.TagIds) Memo.GetLineAttributes(row)->TagId = id;
  }
  Memo.Lock();
  try {
    TStringList& list = Memo.GetCodeExplorerTagsList();
    list.Clear();
    for (const std::wstring& e : Result.Entries) list.Add(e);
  } catch (...) {
    Memo.Unlock();
    throw;
  }
  Memo.Unlock();
  bool answer = false;
  Memo.UpdateCodeExplorerTagsList(New, answer);
  // A host that did not take the tree is asked again with a later one; a request that came
  // while the scan ran stays either way.
  if (!answer) Memo.SetUpdateCodeExplorerTags(true);
  return answer;
}

bool RunTagJob(const std::shared_ptr<TMemoWorkerLink>& Link, bool& New, const TCancelled& Cancelled) {
  if (!Link) return false;
  TTagDocKind kind = TTagDocKind::None;
  TThread::Synchronize(nullptr, [&] { Link->Call([&](TQvCustomMemo& m) { kind = TakeTagRequest(m); }); });
  if (kind == TTagDocKind::None) return false;
  const TTagResult result = CheckTags(*Link, kind, Cancelled);
  if (!result.Complete) {
    // Cut short: the request the scan took stands again.
    Link->State().UpdateCodeExplorerTags = true;
    return false;
  }
  bool answer = false, handed = false;
  TThread::Synchronize(nullptr, [&] {
    Link->Call([&](TQvCustomMemo& m) {
      handed = result.Stamp.StillHolds(*m.GetLines());
      answer = ApplyTags(m, result, New);
    });
  });
  if (handed) New = false;
  return answer;
}

}  // namespace analysis
