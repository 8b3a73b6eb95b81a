// The display state kept in step with text, caret and worker: the rows repainted when the caret
// or the brace pair moves, the per-file state restored when a file is reopened, the tag pair
// after typing, the fold rescan after an edit, and the worker's results handed over through its
// synchronisation with the GUI thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "QvMemoTestPeer.h"

using memotest::Rows;

namespace {

// An editor that records the fold toggles it is asked for and finds the brace pair a test
// gives it.
class TProbeMemo : public TQvMemo {
 public:
  static std::unique_ptr<TProbeMemo> Make(const std::wstring& text) {
    std::unique_ptr<TProbeMemo> m(new TProbeMemo());
    m->AfterConstruction();
    TQvMemoTestPeer::PinCell(*m);
    TQvMemoTestPeer::SetText(*m, text);
    return m;
  }
  struct TToggle {
    char kind;  // 'n' fold, 'r' region
    int line;
    bool silent, all;
    bool operator==(const TToggle&) const = default;
  };
  std::vector<TToggle> Toggles;
  bool HasPair = false;
  TBracePoint PairLeft, PairRight;

  void ToggleNode(int Line, bool bSilent, bool bAll) override { Toggles.push_back({'n', Line, bSilent, bAll}); }
  void ToggleRegion(int Line, bool bSilent, bool bAll) override { Toggles.push_back({'r', Line, bSilent, bAll}); }
  bool CheckBraces(int, int) override {
    TQvMemoTestPeer::LeftBrace(*this) = HasPair ? PairLeft : TBracePoint();
    TQvMemoTestPeer::RightBrace(*this) = HasPair ? PairRight : TBracePoint();
    return HasPair;
  }
  std::vector<int> Lines(char kind) const {
    std::vector<int> r;
    for (const TToggle& t : Toggles)
      if (t.kind == kind) r.push_back(t.line);
    return r;
  }

 private:
  TProbeMemo() : TQvMemo(nullptr) {}
};

std::unique_ptr<TProbeMemo> FoldingMemo(int rows) {
  auto m = TProbeMemo::Make(Rows(rows));
  // A syntax with fold points turns folding by the syntax on.
  m->SetSyntaxStyles(std::make_unique<TQvCustomMemoStyles>());
  m->SetAllowNodes(true);
  m->SetRegionNodes(true);
  return m;
}

std::vector<int> Collected(TQvCustomMemo& m) {
  std::vector<int> r;
  for (int row : TQvMemoTestPeer::Alines(m)) {
    if (row == -1) break;
    r.push_back(row);
  }
  return r;
}

// Runs Proc the way the worker's synchronised call ends on the GUI thread: through the
// worker's link to the editor. False when the editor had gone.
bool DeliverFromWorker(const std::shared_ptr<TMemoWorkerLink>& link, const std::function<void(TQvCustomMemo&)>& Proc) {
  return link->Call(Proc);
}

}  // namespace

// ---- The per-file state -------------------------------------------------------------------------

TEST(QvMemoUpdates, FoldDataRestoresFoldsRegionsBookmarksAndLineMarksOnce) {
  auto m = FoldingMemo(30);
  m->SetFoldLines(L"4|9|");
  m->SetRegionLines(L"12|");
  m->SetBookmarkLines(L"10=2|11=3:4|99=5|");
  m->SetLinemarkLines(L"1|50|20|");
  m->UpdateFoldData(false);

  const std::vector<TProbeMemo::TToggle> expected{{'n', 4, true, false}, {'n', 9, true, false}, {'r', 12, true, false}};
  EXPECT_EQ(expected, m->Toggles);
  TQvMemoStrings& L = *m->GetLines();
  EXPECT_EQ(2, L.GetLineAttribute(10)->Bookmark);
  EXPECT_EQ(-1, L.GetLineAttribute(10)->BookmarkOffset);
  EXPECT_EQ(3, L.GetLineAttribute(11)->Bookmark);
  EXPECT_EQ(4, L.GetLineAttribute(11)->BookmarkOffset);
  EXPECT_TRUE(m->GetBookmarkListValue(2) && m->GetBookmarkListValue(3));
  EXPECT_FALSE(m->GetBookmarkListValue(5));  // its row lies beyond the document
  EXPECT_TRUE(L.GetLineAttribute(1)->GetLinemark());
  EXPECT_TRUE(L.GetLineAttribute(20)->GetLinemark());
  for (const std::wstring& s : {m->GetFoldLines(), m->GetRegionLines(), m->GetBookmarkLines(), m->GetLinemarkLines()})
    EXPECT_EQ(L"", s);
  EXPECT_TRUE(m->GetCanSaveFileInfo());

  // Consumed: a second call applies nothing again.
  m->Toggles.clear();
  m->UpdateFoldData(true);
  EXPECT_TRUE(m->Toggles.empty());

  // Text after the last bar is an unfinished entry.
  m->SetFoldLines(L"4|9");
  m->UpdateFoldData(false);
  EXPECT_EQ(std::vector<int>{4}, m->Lines('n'));
}

