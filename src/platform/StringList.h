#pragma once
// The platform's string lists: TStrings defines the whole interface (items with objects, text
// with line breaks, name=value pairs, delimited text, files and streams with byte-order marks)
// over a few primitives; TStringList is the concrete list, optionally sorted, optionally owning
// its objects, reporting every change through OnChanging and OnChange.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Object.h"
#include "platform/SysUtils.h"

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TObject {
public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  // --- Primitives a descendant supplies -----------------------------------------------------
  virtual std::wstring Get(int Index) const = 0;
  virtual int GetCount() const = 0;
  virtual void Insert(int Index, const std::wstring& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  // The base keeps no objects: GetObject gives null, PutObject does nothing.
  virtual TObject* GetObject(int Index) const;
  virtual void PutObject(int Index, TObject* AObject);
  // The base replaces by Delete and Insert, keeping the object.
  virtual void Put(int Index, const std::wstring& S);
  virtual int GetCapacity() const { return GetCount(); }
  virtual void SetCapacity(int NewCapacity) {}

  // --- Items --------------------------------------------------------------------------------
  virtual int Add(const std::wstring& S);  // the index of the item
  virtual int AddObject(const std::wstring& S, TObject* AObject);
  void Append(const std::wstring& S) { Add(S); }
  virtual void InsertObject(int Index, const std::wstring& S, TObject* AObject);
  // Adds every item of Strings with its object, in one update bracket.
  virtual void AddStrings(const TStrings& Strings);
  // Clear, then AddStrings, in one update bracket; assigning a list to itself does nothing.
  virtual void Assign(const TStrings& Source);
  virtual void Exchange(int Index1, int Index2);
  // The item leaves CurIndex and arrives at NewIndex with its object.
  virtual void Move(int CurIndex, int NewIndex);
  // First index whose string compares equal by CompareStrings; -1 when none.
  virtual int IndexOf(const std::wstring& S) const;
  virtual int IndexOfName(const std::wstring& Name) const;
  int IndexOfObject(const TObject* AObject) const;
  // Same count and the same strings, compared exactly; objects are not compared.
  bool Equals(const TStrings& Strings) const;
  // Whether the list frees the objects of its items; such a list never takes objects from
  // another list (AddStrings and Assign copy the strings only).
  virtual bool OwnsItemObjects() const { return false; }

  // --- Update bracket -----------------------------------------------------------------------
  void BeginUpdate();
  void EndUpdate();
  int GetUpdateCount() const { return FUpdateCount; }

  // --- name=value pairs ---------------------------------------------------------------------
  // An item without the separator has an empty name and an empty value.
  std::wstring GetName(int Index) const;
  std::wstring GetValue(const std::wstring& Name) const;
  // A non-empty Value replaces the item of Name by Name=Value (Put: refused by a sorted list)
  // or adds one; an empty Value deletes the item of Name.
  void SetValue(const std::wstring& Name, const std::wstring& Value);
  virtual std::wstring GetValueFromIndex(int Index) const;
  wchar_t GetNameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(wchar_t Value) { FNameValueSeparator = Value; }

  // --- Text ---------------------------------------------------------------------------------
  // Every item followed by LineBreak, the last one too. Setting splits at CR LF, CR or LF
  // (LF CR ends two lines) while LineBreak is CR LF, otherwise at LineBreak only; a final break
  // adds no empty item.
  virtual std::wstring GetTextStr() const;
  virtual void SetTextStr(const std::wstring& Value);
  std::wstring GetText() const { return GetTextStr(); }
  void SetText(const std::wstring& Value) { SetTextStr(Value); }
  const std::wstring& GetLineBreak() const { return FLineBreak; }
  void SetLineBreak(const std::wstring& Value) { FLineBreak = Value; }

  // Items joined by Delimiter. An item is quoted (QuoteChar around it, inner QuoteChars
  // doubled) when it holds QuoteChar or Delimiter, or, unless StrictDelimiter, a character at
  // or below U+0020; a single empty item is written as two QuoteChars. Setting parses that
  // form back; without StrictDelimiter blanks and control characters separate items too.
  std::wstring GetDelimitedText() const;
  void SetDelimitedText(const std::wstring& Value);
  wchar_t GetDelimiter() const { return FDelimiter; }
  void SetDelimiter(wchar_t Value) { FDelimiter = Value; }
  wchar_t GetQuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(wchar_t Value) { FQuoteChar = Value; }
  bool GetStrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
  // Delimited text with "," and '"', not strict, whatever the list's own settings.
  virtual std::wstring GetCommaText() const;
  virtual void SetCommaText(const std::wstring& Value);

  // --- Files and streams --------------------------------------------------------------------
  // Loading reads from the stream's position to its end. Without Encoding a byte-order mark
  // chooses UTF-8, UTF-16 LE or BE, else DefaultEncoding (ANSI unless set) is used; with it,
  // only its own mark is skipped. The encoding used is remembered in GetEncoding.
  virtual void LoadFromStream(TStream& Stream, const TEncoding* Encoding = nullptr);
  virtual void LoadFromFile(const std::wstring& FileName, const TEncoding* Encoding = nullptr);
  // Saving writes Text in Encoding, else the remembered one, else DefaultEncoding, preceded
  // by the encoding's byte-order mark when WriteBOM is set.
  virtual void SaveToStream(TStream& Stream, const TEncoding* Encoding = nullptr);
  virtual void SaveToFile(const std::wstring& FileName, const TEncoding* Encoding = nullptr);
  // The list keeps copies of the encodings it is given; null means none.
  const TEncoding* GetEncoding() const { return FEncoding ? &*FEncoding : nullptr; }
  const TEncoding* GetDefaultEncoding() const;  // ANSI unless set
  void SetDefaultEncoding(const TEncoding* Value);
  bool GetWriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool Value) { FWriteBOM = Value; }

protected:
  // Called with True when the outermost BeginUpdate opens and False when it closes.
  virtual void SetUpdateState(bool Updating) {}
  // The comparison of IndexOf, IndexOfName and of sorted lists; the base ignores case by the
  // user's locale.
  virtual int CompareStrings(const std::wstring& S1, const std::wstring& S2) const;
  // The messages of the lists' errors; "%d" stands for the index.
  static constexpr const wchar_t* SListIndexError = L"List index out of bounds (%d)";
  static constexpr const wchar_t* SSortedListError = L"Operation not allowed on sorted list";
  static constexpr const wchar_t* SDuplicateString = L"String list does not allow duplicates";
  // Raises EStringListError with Msg, "%d" in it replaced by Data.
  [[noreturn]] static void Error(const std::wstring& Msg, int Data);
  void CheckIndex(int Index) const;  // SListIndexError unless 0 <= Index < Count

  // One form of delimited text. Quoted: an item that would otherwise split or lose characters
  // stands between QuoteChars (inner QuoteChars doubled) and is read back so, and a final
  // Delimiter ends an empty item; otherwise items stand as they are and quotes mean nothing.
  // Unless Strict, blanks and control characters separate items as Delimiter does. A single
  // empty item is written as two QuoteChars in either form.
  struct TDelimitedForm {
    wchar_t Delimiter;
    wchar_t QuoteChar;
    bool Strict;
    bool Quoted;
  };
  std::wstring JoinDelimited(const TDelimitedForm& Form) const;
  // Clear, then the items of Value, in one update bracket.
  void ParseDelimited(const std::wstring& Value, const TDelimitedForm& Form);

  // Binary search of Count sorted items; Compare(i) compares item i with the string sought.
  // True when it is present; Index is where it is (the first of equal items when FirstOfEquals,
  // else the equal item met first) or where it would be inserted.
  template <typename CompareItem>
  static bool FindSorted(int Count, bool FirstOfEquals, CompareItem&& Compare, int& Index) {
    bool found = false;
    int lo = 0, hi = Count - 1;
    while (lo <= hi) {
      const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
      const int c = Compare(mid);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (c == 0) {
          found = true;
          if (!FirstOfEquals) lo = mid;
        }
      }
    }
    Index = lo;
    return found;
  }
  // The bytes from the stream's position to its end (none when the position lies beyond it).
  static std::vector<uint8_t> ReadToEnd(TStream& Stream);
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

