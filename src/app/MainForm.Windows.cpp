// Several main windows in one process. The first window (the application's main form) lists the
// extra ones it did not make itself: "/MULTI" and a second start with Ctrl make them for a command
// line, a tab dragged onto nothing or sent to a new window makes one for that tab. A tab moves
// between windows whole: its sheet changes owner and tab bar, and its editor's events, drop
// registration, hint and popups follow it. Closing the first window while extra ones exist closes
// only its own documents and takes over the tabs of the last extra window, which goes.
//
// Also here: the application's pre-dispatch hook that sends the mouse wheel to the control under
// the pointer. It is installed once for the process and reads no window's state but what it
// finds at the moment, so no window's end can leave it pointing at a freed window.
#include <algorithm>

#include "app/Document.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/ShellUtils.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"
#include "platform/ComCtrls.h"
#include "platform/OleDropTarget.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace {

// Every main window in the order of creation.
std::vector<TMainForm*>& AllWindows() {
  static std::vector<TMainForm*> windows;
  return windows;
}

void InstallWheelHook() {
  static bool installed = false;
  if (installed || !Application) return;
  installed = true;
  Application->AddOnMessage([](MSG& Msg, bool& Handled) {
    if (TMainForm::MsgHandler(Msg)) Handled = true;
  });
}

// The editor a tab sheet holds, nullptr when it holds none.
TQvMemo* EditorOfSheet(TElTabSheet* Sheet) { return TDocument::EditorOfTab(Sheet); }

// The popups that serve Control (document-map preview, hints, completion) belong to the window
// that shows it: they stay above it and go with it.
void ReownPopups(TWinControl* Control, HWND NewRoot) {
  struct TFind {
    TWinControl* Control;
    HWND Root;
  } find{Control, NewRoot};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Wnd, LPARAM Param) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(Param);
        auto* popup = dynamic_cast<TPopupWindow*>(FindControl(Wnd));
        if (!popup || !popup->GetControl()) return TRUE;
        for (TWinControl* c = popup->GetControl(); c; c = c->GetParent())
          if (c == f->Control) {
            SetWindowLongPtrW(Wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(f->Root));
            break;
          }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
}

}  // namespace

// ---- The windows and their list ----------------------------------------------------------------

void TMainForm::EnterWindowList() {
  AllWindows().push_back(this);
  InstallWheelHook();
}

void TMainForm::LeaveWindowList() {
  auto& windows = AllWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  for (TMainForm* w : windows) w->DeleteExtForm(this);
}

const std::vector<TMainForm*>& TMainForm::MainWindows() { return AllWindows(); }

TMainForm* TMainForm::FirstWindow() {
  for (TMainForm* w : AllWindows())
    if (w->IsFirstWindow()) return w;
  return nullptr;
}

void TMainForm::AddExtForm(TMainForm* AForm) {
  if (AForm && AForm != this) FExtFormList.push_back(AForm);
}

void TMainForm::DeleteExtForm(TMainForm* AForm) {
  const auto it = std::find(FExtFormList.begin(), FExtFormList.end(), AForm);
  if (it != FExtFormList.end()) FExtFormList.erase(it);
}

bool TMainForm::FindExtForm(TMainForm* AForm) const {
  return std::find(FExtFormList.begin(), FExtFormList.end(), AForm) != FExtFormList.end();
}

TMainForm* TMainForm::GetLastExtForm() const { return FExtFormList.empty() ? nullptr : FExtFormList.back(); }

TMainForm* TMainForm::CreateExtraWindow(const std::vector<std::wstring>& FileList) {
  auto* form = new TMainForm(nullptr);
  form->FParamList = FileList;
  form->FIsExternalForm = true;
  // A window of its own on the taskbar: it is neither hidden nor kept above with the first one.
  form->SetOwnerWindow(GetDesktopWindow());
  // Listed before it is shown, so that a window whose first files fail to open is still known.
  if (TMainForm* first = FirstWindow()) first->AddExtForm(form);
  form->Show();
  return form;
}

void TMainForm::OpenParamList() {
  if (FParamList.empty()) return;
  std::vector<std::wstring> names;
  names.swap(FParamList);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::wstring& A, const std::wstring& B) { return AnsiCompareText(A, B) < 0; });
  PageControl1->BeginUpdate();
  try {
    // Each file that fails is reported by the open; the others still open.
    for (const std::wstring& name : names) LoadFile(name, 50001, false, true);
  } catch (...) {
    PageControl1->EndUpdate();
    throw;
  }
  PageControl1->EndUpdate();
  PageControl1Change(PageControl1);
  TrimWorkingSet();
}

void TMainForm::FreeExtraWindows() {
  // The first window goes without absorbing them (the Windows session ends): their documents
  // are in the recovery folder already.
  const std::vector<TMainForm*> extra = FExtFormList;
  FExtFormList.clear();
  for (TMainForm* form : extra)
    if (std::find(AllWindows().begin(), AllWindows().end(), form) != AllWindows().end()) delete form;
}

