// The wide string list: the abstract TElWideStrings and the concrete, object-owning
// TElWideStringList.
#include "common/QvUnicodeStrings.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

const wchar_t* const SInvalidStringHeader = L"Invalid string header read from the stream";

}  // namespace

// =================================================================================================
// TElWideStrings

void TElWideStrings::AddStrings(const TElWideStrings& Strings) { TStrings::AddStrings(Strings); }

// The cast tests the list's real type, so a wide list passed as TStrings still reaches the virtual
// wide overload and any override of it.
void TElWideStrings::AddStrings(const TStrings& Strings) {
  if (const auto* wide = dynamic_cast<const TElWideStrings*>(&Strings))
    AddStrings(*wide);
  else
    TStrings::AddStrings(Strings);
}

void TElWideStrings::Assign(const TElWideStrings& Source) { TStrings::Assign(Source); }

void TElWideStrings::Assign(const TStrings& Source) {
  if (const auto* wide = dynamic_cast<const TElWideStrings*>(&Source)) {
    Assign(*wide);
    return;
  }
  WithinUpdate([&] {
    Clear();
    SetTextStr(Source.GetTextStr());
    // Copying the pointers into an owning list would free each object twice. The return leaves
    // only the lambda, so the update bracket still closes.
    if (OwnsItemObjects()) return;
    // The items were rebuilt from the text, so the two counts need not agree; the smaller one
    // keeps both index uses in range.
    const int n = std::min(GetCount(), Source.GetCount());
    for (int i = 0; i < n; ++i) PutObject(i, Source.GetObject(i));
  });
}

void TElWideStrings::AssignTo(TElWideStrings& Dest) const {
  Dest.Assign(*this);
}

void TElWideStrings::AssignTo(TStrings& Dest) const {
  if (auto* wide = dynamic_cast<TElWideStrings*>(&Dest)) {
    AssignTo(*wide);
    return;
  }
  // A list that owns its objects would free ours: it gets the strings only.
  const bool lendObjects = !Dest.OwnsItemObjects();
  // BeginUpdate stays outside the try, so EndUpdate runs exactly once for a bracket that was
  // really opened, on the normal path and on the failing one.
  Dest.BeginUpdate();
  try {
    Dest.SetTextStr(GetTextStr());
    if (lendObjects) {
      for (int i = 0; i < GetCount(); ++i) {
        // Dest may hold fewer items than this list after taking the text, so an empty item is
        // added to carry the object. Add need not lengthen the list, as when a sorted one ignores
        // a duplicate, hence the second count test.
        if (Dest.GetCount() <= i) Dest.Add(L"");
        if (i < Dest.GetCount()) Dest.PutObject(i, GetObject(i));
      }
    }
  } catch (...) {
    Dest.EndUpdate();
    throw;
  }
  Dest.EndUpdate();
}

// Orders by code unit value without any locale: "B" (0x42) comes before "a" (0x61).
int TElWideStrings::CompareStrings(const std::wstring& S1, const std::wstring& S2) const {
  return S1.compare(S2);
}

std::wstring TElWideStrings::GetValueFromIndex(int Index) const {
  const std::wstring s = Get(Index);
  const size_t p = s.find(GetNameValueSeparator());
  // With "=" as separator, "a=b=c" gives "b=c", "a=" gives an empty string and "a" gives "a".
  return p == std::wstring::npos ? s : s.substr(p + 1);
}

void TElWideStrings::SetText(const wchar_t* Text) {
  // std::wstring must not be built from a null pointer, so null is taken as an empty text.
  SetTextStr(Text ? std::wstring(Text) : std::wstring());
}

std::wstring TElWideStrings::GetCommaText() const { return JoinDelimited({L',', L'"', false, false}); }

void TElWideStrings::SetCommaText(const std::wstring& Value) { ParseDelimited(Value, {L',', L'"', false, false}); }

void TElWideStrings::LoadFromFile(const std::wstring& FileName) { TStrings::LoadFromFile(FileName, nullptr); }

void TElWideStrings::SaveToFile(const std::wstring& FileName) { TStrings::SaveToFile(FileName, nullptr); }

void TElWideStrings::LoadFromStream(TStream& Stream, const TEncoding* Encoding) {
  if (Encoding == nullptr)
    LoadFromStream(Stream);
  else
    TStrings::LoadFromStream(Stream, Encoding);
}

void TElWideStrings::SaveToStream(TStream& Stream, const TEncoding* Encoding) {
  if (Encoding == nullptr)
    SaveToStream(Stream);
  else
    TStrings::SaveToStream(Stream, Encoding);
}

