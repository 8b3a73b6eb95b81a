// What the main window gives an editor for colour swatches: the switch follows the highlighter
// the document has once it is loaded (also one chosen after the open), and colour names are
// answered from the window's list of CSS names.
#include <gtest/gtest.h>

#include "DocumentWindow.h"
#include "TestSupport.h"
#include "memo/editor/QvMemo.h"

namespace {

class ColourSwatchSettings : public DocumentWindow {
 protected:
  // The shipped style-sheet syntax in the settings folder, and the settings that name it.
  void WithStyleSheetSyntax(const std::wstring& Extra) {
    const std::wstring to = Folder + L"\\Syntax";
    ASSERT_TRUE(ForceDirectories(to));
    const std::wstring from = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\css.syx";
    ASSERT_TRUE(CopyFileW(from.c_str(), (to + L"\\css.syx").c_str(), FALSE));
    WriteSettings(L"[css]\r\nFile=css.syx\r\n" + Extra);
  }
};

TEST_F(ColourSwatchSettings, AHighlighterChosenAfterTheOpenDecidesTheSwatches) {
  const struct {
    const char* Name;
    const wchar_t* Settings;
    bool Swatches;
  } cases[] = {
      {"listed highlighter", L"", true},
      {"switched off", L"[EditorMisc]\r\nHighlightColors=0\r\n", false},
      {"not listed", L"[EditorMisc]\r\nHighlightColorsInFileTypes=Cpp|\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    WithStyleSheetSyntax(c.Settings);
    Create().Show();
    ASSERT_TRUE(Form->LoadFile(MakeFile(L"a.txt", "a { color: red; }\r\n"), 50001));
    TQvMemo* memo = Form->GetMemoControl(-1);
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(memo->GetHighlightColorValues()) << "a plain text";
    Form->ChangeSyntax(*memo, L"css");
    ASSERT_TRUE(memo->GetStylesLoaded());
    EXPECT_EQ(memo->GetHighlightColorValues(), c.Swatches);
  }
}

TEST_F(ColourSwatchSettings, ColourNamesAreAnsweredInAnyCase) {
  Create().Show();
  ASSERT_TRUE(Form->LoadFile(MakeFile(L"a.txt", "x\r\n"), 50001));
  TQvMemo* memo = Form->GetMemoControl(-1);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(static_cast<bool>(memo->GetOnGetHTMLColor()));
  const struct {
    const wchar_t* Name;
    const wchar_t* Value;
  } cases[] = {
      {L"red", L"#ff0000"},        {L"RebeccaPurple", L"#663399"}, {L"GREY", L"#808080"},
      {L"nocolour", L""},          {L"", L""},                     {L"red=#000000", L""},
  };
  for (const auto& c : cases) {
    std::wstring value = L"stale";
    memo->GetOnGetHTMLColor()(nullptr, c.Name, value);
    EXPECT_EQ(value, c.Value) << testing::PrintToString(std::wstring(c.Name));
  }
}

}  // namespace
