// Find in files over about a gigabyte of C headers (copies of /usr/include and mingw's headers,
// made once into a folder of the temporary folder and kept for later runs), against
// grep -r -F -n -o -a over the same folder in the same run, with the page cache warm: a rare
// and a common word, the worker's run timed from its start to its end notification, grep's
// inside its shell; the counts must be equal. Each run also prints beside the floor Wine sets,
// measured first in the same run: the folder listed and a bare loop opening, reading and closing
// the same files (goal: the worker within 1.2 times of it; grep reads through no Wine layer and
// is shown for what it is). Then a
// typist thread posts keys to an editor every 50 ms, first with no run, then while a run over
// the folder fills the window's results tree below the editor: the median and 99th percentile
// of key-to-repaint, each key timed from when it was due (goal: within 1.5 times of no run).
//
//   bench_findinfiles [megabytes=1024] [keys=200] [folder=<temp>\fenwix-bench-headers] [what] [word]
//
// what: "stages" times the stages of a run one by one over the folder (listing, opening,
// reading, decoding, searching, making rows, then listing and reading ahead on 1 to 4 reader
// threads); "listing" times each system call of a folder listing; "keys" times only the keys,
// during a run of word (default "const"); "fill" times the window's thread putting rows into
// the results tree alone; "keyswhile" times the keys during one part of a run's load (see
// KeysWhile); "profile" times the keys as "keys" does and also where the window's thread spends
// its time (TLoopProfile).
#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/SearchResults.h"
#include "memo/editor/QvMemo.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Application.h"
#include "platform/Thread.h"
#include "search/AdvSearchReadAhead.h"
#include "search/AdvSearchText.h"
#include "search/AdvSearchThread.h"
#include "common/QvUniUtils.h"
#include "platform/RegEx.h"

namespace {

using bench::UnixName;
using bench::Drain;

std::string ReadAll(const std::wstring& path) {
  std::string out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0;
  CloseHandle(h);
  return ok;
}

// Runs a shell script (a Unix program, through Wine) and waits for it, serving messages. Wine
// gives no handle to wait on for a Unix program: the script ends by writing a marker file.
bool RunShell(const std::wstring& folder, const std::string& script) {
  const std::wstring file = folder + L"\\..\\fenwix-bench-run.sh", done = folder + L"\\..\\fenwix-bench-run.done";
  DeleteFileW(done.c_str());
  const std::string unixDone = UnixName(folder) + "/../fenwix-bench-run.done";
  if (!WriteAll(file, script + "\necho ok > '" + unixDone + ".tmp' && mv '" + unixDone + ".tmp' '" + unixDone + "'\n"))
    return false;
  const std::string unixFile = UnixName(file);
  const std::wstring sh = L"Z:\\bin\\sh";
  std::wstring cmd = L"\"" + sh + L"\" \"" + std::wstring(unixFile.begin(), unixFile.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(sh.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Drain();
    Sleep(20);
  }
  DeleteFileW(file.c_str());
  DeleteFileW(done.c_str());
  return true;
}

// The window's side: counts rows as they come.
class TCounter : public IAdvSearchHost, public IAdvSearchSink {
 public:
  int64_t Rows = 0;
  int Batches = 0;
  TAdvSearchDone Done;
  bool Finished = false;
  TQvCustomMemo* AdvSearchCurrentMemo() override { return nullptr; }
  int AdvSearchPageCount() override { return 0; }
  TQvCustomMemo* AdvSearchPageMemo(int) override { return nullptr; }
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    Rows += static_cast<int64_t>(Items.size());
    ++Batches;
  }
  void SetSearchCount(int) override {}
  void SearchDone(const TAdvSearchDone& D) override {
    Done = D;
    Finished = true;
  }
};

// The window's side as the program has it: the rows go into the results tree, each batch timed
// on the GUI thread (the time a key may wait behind it).
class TTreeFiller : public IAdvSearchHost, public IAdvSearchSink {
 public:
  explicit TTreeFiller(TSearchResults& Results) : FResults(Results) {}
  double Slowest = 0, Total = 0;  // ms
  int Batches = 0;
  int SlowBatches = 0;  // batches of 5 ms or more, and their rows
  int64_t SlowRows = 0;
  int64_t Rows = 0;
  TQvCustomMemo* AdvSearchCurrentMemo() override { return nullptr; }
  int AdvSearchPageCount() override { return 0; }
  TQvCustomMemo* AdvSearchPageMemo(int) override { return nullptr; }
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    const auto t = std::chrono::steady_clock::now();
    for (const TAdvSearchItem& i : Items)
      FResults.AddSearchItem(i.sFile, i.sText, i.line, i.posx, i.slen, i.len, i.bReplace, i.textoffset, i.wsMatch,
                             std::wstring(), i.sHexAddress);
    const double ms = bench::Seconds(t) * 1000;
    if (ms >= 5) {
      ++SlowBatches;
      SlowRows += static_cast<int64_t>(Items.size());
    }
    Slowest = std::max(Slowest, ms);
    Total += ms;
    ++Batches;
    Rows += static_cast<int64_t>(Items.size());
  }
  void SetSearchCount(int Value) override { FResults.SetSearchCount(Value); }
  void SearchDone(const TAdvSearchDone& Done) override {
    const auto t = std::chrono::steady_clock::now();
    FResults.SetSearchFileTotal(Done.FilesSearched);
    FResults.RunDone(Done.ErrorMessage);
    EndMs = bench::Seconds(t) * 1000;
  }
  double EndMs = 0;  // the run's end put into the results

