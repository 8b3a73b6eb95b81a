// The menu bar and the editor's context menu of a real main window: captions from the shipped
// English file as each menu opens through the window procedure, the entries' states for the
// kinds of documents, the commands the entries run, the shortcut file listing every action,
// and the spelling entries of the context menu with the en_US dictionary.
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ScriptedDocuments.h"
#include "app/KeyboardShortcuts.h"
#include "common/MemIni.h"
#include "platform/Hunspell.h"
#include "platform/Menus.h"
#include "platform/StringList.h"

namespace {

std::wstring BinDir() { return testsupport::WinePath(FENWIX_BIN_DIR); }

class Menus : public ScriptedDocuments {
 protected:
  TMenuItem& Entry(const wchar_t* Name) {
    TMenuItem* item = Form->GetContextMenuEntry(Name);
    EXPECT_NE(item, nullptr) << testing::PrintToString(std::wstring(Name));
    return *item;
  }
  // The bar installed on the window, as the first showing does.
  HMENU Bar() {
    Form->GetMainMenu()->SetWindow(Form->GetHandle());
    return GetMenu(Form->GetHandle());
  }
  // Opens a submenu the way the system does before it shows it.
  void InitPopup(HMENU Menu, int Index) {
    SendMessageW(Form->GetHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Menu), Index);
  }
  std::wstring Text(TQvMemo* Memo) { return Memo->GetLines()->GetText(); }
  // The shipped English file as the active language.
  void ShippedEnglish() {
    ASSERT_TRUE(ForceDirectories(Folder + L"\\Language"));
    ASSERT_TRUE(CopyFileW((BinDir() + L"\\Language\\eng.ini").c_str(), (Folder + L"\\Language\\eng.ini").c_str(), FALSE));
    Form->SetLanguage();
  }
  // Every text of the shipped English file.
  static std::set<std::wstring> ShippedTexts() {
    TMemIniFile shipped(BinDir() + L"\\Language\\eng.ini", TEncoding::UTF8());
    std::set<std::wstring> texts;
    TStringList sections;
    shipped.ReadSections(sections);
    for (int s = 0; s < sections.GetCount(); ++s) {
      TStringList values;
      shipped.ReadSectionValues(sections.Get(s), values);
      for (int i = 0; i < values.GetCount(); ++i) texts.insert(values.GetValueFromIndex(i));
    }
    return texts;
  }
};

// The tab bar's two menus take every caption from the shipped English file when they open.
TEST_F(Menus, TheTabMenusAreCaptionedFromTheShippedEnglishFile) {
  ShippedEnglish();
  const std::set<std::wstring> texts = ShippedTexts();
  Open(L"a.txt");
  Form->TabContextMenuPopup(nullptr);
  Form->TabBarContextMenuPopup(nullptr);
  for (TPopupMenu* menu : {Form->GetTabContextMenu(), Form->GetTabBarContextMenu()}) {
    TMenuItem* items = menu->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
      const std::wstring caption = items->GetItem(i)->GetCaption();
      if (caption == L"-") continue;
      EXPECT_TRUE(texts.count(caption)) << testing::PrintToString(caption);
    }
  }
}

// Every entry of every menu that the table builds has a caption, and each caption is a text of
// the shipped English file (the submenus filled at run time hold file names and extensions).
TEST_F(Menus, EveryEntryIsCaptionedFromTheShippedEnglishFile) {
  ShippedEnglish();
  const std::set<std::wstring> texts = ShippedTexts();
  // Filled at run time from files, the recent list and the language list.
  auto filled = [&](const std::wstring& Caption) {
    for (const wchar_t* name : {L"emfNewFile", L"mruReopen", L"LanguagesMenu", L"emiSyntax", L"emiSpellers"})
      if (Entry(name).GetCaption() == Caption) return true;
    return false;
  };
  int checked = 0;
  std::function<void(HMENU, int)> visit = [&](HMENU Menu, int Index) {
    InitPopup(Menu, Index);
    for (int i = 0; i < GetMenuItemCount(Menu); ++i) {
      wchar_t buf[256] = {};
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
      info.dwTypeData = buf;
      info.cch = 255;
      ASSERT_TRUE(GetMenuItemInfoW(Menu, static_cast<UINT>(i), TRUE, &info));
      if (info.fType & MFT_SEPARATOR) continue;
      std::wstring caption = buf;
      caption = caption.substr(0, caption.find(L'\t'));
      ++checked;
      EXPECT_FALSE(caption.empty()) << "entry " << i;
      // The line-break mix is a state display without a key.
      if (caption != L"*Mixed") {
        EXPECT_TRUE(texts.count(caption)) << testing::PrintToString(caption);
      }
      if (info.hSubMenu && !filled(caption)) visit(info.hSubMenu, i);
    }
  };
  HMENU bar = Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 9);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    wchar_t buf[64] = {};
    GetMenuStringW(bar, static_cast<UINT>(i), buf, 63, MF_BYPOSITION);
    EXPECT_TRUE(texts.count(buf)) << testing::PrintToString(std::wstring(buf));
    visit(GetSubMenu(bar, i), i);
  }
  EXPECT_GT(checked, 180);
  // The context menu, as it opens over a document.
  Open(L"a.txt", "some text");
  Form->PopupMenuPopup(Form->GetPopupMenu());
  TMenuHandle popup = Form->GetPopupMenu()->CreateMenuHandle();
  checked = 0;
  visit(popup.get(), 0);
  EXPECT_GT(checked, 40);
}

