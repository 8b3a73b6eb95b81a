#pragma once
// The program's main window, TMainForm. The first main window is the application's main form
// (it has an owner); it creates and frees the shell's shared objects (ShellGlobals.h).
//
// Life cycle: created (FormCreate: settings, language, window bounds, keyboard shortcuts) ->
// shown once (FormShow: single-instance registration, placement, pending command line) ->
// close requested (FormCloseQuery: unregisters, writes shortcuts, bounds and the settings file)
// -> closed (FormClose: freed) -> destroyed (FormDestroy: the shared objects go).
//
// A second start's command line arrives as WM_COPYDATA and is kept in FParamStrings, one list
// of items per start, for the command-line timer; text that any program sends the same way (code 1009)
// is pasted into the current document at once.
//
// The window holds the documents: a tab bar (PageControl1) whose every sheet holds one editor
// (TQvMemo) filling it and its document object (TDocument, Document.h), which reads and writes
// the file. Opening a file goes through LoadFile (MainForm.Open.cpp, with the look
// at the file's bytes in MainForm.Detect.cpp and the progress of a long read in
// MainForm.LoadProgress.cpp); saving, closing, the tab bar's events, the wiring of an editor's
// events and options, the status bar, the menus with their actions, spelling and the
// customisation settings each have a file of their own, named over their group of members below.
// Toolbars and the panels around the documents are not part of this window yet.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ActnList.h"
#include "app/CommandTable.h"
#include "app/OpenDecision.h"
#include "app/ShellUtils.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "common/QvIniFiles.h"
#include "platform/Hunspell.h"
#include "platform/RegEx.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

class TCustomIniFile;
class TStringList;
class TStrings;
class TQvMRUList;
class TQvCustomMemo;
class TStatusBar;
class TImageList;
class TStatusPanel;
struct TCharacterView;
class TQvMemo;
class TQvMemoStrings;
class IMiniToolbarCommands;
class TOpenSaveDialog;
class TOleDropTarget;
struct TDropData;
class TEditorConfig;
class TElPageControl;
class TElTabSheet;
class TQvSyntax;
class TQvCustomMemoStyles;
class TMemIniFileW;
class TMainMenu;
class TPopupMenu;
struct TMenuRow;
class TFileQue;
class TElTreeItemEx;
class TReplaceToolForm;
class TSearchEngine;
class TSearchPanel;
class TSearchResults;
struct TAdvSearchOptions;
struct TSearchDialogHost;
class TQFindForm;
class TSplitter;
struct TRecoveryDocument;
struct TRecoveryEntry;
enum class TElDrawStep;
class TMenuItem;
class TPopupMenu;
enum TSysTextType : uint8_t;

// The detector's candidate rows are uncertain enough to ask the user: the best candidate's
// confidence below 75, the second's above 0, or the best one's share at most 50 per cent.
bool NeedsCodePageQuestion(const TStrings& Candidates);
// The language key and built-in text that name a line-break type on the status bar.
const wchar_t* LineBreakTextKey(TSysTextType Type);
const wchar_t* LineBreakTextDefault(TSysTextType Type);
// A document's name made absolute against the current folder.
std::wstring AbsoluteDocumentPath(const std::wstring& FileName);
class TQvCustomMemo;
class TQvMemo;
class TStatusBar;
class TDocument;
struct TDocumentSave;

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

// One command line as its items: switches ("/R") and file names, each whole (blanks, quotes and
// "|" inside a name are the name's).
using TParamList = std::vector<std::wstring>;

// The bounds a window opens with: [Window] "Left"/"Top" in device pixels (moved to 0 when off
// the virtual screen or within 100 pixels of its far edge), "Width"/"Height" in 96-DPI units
// (three quarters of the virtual screen by default) scaled by the monitor's DPI.
RECT LoadWindowBounds(TCustomIniFile& Settings, const RECT& VirtualScreen, int Dpi);
// Stores a window's normal (restored) rectangle the same way.
void StoreWindowBounds(TCustomIniFile& Settings, const RECT& Normal, int Dpi);
// The menu drawing style for a stored [Customize] MenuStyle: 1 means the system's default, 6
// ("normal") on Windows 6.2 and on major versions 7 and later, 5 ("classic") before.
int MenuStyleFor(int Stored, int Major, int Minor);
// Sorts the tabs of a bar by caption, any letter case (MainForm.TabMenus.cpp).
void SortTabs(TElPageControl& Tabs);
// Adds the 148 named colours of CSS as lines "name=#rrggbb" (HtmlColorNames.cpp).
void FillHTMLColorNames(TStrings& Names);
// Every command of the main window: name, category and default shortcut (MainForm.Commands.cpp).
std::vector<std::tuple<std::wstring, std::wstring, TShortCut>> WindowCommandTable();
// A key that a one-line text box uses itself (typing, moving, deleting, the clipboard), so
// that no command takes it while such a box has the focus (MainForm.Search.cpp).
bool IsTextBoxKey(TShortCut Key);

class TMainForm : public TForm {
 public:
  // ---- Life cycle (MainForm.cpp) -------------------------------------------------------------
  explicit TMainForm(TComponent* AOwner = nullptr);
  ~TMainForm() override;
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  // The window moved to a monitor of another DPI: the tab bar's fonts and tab height follow.
  void FormAfterMonitorDpiChanged(TObject* Sender, int OldDPI, int NewDPI);
  // The user starts or ends moving or sizing the window: every tab's editor is inactive
  // meanwhile (MemoActive False) and active again after it.
  void WMEnterSizeMove() { TellEditorsOfSizeMove(true); }
  void WMExitSizeMove() { TellEditorsOfSizeMove(false); }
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
  // The Languages menu: one radio item "[id] - name" per language of "\language\_list.ver"
  // (languages without a name left out), the active one checked. It is filled as it first
  // opens; a missing list is reported and tried again at the next opening. The menu waits for
  // a place in the menu bar.
  TMenuItem* GetLanguagesMenu() const { return LanguagesMenu; }
  void LanguagesMenuClick(TObject* Sender);
  void LanguagesMenuSubMenuPopup(TObject* Sender) { LanguagesMenuClick(Sender); }
  // An item of the Languages menu: its language becomes [Customize] Language and is loaded,
  // when its file lies in "\language\"; otherwise nothing changes.
  void LanguageItemClick(TObject* Sender);

  // ---- Command line, own and from a second start (MainForm.CommandLine.cpp) ---------------------
  // The steps of one command line. Plain names are opened last, sorted, with the switches of the
  // whole line; a name with "*" in its last component opens the matching files at once, with
  // the switches met so far. "/L:n" sets Line (kept when absent); "/L:" and "/CP=" with text
  // that is no whole number are skipped. Empty items name nothing.
  static std::vector<TParamStep> PlanParams(const TParamList& Items, int& Line);
  // The same for a command line as text (items each followed by "|"; an empty item ends it).
  static std::vector<TParamStep> PlanParams(const std::wstring& Params, int& Line);
  // The items of a command line sent as text: each followed by "|"; an empty item ends it.
  static TParamList SplitParamText(const std::wstring& Params);
  // Adds the files (not folders) of dir matching sFilter to List, with the folder when
  // bIncludeDir; an empty dir is the current one. Sub-folders are never searched.
  static void GetDirList(const std::wstring& dir, std::vector<std::wstring>& List, bool bRecursive, bool bIncludeDir,
                         const std::wstring& sFilter);
  // Takes the pending command lines and opens, closes or hands on their files, each command
  // line with its own switches and line; text delivered meanwhile stays pending for the next run.
  void ProcessParams(bool openInNewWindow);
  // The pending text as a window that hands files to another one sets it: one command line.
  void SetParamStrings(const std::wstring& Value);

