#pragma once
// TElTree: a virtual, owner-drawn tree. Items hold children and an expanded state; the tree
// shows the items whose parents are all expanded, one row each, indented per level, with a
// plus or minus box before an item that has children. Each row is painted through OnItemDraw
// (the default draws the item's text); OnMeasureItemPart gives a row's width (for the
// horizontal scroll range) and may make it lower than LineHeight. One row is selected at a
// time. Keys: Up, Down, Page Up, Page Down, Home, End move the selection; Right expands (or
// goes to the first child), Left collapses (or goes to the parent); "+" "-" expand and
// collapse. A click selects the row under it, a click on the box toggles the item.
//
// While the item collection is in an update (BeginUpdate .. EndUpdate, nesting) the tree
// neither repaints nor recomputes its scroll bars; the last EndUpdate does both once.
//
// Virtual children: an item may stand for a number of leaf children that are not kept as items
// (AddVirtualChildren), for lists of millions of rows that are mostly never looked at. Such a
// child is made by its parent's MakeVirtualChild when something asks for it: GetItem and the
// row under a point or a key make it for good (it lives as long as its parent, so a selection
// or a caller's pointer stays valid); painting and measuring make one for that moment only.
// An item has either children of its own or virtual ones, and a virtual child has none.
// The rows shown are kept as runs (an item, or all the virtual children of an open item), so a
// tree of a few items with millions of virtual rows keeps a few entries.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"

class TElTree;

class TElTreeItem {
 public:
  TElTreeItem() = default;
  virtual ~TElTreeItem();
  TElTreeItem(const TElTreeItem&) = delete;
  TElTreeItem& operator=(const TElTreeItem&) = delete;
  // Items (of any derived class) live in memory made ready off the window's thread.
  static void* operator new(size_t Bytes);
  static void operator delete(void* P, size_t Bytes) noexcept;

  const std::wstring& GetText() const { return FText; }
  void SetText(const std::wstring& Value);
  TElTreeItem* GetParent() const { return FParent; }
  TElTree* GetTree() const { return FTree; }
  // Children, the virtual ones counted (GetItem makes a virtual child that is asked for).
  int GetCount() const { return static_cast<int>(FChildren.size()) + FVirtualCount; }
  TElTreeItem* GetItem(int Index) const;
  bool GetHasChildren() const { return !FChildren.empty() || FVirtualCount > 0; }
  // Adds Count virtual children after the ones there are. Not on an item with children of its
  // own, nor on a virtual child (EInvalidOperation).
  void AddVirtualChildren(int Count);
  int GetVirtualCount() const { return FVirtualCount; }
  // A virtual child's place among its parent's children; -1 for an item kept as one.
  int GetVirtualIndex() const { return FVirtualIndex; }
  // 0 for a top-level item.
  int GetLevel() const;
  bool GetExpanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  // The row's own height; 0: the tree's LineHeight.
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value);

 protected:
  // The virtual child at Index (0 .. GetVirtualCount() - 1), filled from what the item keeps
  // for its rows. The tree sets its parent and place. Default: a plain item.
  virtual std::unique_ptr<TElTreeItem> MakeVirtualChild(int Index) const;

 private:
  friend class TElTree;
  friend class TElTreeItems;
  // The virtual child at Index made and tied to this item, not kept.
  std::unique_ptr<TElTreeItem> NewVirtualChild(int Index) const;
  std::wstring FText;
  TElTreeItem* FParent = nullptr;
  TElTree* FTree = nullptr;
  std::vector<std::unique_ptr<TElTreeItem>> FChildren;
  bool FExpanded = false;
  int FHeight = 0;
  int FVirtualCount = 0;
  int FVirtualIndex = -1;
  // The virtual children made for good, by index (null until the first).
  mutable std::unique_ptr<std::map<int, std::unique_ptr<TElTreeItem>>> FMade;
};

// The tree's items: top-level items and their children, with the update bracket.
class TElTreeItems {
 public:
  explicit TElTreeItems(TElTree& Tree) : FTree(Tree) {}
  // Adds Item as the last child of Parent (nullptr: a top-level item); returns it.
  TElTreeItem* AddItem(TElTreeItem* Parent, std::unique_ptr<TElTreeItem> Item);
  TElTreeItem* AddItem(TElTreeItem* Parent) { return AddItem(Parent, std::make_unique<TElTreeItem>()); }
  template <typename T>
  T* AddItemOf(TElTreeItem* Parent) {
    return static_cast<T*>(AddItem(Parent, std::make_unique<T>()));
  }
  // Removes every item (the selection with them).
  void Clear();
  int GetRootCount() const { return static_cast<int>(FRoots.size()); }
  TElTreeItem* GetRootItem(int Index) const { return FRoots.at(static_cast<size_t>(Index)).get(); }
  // Every item, at all levels.
  int GetCount() const { return FCount; }
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }

 private:
  friend class TElTree;
  friend class TElTreeItem;
  TElTree& FTree;
  std::vector<std::unique_ptr<TElTreeItem>> FRoots;
  int FCount = 0;
  int FUpdateCount = 0;
};

