// A big coloured source through the real window: the real Fenwix.exe (a portable copy in a folder
// of the benchmark) opens a C file of the given size built from real C text (the system's headers,
// repeated), and then the same bytes named .txt, and each figure of the C file is printed beside
// the same figure of the .txt file measured in the same run:
//   - when the first rows are shown and when the whole file is read (the rows arrive on screen
//     while the rest is read; the source is offered its highlighter once the read ends);
//   - the longest freeze of the window over the idle seconds after the file is read (a WM_NULL
//     sent with SendMessageTimeout every 10 ms, the longest wait for its answer), beside the
//     longest answer of an idle window of a thread of the benchmark asked the same way in the
//     same seconds (the floor the system and the machine's load set);
//   - a key at the top and a key at the end: a character sent to the editor until the editor has
//     nothing left to paint, median and worst of five, and the longest freeze in the second after;
//   - PageDown held for 3 s from the top (key-down input at 30 a second, as a keyboard repeats):
//     frames a second (changes of the screen read back from the display), the lag of the
//     screen after the last key (the last change of the screen after it), whether the screen
//     then is the editor's current page, and beside them the floor of that lag: how long a
//     plain window of the benchmark takes from its invalidation to the display;
//   - fold all and unfold all (their shortcuts as real keys): until the screen stops changing.
//
//   bench_bigsource [megabytes=100] [idleSeconds=30] [folder=the temporary folder] [exe=..\bin\Fenwix.exe]
//
// Files above 200 MB: run under `flock /tmp/fenwix-big.lock`. The files are kept in the folder
// for later runs (delete them by hand).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

using Clock = std::chrono::steady_clock;
using bench::Seconds;

