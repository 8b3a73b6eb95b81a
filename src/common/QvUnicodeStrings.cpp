// The wide string list: the abstract TElWideStrings and the concrete, object-owning
// TElWideStringList.
#include "common/QvUnicodeStrings.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

const wchar_t* const SListIndexError = L"List index out of bounds (%d)";
const wchar_t* const SSortedListError = L"Operation not allowed on sorted list";
const wchar_t* const SDuplicateString = L"String list does not allow duplicates";
const wchar_t* const SInvalidStringHeader = L"Invalid string header read from the stream";

// The items of a text: CR LF, a lone CR and a lone LF each end one line (LF CR ends two); a
// final line break adds no empty item. Every other character, U+0000 included, is text.
template <typename AddLine>
void SplitLines(const std::wstring& Value, AddLine add) {
  size_t p = 0;
  const size_t n = Value.size();
  while (p < n) {
    const size_t start = p;
    while (p < n && Value[p] != L'\r' && Value[p] != L'\n') ++p;
    add(Value.substr(start, p - start));
    if (p < n && Value[p] == L'\r') ++p;
    if (p < n && Value[p] == L'\n') ++p;
  }
}

}  // namespace

// =================================================================================================
// TElWideStrings

void TElWideStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TElWideStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;  // an unbalanced EndUpdate must not leave the count negative
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

int TElWideStrings::Add(const std::wstring& S) {
  const int index = GetCount();
  Insert(index, S);
  return index;
}

