#include "memo/editor/QvMemoMacroHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"

namespace {

// Message boxes answered and their texts kept.
struct TMessageLog {
  TMessageLog() {
    FBefore = SetPromptAnswerer([this](const TPromptRequest& r) {
      Texts.push_back(r.Text);
      return mrOk;
    });
  }
  ~TMessageLog() { SetPromptAnswerer(FBefore); }
  std::vector<std::wstring> Texts;

 private:
  TPromptAnswerer FBefore;
};

// A holder over a fresh macro folder whose steps are the given lines, as a file would hold them.
struct TLines {
  testsupport::TempDir Dir;
  TMacroHolder Holder{Dir.Path()};
  explicit TLines(const std::string& FileText) {
    testsupport::WriteBytes(Holder.MacroFileName(L"m"), FileText);
    Holder.LoadMacro(L"m");
  }
};

}  // namespace

TEST(MacroHolder, ReadItemParsesEveryLineForm) {
  struct TCase {
    const char* Line;
    bool Result;
    int Cmd;            // -1: not read
    int Nr;             // the caller passes 77
    const wchar_t* Value;
    int Messages;
  };
  const TCase cases[] = {
      {"0 0 a", true, 0, 0, L"a", 0},
      {"47 65 find me", true, 47, 65, L"find me", 0},
      {"5 -2 ", true, 5, -2, L"", 0},
      {"0 0 ", true, 0, 0, L"", 0},
      {"3", true, 3, 77, L"3", 0},            // no blank: the whole line is the ordinal and the value
      {"5 -2", true, 5, 77, L"-2", 0},        // one blank: the number stays the caller's
      {"300 1 x", true, 44, 1, L"x", 0},      // only the low byte names the kind
      {"133 0 ", true, 133, 0, L"", 0},
      {"1 0 two\bthree", true, 1, 0, L"two\r\nthree", 0},
      {"// 1 0 comment", false, -1, 77, nullptr, 0},
      {"x 1 y", false, -1, 1, nullptr, 1},    // an unreadable ordinal does nothing
      {"200 0 ", false, -1, 0, nullptr, 0},   // a byte naming no kind does nothing
      {"-1 0 ", false, -1, 0, nullptr, 0},
      {"4 z v", true, 4, 77, L"v", 1},        // an unreadable number keeps the caller's
      {"4 99999999999 v", true, 4, 77, L"v", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TMessageLog log;
    TLines lines(c.Line);
    ASSERT_EQ(1, lines.Holder.GetItemCount());
    TMacroCmd cmd = cmdUpperCase;
    int nr = 77;
    std::wstring value = L"unset";
    EXPECT_EQ(c.Result, lines.Holder.ReadItem(0, cmd, nr, value));
    if (c.Cmd >= 0) {
      EXPECT_EQ(c.Cmd, static_cast<int>(cmd));
    }
    EXPECT_EQ(c.Nr, nr);
    if (c.Value) {
      EXPECT_EQ(c.Value, value);
    }
    EXPECT_EQ(static_cast<size_t>(c.Messages), log.Texts.size());
    for (const std::wstring& text : log.Texts) EXPECT_EQ(0u, text.find(L"EConvertError : ")) << text;
  }
}

TEST(MacroHolder, ReadItemRefusesIndexesOutsideAndSkipsEmptyLines) {
  TLines lines("\r\n1 0 a\r\n\r\n");
  TMacroCmd cmd = cmdInsertChar;
  int nr = 0;
  std::wstring value;
  std::vector<int> read;
  for (int i = -1; i <= lines.Holder.GetItemCount(); ++i)
    if (lines.Holder.ReadItem(i, cmd, nr, value)) read.push_back(i);
  EXPECT_EQ(std::vector<int>{1}, read);
}

TEST(MacroHolder, StepsSurviveSaveAndLoad) {
  struct TStep {
    TMacroCmd Cmd;
    int Nr;
    std::wstring Value;
  };
  const std::vector<TStep> steps = {
      {cmdInsertChar, 0, L"\u0416"},                      // outside every single-byte code page
      {cmdInsertString, 0, L"line one\r\nline two\r\n"},  // CR LF kept inside one step
      {cmdFindNext, 65, L"\u4e2d\u6587 \U0001F600"},
      {cmdCaretMoveY, -12, L""},
      {cmdSortUniqueDesc, 0, L"  blanks  "},
  };
  testsupport::TempDir dir;
  TMacroHolder writer(dir.Path());
  for (const TStep& s : steps) writer.AddItem(s.Cmd, s.Nr, s.Value);
  writer.SaveMacro(L"Round");
  EXPECT_EQ(L"Round", writer.GetMacroName());
  // Written as UTF-8 with a mark, whatever the reader's code page.
  EXPECT_EQ(0u, testsupport::ReadBytes(writer.MacroFileName(L"Round")).find("\xEF\xBB\xBF" "0 0 \xD0\x96\r\n"));

  TMacroHolder reader(dir.Path());
  ASSERT_TRUE(reader.LoadMacro(L"Round"));
  EXPECT_TRUE(reader.GetLoaded());
  ASSERT_EQ(static_cast<int>(steps.size()), reader.GetItemCount());
  for (size_t i = 0; i < steps.size(); ++i) {
    TMacroCmd cmd{};
    int nr = 0;
    std::wstring value;
    ASSERT_TRUE(reader.ReadItem(static_cast<int>(i), cmd, nr, value));
    EXPECT_EQ(steps[i].Cmd, cmd);
    EXPECT_EQ(steps[i].Nr, nr);
    EXPECT_EQ(steps[i].Value, value);
  }
}

TEST(MacroHolder, FilesAreReadInTheEncodingTheirMarkNames) {
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  const TCase cases[] = {
      {"utf-8", "\xEF\xBB\xBF" "0 0 \xC3\xA9\r\n"},
      {"utf-16le", "\xFF\xFE" + testsupport::Utf16LE(L"0 0 \u00e9\r\n")},
      {"ansi", "0 0 \xE9\r\n"},  // no mark: the ANSI code page (1252 here)
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLines lines(c.Bytes);
    TMacroCmd cmd{};
    int nr = 0;
    std::wstring value;
    ASSERT_TRUE(lines.Holder.ReadItem(0, cmd, nr, value));
    EXPECT_EQ(L"\u00e9", value);
  }
}

TEST(MacroHolder, ALoneLineFeedInAValueSplitsTheStep) {
  testsupport::TempDir dir;
  TMacroHolder holder(dir.Path());
  holder.AddItem(cmdInsertString, 0, L"a\nb");
  holder.SaveMacro(L"lf");
  ASSERT_TRUE(holder.LoadMacro(L"lf"));
  EXPECT_EQ((std::vector<std::wstring>{L"1 0 a", L"b"}), holder.GetItems());
}

TEST(MacroHolder, HostileMacroFilesLoadWithoutHarm) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) & 0xFF);
  const std::string longLine = "1 0 " + std::string(1 << 20, 'q') + "\r\n";
  std::string manyBad;
  for (int i = 0; i < 50; ++i) manyBad += "x y z\r\n";
  const struct {
    const char* Name;
    std::string Bytes;
    int Steps;  // -1: any number
  } cases[] = {
      {"binary", binary, -1},
      {"1 MB line", longLine, 1},
      {"bad ordinals", manyBad, 0},
      {"odd utf-16", "\xFF\xFE\x31\x00\x20", -1},
      {"only comments", "// one\r\n//two\r\n\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMessageLog log;
    TLines lines(c.Bytes);
    EXPECT_TRUE(lines.Holder.GetLoaded());
    int read = 0;
    for (int i = 0; i < lines.Holder.GetItemCount(); ++i) {
      TMacroCmd cmd{};
      int nr = 0;
      std::wstring value;
      if (lines.Holder.ReadItem(i, cmd, nr, value)) {
        ++read;
        EXPECT_LT(static_cast<int>(cmd), kMacroCmdCount);
      }
    }
    if (c.Steps >= 0) {
      EXPECT_EQ(c.Steps, read);
    }
  }
}

