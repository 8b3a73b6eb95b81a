// The line store's rows: construction, adding, inserting and deleting rows, changing their
// text, the attributes, the visible count, and the readers of the background thread.
#include <algorithm>

#include "memo/QvMemoStrings.h"
#include "platform/Exception.h"

namespace {
const wchar_t* const kIndexError = L"List index out of bounds (%d)";
const wchar_t* const kSortedError = L"Operation not allowed on sorted list";
const wchar_t* const kDuplicateError = L"String list does not allow duplicates";
}  // namespace

// =================================================================================================
// Construction

TQvMemoStrings::TQvMemoStrings(TMemoStringsHost* memo) : FMemo(memo) {
  FWST.assign(18000, L'\0');
  FCodePage = GetACP();
  SetCapacity(64);
}

TQvMemoStrings::~TQvMemoStrings() {
  // The handlers are detached first so that tearing down the rows cannot call back into them.
  SetOnChange(nullptr);
  SetOnChanging(nullptr);
  FVisibleCount = 0;
  // The list's destructor frees every row; nobody may read them meanwhile.
  TMonitorGuard guard(FLock);
  RawDelete(0, static_cast<int>(FCount));
}

// The calls nest: each true needs its own false, and a surplus false leaves the counter at zero.
void TQvMemoStrings::SetUpdateState(bool Updating) {
  if (Updating)
    ++FLockCount;
  else if (FLockCount > 0)
    --FLockCount;
}

// =================================================================================================
// Primitives

void TQvMemoStrings::RawInsert(int Index, std::wstring S, std::unique_ptr<TAttribute> A) {
  // The caller holds FLock and passes an Index from 0 to FCount. A row is never stored without an
  // attribute, which lets other methods use Attr without a null test.
  if (!A) A = CreateAttribute();
  if (FCount == FCapacity) Grow();
  // Taken after Grow, because growing may move the storage and leave an older iterator dangling.
  auto first = FList.begin() + Index;
  // The two ranges overlap, so the rows are shifted from the last one down; a forward move would
  // overwrite rows not yet moved.
  std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + 1);
  first->FString = std::move(S);
  // The list slot owns the attribute from here on, and RawDelete frees it.
  first->FObject = A.release();
  ++FCount;
  ++FVisibleCount;
}

// Removes n rows in one shift and frees their attributes. The caller holds FLock and has checked
// that the whole range exists.
void TQvMemoStrings::RawDelete(int Index, int n) {
  if (n <= 0) return;
  std::vector<TObject*> freed;
  freed.reserve(static_cast<size_t>(n));
  for (int i = Index; i < Index + n; ++i) {
    TAttribute* a = Attr(i);
    // A hidden row was not part of the visible count, so removing it leaves the count alone.
    if (!a || !a->GetHidden()) --FVisibleCount;
    freed.push_back(a);
  }
  auto first = FList.begin() + Index;
  std::move(first + n, FList.begin() + FCount, first);
  // The slots left over at the end may still hold pointers that have moved down. They are emptied
  // so that no attribute appears to have two owners.
  for (auto it = FList.begin() + (FCount - n); it != FList.begin() + FCount; ++it) *it = TWideStringItem{};
  FCount -= n;
  // Freed last, when no slot refers to these attributes any more.
  for (TObject* o : freed) delete o;
}

// Without a memo there is no tab size to convert with, so tabs stay.
bool TQvMemoStrings::WantTabConversion() const { return FMemo && !FMemo->GetPreserveTab(); }

std::wstring TQvMemoStrings::ConvertTabs(const std::wstring& S) const {
  if (!WantTabConversion() || S.find(L'\t') == std::wstring::npos) return S;
  bool changed = false;
  return TQvUniUtils::WConvertTabToSpace(S, FMemo->GetTabSize(), changed);
}

// A negative count means unknown and triggers a recount, by the memo if there is one and otherwise
// over the Hidden flags. Zero or more is taken as it is.
void TQvMemoStrings::CheckVisibleCount() {
  if (FVisibleCount >= 0) return;
  if (FMemo) {
    FVisibleCount = FMemo->GetVisibleLines(0, static_cast<int>(FCount));
  } else {
    int n = 0;
    for (std::ptrdiff_t i = 0; i < FCount; ++i)
      if (!Attr(i)->GetHidden()) ++n;
    FVisibleCount = n;
  }
}

