// Word wrap done by the editor: rewrapping the logical lines of a range or of the whole document
// at the current width (the line store cuts each line the way loading does), hard wrap with real
// line breaks, the break finders, and following the window's width: a width change rewraps the
// lines on screen at once and the rest of a large document in slices between messages.
//
// The store is rewritten in place, whole logical lines at a time (a run of changed lines goes
// into the store in one operation), with the worker halted (the halt waits for a job under way)
// and the store's change event detached. Between two runs the store is a valid document whose
// lines are cut at one width or the other, so nothing that reads it between slices (a paint, a
// key, the worker) can see half a line. Caret, selection and
// top row keep their character offsets inside their logical lines.
#include <algorithm>
#include <chrono>
#include <string_view>
#include <type_traits>
#include <vector>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/store/RowBlocksAhead.h"
#include "platform/Application.h"
#include "platform/StdCtrls.h"
#include "platform/Win.h"

#include <usp10.h>

namespace {

// The scan the string and buffer finders share: the last break character at or before nMargin
// and above nMargin - nOffset (an opening bracket goes to the next row); nMargin - 1 when there
// is none. Characters of one byte are code points below U+0100.
template <typename TChar>
int ScanBreak(const TChar* W, int nMargin, int nOffset) {
  auto at = [W](int i) { return static_cast<wchar_t>(static_cast<std::make_unsigned_t<TChar>>(W[i - 1])); };
  int i = nMargin;
  while (i > 8 && i > nMargin - nOffset && !IsRowCutChar(at(i))) --i;
  // The scan stops at position 9 at the latest: a row is never cut at its first few
  // characters, so a stop there on no break character finds nothing.
  if (i < 1 || !IsRowCutChar(at(i))) return nMargin - 1;
  if (IsOpeningCutChar(at(i))) --i;
  return i <= nMargin - nOffset ? nMargin - 1 : i;
}

// Restores what a rewrap detaches and sets, however the rewrap ends.
struct TWrapRun {
  TQvCustomMemo& Memo;
  bool& Invalidating;
  bool& SuspendPainting;
  bool OldSuspend;
  TWrapRun(TQvCustomMemo& M, bool& AInvalidating, bool& ASuspend)
      : Memo(M), Invalidating(AInvalidating), SuspendPainting(ASuspend), OldSuspend(ASuspend) {
    Invalidating = true;
  }
  ~TWrapRun() {
    Invalidating = false;
    SuspendPainting = OldSuspend;
  }
};

}  // namespace

// ---- Break finders ---------------------------------------------------------------------------------

template <typename TChar>
int TQvCustomMemo::FindLineBreakIn(std::basic_string_view<TChar> W, int nMargin, int nOffset) {
  const int n = static_cast<int>(W.size());
  if (n == 0) return 0;
  if (nMargin >= n) return n;
  if (nMargin < 1) return 0;
  int result = ScanBreak(W.data(), nMargin, nOffset);
  // A block comment's terminator is never cut in two: a row that would end inside one ends
  // before it instead.
  if (FStyles && result >= 1) {
    auto standsAt = [&](int p, const std::wstring& end) {
      for (size_t k = 0; k < end.size(); ++k)
        if (static_cast<wchar_t>(static_cast<std::make_unsigned_t<TChar>>(W[static_cast<size_t>(p - 1) + k])) != end[k])
          return false;
      return true;
    };
    for (const std::wstring* end : {&FStyles->GetCommentEndA(), &FStyles->GetCommentEndB()}) {
      const int len = static_cast<int>(end->size());
      if (len < 2) continue;
      // A terminator starting on the row at or after result - len + 2 reaches past its end.
      int at = 0;
      for (int p = std::max(result - len + 2, 1); p <= result && !at; ++p)
        if (p + len - 1 <= n && standsAt(p, *end)) at = p;
      if (!at) continue;
      if (at > 1) result = at - 1;
      break;
    }
  }
  return result;
}

