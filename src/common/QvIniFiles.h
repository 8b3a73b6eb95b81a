#pragma once
// The INI unit of the program: the hash table TStringHash and the string list THashedStringList
// that looks strings up through it; the INI base class TCustomIniFile, whose typed reads and
// writes fix how numbers, Booleans and dates look in every INI file of the program; the INI error
// EIniFileException; TQvIniFile over the operating system's private-profile functions and
// TQvMemIniFile, an INI file held in memory whose sections can be edited, moved, renamed and
// sorted. The helpers at the end (byte decoding, safe replacing of a file, private-profile calls)
// are shared with the INI classes of the MemIni unit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Object.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SyncObjs.h"
#include "platform/SysUtils.h"

FENWIX_EXCEPTION(EIniFileException, Exception)

// =============================================================================================
// Hash table of strings
// =============================================================================================

struct THashItem;
using PHashItem = THashItem*;

struct THashItem {
  std::unique_ptr<THashItem> Next;  // the next entry of the same bucket
  std::wstring Key;
  int Value = 0;
};

class TStringHash {
 public:
  explicit TStringHash(uint32_t Size = 256);
  virtual ~TStringHash();
  TStringHash(const TStringHash&) = delete;
  TStringHash& operator=(const TStringHash&) = delete;

  // A new entry goes to the head of its bucket; an equal key already present stays behind it.
  void Add(const std::wstring& Key, int Value);
  void Clear();  // frees every entry; the buckets stay
  // Remove, Modify and ValueOf work on the first entry of the key's bucket whose key equals Key
  // exactly; Modify is false and ValueOf -1 when there is none.
  void Remove(const std::wstring& Key);
  bool Modify(const std::wstring& Key, int Value);
  int ValueOf(const std::wstring& Key) const;
  // The value of the first entry matching the len code units at PKey, -1 when none does (also
  // for a null PKey). Without bCase the probe is hashed with A..Z lowered, and a probe unit also
  // matches the key's unit in the system's upper or lower case. Nothing is allocated.
  int PValueOf(const wchar_t* PKey, int len, bool bCase) const;

  uint32_t GetBucketCount() const { return static_cast<uint32_t>(Buckets.size()); }

 protected:
  // Rotate left by 2 and exclusive-or with each code unit, from 0; with bLowerAZ each unit is
  // first lowered (A..Z only), which gives the hash of the lowered key without building it.
  virtual uint32_t HashOf(const wchar_t* Key, int Len, bool bLowerAZ) const;
  uint32_t BucketOf(const wchar_t* Key, int Len, bool bLowerAZ) const;

  std::vector<std::unique_ptr<THashItem>> Buckets;
};

// =============================================================================================
// String list with hashed lookups
// =============================================================================================

// IndexOf, IndexOfName and PIndexOf look strings up in tables built lazily at the first lookup
// after a change. Without CaseSensitive only the letters A..Z are folded. Because the tables are
// built from index 0 upward and every entry goes to the head of its bucket, the last of several
// equal strings (or names) is found. Lookups may run on several threads at once (the painter and
// the tokenizer test words against the same groups): the lazy rebuild is serialised; changing the
// list while another thread looks up stays the owner's concern.
class THashedStringList : public TStringList {
 public:
  THashedStringList() = default;
  explicit THashedStringList(bool AOwnsObjects) : TStringList(AOwnsObjects) {}
  ~THashedStringList() override;

  int IndexOf(const std::wstring& S) const override;
  int IndexOfName(const std::wstring& Name) const override;
  // The index of a string equal to the len code units at P; -1 when none (or P is null).
  int PIndexOf(const wchar_t* P, int len) const;

 protected:
  // Every change of the content ends here: both tables become invalid.
  void Changed() override;

 private:
  void UpdateValueHash() const;
  void UpdateNameHash() const;

  // The tables are caches of the list's content, rebuilt by const lookups.
  mutable std::unique_ptr<TStringHash> FValueHash;
  mutable std::unique_ptr<TStringHash> FNameHash;
  mutable bool FValueHashValid = false;
  mutable bool FNameHashValid = false;
  // The case rule each table was built with: switching CaseSensitive alone sends no change
  // notification, and a table built for the other rule would give wrong answers.
  mutable bool FValueHashCase = false;
  mutable bool FNameHashCase = false;
  mutable TCriticalSection FHashLock;
};

