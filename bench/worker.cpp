// Typing into a large C document while the background worker restyles it, beside the same
// document without a worker, in one run. Keys go to the editor's window as messages 40 ms apart
// (WM_KEYDOWN, WM_CHAR, WM_KEYUP); a key's handling time runs from its first message until the
// queue holds nothing more for the editor (its queued hand-offs and its repaint included).
// Reported: median and 99th percentile per key; then a 10,000-row delete, and closing the
// editor while a full pass runs.
//
//   bench_worker [megabytes=100] [keys=200] [syntaxFile=<exe folder>\..\bin\Syntax\Cpp.syx]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "analysis/BackgroundThread.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/Forms.h"
#include "platform/Thread.h"

namespace {

using bench::Drain;

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s = path;
  return s.substr(0, s.find_last_of(L'\\') + 1);
}

void Pause(int Ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (std::chrono::steady_clock::now() < until) {
    Drain();
    Sleep(1);
  }
}

struct TFigures {
  double Median = 0, P99 = 0, Delete = 0, Close = 0;
};

TFigures Run(bool bWorker, const std::wstring& Text, const std::wstring& SyntaxFile, int Keys) {
  TMemoWorkerFactory old =
      TQvCustomMemo::SetDefaultWorkerFactory(bWorker ? TBackgroundThread::Factory() : TMemoWorkerFactory());
  TFigures r;
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 900, 700);
  TQvMemo* memo = TQvMemo::Create(form.get());
  memo->SetParent(form.get());
  memo->SetBounds(0, 0, 880, 660);
  form->Show();
  TQvSyntax().LoadStyleFromFile(memo, SyntaxFile, L"Cpp.syx", 1, L"");
  memo->SetAllowNodes(true);  // folding on, as the program has it: a full pass makes the folds too
  memo->GetLines()->SetText(Text);
  memo->LinesChanged(false, true, true);
  memo->SuspendThread(false);
  Pause(600);  // the worker's start; its full pass is under way from here

  const int row = memo->GetLines()->GetCount() / 2;
  memo->SetSelection2(4, row, 4, row, false, false);
  HWND h = memo->GetHandle();
  std::vector<double> times;
  static const wchar_t kTyped[] = L"int x = 1; /* typed */ ";
  for (int i = 0; i < Keys; ++i) {
    const wchar_t c = kTyped[i % (sizeof(kTyped) / sizeof(wchar_t) - 1)];
    const auto t = std::chrono::steady_clock::now();
    PostMessageW(h, WM_KEYDOWN, VkKeyScanW(c) & 0xFF, 1);
    PostMessageW(h, WM_CHAR, c, 1);
    PostMessageW(h, WM_KEYUP, VkKeyScanW(c) & 0xFF, 0xC0000001);
    Drain();
    UpdateWindow(h);
    Drain();
    times.push_back(bench::Seconds(t) * 1000);
    Pause(40);
  }
  std::sort(times.begin(), times.end());
  r.Median = times[times.size() / 2];
  r.P99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];

  memo->SetSelection2(0, 10, 0, 10010, false, false);
  auto t = std::chrono::steady_clock::now();
  memo->DeleteSelection(true, true, false, false);
  Drain();
  r.Delete = bench::Seconds(t) * 1000;

  memo->CheckForNodes(0);  // a full pass again
  Pause(100);
  t = std::chrono::steady_clock::now();
  form.reset();
  r.Close = bench::Seconds(t) * 1000;
  TQvCustomMemo::SetDefaultWorkerFactory(std::move(old));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
  const int keys = argc > 2 ? std::atoi(argv[2]) : 200;
  std::wstring syntax = ExeFolder() + L"..\\bin\\Syntax\\Cpp.syx";
  if (argc > 3) {
    const std::string a = argv[3];
    syntax.assign(a.begin(), a.end());
  }
  std::wstring text;
  text.reserve(static_cast<size_t>(megabytes) << 20);
  for (int i = 0; text.size() < (static_cast<size_t>(megabytes) << 20); ++i) {
    text += L"/* block " + std::to_wstring(i) + L"\r\n   of comment */\r\n";
    text += L"static int f" + std::to_wstring(i) + L"(int a) { return a + \"s\"[0]; } // line\r\n";
  }
  const TFigures none = Run(false, text, syntax, keys);
  const TFigures worker = Run(true, text, syntax, keys);
  std::printf("%d MB of C, %d keys 40 ms apart (ms per key: median / 99th percentile)\n", megabytes, keys);
  std::printf("  no worker:   %8.2f / %8.2f   delete 10,000 rows %8.1f   close %8.1f\n", none.Median, none.P99,
              none.Delete, none.Close);
  std::printf("  with worker: %8.2f / %8.2f   delete 10,000 rows %8.1f   close %8.1f (mid-pass)\n", worker.Median,
              worker.P99, worker.Delete, worker.Close);
  return 0;
}
