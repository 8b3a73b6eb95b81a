// The shared engine of the code-page catalogues: building from MLang or the fixed table,
// lookups, the common steps of the encoding lists and the sized conversions.
#include "common/CodePageCatalog.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Win.h"
// Win.h first: mlang.h needs the COM declarations of <windows.h>.
#include <mlang.h>
#include <objbase.h>

#include "common/CodePageConvert.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace codepage {

// mingw's import libraries do not carry these identifiers, so the project holds its own copies
// under its own names (no clash with a library that does define them).
const CLSID kCLSID_CMultiLanguage = {
    0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
const IID kIID_IMultiLanguage2 = {
    0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

const wchar_t* const sAutoDetect = L"Auto-Detect";

namespace {

// MLang hands out at most this many records per Next call (the buffer holds 10 MIMECPINFO).
constexpr ULONG kEnumBatch = 10;

// Rows the encoding lists cannot do without: the Unicode forms are listed at the top of every
// encoding list, so a catalogue lacking one of them (MLang under some systems has no 1201, the
// fixed table has neither UTF-16 form) gets it, named as MLang names them.
const TCharsetRec kUnicodeRows[] = {
    {L"Unicode (UTF-8)", L"", cpUtf8, 0, L"utf-8", L"ANSI_CHARSET"},
    {L"Unicode", L"", cpUtf16LE, 0, L"unicode", L"ANSI_CHARSET"},
    {L"Unicode (Big-Endian)", L"", cpUtf16BE, 0, L"unicodeFFFE", L"ANSI_CHARSET"},
};

std::wstring FixedString(const wchar_t* S, size_t MaxLen) {
  size_t n = 0;
  while (n < MaxLen && S[n] != 0) ++n;
  return std::wstring(S, n);
}

bool AllDigits(const wchar_t* S) {
  if (*S == 0) return false;
  for (; *S; ++S)
    if (*S < L'0' || *S > L'9') return false;
  return true;
}

// EUC forms the system may know only through MLang, or not at all, are read and written through
// a system table that holds them: 20932 has EUC-JP's own two-byte form, and 949 and 936 are
// supersets of EUC-KR and GB2312 (every EUC-KR or GB2312 text reads the same through them).
UINT SystemCodePage(int CodePage) {
  int stand = 0;
  switch (CodePage) {
    case cpEucJapanese:
      stand = cpJisEucJapanese;
      break;
    case cpEucKorean:
      stand = cpKorean;
      break;
    case cpGb2312:
      stand = cpChineseSimplified;
      break;
    default:
      break;
  }
  if (stand != 0 && SystemMaxCharSize(CodePage) == 0) return static_cast<UINT>(stand);
  return static_cast<UINT>(CodePage);
}

}  // namespace

std::vector<TCharsetRec> FixedCharsetTable() {
  // Corrected against the encodings the rows name: Hebrew (ISO) is iso-8859-8; KOI8-R is code
  // page 20866 (20878 does not exist); iso-2022-kr is code page 50225, so that row is named
  // "Korean (ISO)" as MLang names it, and "Korean" keeps meaning 949; Shift-JIS carries its
  // registered name shift_jis; the GDI constant names follow the character sets (Thai 222 is
  // THAI_CHARSET, 0 is ANSI_CHARSET).
  return {
      {L"Auto Detect", L"", cpAutoDetect, 0, L"", L"AUTO_DETECT"},
      {L"US ASCII", L"", 0, 0, L"", L"ANSI_CHARSET"},
      {L"US ASCII", L"", 0, 0, L"us-ascii", L"ANSI_CHARSET"},
      {L"Western Europe (ISO)", L"", 28591, 0, L"iso-8859-1", L"ANSI_CHARSET"},
      {L"Western Europe (Windows)", L"", 1252, 0, L"windows-1252", L"ANSI_CHARSET"},
      {L"Latin (3)", L"", 28593, 162, L"iso-8859-3", L"TURKISH_CHARSET"},
      {L"Latin (9)", L"", 28605, 0, L"iso-8859-15", L"ANSI_CHARSET"},
      {L"Thai", L".th", 874, 222, L"iso-8859-11", L"THAI_CHARSET"},
      {L"Japanese (JIS)", L".jp", 50220, 128, L"iso-2022-jp", L"SHIFTJIS_CHARSET"},
      {L"Japanese (EUC)", L"", 51932, 128, L"euc-jp", L"SHIFTJIS_CHARSET"},
      {L"Japanese (EUC)", L"", 51932, 128, L"x-euc-jp", L"SHIFTJIS_CHARSET"},
      {L"Japanese (Shift-JIS)", L"", 932, 128, L"shift_jis", L"SHIFTJIS_CHARSET"},
      {L"Japanese (Shift-JIS)", L"", 932, 128, L"x-shift-jis", L"SHIFTJIS_CHARSET"},
      {L"Chinese - Simplified (GB2312)", L"", 936, 134, L"gb2312", L"GB2312_CHARSET"},
      {L"Chinese - Simplified (HZ)", L"", 52936, 134, L"hz-gb-2312", L"GB2312_CHARSET"},
      {L"Chinese - Traditional (Big5)", L".cn", 950, 136, L"big5", L"CHINESEBIG5_CHARSET"},
      {L"Chinese - Traditional (Big5)", L"", 950, 136, L"x-big5", L"CHINESEBIG5_CHARSET"},
      {L"Korean (ISO)", L"", 50225, 129, L"iso-2022-kr", L"HANGEUL_CHARSET"},
      {L"Korean", L".kr", 949, 129, L"KS_C_5601-1987", L"HANGEUL_CHARSET"},
      {L"Korean (EUC)", L"", 51949, 129, L"euc-kr", L"HANGEUL_CHARSET"},
      {L"Korean (EUC)", L"", 51949, 129, L"x-euc-kr", L"HANGEUL_CHARSET"},
      {L"Central European (ISO)", L"", 28592, 238, L"iso-8859-2", L"EASTEUROPE_CHARSET"},
      {L"Central European (Windows)", L"", 1250, 238, L"windows-1250", L"EASTEUROPE_CHARSET"},
      {L"Russian (KOI8-R)", L".ru", 20866, 204, L"koi8-r", L"RUSSIAN_CHARSET"},
      {L"Russian (KOI8-R)", L"", 20866, 204, L"x-koi8-r", L"RUSSIAN_CHARSET"},
      {L"Russian (KOI8)", L"", 20866, 204, L"koi8", L"RUSSIAN_CHARSET"},
      {L"Russian (KOI8)", L"", 20866, 204, L"x-koi8", L"RUSSIAN_CHARSET"},
      {L"Russian (ISO)", L"", 28595, 204, L"iso-8859-5", L"RUSSIAN_CHARSET"},
      {L"Russian (Windows)", L"", 1251, 204, L"windows-1251", L"RUSSIAN_CHARSET"},
      {L"Greek (ISO)", L"", 28597, 161, L"iso-8859-7", L"GREEK_CHARSET"},
      {L"Greek (Windows)", L".gr", 1253, 161, L"windows-1253", L"GREEK_CHARSET"},
      {L"Turkish (ISO)", L".tr", 28599, 162, L"iso-8859-9", L"TURKISH_CHARSET"},
      {L"Hebrew (Windows)", L".il", 1255, 177, L"windows-1255", L"HEBREW_CHARSET"},
      {L"Hebrew (ISO)", L"", 28598, 177, L"iso-8859-8", L"HEBREW_CHARSET"},
      {L"Arabic (ISO)", L"", 28596, 178, L"iso-8859-6", L"ARABIC_CHARSET"},
      {L"Baltic (ISO)", L"", 28594, 186, L"iso-8859-4", L"BALTIC_CHARSET"},
      {L"Unicode (UTF-8)", L"", cpUtf8, 0, L"utf-8", L"ANSI_CHARSET"},
      // Every other page the detector can answer, so that a detected page always has a name
      // where the system's own list lacks it.
      {L"Turkish (Windows)", L"", 1254, 162, L"windows-1254", L"TURKISH_CHARSET"},
      {L"Baltic (Windows)", L"", 1257, 186, L"windows-1257", L"BALTIC_CHARSET"},
      {L"Arabic (Windows)", L"", 1256, 178, L"windows-1256", L"ARABIC_CHARSET"},
      {L"Vietnamese (Windows)", L"", 1258, 163, L"windows-1258", L"VIETNAMESE_CHARSET"},
      {L"Cyrillic (DOS)", L"", 866, 204, L"cp866", L"RUSSIAN_CHARSET"},
      {L"OEM United States", L"", 437, 0, L"IBM437", L"ANSI_CHARSET"},
      {L"Western European (DOS)", L"", 850, 0, L"ibm850", L"ANSI_CHARSET"},
      {L"Central European (DOS)", L"", 852, 238, L"ibm852", L"EASTEUROPE_CHARSET"},
      {L"OEM Cyrillic", L"", 855, 204, L"IBM855", L"RUSSIAN_CHARSET"},
      {L"Turkish (DOS)", L"", 857, 162, L"ibm857", L"TURKISH_CHARSET"},
      {L"Hebrew (DOS)", L"", 862, 177, L"DOS-862", L"HEBREW_CHARSET"},
  };
}

int PlatformDefaultCodePage() {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const bool ok = GetVersionExW(&vi) != 0;
#pragma GCC diagnostic pop
  return ok && vi.dwPlatformId == VER_PLATFORM_WIN32_NT && vi.dwMajorVersion >= 5 ? cpUsAscii : 0;
}

int LocaleAnsiCodePage(uint32_t Locale) {
  wchar_t buf[16] = {};
  if (GetLocaleInfoW(Locale, LOCALE_IDEFAULTANSICODEPAGE, buf, 16) > 1 && AllDigits(buf) && wcslen(buf) <= 9)
    return static_cast<int>(wcstol(buf, nullptr, 10));
  return static_cast<int>(GetACP());
}

bool SameTextAscii(const std::wstring& A, const std::wstring& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    wchar_t a = A[i], b = B[i];
    if (a >= L'A' && a <= L'Z') a += 32;
    if (b >= L'A' && b <= L'Z') b += 32;
    if (a != b) return false;
  }
  return true;
}

int SystemMaxCharSize(int CodePage) {
  if (CodePage < 0) return 0;
  CPINFO ci;
  if (!GetCPInfo(static_cast<UINT>(CodePage), &ci)) return 0;
  return static_cast<int>(ci.MaxCharSize);
}

namespace {

// Forms that switch character sets with escape or shift sequences (ISO-2022, HZ, UTF-7, the
// EBCDIC double-byte pages, ISCII): how long their output gets depends on the text, so only
// the conversion itself can say how much room it needs.
bool IsStatefulForm(int CodePage) {
  return (CodePage >= 50220 && CodePage <= 50229) || CodePage == 52936 || CodePage == 65000 ||
         (CodePage >= 50930 && CodePage <= 50939) || (CodePage >= 57002 && CodePage <= 57011);
}

// UTF-16 units per byte at most when decoding (1), or 0 when the conversion must be asked.
int DecodeBound(int CodePage) {
  return !IsStatefulForm(CodePage) && SystemMaxCharSize(CodePage) > 0 ? 1 : 0;
}

// Bytes per UTF-16 unit at most when encoding, or 0 when the conversion must be asked.
int EncodeBound(int CodePage) {
  if (CodePage == cpUtf8) return 3;  // a surrogate pair gives four bytes for two units
  if (IsStatefulForm(CodePage)) return 0;
  const int maxChar = SystemMaxCharSize(CodePage);
  return maxChar == 1 || maxChar == 2 || CodePage == 54936 ? maxChar : 0;
}

}  // namespace

bool SystemToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest) {
  Dest.clear();
  if (!Src || Len == 0 || Len > static_cast<size_t>(INT_MAX) || CodePage < 0) return false;
  const UINT cp = SystemCodePage(CodePage);
  const int n = static_cast<int>(Len);
  int room = DecodeBound(static_cast<int>(cp)) > 0 ? n : MultiByteToWideChar(cp, 0, Src, n, nullptr, 0);
  if (room <= 0) return false;
  Dest.resize(static_cast<size_t>(room));
  int got = MultiByteToWideChar(cp, 0, Src, n, Dest.data(), room);
  if (got <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    room = MultiByteToWideChar(cp, 0, Src, n, nullptr, 0);
    if (room > 0) {
      Dest.resize(static_cast<size_t>(room));
      got = MultiByteToWideChar(cp, 0, Src, n, Dest.data(), room);
    }
  }
  if (got <= 0) {
    Dest.clear();
    return false;
  }
  Dest.resize(static_cast<size_t>(got));
  return true;
}

