// The colour theme reaching the editors: a key looked up with the highlighter's own override
// first, a colour profile or a theme chosen from its menu recolouring every open document (plain
// and highlighted) and the documents opened later, and the choice kept in the settings file for
// the next start.
#include <gtest/gtest.h>

#include <memory>

#include "DocumentWindow.h"
#include "TestSupport.h"
#include "app/ThemeLookup.h"
#include "common/MemIni.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/syntax/QvSyntaxTypes.h"
#include "platform/Menus.h"

namespace {

TEST(ThemeLookup, TheHighlightersKeyComesFirstThenTheThemesThenTheDefault) {
  TMemIniFileW ini(L"");
  ini.WriteInteger(L"VisualThemes", L"ActiveColorScheme", 2);
  ini.WriteString(L"VisualThemes", L"ActiveTheme", L"Glossy");
  ini.WriteInteger(L"Theme_Glossy #2", L"CharColor", 1);
  ini.WriteInteger(L"Theme_Glossy #2", L"php_CharColor", 2);
  ini.WriteInteger(L"Theme_Glossy #2", L"Text_CharColor", 3);
  ini.WriteInteger(L"Theme_Glossy", L"CharColor", 4);
  struct TCase {
    const wchar_t* Highlighter;
    int Expected;
  } cases[] = {
      {L"php", 2}, {L"css", 1}, {L"PlainText", 3}, {L"", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Highlighter)));
    const TThemeLookup r(ini, c.Highlighter);
    EXPECT_EQ(r.Section(), L"Theme_Glossy #2") << "the active profile's section";
    EXPECT_EQ(r.Int(L"CharColor", 9), c.Expected);
    EXPECT_EQ(r.SectionOnly(L"CharColor", 9), 1) << "the theme-wide key alone";
    EXPECT_EQ(r.Int(L"StringColor", 9), 9);
  }
  ini.WriteInteger(L"VisualThemes", L"ActiveColorScheme", 0);
  EXPECT_EQ(TThemeLookup(ini, L"php").Int(L"CharColor", 9), 4) << "profile 0 is the theme's own section";
  ini.WriteString(L"VisualThemes", L"ActiveTheme", L"");
  EXPECT_EQ(TThemeLookup(ini, L"php").Int(L"CharColor", 9), 9) << "no theme: every read gives its default";
}

TEST(ThemeLookup, DefaultColoursOfTheThemes) {
  EXPECT_EQ(DefaultTransparent(L"Theme_Windows"), 0xBCF5CBu);
  EXPECT_EQ(DefaultTransparent(L"Theme_Windows #1"), 0x8D593Du) << "a profile is a theme of its own";
  struct TCase {
    TColor Back;
    TColor First, Second;
  } cases[] = {
      {0xFFFFFF, 0x000000, 0x808080}, {0x808080, 0x000000, 0x808080}, {0x7F7F7F, 0xFFFFFF, 0xC0C0C0}, {0x000000, 0xFFFFFF, 0xC0C0C0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DefaultThemeColor(L"FoldHighlighting1", c.Back), c.First) << std::hex << c.Back;
    EXPECT_EQ(DefaultThemeColor(L"FoldHighlighting2", c.Back), c.Second) << std::hex << c.Back;
  }
  EXPECT_EQ(DefaultThemeColor(L"Other", 0), clNone);
}

