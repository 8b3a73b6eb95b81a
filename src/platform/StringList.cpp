/*
 * Keeps ordered strings with attached objects and converts them to and from line-broken text,
 * delimited text, encoded streams and files. TStrings builds these operations on a few virtual
 * primitives, and loading and parsing both end in Clear followed by Add for each item. TStringList
 * supplies the primitives over a vector, where a change runs in the order check, Changing, modify,
 * Changed. Update brackets share FUpdateCount with these notifications, so nested operations
 * report once, at the outermost bracket. CompareStrings links searching and sorting: a sorted list
 * is only searchable while its order matches the current comparison.
 */
#include "platform/StringList.h"

#include <algorithm>
#include <numeric>

#include "platform/Exception.h"
#include "platform/Streams.h"

namespace {
// The quoted text starting at Value[i] (a QuoteChar), doubled quotes read as one; i ends after
// the closing quote. An unclosed quote takes the rest of the text.
std::wstring ExtractQuoted(const std::wstring& Value, size_t& i, wchar_t QuoteChar) {
  // From "a""b",c with i at the first quote the result is a"b, and i ends at the comma.
  std::wstring s;
  ++i;
  while (i < Value.size()) {
    if (Value[i] != QuoteChar) {
      s += Value[i++];
    } else if (i + 1 < Value.size() && Value[i + 1] == QuoteChar) {
      s += QuoteChar;
      i += 2;
    } else {
      ++i;
      break;
    }
  }
  return s;
}
}  // namespace

// =============================================================================================
// TStrings

void TStrings::Error(const std::wstring& Msg, int Data) {
  // Only the first "%d" is replaced. A message without one is raised as it stands, which is why
  // callers with no index to report pass 0.
  std::wstring text = Msg;
  const size_t p = text.find(L"%d");
  if (p != std::wstring::npos) text.replace(p, 2, IntToStr(Data));
  throw EStringListError(text);
}

void TStrings::CheckIndex(int Index) const {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

TObject* TStrings::GetObject(int Index) const { return nullptr; }

void TStrings::PutObject(int Index, TObject* AObject) {}

void TStrings::Put(int Index, const std::wstring& S) {
  TObject* object = GetObject(Index);
  // The bracket makes the removal and the insertion count as one change for listeners.
  WithinUpdate([&] {
    PutObject(Index, nullptr);  // so that a list owning it does not free it on Delete
    Delete(Index);
    InsertObject(Index, S, object);
  });
}

int TStrings::Add(const std::wstring& S) {
  const int index = GetCount();
  Insert(index, S);
  return index;
}

// The index comes from Add rather than from the count, so the object reaches the right item even
// when an override of Add places the string elsewhere.
int TStrings::AddObject(const std::wstring& S, TObject* AObject) {
  const int index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::InsertObject(int Index, const std::wstring& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings& Strings) {
  WithinUpdate([&] {
    // An owning list would later delete objects that the source list still refers to, so its new
    // items get null objects.
    const bool takeObjects = !OwnsItemObjects();
    const int count = Strings.GetCount();  // fixed first: adding a list to itself must end
    for (int i = 0; i < count; ++i) AddObject(Strings.Get(i), takeObjects ? Strings.GetObject(i) : nullptr);
  });
}

void TStrings::Assign(const TStrings& Source) {
  // Without this test the Clear below would empty the source before it is copied. Only the items
  // are taken over; settings such as the delimiter or the line break stay as they are.
  if (&Source == this) return;
  WithinUpdate([&] {
    Clear();
    AddStrings(Source);
  });
}

void TStrings::Exchange(int Index1, int Index2) {
  WithinUpdate([&] {
    // String and object of the first item are saved by value, because the next two calls overwrite
    // them before the second item is filled.
    const std::wstring s1 = Get(Index1);
    TObject* o1 = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s1);
    PutObject(Index2, o1);
  });
}

// NewIndex counts in the list after the removal. Moving 0 to 2 in a, b, c, d first leaves b, c, d
// and then gives b, c, a, d.
void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  WithinUpdate([&] {
    const std::wstring s = Get(CurIndex);
    TObject* object = GetObject(CurIndex);
    PutObject(CurIndex, nullptr);
    Delete(CurIndex);
    InsertObject(NewIndex, s, object);
  });
}

