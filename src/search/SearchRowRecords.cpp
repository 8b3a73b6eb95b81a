/*
 * Keeps search rows as small fixed records and rebuilds the text of a row only when it is asked
 * for. Add and AddReplacement write records that point into held text pieces, AddCompact writes
 * records that point into one whole new text and a table of found texts, and a list takes only one
 * of these two kinds. AddFile comes first, as a row names its path by the number it returns. Rows
 * on one line must be added one after the other, because reading a row back looks at its
 * neighbours.
 */
#include "search/SearchRowRecords.h"

#include <algorithm>
#include <stdexcept>

#include "memo/store/FreshPages.h"
#include "search/AdvSearchText.h"
#include "search/AdvSearchTypes.h"
#include "search/ReplaceAllText.h"

namespace {

// The largest value the 29-bit TextLen field of a row can hold, 536870911; a longer length would
// lose its high bits there.
constexpr size_t kLongestText = (size_t(1) << 29) - 1;

}  // namespace

TSearchRowRecords::TSearchRowRecords(bool MakeReady) : FMakeReady(MakeReady), FOwnTexts(std::make_unique<TRowTextArena>()) {
  FOwnTexts->SetMakeReady(MakeReady);
}

// PlaceText takes one hold for each entry it adds to FPieces, so a piece entered twice is released
// twice.
TSearchRowRecords::~TSearchRowRecords() {
  for (TRowString::TPiece* p : FPieces) p->Release();
}

// Only the last path is compared, so paths A, A, B, A get the numbers 0, 0, 1, 2.
uint32_t TSearchRowRecords::AddFile(const TRowString& File) {
  // The rows of a run name the same path one after the other, mostly as the very same text.
  const bool same = !FFiles.empty() && ((FFiles.back().Piece() == File.Piece() && FFiles.back().Piece() &&
                                         FFiles.back().Offset() == File.Offset() && FFiles.back().size() == File.size()) ||
                                        FFiles.back() == File);
  if (!same) FFiles.push_back(File);
  return static_cast<uint32_t>(FFiles.size() - 1);
}

void TSearchRowRecords::Add(uint32_t File, const TRowString& Text, bool Shared, int Line, int PosX, int Length, int Len,
                            int TextOffset, std::wstring_view HexAddress, std::wstring_view Hint) {
  if (FCompactRows.Count() > 0) throw std::logic_error("A row list holds rows of one kind.");
  TRow& r = FRows.Append(FMakeReady);
  // Chunks are allocated without being initialised, so each field of the record has to be set here
  // or in PlaceText.
  r.Line = Line;
  r.PosX = PosX;
  r.Length = Length;
  r.Len = Len;
  r.TextOffset = TextOffset;
  r.File = File;
  r.Hex = !HexAddress.empty();
  r.Replace = false;
  PlaceText(Text, r);
  r.Shared = Shared && r.TextLen > 0;
  // The row number is taken before FCount grows, which keeps both lists sorted by row for the
  // binary search in Beside.
  if (!HexAddress.empty()) FAddresses.emplace_back(FCount, FOwnTexts->Put(HexAddress));
  if (!Hint.empty()) FHints.emplace_back(FCount, FOwnTexts->Put(Hint));
  ++FCount;
}

void TSearchRowRecords::AddReplacement(uint32_t File, const TAdvSearchItem& Item) {
  Add(File, Item.sText, Item.bLineShared, Item.line, Item.posx, Item.slen, Item.len, Item.textoffset,
      Item.sHexAddress.View(), std::wstring_view());
  // The row must already be stored, as FoundAt reads its record and those of the rows before it on
  // the same line.
  TRow& r = const_cast<TRow&>(FRows.At(FCount - 1));
  // The found text is read back from beside the shown line: only where it lies there.
  r.Replace = !r.Hex && Item.sText.Piece() && Item.wsMatch.Piece() == Item.sText.Piece() &&
              Item.wsMatch.Offset() == FoundAt(FCount - 1);
}

