/*
 * Gathers bytes into a block on the caller's thread and lets a second thread write the full blocks
 * to the target. Write and Hand feed a bounded queue, Run drains it and gives the emptied buffers
 * back, and Finish waits until the rest is written and flushed. FLock guards the queue, the spare
 * blocks and the state flags, while the block being filled belongs to the caller alone. Finish
 * comes last, since the writing thread ends with it.
 */
#include "memo/store/SaveWriteBehind.h"

#include <chrono>

#include "platform/Exception.h"
#include "platform/SysUtils.h"

TWriteBehindStream::TWriteBehindStream(TStream& Target, uint64_t WaitMs)
    : FTarget(Target), FWaitMs(WaitMs), FThread([this] { Run(); }) {
  FBlock.reserve(kBlock);
}

TWriteBehindStream::~TWriteBehindStream() {
  {
    // FStop wins over queued blocks in Run, so a stream destroyed without Finish drops what was
    // still waiting.
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  FThread.join();
}

int64_t TWriteBehindStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  if (Failed()) return 0;
  const auto* p = static_cast<const char*>(Buffer);
  for (int64_t left = Count; left > 0;) {
    if (FBlock.capacity() < kBlock) FBlock.reserve(kBlock);
    // The inner min keeps the subtraction from wrapping when an encoder has filled the block past
    // kBlock: n is then 0 and the block is handed over first. With 3 MiB gathered, a write of 6
    // MiB takes 1, hands over, takes 4, hands over, and leaves 1.
    const size_t n = std::min<size_t>(static_cast<size_t>(left), kBlock - std::min(kBlock, FBlock.size()));
    FBlock.append(p, n);
    p += n;
    left -= static_cast<int64_t>(n);
    if (FBlock.size() >= kBlock && !Hand()) return 0;
  }
  return Count;
}

void TWriteBehindStream::Finish() {
  if (!FBlock.empty() && !Hand()) Raise();
  {
    std::lock_guard<std::mutex> lock(FLock);
    FEnd = true;
  }
  FChanged.notify_all();
  WaitFor([this] { return FDone; });
  if (FFailed) Raise();
}

bool TWriteBehindStream::Failed() {
  std::lock_guard<std::mutex> lock(FLock);
  return FFailed;
}

void TWriteBehindStream::Raise() {
  // An exception from the target goes on unchanged; a failed flush is told by its system code, and
  // a short write, which leaves neither, gets the general message.
  if (FError) std::rethrow_exception(FError);
  throw EWriteError(FFlushError ? L"Cannot write the file to the disk. " + SysErrorMessage(FFlushError)
                                : std::wstring(L"Stream write error"));
}

template <typename F>
void TWriteBehindStream::WaitFor(F Ready) {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FChanged.wait_for(lock, std::chrono::milliseconds(FWaitMs), Ready)) {
    if (!FOnWait) continue;
    // The callback runs unlocked, so the writer can take blocks and report its state meanwhile.
    lock.unlock();
    FOnWait();
    lock.lock();
  }
}

bool TWriteBehindStream::Hand() {
  WaitFor([this] { return FQueue.size() < kAhead || FFailed; });
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Asked again because the wait also ends on a failure, and one may come between the two locks.
    if (FFailed) return false;
    FHanded += static_cast<int64_t>(FBlock.size());
    FQueue.push_back(std::move(FBlock));
    if (!FSpare.empty()) {
      FBlock = std::move(FSpare.back());
      FSpare.pop_back();
    }
  }
  // A spare block still has the size of its last fill; only its room is wanted.
  FBlock.clear();
  if (FBlock.capacity() < kBlock) FBlock.reserve(kBlock);
  FChanged.notify_all();
  return true;
}

void TWriteBehindStream::Run() {
  auto* file = dynamic_cast<THandleStream*>(&FTarget);
  size_t written = 0, flushedAt = 0;
  for (;;) {
    TByteBlock block;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FChanged.wait(lock, [this] { return FStop || FEnd || !FQueue.empty(); });
      if (FStop) return;
      if (FQueue.empty()) break;  // the end: everything is written
      block = std::move(FQueue.front());
      FQueue.pop_front();
    }
    bool ok = true;
    try {
      for (size_t at = 0; ok && at < block.size();) {
        // A block grown by a long line goes out in pieces: 10 MiB as 4, 4 and 2.
        const auto n = static_cast<int64_t>(std::min(kBlock, block.size() - at));
        ok = FTarget.Write(block.data() + at, n) == n;
        at += static_cast<size_t>(n);
      }
    } catch (...) {
      ok = false;
      std::lock_guard<std::mutex> lock(FLock);
      FError = std::current_exception();
    }
    written += block.size();
    bool idle = false;
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (!ok) {
        FFailed = FDone = true;
        FQueue.clear();
        FChanged.notify_all();
        return;
      }
      // A block far beyond the usual size (one long line) is not kept.
      if (block.capacity() <= 2 * kBlock) FSpare.push_back(std::move(block));
      idle = FQueue.empty() && !FEnd;
      FChanged.notify_all();
    }
    // While the encoder makes the next block, the disk starts on what has been written, so
    // that the flush at the end finds little left to do. A failure is the save's (the system
    // may report it to one flush only).
    if (file && idle && written - flushedAt >= kFlushEvery) {
      flushedAt = written;
      if (!FlushFileBuffers(file->GetHandle())) {
        const DWORD error = GetLastError();
        std::lock_guard<std::mutex> lock(FLock);
        // Raise knows a failed flush by a nonzero code, so a zero is replaced.
        FFlushError = error ? error : ERROR_WRITE_FAULT;
        FFailed = FDone = true;
        FQueue.clear();
        FChanged.notify_all();
        return;
      }
    }
  }
  // The data reaches the disk before the file takes the original's name.
  DWORD flushError = 0;
  if (file && !FlushFileBuffers(file->GetHandle())) flushError = GetLastError();
  std::lock_guard<std::mutex> lock(FLock);
  FFlushError = flushError;
  FFailed = flushError != 0;
  FDone = true;
  FChanged.notify_all();
}
