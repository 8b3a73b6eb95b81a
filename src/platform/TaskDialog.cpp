#include "platform/TaskDialog.h"

#include "platform/Dialogs.h"

#include <commctrl.h>

namespace {

using TTaskDialogIndirect = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The module this code lives in; its manifest resource 2 asks for the common controls 6.
HMODULE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

// The task dialog lives only in version 6 of the common controls, which a process gets only
// through a manifest. A program started without one (the tests) gets it through an activation
// context made from the manifest resource that every program of the project carries.
class TCommonControls6 {
 public:
  TCommonControls6() {
    wchar_t path[MAX_PATH] = {};
    HMODULE module = OwnModule();
    GetModuleFileNameW(module, path, MAX_PATH);
    ACTCTXW ctx{};
    ctx.cbSize = sizeof(ctx);
    ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    ctx.lpSource = path;
    ctx.hModule = module;
    ctx.lpResourceName = MAKEINTRESOURCEW(2);
    FContext = CreateActCtxW(&ctx);
    ULONG_PTR cookie = 0;
    const bool active = FContext != INVALID_HANDLE_VALUE && ActivateActCtx(FContext, &cookie);
    FLibrary = LoadLibraryW(L"comctl32.dll");
    if (FLibrary)
      FProc = reinterpret_cast<TTaskDialogIndirect>(
          reinterpret_cast<void*>(GetProcAddress(FLibrary, "TaskDialogIndirect")));
    if (active) DeactivateActCtx(0, cookie);
  }
  HANDLE Context() const { return FContext; }
  TTaskDialogIndirect Proc() const { return FProc; }

 private:
  HANDLE FContext = INVALID_HANDLE_VALUE;
  HMODULE FLibrary = nullptr;
  TTaskDialogIndirect FProc = nullptr;
};

const TCommonControls6& CommonControls6() {
  static const TCommonControls6 controls;  // kept for the process: the library stays loaded
  return controls;
}

}  // namespace

int TTaskDialog::Execute(HWND Owner) {
  if (HasPromptAnswerer()) {
    TPromptRequest request;
    request.Kind = TPromptKind::pkTaskDialog;
    request.Caption = FTitle;
    request.Text = FText;
    request.TaskDialog = this;
    const int answer = AskUser(request);
    for (const TButton& b : FButtons)
      if (b.Id == answer) return answer;
    return 0;
  }
  const TCommonControls6& controls = CommonControls6();
  if (!controls.Proc()) return 0;
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (const TButton& b : FButtons) buttons.push_back({b.Id, b.Caption.c_str()});
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = Owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = FTitle.c_str();
  config.pszContent = FText.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = FDefaultButton ? FDefaultButton : (FButtons.empty() ? 0 : FButtons.front().Id);
  ULONG_PTR cookie = 0;
  const bool active = controls.Context() != INVALID_HANDLE_VALUE && ActivateActCtx(controls.Context(), &cookie);
  int pressed = 0;
  const HRESULT hr = controls.Proc()(&config, &pressed, nullptr, nullptr);
  if (active) DeactivateActCtx(0, cookie);
  if (FAILED(hr)) return 0;
  for (const TButton& b : FButtons)
    if (b.Id == pressed) return pressed;
  // Escape or the close box: no button.
  return 0;
}
