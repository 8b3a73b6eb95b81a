// Replacing a run of rows by other rows in one operation: random splices agree with a plain list
// of rows after every step (texts, widths, slots, every attribute freed exactly once), new rows
// may be cut from the very rows they replace, and a failed allocation changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"
#include "RowBlocksModel.h"

namespace {

using rowmodel::ExpectRows;
using rowmodel::Freed;
using rowmodel::TCountedAttribute;
using rowmodel::TModelRow;


std::wstring RandomText(std::mt19937& Rng) {
  std::wstring s;
  const int kind = std::uniform_int_distribution<int>(0, 9)(Rng);
  const int len = kind == 0 ? 0 : kind == 1 ? std::uniform_int_distribution<int>(3000, 9500)(Rng)
                                            : std::uniform_int_distribution<int>(1, 90)(Rng);
  for (int i = 0; i < len; ++i) s += static_cast<wchar_t>(L'a' + (i * 7 + len) % 26);
  if (kind == 2 && !s.empty()) s[s.size() / 2] = L'\u4E2D';  // a UTF-16 row
  if (kind == 3 && !s.empty()) s[0] = L'\u00E9';             // Latin-1: still one byte each
  return s;
}

uintptr_t RandomSlot(std::mt19937& Rng) {
  switch (std::uniform_int_distribution<int>(0, 5)(Rng)) {
    case 0: return reinterpret_cast<uintptr_t>(new TCountedAttribute);
    case 1: return TRowBlocks::kLF | TRowBlocks::kWrapped;
    case 2: return TRowBlocks::kCR;
    default: return TRowBlocks::kCR | TRowBlocks::kLF;
  }
}

}  // namespace

TEST(RowBlocksSplice, RandomSplicesAgreeWithAPlainList) {
  std::mt19937 rng(3636);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    int attributes = 0;  // attributes handed to the store
    Freed = 0;
    {
      TRowBlocks rows;
      std::vector<TModelRow> model;
      const int start = std::uniform_int_distribution<int>(0, 2000)(rng);
      for (int i = 0; i < start; ++i) {
        const TModelRow r{RandomText(rng), RandomSlot(rng)};
        attributes += TRowBlocks::AttributeOf(r.Slot) != nullptr;
        rows.Append(r.Text, r.Slot);
        model.push_back(r);
      }
      for (int step = 0; step < 60; ++step) {
        const int count = static_cast<int>(model.size());
        const int at = std::uniform_int_distribution<int>(0, count)(rng);
        const int shape = std::uniform_int_distribution<int>(0, 3)(rng);
        // Small runs, runs over many blocks, and whole-store replacements.
        const int maxGone = shape == 0 ? count - at : std::min(count - at, shape == 1 ? 3 : 400);
        const int gone = std::uniform_int_distribution<int>(0, maxGone)(rng);
        const int made = std::uniform_int_distribution<int>(0, shape == 1 ? 4 : 500)(rng);
        // The new rows: pieces cut from the rows they replace (as a rewrap cuts a line), rows
        // that keep an old row's slot, and rows of their own.
        std::vector<std::wstring> texts;
        std::vector<TRowBlocks::TNewRow> fresh;
        std::vector<TModelRow> want;
        std::set<uintptr_t> taken;
        std::vector<TRowText> sources;
        sources.reserve(static_cast<size_t>(gone));
        for (int k = 0; k < gone; ++k) sources.emplace_back(rows.Chars(at + k));
        texts.reserve(static_cast<size_t>(made));
        for (int k = 0; k < made; ++k) {
          const int how = std::uniform_int_distribution<int>(0, 2)(rng);
          uintptr_t slot;
          if (how == 0 && gone > 0) {
            const int from = std::uniform_int_distribution<int>(0, gone - 1)(rng);
            slot = model[static_cast<size_t>(at + from)].Slot;
            if (TRowBlocks::AttributeOf(slot) && taken.count(slot)) slot = TRowBlocks::kLF;
          } else {
            slot = RandomSlot(rng);
            attributes += TRowBlocks::AttributeOf(slot) != nullptr;
          }
          if (TRowBlocks::AttributeOf(slot)) taken.insert(slot);
          if (how != 2 && gone > 0) {
            // A piece of an old row, pointing into the store itself.
            const int from = std::uniform_int_distribution<int>(0, gone - 1)(rng);
            const TRowChars c = rows.Chars(at + from);
            const size_t first = c.Len ? std::uniform_int_distribution<size_t>(0, c.Len - 1)(rng) : 0;
            const size_t len = c.Len ? std::uniform_int_distribution<size_t>(0, c.Len - first)(rng) : 0;
            const TRowChars piece{static_cast<const char*>(c.Data) + (c.Narrow ? first : 2 * first), len, c.Narrow};
            fresh.push_back({piece, slot});
            want.push_back({sources[static_cast<size_t>(from)].Str().substr(first, len), slot});
          } else {
            texts.push_back(RandomText(rng));
            fresh.push_back({TRowChars{texts.back().data(), texts.back().size(), false}, slot});
            want.push_back({texts.back(), slot});
          }
        }
        rows.Splice(at, gone, fresh);
        model.erase(model.begin() + at, model.begin() + at + gone);
        model.insert(model.begin() + at, want.begin(), want.end());
        ExpectRows(rows, model);
        if (testing::Test::HasFatalFailure()) return;
        // Attributes of replaced rows that no new row holds are gone.
        int held = 0;
        for (const TModelRow& r : model) held += TRowBlocks::AttributeOf(r.Slot) != nullptr;
        ASSERT_EQ(attributes - Freed, held) << "step " << step;
        // The store keeps working: an ordinary insertion and deletion after the splice.
        if (!model.empty()) {
          rows.Insert(at, std::wstring(L"between"), TRowBlocks::kLF);
          model.insert(model.begin() + at, {L"between", TRowBlocks::kLF});
          rows.Delete(static_cast<int>(model.size()) - 1, 1);
          model.pop_back();
          ExpectRows(rows, model);
        }
      }
    }
    EXPECT_EQ(attributes, Freed) << "every attribute is freed once";
  }
}

