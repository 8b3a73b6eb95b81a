// Program entry: decides the settings folder, hands the command line to a running instance
// (and ends) or becomes the first instance, registers the style files, then creates the main
// window and runs the message loop until the main window is closed.
#include "analysis/BackgroundThread.h"
#include "app/MainForm.h"
#include "app/RunOnce.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "memo/editor/QvMemo.h"
#include "app/Styles.h"
#include "platform/Application.h"
#include "platform/Win.h"

namespace {

// A second start polls this often, 50 ms apart, for the first instance's window (about five
// seconds while the first instance is still starting).
constexpr int kPolls = 100;
constexpr DWORD kPollSleep = 50;

// True when the command line went to a running instance that took it.
bool HandedToFirstInstance() {
  RunOnce = new TRunOnce(Application, L"Fenwix");
  HWND app = Application->GetHandle();
  if (RunOnce->Check(app)) return false;
  HWND first = RunOnce->GetWinHandle();
  for (int sleeps = 0; !first && sleeps < kPolls; ++sleeps) {
    Sleep(kPollSleep);
    if (sleeps + 1 < kPolls) first = RunOnce->GetWinHandle();
  }
  if (first && RunOnce->SendToInstance()) {
    delete RunOnce;
    RunOnce = nullptr;
    return true;
  }
  // Nobody answered: the entry is stale (the first instance ended abnormally while another
  // process kept the block, or hangs). Take the block over so that the files open here.
  RunOnce->ClearAll(app);
  return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    SessionEnding = false;
    SetUseUserSettingsFolder(UseUserSettingsFolder());
    Application->Initialize();
    if (HandedToFirstInstance()) return 0;
    LoadStyles();
    // Every editor analyses its document in the background from now on.
    TQvCustomMemo::SetDefaultWorkerFactory(TBackgroundThread::Factory());
    auto* form = new TMainForm(Application);  // owned and freed by the application object
    Application->SetMainForm(form);
    form->Show();
    Application->Run();
    return Application->GetExitCode();
  } catch (...) {
    HandleCurrentException();
    return 1;
  }
}
