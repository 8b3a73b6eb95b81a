/*
 * Runs the open and save file dialogs and keeps their answers (paths, folder, extension, encoding)
 * in one object from one use to the next. Each Execute method makes its dialog on first use,
 * pushes the stored values into it and runs it. The OnShow and OnFileOk callbacks move the
 * encoding row between the combo box and the fields. Both dialogs share FEncodingIndex, although
 * they show different lists, so each callback checks it against its own list. SetCharsetName is
 * the common way from a list row to name, code page and byte-order mark.
 */
#include "app/OpenSaveDlg.h"

#include "app/Language.h"
#include "app/ShellGlobals.h"
#include "common/CodePageCatalog.h"
#include "common/QvIniFiles.h"
#include "common/unitCharsetMap.h"
#include "platform/Exception.h"
#include "platform/FileDialog.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

std::vector<std::wstring> Rows(const TStringList& List) {
  std::vector<std::wstring> rows;
  for (int i = 0; i < List.GetCount(); ++i) rows.push_back(List.Get(i));
  return rows;
}

// A row of the save list that stands for an encoding without byte-order mark.
bool IsRowWithoutMark(const std::wstring& Row) { return Row.find(L'[') != std::wstring::npos; }

}  // namespace

const wchar_t* const kDefaultOpenSaveFilter =
    L"All Files|*.*|ASP .NET|*.aspx;*.cs;*.vb|C/C++/Header|*.cpp;*.h;*.hpp|Html|*.html;*.htm|"
    L"Html/CSS/JS|*.html;*.htm;*.js;*.css|Html/CSS/Scripts|*.html;*.htm;*.js;*.css;*.asp;*.php|"
    L"Text Files|*.txt;*.nfo";

TOpenSaveDialog::TOpenSaveDialog() : FDefaultExt(L".txt") {
  try {
    unitCharsetMap::FillEncodingList(FEncodings, false, true);
  } catch (const Exception&) {
    // Without the system's code-page catalogue the dialog offers detection alone.
    FEncodings.Clear();
    // The open list needs at least this one row, because OnShow reads the row at index 0 when no
    // valid row is stored.
    FEncodings.Add(codepage::sAutoDetect);
  }
}

// Defined here and not in the header, where TFileDialog is only declared: unique_ptr needs the
// complete type to delete the dialogs.
TOpenSaveDialog::~TOpenSaveDialog() = default;

// Fills the list once and returns the kept one afterwards, so the language text inside the rows
// stays that of the first call.
const TStringList& TOpenSaveDialog::GetEncodingsSave() {
  if (FEncodingsSave.GetCount() > 0) return FEncodingsSave;
  try {
    unitCharsetMap::FillEncodingList(FEncodingsSave, true, false);
  } catch (const Exception&) {
    // Drops rows added before the exception, so that the fallback below sees an empty list.
    FEncodingsSave.Clear();
  }
  // Guarantees a list with at least one row, the system ANSI code page; the save dialog's OnShow
  // falls back to row 0 without a further check.
  if (FEncodingsSave.GetCount() == 0) FEncodingsSave.Add(unitCharsetMap::CodePageToCharsetName(static_cast<int>(GetACP())));
  // The catalogue marks the rows without byte-order mark by an empty "[]"; the language names it.
  const std::wstring without = LanguageText(L"Misc", L"123");
  for (int i = 0; i < FEncodingsSave.GetCount(); ++i) {
    std::wstring row = FEncodingsSave.Get(i);
    // Only a " []" at the very end counts: in "UTF-8 []" it is found at 5, and 5 + 3 equals the
    // length 8, so the row becomes "UTF-8 [<text>]".
    const size_t at = row.rfind(L" []");
    if (at != std::wstring::npos && at + 3 == row.size()) FEncodingsSave.Put(i, row.substr(0, at) + L" [" + without + L"]");
  }
  return FEncodingsSave;
}

// Runs before each Execute, so a Filter changed since the last use takes effect although the
// dialog object is kept. An Index of -1 (no type chosen) selects the first type.
void TOpenSaveDialog::PrepareTypes(TFileDialog& Dialog, int Index) const {
  Dialog.SetFileTypes(ParseFileFilter(FFilter.empty() ? std::wstring(kDefaultOpenSaveFilter) : FFilter));
  Dialog.SetFileTypeIndex(Index < 0 ? 0 : Index);
}

