#pragma once
// What the row segmenter keeps of one syntax between rows (QvMemoRenderer.Segments.cpp): the
// keyword groups as hashed sets, their compiled expressions, the character classes it tests at
// every position. Rebuilt when the syntax in force or the keyword case changes.
#include <cstdint>
#include <cwctype>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "memo/render/QvMemoRenderer.h"
#include "platform/RegEx.h"

struct TMemoRenderer::TSyntaxCache {
  struct THash {
    using is_transparent = void;
    size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
  };
  using TWordSet = std::unordered_set<std::wstring, THash, std::equal_to<>>;
  struct TGroup {
    bool Plain = false, Regex = false;
    bool OnlyInBlocks = false;  // takes part outside blocks when the syntax highlights only in them
    TWordSet Words;             // lower case when keywords ignore case
    std::unique_ptr<TPerlRegEx> Re;
    bool Broken = false;  // the expression failed: never tried again
    // The last search: from where (0-based) and the match it found (-1: none).
    int From = -1, Found = -1, FoundLen = 0;
    unsigned Generation = 0;  // the piece its subject is
  };
  const TQvCustomMemoStyles* Styles = nullptr;
  size_t GroupCount = 0;
  bool CaseSensitive = false;
  std::vector<TGroup> Groups;
  std::wstring NoStart, No, NoHex;  // characters that start and continue a number, the hex prefix
  std::wstring Delimiters;          // what ends a word: the syntax's symbol characters
  // The classes of the characters below U+0100, tested at nearly every position of a row;
  // wider characters are looked up in the strings.
  enum : uint8_t { kSymbol = 1, kNumeric = 2, kNoStart = 4, kNo = 8 };
  uint8_t Class[256] = {};
  bool IsSymbol(wchar_t c) const { return c < 256 ? (Class[c] & kSymbol) != 0 : Has(Delimiters, c); }
  bool IsNumeric(wchar_t c) const { return c < 256 ? (Class[c] & kNumeric) != 0 : Has(Numeric, c); }
  bool StartsNumber(wchar_t c) const { return c < 256 ? (Class[c] & kNoStart) != 0 : Has(NoStart, c); }
  // c (in either case) may continue a number.
  bool ContinuesNumber(wchar_t c) const { return c < 256 ? (Class[c] & kNo) != 0 : Has(No, Upper(c)); }
  std::wstring Numeric;  // the syntax's numeric characters as written
  static bool Has(const std::wstring& Set, wchar_t c) { return c != 0 && Set.find(c) != std::wstring::npos; }
  static wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }
  std::vector<std::wstring> LineA, LineB;  // line-comment alternatives
  // The tag groups' names as written and in lower case (tag names may compare either way).
  std::vector<TWordSet> TagsExact, TagsLower;
  bool DelimiterSyntax = false;  // the ASP or PHP syntax itself: "<?" and "<%" delimit its code
  // The compiled start and stop expressions of blocks whose name begins with "#", by block.
  struct TBlockRegEx {
    std::unique_ptr<TPerlRegEx> Start, Stop;
    bool Broken = false;  // an expression failed: the block never matches again
    unsigned Generation = 0, SubjectSet = 0;
  };
  std::vector<TBlockRegEx> BlockRegs;
  bool NeedSubject = false;        // some keyword group or block is an expression
  unsigned SubjectGeneration = 0;  // counts the pieces segmented
  std::wstring SubjectText;        // the piece the expressions search
  std::wstring Word;               // the word looked up last (its room is kept)
};

// The earliest start of a link (http://, mailto:, ftp://, https://, file://, any case) in
// S[From, To), or -1; shared by drawing and export so that both see the same links.
int FindUrlStart(const wchar_t* S, int From, int To);
