// The syntax loader: how the lines of a ".syx" file become a style set (a table of small files
// with what each must give), failures that must leave the editor without styles, hostile files,
// the sub-syntaxes of HTML and ASP.NET documents, and the second form with notes and samples.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../TestSupport.h"
#include "QvMemoTestPeer.h"
#include "common/MemIni.h"
#include "common/QvIniFiles.h"
#include "memo/syntax/QvSyntax.h"
#include "platform/Exception.h"

namespace {

using testsupport::TempDir;

// Lines joined with CR LF, written as single bytes (no byte-order mark: read as ANSI).
void WriteLines(const std::wstring& path, std::initializer_list<const char*> lines) {
  std::string bytes;
  // The last line gets its CR LF too, so a header written last is still a finished line.
  for (const char* l : lines) bytes += std::string(l) + "\r\n";
  // ASSERT_TRUE in a helper returns from the helper alone: the calling test runs on, with the
  // failure already recorded.
  ASSERT_TRUE(testsupport::WriteBytes(path, bytes));
}

// A fresh editor with its own loader. S() dereferences the editor's current set, so it may be
// called only after a load that left one. It asks the editor anew at each call and therefore
// follows a second load.
struct TLoaded {
  std::unique_ptr<TQvMemo> Memo = memotest::NewMemo();
  TQvSyntax Loader;
  TQvCustomMemoStyles& S() const { return *Memo->GetSyntaxStyles(); }
};

// Joins in list order, so a comparison with the result checks order as well as content.
std::wstring Names(const TStrings& l) {
  std::wstring out;
  for (int i = 0; i < l.GetCount(); ++i) out += (i ? L"," : L"") + l.Get(i);
  return out;
}

std::wstring Words(const TKeyWord& g) { return Names(g.KeyWords); }

// One row of the table: the lines of a file and what the editor must hold after loading it.
struct TLoadCase {
  const char* Name;
  // The list does not own its strings' array. The array lives as long as the table initialized
  // with it, so a row copied out of the test would be left pointing at nothing.
  std::initializer_list<const char*> Lines;
  std::function<void(TLoaded&)> Check;  // null: the load must fail
};

TEST(QvSyntaxLoader, EachFileGivesItsStyleSet) {
  const TLoadCase cases[] = {
      {"a header not closed by an empty line swallows the next header",
       {"[Options]", "LineCommentA=//", "[FoldOptions]", "Case=1"},
       [](TLoaded& l) {
         // "[FoldOptions]" is taken as one more line of [Options], so Case=1 sets the case of the
         // keywords and of the editor, and the fold option keeps its default.
         EXPECT_TRUE(l.S().GetKeywordCase());
         EXPECT_TRUE(l.Memo->GetCaseSensitive());
         EXPECT_FALSE(l.S().GetNodeOpt_Case());
       }},
      {"keys are not trimmed",
       {"[Options]", "LineCommentA = //", "LineCommentB=#", "CommentStartA=/*"},
       [](TLoaded& l) {
         // The key here is "LineCommentA " with its trailing blank, which matches no option. The
         // two keys without a blank are read.
         EXPECT_EQ(l.S().GetLineCommentA(), L"");
         EXPECT_EQ(l.S().GetLineCommentB(), L"#");
         EXPECT_EQ(l.S().GetCommentStartA(), L"/*");
       }},
      {"a comment closer with -line",
       {"[Options]", "CommentEndA=*/ -line", "CommentEndB=*/-line"},
       [](TLoaded& l) {
         EXPECT_EQ(l.S().GetCommentEndA(), L"*/");
         EXPECT_TRUE(l.S().GetCommentEndA_Line());
         EXPECT_EQ(l.S().GetCommentEndB(), L"*");
         EXPECT_TRUE(l.S().GetCommentEndB_Line());
       }},
      {"AutoCompleteSort 0", {"[Options]", "AutoCompleteSort=0"},
       [](TLoaded& l) { EXPECT_EQ(l.S().GetAutoCompleteSort(), 0); }},
      {"AutoCompleteSort 2", {"[Options]", "AutoCompleteSort=2"},
       [](TLoaded& l) { EXPECT_EQ(l.S().GetAutoCompleteSort(), 2); }},
      {"AutoCompleteSort other", {"[Options]", "AutoCompleteSort==1"},
       [](TLoaded& l) { EXPECT_EQ(l.S().GetAutoCompleteSort(), 1); }},
      {"AutoCompleteSort absent", {"[Options]", "Symbols=+"},
       [](TLoaded& l) { EXPECT_EQ(l.S().GetAutoCompleteSort(), 1); }},
      {"no Options section", {"[Keywords]", "A=x"}, [](TLoaded& l) { EXPECT_EQ(l.S().GetAutoCompleteSort(), 0); }},
      {"option values", {"[Options]", "Char='", "String=\"x", "String2=", "OnlyLineCommentIfFirstChar=3",
                         "OnlyLineCommentIfFirstCharB=2", "SymbolWordsA=  and or ", "HighlightUrl=1",
                         "AutoCompleteTags=1", "StringOnLine=yes", "HintCharStart=[", "Numbers=0123456789"},
       [](TLoaded& l) {
         EXPECT_EQ(l.S().GetCharSymbol(), L'\'');
         // The value is "x with its quote, and just its first character counts.
         EXPECT_EQ(l.S().GetStringSymbol(), L'"');
         // An empty value gives the character 0, which stands for no second string symbol.
         EXPECT_EQ(l.S().GetString2Symbol(), 0);
         // 3 is not accepted and reads back as 0, while the B option below keeps its 2.
         EXPECT_EQ(l.S().GetOnlyLineCommentIfFirstChar(), 0);
         EXPECT_EQ(l.S().GetOnlyLineCommentIfFirstCharB(), 2);
         // The two leading blanks become one. A blank remains at both ends, so a word can be
         // looked up together with its surrounding blanks.
         EXPECT_EQ(l.S().GetSymbolWordsA(), L" and or ");
         EXPECT_TRUE(l.Memo->GetUrlAware());
         EXPECT_TRUE(l.Memo->GetXML());
         EXPECT_TRUE(l.S().GetAutoCompleteTags());
         // "yes" does not count as true here and raises nothing, unlike the Booleans of [Block],
         // where the same word fails the load.
         EXPECT_FALSE(l.S().GetStringLine());
         EXPECT_EQ(l.S().GetHintParameter().GetHintCharStart(), L'[');
         // The closing character is not derived from the opening one: "[" was set, yet the end
         // stays at its default.
         EXPECT_EQ(l.S().GetHintParameter().GetHintCharEnd(), L')');
         EXPECT_EQ(l.S().GetNumericChars(), L"0123456789");
       }},
      {"without Numbers there are no number characters", {"[Options]", "Symbols=+"},
       [](TLoaded& l) { EXPECT_EQ(l.S().GetNumericChars(), L""); }},
      {"a Block entry before its Name", {"[Block]", "1_Start=<!--", "1_Name=Comment"}, nullptr},
      {"a Block Boolean that is no Boolean", {"[Block]", "1_Name=B", "1_OnLine=yes"}, nullptr},
      {"Block Booleans and texts",
       {"[Block]", "1_Name=B", "1_OnLine=true", "1_AsString=1", "1_HighlightNumbers=FALSE", "1_Start=<%",
        "1_End=%>", "1_OnlyAfter==", "", "[Block]", "2_Name=C", "2_OnLine=0"},
       [](TLoaded& l) {
         const auto& b = l.S().GetBlocks();
         // The file has two [Block] sections, divided by an empty line. The second adds to the
         // list and does not replace it.
         ASSERT_EQ(b.size(), 2u);
         EXPECT_TRUE(b[0]->LineBlock);
         // ForceColor comes from the key AsString.
         EXPECT_TRUE(b[0]->ForceColor);
         EXPECT_FALSE(b[0]->HighlightNumbers);
         // The file does not mention HighlightStrings, so this is the default of a new block.
         EXPECT_TRUE(b[0]->HighlightStrings);
         EXPECT_EQ(b[0]->Start, L"<%");
         EXPECT_EQ(b[0]->Stop, L"%>");
         // The line is "1_OnlyAfter==": it is split at the first equals sign, and the second one
         // is the value.
         EXPECT_EQ(b[0]->OnlyAfter, L"=");
         EXPECT_FALSE(b[1]->LineBlock);
       }},
      {"Block names need a prefix", {"[Block]", "Name=Folds", "x_Name=Folds", "2_Name=#Re"},
       [](TLoaded& l) {
         // Three lines give two blocks. "Name=Folds" has no prefix and is passed over; the prefix
         // of "x_Name" shows that it need not be a number.
         EXPECT_EQ(l.S().GetBlocks().size(), 2u);
         EXPECT_EQ(Names(l.Loader.Blocks), L"Folds,#Re");
         // The "#" that opens the block name is enough to set this flag; the file has no keyword
         // group.
         EXPECT_TRUE(l.S().GetHasRegExKeywords());
       }},
      {"keyword groups",
       {"[Keywords]", "#Numbers=\\b0x[0-9a-f]+\\b|\\b\\d+\\b", "no equals sign", "Builtins=print|len||",
        "Types=int|Int|int"},
       [](TLoaded& l) {
         const auto& k = l.S().GetKeyWords();
         ASSERT_EQ(k.size(), 3u);
         // A group name that starts with "#" makes the value a pattern. It is kept whole, since
         // its "|" is part of the expression and not a divider, and so the word list stays empty.
         EXPECT_TRUE(k[0]->RegEx);
         EXPECT_EQ(k[0]->sRegEx, L"\\b0x[0-9a-f]+\\b|\\b\\d+\\b");
         EXPECT_EQ(k[0]->KeyWords.GetCount(), 0);
         EXPECT_EQ(k[0]->Info, L"Keywords0");
         // Info counts the lines of the section, not the groups: the line without an equals sign
         // makes no group but uses up number 1.
         EXPECT_EQ(k[1]->Info, L"Keywords2");
         // "print|len||" gives print, len and one empty entry, however many dividers stand at the
         // end.
         EXPECT_EQ(k[1]->KeyWords.GetCount(), 3);
         EXPECT_GE(k[1]->KeyWords.IndexOf(L""), 0);
         // Of int, Int and int the exact repeat is dropped; words that differ in case stay apart.
         EXPECT_EQ(k[2]->KeyWords.GetCount(), 2);
         EXPECT_TRUE(l.S().GetHasRegExKeywords());
         // The loader's own list keeps the "#" of the name.
         EXPECT_EQ(Names(l.Loader.KeyWords), L"#Numbers,Builtins,Types");
       }},
      {"tag groups ignore case and have no patterns", {"[Tags]", "#Html=div|DIV|span"},
       [](TLoaded& l) {
         ASSERT_EQ(l.S().GetTags().size(), 1u);
         // In [Tags] the "#" has no special meaning, so the value is split into words as usual.
         EXPECT_FALSE(l.S().GetTags()[0]->RegEx);
         // div and DIV count as one here, which leaves div and span.
         EXPECT_EQ(l.S().GetTags()[0]->KeyWords.GetCount(), 2);
         EXPECT_GE(l.S().GetTags()[0]->KeyWords.IndexOf(L"Span"), 0);
         // The file sets no HTML option; having a [Tags] section is what turns the editor to HTML.
         EXPECT_TRUE(l.Memo->GetIsHtml());
         EXPECT_TRUE(l.Memo->GetAutoCompletion().ShowImages);
         // The HTML style is the main set itself, not a copy, so a change to one shows in the
         // other.
         EXPECT_EQ(l.Memo->GetHtmlStyle(), &l.S());
       }},
      {"fold definitions",
       {"[Fold]", "1_Id=~func", "1_Begin=@begin|case", "1_End=end", "1_ListItem=CeMethod", "1_Level=NLTFIRST",
        "1_Name=Methods", "2_Id=x", "2_ListItem=ceclassname", "2_Level=first", "3_Id=y", "3_ListItem=ceMethod",
        "3_Name=Functions"},
       [](TLoaded& l) {
         const auto& n = l.S().GetNodes();
         ASSERT_EQ(n.size(), 3u);
         EXPECT_EQ(n[0]->wId, L"~func");
         EXPECT_EQ(n[0]->wStart, L"@begin|case");
         // "CeMethod" is matched without regard to case, as "NLTFIRST" is below.
         EXPECT_EQ(n[0]->list_Item, ceMethod);
         EXPECT_EQ(n[0]->level, nltFirst);
         // A name that is not recognized gives the none value and does not fail the load. The same
         // holds for the level "first", which lacks its prefix.
         EXPECT_EQ(n[1]->list_Item, ceNone);
         EXPECT_EQ(n[1]->level, nltNone);
         // The ids come sorted, with "~" and "@" taken off and the alternatives split:
         // "@begin|case" adds begin and case.
         EXPECT_EQ(Names(l.S().GetNodeIdList()), L"begin,case,end,func,x,y");
         // Entries 1 and 3 are both of kind ceMethod, and the name given first stands: Methods,
         // not Functions.
         EXPECT_EQ(Names(l.S().GetCodeExplorerHintList()), L"1=Methods");
       }},
      {"a Fold entry before its Id", {"[Fold]", "1_Begin=begin"}, nullptr},
      {"fold options and regions",
       {"[FoldOptions]", "Case=1", "FoldLineComments=0", "List_Exclude=if|while", "List_ClassSeparator=::", "",
        "[Region]", "Start=#region|{$region", "End=#endregion", "CommentStart=//"},
       [](TLoaded& l) {
         // Here the header is met outside another section, so Case=1 reaches the fold option.
         EXPECT_TRUE(l.S().GetNodeOpt_Case());
         EXPECT_FALSE(l.S().GetNodeOpt_FoldLineComments());
         // The file does not name this option; it is on by default.
         EXPECT_TRUE(l.S().GetNodeOpt_FoldOnIndention());
         EXPECT_EQ(Names(l.S().GetFoldListExclude()), L"if,while");
         // The single key List_Exclude fills both lists.
         EXPECT_EQ(Names(l.S().GetNodeOpt_AutoIdExcludes()), L"if,while");
         EXPECT_EQ(l.S().GetList_Class_Separator(), L"::");
         EXPECT_EQ(Names(l.S().GetRgn_Start()), L"#region,{$region");
         EXPECT_EQ(l.S().GetRgn_CommentStart(), L"//");
         // Two region starts, one end and one comment start make four ids. The loop looks them up
         // one by one, so their order is left open.
         EXPECT_EQ(l.S().GetNodeIdList().GetCount(), 4);
         for (const wchar_t* id : {L"#endregion", L"#region", L"//", L"{$region"})
           EXPECT_GE(l.S().GetNodeIdList().IndexOf(id), 0) << id;
       }},
      {"StandardExtensions on the last line", {"[Keywords]", "A=x", "", "[StandardExtensions]"}, nullptr},
      {"StandardExtensions", {"[StandardExtensions]", "Ext=c|h=x", "[Keywords]", "A=x"},
       [](TLoaded& l) {
         // The line under the header is cut at its first equals sign, whatever its key, so later
         // ones belong to the value: "Ext=c|h=x" gives "c|h=x". With no line under the header, as
         // in the row before, the load fails.
         EXPECT_EQ(l.Loader.GetStandardFileExtensions(), L"c|h=x");
         EXPECT_EQ(l.S().GetKeyWords().size(), 1u) << "scanning resumes right after the value line";
       }},
      {"numbers as symbols", {"[Options]", "Symbols=,;0123456789", "Numbers=0123456789"},
       [](TLoaded& l) { EXPECT_TRUE(l.S().GetNumbersAsSymbols()); }},
      {"numbers not as symbols", {"[Options]", "Symbols=,;0123456789", "Numbers=0123456789."},
       [](TLoaded& l) { EXPECT_FALSE(l.S().GetNumbersAsSymbols()); }},
      {"unknown headers are passed over line by line", {"[options]", "Case=1", "[Options] ", "Case=1"},
       [](TLoaded& l) { EXPECT_FALSE(l.S().GetKeywordCase()); }},
  };
  // A new directory, editor and loader for each row, so no row can pass on what an earlier one
  // left behind.
  for (const TLoadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteLines(dir.File(L"t.syx"), c.Lines);
    TLoaded l;
    if (!c.Check) {
      // The exception must reach the caller, and by then neither the editor's set nor the worker's
      // may be left half filled.
      EXPECT_THROW(l.Loader.LoadStyleFromFile(l.Memo.get(), dir.File(L"t.syx"), L"T", 0, L""), Exception);
      EXPECT_EQ(l.Memo->GetSyntaxStyles(), nullptr);
      EXPECT_EQ(l.Memo->GetSyntaxStylesThread(), nullptr);
      continue;
    }
    l.Loader.LoadStyleFromFile(l.Memo.get(), dir.File(L"t.syx"), L"T", 0, L"");
    // A fatal check, because S() dereferences this pointer in the lines and checks that follow.
    ASSERT_NE(l.Memo->GetSyntaxStyles(), nullptr);
    EXPECT_EQ(l.S().GetSyntaxName(), L"T");
    EXPECT_EQ(l.S().GetFileName(), dir.File(L"t.syx"));
    ASSERT_NE(l.Memo->GetSyntaxStylesThread(), nullptr);
    EXPECT_NE(l.Memo->GetSyntaxStylesThread(), l.Memo->GetSyntaxStyles()) << "the worker has its own set";
    c.Check(l);
  }
}

TEST(QvSyntaxLoader, WithoutAnEditorOnlyTheSharedSectionsAreRead) {
  TempDir dir;
  // [Fold] is passed over without an editor, so [Tags] right below it is still seen as a header.
  // [Block] needs no empty line before it either, as [StandardExtensions] takes a single line.
  WriteLines(dir.File(L"t.syx"), {"[Options]", "Case=1", "[Keywords]", "K=x", "", "[Fold]", "[Tags]", "T=a", "",
                                  "[StandardExtensions]", "=c", "[Block]", "1_Name=B", "", "[Keywords]", "L=y"});
  TQvSyntax loader;
  loader.LoadStyleFromFile(nullptr, dir.File(L"t.syx"), L"T", 0, L"");
  // [Options] is passed over line by line, so the header under it is read.
  EXPECT_EQ(Names(loader.KeyWords), L"K,L");
  EXPECT_EQ(Names(loader.Tags), L"T");
  EXPECT_EQ(Names(loader.Blocks), L"B");
  EXPECT_EQ(loader.GetStandardFileExtensions(), L"c");
  loader.Clear();
  EXPECT_EQ(loader.KeyWords.GetCount() + loader.Tags.GetCount() + loader.Blocks.GetCount(), 0);
  // With no editor to leave without styles, a missing file is reported by an exception. Given an
  // editor, the same call returns quietly, as the next test shows.
  EXPECT_THROW(loader.LoadStyleFromFile(nullptr, dir.File(L"missing.syx"), L"T", 0, L""), Exception);
}

TEST(QvSyntaxLoader, AMissingFileLeavesTheEditorWithoutStyles) {
  TLoaded l;
  // The editor gets a set first, so that the null afterwards shows that the load took it away and
  // not that there was none.
  l.Memo->SetSyntaxStyles(std::make_shared<TQvCustomMemoStyles>());
  l.Loader.LoadStyleFromFile(l.Memo.get(), L"C:\\no\\such\\file.syx", L"T", 0, L"");
  EXPECT_EQ(l.Memo->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(l.Memo->GetSyntaxStylesThread(), nullptr);
}

// Groups are numbered in one signed byte by the tokenizer: the 128th would wrap to -128.
TEST(QvSyntaxLoader, GroupsBeyondWhatOneByteNumbersAreRefused) {
  TempDir dir;
  std::string text = "[Block]\r\n";
  // The _OnLine line follows refused names as well. It must not be mistaken for an entry before
  // its Name, which would raise an exception and fail the whole load.
  for (int i = 0; i < 130; ++i) text += std::to_string(i) + "_Name=B" + std::to_string(i) + "\r\n" +
                                        std::to_string(i) + "_OnLine=1\r\n";
  text += "\r\n[Tags]\r\n";
  for (int i = 0; i < 130; ++i) text += "T" + std::to_string(i) + "=a\r\n";
  text += "\r\n[Keywords]\r\n";
  for (int i = 0; i < 130; ++i) text += "K" + std::to_string(i) + "=a\r\n";
  ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"t.syx"), text));
  TLoaded l;
  l.Loader.LoadStyleFromFile(l.Memo.get(), dir.File(L"t.syx"), L"T", 0, L"");
  EXPECT_EQ(static_cast<int>(l.S().GetBlocks().size()), kMaxSyntaxGroups);
  EXPECT_EQ(static_cast<int>(l.S().GetTags().size()), kMaxSyntaxGroups);
  EXPECT_EQ(static_cast<int>(l.S().GetKeyWords().size()), kMaxSyntaxGroups);
  // The loader's list of names stops at the same limit, so it stays in step with the blocks of the
  // set.
  EXPECT_EQ(l.Loader.Blocks.GetCount(), kMaxSyntaxGroups);
  // Counting stops at the largest signed byte: 126 goes to 127, and 127 stays there.
  EXPECT_EQ(SaturatingIncrement(126), 127);
  EXPECT_EQ(SaturatingIncrement(127), 127);
}