// =================================================================================================
// Adding and inserting

void TQvMemoStrings::InsertItem(int Index, const std::wstring& S) {
  // The text goes in as given; tab conversion is left to Add and DoInsert.
  Changing();
  {
    TMonitorGuard guard(FLock);
    RawInsert(Index, S, nullptr);
  }
  Changed();
}

// Appends a row, or places it by order in a sorted list, and returns its index. Without a memo the
// base list does the work.
int TQvMemoStrings::Add(const std::wstring& S) {
  if (!FMemo) return TElWideStringList::Add(S);
  std::wstring text = (FMemo->GetBinaryMode() || FMemo->GetPreserveTab()) ? S : ConvertTabs(S);
  int index = static_cast<int>(FCount);
  // Find also sets index to the place for the text. With dupIgnore that is the existing row, which
  // is returned without any event; duplicates that are allowed go in at that place.
  if (FSorted && Find(S, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) Error(kDuplicateError, 0);
  }
  // The handlers run outside the lock: an OnChange handler may well read rows itself, and the
  // background thread must not wait for it.
  Changing();
  {
    TMonitorGuard guard(FLock);
    RawInsert(index, std::move(text), nullptr);
  }
  Changed();
  return index;
}

// An Index equal to FCount appends. Anything outside the range is ignored without an error.
void TQvMemoStrings::Insert(int Index, const std::wstring& S) {
  if (Index < 0 || Index > FCount) return;
  InsertItem(Index, S);
}

// Appends even to a sorted list, with the text unconverted, and takes over A. A null A gets a
// default attribute from RawInsert.
int TQvMemoStrings::AddLine(const std::wstring& s, std::unique_ptr<TAttribute> A) {
  Changing();
  int index;
  {
    TMonitorGuard guard(FLock);
    if (FCount >= FCapacity - 1) Grow();
    // Read after Changing and under the lock, so rows that a handler has just added are counted.
    index = static_cast<int>(FCount);
    RawInsert(index, s, std::move(A));
  }
  Changed();
  return index;
}

// Appends without events, sorting or tab conversion.
int TQvMemoStrings::DoAdd(const std::wstring& S) {
  TMonitorGuard guard(FLock);
  const int index = static_cast<int>(FCount);
  RawInsert(index, S, nullptr);
  return index;
}

// Raises no events, and brings an Index outside the list to the nearest end where Insert would
// ignore it.
void TQvMemoStrings::DoInsert(int Index, const std::wstring& S) {
  std::wstring text = ConvertTabs(S);
  TMonitorGuard guard(FLock);
  RawInsert(std::clamp(Index, 0, static_cast<int>(FCount)), std::move(text), nullptr);
}

void TQvMemoStrings::InsertSilent(int Index, const std::wstring& S) { DoInsert(Index, S); }

void TQvMemoStrings::PrepareLines(int Index, int nCount) {
  // One of the nCount rows is taken to exist already, so nCount 4 opens three empty rows at Index,
  // and 1 or less opens none.
  const int n = nCount - 1;
  if (n <= 0) return;
  Index = std::clamp(Index, 0, static_cast<int>(FCount));
  // The attributes are created before the lock is taken. This keeps the locked part short and
  // leaves the list unchanged if an allocation fails.
  std::vector<std::unique_ptr<TAttribute>> attrs;
  attrs.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) attrs.push_back(CreateAttribute());
  TMonitorGuard guard(FLock);
  // Has to come before first is taken, since it may move the storage. The 64 spare slots save
  // growing again for the next few rows.
  if (FCount + nCount >= FCapacity) SetCapacity(static_cast<int>(FCount + nCount + 64));
  auto first = FList.begin() + Index;
  std::move_backward(first, FList.begin() + FCount, FList.begin() + FCount + n);
  for (int i = 0; i < n; ++i) {
    // The opened slots may still show the pointers of rows that moved down. They are overwritten
    // and not deleted, because those rows own them now.
    first[i].FString.clear();
    first[i].FObject = attrs[static_cast<size_t>(i)].release();
  }
  FCount += n;
  FVisibleCount += n;
}

