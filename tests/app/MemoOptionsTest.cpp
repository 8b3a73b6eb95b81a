// What a document's editor takes from the settings file: the editor options, the fonts and tabs
// of its kind of document, and the EditorConfig charset.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"

namespace {

// Each test writes text values into the shared SettingsIni, lets a TMainForm function copy them
// onto an editor, and compares the editor's getters with the expected results. The fixture
// redirects the settings folder first, then builds a window and an editor. The two settings tables
// repeat that pair of TearDown and SetUp by hand for each row, so a row starts with a new editor.
// Values must be written before the form function that reads them is called.
struct TSetting {
  const wchar_t* Section;
  const wchar_t* Key;
  const wchar_t* Value;
};

// A main window over a settings folder of the test, with one editor it owns.
class MemoOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The redirection comes before the window is built, so anything its construction reads from
    // the settings folder comes from the test's one.
    OverrideSettingsFolder(Dir.Path() + L"\\Fenwix");
    // Prompts get OK at once, so none waits for a user, and they are counted so that a test can
    // require that none appeared.
    Previous = SetPromptAnswerer([this](const TPromptRequest&) {
      ++Questions;
      return mrOk;
    });
    Form = new TMainForm(Application);
    Memo = TQvMemo::Create(Form);
  }
  void TearDown() override {
    // The window owns Memo, so the editor is not deleted separately; both pointers are stale until
    // the next SetUp.
    delete Form;
    SetPromptAnswerer(Previous);
    SetUseUserSettingsFolder(true);
  }
  // Values from an earlier Apply in the same test stay in SettingsIni unless the new list
  // overwrites them. Only SetMemoOptions is called, and the tab and hex tests rely on it to set
  // tabs and fonts too.
  void Apply(std::initializer_list<TSetting> Settings) {
    for (const TSetting& s : Settings) SettingsIni->WriteString(s.Section, s.Key, s.Value);
    Form->SetMemoOptions(Memo);
  }

  // Lives as long as the fixture object, so repeated SetUp calls point at the same folder.
  testsupport::TempDir Dir;
  TMainForm* Form = nullptr;
  TQvMemo* Memo = nullptr;
  // SetUp does not reset this, so in a table test it counts over all rows so far.
  int Questions = 0;
  TPromptAnswerer Previous;
};

// Check holds the row's own expectations, because the rows look at different properties of the
// editor.
struct TOptionCase {
  const char* Name;
  std::vector<TSetting> Settings;
  std::function<void(TQvMemo&)> Check;
};

