// Store access, cloning another editor's document, and the cell metrics of the text font.
#include <algorithm>
#include <cmath>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvGutter.h"
#include "platform/Math.h"
#include "platform/StdCtrls.h"

void TQvCustomMemo::CloneFromMemo(TQvCustomMemo& AMemo) {
  FLines->Assign(*AMemo.FLines);
  FUndoList->Assign(*AMemo.FUndoList, this);
  FBookmarkList = AMemo.FBookmarkList;
  FWordWrap = AMemo.FWordWrap;
  FUseBOM = AMemo.FUseBOM;
  FLines->SetCodePage(AMemo.FLines->GetCodePage());
  FLines->SetUseBOM(AMemo.FLines->GetUseBOM());
  // A second copy of a document is not its file: modified until it is saved, however far its
  // copied history is undone.
  FModified = true;
  FUndoList->MarkModified();
}

// The font's size with the zoom step; never below one point: a size of zero or less would be
// read as a height in pixels and zooming out further would make the text larger again.
int TQvCustomMemo::ZoomedSize(const TFont& Font) const { return std::max(Font.GetSize() + FFontIncreaseValue, 1); }

TEXTMETRICW TQvCustomMemo::ApplyFontToCanvases(TFont& Font, int DesignHeight) {
  const int ppi = std::max(ScreenPixelsPerInch(), 1);
  if (DesignHeight != 0) Font.SetHeight(static_cast<int>(std::nearbyint(double(FCurrentDPI) / ppi * DesignHeight)));
  TCanvas& text = GetBmpOut()->Canvas();
  for (TCanvas* c : {&Canvas(), &text}) {
    c->Font().SetName(Font.GetName());
    c->Font().SetPitch(Font.GetPitch());
    c->Font().SetSize(ZoomedSize(Font));
    c->Font().SetStyle(0);
  }
  TFont& map = FBmpDocMapOut->Canvas().Font();
  map.SetName(Font.GetName());
  map.SetPitch(Font.GetPitch());
  map.SetSize(Font.GetSize());
  map.SetStyle(0);

  // Bold that is wider or overhangs would change the cell: then neither bold nor italic is drawn.
  TEXTMETRICW plain{}, bold{};
  GetTextMetricsW(text.Lock(), &plain);
  text.Font().SetStyle(static_cast<TFontStyles>(TFontStyle::fsBold));
  GetTextMetricsW(text.Lock(), &bold);
  text.Font().SetStyle(0);
  FDisableBoldItalic = bold.tmOverhang > 0 || plain.tmAveCharWidth < bold.tmAveCharWidth;
  return plain;
}

void TQvCustomMemo::UseFixedPitchStandIn(const TFont& Font) {
  // Columns need equal cells: a fixed-pitch face of the same size stands in.
  for (TCanvas* c : {&Canvas(), &GetBmpOut()->Canvas()}) {
    c->Font().SetName(L"Consolas");
    c->Font().SetPitch(TFontPitch::fpFixed);  // where Consolas is missing, another monospaced face
    c->Font().SetStyle(0);
    c->Font().SetSize(ZoomedSize(Font));
  }
}

void TQvCustomMemo::FinishFontChange(TFont& Font, const std::wstring& OldName, int OldSize) {
  TCanvas& control = Canvas();
  for (TFont* f : {&Font, &control.Font(), &GetBmpOut()->Canvas().Font(), &FBmpDocMapOut->Canvas().Font()})
    f->SetQuality(FFontQuality);
  if (control.Font().GetName() == OldName && control.Font().GetSize() == OldSize) return;
  FLines->ClearSSA();
  SetUpdateFolding(true);
  FDoThreadInvalidate = true;
  if (FLetRefresh) {
    ResizeScrollBars(false, 0);
    Invalidate();
    if (FCaretVisible) MakeCaret();
  }
}

void TQvCustomMemo::FontChanged() {
  if (!HandleAllocated() || !GetBmpOut()) return;
  const std::wstring oldName = Canvas().Font().GetName();
  const int oldSize = Canvas().Font().GetSize();
  const TEXTMETRICW plain = ApplyFontToCanvases(*FFont, FFontHeight);
  TCanvas& text = GetBmpOut()->Canvas();

  int w, h;
  bool mono;
  if ((plain.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0) {  // the flag clear means fixed pitch
    w = text.TextWidth(L"W");
    text.Font().SetStyle(static_cast<TFontStyles>(TFontStyle::fsItalic));
    h = text.TextHeight(L"^W_");
    text.Font().SetStyle(0);
    mono = true;
  } else if (FColumnMode || FBinaryMode) {
    UseFixedPitchStandIn(*FFont);
    w = text.TextWidth(L"W");
    h = plain.tmHeight;
    mono = true;
  } else {
    w = plain.tmAveCharWidth + (plain.tmPitchAndFamily == 0x27 ? 1 : 0);
    h = plain.tmHeight;
    mono = false;
  }
  FFontName = FFont->GetName();
  SetCellMetrics(w, h, mono);
  FInternalFontLeading = plain.tmInternalLeading > 0;
  FinishFontChange(*FFont, oldName, oldSize);
}

void TQvCustomMemo::AltFontChanged() {
  if (!HandleAllocated() || !GetBmpOut()) return;
  const std::wstring oldName = Canvas().Font().GetName();
  const int oldSize = Canvas().Font().GetSize();
  const TEXTMETRICW plain = ApplyFontToCanvases(*FAltFont, FAltFontHeight);

  // Only the modern fixed-pitch families (TrueType or not) count as monospaced here.
  int w;
  bool mono;
  if (plain.tmPitchAndFamily == 0x36 || plain.tmPitchAndFamily == 0x30) {
    w = GetBmpOut()->Canvas().TextWidth(L"W");
    mono = true;
  } else if (FColumnMode) {
    UseFixedPitchStandIn(*FAltFont);
    w = Canvas().TextWidth(L"W");
    mono = true;
  } else {
    w = plain.tmAveCharWidth;
    mono = false;
  }
  SetCellMetrics(w, plain.tmHeight, mono);
  FinishFontChange(*FAltFont, oldName, oldSize);
}

void TQvCustomMemo::SetFont(const TFont& Value) {
  FFontHeight = Value.GetHeight();
  FUseAltFont = false;
  FFont->Assign(Value);
}

void TQvCustomMemo::SetFontQuality(TFontQuality Value) {
  FFontQuality = Value;
  FontChanged();
}

void TQvCustomMemo::UpdateDPI(int NewDPI, int OldDPI) {
  if (NewDPI <= 0 || NewDPI == OldDPI || NewDPI == FCurrentDPI) return;
  FCurrentDPI = NewDPI;
  // What is kept at 96-DPI sizes is scaled again: the extra line spacing before the fonts are
  // measured (it is part of the cell), the caret after them (it is as high as a cell).
  FCharSpaceEx = ScaleRound(FCharSpaceExTemp, NewDPI, 96);
  // The font in use is measured last: its cell is the one the view keeps.
  if (FUseAltFont) {
    FontChanged();
    AltFontChanged();
  } else {
    AltFontChanged();
    FontChanged();
  }
  SetCaretWidth(FCaretWidthSetting);
  if (sbVert) sbVert->SetWidth(ScrollBarSize());
  if (sbHorz) sbHorz->SetHeight(ScrollBarSize());
  if (FGutter) FGutter->CalcSetGutterWidth();
  if (HandleAllocated()) {
    ResizeEditor();
    Invalidate();
  }
}
