// The line store with many rows: builds a store of many short rows and one of few very long
// rows, cuts every logical line into wrapped rows and joins them again, and prints the speed
// of each step and the memory each row costs. Then the goals of the block storage, each beside
// its reference from the same run:
//   memory per row beyond its text as the store keeps it (one byte a character for a row whose
//   characters all lie below U+0100, UTF-16 otherwise), for 10 million short rows (goal: at
//   most 48 bytes);
//   inserting, deleting and changing one row in a store of 10 million rows against the same in
//   a store of 10 rows, the median of many operations (goal: within 3 times), at random rows
//   (each edit finds its block cold in memory) and near one row (as typing edits); beside them
//   the cost of finding a row alone, the part of each edit that only the memory decides.
//
//   bench_linestore [shortRows=10000000] [longRows=1000] [longLength=100000] [opRows=10000000]
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>

#include "memo/store/QvMemoStrings.h"
#include "BenchSupport.h"
#include "platform/Win.h"

namespace {

// A host with word wrap by columns at a given width, and no other editor behaviour.
class TBenchHost : public TMemoStringsHost {
 public:
  bool WordWrap = false;
  int Visible = 80;
  bool GetPreserveTab() const override { return true; }
  int GetTabSize() const override { return 4; }
  bool GetBinaryMode() const override { return false; }
  bool GetHexView() const override { return false; }
  bool GetHandleCSV() const override { return false; }
  bool GetColumnMode() const override { return false; }
  std::wstring GetEdCfgEndOfLine() const override { return {}; }
  int GetMaxLength() const override { return FMax; }
  void SetMaxLength(int Value) override { FMax = Value; }
  void SetHasTabs(bool) override {}
  bool GetWordWrap() const override { return WordWrap; }
  bool GetForceWrap() const override { return false; }
  void SetForceWrap(bool) override {}
  int GetForcewrapLength() const override { return 1 << 30; }
  bool GetWrapAtComplexBreakpoints() const override { return false; }
  bool GetMonospacedFont() const override { return true; }
  bool GetWrapAtColumn() const override { return false; }
  int GetWrapAtColumnValue() const override { return 80; }
  bool GetWrapAtRightMargin() const override { return false; }
  int GetRightMargin() const override { return 80; }
  bool GetWrapAtAbsoluteMargin() const override { return false; }
  bool GetIndentWrappedLines() const override { return false; }
  bool GetHardWrapAtRightMargin() const override { return false; }
  void SetWordWrapHScroll(bool) override {}
  bool GetOpeningFile() const override { return false; }
  void SetOpeningFile(bool) override {}
  int GetVisiblePosCount() const override { return Visible; }
  int GetCellWidth() const override { return 8; }
  int TextFitCount(const std::wstring& S, int MaxWidth) override { return std::min<int>(S.size(), MaxWidth / 8); }
  int TextWidth(const std::wstring& S) override { return static_cast<int>(S.size()) * 8; }
  int ToRealStringPos(int vx, const std::wstring&, int, int) override { return vx; }
  int ToRealCursorPos(int, int vx, const std::wstring&) override { return vx; }
  int FindLineBreakFromString(const std::wstring& W, int nMargin, int nOffset) override {
    const int len = static_cast<int>(W.size());
    if (len <= nMargin) return len;
    for (int pos = nMargin; pos > 8 && pos > nMargin - nOffset; --pos)
      if (W[static_cast<size_t>(pos - 1)] == L' ') return pos;
    return nMargin - 1;
  }
  int FindLineBreak(std::wstring& W, int nMargin, int nOffset) override { return FindLineBreakFromString(W, nMargin, nOffset); }
  int GetTopLine() const override { return 0; }
  int GetRealTopLine() const override { return 0; }
  void SetRealTopLine(int) override {}
  int GetVisibleLines(int nFrom, int nTo) override { return nTo - nFrom; }
  int GetCurX() const override { return 0; }
  int GetCurY() const override { return 0; }
  void SetCurX(int) override {}
  void SetCurY(int) override {}
  void SetCaretFields(int, int) override {}
  int GetSelStartX() const override { return 0; }
  int GetSelStartY() const override { return 0; }
  int GetSelEndX() const override { return 0; }
  int GetSelEndY() const override { return 0; }
  int GetHexSelectionLength() override { return 0; }
  bool GetHexTextAsAscii() const override { return false; }
  std::wstring GetFontName() const override { return L"Courier New"; }
  void SetLetRefresh(bool) override {}
  void LinesChanged(bool, bool, bool) override {}
  void SetUpdating(bool) override {}
  bool GetRegionNodes() override { return false; }
  bool GetAllowNodes() const override { return false; }
  void CheckForNodes(int) override {}
  void GetUpStyle(int, bool) override {}
  void Refresh() override {}
  void SetBookmarkListValue(int, bool) override {}
  void ChangeLineHistory(int) override {}
  unsigned GetDefaultEncoding() const override { return 1252; }
  bool GetDetectUTF8() const override { return true; }
  bool GetDetectAll() const override { return false; }
  int GetCodePageXML() const override { return -1; }
  bool GetIsASCII() const override { return false; }
  std::wstring GetFilePath() const override { return {}; }
  bool GetUseBOM() const override { return false; }
  void SetUseBOM(bool) override {}
  void ClearSelection(bool) override {}
  void ClearUndoList() override {}
  void DetachLinesOnChange() override {}
  void AttachLinesOnChange() override {}
  void DetachFontOnChange() override {}
  void AttachFontOnChange() override {}
  void ShowMessage(const std::wstring&) override {}