TEST_F(MemoOptions, SettingsBecomeEditorPropertiesAndDamagedNumbersTheirDefaults) {
  const TOptionCase cases[] = {
      {"defaults",
       {},
       [](TQvMemo& m) {
         EXPECT_TRUE(m.GetTripleClickToSelectLine());
         EXPECT_TRUE(m.GetAllowDragText());
         EXPECT_TRUE(m.GetAutoIndent());
         EXPECT_TRUE(m.GetAllowNodes());
         EXPECT_TRUE(m.GetDetectUTF8());
         EXPECT_FALSE(m.GetShowRuler());
         EXPECT_EQ(m.GetForcewrapLength(), 8192);
         EXPECT_EQ(m.GetUndoSize(), 100);
         EXPECT_EQ(m.GetNavigationHistoryOffset(), 0);
         EXPECT_EQ(m.GetDocumentMapWidth(), 180);
         EXPECT_EQ(m.GetHexBytesPerRow(), 16);
         EXPECT_EQ(static_cast<int>(m.GetDefaultEncoding()), static_cast<int>(GetACP()));
         EXPECT_EQ(m.GetListFontName(), L"Tahoma");
         EXPECT_EQ(m.GetListFontSize(), 8);
         EXPECT_TRUE(m.GetSmartHighlightOptions().Enabled);
         EXPECT_TRUE(m.GetSmartHighlightOptions().OnlyWholeWords);
       }},
      {"a narrow column width is raised to 512",
       {{L"EditorMisc", L"MaxColumnWidth", L"100"}},
       [](TQvMemo& m) { EXPECT_EQ(m.GetForcewrapLength(), 512); }},
      {"Disdrag forbids dragging text",
       {{L"EditorMisc", L"Disdrag", L"1"}},
       [](TQvMemo& m) { EXPECT_FALSE(m.GetAllowDragText()); }},
      {"an infinite undo size",
       {{L"EditorMisc", L"UndoRedoSize", L"\u221E"}},
       [](TQvMemo& m) { EXPECT_EQ(m.GetUndoSize(), INT_MAX); }},
      {"an undo size of 0 gives the undo list's least",
       {{L"EditorMisc", L"UndoRedoSize", L"0"}},
       [](TQvMemo& m) { EXPECT_EQ(m.GetUndoSize(), 10); }},
      {"a detecting default encoding means the ANSI code page",
       {{L"EditorMisc", L"DefaultOpenEncoding", L"50001"}},
       [](TQvMemo& m) { EXPECT_EQ(static_cast<int>(m.GetDefaultEncoding()), static_cast<int>(GetACP())); }},
      {"a default encoding",
       {{L"EditorMisc", L"DefaultOpenEncoding", L"65001"}},
       [](TQvMemo& m) { EXPECT_EQ(m.GetDefaultEncoding(), 65001u); }},
      {"the document map width is rounded down",
       {{L"Options EditMisc", L"DocumentmapWidth", L"180.9"}},
       [](TQvMemo& m) { EXPECT_EQ(m.GetDocumentMapWidth(), 180); }},
      {"white space shows spaces and tabs",
       {{L"EditorMisc", L"ShowWhiteSpaces", L"1"}},
       [](TQvMemo& m) {
         // One key drives two editor properties, so both are checked.
         EXPECT_TRUE(m.GetShowSpaces());
         EXPECT_TRUE(m.GetShowTabs());
       }},
      {"a whole number is read from its text",
       {{L"EditorMisc", L"NavigationHistoryOffset", L"7"}, {L"Save", L"RemoveTrailing", L"1"}},
       [](TQvMemo& m) {
         EXPECT_EQ(m.GetNavigationHistoryOffset(), 7);
         EXPECT_TRUE(m.GetSaveWithoutTrailingSpaces());
       }},
      {"numbers that are no numbers give their defaults and the rest still applies",
       {{L"EditorMisc", L"NavigationHistoryOffset", L"many"},
        {L"Save", L"BackupMax", L"three"},
        {L"EditorMisc", L"AutoCompleteDelayValue", L"soon"},
        {L"EditorMisc", L"UndoRedoSize", L"lots"},
        {L"Customize", L"MemoFontQuality", L"99"},
        {L"EditorMisc", L"ShowLineBreaks", L"1"},
        {L"Customize", L"GUIFontSize", L"11"}},
       [](TQvMemo& m) {
         // Of the damaged values, BackupMax and AutoCompleteDelayValue have no check here; for
         // them it is enough that nothing throws and no prompt appears.
         EXPECT_EQ(m.GetNavigationHistoryOffset(), 0);
         // Unreadable text gives the default of 100, whereas a readable "0" is raised to 10.
         EXPECT_EQ(m.GetUndoSize(), 100);
         // 99 does read as a number but still ends as the default quality.
         EXPECT_EQ(m.GetFontQuality(), TFontQuality::fqDefault);
         EXPECT_TRUE(m.GetShowCRLF()) << "settings after the damaged ones";
         EXPECT_EQ(m.GetListFontSize(), 11);
       }},
  };
  for (const TOptionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // TearDown has to come first: SetUp overwrites Form and Previous, so without it the old window
    // would leak and the test's own answerer would be saved as the previous one.
    TearDown();
    SetUp();
    for (const TSetting& s : c.Settings) SettingsIni->WriteString(s.Section, s.Key, s.Value);
    EXPECT_NO_THROW(Form->SetMemoOptions(Memo));
    c.Check(*Memo);
    EXPECT_EQ(Questions, 0);
  }
}

