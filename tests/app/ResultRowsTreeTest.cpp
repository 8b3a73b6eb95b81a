// The results tree fed with the worker's rows as they are (sharing their path and shown line)
// reads back exactly as when fed with copies of their fields: random documents replaced in
// several files, long lines cut with dots, hex rows, a file met again after another one's rows;
// the rows still read their own texts after the worker's rows and its run have gone.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/SearchResults.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/RegEx.h"
#include "search/AdvSearchTypes.h"
#include "search/ReplaceAllText.h"
#include "search/SearchEngine.h"

namespace {

// One row of the tree as text: every field a row or a file node has.
std::wstring Describe(const TElTreeItemEx& I) {
  return L"[" + I.FExFile.Str() + L"|" + I.FExText.Str() + L"|" + I.FExName.Str() + L"|" + I.FExHint.Str() + L"|" +
         std::to_wstring(I.FExLine) + L"," + std::to_wstring(I.FExPosX) + L"," + std::to_wstring(I.FExLength) + L"," +
         std::to_wstring(I.FExLen) + L"," + std::to_wstring(I.FExTag) + L"," + std::to_wstring(I.FExTextOffset) + L"]";
}

std::vector<std::wstring> Tree(TSearchResults& R) {
  std::vector<std::wstring> out;
  TElTreeItems& items = R.ExtSearchView->Items();
  for (int i = 0; i < items.GetRootCount(); ++i) {
    auto* node = static_cast<TElTreeItemEx*>(items.GetRootItem(i));
    out.push_back(Describe(*node));
    for (int j = 0; j < node->GetCount(); ++j) out.push_back(L"  " + Describe(*static_cast<TElTreeItemEx*>(node->GetItem(j))));
  }
  out.push_back(R.SearchResultHeader->GetCaption());
  return out;
}

class ResultRowsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each on a form of its own: the area's parts have the names the window gives them.
    TForm* forms[] = {&FormA, &FormB};
    TSearchResults** areas[] = {&Copied, &Shared};
    for (int k = 0; k < 2; ++k) {
      forms[k]->SetBounds(40, 40, 600, 300);
      *areas[k] = new TSearchResults(forms[k]);
      (*areas[k])->PlaceIn(forms[k]);
      (*areas[k])->OnNow = [] { return std::wstring(L"NOW"); };
    }
  }
  TForm FormA{nullptr}, FormB{nullptr};
  TSearchResults* Copied = nullptr;  // fed field by field, as copies
  TSearchResults* Shared = nullptr;  // fed the worker's rows themselves
};

// A random document of lines over a few words, some of them long enough to be cut.
std::wstring RandomText(std::mt19937& rng) {
  static const wchar_t* words[] = {L"the", L"them", L"The", L"x", L"\t", L"tea", L"e"};
  std::wstring t;
  const int lines = 1 + static_cast<int>(rng() % 40);
  for (int l = 0; l < lines; ++l) {
    const int n = rng() % 9 == 0 ? 150 + static_cast<int>(rng() % 200) : static_cast<int>(rng() % 12);
    for (int w = 0; w < n; ++w) {
      t += words[rng() % 7];
      t += L' ';
    }
    t += L'\n';
  }
  return t;
}

TEST_F(ResultRowsTree, WorkerRowsReadBackAsCopiesOfTheirFields) {
  std::mt19937 rng(1234);
  TPerlRegEx re;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TAdvSearchOptions o;
    o.sFind = rng() % 2 ? L"the" : L"e";
    o.sReplace = rng() % 3 == 0 ? L"E\nE" : L"THE";
    o.bReplace = o.bCase = true;
    o.bRegular = rng() % 4 == 0;
    o.bListItemsReplaced = true;
    Copied->BeginRun(o);
    Shared->BeginRun(o);
    // Every row as its fields say it should read (the worker's rows are gone when it is read).
    std::vector<std::wstring> expected;
    {
      std::vector<TAdvSearchItem> rows;
      // Three documents; the second one's rows come again after the third's.
      const std::wstring files[] = {L"C:\\docs\\first one.txt", L"C:\\docs\\second.txt", L"C:\\docs\\third.txt",
                                    L"C:\\docs\\second.txt"};
      for (const std::wstring& file : files) {
        advsearch::TReplaceAllInput in;
        in.Options = o;
        in.File = file;
        in.HexBytesPerRow = rng() % 6 == 0 ? 16 : 0;
        advsearch::TReplaceAllOutput out;
        advsearch::ReplaceAllText(RandomText(rng), in, re, [&](TAdvSearchItem&& i) { rows.push_back(std::move(i)); }, out);
      }
      for (const TAdvSearchItem& i : rows) {
        Copied->AddSearchItem(i.sFile.Str(), i.sText.Str(), i.line, i.posx, i.slen, i.len, i.bReplace, i.textoffset,
                              i.wsMatch, std::wstring(), i.sHexAddress);
        Shared->AddSearchItem(i);
        const std::wstring name = i.sHexAddress.empty() ? L"Line " + std::to_wstring(i.line + 1) : L"Address " + i.sHexAddress;
        expected.push_back(L"  [" + i.sFile.Str() + L"|" + i.sText.Str() + L"|" + name + L":     ||" +
                           std::to_wstring(i.line) + L"," + std::to_wstring(i.posx) + L"," + std::to_wstring(i.slen) +
                           L"," + std::to_wstring(i.len) + L"," + (i.sHexAddress.empty() ? L"1" : L"3") + L"," +
                           std::to_wstring(i.textoffset) + L"]");
      }
      // The worker's rows go before the tree's are read.
    }
    Copied->SetSearchFileTotal(4);
    Shared->SetSearchFileTotal(4);
    Copied->RunDone(std::wstring());
    Shared->RunDone(std::wstring());
    const std::vector<std::wstring> want = Tree(*Copied), got = Tree(*Shared);
    ASSERT_EQ(want.size(), got.size());
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(want[k], got[k]) << "row " << k;
    // The rows under their nodes, in order, each reading its own path (a file met again after
    // another one's rows goes on under the node of the file before it, with its own path).
    std::vector<std::wstring> rowsShown;
    for (size_t k = 0; k + 1 < got.size(); ++k)  // the last is the header
      if (got[k].rfind(L"  ", 0) == 0) rowsShown.push_back(got[k]);
    ASSERT_EQ(rowsShown.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(rowsShown[k], expected[k]) << "row " << k;
    Copied->Clear();
    Shared->Clear();
  }
}