  // ---- Single instance and messages between instances (MainForm.Instance.cpp; accessors whose
  //      bodies are in MainForm.CommandLine.cpp, MainForm.cpp, HtmlColorNames.cpp) ----
  // The pending command lines, one after the other.
  std::wstring GetParamStrings() const;
  bool GetOpenInNewWindow() const { return FOpenInNewWindow; }
  TTimer* GetParamsTimer() const { return ParamsTimer; }
  TActionList* GetActionList() const { return ActionList1; }
  // The work of the paste-text message (any program may send it): Text replaces the current
  // document's selection, or goes in at the caret; nothing without a current document.
  void PasteText(const std::wstring& Text);
  int GetKeyboardCodePage() const { return FKeyboardCodePage; }
  TQvMRUList* GetMRU() const { return MRU; }
  // The named colours of CSS, one "name=#rrggbb" line each.
  const TStringList& GetHTMLColorNames() const { return *FHTMLColorNames; }
  // True when documents of this highlighter show their colour values (read at creation).
  bool IsColorHighlighterType(const std::wstring& SyntaxName) const;
  // Colour values show as swatches when the setting is on and the document's highlighter, now
  // loaded, is one of the listed types (HtmlColorNames.cpp). Every change of highlighter asks again.
  void ApplyColorValueHighlight(TQvMemo& Memo);
  TPerlRegEx* GetPerlRegEx() const { return FPerlRegEx.get(); }
  TBEHunspell* GetSpellChecker() const { return FBEHunspell1.get(); }
  TQvIniFile* GetSnippetsConfig() const { return FSnippetsConfig.get(); }
  // The code page of the keyboard layout now in use, for the editors' typed characters.
  void UpdateKeyboardCodePage() { FKeyboardCodePage = KeyboardCodePage(); }
  // A shell file operation with this window as the owner of its progress and question boxes.
  bool ShellFileOperation(const std::wstring& From, const std::wstring& To, int Operation, bool AllowUndo, WORD Flags) {
    return ::ShellFileOperation(GetHandle(), From, To, Operation, AllowUndo, Flags);
  }

  // ---- Saving documents (MainForm.Save.cpp) ---------------------------------------------------
  // Each reports whether the document was written; False keeps it modified and stops a close.
  // Editor nullptr means the current document; a control that is no document editor has
  // nothing to write.
  // The Save command: SaveFile, with "Could not save the file!" for an exception.
  bool FileSave(TWinControl* Editor);
  // A read-only file that the settings do not allow to be written over.
  bool KeptReadOnly(const std::wstring& Path);
  // Save to disk, or Save as for a document without a file or with a read-only one.
  bool SaveFile(TWinControl* Editor);
  // Writes a document that has a file (Save as for one that has none); False for no editor.
  bool SaveToDisk(TWinControl* Editor);
  // Asks for a name (FileName, else the document's own) and the encoding, then writes.
  bool SaveFileAs(const std::wstring& FileName, TWinControl* Editor);
  // ---- Document editors: events, settings, fonts and tabs, status bar (MainForm.MemoEvents.cpp,
  //      MainForm.Fonts.cpp, MainForm.StatusBar.cpp, HtmlColorNames.cpp) ----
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
  // The folds a newly opened document closes at once ([EditorMisc] Fold1: all, else Fold2:
  // nested ones); nothing while the window has no current document.
  void SetFoldOnOpen(TQvMemo* Editor);
  // The status bar's panels: 2 state, 4 and 5 modes, 6 caret position and character, 7 encoding
  // (code page 0: the default one).
  void SetModifiedStatus(bool Modified, bool ReadOnly);
  void SetModeStatus();
  void SetStatusPosition();
  void SetEncodingStatus(int CodePage);
  // Panels 2 and 4 to 7 for the active tab's document, as they must stand once it is shown.
  void ShowDocumentStatus();
  // Panel widths from their texts; also the bar's OnResize.
  void StatusBarResize(TObject* Sender);
  // Insert/overwrite on panel 4, column mode on panel 5 (X in the bar's client pixels).
  void StatusBarClickAt(int X);
  // The position hint of panel 6 (X in the bar's client pixels).
  void StatusBarMouseEnterAt(int X);
  // [Descriptions] of "\Data\UnicodeData.ini" for a code in hexadecimal; empty when missing.
  std::wstring GetUnicodeDescription(const std::wstring& Code);
  TStatusBar* GetStatusBar() const { return StatusBar; }
  // The editor that last took the focus (nullptr when none or closing).
  TQvMemo* GetActiveMemo() const { return FActiveMemo; }
  // Handlers of editor events.
  void MemoSelectionChange(TObject* Sender, bool bMultiSelectionChange);
  // The text changed: the character under the caret may be another one where the caret stands.
  void MemoChange(TObject* Sender);
  void MemoCursorChange(TObject* Sender);
  // Ctrl+wheel over an editor's text: the zoom command ZoomAction, unless [EditorMisc]
  // AllowWheelZoom is off.
  void MemoMouseWheel(TShiftState Shift, const wchar_t* ZoomAction);
  void MemoColumnModeChange(TObject* Sender);
  void MemoOverwriteToggle(TObject* Sender, bool& Allow);
  void MemoDebugWrite(TObject* Sender, const std::wstring& Text, bool bHeading);
  // The "#rrggbb" of a CSS colour name, any case; empty for an unknown one (HtmlColorNames.cpp).
  void MemoGetHTMLColor(TObject* Sender, const std::wstring& ColorName, std::wstring& Value);
  void MemoFocused(TObject* Sender, TWinControl* Memo, std::wstring& sSpellLanguage);
  void MemoURLClick(TObject* Sender, const std::wstring& URL);
  void MemoReadLanguageValue(TObject* Sender, const std::wstring& Section, const std::wstring& Key,
                             std::wstring& Value);
  // The host the editors' mini tool bars run their commands through: the command's editor routine
  // on the current editor, whether or not its action is enabled now (made on first use).
  IMiniToolbarCommands* MiniToolbarHost();
  // Runs the editor routine of the command named Name on Memo; false when no command of that name
  // runs on an editor.
  static bool RunEditorCommand(const wchar_t* Name, TQvMemo& Memo);
  // Every hint popup and the mini tool bar of the current editor go (its tab is left, the window
  // is deactivated).
  void HideEditorPopups();

  // ---- Completion (MainForm.Completion.cpp) ----
  // The editor asks for entries of AToken ("#emmet#": abbreviations and snippets) to append to
  // AList. Nothing while a macro is recorded, or for an empty token unless the user menu is
  // asked for; otherwise AList ends sorted when the editor's highlighter asks for a sorted list
  // (AutoCompleteSort 1) and unsorted for 0 and 2.
  void MemoGetAutoCompletionList(TObject* Sender, const std::wstring& AToken, TStringList& AList, bool bUserMenu);
  // The popup's height kept in [TextMemo] AutoFormHeight (Height: the default on the way in);
  // neither reads nor writes while the application closes.
  void MemoGetAutoCompletionHeight(TObject* Sender, int& Height);
  void MemoSaveAutoCompletionHeight(TObject* Sender, int& Height);
  // The icons of the completion popup for the window's monitor (none: entries without icons).
  void MemoGetAutoCompleteImages(TObject* Sender, TImageList*& Images);
  TImageList* CompletionImages();
  // The abbreviations command: the editor's completion list in abbreviation mode.
  static void ShowAbbreviationList(TQvMemo& Memo);

  // ---- Saving documents, continued (MainForm.Save.cpp) ----
  // Every modified document in tab order, a name asked for those without a file; False when a
  // write failed (the others are saved all the same).
  bool SaveAll();

  // ---- Closing documents (MainForm.Close.cpp) -------------------------------------------------
  // The question before a modified document closes (nullptr: the current one); False: keep it.
  bool QuerySaveDocument(TWinControl* Editor);
  // Closes the document Sender or Editor is (else the current one) on Sheet (else its own tab)
  // after the question; True when a tab went.
  bool CloseTab(TObject* Sender, TElTabSheet* Sheet, TWinControl* Editor);
  // The questions of Close all, every one before any tab goes; False when one was cancelled or
  // a save failed.
  bool QuerySaveDocuments();
  // Closes every tab after the questions; with ApplyNoTabRules the window then minimises or
  // closes as [Customize] asks. False when cancelled (no tab went).
  bool CloseAllDocuments(bool ApplyNoTabRules);
  // Caption "Fenwix", status panels 1, 6 and 7 empty.
  void ClearDocumentDisplay();
  // The window once its last document has closed: its caption and status panels name none.
  void ShowNoDocument();
  void CloseActionExecute(TObject* Sender);
  void CloseAllActionExecute(TObject* Sender);
  void ExitActionExecute(TObject* Sender);

  // ---- The tab bar's events (MainForm.Tabs.cpp) -----------------------------------------------
  void PageControl1Changing(TObject* Sender, TElTabSheet* NewPage, bool& AllowChange);
  void LeaveActiveEditor();
  // The active tab's editor becomes current: caption, status panels and focus follow it.
  void PageControl1Change(TObject* Sender);
  void PageControl1DrawTab(TObject* Sender, TCanvas& Canvas, TElTabSheet* Page, RECT Rect, TElDrawStep Step,
                           bool& DefaultDrawing);
  // A tab's colours (per extension or folder, [TabColors]) and its state square.
  void DrawTab(int TabIndex, TCanvas& Canvas, const RECT& Rect);
  void DrawTabIndicator(int TabIndex, TColor Color, TCanvas& Canvas, const RECT& Rect);
  void PageControl1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PageControl1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PageControl1ContextPopup(TObject* Sender, POINT MousePos, bool& Handled);
  // The hint of a tab sheet: path, state, characters, rows, file size and time.
  void TabShowHint(TObject* Sender, std::wstring& HintText);

