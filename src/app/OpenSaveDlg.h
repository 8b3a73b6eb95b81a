#pragma once
// TOpenSaveDialog: what the main window's open and save dialogs work with - the path, the
// chosen files, the starting folder, the file types, the encoding with its byte-order mark and
// the read-only, binary and recent-list boxes. The main window owns one instance for its whole
// life; besides the dialogs, the instance records the last open: LoadFile sets its FileName to
// the file opened, its InitialDir to that file's folder and its CodePage to the code page of the
// read. The open itself takes nothing back from it but the read-only box (TOpenRequest carries
// the rest); IsFileType still looks at the file its FileName names.
//
// The dialogs are the system's item dialogs (TFileDialog) with the encoding combo box and, when
// opening, the read-only, binary and recent-list boxes; each dialog object is made on first use
// and kept. Values persist from one use to the next until a caller (or Init) changes them.
#include <memory>
#include <string>

#include "platform/StringList.h"
#include "platform/Win.h"

class TFileDialog;

// The file types every dialog shows while Filter is empty: pairs of a display name and a mask,
// each part followed by "|" except the last.
extern const wchar_t* const kDefaultOpenSaveFilter;

class TOpenSaveDialog {
 public:
  // ReadOnly off, AddToMRU on, DefaultExt ".txt", the open dialog's encoding list filled.
  TOpenSaveDialog();
  ~TOpenSaveDialog();
  TOpenSaveDialog(const TOpenSaveDialog&) = delete;
  TOpenSaveDialog& operator=(const TOpenSaveDialog&) = delete;

  // Empties InitialDir, Filter, DefaultExt, FileName and Files; no encoding row and no file
  // type chosen (-1).
  void Init();

  const std::wstring& GetFileName() const { return FFileName; }
  void SetFileName(const std::wstring& Value) { FFileName = Value; }
  const TStringList& GetFiles() const { return FFiles; }
  const std::wstring& GetInitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::wstring& Value) { FInitialDir = Value; }
  const std::wstring& GetFilter() const { return FFilter; }
  void SetFilter(const std::wstring& Value) { FFilter = Value; }
  int GetFilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  // Always held with its leading "."; an empty value stays empty.
  const std::wstring& GetDefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::wstring& Value);
  // The code page of the chosen encoding; 50001 asks for detection.
  int GetCodePage() const { return FCodePage; }
  // Also sets CharsetName to the catalogue's name of the code page (0: the system ANSI code
  // page; "System Default" when the catalogue has no such code page).
  void SetCodePage(int Value);
  const std::wstring& GetCharsetName() const { return FCharsetName; }
  // Takes a row of an encoding list: a row "<name> [...]" (the variant without byte-order mark)
  // is stored as "<name>" and clears UnicodeBOM. CodePage follows the name; the detect row and
  // names the catalogue does not know give 50001.
  void SetCharsetName(const std::wstring& Value);
  int GetEncodingIndex() const { return FEncodingIndex; }
  void SetEncodingIndex(int Value) { FEncodingIndex = Value; }
  bool GetUnicodeBOM() const { return FUnicodeBOM; }
  void SetUnicodeBOM(bool Value) { FUnicodeBOM = Value; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool GetBinary() const { return FBinary; }
  void SetBinary(bool Value) { FBinary = Value; }
  bool GetAddToMRU() const { return FAddToMRU; }
  void SetAddToMRU(bool Value) { FAddToMRU = Value; }

  // The open dialog's encoding rows: the detect entry, the system ANSI code page, UTF-8, UTF-16
  // little- and big-endian, then the rest of the catalogue.
  const TStringList& GetEncodings() const { return FEncodings; }
  // The save dialog's rows: the system ANSI code page, then UTF-8, UTF-16 little- and
  // big-endian each followed by its row without byte-order mark ("<name> [<text>]"), then the
  // rest of the catalogue. Filled on first use.
  const TStringList& GetEncodingsSave();

  // The ids of the dialogs' custom controls.
  static constexpr int kReadOnlyBox = 101;
  static constexpr int kBinaryBox = 104;
  static constexpr int kRecentBox = 108;
  static constexpr int kEncodingCombo = 201;

  // The open dialog (several files, each must exist); True when the user accepted: FileName is
  // then the first chosen path, Files all of them, and the boxes and the encoding row are read.
  // Cancelled, nothing but ReadOnly (off) and AddToMRU (on) changes.
  bool ExecuteOpen(HWND Owner, bool bThumbnails = false, bool bMultiSelect = true);
  // The save dialog: the name and the encoding, preselected from CharsetName and UnicodeBOM.
  // True when accepted: FileName, Files, InitialDir, DefaultExt, the encoding and UnicodeBOM
  // are those chosen. Cancelled, they stay as they were.
  bool ExecuteSave(HWND Owner);
  // The title of the next save dialog (empty: the system's own).
  void SetSaveTitle(const std::wstring& Value) { FSaveTitle = Value; }

 private:
  void PrepareTypes(TFileDialog& Dialog, int Index) const;
  std::wstring FFileName;
  TStringList FFiles;
  std::wstring FInitialDir;
  std::wstring FFilter;
  int FFilterIndex = -1;
  std::wstring FDefaultExt;
  int FCodePage = 50001;
  std::wstring FCharsetName;
  int FEncodingIndex = -1;
  bool FUnicodeBOM = true;
  bool FReadOnly = false;
  bool FBinary = false;
  bool FAddToMRU = true;
  TStringList FEncodings;
  TStringList FEncodingsSave;
  std::wstring FSaveTitle;
  std::unique_ptr<TFileDialog> FOpenDialog;
  std::unique_ptr<TFileDialog> FSaveDialog;
};

// The folder picker: the system's file dialog picking folders, starting in Folder. True and
// Folder the chosen one when the user accepted; Folder unchanged otherwise.
bool SelectFolderDialog(HWND Owner, std::wstring& Folder, const std::wstring& Title, const std::wstring& OkLabel);
