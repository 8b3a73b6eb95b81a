// Hard line breaks at a width (SplitLines, SplitLinesAtColumn), joining soft-wrapped rows back
// into their lines (UnWrap) and rewrapping the whole document (WrapAll).
//
// A long row is cut in one pass over its text: each cut looks only at the few characters around
// the limit of the row that remains, and the pieces are stored once at the end, so a row of any
// length is split in time linear in its length whatever the limit. Every cut moves at least one
// character past the indentation the new row receives, so a cut always shortens what remains
// and the split ends for any limit.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/QvUniUtils.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/undo/QvMemoUndoLines.h"

namespace {

bool IsBlankOrTab(wchar_t c) { return c == L' ' || c == L'\t'; }
// The blanks the line store counts as indentation.
bool IsIndentBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0; }

// The split record: "a|b|" entries, appended into one growing buffer.
void AppendEntry(std::wstring& Record, int a, int b) {
  Record += std::to_wstring(a);
  Record += L'|';
  Record += std::to_wstring(b);
  Record += L'|';
}

}  // namespace

// The 1-based position in W where the new row begins when W is cut for a limit of m
// characters (m smaller than W's length). W needs to hold only its first m + 1 characters: the
// rule never looks further. The answer may be below 2; the caller makes sure a cut progresses.
int TQvCustomMemo::SplitCutPosition(const std::wstring& W, int m) {
  const int n = static_cast<int>(W.size());
  auto at = [&](int i) { return i >= 1 && i <= n ? W[static_cast<size_t>(i - 1)] : L'\0'; };
  const int e = FindLineBreakFromString(W, m, 15);
  int p = e;
  while (p > 8 && p > e - 15 && !IsRowCutChar(at(p))) --p;
  if (IsOpeningCutChar(at(p))) --p;
  if (IsBlankOrTab(at(p))) ++p;
  if (p <= e - 15) p = e;
  return p;
}

// Cuts the text Row (row j of the store) into pieces no longer than Fit allows. Pieces after the
// first begin with Indent. Appends the pieces to Out (the first one included) and the split
// record's entries (row, position) to Record; the number of cuts.
int TQvCustomMemo::CutRow(const std::wstring& Row, int j, const std::wstring& Indent,
                          const TSplitFit& Fit, std::vector<std::wstring>& Out,
                          std::wstring& Record) {
  const int k = static_cast<int>(Indent.size());
  const int len = static_cast<int>(Row.size());
  int start = 0;      // where the text of the current row begins in Row (after its prefix)
  int lead = 0;       // the prefix of the current row: 0 for the first, k after
  int cuts = 0;
  std::wstring window;
  for (;;) {
    const int curLen = lead + (len - start);
    window.assign(Indent, 0, static_cast<size_t>(lead));
    // The row's limit can only lie inside this window; a longer look is never needed.
    const int look = Fit(std::wstring(), -1);
    window.append(Row, static_cast<size_t>(start), static_cast<size_t>(std::max(look, 1)) + 1);
    const int m = std::max(Fit(window, curLen), 1);
    if (m >= curLen) break;
    // Progress: the part kept reaches past the indentation the rest receives.
    int p = std::max(SplitCutPosition(window, m), k + 2);
    // With indentation for the new rows the whole run of blanks at the cut stays behind, so
    // that each new row is its indentation followed by text (which is what the undo strips).
    if (k > 0) {
      auto charAt = [&](int i) {  // 1-based in the current row
        return i <= lead ? Indent[static_cast<size_t>(i - 1)] : Row[static_cast<size_t>(start + i - lead - 1)];
      };
      while (p <= curLen && IsIndentBlank(charAt(p))) ++p;
    }
    if (p > curLen) break;
    std::wstring piece(Indent, 0, static_cast<size_t>(lead));
    piece.append(Row, static_cast<size_t>(start), static_cast<size_t>(p - 1 - lead));
    Out.push_back(std::move(piece));
    AppendEntry(Record, j + cuts, p);
    start += p - 1 - lead;
    lead = k;
    ++cuts;
  }
  std::wstring last(Indent, 0, static_cast<size_t>(lead));
  last.append(Row, static_cast<size_t>(start), std::wstring::npos);
  Out.push_back(std::move(last));
  return cuts;
}