bool SystemFromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest) {
  Dest.clear();
  if (!Src || Count == 0 || Count > static_cast<size_t>(INT_MAX) || CodePage < 0) return false;
  const UINT cp = SystemCodePage(CodePage);
  const int n = static_cast<int>(Count);
  const int maxChar = EncodeBound(static_cast<int>(cp));
  long long room = maxChar > 0 ? static_cast<long long>(maxChar) * n : 0;
  if (room <= 0 || room > INT_MAX) room = WideCharToMultiByte(cp, 0, Src, n, nullptr, 0, nullptr, nullptr);
  if (room <= 0) return false;
  Dest.resize(static_cast<size_t>(room));
  int got = WideCharToMultiByte(cp, 0, Src, n, Dest.data(), static_cast<int>(room), nullptr, nullptr);
  if (got <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    room = WideCharToMultiByte(cp, 0, Src, n, nullptr, 0, nullptr, nullptr);
    if (room > 0) {
      Dest.resize(static_cast<size_t>(room));
      got = WideCharToMultiByte(cp, 0, Src, n, Dest.data(), static_cast<int>(room), nullptr, nullptr);
    }
  }
  if (got <= 0) {
    Dest.clear();
    return false;
  }
  Dest.resize(static_cast<size_t>(got));
  return true;
}