  // ---- Main menu, context menu and their actions (MainForm.Menu.cpp, MainForm.Commands.cpp) ----
  TMainMenu* GetMainMenu() const { return MainMenu; }
  // A menu about to open: captions from the language, states from the actions (File also
  // builds its New file-type menu and the recent files, Environment refreshes the languages).
  void emFileClick(TObject* Sender);
  void emEditClick(TObject* Sender);
  void emEnvironmentClick(TObject* Sender);
  // Search, View, Macro, Tools and Help: Sender is the bar entry.
  void emMenuClick(TObject* Sender);
  // The common enabling test of editing commands for the current document.
  bool IsMemoEditable();
  // The command table (MainForm.Commands.cpp) and its check as the actions were made: no
  // duplicate names, and the commands that nothing serves yet (they show disabled).
  static std::span<const TCommandRow> CommandRows();
  const TCommandCheck& GetCommandCheck() const { return FCommandCheck; }
  // The editor's context menu; PopupMenuPopup runs as it opens (captions, states, spelling).
  TPopupMenu* GetPopupMenu() const { return PopupMenu; }
  void PopupMenuPopup(TObject* Sender);
  // WM_CONTEXTMENU of a document editor (Wnd; Pos the screen point, -1 from the keyboard):
  // shows the context menu; False when Wnd is no document editor.
  bool ShowEditorContextMenu(HWND Wnd, LPARAM Pos);
  // An entry of the menu bar or the context menu by its name, or nullptr.
  TMenuItem* GetContextMenuEntry(const std::wstring& Name) const;
  // The New file-type menu (toToolbar: the toolbar's drop-down, which the window has not yet),
  // built once when empty: text, ASCII and binary types, then one submenu of extensions per
  // highlighter of [Syntaxlist] List, then the highlighters entry.
  void FillNewFileMenu(bool toToolbar);
  // A highlighter's extensions from [FileExt] ("ext=name" lines), joined by "|" and stored as
  // its [name] Ext.
  std::wstring GetHighlighterExtensions(const std::wstring& Name);
  // The Syntax menu: the plain-text entry, then one radio entry per highlighter of [Syntaxlist]
  // List (sorted, once; a "PlainText" name is dropped from the list for good, "Text file" is
  // shown as PlainText), its hint the highlighter's name and its caption the syntax list's Name;
  // then the highlighters entry.
  void FillSyntaxMenu();
  // The first Syntax entry whose hint is Name (any letter case), or nullptr.
  TMenuItem* FindMenuItemBySyntax(const std::wstring& Name);
  // A Syntax entry: its highlighter for the current document.
  void SyntaxMenuClick(TObject* Sender);
  // The last entry of the Syntax and New menus: the highlighter list dialog, then both menus
  // built anew from what it enabled.
  void HighlightersMenuClick(TObject* Sender);
  // The editor-colours menu: "Customize...", a separator, then the active theme's colour
  // profiles: the default one when "\Syntax color themes\<theme>.xml" exists, then #1, #2 ...
  // while a file "<theme> #n.xml" or a settings section "Theme_<theme> #n" exists.
  void FillColorSchemeMenu();
  // Its captions from the language, each profile's by its own number.
  void CaptionColorSchemeMenu();
  // As it opens: the profile of [VisualThemes] ActiveColorScheme is checked.
  void mColorSchemesSubMenuPopup(TObject* Sender);
  // The user-interface themes of [VisualThemes] Themes (comma-separated, sorted) after the four
  // fixed entries of the themes menu, the active one checked; bUpdate first removes the old ones.
  void SetThemesMenu(bool bUpdate);
  // A colour-profile entry: its profile becomes the active one, kept in the settings file at
  // once, and every document takes its colours.
  void ColorSchemeMenuSelect(TObject* Sender);
  // A themes entry: its theme becomes the active one with the user-interface and panel styles
  // its [VisualThemes] key names, kept at once, and every document takes its colours.
  void ThemesMenuItemClick(TObject* Sender);

  // ---- Customisation settings (MainForm.Customize.cpp) -----------------------------------------
  // Applies [Customize] and the theme's tab colours: the per-file memory's switches and size,
  // the recent-files sizes, the tab bar's colours and text, and unless only the theme changed
  // (bUpdateTheme) the close buttons and the menu style; documents take the active colour
  // theme and their settings again when any argument is set; the editor-colours menu is filled again.
  void SetCustomize(bool bUpdateTheme, bool bUpdateSyntax, bool bUpdateFolding);
  // The menus' drawing style of [Customize] MenuStyle (1: the system's default).
  int GetMenuStyle() const { return FMenuStyle; }
  // The system version the defaults are chosen for (the real one unless set).
  void SetSystemVersion(int Major, int Minor);

  // ---- Spell checking (MainForm.Spell.cpp) -----------------------------------------------------
  // Opens the dictionary Name of "\Spell\" in the settings folder (bLoad) or closes the spell
  // checker's; Name becomes the chosen dictionary. Raises the binding's error.
  void LoadSpellDictionary(bool bLoad, const std::wstring& Name);
  // The editors' questions: whether to check at all (a dictionary loaded, [Customize]
  // SpellUnderline, not closing), and whether Word is misspelt, with suggestions in List.
  void OnMemoAllowSpellCheck(TObject* Sender, bool& Allow);
  void OnMemoSpellCheck(TObject* Sender, const std::wstring& Word, TStringList* List, bool& MisSpelled);
  // Every editor forgets its spelling and checks again in the background.
  void RenewSpellCheckAll();
  // The dictionary menu: "(None)" and one entry per "*.aff" of "\Spell\"; empty without any.
  void FillSpellersMenu();
  // A dictionary entry: tag 10 loads its dictionary, any other closes the checker.
  void SpellerMenuClick(TObject* Sender);
  // At start-up: the dictionary of [Customize] Dictionary (when SaveDictionary); at the close
  // the choice is written back.
  void SelectSavedDictionary();
  void StoreDictionaryChoice();
  // The context menu's "add word": the spell checker's current word joins its dictionary.
  void popAddSpellWordClick(TObject* Sender);
  // A suggestion entry: the word at the caret becomes its caption.
  void SpellSuggestionClick(TObject* Sender);
  TMenuItem* GetSpellersMenu() const { return emiSpellers; }
  const std::wstring& GetSpellLanguage() const { return FSpellLanguage; }

  // ---- Shortcut keys, window creation, notifications and the window procedure (MainForm.Menu.cpp,
  //      MainForm.cpp, MainForm.MemoEvents.cpp, MainForm.Instance.cpp) ----
  // Runs the action whose shortcut the key is, when it may run now; False leaves the key to the
  // control it is for.
  bool IsShortCut(WPARAM Key, LPARAM KeyData);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // ---- Command line (MainForm.CommandLine.cpp) ----
  // At the first showing: the program's own arguments join the pending text (before any that a
  // second start delivered earlier) and the timer is started when something is pending. The
  // files of the start are not left to wait for the timer's interval: a message posted behind
  // the showing runs the timer's handler at once (kRunPendingParams), and the timer stays the
  // way to try again when they must wait (a restore to come first, a question open).
  void TakeStartArguments();
  void ParamsTimerTimer(TObject* Sender);
  static constexpr UINT kRunPendingParams = WM_APP + 0x63;
  // A hidden window is shown for the files; a minimised one stays minimised.
  void MakeReachable();
  // The tab holding FileName (if any) is activated and closed with its save question.
  void CloseParamFile(const std::wstring& FileName);
  // Opens or closes the files of one command line. Target: the editor it leaves current when it
  // opened anything (else null); Line: the number its "/L:" asks for (left as it is without).
  void ProcessCommandLine(const TParamList& Items, TQvMemo*& Target, int& Line);

  // ---- Life cycle (MainForm.cpp, MainForm.Instance.cpp) ----
  void RegisterInstanceWindow();
  void UnregisterInstanceWindow();
  void WriteSettingsFile();
  void LoadRecentFiles();
  std::wstring ShortcutFileName() const;
  int WindowDpi();
  void TellEditorsOfSizeMove(bool Entering);

