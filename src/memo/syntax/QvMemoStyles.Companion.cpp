// The companion file of a syntax (its name with ".ini"): parameter hints, the user menu and the
// key lists of completion, read into completion entries.
#include <algorithm>

#include "memo/syntax/QvMemoStyles.h"
#include "platform/SysUtils.h"

namespace {

// The details a user-menu entry gets from the start of its label ("\n" stays as the two
// characters; the hint window breaks the line there).
std::wstring BuiltInDetails(const std::wstring& Label) {
  static const std::wstring kEntity =
      L"Entity names or entity numbers can be used to display reserved HTML characters.\\n\\n";
  // Keys are label prefixes. None of them is the start of another, so their order does not affect
  // the result; a new shorter prefix would have to come after the longer one.
  static const std::pair<const wchar_t*, std::wstring> kDetails[] = {
      {L"!--", L"The comment tag is used to insert comments in the source code. Comments are not displayed in the "
               L"browsers."},
      {L"&amp;", kEntity + L"Ampersand & = &amp;"},
      {L"&gt;", kEntity + L"Greater than > = &gt;"},
      {L"&lt;", kEntity + L"Less than < = &lt;"},
      {L"&nbsp;", kEntity + L"Non-breaking space = &nbsp;"},
      {L"&quot;", kEntity + L"Double quot \" = &quot;"},
      {L"\u00BBcolor", L"Open a color dialog to select a color value."},
      {L"\u00BBfile", L"Open a file dialog to select a file path."},
      {L"\u00BBfont", L"Open a font dialog to select a font."},
      {L"\u00BBimage", L"Open an image dialog to select an image."},
      {L"\u00BBurl", L"Open an URL dialog to select a path."},
  };
  for (const auto& [start, details] : kDetails)
    if (Label.starts_with(start)) return details;
  return std::wstring();
}

// For kind "-" CreateBitmap gives null, and the label then goes in without an object, so readers
// of the list must expect null objects.
void AddEntry(TStringList& Items, const std::wstring& Label, wchar_t Kind, const std::wstring& Value,
              const std::wstring& Details) {
  std::unique_ptr<TQvBitmap> entry = TQvCustomMemoStyles::CreateBitmap(Kind);
  if (entry) {
    entry->sValue = Value;
    entry->sDetails = Details;
  }
  // release hands the entry to the list, which must own its objects or the entry leaks.
  Items.AddObject(Label, entry.release());
}

// The text between the first Open and the last Close emptied ('foo(a, b)' gives 'foo()').
std::wstring EmptyBetween(const std::wstring& Key, wchar_t Open, wchar_t Close) {
  // Taking the outermost pair empties nested brackets in one go, "a(b(c))" to "a()", but also
  // swallows what lies between two pairs: "a(b)c(d)" gives "a()" as well. A key without both
  // characters in that order comes back unchanged.
  const size_t a = Key.find(Open);
  const size_t b = Key.rfind(Close);
  if (a == std::wstring::npos || b == std::wstring::npos || a >= b) return Key;
  return Key.substr(0, a + 1) + Key.substr(b);
}

}  // namespace

void TQvCustomMemoStyles::LoadHintList() {
  if (!FSynIni) return;
  TStringList& params = FHintParameter.GetParameters();
  // The list is the one inside FHintParameter, refilled in place, so lines of an earlier read are
  // dropped first.
  params.Clear();
  FSynIni->ReadSectionValues(L"Hints", params);
}

void TQvCustomMemoStyles::LoadSection(const std::wstring& Section, TStrings& Items) {
  if (!FSynIni) return;
  if (Items.GetCapacity() < 64) Items.SetCapacity(64);
  Items.Clear();
  FSynIni->ReadSection(Section, Items);
}

// Replaces the contents of Items, so a caller that combines the menu with other entries must call
// this first.
void TQvCustomMemoStyles::LoadUserMenu(TStringList& Items, bool bTagComplete, bool /*bStartTags*/,
                                       bool /*bStopTags*/) {
  if (!FSynIni) return;
  Items.Clear();
  // A separate flag rather than a test for an empty list, so that a missing or empty section is
  // not read again on each call.
  if (!FMenuListRead) {
    FSynIni->ReadSectionValues(L"UserMenu", FMenuList);
    FMenuListRead = true;
  }
  if (Items.GetCapacity() < FMenuList.GetCount()) Items.SetCapacity(FMenuList.GetCount() + 32);
  for (int i = 0; i < FMenuList.GetCount(); ++i) {
    const std::wstring line = FMenuList.Get(i);
    if (bTagComplete && !line.empty() && (line[0] == L'\u00BB' || line[0] == L'&')) continue;
    // The key before the first "=" is dropped. "3=Loop|for (;;)+m" gives label "Loop", value "for
    // (;;)" and kind m; in tag-completion mode the value is "or (;;)".
    const size_t eq = line.find(L'=');
    const size_t labelStart = eq == std::wstring::npos ? 0 : eq + 1;
    const size_t bar = line.find(L'|', labelStart);
    if (bar == std::wstring::npos) {
      const std::wstring label = line.substr(labelStart);
      AddEntry(Items, label, L'0', L"", BuiltInDetails(label));
      continue;
    }
    const std::wstring label = line.substr(labelStart, bar - labelStart);
    size_t valueStart = bar + 1 + (bTagComplete ? 1 : 0);
    // The last plus separates the kind, so a value may contain plus signs itself if a kind
    // follows: "a+b+m" has the value "a+b". A plus before the bar belongs to the label.
    const size_t plus = line.rfind(L'+');
    const bool hasPlus = plus != std::wstring::npos && plus > bar;
    const size_t valueEnd = hasPlus ? plus : line.size();
    // Skipping a character can pass the end of an empty value. For "x|" valueStart would be 3 in a
    // text of length 2, and substr would throw; for "x|+m" the length would wrap below zero.
    valueStart = std::min(valueStart, valueEnd);
    const std::wstring value = line.substr(valueStart, valueEnd - valueStart);
    const std::wstring kindText = hasPlus ? Trim(line.substr(plus + 1)) : std::wstring();
    AddEntry(Items, label, kindText.empty() ? L'0' : kindText[0], value, BuiltInDetails(label));
  }
}

