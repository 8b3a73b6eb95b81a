// Start-up with a big file: the real Fenwix.exe (a portable copy in a folder of the benchmark) is
// started with a generated UTF-8 file on its command line, and the benchmark times the road to
// the first painted screen of that file: the main window appears, an editor exists on it, the
// program's GUI thread answers again (the file has been read) and the editor has nothing left to
// paint. The program's peak memory is read when the screen is painted, and printed with the
// file's size.
//
//   bench_startup [megabytes=1024] [folder=the temporary folder] [exe=..\bin\Fenwix.exe]
//
// The file is written once per size and kept in the folder for later runs (delete it by hand).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

struct TFound {
  DWORD ProcessID;
  HWND Wnd;
};

BOOL CALLBACK FindMainWindow(HWND Wnd, LPARAM Param) {
  auto* found = reinterpret_cast<TFound*>(Param);
  DWORD pid = 0;
  GetWindowThreadProcessId(Wnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(Wnd, cls, 64);
  if (pid != found->ProcessID || !IsWindowVisible(Wnd) || std::wstring(cls) != L"TMainForm") return TRUE;
  found->Wnd = Wnd;
  return FALSE;
}

BOOL CALLBACK FindEditor(HWND Wnd, LPARAM Param) {
  wchar_t cls[64] = {};
  GetClassNameW(Wnd, cls, 64);
  if (std::wstring(cls) != L"TQvMemo" || !IsWindowVisible(Wnd)) return TRUE;
  *reinterpret_cast<HWND*>(Param) = Wnd;
  return FALSE;
}

// The visible editor of the program's main window once the GUI thread answers and the editor
// has been painted; nullptr while that is not so.
HWND PaintedEditor(DWORD ProcessID) {
  TFound found{ProcessID, nullptr};
  EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
  if (!found.Wnd) return nullptr;
  HWND editor = nullptr;
  EnumChildWindows(found.Wnd, &FindEditor, reinterpret_cast<LPARAM>(&editor));
  if (!editor) return nullptr;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(found.Wnd, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer)) return nullptr;
  return GetUpdateRect(editor, nullptr, FALSE) ? nullptr : editor;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = argc > 2 ? Widen(argv[2]) : std::wstring(temp) + L"fenwix-bench-startup";
  wchar_t self[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring built =
      argc > 3 ? Widen(argv[3]) : ExtractFilePath(ExcludeTrailingPathDelimiter(ExtractFilePath(self))) + L"bin\\Fenwix.exe";

  ForceDirectories(folder);
  // A portable copy: its settings stay in the benchmark's folder and nothing restores an earlier
  // session.
  const std::wstring exe = folder + L"\\Fenwix.exe";
  if (!CopyFileW(built.c_str(), exe.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot prepare %ls from %ls\n", exe.c_str(), built.c_str());
    return 1;
  }
  { TFileStream ini(folder + L"\\Fenwix.ini", fmCreate); }  // empty settings beside the copy
  const std::wstring file = folder + L"\\startup-" + std::to_wstring(megabytes) + L"mb.txt";
  int64_t size = FileExists(file) ? GetFileSizeByName(file) : -1;
  if (size < megabytes << 20) {
    const auto writing = std::chrono::steady_clock::now();
    size = WriteSample(file, megabytes << 20);
    std::printf("wrote %.1f MB in %.1f s\n", MB(size), Seconds(writing));
  }

  std::wstring cmd = L"\"" + exe + L"\" \"" + file + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const auto start = std::chrono::steady_clock::now();
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start %ls\n", exe.c_str());
    return 1;
  }
  HWND editor = nullptr;
  double window = 0;
  for (;;) {
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_TIMEOUT) {
      std::fprintf(stderr, "the program ended before it showed the file\n");
      return 1;
    }
    TFound found{pi.dwProcessId, nullptr};
    if (window == 0) {
      EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
      if (found.Wnd) window = Seconds(start);
    }
    if ((editor = PaintedEditor(pi.dwProcessId)) != nullptr) break;
    Sleep(5);
  }
  const double painted = Seconds(start);
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof(pmc);
  K32GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
  const SIZE_T peak = std::max({pmc.PeakPagefileUsage, pmc.PeakWorkingSetSize, pmc.PrivateUsage});

  std::printf("file            %10.1f MB UTF-8\n", MB(size));
  std::printf("window shown    %10.2f s\n", window);
  std::printf("first painted   %10.2f s  %8.1f MB/s\n", painted, painted > 0 ? MB(size) / painted : 0.0);
  std::printf("peak memory     %10.1f MB  %6.2f bytes per file byte\n", MB(static_cast<int64_t>(peak)),
              size > 0 ? static_cast<double>(peak) / static_cast<double>(size) : 0.0);

  // Closed without saving: nothing was typed, so no question stands in the way.
  TFound found{pi.dwProcessId, nullptr};
  EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
  if (found.Wnd) PostMessageW(found.Wnd, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}
