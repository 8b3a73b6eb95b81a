// A big file in the real program: the built Fenwix.exe (a portable copy in a folder of the
// benchmark) opens a generated file, goes to its end with Ctrl+End, is left to its background
// work for a while and then saves with Ctrl+S. Throughout, a thread of the benchmark sends the
// main window an empty message again and again and times each round trip: the longest one is
// the longest time the window could not answer the user. The program's memory is sampled at the
// same time. Each figure is printed beside its reference measured in the same run: the file's
// read and decode by this process, a write, flush and rename of the same bytes, the longest
// block while the program sat idle before Ctrl+End, and the file's own size.
//
// Saving is offered for a changed document only: before Ctrl+S a key is typed and taken back.
//
//   bench_bigfile [megabytes=1024] [kind=real|short] [seconds=60] [source=Z:\usr\include]
//                 [folder=the temporary folder] [exe=..\bin\Fenwix.exe]
//
// real: the text files under the source folder, repeated up to the size (lines of real text);
// short: lines of 8 characters and CR LF (10 bytes each). The file is written once per size and
// kind and kept in the folder for later runs (delete it by hand). Run big files through
// `flock /tmp/fenwix-big.lock`.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "app/ShellUtils.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Win.h"

namespace {

using bench::Seconds;
using TClock = std::chrono::steady_clock;

double MB(double bytes) { return bytes / (1024.0 * 1024.0); }

int64_t WriteSample(const std::wstring& Path, int64_t Size, const std::string& Kind, const std::wstring& Source) {
  if (Kind == "short")
    return bench::WriteRows(Path, Size, "", [](unsigned n) {
      char row[16];
      std::snprintf(row, sizeof(row), "%c%07u\r\n", 'a' + n % 26, n % 10000000u);
      return std::string(row);
    });
  std::string text;
  bench::GatherText(Source, text, size_t(32) << 20);
  if (text.empty()) return 0;
  // Every line ended by CR LF, so that the saved bytes are the read ones.
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    size_t stop = end - 1;
    while (stop > start && (text[stop - 1] == '\r' || text[stop - 1] == '\n')) --stop;
    lines.push_back(text.substr(start, stop - start) + "\r\n");
    start = end;
  }
  return bench::WriteRows(Path, Size, "", [&](unsigned n) -> const std::string& { return lines[n % lines.size()]; });
}

