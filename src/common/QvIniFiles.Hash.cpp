// TStringHash and THashedStringList: the hash tables behind the keyword groups, the editor's
// highlight lists and the sections of TQvMemIniFile.
#include <cstring>

#include "common/QvIniFiles.h"
#include "platform/Win.h"

namespace {

// Only A to Z change, independent of the system's locale. The stored keys and the probes have to
// be folded by this same rule to meet in one bucket.
inline wchar_t LowerAZ(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

std::wstring LowerAZ(const std::wstring& S) {
  std::wstring out = S;
  for (wchar_t& c : out) c = LowerAZ(c);
  return out;
}

wchar_t SystemUpper(wchar_t c) {
  CharUpperBuffW(&c, 1);
  return c;
}

wchar_t SystemLower(wchar_t c) {
  CharLowerBuffW(&c, 1);
  return c;
}

bool KeyEquals(const std::wstring& Key, const wchar_t* P, int Len) {
  // Lengths are compared first, so memcmp stays inside both texts.
  return Key.size() == static_cast<size_t>(Len) &&
         (Len == 0 || std::memcmp(Key.data(), P, static_cast<size_t>(Len) * sizeof(wchar_t)) == 0);
}

// The probe matches the key unit by unit; without case a probe unit may also be the key unit in
// the system's upper or lower case.
bool KeyMatches(const std::wstring& Key, const wchar_t* P, int Len, bool bCase) {
  if (Key.size() != static_cast<size_t>(Len)) return false;
  for (int i = 0; i < Len; ++i) {
    const wchar_t k = Key[static_cast<size_t>(i)];
    const wchar_t p = P[i];
    if (p == k) continue;
    if (bCase) return false;
    if (p != SystemUpper(k) && p != SystemLower(k)) return false;
  }
  return true;
}

}  // namespace

// ---- TStringHash --------------------------------------------------------------------------------

TStringHash::TStringHash(uint32_t Size) : Buckets(Size == 0 ? 1 : Size) {}

TStringHash::~TStringHash() { Clear(); }

uint32_t TStringHash::HashOf(const wchar_t* Key, int Len, bool bLowerAZ) const {
  uint32_t h = 0;
  for (int i = 0; i < Len; ++i) {
    const wchar_t c = bLowerAZ ? LowerAZ(Key[i]) : Key[i];
    // Rotating by two bits makes the order of characters count. "ab" gives 0x61, then 0x184 ^ 0x62
    // = 0x1E6, which is bucket 230 of 256.
    h = ((h << 2) | (h >> 30)) ^ static_cast<uint16_t>(c);
  }
  return h;
}

uint32_t TStringHash::BucketOf(const wchar_t* Key, int Len, bool bLowerAZ) const {
  // The constructor turns a size of 0 into 1, so the remainder is always defined.
  return HashOf(Key, Len, bLowerAZ) % static_cast<uint32_t>(Buckets.size());
}

void TStringHash::Add(const std::wstring& Key, int Value) {
  auto& head = Buckets[BucketOf(Key.data(), static_cast<int>(Key.size()), false)];
  auto item = std::make_unique<THashItem>();
  item->Key = Key;
  item->Value = Value;
  // The old chain moves into the new item before the item becomes the head; the other way round
  // the chain would be lost. Duplicates are not checked: the newest entry stands first and hides
  // older ones.
  item->Next = std::move(head);
  head = std::move(item);
}

void TStringHash::Clear() {
  // Unlinked one by one: a long chain freed through its owners would recurse once per entry.
  for (auto& head : Buckets) {
    while (head) head = std::move(head->Next);
  }
}

void TStringHash::Remove(const std::wstring& Key) {
  // link points at the owning pointer itself, so the first item and a later one are unlinked the
  // same way. Only the newest match goes, and an older duplicate becomes visible again.
  std::unique_ptr<THashItem>* link = &Buckets[BucketOf(Key.data(), static_cast<int>(Key.size()), false)];
  while (*link) {
    if ((*link)->Key == Key) {
      *link = std::move((*link)->Next);
      return;
    }
    link = &(*link)->Next;
  }
}

// Changes the newest match only and adds nothing when the key is absent.
bool TStringHash::Modify(const std::wstring& Key, int Value) {
  for (PHashItem p = Buckets[BucketOf(Key.data(), static_cast<int>(Key.size()), false)].get(); p;
       p = p->Next.get()) {
    if (p->Key == Key) {
      p->Value = Value;
      return true;
    }
  }
  return false;
}

int TStringHash::ValueOf(const std::wstring& Key) const {
  const int len = static_cast<int>(Key.size());
  for (PHashItem p = Buckets[BucketOf(Key.data(), len, false)].get(); p; p = p->Next.get())
    if (KeyEquals(p->Key, Key.data(), len)) return p->Value;
  // A stored value of -1 cannot be told from a missing key.
  return -1;
}

int TStringHash::PValueOf(const wchar_t* PKey, int len, bool bCase) const {
  if (PKey == nullptr || len < 0) return -1;
  // Without case the probe is hashed in lower A to Z, but Add hashes keys as given. Keys meant for
  // such lookups must therefore be added already folded, as UpdateValueHash does.
  for (PHashItem p = Buckets[BucketOf(PKey, len, !bCase)].get(); p; p = p->Next.get())
    if (KeyMatches(p->Key, PKey, len, bCase)) return p->Value;
  return -1;
}

// ---- THashedStringList ----------------------------------------------------------------------------

THashedStringList::~THashedStringList() = default;

void THashedStringList::Changed() {
  // Only the flags are dropped; the next lookup rebuilds the table, so a series of changes costs
  // one rebuild. They are cleared before the inherited call, so a lookup made during it no longer
  // sees old indexes.
  FValueHashValid = false;
  FNameHashValid = false;
  TStringList::Changed();
}

void THashedStringList::UpdateValueHash() const {
  const bool caseSensitive = GetCaseSensitive();
  // The case setting used for the build is compared too, since keys folded for one setting do not
  // fit the other. Callers hold FHashLock.
  if (FValueHashValid && FValueHashCase == caseSensitive) return;
  if (FValueHash)
    FValueHash->Clear();
  else
    FValueHash = std::make_unique<TStringHash>(256);
  // The index is the stored value. Later lines hide equal earlier ones, so a text at 0 and 3 is
  // found at 3.
  for (int i = 0; i < GetCount(); ++i) FValueHash->Add(caseSensitive ? Get(i) : LowerAZ(Get(i)), i);
  FValueHashValid = true;
  FValueHashCase = caseSensitive;
}

void THashedStringList::UpdateNameHash() const {
  const bool caseSensitive = GetCaseSensitive();
  if (FNameHashValid && FNameHashCase == caseSensitive) return;
  if (FNameHash)
    FNameHash->Clear();
  else
    FNameHash = std::make_unique<TStringHash>(256);
  const wchar_t separator = GetNameValueSeparator();
  for (int i = 0; i < GetCount(); ++i) {
    const std::wstring s = Get(i);
    // The name ends at the first separator: "a=b=c" is filed under "a". Lines without a separator
    // have no name and are left out.
    const size_t p = s.find(separator);
    if (p == std::wstring::npos) continue;
    const std::wstring name = s.substr(0, p);
    FNameHash->Add(caseSensitive ? name : LowerAZ(name), i);
  }
  FNameHashValid = true;
  FNameHashCase = caseSensitive;
}

int THashedStringList::IndexOf(const std::wstring& S) const {
  // Even a const lookup may rebuild the table, so the lock covers both the update and the search.
  TCriticalSectionGuard guard(FHashLock);
  UpdateValueHash();
  return FValueHash->ValueOf(GetCaseSensitive() ? S : LowerAZ(S));
}

int THashedStringList::IndexOfName(const std::wstring& Name) const {
  TCriticalSectionGuard guard(FHashLock);
  UpdateNameHash();
  return FNameHash->ValueOf(GetCaseSensitive() ? Name : LowerAZ(Name));
}

int THashedStringList::PIndexOf(const wchar_t* P, int len) const {
  TCriticalSectionGuard guard(FHashLock);
  UpdateValueHash();
  // The raw pointer goes straight to the table, which does the folding itself, so no string is
  // built. P needs no closing NUL because len bounds it.
  return FValueHash->PValueOf(P, len, GetCaseSensitive());
}