void TSearchRowRecords::AddCompact(uint32_t File, const advsearch::TCompactRow& Row) {
  if (FRows.Count() > 0) throw std::logic_error("A row list holds rows of one kind.");
  (void)File;  // the list's one file (AddFile)
  uint32_t found = 0;
  const auto known = FFoundIndex.find(Row.Found);
  // An entry also fixes the replacement's length, so the same found text with another length gets
  // an entry of its own.
  if (known != FFoundIndex.end() && FFound[known->second].Len == Row.Len) {
    found = known->second;
  } else {
    found = static_cast<uint32_t>(FFound.size());
    FFound.push_back({FOwnTexts->Put(Row.Found), Row.Len});
    // The key is a view, so it is taken from the list's own copy of the text and not from the
    // caller's row.
    if (known == FFoundIndex.end()) FFoundIndex.emplace(FFound.back().Text.View(), found);
  }
  TCompactRow& r = FCompactRows.Append(FMakeReady);
  r.Line = Row.Line;
  r.PosX = Row.PosX;
  r.LineStart = static_cast<uint32_t>(Row.LineStart);
  r.Found = found;
  ++FCount;
}

std::wstring TSearchRowRecords::CompactLineText(size_t Index, int& TextOffset) const {
  // The row's line of the new text with the replacements after the row's own on it taken back.
  const TCompactRow& r = FCompactRows.At(Index);
  TextOffset = 0;
  if (!FText) return std::wstring();
  const std::wstring_view text(*FText);
  const size_t start = std::min<size_t>(r.LineStart, text.size());
  // The last line may have no line break: find then gives npos, and min cuts it to the end of the
  // text.
  const size_t end = std::min(text.find(L'\n', start), text.size());
  std::vector<advsearch::TLaterReplacement> later;
  for (size_t j = Index + 1; j < FCount; ++j) {
    const TCompactRow& o = FCompactRows.At(j);
    // Stopping at the first row of another line is enough, because the rows of a line lie
    // together.
    if (o.LineStart != r.LineStart || o.Line != r.Line) break;
    later.push_back({o.PosX, FFound[o.Found].Len, FFound[o.Found].Text.View()});
  }
  return advsearch::ShownLine(advsearch::TakeBackLater(text.substr(start, end - start), later), r.PosX, TextOffset);
}

// In a piece the line comes first, then the found texts of its rows in order. With TextAt 100,
// TextLen 20 and rows of lengths 3, 4 and 2, the third row's found text starts at 100 + 20 + 3 + 4
// = 127.
size_t TSearchRowRecords::FoundAt(size_t Index) const {
  const TRow& r = At(Index);
  size_t found = r.TextAt + r.TextLen;
  if (!r.Shared) return found;
  size_t first = Index;
  while (first > 0 && SameLine(At(first - 1), r)) --first;
  for (size_t i = first; i < Index; ++i) found += static_cast<size_t>(At(i).Length);
  return found;
}

std::wstring TSearchRowRecords::SharedLineText(size_t Index, int& TextOffset) const {
  // The line with the replacements after the row's own taken back, their found texts read after
  // the line in its piece.
  const TRow& r = At(Index);
  const wchar_t* piece = FPieces[r.Piece]->Chars();
  // Starts just past the row's own found text. In the example at FoundAt, the first row reads the
  // later ones at 123 and 127.
  size_t found = FoundAt(Index) + static_cast<size_t>(r.Length);
  std::vector<advsearch::TLaterReplacement> later;
  for (size_t j = Index + 1; j < FCount && SameLine(At(j), r); ++j) {
    const TRow& o = At(j);
    later.push_back({o.PosX, o.Len, std::wstring_view(piece + found, static_cast<size_t>(o.Length))});
    found += static_cast<size_t>(o.Length);
  }
  return advsearch::ShownLine(advsearch::TakeBackLater(std::wstring_view(piece + r.TextAt, r.TextLen), later), r.PosX,
                              TextOffset);
}

