// The CSS and HTML completion data readers: entries and hints from data files, the document
// cache (by path and time stamp), damaged files, and the data files the program ships.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "memo/syntax/JsonCSS.h"
#include "memo/syntax/JsonHTML.h"
#include "memo/syntax/QvMemoStyles.h"
#include "platform/FileUtils.h"

namespace {

using testsupport::TempDir;

// A stand-in for the style object: entries by kind letter, a user menu of one line and key lists
// from a table; it records the key lists asked for.
struct TFakeStyles {
  // Source() reads it at each call, so a test switches to another data file by changing it before
  // the next call.
  std::wstring Path;
  // Looked up by key alone; the section is recorded but doesn't select a list.
  std::map<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>> KeyLists;  // label, details
  // Holds "Section:Key" in the order of the calls, so a test can check which lists were requested
  // and in what order.
  std::vector<std::wstring> AskedKeys;

  // The key-list callback captures this object, so the object has to outlive every source made
  // from it.
  TJsonDataSource Source() {
    TJsonDataSource s;
    s.SyntaxPathName = Path;
    // Each call makes a new entry that keeps its kind letter in ch, which is how the tests tell
    // properties, values and events apart. Kind 0 and '-' give no entry.
    s.CreateBitmap = [](wchar_t Kind) -> TQvBitmap* {
      if (Kind == 0 || Kind == L'-') return nullptr;
      auto* b = new TQvBitmap;
      b->ch = Kind;
      return b;
    };
    s.LoadKeyList = [this](const std::wstring& Section, const std::wstring& Key, TStrings& Items) {
      AskedKeys.push_back(Section + L":" + Key);
      // A key without a list gives an empty one through operator[], so nothing is added.
      for (const auto& [label, details] : KeyLists[Key]) {
        auto* b = new TQvBitmap;
        b->ch = L'v';
        b->sLabel = label;
        b->sDetails = details;
        // The list takes over the entry only if it owns its objects and has stored this very
        // pointer. Otherwise the entry is deleted below, so that it is neither leaked nor freed
        // twice.
        if (Items.OwnsItemObjects() && Items.GetObject(Items.AddObject(label, b)) == b) continue;
        delete b;
      }
    };
    // Clears the list before adding its line, so a reader must load the user menu before its own
    // entries or lose them.
    s.LoadUserMenu = [](TStrings& Items, bool, bool, bool) {
      Items.Clear();
      Items.Add(L"userItem");
    };
    return s;
  }
};

// A failed assertion in a helper leaves only the helper: the failure is recorded, but the calling
// test goes on.
void Write(const std::wstring& name, const std::string& bytes) { ASSERT_TRUE(testsupport::WriteBytes(name, bytes)); }

// Takes a FILETIME value, a count of 100-nanosecond steps, and splits it into its two 32-bit
// halves. Adding 10000000 therefore moves the stamp by one second.
void SetWriteTime(const std::wstring& name, uint64_t time) {
  HANDLE h = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME ft{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);
}

// Null stands for a missing label, for a label without an object and for an object of another
// type. Tests that expect an entry check for null before they read its fields.
const TQvBitmap* EntryOf(const TStrings& Items, const std::wstring& Label) {
  const int i = Items.IndexOf(Label);
  return i < 0 ? nullptr : dynamic_cast<const TQvBitmap*>(Items.GetObject(i));
}

// Keeps the order of the list. The readers give sorted lists, so the expected labels are in
// alphabetical order and not in the order of the data file.
std::vector<std::wstring> Labels(const TStrings& Items) {
  std::vector<std::wstring> out;
  for (int i = 0; i < Items.GetCount(); ++i) out.push_back(Items.Get(i));
  return out;
}

// The J delimiter is needed because the syntax text contains a closing parenthesis followed by a
// quote, which would end a plain raw string. Entries that are no object or have a name that is no
// string are there to be skipped, and "margin" spells its list "restriction" where the others have
// "restrictions".
const char kCss[] = R"J({"properties": [
  {"name": "float", "status": "obsolete", "description": "Old.", "browsers": ["E12", "FF3"],
   "syntax": "left | right of $(name), not $(name)", "restrictions": ["enum"],
   "values": [{"name": "left", "description": "To the left."}]},
  {"name": "color", "description": "Text colour.", "browsers": ["X5"], "restrictions": [" color "],
   "values": [{"name": "red", "description": "Red."}, {"name": "blue"}, {"name": 3}]},
  {"name": "edge", "browsers": ["E11", "IE11", "S9", "C40", "O12"], "description": 5},
  {"name": 42, "description": "a name that is no string"},
  "not an object",
  {"name": "margin", "description": {"value": "no string"}, "restriction": ["length"],
   "values": [{"name": "auto", "description": "Automatic."}]},
  {"name": "empty", "browsers": []}
]})J";

