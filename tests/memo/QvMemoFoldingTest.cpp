// Opening and closing folds: which rows a toggle, an open, a close or a walk over the document
// hides; where the caret and the top row go; the placeholder's double click; the fold around the
// caret; and random sequences of all of them against the store's visible count.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "QvMemoTestPeer.h"
#include "memo/syntax/QvMemoStyles.h"

using memotest::NewMemoOnForm;
using memotest::Rows;

namespace {

enum class TKind { Node, Region, User };

// Marks rows Head..End as one fold of the kind, written straight into the rows as the worker
// (or the user-fold command) leaves them.
void MarkFold(TQvCustomMemo& m, int Head, int End, int Id, TKind Kind, int Level = 1) {
  TAttribute* h = m.GetLineAttributes(Head);
  TAttribute* e = m.GetLineAttributes(End);
  switch (Kind) {
    case TKind::Node:
      h->SetNodeHead(true);
      h->NodeTopIdNr = Id;
      h->NodeLevel = static_cast<int8_t>(Level);
      e->SetNodeEnd(true);
      e->NodeTopIdNr = Id;
      break;
    case TKind::Region:
      h->SetRgn_Begin(true);
      h->NodeTopIdNr = Id;
      h->Rgn_Level = static_cast<int8_t>(Level);
      e->SetRgn_End(true);
      e->NodeTopIdNr = Id;
      break;
    case TKind::User:
      h->SetSelNodeHead(true);
      h->SelNodeTopIdNr = Id;
      e->SetSelNodeEnd(true);
      e->SelNodeTopIdNr = Id;
      break;
  }
}

// Rows that are not heads or ends belong to no fold (the store's reset id is 0).
void NoIds(TQvCustomMemo& m) {
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) {
    const TAttribute& a = m.GetInternalLines()->ReadLineAttribute(r);
    if (!a.GetNodeHead() && !a.GetNodeEnd() && !a.GetRgn_Begin() && !a.GetRgn_End())
      m.GetLineAttributes(r)->NodeTopIdNr = -1;
  }
}

// The hidden rows as a string of '.' (shown) and 'h' (hidden).
std::string Hidden(TQvCustomMemo& m) {
  std::string s;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) s += m.IsLineHidden(r) ? 'h' : '.';
  return s;
}

int UnhiddenRows(TQvCustomMemo& m) {
  int n = 0;
  for (int r = 0; r < m.GetLines()->GetCount(); ++r) n += !m.IsLineHidden(r);
  return n;
}

// Twelve rows: node 1..10 holding node 2..4 and region 5..8 (holding region 6..7); user fold
// at 9..10 would cross the outer node's end, so it is not here.
void MarkNested(TQvMemo& m) {
  m.SetAllowNodes(true);
  MarkFold(m, 1, 10, 1, TKind::Node, 1);
  MarkFold(m, 2, 4, 2, TKind::Node, 2);
  MarkFold(m, 5, 8, 3, TKind::Region, 1);
  MarkFold(m, 6, 7, 4, TKind::Region, 2);
  NoIds(m);
}

memotest::TMemoOnForm Nested(int Height = 20 * 16) {
  auto f = NewMemoOnForm(Rows(12), 400, Height);
  MarkNested(*f.Memo);
  return f;
}