  // ---- Saving documents (MainForm.Save.cpp) ----
  // The document editor Editor stands for (nullptr: the current one), or nullptr.
  TQvMemo* DocumentOf(TWinControl* Editor);
  // Asks about characters the document's code page cannot hold, the first one on logical line
  // Line (found by a checked write that stopped there): UTF-8 instead (Yes, which the document
  // then holds), write anyway (No), or not at all (Cancel: False). True to write again.
  bool ConfirmEncodable(TQvMemo& Memo, int Line, bool& bCheck);
  // Writes the document of Memo to FileName through its document object, after the checks
  // before a write; with Adopt the file becomes the document's, no longer modified.
  bool WriteDocument(TQvMemo& Memo, const std::wstring& FileName, bool bBackup, bool bBackupExt,
                     const std::wstring& BackupFolder, bool Adopt = false);
  // How the window takes part in a write of Memo: its questions and its progress.
  TDocumentSave SaveOptions(TQvMemo& Memo, const std::wstring& FileName, bool bBackup, bool bBackupExt,
                            const std::wstring& BackupFolder);
  void ShowSaveError();
  // A name that is not empty, does not begin with "*" and names an existing file.
  static bool HasFile(const std::wstring& FileName);
  // The file's last-write time in UTC; 0 when it cannot be read.
  static TDateTime FileTimeUtc(const std::wstring& FileName);
  // The caption of the document's tab after a new name.
  void RenameDocumentTab(TQvMemo& Memo);

  // ---- The tab bar's events (MainForm.Tabs.cpp) ----
  void SetTabBarEvents();
  // Editor becomes the window's current editor.
  void MakeCurrent(TQvMemo* Memo);
  void SetTabBarChangeEvent();
  // Status panel 1: the document's type and line breaks.
  std::wstring DocumentTypeText(TQvMemo& Memo);
  TElTabSheet* FTab = nullptr;      // the tab hit by the last press on the bar
  bool FClosingTab = false;         // FTab closes at the button's release
  bool FLeftMouseButton = false;    // the left button went down on the bar
  int FX = 0, FY = 0;               // where it went down
  bool FTabColorsEnabled = false;   // tabs take [TabColors] colours

  // ---- Main menu and its actions (MainForm.Commands.cpp, MainForm.Menu.cpp, MainForm.Spell.cpp) ----
  // The actions of the command table, made in its order.
  void CreateCommands();
  TCommandCheck FCommandCheck;
  void ForEachDocument(const std::function<void(TQvMemo&)>& Visit);
  void CreateMainMenu();
  // Adds the entries of a menu table under Root and records where their captions come from.
  void BuildMenuTree(TMenuItem* Root, const TMenuRow* Rows, size_t Count);
  TMenuItem* MenuEntry(const std::wstring& Name) const;
  // Captions, shortcut texts and states of the entries under Root (a bar entry or the context
  // menu's root).
  void RefreshMenu(TMenuItem* Root);
  // The captions of the bar entries.
  void SetMenuBarCaptions();
  struct TMenuEntryLink {
    TMenuItem* Item;
    TMenuItem* Root;          // the bar entry, or the context menu's root item
    const wchar_t* Section;
    const wchar_t* Key;       // nullptr: the caption is Fallback
    const wchar_t* Fallback;
    std::wstring Action;      // empty: no action
    bool Nested;              // false for a bar entry, whose caption follows the language load
  };
  std::vector<TMenuEntryLink> FMenuEntries;
  TPopupMenu* PopupMenu = nullptr;  // owned by this window
  TMenuItem* emiSpellers = nullptr;
  // The suggestions of the context menu for the misspelt word at the caret (PopupMenuPopup).
  void ShowSpellSuggestions();
  std::wstring FSpellLanguage;  // the chosen dictionary, empty for none
  // The misspelt word the context menu was opened on: the one its add item adds. The spell
  // checker's own current word is whatever a worker checked last.
  std::wstring FSpellMenuWord;
  int FMenuStyle = 0;
  std::pair<int, int> FSystemVersion{0, 0};  // {0, 0}: ask the system
  void SaveActionUpdate(TObject* Sender);
  // The application's idle cycle keeps the Save command and the state panel in step with the
  // active document (typing changes it without any event of the window's).
  void ApplicationEvents1Idle(TObject* Sender, bool& Done);
  void HookApplicationIdle();
  void UnhookApplicationIdle();
  int FIdleHandlerId = 0;  // this window's handler in the application's idle cycle, 0 for none
  void SaveAllActionUpdate(TObject* Sender);
  TMainMenu* MainMenu = nullptr;  // owned by this window, like the items and actions below
  TMenuItem* emFile = nullptr;
  TMenuItem* emEdit = nullptr;
  TAction* SaveAction = nullptr;
  TAction* SaveAsAction = nullptr;
  TAction* SaveAllAction = nullptr;
  TAction* CloseAction = nullptr;
  TAction* CloseAllAction = nullptr;
  TAction* ExitAction = nullptr;
  TAction* ReadOnlyAction = nullptr;
  TMenuItem* LanguagesMenu = nullptr;      // owned by this window, like its items
  std::vector<std::wstring> FLanguageIds;  // the language of each item of LanguagesMenu

  // ---- Messages (MainForm.Instance.cpp) ----
  LRESULT WMCopyData(const COPYDATASTRUCT* Data);
  LRESULT WMQueryEndSession(WPARAM wParam, LPARAM lParam);

  bool FApplicationStarted = false;
  bool FClosingApplication = false;
  bool FIsExternalForm = false;
  HWND FWndHandle = nullptr;  // the handle registered in the single-instance block
  WINDOWPLACEMENT FWindata{};
  bool FMaximized = false;
  // The pending command lines, one per start: the switches and the line number of one apply to
  // its own files only.
  std::vector<TParamList> FParamStrings;
  bool FOpenInNewWindow = false;
  int FKeyboardCodePage = 0;
  std::unique_ptr<TStringList> FHTMLColorNames;
  // Highlighters whose documents show colour values as swatches (sorted, any case).
  std::unique_ptr<TStringList> FActiveColorHighlighterTypes;
  std::unique_ptr<TPerlRegEx> FPerlRegEx;       // the window's pattern object: any case, multi-line
  std::unique_ptr<TBEHunspell> FBEHunspell1;    // the spell checker; a dictionary loads on choice
  std::unique_ptr<TQvIniFile> FSnippetsConfig;  // "\Data\SnippetsConfig.ini"

  // ---- Macros: recording, playing and the macro list (MainForm.Macros.cpp) ---------------------
 public:
  // The quick macro ([Macro] 010, "_QuickMacro") records into the current editor's emptied
  // store; its line in "\Data\Macros\_macrolist.txt" keeps the shortcut it had (0 when new).
  void MacroQuickRecActionExecute(TObject* Sender);
  // Saves the recorded steps as the macro's file and ends the recording (also when the file
  // cannot be written: the error is reported, the documents are free again).
  void MacroStopActionExecute(TObject* Sender);
  void MacroPlayActionExecute(TObject* Sender) { MacroPlayer(Sender); }
  bool GetMacroRecording() const { return FMacroRecording; }
  // Recording on (the current editor's store emptied) or off.
  void SetMacroRecording(bool Value);
  bool GetStopMacroRecording() const { return FStopMacroRecording; }
  // Asks whether to stop the recording; Yes saves the macro and ends it, No changes nothing.
  void SetStopMacroRecording(bool Value);
  // Plays the current editor's macro (the macro FMacroName when its store has none) as one undo
  // step: the result of its last find step, true when none ran. While a recording or another
  // playback runs nothing is played (true).
  bool MacroPlayer(TObject* Sender);
  // Plays the macro a menu entry's caption names, remembering the entry's shortcut.
  void MacroPlay(TObject* Sender);
  // Plays the first macro of the list bound to sh; false when none is, sh is 0 or no document.
  bool MacroPlayFromShortcut(uint16_t sh);
  // Reads the macro FMacroName into the current editor's store again.
  void MacroReload();
  const std::wstring& GetMacroName() const { return FMacroName; }
  uint16_t GetMacroShortcut() const { return FMacroShortcut; }
  bool GetMacroPlaying() const { return FMacroPlaying; }
  // A recording or a playback holds the documents: the tab stays, New, Open and Close do
  // nothing. A recording whose editor is gone (closed some other way) ends here.
  bool MacroHoldsDocuments();

 private:
  class TMacroWindowSteps;
  void UpdateMacroActions();
  // True while the search worker's replace-all run still holds Memo.
  bool SearchRunHolds(TQvMemo& Memo);
  bool FMacroRecording = false;
  bool FStopMacroRecording = false;  // nothing sets it: a recording is never half stopped
  bool FMacroPlaying = false;
  std::wstring FMacroName;
  uint16_t FMacroShortcut = 0;
  TQvMemo* FMacroMemo = nullptr;  // the recording editor; only compared once it may be gone
  TAction* MacroQuickRecAction = nullptr;  // owned by this window, like the two below
  TAction* MacroStopAction = nullptr;
  TAction* MacroPlayAction = nullptr;