void TQvMemoStrings::AddStrings(const TElWideStrings& Strings) {
  WithinUpdate([&] {
    const int n = Strings.GetCount();  // fixed first: the store may add itself
    for (int i = 0; i < n; ++i) {
      const std::wstring s = Strings.Get(i);
      const auto* source = dynamic_cast<const TTextAttribute*>(Strings.GetObject(i));
      // A source row without a text attribute yields a default one.
      std::unique_ptr<TAttribute> copy = CopyAttribute(source);
      // An ignored duplicate returns a valid index too, so only the unchanged count tells that no
      // row was added. Without this test the existing row would lose its attribute.
      const std::ptrdiff_t before = FCount;
      const int index = Add(s);
      if (FCount == before) continue;  // a duplicate the sorted list ignored
      TMonitorGuard guard(FLock);
      TObject*& slot = FList[static_cast<size_t>(index)].FObject;
      // The new row counted as visible; its copied Hidden flag decides now.
      if (copy->GetHidden()) --FVisibleCount;
      // Replaces the default attribute that the new row received when it was added.
      delete slot;
      slot = copy.release();
    }
  });
}

// Takes ownership of AObject. An attribute replaces the row's own one, which is freed.
void TQvMemoStrings::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  auto* attr = dynamic_cast<TAttribute*>(AObject);
  if (!attr) {
    // Every row keeps an attribute; anything else handed over is not ours to keep.
    delete AObject;
    return;
  }
  Changing();
  {
    TMonitorGuard guard(FLock);
    TObject*& slot = FList[static_cast<size_t>(Index)].FObject;
    // Handing back the attribute that the row already has must not free it.
    if (slot != attr) {
      // Read before the delete, since the old attribute is gone afterwards. A hidden row that gets
      // a visible attribute changes the count by 1 - 0 = +1.
      const bool wasHidden = Attr(Index)->GetHidden();
      delete slot;
      slot = attr;
      FVisibleCount += (wasHidden ? 1 : 0) - (attr->GetHidden() ? 1 : 0);
    }
  }
  Changed();
}

void TQvMemoStrings::Assign(const TElWideStrings& Source) {
  // Clear below would empty the source if it were this very list.
  if (&Source == this) return;
  if (!FMemo) {
    TElWideStringList::Assign(Source);
    FVisibleCount = static_cast<int>(FCount);
    return;
  }
  // The rows are complete before the memo is told of the change, because the node check and the
  // style pass that follow work on the new rows.
  Clear();
  AddStrings(Source);
  FMemo->SetLetRefresh(true);
  FMemo->LinesChanged(false, false, true);
  FMemo->SetUpdating(true);
  // With regions and nodes both on, the nodes are checked from row 0; otherwise the styles are
  // brought up to the last row.
  if (FMemo->GetRegionNodes() && FMemo->GetAllowNodes())
    FMemo->CheckForNodes(0);
  else
    FMemo->GetUpStyle(static_cast<int>(FCount) - 1, false);
  FMemo->SetUpdating(false);
  FMemo->Refresh();
  FVisibleCount = static_cast<int>(FCount);
}

// =================================================================================================
// Deleting

void TQvMemoStrings::DoDelete(int Index) {
  // Raises no events; DeleteNotify wraps this method to add them.
  if (!InRange(Index)) return;
  {
    TMonitorGuard guard(FLock);
    RawDelete(Index, 1);
  }
  // Runs after the guard has ended, as it may call the memo.
  CheckVisibleCount();
}

void TQvMemoStrings::DeleteNotify(int Index) {
  if (!InRange(Index)) return;
  Changing();
  DoDelete(Index);
  Changed();
}

// With a memo the caret is set to the row during the deletion and put back afterwards, and no
// change events are raised. Without one this is DeleteNotify.
void TQvMemoStrings::Delete(int Index) {
  if (!InRange(Index)) return;
  if (!FMemo) {
    DeleteNotify(Index);
    return;
  }
  const int curX = FMemo->GetCurX();
  const int curY = FMemo->GetCurY();
  // Read before the deletion, because the last row's removal leaves no column to return to and X
  // then becomes 0.
  const bool single = FCount == 1;
  FMemo->SetCurY(Index);
  DoDelete(Index);
  FMemo->SetCurX(single ? 0 : curX);
  // A row removed above the caret pulls it up by one: with the caret on row 10, deleting row 4
  // puts it on 9, while deleting row 10 leaves it on 10.
  FMemo->SetCurY(Index < curY ? curY - 1 : curY);
}