TEST(QvMemoUpdates, FoldDataMakesSelectionFoldsFromTheirEntries) {
  auto m = FoldingMemo(20);
  // A closed fold over rows 3..8; one reversed and one without its second colon do nothing.
  m->SetSelFoldLines(L"3:1:8|15:0:11|5:1|");
  m->UpdateFoldData(false);
  TQvMemoStrings& L = *m->GetLines();
  const TAttribute& head = *L.GetLineAttribute(3);
  const TAttribute& tail = *L.GetLineAttribute(8);
  EXPECT_TRUE(head.GetSelNodeHead());
  EXPECT_FALSE(head.GetSelNodeClosed());  // the toggle closes it
  EXPECT_TRUE(tail.GetSelNodeEnd());
  EXPECT_GT(head.SelNodeTopIdNr, 0);
  EXPECT_EQ(head.SelNodeTopIdNr, tail.SelNodeTopIdNr);
  EXPECT_EQ(std::vector<int>{3}, m->Lines('n'));
  for (int row : {5, 11, 15}) {
    EXPECT_FALSE(L.GetLineAttribute(row)->GetSelNodeHead()) << row;
    EXPECT_FALSE(L.GetLineAttribute(row)->GetSelNodeEnd()) << row;
  }
  EXPECT_TRUE(m->GetHaveSelNodes());
  EXPECT_EQ(L"", m->GetSelFoldLines());
}

TEST(QvMemoUpdates, FoldDataSkipsDamagedEntriesAndRestoresTheRest) {
  auto m = FoldingMemo(30);
  m->SetFoldLines(L"4|x|9|");
  m->SetSelFoldLines(L"a:1:6|2:1:b|12:1:14|");
  m->SetBookmarkLines(L"2=1|abc=3|5=q|6=7:z|7=4|");
  m->SetLinemarkLines(L"3|-|99999999999|8|");
  m->SetOpenCurX(2);
  m->SetOpenCurY(17);
  ASSERT_NO_THROW(m->UpdateFoldData(false));

  EXPECT_EQ((std::vector<int>{4, 9, 12}), m->Lines('n'));
  TQvMemoStrings& L = *m->GetLines();
  EXPECT_EQ(1, L.GetLineAttribute(2)->Bookmark);
  EXPECT_EQ(4, L.GetLineAttribute(7)->Bookmark);
  for (int row : {5, 6}) EXPECT_EQ(-1, L.GetLineAttribute(row)->Bookmark) << row;
  EXPECT_TRUE(L.GetLineAttribute(3)->GetLinemark());
  EXPECT_TRUE(L.GetLineAttribute(8)->GetLinemark());
  // The later steps still run: the caret is restored and saving the state is allowed.
  EXPECT_EQ(17, m->GetCurY());
  EXPECT_EQ(2, m->GetCurX());
  EXPECT_TRUE(m->GetCanSaveFileInfo());
}