void TQvCustomMemo::SplitLongRows(bool bAll, bool bIndentWrap, const TSplitFit& Fit,
                              bool bResetStyles) {
  if (!FLines || FLines->GetCount() == 0 || FReadOnly) return;
  const int count = FLines->GetCount();
  int first = 0, last = count - 1;
  if (!bAll) {
    first = std::clamp(std::min(FCaretSet.SelStartY, FCaretSet.SelEndY), 0, count - 1);
    last = std::clamp(std::max(FCaretSet.SelStartY, FCaretSet.SelEndY), 0, count - 1);
  }
  while (first > 0 && FLines->IsLineWrapped(first)) --first;
  // The range ends with the whole of its last logical line, also when that is the last one.
  while (last + 1 < count && FLines->IsLineWrapped(last + 1)) ++last;
  const bool spansRows = FCaretSet.SelStartY != FCaretSet.SelEndY;
  const bool hardWrapIndent = bIndentWrap || (FHardWrapAtRightMargin && FIndentWrappedLines);
  const int curX0 = FCaretSet.CurX, curY0 = FCaretSet.CurY;
  int cx = FCaretSet.CurX, cy = FCaretSet.CurY;

  std::wstring record;
  record.reserve(static_cast<size_t>(last - first + 1) * 10 + 100);
  {
    TMemoLinesDetached detached(*this);
    if (FWordWrap) {
      // Every row from the first on becomes a line of its own, so the logical line of row j
      // is that of the first row plus the rows between them.
      int logical = first, x0 = 0;
      GetUnwrappedPos(x0, logical);
      for (int j = first; j < last && j + 1 < FLines->GetCount(); ++j, ++logical) {
        if (!FLines->IsLineWrapped(j + 1)) continue;
        const std::wstring indent = hardWrapIndent ? FLines->GetMainLineIndentString(j + 1) : std::wstring();
        const int rowLen = FLines->GetLineLength(j);
        ChangeLineHistory(j);
        SetWrapped(j + 1, false);
        ChangeLineHistory(j + 1);
        if (!indent.empty()) {
          FLines->SetLineString(j + 1, indent + FLines->Get(j + 1));
          if (cy == j + 1) cx += static_cast<int>(indent.size());
        }
        AppendEntry(record, logical, rowLen + 1);
      }
    } else {
      std::vector<std::wstring> pieces;
      for (int j = first; j <= last && j < FLines->GetCount();) {
        const std::wstring row = FLines->Get(j);
        const std::wstring indent = bIndentWrap ? FLines->GetMainLineIndentString(j) : std::wstring();
        pieces.clear();
        const int cuts = CutRow(row, j, indent, Fit, pieces, record);
        if (cuts == 0) {
          ++j;
          continue;
        }
        FLines->SetLineString(j, pieces[0]);
        ChangeLineHistory(j);
        for (int i = 1; i <= cuts; ++i) {
          FLines->InsertSilent(j + i, pieces[static_cast<size_t>(i)]);
          ChangeLineHistory(j + i);
        }
        // The caret keeps its character: on a later row it moves down with the new rows, on
        // this row it goes to the piece that holds its column.
        if (cy > j) {
          cy += cuts;
        } else if (cy == j) {
          const int k = static_cast<int>(indent.size());
          int pieceStart = 0;  // where piece i's own text begins in the old row
          for (int i = 0; i <= cuts; ++i) {
            const int own = static_cast<int>(pieces[static_cast<size_t>(i)].size()) - (i ? k : 0);
            if (i == cuts || cx < pieceStart + own) {
              cx = cx - pieceStart + (i ? k : 0);
              cy = j + i;
              break;
            }
            pieceStart += own;
          }
        }
        last += cuts;
        j += cuts + 1;
      }
    }

    // Rows came and went under the store's line-to-row cursor.
    FLines->InitSetText();
    if (spansRows) {
      const int endRow = std::min(last, FLines->GetCount() - 1);
      SetSelectionSilent(0, first, FLines->GetLineLength(endRow), endRow);
      cx = FLines->GetLineLength(endRow);
      cy = endRow;
    }
    FCaretSet.PlaceCaret(cx, cy);
    SetTextCursor(FCaretSet.CurX, FCaretSet.CurY, false);
    FCaretSet.NoteSelectionDrawn();
    if (!record.empty()) {
      auto undo =
          std::make_unique<TSplitLinesUndo>(this, curX0, curY0, FCaretSet.CurX, FCaretSet.CurY, record);
      undo->SetHardWrap(FHardWrapAtRightMargin);
      undo->SetHardWrapIndent(hardWrapIndent);
      FUndoList->Add(std::move(undo));
    }
  }
  FLetRefresh = true;
  if (bResetStyles) ClearLineStylesFrom(first);
  LinesChanged(true, false, true);
}