double Ms(Clock::time_point from) { return Seconds(from) * 1000.0; }
double MB(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
std::wstring Widen(const char* s) { return UTF8Decode(s); }

// The text of the system's C headers, one after the other; a small stand-in when none is found.
std::string HeaderText() {
  std::string all;
  WIN32_FIND_DATAW fd{};
  HANDLE h = FindFirstFileW(L"Z:\\usr\\include\\*.h", &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring path = std::wstring(L"Z:\\usr\\include\\") + fd.cFileName;
      HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (f == INVALID_HANDLE_VALUE) continue;
      std::string text(static_cast<size_t>(std::min<DWORD>(fd.nFileSizeLow, 4u << 20)), '\0');
      DWORD got = 0;
      ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
      CloseHandle(f);
      text.resize(got);
      // Plain ASCII only, with Windows line breaks, so that both files load the same way.
      std::string clean;
      for (char c : text) {
        if (c == '\n')
          clean += "\r\n";
        else if (c == '\t' || (c >= 32 && c < 127))
          clean += c;
      }
      all += clean;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  if (all.size() < 4096)
    all =
        "/* A stand-in for the system headers. */\r\n#include <stdio.h>\r\n\r\nstatic int count(const char* s) {\r\n"
        "  int n = 0;  // the characters\r\n  while (*s++) ++n;\r\n  return n;\r\n}\r\n\r\n";
  return all;
}

int64_t WriteSource(const std::wstring& path, int64_t size) {
  const std::string text = HeaderText();
  TFileStream f(path, fmCreate);
  int64_t written = 0;
  while (written < size) {
    f.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    written += static_cast<int64_t>(text.size());
  }
  return written;
}

// Milliseconds the window took to answer a WM_NULL (60 s at most).
double Answer(HWND Wnd) {
  const auto t = Clock::now();
  DWORD_PTR r = 0;
  SendMessageTimeoutW(Wnd, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r);
  return Ms(t);
}

// The longest answer of the window over Seconds, asked every 10 ms; with a Reference window,
// that one is asked right after each time and its longest answer goes to ReferenceWorst.
double LongestFreeze(HWND Wnd, double Seconds, HWND Reference = nullptr, double* ReferenceWorst = nullptr) {
  double worst = 0;
  for (const auto t = Clock::now(); bench::Seconds(t) < Seconds;) {
    worst = std::max(worst, Answer(Wnd));
    if (Reference && ReferenceWorst) *ReferenceWorst = std::max(*ReferenceWorst, Answer(Reference));
    Sleep(10);
  }
  return worst;
}

// The floor of a freeze: an idle window of a thread of the benchmark's own that does nothing but
// answer its messages. Asked the same way as the program's window, in the same seconds, its
// longest answer is what the system and the machine's load alone cost a round trip.
class TIdleWindow {
 public:
  TIdleWindow() {
    FThread = std::thread([this] {
      FWnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      FReady = true;
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
      DestroyWindow(FWnd);
    });
    while (!FReady) Sleep(1);
  }
  ~TIdleWindow() {
    PostMessageW(FWnd, WM_QUIT, 0, 0);
    FThread.join();
  }
  HWND Get() const { return FWnd; }

 private:
  std::thread FThread;
  HWND FWnd = nullptr;
  std::atomic<bool> FReady{false};
};

// Waits until the window answers and its editor has nothing left to paint (60 s at most).
void WaitPainted(HWND Main, HWND Editor) {
  for (const auto t = Clock::now(); Seconds(t) < 60;) {
    Answer(Main);
    if (!GetUpdateRect(Editor, nullptr, FALSE)) return;
    Sleep(1);
  }
}

void Progress(const char* What) {
  std::fprintf(stderr, "  %s\n", What);
  std::fflush(stderr);
}

// A hash of what the display shows of a strip at the editor's left, inside the gutter (the
// row numbers but their last digits): it changes with every frame that shows other rows, and
// the blinking caret never stands in it.
uint64_t ScreenHash(HWND Editor) {
  RECT r{};
  GetClientRect(Editor, &r);
  POINT origin{0, 0};
  ClientToScreen(Editor, &origin);
  const int w = std::min<int>(r.right, 48), h = r.bottom;
  if (w <= 0 || h <= 0) return 0;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  uint64_t hash = 1469598103934665603ull;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) hash = (hash ^ (p[i] & 0xFFFFFF)) * 1099511628211ull;
    SelectObject(mem, old);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return hash;
}

// Waits until the screen strip has not changed for Quiet seconds (at most Limit seconds);
// the time of its last change, in seconds from From.
double LastChange(HWND Editor, Clock::time_point From, double Quiet = 1.0, double Limit = 120.0) {
  uint64_t last = ScreenHash(Editor);
  auto changed = Clock::now();
  double at = 0;
  while (Seconds(changed) < Quiet && Seconds(From) < Limit) {
    Sleep(2);
    const uint64_t now = ScreenHash(Editor);
    if (now != last) {
      last = now;
      changed = Clock::now();
      at = std::chrono::duration<double>(changed - From).count();
    }
  }
  return at;
}

// Real keys through xdotool (Wine runs the Unix program), to the window that has the display's
// focus.
bool Xdotool(const std::wstring& Args) {
  std::wstring cmd = L"\"Z:\\usr\\bin\\xdotool\" " + Args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\usr\\bin\\xdotool", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  WaitForSingleObject(pi.hProcess, 20000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

bool Focus(HWND Main) {
  const auto xid = reinterpret_cast<uintptr_t>(GetPropW(Main, L"__wine_x11_whole_window"));
  return xid && Xdotool(L"windowfocus --sync " + std::to_wstring(xid));
}

// A real key to the program, which keeps the display's focus.
void Key(HWND Main, const wchar_t* Name) {
  Focus(Main);
  Xdotool(std::wstring(L"key ") + Name);
}

// The floor of the screen's lag: how long a plain window of the benchmark, as large as the
// editor and painted with one colour, takes from its invalidation to its new colour on the
// display as the screen check reads it (milliseconds, the median of 30).
LRESULT CALLBACK PlainProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Wnd, &ps);
    const auto n = static_cast<unsigned>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    HBRUSH b = CreateSolidBrush(RGB(n * 37 % 256, n * 91 % 256, n * 53 % 256));
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(Wnd, &ps);
    return 0;
  }
  return DefWindowProcW(Wnd, Msg, wParam, lParam);
}

double RepaintFloor() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BenchPlainWindow";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 700, 680, nullptr, nullptr,
                           wc.hInstance, nullptr);
  auto pump = [] {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  };
  std::vector<double> times;
  for (int i = 1; i <= 30; ++i) {
    pump();
    Sleep(20);
    const uint64_t before = ScreenHash(w);
    SetWindowLongPtrW(w, GWLP_USERDATA, i);
    const auto t = Clock::now();
    InvalidateRect(w, nullptr, FALSE);
    while (Seconds(t) < 2.0) {
      pump();
      if (ScreenHash(w) != before) break;
    }
    times.push_back(Ms(t));
  }
  DestroyWindow(w);
  pump();
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct TFigures {
  double Load = 0, Loaded = 0, IdleFreeze = 0, IdleFloor = 0;
  double TopKey = 0, TopKeyWorst = 0, TopAfter = 0;
  double EndKey = 0, EndKeyWorst = 0, EndAfter = 0;
  double Fps = 0, Lag = 0;
  bool Current = false;
  double FoldAll = 0, UnfoldAll = 0;
};