bool TOpenSaveDialog::ExecuteOpen(HWND Owner, bool, bool) {
  FReadOnly = false;
  FAddToMRU = true;
  if (!FOpenDialog) {
    FOpenDialog = std::make_unique<TFileDialog>(TFileDialog::TKind::fdOpen);
    FOpenDialog->SetAllowMultiSelect(true);
    FOpenDialog->SetFileMustExist(true);
    // The callbacks capture this and live as long as the dialog, which this object owns; the class
    // cannot be copied, so the pointer stays valid.
    FOpenDialog->OnShow = [this](TFileDialog& D) {
      // The dialog object is reused, so controls of an earlier showing are removed before they are
      // added again with the current values.
      D.ClearControls();
      D.AddGroup(1, std::wstring());
      D.AddCheckBox(kReadOnlyBox, LanguageText(L"FTP", L"102"), FReadOnly, 1);
      D.AddCheckBox(kBinaryBox, LanguageText(L"FTP", L"486"), false, 1);
      D.AddCheckBox(kRecentBox, LanguageText(L"Misc", L"475"), FAddToMRU, 1);
      D.AddGroup(2, LanguageText(L"Templates", L"013"), true);
      // The index may be -1 after Init or a row number left by the save dialog, which counts in
      // another list.
      if (FEncodingIndex < 0 || FEncodingIndex >= FEncodings.GetCount()) FEncodingIndex = 0;
      D.AddComboBox(kEncodingCombo, Rows(FEncodings), FEncodingIndex, 2);
      // Set before SetCharsetName, which can clear the flag but does not set it.
      FUnicodeBOM = true;
      SetCharsetName(FEncodings.Get(FEncodingIndex));
    };
    FOpenDialog->OnFileOk = [this](TFileDialog& D) {
      FReadOnly = D.GetChecked(kReadOnlyBox);
      FBinary = D.GetChecked(kBinaryBox);
      FAddToMRU = D.GetChecked(kRecentBox);
      const int row = D.GetSelected(kEncodingCombo);
      // Without a valid selection the encoding set by OnShow stays in force.
      if (row >= 0 && row < FEncodings.GetCount()) {
        FEncodingIndex = row;
        SetCharsetName(FEncodings.Get(row));
      }
    };
  }
  PrepareTypes(*FOpenDialog, FFilterIndex);
  FUnicodeBOM = true;
  FCodePage = codepage::cpAutoDetect;
  FBinary = false;
  // The detect row speaks the user's language; it is still known by its place.
  if (FEncodings.GetCount() > 0) FEncodings.Put(0, LanguageText(L"Misc", L"120", L"Auto Detect"));
  FOpenDialog->SetFolder(FInitialDir);
  FOpenDialog->SetFileName(ExtractFileName(FFileName));
  if (!FOpenDialog->Execute(Owner)) return false;
  const std::vector<std::wstring>& files = FOpenDialog->GetResultFiles();
  // Relies on an accepted dialog returning at least one path; front() on an empty vector is
  // undefined.
  FFileName = files.front();
  FFiles.Clear();
  for (const std::wstring& f : files) FFiles.Add(f);
  return true;
}