void TQvCustomMemo::SplitLines(bool bAll, int nRightMargin, bool bIndentWrap) {
  const int cw = std::max(FViewport.GetCell().W, 1);
  int width;
  if (nRightMargin >= 1)
    width = nRightMargin * cw;
  else if (FWordWrap && FWrapAtRightMargin)
    width = FRightMargin * cw;
  else
    width = (GetVisibleInfo(0) - 1) * cw;
  width = std::max(width, 8 * cw);
  SplitLongRows(
      bAll, bIndentWrap,
      [this, width, cw](const std::wstring& S, int curLen) {
        // The look-ahead: no more characters than pixels can fit.
        if (curLen < 0) return width / std::max(cw / 4, 1) + 2;
        bool expanded = false;
        const std::wstring shown = WExpandTabs(S, FTabSize, expanded, L'h');
        int fit = TextFitCount(shown, width);
        if (expanded) fit = ToRealCursorPos(0, fit, S);
        // The window holds only the start of the row: a window that fits whole says nothing
        // about the rest.
        if (fit >= static_cast<int>(S.size()) && curLen > static_cast<int>(S.size())) fit = static_cast<int>(S.size()) - 1;
        return fit;
      },
      true);
}

void TQvCustomMemo::SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap) {
  const int limit = std::max(nColumn, 1);
  SplitLongRows(
      bAll, bIndentWrap,
      [limit](const std::wstring& /*S*/, int curLen) { return curLen < 0 ? limit : std::min(curLen, limit); },
      false);
}

// ---- Unwrapping and rewrapping ---------------------------------------------------------------------

void TQvCustomMemo::UnWrap(bool bRepaint) {
  if (!FLines || FLines->GetCount() == 0) return;
  DebugWrite(L">TQvMemo.UnWrap()", true);
  FWordWrapHScroll = false;
  FLetRefresh = false;
  TMemoHaltWorker halt(*this);
  const bool oldSuspend = FSuspendPainting;
  try {
    OpenAllNodes(false, true);
    FSuspendPainting = true;
    // Caret and selection ends, moved to their logical line as the rows are joined.
    int cx = FCaretSet.CurX, cy = FCaretSet.CurY, sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY,
        ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
    // The top row goes to its line with the rows: the top's line kept from the view would not
    // do, as anything that asks for a line while word wrap is already off resets it to the row.
    int top = FViewport.GetTopLine();
    std::vector<TWrapPoint> points{{&cx, &cy}, {&sx, &sy}, {&ex, &ey}, {nullptr, &top}};
    {
      TMemoLinesDetached detached(*this);
      // Many lines at a time in one store operation: joining them one by one would renumber
      // the store's blocks for each line, a wait of seconds for a large wrapped document.
      RewrapLines(0, FLines->GetCount() - 1, points, nullptr, {}, true);
      FLines->InitSetText();
      FForceWrap = false;
      SetSelectionSilent(sx, sy, ex, ey);
      FLetRefresh = true;
      FSuspendPainting = false;
      PlaceTopLineIndex(top);
      SetRealTopLine(top);
      ResetTopLine();
    }
    if (bRepaint) {
      FCaretSet.PlaceCaret(cx, cy);
      SetRegionNodes(true);
      ClearLineStylesFrom(0);
      Invalidate();
      LinesChanged(false, false, true);
      SetUpdateFolding(true);
      FUpdateSyntax = true;
    }
    SetCurY(cy);
    SetCurX(cx);
  } catch (...) {
    FSuspendPainting = oldSuspend;
    FLetRefresh = true;
    throw;
  }
  FSuspendPainting = oldSuspend;
  DebugWrite(L"TQvMemo.UnWrap() - DONE!", false);
}

void TQvCustomMemo::WrapAll(bool bWrapAll) {
  DebugWrite(L">TQvMemo.WrapAll()", true);
  if (!FLines || FLines->GetCount() == 0 || (!FWordWrap && !FForceWrap)) return;
  if ((FHardWrapAtRightMargin || FWrapAtRightMargin) && FRightMargin < 16) FRightMargin = 80;
  OpenAllNodes(true, true);
  InvalidateWrap(0, FLines->GetCount() - 1, true, false, bWrapAll);
  if (FHardWrapAtRightMargin) SplitLines(true, 0, false);
  DebugWrite(L"TQvMemo.WrapAll() - DONE!", false);
}
