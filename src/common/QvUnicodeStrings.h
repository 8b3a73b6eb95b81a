#pragma once
// The editor's list of UTF-16 strings. TElWideStrings is the platform's TStrings (items with
// objects, text with line breaks, name=value access, update brackets) with the editor's own
// comparison, comma text and stream format; TElWideStringList is the concrete list:
// one contiguous block of (string, object) items that owns its objects, can keep its items
// sorted, and reports each change through OnChanging and OnChange. The document's line store
// derives from TElWideStringList.
//
// Ownership: TElWideStringList frees the object of an item when the item is deleted, when
// another object is put in its place, when the list is cleared and when it is destroyed.
// Copying into a list that owns its objects (Assign, AddStrings) copies the strings only, so
// that no object ever has two owners.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Object.h"
#include "platform/StringList.h"

class TStream;

// The platform's list with the editor's rules: items and names compare exactly (case-sensitive),
// an item without "=" is its own value, comma text never quotes, and files and streams are
// UTF-16 with a byte-order mark or ANSI, as SaveUnicode says.
class TElWideStrings : public TStrings {
 public:
  TElWideStrings() = default;

  // ---- Primitives a descendant supplies --------------------------------------------------------
  // Get, GetCount, Insert, Delete and Clear, and the object, capacity, text and update-state
  // primitives where it keeps more than TStrings does.

  // ---- Items, text, files and streams ----------------------------------------------------------
  // Adds every item of Strings, inside one update bracket. A list that owns its objects
  // takes the strings only. A wide list given as a platform list goes to the first form.
  virtual void AddStrings(const TElWideStrings& Strings);
  void AddStrings(const TStrings& Strings) override;
  virtual std::wstring GetText() const { return GetTextStr(); }
  // A zero-terminated text.
  virtual void SetText(const wchar_t* Text);
  // Loading reads UTF-16 after a mark of either byte order, and little-endian UTF-16 without a
  // mark when SaveUnicode is set (leading marks dropped, an odd last byte too); anything else
  // is ANSI, UTF-8 included. Saving writes UTF-16 LE after its mark when SaveUnicode is set,
  // otherwise ANSI without a mark.
  virtual void LoadFromFile(const std::wstring& FileName);
  virtual void LoadFromStream(TStream& Stream);
  virtual void SaveToFile(const std::wstring& FileName);
  virtual void SaveToStream(TStream& Stream);
  // The platform's interface: without an encoding the two above; with one, that encoding as
  // the platform's list reads and writes it.
  void LoadFromStream(TStream& Stream, const TEncoding* Encoding) override;
  void SaveToStream(TStream& Stream, const TEncoding* Encoding) override;

  // ---- Copying ---------------------------------------------------------------------------------
  // Clear and AddStrings inside one update bracket; assigning a list to itself does nothing.
  virtual void Assign(const TElWideStrings& Source);
  // From the platform's list: its text, then its objects where this list does not own them.
  void Assign(const TStrings& Source) override;
  virtual void AssignTo(TElWideStrings& Dest) const;
  // The destination's text becomes Text; objects are lent only to a destination that does not
  // own its objects. A wide destination goes to the first form.
  virtual void AssignTo(TStrings& Dest) const;

  // ---- name=value and comma text ---------------------------------------------------------------
  // The text after the first "="; the whole item when it holds none.
  std::wstring GetValueFromIndex(int Index) const override;
  // The items joined by "," as they are, without quoting; a single empty item gives "".
  std::wstring GetCommaText() const override;
  // Blanks, control characters and "," separate items, two commas in a row make an empty one;
  // quotes have no meaning.
  void SetCommaText(const std::wstring& Value) override;

  bool GetSaveUnicode() const { return FSaveUnicode; }
  void SetSaveUnicode(bool Value) { FSaveUnicode = Value; }
  // True once SaveToStream has written everything.
  bool GetSaved() const { return FSaved; }

 protected:
  // Exact comparison, for IndexOf and IndexOfName.
  int CompareStrings(const std::wstring& S1, const std::wstring& S2) const override;

  bool FSaveUnicode = false;
  bool FSaved = false;
};

class TElWideStringList;
// Below 0 when item Index1 sorts before item Index2, 0 when equal, above 0 after.
using TElWideStringListSortCompare = std::function<int(TElWideStringList* List, int Index1, int Index2)>;

struct TWideStringItem {
  std::wstring FString;
  TObject* FObject = nullptr;
};

class TElWideStringList : public TElWideStrings {
 public:
  TElWideStringList() = default;
  ~TElWideStringList() override;

  std::wstring Get(int Index) const override;
  int GetCapacity() const override { return static_cast<int>(FCapacity); }
  int GetCount() const override { return static_cast<int>(FCount); }
  TObject* GetObject(int Index) const override;
  void Put(int Index, const std::wstring& S) override;
  // The previous object of the item, when it is another one, is freed.
  void PutObject(int Index, TObject* AObject) override;
  // The storage holds exactly NewCapacity items afterwards (never fewer than Count).
  void SetCapacity(int NewCapacity) override;
  // On a sorted list the item goes to its sorted place; when it is already present, dupIgnore
  // returns the present item's index and inserts nothing, dupError raises, dupAccept inserts
  // it before the equal items.
  int Add(const std::wstring& S) override;
  void Clear() override;  // an empty list sends no notification
  void Delete(int Index) override;
  void Exchange(int Index1, int Index2) override;
  // Sorted: Find (ignoring case); unsorted: the exact search.
  int IndexOf(const std::wstring& S) const override;
  void Insert(int Index, const std::wstring& S) override;
  void Move(int CurIndex, int NewIndex) override;
  bool OwnsItemObjects() const override { return true; }

  virtual void SetSorted(bool Value);
  virtual void CustomSort(const TElWideStringListSortCompare& Compare);
  // Binary search of the sorted items ignoring case by the user's locale. True when S is
  // present; Index is where it is (with dupAccept the first of the equal items) or where it
  // would be inserted.
  virtual bool Find(const std::wstring& S, int& Index) const;
  virtual void Sort();

  // Swaps two items in place; no check, no notification.
  void ExchangeItems(int Index1, int Index2);

  bool GetSorted() const { return FSorted; }
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  // Kept for the settings that store it; finding and sorting always ignore case.
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  void SetUpdateState(bool Updating) override;
  virtual void Changed();
  virtual void Changing();
  // The insertion primitive: Changing, grow when full, insert S without object, Changed.
  virtual void InsertItem(int Index, const std::wstring& S);
  // 16 more slots below 2048, 64 more from 2048 on.
  void Grow();

  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  bool FSorted = false;
  std::ptrdiff_t FCapacity = 0;
  std::ptrdiff_t FCount = 0;
  // FCapacity slots; those from FCount on hold nothing.
  std::vector<TWideStringItem> FList;

 private:
  void QuickSort(int L, int R, const TElWideStringListSortCompare& Compare);
};