class TElTree : public TCustomControl {
 public:
  explicit TElTree(TComponent* AOwner = nullptr);
  ~TElTree() override;

  TElTreeItems& Items() { return FItems; }
  TElTreeItem* GetSelected() const { return FSelected; }
  // Selects Item (nullptr: none) and scrolls it into view.
  void SetSelected(TElTreeItem* Value);
  int GetLineHeight() const { return FLineHeight; }
  void SetLineHeight(int Value);
  int GetChildIndent() const { return FChildIndent; }
  void SetChildIndent(int Value);
  // The rows shown now (items whose parents are all expanded), top to bottom: their number, and
  // the item of one (a virtual child is made for good; nullptr out of range).
  int GetVisibleCount();
  TElTreeItem* GetVisibleItem(int Row);
  // The row an item is shown in, or -1 when it is not shown.
  int RowOf(const TElTreeItem* Item);
  // The first row shown (an index into VisibleItems) and the horizontal scroll in pixels.
  int GetTopIndex() const { return FTopIndex; }
  void SetTopIndex(int Value);
  int GetLeftPosition() const { return FLeftPos; }
  void SetLeftPosition(int Value);
  // The item of the row at client point (X, Y), or nullptr.
  TElTreeItem* GetItemAt(int X, int Y);
  // The row's rectangle in client coordinates (empty when the item is not on screen).
  RECT GetItemRect(TElTreeItem* Item);
  // Where a row's own part begins: after its level's indent and the plus or minus box.
  int ItemLeft(const TElTreeItem* Item) const;

  // Sender, item, the canvas, the row's rectangle (from ItemLeft, scrolled), selected.
  using TItemDrawEvent =
      std::function<void(TObject* Sender, TElTreeItem* Item, TCanvas& Canvas, const RECT& Rect, bool bSelected)>;
  // Sender, item, its width and height (start: the client width and the row's height).
  using TMeasureItemEvent = std::function<void(TObject* Sender, TElTreeItem* Item, int& Width, int& Height)>;
  void SetOnItemDraw(TItemDrawEvent Value) { FOnItemDraw = std::move(Value); }
  void SetOnMeasureItemPart(TMeasureItemEvent Value) { FOnMeasureItemPart = std::move(Value); }
  void SetOnItemExpanded(std::function<void(TObject*, TElTreeItem*)> Value) { FOnItemExpanded = std::move(Value); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(wchar_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override;
  void Resize() override;
  void CreateWnd() override {
    // A new window has bars of its own.
    FVertBar = FHorzBar = TBarState{};
    UpdateScrollBars();
  }
  UINT DialogCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  virtual void DrawItem(TElTreeItem* Item, const RECT& Rect, bool bSelected);

 private:
  friend class TElTreeItem;
  friend class TElTreeItems;
  // The shape of the tree changed (items added, removed, expanded): rows and scroll range anew.
  void StructureChanged();
  // Item was just added, or Count virtual children under Parent: the rows shown are mended in
  // place where that is cheap, or marked for a new walk.
  void ItemAdded(TElTreeItem* Item);
  void VirtualAdded(TElTreeItem* Parent, int Count);
  void Changed();
  // The rows shown: a run is an item's own row, or the rows of all its virtual children.
  struct TShownRun {
    TElTreeItem* Item;
    bool Children;
    int Count;  // rows in the run
  };
  void WalkShown();
  // The run holding Row and Row's place in it.
  size_t RunAt(int Row, int& Within);
  // Row's item: the one made for good when there is one, else one made for this moment (kept
  // in Own).
  TElTreeItem* PeekRow(int Row, std::unique_ptr<TElTreeItem>& Own);
  int RowHeight(TElTreeItem* Item);
  int RowWidth(TElTreeItem* Item);
  int PageRows();
  void UpdateScrollBars();
  void SetBars();
  void ScrollTo(int Bar, WORD Code);
  void MoveSelection(int Row);

  TElTreeItems FItems{*this};
  std::vector<TShownRun> FRuns;
  std::vector<int> FRunStart;  // the first row of each run
  int FShownCount = 0;
  bool FVisibleValid = false;
  TElTreeItem* FSelected = nullptr;
  int FTopIndex = 0;
  int FLeftPos = 0;
  int FContentWidth = 0;
  int FLineHeight = 18;
  int FChildIndent = 14;
  bool FPending = false;  // a change waits for the end of the update
  // The bars are being set (a resize meanwhile asks for another round), and what each was set to.
  bool FUpdatingBars = false, FBarsAgain = false;
  struct TBarState {
    int Max = 0;
    UINT Page = 0;
    int Pos = 0;
    bool Set = false;
  };
  TBarState FVertBar, FHorzBar;
  TItemDrawEvent FOnItemDraw;
  TMeasureItemEvent FOnMeasureItemPart;
  std::function<void(TObject*, TElTreeItem*)> FOnItemExpanded;
};
