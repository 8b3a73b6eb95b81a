// Files changed on disk by other programs: each time the application becomes active (and after
// each tab change) the documents' remembered file times are compared with their files; changed
// files are offered for reloading, deleted ones for closing. Also the reload of the current
// document on request and the charset declarations of HTML and XML text, which opening uses.
//
// A document with unsaved edits is always asked about, also after "Yes to all" or "Always":
// reloading it unasked would throw its edits away for good.
#include <cmath>

#include "app/Language.h"
#include "app/Document.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "common/CharsetMap.h"
#include "common/QvUniUtils.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "platform/TaskDialog.h"

namespace {

// Two file times within this many days (6.912 s) are the same time: file systems and copies
// round them.
constexpr double kSameTime = 8e-5;

bool IsUtf16(int CodePage) { return CodePage == 1200 || CodePage == 1201; }

// The declared name mapped to a code page; the catalogue's default (an unknown or plain ASCII
// name) and UTF-16 (which a file read as bytes cannot be) leave the caller's code page.
int MapDeclaredCharset(const std::wstring& Name, int CodePage) {
  if (IsUtf16(CodePage) || Name.empty()) return CodePage;
  const int cp = CharsetMap::MimeCharsetToCodePage(Name);
  // An empty or unknown name asks for nothing: never detection (50001) in the caller's place.
  if (cp <= 0 || cp == 50001 || cp == CharsetMap::DefaultCodePage() || IsUtf16(cp)) return CodePage;
  return cp;
}

}  // namespace

// ---- The activation check -------------------------------------------------------------------------

void TMainForm::DetachActivationCheck() { FActivationCheckAttached = false; }

void TMainForm::AttachActivationCheck() { FActivationCheckAttached = true; }

TTimer* TMainForm::ExternalTimer() {
  if (!TimerExternal) {
    TimerExternal = new TTimer(this);
    TimerExternal->SetEnabled(false);
    TimerExternal->SetInterval(400);
    TimerExternal->SetOnTimer([this](TObject* Sender) { TimerExternalTimer(Sender); });
  }
  return TimerExternal;
}

void TMainForm::RestartTimerExternal() {
  if (FClosingApplication) return;
  TTimer* timer = ExternalTimer();
  timer->SetEnabled(false);
  timer->SetInterval(400);
  timer->SetEnabled(true);
}

void TMainForm::ApplicationActivated(bool Active) {
  if (!Active) {
    ExternalTimer()->SetEnabled(false);
    return;
  }
  if (FActivationCheckAttached) RestartTimerExternal();
}

void TMainForm::TimerExternalTimer(TObject*) {
  // The check waits until this window is the one the user is in.
  if (HandleAllocated() && GetActiveWindow() != GetHandle()) return;
  ExternalTimer()->SetEnabled(false);
  if (FClosingApplication) return;
  CheckFileTimeStamps();
}

// ---- The questions ----------------------------------------------------------------------------------

int TMainForm::AskDiskQuestion(const std::wstring& Text, bool WithAlways) {
  TTaskDialog dialog;
  dialog.SetTitle(LanguageText(L"Buttons", L"200"));
  dialog.SetText(Text);
  dialog.AddButton(dqYes, LanguageText(L"Buttons", L"204", L"Yes"));
  dialog.AddButton(dqNo, LanguageText(L"Buttons", L"205", L"No"));
  dialog.AddButton(dqYesToAll, LanguageText(L"Buttons", L"216", L"YesToAll"));
  dialog.AddButton(dqNoToAll, LanguageText(L"Buttons", L"215", L"NoToAll"));
  if (WithAlways) dialog.AddButton(dqAlways, LanguageText(L"Misc", L"323", L"Always"));
  return dialog.Execute(HandleAllocated() ? GetHandle() : nullptr);
}

// ---- The check --------------------------------------------------------------------------------------

