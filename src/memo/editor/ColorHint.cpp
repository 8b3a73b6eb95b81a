// The colour hint's popup: painting, the links and the swatch under the pointer, and the keys
// that reach it.
#include "memo/editor/ColorHint.h"

#include "memo/editor/QvMemo.h"
#include "platform/Input.h"

namespace {

// Where each label's text starts in the client area.
constexpr POINT kLabelAt[chlCount] = {
    {8, 8},    // web hex
    {72, 8},   // name
    {72, 27},  // rgb()
    {72, 46},  // hsv()
    {72, 65},  // hsl()
    {72, 84},  // decimal value
};

}  // namespace

TColorHintForm::TColorHintForm(TQvCustomMemo* AOwner) : TPopupWindow(AOwner), FMemo(AOwner) {
  FLabelFont.SetName(L"Tahoma");
  FLabelFont.SetHeight(-11);
  SetBounds(0, 0, kClientWidth, kClientHeight);
  // The captions a designer would see before the first colour fills them.
  FTexts.Text[chlWeb] = L"#ffffff";
  FTexts.Text[chlDec] = L"12345";
  FTexts.Text[chlRGB] = L"RGB(xxx,xxx,xxx)";
  FTexts.Text[chlHSV] = L"HSV(xxx,xxx,xxx)";
  FTexts.Text[chlHSL] = L"HSL(xxx,xxx,xxx)";
  MeasureLabels();
}

TColorHintForm::~TColorHintForm() = default;

void TColorHintForm::SetContents(const TColorHintTexts& Texts, TColor Swatch) {
  FTexts = Texts;
  FSwatch = Swatch;
  FHot = FPressed = chlCount;
  FSwatchHot = false;
  MeasureLabels();
  if (HandleAllocated()) Invalidate();
}

bool TColorHintForm::IsLink(TColorHintLabel Label) const {
  // An empty text would write nothing over the literal: it is no link.
  return Label < chlCount && Label != chlDec && Label != FTexts.Written && !FTexts.Text[Label].empty();
}

void TColorHintForm::MeasureLabels() {
  HDC dc = GetDC(nullptr);
  TFont font;
  font.Assign(FLabelFont);
  for (int i = 0; i < chlCount; ++i) {
    const auto label = static_cast<TColorHintLabel>(i);
    font.SetStyle(IsLink(label) ? TFontStyles(TFontStyle::fsUnderline) : TFontStyles(0));
    HGDIOBJ old = SelectObject(dc, font.GetHandle());
    SIZE size{0, 0};
    const std::wstring& text = FTexts.Text[i];
    if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    FLabelRects[i] = RECT{kLabelAt[i].x, kLabelAt[i].y, kLabelAt[i].x + size.cx, kLabelAt[i].y + size.cy};
  }
  ReleaseDC(nullptr, dc);
}

TColorHintLabel TColorHintForm::LinkAt(int X, int Y) const {
  for (int i = 0; i < chlCount; ++i) {
    const auto label = static_cast<TColorHintLabel>(i);
    if (IsLink(label) && PtInRect(&FLabelRects[i], POINT{X, Y})) return label;
  }
  return chlCount;
}

void TColorHintForm::DrawPickerGlyph(TCanvas& C) {
  // A small palette over the swatch's corner: what a release there opens.
  const RECT box{10, 29, 34, 53};
  C.Pen().SetWidth(1);
  C.Pen().SetColor(clGray);
  C.Brush().SetColor(clWhite);
  C.Rectangle(box);
  const TColor cells[4] = {RGBColor(220, 40, 40), RGBColor(40, 170, 60), RGBColor(40, 90, 220), RGBColor(240, 200, 40)};
  for (int i = 0; i < 4; ++i) {
    const int x = box.left + 3 + (i % 2) * 9, y = box.top + 3 + (i / 2) * 9;
    C.Brush().SetColor(cells[i]);
    C.FillRect(RECT{x, y, x + 8, y + 8});
  }
}

void TColorHintForm::Paint() {
  TCanvas& c = Canvas();
  const RECT client = GetClientRect();
  c.Pen().SetStyle(TPenStyle::psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(clSystemColor | COLOR_ACTIVEBORDER);
  c.Brush().SetColor(clWhite);
  c.Rectangle(client);
  // The swatch: a one-pixel black frame around the colour itself; under the pointer a wider
  // frame in the link colour and the picker's glyph.
  c.Pen().SetWidth(FSwatchHot ? 2 : 1);
  c.Pen().SetColor(FSwatchHot ? FHighlightText : clBlack);
  c.Brush().SetColor(FSwatch);
  c.Rectangle(SwatchRect());
  if (FSwatchHot) DrawPickerGlyph(c);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  for (int i = 0; i < chlCount; ++i) {
    const auto label = static_cast<TColorHintLabel>(i);
    if (FTexts.Text[i].empty()) continue;
    c.Font().Assign(FLabelFont);
    c.Font().SetStyle(IsLink(label) ? TFontStyles(TFontStyle::fsUnderline) : TFontStyles(0));
    c.Font().SetColor(label == FHot ? FHighlightText : FText);
    c.TextOut(kLabelAt[i].x, kLabelAt[i].y, FTexts.Text[i]);
  }
}

void TColorHintForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPopupWindow::MouseDown(Button, Shift, X, Y);
  FPressed = Button == TMouseButton::mbLeft ? LinkAt(X, Y) : chlCount;
}

void TColorHintForm::MouseMove(TShiftState Shift, int X, int Y) {
  TPopupWindow::MouseMove(Shift, X, Y);
  const TColorHintLabel hot = LinkAt(X, Y);
  const RECT swatch = SwatchRect();
  const bool swatchHot = PtInRect(&swatch, POINT{X, Y}) != FALSE;
  if (hot == FHot && swatchHot == FSwatchHot) return;
  FHot = hot;
  FSwatchHot = swatchHot;
  Invalidate();
}

void TColorHintForm::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPopupWindow::MouseUp(Button, Shift, X, Y);
  const TColorHintLabel pressed = FPressed;
  FPressed = chlCount;
  const RECT swatch = SwatchRect();
  if (PtInRect(&swatch, POINT{X, Y})) {
    FMemo->ColorHintOpenDialog();
    return;
  }
  const TColorHintLabel link = LinkAt(X, Y);
  if (Button == TMouseButton::mbLeft && link != chlCount && link == pressed) FMemo->ColorHintPick(FTexts.Text[link]);
}

void TColorHintForm::MouseLeave() {
  TPopupWindow::MouseLeave();
  if (FHot != chlCount || FSwatchHot) {
    FHot = chlCount;
    FSwatchHot = false;
    Invalidate();
  }
  // The pointer has left the popup itself (not only a link): the popup goes.
  RECT r{};
  GetWindowRect(GetHandle(), &r);
  if (!PtInRect(&r, Input().GetCursorPos())) FMemo->HideColorHint();
}

LRESULT TColorHintForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_KEYUP || Msg == WM_SYSKEYUP) {
    // The key goes on to the editor first; the typing has begun, so the popup goes.
    const LRESULT r = TPopupWindow::WndProc(Msg, wParam, lParam);
    FMemo->HideColorHint();
    return r;
  }
  return TPopupWindow::WndProc(Msg, wParam, lParam);
}