// Damaged files either load or raise an exception the caller reports; none may crash.
TEST(QvSyntaxLoader, HostileFilesLoadOrFailCleanly) {
  std::string binary;
  // The bytes are the same in every run. As 7919 is odd, any 256 steps in a row give each byte
  // value once, so zeros, line breaks and brackets all occur.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  std::string longRow = "[Keywords]\r\nK=" + std::string(1 << 20, 'a') + "|b\r\n";
  struct Case {
    const char* Name;
    // A string with a length, so that NULs inside survive. The last row passes its length for that
    // reason: 11 bytes for the header line and 9 for "Ca", NUL, "se=1" and CR LF make 20.
    std::string Bytes;
    // False just for the Boolean cut off at "tr", which is neither true nor false. Unreadable text
    // elsewhere gives odd or no entries, but still a set.
    bool Loads;
  } cases[] = {
      {"empty", "", true},
      {"truncated in a Boolean", "[Block]\r\n1_Name=B\r\n1_OnLine=tr", false},
      {"truncated after a header", "[Block]", true},
      {"binary", binary, true},
      {"binary after a header", "[Keywords]\r\n" + binary, true},
      {"ANSI text without a mark", "[Keywords]\r\nK=\xE4\xF6\xFC|\xFF\r\n", true},
      {"UTF-16 with an odd byte", "\xFF\xFE" + testsupport::Utf16LE(L"[Keywords]\r\nK=a") + "\x41", true},
      {"UTF-8 with invalid bytes", "\xEF\xBB\xBF[Keywords]\r\nK=\xC3\x28|\xFF\r\n", true},
      {"a 1 MB row", longRow, true},
      {"NUL characters in keys", std::string("[Options]\r\nCa\0se=1\r\n", 20), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    ASSERT_TRUE(testsupport::WriteBytes(dir.File(L"t.syx"), c.Bytes));
    TLoaded l;
    if (c.Loads) {
      EXPECT_NO_THROW(l.Loader.LoadStyleFromFile(l.Memo.get(), dir.File(L"t.syx"), L"T", 0, L""));
      EXPECT_NE(l.Memo->GetSyntaxStyles(), nullptr);
    } else {
      EXPECT_THROW(l.Loader.LoadStyleFromFile(l.Memo.get(), dir.File(L"t.syx"), L"T", 0, L""), Exception);
      EXPECT_EQ(l.Memo->GetSyntaxStyles(), nullptr);
    }
  }
}

// ---- Sub-syntaxes ----

class QvSyntaxSubSyntax : public ::testing::Test {
 protected:
  // Lays out a main folder with one small file per language, an empty folder for user-defined
  // copies, and an html.syx whose [Tags] section makes it an HTML syntax. The list files that name
  // the sub-syntaxes are left to the tests.
  void SetUp() override {
    // Each language names one keyword group after itself, so a slot shows which file it got.
    for (const char* lang : {"asp", "php", "js", "vbscript", "css", "cf", "svg", "hs", "cs", "vb"}) {
      const std::string group = std::string("[Keywords]\r\n") + lang + "=x\r\n";
      testsupport::WriteBytes(Dir.File(Wide(lang) + L".syx"), group);
    }
    CreateDirectoryW(Dir.File(L"User defined").c_str(), nullptr);
    WriteLines(Dir.File(L"html.syx"), {"[Tags]", "Html=div", "", "[Keywords]", "html=x"});
  }
  // Widens byte by byte, which is right for the ASCII names used here.
  static std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }
  // The name of the set's first keyword group, or "-" for a missing set or one without groups, so
  // that a wrong slot shows up as a readable difference and not as a crash.
  static std::wstring Group(TQvCustomMemoStyles* s) {
    return s && !s->GetKeyWords().empty() ? s->GetKeyWords()[0]->Name : L"-";
  }
  // Declared before L and so destroyed after it: the files outlast the editor and loader that use
  // them.
  TempDir Dir;
  TLoaded L;
};

