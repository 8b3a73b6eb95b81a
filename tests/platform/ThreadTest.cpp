// Threads and the hand-over of closures to the GUI thread (the test's main thread), and the locks.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/Exception.h"
#include "platform/SyncObjs.h"
#include "platform/Thread.h"

namespace {

// Long enough that only a deadlock reaches it; failing beats hanging the whole run.
constexpr DWORD kDeadlockGuard = 60000;

class TLambdaThread : public TThread {
 public:
  explicit TLambdaThread(std::function<void(TLambdaThread&)> Body) : FBody(std::move(Body)) {}
  ~TLambdaThread() override {
    if (FOnDestroy) FOnDestroy();
  }
  using TThread::SetReturnValue;
  std::function<void()> FOnDestroy;

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TLambdaThread&)> FBody;
};

// Pins the application's error reports to a list, so that nothing opens a modal box.
class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    TThread::CheckSynchronize();  // nothing left over from other tests
    Application->SetOnException(
        [this](TObject*, const std::exception& e) { FReports.push_back(ExceptionMessage(e)); });
  }
  void TearDown() override { Application->SetOnException(nullptr); }
  std::vector<std::wstring> FReports;
};

TEST_F(ThreadTest, SynchronizeWhileTheGuiThreadWaitsForTheWorkerDoesNotHang) {
  std::vector<std::string> order;
  DWORD ranOn = 0;
  TLambdaThread worker([&](TLambdaThread& self) {
    TThread::Queue(nullptr, [&] { order.push_back("queued"); });
    self.Synchronize([&] {
      ranOn = GetCurrentThreadId();
      order.push_back("synchronized");
    });
    self.SetReturnValue(7);
  });
  worker.Start();
  // The GUI thread waits without a message loop of its own; the wait must serve the calls.
  ASSERT_EQ(WaitForWithMessages(worker.GetHandle(), kDeadlockGuard), WAIT_OBJECT_0) << "deadlock";
  EXPECT_EQ(worker.WaitFor(), 7u);
  EXPECT_EQ(ranOn, TThread::MainThreadID());
  // Closures keep the order in which they were made.
  EXPECT_EQ(order, (std::vector<std::string>{"queued", "synchronized"}));
}