  // ---- Highlighters of documents (MainForm.Syntax.cpp) -----------------------------------------
 public:
  // The highlighter of an extension (with its dot): its [FileExt] entry; [EditorMisc]
  // BlankHighlighter for none; ".syx" mapped to "SynFile" gives none.
  std::wstring GetSyntaxForExt(const std::wstring& Ext);
  // The highlighter named by a caption: "PlainText" and "Terminal" for the plain-text and ASCII
  // captions, else the caption itself.
  std::wstring SyntaxFromCaption(const std::wstring& Caption);
  // Chooses and applies a document's highlighter by its extension, unless the user chose one by
  // hand; FileTypeText gets the status bar's text for the document type.
  void SetSyntaxForFile(const std::wstring& Ext, TQvMemo& Memo, bool UpdateMenu, std::wstring& FileTypeText);
  // The same for a document opened in ASCII mode (Ascii) or not, whatever FOpenAs holds.
  void SetSyntaxForFile(const std::wstring& Ext, TQvMemo& Memo, bool UpdateMenu, std::wstring& FileTypeText,
                        bool Ascii);
  void FindSyntax(TQvMemo& Memo, const std::wstring& Ext, std::wstring& Name, std::wstring& LoadedName);
  // Loads the syntax file of highlighter Name ([Name] File, the user's folder first); a file that
  // cannot be read is reported and leaves the document plain. Writes the group counts back.
  void LoadSyntax(TQvMemo& Memo, const std::wstring& Name, std::wstring& LoadedName);
  // A syntax file whose first line is ";{$tag;file|script}" stands for another file: Path
  // becomes that file's and ScriptSyntax the script part. True when the line redirected.
  bool CheckForSyntaxRedirect(std::wstring& Path, std::wstring& ScriptSyntax);
  // Applies the highlighter named by Caption to the document (as a pick from the menu does).
  void ChangeSyntax(TQvMemo& Memo, const std::wstring& Caption);
  // The active colour theme's colours for one style set, and, when an editor is given, for the
  // parts of that editor the theme colours.
  void LoadThemeColors(const std::wstring& SyntaxName, TQvCustomMemoStyles& Styles, TQvMemo* Memo = nullptr);
  void ApplySyntaxTheme(const std::wstring& LoadedName, TQvMemo& Memo);
  // The active colour theme on an editor without a highlighter (plain text, the ASCII view).
  void ApplyPlainTheme(TQvMemo& Memo);
  // Once per tab: a document without a highlighter whose extension the syntax list knows is
  // offered that highlighter; on Yes it is registered, takes the list's extensions and applies.
  void ActivateHighlighterForTab(TElTabSheet& Sheet, TQvMemo& Memo);
  void AddHighlighterToSyntaxList(const std::wstring& Name);
  void AssignExtensionsToHighlighter(const std::wstring& Extensions, const std::wstring& Name);
  TQvSyntax* GetSyntax() const { return FSyntax; }

 private:
  void ApplyHighlighter(TQvMemo& Memo, const std::wstring& LoadedName, bool Plain);
  std::unique_ptr<TMemIniFileW> FSyntaxIni;  // "\Syntax\_list.ver"
  TQvSyntax* FSyntax = nullptr;              // the first window's loader, shared by the others

  // ---- Documents: opening, detection on open, lookups (MainForm.Open.cpp, MainForm.Detect.cpp,
  //      MainForm.Documents.cpp) ----
 public:
  // Opens FileName (made absolute) into a new tab, or activates the tab that shows it (read
  // again with Reload). CodePage 50001 detects. A missing file becomes a new document, asked
  // first unless CreateIfMissing. True when the file ended up shown in a tab.
  bool LoadFile(const std::wstring& FileName, int CodePage, bool ReadOnly = false, bool UseDialogReadOnly = false,
                bool Reload = false, bool NoRecentList = false, const std::wstring& DisplayPath = std::wstring(),
                bool CreateIfMissing = false);
  // The same open for a request built by its caller; the mode chosen in the request replaces
  // detection.
  bool LoadFile(const TOpenRequest& Request);
  // One file named on the command line or dropped on the window: a name without folder is
  // taken in the current folder; a missing file becomes a new document without a question.
  void OpenParamFile(const std::wstring& FileName, int CodePage, bool ReadOnly, bool Reload, bool Hex, bool Monitor);
  // An empty document in a new tab, named Name (its file-name part is the caption); a code page
  // up to 8 means the system ANSI code page.
  TQvMemo* NewDocument(const std::wstring& Name, int CodePage, TQvMemo* SourceEditor = nullptr, bool Clone = false,
                       bool Binary = false, bool UseBOM = true);
  // Looks at the first 4096 bytes of the dialog record's FileName: may set oa to oaASCII,
  // oaUnicode, oaUnicodeBE or oaBinary; sh receives the bytes read. A missing file empties the
  // record's FileName (ftText); a file that cannot be read is reported (ftError). The open
  // itself uses ReadFirstBytes and DecideOpen, which this combines for one file.
  TFileType IsFileType(TOpenAs& oa, std::string& sh);
  // The line store's code-page question: with uncertain candidates the user chooses one, which
  // becomes the code page of the read.
  void MemoDetectCP(TObject* Sender, uint32_t& cp, TStrings& ls, const std::wstring& FileName);
  // The editor of tab tabIndex (-1: the active tab); nullptr without one or while it closes.
  TQvMemo* GetMemoControl(int tabIndex = -1);
  int GetPageCount() const;
  // The first tab whose editor has path s (letter case ignored); -1 when none.
  int FindDocMemo(const std::wstring& s);
  bool IsFileOpen(const std::wstring& FileName, int& nPage);
  // The current document gets another code page and byte-order mark, as one undo step (a DOS
  // document leaves its DOS characters instead) that leaves it modified; the text in memory
  // stays, the next save writes it in the new form. Nothing without a current document.
  void ChangeEncoding(uint32_t codePage, bool withBOM);
  // The current document read again from its file in CodePage (the Format menu's "Reload with
  // encoding"), after the save question when it is modified; its caret, view and bookmarks are
  // kept. False when nothing was read: no document with a file on disk, a binary one, or the
  // question was refused.
  bool ReloadDocumentAs(uint32_t CodePage);
  // Fills the "Reload with encoding" submenu with the catalogue's code pages (the system's ANSI
  // one first), the current document's checked; disabled when it cannot be read again.
  void FillReloadEncodingMenu();
  // The current document is a binary file (with orHexView also: shown in the hex view); False
  // without a current document.
  bool IsBinaryOrHexView(bool orHexView = false);
  // An enabled editor that is not closing and has a parent.
  static bool IsValidMemo(TWinControl* Control);
  TElPageControl* GetPageControl() const { return PageControl1; }
  TOpenAs GetOpenAs() const { return FOpenAs; }
  void SetOpenAs(TOpenAs Value) { FOpenAs = Value; }
  TOpenSaveDialog* GetOpenSaveDialog() const { return FOpenSaveDialog.get(); }
  bool GetIsCreatingNewDocument() const { return FIsCreatingNewDocument; }

 private:
  // While a document's tab is built: the tab bar's change event detached, the hour glass, the
  // building flag; all put back at the end, whatever way the building ends.
  class TOpenScope {
   public:
    explicit TOpenScope(TMainForm& Form);
    ~TOpenScope();
    TOpenScope(const TOpenScope&) = delete;
    TOpenScope& operator=(const TOpenScope&) = delete;

   private:
    TMainForm& FForm;
    bool FWasCreating;
    TCursor FCursor;
    TNotifyEvent FChange;
  };
  TElTabSheet* NewDocumentTab(const std::wstring& Path, TColor Color);
  TQvMemo* NewDocumentEditor(TElTabSheet* Sheet);
  void ShowDocument(TElTabSheet* Sheet, TQvMemo* Memo);
  bool ActivateOpenDocument(const std::wstring& Path, bool Reload);
  void OfferMissingFile(const std::wstring& Path, bool CreateIfMissing);
  void ConnectDocument(TQvMemo* Memo);
  TSysTextType OpenLineBreaks() const;
  // The request of LoadFile's arguments: the path made absolute, the mode a caller set in
  // FOpenAs (which goes back to oaNone: it serves one open), the dialog's read-only box when
  // the caller defers to it.
  TOpenRequest MakeOpenRequest(const std::wstring& FileName, int CodePage, bool ReadOnly, bool UseDialogReadOnly,
                               bool Reload, bool NoRecentList, const std::wstring& DisplayPath, bool CreateIfMissing);
  // The first bytes of Path that the open decides by; a file that cannot be opened for reading
  // is reported (ftError).
  TFileType ReadFirstBytes(const std::wstring& Path, std::string& Bytes);
  TSysTextType NewDocumentLineBreaks() const;

