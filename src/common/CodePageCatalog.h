#pragma once
// The engine behind the two code-page catalogue units (CharsetMap and unitCharsetMap): one
// catalogue of character sets built once from MLang's list of valid code pages (or from a
// fixed table when MLang cannot serve), lookups by display name, MIME name and code page, the
// common part of the encoding lists, and the conversions between UTF-16 and code pages.
//
// Each unit owns one TCodePageCatalog with its own fixed table, so the two catalogues, their
// MLang interfaces and their defaults stay independent; only the code is shared.
//
// Conversions size their output by what the conversion can produce: code pages the system
// knows have a fixed bound per character (one character per byte when decoding, the code
// page's longest character when encoding), so a single pass suffices; for the others
// (ISO-2022 forms, EUC-JP through MLang, ...) the conversion is first asked how much room it
// needs, because escape sequences can make the output many times longer than the input.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct IMultiLanguage2;
class TStrings;

// One row of a code-page catalogue (field order as the system declares it).
struct TCharsetRec {
  std::wstring Name;             // display name
  std::wstring URLSuffix;        // a country domain such as ".jp", or empty
  int32_t CodePage = 0;          // Windows code page number
  uint8_t CharSet = 0;           // GDI character set of the code page
  std::wstring MIMECharsetName;  // web and mail name of the charset, or empty
  std::wstring CharsetName;      // name of the GDI constant, as text (nothing reads it)
};

namespace codepage {

// Code pages with a fixed meaning in the catalogues.
constexpr int cpAnsi = 0;  // the system's ANSI code page
constexpr int cpAutoDetect = 50001;
constexpr int cpUsAscii = 20127;
constexpr int cpLatin1 = 28591;  // converted as 1252 where the units say so
constexpr int cpWindows1252 = 1252;
constexpr int cpUtf16LE = 1200;
constexpr int cpUtf16BE = 1201;
constexpr int cpUtf8 = 65001;
constexpr int cpEucJapanese = 51932;
constexpr int cpJisEucJapanese = 20932;  // the system's own table for EUC-JP bytes

// The text "Auto-Detect", which the lookups know without a catalogue row.
extern const wchar_t* const sAutoDetect;

// The fixed catalogue table of CharsetMap (37 rows; unitCharsetMap uses rows 1 to 36). The
// two "US ASCII" rows carry code page 0, which each catalogue replaces by its default.
std::vector<TCharsetRec> FixedCharsetTable();

// 20127 on the NT family from major version 5 on, else 0 (the ANSI code page).
int PlatformDefaultCodePage();
// The locale's default ANSI code page (LOCALE_IDEFAULTANSICODEPAGE read as a number);
// GetACP when it cannot be read.
int LocaleAnsiCodePage(uint32_t Locale);
// Equality ignoring the case of the ASCII letters only.
bool SameTextAscii(const std::wstring& A, const std::wstring& B);

// Whether the system's own conversions know the code page, and its longest character in bytes
// (0 when the system does not know it).
int SystemMaxCharSize(int CodePage);

// The system conversions (MultiByteToWideChar / WideCharToMultiByte, flags 0, no default
// character), sized as described above. False, with Dest empty, when nothing came out.
bool SystemToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest);
bool SystemFromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest);

class TCodePageCatalog {
 public:
  // FixedTable: the unit's table; rows with code page 0 stand for the default code page and
  // get it now. SeedRows: the two table rows copied ahead of MLang's rows. WithMLang False
  // builds the catalogue from the fixed table only (tests of the table-only behaviour).
  TCodePageCatalog(std::vector<TCharsetRec> FixedTable, size_t SeedRow1, size_t SeedRow2,
                   bool WithMLang = true);
  ~TCodePageCatalog();
  TCodePageCatalog(const TCodePageCatalog&) = delete;
  TCodePageCatalog& operator=(const TCodePageCatalog&) = delete;