// Characters typed at the caret, each timed to the painted screen; the median and the worst,
// and the longest freeze of the window in the second after each.
void TimeKeys(HWND Main, HWND Editor, double& Median, double& Worst, double& After) {
  std::vector<double> times;
  After = 0;
  for (int i = 0; i < 5; ++i) {
    const auto t = Clock::now();
    DWORD_PTR r = 0;
    SendMessageTimeoutW(Editor, WM_CHAR, L'x', 1, SMTO_NORMAL, 60000, &r);
    WaitPainted(Main, Editor);
    times.push_back(Ms(t));
    After = std::max(After, LongestFreeze(Main, 1.0));
  }
  std::sort(times.begin(), times.end());
  Median = times[times.size() / 2];
  Worst = times.back();
}

// Rows is what the editor holds once the file is read; Coloured: the file type's highlighter is
// offered (and taken) after the read.
bool Run(const std::wstring& Exe, const std::wstring& File, int64_t Rows, bool Coloured, double IdleSeconds,
         TFigures& F) {
  // What an earlier run left for recovery would be offered first.
  const std::wstring kept = ExtractFilePath(Exe) + L"temp";
  WIN32_FIND_DATAW fd{};
  HANDLE h = FindFirstFileW((kept + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((kept + L"\\" + fd.cFileName).c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  std::wstring cmd = L"\"" + Exe + L"\" \"" + File + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const auto start = Clock::now();
  if (!CreateProcessW(Exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  HWND main = nullptr, editor = nullptr;
  Progress("starting");
  while (!editor) {
    if (WaitForSingleObject(pi.hProcess, 5) != WAIT_TIMEOUT) return false;
    main = bench::ProcessWindow(pi.dwProcessId, L"TMainForm");
    if (!main) continue;
    editor = bench::VisibleChild(main, L"TQvMemo");
    if (editor && GetUpdateRect(editor, nullptr, FALSE)) editor = nullptr;
  }
  // The first rows are shown while the rest is still read: the figures of a document at rest
  // wait until the editor holds all its rows and, for the source, the offer of its highlighter
  // (made once the read ends) is answered.
  WaitPainted(main, editor);
  F.Load = Seconds(start);
  for (bool asked = !Coloured;;) {
    if (const HWND question = bench::ProcessWindow(pi.dwProcessId, L"#32770")) {
      Sleep(300);
      Focus(question);
      Xdotool(L"key Return");
      Sleep(300);
      asked = true;
      continue;
    }
    DWORD_PTR rows = 0;
    SendMessageTimeoutW(editor, EM_GETLINECOUNT, 0, 0, SMTO_NORMAL, 60000, &rows);
    if (asked && static_cast<int64_t>(rows) >= Rows) break;
    if (WaitForSingleObject(pi.hProcess, 20) != WAIT_TIMEOUT || Seconds(start) > 300) return false;
  }
  WaitPainted(main, editor);
  F.Loaded = Seconds(start);
  Focus(main);
  Progress("idle");
  {
    TIdleWindow reference;
    F.IdleFreeze = LongestFreeze(main, IdleSeconds, reference.Get(), &F.IdleFloor);
  }

  Progress("key at the top");
  TimeKeys(main, editor, F.TopKey, F.TopKeyWorst, F.TopAfter);
  Progress("key at the end");
  Key(main, L"ctrl+End");
  LastChange(editor, Clock::now());
  LongestFreeze(main, 2.0);
  TimeKeys(main, editor, F.EndKey, F.EndKeyWorst, F.EndAfter);

  Progress("PageDown held");
  Key(main, L"ctrl+Home");
  LastChange(editor, Clock::now());
  LongestFreeze(main, 2.0);
  {
    // Held: a key every 33 ms for 3 s, queued as a keyboard's repeats are.
    uint64_t last = ScreenHash(editor);
    int frames = 0;
    const auto held = Clock::now();
    auto next = held;
    Clock::time_point lastKey = held, lastFrame = held;
    while (Seconds(held) < 3.0) {
      if (Clock::now() >= next) {
        // A key down as the keyboard sends it: input of the window with the focus.
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = VK_NEXT;
        in.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
        SendInput(1, &in, sizeof(in));
        lastKey = Clock::now();
        next += std::chrono::milliseconds(33);
      }
      const uint64_t h = ScreenHash(editor);
      if (h != last) {
        last = h;
        ++frames;
        lastFrame = Clock::now();
      }
    }
    INPUT up{};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = VK_NEXT;
    up.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;
    SendInput(1, &up, sizeof(up));
    // The last change of the screen after the last key: seen after the keys, or already while
    // they were sent (the frame of the last key may come before the check of the screen starts).
    const double after = LastChange(editor, lastKey);
    F.Fps = frames / 3.0;
    F.Lag = after > 0 ? after : std::max(0.0, std::chrono::duration<double>(lastFrame - lastKey).count());
    // The screen then is the editor's current page: a paint of the whole editor changes nothing.
    const uint64_t shown = ScreenHash(editor);
    InvalidateRect(editor, nullptr, FALSE);
    WaitPainted(main, editor);
    Sleep(100);
    F.Current = ScreenHash(editor) == shown;
  }

  Progress("fold all, unfold all");
  LongestFreeze(main, 2.0);
  {
    const auto t = Clock::now();
    Key(main, L"ctrl+shift+KP_Subtract");
    F.FoldAll = LastChange(editor, t, 2.0);
    WaitPainted(main, editor);
  }
  {
    const auto t = Clock::now();
    Key(main, L"ctrl+shift+KP_Add");
    F.UnfoldAll = LastChange(editor, t, 2.0);
    WaitPainted(main, editor);
  }
  // The document was typed into: ended without the question about saving.
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
  const double idle = argc > 2 ? std::atof(argv[2]) : 30.0;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = argc > 3 ? Widen(argv[3]) : std::wstring(temp) + L"fenwix-bench-bigsource";
  const std::wstring built = bench::BuiltProgram(argc > 4 ? argv[4] : nullptr);
  // The shipped highlighters beside the copy colour the source.
  const std::wstring exe = bench::PortableCopy(built, folder, true);
  if (exe.empty()) return 1;
  const std::wstring base = folder + L"\\bigsource-" + std::to_wstring(megabytes) + L"mb";
  const std::wstring c = base + L".c", txt = base + L".txt";
  int64_t size = FileExists(c) ? GetFileSizeByName(c) : -1;
  if (size < megabytes << 20) {
    size = WriteSource(c, megabytes << 20);
    DeleteFileW(txt.c_str());
  }
  if (!FileExists(txt)) CopyFileW(c.c_str(), txt.c_str(), FALSE);

  const double floor = RepaintFloor();
  TFigures fc, ft;
  // The rows the editor holds: one more than the line breaks (the last row follows the last break).
  int64_t rows = 1;
  {
    TFileStream f(c, fmOpenRead);
    std::string block(1 << 20, '\0');
    for (int64_t got; (got = f.Read(block.data(), static_cast<int64_t>(block.size()))) > 0;)
      rows += std::count(block.begin(), block.begin() + got, '\n');
  }
  if (!Run(exe, c, rows, true, idle, fc) || !Run(exe, txt, rows, false, idle, ft)) {
    std::fprintf(stderr, "the program ended or could not start\n");
    return 1;
  }
  std::printf("file                          %10.1f MB of C headers        C        .txt\n", MB(size));
  std::printf("shown after                           %10.2f s  %10.2f s\n", fc.Load, ft.Load);
  std::printf("read to the end after                %10.2f s  %10.2f s\n", fc.Loaded, ft.Loaded);
  std::printf("longest idle freeze (%2.0f s)          %10.1f ms %10.1f ms\n", idle, fc.IdleFreeze, ft.IdleFreeze);
  std::printf("  an idle window of its own, the same %10.1f ms %10.1f ms (the floor)\n", fc.IdleFloor, ft.IdleFloor);
  std::printf("key at the top, median               %10.1f ms %10.1f ms\n", fc.TopKey, ft.TopKey);
  std::printf("key at the top, worst                %10.1f ms %10.1f ms\n", fc.TopKeyWorst, ft.TopKeyWorst);
  std::printf("  longest freeze in 1 s after        %10.1f ms %10.1f ms\n", fc.TopAfter, ft.TopAfter);
  std::printf("key at the end, median               %10.1f ms %10.1f ms\n", fc.EndKey, ft.EndKey);
  std::printf("key at the end, worst                %10.1f ms %10.1f ms\n", fc.EndKeyWorst, ft.EndKeyWorst);
  std::printf("  longest freeze in 1 s after        %10.1f ms %10.1f ms\n", fc.EndAfter, ft.EndAfter);
  std::printf("PageDown held 3 s: frames a second   %10.1f    %10.1f\n", fc.Fps, ft.Fps);
  std::printf("PageDown held 3 s: screen lag        %10.2f s  %10.2f s\n", fc.Lag, ft.Lag);
  std::printf("  then the screen shows the last page %10s    %10s\n", fc.Current ? "yes" : "NO", ft.Current ? "yes" : "NO");
  std::printf("  a plain window's repaint seen after %10.1f ms (the lag's floor, median of 30)\n", floor);
  std::printf("fold all                             %10.2f s  %10.2f s\n", fc.FoldAll, ft.FoldAll);
  std::printf("unfold all                           %10.2f s  %10.2f s\n", fc.UnfoldAll, ft.UnfoldAll);
  return 0;
}