void TQvMemoStrings::DeleteSilent(int Index, bool IncludeWrapped) {
  if (!InRange(Index)) return;
  DoDelete(Index);
  // Each deletion moves the next row up to Index, so the same index is tested until a row that is
  // not wrapped arrives there.
  if (IncludeWrapped)
    while (InRange(Index) && Attr(Index)->GetWrapped()) DoDelete(Index);
}

void TQvMemoStrings::DeleteLinesSilent(int startLine, int endLine, bool IncludeWrapped) {
  {
    TMonitorGuard guard(FLock);
    // Both ends are inclusive, and a range that does not fit entirely is refused as a whole. With
    // IncludeWrapped, rows 3 to 5 followed by wrapped rows 6 and 7 make 7 - 3 + 1 = 5 deleted
    // rows.
    if (startLine < 0 || endLine > FCount - 1 || startLine > endLine) return;
    if (IncludeWrapped)
      while (endLine + 1 < FCount && Attr(endLine + 1)->GetWrapped()) ++endLine;
    RawDelete(startLine, endLine - startLine + 1);
  }
  CheckVisibleCount();
}

// Frees all rows without raising events.
void TQvMemoStrings::Clear() {
  TMonitorGuard guard(FLock);
  RawDelete(0, static_cast<int>(FCount));
  SetCapacity(0);  // releases the storage
  SetCapacity(16);
  // Set outright, since RawDelete only subtracts and would carry on from a count that was unknown.
  FVisibleCount = 0;
}

void TQvMemoStrings::ClearQuick() {
  Clear();
  FIllegalControlCodes = false;
}

// Empties the row but keeps it in the list with a fresh attribute. The old attribute goes to the
// caller, or is freed with a null result when bFreeObject is set; an index out of range also gives
// null.
std::unique_ptr<TAttribute> TQvMemoStrings::ClearLine(int index, bool bFreeObject) {
  if (!InRange(index)) return nullptr;
  std::unique_ptr<TAttribute> fresh = CreateAttribute();
  std::unique_ptr<TAttribute> old;
  {
    TMonitorGuard guard(FLock);
    TWideStringItem& item = FList[static_cast<size_t>(index)];
    item.FString.clear();
    old.reset(static_cast<TAttribute*>(item.FObject));
    if (old && old->GetHidden()) ++FVisibleCount;  // the fresh attribute is visible
    item.FObject = fresh.release();
  }
  // The old attribute is freed outside the lock, when the row no longer refers to it.
  if (bFreeObject) old.reset();
  return old;
}

// =================================================================================================
// Changing a row's text

void TQvMemoStrings::Put(int Index, const std::wstring& S) {
  // A sorted list refuses the change, as new text could break its order. The text is stored with
  // its tabs, whereas SetLineString converts them first.
  if (FSorted) Error(kSortedError, 0);
  if (!InRange(Index)) Error(kIndexError, Index);
  TMonitorGuard guard(FLock);
  FList[static_cast<size_t>(Index)].FString = S;
}

void TQvMemoStrings::SetLineString(int Index, const std::wstring& S) {
  if (!FMemo) {
    TElWideStringList::Put(Index, S);
    return;
  }
  if (FSorted) Error(kSortedError, 0);
  if (!InRange(Index)) Error(kIndexError, Index);
  // Converted before the lock is taken, so that the lock covers only the exchange of the text.
  std::wstring text = ConvertTabs(S);
  TMonitorGuard guard(FLock);
  FList[static_cast<size_t>(Index)].FString = std::move(text);
}

// Stores the text unconverted and without the sorted check of Put; a row out of range is ignored.
void TQvMemoStrings::SetAt(int line, const std::wstring& S) {
  if (!InRange(line)) return;
  TMonitorGuard guard(FLock);
  FList[static_cast<size_t>(line)].FString = S;
}

