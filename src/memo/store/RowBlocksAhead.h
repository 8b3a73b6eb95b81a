#pragma once
// Fresh memory for a large load, made ready beside it. Most of the time a load of a large file
// takes goes into the system's giving of fresh pages (a fault per page, zeroed), not into the
// parsing: the rows' texts are written once into memory no one touched before. While the load
// runs, a helper thread takes the pool's next chunks from the heap and touches every page of
// them, so that those faults run on another processor beside the parser.
//
// The pool asks for a prepared chunk whenever it needs a new one (TBlockMemory::SetAhead) and
// takes one from the heap itself when none is ready: it never waits for the helper. The helper
// keeps at most kAhead chunks ready and prepares no more bytes than the load expects to store,
// so that it never holds more than a few megabytes the store may not use. Stop (and the
// destructor, also when the load fails or is cancelled) detaches from the pool, ends the helper
// and waits for it, and gives back every chunk the pool did not take.
//
// Threads: the object is made, stopped and freed on the loading thread, which is the one that
// cuts from the pool; the ready chunks pass between the two threads under a lock. Only the
// helper writes to a chunk until the pool has taken it, and the helper never touches it again.
#include <array>
#include <cstddef>
#include <memory>

#include "platform/Win.h"

class TBlockMemory;
class TThread;

class TFillAhead {
 public:
  // Chunks kept ready at most.
  static constexpr size_t kAhead = 4;
  // A load expecting fewer bytes does not start a helper: a thread's start would outweigh the
  // faults it could take over.
  static constexpr size_t kLeast = size_t(8) << 20;

  // Attaches to Memory and starts the helper when ExpectedBytes is worth it. A helper that cannot
  // start leaves the pool to take every chunk itself.
  TFillAhead(TBlockMemory& Memory, size_t ExpectedBytes);
  ~TFillAhead();
  TFillAhead(const TFillAhead&) = delete;
  TFillAhead& operator=(const TFillAhead&) = delete;

  // Detaches from the pool, ends the helper and gives back the chunks not taken (nothing the
  // second time).
  void Stop();
  // A prepared chunk of TBlockMemory::kChunkSize bytes, now the caller's; null when none is
  // ready. Called by the pool.
  void* Take();

  // Whether a helper thread runs now.
  bool Running() const { return FThread != nullptr; }
  // Chunks the helper prepared, and those the pool took (for tests and measurements; Made is
  // exact once stopped).
  size_t Made() const { return FMade; }
  size_t Taken() const { return FTaken; }
  // Bytes of prepared chunks that no pool has taken, over every fill in the process: zero
  // whenever no fill runs.
  static size_t HeldBytes();

 private:
  // The helper's loop: prepares chunks until stopped, FBudget is spent or the heap has no more.
  void Prepare();

  TBlockMemory& FMemory;
  std::unique_ptr<TThread> FThread;
  SRWLOCK FLock = SRWLOCK_INIT;
  CONDITION_VARIABLE FChanged = CONDITION_VARIABLE_INIT;
  // The ready chunks in the order they were made, oldest at FFirst; under FLock.
  std::array<void*, kAhead> FReady{};
  size_t FFirst = 0, FCount = 0;
  bool FStop = false;  // under FLock
  size_t FBudget = 0;  // bytes the helper may still prepare (its own)
  size_t FMade = 0;    // under FLock
  size_t FTaken = 0;
};
