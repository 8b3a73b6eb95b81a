#pragma once
// The writing of a file save, behind its encoding: the encoder fills a block of bytes in place
// (TByteBlock), hands it over whole once it is full, and goes on in a block a thread of its own
// has written already, while that thread writes the blocks handed over to the file and, at the
// end, flushes it to the disk. The blocks are reused from the first to the last, so a save
// touches no fresh memory beyond its first few blocks (fresh memory costs a page fault a page,
// which under Wine took more than the writing itself), and no byte is copied between the
// encoder and the disk.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Streams.h"
#include "platform/Win.h"

// Bytes gathered for the disk: a buffer that grows without clearing the room it gives, as the
// encoder writes every byte of it at once.
class TByteBlock {
 public:
  TByteBlock() = default;
  TByteBlock(TByteBlock&& B) noexcept { *this = std::move(B); }
  TByteBlock& operator=(TByteBlock&& B) noexcept {
    FData = std::move(B.FData);
    FSize = B.FSize;
    FCap = B.FCap;
    B.FSize = B.FCap = 0;
    return *this;
  }

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  size_t capacity() const { return FCap; }
  const char* data() const { return FData.get(); }
  char* data() { return FData.get(); }
  void clear() { FSize = 0; }
  void reserve(size_t Cap) {
    if (Cap > FCap) Regrow(Cap);
  }
  // N more bytes at the end, for the caller to write; the place of the first.
  char* Extend(size_t N) {
    if (FCap - FSize < N) Regrow(std::max(FSize + N, FCap + FCap / 2));
    char* p = FData.get() + FSize;
    FSize += N;
    return p;
  }
  // The bytes from Size on dropped (what Extend gave and was not used).
  void resize_down(size_t Size) { FSize = Size; }
  void append(const char* P, size_t N) {
    if (N) std::memcpy(Extend(N), P, N);
  }

 private:
  void Regrow(size_t Cap) {
    std::unique_ptr<char[]> p(new char[Cap]);
    if (FSize) std::memcpy(p.get(), FData.get(), FSize);
    FData = std::move(p);
    FCap = Cap;
  }
  std::unique_ptr<char[]> FData;
  size_t FSize = 0, FCap = 0;
};

// At most kAhead full blocks wait for the writer, so the memory a save takes stays a few blocks
// whatever the document's size. The thread touches nothing but the blocks and the target stream;
// whoever waits for it (a full queue, the end) is called back every few hundredths of a second
// through OnWait, for the window to paint meanwhile.
class TWriteBehindStream : public TStream {
 public:
  // The bytes of one write to the target at most, and a block's fill: the encoder hands a
  // block over once it holds kFill, so that a block of short rows goes in one write.
  static constexpr size_t kBlock = size_t(4) << 20;
  static constexpr size_t kFill = kBlock - (size_t(64) << 10);

  TWriteBehindStream(TStream& Target, uint64_t WaitMs);
  ~TWriteBehindStream() override;
  TWriteBehindStream(const TWriteBehindStream&) = delete;
  TWriteBehindStream& operator=(const TWriteBehindStream&) = delete;

  void SetOnWait(std::function<void()> Value) { FOnWait = std::move(Value); }

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    return Offset == 0 && Origin != soBeginning ? GetSize() : -1;
  }
  int64_t GetSize() override { return FHanded + static_cast<int64_t>(FBlock.size()); }

  // The block being filled, for an encoder that writes its bytes in place; Pass afterwards.
  TByteBlock& Filling() { return FBlock; }
  // Hands the block being filled over once it holds kFill bytes; raises what the writing met.
  void Pass() {
    if (FBlock.size() >= kFill && !Hand()) Raise();
  }
  // Every byte handed over written and flushed to the disk; raises what the writing met.
  void Finish();

 private:
  static constexpr size_t kAhead = 2;
  // Bytes written between two flushes while the encoder is still at work.
  static constexpr size_t kFlushEvery = size_t(32) << 20;

  bool Failed();
  [[noreturn]] void Raise();
  template <typename F>
  void WaitFor(F Ready);
  // The full block goes to the queue (after a wait for room), the block being filled becomes
  // one the writer is done with; false once writing failed.
  bool Hand();
  void Run();

  TStream& FTarget;
  const uint64_t FWaitMs;
  std::function<void()> FOnWait;
  TByteBlock FBlock;  // being filled
  int64_t FHanded = 0;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TByteBlock> FQueue;
  std::vector<TByteBlock> FSpare;  // written, for the encoder to fill again
  bool FEnd = false, FStop = false, FFailed = false, FDone = false;
  std::exception_ptr FError;
  DWORD FFlushError = 0;
  std::thread FThread;  // last: it starts once the fields above are made
};
