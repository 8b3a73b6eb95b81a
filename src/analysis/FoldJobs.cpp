#include "analysis/FoldJobs.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <map>
#include <optional>
#include <unordered_map>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/syntax/QvMemoWorker.h"
#include "platform/SyncObjs.h"
#include "platform/Thread.h"
#include "platform/Win.h"

namespace analysis {

// ---- Row stamps ----------------------------------------------------------------------------------

void TRowStamp::Take(const TQvMemoStrings& Lines) {
  FCount = Lines.GetCount();
  FChange = Lines.GetChangeCount();
}

bool TRowStamp::StillHolds(const TQvMemoStrings& Lines) const {
  return FCount >= 0 && Lines.GetCount() == FCount && Lines.GetChangeCount() == FChange;
}

int NewFoldId() {
  static std::atomic<int> next{1};
  for (;;) {
    int id = next.load();
    const int following = id >= 2147483645 ? 1 : id + 1;
    if (next.compare_exchange_weak(id, following)) return id;
  }
}

TFoldSyntax FoldSyntaxOf(const TQvCustomMemoStyles* Styles) {
  TFoldSyntax s;
  if (!Styles) return s;
  s.Valid = true;
  s.SyntaxName = Styles->GetSyntaxName();
  for (const auto& n : Styles->GetNodes())
    if (n) s.Defs.push_back({n->wId, n->wStart, n->wEnd, n->list_Item, n->level});
  s.DefaultBegin = Styles->GetNodeOpt_DefaultBegin();
  s.DefaultEnd = Styles->GetNodeOpt_DefaultEnd();
  s.AllowedWordSymbols = Styles->GetNodeOpt_AllowedWordSymbols();
  s.ListMethod = Styles->GetList_Method();
  s.CaseSensitive = Styles->GetNodeOpt_Case();
  s.FoldLineComments = Styles->GetNodeOpt_FoldLineComments();
  s.FoldOnIndention = Styles->GetNodeOpt_FoldOnIndention();
  TStringList& ex = const_cast<TQvCustomMemoStyles*>(Styles)->GetNodeOpt_AutoIdExcludes();
  for (int i = 0; i < ex.GetCount(); ++i) s.AutoIdExcludes.push_back(ex.Get(i));
  s.LineCommentA = Styles->GetLineCommentA();
  s.LineCommentB = Styles->GetLineCommentB();
  s.CommentStartA = Styles->GetCommentStartA();
  s.CommentEndA = Styles->GetCommentEndA();
  s.CommentStartB = Styles->GetCommentStartB();
  s.CommentEndB = Styles->GetCommentEndB();
  return s;
}

TFoldInputs GatherFoldInputs(TQvCustomMemo& Memo) {
  TFoldInputs in;
  in.FoldComments = Memo.GetFoldComments();
  in.IgnoreSmallFolds = Memo.GetIgnoreSmallFolds();
  in.IgnoreSmallFoldsNr = Memo.GetIgnoreSmallFoldsNr();
  in.OnlyDisplayNamedFolds = Memo.GetOnlyDisplayNamedFolds();
  in.TabSize = std::max(1, Memo.GetTabSize());
  in.Syntax = FoldSyntaxOf(Memo.GetSyntaxStyles());
  Memo.SetRegionNodes(true);
  // The pass takes the fold request now, before it reads a row: a request made from here on is
  // for text the pass may not see, and stays for the next pass. A restyle pending beside it is
  // half of a full pass, which needs both requests; that pass makes the folds again anyway.
  TMemoWorkerState& shared = *Memo.GetWorkerState();
  if (!shared.UpdateSyntax) shared.UpdateFolding = false;
  return in;
}

TFoldSyntaxProvider EditorFoldSyntax(TMemoWorkerLink& Link) {
  return [&Link](TScriptType st) {
    TFoldSyntax s;
    TThread::Synchronize(nullptr, [&] {
      Link.Call([&](TQvCustomMemo& m) { s = FoldSyntaxOf(m.SyntaxStylesFromScriptType(st)); });
    });
    return s;
  };
}

namespace {

// What the pass reads of a row, copied under the store's lock.
struct TRowInfo {
  std::wstring Text;
  bool Enabled = true, Wrapped = false, Closed = false, LiveHead = false, LiveEnd = false;
  int LiveId = 0;
  int Indent = -1;  // visual columns of the leading blanks; -1 for a blank row
  TScriptType StartScript = scNone;
  std::vector<TLineStyle> States;  // the stored state changes of the row, in column order
};

bool IsBlankChar(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsWordChar(wchar_t c) { return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-'; }

int IndentOf(const std::wstring& s, int TabSize) {
  int col = 0;
  for (wchar_t c : s) {
    if (c == L'\t')
      col += TabSize - col % TabSize;
    else if (c == L' ' || c == 0x00A0)
      ++col;
    else
      return col;
  }
  return -1;
}

bool OnlyBlanksBefore(const std::wstring& s, size_t pos) {
  for (size_t i = 0; i < pos && i < s.size(); ++i)
    if (!IsBlankChar(s[i])) return false;
  return true;
}

wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Prefix marks of a marker and the marker without them.
struct TMarker {
  std::wstring Text;
  bool Caret = false, Tilde = false, Diaeresis = false;
};
TMarker Strip(const std::wstring& m) {
  TMarker r;
  size_t i = 0;
  for (int k = 0; k < 2 && i < m.size(); ++k, ++i) {
    if (m[i] == L'^')
      r.Caret = true;
    else if (m[i] == L'~')
      r.Tilde = true;
    else if (m[i] == 0x00A8)
      r.Diaeresis = true;
    else
      break;
  }
  r.Text = m.substr(i);
  return r;
}

// The rows of a pass, read from the store as the pass reaches them, some hundred at a time under
// one hold of the store's lock, and kept only while the pass is near them: the pass looks ahead
// and back a little from the row it stands on, and a copy of every row of a large document
// would cost more than the document. A chunk that makes way for another is freed only at the
// pass's next settle point (Settle), where it holds no row of its own by reference.
class TFoldRows {
 public:
  TFoldRows(TMemoWorkerLink& Link, const TRowStamp& Stamp, int Count, int TabSize)
      : FLink(Link), FStamp(Stamp), FCount(Count), FTabSize(TabSize) {}
  int Count() const { return FCount; }
  // The row r (0 <= r < Count). Rows read after the store changed under the pass come back
  // empty, and Failed tells the pass to end: its result would be dropped anyway.
  const TRowInfo& operator[](int r) {
    const int c = r / kChunk;
    if (FLast && FLast->Index == c) return FLast->Rows[static_cast<size_t>(r - c * kChunk)];
    auto it = FChunks.find(c);
    if (it == FChunks.end()) it = FChunks.emplace(c, Load(c)).first;
    FLast = it->second.get();
    FLast->Used = ++FTick;
    return FLast->Rows[static_cast<size_t>(r - c * kChunk)];
  }
  bool Failed() const { return FFailed; }
  // No row read so far is held by reference any more: the chunks that made way are freed.
  void Settle() { FRetired.clear(); }

 private:
  static constexpr int kChunk = 256;
  // Chunks kept: some sixteen thousand rows, and fewer when they are long.
  static constexpr size_t kKeep = 64;
  static constexpr size_t kKeepChars = size_t(1) << 20;
  struct TChunk {
    int Index = 0;
    uint64_t Used = 0;
    size_t Chars = 0;
    std::vector<TRowInfo> Rows;
  };

  std::unique_ptr<TChunk> Load(int c) {
    while (!FChunks.empty() && (FChunks.size() >= kKeep || FChars > kKeepChars)) {
      auto oldest = FChunks.begin();
      for (auto it = FChunks.begin(); it != FChunks.end(); ++it)
        if (it->second->Used < oldest->second->Used) oldest = it;
      if (FLast == oldest->second.get()) FLast = nullptr;
      FChars -= oldest->second->Chars;
      FRetired.push_back(std::move(oldest->second));
      FChunks.erase(oldest);
    }
    auto chunk = std::make_unique<TChunk>();
    chunk->Index = c;
    const int first = c * kChunk, last = std::min(FCount, first + kChunk);
    chunk->Rows.resize(static_cast<size_t>(last - first));
    TQvMemoStrings* lines = FLink.GetLines();
    {
      TMonitorGuard guard(lines->GetLock());
      // The editor may close under the job (it forgets itself before waiting for the job to
      // end); it is not freed before the job ends, but it is no longer there to be asked.
      TQvCustomMemo* memo = FLink.GetMemo();
      if (FFailed || !memo || !FStamp.StillHolds(*lines)) {
        FFailed = true;
        return chunk;
      }
      TScriptType script = first > 0 ? memo->GetLineStyleLocked(first - 1).Properties.ScriptType : scNone;
      for (int r = first; r < last; ++r) {
        TRowInfo& info = chunk->Rows[static_cast<size_t>(r - first)];
        info.Text = lines->GetLineStringFromThread(r);
        const TAttribute& a = lines->ReadLineAttribute(r);
        info.Enabled = a.Enabled;
        info.Wrapped = a.GetWrapped();
        info.Closed = a.GetNodeClosed() || a.GetRgn_Closed() || a.GetSelNodeClosed();
        info.LiveHead = a.GetNodeHead() || a.GetSelNodeHead();
        info.LiveEnd = a.GetNodeEnd() || a.GetSelNodeEnd() || a.GetRgn_End();
        info.LiveId = a.NodeTopIdNr;
        const TStyle st = memo->GetLineStyleLocked(r);
        info.States.assign(st.LineStyleList.begin(), st.LineStyleList.end());
        info.StartScript = script;
        script = st.Properties.ScriptType;
      }
    }
    for (TRowInfo& info : chunk->Rows) {
      info.Indent = IndentOf(info.Text, FTabSize);
      chunk->Chars += info.Text.size() + info.States.size() * (sizeof(TLineStyle) / 2);
    }
    FChars += chunk->Chars;
    return chunk;
  }

  TMemoWorkerLink& FLink;
  const TRowStamp& FStamp;
  const int FCount;
  const int FTabSize;
  std::unordered_map<int, std::unique_ptr<TChunk>> FChunks;
  std::vector<std::unique_ptr<TChunk>> FRetired;
  TChunk* FLast = nullptr;
  size_t FChars = 0;  // in the chunks kept
  uint64_t FTick = 0;
  bool FFailed = false;
};

class TFoldPass {
 public:
  TFoldPass(const TFoldInputs& In, TFoldRows& Rows, const TCancelled& Cancelled, const TFoldSyntaxProvider& SyntaxFor)
      : FIn(In), FRows(Rows), FCancelled(Cancelled), FSyntaxFor(SyntaxFor), N(Rows.Count()) {
    FLevel.assign(static_cast<size_t>(N), -1);
  }

  bool Run();
  // What the pass leaves: every row's level, and the marks of the rows that head or end a block.
  std::vector<int8_t>& Levels() { return FLevel; }
  std::vector<std::pair<int, TFoldMark>> TakeMarks() {
    std::vector<std::pair<int, TFoldMark>> out(FMarks.begin(), FMarks.end());
    FMarks.clear();
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [row, mark] : out) mark.Level = FLevel[static_cast<size_t>(row)];
    return out;
  }

 private:
  struct TLevelInfo {
    int Start = -1, End = -1;
    int Level = 0;
  };
  using TDef = TFoldSyntax::TDef;

  const TFoldInputs& FIn;
  TFoldRows& FRows;
  const TCancelled FCancelled;
  const TFoldSyntaxProvider FSyntaxFor;
  const int N;
  // Every row's level, one byte each; the other marks only for the rows that have them.
  std::vector<int8_t> FLevel;
  std::unordered_map<int, TFoldMark> FMarks;
  const TFoldMark& MarkOf(int r) const {
    static const TFoldMark none;
    auto it = FMarks.find(r);
    return it == FMarks.end() ? none : it->second;
  }
  std::map<TScriptType, TFoldSyntax> FSyntaxCache;
  const TFoldSyntax* S = nullptr;
  TDef FNode;  // the work definition for rows no definition names
  std::vector<TLevelInfo> FNS, FClass, FMethod;

  // The begin and end markers in code of a region definition over the whole document, each
  // begin with the end that balances it: found once per definition, so that the many heads of
  // a long document (or a hostile one that never closes them) cost one walk, not one each.
  struct TEvent {
    int Row, Pos;
    bool Open;
  };
  struct TRegionIndex {
    std::vector<TEvent> Events;
    std::vector<size_t> RowFirst;  // index of each row's first event; one entry past the last row
    std::vector<int> Match;        // per begin event the balancing end event, -1 none
  };
  std::map<const TDef*, TRegionIndex> FRegionIndex;
  // Per marker, the rows that hold it, in order (comment ends).
  std::map<std::wstring, std::vector<int>> FRowsWith;

  bool Cancelled() const { return FRows.Failed() || (FCancelled && FCancelled()); }
  // A point of a walk over rows where no row is held by reference: rows left behind may go.
  void Settle() const { FRows.Settle(); }
  const std::wstring& Text(int r) const { return FRows[r].Text; }
  int Indent(int r) const { return FRows[r].Indent; }
  bool Blank(int r) const { return FRows[r].Indent < 0; }

  // 1-based position of Marker in the row from the 1-based column From; 0 when absent.
  int Find(const std::wstring& Marker, const std::wstring& T, int From = 1) const {
    if (Marker.empty() || From < 1 || static_cast<size_t>(From - 1) > T.size()) return 0;
    if (S->CaseSensitive) {
      const size_t p = T.find(Marker, From - 1);
      return p == std::wstring::npos ? 0 : static_cast<int>(p) + 1;
    }
    auto it = std::search(T.begin() + (From - 1), T.end(), Marker.begin(), Marker.end(),
                          [](wchar_t a, wchar_t b) { return Lower(a) == Lower(b); });
    return it == T.end() ? 0 : static_cast<int>(it - T.begin()) + 1;
  }
  int FindLast(const std::wstring& Marker, const std::wstring& T) const {
    int last = 0;
    for (int p = Find(Marker, T); p > 0; p = Find(Marker, T, p + 1)) last = p;
    return last;
  }

  // The stored state at the 0-based column X of row r is code (no comment or string).
  bool IsCode(int r, int X, bool BlockExToo = false) const {
    TLineStyle st;
    for (const TLineStyle& e : FRows[r].States) {
      if (e.cx > X) break;
      st = e;
    }
    return !(st.inComment || st.inLineComment || st.inString || (BlockExToo && st.inBlockEx));
  }
  int FindCode(const std::wstring& Marker, const std::wstring& T, int r, int From = 1) const {
    for (int p = Find(Marker, T, From); p > 0; p = Find(Marker, T, p + 1))
      if (IsCode(r, p - 1)) return p;
    return 0;
  }

  bool StartsWith(const std::wstring& T, size_t at, const std::wstring& m) const {
    return !m.empty() && T.compare(at, m.size(), m) == 0;
  }
  // Form 0: after blanks only; 1: in column 1; 2: after at least one blank.
  bool BeginsWithComment(int r, int Form) const {
    const std::wstring& T = Text(r);
    size_t i = 0;
    while (i < T.size() && IsBlankChar(T[i])) ++i;
    if (i == T.size()) return false;
    if (Form == 1 && i != 0) return false;
    if (Form == 2 && i == 0) return false;
    bool comment = StartsWith(T, i, S->LineCommentA) || StartsWith(T, i, S->LineCommentB) ||
                   (StartsWith(T, i, S->CommentStartA) && !S->CommentEndA.empty() &&
                    T.find(S->CommentEndA, i + S->CommentStartA.size()) != std::wstring::npos) ||
                   (StartsWith(T, i, S->CommentStartB) && !S->CommentEndB.empty() &&
                    T.find(S->CommentEndB, i + S->CommentStartB.size()) != std::wstring::npos);
    if (!comment || Form != 1) return comment;
    // A column-1 comment that a comment-region definition names is a fold marker, not a comment.
    for (const TDef& d : S->Defs) {
      if (d.Level != nltCommentRegion) break;
      for (const std::wstring* m : {&d.wId, &d.wEnd})
        if (m->size() > 1 && (*m)[0] == L'^' && T.compare(0, m->size() - 1, m->substr(1)) == 0) return false;
    }
    if (S->FoldOnIndention && S->DefaultBegin.empty() && S->DefaultEnd.empty())
      return T.find(L"----") != std::wstring::npos || T.find(L"****") != std::wstring::npos;
    return true;
  }
  bool IsHeadOrEnd(int r) const {
    return FRows[r].LiveHead || FRows[r].LiveEnd || MarkOf(r).Head || MarkOf(r).End;
  }

  std::vector<std::pair<int, int>> RowEvents(const TDef& D, int r) const;
  const TRegionIndex* RegionIndexFor(const TDef& D);
  int NextRowWith(const std::wstring& Marker, int From);
  // Comment block at a: the row to go on with (a + 1 when there is none); Found tells.
  int CommentBlock(int a, int L, bool& Found);
  const TDef* ChooseDefinition(int a, int& m);
  std::wstring RowName(int a) const;
  bool OneRowBlock(const TDef& D, int a) const;
  int ExplicitBlock(const TDef& D, int a, int m, bool F, int L);
  int FindHead(int a) const;
  int FindEnd(int i, int Head, const TDef& D) const;
  void Mark(int h, int s, int e, TCEListItemType K, int V);
  bool Inside(const std::vector<TLevelInfo>& st, int a) const {
    return !st.empty() && st.back().Start < a && a <= st.back().End;
  }
};

int TFoldPass::CommentBlock(int a, int L, bool& Found) {
  Found = false;
  const std::wstring& T = Text(a);
  std::wstring endMarker;
  bool line = false;
  int startPos = 0;
  // An opener inside a string (or a line comment) opens no comment.
  int pA = Find(S->CommentStartA, T);
  if (pA && !IsCode(a, pA - 1)) pA = 0;
  int pB = pA ? 0 : Find(S->CommentStartB, T);
  if (pB && !IsCode(a, pB - 1)) pB = 0;
  if (pA || pB) {
    startPos = pA ? pA : pB;
    endMarker = pA ? S->CommentEndA : S->CommentEndB;
    const int lc = Find(S->LineCommentA, T);
    const int sb = pA ? Find(S->CommentStartB, T) : 0;
    if ((lc && lc < startPos) || (sb && sb < startPos)) endMarker.clear();
  }
  if (endMarker.empty()) {
    size_t i = 0;
    while (i < T.size() && IsBlankChar(T[i])) ++i;
    if (StartsWith(T, i, S->LineCommentA))
      endMarker = S->LineCommentA;
    else if (StartsWith(T, i, S->LineCommentB))
      endMarker = S->LineCommentB;
    else
      return a + 1;
    line = true;
    if (!S->FoldLineComments || !FIn.FoldComments) return a + 1;
    for (const TDef& d : S->Defs)
      if ((d.Level == nltRegion || d.Level == nltCommentRegion) && Find(Strip(d.wId).Text, T)) return a + 1;
  }
  int end = -1;
  if (line) {
    end = a;
    while (end + 1 < N) {
      Settle();  // the head's text is not read again
      // A continuation row goes with its line, whatever it begins with.
      if (FRows[end + 1].Wrapped) {
        ++end;
        continue;
      }
      const std::wstring& U = Text(end + 1);
      size_t i = 0;
      while (i < U.size() && IsBlankChar(U[i])) ++i;
      if (!StartsWith(U, i, endMarker)) break;
      ++end;
    }
  } else {
    // A comment that closes on its own row is no block.
    const size_t open = static_cast<size_t>(startPos - 1) + (pA ? S->CommentStartA.size() : S->CommentStartB.size());
    if (T.find(endMarker, open) != std::wstring::npos) return a + 1;
    end = NextRowWith(endMarker, a + 1);
  }
  if (end <= a) return a + 1;
  if (FIn.IgnoreSmallFolds && end - a < FIn.IgnoreSmallFoldsNr) {
    Found = true;
    return end + 1;
  }
  if (end - a <= 3) return a + 1;
  const int id = NewFoldId();
  TFoldMark& h = FMarks[a];
  h.Head = h.Comment = true;
  h.Begin = h.End = h.EndBefore = false;
  FLevel[static_cast<size_t>(a)] = FLevel[static_cast<size_t>(end)] = static_cast<int8_t>(L);
  TFoldMark& t = FMarks[end];
  t.End = t.Comment = true;
  t.Begin = t.Head = t.EndBefore = false;
  for (TFoldMark* x : {&h, &t}) {
    x->Id = id;
    x->Level = static_cast<int8_t>(L);
    x->Item = ceNone;
  }
  Found = true;
  return end + 1;
}

std::wstring TFoldPass::RowName(int a) const {
  const std::wstring& T = Text(a);
  auto trim = [](std::wstring s) {
    while (!s.empty() && IsBlankChar(s.front())) s.erase(s.begin());
    while (!s.empty() && IsBlankChar(s.back())) s.pop_back();
    return s;
  };
  auto lastWord = [&](const std::wstring& s) {
    const std::wstring t = trim(s);
    size_t p = t.find_last_of(L" \t\u00A0");
    return p == std::wstring::npos ? t : t.substr(p + 1);
  };
  const std::wstring syn = S->SyntaxName;
  auto eq = [&](const wchar_t* n) {
    return syn.size() == wcslen(n) && std::equal(syn.begin(), syn.end(), n, [](wchar_t x, wchar_t y) { return Lower(x) == y; });
  };
  if (eq(L"css") || eq(L"sass") || eq(L"less")) {
    const size_t b = T.find(L'{');
    if (b != std::wstring::npos) return trim(T.substr(0, b));
    if (T.find(L';') != std::wstring::npos || T.find(L"/*") != std::wstring::npos || T.find(L"//") != std::wstring::npos)
      return {};
    return trim(T);
  }
  auto inSet = [](wchar_t c, bool withParen) {
    if (IsBlankChar(c) || IsAsciiLetter(c) || (c >= L'0' && c <= L'9')) return true;
    if (c == L'-' || c == L':' || c == L'_' || c == L'~') return true;
    return withParen && (c == L'.' || c == L'@' || c == L'[' || c == L']');
  };
  const size_t paren = T.find(L'(');
  if (paren != std::wstring::npos) {
    for (size_t i = 0; i < paren; ++i)
      if (!inSet(T[i], true)) return {};
    return lastWord(T.substr(0, paren));
  }
  size_t i = 0;
  while (i < T.size() && inSet(T[i], false)) ++i;
  return lastWord(T.substr(0, i));
}

const TFoldPass::TDef* TFoldPass::ChooseDefinition(int a, int& m) {
  const std::wstring& T = Text(a);
  const int R = std::max<int>(0, FLevel[static_cast<size_t>(a)]);
  m = 0;
  for (const TDef& d : S->Defs) {
    const TMarker id = Strip(d.wId);
    if (id.Text.empty()) continue;
    int p = Find(id.Text, T);
    bool ok = false;
    for (; p > 0 && !ok; p = Find(id.Text, T, p + 1)) {
      ok = true;
      if (id.Caret && !OnlyBlanksBefore(T, p - 1)) ok = false;
      if (ok && id.Tilde)
        for (int i = 0; i < p - 1; ++i) {
          const wchar_t c = T[i];
          if (!IsBlankChar(c) && !IsAsciiLetter(c) && S->AllowedWordSymbols.find(c) == std::wstring::npos) {
            ok = false;
            break;
          }
        }
      // A keyword marker ends where its word ends ("class" is not the start of "classify").
      const size_t after = static_cast<size_t>(p - 1) + id.Text.size();
      if (ok && IsWordChar(id.Text.back()) && after < T.size() && IsWordChar(T[after]) && T[after] != L'-') ok = false;
      if (ok) m = p;
    }
    if (!ok) continue;
    if (d.Level == nltSkip) return &d;
    if ((d.Level == nltNestedOnly || d.Level == nltRegion || d.Level == nltCommentRegion) && R == 0) return &d;
    if (d.Item == ceProperty) {
      if (!FClass.empty() && R == FClass.back().Level && FClass.back().Start < a && a < FClass.back().End) return &d;
      return &FNode;
    }
    if (d.Level == nltNestedOnly || d.Level == nltRegion || d.Level == nltCommentRegion) return &FNode;
    return &d;
  }
  m = 0;
  if (T.empty() || !S->ListMethod.empty()) return &FNode;
  if (Inside(FMethod, a)) return &FNode;
  if (Inside(FClass, a)) {
    if (R != FClass.back().Level) return &FNode;
  } else if (R >= 1) {
    return &FNode;
  }
  const std::wstring name = RowName(a);
  if (name.empty()) return &FNode;
  for (const std::wstring& ex : S->AutoIdExcludes)
    if (ex.size() == name.size() &&
        std::equal(ex.begin(), ex.end(), name.begin(), [](wchar_t x, wchar_t y) { return Lower(x) == Lower(y); }))
      return &FNode;
  const TDef* found = &FNode;
  for (const TDef& d : S->Defs)
    if (d.wId.empty() && (d.Item == ceFunction || d.Item == ceMethod || d.Item == ceConstructor ||
                          d.Item == ceDestructor || d.Item == ceLine))
      found = &d;
  return found;
}

bool TFoldPass::OneRowBlock(const TDef& D, int a) const {
  if (D.wEnd.empty() || D.wStart.empty() || D.wStart[0] == 0x00A8) return false;
  const std::wstring& T = Text(a);
  const size_t p = T.find(D.wStart);
  if (p == std::wstring::npos) return false;
  const size_t q = T.rfind(D.wEnd);
  if (q == std::wstring::npos || q <= p) return false;
  return IsCode(a, static_cast<int>(p)) && IsCode(a, static_cast<int>(q));
}

std::vector<std::pair<int, int>> TFoldPass::RowEvents(const TDef& D, int r) const {
  const TMarker ws = Strip(D.wStart), we = Strip(D.wEnd), wid = Strip(D.wId);
  const std::wstring& T = Text(r);
  // Markers in comments and strings do not count; every code marker of the row moves the depth.
  const std::wstring& open = ws.Text.empty() ? wid.Text : ws.Text;
  std::vector<std::pair<int, int>> events;  // (position, +1 begin / -1 end)
  for (int p = FindCode(open, T, r); p > 0; p = FindCode(open, T, r, p + static_cast<int>(open.size())))
    events.push_back({p, +1});
  if (we.Diaeresis) {
    const int q = FindLast(we.Text, T);
    if (q > 0 && (events.empty() || q > events.back().first)) events.push_back({q, -1});
  } else {
    for (int p = FindCode(we.Text, T, r); p > 0; p = FindCode(we.Text, T, r, p + static_cast<int>(we.Text.size())))
      events.push_back({p, -1});
  }
  if (we.Caret) std::erase_if(events, [&](const auto& e) { return e.second < 0 && !OnlyBlanksBefore(T, e.first - 1); });
  std::sort(events.begin(), events.end());
  return events;
}

const TFoldPass::TRegionIndex* TFoldPass::RegionIndexFor(const TDef& D) {
  auto it = FRegionIndex.find(&D);
  if (it != FRegionIndex.end()) return &it->second;
  TRegionIndex ix;
  ix.RowFirst.resize(static_cast<size_t>(N) + 1);
  for (int r = 0; r < N; ++r) {
    if (Cancelled()) return nullptr;
    Settle();
    ix.RowFirst[r] = ix.Events.size();
    // Rows of comment that start in column 1 are passed over.
    if (BeginsWithComment(r, 1)) continue;
    for (const auto& [pos, delta] : RowEvents(D, r)) ix.Events.push_back({r, pos, delta > 0});
  }
  ix.RowFirst[N] = ix.Events.size();
  ix.Match.assign(ix.Events.size(), -1);
  std::vector<size_t> open;
  for (size_t i = 0; i < ix.Events.size(); ++i) {
    if (ix.Events[i].Open) {
      open.push_back(i);
    } else if (!open.empty()) {
      ix.Match[open.back()] = static_cast<int>(i);
      open.pop_back();
    }
  }
  return &FRegionIndex.emplace(&D, std::move(ix)).first->second;
}

int TFoldPass::NextRowWith(const std::wstring& Marker, int From) {
  if (From >= N || Marker.empty()) return -1;
  auto it = FRowsWith.find(Marker);
  if (it == FRowsWith.end()) {
    std::vector<int> rows;
    for (int r = 0; r < N; ++r) {
      if (Cancelled()) return -1;
      Settle();
      if (Find(Marker, Text(r))) rows.push_back(r);
    }
    it = FRowsWith.emplace(Marker, std::move(rows)).first;
  }
  const auto at = std::lower_bound(it->second.begin(), it->second.end(), From);
  return at == it->second.end() ? -1 : *at;
}

int TFoldPass::ExplicitBlock(const TDef& D, int a, int m, bool F, int L) {
  const TMarker ws = Strip(D.wStart), we = Strip(D.wEnd);
  const bool region = D.Level == nltRegion || D.Level == nltNestedRegion || D.Level == nltCommentRegion;
  const bool indentKind = D.Level == nltRegionIndent || D.Level == nltNestedRegionIndent;
  const TMarker wid = Strip(D.wId);
  auto goOn = [&](int end) {
    if (D.Level == nltNestedRegion || D.Level == nltNestedRegionIndent || D.Level == nltCommentRegion) return a + 1;
    return std::max(end, a) + 1;
  };
  if (we.Text.empty()) {
    Mark(a, a, a, D.Item, L + 1);
    return a + 1;
  }
  int depth = 0;
  bool begun = F;
  int end = -1;
  if (region) {
    const TRegionIndex* ix = RegionIndexFor(D);
    if (!ix) return N;
    const int from = ws.Diaeresis ? a + 1 : a;
    bool found = false;
    for (size_t i = from < N ? ix->RowFirst[from] : ix->Events.size(); i < ix->Events.size(); ++i) {
      const TEvent& ev = ix->Events[i];
      if (ev.Open) {
        const int j = ix->Match[i];
        end = j < 0 ? N - 1 : ix->Events[j].Row;
        found = true;
        break;
      }
      if (ev.Row == a && ev.Pos <= m) continue;  // an end before the head's keyword closes something else
      if (!begun) return a + 1;                  // an end with nothing open: the block never began
      end = ev.Row;
      found = true;
      break;
    }
    if (!found) end = N - 1;
  }
  for (int r = ws.Diaeresis ? a + 1 : a; !region && r < N && end < 0; ++r) {
    if (Cancelled()) return N;
    Settle();
    if (r > a && BeginsWithComment(r, 1)) continue;
    const std::wstring& T = Text(r);
    // Definitions of the indent kinds: the keyword opens, the end marker closes.
    int e = we.Diaeresis ? FindLast(we.Text, T) : Find(we.Text, T);
    if (we.Diaeresis && e > 0 && e < FindLast(ws.Text, T)) e = 0;
    if (we.Caret && e > 0 && !OnlyBlanksBefore(T, e - 1)) e = 0;
    const int s = Find(wid.Text, T);
    if (r == a && e > 0 && s > 0 && e < s) {
      ++depth;
      begun = true;
    } else if (r > a && depth == 1 && e > 0 && s > 0 && e < s) {
      --depth;
    } else {
      if (s > 0) {
        ++depth;
        begun = true;
      }
      if (e > 0 && depth > 0) --depth;
    }
    const bool closes = depth == 0 && ((r == a && e > m) || (r > a && e > 0));
    if (!closes) continue;
    if (!begun) return a + 1;
    if (indentKind && Indent(r) != Indent(a)) {
      depth = 0;
      continue;
    }
    end = r;
  }
  if (end < 0) end = N - 1;
  if (we.Tilde && end > a) {
    --end;
    while (end > a && Blank(end)) --end;
  }
  Mark(a, a, end, D.Item, L + 1);
  return goOn(end);
}

int TFoldPass::FindHead(int a) const {
  int r = a;
  while (r > 0 && BeginsWithComment(r, 1) && !IsHeadOrEnd(r)) --r;
  const std::wstring& T = Text(r);
  const int p = Find(S->DefaultBegin, T);
  if (p > 0 && OnlyBlanksBefore(T, p - 1) && r > 0) {
    const int indent = Indent(r);
    for (int u = r - 1; u >= 0; --u) {
      Settle();
      if (Indent(u) == indent) {
        const TFoldMark& k = MarkOf(u);
        return (k.Head || k.End || k.EndBefore) ? r : u;
      }
    }
    return -1;
  }
  return r;
}

int TFoldPass::FindEnd(int i, int Head, const TDef& D) const {
  const TMarker we = Strip(D.wEnd);
  const TMarker ws = Strip(D.wStart);
  const std::wstring& T = Text(i);
  const int hi = Indent(Head);
  auto followsClean = [&](int pos, size_t len) {
    const size_t after = static_cast<size_t>(pos - 1) + len;
    if (after >= T.size() || !IsWordChar(T[after])) return true;
    return (!S->LineCommentA.empty() && T.compare(after, S->LineCommentA.size(), S->LineCommentA) == 0);
  };
  const int e = Find(we.Text, T), s = Find(ws.Text, T);
  if (we.Caret && e > 0 && OnlyBlanksBefore(T, e - 1) && Indent(i) == hi) return i;
  if (Indent(i) == hi && !we.Caret && s == 0 && e > 0 && followsClean(e, we.Text.size())) return i;
  if (we.Caret || (s > 0 && s <= e) || e == 0) {
    const int de = Find(S->DefaultEnd, T), db = Find(S->DefaultBegin, T);
    if (de == 0 || (db > 0 && de >= db)) {
      if (hi < Indent(i)) return i;
      // The block ends on its last row of code: blank and comment rows before the dedent
      // belong to what follows.
      int r = std::max(i - 1, 0);
      while (r > Head && (Blank(r) || BeginsWithComment(r, 0))) {
        Settle();
        --r;
      }
      return r;
    }
    if (Indent(i) == hi && followsClean(de, S->DefaultEnd.size())) return i;
  }
  return i - 1;
}

void TFoldPass::Mark(int h, int s, int e, TCEListItemType K, int V) {
  if (e < s || h < 0) return;
  if (FIn.OnlyDisplayNamedFolds && K == ceNone) return;
  if (FIn.IgnoreSmallFolds && e - s + 1 < FIn.IgnoreSmallFoldsNr) return;
  V = std::clamp(V, 0, 126);
  const TRowInfo& hr = FRows[h];
  const int id = hr.LiveHead && hr.LiveId > 0 ? hr.LiveId : NewFoldId();
  TFoldMark& head = FMarks[h];
  head.Id = id;
  head.Head = true;
  FLevel[static_cast<size_t>(h)] = static_cast<int8_t>(V);
  head.Begin = false;
  head.End = s == e;
  head.EndBefore = false;
  if (K != ceNone) head.Item = K;
  if (s < e) {
    TFoldMark& tail = FMarks[e];
    tail.Id = id;
    tail.End = true;
    tail.Begin = tail.Head = tail.EndBefore = false;
    tail.Item = head.Item;
    tail.IdList.push_back(id);
    std::fill(FLevel.begin() + s, FLevel.begin() + e + 1, static_cast<int8_t>(V));
    if (K == ceNS) FNS.push_back({h, e, V});
    if (K == ceClass) FClass.push_back({h, e, V});
    if (K == ceMethod) FMethod.push_back({h, e, V});
  } else {
    head.IdList.push_back(id);
  }
}

bool TFoldPass::Run() {
  bool haveScript = false;
  TScriptType script = scNone;
  int a = 0;
  while (a < N - 1) {
    if (Cancelled()) return false;
    Settle();
    // 1. The definitions in force at the row's start: asked again only when the language changes.
    const TScriptType st = FRows[a].StartScript;
    if (!haveScript || st != script) {
      haveScript = true;
      script = st;
      if (st == scNone || !FSyntaxFor) {
        S = &FIn.Syntax;
      } else {
        auto it = FSyntaxCache.find(st);
        if (it == FSyntaxCache.end()) it = FSyntaxCache.emplace(st, FSyntaxFor(st)).first;
        S = &it->second;
      }
    }
    if (!S->Valid) return false;
    // A continuation row holds the rest of its line: read alone, the rest of a comment or of
    // a string looks like code, and would head a block of its own.
    if (FRows[a].Wrapped) {
      ++a;
      continue;
    }
    // 2.
    FNode = TDef{L"", S->DefaultBegin, S->DefaultEnd, ceNone, nltNone};
    // 3. and 4.
    bool found = false;
    const int after = CommentBlock(a, std::max(1, FLevel[static_cast<size_t>(a)] + 1), found);
    if (found) {
      a = after;
      continue;
    }
    if (BeginsWithComment(a, 0)) {
      ++a;
      continue;
    }
    // 5.
    for (auto* stack : {&FMethod, &FClass, &FNS})
      if (!stack->empty() && !(stack->back().Start < a && a < stack->back().End)) stack->pop_back();
    // 6.
    if (MarkOf(a).End) {
      ++a;
      continue;
    }
    // 7. A closed fold keeps its live marks: its head is not analysed.
    if (FRows[a].Closed) {
      ++a;
      while (a < N && !FRows[a].Enabled) ++a;
      if (a >= N - 1) break;
    }
    // 8.
    int L = FLevel[static_cast<size_t>(a)] + 1;
    if (L < 1) L = 1;
    if (L > 126) L = 126;
    // 9.
    int next = a + 1;
    while (next < N && (Blank(next) || BeginsWithComment(next, 1))) ++next;
    if (next >= N) {
      ++a;
      continue;
    }
    // 10.
    int m = 0;
    const TDef* D = ChooseDefinition(a, m);
    // 11.
    if (D->Level == nltSkip) {
      ++a;
      continue;
    }
    // 12.
    if (D->Item != ceNone && D->Level > nltNestedOnly) {
      a = std::max(a + 1, ExplicitBlock(*D, a, m, D->Level == nltRegion || D->Level == nltCommentRegion, L));
      continue;
    }
    // 13.
    if (D->Item != ceNone && OneRowBlock(*D, a)) {
      Mark(a, a, a, D->Item, L);
      ++a;
      continue;
    }
    if (D->Level == nltNestedOnly) {
      ++a;
      continue;
    }
    // 14a.
    const int I = S->FoldOnIndention ? Indent(a) : 0;
    const int J = S->FoldOnIndention ? Indent(next) : 0;
    if ((I < 0 || I >= J) && D->Item == ceNone) {
      ++a;
      continue;
    }
    // 14b.
    int head = a;
    if (D->Item == ceNone) {
      if (FRows[a].Wrapped || FRows[a + 1].Wrapped) {
        ++a;
        continue;
      }
      head = FindHead(a);
      if (head < 0) {
        ++a;
        continue;
      }
    }
    // 14c. The row after which the end is looked for.
    int b = a;
    const TMarker ws = Strip(D->wStart);
    if (D->Item != ceNone && !ws.Text.empty()) {
      for (int r = a; r < N && r <= a + 10; ++r) {
        if (Blank(r) && D->wId.empty()) break;
        const int p = ws.Diaeresis ? FindLast(ws.Text, Text(r)) : Find(ws.Text, Text(r));
        if (p > 0) {
          // On a later row the begin marker must open it ("{" of its own under a head): the
          // brace at the end of the next declaration ("int f() {" under "int n;") is that
          // declaration's own, not this row's.
          if (Indent(r) == Indent(a) && !BeginsWithComment(r, 0) && (r == a || OnlyBlanksBefore(Text(r), p - 1))) b = r;
          break;
        }
      }
    }
    // 14e.
    const int ref = S->FoldOnIndention ? I : std::max(Indent(head), 0);
    int end = -1;
    int i = b + 1;
    for (; i < N; ++i) {
      if (Cancelled()) return false;
      Settle();
      const bool last = i == N - 1;
      if (!last && (BeginsWithComment(i, 0) || Blank(i))) continue;
      if (FRows[i].Wrapped && !last) continue;
      if ((Indent(i) >= 0 && Indent(i) <= ref) || last) {
        end = FindEnd(i, head, *D);
        break;
      }
    }
    if (end < 0) {
      a = b + 1;
      continue;
    }
    if (!D->wEnd.empty() && end == b) {
      // No block. A row without a begin marker of its own (a declaration) must not take the
      // row after it along: that one is looked at next.
      a = b == a ? a + 1 : b + 2;
      continue;
    }
    Mark(head, a, end, D->Item, L);
    a = b + 1;
  }
  return !Cancelled();
}

}  // namespace

TFoldResult CheckFolding(TMemoWorkerLink& Link, const TFoldInputs& Inputs, const TCancelled& Cancelled,
                         const TFoldSyntaxProvider& SyntaxFor) {
  TFoldResult result;
  if (!Inputs.Syntax.Valid) return result;
  // A named function object: the pass keeps a reference to it for as long as it runs.
  const TCancelled stop = [&] { return !Link.IsAlive() || Link.GetHalted() || (Cancelled && Cancelled()); };
  if (!Link.BeginJob()) return result;
  try {
    TQvMemoStrings* lines = Link.GetLines();
    int n = 0;
    {
      TMonitorGuard guard(lines->GetLock());
      n = lines->GetCount();
      result.Stamp.Take(*lines);
    }
    // The rows are read as the pass reaches them, inside the job, so that the editor cannot
    // finish closing while the pass reads; the stamp makes every read fail once the rows change.
    TFoldRows rows(Link, result.Stamp, n, Inputs.TabSize);
    TFoldPass pass(Inputs, rows, stop, SyntaxFor);
    if (pass.Run() && !rows.Failed()) {
      result.Marks = pass.TakeMarks();  // reads the levels: before they are taken
      result.Levels = std::move(pass.Levels());
      result.Complete = true;
    }
  } catch (...) {
    Link.EndJob();
    throw;
  }
  Link.EndJob();
  return result;
}

std::vector<int> FoldSliceBounds(const TFoldResult& Result, size_t MarksPerSlice) {
  std::vector<int> bounds{0};
  const size_t step = std::max<size_t>(MarksPerSlice, 1);
  for (size_t k = step; k < Result.Marks.size(); k += step)
    if (Result.Marks[k].first > bounds.back()) bounds.push_back(Result.Marks[k].first);
  bounds.push_back(INT_MAX);
  return bounds;
}

bool RunFoldJob(const std::shared_ptr<TMemoWorkerLink>& Link, const TCancelled& Cancelled) {
  if (!Link) return false;
  TFoldInputs in;
  bool ready = false;
  TThread::Synchronize(nullptr, [&] {
    Link->Call([&](TQvCustomMemo& m) {
      in = GatherFoldInputs(m);
      ready = true;
    });
  });
  if (!ready || !in.Syntax.Valid) return false;  // no syntax, nothing to fold
  auto result = std::make_shared<TFoldResult>(CheckFolding(*Link, in, Cancelled, EditorFoldSyntax(*Link)));
  if (!result->Complete) {
    // Cut short (halted, cancelled, the editor closing): the request the pass took stands again.
    Link->State().UpdateFolding = true;
    return false;
  }
  // Handed over in slices, each a queued call of its own, and the next one queued only once the
  // one before has run: the window's message loop takes its turn between them (it runs every
  // call waiting at once). A slice that finds the rows changed asks for a new pass and ends it.
  const std::vector<int> bounds = FoldSliceBounds(*result, kFoldSliceMarks);
  auto dropped = std::make_shared<std::atomic<bool>>(false);
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const int from = bounds[i], to = bounds[i + 1];
    const bool last = i + 2 == bounds.size();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    TThread::Queue(nullptr, [Link, result, dropped, ran, from, to, last] {
      Link->Call([&](TQvCustomMemo& m) {
        if (!*dropped && !ApplyFoldSlice(m, *result, from, to, last)) *dropped = true;
      });
      *ran = true;
    });
    if (last) break;
    while (!*ran) {
      if ((Cancelled && Cancelled()) || !Link->IsAlive()) {
        // The worker ends or the editor closes before the folds are all handed over.
        *dropped = true;
        Link->State().UpdateFolding = true;
        return false;
      }
      Sleep(1);
    }
    if (*dropped) return false;
  }
  return true;
}

bool ApplyFoldData(TQvCustomMemo& Memo, const TFoldResult& Result) {
  return ApplyFoldSlice(Memo, Result, 0, INT_MAX, true);
}

bool ApplyFoldSlice(TQvCustomMemo& Memo, const TFoldResult& Result, int From, int To, bool Last) {
  TQvMemoStrings* lines = Memo.GetLines();
  if (!lines) return false;
  if (!Result.Complete) {
    // A pass cut short leaves the folds to the next one.
    Memo.SetUpdateFolding(true);
    return false;
  }
  if (!Result.Stamp.StillHolds(*lines) || Result.Levels.size() != static_cast<size_t>(lines->GetCount())) {
    // The rows changed under the pass: its marks would land on the wrong rows. Ask again.
    Memo.SetUpdateFolding(true);
    return false;
  }
  {
    TMonitorGuard guard(lines->GetLock());
    // A row without an attribute of its own has no fold marks, live or temporary: one that
    // gets none either keeps going without one (an attribute for every row of a large file
    // would cost several times its text). Only the rows with an attribute and the rows the pass
    // marked are visited, not every row of the document. Each row's marks go live at once
    // (as UpdateFoldData would copy them), so that a slice leaves its rows complete.
    auto write = [&](int r, TAttribute* a, const TFoldMark* k) {
      static const TFoldMark none;
      if (!k) k = &none;
      Memo.ClearTempLineAttribute(r, a);
      a->SetTempNodeHead(k->Head);
      a->SetTempNodeEnd(k->End);
      a->SetTempNodeBegin(k->Begin);
      a->SetTempNodeComment(k->Comment);
      a->SetTempNodeEndBefore(k->EndBefore);
      a->TempNodeLevel = Result.Levels[static_cast<size_t>(r)];
      a->TempNodeTopIdNr = k->Id;
      a->ceTempListItem = k->Item;
      a->TempNodeTopIdNrList.assign(k->IdList.begin(), k->IdList.end());
      if (!a->GetHidden() && !a->GetNodeClosed() && !a->GetRgn_Closed()) Memo.CopyTempToLineAttribute(r);
    };
    const auto first = std::lower_bound(Result.Marks.begin(), Result.Marks.end(), From,
                                        [](const auto& m, int row) { return m.first < row; });
    auto next = first;
    lines->ForEachOwnAttribute(
        [&](int Row, TAttribute& A) {
          if (Row >= To) return;
          while (next != Result.Marks.end() && next->first < Row) ++next;
          write(Row, &A, next != Result.Marks.end() && next->first == Row ? &next->second : nullptr);
        },
        From);
    for (auto it = first; it != Result.Marks.end() && it->first < To; ++it)
      if (!lines->PeekLineAttribute(it->first)) write(it->first, Memo.GetLineAttributes(it->first), &it->second);
  }
  if (!Last) return true;
  // The request was taken when the pass started (GatherFoldInputs); one made since stays.
  // New folds may put the caret in another block: the caret-context job looks again.
  Memo.SetOldFoldLine(-1);
  Memo.UpdateFoldData(true);
  if (Memo.GetDoThreadInvalidate() || Memo.GetShowIndentLines()) Memo.Invalidate();
  Memo.SetDoThreadInvalidate(false);
  return true;
}

}  // namespace analysis
