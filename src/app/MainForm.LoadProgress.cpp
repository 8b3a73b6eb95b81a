// The progress of a long load. Reading a file of a gigabyte takes many seconds on the GUI
// thread; without this the window would show nothing of the document (not even its tab) until
// the end. The tab with the file's name is shown before the read, the status bar's simple mode
// shows how far the line store has come, and the window's paints are served while it reads.
//
// Only paints are served: input, timers and posted messages wait for the end of the load, so
// nothing the user does can open or close a document (this one included) while its rows are
// being made. The editor stays hidden until its text is there: painting it would read a store
// that is still growing and a view that has not been laid out for it.
#include <algorithm>

#include "app/MainForm.h"
#include "memo/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/SysUtils.h"

std::wstring TMainForm::LoadProgressText(const std::wstring& Name, int Percent) {
  std::wstring text = L"Loading \"" + Name + L"\"...";
  if (Percent >= 0) text += L" " + std::to_wstring(Percent) + L"%";
  return text;
}

void TMainForm::BeginLoadProgress(TElTabSheet* Sheet, TQvMemo* Memo, const std::wstring& Path) {
  if (!Sheet || !Memo || !StatusBar || FLoadProgress.Active) return;
  FLoadProgress = TLoadProgressState{};
  FLoadProgress.Active = true;
  FLoadProgress.Name = ExtractFileName(Path);
  Memo->SetVisible(false);
  Sheet->SetTabVisible(true);
  PageControl1->SetActivePage(Sheet);
  SetCaption(L"Fenwix - " + Path);
  StatusBar->SetSimpleText(LoadProgressText(FLoadProgress.Name, -1));
  StatusBar->SetSimplePanel(true);
  Memo->GetLines()->SetOnProgress([this](int64_t Position, int64_t Length) { LoadProgress(Position, Length); });
  PageControl1->Invalidate();
  PaintDuringLoad();
}

void TMainForm::LoadProgress(int64_t Position, int64_t Length) {
  if (!FLoadProgress.Active || Position < 0) return;
  // The store reports the whole size once at its start; later reports count from the start of
  // the block being parsed, which the whole size measures.
  if (Position == 0 && FLoadProgress.Total == 0) FLoadProgress.Total = Length;
  const int64_t total = FLoadProgress.Total > 0 ? FLoadProgress.Total : Length;
  const int percent = total > 0 ? static_cast<int>(std::min<int64_t>(100, Position * 100 / total)) : 0;
  const uint64_t now = GetTickCount64();
  // Every tenth of the way is painted, and in between a new figure at most ten times a second:
  // a paint costs far more than the ten thousand characters between two reports.
  const bool newTenth = FLoadProgress.Shown < 0 || percent / 10 != FLoadProgress.Shown / 10;
  if (!newTenth && (percent == FLoadProgress.Shown || now - FLoadProgress.PaintedAt < 100)) return;
  FLoadProgress.Shown = percent;
  StatusBar->SetSimpleText(LoadProgressText(FLoadProgress.Name, percent));
  PaintDuringLoad();
}

void TMainForm::PaintDuringLoad() {
  FLoadProgress.PaintedAt = GetTickCount64();
  if (!HandleAllocated() || !IsWindowVisible(GetHandle())) return;
  RedrawWindow(GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Parts of the window that another window uncovered are known only once the system's queue is
  // looked at; a window whose paint leaves its area invalid must not hold the load, hence the
  // bound.
  MSG msg;
  for (int i = 0; i < 64 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) DispatchMessageW(&msg);
}

void TMainForm::EndLoadProgress(TQvMemo* Memo) {
  if (!FLoadProgress.Active) return;
  FLoadProgress.Active = false;
  if (Memo) {
    Memo->GetLines()->SetOnProgress(nullptr);
    Memo->SetVisible(true);
  }
  if (StatusBar) {
    StatusBar->SetSimplePanel(false);
    StatusBar->SetSimpleText(std::wstring());
  }
}