// Several entries have a wrong type on purpose: "void" as the string "yes" doesn't make a void
// element, "attributes" as a number adds nothing and a numeric name drops the tag. The value set
// "missing" isn't defined, and "cls" is defined without an array of values.
const char kHtml[] = R"({"tags": [
  {"name": "br", "void": true, "description": "Line break."},
  {"name": "div", "status": "experimental", "description": {"kind": "markdown", "value": "A division."},
   "syntax": "<$(name)>", "attributes": [
     {"name": "align", "description": "Alignment.", "valueSet": "al"},
     {"name": "onfoo", "description": "Event."},
     {"name": "bad", "valueSet": "missing"}]},
  {"name": "a", "void": "yes", "attributes": [{"name": "href", "description": "Target."}]},
  {"name": "p", "attributes": 3},
  {"name": 7}
],
"globalAttributes": [{"name": "onclick", "description": "Click."},
                     {"name": "class", "description": "Classes.", "valueSet": "cls"}],
"valueSets": [{"name": "al", "values": [{"name": "left"}, {"name": "right"}]},
              {"name": "cls", "values": "not an array"}]})";

class JsonCompletionData : public ::testing::Test {
protected:
  void SetUp() override {
    // The caches outlast a single test, so they are emptied to keep a document parsed by an
    // earlier test from being served in this one.
    CSSDocumentCache().Clear();
    HTMLDocumentCache().Clear();
    // The .syx file itself isn't created; its path is enough for the readers to find the data file
    // beside it.
    Styles.Path = Dir.File(L"css.syx");
    Write(Dir.File(L"css.json"), kCss);
    Write(Dir.File(L"html.Json"), kHtml);
    // A leading "@" marks the lists requested for CSS values: "@global" for a property's values in
    // general and "@" plus the restriction for the rest. The HTML reader asks by the plain
    // attribute name, as with "href".
    Styles.KeyLists[L"@global"] = {{L"inherit", L"From the parent."}};
    Styles.KeyLists[L"@color"] = {{L"currentColor", L"The text colour."}};
    Styles.KeyLists[L"@length"] = {{L"calc()", L"A calculation."}};
    Styles.KeyLists[L"href"] = {{L"http://", L""}};
  }
  // An empty key asks for the property list, another key for the values of that property. The list
  // owns its objects, so the entries go with it.
  std::unique_ptr<TStringList> CssMenu(const std::wstring& key) {
    auto items = std::make_unique<TStringList>(true);
    JsonLoadCSSUserMenu(Styles.Source(), *items, key);
    return items;
  }
  TempDir Dir;
  TFakeStyles Styles;
};

