// Saving documents: Save, Save as and Save all, and the write that the close questions use.
//
// Every write goes through WriteDocument, which makes sure the document's code page can hold
// its text: a character the code page lacks would reach the file as "?" (or as a look-alike),
// so the user chooses between UTF-8, writing anyway, and not saving. The write itself finds
// such a character (its encoding pass visits every one anyway) and stops there before the file
// is touched; the question follows, and the answer writes again. The line store writes beside
// the file and replaces it only when the new text is on the disk, so a failed write leaves the
// file whole and the document modified. The background analysis is halted before any of it, and
// the window keeps painting and shows the progress while a long write runs.
#include <algorithm>
#include <utility>
#include <vector>

#include "app/Document.h"
#include "app/MainForm.h"
#include "app/Language.h"
#include "app/OpenSaveDlg.h"
#include "app/EditorConfigTarget.h"
#include "app/SaveProgress.h"
#include "app/ShellGlobals.h"
#include "common/CharsetMap.h"
#include "common/EditCfg.h"
#include "common/QvMRUList.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

constexpr uint32_t kUTF8 = 65001;

// The background analysis halted for a save's whole course, its checks included: it would
// otherwise go on reading (and copying) rows beside them. Released only when it ran before.
class THaltForSave {
 public:
  explicit THaltForSave(TQvMemo& Memo) : FMemo(Memo), FWasHalted(Memo.GetHaltBkThread()) { FMemo.SuspendThread(true); }
  ~THaltForSave() {
    if (FWasHalted || FMemo.GetClosing()) return;
    try {
      FMemo.SuspendThread(false);
    } catch (...) {
      // A worker that cannot be remade leaves the editor without background work.
    }
  }
  THaltForSave(const THaltForSave&) = delete;
  THaltForSave& operator=(const THaltForSave&) = delete;

 private:
  TQvMemo& FMemo;
  bool FWasHalted;
};

}  // namespace

// =================================================================================================
// Progress

TSaveProgress::TSaveProgress(TWinControl& Window, TStatusBar* Bar, TQvMemoStrings& Lines, const std::wstring& Name)
    : FWindow(Window), FBar(Bar), FLines(Lines), FPrevious(Lines.GetOnProgress()), FName(Name) {
  Lines.SetOnProgress([this](int64_t Row, int64_t Rows) { Report(Row, Rows); });
}

TSaveProgress::~TSaveProgress() {
  FLines.SetOnProgress(std::move(FPrevious));
  if (!FShown) return;
  FBar->SetSimpleText(FTextBefore);
  FBar->SetSimplePanel(FSimpleBefore);
}

std::wstring TSaveProgress::Text(const std::wstring& Name, int Percent) {
  return LanguageText(L"Messages", L"181", L"Saving") + L" \"" + Name + L"\"... " + std::to_wstring(Percent) + L"%";
}

void TSaveProgress::Report(int64_t Row, int64_t Rows) {
  if (Row < 0) return;
  TStatusBar* bar = FBar;
  if (!FName.empty() && bar) {
    const int percent = Rows > 0 ? static_cast<int>(std::min<int64_t>(100, Row * 100 / Rows)) : 100;
    const uint64_t now = GetTickCount64();
    // A new figure at most ten times a second: each one repaints the bar.
    if (percent != FPercent && (FPercent < 0 || now - FShownAt >= 100)) {
      if (!FShown) {
        FShown = true;
        FSimpleBefore = bar->GetSimplePanel();
        FTextBefore = bar->GetSimpleText();
        bar->SetSimplePanel(true);
      }
      FPercent = percent;
      FShownAt = now;
      bar->SetSimpleText(Text(FName, percent));
    }
  }
  PaintWhileBusy(FWindow);
}

