#pragma once
// The editor's list of UTF-16 strings. TElWideStrings defines the whole interface of a string
// list (items with objects, text with line breaks, name=value access, comma text, files and
// streams with byte-order marks) over a few primitives; TElWideStringList is the concrete list:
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
#include "platform/StringList.h"  // TStrings, TDuplicates

class TStream;

class TElWideStrings : public TObject {
 public:
  TElWideStrings() = default;
  TElWideStrings(const TElWideStrings&) = delete;
  TElWideStrings& operator=(const TElWideStrings&) = delete;

  // ---- Primitives a descendant supplies --------------------------------------------------------
  virtual std::wstring Get(int Index) const = 0;
  virtual int GetCapacity() const { return GetCount(); }
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int Index) const { return nullptr; }
  virtual std::wstring GetTextStr() const;
  // The base replaces by Delete and Insert, keeping the object.
  virtual void Put(int Index, const std::wstring& S);
  virtual void PutObject(int Index, TObject* AObject) {}
  virtual void SetCapacity(int NewCapacity) {}
  virtual void SetTextStr(const std::wstring& Value);
  virtual int Add(const std::wstring& S);
  virtual int AddObject(const std::wstring& S, TObject* AObject);
  // Adds every item of Strings, inside one update bracket. A list that owns its objects
  // takes the strings only.
  virtual void AddStrings(const TElWideStrings& Strings);
  virtual void Clear() = 0;
  virtual void Delete(int Index) = 0;
  virtual void Exchange(int Index1, int Index2);
  virtual std::wstring GetText() const { return GetTextStr(); }
  // First index whose string equals S exactly; -1 when none.
  virtual int IndexOf(const std::wstring& S) const;
  // First index whose item holds "=" and whose text before it equals Name exactly; -1 when none.
  virtual int IndexOfName(const std::wstring& Name) const;
  virtual void Insert(int Index, const std::wstring& S) = 0;
  virtual void LoadFromFile(const std::wstring& FileName);
  virtual void LoadFromStream(TStream& Stream);
  // The item leaves CurIndex and arrives at NewIndex (counted without it), object included.
  virtual void Move(int CurIndex, int NewIndex);
  virtual void SaveToFile(const std::wstring& FileName);
  virtual void SaveToStream(TStream& Stream);
  // A zero-terminated text.
  virtual void SetText(const wchar_t* Text);

  // ---- Copying ---------------------------------------------------------------------------------
  // Clear and AddStrings inside one update bracket; assigning a list to itself does nothing.
  virtual void Assign(const TElWideStrings& Source);
  // From the platform's list: its text, then its objects where this list does not own them.
  virtual void Assign(const TStrings& Source);
  virtual void AssignTo(TElWideStrings& Dest) const;
  // The destination's text becomes Text; objects are lent only to a destination that does not
  // own its objects.
  virtual void AssignTo(TStrings& Dest) const;

  // ---- Items -----------------------------------------------------------------------------------
  void Append(const std::wstring& S) { Add(S); }
  void InsertObject(int Index, const std::wstring& S, TObject* AObject);
  int IndexOfObject(const TObject* AObject) const;
  // Same count and the same strings, compared exactly; objects are not compared.
  bool Equals(const TElWideStrings& Strings) const;

  // ---- name=value ------------------------------------------------------------------------------
  std::wstring GetName(int Index) const;
  std::wstring GetValue(const std::wstring& Name) const;
  // A non-empty Value sets the item of Name (appended when missing); an empty one deletes it.
  void SetValue(const std::wstring& Name, const std::wstring& Value);
  std::wstring GetValueFromIndex(int Index) const;

  // ---- Text --------------------------------------------------------------------------------------
  std::wstring GetCommaText() const;
  void SetCommaText(const std::wstring& Value);

  // ---- Update bracket ----------------------------------------------------------------------------
  void BeginUpdate();
  void EndUpdate();

  bool GetSaveUnicode() const { return FSaveUnicode; }
  void SetSaveUnicode(bool Value) { FSaveUnicode = Value; }
  // True once SaveToStream has written everything.
  bool GetSaved() const { return FSaved; }

 protected:
  virtual void SetUpdateState(bool Updating) {}
  // Whether the list frees the objects of its items; such a list never takes objects from
  // another list.
  virtual bool OwnsItemObjects() const { return false; }
  // Runs Body inside BeginUpdate/EndUpdate; the bracket is closed when Body raises.
  template <typename F>
  void WithinUpdate(F&& Body) {
    BeginUpdate();
    try {
      Body();
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }

  int FUpdateCount = 0;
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
  bool OwnsItemObjects() const override { return true; }
  virtual void Changed();
  virtual void Changing();
  // The insertion primitive: Changing, grow when full, insert S without object, Changed.
  virtual void InsertItem(int Index, const std::wstring& S);
  // 16 more slots below 2048, 64 more from 2048 on.
  void Grow();
  // Raises EStringListError with Msg, "%d" in it replaced by Data.
  [[noreturn]] static void Error(const std::wstring& Msg, int Data);
  void CheckIndex(int Index) const;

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