TEST(QvMemoFolding, TogglesAndOpensHideTheRowsTheyCover) {
  struct Step {
    const char* Op;  // n: ToggleNode, r: ToggleRegion, N: OpenNode, R: OpenRegion
    int Row;
    bool Flag;  // bAll for the toggles, AOpen for the opens
    const char* Want;
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
  } cases[] = {
      {"a toggle closes, a second opens", {{"n", 2, false, "...hh......."}, {"n", 2, false, "............"}}},
      {"opening the outer keeps a closed inner closed",
       {{"n", 2, false, "...hh......."}, {"n", 1, false, "..hhhhhhhhh."}, {"n", 1, false, "...hh......."}}},
      {"opening the outer with bAll opens the inner",
       {{"n", 2, false, "...hh......."}, {"n", 1, false, "..hhhhhhhhh."}, {"n", 1, true, "............"}}},
      {"a closed inner region keeps its rows while the outer region opens",
       {{"r", 6, false, ".......h...."}, {"r", 5, false, "......hhh..."}, {"r", 5, false, ".......h...."}}},
      {"OpenNode closing the outer opens the inner with it",
       {{"n", 2, false, "...hh......."}, {"N", 1, false, "..hhhhhhhhh."}, {"N", 1, true, "............"}}},
      {"OpenRegion follows its region only", {{"R", 5, false, "......hhh..."}, {"R", 5, true, "............"}}},
      // A fold whose head is hidden under a closed outer fold keeps its rows hidden when it
      // opens: they show once the outer fold opens.
      {"opening a fold under a closed outer one",
       {{"n", 2, false, "...hh......."}, {"N", 1, false, "..hhhhhhhhh."}, {"n", 2, false, "..hhhhhhhhh."},
        {"n", 2, false, "..hhhhhhhhh."}, {"N", 2, true, "..hhhhhhhhh."}, {"n", 1, true, "............"}}},
      {"a row heading nothing does not toggle", {{"n", 0, false, "............"}, {"r", 3, false, "............"}}},
      // Each kind answers to its own operations only: a region closed stays closed when asked to
      // toggle or open it as a node, and the reverse.
      {"a closed region is no node",
       {{"r", 5, false, "......hhh..."}, {"n", 5, false, "......hhh..."}, {"N", 5, true, "......hhh..."}}},
      {"a closed node is no region",
       {{"n", 2, false, "...hh......."}, {"r", 2, false, "...hh......."}, {"R", 2, true, "...hh......."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = Nested();
    TQvMemo& m = *f.Memo;
    for (const Step& s : c.Steps) {
      const std::string op = s.Op;
      if (op == "n") m.ToggleNode(s.Row, false, s.Flag);
      if (op == "r") m.ToggleRegion(s.Row, false, s.Flag);
      if (op == "N") m.OpenNode(s.Row, s.Flag, true, false);
      if (op == "R") m.OpenRegion(s.Row, s.Flag, true);
      EXPECT_EQ(s.Want, Hidden(m)) << op << " " << s.Row;
      EXPECT_EQ(UnhiddenRows(m), m.GetVisibleLineCount());
    }
  }
}

TEST(QvMemoFolding, FoldsThatCannotClose) {
  struct Case {
    const char* Name;
    bool FoldComments, AllowNodes, Comment, OneRow;
    const char* WantToggle;
    const char* WantClose;  // OpenNode asks nothing about comments
  } cases[] = {
      {"an ordinary fold", false, true, false, false, "..hh..", "..hh.."},
      {"a comment fold while comments do not fold", false, true, true, false, "......", "..hh.."},
      {"a comment fold while they do", true, true, true, false, "..hh..", "..hh.."},
      {"a fold ending on its head row", false, true, false, true, "......", "......"},
      {"folding not allowed", false, false, false, false, "......", "......"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(Rows(6));
    TQvMemo& m = *f.Memo;
    m.SetAllowNodes(c.AllowNodes);
    m.SetFoldComments(c.FoldComments);
    MarkFold(m, 1, c.OneRow ? 1 : 3, 7, TKind::Node);
    NoIds(m);
    m.GetLineAttributes(1)->SetNodeComment(c.Comment);
    m.ToggleNode(1, false, false);
    EXPECT_EQ(c.WantToggle, Hidden(m));
    m.OpenNode(1, false, true, false);
    EXPECT_EQ(c.WantClose, Hidden(m));
  }
}

TEST(QvMemoFolding, ClosingPutsTheCaretOnTheTopRowOrTheNearestShownRowAboveIt) {
  // 40 rows, 5 on screen: the bar scrolls. Fold 10..30.
  struct Case {
    int Top, Caret, WantCaret, WantTop;
  } cases[] = {
      {0, 20, 0, 0},     // wherever the caret was, it goes to the top row
      {12, 35, 10, 10},  // the top row is hidden by the close: the head above it is taken
      {31, 2, 31, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.Top);
    auto f = NewMemoOnForm(Rows(40), 400, 5 * 16);
    TQvMemo& m = *f.Memo;
    m.SetAllowNodes(true);
    MarkFold(m, 10, 30, 3, TKind::Node);
    NoIds(m);
    m.ResizeScrollBars(false, 0);
    m.SetTopLine(c.Top);
    ASSERT_EQ(c.Top, m.GetTopLine());
    m.SetTextCursorValues(0, c.Caret);
    m.OpenNode(10, false, true, false);
    EXPECT_EQ(c.WantCaret, m.GetCurY());
    EXPECT_FALSE(m.IsLineHidden(m.GetCurY()));
    EXPECT_EQ(c.WantTop, m.GetTopLine());
  }
}

TEST(QvMemoFolding, ScrollBarAfterAFoldChange) {
  struct Case {
    const char* Name;
    int Rows, ScreenRows;
    bool Greedy;
    bool WantVisible;
    int WantMax, WantPage;
  } cases[] = {
      // 30 rows, fold 5..24 closed: 11 visible rows (the head shows).
      {"the rest still scrolls", 30, 5, false, true, 11, 5},
      {"greedy scrolling adds a page less two", 30, 5, true, true, 14, 5},
      {"the rest fits: the bar goes and the top resets", 30, 12, false, false, 11, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(Rows(c.Rows), 400, c.ScreenRows * 16);
    TQvMemo& m = *f.Memo;
    m.SetAllowNodes(true);
    m.SetGreedyVerticalScroll(c.Greedy);
    MarkFold(m, 5, 24, 9, TKind::Node);
    NoIds(m);
    m.ResizeScrollBars(false, 0);
    m.SetTopLine(3);
    m.ToggleNode(5, false, false);
    EXPECT_EQ(c.WantVisible, m.GetVScrollVisible());
    EXPECT_EQ(c.WantMax, m.GetVScrollMax());
    EXPECT_EQ(c.WantPage, m.GetVScrollPage());
    if (!c.WantVisible) {
      EXPECT_EQ(0, m.GetTopLine());
      EXPECT_EQ(0, m.GetVScrollPos());
    }
    EXPECT_EQ(5, m.GetCurY());  // the caret goes to the toggled head
  }
}

TEST(QvMemoFolding, WalksOverTheWholeDocument) {
  struct Case {
    const char* Name;
    void (*Run)(TQvMemo&);
    const char* Want;
  } cases[] = {
      {"CloseAllNodes closes the outermost folds only", [](TQvMemo& m) { m.CloseAllNodes(); }, "..hhhhhhhhh."},
      {"CloseAllNestedNodes leaves the outermost open", [](TQvMemo& m) { m.CloseAllNestedNodes(); }, "...hh..h...."},
      {"CloseNestedNodes closes what is inside one fold", [](TQvMemo& m) { m.CloseNestedNodes(1); }, "...hh.hhh..."},
      {"CloseNestedRegions on an outermost region", [](TQvMemo& m) { m.CloseNestedRegions(5); }, ".......h...."},
      {"CloseNestedRegions needs a region head", [](TQvMemo& m) { m.CloseNestedRegions(1); }, "............"},
      {"OpenAllNodes after closing everything",
       [](TQvMemo& m) {
         m.CloseAllNestedNodes();
         m.CloseAllNodes();
         m.OpenAllNodes(false, false);
       },
       "............"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = Nested();
    TQvMemo& m = *f.Memo;
    m.SetTextCursorValues(2, 9);
    c.Run(m);
    EXPECT_EQ(c.Want, Hidden(m));
    EXPECT_EQ(UnhiddenRows(m), m.GetVisibleLineCount());
  }
  // CloseAllNodes sends the view and the caret to the start.
  auto f = Nested(5 * 16);
  TQvMemo& m = *f.Memo;
  m.SetTextCursorValues(3, 11);
  m.CloseAllNodes();
  EXPECT_EQ(0, m.GetCurY());
  EXPECT_EQ(0, m.GetCurX());
  EXPECT_EQ(0, m.GetTopLine());
}

TEST(QvMemoFolding, OpenAllNodesWithResetClearsTheFoldData) {
  auto f = Nested();
  TQvMemo& m = *f.Memo;
  MarkFold(m, 11, 11, 5, TKind::User);  // user folds keep their marks
  m.CloseAllNodes();
  m.OpenAllNodes(false, true);
  EXPECT_EQ("............", Hidden(m));
  const TAttribute& outer = m.GetInternalLines()->ReadLineAttribute(1);
  EXPECT_FALSE(outer.GetNodeHead());
  EXPECT_FALSE(outer.GetNodeClosed());
  EXPECT_EQ(-1, outer.NodeTopIdNr);
  EXPECT_EQ(-1, outer.NodeLevel);
  EXPECT_FALSE(m.GetInternalLines()->ReadLineAttribute(5).GetRgn_Begin());
  EXPECT_TRUE(m.GetInternalLines()->ReadLineAttribute(11).GetSelNodeHead());
  EXPECT_TRUE(m.GetUpdateFolding());
  EXPECT_EQ(12, m.GetVisibleLineCount());
}

TEST(QvMemoFolding, NearestFolds) {
  auto f = Nested();
  TQvMemo& m = *f.Memo;
  MarkFold(m, 11, 11, 8, TKind::User);  // opens and ends on one row: never the nearest
  struct Find {
    int Index, Kind, Want;
  } finds[] = {
      {0, 2, -1}, {1, 0, 1}, {3, 0, 2}, {3, 1, -1}, {7, 1, 6}, {7, 0, 2}, {7, 2, 6}, {11, 2, 6}, {11, 0, 2},
  };
  for (const auto& c : finds) EXPECT_EQ(c.Want, m.FindNearestNodeLine(c.Index, c.Kind)) << c.Index << " " << c.Kind;

  // Closing and opening the nearest fold above the caret.
  m.SetTextCursorValues(0, 3);
  m.CloseNearestNode();
  EXPECT_EQ("...hh.......", Hidden(m));
  m.CloseNearestNode();  // the nearest is closed already: nothing
  EXPECT_EQ("...hh.......", Hidden(m));
  m.SetTextCursorValues(0, 7);
  m.CloseNearestRegion();
  EXPECT_EQ("...hh..h....", Hidden(m));
  m.OpenNearestRegion(7, false);  // a hidden row: the head above it opens
  EXPECT_EQ("...hh.......", Hidden(m));
  m.OpenNearestNode(4, true);
  EXPECT_EQ("............", Hidden(m));

  // A hidden row is opened by a find (its covering folds, nested ones first as needed) and by
  // an undo (everything around it).
  m.CloseAllNestedNodes();
  m.CloseAllNodes();
  ASSERT_EQ("..hhhhhhhhh.", Hidden(m));
  m.OpenHiddenLines(3, 3);
  EXPECT_FALSE(m.IsLineHidden(3));
  m.CloseAllNodes();
  m.OpenNodesOnHiddenLine(7);
  EXPECT_EQ("............", Hidden(m));
}

TEST(QvMemoFolding, DoubleClickOnThePlaceholderOpens) {
  auto f = NewMemoOnForm(Rows(8));
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  MarkFold(m, 2, 5, 4, TKind::Node);
  NoIds(m);
  m.ToggleNode(2, false, false);
  ASSERT_EQ("...hhh..", Hidden(m));
  const int x0 = m.TextLength(2, m.WLineLength(2), false, false) + TQvMemoTestPeer::GutterWidth(m) -
                 m.GetMargin() + 20;
  const int w = m.TextWidth(L"{...}");
  const int y = 2 * 16 + 4;
  struct Case {
    int X, Y;
    bool Want;
  } cases[] = {
      {x0 - 1, y, false}, {x0 + w + 1, y, false}, {x0, y + 16, false},  // the row below is no head
      {x0 + w, y, true},  {x0, y, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    if (!m.IsLineHidden(3)) m.ToggleNode(2, false, false);
    EXPECT_EQ(c.Want, m.PointOnFoldEllipsis(POINT{c.X, c.Y}));
    EXPECT_EQ(c.Want ? "........" : "...hhh..", Hidden(m));
  }
}

TEST(QvMemoFolding, FoldAroundTheCaretReportsOnlyChanges) {
  auto f = Nested();
  TQvMemo& m = *f.Memo;
  struct Step {
    int Caret;
    bool Want;
    int Start, End;
  } steps[] = {
      {3, true, 2, 4},    {4, false, 2, 4},  // within one fold: no change
      {6, true, 6, 7},    {7, false, 6, 7},  // a head row lies in its own fold
      {8, true, 5, 8},    {9, true, 1, 10},   {11, true, -1, -1},  // out of all folds
      {0, false, -1, -1},  // still outside: no change
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Caret);
    m.SetTextCursorValues(0, s.Caret);
    EXPECT_EQ(s.Want, m.CheckFoldHighlight());
    EXPECT_EQ(s.Start, m.GetCurFoldStart());
    EXPECT_EQ(s.End, m.GetCurFoldEnd());
  }
  m.SetHighlightFoldBlock(false);
  m.SetTextCursorValues(0, 3);
  EXPECT_FALSE(m.CheckFoldHighlight());
}

// Random documents of properly nested folds of all three kinds, with word wrap off and on, and
// random fold operations: after each step the store's visible count equals the rows not hidden,
// and the hidden rows are exactly those covered by a closed fold.
TEST(QvMemoFolding, RandomFoldSequencesKeepTheVisibleCount) {
  for (int seed = 1; seed <= 24; ++seed) {
    const bool wrap = seed % 2 == 0;
    SCOPED_TRACE(testing::Message() << "seed " << seed << (wrap ? " wrapped" : ""));
    std::mt19937 rng(static_cast<unsigned>(seed));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int lines = 20 + pick(30);
    std::wstring text;
    for (int i = 0; i < lines; ++i) {
      text += L"line " + std::to_wstring(i);
      if (wrap && pick(3) == 0) text += L" " + std::wstring(static_cast<size_t>(30 + pick(60)), L'x') + L" tail";
      if (i + 1 < lines) text += L"\r\n";
    }
    auto f = NewMemoOnForm(text, 200, 6 * 16);
    TQvMemo& m = *f.Memo;
    m.SetAllowNodes(true);
    if (wrap) m.SetWordWrap(true);
    // The first rows of the logical lines: folds open and end there.
    std::vector<int> starts;
    for (int r = 0; r < m.GetLines()->GetCount(); ++r)
      if (!m.GetWrapped(r)) starts.push_back(r);
    // Nested folds from a random bracket structure over the logical lines.
    std::vector<std::pair<int, int>> stack;  // open head line index, kind
    std::vector<int> heads;
    int id = 1;
    for (int i = 0; i < static_cast<int>(starts.size()); ++i) {
      const int choice = pick(4);
      if (choice == 0 && !stack.empty() && stack.back().first < i) {
        const auto [h, kind] = stack.back();
        stack.pop_back();
        MarkFold(m, starts[static_cast<size_t>(h)], starts[static_cast<size_t>(i)], id++, static_cast<TKind>(kind),
                 static_cast<int>(stack.size()) + 1);
        heads.push_back(starts[static_cast<size_t>(h)]);
      } else if (choice == 1) {
        stack.push_back({i, pick(3)});
      }
    }
    NoIds(m);
    if (heads.empty()) continue;
    for (int step = 0; step < 60; ++step) {
      const int head = heads[static_cast<size_t>(pick(static_cast<int>(heads.size())))];
      const int row = pick(m.GetLines()->GetCount());
      const int op = pick(12);
      switch (op) {
        case 0: m.ToggleNode(head, pick(2) == 0, pick(4) == 0); break;
        case 1: m.ToggleRegion(head, pick(2) == 0, pick(4) == 0); break;
        case 2: m.OpenNode(head, pick(2) == 0, true, pick(2) == 0); break;
        case 3: m.OpenRegion(head, pick(2) == 0, true); break;
        case 4: if (pick(4) == 0) m.CloseAllNodes(); break;
        case 5: m.CloseAllNestedNodes(); break;
        case 6: m.CloseNestedNodes(head); break;
        case 7: m.OpenNearestNode(row, pick(2) == 0); break;
        case 8: m.OpenHiddenLines(row, row + pick(5)); break;
        case 9: m.OpenNodesOnHiddenLine(row); break;
        case 10: if (pick(6) == 0) m.OpenAllNodes(true, false); break;
        case 11: m.SetTextCursorValues(0, row); m.CloseNearestNode(); m.CloseNearestRegion(); break;
      }
      SCOPED_TRACE(testing::Message() << "step " << step << ": operation " << op << " on head " << head << ", row "
                                       << row);
      ASSERT_EQ(UnhiddenRows(m), m.GetVisibleLineCount());
      std::set<int> covered;
      for (int h : heads) {
        const TAttribute& a = m.GetInternalLines()->ReadLineAttribute(h);
        const bool closed = (a.GetNodeHead() && a.GetNodeClosed()) || (a.GetSelNodeHead() && a.GetSelNodeClosed()) ||
                            (a.GetRgn_Begin() && a.GetRgn_Closed());
        if (!closed) continue;
        for (int r = h + 1; r <= m.GetNodeEndFromTopLine(h, true); ++r) covered.insert(r);
      }
      for (int r = 0; r < m.GetLines()->GetCount(); ++r)
        ASSERT_EQ(covered.count(r) > 0, m.IsLineHidden(r)) << "row " << r;
    }
  }
}

// ---- User folds and the fold commands ------------------------------------------------------------

int UserId(TQvMemo& m, int Row) { return m.GetInternalLines()->ReadLineAttribute(Row).SelNodeTopIdNr; }

TEST(QvMemoFolding, UserFoldsFromTheSelectionFoldWithoutASyntax) {
  struct Case {
    const char* Name;
    int Existing[2];  // a user fold already there (-1: none)
    int SelFrom, SelTo;
    const char* Want;
    int WantHead;  // the row carrying a user-fold head made by the command (-1: none made)
  } cases[] = {
      {"selected rows become a closed fold", {-1, -1}, 2, 4, "...hh...", 2},
      {"selected upwards", {-1, -1}, 5, 1, "..hhhh..", 1},
      {"a single row makes no fold", {-1, -1}, 3, 3, "........", -1},
      {"rows touching a user fold make none; the fold at the first row toggles", {2, 4}, 4, 6, "........", -1},
      {"the existing fold at the first row closes", {2, 4}, 2, 6, "...hh...", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto f = NewMemoOnForm(Rows(8));
    TQvMemo& m = *f.Memo;
    m.SetAllowNodes(true);
    ASSERT_EQ(nullptr, m.GetSyntaxStyles());
    if (c.Existing[0] >= 0) m.SelNodesAdd(c.Existing[0], c.Existing[1]);
    const int before = c.Existing[0] >= 0 ? UserId(m, c.Existing[0]) : 0;
    m.SetTextCursor(0, c.SelTo, false);
    if (c.SelFrom != c.SelTo) m.SetSelection2(0, c.SelFrom, 0, c.SelTo, false, false);
    m.acnAddSelectionFold();
    EXPECT_EQ(c.Want, Hidden(m));
    EXPECT_EQ(std::min(c.SelFrom, c.SelTo), m.GetCurY());
    EXPECT_EQ(0, m.GetCurX());
    EXPECT_FALSE(m.HasSelection());
    if (c.WantHead >= 0) {
      EXPECT_TRUE(m.GetInternalLines()->ReadLineAttribute(c.WantHead).GetSelNodeHead());
      EXPECT_GT(UserId(m, c.WantHead), 0);
      EXPECT_EQ(UserId(m, c.WantHead), UserId(m, std::max(c.SelFrom, c.SelTo)));
    }
    if (c.Existing[0] >= 0) {
      EXPECT_EQ(before, UserId(m, c.Existing[0])) << "the existing fold is kept";
      for (int r = 5; r < 8; ++r) EXPECT_FALSE(m.GetInternalLines()->ReadLineAttribute(r).GetSelNodeEnd()) << r;
    }
  }
}

TEST(QvMemoFolding, UserFoldIdentifiersAndRemoval) {
  auto f = NewMemoOnForm(Rows(10));
  TQvMemo& m = *f.Memo;
  m.SetAllowNodes(true);
  m.SelNodesAdd(2, 4);
  const int first = UserId(m, 2);
  m.SelNodesRemove(3);
  m.SelNodesAdd(2, 4);
  EXPECT_NE(first, UserId(m, 2)) << "a fold made again over the same rows gets a new identifier";
  EXPECT_TRUE(m.GetHaveSelNodes());

  struct Case {
    int Line;
    bool WantRemoved;
  } cases[] = {
      {5, false},  // below the end of the nearest user fold above: nothing
      {1, false},  // above every user fold: nothing
      {4, true},   // on the end row
      {2, true},   // on the head row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    if (!m.GetInternalLines()->ReadLineAttribute(2).GetSelNodeHead()) m.SelNodesAdd(2, 4);
    m.ToggleNode(2, false, false);
    ASSERT_EQ("...hh.....", Hidden(m));
    m.SetTextCursorValues(0, c.Line);
    m.acnRemoveSelectionFold();
    const TAttribute& head = m.GetInternalLines()->ReadLineAttribute(2);
    EXPECT_EQ(!c.WantRemoved, head.GetSelNodeHead());
    EXPECT_EQ(!c.WantRemoved, m.GetInternalLines()->ReadLineAttribute(4).GetSelNodeEnd());
    EXPECT_EQ(c.WantRemoved ? ".........." : "...hh.....", Hidden(m)) << "a removed fold is opened first";
    if (c.WantRemoved) {
      EXPECT_EQ(-1, head.SelNodeTopIdNr);
      EXPECT_FALSE(head.GetSelNodeClosed());
    } else {
      m.ToggleNode(2, false, false);
    }
  }
}

TEST(QvMemoFolding, ClosingTheFoldsNestedAroundTheCaret) {
  struct Case {
    bool Regions;
    int Caret;
    const char* Want;
  } cases[] = {
      {false, 9, "...hh.hhh..."},   // the folds around 6 and 5 and 2 end above the caret: row 1's
      {false, 3, "............"},   // nothing is nested in 2..4
      {false, 11, "............"},  // outside every fold
      {true, 7, ".......h...."},    // the outermost region around the caret is 5..8
      {true, 9, "............"},    // no region around the caret
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Regions << " " << c.Caret);
    auto f = Nested();
    TQvMemo& m = *f.Memo;
    m.SetTextCursorValues(0, c.Caret);
    if (c.Regions)
      m.acnCloseCurrentNestedRegions();
    else
      m.acnCloseCurrentNestedNodes();
    EXPECT_EQ(c.Want, Hidden(m));
  }
}

TEST(QvMemoFolding, FindIdItemLineNeedsASyntax) {
  auto f = Nested();
  TQvMemo& m = *f.Memo;
  m.GetLineAttributes(5)->ceListItem = ceFunction;
  EXPECT_EQ(-1, m.FindIdItemLine(3, ceFunction));
  auto styles = std::make_shared<TQvCustomMemoStyles>();
  styles->SetSyntaxName(L"Test");
  m.SetSyntaxStyles(styles);
  EXPECT_EQ(5, m.FindIdItemLine(3, ceFunction));
  EXPECT_EQ(-1, m.FindIdItemLine(3, ceClass));
  EXPECT_EQ(-1, m.FindIdItemLine(99, ceFunction));
}

// The area a command asked to paint: what it painted at once (some moves paint while they run)
// joined with what waits for the next paint.
class TPaintedArea {
 public:
  explicit TPaintedArea(HWND Wnd) : FWnd(Wnd) {
    Current = this;
    FOld = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~TPaintedArea() {
    SetWindowLongPtrW(FWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOld));
    Current = nullptr;
  }
  RECT Area() {
    RECT pending{};
    if (GetUpdateRect(FWnd, &pending, FALSE)) Add(pending);
    return FArea;
  }

 private:
  static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (Msg == WM_PAINT) {
      RECT r{};
      if (GetUpdateRect(Wnd, &r, FALSE)) Current->Add(r);
    }
    return CallWindowProcW(Current->FOld, Wnd, Msg, wParam, lParam);
  }
  void Add(const RECT& R) { UnionRect(&FArea, &FArea, &R); }
  static inline TPaintedArea* Current = nullptr;
  HWND FWnd;
  WNDPROC FOld = nullptr;
  RECT FArea{};
};

// Every fold command shows or hides rows all over the text area: it asks for the whole area to
// be painted again. Without that the screen kept the old picture (blank rows, placeholders of
// folds since opened) until something else repainted it, and no caret move or scroll did.
TEST(QvMemoFolding, EveryFoldCommandRepaintsTheTextArea) {
  struct Case {
    const char* Name;
    int Caret;
    void (*Before)(TQvMemo&);
    void (*Run)(TQvMemo&);
  } cases[] = {
      {"fold the nearest", 3, nullptr, [](TQvMemo& m) { m.CloseNearestNode(); }},
      {"fold the nearest region", 7, nullptr, [](TQvMemo& m) { m.CloseNearestRegion(); }},
      {"fold the nested", 9, nullptr, [](TQvMemo& m) { m.acnCloseCurrentNestedNodes(); }},
      {"fold the nested regions", 7, nullptr, [](TQvMemo& m) { m.acnCloseCurrentNestedRegions(); }},
      {"fold all", 9, nullptr, [](TQvMemo& m) { m.CloseAllNodes(); }},
      {"unfold the nearest", 3, [](TQvMemo& m) { m.CloseNearestNode(); }, [](TQvMemo& m) { m.OpenNearestNode(-1, false); }},
      {"unfold the nearest region", 7, [](TQvMemo& m) { m.CloseNearestRegion(); },
       [](TQvMemo& m) { m.OpenNearestRegion(-1, false); }},
      {"unfold all", 0, [](TQvMemo& m) { m.CloseAllNodes(); }, [](TQvMemo& m) { m.OpenAllNodes(false, true); }},
      {"unfold all of nested folds", 9, [](TQvMemo& m) { m.acnCloseCurrentNestedNodes(); },
       [](TQvMemo& m) { m.OpenAllNodes(false, true); }},
      {"fold from the selection", 11,
       [](TQvMemo& m) { m.SetSelection2(0, 10, 1, 11, false, false); }, [](TQvMemo& m) { m.acnAddSelectionFold(); }},
      {"remove an open user fold", 11,
       [](TQvMemo& m) {
         MarkFold(m, 10, 11, 7, TKind::User);
         m.SetHaveSelNodes(true);
       },
       [](TQvMemo& m) { m.acnRemoveSelectionFold(); }},
  };
  // One shown window for every case: hiding or destroying a shown window costs seconds here.
  auto f = Nested();
  TQvMemo& m = *f.Memo;
  ShowWindow(f.Form->GetHandle(), SW_SHOWNOACTIVATE);  // hidden windows collect no update region
  const HWND h = m.GetHandle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    m.OpenAllNodes(true, true);
    TQvMemoTestPeer::SetText(m, Rows(12));
    MarkNested(m);
    m.SetTopLine(0);
    m.SetTextCursorValues(0, c.Caret);
    if (c.Before) c.Before(m);
    ValidateRect(h, nullptr);
    const std::string before = Hidden(m);
    RECT area{};
    {
      TPaintedArea painted(h);
      c.Run(m);
      area = painted.Area();
    }
    if (std::string(c.Name) != "remove an open user fold") EXPECT_NE(before, Hidden(m)) << "the command changed no row";
    const RECT text = m.EditorRect(true, -1);
    EXPECT_LE(area.left, text.left);
    EXPECT_LE(area.top, text.top);
    EXPECT_GE(area.right, text.right);
    EXPECT_GE(area.bottom, text.bottom);
  }
}

}  // namespace
