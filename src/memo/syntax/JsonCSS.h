#pragma once
// Completion data for CSS: the properties of a style-sheet data file (the shape HTML and CSS
// language services use) turned into completion entries and hints. The style object's
// LoadCSSHint and LoadCSSUserMenu forward here with what these readers need of it
// (TJsonDataSource). The parsed documents are shared program-wide through TJsonDocumentCache,
// which JsonHTML uses as well.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/StringList.h"

// The completion entry (memo/QvMemoStyles.h). Declared only, so that the style object's header
// can include this one for the forwards of its Load operations.
class TQvBitmap;

// What the data readers need of the style object they serve.
struct TJsonDataSource {
  // The syntax file the style object was built from (its data file sits beside it).
  std::wstring SyntaxPathName;
  // The style object's CreateBitmap: an entry of a kind letter, null for 0 and "-".
  std::function<TQvBitmap*(wchar_t Kind)> CreateBitmap;
  // The style object's LoadKeyList and LoadUserMenu (companion file); either may be empty.
  std::function<void(const std::wstring& Section, const std::wstring& Key, TStrings& Items)> LoadKeyList;
  std::function<void(TStrings& Items, bool bTagComplete, bool bStartTags, bool bStopTags)> LoadUserMenu;
};

// Parsed data files, one per path. A file is parsed again when its last-write time or its size
// has changed since it was parsed; two files are never confused, whatever their time stamps. A
// file that cannot be read or is not JSON gives no document (and is not read again until it
// changes). Documents are handed out shared, so a reader keeps the one it walks even when the
// file is parsed anew meanwhile.
class TJsonDocumentCache {
public:
  std::shared_ptr<const nlohmann::json> Get(const std::wstring& FileName);
  void Clear() { FEntries.clear(); }
  // How many times a file was read and parsed (a cache hit does not count).
  int GetParseCount() const { return FParseCount; }

private:
  struct TEntry {
    bool Parsed = false;
    uint64_t Time = 0;   // last-write time; 0 when it could not be read
    int64_t Size = -1;
    std::shared_ptr<const nlohmann::json> Document;
  };
  std::map<std::wstring, TEntry> FEntries;  // by the upper-cased path
  int FParseCount = 0;
};

// The program-wide caches of the CSS and of the HTML data files.
TJsonDocumentCache& CSSDocumentCache();
TJsonDocumentCache& HTMLDocumentCache();

// Reads a text file (a byte-order mark selects UTF-8 or UTF-16, else the ANSI code page) and
// parses it; null for a missing, unreadable or malformed file. Never throws.
std::shared_ptr<const nlohmann::json> ParseJsonDataFile(const std::wstring& FileName);

// The CSS data file of a syntax file: its ".Json" file, else "css.json" beside it; empty when
// neither exists.
std::wstring CSSDataFileOf(const std::wstring& SyntaxPathName);

// The hint of a CSS property (ASection empty, AKey the property) or of the value AKey of the
// property ASection. The outputs keep their values when nothing is found.
void JsonLoadCSSHint(const TJsonDataSource& Source, std::wstring ASection, std::wstring AKey,
                     std::wstring& sHint, std::wstring& sSyntax);
// Completion entries: every property (key empty, after the user menu) or the values of the
// property key ("color:" reads as "color"). AItems becomes sorted and ignores duplicates.
void JsonLoadCSSUserMenu(const TJsonDataSource& Source, TStringList& AItems, std::wstring key);

// ---- Shared by the CSS and HTML readers (JsonCSS.cpp) ----------------------------------------
namespace jsondata {
// The string member Name of an object, or empty when it is missing or no string.
std::wstring StringMember(const nlohmann::json& Object, const char* Name);
// A description: a string, or an object with a string "value"; otherwise empty.
std::wstring DescriptionOf(const nlohmann::json& Object);
// A new entry of Kind with Resolved set; null for the kinds that make none.
std::unique_ptr<TQvBitmap> MakeEntry(const TJsonDataSource& Source, wchar_t Kind);
// Adds Label with Entry. Only a list that owns its objects receives the entry (any other list
// gets the label alone, so no entry is ever left without an owner); an entry the list refuses
// as a duplicate is freed.
void AddEntry(TStrings& Items, const std::wstring& Label, std::unique_ptr<TQvBitmap> Entry);
// The status word with its first character in upper case followed by Suffix; empty without one.
std::wstring StatusText(const nlohmann::json& Object, const wchar_t* Suffix);
// Text with its first "$(name)" replaced by Name.
std::wstring WithName(std::wstring Text, const std::wstring& Name);
}  // namespace jsondata
