#pragma once
// The colour hint's popup: a swatch of the colour under the resting pointer and the colour in
// its other notations (web hex, name, rgb(), hsv(), hsl()) with its decimal value. The notation
// already in the text is shown plain; every other one is underlined like a link, and clicking it
// writes that notation over the literal. Releasing a button on the swatch asks the host for its
// colour dialog. The popup never takes the focus: keys that reach it go on to the editor, and a
// key's release closes it. One per editor, made on first use with the editor as owner.
#include <string>

#include "memo/editor/ColorHintValues.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

class TQvCustomMemo;

class TColorHintForm : public TPopupWindow {
 public:
  explicit TColorHintForm(TQvCustomMemo* AOwner);
  ~TColorHintForm() override;

  static constexpr int kClientWidth = 216, kClientHeight = 108;

  // The texts to show and the swatch's fill (the colour, or it mixed over the editor's
  // background for a colour with alpha).
  void SetContents(const TColorHintTexts& Texts, TColor Swatch);
  const std::wstring& GetCaption(TColorHintLabel Label) const { return FTexts.Text[Label]; }
  // Offered as a replacement: underlined, highlighted under the pointer, written on a click.
  bool IsLink(TColorHintLabel Label) const;
  // Where a label's text stands in the client area.
  RECT GetLabelRect(TColorHintLabel Label) const { return FLabelRects[Label]; }
  static RECT SwatchRect() { return RECT{8, 27, 8 + 58, 27 + 70}; }
  TColor GetSwatchColor() const { return FSwatch; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeave() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // The link label at a client point, or chlCount.
  TColorHintLabel LinkAt(int X, int Y) const;
  void MeasureLabels();
  void DrawPickerGlyph(TCanvas& C);

  TQvCustomMemo* FMemo;
  TColorHintTexts FTexts;
  TColor FSwatch = clWhite;
  RECT FLabelRects[chlCount]{};
  TFont FLabelFont;
  TColor FHighlightText = clHotLight;  // a link under the pointer
  TColor FText = clWindowText;
  TColorHintLabel FHot = chlCount;      // the link under the pointer
  TColorHintLabel FPressed = chlCount;  // the link a left press began on
  bool FSwatchHot = false;
};
