// The main window's side of completion: the list an editor asks it for (nothing while a macro is
// recorded or for an empty token without the user menu; the order the highlighter asks for), the
// popup's height kept in the settings, the setting that offers abbreviations in ordinary lists,
// and the shipped completion lists read through the real syntax loader.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "ScriptedDocuments.h"
#include "common/MemIni.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/StringList.h"

namespace {

class Completion : public ScriptedDocuments {
 protected:
  // The shipped files of these highlighters (syntax, companion and what the syntax reads
  // beside it) in the settings folder's syntax folder.
  void ShipSyntaxFiles(std::initializer_list<const wchar_t*> Files) {
    const std::wstring to = Folder + L"\\Syntax";
    ASSERT_TRUE(ForceDirectories(to));
    for (const wchar_t* f : Files) {
      const std::wstring from = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\" + f;
      ASSERT_TRUE(CopyFileW(from.c_str(), (to + L"\\" + f).c_str(), FALSE)) << "not shipped: " << Narrow(f);
    }
  }
  // A document of the test with the highlighter Name; its syntax styles.
  TQvCustomMemoStyles* OpenWith(const std::wstring& Name, const std::wstring& File) {
    TQvMemo* memo = Open(File, "x = 1\r\n");
    if (!memo) return nullptr;
    SettingsIni->WriteString(Name, L"File", Name + L".syx");
    Form->ChangeSyntax(*memo, Name);
    Memo = memo;
    return memo->GetSyntaxStyles();
  }
  // The list the window's handler leaves for a request from Memo.
  void Request(const std::wstring& Token, TStringList& List, bool bUserMenu) {
    ASSERT_TRUE(Memo->GetOnGetAutoCompletionList());
    Memo->GetOnGetAutoCompletionList()(Memo, Token, List, bUserMenu);
  }
  static std::string Narrow(const std::wstring& S) { return std::string(S.begin(), S.end()); }
  static std::wstring Texts(const TStringList& List) {
    std::wstring out;
    for (int i = 0; i < List.GetCount(); ++i) out += (i ? L"," : L"") + List.Get(i);
    return out;
  }