int TQvCustomMemo::FindLineBreakFromString(const std::wstring& W, int nMargin, int nOffset) {
  return FindLineBreakIn(std::wstring_view(W), nMargin, nOffset);
}

int TQvCustomMemo::FindLineBreakFromBytes(const char* W, int Len, int nMargin, int nOffset) {
  return FindLineBreakIn(std::string_view(W, static_cast<size_t>(std::max(Len, 0))), nMargin, nOffset);
}

int TQvCustomMemo::FindLineBreakFromBuffer(const wchar_t* W, int len, int nMargin, int nOffset) {
  if (!W || len <= 0) return 0;
  if (len < nMargin) return len;
  if (nMargin < 1) return 0;
  return ScanBreak(W, nMargin, nOffset);
}

int TQvCustomMemo::FindLineBreak(std::wstring& W, int nMargin, int nOffset) {
  const int n = static_cast<int>(W.size());
  if (n == 0) return 0;
  if (nMargin >= n) return n;
  if (nMargin < 1) return 0;
  const int floor = nMargin - nOffset;
  int found = 0;
  for (int i = nMargin; i > floor && i >= 1; --i) {
    const wchar_t c = W[static_cast<size_t>(i - 1)];
    if (!IsRowCutChar(c)) continue;
    found = IsOpeningCutChar(c) ? i - 1 : i;
    break;
  }
  if (FWrapAtComplexBreakpoints) found = std::max(found, GetComplexBreakPos(W, nMargin - 1));
  return found <= floor || found < 1 ? nMargin - 1 : found;
}

int TQvCustomMemo::GetComplexBreakPos(std::wstring& W, int X) {
  const int n = static_cast<int>(W.size());
  X = std::min(X, n);
  if (n == 0 || X < 1) return 0;
  std::vector<SCRIPT_ITEM> items(static_cast<size_t>(n) + 1);
  int count = 0;
  if (FAILED(ScriptItemize(W.data(), n, n, nullptr, nullptr, items.data(), &count))) return 0;
  std::vector<SCRIPT_LOGATTR> attrs(static_cast<size_t>(n));
  for (int i = 0; i < count; ++i) {
    const int start = items[static_cast<size_t>(i)].iCharPos;
    const int end = items[static_cast<size_t>(i) + 1].iCharPos;
    if (end <= start) continue;
    if (FAILED(ScriptBreak(W.data() + start, end - start, &items[static_cast<size_t>(i)].a, attrs.data() + start))) return 0;
  }
  for (int i = X; i >= 1; --i) {
    const SCRIPT_LOGATTR& a = attrs[static_cast<size_t>(i - 1)];
    // White space before the start stays on the row; a soft break starts the next row with
    // its character.
    if (a.fWhiteSpace && i < X) return i;
    if (a.fSoftBreak) return std::min(i - 1, n);
  }
  return 0;
}

// ---- Rewrapping -------------------------------------------------------------------------------------

void TQvCustomMemo::DoWrap(bool /*bRepaint*/) {
  if (!FLines || FLines->GetCount() == 0 || FOpeningFile || (!FWordWrap && !FForceWrap) || FSyncEdit) return;
  WrapAll(true);
}

