#pragma once
// The INI classes through which the program keeps its settings and reads its data files:
// - TMemIniFile / TMemIniFileW: an INI file held in memory in the encoding of the file (or the
//   one asked for), names looked up without case through hash tables. The settings file
//   (UTF-16) and the language files (UTF-8) are kept in it.
// - TIniFile / TIniFileW: an INI file read and written on disk through the operating system's
//   private-profile functions; TIniFileW returns values of any length.
// - TIniFileUTF16: a private-profile INI file converted to UTF-16 LE first, so that the operating
//   system reads and writes it as Unicode, and every access serialised by a lock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/QvIniFiles.h"
#include "common/QvUnicodeStrings.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SyncObjs.h"
#include "platform/SysUtils.h"

// =============================================================================================
// INI file in memory
// =============================================================================================

struct TMemIniSection;

// File format read: lines split at CR LF, CR or LF and trimmed of characters up to U+0020;
// empty lines and lines beginning with ";" are skipped; "[name]" starts a section (a name seen
// before continues that section, so no line under a repeated header is lost); lines before the
// first header are skipped; a line without "=" is a bare line, otherwise the key is the text
// before the first "=" and the value the text after it, blanks around both removed.
//
// Encoding: a byte-order mark (UTF-8, UTF-16 LE or BE) decides how the file is read and written,
// whatever encoding was asked for. Without a mark the encoding asked for is used (UTF-16 only for
// bytes that can be UTF-16 text), else UTF-8 when the bytes are UTF-8 beyond ASCII, else the ANSI
// code page.
//
// UpdateFile writes per section "[name]", its lines as stored and one empty line, every line
// ended by CR LF, preceded by the encoding's byte-order mark. A file kept in the ANSI code page is
// written as UTF-8 with its mark instead when plain ANSI would not read back as the same text
// (characters the code page lacks, or bytes that would pass as UTF-8). It writes a new file and
// moves it into the old one's place, so a failure leaves the old file whole.
class TMemIniFile : public TCustomIniFile {
 public:
  // Loads the file; a missing file (or an empty name) gives an empty INI. Raises the platform's
  // file error when the file exists but cannot be read.
  explicit TMemIniFile(const std::wstring& FileName, const TEncoding* Encoding = nullptr);
  ~TMemIniFile() override;  // does not write the file

  // The value of the key's first line (also when empty); Default when the section or the key is
  // missing or the line is bare.
  std::wstring ReadString(const std::wstring& Section, const std::wstring& Ident,
                          const std::wstring& Default) override;
  // Sets the value of the key's first line (keeping the key's letter case as stored); a new key
  // goes to the end of its section, a new section to the end of the file. Nothing is written.
  void WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) override;
  void ReadSection(const std::wstring& Section, TStrings& Strings) override;  // bare lines too
  void ReadSections(TStrings& Strings) override;
  using TCustomIniFile::ReadSections;
  void ReadSectionValues(const std::wstring& Section, TStrings& Strings) override;  // as stored
  void EraseSection(const std::wstring& Section) override;
  void DeleteKey(const std::wstring& Section, const std::wstring& Ident) override;  // its first line
  // Raises the platform's file error when the file cannot be written; the content and the
  // modified flag then stay.
  void UpdateFile() override;
  bool SectionExists(const std::wstring& Section) override;
  bool ValueExists(const std::wstring& Section, const std::wstring& Ident) override;  // bare lines too

  void Clear();
  // A new name; with Reload the file of that name is loaded as the constructor does, with the
  // encoding asked for at creation (a failed load keeps the content).
  void Rename(const std::wstring& FileName, bool Reload);

  // The encoding UpdateFile writes in.
  const TEncoding* GetEncoding() const { return &FEncoding; }
  bool GetModified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

 private:
  TMemIniSection* FindSection(const std::wstring& Section) const;
  TMemIniSection& GetOrAddSection(const std::wstring& Section);
  void LoadValues();
  std::vector<std::wstring> BuildLines() const;

  std::vector<std::unique_ptr<TMemIniSection>> FSections;
  // Section names upper-cased in the user's locale, to their places; rebuilt lazily after a
  // section goes away.
  mutable std::unordered_map<std::wstring, size_t> FSectionIndex;
  mutable bool FSectionIndexValid = false;
  std::optional<TEncoding> FRequestedEncoding;
  TEncoding FEncoding{0};
  bool FModified = false;
};

