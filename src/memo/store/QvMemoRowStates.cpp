// The compact table of the tokenizer's per-row results (QvMemoRowStates.h).
#include "memo/store/QvMemoRowStates.h"

#include <algorithm>

namespace {

void PutVar(std::vector<uint8_t>& Out, uint64_t V) {
  while (V >= 0x80) {
    Out.push_back(static_cast<uint8_t>(V | 0x80));
    V >>= 7;
  }
  Out.push_back(static_cast<uint8_t>(V));
}

void PutInt(std::vector<uint8_t>& Out, int64_t V) {
  PutVar(Out, (static_cast<uint64_t>(V) << 1) ^ static_cast<uint64_t>(V >> 63));
}

uint64_t GetVar(const uint8_t*& P) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = *P++;
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80) || shift >= 63) return v;
  }
}

int64_t GetInt(const uint8_t*& P) {
  const uint64_t z = GetVar(P);
  return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
}

inline void Mix(size_t& H, uint64_t V) { H ^= static_cast<size_t>(V) + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2); }

size_t HashEnd(const TStyle& S) {
  size_t h = 0;
  const TStyleProperties& p = S.Properties;
  Mix(h, S.FBooleanArray & ~1u);  // all but the valid flag
  Mix(h, static_cast<uint32_t>(S.NodeSection));
  Mix(h, p.FBooleanArray);
  Mix(h, (uint64_t{p.ScriptType} << 8) | p.ScriptTypeOld | (uint64_t{p.HyperscriptEnd} << 16));
  Mix(h, (uint64_t(uint8_t(p.BracketId)) << 40) | (uint64_t(uint8_t(p.CachedBracketId)) << 32) |
             (uint64_t(uint8_t(p.Index)) << 24) | (uint64_t(uint8_t(p.TagNr)) << 16) |
             (uint64_t(uint8_t(p.CommentStyle)) << 8) | uint8_t(p.NestedCommentIndex));
  Mix(h, uint8_t(p.ScriptStringId));
  Mix(h, static_cast<uint32_t>(p.Brace1Level));
  Mix(h, static_cast<uint32_t>(p.Brace2Level));
  Mix(h, static_cast<uint32_t>(p.Brace3Level));
  const TBlockStyle& b = S.Block;
  Mix(h, uint8_t(b.Id) | (b.Force << 8) | (b.IsLine << 9) | (b.HighlightKeywords << 10) | (b.HighlightSymbols << 11) |
             (b.HighlightBlocks << 12) | (b.HighlightNumbers << 13) | (b.HighlightStrings << 14) |
             (b.HighlightChars << 15));
  for (int8_t c : b.Cache) Mix(h, uint8_t(c));
  for (wchar_t c : b.HereDocString) Mix(h, c);
  Mix(h, S.NodeStyles.size() | (uint64_t{S.RegionStyles.size()} << 32));
  return h;
}

// A and B end the same way: equal but for their change lists and valid flags.
bool SameEnd(const TStyle& A, const TStyle& B) {
  return (A.FBooleanArray & ~1u) == (B.FBooleanArray & ~1u) && A.NodeSection == B.NodeSection &&
         A.Properties == B.Properties && A.Block == B.Block && A.NodeStyles == B.NodeStyles &&
         A.RegionStyles == B.RegionStyles;
}

// Every field of a change record but its column, packed without loss: one bit per flag, a byte
// for each small number.
uint64_t ChangeKey(const TLineStyle& E) {
  const uint64_t flags = uint64_t{E.inComment} | uint64_t{E.inLineComment} << 1 | uint64_t{E.inString} << 2 |
                         uint64_t{E.inHereDocString} << 3 | uint64_t{E.inBlock} << 4 | uint64_t{E.inBlockForce} << 5 |
                         uint64_t{E.inBlockEx} << 6 | uint64_t{E.inTag} << 7 | uint64_t{E.inScript} << 8 |
                         uint64_t{E.BracketStart} << 9 | uint64_t{E.BracketEnd} << 10 |
                         uint64_t{E.VerbatimString} << 11;
  return flags << 24 | uint64_t{uint8_t(E.BracketId)} << 16 | uint64_t{uint8_t(E.ScriptType)} << 8 |
         uint8_t(E.ScriptStringId);
}