bool TOpenSaveDialog::ExecuteSave(HWND Owner) {
  // An empty extension, as Init leaves it, is looked up in the settings first; if that gives
  // nothing either, the extension of the current file is used further down.
  if (FDefaultExt.empty())
    SetDefaultExt(SettingsIni ? SettingsIni->ReadString(L"EditorMisc", L"DefaultExt", L".txt") : L".txt");
  if (!FSaveDialog) {
    FSaveDialog = std::make_unique<TFileDialog>(TFileDialog::TKind::fdSave);
    FSaveDialog->SetOverwritePrompt(true);
    FSaveDialog->OnShow = [this](TFileDialog& D) {
      const TStringList& rows = GetEncodingsSave();
      D.ClearControls();
      D.AddGroup(2, LanguageText(L"Templates", L"013"), true);
      int row = FEncodingIndex;
      // The name takes precedence over the stored index, which may come from the open list. A name
      // not in the list gives a negative index and so row 0.
      if (!FCharsetName.empty()) row = rows.IndexOf(FCharsetName);
      if (row < 0 || row >= rows.GetCount()) row = 0;
      // Taking the row must not forget that the document has no mark.
      const bool bom = FUnicodeBOM;
      SetCharsetName(rows.Get(row));
      FUnicodeBOM = bom;
      // The stored name has no bracket part, so IndexOf finds the row with the mark. For UTF-16
      // little-endian (1200), big-endian (1201) and UTF-8 (65001) the variant without mark is the
      // next row, and a document without mark moves on to it.
      if (!FUnicodeBOM && (FCodePage == 1200 || FCodePage == 1201 || FCodePage == 65001) && row + 1 < rows.GetCount() &&
          IsRowWithoutMark(rows.Get(row + 1)))
        ++row;
      FEncodingIndex = row;
      D.AddComboBox(kEncodingCombo, Rows(rows), row, 2);
    };
    FSaveDialog->OnFileOk = [this](TFileDialog& D) {
      const TStringList& rows = GetEncodingsSave();
      const int row = D.GetSelected(kEncodingCombo);
      if (row >= 0 && row < rows.GetCount()) {
        FEncodingIndex = row;
        SetCharsetName(rows.Get(row));
      }
    };
  }
  PrepareTypes(*FSaveDialog, 0);
  FSaveDialog->SetTitle(FSaveTitle);
  std::wstring folder = FInitialDir;
  if (folder.empty() && !ExtractFilePath(FFileName).empty() && DirectoryExists(ExtractFileDir(FFileName)))
    folder = ExtractFileDir(FFileName);
  FInitialDir = folder;
  if (FDefaultExt.empty()) SetDefaultExt(ExtractFileExt(FFileName));
  // The field keeps its leading dot, but the dialog gets the extension without it: ".txt" is
  // passed as "txt".
  FSaveDialog->SetDefaultExt(FDefaultExt.empty() ? FDefaultExt : FDefaultExt.substr(1));
  FSaveDialog->SetFolder(folder);
  FSaveDialog->SetFileName(ExtractFileName(FFileName));
  // What a cancelled dialog must leave as it was.
  const int oldIndex = FEncodingIndex, oldCodePage = FCodePage;
  const std::wstring oldName = FCharsetName;
  const bool oldBOM = FUnicodeBOM;
  // Merely showing the dialog changes these four fields through OnShow, so they are saved before
  // Execute and put back on cancel.
  if (!FSaveDialog->Execute(Owner)) {
    FEncodingIndex = oldIndex;
    FCodePage = oldCodePage;
    FCharsetName = oldName;
    FUnicodeBOM = oldBOM;
    return false;
  }
  FFileName = FSaveDialog->GetResultFile();
  FFiles.Clear();
  FFiles.Add(FFileName);
  FInitialDir = ExtractFileDir(FFileName);
  const std::wstring ext = ExtractFileExt(FFileName);
  // The extension just used becomes the default of the next save; a name without one leaves the
  // default alone.
  if (!ext.empty()) FDefaultExt = ext;
  const TStringList& rows = GetEncodingsSave();
  // Needed because SetCharsetName only ever clears the flag: after a document without mark,
  // choosing the plain "UTF-8" row must turn it on again.
  FUnicodeBOM = !(FEncodingIndex >= 0 && FEncodingIndex < rows.GetCount() && IsRowWithoutMark(rows.Get(FEncodingIndex)));
  return true;
}

// Folder serves as both starting point and result. A cancelled dialog returns before it is
// written, and an empty result counts as not chosen.
bool SelectFolderDialog(HWND Owner, std::wstring& Folder, const std::wstring& Title, const std::wstring& OkLabel) {
  TFileDialog dialog(TFileDialog::TKind::fdFolder);
  dialog.SetTitle(Title);
  dialog.SetOkLabel(OkLabel);
  dialog.SetFolder(Folder);
  dialog.SetFileName(Folder);
  if (!dialog.Execute(Owner)) return false;
  Folder = dialog.GetResultFolder();
  return !Folder.empty();
}

// The cleared extension makes the next ExecuteSave read the default from the settings again. Code
// page, charset name, byte-order mark and the three boxes keep their values.
void TOpenSaveDialog::Init() {
  FInitialDir.clear();
  FFilter.clear();
  FDefaultExt.clear();
  FFileName.clear();
  FEncodingIndex = -1;
  FFilterIndex = -1;
  FFiles.Clear();
}

// Both "txt" and ".txt" are stored as ".txt". ExecuteSave depends on the dot, since it cuts off
// the first character.
void TOpenSaveDialog::SetDefaultExt(const std::wstring& Value) {
  FDefaultExt = (Value.empty() || Value[0] == L'.') ? Value : L"." + Value;
}

// Leaves FEncodingIndex and FUnicodeBOM alone; the save dialog later finds its row by the name set
// here.
void TOpenSaveDialog::SetCodePage(int Value) {
  FCodePage = Value;
  FCharsetName = unitCharsetMap::CodePageToCharsetName(Value);
}

void TOpenSaveDialog::SetCharsetName(const std::wstring& Value) {
  std::wstring name = Value;
  // A row of the save list without byte-order mark reads "<name> [<text>]".
  const size_t bracket = name.find(L" [");
  if (bracket != std::wstring::npos) {
    name.erase(bracket);
    FUnicodeBOM = false;
  }
  FCharsetName = name;
  // The detect row carries a language text, so it is recognised by its place, not its words.
  const bool detectRow = FEncodings.GetCount() > 0 && name == FEncodings.Get(0);
  FCodePage = detectRow ? codepage::cpAutoDetect : unitCharsetMap::CharsetNameToCodePage(name, codepage::cpAutoDetect);
}
