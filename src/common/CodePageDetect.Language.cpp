// The language part of the code-page detector: how well a sample reads as one of the languages
// a single-byte code page serves.
//
// A short text often holds only a few bytes above 0x7F, and those decode to plausible letters
// in several pages (the è of an Italian sentence is č in 1250). What settles it is the rest of
// the text: an Italian sentence reads as Italian only with è, and reads as no language written
// in 1250 at all. So every (code page, language) pair reads the whole sample through the
// language's letter-pair model, and the page goes with its best-reading language. The ASCII
// part may instead be read in whichever language reads it best, for a small fixed cost
// (kMixedLanguages): that keeps the Italian sentence Italian, yet lets an English paragraph
// under a Russian heading go to the Cyrillic page its heading is written in.
//
// The cost of a sample is a sum over its adjacent byte pairs, each pair's cost depending only
// on the two bytes; the distinct pairs of a sample are counted once, and every (page,
// language) pair then sums costs over that short list instead of walking the sample again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/CodePageDetect.Internal.h"
#include "common/CodePageModels.h"
#include "platform/Win.h"

namespace codepage::detail {

namespace {

// Costs in half bits of what a language's model has no symbol for.
constexpr int kUnknownLetter = 32;  // a letter of the language's script it does not use
constexpr int kForeignLetter = 44;  // a letter of another script
constexpr int kUnknownSymbol = 20;  // a sign the language's text does not hold
constexpr int kGraphic = 14;        // box drawing and blocks, frequent in DOS-era text
constexpr int kBadCharacter = 60;   // control characters, undefined bytes
constexpr int kNeutral = 4;         // typographic punctuation, a little rarer than ASCII
constexpr int kSymbolAtWord = 10;   // a sign the language lacks, glued to a letter
constexpr int kCapitalInsideWord = 12;
// Text in one language may quote words of another (an English manual page under a translated
// heading): the ASCII part of a sample may be read in the language that reads it best, at this
// cost, while the bytes above 0x7F are read in the page's own language.
constexpr long long kMixedLanguages = 32;
// A word of the language's frequent-word list met whole: the bonus per character.
constexpr int kWordBonusPerChar = 3;

// Languages served by each single-byte code page.
struct TPageLanguages {
  int CodePage;
  const char* Languages;
};

const char* const kWesternLanguages = "en fr de es pt it nl sv da nb fi is ca";
const char* const kCentralLanguages = "cs sk pl hu ro hr sl";
const char* const kCyrillicLanguages = "ru uk be bg sr mk";

const TPageLanguages kPageLanguages[] = {
    {1252, kWesternLanguages},
    {28605, kWesternLanguages},
    {437, kWesternLanguages},
    {850, kWesternLanguages},
    {1250, kCentralLanguages},
    {28592, kCentralLanguages},
    {852, kCentralLanguages},
    {1251, kCyrillicLanguages},
    {28595, kCyrillicLanguages},
    {855, kCyrillicLanguages},
    {20866, "ru bg"},
    {866, "ru uk be bg"},
    {1253, "el"},
    {28597, "el"},
    {1254, "tr"},
    {28599, "tr"},
    {857, "tr"},
    {1257, "lt lv et"},
    {28594, "lt lv et"},
    {1255, "he"},
    {28598, "he"},
    {862, "he"},
    {1256, "ar fa"},
    {28596, "ar fa"},
    {1258, "vi"},
    {874, "th"},
};

bool IsMark(wchar_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x0652) ||
         c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

bool IsBad(wchar_t c) {
  return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || (c >= 0x7F && c < 0xA0) ||
         (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD || c == 0xFFFF;
}

// Neutral signs that stand apart from words: glued to a letter they are more likely a letter
// of another page (the ± of 1250 is the ą of ISO-8859-2).
bool IsFreeSign(wchar_t c) {
  static const wchar_t kFree[] = L"\u00B1\u20AC\u00A3\u00B0\u00A7\u00A9\u00AE\u2122\u00D7\u00A2\u00A5\u2022";
  return c != 0 && std::wcschr(kFree, c) != nullptr;
}

}  // namespace

TModelScript ScriptOf(wchar_t c) {
  if (c < 0x0250 || (c >= 0x1E00 && c <= 0x1EFF)) return TModelScript::msLatin;
  if (c >= 0x0370 && c <= 0x03FF) return TModelScript::msGreek;
  if (c >= 0x0400 && c <= 0x04FF) return TModelScript::msCyrillic;
  if (c >= 0x0590 && c <= 0x05FF) return TModelScript::msHebrew;
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFEFF)) return TModelScript::msArabic;
  if (c >= 0x0E00 && c <= 0x0E7F) return TModelScript::msThai;
  return TModelScript::msOther;
}

