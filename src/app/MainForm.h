#pragma once
// The program's main window, TMainForm. The first main window is the application's main form
// (it has an owner); it creates and frees the shell's shared objects (ShellGlobals.h).
//
// Life cycle: created (FormCreate: settings, language, window bounds, keyboard shortcuts) ->
// shown once (FormShow: single-instance registration, placement, pending command line) ->
// close requested (FormCloseQuery: unregisters, writes shortcuts, bounds and the settings file)
// -> closed (FormClose: freed) -> destroyed (FormDestroy: the shared objects go).
//
// A second start's command line arrives as WM_COPYDATA and is kept in FParamStrings for the
// command-line timer. Documents, tabs, menus and toolbars are not part of this window yet.
#include <memory>
#include <string>
#include <vector>

#include "app/ActionStandIn.h"
#include "app/ShellUtils.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Timer.h"

class TCustomIniFile;
class TStringList;
class TStrings;
class TQvMRUList;

// ---- The command line ------------------------------------------------------------------------
// The switches of one command line at the moment a file is met.
struct TParamSwitches {
  bool Monitor = false;
  bool Hex = false;
  bool Close = false;
  bool Reload = false;
  bool ReadOnly = false;
  int CodePage = 50001;  // detect
};

// One thing a command line asks for, in the order it is done: open a file with the switches
// that apply to it, or close the tab holding it.
struct TParamStep {
  enum TKind { psOpen, psClose };
  TKind Kind = psOpen;
  std::wstring FileName;
  TParamSwitches Switches;
};

// The bounds a window opens with: [Window] "Left"/"Top" in device pixels (moved to 0 when off
// the virtual screen or within 100 pixels of its far edge), "Width"/"Height" in 96-DPI units
// (three quarters of the virtual screen by default) scaled by the monitor's DPI.
RECT LoadWindowBounds(TCustomIniFile& Settings, const RECT& VirtualScreen, int Dpi);
// Stores a window's normal (restored) rectangle the same way.
void StoreWindowBounds(TCustomIniFile& Settings, const RECT& Normal, int Dpi);
// Adds the 148 named colours of CSS as lines "name=#rrggbb" (HtmlColorNames.cpp).
void FillHTMLColorNames(TStrings& Names);

class TMainForm : public TForm {
 public:
  explicit TMainForm(TComponent* AOwner = nullptr);
  ~TMainForm() override;

  // ---- Life cycle (MainForm.cpp) -------------------------------------------------------------
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  // Computes the normal-position rectangle from the settings into Placement.
  void SetWindowBounds(WINDOWPLACEMENT& Placement, int& Left, int& Top);
  // The first main window (the application's main form) owns the shared objects.
  bool IsFirstWindow() const { return GetOwner() != nullptr; }

  // ---- Language texts and prompts (MainForm.Language.cpp) -------------------------------------
  // The text of a key in the active language; ADefault when it has none; English when both are
  // empty.
  void ReadWideString(const std::wstring& ASection, const std::wstring& AKey, const std::wstring& ADefault,
                      std::wstring& AValue);
  // Loads the language of [Customize] "Language" (default "eng.ini").
  void SetLanguage();
  // A message box through the window layer (X and Y are not used); its modal result, 0 when
  // it could not be shown.
  int Prompt(const std::wstring& ACaption, const std::wstring& APrompt, TMsgDlgButtons AButtons, TMsgDlgType AType,
             int X = -1, int Y = -1);

  // ---- Command line, own and from a second start (MainForm.CommandLine.cpp) ---------------------
  // The steps of a pending command line (items each followed by "|"; an empty item ends it).
  // Plain names are opened last, sorted, with the switches of the whole text; a name with "*" in
  // its last component opens the matching files at once, with the switches met so far. "/L:n"
  // sets Line (kept when absent); "/L:" and "/CP=" with text that is no whole number are skipped.
  static std::vector<TParamStep> PlanParams(const std::wstring& Params, int& Line);
  // Adds the files (not folders) of dir matching sFilter to List, with the folder when
  // bIncludeDir; an empty dir is the current one. Sub-folders are never searched.
  static void GetDirList(const std::wstring& dir, std::vector<std::wstring>& List, bool bRecursive, bool bIncludeDir,
                         const std::wstring& sFilter);
  // Opens, closes or hands on the files of the pending command line, then clears it.
  void ProcessParams(bool openInNewWindow);
  int GetParamLine() const { return FLine; }

  // ---- Single instance and messages between instances (MainForm.Instance.cpp) ------------------
  const std::wstring& GetParamStrings() const { return FParamStrings; }
  bool GetOpenInNewWindow() const { return FOpenInNewWindow; }
  TTimer* GetParamsTimer() const { return ParamsTimer; }
  TActionList* GetActionList() const { return ActionList1; }
  int GetKeyboardCodePage() const { return FKeyboardCodePage; }
  TQvMRUList* GetMRU() const { return MRU; }
  // The named colours of CSS, one "name=#rrggbb" line each.
  const TStringList& GetHTMLColorNames() const { return *FHTMLColorNames; }
  // The code page of the keyboard layout now in use, for the editors' typed characters.
  void UpdateKeyboardCodePage() { FKeyboardCodePage = KeyboardCodePage(); }
  // A shell file operation with this window as the owner of its progress and question boxes.
  bool ShellFileOperation(const std::wstring& From, const std::wstring& To, int Operation, bool AllowUndo, WORD Flags) {
    return ::ShellFileOperation(GetHandle(), From, To, Operation, AllowUndo, Flags);
  }

 protected:
  void CreateParams(TCreateParams& Params) override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // ---- Command line ----
  // At the first showing: the program's own arguments join the pending text (before any that a
  // second start delivered earlier) and the timer is started when something is pending.
  void TakeStartArguments();
  void ParamsTimerTimer(TObject* Sender);
  int FLine = 0;  // line of the last "/L:n" switch; 0 = none

  // ---- Life cycle ----
  bool CloseAllDocuments();
  void RegisterInstanceWindow();
  void UnregisterInstanceWindow();
  void WriteSettingsFile();
  void LoadRecentFiles();
  std::wstring ShortcutFileName() const;
  int WindowDpi();

  // ---- Messages ----
  LRESULT WMCopyData(const COPYDATASTRUCT* Data);
  LRESULT WMQueryEndSession(WPARAM wParam, LPARAM lParam);

  bool FApplicationStarted = false;
  bool FClosingApplication = false;
  bool FIsExternalForm = false;
  HWND FWndHandle = nullptr;  // the handle registered in the single-instance block
  WINDOWPLACEMENT FWindata{};
  bool FMaximized = false;
  std::wstring FParamStrings;            // pending command line: items each followed by "|"
  bool FOpenInNewWindow = false;
  int FKeyboardCodePage = 0;
  std::unique_ptr<TStringList> FHTMLColorNames;

  TActionList* ActionList1 = nullptr;  // owned by this window
  TTimer* ParamsTimer = nullptr;       // owned by this window
  TQvMRUList* MRU = nullptr;           // the recent-files list, owned by this window
};