// The letter after a single "&" of a caption, upper-cased; 0 when it has none ("&&" is a plain
// ampersand).
wchar_t AccessLetter(const std::wstring& Caption) {
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != L'&') continue;
    if (Caption[i + 1] != L'&') return static_cast<wchar_t>(towupper(Caption[i + 1]));
    ++i;
  }
  return 0;
}

TEST(MenuAccessLetters, AreReadAfterTheSingleAmpersand) {
  const struct {
    const wchar_t* Caption;
    wchar_t Letter;
  } cases[] = {{L"&File", L'F'},   {L"Sav&e All", L'E'}, {L"&iNVERT cASE", L'I'}, {L"Search && &replace", L'R'},
               {L"Read only", 0},  {L"Fish && chips", 0}, {L"Trailing &", 0}};
  for (const auto& c : cases) EXPECT_EQ(AccessLetter(c.Caption), c.Letter) << testing::PrintToString(std::wstring(c.Caption));
}

// Alt and an entry's underlined letter must reach that entry: with the shipped English file no
// two entries of one menu of the bar share a letter, no two menus of the bar do, and where a menu's
// entries have letters every entry has one. The same holds for the editor's context menu and the
// tab bar's two menus, whose entries are reached by their letters once open. The lists filled at
// run time hold names, not captions.
TEST_F(Menus, EveryEntryOfTheBarAndThePopupMenusHasALetterOfItsOwnInItsMenu) {
  ShippedEnglish();
  Open(L"a.txt", "some text");
  auto filled = [&](const std::wstring& Caption) {
    for (const wchar_t* name : {L"emfNewFile", L"mruReopen", L"LanguagesMenu", L"emiSyntax", L"emiSpellers", L"mColorSchemes"})
      if (Entry(name).GetCaption() == Caption) return true;
    return false;
  };
  // The bar's entry shares its text with the status bar and carries no letter; the popup
  // menus' entry has a caption of its own, with a letter.
  std::wstring noLetter = L"Read only";
  struct TEntry {
    std::wstring Caption;
    HMENU Sub;
    int Position;
  };
  // Checks one menu's entries; Path names the menu in the failure messages.
  auto check = [&](const std::wstring& Path, const std::vector<TEntry>& Entries) {
    std::map<wchar_t, std::wstring> owner;
    bool anyLetter = false;
    for (const TEntry& e : Entries) anyLetter = anyLetter || AccessLetter(e.Caption);
    for (const TEntry& e : Entries) {
      const wchar_t letter = AccessLetter(e.Caption);
      if (!letter) {
        EXPECT_TRUE(!anyLetter || e.Caption == noLetter) << testing::PrintToString(Path + L": " + e.Caption) << " has no letter";
        continue;
      }
      auto [at, added] = owner.emplace(letter, e.Caption);
      EXPECT_TRUE(added) << testing::PrintToString(Path + L": " + at->second + L" / " + e.Caption);
    }
  };
  int menus = 0;
  std::function<void(const std::wstring&, HMENU, int)> visit = [&](const std::wstring& Path, HMENU Menu, int Index) {
    InitPopup(Menu, Index);
    ++menus;
    std::vector<TEntry> entries;
    for (int i = 0; i < GetMenuItemCount(Menu); ++i) {
      wchar_t buf[256] = {};
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
      info.dwTypeData = buf;
      info.cch = 255;
      ASSERT_TRUE(GetMenuItemInfoW(Menu, static_cast<UINT>(i), TRUE, &info));
      if (info.fType & MFT_SEPARATOR) continue;
      std::wstring caption = buf;
      entries.push_back({caption.substr(0, caption.find(L'\t')), info.hSubMenu, i});
    }
    check(Path, entries);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].Sub && !filled(entries[i].Caption)) visit(Path + L" > " + entries[i].Caption, entries[i].Sub, entries[i].Position);
  };
  HMENU bar = Bar();
  ASSERT_NE(bar, nullptr);
  std::vector<TEntry> top;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    wchar_t buf[64] = {};
    GetMenuStringW(bar, static_cast<UINT>(i), buf, 63, MF_BYPOSITION);
    top.push_back({buf, GetSubMenu(bar, i), i});
  }
  check(L"the bar", top);
  for (const TEntry& e : top) visit(e.Caption, e.Sub, e.Position);
  EXPECT_GT(menus, 25);
  // The editor's context menu as it opens over a document.
  noLetter.clear();
  Form->PopupMenuPopup(Form->GetPopupMenu());
  TMenuHandle popup = Form->GetPopupMenu()->CreateMenuHandle();
  menus = 0;
  visit(L"the context menu", popup.get(), 0);
  EXPECT_GE(menus, 6);
  // The tab bar's menus, as each opens.
  Form->TabContextMenuPopup(nullptr);
  Form->TabBarContextMenuPopup(nullptr);
  for (TPopupMenu* menu : {Form->GetTabContextMenu(), Form->GetTabBarContextMenu()}) {
    std::vector<TEntry> entries;
    TMenuItem* items = menu->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
      if (items->GetItem(i)->GetCaption() != L"-") entries.push_back({items->GetItem(i)->GetCaption(), nullptr, i});
    EXPECT_GT(entries.size(), 1u);
    check(menu == Form->GetTabContextMenu() ? L"the tab menu" : L"the tab row menu", entries);
  }
}