TEST_F(ThreadTest, ManySynchronousCallsAndWaitForFromTheGuiThread) {
  int sum = 0;
  TLambdaThread worker([&](TLambdaThread& self) {
    for (int i = 1; i <= 200; ++i) self.Synchronize([&sum, i] { sum += i; });
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(sum, 200 * 201 / 2);
}

TEST_F(ThreadTest, QueueDoesNotWaitForTheGuiThread) {
  bool ran = false;
  TLambdaThread worker([&](TLambdaThread&) { TThread::Queue(nullptr, [&] { ran = true; }); });
  worker.Start();
  // A plain wait serves nothing: the worker can only finish because Queue did not wait.
  ASSERT_EQ(WaitForSingleObject(worker.GetHandle(), kDeadlockGuard), WAIT_OBJECT_0) << "Queue waited";
  EXPECT_FALSE(ran);
  EXPECT_TRUE(TThread::CheckSynchronize());
  EXPECT_TRUE(ran);
  EXPECT_FALSE(TThread::CheckSynchronize());
}

TEST_F(ThreadTest, ClosureQueuedForADestroyedOwnerNeverRuns) {
  // An owner that removes its closures when it goes away, as editors and windows do.
  struct TOwner : TComponent {
    ~TOwner() override { TThread::RemoveQueuedEvents(this); }
  };
  auto* gone = new TOwner;
  auto* freedByAClosure = new TOwner;
  auto* kept = new TOwner;
  std::vector<std::string> ran;
  TLambdaThread worker([&](TLambdaThread&) {
    TThread::Queue(gone, [&] { ran.push_back("gone"); });
    TThread::Queue(kept, [&] {
      ran.push_back("kept, frees the next owner");
      delete freedByAClosure;
    });
    // Queued behind the closure that frees its owner: must be dropped although the GUI thread
    // is already working through the list.
    TThread::Queue(freedByAClosure, [&] { ran.push_back("freed by a closure"); });
    TThread::Queue(kept, [&] { ran.push_back("kept again"); });
  });
  worker.Start();
  ASSERT_EQ(WaitForSingleObject(worker.GetHandle(), kDeadlockGuard), WAIT_OBJECT_0);
  delete gone;
  TThread::CheckSynchronize();
  EXPECT_EQ(ran, (std::vector<std::string>{"kept, frees the next owner", "kept again"}));
  delete kept;
}

// A thread being destroyed never runs the closures it queued for itself.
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

TEST_F(ThreadTest, DestroyedThreadDropsTheClosuresItQueuedForItself) {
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

TEST_F(ThreadTest, QueueOnTheGuiThreadRunsAtOnceAndForceQueueLater) {
  bool now = false, later = false;
  TThread::Queue(nullptr, [&] { now = true; });
  EXPECT_TRUE(now);
  TThread::ForceQueue(nullptr, [&] { later = true; });
  EXPECT_FALSE(later);
  Application->ProcessMessages();  // the hidden window's wake-up runs it
  EXPECT_TRUE(later);
}

TEST_F(ThreadTest, ExceptionsStayOnTheirSide) {
  // From Execute: kept as the fatal exception, OnTerminate still fires on the GUI thread.
  DWORD terminateRanOn = 0;
  std::wstring synchronizeError;
  TLambdaThread worker([&](TLambdaThread& self) {
    try {
      self.Synchronize([] { throw EConvertError(L"'x' is not a valid integer value"); });
    } catch (const EConvertError& e) {
      synchronizeError = e.Message();  // a synchronous call's exception comes back to its worker
    }
    TThread::Queue(nullptr, [] { throw EInvalidOperation(L"queued failure"); });
    throw std::runtime_error("execute failed");
  });
  worker.SetOnTerminate([&](TObject* sender) {
    EXPECT_EQ(sender, &worker);
    terminateRanOn = GetCurrentThreadId();
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(synchronizeError, L"'x' is not a valid integer value");
  EXPECT_EQ(terminateRanOn, TThread::MainThreadID());
  EXPECT_TRUE(worker.GetFinished());
  ASSERT_TRUE(worker.GetFatalException());
  EXPECT_THROW(std::rethrow_exception(worker.GetFatalException()), std::runtime_error);
  // A queued closure's exception is reported on the GUI thread, not lost and not propagated.
  TThread::CheckSynchronize();
  EXPECT_EQ(FReports, std::vector<std::wstring>{L"queued failure"});
}

TEST_F(ThreadTest, FreeOnTerminateThreadFreesItselfAfterOnTerminate) {
  HANDLE destroyed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<std::string> steps;
  TEvent running;
  auto* worker = new TLambdaThread([&](TLambdaThread& self) {
    running.SetEvent();
    while (!self.GetTerminated()) Sleep(1);
    steps.push_back("execute ends");
  });
  worker->FOnDestroy = [&] { SetEvent(destroyed); };
  worker->SetFreeOnTerminate(true);
  worker->SetOnTerminate([&](TObject*) { steps.push_back("terminate"); });
  worker->Start();
  EXPECT_THROW(worker->WaitFor(), EThread);
  running.WaitFor();  // terminated before it runs, a thread skips Execute
  worker->Terminate();
  ASSERT_EQ(WaitForWithMessages(destroyed, kDeadlockGuard), WAIT_OBJECT_0);
  EXPECT_EQ(steps, (std::vector<std::string>{"execute ends", "terminate"}));
  CloseHandle(destroyed);
}

TEST_F(ThreadTest, ThreadLifecycleEdges) {
  bool executed = false;
  {
    TLambdaThread never([&](TLambdaThread&) { executed = true; });
    EXPECT_TRUE(never.GetSuspended());
    EXPECT_NE(never.GetThreadID(), 0u);
    EXPECT_THROW(never.WaitFor(), EThread);
  }  // freed without Start: ends without running Execute
  EXPECT_FALSE(executed);

  // Freeing a running thread asks it to terminate and waits for it.
  std::atomic<bool> sawTerminated{false};
  {
    TEvent started;
    TLambdaThread running([&](TLambdaThread& self) {
      started.SetEvent();
      while (!self.GetTerminated()) Sleep(1);
      sawTerminated = true;
    });
    running.Start();
    started.WaitFor();
    EXPECT_FALSE(running.GetSuspended());
    EXPECT_THROW(running.Start(), EThread);
  }
  EXPECT_TRUE(sawTerminated);
}

TEST(SyncObjs, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
  TCriticalSection cs;
  auto otherThreadCanEnter = [&] {
    bool entered = false;
    std::thread t([&] {
      entered = cs.TryEnter();
      if (entered) cs.Leave();
    });
    t.join();
    return entered;
  };
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // same thread, second level
  cs.Leave();
  EXPECT_FALSE(otherThreadCanEnter());
  cs.Leave();
  EXPECT_TRUE(otherThreadCanEnter());
  {
    TCriticalSectionGuard guard(cs);
    EXPECT_FALSE(otherThreadCanEnter());
  }
  EXPECT_TRUE(otherThreadCanEnter());
}

TEST(SyncObjs, MonitorIsRecursivePerThread) {
  TMonitor monitor;
  auto otherThreadCanEnter = [&](uint32_t timeout) {
    bool entered = false;
    std::thread t([&] {
      entered = monitor.TryEnter(timeout);
      if (entered) monitor.Exit();
    });
    t.join();
    return entered;
  };
  monitor.Enter();
  monitor.Enter();
  EXPECT_TRUE(monitor.TryEnter(0));
  EXPECT_TRUE(monitor.IsHeldByCurrentThread());
  EXPECT_FALSE(otherThreadCanEnter(0));
  EXPECT_FALSE(otherThreadCanEnter(20));  // gives up after its timeout
  monitor.Exit();
  monitor.Exit();
  EXPECT_FALSE(otherThreadCanEnter(0));  // one level still held
  monitor.Exit();
  EXPECT_FALSE(monitor.IsHeldByCurrentThread());
  EXPECT_TRUE(otherThreadCanEnter(0));
  EXPECT_THROW(monitor.Exit(), EMonitorLockException);

  // A waiting thread gets the monitor when the holder leaves its last level.
  monitor.Enter();
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    TMonitorGuard guard(monitor);
    got = true;
  });
  Sleep(10);
  EXPECT_FALSE(got);
  monitor.Exit();
  waiter.join();
  EXPECT_TRUE(got);
}

TEST(SyncObjs, ManualResetEventReleasesEveryWaiterUntilReset) {
  TEvent event(true, false);
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  event.SetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
}

}  // namespace