class ThemeColors : public DocumentWindow {
 protected:
  // The shipped style-sheet syntax in the settings folder, the settings that name it, and the
  // theme "Dark" with a dark first profile (its comments red for style sheets only).
  void Start(const std::wstring& Extra = std::wstring()) {
    const std::wstring to = Folder + L"\\Syntax";
    ASSERT_TRUE(ForceDirectories(to));
    const std::wstring from = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\css.syx";
    ASSERT_TRUE(CopyFileW(from.c_str(), (to + L"\\css.syx").c_str(), FALSE));
    // The theme's own file lists its default profile in the menu.
    ASSERT_TRUE(ForceDirectories(Folder + L"\\Syntax color themes"));
    ASSERT_TRUE(testsupport::WriteBytes(Folder + L"\\Syntax color themes\\Dark.xml", "<Theme/>"));
    WriteSettings(L"[css]\r\nFile=css.syx\r\n[VisualThemes]\r\nActiveTheme=Dark\r\nThemes=Windows,Dark\r\n"
                  L"Dark=Dark Style,VS2012Dark\r\n"
                  L"[Theme_Dark]\r\nDefaultColorBk=16777215\r\nTextColor=0\r\n"
                  L"[Theme_Dark #1]\r\nDefaultColorBk=2105376\r\nTextColor=15790320\r\nCommentColor=65280\r\n"
                  L"css_CommentColor=255\r\nGutterColorBk=1052688\r\n"
                  L"[Theme_Windows]\r\nDefaultColorBk=13421772\r\n" +
                  Extra);
    Create().Show();
  }
  TQvMemo* Open(const std::wstring& Name, bool Css) {
    if (!Form->LoadFile(MakeFile(Name, "a { color: red; } /* note */\r\n"), 65001)) return nullptr;
    TQvMemo* memo = Form->GetMemoControl(-1);
    if (memo && Css) Form->ChangeSyntax(*memo, L"css");
    return memo;
  }
  // The entry of a menu whose caption or tag is given, clicked as the user would, and the work
  // it leaves for after the click done.
  void Choose(const wchar_t* Menu, const std::function<bool(TMenuItem&)>& Which) {
    TMenuItem* menu = Form->GetContextMenuEntry(Menu);
    ASSERT_NE(menu, nullptr);
    menu->Click();  // as the menu opens
    TMenuItem* chosen = nullptr;
    for (int i = 0; i < menu->GetCount(); ++i)
      if (Which(*menu->GetItem(i))) chosen = menu->GetItem(i);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->GetEnabled());
    chosen->Click();
    for (int i = 0; i < 20; ++i) Application->ProcessMessages();
  }
  void ChooseProfile(int Number) {
    Choose(L"mColorSchemes", [&](TMenuItem& Item) { return !Item.IsLine() && Item.GetTag() == Number && Item.GetRadioItem(); });
  }
  std::wstring SavedSetting(const wchar_t* Section, const wchar_t* Key) {
    TMemIniFileW saved(Folder + L"\\Fenwix.ini");
    return saved.ReadString(Section, Key, L"(none)");
  }
};

TEST_F(ThemeColors, AChosenProfileRecoloursEveryDocumentAndIsKeptForTheNextStart) {
  Start();
  TQvMemo* plain = Open(L"plain.txt", false);
  TQvMemo* css = Open(L"sheet.css", true);
  ASSERT_TRUE(plain && css && css->GetSyntaxStyles());
  EXPECT_EQ(plain->GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(css->GetBkColor(), 0xFFFFFFu);

  ChooseProfile(1);
  EXPECT_EQ(SettingsIni->ReadInteger(L"VisualThemes", L"ActiveColorScheme", 0), 1);
  for (TQvMemo* memo : {plain, css}) {
    SCOPED_TRACE(memo == plain ? "plain text" : "style sheet");
    EXPECT_EQ(memo->GetBkColor(), 0x202020u);
    EXPECT_EQ(memo->GetGutterColor(), 0x101010u);
  }
  EXPECT_EQ(plain->GetFont().GetColor(), 0xF0F0F0u) << "the plain text's colour";
  EXPECT_EQ(css->GetSyntaxStyles()->GetCommentStyle().GetTextColor(), 0x0000FFu) << "the highlighter's own key";
  EXPECT_EQ(css->GetSyntaxStyles()->GetTextColor(), 0xF0F0F0u);
  EXPECT_EQ(css->GetSyntaxStyles()->GetTextColorBK(), 0x202020u) << "plain text on the profile's background";
  TQvMemo* later = Open(L"later.css", true);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->GetBkColor(), 0x202020u) << "a document opened after the choice";
  EXPECT_EQ(SavedSetting(L"VisualThemes", L"ActiveColorScheme"), L"1") << "written at once";

  // The next start shows the profile.
  delete Form;
  Form = nullptr;
  Create().Show();
  TQvMemo* again = Open(L"again.txt", false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetBkColor(), 0x202020u);
  // And back to the theme itself.
  ChooseProfile(0);
  EXPECT_EQ(again->GetBkColor(), 0xFFFFFFu);
}