// index is 1-based: below 1 inserts at the front, past the end appends. "X" at 3 in "abc" goes to
// offset 2 and gives "abXc". The result is the row's new length, or 0 for a row out of range.
int TQvMemoStrings::InsertAt(int line, const std::wstring& S, int index) {
  if (!InRange(line)) return 0;
  TMonitorGuard guard(FLock);
  std::wstring& row = FList[static_cast<size_t>(line)].FString;
  const size_t at = index < 1 ? 0 : std::min(static_cast<size_t>(index - 1), row.size());
  row.insert(at, S);
  return static_cast<int>(row.size());
}

// index is 1-based and erase stops at the row's end: from "abc", index 2 and len 9 leave "a" and
// return 1. An index outside the row changes nothing, and the current length is returned.
int TQvMemoStrings::DeleteAt(int line, int index, int len) {
  if (!InRange(line)) return 0;
  TMonitorGuard guard(FLock);
  std::wstring& row = FList[static_cast<size_t>(line)].FString;
  if (index >= 1 && len > 0 && static_cast<size_t>(index) <= row.size())
    row.erase(static_cast<size_t>(index - 1), static_cast<size_t>(len));
  return static_cast<int>(row.size());
}

// Never lengthens the row; text that does not fit is cut. Writing "XYZ" at 3 over "abcd" replaces
// two characters and gives "abXY".
void TQvMemoStrings::OverWriteAt(int line, const std::wstring& S, int index) {
  if (!InRange(line) || index < 1) return;
  TMonitorGuard guard(FLock);
  std::wstring& row = FList[static_cast<size_t>(line)].FString;
  const size_t at = static_cast<size_t>(index - 1);
  if (at >= row.size()) return;
  const size_t n = std::min(S.size(), row.size() - at);
  row.replace(at, n, S, 0, n);
}

// Appends the source to the destination instead of replacing it. With both indices equal the row's
// text is doubled.
void TQvMemoStrings::CopyLineTo(int sourceline, int destline) {
  if (!InRange(sourceline) || !InRange(destline)) return;
  TMonitorGuard guard(FLock);
  const std::wstring source = FList[static_cast<size_t>(sourceline)].FString;
  FList[static_cast<size_t>(destline)].FString += source;
}

void TQvMemoStrings::SwapLines(int IndexA, int IndexB, bool bTriggerChanged) {
  if (!InRange(IndexA) || !InRange(IndexB)) return;
  // The events enclose the locked swap, so a handler runs without the lock held.
  if (bTriggerChanged) Changing();
  {
    TMonitorGuard guard(FLock);
    ExchangeItems(IndexA, IndexB);
  }
  if (bTriggerChanged) Changed();
}

// =================================================================================================
// Reading rows

std::wstring TQvMemoStrings::Get(int Index) const {
  // Takes no lock; the background thread reads through GetLineStringFromThread.
  if (!InRange(Index)) return std::wstring();
  return FList[static_cast<size_t>(Index)].FString;
}

int TQvMemoStrings::GetLineLength(int Index) const {
  return InRange(Index) ? static_cast<int>(FList[static_cast<size_t>(Index)].FString.size()) : 0;
}

// In range the result refers to the row's own attribute, so setting a flag through it changes the
// row. Out of range it holds a default attribute of its own, which spares callers a null test, and
// changes made to it are lost.
TAttributeRef TQvMemoStrings::GetLineAttribute(int Index) const {
  if (InRange(Index)) return TAttributeRef(Attr(Index));
  return TAttributeRef(CreateAttribute());
}

// Gives a separate copy that the caller owns, so changes to it do not reach the row.
std::unique_ptr<TAttribute> TQvMemoStrings::GetLineAttributeObject(int Index) const {
  if (InRange(Index)) return CopyAttribute(Attr(Index));
  return CreateAttribute();
}

// Null when out of range. The pointer must not be kept across an insertion or deletion, which can
// move the rows.
TWideStringItem* TQvMemoStrings::GetPointerToListItem(int index) {
  return InRange(index) ? &FList[static_cast<size_t>(index)] : nullptr;
}

const TWideStringItem* TQvMemoStrings::GetPointerToListItem(int index) const {
  return InRange(index) ? &FList[static_cast<size_t>(index)] : nullptr;
}

bool TQvMemoStrings::GetHiddenLine(int index) const { return InRange(index) && Attr(index)->GetHidden(); }

bool TQvMemoStrings::IsLineWrapped(int Index) const { return InRange(Index) && Attr(Index)->GetWrapped(); }