TEST(QvMemoUpdates, FoldDataDropsBookmarkNumbersOutsideTheRangeOrGivenTwice) {
  auto m = FoldingMemo(30);
  m->SetBookmarkLines(L"1=12|2=-1|3=4|5=4|6=200|8=9|");
  m->UpdateFoldData(false);
  TQvMemoStrings& L = *m->GetLines();
  struct TCase {
    int row, bookmark;
  };
  for (const TCase c : {TCase{1, -1}, {2, -1}, {3, 4}, {5, -1}, {6, -1}, {8, 9}})
    EXPECT_EQ(c.bookmark, L.GetLineAttribute(c.row)->Bookmark) << "row " << c.row;
  int holders = 0;
  for (int i = 0; i < L.GetCount(); ++i) holders += L.GetLineAttribute(i)->Bookmark == 4;
  EXPECT_EQ(1, holders);
}

TEST(QvMemoUpdates, FoldDataRestoresCaretAndSelectionUnlessTheCaretRowIsGone) {
  {
    auto m = FoldingMemo(10);
    m->SetOpenCurX(3);
    m->SetOpenCurY(4);
    m->SetOpenSelStart(POINT{1, 2});
    m->SetOpenSelEnd(POINT{3, 4});
    m->UpdateFoldData(false);
    EXPECT_EQ(4, m->GetCurY());
    EXPECT_EQ(L"ow 2\r\nrow 3\r\nrow", m->GetSelText());
    EXPECT_EQ(0, m->GetOpenCurX());
    EXPECT_EQ(0, m->GetOpenSelEnd().y);
    EXPECT_TRUE(m->GetCanSaveFileInfo());
  }
  {
    // The remembered caret row equals the row count: everything to restore is forgotten and
    // the routine ends before the selection and before allowing the state to be saved.
    auto m = FoldingMemo(10);
    m->SetOpenCurX(1);
    m->SetOpenCurY(10);
    m->SetOpenSelStart(POINT{0, 1});
    m->SetOpenSelEnd(POINT{2, 3});
    m->UpdateFoldData(false);
    EXPECT_EQ(0, m->GetCurY());
    EXPECT_FALSE(m->HasSelection());
    EXPECT_EQ(0, m->GetOpenCurY());
    EXPECT_EQ(0, m->GetOpenSelEnd().x);
    EXPECT_FALSE(m->GetCanSaveFileInfo());
  }
  {
    // A caret the user has moved already stays.
    auto m = FoldingMemo(10);
    m->SetCursor(1, 6, true);
    m->SetOpenCurY(3);
    m->UpdateFoldData(false);
    EXPECT_EQ(6, m->GetCurY());
  }
}

TEST(QvMemoUpdates, FoldDataClosesAllOrNestedFoldsOnlyWithoutRememberedFolds) {
  for (const bool nested : {false, true}) {
    auto m = FoldingMemo(10);
    // Fold 1..8 holding fold 4..6, as the worker's scan leaves them: the live flags and their
    // Temp twins agree.
    for (const auto& [head, end, id] : {std::tuple{1, 8, 1}, std::tuple{4, 6, 2}}) {
      TAttribute* a = m->GetLineAttributes(head);
      a->SetNodeHead(true);
      a->SetTempNodeHead(true);
      a->NodeLevel = a->TempNodeLevel = static_cast<int8_t>(id);
      a->NodeTopIdNr = a->TempNodeTopIdNr = id;
      TAttribute* e = m->GetLineAttributes(end);
      e->SetNodeEnd(true);
      e->SetTempNodeEnd(true);
      e->NodeTopIdNr = e->TempNodeTopIdNr = id;
    }
    if (nested)
      m->SetOpenAndFoldNested(true);
    else
      m->SetOpenAndFoldAll(true);
    m->UpdateFoldData(false);
    // All: the outer fold closes and hides the inner one with its rows; nested: only the inner.
    EXPECT_EQ(!nested, m->GetLines()->GetLineAttribute(1)->GetNodeClosed()) << nested;
    EXPECT_EQ(nested, m->GetLines()->GetLineAttribute(4)->GetNodeClosed()) << nested;
    EXPECT_EQ(!nested, m->IsLineHidden(4)) << nested;
    EXPECT_TRUE(m->IsLineHidden(5)) << nested;
    EXPECT_FALSE(m->GetOpenAndFoldAll() || m->GetOpenAndFoldNested());
  }
  // Remembered folds win over closing everything.
  auto m = FoldingMemo(10);
  m->GetLineAttributes(1)->SetNodeHead(true);
  m->GetLineAttributes(1)->SetTempNodeHead(true);
  m->SetOpenAndFoldAll(true);
  m->SetFoldLines(L"1|");
  m->UpdateFoldData(false);
  EXPECT_FALSE(m->GetLines()->GetLineAttribute(1)->GetNodeClosed());
  EXPECT_FALSE(m->GetOpenAndFoldAll());
}