  TQvMemo* Memo = nullptr;
};

// A request's list: the order comes from the editor's highlighter, except while a macro is
// recorded and for an empty token that does not ask for the user menu, when nothing is touched;
// the abbreviation request adds nothing (there is no abbreviation expander) but is ordered too.
TEST_F(Completion, ListRequestsAreOrderedByTheHighlighterUnlessRecordingOrEmpty) {
  ShipSyntaxFiles({L"python.syx", L"python.ini"});
  TQvCustomMemoStyles* styles = OpenWith(L"python", L"a.py");
  ASSERT_NE(styles, nullptr);
  struct TCase {
    const char* Name;
    bool Recording;
    const wchar_t* Token;
    bool UserMenu;
    int Sort;           // the highlighter's AutoCompleteSort
    bool SortedBefore;  // the list as the editor hands it over
    bool SortedAfter;
  };
  const TCase cases[] = {
      {"a key, sort 1", false, L"os.", false, 1, false, true},
      {"a key, sort 0", false, L"os.", false, 0, true, false},
      {"a key, sort 2", false, L"os.", false, 2, true, false},
      {"empty token with the user menu", false, L"", true, 1, false, true},
      {"empty token without the user menu", false, L"", false, 1, false, false},
      {"empty token without the user menu keeps a sorted list", false, L"", false, 0, true, true},
      {"abbreviations", false, L"#emmet#", true, 1, false, true},
      {"while recording", true, L"os.", false, 1, false, false},
      {"while recording, sort 0", true, L"os.", true, 0, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Recording != Form->GetMacroRecording()) {
      TAction* a = Action(c.Recording ? L"MacroQuickRecAction" : L"MacroStopAction");
      a->Update();
      ASSERT_TRUE(a->Execute());
    }
    ASSERT_EQ(c.Recording, Form->GetMacroRecording());
    styles->SetAutoCompleteSort(c.Sort);
    TStringList list;
    list.Add(L"beta");
    list.Add(L"Alpha");
    list.Add(L"gamma");
    list.SetSorted(c.SortedBefore);
    const std::wstring before = Texts(list);
    Request(c.Token, list, c.UserMenu);
    EXPECT_EQ(c.SortedAfter, list.GetSorted());
    // A list left unsorted keeps the order it came in.
    EXPECT_EQ(c.SortedAfter ? std::wstring(L"Alpha,beta,gamma") : before, Texts(list));
  }
  if (Form->GetMacroRecording()) Action(L"MacroStopAction")->Execute();
}

// A document without a highlighter is never asked; if it were, its list stays as it is.
TEST_F(Completion, ListRequestWithoutAHighlighterLeavesTheList) {
  Memo = Open(L"plain.txt", "text\r\n");
  ASSERT_EQ(Memo->GetSyntaxStyles(), nullptr);
  TStringList list;
  list.Add(L"b");
  list.Add(L"a");
  Request(L"x.", list, true);
  EXPECT_FALSE(list.GetSorted());
  EXPECT_EQ(L"b,a", Texts(list));
}

// The popup's height: read from [TextMemo] AutoFormHeight with the editor's height as default
// (also for a damaged or non-positive value), and written back when the popup closes.
TEST_F(Completion, PopupHeightIsKeptInTheSettings) {
  Memo = Open(L"a.txt");
  ASSERT_TRUE(Memo->GetOnGetAutoCompletionHeight() && Memo->GetOnSaveAutoCompletionHeight());
  struct TCase {
    const wchar_t* Stored;  // nullptr: no key
    int Expected;
  };
  const TCase cases[] = {{nullptr, 220}, {L"300", 300}, {L"tall", 220}, {L"0", 220}, {L"-40", 220}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored ? Narrow(c.Stored) : "no key");
    if (c.Stored) {
      SettingsIni->WriteString(L"TextMemo", L"AutoFormHeight", c.Stored);
    } else {
      SettingsIni->DeleteKey(L"TextMemo", L"AutoFormHeight");
    }
    int height = 220;
    Memo->GetOnGetAutoCompletionHeight()(Memo, height);
    EXPECT_EQ(c.Expected, height);
  }
  int saved = 180;
  Memo->GetOnSaveAutoCompletionHeight()(Memo, saved);
  EXPECT_EQ(180, SettingsIni->ReadInteger(L"TextMemo", L"AutoFormHeight", 0));
  int none = 0;
  Memo->GetOnSaveAutoCompletionHeight()(Memo, none);
  EXPECT_EQ(180, SettingsIni->ReadInteger(L"TextMemo", L"AutoFormHeight", 0)) << "a height of nothing is not kept";
  int height = 220;
  Memo->GetOnGetAutoCompletionHeight()(Memo, height);
  EXPECT_EQ(180, height);
}

// [EditorMisc] AutoCompleteListIncludeEmmet reaches every document's editor, on by default.
TEST_F(Completion, AbbreviationsInOrdinaryListsFollowTheSetting) {
  EXPECT_TRUE(Open(L"a.txt")->GetAutoCompleteIncludeEmmet());
  SettingsIni->WriteBool(L"EditorMisc", L"AutoCompleteListIncludeEmmet", false);
  EXPECT_FALSE(Open(L"b.txt")->GetAutoCompleteIncludeEmmet());
  TQvMemo* first = Form->GetMemoControl(0);
  Form->SetMemoOptions(first);
  EXPECT_FALSE(first->GetAutoCompleteIncludeEmmet()) << "applied again with the other settings";
}

struct TShippedEntry {
  const wchar_t* Key;
  const wchar_t* Label;
  const wchar_t* Value;  // what a pick inserts ("" inserts the label)
  wchar_t Kind;
};

