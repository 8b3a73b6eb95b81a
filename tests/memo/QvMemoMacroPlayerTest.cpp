// Playing macros into an editor: what each kind of step does, the whole playback as one undo
// step, the steps that are the main window's, recorded keys played back elsewhere, and macro
// files a hostile hand wrote.
#include "memo/editor/QvMemoMacroPlayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "QvMemoKeys.h"
#include "QvMemoTestPeer.h"
#include "TestSupport.h"
#include "memo/undo/QvMemoUndo.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"

using memotest::JoinedRows;
using memotest::NewMemoOnForm;
using memotest::TFakeKeyboard;

namespace {

// A macro read from a file of these lines (ASCII; "\b" stands for a CR LF inside a value).
struct TMacroFile {
  testsupport::TempDir Dir;
  TMacroHolder Holder{Dir.Path()};
  explicit TMacroFile(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& l : Lines) text += l + "\r\n";
    EXPECT_TRUE(testsupport::WriteBytes(Holder.MacroFileName(L"m"), text));
    EXPECT_TRUE(Holder.LoadMacro(L"m"));
  }
};

// The main window's steps, logged; each may be given work of its own.
struct TFakeWindow : IMacroWindow {
  std::vector<std::wstring> Log;
  std::vector<int> FindResults;  // answered in order; 1 once used up
  std::function<void()> OnReplaceAll, OnGoTo;
  bool Alive = true;

  int FindStep(bool bUp, TQvFindOptions Options) override {
    Log.push_back((bUp ? L"up " : L"down ") + std::to_wstring(Options.Bits()));
    if (FindResults.empty()) return 1;
    const int r = FindResults.front();
    FindResults.erase(FindResults.begin());
    return r;
  }
  void SetFindText(const std::wstring& Text) override { Log.push_back(L"text " + Text); }
  void ReplaceAll(const TMacroReplaceAll& R) override {
    Log.push_back(L"replace " + R.FindText + L"/" + R.ReplaceText);
    if (OnReplaceAll) OnReplaceAll();
  }
  void ColorDialog() override { Log.push_back(L"colour"); }
  void GoToDialog() override {
    Log.push_back(L"go to");
    if (OnGoTo) OnGoTo();
  }
  void ColumnFill() override { Log.push_back(L"column fill"); }
  bool MemoAlive(const TQvMemo&) override { return Alive; }
};

// Message boxes (unreadable numbers) answered without a window.
struct TQuietBoxes {
  TQuietBoxes() { FBefore = SetPromptAnswerer([](const TPromptRequest&) { return mrOk; }); }
  ~TQuietBoxes() { SetPromptAnswerer(FBefore); }
  TPromptAnswerer FBefore;
};

