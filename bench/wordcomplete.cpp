// The document's words for a completion prefix on a large document: the first requests after
// loading (each reads as much of the document into the word index as its time allows and scans
// the rest), then one request after a key was typed (the index follows the edit) and the same
// request repeated without an edit (answered from the last result). Beside them, measured in
// the same run: one plain pass that reads every row (the least any whole-document scan costs)
// and one typed key. Once the index holds the document, a request after a key should take a
// few milliseconds, far below the read pass, unless the prefix finds thousands of words.
//
//   bench_wordcomplete [megabytes=100] [requests=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSourceRows.h"
#include "BenchSupport.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/StringList.h"

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
  const int requests = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  std::unique_ptr<TQvMemo> memo(TQvMemo::Create(nullptr));
  memo->SetCellMetrics(8, 16, true);
  int rows = 0;
  memo->GetLines()->SetText(bench::SourceRows(static_cast<size_t>(megabytes) * 1024 * 1024, rows));
  TQvMemoStrings& lines = *memo->GetLines();
  const int row = rows / 2;
  memo->SetSelection2(0, row, 0, row, false, false);

  // Reference: every row's characters read once.
  auto t = std::chrono::steady_clock::now();
  size_t sum = 0;
  for (int r = 0; r < lines.GetCount(); ++r) {
    const TRowChars c = lines.GetStoredChars(r);
    for (size_t i = 0; i < c.Len; ++i) sum += c[i];
  }
  const double readPass = bench::Seconds(t);

  // Reference: one key typed and taken back.
  t = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    memo->InsertChar(L'x');
    memo->Backspace();
  }
  const double key = bench::Seconds(t) / 2000;

  std::printf("%d MB, %d rows; read pass %.1f ms (checksum %zu), one key %.3f ms\n", megabytes, rows,
              readPass * 1e3, sum % 1000, key * 1e3);
  // The first requests after loading (for a prefix that finds nothing, so that the figures show
  // the reading alone), until one takes less than a tenth of the read pass.
  std::printf("first requests after loading, ms:");
  for (int i = 0; i < 100; ++i) {
    memo->InsertChar(L'x');
    memo->Backspace();
    TStringList list;
    t = std::chrono::steady_clock::now();
    memo->GetWordCompletionList(L"zz", list);
    const double s = bench::Seconds(t);
    std::printf(" %.0f", s * 1e3);
    if (s < readPass / 10) break;
  }
  std::printf("\n");
  std::printf("%-10s %8s %14s %14s %10s\n", "prefix", "words", "after key ms", "repeated ms", "/read");
  for (const wchar_t* prefix : {L"v", L"do", L"comp", L"obj.me", L"zz"}) {
    double afterKey = 0, repeated = 0;
    int words = 0;
    for (int i = 0; i < requests; ++i) {
      memo->InsertChar(L'x');  // the store changes: no earlier answer holds
      memo->Backspace();
      TStringList list;
      t = std::chrono::steady_clock::now();
      words = memo->GetWordCompletionList(prefix, list);
      afterKey += bench::Seconds(t);
      TStringList again;
      t = std::chrono::steady_clock::now();
      memo->GetWordCompletionList(prefix, again);
      repeated += bench::Seconds(t);
    }
    std::string name;
    for (const wchar_t* p = prefix; *p; ++p) name += static_cast<char>(*p);
    std::printf("%-10s %8d %14.1f %14.3f %9.2fx\n", name.c_str(), words, afterKey / requests * 1e3,
                repeated / requests * 1e3, afterKey / requests / readPass);
  }
  return 0;
}