// The file read and decoded from UTF-8 in blocks, as a loader must at least do.
double ReadAndDecode(const std::wstring& Path) {
  const auto start = TClock::now();
  HANDLE h = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  std::vector<char> block(4 << 20);
  std::vector<wchar_t> wide(block.size());
  DWORD got = 0;
  while (ReadFile(h, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
    MultiByteToWideChar(CP_UTF8, 0, block.data(), static_cast<int>(got), wide.data(), static_cast<int>(wide.size()));
  CloseHandle(h);
  return Seconds(start);
}

// The same bytes written to a new file beside it, flushed and renamed over a copy: what a safe
// save must do at least.
double WriteFlushRename(const std::wstring& Path) {
  const std::wstring temp = Path + L".bench-tmp", target = Path + L".bench-copy";
  HANDLE in = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return 0;
  { TFileStream t(target, fmCreate); }
  const auto start = TClock::now();
  HANDLE out = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::vector<char> block(4 << 20);
  DWORD got = 0, put = 0;
  while (ReadFile(in, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
    ::WriteFile(out, block.data(), got, &put, nullptr);
  FlushFileBuffers(out);
  CloseHandle(out);
  MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
  const double s = Seconds(start);
  CloseHandle(in);
  DeleteFileW(target.c_str());
  return s;
}

BOOL CALLBACK PrintText(HWND Wnd, LPARAM) {
  wchar_t text[512] = {};
  GetWindowTextW(Wnd, text, 511);
  if (text[0]) std::printf("  | %ls\n", text);
  return TRUE;
}

void Keys(std::initializer_list<std::pair<WORD, bool>> Strokes);

// Answers a question the program asks with its default button (Enter), as a user who only
// wants the file would; the question is printed.
bool AnswerDialog(DWORD ProcessID, HWND Main) {
  // Any visible window of the process but its main window is a question it asks.
  const HWND question = bench::ProcessWindow(ProcessID, std::wstring(), Main);
  if (!question) return false;
  wchar_t title[256] = {};
  GetWindowTextW(question, title, 255);
  std::printf("the program asked (%ls), answered with Enter:\n", title);
  EnumChildWindows(question, &PrintText, 0);
  SetForegroundWindow(question);
  Sleep(200);
  Keys({{VK_RETURN, true}, {VK_RETURN, false}});
  Sleep(500);
  return true;
}

// What the watcher thread measures, per phase.
struct TPhase {
  std::atomic<double> LongestMs{0};
  std::atomic<uint64_t> PeakBytes{0};
};

class TWatcher {
 public:
  TWatcher(HANDLE Process, HWND Wnd) : FProcess(Process), FWnd(Wnd) {
    FThread = std::thread([this] { Run(); });
  }
  ~TWatcher() {
    FStop = true;
    FThread.join();
  }
  void Enter(TPhase* Phase) { FPhase = Phase; }
  uint64_t Committed() const { return Sample(); }

 private:
  uint64_t Sample() const {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof(pmc);
    K32GetProcessMemoryInfo(FProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
    return std::max<uint64_t>({pmc.PrivateUsage, pmc.PagefileUsage, pmc.WorkingSetSize});
  }
  void Run() {
    while (!FStop) {
      TPhase* phase = FPhase.load();
      const auto start = TClock::now();
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(FWnd, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &answer);
      const double ms = Seconds(start) * 1000;
      const uint64_t mem = Sample();
      // A round trip that began in one phase counts there.
      if (phase) {
        if (ms > phase->LongestMs) phase->LongestMs = ms;
        if (mem > phase->PeakBytes) phase->PeakBytes = mem;
      }
      Sleep(5);
    }
  }
  HANDLE FProcess;
  HWND FWnd;
  std::atomic<TPhase*> FPhase{nullptr};
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

void Keys(std::initializer_list<std::pair<WORD, bool>> Strokes) {
  std::vector<INPUT> in;
  for (const auto& [vk, down] : Strokes) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (vk == VK_END ? KEYEVENTF_EXTENDEDKEY : 0);
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

FILETIME WriteTime(const std::wstring& Path) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  GetFileAttributesExW(Path.c_str(), GetFileExInfoStandard, &d);
  return d.ftLastWriteTime;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
  const std::string kind = argc > 2 ? argv[2] : "real";
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  const std::wstring source = argc > 4 ? UTF8Decode(argv[4]) : L"Z:\\usr\\include";
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = argc > 5 ? UTF8Decode(argv[5]) : std::wstring(temp) + L"fenwix-bench-bigfile";
  const std::wstring built = bench::BuiltProgram(argc > 6 ? argv[6] : nullptr);
  if (kind != "real" && kind != "short") {
    std::fprintf(stderr, "kind must be real or short\n");
    return 1;
  }

  const std::wstring exe = bench::PortableCopy(built, folder, true);
  if (exe.empty()) return 1;
  const std::wstring file = folder + L"\\bigfile-" + UTF8Decode(kind.c_str()) + L"-" + std::to_wstring(megabytes) + L"mb.txt";
  int64_t size = FileExists(file) ? GetFileSizeByName(file) : -1;
  if (size < megabytes << 20) {
    const auto writing = TClock::now();
    size = WriteSample(file, megabytes << 20, kind, source);
    if (size <= 0) {
      std::fprintf(stderr, "no text files under %ls\n", source.c_str());
      return 1;
    }
    std::printf("wrote %.1f MB in %.1f s\n", MB(static_cast<double>(size)), Seconds(writing));
  }
  const double fileBytes = static_cast<double>(size);
  ReadAndDecode(file);  // warm
  const double readDecode = ReadAndDecode(file);
  const double writeRename = WriteFlushRename(file);

  std::wstring cmd = L"\"" + exe + L"\" \"" + file + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const auto start = TClock::now();
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start %ls\n", exe.c_str());
    return 1;
  }
  // Open: the editor shows the file and the window answers with nothing left to paint.
  HWND main = nullptr, editor = nullptr;
  for (;;) {
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_TIMEOUT) {
      std::fprintf(stderr, "the program ended before it showed the file\n");
      return 1;
    }
    if (!main) main = bench::ProcessWindow(pi.dwProcessId, L"TMainForm");
    if (main && Seconds(start) > 1 && AnswerDialog(pi.dwProcessId, main)) continue;
    if (main) {
      editor = bench::VisibleChild(main, L"TQvMemo");
      // Shown once the window answers at once again: the load no longer holds it.
      DWORD_PTR answer = 0;
      const auto asked = TClock::now();
      if (editor && SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &answer) && Seconds(asked) < 0.05)
        break;
    }
    Sleep(5);
  }
  const double opened = Seconds(start);

  TPhase rest, background, save;
  {
    TWatcher watcher(pi.hProcess, main);
    // At rest: a few seconds before anything is asked of it.
    watcher.Enter(&rest);
    Sleep(3000);
    SetForegroundWindow(main);
    SetFocus(editor);
    watcher.Enter(&background);
    Keys({{VK_CONTROL, true}, {VK_END, true}, {VK_END, false}, {VK_CONTROL, false}});
    Sleep(static_cast<DWORD>(seconds) * 1000);

    watcher.Enter(&save);
    const FILETIME before = WriteTime(file);
    // Saving is offered for a changed document only: a key typed and taken back again, so that
    // the bytes saved are the bytes read.
    Keys({{'X', true}, {'X', false}, {VK_BACK, true}, {VK_BACK, false}});
    Sleep(300);
    const auto saving = TClock::now();
    Keys({{VK_CONTROL, true}, {'S', true}, {'S', false}, {VK_CONTROL, false}});
    double saved = -1;
    while (Seconds(saving) < 1200) {
      const FILETIME now = WriteTime(file);
      if (CompareFileTime(&now, &before) != 0 && GetFileSizeByName(file) == size) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &answer);
        saved = Seconds(saving);
        break;
      }
      AnswerDialog(pi.dwProcessId, main);
      Sleep(20);
    }
    Sleep(2000);  // what the save leaves behind settles
    watcher.Enter(nullptr);

    std::printf("file               %10.1f MB, %s lines\n", MB(fileBytes), kind.c_str());
    std::printf("open               %10.2f s    read+decode %.2f s\n", opened, readDecode);
    std::printf("save (Ctrl+S)      %10.2f s    write+flush+rename %.2f s\n", saved, writeRename);
    auto perByte = [&](const TPhase& p) { return static_cast<double>(p.PeakBytes.load()) / fileBytes; };
    std::printf("memory at rest     %10.2f B/B  (file 1.00)\n", perByte(rest));
    std::printf("memory background  %10.2f B/B  after Ctrl+End, %d s\n", perByte(background), seconds);
    std::printf("memory saving      %10.2f B/B\n", perByte(save));
    std::printf("longest block      %10.0f ms   at rest %.0f ms\n", background.LongestMs.load(), rest.LongestMs.load());
    std::printf("longest block save %10.0f ms   at rest %.0f ms\n", save.LongestMs.load(), rest.LongestMs.load());
  }
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof(pmc);
  K32GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
  std::printf("peak working set   %10.2f B/B  (whole run, load included)\n",
              static_cast<double>(std::max<SIZE_T>(pmc.PeakWorkingSetSize, pmc.PeakPagefileUsage)) / fileBytes);

  PostMessageW(main, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}
