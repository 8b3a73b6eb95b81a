// The application object: message loop, idle, the main form's end, and the reporting of
// exceptions that reach a window procedure.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace {

// Drives the application object with windows and messages and checks what comes out: reports of
// exceptions, the order of handlers, idle rounds and the ways Run ends. The fixture gathers the
// reports of the global Application in FReports, while tests that call Run or register handlers
// build a TApplication of their own. Most tests post messages to a small window, pump them with
// ProcessMessages or Run, and then compare the window's counters or a log of calls. A posted
// message has no effect until it is pumped, so the checks must follow the pump.
constexpr UINT WM_TEST_CONVERT = WM_USER + 1;
constexpr UINT WM_TEST_FOREIGN = WM_USER + 2;
constexpr UINT WM_TEST_ABORT = WM_USER + 3;
constexpr UINT WM_TEST_STD = WM_USER + 4;
constexpr UINT WM_TEST_COUNT = WM_USER + 5;

// Its counters rise only when a message gets past the application's handlers, so a test can tell a
// delivered message from a taken one. The throwing cases let an exception leave WndProc in four
// different shapes.
class TTestWindow : public TWindow {
 public:
  using TWindow::TWindow;
  int FCounted = 0;
  int FKeys = 0;

 protected:
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override {
    switch (Msg) {
      case WM_TEST_CONVERT:
        throw EConvertError(L"'12a' is not a valid integer value");
      case WM_TEST_FOREIGN:
        // An int is not a std::exception and carries no text, so the test expects a fixed report
        // for it.
        throw 42;
      case WM_TEST_ABORT:
        throw EAbort(L"silent");
      case WM_TEST_STD:
        // The bytes C3 A9 are UTF-8 for one accented letter; the report must hold that single wide
        // character, which shows that narrow text is decoded and not widened byte by byte.
        throw std::runtime_error("caf\xC3\xA9 failed");
      case WM_TEST_COUNT:
        return ++FCounted;
      case WM_KEYDOWN:
        ++FKeys;
        return 0;
      default:
        return TWindow::WndProc(Msg, wParam, lParam);
    }
  }
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    Application->SetOnException([this](TObject* sender, const std::exception& e) {
      EXPECT_EQ(sender, Application);
      FReports.push_back(ExceptionMessage(e));
    });
  }
  // The handler set in SetUp captures this fixture, and Application outlives it, so the handler
  // must be cleared before the fixture is destroyed.
  void TearDown() override { Application->SetOnException(nullptr); }
  std::vector<std::wstring> FReports;
};

TEST_F(ApplicationTest, ExceptionInAWindowProcedureIsCaughtAndReported) {
  struct Case {
    UINT Msg;
    const wchar_t* Report;  // nullptr: nothing reported
  };
  const Case cases[] = {
      {WM_TEST_CONVERT, L"'12a' is not a valid integer value"},
      {WM_TEST_STD, L"caf\u00E9 failed"},
      {WM_TEST_FOREIGN, L"Unknown exception"},
      {WM_TEST_ABORT, nullptr},
  };
  TTestWindow window;
  for (const Case& c : cases) {
    // A sent message enters the window procedure directly, a posted one only through the message
    // loop; both ways must end in the same report.
    for (bool posted : {false, true}) {
      SCOPED_TRACE(testing::Message() << "message " << (c.Msg - WM_USER) << (posted ? " posted" : " sent"));
      FReports.clear();
      if (posted) {
        PostMessageW(window.GetHandle(), c.Msg, 0, 0);
        Application->ProcessMessages();
      } else {
        // A message whose handler threw gives its sender the result 0.
        EXPECT_EQ(SendMessageW(window.GetHandle(), c.Msg, 0, 0), 0);
      }
      if (c.Report)
        EXPECT_EQ(FReports, std::vector<std::wstring>{c.Report});
      else
        EXPECT_TRUE(FReports.empty());
    }
  }
  // The window goes on working after its handler failed.
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_TEST_COUNT, 0, 0), 1);
}

