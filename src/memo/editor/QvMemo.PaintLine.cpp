// The line renderer's members on the editor: each forwards to the renderer (TMemoRenderer in
// QvMemoRenderer.cpp), which owns the row-paint state, the segment buffers and the kept script
// analyses.
#include "memo/editor/QvMemo.h"

// While the editor is closing, the short circuit answers true and the renderer is not called, so
// true alone does not prove that a row was drawn or measured.
bool TQvCustomMemo::DrawLine(TCanvas& Canvas, int Line, TStyle& Style, TDrawMode Mode, const RECT& Rect,
                             bool MeasureOnly, bool DocumentMap) {
  return FClosing || FRenderer->DrawLine(Canvas, Line, Style, Mode, Rect, MeasureOnly, DocumentMap);
}

// Settings arrives by value and is moved on, so the caller's own object stays as it was unless the
// caller moves it in.
void TQvCustomMemo::SetPrintSettings(TMemoPrintSettings Settings) { FRenderer->SetPrintSettings(std::move(Settings)); }

int TQvCustomMemo::GetPrintOffset() const { return FRenderer->GetPrintOffset(); }

void TQvCustomMemo::SetPrintOffset(int Value) { FRenderer->SetPrintOffset(Value); }

// FClosing is not tested here, unlike in DrawRowRuns: FRenderer must exist at every call.
void TQvCustomMemo::DrawScreenRow(TRowPaint& P, TStyle& Style) { FRenderer->DrawScreenRow(P, Style); }

// Once closing has begun this returns with P and Style untouched, so a caller cannot count on P
// having advanced.
void TQvCustomMemo::DrawRowRuns(TRowPaint& P, const wchar_t* S, int Len, TStyle& Style) {
  if (!FClosing) FRenderer->DrawRowRuns(P, S, Len, Style);
}

void TQvCustomMemo::DrawSegments(TRowPaint& P, const wchar_t* S, int Len, TStyle& Style) {
  if (!FClosing) FRenderer->DrawSegments(P, S, Len, Style);
}

void TQvCustomMemo::EmitSegment(TRowPaint& P, const wchar_t* S, int Start, int Len, TStyle& Style) {
  if (!FClosing) FRenderer->EmitSegment(P, S, Start, Len, Style);
}

// Style is const here, while the drawing calls take it by mutable reference and may change the
// caller's copy.
void TQvCustomMemo::SetSegmentColours(TRowPaint& P, const TStyle& Style) { FRenderer->SetSegmentColours(P, Style); }

void TQvCustomMemo::SplitSelection(TRowPaint& P) { FRenderer->SplitSelection(P); }

// The renderer's result is passed back with no substitute value for a closing editor, so FRenderer
// is needed even when bDraw is false.
int TQvCustomMemo::TabbedOut(TRowPaint& P, int X, const wchar_t* S, int Count, bool bDraw) {
  return FRenderer->TabbedOut(P, X, S, Count, bDraw);
}

void TQvCustomMemo::DrawSegment(TRowPaint& P, TStyle& Style) {
  if (!FClosing) FRenderer->DrawSegment(P, Style);
}

int TQvCustomMemo::DrawSegmentText(TRowPaint& P, int Index, int Count, int Left, int X, bool Fill, bool Selected) {
  return FRenderer->DrawSegmentText(P, Index, Count, Left, X, Fill, Selected);
}

int TQvCustomMemo::DrawComplexSegment(TRowPaint& P) { return FRenderer->DrawComplexSegment(P); }

void TQvCustomMemo::TrimSegmentAnalyses(int KeepRows) { FRenderer->TrimSegmentAnalyses(KeepRows); }
