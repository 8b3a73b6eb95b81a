#include "platform/ElTree.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/Exception.h"
#include "platform/Thread.h"

// ---- Item memory ------------------------------------------------------------------------------

namespace {

// Where every tree's items live. A search's results tree takes items by the million, each
// written once into memory that no one touched before, and on this system the first touch of a
// page costs far more than filling the item: the window's thread would spend most of its time
// taking those faults while the keys wait. So the items are cut from chunks whose pages a
// helper (a pool thread) has touched beforehand; pieces given back are reused by items of their
// size, and once no item lives the chunks go back to the system.
class TItemMemory {
 public:
  static constexpr size_t kUnit = 16;
  static constexpr size_t kLargest = 1024;  // larger items come from the heap
  static constexpr size_t kChunk = size_t(1) << 20;
  static constexpr size_t kAhead = 4;  // touched chunks kept ready at most

  static TItemMemory& Get() {
    // Never freed: items of trees freed during the program's exit still come back here.
    static TItemMemory* memory = new TItemMemory();
    return *memory;
  }

  void* Take(size_t Bytes) {
    const size_t size = Round(Bytes);
    bool prepare = false;
    void* p;
    {
      TExclusiveLock lock(FLock);
      void*& head = FFree[size / kUnit];
      if (head) {
        p = head;
        head = *static_cast<void**>(p);
      } else {
        if (FLeft < size) {
          void* chunk = nullptr;
          if (!FReady.empty()) {
            chunk = FReady.back();
            FReady.pop_back();
          }
          if (!chunk) chunk = VirtualAlloc(nullptr, kChunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
          if (!chunk) throw std::bad_alloc();
          FChunks.push_back(chunk);
          FAt = static_cast<char*>(chunk);
          FLeft = kChunk;
          // A tree that has filled a chunk or two is likely to fill more: the helper gets the
          // next ones ready.
          prepare = FChunks.size() >= 2 && !FPreparing && FReady.size() < kAhead;
          if (prepare) FPreparing = true;
        }
        p = FAt;
        FAt += size;
        FLeft -= size;
      }
      ++FLive;
    }
    if (prepare && !TrySubmitThreadpoolCallback(&TItemMemory::Prepare, this, nullptr)) {
      TExclusiveLock lock(FLock);
      FPreparing = false;
    }
    return p;
  }

  void Give(void* P, size_t Bytes) {
    std::vector<void*> chunks;
    {
      TExclusiveLock lock(FLock);
      void*& head = FFree[Round(Bytes) / kUnit];
      *static_cast<void**>(P) = head;
      head = P;
      if (--FLive > 0) return;
      // The last item is gone: every piece is free, and the chunks go.
      chunks.swap(FChunks);
      FFree.fill(nullptr);
      FAt = nullptr;
      FLeft = 0;
    }
    for (void* c : chunks) VirtualFree(c, 0, MEM_RELEASE);
  }

 private:
  static size_t Round(size_t Bytes) { return std::max(kUnit, (Bytes + kUnit - 1) / kUnit * kUnit); }

  // The helper: chunks taken from the system and every page written once, until kAhead wait.
  static void CALLBACK Prepare(PTP_CALLBACK_INSTANCE, void* Context) {
    auto& m = *static_cast<TItemMemory*>(Context);
    for (;;) {
      {
        TExclusiveLock lock(m.FLock);
        if (m.FReady.size() >= kAhead) {
          m.FPreparing = false;
          return;
        }
      }
      auto* chunk = static_cast<volatile char*>(VirtualAlloc(nullptr, kChunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
      if (!chunk) {
        TExclusiveLock lock(m.FLock);
        m.FPreparing = false;
        return;
      }
      for (size_t at = 0; at < kChunk; at += 4096) chunk[at] = 0;
      TExclusiveLock lock(m.FLock);
      m.FReady.push_back(const_cast<char*>(chunk));
    }
  }

  SRWLOCK FLock = SRWLOCK_INIT;
  std::array<void*, kLargest / kUnit + 1> FFree{};  // pieces given back, by size; each holds the next
  char* FAt = nullptr;  // the uncut rest of the newest chunk
  size_t FLeft = 0;
  std::vector<void*> FChunks;
  size_t FLive = 0;            // pieces given out and not back
  std::vector<void*> FReady;   // touched chunks no item uses yet
  bool FPreparing = false;     // the helper is at work
};

}  // namespace

// ---- TElTreeItem ------------------------------------------------------------------------------

void* TElTreeItem::operator new(size_t Bytes) {
  if (Bytes > TItemMemory::kLargest) return ::operator new(Bytes);
  return TItemMemory::Get().Take(Bytes);
}

void TElTreeItem::operator delete(void* P, size_t Bytes) noexcept {
  if (!P) return;
  if (Bytes > TItemMemory::kLargest)
    ::operator delete(P);
  else
    TItemMemory::Get().Give(P, Bytes);
}

TElTreeItem::~TElTreeItem() = default;

void TElTreeItem::SetText(const std::wstring& Value) {
  if (Value == FText) return;
  FText = Value;
  if (FTree) FTree->Changed();
}

int TElTreeItem::GetLevel() const {
  int level = 0;
  for (const TElTreeItem* p = FParent; p; p = p->FParent) ++level;
  return level;
}

TElTreeItem* TElTreeItem::GetItem(int Index) const {
  const int own = static_cast<int>(FChildren.size());
  if (Index < own) return FChildren.at(static_cast<size_t>(Index)).get();
  if (Index >= own + FVirtualCount) throw std::out_of_range("TElTreeItem::GetItem");
  if (!FMade) FMade = std::make_unique<std::map<int, std::unique_ptr<TElTreeItem>>>();
  std::unique_ptr<TElTreeItem>& made = (*FMade)[Index];
  if (!made) made = NewVirtualChild(Index);
  return made.get();
}

std::unique_ptr<TElTreeItem> TElTreeItem::MakeVirtualChild(int) const { return std::make_unique<TElTreeItem>(); }

std::unique_ptr<TElTreeItem> TElTreeItem::NewVirtualChild(int Index) const {
  std::unique_ptr<TElTreeItem> item = MakeVirtualChild(Index);
  item->FParent = const_cast<TElTreeItem*>(this);
  item->FTree = FTree;
  item->FVirtualIndex = Index;
  return item;
}

void TElTreeItem::AddVirtualChildren(int Count) {
  if (Count <= 0) return;
  if (!FChildren.empty() || FVirtualIndex >= 0)
    throw EInvalidOperation(L"Virtual children go only under an item without children of its own.");
  FVirtualCount += Count;
  if (!FTree) return;
  FTree->FItems.FCount += Count;
  FTree->VirtualAdded(this, Count);
  FTree->StructureChanged();
}

void TElTreeItem::SetExpanded(bool Value) {
  if (Value == FExpanded) return;
  FExpanded = Value;
  if (!FTree) return;
  // The runs shown are walked again: only items are walked, not virtual rows.
  FTree->FVisibleValid = false;
  // A collapsed item takes the selection of a hidden descendant.
  if (!Value)
    for (TElTreeItem* p = FTree->FSelected ? FTree->FSelected->FParent : nullptr; p; p = p->FParent)
      if (p == this) {
        FTree->FSelected = this;
        break;
      }
  FTree->StructureChanged();
  if (FTree->FOnItemExpanded) FTree->FOnItemExpanded(FTree, this);
}

void TElTreeItem::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = std::max(0, Value);
  if (FTree) FTree->Changed();
}

// ---- TElTreeItems -----------------------------------------------------------------------------

TElTreeItem* TElTreeItems::AddItem(TElTreeItem* Parent, std::unique_ptr<TElTreeItem> Item) {
  if (Parent && (Parent->FVirtualCount > 0 || Parent->FVirtualIndex >= 0))
    throw EInvalidOperation(L"An item with virtual children, or one of them, takes no children of its own.");
  TElTreeItem* item = Item.get();
  item->FParent = Parent;
  item->FTree = &FTree;
  (Parent ? Parent->FChildren : FRoots).push_back(std::move(Item));
  ++FCount;
  FTree.ItemAdded(item);
  FTree.StructureChanged();
  return item;
}

void TElTreeItems::Clear() {
  FTree.FSelected = nullptr;
  FRoots.clear();
  FCount = 0;
  FTree.FVisibleValid = false;
  FTree.FTopIndex = 0;
  FTree.FLeftPos = 0;
  FTree.StructureChanged();
}

void TElTreeItems::BeginUpdate() { ++FUpdateCount; }

void TElTreeItems::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FTree.FPending) FTree.StructureChanged();
}