int TElWideStrings::AddObject(const std::wstring& S, TObject* AObject) {
  const int index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TElWideStrings::AddStrings(const TElWideStrings& Strings) {
  WithinUpdate([&] {
    const bool takeObjects = !OwnsItemObjects();
    const int n = Strings.GetCount();  // fixed first: a list may add itself
    for (int i = 0; i < n; ++i) AddObject(Strings.Get(i), takeObjects ? Strings.GetObject(i) : nullptr);
  });
}

void TElWideStrings::Assign(const TElWideStrings& Source) {
  if (&Source == this) return;
  WithinUpdate([&] {
    Clear();
    AddStrings(Source);
  });
}

void TElWideStrings::Assign(const TStrings& Source) {
  WithinUpdate([&] {
    Clear();
    SetTextStr(Source.GetTextStr());
    if (OwnsItemObjects()) return;
    const int n = std::min(GetCount(), Source.GetCount());
    for (int i = 0; i < n; ++i) PutObject(i, Source.GetObject(i));
  });
}

void TElWideStrings::AssignTo(TElWideStrings& Dest) const {
  Dest.Assign(*this);
}

void TElWideStrings::AssignTo(TStrings& Dest) const {
  // A platform list that owns its objects would free ours: it gets the strings only.
  const auto* owning = dynamic_cast<const TStringList*>(&Dest);
  const bool lendObjects = owning == nullptr || !owning->GetOwnsObjects();
  Dest.BeginUpdate();
  try {
    Dest.SetTextStr(GetTextStr());
    if (lendObjects) {
      for (int i = 0; i < GetCount(); ++i) {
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

bool TElWideStrings::Equals(const TElWideStrings& Strings) const {
  const int n = GetCount();
  if (n != Strings.GetCount()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != Strings.Get(i)) return false;
  return true;
}

void TElWideStrings::Exchange(int Index1, int Index2) {
  WithinUpdate([&] {
    const std::wstring s1 = Get(Index1), s2 = Get(Index2);
    TObject* o1 = GetObject(Index1);
    TObject* o2 = GetObject(Index2);
    Put(Index1, s2);
    Put(Index2, s1);
    PutObject(Index1, o2);
    PutObject(Index2, o1);
  });
}

std::wstring TElWideStrings::GetName(int Index) const {
  const std::wstring s = Get(Index);
  const size_t p = s.find(L'=');
  return p == std::wstring::npos ? std::wstring() : s.substr(0, p);
}

std::wstring TElWideStrings::GetValue(const std::wstring& Name) const {
  const int i = IndexOfName(Name);
  if (i < 0) return {};
  return Get(i).substr(Name.size() + 1);
}

std::wstring TElWideStrings::GetValueFromIndex(int Index) const {
  const std::wstring s = Get(Index);
  const size_t p = s.find(L'=');
  return p == std::wstring::npos ? s : s.substr(p + 1);
}

void TElWideStrings::SetValue(const std::wstring& Name, const std::wstring& Value) {
  int i = IndexOfName(Name);
  if (!Value.empty()) {
    if (i < 0) i = Add(L"");
    Put(i, Name + L"=" + Value);
  } else if (i >= 0) {
    Delete(i);
  }
}

int TElWideStrings::IndexOf(const std::wstring& S) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (Get(i) == S) return i;
  return -1;
}

int TElWideStrings::IndexOfName(const std::wstring& Name) const {
  for (int i = 0, n = GetCount(); i < n; ++i) {
    const std::wstring s = Get(i);
    const size_t p = s.find(L'=');
    if (p != std::wstring::npos && s.compare(0, p, Name) == 0) return i;
  }
  return -1;
}

int TElWideStrings::IndexOfObject(const TObject* AObject) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

void TElWideStrings::InsertObject(int Index, const std::wstring& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TElWideStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  WithinUpdate([&] {
    const std::wstring s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  });
}

void TElWideStrings::Put(int Index, const std::wstring& S) {
  TObject* o = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, o);
}

std::wstring TElWideStrings::GetTextStr() const {
  const int n = GetCount();
  size_t size = 0;
  for (int i = 0; i < n; ++i) size += Get(i).size() + 2;
  std::wstring r;
  r.reserve(size);
  for (int i = 0; i < n; ++i) {
    r += Get(i);
    r += L"\r\n";
  }
  return r;
}

void TElWideStrings::SetTextStr(const std::wstring& Value) {
  WithinUpdate([&] {
    Clear();
    SplitLines(Value, [this](const std::wstring& line) { Add(line); });
  });
}

void TElWideStrings::SetText(const wchar_t* Text) {
  SetTextStr(Text ? std::wstring(Text) : std::wstring());
}

std::wstring TElWideStrings::GetCommaText() const {
  const int n = GetCount();
  if (n == 1 && Get(0).empty()) return L"\"\"";
  std::wstring r;
  for (int i = 0; i < n; ++i) {
    if (i > 0) r += L',';
    r += Get(i);
  }
  return r;
}

void TElWideStrings::SetCommaText(const std::wstring& Value) {
  // Blanks and control characters separate items like a comma; U+0000 counts among them so
  // that it can never stall the scan.
  auto blank = [](wchar_t c) { return c <= 0x20; };
  WithinUpdate([&] {
    Clear();
    const size_t n = Value.size();
    size_t p = 0;
    while (p < n && blank(Value[p])) ++p;
    while (p < n) {
      const size_t start = p;
      while (p < n && !blank(Value[p]) && Value[p] != L',') ++p;
      Add(Value.substr(start, p - start));
      while (p < n && blank(Value[p])) ++p;
      if (p < n && Value[p] == L',') {
        ++p;
        while (p < n && blank(Value[p])) ++p;
      }
    }
  });
}

void TElWideStrings::LoadFromFile(const std::wstring& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TElWideStrings::SaveToFile(const std::wstring& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}

void TElWideStrings::LoadFromStream(TStream& Stream) {
  WithinUpdate([&] {
    Clear();
    int64_t remaining = Stream.GetSize() - Stream.GetPosition();
    if (remaining < 0) throw Exception(SInvalidStringHeader);
    if (remaining == 0) return;

    uint8_t mark[2] = {};
    const int64_t got = Stream.Read(mark, std::min<int64_t>(remaining, 2));
    const bool le = got == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    const bool be = got == 2 && mark[0] == 0xFE && mark[1] == 0xFF;

    if (!FSaveUnicode && !le && !be) {
      // No mark: the bytes read for it belong to the ANSI text.
      Stream.Seek(-got, soCurrent);
      std::vector<uint8_t> bytes(static_cast<size_t>(remaining));
      Stream.ReadBuffer(bytes.data(), remaining);
      SetTextStr(TEncoding::ANSI()->GetString(bytes));
      return;
    }
    if (le || be)
      remaining -= 2;
    else
      Stream.Seek(-got, soCurrent);  // SaveUnicode without a mark: little-endian from the start

    std::vector<uint8_t> bytes(static_cast<size_t>(remaining));
    Stream.ReadBuffer(bytes.data(), remaining);
    std::wstring text(static_cast<size_t>(remaining / 2), L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
      text[i] = static_cast<wchar_t>(be ? (a << 8) | b : (b << 8) | a);
    }
    size_t skip = 0;
    while (skip < text.size() && (text[skip] == 0xFEFF || text[skip] == 0xFFFE)) ++skip;
    SetTextStr(text.substr(skip));
  });
}

void TElWideStrings::SaveToStream(TStream& Stream) {
  const std::wstring text = GetTextStr();
  FSaved = false;
  if (FSaveUnicode) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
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
  std::vector<TObject*> objects;
  objects.reserve(static_cast<size_t>(FCount));
  for (std::ptrdiff_t i = 0; i < FCount; ++i) objects.push_back(FList[static_cast<size_t>(i)].FObject);
  FCount = 0;
  FList.clear();
  FList.shrink_to_fit();
  FCapacity = 0;
  for (TObject* o : objects) delete o;
}

void TElWideStringList::Error(const std::wstring& Msg, int Data) {
  std::wstring text = Msg;
  const size_t p = text.find(L"%d");
  if (p != std::wstring::npos) text.replace(p, 2, std::to_wstring(Data));
  throw EStringListError(text);
}

void TElWideStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
}

void TElWideStringList::Changed() {
  if (FUpdateCount == 0 && FOnChange) FOnChange(this);
}

void TElWideStringList::Changing() {
  if (FUpdateCount == 0 && FOnChanging) FOnChanging(this);
}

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
  if (previous != AObject) delete previous;
  Changed();
}

void TElWideStringList::SetCapacity(int NewCapacity) {
  // Fewer slots than items would drop items and leak their objects.
  const std::ptrdiff_t capacity = std::max<std::ptrdiff_t>(NewCapacity, FCount);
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
  auto first = FList.begin() + Index;
  std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + 1);
  first->FString = S;
  first->FObject = nullptr;
  ++FCount;
  Changed();
}

int TElWideStringList::Add(const std::wstring& S) {
  int index = static_cast<int>(FCount);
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
  TObject* object = FList[static_cast<size_t>(Index)].FObject;
  std::move(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
  --FCount;
  FList[static_cast<size_t>(FCount)] = TWideStringItem{};
  delete object;
  Changed();
}

void TElWideStringList::Clear() {
  if (FCount == 0) return;
  Changing();
  for (std::ptrdiff_t i = FCount - 1; i >= 0; --i) {
    delete FList[static_cast<size_t>(i)].FObject;
    FList[static_cast<size_t>(i)].FObject = nullptr;
  }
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

bool TElWideStringList::Find(const std::wstring& S, int& Index) const {
  bool found = false;
  int lo = 0, hi = static_cast<int>(FCount) - 1;
  while (lo <= hi) {
    const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
    const int c = AnsiCompareText(FList[static_cast<size_t>(mid)].FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

void TElWideStringList::Sort() {
  CustomSort([](TElWideStringList* List, int Index1, int Index2) {
    return AnsiCompareText(List->FList[static_cast<size_t>(Index1)].FString,
                           List->FList[static_cast<size_t>(Index2)].FString);
  });
}

void TElWideStringList::CustomSort(const TElWideStringListSortCompare& Compare) {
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
    int P = static_cast<int>((static_cast<unsigned>(L) + static_cast<unsigned>(R)) >> 1);
    do {
      while (Compare(this, I, P) < 0) ++I;
      while (Compare(this, J, P) > 0) --J;
      if (I <= J) {
        ExchangeItems(I, J);
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSort(L, J, Compare);
    L = I;
  } while (I < R);
}

void TElWideStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}