// =============================================================================================
// INI base class
// =============================================================================================

// The typed operations are built on ReadString and WriteString: integers in decimal ("$" and a
// "0x" prefix read as hexadecimal), Booleans as "1" and "0", floating-point numbers, dates and
// times in the user's locale format, binary data as two hexadecimal digits per byte. A text that
// does not convert gives the default; no typed read raises.
class TCustomIniFile : public TObject {
 public:
  explicit TCustomIniFile(const std::wstring& FileName) : FFileName(FileName) {}
  ~TCustomIniFile() override = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::wstring& GetFileName() const { return FFileName; }

  virtual std::wstring ReadString(const std::wstring& Section, const std::wstring& Ident,
                                  const std::wstring& Default) = 0;
  virtual void WriteString(const std::wstring& Section, const std::wstring& Ident,
                           const std::wstring& Value) = 0;
  virtual int ReadInteger(const std::wstring& Section, const std::wstring& Ident, int Default);
  virtual void WriteInteger(const std::wstring& Section, const std::wstring& Ident, int Value);
  virtual bool ReadBool(const std::wstring& Section, const std::wstring& Ident, bool Default);
  virtual void WriteBool(const std::wstring& Section, const std::wstring& Ident, bool Value);
  // Decodes the value into Value at its position; the result is the number of bytes from that
  // position to the stream's end, 0 for an empty value. Decoding stops at the first pair that
  // is not hexadecimal.
  virtual int ReadBinaryStream(const std::wstring& Section, const std::wstring& Name, TStream& Value);
  virtual TDateTime ReadDate(const std::wstring& Section, const std::wstring& Name, TDateTime Default);
  virtual TDateTime ReadDateTime(const std::wstring& Section, const std::wstring& Name, TDateTime Default);
  virtual double ReadFloat(const std::wstring& Section, const std::wstring& Name, double Default);
  virtual TDateTime ReadTime(const std::wstring& Section, const std::wstring& Name, TDateTime Default);
  // Writes the bytes from the stream's position to its end.
  virtual void WriteBinaryStream(const std::wstring& Section, const std::wstring& Name, TStream& Value);
  virtual void WriteDate(const std::wstring& Section, const std::wstring& Name, TDateTime Value);
  virtual void WriteDateTime(const std::wstring& Section, const std::wstring& Name, TDateTime Value);
  virtual void WriteFloat(const std::wstring& Section, const std::wstring& Name, double Value);
  virtual void WriteTime(const std::wstring& Section, const std::wstring& Name, TDateTime Value);

  virtual void ReadSection(const std::wstring& Section, TStrings& Strings) = 0;  // key names
  virtual void ReadSections(TStrings& Strings) = 0;                            // section names
  // The section names whose first characters equal Prefix (A..Z folded), in file order.
  virtual void ReadSections(const std::wstring& Prefix, TStrings& Strings);
  virtual void ReadSectionValues(const std::wstring& Section, TStrings& Strings) = 0;  // key=value
  virtual void EraseSection(const std::wstring& Section) = 0;
  virtual void DeleteKey(const std::wstring& Section, const std::wstring& Ident) = 0;
  virtual void UpdateFile() = 0;
  // Whether Ident is among the section's key names / whether the section has a key.
  virtual bool ValueExists(const std::wstring& Section, const std::wstring& Ident);
  virtual bool SectionExists(const std::wstring& Section);

 protected:
  std::wstring FFileName;
};

// The locale forms the typed operations write and read, for callers that show or parse the same
// texts. The Try forms accept what the matching format gives (and a 2-digit year).
std::wstring IniDateToStr(TDateTime Value);
std::wstring IniTimeToStr(TDateTime Value);
std::wstring IniDateTimeToStr(TDateTime Value);
bool IniTryStrToDate(const std::wstring& S, TDateTime& Value);
bool IniTryStrToTime(const std::wstring& S, TDateTime& Value);
bool IniTryStrToDateTime(const std::wstring& S, TDateTime& Value);

