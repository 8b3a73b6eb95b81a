// The older single-file syntax format turned into a ".syx" file and its companion INI file, and
// the two built-in definitions (the automation script language, and older-format syntax files).
//
// Older format, as read here: "[options]", "[tags]", "[keywords]", "[autohint]", "[usermenu]",
// "[autocomplete]" and "[tagcomplete]" sections closed by "[end]", a sample between
// "[beginsample]" and "[endsample]". In [tags], [keywords], [autocomplete] and [tagcomplete] a
// line "*Name" starts a group (list) of that name ("*" alone: the group's number); words or
// entries follow one per line. A [usermenu] line is label "|" value "|" kind.
#include <algorithm>
#include <iterator>
#include <cwctype>
#include <optional>

#include "common/QvIniFiles.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/FileUtils.h"
#include "platform/SysUtils.h"

namespace {

// The option names of the older format in their written case; lowered they are its keys.
constexpr const wchar_t* kOldOptions[] = {
    L"LineCommentA", L"LineCommentB", L"CommentStartA", L"CommentEndA", L"CommentStartB", L"CommentEndB",
    L"CommentDocA", L"CommentDocB", L"BlockName", L"BlockOnLine", L"BlockAsString", L"BlockStart", L"BlockEnd",
    L"Fold_Id", L"Fold_Begin", L"Fold_End", L"Fold_Section", L"Fold_NoParentOfId", L"Fold_List_Item",
    L"Fold_List_AsStruct", L"Fold_List_AsEnum", L"Fold_List_AsClass", L"Fold_List_AsNS", L"Fold_List_AsProperty",
    L"Fold_List_AsMethod", L"Fold_List_Exclude", L"Fold_List_ClassSeparator", L"Char", L"String", L"StringOnLine",
    L"HexIdentifier", L"Escape", L"Symbols", L"Numbers", L"CaseSensitive", L"TagsCaseSensitive", L"HighlightUrl",
    L"BlockEsc", L"CommentEsc", L"Fold_Opt_AsBegin", L"Fold_Opt_Separators", L"Fold_Opt_Sections",
    L"Fold_Opt_AutoIdExcludes", L"Fold_Opt_Case", L"Fold_Opt_FoldAllTags", L"Rgn_Start", L"Rgn_End",
    L"Rgn_CommentStart", L"AutoCompleteTags", L"AddProjectClassesToCompletion", L"OnlyHighlightInBlock",
    L"EndOpenBlockAt", L"AllowHighlightBetweenTags", L"SymbolWordsA", L"SymbolWordsB", L"SymbolWordsC",
    L"HereDocSymbol", L"DigitSeparator",
};
// Written in lower case because ConvertToNew lowers a line before comparing it with these.
// SetSynFileSyntax builds its fold nodes and the first seven user menu entries from the same list,
// so a section added here also gets a fold and a menu entry.
constexpr const wchar_t* kOldSections[] = {L"[options]", L"[keywords]", L"[tags]", L"[autocomplete]",
                                           L"[tagcomplete]", L"[usermenu]", L"[autohint]"};

// Where an older option goes in the new files: section, key, and whether it is a flag.
struct TTarget {
  // Must be lower case: ConvertToNew lowers the option name and then compares it exactly.
  const wchar_t* Old;
  const wchar_t* Section;
  const wchar_t* Key;
  // A flag is written as "1" or "0" from OldFlag; other options keep the text that OldValue
  // leaves.
  bool Flag;
};
// Holds the options that stand alone. Those that belong to a numbered block or fold are handled by
// branches in ConvertToNew before this table is searched. An option with neither a branch nor a
// row, such as CommentDocA, is dropped without a message.
constexpr TTarget kTargets[] = {
    {L"linecommenta", L"Options", L"LineCommentA", false},
    {L"linecommentb", L"Options", L"LineCommentB", false},
    {L"commentstarta", L"Options", L"CommentStartA", false},
    {L"commentenda", L"Options", L"CommentEndA", false},
    {L"commentstartb", L"Options", L"CommentStartB", false},
    {L"commentendb", L"Options", L"CommentEndB", false},
    {L"char", L"Options", L"Char", false},
    {L"string", L"Options", L"String", false},
    {L"stringonline", L"Options", L"StringOnLine", true},
    {L"hexidentifier", L"Options", L"HexIdentifier", false},
    {L"escape", L"Options", L"Escape", false},
    {L"symbols", L"Options", L"Symbols", false},
    {L"numbers", L"Options", L"Numbers", false},
    {L"casesensitive", L"Options", L"Case", true},
    {L"tagscasesensitive", L"Options", L"CaseTags", true},
    {L"highlighturl", L"Options", L"HighlightUrl", true},
    {L"blockesc", L"Options", L"BlockEsc", false},
    {L"commentesc", L"Options", L"CommentEsc", false},
    {L"autocompletetags", L"Options", L"AutoCompleteTags", true},
    {L"addprojectclassestocompletion", L"Options", L"AddProjectClassesToCompletion", true},
    {L"fold_list_asstruct", L"FoldOptions", L"List_AsStruct", false},
    {L"fold_list_asenum", L"FoldOptions", L"List_AsEnum", false},
    {L"fold_list_asclass", L"FoldOptions", L"List_AsClass", false},
    {L"fold_list_asns", L"FoldOptions", L"List_AsNS", false},
    {L"fold_list_asproperty", L"FoldOptions", L"List_AsProperty", false},
    {L"fold_list_asmethod", L"FoldOptions", L"List_AsMethod", false},
    {L"fold_list_exclude", L"FoldOptions", L"List_Exclude", false},
    {L"fold_list_classseparator", L"FoldOptions", L"List_ClassSeparator", false},
    {L"fold_opt_asbegin", L"FoldOptions", L"AsBegin", false},
    {L"fold_opt_separators", L"FoldOptions", L"Separators", false},
    {L"fold_opt_sections", L"FoldOptions", L"Sections", false},
    {L"fold_opt_autoidexcludes", L"FoldOptions", L"AutoIdExcludes", false},
    {L"fold_opt_case", L"FoldOptions", L"Case", true},
    {L"fold_opt_foldalltags", L"FoldOptions", L"FoldAllTags", true},
    {L"rgn_start", L"Region", L"Start", false},
    {L"rgn_end", L"Region", L"End", false},
    {L"rgn_commentstart", L"Region", L"CommentStart", false},
};

// A ";" or "//" outside double quotes starts a comment.
std::wstring StripComment(const std::wstring& Line) {
  // Toggled by each double quote; a backslash before the quote makes no difference. For
  // LineCommentB="//" ; note the slashes lie inside quotes and stay, and the cut comes at the ";".
  // After an unclosed quote the rest of the line is kept whole.
  bool quoted = false;
  for (size_t i = 0; i < Line.size(); ++i) {
    if (Line[i] == L'"') quoted = !quoted;
    if (quoted) continue;
    // A single "/" is ordinary text; the bound check keeps a "/" at the very end from reading past
    // the line.
    if (Line[i] == L';' || (Line[i] == L'/' && i + 1 < Line.size() && Line[i + 1] == L'/'))
      return Line.substr(0, i);
  }
  return Line;
}

// One pair of surrounding double quotes and one backslash of a doubled one are dropped.
std::wstring OldValue(std::wstring Value) {
  // Trimming comes first so that blanks around the "=" cannot hide the surrounding quotes.
  Value = Trim(Value);
  // The size check keeps a lone quote, which is both front and back, as a value of its own; a pair
  // with nothing between them gives an empty value.
  if (Value.size() >= 2 && Value.front() == L'"' && Value.back() == L'"') Value = Value.substr(1, Value.size() - 2);
  // Finds two backslashes in a row and drops one of them, at the first such place only: a quoted
  // value of two backslashes becomes a single one, while a second doubled pair further on stays
  // doubled.
  const size_t bs = Value.find(L"\\\\");
  if (bs != std::wstring::npos) Value.erase(bs, 1);
  return Value;
}

// Just "yes" and "y", in either case, count as set. Anything else, "true" and "1" included, reads
// as false.
bool OldFlag(const std::wstring& Value) {
  const std::wstring v = LowerCase(Trim(Value));
  return v == L"yes" || v == L"y";
}

}  // namespace

