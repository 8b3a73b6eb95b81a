// The Languages menu of a main window: filled from "\language\_list.ver" as it first opens, the
// active language checked, and an item that loads its language and keeps it in the settings.
#include "DocumentWindow.h"
#include "platform/FileUtils.h"
#include "platform/Menus.h"

namespace {

// Runs a window's Languages menu against a folder of small language files. SetUp writes those
// files but not the list, and a test calls WriteList, Create and Open in the order its case needs,
// since the menu is filled at the first click that finds the list. Items then gives the entries as
// text with the checked one marked, and FileMenuCaption shows which language the window's texts
// come from.
class LanguagesMenu : public DocumentWindow {
 protected:
  void SetUp() override {
    DocumentWindow::SetUp();
    ASSERT_TRUE(ForceDirectories(Folder + L"\\Language\\User defined"));
    Write(L"\\Language\\eng.ini", "[Menu]\r\nm00=&File\r\n[Messages]\r\n162=The list of languages is missing:\r\n");
    Write(L"\\Language\\deu.ini", "[Menu]\r\nm00=&Datei\r\n");
    Write(L"\\Language\\User defined\\ita.ini", "[Menu]\r\nm00=&File (it)\r\n");
  }
  void Write(const std::wstring& Rel, const std::string& Bytes) {
    ASSERT_TRUE(testsupport::WriteBytes(Folder + Rel, Bytes));
  }
  // The list file in UTF-16, as the program keeps it.
  void WriteList(const std::wstring& Text) { Write(L"\\Language\\_list.ver", "\xFF\xFE" + testsupport::Utf16LE(Text)); }
  // The entry "fra" has an empty name and so gets no menu item; the mixed case of "Deu" carries
  // over to the item's caption and to the file name "Deu.ini" kept in the settings.
  static constexpr wchar_t kList[] =
      L"[eng]\r\nName=English\r\n[Deu]\r\nName=Deutsch\r\n[fra]\r\nName=\r\n[ita]\r\nName=Italiano\r\n";

  TMenuItem& Menu() { return *Form->GetLanguagesMenu(); }
  void Open() { Menu().Click(); }
  std::vector<std::wstring> Items() {
    std::vector<std::wstring> out;
    for (int i = 0; i < Menu().GetCount(); ++i)
      out.push_back((Menu().GetItem(i)->GetChecked() ? L"* " : L"  ") + Menu().GetItem(i)->GetCaption());
    return out;
  }
  std::wstring FileMenuCaption() { return Form->GetMainMenu()->GetItems()->GetItem(0)->GetCaption(); }
};

TEST_F(LanguagesMenu, EveryNamedLanguageInNameOrderWithTheActiveOneChecked) {
  const struct {
    const char* Name;
    const wchar_t* Language;  // [Customize] Language; nullptr: not set
    std::vector<std::wstring> Items;
  } cases[] = {
      {"English by default", nullptr, {L"  [Deu] - Deutsch", L"* [eng] - English", L"  [ita] - Italiano"}},
      {"German", L"Deu.ini", {L"* [Deu] - Deutsch", L"  [eng] - English", L"  [ita] - Italiano"}},
      {"the file name's letter case counts", L"deu.ini", {L"  [Deu] - Deutsch", L"  [eng] - English", L"  [ita] - Italiano"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The framework has already called SetUp for the first case; taking that down and setting up
    // again gives each row a fresh fixture, and leaves the last one for the framework's own
    // TearDown.
    TearDown();
    SetUp();
    WriteList(kList);
    WriteSettings(c.Language ? std::wstring(L"[Customize]\r\nLanguage=") + c.Language + L"\r\n" : std::wstring());
    Create();
    Open();
    // With "deu.ini" in the settings no item is checked, as the item's own file name is "Deu.ini"
    // and letter case counts.
    EXPECT_EQ(Items(), c.Items);
    EXPECT_TRUE(Asked.empty());
  }
}

TEST_F(LanguagesMenu, IsBuiltOnceAndAMissingListIsReportedUntilItIsThere) {
  Create();
  Open();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Type, TMsgDlgType::mtError);
  EXPECT_NE(Asked[0].Text.find(L"The list of languages is missing:\r\n\r\n"), std::wstring::npos) << Asked[0].Text;
  EXPECT_NE(Asked[0].Text.find(L"_list.ver"), std::wstring::npos);
  EXPECT_EQ(Menu().GetCount(), 0);

  WriteList(kList);
  Open();
  EXPECT_EQ(Menu().GetCount(), 3);
  // A shorter list: building the menu again from it would leave one item, so a count of 3 shows
  // that the first build stays.
  WriteList(L"[eng]\r\nName=English\r\n");
  Open();
  EXPECT_EQ(Menu().GetCount(), 3) << "not built again";
  EXPECT_EQ(Asked.size(), 1u);
}

TEST_F(LanguagesMenu, AnItemLoadsItsLanguageWhenItsFileIsInTheLanguageFolder) {
  WriteList(kList);
  Create();
  Open();
  ASSERT_EQ(FileMenuCaption(), L"&File");
  // The items are sorted, so 0 is German, 1 English and 2 Italian.
  Menu().GetItem(0)->Click();  // Deutsch
  EXPECT_EQ(SettingsIni->ReadString(L"Customize", L"Language", L""), L"Deu.ini");
  EXPECT_EQ(Items(), (std::vector<std::wstring>{L"* [Deu] - Deutsch", L"  [eng] - English", L"  [ita] - Italiano"}));
  EXPECT_EQ(FileMenuCaption(), L"&Datei") << "the new language's texts";

  // Italian has only a "User defined" file: choosing it changes nothing.
  Menu().GetItem(2)->Click();
  EXPECT_EQ(SettingsIni->ReadString(L"Customize", L"Language", L""), L"Deu.ini");
  EXPECT_TRUE(Menu().GetItem(0)->GetChecked());
  EXPECT_FALSE(Menu().GetItem(2)->GetChecked());
  EXPECT_EQ(FileMenuCaption(), L"&Datei");

  Menu().GetItem(1)->Click();  // back to English
  EXPECT_EQ(SettingsIni->ReadString(L"Customize", L"Language", L""), L"eng.ini");
  EXPECT_EQ(FileMenuCaption(), L"&File");
}

}  // namespace