// The entries' states, opened through the window procedure, for no document, a text document,
// a read-only one and a binary one.
TEST_F(Menus, EntriesFollowTheKindOfDocument) {
  struct TCase {
    const wchar_t* Entry;
    const char* States;  // none, text, read-only, binary
  } cases[] = {
      {L"emfSaveAs", "0111"},          {L"emfClose", "0111"},         {L"emfExit", "1111"},
      {L"emeUndo", "0000"},            {L"emeDuplicateLine", "0110"}, {L"emeReadOnly", "0110"},
      {L"emeSelectAll", "0110"},       {L"emfUppercase", "0110"},     {L"emfIndentBlock", "0110"},
      {L"emvShowLineNumbers", "0110"}, {L"emvWordwrap", "0110"},      {L"emvZoomIn", "0111"},
      {L"emfAscSort", "0110"},  // a read-only document keeps it: the editor itself refuses the sort
      {L"emsClearAllBookmarks", "0110"}, {L"emeSyncEditMode", "0000"},  // no selection
      {L"popRefresh", "0110"},
      {L"emeSplitLines", "0110"},      // a line command: editable documents only
      {L"emeSelect", "1111"},          // a submenu
  };
  HMENU bar = Bar();
  auto states = [&] {
    for (int i = 0; i < GetMenuItemCount(bar); ++i) InitPopup(GetSubMenu(bar, i), i);
    Form->PopupMenuPopup(nullptr);
    std::vector<char> out;
    for (const TCase& c : cases) out.push_back(Entry(c.Entry).GetEnabled() ? '1' : '0');
    return out;
  };
  std::vector<std::vector<char>> seen;
  seen.push_back(states());
  TQvMemo* text = Open(L"a.txt", "text");
  seen.push_back(states());
  Form->SetReadOnlyState(true, text);
  seen.push_back(states());
  Form->SetReadOnlyState(false, text);
  ASSERT_NE(Form->NewDocument(Dir.File(L"b.bin"), 0, nullptr, false, true), nullptr);
  ASSERT_TRUE(Form->GetMemoControl(-1)->GetBinaryMode());
  seen.push_back(states());
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string got;
    for (const auto& s : seen) got += s[i];
    EXPECT_EQ(got, cases[i].States) << testing::PrintToString(std::wstring(cases[i].Entry));
  }
}