TEST_F(JsonCompletionData, CssPropertyEntries) {
  TStringList items(true);
  JsonLoadCSSUserMenu(Styles.Source(), items, L"");
  // The user menu first, then every property with a string name.
  EXPECT_EQ(Labels(items), (std::vector<std::wstring>{L"color", L"edge", L"empty", L"float", L"margin", L"userItem"}));
  // Details are the status with a capital and "! ", the description, then a line-break mark and
  // the browsers in brackets. The mark is a backslash and an n as two characters, not a real line
  // break. "margin" has no "browsers" and gets no brackets, while the empty array of "empty" still
  // gives "()". In the syntax text only the first $(name) is replaced.
  struct Case {
    const wchar_t* name;
    const wchar_t* details;
    const wchar_t* documentation;
  } cases[] = {
      {L"float", L"Obsolete! Old.\\n\\n(Edge 12, Firefox 3)", L"left | right of float, not $(name)"},
      {L"color", L"Text colour.\\n\\n()", L""},  // an unknown browser code gives an empty text
      {L"edge", L"\\n\\n(Edge 11, IE 11, Safari 9, Chrome 40, Opera 12)", L""},  // E before IE
      {L"margin", L"", L""},  // a CSS description must be a string
      {L"empty", L"\\n\\n()", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TQvBitmap* e = EntryOf(items, c.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ch, L'h');
    EXPECT_TRUE(e->Resolved);
    // Label and inserted text are both the bare property name, without a colon.
    EXPECT_EQ(e->sLabel, c.name);
    EXPECT_EQ(e->sValue, c.name);
    EXPECT_EQ(e->sDetails, c.details);
    EXPECT_EQ(e->sDocumentation, c.documentation);
  }
}

TEST_F(JsonCompletionData, CssValuesOfAProperty) {
  // "color:" reads as "color": the @global list, the list of each restriction (trimmed), then
  // the values with a string name; no user menu.
  auto list = CssMenu(L"color:");
  TStringList& items = *list;
  // "blue" stays although it has no description, and the value named 3 is dropped. The result is
  // sorted over all sources, so entries from key lists and from the data file are mixed.
  EXPECT_EQ(Labels(items), (std::vector<std::wstring>{L"blue", L"currentColor", L"inherit", L"red"}));
  // The restriction is written " color " in the data, so a reader that didn't trim it would ask
  // for another list.
  EXPECT_EQ(Styles.AskedKeys, (std::vector<std::wstring>{L"AutoComplete:@global", L"AutoComplete:@color"}));
  const TQvBitmap* red = EntryOf(items, L"red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->ch, L'9');
  EXPECT_EQ(red->sValue, L"red");
  EXPECT_EQ(red->sDetails, L"Red.");
  EXPECT_EQ(EntryOf(items, L"blue")->sDetails, L"");
  // An unknown property gives nothing, not even the entries of "@global".
  EXPECT_EQ(CssMenu(L"nosuch")->GetCount(), 0);
}

TEST_F(JsonCompletionData, CssHints) {
  // Without a section the key names a property, and both hint and syntax are filled. With a
  // section the key is one of that property's values, and only the hint can change. Unlike the
  // menu, the hint leaves out the status and keeps each $(name) in the syntax as it stands.
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* hint;    // "keep": left unchanged
    const wchar_t* syntax;
  } cases[] = {
      {L"", L"float", L"Old.", L"left | right of $(name), not $(name)"},
      {L"", L" float ", L"Old.", L"left | right of $(name), not $(name)"},
      {L"margin:", L"calc", L"A calculation.", L"keep"},   // found as "calc()" in "@length"
      {L"margin", L"inherit", L"From the parent.", L"keep"},
      {L"margin", L"auto", L"Automatic.", L"keep"},        // not a key-list entry: the values
      {L"float", L"left", L"To the left.", L"keep"},
      {L"color", L"currentColor", L"keep", L"keep"},      // hints read "restriction", not "restrictions"
      {L"color", L"nosuch", L"keep", L"keep"},
      {L"nosuch", L"x", L"keep", L"keep"},
      {L"", L"nosuch", L"keep", L"keep"},
      {L"float", L"", L"keep", L"keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.section) + L"/" + c.key);
    // Both texts start with a marker, so a result left alone can be told from one that was set to
    // empty.
    std::wstring hint = L"keep", syntax = L"keep";
    JsonLoadCSSHint(Styles.Source(), c.section, c.key, hint, syntax);
    EXPECT_EQ(hint, c.hint);
    EXPECT_EQ(syntax, c.syntax);
  }
}

TEST_F(JsonCompletionData, CssDataFileChoice) {
  // The syntax's own ".Json" wins over "css.json"; without either there is nothing at all.
  Write(Dir.File(L"less.Json"), R"({"properties": [{"name": "less-only"}]})");
  EXPECT_EQ(CSSDataFileOf(Dir.File(L"less.syx")), Dir.File(L"less.Json"));
  // No sass.Json exists, so the choice falls back to the css.json in the same folder.
  EXPECT_EQ(CSSDataFileOf(Dir.File(L"sass.syx")), Dir.File(L"css.json"));
  EXPECT_EQ(CSSDataFileOf(L""), L"");
  // A folder without a data file of either name, so the fallback can't apply.
  TempDir empty;
  Styles.Path = empty.File(L"css.syx");
  EXPECT_EQ(CssMenu(L"")->GetCount(), 0);  // not even the user menu
  std::wstring hint = L"keep", syntax = L"keep";
  JsonLoadCSSHint(Styles.Source(), L"", L"float", hint, syntax);
  EXPECT_EQ(hint, L"keep");
}

class HtmlData : public JsonCompletionData {
protected:
  void SetUp() override {
    // The base must run first: it clears the caches and writes the files, but also sets the path
    // to css.syx, which the next line replaces.
    JsonCompletionData::SetUp();
    Styles.Path = Dir.File(L"html.syx");
  }
  // Tag and key choose the list: both empty gives the tags, a tag alone its attributes, and a tag
  // with a key the values of that attribute. The three flags shape the tag list.
  std::unique_ptr<TStringList> Menu(const std::wstring& tag, const std::wstring& key, bool tagComplete = false,
                                    bool start = false, bool stop = false) {
    auto items = std::make_unique<TStringList>(true);
    JsonLoadHTMLUserMenu(Styles.Source(), *items, tag, key, tagComplete, start, stop);
    return items;
  }
};

TEST_F(HtmlData, TagLists) {
  // The plain list inserts whole elements and includes the user menu; the lists for completing a
  // tag leave the menu out and insert only the name, with ">" for a closing tag. "br" is void, so
  // it has no pair and is missing among the closing tags. "a" stays there, because its "void" is a
  // string and not true.
  struct Case {
    const char* what;
    bool tagComplete, start, stop;
    std::vector<std::wstring> labels;
    const wchar_t *br, *div, *a;  // inserted texts; null when absent
  } cases[] = {
      {"plain list", false, false, false, {L"a", L"br", L"div", L"p", L"userItem"}, L"<br? />", L"<div>?</div>", L"<a>?</a>"},
      {"opening tags", true, true, false, {L"a", L"br", L"div", L"p"}, L"br", L"div", L"a"},
      {"closing tags skip void elements", true, false, true, {L"a", L"div", L"p"}, nullptr, L"div>", L"a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Menu(L"", L"", c.tagComplete, c.start, c.stop);
    TStringList& items = *list;
    EXPECT_EQ(Labels(items), c.labels);
    const std::pair<const wchar_t*, const wchar_t*> inserts[] = {{L"br", c.br}, {L"div", c.div}, {L"a", c.a}};
    for (const auto& [tag, value] : inserts) {
      const TQvBitmap* e = EntryOf(items, tag);
      if (!value) {
        EXPECT_EQ(e, nullptr) << "tag " << testing::PrintToString(std::wstring(tag));
        continue;
      }
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->ch, L'x');
      EXPECT_EQ(e->sValue, value);
    }
  }
  // A fresh plain list for the texts: the description comes from the "value" of an object, the
  // status goes in front, and "<$(name)>" becomes "<div>".
  auto list = Menu(L"", L"");
  TStringList& items = *list;
  EXPECT_EQ(EntryOf(items, L"div")->sDetails, L"Experimental! A division.");
  EXPECT_EQ(EntryOf(items, L"div")->sDocumentation, L"<div>");
  EXPECT_EQ(EntryOf(items, L"br")->sDetails, L"Line break.");
}

TEST_F(HtmlData, AttributesAndValues) {
  struct Entry {
    const wchar_t* label;
    wchar_t kind;
    const wchar_t* value;
    const wchar_t* details;
  };
  struct Case {
    const wchar_t* tag;
    const wchar_t* key;
    std::vector<Entry> entries;
  } cases[] = {
      // Global attributes first, then the tag's own; "on..." names are events.
      {L" div ", L"", {{L"align", L'h', L"align=\"\"", L"Alignment."}, {L"bad", L'h', L"bad=\"\"", L""},
                       {L"class", L'g', L"class=\"\"", L"Classes."}, {L"onclick", L'e', L"onclick=\"\"", L"Click."},
                       {L"onfoo", L'e', L"onfoo=\"\"", L"Event."}}},
      {L"div", L"align", {{L"left", L'9', L"", L"Alignment."}, {L"right", L'9', L"", L"Alignment."}}},
      // A value set that is missing: the key list of the attribute's name stands in.
      {L"a", L"href", {{L"http://", L'v', L"", L""}}},
      {L"div", L"bad", {}},
      // A global attribute ends the search, even when its value set gives nothing.
      {L"div", L"class", {}},
      // Global attributes are offered even for an unknown tag; a non-array "attributes" adds none.
      {L"p", L"", {{L"class", L'g', L"class=\"\"", L"Classes."}, {L"onclick", L'e', L"onclick=\"\"", L"Click."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.tag) + L"/" + c.key);
    auto list = Menu(c.tag, c.key);
    TStringList& items = *list;
    // The count is asserted first, as the loop reads the list by position.
    ASSERT_EQ(items.GetCount(), static_cast<int>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const Entry& want = c.entries[i];
      EXPECT_EQ(items.Get(static_cast<int>(i)), want.label);
      const TQvBitmap* e = EntryOf(items, want.label);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->ch, want.kind);
      EXPECT_EQ(e->sValue, want.value);
      EXPECT_EQ(e->sDetails, want.details);
    }
  }
}

TEST_F(HtmlData, Hints) {
  // An empty attribute asks for the tag's own description, given without the status word. Without
  // a tag nothing is found, not even a global attribute such as "class".
  struct Case {
    const wchar_t* tag;
    const wchar_t* attribute;
    const wchar_t* hint;
  } cases[] = {
      {L"div", L"", L"A division."},       // a description object's "value"
      {L" div ", L" align ", L"Alignment."},
      {L"a", L"onclick", L"Click."},       // global attributes are looked at first
      {L"a", L"nosuch", L"keep"},
      {L"nosuch", L"", L"keep"},
      {L"", L"class", L"keep"},
      {L"p", L"x", L"keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.tag) + L"/" + c.attribute);
    std::wstring hint = L"keep";
    JsonLoadHTMLHint(Styles.Source(), c.tag, c.attribute, hint);
    EXPECT_EQ(hint, c.hint);
  }
}

TEST_F(HtmlData, WithoutTagsThereIsNothing) {
  // The global attribute is valid here, but without a "tags" array it isn't offered.
  Write(Dir.File(L"html.Json"), R"({"globalAttributes": [{"name": "class"}]})");
  SetWriteTime(Dir.File(L"html.Json"), 0x01D0000000000000ull);
  EXPECT_EQ(Menu(L"div", L"")->GetCount(), 0);
  Styles.Path = Dir.File(L"nojson.syx");  // HTML uses only the syntax's own ".Json"
  EXPECT_EQ(Menu(L"", L"")->GetCount(), 0);
  EXPECT_EQ(HTMLDataFileOf(Styles.Path), L"");
}

TEST_F(HtmlData, TagCacheHandsOutCopies) {
  // Opening and closing lists each need a cache of their own, because their entries differ: the
  // closing list skips void elements and inserts a ">" after the name.
  TJsonTagCache cache, stopCache;
  TStringList first(true), second(true), stops(true);
  JsonLoadTagList(Styles.Source(), cache, first);
  // The cache is built once: a changed file is not seen by the same style object.
  Write(Dir.File(L"html.Json"), R"({"tags": [{"name": "other"}]})");
  SetWriteTime(Dir.File(L"html.Json"), 0x01D0000000000000ull);
  JsonLoadTagList(Styles.Source(), cache, second);
  EXPECT_EQ(Labels(first), (std::vector<std::wstring>{L"a", L"br", L"div", L"p"}));
  EXPECT_EQ(Labels(second), Labels(first));
  // The cached entries insert the bare name, as in the list of opening tags.
  EXPECT_EQ(EntryOf(second, L"br")->sValue, L"br");
  // Each list owns its own entries: none is the cache's or the other list's.
  for (int i = 0; i < first.GetCount(); ++i) {
    // Different pointers let each owning list free its entries without touching those of the other
    // list or the cache.
    EXPECT_NE(first.GetObject(i), second.GetObject(i));
    EXPECT_NE(first.GetObject(i), cache.Items[static_cast<size_t>(i)].second.get());
  }
  // Frees the entries of the first list; the second must still be readable afterwards.
  first.Clear();
  EXPECT_EQ(EntryOf(second, L"div")->sValue, L"div");
  // This cache is still empty, so it is built only now and sees the changed file, while the other
  // cache keeps the old tags.
  JsonLoadStopTagList(Styles.Source(), stopCache, stops);
  EXPECT_EQ(Labels(stops), (std::vector<std::wstring>{L"other"}));
  // A list that does not own its objects gets the labels alone, never an entry without owner.
  TStringList borrowed;
  JsonLoadTagList(Styles.Source(), cache, borrowed);
  ASSERT_EQ(borrowed.GetCount(), 4);
  for (int i = 0; i < borrowed.GetCount(); ++i) EXPECT_EQ(borrowed.GetObject(i), nullptr);
}

TEST_F(JsonCompletionData, DocumentCacheByPathAndTime) {
  // Two data files with the same time stamp are two documents.
  Write(Dir.File(L"one.Json"), R"({"properties": [{"name": "one"}]})");
  Write(Dir.File(L"two.Json"), R"({"properties": [{"name": "two"}]})");
  // With the same time on both files, a cache that looked at the time alone would return "one" for
  // the second path.
  const uint64_t t = 0x01D5000000000000ull;
  SetWriteTime(Dir.File(L"one.Json"), t);
  SetWriteTime(Dir.File(L"two.Json"), t);
  Styles.Path = Dir.File(L"one.syx");
  EXPECT_EQ(Labels(*CssMenu(L"")), (std::vector<std::wstring>{L"one", L"userItem"}));
  Styles.Path = Dir.File(L"two.syx");
  EXPECT_EQ(Labels(*CssMenu(L"")), (std::vector<std::wstring>{L"two", L"userItem"}));
  // Read after both files have been parsed, so that the next request can be shown to add nothing.
  const int parses = CSSDocumentCache().GetParseCount();
  // Unchanged: no new parse. A new time stamp: parsed again.
  EXPECT_EQ(Labels(*CssMenu(L"")), (std::vector<std::wstring>{L"two", L"userItem"}));
  EXPECT_EQ(CSSDocumentCache().GetParseCount(), parses);
  // "new" is as long as "two", so the file size doesn't change and only the later time can reveal
  // the edit.
  Write(Dir.File(L"two.Json"), R"({"properties": [{"name": "new"}]})");
  SetWriteTime(Dir.File(L"two.Json"), t + 10000000);
  EXPECT_EQ(Labels(*CssMenu(L"")), (std::vector<std::wstring>{L"new", L"userItem"}));
  // A rewrite of another size within the same time stamp is seen as well.
  Write(Dir.File(L"two.Json"), R"({"properties": [{"name": "newer"}]})");
  SetWriteTime(Dir.File(L"two.Json"), t + 10000000);
  EXPECT_EQ(Labels(*CssMenu(L"")), (std::vector<std::wstring>{L"newer", L"userItem"}));
}

TEST_F(JsonCompletionData, DamagedFilesGiveNoEntries) {
  // A parser that recursed without a limit would run out of stack on 100000 nested arrays.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // Damage anywhere rejects the whole document: the "trailing garbage" case holds a complete
  // property "a" and still gives no entry. The "binary" case passes its length, because its first
  // byte is a null. The last two cases are valid and show that both byte order marks are accepted.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> labels;  // besides the user menu
  } cases[] = {
      {"empty file", "", {}},
      {"not JSON", "properties: color", {}},
      {"truncated", R"({"properties": [{"name": "color")", {}},
      {"binary", std::string("\x00\xFF\x10\x80{", 5), {}},
      {"top level array", R"([{"name": "color"}])", {}},
      {"properties no array", R"({"properties": {"name": "color"}})", {}},
      {"deep nesting", deep, {}},
      {"trailing garbage", R"({"properties": [{"name": "a"}]} x)", {}},
      {"UTF-8 mark", "\xEF\xBB\xBF{\"properties\": [{\"name\": \"caf\xC3\xA9\"}]}", {L"caf\u00E9"}},
      {"UTF-16 mark", "\xFF\xFE" + testsupport::Utf16LE(L"{\"properties\": [{\"name\": \"\u00E9t\u00E9\"}]}"),
       {L"\u00E9t\u00E9"}},
  };
  // Moves on by one second per case, so a rewritten file is parsed again even if its size happens
  // to match the one before.
  uint64_t t = 0x01D6000000000000ull;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(Dir.File(L"css.json"), c.bytes);
    SetWriteTime(Dir.File(L"css.json"), t += 10000000);
    std::vector<std::wstring> want = c.labels;
    want.push_back(L"userItem");
    EXPECT_EQ(Labels(*CssMenu(L"")), want);
    // None of the cases defines "color" in a usable way, so the values stay empty and "@global"
    // isn't offered either.
    EXPECT_EQ(CssMenu(L"color")->GetCount(), 0);
    std::wstring hint = L"keep", syntax = L"keep";
    JsonLoadCSSHint(Styles.Source(), L"", L"color", hint, syntax);
    EXPECT_EQ(hint, L"keep");
    Write(Dir.File(L"html.Json"), c.bytes);
    SetWriteTime(Dir.File(L"html.Json"), t);
    Styles.Path = Dir.File(L"html.syx");
    TStringList tags(true);
    JsonLoadHTMLUserMenu(Styles.Source(), tags, L"div", L"", false, false, false);
    // Holds for the two valid cases as well, since their documents have "properties" but no
    // "tags".
    EXPECT_EQ(tags.GetCount(), 0);
    // Back to the CSS path, which the checks at the top of the next round rely on.
    Styles.Path = Dir.File(L"css.syx");
  }
}

// The data files shipped in the syntax folder: beside the test executables after a build, else
// in the source tree.
std::wstring ShippedSyntaxFolder() {
  const std::wstring built = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
  // One file stands for the whole folder: if html.Json is there, the CSS data is expected beside
  // it. The fallback path is returned without a check.
  if (FileExists(built + L"html.Json")) return built;
  return testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\data\\Syntax\\";
}

TEST(JsonCompletionShipped, CssData) {
  TFakeStyles styles;
  styles.Path = ShippedSyntaxFolder() + L"css.syx";
  TStringList properties(true);
  JsonLoadCSSUserMenu(styles.Source(), properties, L"");
  // A lower bound and not an exact number, so that the data can gain properties without a change
  // here. The user item is counted too.
  EXPECT_GT(properties.GetCount(), 300);
  for (const wchar_t* name : {L"color", L"display", L"grid-template-columns", L"margin-left", L"z-index"}) {
    SCOPED_TRACE(name);
    const TQvBitmap* e = EntryOf(properties, name);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->sDetails.empty());
    EXPECT_FALSE(e->sDocumentation.empty());
  }
  TStringList display(true);
  JsonLoadCSSUserMenu(styles.Source(), display, L"display:");
  for (const wchar_t* value : {L"block", L"flex", L"grid", L"none"}) EXPECT_GE(display.IndexOf(value), 0) << value;
  // Both start empty, so any text in them was set by the call.
  std::wstring hint, syntax;
  JsonLoadCSSHint(styles.Source(), L"", L"color", hint, syntax);
  EXPECT_FALSE(hint.empty());
  EXPECT_FALSE(syntax.empty());
}