  // ---- The progress of a long load (MainForm.LoadProgress.cpp) ----
  // A file of this size or more shows its tab, its name and the load's progress (the status
  // bar's simple mode) while the line store reads it; smaller ones are read before a paint
  // could show anything.
  static constexpr int64_t kLoadProgressBytes = 1 << 20;
  // Shows Sheet with its name before the read, Memo hidden until its first rows are there and
  // read-only until the read ends, and follows the store's progress.
  void BeginLoadProgress(TElTabSheet* Sheet, TQvMemo* Memo, const std::wstring& Path);
  // The store's progress event: Position of Length (Position 0 gives the whole size, -1 ends).
  // Throws TLoadCancelled, between two rows, once the window was asked to close.
  void LoadProgress(int64_t Position, int64_t Length);
  // Undoes what BeginLoadProgress did; safe when it did nothing.
  void EndLoadProgress(TQvMemo* Memo);
  // Paints the window's parts that need it now and serves the paint requests the system holds
  // for this thread's windows; nothing else (no input, no timers) runs.
  void PaintDuringLoad();
  // Ends a read that the window's close cut short: its half-read document is never shown.
  struct TLoadCancelled {};
  struct TLoadProgressState {
    bool Active = false;
    std::wstring Name;       // the file's name, shown with the progress
    int64_t Total = 0;       // the size the store reported at its start
    int Shown = -1;          // the percentage on the bar
    uint64_t PaintedAt = 0;  // tick count of the last paint
    TQvMemo* Memo = nullptr;  // the editor being filled
    bool ReadOnly = false;    // its own state, given back at the end
    bool TextShown = false;   // its first rows are on screen
    int RowsPainted = 0;      // rows it held at its last paint
    bool CloseAsked = false;  // the window was asked to close meanwhile
  } FLoadProgress;

 public:
  // A file is being read: its paints are being served, nothing may open or close a document.
  bool GetLoadingDocument() const { return FLoadProgress.Active; }
  // The text the status bar shows while Name is read (Percent < 0: the read has not begun).
  static std::wstring LoadProgressText(const std::wstring& Name, int Percent);

 private:
  TElPageControl* PageControl1 = nullptr;            // the document tab bar, owned by this window
  TOpenAs FOpenAs = oaNone;                          // a mode chosen for the next open only
  std::unique_ptr<TOpenSaveDialog> FOpenSaveDialog;  // records the last open's path, folder, code page
  std::unique_ptr<TEditorConfig> FEditorConfig;      // made on first need
  bool FIsCreatingNewDocument = false;               // a tab is being built
  int FNewCount = 0;                                 // numbers the names of new documents
  std::wstring FDefaultTextExtension = L".txt";

  TActionList* ActionList1 = nullptr;  // owned by this window
  TTimer* ParamsTimer = nullptr;       // owned by this window
  TQvMRUList* MRU = nullptr;           // the recent-files list, owned by this window

  // ---- Document editors and the status bar (MainForm.StatusBar.cpp, MainForm.MemoEvents.cpp) ----
  // The editor of the active tab, which the status texts describe.
  TQvMemo* CurrentMemo() { return GetMemoControl(-1); }
  TQvMemo* ResolveMemo(TQvMemo* Memo);  // nullptr: the current editor
  void SetPanelText(int Index, const std::wstring& Text);
  std::wstring PanelText(int Index) const;
  int MonitorPPI();
  void CreateStatusBar();
  void StatusBarDrawPanel(TStatusBar* Bar, TStatusPanel* Panel, const RECT& Rect);
  static TCharacterView CharacterViewOf(TQvMemo& Memo);
  static int CodeAtCaret(TQvMemo& Memo);
  static void CaretLineAndColumn(TQvMemo& Memo, int& Line, int& Column);
  // Panel 6's text for the editor's caret.
  static std::wstring StatusPositionText(TQvMemo& Memo);
  // Panel 6 rewritten only when its text is no longer right (the idle cycle).
  void RefreshStatusPosition();
  // The encoding panel brought in line with the active document when its code page or mark
  // changed without a command of the window (an undo of an encoding change).
  void RefreshEncodingStatus();
  uint32_t FShownCodePage = 0;
  bool FShownBOM = false;
  bool FShownUndetected = false;  // the panel says the code page was taken without detection
  std::wstring FReplaceResultString;   // the last replace-all's result, repeated in the hint
  TStatusBar* StatusBar = nullptr;     // owned by this window
  TQvMemo* FActiveMemo = nullptr;      // the editor that last took the focus (told when it goes)
  std::shared_ptr<IMiniToolbarCommands> FMiniToolbarHost;  // shared: complete only where it is made

  // ---- Per-file memory, session, idle autosave and crash recovery (MainForm.Recovery.cpp) ---
 public:
  // The per-file memory of this window ("\Data\FileInfo.xml").
  TFileQue* GetFileQue() const { return FFileQ.get(); }
  // Remembers the state of the document's file before it closes.
  void RememberDocumentState(TQvMemo* Memo);
  // After a file was read into Memo: its remembered state; before the read: the remembered
  // encoding for a code page that would be detected (50001).
  void RestoreDocumentState(TQvMemo* Memo);
  TOpenRequest WithRememberedEncoding(const TOpenRequest& Request);
  // [Window] LastPage and OpenFiles.
  void SaveSession();
  // Reopens the files of [Window] OpenFiles and activates [Window] LastPage.
  void LoadSession();
  // Copies of the modified documents of every main window and the list of all their tabs; with
  // bQueryEndSession the next start restores without asking.
  void CrashSave(bool bQueryEndSession);
  // Opens the documents of the recovery folder again (bAsk: after the question); the folder is
  // emptied only when everything listed came back or the user said No.
  void CrashOpen(bool bAsk);
  void ClearTempFolder();
  // No keyboard or mouse input for the idle time ([EditorMisc] TempSaveIdleSeconds, 10).
  bool IsUserIdle();
  void TempSaveTimerTimer(TObject* Sender);
  // One autosave pass over every main window's documents; False when the user came back.
  bool TempSaveDocuments();
  void CrashOpenTimerTimer(TObject* Sender);
  void LastOpenTimerTimer(TObject* Sender);
  void FileStatusTimerTimer(TObject* Sender);
  TTimer* GetTempSaveTimer() const { return TempSaveTimer; }
  TTimer* GetCrashOpenTimer() const { return CrashOpenTimer; }
  TTimer* GetLastOpenTimer() const { return LastOpenTimer; }
  TTimer* GetFileStatusTimer() const { return FileStatusTimer; }
  bool GetCrashOpening() const { return FCrashOpen; }
  // Called by the window's creation, first showing and destruction.
  void CreateRecoveryParts();
  void ArmStartTimers();
  void FreeRecoveryParts();
  // The first window holds the recovery folder while it runs; False while another instance of
  // the same settings still holds it (it may be closing).
  bool TakeRecoveryFolder();

 private:
  void AddRecoveryDocuments(std::vector<struct TRecoveryDocument>& Docs);
  bool RestoreEntry(const TRecoveryEntry& Entry, const std::wstring& Copy);
  std::unique_ptr<TFileQue> FFileQ;
  TTimer* TempSaveTimer = nullptr;   // owned by this window; the first window's runs the passes
  TTimer* CrashOpenTimer = nullptr;  // owned by this window
  TTimer* LastOpenTimer = nullptr;   // owned by this window
  TTimer* FileStatusTimer = nullptr; // owned by this window
  bool FTempSavingFiles = false;     // a pass was interrupted and goes on at the next tick
  bool FCrashOpen = false;           // a restore is running
  HANDLE FRecoveryOwner = nullptr;   // the recovery folder's mutex (first window)
  bool FOwnsRecovery = false;        // this window holds it