// Past this many distinct end states the table starts over (its rows are tokenized again).
constexpr size_t kMaxEnds = 1u << 20;

// What the last Set of this thread found (ConvergedNextInvalid).
thread_local int tConvergedNext = -1;

}  // namespace

void TRowStates::Reset() {
  FBytes = {};
  FLive = 0;
  FState = {};
  FFields = {};
  FEnds = {};
  FEndIndex = {};
  FChanges = {};
  FChangeIndex = {};
  FLastEnd = 0;
  for (TRecent& r : FRecent) r = TRecent();
  FStaleStates = FStaleFields = kNone;
  FEditedTo = kNone;
}

void TRowStates::SettleStates(int Row) {
  if (Row < FStaleStates) return;
  const size_t to = std::min(FState.size(), static_cast<size_t>(Row) + 1);
  for (size_t r = static_cast<size_t>(FStaleStates); r < to; ++r) FState[r] &= ~kValid;
  FStaleStates = Row + 1;
}

void TRowStates::SettleFields(int Row) {
  if (Row < FStaleFields) return;
  const size_t to = std::min(FFields.size(), static_cast<size_t>(Row) + 1);
  for (size_t r = static_cast<size_t>(FStaleFields); r < to; ++r) DropFields(static_cast<int>(r));
  FStaleFields = Row + 1;
}

uint32_t TRowStates::InternEnd(const TStyle& S) {
  // Rows in a run mostly end alike: the last one found is tried first.
  if (FLastEnd < FEnds.size() && SameEnd(FEnds[FLastEnd], S)) return FLastEnd;
  const size_t h = HashEnd(S);
  auto [from, to] = FEndIndex.equal_range(h);
  for (auto it = from; it != to; ++it)
    if (SameEnd(FEnds[it->second], S)) return FLastEnd = it->second;
  const auto id = static_cast<uint32_t>(FEnds.size());
  TStyle& end = FEnds.emplace_back();
  end.Block = S.Block;
  end.FBooleanArray = S.FBooleanArray;
  end.NodeSection = S.NodeSection;
  end.Properties = S.Properties;
  end.NodeStyles = S.NodeStyles;
  end.RegionStyles = S.RegionStyles;
  end.SetValue(0, false);
  FEndIndex.emplace(h, id);
  return FLastEnd = id;
}

uint32_t TRowStates::InternChange(const TLineStyle& E) {
  const uint64_t k = ChangeKey(E);
  // A few kinds of change make up nearly every row: a small direct-mapped table answers first.
  TRecent& recent = FRecent[(k ^ (k >> 9) ^ (k >> 21)) & (kRecent - 1)];
  if (recent.Id != UINT32_MAX && recent.Key == k) return recent.Id;
  auto it = FChangeIndex.find(k);
  if (it != FChangeIndex.end()) {
    recent = {k, it->second};
    return it->second;
  }
  const auto id = static_cast<uint32_t>(FChanges.size());
  TLineStyle e = E;
  e.cx = 0;
  FChanges.push_back(e);
  FChangeIndex.emplace(k, id);
  recent = {k, id};
  return id;
}

size_t TRowStates::BeginAppend() {
  CompactIfWasteful();
  return FBytes.size();
}

uint32_t TRowStates::EndAppend(size_t At) {
  // Two gigabytes of live states: the row goes without one rather than wrap an offset.
  if (FBytes.size() >= kOffset) {
    FBytes.resize(At);
    return 0;
  }
  FLive += FBytes.size() - At;
  return static_cast<uint32_t>(At) + 1;
}

size_t TRowStates::StateLength(uint32_t Offset) const {
  const uint8_t* p = FBytes.data() + (Offset - 1);
  const uint8_t* start = p;
  GetVar(p);
  const uint64_t n = GetVar(p);
  for (uint64_t i = 0; i < n; ++i) {
    GetVar(p);
    GetVar(p);
  }
  return static_cast<size_t>(p - start);
}

size_t TRowStates::FieldsLength(uint32_t Offset) const {
  const uint8_t* p = FBytes.data() + (Offset - 1);
  const uint8_t* start = p;
  GetVar(p);
  for (int g = 0; g < 3; ++g) {
    const uint64_t n = GetVar(p);
    for (uint64_t i = 0; i < n; ++i) GetVar(p);
  }
  return static_cast<size_t>(p - start);
}

