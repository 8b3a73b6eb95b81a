#include "app/EditorActions.h"
#include "app/FileQue.h"
#include "app/Document.h"
#include "app/MainForm.h"

#include "app/KeyboardShortcuts.h"
#include "app/OpenSaveDlg.h"
#include "app/Language.h"
#include "app/RunOnce.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "app/ShellUtils.h"
#include "common/EditCfg.h"
#include "common/QvMRUList.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/Application.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Math.h"
#include "platform/StdCtrls.h"
#include "platform/StringList.h"
#include "search/SearchEngine.h"

namespace {

constexpr wchar_t kWindow[] = L"Window";

int ScaleBy(int Value, int Dpi) { return static_cast<int>(Round(static_cast<double>(Value) * Dpi / 96.0)); }
int UnscaleBy(int Value, int Dpi) { return static_cast<int>(Round(static_cast<double>(Value) / (Dpi / 96.0))); }

// The fonts of the window's own controls (the find and replace boxes, the bars, the status bar)
// grow and shrink with the monitor. Editors measure theirs themselves, and Skip (the tab bar)
// takes its sizes from the window.
void ScaleControlFonts(TWinControl& Control, int NewDPI, int OldDPI, const TWinControl* Skip) {
  for (int i = 0; i < Control.GetControlCount(); ++i) {
    TWinControl* child = Control.GetControl(i);
    if (!child || child == Skip || dynamic_cast<TQvCustomMemo*>(child)) continue;
    child->Font().SetHeight(ScaleRound(child->Font().GetHeight(), NewDPI, OldDPI));
    if (auto* system = dynamic_cast<TSystemControl*>(child)) system->FontChanged();
    ScaleControlFonts(*child, NewDPI, OldDPI, Skip);
  }
}

}  // namespace

RECT LoadWindowBounds(TCustomIniFile& Settings, const RECT& VirtualScreen, int Dpi) {
  int left = Settings.ReadInteger(kWindow, L"Left", 20);
  int top = Settings.ReadInteger(kWindow, L"Top", 20);
  if (left < VirtualScreen.left || left > VirtualScreen.right - 100) left = 0;
  if (top < VirtualScreen.top || top > VirtualScreen.bottom - 100) top = 0;
  const int width = ScaleBy(Settings.ReadInteger(kWindow, L"Width", (VirtualScreen.right - VirtualScreen.left) * 3 / 4), Dpi);
  const int height =
      ScaleBy(Settings.ReadInteger(kWindow, L"Height", (VirtualScreen.bottom - VirtualScreen.top) * 3 / 4), Dpi);
  return RECT{left, top, left + width, top + height};
}

void StoreWindowBounds(TCustomIniFile& Settings, const RECT& Normal, int Dpi) {
  Settings.WriteInteger(kWindow, L"Left", Normal.left);
  Settings.WriteInteger(kWindow, L"Top", Normal.top);
  Settings.WriteInteger(kWindow, L"Height", UnscaleBy(Normal.bottom - Normal.top, Dpi));
  Settings.WriteInteger(kWindow, L"Width", UnscaleBy(Normal.right - Normal.left, Dpi));
}

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption(L"Fenwix");
  ActionList1 = new TActionList(this);
  ActionList1->SetName(L"ActionList1");
  ParamsTimer = new TTimer(this);
  ParamsTimer->SetEnabled(false);
  ParamsTimer->SetInterval(500);
  ParamsTimer->SetOnTimer([this](TObject* Sender) { ParamsTimerTimer(Sender); });
  MRU = new TQvMRUList(this);
  FOpenSaveDialog = std::make_unique<TOpenSaveDialog>();
  PageControl1 = new TElPageControl(this);
  PageControl1->SetName(L"PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetAlign(TAlign::alClient);
  CreateStatusBar();
  SetTabBarEvents();
  CreateMainMenu();
  HookApplicationIdle();
  SetOnCreate([this](TObject* Sender) { FormCreate(Sender); });
  SetOnShow([this](TObject* Sender) { FormShow(Sender); });
  SetOnCloseQuery([this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); });
  SetOnClose([this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); });
  SetOnDestroy([this](TObject* Sender) { FormDestroy(Sender); });
  // Hints and small popups stay above every window: they go when this one is left.
  SetOnDeactivate([this](TObject*) { HideEditorPopups(); });
  SetOnAfterMonitorDpiChanged(
      [this](TObject* Sender, int OldDPI, int NewDPI) { FormAfterMonitorDpiChanged(Sender, OldDPI, NewDPI); });
  DoCreate();
}

