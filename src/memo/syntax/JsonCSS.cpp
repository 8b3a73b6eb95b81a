/*
 * Turns a CSS data file into completion entries and hints. A call finds the data file beside the
 * syntax file, gets its parsed document from a cache, and searches the "properties" array from the
 * start by name. The results become list entries or hint strings, with the key lists of the style
 * object mixed in through callbacks. Raw JSON pointers passed between the helpers point into the
 * cached document, so the caller holds its shared pointer for as long as it uses them.
 */
#include "memo/syntax/JsonCSS.h"

#include <nlohmann/json.hpp>

#include "memo/syntax/QvMemoStyles.h"

#include "common/QvIniFiles.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

using nlohmann::json;

// ---- Documents -------------------------------------------------------------------------------

std::shared_ptr<const json> ParseJsonDataFile(const std::wstring& FileName) {
  try {
    const std::vector<uint8_t> bytes = IniFileSupport::ReadFileBytes(FileName);
    const TEncoding* encoding = nullptr;
    const size_t skip = TEncoding::GetBufferEncoding(bytes.data(), bytes.size(), encoding);
    // The text is decoded to wide characters past its byte-order mark and encoded again as UTF-8,
    // the form the JSON parser reads, so the parser does not depend on the file's encoding.
    const std::wstring text = encoding->GetString(bytes.data() + skip, bytes.size() - skip);
    json document = json::parse(UTF8Encode(text), nullptr, /*allow_exceptions=*/false);
    // With exceptions turned off, the parser reports malformed text as a discarded value.
    if (document.is_discarded()) return nullptr;
    return std::make_shared<const json>(std::move(document));
  } catch (...) {
    // An unreadable file (or one too large to hold) is no data, never an error of the editor.
    return nullptr;
  }
}