void TElWideStrings::LoadFromStream(TStream& Stream) {
  WithinUpdate([&] {
    Clear();
    // The list has already been cleared when this raises, so a failed load leaves it empty.
    if (Stream.GetPosition() > Stream.GetSize()) throw Exception(SInvalidStringHeader);
    const std::vector<uint8_t> bytes = ReadToEnd(Stream);
    const bool le = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool be = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    // A mark wins over FSaveUnicode, and loading never changes that flag: text read by its mark is
    // still saved as ANSI while the flag is off.
    if (!FSaveUnicode && !le && !be) {
      SetTextStr(TEncoding::ANSI()->GetString(bytes));
      return;
    }
    // SaveUnicode without a mark: little-endian from the first byte. An odd last byte is dropped.
    const size_t start = le || be ? 2 : 0;
    const TEncoding* encoding = be ? TEncoding::BigEndianUnicode() : TEncoding::Unicode();
    // start is 2 only when both mark bytes are there, so the subtraction cannot wrap around.
    const std::wstring text = encoding->GetString(bytes.data() + start, bytes.size() - start);
    size_t skip = 0;
    while (skip < text.size() && (text[skip] == 0xFEFF || text[skip] == 0xFFFE)) ++skip;
    SetTextStr(text.substr(skip));
  });
}

void TElWideStrings::SaveToStream(TStream& Stream) {
  const std::wstring text = GetTextStr();
  // Reset before anything is written, so an exception from the stream leaves GetSaved false.
  FSaved = false;
  if (FSaveUnicode) {
    // The mark is written even for an empty text, whereas the ANSI branch then writes nothing.
    std::vector<uint8_t> bytes = TEncoding::Unicode()->GetPreamble();
    const std::vector<uint8_t> body = TEncoding::Unicode()->GetBytes(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  } else if (!text.empty()) {
    const std::vector<uint8_t> bytes = TEncoding::ANSI()->GetBytes(text);
    Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  FSaved = true;
}

// =================================================================================================
// TElWideStringList

TElWideStringList::~TElWideStringList() {
  // No notification while the list goes away.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  // The pointers are set aside and the list emptied before the first delete, so an object's
  // destructor that looks back at the list finds no half-freed items.
  std::vector<TObject*> objects;
  objects.reserve(static_cast<size_t>(FCount));
  for (std::ptrdiff_t i = 0; i < FCount; ++i) objects.push_back(FList[static_cast<size_t>(i)].FObject);
  FCount = 0;
  FList.clear();
  FList.shrink_to_fit();
  FCapacity = 0;
  for (TObject* o : objects) delete o;
}

void TElWideStringList::Changed() {
  if (FUpdateCount == 0 && FOnChange) FOnChange(this);
}

void TElWideStringList::Changing() {
  if (FUpdateCount == 0 && FOnChanging) FOnChanging(this);
}

// Changing and Changed both test FUpdateCount, so a handler is called from here only if the count
// is 0 at that moment.
void TElWideStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

std::wstring TElWideStringList::Get(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

TObject* TElWideStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

void TElWideStringList::Put(int Index, const std::wstring& S) {
  // A new string in the same place could break the order that Find's binary search depends on.
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FString = S;
  Changed();
}

void TElWideStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  TObject*& slot = FList[static_cast<size_t>(Index)].FObject;
  TObject* previous = slot;
  slot = AObject;
  // Putting the same object again must not free it. The slot already holds the new pointer, so the
  // list never refers to a freed object.
  if (previous != AObject) delete previous;
  Changed();
}

void TElWideStringList::SetCapacity(int NewCapacity) {
  // Fewer slots than items would drop items and leak their objects.
  const std::ptrdiff_t capacity = std::max<std::ptrdiff_t>(NewCapacity, FCount);
  // FList's size is the capacity, not the count. Added slots start with an empty string and no
  // object, and resizing can invalidate iterators.
  FList.resize(static_cast<size_t>(capacity));
  if (capacity == 0) FList.shrink_to_fit();
  FCapacity = capacity;
}

void TElWideStringList::Grow() {
  const std::ptrdiff_t delta = FCapacity < 2048 ? 16 : 64;
  SetCapacity(static_cast<int>(FCapacity + delta));
}

void TElWideStringList::InsertItem(int Index, const std::wstring& S) {
  Changing();
  if (FCount == FCapacity) Grow();
  // Taken after Grow, which may reallocate the block. Index is not checked here; callers pass 0 to
  // FCount.
  auto first = FList.begin() + Index;
  // Shifts from the back so that no item is overwritten before it has moved: with 3 items and
  // Index 1, slot 2 goes to 3, then 1 to 2.
  std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + 1);
  first->FString = S;
  // Moving an item only copies its raw pointer, so without this reset two items would own the same
  // object.
  first->FObject = nullptr;
  ++FCount;
  Changed();
}

int TElWideStringList::Add(const std::wstring& S) {
  int index = static_cast<int>(FCount);
  // Find sets index even when it fails: adding "b" to "a", "c" gives index 1. An unsorted list
  // skips Find and appends.
  if (FSorted && Find(S, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) Error(SDuplicateString, 0);
  }
  InsertItem(index, S);
  return index;
}

void TElWideStringList::Insert(int Index, const std::wstring& S) {
  if (FSorted) Error(SSortedListError, 0);
  if (Index < 0 || Index > FCount) Error(SListIndexError, Index);
  InsertItem(Index, S);
}

void TElWideStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  // Saved first, because the shift overwrites this slot. After it the last slot still holds a copy
  // of the last item's pointer and is reset, and the object is freed once the list is consistent
  // again.
  TObject* object = FList[static_cast<size_t>(Index)].FObject;
  std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
  --FCount;
  FList[static_cast<size_t>(FCount)] = TWideStringItem{};
  delete object;
  Changed();
}

