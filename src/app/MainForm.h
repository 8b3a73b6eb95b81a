#pragma once
// The program's main window. For now an empty frame captioned "Fenwix"; closing it ends the
// program (it is the application's main form).
#include "platform/Window.h"

class TMainForm : public TWindow {
 public:
  explicit TMainForm(TComponent* AOwner = nullptr);

 protected:
  void CreateParams(TCreateParams& Params) override;
};