void TMainForm::CheckFileTimeStamps() {
  if (!SettingsIni || !SettingsIni->ReadBool(L"EditorMisc", L"WarnChange", true)) return;
  if (FCheckTimeStampDialogOpen || FClosingTab) return;
  int deletedAnswer = dqNone, changedAnswer = dqNone;
  for (int page = GetPageCount() - 1; page >= 0; --page) {
    if (page >= GetPageCount()) continue;
    TQvMemo* memo = GetMemoControl(page);
    if (!memo || memo->GetClosing() || memo->GetLoadedFromServer()) continue;
    const std::wstring path = memo->GetFilePath();
    // New documents have no folder; "*" names are no files.
    if (path.empty() || path[0] == L'*' || ExtractFilePath(path).empty()) continue;
    const TDateTime remembered = memo->GetFileTimeStamp();
    TDateTime disk = 0;
    if (FileExists(path)) {
      disk = FileTimeUtc(path);
    } else if (!memo->GetServerPath().empty()) {
      continue;
    }
    const bool changed = remembered > 0 ? std::fabs(remembered - disk) > kSameTime : disk > 0;
    if (!changed) continue;

    if (disk == 0) {
      // Deleted: asked once; the remembered time 0 makes a file that comes back count as changed.
      memo->SetFileTimeStamp(0);
      int answer = deletedAnswer;
      if (answer != dqYesToAll && answer != dqNoToAll) {
        answer = AskDiskQuestion(LanguageText(L"Messages", L"112") + L"\r\n\r\n" + path, false);
        if (answer == dqYesToAll || answer == dqNoToAll) deletedAnswer = answer;
      }
      if (answer == dqYes || answer == dqYesToAll) {
        PageControl1->SetActivePageIndex(page);
        CloseTab(PageControl1, nullptr, memo);
      } else {
        // Its text exists nowhere else now: it stays modified until saved.
        memo->SetModified(true);
        memo->ClearAndSetModified(false, false);
      }
      continue;
    }

    int answer = changedAnswer;
    // A document with edits of its own is always asked: reloading throws the edits away.
    if ((answer != dqYesToAll && answer != dqNoToAll) || (answer == dqYesToAll && memo->GetModified())) {
      std::wstring text = LanguageText(L"Messages", L"065");
      if (memo->GetModified()) text += L"\r\n\r\n" + LanguageText(L"Messages", L"067");
      text += L"\r\n\r\n" + ExtractFileName(path);
      FCheckTimeStampDialogOpen = true;
      try {
        answer = AskDiskQuestion(text, true);
      } catch (...) {
        FCheckTimeStampDialogOpen = false;
        throw;
      }
      FCheckTimeStampDialogOpen = false;
      if (answer == dqAlways) answer = dqYesToAll;
      if (answer == dqYesToAll || answer == dqNoToAll) changedAnswer = answer;
    }
    if (answer == dqYes || answer == dqYesToAll) {
      // Give the other program time to finish writing.
      Sleep(200);
      TDocument::OfEditor(memo)->Reload();
    }
    memo->SetFileTimeStamp(FileTimeUtc(path));
  }
  ShowCurrentDocumentType();
}

void TMainForm::ShowCurrentDocumentType() {
  TQvMemo* memo = CurrentMemo();
  if (!memo || memo->GetClosing()) return;
  SetPanelText(1, DocumentTypeText(*memo));
  CheckNewlineItem(memo->GetLines()->GetSysTextType());
  SetEncodingStatus(0);
  if (GetPageCount() > 0) PageControl1->Invalidate();
}

bool TMainForm::ReloadCurrentDocument(uint32_t CodePage) {
  TQvMemo* memo = CurrentMemo();
  if (!memo) return false;
  // The text in memory goes: what was typed is saved first, or given up, or the read does not
  // happen.
  if (!QuerySaveDocument(memo)) return false;
  const bool readOnly = memo->GetReadOnly();
  TDocument::OfEditor(memo)->Reload(CodePage);
  memo->SetReadOnly(readOnly);
  ShowCurrentDocumentType();
  memo->SetModified(false);
  memo->SetModifiedAndSaved(false);
  PageControl1->Invalidate();
  return true;
}

// ---- Charset declarations ----------------------------------------------------------------------------

int TMainForm::CheckHTMLTagEncoding(const std::wstring& Text, int CodePage) {
  int headEnd = NCPosExAscii(L"</head", Text);
  if (headEnd == 0) headEnd = static_cast<int>(Text.size()) + 1;
  int at = NCPosExAscii(L"charset=", Text);
  if (at == 0) return -1;
  // The last declaration inside the head; the first one when none lies there.
  for (int next = at; next != 0 && next < headEnd; next = NCPosExAscii(L"charset=", Text, next + 1)) at = next;
  // It must stand in a meta tag.
  const size_t lt = Text.rfind(L'<', static_cast<size_t>(at - 1));
  if (lt == std::wstring::npos || NCPosExAscii(L"meta", Text.substr(lt + 1, 4)) != 1) return -1;
  const size_t start = static_cast<size_t>(at - 1) + 8;
  if (start >= Text.size()) return MapDeclaredCharset(std::wstring(), CodePage);
  size_t end = Text.find_first_of(L" \">", start + 1);
  if (end == std::wstring::npos) end = Text.size();
  return MapDeclaredCharset(Text.substr(start, end - start), CodePage);
}

int TMainForm::CheckXMLTagEncoding(const std::wstring& Text, int CodePage) {
  if (NCPosExAscii(L"?xml", Text) == 0) return -1;
  const int at = NCPosExAscii(L"encoding=", Text);
  if (at == 0) return -1;
  const size_t open = Text.find(L'"', static_cast<size_t>(at - 1) + 8);
  if (open == std::wstring::npos) return -1;
  const size_t close = Text.find(L'"', open + 1);
  if (close == std::wstring::npos) return -1;
  return MapDeclaredCharset(Text.substr(open + 1, close - open - 1), CodePage);
}
