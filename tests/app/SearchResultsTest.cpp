// The results area on a form of its own: runs fed row by row as the worker would, the tree's
// file nodes and rows, the header, count runs, refused requests, opening rows by key and
// mouse, and the painted match; and the search worker's hex rows in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "HangGuard.h"
#include "ScriptedDocuments.h"
#include "app/SearchDialogs.h"
#include "app/SearchPanel.h"
#include "app/SearchResults.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "platform/Application.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "search/SearchEngine.h"

namespace {

// A row as the worker hands it over (the arguments of AddSearchItem).
struct TRow {
  std::wstring File, Text;
  int Line, PosX, Len;
  std::wstring Match;
  std::wstring Hex = L"";
  int Offset = 0;
};

class SearchResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form.SetBounds(40, 40, 600, 300);
    Results = new TSearchResults(&Form);
    Results->PlaceIn(&Form);
    Results->OnLanguageText = [](const std::wstring& Section, const std::wstring& Key, const std::wstring& Default) {
      static const std::map<std::wstring, std::wstring> texts = {
          {L"114", L"Found"},  {L"116", L"%n matches in %1 files of %2"}, {L"118", L"Total: %1"},
          {L"136", L"Search"}, {L"170", L"Replace"},                      {L"189", L"Distinct:"},
      };
      auto it = Section == L"FindReplace" ? texts.find(Key) : texts.end();
      return it == texts.end() ? Default : it->second;
    };
    Results->OnNow = [] { return std::wstring(L"NOW"); };
    Results->OnGoTo = [this](const TElTreeItemEx& Row) {
      Opened.push_back(Row.FExFile + L":" + std::to_wstring(Row.FExLine) + L":" + std::to_wstring(Row.FExPosX));
    };
    Results->OnError = [this](const std::wstring& Text) { Errors.push_back(Text); };
    Results->OnCountDone = [this](int Total, const std::wstring& L1, const std::wstring& L2,
                                  const std::vector<std::wstring>& Matches) {
      CountTotal = Total;
      CountLines = L1 + L"|" + L2;
      CountMatches = Matches;
    };
    Form.Show();
  }
  TAdvSearchOptions Request(bool bCount = false, bool bReplace = false) {
    TAdvSearchOptions o;
    o.sFind = L"foo";
    o.sReplace = L"bar";
    o.bCount = bCount;
    o.bReplace = bReplace;
    o.bListItemsFound = !bCount;
    return o;
  }
  void Feed(const std::vector<TRow>& Rows) {
    for (const TRow& r : Rows)
      Results->AddSearchItem(r.File, r.Text, r.Line, r.PosX, r.Len, r.Len, false, r.Offset, r.Match, L"", r.Hex);
  }
  std::vector<std::wstring> Nodes() {
    std::vector<std::wstring> out;
    TElTreeItems& items = Results->ExtSearchView->Items();
    for (int i = 0; i < items.GetRootCount(); ++i) {
      auto* node = static_cast<TElTreeItemEx*>(items.GetRootItem(i));
      out.push_back(node->FExText);
      for (int j = 0; j < node->GetCount(); ++j) out.push_back(L"  " + static_cast<TElTreeItemEx*>(node->GetItem(j))->FExName);
    }
    return out;
  }

  TForm Form;
  TSearchResults* Results = nullptr;
  std::vector<std::wstring> Opened, Errors;
  int CountTotal = -1;
  std::wstring CountLines;
  std::vector<std::wstring> CountMatches;
};

