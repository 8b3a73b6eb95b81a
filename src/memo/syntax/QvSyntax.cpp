// The syntax loader: reading a ".syx" file into a style set, the sub-syntaxes of HTML and
// ASP.NET documents, and the code-explorer legend.
#include "memo/syntax/QvSyntax.h"
#include "memo/store/QvMemoRoutines.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <memory>
#include <utility>

#include "common/MemIni.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

// ---- Value forms --------------------------------------------------------------------------------

// A number (other than zero: true) or "True"/"False" in any case; anything else makes the load
// fail.
bool ParseBoolean(const std::wstring& Value) {
  // The three forms are tried in order, so "2" is settled as an integer and gives true, while a
  // number such as "0.5" gets its answer from the second attempt. The words are compared last, in
  // lower case, and the throw passes up through ReadBlock and ReadLines, neither of which catches
  // it.
  int i = 0;
  if (TryStrToInt(Value, i)) return i != 0;
  double d = 0;
  if (TryStrToFloat(Value, d)) return d != 0;
  const std::wstring lower = LowerCase(Value);
  if (lower == L"true") return true;
  if (lower == L"false") return false;
  throw EConvertError(L"'" + Value + L"' is not a valid boolean value");
}

// "closer -line": the closer is the text before the one character in front of "-line".
void SetCommentEnd(const std::wstring& Value, const std::function<void(const std::wstring&)>& SetEnd,
                   const std::function<void(bool)>& SetLine) {
  const size_t p = Value.find(L"-line");
  if (p == std::wstring::npos) {
    SetEnd(Value);
    return;
  }
  SetLine(true);
  SetEnd(Value.substr(0, p == 0 ? 0 : p - 1));
}

// Matches in any case because the table is in lower case and so is the text compared with it. An
// unknown or empty word does not fail the load; it gives nltNone.
TNodeLevelType LevelOf(const std::wstring& Value) {
  static const std::pair<const wchar_t*, TNodeLevelType> kLevels[] = {
      {L"nltfirst", nltFirst},
      {L"nltnestedonly", nltNestedOnly},
      {L"nltregion", nltRegion},
      {L"nltnestedregion", nltNestedRegion},
      {L"nltregionindent", nltRegionIndent},
      {L"nltnestedregionindent", nltNestedRegionIndent},
      {L"nltcommentregion", nltCommentRegion},
      {L"nltskip", nltSkip},
  };
  const std::wstring lower = LowerCase(Value);  // ASCII letters only
  for (const auto& [name, level] : kLevels)
    if (lower == name) return level;
  return nltNone;
}

// Works like LevelOf: the table must stay in lower case, and an unknown word gives ceNone.
// LegendDigit has no digit for ceNone, so a fold definition with a misspelt kind still loads but
// adds nothing to the legend.
TCEListItemType ListItemOf(const std::wstring& Value) {
  static const std::pair<const wchar_t*, TCEListItemType> kKinds[] = {
      {L"cestruct", ceStruct},       {L"ceenum", ceEnum},           {L"ceclass", ceClass},
      {L"cemethod", ceMethod},       {L"cefunction", ceFunction},   {L"ceconstructor", ceConstructor},
      {L"cedestructor", ceDestructor}, {L"ceproperty", ceProperty}, {L"cetagstyle", ceTagStyle},
      {L"ceskip", ceSkip},           {L"cetagscript", ceTagScript}, {L"cetaghead", ceTagHead},
      {L"cetagbody", ceTagBody},     {L"cetag", ceTag},             {L"cens", ceNS},
      {L"celine", ceLine},           {L"cedefine", ceDefine},       {L"ceregion", ceRegion},
      {L"ceunknown", ceUnknown},
  };
  const std::wstring lower = AnsiLowerCase(Value);
  for (const auto& [name, kind] : kKinds)
    if (lower == name) return kind;
  return ceNone;
}

// The legend digit of a fold definition's kind, -1 for kinds without one.
int LegendDigit(TCEListItemType Kind) {
  // Several kinds share a digit on purpose of the legend, which has one line per digit: functions,
  // methods, constructors and destructors all fall under 1. A kind added to the enumeration gets
  // -1, and so no legend line, until it is given a case here.
  switch (Kind) {
    case ceStruct: return 0;
    case ceFunction: case ceMethod: case ceConstructor: case ceDestructor: case ceLocalMethod: return 1;
    case ceProperty: case ceLine: return 2;
    case ceEnum: return 3;
    case ceUnknown: case ceDefine: case ceRegion: return 4;
    default: return -1;
  }
}

// ---- Sections -----------------------------------------------------------------------------------

enum class TSection { None, StandardExtensions, Options, FoldOptions, Region, Block, Fold, Tags, Keywords };

