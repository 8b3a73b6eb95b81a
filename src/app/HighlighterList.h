#pragma once
// The highlighter list: which syntax files the window offers as highlighters and which file
// extensions each one takes. The Syntax menu and the New menu offer the enabled highlighters,
// the names of [Syntaxlist] List; [FileExt] maps an extension to its highlighter and each
// highlighter's section lists its own extensions under Ext, so an extension belongs to one
// highlighter at a time (the last to take it). The routines change the settings in memory only;
// the dialog writes the settings file after every change. Everything runs on the GUI thread.
//
// THighlightersForm is the modal dialog over these routines: every syntax file of the user's
// folder ("User defined", listed with a "*") and of the shipped folder, each with a check box
// that enables or disables it, and the extensions of the selected one with Add and Delete.
#include <functional>
#include <string>
#include <vector>

#include "app/DialogKeys.h"
#include "platform/Forms.h"

class TCustomIniFile;

namespace highlighterlist {

// The entries of the list: every "*.syx" of SyntaxFolder + "User defined\" as its name + "*",
// then every "*.syx" of SyntaxFolder (ending in "\") as its name, each in the order the folder
// search gives; the automation script languages and "Default" are no highlighters.
std::vector<std::wstring> SyntaxFileEntries(const std::wstring& SyntaxFolder);
// The highlighter an entry stands for: its text without a trailing "*".
std::wstring EntryName(const std::wstring& Entry);
// The enabled highlighters: the non-empty parts of [Syntaxlist] List, sorted.
std::vector<std::wstring> EnabledNames(TCustomIniFile& Ini);
// The parts of [Name] Ext ("|" at its end gives no empty part).
std::vector<std::wstring> Extensions(TCustomIniFile& Ini, const std::wstring& Name);
// Adds Name to [Syntaxlist] List (sorted, without duplicates, no empty names in front), counts
// it in Count and writes the highlighter's defaults (its file, its theme).
void Register(TCustomIniFile& Ini, const std::wstring& Name);
// Gives every extension of Exts to Name, taking it from the highlighter that had it, and makes
// Exts Name's own list.
void SaveExtensions(TCustomIniFile& Ini, const std::wstring& Name, const std::vector<std::wstring>& Exts);
// Disables Name: its extensions Exts lose their highlighter, its sections go, and [Syntaxlist]
// becomes StillEnabled (in the order given).
void Unregister(TCustomIniFile& Ini, const std::wstring& Name, const std::vector<std::wstring>& Exts,
                const std::vector<std::wstring>& StillEnabled);
// The extension typed for Add: empty when shorter than two characters, else with a dot in front.
std::wstring TypedExtension(const std::wstring& Text);

}  // namespace highlighterlist

class THighlightersForm : public TForm, public TDialogKeysTarget {
 public:
  // StandardExtensions reads a syntax file (a full path) and gives its standard extensions
  // ("|"-separated), or raises when the file cannot be read. Settings is the settings file.
  THighlightersForm(TComponent* AOwner, TCustomIniFile& Settings, const std::wstring& SyntaxFolder,
                    std::function<std::wstring(const std::wstring&)> StandardExtensions);
  ~THighlightersForm() override;

  // What the dialog's controls do, also for a caller without a mouse.
  int GetEntryCount() const { return static_cast<int>(FEntries.size()); }
  const std::wstring& GetEntry(int Index) const { return FEntries[static_cast<size_t>(Index)]; }
  int IndexOfEntry(const std::wstring& Entry) const;
  bool IsChecked(int Index) const;
  // Selects an entry and shows its extensions.
  void SelectEntry(int Index);
  // Checks or unchecks the selected entry: enables or disables its highlighter.
  void CheckSelected(bool Checked);
  const std::vector<std::wstring>& GetShownExtensions() const { return FShownExtensions; }
  void AddExtension(const std::wstring& Text);
  void DeleteExtension(int Index);
  // Enter, Esc or Tab pressed in the dialog's control From: Esc closes, Enter adds the typed
  // extension in the extension box, presses a button it is on and closes elsewhere, Tab moves
  // the focus on. True when the key was taken.
  bool DialogKey(HWND From, WORD Key) override;

 private:
  void FormShow(TObject* Sender);
  void CreateControls();
  void FillEntries();
  void ShowExtensions();
  void Enable(const std::wstring& Name);
  void Disable(const std::wstring& Name);
  bool Enabled(const std::wstring& Name) const;
  void SetCheckBox(int Index, bool Checked);
  void WriteSettings();
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

  TCustomIniFile& FSettings;
  std::wstring FSyntaxFolder;
  std::function<std::wstring(const std::wstring&)> FStandardExtensions;
  std::vector<std::wstring> FEntries;
  std::vector<std::wstring> FSyntaxActiveList;
  std::vector<std::wstring> FShownExtensions;
  int FSelected = -1;
  bool FFilling = false;
  HWND FList = nullptr;
  HWND FExtEdit = nullptr;
  HWND FExtList = nullptr;
  HWND FAdd = nullptr;
  HWND FDelete = nullptr;
  HWND FClose = nullptr;
};
