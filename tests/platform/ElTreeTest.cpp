// The owner-drawn tree, driven through its window: keys, clicks, scrolling, the update bracket
// and what its rows paint.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "platform/ElTree.h"
#include "platform/Exception.h"
#include "platform/Forms.h"

namespace {

void PressKey(HWND Wnd, WORD Key, wchar_t Char = 0) {
  SendMessageW(Wnd, WM_KEYDOWN, Key, 1);
  if (Char) SendMessageW(Wnd, WM_CHAR, Char, 1);
  SendMessageW(Wnd, WM_KEYUP, Key, 0xC0000001);
}

LPARAM At(int X, int Y) { return MAKELPARAM(X, Y); }

// The rows a tree shows, top to bottom.
std::vector<TElTreeItem*> Visible(TElTree& Tree) {
  std::vector<TElTreeItem*> out;
  for (int i = 0; i < Tree.GetVisibleCount(); ++i) out.push_back(Tree.GetVisibleItem(i));
  return out;
}

class ElTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form.SetBounds(50, 50, 400, 300);
    Tree = new TElTree(&Form);
    Tree->SetParent(&Form);
    Tree->SetBounds(0, 0, 300, 18 * 10 + 4);
    Form.Show();
  }
  // Top-level items named by their letters, each with Children[i] children "x1", "x2", ...
  void Fill(const std::vector<std::pair<std::wstring, int>>& Nodes) {
    for (const auto& [name, children] : Nodes) {
      TElTreeItem* node = Tree->Items().AddItem(nullptr);
      node->SetText(name);
      for (int i = 1; i <= children; ++i) Tree->Items().AddItem(node)->SetText(name + std::to_wstring(i));
    }
  }
  std::wstring Shown() {
    std::wstring out;
    for (TElTreeItem* item : Visible(*Tree)) out += item->GetText() + L" ";
    return out;
  }
  std::wstring SelectedText() { return Tree->GetSelected() ? Tree->GetSelected()->GetText() : L"(none)"; }

  TForm Form;
  TElTree* Tree = nullptr;
};

TEST_F(ElTreeTest, KeysMoveTheSelectionAndOpenAndCloseItems) {
  Fill({{L"a", 2}, {L"b", 1}, {L"c", 0}});
  HWND wnd = Tree->GetHandle();
  const struct {
    WORD Key;
    wchar_t Char;
    const wchar_t* Selected;
    const wchar_t* Shown;
  } steps[] = {
      {VK_DOWN, 0, L"a", L"a b c "},  // no selection yet: the first row
      {VK_RIGHT, 0, L"a", L"a a1 a2 b c "},
      {VK_RIGHT, 0, L"a1", L"a a1 a2 b c "},  // an open item: to its first child
      {VK_DOWN, 0, L"a2", L"a a1 a2 b c "},
      {VK_DOWN, 0, L"b", L"a a1 a2 b c "},
      {VK_LEFT, 0, L"b", L"a a1 a2 b c "},  // closed, no parent: stays
      {VK_UP, 0, L"a2", L"a a1 a2 b c "},
      {VK_LEFT, 0, L"a", L"a a1 a2 b c "},  // a child: to its parent
      {VK_LEFT, 0, L"a", L"a b c "},
      {VK_END, 0, L"c", L"a b c "},
      {VK_RIGHT, 0, L"c", L"a b c "},  // nothing to open
      {VK_HOME, 0, L"a", L"a b c "},
      {0, L'+', L"a", L"a a1 a2 b c "},
      {VK_NEXT, 0, L"c", L"a a1 a2 b c "},  // a page down runs to the last row
      {VK_PRIOR, 0, L"a", L"a a1 a2 b c "},
      {0, L'-', L"a", L"a b c "},
  };
  for (const auto& s : steps) {
    if (s.Key)
      PressKey(wnd, s.Key);
    else
      SendMessageW(wnd, WM_CHAR, s.Char, 1);
    EXPECT_EQ(s.Selected, SelectedText()) << s.Key << " " << char(s.Char);
    EXPECT_EQ(s.Shown, Shown()) << s.Key << " " << char(s.Char);
  }
}

