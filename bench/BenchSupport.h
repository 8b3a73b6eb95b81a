#pragma once
// What every benchmark measures with: elapsed time and the process's memory.
#include <algorithm>
#include <chrono>

#include "platform/Win.h"
// After windows.h.
#include <psapi.h>

namespace bench {

struct TMemory {
  SIZE_T Committed = 0;  // private bytes committed now
  SIZE_T Peak = 0;       // the most the process has held so far
};

// Wine fills the page-file figure and the peak working set; Windows fills all of them.
inline TMemory Memory() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof(pmc);
  K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
  const SIZE_T committed = pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
  return {committed, std::max({pmc.PeakPagefileUsage, pmc.PeakWorkingSetSize, committed})};
}

inline double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace bench
