// Where the settings live: portable beside the executable when "Fenwix.ini" lies there, else
// under the user's application-data folder; and the folder is made before the first write.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "TestSupport.h"
#include "app/SettingsFolder.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

// Puts the process-wide mode back after each test.
class SettingsFolder : public ::testing::Test {
 protected:
  void TearDown() override { SetUseUserSettingsFolder(true); }
};

TEST_F(SettingsFolder, PortableExactlyWhenTheSettingsFileLiesBesideTheExecutable) {
  testsupport::TempDir dir;
  const std::wstring exe = dir.File(L"Fenwix.exe");
  EXPECT_TRUE(UseUserSettingsFolderFor(exe));
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Fenwix.ini"), ""));  // even an empty one
  EXPECT_FALSE(UseUserSettingsFolderFor(exe));
  // A folder of that name is no settings file.
  testsupport::TempDir other;
  ASSERT_TRUE(CreateDir(other.File(L"Fenwix.ini")));
  EXPECT_TRUE(UseUserSettingsFolderFor(other.File(L"Fenwix.exe")));
}

TEST_F(SettingsFolder, FolderOfEachModeHasNoTrailingBackslashExceptADriveRoot) {
  struct TCase {
    bool User;
    const wchar_t* Exe;
    const wchar_t* AppData;
    const wchar_t* Expected;
  } cases[] = {
      {false, L"C:\\Tools\\Fenwix\\Fenwix.exe", L"C:\\Users\\u\\AppData\\Roaming", L"C:\\Tools\\Fenwix"},
      {false, L"C:\\Fenwix.exe", L"", L"C:\\"},
      {true, L"C:\\Tools\\Fenwix.exe", L"C:\\Users\\u\\AppData\\Roaming", L"C:\\Users\\u\\AppData\\Roaming\\Fenwix"},
      {true, L"C:\\Tools\\Fenwix.exe", L"C:\\Users\\u\\AppData\\Roaming\\", L"C:\\Users\\u\\AppData\\Roaming\\Fenwix"},
      {true, L"C:\\Tools\\Fenwix.exe", L"", L"\\Fenwix"},  // the system has no such folder
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Exe);
    EXPECT_EQ(SettingsFolderFor(c.User, c.Exe, c.AppData), c.Expected);
  }
  EXPECT_EQ(SettingsFolderFor(false, L"C:\\Fenwix.exe", L"") + L"\\Data\\Fenwix.kb", L"C:\\\\Data\\Fenwix.kb");
}

TEST_F(SettingsFolder, ProcessWideFolderFollowsTheDecision) {
  std::wstring appData;
  GetSpecialFolderPath(CSIDL_APPDATA, appData);
  ASSERT_FALSE(appData.empty());
  SetUseUserSettingsFolder(true);
  EXPECT_EQ(GetSettingsFolder(), appData + L"\\Fenwix");
  SetUseUserSettingsFolder(false);
  EXPECT_EQ(GetSettingsFolder(), ExtractFileDir(ExecutablePath()));
}

TEST_F(SettingsFolder, AFirstWriteOnAFreshMachineCreatesTheFolderWithItsParents) {
  testsupport::TempDir dir;
  const std::wstring file = dir.Path() + L"\\Roaming\\Fenwix\\Data\\Fenwix.kb";
  EXPECT_TRUE(EnsureSettingsFolderFor(file));
  EXPECT_TRUE(DirectoryExists(dir.Path() + L"\\Roaming\\Fenwix\\Data"));
  EXPECT_TRUE(EnsureSettingsFolderFor(file));  // and again when it is there
}

}  // namespace
