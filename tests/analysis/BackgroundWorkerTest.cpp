// The real background worker on real editors: after edits its stored row states equal what the
// tokenizer computes afresh, a batch read before an edit is dropped, hostile documents neither
// crash nor hang it, a fresh document gets its spelling marks without an edit, the task list is
// handed over as a new list, a worker that ended itself is replaced on the next release, and a
// key let go over another window does not hold the worker back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "JobsTestSupport.h"
#include "TestSupport.h"
#include "analysis/RealWorkerScope.h"
#include "analysis/BackgroundThread.h"
#include "memo/QvMemoTestPeer.h"
#include "memo/syntax/QvSyntax.h"
#include "memo/editor/SpellDictionary.h"
#include "platform/FileUtils.h"
#include "platform/Thread.h"

using memotest::NewMemoOnForm;
using memotest::TMemoOnForm;

namespace {

std::wstring SyntaxFolder() {
  const std::wstring built = testsupport::WinePath(FENWIX_BIN_DIR) + L"\\Syntax\\";
  if (FileExists(built + L"Cpp.syx")) return built;
  return testsupport::WinePath(FENWIX_FIXTURES) + L"\\..\\..\\data\\Syntax\\";
}

// Serves the worker's synchronous and queued calls and sent messages for a moment.
void Serve() {
  if (!TThread::CheckSynchronize(2)) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

bool ServeUntil(const std::function<bool()>& Done, int TimeoutMs = 20000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Serve();
  }
  return true;
}

// An editor on a form with the C syntax (or none) and folding on, as the program has it, holding
// Text as a freshly loaded document, its worker released.
TMemoOnForm Loaded(const std::wstring& Text, bool bSyntax = true) {
  TMemoOnForm f = NewMemoOnForm();
  if (bSyntax) {
    TQvSyntax loader;
    loader.LoadStyleFromFile(f.Memo, SyntaxFolder() + L"Cpp.syx", L"Cpp.syx", 1, L"");
  }
  f.Memo->SetAllowNodes(true);
  f.Memo->GetLines()->SetText(Text);
  f.Memo->LinesChanged(false, true, true);
  f.Memo->SuspendThread(false);
  return f;
}

// The restyling asked for has reached the last row.
bool PassDone(TQvCustomMemo& m) {
  bool cached = false;
  m.GetLineStyle(m.GetLines()->GetCount() - 1, cached);
  return cached && !m.GetWorkerState()->UpdateSyntax;
}

// Rows whose stored state is not the one the tokenizer computes from the top: "" when all agree,
// else the first few of them and their number.
std::string StaleRows(TQvCustomMemo& m) {
  std::string out;
  int stale = 0;
  TStyle fresh;
  m.ClearStyle(fresh, true);
  const int n = m.GetLines()->GetCount();
  for (int r = 0; r < n; ++r) {
    m.GetUpLineStyleFromThread(r, 0, -1, fresh, false, false, false, false);
    bool cached = false;
    TStyle stored = m.GetLineStyle(r, cached);
    TStyle expected = fresh;
    stored.SetValue(0, false);
    expected.SetValue(0, false);
    if (cached && stored == expected) continue;
    if (++stale <= 10) out += std::to_string(r) + (cached ? " " : "(not cached) ");
  }
  if (stale > 10) out += "... " + std::to_string(stale) + " rows";
  return out;
}

std::wstring CSource(int Functions) {
  std::wstring s;
  for (int i = 0; i < Functions; ++i) {
    s += L"/* function " + std::to_wstring(i) + L"\r\n   spans rows */\r\n";
    s += L"int f" + std::to_wstring(i) + L"(void) { return \"x\" [0]; } // end\r\n";
  }
  return s;
}

}  // namespace