TEST(MacroPlayer, EachKindOfStepDoesItsWorkAndUndoesAsOne) {
  struct TCase {
    const char* Name;
    const wchar_t* Doc;
    int X, Y;
    std::vector<std::string> Steps;
    const wchar_t* After;  // rows joined with "|"
  } cases[] = {
      {"insert char", L"ab", 1, 0, {"0 0 x"}, L"axb"},
      {"insert char with a longer value inserts it all", L"ab", 1, 0, {"0 0 xyz"}, L"axyzb"},
      {"insert string with a line break", L"ab", 1, 0, {"1 0 p\bq"}, L"ap|qb"},
      {"backspace", L"ab", 1, 0, {"2 -1 "}, L"b"},
      {"delete", L"ab", 1, 0, {"2 1 "}, L"a"},
      {"tab (blanks to the next stop)", L"ab", 1, 0, {"3 0 "}, L"a   b"},
      {"new line", L"ab", 1, 0, {"4 0 "}, L"a|b"},
      {"caret by columns", L"abc", 0, 0, {"5 2 ", "0 0 x"}, L"abxc"},
      {"caret by rows", L"ab\r\ncd", 1, 0, {"6 1 ", "0 0 x"}, L"ab|cxd"},
      {"home and end", L"abc", 1, 0, {"8 0 ", "0 0 x", "7 0 ", "0 0 y"}, L"yabcx"},
      {"duplicate line", L"ab\r\ncd", 0, 0, {"9 0 "}, L"ab|ab|cd"},
      {"delete line", L"ab\r\ncd", 0, 0, {"10 0 "}, L"cd"},
      {"tag with the caret inside", L"ab", 1, 0, {"11 3 <i></i>", "0 0 x"}, L"a<i>x</i>b"},
      {"tag with a caret offset past its end", L"ab", 1, 0, {"11 999 <i>", "0 0 x"}, L"a<i>xb"},
      {"select left and delete the selection", L"abc", 2, 0, {"29 0 ", "29 0 ", "39 0 "}, L"c"},
      {"select right", L"abc", 0, 0, {"30 0 ", "39 0 "}, L"bc"},
      {"select to line end", L"abc\r\nd", 1, 0, {"38 0 ", "39 0 "}, L"a|d"},
      {"select to line start", L"abc", 2, 0, {"37 0 ", "39 0 "}, L"c"},
      {"document end and start", L"ab\r\ncd", 1, 0, {"41 0 ", "0 0 x", "40 0 ", "0 0 y"}, L"yab|cdx"},
      {"copy and paste", L"ab", 0, 0, {"63 0 ", "44 0 ", "41 0 ", "45 0 "}, L"abab"},
      {"cut", L"ab\r\ncd", 0, 0, {"63 0 ", "80 0 "}, L""},
      {"smart paste", L"ab", 0, 0, {"63 0 ", "44 0 ", "41 0 ", "83 0 "}, L"abab"},
      {"overwrite char", L"ab", 0, 0, {"46 0 x"}, L"xb"},
      {"duplicate line n times", L"ab", 0, 0, {"49 2 "}, L"ab|ab|ab"},
      {"move line down", L"ab\r\ncd", 0, 0, {"51 0 "}, L"cd|ab"},
      {"move line up", L"ab\r\ncd", 0, 1, {"50 0 "}, L"cd|ab"},
      {"delete blank lines", L"a\r\n\r\nb", 0, 0, {"54 0 "}, L"a|b"},
      {"go to line", L"a\r\nb\r\nc", 0, 0, {"64 3 ", "0 0 x"}, L"a|b|xc"},
      {"upper case", L"ab\r\ncd", 0, 0, {"63 0 ", "70 0 "}, L"AB|CD"},
      {"lower case", L"AB", 0, 0, {"63 0 ", "69 0 "}, L"ab"},
      {"invert case", L"aB", 0, 0, {"63 0 ", "71 0 "}, L"Ab"},
      {"delete duplicate lines", L"a\r\na\r\nb", 0, 0, {"73 0 "}, L"a|b"},
      {"sort", L"b\r\na\r\nc", 0, 0, {"63 0 ", "74 0 "}, L"a|b|c"},
      {"sort descending", L"b\r\na\r\nc", 0, 0, {"63 0 ", "75 0 "}, L"c|b|a"},
      {"sort numbers", L"10\r\n9\r\n100", 0, 0, {"63 0 ", "76 0 "}, L"9|10|100"},
      {"sort numbers descending", L"10\r\n9\r\n100", 0, 0, {"63 0 ", "77 0 "}, L"100|10|9"},
      {"sort unique", L"b\r\na\r\nb", 0, 0, {"63 0 ", "132 0 "}, L"a|b"},
      {"sort unique descending", L"b\r\na\r\nb", 0, 0, {"63 0 ", "133 0 "}, L"b|a"},
      {"backspace step", L"ab", 2, 0, {"79 0 "}, L"a"},
      {"clear selection keeps the text", L"ab", 0, 0, {"63 0 ", "86 0 ", "39 0 "}, L"ab"},
      {"overwrite mode on and off", L"abc", 0, 0, {"90 0 ", "46 0 x", "89 0 ", "0 0 y"}, L"xybc"},
      {"arrow keys move one step for 0", L"abc", 0, 0, {"94 0 ", "0 0 x"}, L"axbc"},
      {"arrow keys move n steps", L"abcd", 0, 0, {"94 3 ", "0 0 x", "93 2 ", "0 0 y"}, L"abycxd"},
      {"up and down keys", L"ab\r\ncd\r\nef", 0, 0, {"96 2 ", "0 0 x", "95 0 ", "0 0 y"}, L"ab|cyd|xef"},
      {"page keys", L"ab\r\ncd", 0, 0, {"98 0 ", "0 0 x", "97 0 ", "0 0 y"}, L"ayb|xcd"},
      {"end and home keys", L"abc", 1, 0, {"99 0 ", "0 0 x", "100 0 ", "0 0 y"}, L"yabcx"},
      {"ctrl end and home keys", L"ab\r\ncd", 1, 0, {"101 0 ", "0 0 x", "102 0 ", "0 0 y"}, L"yab|cdx"},
      {"exit ends the playback", L"ab", 0, 0, {"0 0 x", "127 0 ", "0 0 y"}, L"xab"},
      {"replace the selection", L"ab\r\ncd", 0, 0, {"63 0 ", "129 0 new"}, L"new"},
      {"trailing blanks", L"a  \r\nb\t", 0, 0, {"131 0 "}, L"a|b"},
      {"steps without an action do nothing", L"ab", 0, 0, {"12 0 ", "66 0 ", "103 5 ", "110 0 ", "200 0 "}, L"ab"},
      {"comments and empty lines are skipped", L"ab", 0, 0, {"// 0 0 x", "", "0 0 y"}, L"yab"},
  };
  TQuietBoxes quiet;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(c.Doc);
    TQvMemo& m = *f.Memo;
    m.SetCursor(c.X, c.Y, false);
    const std::wstring before = JoinedRows(m);
    TMacroFile file(c.Steps);
    TFakeWindow window;
    EXPECT_TRUE(TMacroPlayer(m, &window).Play(file.Holder));
    EXPECT_EQ(std::wstring(c.After), JoinedRows(m));
    // The whole playback is one step back and one step forward.
    m.Undo();
    EXPECT_EQ(before, JoinedRows(m)) << "one undo";
    m.Redo();
    EXPECT_EQ(std::wstring(c.After), JoinedRows(m)) << "one redo";
  }
}