private:
  std::wstring FLineBreak = L"\r\n";
  wchar_t FNameValueSeparator = L'=';
  wchar_t FDelimiter = L',';
  wchar_t FQuoteChar = L'"';
  bool FStrictDelimiter = false;
  bool FWriteBOM = true;
  std::optional<TEncoding> FEncoding;
  std::optional<TEncoding> FDefaultEncoding;
};

class TStringList;
// Below 0 when item Index1 sorts before item Index2, 0 when equal, above 0 after.
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
public:
  TStringList() = default;
  // With AOwnsObjects the list frees the object of an item when the item is deleted, when
  // another object is put in its place, when the list is cleared and when it is destroyed.
  explicit TStringList(bool AOwnsObjects) : FOwnsObject(AOwnsObjects) {}
  ~TStringList() override;

  std::wstring Get(int Index) const override;
  int GetCount() const override { return static_cast<int>(FList.size()); }
  TObject* GetObject(int Index) const override;
  // Put raises "Operation not allowed on sorted list" on a sorted list; the object stays.
  void Put(int Index, const std::wstring& S) override;
  void PutObject(int Index, TObject* AObject) override;
  int GetCapacity() const override { return static_cast<int>(FList.capacity()); }
  void SetCapacity(int NewCapacity) override;

  // On a sorted list the item goes to its sorted place. When it is already present,
  // dupIgnore returns the index of the present item and stores nothing (an object passed
  // with it stays the caller's), dupError raises "String list does not allow duplicates",
  // dupAccept inserts it before the equal items.
  int Add(const std::wstring& S) override;
  int AddObject(const std::wstring& S, TObject* AObject) override;
  // Both raise "Operation not allowed on sorted list" on a sorted list.
  void Insert(int Index, const std::wstring& S) override;
  void InsertObject(int Index, const std::wstring& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;  // an empty list sends no notification
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const std::wstring& S) const override;

  // Binary search of a sorted list. True when S is present; Index is where it is (with
  // dupAccept the first of the equal items) or where it would be inserted.
  virtual bool Find(const std::wstring& S, int& Index) const;
  // Sort by CompareStrings, CustomSort by Compare; both stable, both do nothing on a list that
  // is Sorted.
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);  // sorts first when switched on
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  // Case-sensitive lists compare by AnsiCompareStr, others by AnsiCompareText (the default).
  // A sorted list is sorted again when this changes.
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool GetOwnsObjects() const { return FOwnsObject; }
  void SetOwnsObjects(bool Value) { FOwnsObject = Value; }
  bool OwnsItemObjects() const override { return FOwnsObject; }

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

protected:
  // Fire OnChanging / OnChange when assigned and no update bracket is open.
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  int CompareStrings(const std::wstring& S1, const std::wstring& S2) const override;
  // The insertion primitive: Changing, insert, Changed. No checks.
  void InsertItem(int Index, const std::wstring& S, TObject* AObject);
  void ExchangeItems(int Index1, int Index2);

private:
  struct TStringItem {
    std::wstring FString;
    TObject* FObject = nullptr;
  };
  void SortItems(const TStringListSortCompare& Compare);  // whether Sorted or not

  std::vector<TStringItem> FList;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  bool FOwnsObject = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};
