#include "analysis/CaretJobs.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/syntax/QvMemoWorker.h"
#include "platform/SyncObjs.h"
#include "platform/Thread.h"

namespace analysis {

TCaretInputs GatherCaretInputs(TQvCustomMemo& Memo, bool ForBraces) {
  TCaretInputs in;
  in.CurX = Memo.GetCurX();
  in.CurY = Memo.GetCurY();
  in.HasSelection = Memo.HasSelection();
  in.HighlightFoldBlock = Memo.GetHighlightFoldBlock();
  in.HighlightCurrentNode = Memo.GetHighlightCurrentNode();
  in.AllowNodes = Memo.GetAllowNodes();
  in.HasStyles = Memo.GetSyntaxStyles() != nullptr;
  in.CursorMoved = Memo.GetHasCursorMoved();
  if (ForBraces) Memo.SetHasCursorMoved(false);
  in.OldFoldLine = Memo.GetOldFoldLine();
  return in;
}

std::wstring IdentifierAt(const std::wstring& S, int X) {
  auto isId = [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
  };
  const int n = static_cast<int>(S.size());
  if (X < 0 || X > n) return {};
  int a = X, b = X;
  while (a > 0 && isId(S[a - 1])) --a;
  while (b < n && isId(S[b])) ++b;
  return S.substr(a, b - a);
}

namespace {

// The fields of a row the caret jobs read. A job reads each row on its own into one of these and
// keeps no row once it has moved past it: a job that walks from the end of a huge document to its
// top must not hold a copy of the document.
struct TRowData {
  std::wstring Text;
  bool Hidden = false;
  bool NodeHead = false, NodeEnd = false, SelNodeHead = false, SelNodeEnd = false, RgnBegin = false, RgnEnd = false;
  int NodeTopIdNr = 0, SelNodeTopIdNr = 0;
  std::vector<int> IdList;
  TCEListItemType Item = ceNone;
  std::array<std::wstring, 3> Braces;  // round, curly, square, as the tokenizer met them
  std::vector<TLineStyle> States;
};

// What of a row a read copies: its fold flags always; its brackets, its text and states only
// when asked (most rows a walk passes are decided by their flags or their brackets alone).
enum TRowPart : unsigned { rpFlags = 0, rpBraces = 1, rpText = 2 };

// Reads rows inside a job. The stamp is the store's change count when the job began; a read
// that finds the store changed since fails, so that everything a result was made of belongs to
// that one count, and the GUI half needs only compare the count to know the rows still hold.
class TRowReader {
 public:
  TRowReader(TQvCustomMemo& Memo, TQvMemoStrings& Lines, TRowStamp& Stamp) : FMemo(Memo), FLines(Lines) {
    TMonitorGuard guard(FLines.GetLock());
    FCount = FLines.GetCount();
    FChange = FLines.GetChangeCount();
    Stamp.SetCount(FCount);
    Stamp.SetChangeCount(FChange);
  }
  int Count() const { return FCount; }
  // False when the row is gone or the rows changed since the job began (the document shrank or
  // was edited under the job).
  bool Read(int r, unsigned Parts, TRowData& d) {
    TMonitorGuard guard(FLines.GetLock());
    if (r < 0 || r >= FLines.GetCount() || FLines.GetCount() != FCount || FLines.GetChangeCount() != FChange)
      return false;
    const TAttribute& a = FLines.ReadLineAttribute(r);
    d.Hidden = a.GetHidden();
    d.NodeHead = a.GetNodeHead();
    d.NodeEnd = a.GetNodeEnd();
    d.SelNodeHead = a.GetSelNodeHead();
    d.SelNodeEnd = a.GetSelNodeEnd();
    d.RgnBegin = a.GetRgn_Begin();
    d.RgnEnd = a.GetRgn_End();
    d.NodeTopIdNr = a.NodeTopIdNr;
    d.SelNodeTopIdNr = a.SelNodeTopIdNr;
    d.IdList.assign(a.NodeTopIdNrList.begin(), a.NodeTopIdNrList.end());
    d.Item = a.ceListItem;
    if (Parts & rpBraces) {
      // A row without an attribute of its own keeps its brackets in the row table.
      std::wstring braces[3];
      FMemo.GetRowBracesLocked(r, braces);
      d.Braces = {std::move(braces[0]), std::move(braces[1]), std::move(braces[2])};
    }
    if (Parts & rpText) {
      d.Text = FLines.GetLineStringFromThread(r);
      const TStyle st = FMemo.GetLineStyleLocked(r);
      d.States.assign(st.LineStyleList.begin(), st.LineStyleList.end());
    }
    return true;
  }