TEST_F(ElTreeTest, ClosingAnItemTakesTheSelectionFromItsHiddenChildAndClearingDropsIt) {
  Fill({{L"a", 2}});
  TElTreeItem* child = Tree->Items().GetRootItem(0)->GetItem(1);
  Tree->SetSelected(child);  // selecting shows it: its parent opens
  EXPECT_EQ(L"a a1 a2 ", Shown());
  Tree->Items().GetRootItem(0)->Collapse();
  EXPECT_EQ(L"a", SelectedText());
  Tree->Items().Clear();
  EXPECT_EQ(nullptr, Tree->GetSelected());
  EXPECT_EQ(0, Tree->Items().GetCount());
  PressKey(Tree->GetHandle(), VK_DOWN);  // nothing to move to
  PressKey(Tree->GetHandle(), VK_RIGHT);
  EXPECT_EQ(nullptr, Tree->GetSelected());
}

TEST_F(ElTreeTest, AClickSelectsTheRowUnderItAndOneOnTheBoxTogglesTheItem) {
  Fill({{L"a", 2}, {L"b", 1}});
  HWND wnd = Tree->GetHandle();
  const int indent = Tree->GetChildIndent();
  const struct {
    int X, Y;
    const wchar_t* Selected;
    const wchar_t* Shown;
  } clicks[] = {
      {indent + 20, 18 + 5, L"b", L"a b "},
      {indent / 2, 5, L"b", L"a a1 a2 b "},        // the box of a: opens, selection stays
      {2 * indent + 10, 2 * 18 + 5, L"a2", L"a a1 a2 b "},
      {indent / 2, 5, L"a", L"a b "},              // closing a moves the selection up to it
      {indent + 20, 17 * 18, L"a", L"a b "},       // below the last row: nothing
  };
  for (const auto& c : clicks) {
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(c.X, c.Y));
    SendMessageW(wnd, WM_LBUTTONUP, 0, At(c.X, c.Y));
    EXPECT_EQ(c.Selected, SelectedText()) << c.X << "," << c.Y;
    EXPECT_EQ(c.Shown, Shown()) << c.X << "," << c.Y;
  }
  int dbl = 0;
  Tree->SetOnDblClick([&](TObject*) { ++dbl; });
  SendMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, At(indent + 20, 5));
  EXPECT_EQ(1, dbl);
}

