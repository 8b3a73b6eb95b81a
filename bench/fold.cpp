// Folding everything and opening it again over a large document of nested regions: the time
// per row of CloseAllNodes followed by OpenAllNodes at 250K rows and at 1M rows (it should not
// grow with the size), and the rows given an attribute object of their own: only the fold
// marks and the rows a close hid, never the rows outside every fold.
//
//   bench_fold [rounds=3]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "memo/QvMemo.h"
#include "platform/Application.h"
#include "platform/Forms.h"

namespace {

// Every block of 100 rows: a region over rows 0..59 holding one over 1..40 holding one over
// 2..20; rows 60..99 lie outside every fold.
constexpr int kBlock = 100;
constexpr struct {
  int Head, End;
} kNest[] = {{0, 59}, {1, 40}, {2, 20}};

void MarkRegions(TQvMemo& m) {
  const int rows = m.GetLines()->GetCount();
  int id = 1;
  for (int b = 0; b + kBlock <= rows; b += kBlock) {
    int level = 1;
    for (const auto& n : kNest) {
      TAttribute* h = m.GetLineAttributes(b + n.Head);
      h->SetRgn_Begin(true);
      h->Rgn_Level = static_cast<int8_t>(level++);
      h->NodeTopIdNr = id;
      TAttribute* e = m.GetLineAttributes(b + n.End);
      e->SetRgn_End(true);
      e->NodeTopIdNr = id++;
    }
  }
}

struct TResult {
  double PerRow = 0;  // seconds per row of one close and open
  int Own = 0, Outside = 0, Hidden = 0, Rows = 0;
};

TResult Run(int Rows, int Rounds) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"fenwix-bench-fold.txt";
  bench::WriteRows(path, int64_t(Rows) * 12, std::string(), [](unsigned n) {
    std::string row = "row " + std::to_string(n);
    row.resize(10, ' ');
    return row + "\r\n";
  });
  TForm form(nullptr);
  form.SetBounds(0, 0, 1000, 800);
  TQvMemo* m = TQvMemo::Create(&form);
  m->SetParent(&form);
  m->SetBounds(0, 0, 900, 700);
  m->GetHandle();
  m->SetCellMetrics(8, 16, true);
  m->GetLines()->LoadFromFile(path);
  m->SetAllowNodes(true);
  TResult r;
  r.Rows = m->GetLines()->GetCount();
  double total = 0;
  for (int i = 0; i < Rounds; ++i) {
    MarkRegions(*m);
    const auto start = std::chrono::steady_clock::now();
    m->CloseAllNodes();
    r.Hidden = r.Rows - m->GetVisibleLineCount();
    m->OpenAllNodes(false, true);
    total += bench::Seconds(start);
  }
  r.Own = m->GetInternalLines()->GetOwnAttributeCount();
  m->GetInternalLines()->ForEachOwnAttribute([&](int Row, TAttribute&) { r.Outside += Row % kBlock > kNest[0].End; });
  r.PerRow = total / Rounds / r.Rows;
  DeleteFileW(path.c_str());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 3;
  const TResult small = Run(250000, rounds);
  const TResult large = Run(1000000, rounds);
  for (const TResult* r : {&small, &large})
    std::printf("%8d rows: close all + open all %.1f ns/row; hidden %d, own attributes after %d (outside the "
                "folds: %d)\n",
                r->Rows, r->PerRow * 1e9, r->Hidden, r->Own, r->Outside);
  std::printf("1M against 250K per row: %.2fx\n", large.PerRow / small.PerRow);
  return 0;
}
