// Opening a large file into a shown main window, against what reading the same file costs under
// Wine. The file is generated once per size and kind and kept; before the open, in the same run,
// the benchmark times the references on the same warm file:
//   - "wc -l": a loop that reads the file in blocks of 1 MB and counts its line breaks;
//   - "read and decode": the same loop turning every block into UTF-16 (the least an editor that
//     keeps its text in memory must do).
// Then, from the call that opens the file: the first paint of the tab with its name, of the
// status bar with the read's progress, of the editor with the first rows (the first screen of
// text), the whole open, the number of progress paints, the longest time the window went
// without a paint, and the process's peak memory per file byte.
//
//   bench_loadprogress [megabytes=256] [kind=text|short] [folder=the temporary folder]
//
// kind "text": lines of 20 to 100 bytes of words; "short": lines of 10 bytes (8 characters and
// CR LF), the most rows a byte. Run sizes above 200 MB through `flock /tmp/fenwix-big.lock`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "app/MainForm.h"
#include "app/SettingsFolder.h"
#include "memo/editor/QvMemo.h"
#include "platform/Application.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Seconds;

int64_t WriteSample(const std::wstring& Path, int64_t Size, bool Short) {
  static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
  unsigned seed = 1;
  return bench::WriteRows(Path, Size, std::string(), [&](unsigned n) {
    if (Short) {
      char row[16];
      std::snprintf(row, sizeof row, "%08u\r\n", n % 100000000u);
      return std::string(row);
    }
    std::string line;
    seed = seed * 1103515245u + 12345u;
    const size_t length = 20 + (seed >> 16) % 80;
    while (line.size() < length) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 8];
      line += ' ';
    }
    return line + "\r\n";
  });
}

// The reference loops: the file read in blocks of 1 MB; each block's line breaks counted, or the
// block decoded to UTF-16. Returns the seconds; Lines gets the count.
double ReadLoop(const std::wstring& Path, bool Decode, int64_t& Lines) {
  const auto start = Clock::now();
  HANDLE f = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -1;
  std::string block(1 << 20, '\0');
  std::wstring wide(1 << 20, L'\0');
  Lines = 0;
  DWORD got = 0;
  while (ReadFile(f, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
    if (Decode) {
      MultiByteToWideChar(CP_UTF8, 0, block.data(), static_cast<int>(got), wide.data(), static_cast<int>(wide.size()));
    } else {
      for (const char* p = block.data(); (p = static_cast<const char*>(std::memchr(p, '\n', block.data() + got - p)));
           ++p)
        ++Lines;
    }
  }
  CloseHandle(f);
  return Seconds(start);
}

struct TWatch {
  TMainForm* Form = nullptr;
  std::wstring Name;
  Clock::time_point Start;
  WNDPROC BarProc = nullptr, TabsProc = nullptr, MemoProc = nullptr;
  TQvMemo* Memo = nullptr;
  double FirstTab = -1, FirstProgress = -1, FirstText = -1, LastPaint = 0, LongestGap = 0;
  int ProgressPaints = 0, EditorPaints = 0;
  double EditorPaintSeconds = 0;
  bool Loading = false;
} Watch;

void NotePaint() {
  const double now = Seconds(Watch.Start);
  if (Watch.Loading) Watch.LongestGap = std::max(Watch.LongestGap, now - Watch.LastPaint);
  Watch.LastPaint = now;
}

LRESULT CALLBACK MemoProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const auto before = Clock::now();
  const LRESULT r = CallWindowProcW(Watch.MemoProc, Wnd, Msg, wParam, lParam);
  if (Msg == WM_PAINT && Watch.Loading) {
    ++Watch.EditorPaints;
    Watch.EditorPaintSeconds += Seconds(before);
  }
  // After the paint: the rows are on the screen.
  if (Msg == WM_PAINT && Watch.FirstText < 0 && IsWindowVisible(Wnd) && Watch.Memo->GetLines()->GetCount() > 0)
    Watch.FirstText = Seconds(Watch.Start);
  return r;
}

// The editor of the new tab, watched from its first paint on.
void WatchEditor() {
  if (Watch.Memo) return;
  TElTabSheet* active = Watch.Form->GetPageControl()->GetActivePage();
  for (int i = 0; active && i < active->GetControlCount(); ++i)
    if (auto* memo = dynamic_cast<TQvMemo*>(active->GetControl(i))) {
      Watch.Memo = memo;
      Watch.MemoProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(memo->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MemoProc)));
    }
}

