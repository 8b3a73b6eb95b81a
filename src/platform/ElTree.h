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
#include <functional>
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
  int GetCount() const { return static_cast<int>(FChildren.size()); }
  TElTreeItem* GetItem(int Index) const { return FChildren.at(static_cast<size_t>(Index)).get(); }
  bool GetHasChildren() const { return !FChildren.empty(); }
  // 0 for a top-level item.
  int GetLevel() const;
  bool GetExpanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  // The row's own height; 0: the tree's LineHeight.
  int GetHeight() const { return FHeight; }
  void SetHeight(int Value);

 private:
  friend class TElTree;
  friend class TElTreeItems;
  std::wstring FText;
  TElTreeItem* FParent = nullptr;
  TElTree* FTree = nullptr;
  std::vector<std::unique_ptr<TElTreeItem>> FChildren;
  bool FExpanded = false;
  int FHeight = 0;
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
  // The rows shown now (items whose parents are all expanded), top to bottom.
  const std::vector<TElTreeItem*>& VisibleItems();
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
  // An item is going away: the selection leaves it.
  void Forget(TElTreeItem* Item);
  // Item was just added, or is about to open or close: the rows shown are mended in place
  // where that is cheap, or marked for a new walk.
  void ItemAdded(TElTreeItem* Item);
  void ExpandingItem(TElTreeItem* Item, bool Expanding);
  void Changed();
  int RowHeight(TElTreeItem* Item);
  int RowWidth(TElTreeItem* Item);
  int PageRows();
  void UpdateScrollBars();
  void SetBars();
  void ScrollTo(int Bar, WORD Code);
  void MoveSelection(int Row);

  TElTreeItems FItems{*this};
  std::vector<TElTreeItem*> FVisible;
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
