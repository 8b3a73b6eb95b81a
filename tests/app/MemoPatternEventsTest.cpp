// The editors' pattern events as the program serves them: the main window connects its hooks to
// every document editor, the real background workers of four editors match through one window's
// hooks at once and each stores the states of its own rows, and the quick find bar's text shows
// in the status bar until the bar closes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedDocuments.h"
#include "analysis/RealWorkerScope.h"
#include "analysis/BackgroundThread.h"
#include "app/QFindForm.h"
#include "memo/QvMemoTestPeer.h"
#include "platform/ActnList.h"
#include "platform/StdCtrls.h"
#include "platform/Thread.h"
#include "search/MemoRegExHooks.h"
#include "search/PatternBlockStyles.h"
#include "search/SearchEngine.h"

namespace {

// Serves the workers' synchronous and queued calls until Done, within generous limits.
bool ServeUntil(const std::function<bool()>& Done, int TimeoutMs = 60000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (!TThread::CheckSynchronize(2)) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
  return true;
}

// Editor t's rows open and close the block at rows of its own, so that a row matched on another
// editor's subject shows in the states stored.
std::wstring EditorRows(int t) {
  std::wstring s;
  for (int k = 0; k < 400; ++k) {
    const int kind = (k * (t + 1) + t) % 5;
    s += kind == 0 ? L"a ${" + std::wstring(static_cast<size_t>(t + 1), L'q') : kind == 2 ? L"zz } r" : L"plain row";
    s += L"\r\n";
  }
  return s;
}

// The open block at the end of every row as the worker stored it (-9: not stored yet).
std::vector<int> StoredBlocks(TQvCustomMemo& m) {
  std::vector<int> ids;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    bool cached = false;
    const TStyle s = m.GetLineStyle(r, cached);
    ids.push_back(cached ? s.Block.Id : -9);
  }
  return ids;
}

// The same as the editor reads its rows by itself on the GUI thread.
std::vector<int> OwnBlocks(TQvCustomMemo& m) {
  std::vector<int> ids;
  TStyle s;
  m.ClearStyle(s, true);
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    m.GetUpLineStyleFromThread(r, 0, -1, s, false, false, false, false);
    ids.push_back(s.Block.Id);
  }
  return ids;
}

TEST(MemoPatternWorkers, FourEditorsWorkersMatchingAtOnceEachStoreTheirOwnRows) {
  constexpr int kEditors = 4;
  TRealWorkerScope scope;
  TSearchEngine engine;  // the window's hooks
  std::vector<memotest::TMemoOnForm> editors;
  std::vector<std::vector<int>> expected;
  for (int t = 0; t < kEditors; ++t) {
    editors.push_back(memotest::NewMemoOnForm());
    TQvMemo& m = *editors.back().Memo;
    m.SetSyntaxStyles(PatternStyles());
    m.SetSyntaxStylesThread(PatternStyles());
    m.GetLines()->SetText(EditorRows(t));
    expected.push_back(OwnBlocks(m));  // no hooks yet: the editor's own reading
  }
  for (int a = 0; a < kEditors; ++a)
    for (int b = a + 1; b < kEditors; ++b) ASSERT_NE(expected[static_cast<size_t>(a)], expected[static_cast<size_t>(b)]);
  for (memotest::TMemoOnForm& f : editors) {
    ConnectMemoRegExHooks(*f.Memo, engine.SharedMemoRegExHooks());
    f.Memo->LinesChanged(false, true, true);
    f.Memo->SuspendThread(false);
  }
  const bool done = ServeUntil([&] {
    for (int t = 0; t < kEditors; ++t) {
      TQvMemo& m = *editors[static_cast<size_t>(t)].Memo;
      if (m.GetWorkerState()->UpdateSyntax || StoredBlocks(m) != expected[static_cast<size_t>(t)]) return false;
    }
    return true;
  });
  for (int t = 0; t < kEditors; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(expected[static_cast<size_t>(t)], StoredBlocks(*editors[static_cast<size_t>(t)].Memo));
  }
  EXPECT_TRUE(done);
  // Every worker matched through the window's hooks, each with objects of its own.
  EXPECT_GE(engine.MemoRegExHooks().ThreadCount(), static_cast<size_t>(kEditors));
}

