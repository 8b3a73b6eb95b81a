// Typing one character at a time in the middle of a large document and of a small one, each
// keystroke through the editor's typing entry point with its undo step, followed by as many
// Backspaces. A keystroke must cost the same whatever the document's size: the figures for the
// two documents should stay within a factor of 2.
//
//   bench_typing [rows=1000000] [keystrokes=10000] [smallRows=10]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "memo/QvMemo.h"

namespace {

struct TResult {
  double Load = 0;
  double Type = 0;
  double Erase = 0;
};

TResult Run(int rows, int keystrokes) {
  TResult r;
  std::unique_ptr<TQvMemo> memo(TQvMemo::Create(nullptr));
  memo->SetCellMetrics(8, 16, true);
  memo->SetUndoSize(keystrokes + 100);
  auto t = std::chrono::steady_clock::now();
  std::wstring text;
  text.reserve(static_cast<size_t>(rows) * 40);
  for (int i = 0; i < rows; ++i) {
    if (i) text += L"\r\n";
    text += L"row " + std::to_wstring(i) + L" holds some ordinary text";
  }
  memo->GetLines()->SetText(text);
  r.Load = bench::Seconds(t);

  const int row = rows / 2;
  memo->SetSelection2(5, row, 5, row, false, false);
  static const wchar_t kTyped[] = L"the quick brown fox jumps over the lazy dog ";
  t = std::chrono::steady_clock::now();
  for (int i = 0; i < keystrokes; ++i) memo->InsertChar(kTyped[i % (sizeof(kTyped) / sizeof(wchar_t) - 1)]);
  r.Type = bench::Seconds(t);

  t = std::chrono::steady_clock::now();
  for (int i = 0; i < keystrokes; ++i) memo->Backspace();
  r.Erase = bench::Seconds(t);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int keystrokes = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int smallRows = argc > 3 ? std::atoi(argv[3]) : 10;

  const TResult small = Run(smallRows, keystrokes);
  const TResult large = Run(rows, keystrokes);
  const auto us = [&](double s) { return s * 1e6 / keystrokes; };
  std::printf("%-12s %10s %14s %14s\n", "document", "load s", "type us/key", "erase us/key");
  std::printf("%-12d %10.3f %14.2f %14.2f\n", smallRows, small.Load, us(small.Type), us(small.Erase));
  std::printf("%-12d %10.3f %14.2f %14.2f\n", rows, large.Load, us(large.Type), us(large.Erase));
  std::printf("large / small: typing %.2fx, erasing %.2fx\n", large.Type / small.Type, large.Erase / small.Erase);
  return 0;
}
