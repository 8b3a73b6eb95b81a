// Folding a large document, on the GUI thread.
//
// 1. Everything folded and opened again over nested regions: the time per row of CloseAllNodes
//    followed by OpenAllNodes at 250K rows and at 1M rows (it should not grow with the size),
//    and the rows given an attribute object of their own: only the fold marks and the rows a
//    close hid, never the rows outside every fold.
// 2. A C++ document of the size of a header repeated some hundred times (or a file given): the
//    fold pass as the worker runs it (reading the rows and finding the blocks), handing its
//    result over (ApplyFoldData, on the GUI thread), then folding everything and opening it
//    again. The GUI thread's parts must stay well below the five seconds a second start waits
//    for the window's answer.
//
//   bench_fold [rounds=3] [C++ rows=600000 | file] [syntaxFile=<exe folder>\..\bin\Syntax\Cpp.syx]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "analysis/FoldJobs.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/syntax/QvMemoWorker.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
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

// An editor of 900 x 700 on Form with cells of 8 x 16, its window made.
TQvMemo* MakeEditor(TForm& Form) {
  Form.SetBounds(0, 0, 1000, 800);
  TQvMemo* m = TQvMemo::Create(&Form);
  m->SetParent(&Form);
  m->SetBounds(0, 0, 900, 700);
  m->GetHandle();
  m->SetCellMetrics(8, 16, true);
  return m;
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
  TQvMemo* m = MakeEditor(form);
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

// ---- 2. A C++ document ------------------------------------------------------------------------

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s = path;
  return s.substr(0, s.find_last_of(L'\\') + 1);
}

// One header of about 2,000 rows as a library's are written: a licence comment, a guard with a
// definition or two outside every block (each a fold of its own row), and a namespace holding a
// class of many short members.
std::string Header() {
  std::string h = "// A header of the library -*- C++ -*-\n\n/*\n";
  for (int i = 0; i < 20; ++i) h += " * licence text, line " + std::to_string(i) + "\n";
  h += " */\n\n#ifndef LIB_HEADER_H\n#define LIB_HEADER_H 1\n\n#include <cstddef>\n#if __cplusplus >= 201103L\n"
       "#define LIB_HAS_CXX11 1\n#endif\n\nnamespace lib\n{\n  template<typename T>\n    class Holder\n    {\n"
       "    public:\n";
  for (int i = 0; i < 500; ++i) {
    h += "      T get" + std::to_string(i) + "(T x) const\n      {\n        return x + " + std::to_string(i) + ";\n      }\n";
  }
  h += "    };\n} // namespace lib\n\n#endif\n";
  return h;
}

struct TFoldFigures {
  int Rows = 0, Blocks = 0, OneRowHeads = 0, Own = 0;
  bool Applied = false;
  double Read = 0, Apply = 0, CloseAll = 0, OpenAll = 0;
  int Hidden = 0;
};

TFoldFigures RunCpp(const std::wstring& File, int Rows, const std::wstring& SyntaxFile) {
  std::wstring path = File;
  if (path.empty()) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    path = std::wstring(temp) + L"fenwix-bench-fold.cpp";
    const std::string header = Header();
    const int64_t rowsPerHeader = std::count(header.begin(), header.end(), '\n');
    bench::WriteRows(path, Rows / rowsPerHeader * static_cast<int64_t>(header.size()), std::string(),
                     [&](unsigned) { return header; });
  }
  // The worker's link without its thread: the pass runs here, as the worker runs it.
  std::shared_ptr<TMemoWorkerLink> link;
  TMemoWorkerFactory old = TQvCustomMemo::SetDefaultWorkerFactory([&](std::shared_ptr<TMemoWorkerLink> L) {
    link = std::move(L);
    return std::unique_ptr<IMemoWorker>();
  });
  TFoldFigures f;
  {
    TForm form(nullptr);
    TQvMemo* m = MakeEditor(form);
    TQvSyntax().LoadStyleFromFile(m, SyntaxFile, L"Cpp", 1, L"");
    m->GetLines()->LoadFromFile(path);
    m->SetAllowNodes(true);
    // Every row's state, as the restyling pass leaves them.
    TStyle s;
    m->GetUpStyle(m->GetLines()->GetCount() - 1, false, s);
    m->SuspendThread(false);
    f.Rows = m->GetLines()->GetCount();
    if (link) {
      auto start = std::chrono::steady_clock::now();
      const analysis::TFoldInputs in = analysis::GatherFoldInputs(*m);
      const analysis::TFoldResult result = analysis::CheckFolding(*link, in, nullptr, analysis::EditorFoldSyntax(*link));
      f.Read = bench::Seconds(start);
      start = std::chrono::steady_clock::now();
      f.Applied = analysis::ApplyFoldData(*m, result);
      f.Apply = bench::Seconds(start);
      f.Own = m->GetInternalLines()->GetOwnAttributeCount();
      for (int r = 0; r < f.Rows; ++r) {
        const TAttribute& a = m->GetLines()->ReadLineAttribute(r);
        if (!a.GetNodeHead()) continue;
        ++(a.GetNodeEnd() ? f.OneRowHeads : f.Blocks);
      }
      start = std::chrono::steady_clock::now();
      m->CloseAllNodes();
      f.CloseAll = bench::Seconds(start);
      f.Hidden = f.Rows - m->GetVisibleLineCount();
      start = std::chrono::steady_clock::now();
      m->OpenAllNodes(false, false);
      f.OpenAll = bench::Seconds(start);
    }
  }
  TQvCustomMemo::SetDefaultWorkerFactory(std::move(old));
  if (File.empty()) DeleteFileW(path.c_str());
  return f;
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

  std::wstring file;
  int rows = 600000;
  if (argc > 2) {
    const std::string a = argv[2];
    if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos)
      rows = std::atoi(a.c_str());
    else
      file.assign(a.begin(), a.end());
  }
  std::wstring syntax = ExeFolder() + L"..\\bin\\Syntax\\Cpp.syx";
  if (argc > 3) syntax.assign(argv[3], argv[3] + std::strlen(argv[3]));
  if (!FileExists(syntax)) {
    std::printf("no syntax file; the C++ part is skipped\n");
    return 0;
  }
  const TFoldFigures f = RunCpp(file, rows, syntax);
  std::printf("C++, %d rows: %d blocks and %d one-row folds (%s; rows with an attribute of their own: %d)\n",
              f.Rows, f.Blocks, f.OneRowHeads, f.Applied ? "handed over" : "NOT handed over", f.Own);
  std::printf("  fold pass (worker half) %.2f s; handing over (GUI) %.3f s; fold all (GUI) %.3f s, %d rows hidden; "
              "unfold all (GUI) %.3f s\n",
              f.Read, f.Apply, f.CloseAll, f.Hidden, f.OpenAll);
  return 0;
}
