#pragma once
// unitCharsetMap: the second, independent code-page catalogue, used by the settings dialog,
// the open and save dialogs and the search worker. It is built like CharsetMap's (see
// CharsetMap.h) from its own copy of the fixed table, which lacks the "Auto Detect" row, so the
// rows leading an MLang catalogue are "US ASCII" and "Latin (9)". It differs from CharsetMap
// where noted below. The search worker only converts, after the dialogs have built the
// catalogue on the GUI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "common/CodePageCatalog.h"

class TStrings;

namespace unitCharsetMap {

// Builds the catalogue; nothing when it is built already. Raises EOleSysError when the system
// cannot create MLang.
void InitCharsetMap();

// Unit state, as in CharsetMap; the fixed table has 36 rows.
int DefaultCodePage();
int DefaultAnsiCodePage();
const std::vector<TCharsetRec>& CharsetTable();
const std::vector<TCharsetRec>& CharsetList();
bool UseMultiLang();

// "Auto-Detect" (exactly): 50001. Otherwise the first row with that display name (ASCII case
// ignored); Default when none.
int CharsetNameToCodePage(const std::wstring& Name, int Default);
// The display name of the first row with the code page (0: GetACP); "System Default" when
// none.
std::wstring CodePageToCharsetName(int CodePage);
// The byte string Data in the code page (-1: DefaultCodePage; 28591 stays 28591) as UTF-16 in
// Dest: True. Empty Data: False, Dest unchanged. When the conversion gives nothing, Dest
// receives Data read in the ANSI code page and the result is False.
bool CodePageStringToWideString(const std::string& Data, std::wstring& Dest, int CodePage);
// As CharsetMap's encoding list, with names from this catalogue; the detect entry is the
// literal "Auto-Detect", put at the top only when WithAutoDetect is True and WithBOM False.
void FillEncodingList(TStrings& List, bool WithBOM, bool WithAutoDetect);
// The locale's default ANSI code page; GetACP when it cannot be read.
int LocaleAnsiCodePage(uint32_t Locale);

}  // namespace unitCharsetMap