// The whole line must equal the header, case included, so "[options]" or a header followed by a
// blank gives None and ReadLines passes over it.
TSection SectionOf(const std::wstring& Line) {
  static const std::pair<const wchar_t*, TSection> kHeaders[] = {
      {L"[StandardExtensions]", TSection::StandardExtensions},
      {L"[Options]", TSection::Options},
      {L"[FoldOptions]", TSection::FoldOptions},
      {L"[Region]", TSection::Region},
      {L"[Block]", TSection::Block},
      {L"[Fold]", TSection::Fold},
      {L"[Tags]", TSection::Tags},
      {L"[Keywords]", TSection::Keywords},
  };
  if (Line.empty() || Line[0] != L'[') return TSection::None;
  for (const auto& [header, section] : kHeaders)
    if (Line == header) return section;
  return TSection::None;
}

// These sections are skipped when there is no editor. [Options] could not be read at all then, as
// ReadOption and StartOptions take the editor by reference. The remaining sections are read either
// way, since they feed the loader's own lists and file extensions.
bool EditorOnly(TSection s) {
  return s == TSection::Options || s == TSection::FoldOptions || s == TSection::Region || s == TSection::Fold;
}

// Sets one [Options] key; unknown keys are ignored.
void ReadOption(ISyntaxTarget& Memo, TQvCustomMemoStyles& S, const std::wstring& Key, const std::wstring& Value) {
  using Str = void (TQvCustomMemoStyles::*)(const std::wstring&);
  // Keys are compared with their case. The tables are tried first, by the type of the setter, then
  // the chain of special keys below. Values in this table are stored as they stand, even when
  // empty.
  static const std::pair<const wchar_t*, Str> kText[] = {
      {L"LineCommentA", &TQvCustomMemoStyles::SetLineCommentA},
      {L"LineCommentB", &TQvCustomMemoStyles::SetLineCommentB},
      {L"CommentStartA", &TQvCustomMemoStyles::SetCommentStartA},
      {L"CommentStartB", &TQvCustomMemoStyles::SetCommentStartB},
      {L"CommentDocA", &TQvCustomMemoStyles::SetCommentDocA},
      {L"CommentDocB", &TQvCustomMemoStyles::SetCommentDocB},
      {L"HexIdentifier", &TQvCustomMemoStyles::SetHexIdentifier},
      {L"Escape", &TQvCustomMemoStyles::SetEscape},
      {L"Symbols", &TQvCustomMemoStyles::SetSymbols},
      {L"Numbers", &TQvCustomMemoStyles::SetNumericChars},
      {L"BlockEsc", &TQvCustomMemoStyles::SetBlockEsc},
      {L"CommentEsc", &TQvCustomMemoStyles::SetCommentEsc},
      {L"AutoCloseBraceStart", &TQvCustomMemoStyles::SetAutoCloseBraceStart},
      {L"AutoCloseBraceEnd", &TQvCustomMemoStyles::SetAutoCloseBraceEnd},
      {L"AutoCloseBlockStart", &TQvCustomMemoStyles::SetAutoCloseBlockStart},
      {L"AutoCloseBlockEnd", &TQvCustomMemoStyles::SetAutoCloseBlockEnd},
      {L"EndOpenBlockAt", &TQvCustomMemoStyles::SetEndOpenBlockAt},
      {L"HereDocSymbol", &TQvCustomMemoStyles::SetHereDocSymbol},
      {L"DigitSeparator", &TQvCustomMemoStyles::SetDigitSeparator},
  };
  for (const auto& [name, set] : kText)
    if (Key == name) return (S.*set)(Value);

  using Chr = void (TQvCustomMemoStyles::*)(wchar_t);
  static const std::pair<const wchar_t*, Chr> kChar[] = {
      {L"Char", &TQvCustomMemoStyles::SetCharSymbol},
      {L"String", &TQvCustomMemoStyles::SetStringSymbol},
      {L"String2", &TQvCustomMemoStyles::SetString2Symbol},
      {L"VerbatimStringStart", &TQvCustomMemoStyles::SetVerbatimStringStart},
      {L"AutoCompleteCharA", &TQvCustomMemoStyles::SetAutoCompleteCharA},
      {L"AutoCompleteCharB", &TQvCustomMemoStyles::SetAutoCompleteCharB},
      {L"AutoCompleteCharC", &TQvCustomMemoStyles::SetAutoCompleteCharC},
  };
  for (const auto& [name, set] : kChar)
    if (Key == name) {
      // Only the first character counts, and an empty value leaves the setting as it was.
      if (!Value.empty()) (S.*set)(Value[0]);
      return;
    }

  using Flag = void (TQvCustomMemoStyles::*)(bool);
  static const std::pair<const wchar_t*, Flag> kOn[] = {
      {L"AllowNestedComments", &TQvCustomMemoStyles::SetAllowNestedComments},
      {L"StringOnLine", &TQvCustomMemoStyles::SetStringLine},
      {L"AllowEscapeOutsideString", &TQvCustomMemoStyles::SetAllowEscapeOutsideString},
      {L"AddProjectClassesToCompletion", &TQvCustomMemoStyles::SetAddProjectClassesToCompletion},
      {L"OnlyHighlightInBlock", &TQvCustomMemoStyles::SetOnlyHighlightInBlock},
      {L"AllowHighlightBetweenTags", &TQvCustomMemoStyles::SetAllowHighlightBetweenTags},
      {L"StringLineContinues", &TQvCustomMemoStyles::SetStringLineContinues},
      {L"LineCommentContinues", &TQvCustomMemoStyles::SetLineCommentContinues},
      {L"String2NoEscape", &TQvCustomMemoStyles::SetString2NoEscape},
  };
  for (const auto& [name, set] : kOn)
    if (Key == name) {
      // A flag can only be switched on here; its off state comes from StartOptions at the
      // section's header. A "0" after an earlier "1" for the same key in one section therefore
      // changes nothing.
      if (Value == L"1") (S.*set)(true);
      return;
    }

  if (Key == L"CommentEndA") {
    SetCommentEnd(Value, [&](const std::wstring& v) { S.SetCommentEndA(v); }, [&](bool b) { S.SetCommentEndA_Line(b); });
  } else if (Key == L"CommentEndB") {
    SetCommentEnd(Value, [&](const std::wstring& v) { S.SetCommentEndB(v); }, [&](bool b) { S.SetCommentEndB_Line(b); });
  } else if (Key == L"OnlyLineCommentIfFirstChar" || Key == L"OnlyLineCommentIfFirstCharA") {
    // The digit itself is the stored mode: "2" gives L'2' - L'0' = 2. Other values leave the 0 set
    // by StartOptions. The key without a letter means the same as the one ending in A.
    if (Value == L"1" || Value == L"2") S.SetOnlyLineCommentIfFirstChar(Value[0] - L'0');
  } else if (Key == L"OnlyLineCommentIfFirstCharB") {
    if (Value == L"1" || Value == L"2") S.SetOnlyLineCommentIfFirstCharB(Value[0] - L'0');
  } else if (Key == L"Case") {
    // The case rule is kept twice, in the style set and in the editor, and both have to be changed
    // together. StartOptions resets both as well.
    if (Value == L"1") {
      S.SetKeywordCase(true);
      Memo.SetSyntaxCaseSensitive(true);
    }
  } else if (Key == L"CaseTags") {
    if (Value == L"1") {
      S.SetTagCase(true);
      Memo.SetSyntaxTagsCaseSensitive(true);
    }
  } else if (Key == L"HighlightUrl") {
    if (Value == L"1") Memo.SetSyntaxUrlAware(true);
  } else if (Key == L"AutoCompleteTags") {
    if (Value == L"1") {
      S.SetAutoCompleteTags(true);
      Memo.SetSyntaxXml(true);
    }
  } else if (Key == L"AutoCompleteSort") {
    // Anything other than "0" and "2", an empty value included, falls back to 1, the default
    // StartOptions uses.
    S.SetAutoCompleteSort(Value == L"0" ? 0 : Value == L"2" ? 2 : 1);
  } else if (Key == L"HintCharStart") {
    if (!Value.empty()) S.GetHintParameter().SetHintCharStart(Value[0]);
  } else if (Key == L"HintCharEnd") {
    if (!Value.empty()) S.GetHintParameter().SetHintCharEnd(Value[0]);
  } else if (Key == L"SymbolWordsA") {
    // The padding puts a blank on both sides of the first and last word too: "and or" becomes "
    // and or ". An empty value becomes two blanks, not an empty string.
    S.SetSymbolWordsA(L" " + Trim(Value) + L" ");
  } else if (Key == L"SymbolWordsB") {
    S.SetSymbolWordsB(L" " + Trim(Value) + L" ");
  } else if (Key == L"SymbolWordsC") {
    S.SetSymbolWordsC(L" " + Trim(Value) + L" ");
  }
}

