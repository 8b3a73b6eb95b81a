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
// Each line also prints plain `LC_ALL=C sort -s` of the same file (byte order, the cheapest sort
// there is) and the editor's ratio to it.
//
//   bench_sort [rows=1000000] [wordlist=Z:\...\en_US.dic | lines:Z:\...\file] [folder=the temporary
//              folder] [names] [rounds=3]
//
// With "lines:" and a file in place of the word list, the rows are the first rows lines of that
// file as they are (real text: sources, prose), repeated when it has fewer.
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
#include "memo/editor/QvMemo.h"
#include "memo/editor/SuperSort.h"
#include "platform/FileUtils.h"
#include "platform/Forms.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

using bench::Seconds;
using bench::TimeShell;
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

// The lines of a file as they are (line breaks dropped), none when it cannot be read.
std::vector<std::string> Lines(const std::wstring& path) {
  std::vector<std::string> out;
  try {
    TFileStream f(path, fmOpenRead);
    std::string bytes(static_cast<size_t>(f.GetSize()), '\0');
    f.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      size_t stop = end;
      if (stop > at && bytes[stop - 1] == '\r') --stop;
      out.push_back(bytes.substr(at, stop - at));
      at = end + 1;
    }
  } catch (const std::exception&) {
  }
  if (out.empty()) out.push_back("no lines");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::wstring wordList = argc > 2 ? UTF8Decode(argv[2]) : std::wstring();
  const std::wstring folder = argc > 3 ? UTF8Decode(argv[3]) : ExcludeTrailingPathDelimiter(GetTempFolder());
  const std::wstring src = folder + L"\\fenwix-sort-src.txt";
  const bool realLines = wordList.rfind(L"lines:", 0) == 0;
  const std::vector<std::string> words = realLines ? Lines(wordList.substr(6)) : Words(wordList);
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::string text;
  for (int n = 0; n < rows && realLines; ++n) text += words[static_cast<size_t>(n) % words.size()] + "\n";
  for (int n = 0; n < rows && !realLines; ++n) {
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
    double ours = -1, gnu = -1, plain = -1;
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
      const double g = TimeShell("LC_ALL=C sort --parallel=1 -s " + std::string(run.Gnu) + " -o '" + unixOut + "' '" +
                                    unixSrc + "'",
                                folder + L"\\fenwix-sort-done");
      if (g > 0 && (gnu < 0 || g < gnu)) gnu = g;
      const double p = TimeShell("LC_ALL=C sort --parallel=1 -s -o '" + unixOut + "' '" + unixSrc + "'",
                                 folder + L"\\fenwix-sort-done");
      if (p > 0 && (plain < 0 || p < plain)) plain = p;
    }
    std::printf("%-11s editor %7.2f s   GNU sort %-14s %7.2f s   ratio %5.2f   plain sort %7.2f s   ratio %5.2f"
                "  (goal: at most 1.5)\n",
                run.Name, ours, run.Gnu, gnu, gnu > 0 ? ours / gnu : 0.0, plain, plain > 0 ? ours / plain : 0.0);
  }
  DeleteFile(src);
  DeleteFile(folder + L"\\fenwix-sort-out.txt");
  return 0;
}
