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
class TQvCustomMemo;
class TQvMemo;
class TStatusBar;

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

  // ---- Document editors: events, settings, fonts and tabs, status bar -------------------------
  // (MainForm.MemoEvents.cpp, MainForm.Fonts.cpp, MainForm.StatusBar.cpp)
  // Connects the editor's, its line store's and its undo list's events to this window's Memo...
  // handlers; nullptr means the current editor.
  void SetMemoEvents(TQvMemo* Memo);
  // Copies the editor settings of SettingsIni into the editor (nothing for nullptr). Every
  // number is read with its default, so that a damaged value never stops an open.
  void SetMemoOptions(TQvMemo* Memo);
  // The byte-order mark and code page an EditorConfig "charset" asks for; other values (and
  // other letter cases) change nothing.
  void ApplyEditorConfigCharset(TQvMemo* Memo);
  // The document's read-only switch (nullptr: the current editor).
  void SetReadOnlyState(bool Value, TQvMemo* Memo);
  // The fonts and tab options of the editor's kind of document.
  void SetFontAndTabs(TQvMemo* Editor, bool UseAltFont);
  // The status bar's panels: 2 state, 4 and 5 modes, 6 caret position and character, 7 encoding
  // (code page 0: the default one).
  void SetModifiedStatus(bool Modified, bool ReadOnly);
  void SetModeStatus();
  void SetStatusPosition();
  void SetEncodingStatus(int CodePage);
  // Panel widths from their texts; also the bar's OnResize.
  void StatusBarResize(TObject* Sender);
  // Insert/overwrite on panel 4, column mode on panel 5 (X in the bar's client pixels).
  void StatusBarClickAt(int X);
  // The position hint of panel 6 (X in the bar's client pixels).
  void StatusBarMouseEnterAt(int X);
  TStatusBar* GetStatusBar() const { return StatusBar; }
  // The editor that last took the focus (nullptr when none or closing).
  TQvMemo* GetActiveMemo() const { return FActiveMemo; }
  // Handlers of editor events.
  void MemoSelectionChange(TObject* Sender, bool bMultiSelectionChange);
  void MemoCursorChange(TObject* Sender);
  void MemoColumnModeChange(TObject* Sender);
  void MemoOverwriteToggle(TObject* Sender, bool& Allow);
  void MemoDebugWrite(TObject* Sender, const std::wstring& Text, bool bHeading);
  void MemoFocused(TObject* Sender, TWinControl* Memo, std::wstring& sSpellLanguage);
  void MemoURLClick(TObject* Sender, const std::wstring& URL);
  void MemoReadLanguageValue(TObject* Sender, const std::wstring& Section, const std::wstring& Key,
                             std::wstring& Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // ---- Life cycle ----
  void ParamsTimerTimer(TObject* Sender);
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

  // ---- Document editors and the status bar ----
  // The editor status texts and commands refer to: the focused one until documents have tabs.
  TQvMemo* CurrentMemo() const { return FActiveMemo; }
  TQvMemo* ResolveMemo(TQvMemo* Memo) const;  // nullptr: the current editor
  void SetPanelText(int Index, const std::wstring& Text);
  std::wstring PanelText(int Index) const;
  int MonitorPPI();
  TQvMemo* FActiveMemo = nullptr;      // told when it goes (free notification)
  TStatusBar* StatusBar = nullptr;     // owned by this window
};
