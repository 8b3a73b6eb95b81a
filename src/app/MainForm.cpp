#include "app/MainForm.h"

TMainForm::TMainForm(TComponent* AOwner) : TWindow(AOwner) {
  SetCaption(L"Fenwix");
}

void TMainForm::CreateParams(TCreateParams& Params) {
  TWindow::CreateParams(Params);
  // Other programs and the second instance find the main window by this class name.
  Params.WinClassName = L"TMainForm";
}