// ---- Rows repainted when the caret moves ---------------------------------------------------------

TEST(QvMemoUpdates, CaretMovesRepaintBraceRowsThenTheCaretRows) {
  auto m = TProbeMemo::Make(Rows(20));
  m->SetHighlightBracesWhenInside(false);
  auto oldPair = [&] {
    TQvMemoTestPeer::LeftBrace(*m) = TBracePoint{3, 2, 1};
    TQvMemoTestPeer::RightBrace(*m) = TBracePoint{0, 12, 1};
  };
  // Old braces on rows 2 and 12, the caret from row 5 to 6: the left brace's row is enough.
  oldPair();
  m->UpdateLineAndBraces(5, 6, false);
  EXPECT_EQ((std::vector<int>{2, 5, 6}), Collected(*m));
  EXPECT_EQ(-1, TQvMemoTestPeer::LeftBrace(*m).x);

  // The left brace on a caret row: the right one's row instead.
  TQvMemoTestPeer::LeftBrace(*m) = TBracePoint{3, 5, 1};
  TQvMemoTestPeer::RightBrace(*m) = TBracePoint{0, 12, 1};
  m->UpdateLineAndBraces(5, 6, false);
  EXPECT_EQ((std::vector<int>{12, 5, 6}), Collected(*m));

  // Same row, nothing moved: only the brace rows.
  oldPair();
  TQvMemoTestPeer::LeftBrace(*m).x = -1;
  TQvMemoTestPeer::RightBrace(*m).x = -1;
  m->UpdateLineAndBraces(5, 5, false);
  EXPECT_EQ(std::vector<int>{2}, Collected(*m));

  // A pair found at the caret adds its row; the moved pair repaints the caret row too.
  oldPair();
  m->HasPair = true;
  m->PairLeft = TBracePoint{1, 7, 1};
  m->PairRight = TBracePoint{4, 7, 1};
  m->UpdateLineAndBraces(5, 5, false);
  EXPECT_EQ((std::vector<int>{2, 7, 5}), Collected(*m));
  EXPECT_TRUE(m->GetUpdateCheckTagsToHighlight());
}

TEST(QvMemoUpdates, CaretMovesInWrappedTextRepaintTheLogicalLinesFirstRows) {
  auto m = TProbeMemo::Make(Rows(20));
  m->SetHighlightBracesWhenInside(false);
  m->SetWordWrap(true);
  m->SetWrapped(8, true);
  m->SetWrapped(9, true);  // row 9 continues the line that starts at row 7
  TQvMemoTestPeer::LeftBrace(*m) = TBracePoint{0, 15, 1};
  m->UpdateLineAndBraces(3, 9, false);
  EXPECT_EQ((std::vector<int>{15, 7, 3, 9}), Collected(*m));
}

TEST(QvMemoUpdates, BracesHighlightedFromInsideAreLeftToTheWorker) {
  auto m = TProbeMemo::Make(Rows(20));
  ASSERT_TRUE(m->GetHighlightBracesWhenInside());
  TQvMemoTestPeer::LeftBrace(*m) = TBracePoint{3, 2, 1};
  m->HasPair = true;
  m->UpdateLineAndBraces(5, 6, false);
  EXPECT_EQ((std::vector<int>{5, 6}), Collected(*m));
  EXPECT_EQ(3, TQvMemoTestPeer::LeftBrace(*m).x);
}

// ---- The tag pair after typing ---------------------------------------------------------------------