 private:
  TSearchResults& FResults;
};

TAdvSearchOptions Request(const std::wstring& folder, const std::wstring& word) {
  TAdvSearchOptions o;
  o.sFind = word;
  o.bCase = true;
  o.bFolder = o.bSubFolders = o.bListItemsFound = true;
  o.sFolder = folder;
  o.sFileTypes = L"*.*";
  return o;
}

struct TKeys {
  double Median = 0, P99 = 0;
  int Count = 0;
  // The same over the first kEarlyKeys keys only: during a run, the time its files are read and
  // searched (the rest of a run whose rows go into the window slowly would dilute the figures).
  double EarlyMedian = 0, EarlyP99 = 0;
};
constexpr size_t kEarlyKeys = 300;

// A thread of the benchmark's own: a typist, or a load beside the window's thread.
class TLoadThread : public TThread {
 public:
  explicit TLoadThread(std::function<void(TLoadThread&)> Body) : FBody(std::move(Body)) {}
  ~TLoadThread() override {
    if (!GetSuspended() && !GetFinished()) {
      Terminate();
      WaitFor();
    }
  }
  bool Stopping() const { return GetTerminated(); }

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TLoadThread&)> FBody;
};

// Where the window's thread spends its time while keys are typed: every serving of the workers'
// calls and every message timed, the slowest kept with what they were; and each key's wait cut
// into the typist's lateness (due to posted), the queue (posted to taken) and the handling
// (taken to repainted).
struct TLoopProfile {
  struct TEvent {
    double Ms = 0;     // how long it took
    double At = 0;     // when it began, ms from the start of the typing
    UINT Msg = 0;      // the message (0: the workers' calls served)
  };
  std::vector<TEvent> Slowest;
  double SyncMs = 0, KeysMs = 0, PaintMs = 0, OtherMs = 0, WaitMs = 0;
  int64_t Loops = 0, Waits = 0, Messages = 0;
  std::vector<double> Late, Queued, Handled;
  void Note(double Ms, double At, UINT Msg) {
    if (Slowest.size() < 25 || Ms > Slowest.back().Ms) {
      Slowest.push_back({Ms, At, Msg});
      std::sort(Slowest.begin(), Slowest.end(), [](const TEvent& a, const TEvent& b) { return a.Ms > b.Ms; });
      if (Slowest.size() > 25) Slowest.pop_back();
    }
  }
};

double Percentile(std::vector<double> V, int P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[std::min(V.size() - 1, V.size() * static_cast<size_t>(P) / 100)];
}

