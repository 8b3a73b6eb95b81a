// The annotation bar: a narrow panel beside the editor that shows the whole document at once.
// Every row maps to a height in a band of the panel; marks show changed rows, the selection,
// the caret row, marked rows, found text, the highlighted fold pair, braces and tags; comparing
// two texts, the differences alone. A click puts the caret on the row at that height. Painting,
// clicking and invalidating share one geometry; a band of no height (a short panel) draws
// nothing and sends clicks to row 0.
#include <algorithm>
#include <cmath>

#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/ExtCtrls.h"
#include "platform/Input.h"
#include "platform/StdCtrls.h"

void TQvMemo::SetAnnotationPanel(TPanel* Panel) {
  if (FAnnotationPanel == Panel) return;
  if (FAnnotationPanel) FAnnotationPanel->RemoveFreeNotification(this);
  FAnnotationPanel = Panel;
  if (Panel) Panel->FreeNotification(this);
  FUpdateAnnotationBar = Panel != nullptr;
}

void TQvMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TQvCustomMemo::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FAnnotationPanel) FAnnotationPanel = nullptr;
}

TQvMemo::TAnnotationBand TQvMemo::AnnotationBand(const RECT& R) {
  TAnnotationBand band;
  TQvMemoStrings* lines = GetInternalLines();
  band.N = std::max({lines ? lines->GetCount() : 0, GetVisibleRowMax(), 1});
  band.T = R.top + 20;
  double bottom = R.bottom - 40;
  if (sbVert && sbVert->GetVisible()) {
    const double page = GetVScrollPage();
    const double x = FGreedyVerticalScroll ? GetHeight() * page * 0.5 / band.N
                                           : (R.bottom - band.T) * page * 0.1 / band.N;
    bottom = std::floor(bottom - x);
  }
  band.B = static_cast<int>(bottom);
  band.H = band.B - band.T;
  return band;
}

int TQvMemo::AnnotationRowY(const TAnnotationBand& Band, int Row) {
  return Band.T + static_cast<int>(static_cast<long long>(Row) * std::max(Band.H, 0) / std::max(Band.N, 1));
}

int TQvMemo::AnnotationYRow(const TAnnotationBand& Band, int Y) {
  if (Band.H <= 0 || Y <= Band.T) return 0;
  // N / H x (Y - T) rounded down, in whole numbers so that no row is lost to rounding.
  return static_cast<int>(static_cast<long long>(Band.N) * (Y - Band.T) / Band.H);
}

void TQvMemo::DoInvalidateAnnotationBar() {
  FUpdateAnnotationBar = false;
  if (FAnnotationPanel && !GetClosing()) FAnnotationPanel->Invalidate();
}

void TQvMemo::DrawAnnotationLine(int /*Line*/) {
  // The bar is drawn as a whole: a changed row only asks for it.
  if (!FAnnotationPanel) return;
  FUpdateAnnotationBar = true;
  DoInvalidateAnnotationBar();
}

void TQvMemo::Invalidate() {
  TQvCustomMemo::Invalidate();
  if (FAnnotationPanel && !GetNoUpdate()) DrawAnnotationLine(-1);
}

void TQvMemo::InvalidateLines(int ay, int by) {
  TQvCustomMemo::InvalidateLines(ay, by);
  if (!FAnnotationPanel || GetClosing() || !FAnnotationPanel->HandleAllocated()) return;
  const RECT r = FAnnotationPanel->GetClientRect();
  const TAnnotationBand band = AnnotationBand(r);
  if (band.H <= 0) return;
  const int from = ay < 0 ? 0 : ay, to = by < 0 ? band.N : by;
  RECT part{r.left, AnnotationRowY(band, std::min(from, to)), r.right, AnnotationRowY(band, std::max(from, to)) + 3};
  FAnnotationPanel->InvalidateRect(part);
}