// The entries run their editor commands on the current document.
TEST_F(Menus, EntriesRunTheirCommands) {
  struct TCase {
    const wchar_t* Entry;
    const char* Before;
    bool SelectAll;
    const wchar_t* After;
  } cases[] = {
      {L"emeDuplicateLine", "a\r\nb", false, L"a\r\na\r\nb"},
      {L"emeRemoveLines", "a\r\nb", false, L"b"},
      {L"emfUppercase", "ab", true, L"AB"},
      {L"emfLowercase", "AB", true, L"ab"},
      {L"emeDeleteBlankLines", "a\r\n\r\nb", false, L"a\r\nb"},
      {L"emeDelete", "abc", true, L""},
      {L"PopUpperCase", "abc", true, L"ABC"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Entry)));
    TQvMemo* memo = Open(L"c" + std::to_wstring(n++) + L".txt", c.Before);
    memo->SetCursor(0, 0, false);
    if (c.SelectAll) memo->SelectAll(false);
    TMenuItem& entry = Entry(c.Entry);
    // Opened as the user would, so the states are the current ones.
    for (TMenuItem* p = entry.GetParent(); p; p = p->GetParent())
      if (p->GetOnClick()) p->Click();
    Form->PopupMenuPopup(Form->GetPopupMenu());
    ASSERT_TRUE(entry.GetEnabled());
    entry.Click();
    EXPECT_EQ(Text(memo), c.After);
  }
}

// A view switch is remembered in the settings and reaches every open editor.
TEST_F(Menus, ViewSwitchesReachEveryEditorAndTheSettings) {
  TQvMemo* a = Open(L"a.txt");
  TQvMemo* b = Open(L"b.txt");
  struct TCase {
    const wchar_t* Entry;
    const wchar_t* Key;
    bool (*Shown)(TQvMemo&);
  } cases[] = {
      {L"emvShowRuler", L"ShowRuler", [](TQvMemo& m) { return m.GetShowRuler(); }},
      {L"emvShowLineBreaks", L"ShowLineBreaks", [](TQvMemo& m) { return m.GetShowCRLF(); }},
      {L"emvSpaces", L"ShowWhiteSpaces", [](TQvMemo& m) { return m.GetShowSpaces() && m.GetShowTabs(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Entry)));
    TMenuItem& entry = Entry(c.Entry);
    for (bool on : {true, false}) {
      Entry(L"emView").Click();
      EXPECT_EQ(entry.GetChecked(), !on);
      entry.Click();
      EXPECT_EQ(SettingsIni->ReadBool(L"EditorMisc", c.Key, !on), on);
      EXPECT_EQ(c.Shown(*a), on);
      EXPECT_EQ(c.Shown(*b), on);
    }
  }
}

// Captions are read as a menu opens: a changed language shows at the next opening, in nested
// submenus and in the context menu too.
TEST_F(Menus, ANewLanguageShowsAtTheNextOpening) {
  Open(L"a.txt");
  struct TCase {
    const wchar_t* Entry;
    const wchar_t* Key;
    std::function<void()> Opening;
  } cases[] = {
      {L"emeJoinLines", L"1046", [&] { Entry(L"emEdit").Click(); }},
      {L"emvZoomIn", L"3063", [&] { Entry(L"emView").Click(); }},
      {L"popCut", L"1003", [&] { Form->PopupMenuPopup(nullptr); }},
  };
  for (const TCase& c : cases) {
    for (const wchar_t* text : {L"Eins", L"Zwei"}) {
      LanguageIni->WriteString(L"Menu", c.Key, text);
      c.Opening();
      EXPECT_EQ(Entry(c.Entry).GetCaption(), text);
    }
  }
}

class MenusFromFiles : public Menus {
 protected:
  void SetUp() override {
    DocumentWindow::SetUp();
    WriteSettings(
        L"[Syntaxlist]\r\nList=PHP|css|PlainText|Default|FastScriptJS|CSS||\r\nCount=7\r\n[css]\r\nExt=.css|.scss\r\n"
        L"[FileExt]\r\n.php=PHP\r\n.c=Cpp\r\n.phtml=PHP\r\n");
    Create();
    ShippedEnglish();
  }
};

// The New file-type menu: the fixed types, then one submenu per highlighter of the settings'
// list (sorted, once, without the hidden ones), extensions from [name] Ext or, when it has none,
// from the [FileExt] lines that name it (then stored).
TEST_F(MenusFromFiles, TheNewMenuListsTheHighlightersAndTheirExtensions) {
  std::vector<std::wstring> shown;
  std::function<void(TMenuItem&, const std::wstring&)> walk = [&](TMenuItem& Menu, const std::wstring& Indent) {
    for (int i = 0; i < Menu.GetCount(); ++i) {
      shown.push_back(Indent + Menu.GetItem(i)->GetCaption());
      walk(*Menu.GetItem(i), Indent + L"  ");
    }
  };
  Form->emFileClick(nullptr);
  walk(*Form->GetNewFileTypeMenu(), L"");
  const std::vector<std::wstring> expected = {
      L"Text file", L"  .txt", L"ASCII", L"  .nfo", L"  .diz", L"Binary file", L"  .bin", L"-",
      L"css",       L"  .css", L"  .scss", L"PHP", L"  .php", L"  .phtml", L"-", L"Highlighters..."};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(SettingsIni->ReadString(L"PHP", L"Ext", L""), L".php|.phtml");
  Form->emFileClick(nullptr);
  EXPECT_EQ(Form->GetNewFileTypeMenu()->GetCount(), 8) << "built once";
}

