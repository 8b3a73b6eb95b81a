#include "memo/editor/QvMemoHintWindow.h"

#include "memo/editor/QvMemo.h"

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

void TQvHintWindow::Paint() {}