TEST_F(ElTreeTest, ScrollingKeepsTheSelectionInViewAndFollowsTheBars) {
  // Rows wider than the tree: it scrolls sideways too.
  Tree->SetOnMeasureItemPart([&](TObject*, TElTreeItem*, int& Width, int&) { Width = 1000; });
  for (int i = 0; i < 100; ++i) Tree->Items().AddItem(nullptr)->SetText(std::to_wstring(i));
  HWND wnd = Tree->GetHandle();
  const int page = Tree->GetClientHeight() / Tree->GetLineHeight();
  PressKey(wnd, VK_END);
  EXPECT_EQ(L"99", SelectedText());
  EXPECT_EQ(100 - page, Tree->GetTopIndex());
  SCROLLINFO si{sizeof(si), SIF_ALL};
  GetScrollInfo(wnd, SB_VERT, &si);
  EXPECT_EQ(99, si.nMax);
  EXPECT_EQ(100 - page, si.nPos);
  SendMessageW(wnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(0, Tree->GetTopIndex());
  SendMessageW(wnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(page, Tree->GetTopIndex());
  SendMessageW(wnd, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(page - 1, Tree->GetTopIndex());
  SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(page + 2, Tree->GetTopIndex());
  // The row under a point counts from the first row shown.
  EXPECT_EQ(std::to_wstring(page + 2 + 2), Tree->GetItemAt(30, 2 * Tree->GetLineHeight() + 3)->GetText());
  SendMessageW(wnd, WM_HSCROLL, SB_BOTTOM, 0);
  const int left = Tree->ItemLeft(Tree->Items().GetRootItem(0));
  EXPECT_EQ(left + 1000 - Tree->GetClientWidth(), Tree->GetLeftPosition());
  SendMessageW(wnd, WM_HSCROLL, SB_LINEUP, 0);
  EXPECT_LT(Tree->GetLeftPosition(), left + 1000 - Tree->GetClientWidth());
  PressKey(wnd, VK_HOME);
  EXPECT_EQ(0, Tree->GetTopIndex());
}

TEST_F(ElTreeTest, AnUpdatePaintsNothingUntilItEnds) {
  int draws = 0;
  Tree->SetOnItemDraw([&](TObject*, TElTreeItem*, TCanvas&, const RECT&, bool) { ++draws; });
  UpdateWindow(Tree->GetHandle());
  draws = 0;
  Tree->Items().BeginUpdate();
  Tree->Items().BeginUpdate();  // updates nest
  for (int i = 0; i < 50; ++i) Tree->Items().AddItem(nullptr)->SetText(std::to_wstring(i));
  Tree->Items().GetRootItem(0)->SetText(L"changed");
  UpdateWindow(Tree->GetHandle());
  testsupport::PumpMessages();
  EXPECT_EQ(0, draws);
  SCROLLINFO si{sizeof(si), SIF_RANGE};
  GetScrollInfo(Tree->GetHandle(), SB_VERT, &si);
  EXPECT_EQ(0, si.nMax);  // the range waits too
  Tree->Items().EndUpdate();
  UpdateWindow(Tree->GetHandle());
  EXPECT_EQ(0, draws);
  Tree->Items().EndUpdate();
  UpdateWindow(Tree->GetHandle());
  EXPECT_GT(draws, 0);
  GetScrollInfo(Tree->GetHandle(), SB_VERT, &si);
  EXPECT_EQ(49, si.nMax);
}

TEST_F(ElTreeTest, RowsAreDrawnIndentedWithTheirBoxAndTheSelectionInTheHighlight) {
  Fill({{L"a", 1}, {L"b", 0}});
  Tree->Items().GetRootItem(0)->Expand();
  std::vector<std::pair<std::wstring, RECT>> drawn;
  Tree->SetOnItemDraw([&](TObject*, TElTreeItem* Item, TCanvas& Canvas, const RECT& Rect, bool bSelected) {
    drawn.emplace_back(Item->GetText() + (bSelected ? L"*" : L""), Rect);
    Canvas.Brush().SetColor(bSelected ? clRed : clLime);
    Canvas.FillRect(Rect);
  });
  Tree->SetSelected(Tree->Items().GetRootItem(0)->GetItem(0));
  TBitmap bmp;
  Tree->PaintTo(bmp);
  const int indent = Tree->GetChildIndent();
  const int h = Tree->GetLineHeight();
  ASSERT_EQ(3u, drawn.size());
  const struct {
    const wchar_t* Name;
    int Left, Top;
  } rows[] = {{L"a", indent, 0}, {L"a1*", 2 * indent, h}, {L"b", indent, 2 * h}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].Name, drawn[i].first);
    EXPECT_EQ(rows[i].Left, drawn[i].second.left) << i;
    EXPECT_EQ(rows[i].Top, drawn[i].second.top) << i;
  }
  EXPECT_EQ(clLime, bmp.GetPixel(indent + 5, h / 2));
  EXPECT_EQ(clRed, bmp.GetPixel(2 * indent + 5, h + h / 2));
  // The box of the open item: its frame left of the row, and the minus without a plus stroke.
  EXPECT_NE(ColorToRGB(clWindow), bmp.GetPixel((indent - 9) / 2, h / 2));
  EXPECT_EQ(ColorToRGB(clWindow), bmp.GetPixel((indent - 9) / 2 + 4, (h - 9) / 2 + 2));
  // An item without children has no box; nothing is painted before the child's indent.
  EXPECT_EQ(ColorToRGB(clWindow), bmp.GetPixel(indent / 2, 2 * h + h / 2));
  EXPECT_EQ(ColorToRGB(clWindow), bmp.GetPixel(indent + 2, h + h / 2));
}


// The rows a tree shows, walked from scratch: items under open items, depth first.
void ShownByWalk(TElTreeItem* Item, std::vector<TElTreeItem*>& Out) {
  Out.push_back(Item);
  if (Item->GetExpanded())
    for (int i = 0; i < Item->GetCount(); ++i) ShownByWalk(Item->GetItem(i), Out);
}

TEST_F(ElTreeTest, TheRowsShownFollowEveryAdditionOpeningAndClosing) {
  // Random steps, inside and outside an update: after each, the rows the tree shows (and
  // those it paints from) equal a walk of the items from scratch.
  std::mt19937 random(42);
  std::vector<TElTreeItem*> all;
  auto walk = [&] {
    std::vector<TElTreeItem*> out;
    for (int i = 0; i < Tree->Items().GetRootCount(); ++i) ShownByWalk(Tree->Items().GetRootItem(i), out);
    return out;
  };
  for (int step = 0; step < 2000; ++step) {
    const int what = static_cast<int>(random() % 100);
    TElTreeItem* some = all.empty() ? nullptr : all[random() % all.size()];
    if (what < 25 || !some) {
      all.push_back(Tree->Items().AddItem(nullptr));
    } else if (what < 30 && some->GetVirtualIndex() < 0 && some->GetCount() == some->GetVirtualCount()) {
      // Virtual rows under an item without children of its own; some of them made for good.
      some->AddVirtualChildren(1 + static_cast<int>(random() % 5));
      if (random() % 2) all.push_back(some->GetItem(static_cast<int>(random() % some->GetCount())));
    } else if (what < 50) {
      // A child of the last item added or of the last root, as rows of a run come, or of any item.
      TElTreeItem* parent = what < 35 ? all.back() : what < 40 ? Tree->Items().GetRootItem(Tree->Items().GetRootCount() - 1) : some;
      // An item with virtual children, or one of them, takes no children of its own.
      if (parent->GetVirtualCount() > 0 || parent->GetVirtualIndex() >= 0) {
        EXPECT_THROW(Tree->Items().AddItem(parent), EInvalidOperation);
        continue;
      }
      all.push_back(Tree->Items().AddItem(parent));
    } else if (what < 70) {
      some->Expand();
    } else if (what < 88) {
      some->Collapse();
    } else if (what < 92) {
      Tree->SetSelected(some);  // opens the items above it
    } else if (what < 95) {
      if (Tree->Items().IsUpdating())
        Tree->Items().EndUpdate();
      else
        Tree->Items().BeginUpdate();
    } else if (what < 96) {
      Tree->Items().Clear();
      all.clear();
    } else {
      Tree->SetTopIndex(static_cast<int>(random() % 50));
    }
    ASSERT_EQ(walk(), Visible(*Tree)) << "step " << step << ", what " << what;
  }
  if (Tree->Items().IsUpdating()) Tree->Items().EndUpdate();
}

TEST_F(ElTreeTest, TheBarsFollowTheRowsAcrossClearingAndFillingAgain) {
  HWND wnd = Tree->GetHandle();
  const int page = Tree->GetClientHeight() / Tree->GetLineHeight();
  SCROLLINFO si{sizeof(si), SIF_ALL};
  const int counts[] = {100, 0, 100, 3, 100};
  for (int n : counts) {
    Tree->Items().BeginUpdate();
    Tree->Items().Clear();
    for (int i = 0; i < n; ++i) Tree->Items().AddItem(nullptr)->SetText(std::to_wstring(i));
    Tree->Items().EndUpdate();
    GetScrollInfo(wnd, SB_VERT, &si);
    EXPECT_EQ(std::max(n - 1, 0), si.nMax) << n << " rows";
    EXPECT_EQ(n > page, (GetWindowLongW(wnd, GWL_STYLE) & WS_VSCROLL) != 0) << n << " rows";
  }
  // The bars are set again on a new window.
  Tree->DestroyHandle();
  wnd = Tree->GetHandle();
  GetScrollInfo(wnd, SB_VERT, &si);
  EXPECT_EQ(99, si.nMax);
}

// An item whose virtual children read "v" and their index; it counts the children it makes.
class TListItem : public TElTreeItem {
 public:
  explicit TListItem(int& Made) : FMade(Made) {}

 protected:
  std::unique_ptr<TElTreeItem> MakeVirtualChild(int Index) const override {
    ++FMade;
    auto item = std::make_unique<TElTreeItem>();
    item->SetText(L"v" + std::to_wstring(Index));
    return item;
  }

 private:
  int& FMade;
};

TEST_F(ElTreeTest, VirtualRowsAreShownWalkedAndPickedLikeItemsButMadeOnlyWhenAskedFor) {
  int made = 0;
  const int n = 200000;
  auto* list = static_cast<TListItem*>(Tree->Items().AddItem(nullptr, std::make_unique<TListItem>(made)));
  list->SetText(L"r");
  Tree->Items().BeginUpdate();
  for (int i = 0; i < n; i += 1000) list->AddVirtualChildren(1000);  // grown in steps, as rows arrive
  Tree->Items().EndUpdate();
  Tree->Items().AddItem(nullptr)->SetText(L"s");
  EXPECT_EQ(n + 2, Tree->Items().GetCount());
  EXPECT_EQ(2, Tree->GetVisibleCount());
  EXPECT_EQ(0, made);
  HWND wnd = Tree->GetHandle();
  PressKey(wnd, VK_DOWN);
  PressKey(wnd, VK_RIGHT);  // opens r
  EXPECT_EQ(n + 2, Tree->GetVisibleCount());
  // Painting a page makes its rows for the moment only; nothing is kept of them.
  std::vector<std::wstring> drawn;
  Tree->SetOnItemDraw([&](TObject*, TElTreeItem* Item, TCanvas&, const RECT&, bool) { drawn.push_back(Item->GetText()); });
  TBitmap bmp;
  Tree->PaintTo(bmp);
  const int page = Tree->GetClientHeight() / Tree->GetLineHeight();
  ASSERT_GE(drawn.size(), 3u);
  EXPECT_EQ((std::vector<std::wstring>{L"r", L"v0", L"v1"}), std::vector<std::wstring>(drawn.begin(), drawn.begin() + 3));
  EXPECT_LT(made, 1000) << "only the rows on screen and around them are made";
  SCROLLINFO si{sizeof(si), SIF_ALL};
  GetScrollInfo(wnd, SB_VERT, &si);
  EXPECT_EQ(n + 1, si.nMax);
  // Keys walk the rows as items; a row asked for is the same item every time.
  const struct {
    WORD Key;
    const wchar_t* Selected;
  } steps[] = {
      {VK_RIGHT, L"v0"}, {VK_DOWN, L"v1"}, {VK_END, L"s"}, {VK_UP, L"v199999"}, {VK_LEFT, L"r"}, {VK_NEXT, nullptr},
  };
  for (const auto& st : steps) {
    PressKey(wnd, st.Key);
    if (st.Selected) {
      EXPECT_EQ(st.Selected, SelectedText()) << st.Key;
    }
  }
  EXPECT_EQ(L"v" + std::to_wstring(page - 1), SelectedText()) << "a page down from r";
  EXPECT_EQ(Tree->GetSelected(), list->GetItem(page - 1));
  EXPECT_EQ(page, Tree->RowOf(Tree->GetSelected()));
  EXPECT_EQ(list, Tree->GetSelected()->GetParent());
  EXPECT_EQ(page - 1, Tree->GetSelected()->GetVirtualIndex());
  // A click picks the row under it; its rectangle is where it is painted.
  Tree->SetTopIndex(150000);
  const int y = 3 * Tree->GetLineHeight() + 4;
  SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(3 * Tree->GetChildIndent(), y));
  SendMessageW(wnd, WM_LBUTTONUP, 0, At(3 * Tree->GetChildIndent(), y));
  EXPECT_EQ(L"v150002", SelectedText());  // row 150003: r is row 0
  EXPECT_EQ(list->GetItem(150002), Tree->GetSelected());
  const RECT r = Tree->GetItemRect(Tree->GetSelected());
  EXPECT_EQ(3 * Tree->GetLineHeight(), r.top);
  EXPECT_EQ(2 * Tree->GetChildIndent() - Tree->GetLeftPosition(), r.left);
  EXPECT_LT(made, 2000);
  // Closing r takes the selection up to it, and clearing drops everything.
  list->Collapse();
  EXPECT_EQ(L"r", SelectedText());
  EXPECT_EQ(2, Tree->GetVisibleCount());
  EXPECT_THROW(Tree->Items().AddItem(list), EInvalidOperation);
  Tree->Items().Clear();
  EXPECT_EQ(0, Tree->Items().GetCount());
  EXPECT_EQ(nullptr, Tree->GetSelected());
}