TEST(JsonCompletionShipped, HtmlData) {
  TFakeStyles styles;
  styles.Path = ShippedSyntaxFolder() + L"html.syx";
  TStringList tags(true);
  // Completion is on, but neither an opening nor a closing tag is asked for. The entries then have
  // the whole-element form, as the two inserted texts below show.
  JsonLoadHTMLUserMenu(styles.Source(), tags, L"", L"", true, false, false);
  EXPECT_GT(tags.GetCount(), 100);
  ASSERT_NE(EntryOf(tags, L"br"), nullptr);
  EXPECT_EQ(EntryOf(tags, L"br")->sValue, L"<br? />");
  ASSERT_NE(EntryOf(tags, L"div"), nullptr);
  EXPECT_EQ(EntryOf(tags, L"div")->sValue, L"<div>?</div>");
  for (const wchar_t* tag : {L"a", L"img", L"input", L"section", L"template", L"video"})
    EXPECT_GE(tags.IndexOf(tag), 0) << testing::PrintToString(std::wstring(tag));
  TStringList attributes(true);
  // The names checked mix attributes of the link element with ones HTML allows on every element,
  // so both sources have to be merged.
  JsonLoadHTMLUserMenu(styles.Source(), attributes, L"a", L"", false, false, false);
  for (const wchar_t* name : {L"href", L"target", L"class", L"id", L"onclick"})
    EXPECT_GE(attributes.IndexOf(name), 0) << testing::PrintToString(std::wstring(name));
  TStringList types(true);
  // No key list can stand in here, so the values have to come from a value set in the data file.
  JsonLoadHTMLUserMenu(styles.Source(), types, L"input", L"type", false, false, false);
  for (const wchar_t* value : {L"checkbox", L"text", L"submit"})
    EXPECT_GE(types.IndexOf(value), 0) << testing::PrintToString(std::wstring(value));
  std::wstring hint;
  JsonLoadHTMLHint(styles.Source(), L"div", L"", hint);
  EXPECT_FALSE(hint.empty());
}

}  // namespace
