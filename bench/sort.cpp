// The sort commands against GNU sort on the same file in the same run. A file of rows
// "word<TAB>number<TAB>word" (words from a word list, numbers with decimals) is loaded into an
// editor; each command sorts the whole document, and GNU sort (started through Wine's launch of
// Unix programs, LC_ALL=C, one thread, stable) sorts the same file with the closest switches:
//
//   ascending    SortSelectedLines          sort -s -f -V
//   descending   SortSelectedLinesDesc      sort -s -f -V -r
//   numeric      acnSort on columns 9-20    sort -s -g -k1.9,1.20
//   unique       SortSelectedLines(unique)  sort -s -u
//   column key   acnSort on columns 1-8     sort -s -k1.1,1.8
//
// Each line prints both times and their ratio (goal: at most 1.5). GNU sort's time includes
// starting it and reading and writing its files; the editor's the sort and its undo record.
// Each command runs for some rounds, the editor and GNU sort in turns, and each side's best
// time counts: the machine may be shared, and a burst of load in one round says nothing of
// either program.
//
//   bench_sort [rows=1000000] [wordlist=Z:\...\en_US.dic] [folder=the temporary folder] [names]
//              [rounds=3]
//
// names (for example "ascending,column") runs only the commands whose names start with one of
// the given words, and skips the order-only lines; "all" runs every command.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "memo/QvMemo.h"
#include "memo/SuperSort.h"
#include "platform/FileUtils.h"
#include "platform/Forms.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

using bench::Seconds;
using bench::UnixName;

std::vector<std::string> Words(const std::wstring& path) {
  std::vector<std::string> out;
  try {
    TFileStream f(path, fmOpenRead);
    std::string bytes(static_cast<size_t>(f.GetSize()), '\0');
    f.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    size_t at = bytes.find('\n');
    while (at != std::string::npos && at + 1 < bytes.size()) {
      const size_t end = bytes.find('\n', at + 1);
      std::string w = bytes.substr(at + 1, (end == std::string::npos ? bytes.size() : end) - at - 1);
      w = w.substr(0, w.find_first_of("/\r"));
      if (!w.empty()) out.push_back(w);
      at = end;
    }
  } catch (const std::exception&) {
  }
  if (out.empty())
    for (int i = 0; i < 5000; ++i) out.push_back("word" + std::to_string(i * 7919 % 5000));
  return out;
}

// Runs a shell command line through /bin/sh; the seconds it took, or -1. Wine hands a Unix
// program to the system and its process handle does not wait for it, so the command ends by
// making a marker file, which is waited for.
double RunShell(const std::string& command, const std::wstring& marker) {
  DeleteFileW(marker.c_str());
  const std::string unixMarker = UnixName(marker);
  std::wstring cmd = L"\"Z:\\bin\\sh\" -c \"" + UTF8Decode(command + "; : > '" + unixMarker + "'") + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const auto t = std::chrono::steady_clock::now();
  if (!CreateProcessW(L"Z:\\bin\\sh", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  while (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (Seconds(t) > 600) return -1;
    Sleep(1);
  }
  const double s = Seconds(t);
  DeleteFileW(marker.c_str());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::wstring wordList = argc > 2 ? UTF8Decode(argv[2]) : std::wstring();
  const std::wstring folder = argc > 3 ? UTF8Decode(argv[3]) : ExcludeTrailingPathDelimiter(GetTempFolder());
  const std::wstring src = folder + L"\\fenwix-sort-src.txt";
  const std::vector<std::string> words = Words(wordList);
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::string text;
  for (int n = 0; n < rows; ++n) {
    char number[32];
    std::snprintf(number, sizeof number, "%d.%02u", static_cast<int>(next() % 200000) - 100000, next() % 100);
    text += words[next() % words.size()] + "\t" + number + "\t" + words[next() % words.size()] + "\n";
  }
  const int64_t bytes = static_cast<int64_t>(text.size());
  {
    TFileStream f(src, fmCreate);
    f.WriteBuffer(text.data(), bytes);
  }
  text = std::string();
  std::printf("unix names  %s\n", UnixName(src).c_str());
  std::printf("file        %d rows, %.1f MB, %zu words\n", rows, bytes / 1048576.0, words.size());
  const std::string unixSrc = UnixName(src), unixOut = UnixName(folder + L"\\fenwix-sort-out.txt");

  struct TRun {
    const char* Name;
    std::function<void(TQvMemo&)> Sort;
    const char* Gnu;
  };
  const std::vector<TRun> runs = {
      {"ascending", [](TQvMemo& m) { m.SortSelectedLines(false); }, "-f -V"},
      {"descending", [](TQvMemo& m) { m.SortSelectedLinesDesc(false); }, "-f -V -r"},
      {"numeric", [](TQvMemo& m) { m.acnSort(L"9", L"20", true, false, true, false); }, "-g -k1.9,1.20"},
      {"unique", [](TQvMemo& m) { m.SortSelectedLines(true); }, "-u"},
      {"column key", [](TQvMemo& m) { m.acnSort(L"1", L"8", true, false, false, false); }, "-k1.1,1.8"},
  };
  if (argc <= 4) {
    // The order alone, without moving rows: what the comparison costs.
    TQvMemo* m = TQvMemo::Create(nullptr);
    m->GetLines()->LoadFromFile(src, true);
    std::vector<std::wstring> rowsText;
    for (int r = 0; r < m->GetLines()->GetCount(); ++r) rowsText.push_back(m->GetLines()->Get(r));
    delete m;
    for (TSuperSortOptionSet o : {SortOption(srtIgnoreBlank), SortOption(srtIgnoreBlank) | SortOption(srtEvalNumeric)}) {
      TSuperSort s;
      s.Prepare({}, o);
      const auto t = std::chrono::steady_clock::now();
      const std::vector<int> order = s.SortOrder(rowsText);
      std::printf("order only  %-8s %7.2f s\n", (o & SortOption(srtEvalNumeric)) ? "numeric" : "text", Seconds(t));
    }
  }
  const std::string only = argc > 4 ? argv[4] : std::string();
  const int rounds = argc > 5 ? std::max(std::atoi(argv[5]), 1) : 3;
  for (const TRun& run : runs) {
    if (!only.empty() && only != "all" && only.find(std::string(run.Name).substr(0, 4)) == std::string::npos)
      continue;
    // Each side's best of the rounds, taken in turns, so that a burst of load on the machine
    // in one round does not decide the ratio.
    double ours = -1, gnu = -1;
    for (int round = 0; round < rounds; ++round) {
      TQvMemo* m = TQvMemo::Create(nullptr);
      m->GetLines()->LoadFromFile(src, true);
      m->SetTabSize(8);
      const auto t = std::chrono::steady_clock::now();
      run.Sort(*m);
      const double s = Seconds(t);
      delete m;
      if (ours < 0 || s < ours) ours = s;
      if (unixSrc.empty()) continue;
      const double g = RunShell("LC_ALL=C sort --parallel=1 -s " + std::string(run.Gnu) + " -o '" + unixOut + "' '" +
                                    unixSrc + "'",
                                folder + L"\\fenwix-sort-done");
      if (g > 0 && (gnu < 0 || g < gnu)) gnu = g;
    }
    std::printf("%-11s editor %7.2f s   GNU sort %7.2f s   ratio %5.2f  (goal: at most 1.5)\n", run.Name,
                ours, gnu, gnu > 0 ? ours / gnu : 0.0);
  }
  DeleteFile(src);
  DeleteFile(folder + L"\\fenwix-sort-out.txt");
  return 0;
}