void PaintWhileBusy(TWinControl& Window) {
  if (!Window.HandleAllocated() || !IsWindowVisible(Window.GetHandle())) return;
  RedrawWindow(Window.GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Parts of the window that another window uncovered are known only once the system's queue is
  // looked at; a window whose paint leaves its area invalid must not hold the caller, hence the
  // bound.
  MSG msg;
  for (int i = 0; i < 64 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) DispatchMessageW(&msg);
}

// =================================================================================================
// Checks before writing

bool TMainForm::ConfirmEncodable(TQvMemo& Memo, int Line, bool& bCheck) {
  TQvMemoStrings& lines = *Memo.GetLines();
  const uint32_t cp = lines.GetCodePage();
  // An OEM-view row holds the file's bytes as characters 0..255: one typed above them would
  // reach the file as its low byte alone, another character.
  const bool oemView = Memo.GetIsASCII();
  const std::wstring text =
      Format(L"The encoding {} cannot hold some characters of \"{}\" (the first one on line {}); they would be "
             L"written as {}.\r\n\r\nYes: save it as UTF-8 instead\r\nNo: save it anyway\r\nCancel: do not save it",
             CharsetMap::CodePageToCharsetName(cp == 0 ? static_cast<int>(GetACP()) : static_cast<int>(cp)),
             ExtractFileName(Memo.GetFilePath()), Line + 1, oemView ? L"other characters" : L"\"?\"");
  switch (Prompt(L"Fenwix", text, mbYesNoCancel, TMsgDlgType::mtWarning)) {
    case mrYes:
      // The bytes become the characters they stand for, as the encoding command leaves the
      // view; the characters typed above them stay as they are.
      if (oemView) Memo.ConvertAsciiLinesToString();
      lines.SetCodePage(kUTF8);
      Memo.SetIsASCII(false);
      // The new form of the document is a change of it: modified until it is written.
      Memo.ClearAndSetModified(false, false);
      if (&Memo == CurrentMemo()) SetEncodingStatus(0);
      return true;
    case mrNo:
      bCheck = false;
      return true;
    default:
      return false;
  }
}

bool TMainForm::WriteDocument(TQvMemo& Memo, const std::wstring& FileName, bool bBackup, bool bBackupExt,
                              const std::wstring& BackupFolder, bool Adopt) {
  THaltForSave halt(Memo);
  // Zero-width characters are offered for removal first (one undo step); either answer saves.
  std::wstring zeroWidth;
  if (SettingsIni->ReadBool(L"Save", L"CheckForZWSP", false) && Memo.CheckForZeroWidthSpaces(zeroWidth)) {
    std::wstring question;
    ReadWideString(L"Messages", L"130", L"The text holds zero-width characters. Remove them before saving?", question);
    if (Prompt(L"Fenwix", question + L"\r\n\r\n" + zeroWidth, mbYesNo, TMsgDlgType::mtConfirmation) == mrYes)
      Memo.acnRemoveZeroWidthSpaces();
  }
  const TDocumentSave options = SaveOptions(Memo, FileName, bBackup, bBackupExt, BackupFolder);
  return Adopt ? TDocument::SaveEditor(Memo, FileName, options) : TDocument::WriteEditor(Memo, FileName, options);
}

TDocumentSave TMainForm::SaveOptions(TQvMemo& Memo, const std::wstring& FileName, bool bBackup, bool bBackupExt,
                                     const std::wstring& BackupFolder) {
  TDocumentSave options;
  options.Backup = bBackup;
  options.BackupExt = bBackupExt;
  options.BackupFolder = BackupFolder;
  options.Unencodable = [this, &Memo](int Line, bool& Check) { return ConfirmEncodable(Memo, Line, Check); };
  options.WatchWrite = [this, FileName](TQvMemoStrings& Lines) -> std::shared_ptr<void> {
    return std::make_shared<TSaveProgress>(*this, GetStatusBar(), Lines, ExtractFileName(FileName));
  };
  return options;
}

TDateTime TMainForm::FileTimeUtc(const std::wstring& FileName) { return FileWriteTimeUtc(FileName); }

bool TMainForm::HasFile(const std::wstring& FileName) {
  return !FileName.empty() && FileName[0] != L'*' && FileExists(FileName);
}

void TMainForm::ShowSaveError() {
  std::wstring text;
  ReadWideString(L"Messages", L"012", L"Could not save the file!", text);
  Prompt(L"", text, mbOK, TMsgDlgType::mtConfirmation);
}

// =================================================================================================
// Save

TQvMemo* TMainForm::DocumentOf(TWinControl* Editor) {
  if (!Editor) return GetMemoControl(-1);
  if (TQvMemo* memo = TDocument::EditorOf(Editor)) return memo;
  // An editor of no tab (made by a caller of its own) is still saved.
  return dynamic_cast<TQvMemo*>(Editor);
}

void TMainForm::RenameDocumentTab(TQvMemo& Memo) {
  // A caption shows "&" as itself only when doubled.
  std::wstring caption;
  for (wchar_t c : ExtractFileName(Memo.GetFilePath())) {
    caption += c;
    if (c == L'&') caption += L'&';
  }
  if (TElTabSheet* sheet = TDocument::TabOf(&Memo)) sheet->SetCaption(caption);
}

bool TMainForm::SaveToDisk(TWinControl* Editor) {
  TQvMemo* memo = DocumentOf(Editor);
  if (!memo) return false;
  if (!HasFile(memo->GetFilePath())) return SaveFileAs(std::wstring(), memo);
  return WriteDocument(*memo, memo->GetFilePath(), false, false, std::wstring(), true);
}

// A read-only file is written only when the settings allow it; otherwise the user picks a name,
// starting from the same one.
bool TMainForm::KeptReadOnly(const std::wstring& Path) {
  const DWORD attrs = GetFileAttributesW(Path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) &&
         !SettingsIni->ReadBool(L"EditorMisc", L"OverwriteReadOnly", false);
}

bool TMainForm::SaveFile(TWinControl* Editor) {
  TQvMemo* memo = DocumentOf(Editor);
  if (!memo) return true;
  const std::wstring path = memo->GetFilePath();
  if (!HasFile(path)) return SaveFileAs(std::wstring(), memo);
  if (KeptReadOnly(path)) return SaveFileAs(path, memo);
  return SaveToDisk(memo);
}

bool TMainForm::FileSave(TWinControl* Editor) {
  try {
    TQvMemo* memo = DocumentOf(Editor);
    return memo ? SaveFile(memo) : true;
  } catch (const std::exception&) {
    ShowSaveError();
    return false;
  }
}

// =================================================================================================
// Save as

bool TMainForm::AskSaveName(TQvMemo& Memo, const std::wstring& Name, const std::wstring& Title) {
  TOpenSaveDialog& dialog = *FOpenSaveDialog;
  dialog.SetFileName(Name);
  // A document with a folder starts the dialog there; a new one where the last dialog was.
  if (!ExtractFilePath(Name).empty()) dialog.SetInitialDir(std::wstring());
  const uint32_t cp = Memo.GetLines()->GetCodePage();
  dialog.SetCodePage(cp == 0 ? static_cast<int>(GetACP()) : static_cast<int>(cp));
  dialog.SetUnicodeBOM(Memo.GetUseBOM());
  dialog.SetSaveTitle(Title);
  // The activation check must not run while the dialog is up (its own window takes the
  // activation); it is attached again whatever the answer, so that later changes on disk are
  // still noticed.
  DetachActivationCheck();
  bool accepted = false;
  try {
    accepted = dialog.ExecuteSave(HandleAllocated() ? GetHandle() : nullptr);
  } catch (...) {
    dialog.SetSaveTitle(std::wstring());
    AttachActivationCheck();
    throw;
  }
  dialog.SetSaveTitle(std::wstring());
  AttachActivationCheck();
  return accepted && !dialog.GetFileName().empty();
}

// The encoding chosen in the save dialog, applied before the write; Restore puts the old one
// back when nothing was written.
struct TMainForm::TEncodingChoice {
  TQvMemo& Memo;
  uint32_t OldCodePage;
  bool OldBOM;
  bool OldASCII;
  bool Changed = false;
  // An OEM-view document's rows as they were (its file's bytes), and the store's count of
  // changes once they were decoded.
  std::vector<std::wstring> OldRows;
  uint64_t DecodedChange = 0;

  TEncodingChoice(TQvMemo& AMemo, const TOpenSaveDialog& Dialog)
      : Memo(AMemo),
        OldCodePage(AMemo.GetLines()->GetCodePage()),
        OldBOM(AMemo.GetUseBOM()),
        OldASCII(AMemo.GetIsASCII()) {
    const uint32_t cp = static_cast<uint32_t>(Dialog.GetCodePage());
    const uint32_t oldCp = OldCodePage == 0 ? GetACP() : OldCodePage;
    const bool unicode = cp == 1200 || cp == 1201 || cp == 65001;
    // A code page the catalogue does not know (detection) keeps the document's own.
    if (Dialog.GetCodePage() == 50001 || Dialog.GetCodePage() <= 0) return;
    Changed = cp != oldCp || (unicode && Dialog.GetUnicodeBOM() != OldBOM);
    if (!Changed) return;
    TQvMemoStrings& lines = *Memo.GetLines();
    if (OldASCII) {
      // The document leaves the OEM view as the encoding command takes it out: its bytes
      // become the characters the OEM code page shows, which the new encoding then writes.
      OldRows.reserve(static_cast<size_t>(lines.GetCount()));
      for (int r = 0; r < lines.GetCount(); ++r) OldRows.push_back(lines.GetLineString(r));
      Memo.ConvertAsciiLinesToString();
      DecodedChange = lines.GetChangeCount();
    }
    lines.SetCodePage(cp);
    Memo.SetUseBOM(unicode && Dialog.GetUnicodeBOM());
    Memo.SetIsASCII(false);
  }
  void Restore() {
    if (!Changed) return;
    TQvMemoStrings& lines = *Memo.GetLines();
    lines.SetCodePage(OldCodePage);
    Memo.SetUseBOM(OldBOM);
    // The rows go back to the bytes they held; encoding the decoded text again would lose
    // what the OEM code page lacks. Text changed before the write (the zero-width clean-up)
    // keeps its decoded form, outside the view, rather than lose that change.
    if (OldASCII && lines.GetChangeCount() == DecodedChange && lines.GetCount() == static_cast<int>(OldRows.size())) {
      for (int r = 0; r < lines.GetCount(); ++r) lines.Put(r, OldRows[static_cast<size_t>(r)]);
      Memo.SetIsASCII(true);
      Memo.Invalidate();
    }
  }
};

void TMainForm::ApplyLineBreaksAfterSaveAs(TQvMemo& Memo, const std::wstring& OldExt) {
  const std::wstring ext = ExtractFileExt(Memo.GetFilePath());
  if (LowerCase(ext) != LowerCase(OldExt)) {
    std::wstring statusText;
    SetSyntaxForFile(LowerCase(ext), Memo, true, statusText);
  }
  SetMemoOptions(&Memo);
  TSysTextType type = sttWindows;
  if (SettingsIni->ReadBool(L"EditorMisc", L"CheckForEditorConfig", true)) {
    if (!FEditorConfig) FEditorConfig = std::make_unique<TEditorConfig>();
    TMemoEditorConfigTarget target(Memo);
    FEditorConfig->ReadPropertiesFor(&target);
    ApplyEditorConfigCharset(&Memo);
    const std::wstring eol = Memo.GetEdCfgEndOfLine();
    // Without an end_of_line the document keeps its own breaks.
    if (eol.empty()) return;
    type = eol == L"crlf" ? sttWindows : eol == L"lf" ? sttUnix : sttMac;
  }
  // The breaks the next save writes; a document of several lines of another type is modified.
  LineBreakCommand(type, &Memo);
}

bool TMainForm::SelectFolder(std::wstring& Folder) {
  return SelectFolderDialog(HandleAllocated() ? GetHandle() : nullptr, Folder, LanguageText(L"Misc", L"411"),
                            LanguageText(L"FTP", L"251"));
}

bool TMainForm::SaveFileAs(const std::wstring& FileName, TWinControl* Editor) {
  TQvMemo* memo = DocumentOf(Editor);
  if (!memo) return false;
  const std::wstring name = FileName.empty() ? memo->GetFilePath() : FileName;
  const std::wstring oldExt = ExtractFileExt(memo->GetFilePath());
  std::wstring defaultExt = ExtractFileExt(name);
  FOpenSaveDialog->SetDefaultExt(defaultExt);
  if (!AskSaveName(*memo, name, std::wstring())) return false;
  const std::wstring chosen = FOpenSaveDialog->GetFileName();

  memo->SetLoadedFromServer(false);
  // The encoding chosen in the dialog is the one written; when nothing is written it goes back.
  TEncodingChoice encoding(*memo, *FOpenSaveDialog);
  bool written = false;
  try {
    written = WriteDocument(*memo, chosen, false, false, std::wstring(), true);
  } catch (const std::exception&) {
    encoding.Restore();
    ShowSaveError();
    return false;
  }
  if (!written) {
    encoding.Restore();
    return false;
  }
  ApplyLineBreaksAfterSaveAs(*memo, oldExt);
  // Panel 1 names the document's type and line breaks, as the tab shows them; the extension
  // alone (the dialog's default) is no line-break type.
  SetPanelText(1, DocumentTypeText(*memo));
  SetCaption(L"Fenwix - " + chosen);
  RenameDocumentTab(*memo);
  ShowDocumentStatus();
  return true;
}

// =================================================================================================
// Save all

bool TMainForm::SaveAll() {
  const bool backup = SettingsIni->ReadBool(L"Save", L"Backup", false);
  const bool backupExt = SettingsIni->ReadBool(L"Save", L"BackupExtension", false);
  const std::wstring backupFolder = SettingsIni->ReadBool(L"Save", L"BackupToFolder", false)
                                        ? SettingsIni->ReadString(L"Save", L"BackupFolderPath", L"")
                                        : std::wstring();
  bool result = true;
  // In tab order; a document that fails does not stop the others.
  for (int i = 0; i < PageControl1->GetPageCount(); ++i) {
    TQvMemo* memo = GetMemoControl(i);
    if (!memo || !memo->GetModified()) continue;
    try {
      if (!HasFile(memo->GetFilePath()) && memo->GetServerPath().empty()) {
        std::wstring name = memo->GetFilePath();
        const size_t star = name.find(L'*');
        if (star != std::wstring::npos) name.erase(star, 1);
        // The extension of a typed name comes from the settings.
        FOpenSaveDialog->SetDefaultExt(std::wstring());
        if (AskSaveName(*memo, name, L"Save As")) {
          const std::wstring chosen = FOpenSaveDialog->GetFileName();
          TEncodingChoice encoding(*memo, *FOpenSaveDialog);
          // The document takes the new name only once its text is there.
          const bool written = WriteDocument(*memo, chosen, backup, backupExt, backupFolder, true);
          if (!written) encoding.Restore();
          if (written) {
            RenameDocumentTab(*memo);
          } else {
            result = false;
          }
          MRU->AddFile(chosen);
        }
      } else if (KeptReadOnly(memo->GetFilePath())) {
        // As a single save does: the file itself is never written over.
        if (!SaveFileAs(memo->GetFilePath(), memo)) result = false;
      } else {
        if (!WriteDocument(*memo, memo->GetFilePath(), backup, backupExt, backupFolder, true)) result = false;
      }
    } catch (const std::exception&) {
      ShowSaveError();
      result = false;
    }
  }
  PageControl1->Invalidate();
  return result;
}