TEST(MacroPlayer, WindowStepsGoToTheWindowWithTheirOptions) {
  auto f = NewMemoOnForm(L"one two\r\nthree");
  TQvMemo& m = *f.Memo;
  // Written as UTF-8 with a mark, so that the no-break space reads the same in any code page.
  TMacroFile file({});
  testsupport::WriteBytes(file.Holder.MacroFileName(L"m"),
                          "\xEF\xBB\xBF" "47 65 ignored\r\n48 3 \r\n128 9 two\r\n67 65809 a\xC2\xA0" "b\r\n26 0 \r\n"
                          "64 0 \r\n64 -4 \r\n");
  ASSERT_TRUE(file.Holder.LoadMacro(L"m"));
  TFakeWindow window;
  EXPECT_TRUE(TMacroPlayer(m, &window).Play(file.Holder));
  const auto bits = [](std::initializer_list<TQvFindOption> o) { return std::to_wstring(TQvFindOptions(o).Bits()); };
  EXPECT_EQ((std::vector<std::wstring>{L"down " + bits({frCase, frDownward}),
                                       L"up " + bits({frCase, frWord, frUpward}),
                                       L"text two",
                                       L"down " + bits({frCase, frRegExp, frDownward}),
                                       L"replace a/b",
                                       L"colour",
                                       L"go to",
                                       L"go to"}),
            window.Log);
}

TEST(MacroPlayer, TheResultIsThatOfTheLastFindNextOrPrevious) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Steps;
    std::vector<int> Answers;
    bool Result;
  } cases[] = {
      {"no find step", {"0 0 x"}, {}, true},
      {"found", {"47 0 "}, {1}, true},
      {"not found", {"47 0 "}, {0}, false},
      {"a bad pattern", {"48 8 "}, {-1}, false},
      {"a failed search before a later success", {"47 0 ", "48 0 "}, {0, 1}, true},
      {"a success before a later failure", {"47 0 ", "48 0 "}, {1, 0}, false},
      {"a failed search and then steps of other kinds", {"47 0 ", "0 0 y", "66 0 "}, {0}, false},
      {"a find-string step leaves the result alone", {"47 0 ", "128 0 z"}, {0, 1}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"text");
    TMacroFile file(c.Steps);
    TFakeWindow window;
    window.FindResults = c.Answers;
    EXPECT_EQ(c.Result, TMacroPlayer(*f.Memo, &window).Play(file.Holder));
  }
}