// =============================================================================================
// INI file through the private-profile functions
// =============================================================================================

// Reads and writes go straight to the operating system, which keeps the file in its cache;
// UpdateFile (and destruction) flushes that cache to disk. The two classes differ only in how
// much one read may return.
class TIniFile : public TCustomIniFile {
 public:
  // A value reads at most 2,047 characters, a section's key list at most 16,384.
  explicit TIniFile(const std::wstring& FileName) : TIniFile(FileName, 2048, 16384) {}
  ~TIniFile() override;

  // Default when the key is missing.
  std::wstring ReadString(const std::wstring& Section, const std::wstring& Ident,
                          const std::wstring& Default) override;
  // Raises EIniFileException "Unable to write to <file>" on failure.
  void WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) override;
  void ReadSection(const std::wstring& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  using TCustomIniFile::ReadSections;
  void ReadSectionValues(const std::wstring& Section, TStrings& Strings) override;
  void EraseSection(const std::wstring& Section) override;  // raises like WriteString
  void DeleteKey(const std::wstring& Section, const std::wstring& Ident) override;  // silent
  void UpdateFile() override;

 protected:
  TIniFile(const std::wstring& FileName, int ValueBufferSize, int SectionBufferSize)
      : TCustomIniFile(FileName), FValueBufferSize(ValueBufferSize), FSectionBufferSize(SectionBufferSize) {}

 private:
  int FValueBufferSize;
  int FSectionBufferSize;
};

// A value reads at most 4,095 characters, a section's key list at most 64,000.
class TQvIniFile : public TIniFile {
 public:
  explicit TQvIniFile(const std::wstring& FileName) : TIniFile(FileName, 4096, 64000) {}
};

// =============================================================================================
// INI file in memory, sections editable
// =============================================================================================

// FSections holds one item per section in file order: the section's name with its own hashed
// list of lines as the owned object (each line "key=value", or a bare line). Sections and keys
// may occur twice; a lookup finds the last. Lines are kept as read (keys trimmed), so a value
// keeps the blanks around it. UpdateFile always writes UTF-16 LE with FF FE.
class TQvMemIniFile : public TCustomIniFile {
 public:
  // Loads the file when it exists; a missing file gives an empty INI.
  explicit TQvMemIniFile(const std::wstring& FileName);
  ~TQvMemIniFile() override;

  // The text after "=" of the key's line, also when empty; Default when section or key is
  // missing (a bare line has no value).
  std::wstring ReadString(const std::wstring& Section, const std::wstring& Ident,
                          const std::wstring& Default) override;
  void WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) override;
  void ReadSection(const std::wstring& Section, TStrings& Strings) override;
  // As ReadSection; with bAddToList the names are added to what the list holds.
  void ReadSectionNames(const std::wstring& Section, TStrings& Strings, bool bAddToList);
  void ReadSections(TStrings& Strings) override;
  using TCustomIniFile::ReadSections;
  void ReadSectionValues(const std::wstring& Section, TStrings& Strings) override;
  void EraseSection(const std::wstring& Section) override;
  void DeleteKey(const std::wstring& Section, const std::wstring& Ident) override;
  void UpdateFile() override;
  bool SectionExists(const std::wstring& Section) override;  // true when the section holds a line

  void Clear();
  // Appends the whole file as lines: per section "[name]", its lines, one empty line.
  void GetStrings(TStrings& List) const;
  // Replaces the content by parsing List (see the unit's file format).
  void SetStrings(const TStrings& List);
  // Exchange the line at index with the one before / after it, when both exist.
  void MoveSectionUp(const std::wstring& Section, int index);
  void MoveSectionDown(const std::wstring& Section, int index);
  void RenameSection(const std::wstring& OldName, const std::wstring& NewName);
  // Erases the section, appends a new one named Section (trimmed) and adds each line of List
  // that does not begin with ";" (empty lines too), preceded by "1=" with bAddKey.
  void SetSection(const std::wstring& Section, const TStrings& List, bool bAddKey);
  // Sorts the section's lines without case in the user's locale order; every line is kept.
  void SortSection(const std::wstring& Section);
  // A new name; with Reload the file of that name is loaded (the content stays when that fails).
  void Rename(const std::wstring& FileName, bool Reload);

  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  int GetSectionCount() const { return FSections.GetCount(); }

 private:
  THashedStringList* AddSection(const std::wstring& Name);
  THashedStringList* FindSection(const std::wstring& Section) const;
  void LoadValues();
  void ParseLines(const std::vector<std::wstring>& Lines);
  std::vector<std::wstring> BuildLines() const;

  THashedStringList FSections{true};
  bool FCaseSensitive = false;
};