void TRowStates::CompactIfWasteful() {
  if (FBytes.size() < (1u << 16) || FBytes.size() < 2 * FLive) return;
  // The fields the mark stands for go for good rather than move.
  if (FStaleFields != kNone && !FFields.empty()) SettleFields(static_cast<int>(FFields.size()) - 1);
  FStaleFields = kNone;
  std::vector<uint8_t> kept;
  kept.reserve(FLive + FLive / 4);
  auto move = [&](uint32_t& slot, bool state) {
    const uint32_t off = slot & kOffset;
    if (!off) return;
    const size_t len = state ? StateLength(off) : FieldsLength(off);
    const auto at = static_cast<uint32_t>(kept.size());
    kept.insert(kept.end(), FBytes.begin() + (off - 1), FBytes.begin() + (off - 1 + len));
    slot = (slot & kValid) | (at + 1);
  };
  for (uint32_t& s : FState) move(s, true);
  for (uint32_t& f : FFields) move(f, false);
  FBytes = std::move(kept);
  FLive = FBytes.size();
}

bool TRowStates::Get(int Row, TStyle& Out, bool WithList) const {
  if (!Has(Row)) return false;
  const uint32_t slot = FState[Row];
  const uint8_t* p = FBytes.data() + ((slot & kOffset) - 1);
  Out = FEnds[GetVar(p)];
  Out.SetValue(0, (slot & kValid) != 0 && Row < FStaleStates);
  if (WithList) {
    const auto n = static_cast<size_t>(GetVar(p));
    Out.LineStyleList.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      const int cx = static_cast<int>(GetInt(p));
      TLineStyle e = FChanges[GetVar(p)];
      e.cx = cx;
      Out.LineStyleList.push_back(e);
    }
  }
  return true;
}

void TRowStates::Set(int Row, const TStyle& S) {
  Set(Row, S, std::span<const TLineStyle>(S.LineStyleList.data(), S.LineStyleList.size()));
}

void TRowStates::Set(int Row, const TStyle& S, std::span<const TLineStyle> List) {
  if (Row < 0) return;
  if (FEnds.size() >= kMaxEnds) Reset();
  const uint32_t end = InternEnd(S);
  // The row's state from before the edits, when it still stands for them: at or past the
  // stale mark, with its valid flag as it was.
  const bool before = FEditedTo != kNone && Row >= FEditedTo && Row >= FStaleStates &&
                      static_cast<size_t>(Row) < FState.size() && (FState[Row] & kValid) != 0;
  bool sameEnd = false;
  if (before) {
    const uint8_t* p = FBytes.data() + ((FState[Row] & kOffset) - 1);
    sameEnd = GetVar(p) == end;
  }
  SettleStates(Row);
  if (static_cast<size_t>(Row) < FState.size()) {
    if (const uint32_t old = FState[Row] & kOffset) FLive -= StateLength(old);
    FState[Row] = 0;
  }
  FConverged = false;
  tConvergedNext = -1;
  if (sameEnd) {
    // The rows below start from what they started from before and hold the same text: what
    // they had stored is valid again (rows passed over by a settle meanwhile stay cleared).
    FStaleStates = FStaleFields = kNone;
    FEditedTo = kNone;
    FConverged = true;
  }
  // The end state by its number; the change list goes into the row's own bytes, written
  // straight to the end of the buffer.
  const size_t at = BeginAppend();
  PutVar(FBytes, end);
  PutVar(FBytes, List.size());
  for (const TLineStyle& e : List) {
    PutInt(FBytes, e.cx);
    PutVar(FBytes, InternChange(e));
  }
  const uint32_t off = EndAppend(at);
  if (!off) return;
  if (static_cast<size_t>(Row) >= FState.size()) FState.resize(static_cast<size_t>(Row) + 1, 0);
  FState[Row] = off | kValid;
  if (FConverged) tConvergedNext = FirstInvalid(Row + 1, INT32_MAX);
}

int TRowStates::ConvergedNextInvalid() { return tConvergedNext; }