// ---- TElTree ----------------------------------------------------------------------------------

TElTree::TElTree(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 200, 150);
  SetColor(clWindow);
  SetTabStop(true);
}

TElTree::~TElTree() {
  FSelected = nullptr;
  DestroyHandle();
}

void TElTree::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL | WS_HSCROLL;
}

void TElTree::SetLineHeight(int Value) {
  if (Value <= 0 || Value == FLineHeight) return;
  FLineHeight = Value;
  StructureChanged();
}

void TElTree::SetChildIndent(int Value) {
  if (Value < 0 || Value == FChildIndent) return;
  FChildIndent = Value;
  Changed();
}

void TElTree::WalkShown() {
  if (FVisibleValid) return;
  FRuns.clear();
  FRunStart.clear();
  FShownCount = 0;
  auto push = [&](TElTreeItem* Item, bool Children, int Count) {
    FRuns.push_back({Item, Children, Count});
    FRunStart.push_back(FShownCount);
    FShownCount += Count;
  };
  // Depth first, children only under expanded items.
  std::vector<TElTreeItem*> stack;
  for (auto it = FItems.FRoots.rbegin(); it != FItems.FRoots.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    TElTreeItem* item = stack.back();
    stack.pop_back();
    push(item, false, 1);
    if (!item->FExpanded) continue;
    if (item->FVirtualCount > 0) push(item, true, item->FVirtualCount);
    for (auto it = item->FChildren.rbegin(); it != item->FChildren.rend(); ++it) stack.push_back(it->get());
  }
  FVisibleValid = true;
}