TEST(RowBlocksSplice, RowsOutsideTheStoreOrMissingMemoryChangeNothing) {
  TRowBlocks rows;
  std::vector<TModelRow> model;
  for (int i = 0; i < 700; ++i) {
    std::wstring text = L"row " + std::to_wstring(i) + std::wstring(static_cast<size_t>(i % 40), L'x');
    if (i % 9 == 0) text += L"\u4E2D";
    const uintptr_t slot = i % 11 == 0 ? reinterpret_cast<uintptr_t>(new TAttribute) : TRowBlocks::kLF;
    rows.Append(text, slot);
    model.push_back({text, slot});
  }
  const std::wstring added = L"added";
  const std::vector<TRowBlocks::TNewRow> one{{TRowChars{added.data(), added.size(), false}, TRowBlocks::kLF}};
  EXPECT_THROW(rows.Splice(690, 20, one), std::out_of_range);
  EXPECT_THROW(rows.Splice(-1, 1, one), std::out_of_range);
  ExpectRows(rows, model);
  // The new rows: every old row of 100..599 cut in two (pieces of the stored rows themselves).
  std::vector<TRowBlocks::TNewRow> halves;
  for (int r = 100; r < 600; ++r) {
    const TRowChars c = rows.Chars(r);
    const size_t half = c.Len / 2, unit = c.Narrow ? 1 : 2;
    halves.push_back({TRowChars{c.Data, half, c.Narrow}, rows.Slot(r)});
    halves.push_back({TRowChars{static_cast<const char*>(c.Data) + unit * half, c.Len - half, c.Narrow},
                      TRowBlocks::kLF | TRowBlocks::kWrapped});
  }
  for (int n = 0; n < 12; ++n) {
    rows.Memory().FailRequest(n);
    EXPECT_THROW(rows.Splice(100, 500, halves), std::bad_alloc) << n;
    rows.Memory().FailRequest(-1);
    ExpectRows(rows, model);
  }
  rows.Splice(100, 500, halves);
  std::vector<TModelRow> want(model.begin(), model.begin() + 100);
  for (int r = 100; r < 600; ++r) {
    const std::wstring& t = model[static_cast<size_t>(r)].Text;
    want.push_back({t.substr(0, t.size() / 2), model[static_cast<size_t>(r)].Slot});
    want.push_back({t.substr(t.size() / 2), TRowBlocks::kLF | TRowBlocks::kWrapped});
  }
  want.insert(want.end(), model.begin() + 600, model.end());
  ExpectRows(rows, want);
}