// OnDestroy fires first thing here, while this window's own parts still exist.
TMainForm::~TMainForm() {
  DoDestroy();
  UnhookApplicationIdle();
}

void TMainForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Other programs and a second instance find the main window by this class name.
  Params.WinClassName = L"TMainForm";
}

void TMainForm::FormCreate(TObject*) {
  FApplicationStarted = false;
  FIsExternalForm = false;
  FWndHandle = nullptr;
  FHTMLColorNames = std::make_unique<TStringList>();
  FillHTMLColorNames(*FHTMLColorNames);
  const std::wstring folder = GetSettingsFolder();
  if (IsFirstWindow()) {
    try {
      SettingsIni = std::make_unique<TMemIniFileW>(folder + L"\\Fenwix.ini", TEncoding::Unicode());
    } catch (const std::exception& E) {
      // The file is there but cannot be read (locked, no permission): the user hears of it, the
      // program runs on its defaults and never writes over the file, so that the settings are
      // back at the next start.
      Application->HandleException(E);
      SettingsIni = std::make_unique<TMemIniFileW>(std::wstring(), TEncoding::Unicode());
    }
    LanguageIni = std::make_unique<TMemIniFileW>(std::wstring(), TEncoding::UTF8());
  }
  FSyntaxIni = std::make_unique<TMemIniFileW>(folder + L"\\Syntax\\_list.ver", TEncoding::Unicode());
  FSyntax = new TQvSyntax(this);
  FActiveColorHighlighterTypes = std::make_unique<TStringList>();
  FActiveColorHighlighterTypes->SetSorted(true);
  FActiveColorHighlighterTypes->SetDelimiter(L'|');
  FActiveColorHighlighterTypes->SetStrictDelimiter(true);
  FActiveColorHighlighterTypes->SetDelimitedText(SettingsIni->ReadString(
      L"EditorMisc", L"HighlightColorsInFileTypes", L"AutoIt|css|Html|JScript|less|PHP|python|sass|"));
  FPerlRegEx = std::make_unique<TPerlRegEx>();
  FPerlRegEx->SetOptions({preCaseLess, preMultiLine});
  FDefaultTextExtension = L".txt";
  FBEHunspell1 = std::make_unique<TBEHunspell>();
  EnterWindowList();
  CreateRecoveryParts();
  int left = 0, top = 0;
  SetWindowBounds(FWindata, left, top);
  NormalExit = true;
  SetLanguage();
  FillSyntaxMenu();
  FillSpellersMenu();
  SetThemesMenu(false);
  FSnippetsConfig = std::make_unique<TQvIniFile>(folder + L"\\Data\\SnippetsConfig.ini");
  // The shortcut file: applied when it exists, otherwise made from the built-in shortcuts.
  const std::wstring kb = ShortcutFileName();
  if (FileExists(kb)) {
    LoadShortcuts(kb, *ActionList1);
  } else {
    try {
      SaveShortcuts(kb, *ActionList1);
    } catch (const Exception&) {
      // An unwritable settings folder: the built-in shortcuts stay; the close reports it.
    }
  }
}

bool TMainForm::IsColorHighlighterType(const std::wstring& SyntaxName) const {
  int at = 0;
  return !SyntaxName.empty() && FActiveColorHighlighterTypes && FActiveColorHighlighterTypes->Find(SyntaxName, at);
}

