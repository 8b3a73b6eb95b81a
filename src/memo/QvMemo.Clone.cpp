// Store access, cloning another editor's document, and the cell metrics of the text font.
#include <algorithm>
#include <cmath>

#include "memo/QvMemo.h"

// Makes this editor a second copy of another one's document: rows, undo history, bookmark slots,
// wrapping, code page and byte order mark. The modified state is set last, after the history has
// been copied in.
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

// Derives the cell and what hangs on it from a measured character. With W 8, H 16, an extra
// spacing of 4 and a tab size of 4, the cell is 8 by 20, text starts 2 below the cell's top, a tab
// is 32 wide and a document map character 4. The map's character width stays at least 1, also for
// a W of 1.
void TQvCustomMemo::SetCellMetrics(int W, int H, bool bMonospaced) {
  FViewport.Cell.W = W;
  FMetricHeight = H;
  FMonospacedFont = bMonospaced;
  FTextLead = FCharSpaceEx / 2;
  FViewport.Cell.H = H + FCharSpaceEx;
  FTabInt = FTabSize * W;
  FDocMapTabInt = W / 2;
  FDocumentMapInfo.CharWidth = W / 2 > 0 ? W / 2 : 1;
}

// Puts the configured font on the control, the text bitmap and the document map, measures it and
// derives the cell. Without a window handle or output bitmap there is nothing to measure and it
// returns at once, so the settings wait for a later call.
void TQvCustomMemo::FontChanged() {
  if (!HandleAllocated() || !GetBmpOut()) return;
  TCanvas& control = Canvas();
  // Read before the canvas font is replaced; the comparison at the end decides whether cached row
  // data must go.
  const std::wstring oldName = control.Font().GetName();
  const int oldSize = control.Font().GetSize();

  const int ppi = std::max(ScreenPixelsPerInch(), 1);
  // Scales from the stored height, not from the font's present one, so repeated calls do not
  // multiply the factor. A height of -16 at 144 DPI on a 96 DPI screen gives -24.
  if (FFontHeight != 0) FFont->SetHeight(static_cast<int>(std::nearbyint(double(FCurrentDPI) / ppi * FFontHeight)));
  TCanvas& text = GetBmpOut()->Canvas();
  for (TCanvas* c : {&control, &text}) {
    c->Font().SetName(FFont->GetName());
    c->Font().SetPitch(FFont->GetPitch());
    c->Font().SetSize(FFont->GetSize() + FFontIncreaseValue);
    c->Font().SetStyle(0);
  }
  // The document map takes the plain size, without the zoom in FFontIncreaseValue.
  FBmpDocMapOut->Canvas().Font().SetName(FFont->GetName());
  FBmpDocMapOut->Canvas().Font().SetPitch(FFont->GetPitch());
  FBmpDocMapOut->Canvas().Font().SetSize(FFont->GetSize());
  FBmpDocMapOut->Canvas().Font().SetStyle(0);

  // Bold that is wider or overhangs would change the cell: then neither bold nor italic is drawn.
  TEXTMETRICW plain{}, bold{};
  GetTextMetricsW(text.Lock(), &plain);
  text.Font().SetStyle(static_cast<TFontStyles>(TFontStyle::fsBold));
  GetTextMetricsW(text.Lock(), &bold);
  text.Font().SetStyle(0);
  FDisableBoldItalic = bold.tmOverhang > 0 || plain.tmAveCharWidth < bold.tmAveCharWidth;

  int w, h;
  bool mono;
  if ((plain.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0) {  // the flag clear means fixed pitch
    w = text.TextWidth(L"W");
    text.Font().SetStyle(static_cast<TFontStyles>(TFontStyle::fsItalic));
    // Measured in italics on glyphs that reach high and low, so that the row height holds them.
    h = text.TextHeight(L"^W_");
    text.Font().SetStyle(0);
    mono = true;
  } else if (FColumnMode || FBinaryMode) {
    // Columns need equal cells: a fixed-pitch face of the same size stands in.
    for (TCanvas* c : {&control, &text}) {
      c->Font().SetName(L"Consolas");
      c->Font().SetPitch(TFontPitch::fpFixed);  // where Consolas is missing, another monospaced face
      c->Font().SetStyle(0);
      c->Font().SetSize(FFont->GetSize() + FFontIncreaseValue);
    }
    w = text.TextWidth(L"W");
    h = plain.tmHeight;
    mono = true;
  } else {
    w = plain.tmAveCharWidth + (plain.tmPitchAndFamily == 0x27 ? 1 : 0);
    h = plain.tmHeight;
    mono = false;
  }
  // The quality goes on last, to the configured font and the three canvases alike, so that they
  // render the same way.
  for (TFont* f : {FFont.get(), &control.Font(), &text.Font(), &FBmpDocMapOut->Canvas().Font()})
    f->SetQuality(FFontQuality);
  FFontName = FFont->GetName();
  SetCellMetrics(w, h, mono);
  FInternalFontLeading = plain.tmInternalLeading > 0;

  if (control.Font().GetName() != oldName || control.Font().GetSize() != oldSize) {
    FLines->ClearSSA();
    SetUpdateFolding(true);
    FDoThreadInvalidate = true;
    if (FLetRefresh) {
      ResizeScrollBars(false, 0);
      Invalidate();
      if (FCaretVisible) MakeCaret();
    }
  }
}

void TQvCustomMemo::AltFontChanged() {
  if (!HandleAllocated() || !GetBmpOut()) return;
  TCanvas& control = Canvas();
  const std::wstring oldName = control.Font().GetName();
  const int oldSize = control.Font().GetSize();

  const int ppi = std::max(ScreenPixelsPerInch(), 1);
  // Zero means that no height was set; the font then keeps its own. Otherwise scaling starts from
  // the stored height, so it does not build up over calls.
  if (FAltFontHeight != 0)
    FAltFont->SetHeight(static_cast<int>(std::nearbyint(double(FCurrentDPI) / ppi * FAltFontHeight)));
  TCanvas& text = GetBmpOut()->Canvas();
  for (TCanvas* c : {&control, &text}) {
    c->Font().SetName(FAltFont->GetName());
    c->Font().SetPitch(FAltFont->GetPitch());
    c->Font().SetSize(FAltFont->GetSize() + FFontIncreaseValue);
    c->Font().SetStyle(0);
  }
  FBmpDocMapOut->Canvas().Font().SetName(FAltFont->GetName());
  FBmpDocMapOut->Canvas().Font().SetPitch(FAltFont->GetPitch());
  FBmpDocMapOut->Canvas().Font().SetSize(FAltFont->GetSize());
  FBmpDocMapOut->Canvas().Font().SetStyle(0);

  TEXTMETRICW plain{}, bold{};
  GetTextMetricsW(text.Lock(), &plain);
  text.Font().SetStyle(static_cast<TFontStyles>(TFontStyle::fsBold));
  GetTextMetricsW(text.Lock(), &bold);
  text.Font().SetStyle(0);
  FDisableBoldItalic = bold.tmOverhang > 0 || plain.tmAveCharWidth < bold.tmAveCharWidth;

  // Only the modern fixed-pitch families (TrueType or not) count as monospaced here.
  int w;
  bool mono;
  if (plain.tmPitchAndFamily == 0x36 || plain.tmPitchAndFamily == 0x30) {
    w = text.TextWidth(L"W");
    mono = true;
  } else if (FColumnMode) {
    // Both canvases change face together: text is measured on one and painted on the other, and
    // different faces would put the caret beside its character.
    for (TCanvas* c : {&control, &text}) {
      c->Font().SetName(L"Consolas");
      c->Font().SetPitch(TFontPitch::fpFixed);  // where Consolas is missing, another monospaced face
      c->Font().SetStyle(0);
      c->Font().SetSize(FAltFont->GetSize() + FFontIncreaseValue);
    }
    w = control.TextWidth(L"W");
    mono = true;
  } else {
    w = plain.tmAveCharWidth;
    mono = false;
  }
  for (TFont* f : {FAltFont.get(), &control.Font(), &text.Font(), &FBmpDocMapOut->Canvas().Font()})
    f->SetQuality(FFontQuality);
  SetCellMetrics(w, plain.tmHeight, mono);

  // As in FontChanged, a call that ends with the same face and size keeps the cached row data.
  if (control.Font().GetName() != oldName || control.Font().GetSize() != oldSize) {
    FLines->ClearSSA();
    SetUpdateFolding(true);
    FDoThreadInvalidate = true;
    if (FLetRefresh) {
      ResizeScrollBars(false, 0);
      Invalidate();
      if (FCaretVisible) MakeCaret();
    }
  }
}

void TQvCustomMemo::SetFont(const TFont& Value) {
  // Keeps the unscaled height, from which FontChanged computes the size for the current DPI.
  FFontHeight = Value.GetHeight();
  FUseAltFont = false;
  FFont->Assign(Value);
}

void TQvCustomMemo::SetFontQuality(TFontQuality Value) {
  // Stored before the call, because FontChanged copies the field to the fonts.
  FFontQuality = Value;
  FontChanged();
}
