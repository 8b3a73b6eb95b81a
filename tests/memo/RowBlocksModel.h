#pragma once
// What the row store's model tests compare with: rows as a plain list of texts and slot words,
// and attributes that count their frees (every attribute must be freed exactly once).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"

namespace rowmodel {

inline int Freed = 0;

class TCountedAttribute : public TAttribute {
 public:
  ~TCountedAttribute() override { ++Freed; }
};

struct TModelRow {
  std::wstring Text;
  uintptr_t Slot;
};

inline void ExpectRows(const TRowBlocks& Rows, const std::vector<TModelRow>& Model) {
  ASSERT_EQ(Rows.Count(), static_cast<int>(Model.size()));
  // Read out of order too, so that the index and not only the remembered block is asked.
  for (int k = 0; k < Rows.Count(); ++k) {
    const int i = (k * 7919) % Rows.Count();
    ASSERT_EQ(Rows.Text(i).Str(), Model[static_cast<size_t>(i)].Text) << "row " << i;
    ASSERT_EQ(Rows.Slot(i), Model[static_cast<size_t>(i)].Slot) << "row " << i;
  }
}

}  // namespace rowmodel