TEST(MacroPlayer, OptionBitsOfFindAndReplaceStepsDecode) {
  struct TFind {
    int Nr;
    bool Up;
    TQvFindOptions Want;
  } finds[] = {
      {0, false, {frDownward}},
      {64, false, {frDownward}},
      {1 | 2 | 4, true, {frCase, frWord, frSkipTags, frUpward}},
      {8 | 16 | 32, false, {frRegExp, frSkipStrings, frSkipComments, frDownward}},
      {-1, false, {frCase, frWord, frSkipTags, frRegExp, frSkipStrings, frSkipComments, frDownward}},
  };
  for (const TFind& c : finds) EXPECT_EQ(c.Want.Bits(), MacroFindOptions(c.Nr, c.Up).Bits()) << c.Nr;

  struct TReplace {
    int Nr;
    const wchar_t* Value;
    TMacroReplaceAll Want;
  } replaces[] = {
      {0, L"cat\u00A0dog", {false, false, false, false, false, false, L"cat", L"dog"}},
      // An ordinary blank is part of the find text: the replacement is empty.
      {0, L"cat dog", {false, false, false, false, false, false, L"cat dog", L""}},
      {0, L"a\u00A0b\u00A0c", {false, false, false, false, false, false, L"a", L"b\u00A0c"}},
      {0, L"\u00A0x", {false, false, false, false, false, false, L"", L"x"}},
      {1, L"", {true, false, false, false, false, false, L"", L""}},
      {1 << 4 | 1 << 8, L"", {false, true, true, false, false, false, L"", L""}},
      {1 << 12 | 1 << 16 | 1 << 20, L"", {false, false, false, true, true, true, L"", L""}},
      // The bits between the named ones mean nothing.
      {2 | 4 | 8 | 1 << 5, L"", {false, false, false, false, false, false, L"", L""}},
  };
  for (const TReplace& c : replaces) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Value)));
    EXPECT_TRUE(c.Want == MacroReplaceAllRequest(c.Nr, c.Value)) << c.Nr;
  }
}

TEST(MacroPlayer, AReplaceAllOfTheWindowLandsInsideTheGroup) {
  auto f = NewMemoOnForm(L"cat cat\r\ndog");
  TQvMemo& m = *f.Memo;
  TMacroHolder file{std::wstring()};
  file.AddItem(cmdInsertChar, 0, L">");
  file.AddItem(cmdReplaceAll, 0, L"cat\u00A0cow");
  file.AddItem(keyCtrlHome, 0, L"");
  file.AddItem(cmdInsertChar, 0, L"<");
  TFakeWindow window;
  // The window's replace all changes the document with an undo step of its own.
  window.OnReplaceAll = [&m] {
    m.SelectAll(false);
    m.SetSelText(L">cow cow\r\ndog");
  };
  TMacroPlayer(m, &window).Play(file);
  EXPECT_EQ(L"<>cow cow|dog", JoinedRows(m));
  m.Undo();
  EXPECT_EQ(L"cat cat|dog", JoinedRows(m));
  EXPECT_FALSE(m.CanUndo());
}

TEST(MacroPlayer, AFailingStepEndsThePlaybackAndWhatRanIsStillOneUndo) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Steps;
    bool WindowThrows;
  } cases[] = {
      {"a bookmark number no editor has", {"0 0 x", "4 0 ", "62 99 ", "0 0 y"}, false},
      {"a window step that fails", {"0 0 x", "4 0 ", "64 0 ", "0 0 y"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"ab");
    TQvMemo& m = *f.Memo;
    TMacroFile file(c.Steps);
    TFakeWindow window;
    if (c.WindowThrows) window.OnGoTo = [] { throw Exception(L"the dialog failed"); };
    EXPECT_THROW(TMacroPlayer(m, &window).Play(file.Holder), Exception);
    EXPECT_EQ(L"x|ab", JoinedRows(m)) << "the step after the failure did not run";
    m.Undo();
    EXPECT_EQ(L"ab", JoinedRows(m));
    EXPECT_FALSE(m.CanUndo());
    m.Redo();
    EXPECT_EQ(L"x|ab", JoinedRows(m));
  }
}

TEST(MacroPlayer, AnEmptyMacroAddsAnEmptyGroupAndChangesNothing) {
  auto f = NewMemoOnForm(L"ab");
  TQvMemo& m = *f.Memo;
  TMacroFile file({"// only a comment", ""});
  const int before = m.GetUndoList()->GetCount();
  EXPECT_TRUE(TMacroPlayer(m, nullptr).Play(file.Holder));
  EXPECT_EQ(L"ab", JoinedRows(m));
  EXPECT_EQ(before + 2, m.GetUndoList()->GetCount());
  m.Undo();
  EXPECT_EQ(L"ab", JoinedRows(m));
}