TEST_F(ApplicationTest, ExceptionCaughtOnAnotherThreadIsReportedByTheGuiThread) {
  DWORD reportedOn = 0;
  // Replaces the fixture's handler to note the reporting thread as well; TearDown clears this one
  // too.
  Application->SetOnException([&](TObject*, const std::exception& e) {
    reportedOn = GetCurrentThreadId();
    FReports.push_back(ExceptionMessage(e));
  });
  std::thread callback([] {
    try {
      throw EOSError(L"callback failed");
    } catch (...) {
      HandleCurrentException();
    }
  });
  callback.join();
  // The other thread has already ended here, so an empty list proves that the report was held back
  // for the main thread and not made on the thread that caught the exception.
  EXPECT_TRUE(FReports.empty());
  TThread::CheckSynchronize();
  EXPECT_EQ(FReports, std::vector<std::wstring>{L"callback failed"});
  EXPECT_EQ(reportedOn, TThread::MainThreadID());
}

TEST_F(ApplicationTest, RunHandlesMessagesIdlesServesWorkersAndEndsOnTerminate) {
  TApplication app;
  TTestWindow window;
  std::vector<std::string> steps;
  bool synchronized = false;
  std::unique_ptr<TThread> worker;
  struct TWorker : TThread {
    std::function<void(TWorker&)> Body;
    void Execute() override { Body(*this); }
  };
  // Works as a small state machine on the length of steps: the first idle call posts a message,
  // the second checks that it arrived and starts the worker, and later calls change nothing.
  app.SetOnIdle([&](TObject* sender, bool& done) {
    EXPECT_EQ(sender, &app);
    if (steps.empty()) {
      steps.push_back("idle");
      PostMessageW(window.GetHandle(), WM_TEST_COUNT, 0, 0);
    } else if (steps.size() == 1) {
      steps.push_back(window.FCounted == 1 ? "idle after the message" : "idle without the message");
      // A worker's synchronous call is served by the loop; its queued call ends the loop.
      auto* w = new TWorker;
      w->Body = [&](TWorker& self) {
        // Synchronize returns to the worker only after the main thread has run the call, so
        // synchronized is set before Terminate is even queued.
        self.Synchronize([&] { synchronized = true; });
        TThread::Queue(nullptr, [&] { app.Terminate(); });
      };
      worker.reset(w);
      w->Start();
    }
    // Reports no further idle work, so from here the loop has to be moved on by messages and by
    // the worker's calls.
    done = true;
  });
  app.Run();
  EXPECT_TRUE(app.GetTerminated());
  EXPECT_EQ(app.GetExitCode(), 0);
  EXPECT_TRUE(synchronized);
  EXPECT_EQ(steps, (std::vector<std::string>{"idle", "idle after the message"}));
  // The worker's body refers to locals of this test, so the thread must have ended before they go
  // out of scope.
  worker->WaitFor();
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsRun) {
  // An application of its own, so that the program's application object is not terminated.
  TApplication app;
  auto* form = new TTestWindow(&app);
  form->SetCaption(L"Main");
  app.SetMainForm(form);
  // Left hidden: without a window manager Wine takes seconds to withdraw a shown window.
  form->GetHandle();
  EXPECT_EQ(app.GetMainFormHandle(), form->GetHandle());
  EXPECT_EQ(form->GetCaption(), L"Main");
  // Posted before Run starts, so the message is already waiting when the loop begins.
  PostMessageW(form->GetHandle(), WM_CLOSE, 0, 0);
  app.Run();  // returns because the main form's end terminated the application
  EXPECT_TRUE(app.GetTerminated());
  // Closing destroyed the window handle but not the form object, which is why the form can still
  // be asked here and deleted below.
  EXPECT_FALSE(form->HandleAllocated());
  EXPECT_EQ(app.GetMainFormHandle(), nullptr);
  delete form;  // an early end of the main form is noticed
  EXPECT_EQ(app.GetMainForm(), nullptr);
  EXPECT_EQ(app.GetComponentCount(), 0);
}