  // ---- New, Open and the dialogs, the Format menu's encoding and line breaks (MainForm.Documents.cpp,
  //      MainForm.Open.cpp, MainForm.Save.cpp, MainForm.Menu.cpp) ----
  //      (MainForm.Open.cpp, MainForm.Documents.cpp, MainForm.Save.cpp, MainForm.Menu.cpp)
 public:
  // The New command: an empty document "New<n>" with the default extension, encoding and mark.
  void emfNewClick(TObject* Sender);
  // An entry of the New file-type menu: its caption is the extension; tag 100 is binary.
  void NewMenuEntryClick(TObject* Sender);
  // The Open command: the open dialog, then each chosen file in the order of its name part.
  void emfOpenClick(TObject* Sender);
  // An entry of the recent-files menu: its caption after the first blank is the path.
  void RecentFileClick(TObject* Sender);
  // The recent-files menu about to open: one entry per file, a separator and the clear entry.
  void mruReopenClick(TObject* Sender);
  // The seven encoding commands of the Format menu.
  void emfAnsiClick(TObject* Sender);
  void emfUTF8Click(TObject* Sender);
  void emfUTF8woClick(TObject* Sender);
  void emfUTF16Click(TObject* Sender);
  void emfUTF16woClick(TObject* Sender);
  void emfUTF16BEClick(TObject* Sender);
  void emfUTF16BEwoClick(TObject* Sender);
  // The line-break commands; Sender nullptr when Save as runs them.
  void emfCRLFClick(TObject* Sender);
  void emfLFClick(TObject* Sender);
  void emfCRClick(TObject* Sender);
  // The abbreviation trigger switches, stored at once.
  void emfSpaceTriggerClick(TObject* Sender);
  void emfTabTriggerClick(TObject* Sender);
  // The folder picker of other dialogs; True and Folder the chosen one when accepted.
  bool SelectFolder(std::wstring& Folder);
  // The Format menu about to open.
  void emFormatClick(TObject* Sender);
  TMenuItem* GetFileMenu() const { return emFile; }
  TMenuItem* GetFormatMenu() const { return emFormat; }
  TMenuItem* GetEncodingMenuItem(uint32_t CodePage, bool WithBOM) const;
  TMenuItem* GetNewlineMenuItem(TSysTextType Type) const;
  TMenuItem* GetNewFileTypeMenu() const { return emfNewFileType; }
  TMenuItem* GetReloadEncodingMenu() const { return emfReloadEncoding; }
  TMenuItem* GetRecentMenu() const { return mruReopen; }

  // ---- Files changed on disk (MainForm.Disk.cpp) ----
  // The application became active (or not): the check starts 400 ms later.
  void ApplicationActivated(bool Active);
  // Restarts the 400 ms before the check (tab changes).
  void RestartTimerExternal();
  void TimerExternalTimer(TObject* Sender);
  TTimer* GetTimerExternal() { return ExternalTimer(); }
  // One pass over all tabs: changed files are offered for reloading, deleted ones for closing.
  void CheckFileTimeStamps();
  // Reads the current document again after its save question, in CodePage when one is given.
  // False when there is no document or the question kept the text in memory.
  bool ReloadCurrentDocument(uint32_t CodePage = 0);
  // The code page a meta tag's charset (HTML) or the declaration's encoding (XML) names;
  // CodePage for names that decide nothing; -1 when the text declares none.
  static int CheckHTMLTagEncoding(const std::wstring& Text, int CodePage);
  static int CheckXMLTagEncoding(const std::wstring& Text, int CodePage);
  // The answers of the disk questions (0: the question could not be shown).
  enum { dqNone = 0, dqYes = 1, dqNo = 2, dqYesToAll = 3, dqNoToAll = 4, dqAlways = 5 };

  // ---- Drops (MainForm.Drop.cpp) ----
  // The window's drop target: the tab bar and every document editor are registered with it.
  TOleDropTarget* GetDropTarget();
  void DropComboTarget1DragOver(HWND Wnd, const TDropData& Data, POINT Pt, DWORD KeyState, DWORD& Effect);
  void DropComboTarget1Drop(HWND Wnd, const TDropData& Data, POINT Pt, DWORD KeyState, DWORD& Effect);
  // The HTML a file dropped with Alt becomes in a document at DocumentPath: an image tag with
  // the picture's size, or a link.
  static std::wstring FileLinkText(const std::wstring& DocumentPath, const std::wstring& File);
  // The tab bar is about to remove Page: its editor leaves the drop target and the lookups.
  void OnRemoveTab(TObject* Sender, TElTabSheet* Page);
  // ---- Dragging an editor's selection (MainForm.MemoEvents.cpp, MainForm.Drop.cpp) ----
  // Connected by SetMemoEvents. Once
  // the pointer has moved far enough with the button held, the selection goes into a system
  // drag that any editor of the program, or another program, may take; the in-process drag
  // events serve a drag between editors when no system drag could run.
  void MemoStartDrag(TObject* Sender, std::unique_ptr<TDragObject>& DragObject);
  void MemoDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void MemoDragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void MemoEndDrag(TObject* Sender, TObject* Target, int X, int Y);

 private:
  void RegisterDropTargets(TQvMemo* Memo);
  TQvMemo* MemoOfWindow(HWND Wnd);
  // The caret of Memo to client point (X, Y); with ClearSelection the selection goes.
  static void CaretToPoint(TQvMemo* Memo, int X, int Y, bool ClearSelection);
  // A drag of Memo's selection ended without taking the text: as a click where it ended.
  static void EndSelectionDrag(TQvMemo* Memo);
  TQvMemo* FTextDragSource = nullptr;  // the editor whose selection is in a system drag
  // Freed where its class is known (MainForm.Drop.cpp).
  struct TDropTargetDeleter {
    void operator()(TOleDropTarget* Target) const;
  };
  std::unique_ptr<TOleDropTarget, TDropTargetDeleter> FDropTarget;

  // ---- Disk checks, the save dialog, Format and New commands (MainForm.Disk.cpp, MainForm.Save.cpp,
  //      MainForm.Documents.cpp) ----
  TTimer* ExternalTimer();
  int AskDiskQuestion(const std::wstring& Text, bool WithAlways);
  // Status panel 1, the Newline check, the encoding panel for the current document.
  void ShowCurrentDocumentType();
  TTimer* TimerExternal = nullptr;         // owned by this window; made on first use
  bool FCheckTimeStampDialogOpen = false;  // the changed-file question is open

  // The save dialog for Memo starting at Name, with the document's encoding preselected; the
  // activation check is held meanwhile. True when a name was chosen (FOpenSaveDialog has it).
  bool AskSaveName(TQvMemo& Memo, const std::wstring& Name, const std::wstring& Title);
  struct TEncodingChoice;
  // After Save as: the highlighter of a new extension, the settings, and the line breaks the
  // project's EditorConfig (or Windows) asks for.
  void ApplyLineBreaksAfterSaveAs(TQvMemo& Memo, const std::wstring& OldExt);
  // An encoding command: binary documents only move the check to ANSI; a document already in
  // that encoding is left alone.
  void EncodingCommand(uint32_t CodePage, bool WithBOM, bool IsAnsiItem);
  // A line-break command on Memo (nullptr: the current document).
  void LineBreakCommand(TSysTextType Type, TQvMemo* Memo);
  // The check marks of the Newline menu for a line-break type.
  void CheckNewlineItem(TSysTextType Type);
  void CheckEncodingItem(uint32_t CodePage, bool WithBOM);
  void DetachActivationCheck();
  void AttachActivationCheck();
  // The menu's own text of an extension entry of the New menu.
  void NewNamedDocument(const std::wstring& Extension, bool Binary);
  bool FActivationCheckAttached = true;
  TMenuItem* emFormat = nullptr;
  TMenuItem* emfEncoding = nullptr;
  TMenuItem* emfNewlineFormat = nullptr;
  TMenuItem* emfAbbreviations = nullptr;
  TMenuItem* emfSpaceTrigger = nullptr;
  TMenuItem* emfTabTrigger = nullptr;
  TMenuItem* emfNewFileType = nullptr;
  TMenuItem* mruReopen = nullptr;
  TMenuItem* emfEncodingItems[7] = {};  // Ansi, UTF8, UTF8wo, UTF16, UTF16wo, UTF16BE, UTF16BEwo
  TMenuItem* emfReloadEncoding = nullptr;  // its entries: one code page each (in their tags)
  TMenuItem* emfNewlineItems[4] = {};   // CRLF, LF, CR, Mixed
  TAction* NewDocAction = nullptr;
  TAction* OpenAction = nullptr;