TEST(MacroPlayer, AReadOnlyDocumentIsNeitherChangedNorMarkedChanged) {
  auto f = NewMemoOnForm(L"ab");
  TQvMemo& m = *f.Memo;
  m.SetReadOnly(true);
  TMacroFile file({"0 0 x", "63 0 ", "70 0 ", "94 0 "});
  TMacroPlayer(m, nullptr).Play(file.Holder);
  EXPECT_EQ(L"ab", JoinedRows(m));
  EXPECT_EQ(0, m.GetUndoList()->GetCount());
  EXPECT_FALSE(m.GetModified());
}

TEST(MacroPlayer, APlaybackNeverRecordsIntoTheStoreItPlays) {
  // A recording editor playing its own store: what plays is not appended, so the playback ends
  // after the steps it started with and the store keeps them unchanged.
  auto f = NewMemoOnForm(L"ab");
  TQvMemo& m = *f.Memo;
  TMacroHolder& own = *m.GetMacroHolder();
  own.Clear();
  own.AddItem(cmdInsertChar, 0, L"x");
  own.AddItem(cmdNewLine, 0, L"");
  m.SetRecordMacro(true);
  TMacroPlayer(m, nullptr).Play(own);
  EXPECT_EQ(L"x|ab", JoinedRows(m));
  EXPECT_EQ((std::vector<std::wstring>{L"0 0 x", L"4 0 "}), own.GetItems());
  EXPECT_TRUE(m.GetRecordMacro()) << "recording goes on after the playback";
}

TEST(MacroPlayer, AnEditorClosedDuringAWindowStepIsNotTouchedAgain) {
  auto f = NewMemoOnForm(L"ab");
  TQvMemo& m = *f.Memo;
  TMacroFile file({"0 0 x", "64 0 ", "0 0 y"});
  TFakeWindow window;
  window.OnGoTo = [&window] { window.Alive = false; };
  TMacroPlayer(m, &window).Play(file.Holder);
  EXPECT_EQ(L"xab", JoinedRows(m)) << "no step after the editor went";
}

TEST(MacroPlayer, ColumnFillRunsInColumnModeAndRestoresTheMode) {
  for (bool before : {false, true}) {
    SCOPED_TRACE(before);
    auto f = NewMemoOnForm(L"ab\r\ncd");
    TQvMemo& m = *f.Memo;
    m.SetColumnMode(before);
    TMacroFile file({"130 0 "});
    bool inColumnMode = false;
    struct TFill : TFakeWindow {
      TQvMemo* M = nullptr;
      bool* Seen = nullptr;
      void ColumnFill() override { *Seen = M->GetColumnMode(); }
    } window;
    window.M = &m;
    window.Seen = &inColumnMode;
    TMacroPlayer(m, &window).Play(file.Holder);
    EXPECT_TRUE(inColumnMode);
    EXPECT_EQ(before, m.GetColumnMode());
  }
}

TEST(MacroPlayer, KeysRecordedThroughTheWindowPlayTheSameElsewhere) {
  auto f = NewMemoOnForm(L"first line\r\nsecond line");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  m.SetDelErase(true);  // Backspace and Delete take a selection, as in a document editor
  m.SetCursor(0, 0, false);
  m.GetMacroHolder()->Clear();
  m.SetRecordMacro(true);
  TFakeKeyboard kb;
  const HWND w = m.GetHandle();
  kb.Type(w, L"ab");
  kb.Press(w, VK_RIGHT, ssShift);
  kb.Press(w, VK_RIGHT, ssShift);
  kb.Press(w, VK_DELETE);                 // the selection goes
  kb.Press(w, VK_LEFT, ssShift);          // "b" selected
  kb.Press(w, 'C', ssCtrl, 3);            // and copied
  kb.Press(w, VK_END);
  kb.Press(w, 'V', ssCtrl, 22);
  kb.Type(w, L"\rx\byz");
  kb.Press(w, VK_HOME, ssShift);          // "yz" selected from its end
  kb.Press(w, VK_BACK, 0, L'\b');         // and deleted
  kb.Type(w, L"q");
  m.SetRecordMacro(false);
  ASSERT_EQ(L"abrst lineb|q|second line", JoinedRows(m));

  m.SetCursor(0, 2, false);
  TMacroPlayer(m, nullptr).Play(*m.GetMacroHolder());
  EXPECT_EQ(L"abrst lineb|q|abcond lineb|q", JoinedRows(m));
  m.Undo();
  EXPECT_EQ(L"abrst lineb|q|second line", JoinedRows(m));
  m.Redo();
  EXPECT_EQ(L"abrst lineb|q|abcond lineb|q", JoinedRows(m));
}