TEST_F(ApplicationTest, EveryRegisteredHandlerSeesMessagesKeysAndIdleUntilOneTakesIt) {
  TApplication app;
  TTestWindow window;
  window.GetHandle();
  std::vector<std::string> seen;
  int firstMessage = 0, secondMessage = 0;
  // Logs just the two messages under test, so that others passing through the loop do not disturb
  // the expected order. A wParam of 1 makes this handler take the message.
  firstMessage = app.AddOnMessage([&](MSG& Msg, bool& Handled) {
    if (Msg.message != WM_TEST_COUNT && Msg.message != WM_KEYDOWN) return;
    seen.push_back(Msg.wParam == 1 ? "first takes" : "first");
    Handled = Msg.wParam == 1;
  });
  secondMessage = app.AddOnMessage([&](MSG& Msg, bool&) {
    if (Msg.message == WM_TEST_COUNT || Msg.message == WM_KEYDOWN) seen.push_back("second");
  });
  const int shortCut = app.AddOnShortCut([&](const MSG& Msg, bool& Handled) {
    seen.push_back("shortcut");
    Handled = Msg.wParam == VK_F2;
  });
  // Message handlers run before shortcut handlers, and the window comes last. F2 is logged by all
  // three handlers and then taken, so Received is 0; F3 takes the same path but reaches the
  // window, so it is 1.
  const struct {
    const char* Name;
    UINT Msg;
    WPARAM wParam;
    std::vector<std::string> Seen;
    int Received;  // what the window received
  } cases[] = {
      {"both see a message, then the window", WM_TEST_COUNT, 0, {"first", "second"}, 1},
      {"the first one takes it", WM_TEST_COUNT, 1, {"first takes"}, 0},
      {"a key the shortcut handler leaves", WM_KEYDOWN, VK_F3, {"first", "second", "shortcut"}, 1},
      {"a key the shortcut handler takes", WM_KEYDOWN, VK_F2, {"first", "second", "shortcut"}, 0},
      {"a key the first one takes", WM_KEYDOWN, 1, {"first takes"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    seen.clear();
    window.FCounted = window.FKeys = 0;
    PostMessageW(window.GetHandle(), c.Msg, c.wParam, 0);
    app.ProcessMessages();
    EXPECT_EQ(seen, c.Seen);
    // Each case posts one message that raises one counter at most, so the sum is 1 when it was
    // delivered and 0 when it was taken.
    EXPECT_EQ(window.FCounted + window.FKeys, c.Received);
  }

  SCOPED_TRACE("a handler that removes another one while they run");
  app.RemoveOnMessage(firstMessage);
  app.RemoveOnShortCut(shortCut);
  int removing = 0;
  // The handler needs its own id to remove itself, but the id is known only once AddOnMessage
  // returns; capturing removing by reference lets it read the value later.
  removing = app.AddOnMessage([&](MSG& Msg, bool&) {
    if (Msg.message != WM_TEST_COUNT) return;
    seen.push_back("removes");
    app.RemoveOnMessage(secondMessage);
    app.RemoveOnMessage(removing);
  });
  // Added after "second": it runs last, and "second" still ran before it.
  seen.clear();
  PostMessageW(window.GetHandle(), WM_TEST_COUNT, 0, 0);
  app.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "removes"}));
  seen.clear();
  PostMessageW(window.GetHandle(), WM_TEST_COUNT, 0, 0);
  app.ProcessMessages();
  EXPECT_TRUE(seen.empty()) << "removed handlers are not called";

  SCOPED_TRACE("idle");
  int idleA = 0, idleB = 0, rounds = 0;
  app.SetOnIdle([&](TObject*, bool&) { ++rounds; });
  const int a = app.AddOnIdle([&](TObject* Sender, bool&) {
    EXPECT_EQ(Sender, &app);
    ++idleA;
  });
  app.AddOnIdle([&](TObject*, bool& Done) {
    // The last round ends the loop.
    if (++idleB == 2) app.Terminate();
    // In round one idleB is 1 and Done stays false, which asks for another idle round without a
    // message; in round two idleB is 2, the loop is terminated and Done is true. That gives two
    // calls for each handler.
    Done = idleB >= 2;
  });
  app.Run();
  EXPECT_EQ(idleA, 2);
  EXPECT_EQ(idleB, 2);
  EXPECT_EQ(rounds, 2) << "the single OnIdle still runs beside them";
  app.RemoveOnIdle(a);
}

}  // namespace