void TQvMemoStrings::SetHiddenLine(int index, bool value) {
  if (!InRange(index)) return;
  TAttribute* a = Attr(index);
  // Without this test, hiding a hidden row again would lower the visible count twice.
  if (a->GetHidden() == value) return;
  a->SetValue(2, value);
  FVisibleCount += value ? -1 : 1;
}

// Replaces whatever aSpellList held, also for a row out of range, where it ends up empty.
int TQvMemoStrings::GetSpellList(int Index, std::vector<TSpellRec>& aSpellList) const {
  if (!InRange(Index)) {
    aSpellList.clear();
    return 0;
  }
  const auto& list = Attr(Index)->SpellList;
  aSpellList.assign(list.begin(), list.end());
  return static_cast<int>(aSpellList.size());
}

void TQvMemoStrings::ClearSSA() {
  TMonitorGuard guard(FLock);
  for (std::ptrdiff_t i = 0; i < FCount; ++i) Attr(i)->SpellList.clear();
}

// =================================================================================================
// Attributes

void TQvMemoStrings::ResetAttribute(TTextAttribute& A) const {
  // The flag words are zeroed before the line-break flags are set below, so that those survive the
  // reset.
  A.SetBooleanArray(0);
  A.SetBooleanArray2(0);
  A.ChangeLastSavedAt = -100;
  A.ChangeHistory = 0;
  A.Bookmark = -1;
  A.FindId = 0;
  A.FindWrapPos = 0;
  A.FindWrapLen = 0;
  A.UndoNr = -1;
  A.SpellList.clear();
  // A new row takes its line break from the text type: LF for the Unix kinds, CR for the Mac
  // kinds, both for the rest.
  switch (FSysTextType) {
    case sttUnix:
    case sttMixedUnix:
      A.SetLinefeedLF(true);
      break;
    case sttMac:
    case sttMixedMac:
      A.SetLinefeedCR(true);
      break;
    default:
      A.SetLinefeedCR(true);
      A.SetLinefeedLF(true);
      break;
  }
  // The node, region and brace fields exist only in TAttribute, so a plain TTextAttribute is
  // finished here.
  if (auto* a = dynamic_cast<TAttribute*>(&A)) {
    a->NodeLevel = -1;
    a->Rgn_Level = -1;
    a->TempNodeLevel = -1;
    a->TempRgn_Level = -1;
    a->ceListItem = ceNone;
    a->ceTempListItem = ceNone;
    a->TagId = 0;
    a->Braces1.clear();
    a->Braces2.clear();
    a->Braces3.clear();
    a->NodeTopIdNrList.clear();
    a->TempNodeTopIdNrList.clear();
  }
}

std::unique_ptr<TAttribute> TQvMemoStrings::CreateAttribute() const {
  auto a = std::make_unique<TAttribute>();
  ResetAttribute(*a);
  return a;
}

// Builds a separate attribute in two steps: the TAttribute fields, or defaults when the source is
// null or a plain TTextAttribute, and then the common fields. The cached Style is not among the
// copied fields.
std::unique_ptr<TAttribute> TQvMemoStrings::CopyAttribute(const TTextAttribute* aValue) const {
  auto a = std::make_unique<TAttribute>();
  if (const auto* src = dynamic_cast<const TAttribute*>(aValue)) {
    a->NodeTopIdNr = src->NodeTopIdNr;
    a->TempNodeTopIdNr = src->TempNodeTopIdNr;
    a->NodeLevel = src->NodeLevel;
    a->TempNodeLevel = src->TempNodeLevel;
    a->Rgn_Level = src->Rgn_Level;
    a->TempRgn_Level = src->TempRgn_Level;
    a->Braces1 = src->Braces1;
    a->Braces2 = src->Braces2;
    a->Braces3 = src->Braces3;
    a->TagId = src->TagId;
    a->ceListItem = src->ceListItem;
    a->ceTempListItem = src->ceTempListItem;
    a->NodeTopIdNrList = src->NodeTopIdNrList;
    a->TempNodeTopIdNrList = src->TempNodeTopIdNrList;
  } else {
    ResetAttribute(*a);
  }
  // Comes last so that the source's values replace the defaults. Both flag words are taken whole,
  // including the line break, which SetLineAttribute leaves to the row.
  if (aValue) {
    a->Enabled = aValue->Enabled;
    a->TextDiffKind = aValue->TextDiffKind;
    a->SetBooleanArray(aValue->GetBooleanArray());
    a->SetBooleanArray2(aValue->GetBooleanArray2());
    a->Bookmark = aValue->Bookmark;
    a->FindId = aValue->FindId;
    a->FindWrapPos = aValue->FindWrapPos;
    a->FindWrapLen = aValue->FindWrapLen;
    a->ChangeLastSavedAt = aValue->ChangeLastSavedAt;
    a->ChangeHistory = aValue->ChangeHistory;
    a->LineNr = aValue->LineNr;
    a->UndoNr = aValue->UndoNr;
    a->SpellList = aValue->SpellList;
  }
  return a;
}

