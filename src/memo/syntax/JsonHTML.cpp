/*
 * Answers completion and hint requests for HTML from the data file that belongs to a syntax file.
 * A request finds that file with HTMLDataFileOf, takes the parsed document from HTMLDocumentCache
 * and walks it with ArrayMember and FindNamed, whose raw pointers lead into the document and hold
 * only while the request keeps it. Results go into the caller's list as entries or into the hint
 * as a description. The two tag lists run the user-menu routine to fill a cache and hand out
 * copies. Callbacks in Source bring in the companion file's menu and key lists.
 */
#include "memo/syntax/JsonHTML.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "memo/syntax/QvMemoStyles.h"

#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

using nlohmann::json;
using namespace jsondata;

namespace {

// Accepts null and returns null for a missing or mistyped member, so lookups can be chained
// without a test after each step.
const json* ArrayMember(const json* Object, const char* Name) {
  if (!Object || !Object->is_object()) return nullptr;
  auto it = Object->find(Name);
  return (it != Object->end() && it->is_array()) ? &*it : nullptr;
}

// The name of an array item, false when the item is no object or its name no string.
bool NameOf(const json& Item, std::wstring& Name) {
  if (!Item.is_object()) return false;
  auto it = Item.find("name");
  if (it == Item.end() || !it->is_string()) return false;
  Name = UTF8Decode(it->get_ref<const std::string&>());
  return true;
}

// Exact, case-sensitive search from the front: the first of two items with one name wins, and
// items without a usable name are passed over.
const json* FindNamed(const json* Array, const std::wstring& Name) {
  if (!Array) return nullptr;
  std::wstring name;
  for (const json& item : *Array)
    if (NameOf(item, name) && name == Name) return &item;
  return nullptr;
}

// Only a JSON boolean true counts; a missing member or the string "true" means the tag is not
// void.
bool IsVoid(const json& Tag) {
  auto it = Tag.find("void");
  return it != Tag.end() && it->is_boolean() && it->get<bool>();
}

// Tests just the first two characters, in lower case: "onclick" passes, "OnClick" and "o" do not.
bool IsEventName(const std::wstring& Name) { return Name.compare(0, 2, L"on") == 0; }

// PlainKind tells global attributes (g) from a tag's own (h), but an event name overrides it:
// "onclick" gets kind e from either source.
void AddAttributeEntry(const TJsonDataSource& Source, TStrings& Items, const json& Attribute,
                       const std::wstring& Name, wchar_t PlainKind) {
  auto entry = MakeEntry(Source, IsEventName(Name) ? L'e' : PlainKind);
  if (entry) {
    entry->sLabel = Name;
    entry->sValue = Name + L"=\"\"";
    entry->sDetails = DescriptionOf(Attribute);
  }
  AddEntry(Items, Name, std::move(entry));
}

// The values of the named value set of Attribute, described by the attribute's description.
void AddValueSetEntries(const TJsonDataSource& Source, TStrings& Items, const json& Document,
                        const json& Attribute) {
  // The attribute holds only the name of its set; the values stand once in the document's
  // "valueSets", where several attributes can share them.
  const std::wstring setName = StringMember(Attribute, "valueSet");
  if (setName.empty()) return;
  const json* set = FindNamed(ArrayMember(&Document, "valueSets"), setName);
  const json* values = ArrayMember(set, "values");
  if (!values) return;
  const std::wstring details = DescriptionOf(Attribute);
  std::wstring name;
  for (const json& value : *values) {
    if (!NameOf(value, name)) continue;
    auto entry = MakeEntry(Source, L'9');
    if (entry) {
      entry->sLabel = name;
      entry->sDetails = details;
    }
    AddEntry(Items, name, std::move(entry));
  }
}

// The stop form is tested first and so wins if both flags are set. The start and stop forms leave
// out the opening bracket: "div" gives the bare name for a start tag and the name with a closing
// bracket for a stop tag. With neither flag the value is the whole element.
void AddTagEntry(const TJsonDataSource& Source, TStrings& Items, const json& Tag, const std::wstring& Name,
                 bool bStartTags, bool bStopTags) {
  auto entry = MakeEntry(Source, L'x');
  if (entry) {
    entry->sLabel = Name;
    // "?" marks where completion leaves the caret.
    if (bStopTags)
      entry->sValue = Name + L">";
    else if (bStartTags)
      entry->sValue = Name;
    else if (IsVoid(Tag))
      entry->sValue = L"<" + Name + L"? />";
    else
      entry->sValue = L"<" + Name + L">?</" + Name + L">";
    entry->sDetails = StatusText(Tag, L"! ") + DescriptionOf(Tag);
    entry->sDocumentation = WithName(StringMember(Tag, "syntax"), Name);
  }
  AddEntry(Items, Name, std::move(entry));
}

// Appends to Items without clearing it. An empty result is not remembered as built, so the next
// call tries again.
void LoadTagCache(const TJsonDataSource& Source, TJsonTagCache& Cache, TStrings& Items, bool bStopTags) {
  if (Cache.Items.empty()) {
    TStringList built(true);
    // bTagComplete is true to keep the companion file's user menu out of the cache, which is to
    // hold tags only.
    JsonLoadHTMLUserMenu(Source, built, L"", L"", true, !bStopTags, bStopTags);
    for (int i = 0; i < built.GetCount(); ++i) {
      auto* entry = dynamic_cast<TQvBitmap*>(built.GetObject(i));
      // The entry is copied because built still owns its own one and goes away at the end of this
      // block.
      Cache.Items.emplace_back(built.Get(i), entry ? std::make_shared<const TQvBitmap>(*entry) : nullptr);
    }
  }
  Items.SetCapacity(std::max<int>(64, Items.GetCapacity()));
  Items.BeginUpdate();
  for (const auto& [label, entry] : Cache.Items)
    AddEntry(Items, label, entry ? std::make_unique<TQvBitmap>(*entry) : nullptr);
  Items.EndUpdate();
}

}  // namespace

