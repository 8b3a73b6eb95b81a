// The customisation settings applied to the main window (SetCustomize): what the per-file
// memory keeps, the recent-files list's sizes, the tab bar's colours, text and close buttons, the
// menus' drawing style, and the documents' colours and settings again when the colour theme,
// the highlighter or the folding options changed. The window has no style services: the colours are those of the system.
#include <algorithm>
#include <utility>

#include "app/FileQue.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "common/MemIni.h"
#include "common/QvMRUList.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/ComCtrls.h"
#include "platform/Graphics.h"

namespace {

constexpr wchar_t kCustomize[] = L"Customize";

// The system's version as the program sees it (a program without a manifest naming newer
// systems is told 6.2 on them).
std::pair<int, int> RealSystemVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&info)) return {6, 1};
#pragma GCC diagnostic pop
  return {static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion)};
}

// Holds an editor's worker while the window rewrites what it reads; lets it go on afterwards
// only when it was running before, also after an exception.
class TWorkerPause {
 public:
  explicit TWorkerPause(TQvMemo& Memo) : FMemo(Memo), FWasHalted(Memo.GetHaltBkThread()) { FMemo.SuspendThread(true); }
  ~TWorkerPause() {
    if (FWasHalted) return;
    try {
      FMemo.SuspendThread(false);
    } catch (...) {
      // A worker that cannot be made again leaves the document without background work.
    }
  }
  TWorkerPause(const TWorkerPause&) = delete;
  TWorkerPause& operator=(const TWorkerPause&) = delete;

 private:
  TQvMemo& FMemo;
  bool FWasHalted;
};

}  // namespace

int MenuStyleFor(int Stored, int Major, int Minor) {
  const int systemDefault = ((Major == 6 && Minor == 2) || Major >= 7) ? 6 : 5;
  return Stored == 1 ? systemDefault : Stored;
}

void TMainForm::SetSystemVersion(int Major, int Minor) { FSystemVersion = {Major, Minor}; }