TEST_F(QvSyntaxSubSyntax, HtmlFillsTheSlotsItsListNames) {
  WriteLines(Dir.File(L"HtmlMulti.ini"), {"[Highlighters]", "1=asp.syx", "2=php.syx", "3=js.syx", "5=missing.syx",
                                           "7=svg.syx", "8=hs.syx", "6=html.syx"});
  // A user-defined copy wins only when the file also exists in the main folder.
  WriteLines(Dir.File(L"User defined\\php.syx"), {"[Keywords]", "userphp=x"});
  WriteLines(Dir.File(L"User defined\\only.syx"), {"[Keywords]", "only=x"});
  // Switched on beforehand, so that the last check can tell whether the load put the flag back.
  L.Memo->SetHtmlMultiSyntax(true);
  L.Loader.LoadStyleFromFile(L.Memo.get(), Dir.File(L"html.syx"), L"HTML", 0, L"vbscript.syx");
  TQvCustomMemo& m = *L.Memo;
  // The last argument of the load goes before key 1 of the list: the slot holds vbscript and not
  // asp.
  EXPECT_EQ(Group(m.GetHtmlStyleASP()), L"vbscript");
  EXPECT_EQ(m.GetASPLanguage(), L"vbscript.syx");
  EXPECT_EQ(Group(m.GetHtmlStylePHP()), L"userphp");
  EXPECT_EQ(Group(m.GetHtmlStyleJS()), L"js");
  // The list has no key 4, and key 5 names a file that does not exist. The two slots left over
  // stay null, and the load still succeeds.
  EXPECT_EQ(m.GetHtmlStyleVB(), nullptr);
  EXPECT_EQ(m.GetHtmlStyleCSS(), nullptr);
  EXPECT_EQ(Group(m.GetHtmlStyleSVG()), L"svg");
  EXPECT_EQ(Group(m.GetHtmlStyleHyperscript()), L"hs");
  // html.syx listed as a sub-syntax loads as a plain file.
  ASSERT_NE(m.GetHtmlStyleCF(), nullptr);
  // The script type follows the slot and not the file: html.syx is scCF here and scHtml as the
  // main syntax.
  EXPECT_EQ(m.GetHtmlStyleCF()->GetScriptType(), scCF);
  EXPECT_EQ(m.GetHtmlStyleASP()->GetScriptType(), scASP);
  EXPECT_EQ(m.GetHtmlStyleHyperscript()->GetScriptType(), scHyperscript);
  EXPECT_EQ(m.GetSyntaxStyles()->GetScriptType(), scHtml);
  EXPECT_EQ(m.GetSyntaxStylesThread()->GetScriptType(), scHtml);
  EXPECT_EQ(m.GetHtmlStyle(), m.GetSyntaxStyles());
  // The loader's lists name the groups of the main file alone; those of the sub-syntaxes must not
  // be mixed in.
  EXPECT_EQ(Names(L.Loader.KeyWords), L"html");
  EXPECT_EQ(Names(L.Loader.Tags), L"Html");
  EXPECT_TRUE(m.GetHtmlMultiSyntax()) << "given back after the sub-syntaxes";
}

