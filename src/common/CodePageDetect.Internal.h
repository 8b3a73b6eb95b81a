#pragma once
// Shared between the parts of the code-page detector; not for other units.
#include <cstddef>
#include <span>
#include <vector>

namespace codepage::detail {

struct TLanguageCost {
  int CodePage = 0;
  long long Cost = 0;  // half bits for the whole sample; lower reads better
};

// How well the bytes read as a language written in each of CodePages: for every single-byte
// page that has language models, the cost of the best of its languages (letter pairs, less a
// bonus for the language's frequent words met whole). Pages without a model are left out; the
// result keeps the order of CodePages.
std::vector<TLanguageCost> LanguageCosts(const unsigned char* Data, size_t Len, std::span<const int> CodePages);

}  // namespace codepage::detail