void TQvCustomMemoStyles::LoadKeyList(const std::wstring& Section, const std::wstring& Key, TStringList& Items) {
  std::vector<std::wstring> visited;
  LoadKeyList(Section, Key, Items, visited);
  // Tag completions are ordered by character code, upper case before lower case; "AutoComplete"
  // entries keep the order of the file. A list that sorts itself is left alone.
  if (Section == L"TagComplete" && !Items.GetSorted())
    Items.CustomSort([](TStringList* List, int a, int b) { return List->Get(a).compare(List->Get(b)); });
}

// Visited holds the keys read during this call: a list that includes itself, directly or through
// others, would otherwise recurse until the stack runs out.
void TQvCustomMemoStyles::LoadKeyList(const std::wstring& Section, const std::wstring& Key, TStringList& Items,
                                      std::vector<std::wstring>& Visited) {
  if (!FSynIni) return;
  if (Items.GetCapacity() < 64) Items.SetCapacity(64);
  if (Key.empty()) return;
  if (std::find(Visited.begin(), Visited.end(), Key) != Visited.end()) return;
  // Recorded before the items are read, so that an include of this same key further down is
  // already recognised. It also means that a key reached by two routes adds its entries once.
  Visited.push_back(Key);

  TIniFileW& ini = *FSynIni;
  std::wstring value = ini.ReadString(Section, Key, L"");
  if (value.empty()) {
    // A tag key may be stored with a trailing "+" or "*"; the plain name is tried first, then
    // these two in turn.
    if (Section == L"TagComplete") {
      value = ini.ReadString(Section, Key + L"+", L"");
      if (value.empty()) value = ini.ReadString(Section, Key + L"*", L"");
    } else {
      // Arguments and indexes are emptied so that one stored key serves every call.
      // "list[3].add(x)" is reduced to "list[].add()" and looked up as "*list[].add()", then
      // "*.add()", then "*add()".
      const std::wstring reduced = EmptyBetween(EmptyBetween(Key, L'(', L')'), L'[', L']');
      // Existence decides here, not content: a key present with an empty value ends the search and
      // yields no entries.
      if (ini.ValueExists(Section, L"*" + reduced)) {
        value = ini.ReadString(Section, L"*" + reduced, L"");
      } else {
        const size_t dot = reduced.rfind(L'.');
        // A dot at the very end leaves no member name to look up, and with a dot at the start the
        // form with the dot was already tried above.
        if (dot != std::wstring::npos && dot != 0 && dot + 1 != reduced.size()) {
          for (const std::wstring& k : {L"*" + reduced.substr(dot), L"*" + reduced.substr(dot + 1)})
            if (ini.ValueExists(Section, k)) {
              value = ini.ReadString(Section, k, L"");
              break;
            }
        }
      }
    }
  }

  const bool atKey = Key.find(L'@') != std::wstring::npos;
  const std::wstring& syntax = GetSyntaxName();
  // In these lists the text after the bar explains the label instead of replacing it. "red|a
  // colour+3" gives value "red" and details "a colour"; elsewhere "a colour" would be the value.
  const bool cssLike = atKey && (syntax == L"css" || syntax == L"sass" || syntax == L"less");
  size_t from = 0;
  while (from < value.size()) {
    size_t hash = value.find(L'#', from);
    // The last item has no "#" after it; from then ends up past the end of value, which stops the
    // loop.
    if (hash == std::wstring::npos) hash = value.size();
    const std::wstring item = value.substr(from, hash - from);
    from = hash + 2;  // "#" and the character after it
    if (!item.empty() && item[0] == L'@') {
      // The "@" stays part of the key and text from a bar onwards is cut off. The included entries
      // land at this place in the list, before the items that follow.
      LoadKeyList(Section, item.substr(0, item.find(L'|')), Items, Visited);
      continue;
    }
    // An item without a bar is all value and gets an empty label.
    const size_t bar = item.find(L'|');
    const std::wstring label = bar == std::wstring::npos ? std::wstring() : item.substr(0, bar);
    const size_t valueStart = bar == std::wstring::npos ? 0 : bar + 1;
    // Unlike in the user menu, the first plus after the bar ends the value and the last character
    // of the rest is the kind, so a value here cannot contain a plus.
    const size_t plus = item.find(L'+', valueStart);
    const std::wstring itemValue =
        item.substr(valueStart, plus == std::wstring::npos ? std::wstring::npos : plus - valueStart);
    const std::wstring kindText = plus == std::wstring::npos ? std::wstring() : Trim(item.substr(plus + 1));
    const wchar_t kind = kindText.empty() ? L'0' : kindText.back();
    if (cssLike)
      AddEntry(Items, label, kind, label, itemValue);
    else
      AddEntry(Items, label, kind, itemValue, L"");
  }
}