std::shared_ptr<const json> TJsonDocumentCache::Get(const std::wstring& FileName) {
  FILETIME ft{};
  const uint64_t time = FileAge(FileName, ft)
                            ? (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime
                            : 0;
  const int64_t size = FileSizeOf(FileName);
  // Paths that differ only in case share one entry. A new entry has Parsed false, so its first use
  // always goes on to the parse.
  TEntry& entry = FEntries[AnsiUpperCase(FileName)];
  // The size guards against a rewrite within the time stamp's resolution.
  if (entry.Parsed && entry.Time == time && entry.Size == size) return entry.Document;
  // The time and size were taken before this read, so a file rewritten during it differs from the
  // stored stamps at the next call and is parsed again. A null result is stored too, which keeps a
  // broken file from being read at every call.
  entry.Document = ParseJsonDataFile(FileName);
  entry.Parsed = true;
  entry.Time = time;
  entry.Size = size;
  ++FParseCount;
  return entry.Document;
}

TJsonDocumentCache& CSSDocumentCache() {
  static TJsonDocumentCache cache;
  return cache;
}

TJsonDocumentCache& HTMLDocumentCache() {
  static TJsonDocumentCache cache;
  return cache;
}

// ---- Shared helpers --------------------------------------------------------------------------

namespace jsondata {

std::wstring StringMember(const json& Object, const char* Name) {
  if (!Object.is_object()) return {};
  auto it = Object.find(Name);
  if (it == Object.end() || !it->is_string()) return {};
  return UTF8Decode(it->get_ref<const std::string&>());
}

std::wstring DescriptionOf(const json& Object) {
  if (!Object.is_object()) return {};
  auto it = Object.find("description");
  if (it == Object.end()) return {};
  if (it->is_string()) return UTF8Decode(it->get_ref<const std::string&>());
  return StringMember(*it, "value");
}

std::unique_ptr<TQvBitmap> MakeEntry(const TJsonDataSource& Source, wchar_t Kind) {
  std::unique_ptr<TQvBitmap> entry;
  // The style object's own factory decides when there is one; otherwise a plain entry carrying
  // just its kind letter is made.
  if (Source.CreateBitmap) {
    entry.reset(Source.CreateBitmap(Kind));
  } else if (Kind != 0 && Kind != L'-') {
    entry = std::make_unique<TQvBitmap>();
    entry->ch = Kind;
  }
  if (entry) entry->Resolved = true;
  return entry;
}

void AddEntry(TStrings& Items, const std::wstring& Label, std::unique_ptr<TQvBitmap> Entry) {
  if (!Entry || !Items.OwnsItemObjects()) {
    Items.Add(Label);
    return;
  }
  TQvBitmap* raw = Entry.get();
  const int index = Items.AddObject(Label, raw);
  // Ownership passes only once the list is seen to hold this very object at the returned index.
  // After a refused duplicate the index may name an older item, and the entry is then freed here
  // on return.
  if (index >= 0 && index < Items.GetCount() && Items.GetObject(index) == raw) Entry.release();
}

std::wstring StatusText(const json& Object, const wchar_t* Suffix) {
  std::wstring status = StringMember(Object, "status");
  if (status.empty()) return {};
  // "obsolete" with the suffix "!" becomes "Obsolete!".
  status = AnsiUpperCase(status.substr(0, 1)) + status.substr(1);
  return status + Suffix;
}

std::wstring WithName(std::wstring Text, const std::wstring& Name) {
  const size_t at = Text.find(L"$(name)");
  // 7 is the length of "$(name)".
  if (at != std::wstring::npos) Text.replace(at, 7, Name);
  return Text;
}

}  // namespace jsondata

using namespace jsondata;

// ---- CSS -------------------------------------------------------------------------------------

namespace {

// "\n\n" in the texts is the four characters the hint window turns into line breaks.
const wchar_t kHintBreak[] = L"\\n\\n";

std::wstring BrowserName(const std::wstring& Code) {
  // Tested in this order, so "E11" is Edge while "IE11" is Internet Explorer.
  static const std::pair<const wchar_t*, const wchar_t*> prefixes[] = {
      {L"E", L"Edge "}, {L"FF", L"Firefox "}, {L"S", L"Safari "},
      {L"C", L"Chrome "}, {L"IE", L"IE "}, {L"O", L"Opera "}};
  for (const auto& [prefix, text] : prefixes) {
    const std::wstring p = prefix;
    // The rest of the code is taken as the version: "FF4" gives "Firefox 4" and "IE11" fails on
    // "E" and later gives "IE 11". A code with no known prefix gives an empty text.
    if (Code.compare(0, p.size(), p) == 0) return text + Code.substr(p.size());
  }
  return {};
}

// Joins the browser codes in file order: ["E12", "FF4"] becomes "(Edge 12, Firefox 4)".
std::wstring BrowserText(const json& Browsers) {
  std::wstring out = L"(";
  bool first = true;
  for (const json& code : Browsers) {
    if (!first) out += L", ";
    first = false;
    if (code.is_string()) out += BrowserName(UTF8Decode(code.get_ref<const std::string&>()));
  }
  return out + L")";
}

// Accepts a null document, so callers can pass on what the cache gave without a test of their own.
// The result points into the document and lives no longer than it.
const json* PropertiesOf(const json* Document) {
  if (!Document || !Document->is_object()) return nullptr;
  auto it = Document->find("properties");
  return (it != Document->end() && it->is_array()) ? &*it : nullptr;
}

// The first property named Name (a property whose name is no string is passed over).
const json* FindNamed(const json& Array, const std::wstring& Name) {
  for (const json& item : Array) {
    if (!item.is_object()) continue;
    auto it = item.find("name");
    if (it == item.end() || !it->is_string()) continue;
    // The comparison is exact, so case matters here.
    if (UTF8Decode(it->get_ref<const std::string&>()) == Name) return &item;
  }
  return nullptr;
}

const json* ArrayMember(const json& Object, const char* Name) {
  auto it = Object.find(Name);
  return (it != Object.end() && it->is_array()) ? &*it : nullptr;
}

// Builds the entry of one property. When no entry is made for the kind, the name still goes into
// the list as a bare label.
void AddPropertyEntry(const TJsonDataSource& Source, TStrings& Items, const json& Property,
                      const std::wstring& Name) {
  auto entry = MakeEntry(Source, L'h');
  if (entry) {
    entry->sLabel = Name;
    entry->sValue = Name;
    const std::wstring status = StatusText(Property, L"!");
    // The status leads the description: status "obsolete", description "Old." and browsers ["E12"]
    // give "Obsolete! Old.", the hint break and "(Edge 12)".
    std::wstring details = status.empty() ? StringMember(Property, "description") : status + L" " + StringMember(Property, "description");
    if (const json* browsers = ArrayMember(Property, "browsers")) details += kHintBreak + BrowserText(*browsers);
    entry->sDetails = details;
    entry->sDocumentation = WithName(StringMember(Property, "syntax"), Name);
  }
  AddEntry(Items, Name, std::move(entry));
}

// Adds the named values of a property; items that are no objects or have no string name are passed
// over.
void AddValueEntries(const TJsonDataSource& Source, TStrings& Items, const json& Values) {
  for (const json& value : Values) {
    if (!value.is_object()) continue;
    auto it = value.find("name");
    if (it == value.end() || !it->is_string()) continue;
    const std::wstring name = UTF8Decode(it->get_ref<const std::string&>());
    auto entry = MakeEntry(Source, L'9');
    if (entry) {
      entry->sLabel = name;
      entry->sValue = name;
      entry->sDetails = StringMember(value, "description");
    }
    AddEntry(Items, name, std::move(entry));
  }
}

// Appends the key lists "@global" and "@" + each kind of Kinds (section "AutoComplete").
void AddKindLists(const TJsonDataSource& Source, TStrings& Items, const json* Kinds) {
  if (!Source.LoadKeyList) return;
  // The global list is loaded even for a property that names no kinds. A kind "color" then adds
  // the list "@color".
  Source.LoadKeyList(L"AutoComplete", L"@global", Items);
  if (!Kinds) return;
  for (const json& kind : *Kinds)
    if (kind.is_string()) Source.LoadKeyList(L"AutoComplete", L"@" + Trim(UTF8Decode(kind.get_ref<const std::string&>())), Items);
}

}  // namespace

std::wstring CSSDataFileOf(const std::wstring& SyntaxPathName) {
  if (SyntaxPathName.empty()) return {};
  const std::wstring own = ChangeFileExt(SyntaxPathName, L".Json");
  // The syntax file's own data file wins over the shared one, and the disk is asked at each call,
  // so a file added later is found.
  if (FileExists(own)) return own;
  const std::wstring shared = ExtractFilePath(SyntaxPathName) + L"css.json";
  return FileExists(shared) ? shared : std::wstring();
}

void JsonLoadCSSHint(const TJsonDataSource& Source, std::wstring ASection, std::wstring AKey,
                     std::wstring& sHint, std::wstring& sSyntax) {
  if (AKey.empty()) return;
  const std::wstring file = CSSDataFileOf(Source.SyntaxPathName);
  if (file.empty()) return;
  if (!ASection.empty() && ASection.back() == L':') ASection.pop_back();
  ASection = Trim(ASection);
  AKey = Trim(AKey);
  // Held to the end of the function, since the properties and values below point into it.
  const auto document = CSSDocumentCache().Get(file);
  const json* properties = PropertiesOf(document.get());
  if (!properties) return;
  if (ASection.empty()) {
    if (const json* property = FindNamed(*properties, AKey)) {
      sHint = StringMember(*property, "description");
      sSyntax = StringMember(*property, "syntax");
    }
    return;
  }
  const json* property = FindNamed(*properties, ASection);
  if (!property) return;
  TStringList candidates(true);
  AddKindLists(Source, candidates, ArrayMember(*property, "restriction"));
  // The key lists are searched before the property's own values, so a key present in both shows
  // the list's hint.
  int index = candidates.IndexOf(AKey);
  // Functions may be listed with their parentheses: "rgb" is tried as "rgb()" as well.
  if (index < 0) index = candidates.IndexOf(AKey + L"()");
  if (index >= 0) {
    // The text is copied out, as the entry goes with the local list. A label without an entry ends
    // the search too and leaves sHint as it was.
    if (auto* entry = dynamic_cast<TQvBitmap*>(candidates.GetObject(index))) sHint = entry->sDetails;
    return;
  }
  if (const json* values = ArrayMember(*property, "values")) {
    for (const json& value : *values) {
      if (value.is_object() && StringMember(value, "name") == AKey) {
        sHint = StringMember(value, "description");
        return;
      }
    }
  }
}

void JsonLoadCSSUserMenu(const TJsonDataSource& Source, TStringList& AItems, std::wstring key) {
  const std::wstring file = CSSDataFileOf(Source.SyntaxPathName);
  if (file.empty()) return;
  // Set before anything is added, so that of two equal labels the one added first stays.
  AItems.SetDuplicates(dupIgnore);
  AItems.SetSorted(true);
  // The user menu comes before the data file's properties and so keeps its entry where both have a
  // label. It is also loaded before the document is parsed, so a malformed data file still leaves
  // the user's entries.
  if (key.empty() && Source.LoadUserMenu) Source.LoadUserMenu(AItems, false, false, false);
  const auto document = CSSDocumentCache().Get(file);
  const json* properties = PropertiesOf(document.get());
  if (!properties) return;
  if (!key.empty() && key.back() == L':') {
    key.pop_back();
    key = Trim(key);
  }
  if (key.empty()) {
    // The list is filled as one update, since every property of the file is added here.
    AItems.BeginUpdate();
    for (const json& property : *properties) {
      if (!property.is_object()) continue;
      auto it = property.find("name");
      if (it == property.end() || !it->is_string()) continue;
      AddPropertyEntry(Source, AItems, property, UTF8Decode(it->get_ref<const std::string&>()));
    }
    AItems.EndUpdate();
    return;
  }
  const json* property = FindNamed(*properties, key);
  // An unknown property adds nothing, not even the global key list.
  if (!property) return;
  AddKindLists(Source, AItems, ArrayMember(*property, "restrictions"));
  // Values come after the key lists, so a value whose name a list has already given is dropped as
  // a duplicate.
  if (const json* values = ArrayMember(*property, "values")) AddValueEntries(Source, AItems, *values);
}
