#include "memo/editor/QvMemoPopups.h"

#include <algorithm>

#include "memo/editor/QvMemo.h"

namespace {

constexpr int kMaxListRows = 14;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;

}  // namespace

// ---- The completion list ----------------------------------------------------------------------

TAutoCompletionListBox::TAutoCompletionListBox(TComponent* AOwner) : TListBox(AOwner) {
  Font().SetName(L"Tahoma");
  SetItemHeight(18);
  SetColor(clWhite);
}

SIZE TAutoCompletionListBox::AutoAdaptSize(int /*MaxHeight*/) {
  GetHandle();  // measuring needs the window's device context
  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  int widest = 0;
  for (int i = 0; i < GetCount(); ++i) widest = std::max(widest, c.TextWidth(GetItems().Get(i)));
  const int textHeight = c.TextHeight(L"Tg_");
  const int itemHeight = textHeight <= 14 ? 18 : textHeight + 4;
  SetItemHeight(itemHeight);
  const int height = std::min(GetCount() * itemHeight + 2, kMaxListRows * itemHeight);
  const int width = widest + 100 + GetSystemMetrics(SM_CXVSCROLL) + (FShowImages ? 20 : 0);
  return SIZE{width, height};
}

// ---- The completion popup ---------------------------------------------------------------------

TAutoForm::TAutoForm(TQvCustomMemo* AOwner) : TPopupWindow(AOwner), FMemo(AOwner) {
  SetControl(AOwner);
  SetColor(clBtnFace);
  Font().SetName(L"Tahoma");
  Font().SetSize(10);
  FList = new TAutoCompletionListBox(this);
  FList->SetParent(this);
  FList->SetCursor(crArrow);
}

void TAutoForm::PlaceInEditor(int Left, int Top, int W, int H, bool bShow) {
  FEditorLeft = Left;
  FEditorTop = Top;
  const POINT p = FMemo->ClientToScreen(POINT{Left, Top});
  if (GetVisible() || bShow)
    ShowAt(p.x, p.y, W, H);
  else
    SetBounds(p.x, p.y, W, H);
}

void TAutoForm::Resize() {
  TPopupWindow::Resize();
  // The list fills the popup inside its one-pixel frame.
  FList->SetBounds(1, 1, std::max(GetWidth() - 2, 0), std::max(GetHeight() - 2, 0));
}

void TAutoForm::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Brush().SetColor(clActiveBorder);
  c.FillRect(r);
}

// ---- The document-map preview -----------------------------------------------------------------

TQvDocumentMapPreviewWindow::TQvDocumentMapPreviewWindow(TQvCustomMemo* AOwner)
    : TPopupWindow(AOwner), FMemo(AOwner) {
  SetControl(AOwner);
  SetStayOnTop(false);
}

void TQvDocumentMapPreviewWindow::Paint() {
  TCanvas& c = Canvas();
  const RECT r = GetClientRect();
  c.Brush().SetColor(FBorderColor);
  c.FillRect(r);
  c.Brush().SetColor(GetColor());
  c.FillRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  c.Font().Assign(TextFont);
  TQvMemoStrings* lines = FMemo->GetLines();
  if (!lines) return;
  // The rows around CurrentLine, drawn by the editor's line renderer as the map draws them
  // (so with the syntax's colours), in the text rectangle inside the frame.
  RECT text{r.left + 3, r.top + 2, r.right - 2, r.bottom - 2};
  const int h = std::max(FMemo->GetCharSpaceEx() * 3 / 4 + c.TextHeight(L"Tq"), 1);
  const int rows = GetHeight() / h;
  const int first = FCurrentLine - rows / 2;
  TStyle style{};
  for (int i = 0, line = first; i <= rows && text.top < text.bottom; ++i, ++line, text.top += h) {
    if (line < 0 || line >= lines->GetCount()) continue;
    const RECT row{text.left, text.top, text.right, std::min<LONG>(text.top + h, text.bottom)};
    FMemo->DrawLine(c, line, style, dmScreen, row, false, true);
  }
  // Rows run on to the right: the frame goes over them.
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(FBorderColor);
  c.FrameRect(r);
}