// Runs at the [Options] header, before its entries, and supplies the defaults that ReadOption
// relies on when it ignores a value. A new key that can only be switched on needs its reset here.
// Most text settings, such as the comment openers, are not reset, so a second [Options] section
// would keep them but lose the flags of the first.
void StartOptions(ISyntaxTarget& Memo, TQvCustomMemoStyles& S) {
  S.SetCharSymbol(0);
  S.SetStringSymbol(0);
  S.SetString2Symbol(0);
  S.SetVerbatimStringStart(0);
  for (auto set : {&TQvCustomMemoStyles::SetCommentEndA_Line, &TQvCustomMemoStyles::SetCommentEndB_Line,
                   &TQvCustomMemoStyles::SetAllowNestedComments, &TQvCustomMemoStyles::SetAllowEscapeOutsideString,
                   &TQvCustomMemoStyles::SetKeywordCase, &TQvCustomMemoStyles::SetTagCase,
                   &TQvCustomMemoStyles::SetStringLine, &TQvCustomMemoStyles::SetAutoCompleteTags,
                   &TQvCustomMemoStyles::SetAddProjectClassesToCompletion,
                   &TQvCustomMemoStyles::SetOnlyHighlightInBlock,
                   &TQvCustomMemoStyles::SetAllowHighlightBetweenTags,
                   &TQvCustomMemoStyles::SetStringLineContinues, &TQvCustomMemoStyles::SetLineCommentContinues,
                   &TQvCustomMemoStyles::SetString2NoEscape})
    (S.*set)(false);
  S.SetOnlyLineCommentIfFirstChar(0);
  S.SetOnlyLineCommentIfFirstCharB(0);
  S.SetAutoCompleteSort(1);
  S.SetHereDocSymbol(L"");
  Memo.SetSyntaxCaseSensitive(false);
  Memo.SetSyntaxTagsCaseSensitive(false);
  Memo.SetSyntaxUrlAware(false);
  Memo.SetSyntaxXml(false);
}