// Edit scripts while a pass runs: every stored state ends equal to a fresh computation.
TEST(BackgroundWorker, StoredStatesMatchAFreshScanAfterEdits) {
  TRealWorkerScope scope;
  struct TCase {
    const char* Name;
    std::function<void(TQvMemo&)> Edit;
  } cases[] = {
      {"enter in a comment", [](TQvMemo& m) {
         m.SetCursor(5, 0, true);
         m.InsertText(L"\r\n");
       }},
      {"opening a comment that runs to the end", [](TQvMemo& m) {
         m.SetCursor(0, 2, true);
         m.InsertText(L"/*");
       }},
      {"paste of several rows", [](TQvMemo& m) {
         m.SetCursor(0, 4, true);
         m.InsertText(L"char* s = \"a\r\nb\";\r\n/* x */\r\n");
       }},
      {"undo of an opened comment", [](TQvMemo& m) {
         m.SetCursor(0, 2, true);
         m.InsertText(L"/*");
         m.Undo();
       }},
      {"bulk delete", [](TQvMemo& m) {
         m.SetSelection2(0, 3, 0, 300, false, false);
         m.DeleteSelection(false, true, false, false);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm f = Loaded(CSource(400));
    TQvMemo& m = *f.Memo;
    // Edit while the first pass is under way (or just done), then wait for the pass the edit asks.
    ServeUntil([&] {
      bool cached = false;
      m.GetLineStyle(200, cached);
      return cached || PassDone(m);
    });
    c.Edit(m);
    m.CheckForNodes(0);
    ServeUntil([&] { return StaleRows(m).empty(); });
    EXPECT_EQ(StaleRows(m), "");
  }
}

// With the real worker on a freshly loaded C file, a caret on a word inside a function
// highlights that word in the function's rows only; outside every function nothing is.
TEST(BackgroundWorker, TheCaretsWordIsHighlightedInItsFunction) {
  TRealWorkerScope scope;
  TMemoOnForm f = Loaded(L"int total = 0;\r\n"                // 0
                         L"\r\n"                              // 1
                         L"int add(int a, int b)\r\n"         // 2
                         L"{\r\n"                             // 3
                         L"    int total = a + b;\r\n"        // 4
                         L"    return total;\r\n"             // 5
                         L"}\r\n"                             // 6
                         L"\r\n"                              // 7
                         L"int twice(int total) {\r\n"        // 8
                         L"    return total * 2;\r\n"         // 9
                         L"}\r\n");                           // 10
  TQvMemo& m = *f.Memo;
  const struct {
    const char* Name;
    int X, Y;
    const wchar_t* Word;
    int First, Last;
  } cases[] = {
      {"in the first function", 9, 4, L"total", 2, 6},
      {"the same word in the second one", 12, 9, L"total", 8, 10},
      {"another word there", 5, 9, L"return", 8, 10},
      {"outside every function", 6, 0, L"", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    m.SetCursor(c.X, c.Y, true);
    auto shown = [&] {
      return m.GetHighlightMatchingWord() == c.Word && m.GetHighlightMatchingWordStart() == c.First &&
             m.GetHighlightMatchingWordEnd() == c.Last;
    };
    ServeUntil(shown, 10000);
    EXPECT_EQ(jobstest::Narrow(m.GetHighlightMatchingWord()), jobstest::Narrow(c.Word));
    EXPECT_EQ(m.GetHighlightMatchingWordStart(), c.First);
    EXPECT_EQ(m.GetHighlightMatchingWordEnd(), c.Last);
  }
}

// A shortcut that takes the focus away (Ctrl+F to the find bar) is released over the other
// window; the editor, given the focus back by a click, still answers caret moves.
TEST(BackgroundWorker, AKeyLetGoElsewhereDoesNotHoldTheWorkerBack) {
  TRealWorkerScope scope;
  const struct {
    const char* Name;
    std::vector<WPARAM> Keys;  // pressed in this editor; their releases go elsewhere
  } cases[] = {{"Ctrl+F", {VK_CONTROL, 'F'}}, {"Alt", {VK_MENU}}, {"an arrow held", {VK_DOWN}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm f = Loaded(L"int add(int a, int b)\r\n"      // 0
                           L"{\r\n"                           // 1
                           L"    int total = a + b;\r\n"      // 2
                           L"    return total;\r\n"           // 3
                           L"}\r\n"                           // 4
                           L"int twice(int size) {\r\n"       // 5
                           L"    return size * 2;\r\n"        // 6
                           L"}\r\n");                         // 7
    TQvMemo& m = *f.Memo;
    const HWND h = m.GetHandle();
    auto highlighted = [&m](const wchar_t* Word) { return [&m, Word] { return m.GetHighlightMatchingWord() == Word; }; };
    m.SetCursor(9, 2, true);
    ASSERT_TRUE(ServeUntil(highlighted(L"total"), 10000));
    for (WPARAM k : c.Keys) SendMessageW(h, k == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN, k, 0);
    SendMessageW(h, WM_KILLFOCUS, 0, 0);
    SendMessageW(h, WM_SETFOCUS, 0, 0);
    // The caret goes to the other function's word, as a click puts it.
    m.SetCursor(12, 6, true);
    EXPECT_TRUE(ServeUntil(highlighted(L"size"), 10000)) << "still " << jobstest::Narrow(m.GetHighlightMatchingWord());
  }
}

// The pause between a batch's read and its store: an edit made there drops the batch.
TEST(BackgroundWorker, ABatchReadBeforeAnEditIsDropped) {
  TRealWorkerScope scope;
  std::atomic<int> paused{0};
  std::atomic<bool> go{false};
  TBackgroundThread::Settings().SyntaxPause = [&](int FirstRow, int) {
    if (FirstRow != 0 || paused.exchange(1) != 0) return;
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  TMemoOnForm f = Loaded(CSource(10));
  TQvMemo& m = *f.Memo;
  ASSERT_TRUE(ServeUntil([&] { return paused.load() == 1; }));
  // Row 1 ends inside a comment; the edit closes it early, so row 2 reads as code.
  m.GetLines()->SetLineString(0, L"/* function 0 */");
  m.CheckForNodes(0);
  go = true;
  ServeUntil([&] { return StaleRows(m).empty(); });
  TBackgroundThread::Settings().SyntaxPause = nullptr;
  EXPECT_EQ(StaleRows(m), "");
}

TEST(BackgroundWorker, HostileDocumentsNeitherCrashNorHang) {
  TRealWorkerScope scope;
  std::wstring binary;
  for (int i = 0; i < 20000; ++i) binary += static_cast<wchar_t>((i * 7919) % 0x2FF + 1);
  const struct {
    const char* Name;
    std::wstring Text;
  } cases[] = {
      {"binary bytes", binary},
      {"a row of one million characters", std::wstring(1000000, L'a') + L" /* x"},
      {"an unclosed comment over many rows", L"/*\r\n" + std::wstring(50000, L'\n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm f = Loaded(c.Text);
    EXPECT_TRUE(ServeUntil([&] { return PassDone(*f.Memo); }, 60000));
    // Closing in the middle of a pass it was asked for returns.
    f.Memo->CheckForNodes(0);
    f.Form.reset();
  }
}

// A fresh document is spelled without an edit: in C only comments and strings, plain text whole.
TEST(BackgroundWorker, FreshDocumentsGetSpellingMarks) {
  TRealWorkerScope scope;
  TSpellDictionary dict;
  dict.SetLibraryPath(testsupport::WinePath(FENWIX_BIN_DIR) + L"\\" + TBEHunspell::DefaultLibraryName());
  ASSERT_TRUE(dict.Open(testsupport::WinePath(FENWIX_DICT_DIR) + L"\\", L"en_US"));
  const struct {
    const char* Name;
    bool Syntax;
    std::wstring Text;
    std::vector<std::pair<int, int>> Marks;  // (column from 1, length) on row 0
  } cases[] = {
      {"C", true, L"int qwzx = 1; /* a wrnog word */ char* s = \"blorf\";", {{20, 5}, {45, 5}}},
      {"plain text", false, L"qwzx is a wrnog word", {{1, 4}, {11, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoOnForm f = NewMemoOnForm();
    f.Memo->SetOnAllowSpellCheck([&](TObject*, bool& allow) { allow = dict.GetLoaded(); });
    f.Memo->SetOnSpellCheck([&](TObject*, const std::wstring& w, TStringList*, bool& bad) { bad = dict.IsMisspelt(w); });
    if (c.Syntax) TQvSyntax().LoadStyleFromFile(f.Memo, SyntaxFolder() + L"Cpp.syx", L"Cpp.syx", 1, L"");
    f.Memo->GetLines()->SetText(c.Text);
    f.Memo->LinesChanged(false, true, true);
    f.Memo->SuspendThread(false);
    std::vector<std::pair<int, int>> got;
    ServeUntil([&] {
      std::vector<TSpellRec> list;
      f.Memo->GetLines()->GetSpellList(0, list);
      got.clear();
      for (const TSpellRec& r : list) got.emplace_back(r.nx, r.nl);
      return !got.empty();
    });
    EXPECT_EQ(got, c.Marks);
  }
}

TEST(BackgroundWorker, TaskListIsHandedOverAsANewList) {
  TRealWorkerScope scope;
  TMemoOnForm f = Loaded(L"int a; // TODO first task\r\n"
                         L"/* NOTE and TODO: the note wins */\r\n"
                         L"char* s = \"TODO not in a comment\";\r\n"
                         L"// TODO");
  TQvMemo& m = *f.Memo;
  ASSERT_TRUE(ServeUntil([&] { return m.GetTodoList().GetCount() > 0; }));
  std::vector<std::wstring> texts;
  for (int i = 0; i < m.GetTodoList().GetCount(); ++i) texts.push_back(m.GetTodoList().Get(i));
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"1. TODO first task", L"2. NOTE and TODO: the note wins */"}));
}

TEST(BackgroundWorker, TodoTextFollowsTheMarkerAndTheComment) {
  const struct {
    const wchar_t* Row;
    bool InComment, InLineComment;
    const wchar_t* Expected;
  } cases[] = {
      {L"// TODO fix", false, true, L"5. TODO fix"},
      {L"/* TODO fix */ x", false, true, L"5. TODO fix "},
      {L"/* TODO fix */ x", true, false, L"5. TODO fix */ x"},
      {L"x TODO fix", false, false, L""},
      {L"// TODO", false, true, L""},
      {L"// TODO.", false, true, L"5. TODO."},
      {L"// TODO NOTE x", false, true, L"5. NOTE x"},
  };
  for (const auto& c : cases) {
    TTodoKind kind;
    EXPECT_EQ(TodoText(4, c.Row, c.InComment, c.InLineComment, L"*/", L"", kind), c.Expected)
        << std::string(c.Row, c.Row + wcslen(c.Row));
  }
}

// A halt that comes after the tick's own halt test, when the code-explorer job is due, ends
// the worker; the next release makes a new one.
TEST(BackgroundWorker, AWorkerThatEndedIsReplacedOnRelease) {
  TRealWorkerScope scope;
  std::shared_ptr<TMemoWorkerLink> link;
  TBackgroundThread::Settings().BeforeJob = [&](TJobKind Kind) {
    if (Kind == TJobKind::CodeExplorer && link) link->SetHalted(true);
  };
  TMemoOnForm f = Loaded(L"int a;");
  TQvMemo& m = *f.Memo;
  IMemoWorker* first = m.GetBkThread();
  ASSERT_NE(first, nullptr);
  link = TQvMemoTestPeer::Link(m);
  ASSERT_TRUE(ServeUntil([&] { return PassDone(m); }));
  m.GetWorkerState()->Counters[wcCode] = 1000;
  ASSERT_TRUE(ServeUntil([&] { return first->GetFinished(); }));
  TBackgroundThread::Settings().BeforeJob = nullptr;
  m.SuspendThread(false);
  ASSERT_NE(m.GetBkThread(), nullptr);
  EXPECT_FALSE(m.GetBkThread()->GetFinished());
  // The new worker works: it restyles after a request.
  m.CheckForNodes(0);
  EXPECT_TRUE(ServeUntil([&] { return PassDone(m); }));
}

// The tag job: once the caret rests in a page's tag, the pair is found and stored on the GUI
// thread, and the request is answered.
TEST(BackgroundWorker, TheTagPairAtTheCaretIsFoundWhenTheCaretRests) {
  TRealWorkerScope scope;
  TMemoOnForm f = NewMemoOnForm();
  TQvSyntax loader;
  loader.LoadStyleFromFile(f.Memo, SyntaxFolder() + L"html.syx", L"html.syx", 1, L"");
  f.Memo->GetLines()->SetText(L"<div>\r\n  <b>x</b>\r\n</div>");
  f.Memo->LinesChanged(false, true, true);
  f.Memo->SuspendThread(false);
  TQvMemo& m = *f.Memo;
  ASSERT_TRUE(m.GetIsHtml());
  ASSERT_TRUE(ServeUntil([&] { return PassDone(m); }));
  m.SetCursor(2, 0, true);
  ASSERT_TRUE(m.GetUpdateCheckTagsToHighlight());
  EXPECT_TRUE(ServeUntil([&] { return m.GetTagPosData().EndY == 2; })) << "no tag pair";
  EXPECT_EQ(1, m.GetTagPosData().EndX);
  EXPECT_FALSE(m.GetUpdateCheckTagsToHighlight());
}