namespace {

// A top-level window that counts the menu bar's activations by the Alt key (a key menu command
// without a letter) instead of entering the menu loop.
class TMenuKeyWindow : public TWindow {
 public:
  using TWindow::TWindow;
  int FMenuActivations = 0;

 protected:
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override {
    // The system uses the low four bits of wParam in WM_SYSCOMMAND itself, so they are masked off
    // before the comparison.
    if (Msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
      if (lParam == 0) ++FMenuActivations;
      return 0;
    }
    return TWindow::WndProc(Msg, wParam, lParam);
  }
};

}  // namespace

// Alt and a letter that a shortcut takes (Alt+C, column mode) leaves the menu bar alone when Alt
// is let go, whichever key is let go first; so does Alt held for a click (a column selection
// with the mouse). Alt pressed and let go alone still opens it.
TEST_F(ApplicationTest, AnAltShortcutDoesNotOpenTheMenuBarWhenAltIsLetGo) {
  TApplication app;
  TMenuKeyWindow window;
  HWND h = window.GetHandle();
  // Takes just the key-down of Alt+C; the releases of both keys still travel on through the loop.
  const int shortCut = app.AddOnShortCut([](const MSG& Msg, bool& Handled) {
    Handled = Msg.message == WM_SYSKEYDOWN && Msg.wParam == 'C';
  });
  // Bit 29 of a key message's lParam says that Alt is held; bits 30 and 31 are both set on a
  // release. The low 1 added below is the repeat count.
  constexpr LPARAM kAlt = 1 << 29, kUp = static_cast<LPARAM>(3u << 30);
  const auto down = [&](WPARAM Key) { PostMessageW(h, WM_SYSKEYDOWN, Key, kAlt | 1); };
  const auto up = [&](WPARAM Key, bool AltHeld) {
    // C released while Alt is held becomes WM_SYSKEYUP with E0000001 in hex; released after Alt it
    // is WM_KEYUP with C0000001.
    PostMessageW(h, AltHeld ? WM_SYSKEYUP : WM_KEYUP, Key, (AltHeld ? kAlt : 0) | kUp | 1);
  };
  const auto click = [&](UINT Down, UINT Up) {
    PostMessageW(h, Down, 0, MAKELPARAM(5, 5));
    PostMessageW(h, Up, 0, MAKELPARAM(5, 5));
  };
  // The order of the cases matters, as they share one application and one window: an Alt alone
  // that follows a shortcut or a click shows that nothing is remembered from the case before.
  const struct {
    const char* Name;
    std::function<void()> Keys;
    int Activations;
  } cases[] = {
      {"Alt alone", [&] { down(VK_MENU); up(VK_MENU, false); }, 1},
      {"Alt+C, C let go first", [&] { down(VK_MENU); down('C'); up('C', true); up(VK_MENU, false); }, 0},
      {"Alt+C, Alt let go first", [&] { down(VK_MENU); down('C'); up(VK_MENU, false); up('C', false); }, 0},
      {"Alt alone after a shortcut", [&] { down(VK_MENU); up(VK_MENU, false); }, 1},
      {"Alt held for a drag", [&] { down(VK_MENU); click(WM_LBUTTONDOWN, WM_LBUTTONUP); up(VK_MENU, false); }, 0},
      {"Alt held for a right click", [&] { down(VK_MENU); click(WM_RBUTTONDOWN, WM_RBUTTONUP); up(VK_MENU, false); }, 0},
      {"Alt alone after a click", [&] { down(VK_MENU); up(VK_MENU, false); }, 1},
      {"a click, then Alt alone", [&] { click(WM_LBUTTONDOWN, WM_LBUTTONUP); down(VK_MENU); up(VK_MENU, false); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    window.FMenuActivations = 0;
    c.Keys();
    // Keys only posts its messages, so the activations can be counted only after this call has
    // handled them all.
    app.ProcessMessages();
    EXPECT_EQ(window.FMenuActivations, c.Activations);
  }
  app.RemoveOnShortCut(shortCut);
}
