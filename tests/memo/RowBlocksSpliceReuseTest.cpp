// Rows a splice wrote as a rewrap writes them: the blocks it makes take the text sizes of the
// blocks they replace (so a rewrap in steps reuses the memory each step gave back, also when
// the loaded blocks differ in size), and are kept packed, with a slot array when their rows'
// flags differ. Every other change of rows must work on such blocks as on any other.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RowBlocksModel.h"
#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"

namespace {

using rowmodel::ExpectRows;
using rowmodel::TModelRow;

constexpr uintptr_t kHead = TRowBlocks::kCR | TRowBlocks::kLF;
constexpr uintptr_t kCont = kHead | TRowBlocks::kWrapped;

// Rows Row..Row+n-1 each cut into pieces of Piece characters, in one splice, as a rewrap
// stores a run of lines; the model follows. Returns the rows the run became.
int CutRun(TRowBlocks& Rows, std::vector<TModelRow>& Model, int Row, int n, size_t Piece) {
  std::vector<TRowBlocks::TNewRow> pieces;
  std::vector<TModelRow> want;
  for (int k = 0; k < n; ++k) {
    const TRowChars c = Rows.Chars(Row + k);
    const std::wstring text = Model[static_cast<size_t>(Row + k)].Text;
    const size_t unit = c.Narrow ? 1 : 2;
    for (size_t p = 0; p < c.Len || p == 0; p += Piece) {
      const size_t len = std::min(Piece, c.Len - p);
      const uintptr_t slot = p ? kCont : Model[static_cast<size_t>(Row + k)].Slot;
      pieces.push_back({TRowChars{static_cast<const char*>(c.Data) + unit * p, len, c.Narrow}, slot});
      want.push_back({text.substr(p, len), slot});
      if (c.Len == 0) break;
    }
  }
  Rows.Splice(Row, n, pieces);
  Model.erase(Model.begin() + Row, Model.begin() + Row + n);
  Model.insert(Model.begin() + Row, want.begin(), want.end());
  return static_cast<int>(want.size());
}

}  // namespace

// A loaded file of long lines with a longer one now and then (its block holds more text than
// the others): the old fill made every new block as large as the largest block it replaced,
// whose size the pool never had to give back, and so took a second copy of the whole text.
TEST(RowBlocksSpliceReuse, CuttingBlocksOfDifferentSizesInStepsReusesTheFreedMemory) {
  constexpr int kRows = 2000, kStep = 40;
  TRowBlocks rows;
  std::vector<TModelRow> model;
  size_t text = 0;
  for (int i = 0; i < kRows; ++i) {
    std::wstring t(i % kStep == 17 ? 9000 : 2000, static_cast<wchar_t>(L'a' + i % 26));
    rows.Append(t, kHead);
    model.push_back({t, kHead});
    text += t.size();
  }
  const size_t held = rows.Memory().HeldBytes();
  int r = 0;
  for (int done = 0; done < kRows; done += kStep) r += CutRun(rows, model, r, kStep, 100);
  ExpectRows(rows, model);
  EXPECT_LT(rows.Memory().HeldBytes() - held, text / 2)
      << "held before " << held << ", after " << rows.Memory().HeldBytes();
}

// Blocks written by splices (packed, many with a slot array) meet every other change: texts
// written longer, shorter and wider, slots set, rows inserted, deleted, exchanged and spliced
// again, with the rows read back after every step.
TEST(RowBlocksSpliceReuse, EveryChangeWorksOnSplicedBlocks) {
  std::mt19937 rng(36036);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    TRowBlocks rows;
    std::vector<TModelRow> model;
    for (int i = 0; i < 300; ++i) {
      std::wstring t(static_cast<size_t>(pick(0, 1200)), static_cast<wchar_t>(L'a' + i % 26));
      if (i % 7 == 3 && !t.empty()) t[t.size() / 2] = L'\u4E2D';  // a UTF-16 row
      rows.Append(t, kHead);
      model.push_back({t, kHead});
    }
    for (int r = 0; r < static_cast<int>(model.size());) {
      const int n = std::min(pick(1, 30), static_cast<int>(model.size()) - r);
      r += CutRun(rows, model, r, n, static_cast<size_t>(pick(20, 130)));
    }
    ExpectRows(rows, model);
    for (int step = 0; step < 400 && !testing::Test::HasFatalFailure(); ++step) {
      const int count = static_cast<int>(model.size());
      const int at = pick(0, count - 1);
      switch (pick(0, 5)) {
        case 0: {
          std::wstring t(static_cast<size_t>(pick(0, 300)), L'w');
          if (pick(0, 3) == 0 && !t.empty()) t[0] = L'\u0416';
          rows.SetText(at, t);
          model[static_cast<size_t>(at)].Text = t;
          break;
        }
        case 1: {
          const uintptr_t slot = pick(0, 1) ? kCont : TRowBlocks::kLF;
          rows.SetSlot(at, slot);
          model[static_cast<size_t>(at)].Slot = slot;
          break;
        }
        case 2: {
          const std::wstring t = L"inserted " + std::to_wstring(step);
          rows.Insert(at, t, kCont);
          model.insert(model.begin() + at, {t, kCont});
          break;
        }
        case 3: {
          const int n = std::min(pick(1, 150), count - at);
          if (n == count) break;
          rows.Delete(at, n);
          model.erase(model.begin() + at, model.begin() + at + n);
          break;
        }
        case 4: {
          const int other = pick(0, count - 1);
          rows.Swap(at, other);
          std::swap(model[static_cast<size_t>(at)], model[static_cast<size_t>(other)]);
          break;
        }
        default:
          CutRun(rows, model, at, std::min(pick(1, 8), count - at), static_cast<size_t>(pick(5, 60)));
          break;
      }
      ExpectRows(rows, model);
    }
  }
}

