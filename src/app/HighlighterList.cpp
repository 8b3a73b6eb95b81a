/*
 * Lists the syntax files of two folders as highlighters, and lets a dialog switch each on or off
 * and edit the file extensions it handles. The settings hold this twice, and both sides must
 * agree: the section of a highlighter lists its extensions under Ext, and the FileExt section maps
 * an extension back to its highlighter. The dialog keeps its own copy of the entries, the enabled
 * names and the extensions of the selected entry; enabling, disabling, adding and deleting change
 * that copy, then the settings, then call UpdateFile. Window messages reach those methods through
 * WndProc, where the FFilling flag separates changes made by the code from those made by the user.
 */
#include "app/HighlighterList.h"

#include "platform/Win.h"

#include <commctrl.h>

#include <algorithm>

#include "app/Language.h"
#include "common/QvIniFiles.h"
#include "memo/syntax/QvSyntaxTypes.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace highlighterlist {

namespace {

// An empty list gives an empty text even with Trailing, so a lone bar is not written. With
// Trailing, the parts A and B give "A|B|".
std::wstring JoinBars(const std::vector<std::wstring>& Parts, bool Trailing) {
  std::wstring text;
  for (size_t i = 0; i < Parts.size(); ++i) text += (i ? L"|" : L"") + Parts[i];
  if (Trailing && !Parts.empty()) text += L"|";
  return text;
}

// Ignores letter case, unlike the exact comparisons the dialog uses to look up names and entries.
bool SameName(const std::wstring& A, const std::wstring& B) {
  return SameText(A, B);
}

}  // namespace

// User defined files come first and carry a trailing asterisk, which cannot occur in a Windows
// file name and so cannot be mistaken for part of one. A name present in both folders gives two
// entries, for example "Foo*" and "Foo".
std::vector<std::wstring> SyntaxFileEntries(const std::wstring& SyntaxFolder) {
  static const wchar_t* const kNotListed[] = {L"FastScriptCpp.syx", L"FastScriptJS.syx", L"FastScriptPas.syx",
                                              L"FastScriptVB.syx", L"Default.syx"};
  std::vector<std::wstring> entries;
  auto visit = [&](const std::wstring& Folder, const wchar_t* Mark) {
    for (const TSearchRec& f : FindFiles(Folder + L"*.syx", faAnyFile & ~faDirectory)) {
      if (f.Name == L"." || f.Name == L".." ||
          std::any_of(std::begin(kNotListed), std::end(kNotListed),
                      [&](const wchar_t* n) { return f.Name == n; }))
        continue;
      // Only the last dot ends the name, so "My.Lang.syx" gives "My.Lang". A file called just
      // ".syx" would give an empty name and is left out.
      const size_t dot = f.Name.rfind(L'.');
      const std::wstring name = f.Name.substr(0, dot);
      if (!name.empty()) entries.push_back(name + Mark);
    }
  };
  visit(SyntaxFolder + L"User defined\\", L"*");
  visit(SyntaxFolder, L"");
  return entries;
}

// Both entries of a name found in two folders give the same result, which is also the name of its
// settings section.
std::wstring EntryName(const std::wstring& Entry) {
  return !Entry.empty() && Entry.back() == L'*' ? Entry.substr(0, Entry.size() - 1) : Entry;
}

// Drops the empty parts that a trailing or doubled bar in the stored list can leave.
std::vector<std::wstring> EnabledNames(TCustomIniFile& Ini) {
  std::vector<std::wstring> names;
  for (const std::wstring& name : BarList(Ini.ReadString(L"Syntaxlist", L"List", L"")))
    if (!name.empty()) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> Extensions(TCustomIniFile& Ini, const std::wstring& Name) {
  return BarList(Ini.ReadString(Name, L"Ext", L""));
}

// Adds Name to the stored list and fills in its file and theme settings. Ext and FileExt are not
// touched here; SaveExtensions writes those.
void Register(TCustomIniFile& Ini, const std::wstring& Name) {
  std::vector<std::wstring> names = BarList(Ini.ReadString(L"Syntaxlist", L"List", L""));
  names.push_back(Name);
  // The order must ignore case just as SameName does: unique removes only neighbours, so "foo" and
  // "Foo" have to end up side by side. Empty parts sort to the front, where the loop below strips
  // them.
  std::sort(names.begin(), names.end(),
            [](const std::wstring& a, const std::wstring& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), SameName), names.end());
  while (!names.empty() && names.front().empty()) names.erase(names.begin());
  Ini.WriteString(L"Syntaxlist", L"List", JoinBars(names, true));
  Ini.WriteInteger(L"Syntaxlist", L"Count", Ini.ReadInteger(L"Syntaxlist", L"Count", 0) + 1);
  Ini.WriteString(Name, L"File", Name + L".syx");
  Ini.WriteString(Name, L"ThemeColorStyle", L"1");
  Ini.WriteString(Name, L"Theme", L"Theme_Default");
  Ini.WriteString(Name + L" Gutter", L"ThemeColorStyle", L"1");
  Ini.WriteString(Name + L" FontAndTabs", L"ThemeColorStyle", L"1");
}