int TElTree::GetVisibleCount() {
  WalkShown();
  return FShownCount;
}

size_t TElTree::RunAt(int Row, int& Within) {
  const auto at = std::upper_bound(FRunStart.begin(), FRunStart.end(), Row) - 1;
  const size_t run = static_cast<size_t>(at - FRunStart.begin());
  Within = Row - *at;
  return run;
}

TElTreeItem* TElTree::GetVisibleItem(int Row) {
  WalkShown();
  if (Row < 0 || Row >= FShownCount) return nullptr;
  int within = 0;
  const TShownRun& run = FRuns[RunAt(Row, within)];
  return run.Children ? run.Item->GetItem(static_cast<int>(run.Item->FChildren.size()) + within) : run.Item;
}

TElTreeItem* TElTree::PeekRow(int Row, std::unique_ptr<TElTreeItem>& Own) {
  int within = 0;
  const TShownRun& run = FRuns[RunAt(Row, within)];
  if (!run.Children) return run.Item;
  if (run.Item->FMade) {
    const auto made = run.Item->FMade->find(within);
    if (made != run.Item->FMade->end()) return made->second.get();
  }
  Own = run.Item->NewVirtualChild(within);
  return Own.get();
}

int TElTree::RowOf(const TElTreeItem* Item) {
  if (!Item || Item->FTree != this) return -1;
  WalkShown();
  const bool isVirtual = Item->FVirtualIndex >= 0;
  const TElTreeItem* key = isVirtual ? Item->FParent : Item;
  for (size_t i = 0; i < FRuns.size(); ++i)
    if (FRuns[i].Item == key && FRuns[i].Children == isVirtual) return FRunStart[i] + (isVirtual ? Item->FVirtualIndex : 0);
  return -1;
}

// Whether Item's row is shown: every item above it is open.
static bool Shown(const TElTreeItem* Item) {
  for (const TElTreeItem* p = Item->GetParent(); p; p = p->GetParent())
    if (!p->GetExpanded()) return false;
  return true;
}