class TMemIniFileW : public TMemIniFile {
 public:
  using TMemIniFile::TMemIniFile;

  // The stored value; Default when it is missing, bare or empty.
  std::wstring ReadString(const std::wstring& Section, const std::wstring& Ident,
                          const std::wstring& Default) override;
  // Value receives what ReadString returns; true exactly when the stored value is not empty.
  bool ReadWideString(const std::wstring& Key, const std::wstring& ValueName, const std::wstring& DefValue,
                      std::wstring& Value);
  // As ReadWideString, then every "&" is removed from Value (menu accelerators of a caption).
  bool ReadWideStringHint(const std::wstring& Key, const std::wstring& ValueName, const std::wstring& DefValue,
                          std::wstring& Value);
  void WriteWideString(const std::wstring& Key, const std::wstring& ValueName, const std::wstring& Value);
};

// =============================================================================================
// INI files through the private-profile functions
// =============================================================================================

// TIniFile itself lives in QvIniFiles.h; the wide form adds the large reads.

class TIniFileW : public TIniFile {
 public:
  using TIniFile::TIniFile;

  // The value of any length: the buffer starts at 2,048 characters and grows by 0x4000 while
  // the value does not fit. Default when the key is missing.
  std::wstring ReadString(const std::wstring& Section, const std::wstring& Ident,
                          const std::wstring& Default) override;
  // The same from a first buffer of 0x8000 characters growing by 0x8000; an empty string when
  // the value is empty or the call fails.
  std::wstring ReadLargeString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Default);
  // Value is ReadLargeString's text and the result true; when that is empty, Default and false.
  bool ReadLargeWideString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Default,
                           std::wstring& Value);
  // The section's lines key=value, from a buffer that grows until the list fits.
  void ReadSectionValues(const std::wstring& Section, TStrings& Strings) override;
};

// A private-profile INI file kept as UTF-16 LE. Every read, write and deletion holds FLock, also
// those reached through the typed operations of the base (they go through ReadString and
// WriteString). Failed writes and section erasures raise EIniFileException like TIniFileW.
class TIniFileUTF16 : public TIniFile {
 public:
  // An existing file that does not begin with FF FE is read as text (its byte-order mark, else
  // UTF-8 beyond ASCII, else the ANSI code page) and written back as UTF-16 LE with FF FE and
  // CR LF line ends (a new file replacing the old one); a missing file is created holding FF FE.
  // Errors are raised.
  explicit TIniFileUTF16(const std::wstring& sFile);
  ~TIniFileUTF16() override;  // flushes, then the lock goes

  // At most 4,095 characters; Default when the key is missing.
  std::wstring ReadString(const std::wstring& Section, const std::wstring& Ident,
                          const std::wstring& Default) override;
  // Any length: the buffer starts at 0x8000 characters and grows by 0x8000.
  std::wstring ReadStringEx(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Default);
  // Value receives ReadString; always true.
  bool ReadWideString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Default,
                      std::wstring& Value);
  void ReadSection(const std::wstring& Section, TElWideStringList& Strings);
  void ReadSection(const std::wstring& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  using TIniFile::ReadSections;
  void ReadSectionValues(const std::wstring& Section, TElWideStringList& Strings);
  void ReadSectionValues(const std::wstring& Section, TStrings& Strings) override;
  void WriteString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value) override;
  void WriteWideString(const std::wstring& Section, const std::wstring& Ident, const std::wstring& Value);
  void DeleteKey(const std::wstring& Section, const std::wstring& Ident) override;  // silent
  void EraseSection(const std::wstring& Section) override;
  // Flushes the operating system's cache for the file (without the lock).
  void UpdateFile() override;

  const std::wstring& GetFilePath() const { return FFilePath; }

 protected:
  // The lock every access holds, for descendants that group several accesses into one.
  TCriticalSection& GetLock() { return FLock; }

 private:
  std::wstring FFilePath;
  TCriticalSection FLock;
};

// The byte-order mark at the stream's position: 1 for FF FE (UTF-16 LE), 2 for FE FF (UTF-16 BE)
// and 0 for EF BB BF (UTF-8), the stream then standing after the mark; 3 for none, the position
// restored.
int DetectStreamBOM(TStream& Stream);