// Reads the file in one pass, with section, inSample and the open group as its state. Highlighting
// data goes to syx; sample, notes, hints, menu and completion lists go to Ini. It writes keys but
// neither erases nor saves, so clearing old content and storing the result are up to the caller.
void TQvSyntax::ConvertToNew(const std::wstring& FileName, TQvMemIniFile& syx, TQvMemIniFile& Ini) {
  TStringList lines;
  lines.LoadFromFile(FileName);
  std::wstring section;  // the open older section, lower case; empty outside one
  // seenSection stays true once set, even after "[end]", which is how notes are limited to the top
  // of the file.
  bool seenSection = false, inSample = false;
  // notes, hints, menu and samples number their keys from 1 through the whole file. For block and
  // fold, 0 means that none has been opened yet. groupNr starts again in each section.
  int notes = 0, hints = 0, menu = 0, samples = 0, block = 0, fold = 0, groupNr = 0;
  std::wstring groupName, groupText;
  // Writes the collected group under the section that is still open, so it must run before section
  // changes. A named group is written even without words; an unnamed one without words is skipped.
  // Clearing both strings makes a second call harmless.
  auto flushGroup = [&] {
    if (groupName.empty() && groupText.empty()) return;
    // A bare "*" leaves the name empty, so the second group of a section gets the key "2" in that
    // case.
    const std::wstring key = groupName.empty() ? std::to_wstring(groupNr) : groupName;
    if (section == L"[tags]") syx.WriteString(L"Tags", key, groupText);
    if (section == L"[keywords]") syx.WriteString(L"Keywords", key, groupText);
    if (section == L"[autocomplete]") Ini.WriteString(L"AutoComplete", key, groupText);
    if (section == L"[tagcomplete]") Ini.WriteString(L"TagComplete", key, groupText);
    groupName.clear();
    groupText.clear();
  };
  for (int i = 0; i < lines.GetCount(); ++i) {
    const std::wstring raw = lines.Get(i);
    // Tested before everything else, so that sample rows keep their blanks, comment signs, empty
    // lines and even section headers exactly as written.
    if (inSample) {
      if (LowerCase(Trim(raw)) == L"[endsample]")
        inSample = false;
      else
        Ini.WriteString(L"Sample", std::to_wstring(++samples), raw);
      continue;
    }
    // The master line holds a ";" of its own, so it is taken before comments are cut off.
    if (const std::wstring master = Trim(raw); i == 0 && master.starts_with(L"{$") && master.back() == L'}') {
      // Drops the leading "{$" and the closing brace: "{$A;B}" has 6 characters, so 3 are taken
      // from index 2, giving "A;B".
      const std::wstring body = master.substr(2, master.size() - 3);
      const size_t semi = body.find(L';');
      // Without a ";" semi is npos, so the whole body becomes the syntax name and the file is
      // written empty.
      Ini.WriteString(L"MultiHighlight", L"Syntax", Trim(body.substr(0, semi)));
      Ini.WriteString(L"MultiHighlight", L"File", semi == std::wstring::npos ? L"" : Trim(body.substr(semi + 1)));
      continue;
    }
    // Trimmed after the cut, since removing a comment can leave blanks behind. Lines that hold
    // nothing but a comment end up empty and are skipped, which also makes the front and back
    // calls below valid.
    const std::wstring line = Trim(StripComment(raw));
    if (line.empty()) continue;
    const std::wstring lower = LowerCase(line);
    // A sample may begin inside a section: the open section and its group are left as they are and
    // go on after "[endsample]".
    if (lower == L"[beginsample]") {
      inSample = true;
      continue;
    }
    if (lower == L"[end]") {
      // The flush needs the old section name, so it comes before the clear.
      flushGroup();
      section.clear();
      continue;
    }
    // A new header also ends the section before it, so a missing "[end]" loses no group.
    if (std::find_if(std::begin(kOldSections), std::end(kOldSections),
                     [&](const wchar_t* s) { return lower == s; }) != std::end(kOldSections)) {
      flushGroup();
      section = lower;
      seenSection = true;
      groupNr = 0;
      continue;
    }
    // Outside a section, braced lines are kept as numbered notes as long as no section has been
    // opened; other lines are skipped.
    if (section.empty()) {
      if (!seenSection && line.front() == L'{' && line.back() == L'}')
        Ini.WriteString(L"Comment", std::to_wstring(++notes), line.substr(1, line.size() - 2));
      continue;
    }
    if (section == L"[options]") {
      // Splits at the first "=", so the value may hold more of them: Symbols="=>" gives the key
      // "symbols" and the value "=>".
      const size_t eq = line.find(L'=');
      if (eq == std::wstring::npos) continue;
      const std::wstring key = LowerCase(Trim(line.substr(0, eq)));
      const std::wstring value = OldValue(line.substr(eq + 1));
      // Prefixes of the block and fold opened last, such as "1_". They are built before any
      // increment, so the branches that open a new one make their own prefix p.
      const std::wstring b = std::to_wstring(block) + L"_", f = std::to_wstring(fold) + L"_";
      // Opens the next block and writes all five of its keys at once; the options that follow
      // overwrite these defaults. Block options that come before any BlockName fail the "&& block"
      // test, match no table row either, and are dropped.
      if (key == L"blockname") {
        ++block;
        const std::wstring p = std::to_wstring(block) + L"_";
        syx.WriteString(L"Block", p + L"Name", value);
        syx.WriteString(L"Block", p + L"OnLine", L"false");
        syx.WriteString(L"Block", p + L"AsString", L"false");
        syx.WriteString(L"Block", p + L"Start", L"");
        syx.WriteString(L"Block", p + L"End", L"");
      } else if (key == L"blockonline" && block) {
        syx.WriteString(L"Block", b + L"OnLine", OldFlag(value) ? L"true" : L"false");
      } else if (key == L"blockasstring" && block) {
        syx.WriteString(L"Block", b + L"AsString", OldFlag(value) ? L"true" : L"false");
      } else if (key == L"blockstart" && block) {
        syx.WriteString(L"Block", b + L"Start", value);
      } else if (key == L"blockend" && block) {
        syx.WriteString(L"Block", b + L"End", value);
      } else if (key == L"fold_id") {
        // Works like BlockName: the new fold gets its full set of keys here, and later Fold_
        // options replace single values under the same number.
        ++fold;
        const std::wstring p = std::to_wstring(fold) + L"_";
        syx.WriteString(L"Fold", p + L"Id", value);
        for (const wchar_t* k : {L"Begin", L"End", L"Section"}) syx.WriteString(L"Fold", p + k, L"");
        syx.WriteString(L"Fold", p + L"NoParentOfId", L"false");
        syx.WriteString(L"Fold", p + L"ListItem", L"");
      } else if (key == L"fold_begin" && fold) {
        syx.WriteString(L"Fold", f + L"Begin", value);
      } else if (key == L"fold_end" && fold) {
        syx.WriteString(L"Fold", f + L"End", value);
      } else if (key == L"fold_section" && fold) {
        syx.WriteString(L"Fold", f + L"Section", value);
      } else if (key == L"fold_noparentofid" && fold) {
        syx.WriteString(L"Fold", f + L"NoParentOfId", OldFlag(value) ? L"true" : L"false");
      } else if (key == L"fold_list_item" && fold) {
        syx.WriteString(L"Fold", f + L"ListItem", value);
      } else {
        // Runs through the whole table without stopping; as each old name has one row, at most one
        // key is written.
        for (const TTarget& t : kTargets)
          if (key == t.Old) syx.WriteString(t.Section, t.Key, t.Flag ? (OldFlag(value) ? L"1" : L"0") : value);
      }
    } else if (section == L"[autohint]") {
      Ini.WriteString(L"Hints", std::to_wstring(++hints), line);
    } else if (section == L"[usermenu]") {
      // Turns "If|if ()|2" into "If|if ()+2": the second bar becomes a plus. A line without a
      // second bar gets kind 0, and one without any bar also gets an empty value, so "If" becomes
      // "If|+0".
      const size_t b1 = line.find(L'|');
      const size_t b2 = b1 == std::wstring::npos ? b1 : line.find(L'|', b1 + 1);
      const std::wstring label = line.substr(0, b1);
      const std::wstring value = b1 == std::wstring::npos ? L"" : line.substr(b1 + 1, b2 == std::wstring::npos ? b2 : b2 - b1 - 1);
      const std::wstring kind = b2 == std::wstring::npos ? L"0" : Trim(line.substr(b2 + 1));
      Ini.WriteString(L"UserMenu", std::to_wstring(++menu), label + L"|" + value + L"+" + kind);
    } else if (line.front() == L'*') {
      // Stores the previous group under its own name or number before the counter and the name
      // move on.
      flushGroup();
      ++groupNr;
      groupName = line.substr(1);
    } else {
      // Words ahead of the first "*" line form group 1, so a bare "*" after them opens group 2.
      if (groupNr == 0) groupNr = 1;
      // Completion entries are joined with "##", because an entry may itself contain "|"; plain
      // words are joined with "|", as in "begin|end".
      const bool completion = section == L"[autocomplete]" || section == L"[tagcomplete]";
      groupText += (groupText.empty() ? L"" : (completion ? L"##" : L"|")) + line;
    }
  }
  // Stores the last group of a file that stops without "[end]"; after a proper "[end]" there is
  // nothing left to write.
  flushGroup();
}