int TRowStates::FirstInvalid(int From, int To) const {
  From = std::max(From, 0);
  const int end = std::min({To, FStaleStates, static_cast<int>(FState.size())});
  for (int r = From; r < end; ++r)
    if (!(FState[static_cast<size_t>(r)] & kValid)) return r;
  return std::max(std::min(To, end), From);
}

void TRowStates::Invalidate(int From) {
  FStaleStates = std::min(FStaleStates, std::max(From, 0));
  FEditedTo = kNone;
}

void TRowStates::Truncate(int Count) {
  if (Count < 0) Count = 0;
  const auto n = static_cast<size_t>(Count);
  if (n == 0) {
    Reset();
    return;
  }
  for (size_t r = n; r < FState.size(); ++r)
    if (const uint32_t off = FState[r] & kOffset) FLive -= StateLength(off);
  for (size_t r = n; r < FFields.size(); ++r)
    if (FFields[r]) FLive -= FieldsLength(FFields[r]);
  if (FState.size() > n) FState.resize(n);
  if (FFields.size() > n) FFields.resize(n);
}

void TRowStates::ClearedRow(int From, int Edited, int Count) {
  const bool chain = Count == FCount && From <= Edited && (FEditedTo != kNone || AllValid());
  const int edited = FEditedTo != kNone ? std::max(FEditedTo, Edited) : Edited;
  Cleared(From, Count);
  if (chain) FEditedTo = edited;
}

void TRowStates::Cleared(int From, int Count) {
  FClearFrom = std::max(From, 0);
  FCount = Count;
  Truncate(Count);
  Invalidate(FClearFrom);
  // The row fields below an edit may belong to other rows by now; the next scan of a row
  // writes them again.
  FStaleFields = std::min(FStaleFields, FClearFrom);
}

void TRowStates::Recount(int Count) {
  Cleared(FClearFrom, Count);
  // Room for every row at once: grown step by step, a large document's tables would be copied
  // and their memory touched afresh at every step (and a row's state takes some ten bytes).
  const auto rows = static_cast<size_t>(std::max(Count, 0));
  if (FState.capacity() < rows) FState.reserve(rows + rows / 8);
  if (FFields.capacity() < rows) FFields.reserve(rows + rows / 8);
  if (FBytes.capacity() < rows * 8) FBytes.reserve(std::max(rows * 16, FBytes.capacity() * 2));
}

void TRowStates::SetFields(int Row, const std::wstring (&Braces)[3], int Indent) {
  if (Row < 0) return;
  SettleFields(Row);
  DropFields(Row);
  const size_t start = BeginAppend();
  PutInt(FBytes, Indent);
  for (const std::wstring& b : Braces) {
    PutVar(FBytes, b.size());
    for (wchar_t c : b) PutVar(FBytes, c);
  }
  const uint32_t at = EndAppend(start);
  if (!at) return;
  if (static_cast<size_t>(Row) >= FFields.size()) FFields.resize(static_cast<size_t>(Row) + 1, 0);
  FFields[Row] = at;
}

bool TRowStates::PeekFields(int Row, std::wstring (&Braces)[3], int& Indent) const {
  if (Row < 0 || Row >= FStaleFields || static_cast<size_t>(Row) >= FFields.size() || !FFields[Row])
    return false;
  const uint8_t* p = FBytes.data() + (FFields[Row] - 1);
  Indent = static_cast<int>(GetInt(p));
  for (std::wstring& b : Braces) {
    b.clear();
    const auto n = static_cast<size_t>(GetVar(p));
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<wchar_t>(GetVar(p)));
  }
  return true;
}

bool TRowStates::TakeFields(int Row, std::wstring (&Braces)[3], int& Indent) {
  if (!PeekFields(Row, Braces, Indent)) return false;
  DropFields(Row);
  return true;
}

void TRowStates::DropFields(int Row) {
  if (Row < 0 || static_cast<size_t>(Row) >= FFields.size() || !FFields[Row]) return;
  FLive -= FieldsLength(FFields[Row]);
  FFields[Row] = 0;
}

size_t TRowStates::Bytes() const {
  return FBytes.capacity() + (FState.capacity() + FFields.capacity()) * sizeof(uint32_t) +
         FEnds.capacity() * sizeof(TStyle) + FChanges.capacity() * sizeof(TLineStyle);
}