 private:
  int FMax = 0;
};

using bench::Memory;
using bench::Seconds;
using bench::TMemory;

void Report(const char* what, double rows, double secs) {
  std::printf("%-44s %12.0f rows  %8.3f s  %12.0f rows/s\n", what, rows, secs, secs > 0 ? rows / secs : 0.0);
}

// Row i of a run: its number, then words, cut to a length between length / 2 and length * 3 / 2.
std::wstring MakeLine(int i, int length) {
  std::wstring line = std::to_wstring(i);
  const int want = length / 2 + static_cast<int>((static_cast<unsigned>(i) * 2654435761u) % static_cast<unsigned>(length + 1));
  while (static_cast<int>(line.size()) < want) line += L" lorem ipsum dolor sit amet";
  line.resize(static_cast<size_t>(want));
  return line;
}

void Run(const char* name, int rows, int length, int width) {
  std::printf("== %s: %d rows of about %d characters, wrapped at %d columns\n", name, rows, length, width);
  const TMemory base = Memory();
  TBenchHost flat;
  TBenchHost wrapping;
  wrapping.WordWrap = true;
  wrapping.Visible = width + 1;
  {
    TQvMemoStrings store(&flat);
    const auto t = std::chrono::steady_clock::now();
    // The text's bytes in the store's own form: one a character for a row of characters below
    // U+0100, two for any other (what UTF-16 text would take is no longer the floor).
    double textBytes = 0;
    for (int i = 0; i < rows; ++i) {
      std::wstring line = MakeLine(i, length);
      const bool narrow = std::all_of(line.begin(), line.end(), [](wchar_t c) { return c < 0x100; });
      textBytes += static_cast<double>(line.size()) * (narrow ? 1 : 2);
      store.AddQuickLine(std::move(line), false);
    }
    Report("build (one row per line)", rows, Seconds(t));
    const double used = double(Memory().Committed - base.Committed);
    std::printf("%-44s %12.1f bytes/row (text included)\n", "memory per row", used / rows);
    // The process's figure beside the store's own count of the bytes it holds.
    std::printf("%-44s %12.1f bytes/row\n", "its text in the store's form", textBytes / rows);
    std::printf("%-44s %12.1f bytes/row  (goal: at most 48)\n", "memory per row beyond its stored text",
                (used - textBytes) / rows);
    std::printf("%-44s %12.1f bytes/row  (goal: at most 48)\n", "the same, counted by the store",
                (double(store.GetStorageBytes()) - textBytes) / rows);
  }
  auto wrapped = std::make_unique<TQvMemoStrings>(&wrapping);
  auto t = std::chrono::steady_clock::now();
  for (int i = 0; i < rows; ++i) wrapped->AddQuickLine(MakeLine(i, length), false);
  Report("wrap (lines cut into rows)", wrapped->GetCount(), Seconds(t));
  std::printf("%-44s %12.1f bytes/row\n", "memory per wrapped row",
              double(Memory().Committed - base.Committed) / wrapped->GetCount());

  auto unwrapped = std::make_unique<TQvMemoStrings>(&flat);
  t = std::chrono::steady_clock::now();
  for (int r = 0; r < wrapped->GetCount();) {
    int n = 1;
    unwrapped->AddQuickLine(wrapped->GetUnwrappedLine(r, n), false);
    r += n;
  }
  Report("unwrap (rows joined into lines)", unwrapped->GetCount(), Seconds(t));
  if (unwrapped->GetCount() != rows) std::printf("ERROR: %d rows after unwrapping\n", unwrapped->GetCount());
  t = std::chrono::steady_clock::now();
  wrapped->Clear();
  unwrapped->Clear();
  Report("clear", rows, Seconds(t));
  std::printf("%-44s %12.1f bytes/row (wrapped and unwrapped stores held together)\n", "peak memory per row",
              double(Memory().Peak - base.Committed) / rows);
}

// The median time of one insertion, deletion and change of a row at random places, each taken
// over batches of 16 operations. The store keeps its size: each batch of insertions is followed
// by as many deletions.
struct TOpTimes {
  double Insert = 0, Delete = 0, Change = 0, Find = 0;
};

double Median(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

TOpTimes TimeRowOps(TQvMemoStrings& store, int rounds, bool bLocal) {
  constexpr int kBatch = 16;
  std::mt19937 rng(7);
  std::vector<double> ins, del, chg, find;
  volatile int sink = 0;
  std::vector<int> at(kBatch);
  std::vector<std::wstring> texts(kBatch);
  // Local edits go where the previous batch went, give or take a few rows, as typing does.
  int place = static_cast<int>(rng() % static_cast<unsigned>(std::max(store.GetCount(), 1)));
  auto pick = [&](int n) {
    for (int k = 0; k < kBatch; ++k) {
      at[static_cast<size_t>(k)] =
          bLocal ? std::min(std::max(n - 1, 0), place + static_cast<int>(rng() % 8))
                 : static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1)));
      texts[static_cast<size_t>(k)] = MakeLine(static_cast<int>(rng() % 1000), 30);
    }
  };
  for (int r = 0; r < rounds; ++r) {
    pick(store.GetCount());
    auto t = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) store.Insert(at[static_cast<size_t>(k)], texts[static_cast<size_t>(k)]);
    ins.push_back(Seconds(t) / kBatch);
    pick(store.GetCount() - kBatch);
    t = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) store.DoDelete(at[static_cast<size_t>(k)]);
    del.push_back(Seconds(t) / kBatch);
    pick(store.GetCount());
    t = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) store.Put(at[static_cast<size_t>(k)], texts[static_cast<size_t>(k)]);
    chg.push_back(Seconds(t) / kBatch);
    pick(store.GetCount());
    t = std::chrono::steady_clock::now();
    for (int k = 0; k < kBatch; ++k) sink = sink + store.GetLineLength(at[static_cast<size_t>(k)]);
    find.push_back(Seconds(t) / kBatch);
  }
  return {Median(ins), Median(del), Median(chg), Median(find)};
}