// A row whose tokenizer state went stale must not read as valid after a splice moved it.
TEST(RowBlocksSplice, StatesBelowTheStaleMarkStayStale) {
  TRowBlocks rows;
  for (int i = 0; i < 300; ++i) {
    auto* a = new TAttribute;
    a->Style.SetValue(0, true);
    rows.Append(L"row " + std::to_wstring(i), reinterpret_cast<uintptr_t>(a));
  }
  auto readsValid = [&](int r) {
    const TAttribute* a = TRowBlocks::AttributeOf(rows.Slot(r));
    return a && a->Style.GetValue(0) && r < rows.StaleStylesFrom();
  };
  // Above the run the mark moves with the rows; a mark inside the run is settled.
  rows.MarkStylesStale(250);
  const std::wstring text = L"new";
  rows.Splice(10, 0, std::vector<TRowBlocks::TNewRow>(5, {TRowChars{text.data(), text.size(), false}, TRowBlocks::kLF}));
  EXPECT_EQ(255, rows.StaleStylesFrom());
  EXPECT_TRUE(readsValid(254));
  EXPECT_FALSE(readsValid(255));
  // Rows 100..260 rotated: row 260 (below the mark) comes to row 100, above it.
  std::vector<TRowBlocks::TNewRow> rotated{{rows.Chars(260), rows.Slot(260)}};
  for (int r = 100; r < 260; ++r) rotated.push_back({rows.Chars(r), rows.Slot(r)});
  rows.Splice(100, 161, rotated);
  EXPECT_EQ(L"row 255", rows.Text(100).Str());
  EXPECT_FALSE(readsValid(100));
  EXPECT_TRUE(readsValid(99));
}

// Cutting long loaded rows into many short ones, a run of rows at a time as a rewrap does it:
// each step's new blocks take the memory the steps before it gave back, so the store grows by
// the new rows' bookkeeping, not by a second copy of the text.
TEST(RowBlocksSplice, CuttingLoadedRowsInStepsReusesTheMemoryEarlierStepsFreed) {
  constexpr int kRows = 2000, kLength = 2000, kPiece = 100, kStep = 40;
  TRowBlocks rows;
  std::vector<TModelRow> want;
  const uintptr_t head = TRowBlocks::kCR | TRowBlocks::kLF, cont = head | TRowBlocks::kWrapped;
  for (int i = 0; i < kRows; ++i) {
    std::wstring text(kLength, L'a' + i % 26);
    text[0] = L'A' + i % 26;
    rows.Append(text, head);
    for (int p = 0; p < kLength; p += kPiece) want.push_back({text.substr(p, kPiece), p ? cont : head});
  }
  const size_t held = rows.Memory().HeldBytes();
  int r = 0;
  for (int done = 0; done < kRows; done += kStep) {
    std::vector<TRowBlocks::TNewRow> pieces;
    for (int k = 0; k < kStep; ++k) {
      const TRowChars c = rows.Chars(r + k);
      ASSERT_TRUE(c.Narrow);
      for (size_t p = 0; p < c.Len; p += kPiece)
        pieces.push_back({TRowChars{static_cast<const char*>(c.Data) + p, kPiece, true}, p ? cont : head});
    }
    rows.Splice(r, kStep, pieces);
    r += static_cast<int>(pieces.size());
  }
  ExpectRows(rows, want);
  const size_t text = size_t(kRows) * kLength;
  EXPECT_LT(rows.Memory().HeldBytes() - held, text / 2)
      << "held before " << held << ", after " << rows.Memory().HeldBytes();
}