void PrintProfile(const TLoopProfile& P) {
  std::printf("window's thread: %lld rounds, %lld messages, %lld waits (%.0f ms waiting); workers' calls %.0f ms, "
              "keys %.0f ms, painting %.0f ms, other messages %.0f ms\n",
              static_cast<long long>(P.Loops), static_cast<long long>(P.Messages), static_cast<long long>(P.Waits),
              P.WaitMs, P.SyncMs, P.KeysMs, P.PaintMs, P.OtherMs);
  std::printf("each key, median / 99th percentile / most: typist late %.2f / %.2f / %.2f, queued %.2f / %.2f / %.2f, "
              "handled %.2f / %.2f / %.2f\n",
              Percentile(P.Late, 50), Percentile(P.Late, 99), Percentile(P.Late, 100), Percentile(P.Queued, 50),
              Percentile(P.Queued, 99), Percentile(P.Queued, 100), Percentile(P.Handled, 50), Percentile(P.Handled, 99),
              Percentile(P.Handled, 100));
  std::printf("the slowest:");
  for (const TLoopProfile::TEvent& e : P.Slowest)
    std::printf(" %.1f ms %s%04X at %.0f;", e.Ms, e.Msg ? "message " : "calls ", e.Msg, e.At);
  std::printf("\n");
  std::fflush(stdout);
}