void TQvMemo::AnnotationBarPaint(TObject* /*Sender*/) {
  if (!FAnnotationPanel || GetSuspendPainting()) return;
  TQvMemoStrings* lines = GetInternalLines();
  TCanvas& c = FAnnotationPanel->Canvas();
  const RECT R = FAnnotationPanel->GetClientRect();
  if (FAnnotationPanel->GetColor() != FBkColor) FAnnotationPanel->SetColor(FBkColor);
  c.Brush().SetColor(FBkColor);
  c.FillRect(R);
  FUpdateAnnotationBar = false;
  const TAnnotationBand band = AnnotationBand(R);
  if (!lines || band.H <= 0 || lines->GetCount() == 0) return;
  const int W = R.right - R.left;
  const int count = lines->GetCount();
  const int first = std::max(0, AnnotationYRow(band, std::max<int>(R.top, band.T)));
  const int last = std::min(count - 1, AnnotationYRow(band, std::min<int>(R.bottom, band.B)));
  auto y = [&](int row) { return AnnotationRowY(band, row); };
  c.Pen().SetWidth(1);
  auto hlines = [&](int row, int x1, int x2, int n, TColor colour) {
    c.Pen().SetColor(colour);
    for (int k = 0; k < n; ++k) {
      c.MoveTo(x1, y(row) + k);
      c.LineTo(x2, y(row) + k);
    }
  };
  auto vfill = [&](int x1, int x2, int y1, int y2, TColor colour) {
    if (y2 <= y1) return;
    c.Pen().SetColor(colour);
    for (int x = x1; x <= x2; ++x) {
      c.MoveTo(x, y1);
      c.LineTo(x, y2);
    }
  };
  if (GetTextDiffMode()) {
    // Comparing two texts the bar shows the differences alone: a line across per row.
    for (int r = first; r <= last; ++r) {
      const int kind = lines->ReadLineAttribute(r).TextDiffKind;
      if (kind == 1) hlines(r, 1, W - 1, 1, static_cast<TColor>(RGB(170, 170, 255)));  // added
      if (kind == 2) hlines(r, 1, W - 1, 1, static_cast<TColor>(RGB(255, 170, 170)));  // deleted
      if (kind == 3) hlines(r, 1, W - 1, 1, static_cast<TColor>(RGB(170, 255, 170)));  // modified
    }
    return;
  }
  const int yFirst = y(first), yLast = y(last + 1);
  auto selection = [&](int sx, int sy, int ex, int ey) {
    if (sx == ex && sy == ey) return;
    const int a = std::min(sy, ey), b = std::max(sy, ey);
    vfill(W / 3, 2 * W / 3, std::max(y(a), yFirst), std::min(y(b + 1), yLast), FSelBkColor);
  };
  // The selection (and every cursor's) in the middle column.
  selection(FCaretSet.SelStartX, FCaretSet.SelStartY, FCaretSet.SelEndX, FCaretSet.SelEndY);
  for (const TMultiCursorPos& m : FCaretSet.MultiCursors) selection(m.aSelStartX, m.aSelStartY, m.aSelEndX, m.aSelEndY);
  // Change marks in the left column, by runs of rows.
  int runStart = -1;
  int runKind = 0;  // 1 changed, 2 changed and saved
  auto closeRun = [&](int end) {
    if (runStart >= 0)
      vfill(1, W / 3 - 1, y(runStart), y(end) + 2, runKind == 2 ? FLineChangedSavedColor : FLineChangedColor);
    runStart = -1;
    runKind = 0;
  };
  for (int r = first; r <= last; ++r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    const int kind = a.GetChangeSaved() ? 2 : a.GetChanged() ? 1 : 0;
    if (kind != runKind) {
      closeRun(r);
      if (kind) {
        runStart = r;
        runKind = kind;
      }
    }
  }
  closeRun(last + 1);
  // Per row: the caret row, marks, found text, the fold pair and (with a syntax) the braces.
  for (int r = first; r <= last; ++r) {
    const TAttribute& a = lines->ReadLineAttribute(r);
    if (r == FCaretSet.CurY) hlines(r, 0, W, 2, FHighlightFindColor);
    if (a.GetLinemark() || a.Bookmark >= 0) hlines(r, 2 * W / 3 + 1, W - 1, 3, FBookmarkColor);
    if (a.FindId > 0) hlines(r, W / 3, 2 * W / 3, 3, FHighlightFindColor);
    const bool foldRow = a.GetNodeHead() || a.GetSelNodeHead() || a.GetNodeEnd() || a.GetSelNodeEnd();
    if (foldRow && (r == FCurFoldStart || r == FCurFoldEnd) && FCurFoldStart >= 0)
      hlines(r, W / 3, 2 * W / 3, 3, FSelBkColor);
    if (!FStyles) continue;
    // The braces in the colour the syntax gives highlighted braces' text.
    const TColor brace = FStyles->GetBraceHighlightTextColor();
    if (r == FLeftBrace.Y) hlines(r, W / 3 - 1, W / 2, 3, brace);
    if (r == FRightBrace.Y) hlines(r, W / 2 + 2, 2 * W / 3 + 1, 3, brace);
  }
  for (int row : FAlines)
    if (row >= first && row <= last) hlines(row, W / 3, 2 * W / 3, 3, FSelBkColor);
}

void TQvMemo::AnnotationBarClickAt(int Y) {
  TQvMemoStrings* lines = GetInternalLines();
  if (!FAnnotationPanel || !lines || lines->GetCount() == 0) return;
  const TAnnotationBand band = AnnotationBand(FAnnotationPanel->GetClientRect());
  const int row = std::min(AnnotationYRow(band, Y), lines->GetCount() - 1);
  const bool old = FFindScroll;
  FFindScroll = true;
  try {
    SetTextCursor(0, row, true);
  } catch (...) {
    FFindScroll = old;
    throw;
  }
  FFindScroll = old;
  if (HandleAllocated() && CanFocus()) SetFocus();
  if (GetTextDiffMode() && FOnAnnotationClickEvent) FOnAnnotationClickEvent(this, row);
}

void TQvMemo::AnnotationPanelBarClick(TObject* /*Sender*/) {
  if (!FAnnotationPanel || !FAnnotationPanel->HandleAllocated()) return;
  // The row under the mouse, asked through the input seam as every other click handler does.
  AnnotationBarClickAt(FAnnotationPanel->ScreenToClient(Input().GetCursorPos()).y);
}