void TMainForm::SetCustomize(bool bUpdateTheme, bool bUpdateSyntax, bool bUpdateFolding) {
  if (!SettingsIni) return;
  if (FSystemVersion.first == 0) FSystemVersion = RealSystemVersion();
  const std::wstring theme = SettingsIni->ReadString(L"VisualThemes", L"ActiveTheme", L"Windows");
  const std::wstring themeSection = L"Theme_" + theme;

  // What the per-file memory keeps, and how many files.
  if (TFileQue* que = GetFileQue()) {
    TFileQueStore& store = que->Store;
    struct TSwitch {
      const wchar_t* Key;
      bool Default;
      bool TFileQueStore::*Field;
    };
    static const TSwitch kSwitches[] = {
        {L"StoreCursor", true, &TFileQueStore::Cursor},
        {L"StoreEncoding", false, &TFileQueStore::Encoding},
        {L"StoreHexView", false, &TFileQueStore::HexView},
        {L"StoreFoldState", true, &TFileQueStore::FoldState},
        {L"StoreBookmarks", true, &TFileQueStore::Bookmarks},
        {L"StoreReadOnlyState", false, &TFileQueStore::ReadOnly},
        {L"StoreWordwrap", true, &TFileQueStore::Wordwrap},
        {L"StoreRightMargin", false, &TFileQueStore::RightMargin},
        {L"StoreHighlightedExpressions", true, &TFileQueStore::HighlightedExpressions},
    };
    for (const TSwitch& s : kSwitches) store.*s.Field = SettingsIni->ReadBool(kCustomize, s.Key, s.Default);
    que->SetMaxIndex(SettingsIni->ReadInteger(kCustomize, L"Max", 50));
  }

  // The tab bar's colours: the system's, with the active tab's from the theme or [Customize].
  const TColor face = clBtnFace;
  const TColor border = RGBColor(200, 200, 200);
  const auto active = static_cast<TColor>(SettingsIni->ReadInteger(
      themeSection, L"ActiveEditorTabColor", SettingsIni->ReadInteger(kCustomize, L"ActiveEditorTabColor", 0xCCFFCC)));
  const auto activeTo = static_cast<TColor>(SettingsIni->ReadInteger(
      themeSection, L"ActiveEditorTabColorTo", SettingsIni->ReadInteger(kCustomize, L"ActiveEditorTabColorTo", 0xFFFFFF)));
  PageControl1->SetTabBkColor(face);
  PageControl1->SetActiveTabColor(active);
  PageControl1->SetActiveTabColorTo(activeTo);
  PageControl1->SetInactiveTabColor(face);
  PageControl1->SetFlatTabBorderColor(border);
  // The tabs' text. A theme may name its own colours; without them the text keeps the system's
  // colour, since white (the themes' default) cannot be read on the system's light tab faces.
  TFont& tabFont = PageControl1->Font();
  TFont& activeFont = PageControl1->ActiveTabFont();
  const auto themeColour = [&](const wchar_t* Key) {
    return SettingsIni->ValueExists(themeSection, Key)
               ? static_cast<TColor>(SettingsIni->ReadInteger(themeSection, Key, 0xFFFFFF))
               : clWindowText;
  };
  tabFont.SetColor(themeColour(L"EditorTabFontColor"));
  activeFont.Assign(tabFont);
  activeFont.SetColor(themeColour(L"ActiveEditorTabFontColor"));
  if (SettingsIni->ReadBool(themeSection, L"BoldFontActiveTab", false))
    activeFont.SetStyle(activeFont.GetStyle() | TFontStyle::fsBold);
  else
    activeFont.SetStyle(activeFont.GetStyle() & ~uint8_t(TFontStyle::fsBold));
  PageControl1->SetUseActiveTabFont(true);

  // The recent files: room for the larger of the two counts, the menu's count shown.
  const int menuRecent = SettingsIni->ReadInteger(kCustomize, L"MenuRecent", 20);
  const int homeRecent = SettingsIni->ReadInteger(kCustomize, L"HomeRecent", 50);
  MRU->SetCapacity(std::max(menuRecent, homeRecent));
  MRU->SetMaxDisplay(menuRecent);
  // An unset key drops the files that are gone, as the first showing reads it: this runs after
  // that reading, and again at every theme change, and must not undo it.
  MRU->SetRemoveInvalid(SettingsIni->ReadBool(kCustomize, L"RemoveInvalidMRU", true));

  if (!bUpdateTheme) {
    switch (SettingsIni->ReadInteger(kCustomize, L"TabCloseBtn", 0)) {
      case 0: PageControl1->SetCloseButtonMode(TElCloseBtnMode::cbmAll); break;
      case 1: PageControl1->SetCloseButtonMode(TElCloseBtnMode::cbmActive); break;
      case 2: PageControl1->SetCloseButtonMode(TElCloseBtnMode::cbmNone); break;
      default: break;  // the bar stays as it is
    }
    const int stored = SettingsIni->ReadInteger(kCustomize, L"MenuStyle", MenuStyleFor(1, FSystemVersion.first, FSystemVersion.second));
    FMenuStyle = MenuStyleFor(stored, FSystemVersion.first, FSystemVersion.second);
    SettingsIni->WriteInteger(kCustomize, L"MenuStyle", FMenuStyle);
  }

  FTabColorsEnabled = SettingsIni->ReadBool(L"TabColors", L"Enabled", false);

  // The documents take the theme and the settings again when something they depend on
  // changed: the highlighter each has keeps its place (an ASCII view stays one), only its
  // colours are read again.
  if (bUpdateTheme || bUpdateSyntax || bUpdateFolding) {
    ForEachDocument([&](TQvMemo& memo) {
      // The worker draws with its own copy of the styles, which takes the colours too.
      TWorkerPause pause(memo);
      const bool refreshing = memo.GetLetRefresh();
      TQvCustomMemoStyles* styles = memo.GetSyntaxStyles();
      ApplyHighlighter(memo, styles ? styles->GetSyntaxName() : std::wstring(), styles == nullptr);
      SetMemoOptions(&memo);
      memo.SetLetRefresh(refreshing);
      memo.SetDoThreadInvalidate(true);
      if (bUpdateSyntax) memo.SetUpdateSyntax(true);
      if (bUpdateFolding) memo.SetUpdateFolding(true);
      if (refreshing) memo.Invalidate();
    });
  }
  FillColorSchemeMenu();
  PageControl1->Invalidate();
}