// Adapts the syntax set the memo already has, or makes one when it has none; Filename matters only
// in the second case. The language number is ignored.
void TQvSyntax::SetScriptSyntax(ISyntaxTarget& Memo, int /*nLanguage*/, const std::wstring& Filename) {
  std::shared_ptr<TQvCustomMemoStyles> styles;
  if (Memo.SyntaxSet()) {
    styles = Memo.TakeSyntaxSet();
  } else {
    styles = std::make_shared<TQvCustomMemoStyles>(nullptr, Filename);
  }
  // Fits the AutoComplete keys written below, which end in a dot, such as "Document.".
  styles->SetAutoCompleteCharA(L'.');
  styles->GetHintParameter().SetHintCharStart(L'(');
  styles->GetHintParameter().SetHintCharEnd(L')');
  // Without an INI file the menu, hints and completion lists are skipped, but the set is still
  // handed to the memo.
  if (TIniFileW* ini = styles->GetSynIni()) {
    struct TMember {
      const wchar_t* Signature;  // name and parameters
      wchar_t Kind;              // 'p' property, 'm' method
    };
    // One table feeds three INI sections: object names go to UserMenu, all members to
    // AutoComplete, and methods also to Hints.
    static const std::pair<const wchar_t*, std::vector<TMember>> kObjects[] = {
        {L"Document",
         {{L"Text", 'p'}, {L"SelText", 'p'}, {L"FileName", 'p'}, {L"CaretX", 'p'}, {L"CaretY", 'p'},
          {L"LineCount", 'p'}, {L"Modified", 'p'}, {L"InsertText(wStr: string)", 'm'},
          {L"GetLine(nLine: Integer)", 'm'}, {L"SetLine(nLine: Integer; wStr: string)", 'm'},
          {L"SelectAll()", 'm'}, {L"Save()", 'm'}}},
        {L"MainApp",
         {{L"DocumentCount", 'p'}, {L"ActiveDocument", 'p'}, {L"OpenFile(sFile: string)", 'm'},
          {L"NewDocument()", 'm'}, {L"ShowMessage(wStr: string)", 'm'}, {L"StatusText(wStr: string)", 'm'}}},
        {L"ScriptUtils",
         {{L"Clipboard", 'p'}, {L"InputBox(sCaption, sPrompt, sDefault: string)", 'm'},
          {L"Sleep(nMilliseconds: Integer)", 'm'}, {L"FileExists(sFile: string)", 'm'}}},
        {L"WStrings",
         {{L"Count", 'p'}, {L"Text", 'p'}, {L"Add(wStr: string)", 'm'}, {L"Clear()", 'm'},
          {L"Delete(nIndex: Integer)", 'm'}, {L"Sort()", 'm'}, {L"LoadFromFile(sFile: string)", 'm'},
          {L"SaveToFile(sFile: string)", 'm'}}},
    };
    // Each entry needs its parentheses, even when empty: the name is cut at "(" and the menu text
    // is that name followed by "()".
    static const wchar_t* const kFunctions[] = {
        L"IntToStr(i: Integer)", L"StrToInt(s: string)", L"StrToIntDef(s: string; nDefault: Integer)",
        L"IntToHex(i, nDigits: Integer)", L"FloatToStr(d: Double)", L"StrToFloat(s: string)",
        L"Format(sFormat: string; aArgs: array)", L"Length(s: string)", L"Copy(s: string; nIndex, nCount: Integer)",
        L"Pos(sSub, s: string)", L"Delete(s: string; nIndex, nCount: Integer)",
        L"Insert(sSub, s: string; nIndex: Integer)", L"Trim(s: string)", L"TrimLeft(s: string)",
        L"TrimRight(s: string)", L"UpperCase(s: string)", L"LowerCase(s: string)", L"AnsiUpperCase(s: string)",
        L"AnsiLowerCase(s: string)", L"CompareText(s1, s2: string)", L"CompareStr(s1, s2: string)",
        L"SameText(s1, s2: string)", L"StringReplace(s, sOld, sNew: string; bAll: Boolean)", L"QuotedStr(s: string)",
        L"Chr(i: Integer)", L"Ord(c: Char)", L"StringOfChar(c: Char; nCount: Integer)", L"Now()", L"Date()",
        L"Time()", L"DateToStr(d: TDateTime)", L"TimeToStr(d: TDateTime)", L"DateTimeToStr(d: TDateTime)",
        L"FormatDateTime(sFormat: string; d: TDateTime)", L"StrToDate(s: string)", L"EncodeDate(y, m, d: Word)",
        L"DecodeDate(d: TDateTime; var y, m, d: Word)", L"DayOfWeek(d: TDateTime)", L"Random(nRange: Integer)",
        L"Randomize()", L"Round(d: Double)", L"Trunc(d: Double)", L"Abs(d: Double)", L"Sqrt(d: Double)",
        L"Power(dBase, dExponent: Double)", L"Min(a, b: Integer)", L"Max(a, b: Integer)", L"Inc(var i: Integer)",
        L"Dec(var i: Integer)", L"ExtractFileName(sFile: string)", L"ExtractFilePath(sFile: string)",
        L"ExtractFileExt(sFile: string)", L"ChangeFileExt(sFile, sExt: string)", L"FileExists(sFile: string)",
        L"DirectoryExists(sDir: string)", L"ForceDirectories(sDir: string)", L"DeleteFile(sFile: string)",
        L"RenameFile(sOld, sNew: string)", L"ShowMessage(s: string)",
        L"MessageDlg(s: string; nType, nButtons: Integer)", L"InputBox(sCaption, sPrompt, sDefault: string)",
        L"Beep()",
    };
    // Adding or removing a function stops the build until this count is changed too.
    static_assert(std::size(kFunctions) == 62);
    // Cleared because entries are numbered from 1 again; otherwise higher numbers from a longer,
    // earlier menu would remain.
    ini->EraseSection(L"UserMenu");
    int n = 0;
    for (const auto& [object, members] : kObjects)
      ini->WriteString(L"UserMenu", std::to_wstring(++n), std::wstring(object) + L"|" + object + L"+3");
    // Numbering goes on after the four objects, so the first function is entry 5: "IntToStr(i:
    // Integer)|IntToStr()+m".
    for (const wchar_t* f : kFunctions) {
      const std::wstring sig = f;
      const std::wstring name = sig.substr(0, sig.find(L'('));
      ini->WriteString(L"UserMenu", std::to_wstring(++n), sig + L"|" + name + L"()+m");
    }
    int hint = 0;
    for (const auto& [object, members] : kObjects) {
      std::wstring list;
      for (const TMember& m : members) {
        const std::wstring sig = m.Signature;
        // A property has no "(", so find returns npos and the whole signature is the name.
        const std::wstring name = sig.substr(0, sig.find(L'('));
        // Builds label, inserted text and kind for each member: Text gives "Text|Text+p" and
        // InsertText gives "InsertText|InsertText()+m", with "##" between entries as ConvertToNew
        // writes them.
        list += (list.empty() ? L"" : L"##") + name + L"|" + name + (m.Kind == 'm' ? L"()" : L"") + L"+" +
                std::wstring(1, m.Kind);
        if (m.Kind == 'm') ini->WriteString(L"Hints", std::to_wstring(++hint), std::wstring(object) + L"." + sig);
      }
      ini->WriteString(L"AutoComplete", std::wstring(object) + L".", list);
    }
    // Shares its counter with the methods above: their 18 hints come first, so the functions take
    // 19 to 80.
    for (const wchar_t* f : kFunctions) ini->WriteString(L"Hints", std::to_wstring(++hint), f);
  }
  Memo.PutSyntaxSet(styles);
  // Cloned last, from the finished set, so that the worker is given an object of its own and not
  // the one the editor uses.
  Memo.PutWorkerSyntaxSet(styles->Clone());
}