// The Syntax menu: the plain-text entry, the settings' highlighters sorted and once, each with
// its name as hint; a "PlainText" name leaves the settings' list for good.
TEST_F(MenusFromFiles, TheSyntaxMenuListsTheHighlightersOnce) {
  TMenuItem* menu = Form->GetContextMenuEntry(L"emiSyntax");
  std::vector<std::wstring> shown;
  for (int i = 0; i < menu->GetCount(); ++i) shown.push_back(menu->GetItem(i)->GetHint() + L":" + menu->GetItem(i)->GetCaption());
  const std::vector<std::wstring> expected = {L"PlainText:PlainText", L"css:css", L"Default:Default",
                                              L"FastScriptJS:FastScriptJS", L"PHP:PHP", L":-", L":Highlighters..."};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(SettingsIni->ReadString(L"Syntaxlist", L"List", L""), L"css|Default|FastScriptJS|PHP|");
  EXPECT_EQ(SettingsIni->ReadInteger(L"Syntaxlist", L"Count", 0), 4);
  EXPECT_EQ(Form->FindMenuItemBySyntax(L"php"), menu->GetItem(4));
  EXPECT_EQ(Form->FindMenuItemBySyntax(L"Cpp"), nullptr);
}

// An editor's context-menu message reaches the window, which opens the context menu with its
// entries captioned anew (the menu is closed again by a timer while it shows).
TEST_F(Menus, AnEditorsContextMenuMessageOpensTheContextMenu) {
  TQvMemo* memo = Open(L"a.txt");
  LanguageIni->WriteString(L"Menu", L"1003", L"Schneiden");
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
  EXPECT_EQ(SendMessageW(Form->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(memo->GetHandle()), MAKELPARAM(20, 20)), 0);
  KillTimer(nullptr, timer);
  EXPECT_EQ(Entry(L"popCut").GetCaption(), L"Schneiden");
}

// A right click in a shown editor opens the menu through the system's own request, which climbs
// from the editor through its parents to the window; so does the request from the keyboard.
TEST_F(Menus, ARightClickOrTheMenuKeyInAnEditorOpensTheContextMenu) {
  Form->Show();
  TQvMemo* memo = Open(L"a.txt");
  Application->ProcessMessages();
  auto opened = [&](const std::function<void()>& Ask) {
    LanguageIni->WriteString(L"Menu", L"1003", L"Schneiden");
    Entry(L"popCut").SetCaption(L"Cut");
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    Ask();
    KillTimer(nullptr, timer);
    return Entry(L"popCut").GetCaption() == L"Schneiden";
  };
  EXPECT_TRUE(opened([&] {
    SendMessageW(memo->GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 10));
    SendMessageW(memo->GetHandle(), WM_RBUTTONUP, 0, MAKELPARAM(40, 10));
  })) << "a right click";
  // The request from the keyboard as a parent passes it on: the window is the editor's parent.
  memo->SetFocus();
  if (GetFocus() == memo->GetHandle()) {
    EXPECT_TRUE(opened([&] {
      SendMessageW(Form->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetParent(memo->GetHandle())), -1);
    })) << "from the keyboard";
  }
  // A request from elsewhere in the window opens no editor menu.
  EXPECT_FALSE(opened([&] {
    POINT tabs{5, 5};
    ClientToScreen(Form->GetPageControl()->GetHandle(), &tabs);
    SendMessageW(Form->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form->GetPageControl()->GetHandle()),
                 MAKELPARAM(tabs.x, tabs.y));
  })) << "over the tab row";
}

// The shortcut file written at the first start names every action.
TEST_F(Menus, TheShortcutFileListsEveryAction) {
  TMemIniFile kb(Folder + L"\\Data\\Fenwix.kb", TEncoding::UTF8());
  TActionList& list = *Form->GetActionList();
  ASSERT_GT(list.GetActionCount(), 50);
  for (int i = 0; i < list.GetActionCount(); ++i)
    EXPECT_TRUE(kb.ValueExists(L"DEFAULT", list.GetAction(i)->GetName())) << testing::PrintToString(list.GetAction(i)->GetName());
  EXPECT_EQ(kb.ReadString(L"DEFAULT", L"UndoAction", L""), L"Ctrl+Z");
  EXPECT_EQ(kb.ReadString(L"DEFAULT", L"ToggleCommentsAction", L""), L"Ctrl+/");
}