TEST_F(QvSyntaxSubSyntax, AFailingSubSyntaxLeavesNoStylesAndRestoresTheFlags) {
  WriteLines(Dir.File(L"HtmlMulti.ini"), {"[Highlighters]", "2=bad.syx"});
  // A Block entry before its Name, which fails the load of this file. Nothing is wrong with
  // html.syx itself, yet the editor must end up without its styles too.
  WriteLines(Dir.File(L"bad.syx"), {"[Block]", "1_OnLine=1"});
  L.Memo->SetHtmlMultiSyntax(true);
  EXPECT_THROW(L.Loader.LoadStyleFromFile(L.Memo.get(), Dir.File(L"html.syx"), L"HTML", 0, L""), Exception);
  EXPECT_EQ(L.Memo->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(L.Memo->GetSyntaxStylesThread(), nullptr);
  EXPECT_TRUE(L.Memo->GetHtmlMultiSyntax());
  // The loader is not stuck in sub-syntax mode: the next HTML load takes its sub-syntaxes.
  WriteLines(Dir.File(L"HtmlMulti.ini"), {"[Highlighters]", "2=php.syx"});
  L.Loader.LoadStyleFromFile(L.Memo.get(), Dir.File(L"html.syx"), L"HTML", 0, L"");
  EXPECT_EQ(Group(L.Memo->GetHtmlStylePHP()), L"php");
}

// Damaged list and companion files: the main file still loads, and what cannot be read is empty.
TEST_F(QvSyntaxSubSyntax, DamagedListAndCompanionFilesAreReadAsFarAsTheyGo) {
  std::string garbage = "[Highlighters\r\n=\r\n\x00\xFF\xFE[[]]\r\n2\r\n";
  for (int i = 0; i < 2000; ++i) garbage += static_cast<char>((i * 31) & 0xFF);
  garbage += "\r\n[Highlighters]\r\n3=js.syx\r\n";
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"HtmlMulti.ini"), garbage));
  // The companion has the main file's name with the extension .ini. Its menu rows consist of bare
  // separators, so that splitting them meets empty parts.
  ASSERT_TRUE(testsupport::WriteBytes(Dir.File(L"html.ini"), garbage + "[UserMenu]\r\n=\r\n|\r\n+\r\n=|+\r\n"));
  L.Loader.LoadStyleFromFile(L.Memo.get(), Dir.File(L"html.syx"), L"HTML", 0, L"");
  ASSERT_NE(L.Memo->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(L.Memo->GetHtmlStylePHP(), nullptr);
  TStringList items(true);
  // These lists are read from the companion on request, after the load. What they hold is left
  // open; they just must not raise an exception.
  EXPECT_NO_THROW(L.S().LoadUserMenu(items, true, false, false));
  EXPECT_NO_THROW(L.S().LoadKeyList(L"Highlighters", L"3", items));
  EXPECT_NO_THROW(L.S().LoadHintList());
}

