// Replacements put into the rows where they stand, and every row's slot word mapped in one pass:
// random stores (loaded blocks, edited ones, rows of one byte and of UTF-16) and random patches
// agree with a plain list of rows, texts and widths and slots; a patch that does not stand where
// it says, a refused row or memory that cannot be had changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"
#include "memo/store/RowBlocksPatch.h"
#include "RowBlocksModel.h"

namespace {

using rowmodel::ExpectRows;
using rowmodel::TCountedAttribute;
using rowmodel::TModelRow;

std::wstring RandomText(std::mt19937& Rng) {
  const int kind = std::uniform_int_distribution<int>(0, 11)(Rng);
  const int len = kind == 0 ? 0 : kind == 1 ? std::uniform_int_distribution<int>(2000, 9000)(Rng)
                                            : std::uniform_int_distribution<int>(1, 70)(Rng);
  std::wstring s;
  for (int i = 0; i < len; ++i) s += L"ab c"[(i * 7 + len) % 4];
  if (kind == 2 && !s.empty()) s[s.size() / 2] = L'\u4E2D';  // a UTF-16 row
  if (kind == 3 && !s.empty()) s[0] = L'\u00E9';             // Latin-1: one byte each
  return s;
}

uintptr_t RandomSlot(std::mt19937& Rng) {
  switch (std::uniform_int_distribution<int>(0, 7)(Rng)) {
    case 0: return reinterpret_cast<uintptr_t>(new TCountedAttribute);
    case 1: return TRowBlocks::kCR;
    case 2: return TRowBlocks::kCR | TRowBlocks::kLF | (uintptr_t(0x25) << TRowBlocks::kMarkShift);
    default: return TRowBlocks::kCR | TRowBlocks::kLF;
  }
}

struct TPatch {
  int64_t At;
  std::wstring Here, Put;
};

// Patches in text order over the rows joined with LF, none across a break. Same: every
// replacement as long as what it replaces and of one byte a character (written in place).
std::vector<TPatch> RandomPatches(const std::vector<TModelRow>& Model, std::mt19937& Rng, bool Same) {
  const wchar_t* puts[] = {L"", L"X", L"YYYY", L"\u00E9\u00E8", L"\u4E2D", L"a longer replacement text"};
  std::vector<TPatch> out;
  const int every = std::uniform_int_distribution<int>(1, 6)(Rng);
  int64_t start = 0;
  for (const TModelRow& r : Model) {
    const size_t len = r.Text.size();
    size_t column = 0;
    while (std::uniform_int_distribution<int>(0, every)(Rng) == 0 && column <= len) {
      column += std::uniform_int_distribution<size_t>(0, std::min<size_t>(len - column, 30))(Rng);
      const size_t here = std::uniform_int_distribution<size_t>(0, std::min<size_t>(len - column, 4))(Rng);
      std::wstring put;
      if (Same) {
        for (size_t i = 0; i < here; ++i) put += static_cast<wchar_t>(L'A' + (column + i) % 26);
      } else if (std::uniform_int_distribution<int>(0, 40)(Rng) == 0) {
        put.assign(std::uniform_int_distribution<size_t>(300, 5000)(Rng), L'g');  // outgrows its block
      } else {
        put = puts[std::uniform_int_distribution<int>(0, 5)(Rng)];
      }
      out.push_back({start + static_cast<int64_t>(column), r.Text.substr(column, here), put});
      column += here;
      if (here == 0) ++column;
    }
    start += static_cast<int64_t>(len) + 1;
  }
  return out;
}

// The rows as the patches leave them, and the row of the first patch.
std::vector<TModelRow> Applied(std::vector<TModelRow> Model, const std::vector<TPatch>& Patches, int& First) {
  First = -1;
  int64_t start = 0, shift = 0;
  size_t row = 0;
  for (const TPatch& p : Patches) {
    while (p.At > start + static_cast<int64_t>(Model[row].Text.size()) - shift) {
      start += static_cast<int64_t>(Model[row].Text.size()) - shift + 1;
      shift = 0;
      ++row;
    }
    if (First < 0) First = static_cast<int>(row);
    Model[row].Text.replace(static_cast<size_t>(p.At - start + shift), p.Here.size(), p.Put);
    shift += static_cast<int64_t>(p.Put.size()) - static_cast<int64_t>(p.Here.size());
  }
  return Model;
}

template <typename FCheck>
TRowBlocks::TPatchResult Patch(TRowBlocks& Rows, const std::vector<TPatch>& Patches, FCheck&& Check, int& First) {
  return Rows.PatchRows(
      [&](auto&& Take) {
        for (const TPatch& p : Patches) Take(TRowBlocks::TTextPatch{p.At, p.Here, p.Put});
      },
      Check, First);
}

// A store filled as a load fills it, then edited here and there (rows in a block's second
// buffer, rows inserted), so that packed, unpacked and split blocks all take patches.
void Fill(TRowBlocks& Rows, std::vector<TModelRow>& Model, std::mt19937& Rng, int Count) {
  for (int i = 0; i < Count; ++i) {
    const TModelRow r{RandomText(Rng), RandomSlot(Rng)};
    Rows.Append(r.Text, r.Slot);
    Model.push_back(r);
  }
  for (int e = 0; e < Count / 20; ++e) {
    const int at = std::uniform_int_distribution<int>(0, static_cast<int>(Model.size()) - 1)(Rng);
    if (e % 2) {
      Model[static_cast<size_t>(at)].Text += L" grown";
      Rows.SetText(at, Model[static_cast<size_t>(at)].Text);
    } else {
      const TModelRow r{RandomText(Rng), TRowBlocks::kLF};
      Rows.Insert(at, r.Text, r.Slot);
      Model.insert(Model.begin() + at, r);
    }
  }
}

}  // namespace

