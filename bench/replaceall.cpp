// Replace all of a common word in a large document and its undo, against GNU sed making the same
// replacements in the same file (LC_ALL=C sed 's/word/WORD/g', started through Wine's launch of
// Unix programs, reading the file and writing the result; goal: at most 2 times sed) and against
// loading the document, in the same run. The document (about `megabytes` MB of UTF-8 text, the word "the" on every
// row) is written once into the temporary folder and loaded into an editor; the replace all
// runs as the window runs it: on the search worker over the editor's text, the new text put in
// on the GUI thread as one undo step, and every replacement listed in the window's results tree
// (TSearchResults) as the window lists it. Timed from the request to the run's end notification;
// the undo is the editor's Undo. Each line prints its time beside the load's and the ratio,
// and at the end the process's peak memory.
// With "stages" the parts of a run are first timed one by one on the same document: the copy of
// the text the worker takes, the worker's pass with its rows dropped as they come (and again with
// them kept in batches, again kept as the worker keeps them, a few numbers each read from the new
// text when shown, and again made with their shown lines and put into the window's results tree
// one by one), putting the outcome into the editor, and the undo and redo; the undo then gives
// the text back for the run.
//
//   bench_replaceall [megabytes=100] [stages|run] [word=the]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/SearchResults.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoDocument.h"
#include "platform/Forms.h"
#include "platform/RegEx.h"
#include "search/AdvSearchThread.h"
#include "search/ReplaceAllText.h"
#include "search/SearchRowRecords.h"

namespace {

// The window's side: the editor as the active tab; rows counted and put into the results tree.
class THost : public IAdvSearchHost, public IAdvSearchSink {
 public:
  TQvMemo* Memo = nullptr;
  TSearchResults* Results = nullptr;
  int64_t Rows = 0;
  int Count = 0;
  TAdvSearchDone Done;
  TQvCustomMemo* AdvSearchCurrentMemo() override { return Memo; }
  int AdvSearchPageCount() override { return 1; }
  TQvCustomMemo* AdvSearchPageMemo(int) override { return Memo; }
  double TreeSeconds = 0;  // the window's time putting rows into the tree
  // When the run started, its first and last rows reached the window, its count came (the
  // worker's pass done) and it ended (the new text put in).
  std::chrono::steady_clock::time_point Start, FirstRows, LastRows, Counted, Ended;
  void AddSearchItems(const std::vector<TAdvSearchItem>& Items) override {
    const auto t = std::chrono::steady_clock::now();
    if (Rows == 0) FirstRows = t;
    LastRows = t;
    Rows += static_cast<int64_t>(Items.size());
    for (const TAdvSearchItem& i : Items) Results->AddSearchItem(i);
    TreeSeconds += bench::Seconds(t);
  }
  void AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& R) override {
    const auto t = std::chrono::steady_clock::now();
    if (Rows == 0) FirstRows = t;
    LastRows = t;
    Rows += static_cast<int64_t>(R->Count());
    Results->AddSearchRows(R);
    TreeSeconds += bench::Seconds(t);
  }
  void SetSearchCount(int Value) override {
    Counted = std::chrono::steady_clock::now();
    Count = Value;
    Results->SetSearchCount(Value);
  }
  void SearchDone(const TAdvSearchDone& D) override {
    Ended = std::chrono::steady_clock::now();
    Done = D;
    Results->SetSearchFileTotal(D.FilesSearched);
    Results->RunDone(D.ErrorMessage);
  }
};

double Megabytes(SIZE_T Bytes) { return static_cast<double>(Bytes) / (1 << 20); }

// Rows a replace-all batch holds at most (the worker's own figure).
constexpr size_t kBatchRows = 32768;

// A batch of rows into the results tree as the window puts them in.
void IntoTree(TSearchResults& Results, const std::vector<TAdvSearchItem>& Items) {
  for (const TAdvSearchItem& i : Items) Results.AddSearchItem(i);
}

void Line(const char* what, double t, double ref) {
  std::printf("%-24s %8.3f s   load %8.3f s   ratio %.2f\n", what, t, ref, ref > 0 ? t / ref : 0.0);
}