TEST_F(MemoOptions, AnEmptyUndoSizeKeepsTheEditorsSize) {
  // 42 is neither the default (100) nor the least (10), so finding it again shows that the empty
  // text left the size alone.
  Memo->SetUndoSize(42);
  Apply({{L"EditorMisc", L"UndoRedoSize", L""}});
  EXPECT_EQ(Memo->GetUndoSize(), 42);
}

TEST_F(MemoOptions, NothingHappensWithoutAnEditor) {
  EXPECT_NO_THROW(Form->SetMemoOptions(nullptr));
  EXPECT_NO_THROW(Form->SetFontAndTabs(nullptr, false));
  EXPECT_NO_THROW(Form->ApplyEditorConfigCharset(nullptr));
}

// Every row states all three results, so a row that sets one value also shows what the others fall
// back to: tab size 3, Consolas, size 10.
struct TFontCase {
  const char* Name;
  std::wstring FilePath;
  bool Ascii;
  std::vector<TSetting> Settings;
  int TabSize;
  const wchar_t* Font;
  int FontSize;
};

TEST_F(MemoOptions, FontsAndTabsComeFromTheDocumentsSectionThenTheDefaultSectionThenBuiltIns) {
  const TFontCase cases[] = {
      {"plain text with nothing set", L"a.txt", false, {}, 3, L"Consolas", 10},
      {"the Text section wins over the default section",
       L"a.txt",
       false,
       {{L"Text", L"TabSize", L"4"}, {L"Default FontAndTabs", L"TabSize", L"6"},
        {L"Default FontAndTabs", L"Font", L"Lucida Console"}},
       4,
       L"Lucida Console",
       10},
      {"plain text takes no base values from Syntax General",
       L"a.txt",
       false,
       {{L"Syntax General", L"TabSize", L"8"}, {L"Syntax General", L"FontSize", L"14"}},
       3,
       L"Consolas",
       10},
      {"a size that is no number gives 10",
       L"a.txt",
       false,
       {{L"Text", L"FontSize", L"abc"}, {L"Text", L"TabSize", L"wide"}},
       3,
       L"Consolas",
       10},
      {"an .nfo file uses the Terminal section",
       L"C:\\x\\readme.NFO",
       false,
       {{L"Terminal", L"TabSize", L"8"}, {L"Terminal", L"Font", L"Terminal"}, {L"Text", L"TabSize", L"5"}},
       8,
       L"Terminal",
       10},
      {"an ASCII document uses the Terminal section",
       L"a.txt",
       true,
       {{L"Terminal", L"FontSize", L"12"}},
       3,
       L"Consolas",
       12},
      {"a themed section replaces the plain one and reads its base from Syntax General",
       L"a.txt",
       false,
       {{L"Text FontAndTabs", L"ThemeColorStyle", L"1"}, {L"Text FontAndTabs", L"FontSize", L"11"},
        {L"Text", L"TabSize", L"5"}, {L"Syntax General", L"TabSize", L"7"}},
       7,
       L"Consolas",
       11},
  };
  for (const TFontCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    // Path and ASCII flag are set before the settings are read because they choose the section;
    // "readme.NFO" also shows that the extension matches in capitals.
    Memo->SetFilePath(c.FilePath);
    Memo->SetIsASCII(c.Ascii);
    // The empty list writes nothing and only runs SetMemoOptions, so the row's values, written
    // afterwards, reach the editor through SetFontAndTabs alone.
    Apply(std::initializer_list<TSetting>());
    for (const TSetting& s : c.Settings) SettingsIni->WriteString(s.Section, s.Key, s.Value);
    // In the themed row, size 11 comes from "Text FontAndTabs"; that section has no tab size, so 7
    // comes from "Syntax General" and the 5 in "Text" is ignored. No section names a font, which
    // leaves Consolas.
    Form->SetFontAndTabs(Memo, false);
    EXPECT_EQ(Memo->GetTabSize(), c.TabSize);
    EXPECT_EQ(Memo->GetFont().GetName(), c.Font);
    EXPECT_EQ(Memo->GetFont().GetSize(), c.FontSize);
  }
}

