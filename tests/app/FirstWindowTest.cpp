// The real program: started as its own process, it shows its main window captioned "Fenwix"
// and ends with exit code 0 when that window is closed.
#include <gtest/gtest.h>

#include "FenwixProcess.h"

namespace {

TEST(FirstWindow, ShowsTheMainWindowAndExitsWithZeroWhenItIsClosed) {
  const std::wstring exe = fenwixtest::BuiltExe();
  ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "missing Fenwix.exe";
  fenwixtest::TFenwixProcess run;
  ASSERT_TRUE(run.Start(exe));
  HWND window = run.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "no visible window of class TMainForm captioned \"Fenwix\"";
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_GT(client.right - client.left, 0);
  EXPECT_GT(client.bottom - client.top, 0);
  EXPECT_EQ(run.CloseAndWait(window), 0) << "Fenwix did not end with exit code 0";
}

}  // namespace