// A count run lists the distinct matches the same way from either kind of row.
TEST_F(ResultRowsTree, CountRunsListTheSameMatches) {
  TAdvSearchOptions o;
  o.sFind = L"a";
  o.bCount = true;
  std::vector<std::wstring> lists[2];
  int totals[2] = {};
  int k = 0;
  for (TSearchResults* r : {Copied, Shared}) {
    r->OnCountDone = [&lists, &totals, k](int Total, const std::wstring&, const std::wstring&,
                                          const std::vector<std::wstring>& Matches) {
      totals[k] = Total;
      lists[k] = Matches;
    };
    ++k;
  }
  Copied->BeginRun(o);
  Shared->BeginRun(o);
  const wchar_t* matches[] = {L"a", L"A", L"a", L"\u00e4", L"A"};
  int n = 0;
  for (const wchar_t* m : matches) {
    TAdvSearchItem i;
    i.sFile = L"doc";
    i.sText = L"line";
    i.wsMatch = m;
    i.line = n++;
    if (n == 4) i.sHexAddress = L"0x00000010";
    Copied->AddSearchItem(i.sFile.Str(), i.sText.Str(), i.line, i.posx, i.slen, i.len, i.bReplace, i.textoffset,
                          i.wsMatch, std::wstring(), i.sHexAddress);
    Shared->AddSearchItem(i);
  }
  Copied->RunDone(std::wstring());
  Shared->RunDone(std::wstring());
  EXPECT_EQ(totals[0], 5);
  EXPECT_EQ(totals[1], 5);
  EXPECT_EQ(lists[0], lists[1]);
  EXPECT_EQ(Shared->ExtSearchView->Items().GetCount(), 0);
}

}  // namespace

namespace {

// Rows of two trees cut from the same blocks, one tree cleared between and more rows added to
// the other: a block still holding rows is neither freed nor written again, so every row of the
// tree that stays reads back what it was given.
TEST_F(ResultRowsTree, RowsOfATreeThatStaysOutliveAnotherTreeCleared) {
  TAdvSearchOptions o;
  o.sFind = L"w";
  o.bListItemsFound = true;
  Copied->BeginRun(o);
  Shared->BeginRun(o);
  auto add = [](TSearchResults& R, int n) {
    TAdvSearchItem i;
    i.sFile = L"C:\\f" + std::to_wstring(n / 1000) + L".txt";
    i.sText = L"row " + std::to_wstring(n);
    i.line = n;
    i.posx = n % 7;
    i.len = i.slen = 1;
    R.AddSearchItem(i);
  };
  // Interleaved, so that the blocks hold rows of both.
  for (int n = 0; n < 60000; ++n) add(n % 3 ? *Copied : *Shared, n);
  Copied->RunDone(std::wstring());
  Copied->Clear();
  for (int n = 60000; n < 120000; ++n)
    if (n % 3 == 0) add(*Shared, n);
  Shared->RunDone(std::wstring());
  TElTreeItems& items = Shared->ExtSearchView->Items();
  int expect = 0;
  for (int f = 0; f < items.GetRootCount(); ++f) {
    auto* node = static_cast<TElTreeItemEx*>(items.GetRootItem(f));
    for (int j = 0; j < node->GetCount(); ++j, expect += 3) {
      auto* row = static_cast<TElTreeItemEx*>(node->GetItem(j));
      ASSERT_EQ(row->FExLine, expect);
      ASSERT_EQ(row->FExText, L"row " + std::to_wstring(expect));
      ASSERT_EQ(row->FExName, L"Line " + std::to_wstring(expect + 1) + L":     ");
      ASSERT_EQ(row->FExFile, L"C:\\f" + std::to_wstring(expect / 1000) + L".txt");
      ASSERT_EQ(row->FExPosX, expect % 7);
    }
  }
  EXPECT_EQ(expect, 120000);
}

}  // namespace
