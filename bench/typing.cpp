// Editing keys one at a time in the middle of a large document and of a small one, each through
// the editor's own entry point with its undo step: characters typed, as many Backspaces, Enter
// and the Backspaces that join the rows again, the Delete key, and pastes of two rows. A key
// must cost the same whatever the document's size: the figures for the two documents should
// stay within a factor of 2. With syntax=1 the documents get a syntax and are tokenized whole
// first, as the background analysis leaves them, so that the keys also reset stored states.
//
//   bench_typing [rows=1000000] [keystrokes=10000] [smallRows=10] [syntax=0]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "BenchSyntax.h"
#include "memo/editor/QvMemo.h"
#include "memo/syntax/QvMemoStyles.h"

namespace {

enum TPhase { phType, phErase, phEnter, phJoin, phDelete, phPaste, phCount };
const char* const kPhaseNames[phCount] = {"type", "backspace", "enter", "join", "delete", "paste"};

struct TResult {
  double Load = 0;
  double Phase[phCount] = {};
};

TResult Run(int rows, int keystrokes, bool syntax) {
  TResult r;
  std::unique_ptr<TQvMemo> memo(TQvMemo::Create(nullptr));
  memo->SetCellMetrics(8, 16, true);
  memo->SetUndoSize(6 * keystrokes + 100);
  auto t = std::chrono::steady_clock::now();
  std::wstring text;
  text.reserve(static_cast<size_t>(rows) * 40);
  for (int i = 0; i < rows; ++i) {
    if (i) text += L"\r\n";
    text += L"row " + std::to_wstring(i) + L" holds some ordinary text";
  }
  memo->GetLines()->SetText(text);
  r.Load = bench::Seconds(t);
  if (syntax) {
    memo->SetSyntaxStyles(bench::CStyles());
    TStyle s;
    memo->GetUpStyle(rows - 1, true, s);
  }

  const int row = rows / 2;
  static const wchar_t kTyped[] = L"the quick brown fox jumps over the lazy dog ";
  auto typeAll = [&] {
    for (int i = 0; i < keystrokes; ++i) memo->InsertChar(kTyped[i % (sizeof(kTyped) / sizeof(wchar_t) - 1)]);
  };
  auto timed = [&](TPhase p, auto&& keys) {
    const auto from = std::chrono::steady_clock::now();
    keys();
    r.Phase[p] = bench::Seconds(from);
  };
  memo->SetSelection2(5, row, 5, row, false, false);
  timed(phType, typeAll);
  timed(phErase, [&] {
    for (int i = 0; i < keystrokes; ++i) memo->Backspace();
  });
  timed(phEnter, [&] {
    for (int i = 0; i < keystrokes; ++i) memo->EnterPress();
  });
  timed(phJoin, [&] {
    for (int i = 0; i < keystrokes; ++i) memo->Backspace();
  });
  memo->SetSelection2(5, row, 5, row, false, false);
  typeAll();
  memo->SetSelection2(5, row, 5, row, false, false);
  timed(phDelete, [&] {
    for (int i = 0; i < keystrokes; ++i) memo->DeleteChar(-1, -1);
  });
  timed(phPaste, [&] {
    for (int i = 0; i < keystrokes; ++i) memo->SmartPasteText(L"pasted\r\ntext", false, false, -1, false);
  });
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int keystrokes = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int smallRows = argc > 3 ? std::atoi(argv[3]) : 10;
  const bool syntax = argc > 4 && std::atoi(argv[4]) != 0;

  const TResult small = Run(smallRows, keystrokes, syntax);
  const TResult large = Run(rows, keystrokes, syntax);
  const auto us = [&](double s) { return s * 1e6 / keystrokes; };
  std::printf("us per key%s; load %.3f s and %.3f s\n", syntax ? " (syntax, tokenized)" : "", small.Load,
              large.Load);
  std::printf("%-10s %12d %12d %8s\n", "key", smallRows, rows, "ratio");
  for (int p = 0; p < phCount; ++p)
    std::printf("%-10s %12.2f %12.2f %7.2fx\n", kPhaseNames[p], us(small.Phase[p]), us(large.Phase[p]),
                small.Phase[p] > 0 ? large.Phase[p] / small.Phase[p] : 0.0);
  return 0;
}