// An item with a payload of its own, of a size chosen per type.
template <size_t N>
class TPayloadItem : public TElTreeItem {
 public:
  unsigned char Data[N];
};

TEST(ElTreeItemMemory, ItemsOfEverySizeKeepTheirContentsWhileOthersComeAndGo) {
  // Many items of several sizes (beyond a chunk of memory, and one larger than the pieces the
  // tree's memory cuts), each filled with its own number; freed in a random order and made
  // again: no item's bytes are ever another's.
  std::mt19937 random(7);
  struct TLive {
    std::unique_ptr<TElTreeItem> Item;
    unsigned char* Data;
    size_t Size;
    unsigned char Mark;
  };
  std::vector<TLive> live;
  auto make = [&](int Kind, unsigned char Mark) {
    TLive l;
    switch (Kind) {
      case 0: { auto p = std::make_unique<TPayloadItem<8>>(); l.Data = p->Data; l.Size = 8; l.Item = std::move(p); break; }
      case 1: { auto p = std::make_unique<TPayloadItem<200>>(); l.Data = p->Data; l.Size = 200; l.Item = std::move(p); break; }
      case 2: { auto p = std::make_unique<TPayloadItem<900>>(); l.Data = p->Data; l.Size = 900; l.Item = std::move(p); break; }
      default: { auto p = std::make_unique<TPayloadItem<5000>>(); l.Data = p->Data; l.Size = 5000; l.Item = std::move(p); break; }
    }
    std::fill(l.Data, l.Data + l.Size, Mark);
    l.Mark = Mark;
    live.push_back(std::move(l));
  };
  auto check = [&] {
    for (const TLive& l : live)
      for (size_t i = 0; i < l.Size; ++i) ASSERT_EQ(l.Mark, l.Data[i]);
  };
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20000; ++i) make(static_cast<int>(random() % 4), static_cast<unsigned char>(random()));
    check();
    std::shuffle(live.begin(), live.end(), random);
    live.resize(live.size() / 3);  // two thirds go, in no order
    check();
    for (int i = 0; i < 5000; ++i) make(static_cast<int>(random() % 4), static_cast<unsigned char>(random()));
    check();
    if (round == 1) live.clear();  // every item gone: the memory starts afresh
  }
  // Items of a tree, freed with it.
  {
    TForm form;
    auto* tree = new TElTree(&form);
    for (int i = 0; i < 1000; ++i) tree->Items().AddItem(tree->Items().AddItem(nullptr))->SetText(L"x");
    EXPECT_EQ(2000, tree->Items().GetCount());
  }
  check();
}

}  // namespace