// The entry Label of Items (its value and kind) as text, or "missing".
std::wstring Entry(const TStringList& Items, const std::wstring& Label) {
  const int i = Items.IndexOf(Label);
  if (i < 0) return L"missing";
  const auto* entry = dynamic_cast<const TQvBitmap*>(Items.GetObject(i));
  if (!entry) return L"no entry";
  return entry->sValue + L"+" + entry->ch;
}

// The shipped key lists give the members of the kinds of value a variable is recognised as and
// of common modules and objects, read through the companion file as completion reads them (key
// names without case: a request may come lower-cased; includes resolved).
TEST_F(Completion, ShippedKeyListsGiveTheLanguagesMembers) {
  ShipSyntaxFiles({L"python.syx", L"python.ini", L"JScript.syx", L"JScript.ini"});
  const TShippedEntry python[] = {
      {L"string.", L"upper()", L"upper()?", L'm'},
      {L"string.", L"split(sep, maxsplit)", L"split()", L'm'},
      {L"list.", L"append(x)", L"append()", L'm'},
      {L"dictionary.", L"items()", L"items()?", L'm'},
      {L"set.", L"add(elem)", L"add()", L'm'},
      {L"file.", L"readline(size)", L"readline()", L'm'},
      {L"file.", L"closed", L"", L'p'},
      {L"number.", L"bit_length()", L"bit_length()?", L'm'},
      {L"os.", L"getcwd()", L"getcwd()?", L'f'},
      {L"os.", L"path", L"", L'n'},
      {L"os.path.", L"join(path, *paths)", L"join()", L'f'},
      {L"sys.", L"argv", L"", L'p'},
      {L"re.", L"compile(pattern, flags)", L"compile()", L'f'},
      {L"re.", L"IGNORECASE", L"", L'v'},
  };
  const TShippedEntry javascript[] = {
      {L"array.", L"push(...items)", L"push()", L'm'},
      {L"array.", L"length", L"", L'p'},
      {L"string.", L"toUpperCase()", L"toUpperCase()?", L'm'},
      {L"date.", L"getFullYear()", L"getFullYear()?", L'm'},
      {L"number.", L"toFixed(digits)", L"toFixed()", L'm'},
      {L"document.", L"getElementById(id)", L"getElementById()", L'm'},
      {L"window.", L"setTimeout(callback, delay)", L"setTimeout()", L'm'},
      {L"console.", L"log(...data)", L"log()", L'm'},
      {L"Math.", L"floor(x)", L"floor()", L'f'},
      {L"math.", L"PI", L"", L'v'},
      {L"JSON.", L"stringify(value, replacer, space)", L"stringify()", L'f'},
      {L"localStorage.", L"getItem(key)", L"getItem()", L'm'},
      {L"sessionStorage.", L"setItem(key, value)", L"setItem()", L'm'},
  };
  struct TLanguage {
    const wchar_t* Syntax;
    const wchar_t* File;
    std::span<const TShippedEntry> Entries;
  };
  for (const TLanguage& language : {TLanguage{L"python", L"a.py", python}, TLanguage{L"JScript", L"a.js", javascript}}) {
    SCOPED_TRACE(Narrow(language.Syntax));
    TQvCustomMemoStyles* styles = OpenWith(language.Syntax, language.File);
    ASSERT_NE(styles, nullptr);
    for (const TShippedEntry& e : language.Entries) {
      SCOPED_TRACE(Narrow(e.Key) + " " + Narrow(e.Label));
      TStringList items(true);
      styles->LoadKeyList(L"AutoComplete", e.Key, items);
      EXPECT_EQ(std::wstring(e.Value) + L"+" + e.Kind, Entry(items, e.Label));
    }
  }
}