LRESULT CALLBACK BarProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_PAINT && Watch.Loading) {
    NotePaint();
    WatchEditor();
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
  const bool shortLines = argc > 2 && std::strcmp(argv[2], "short") == 0;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = ExcludeTrailingPathDelimiter(argc > 3 ? UTF8Decode(argv[3]) : std::wstring(temp));
  const std::wstring name =
      L"fenwix-loadprogress-" + std::to_wstring(megabytes) + (shortLines ? L"mb-short.txt" : L"mb.txt");
  const std::wstring path = folder + L"\\" + name;
  const int64_t size = megabytes << 20;
  if (FileSizeOf(path) < size) {
    std::printf("writing %lld MB sample...\n", static_cast<long long>(megabytes));
    WriteSample(path, size, shortLines);
  }
  const int64_t bytes = FileSizeOf(path);

  // The references, on the file made warm by a first read.
  int64_t lines = 0, ignored = 0;
  ReadLoop(path, false, lines);
  const double wcl = ReadLoop(path, false, lines);
  const double decode = ReadLoop(path, true, ignored);

  const std::wstring settings = folder + L"\\fenwix-loadprogress-settings";
  ForceDirectories(settings);
  OverrideSettingsFolder(settings);

  auto* form = new TMainForm(Application);
  form->Show();
  Application->ProcessMessages();
  Watch.Form = form;
  Watch.Name = name;
  Watch.BarProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(form->GetStatusBar()->GetHandle(), GWLP_WNDPROC,
                                                              reinterpret_cast<LONG_PTR>(&BarProc)));
  Watch.TabsProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(form->GetPageControl()->GetHandle(), GWLP_WNDPROC,
                                                               reinterpret_cast<LONG_PTR>(&TabsProc)));

  Watch.Start = Clock::now();
  Watch.Loading = true;
  const bool opened = form->LoadFile(path, 50001);
  Watch.Loading = false;
  const double total = Seconds(Watch.Start);
  // The screen of the whole document, as the user sees it when the open returns.
  form->Update();
  const bench::TMemory memory = bench::Memory();
  TQvMemo* memo = form->GetMemoControl(-1);
  const int rows = memo ? memo->GetLines()->GetCount() : 0;

  std::printf("file: %lld bytes (%s lines), %lld line breaks, %d rows, opened: %s\n", static_cast<long long>(bytes),
              shortLines ? "10-byte" : "20-100-byte", static_cast<long long>(lines), rows, opened ? "yes" : "no");
  std::printf("reference: wc -l (read, count)   %8.3f s\n", wcl);
  std::printf("reference: read and decode       %8.3f s\n", decode);
  std::printf("first paint of the tab:          %8.3f s\n", Watch.FirstTab);
  std::printf("first paint of the progress:     %8.3f s\n", Watch.FirstProgress);
  std::printf("first screen of text:            %8.3f s   (goal 0.5 s)\n", Watch.FirstText);
  std::printf("whole open:                      %8.3f s   %.2fx wc -l (goal 3x), %.2fx read and decode\n", total,
              wcl > 0 ? total / wcl : 0.0, decode > 0 ? total / decode : 0.0);
  std::printf("progress paints:                 %8d\n", Watch.ProgressPaints);
  std::printf("editor paints during the read:   %8d   %.3f s\n", Watch.EditorPaints, Watch.EditorPaintSeconds);
  std::printf("longest time without a paint:    %8.3f s\n", std::max(Watch.LongestGap, total - Watch.LastPaint));
  std::printf("peak memory:                     %8.1f MB   %.2f bytes per file byte\n",
              static_cast<double>(memory.Peak) / (1 << 20),
              bytes > 0 ? static_cast<double>(memory.Peak) / static_cast<double>(bytes) : 0.0);
  if (Watch.Memo)
    SetWindowLongPtrW(Watch.Memo->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watch.MemoProc));
  SetWindowLongPtrW(form->GetStatusBar()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watch.BarProc));
  SetWindowLongPtrW(form->GetPageControl()->GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watch.TabsProc));
  delete form;
  return opened ? 0 : 1;
}
