// The customisation settings applied to a main window: the per-file memory's switches and size,
// the recent-files sizes, the tab bar's colours and close buttons, and the menu style chosen
// for the system's version.
#include "DocumentWindow.h"
#include "app/FileQue.h"
#include "common/MemIni.h"
#include "common/QvMRUList.h"
#include "platform/ComCtrls.h"

namespace {

// Only a stored 1 is resolved by version: 6.2 and 10.0 give 6, while 6.1 and 5.1 give 5. Any other
// stored number in the table comes back unchanged whatever the version, so 6 stays 6 on 6.1 and
// even 9 passes through.
TEST(MenuStyle, OneMeansTheSystemsDefault) {
  struct TCase {
    int Stored, Major, Minor, Expected;
  } cases[] = {
      {1, 10, 0, 6}, {1, 6, 2, 6}, {1, 6, 1, 5}, {1, 5, 1, 5},  // the system decides
      {2, 10, 0, 2}, {5, 10, 0, 5}, {6, 6, 1, 6}, {9, 6, 1, 9},  // a chosen style stays
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MenuStyleFor(c.Stored, c.Major, c.Minor), c.Expected) << c.Stored << " on " << c.Major << "." << c.Minor;
}

class Customize : public DocumentWindow {
 protected:
  // The settings go to disk before the window exists, and the system version is fixed before
  // SetCustomize, which resolves the menu style from it. A test that applies several settings in
  // turn deletes Form before the next call.
  void Apply(const std::wstring& Settings, bool OnlyTheme = false) {
    WriteSettings(Settings);
    Create();
    // Version 6.1 makes a stored menu style of 1 come out as 5, so the expected values don't
    // depend on the machine running the tests.
    Form->SetSystemVersion(6, 1);
    Form->SetCustomize(OnlyTheme, false, false);
  }
  TElPageControl& Tabs() { return *Form->GetPageControl(); }
};

TEST_F(Customize, DefaultsWhenTheSettingsSayNothing) {
  Apply(L"");
  const TFileQueStore& store = Form->GetFileQue()->Store;
  EXPECT_TRUE(store.Cursor && store.FoldState && store.Bookmarks && store.Wordwrap && store.HighlightedExpressions);
  EXPECT_FALSE(store.Encoding || store.HexView || store.ReadOnly || store.RightMargin);
  EXPECT_EQ(Form->GetFileQue()->GetMaxIndex(), 50);
  EXPECT_EQ(Form->GetMRU()->GetCapacity(), 50);
  // The list remembers more files than the menu shows: capacity 50 against 20 displayed.
  EXPECT_EQ(Form->GetMRU()->GetMaxDisplay(), 20);
  EXPECT_TRUE(Form->GetMRU()->GetRemoveInvalid()) << "files that are gone leave the recent-files menu";
  EXPECT_EQ(Tabs().GetCloseButtonMode(), TElCloseBtnMode::cbmAll);
  // The value reads the same with its red and blue bytes swapped, so TColor's blue-green-red order
  // makes no difference here.
  EXPECT_EQ(Tabs().GetActiveTabColor(), static_cast<TColor>(0xCCFFCC));
  EXPECT_EQ(Form->GetMenuStyle(), 5);
  // The read's own default is 0, so a 5 can only come from a key that SetCustomize stored.
  EXPECT_EQ(SettingsIni->ReadInteger(L"Customize", L"MenuStyle", 0), 5) << "written back";
}

TEST_F(Customize, SettingsReachTheirParts) {
  Apply(L"[Customize]\r\nStoreCursor=0\r\nStoreEncoding=1\r\nStoreReadOnlyState=1\r\nMax=7\r\nHomeRecent=10\r\n"
        L"MenuRecent=30\r\nRemoveInvalidMRU=1\r\nTabCloseBtn=1\r\nMenuStyle=1\r\nActiveEditorTabColor=255\r\n"
        L"[VisualThemes]\r\nActiveTheme=Dark\r\n[Theme_Dark]\r\nActiveEditorTabColorTo=65280\r\n");
  const TFileQueStore& store = Form->GetFileQue()->Store;
  EXPECT_FALSE(store.Cursor);
  EXPECT_TRUE(store.Encoding);
  EXPECT_TRUE(store.ReadOnly);
  EXPECT_EQ(Form->GetFileQue()->GetMaxIndex(), 7);
  // HomeRecent=10 and MenuRecent=30 share one list, which must be long enough for both, hence 30.
  EXPECT_EQ(Form->GetMRU()->GetCapacity(), 30) << "the larger of the two";
  EXPECT_EQ(Form->GetMRU()->GetMaxDisplay(), 30);
  EXPECT_TRUE(Form->GetMRU()->GetRemoveInvalid());
  EXPECT_EQ(Tabs().GetCloseButtonMode(), TElCloseBtnMode::cbmActive);
  // Each colour is looked up on its own: ActiveEditorTabColor is missing from [Theme_Dark] and
  // falls back to [Customize], while ActiveEditorTabColorTo is found in the theme.
  EXPECT_EQ(Tabs().GetActiveTabColor(), static_cast<TColor>(255)) << "[Customize], the theme names none";
  EXPECT_EQ(Tabs().GetActiveTabColorTo(), static_cast<TColor>(65280)) << "the theme's own";
  EXPECT_EQ(SettingsIni->ReadInteger(L"Customize", L"MenuStyle", 0), 5) << "1 stored as the system's";
}

// The tabs' text follows the active theme's section; a theme that names no colour leaves the
// system's text colour.
TEST_F(Customize, TabTextColoursAndBoldComeFromTheActiveTheme) {
  struct TCase {
    const char* Name;
    std::wstring Theme;
    TColor Text, ActiveText;
    bool Bold;
  } cases[] = {
      {"no theme keys", L"", clWindowText, clWindowText, false},
      {"colours and bold", L"EditorTabFontColor=255\r\nActiveEditorTabFontColor=65280\r\nBoldFontActiveTab=1\r\n",
       static_cast<TColor>(255), static_cast<TColor>(65280), true},
      {"bold only", L"BoldFontActiveTab=1\r\n", clWindowText, clWindowText, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case's keys are appended to the text, so [Theme_Dark] has to stay the last section for
    // them to land in it.
    Apply(L"[VisualThemes]\r\nActiveTheme=Dark\r\n[Theme_Dark]\r\n" + c.Theme);
    EXPECT_EQ(Tabs().Font().GetColor(), c.Text);
    EXPECT_EQ(Tabs().ActiveTabFont().GetColor(), c.ActiveText);
    EXPECT_EQ(HasStyle(Tabs().ActiveTabFont().GetStyle(), TFontStyle::fsBold), c.Bold);
    // Bold belongs to the active tab's font alone; the two fonts share a face name but not a
    // style.
    EXPECT_FALSE(HasStyle(Tabs().Font().GetStyle(), TFontStyle::fsBold));
    EXPECT_EQ(Tabs().ActiveTabFont().GetName(), Tabs().Font().GetName());
    // Every case starts from a new window, so no font set by the case before can carry over.
    // Clearing the pointer keeps the freed window from being used again.
    delete Form;
    Form = nullptr;
  }
}

TEST_F(Customize, CloseButtonsByTheSettingAndOnlyThemeChangesLeaveThem) {
  struct TCase {
    const wchar_t* Value;
    TElCloseBtnMode Expected;
  } cases[] = {{L"0", TElCloseBtnMode::cbmAll}, {L"1", TElCloseBtnMode::cbmActive}, {L"2", TElCloseBtnMode::cbmNone}};
  for (const TCase& c : cases) {
    Apply(std::wstring(L"[Customize]\r\nTabCloseBtn=") + c.Value + L"\r\n");
    EXPECT_EQ(Tabs().GetCloseButtonMode(), c.Expected) << c.Value;
    delete Form;
    Form = nullptr;
  }
  Apply(L"[Customize]\r\nTabCloseBtn=7\r\n");
  // The mode is set by hand to cbmNone, which neither setting 0 nor 1 would give, so a later
  // change by SetCustomize would show.
  Tabs().SetCloseButtonMode(TElCloseBtnMode::cbmNone);
  Form->SetCustomize(false, false, false);
  EXPECT_EQ(Tabs().GetCloseButtonMode(), TElCloseBtnMode::cbmNone) << "another value leaves the bar as it is";
  // A full pass would turn 0 into cbmAll. With the first argument true only the theme is applied,
  // and cbmNone survives.
  SettingsIni->WriteInteger(L"Customize", L"TabCloseBtn", 0);
  Form->SetCustomize(true, false, false);
  EXPECT_EQ(Tabs().GetCloseButtonMode(), TElCloseBtnMode::cbmNone) << "a theme change leaves it";
}

}  // namespace
