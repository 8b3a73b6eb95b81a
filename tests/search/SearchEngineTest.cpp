// The search engine of a main window: escapes, text forms and the hex rule; find next and
// previous over options, directions and wrap answers; replacing the current match; the requests
// for the worker.
#include "search/SearchEngine.h"

#include <gtest/gtest.h>

#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/QvMemoTestPeer.h"

using memotest::NewMemo;

namespace {

TEST(SearchEngineText, ProcessEscapes) {
  struct Case {
    const wchar_t* In;
    bool Replacement;
    std::wstring Out;
  } cases[] = {
      {L"a\\tb", false, L"a\tb"},
      {L"\\a\\e\\f", false, L"\a\x1B\f"},
      {L"\\r\\n", false, L"\r\n"},
      {L"\\n", false, L"\r\n"},
      {L"\\n\\n", false, L"\r\n\r\n"},  // two breaks asked, two given
      {L"\\r\\n\\n", false, L"\r\n\r\n"},
      {L"\\n\\r\\n", false, L"\r\n\r\n"},
      {L"\\r", false, L"\r\n"},
      {L"\\x41", false, L"A"},
      {L"\\x41\\x42", false, L"AB"},
      {L"\\xq", false, L"\\xq"},     // no hex digit: stays
      {L"\\x", false, L"\\x"},
      {L"\\\\n", false, L"\\\\n"},   // an escaped backslash and a letter
      {L"\\d+", false, L"\\d+"},     // the pattern engine's own escapes stay
      {L"a\\x2ez", false, L"a\\.z"},  // a resolved metacharacter stays literal
      {L"\\x5cn", false, L"\\\\n"},   // a resolved backslash, then the letter
      {L"\\x28", false, L"\\("},
      {L"\\x0", false, L"\\x{0}"},
      {L"\\x1F600", false, std::wstring(L"\xD83D\xDE00")},
      {L"\\x110000", false, L"\\x110000"},  // beyond Unicode: left as written
      {L"\\x999999999999999999", false, L"\\x999999999999999999"},
      {L"end\\", false, L"end\\"},
      {L"\\x24\\x2e", true, L"\\$."},  // a replacement keeps only "$" and "\" escaped
      {L"\\x5c", true, L"\\\\"},
      {L"$1\\t", true, L"$1\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << std::string(c.In, c.In + wcslen(c.In)));
    std::wstring s = c.In;
    TSearchEngine::ProcessEscapes(s, c.Replacement);
    EXPECT_EQ(c.Out, s);
  }
}

TEST(SearchEngineText, Forms) {
  struct Case {
    std::wstring Box, Engine, Escape;
  } cases[] = {
      {L"a\x1F\xBB" L"b", L"a\tb", L"a\\tb"},
      {L"x\x1F\xA6y", L"x\r\ny", L"x\\r\\ny"},
      {L"plain", L"plain", L"plain"},
      {L"\x1F", L"\x1F", L"\x1F"},  // a lone mark is text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Engine, TSearchEngine::BoxToEngine(c.Box));
    EXPECT_EQ(c.Box, TSearchEngine::EngineToBox(c.Engine));
    EXPECT_EQ(c.Escape, TSearchEngine::BoxToEscape(c.Box));
    EXPECT_EQ(c.Box, TSearchEngine::EscapeToBox(c.Escape));
  }
  // An escaped backslash before "t" is no tab.
  EXPECT_EQ(L"\\\\t", TSearchEngine::EscapeToBox(L"\\\\t"));
}

TEST(SearchEngineText, HexRule) {
  struct Case {
    const wchar_t* Text;
    int Width;
    bool Hex;
    std::wstring Out;
  } cases[] = {
      {L"41 00", 4, true, std::wstring(1, wchar_t(0x4100))},
      {L"410", 4, true, std::wstring(1, wchar_t(0x4100))},
      {L"41 00", 2, true, std::wstring(L"A\0", 2)},
      {L"412", 2, true, L"A "},
      {L"41424", 4, true, std::wstring(1, wchar_t(0x4142))},  // an incomplete group is dropped
      {L"4G", 2, false, L""},
      {L"", 2, false, L""},
      {L"   ", 2, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.Width);
    std::wstring out;
    EXPECT_EQ(c.Hex, TSearchEngine::HexDecode(c.Text, c.Width, out));
    if (c.Hex) {
      EXPECT_EQ(c.Out, out);
    }
  }
}

struct TSel {
  int SX, SY, EX, EY;
  bool operator==(const TSel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TSel& s) {
  return os << "(" << s.SX << "," << s.SY << ")-(" << s.EX << "," << s.EY << ")";
}

// An engine over one editor, with a panel whose boxes and buttons the test sets, and the
// questions and messages recorded.
struct TBench {
  std::unique_ptr<TQvMemo> Memo;
  TSearchEngine Engine;
  TSearchSettings Settings;
  TSearchPanelOptions Panel;
  std::wstring FindBox, ReplaceBox;
  std::vector<std::wstring> Questions, Errors, History;
  bool Answer = true;
  std::vector<TAdvSearchOptions> Requests;
  int ResultsShown = 0;

  explicit TBench(const std::wstring& doc) : Memo(NewMemo(doc)) {
    Engine.FOnCurrentMemo = [this] { return Memo.get(); };
    Engine.FOnReadSettings = [this] { return Settings; };
    Engine.FOnPanelOptions = [this] { return Panel; };
    Engine.FOnPanelTexts = [this](std::wstring& f, std::wstring& r) {
      f = FindBox;
      r = ReplaceBox;
    };
    Engine.FOnAddHistory = [this](bool replace, const std::wstring& t) { History.push_back((replace ? L"R:" : L"F:") + t); };
    Engine.FOnAskContinue = [this](const std::wstring& m) {
      Questions.push_back(m);
      return Answer;
    };
    Engine.FOnError = [this](const std::wstring& e) { Errors.push_back(e); };
    Engine.FOnAdvSearch = [this](const TAdvSearchOptions& o) { Requests.push_back(o); };
    Engine.FOnShowSearchResults = [this] { ++ResultsShown; };
  }
  // A new text typed into the panel.
  void Type(const std::wstring& find, const std::wstring& replace = L"") {
    FindBox = find;
    ReplaceBox = replace;
    Engine.SetFindNew(true);
  }
  TSel Sel() const {
    TSel s{};
    Memo->GetSelection(s.SX, s.SY, s.EX, s.EY);
    return s;
  }
  void Place(TSel s) { TQvMemoTestPeer::SetSelectionFields(*Memo, s.SX, s.SY, s.EX, s.EY); }
};

TEST(SearchEngineFind, OptionsAndDirections) {
  struct Case {
    const char* Name;
    const wchar_t* Doc;
    const wchar_t* Find;
    TSearchPanelOptions Panel;
    bool FromCursor;
    TSel Start;
    bool Up;
    TSel After;
  } cases[] = {
      {"plain from the start", L"xx foo foo", L"foo", {}, false, {9, 0, 9, 0}, false, {3, 0, 6, 0}},
      {"case", L"FOO foo", L"foo", {.bCase = true}, false, {0, 0, 0, 0}, false, {4, 0, 7, 0}},
      {"whole word", L"foobar foo", L"foo", {.bMatchWord = true}, false, {0, 0, 0, 0}, false, {7, 0, 10, 0}},
      {"previous, first search of a new text: from the document end", L"foo x\r\nfoo y", L"foo", {}, false,
       {0, 0, 0, 0}, true, {0, 1, 3, 1}},
      {"from the cursor", L"foo foo foo", L"foo", {}, true, {5, 0, 5, 0}, false, {8, 0, 11, 0}},
      {"pattern", L"a1 b22 c333", L"[bc]\\d+", {.bRegular = true}, false, {0, 0, 0, 0}, false, {3, 0, 6, 0}},
      {"pattern without case", L"x ABC", L"abc", {.bRegular = true}, false, {0, 0, 0, 0}, false, {2, 0, 5, 0}},
      {"pattern with case", L"ABC abc", L"abc", {.bCase = true, .bRegular = true}, false, {0, 0, 0, 0}, false,
       {4, 0, 7, 0}},
      {"pattern: a \\t escape finds a tab", L"a b a\tb", L"a\\tb", {.bRegular = true}, false, {0, 0, 0, 0}, false,
       {4, 0, 7, 0}},
      {"pattern over a line break", L"ab\r\ncd", L"b\\r\\nc", {.bRegular = true}, false, {0, 0, 0, 0}, false,
       {1, 0, 1, 1}},
      {"pattern, previous from the cursor", L"a1 a2 a3", L"a\\d", {.bRegular = true}, true, {6, 0, 6, 0}, true,
       {3, 0, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBench b(c.Doc);
    b.Panel = c.Panel;
    b.Engine.AdvSearchOpt().bFromCursor = c.FromCursor;
    b.Place(c.Start);
    b.Type(c.Find);
    EXPECT_TRUE(b.Engine.FindNext(c.Up, c.Find));
    EXPECT_EQ(c.After, b.Sel());
    EXPECT_FALSE(b.Engine.GetFindNew());
    EXPECT_TRUE(b.Errors.empty());
  }
}

TEST(SearchEngineFind, WrapAnswers) {
  struct Case {
    const char* Name;
    bool Ask;
    bool Answer;
    int Result;
    TSel After;
    bool FindNewAfter;
    size_t Questions;
  } cases[] = {
      {"Yes: found from the document start", true, true, 1, {0, 0, 3, 0}, false, 1},
      {"No: the caret goes back, the text stays new", true, false, 0, {6, 1, 6, 1}, true, 1},
      {"no question: wraps at once", false, false, 1, {0, 0, 3, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBench b(L"foo\r\nbar bar");
    b.Settings.ContinueMessage = c.Ask;
    b.Answer = c.Answer;
    b.Engine.AdvSearchOpt().bFromCursor = true;
    b.Place({6, 1, 6, 1});
    b.Type(L"foo");
    b.Engine.SetAdvSearchOptions();
    b.Engine.SetFindAndReplaceText(L"");
    EXPECT_EQ(c.Result, b.Engine.FindNextInMemo(false, false, true, false));
    EXPECT_EQ(c.After, b.Sel());
    EXPECT_EQ(c.FindNewAfter, b.Engine.GetFindNew());
    EXPECT_EQ(c.Questions, b.Questions.size());
  }
  // No match anywhere and no question: the caret stays where it was.
  TBench b(L"abc\r\ndef");
  b.Settings.ContinueMessage = false;
  b.Engine.AdvSearchOpt().bFromCursor = true;
  b.Place({1, 1, 1, 1});
  b.Type(L"zzz");
  EXPECT_FALSE(b.Engine.FindNext(false, L"zzz"));
  EXPECT_EQ((TSel{1, 1, 1, 1}), b.Sel());
  EXPECT_FALSE(b.Engine.GetFindNew());
}

// A find that goes on from the other end, once the user said yes, moves the caret to another row:
// the row it left is painted again, or its current-line band would stay drawn beside the new one.
TEST(SearchEngineFind, AWrapAroundRepaintsTheRowTheCaretLeft) {
  for (bool up : {false, true}) {
    SCOPED_TRACE(up ? "previous" : "next");
    auto f = memotest::NewMemoOnForm(L"bar\r\nfoo\r\nbar foo\r\nbar", 400, 200);
    TQvMemo& m = *f.Memo;
    TSearchEngine engine;
    TSearchSettings settings;
    settings.ContinueMessage = true;
    // The question's own message loop paints what was waiting before the answer comes.
    engine.FOnAskContinue = [&m](const std::wstring&) {
      UpdateWindow(m.GetHandle());
      return true;
    };
    engine.FOnCurrentMemo = [&m] { return &m; };
    engine.FOnReadSettings = [&settings] { return settings; };
    engine.FOnPanelOptions = [] { return TSearchPanelOptions{}; };
    engine.FOnPanelTexts = [](std::wstring& Find, std::wstring& Replace) {
      Find = L"foo";
      Replace.clear();
    };
    engine.AdvSearchOpt().bFromCursor = true;
    ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
    m.SetCursor(up ? 3 : 0, up ? 3 : 0, true);
    engine.SetFindNew(true);
    // Both matches found one after the other (F3, F3), then once more: round the end.
    ASSERT_TRUE(engine.FindNext(up, L"foo"));
    ASSERT_TRUE(engine.FindNext(up, L"foo"));
    const int row = m.GetCurY();
    ASSERT_EQ(up ? 1 : 2, row);
    UpdateWindow(f.Form->GetHandle());
    ASSERT_TRUE(engine.FindNext(up, L"foo"));
    ASSERT_NE(row, m.GetCurY());
    RECT left{};
    m.CharRect(0, row, left);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(m.GetHandle(), update, FALSE);
    EXPECT_TRUE(RectInRegion(update, &left)) << "row " << row << " not painted again";
    DeleteObject(update);
  }
}

// A match found upward that runs over a soft break is painted on both its rows: the anchor row
// above the caret's is new to the selection.
TEST(SearchEngineFind, AMatchOverASoftBreakFoundUpwardIsPaintedOnBothRows) {
  // Where a line of one long word breaks, measured on the editor itself.
  int cut = 0;
  {
    auto probe = memotest::NewMemoOnForm(L"first\r\n" + std::wstring(100, L'x'), 400, 200);
    probe.Memo->SetWordWrap(true);
    ASSERT_TRUE(probe.Memo->GetWrapped(2));
    cut = probe.Memo->GetLines()->GetLineLength(1);
  }
  ASSERT_GT(cut, 10);
  ASSERT_LT(cut, 90);
  // Two rows: the needle's first 3 letters end the first.
  const std::wstring line = std::wstring(cut - 3, L'x') + L"needle" + std::wstring(7, L'x');
  auto f = memotest::NewMemoOnForm(L"first\r\n" + line + L"\r\nneedle last", 400, 200);
  TQvMemo& m = *f.Memo;
  m.SetWordWrap(true);
  ASSERT_EQ(cut, m.GetLines()->GetLineLength(1));
  ASSERT_EQ(4, m.GetLines()->GetCount());
  TSearchEngine engine;
  TSearchSettings settings;
  engine.FOnCurrentMemo = [&m] { return &m; };
  engine.FOnReadSettings = [&settings] { return settings; };
  engine.FOnPanelOptions = [] { return TSearchPanelOptions{}; };
  engine.FOnPanelTexts = [](std::wstring& Find, std::wstring& Replace) {
    Find = L"needle";
    Replace.clear();
  };
  ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
  engine.SetFindNew(true);
  ASSERT_TRUE(engine.FindNext(true, L"needle"));  // the last row's, from the document end
  ASSERT_EQ(3, m.GetCurY());
  // A first frame may find the gutter grown and ask for one more.
  RECT pending{};
  for (int i = 0; i < 3 && GetUpdateRect(m.GetHandle(), &pending, FALSE); ++i) UpdateWindow(m.GetHandle());
  ASSERT_FALSE(GetUpdateRect(m.GetHandle(), &pending, FALSE)) << "the editor was not painted";
  // F3 once more: no new text, so no repaint of everything.
  ASSERT_TRUE(engine.FindNext(true, L"needle"));
  int sx = 0, sy = 0, ex = 0, ey = 0;
  m.GetSelection(sx, sy, ex, ey);
  EXPECT_EQ(cut - 3, sx);
  EXPECT_EQ(1, sy);
  EXPECT_EQ(3, ex);
  EXPECT_EQ(2, ey);
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(m.GetHandle(), update, FALSE);
  for (const auto& [x, row] : {std::pair{cut - 3, 1}, std::pair{0, 2}}) {
    RECT cell{};
    m.CharRect(x, row, cell);
    // The cell's middle: the rectangles of neighbouring rows share their edge pixels.
    EXPECT_TRUE(PtInRegion(update, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2))
        << "row " << row << " not painted";
  }
  DeleteObject(update);
}

std::wstring Rows(int n, const std::wstring& at, int row) {
  std::wstring s;
  for (int i = 0; i < n; ++i) {
    if (i) s += L"\r\n";
    s += i == row ? at : L"filler row";
  }
  return s;
}

TEST(SearchEngineFind, FarMatchesBothWaysPlainAndPattern) {
  for (bool regex : {false, true}) {
    SCOPED_TRACE(regex ? "pattern" : "plain");
    TBench b(Rows(300, L"the needle", 120));
    b.Panel.bRegular = regex;
    b.Type(regex ? L"ne+dle" : L"needle");
    ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
    EXPECT_EQ((TSel{4, 120, 10, 120}), b.Sel());
    // From far below, backwards, 120 rows and more away.
    b.Memo->SetCursor(3, 280, false);
    ASSERT_TRUE(b.Engine.FindNext(true, b.FindBox));
    EXPECT_EQ((TSel{4, 120, 10, 120}), b.Sel());
  }
}

TEST(SearchEngineFind, PatternBackwardTakesTheMatchBeforeTheSelection) {
  TBench b(L"k1 k2 k3\r\nk4 k5");
  b.Panel.bRegular = true;
  b.Engine.AdvSearchOpt().bFromCursor = true;
  b.Place({3, 1, 3, 1});  // the caret before k5
  b.Type(L"k\\d");
  std::vector<TSel> got;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(b.Engine.FindNext(true, b.FindBox));
    got.push_back(b.Sel());
  }
  const std::vector<TSel> want{{0, 1, 2, 1}, {6, 0, 8, 0}, {3, 0, 5, 0}, {0, 0, 2, 0}, {3, 1, 5, 1}};
  EXPECT_EQ(want, got);
}

TEST(SearchEngineFind, BadPattern) {
  TBench b(L"abc");
  b.Panel.bRegular = true;
  b.Type(L"a(b");
  b.Engine.SetAdvSearchOptions();
  b.Engine.SetFindAndReplaceText(L"");
  EXPECT_EQ(-1, b.Engine.FindNextInMemo(false, false, true, false));
  ASSERT_EQ(1u, b.Errors.size());
  EXPECT_FALSE(b.Errors[0].empty());
  EXPECT_TRUE(b.Engine.GetFindNew());
  EXPECT_TRUE(b.Questions.empty());
}

TEST(SearchEngineFind, EscapesAreResolvedOnce) {
  // "\x5cn" is a backslash and the letter n: every find must look for those two characters.
  TBench b(L"a\\n b\\n");
  b.Panel.bRegular = true;
  b.Type(L"\\x5cn");
  ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
  EXPECT_EQ((TSel{1, 0, 3, 0}), b.Sel());
  ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
  EXPECT_EQ((TSel{5, 0, 7, 0}), b.Sel());
  // The field keeps the resolved text.
  TBench t(L"a\tb");
  t.Panel.bRegular = true;
  t.Type(L"a\\tb");
  ASSERT_TRUE(t.Engine.FindNext(false, t.FindBox));
  EXPECT_EQ(L"a\tb", t.Engine.GetFindText());
}

TEST(SearchEngineFind, AnEmptyMatchIsNotFoundAgain) {
  TBench b(L"ab\r\ncd\r\nef");
  b.Panel.bRegular = true;
  b.Type(L"^");
  std::vector<TSel> got;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
    got.push_back(b.Sel());
  }
  const std::vector<TSel> want{{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 2, 0, 2}};
  EXPECT_EQ(want, got);
}

TEST(SearchEngineFind, SelectedTextBecomesTheFindText) {
  TBench b(L"Foo foo Foo foo");
  b.Type(L"foo");
  ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
  EXPECT_EQ((TSel{0, 0, 3, 0}), b.Sel());
  ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
  EXPECT_EQ(L"Foo", b.Engine.GetFindText());
  EXPECT_EQ((TSel{4, 0, 7, 0}), b.Sel());  // still without case
  // The case button counts at once, without a new text.
  b.Panel.bCase = true;
  ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
  EXPECT_EQ((TSel{12, 0, 15, 0}), b.Sel());
  EXPECT_TRUE(b.Engine.FindOptions().Contains(frCase));
}

TEST(SearchEngineFind, HexTexts) {
  struct Case {
    const wchar_t* Box;
    bool HexView;
    std::wstring FindText;
  } cases[] = {
      {L"41 00", true, std::wstring(1, wchar_t(0x4100))},
      {L"410", true, std::wstring(1, wchar_t(0x4100))},
      {L"41 00", false, L"41 00"},
      {L"4x", true, L"4x"},  // not hex: searched as typed
  };
  for (const Case& c : cases) {
    TBench b(L"text");
    TQvMemoTestPeer::HexView(*b.Memo) = c.HexView;
    b.Engine.SetFindText(c.Box);
    EXPECT_EQ(c.FindText, b.Engine.GetFindText());
    b.FindBox = c.Box;
    b.ReplaceBox = c.Box;
    b.Engine.SetFindAndReplaceText(L"");
    EXPECT_EQ(c.FindText, b.Engine.GetFindText());
    EXPECT_EQ(c.FindText, b.Engine.GetReplaceText());
  }
}

TEST(SearchEngineReplace, FirstPressOnlySelects) {
  TBench b(L"cat cat cat");
  b.Type(L"cat", L"dog");
  ASSERT_TRUE(b.Engine.ReplaceNext(false, b.FindBox));
  EXPECT_EQ(L"cat cat cat", b.Memo->GetLines()->Get(0));
  EXPECT_EQ((TSel{0, 0, 3, 0}), b.Sel());
  ASSERT_TRUE(b.Engine.ReplaceNext(false, b.FindBox));
  EXPECT_EQ(L"dog cat cat", b.Memo->GetLines()->Get(0));
  EXPECT_EQ((TSel{4, 0, 7, 0}), b.Sel());
  EXPECT_FALSE(b.History.empty());
}

TEST(SearchEngineReplace, PatternGroupsAndEscapes) {
  TBench b(L"ann@x bob@y");
  b.Panel.bRegular = true;
  b.Type(L"(\\w+)@(\\w)", L"$2\\t$1");
  ASSERT_TRUE(b.Engine.ReplaceNext(false, b.FindBox));
  ASSERT_TRUE(b.Engine.ReplaceNext(false, b.FindBox));
  EXPECT_EQ(L"x\tann bob@y", b.Memo->GetLines()->Get(0));
  EXPECT_EQ((TSel{6, 0, 11, 0}), b.Sel());
}

TEST(SearchEngineReplace, OnlyTheLastMatchIsReplaced) {
  struct Case {
    const char* Name;
    bool Regex;
    bool ReadOnly;
    TSel Selection;  // after the find
    const wchar_t* Result;
  } cases[] = {
      {"the match itself", false, false, {0, 0, 3, 0}, L"X two"},
      {"another selection: plain", false, false, {4, 0, 7, 0}, L"one two"},
      {"another selection: pattern", true, false, {4, 0, 7, 0}, L"one two"},
      {"the match, pattern", true, false, {0, 0, 3, 0}, L"X two"},
      {"read-only", false, true, {0, 0, 3, 0}, L"one two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBench b(L"one two");
    b.Panel.bRegular = c.Regex;
    b.Type(L"one", L"X");
    ASSERT_TRUE(b.Engine.FindNext(false, b.FindBox));
    b.Memo->SetReadOnly(c.ReadOnly);
    b.Place(c.Selection);
    EXPECT_EQ(0, b.Engine.ReplaceInMemo(true));
    EXPECT_EQ(c.Result, b.Memo->GetLines()->Get(0));
  }
}

TEST(SearchEngineReplace, PreserveCase) {
  TBench b(L"Cat");
  b.Panel.bReplacePreserveCase = true;
  b.Type(L"cat", L"dog");
  ASSERT_TRUE(b.Engine.ReplaceNext(false, b.FindBox));
  b.Settings.ContinueMessage = false;
  b.Engine.ReplaceNext(false, b.FindBox);
  EXPECT_EQ(L"Dog", b.Memo->GetLines()->Get(0));
}

TEST(SearchEngineFind, MacroSteps) {
  auto m = NewMemo(L"foo foo");
  TSearchEngine e;
  e.FOnCurrentMemo = [&] { return m.get(); };
  e.FOnPanelOptions = [] { return TSearchPanelOptions{.bCase = true, .bRegular = true, .bSkipComments = true}; };
  e.FOnPanelTexts = [](std::wstring& f, std::wstring& r) { f = L"fo+"; };
  ASSERT_NE(nullptr, m->GetMacroHolder());
  m->SetRecordMacro(true);
  e.FindNext(false, L"");
  e.FindNext(true, L"");
  const std::vector<std::wstring> want{L"47 105 fo+", L"48 41 fo+"};  // case, pattern, comments; +64 downward
  EXPECT_EQ(want, m->GetMacroHolder()->GetItems());
}

TEST(SearchEngineRequests, FillTheRecordAndStartTheWorker) {
  TBench b(L"x");
  b.Engine.SetFindTextValue(L"f");
  b.Engine.SetReplaceTextValue(L"r");
  b.Engine.FindAll(true, false, true);
  b.Engine.FindInFiles(false, true);
  b.Engine.ReplaceAll(false, L"a\x1F\xBB", L"b\x1F\xA6");
  ASSERT_EQ(3u, b.Requests.size());
  const TAdvSearchOptions &all = b.Requests[0], &files = b.Requests[1], &repl = b.Requests[2];
  EXPECT_TRUE(all.bCurrent && all.bCount && all.bFromCursor && !all.bListItemsFound && !all.bReplace);
  EXPECT_EQ(L"f", all.sFind);
  EXPECT_EQ(L"r", all.sReplace);
  EXPECT_TRUE(files.bFolder && !files.bAllOpen && files.bSubFolders && files.bListItemsFound && !files.bCurrent);
  EXPECT_EQ(L"", files.sReplace);
  EXPECT_TRUE(repl.bReplace && repl.bListItemsReplaced && repl.bCurrent && !repl.bFromCursor);
  EXPECT_EQ(L"a\t", repl.sFind);
  EXPECT_EQ(L"b\r\n", repl.sReplace);
  EXPECT_EQ(2, b.ResultsShown);  // not for a count
  // Without an editor the document requests do nothing.
  TSearchEngine none;
  int started = 0;
  none.FOnAdvSearch = [&](const TAdvSearchOptions&) { ++started; };
  none.FindAll(false, false, false);
  none.ReplaceAll(false, L"a", L"b");
  EXPECT_EQ(0, started);
  EXPECT_EQ(0, none.FindNextInMemo(false, false, true, false));
  EXPECT_FALSE(none.GetFindNew());
}

}  // namespace
