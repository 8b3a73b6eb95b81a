// The style files of the settings folder, known by name so that the settings can name one; a
// folder that is missing or holds things that are no style files never stops the start.
#include <gtest/gtest.h>

#include "FenwixProcess.h"
#include "TestSupport.h"
#include "app/SettingsFolder.h"
#include "app/Styles.h"
#include "platform/FileUtils.h"

namespace {

TEST(Styles, TheStyleFilesDirectlyInTheStylesFolderAreKnownByName) {
  testsupport::TempDir dir;
  OverrideSettingsFolder(dir.Path());
  EXPECT_NO_THROW(LoadStyles()) << "no Styles folder";
  EXPECT_TRUE(IsStyleRegistered(L"Windows")) << "the system's own look";
  EXPECT_FALSE(IsStyleRegistered(L"Carbon"));

  ASSERT_TRUE(ForceDirectories(dir.Path() + L"\\Styles\\More"));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Styles\\Carbon.vsf"), "style"));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Styles\\Empty.vsf"), ""));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Styles\\More\\Deep.vsf"), "style"));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Styles\\Notes.txt"), "style"));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Styles\\Longer.vsfx"), "style"));
  ASSERT_TRUE(ForceDirectories(dir.Path() + L"\\Styles\\Folder.vsf"));
  EXPECT_NO_THROW(LoadStyles());
  const struct {
    const wchar_t* Name;
    bool Known;
  } cases[] = {
      {L"Carbon", true},  {L"carbon", true},  {L"Empty", false}, {L"Deep", false},
      {L"Notes", false},  {L"Longer", false}, {L"Folder", false}, {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStyleRegistered(c.Name), c.Known) << testing::PrintToString(std::wstring(c.Name));
  SetUseUserSettingsFolder(true);
}

}  // namespace

namespace {

// The real program with style files it cannot use and a settings file naming a style: it
// starts, and the settings file it writes at the end still names that style.
TEST(FirstWindow, StartsPastStyleFilesItCannotUseAndKeepsTheChosenStyle) {
  testsupport::TempDir dir;
  const std::wstring exe =
      fenwixtest::PortableCopy(dir, "\xFF\xFE" + testsupport::Utf16LE(L"[VisualThemes]\r\nActiveVCLStyle=Carbon\r\n"));
  ASSERT_FALSE(exe.empty());
  ASSERT_TRUE(ForceDirectories(dir.Path() + L"\\Styles\\Carbon.vsf"));  // a folder, not a file
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Styles\\Empty.vsf"), ""));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Styles\\Junk.vsf"), "\x00\x01\x02"));
  fenwixtest::TFenwixProcess run;
  ASSERT_TRUE(run.Start(exe));
  HWND window = run.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(run.CloseAndWait(window), 0);
  const std::string settings = testsupport::ReadBytes(dir.File(L"Fenwix.ini"));
  EXPECT_NE(settings.find(testsupport::Utf16LE(L"ActiveVCLStyle=Carbon")), std::string::npos);
}

}  // namespace