// ReadLines sets the defaults at the header, so each flag needs only the value that departs from
// them: Case starts false and reacts to "1", while the two folding flags start true and react to
// "0".
void ReadFoldOption(TQvCustomMemoStyles& S, const std::wstring& Key, const std::wstring& Value) {
  if (Key == L"AllowedWordSymbols") {
    S.SetNodeOpt_AllowedWordSymbols(Value);
  } else if (Key == L"Case") {
    if (Value == L"1") S.SetNodeOpt_Case(true);
  } else if (Key == L"DefaultBegin") {
    S.SetNodeOpt_DefaultBegin(Value);
  } else if (Key == L"DefaultEnd") {
    S.SetNodeOpt_DefaultEnd(Value);
  } else if (Key == L"FoldLineComments") {
    if (Value == L"0") S.SetNodeOpt_FoldLineComments(false);
  } else if (Key == L"FoldOnIndention") {
    if (Value == L"0") S.SetNodeOpt_FoldOnIndention(false);
  } else if (Key == L"List_ClassSeparator") {
    S.SetList_Class_Separator(Value);
  } else if (Key == L"List_Exclude") {
    // Both lists are emptied and then filled with the same items, so a later List_Exclude replaces
    // an earlier one instead of adding to it.
    S.GetFoldListExclude().Clear();
    S.GetNodeOpt_AutoIdExcludes().Clear();
    for (const std::wstring& item : BarList(Value)) {
      S.GetFoldListExclude().Add(item);
      S.GetNodeOpt_AutoIdExcludes().Add(item);
    }
  }
}

// Region words go to their own list and also to NodeIdList, which ReadFold fills as well. Repeated
// Start or End entries add up, whereas a repeated CommentStart replaces the text but leaves the
// earlier one in NodeIdList.
void ReadRegion(TQvCustomMemoStyles& S, const std::wstring& Key, const std::wstring& Value) {
  if (Key == L"Start" || Key == L"End") {
    TStringList& list = Key == L"Start" ? S.GetRgn_Start() : S.GetRgn_End();
    for (const std::wstring& item : BarList(Value)) {
      list.Add(item);
      S.GetNodeIdList().Add(item);
    }
  } else if (Key == L"CommentStart") {
    S.SetRgn_CommentStart(Value);
    S.GetNodeIdList().Add(Value);
  }
}

[[noreturn]] void EntryBeforeItsOpener(const wchar_t* Section, const std::wstring& Key) {
  // Section is wrapped in a string so that its text is compared, not the pointer. The message then
  // names the missing opener: "Name" for [Block], "Id" otherwise.
  throw EConvertError(std::wstring(L"The entry \"") + Key + L"\" of " + Section + L" comes before its " +
                      (std::wstring(Section) == L"[Block]" ? L"\"Name\"" : L"\"Id\""));
}

