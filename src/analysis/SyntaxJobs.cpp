#include "analysis/SyntaxJobs.h"

#include <algorithm>
#include <climits>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRowStates.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Win.h"

namespace {

// Rows tokenized between two stores. Small enough that a batch dropped after an edit costs
// little, large enough that the lock is taken rarely.
constexpr int kBatchRows = 500;
// Documents above this many rows give the GUI thread a breath after every batch.
constexpr int kYieldAboveRows = 5000;

// Holds the link's job for a scope.
class TJob {
 public:
  explicit TJob(TMemoWorkerLink& Link) : FLink(Link), FOn(Link.BeginJob()) {}
  ~TJob() {
    if (FOn) FLink.EndJob();
  }
  TJob(const TJob&) = delete;
  TJob& operator=(const TJob&) = delete;
  explicit operator bool() const { return FOn; }

 private:
  TMemoWorkerLink& FLink;
  bool FOn;
};

bool HasSyntax(TQvCustomMemo& M) {
  const TQvCustomMemoStyles* s = M.GetSyntaxStylesThread();
  return s && !s->GetSyntaxName().empty();
}

// The stored state at the end of Row (the neutral state above row 0). Under the lock.
TStyle StoredState(TQvCustomMemo& M, TQvMemoStrings& Lines, int Row) {
  TStyle s;
  if (Row < 0) {
    M.ClearStyle(s, true);
    return s;
  }
  s = M.GetLineStyleLocked(Row);
  s.SetValue(0, false);
  return s;
}

}  // namespace

TSyntaxPassResult CheckSyntax(TMemoWorkerLink& Link, const TJobSnapshot& /*Snapshot*/, const TJobCancel& Cancelled,
                              const TSyntaxPassPause& Pause) {
  TSyntaxPassResult result;
  TMemoWorkerState& shared = Link.State();
  TJob job(Link);
  if (!job) return result;
  auto stop = [&] { return (Cancelled && Cancelled()) || Link.GetHalted() || !Link.IsAlive(); };
  TQvCustomMemo& m = *Link.GetMemo();
  TQvMemoStrings& lines = *Link.GetLines();
  if (!HasSyntax(m)) {
    // Plain text has no states: the pass is done at once.
    shared.UpdateSyntax = false;
    shared.UpdateFolding = false;
    result.Completed = true;
    return result;
  }

  // A request made while the pass runs (an edit cleared stored states) must run it again.
  shared.UpdateSyntax = false;
  uint64_t count = 0;
  int rows = 0;
  int row = 0;
  {
    TMonitorGuard guard(lines.GetLock());
    lines.TakeFirstChangedRow();
    count = lines.GetChangeCount();
    rows = lines.GetCount();
  }
  // Rows whose states are still cached need no work: an edit clears the states from its row
  // down. The pass starts at the first row without one.
  for (bool found = false; !found && row < rows;) {
    if (stop()) {
      shared.UpdateSyntax = true;
      return result;
    }
    TMonitorGuard guard(lines.GetLock());
    const int to = std::min(lines.GetCount(), row + 20000);
    for (; row < to; ++row)
      if (!m.GetLineStyleLocked(row).GetValue(0)) {
        found = true;
        break;
      }
  }
  TStyle state;
  {
    TMonitorGuard guard(lines.GetLock());
    state = StoredState(m, lines, row - 1);
  }
  std::vector<TStyle> batch;
  batch.reserve(kBatchRows);
  for (;;) {
    const int first = row;
    batch.clear();
    while (row < rows && static_cast<int>(batch.size()) < kBatchRows) {
      if (stop()) break;
      m.GetUpLineStyleFromThread(row, 0, -1, state, false, false, true, false);
      batch.push_back(state);
      ++row;
    }
    if (stop()) {
      shared.UpdateSyntax = true;
      return result;
    }
    if (Pause) Pause(first, static_cast<int>(batch.size()));
    {
      TMonitorGuard guard(lines.GetLock());
      int keep = static_cast<int>(batch.size());
      int resume = row;
      if (lines.GetChangeCount() != count) {
        // Rows changed since this batch was read: what lies at and below the first changed row
        // was computed from old text (or from old states above it) and is dropped; the pass
        // goes on from there with the state stored just above it.
        const int changed = lines.TakeFirstChangedRow();
        count = lines.GetChangeCount();
        rows = lines.GetCount();
        keep = std::clamp(changed - first, 0, keep);
        resume = std::min(changed, first + keep);
        ++result.Restarts;
      }
      bool converged = false;
      for (int i = 0; i < keep; ++i) {
        m.SetLineStyleFromThread(first + i, batch[static_cast<size_t>(i)]);
        const int next = TRowStates::ConvergedNextInvalid();
        if (resume == row && next >= 0) {
          // The state came out as it was before an edit of one row: the rows below are valid
          // again, and the pass goes on at the next row that still needs it, or ends.
          resume = row = std::min(next, rows);
          converged = true;
          break;
        }
      }
      if (resume != row) {
        row = std::max(resume, 0);
        state = StoredState(m, lines, row - 1);
      } else if (converged && row < rows) {
        state = StoredState(m, lines, row - 1);
      } else if (row >= rows) {
        // Done, and nothing changed since the last rows were read. A request that came
        // meanwhile stays, and the next pass starts where the states were cleared.
        if (shared.UpdateSyntax) return result;
        shared.UpdateFolding = false;
        result.Completed = true;
        return result;
      }
    }
    if (rows > kYieldAboveRows) Sleep(1);
  }
}