int TQvCustomMemo::RewrapLines(int start, int last, std::vector<TWrapPoint>& Points, int* Next,
                               const TWrapStop& Stop, bool bJoin) {
  // Without a stop the lines are stored in batches (one store operation for many lines); a
  // stop is asked after every line.
  const int batchLines = Stop ? 1 : 0;
  std::vector<int> watch(Points.size()), offsets;
  std::vector<TQvMemoStrings::TLineRewrap> changed;
  int total = 0;
  int r = start;
  int lines = 0;
  if (Next) *Next = r;
  while (r <= last && r < FLines->GetCount()) {
    // The points from r down: those inside a line the batch changes get their offset in it.
    for (size_t k = 0; k < Points.size(); ++k) watch[k] = *Points[k].Y >= r ? *Points[k].Y : -1;
    int next = r, done = 0;
    const int d = FLines->RewrapRun(r, last, batchLines, watch, offsets, changed, next, done, bJoin);
    for (size_t k = 0; k < Points.size(); ++k) {
      const int y = watch[k];
      if (y < 0) continue;
      TWrapPoint& p = Points[k];
      if (offsets[k] < 0) {
        // Below or beside the changed lines: the point moves with the rows added above it.
        int shift = 0;
        for (const auto& c : changed)
          if (c.OldRow < y) shift += c.NewRows - c.OldRows;
        *p.Y = y + shift;
        continue;
      }
      const auto c = std::find_if(changed.begin(), changed.end(),
                                  [y](const auto& c) { return y >= c.OldRow && y < c.OldRow + c.OldRows; });
      // An offset at the end of a row that a continuation row follows belongs to the start of
      // that row, as typing there continues it.
      int row = c->NewRow, rest = offsets[k] + (p.X ? *p.X : 0);
      while (row < c->NewRow + c->NewRows - 1 && rest >= FLines->GetLineLength(row)) rest -= FLines->GetLineLength(row++);
      *p.Y = row;
      if (p.X) *p.X = rest;
    }
    total += d;
    last += d;
    lines += done;
    r = next;
    if (Next) *Next = r;
    if (Stop && Stop(lines, r)) break;
  }
  return total;
}

int TQvCustomMemo::InvalidateWrapLine(int Line, bool bAllowHardWrap, bool& bChanged) {
  bChanged = true;
  if (!FLines || FLines->GetCount() == 0 || FOpeningFile || (!FWordWrap && !FForceWrap)) return 0;
  if (FHardWrapAtRightMargin && (FChangeHistoryUndo || FChangeHistoryRedo)) return 0;
  if (Line < 0 || Line >= FLines->GetCount()) return 0;
  FLetRefresh = false;
  Line = GetWrapStartLine(Line);
  if (bAllowHardWrap && FHardWrapAtRightMargin && !FBinaryMode) return HardWrapLine(Line);
  std::vector<TWrapPoint> none;
  return RewrapLines(Line, Line, none);
}

int TQvCustomMemo::HardWrapLine(int Line) {
  int nLines = 1;
  const std::wstring text = FLines->GetUnwrappedLine(Line, nLines);
  if (text.empty() || nLines != 1) return 0;
  if (FLines->WrapPieces(text).size() < 2) return 0;
  std::wstring indent;
  if (FIndentWrappedLines && !FBinaryMode) {
    for (wchar_t c : text) {
      if ((c != L' ' && c != L'\t') || indent.size() >= 8) break;
      indent += c;
    }
  }
  // Each new line is cut again with its indent in front, so that no line with its indent
  // passes the margin. Starts holds where each line's own text began in the old line.
  std::vector<std::wstring> lines;
  std::vector<int> starts;
  std::wstring rest = text;
  int consumed = 0;
  for (;;) {
    const int lead = lines.empty() ? 0 : static_cast<int>(indent.size());
    const std::vector<std::pair<int, int>> pieces = FLines->WrapPieces(rest);
    // Every line keeps at least one character of the text after its indent.
    const int end = pieces.size() < 2 ? static_cast<int>(rest.size()) : std::max(pieces[0].second, lead + 1);
    starts.push_back(consumed);
    if (end >= static_cast<int>(rest.size())) {
      lines.push_back(rest);
      break;
    }
    lines.push_back(rest.substr(0, static_cast<size_t>(end)));
    consumed += end - lead;
    rest = indent + rest.substr(static_cast<size_t>(end));
  }
  if (lines.size() < 2) return 0;
  const bool caretHere = FCaretSet.CurY == Line;
  const int caretOffset = FCaretSet.CurX;
  std::wstring tail;
  for (size_t k = 1; k < lines.size(); ++k) {
    tail += L"\r\n";
    tail += lines[k];
  }
  const int firstEnd = static_cast<int>(lines[0].size());
  SetSelectionSilent(firstEnd, Line, static_cast<int>(text.size()), Line);
  SetCaretFields(static_cast<int>(text.size()), Line);
  InsertSelection(tail, TInsertOptions{});
  if (caretHere) {
    // The caret's place in the old line, found again among the new lines.
    size_t k = 0;
    while (k + 1 < lines.size() && caretOffset >= starts[k + 1]) ++k;
    const int lead = k == 0 ? 0 : static_cast<int>(indent.size());
    SetCaretFields(lead + caretOffset - starts[k], Line + static_cast<int>(k));
    ClearSelection(false);
  }
  return static_cast<int>(lines.size()) - 1;
}

