// Start-up with a file: the real Fenwix.exe (a portable copy in a folder of the benchmark) is
// started with a generated UTF-8 file on its command line, and the benchmark times the road to
// the first painted screen of that file: the main window appears, an editor exists on it, the
// program's GUI thread answers and the editor has nothing left to paint. Beside it, in the same
// run, Wine's notepad is started with the same file and timed the same way (its edit control
// holds text and has nothing left to paint). The runs alternate; each is printed, then the
// medians and their ratio. Fenwix's peak memory is read when its screen is painted.
//
//   bench_startup [megabytes=1] [runs=3] [folder=the temporary folder] [exe=..\bin\Fenwix.exe]
//
// megabytes may be a fraction (0.01 is about 10 KB). Wine's notepad holds a file in one edit
// control and is far slower than Fenwix on large files: "notepad=0" as the runs' suffix ("3,0")
// leaves it out. The file is written once per size and kept in the folder (delete it by hand);
// sizes above 200 MB run through `flock /tmp/fenwix-big.lock`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/ShellUtils.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

using bench::Seconds;

double MB(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::wstring Widen(const char* s) { return UTF8Decode(s); }

// Lines of 20 to 100 bytes with a few characters beyond ASCII, so that the file is UTF-8 and
// detection has to look at it.
int64_t WriteSample(const std::wstring& path, int64_t size) {
  static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "caf\xC3\xA9", "na\xC3\xAFve",
                                "r\xC3\xA9sum\xC3\xA9", "\xC3\xBC" "ber", "\xE4\xB8\xAD\xE6\x96\x87"};
  TFileStream f(path, fmCreate);
  std::string chunk;
  int64_t written = 0;
  unsigned seed = 1;
  while (written < size) {
    std::string line;
    seed = seed * 1103515245u + 12345u;
    const size_t length = 20 + (seed >> 16) % 80;
    while (line.size() < length) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 10];
      line += ' ';
    }
    line += "\r\n";
    chunk += line;
    if (chunk.size() >= (4u << 20) || written + static_cast<int64_t>(chunk.size()) >= size) {
      f.WriteBuffer(chunk.data(), static_cast<int>(chunk.size()));
      written += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  }
  return written;
}

// The visible editor of the program's main window once the GUI thread answers and the editor
// has been painted; nullptr while that is not so.
HWND PaintedEditor(DWORD ProcessID) {
  const HWND main = bench::ProcessWindow(ProcessID, L"TMainForm");
  if (!main) return nullptr;
  const HWND editor = bench::VisibleChild(main, L"TQvMemo");
  if (!editor) return nullptr;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer)) return nullptr;
  return GetUpdateRect(editor, nullptr, FALSE) ? nullptr : editor;
}

// Notepad's edit control once it holds the file's text, its thread answers and it has nothing
// left to paint; nullptr while that is not so.
HWND PaintedNotepad(DWORD ProcessID) {
  const HWND notepad = bench::ProcessWindow(ProcessID, L"Notepad");
  if (!notepad) return nullptr;
  HWND edit = FindWindowExW(notepad, nullptr, L"Edit", nullptr);
  if (!edit || !IsWindowVisible(edit)) return nullptr;
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 60000, &length) || length == 0) return nullptr;
  return GetUpdateRect(edit, nullptr, FALSE) || GetUpdateRect(notepad, nullptr, FALSE) ? nullptr : edit;
}

struct TRun {
  double Painted = 0;  // the file's text painted
  SIZE_T Peak = 0;
};

// Starts Exe with File and waits for Ready (given the process id) to name a window.
template <typename TReady>
bool TimeStart(const std::wstring& Exe, const std::wstring& File, TReady Ready, TRun& Run) {
  std::wstring cmd = L"\"" + Exe + L"\" \"" + File + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const auto start = std::chrono::steady_clock::now();
  if (!CreateProcessW(Exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start %ls\n", Exe.c_str());
    return false;
  }
  bool ok = true;
  for (;;) {
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_TIMEOUT) {
      std::fprintf(stderr, "%ls ended before it showed the file\n", Exe.c_str());
      ok = false;
      break;
    }
    if (Ready(pi.dwProcessId)) break;
    Sleep(2);
  }
  Run.Painted = Seconds(start);
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof(pmc);
  K32GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
  Run.Peak = std::max({pmc.PeakPagefileUsage, pmc.PeakWorkingSetSize, pmc.PrivateUsage});
  // Closed without saving: nothing was typed, so no question stands in the way.
  EnumWindows(
      [](HWND W, LPARAM P) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(W, &pid);
        if (pid == static_cast<DWORD>(P) && IsWindowVisible(W)) PostMessageW(W, WM_CLOSE, 0, 0);
        return TRUE;
      },
      static_cast<LPARAM>(pi.dwProcessId));
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ok;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
  const bool notepad = !(argc > 2 && std::strstr(argv[2], ",0"));
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = argc > 3 ? Widen(argv[3]) : std::wstring(temp) + L"fenwix-bench-startup";
  const std::wstring built = bench::BuiltProgram(argc > 4 ? argv[4] : nullptr);
  // A portable copy: its settings stay in the benchmark's folder and nothing restores an earlier
  // session.
  const std::wstring exe = bench::PortableCopy(built, folder, false);
  if (exe.empty()) return 1;
  const int64_t want = static_cast<int64_t>(megabytes * 1048576.0);
  const std::wstring file = folder + L"\\startup-" + std::to_wstring(want) + L"b.txt";
  int64_t size = FileExists(file) ? GetFileSizeByName(file) : -1;
  if (size < want) {
    const auto writing = std::chrono::steady_clock::now();
    size = WriteSample(file, want);
    std::printf("wrote %.1f MB in %.1f s\n", MB(size), Seconds(writing));
  }
  wchar_t system[MAX_PATH + 1] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring notepadExe = std::wstring(system) + L"\\notepad.exe";

  std::printf("file            %10.3f MB UTF-8\n", MB(size));
  std::vector<double> ours, theirs;
  SIZE_T peak = 0;
  for (int run = 0; run < runs; ++run) {
    TRun f;
    if (!TimeStart(exe, file, [](DWORD Pid) { return PaintedEditor(Pid) != nullptr; }, f)) return 1;
    ours.push_back(f.Painted);
    peak = std::max(peak, f.Peak);
    std::printf("run %d  Fenwix:  text painted %6.3f s\n", run + 1, f.Painted);
    if (!notepad) continue;
    TRun n;
    if (!TimeStart(notepadExe, file, [](DWORD Pid) { return PaintedNotepad(Pid) != nullptr; }, n))
      return 1;
    theirs.push_back(n.Painted);
    std::printf("run %d  notepad: text painted %6.3f s\n", run + 1, n.Painted);
  }
  const double a = Median(ours), b = Median(theirs);
  std::printf("median: Fenwix %6.3f s", a);
  if (notepad) std::printf(", Wine's notepad %6.3f s: %.2fx (goal 1.3x)", b, b > 0 ? a / b : 0.0);
  std::printf("\npeak memory     %10.1f MB  %6.2f bytes per file byte\n", MB(static_cast<int64_t>(peak)),
              size > 0 ? static_cast<double>(peak) / static_cast<double>(size) : 0.0);
  return 0;
}