TEST(RowBlocksPatch, RandomPatchesAgreeWithAPlainList) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    TRowBlocks rows;
    std::vector<TModelRow> model;
    Fill(rows, model, rng, std::uniform_int_distribution<int>(1, 2500)(rng));
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const bool same = step % 3 == 0;
      const std::vector<TPatch> patches = RandomPatches(model, rng, same);
      int wantFirst = -1;
      const std::vector<TModelRow> want = Applied(model, patches, wantFirst);
      std::vector<bool> oneByte;
      for (int i = 0; i < rows.Count(); ++i) oneByte.push_back(rows.IsOneByte(i));
      // Every row is seen once, in order, with its new length and its slot; then the whole.
      int next = 0;
      int64_t total = -1;
      bool seen = true;
      int first = -2;
      const auto result = Patch(
          rows, patches,
          [&](int Row, size_t Length, uintptr_t Slot) {
            if (Row < 0) {
              total = static_cast<int64_t>(Length);
              return true;
            }
            seen = seen && Row == next && Length == want[static_cast<size_t>(Row)].Text.size() &&
                   Slot == want[static_cast<size_t>(Row)].Slot;
            ++next;
            return true;
          },
          first);
      ASSERT_EQ(result, TRowBlocks::TPatchResult::Done);
      EXPECT_TRUE(seen);
      EXPECT_EQ(next, rows.Count());
      int64_t wantTotal = static_cast<int64_t>(want.size()) - 1;
      for (const TModelRow& r : want) wantTotal += static_cast<int64_t>(r.Text.size());
      EXPECT_EQ(total, wantTotal);
      EXPECT_EQ(first, wantFirst);
      model = want;
      ExpectRows(rows, model);
      // A row keeps its width unless a patch brought a character above U+00FF.
      for (int i = 0; i < rows.Count(); ++i)
        ASSERT_EQ(rows.IsOneByte(i), oneByte[static_cast<size_t>(i)] && FitsOneByte(model[static_cast<size_t>(i)].Text))
            << "row " << i;
      // The store goes on working as before: an edit, an insertion and a deletion.
      const int at = std::uniform_int_distribution<int>(0, rows.Count() - 1)(rng);
      rows.SetText(at, L"edited after the patches");
      model[static_cast<size_t>(at)].Text = L"edited after the patches";
      rows.Insert(at, L"inserted", TRowBlocks::kLF);
      model.insert(model.begin() + at, TModelRow{L"inserted", TRowBlocks::kLF});
      if (rows.Count() > 2) {
        rows.Delete(rows.Count() - 1, 1);
        model.pop_back();
      }
      ExpectRows(rows, model);
    }
  }
}