// A typist thread posts a key to the editor every 50 ms, as typed keys arrive whatever the
// window's thread is doing, while Busy() holds (at least Min keys, at most Max). The window's
// thread serves its messages and the workers' calls; each key is timed from the moment it was
// due until the editor has repainted after it.
template <typename TBusy>
TKeys TypeKeys(TQvMemo* memo, int Min, int Max, TBusy Busy, TLoopProfile* Profile = nullptr) {
  using clock = std::chrono::steady_clock;
  HWND h = memo->GetHandle();
  static const wchar_t kTyped[] = L"int x = 1; ";
  const size_t cap = static_cast<size_t>(std::min(Max, 100000));
  std::vector<clock::time_point> due(cap), postedAt(cap), takenAt(cap);
  std::atomic<size_t> posted{0};
  TLoadThread typist([&](TLoadThread& self) {
    const clock::time_point start = clock::now();
    for (size_t k = 0; k < cap && !self.Stopping(); ++k) {
      const clock::time_point at = start + std::chrono::milliseconds(50 * k);
      while (clock::now() < at && !self.Stopping()) Sleep(1);
      const wchar_t c = kTyped[k % (sizeof(kTyped) / sizeof(wchar_t) - 1)];
      due[k] = at;
      postedAt[k] = clock::now();
      posted.store(k + 1);
      PostMessageW(h, WM_KEYDOWN, VkKeyScanW(c) & 0xFF, 1);
      PostMessageW(h, WM_CHAR, c, 1);
      PostMessageW(h, WM_KEYUP, VkKeyScanW(c) & 0xFF, 0xC0000001);
    }
  });
  std::vector<double> times;
  typist.Start();
  const clock::time_point begin = clock::now();
  auto ms = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  while (times.size() < cap && (static_cast<int>(times.size()) < Min || Busy())) {
    clock::time_point a = clock::now();
    bool any = TThread::CheckSynchronize(0);
    if (Profile) {
      const clock::time_point b = clock::now();
      ++Profile->Loops;
      if (any) {
        Profile->SyncMs += ms(a, b);
        Profile->Note(ms(a, b), ms(begin, a), 0);
      }
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      if (Profile) {
        a = clock::now();
        if (msg.message == WM_KEYDOWN && msg.hwnd == h && times.size() < posted.load() &&
            takenAt[times.size()] == clock::time_point())
          takenAt[times.size()] = a;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      const bool key = msg.message == WM_KEYUP && msg.hwnd == h && times.size() < posted.load();
      if (key) UpdateWindow(h);
      if (Profile) {
        const clock::time_point b = clock::now();
        const double d = ms(a, b);
        ++Profile->Messages;
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
          Profile->KeysMs += d;
        else if (msg.message == WM_PAINT)
          Profile->PaintMs += d;
        else if (msg.message == TApplication::CM_SYNCHRONIZE)
          Profile->SyncMs += d;
        else
          Profile->OtherMs += d;
        Profile->Note(d, ms(begin, a), msg.message);
      }
      if (key) {
        const size_t k = times.size();
        const clock::time_point now = clock::now();
        times.push_back(ms(due[k], now));
        if (Profile) {
          Profile->Late.push_back(ms(due[k], postedAt[k]));
          if (takenAt[k] != clock::time_point()) {
            Profile->Queued.push_back(ms(postedAt[k], takenAt[k]));
            Profile->Handled.push_back(ms(takenAt[k], now));
          }
        }
      }
    }
    if (!any) {
      a = clock::now();
      MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (Profile) {
        ++Profile->Waits;
        Profile->WaitMs += ms(a, clock::now());
      }
    }
  }
  typist.Terminate();
  typist.WaitFor();
  Drain();
  TKeys k;
  if (times.empty()) return k;
  std::vector<double> early(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(std::min(times.size(), kEarlyKeys)));
  std::sort(early.begin(), early.end());
  k.EarlyMedian = early[early.size() / 2];
  k.EarlyP99 = early[std::min(early.size() - 1, early.size() * 99 / 100)];
  std::sort(times.begin(), times.end());
  k.Count = static_cast<int>(times.size());
  k.Median = times[times.size() / 2];
  k.P99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  return k;
}

// Where a run's time goes, stage by stage over the same files: listing, opening, reading,
// decoding, searching and making rows; then opening and reading on several threads at once.
// The listing's system calls, each timed over every folder of the tree.
void ListingCalls(const std::wstring& folder) {
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  clock::duration open{}, id{}, list{}, close{}, find{};
  std::vector<std::wstring> todo{folder + L"\\"};
  std::vector<uint64_t> buf(32 * 1024);
  int64_t entries = 0, folders = 0;
  while (!todo.empty()) {
    const std::wstring dir = todo.back();
    todo.pop_back();
    ++folders;
    auto a = clock::now();
    HANDLE h = CreateFileW(dir.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    auto b = clock::now();
    open += b - a;
    if (h == INVALID_HANDLE_VALUE) continue;
    BYTE idInfo[24];
    GetFileInformationByHandleEx(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(18), idInfo, sizeof idInfo);
    auto c = clock::now();
    id += c - b;
    while (GetFileInformationByHandleEx(h, FileFullDirectoryInfo, buf.data(), static_cast<DWORD>(buf.size() * 8))) {
      for (auto* at = reinterpret_cast<const unsigned char*>(buf.data());;) {
        const auto* e = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
        ++entries;
        const std::wstring name(e->FileName, e->FileNameLength / 2);
        if ((e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") todo.push_back(dir + name + L"\\");
        if (!e->NextEntryOffset) break;
        at += e->NextEntryOffset;
      }
    }
    auto d = clock::now();
    list += d - c;
    CloseHandle(h);
    auto e = clock::now();
    close += e - d;
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileExW((dir + L"*.*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (f != INVALID_HANDLE_VALUE) {
      while (FindNextFileW(f, &fd)) {
      }
      FindClose(f);
    }
    find += clock::now() - e;
  }
  std::printf("listing calls over %lld folders, %lld entries: open %.0f ms, id %.0f ms, entries %.0f ms, close %.0f ms; "
              "the find functions %.0f ms\n",
              static_cast<long long>(folders), static_cast<long long>(entries), ms(open), ms(id), ms(list), ms(close),
              ms(find));
  std::fflush(stdout);
}

void Stages(const std::wstring& folder) {
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::vector<advsearch::TListedFile> files;
  auto t0 = clock::now();
  advsearch::WalkFolderFiles(folder, L"*.*", true, [&](advsearch::TListedFile&& f) { files.push_back(std::move(f)); },
                             nullptr);
  std::printf("stage list: %zu files %.0f ms\n", files.size(), ms(clock::now() - t0));
  t0 = clock::now();
  for (const advsearch::TListedFile& f : files) {
    HANDLE h = CreateFileW(f.Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  std::printf("stage open+close: %.0f ms\n", ms(clock::now() - t0));
  clock::duration read{}, decode{}, search{}, rows{};
  std::wstring text;
  std::string bytes;
  TAdvSearchOptions o;
  o.sFind = L"const";
  o.bCase = true;
  o.bListItemsFound = true;
  advsearch::TTextSearch s;
  s.Options = o;
  TPerlRegEx re;
  int64_t found = 0, made = 0;
  std::vector<TAdvSearchItem> batch;
  for (const advsearch::TListedFile& f : files) {
    auto a = clock::now();
    if (!advsearch::ReadFileBytes(f.Path, f.Size, bytes)) continue;
    auto b = clock::now();
    read += b - a;
    advsearch::DecodeSearchBytes(bytes, text);
    auto c = clock::now();
    decode += c - b;
    for (int at = 1; (at = WFindText(o.sFind, text, at, 0, false)) > 0; at += 5) ++found;
    auto d = clock::now();
    search += d - c;
    s.File = f.Path;
    batch.clear();
    made += advsearch::SearchText(text, s, re, [&](TAdvSearchItem&& i) { batch.push_back(std::move(i)); });
    rows += clock::now() - d;
  }
  std::printf("stage read (open, read, close) %.0f ms, decode %.0f ms, search %.0f ms (%lld found), search with rows "
              "%.0f ms (%lld rows)\n",
              ms(read), ms(decode), ms(search), static_cast<long long>(found), ms(rows), static_cast<long long>(made));
  std::vector<std::wstring> folders{folder + L"\\"};
  for (int readers : {1, 2, 3, 4}) {
    t0 = clock::now();
    advsearch::TFolderReadAhead ahead(folders, L"*.*", true, readers);
    advsearch::TFolderReadAhead::TFile f;
    int64_t n = 0, total = 0;
    while (ahead.Next(f)) {
      ++n;
      total += static_cast<int64_t>(f.Bytes.size());
    }
    std::printf("stage list and read ahead on %d readers: %lld files, %lld MB, %.0f ms\n", readers,
                static_cast<long long>(n), static_cast<long long>(total >> 20), ms(clock::now() - t0));
  }
  std::fflush(stdout);
}

// The floor that the system sets under Wine: the listed files opened, read and closed in a bare
// loop with the plain calls, on Threads threads (each taking every Threads-th file). Seconds.
double BareReadLoop(const std::vector<advsearch::TListedFile>& files, int Threads, int64_t& bytes) {
  std::atomic<int64_t> total{0};
  const auto t = std::chrono::steady_clock::now();
  {
    std::vector<std::unique_ptr<TLoadThread>> threads;
    for (int n = 0; n < Threads; ++n) {
      threads.push_back(std::make_unique<TLoadThread>([&, n](TLoadThread&) {
        std::vector<char> buf(1 << 20);
        int64_t got = 0;
        for (size_t i = static_cast<size_t>(n); i < files.size(); i += static_cast<size_t>(Threads)) {
          HANDLE h = CreateFileW(files[i].Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
          if (h == INVALID_HANDLE_VALUE) continue;
          DWORD n2 = 0;
          while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &n2, nullptr) && n2 > 0) got += n2;
          CloseHandle(h);
        }
        total += got;
      }));
    }
    for (auto& th : threads) th->Start();
    for (auto& th : threads) th->WaitFor();
  }
  bytes = total.load();
  return bench::Seconds(t);
}

// Keys while only one part of a run's load goes, to tell which part delays them: "read N" (the
// listing and N reader threads, the files taken and dropped), "spin" (one thread busy on the
// processor, no system calls), "alloc" (one thread making and dropping strings) or "open" (one
// thread opening and closing the files in turn).
void KeysWhile(TQvMemo* memo, int keys, const TKeys& idle, const std::wstring& folder, const std::string& what,
               int readers) {
  std::atomic<bool> busy{true};
  std::vector<advsearch::TListedFile> files;
  if (what == "open")
    advsearch::WalkFolderFiles(folder, L"*.*", true, [&](advsearch::TListedFile&& f) { files.push_back(std::move(f)); },
                               nullptr);
  TLoadThread load([&](TLoadThread& self) {
    if (what == "read") {
      std::vector<std::wstring> folders{folder + L"\\"};
      advsearch::TFolderReadAhead ahead(folders, L"*.*", true, readers);
      advsearch::TFolderReadAhead::TFile f;
      while (!self.Stopping() && ahead.Next(f)) {
      }
    } else if (what == "open") {
      for (const advsearch::TListedFile& f : files) {
        if (self.Stopping()) break;
        HANDLE h = CreateFileW(f.Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      }
    } else if (what == "alloc") {
      // Strings made and dropped as a run makes its rows.
      std::vector<std::wstring> rows;
      while (!self.Stopping()) {
        for (int i = 0; i < 1000; ++i) rows.push_back(L"Z:\\some\\folder\\of\\headers\\file" + std::to_wstring(i));
        rows.clear();
      }
    } else {
      volatile uint64_t x = 0;
      while (!self.Stopping())
        for (int i = 0; i < 1000000; ++i) x = x + i;
    }
    busy = false;
  });
  load.Start();
  TLoopProfile profile;
  const TKeys k = TypeKeys(memo, keys, keys, [&] { return busy.load(); }, &profile);
  load.Terminate();
  load.WaitFor();
  PrintProfile(profile);
  std::printf("keys while %s (%d): %.2f / %.2f (%d keys)   ratio %.2f / %.2f\n", what.c_str(), readers, k.Median,
              k.P99, k.Count, idle.Median > 0 ? k.Median / idle.Median : 0.0, idle.P99 > 0 ? k.P99 / idle.P99 : 0.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 1024;
  const int keys = argc > 2 ? std::atoi(argv[2]) : 200;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"fenwix-bench-headers";
  if (argc > 3) {
    const std::string a = argv[3];
    folder.assign(a.begin(), a.end());
  }
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::string unixFolder = UnixName(folder);
  if (unixFolder.empty()) {
    std::printf("the folder has no Unix name: this benchmark runs under Wine\n");
    return 1;
  }
  // Copies of the headers (links followed) until the size; a folder of an earlier run with
  // the same size is kept.
  const std::wstring marker = folder + L"\\.size";
  if (ReadAll(marker) != std::to_string(megabytes)) {
    std::printf("copying headers into %ls ...\n", folder.c_str());
    std::fflush(stdout);
    const std::string script = "cd '" + unixFolder + "' || exit 1\n"
        "rm -rf copy* .size\n"
        "i=0\n"
        "while [ $(du -sm --apparent-size . | cut -f1) -lt " + std::to_string(megabytes) + " ]; do\n"
        "  mkdir copy$i && cp -rL /usr/include copy$i/include 2>/dev/null; cp -rL /usr/x86_64-w64-mingw32/include copy$i/mingw 2>/dev/null\n"
        "  i=$((i+1))\n"
        "done\n"
        "printf " + std::to_string(megabytes) + " > .size\n";
    if (!RunShell(folder, script) || ReadAll(marker) != std::to_string(megabytes)) {
      std::printf("copying failed\n");
      return 1;
    }
  }
  const std::string sizes = [&] {
    RunShell(folder, "cd '" + unixFolder + "' && (du -sm --apparent-size . | cut -f1; find . -type f | wc -l) > ../fenwix-bench-size.txt\n");
    std::string s = ReadAll(folder + L"\\..\\fenwix-bench-size.txt");
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
  }();
  std::printf("folder %ls: MB and files: %s\n", folder.c_str(), sizes.c_str());

  if (argc > 4 && std::strcmp(argv[4], "stages") == 0) {
    Stages(folder);
    return 0;
  }
  if (argc > 4 && std::strcmp(argv[4], "listing") == 0) {
    ListingCalls(folder);
    return 0;
  }
  // grep: once to warm the cache, then timed inside the shell (nanoseconds) with its count.
  auto grep = [&](const std::string& word, int64_t& count) {
    const std::string script = "cd '" + unixFolder + "' || exit 1\n"
        "grep -r -F -n -o -a '" + word + "' . > /dev/null\n"
        "s=$(date +%s%N)\n"
        "n=$(grep -r -F -n -o -a '" + word + "' . | wc -l)\n"
        "e=$(date +%s%N)\n"
        "echo $n $((e - s)) > ../fenwix-bench-grep.txt\n";
    RunShell(folder, script);
    const std::string out = ReadAll(folder + L"\\..\\fenwix-bench-grep.txt");
    long long n = -1, ns = 0;
    std::sscanf(out.c_str(), "%lld %lld", &n, &ns);
    count = n;
    return static_cast<double>(ns) / 1e9;
  };
  auto worker = [&](const std::wstring& word, TCounter& c) {
    TAdvSearchRunner runner(c, c);
    const auto t = std::chrono::steady_clock::now();
    runner.Start(Request(folder, word));
    runner.WaitFor();
    return bench::Seconds(t);
  };
  bool ok = true;
  // "keys" as the fourth argument: only the key timing, during a run of the fifth (default "const").
  const bool profile = argc > 4 && std::strcmp(argv[4], "profile") == 0;
  const bool keysOnly = argc > 4 && (std::strcmp(argv[4], "keys") == 0 || std::strcmp(argv[4], "keyswhile") == 0 ||
                                      std::strcmp(argv[4], "fill") == 0 || profile);
  const std::string keysWord = argc > 5 ? argv[5] : "const";
  // Wine's floor, measured first: the folder listed and every file opened, read and closed by a
  // bare loop (the best of one and two threads), with nothing searched.
  double floor = -1;
  if (!keysOnly) {
    std::vector<advsearch::TListedFile> files;
    const auto t = std::chrono::steady_clock::now();
    advsearch::WalkFolderFiles(folder, L"*.*", true, [&](advsearch::TListedFile&& f) { files.push_back(std::move(f)); },
                               nullptr);
    const double listing = bench::Seconds(t);
    for (int threads : {1, 2}) {
      int64_t bytes = 0;
      const double s = BareReadLoop(files, threads, bytes);
      std::printf("floor: %zu files listed in %.3f s, opened, read and closed on %d thread%s in %.3f s (%lld MB)\n",
                  files.size(), listing, threads, threads == 1 ? "" : "s", s, static_cast<long long>(bytes >> 20));
      if (floor < 0 || listing + s < floor) floor = listing + s;
    }
    std::fflush(stdout);
  }
  for (const char* word : {"IPPROTO_MPTCP", "const"}) {
    if (keysOnly) break;
    int64_t grepCount = 0;
    const double g = grep(word, grepCount);
    TCounter c;
    const std::wstring w(word, word + std::strlen(word));
    const double t = worker(w, c);
    std::printf("%-14s worker %8.3f s %10lld rows (%d files, %d batches)   grep %8.3f s %10lld   ratio %.2f%s\n",
                word, t, static_cast<long long>(c.Rows), c.Done.FilesSearched, c.Batches, g,
                static_cast<long long>(grepCount), g > 0 ? t / g : 0.0, c.Rows == grepCount ? "" : "   COUNTS DIFFER");
    std::printf("%-14s worker %8.3f s   floor %8.3f s   ratio %.2f  (goal: at most 1.2)\n", word, t, floor,
                floor > 0 ? t / floor : 0.0);
    ok = ok && c.Rows == grepCount;
    std::fflush(stdout);
  }

  // Keys while nothing runs, then while a run of the common word goes.
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 900, 900);
  TQvMemo* memo = TQvMemo::Create(form.get());
  memo->SetParent(form.get());
  memo->SetBounds(0, 0, 880, 560);
  // The results area below the editor, as the window has it.
  auto* area = new TPanel(form.get());
  area->SetParent(form.get());
  area->SetHeight(300);
  area->SetAlign(TAlign::alBottom);
  auto* results = new TSearchResults(form.get());
  results->PlaceIn(area);
  form->Show();
  std::wstring text;
  for (int i = 0; i < 20000; ++i) text += L"static int f" + std::to_wstring(i) + L"(int a) { return a + 1; }\r\n";
  memo->GetLines()->SetText(text);
  memo->LinesChanged(false, true, true);
  memo->SetSelection2(4, 100, 4, 100, false, false);
  Drain();
  TLoopProfile idleProfile, busyProfile;
  const TKeys idle = TypeKeys(memo, keys, keys, [] { return false; }, profile ? &idleProfile : nullptr);
  if (argc > 4 && std::strcmp(argv[4], "fill") == 0) {
    // The window's thread alone putting rows into the results: its cost per row.
    TTreeFiller filler(*results);
    TAdvSearchOptions o = Request(folder, L"const");
    results->BeginRun(o);
    std::vector<TAdvSearchItem> batch(100);
    const auto t = std::chrono::steady_clock::now();
    for (int n = 0; n < 5000; ++n) {
      for (int i = 0; i < 100; ++i) {
        TAdvSearchItem& r = batch[static_cast<size_t>(i)];
        r.sFile = folder + L"\\copy0\\include\\linux\\file" + std::to_wstring(n / 10) + L".h";
        r.sText = L"static inline const struct some_type *name_of_function(const void *p, int count)";
        r.line = n * 100 + i;
        r.posx = 14;
        r.slen = r.len = 5;
        r.wsMatch = L"const";
      }
      filler.AddSearchItems(batch);
    }
    const double s = bench::Seconds(t);
    TAdvSearchDone d;
    filler.SearchDone(d);
    std::printf("rows into the tree alone: %lld rows, %.0f ms (%.0f ms putting them in), %.2f us a row\n",
                static_cast<long long>(filler.Rows), s * 1000, filler.Total,
                filler.Total * 1e3 / static_cast<double>(filler.Rows));
    return 0;
  }
  if (argc > 4 && std::strcmp(argv[4], "keyswhile") == 0) {
    std::printf("key to repaint, no run: %.2f / %.2f\n", idle.Median, idle.P99);
    KeysWhile(memo, keys, idle, folder, argc > 5 ? argv[5] : "read", argc > 6 ? std::atoi(argv[6]) : 2);
    return 0;
  }
  const TAdvSearchOptions request = Request(folder, std::wstring(keysWord.begin(), keysWord.end()));
  TTreeFiller filler(*results);
  TAdvSearchRunner runner(filler, filler);
  FILETIME created, exited, kernel0, user0, kernel1, user1;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel0, &user0);
  results->BeginRun(request);
  runner.Start(request);
  const TKeys busy = TypeKeys(memo, 1, 1 << 30, [&] { return runner.Running(); }, profile ? &busyProfile : nullptr);
  runner.WaitFor();
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel1, &user1);
  auto span = [](const FILETIME& a, const FILETIME& b) {
    const auto v = [](const FILETIME& f) { return (uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return static_cast<double>(v(b) - v(a)) / 1e4;
  };
  if (profile)
    std::printf("the window's thread during the run: %.0f ms in user mode, %.0f ms in the kernel\n", span(user0, user1),
                span(kernel0, kernel1));
  std::printf("key to repaint, ms (median / 99th percentile): no run %.2f / %.2f (%d keys); during a run %.2f / %.2f "
              "(%d keys)   ratio %.2f / %.2f\n",
              idle.Median, idle.P99, idle.Count, busy.Median, busy.P99, busy.Count,
              idle.Median > 0 ? busy.Median / idle.Median : 0.0, idle.P99 > 0 ? busy.P99 / idle.P99 : 0.0);
  std::printf("the first %zu keys of the run: %.2f / %.2f   ratio %.2f / %.2f\n", kEarlyKeys, busy.EarlyMedian,
              busy.EarlyP99, idle.Median > 0 ? busy.EarlyMedian / idle.Median : 0.0,
              idle.P99 > 0 ? busy.EarlyP99 / idle.P99 : 0.0);
  std::printf("rows into the tree: %lld in %d batches, %.0f ms on the window's thread, the slowest batch %.1f ms\n",
              static_cast<long long>(filler.Rows), filler.Batches, filler.Total, filler.Slowest);
  if (profile) {
    std::printf("batches of 5 ms or more: %d with %lld rows; the run's end %.1f ms\n", filler.SlowBatches,
                static_cast<long long>(filler.SlowRows), filler.EndMs);
    std::printf("no run:\n");
    PrintProfile(idleProfile);
    std::printf("during the run:\n");
    PrintProfile(busyProfile);
  }
  form.reset();
  DeleteFileW((folder + L"\\..\\fenwix-bench-grep.txt").c_str());
  DeleteFileW((folder + L"\\..\\fenwix-bench-size.txt").c_str());
  return ok ? 0 : 2;
}
