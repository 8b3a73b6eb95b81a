// Faults found in review of the runtime layer: each test fails without its fix.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/Thread.h"

namespace {

constexpr DWORD kDeadlockGuard = 60000;

// ---- A thread object being destroyed never runs the closures it queued for itself ----

struct TSelfQueueState {
  HANDLE Queued = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> Ran{0};
  ~TSelfQueueState() { CloseHandle(Queued); }
};

// Execute keeps its own reference to the state: the subclass's members are gone while the base
// destructor waits for the thread.
class TSelfQueueThread : public TThread {
 public:
  explicit TSelfQueueThread(std::shared_ptr<TSelfQueueState> State) : FState(std::move(State)) {}

 protected:
  void Execute() override {
    std::shared_ptr<TSelfQueueState> s = FState;
    Queue(this, [s] { ++s->Ran; });  // waits for the GUI thread when the destructor starts
    SetEvent(s->Queued);
    while (!GetTerminated()) Sleep(1);
    Queue(this, [s] { ++s->Ran; });  // queued while the destructor waits
    // Makes the waiting GUI thread run everything queued so far, in order.
    Synchronize([] {});
  }

 private:
  std::shared_ptr<TSelfQueueState> FState;
};

TEST(RuntimeReview, DestroyedThreadDropsTheClosuresItQueuedForItself) {
  Application->Initialize();
  TThread::CheckSynchronize();
  auto state = std::make_shared<TSelfQueueState>();
  auto* thread = new TSelfQueueThread(state);
  thread->Start();
  ASSERT_EQ(WaitForSingleObject(state->Queued, kDeadlockGuard), WAIT_OBJECT_0);
  delete thread;
  EXPECT_EQ(state->Ran.load(), 0);
  TThread::CheckSynchronize();
  EXPECT_EQ(state->Ran.load(), 0);
  // Other owners' closures still arrive once the thread is gone.
  TObject other;
  TThread::ForceQueue(&other, [state] { state->Ran += 10; });
  TThread::CheckSynchronize();
  EXPECT_EQ(state->Ran.load(), 10);
}

// ---- Components of one owner hear of each other's end when the owner frees them ----

class TWatcher : public TComponent {
 public:
  TWatcher(TComponent* AOwner, std::vector<std::wstring>& Log, std::wstring Tag)
      : TComponent(AOwner), FLog(Log), FTag(std::move(Tag)) {}
  ~TWatcher() override {
    if (FWatched) FLog.push_back(FTag + L" still points at a freed component");
  }
  TComponent* FWatched = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == TOperation::opRemove && AComponent == FWatched) {
      FWatched = nullptr;
      FLog.push_back(FTag + L" forgets");
    }
    TComponent::Notification(AComponent, Operation);
  }

 private:
  std::vector<std::wstring>& FLog;
  std::wstring FTag;
};

TEST(RuntimeReview, SiblingsAskingForFreeNotificationHearWhenTheOwnerFreesThem) {
  struct TCase {
    const char* Name;
    bool WatcherAsks;  // watcher->FreeNotification(watched), else the other way round
  };
  for (const TCase& c : {TCase{"watcher asks", true}, TCase{"watched asks", false}}) {
    SCOPED_TRACE(c.Name);
    std::vector<std::wstring> log;
    auto* owner = new TComponent(nullptr);
    auto* watcher = new TWatcher(owner, log, L"watcher");  // inserted first, freed last
    auto* watched = new TComponent(owner);
    watcher->FWatched = watched;
    if (c.WatcherAsks)
      watcher->FreeNotification(watched);
    else
      watched->FreeNotification(watcher);
    delete owner;
    EXPECT_EQ(log, std::vector<std::wstring>{L"watcher forgets"});
  }
}

}  // namespace