// Reads one [Block] key (its prefix already dropped). Block is the block opened last in this
// section, null before the first "Name".
void ReadBlock(TQvSyntax& Loader, TQvCustomMemoStyles& S, TBlock*& Block, const std::wstring& Key,
               const std::wstring& Value) {
  if (Key == L"Name") {
    // Block ids are stored in one signed byte (TBlockStyle::Id): further blocks are refused.
    if (static_cast<int>(S.GetBlocks().size()) >= kMaxSyntaxGroups) {
      // Dropping the pointer matters: with the old one still in place, the entries of the refused
      // block would overwrite those of the last accepted block.
      Block = nullptr;
      return;
    }
    auto b = std::make_unique<TBlock>();
    b->Name = Value;
    // Highlighting inside a block is on unless an entry turns it off, so a file lists only the
    // exceptions.
    b->HighlightKeywords = b->HighlightSymbols = b->HighlightBlocks = true;
    b->HighlightNumbers = b->HighlightStrings = b->HighlightChars = true;
    // The raw pointer is taken before ownership moves into the list. It stays valid as the list
    // grows, because only the owning pointers are moved and not the block itself.
    Block = b.get();
    S.GetBlocks().push_back(std::move(b));
    // Reached only for accepted blocks, so the loader's name list leaves out the refused ones too.
    Loader.Blocks.Add(Value);
    // A name starting with # marks a regular expression, as it does for keyword groups in
    // ReadGroup.
    if (!Value.empty() && Value[0] == L'#') S.SetHasRegExKeywords(true);
    return;
  }
  using BoolField = bool TBlock::*;
  // The key is looked up before the block is checked, so an unknown key is ignored even where no
  // block is open, while a known one there is an error.
  static const std::pair<const wchar_t*, BoolField> kBool[] = {
      {L"OnLine", &TBlock::LineBlock},
      {L"AsString", &TBlock::ForceColor},
      {L"FirstOnLine", &TBlock::FirstOnLine},
      {L"HighlightKeywords", &TBlock::HighlightKeywords},
      {L"HighlightSymbols", &TBlock::HighlightSymbols},
      {L"HighlightBlocks", &TBlock::HighlightBlocks},
      {L"HighlightNumbers", &TBlock::HighlightNumbers},
      {L"HighlightStrings", &TBlock::HighlightStrings},
      {L"HighlightChars", &TBlock::HighlightChars},
  };
  using TextField = std::wstring TBlock::*;
  static const std::pair<const wchar_t*, TextField> kText[] = {
      {L"Start", &TBlock::Start}, {L"End", &TBlock::Stop}, {L"OnlyAfter", &TBlock::OnlyAfter}};
  for (const auto& [name, field] : kBool)
    if (Key == name) {
      if (!Block) {
        // A block refused for being one too many swallows its entries.
        if (static_cast<int>(S.GetBlocks().size()) >= kMaxSyntaxGroups) return;
        EntryBeforeItsOpener(L"[Block]", Key);
      }
      // A value ParseBoolean does not know, such as "OnLine=maybe", ends the whole load, unlike
      // the flags of [Options], which ignore it.
      Block->*field = ParseBoolean(Value);
      return;
    }
  for (const auto& [name, field] : kText)
    if (Key == name) {
      if (!Block) {
        if (static_cast<int>(S.GetBlocks().size()) >= kMaxSyntaxGroups) return;
        EntryBeforeItsOpener(L"[Block]", Key);
      }
      Block->*field = Value;
      return;
    }
}

// Reads one [Fold] key, its prefix already dropped. "Id" opens a definition and the other keys
// fill the one opened last; Node is null until the first "Id" of the section.
void ReadFold(TQvCustomMemoStyles& S, TNodes*& Node, const std::wstring& Key, const std::wstring& Value) {
  if (Key == L"Id") {
    auto n = std::make_unique<TNodes>();
    n->wId = Value;
    Node = n.get();
    S.GetNodes().push_back(std::move(n));
    // The leading ~ stays in wId but is left out of the identifier list: "~if" is stored as "~if"
    // and listed as "if".
    S.GetNodeIdList().Add(!Value.empty() && Value[0] == L'~' ? Value.substr(1) : Value);
    return;
  }
  static const wchar_t* const kKeys[] = {L"Begin", L"End", L"Level", L"ListItem", L"Name"};
  // Unknown keys leave here, before the null check, so that one standing ahead of the first "Id"
  // is ignored and does not stop the load.
  if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const wchar_t* k) { return Key == k; })) return;
  if (!Node) EntryBeforeItsOpener(L"[Fold]", Key);
  if (Key == L"Begin") {
    Node->wStart = Value;
    // Each item is taken by value because it is edited: every @ is removed for the identifier
    // list, so "@begin" is listed as "begin", while wStart keeps the text as written. End words
    // are listed unchanged.
    for (std::wstring item : BarList(Value)) {
      item.erase(std::remove(item.begin(), item.end(), L'@'), item.end());
      S.GetNodeIdList().Add(item);
    }
  } else if (Key == L"End") {
    Node->wEnd = Value;
    for (const std::wstring& item : BarList(Value)) S.GetNodeIdList().Add(item);
  } else if (Key == L"Level") {
    Node->level = LevelOf(Value);
  } else if (Key == L"ListItem") {
    Node->list_Item = ListItemOf(Value);
  } else {
    Node->Name = Value;
  }
}

// One [Keywords] or [Tags] line: a group.
void ReadGroup(TQvSyntax& Loader, TQvCustomMemoStyles& S, bool bTags, int n, const std::wstring& Name,
               const std::wstring& Value) {
  auto& groups = bTags ? S.GetTags() : S.GetKeyWords();
  // Group numbers are stored in one signed byte by the tokenizer: further groups are refused.
  if (static_cast<int>(groups.size()) >= kMaxSyntaxGroups) return;
  auto g = std::make_unique<TKeyWord>();
  g->Name = Name;
  // The number is the line's offset in its section, counted from 0 and including lines without
  // "=". If the second of three lines has none, the third still becomes "Keywords2".
  g->Info = (bTags ? L"Tags" : L"Keywords") + std::to_wstring(n);
  // Only keyword groups can be regular expressions. Their value is kept whole and not split into
  // words, as a bar may be part of the pattern. A tag group whose name starts with # is split like
  // any other.
  if (!bTags && !Name.empty() && Name[0] == L'#') {
    g->RegEx = true;
    g->sRegEx = Value;
    S.SetHasRegExKeywords(true);
  } else {
    if (bTags) g->KeyWords.SetCaseSensitive(false);
    for (const std::wstring& word : BarList(Value)) g->KeyWords.Add(word);
  }
  groups.push_back(std::move(g));
  (bTags ? Loader.Tags : Loader.KeyWords).Add(Name);
}

}  // namespace