// ---- Catalogue ----------------------------------------------------------------------------------

TCodePageCatalog::TCodePageCatalog(std::vector<TCharsetRec> FixedTable, size_t SeedRow1, size_t SeedRow2,
                                   bool WithMLang)
    : FCharsetTable(std::move(FixedTable)), FSeedRow1(SeedRow1), FSeedRow2(SeedRow2), FWithMLang(WithMLang) {
  FDefaultCodePage = PlatformDefaultCodePage();
  for (TCharsetRec& rec : FCharsetTable)
    if (rec.CodePage == 0) rec.CodePage = FDefaultCodePage;
  FDefaultAnsiCodePage = LocaleAnsiCodePage(LOCALE_USER_DEFAULT);
}

TCodePageCatalog::~TCodePageCatalog() {
  ReleaseMLang();
}

void TCodePageCatalog::ReleaseMLang() {
  if (FMultiLang) {
    FMultiLang->Release();
    FMultiLang = nullptr;
  }
  // COM is uninitialised only on the thread that initialised it; on another thread the call
  // would unbalance that thread's own count.
  if (FComInitialized && FComThread == GetCurrentThreadId()) CoUninitialize();
  FComInitialized = false;
}

void TCodePageCatalog::Init() {
  if (FInitialized.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(FInitLock);
  if (FInitialized.load(std::memory_order_relaxed)) return;

  FUseMultiLang = false;
  bool fromMLang = false;
  if (FWithMLang) {
    const HRESULT hrInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool comInitialized = SUCCEEDED(hrInit);  // S_FALSE needs its CoUninitialize too
    IUnknown* unknown = nullptr;
    const HRESULT hr = CoCreateInstance(kCLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                        reinterpret_cast<void**>(&unknown));
    if (FAILED(hr) || !unknown) {
      if (comInitialized) CoUninitialize();
      throw EOleSysError(SysErrorMessage(static_cast<DWORD>(hr)));
    }
    IMultiLanguage2* ml = nullptr;
    unknown->QueryInterface(kIID_IMultiLanguage2, reinterpret_cast<void**>(&ml));
    unknown->Release();
    if (ml) {
      FMultiLang = ml;
      FComInitialized = comInitialized;
      FComThread = GetCurrentThreadId();
      fromMLang = BuildFromMLang();
      FUseMultiLang = true;
    } else if (comInitialized) {
      CoUninitialize();
    }
  }
  if (!fromMLang)
    BuildFromTable();
  else
    AppendMissingTableRows();

  // Step 5: URL suffixes from the first fixed rows of the same code page.
  for (TCharsetRec& rec : FCharsetList) {
    for (const TCharsetRec& fixed : FCharsetTable) {
      if (!rec.URLSuffix.empty()) break;
      if (fixed.CodePage == rec.CodePage && !fixed.URLSuffix.empty()) rec.URLSuffix = fixed.URLSuffix;
    }
  }
  // Step 6: the locale's ANSI code page always has a row.
  if (!FindCodePage(FDefaultAnsiCodePage)) {
    for (const TCharsetRec& fixed : FCharsetTable)
      if (fixed.CodePage == FDefaultAnsiCodePage) {
        FCharsetList.push_back(fixed);
        break;
      }
  }
  for (const TCharsetRec& rec : kUnicodeRows)
    if (!FindCodePage(rec.CodePage)) FCharsetList.push_back(rec);

  FInitialized.store(true, std::memory_order_release);
}

void TCodePageCatalog::BuildFromTable() {
  FCharsetList = FCharsetTable;
}

void TCodePageCatalog::AppendMissingTableRows() {
  // Some MLang implementations list only part of the code pages they know (Wine's lacks the
  // Cyrillic, Greek, Hebrew, Arabic, Thai and Korean pages). Without rows for them a document
  // in such a page would be shown as "Auto-Detect" and could not be chosen in any dialog, so
  // the fixed table's rows of the missing code pages follow MLang's rows, aliases included.
  std::vector<int32_t> listed;
  for (const TCharsetRec& rec : FCharsetList) listed.push_back(rec.CodePage);
  for (const TCharsetRec& fixed : FCharsetTable)
    if (std::find(listed.begin(), listed.end(), fixed.CodePage) == listed.end())
      FCharsetList.push_back(fixed);
}

bool TCodePageCatalog::BuildFromMLang() {
  FCharsetList.clear();
  IEnumCodePage* enumerator = nullptr;
  if (FAILED(FMultiLang->EnumCodePages(MIMECONTF_VALID, 0, &enumerator)) || !enumerator) return false;
  auto* buffer = static_cast<MIMECPINFO*>(CoTaskMemAlloc(kEnumBatch * sizeof(MIMECPINFO)));
  bool any = false;
  if (buffer) {
    for (;;) {
      ULONG fetched = 0;
      if (FAILED(enumerator->Next(kEnumBatch, buffer, &fetched)) || fetched == 0) break;
      if (!any) {
        // The detect entry and Latin 9 lead the catalogue; MLang's list lacks both.
        if (FSeedRow1 < FCharsetTable.size()) FCharsetList.push_back(FCharsetTable[FSeedRow1]);
        if (FSeedRow2 < FCharsetTable.size()) FCharsetList.push_back(FCharsetTable[FSeedRow2]);
        any = true;
      }
      for (ULONG i = 0; i < fetched && i < kEnumBatch; ++i) {
        TCharsetRec rec;
        rec.Name = FixedString(buffer[i].wszDescription, MAX_MIMECP_NAME);
        rec.CodePage = static_cast<int32_t>(buffer[i].uiCodePage);
        rec.CharSet = buffer[i].bGDICharset;
        rec.MIMECharsetName = FixedString(buffer[i].wszWebCharset, MAX_MIMECSET_NAME);
        FCharsetList.push_back(std::move(rec));
      }
    }
    CoTaskMemFree(buffer);
  }
  enumerator->Release();
  // An enumeration that gave nothing leaves the fixed table to serve as the catalogue.
  if (!any) FCharsetList.clear();
  return any;
}

const TCharsetRec* TCodePageCatalog::FindCodePage(int CodePage) const {
  for (const TCharsetRec& rec : FCharsetList)
    if (rec.CodePage == CodePage) return &rec;
  return nullptr;
}

int TCodePageCatalog::NameToCodePage(const std::wstring& Name, int Default) const {
  if (Name == sAutoDetect) return cpAutoDetect;
  for (const TCharsetRec& rec : FCharsetList)
    if (SameTextAscii(rec.Name, Name)) return rec.CodePage;
  return Default;
}

std::wstring TCodePageCatalog::CodePageToName(int CodePage, const std::wstring& Missing) const {
  const TCharsetRec* rec = FindCodePage(CodePage);
  return rec ? rec->Name : Missing;
}

int TCodePageCatalog::MimeToCodePage(const std::wstring& Name) const {
  if (SameTextAscii(Name, L"us-ascii")) return FDefaultCodePage;
  static const std::wstring prefix = L"windows-";
  if (Name.size() >= prefix.size() && SameTextAscii(Name.substr(0, prefix.size()), prefix))
    return StrToIntDef(Name.substr(prefix.size()), cpWindows1252);
  // The table carries the registered "shift_jis"; the hyphenated spelling it used to carry, which
  // settings and files may still hold, must keep finding Japanese rather than the default.
  const std::wstring& name = SameTextAscii(Name, L"shift-jis") ? std::wstring(L"shift_jis") : Name;
  for (const TCharsetRec& rec : FCharsetList)
    if (SameTextAscii(rec.MIMECharsetName, name)) return rec.CodePage;
  return FDefaultCodePage;
}

std::wstring TCodePageCatalog::CodePageToMime(int CodePage) const {
  const TCharsetRec* rec = FindCodePage(CodePage);
  return rec ? rec->MIMECharsetName : std::wstring();
}

// ---- Encoding lists -----------------------------------------------------------------------------

namespace {

// Keeps a list inside one update bracket also when adding raises.
class TUpdateBracket {
 public:
  explicit TUpdateBracket(TStrings& List) : FList(List) { FList.BeginUpdate(); }
  ~TUpdateBracket() { FList.EndUpdate(); }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

 private:
  TStrings& FList;
};

void MoveEncodingToTop(TStrings& List, const std::wstring& Name, bool WithBOMTwin) {
  const int index = List.IndexOf(Name);
  if (index >= 0) List.Delete(index);
  if (WithBOMTwin) List.Insert(0, Name + L" []");
  List.Insert(0, Name);
}

}  // namespace

void TCodePageCatalog::FillEncodingListCore(TStrings& List, bool WithBOM,
                                            const std::function<std::wstring(int)>& NameOf) const {
  TUpdateBracket bracket(List);
  List.Clear();
  // The catalogue holds consecutive rows of the same name (several MIME names of one page).
  const std::wstring* last = nullptr;
  for (const TCharsetRec& rec : FCharsetList) {
    if (last && *last == rec.Name) continue;
    List.Add(rec.Name);
    last = &rec.Name;
  }
  for (int cp : {cpUtf16BE, cpUtf16LE, cpUtf8}) MoveEncodingToTop(List, NameOf(cp), WithBOM);
  MoveEncodingToTop(List, NameOf(static_cast<int>(GetACP())), false);
}

void InsertDetectEntry(TStrings& List, const std::wstring& Name, bool RemoveExisting) {
  TUpdateBracket bracket(List);
  if (RemoveExisting) {
    const int index = List.IndexOf(Name);
    if (index >= 0) List.Delete(index);
  }
  List.Insert(0, Name);
}

// ---- Conversions --------------------------------------------------------------------------------

bool TCodePageCatalog::MLangToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest) const {
  if (Len > static_cast<size_t>(INT_MAX)) return false;
  UINT room = static_cast<UINT>(Len);
  if (DecodeBound(CodePage) == 0) {
    // No fixed bound: ask MLang for the room first.
    DWORD mode = 0;
    UINT srcLen = static_cast<UINT>(Len), need = 0;
    if (FMultiLang->ConvertStringToUnicode(&mode, static_cast<DWORD>(CodePage), const_cast<CHAR*>(Src),
                                           &srcLen, nullptr, &need) != S_OK ||
        need == 0 || need > static_cast<UINT>(INT_MAX))
      return false;
    room = need;
  }
  Dest.resize(room);
  DWORD mode = 0;
  UINT srcLen = static_cast<UINT>(Len), dstLen = room;
  const HRESULT hr = FMultiLang->ConvertStringToUnicode(
      &mode, static_cast<DWORD>(CodePage), const_cast<CHAR*>(Src), &srcLen, Dest.data(), &dstLen);
  if (hr != S_OK || dstLen == 0 || dstLen > room) {
    Dest.clear();
    return false;
  }
  Dest.resize(dstLen);
  return true;
}