// ---- Spelling --------------------------------------------------------------------------------

class MenusSpelling : public Menus {
 protected:
  void SetUp() override {
    Menus::SetUp();
    // The dictionary the build ships in its output's dictionary folder, as a user finds it.
    ASSERT_TRUE(ForceDirectories(Folder + L"\\Spell"));
    for (const wchar_t* f : {L"en_US.aff", L"en_US.dic"})
      ASSERT_TRUE(CopyFileW((BinDir() + L"\\Spell\\" + f).c_str(),
                            (Folder + L"\\Spell\\" + f).c_str(), FALSE));
    Form->GetSpellChecker()->LoadFrom(BinDir() + L"\\" + TBEHunspell::DefaultLibraryName());
    Form->FillSpellersMenu();
  }
  TMenuItem* Dictionary(const std::wstring& Caption) {
    TMenuItem* menu = Form->GetSpellersMenu();
    for (int i = 0; i < menu->GetCount(); ++i)
      if (menu->GetItem(i)->GetCaption() == Caption) return menu->GetItem(i);
    return nullptr;
  }
  // The captions of the suggestion entries at the top of the context menu.
  std::vector<std::wstring> Suggestions() {
    std::vector<std::wstring> out;
    TMenuItem* root = Form->GetPopupMenu()->GetItems();
    for (int i = 0; i < root->GetCount() && root->GetItem(i)->GetTag() == 10; ++i) out.push_back(root->GetItem(i)->GetCaption());
    return out;
  }
};

TEST_F(MenusSpelling, TheDictionaryMenuListsTheSpellFolderAndLoadsTheChoice) {
  TMenuItem* menu = Form->GetSpellersMenu();
  ASSERT_EQ(menu->GetCount(), 2);
  EXPECT_EQ(menu->GetItem(0)->GetTag(), 11) << "(None) first";
  ASSERT_NE(Dictionary(L"en_US"), nullptr);
  Dictionary(L"en_US")->Click();
  EXPECT_TRUE(Form->GetSpellChecker()->GetLoaded());
  EXPECT_EQ(Form->GetSpellLanguage(), L"en_US");
  EXPECT_TRUE(Dictionary(L"en_US")->GetChecked());
  menu->GetItem(0)->Click();
  EXPECT_FALSE(Form->GetSpellChecker()->GetLoaded());
  EXPECT_EQ(Form->GetSpellLanguage(), L"");
}

// Choosing no dictionary takes the underlines away at once: no pass runs any more that would.
TEST_F(MenusSpelling, ChoosingNoDictionaryRemovesTheMarks) {
  Dictionary(L"en_US")->Click();
  TQvMemo* memo = Open(L"s.txt", "helo world\r\nfine");
  memo->GetLineAttributes(0)->SpellList.push_back(TSpellRec{4, 1, 0, 0});
  Form->GetSpellersMenu()->GetItem(0)->Click();
  std::vector<TSpellRec> marks;
  EXPECT_EQ(memo->GetLines()->GetSpellList(0, marks), 0);
  EXPECT_TRUE(memo->GetLineAttributes(0)->GetSpellCheck()) << "checked again when a dictionary comes back";
}

TEST_F(MenusSpelling, AnEmptySpellFolderLeavesTheMenuEmpty) {
  DeleteFileW((Folder + L"\\Spell\\en_US.aff").c_str());
  Form->FillSpellersMenu();
  EXPECT_EQ(Form->GetSpellersMenu()->GetCount(), 0);
}

TEST_F(MenusSpelling, ADictionaryThatCannotLoadIsReported) {
  ASSERT_TRUE(testsupport::WriteBytes(Folder + L"\\Spell\\broken.aff", "SET UTF-8\n"));
  Form->FillSpellersMenu();
  ASSERT_NE(Dictionary(L"broken"), nullptr);
  Dictionary(L"broken")->Click();
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.back().Text.rfind(L"The spell checker could not be selected.\r\n", 0), 0u)
      << testing::PrintToString(Asked.back().Text);
  EXPECT_EQ(Form->GetSpellLanguage(), L"");
}