TEST_F(SearchResultsTest, ARunListsRowsByFileAndSumsThemUpInTheHeader) {
  const struct {
    const char* Name;
    bool Replace;
    std::vector<TRow> Rows;
    int FilesSearched;
    std::vector<std::wstring> Tree;
    std::wstring Header;
  } cases[] = {
      {"two files",
       false,
       {{L"C:\\a.cpp", L"foo foo", 0, 0, 3, L"foo"}, {L"C:\\a.cpp", L"foo foo", 0, 4, 3, L"foo"},
        {L"C:\\a.c", L"x foo", 9, 2, 3, L"foo"}},
       5,
       {L"C:\\a.cpp (Found: 2)", L"  Line 1:     ", L"  Line 1:     ", L"C:\\a.c (Found: 1)", L"  Line 10:     "},
       L"Search  \"foo\"  (3 matches in 2 files of 5)  -  NOW"},
      {"nothing found", false, {}, 2, {}, L"Search  \"foo\"  (0 matches in 0 files of 2)  -  NOW"},
      {"replace", true, {{L"C:\\b.txt", L"bar", 3, 0, 3, L"foo"}}, 1,
       {L"C:\\b.txt (Found: 1)", L"  Line 4:     "},
       L"Replace  \"foo\" => \"bar\"  (1 matches in 1 files of 1)  -  NOW"},
  };
  for (const auto& c : cases) {
    Results->Clear();
    ASSERT_TRUE(Results->BeginRun(Request(false, c.Replace))) << c.Name;
    EXPECT_TRUE(Results->ExtSearchView->Items().IsUpdating()) << c.Name;
    Feed(c.Rows);
    Results->SetSearchFileTotal(c.FilesSearched);
    Results->RunDone(L"");
    EXPECT_FALSE(Results->IsRunning()) << c.Name;
    EXPECT_FALSE(Results->ExtSearchView->Items().IsUpdating()) << c.Name;
    EXPECT_EQ(c.Tree, Nodes()) << c.Name;
    EXPECT_EQ(c.Header, Results->SearchResultHeader->GetCaption()) << c.Name;
    // The first file node is opened, the others stay closed.
    if (!c.Rows.empty()) {
      EXPECT_TRUE(Results->ExtSearchView->Items().GetRootItem(0)->GetExpanded()) << c.Name;
    }
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(SearchResultsTest, ACountRunListsEachDistinctMatchOnceAndAddsNoRows) {
  ASSERT_TRUE(Results->BeginRun(Request(true)));
  Feed({{L"C:\\t", L"ab ab AB", 0, 0, 2, L"ab"}, {L"C:\\t", L"ab ab AB", 0, 3, 2, L"ab"},
        {L"C:\\t", L"ab ab AB", 0, 6, 2, L"AB"}, {L"C:\\t", L"\x80\x01", 0, 0, 2, L"\x80\x01", L"00000000"}});
  Results->RunDone(L"");
  EXPECT_EQ(4, CountTotal);
  EXPECT_EQ(L"Total: 4|Distinct:", CountLines);
  // A hex match: its codes, two blanks and the characters as Windows-1252 shows them.
  ASSERT_EQ(3u, CountMatches.size());
  EXPECT_EQ(L"ab", CountMatches[0]);
  EXPECT_EQ(L"AB", CountMatches[1]);
  EXPECT_EQ(0u, CountMatches[2].find(L"8001  "));
  EXPECT_EQ(0, Results->ExtSearchView->Items().GetCount());
  EXPECT_EQ(L"", Results->SearchResultHeader->GetCaption());
}

TEST_F(SearchResultsTest, ARequestDuringARunIsRefusedAndLeavesTheRunWhole) {
  ASSERT_TRUE(Results->BeginRun(Request()));
  Feed({{L"C:\\a", L"foo", 0, 0, 3, L"foo"}});
  EXPECT_FALSE(Results->BeginRun(Request(true)));
  Feed({{L"C:\\a", L"foo", 1, 0, 3, L"foo"}});
  EXPECT_EQ(2, Results->GetSearchTotal());
  Results->RunDone(L"worker failed");
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\a (Found: 2)", L"  Line 1:     ", L"  Line 2:     "}), Nodes());
  // The error is shown once; the rows found until then stay.
  EXPECT_EQ(std::vector<std::wstring>{L"worker failed"}, Errors);
  Results->RunDone(L"again");  // no run: nothing
  EXPECT_EQ(1u, Errors.size());
  EXPECT_TRUE(Results->BeginRun(Request()));
  Results->RunDone(L"");
}

TEST_F(SearchResultsTest, RowsAfterTheTreeIsClearedMidRunGoUnderANodeOfTheirOwn) {
  ASSERT_TRUE(Results->BeginRun(Request()));
  Feed({{L"C:\\a", L"foo", 0, 0, 3, L"foo"}, {L"C:\\b", L"foo", 0, 0, 3, L"foo"}});
  Results->Clear();
  Feed({{L"C:\\b", L"x foo", 1, 2, 3, L"foo"}, {L"C:\\a", L"foo", 5, 0, 3, L"foo"}});
  Results->RunDone(L"");
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\b (Found: 1)", L"  Line 2:     ", L"C:\\a (Found: 1)", L"  Line 6:     "}),
            Nodes());
  Results->ExtSearchView->SetSelected(Results->ExtSearchView->Items().GetRootItem(1));
  Results->GoToSelected();
  EXPECT_EQ(std::vector<std::wstring>{L"C:\\a:5:0"}, Opened);
}

TEST_F(SearchResultsTest, EnterAndDoubleClickOpenTheRowAndAFileNodeItsFirstRow) {
  ASSERT_TRUE(Results->BeginRun(Request()));
  Feed({{L"C:\\a", L"x foo", 4, 2, 3, L"foo"}, {L"C:\\a", L"foo", 7, 0, 3, L"foo"}, {L"C:\\b", L"foo", 1, 0, 3, L"foo"}});
  Results->RunDone(L"");
  TElTree* tree = Results->ExtSearchView;
  HWND wnd = tree->GetHandle();
  auto enter = [&](TShiftState Held) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE saved = keys[VK_SHIFT];
    keys[VK_SHIFT] = (Held & ssShift) ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(wnd, WM_KEYDOWN, VK_RETURN, 1);
    keys[VK_SHIFT] = saved;
    SetKeyboardState(keys);
  };
  tree->SetSelected(tree->Items().GetRootItem(0));
  enter(0);
  tree->SetSelected(tree->Items().GetRootItem(0)->GetItem(1));
  enter(0);
  enter(ssShift);  // only a plain Enter opens
  tree->SetSelected(tree->Items().GetRootItem(1)->GetItem(0));
  const RECT r = tree->GetItemRect(tree->GetSelected());
  SendMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 10, r.top + 3));
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\a:4:2", L"C:\\a:7:0", L"C:\\b:1:0"}), Opened);
}

