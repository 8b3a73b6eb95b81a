// The line store's rows: construction, adding, inserting and deleting rows, changing their
// text, the attributes, the visible count, and the readers of the background thread.
#include <algorithm>
#include <array>
#include <numeric>
#include <ranges>

#include "memo/store/QvMemoStrings.h"
#include "platform/Exception.h"

namespace {
// Holds the rows in FRows, each as a text and a slot word that is either a pointer to the row's
// own TAttribute or a few flag bits standing for a plain one. Attr reads a row's attribute without
// making one, and AttrW makes it when it is to be written. Rows are inserted and deleted through
// RawInsert, RawInsertSlot and RawDelete under FLock, which keep FVisibleCount and the change
// notes in step; the background thread reads those notes with ChangedSince. Where Changing and
// Changed are called, they frame the locked part and stay outside it.
const wchar_t* const kIndexError = L"List index out of bounds (%d)";
const wchar_t* const kSortedError = L"Operation not allowed on sorted list";
const wchar_t* const kDuplicateError = L"String list does not allow duplicates";
}  // namespace

// =================================================================================================
// Construction

TQvMemoStrings::TQvMemoStrings(TMemoStringsHost* memo) : FMemo(memo) {
  // Working space that GetVisualBuffer passes along when it expands tabs.
  FWST.assign(18000, L'\0');
  FCodePage = GetACP();
}

TQvMemoStrings::~TQvMemoStrings() {
  // The handlers go first, so that nothing calls them while the store is being taken down.
  SetOnChange(nullptr);
  SetOnChanging(nullptr);
  FVisibleCount = 0;
  // The list's destructor frees every row; nobody may read them meanwhile.
  TMonitorGuard guard(FLock);
  FRows.Clear();
}

// Updates may nest, so they are counted. An end without a beginning is ignored and the count never
// drops below zero.
void TQvMemoStrings::SetUpdateState(bool Updating) {
  if (Updating)
    ++FLockCount;
  else if (FLockCount > 0)
    --FLockCount;
}

// =================================================================================================
// Primitives

uintptr_t TQvMemoStrings::NewRowSlot(bool bWrapped) const {
  uintptr_t flags = bWrapped ? TRowBlocks::kWrapped : 0;
  switch (FSysTextType) {
    case sttUnix:
    case sttMixedUnix: return flags | TRowBlocks::kLF;
    case sttMac:
    case sttMixedMac: return flags | TRowBlocks::kCR;
    default: return flags | TRowBlocks::kCR | TRowBlocks::kLF;
  }
}

// Ownership of the attribute passes into the returned word. Whoever takes the word must store it
// or free the attribute, as RawInsert does when the insertion fails. Without an attribute the word
// is the plain flags of a new row.
uintptr_t TQvMemoStrings::SlotOf(std::unique_ptr<TAttribute> A) const {
  return A ? reinterpret_cast<uintptr_t>(A.release()) : NewRowSlot();
}

// Gives A the state the slot word stands for. LineReset has to come first, because it clears the
// flag words and the change fields that the following lines set.
void TQvMemoStrings::SlotReset(TAttribute& A, uintptr_t Slot) {
  LineReset(A, Slot & TRowBlocks::kCR, Slot & TRowBlocks::kLF);
  A.SetWrapped(Slot & TRowBlocks::kWrapped);
  const TRowBlocks::TChangeMark m = TRowBlocks::MarkOf(Slot);
  A.ChangeHistory = m.History;
  A.ChangeLastSavedAt = m.SavedAt;
  A.SetChanged(m.Changed);
  A.SetChangeSaved(m.Saved);
  A.SetSpellCheck(m.Spell);
}

