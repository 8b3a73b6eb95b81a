// Program entry: the application object is initialised, the main form is created and shown, and
// the message loop runs until the main form is closed.
#include "app/MainForm.h"
#include "platform/Application.h"
#include "platform/Win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int CmdShow) {
  try {
    Application->Initialize();
    auto* form = new TMainForm(Application);  // owned and freed by the application object
    Application->SetMainForm(form);
    form->Show(CmdShow);
    Application->Run();
    return Application->GetExitCode();
  } catch (...) {
    HandleCurrentException();
    return 1;
  }
}