bool TCodePageCatalog::MLangFromWide(int CodePage, const wchar_t* Src, size_t Count,
                                     std::string& Dest) const {
  if (Count > static_cast<size_t>(INT_MAX)) return false;
  const int maxChar = EncodeBound(CodePage);
  long long room = static_cast<long long>(maxChar) * static_cast<long long>(Count);
  if (maxChar == 0 || room > INT_MAX) {
    DWORD mode = 0;
    UINT srcLen = static_cast<UINT>(Count), need = 0;
    if (FMultiLang->ConvertStringFromUnicode(&mode, static_cast<DWORD>(CodePage), const_cast<WCHAR*>(Src),
                                             &srcLen, nullptr, &need) != S_OK ||
        need == 0 || need > static_cast<UINT>(INT_MAX))
      return false;
    room = need;
  }
  Dest.resize(static_cast<size_t>(room));
  DWORD mode = 0;
  UINT srcLen = static_cast<UINT>(Count), dstLen = static_cast<UINT>(room);
  const HRESULT hr = FMultiLang->ConvertStringFromUnicode(
      &mode, static_cast<DWORD>(CodePage), const_cast<WCHAR*>(Src), &srcLen, Dest.data(), &dstLen);
  if (hr != S_OK || dstLen == 0 || dstLen > room) {
    Dest.clear();
    return false;
  }
  Dest.resize(dstLen);
  return true;
}