const TAttribute& TQvMemoStrings::DefaultAttribute(uintptr_t Flags) {
  // One shared line-reset attribute per slot word a row may hold without one, made when first
  // read (by either thread: the first one stored stays) and kept for the program's life.
  struct TTable {
    // The masked word is the index, and its largest value is kSlotBits itself, hence one item
    // more.
    std::array<std::atomic<const TAttribute*>, TRowBlocks::kSlotBits + 1> Items{};
    ~TTable() {
      for (auto& a : Items) delete a.load();
    }
  };
  static TTable table;
  std::atomic<const TAttribute*>& entry = table.Items[Flags & TRowBlocks::kSlotBits];
  // The acquire pairs with the exchange below, so a thread that sees the pointer also sees the
  // attribute completely filled in.
  if (const TAttribute* a = entry.load(std::memory_order_acquire)) return *a;
  auto made = std::make_unique<TAttribute>();
  SlotReset(*made, Flags & TRowBlocks::kSlotBits);
  const TAttribute* expected = nullptr;
  // When the other thread was quicker, the exchange puts its attribute into expected, and made
  // frees this one on return. The result is shared by every row with the same word, so it must not
  // be written to.
  if (entry.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return *made.release();
  return *expected;
}

void TQvMemoStrings::ForEachSlotChangeMark(const std::function<void(TRowBlocks::TChangeMark&)>& Fn) {
  TMonitorGuard guard(FLock);
  FRows.MapSlots([&](uintptr_t slot) {
    // Rows with their own attribute and rows without a mark pass unchanged, and Fn does not see
    // them.
    if (TRowBlocks::AttributeOf(slot) || !(slot & TRowBlocks::kMarkBits)) return slot;
    TRowBlocks::TChangeMark m = TRowBlocks::MarkOf(slot);
    Fn(m);
    uintptr_t bits = 0;
    // A mark that does not fit the word leaves this one row as it was and the others go on, unlike
    // EditAllSlotChangeMarks, which changes all rows or none.
    return TRowBlocks::MarkBits(m, bits) ? (slot & TRowBlocks::kFlags) | bits : slot;
  });
}

// For a row without its own attribute this is the shared default. A pointer kept from here no
// longer speaks for the row once AttrW has made one for it, so it should be fetched again after a
// write.
const TAttribute* TQvMemoStrings::Attr(std::ptrdiff_t i) const {
  const uintptr_t slot = FRows.Slot(static_cast<int>(i));
  if (TAttribute* a = TRowBlocks::AttributeOf(slot)) return a;
  return &DefaultAttribute(slot);
}

TAttribute* TQvMemoStrings::AttrW(std::ptrdiff_t i) const {
  const int row = static_cast<int>(i);
  if (TAttribute* a = TRowBlocks::AttributeOf(FRows.Slot(row))) return a;
  TMonitorGuard guard(FLock);
  // Read again under the lock, since the other thread may have made the attribute after the first
  // look; a second one would replace it and leave its pointers stale.
  const uintptr_t slot = FRows.Slot(row);
  if (TAttribute* a = TRowBlocks::AttributeOf(slot)) return a;
  auto a = std::make_unique<TAttribute>();
  SlotReset(*a, slot);
  FRows.SetSlot(row, reinterpret_cast<uintptr_t>(a.get()));
  // Released only after SetSlot has succeeded, so that an exception there still frees the
  // attribute.
  return a.release();
}

// Without an attribute only the bit in the slot word changes, so wrapping a large text does not
// make an attribute for each row. The walk bases are told first, because line numbers are counted
// from the Wrapped flags.
void TQvMemoStrings::SetRowWrapped(int Index, bool bWrapped) {
  NoteWalkBasesChanged(Index);
  const uintptr_t slot = FRows.Slot(Index);
  if (TAttribute* a = TRowBlocks::AttributeOf(slot))
    a->SetWrapped(bWrapped);
  else
    FRows.SetSlot(Index, bWrapped ? slot | TRowBlocks::kWrapped : slot & ~TRowBlocks::kWrapped);
}

void TQvMemoStrings::RawInsertSlot(int Index, const TRowChars& S, uintptr_t Slot) {
  // Must come before the insertion, while RowCount still is the old count. Inserting at 3 in a
  // store of 10 rows notes 3 as the first changed row and 7 rows kept at the end.
  NoteRowsChanged(Index, RowCount() - Index);
  FRows.Insert(Index, S, Slot);
  ShiftWrapMark(Index, 1);
  ++FVisibleCount;
}

void TQvMemoStrings::RawInsert(int Index, std::wstring_view S, std::unique_ptr<TAttribute> A) {
  const uintptr_t slot = SlotOf(std::move(A));
  try {
    RawInsertSlot(Index, S, slot);
  } catch (...) {
    // The slot word owned the attribute, and no row has taken it over. For a word of flags this
    // deletes null, which does nothing.
    delete TRowBlocks::AttributeOf(slot);
    throw;
  }
}

void TQvMemoStrings::RawDelete(int Index, int n) {
  if (n <= 0) return;
  // The rows behind the deleted ones are kept: taking 2 rows at index 3 out of 10 leaves 10 - 3 -
  // 2 = 5.
  NoteRowsChanged(Index, RowCount() - Index - n);
  // The hidden rows have to be told apart before the deletion, as the attributes go with the rows.
  // Hidden rows were not in the count and must not be taken off it.
  FRows.ForEachSlot(Index, n, [&](uintptr_t slot) {
    const TAttribute* a = TRowBlocks::AttributeOf(slot);
    if (!a || !a->GetHidden()) --FVisibleCount;
  });
  FRows.Delete(Index, n);
  ShiftWrapMark(Index, -n);
}

bool TQvMemoStrings::WantTabConversion() const { return FMemo && !FMemo->GetPreserveTab(); }

std::wstring TQvMemoStrings::ConvertTabs(const std::wstring& S) const {
  // Without an editor WantTabConversion is false, so FMemo is set in the lines below.
  if (!WantTabConversion() || S.find(L'\t') == std::wstring::npos) return S;
  bool changed = false;
  return TQvUniUtils::WConvertTabToSpace(S, FMemo->GetTabSize(), changed);
}

void TQvMemoStrings::CheckVisibleCount() {
  // A negative count means that it has to be worked out afresh. The editor is asked when there is
  // one; otherwise each row without an attribute of its own counts as visible.
  if (FVisibleCount >= 0) return;
  if (FMemo) {
    FVisibleCount = FMemo->GetVisibleLines(0, RowCount());
  } else {
    int n = 0;
    FRows.ForEachSlot(0, RowCount(), [&](uintptr_t slot) {
      const TAttribute* a = TRowBlocks::AttributeOf(slot);
      if (!a || !a->GetHidden()) ++n;
    });
    FVisibleCount = n;
  }
}

// =================================================================================================
// Adding and inserting

void TQvMemoStrings::InsertItem(int Index, const std::wstring& S) {
  Changing();
  {
    TMonitorGuard guard(FLock);
    RawInsert(Index, S, nullptr);
  }
  Changed();
}

int TQvMemoStrings::Add(const std::wstring& S) {
  std::wstring text = (!FMemo || FMemo->GetBinaryMode() || FMemo->GetPreserveTab()) ? S : ConvertTabs(S);
  int index = RowCount();
  // Find does two things here: it reports a duplicate and sets index to the place where S belongs.
  // In an unsorted list it is not called, and index stays at the end.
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

// An index outside the store is ignored without an error, and one equal to RowCount appends. The
// text goes in as given, without the tab conversion that Add and DoInsert make.
void TQvMemoStrings::Insert(int Index, const std::wstring& S) {
  if (Index < 0 || Index > RowCount()) return;
  InsertItem(Index, S);
}

int TQvMemoStrings::AddLine(const std::wstring& s, std::unique_ptr<TAttribute> A) {
  Changing();
  int index;
  {
    TMonitorGuard guard(FLock);
    // Read under the lock, so that the returned index is the row that was added.
    index = RowCount();
    RawInsert(index, s, std::move(A));
  }
  Changed();
  return index;
}

int TQvMemoStrings::DoAdd(const std::wstring& S) {
  TMonitorGuard guard(FLock);
  const int index = RowCount();
  RawInsert(index, S, nullptr);
  return index;
}

// Inserts without notifying anyone, pulling an index outside the store to its nearest end. The
// tabs are converted before the lock is taken, which keeps the background thread waiting for less
// time.
void TQvMemoStrings::DoInsert(int Index, const std::wstring& S) {
  std::wstring text = ConvertTabs(S);
  TMonitorGuard guard(FLock);
  RawInsert(std::clamp(Index, 0, RowCount()), text, nullptr);
}

void TQvMemoStrings::InsertSilent(int Index, const std::wstring& S) { DoInsert(Index, S); }

void TQvMemoStrings::PrepareLines(int Index, int nCount) {
  // One row fewer than nCount is made: 5 gives 4 empty rows, while 1 or less gives none.
  const int n = nCount - 1;
  if (n <= 0) return;
  Index = std::clamp(Index, 0, RowCount());
  TMonitorGuard guard(FLock);
  const uintptr_t slot = NewRowSlot();
  for (int i = 0; i < n; ++i) RawInsertSlot(Index + i, std::wstring_view(), slot);
}

void TQvMemoStrings::AddStrings(const TElWideStrings& Strings) {
  WithinUpdate([&] {
    const int n = Strings.GetCount();  // fixed first: the store may add itself
    for (int i = 0; i < n; ++i) {
      const std::wstring s = Strings.Get(i);
      // Another store lends its rows' attributes for reading, without making them.
      const auto* store = dynamic_cast<const TQvMemoStrings*>(&Strings);
      const auto* source = store ? store->Attr(i) : dynamic_cast<const TTextAttribute*>(Strings.GetObject(i));
      // Copied before Add, because adding the store to itself in sorted order can shift the rows
      // that i counts.
      std::unique_ptr<TAttribute> copy = CopyAttribute(source);
      const int before = RowCount();
      const int index = Add(s);
      if (RowCount() == before) continue;  // a duplicate the sorted list ignored
      TMonitorGuard guard(FLock);
      // The new row counted as visible; its copied Hidden flag decides now.
      const bool hidden = copy->GetHidden();
      // The row Add made normally has just flags, so old is null and deleting it does nothing.
      TAttribute* old = TRowBlocks::AttributeOf(FRows.Slot(index));
      FRows.SetSlot(index, reinterpret_cast<uintptr_t>(copy.get()));  // may raise: nothing changed then
      copy.release();
      delete old;
      if (hidden) --FVisibleCount;
    }
  });
}

// Takes over AObject: after the call it either belongs to the row or has been deleted. Null
// changes nothing and the row keeps the attribute it has.
void TQvMemoStrings::PutObject(int Index, TObject* AObject) {
  CheckRow(Index);
  auto* attr = dynamic_cast<TAttribute*>(AObject);
  if (!attr) {
    // Every row keeps an attribute; anything else handed over is not ours to keep.
    delete AObject;
    return;
  }
  Changing();
  {
    TMonitorGuard guard(FLock);
    TAttribute* old = TRowBlocks::AttributeOf(FRows.Slot(Index));
    // Handing in the attribute the row already holds must not delete it.
    if (old != attr) {
      const bool wasHidden = Attr(Index)->GetHidden();
      try {
        FRows.SetSlot(Index, reinterpret_cast<uintptr_t>(attr));
      } catch (...) {
        delete attr;  // handed over: ours to free when it cannot be installed
        throw;
      }
      delete old;
      // Replacing a hidden attribute with a visible one adds 1, the reverse takes 1 off, and two
      // of the same kind leave the count alone.
      FVisibleCount += (wasHidden ? 1 : 0) - (attr->GetHidden() ? 1 : 0);
    }
  }
  Changed();
}

void TQvMemoStrings::Assign(const TElWideStrings& Source) {
  // Clear below would otherwise empty the source before it was read.
  if (&Source == this) return;
  if (!FMemo) {
    TElWideStringList::Assign(Source);
    FVisibleCount = RowCount();
    return;
  }
  Clear();
  AddStrings(Source);
  FMemo->SetLetRefresh(true);
  FMemo->LinesChanged(false, false, true);
  FMemo->SetUpdating(true);
  if (FMemo->GetRegionNodes() && FMemo->GetAllowNodes())
    FMemo->CheckForNodes(0);
  else
    FMemo->GetUpStyle(RowCount() - 1, false);
  FMemo->SetUpdating(false);
  FMemo->Refresh();
  FVisibleCount = RowCount();
}

// =================================================================================================
// Deleting

void TQvMemoStrings::DoDelete(int Index) {
  if (!InRange(Index)) return;
  {
    TMonitorGuard guard(FLock);
    RawDelete(Index, 1);
  }
  // Called after the lock is let go, as a recount may ask the editor.
  CheckVisibleCount();
}

void TQvMemoStrings::DeleteNotify(int Index) {
  if (!InRange(Index)) return;
  Changing();
  DoDelete(Index);
  Changed();
}

void TQvMemoStrings::Delete(int Index) {
  if (!InRange(Index)) return;
  if (!FMemo) {
    DeleteNotify(Index);
    return;
  }
  const int curX = FMemo->GetCurX();
  const int curY = FMemo->GetCurY();
  const bool single = RowCount() == 1;
  // The caret stands on the deleted row during the deletion and is put back afterwards. With the
  // caret on row 5, deleting row 3 moves it to 4, while deleting row 5 or 7 leaves it at 5. After
  // the only row is gone it returns to column 0.
  FMemo->SetCurY(Index);
  DoDelete(Index);
  FMemo->SetCurX(single ? 0 : curX);
  FMemo->SetCurY(Index < curY ? curY - 1 : curY);
}

void TQvMemoStrings::DeleteSilent(int Index, bool IncludeWrapped) {
  if (!InRange(Index)) return;
  // The next row moves up to Index, so the loop below tests and deletes at the same index until a
  // row that is not wrapped stands there.
  DoDelete(Index);
  if (IncludeWrapped)
    while (InRange(Index) && Attr(Index)->GetWrapped()) DoDelete(Index);
}

void TQvMemoStrings::DeleteLinesSilent(int startLine, int endLine, bool IncludeWrapped) {
  {
    TMonitorGuard guard(FLock);
    // A range that reaches outside the store is refused as a whole and not cut to fit. The test is
    // made under the lock, so the row count cannot change before the deletion.
    if (startLine < 0 || endLine > RowCount() - 1 || startLine > endLine) return;
    if (IncludeWrapped)
      while (endLine + 1 < RowCount() && Attr(endLine + 1)->GetWrapped()) ++endLine;
    // One deletion for the whole range leaves a single change note, where deleting row by row
    // would use up one place in the log for each.
    RawDelete(startLine, endLine - startLine + 1);
  }
  CheckVisibleCount();
}

void TQvMemoStrings::Clear() {
  TMonitorGuard guard(FLock);
  NoteRowsChanged(0);
  FRows.Clear();  // every block goes, and the attributes in them
  FVisibleCount = 0;
  FWrapMark = -1;
}

void TQvMemoStrings::ClearQuick() {
  Clear();
  FIllegalControlCodes = false;
}

// Empties the row's text and gives it a fresh attribute. The old one goes to the caller, or is
// freed when bFreeObject is set, and then null is returned.
std::unique_ptr<TAttribute> TQvMemoStrings::ClearLine(int index, bool bFreeObject) {
  if (!InRange(index)) return nullptr;
  std::unique_ptr<TAttribute> fresh = CreateAttribute();
  std::unique_ptr<TAttribute> old;
  {
    TMonitorGuard guard(FLock);
    old.reset(AttrW(index));  // the caller may keep it, so it is a real object
    NoteRowsChanged(index, RowCount() - index - 1);
    FRows.SetText(index, std::wstring_view());
    if (old->GetHidden()) ++FVisibleCount;  // the fresh attribute is visible
    FRows.SetSlot(index, reinterpret_cast<uintptr_t>(fresh.release()));
  }
  if (bFreeObject) old.reset();
  return old;
}

// =================================================================================================
// Changing a row's text

void TQvMemoStrings::Put(int Index, const std::wstring& S) {
  // A new text could break the order that the binary search in Find depends on.
  if (FSorted) Error(kSortedError, 0);
  if (!InRange(Index)) Error(kIndexError, Index);
  TMonitorGuard guard(FLock);
  SetRowText(Index, S);
}

// Behaves in two ways: without an editor the text is stored as given and the change is notified,
// with one the tabs are converted and nobody is notified.
void TQvMemoStrings::SetLineString(int Index, const std::wstring& S) {
  if (!FMemo) {
    // The list's Put: with notifications.
    if (FSorted) Error(kSortedError, 0);
    if (!InRange(Index)) Error(kIndexError, Index);
    Changing();
    {
      TMonitorGuard guard(FLock);
      SetRowText(Index, S);
    }
    Changed();
    return;
  }
  if (FSorted) Error(kSortedError, 0);
  if (!InRange(Index)) Error(kIndexError, Index);
  std::wstring text = ConvertTabs(S);
  TMonitorGuard guard(FLock);
  SetRowText(Index, text);
}

void TQvMemoStrings::SetAt(int line, const std::wstring& S) {
  if (!InRange(line)) return;
  TMonitorGuard guard(FLock);
  SetRowText(line, S);
}

int TQvMemoStrings::InsertAt(int line, const std::wstring& S, int index) {
  if (!InRange(line)) return 0;
  TMonitorGuard guard(FLock);
  std::wstring row = RowString(line);
  // An index below 1 inserts at the front and one past the end appends. "X" at index 2 of "abc"
  // gives "aXbc", and the new length 4 is returned.
  const size_t at = index < 1 ? 0 : std::min(static_cast<size_t>(index - 1), row.size());
  row.insert(at, S);
  SetRowText(line, row);
  return static_cast<int>(row.size());
}

int TQvMemoStrings::DeleteAt(int line, int index, int len) {
  if (!InRange(line)) return 0;
  TMonitorGuard guard(FLock);
  std::wstring row = RowString(line);
  if (index >= 1 && len > 0 && static_cast<size_t>(index) <= row.size()) {
    // A len reaching past the end is cut there by erase. From "abcd", index 2 and len 2 leave
    // "ad"; a position outside the row changes nothing and the present length is returned.
    row.erase(static_cast<size_t>(index - 1), static_cast<size_t>(len));
    SetRowText(line, row);
  }
  return static_cast<int>(row.size());
}

void TQvMemoStrings::OverWriteAt(int line, const std::wstring& S, int index) {
  if (!InRange(line) || index < 1) return;
  TMonitorGuard guard(FLock);
  std::wstring row = RowString(line);
  const size_t at = static_cast<size_t>(index - 1);
  if (at >= row.size()) return;
  // The row never grows, and what does not fit is dropped: "XYZ" at index 3 of "abcd" gives
  // "abXY".
  const size_t n = std::min(S.size(), row.size() - at);
  row.replace(at, n, S, 0, n);
  SetRowText(line, row);
}

void TQvMemoStrings::CopyLineTo(int sourceline, int destline) {
  if (!InRange(sourceline) || !InRange(destline)) return;
  TMonitorGuard guard(FLock);
  // The source is added behind the text of the destination, which is not replaced, and the source
  // row stays as it is.
  const std::wstring joined = RowString(destline) + RowString(sourceline);
  SetRowText(destline, joined);
}

void TQvMemoStrings::SwapLines(int IndexA, int IndexB, bool bTriggerChanged) {
  if (!InRange(IndexA) || !InRange(IndexB)) return;
  if (bTriggerChanged) Changing();
  {
    TMonitorGuard guard(FLock);
    NoteRowsChanged(std::min(IndexA, IndexB));
    FRows.Swap(IndexA, IndexB);
  }
  if (bTriggerChanged) Changed();
}

// =================================================================================================
// Reading rows

std::wstring TQvMemoStrings::Get(int Index) const {
  if (!InRange(Index)) return std::wstring();
  return RowString(Index);
}

int TQvMemoStrings::GetLineLength(int Index) const {
  return InRange(Index) ? static_cast<int>(FRows.Length(Index)) : 0;
}

TAttributeRef TQvMemoStrings::GetLineAttribute(int Index) const {
  // The caller may write to what it gets: the row's attribute is made now if need be.
  if (InRange(Index)) return TAttributeRef(AttrW(Index));
  // For a row outside the store the caller still gets an attribute to work with, but writing to it
  // reaches no row.
  return TAttributeRef(CreateAttribute());
}

// The caller owns the copy, and changes to it do not reach the row. Reading through Attr avoids
// making an attribute for the row just to copy it.
std::unique_ptr<TAttribute> TQvMemoStrings::GetLineAttributeObject(int Index) const {
  if (InRange(Index)) return CopyAttribute(Attr(Index));
  return CreateAttribute();
}

const TMemoRowItem* TQvMemoStrings::GetPointerToListItem(int index) const {
  // The same FItem serves every call, so a pointer from an earlier call shows the latest row asked
  // for. Its attribute may be a shared default and is for reading only.
  if (!InRange(index)) return nullptr;
  FItem.FString = RowChars(index).View(FItemText);
  FItem.FObject = Attr(index);
  return &FItem;
}

bool TQvMemoStrings::GetHiddenLine(int index) const { return InRange(index) && Attr(index)->GetHidden(); }

bool TQvMemoStrings::IsLineWrapped(int Index) const { return InRange(Index) && Attr(Index)->GetWrapped(); }

void TQvMemoStrings::SetHiddenLine(int index, bool value) {
  if (!InRange(index)) return;
  // Returning when nothing changes keeps the visible count right and avoids making an attribute
  // for the row.
  if (Attr(index)->GetHidden() == value) return;
  AttrW(index)->SetValue(2, value);
  FVisibleCount += value ? -1 : 1;
}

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
  // Only rows with their own attribute can hold spelling marks, so the others are passed over and
  // none is made for them.
  TMonitorGuard guard(FLock);
  // A row that had marks waits for the worker's check again, or it would stay without them
  // until it is edited.
  for (int i = 0; i < RowCount(); ++i)
    if (TAttribute* a = TRowBlocks::AttributeOf(FRows.Slot(i)); a && !a->SpellList.empty()) {
      a->SpellList.clear();
      a->SetSpellCheck(true);
    }
}

// Visits just the rows that own an attribute, from From on. The lock is held during every call of
// Fn, so Fn should be short and must not wait for the background thread.
void TQvMemoStrings::ForEachOwnAttribute(const std::function<void(int Row, TAttribute& A)>& Fn, int From) const {
  TMonitorGuard guard(FLock);
  FRows.ForEachOwnSlot(std::max(From, 0), [&](int Row, uintptr_t slot) {
    if (TAttribute* a = TRowBlocks::AttributeOf(slot)) Fn(Row, *a);
  });
}

int TQvMemoStrings::GetOwnAttributeCount() const {
  int n = 0;
  FRows.ForEachSlot(0, RowCount(), [&](uintptr_t slot) { n += TRowBlocks::AttributeOf(slot) != nullptr; });
  return n;
}

// =================================================================================================
// Attributes

void TQvMemoStrings::ResetAttribute(TTextAttribute& A) const {
  const uintptr_t flags = NewRowSlot();
  LineReset(A, flags & TRowBlocks::kCR, flags & TRowBlocks::kLF);
}

// Clearing the second flag word also clears the line break, so CR and LF are set after it.
// Enabled, TextDiffKind, LineNr and Style are not touched, which matters when an attribute in use
// is reset.
void TQvMemoStrings::LineReset(TTextAttribute& A, bool bCR, bool bLF) {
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
  A.SetLinefeedCR(bCR);
  A.SetLinefeedLF(bLF);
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

// Makes a separate attribute in every case: null gives a freshly reset one, and a source that is
// not a TAttribute gives reset values for the fields it lacks. Style is not copied.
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
  if (aValue) {
    a->Enabled = aValue->Enabled;
    a->TextDiffKind = aValue->TextDiffKind;
    // Both flag words are taken over whole, line break and Hidden included, whereas
    // SetLineAttribute keeps the row's own line break.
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

void TQvMemoStrings::SetLineAttribute(int Index, const TTextAttribute& Value) {
  TMonitorGuard guard(FLock);
  if (!InRange(Index)) return;
  TAttribute* a = AttrW(Index);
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
  if (const auto* src = dynamic_cast<const TAttribute*>(&Value)) {
    // The row's own attribute was handed in, so there is nothing left to copy.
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
  if (!InRange(Index)) return;
  // It is also made before the row is touched, so a copy that fails leaves the old style in place.
  TStyle copy = Value;  // a deep copy: nothing inside is shared with the caller
  // The rows from the mark down get their flags cleared first, as this row's valid state must
  // read as valid.
  if (StyleStale(Index)) FRows.SettleStyles();
  AttrW(Index)->Style = std::move(copy);
}

// =================================================================================================
// Readers of the background thread

bool TQvMemoStrings::ChangedSince(uint64_t Since, int& First, int& Kept) const {
  TMonitorGuard guard(FLock);
  const uint64_t now = FChangeCount.load();
  First = INT32_MAX;
  Kept = INT32_MAX;
  // The log is a ring of the last kChangeLogSize changes. False means that it does not reach back
  // to Since, and the caller must treat all rows as changed. With Since equal to now the answer is
  // true and both values stay at INT32_MAX, which means no change.
  if (Since > now || now - Since > kChangeLogSize) return false;
  for (uint64_t c = Since + 1; c <= now; ++c) {
    const TChangeNote& note = FChangeLog[c % kChangeLogSize];
    // The place holds the note of another change, so the chain from Since has a gap.
    if (note.Count != c) return false;
    // The rows kept at the end by every change are kept by all of them together.
    First = std::min(First, note.First);
    // Two changes with first 4, kept 6 and first 2, kept 9 give First 2 and Kept 6.
    Kept = std::min(Kept, note.Kept);
  }
  return true;
}

std::wstring TQvMemoStrings::GetLineStringFromThread(int index) const {
  // Held over both the range test and the copy, so the row cannot be deleted between them.
  TMonitorGuard guard(FLock);
  if (!InRange(index)) return std::wstring();
  return RowString(index);
}

TAttributeRef TQvMemoStrings::GetLineAttributeFromThread(int Index) const {
  TMonitorGuard guard(FLock);
  // AttrW may take the lock once more, so FLock has to let the thread that holds it enter again.
  return GetLineAttribute(Index);
}

std::wstring TQvMemoStrings::GetUnwrappedLineFromThread(int index, int& nLines) const {
  TMonitorGuard guard(FLock);
  return GetUnwrappedLine(index, nLines);
}

// =================================================================================================
// The list's operations over the blocks

TObject* TQvMemoStrings::GetObject(int Index) const {
  CheckRow(Index);
  // The caller may write to the object, so the row gets its own attribute here. Running through
  // all rows this way makes one for each; AddStrings uses Attr to avoid that.
  return AttrW(Index);
}

// Neither checks the indexes nor takes the lock nor notifies, all of which Exchange does.
void TQvMemoStrings::ExchangeItems(int Index1, int Index2) {
  NoteRowsChanged(std::min(Index1, Index2));
  RowsReordered(std::min(Index1, Index2), std::max(Index1, Index2));
  FRows.Swap(Index1, Index2);
}

void TQvMemoStrings::Exchange(int Index1, int Index2) {
  CheckRow(Index1);
  CheckRow(Index2);
  Changing();
  {
    TMonitorGuard guard(FLock);
    NoteRowsChanged(std::min(Index1, Index2));
    RowsReordered(std::min(Index1, Index2), std::max(Index1, Index2));
    FRows.Swap(Index1, Index2);
  }
  Changed();
}

void TQvMemoStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  // Every check comes first; the row keeps its text and its attribute.
  if (FSorted) Error(kSortedError, 0);
  CheckRow(CurIndex);
  CheckRow(NewIndex);
  WithinUpdate([&] {
    TMonitorGuard guard(FLock);
    const std::wstring text = RowString(CurIndex);
    const uintptr_t slot = FRows.Slot(CurIndex);
    NoteRowsChanged(std::min(CurIndex, NewIndex));
    RowsReordered(std::min(CurIndex, NewIndex), std::max(CurIndex, NewIndex));
    FRows.Delete(CurIndex, 1, false);  // the attribute travels with the row, it is not freed
    // NewIndex counts after the removal: moving row 0 of A B C D to 2 first leaves B C D and then
    // gives B C A D.
    FRows.Insert(NewIndex, text, slot);
  });
}

bool TQvMemoStrings::Find(const std::wstring& S, int& Index) const {
  // The first row that does not sort before S, ignoring case.
  const auto rows = std::views::iota(0, RowCount());
  // Halves the range at each step, so the rows must already be in AnsiCompareText order, as Sort
  // leaves them. With the rows "a", "c", "c", looking for "c" gives 1 and true, "b" gives 1 and
  // false, and "d" gives 3 and false.
  Index = *std::ranges::partition_point(rows, [&](int i) { return AnsiCompareText(RowString(i), S) < 0; });
  return Index < RowCount() && AnsiCompareText(RowString(Index), S) == 0;
}

void TQvMemoStrings::Sort() {
  CustomSort([](TElWideStringList* List, int Index1, int Index2) {
    return AnsiCompareText(List->Get(Index1), List->Get(Index2));
  });
}

void TQvMemoStrings::CustomSort(const TElWideStringListSortCompare& Compare) {
  // A list kept sorted is left alone, since another order would mislead Find.
  if (FSorted || RowCount() < 2 || !Compare) return;
  Changing();
  {
    TMonitorGuard guard(FLock);
    // The order is decided on the rows as they stand (Compare reads them by index), and the
    // rows are then laid out once in it, each keeping its attribute. Equal rows keep their
    // order.
    std::vector<int> order(static_cast<size_t>(RowCount()));
    std::iota(order.begin(), order.end(), 0);
    // Compare runs with the lock held and sees the rows in their old places, because only the
    // index numbers are sorted here.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    std::vector<std::wstring> texts;
    std::vector<uintptr_t> slots;
    texts.reserve(order.size());
    slots.reserve(order.size());
    // Each entry of order is the old index of the row that goes to that place: "b", "a" sorted
    // gives 1, 0. All texts and slot words are taken out before Clear drops the blocks.
    for (int r : order) {
      texts.push_back(RowString(r));
      slots.push_back(FRows.Slot(r));
    }
    NoteRowsChanged(0);
    RowsReordered(0, RowCount() - 1);
    FRows.Clear(false);  // the attributes move, they are not freed
    for (size_t k = 0; k < texts.size(); ++k) FRows.Append(texts[k], slots[k]);
  }
  Changed();
}