TEST_F(QvSyntaxSubSyntax, AspxLoadsItsCodeLanguagesOnlyAfterCodeLang1) {
  WriteLines(Dir.File(L"aspx.syx"), {"[Keywords]", "aspx=x"});
  WriteLines(Dir.File(L"ASPXMulti.ini"), {"[Highlighters]", "CodeLang1=", "CodeLang2=vb.syx", "1=css.syx"});
  L.Loader.LoadStyleFromFile(L.Memo.get(), Dir.File(L"aspx.syx"), L"ASPX", 0, L"");
  // An empty CodeLang1 also keeps out CodeLang2 and the numbered entry, although both name files
  // that exist.
  EXPECT_EQ(L.Memo->GetHtmlStyleVB(), nullptr);
  EXPECT_EQ(L.Memo->GetHtmlStyleCSS(), nullptr);

  WriteLines(Dir.File(L"ASPXMulti.ini"), {"[Highlighters]", "CodeLang1=cs.syx", "CodeLang2=vb.syx", "1=css.syx"});
  L.Loader.LoadStyleFromFile(L.Memo.get(), Dir.File(L"aspx.syx"), L"ASPX", 0, L"");
  EXPECT_EQ(Group(L.Memo->GetHtmlStyleASP()), L"cs");
  // One set serves both slots; it is not loaded twice.
  EXPECT_EQ(L.Memo->GetHtmlStyleJS(), L.Memo->GetHtmlStyleASP());
  EXPECT_EQ(Group(L.Memo->GetHtmlStyleVB()), L"vb");
  // Key 1 means CSS in this list, whereas in HtmlMulti.ini it fills the ASP slot.
  EXPECT_EQ(Group(L.Memo->GetHtmlStyleCSS()), L"css");
  EXPECT_EQ(L.Memo->GetHtmlStyleCSS()->GetScriptType(), scNone);
  EXPECT_EQ(Group(L.Memo->GetSyntaxStyles()), L"aspx");
}