// Every list and user-menu line of the shipped companion files reads as entries with a label
// and an entry object: a line the system's INI reader cuts, or an item the format does not
// take, shows here.
TEST_F(Completion, EveryShippedListReadsAsLabelledEntries) {
  ShipSyntaxFiles({L"python.syx", L"python.ini", L"JScript.syx", L"JScript.ini", L"html.syx", L"html.ini",
                   L"html.Json", L"HtmlMulti.ini", L"css.syx", L"css.ini", L"css.json"});
  struct TLanguage {
    const wchar_t* Syntax;
    const wchar_t* File;
    int MinKeys;   // key lists at least
    int MinMenu;   // user-menu lines at least
  };
  const TLanguage languages[] = {
      {L"python", L"a.py", 14, 60}, {L"JScript", L"a.js", 14, 40}, {L"html", L"a.txt", 0, 18}, {L"css", L"a.css", 2, 0}};
  for (const TLanguage& language : languages) {
    SCOPED_TRACE(Narrow(language.Syntax));
    TQvCustomMemoStyles* styles = OpenWith(language.Syntax, language.File);
    ASSERT_NE(styles, nullptr);
    TStringList keys;
    styles->LoadSection(L"AutoComplete", keys);
    EXPECT_GE(keys.GetCount(), language.MinKeys);
    for (int k = 0; k < keys.GetCount(); ++k) {
      TStringList items(true);
      styles->LoadKeyList(L"AutoComplete", keys.Get(k), items);
      EXPECT_GT(items.GetCount(), 0) << Narrow(keys.Get(k));
      for (int i = 0; i < items.GetCount(); ++i) {
        EXPECT_FALSE(items.Get(i).empty()) << Narrow(keys.Get(k)) << " item " << i;
        EXPECT_NE(items.GetObject(i), nullptr) << Narrow(keys.Get(k)) << " " << Narrow(items.Get(i));
      }
    }
    TStringList menu(true);
    styles->LoadUserMenu(menu, false, false, false);
    EXPECT_GE(menu.GetCount(), language.MinMenu);
    for (int i = 0; i < menu.GetCount(); ++i) {
      EXPECT_FALSE(menu.Get(i).empty()) << "menu line " << i;
      EXPECT_NE(menu.GetObject(i), nullptr) << Narrow(menu.Get(i));
    }
  }
}

// The user menus: built-in functions with their calls, and the HTML entities and comment with
// the details the hint shows for them.
TEST_F(Completion, ShippedUserMenus) {
  ShipSyntaxFiles({L"python.syx", L"python.ini", L"JScript.syx", L"JScript.ini", L"html.syx", L"html.ini",
                   L"html.Json", L"HtmlMulti.ini"});
  TStringList menu(true);
  TQvCustomMemoStyles* python = OpenWith(L"python", L"a.py");
  ASSERT_NE(python, nullptr);
  python->LoadUserMenu(menu, false, false, false);
  EXPECT_EQ(L"print()+f", Entry(menu, L"print(*objects, sep, end, file)"));
  EXPECT_EQ(L"dict()+c", Entry(menu, L"dict(mapping)"));
  TQvCustomMemoStyles* javascript = OpenWith(L"JScript", L"a.js");
  ASSERT_NE(javascript, nullptr);
  javascript->LoadUserMenu(menu, false, false, false);
  EXPECT_EQ(L"parseInt()+f", Entry(menu, L"parseInt(string, radix)"));
  EXPECT_EQ(L"+n", Entry(menu, L"document"));
  TQvCustomMemoStyles* html = OpenWith(L"html", L"a.txt");
  ASSERT_NE(html, nullptr);
  html->LoadUserMenu(menu, false, false, false);
  EXPECT_EQ(L"&amp;+v", Entry(menu, L"&amp;"));
  EXPECT_EQ(L"<!-- ? -->+2", Entry(menu, L"!--"));
  const int amp = menu.IndexOf(L"&amp;");
  ASSERT_GE(amp, 0);
  EXPECT_NE(dynamic_cast<const TQvBitmap*>(menu.GetObject(amp))->sDetails.find(L"Ampersand"), std::wstring::npos);
  // After "<" a tag's menu drops the entities and the first character of a value.
  html->LoadUserMenu(menu, true, false, false);
  EXPECT_EQ(L"missing", Entry(menu, L"&amp;"));
  EXPECT_EQ(L"!-- ? -->+2", Entry(menu, L"!--"));
}

}  // namespace