void TQvCustomMemo::InvalidateWrap(int from, int last, bool bRepaint, bool bAllowHardWrap, bool bWrapAll) {
  if (FInvalidatingWrap || !FLines || FLines->GetCount() == 0 || FOpeningFile || (!FWordWrap && !FForceWrap)) return;
  if (FBinaryMode) bAllowHardWrap = false;
  if (GetVisiblePosCount() < 16) {
    Invalidate();
    return;
  }
  const int count = FLines->GetCount();
  from = std::clamp(from, 0, count - 1);
  last = std::clamp(last, from, count - 1);
  // Only a run over every row with bWrapAll is a whole rewrap; editing callers pass bWrapAll
  // for the rows they changed, which are rewrapped where they stand.
  const bool whole = bWrapAll && from == 0 && last == count - 1;
  const bool hard = bAllowHardWrap && FHardWrapAtRightMargin;
  if (whole) CancelWrapSlices();
  bool restoreCaret = !hard;
  int start = from;
  {
    TMemoHaltWorker halt(*this);
    TWrapRun run(*this, FInvalidatingWrap, FSuspendPainting);
    try {
      TMemoLinesDetached detached(*this);
      if (whole) FSuspendPainting = true;
      start = GetWrapStartLine(from);
      if (hard) {
        for (int r = start; r <= last && r < FLines->GetCount();) {
          const int d = HardWrapLine(r);
          last += d;
          r += d + 1;
        }
      } else {
        int cx = FCaretSet.CurX, cy = FCaretSet.CurY;
        int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
        int top = FViewport.GetTopLine();
        std::vector<TWrapPoint> points{{&cx, &cy}, {nullptr, &top}, {&sx, &sy}, {&ex, &ey}};
        const std::unique_ptr<TQvMemoStrings::TCutAhead> cuts = whole ? FLines->CutAheadForRewrap() : nullptr;
        const std::unique_ptr<TFillAhead> ahead = whole ? FLines->FillAheadForRewrap() : nullptr;
        RewrapLines(start, last, points);
        SetSelectionSilent(sx, sy, ex, ey);
        SetCaretFields(cx, cy);
        if (FCaretSet.PrevSelY >= FLines->GetCount())
          FCaretSet.SetDrawnCaret(FCaretSet.PrevSelX, FLines->GetCount() - 1);
        PlaceTopLineIndex(std::clamp(top, 0, FLines->GetCount() - 1));
      }
      FLetRefresh = true;
    } catch (...) {
      FLetRefresh = true;
      AfterWrap();
      throw;
    }
    if (whole) {
      FSuspendPainting = false;
      ResetTopLine();
    }
  }
  const bool changed = FLines->GetCount() != count;
  if (bRepaint) {
    if (!FForceWrap && !FWrapAtRightMargin) ResetLeftCol();
    if (changed) {
      FLetRefresh = true;
      LinesChanged(false, false, restoreCaret);
      FUpdateSyntax = true;
      SetUpdateFolding(true);
      FDoThreadInvalidate = true;
    } else {
      InvalidateLines(-1, -1);
    }
    const bool oldFind = FFindScroll;
    FFindScroll = true;
    try {
      MakeCursorVisible(true, true);
    } catch (...) {
      FFindScroll = oldFind;
      AfterWrap();
      throw;
    }
    FFindScroll = oldFind;
  } else {
    if (changed) ResizeScrollBars(false, 0);
    // An edit's rewrap: nothing else draws its rows again, and with a new row count every row
    // below has moved too.
    InvalidateLines(start, changed ? -1 : last);
  }
  AfterWrap();
}