// Makes Name the owner of each extension. One that belonged to another highlighter is first taken
// out of that one's Ext list, so the two directions of the mapping stay in step. For example, if C
// owns ".c|.h" and ".h" goes to Name, C keeps ".c|" and FileExt maps ".h" to Name.
void SaveExtensions(TCustomIniFile& Ini, const std::wstring& Name, const std::vector<std::wstring>& Exts) {
  for (const std::wstring& ext : Exts) {
    if (ext.empty()) continue;
    const std::wstring owner = Ini.ReadString(L"FileExt", ext, L"");
    if (!owner.empty() && !SameName(owner, Name)) {
      // Read afresh for each extension, because an earlier round may already have shortened the
      // list of the same owner.
      std::vector<std::wstring> list = Extensions(Ini, owner);
      const auto at =
          std::find_if(list.begin(), list.end(), [&](const std::wstring& e) { return SameName(e, ext); });
      if (at != list.end()) {
        list.erase(at);
        Ini.WriteString(owner, L"Ext", JoinBars(list, true));
      }
    }
    Ini.WriteString(L"FileExt", ext, Name);
  }
  Ini.WriteString(Name, L"Ext", JoinBars(Exts, false));
}

// Removes the extension mappings and the three sections of Name, then stores StillEnabled as the
// whole list with its size as the count. StillEnabled must therefore no longer contain Name.
void Unregister(TCustomIniFile& Ini, const std::wstring& Name, const std::vector<std::wstring>& Exts,
                const std::vector<std::wstring>& StillEnabled) {
  for (const std::wstring& ext : Exts)
    if (!ext.empty()) Ini.DeleteKey(L"FileExt", ext);
  Ini.EraseSection(Name);
  Ini.EraseSection(Name + L" Gutter");
  Ini.EraseSection(Name + L" FontAndTabs");
  Ini.DeleteKey(L"Syntaxlist", L"List");
  Ini.DeleteKey(L"Syntaxlist", L"Count");
  Ini.WriteString(L"Syntaxlist", L"List", JoinBars(StillEnabled, false));
  Ini.WriteInteger(L"Syntaxlist", L"Count", static_cast<int>(StillEnabled.size()));
}

// Trims the text and puts a dot in front when there is none: " cpp " gives ".cpp" and ".h" stays
// as it is. Fewer than two characters give an empty text, which AddExtension takes as nothing to
// add.
std::wstring TypedExtension(const std::wstring& Text) {
  const std::wstring t = Trim(Text);
  if (t.size() < 2) return std::wstring();
  return t[0] == L'.' ? t : L"." + t;
}

}  // namespace highlighterlist

// =================================================================================================
// The dialog

namespace {

constexpr int kListId = 101;
constexpr int kExtEditId = 102;
constexpr int kExtListId = 103;
constexpr int kAddId = 104;
constexpr int kDeleteId = 105;

// A window title shows an ampersand as a character instead of using it to mark an access key, so
// the marks in the language text have to go.
std::wstring WithoutAmpersands(std::wstring Text) {
  Text.erase(std::remove(Text.begin(), Text.end(), L'&'), Text.end());
  return Text;
}

}  // namespace

using namespace highlighterlist;

THighlightersForm::THighlightersForm(TComponent* AOwner, TCustomIniFile& Settings,
                                     const std::wstring& SyntaxFolder,
                                     std::function<std::wstring(const std::wstring&)> StandardExtensions)
    : TForm(AOwner),
      FSettings(Settings),
      FSyntaxFolder(SyntaxFolder),
      FStandardExtensions(std::move(StandardExtensions)) {
  SetPosition(TPosition::poMainFormCenter);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetBounds(0, 0, 496, 496);
  SetCaption(WithoutAmpersands(LanguageText(L"Addons", L"005", L"Highlighters")));
  SetOnShow([this](TObject* Sender) { FormShow(Sender); });
  // The lists hold what the dialog shows from the start, also before its window exists.
  FSyntaxActiveList = EnabledNames(FSettings);
  FEntries = SyntaxFileEntries(FSyntaxFolder);
}