TEST(MacroPlayer, HostileStepsNeitherCrashNorLeaveHalfAChange) {
  // Every byte of a kind with numbers and values at their limits, one step per playback: each
  // playback ends (perhaps with an error) and one undo gives the document back.
  const std::wstring doc = L"alpha beta\r\n  gamma\r\n\r\ndelta";
  auto f = NewMemoOnForm(doc);
  TQvMemo& m = *f.Memo;
  const std::wstring original = JoinedRows(m);
  TQuietBoxes quiet;
  const int numbers[] = {INT_MIN, -1, 0, 3, INT_MAX};
  const std::wstring values[] = {L"", L"\r\n", std::wstring(3000, L'w')};
  Clipboard().SetAsText(L"clip");
  int errors = 0;
  for (int kind = 0; kind < 256; ++kind) {
    for (int nr : numbers) {
      for (const std::wstring& value : values) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " nr " << nr << " value length " << value.size());
        TMacroHolder holder{std::wstring()};
        holder.AddItem(static_cast<TMacroCmd>(kind), nr, value);
        m.SetCursor(3, 1, false);
        TFakeWindow window;
        try {
          TMacroPlayer(m, &window).Play(holder);
        } catch (const Exception&) {
          ++errors;
        }
        m.Undo();
        ASSERT_EQ(original, JoinedRows(m));
        m.SetColumnMode(false);
        m.SetOverwrite(false);
        m.SetSelectionMode(false);
        m.ClearSelection(false);
      }
    }
  }
  // Only the numbered bookmarks refuse numbers outside 0 to 9.
  EXPECT_EQ(3 * 3, errors);
}

}  // namespace

namespace {

TEST(MacroPlayer, KeysThatMoveOrSelectAreRecordedAsTheStepsThatReplayThem) {
  struct TCase {
    const char* Name;
    WORD Vk;
    TShiftState Shift;
    const wchar_t* Step;
  } cases[] = {
      {"Left", VK_LEFT, 0, L"5 -1 "},
      {"Shift+Left", VK_LEFT, ssShift, L"29 0 "},
      {"Shift+Right", VK_RIGHT, ssShift, L"30 0 "},
      {"Shift+Up", VK_UP, ssShift, L"27 0 "},
      {"Shift+Down", VK_DOWN, ssShift, L"28 0 "},
      {"Page Down", VK_NEXT, 0, L"98 0 "},
      {"Shift+Page Up", VK_PRIOR, ssShift, L"33 0 "},
      {"Home", VK_HOME, 0, L"7 0 "},
      {"Shift+End", VK_END, ssShift, L"38 0 "},
      {"Ctrl+End", VK_END, ssCtrl, L"41 0 "},
      {"Ctrl+Shift+Home", VK_HOME, ssCtrl | ssShift, L"35 0 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(L"ab\r\ncd\r\nef");
    TQvMemo& m = *f.Memo;
    m.SetProcessShortcuts(true);
    m.SetCursor(1, 1, false);
    m.GetMacroHolder()->Clear();
    m.SetRecordMacro(true);
    TFakeKeyboard kb;
    kb.Press(m.GetHandle(), c.Vk, c.Shift);
    EXPECT_EQ(std::vector<std::wstring>{c.Step}, m.GetMacroHolder()->GetItems());
  }
}

TEST(MacroPlayer, UndoAndRedoWhileRecordingAddNoSteps) {
  auto f = NewMemoOnForm(L"ab");
  TQvMemo& m = *f.Memo;
  m.SetProcessShortcuts(true);
  m.SetDelErase(true);
  m.GetMacroHolder()->Clear();
  m.SetRecordMacro(true);
  TFakeKeyboard kb;
  const HWND w = m.GetHandle();
  kb.Press(w, VK_END, ssShift | ssCtrl);
  kb.Press(w, VK_DELETE);
  kb.Press(w, 'Z', ssCtrl, 26);
  kb.Press(w, 'Y', ssCtrl, 25);
  EXPECT_EQ(L"", JoinedRows(m));
  EXPECT_EQ((std::vector<std::wstring>{L"36 0 ", L"39 0 "}), m.GetMacroHolder()->GetItems());
}

}  // namespace