class MemoPatternWindow : public ScriptedDocuments {
 protected:
  TAction& Action(const wchar_t* Name) {
    auto* a = dynamic_cast<TAction*>(Form->FindComponent(Name));
    EXPECT_NE(nullptr, a) << testing::PrintToString(std::wstring(Name));
    return *a;
  }
};

TEST_F(MemoPatternWindow, EveryDocumentEditorIsConnectedToTheWindowsHooks) {
  TQvMemo* memo = Open(L"a.txt", "xx abc ABC");
  ASSERT_NE(memo, nullptr);
  for (bool side : {false, true}) {
    ASSERT_NE(nullptr, memo->GetRegExHooks(side)) << side;
    EXPECT_TRUE(memo->GetRegExHooks(side)->MatchNext);
  }
  // The row search follows the window's request: without case, then with it.
  std::wstring text;
  Form->GetSearchEngine().AdvSearchOpt().bCase = false;
  EXPECT_EQ(4, memo->GetLines()->WRegexPosAt(0, L"ABC", 1, text));
  EXPECT_EQ(L"abc", text);
  Form->GetSearchEngine().AdvSearchOpt().bCase = true;
  EXPECT_EQ(8, memo->GetLines()->WRegexPosAt(0, L"ABC", 1, text));
  // The worker's twins are the window's objects too: the subject of one call is the next one's.
  const TQvCustomMemo::TRegExHooks& worker = *memo->GetRegExHooks(true);
  int pos = 0;
  worker.Subject(L"q ab ab", 7);
  worker.Match(L"ab", 1, text, pos);
  EXPECT_EQ(3, pos);
  worker.MatchNext(text, pos);
  EXPECT_EQ(6, pos);
}

TEST_F(MemoPatternWindow, TheQuickFindTextShowsInTheStatusBarUntilTheBarCloses) {
  TQvMemo* memo = Open(L"a.txt", "one two three");
  ASSERT_NE(memo, nullptr);
  TStatusBar* bar = Form->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->GetSimplePanel());
  Action(L"QuickFindAction").Update();
  ASSERT_TRUE(Action(L"QuickFindAction").Execute());
  auto* find = dynamic_cast<TQFindForm*>(memo->FindComponent(L"QFindForm"));
  ASSERT_NE(find, nullptr);
  for (const wchar_t* typed : {L"t", L"tw", L"two"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(typed)));
    find->txtFind->SetText(typed);
    bool found = false;
    memo->IncrementSearch(find, found);  // what the bar's edit asks as the text changes
    EXPECT_TRUE(found);
    EXPECT_TRUE(bar->GetSimplePanel());
    EXPECT_EQ(std::wstring(L"Incremental search: ") + typed, bar->GetSimpleText());
  }
  ASSERT_TRUE(find->CloseEvent);
  find->CloseEvent(find);
  EXPECT_FALSE(bar->GetSimplePanel());
  EXPECT_EQ(L"", bar->GetSimpleText());
  EXPECT_EQ(L"two", memo->GetSelText());
}

// The bar goes with its tab: closing the tab, or leaving it for another, takes its text off the
// status bar.
TEST_F(MemoPatternWindow, TheQuickFindTextLeavesTheStatusBarWithItsTab) {
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "tab closed" : "other tab chosen");
    TQvMemo* other = Open(L"b.txt", "four five");
    TQvMemo* memo = Open(L"a.txt", "one two three");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(memo, nullptr);
    TStatusBar* bar = Form->GetStatusBar();
    Action(L"QuickFindAction").Update();
    ASSERT_TRUE(Action(L"QuickFindAction").Execute());
    auto* find = dynamic_cast<TQFindForm*>(memo->FindComponent(L"QFindForm"));
    ASSERT_NE(find, nullptr);
    find->txtFind->SetText(L"two");
    bool found = false;
    memo->IncrementSearch(find, found);
    ASSERT_TRUE(bar->GetSimplePanel());
    if (close) {
      memo->SetModified(false);
      Action(L"CloseAction").Update();
      ASSERT_TRUE(Action(L"CloseAction").Execute());
    } else {
      ASSERT_TRUE(Tabs().SetActivePage(dynamic_cast<TElTabSheet*>(other->GetParent())));
    }
    EXPECT_FALSE(bar->GetSimplePanel());
    EXPECT_EQ(L"", bar->GetSimpleText());
    Form->CloseAllDocuments(false);
  }
}

}  // namespace