void TElTree::ItemAdded(TElTreeItem* Item) {
  // A long list of rows is walked again only when a row appears somewhere other than at its
  // end: a walk touches every shown item, spread over all the memory the items take.
  if (!FVisibleValid) return;
  TElTreeItem* parent = Item->FParent;
  if (parent && !(parent->FExpanded && Shown(parent))) return;  // under a closed item: nothing shown changes
  // The new row is the last one shown when every item above it is the last of its level.
  for (const TElTreeItem* p = parent; p; p = p->FParent) {
    const auto& level = p->FParent ? p->FParent->FChildren : FItems.FRoots;
    if (level.back().get() != p) {
      FVisibleValid = false;
      return;
    }
  }
  FRuns.push_back({Item, false, 1});
  FRunStart.push_back(FShownCount);
  ++FShownCount;
}

void TElTree::VirtualAdded(TElTreeItem* Parent, int Count) {
  if (!FVisibleValid || !(Parent->FExpanded && Shown(Parent))) return;
  // The rows of a list that grows at its end: its run grows, or begins right after its parent.
  if (!FRuns.empty() && FRuns.back().Item == Parent) {
    if (FRuns.back().Children) {
      FRuns.back().Count += Count;
    } else {
      FRuns.push_back({Parent, true, Count});
      FRunStart.push_back(FShownCount);
    }
    FShownCount += Count;
    return;
  }
  FVisibleValid = false;
}

void TElTree::StructureChanged() {
  if (FItems.IsUpdating()) {
    FPending = true;
    return;
  }
  FPending = false;
  const int count = GetVisibleCount();
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, count - 1));
  UpdateScrollBars();
  Invalidate();
}

void TElTree::Changed() {
  if (FItems.IsUpdating()) {
    FPending = true;
    return;
  }
  Invalidate();
}

int TElTree::ItemLeft(const TElTreeItem* Item) const {
  // Every level keeps room for the box, so rows of one level line up with or without children.
  return (Item->GetLevel() + 1) * FChildIndent;
}

int TElTree::RowHeight(TElTreeItem* Item) {
  int width = GetClientWidth();
  int height = Item->FHeight > 0 ? Item->FHeight : FLineHeight;
  if (FOnMeasureItemPart) FOnMeasureItemPart(this, Item, width, height);
  return std::max(1, height);
}

int TElTree::RowWidth(TElTreeItem* Item) {
  int width = GetClientWidth() - ItemLeft(Item);
  int height = Item->FHeight > 0 ? Item->FHeight : FLineHeight;
  if (FOnMeasureItemPart) FOnMeasureItemPart(this, Item, width, height);
  return ItemLeft(Item) + std::max(0, width);
}

int TElTree::PageRows() { return std::max(1, GetClientHeight() / std::max(1, FLineHeight)); }

void TElTree::UpdateScrollBars() {
  if (!HandleAllocated() || FItems.IsUpdating()) return;
  // A bar that appears or goes changes the client area, and the resize that follows asks for
  // the bars again: that round is done here, after both bars are set, rather than inside.
  if (FUpdatingBars) {
    FBarsAgain = true;
    return;
  }
  FUpdatingBars = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FUpdatingBars};
  for (int round = 0; round < 3; ++round) {
    FBarsAgain = false;
    SetBars();
    if (!FBarsAgain) break;
  }
}

void TElTree::SetBars() {
  const int rows = GetVisibleCount();
  FContentWidth = 0;
  // The widest row among the ones on screen and a page around them: measuring every row of a
  // long result list on every change would cost more than the scroll range is worth.
  const int first = std::max(0, FTopIndex - PageRows());
  const int last = std::min(rows, FTopIndex + 2 * PageRows());
  for (int i = first; i < last; ++i) {
    std::unique_ptr<TElTreeItem> own;
    FContentWidth = std::max(FContentWidth, RowWidth(PeekRow(i, own)));
  }
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, rows - 1);
  si.nPage = static_cast<UINT>(PageRows());
  si.nPos = FTopIndex;
  // A bar is set only when it changes: setting it draws it again, which costs the system a
  // round trip even when nothing moved.
  auto set = [&](int Bar, TBarState& Was) {
    const TBarState now{si.nMax, si.nPage, si.nPos, true};
    if (Was.Set && Was.Max == now.Max && Was.Page == now.Page && Was.Pos == now.Pos) return;
    Was = now;
    SetScrollInfo(GetHandle(), Bar, &si, TRUE);
  };
  set(SB_VERT, FVertBar);
  const int client = GetClientWidth();
  FLeftPos = std::clamp(FLeftPos, 0, std::max(0, FContentWidth - client));
  si.nMax = std::max(0, FContentWidth - 1);
  si.nPage = static_cast<UINT>(std::max(1, client));
  si.nPos = FLeftPos;
  set(SB_HORZ, FHorzBar);
}