int TStrings::IndexOf(const std::wstring& S) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const std::wstring& Name) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const std::wstring s = Get(i);
    // The first separator ends the name, so with "=" the item a=b=c has the name a. Items without
    // a separator are passed over, hence an empty Name matches only an item that begins with the
    // separator.
    const size_t p = s.find(FNameValueSeparator);
    if (p != std::wstring::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

bool TStrings::Equals(const TStrings& Strings) const {
  const int count = GetCount();
  if (count != Strings.GetCount()) return false;
  for (int i = 0; i < count; ++i)
    if (Get(i) != Strings.Get(i)) return false;
  return true;
}

void TStrings::BeginUpdate() {
  // The state change is announced while the count is still 0, since Changing stays silent once it
  // is above 0.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount <= 0) return;  // unbalanced: nothing to close
  // The count drops first, for the same reason: Changed fires only when it is back at 0.
  if (--FUpdateCount == 0) SetUpdateState(false);
}

std::wstring TStrings::GetName(int Index) const {
  const std::wstring s = Get(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == std::wstring::npos ? std::wstring() : s.substr(0, p);
}

// An absent name and a pair with nothing after the separator both give an empty string;
// IndexOfName tells them apart.
std::wstring TStrings::GetValue(const std::wstring& Name) const {
  const int i = IndexOfName(Name);
  return i < 0 ? std::wstring() : GetValueFromIndex(i);
}

void TStrings::SetValue(const std::wstring& Name, const std::wstring& Value) {
  // The name is found by CompareStrings but written back as the caller spells it: where case is
  // ignored, setting key to 2 turns Key=1 into key=2.
  const int i = IndexOfName(Name);
  if (!Value.empty()) {
    // A new pair is added whole, so that a sorted list takes it too.
    if (i < 0)
      Add(Name + FNameValueSeparator + Value);
    else
      Put(i, Name + FNameValueSeparator + Value);
  } else if (i >= 0) {
    // Clearing the value of a name that is not there changes nothing.
    Delete(i);
  }
}

std::wstring TStrings::GetValueFromIndex(int Index) const {
  const std::wstring s = Get(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == std::wstring::npos ? std::wstring() : s.substr(p + 1);
}

std::wstring TStrings::GetTextStr() const {
  const int count = GetCount();
  std::vector<std::wstring> items;
  items.reserve(static_cast<size_t>(count));
  // The length is summed first so that the result is allocated once. Items a and b with a CR LF
  // break need 6 characters.
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    items.push_back(Get(i));
    total += items.back().size() + FLineBreak.size();
  }
  std::wstring out;
  out.reserve(total);
  for (const auto& s : items) {
    out += s;
    out += FLineBreak;
  }
  return out;
}

void TStrings::SetTextStr(const std::wstring& Value) {
  WithinUpdate([&] {
    Clear();
    const size_t n = Value.size();
    size_t i = 0;
    // An empty LineBreak must take this path: searching for an empty string matches at i itself,
    // and the loop further down would not advance.
    if (FLineBreak.empty() || FLineBreak == L"\r\n") {
      while (i < n) {
        const size_t start = i;
        while (i < n && Value[i] != L'\r' && Value[i] != L'\n') ++i;
        Add(Value.substr(start, i - start));
        // CR and then LF are taken in one pass, so CR LF ends one line. For LF CR the CR is left
        // for the next pass, which adds an empty item.
        if (i < n && Value[i] == L'\r') ++i;
        if (i < n && Value[i] == L'\n') ++i;
      }
      // This leaves only the lambda; WithinUpdate still closes the bracket.
      return;
    }
    while (i < n) {
      const size_t p = Value.find(FLineBreak, i);
      const size_t end = p == std::wstring::npos ? n : p;
      Add(Value.substr(i, end - i));
      i = p == std::wstring::npos ? n : p + FLineBreak.size();
    }
  });
}

std::wstring TStrings::GetDelimitedText() const {
  return JoinDelimited({FDelimiter, FQuoteChar, FStrictDelimiter, true});
}

std::wstring TStrings::GetCommaText() const { return JoinDelimited({L',', L'"', false, true}); }

void TStrings::SetDelimitedText(const std::wstring& Value) {
  ParseDelimited(Value, {FDelimiter, FQuoteChar, FStrictDelimiter, true});
}

void TStrings::SetCommaText(const std::wstring& Value) { ParseDelimited(Value, {L',', L'"', false, true}); }

std::wstring TStrings::JoinDelimited(const TDelimitedForm& Form) const {
  const int count = GetCount();
  // Two quotes tell a single empty item apart from an empty list.
  if (count == 1 && Get(0).empty()) return std::wstring(2, Form.QuoteChar);
  std::wstring out;
  for (int i = 0; i < count; ++i) {
    const std::wstring s = Get(i);
    // In the form that is quoted and not strict, the items a b, c"d and an empty one become "a
    // b","c""d", with the last comma standing for the empty item. ParseDelimited turns that back
    // into the same three items.
    const bool quote = Form.Quoted && std::any_of(s.begin(), s.end(), [&](wchar_t c) {
      return c == Form.QuoteChar || c == Form.Delimiter || (!Form.Strict && c <= L' ');
    });
    if (i > 0) out += Form.Delimiter;
    if (!quote) {
      out += s;
      continue;
    }
    out += Form.QuoteChar;
    for (wchar_t c : s) {
      out += c;
      if (c == Form.QuoteChar) out += c;
    }
    out += Form.QuoteChar;
  }
  return out;
}

void TStrings::ParseDelimited(const std::wstring& Value, const TDelimitedForm& Form) {
  // Every step consumes at least one character: a quoted item its quote, a plain item its
  // characters, a delimiter itself, blanks are skipped as they come (U+0000 among them, so
  // that it can never stall the scan).
  auto blank = [&](wchar_t c) { return !Form.Strict && c <= L' '; };
  // Blanks around a delimiter are dropped unless Strict, so a , b gives a and b, and a,,b gives an
  // empty item in the middle. A closing quote also ends its item: "a"b is read as a and then b.
  WithinUpdate([&] {
    Clear();
    const size_t n = Value.size();
    size_t i = 0;
    while (i < n && blank(Value[i])) ++i;
    while (i < n) {
      if (Form.Quoted && Value[i] == Form.QuoteChar) {
        Add(ExtractQuoted(Value, i, Form.QuoteChar));
      } else {
        const size_t start = i;
        while (i < n && Value[i] != Form.Delimiter && !blank(Value[i])) ++i;
        Add(Value.substr(start, i - start));
      }
      while (i < n && blank(Value[i])) ++i;
      if (i < n && Value[i] == Form.Delimiter) {
        // Tested before i moves on, because the outer loop stops at the end of the text and would
        // add nothing for the empty item.
        if (Form.Quoted && i + 1 == n) Add(std::wstring());  // a final delimiter ends an empty item
        do ++i;
        while (i < n && blank(Value[i]));
      }
    }
  });
}

const TEncoding* TStrings::GetDefaultEncoding() const {
  // The pointer to a set encoding refers to the list's own copy, so it must not be kept across
  // SetDefaultEncoding.
  return FDefaultEncoding ? &*FDefaultEncoding : TEncoding::ANSI();
}

void TStrings::SetDefaultEncoding(const TEncoding* Value) {
  if (Value != nullptr)
    FDefaultEncoding = *Value;
  else
    FDefaultEncoding.reset();
}

std::vector<uint8_t> TStrings::ReadToEnd(TStream& Stream) {
  const int64_t size = Stream.GetSize() - Stream.GetPosition();
  // A position past the end makes the difference negative; it is raised to 0 before the cast,
  // which would otherwise ask for a huge buffer.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

void TStrings::LoadFromStream(TStream& Stream, const TEncoding* Encoding) {
  WithinUpdate([&] {
    // Reading and decoding finish before SetTextStr clears the list, so a failure in either leaves
    // the old items in place.
    const std::vector<uint8_t> bytes = ReadToEnd(Stream);
    const TEncoding* encoding = Encoding;
    // The local pointer goes in as the caller's choice, possibly null, and is used afterwards as
    // the encoding to decode with. The result is the number of leading bytes to skip.
    const size_t start = TEncoding::GetBufferEncoding(bytes.data(), bytes.size(), encoding, GetDefaultEncoding());
    const std::wstring text = encoding->GetString(bytes.data() + start, bytes.size() - start);
    FEncoding = *encoding;
    SetTextStr(text);
  });
}

void TStrings::LoadFromFile(const std::wstring& FileName, const TEncoding* Encoding) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream, Encoding);
}

void TStrings::SaveToStream(TStream& Stream, const TEncoding* Encoding) {
  // The remembered encoding comes before the default, so a list that was loaded is saved in the
  // encoding it was read with.
  const TEncoding* encoding = Encoding != nullptr ? Encoding : FEncoding ? &*FEncoding : GetDefaultEncoding();
  // Converted before anything is written: a text the encoding cannot take fails whole.
  const std::vector<uint8_t> bytes = encoding->GetBytes(GetTextStr());
  if (FWriteBOM) {
    const std::vector<uint8_t> mark = encoding->GetPreamble();
    Stream.WriteBuffer(mark.data(), static_cast<int64_t>(mark.size()));
  }
  Stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStrings::SaveToFile(const std::wstring& FileName, const TEncoding* Encoding) {
  // Creating empties an existing file, so no old bytes remain after a shorter text.
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream, Encoding);
}

int TStrings::CompareStrings(const std::wstring& S1, const std::wstring& S2) const {
  return AnsiCompareText(S1, S2);
}

// =============================================================================================
// TStringList

TStringList::~TStringList() {
  // No notification while the list goes away.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  std::vector<TObject*> owned;
  if (FOwnsObject)
    for (auto& item : FList)
      if (item.FObject != nullptr) owned.push_back(item.FObject);
  // The items go before their objects are deleted, so a destructor that looks into the list finds
  // it empty rather than full of dead pointers.
  FList.clear();
  for (TObject* object : owned) delete object;
}

std::wstring TStringList::Get(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::Put(int Index, const std::wstring& S) {
  // Replacing a string in place could break the order that Find relies on. The checks come before
  // Changing, so a refused call sends no notification.
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FString = S;
  Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  TObject*& slot = FList[static_cast<size_t>(Index)].FObject;
  TObject* previous = slot;
  slot = AObject;
  // Storing the object that is already there must not free it. The slot is overwritten first, so
  // it does not hold a deleted pointer while the old object's destructor runs.
  if (FOwnsObject && previous != AObject) delete previous;
  Changed();
}

void TStringList::SetCapacity(int NewCapacity) {
  // Capacity only grows here; a smaller or negative request is ignored.
  if (NewCapacity > GetCapacity()) FList.reserve(static_cast<size_t>(NewCapacity));
}

int TStringList::Add(const std::wstring& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::wstring& S, TObject* AObject) {
  int index = GetCount();
  // An unsorted list skips the search and appends at the count, without looking at FDuplicates. In
  // a sorted list Find sets index to the insertion point: adding b to a, c gives 1.
  if (FSorted && Find(S, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) Error(SDuplicateString, 0);
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Insert(int Index, const std::wstring& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::wstring& S, TObject* AObject) {
  if (FSorted) Error(SSortedListError, 0);
  // An index equal to the count is allowed and appends.
  if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
  InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int Index, const std::wstring& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  TObject* object = FList[static_cast<size_t>(Index)].FObject;
  FList.erase(FList.begin() + Index);
  // The object is freed after its item has left the list and before Changed, so an OnChange
  // handler no longer meets it.
  if (FOwnsObject) delete object;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TObject*> owned;
  if (FOwnsObject)
    for (auto& item : FList)
      if (item.FObject != nullptr) owned.push_back(item.FObject);
  FList.clear();
  // Clearing a vector keeps its capacity; this asks for the memory to be given back.
  FList.shrink_to_fit();
  for (TObject* object : owned) delete object;
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  // Whole items are swapped, string and object together. The base version goes through PutObject,
  // which would free the objects of an owning list.
  ExchangeItems(Index1, Index2);
  Changed();
}

void TStringList::ExchangeItems(int Index1, int Index2) {
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  // Checked before anything changes, so a refused move loses nothing.
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  const auto first = FList.begin();
  // Rotating shifts the items between the two places by one and keeps objects attached without
  // freeing them. In a, b, c, d moving 0 to 2 gives b, c, a, d, and moving 3 to 1 gives a, d, b,
  // c.
  if (CurIndex < NewIndex)
    std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
  else
    std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
  Changed();
}

int TStringList::IndexOf(const std::wstring& S) const {
  // The binary search is valid only in sorted order; otherwise every item may have to be compared.
  if (!FSorted) return TStrings::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

bool TStringList::Find(const std::wstring& S, int& Index) const {
  // With dupAccept the search goes on to the left after a match: for b in a, b, b, b, c it meets
  // index 2 first and ends at 1. The other settings stop at the first match met.
  return FindSorted(GetCount(), FDuplicates == dupAccept,
                    [&](int i) { return CompareStrings(FList[static_cast<size_t>(i)].FString, S); }, Index);
}

void TStringList::Sort() {
  CustomSort([](TStringList* List, int Index1, int Index2) {
    return List->CompareStrings(List->FList[static_cast<size_t>(Index1)].FString,
                                List->FList[static_cast<size_t>(Index2)].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (!FSorted) SortItems(Compare);
}

void TStringList::SortItems(const TStringListSortCompare& Compare) {
  // With fewer than two items there is nothing to order, and no notification is sent.
  if (GetCount() < 2) return;
  Changing();
  // The comparison sees the list unchanged until the order is known; a stable sort of the
  // indexes keeps equal items in their order.
  std::vector<int> order(FList.size());
  // Each entry names the old index of the item for that place: c, a, b ends with the order 1, 2,
  // 0. Compare must be a consistent ordering, as std::stable_sort requires.
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  // Moving empties the old items, so this may start only when the last comparison is done.
  for (int i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
  FList = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorting has to come before the flag is set, because CustomSort does nothing on a sorted list.
  // Duplicates already present stay, whatever FDuplicates says.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // The flag is lowered for a moment because Sort would otherwise skip the list, leaving it in
    // the order of the old comparison, where Find could miss items.
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (FUpdateCount == 0 && FOnChanging) FOnChanging(this);
}

// A bracket reports one OnChanging and one OnChange even when nothing was modified inside it.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(const std::wstring& S1, const std::wstring& S2) const {
  // Sort, Find, IndexOf and IndexOfName all compare through here, so one flag switches them
  // together.
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}