// Writes into the row's existing attribute, so references to it stay valid. Of the second flag
// word only the two low bits are taken over: a row holding 0x000C that is given 0x0005 ends with
// 0x000D.
void TQvMemoStrings::SetLineAttribute(int Index, const TTextAttribute& Value) {
  TMonitorGuard guard(FLock);
  if (!InRange(Index)) return;
  TAttribute* a = Attr(Index);
  a->SetBooleanArray(Value.GetBooleanArray());
  // Bits 0 and 1 of the second word; the row keeps its own line break.
  a->SetBooleanArray2(static_cast<uint16_t>((a->GetBooleanArray2() & ~3u) | (Value.GetBooleanArray2() & 3u)));
  a->Bookmark = Value.Bookmark;
  a->FindId = Value.FindId;
  a->FindWrapPos = Value.FindWrapPos;
  a->FindWrapLen = Value.FindWrapLen;
  a->ChangeLastSavedAt = Value.ChangeLastSavedAt;
  a->ChangeHistory = Value.ChangeHistory;
  a->LineNr = Value.LineNr;
  a->SelNodeTopIdNr = Value.SelNodeTopIdNr;
  a->UndoNr = Value.UndoNr;
  a->SpellList = Value.SpellList;
  // A plain TTextAttribute has none of these fields, and the row then keeps its own.
  if (const auto* src = dynamic_cast<const TAttribute*>(&Value)) {
    if (src == a) return;
    a->TagId = src->TagId;
    a->NodeTopIdNr = src->NodeTopIdNr;
    a->TempNodeTopIdNr = src->TempNodeTopIdNr;
    a->NodeLevel = src->NodeLevel;
    a->TempNodeLevel = src->TempNodeLevel;
    a->Rgn_Level = src->Rgn_Level;
    a->TempRgn_Level = src->TempRgn_Level;
    a->ceListItem = src->ceListItem;
    a->ceTempListItem = src->ceTempListItem;
    a->Braces1 = src->Braces1;
    a->Braces2 = src->Braces2;
    a->Braces3 = src->Braces3;
    a->NodeTopIdNrList = src->NodeTopIdNrList;
    a->TempNodeTopIdNrList = src->TempNodeTopIdNrList;
  }
}

void TQvMemoStrings::SetLineStyle(int Index, const TStyle& Value) {
  TMonitorGuard guard(FLock);
  // Checked under the lock, so the row cannot be removed by a locked deletion between the test and
  // the assignment.
  if (!InRange(Index)) return;
  TStyle copy = Value;  // a deep copy: nothing inside is shared with the caller
  Attr(Index)->Style = std::move(copy);
}

// =================================================================================================
// Readers of the background thread

std::wstring TQvMemoStrings::GetLineStringFromThread(int index) const {
  // The text is copied while the lock is held, so the caller can go on using it after the row
  // changes.
  TMonitorGuard guard(FLock);
  if (!InRange(index)) return std::wstring();
  return FList[static_cast<size_t>(index)].FString;
}

TAttributeRef TQvMemoStrings::GetLineAttributeFromThread(int Index) const {
  // The guard covers the lookup; in range, the result still refers to the row's own attribute.
  TMonitorGuard guard(FLock);
  return GetLineAttribute(Index);
}

std::wstring TQvMemoStrings::GetUnwrappedLineFromThread(int index, int& nLines) const {
  // Held for the whole call, so a locked insertion or deletion cannot come between the rows being
  // joined.
  TMonitorGuard guard(FLock);
  return GetUnwrappedLine(index, nLines);
}
