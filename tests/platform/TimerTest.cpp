// Timers fire on the GUI thread; what is checked is the order of firings against reference
// timers started at the same moment, never a measured time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/Exception.h"
#include "platform/Timer.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->SetOnException(
        [this](TObject*, const std::exception& e) { FReports.push_back(ExceptionMessage(e)); });
  }
  void TearDown() override { Application->SetOnException(nullptr); }

  TTimer* MakeTimer(uint32_t Interval, bool Enabled, TNotifyEvent OnTimer) {
    auto* t = new TTimer(&FOwner);
    t->SetEnabled(Enabled);
    t->SetInterval(Interval);
    t->SetOnTimer(std::move(OnTimer));
    return t;
  }

  // Serves the GUI thread's messages until Done; a guard timer ends a run that would hang.
  void PumpUntil(const std::function<bool()>& Done) {
    bool expired = false;
    TTimer guard;
    guard.SetInterval(60000);
    guard.SetOnTimer([&](TObject*) { expired = true; });
    MSG msg;
    while (!Done() && !expired && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    ASSERT_FALSE(expired) << "the awaited timers never fired";
  }

  TComponent FOwner;  // frees every timer of a test
  std::vector<std::wstring> FReports;
};

TEST_F(TimerTest, RestartedBeforeItFiresFiresOnceAndLate) {
  // X (600 ms) is restarted at 300 ms: due at 900 ms instead of 600. R2 fires in between
  // (750 ms) and R3 before X's second firing (1350 ms against 1500 ms).
  std::vector<std::string> events;
  TTimer* x = MakeTimer(600, true, [&](TObject*) { events.push_back("X"); });
  MakeTimer(300, true, [&](TObject* sender) {
    static_cast<TTimer*>(sender)->SetEnabled(false);
    events.push_back("R1");
    x->SetEnabled(false);
    x->SetEnabled(true);
    MakeTimer(450, true, [&](TObject* s) {
      static_cast<TTimer*>(s)->SetEnabled(false);
      events.push_back("R2");
    });
    MakeTimer(1050, true, [&](TObject* s) {
      static_cast<TTimer*>(s)->SetEnabled(false);
      events.push_back("R3");
    });
  });
  PumpUntil([&] { return !events.empty() && events.back() == "R3"; });
  EXPECT_EQ(events, (std::vector<std::string>{"R1", "R2", "X", "R3"}));
}

TEST_F(TimerTest, NewIntervalRestartsTheCountdown) {
  std::vector<std::string> events;
  TTimer* x = MakeTimer(600, true, [&](TObject* s) {
    static_cast<TTimer*>(s)->SetEnabled(false);
    events.push_back("X");
  });
  MakeTimer(300, true, [&](TObject* s) {
    static_cast<TTimer*>(s)->SetEnabled(false);
    events.push_back("R1");
    x->SetInterval(500);  // due 500 ms from now, not at the old 600 ms
    MakeTimer(400, true, [&](TObject* s2) {
      static_cast<TTimer*>(s2)->SetEnabled(false);
      events.push_back("R2");
    });
  });
  PumpUntil([&] { return events.size() == 3; });
  EXPECT_EQ(events, (std::vector<std::string>{"R1", "R2", "X"}));
}

TEST_F(TimerTest, HandlersMayStopOrFreeTheirTimerAndTheirExceptionsAreReported) {
  int stopped = 0, freed = 0, disabled = 0, failing = 0;
  bool done = false;
  MakeTimer(50, true, [&](TObject* s) {
    ++stopped;
    static_cast<TTimer*>(s)->SetEnabled(false);
  });
  MakeTimer(50, true, [&](TObject* s) {
    ++freed;
    delete s;  // leaves its owner; no later firing touches it
  });
  MakeTimer(50, false, [&](TObject*) { ++disabled; });
  TTimer* thrower = MakeTimer(50, true, [&](TObject*) {
    ++failing;
    throw EConvertError(L"'tab' is not a valid integer value");
  });
  MakeTimer(400, true, [&](TObject* s) {
    static_cast<TTimer*>(s)->SetEnabled(false);
    thrower->SetEnabled(false);
    done = true;
  });
  PumpUntil([&] { return done; });
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(disabled, 0);
  EXPECT_EQ(FOwner.GetComponentCount(), 4);
  ASSERT_GE(failing, 1);
  EXPECT_EQ(FReports.size(), static_cast<size_t>(failing));
  EXPECT_EQ(FReports.front(), L"'tab' is not a valid integer value");
}

}  // namespace
