// The editor's pattern events: its row scans hand the syntax's pattern blocks to the host on the
// thread they run on (the background thread's scans to the thread twins), the host's answers
// are the ones used, an editor without hooks reads its rows as before, editors' threads matching
// at once through one window's hooks each read their own rows, and the incremental search tells
// the host what it searches.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "memo/editor/QvMemoFindBar.h"
#include "memo/QvMemoTestPeer.h"
#include "search/MemoRegExHooks.h"
#include "search/PatternBlockStyles.h"
#include "search/SearchEngine.h"

using memotest::NewMemo;

namespace {

std::unique_ptr<TQvMemo> PatternMemo(const std::wstring& Text) {
  auto m = NewMemo(Text);
  m->SetSyntaxStyles(PatternStyles());
  m->SetSyntaxStylesThread(std::shared_ptr<TQvCustomMemoStyles>(PatternStyles()));
  m->SetHaltBkThread(false);  // a halted worker's scan gives up at once
  return m;
}

// The open block at the end of every row as the GUI thread's scan leaves it.
std::vector<int> GuiBlocks(TQvCustomMemo& m) {
  std::vector<int> ids;
  TStyle s;
  m.ClearStyle(s, true);
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    m.GetUpLineStyleFromThread(r, 0, -1, s, false, false, false, false);
    ids.push_back(s.Block.Id);
  }
  return ids;
}

// The same as the background thread's scan leaves it (call it on that thread).
std::vector<int> WorkerBlocks(TQvCustomMemo& m) {
  std::vector<int> ids;
  TStyle s;
  m.ClearStyle(s, true);
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    m.GetUpLineStyleFromThread(r, 0, -1, s, false, false, true, false);
    ids.push_back(s.Block.Id);
  }
  return ids;
}

const wchar_t kRows[] = L"a ${b} c\r\nx ${open\r\nstill in\r\nend } y\r\nno ${ here } ${\r\n}\r\nplain";
const std::vector<int> kBlocks = {-1, 1, 1, -1, 1, -1, -1};

// Hooks that count their calls (and the threads they came on) and pass them to the window's.
struct TCountingHooks {
  std::shared_ptr<TMemoRegExHooks> Real = std::make_shared<TMemoRegExHooks>();
  std::atomic<int> Subjects{0}, Matches{0}, ThreadSubjects{0}, ThreadMatches{0}, OffThread{0};
  std::thread::id Expected;  // the thread the twins must come on

  void Connect(TQvCustomMemo& m) {
    m.SetOnRegExSubject([this](const std::wstring& b, int n) {
      ++Subjects;
      Real->OnMemoRegExSubject(b, n);
    });
    m.SetOnRegExMatch([this](const std::wstring& p, int i, std::wstring& t, int& pos) {
      ++Matches;
      Real->OnMemoRegExMatch(p, i, t, pos);
    });
    m.SetOnRegExSubjectThread([this](const std::wstring& b, int n) {
      ++ThreadSubjects;
      if (std::this_thread::get_id() != Expected) ++OffThread;
      Real->OnMemoThreadRegExSubject(b, n);
    });
    m.SetOnRegExMatchThread([this](const std::wstring& p, int i, std::wstring& t, int& pos) {
      ++ThreadMatches;
      if (std::this_thread::get_id() != Expected) ++OffThread;
      Real->OnMemoThreadRegExMatch(p, i, t, pos);
    });
  }
};

TEST(MemoRegExEvents, AnEditorWithoutHooksReadsItsPatternBlocksItself) {
  auto m = PatternMemo(kRows);
  EXPECT_EQ(nullptr, m->GetRegExHooks(false));
  EXPECT_EQ(nullptr, m->GetRegExHooks(true));
  EXPECT_EQ(kBlocks, GuiBlocks(*m));
  // A match-next hook alone (or a subject without a match) makes no host.
  m->SetOnRegExMatchNext([](std::wstring&, int&) {});
  m->SetOnRegExSubjectThread([](const std::wstring&, int) {});
  EXPECT_EQ(nullptr, m->GetRegExHooks(false));
  EXPECT_EQ(nullptr, m->GetRegExHooks(true));
  EXPECT_EQ(kBlocks, GuiBlocks(*m));
}

