#pragma once
// Completion data for HTML: tags, attributes, global attributes and named value sets of an
// HTML data file (the syntax file's ".Json"), turned into completion entries and hints. The
// style object's LoadHTMLHint, LoadHTMLUserMenu, LoadTagList and LoadStopTagList forward here.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "memo/syntax/JsonCSS.h"

// The style object's cache of opening or closing tags: built once, then copied into every list
// that asks. Each list receives copies of the entries it owns, so a list never holds an entry
// another list or the cache frees.
struct TJsonTagCache {
  std::vector<std::pair<std::wstring, std::shared_ptr<const TQvBitmap>>> Items;
};

// The HTML data file of a syntax file: its ".Json" file; empty when it does not exist.
std::wstring HTMLDataFileOf(const std::wstring& SyntaxPathName);

// The hint of a tag (Attribute empty) or of an attribute of a tag; sHint keeps its value when
// nothing is found.
void JsonLoadHTMLHint(const TJsonDataSource& Source, std::wstring ATag, std::wstring Attribute,
                      std::wstring& sHint);
// Completion entries: tags (tag empty), attributes of tag (key empty) or the values of
// attribute key of tag. AItems becomes sorted and ignores duplicates.
void JsonLoadHTMLUserMenu(const TJsonDataSource& Source, TStringList& AItems, std::wstring tag,
                          const std::wstring& key, bool bTagComplete, bool bStartTags, bool bStopTags);
// The opening-tag and closing-tag lists (void elements have no closing tag), built into Cache
// on first use and copied into Items.
void JsonLoadTagList(const TJsonDataSource& Source, TJsonTagCache& Cache, TStrings& Items);
void JsonLoadStopTagList(const TJsonDataSource& Source, TJsonTagCache& Cache, TStrings& Items);