TEST_F(MenusSpelling, TheSavedDictionaryIsChosenAtStartAndWrittenAtTheClose) {
  SettingsIni->WriteString(L"Customize", L"Dictionary", L"en_US");
  Form->SelectSavedDictionary();
  EXPECT_TRUE(Form->GetSpellChecker()->GetLoaded());
  EXPECT_TRUE(Dictionary(L"en_US")->GetChecked());
  SettingsIni->WriteString(L"Customize", L"Dictionary", L"other");
  Form->StoreDictionaryChoice();
  EXPECT_EQ(SettingsIni->ReadString(L"Customize", L"Dictionary", L"?"), L"en_US");
  SettingsIni->WriteBool(L"Customize", L"SaveDictionary", false);
  Form->GetSpellersMenu()->GetItem(0)->Click();
  Form->StoreDictionaryChoice();
  EXPECT_EQ(SettingsIni->ReadString(L"Customize", L"Dictionary", L"?"), L"en_US") << "not kept when not asked to";
}

TEST_F(MenusSpelling, TheContextMenuOffersSuggestionsForTheMisspeltWordAtTheCaret) {
  Dictionary(L"en_US")->Click();
  TQvMemo* memo = Open(L"s.txt", "helo world");
  bool allow = false;
  Form->OnMemoAllowSpellCheck(memo, allow);
  EXPECT_TRUE(allow);
  SettingsIni->WriteInteger(L"Customize", L"SpellSuggestions", 1);
  memo->SetCursor(1, 0, false);
  Form->PopupMenuPopup(nullptr);
  const std::vector<std::wstring> shown = Suggestions();
  EXPECT_EQ(shown.size(), 2u) << "at least two";
  EXPECT_TRUE(Entry(L"popAddSpellWord").GetVisible());
  EXPECT_TRUE(Entry(L"mDiv01").GetVisible());
  EXPECT_TRUE(Entry(L"mDiv02").GetVisible());
  SettingsIni->WriteInteger(L"Customize", L"SpellSuggestions", 3);
  Form->PopupMenuPopup(nullptr);
  EXPECT_EQ(Suggestions().size(), 3u) << "the old ones went";
  // A correctly spelt word: nothing of the last opening stays.
  memo->SetCursor(7, 0, false);
  Form->PopupMenuPopup(nullptr);
  EXPECT_TRUE(Suggestions().empty());
  EXPECT_FALSE(Entry(L"popAddSpellWord").GetVisible());
  EXPECT_FALSE(Entry(L"mDiv01").GetVisible());
  // A suggestion replaces the word.
  memo->SetCursor(1, 0, false);
  Form->PopupMenuPopup(nullptr);
  ASSERT_FALSE(Suggestions().empty());
  const std::wstring first = Suggestions().front();
  Form->GetPopupMenu()->GetItems()->GetItem(0)->Click();
  EXPECT_EQ(Text(memo), first + L" world");
  // With underlining off there is nothing to offer.
  memo->SetCursor(1, 0, false);
  memo->SelectAll(false);
  memo->ClearSelection(false);
  SettingsIni->WriteBool(L"Customize", L"SpellUnderline", false);
  Form->OnMemoAllowSpellCheck(memo, allow);
  EXPECT_FALSE(allow);
}

TEST_F(MenusSpelling, AnAddedWordIsNoLongerMisspelt) {
  Dictionary(L"en_US")->Click();
  TQvMemo* memo = Open(L"s.txt", "fenwixy");
  memo->SetCursor(2, 0, false);
  Form->PopupMenuPopup(nullptr);
  ASSERT_TRUE(Entry(L"popAddSpellWord").GetVisible());
  // While the menu is open the editor's worker goes on checking other words.
  TStringList list;
  bool misspelt = false;
  Form->OnMemoSpellCheck(memo, L"qzapl", nullptr, misspelt);
  ASSERT_TRUE(misspelt);
  Entry(L"popAddSpellWord").Click();
  misspelt = true;
  Form->OnMemoSpellCheck(memo, L"fenwixy", &list, misspelt);
  EXPECT_FALSE(misspelt) << "the word the menu was opened on is added";
  Form->OnMemoSpellCheck(memo, L"qzapl", &list, misspelt);
  EXPECT_TRUE(misspelt) << "not the word a worker checked last";
  Form->OnMemoSpellCheck(memo, L"", &list, misspelt);
  EXPECT_FALSE(misspelt) << "an empty word";
  // The word outlives the dictionary: choosing it again (as the next start does) knows it.
  Dictionary(L"en_US")->Click();
  misspelt = true;
  Form->OnMemoSpellCheck(memo, L"fenwixy", &list, misspelt);
  EXPECT_FALSE(misspelt) << "the added word was not kept in the user's word file";
}

}  // namespace

