// Shared entry of every test executable: pins the locale the tests assume, and makes a test that
// crashes or hangs end the program at once with the test's name, instead of leaving the runner to
// wait for its time limit with nothing said.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Win.h"

namespace {

// The test now running, kept where a crash handler and the watchdog can read it without locks.
char RunningTest[512] = "(between tests)";
std::atomic<long long> TestStartedAt{0};   // steady seconds, 0 while no test runs
std::atomic<long long> ProgramEndedAt{0};  // steady seconds once every test has run

long long Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

[[noreturn]] void EndNow(const char* What) {
  std::fflush(stdout);
  std::fprintf(stderr, "\n[test program] %s in %s\n", What, RunningTest);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  std::abort();
}

// Under Wine a crash would otherwise start its debugger, which can hang on a program with windows
// and threads; the run then waits for its time limit with the test's name never printed.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* Info) {
  char what[96];
  std::snprintf(what, sizeof what, "exception 0x%08lx at %p", Info->ExceptionRecord->ExceptionCode,
                Info->ExceptionRecord->ExceptionAddress);
  EndNow(what);
}

class TTracker : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& Info) override {
    std::snprintf(RunningTest, sizeof RunningTest, "%s.%s", Info.test_suite_name(), Info.name());
    TestStartedAt = Now();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    TestStartedAt = 0;
    std::snprintf(RunningTest, sizeof RunningTest, "(between tests)");
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { ProgramEndedAt = Now(); }
};

// One test past its limit, or a program that does not end after its last test (a thread or a
// window that will not let go), ends the program with a message naming where it stood.
void StartWatchdog() {
  long long testLimit = 300;
  if (const char* s = std::getenv("FENWIX_TEST_LIMIT")) testLimit = std::atoll(s) > 0 ? std::atoll(s) : testLimit;
  std::thread([testLimit] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const long long started = TestStartedAt, ended = ProgramEndedAt, now = Now();
      if (started != 0 && now - started > testLimit) EndNow("a test ran past its time limit");
      if (ended != 0 && now - ended > 60) EndNow("the program did not end after its tests");
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // Tests compare locale-dependent case and order; they expect US English with code page 1252.
  SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
  std::setlocale(LC_ALL, "C");
  SetUnhandledExceptionFilter(OnCrash);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TTracker);
  StartWatchdog();
  const int result = RUN_ALL_TESTS();
  // Every test has reported: the program ends with their result now. What outlives the tests (a
  // window or a worker a test left to the system, the test program's own globals) is the
  // system's to clean up; their teardown at exit, under a loaded Wine, has held a finished run
  // past the watchdog with every test passed.
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