TQvSyntax::TQvSyntax(TComponent* AOwner) : TComponent(AOwner) {}

TQvSyntax::~TQvSyntax() = default;

// Empties the name lists the loader gathered from the last file. The style set is not touched; it
// belongs to whoever holds its shared pointer.
void TQvSyntax::Clear() {
  KeyWords.Clear();
  Tags.Clear();
  Blocks.Clear();
}

// Walks the lines once. A section runs from its header to the first empty line or the end of the
// file, and each entry goes to the reader for that section. A header that follows entries without
// an empty line between them is taken for an entry without "=" and skipped, so that empty line is
// required.
void TQvSyntax::ReadLines(ISyntaxTarget* Memo, TQvCustomMemoStyles& S, const TStringList& Lines) {
  const int count = Lines.GetCount();
  int i = 0;
  while (i < count) {
    const std::wstring line = Lines.Get(i);
    const TSection section = SectionOf(line);
    // Only the header is stepped over. The entries of a skipped section then come through this
    // test one by one and are passed over as well.
    if (section == TSection::None || (EditorOnly(section) && !Memo)) {
      ++i;
      continue;
    }
    // This section is exactly one line long, and its value is what follows the first "=". A line
    // without "=" gives no extensions; a header on the last line of the file is an error.
    if (section == TSection::StandardExtensions) {
      if (i + 1 >= count) throw EConvertError(L"The section [StandardExtensions] has no value line");
      const std::wstring value = Lines.Get(i + 1);
      const size_t eq = value.find(L'=');
      FStandardFileExtensions = eq == std::wstring::npos ? std::wstring() : value.substr(eq + 1);
      i += 2;
      continue;
    }
    switch (section) {
      // Memo cannot be null here, because [Options] is among the sections skipped above when there
      // is no editor.
      case TSection::Options: StartOptions(*Memo, S); break;
      case TSection::FoldOptions:
        S.SetNodeOpt_Case(false);
        S.SetNodeOpt_AllowedWordSymbols(L"");
        S.SetNodeOpt_AlwaysAllowNesting(false);
        S.SetNodeOpt_FoldLineComments(true);
        S.SetNodeOpt_FoldOnIndention(true);
        break;
      case TSection::Tags:
        // [Tags] is also read without an editor, so the pointer has to be tested here.
        if (Memo) {
          Memo->MarkSyntaxHtml();
        }
        break;
      default: break;
    }
    // The open block and fold definition last for one section only. A second [Block] or [Fold]
    // section must start with its own "Name" or "Id".
    TBlock* block = nullptr;
    TNodes* node = nullptr;
    int n = 0;
    int j = i + 1;
    for (; j < count; ++j, ++n) {
      const std::wstring entry = Lines.Get(j);
      if (entry.empty()) break;
      // Splitting at the first "=" lets a value contain the sign: "Symbols=+=" gives the key
      // "Symbols" and the value "+=".
      const size_t eq = entry.find(L'=');
      if (eq == std::wstring::npos) continue;
      std::wstring key = entry.substr(0, eq);
      const std::wstring value = entry.substr(eq + 1);
      if (section == TSection::Block || section == TSection::Fold) {
        // Keys here look like "1_Name", and everything up to the first underscore is cut off. The
        // prefix is not compared with anything: an entry belongs to the last opened block or
        // definition, so the order of lines decides, not the number.
        const size_t us = key.find(L'_');
        if (us == std::wstring::npos) continue;
        key.erase(0, us + 1);
      }
      switch (section) {
        case TSection::Options: ReadOption(*Memo, S, key, value); break;
        case TSection::FoldOptions: ReadFoldOption(S, key, value); break;
        case TSection::Region: ReadRegion(S, key, value); break;
        case TSection::Block: ReadBlock(*this, S, block, key, value); break;
        case TSection::Fold: ReadFold(S, node, key, value); break;
        case TSection::Tags: ReadGroup(*this, S, true, n, key, value); break;
        case TSection::Keywords: ReadGroup(*this, S, false, n, key, value); break;
        default: break;
      }
    }
    // NodeIdList keeps itself sorted, which is what the end of [FoldOptions] and [Region] asks.
    i = j + 1;
  }
}

