#pragma once
// A time limit of its own for a part of a test that would hang rather than fail: two threads
// waiting for each other never return to the test, and the program's overall limit comes only
// minutes later. Past its limit the guard says what hung and ends the program with a failure.
#include <cstdio>
#include <string>
#include <thread>

#include "platform/Win.h"

namespace testsupport {

class THangGuard {
 public:
  THangGuard(std::string What, DWORD LimitMs)
      : FWhat(std::move(What)), FDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    FThread = std::thread([this, LimitMs] {
      if (WaitForSingleObject(FDone, LimitMs) != WAIT_TIMEOUT) return;
      std::fflush(stdout);
      std::fprintf(stderr, "\n[FAILED] %s: still not over after %lu ms (hung)\n", FWhat.c_str(),
                   static_cast<unsigned long>(LimitMs));
      std::fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 4);
    });
  }
  ~THangGuard() {
    SetEvent(FDone);
    FThread.join();
    CloseHandle(FDone);
  }
  THangGuard(const THangGuard&) = delete;
  THangGuard& operator=(const THangGuard&) = delete;

 private:
  std::string FWhat;
  HANDLE FDone;
  std::thread FThread;
};

}  // namespace testsupport
