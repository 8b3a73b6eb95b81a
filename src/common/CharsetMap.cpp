// CharsetMap: the catalogue of the line store, the editor and the main window.
#include "common/CharsetMap.h"

#include <algorithm>
#include <atomic>

#include "platform/Exception.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace CharsetMap {

namespace {

// Rows 0 ("Auto Detect") and 5 ("Latin (3)") lead the catalogue built from MLang.
codepage::TCodePageCatalog& Catalog() {
  static codepage::TCodePageCatalog catalog(codepage::FixedCharsetTable(), 0, 5);
  return catalog;
}

codepage::TCodePageCatalog& Built() {
  codepage::TCodePageCatalog& catalog = Catalog();
  catalog.Init();
  return catalog;
}

std::atomic<codepage::TCodePageDetector*> gDetectorOverride{nullptr};

// MLang's detection looks at this many bytes at most.
constexpr size_t kDetectLimit = 8192;

// The code page that "the default" means when bytes are read. A 7-bit default (US-ASCII on
// every NT system) would fold every byte above 0x7F into ASCII and corrupt the text; the ANSI
// code page reads ASCII bytes the same and keeps the others.
int DecodingDefault() {
  const int cp = Catalog().GetDefaultCodePage();
  return cp == codepage::cpUsAscii ? codepage::cpAnsi : cp;
}

bool AnsiFallback(const char* Src, size_t Len, std::wstring& Dest) {
  if (!codepage::SystemToWide(codepage::cpAnsi, Src, Len, Dest)) Dest.clear();
  return false;
}

std::vector<codepage::TDetectedCodePage> RunDetectors(const char* Data, size_t Len) {
  std::vector<codepage::TDetectedCodePage> candidates;
  if (codepage::TCodePageDetector* custom = gDetectorOverride.load()) {
    if (!custom->Detect(Data, std::min(Len, kDetectLimit), candidates)) candidates.clear();
    return candidates;
  }
  const codepage::TCodePageCatalog& catalog = Catalog();
  if (catalog.GetUseMultiLang() && catalog.GetMultiLang()) {
    codepage::TMLangCodePageDetector mlang(catalog.GetMultiLang());
    if (mlang.Detect(Data, std::min(Len, kDetectLimit), candidates)) return candidates;
    candidates.clear();
  }
  codepage::TStatisticalCodePageDetector own;
  own.Detect(Data, Len, candidates);
  return candidates;
}

}  // namespace

void InitCharsetMap() {
  Catalog().Init();
}

int DefaultCodePage() {
  return Catalog().GetDefaultCodePage();
}
int DefaultAnsiCodePage() {
  return Catalog().GetDefaultAnsiCodePage();
}
const std::vector<TCharsetRec>& CharsetTable() {
  return Catalog().GetCharsetTable();
}
const std::vector<TCharsetRec>& CharsetList() {
  return Catalog().GetCharsetList();
}
bool UseMultiLang() {
  return Catalog().GetUseMultiLang();
}

int MimeCharsetToCodePage(const std::wstring& Name) {
  return Built().MimeToCodePage(Name);
}

int CharsetNameToCodePage(const std::wstring& Name, int Default) {
  return Built().NameToCodePage(Name, Default);
}

std::wstring CodePageToMimeCharset(int CodePage) {
  return Built().CodePageToMime(CodePage);
}

std::wstring CodePageToCharsetName(int CodePage) {
  return Built().CodePageToName(CodePage, codepage::sAutoDetect);
}

codepage::TCodePageDetector* SetCodePageDetector(codepage::TCodePageDetector* Detector) {
  return gDetectorOverride.exchange(Detector);
}

int DetectCodePage(const char* Data, size_t Len, TStrings& List, int Default) {
  Built();
  if (Default == 0) Default = static_cast<int>(GetACP());
  int result = Default;
  if (!Data || Len == 0) return result;

  // MLang (or a detector put in its place) reads the first kDetectLimit bytes; the own detector
  // chooses its sample from all the caller gives, so that an ASCII head does not hide the text
  // below it.
  std::vector<codepage::TDetectedCodePage> candidates = RunDetectors(Data, Len);
  if (candidates.empty()) return result;
  if (candidates.size() > 8) candidates.resize(8);

  FillEncodingList(List, false);
  std::vector<std::wstring> names, entries;
  for (const codepage::TDetectedCodePage& cand : candidates) {
    const int cp = cand.CodePage == codepage::cpUsAscii ? Default : cand.CodePage;
    const std::wstring name = CodePageToCharsetName(cp);
    const int confidence = cand.Confidence <= 0 ? -1 : cand.Confidence;
    names.push_back(name);
    entries.push_back(name + L"|" + IntToStr(cand.DocPercent) + L"#" + IntToStr(confidence));
    if (names.size() == 1) result = cp;
  }
  List.BeginUpdate();
  try {
    for (size_t i = 0; i < entries.size(); ++i) {
      const int existing = List.IndexOf(names[i]);
      if (existing > 0) List.Delete(existing);
      List.Insert(std::min(static_cast<int>(i), List.GetCount()), entries[i]);
    }
  } catch (...) {
    List.EndUpdate();
    throw;
  }
  List.EndUpdate();
  return result;
}

