// The first paint while a large file opens: a main window is shown, a generated file is opened
// into it, and the benchmark times (from the call that opens the file) the first paint of the
// tab bar showing the new tab, the first paint of the status bar showing the read's progress,
// the whole open, the number of progress paints and the longest time the window went without a
// paint during the read.
//
//   bench_loadprogress [megabytes=256] [folder=the temporary folder]
//
// The file is written once per size and kept in the folder for later runs (delete it by hand).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "memo/QvMemo.h"
#include "platform/Application.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Seconds;

// Lines of 20 to 100 bytes of ASCII words with CR LF.
int64_t WriteSample(const std::wstring& Path, int64_t Size) {
  static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
  TFileStream f(Path, fmCreate);
  std::string chunk;
  int64_t written = 0;
  unsigned seed = 1;
  while (written < Size) {
    std::string line;
    seed = seed * 1103515245u + 12345u;
    const size_t length = 20 + (seed >> 16) % 80;
    while (line.size() < length) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 8];
      line += ' ';
    }
    line += "\r\n";
    chunk += line;
    if (chunk.size() >= (4u << 20) || written + static_cast<int64_t>(chunk.size()) >= Size) {
      f.WriteBuffer(chunk.data(), static_cast<int>(chunk.size()));
      written += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  }
  return written;
}

struct TWatch {
  TMainForm* Form = nullptr;
  std::wstring Name;
  Clock::time_point Start;
  WNDPROC BarProc = nullptr, TabsProc = nullptr;
  double FirstTab = -1, FirstProgress = -1, LastPaint = 0, LongestGap = 0;
  int ProgressPaints = 0;
  bool Loading = false;
} Watch;

void NotePaint() {
  const double now = Seconds(Watch.Start);
  if (Watch.Loading) Watch.LongestGap = std::max(Watch.LongestGap, now - Watch.LastPaint);
  Watch.LastPaint = now;
}

LRESULT CALLBACK BarProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_PAINT && Watch.Loading) {
    NotePaint();
    TStatusBar* bar = Watch.Form->GetStatusBar();
    if (bar->GetSimplePanel() && bar->GetSimpleText().find(Watch.Name) != std::wstring::npos) {
      ++Watch.ProgressPaints;
      if (Watch.FirstProgress < 0) Watch.FirstProgress = Watch.LastPaint;
    }
  }
  return CallWindowProcW(Watch.BarProc, Wnd, Msg, wParam, lParam);
}

LRESULT CALLBACK TabsProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_PAINT && Watch.Loading) {
    NotePaint();
    TElTabSheet* active = Watch.Form->GetPageControl()->GetActivePage();
    if (Watch.FirstTab < 0 && active && active->GetTabVisible() && active->GetCaption() == Watch.Name)
      Watch.FirstTab = Watch.LastPaint;
  }
  return CallWindowProcW(Watch.TabsProc, Wnd, Msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 256;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = ExcludeTrailingPathDelimiter(argc > 2 ? UTF8Decode(argv[2]) : std::wstring(temp));
  const std::wstring name = L"fenwix-loadprogress-" + std::to_wstring(megabytes) + L"mb.txt";
  const std::wstring path = folder + L"\\" + name;
  const int64_t size = megabytes << 20;
  if (FileSizeOf(path) != size) {
    std::printf("writing %lld MB sample...\n", static_cast<long long>(megabytes));
    WriteSample(path, size);
  }
  const std::wstring settings = folder + L"\\fenwix-loadprogress-settings";
  ForceDirectories(settings);
  OverrideSettingsFolder(settings);

  auto* form = new TMainForm(Application);
  form->Show();
  Application->ProcessMessages();
  Watch.Form = form;
  Watch.Name = name;
  Watch.BarProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      form->GetStatusBar()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BarProc)));
  Watch.TabsProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      form->GetPageControl()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TabsProc)));

  Watch.Start = Clock::now();
  Watch.Loading = true;
  const bool opened = form->LoadFile(path, 50001);
  Watch.Loading = false;
  const double total = Seconds(Watch.Start);
  const TQvMemo* memo = form->GetMemoControl(-1);
  const int rows = memo ? const_cast<TQvMemo*>(memo)->GetLines()->GetCount() : 0;

  std::printf("file: %lld MB, %d rows, opened: %s\n", static_cast<long long>(megabytes), rows, opened ? "yes" : "no");
  std::printf("first paint of the tab:         %8.3f s\n", Watch.FirstTab);
  std::printf("first paint of the progress:    %8.3f s\n", Watch.FirstProgress);
  std::printf("whole open:                     %8.3f s\n", total);
  std::printf("progress paints:                %8d\n", Watch.ProgressPaints);
  std::printf("longest time without a paint:   %8.3f s\n", std::max(Watch.LongestGap, total - Watch.LastPaint));
  SetWindowLongPtrW(form->GetStatusBar()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watch.BarProc));
  SetWindowLongPtrW(form->GetPageControl()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watch.TabsProc));
  delete form;
  return opened ? 0 : 1;
}
