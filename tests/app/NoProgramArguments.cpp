// The main windows these tests make are first windows of a program whose command line is the
// test runner's: as a first window takes its program's arguments as files to open, each would
// open "--gtest_brief=1" and the like as documents half a second after it is shown, in the middle
// of whatever a test was doing. They start as the program started with no arguments.
#include <gtest/gtest.h>

#include "app/SettingsFolder.h"

namespace {

class TNoProgramArguments : public ::testing::Environment {
 public:
  void SetUp() override { SetProgramArguments(std::vector<std::wstring>{}); }
  void TearDown() override { SetProgramArguments(std::nullopt); }
};

[[maybe_unused]] ::testing::Environment* const kNoProgramArguments =
    ::testing::AddGlobalTestEnvironment(new TNoProgramArguments);

}  // namespace