class TFakeRun : public ISearchRun {
 public:
  explicit TFakeRun(std::vector<std::wstring>& Log) : FLog(Log) {}
  ~TFakeRun() override { FLog.push_back(L"gone"); }
  void Stop() override { FLog.push_back(L"stopped"); }

 private:
  std::vector<std::wstring>& FLog;
};

TEST(SearchResultsLifeTest, TheAreaGoingMidRunStopsTheWorkerFirst) {
  std::vector<std::wstring> log;
  {
    TForm form;
    auto* results = new TSearchResults(&form);
    results->PlaceIn(&form);
    TAdvSearchOptions o;
    o.bListItemsFound = true;
    ASSERT_TRUE(results->BeginRun(o));
    results->AttachRun(std::make_unique<TFakeRun>(log));
  }
  EXPECT_EQ((std::vector<std::wstring>{L"stopped", L"gone"}), log);
}

TEST(SearchRowPiecesTest, TheMatchIsCutWhereItStandsWhateverComesBeforeIt) {
  const struct {
    std::wstring Text;
    int PosX, Offset, Len;
    bool Tabs;
    std::wstring Before, Match, After;
  } cases[] = {
      {L"a\tfoo b", 2, 0, 3, true, L"a ", L"foo", L" b"},      // a TAB shown as a blank
      {L"\t\tfoo", 2, 0, 3, true, L"  ", L"foo", L""},
      {L"xfoo", 11, 10, 3, true, L"x", L"foo", L""},            // the row shown from column 10
      {L"foo", 1, 0, 9, true, L"f", L"oo", L""},                // a length past the end
      {L"foo", 7, 0, 2, true, L"foo", L"", L""},                // a column past the end
      {L"foo", -3, 0, 2, true, L"", L"fo", L"o"},
      {L"\tA", 0, 0, 1, false, L"", L"\t", L"A"},               // hex rows keep the TAB
  };
  for (const auto& c : cases) {
    TElTreeItemEx item;
    item.FExText = c.Text;
    item.FExPosX = c.PosX;
    item.FExTextOffset = c.Offset;
    item.FExLen = c.Len;
    const TSearchRowPieces p = SplitSearchRow(item, c.Tabs);
    EXPECT_EQ(c.Before, p.Before) << c.PosX;
    EXPECT_EQ(c.Match, p.Match) << c.PosX;
    EXPECT_EQ(c.After, p.After) << c.PosX;
  }
  EXPECT_EQ(L"41 42 09 ", HexRowText(L"AB\t", 2));
  EXPECT_EQ(L"4142 09", HexRowText(L"AB\t", 4));
}