bool TMainForm::AbsorbLastExtraWindow() {
  TMainForm* last = GetLastExtForm();
  if (!last) return false;
  DeleteExtForm(last);
  TakeOverTabs(last);
  // The first window takes the place of the one it absorbed.
  if (last->HandleAllocated() && HandleAllocated()) {
    RECT r{};
    if (GetWindowRect(last->GetHandle(), &r))
      SetWindowPos(GetHandle(), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  last->UnregisterInstanceWindow();
  last->Release();
  return true;
}

// ---- Moving tabs -------------------------------------------------------------------------------

void TMainForm::ReleaseMovedEditor(TQvMemo* Memo) {
  if (!Memo) return;
  if (FDropTarget && Memo->HandleAllocated()) FDropTarget->Unregister(Memo->GetHandle());
  if (FActiveMemo == Memo) {
    FActiveMemo->RemoveFreeNotification(this);
    FActiveMemo = nullptr;
  }
  if (FTextDragSource == Memo) FTextDragSource = nullptr;
}

bool TMainForm::MoveTabHere(TElTabSheet* Sheet, bool Activate) {
  TElPageControl* bar = Sheet ? Sheet->GetPageControl() : nullptr;
  auto* source = bar ? dynamic_cast<TMainForm*>(GetParentForm(bar)) : nullptr;
  if (!source || source->PageControl1 != bar) return false;
  if (source == this) {
    if (Activate) PageControl1->SetActivePage(Sheet);
    return true;
  }
  TQvMemo* memo = EditorOfSheet(Sheet);
  if (memo) memo->SetMemoActive(false);
  source->ReleaseMovedEditor(memo);
  if (source->FTab == Sheet) {
    source->FTab = nullptr;
    source->FClosingTab = false;
  }
  // Leaving the bar is no close: the source's removal handling, which stops the editor as it
  // goes, is held while the sheet moves.
  const TElRemoveTabEvent removal = bar->GetOnRemoveTab();
  bar->SetOnRemoveTab(nullptr);
  try {
    // The sheet (and with it the editor) is freed by the window that shows it.
    if (Sheet->GetOwner()) Sheet->GetOwner()->RemoveComponent(Sheet);
    InsertComponent(Sheet);
    Sheet->SetPageControl(PageControl1);
  } catch (...) {
    bar->SetOnRemoveTab(removal);
    throw;
  }
  bar->SetOnRemoveTab(removal);
  // A window left without tabs shows no document's name or state.
  if (bar->GetPageCount() == 0) source->ClearDocumentDisplay();
  Sheet->SetOnShowHint([this](TObject* Sender, std::wstring& HintText) { TabShowHint(Sender, HintText); });
  if (memo) {
    ConnectDocument(memo);
    RegisterDropTargets(memo);
    if (HandleAllocated()) ReownPopups(memo, GetHandle());
  }
  if (Activate) PageControl1->SetActivePage(Sheet);
  return true;
}

void TMainForm::TakeOverTabs(TMainForm* Source) {
  if (!Source || Source == this) return;
  TElTabSheet* active = Source->PageControl1->GetActivePage();
  if (!active) active = Source->PageControl1->GetPage(0);
  // The window that gives its tabs away shows none of them as they go.
  Source->PageControl1->SetOnChange(nullptr);
  PageControl1->BeginUpdate();
  try {
    while (Source->PageControl1->GetPageCount() > 0)
      if (!MoveTabHere(Source->PageControl1->GetPage(0), false)) break;
  } catch (...) {
    PageControl1->EndUpdate();
    Source->SetTabBarChangeEvent();
    throw;
  }
  PageControl1->EndUpdate();
  Source->SetTabBarChangeEvent();
  if (!active || PageControl1->IndexOfPage(active) < 0 || PageControl1->GetActivePage() == active ||
      !PageControl1->SetActivePage(active))
    PageControl1Change(PageControl1);
}

void TMainForm::UpdateMovedTab() {
  TQvMemo* memo = GetMemoControl(-1);
  if (!memo) return;
  SetMemoEvents(memo);
  if (HandleAllocated()) ReownPopups(memo, GetHandle());
  memo->SetMemoActive(true);
  MakeCurrent(memo);
  try {
    if (memo->CanFocus()) memo->SetFocus();
  } catch (const std::exception&) {
    // The focus is a convenience; the tab has moved all the same.
  }
}

TMainForm* TMainForm::MoveActiveTabToNewWindow() {
  TElTabSheet* sheet = PageControl1->GetActivePage();
  if (!sheet) return nullptr;
  if (TQvMemo* memo = EditorOfSheet(sheet)) memo->SetMemoActive(false);
  TMainForm* form = CreateExtraWindow({});
  form->MoveTabHere(sheet, true);
  form->UpdateMovedTab();
  return form;
}

// ---- The wheel ---------------------------------------------------------------------------------

bool TMainForm::MsgHandler(MSG& Msg) {
  if (Msg.message != WM_MOUSEWHEEL) return false;
  // The program is closing: the wheel is left to the windows as they are.
  if (TMainForm* first = FirstWindow(); first && first->FClosingApplication) return false;
  const POINT at{static_cast<short>(LOWORD(Msg.lParam)), static_cast<short>(HIWORD(Msg.lParam))};
  TWinControl* control = FindControl(WindowFromPoint(at));
  if (!control || !control->HandleAllocated()) return false;
  // The wheel is for the window it went to anyway (the one with the focus is under the pointer).
  if (control->GetHandle() == Msg.hwnd) return false;
  if (dynamic_cast<TElPageControl*>(control)) {
    SendMessageW(control->GetHandle(), WM_MOUSEWHEEL, Msg.wParam, Msg.lParam);
    return true;
  }
  if (!dynamic_cast<TListBox*>(control) && !TDocument::EditorOf(control)) return false;
  const bool down = static_cast<short>(HIWORD(Msg.wParam)) < 0;
  UINT lines = 3;
  if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  if (lines == WHEEL_PAGESCROLL) {
    // "One screen per notch": a page, not four billion lines.
    SendMessageW(control->GetHandle(), WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
    return true;
  }
  for (UINT i = 0; i < std::min<UINT>(lines, 100); ++i)
    SendMessageW(control->GetHandle(), WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
  return true;
}