  // Builds the catalogue once. Raises EOleSysError when MLang is expected but the system
  // cannot create it (nothing is built then, so a later call tries again).
  void Init();

  int GetDefaultCodePage() const { return FDefaultCodePage; }
  int GetDefaultAnsiCodePage() const { return FDefaultAnsiCodePage; }
  const std::vector<TCharsetRec>& GetCharsetTable() const { return FCharsetTable; }
  const std::vector<TCharsetRec>& GetCharsetList() const { return FCharsetList; }
  bool GetInitialized() const { return FInitialized.load(std::memory_order_acquire); }
  bool GetUseMultiLang() const { return FUseMultiLang; }
  IMultiLanguage2* GetMultiLang() const { return FMultiLang; }

  // ---- Lookups (the catalogue must be built) ------------------------------------------------
  const TCharsetRec* FindCodePage(int CodePage) const;
  // "Auto-Detect" exactly gives 50001; otherwise the first row whose Name equals Name
  // ignoring ASCII case; Default when none.
  int NameToCodePage(const std::wstring& Name, int Default) const;
  // The Name of the first row with CodePage; Missing when none.
  std::wstring CodePageToName(int CodePage, const std::wstring& Missing) const;
  // "us-ascii": the default code page; "windows-<digits>": the number (1252 when the rest is
  // no number); otherwise the first row with that MIME name; the default code page when none.
  int MimeToCodePage(const std::wstring& Name) const;
  std::wstring CodePageToMime(int CodePage) const;

  // Steps shared by both encoding lists: the catalogue names without consecutive repeats, then
  // UTF-16 BE, UTF-16 LE, UTF-8 (each with its " []" twin when WithBOM) and the ANSI code page
  // moved to the top. NameOf is the unit's CodePageToCharsetName. The list's own IndexOf
  // decides which entry equals a name.
  void FillEncodingListCore(TStrings& List, bool WithBOM,
                            const std::function<std::wstring(int)>& NameOf) const;

  // ---- Conversions --------------------------------------------------------------------------
  // MLang serves when the catalogue was built from it and CodePage is not 0; a failed MLang
  // call falls back to the system conversion, and where the system lacks the code page, to our
  // own converter of it (CodePageConvert.h). The UTF-16 forms are always converted by our own
  // code. False (Dest empty) when nothing came out.
  bool ToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest) const;
  bool FromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest) const;
  // Into a caller's buffer of DestSize elements: the count written; 0 when the conversion
  // failed or its result does not fit (nothing useful is written then).
  int ToWideBuffer(int CodePage, const char* Src, int Len, wchar_t* Dest, int DestSize) const;
  int FromWideBuffer(int CodePage, const wchar_t* Src, int Count, char* Dest, int DestSize) const;

 private:
  void BuildFromTable();
  void AppendMissingTableRows();
  bool BuildFromMLang();  // false when enumeration could not start
  void ReleaseMLang();
  bool UsesMLang(int CodePage) const { return FUseMultiLang && FMultiLang && CodePage != 0; }
  bool MLangToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest) const;
  bool MLangFromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest) const;

  int FDefaultCodePage = 0;
  int FDefaultAnsiCodePage = 0;
  std::vector<TCharsetRec> FCharsetTable;
  std::vector<TCharsetRec> FCharsetList;
  size_t FSeedRow1;
  size_t FSeedRow2;
  bool FWithMLang;
  IMultiLanguage2* FMultiLang = nullptr;
  bool FUseMultiLang = false;
  std::atomic<bool> FInitialized{false};
  std::mutex FInitLock;
  // COM was initialised by Init on this thread and is uninitialised with the interface.
  bool FComInitialized = false;
  unsigned long FComThread = 0;
};

// The detect entry of an encoding list at its top; with RemoveExisting an entry equal to it
// (by the list's IndexOf) is deleted first.
void InsertDetectEntry(TStrings& List, const std::wstring& Name, bool RemoveExisting);

}  // namespace codepage