void RunRowOps(int rows) {
  std::printf("== one-row edits: %d rows against 10 rows\n", rows);
  TBenchHost flat;
  TOpTimes few, many, fewLocal, manyLocal;
  {
    TQvMemoStrings store(&flat);
    for (int i = 0; i < 10; ++i) store.AddQuickLine(MakeLine(i, 30), false);
    few = TimeRowOps(store, 20000, false);
    fewLocal = TimeRowOps(store, 20000, true);
  }
  {
    TQvMemoStrings store(&flat);
    for (int i = 0; i < rows; ++i) store.AddQuickLine(MakeLine(i, 30), false);
    many = TimeRowOps(store, 20000, false);
    manyLocal = TimeRowOps(store, 20000, true);
  }
  auto line = [&](const char* what, double big, double small, const char* goal = "  (goal: at most 3)") {
    std::printf("%-26s %10.3f us at %d rows   %10.3f us at 10 rows   ratio %6.2f%s\n", what, big * 1e6, rows,
                small * 1e6, small > 0 ? big / small : 0.0, goal);
  };
  line("insert, at random rows", many.Insert, few.Insert);
  line("delete, at random rows", many.Delete, few.Delete);
  line("change, at random rows", many.Change, few.Change);
  line("insert, near one row", manyLocal.Insert, fewLocal.Insert);
  line("delete, near one row", manyLocal.Delete, fewLocal.Delete);
  line("change, near one row", manyLocal.Change, fewLocal.Change);
  // What reaching a row costs at all: at random rows of a large store its block, row array and
  // the index's lower levels are rarely in the processor's caches, whatever the structure.
  std::printf("reference: finding a row (its length), which every edit does first\n");
  line("find, at random rows", many.Find, few.Find, "");
  line("find, near one row", manyLocal.Find, fewLocal.Find, "");
}

}  // namespace

int main(int argc, char** argv) {
  const int shortRows = argc > 1 ? std::atoi(argv[1]) : 10000000;  // about 2 GB at the peak
  const int longRows = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int longLength = argc > 3 ? std::atoi(argv[3]) : 100000;
  const int opRows = argc > 4 ? std::atoi(argv[4]) : 10000000;
  std::printf("sizeof(TAttribute) = %zu, rows per block at most %d\n", sizeof(TAttribute), TRowBlocks::kMaxRows);
  // The long rows first: the process's peak then belongs to the run that reports it.
  Run("long rows", longRows, longLength, 80);
  Run("short rows", shortRows, 30, 30);
  RunRowOps(opRows);
  return 0;
}
