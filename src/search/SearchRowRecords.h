#pragma once
// The rows of a run kept compact: each a fixed record of a few words in chunks that are never
// moved (a list of millions grows without copying what it holds), its shown line left where the
// worker wrote it. The list holds each piece of text once and a row names its piece and place.
// Hex addresses and hints, which few rows have, are kept beside the records.
//
// The results tree keeps its rows so and makes an item of a row only when it is looked at. A
// replace all fills such a list on the worker itself, as it replaces, and hands it over whole
// at its end: the window then takes millions of rows in one step instead of row by row.
//
// Not thread-safe: one thread fills it, and it is read only after it has been handed over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "memo/store/FreshPages.h"
#include "search/ReplaceAllText.h"
#include "search/RowString.h"

struct TAdvSearchItem;

// One row as the list gives it back.
struct TSearchRowView {
  TRowString File, Text, HexAddress, Hint;
  int Line = 0, PosX = 0, Length = 0, Len = 0, TextOffset = 0;
  bool Hex = false;
};

class TSearchRowRecords {
 public:
  // MakeReady: a large chunk's pages are made ready in bulk (rows that come while a worker waits).
  explicit TSearchRowRecords(bool MakeReady);
  TSearchRowRecords(const TSearchRowRecords&) = delete;
  TSearchRowRecords& operator=(const TSearchRowRecords&) = delete;
  ~TSearchRowRecords();

  size_t Count() const { return FCount; }
  // A path the rows name by its number (the last one again when it is the same).
  uint32_t AddFile(const TRowString& File);
  size_t FileCount() const { return FFiles.size(); }
  const TRowString& File(uint32_t Index) const { return FFiles[Index]; }
  // A row: its numbers, the path number, its shown line, and for a hex row its address.
  // Shared: Text is the line the row shares with the rows beside it (AdvSearchTypes.h).
  void Add(uint32_t File, const TRowString& Text, bool Shared, int Line, int PosX, int Length, int Len, int TextOffset,
           std::wstring_view HexAddress, std::wstring_view Hint);
  // A replacement row of a text as the worker made it (its found text written right after its
  // shown line, or for a shared line after the found texts of the rows before it).
  void AddReplacement(uint32_t File, const TAdvSearchItem& Item);
  // A replacement row whose shown line is read from the new text (SetText) when it is shown.
  void AddCompact(uint32_t File, const advsearch::TCompactRow& Row);
  // The new text the compact rows are read from, once it is whole (before the list is read).
  void SetText(std::shared_ptr<const std::wstring> Text) { FText = std::move(Text); }
  // Row Index as it is shown and opened: a shared line's row reads as its line did right after
  // its own replacement.
  TSearchRowView Get(size_t Index) const;
  // Rows From .. From + N - 1 as the worker's rows again (found texts of replacement rows
  // included), for a window that takes rows one by one.
  void ToItems(size_t From, size_t N, std::vector<TAdvSearchItem>& Out) const;

 private:
  // Records in chunks that are never moved, each twice the last up to a few megabytes (a run of a
  // few rows takes little).
  template <class T>
  class TChunks {
   public:
    size_t Count() const { return FCount; }
    T& Append(bool MakeReady) {
      if (FCount == FRoom) NewChunk(MakeReady);
      return FChunks.back()[FCount++ - FChunkStart.back()];
    }
    const T& At(size_t Index) const {
      const size_t chunk = static_cast<size_t>(std::upper_bound(FChunkStart.begin(), FChunkStart.end(), Index) -
                                               FChunkStart.begin()) -
                           1;
      return FChunks[chunk][Index - FChunkStart[chunk]];
    }

   private:
    void NewChunk(bool MakeReady) {
      constexpr size_t kFirst = size_t(1) << 10, kLargest = size_t(1) << 18;
      const size_t rows = FChunks.empty() ? kFirst : std::min(2 * (FRoom - FChunkStart.back()), kLargest);
      auto chunk = std::make_unique_for_overwrite<T[]>(rows);
      if (MakeReady) TouchFreshPages(chunk.get(), rows * sizeof(T));
      FChunks.push_back(std::move(chunk));
      FChunkStart.push_back(FRoom);
      FRoom += rows;
    }
    std::vector<std::unique_ptr<T[]>> FChunks;
    std::vector<size_t> FChunkStart;  // the first row of each chunk
    size_t FRoom = 0;                 // rows the chunks have room for
    size_t FCount = 0;
  };
  // A row read from the new text when shown (AddCompact): 16 bytes, the found text and the
  // replacement's length kept once for all the rows that share them.
  struct TCompactRow {
    int32_t Line, PosX;
    uint32_t LineStart;  // where its line starts in FText
    uint32_t Found;      // its found text in FFound
  };
  struct TFound {
    TRowString Text;
    int Len = 0;  // the replacement's length
  };
  // A row's record: 36 bytes.
  struct TRow {
    int32_t Line, PosX, Length, Len, TextOffset;
    uint32_t File;
    uint32_t Piece, TextAt;
    uint32_t TextLen : 29;
    uint32_t Hex : 1;
    uint32_t Shared : 1;   // the text is its line's, shared with the rows beside it
    uint32_t Replace : 1;  // a replacement row, its found text after its text (AddReplacement)
  };
  const TRow& At(size_t Index) const { return FRows.At(Index); }
  static bool SameLine(const TRow& A, const TRow& B) {
    return A.Shared && B.Shared && A.Piece == B.Piece && A.TextAt == B.TextAt && A.TextLen == B.TextLen;
  }
  // Where the found text of row Index lies in its piece (replacement rows only).
  size_t FoundAt(size_t Index) const;
  std::wstring SharedLineText(size_t Index, int& TextOffset) const;
  std::wstring CompactLineText(size_t Index, int& TextOffset) const;
  void PlaceText(const TRowString& Text, TRow& R);
  static TRowString Beside(const std::vector<std::pair<size_t, TRowString>>& List, size_t Index);

  const bool FMakeReady;
  // A list holds rows of one kind: made with their text, or read from the new text.
  TChunks<TRow> FRows;
  TChunks<TCompactRow> FCompactRows;
  size_t FCount = 0;
  std::vector<TRowString::TPiece*> FPieces;  // each held once by the list
  std::vector<TRowString> FFiles;
  std::vector<std::pair<size_t, TRowString>> FAddresses, FHints;
  std::unique_ptr<TRowTextArena> FOwnTexts;
  std::shared_ptr<const std::wstring> FText;  // the compact rows' new text
  // The found texts of the compact rows, each once (a run finds the same few again and again).
  std::vector<TFound> FFound;
  std::unordered_map<std::wstring_view, uint32_t> FFoundIndex;  // views of FFound's texts
};
