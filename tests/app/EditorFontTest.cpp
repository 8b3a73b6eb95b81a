// The editor's font as the program sets it up: a face that is not installed (the default
// "Consolas" is missing under Wine, for one) must still give a monospaced face, or the columns of
// the text do not line up.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "app/ShellGlobals.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"

namespace {

class EditorFont : public ::testing::Test {
 protected:
  void SetUp() override {
    OverrideSettingsFolder(Dir.Path() + L"\\Fenwix");
    Previous = SetPromptAnswerer([](const TPromptRequest&) { return mrOk; });
    Form = new TMainForm(Application);
    Memo = TQvMemo::Create(Form);
    // The editor measures its font on its window's canvases, made with its handle.
    Memo->SetParent(Form);
    ASSERT_NE(Memo->GetHandle(), nullptr);
  }
  void TearDown() override {
    delete Form;
    SetPromptAnswerer(Previous);
    SetUseUserSettingsFolder(true);
  }

  testsupport::TempDir Dir;
  TMainForm* Form = nullptr;
  TQvMemo* Memo = nullptr;
  TPromptAnswerer Previous;
};

using testsupport::TFontFacts;

TFontFacts Measure(TFont& Font) { return testsupport::MeasureFont(Font.GetHandle()); }

TEST_F(EditorFont, AMissingFaceFallsBackToAMonospacedOne) {
  const wchar_t* const faces[] = {nullptr /* the built-in default */, L"No Such Face Fenwix 7"};
  for (const wchar_t* face : faces) {
    SCOPED_TRACE(face ? testing::Message() << "face " << std::string(face, face + wcslen(face))
                      : testing::Message() << "the default face");
    if (face) SettingsIni->WriteString(L"Default FontAndTabs", L"Font", face);
    Form->SetFontAndTabs(Memo, false);
    for (TFont* font : {&Memo->GetFont(), &Memo->Canvas().Font()}) {
      const TFontFacts facts = Measure(*font);
      SCOPED_TRACE(testing::Message() << "drawn with " << std::string(facts.Face.begin(), facts.Face.end()));
      EXPECT_GT(facts.NarrowWidth, 0);
      EXPECT_EQ(facts.NarrowWidth, facts.WideWidth);
      EXPECT_TRUE(facts.FixedPitch);
    }
    EXPECT_TRUE(Memo->GetMonospacedFont());
  }
}


// An installed proportional face, when the system has one.
std::wstring InstalledProportionalFace() {
  std::wstring found;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(
      dc, &lf,
      [](const LOGFONTW* Font, const TEXTMETRICW*, DWORD Type, LPARAM Found) -> int {
        if (!(Type & TRUETYPE_FONTTYPE) || Font->lfFaceName[0] == L'@') return 1;
        if ((Font->lfPitchAndFamily & 3) != VARIABLE_PITCH) return 1;
        *reinterpret_cast<std::wstring*>(Found) = Font->lfFaceName;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

TEST_F(EditorFont, AnInstalledProportionalFaceIsTakenAsChosen) {
  const std::wstring face = InstalledProportionalFace();
  if (face.empty()) GTEST_SKIP() << "no proportional face installed";
  SettingsIni->WriteString(L"Default FontAndTabs", L"Font", face);
  Form->SetFontAndTabs(Memo, false);
  EXPECT_EQ(Measure(Memo->GetFont()).Face, face);
  EXPECT_EQ(Measure(Memo->Canvas().Font()).Face, face);
}

TEST_F(EditorFont, ColumnModeDrawsAProportionalFaceWithAMonospacedOne) {
  // Columns need equal cells: the editor puts Consolas in the proportional face's place, and
  // where Consolas is missing another monospaced face.
  const std::wstring face = InstalledProportionalFace();
  if (face.empty()) GTEST_SKIP() << "no proportional face installed";
  SettingsIni->WriteString(L"Default FontAndTabs", L"Font", face);
  Form->SetFontAndTabs(Memo, false);
  Memo->SetColumnMode(true);
  Memo->FontChanged();
  const TFontFacts facts = Measure(Memo->Canvas().Font());
  SCOPED_TRACE(testing::Message() << "drawn with " << std::string(facts.Face.begin(), facts.Face.end()));
  EXPECT_EQ(facts.NarrowWidth, facts.WideWidth);
  EXPECT_TRUE(facts.FixedPitch);
  EXPECT_TRUE(Memo->GetMonospacedFont());
}

}  // namespace
