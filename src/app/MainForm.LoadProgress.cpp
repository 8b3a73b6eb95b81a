// The progress of a long load. Reading a file of a gigabyte takes seconds on the GUI thread;
// without this the window would show nothing of the document (not even its tab) until the end.
// The tab with the file's name is shown before the read, the status bar's simple mode shows how
// far the line store has come, and the window's paints are served while it reads. The editor
// shows the rows already read as soon as there are any: the first screen of a file of any size
// is there after its first few thousand characters, while the rest is still being read.
//
// Only paints are served: input, timers and posted messages wait for the end of the load, so
// nothing the user does can open or close a document (this one included) while its rows are
// being made. What still comes in is what other threads and programs send, which a thread takes
// whenever it looks at its queue: the editor is read-only until the end, so that no sent key or
// paste changes rows under the reader, and a request to close the window ends the read between
// two rows and closes the window afterwards, with the half-read document never shown as opened.
// The store reports its progress between rows and with its lock let go, so a paint in between
// reads whole rows; the view is laid out again for the whole text once the read ends.
#include <algorithm>
#include <climits>

#include "app/MainForm.h"
#include "app/Language.h"
#include "app/SaveProgress.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/SysUtils.h"

std::wstring TMainForm::LoadProgressText(const std::wstring& Name, int Percent) {
  std::wstring text = LanguageText(L"Messages", L"180", L"Loading") + L" \"" + Name + L"\"...";
  if (Percent >= 0) text += L" " + std::to_wstring(Percent) + L"%";
  return text;
}

void TMainForm::BeginLoadProgress(TElTabSheet* Sheet, TQvMemo* Memo, const std::wstring& Path) {
  if (!Sheet || !Memo || !StatusBar || FLoadProgress.Active) return;
  FLoadProgress = TLoadProgressState{};
  FLoadProgress.Active = true;
  FLoadProgress.Name = ExtractFileName(Path);
  FLoadProgress.Memo = Memo;
  FLoadProgress.ReadOnly = Memo->GetReadOnly();
  Memo->SetReadOnly(true);
  Memo->SetVisible(false);
  Sheet->SetTabVisible(true);
  PageControl1->SetActivePage(Sheet);
  // The command line and the Open command open their files with the tab bar in its update mode,
  // which would hold the new page back until the last file is read.
  PageControl1->ApplyPendingLayout();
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
  TQvMemo* memo = FLoadProgress.Memo;
  const int rows = memo ? memo->GetLines()->GetCount() : 0;
  // The first rows go on screen at once: the editor is shown as soon as the store holds any
  // (the hex view and binary rows wait for the end, they are laid out as a whole).
  const bool firstText = !FLoadProgress.TextShown && memo && rows > 0 && !memo->GetHexView() && !memo->GetBinaryMode();
  // Rows still arriving on the screen's part of the document are painted as they come. Once the
  // screen is full the editor's geometry is not asked again: a report comes every ten thousand
  // characters.
  constexpr int kScreenFull = INT_MAX;
  const bool screenGrows =
      FLoadProgress.TextShown && FLoadProgress.RowsPainted != kScreenFull && rows > FLoadProgress.RowsPainted;
  // Every tenth of the way is painted, and in between a new figure at most four times a second:
  // a paint costs as much as reading a few hundred thousand characters.
  const bool newTenth = FLoadProgress.Shown < 0 || percent / 10 != FLoadProgress.Shown / 10;
  if (!firstText && !newTenth && !FLoadProgress.CloseAsked &&
      ((percent == FLoadProgress.Shown && !screenGrows) || now - FLoadProgress.PaintedAt < 250))
    return;
  if (firstText) {
    FLoadProgress.TextShown = true;
    memo->SetVisible(true);
  }
  if (firstText || screenGrows) {
    memo->Invalidate();
    FLoadProgress.RowsPainted = rows > memo->GetTopLine() + memo->GetVisibleRowMax() ? kScreenFull : rows;
  }
  FLoadProgress.Shown = percent;
  StatusBar->SetSimpleText(LoadProgressText(FLoadProgress.Name, percent));
  PaintDuringLoad();
  // The close came in while the paints were served: the read ends here, between two rows.
  if (FLoadProgress.CloseAsked) throw TLoadCancelled();
}

void TMainForm::PaintDuringLoad() {
  FLoadProgress.PaintedAt = GetTickCount64();
  PaintWhileBusy(*this);
}

void TMainForm::EndLoadProgress(TQvMemo* Memo) {
  if (!FLoadProgress.Active) return;
  FLoadProgress.Active = false;
  if (Memo) {
    Memo->GetLines()->SetOnProgress(nullptr);
    Memo->SetReadOnly(FLoadProgress.ReadOnly);
    Memo->SetVisible(true);
  }
  FLoadProgress.Memo = nullptr;
  if (StatusBar) {
    StatusBar->SetSimplePanel(false);
    StatusBar->SetSimpleText(std::wstring());
  }
}
