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

constexpr UINT WM_TEST_CONVERT = WM_USER + 1;
constexpr UINT WM_TEST_FOREIGN = WM_USER + 2;
constexpr UINT WM_TEST_ABORT = WM_USER + 3;
constexpr UINT WM_TEST_STD = WM_USER + 4;
constexpr UINT WM_TEST_COUNT = WM_USER + 5;

class TTestWindow : public TWindow {
 public:
  using TWindow::TWindow;
  int FCounted = 0;

 protected:
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override {
    switch (Msg) {
      case WM_TEST_CONVERT:
        throw EConvertError(L"'12a' is not a valid integer value");
      case WM_TEST_FOREIGN:
        throw 42;
      case WM_TEST_ABORT:
        throw EAbort(L"silent");
      case WM_TEST_STD:
        throw std::runtime_error("caf\xC3\xA9 failed");
      case WM_TEST_COUNT:
        return ++FCounted;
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
    for (bool posted : {false, true}) {
      SCOPED_TRACE(testing::Message() << "message " << (c.Msg - WM_USER) << (posted ? " posted" : " sent"));
      FReports.clear();
      if (posted) {
        PostMessageW(window.GetHandle(), c.Msg, 0, 0);
        Application->ProcessMessages();
      } else {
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
        self.Synchronize([&] { synchronized = true; });
        TThread::Queue(nullptr, [&] { app.Terminate(); });
      };
      worker.reset(w);
      w->Start();
    }
    done = true;
  });
  app.Run();
  EXPECT_TRUE(app.GetTerminated());
  EXPECT_EQ(app.GetExitCode(), 0);
  EXPECT_TRUE(synchronized);
  EXPECT_EQ(steps, (std::vector<std::string>{"idle", "idle after the message"}));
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
  PostMessageW(form->GetHandle(), WM_CLOSE, 0, 0);
  app.Run();  // returns because the main form's end terminated the application
  EXPECT_TRUE(app.GetTerminated());
  EXPECT_FALSE(form->HandleAllocated());
  EXPECT_EQ(app.GetMainFormHandle(), nullptr);
  delete form;  // an early end of the main form is noticed
  EXPECT_EQ(app.GetMainForm(), nullptr);
  EXPECT_EQ(app.GetComponentCount(), 0);
}

}  // namespace