TEST(QvMemoUpdates, TypingInsideTheOpeningTagMovesThePositionsBehindTheCaret) {
  auto m = memotest::NewMemo(L"<div class=\"a\">text</div>\r\nx");
  m->SetIsHtml(true);
  m->SetHighlightHtml(true);
  m->SetHighlightXML(true);
  TTagPosData t;
  t.StartY = 0, t.StartX = 1, t.StartLen = 3;
  t.StartEndY = 0, t.StartEndX = 14, t.StartEndLen = 1;
  t.EndY = 0, t.EndX = 21, t.EndLen = 3;
  m->SetTagPosData(t);
  m->SetCursor(3, 0, true);  // inside "div"
  EXPECT_TRUE(m->UpdateTagPosData(2));
  EXPECT_EQ(16, m->GetTagPosData().StartEndX);
  EXPECT_EQ(23, m->GetTagPosData().EndX);
  EXPECT_EQ(1, m->GetTagPosData().StartX);

  // A caret behind every position moves nothing.
  m->SetCursor(25, 0, true);
  EXPECT_FALSE(m->UpdateTagPosData(2));

  // A page answers to the HTML switch alone.
  m->SetHighlightXML(false);
  m->SetCursor(3, 0, true);
  EXPECT_TRUE(m->UpdateTagPosData(2));
  EXPECT_EQ(18, m->GetTagPosData().StartEndX);
  m->SetHighlightXML(true);
  m->SetHighlightHtml(false);
  EXPECT_FALSE(m->UpdateTagPosData(2));
  EXPECT_EQ(18, m->GetTagPosData().StartEndX);
  // An XML document to the XML switch; a document of neither kind to none.
  m->SetIsHtml(false);
  m->SetXML(true);
  m->SetHighlightXML(false);
  m->SetHighlightHtml(true);
  EXPECT_FALSE(m->UpdateTagPosData(2));
  m->SetXML(false);
  EXPECT_FALSE(m->UpdateTagPosData(2));
}

// ---- Folds after an edit --------------------------------------------------------------------------

TEST(QvMemoUpdates, RegionUpdatesRequestARescanAndOpenWhatTheEditTouched) {
  auto m = FoldingMemo(10);
  m->SetUpdateFolding(false);
  m->UpdateRegion(-1, false, false);  // a rescan without opening anything
  EXPECT_TRUE(m->GetUpdateFolding());
  EXPECT_TRUE(m->Toggles.empty());

  // An edit on a closed region's head opens it.
  TAttribute* a = m->GetLineAttributes(4);
  a->SetRgn_Begin(true);
  a->SetRgn_Closed(true);
  m->SetUpdateFolding(false);
  m->UpdateRegion(4, false, false);
  EXPECT_TRUE(m->GetUpdateFolding());
  EXPECT_EQ((std::vector<TProbeMemo::TToggle>{{'r', 4, false, true}}), m->Toggles);

  // Forced on a closed fold's head: the fold opens with its nested folds.
  m->Toggles.clear();
  TAttribute* f = m->GetLineAttributes(6);
  f->SetNodeHead(true);
  f->SetNodeClosed(true);
  m->UpdateRegion(6, true, false);
  EXPECT_EQ((std::vector<TProbeMemo::TToggle>{{'n', 6, false, true}}), m->Toggles);

  // An untouched plain row changes nothing.
  m->Toggles.clear();
  m->SetUpdateFolding(false);
  m->UpdateRegion(1, false, false);
  EXPECT_FALSE(m->GetUpdateFolding());
  EXPECT_TRUE(m->Toggles.empty());
}

TEST(QvMemoUpdates, RegionUpdatesOfStyleSheetsAndMarkupAskForThePreviewAndTags) {
  auto m = FoldingMemo(5);
  auto styles = std::make_unique<TQvCustomMemoStyles>();
  styles->SetSyntaxName(L"css");
  m->SetSyntaxStyles(std::move(styles));
  m->UpdateRegion(1, false, false);
  EXPECT_TRUE(m->GetCanUpdatePreviewFile());
  EXPECT_FALSE(m->GetUpdateCodeExplorerTags());
  m->SetIsHtml(true);
  m->UpdateRegion(1, false, false);
  EXPECT_TRUE(m->GetUpdateCodeExplorerTags());
}