void TMainForm::SetWindowBounds(WINDOWPLACEMENT& Placement, int& Left, int& Top) {
  const RECT virtualScreen = Screen->GetDesktopRect();
  // The sizes are scaled by the DPI of the monitor at the stored position.
  const RECT at = LoadWindowBounds(*SettingsIni, virtualScreen, 96);
  const int dpi = Screen->MonitorFromRect(RECT{at.left, at.top, at.left + 100, at.top + 100}).PixelsPerInch;
  RECT r = LoadWindowBounds(*SettingsIni, virtualScreen, dpi);
  Left = r.left;
  Top = r.top;
  int width = r.right - r.left, height = r.bottom - r.top;
  // With the setting, the window opens centred on the monitor the mouse is on.
  if (SettingsIni->ReadBool(L"Customize", L"OpenOnActiveMon", false)) {
    POINT mouse{};
    GetCursorPos(&mouse);
    const TMonitorInfo atMouse = Screen->MonitorFromRect(RECT{mouse.x, mouse.y, mouse.x + 100, mouse.y + 100});
    const TMonitorInfo atWindow = Screen->MonitorFromRect(RECT{Left, Top, Left + 100, Top + 100});
    if (atMouse.Handle != atWindow.Handle) {
      const RECT& b = atMouse.BoundsRect;
      const int mw = b.right - b.left, mh = b.bottom - b.top;
      if (width > mw) width = mw - 50;
      if (height > mh) height = mh - 50;
      Left = b.left + (mw - width) / 2;
      Top = b.top + (mh - height) / 2;
    }
  }
  Placement = WINDOWPLACEMENT{};
  Placement.length = sizeof(WINDOWPLACEMENT);
  Placement.rcNormalPosition = RECT{Left, Top, Left + width, Top + height};
  SetBounds(Left, Top, width, height);
}

int TMainForm::WindowDpi() { return GetMonitor().PixelsPerInch; }

std::wstring TMainForm::ShortcutFileName() const { return GetSettingsFolder() + L"\\Data\\Fenwix.kb"; }

void TMainForm::FormShow(TObject*) {
  if (FApplicationStarted) return;
  FApplicationStarted = true;
  RegisterInstanceWindow();
  // The zoom keys are fixed whatever the shortcut file says.
  static const struct {
    const wchar_t* Name;
    const wchar_t* Keys;
  } kZoom[] = {{L"ZoomInAction", L"Ctrl+NUM +"}, {L"ZoomOutAction", L"Ctrl+NUM -"}, {L"ZoomResetAction", L"Ctrl+NUM *"}};
  for (const auto& z : kZoom)
    if (auto* action = dynamic_cast<TAction*>(FindComponent(z.Name))) action->SetShortCut(TextToShortCutEx(z.Keys));
  LoadRecentFiles();
  UpdateKeyboardCodePage();
  SelectSavedDictionary();
  SetCustomize(false, false, false);

  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  GetWindowPlacement(GetHandle(), &wp);
  wp.rcNormalPosition = FWindata.rcNormalPosition;
  FMaximized = SettingsIni->ReadBool(kWindow, L"Maximized", false);
  wp.showCmd = FMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  SetWindowPlacement(GetHandle(), &wp);
  MainMenu->SetWindow(GetHandle());

  ArmStartTimers();
  TakeStartArguments();
  // An extra window opens the files it was made for.
  OpenParamList();
}

void TMainForm::LoadRecentFiles() {
  try {
    MRU->SetClearMenuString(LanguageText(L"Misc", L"130"));
    MRU->RefreshList();
    MRU->SetRemoveInvalid(SettingsIni->ReadBool(L"Customize", L"RemoveInvalidMRU", true));
    const std::wstring file = GetSettingsFolder() + L"\\Data\\MRU.txt";
    if (FileExists(file)) {
      MRU->SetFilename(file);
    } else {
      EnsureSettingsFolderFor(file);
      MRU->SetFilename(file);
      MRU->SaveList();
    }
  } catch (const Exception&) {
    // The list is a convenience: a file that cannot be read or written leaves it empty.
  }
}

void TMainForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (FIsExternalForm) {
    if (!CloseAllDocuments(true)) {
      CanClose = false;
      return;
    }
    UnregisterInstanceWindow();
    return;
  }
  FClosingApplication = true;
  if (!SessionEnding) {
    if (SettingsIni->ReadBool(L"EditorMisc", L"ReopenLastDoc", false)) SaveSession();
    if (!CloseAllDocuments(true)) {
      FClosingApplication = false;
      CanClose = false;
      return;
    }
    // With extra windows open, the first window stays: it takes over the last one's tabs.
    if (AbsorbLastExtraWindow()) {
      FClosingApplication = false;
      CanClose = false;
      return;
    }
    UnregisterInstanceWindow();
  }
  NormalExit = !SessionEnding;
  // A list that could not be read is not written over with an empty one.
  if (MRU->GetLoaded()) MRU->SaveList();
  // Files that cannot be written are reported, but never keep the user from closing.
  try {
    SaveShortcuts(ShortcutFileName(), *ActionList1);
  } catch (const std::exception& E) {
    Application->HandleException(E);
  }
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  if (HandleAllocated() && GetWindowPlacement(GetHandle(), &wp))
    StoreWindowBounds(*SettingsIni, wp.rcNormalPosition, WindowDpi());
  StoreDictionaryChoice();
  WriteSearchSettings();
  WriteSettingsFile();
}

void TMainForm::WriteSettingsFile() {
  if (!SettingsIni || SettingsIni->GetFileName().empty()) return;
  try {
    EnsureSettingsFolderFor(SettingsIni->GetFileName());
    SettingsIni->UpdateFile();
  } catch (const std::exception& E) {
    Application->HandleException(E);
  }
}

void TMainForm::FormAfterMonitorDpiChanged(TObject*, int OldDPI, int NewDPI) {
  if (OldDPI <= 0 || NewDPI <= 0 || !PageControl1) return;
  auto scaled = [&](int Value) { return static_cast<int>(Round(static_cast<double>(Value) * NewDPI / OldDPI)); };
  // The window's font, which its bars and boxes start from, and theirs.
  Font().SetHeight(ScaleRound(Font().GetHeight(), NewDPI, OldDPI));
  ScaleControlFonts(*this, NewDPI, OldDPI, PageControl1);
  // The tabs' captions and buttons grow with the monitor.
  PageControl1->Font().SetSize(scaled(PageControl1->Font().GetSize()));
  PageControl1->ActiveTabFont().SetSize(scaled(PageControl1->ActiveTabFont().GetSize()));
  PageControl1->SetTabHeight(scaled(PageControl1->GetTabButtonHeight()));
  // Every editor measures its fonts and sizes again; the settings the window scales for the
  // monitor (guide widths, the annotation bar) are applied again at the new DPI.
  for (int page = 0; page < GetPageCount(); ++page) {
    if (TQvMemo* memo = TDocument::EditorOfTab(PageControl1->GetPage(page))) memo->UpdateDPI(NewDPI, OldDPI);
  }
  ForEachDocument([&](TQvMemo& memo) {
    const bool refreshing = memo.GetLetRefresh();
    SetMemoOptions(&memo);
    memo.SetLetRefresh(refreshing);
    ApplyAnnotationBar(memo, NewDPI);
  });
  StatusBarResize(nullptr);
}

void TMainForm::TellEditorsOfSizeMove(bool Entering) {
  if (!PageControl1) return;
  for (int page = 0; page < PageControl1->GetPageCount(); ++page) {
    // An inactive editor skips the work of painting while the window is dragged or sized.
    if (TQvMemo* memo = TDocument::EditorOfTab(PageControl1->GetPage(page))) {
      memo->SetMemoActive(!Entering);
      // The editor rewraps for its new width once the sizing ends, not at every step of it.
      if (Entering)
        memo->EnterSizeMove();
      else
        memo->ExitSizeMove();
    }
  }
}

void TMainForm::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; }

void TMainForm::FormDestroy(TObject*) {
  if (IsFirstWindow()) FreeExtraWindows();
  LeaveWindowList();
  UnhookApplicationIdle();
  FreeRecoveryParts();
  // The tabs that go with the window are no tab changes to show.
  PageControl1->SetOnChanging(nullptr);
  PageControl1->SetOnChange(nullptr);
  PageControl1->SetOnRemoveTab(nullptr);
  if (!IsFirstWindow()) return;
  SettingsIni.reset();
  LanguageIni.reset();
  EnglishLanguageIni.reset();
}