TEST(MacroHolder, MissingMacroLeavesAnEmptyHolderWithoutName) {
  testsupport::TempDir dir;
  TMacroHolder holder(dir.Path());
  holder.AddItem(cmdNewLine, 0, L"");
  holder.SaveMacro(L"present");
  EXPECT_FALSE(holder.LoadMacro(L"absent"));
  EXPECT_EQ(0, holder.GetItemCount());
  EXPECT_FALSE(holder.GetLoaded());
  EXPECT_EQ(L"", holder.GetMacroName());
}

TEST(MacroHolder, TheListIsSortedAndLookedUpIgnoringCase) {
  testsupport::TempDir dir;
  TMacroHolder holder(dir.Path());
  TStringList none;
  none.Add(L"stale");
  holder.GetMacroList(none);
  EXPECT_EQ(0, none.GetCount());

  TStringList list;
  for (const wchar_t* line : {L"zeta|0", L"Alpha|16449", L"beta|0", L"\u00c9t\u00e9|0"}) list.Add(line);
  holder.SetMacroList(list);
  EXPECT_EQ(L"Alpha|16449\r\nbeta|0\r\n\u00c9t\u00e9|0\r\nzeta|0\r\n", list.GetText());
  TStringList back;
  holder.GetMacroList(back);
  EXPECT_EQ(list.GetText(), back.GetText());

  holder.AddItem(cmdNewLine, 0, L"");
  holder.SaveMacro(L"BETA");
  holder.DeleteMacro(L"Beta");
  EXPECT_FALSE(testsupport::ReadBytes(holder.MacroFileName(L"BETA")) != "<missing>");
  holder.GetMacroList(back);
  EXPECT_EQ(L"Alpha|16449\r\n\u00c9t\u00e9|0\r\nzeta|0\r\n", back.GetText());

  holder.SaveMacro(L"zeta");
  holder.DeleteCurrentMacro();
  EXPECT_FALSE(holder.GetLoaded());
  EXPECT_EQ(0, holder.GetItemCount());
  holder.GetMacroList(back);
  EXPECT_EQ(L"Alpha|16449\r\n\u00c9t\u00e9|0\r\n", back.GetText());
}

TEST(MacroHolder, KindNamesFollowTheOrdinals) {
  const struct {
    int Index;
    const wchar_t* Name;
  } cases[] = {{0, L"cmdInsertChar"},     {47, L"cmdFindNext"},         {84, L"opt_SelectionModeOn"},
               {110, L"_exitLoop"},       {127, L"_exitMacro"},         {130, L"showInsertAscNumbersInColumns"},
               {133, L"cmdSortUniqueDesc"}, {134, L""},                 {-1, L""}};
  for (const auto& c : cases) EXPECT_EQ(c.Name, TMacroHolder::GetMacroCmdName(c.Index)) << c.Index;
  EXPECT_EQ(131, static_cast<int>(cmdTrimTrailingSpaces));
  EXPECT_EQ(65, static_cast<int>(cmdCompressLines));
}

TEST(MacroHolder, SavingIntoAMissingFolderRaises) {
  testsupport::TempDir dir;
  TMacroHolder holder(dir.Path());
  holder.AddItem(cmdNewLine, 0, L"");
  EXPECT_ANY_THROW(holder.SaveMacro(L"no\\such\\folder\\m"));
}
