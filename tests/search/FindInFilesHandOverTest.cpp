// A folder run with many rows hands them to the window in slices between the window's own
// messages: every row arrives once, in order, each batch of one file, all before the run's end,
// whether the window's queue keeps getting new messages, the sink serves calls inside a batch,
// or the window waits for the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "platform/Thread.h"
#include "search/AdvSearchThread.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteBytes;

constexpr int kFiles = 24;
constexpr int kLines = 1500;  // rows of each file: several batches and slices each

class TOrderedSink : public IAdvSearchHost, public IAdvSearchSink {
 public:
  std::vector<TAdvSearchItem> Rows;
  int DoneCalls = 0;
  TAdvSearchDone Done;
  std::function<void()> OnBatch;
  TQvCustomMemo* AdvSearchCurrentMemo() override { return nullptr; }
  int AdvSearchPageCount() override { return 0; }
  TQvCustomMemo* AdvSearchPageMemo(int) override { return nullptr; }
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    EXPECT_TRUE(TThread::IsMainThread());
    EXPECT_EQ(DoneCalls, 0) << "no rows after the end";
    EXPECT_FALSE(Items.empty());
    for (const TAdvSearchItem& r : Items) EXPECT_EQ(r.sFile, Items[0].sFile) << "one file per batch";
    Rows.insert(Rows.end(), Items.begin(), Items.end());
    if (OnBatch) OnBatch();
  }
  void SetSearchCount(int) override {}
  void SearchDone(const TAdvSearchDone& D) override {
    ++DoneCalls;
    Done = D;
  }
};

// Serves the worker's calls and the thread's messages until the run is over (or a generous
// guard passes, which the test then reports).
void ServeUntilDone(TAdvSearchRunner& Runner) {
  for (const ULONGLONG start = GetTickCount64(); Runner.Running() && GetTickCount64() - start < 120000;) {
    TThread::CheckSynchronize(20);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

TEST(FindInFilesHandOver, ManyRowsArriveOnceInOrderBeforeTheEnd) {
  TempDir dir;
  std::string text;
  for (int l = 0; l < kLines; ++l) text += "foo " + std::to_string(l) + "\n";
  for (int f = 0; f < kFiles; ++f) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.txt", f);
    ASSERT_TRUE(WriteBytes(dir.File(std::wstring(name, name + std::strlen(name))), text));
  }
  TAdvSearchOptions o;
  o.sFind = L"foo";
  o.bFolder = o.bListItemsFound = true;
  o.sFolder = dir.Path();
  o.sFileTypes = L"*.txt";

  struct Case {
    const char* Name;
    bool Wait;    // the window waits for the run instead of serving its loop
    bool Post;    // every batch puts a new message into the window's queue
    bool Nested;  // the sink serves the worker's calls inside a batch
  };
  const Case cases[] = {
      {"served by a message loop", false, false, false},
      {"the queue gets a new message at every batch", false, true, false},
      {"the sink serves calls inside its batches", false, false, true},
      {"the window waits for the run", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOrderedSink h;
    int depth = 0;
    h.OnBatch = [&] {
      if (c.Post) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
      if (c.Nested && depth == 0) {
        ++depth;
        TThread::CheckSynchronize(1);
        --depth;
      }
    };
    TAdvSearchRunner runner(h, h);
    ASSERT_TRUE(runner.Start(o));
    if (c.Wait)
      runner.WaitFor();
    else
      ServeUntilDone(runner);
    ASSERT_FALSE(runner.Running()) << "the run did not end";
    runner.WaitFor();
    ASSERT_EQ(h.DoneCalls, 1);
    EXPECT_EQ(h.Done.FilesSearched, kFiles);
    EXPECT_EQ(h.Done.FilesWithRows, kFiles);
    ASSERT_EQ(h.Rows.size(), static_cast<size_t>(kFiles * kLines));
    EXPECT_EQ(h.Done.RowsTotal, kFiles * kLines);
    // Each file's rows together and in line order; every file once.
    std::vector<std::wstring> files;
    for (size_t i = 0; i < h.Rows.size(); ++i) {
      const TAdvSearchItem& r = h.Rows[i];
      const int line = static_cast<int>(i % kLines);
      if (line == 0) files.push_back(r.sFile);
      ASSERT_EQ(r.sFile, files.back()) << "row " << i;
      ASSERT_EQ(r.line, line) << "row " << i;
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(std::unique(files.begin(), files.end()), files.end()) << "a file listed twice";
    EXPECT_EQ(files.size(), static_cast<size_t>(kFiles));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

}  // namespace