int DetectCodePage(const std::string& Data, TStrings& List, int Default) {
  return DetectCodePage(Data.data(), Data.size(), List, Default);
}

std::string WideStringToCodePage(const std::wstring& S, int CodePage) {
  const codepage::TCodePageCatalog& catalog = Built();
  if (CodePage == -1) CodePage = catalog.GetDefaultCodePage();
  if (CodePage == codepage::cpLatin1) CodePage = codepage::cpWindows1252;
  std::string bytes;
  if (!S.empty() && !catalog.FromWide(CodePage, S.data(), S.size(), bytes))
    throw EConvertError(Format(L"The text cannot be converted to code page {}", CodePage));
  return bytes;
}

int CodePageToWideBuffer(int CodePage, const char* Src, int Len, wchar_t* Dest, int DestSize) {
  const codepage::TCodePageCatalog& catalog = Built();
  if (Len <= 0) return 0;
  if (catalog.GetUseMultiLang() && CodePage == codepage::cpLatin1) CodePage = codepage::cpWindows1252;
  return catalog.ToWideBuffer(CodePage, Src, Len, Dest, DestSize);
}

int WideBufferToCodePage(int CodePage, const wchar_t* Src, int Count, char* Dest, int DestSize) {
  const codepage::TCodePageCatalog& catalog = Built();
  if (CodePage == codepage::cpLatin1) CodePage = codepage::cpWindows1252;
  if (!Dest) {
    std::string bytes;
    return Src && Count > 0 && catalog.FromWide(CodePage, Src, static_cast<size_t>(Count), bytes)
               ? static_cast<int>(bytes.size())
               : 0;
  }
  return catalog.FromWideBuffer(CodePage, Src, Count, Dest, DestSize);
}

bool CodePageBufferToWideString(const char* Src, int Len, std::wstring& Dest, int CodePage) {
  const codepage::TCodePageCatalog& catalog = Built();
  if (!Src) return false;
  if (CodePage == -1) CodePage = DecodingDefault();
  if (CodePage == codepage::cpLatin1) CodePage = codepage::cpWindows1252;
  const size_t len = Len > 0 ? static_cast<size_t>(Len) : 0;
  if (catalog.ToWide(CodePage, Src, len, Dest)) return true;
  return AnsiFallback(Src, len, Dest);
}

bool CodePageStringToWideString(const std::string& Data, std::wstring& Dest, uint16_t CodePage) {
  const codepage::TCodePageCatalog& catalog = Built();
  if (Data.empty()) return false;
  int cp = CodePage == 0 ? DecodingDefault() : CodePage;
  if (cp == codepage::cpLatin1) cp = codepage::cpWindows1252;
  if (catalog.ToWide(cp, Data.data(), Data.size(), Dest)) return true;
  return AnsiFallback(Data.data(), Data.size(), Dest);
}

void FillEncodingList(TStrings& List, bool WithBOM) {
  const codepage::TCodePageCatalog& catalog = Built();
  catalog.FillEncodingListCore(List, WithBOM, [](int cp) { return CodePageToCharsetName(cp); });
  const std::wstring detect = CodePageToCharsetName(codepage::cpAutoDetect);
  if (!WithBOM) {
    codepage::InsertDetectEntry(List, detect, true);
  } else {
    // The lists with byte-order-mark variants serve saving, where detection means nothing:
    // the catalogue's own detect row is left out of them.
    const int index = List.IndexOf(detect);
    if (index >= 0) List.Delete(index);
  }
}

int LocaleAnsiCodePage(uint32_t Locale) {
  return codepage::LocaleAnsiCodePage(Locale);
}

}  // namespace CharsetMap