void TQvCustomMemo::AfterWrap() {
  if (!FCaretSet.HasSelection() && FOnCursorChange) FOnCursorChange(this);
  SetUpdateSpelling(true);
}

void TQvCustomMemo::UpdateWrap() {
  if (!FWordWrap || FOpeningFile || FSizeMove) {
    Invalidate();
    return;
  }
  UnWrap(false);
  DoWrap(true);
}

// ---- Following the window's width ---------------------------------------------------------------

void TQvCustomMemo::EnterSizeMove() {
  if (FClosing || !HandleAllocated()) return;
  FLastSize = GetClientRect();
  FSizeMove = true;
}

void TQvCustomMemo::ExitSizeMove() {
  if (FClosing) return;
  FSizeMove = false;
  if (!HandleAllocated()) return;
  const RECT now = GetClientRect();
  const bool same = now.left == FLastSize.left && now.top == FLastSize.top && now.right == FLastSize.right &&
                    now.bottom == FLastSize.bottom;
  if (!same && FWordWrap && !FWrapAtRightMargin && now.right != FLastSize.right) {
    if (FMultiEditMode) ExitMultiEditMode();
    FLetRefresh = true;
    RewrapForWidth();
  }
  Invalidate();
  FLastSize = now;
}

void TQvCustomMemo::WrapAfterResize() {
  if (!FWordWrap || FWrapAtRightMargin) {
    if (HandleAllocated()) FLastSize = GetClientRect();
    return;
  }
  if (FSizeMove || !HandleAllocated()) return;
  const int width = GetClientRect().right;
  if (std::abs(width - FLastSize.right) < 13) return;
  if (FMultiEditMode) ExitMultiEditMode();
  FLetRefresh = true;
  RewrapForWidth();
  FLastSize.right = width;
}

void TQvCustomMemo::RewrapForWidth() {
  if ((!FWordWrap && !FForceWrap) || !FLetRefresh || !FLines || FLines->GetCount() == 0 || FOpeningFile) return;
  if (FLines->GetCount() <= FWrapSliceRows || !Application) {
    RefreshWrap();
    return;
  }
  if (GetVisiblePosCount() < 16) {
    Invalidate();
    return;
  }
  // Everything may hold the old width: the slices go through the whole document, after the
  // lines on screen were cut first. The bars are laid out by the first slice, after the first
  // frame: until the last slice their range only approaches the final one anyway, and laying
  // them out costs the frame a sizeable part of a repaint.
  FLines->SetWrapMark(0);
  RewrapShownLines();
  if (!FWrapSliceStep) FWrapSliceStep = Application->AddIdleStep([this] { return RunWrapSlice(); });
}

bool TQvCustomMemo::WrapSlicesPending() const { return FWrapSliceStep != 0; }

void TQvCustomMemo::CancelWrapSlices() {
  if (FLines) FLines->SetWrapMark(-1);
  if (FWrapSliceStep && Application) Application->RemoveIdleStep(FWrapSliceStep);
  FWrapSliceStep = 0;
  // A range the slices were to give the bar reaches it now.
  if (sbVert) sbVert->SendPending();
}

void TQvCustomMemo::RewrapKeepingView(int start, int last, int* Next, const TWrapStop& Stop) {
  int cx = FCaretSet.CurX, cy = FCaretSet.CurY;
  int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
  int px = FCaretSet.PrevSelX, py = FCaretSet.PrevSelY;
  int top = FViewport.GetTopLine();
  std::vector<TWrapPoint> points{{&cx, &cy}, {&sx, &sy}, {&ex, &ey}, {&px, &py}, {nullptr, &top}};
  TMemoHaltWorker halt(*this);
  TWrapRun run(*this, FInvalidatingWrap, FSuspendPainting);
  TMemoLinesDetached detached(*this);
  const int count = FLines->GetCount();
  try {
    RewrapLines(start, last, points, Next, Stop);
  } catch (...) {
    // Lines already cut stay cut; the points follow what was done.
    SetSelectionSilent(sx, sy, ex, ey);
    SetCaretFields(cx, cy);
    throw;
  }
  SetSelectionSilent(sx, sy, ex, ey);
  SetCaretFields(cx, cy);
  FCaretSet.SetDrawnCaret(px, py);
  PlaceTopLineIndex(std::clamp(top, 0, std::max(FLines->GetCount() - 1, 0)));
  if (FLines->GetCount() != count) SyncVScrollPos();
}