TEST_F(MemoOptions, TabsAsSpacesKeepTheirPreserveSettingOtherwisePreserveIsOn) {
  Apply({{L"Text", L"TabAsSpaces", L"1"}, {L"Text", L"PreserveTabs", L"0"}});
  EXPECT_TRUE(Memo->GetTabAsSpaces());
  EXPECT_FALSE(Memo->GetPreserveTab());
  // PreserveTabs is still "0" from the first Apply, so the preserve state checked below is on in
  // spite of the stored value.
  Apply({{L"Text", L"TabAsSpaces", L"0"}});
  EXPECT_FALSE(Memo->GetTabAsSpaces());
  EXPECT_TRUE(Memo->GetPreserveTab());
}

TEST_F(MemoOptions, ABinaryDocumentPrintsInItsHexFontWithSingleTabs) {
  // Binary mode is set before the options are applied, since it decides that "Hex General"
  // supplies the font.
  Memo->SetBinaryMode(true);
  Apply({{L"Hex General", L"Font", L"Lucida Console"},
         {L"Hex General", L"FontSize", L"12"},
         {L"Hex General", L"BinaryBytesPerRow", L"32"},
         {L"Text", L"TabSize", L"8"}});
  EXPECT_EQ(Memo->GetHexBytesPerRow(), 32);
  // The 8 written to "Text" has no effect on a binary document.
  EXPECT_EQ(Memo->GetTabSize(), 1);
  EXPECT_EQ(Memo->GetFont().GetName(), L"Lucida Console");
  EXPECT_EQ(Memo->GetPrintFont().GetName(), L"Lucida Console");
  EXPECT_EQ(Memo->GetPrintFont().GetSize(), 12);
  // The alternative font does not follow the Font key of "Hex General".
  EXPECT_EQ(Memo->GetAltFont().GetName(), L"Courier New");
}

TEST_F(MemoOptions, EditorConfigCharsetSetsTheEncodingOnlyForExactNames) {
  const struct {
    const wchar_t* Charset;
    bool Bom;
    uint32_t CodePage;
  } cases[] = {
      {L"utf-8", false, 65001},    {L"utf-8-bom", true, 65001}, {L"utf-16le", true, 1200},
      {L"utf-16be", true, 1201},   {L"latin1", false, GetACP()},
      {L"UTF-8", true, 932},  // letter case matters: unchanged
      {L"koi8-r", true, 932},      {L"", true, 932},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Charset)));
    // BOM on with code page 932 is a pair that no recognised name in the table produces, so
    // finding it afterwards means that the charset was ignored. It also makes "utf-8" prove that
    // the BOM is switched off.
    Memo->SetUseBOM(true);
    Memo->GetLines()->SetCodePage(932);
    Memo->SetEdCfg_Charset(c.Charset);
    Form->ApplyEditorConfigCharset(Memo);
    EXPECT_EQ(Memo->GetUseBOM(), c.Bom);
    EXPECT_EQ(Memo->GetLines()->GetCodePage(), c.CodePage);
  }
}

TEST_F(MemoOptions, ReadOnlyStateReachesTheEditor) {
  Form->SetReadOnlyState(true, Memo);
  EXPECT_TRUE(Memo->GetReadOnly());
  // Switching back shows that the state is copied in both directions and not just set once.
  Form->SetReadOnlyState(false, Memo);
  EXPECT_FALSE(Memo->GetReadOnly());
  EXPECT_NO_THROW(Form->SetReadOnlyState(true, nullptr)) << "no current editor";
}

}  // namespace