void TElWideStringList::Clear() {
  // Returning here also keeps any capacity reserved in advance.
  if (FCount == 0) return;
  Changing();
  for (std::ptrdiff_t i = FCount - 1; i >= 0; --i) {
    delete FList[static_cast<size_t>(i)].FObject;
    FList[static_cast<size_t>(i)].FObject = nullptr;
  }
  // Must precede SetCapacity, which never goes below FCount and would otherwise keep every slot.
  FCount = 0;
  SetCapacity(0);
  Changed();
}

void TElWideStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  ExchangeItems(Index1, Index2);
  Changed();
}

void TElWideStringList::ExchangeItems(int Index1, int Index2) {
  if (Index1 == Index2) return;
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TElWideStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  // Every check comes first: the item is never taken out unless it can go back in. The item
  // keeps its object; moving frees nothing.
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  WithinUpdate([&] {
    auto cur = FList.begin() + CurIndex, dest = FList.begin() + NewIndex;
    // On A, B, C, moving 0 to 2 gives B, C, A, and moving 2 to 0 gives C, A, B. Rotation carries
    // each pointer along with its string, so none is duplicated or lost.
    if (CurIndex < NewIndex)
      std::rotate(cur, cur + 1, dest + 1);
    else
      std::rotate(dest, cur, cur + 1);
  });
}

int TElWideStringList::IndexOf(const std::wstring& S) const {
  if (!FSorted) return TElWideStrings::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

// Does not test FSorted: the result has meaning only while the items are in AnsiCompareText order,
// the same order Sort produces.
bool TElWideStringList::Find(const std::wstring& S, int& Index) const {
  return FindSorted(static_cast<int>(FCount), FDuplicates == dupAccept,
                    [&](int i) { return AnsiCompareText(FList[static_cast<size_t>(i)].FString, S); }, Index);
}

void TElWideStringList::Sort() {
  CustomSort([](TElWideStringList* List, int Index1, int Index2) {
    return AnsiCompareText(List->FList[static_cast<size_t>(Index1)].FString,
                           List->FList[static_cast<size_t>(Index2)].FString);
  });
}

void TElWideStringList::CustomSort(const TElWideStringListSortCompare& Compare) {
  // A sorted list is left alone, since another comparison could destroy the order Find needs.
  if (FSorted || FCount < 2 || !Compare) return;
  Changing();
  QuickSort(0, static_cast<int>(FCount) - 1, Compare);
  Changed();
}

void TElWideStringList::QuickSort(int L, int R, const TElWideStringListSortCompare& Compare) {
  int I;
  do {
    I = L;
    int J = R;
    // Adding as unsigned avoids signed overflow for large indexes. P is the pivot's position, not
    // a copy of it, because Compare takes only indexes.
    int P = static_cast<int>((static_cast<unsigned>(L) + static_cast<unsigned>(R)) >> 1);
    do {
      while (Compare(this, I, P) < 0) ++I;
      while (Compare(this, J, P) > 0) --J;
      if (I <= J) {
        ExchangeItems(I, J);
        // If the exchange moved the pivot item, P follows it; otherwise later comparisons would be
        // made against a different item.
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    // Only the left part recurses; the outer loop goes on with the right part from I. Equal items
    // may change their relative order.
    if (L < J) QuickSort(L, J, Compare);
    L = I;
  } while (I < R);
}

void TElWideStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorting comes before the flag is set, because CustomSort does nothing on a list already marked
  // sorted. Switching the flag off keeps the present order.
  if (Value) Sort();
  FSorted = Value;
}