TEST(MemoRegExEvents, TheGuiScanAsksTheHostOncePerRowForItsSubject) {
  auto m = PatternMemo(kRows);
  TCountingHooks hooks;
  hooks.Connect(*m);
  EXPECT_EQ(kBlocks, GuiBlocks(*m));
  // A row goes over once however many patterns are tried on it.
  EXPECT_GT(hooks.Subjects.load(), 0);
  EXPECT_LE(hooks.Subjects.load(), static_cast<int>(kBlocks.size()));
  EXPECT_LT(hooks.Subjects.load(), hooks.Matches.load());
  EXPECT_EQ(0, hooks.ThreadSubjects.load() + hooks.ThreadMatches.load());
  // GetUpStyle, the path painting takes, stores the same.
  auto fresh = PatternMemo(kRows);
  hooks.Connect(*fresh);
  for (int r = 0; r < static_cast<int>(kBlocks.size()); ++r) {
    TStyle s;
    fresh->GetUpStyle(r, false, s);
    EXPECT_EQ(kBlocks[static_cast<size_t>(r)], s.Block.Id) << r;
  }
}

// What the host answers is what the scan goes by, also when it answers nothing or fails.
TEST(MemoRegExEvents, TheHostsAnswersAreTheOnesUsed) {
  const struct {
    const char* Name;
    std::function<void(const std::wstring&, int, std::wstring&, int&)> Match;
    std::vector<int> Blocks;
  } cases[] = {
      {"never a match", [](const std::wstring&, int, std::wstring& t, int& pos) { t.clear(), pos = -1; },
       {-1, -1, -1, -1, -1, -1, -1}},
      {"a host that throws", [](const std::wstring&, int, std::wstring&, int&) { throw std::runtime_error("x"); },
       {-1, -1, -1, -1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = PatternMemo(kRows);
    m->SetOnRegExSubject([](const std::wstring&, int) {});
    m->SetOnRegExMatch(c.Match);
    EXPECT_EQ(c.Blocks, GuiBlocks(*m));
  }
}

TEST(MemoRegExEvents, TheWorkersScanCallsTheThreadTwinsOnItsOwnThread) {
  auto m = PatternMemo(kRows);
  TCountingHooks hooks;
  hooks.Connect(*m);
  std::vector<int> got;
  std::thread worker([&] {
    hooks.Expected = std::this_thread::get_id();
    got = WorkerBlocks(*m);
  });
  worker.join();
  EXPECT_EQ(kBlocks, got);
  EXPECT_GT(hooks.ThreadSubjects.load(), 0);
  EXPECT_LE(hooks.ThreadSubjects.load(), static_cast<int>(kBlocks.size()));
  EXPECT_LT(hooks.ThreadSubjects.load(), hooks.ThreadMatches.load());
  EXPECT_EQ(0, hooks.OffThread.load());
  EXPECT_EQ(0, hooks.Subjects.load() + hooks.Matches.load());
  // The worker's scan run by the GUI thread (in a synchronous call) is the GUI thread's.
  hooks.Subjects = hooks.Matches = hooks.ThreadSubjects = hooks.ThreadMatches = 0;
  TStyle s;
  m->ClearStyle(s, true);
  for (int r = 0; r < m->GetLines()->GetCount(); ++r) m->GetUpLineStyleFromThread(r, 0, -1, s, false, false, false, true);
  EXPECT_GT(hooks.Matches.load(), 0);
  EXPECT_EQ(0, hooks.ThreadSubjects.load() + hooks.ThreadMatches.load());
}

// The window connects one hooks object to all its editors: the line store's row search and
// both threads' hooks, which keep the object alive after the window's engine has gone.
TEST(MemoRegExEvents, TheWindowsHooksServeEveryEditorAndOutliveTheEngine) {
  auto m = PatternMemo(kRows);
  std::wstring text;
  EXPECT_EQ(-1, m->GetLines()->WRegexPosAt(0, L"B", 1, text));  // no row search yet
  auto engine = std::make_unique<TSearchEngine>();
  ConnectMemoRegExHooks(*m, engine->SharedMemoRegExHooks());
  for (bool side : {false, true}) {
    ASSERT_NE(nullptr, m->GetRegExHooks(side));
    EXPECT_TRUE(m->GetRegExHooks(side)->MatchNext);
  }
  EXPECT_EQ(5, m->GetLines()->WRegexPosAt(0, L"B", 1, text));  // "a ${b} c", without case
  EXPECT_EQ(L"b", text);
  engine->AdvSearchOpt().bCase = true;
  EXPECT_EQ(-1, m->GetLines()->WRegexPosAt(0, L"B", 1, text));
  engine.reset();
  EXPECT_EQ(5, m->GetLines()->WRegexPosAt(0, L"B", 1, text));
  std::vector<int> got;
  std::thread worker([&] { got = WorkerBlocks(*m); });
  worker.join();
  EXPECT_EQ(kBlocks, got);
  EXPECT_EQ(kBlocks, GuiBlocks(*m));
  // The match-next hook walks on from the editor's last match on this thread.
  const TQvCustomMemo::TRegExHooks& h = *m->GetRegExHooks(false);
  h.Subject(L"ab ab ab", 8);
  int pos = 0;
  h.Match(L"ab", 2, text, pos);
  EXPECT_EQ(4, pos);
  h.MatchNext(text, pos);
  EXPECT_EQ(7, pos);
  h.MatchNext(text, pos);
  EXPECT_EQ(-1, pos);
}

// Editor t's rows open and close the block at rows of its own, so a row read with another
// editor's subject shows in its blocks.
std::wstring EditorRows(int t) {
  std::wstring s;
  for (int k = 0; k < 40; ++k) {
    const int kind = (k * (t + 1) + t) % 5;
    s += kind == 0 ? L"a ${" + std::wstring(static_cast<size_t>(t + 1), L'q') : kind == 2 ? L"zz } r" : L"plain row";
    if (k + 1 < 40) s += L"\r\n";
  }
  return s;
}

TEST(MemoRegExEvents, FourEditorsThreadsMatchingAtOnceEachGetTheirOwnResults) {
  constexpr int kEditors = 4;
  TSearchEngine engine;
  std::vector<std::unique_ptr<TQvMemo>> editors;
  std::vector<std::vector<int>> expected;
  for (int t = 0; t < kEditors; ++t) {
    editors.push_back(PatternMemo(EditorRows(t)));
    expected.push_back(GuiBlocks(*editors.back()));  // by the editor itself, no hooks
    ConnectMemoRegExHooks(*editors.back(), engine.SharedMemoRegExHooks());
    // A step aside between handing the row over and matching on it lets the other threads
    // hand over theirs.
    auto subject = editors.back()->GetOnRegExSubjectThread();
    editors.back()->SetOnRegExSubjectThread([subject](const std::wstring& b, int n) {
      subject(b, n);
      std::this_thread::yield();
    });
  }
  for (int a = 0; a < kEditors; ++a)
    for (int b = a + 1; b < kEditors; ++b) ASSERT_NE(expected[static_cast<size_t>(a)], expected[static_cast<size_t>(b)]);
  std::atomic<int> ready{0}, wrong{0}, rounds{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kEditors; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < kEditors) std::this_thread::yield();
      for (int round = 0; round < 60; ++round) {
        if (WorkerBlocks(*editors[static_cast<size_t>(t)]) != expected[static_cast<size_t>(t)]) ++wrong;
        ++rounds;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(kEditors * 60, rounds.load());
  EXPECT_EQ(0, wrong.load());
}

class TBar : public IMemoFindBar {
 public:
  std::wstring Text;
  std::wstring GetFindText() const override { return Text; }
  bool GetWholeWord() const override { return false; }
  bool GetMatchCase() const override { return false; }
  bool GetSkipTags() const override { return false; }
  bool GetStartFromCursor() const override { return false; }
  void SetEditColor(TColor) override {}
};

TEST(MemoRegExEvents, TheIncrementalSearchTellsWhatItSearchesAndWhenItEnds) {
  auto m = NewMemo(L"abc abd");
  std::vector<std::wstring> log;
  m->SetOnIncrementalChange([&](TObject* Sender, const std::wstring& Text, bool Active) {
    EXPECT_EQ(m.get(), Sender);
    log.push_back((Active ? L"+" : L"-") + Text);
  });
  TBar bar;
  m->SetFindForm(&bar);
  bool found = false;
  for (const wchar_t* typed : {L"a", L"abd", L"zz", L""}) {
    bar.Text = typed;
    m->IncrementSearch(nullptr, found);
  }
  m->IncrementSearchNext(nullptr, true, found);  // the text did not change
  m->IncrementSearchClosed(nullptr);
  EXPECT_EQ((std::vector<std::wstring>{L"+a", L"+abd", L"+zz", L"+", L"-"}), log);
  // Without a handler nothing is raised and nothing fails.
  m->SetOnIncrementalChange(nullptr);
  bar.Text = L"ab";
  m->IncrementSearch(nullptr, found);
  EXPECT_TRUE(found);
  m->IncrementSearchClosed(nullptr);
  EXPECT_EQ(5u, log.size());
}

}  // namespace