// Builds the definition in code instead of reading one. Its rules mirror what ConvertToNew
// accepts: the same comment signs, section headers and option names.
void TQvSyntax::SetSynFileSyntax(ISyntaxTarget& Memo, const std::wstring& Filename) {
  auto styles = std::make_shared<TQvCustomMemoStyles>(nullptr, Filename);
  // Both sets are replaced by null before the new one is filled in; the finished one is put in
  // place at the end.
  Memo.PutWorkerSyntaxSet(nullptr);
  Memo.PutSyntaxSet(nullptr);
  TQvCustomMemoStyles& s = *styles;
  s.SetLineCommentA(L";");
  s.SetLineCommentB(L"//");
  s.SetCommentStartA(L"{");
  s.SetCommentEndA(L"}");
  // Treats a whole sample as a comment, so headers and option names inside it are not meant as
  // syntax.
  s.SetCommentStartB(L"[BeginSample]");
  s.SetCommentEndB(L"[EndSample]");
  s.SetEscape(L"\\");
  s.SetStringSymbol(L'"');
  s.SetStringLine(true);
  s.SetSymbols(L"=>#|");
  s.SetNumericChars(L"");
  s.GetCommentStyle().SetTextColor(clGreen);
  s.GetNumberStyle().SetTextColor(clRed);
  s.GetCharStyle().SetTextColor(clBlue);
  s.GetStringStyle().SetTextColor(clFuchsia);
  s.GetSymbolsStyle().SetTextColor(clRed);
  // Every section folds from its header to "[end]", the same line that closes it in ConvertToNew.
  for (const wchar_t* header : kOldSections) {
    auto node = std::make_unique<TNodes>();
    node->wId = header;
    node->wStart = header;
    node->wEnd = L"[end]";
    node->Name = header;
    node->list_Item = ceProperty;
    // The node list takes ownership and node is null afterwards, so the next line uses header and
    // not the node.
    s.GetNodes().push_back(std::move(node));
    s.GetNodeIdList().Add(header);
  }
  // Added once, after the loop, because all the nodes share this end word.
  s.GetNodeIdList().Add(L"[end]");
  auto headers = std::make_unique<TKeyWord>();
  headers->Info = L"SynFile Keywords";
  headers->Color = clBlue;
  headers->KeyWords.SetCaseSensitive(false);
  // Holds the seven older headers and "[end]", plus four that the older format lacks: "[block]",
  // "[fold]", "[foldoptions]" and "[region]". Those four are coloured as keywords but get no fold
  // node.
  for (const wchar_t* h : {L"[autocomplete]", L"[autohint]", L"[block]", L"[end]", L"[fold]", L"[foldoptions]",
                           L"[keywords]", L"[options]", L"[region]", L"[tagcomplete]", L"[tags]", L"[usermenu]"})
    headers->KeyWords.Add(h);
  auto options = std::make_unique<TKeyWord>();
  options->Info = L"SynFile Options";
  options->Color = clOlive;
  options->KeyWords.SetCaseSensitive(false);
  // The names go in with their written case; matching ignores case, just as ConvertToNew lowers
  // option names.
  for (const wchar_t* o : kOldOptions) options->KeyWords.Add(o);
  s.GetKeyWords().push_back(std::move(headers));
  s.GetKeyWords().push_back(std::move(options));
  Memo.SetSyntaxCaseSensitive(false);
  Memo.SetSyntaxTagsCaseSensitive(false);
  Memo.SetSyntaxUrlAware(true);
  // The menu is written only if the INI file is already on disk; otherwise the set works without
  // these entries.
  if (TIniFileW* ini = s.GetSynIni(); ini && FileExists(ini->GetFileName())) {
    ini->EraseSection(L"UserMenu");
    int n = 0;
    for (const wchar_t* header : kOldSections) {
      std::wstring title = header;
      // Index 1 is the first letter after the bracket: "[options]" becomes "[Options]", and its
      // entry reads "[Options]|?[Options]+2".
      title[1] = static_cast<wchar_t>(towupper(title[1]));
      ini->WriteString(L"UserMenu", std::to_wstring(++n), title + L"|?" + title + L"+2");
    }
    // Continues after the seven headers, so entry 8 is LineCommentA, whose text supplies the name,
    // " = " and an empty pair of quotes.
    for (const wchar_t* o : kOldOptions)
      ini->WriteString(L"UserMenu", std::to_wstring(++n), std::wstring(o) + L"|" + o + L" = \"\"+3");
  }
  s.SetSyntaxName(L"SynFile");
  s.SetFileName(Filename);
  Memo.PutSyntaxSet(styles);
  Memo.PutWorkerSyntaxSet(styles->Clone());
}