TEST(RowBlocksPatch, NothingChangesWhenAPatchDoesNotFitARowIsRefusedOrMemoryRunsOut) {
  struct TCase {
    const char* Name;
    std::vector<TPatch> Patches;
    int RefuseRow;  // Check refuses this row (-1: the whole length; -2: none)
    bool FailMemory;
    TRowBlocks::TPatchResult Result;
  };
  // Rows "row 0 of the text" .. "row 299 of the text".
  auto startOf = [](int Row) {
    int64_t at = 0;
    for (int r = 0; r < Row; ++r) at += static_cast<int64_t>((L"row " + std::to_wstring(r) + L" of the text").size()) + 1;
    return at;
  };
  const std::wstring grown(900, L'w');
  const TCase cases[] = {
      {"a found text that is not there", {{startOf(3), L"row", L"R"}, {startOf(7) + 1, L"row", L"R"}}, -2, false,
       TRowBlocks::TPatchResult::Mismatch},
      // Patches as long as their texts are written as they are checked: a failure after them
      // writes their texts back.
      {"a found text that is not there after ones written over",
       {{startOf(3), L"row", L"ROW"}, {startOf(3) + 6, L"of", L"OF"}, {startOf(150), L"text", L"TEXT"},
        {startOf(151) + 1, L"row", L"ROW"}},
       -2, false, TRowBlocks::TPatchResult::Mismatch},
      {"a patch past the last row's end", {{startOf(299) + 30, L"t", L"T"}}, -2, false,
       TRowBlocks::TPatchResult::Mismatch},
      {"a patch inside the one before", {{startOf(5), L"row 5", L"R"}, {startOf(5) + 2, L"w", L"W"}}, -2, false,
       TRowBlocks::TPatchResult::Mismatch},
      {"a patch across a line break", {{startOf(5) + 16, L"t\nrow", L"T"}}, -2, false,
       TRowBlocks::TPatchResult::Mismatch},
      {"a row refused", {{startOf(2), L"row", L"ROW"}, {startOf(250), L"row", L"R"}}, 260, false,
       TRowBlocks::TPatchResult::Refused},
      {"the whole length refused", {{startOf(2), L"row", L"ROW"}}, -1, false, TRowBlocks::TPatchResult::Refused},
      {"a row refused after ones written over in it and before it",
       {{startOf(2), L"row", L"ROW"}, {startOf(260), L"row", L"ROW"}, {startOf(260) + 8, L"of", L"OF"}}, 260, false,
       TRowBlocks::TPatchResult::Refused},
      {"a wider character in a row of one byte each, then a refusal",
       {{startOf(4), L"row", L"R\u4E2DW"}, {startOf(9), L"row", L"ROW"}}, -1, false, TRowBlocks::TPatchResult::Refused},
      {"no memory for a block that outgrew its buffer", {{startOf(2), L"row", L"ROW"}, {startOf(200), L"row", grown}},
       -2, true, TRowBlocks::TPatchResult::Done},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRowBlocks rows;
    std::vector<TModelRow> model;
    for (int r = 0; r < 300; ++r) {
      model.push_back({L"row " + std::to_wstring(r) + L" of the text", TRowBlocks::kLF});
      rows.Append(model.back().Text, model.back().Slot);
    }
    int first = 0;
    auto check = [&](int Row, size_t, uintptr_t) { return Row != c.RefuseRow; };
    if (c.FailMemory) {
      rows.Memory().FailRequest(0);
      EXPECT_THROW(Patch(rows, c.Patches, check, first), std::bad_alloc);
    } else {
      EXPECT_EQ(Patch(rows, c.Patches, check, first), c.Result);
    }
    ExpectRows(rows, model);
  }
}

TEST(RowBlocksMapSlots, EveryRowIsMappedOnceInOrder) {
  std::mt19937 rng(77);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    TRowBlocks rows;
    std::vector<TModelRow> model;
    Fill(rows, model, rng, std::uniform_int_distribution<int>(1, 1500)(rng));
    // Rounds alternate between every row taking one word (blocks then share it) and rows taking
    // words by their number.
    const uintptr_t mark = uintptr_t(1 + round) << TRowBlocks::kMarkShift;
    int next = 0;
    bool inOrder = true;
    rows.MapRowSlots([&](int Row, uintptr_t Slot) {
      inOrder = inOrder && Row == next++ && Slot == model[static_cast<size_t>(Row)].Slot;
      if (TRowBlocks::AttributeOf(Slot)) return Slot;
      const uintptr_t to = round % 2 ? TRowBlocks::kLF | mark : (Slot & TRowBlocks::kFlags) | (Row % 3 ? mark : 0);
      model[static_cast<size_t>(Row)].Slot = to;
      return to;
    });
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, rows.Count());
    ExpectRows(rows, model);
    // Rows inserted and deleted afterwards find their words where they were.
    rows.Insert(0, L"new", TRowBlocks::kCR);
    model.insert(model.begin(), TModelRow{L"new", TRowBlocks::kCR});
    rows.Delete(rows.Count() - 1, 1);
    model.pop_back();
    ExpectRows(rows, model);
  }
}