// With an editor, this releases the old sets, loads the sub-syntaxes if the file is an HTML or
// ASP.NET host, reads the file into a new set and publishes it last. Without one, it only fills
// the loader's name lists and extensions, and the set is dropped on return. It calls itself
// through the sub-syntax loaders, which FHtmlMultiLoading keeps to one level.
void TQvSyntax::LoadStyleFromFile(ISyntaxTarget* Memo, const std::wstring& FileName, const std::wstring& SyntaxName,
                                  int /*ASPLang*/, const std::wstring& sASP) {
  auto styles = std::make_shared<TQvCustomMemoStyles>(nullptr, FileName);
  if (Memo) {
    // The worker's set goes first, so it never holds one the editor has let go of.
    Memo->PutWorkerSyntaxSet(nullptr);
    Memo->PutSyntaxSet(nullptr);
    // A missing file leaves the editor with no style set, since both were released just above.
    if (!FileExists(FileName)) return;
    // The setting is remembered and switched off during the load. Only the two host files put it
    // back, on the normal path and on an exception alike; after any other file it stays off.
    const bool multi = Memo->GetEmbeddedSyntaxes();
    Memo->SetEmbeddedSyntaxes(false);
    const std::wstring name = AnsiLowerCase(ExtractFileName(FileName));
    // The flag is true while sub-syntaxes are loading. Without this test, an ini file that lists
    // html.syx itself would start the same loading again without end.
    if (name == L"html.syx" && !FHtmlMultiLoading) {
      try {
        LoadHtmlSubSyntaxes(*Memo, *styles, FileName, sASP);
      } catch (...) {
        Memo->SetEmbeddedSyntaxes(multi);
        throw;
      }
      Memo->SetEmbeddedSyntaxes(multi);
    } else if (name == L"aspx.syx" && !FHtmlMultiLoading) {
      try {
        LoadAspxSubSyntaxes(*Memo, FileName);
      } catch (...) {
        Memo->SetEmbeddedSyntaxes(multi);
        throw;
      }
      Memo->SetEmbeddedSyntaxes(multi);
    }
  }

  // This has to come after the sub-syntaxes: their loads run through this same object and leave
  // their own names and extensions in it, which would otherwise mix with those of the host.
  FStandardFileExtensions.clear();
  Clear();
  styles->GetNodeIdList().Clear();
  // StartOptions runs only if the file has an [Options] section, so these defaults cover a file
  // without one.
  styles->SetCharSymbol(0);
  styles->SetStringSymbol(0);
  styles->SetSymbols(L"");
  styles->SetNumericChars(L"");
  styles->SetNumbersAsSymbols(false);
  styles->SetStringLine(false);
  styles->SetAutoCompleteTags(false);
  styles->SetAddProjectClassesToCompletion(false);
  if (Memo) {
    Memo->SetSyntaxCaseSensitive(false);
    Memo->SetSyntaxTagsCaseSensitive(false);
    styles->SetAllowCmdIN(false);
    styles->SetAllowCmdLF(false);
    styles->SetAllowCmdEF(false);
  }

  TStringList lines;
  lines.LoadFromFile(FileName);
  // If reading throws, the editor keeps no main or worker set, because publishing happens only
  // further down.
  ReadLines(Memo, *styles, lines);
  if (!Memo) return;

  const std::wstring& numeric = styles->GetNumericChars();
  // The digits must appear in the symbols as one unbroken run: "0123" is found in "+-0123" but not
  // in "+0-123". The empty test is needed because an empty string is found in every string.
  styles->SetNumbersAsSymbols(!numeric.empty() && styles->GetSymbols().find(numeric) != std::wstring::npos);
  TStringList& legend = styles->GetCodeExplorerHintList();
  for (const auto& node : styles->GetNodes()) {
    const int digit = LegendDigit(node->list_Item);
    if (digit < 0) continue;
    const std::wstring key = std::to_wstring(digit);
    // The first definition of a digit names it. With a function called "Functions" followed by a
    // method called "Methods", the legend gets "1=Functions" and the second is left out.
    if (legend.IndexOfName(key) < 0) legend.Add(key + L"=" + node->Name);
  }
  styles->SetFileName(FileName);
  styles->SetSyntaxName(SyntaxName);
  // The worker gets its own copy, published last, once the set is complete.
  std::shared_ptr<TQvCustomMemoStyles> threadCopy = styles->Clone();
  Memo->PutSyntaxSet(styles);
  Memo->PutWorkerSyntaxSet(std::move(threadCopy));
  // The HTML slot shares the very object published as the main set, not a copy, so a change to one
  // shows in the other.
  if (Memo->IsSyntaxHtml()) Memo->PutEmbeddedSyntaxSet(scHtml, styles);
}