void TQvCustomMemo::RewrapShownLines() {
  const int count = FLines->GetCount();
  if (count == 0) return;
  const int rows = std::max(GetVisibleRowMax(), 1) + 1;
  // Lines from the one at the top row down, until the rows they take fill the window.
  int r = GetWrapStartLine(std::clamp(FViewport.GetTopLine(), 0, count - 1));
  // The rows above the top row in its own line count too: they may grow as well.
  const int want = rows + (FViewport.GetTopLine() - r);
  // The lines that held the next rows still wanted at the old width go into the store together,
  // in one operation: at a narrower width they fill at least those rows; at a wider one they may
  // not, and the lines after them follow in a further run. The worker is halted once for all.
  TMemoHaltWorker halt(*this);
  for (int next = r; next - r < want && next < FLines->GetCount();) {
    const int from = next;
    RewrapKeepingView(from, std::min(from + want - (next - r), FLines->GetCount()) - 1, &next);
    if (next <= from) break;
  }
  // The callers repaint: a resize repaints the whole window anyway, and each invalidation is a
  // call into the system that the first frame would wait for.
}

bool TQvCustomMemo::RunWrapSlice() {
  if (!FWrapSliceStep) return false;
  const int mark = FLines ? FLines->GetWrapMark() : -1;
  if (FClosing || !FLines || mark < 0 || (!FWordWrap && !FForceWrap)) {
    CancelWrapSlices();
    return false;
  }
  // A load or a whole rewrap under way finishes first.
  if (FOpeningFile || FInvalidatingWrap || FSizeMove) return false;
  if (mark >= FLines->GetCount()) {
    FinishWrapSlices();
    return false;
  }
  // The rows on screen after a jump are cut before the rest.
  if (FViewport.GetTopLine() + GetVisibleRowMax() >= mark) {
    RewrapShownLines();
    Invalidate();
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(FWrapSliceMs);
  const int limit = FWrapSliceLines;
  int r = GetWrapStartLine(std::min(FLines->GetWrapMark(), FLines->GetCount() - 1));
  if (limit > 0) {
    RewrapKeepingView(r, FLines->GetCount() - 1, &r, [&](int Lines, int) { return Lines >= limit; });
  } else {
    // Runs of rows, each stored in one operation, until the slice's time is up.
    constexpr int kRunRows = 2048;
    TMemoHaltWorker halt(*this);
    do {
      RewrapKeepingView(r, std::min(r + kRunRows, FLines->GetCount()) - 1, &r);
    } while (r < FLines->GetCount() && std::chrono::steady_clock::now() < until);
  }
  FLines->SetWrapMark(r);
  ResizeScrollBars(false, 0);
  if (r >= FLines->GetCount()) {
    FinishWrapSlices();
    return false;
  }
  return true;
}

void TQvCustomMemo::FinishWrapSlices() {
  // Whatever is left is cut now, and the document ends as a whole rewrap leaves it.
  if (FLines && FLines->GetWrapMark() >= 0 && FLines->GetWrapMark() < FLines->GetCount())
    RewrapKeepingView(GetWrapStartLine(FLines->GetWrapMark()), FLines->GetCount() - 1);
  CancelWrapSlices();
  if (!FLines) return;
  FLetRefresh = true;
  ResetTopLine();
  if (!FForceWrap && !FWrapAtRightMargin) ResetLeftCol();
  LinesChanged(false, false, false);
  FUpdateSyntax = true;
  SetUpdateFolding(true);
  FDoThreadInvalidate = true;
  AfterWrap();
  Invalidate();
}