TEST_F(QvSyntaxSubSyntax, SecondFormReadsNotesAndSamplesWithoutSubSyntaxes) {
  WriteLines(Dir.File(L"HtmlMulti.ini"), {"[Highlighters]", "2=php.syx"});
  // The notes are numbered 1, 2 and 4: reading stops at the first gap, so "fourth" is not taken.
  WriteLines(Dir.File(L"html.ini"), {"[Comment]", "1=first", "2=second", "4=fourth", "", "[Sample]", "1=<p>"});
  TStringList samples, info;
  // An entry from before the call, which must be gone afterwards: the lists are replaced and not
  // added to.
  samples.Add(L"old");
  L.Loader.LoadStyleFromFile(*L.Memo, Dir.File(L"html.syx"), L"HTML", samples, info);
  EXPECT_EQ(Names(info), L"first,second");
  EXPECT_EQ(Names(samples), L"<p>");
  EXPECT_EQ(L.Memo->GetHtmlStylePHP(), nullptr);
  // The flag is cleared afterwards: the first form takes sub-syntaxes again.
  L.Loader.LoadStyleFromFile(L.Memo.get(), Dir.File(L"html.syx"), L"HTML", 0, L"");
  EXPECT_EQ(Group(L.Memo->GetHtmlStylePHP()), L"php");
  // A missing file changes nothing.
  L.Loader.LoadStyleFromFile(*L.Memo, Dir.File(L"none.syx"), L"X", samples, info);
  EXPECT_EQ(Names(samples), L"<p>");
}