THighlightersForm::~THighlightersForm() = default;

// Entry is compared exactly, including the asterisk of a user defined file; -1 means it is not
// listed.
int THighlightersForm::IndexOfEntry(const std::wstring& Entry) const {
  const auto at = std::find(FEntries.begin(), FEntries.end(), Entry);
  return at == FEntries.end() ? -1 : static_cast<int>(at - FEntries.begin());
}

// Expects the bare name, without the asterisk of an entry.
bool THighlightersForm::Enabled(const std::wstring& Name) const {
  return std::find(FSyntaxActiveList.begin(), FSyntaxActiveList.end(), Name) != FSyntaxActiveList.end();
}

bool THighlightersForm::IsChecked(int Index) const {
  return Index >= 0 && Index < GetEntryCount() && Enabled(EntryName(FEntries[static_cast<size_t>(Index)]));
}

// An index out of range falls back to the first entry, or to -1 when there are none. The
// extensions are read from the settings again, so those typed for a disabled highlighter are gone
// after a change of selection.
void THighlightersForm::SelectEntry(int Index) {
  FSelected = Index >= 0 && Index < GetEntryCount() ? Index : (FEntries.empty() ? -1 : 0);
  if (FList && FSelected >= 0) {
    // The list view sends LVN_ITEMCHANGED while this call is still running; the flag makes WndProc
    // ignore it.
    FFilling = true;
    ListView_SetItemState(FList, FSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    FFilling = false;
  }
  FShownExtensions = FSelected >= 0
                         ? Extensions(FSettings, EntryName(FEntries[static_cast<size_t>(FSelected)]))
                         : std::vector<std::wstring>();
  ShowExtensions();
}

// Works on the selected entry, so a caller reacting to another row has to select that row first,
// as WndProc does.
void THighlightersForm::CheckSelected(bool Checked) {
  if (FSelected < 0) return;
  const std::wstring name = EntryName(FEntries[static_cast<size_t>(FSelected)]);
  if (Checked)
    Enable(name);
  else
    Disable(name);
  // An entry listed twice (from both folders) stands for one highlighter: both boxes follow.
  for (int i = 0; i < GetEntryCount(); ++i) SetCheckBox(i, IsChecked(i));
}

// Replaces the shown extensions by the standard ones of the syntax file, so Name must be the
// selected highlighter. The file in the user defined folder wins when both folders have one. Each
// standard extension is taken away from the highlighter that owned it until now.
void THighlightersForm::Enable(const std::wstring& Name) {
  if (Enabled(Name)) return;
  const std::wstring user = FSyntaxFolder + L"User defined\\" + Name + L".syx";
  std::wstring standard;
  try {
    standard = FStandardExtensions
                   ? FStandardExtensions(FileExists(user) ? user : FSyntaxFolder + Name + L".syx")
                   : std::wstring();
  } catch (const std::exception&) {
    // A syntax file that cannot be read gives no extensions of its own; the user adds them.
  }
  FSyntaxActiveList.push_back(Name);
  std::sort(FSyntaxActiveList.begin(), FSyntaxActiveList.end());
  FShownExtensions.clear();
  for (const std::wstring& ext : BarList(standard))
    if (!ext.empty()) FShownExtensions.push_back(ext);
  SaveExtensions(FSettings, Name, FShownExtensions);
  Register(FSettings, Name);
  ShowExtensions();
  WriteSettings();
}

// The extensions released are those currently shown, so Name must be the selected highlighter.
// Nothing happens when it is not enabled.
void THighlightersForm::Disable(const std::wstring& Name) {
  const auto at = std::find(FSyntaxActiveList.begin(), FSyntaxActiveList.end(), Name);
  if (at == FSyntaxActiveList.end()) return;
  FSyntaxActiveList.erase(at);
  // Collected from the entries, so the stored list follows their order and names a highlighter
  // once even when both folders hold it: with all enabled, "Foo*", "Bar", "Foo" give Foo and Bar.
  // Name is already out of the active list and cannot come back in here.
  std::vector<std::wstring> still;
  for (const std::wstring& entry : FEntries) {
    const std::wstring name = EntryName(entry);
    if (Enabled(name) && std::find(still.begin(), still.end(), name) == still.end()) still.push_back(name);
  }
  Unregister(FSettings, Name, FShownExtensions, still);
  FShownExtensions.clear();
  if (FExtEdit) SetWindowTextW(FExtEdit, L"");
  ShowExtensions();
  WriteSettings();
}

void THighlightersForm::AddExtension(const std::wstring& Text) {
  if (FSelected < 0) return;
  const std::wstring ext = TypedExtension(Text);
  if (ext.empty()) return;
  FShownExtensions.push_back(ext);
  if (FExtEdit) SetWindowTextW(FExtEdit, L"");
  ShowExtensions();
  // A disabled highlighter shows the extension but takes none: enabling gives it its own.
  const std::wstring name = EntryName(FEntries[static_cast<size_t>(FSelected)]);
  if (!Enabled(name)) return;
  SaveExtensions(FSettings, name, FShownExtensions);
  WriteSettings();
}

// Index counts in FShownExtensions. The list box reports -1 when nothing is selected, and the
// range test turns that away. For a disabled highlighter only the shown list changes.
void THighlightersForm::DeleteExtension(int Index) {
  if (FSelected < 0 || Index < 0 || Index >= static_cast<int>(FShownExtensions.size())) return;
  // A copy, because the erase below destroys the element while its text is still needed to delete
  // the key.
  const std::wstring ext = FShownExtensions[static_cast<size_t>(Index)];
  FShownExtensions.erase(FShownExtensions.begin() + Index);
  ShowExtensions();
  const std::wstring name = EntryName(FEntries[static_cast<size_t>(FSelected)]);
  if (!Enabled(name)) return;
  FSettings.DeleteKey(L"FileExt", ext);
  std::wstring joined;
  for (size_t i = 0; i < FShownExtensions.size(); ++i) joined += (i ? L"|" : L"") + FShownExtensions[i];
  FSettings.WriteString(name, L"Ext", joined);
  WriteSettings();
}

// Called last by each change, so that one write covers all the keys it touched.
void THighlightersForm::WriteSettings() {
  try {
    FSettings.UpdateFile();
  } catch (const std::exception&) {
    // The settings stay in memory and are written with the window's next save.
  }
}

// ---- Controls -------------------------------------------------------------------------------------

void THighlightersForm::FormShow(TObject*) {
  if (!FList) CreateControls();
  FillEntries();
  SelectEntry(FSelected);
  ::SetFocus(FList);
}

void THighlightersForm::CreateControls() {
  const HWND self = GetHandle();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // A stock object, which needs no deleting.
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  auto child = [&](const wchar_t* Class, const std::wstring& Text, DWORD Style, DWORD ExStyle, RECT R,
                   int Id) {
    const HWND wnd = CreateWindowExW(ExStyle, Class, Text.c_str(), WS_CHILD | WS_VISIBLE | Style, R.left,
                                     R.top, R.right - R.left, R.bottom - R.top, self,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), instance, nullptr);
    SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return wnd;
  };
  FList = child(WC_LISTVIEWW, L"",
                WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                WS_EX_CLIENTEDGE, RECT{10, 10, 240, 420}, kListId);
  // The check boxes are state images that this style adds, so it has to be set before FillEntries
  // sets any check state.
  ListView_SetExtendedListViewStyle(FList, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // Report view shows no rows without a column, even with the header hidden. The list is 230 wide,
  // so a column of 200 leaves 30 for the border and a scroll bar.
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 200;
  ListView_InsertColumn(FList, 0, &column);
  child(L"STATIC", LanguageText(L"Addons", L"011", L"File extensions"), 0, 0, RECT{255, 10, 475, 28}, -1);
  FExtEdit =
      child(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, RECT{255, 30, 385, 52}, kExtEditId);
  child(L"BUTTON", LanguageText(L"Addons", L"025", L"Add"), WS_TABSTOP | BS_PUSHBUTTON, 0,
        RECT{390, 29, 475, 53}, kAddId);
  // Without LBS_SORT the box keeps the order of insertion, so its selected index is also the index
  // in FShownExtensions that DeleteExtension needs.
  FExtList = child(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, WS_EX_CLIENTEDGE,
                   RECT{255, 60, 385, 420}, kExtListId);
  child(L"BUTTON", LanguageText(L"Addons", L"013", L"Delete"), WS_TABSTOP | BS_PUSHBUTTON, 0,
        RECT{390, 60, 475, 84}, kDeleteId);
  FClose = child(L"BUTTON", LanguageText(L"Buttons", L"108", L"Close"), WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                 RECT{390, 430, 475, 456}, IDOK);
  // The handles of these two buttons were not kept on creation; they must be set before the loop
  // below copies all six.
  FAdd = GetDlgItem(self, kAddId);
  FDelete = GetDlgItem(self, kDeleteId);
  for (HWND wnd : {FList, FExtEdit, FAdd, FExtList, FDelete, FClose})
    HandDialogKeys(wnd, *this);
}

// Returns true when the key has been dealt with. Escape closes with mrOk like the Close button,
// because changes are written as they are made and there is nothing to cancel.
bool THighlightersForm::DialogKey(HWND From, WORD Key) {
  switch (Key) {
    case VK_ESCAPE:
      SetModalResult(mrOk);
      return true;
    case VK_RETURN:
      // Enter in the extension box adds it, on a button presses it, elsewhere closes.
      if (From == FExtEdit || From == FAdd) {
        SendMessageW(GetHandle(), WM_COMMAND, kAddId, 0);
      } else if (From == FDelete) {
        SendMessageW(GetHandle(), WM_COMMAND, kDeleteId, 0);
      } else {
        SetModalResult(mrOk);
      }
      return true;
    case VK_TAB: {
      const HWND order[] = {FList, FExtEdit, FAdd, FExtList, FDelete, FClose};
      constexpr int n = 6;
      int at = 0;
      while (at < n && order[at] != From) ++at;
      // Going back is a step of 5 in a ring of 6, which keeps the sum positive: from the list, (0
      // + 5) % 6 is Close, and forward from Close, (5 + 1) % 6 is the list again.
      const int step = GetKeyState(VK_SHIFT) < 0 ? n - 1 : 1;
      ::SetFocus(order[(at + step) % n]);
      return true;
    }
    default:
      return false;
  }
}

// Rows are inserted in the order of FEntries, and WndProc relies on a row number being an index
// there. Without FFilling, setting the check marks would look like clicks and change the settings.
void THighlightersForm::FillEntries() {
  if (!FList) return;
  FFilling = true;
  ListView_DeleteAllItems(FList);
  for (int i = 0; i < GetEntryCount(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(FEntries[static_cast<size_t>(i)].c_str());
    ListView_InsertItem(FList, &item);
    ListView_SetCheckState(FList, i, IsChecked(i));
  }
  FFilling = false;
}

// Clears FFilling at the end instead of restoring it, so a call from inside another guarded
// stretch would end that guard early.
void THighlightersForm::SetCheckBox(int Index, bool Checked) {
  if (!FList) return;
  FFilling = true;
  ListView_SetCheckState(FList, Index, Checked);
  FFilling = false;
}

// Refilling also clears the selection of the box, so after a deletion another extension must be
// picked before Delete does anything.
void THighlightersForm::ShowExtensions() {
  if (!FExtList) return;
  SendMessageW(FExtList, LB_RESETCONTENT, 0, 0);
  for (const std::wstring& ext : FShownExtensions)
    SendMessageW(FExtList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ext.c_str()));
}

// Exceptions from the handlers are caught here because they must not pass through the system code
// that calls a window procedure.
LRESULT THighlightersForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  try {
    if (Msg == WM_NOTIFY) {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->hwndFrom == FList && hdr->code == LVN_ITEMCHANGED && !FFilling) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED) &&
            change->iItem != FSelected)
          SelectEntry(change->iItem);
        // The check box is the item's state image: 1 unchecked, 2 checked.
        const UINT oldImage = change->uOldState & LVIS_STATEIMAGEMASK;
        // Both images must be present: an old image of 0 means the row is only just getting its
        // check box. A click on an empty box goes from 0x1000 to 0x2000, which matches
        // INDEXTOSTATEIMAGEMASK(2) and enables the highlighter.
        const UINT newImage = change->uNewState & LVIS_STATEIMAGEMASK;
        if ((change->uChanged & LVIF_STATE) && oldImage && newImage && oldImage != newImage) {
          // A check box can change on a row that is not selected, while CheckSelected acts on the
          // selected one.
          if (change->iItem != FSelected) SelectEntry(change->iItem);
          CheckSelected(newImage == INDEXTOSTATEIMAGEMASK(2));
        }
        return 0;
      }
    }
    if (Msg == WM_COMMAND) {
      switch (LOWORD(wParam)) {
        case kAddId: {
          // Holds 255 characters and the terminating null; longer input is cut off.
          wchar_t text[256] = {};
          GetWindowTextW(FExtEdit, text, 256);
          AddExtension(text);
          return 0;
        }
        case kDeleteId:
          DeleteExtension(static_cast<int>(SendMessageW(FExtList, LB_GETCURSEL, 0, 0)));
          return 0;
        case IDOK:
        case IDCANCEL:
          SetModalResult(mrOk);
          return 0;
        default:
          break;
      }
    }
  } catch (...) {
    // A failure stays inside the dialog; what was written so far stays written.
    return 0;
  }
  return TForm::WndProc(Msg, wParam, lParam);
}