namespace {

std::vector<std::wstring> CaptionsFrom(TMenuItem* Menu, int First) {
  std::vector<std::wstring> captions;
  for (int i = First; i < Menu->GetCount(); ++i) captions.push_back(Menu->GetItem(i)->GetCaption());
  return captions;
}

// The editor-colours menu lists the active theme's profiles, from files of the colour themes
// folder and from numbered theme sections of the settings, each captioned by its own number.
TEST_F(Menus, TheColourProfilesOfTheActiveThemeFillTheirMenu) {
  ShippedEnglish();
  const std::wstring themes = Folder + L"\\Syntax color themes\\";
  ASSERT_TRUE(ForceDirectories(themes));
  ASSERT_TRUE(testsupport::WriteBytes(themes + L"Dark #1.xml", "<x/>"));
  ASSERT_TRUE(testsupport::WriteBytes(themes + L"Dark #4.xml", "<x/>"));
  SettingsIni->WriteString(L"VisualThemes", L"ActiveTheme", L"Dark");
  SettingsIni->WriteString(L"Theme_Dark #2", L"Color", L"1");
  SettingsIni->WriteInteger(L"VisualThemes", L"ActiveColorScheme", 2);
  struct TCase {
    const char* Name;
    bool DefaultFile;
    std::vector<std::wstring> Profiles;
  } cases[] = {
      {"no default profile", false, {L"Color profile #1", L"Color profile #2"}},
      {"with the default profile", true, {L"Color profile (default)", L"Color profile #1", L"Color profile #2"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.DefaultFile) ASSERT_TRUE(testsupport::WriteBytes(themes + L"Dark.xml", "<x/>"));
    Form->FillColorSchemeMenu();
    Form->emEnvironmentClick(nullptr);
    TMenuItem& menu = Entry(L"mColorSchemes");
    ASSERT_GE(menu.GetCount(), 2);
    EXPECT_EQ(menu.GetItem(0)->GetCaption(), L"&Customize...");
    EXPECT_TRUE(menu.GetItem(1)->IsLine());
    EXPECT_EQ(CaptionsFrom(&menu, 2), c.Profiles) << "a gap in the numbers ends the list";
    menu.Click();
    for (int i = 2; i < menu.GetCount(); ++i)
      EXPECT_EQ(menu.GetItem(i)->GetChecked(), menu.GetItem(i)->GetTag() == 2) << "the active profile is checked";
  }
}

// The user-interface themes follow the four fixed entries of the themes menu, "Windows" first.
TEST_F(Menus, TheThemesMenuListsTheThemesSortedWithWindowsFirst) {
  struct TCase {
    const wchar_t* Themes;
    std::vector<std::wstring> Entries;
  } cases[] = {
      {L"Dark,Windows,Light,", {L"Windows", L"Dark", L"Light"}},
      {L"Windows", {L"Windows"}},
      {L"", {}},
      {L"b, a,,", {L" a", L"b"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Themes)));
    SettingsIni->WriteString(L"VisualThemes", L"Themes", c.Themes);
    SettingsIni->WriteString(L"VisualThemes", L"ActiveTheme", L"Dark");
    Form->SetThemesMenu(true);
    TMenuItem& menu = Entry(L"emiThemes");
    ASSERT_GE(menu.GetCount(), 4);
    EXPECT_EQ(menu.GetItem(2), &Entry(L"mColorSchemes")) << "the fixed entries stay";
    EXPECT_EQ(CaptionsFrom(&menu, 4), c.Entries);
    for (int i = 4; i < menu.GetCount(); ++i)
      EXPECT_EQ(menu.GetItem(i)->GetChecked(), menu.GetItem(i)->GetCaption() == L"Dark");
  }
}

}  // namespace

namespace {

// The tab's hint names each value it shows with a label of the shipped English file.
TEST_F(Menus, TheTabHintLabelsEveryValueFromTheShippedEnglishFile) {
  ShippedEnglish();
  TQvMemo* memo = Open(L"hint.txt", "one\r\ntwo\r\n");
  memo->InsertText(L"x");
  std::wstring hint;
  Form->TabShowHint(Form->GetPageControl()->GetPage(0), hint);
  ASSERT_FALSE(hint.empty());
  int lines = 0;
  for (size_t from = 0; from < hint.size();) {
    const size_t end = std::min(hint.find(L'\r', from), hint.size());
    const std::wstring line = hint.substr(from, end - from);
    from = end + 1;
    if (line.empty()) continue;
    ++lines;
    EXPECT_NE(line[0], L' ') << "a value without its label: " << testing::PrintToString(line);
  }
  EXPECT_EQ(lines, 6);
}

}  // namespace