// ---- The older format and the built-in definitions ----

TEST(QvSyntaxConvert, OlderFilesBecomeSyntaxAndCompanionSections) {
  TempDir dir;
  // In the older format a section runs to its [end], and a line starting with "*" opens a named
  // group that a lone "*" closes. So "int", after the close, is a word without a group.
  WriteLines(dir.File(L"old.txt"),
             {"{$PHP;php.syx}", "{First note}", "{Second note}", "[options]", "LineCommentA=\"//\" ; a comment",
              "CaseSensitive=Yes", "HighlightUrl=n", "Escape=\\\\", "BlockName=Doc", "BlockOnLine=y",
              "BlockStart=/**", "Fold_Id=func", "Fold_Begin=function", "Fold_List_Exclude=if",
              "Rgn_Start=#region", "CommentDocA=///", "[end]", "[keywords]", "*Reserved", "if", "else", "*",
              "int", "[end]", "[autohint]", "foo(a; b)", "[end]", "[usermenu]", "Bold|<b>?</b>|x", "Plain",
              "[end]", "[autocomplete]", "*Math.", "floor|floor()+m", "ceil|ceil()+m", "[end]", "[BeginSample]",
              "<?php ; kept as is", "[EndSample]"});
  TQvMemIniFile syx(dir.File(L"new.syx")), ini(dir.File(L"new.ini"));
  // Both results are checked in memory. On the way values lose their quotes and trailing remark
  // (LineCommentA becomes //), Yes and n become 1 and 0, and block switches become true and false;
  // AsString, which the source does not mention, is written as false.
  TQvSyntax().ConvertToNew(dir.File(L"old.txt"), syx, ini);
  struct Case {
    TCustomIniFile* File;
    const wchar_t* Section;
    const wchar_t* Key;
    // Words of a group are joined with "|" and completion entries with "##", while the loose word
    // gets its position, 2, as key. In a menu row the last "|" turns into "+", and the row with a
    // caption alone is filled up to "Plain|+0".
    const wchar_t* Value;
  } cases[] = {
      {&ini, L"MultiHighlight", L"Syntax", L"PHP"},     {&ini, L"MultiHighlight", L"File", L"php.syx"},
      {&ini, L"Comment", L"2", L"Second note"},         {&syx, L"Options", L"LineCommentA", L"//"},
      {&syx, L"Options", L"Case", L"1"},                {&syx, L"Options", L"HighlightUrl", L"0"},
      {&syx, L"Options", L"Escape", L"\\"},            {&syx, L"Block", L"1_Name", L"Doc"},
      {&syx, L"Block", L"1_OnLine", L"true"},           {&syx, L"Block", L"1_AsString", L"false"},
      {&syx, L"Block", L"1_Start", L"/**"},             {&syx, L"Fold", L"1_Id", L"func"},
      {&syx, L"Fold", L"1_Begin", L"function"},         {&syx, L"Fold", L"1_NoParentOfId", L"false"},
      {&syx, L"FoldOptions", L"List_Exclude", L"if"},   {&syx, L"Region", L"Start", L"#region"},
      {&syx, L"Options", L"CommentDocA", L"<none>"},    {&syx, L"Keywords", L"Reserved", L"if|else"},
      {&syx, L"Keywords", L"2", L"int"},                {&ini, L"Hints", L"1", L"foo(a"},
      {&ini, L"UserMenu", L"1", L"Bold|<b>?</b>+x"},    {&ini, L"UserMenu", L"2", L"Plain|+0"},
      {&ini, L"AutoComplete", L"Math.", L"floor|floor()+m##ceil|ceil()+m"},
      {&ini, L"Sample", L"1", L"<?php ; kept as is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::wstring(c.Section) + L"/" + c.Key);
    EXPECT_EQ(c.File->ReadString(c.Section, c.Key, L"<none>"), c.Value);
  }
}

TEST(QvSyntaxConvert, BuiltInDefinitionsGiveTheEditorAStyleSet) {
  TempDir dir;
  // A companion file from earlier, whose menu must be replaced: the first entry is checked below
  // to be "[Options]" and not "old".
  WriteLines(dir.File(L"synfile.ini"), {"[UserMenu]", "1=old"});
  TLoaded l;
  l.Loader.SetSynFileSyntax(*l.Memo, dir.File(L"synfile.syx"));
  ASSERT_NE(l.Memo->GetSyntaxStyles(), nullptr);
  EXPECT_EQ(l.Memo->GetSyntaxName(), L"SynFile");
  EXPECT_NE(l.Memo->GetSyntaxStylesThread(), l.Memo->GetSyntaxStyles());
  EXPECT_EQ(l.S().GetNodes().size(), 7u);
  EXPECT_EQ(l.S().GetKeyWords().size(), 2u);
  // Exact counts, here and for the folds and menu entries: a change to the built-in definitions
  // has to be followed in these numbers.
  EXPECT_EQ(l.S().GetKeyWords()[1]->KeyWords.GetCount(), 58);
  EXPECT_GE(l.S().GetNodeIdList().IndexOf(L"[end]"), 0);
  EXPECT_TRUE(l.Memo->GetUrlAware());
  TStringList menu(true);
  l.S().LoadUserMenu(menu, false, false, false);
  EXPECT_EQ(menu.GetCount(), 65);
  EXPECT_EQ(menu.Get(0), L"[Options]");
  // Index 64 is the last of the 65 entries. The list holds the captions; the text belonging to one
  // is in the object attached to it.
  EXPECT_EQ(dynamic_cast<TQvBitmap*>(menu.GetObject(64))->sValue, L"DigitSeparator = \"\"");

  l.Loader.SetScriptSyntax(*l.Memo, 0, dir.File(L"script.syx"));
  EXPECT_EQ(l.S().GetAutoCompleteCharA(), L'.');
  // The menu is looked for in synfile.ini although the call above was given script.syx, because
  // the editor still has its set from the first call.
  TIniFileW ini(dir.File(L"synfile.ini"));
  TStringList keys;
  ini.ReadSection(L"UserMenu", keys);
  EXPECT_EQ(keys.GetCount(), 66) << "the editor's set (with its companion file) is reused";
  EXPECT_EQ(ini.ReadString(L"UserMenu", L"5", L""), L"IntToStr(i: Integer)|IntToStr()+m");
  TStringList list(true);
  l.S().LoadKeyList(L"AutoComplete", L"Document.", list);
  // A lower bound and not a count, so the list of members may grow without touching this test.
  EXPECT_GT(list.GetCount(), 5);
}

}  // namespace
