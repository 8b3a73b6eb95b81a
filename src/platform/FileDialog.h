#pragma once
// TFileDialog: the system's item dialog for opening files, saving a file or picking a folder,
// with the custom controls of IFileDialogCustomize (visual groups, check boxes, combo boxes).
//
// The caller describes the dialog (types, folder, name, controls), then Execute shows it. Two
// hooks frame the user's work: OnShow runs just before the dialog appears (it may still change
// controls), OnFileOk when the user accepts, after the controls' states have been read back
// into this object, so that the hook reads them with GetChecked and GetSelected whoever set
// them.
//
// With a prompt answerer installed (Dialogs.h) the dialog goes to the answerer as a
// pkFileDialog request instead: the answerer sets the controls and the chosen paths
// (SetResultFiles) and answers mrOk, or anything else to cancel. OnShow and OnFileOk run as
// with the real dialog, so the caller's code that reads the controls is the same.
#include <functional>
#include <string>
#include <vector>

#include "platform/Win.h"

class TFileDialog {
 public:
  enum class TKind { fdOpen, fdSave, fdFolder };
  enum class TControlKind { ckGroup, ckCheckBox, ckComboBox };
  struct TFileType {
    std::wstring Name;
    std::wstring Mask;
  };
  struct TCustomControl {
    TControlKind Kind = TControlKind::ckCheckBox;
    int Id = 0;
    std::wstring Label;
    int Group = 0;           // the visual group holding it; 0 for none
    bool Prominent = false;  // a group shown beside the OK button
    bool Checked = false;
    std::vector<std::wstring> Items;
    int Selected = -1;
  };
  using THook = std::function<void(TFileDialog& Dialog)>;

  explicit TFileDialog(TKind Kind) : FKind(Kind) {}
  TFileDialog(const TFileDialog&) = delete;
  TFileDialog& operator=(const TFileDialog&) = delete;

  TKind GetKind() const { return FKind; }
  void SetTitle(const std::wstring& Value) { FTitle = Value; }
  const std::wstring& GetTitle() const { return FTitle; }
  void SetOkLabel(const std::wstring& Value) { FOkLabel = Value; }
  // Types in order; the index is from 0.
  void SetFileTypes(std::vector<TFileType> Types) { FFileTypes = std::move(Types); }
  const std::vector<TFileType>& GetFileTypes() const { return FFileTypes; }
  void SetFileTypeIndex(int Value) { FFileTypeIndex = Value; }
  int GetFileTypeIndex() const { return FFileTypeIndex; }
  // Added to a name typed without one; without its dot.
  void SetDefaultExt(const std::wstring& Value) { FDefaultExt = Value; }
  const std::wstring& GetDefaultExt() const { return FDefaultExt; }
  // The folder the dialog starts in (ignored when it does not exist) and the name it shows.
  void SetFolder(const std::wstring& Value) { FFolder = Value; }
  const std::wstring& GetFolder() const { return FFolder; }
  void SetFileName(const std::wstring& Value) { FFileName = Value; }
  const std::wstring& GetFileName() const { return FFileName; }
  // Open: several files may be chosen; each must exist. Save: ask before replacing a file.
  void SetAllowMultiSelect(bool Value) { FAllowMultiSelect = Value; }
  void SetFileMustExist(bool Value) { FFileMustExist = Value; }
  void SetOverwritePrompt(bool Value) { FOverwritePrompt = Value; }
  bool GetOverwritePrompt() const { return FOverwritePrompt; }

  // ---- Custom controls (shown only where the system's dialog offers them) ----
  void ClearControls() { FControls.clear(); }
  void AddGroup(int Id, const std::wstring& Label, bool Prominent = false);
  void AddCheckBox(int Id, const std::wstring& Label, bool Checked, int Group = 0);
  void AddComboBox(int Id, std::vector<std::wstring> Items, int Selected, int Group = 0);
  bool HasControl(int Id) const { return Find(Id) != nullptr; }
  // False / -1 for a control that does not exist.
  bool GetChecked(int Id) const;
  void SetChecked(int Id, bool Value);
  int GetSelected(int Id) const;
  void SetSelected(int Id, int Value);
  const std::vector<TCustomControl>& GetControls() const { return FControls; }

  THook OnShow;
  THook OnFileOk;

  // True when the user accepted; the results below are then set. Owner: the window the dialog
  // is modal over.
  bool Execute(HWND Owner);

  // ---- Results of the last accepted dialog ----
  // The chosen paths (open: all of them; save and folder: one).
  const std::vector<std::wstring>& GetResultFiles() const { return FResultFiles; }
  std::wstring GetResultFile() const { return FResultFiles.empty() ? std::wstring() : FResultFiles.front(); }
  // The folder the dialog showed at the end.
  const std::wstring& GetResultFolder() const { return FResultFolder; }
  // For answerers: the paths the user chose. A save name without extension gets DefaultExt,
  // as the system's dialog adds it.
  void SetResultFiles(std::vector<std::wstring> Files);

 private:
  TCustomControl* Find(int Id);
  const TCustomControl* Find(int Id) const;
  bool ExecuteSystem(HWND Owner);

  TKind FKind;
  std::wstring FTitle;
  std::wstring FOkLabel;
  std::vector<TFileType> FFileTypes;
  int FFileTypeIndex = 0;
  std::wstring FDefaultExt;
  std::wstring FFolder;
  std::wstring FFileName;
  bool FAllowMultiSelect = false;
  bool FFileMustExist = false;
  bool FOverwritePrompt = false;
  std::vector<TCustomControl> FControls;
  std::vector<std::wstring> FResultFiles;
  std::wstring FResultFolder;
};

// Splits a filter "Name|Mask|Name|Mask" into types; an odd last part is dropped.
std::vector<TFileDialog::TFileType> ParseFileFilter(const std::wstring& Filter);
