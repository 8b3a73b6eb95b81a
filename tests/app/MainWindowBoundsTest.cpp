// The main window's bounds: computed from the settings, stored at the close, and restored at
// the next start of the real program.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "FenwixProcess.h"
#include "app/SettingsFolder.h"
#include "platform/SysUtils.h"
#include "app/MainForm.h"
#include "common/MemIni.h"

namespace {

TEST(MainWindowBounds, LoadedFromTheSettingsAndKeptOnTheVirtualScreen) {
  const RECT screen{0, 0, 1600, 1200};
  struct TCase {
    const char* Settings;
    int Dpi;
    RECT Expected;
  } cases[] = {
      {"", 96, {20, 20, 20 + 1200, 20 + 900}},  // first start: three quarters of the screen
      {"[Window]\r\nLeft=100\r\nTop=50\r\nWidth=800\r\nHeight=600\r\n", 96, {100, 50, 900, 650}},
      {"[Window]\r\nLeft=100\r\nTop=50\r\nWidth=800\r\nHeight=600\r\n", 144, {100, 50, 1300, 950}},
      {"[Window]\r\nLeft=1501\r\nTop=1101\r\nWidth=800\r\nHeight=600\r\n", 96, {0, 0, 800, 600}},  // near the far edge
      {"[Window]\r\nLeft=1500\r\nTop=-5\r\nWidth=800\r\nHeight=600\r\n", 96, {1500, 0, 2300, 600}},
      {"[Window]\r\nLeft=x\r\nTop=\r\nWidth=wide\r\nHeight=600\r\n", 96, {20, 20, 1220, 620}},  // damaged values
      {"[Window]\r\nWidth=333\r\n", 120, {20, 20, 20 + 416, 20 + 1125}},  // 416.25 and 1125
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Settings);
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"Fenwix.ini"), c.Settings));
    TMemIniFileW ini(dir.File(L"Fenwix.ini"));
    const RECT r = LoadWindowBounds(ini, screen, c.Dpi);
    EXPECT_EQ(r.left, c.Expected.left);
    EXPECT_EQ(r.top, c.Expected.top);
    EXPECT_EQ(r.right, c.Expected.right);
    EXPECT_EQ(r.bottom, c.Expected.bottom);
  }
}

TEST(MainWindowBounds, StoredSizesAreNinetySixDotsPerInch) {
  TMemIniFileW ini(L"");
  StoreWindowBounds(ini, RECT{-8, 30, -8 + 1500, 30 + 901}, 144);
  EXPECT_EQ(ini.ReadString(L"Window", L"Left", L""), L"-8");
  EXPECT_EQ(ini.ReadString(L"Window", L"Top", L""), L"30");
  EXPECT_EQ(ini.ReadString(L"Window", L"Width", L""), L"1000");
  EXPECT_EQ(ini.ReadString(L"Window", L"Height", L""), L"601");  // 600.67
}

RECT NormalBounds(HWND Wnd) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  GetWindowPlacement(Wnd, &wp);
  return wp.rcNormalPosition;
}

// Moves the window of a fresh start, closes it, and checks the bounds at the next start.
void ExpectBoundsSurviveARestart(const std::wstring& Exe, const std::wstring& SettingsFile) {
  {
    fenwixtest::TFenwixProcess run;
    ASSERT_TRUE(run.Start(Exe));
    HWND window = run.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 110, 120, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(run.CloseAndWait(window), 0);
  }
  const std::string settings = testsupport::ReadBytes(SettingsFile);
  EXPECT_EQ(settings.rfind("\xFF\xFE", 0), 0u) << "the settings file is UTF-16 with its mark";
  EXPECT_NE(settings.find(testsupport::Utf16LE(L"Left=110\r\n")), std::string::npos);
  EXPECT_NE(settings.find(testsupport::Utf16LE(L"Width=640\r\n")), std::string::npos);
  EXPECT_NE(testsupport::ReadBytes(ExtractFilePath(SettingsFile) + L"Data\\Fenwix.kb"), "<missing>");
  fenwixtest::TFenwixProcess run;
  ASSERT_TRUE(run.Start(Exe));
  HWND window = run.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  RECT again = NormalBounds(window);
  EXPECT_EQ(again.left, 110);
  EXPECT_EQ(again.top, 120);
  EXPECT_EQ(again.right - again.left, 640);
  EXPECT_EQ(again.bottom - again.top, 480);
  EXPECT_EQ(run.CloseAndWait(window), 0);
}

TEST(MainWindowBounds, SurviveARestartOfAPortableInstallation) {
  testsupport::TempDir dir;
  const std::wstring exe = fenwixtest::PortableCopy(dir);
  ASSERT_FALSE(exe.empty());
  {
    // No settings yet: the default place.
    fenwixtest::TFenwixProcess run;
    ASSERT_TRUE(run.Start(exe));
    HWND window = run.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(NormalBounds(window).left, 20);
    EXPECT_EQ(NormalBounds(window).top, 20);
    EXPECT_EQ(run.CloseAndWait(window), 0);
  }
  ExpectBoundsSurviveARestart(exe, dir.File(L"Fenwix.ini"));
}

TEST(MainWindowBounds, SurviveARestartOfTheBuiltProgramWithItsSettingsInTheUsersFolder) {
  // The build output has no settings file beside the program: it keeps its settings in the
  // application-data folder of the build's Wine prefix, which the start script uses too; what
  // stood there before the test stands there again after it.
  std::wstring appData;
  GetSpecialFolderPath(CSIDL_APPDATA, appData);
  ASSERT_FALSE(appData.empty());
  const std::wstring file = appData + L"\\Fenwix\\Fenwix.ini";
  const std::string before = testsupport::ReadBytes(file);
  ExpectBoundsSurviveARestart(fenwixtest::BuiltExe(), file);
  if (before == "<missing>")
    DeleteFileW(file.c_str());
  else
    testsupport::WriteBytes(file, before);
}

}  // namespace