TEST(QvMemoUpdates, CachedLineStylesAreReplacedOnlyWhenValidOrForced) {
  auto m = memotest::NewMemo(Rows(5));
  TStyle s;
  s.NodeStyles.push_back(TNodeStyle{});
  s.NodeSection = 7;
  m->UpdateCachedLineStyle(2, s, false);  // no valid state stored: nothing
  bool cached = false;
  EXPECT_TRUE(m->GetLineStyle(2, cached).NodeStyles.empty());
  m->UpdateCachedLineStyle(2, s, true);
  TStyle got = m->GetLineStyle(2, cached);
  EXPECT_TRUE(cached);
  EXPECT_EQ(1u, got.NodeStyles.size());
  EXPECT_EQ(7, got.NodeSection);
  // A valid state keeps its own fields and takes the fold arrays.
  TStyle s2;
  s2.NodeSection = 99;
  s2.RegionStyles.push_back(TRegionStyle{});
  m->UpdateCachedLineStyle(2, s2, false);
  got = m->GetLineStyle(2, cached);
  EXPECT_EQ(7, got.NodeSection);
  EXPECT_TRUE(got.NodeStyles.empty());
  EXPECT_EQ(1u, got.RegionStyles.size());
  EXPECT_NO_THROW(m->UpdateCachedLineStyle(50, s, true));
}

// ---- The worker's results ------------------------------------------------------------------------

TEST(QvMemoUpdates, WorkerResultsArriveThroughTheLinkOnTheGuiThread) {
  memotest::TFakeWorkerScope scope;
  auto m = FoldingMemo(30);
  std::shared_ptr<TMemoWorkerLink> link = TQvMemoTestPeer::Link(*m);
  ASSERT_TRUE(link);

  // The brace pair.
  ASSERT_TRUE(DeliverFromWorker(link, [](TQvCustomMemo& e) { e.UpdateBraceLines(2, 3, 7, 9); }));
  EXPECT_EQ(2, TQvMemoTestPeer::LeftBrace(*m).x);
  EXPECT_EQ(3, TQvMemoTestPeer::LeftBrace(*m).Y);
  EXPECT_EQ(9, TQvMemoTestPeer::RightBrace(*m).Y);
  EXPECT_EQ(1, TQvMemoTestPeer::RightBrace(*m).len);

  // The word marked in the current method.
  ASSERT_TRUE(DeliverFromWorker(link, [](TQvCustomMemo& e) { e.UpdateMatchingWordsInMethod(L"count", 4, 12); }));
  EXPECT_EQ(L"count", m->GetHighlightMatchingWord());
  EXPECT_EQ(4, m->GetHighlightMatchingWordStart());
  EXPECT_EQ(12, m->GetHighlightMatchingWordEnd());

  // The fold structure the worker scanned into the Temp twins reaches the live flags.
  TAttribute* a = m->GetLineAttributes(5);
  a->SetTempNodeHead(true);
  a->TempNodeLevel = 1;
  m->SetFoldLines(L"5|");
  ASSERT_TRUE(DeliverFromWorker(link, [](TQvCustomMemo& e) { e.UpdateFoldData(false); }));
  EXPECT_TRUE(m->GetLines()->GetLineAttribute(5)->GetNodeHead());
  EXPECT_EQ(1, m->GetLines()->GetLineAttribute(5)->NodeLevel);
  EXPECT_EQ(std::vector<int>{5}, m->Lines('n'));

  // The code explorer's tags go to the application with the editor's own list.
  m->GetCodeExplorerTagsList().Add(L"function main");
  int fired = 0;
  m->SetOnUpdateCodeExplorerTagsList([&](TObject* Sender, const TStringList& ls, bool bNew, bool& bReturn) {
    ++fired;
    EXPECT_EQ(m.get(), Sender);
    EXPECT_EQ(&m->GetCodeExplorerTagsList(), &ls);
    EXPECT_TRUE(bNew);
    bReturn = true;
  });
  bool back = false;
  ASSERT_TRUE(DeliverFromWorker(link, [&](TQvCustomMemo& e) { e.UpdateCodeExplorerTagsList(true, back); }));
  EXPECT_EQ(1, fired);
  EXPECT_TRUE(back);

  // Once the editor has gone, a late result reaches nothing.
  m.reset();
  EXPECT_FALSE(DeliverFromWorker(link, [](TQvCustomMemo& e) { e.UpdateBraceLines(0, 0, 0, 0); }));
}
