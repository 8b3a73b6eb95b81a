// The regular-expression hooks the editors call: a stretch of a row, the subject / match /
// match-next sequence, bad patterns, and threads matching at once.
#include "search/MemoRegExHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/ComCtrls.h"
#include "search/SearchEngine.h"

namespace {

TEST(MemoRegExHooks, FindInAStretchOfARow) {
  struct Case {
    const wchar_t* Pattern;
    const wchar_t* Row;
    int Index;
    bool CaseSensitive;
    int Pos;
    std::wstring Expr;
  } cases[] = {
      {L"b+", L"abbcb", 1, false, 2, L"bb"},
      {L"b+", L"abbcb", 4, false, 5, L"b"},
      {L"B", L"abc", 1, false, 2, L"b"},
      {L"B", L"abc", 1, true, -1, L""},
      {L"(", L"abc", 1, false, -1, L""},  // a bad pattern: no match, no message
      {L"", L"abc", 1, false, -1, L""},
      {L"z", L"abc", 1, false, -1, L""},
  };
  TMemoRegExHooks h;
  bool caseSensitive = false;
  h.FOnCaseSensitive = [&] { return caseSensitive; };
  for (const Case& c : cases) {
    caseSensitive = c.CaseSensitive;
    std::wstring expr = L"stale";
    int pos = 99;
    h.OnMemoRegExFind(c.Pattern, c.Row, static_cast<int>(wcslen(c.Row)), c.Index, expr, pos);
    EXPECT_EQ(c.Pos, pos);
    EXPECT_EQ(c.Expr, expr);
  }
}

TEST(MemoRegExHooks, TheEnginesHooksFollowTheRequestsCase) {
  TSearchEngine e;
  std::wstring expr;
  int pos = 0;
  e.MemoRegExHooks().OnMemoRegExFind(L"b", L"aBb", 3, 1, expr, pos);
  EXPECT_EQ(2, pos);
  e.AdvSearchOpt().bCase = true;
  e.MemoRegExHooks().OnMemoRegExFind(L"b", L"aBb", 3, 1, expr, pos);
  EXPECT_EQ(3, pos);
}

TEST(MemoRegExHooks, SubjectMatchAndMatchNext) {
  TMemoRegExHooks h;
  std::wstring expr;
  int pos = 0;
  h.OnMemoRegExSubject(L"Ab ab AB xx", 11);
  h.OnMemoRegExMatch(L"ab", 1, expr, pos);
  EXPECT_EQ(1, pos);  // without case
  EXPECT_EQ(L"Ab", expr);
  h.OnMemoRegExMatchNext(expr, pos);
  EXPECT_EQ(4, pos);
  h.OnMemoRegExMatchNext(expr, pos);
  EXPECT_EQ(7, pos);
  h.OnMemoRegExMatchNext(expr, pos);
  EXPECT_EQ(-1, pos);
  EXPECT_EQ(L"", expr);
  // The end of the range hides the rest of the subject.
  h.OnMemoRegExSubject(L"xx ab", 3);
  h.OnMemoRegExMatch(L"ab", 1, expr, pos);
  EXPECT_EQ(-1, pos);
  // A match-next after a failed match finds nothing, even with matches in the subject.
  h.OnMemoRegExSubject(L"q ab ab", 7);
  h.OnMemoRegExMatch(L"zz", 1, expr, pos);
  h.OnMemoRegExMatchNext(expr, pos);
  EXPECT_EQ(-1, pos);
  // A bad pattern neither throws nor leaves a match to go on from.
  h.OnMemoRegExMatch(L"ab", 1, expr, pos);
  EXPECT_EQ(3, pos);
  h.OnMemoRegExMatch(L"a[", 1, expr, pos);
  EXPECT_EQ(-1, pos);
  h.OnMemoRegExMatchNext(expr, pos);
  EXPECT_EQ(-1, pos);
  // Patterns alternating on one subject each start where asked.
  h.OnMemoRegExSubject(L"ab12cd34", 8);
  h.OnMemoRegExMatch(L"\\d+", 1, expr, pos);
  EXPECT_EQ(L"12", expr);
  h.OnMemoRegExMatch(L"[a-z]+", 3, expr, pos);
  EXPECT_EQ(L"cd", expr);
  h.OnMemoRegExMatchNext(expr, pos);
  EXPECT_EQ(-1, pos);
  h.OnMemoRegExMatch(L"\\d+", 5, expr, pos);
  EXPECT_EQ(L"34", expr);
}

TEST(MemoRegExHooks, FourThreadsMatchingAtOnceEachGetTheirOwnResults) {
  TMemoRegExHooks h;
  std::atomic<int> ready{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread's subject holds its own digit at its own places.
      const wchar_t digit = static_cast<wchar_t>(L'1' + t);
      std::wstring subject;
      for (int i = 0; i < 50; ++i) subject += std::wstring(static_cast<size_t>(t + 1), L'x') + digit;
      ++ready;
      while (ready < 4) std::this_thread::yield();
      for (int round = 0; round < 300; ++round) {
        h.OnMemoThreadRegExSubject(subject, static_cast<int>(subject.size()));
        std::wstring expr;
        int pos = 0;
        h.OnMemoThreadRegExMatch(L"\\d", 1, expr, pos);
        int n = 0;
        while (pos > 0) {
          if (expr != std::wstring(1, digit) || pos != (n + 1) * (t + 2)) ++wrong;
          ++n;
          std::this_thread::yield();
          h.OnMemoThreadRegExMatchNext(expr, pos);
        }
        if (n != 50) ++wrong;
      }
      h.ReleaseThread();
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(0u, h.ThreadCount());
}

TEST(MemoRegExHooks, IncrementalSearchStatus) {
  TStatusBar bar(nullptr);
  ShowIncrementalSearchStatus(bar, L"Find:", L"abc", true);
  EXPECT_TRUE(bar.GetSimplePanel());
  EXPECT_EQ(L"Find: abc", bar.GetSimpleText());
  ShowIncrementalSearchStatus(bar, L"Find:", L"abcd", true);
  EXPECT_EQ(L"Find: abcd", bar.GetSimpleText());
  ShowIncrementalSearchStatus(bar, L"Find:", L"", false);
  EXPECT_FALSE(bar.GetSimplePanel());
  EXPECT_EQ(L"", bar.GetSimpleText());
}

}  // namespace
