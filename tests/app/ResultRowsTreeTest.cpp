// The results tree fed with the worker's rows as they are (sharing their path and shown line)
// reads back exactly as when fed with copies of their fields: random documents replaced in
// several files, long lines cut with dots, hex rows, a file met again after another one's rows;
// the rows still read their own texts after the worker's rows and its run have gone.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/SearchResults.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/RegEx.h"
#include "search/AdvSearchTypes.h"
#include "search/ReplaceAllText.h"
#include "search/SearchEngine.h"
#include "search/SearchRowRecords.h"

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
  size_t sharedRows = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    TAdvSearchOptions o;
    o.sFind = rng() % 2 ? L"the" : L"e";
    o.sReplace = rng() % 3 == 0 ? L"E\nE" : L"THE";
    o.bReplace = true;
    // Without case the found texts differ ("the", "The"), and a row's line must take back each
    // later one's own.
    o.bCase = rng() % 3 != 0;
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
      for (size_t k = 0; k < rows.size(); ++k) {
        const TAdvSearchItem& i = rows[k];
        // What the row shows (rows of one line share its text, each showing its own state of it).
        int offset = 0;
        const std::wstring shown = advsearch::ShownRowText(rows, k, offset);
        sharedRows += i.bLineShared;
        Copied->AddSearchItem(i.sFile.Str(), shown, i.line, i.posx, i.slen, i.len, i.bReplace, offset, i.wsMatch,
                              std::wstring(), i.sHexAddress);
        Shared->AddSearchItem(i);
        const std::wstring name = i.sHexAddress.empty() ? L"Line " + std::to_wstring(i.line + 1) : L"Address " + i.sHexAddress;
        expected.push_back(L"  [" + i.sFile.Str() + L"|" + shown + L"|" + name + L":     ||" +
                           std::to_wstring(i.line) + L"," + std::to_wstring(i.posx) + L"," + std::to_wstring(i.slen) +
                           L"," + std::to_wstring(i.len) + L"," + (i.sHexAddress.empty() ? L"1" : L"3") + L"," +
                           std::to_wstring(offset) + L"]");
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
  EXPECT_GT(sharedRows, 1000u) << "rows sharing their line's text were made";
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

// A replace all's rows kept as numbers and read from the new text when shown (the worker's way
// for a plain replace) make the same tree as the rows made with their shown lines: the first
// document's list is taken as it is, a second document's rows come after it one by one. Lines
// with several replacements, long lines cut with dots, found texts differing in case.
TEST_F(ResultRowsTree, ReplaceAllRowsKeptAsNumbersReadAsTheRowsMadeWithTheirLines) {
  std::mt19937 rng(99);
  TPerlRegEx re;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    TAdvSearchOptions o;
    o.sFind = rng() % 2 ? L"the" : L"e";
    const wchar_t* replacements[] = {L"THE", L"", L"x", L"\x3b1\x3b2\x3b3\x3b4"};
    o.sReplace = replacements[rng() % 4];
    o.bReplace = o.bListItemsReplaced = true;
    o.bCase = rng() % 3 != 0;
    o.bReplacePreserveCase = rng() % 4 == 0;
    Copied->BeginRun(o);
    Shared->BeginRun(o);
    for (const wchar_t* file : {L"C:\\docs\\one.txt", L"C:\\docs\\two.txt"}) {
      const std::wstring text = RandomText(rng);
      advsearch::TReplaceAllInput in;
      in.Options = o;
      in.File = file;
      advsearch::TReplaceAllOutput made, kept;
      advsearch::ReplaceAllText(text, in, re, [&](TAdvSearchItem&& i) { Copied->AddSearchItem(i); }, made);
      auto records = std::make_shared<TSearchRowRecords>(false);
      const uint32_t f = records->AddFile(TRowString::Shared(file));
      in.EmitCompact = [&](const advsearch::TCompactRow& r) { records->AddCompact(f, r); };
      advsearch::ReplaceAllText(text, in, re, [&](TAdvSearchItem&&) { ADD_FAILURE() << "a row made"; }, kept);
      ASSERT_TRUE(kept.NewText == made.NewText);
      ASSERT_EQ(records->Count(), static_cast<size_t>(made.Count));
      records->SetText(std::make_shared<const std::wstring>(std::move(kept.NewText)));
      Shared->AddSearchRows(records);
    }
    Copied->RunDone(std::wstring());
    Shared->RunDone(std::wstring());
    const std::vector<std::wstring> want = Tree(*Copied), got = Tree(*Shared);
    ASSERT_EQ(want.size(), got.size());
    for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(want[k], got[k]) << "row " << k;
    Copied->Clear();
    Shared->Clear();
  }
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

namespace {

// A row as the tree showed it when it kept an item per row: every field the item had.
struct TOldRow {
  std::wstring File, Text, Name;
  int Line, PosX, Length, Len, Tag, TextOffset;
};

// The pixels of one row drawn by the results area.
std::vector<uint32_t> Drawn(TSearchResults& R, TElTreeItemEx& Item, bool Selected) {
  TBitmap bmp;
  bmp.SetSize(700, 18);
  R.DrawItem(Item, bmp.Canvas(), RECT{0, 0, 700, 18}, Selected);
  std::vector<uint32_t> out;
  for (int y = 0; y < 18; ++y) out.insert(out.end(), bmp.ScanLine(y), bmp.ScanLine(y) + 700);
  return out;
}

// A long list of rows kept as records reads back, draws and opens exactly as the rows did when
// each was an item of its own: the kinds of rows a run gives (a match at the start and the end
// of its line, a long line cut with dots on both sides, wide characters and a surrogate pair, a
// replacement of another length, a hex row), spread over two files and over the list's chunks.
TEST_F(ResultRowsTree, AListOfRecordsReadsDrawsAndOpensAsItemsOfTheirOwnDid) {
  const std::wstring longLine = L"..." + std::wstring(80, L'x') + L"foo" + std::wstring(174, L'y') + L"...";
  const struct {
    const char* Name;
    std::wstring Text;
    int PosX, Slen, Len, TextOffset;
    bool Replace;
    std::wstring Hex;
  } kinds[] = {
      {"match at the line start", L"foo and more", 0, 3, 3, 0, false, L""},
      {"match at the line end", L"more and foo", 9, 3, 3, 0, false, L""},
      {"cut line", longLine, 500, 3, 3, 417, false, L""},
      {"wide characters", L"\u65e5\u672c\u8a9e \U0001F600 f\u00f6\u00f6 \u00fc", 7, 3, 3, 0, false, L""},
      {"replacement", L"a LONGER one", 2, 3, 6, 0, true, L""},
      {"tab before the match", L"\tx\tfoo", 3, 3, 3, 0, false, L""},
      {"hex row", L"ab\x01\x02" L"foo", 4, 3, 3, 0, false, L"0x00000020"},
  };
  const int n = 30000;
  TAdvSearchOptions o;
  o.sFind = L"foo";
  o.bListItemsFound = true;
  ASSERT_TRUE(Shared->BeginRun(o));
  std::vector<TOldRow> old;
  for (int k = 0; k < n; ++k) {
    const auto& kind = kinds[k % std::size(kinds)];
    TAdvSearchItem i;
    i.sFile = k < n / 3 ? L"C:\\one.txt" : L"C:\\two\\\u00e9t\u00e9.txt";
    i.sText = kind.Text;
    i.line = k;
    i.posx = kind.PosX;
    i.slen = kind.Slen;
    i.len = kind.Len;
    i.textoffset = kind.TextOffset;
    i.bReplace = kind.Replace;
    i.sHexAddress = kind.Hex;
    Shared->AddSearchItem(i);
    old.push_back({i.sFile.Str(), kind.Text,
                   kind.Hex.empty() ? L"Line " + std::to_wstring(k + 1) + L":     " : L"Address " + kind.Hex + L":     ",
                   k, kind.PosX, kind.Slen, kind.Len, kind.Hex.empty() ? 1 : 3, kind.TextOffset});
  }
  Shared->RunDone(std::wstring());
  TElTree* tree = Shared->ExtSearchView;
  ASSERT_EQ(2, tree->Items().GetRootCount());
  EXPECT_EQ(n + 2, tree->Items().GetCount());
  auto* first = static_cast<TElTreeItemEx*>(tree->Items().GetRootItem(0));
  auto* second = static_cast<TElTreeItemEx*>(tree->Items().GetRootItem(1));
  EXPECT_EQ(L"C:\\one.txt (: 10000)", first->FExText);
  EXPECT_EQ(n / 3, first->GetCount());
  EXPECT_EQ(n - n / 3, second->GetCount());
  // Every row, as an item made from its record, against the item the row used to be; the rows
  // of each kind drawn both ways.
  std::set<size_t> drawnKinds;
  for (int k = 0; k < n; ++k) {
    TElTreeItemEx* parent = k < n / 3 ? first : second;
    auto* row = static_cast<TElTreeItemEx*>(parent->GetItem(k < n / 3 ? k : k - n / 3));
    const TOldRow& w = old[static_cast<size_t>(k)];
    SCOPED_TRACE(std::string(kinds[k % std::size(kinds)].Name) + ", row " + std::to_string(k));
    ASSERT_EQ(w.File, row->FExFile.Str());
    ASSERT_EQ(w.Text, row->FExText.Str());
    ASSERT_EQ(w.Name, row->FExName.Str());
    ASSERT_EQ(L"", row->FExHint.Str());
    ASSERT_EQ(std::make_tuple(w.Line, w.PosX, w.Length, w.Len, w.Tag, w.TextOffset),
              std::make_tuple(row->FExLine, row->FExPosX, row->FExLength, row->FExLen, row->FExTag, row->FExTextOffset));
    if (drawnKinds.insert(static_cast<size_t>(k) % std::size(kinds)).second || k == n - 1) {
      TElTreeItemEx item;
      item.FExFile = w.File;
      item.FExText = w.Text;
      item.FExName = w.Name;
      item.FExLine = w.Line;
      item.FExPosX = w.PosX;
      item.FExLength = w.Length;
      item.FExLen = w.Len;
      item.FExTag = w.Tag;
      item.FExTextOffset = w.TextOffset;
      for (bool selected : {false, true}) ASSERT_EQ(Drawn(*Shared, item, selected), Drawn(*Shared, *row, selected));
    }
  }
  // A double click on a row far down the list opens that row: the one selected (and so shown)
  // and the one under the click are the same.
  std::vector<std::tuple<std::wstring, int, int, int>> opened;
  Shared->OnGoTo = [&](const TElTreeItemEx& Row) { opened.emplace_back(Row.FExFile.Str(), Row.FExLine, Row.FExPosX, Row.FExLen); };
  FormB.Show();
  for (const int k : {n - 1, n / 3 + 4, 5}) {
    TElTreeItemEx* parent = k < n / 3 ? first : second;
    tree->SetSelected(parent->GetItem(k < n / 3 ? k : k - n / 3));
    const RECT r = tree->GetItemRect(tree->GetSelected());
    ASSERT_LT(r.top, r.bottom) << k;
    SendMessageW(tree->GetHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 10, r.top + 3));
    const TOldRow& w = old[static_cast<size_t>(k)];
    ASSERT_FALSE(opened.empty()) << k;
    EXPECT_EQ(std::make_tuple(w.File, w.Line, w.PosX, w.Len), opened.back()) << k;
  }
  EXPECT_EQ(3u, opened.size());
}

}  // namespace
