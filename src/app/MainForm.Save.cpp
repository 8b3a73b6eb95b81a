// Saving documents: Save, Save as and Save all, and the write that the close questions use.
//
// Every write goes through WriteDocument, which first makes sure the document's code page can
// hold its text: a character the code page lacks would reach the file as "?" (or as a
// look-alike), so the user chooses between UTF-8, writing anyway, and not saving. The line
// store writes beside the file and replaces it only when the new text is on the disk, so a
// failed write leaves the file whole and the document modified.
#include <utility>
#include <vector>

#include "app/MainForm.h"
#include "app/Language.h"
#include "app/OpenSaveDlg.h"
#include "app/EditorConfigTarget.h"
#include "app/ShellGlobals.h"
#include "common/CharsetMap.h"
#include "common/EditCfg.h"
#include "common/QvMRUList.h"
#include "memo/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

constexpr uint32_t kUTF16LE = 1200;
constexpr uint32_t kUTF16BE = 1201;
constexpr uint32_t kUTF8 = 65001;

// Text the code page gives back unchanged after a round trip; false for anything it drops,
// replaces by "?" or by a look-alike.
bool RoundTrips(const std::wstring& Text, uint32_t CodePage) {
  if (Text.empty()) return true;
  try {
    const std::string bytes = TQvMemoStrings::EncodeToCodePage(Text, CodePage);
    std::wstring back;
    TQvMemoStrings::DecodeFromCodePage(bytes.data(), bytes.size(), back, CodePage);
    return back == Text;
  } catch (const Exception&) {
    return false;
  }
}

// A save can wait this long for the file system before it reads the file's time.
void WaitAfterWrite() { Sleep(50); }

}  // namespace

int FirstUnencodableLine(const TQvMemoStrings& Lines, uint32_t CodePage) {
  // Logical lines are checked in batches: one conversion for many lines, and only a batch that
  // fails is looked at line by line. A line is whole before it is converted, so a surrogate
  // pair split over two wrapped rows never counts as lost.
  constexpr size_t kBatch = 1 << 16;
  std::wstring batch, line;
  std::vector<std::pair<int, std::wstring>> lines;  // logical line number, text
  auto failsAt = [&]() -> int {
    if (RoundTrips(batch, CodePage)) return -1;
    for (const auto& [number, text] : lines)
      if (!RoundTrips(text, CodePage)) return number;
    return lines.front().first;  // lost only where two lines meet
  };
  const int count = Lines.GetCount();
  int number = 0;
  for (int r = 0; r < count; ++r) {
    line += Lines.GetLineString(r);
    if (r + 1 < count && Lines.IsLineWrapped(r + 1)) continue;
    batch += line;
    batch += L'\n';
    lines.emplace_back(number++, std::move(line));
    line.clear();
    if (batch.size() >= kBatch || r + 1 >= count) {
      const int at = failsAt();
      if (at >= 0) return at;
      batch.clear();
      lines.clear();
    }
  }
  return -1;
}

int FirstLineBeyondBytes(const TQvMemoStrings& Lines) {
  std::wstring row;
  int number = -1;
  for (int r = 0; r < Lines.GetCount(); ++r) {
    if (r == 0 || !Lines.IsLineWrapped(r)) ++number;
    if (Lines.IsRowNarrow(r)) continue;
    const int length = Lines.GetBuffer(r, row);
    for (int i = 0; i < length; ++i)
      if (row[static_cast<size_t>(i)] > 0x00FF) return number;
  }
  return -1;
}

// =================================================================================================
// Checks before writing

bool TMainForm::ConfirmEncodable(TQvMemo& Memo) {
  TQvMemoStrings& lines = *Memo.GetLines();
  const uint32_t cp = lines.GetCodePage();
  // Binary documents write each character's low byte as it is; the Unicode forms hold
  // everything.
  if (Memo.GetBinaryMode() || cp == kUTF8 || cp == kUTF16LE || cp == kUTF16BE) return true;
  // An OEM-view row holds the file's bytes as characters 0..255: one typed above them would
  // reach the file as its low byte alone, another character.
  const bool oemView = Memo.GetIsASCII();
  const int line = oemView ? FirstLineBeyondBytes(lines) : FirstUnencodableLine(lines, cp);
  if (line < 0) return true;
  const std::wstring text =
      Format(L"The encoding {} cannot hold some characters of \"{}\" (the first one on line {}); they would be "
             L"written as {}.\r\n\r\nYes: save it as UTF-8 instead\r\nNo: save it anyway\r\nCancel: do not save it",
             CharsetMap::CodePageToCharsetName(cp == 0 ? static_cast<int>(GetACP()) : static_cast<int>(cp)),
             ExtractFileName(Memo.GetFilePath()), line + 1, oemView ? L"other characters" : L"\"?\"");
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
      return true;
    default:
      return false;
  }
}