std::vector<std::pair<int, int>> SpellSpans(TMemoWorkerLink& Link, int Row, const std::wstring& Text) {
  const int n = static_cast<int>(Text.size());
  TQvCustomMemo* m = Link.GetMemo();
  if (!m || !HasSyntax(*m)) return {{0, n}};
  TStyle state;
  {
    TMonitorGuard guard(Link.GetLines()->GetLock());
    state = StoredState(*m, *Link.GetLines(), Row - 1);
  }
  m->GetUpLineStyleFromThread(Row, 0, -1, state, false, false, true, false);
  // Each entry holds from its column to the next entry's: comments and strings are checked.
  std::vector<std::pair<int, int>> spans;
  const auto& list = state.LineStyleList;
  for (size_t i = 0; i < list.size(); ++i) {
    const TLineStyle& e = list[i];
    if (!(e.inComment || e.inLineComment || e.inString)) continue;
    const int from = std::clamp(e.cx, 0, n);
    const int to = i + 1 < list.size() ? std::clamp(list[i + 1].cx, from, n) : n;
    if (to <= from) continue;
    if (!spans.empty() && spans.back().second == from)
      spans.back().second = to;
    else
      spans.emplace_back(from, to);
  }
  return spans;
}

bool CheckSpelling(TMemoWorkerLink& Link, const std::function<bool(int Row)>& AlsoUnflagged) {
  TQvCustomMemo::TSpellPassHooks hooks;
  hooks.AlsoUnflagged = AlsoUnflagged;
  hooks.Spans = [&Link](int Row, const std::wstring& Text) { return SpellSpans(Link, Row, Text); };
  const bool checked = TQvCustomMemo::SpellPassFromThread(Link, hooks);
  Link.State().UpdateSpelling = false;
  return checked;
}

std::wstring TodoText(int Row, const std::wstring& Text, bool InComment, bool InLineComment,
                      const std::wstring& CommentEndA, const std::wstring& CommentEndB, TTodoKind& Kind) {
  size_t at = Text.find(L"NOTE");
  Kind = TTodoKind::Note;
  if (at == std::wstring::npos) {
    at = Text.find(L"TODO");
    Kind = TTodoKind::Todo;
  }
  // Something must follow the marker's four letters on the row.
  if (at == std::wstring::npos || at + 4 >= Text.size()) return std::wstring();
  size_t end = Text.size();
  if (InComment) {
  } else if (InLineComment) {
    for (const std::wstring* closer : {&CommentEndA, &CommentEndB}) {
      if (closer->empty()) continue;
      const size_t c = Text.find(*closer, at);
      if (c != std::wstring::npos) {
        end = c;
        break;
      }
    }
  } else {
    return std::wstring();
  }
  return std::to_wstring(Row + 1) + L". " + Text.substr(at, end - at);
}

std::unique_ptr<TStringList> CheckTodoItems(TMemoWorkerLink& Link, const TJobCancel& Cancelled) {
  TJob job(Link);
  if (!job) return nullptr;
  auto stop = [&] { return (Cancelled && Cancelled()) || Link.GetHalted() || !Link.IsAlive(); };
  TQvCustomMemo& m = *Link.GetMemo();
  TQvMemoStrings& lines = *Link.GetLines();
  const TQvCustomMemoStyles* styles = m.GetSyntaxStylesThread();
  if (!styles) return nullptr;
  const std::wstring endA = styles->GetCommentEndA(), endB = styles->GetCommentEndB();
  auto list = std::make_unique<TStringList>(true);
  constexpr int kRowsPerLock = 2000;
  for (int from = 0;; from += kRowsPerLock) {
    if (stop()) return nullptr;
    TMonitorGuard guard(lines.GetLock());
    const int rows = lines.GetCount();
    if (from >= rows) break;
    for (int r = from; r < std::min(rows, from + kRowsPerLock); ++r) {
      const TAttribute& a = lines.ReadLineAttribute(r);
      if (!a.GetTodoItem()) continue;
      const std::wstring text = lines.GetLineStringFromThread(r);
      size_t at = text.find(L"NOTE");
      if (at == std::wstring::npos) at = text.find(L"TODO");
      // The state at the marker: the last entry of the row's stored state not beyond it.
      TLineStyle ls;
      for (const TLineStyle& e : m.GetLineStyleLocked(r).LineStyleList)
        if (at != std::wstring::npos && e.cx <= static_cast<int>(at)) ls = e;
      TTodoKind kind = TTodoKind::Todo;
      const std::wstring shown = TodoText(r, text, ls.inComment, ls.inLineComment, endA, endB, kind);
      if (shown.empty()) {
        // No task after all: the flag goes (the row is read and written under one lock hold).
        if (at == std::wstring::npos || at + 4 >= text.size()) lines.GetLineAttribute(r)->SetTodoItem(false);
        continue;
      }
      auto* entry = new TTodoEntry();
      entry->Kind = kind;
      entry->Short = shown;
      entry->Long = text;
      entry->Id = a.TodoId;
      entry->Row = r;
      list->AddObject(shown, entry);
    }
  }
  return list;
}