 private:
  TQvCustomMemo& FMemo;
  TQvMemoStrings& FLines;
  int FCount = 0;
  uint64_t FChange = 0;
};

// The row ends a fold carrying Id (a row may end several: its list holds every id).
bool EndsWithId(const TRowData& d, int Id) {
  if (!(d.NodeEnd || d.RgnEnd || d.SelNodeEnd)) return false;
  if (!d.SelNodeEnd && !d.IdList.empty())
    return std::find(d.IdList.begin(), d.IdList.end(), Id) != d.IdList.end();
  return Id == d.NodeTopIdNr || Id == d.SelNodeTopIdNr;
}

// Runs a job between BeginJob and EndJob; false when the job could not begin.
template <class Fn>
bool InJob(TMemoWorkerLink& Link, Fn&& Body) {
  if (!Link.BeginJob()) return false;
  try {
    Body();
  } catch (...) {
    Link.EndJob();
    throw;
  }
  Link.EndJob();
  return true;
}

}  // namespace

// ---- The fold block around the caret ----------------------------------------------------------------

TFoldRangeResult CheckFoldRange(TMemoWorkerLink& Link, const TCaretInputs& In, const TCancelled& Cancelled) {
  TFoldRangeResult result;
  if (!(In.HighlightFoldBlock || In.HighlightCurrentNode) || !In.AllowNodes) return result;
  auto stop = [&] { return !Link.IsAlive() || Link.GetHalted() || (Cancelled && Cancelled()); };
  if (In.TextDiffMode) {
    result.Ran = true;
    return result;
  }
  const int y = In.CurY;
  if (y == In.OldFoldLine) return result;
  InJob(Link, [&] {
    TRowReader rows(*Link.GetMemo(), *Link.GetLines(), result.Stamp);
    if (y < 0 || y >= rows.Count()) return;
    // Going up from the caret row, a head is the innermost block around the caret unless its
    // end lies between it and the caret: the ids of the ends passed on the way up are such
    // blocks. Ends at or below the caret row are read downwards once, as far as needed.
    std::unordered_set<int> closedAbove;
    std::unordered_map<int, int> endBelow;  // id -> first end row at or below the caret
    int scannedDown = y - 1;
    auto endOf = [&](int id) -> int {
      auto it = endBelow.find(id);
      if (it != endBelow.end()) return it->second;
      TRowData d;
      while (scannedDown + 1 < rows.Count() && !stop()) {
        if (!rows.Read(++scannedDown, rpFlags, d)) return -1;
        if (d.NodeEnd || d.RgnEnd || d.SelNodeEnd) {
          std::vector<int> ids = d.IdList;
          if (d.SelNodeEnd || ids.empty()) ids = {d.NodeTopIdNr, d.SelNodeTopIdNr};
          for (int i : ids) endBelow.emplace(i, scannedDown);
          if (EndsWithId(d, id)) return scannedDown;
        }
      }
      return -1;
    };
    TRowData row;
    const TRowData* d = &row;
    for (int r = y; r >= 0; --r) {
      if (stop()) return;
      if (!rows.Read(r, rpFlags, row)) return;
      const bool kindHead = (d->NodeHead != d->NodeEnd || d->SelNodeHead != d->SelNodeEnd || d->RgnBegin != d->RgnEnd) &&
                            (d->NodeHead || d->SelNodeHead || d->RgnBegin);
      if (!d->Hidden && kindHead) {
        const int id = d->SelNodeHead ? d->SelNodeTopIdNr : d->NodeTopIdNr;
        if (id >= 0 && !closedAbove.count(id)) {
          const int end = endOf(id);
          if (end >= y) {
            result.Start = r;
            result.End = end;
            break;
          }
        }
      }
      if (r < y && (d->NodeEnd || d->RgnEnd || d->SelNodeEnd)) {
        if (!d->SelNodeEnd && !d->IdList.empty())
          closedAbove.insert(d->IdList.begin(), d->IdList.end());
        else {
          closedAbove.insert(d->NodeTopIdNr);
          closedAbove.insert(d->SelNodeTopIdNr);
        }
      }
    }
    result.Row = y;
    result.Ran = !stop();
  });
  return result;
}

bool ApplyFoldRange(TQvCustomMemo& Memo, const TFoldRangeResult& Result) {
  TQvMemoStrings* lines = Memo.GetLines();
  if (!Result.Ran || !lines) return false;
  int start = Result.Start, end = Result.End;
  if (Result.Row < 0) {
    // Text-diff mode: no block, and the next caret row is looked at afresh.
    Memo.SetOldFoldLine(-1);
    start = end = -1;
  } else {
    if (!Result.Stamp.StillHolds(*lines)) return false;
    Memo.SetOldFoldLine(Result.Row);
  }
  if (start == Memo.GetCurFoldStart() && end == Memo.GetCurFoldEnd()) return false;
  Memo.SetCurFoldStart(start);
  Memo.SetCurFoldEnd(end);
  Memo.InvalidateNodes(false, -1, -1);
  Memo.Invalidate();
  Memo.InvalidateCounter = 0;
  return true;
}

// ---- The enclosing bracket pair ----------------------------------------------------------------------

namespace {

constexpr wchar_t kOpen[] = {L'(', L'{', L'['};
constexpr wchar_t kClose[] = {L')', L'}', L']'};
int KindOf(wchar_t c, int& Delta) {
  for (int k = 0; k < 3; ++k) {
    if (c == kOpen[k]) {
      Delta = -1;
      return k;
    }
    if (c == kClose[k]) {
      Delta = 1;
      return k;
    }
  }
  return -1;
}

// The stored state at column X (from 0) of a row is code.
bool IsCode(const TRowData& d, int X) {
  TLineStyle st;
  for (const TLineStyle& e : d.States) {
    if (e.cx > X) break;
    st = e;
  }
  return !(st.inComment || st.inLineComment || st.inString || st.inBlockEx);
}

}  // namespace

TBraceResult CheckMatchingBraces(TMemoWorkerLink& Link, const TCaretInputs& In, TCaretJobState& State,
                                 const TCancelled& Cancelled) {
  TBraceResult result;
  if (State.ForgetBraces.exchange(false)) State.LeftX = State.LeftY = State.RightX = State.RightY = -2;
  if (!In.CursorMoved) return result;
  auto stop = [&] { return !Link.IsAlive() || Link.GetHalted() || (Cancelled && Cancelled()); };
  bool finished = false;
  int lx = -1, ly = -1, rx = -1, ry = -1;
  InJob(Link, [&] {
    TRowReader rows(*Link.GetMemo(), *Link.GetLines(), result.Stamp);
    const int y = In.CurY;
    TRowData caretRow, row;
    const TRowData* caret = &caretRow;
    if (!rows.Read(y, rpText, caretRow)) {
      finished = !stop();
      return;
    }
    const std::wstring& s = caret->Text;
    const int n = static_cast<int>(s.size());
    const int cx = std::clamp(In.CurX, 0, n);
    int delta = 0;
    const wchar_t right = cx < n ? s[cx] : 0, left = cx > 0 ? s[cx - 1] : 0;
    int back, fwd;  // 0-based columns where the scans start
    if (right && KindOf(right, delta) >= 0 && delta < 0) {
      back = cx;
      fwd = cx + 1;
    } else if (right && KindOf(right, delta) >= 0) {
      back = cx - 1;
      fwd = cx;
    } else if (left && KindOf(left, delta) >= 0 && delta > 0) {
      back = cx - 2;
      fwd = cx - 1;
    } else {
      back = cx - 1;
      fwd = cx;
    }
    // Backward: the first bracket kind whose counter falls below zero opens the pair.
    std::array<int, 3> counter{0, 0, 0};
    int kind = -1, ox = -1, oy = -1;
    auto scanRowBack = [&](const TRowData& d, int from, int row) {
      for (int x = std::min(from, static_cast<int>(d.Text.size()) - 1); x >= 0; --x) {
        int dl = 0;
        const int k = KindOf(d.Text[x], dl);
        if (k < 0 || !IsCode(d, x)) continue;
        if ((counter[k] += dl) < 0) {
          kind = k;
          ox = x;
          oy = row;
          return true;
        }
      }
      return false;
    };
    if (!scanRowBack(*caret, back, y)) {
      const TRowData* d = &row;
      for (int r = y - 1; r >= 0 && kind < 0; --r) {
        if (stop()) return;
        // Without a syntax no tokenizer counted the rows' brackets: their text is read.
        const bool counted = r > 0 && In.HasStyles;
        if (!rows.Read(r, counted ? rpBraces : rpText, row)) return;
        if (counted) {
          // The row's brackets in code, kept by the tokenizer, pass it in one step unless the
          // pair opens on it.
          std::array<int, 3> c = counter;
          bool falls = false;
          for (int k = 0; k < 3 && !falls; ++k)
            for (auto it = d->Braces[k].rbegin(); it != d->Braces[k].rend() && !falls; ++it) {
              int dl = 0;
              if (KindOf(*it, dl) == k && (c[k] += dl) < 0) falls = true;
            }
          if (!falls) {
            counter = c;
            continue;
          }
          if (!rows.Read(r, rpText, row)) return;
        }
        scanRowBack(*d, static_cast<int>(d->Text.size()) - 1, r);
      }
    }
    if (kind >= 0) {
      // Forward: the closing bracket of that kind that brings its counter to zero.
      int count = 1;
      auto scanRowFwd = [&](const TRowData& d, int from, int row) {
        for (int x = std::max(from, 0); x < static_cast<int>(d.Text.size()); ++x) {
          int dl = 0;
          if (KindOf(d.Text[x], dl) != kind || !IsCode(d, x)) continue;
          if ((count -= dl) == 0) {
            rx = x + 1;
            ry = row;
            return true;
          }
        }
        return false;
      };
      if (!scanRowFwd(*caret, fwd, y)) {
        for (int r = y + 1; r < rows.Count(); ++r) {
          if (stop()) return;
          if (!In.HasStyles) {
            if (!rows.Read(r, rpText, row)) return;
            if (scanRowFwd(row, 0, r)) break;
            continue;
          }
          if (!rows.Read(r, rpBraces, row)) return;
          int c = count;
          bool reaches = false;
          for (wchar_t ch : row.Braces[kind]) {
            int dl = 0;
            if (KindOf(ch, dl) == kind && (c -= dl) == 0) {
              reaches = true;
              break;
            }
          }
          if (!reaches) {
            count = c;
            continue;
          }
          if (!rows.Read(r, rpText, row)) return;
          if (scanRowFwd(row, 0, r)) break;
        }
      }
      if (ry >= 0) {
        lx = ox + 1;
        ly = oy;
      } else {
        rx = -1;
      }
    }
    finished = !stop();
  });
  if (!finished) {
    // The caret's move is not answered yet: the next run must look again.
    result.Retry = true;
    return result;
  }
  if (lx == State.LeftX && ly == State.LeftY && rx == State.RightX && ry == State.RightY) return result;
  State.LeftX = lx;
  State.LeftY = ly;
  State.RightX = rx;
  State.RightY = ry;
  result.Ran = true;
  result.LeftX = lx;
  result.LeftY = ly;
  result.RightX = rx;
  result.RightY = ry;
  return result;
}

bool ApplyMatchingBraces(TQvCustomMemo& Memo, const TBraceResult& Result, TCaretJobState& State) {
  TQvMemoStrings* lines = Memo.GetLines();
  if (!Result.Ran || !lines) return false;
  // The editor lights only a bracket beside the caret now (the worker learns of a switch at its
  // next look at the editor's options): the pair is not handed over, and the next one will be.
  if (!Memo.GetHighlightBracesWhenInside() || !Memo.GetHighlightBraces()) {
    State.ForgetBraces = true;
    return false;
  }
  if (!Result.Stamp.StillHolds(*lines)) {
    State.ForgetBraces = true;
    Memo.SetHasCursorMoved(true);
    return false;
  }
  Memo.UpdateBraceLines(Result.LeftX, Result.LeftY, Result.RightX, Result.RightY);
  return true;
}

// ---- The word under the caret and its method ---------------------------------------------------------

TWordResult CheckMatchingWord(TMemoWorkerLink& Link, const TCaretInputs& In, TCaretJobState& State,
                              const TCancelled& Cancelled) {
  TWordResult result;
  if (!In.HasStyles) return result;
  if (State.ForgetWord.exchange(false)) {
    State.Word = L"\x1";  // matches no word: the next result is handed over
    State.WordRow = State.WordFirst = State.WordLast = -1;
  }
  auto stop = [&] { return !Link.IsAlive() || Link.GetHalted() || (Cancelled && Cancelled()); };
  std::wstring word;
  int first = -1, last = -1;
  bool finished = false;
  InJob(Link, [&] {
    TRowReader rows(*Link.GetMemo(), *Link.GetLines(), result.Stamp);
    const int y = In.CurY;
    TRowData row;
    const bool haveCaret = rows.Read(y, rpText, row);
    if (!In.HasSelection && haveCaret) word = IdentifierAt(row.Text, In.CurX);
    // The same word in the same method: nothing new to show.
    if (word == State.Word && (y == State.WordRow || (State.WordFirst >= 0 && State.WordFirst <= y && y <= State.WordLast)))
      return;
    if (word.empty()) {
      finished = true;
      return;
    }
    // The nearest function-like head above the caret; its end must lie at or below the caret.
    int head = -1, id = 0;
    for (int r = y; r >= 0; --r) {
      if (stop()) return;
      if (!rows.Read(r, rpFlags, row)) return;
      if (row.NodeHead && row.NodeTopIdNr > 0 &&
          (row.Item == ceStruct || row.Item == ceFunction || row.Item == ceMethod || row.Item == ceConstructor ||
           row.Item == ceDestructor || row.Item == ceProperty)) {
        head = r;
        id = row.NodeTopIdNr;
        break;
      }
    }
    if (head >= 0) {
      int end = -1;
      for (int r = head + 1; r < rows.Count(); ++r) {
        if (stop()) return;
        if (!rows.Read(r, rpFlags, row)) return;
        if (row.NodeEnd && EndsWithId(row, id)) {
          end = r;
          break;
        }
      }
      if (end < 0) {
        // A head without an end: nothing is handed over.
        finished = false;
        State.Word = word;
        State.WordRow = y;
        State.WordFirst = State.WordLast = -1;
        return;
      }
      if (head <= y && y <= end) {
        first = head;
        last = end;
      }
    }
    finished = !stop();
  });
  if (!finished) return result;
  const bool wasEmpty = State.Word.empty();
  const std::wstring shown = first >= 0 ? word : std::wstring();
  State.Word = word;
  State.WordRow = In.CurY;
  State.WordFirst = first;
  State.WordLast = last;
  // A reset is handed over only when something was shown before.
  if (shown.empty() && wasEmpty) return result;
  result.Ran = true;
  result.Word = shown;
  result.First = first;
  result.Last = last;
  return result;
}

bool ApplyMatchingWord(TQvCustomMemo& Memo, const TWordResult& Result, TCaretJobState& State) {
  TQvMemoStrings* lines = Memo.GetLines();
  if (!Result.Ran || !lines) return false;
  if (!Result.Stamp.StillHolds(*lines)) {
    State.ForgetWord = true;
    return false;
  }
  Memo.UpdateMatchingWordsInMethod(Result.Word, Result.First, Result.Last);
  return true;
}

// ---- The jobs on the worker thread -------------------------------------------------------------------

namespace {

// The caret inputs from the GUI thread; false when the editor has gone.
bool Inputs(const std::shared_ptr<TMemoWorkerLink>& Link, TCaretInputs& In, bool ForBraces = false) {
  bool ready = false;
  TThread::Synchronize(nullptr, [&] {
    Link->Call([&](TQvCustomMemo& m) {
      In = GatherCaretInputs(m, ForBraces);
      ready = true;
    });
  });
  return ready;
}

}  // namespace

bool RunCurrentNodeJob(const std::shared_ptr<TMemoWorkerLink>& Link, const TCancelled& Cancelled) {
  TCaretInputs in;
  if (!Link || !Inputs(Link, in)) return false;
  auto result = std::make_shared<TFoldRangeResult>(CheckFoldRange(*Link, in, Cancelled));
  if (!result->Ran) return false;
  TThread::Queue(nullptr, [Link, result] { Link->Call([&](TQvCustomMemo& m) { ApplyFoldRange(m, *result); }); });
  return true;
}

bool RunMatchingBracesJob(const std::shared_ptr<TMemoWorkerLink>& Link, const std::shared_ptr<TCaretJobState>& State,
                          const TCancelled& Cancelled) {
  TCaretInputs in;
  if (!Link || !State || !Inputs(Link, in, true)) return false;
  auto result = std::make_shared<TBraceResult>(CheckMatchingBraces(*Link, in, *State, Cancelled));
  if (result->Retry)
    TThread::Queue(nullptr, [Link] { Link->Call([](TQvCustomMemo& m) { m.SetHasCursorMoved(true); }); });
  if (!result->Ran) return false;
  TThread::Queue(nullptr, [Link, State, result] {
    Link->Call([&](TQvCustomMemo& m) { ApplyMatchingBraces(m, *result, *State); });
  });
  return true;
}

bool RunMatchingWordJob(const std::shared_ptr<TMemoWorkerLink>& Link, const std::shared_ptr<TCaretJobState>& State,
                        const TCancelled& Cancelled) {
  TCaretInputs in;
  if (!Link || !State || !Inputs(Link, in)) return false;
  auto result = std::make_shared<TWordResult>(CheckMatchingWord(*Link, in, *State, Cancelled));
  if (!result->Ran) return false;
  TThread::Queue(nullptr, [Link, State, result] {
    Link->Call([&](TQvCustomMemo& m) { ApplyMatchingWord(m, *result, *State); });
  });
  return true;
}

}  // namespace analysis
