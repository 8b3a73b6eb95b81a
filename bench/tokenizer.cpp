// The line tokenizer over 100 MB of C: the pass that tokenizes every row and stores its state,
// beside a floor measured in the same run (the same rows read the way the tokenizer reads them,
// plus one wmemchr scan of each), and a state query on a cached row of the large document
// against one of a 1,000-row document (the two should cost the same).
//
//   bench_tokenizer [sourceDir=<repository>/.deps/src/pcre2-10.42/src] [megabytes=100]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchSyntax.h"
#include "memo/editor/QvMemo.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

std::string ReadSources(const std::string& dir) {
  std::string all;
  WIN32_FIND_DATAA fd{};
  HANDLE h = FindFirstFileA((dir + "\\*.c").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return all;
  do {
    std::ifstream f(dir + "\\" + fd.cFileName, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    all += ss.str();
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return all;
}

std::unique_ptr<TQvMemo> Document(const std::wstring& text) {
  std::unique_ptr<TQvMemo> m(TQvMemo::Create(nullptr));
  m->SetCellMetrics(8, 16, true);
  m->GetLines()->SetText(text);
  m->SetSyntaxStyles(bench::CStyles());
  return m;
}

// A document read from a file, as opening one reads it (SetText would mark every row changed,
// which gives each its own attribute object).
std::unique_ptr<TQvMemo> Opened(const std::string& bytes) {
  const std::wstring path = IncludeTrailingPathDelimiter(GetTempFolder()) + L"bench_tokenizer.c";
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  std::unique_ptr<TQvMemo> m(TQvMemo::Create(nullptr));
  m->SetCellMetrics(8, 16, true);
  m->GetLines()->SetCodePage(1252);
  m->GetLines()->LoadFromFile(path, true, nullptr);
  DeleteFileW(path.c_str());
  m->SetSyntaxStyles(bench::CStyles());
  return m;
}

// Seconds per query of the state at a column of a cached row.
double QueryCost(TQvMemo& m, int row, int queries) {
  TStyle s;
  m.GetUpStyle(row, false, s);
  TLineStyle st;
  int hits = 0;
  const auto t = std::chrono::steady_clock::now();
  for (int i = 0; i < queries; ++i) {
    m.GetSyntaxStateAt(row, i % 40, st);
    hits += st.inComment;
  }
  const double d = bench::Seconds(t);
  if (hits < 0) std::printf("%d\n", hits);
  return d / queries;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "Z:\\work\\wt\\tokenizer\\.deps\\src\\pcre2-10.42\\src";
  const int64_t megabytes = argc > 2 ? std::atoi(argv[2]) : 100;
  const std::string sources = ReadSources(dir);
  if (sources.empty()) {
    std::printf("no C sources in %s\n", dir.c_str());
    return 1;
  }
  std::string text;
  const size_t want = static_cast<size_t>(megabytes) << 20;
  text.reserve(want + sources.size());
  while (text.size() < want) text += sources;

  auto t = std::chrono::steady_clock::now();
  auto big = Opened(text);
  text.clear();
  text.shrink_to_fit();
  const double load = bench::Seconds(t);
  TQvMemoStrings& lines = *big->GetLines();
  const int rows = lines.GetCount();

  // Floor: every row read as the tokenizer reads it, and scanned once.
  t = std::chrono::steady_clock::now();
  size_t found = 0;
  for (int r = 0; r < rows; ++r) {
    const std::wstring s = lines.Get(r);
    if (std::wmemchr(s.data(), L'\x01', s.size())) ++found;
  }
  const double floor = bench::Seconds(t);

  const int ownBefore = lines.GetOwnAttributeCount();
  const bench::TMemory before = bench::Memory();
  t = std::chrono::steady_clock::now();
  // Row by row, as painting and the worker go: each row starts from the cached row above.
  TStyle last;
  for (int r = 0; r < rows; ++r) big->GetUpStyle(r, false, last);
  const double pass = bench::Seconds(t);
  const bench::TMemory after = bench::Memory();

  std::wstring small;
  for (int i = 0; i < 1000; ++i) small += L"int f(int a) { /* note */ return a; } // row\r\n";
  auto little = Document(small);
  const int queries = 200000;
  const double qBig = QueryCost(*big, rows / 2, queries);
  const double qSmall = QueryCost(*little, 500, queries);

  std::printf("document: %lld MB of C, %d rows, loaded in %.2f s%s\n", static_cast<long long>(megabytes), rows, load,
              found ? " (control characters found)" : "");
  std::printf("floor (read + wmemchr every row): %.2f s\n", floor);
  std::printf("tokenize and store every row:     %.2f s  (%.1fx the floor, %.0f MB/s)\n", pass, pass / floor,
              static_cast<double>(megabytes) / pass);
  std::printf("states stored: %+.0f MB committed\n",
              (static_cast<double>(after.Committed) - static_cast<double>(before.Committed)) / (1 << 20));
  std::printf("rows with an attribute object: %d before the pass, %d after\n", ownBefore, lines.GetOwnAttributeCount());
  std::printf("query on a cached row: %.2f us (%d rows) vs %.2f us (1,000 rows)\n", qBig * 1e6, rows, qSmall * 1e6);
  return 0;
}
