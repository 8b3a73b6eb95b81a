#include "memo/editor/QvMemoHintWindow.h"

#include <algorithm>

#include "memo/editor/ParamHintText.h"
#include "memo/editor/QvMemo.h"

namespace {

constexpr int kMargin = 3;     // text starts this far in from the left and top
constexpr int kPartGap = 2;    // between the parts of a signature
constexpr int kSpacing = 4;    // added to the text height per line
constexpr TColor kOtherSignatures = RGBColor(80, 80, 80);

// Measuring needs no window: a small bitmap's canvas with the window's font.
class TMeasure {
 public:
  explicit TMeasure(TFont& Font) : FBitmap(4, 4) { FBitmap.Canvas().Font().Assign(Font); }
  TCanvas& Canvas() { return FBitmap.Canvas(); }

 private:
  TBitmap FBitmap;
};

}  // namespace

TQvHintWindow::TQvHintWindow(TQvCustomMemo* AOwner) : TPopupWindow(AOwner), FMemo(AOwner) {
  SetControl(AOwner);
  SetColor(clBlack);
  SetTag(99);
  Font().SetName(L"Tahoma");
  Font().SetSize(10);
}

TQvHintWindow::~TQvHintWindow() = default;

void TQvHintWindow::ShowInEditor(int Left, int Top, int W, int H) {
  const POINT p = FMemo->ClientToScreen(POINT{Left, Top});
  ShowAt(p.x, p.y, W, H);
}

int TQvHintWindow::LineHeight() {
  TMeasure m(Font());
  return m.Canvas().TextHeight(L"T,g_`");
}

int TQvHintWindow::TextWidth(const std::wstring& Text) {
  TMeasure m(Font());
  return m.Canvas().TextWidth(Text);
}

int TQvHintWindow::SignatureWidth() {
  TMeasure m(Font());
  TCanvas& c = m.Canvas();
  const std::wstring* parts[] = {&part1, &part2, &part3};
  int width = 0;
  for (int i = 0; i < 3; ++i) {
    const bool bold = (Active == 1 && i == 0) || (Active == 2 && i == 1);
    c.Font().SetStyle(bold ? TFontStyles(TFontStyle::fsBold) : TFontStyles(0));
    if (i > 0) width += kPartGap;
    width += c.TextWidth(*parts[i]);
  }
  return width;
}

void TQvHintWindow::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Font().Assign(Font());
  c.Font().SetStyle(0);
  const int h = c.TextHeight(L"T,g_`");
  const int count = list.GetCount();
  const int pitch = h + kSpacing;
  FHeaderNr = std::max(1, std::min(FHeaderNr, count - 1));

  c.Brush().SetStyle(TBrushStyle::bsSolid);
  if (Active == 10) {
    const int headerBottom = std::min<int>(r.bottom, FHeaderNr * pitch);
    c.Brush().SetColor(FColorHeaderBk);
    c.FillRect(RECT{r.left, r.top, r.right, headerBottom});
    c.Brush().SetColor(FColorBodyBk);
    c.FillRect(RECT{r.left, headerBottom, r.right, r.bottom});
  } else {
    c.Brush().SetColor(FColorBodyBk);
    c.FillRect(r);
  }

  if (Active == 10) {
    // A description: header lines, then the body, the code part from FCodeStart on.
    const int step = FTextHint ? h : pitch;
    int y = kMargin;
    int i = 0;
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.Font().SetColor(FColorHeaderText);
    for (; i < std::min(FHeaderNr, count); ++i, y += step) c.TextOut(kMargin, y, list.Get(i));
    if (FTextHint) y += 2;
    c.Font().SetColor(FColorBodyText);
    for (; i < count; ++i, y += step) {
      if (i == FCodeStart) {
        c.Brush().SetStyle(TBrushStyle::bsSolid);
        c.Brush().SetColor(FColorCodeBk);
        c.FillRect(RECT{r.left, y, r.right, r.bottom});
        c.Brush().SetStyle(TBrushStyle::bsClear);
        c.Font().SetColor(FColorCodeText);
        // Code reads as it does in the editor.
        if (FMemo) c.Font().SetName(FMemo->GetFont().GetName());
      }
      c.TextOut(kMargin, y, list.Get(i));
    }
  } else {
    // A signature: its parts on the first line, the current parameter in bold; the other
    // signatures of the name below, one a line, each under a separator.
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.Font().SetColor(FColorBodyText);
    const std::wstring* parts[] = {&part1, &part2, &part3};
    int x = kMargin;
    for (int p = 0; p < 3; ++p) {
      const bool bold = (Active == 1 && p == 0) || (Active == 2 && p == 1);
      c.Font().SetStyle(bold ? TFontStyles(TFontStyle::fsBold) : TFontStyles(0));
      c.TextOut(x, kMargin, *parts[p]);
      x += c.TextWidth(*parts[p]) + kPartGap;
    }
    c.Font().SetStyle(0);
    c.Pen().SetColor(FColorHeaderBk);
    for (int i = 1, y = pitch; i < count; ++i, y += pitch) {
      c.MoveTo(r.left, y);
      c.LineTo(r.right, y);
      c.Font().SetColor(kOtherSignatures);
      c.TextOut(kMargin, y + 2, OtherSignatureText(list.Get(i)));
    }
  }

  // The frame, last, so that no fill covers it.
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(FColorHeaderBk);
  c.FrameRect(r);
}

void TQvHintWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPopupWindow::MouseDown(Button, Shift, X, Y);
  if (!FMemo) return;
  try {
    if (FMemo->CanFocus()) FMemo->SetFocus();
  } catch (...) {
    // A window that cannot take the focus now keeps the click without it.
  }
  FMemo->Invalidate();
}
