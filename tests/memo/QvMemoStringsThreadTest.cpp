// The background thread's readers against the GUI thread's edits: a reader loops over the
// three "FromThread" readers while the test thread adds, deletes and changes rows for two
// seconds. Every row holds one repeated character, and every style record a count that matches
// its list, so a row or record read half changed shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "QvMemoStringsTestHost.h"

using namespace memotest;

namespace {

bool Uniform(const std::wstring& s) {
  return std::all_of(s.begin(), s.end(), [&](wchar_t c) { return c == s.front(); });
}

std::wstring RowOf(std::mt19937& rng, size_t maxLen) {
  return std::wstring(rng() % maxLen, static_cast<wchar_t>(L'A' + rng() % 26));
}

}  // namespace

TEST(LineStoreThreads, ReadersNeverSeeARowHalfChanged) {
  TStoreWithHost w;
  w.Host.ForcewrapLength = 50;  // long rows become wrapped lines of the same character
  TQvMemoStrings& s = w.Store;
  for (int i = 0; i < 200; ++i) s.Add(std::wstring(static_cast<size_t>(i % 40), L'q'));

  std::atomic<bool> stop{false};
  std::atomic<long> reads{0}, torn{0};
  std::thread reader([&] {
    std::mt19937 rng(5);
    while (!stop.load()) {
      int count;
      {
        TMonitorGuard guard(s.GetLock());
        count = s.GetCount();
      }
      const int i = static_cast<int>(rng() % static_cast<unsigned>(count + 3)) - 1;
      if (!Uniform(s.GetLineStringFromThread(i))) ++torn;
      // Edits rejoin rows of different characters into one logical line, so only the shape
      // of the joined line can be checked: its rows were all there.
      int n = 0;
      const std::wstring line = s.GetUnwrappedLineFromThread(i, n);
      if (line.size() > 100000 || n < 0) ++torn;
      {
        TMonitorGuard guard(s.GetLock());
        TAttributeRef a = s.GetLineAttributeFromThread(i);
        if (static_cast<size_t>(a->Style.NodeSection) != a->Style.LineStyleList.size() && a->Style.NodeSection != -1)
          ++torn;
        if (a->SpellList.size() > 3) ++torn;
      }
      ++reads;
    }
  });

  std::mt19937 rng(9);
  long edits = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    const int count = s.GetCount();
    const int i = count ? static_cast<int>(rng() % static_cast<unsigned>(count)) : 0;
    switch (rng() % 14) {
      case 0: s.Add(RowOf(rng, 40)); break;
      case 1: s.Insert(i, RowOf(rng, 40)); break;
      case 2: s.Delete(i); break;
      case 3: s.DoDelete(i); break;
      case 4: s.DeleteLinesSilent(i, std::min(count - 1, i + static_cast<int>(rng() % 20)), true); break;
      case 5: if (count) s.Put(i, RowOf(rng, 200)); break;
      case 6: s.AddQuickLine(RowOf(rng, 300), false); break;
      case 7: s.PrepareLines(i, 1 + static_cast<int>(rng() % 30)); break;
      case 8: {
        TStyle st;
        st.LineStyleList.resize(rng() % 20);
        st.NodeSection = static_cast<int>(st.LineStyleList.size());
        s.SetLineStyle(i, st);
        break;
      }
      case 9: {
        TAttribute a;
        a.SpellList.resize(rng() % 4);
        s.SetLineAttribute(i, a);
        break;
      }
      case 10: s.SwapLines(i, count ? static_cast<int>(rng() % static_cast<unsigned>(count)) : 0, false); break;
      case 11: s.InsertAt(i, std::wstring(5, s.GetLineLength(i) ? s.Get(i)[0] : L'z'), 1); break;
      case 12: s.AddLine(RowOf(rng, 40), nullptr); break;
      case 13: if (count > 3000) s.Clear(); break;
    }
    ++edits;
  }
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_GT(edits, 0);
}