TEST_F(ThemeColors, AChosenThemeRecoloursTheDocumentsAndNamesItsStyles) {
  Start(L"[Theme_Windows #1]\r\nDefaultColorBk=1\r\n");
  TQvMemo* plain = Open(L"plain.txt", false);
  ASSERT_NE(plain, nullptr);
  Form->SetThemesMenu(true);
  Choose(L"emiThemes", [](TMenuItem& Item) { return Item.GetCaption() == L"Windows"; });
  EXPECT_EQ(plain->GetBkColor(), 13421772u);
  EXPECT_EQ(SavedSetting(L"VisualThemes", L"ActiveTheme"), L"Windows");
  EXPECT_EQ(SavedSetting(L"VisualThemes", L"ActiveVCLStyle"), L"Windows");
  // The colour-profile menu now lists the profiles of the chosen theme.
  TMenuItem* profiles = Form->GetContextMenuEntry(L"mColorSchemes");
  ASSERT_NE(profiles, nullptr);
  ASSERT_EQ(profiles->GetCount(), 3);
  EXPECT_EQ(profiles->GetItem(2)->GetTag(), 1);
  ChooseProfile(1);
  EXPECT_EQ(plain->GetBkColor(), 1u);

  // Another theme shows its own colours, not those of its profile with the number chosen before.
  Choose(L"emiThemes", [](TMenuItem& Item) { return Item.GetCaption() == L"Dark"; });
  EXPECT_EQ(plain->GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(SavedSetting(L"VisualThemes", L"ActiveColorScheme"), L"0");
  EXPECT_EQ(SavedSetting(L"VisualThemes", L"ActiveTheme"), L"Dark");
  EXPECT_EQ(SavedSetting(L"VisualThemes", L"ActiveVCLStyle"), L"DarkStyle") << "the style's name without blanks";
  EXPECT_EQ(SavedSetting(L"VisualThemes", L"ActiveDockPanelStyle"), L"VS2012Dark");
}

// Keyword groups, tags and blocks past the numbered keys take the colour of an earlier number,
// each kind by its own rule; one with a key of its own keeps it.
TEST_F(ThemeColors, GroupsPastTheNamedNumbersBorrowAnEarlierNumbersColour) {
  Start(L"[Theme_Dark #3]\r\nKeyword3Color=3\r\nKeyword2Color=2\r\nKeyword12Color=12\r\nBlock3Color=33\r\n"
        L"Block2Color=22\r\n");
  SettingsIni->WriteInteger(L"VisualThemes", L"ActiveColorScheme", 3);
  TQvCustomMemoStyles styles;
  for (int i = 0; i < 13; ++i) styles.GetKeyWords().push_back(std::make_unique<TKeyWord>());
  for (int i = 0; i < 6; ++i) styles.GetTags().push_back(std::make_unique<TKeyWord>());
  for (int i = 0; i < 7; ++i) styles.GetBlocks().push_back(std::make_unique<TBlock>());
  Form->LoadThemeColors(L"x", styles);
  struct TCase {
    const char* Name;
    TColor Got, Expected;
  } cases[] = {
      {"keyword 3, its own key", styles.GetKeyWords()[2]->Color, 3},
      {"keyword 4, no key: its position's default", styles.GetKeyWords()[3]->Color, 0x993300},
      {"keyword 12, its own key", styles.GetKeyWords()[11]->Color, 12},
      {"keyword 11 borrows keyword (11 mod 10) + 1 = 2", styles.GetKeyWords()[10]->Color, 2},
      {"keyword 13 borrows keyword 4, which has no key", styles.GetKeyWords()[12]->Color, 0xFF6600},
      // 13 groups: tag 6 is number 19, past 13 + 5, and borrows number (19 mod 18) + 1 = 2.
      {"tag 6", styles.GetTags()[5]->Color, 2},
      {"tag 1 is number 14: no key, the first position's default", styles.GetTags()[0]->Color, 0xFF0000},
      {"block 7 borrows block (7 mod 5) + 1 = 3", styles.GetBlocks()[6]->Color, 33},
      {"block 6 borrows block 2", styles.GetBlocks()[5]->Color, 22},
      {"block 5 keeps its position's default", styles.GetBlocks()[4]->Color, 0x008000},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Got, c.Expected) << c.Name;
}

}  // namespace