  // ---- Extra main windows, moving tabs between windows, the application hooks (MainForm.Windows.cpp) --
  //      (MainForm.Windows.cpp)
 public:
  // The first main window (the one with an owner), nullptr while there is none.
  static TMainForm* FirstWindow();
  // Every main window of the process, in the order they were made.
  static const std::vector<TMainForm*>& MainWindows();
  // A new main window of its own (no owner, no parent, its own taskbar button) that opens
  // FileList at its first showing; shown, and listed with the first window. Returns it.
  TMainForm* CreateExtraWindow(const std::vector<std::wstring>& FileList);
  // The first window's list of extra windows, in the order they were made.
  void AddExtForm(TMainForm* AForm);
  void DeleteExtForm(TMainForm* AForm);
  bool FindExtForm(TMainForm* AForm) const;
  TMainForm* GetLastExtForm() const;
  int GetExtFormCount() const { return static_cast<int>(FExtFormList.size()); }
  bool GetIsExternalForm() const { return FIsExternalForm; }
  bool GetClosingApplication() const { return FClosingApplication; }
  // The files an extra window opens at its first showing.
  const std::vector<std::wstring>& GetParamList() const { return FParamList; }
  // Opens FParamList (sorted, any case), once, at the first showing.
  void OpenParamList();
  // Every tab of Source moves here, in its order; the active one of Source becomes active here.
  void TakeOverTabs(TMainForm* Source);
  // Sheet leaves its window for this one (at the end of the tab bar) with its editor, whose
  // events, drop registration, hint and popups follow; Activate makes it the active tab. False
  // when Sheet is no tab of a main window.
  bool MoveTabHere(TElTabSheet* Sheet, bool Activate);
  // The current editor, just moved here, answers to this window and takes the focus.
  void UpdateMovedTab();
  // The active tab goes into a new main window (its first one when it was dragged out of this
  // one onto nothing); the new window is returned, nullptr without an active tab.
  TMainForm* MoveActiveTabToNewWindow();
  // The application's pre-dispatch hook, one for the whole process: the wheel goes to the
  // control of ours under the pointer (a tab bar, a list box, an editor) rather than to the
  // window with the focus. True when the message was taken.
  static bool MsgHandler(MSG& Msg);

 private:
  // What Source holds of an editor that leaves it: drop registration, current-editor pointers.
  void ReleaseMovedEditor(TQvMemo* Memo);
  // Closing the first window while extra windows exist: the last one's tabs come here and it
  // goes; True when one was absorbed (the first window then stays open).
  bool AbsorbLastExtraWindow();
  // Frees the extra windows still listed (the first window is going without absorbing them).
  void FreeExtraWindows();
  // Creation and destruction: the process's list of main windows (and its one wheel hook).
  void EnterWindowList();
  void LeaveWindowList();
  std::vector<TMainForm*> FExtFormList;   // the first window's; not owned (each frees itself)
  std::vector<std::wstring> FParamList;   // files to open at the first showing
  bool FMovingTabs = false;               // tabs are being moved out: no close work on them

  // ---- Dragging tabs and the tab menus (MainForm.Tabs.cpp, MainForm.TabMenus.cpp) -----------
 public:
  void PageControl1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PageControl1StartDrag(TObject* Sender, std::unique_ptr<TDragObject>& DragObject);
  void PageControl1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  // A tab dropped on a tab bar: dropped on its own bar it takes the place of the tab under the
  // pointer; from another window the end of the drag moves it (PageControl1EndDrag).
  void PageControl1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
  // The end of a tab drag on its source window: released over another main window, the tab
  // moves there; released where no window of the program is, into a new window; a cancelled
  // drag, or one released over its own window, leaves it.
  void PageControl1EndDrag(TObject* Sender, TObject* Target, int X, int Y);
  // The tab menus, built once with the window; captions are set as they open.
  TPopupMenu* GetTabContextMenu() const { return TabContextMenu; }
  TPopupMenu* GetTabBarContextMenu() const { return TabBarContextMenu; }
  TPopupMenu* GetDocumentListMenu() const { return PopTabList; }
  void TabContextMenuPopup(TObject* Sender);
  void TabBarContextMenuPopup(TObject* Sender);
  void tabOpenInWindowClick(TObject* Sender);
  // A new document named "<name> (n)<ext>" beside the source, a clone of the current one, with
  // its top row and caret; n counts per window.
  void tabCloneDocumentClick(TObject* Sender);
  void tabClearUndoClick(TObject* Sender);
  void tabCopyFilepathClick(TObject* Sender);
  void tbcSortTabsClick(TObject* Sender);
  // The document list of the tab bar's list button: every tab, the active one as the default
  // entry, in tab order or sorted ([DocumentListMenu] Sorted). Filled, not shown, by
  // FillDocumentList; ShowDocumentList also opens it.
  void FillDocumentList();
  void ShowDocumentList(TObject* Sender);
  void DocumentListItemClick(TObject* Sender);
  // A double click on the empty part of the tab row: a new document.
  void TabBarDblClick(TObject* Sender);
  int GetCloneNr() const { return FCloneNr; }

 private:
  void CreateTabMenus();
  TPopupMenu* TabContextMenu = nullptr;     // owned by this window, like the two below
  TPopupMenu* TabBarContextMenu = nullptr;
  TPopupMenu* PopTabList = nullptr;
  TMenuItem* tabOpenInWindow = nullptr;
  TMenuItem* tabCloneDocument = nullptr;
  TMenuItem* tabClose = nullptr;
  TMenuItem* tabCloseAll = nullptr;
  TMenuItem* tabReadOnly = nullptr;
  TMenuItem* tabClearUndo = nullptr;
  TMenuItem* tabPrintPreview = nullptr;
  TMenuItem* tabPrint = nullptr;
  TMenuItem* tabCopyFilepath = nullptr;
  TMenuItem* tbcCloseAllTabs = nullptr;
  TMenuItem* tbcSortTabs = nullptr;
  int FCloneNr = 1;
  bool FTabDragging = false;  // a tab drag of this window's bar has started and not ended

  // ---- The search panel and the search commands (MainForm.Search.cpp) ---------------------------
 public:
  // Opens the panel below the tabs with the find bar, and with bReplace the replace bar too
  // (made on first use, its histories and toggles read then).
  void OpenSearchPanel(bool bReplace);
  // The panel, nullptr until it first opened.
  TSearchPanel* GetSearchPanel() const { return SearchPanel; }
  TSearchEngine& GetSearchEngine() { return *FSearch; }
  // The focus is in a one-line text box of this window (the search boxes): the keys a text box
  // uses itself are not the commands' then.
  bool FocusInTextBox() const;

 private:
  void ConnectSearchEngine();
  // Makes the search panel, its splitter and the results area on first use.
  void EnsureSearchPanel();
  // Quick find: the editor's incremental search bar (made for it on first use) shown, or, when
  // it is shown, given the word at the caret.
  void QuickFind();
  TQFindForm* QuickFindBar(TQvMemo& Memo);
  // The next (previous) occurrence of the selection or the word at the caret; at the document's
  // end (start) the search goes on from the other end as [Search] Continue and ContinueMessage
  // say (asking first when the second is on).
  void GoToOccurrence(bool bNext);
  // The histories and toggles are written back as the window closes.
  void WriteSearchSettings();
  std::unique_ptr<TSearchEngine> FSearch;
  TSearchPanel* SearchPanel = nullptr;  // owned by this window, like the splitter
  TSplitter* SearchSplitter = nullptr;

  // ---- Search runs, the results area and the search dialogs (MainForm.SearchResults.cpp) -------
 public:
  // Starts a run of the search worker for Request; refused while a run is going, and for a
  // replacing request in a read-only document.
  void AdvSearch(const TAdvSearchOptions& Request);
  // Shows the results area in the search panel (the toolbars hidden) or hides it.
  void ShowSearchResults(bool bShow);
  // Opens a result row in its document (opening the file when no tab holds it).
  void SearchResultGoTo(const TElTreeItemEx& Row);
  // The Find dialog and the find-in-files dialog, modal.
  void OpenSearchDialog();
  void OpenFindInFilesDialog();
  // The replace tool window (one at most) shown; forgotten when it closes.
  void ShowReplaceToolWindow();
  void CloseReplaceToolWindow();
  TReplaceToolForm* GetReplaceToolWindow() const { return FReplaceToolWindow; }
  // The results area (made with the search panel on first use).
  TSearchResults& SearchResults();

 private:
  // A listing request clears the tree and shows the area (not while a run is going).
  void ClearAndShowSearchResults();
  TSearchDialogHost& SearchDialogHost();
  TSearchResults* FSearchResults = nullptr;         // owned by this window
  TReplaceToolForm* FReplaceToolWindow = nullptr;   // owned by this window
  std::shared_ptr<TSearchDialogHost> FSearchDialogHost;  // shared: its type is complete only where it is made
};