void TElTree::SetTopIndex(int Value) {
  const int count = GetVisibleCount();
  const int v = std::clamp(Value, 0, std::max(0, count - PageRows()));
  if (v == FTopIndex) return;
  FTopIndex = v;
  UpdateScrollBars();
  Changed();
}

void TElTree::SetLeftPosition(int Value) {
  const int v = std::clamp(Value, 0, std::max(0, FContentWidth - GetClientWidth()));
  if (v == FLeftPos) return;
  FLeftPos = v;
  UpdateScrollBars();
  Changed();
}

void TElTree::SetSelected(TElTreeItem* Value) {
  if (Value && Value->FTree != this) return;
  // A selected item is shown: its parents open.
  bool opened = false;
  for (TElTreeItem* p = Value ? Value->FParent : nullptr; p; p = p->FParent)
    if (!p->FExpanded) {
      p->FExpanded = true;
      opened = true;
    }
  if (opened) {
    FVisibleValid = false;
    StructureChanged();
  }
  FSelected = Value;
  if (Value) {
    const int row = RowOf(Value);
    if (row >= 0 && row < FTopIndex)
      SetTopIndex(row);
    else if (row >= 0 && row >= FTopIndex + PageRows())
      SetTopIndex(row - PageRows() + 1);
  }
  Changed();
}

TElTreeItem* TElTree::GetItemAt(int X, int Y) {
  if (X < 0 || Y < 0) return nullptr;
  const int rows = GetVisibleCount();
  int y = 0;
  for (int i = FTopIndex; i < rows; ++i) {
    std::unique_ptr<TElTreeItem> own;
    const int h = RowHeight(PeekRow(i, own));
    if (Y < y + h) return GetVisibleItem(i);
    y += h;
    if (y > GetClientHeight()) break;
  }
  return nullptr;
}

RECT TElTree::GetItemRect(TElTreeItem* Item) {
  const int row = RowOf(Item);
  int y = 0;
  const int client = GetClientHeight();
  for (int i = FTopIndex; row >= 0 && i <= row && y < client; ++i) {
    std::unique_ptr<TElTreeItem> own;
    const int h = RowHeight(i == row ? Item : PeekRow(i, own));
    if (i == row) return RECT{ItemLeft(Item) - FLeftPos, y, std::max(FContentWidth, GetClientWidth()) - FLeftPos, y + h};
    y += h;
  }
  return RECT{0, 0, 0, 0};
}

