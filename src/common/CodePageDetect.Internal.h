#pragma once
// Shared between the parts of the code-page detector; not for other units.
#include <cstddef>
#include <span>
#include <vector>

#include "common/CodePageModels.h"

namespace codepage::detail {

// Punctuation that ordinary text holds in any language: quotes, dashes, ellipsis, bullets,
// currency signs (scripts/make-codepage-models.py keeps the same set out of the models).
bool IsTypographic(wchar_t c);

// The script a character belongs to, as far as the detector tells scripts apart.
TModelScript ScriptOf(wchar_t c);

struct TLanguageCost {
  int CodePage = 0;
  long long Cost = 0;  // half bits for the whole sample; lower reads better
};

// How well the bytes read as a language written in each of CodePages: for every single-byte
// page that has language models, the cost of the best of its languages (letter pairs, less a
// bonus for the language's frequent words met whole). Pages without a model are left out; the
// result keeps the order of CodePages.
std::vector<TLanguageCost> LanguageCosts(const unsigned char* Data, size_t Len,
                                         std::span<const int> CodePages);

}  // namespace codepage::detail
