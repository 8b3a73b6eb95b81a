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

// Escape and the close box end the dialog without a button. Some systems let a task dialog go
// only through one of its buttons even with cancellation allowed; the dialog's own window is
// taught to end on the cancel command.
LRESULT CALLBACK CancelProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR Id, DWORD_PTR) {
  if ((Msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || (Msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
    EndDialog(Wnd, IDCANCEL);
    return 0;
  }
  if (Msg == WM_NCDESTROY) RemoveWindowSubclass(Wnd, CancelProc, Id);
  return DefSubclassProc(Wnd, Msg, wParam, lParam);
}

HRESULT CALLBACK TaskDialogCallback(HWND Wnd, UINT Notification, WPARAM, LPARAM, LONG_PTR) {
  if (Notification == TDN_CREATED) SetWindowSubclass(Wnd, CancelProc, 1, 0);
  return S_OK;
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
  // The system's ids of the buttons are their places above a base that no common answer
  // (IDCANCEL for Escape) can meet, whatever ids the caller chose.
  constexpr int kBase = 1000;
  std::vector<TASKDIALOG_BUTTON> buttons;
  int defaultButton = kBase;
  for (size_t i = 0; i < FButtons.size(); ++i) {
    buttons.push_back({kBase + static_cast<int>(i), FButtons[i].Caption.c_str()});
    if (FButtons[i].Id == FDefaultButton) defaultButton = kBase + static_cast<int>(i);
  }
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = Owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = FTitle.c_str();
  config.pszContent = FText.c_str();
  config.pfCallback = TaskDialogCallback;
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = FButtons.empty() ? 0 : defaultButton;
  ULONG_PTR cookie = 0;
  const bool active = controls.Context() != INVALID_HANDLE_VALUE && ActivateActCtx(controls.Context(), &cookie);
  int pressed = 0;
  const HRESULT hr = controls.Proc()(&config, &pressed, nullptr, nullptr);
  if (active) DeactivateActCtx(0, cookie);
  if (FAILED(hr)) return 0;
  const int index = pressed - kBase;
  // Escape or the close box: no button.
  return index >= 0 && index < static_cast<int>(FButtons.size()) ? FButtons[static_cast<size_t>(index)].Id : 0;
}