// "html.syn" becomes "html.Json" in the same folder. The empty result covers both a missing path
// and a missing file, so callers need one test.
std::wstring HTMLDataFileOf(const std::wstring& SyntaxPathName) {
  if (SyntaxPathName.empty()) return {};
  const std::wstring own = ChangeFileExt(SyntaxPathName, L".Json");
  return FileExists(own) ? own : std::wstring();
}

// Global attributes are searched before the tag, so their description wins over a tag's own
// attribute of the same name and is given even for an unknown tag.
void JsonLoadHTMLHint(const TJsonDataSource& Source, std::wstring ATag, std::wstring Attribute,
                      std::wstring& sHint) {
  ATag = Trim(ATag);
  Attribute = Trim(Attribute);
  if (ATag.empty()) return;
  const std::wstring file = HTMLDataFileOf(Source.SyntaxPathName);
  if (file.empty()) return;
  // This local keeps the document alive for the raw json pointers taken from it below.
  const auto document = HTMLDocumentCache().Get(file);
  const json* tags = ArrayMember(document.get(), "tags");
  if (!tags) return;
  if (!Attribute.empty()) {
    if (const json* global = FindNamed(ArrayMember(document.get(), "globalAttributes"), Attribute)) {
      sHint = DescriptionOf(*global);
      return;
    }
  }
  const json* tag = FindNamed(tags, ATag);
  if (!tag) return;
  if (Attribute.empty()) {
    sHint = DescriptionOf(*tag);
    return;
  }
  if (const json* attribute = FindNamed(ArrayMember(tag, "attributes"), Attribute)) sHint = DescriptionOf(*attribute);
}

void JsonLoadHTMLUserMenu(const TJsonDataSource& Source, TStringList& AItems, std::wstring tag,
                          const std::wstring& key, bool bTagComplete, bool bStartTags, bool bStopTags) {
  const std::wstring file = HTMLDataFileOf(Source.SyntaxPathName);
  if (file.empty()) return;
  AItems.SetDuplicates(dupIgnore);
  AItems.SetSorted(true);
  // This has to come before the tags are added: the style set's LoadUserMenu clears the list it
  // fills and would throw them away.
  if (!bTagComplete && tag.empty() && key.empty() && Source.LoadUserMenu)
    Source.LoadUserMenu(AItems, bTagComplete, bStartTags, bStopTags);
  const auto document = HTMLDocumentCache().Get(file);
  const json* tags = ArrayMember(document.get(), "tags");
  if (!tags) return;
  std::wstring name;
  AItems.BeginUpdate();
  // Ends the update on each way out, including the early return for a global attribute and an
  // exception.
  struct TEndUpdate {
    TStringList& L;
    ~TEndUpdate() { L.EndUpdate(); }
  } endUpdate{AItems};

  if (!tag.empty()) {
    tag = Trim(tag);
    if (const json* globals = ArrayMember(document.get(), "globalAttributes")) {
      if (!key.empty()) {
        // A global match settles the request even if its value set yields nothing; the tag's own
        // attributes and the key list below are then not asked.
        if (const json* attribute = FindNamed(globals, key)) {
          AddValueSetEntries(Source, AItems, *document, *attribute);
          return;
        }
      } else {
        for (const json& attribute : *globals)
          if (NameOf(attribute, name)) AddAttributeEntry(Source, AItems, attribute, name, L'g');
      }
    }
  }

  const json* found = nullptr;
  // One loop with two jobs: with a tag it looks for that tag and stops, without one it lists the
  // tags. For stop tags, void elements are skipped in both.
  for (const json& item : *tags) {
    if (!NameOf(item, name)) continue;
    if (bStopTags && IsVoid(item)) continue;
    if (!tag.empty()) {
      if (name == tag) {
        found = &item;
        break;
      }
    } else {
      AddTagEntry(Source, AItems, item, name, bStartTags, bStopTags);
    }
  }

  if (found) {
    if (const json* attributes = ArrayMember(found, "attributes")) {
      if (!key.empty()) {
        if (const json* attribute = FindNamed(attributes, key)) AddValueSetEntries(Source, AItems, *document, *attribute);
      } else {
        for (const json& attribute : *attributes)
          if (NameOf(attribute, name)) AddAttributeEntry(Source, AItems, attribute, name, L'h');
      }
    }
  }

  // The companion file steps in only if the list is still empty, for instance when the tag is
  // unknown or its attribute names no value set.
  if (AItems.GetCount() == 0 && !tag.empty() && !key.empty() && Source.LoadKeyList)
    Source.LoadKeyList(L"AutoComplete", key, AItems);
}

// A cache does not record which kind of tags it holds, so opening and closing tags each need their
// own.
void JsonLoadTagList(const TJsonDataSource& Source, TJsonTagCache& Cache, TStrings& Items) {
  LoadTagCache(Source, Cache, Items, false);
}

void JsonLoadStopTagList(const TJsonDataSource& Source, TJsonTagCache& Cache, TStrings& Items) {
  LoadTagCache(Source, Cache, Items, true);
}