void TElTree::DrawItem(TElTreeItem* Item, const RECT& Rect, bool bSelected) {
  TCanvas& c = Canvas();
  if (FOnItemDraw) {
    FOnItemDraw(this, Item, c, Rect, bSelected);
    return;
  }
  c.Brush().SetColor(bSelected ? clHighlight : GetColor());
  c.FillRect(Rect);
  c.Font().SetColor(bSelected ? clHighlightText : clWindowText);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.TextOut(Rect.left + 2, Rect.top + 1, Item->FText);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TElTree::Paint() {
  TCanvas& c = Canvas();
  const RECT client = GetClientRect();
  c.Brush().SetColor(GetColor());
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.FillRect(client);
  const int rows = GetVisibleCount();
  int y = 0;
  for (int i = FTopIndex; i < rows && y < client.bottom; ++i) {
    // A virtual row that nothing holds is made for its painting only.
    std::unique_ptr<TElTreeItem> own;
    TElTreeItem* item = PeekRow(i, own);
    const int h = RowHeight(item);
    const int left = ItemLeft(item) - FLeftPos;
    if (item->GetHasChildren()) {
      // The plus or minus box, centred in the indent before the row.
      const int size = 9;
      const int bx = left - FChildIndent + (FChildIndent - size) / 2;
      const int by = y + (h - size) / 2;
      c.Pen().SetColor(clGrayText);
      c.Brush().SetColor(GetColor());
      c.Rectangle(bx, by, bx + size, by + size);
      c.Pen().SetColor(clWindowText);
      c.MoveTo(bx + 2, by + size / 2);
      c.LineTo(bx + size - 2, by + size / 2);
      if (!item->FExpanded) {
        c.MoveTo(bx + size / 2, by + 2);
        c.LineTo(bx + size / 2, by + size - 2);
      }
    }
    c.Font().Assign(Font());
    const RECT r{left, y, std::max(FContentWidth, static_cast<int>(client.right)) - FLeftPos, y + h};
    c.IntersectClip(RECT{std::max(0, static_cast<int>(r.left)), r.top, client.right, r.bottom});
    DrawItem(item, r, item == FSelected);
    c.ResetClip();
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    y += h;
  }
}

void TElTree::MoveSelection(int Row) {
  const int rows = GetVisibleCount();
  if (rows == 0) return;
  SetSelected(GetVisibleItem(std::clamp(Row, 0, rows - 1)));
}

void TElTree::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  const int rows = GetVisibleCount();
  const int row = FSelected ? RowOf(FSelected) : -1;
  switch (Key) {
    case VK_DOWN: MoveSelection(row + 1); break;
    case VK_UP: MoveSelection(row < 0 ? 0 : row - 1); break;
    case VK_NEXT: MoveSelection(row + PageRows()); break;
    case VK_PRIOR: MoveSelection(row - PageRows()); break;
    case VK_HOME: MoveSelection(0); break;
    case VK_END: MoveSelection(rows - 1); break;
    case VK_RIGHT:
      if (!FSelected) break;
      if (FSelected->GetHasChildren() && !FSelected->FExpanded)
        FSelected->Expand();
      else if (FSelected->GetHasChildren())
        SetSelected(FSelected->GetItem(0));
      break;
    case VK_LEFT:
      if (!FSelected) break;
      if (FSelected->FExpanded)
        FSelected->Collapse();
      else if (FSelected->FParent)
        SetSelected(FSelected->FParent);
      break;
    default:
      return;
  }
  Key = 0;
}

void TElTree::KeyPress(wchar_t& Key) {
  TCustomControl::KeyPress(Key);
  if (!FSelected) return;
  if (Key == L'+') {
    FSelected->Expand();
    Key = 0;
  } else if (Key == L'-') {
    FSelected->Collapse();
    Key = 0;
  }
}

void TElTree::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  TElTreeItem* item = GetItemAt(X, Y);
  if (!item) return;
  const int left = ItemLeft(item) - FLeftPos;
  if (item->GetHasChildren() && X >= left - FChildIndent && X < left && Button == TMouseButton::mbLeft) {
    item->SetExpanded(!item->FExpanded);
    return;
  }
  SetSelected(item);
}

bool TElTree::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  SetTopIndex(FTopIndex + (WheelDelta > 0 ? -3 : 3));
  return true;
}

void TElTree::Resize() {
  TCustomControl::Resize();
  UpdateScrollBars();
}

void TElTree::ScrollTo(int Bar, WORD Code) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(GetHandle(), Bar, &si);
  const int line = Bar == SB_VERT ? 1 : 16;
  int pos = si.nPos;
  switch (Code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
  }
  if (Bar == SB_VERT)
    SetTopIndex(pos);
  else
    SetLeftPosition(pos);
}

LRESULT TElTree::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_VSCROLL:
      ScrollTo(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      ScrollTo(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_GETDLGCODE:
      return DialogCode();
    default:
      break;
  }
  return TCustomControl::WndProc(Msg, wParam, lParam);
}