TEST_F(SearchResultsTest, TheMatchIsPaintedBoldInItsColourRightAfterTheTextBeforeIt) {
  ASSERT_TRUE(Results->BeginRun(Request()));
  Feed({{L"C:\\a", L"\tab\tWWW tail", 0, 4, 3, L"WWW"}});
  Results->RunDone(L"");
  auto* row = static_cast<TElTreeItemEx*>(Results->ExtSearchView->Items().GetRootItem(0)->GetItem(0));
  TBitmap bmp;
  bmp.SetSize(900, 18);
  const RECT rect{0, 0, 900, 18};
  Results->DrawItem(*row, bmp.Canvas(), rect, false);
  // Where the match starts: 4 pixels in, after the label and the text before it (TABs as blanks).
  TCanvas& c = bmp.Canvas();
  c.Font().Assign(Results->ExtSearchView->Font());
  const int start = 4 + c.TextWidth(row->FExName + L" ab ");
  c.Font().SetStyle(TFontStyles(TFontStyle::fsBold));
  const int end = start + c.TextWidth(L"WWW");
  // Smoothed text mixes the colour with the white around it: orange is red well above green
  // well above blue, which neither the black text nor the background is.
  auto orange = [](TColor C) { return RedOf(C) > GreenOf(C) + 40 && GreenOf(C) > BlueOf(C) + 30; };
  auto green = [](TColor C) { return GreenOf(C) > RedOf(C) + 40 && GreenOf(C) > BlueOf(C) + 30; };
  int first = -1, last = -1;
  for (int x = 0; x < 900; ++x)
    for (int y = 0; y < 18; ++y)
      if (orange(bmp.GetPixel(x, y))) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0) << "no pixel in the match colour";
  EXPECT_GE(first, start);
  EXPECT_LE(last, end);
  EXPECT_GT(last - first, (end - start) / 2);
  // A file node in its green, selected rows in the highlight colours.
  auto* node = static_cast<TElTreeItemEx*>(Results->ExtSearchView->Items().GetRootItem(0));
  Results->DrawItem(*node, bmp.Canvas(), rect, false);
  bool nodeGreen = false;
  for (int x = 0; x < 300 && !nodeGreen; ++x)
    for (int y = 0; y < 18; ++y)
      if (green(bmp.GetPixel(x, y))) nodeGreen = true;
  EXPECT_TRUE(nodeGreen);
  Results->DrawItem(*row, bmp.Canvas(), rect, true);
  EXPECT_EQ(ColorToRGB(clHighlight), bmp.GetPixel(1, 1));
}