TSearchRowView TSearchRowRecords::Get(size_t Index) const {
  TSearchRowView v;
  if (Index >= FCount) return v;
  if (FCompactRows.Count() > 0) {
    const TCompactRow& c = FCompactRows.At(Index);
    v.File = FFiles.empty() ? TRowString() : FFiles.front();
    v.Line = c.Line;
    v.PosX = c.PosX;
    // A compact record holds no length of its own; it is the size of the found text it points to.
    v.Length = static_cast<int>(FFound[c.Found].Text.size());
    v.Len = FFound[c.Found].Len;
    v.Text = CompactLineText(Index, v.TextOffset);
    return v;
  }
  const TRow& r = At(Index);
  v.File = FFiles[r.File];
  v.Line = r.Line;
  v.PosX = r.PosX;
  v.Length = r.Length;
  v.Len = r.Len;
  v.TextOffset = r.TextOffset;
  v.Hex = r.Hex;
  if (r.Shared)
    v.Text = SharedLineText(Index, v.TextOffset);
  else if (r.TextLen > 0)
    v.Text = TRowString(FPieces[r.Piece], r.TextAt, r.TextLen);
  v.HexAddress = Beside(FAddresses, Index);
  v.Hint = Beside(FHints, Index);
  return v;
}

// Appends to Out without clearing it. Unlike Get, it gives a shared line as it was stored, with
// the later replacements still in it.
void TSearchRowRecords::ToItems(size_t From, size_t N, std::vector<TAdvSearchItem>& Out) const {
  for (size_t k = From; k < std::min(FCount, From + N); ++k) {
    TAdvSearchItem i;
    if (FCompactRows.Count() > 0) {
      const TCompactRow& c = FCompactRows.At(k);
      if (!FFiles.empty()) i.sFile = FFiles.front();
      i.sText = CompactLineText(k, i.textoffset);
      i.wsMatch = FFound[c.Found].Text;
      i.line = c.Line;
      i.posx = c.PosX;
      i.slen = static_cast<int>(FFound[c.Found].Text.size());
      i.len = FFound[c.Found].Len;
      i.bReplace = true;
      Out.push_back(std::move(i));
      continue;
    }
    const TRow& r = At(k);
    i.sFile = FFiles[r.File];
    // Without text and without Replace the piece number may name nothing, as FPieces can be empty;
    // Replace is set only for a text that has a piece.
    if (r.TextLen > 0 || r.Replace) i.sText = TRowString(FPieces[r.Piece], r.TextAt, r.TextLen);
    if (r.Replace) i.wsMatch = TRowString(FPieces[r.Piece], FoundAt(k), static_cast<size_t>(r.Length));
    i.sHexAddress = Beside(FAddresses, k);
    i.line = r.Line;
    i.posx = r.PosX;
    i.slen = r.Length;
    i.len = r.Len;
    i.textoffset = r.TextOffset;
    i.bReplace = r.Replace;
    i.bLineShared = r.Shared;
    Out.push_back(std::move(i));
  }
}

void TSearchRowRecords::PlaceText(const TRowString& Text, TRow& R) {
  R.Piece = 0;
  R.TextAt = 0;
  R.TextLen = 0;
  // An empty text keeps its place too: a replacement row's found text is read after it.
  if (!Text.Piece()) return;
  // The rows of a run come one after the other from the same pieces: a piece is held once
  // for all the rows in a row that lie in it.
  if (FPieces.empty() || FPieces.back() != Text.Piece()) {
    Text.Piece()->Hold();
    FPieces.push_back(Text.Piece());
  }
  R.Piece = static_cast<uint32_t>(FPieces.size() - 1);
  R.TextAt = static_cast<uint32_t>(Text.Offset());
  R.TextLen = static_cast<uint32_t>(std::min(Text.size(), kLongestText));
}

TRowString TSearchRowRecords::Beside(const std::vector<std::pair<size_t, TRowString>>& List, size_t Index) {
  // With entries for rows 2 and 7, asking for row 5 lands on 7, which is no match and gives an
  // empty string.
  const auto at = std::lower_bound(List.begin(), List.end(), Index,
                                   [](const std::pair<size_t, TRowString>& E, size_t I) { return E.first < I; });
  return at != List.end() && at->first == Index ? at->second : TRowString();
}

void IAdvSearchSink::AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& Rows) {
  constexpr size_t kBatch = 32768;
  std::vector<TAdvSearchItem> batch;
  // A null list adds nothing. A list of 70000 rows goes over in batches of 32768, 32768 and 4464.
  for (size_t from = 0; Rows && from < Rows->Count(); from += kBatch) {
    Rows->ToItems(from, kBatch, batch);
    AddSearchItems(batch);
    ClearRows(batch);
  }
}
