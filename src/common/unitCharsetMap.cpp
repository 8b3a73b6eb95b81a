// unitCharsetMap: the catalogue of the dialogs and the search worker.
#include "common/unitCharsetMap.h"

#include "platform/StringList.h"
#include "platform/Win.h"

namespace unitCharsetMap {

namespace {

// The fixed table without CharsetMap's "Auto Detect" row; rows 0 ("US ASCII") and 5
// ("Latin (9)") lead the catalogue built from MLang.
codepage::TCodePageCatalog& Catalog() {
  static codepage::TCodePageCatalog catalog(
      [] {
        std::vector<TCharsetRec> table = codepage::FixedCharsetTable();
        table.erase(table.begin());
        return table;
      }(),
      0, 5);
  return catalog;
}

codepage::TCodePageCatalog& Built() {
  codepage::TCodePageCatalog& catalog = Catalog();
  catalog.Init();
  return catalog;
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

int CharsetNameToCodePage(const std::wstring& Name, int Default) {
  return Built().NameToCodePage(Name, Default);
}

std::wstring CodePageToCharsetName(int CodePage) {
  if (CodePage == 0) CodePage = static_cast<int>(GetACP());
  return Built().CodePageToName(CodePage, L"System Default");
}

bool CodePageStringToWideString(const std::string& Data, std::wstring& Dest, int CodePage) {
  const codepage::TCodePageCatalog& catalog = Built();
  if (Data.empty()) return false;
  if (CodePage == -1) {
    // A 7-bit default (US-ASCII) would fold every byte above 0x7F; the ANSI code page reads
    // ASCII alike and keeps the rest.
    CodePage = catalog.GetDefaultCodePage();
    if (CodePage == codepage::cpUsAscii) CodePage = codepage::cpAnsi;
  }
  if (catalog.ToWide(CodePage, Data.data(), Data.size(), Dest)) return true;
  if (!codepage::SystemToWide(codepage::cpAnsi, Data.data(), Data.size(), Dest)) Dest.clear();
  return false;
}

void FillEncodingList(TStrings& List, bool WithBOM, bool WithAutoDetect) {
  const codepage::TCodePageCatalog& catalog = Built();
  catalog.FillEncodingListCore(List, WithBOM, [](int cp) { return CodePageToCharsetName(cp); });
  if (WithAutoDetect && !WithBOM) codepage::InsertDetectEntry(List, codepage::sAutoDetect, false);
}

int LocaleAnsiCodePage(uint32_t Locale) {
  return codepage::LocaleAnsiCodePage(Locale);
}

}  // namespace unitCharsetMap
