#include "memo/editor/RTLForm.h"

#include <algorithm>

namespace {

// The box reads right to left: text starts at the right edge, the reading order is right to
// left and its vertical scroll bar stands at the left.
class TRTLMemo : public TMemo {
 public:
  using TMemo::TMemo;

 protected:
  DWORD InnerStyle() const override { return TMemo::InnerStyle() | ES_RIGHT; }
  void InnerCreated() override {
    const HWND wnd = GetInnerHandle();
    const LONG_PTR ex = GetWindowLongPtrW(wnd, GWL_EXSTYLE);
    SetWindowLongPtrW(wnd, GWL_EXSTYLE, ex | WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR);
    TMemo::InnerCreated();
  }
};

// The design: a client area of 635 x 299, the box 8 pixels in with the buttons below it at the
// right, each 75 x 25.
constexpr int kMargin = 8;
constexpr int kButtonW = 75, kButtonH = 25, kButtonGap = 6;

}  // namespace

TRTLForm::TRTLForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption(L"Right-to-left text");
  SetPosition(TPosition::poMainFormCenter);
  SetColor(clBtnFace);
  Font().SetName(L"Tahoma");
  Font().SetHeight(-11);
  SetBounds(0, 0, 651, 338);

  Memo1 = new TRTLMemo(this);
  Memo1->SetParent(this);
  Memo1->Font().SetName(L"Tahoma");
  Memo1->SetScrollBars(TMemoScrollBars::Both);
  Memo1->SetWordWrap(false);
  Memo1->SetTag(99);
  Memo1->SetTabStop(true);
  // Seen before the box acts on them, as the form's key preview.
  Memo1->SetOnKeyDown([this](TObject* Sender, WORD& Key, TShiftState Shift) { TntFormKeyDown(Sender, Key, Shift); });

  btnOk = new TButton(this);
  btnOk->SetParent(this);
  btnOk->SetCaption(L"Ok");
  btnOk->SetOnClick([this](TObject*) { SetModalResult(mrOk); });
  btnOk->SetOnKeyDown([this](TObject* Sender, WORD& Key, TShiftState Shift) {
    TntFormKeyDown(Sender, Key, Shift);
    // Enter on a button presses it, as the dialog's default button.
    if (Key == VK_RETURN) {
      Key = 0;
      SetModalResult(mrOk);
    }
  });
  btnCancel = new TButton(this);
  btnCancel->SetParent(this);
  btnCancel->SetCaption(L"Cancel");
  btnCancel->SetOnClick([this](TObject*) { SetModalResult(mrCancel); });
  btnCancel->SetOnKeyDown([this](TObject* Sender, WORD& Key, TShiftState Shift) {
    TntFormKeyDown(Sender, Key, Shift);
    if (Key == VK_RETURN) {
      Key = 0;
      SetModalResult(mrCancel);
    }
  });
  SetOnKeyDown([this](TObject* Sender, WORD& Key, TShiftState Shift) { TntFormKeyDown(Sender, Key, Shift); });
  SetActiveControl(Memo1);
  Resize();
  DoCreate();
}

TRTLForm::~TRTLForm() { DoDestroy(); }

void TRTLForm::TntFormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  Key = 0;
  SetModalResult(mrCancel);
}

void TRTLForm::Resize() {
  TForm::Resize();
  if (!Memo1 || !btnOk || !btnCancel) return;
  // The box keeps its margins on all four sides, the buttons their place at the bottom right.
  const RECT c = GetClientRect();
  const int w = std::max<int>(c.right, 2 * kMargin + 2 * kButtonW + kButtonGap);
  const int h = std::max<int>(c.bottom, 3 * kMargin + kButtonH + 20);
  const int buttonsTop = h - kButtonH - kMargin;
  Memo1->SetBounds(kMargin, kMargin, w - 2 * kMargin, buttonsTop - 2 * kMargin + 2);
  btnCancel->SetBounds(w - kMargin - kButtonW, buttonsTop, kButtonW, kButtonH);
  btnOk->SetBounds(w - kMargin - 2 * kButtonW - kButtonGap, buttonsTop, kButtonW, kButtonH);
}
