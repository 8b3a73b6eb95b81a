// Find all and replace all over a large document against plain references, same run.
// A document of `rows` rows (default 1,000,000) holds a common word on every row and a rare
// one on one row in a thousand. Find all (the worker's search of one text) is timed for both
// words against a plain substring loop over the same string; replace all of the common word
// (new text, rows and records, then the editor taking it in) and its undo are timed against
// loading the document's text into the editor. Each line prints both times and the ratio
// (goal: at most 2).
//
//   bench_findall [rows=1000000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "memo/editor/QvMemo.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "platform/RegEx.h"
#include "search/AdvSearchText.h"
#include "search/ReplaceAllText.h"

using bench::Seconds;

namespace {

int PlainCount(const std::wstring& text, const std::wstring& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

void Line(const char* what, double t, double ref) {
  std::printf("%-28s %8.3f s   reference %8.3f s   ratio %.2f\n", what, t, ref, ref > 0 ? t / ref : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::wstring text;
  text.reserve(static_cast<size_t>(rows) * 40);
  for (int r = 0; r < rows; ++r) {
    if (r) text += L"\n";
    text += L"row " + std::to_wstring(r) + (r % 1000 == 7 ? L" the rareword and the" : L" the common filler text");
  }
  std::printf("document    %d rows, %zu characters\n", rows, text.size());
  TPerlRegEx re;
  for (const wchar_t* word : {L"rareword", L"the"}) {
    advsearch::TTextSearch s;
    s.Options.sFind = word;
    s.Options.bCase = true;
    s.Options.bListItemsFound = true;
    int found = 0;
    auto t0 = std::chrono::steady_clock::now();
    advsearch::SearchText(text, s, re, [&](TAdvSearchItem&&) { ++found; });
    const double t = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    const int want = PlainCount(text, word);
    const double ref = Seconds(t0);
    std::printf("%ls: %d rows (reference %d)\n", word, found, want);
    Line("find all", t, ref);
  }
  TQvMemo* memo = TQvMemo::Create(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  memo->SetMemoTextLF(text);
  const double load = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  advsearch::TReplaceAllInput in;
  in.Options.sFind = L"the";
  in.Options.sReplace = L"THE";
  in.Options.bCase = true;
  advsearch::TReplaceAllOutput out;
  int rowsListed = 0;
  std::unique_ptr<TReplaceAllUndo> undo = memo->NewReplaceAllUndo();
  advsearch::ReplaceAllText(memo->WholeTextLF(), in, re, [&](TAdvSearchItem&&) { ++rowsListed; }, out);
  memo->ApplyReplaceAll(std::move(undo), out.NewText, out.ZipText, out.RowList, {}, out.ChangedLines, 0, 0, -1, -1,
                        -1, -1);
  const double replace = Seconds(t0);
  std::printf("replace all: %d replacements, %d rows\n", out.Count, rowsListed);
  Line("replace all", replace, load);
  t0 = std::chrono::steady_clock::now();
  memo->Undo();
  Line("its undo", Seconds(t0), load);
  delete memo;
  return 0;
}