TEST_F(SearchResultsTest, ADoubleClickedRowLeavesTheFocusWhereOpeningItPutIt) {
  // Opening a row focuses its document (here a box standing in for it).
  auto* document = new TEdit(&Form);
  document->SetParent(&Form);
  document->SetBounds(0, 0, 100, 24);
  document->SetAlign(TAlign::alBottom);
  Results->OnGoTo = [&](const TElTreeItemEx& Row) {
    Opened.push_back(Row.FExFile);
    document->SetFocus();
  };
  ASSERT_TRUE(Results->BeginRun(Request()));
  Feed({{L"C:\\a", L"x foo", 4, 2, 3, L"foo"}});
  Results->RunDone(L"");
  TElTree* tree = Results->ExtSearchView;
  tree->SetFocus();
  ASSERT_EQ(tree->GetHandle(), GetFocus());
  const RECT r = tree->GetItemRect(tree->Items().GetRootItem(0)->GetItem(0));
  const LPARAM at = MAKELPARAM(r.left + 10, r.top + 3);
  // A double click as the system delivers it: press, release, the double click (a press), release.
  for (const UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
    SendMessageW(tree->GetHandle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
  EXPECT_EQ(std::vector<std::wstring>{L"C:\\a"}, Opened);
  EXPECT_EQ(document->GetInnerHandle(), GetFocus()) << "typing after the double click must reach the document";
  // A single click afterwards is the tree's again.
  SendMessageW(tree->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(tree->GetHandle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(tree->GetHandle(), GetFocus());
}

TEST_F(SearchResultsTest, ASelectedRowDrawsItsMatchInTheSelectionTextColour) {
  ASSERT_TRUE(Results->BeginRun(Request()));
  Feed({{L"C:\\a", L"x WWW tail", 0, 2, 3, L"WWW"}});
  Results->RunDone(L"");
  auto* row = static_cast<TElTreeItemEx*>(Results->ExtSearchView->Items().GetRootItem(0)->GetItem(0));
  TBitmap bmp;
  bmp.SetSize(600, 18);
  const RECT rect{0, 0, 600, 18};
  Results->DrawItem(*row, bmp.Canvas(), rect, true);
  TCanvas& c = bmp.Canvas();
  c.Font().Assign(Results->ExtSearchView->Font());
  const int start = 4 + c.TextWidth(row->FExName + L"x ");
  c.Font().SetStyle(TFontStyles(TFontStyle::fsBold));
  const int end = start + c.TextWidth(L"WWW");
  // Orange on the selection's blue hardly reads: no pixel of the row is orange, and the match
  // is still drawn (in the selection's text colour) where it stands.
  auto orange = [](TColor C) { return RedOf(C) > GreenOf(C) + 40 && GreenOf(C) > BlueOf(C) + 30; };
  const TColor back = ColorToRGB(clHighlight);
  int orangePixels = 0, matchPixels = 0;
  for (int x = 0; x < 600; ++x)
    for (int y = 0; y < 18; ++y) {
      const TColor px = bmp.GetPixel(x, y);
      orangePixels += orange(px);
      matchPixels += x >= start && x < end && px != back;
    }
  EXPECT_EQ(0, orangePixels);
  EXPECT_GT(matchPixels, 10);
  // Unselected, the same row keeps its orange match.
  Results->DrawItem(*row, bmp.Canvas(), rect, false);
  orangePixels = 0;
  for (int x = start; x < end; ++x)
    for (int y = 0; y < 18; ++y) orangePixels += orange(bmp.GetPixel(x, y));
  EXPECT_GT(orangePixels, 0);
}

// ---- The search worker's rows in the window -----------------------------------------------------

class SearchResultsInWindow : public ScriptedDocuments {
 protected:
  // Runs Request to its end through the window, serving the worker's calls meanwhile.
  void Run(const TAdvSearchOptions& Request) {
    TSearchResults& results = Form->SearchResults();
    results.Clear();
    Form->ShowSearchResults(true);
    Form->AdvSearch(Request);
    for (const ULONGLONG start = GetTickCount64(); results.IsRunning() && GetTickCount64() - start < 60000;) {
      Application->ProcessMessages();
      Sleep(2);
    }
    ASSERT_FALSE(results.IsRunning()) << "the run did not end";
  }
  std::vector<TElTreeItemEx*> Rows() {
    std::vector<TElTreeItemEx*> out;
    TElTreeItems& items = Form->SearchResults().ExtSearchView->Items();
    for (int i = 0; i < items.GetRootCount(); ++i)
      for (int j = 0; j < items.GetRootItem(i)->GetCount(); ++j)
        out.push_back(static_cast<TElTreeItemEx*>(items.GetRootItem(i)->GetItem(j)));
    return out;
  }
};

TEST_F(SearchResultsInWindow, HexRowsNameTheirPlaceInTheDocumentAndOpeningOneSelectsWhatWasFound) {
  // A binary document of 400 bytes (a null among them) with "MARK" in its first row, across the
  // end of its second and far down; found, and then replaced by a shorter text (the rows of a
  // replace all name places of the new text).
  std::string bytes(400, 'x');
  bytes[1] = '\0';
  const std::vector<size_t> at = {5, 158, 330};
  for (size_t a : at) bytes.replace(a, 4, "MARK");
  TQvMemo* memo = Open(L"data.bin", bytes);
  ASSERT_TRUE(memo->GetBinaryMode());
  const int b = std::max(memo->GetHexBytesPerRow(), 1);
  const struct {
    const char* Name;
    bool Replace;
    std::wstring Found;               // what opening a row selects
    std::vector<size_t> Places;       // 0-based places in the text searched or made
  } cases[] = {
      {"find all", false, L"MARK", at},
      {"replace all", true, L"MK", {5, 156, 326}},
  };
  for (const auto& c : cases) {
    TAdvSearchOptions o;
    o.sFind = L"MARK";
    o.sReplace = L"MK";
    o.bCase = true;
    o.bCurrent = true;
    o.bReplace = c.Replace;
    o.bListItemsFound = !c.Replace;
    o.bListItemsReplaced = c.Replace;
    Run(o);
    const std::vector<TElTreeItemEx*> rows = Rows();
    ASSERT_EQ(c.Places.size(), rows.size()) << c.Name;
    for (size_t i = 0; i < rows.size(); ++i) {
      const TElTreeItemEx& row = *rows[i];
      const size_t p = c.Places[i];
      EXPECT_EQ(3, row.FExTag) << c.Name << " " << i;
      // The document's row and column of the match's first byte.
      int x = 0, y = 0;
      memo->GetLines()->GetTextPosFromHexPos(static_cast<int64_t>(p) + 1, x, y, true);
      EXPECT_EQ(y, row.FExLine) << c.Name << " " << i;
      EXPECT_EQ(x - 1, row.FExPosX) << c.Name << " " << i;
      // The painted row is the hex view's row of the match, the match where it stands in it.
      EXPECT_EQ(static_cast<int>(p % b), row.FExPosX - row.FExTextOffset) << c.Name << " " << i;
      // Opening the row selects exactly what was found.
      Form->SearchResults().ExtSearchView->SetSelected(rows[i]);
      Form->SearchResults().GoToSelected();
      EXPECT_EQ(c.Found, memo->GetSelText()) << c.Name << " " << i;
    }
  }
}

// A match over a line break, opened from its row, selects exactly what was found, whichever
// line breaks the document has and however the run read it: the current document with its
// lines ending in a line feed alone, the open documents in their own form, files as they are.
TEST_F(SearchResultsInWindow, OpeningARowSelectsAMatchOverALineBreakWhole) {
  const struct {
    const char* Name;
    const wchar_t* File;
    std::string Bytes;
    const wchar_t* Selected;  // in the document's own line breaks
  } files[] = {{"CR LF", L"crlf.txt", "one\r\nxab\r\nabx\r\n", L"b\r\na"},
               {"LF", L"lf.txt", "one\nxab\nabx\n", L"b\na"}};
  for (const char* scope : {"current", "open documents", "folder"}) {
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(scope) + ", " + f.Name);
      TQvMemo* memo = Open(f.File, f.Bytes);
      TAdvSearchOptions o;
      o.sFind = L"b\\s+a";
      o.bRegular = true;
      o.bListItemsFound = true;
      o.bCurrent = scope == std::string("current");
      o.bAllOpen = scope == std::string("open documents");
      o.bFolder = scope == std::string("folder");
      o.sFolder = Dir.Path();
      o.sFileTypes = f.File;
      Run(o);
      TElTreeItemEx* row = nullptr;
      for (TElTreeItemEx* r : Rows())
        if (r->FExFile == memo->GetFilePath()) row = r;
      ASSERT_NE(row, nullptr);
      memo->SetTextCursor(0, 0, true);
      Form->SearchResults().ExtSearchView->SetSelected(row);
      Form->SearchResults().GoToSelected();
      ASSERT_EQ(Form->GetMemoControl(-1), memo);
      EXPECT_EQ(memo->GetSelText(), f.Selected);
      int sx = 0, sy = 0, ex = 0, ey = 0;
      memo->GetSelection(sx, sy, ex, ey);
      EXPECT_EQ(std::vector<int>({sx, sy, ex, ey}), std::vector<int>({2, 1, 1, 2}));
    }
  }
}

// The end of a run shows the count dialog or the error box while the worker still waits for
// that end to return. A modal window serves the window's messages and queued calls until it is
// closed: the answers here do the same for a while, and then close it. Each run must still end,
// its dialog or box say what it found, and its worker go once its thread has ended.
TEST_F(SearchResultsInWindow, ACountAndAFailedFindAllShowTheirDialogAndLetTheirWorkerGo) {
  testsupport::THangGuard guard("a count and a failed find all with their dialogs", 30000);
  Open(L"a.txt", "foo bar foo");
  Form->Show();
  // The window's own worker, each run wrapped to see when the window lets it go.
  struct TReleases {
    int Made = 0, Gone = 0;
  };
  auto releases = std::make_shared<TReleases>();
  class TWatchedRun : public ISearchRun {
   public:
    TWatchedRun(std::unique_ptr<ISearchRun> Run, std::shared_ptr<TReleases> Log)
        : FRun(std::move(Run)), FLog(std::move(Log)) {}
    ~TWatchedRun() override {
      FRun.reset();  // waits for the worker's thread
      ++FLog->Gone;
    }
    void Stop() override { FRun->Stop(); }

   private:
    std::unique_ptr<ISearchRun> FRun;
    std::shared_ptr<TReleases> FLog;
  };
  const TSearchWorkerFactory builtIn = SetSearchWorkerFactory(nullptr);
  ASSERT_TRUE(builtIn);
  struct TRestore {
    TSearchWorkerFactory Factory;
    ~TRestore() { SetSearchWorkerFactory(Factory); }
  } restore{builtIn};
  SetSearchWorkerFactory([builtIn, releases](const TAdvSearchOptions& o, TMainForm& w,
                                             TSearchResults& r) -> std::unique_ptr<ISearchRun> {
    std::unique_ptr<ISearchRun> run = builtIn(o, w, r);
    if (!run) return nullptr;
    ++releases->Made;
    return std::make_unique<TWatchedRun>(std::move(run), releases);
  });
  std::vector<std::wstring> shown;
  // Every request asked, for the message of a failure.
  std::wstring asked;
  Answer = [&](const TPromptRequest& R) -> TModalResult {
    asked += L"[kind " + std::to_wstring(static_cast<int>(R.Kind)) + L", type " +
             std::to_wstring(static_cast<int>(R.Type)) + L": " + R.Text + L"] ";
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 300;) {
      Application->ProcessMessages();
      Sleep(5);
    }
    if (auto* count = dynamic_cast<TSearchCountForm*>(R.Form))
      shown.push_back(L"count: " + count->memo->GetText());
    else if (R.Kind == TPromptKind::pkMessage && R.Type == TMsgDlgType::mtError)
      shown.push_back(R.Text.empty() ? L"empty error box" : L"error box");
    return mrOk;
  };
  Form->OpenSearchPanel(false);
  TSearchPanel* panel = Form->GetSearchPanel();
  TSearchResults& results = Form->SearchResults();
  auto runToItsEnd = [&](const char* Name, TButton* Button, int Runs) {
    shown.clear();
    SendMessageW(Button->GetInnerHandle(), BM_CLICK, 0, 0);
    // The box comes after the run has let its worker go: it is waited for too.
    for (const ULONGLONG start = GetTickCount64();
         (results.IsRunning() || releases->Gone < Runs || shown.empty()) && GetTickCount64() - start < 20000;) {
      Application->ProcessMessages();
      Sleep(2);
    }
    EXPECT_FALSE(results.IsRunning()) << Name;
    EXPECT_EQ(Runs, releases->Made) << Name;
    EXPECT_EQ(Runs, releases->Gone) << Name << ": the worker was not let go";
  };
  panel->cboFind->SetText(L"foo");
  runToItsEnd("count", panel->btnCount, 1);
  EXPECT_EQ(std::vector<std::wstring>{L"count: foo"}, shown);
  // An unbalanced parenthesis: the worker's pattern fails, and the box says so.
  SendMessageW(panel->cbRegEx->GetInnerHandle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(panel->GetToggles().RegEx);
  panel->cboFind->SetText(L"fo(o");
  runToItsEnd("find all", panel->btnFindAll, 2);
  EXPECT_EQ(std::vector<std::wstring>{L"error box"}, shown)
      << "asked: " << testing::PrintToString(asked) << "\nheader: "
      << testing::PrintToString(results.SearchResultHeader->GetCaption()) << "\nfind box: "
      << testing::PrintToString(panel->FindBoxText()) << ", regex " << panel->GetToggles().RegEx << ", pages "
      << Form->GetPageCount() << ", active " << Form->GetPageControl()->GetActivePageIndex() << ": "
      << [&] {
           std::wstring files;
           for (int p = 0; p < Form->GetPageCount(); ++p)
             if (TQvMemo* m = Form->GetMemoControl(p)) files += m->GetFilePath() + L"; ";
           return testing::PrintToString(files);
         }();
}

// While a macro is recorded the window keeps its tab: a row of another open document opens
// nothing, and selects nothing in the document shown.
TEST_F(SearchResultsInWindow, ARowOfAnotherDocumentSelectsNothingWhileTheTabIsHeld) {
  TQvMemo* a = Open(L"a.txt", "one two three\r\n");
  TQvMemo* b = Open(L"b.txt", "xx two\r\n");
  TAdvSearchOptions o;
  o.sFind = L"two";
  o.bAllOpen = true;
  o.bListItemsFound = true;
  Run(o);
  TElTreeItemEx* rowOfB = nullptr;
  for (TElTreeItemEx* row : Rows())
    if (row->FExFile == b->GetFilePath()) rowOfB = row;
  ASSERT_NE(rowOfB, nullptr);
  Form->GetPageControl()->SetActivePageIndex(0);
  a->SetTextCursor(2, 0, true);
  Form->SetMacroRecording(true);
  Form->SearchResults().ExtSearchView->SetSelected(rowOfB);
  Form->SearchResults().GoToSelected();
  Form->SetMacroRecording(false);
  EXPECT_EQ(Form->GetMemoControl(-1), a);
  EXPECT_EQ(a->GetSelText(), L"");
  EXPECT_EQ(a->GetCurX(), 2);
  EXPECT_EQ(a->GetCurY(), 0);
}

// The results come back at the height the user dragged their area to, also after a restart.
TEST_F(SearchResultsInWindow, TheResultsKeepTheHeightTheirSplitterWasDraggedTo) {
  Open(L"a.txt", "one two\r\n");
  Form->Show();
  Form->OpenSearchPanel(false);
  Form->ShowSearchResults(true);
  auto* splitter = dynamic_cast<TSplitter*>(Form->FindComponent(L"SearchSplitter"));
  ASSERT_NE(splitter, nullptr);
  TSearchPanel* panel = Form->GetSearchPanel();
  const int before = panel->GetHeight();
  // Dragged 40 pixels up through the splitter's window procedure.
  const HWND bar = splitter->GetHandle();
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1));
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(static_cast<short>(-39))));
  SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(10, static_cast<WORD>(static_cast<short>(-39))));
  ASSERT_EQ(panel->GetHeight(), before + 40);
  EXPECT_EQ(SettingsIni->ReadInteger(L"EditorMisc", L"SearchResultHeight", 0), before + 40);
  Form->ShowSearchResults(false);
  Form->ShowSearchResults(true);
  EXPECT_EQ(panel->GetHeight(), before + 40);
}

}  // namespace
