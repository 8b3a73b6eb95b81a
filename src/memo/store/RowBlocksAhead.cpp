// Chunks of fresh memory touched on a helper thread while a large load fills the pool.
#include "memo/store/RowBlocksAhead.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "memo/store/RowBlocks.h"
#include "platform/Thread.h"

namespace {

// Prepared chunks no pool has taken yet, over every fill in the process.
std::atomic<size_t> GHeld{0};

}  // namespace

TFillAhead::TFillAhead(TBlockMemory& Memory, size_t ExpectedBytes) : FMemory(Memory), FBudget(ExpectedBytes) {
  if (ExpectedBytes < kLeast) return;
  try {
    FThread = std::make_unique<TClosureThread>([this] { Prepare(); });
    FThread->Start();
  } catch (...) {
    // No helper: the load goes on, taking its chunks from the heap as it always could.
    FThread.reset();
    return;
  }
  FMemory.SetAhead(this);
}

TFillAhead::~TFillAhead() {
  Stop();
}

void TFillAhead::Stop() {
  FMemory.SetAhead(nullptr);
  if (!FThread) return;
  {
    TExclusiveLock guard(FLock);
    FStop = true;
  }
  WakeAllConditionVariable(&FChanged);
  // The helper never waits for this thread, so a plain wait ends; the thread object's own wait
  // would serve other threads' calls to the window thread in the middle of a load.
  WaitForSingleObject(FThread->GetHandle(), INFINITE);
  FThread.reset();
  for (; FCount > 0; --FCount) {
    std::free(FReady[FFirst]);
    GHeld -= TBlockMemory::kChunkSize;
    FFirst = (FFirst + 1) % kAhead;
  }
}

void* TFillAhead::Take() {
  void* chunk = nullptr;
  {
    TExclusiveLock guard(FLock);
    if (FCount == 0) return nullptr;
    chunk = FReady[FFirst];
    FFirst = (FFirst + 1) % kAhead;
    --FCount;
  }
  WakeAllConditionVariable(&FChanged);
  GHeld -= TBlockMemory::kChunkSize;
  ++FTaken;
  return chunk;
}

size_t TFillAhead::HeldBytes() {
  return GHeld.load();
}

void TFillAhead::Prepare() {
  const size_t page = SystemPageSize();
  while (FBudget >= TBlockMemory::kChunkSize / 2) {
    {
      TExclusiveLock guard(FLock);
      while (!FStop && FCount == kAhead) SleepConditionVariableSRW(&FChanged, &FLock, INFINITE, 0);
      if (FStop) return;
    }
    char* chunk = static_cast<char*>(std::malloc(TBlockMemory::kChunkSize));
    if (!chunk) return;  // the heap has no more: the pool's own request will say so
    // One write a page makes the system give it; what is written does not matter, the pool
    // writes every byte it hands out before anyone reads it.
    for (size_t at = 0; at < TBlockMemory::kChunkSize; at += page) static_cast<volatile char*>(chunk)[at] = 0;
    GHeld += TBlockMemory::kChunkSize;
    TExclusiveLock guard(FLock);
    if (FStop) {
      std::free(chunk);
      GHeld -= TBlockMemory::kChunkSize;
      return;
    }
    FReady[(FFirst + FCount) % kAhead] = chunk;
    ++FCount;
    ++FMade;
    FBudget -= std::min(FBudget, TBlockMemory::kChunkSize);
  }
}