namespace {

// One language's model in a form ready for lookups.
struct TModel {
  const TLanguageModel* Source = nullptr;
  int Size = 0;  // symbols
  std::vector<uint8_t> Costs;
  std::unordered_set<std::wstring> Words;
  std::array<uint8_t, 26> LatinLetter{};  // extra cost of an ASCII letter (other scripts only)

  int PairCost(int Prev, int Next) const { return Costs[static_cast<size_t>(Prev * Size + Next)]; }
};

TModel MakeModel(const TLanguageModel& source) {
  TModel m;
  m.Source = &source;
  const bool latin = source.Script == TModelScript::msLatin;
  m.Size = (latin ? 27 : 2) + static_cast<int>(std::wcslen(source.Alphabet));
  const size_t cells = static_cast<size_t>(m.Size) * static_cast<size_t>(m.Size);
  m.Costs.resize(cells);
  for (size_t i = 0; i < cells && source.Costs[i]; ++i)
    m.Costs[i] = static_cast<uint8_t>(ModelCost(source.Costs[i]));
  const char* latinCosts = LatinLetterCosts();
  for (size_t i = 0; i < 26; ++i)
    m.LatinLetter[i] = latin ? 0 : static_cast<uint8_t>(ModelCost(latinCosts[i]));
  std::wstring_view words = source.Words;
  while (!words.empty()) {
    const size_t space = words.find(L' ');
    m.Words.emplace(words.substr(0, space));
    words = space == std::wstring_view::npos ? std::wstring_view() : words.substr(space + 1);
  }
  return m;
}

enum : uint8_t { fUpper = 1, fLower = 2, fWord = 4, fFreeSign = 8 };

// A byte as one language reads it in one code page.
struct TByteSymbol {
  int16_t Symbol = 0;  // 0 boundary, above 0 a model symbol, -1 none (Extra holds the cost)
  uint8_t Extra = 0;   // half bits paid for the byte itself
  uint8_t Flags = 0;
};

struct TPageModel {
  const TModel* Model = nullptr;
  std::array<TByteSymbol, 256> Bytes;
};

struct TPage {
  int CodePage = 0;
  std::array<wchar_t, 256> Lower{};
  std::array<uint8_t, 256> Flags{};
  std::vector<TPageModel> Languages;
};

TByteSymbol Classify(const TModel& model, wchar_t c, wchar_t lc, bool letter) {
  const bool latin = model.Source->Script == TModelScript::msLatin;
  TByteSymbol s;
  if (lc >= L'a' && lc <= L'z') {
    s.Symbol = static_cast<int16_t>(latin ? lc - L'a' + 1 : 1);
    s.Extra = model.LatinLetter[static_cast<size_t>(lc - L'a')];
    return s;
  }
  if (c < 0x80) return s;             // boundary
  if (IsTypographic(c) && !letter) {  // the modifier apostrophe is a letter: it sits in words
    s.Extra = kNeutral;
    return s;
  }
  if (const wchar_t* hit = std::wcschr(model.Source->Alphabet, lc)) {
    s.Symbol = static_cast<int16_t>((latin ? 27 : 2) + (hit - model.Source->Alphabet));
    return s;
  }
  s.Symbol = -1;
  if (IsBad(c))
    s.Extra = kBadCharacter;
  else if (letter || IsMark(c))
    s.Extra = ScriptOf(c) == model.Source->Script ? kUnknownLetter : kForeignLetter;
  else if (c >= 0x2500 && c <= 0x25A0)
    s.Extra = kGraphic;
  else
    s.Extra = kUnknownSymbol;
  return s;
}

struct TModels {
  std::vector<TModel> Languages;
  std::vector<TPage> Pages;
};

const TModels& Models() {
  static const TModels models = [] {
    TModels all;
    const std::span<const TLanguageModel> sources = LanguageModels();
    all.Languages.reserve(sources.size());  // pages point into it
    for (const TLanguageModel& source : sources) all.Languages.push_back(MakeModel(source));
    auto find = [&all](std::string_view name) -> const TModel* {
      for (const TModel& m : all.Languages)
        if (name == m.Source->Name) return &m;
      return nullptr;
    };
    for (const TPageLanguages& entry : kPageLanguages) {
      char bytes[256];
      for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
      wchar_t decoded[256] = {};
      if (MultiByteToWideChar(static_cast<UINT>(entry.CodePage), 0, bytes, 256, decoded, 256) != 256)
        continue;  // this system cannot decode the page
      WORD types[256] = {};
      GetStringTypeW(CT_CTYPE1, decoded, 256, types);
      TPage page;
      page.CodePage = entry.CodePage;
      std::memcpy(page.Lower.data(), decoded, sizeof(decoded));
      CharLowerBuffW(page.Lower.data(), 256);
      for (size_t b = 0; b < 256; ++b) {
        const wchar_t c = decoded[b], lc = page.Lower[b];
        const bool letter = (types[b] & C1_ALPHA) != 0 && !IsBad(c);
        uint8_t flags = 0;
        if (letter || IsMark(c)) flags |= fWord;
        if (letter && lc != c) flags |= fUpper;
        if (letter && lc == c) flags |= fLower;
        if (IsFreeSign(c)) flags |= fFreeSign;
        page.Flags[b] = flags;
      }
      std::string_view names = entry.Languages;
      while (!names.empty()) {
        const size_t space = names.find(' ');
        if (const TModel* model = find(names.substr(0, space))) {
          TPageModel pm;
          pm.Model = model;
          for (size_t b = 0; b < 256; ++b) {
            const bool letter = (page.Flags[b] & (fUpper | fLower)) != 0;
            pm.Bytes[b] = Classify(*model, decoded[b], page.Lower[b], letter);
            pm.Bytes[b].Flags = page.Flags[b];
          }
          page.Languages.push_back(pm);
        }
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
      }
      all.Pages.push_back(std::move(page));
    }
    return all;
  }();
  return models;
}

// The cost of the pair (Prev, Next). Prev -1 is the start of the sample, Next -1 its end.
int PairCost(const TPageModel& pm, int Prev, int Next) {
  const TModel& m = *pm.Model;
  int from = 0;
  bool lowerBefore = false;
  if (Prev >= 0) {
    const TByteSymbol& p = pm.Bytes[static_cast<size_t>(Prev)];
    from = std::max<int>(p.Symbol, 0);  // what the model lacks stands as a boundary
    lowerBefore = (p.Flags & fLower) != 0 && p.Symbol > 0;
  }
  if (Next < 0) return from > 0 ? m.PairCost(from, 0) : 0;
  const TByteSymbol& n = pm.Bytes[static_cast<size_t>(Next)];
  const bool glueAfter = from > 0 && (n.Flags & fWord) == 0 && (n.Symbol < 0 || (n.Flags & fFreeSign));
  if (n.Symbol < 0) return n.Extra + (glueAfter ? kSymbolAtWord : 0);
  // Runs of boundaries cost once.
  if (n.Symbol == 0) return n.Extra + (from > 0 ? m.PairCost(from, 0) : 0) + (glueAfter ? kSymbolAtWord : 0);
  int cost = m.PairCost(from, n.Symbol) + n.Extra;
  if (Prev >= 0) {
    const TByteSymbol& p = pm.Bytes[static_cast<size_t>(Prev)];
    if ((p.Flags & fWord) == 0 && (p.Symbol < 0 || (p.Flags & fFreeSign))) cost += kSymbolAtWord;
  }
  if ((n.Flags & fUpper) && lowerBefore) cost += kCapitalInsideWord;
  return cost;
}

struct TPairCount {
  int Prev, Next;  // bytes, -1 for the ends of the sample
  int Count;
};

// The distinct adjacent byte pairs of the sample with their counts.
std::vector<TPairCount> CountPairs(const unsigned char* d, size_t len) {
  std::vector<uint32_t> codes;
  codes.reserve(len + 1);
  // 0x100 stands for either end: the start as the first byte of a pair, the end as the second.
  uint32_t prev = 0x100;
  for (size_t i = 0; i < len; ++i) {
    codes.push_back(prev << 9 | d[i]);
    prev = d[i];
  }
  codes.push_back(prev << 9 | 0x100);
  std::sort(codes.begin(), codes.end());
  std::vector<TPairCount> pairs;
  for (size_t i = 0; i < codes.size();) {
    size_t j = i;
    while (j < codes.size() && codes[j] == codes[i]) ++j;
    const int a = static_cast<int>(codes[i] >> 9), b = static_cast<int>(codes[i] & 0x1FF);
    pairs.push_back({a == 0x100 ? -1 : a, b == 0x100 ? -1 : b, static_cast<int>(j - i)});
    i = j;
  }
  return pairs;
}

bool IsAsciiPair(const TPairCount& pair) {
  return pair.Prev < 0x80 && pair.Next < 0x80;  // the ends count as ASCII
}

// Runs of ASCII letters and high bytes holding at least one high byte, with their counts: the
// candidates for frequent words, whatever the page.
std::vector<std::pair<std::string_view, int>> CountWords(const unsigned char* d, size_t len) {
  std::vector<std::string_view> runs;
  const char* text = reinterpret_cast<const char*>(d);
  for (size_t i = 0; i < len;) {
    auto inRun = [](unsigned char b) { return b >= 0x80 || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'); };
    if (!inRun(d[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    bool high = false;
    while (j < len && inRun(d[j])) high |= d[j++] >= 0x80;
    if (high && j - i <= 32) runs.emplace_back(text + i, j - i);
    i = j;
  }
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<std::string_view, int>> words;
  for (size_t i = 0; i < runs.size();) {
    size_t j = i;
    while (j < runs.size() && runs[j] == runs[i]) ++j;
    words.emplace_back(runs[i], static_cast<int>(j - i));
    i = j;
  }
  return words;
}

}  // namespace

std::vector<TLanguageCost> LanguageCosts(const unsigned char* Data, size_t Len,
                                         std::span<const int> CodePages) {
  std::vector<TLanguageCost> result;
  if (!Data || Len == 0) return result;
  const TModels& models = Models();
  const std::vector<TPairCount> pairs = CountPairs(Data, Len);
  const std::vector<std::pair<std::string_view, int>> words = CountWords(Data, Len);
  std::vector<const TPage*> pages;
  for (const int cp : CodePages) {
    const auto page = std::find_if(models.Pages.begin(), models.Pages.end(),
                                   [cp](const TPage& p) { return p.CodePage == cp; });
    if (page != models.Pages.end() && !page->Languages.empty()) pages.push_back(&*page);
  }
  // The pairs of ASCII bytes read alike in every page of a language: their cost is the
  // language's, whatever the page.
  std::vector<long long> asciiCosts(models.Languages.size(), -1);
  auto AsciiCost = [&](const TPageModel& pm) {
    long long& cost = asciiCosts[static_cast<size_t>(pm.Model - models.Languages.data())];
    if (cost < 0) {
      cost = 0;
      for (const TPairCount& pair : pairs)
        if (IsAsciiPair(pair))
          cost += static_cast<long long>(PairCost(pm, pair.Prev, pair.Next)) * pair.Count;
    }
    return cost;
  };
  long long bestAscii = -1;
  for (const TPage* page : pages)
    for (const TPageModel& pm : page->Languages)
      if (bestAscii < 0 || AsciiCost(pm) < bestAscii) bestAscii = AsciiCost(pm);

  std::wstring word;
  std::vector<long long> bonus;
  for (const TPage* page : pages) {
    const int cp = page->CodePage;
    // Frequent words, for every language of the page at once: a run reads as a word when every
    // byte of it is a letter or a mark in this page.
    bonus.assign(page->Languages.size(), 0);
    for (const auto& [run, count] : words) {
      // The run splits into words where this page reads a byte as no letter.
      word.clear();
      bool high = false;
      for (size_t i = 0; i <= run.size(); ++i) {
        const auto b = i < run.size() ? static_cast<unsigned char>(run[i]) : 0;
        if (i < run.size() && (b < 0x80 || (page->Flags[b] & fWord))) {
          word.push_back(page->Lower[b]);
          high |= b >= 0x80;
          continue;
        }
        if (high)
          for (size_t k = 0; k < page->Languages.size(); ++k)
            if (page->Languages[k].Model->Words.count(word))
              bonus[k] +=
                  static_cast<long long>(kWordBonusPerChar) * static_cast<long long>(word.size()) * count;
        word.clear();
        high = false;
      }
    }
    long long best = 0;
    bool any = false;
    for (size_t k = 0; k < page->Languages.size(); ++k) {
      const TPageModel& pm = page->Languages[k];
      long long cost = -bonus[k];
      for (const TPairCount& pair : pairs)
        if (!IsAsciiPair(pair))
          cost += static_cast<long long>(PairCost(pm, pair.Prev, pair.Next)) * pair.Count;
      cost += std::min(AsciiCost(pm), bestAscii + kMixedLanguages);
      if (!any || cost < best) best = cost;
      any = true;
    }
    result.push_back({cp, best});
  }
  return result;
}

}  // namespace codepage::detail