// The UTF-16 forms never go to MLang or the system: a conversion between UTF-16 forms cannot
// fail, but services without a table for them fail it or give garbage. Code pages neither MLang
// nor the system can convert go to the converters of our own where there is one.
bool TCodePageCatalog::ToWide(int CodePage, const char* Src, size_t Len, std::wstring& Dest) const {
  Dest.clear();
  if (!Src || Len == 0) return false;
  if (IsUtf16(CodePage)) {
    Utf16ToWide(CodePage, Src, Len, Dest);
    return !Dest.empty();
  }
  if (UsesMLang(CodePage) && MLangToWide(CodePage, Src, Len, Dest)) return true;
  if (SystemToWide(CodePage, Src, Len, Dest)) return true;
  return OwnToWide(CodePage, Src, Len, Dest);
}

bool TCodePageCatalog::FromWide(int CodePage, const wchar_t* Src, size_t Count, std::string& Dest) const {
  Dest.clear();
  if (!Src || Count == 0) return false;
  if (IsUtf16(CodePage)) {
    Utf16FromWide(CodePage, Src, Count, Dest);
    return true;
  }
  if (UsesMLang(CodePage) && MLangFromWide(CodePage, Src, Count, Dest)) return true;
  if (SystemFromWide(CodePage, Src, Count, Dest)) return true;
  return OwnFromWide(CodePage, Src, Count, Dest);
}

int TCodePageCatalog::ToWideBuffer(int CodePage, const char* Src, int Len, wchar_t* Dest,
                                   int DestSize) const {
  if (!Src || !Dest || Len <= 0 || DestSize <= 0) return 0;
  std::wstring text;
  if (!ToWide(CodePage, Src, static_cast<size_t>(Len), text) || text.size() > static_cast<size_t>(DestSize))
    return 0;
  std::memcpy(Dest, text.data(), text.size() * sizeof(wchar_t));
  return static_cast<int>(text.size());
}

int TCodePageCatalog::FromWideBuffer(int CodePage, const wchar_t* Src, int Count, char* Dest,
                                     int DestSize) const {
  if (!Src || !Dest || Count <= 0 || DestSize <= 0) return 0;
  std::string bytes;
  if (!FromWide(CodePage, Src, static_cast<size_t>(Count), bytes) ||
      bytes.size() > static_cast<size_t>(DestSize))
    return 0;
  std::memcpy(Dest, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

}  // namespace codepage
