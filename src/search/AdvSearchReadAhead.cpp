// Walking and reading the files of a folder run on threads of their own, handed out in order.
#include "search/AdvSearchReadAhead.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/Thread.h"
#include "platform/Win.h"
#include "search/AdvSearchText.h"

namespace advsearch {

namespace {

constexpr size_t kMaxFilesAhead = 512;        // files read and not yet handed out
constexpr size_t kMaxListedAhead = 1u << 16;  // files listed and not yet handed out

// Holds the lock for a scope; Wait sleeps on the condition until Ready() holds.
class TLocked {
 public:
  TLocked(SRWLOCK& Lock, CONDITION_VARIABLE& Changed) : FLock(Lock), FChanged(Changed) {
    AcquireSRWLockExclusive(&FLock);
  }
  ~TLocked() {
    if (FHeld) ReleaseSRWLockExclusive(&FLock);
  }
  TLocked(const TLocked&) = delete;
  TLocked& operator=(const TLocked&) = delete;
  template <typename TReady>
  void Wait(TReady Ready) {
    while (!Ready()) SleepConditionVariableSRW(&FChanged, &FLock, INFINITE, 0);
  }
  void Unlock() {
    ReleaseSRWLockExclusive(&FLock);
    FHeld = false;
  }
  void Lock() {
    AcquireSRWLockExclusive(&FLock);
    FHeld = true;
  }

 private:
  SRWLOCK& FLock;
  CONDITION_VARIABLE& FChanged;
  bool FHeld = true;
};

class TRunThread : public TThread {
 public:
  explicit TRunThread(std::function<void()> Body) : FBody(std::move(Body)) {}
  ~TRunThread() override {
    if (!GetSuspended() && !GetFinished()) WaitFor();
  }

 protected:
  void Execute() override {
    // Reading is waiting for the system: it yields to the window's thread, which keeps the
    // keys and the painting prompt while a run goes.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    FBody();
  }

 private:
  std::function<void()> FBody;
};

}  // namespace

TFolderReadAhead::TFolderReadAhead(std::vector<std::wstring> Folders, std::wstring FileTypes, bool bSubFolders,
                                   int Readers, int64_t MaxBytesAhead)
    : FFolders(std::move(Folders)),
      FFileTypes(std::move(FileTypes)),
      FSubFolders(bSubFolders),
      FMaxBytesAhead(MaxBytesAhead) {
  try {
    FThreads.push_back(std::make_unique<TRunThread>([this] { WalkAll(); }));
    for (int i = 0; i < std::max(Readers, 1); ++i)
      FThreads.push_back(std::make_unique<TRunThread>([this] { ReadAll(); }));
    for (auto& t : FThreads) t->Start();
  } catch (...) {
    {
      TLocked g(FLock, FChanged);
      FStopping = true;
    }
    WakeAllConditionVariable(&FChanged);
    FThreads.clear();
    throw;
  }
}

TFolderReadAhead::~TFolderReadAhead() {
  {
    TLocked g(FLock, FChanged);
    FStopping = true;
  }
  WakeAllConditionVariable(&FChanged);
  // Each waits for its thread.
  FThreads.clear();
}

void TFolderReadAhead::WalkAll() {
  auto stopping = [this] {
    TLocked g(FLock, FChanged);
    return FStopping;
  };
  try {
    for (const std::wstring& folder : FFolders) {
      if (stopping()) break;
      WalkFolderFiles(
          folder, FFileTypes, FSubFolders,
          [this](TListedFile&& File) {
            TLocked g(FLock, FChanged);
            g.Wait([this] { return FStopping || FSlots.size() < kMaxListedAhead; });
            if (FStopping) return;
            TSlot slot;
            slot.Path = std::move(File.Path);
            slot.Size = File.Size;
            FSlots.push_back(std::move(slot));
            g.Unlock();
            WakeAllConditionVariable(&FChanged);
          },
          stopping);
    }
  } catch (...) {
    // A walk that fails (out of memory) ends the listing; the files listed so far are searched.
  }
  {
    TLocked g(FLock, FChanged);
    FListed = true;
  }
  WakeAllConditionVariable(&FChanged);
}

void TFolderReadAhead::ReadAll() {
  TLocked g(FLock, FChanged);
  for (;;) {
    g.Wait([this] {
      if (FStopping) return true;
      if (FFirstUnclaimed >= FSlots.size()) return FListed;
      if (FFirstUnclaimed == 0) return true;  // the next file to hand out always goes
      return FFirstUnclaimed < kMaxFilesAhead && FAheadBytes < FMaxBytesAhead;
    });
    if (FStopping || FFirstUnclaimed >= FSlots.size()) return;
    // Deque elements stay where they are while others are added or taken at the ends, and a
    // slot leaves only once it is done.
    TSlot& slot = FSlots[FFirstUnclaimed++];
    slot.Claimed = true;
    FAheadBytes += std::max<int64_t>(slot.Size, 0);
    std::string bytes;
    if (!FSpare.empty()) {
      bytes = std::move(FSpare.back());
      FSpare.pop_back();
    }
    const std::wstring path = slot.Path;
    const int64_t size = slot.Size;
    g.Unlock();
    bool read = false;
    try {
      read = ReadFileBytes(path, size, bytes);
    } catch (...) {
      // Out of memory for this file: it counts as unreadable.
      bytes.clear();
      bytes.shrink_to_fit();
    }
    g.Lock();
    slot.Bytes = std::move(bytes);
    slot.Read = read;
    slot.Done = true;
    WakeAllConditionVariable(&FChanged);
  }
}

bool TFolderReadAhead::Next(TFile& File) {
  TLocked g(FLock, FChanged);
  if (!File.Bytes.empty() || File.Bytes.capacity() > 0) {
    // A buffer of reasonable size goes back for reuse; a huge one is let go.
    if (File.Bytes.capacity() <= (4u << 20) && FSpare.size() < 8) FSpare.push_back(std::move(File.Bytes));
    File.Bytes = std::string();
  }
  g.Wait([this] { return FStopping || (!FSlots.empty() && FSlots.front().Done) || (FListed && FSlots.empty()); });
  if (FStopping || FSlots.empty()) return false;
  TSlot& slot = FSlots.front();
  File.Path = std::move(slot.Path);
  File.Bytes = std::move(slot.Bytes);
  File.Read = slot.Read;
  FAheadBytes -= std::max<int64_t>(slot.Size, 0);
  FSlots.pop_front();
  --FFirstUnclaimed;
  g.Unlock();
  WakeAllConditionVariable(&FChanged);
  return true;
}

}  // namespace advsearch