bool TMainForm::WriteDocument(TQvMemo& Memo, const std::wstring& FileName, bool bBackup, bool bBackupExt,
                              const std::wstring& BackupFolder) {
  // Zero-width characters are offered for removal first (one undo step); either answer saves.
  std::wstring zeroWidth;
  if (SettingsIni->ReadBool(L"Save", L"CheckForZWSP", false) && Memo.CheckForZeroWidthSpaces(zeroWidth)) {
    std::wstring question;
    ReadWideString(L"Messages", L"130", L"The text holds zero-width characters. Remove them before saving?", question);
    if (Prompt(L"Fenwix", question + L"\r\n\r\n" + zeroWidth, mbYesNo, TMsgDlgType::mtConfirmation) == mrYes)
      Memo.acnRemoveZeroWidthSpaces();
  }
  if (!ConfirmEncodable(Memo)) return false;
  // The document's own file: its save with the clean-ups and backups the settings ask for.
  if (FileName == Memo.GetFilePath()) return Memo.SaveDocument(bBackup, bBackupExt, false, false, BackupFolder, false, false);
  return Memo.SaveToFile(FileName, bBackup, bBackupExt, false, false, BackupFolder, false, false);
}

TDateTime TMainForm::FileTimeUtc(const std::wstring& FileName) {
  FILETIME ft{};
  SYSTEMTIME st{};
  if (!FileAge(FileName, ft) || !FileTimeToSystemTime(&ft, &st)) return 0;
  return SystemTimeToDateTime(st);
}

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
  return Editor ? dynamic_cast<TQvMemo*>(Editor) : GetMemoControl(-1);
}

void TMainForm::RenameDocumentTab(TQvMemo& Memo) {
  // A caption shows "&" as itself only when doubled.
  std::wstring caption;
  for (wchar_t c : ExtractFileName(Memo.GetFilePath())) {
    caption += c;
    if (c == L'&') caption += L'&';
  }
  if (auto* sheet = dynamic_cast<TElTabSheet*>(Memo.GetParent())) sheet->SetCaption(caption);
}

bool TMainForm::SaveToDisk(TWinControl* Editor) {
  TQvMemo* memo = DocumentOf(Editor);
  if (!memo) return false;
  if (!HasFile(memo->GetFilePath())) return SaveFileAs(std::wstring(), memo);
  if (!WriteDocument(*memo, memo->GetFilePath(), false, false, std::wstring())) return false;
  WaitAfterWrite();
  memo->SetFileTimeStamp(FileTimeUtc(memo->GetFilePath()));
  memo->SetModified(false);
  return true;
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
    written = WriteDocument(*memo, chosen, false, false, std::wstring());
  } catch (const std::exception&) {
    encoding.Restore();
    ShowSaveError();
    return false;
  }
  if (!written) {
    encoding.Restore();
    return false;
  }
  WaitAfterWrite();
  memo->SetFileTimeStamp(FileTimeUtc(chosen));
  memo->SetFilePath(chosen);
  memo->SetModified(false);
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
          const bool written = WriteDocument(*memo, chosen, backup, backupExt, backupFolder);
          WaitAfterWrite();
          // The document takes the new name only once its text is there.
          if (!written) encoding.Restore();
          if (written) {
            memo->SetFileTimeStamp(FileTimeUtc(chosen));
            memo->SetModified(false);
            memo->SetFilePath(chosen);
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
        const bool written = WriteDocument(*memo, memo->GetFilePath(), backup, backupExt, backupFolder);
        WaitAfterWrite();
        if (written) {
          if (FileExists(memo->GetFilePath())) memo->SetFileTimeStamp(FileTimeUtc(memo->GetFilePath()));
          memo->SetModified(false);
        } else {
          result = false;
        }
      }
    } catch (const std::exception&) {
      ShowSaveError();
      result = false;
    }
  }
  PageControl1->Invalidate();
  return result;
}