// Long rows cut into short ones in steps, as a rewrap stores them: the new blocks take over the
// old blocks' buffers, so the pieces' characters stay where the loaded rows held them. A line
// held elsewhere (a row of its own text) puts the new blocks out of step with the old ones for
// a block; those after it take the old buffers again. A failed allocation in the middle of
// such a step leaves every row as it was, each buffer with the block it came from.
TEST(RowBlocksSpliceReuse, CuttingRowsShorterLeavesTheirCharactersWhereTheyLie) {
  constexpr int kRows = 1200, kStep = 40;
  TRowBlocks rows;
  std::vector<TModelRow> model;
  for (int i = 0; i < kRows; ++i) {
    std::wstring t(static_cast<size_t>(1500 + (i * 37) % 700), static_cast<wchar_t>(L'a' + i % 26));
    if (i % 50 == 7) t.assign(t.size(), L'\u4E2D');  // a UTF-16 line, every piece of it too
    rows.Append(t, kHead);
    model.push_back({t, kHead});
  }
  // Every loaded character's place, by line.
  std::vector<const char*> where(kRows);
  for (int i = 0; i < kRows; ++i) where[static_cast<size_t>(i)] = static_cast<const char*>(rows.Chars(i).Data);
  const std::wstring own(900, L'z');
  std::vector<int> firstRow(kRows);  // the first row each line became
  int r = 0, line = 0;
  for (int done = 0; done < kRows; done += kStep) {
    // Each line's first row is counted before its cut: the rows before it grow by the pieces
    // of the lines before it in the step.
    int at = r;
    for (int k = 0; k < kStep; ++k) {
      firstRow[static_cast<size_t>(line + k)] = at;
      at += static_cast<int>((model[static_cast<size_t>(r + k)].Text.size() + 99) / 100);
    }
    // One step is tried with a failure at each allocation it makes in turn, until it makes
    // them all (a failed step changes neither the rows nor the model).
    for (int n = done == kStep * 5 ? 0 : -1;; ++n) {
      rows.Memory().FailRequest(n);
      try {
        r += CutRun(rows, model, r, kStep, 100);
        rows.Memory().FailRequest(-1);
        break;
      } catch (const std::bad_alloc&) {
        rows.Memory().FailRequest(-1);
        ExpectRows(rows, model);
        ASSERT_LT(n, 200);
      }
    }
    line += kStep;
    if (done == kStep * 10) {
      // A row of its own text, stored between two steps' rows.
      const std::vector<TRowBlocks::TNewRow> one{{TRowChars{own.data(), own.size(), false}, kHead}};
      rows.Splice(r, 0, one);
      model.insert(model.begin() + r, {own, kHead});
      ++r;
    }
  }
  ExpectRows(rows, model);
  int moved = 0;
  for (int i = 0; i < kRows; ++i) {
    const TRowChars c = rows.Chars(firstRow[static_cast<size_t>(i)]);
    moved += static_cast<const char*>(c.Data) != where[static_cast<size_t>(i)];
  }
  // A line whose block was put out of step, or that shares a new block with the row of its own
  // text, moves; at most a few blocks' lines of each step do.
  EXPECT_LT(moved, kRows / 10) << moved << " of " << kRows << " lines moved";
}