// Fills the embedded slots of an HTML host. Each language goes through LoadStyleFromFile, which
// publishes it as the editor's main set; it is then taken out again and put into its slot. The
// host's own set is published only after this returns.
void TQvSyntax::LoadHtmlSubSyntaxes(ISyntaxTarget& Memo, TQvCustomMemoStyles& Styles, const std::wstring& FileName,
                                    const std::wstring& sASP) {
  // The languages of HtmlMulti.ini's keys "1" to "8", in key order.
  static const TScriptType kSlots[8] = {scASP, scPHP, scJS, scVB, scCSS, scCF, scSVG, scHyperscript};
  TFlagScope loading(FHtmlMultiLoading, true);
  // The host set is HTML however the sub-syntaxes went.
  struct TFinally {
    TQvCustomMemoStyles& Styles;
    ~TFinally() { Styles.SetScriptType(scHtml); }
  } finally{Styles};
  const std::wstring dir = ExtractFilePath(FileName);
  const std::wstring udir = dir + L"User defined\\";
  TIniFileW ini(dir + L"HtmlMulti.ini");
  for (int i = 1; i <= 8; ++i) {
    // A given sASP replaces the ini entry for key 1 only. A missing name or file skips that key,
    // and the later ones are still tried.
    const std::wstring name =
        (i == 1 && !sASP.empty()) ? sASP : ini.ReadString(L"Highlighters", std::to_wstring(i), L"");
    if (name.empty() || !FileExists(dir + name)) continue;
    // A user's file takes precedence over the supplied one, but only if a file of that name also
    // exists in the main folder, which the line above requires.
    const std::wstring path = FileExists(udir + name) ? udir + name : dir + name;
    LoadStyleFromFile(&Memo, path, name, 1, L"");
    std::shared_ptr<TQvCustomMemoStyles> sub = Memo.TakeSyntaxSet();
    // The nested load also gave the worker a copy of the sub-syntax, which has to go because it is
    // not the set of the document.
    Memo.PutWorkerSyntaxSet(nullptr);
    if (!sub) continue;
    // Keys count from 1 and the array from 0: key 3 gives kSlots[2], which is scJS.
    sub->SetScriptType(kSlots[i - 1]);
    Memo.PutEmbeddedSyntaxSet(kSlots[i - 1], std::move(sub));
    if (i == 1) Memo.SetEmbeddedAspName(name);
  }
}

// Does for an ASP.NET host what LoadHtmlSubSyntaxes does for HTML, but with named keys and without
// looking in the user folder.
void TQvSyntax::LoadAspxSubSyntaxes(ISyntaxTarget& Memo, const std::wstring& FileName) {
  TFlagScope loading(FHtmlMultiLoading, true);
  const std::wstring dir = ExtractFilePath(FileName);
  TIniFileW ini(dir + L"ASPXMulti.ini");
  // Loads the file the key names, when it exists, and hands its set over.
  auto load = [&](const wchar_t* Key) -> std::shared_ptr<TQvCustomMemoStyles> {
    const std::wstring name = ini.ReadString(L"Highlighters", Key, L"");
    if (name.empty() || !FileExists(dir + name)) return nullptr;
    LoadStyleFromFile(&Memo, dir + name, name, 1, L"");
    std::shared_ptr<TQvCustomMemoStyles> sub = Memo.TakeSyntaxSet();
    Memo.PutWorkerSyntaxSet(nullptr);
    return sub;
  };
  std::shared_ptr<TQvCustomMemoStyles> code = load(L"CodeLang1");
  // Without the main code language the VB and CSS entries are not loaded either.
  if (!code) return;
  // Both slots hold the same object, which is why the pointer is copied here and not moved.
  Memo.PutEmbeddedSyntaxSet(scASP, code);
  Memo.PutEmbeddedSyntaxSet(scJS, code);
  if (auto vb = load(L"CodeLang2")) Memo.PutEmbeddedSyntaxSet(scVB, std::move(vb));
  if (auto css = load(L"1")) Memo.PutEmbeddedSyntaxSet(scCSS, std::move(css));
}

// Loads a syntax together with its sample and comment texts. The flag is raised by hand so that
// even html.syx is read alone, without its sub-syntaxes. A missing file changes neither the editor
// nor the lists.
void TQvSyntax::LoadStyleFromFile(ISyntaxTarget& Memo, const std::wstring& FileName, const std::wstring& SyntaxName,
                                  TStringList& SampleList, TStringList& InfoList) {
  if (!FileExists(FileName)) return;
  // Lowers the flag on every way out, an exception from the load included; left raised, it would
  // keep later loads from reading sub-syntaxes.
  struct TFinally {
    bool& Flag;
    ~TFinally() { Flag = false; }
  } finally{FHtmlMultiLoading};
  FHtmlMultiLoading = true;
  LoadStyleFromFile(&Memo, FileName, SyntaxName, 0, L"");
  // Cleared only after the load has succeeded, so an exception leaves the old texts in place,
  // while a set without an ini gives two empty lists.
  SampleList.Clear();
  InfoList.Clear();
  TQvCustomMemoStyles* styles = Memo.SyntaxSet();
  TIniFileW* ini = styles ? styles->GetSynIni() : nullptr;
  if (!ini) return;
  auto fill = [&](const wchar_t* Section, TStringList& List) {
    // Keys are read as 1, 2, 3 and so on up to the first gap: with 1, 2 and 4 present, the list
    // gets two lines.
    for (int n = 1; ini->ValueExists(Section, std::to_wstring(n)); ++n)
      List.Add(ini->ReadString(Section, std::to_wstring(n), L""));
  };
  fill(L"Comment", InfoList);
  fill(L"Sample", SampleList);
}