// The parts of a replace all timed one by one, as the worker and the window run them.
void Stages(TQvMemo& memo, const TAdvSearchOptions& o, double load) {
  auto t = std::chrono::steady_clock::now();
  const std::wstring text = memo.WholeTextLF();
  Line("  stage: text copy", bench::Seconds(t), load);
  std::unique_ptr<TReplaceAllUndo> undo = memo.NewReplaceAllUndo();
  advsearch::TReplaceAllInput in;
  in.Options = o;
  in.File = memo.GetFilePath();
  in.Records = undo.get();
  TPerlRegEx re;
  advsearch::TReplaceAllOutput out;
  int64_t rows = 0;
  // The worker gives its copy up to the pass, which writes the new text over it where it can.
  std::wstring copy = text;
  t = std::chrono::steady_clock::now();
  advsearch::ReplaceAllText(std::move(copy), in, re, [&](TAdvSearchItem&&) { ++rows; }, out);
  Line("  stage: worker pass", bench::Seconds(t), load);
  {
    // The same pass with its rows kept a while, as the worker's batches keep them until the
    // window has taken them (here as many at a time as the worker's batches, on one thread).
    std::unique_ptr<TReplaceAllUndo> again = memo.NewReplaceAllUndo();
    in.Records = again.get();
    advsearch::TReplaceAllOutput kept;
    std::vector<TAdvSearchItem> batch;
    std::wstring own = text;
    t = std::chrono::steady_clock::now();
    advsearch::ReplaceAllText(std::move(own), in, re, [&](TAdvSearchItem&& i) {
      batch.push_back(std::move(i));
      if (batch.size() == kBatchRows) ClearRows(batch);
    }, kept);
    ClearRows(batch);
    Line("  stage: ... rows batched", bench::Seconds(t), load);
  }
  {
    // The same pass with its rows kept compact as the worker keeps them for the window: a few
    // numbers per row, the shown lines read from the new text when the tree shows them.
    std::unique_ptr<TReplaceAllUndo> again = memo.NewReplaceAllUndo();
    advsearch::TReplaceAllInput compactIn = in;
    compactIn.Records = again.get();
    auto records = std::make_shared<TSearchRowRecords>(true);
    const uint32_t file = records->AddFile(TRowString::Shared(in.File));
    compactIn.EmitCompact = [&](const advsearch::TCompactRow& r) { records->AddCompact(file, r); };
    advsearch::TReplaceAllOutput kept;
    std::wstring own = text;
    t = std::chrono::steady_clock::now();
    advsearch::ReplaceAllText(std::move(own), compactIn, re, [&](TAdvSearchItem&&) { ++rows; }, kept);
    Line("  stage: ... rows compact", bench::Seconds(t), load);
  }
  {
    // The same pass with its rows put into the window's results tree batch by batch, as the
    // window takes them (the worker waits meanwhile), and the tree emptied after.
    std::unique_ptr<TReplaceAllUndo> again = memo.NewReplaceAllUndo();
    in.Records = again.get();
    advsearch::TReplaceAllOutput kept;
    std::vector<TAdvSearchItem> batch;
    std::wstring own = text;
    TForm form(nullptr);
    auto* results = new TSearchResults(&form);
    results->PlaceIn(&form);
    results->BeginRun(o);
    t = std::chrono::steady_clock::now();
    advsearch::ReplaceAllText(std::move(own), in, re, [&](TAdvSearchItem&& i) {
      batch.push_back(std::move(i));
      if (batch.size() == kBatchRows) {
        IntoTree(*results, batch);
        ClearRows(batch);
      }
    }, kept);
    IntoTree(*results, batch);
    ClearRows(batch);
    results->RunDone(std::wstring());
    Line("  stage: ... rows into the tree", bench::Seconds(t), load);
    std::printf("  tree: %d items\n", results->ExtSearchView->Items().GetCount());
    t = std::chrono::steady_clock::now();
    results->Clear();
    Line("  stage: tree emptied", bench::Seconds(t), load);
  }
  std::vector<TQvMemo::TReplaceAllRowChange> changes;
  for (const advsearch::TRowChange& c : out.RowChanges) changes.push_back({c.Insert, c.Line});
  t = std::chrono::steady_clock::now();
  memo.ApplyReplaceAll(std::move(undo), out.NewText, out.ZipText, out.RowList, changes, out.ChangedLines, 0, 0, -1, -1,
                       -1, -1);
  Line("  stage: put in", bench::Seconds(t), load);
  t = std::chrono::steady_clock::now();
  memo.Undo();
  Line("  stage: undo", bench::Seconds(t), load);
  t = std::chrono::steady_clock::now();
  memo.Redo();
  Line("  stage: redo", bench::Seconds(t), load);
  memo.Undo();
  std::printf("  stages: %d replacements, %lld rows%s\n", out.Count, static_cast<long long>(rows),
              memo.WholeTextLF() == text ? "" : "   THE TEXT DID NOT COME BACK");
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
  const bool stages = argc > 2 && std::string(argv[2]) == "stages";
  // Another word to replace (by itself in capitals), e.g. a rare one.
  std::wstring word = L"the";
  if (argc > 3) word.assign(argv[3], argv[3] + std::strlen(argv[3]));
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"fenwix-bench-replaceall.txt";
  const int64_t bytes = bench::WriteRows(path, static_cast<int64_t>(megabytes) << 20, std::string(), [](unsigned n) {
    return "row " + std::to_string(n) + " of the document holds the word and then some more text\r\n";
  });
  std::printf("document %.1f MB\n", static_cast<double>(bytes) / (1 << 20));

  std::unique_ptr<TQvMemo> memo(TQvMemo::Create(nullptr));
  auto t = std::chrono::steady_clock::now();
  memo->GetLines()->LoadFromFile(path);
  memo->LinesChanged(false, true, true);
  const double load = bench::Seconds(t);
  const int rows = memo->GetLines()->GetCount();
  std::printf("loaded %d rows\n", rows);

  TForm form(nullptr);
  auto* results = new TSearchResults(&form);
  results->PlaceIn(&form);
  THost h;
  h.Memo = memo.get();
  h.Results = results;
  TAdvSearchOptions o;
  o.sFind = word;
  o.sReplace = word;
  for (wchar_t& c : o.sReplace) c = static_cast<wchar_t>(std::towupper(c));
  o.bCase = true;
  o.bCurrent = o.bReplace = o.bListItemsReplaced = true;
  if (stages) Stages(*memo, o, load);
  const SIZE_T heldBefore = bench::Memory().Committed;
  t = h.Start = std::chrono::steady_clock::now();
  {
    results->BeginRun(o);
    TAdvSearchRunner runner(h, h);
    runner.Start(o);
    runner.WaitFor();
  }
  const double replace = bench::Seconds(t);
  std::printf("replace all: %d replacements, %lld rows listed, %d in the tree%s\n", h.Count,
              static_cast<long long>(h.Rows), results->ExtSearchView->Items().GetCount(),
              h.Done.Replaced ? "" : "   NOTHING REPLACED");
  Line("replace all", replace, load);
  // sed over the same file, its page cache as warm as the load left it, best of two runs.
  double sed = -1;
  const std::string unixPath = bench::UnixName(path), unixOut = bench::UnixName(path + L".sed");
  if (!unixPath.empty()) {
    std::string narrowFind(o.sFind.begin(), o.sFind.end()), narrowReplace(o.sReplace.begin(), o.sReplace.end());
    for (int round = 0; round < 2; ++round) {
      const double s = bench::TimeShell("LC_ALL=C sed 's/" + narrowFind + "/" + narrowReplace + "/g' '" + unixPath +
                                            "' > '" + unixOut + "'",
                                        path + L".done");
      if (s > 0 && (sed < 0 || s < sed)) sed = s;
    }
    DeleteFileW((path + L".sed").c_str());
  }
  std::printf("%-24s %8.3f s   sed  %8.3f s   ratio %.2f  (goal: at most 2)\n", "replace all", replace, sed,
              sed > 0 ? replace / sed : 0.0);
  std::printf("  of which the window put rows into the tree for %.3f s, beside the worker\n", h.TreeSeconds);
  auto since = [&](std::chrono::steady_clock::time_point p) { return std::chrono::duration<double>(p - h.Start).count(); };
  std::printf("  first rows at %.3f s, last rows at %.3f s, count at %.3f s, end at %.3f s\n", since(h.FirstRows),
              since(h.LastRows), since(h.Counted), since(h.Ended));
  const SIZE_T heldAfter = bench::Memory().Committed;
  std::printf("memory after the replace all: %.0f MB held (%.0f MB more than before it), peak %.0f MB\n",
              Megabytes(heldAfter), Megabytes(heldAfter) - Megabytes(heldBefore), Megabytes(bench::Memory().Peak));
  const std::wstring replacedRow = memo->GetLines()->Get(rows / 2);
  t = std::chrono::steady_clock::now();
  memo->Undo();
  const double undo = bench::Seconds(t);
  Line("its undo", undo, load);
  const std::wstring row = memo->GetLines()->Get(rows / 2);
  const bool ok = h.Done.Replaced && (word != L"the" || (replacedRow.find(L"THE") != std::wstring::npos &&
                                                          row.find(L"THE") == std::wstring::npos)) &&
                  memo->GetLines()->GetCount() == rows;
  std::printf("%s\n", ok ? "undo gave the text back" : "UNDO DID NOT GIVE THE TEXT BACK");
  memo.reset();
  DeleteFileW(path.c_str());
  return ok ? 0 : 2;
}