// =============================================================================================
// Helpers shared by the INI classes
// =============================================================================================
namespace IniFileSupport {

// Text decoded from a file's bytes. A leading byte-order mark (UTF-8, UTF-16 LE or BE) always
// decides. Without one, the requested encoding is used when the bytes can be text in it: bytes
// holding no zero byte cannot be UTF-16 text (every ASCII character of UTF-16 has one), and
// bytes that break UTF-8 are not UTF-8. Otherwise, and without a request, the 8-bit rule
// applies: valid UTF-8 with characters beyond ASCII reads as UTF-8, anything else in the ANSI
// code page.
struct TDecodedText {
  std::wstring Text;
  TEncoding Encoding{0};  // the encoding the bytes were decoded with
  bool FromMark = false;  // decided by a byte-order mark
};
TDecodedText DecodeBytes(const std::vector<uint8_t>& Bytes, const TEncoding* Requested);

// The whole file; raises the platform's file error (EFOpenError) when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::wstring& FileName);
// Lines split at CR LF, CR or LF; a final line break adds no empty line.
std::vector<std::wstring> SplitLines(const std::wstring& Text);
// Text in Encoding preceded by its byte-order mark; every line, the last too, ends with CR LF.
std::vector<uint8_t> EncodeLines(const std::vector<std::wstring>& Lines, const TEncoding& Encoding);
// True when Bytes, written by EncodeLines, decode without a requested encoding (as a new object
// reads the file) to exactly these lines.
bool ReadsBackAs(const std::vector<uint8_t>& Bytes, const std::vector<std::wstring>& Lines);

// Writes Bytes to a new file in FileName's folder and then moves it into FileName's place, so a
// failure at any step leaves the old file whole (and no new file behind). A read-only target is
// refused. Raises EFCreateError "Cannot create file "<FileName>". <system message>".
void WriteFileReplacing(const std::wstring& FileName, const std::vector<uint8_t>& Bytes);

// ---- Private-profile calls --------------------------------------------------------------------
// The value of Ident (Default when the key is missing) read with a buffer of FirstSize
// characters; with GrowBy > 0 a value that did not fit is read again with GrowBy more.
std::wstring ProfileReadValue(const std::wstring& FileName, const std::wstring& Section,
                              const std::wstring& Ident, const std::wstring& Default, int FirstSize,
                              int GrowBy);
// Section names (Section null) or the key names of a section, with a buffer of Size characters.
std::vector<std::wstring> ProfileReadNames(const std::wstring& FileName, const std::wstring* Section, int Size);
// The section's lines key=value; the buffer starts at 4,096 characters and is multiplied by 4
// while the list does not fit.
std::vector<std::wstring> ProfileReadSectionLines(const std::wstring& FileName, const std::wstring& Section);
// WritePrivateProfileStringW; a null Value deletes the key, a null Ident the section.
bool ProfileWrite(const std::wstring& FileName, const wchar_t* Section, const wchar_t* Ident, const wchar_t* Value);
// Writes the operating system's cached copy of the file to disk.
void ProfileFlush(const std::wstring& FileName);
// EIniFileException "Unable to write to <FileName>".
[[noreturn]] void RaiseWriteError(const std::wstring& FileName);
// Clears Strings and adds Items inside one update bracket.
// Replaces a list's items inside one update bracket (the platform's list or the wide list).
template <class TList>
void FillStrings(TList& Strings, const std::vector<std::wstring>& Items) {
  Strings.BeginUpdate();
  try {
    Strings.Clear();
    for (const auto& item : Items) Strings.Add(item);
  } catch (...) {
    Strings.EndUpdate();
    throw;
  }
  Strings.EndUpdate();
}

}  // namespace IniFileSupport
