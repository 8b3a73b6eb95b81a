// Closing documents: one tab, every tab, and the window's Exit command, each after the user had
// the chance to save a modified document. Answers come from Prompt: Yes saves (a failed or
// cancelled save keeps the document open), No discards, Cancel keeps everything open. Closing
// all asks every question before it removes a single tab, so a cancel leaves them all open.
#include "app/FileQue.h"
#include "app/Document.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/ShellUtils.h"
#include "common/QvMRUList.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/SysUtils.h"
#include "search/MemoRegExHooks.h"

namespace {

// Removes a tab and everything on it; the window forgets an editor that goes (free notification).
void FreePage(TElTabSheet* Page) { delete Page; }

// A quick find bar goes with its editor, so its text must not stay in the status bar.
void EndIncrementalSearchStatus(TStatusBar* Bar) {
  if (Bar) ShowIncrementalSearchStatus(*Bar, std::wstring(), std::wstring(), false);
}

}  // namespace

bool TMainForm::QuerySaveDocument(TWinControl* Editor) {
  if (PageControl1->GetPageCount() == 0) return true;
  TQvMemo* memo = DocumentOf(Editor);
  if (!memo) memo = GetMemoControl(-1);
  if (!memo || !memo->GetModified()) return true;
  std::wstring caption, text;
  ReadWideString(L"Messages", L"021", L"Message", caption);
  ReadWideString(L"Messages", L"002", L"The current file has changed. Save changes?", text);
  switch (Prompt(caption, text, mbYesNoCancel, TMsgDlgType::mtConfirmation)) {
    case mrYes:
      return FileSave(memo);
    case mrNo:
      return true;
    default:
      return false;
  }
}

bool TMainForm::CloseTab(TObject* Sender, TElTabSheet* Sheet, TWinControl* Editor) {
  if (MacroHoldsDocuments()) return false;
  TQvMemo* memo = TDocument::EditorOf(Sender);
  if (!memo) memo = TDocument::EditorOf(Editor);
  if (!memo && !Sheet) memo = GetMemoControl(-1);
  bool removed = false;
  if (QuerySaveDocument(memo)) {
    if (PageControl1->GetPageCount() > 0 && PageControl1->GetActivePage()) {
      // The tab of the document asked about: the one given, else the one holding the editor,
      // so that a document of another tab never takes the active one with it.
      TElTabSheet* page = Sheet;
      if (!page && memo) page = TDocument::TabOf(memo);
      if (!page) page = PageControl1->GetActivePage();
      if (memo) {
        RememberDocumentState(memo);
        memo->StopTimersAndThreads(false);
        const std::wstring path = memo->GetFilePath();
        // A document whose changes were discarded does not go to the recent files.
        if (!memo->GetModified() && !path.empty() && memo->GetAddToMRU()) MRU->AddFile(path);
      }
      if (TDocument* document = TDocument::OfTab(page))
        document->Close();
      else
        FreePage(page);
      EndIncrementalSearchStatus(StatusBar);
      removed = true;
      if (FFileQ) FFileQ->SaveFile();
    }
    if (PageControl1->GetPageCount() == 0) {
      if (SettingsIni->ReadBool(L"Customize", L"MinimizeNoFiles", false))
        PostMessageW(GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      else if (SettingsIni->ReadBool(L"Customize", L"CloseOnNoFiles", false))
        PostMessageW(GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    TrimWorkingSet();
  }
  // The status bar no longer describes a document that has gone.
  if (PageControl1->GetPageCount() == 0) ShowNoDocument();
  return removed;
}

bool TMainForm::QuerySaveDocuments() {
  bool yesToAll = false;
  for (int i = 0; i < PageControl1->GetPageCount(); ++i) {
    TQvMemo* memo = GetMemoControl(i);
    if (!memo || !memo->GetModified()) continue;
    if (!yesToAll) {
      PageControl1->SetActivePage(PageControl1->GetPage(i));
      std::wstring caption, text;
      ReadWideString(L"Messages", L"001", L"Fenwix Message", caption);
      ReadWideString(L"Messages", L"014", L"Save changes made to file ?", text);
      const int answer = Prompt(caption, text + L"\r\n\r\n" + ExtractFileName(memo->GetFilePath()),
                                mbYesNoCancel | mbNoToAll | mbYesToAll, TMsgDlgType::mtConfirmation);
      if (answer == mrNo) continue;
      if (answer == mrNoToAll) break;
      if (answer == mrYesToAll) {
        yesToAll = true;
      } else if (answer != mrYes) {
        PageControl1Change(PageControl1);
        return false;
      }
    }
    if (!SaveFile(memo)) {
      // A failed or cancelled save cancels the whole close at this document.
      PageControl1->SetActivePage(PageControl1->GetPage(i));
      PageControl1Change(PageControl1);
      return false;
    }
  }
  return true;
}

bool TMainForm::CloseAllDocuments(bool ApplyNoTabRules) {
  const bool result = QuerySaveDocuments();
  if (result) {
    PageControl1->BeginUpdate();
    PageControl1->SetOnChange(nullptr);
    try {
      for (int i = PageControl1->GetPageCount() - 1; i >= 0; --i) {
        TElTabSheet* page = PageControl1->GetPage(i);
        if (TQvMemo* memo = GetMemoControl(i)) {
          RememberDocumentState(memo);
          memo->StopTimersAndThreads(false);
          const std::wstring name = !memo->GetServerPath().empty() ? memo->GetServerPath() : memo->GetFilePath();
          if (!FClosingApplication && !memo->GetModified() && memo->GetAddToMRU() && !name.empty())
            MRU->AddFile(name);
        }
        FreePage(page);
      }
      EndIncrementalSearchStatus(StatusBar);
    } catch (...) {
      PageControl1->EndUpdate();
      SetTabBarChangeEvent();
      throw;
    }
    PageControl1->EndUpdate();
    SetTabBarChangeEvent();
    if (FFileQ) FFileQ->SaveFile();
    if (ApplyNoTabRules && !FClosingApplication && PageControl1->GetPageCount() == 0) {
      if (SettingsIni->ReadBool(L"Customize", L"MinimizeNoFiles", false))
        PostMessageW(GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      else if (SettingsIni->ReadBool(L"Customize", L"CloseOnNoFiles", false))
        CloseActionExecute(this);
    }
  }
  if (!SessionEnding && !FClosingApplication) {
    TrimWorkingSet();
    if (PageControl1->GetPageCount() == 0) ShowNoDocument();
  }
  return result;
}

void TMainForm::ClearDocumentDisplay() {
  SetCaption(L"Fenwix");
  EndIncrementalSearchStatus(StatusBar);
  SetPanelText(1, std::wstring());
  SetPanelText(6, std::wstring());
  SetPanelText(7, std::wstring());
}

void TMainForm::ShowNoDocument() {
  ClearDocumentDisplay();
  SetModifiedStatus(false, false);
}

void TMainForm::CloseActionExecute(TObject*) { CloseTab(nullptr, nullptr, nullptr); }

void TMainForm::CloseAllActionExecute(TObject*) { CloseAllDocuments(true); }

void TMainForm::ExitActionExecute(TObject*) { Close(); }
