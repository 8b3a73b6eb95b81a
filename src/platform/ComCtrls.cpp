/*
 * Implements a tabbed page bar, a status bar and a tool bar, and a tooltip that asks its control
 * for the text when it is about to show. In the page bar, changes that affect the tabs' widths or
 * order end in Changed, which refits the row, places the pages and repaints, or only notes the
 * change while an update is open. Layout works the row out afresh from the captions, the fonts and
 * the scroll position FFirstTab; painting, hit tests and scrolling all read it, so what is drawn
 * and what is clicked agree. A page and its bar point at each other, and whichever goes first
 * clears the other's pointer.
 */
#include "platform/ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/Application.h"
#include "platform/Exception.h"

namespace {

// Text extents with a font, without a window: a memory context compatible with the screen.
SIZE MeasureText(TFont& Font, const std::wstring& Text) {
  static HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font.GetHandle());
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, Text.c_str(), static_cast<int>(Text.size()), &size);
  // The former font goes back in, because GDI cannot delete a font while a context still has it
  // selected, and this context stays for later calls.
  SelectObject(dc, old);
  return size;
}

// Sizes at 96 pixels per inch, scaled by the pixels per inch of the bar's font.
constexpr int kTabPadding = 8;  // between a tab's edge and its caption
constexpr int kMinTabWidth = 40;
constexpr int kMaxTabWidth = 260;  // longer captions end in "..."
constexpr int kCloseSize = 14;     // the largest close cross

bool IsEmptyRect(const RECT& R) {
  return R.right <= R.left || R.bottom <= R.top;
}
// The right and bottom edges are outside: of two tabs at 0..80 and 80..150, x = 80 belongs to the
// second only. An empty rectangle holds no point, so a button that is not shown cannot be hit.
bool Inside(const RECT& R, int X, int Y) {
  return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom;
}

// The glyphs of the row's buttons.
enum { kGlyphLeft, kGlyphRight, kGlyphDown };

}  // namespace

// ---------------------------------------------------------------------------------------------
// THintTip

namespace {

// The tool that covers the whole of Wnd.
TOOLINFOW ToolOf(HWND Wnd) {
  TOOLINFOW tool{};
  // The V2 size leaves out the structure's last field, with which common controls older than
  // version 6 would refuse it.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Wnd;
  // The window and this id together name the tool, so Destroy can build the same structure again
  // to delete it.
  tool.uId = reinterpret_cast<UINT_PTR>(Wnd);
  return tool;
}

}  // namespace

THintTip::~THintTip() {
  Destroy();
}

void THintTip::Destroy() {
  if (!FTip) return;
  // The control's window may be gone already; then there is no tool left to take out of the
  // tooltip.
  if (IsWindow(FWnd)) {
    TOOLINFOW tool = ToolOf(FWnd);
    SendMessageW(FTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // The tooltip belongs to the control's top-level window and is gone when that window went first.
  if (IsWindow(FTip)) DestroyWindow(FTip);
  FTip = nullptr;
}

void THintTip::Attach(HWND Wnd) {
  // A control whose window was made anew comes with another handle: the old tooltip is then
  // destroyed and a new one made. The same handle with a living tooltip changes nothing.
  if (Wnd == FWnd && FTip && IsWindow(FTip)) return;
  Destroy();
  FWnd = Wnd;
  if (!Wnd) return;
  FTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                         0, 0, 0, Wnd, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!FTip) return;
  // A maximum width is also what makes a tooltip honour line breaks; without one it shows a single
  // line.
  SendMessageW(FTip, TTM_SETMAXTIPWIDTH, 0, 800);
  TOOLINFOW tool = ToolOf(Wnd);
  // No text is stored in the tooltip: it asks with TTN_GETDISPINFOW each time, and the control's
  // WndProc passes that request to Answer.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(FTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void THintTip::Pop() {
  if (FTip) SendMessageW(FTip, TTM_POP, 0, 0);
}

bool THintTip::Answer(LPARAM lParam, const std::function<std::wstring()>& Text) {
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
  if (!FTip || info->hdr.hwndFrom != FTip || info->hdr.code != TTN_GETDISPINFOW) return false;
  // The tooltip breaks lines at "\r\n" only.
  std::wstring text = Text();
  // The text is built in a member because the tooltip reads it through the pointer after this call
  // has returned. A lone "\r" gets its "\n" ("a\rb" becomes "a\r\nb"), also at the very end, while
  // an existing "\r\n" stays as it is.
  FText.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    FText += text[i];
    if (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')) FText += L'\n';
  }
  info->lpszText = FText.data();
  info->hinst = nullptr;
  return true;
}

// ---------------------------------------------------------------------------------------------
// TElTabSheet

TElTabSheet::TElTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisible(false);  // the bar shows its active page only
  SetColor(clWindow);
}

TElTabSheet::~TElTabSheet() {
  // Null when the bar was destroyed first, since its destructor clears this pointer in its pages.
  if (FPageControl) FPageControl->RemovePage(this);
}

void TElTabSheet::SetPageControl(TElPageControl* Value) {
  if (Value == FPageControl) return;
  // Leaving comes before joining: RemovePage clears FPageControl and lets the old bar choose
  // another active page, then InsertPage sets the new bar.
  if (FPageControl) FPageControl->RemovePage(this);
  if (Value) {
    Value->InsertPage(this);
  } else {
    SetVisible(false);
    SetParent(nullptr);
  }
}

int TElTabSheet::GetPageIndex() const {
  return FPageControl ? FPageControl->IndexOfPage(this) : -1;
}

void TElTabSheet::SetPageIndex(int Value) {
  if (FPageControl) FPageControl->MovePage(this, Value);
}

void TElTabSheet::SetCaption(const std::wstring& Value) {
  if (Value == GetCaption()) return;
  TWinControl::SetCaption(Value);
  if (FPageControl) FPageControl->Changed();
}

void TElTabSheet::SetTabVisible(bool Value) {
  if (Value == FTabVisible) return;
  // Set before the hand-over below, so the search that starts at this page's own index passes it
  // over.
  FTabVisible = Value;
  if (!FPageControl) return;
  if (!Value && FPageControl->FActivePage == this) {
    // A hidden tab cannot stay active: the bar moves on as when the page leaves it.
    FPageControl->HandOverActive(FPageControl->IndexOfPage(this));
    return;
  }
  FPageControl->Changed();
}

void TElTabSheet::SetCloseButtonEnabled(bool Value) {
  if (Value == FCloseButtonEnabled) return;
  FCloseButtonEnabled = Value;
  if (FPageControl) FPageControl->Changed();
}

// ---------------------------------------------------------------------------------------------
// TElPageControl: pages

TElPageControl::TElPageControl(TComponent* AOwner)
    : TCustomControl(AOwner),
      FActiveTabFont(std::make_unique<TFont>()),
      FListMenu(std::make_unique<TPopupMenu>()) {
  SetBounds(0, 0, 289, 193);
  // A copy taken once: later changes to the bar's font do not reach the active tab's font.
  FActiveTabFont->Assign(Font());
  // The fonts decide the tabs' widths.
  Font().SetOnChange([this](TObject*) { Changed(); });
  FActiveTabFont->SetOnChange([this](TObject*) { Changed(); });
  // Ctrl+Tab steps through the pages from wherever the focus lies in them, before the focused
  // control (an editor that takes Tab) sees the key.
  if (Application)
    FShortCutId = Application->AddOnShortCut([this](const MSG& Msg, bool& Handled) {
      // GetKeyState is negative while a key is down, so the press is taken only with Ctrl down and
      // Alt up. With fewer than two pages there is nowhere to step to, and the key goes on to the
      // focused control.
      if (Handled || Msg.message != WM_KEYDOWN || Msg.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0 ||
          GetKeyState(VK_MENU) < 0 || !HandleAllocated() || GetPageCount() < 2)
        return;
      const HWND focus = GetFocus();
      // Every bar registers its own handler; one that does not hold the focus, itself or in a
      // window at any depth inside it, leaves the key to the others.
      if (focus != GetHandle() && !IsChild(GetHandle(), focus)) return;
      // Shift turns the direction round: not pressed means forward.
      SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
      Handled = true;
    });
}

TElPageControl::~TElPageControl() {
  // The handler captures this bar and must not outlive it. Application is already null when the
  // application object is being freed together with the components it owns.
  if (FShortCutId >= 0 && Application) Application->RemoveOnShortCut(FShortCutId);
  // Pages may live longer than the bar; with the pointer cleared, their destructors do not call
  // back into it.
  for (TElTabSheet* page : FPages) page->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

void TElPageControl::SelectNextPage(bool GoForward) {
  const int n = GetPageCount();
  const int active = GetActivePageIndex();
  int i = active;
  for (int step = 0; step < n; ++step) {
    // Adding n - 1 modulo n steps back by one without going negative: of 4 pages, page 0 leads to
    // (0 + 3) % 4 = 3. With no active page the search starts at the first or the last one.
    i = i < 0 ? (GoForward ? 0 : n - 1) : (i + (GoForward ? 1 : n - 1)) % n;
    if (i == active) return;  // round to the active page: no other one shows its tab
    TElTabSheet* page = GetPage(i);
    if (page && page->GetTabVisible()) {
      SetActivePage(page);
      return;
    }
  }
}

TElTabSheet* TElPageControl::GetPage(int Index) const {
  if (Index < 0 || Index >= GetPageCount()) return nullptr;
  return FPages[static_cast<size_t>(Index)];
}

int TElPageControl::IndexOfPage(const TElTabSheet* Page) const {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  return it == FPages.end() ? -1 : static_cast<int>(it - FPages.begin());
}

// Adds the page at the end, hidden, and does not make it active: even a bar's first page shows
// only after SetActivePage. Hiding it before it gets the bar as its parent keeps it from appearing
// over the active page.
void TElPageControl::InsertPage(TElTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  Page->SetVisible(false);
  // A page that has a window keeps it (and its document's windows) only under a parent that
  // has one too.
  if (Page->HandleAllocated() && (GetParent() || GetParentWindow())) GetHandle();
  Page->SetParent(this);
  Changed();
}

void TElPageControl::RemovePage(TElTabSheet* Page) {
  if (IndexOfPage(Page) < 0) return;
  // The owner lets go of what it holds of the page's controls while they still exist.
  if (FOnRemoveTab && !IsDestroying()) FOnRemoveTab(this, Page);
  // Looked up again because the handler may have moved the page or removed it itself.
  int index = IndexOfPage(Page);
  if (index < 0) return;
  FPages.erase(FPages.begin() + index);
  Page->FPageControl = nullptr;
  // These two are compared by address, and a page made later could lie at the same one, so neither
  // may keep a page that has left.
  if (FCloseDown == Page) FCloseDown = nullptr;
  if (FHintPage == Page) FHintPage = nullptr;
  FFirstTab = std::clamp(FFirstTab, 0, std::max(GetPageCount() - 1, 0));
  // While the bar is being destroyed, no other page is activated, nothing is laid out and no event
  // fires.
  if (IsDestroying()) {
    if (FActivePage == Page) FActivePage = nullptr;
    return;
  }
  if (FActivePage == Page)
    HandOverActive(index);  // the tab that took the leaving tab's place, else the one before it
  else
    Changed();
}

// Picks the nearest page with a visible tab, first from Index rightwards, then leftwards. When B
// leaves A, B, C, index 1 now holds C, which is taken; when C leaves, index 2 is past the end and
// the search falls back to B. OnChanging is not asked, as the old page cannot stay; OnChange fires
// even when no page is left to activate.
void TElPageControl::HandOverActive(int Index) {
  FActivePage = nullptr;
  for (int i = Index; i < GetPageCount() && !FActivePage; ++i)
    if (FPages[i]->FTabVisible) FActivePage = FPages[i];
  for (int i = std::min(Index, GetPageCount()) - 1; i >= 0 && !FActivePage; --i)
    if (FPages[i]->FTabVisible) FActivePage = FPages[i];
  if (FActivePage) MakeTabVisible(IndexOfPage(FActivePage));
  Changed();
  if (FOnChange) FOnChange(this);
}

void TElPageControl::MovePage(TElTabSheet* Page, int NewIndex) {
  int index = IndexOfPage(Page);
  if (index < 0) return;
  NewIndex = std::clamp(NewIndex, 0, GetPageCount() - 1);
  if (NewIndex == index) return;
  // NewIndex counts in the list without the page, and so is its final place: moving A to 2 in A,
  // B, C, D gives B, C, A, D. The active page is held by pointer and needs no adjusting.
  FPages.erase(FPages.begin() + index);
  FPages.insert(FPages.begin() + NewIndex, Page);
  Changed();
}

// Answers whether Page is the active one afterwards: false for a page of another bar, for a hidden
// tab and when OnChanging refuses. Null is accepted and leaves no page active. OnChange runs last,
// when the new page has been placed, or noted for later if an update is open.
bool TElPageControl::SetActivePage(TElTabSheet* Page) {
  if (Page == FActivePage) return true;
  if (Page && (IndexOfPage(Page) < 0 || !Page->FTabVisible)) return false;
  bool allow = true;
  if (FOnChanging) FOnChanging(this, Page, allow);
  if (!allow) return false;
  FActivePage = Page;
  if (Page) MakeTabVisible(IndexOfPage(Page));
  Changed();
  if (FOnChange) FOnChange(this);
  return true;
}

void TElPageControl::BeginUpdate() {
  ++FUpdateCount;
}

void TElPageControl::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count cannot drop below zero and hold
  // back later changes.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    Changed();
  }
}

// Does the work that Changed put off while the update stays open. The flag is cleared, so
// EndUpdate repeats the work only if something changes after this.
void TElPageControl::ApplyPendingLayout() {
  if (FUpdateCount == 0 || !FChangedInUpdate) return;
  FChangedInUpdate = false;
  FitRow();
  LayoutPages();
  Invalidate();
}

// Takes the steps in this order because the row has to be scrolled into a valid position before it
// is painted. Inside an update many changes cost just one layout at the end.
void TElPageControl::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  FitRow();
  LayoutPages();
  Invalidate();
}

void TElPageControl::FitRow() {
  TRowLayout row = Layout();
  if (!row.Overflow) {
    FFirstTab = 0;
    return;
  }
  // No room is left empty at the right end while tabs before the first one are scrolled away.
  while (FFirstTab > 0) {
    // Tries the row with one more tab on the left. With five tabs of 100, room for 250 and
    // FFirstTab at 4, tabs 3 and 4 take 200 and fit, so it becomes 3; from tab 2 they would take
    // 300, so it stays there.
    int x = 0;
    for (int i = FFirstTab - 1; i < GetPageCount(); ++i) x += row.Widths[i];
    if (x > row.TabsRight) break;
    --FFirstTab;
  }
}

RECT TElPageControl::GetPageRect() {
  RECT r = GetClientRect();
  // In a bar lower than its tab row the page gets height zero instead of a negative one.
  r.top = std::min<LONG>(FTabHeight, r.bottom);
  return r;
}

void TElPageControl::LayoutPages() {
  RECT r = GetPageRect();
  // The new page is shown before the old one is hidden, so the bar's background never shows.
  if (FActivePage) {
    FActivePage->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    FActivePage->SetVisible(true);
  }
  for (TElTabSheet* page : FPages)
    if (page != FActivePage) page->SetVisible(false);
}

void TElPageControl::Resize() {
  // The buttons sit at the row's right end: a width change moves them, and the system repaints
  // only the part a resize uncovers, which would leave the old buttons drawn where they were.
  InvalidateRect(RECT{0, 0, GetClientRect().right, FTabHeight});
  FitRow();
  // A narrower row may have pushed the active tab out at the right end.
  if (FActivePage) MakeTabVisible(IndexOfPage(FActivePage));
  if (FUpdateCount == 0) LayoutPages();
  TCustomControl::Resize();
}

// ---------------------------------------------------------------------------------------------
// TElPageControl: geometry of the row

void TElPageControl::SetTabHeight(int Value) {
  // The lower limit keeps room in the row for something to draw and click.
  Value = std::max(Value, 8);
  if (Value == FTabHeight) return;
  FTabHeight = Value;
  Changed();
}

int TElPageControl::Scaled(int Pixels) {
  int ppi = Font().GetPixelsPerInch();
  // At 144 pixels per inch 8 becomes 8 * 144 / 96 = 12. A font that reports no resolution leaves
  // the value unscaled.
  return ppi > 0 ? MulDiv(Pixels, ppi, 96) : Pixels;
}

int TElPageControl::ButtonWidth() {
  // Follows the row's height with a lower limit: at 96 pixels per inch a row 24 high gives buttons
  // 18 wide.
  return std::max(Scaled(12), FTabHeight - Scaled(6));
}

// Tells whether the cross has a place on the tab, which takes room in its width. A page whose
// closing is disabled keeps the place: its cross is drawn grey and does not react to a press.
bool TElPageControl::CloseButtonShown(int Index) const {
  const TElTabSheet* page = GetPage(Index);
  if (!page) return false;
  switch (FCloseButtonMode) {
    case TElCloseBtnMode::cbmAll:
      return true;
    case TElCloseBtnMode::cbmActive:
      return page == FActivePage;
    default:
      return false;
  }
}

int TElPageControl::TabWidth(int Index) {
  TElTabSheet* page = FPages[static_cast<size_t>(Index)];
  // Zero marks a hidden tab for Layout, which skips it. A shown tab cannot be mistaken for one, as
  // the clamp below gives it a minimum width.
  if (!page->FTabVisible) return 0;
  TFont& font = FUseActiveTabFont && page == FActivePage ? *FActiveTabFont : Font();
  // At 96 pixels per inch a caption of 100 takes 100 + 2 * 8 = 116; in a row 26 high the cross
  // adds 14 + 4, which makes 134. The active tab may use another font, so activating a page can
  // shift the tabs after it.
  int w = MeasureText(font, page->GetCaption()).cx + 2 * Scaled(kTabPadding);
  if (CloseButtonShown(Index)) w += CloseButtonSize() + 4;
  return std::clamp(w, Scaled(kMinTabWidth), Scaled(kMaxTabWidth));
}

int TElPageControl::CloseButtonSize() {
  // Leaves some air above and below: a row 24 high gives a cross of 12 at 96 pixels per inch,
  // while much higher rows stop at 14.
  return std::clamp(FTabHeight - Scaled(12), Scaled(8), Scaled(kCloseSize));
}

TElPageControl::TRowLayout TElPageControl::Layout() {
  TRowLayout row;
  int width = GetClientRect().right;
  int total = 0;
  row.Widths.reserve(FPages.size());
  for (int i = 0; i < GetPageCount(); ++i) {
    row.Widths.push_back(TabWidth(i));
    total += row.Widths.back();
  }
  // Whether the tabs fit is judged with the list button alone, since the scroll buttons appear
  // only once they do not. In a bar 300 wide with buttons of 18, tabs up to 282 fit; beyond that
  // all three buttons show and TabsRight drops to 300 - 54 = 246.
  row.Overflow = total > width - (FShowTabButtons ? ButtonWidth() : 0);
  row.TabsRight = FShowTabButtons ? width - ButtonWidth() * (row.Overflow ? 3 : 1) : width;
  int x = 0;
  for (int i = std::min(FFirstTab, GetPageCount()); i < GetPageCount() && x < row.TabsRight; ++i) {
    if (row.Widths[i] == 0) continue;
    // Widths has an entry for each page, hidden ones too, but Places only for tabs in view, so a
    // place must carry its page's index. The last rectangle is cut at TabsRight, which keeps
    // clicks on the buttons from reaching a tab.
    row.Places.push_back({i, RECT{x, 0, std::min(x + row.Widths[i], row.TabsRight), FTabHeight}});
    x += row.Widths[i];
  }
  return row;
}

// Moves FFirstTab just as far as needed to bring the tab into view and does not repaint; the
// callers do that.
void TElPageControl::MakeTabVisible(int Index) {
  if (Index < 0) return;
  TRowLayout row = Layout();
  if (!row.Overflow) {
    FFirstTab = 0;
    return;
  }
  if (Index < FFirstTab) {
    FFirstTab = Index;
    return;
  }
  int x = 0;
  // With tabs of 100, room for 250 and FFirstTab at 0, tab 3 ends at 400. Dropping tabs 0 and 1
  // brings that to 200, so FFirstTab becomes 2. A tab wider than the whole row ends up first and
  // stays cut off.
  for (int i = FFirstTab; i <= Index; ++i) x += row.Widths[i];
  while (x > row.TabsRight && FFirstTab < Index) x -= row.Widths[FFirstTab++];
}

// Only the sign of Delta counts: each call moves by one shown tab.
void TElPageControl::ScrollBy(int Delta) {
  int first = FFirstTab;
  if (Delta < 0) {
    // Hidden tabs have no width, so stopping at one would look like a click without effect.
    while (first > 0 && !FPages[--first]->FTabVisible) {
    }
  } else {
    // Only while the last tab does not fit yet.
    TRowLayout row = Layout();
    int x = 0;
    for (int i = FFirstTab; i < GetPageCount(); ++i) x += row.Widths[i];
    if (x > row.TabsRight) {
      while (first < GetPageCount() - 1 && !FPages[first]->FTabVisible) ++first;  // hidden ones
      if (first < GetPageCount() - 1) ++first;
    }
  }
  if (first == FFirstTab) return;
  FFirstTab = first;
  Invalidate();
}

// Gives the part of the tab in view, cut at the row's end, or an empty rectangle for a tab that is
// hidden, scrolled away or not there.
RECT TElPageControl::GetTabRect(int Index) {
  for (const TTabPlace& place : Layout().Places)
    if (place.Index == Index) return place.Rect;
  return RECT{0, 0, 0, 0};
}

RECT TElPageControl::CloseButtonIn(const RECT& Tab, int Index) {
  if (!CloseButtonShown(Index) || IsEmptyRect(Tab)) return RECT{0, 0, 0, 0};
  int size = CloseButtonSize();
  RECT r;
  // For a tab at 100..220 in a row 24 high with a cross of 12, the cross lies at 203..215 across
  // and 6..18 down.
  r.right = Tab.right - 5;
  r.left = r.right - size;
  r.top = (FTabHeight - size) / 2;
  r.bottom = r.top + size;
  if (r.left < Tab.left + 2) return RECT{0, 0, 0, 0};  // cut off at the row's end
  return r;
}

RECT TElPageControl::GetCloseButtonRect(int Index) {
  return CloseButtonIn(GetTabRect(Index), Index);
}

TElTabSheet* TElPageControl::GetTabAt(int X, int Y) {
  if (Y < 0 || Y >= FTabHeight) return nullptr;
  for (const TTabPlace& place : Layout().Places)
    if (Inside(place.Rect, X, Y)) return FPages[static_cast<size_t>(place.Index)];
  return nullptr;
}

RECT TElPageControl::GetListButtonRect() {
  if (!FShowTabButtons) return RECT{0, 0, 0, 0};
  int w = GetClientRect().right;
  return RECT{w - ButtonWidth(), 0, w, FTabHeight};
}

RECT TElPageControl::GetScrollLeftRect() {
  if (!FShowTabButtons || !Layout().Overflow) return RECT{0, 0, 0, 0};
  RECT r = GetListButtonRect();
  // The list button is at the far right, with scroll right and scroll left before it. At a width
  // of 300 and buttons of 18 they start at 282, 264 and 246, the last being where Layout ends the
  // tabs.
  OffsetRect(&r, -2 * ButtonWidth(), 0);
  return r;
}

RECT TElPageControl::GetScrollRightRect() {
  if (!FShowTabButtons || !Layout().Overflow) return RECT{0, 0, 0, 0};
  RECT r = GetListButtonRect();
  OffsetRect(&r, -ButtonWidth(), 0);
  return r;
}

// ---------------------------------------------------------------------------------------------
// TElPageControl: look

void TElPageControl::SetCloseButtonMode(TElCloseBtnMode Value) {
  if (Value == FCloseButtonMode) return;
  FCloseButtonMode = Value;
  Changed();
}

void TElPageControl::SetShowTabButtons(bool Value) {
  if (Value == FShowTabButtons) return;
  FShowTabButtons = Value;
  Changed();
}

// Colours do not change a tab's width, so repainting is enough and no new layout is needed.
void TElPageControl::SetColour(TColor& Field, TColor Value) {
  if (Value == Field) return;
  Field = Value;
  Invalidate();
}

void TElPageControl::SetUseActiveTabFont(bool Value) {
  if (Value == FUseActiveTabFont) return;
  FUseActiveTabFont = Value;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// TElPageControl: painting

void TElPageControl::Paint() {
  TCanvas& c = Canvas();
  RECT client = GetClientRect();
  RECT row{0, 0, client.right, std::min<LONG>(FTabHeight, client.bottom)};
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(FTabBkColor);
  c.FillRect(row);
  if (client.bottom > row.bottom) {
    // Below the row lies the active page; with none, the bar's own colour.
    c.Brush().SetColor(GetColor());
    c.FillRect(RECT{0, row.bottom, client.right, client.bottom});
  }
  // The line under the row, broken by the active tab.
  c.Pen().SetColor(FFlatTabBorderColor);
  // Drawn before the tabs: the active tab's background then covers its stretch of the line, while
  // inactive tabs draw theirs again.
  c.MoveTo(0, row.bottom - 1);
  c.LineTo(client.right, row.bottom - 1);

  TRowLayout layout = Layout();
  // Keeps a tab that is drawn in full width from running under the buttons.
  c.IntersectClip(RECT{0, 0, layout.TabsRight, row.bottom});
  for (const TTabPlace& place : layout.Places) {
    // A tab cut off at the row's end is drawn whole and clipped.
    RECT whole = place.Rect;
    whole.right = whole.left + layout.Widths[place.Index];
    DrawTab(c, place.Index, whole, CloseButtonIn(place.Rect, place.Index));
  }
  c.ResetClip();

  if (!FShowTabButtons) return;
  if (layout.Overflow) {
    DrawButton(c, GetScrollLeftRect(), kGlyphLeft, FFirstTab > 0);
    DrawButton(c, GetScrollRightRect(), kGlyphRight, true);
  }
  DrawButton(c, GetListButtonRect(), kGlyphDown, GetPageCount() > 0);
}

void TElPageControl::DrawTab(TCanvas& C, int Index, const RECT& R, const RECT& Cross) {
  TElTabSheet* page = FPages[static_cast<size_t>(Index)];
  bool active = page == FActivePage;
  // The handler is asked before each of the three steps and can replace one of them, say the
  // background, while the others are still drawn here.
  for (TElDrawStep step : {TElDrawStep::edsBackground, TElDrawStep::edsEdges, TElDrawStep::edsContents}) {
    bool defaultDrawing = true;
    if (FOnDrawTab) {
      FOnDrawTab(this, C, page, R, step, defaultDrawing);
      C.Brush().SetStyle(TBrushStyle::bsSolid);  // whatever the handler left
    }
    if (!defaultDrawing) continue;
    switch (step) {
      case TElDrawStep::edsBackground: {
        if (active && FActiveTabColorTo != clNone && FActiveTabColorTo != FActiveTabColor) {
          // Top to bottom in bands of one pixel.
          int h = std::max<int>(R.bottom - R.top, 1);
          for (int y = R.top; y < R.bottom; ++y) {
            // The weight grows from 0 in the top line to 23 * 255 / 24 = 244 in the last line of a
            // tab 24 high.
            C.Brush().SetColor(
                BlendColor(FActiveTabColorTo, FActiveTabColor, uint8_t((y - R.top) * 255 / h)));
            C.FillRect(RECT{R.left, y, R.right, y + 1});
          }
        } else {
          C.Brush().SetColor(active ? FActiveTabColor : FInactiveTabColor);
          C.FillRect(R);
        }
        break;
      }
      case TElDrawStep::edsEdges:
        C.Pen().SetColor(FFlatTabBorderColor);
        C.MoveTo(R.left, R.bottom - 1);
        C.LineTo(R.left, R.top);
        C.LineTo(R.right - 1, R.top);
        // A GDI line leaves out its end point, so the right edge has to run to R.bottom to reach
        // the tab's last line.
        C.LineTo(R.right - 1, R.bottom);
        if (!active) {
          C.MoveTo(R.left, R.bottom - 1);
          C.LineTo(R.right, R.bottom - 1);
        }
        break;
      case TElDrawStep::edsContents: {
        TFont& font = FUseActiveTabFont && active ? *FActiveTabFont : Font();
        C.Font().Assign(font);
        RECT text{R.left + Scaled(kTabPadding), R.top, R.right - Scaled(kTabPadding), R.bottom};
        const RECT& cross = Cross;
        // The caption ends before the cross. Without one, or with one cut off at the row's end, it
        // keeps the ordinary padding.
        if (!IsEmptyRect(cross)) text.right = cross.left - 2;
        C.Brush().SetStyle(TBrushStyle::bsClear);
        std::wstring caption = page->GetCaption();
        DrawTextW(C.Lock(), caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        C.Brush().SetStyle(TBrushStyle::bsSolid);
        if (!IsEmptyRect(cross)) {
          // A filled box behind the cross shows that it is being pressed; it stays until the
          // button is released.
          if (FCloseDown == page) {
            C.Pen().SetColor(FFlatTabBorderColor);
            C.Brush().SetColor(
                BlendColor(FFlatTabBorderColor, active ? FActiveTabColor : FInactiveTabColor, 64));
            C.Rectangle(cross);
          }
          C.Pen().SetColor(page->FCloseButtonEnabled ? font.GetColor() : clGrayText);
          C.Pen().SetWidth(1);
          int inset = 3;
          C.MoveTo(cross.left + inset, cross.top + inset);
          C.LineTo(cross.right - inset, cross.bottom - inset);
          // Starts one pixel further left because end points are not drawn: in a cross at 0..14
          // the first stroke covers columns 3 to 10, and this one runs from 10 back to 3, so they
          // are mirror images.
          C.MoveTo(cross.right - inset - 1, cross.top + inset);
          C.LineTo(cross.left + inset - 1, cross.bottom - inset);
        }
        break;
      }
    }
  }
}

void TElPageControl::DrawButton(TCanvas& C, const RECT& R, int Glyph, bool Enabled) {
  if (IsEmptyRect(R)) return;
  C.Brush().SetStyle(TBrushStyle::bsSolid);
  C.Brush().SetColor(FTabBkColor);
  C.FillRect(RECT{R.left, R.top, R.right, R.bottom - 1});  // the row's bottom line runs on below
  TColor colour = Enabled ? clBtnText : clGrayText;
  C.Pen().SetColor(colour);
  C.Brush().SetColor(colour);
  int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2, s = 3;
  POINT points[3];
  switch (Glyph) {
    case kGlyphLeft:
      // With s = 3, s / 2 is 1: the arrow reaches from cx - 2 to cx + 1 and from cy - 3 to cy + 3.
      // The right arrow mirrors it.
      points[0] = {cx + s / 2, cy - s};
      points[1] = {cx + s / 2, cy + s};
      points[2] = {cx - s / 2 - 1, cy};
      break;
    case kGlyphRight:
      points[0] = {cx - s / 2, cy - s};
      points[1] = {cx - s / 2, cy + s};
      points[2] = {cx + s / 2 + 1, cy};
      break;
    default:
      points[0] = {cx - s, cy - s / 2};
      points[1] = {cx + s, cy - s / 2};
      points[2] = {cx, cy + s / 2 + 1};
      break;
  }
  HDC dc = C.Lock();
  Polygon(dc, points, 3);
}

// ---------------------------------------------------------------------------------------------
// TElPageControl: mouse

void TElPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The second press of a double click is left out here; DblClick deals with it.
  if (Button == TMouseButton::mbLeft && !(Shift & ssDouble)) {
    if (Inside(GetScrollLeftRect(), X, Y)) {
      ScrollBy(-1);
    } else if (Inside(GetScrollRightRect(), X, Y)) {
      ScrollBy(1);
    } else if (Inside(GetListButtonRect(), X, Y)) {
      if (FOnListClick)
        FOnListClick(this);
      else
        ShowListMenu();
    } else if (TElTabSheet* page = GetTabAt(X, Y)) {
      int index = IndexOfPage(page);
      RECT cross = GetCloseButtonRect(index);
      if (Inside(cross, X, Y) && page->FCloseButtonEnabled) {
        // A press on the cross is only remembered; MouseUp decides whether it counts.
        FCloseDown = page;
        InvalidateRect(cross);
      }
      // Pressing the cross activates the page as well. Should a handler remove the page meanwhile,
      // RemovePage clears FCloseDown, so MouseUp does not meet a page that is gone.
      SetActivePage(page);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TElPageControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == TMouseButton::mbLeft && FCloseDown) {
    TElTabSheet* page = FCloseDown;
    // Cleared before the handler runs: the press is over whatever the handler does, and the
    // repaint shows the cross released.
    FCloseDown = nullptr;
    Invalidate();
    int index = IndexOfPage(page);
    // Released on the cross it was pressed on: the close is reported, never carried out here.
    if (index >= 0 && Inside(GetCloseButtonRect(index), X, Y) && FOnClosePageQuery) {
      bool canClose = true;
      FOnClosePageQuery(this, page, canClose);
    }
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == TMouseButton::mbRight && FOnContextPopup) {
    bool handled = false;
    FOnContextPopup(this, POINT{X, Y}, handled);
  }
}

void TElPageControl::DblClick() {
  POINT p = ScreenToClient(Input().GetCursorPos());
  // Counts only in the free part of the row: not on a tab, not on the buttons to the right of
  // TabsRight and not below the row.
  if (FOnTabBarDblClick && p.y >= 0 && p.y < FTabHeight && p.x < Layout().TabsRight && !GetTabAt(p.x, p.y))
    FOnTabBarDblClick(this);
  TCustomControl::DblClick();
}

void TElPageControl::MouseMove(TShiftState Shift, int X, int Y) {
  // Another tab under the pointer: its own hint shows once the pointer rests again.
  TElTabSheet* page = GetTabAt(X, Y);
  if (page != FHintPage) {
    FHintPage = page;
    FHintTip.Pop();
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TElPageControl::MouseLeave() {
  FHintPage = nullptr;
  TCustomControl::MouseLeave();
}

std::wstring TElPageControl::HintAt(int X, int Y) {
  std::wstring text;
  // The page's own handler has the first word; if it leaves the text empty, the bar's general hint
  // stands in when hints are on.
  if (TElTabSheet* page = GetTabAt(X, Y); page && page->FOnShowHint) page->FOnShowHint(page, text);
  if (text.empty() && FShowHint) text = FHint;
  return text;
}

void TElPageControl::CreateWnd() {
  TCustomControl::CreateWnd();
  // Runs each time the window is made, so the tooltip follows the bar to its new handle.
  FHintTip.Attach(GetHandle());
}

LRESULT TElPageControl::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The message that ends a drag of the bar tells how it ended: only the release of the button
  // drops; Escape, the right button and a lost capture cancel.
  if (Dragging()) FDragReleased = Msg == WM_LBUTTONUP;
  // Only with WM_NOTIFY does lParam point to a notification header, so the message is checked
  // before Answer reads it. The pointer's position is looked up at this moment, because the
  // request does not carry it.
  if (Msg == WM_NOTIFY && FHintTip.Answer(lParam, [this] {
        POINT p = ScreenToClient(Input().GetCursorPos());
        return HintAt(p.x, p.y);
      }))
    return 0;
  return TCustomControl::WndProc(Msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// TElPageControl: the list button's menu

void TElPageControl::FillListMenu() {
  TMenuItem* root = FListMenu->GetItems();
  // The menu is filled anew each time it opens, so captions, order and the mark on the active page
  // are current.
  root->Clear();
  for (int i = 0; i < GetPageCount(); ++i) {
    TElTabSheet* page = FPages[static_cast<size_t>(i)];
    if (!page->FTabVisible) continue;
    auto* item = new TMenuItem();
    std::wstring caption;
    for (wchar_t ch : page->GetCaption()) {  // "&" stands for itself in a tab's caption
      caption += ch;
      // A tab named "R&D" goes in as "R&&D", which the menu shows as "R&D"; a single one would
      // underline the D.
      if (ch == L'&') caption += L'&';
    }
    item->SetCaption(caption);
    item->SetRadioItem(true);
    item->SetChecked(page == FActivePage);
    item->SetTag(i);
    item->SetOnClick([this, page](TObject*) {
      // IndexOfPage compares the pointer without following it, so choosing the item of a page that
      // has left the bar does nothing.
      if (IndexOfPage(page) >= 0) SetActivePage(page);
    });
    root->Add(item);
  }
}

void TElPageControl::ShowListMenu() {
  FillListMenu();
  if (FListMenu->GetItems()->GetCount() == 0) return;
  RECT r = GetListButtonRect();
  POINT p = ClientToScreen(POINT{r.left, r.bottom});
  FListMenu->Popup(p.x, p.y, GetHandle());
}

// ---------------------------------------------------------------------------------------------
// TStatusBar

void TStatusPanel::SetWidth(int Value) {
  Value = std::max(Value, 0);
  if (Value == FWidth) return;
  FWidth = Value;
  // A panel has no bar to tell until AddPanel has set FBar.
  if (FBar) FBar->PanelChanged(this);
}

void TStatusPanel::SetText(const std::wstring& Value) {
  if (Value == FText) return;
  FText = Value;
  if (FBar) FBar->PanelChanged(this);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  if (FBar) FBar->PanelChanged(this);
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 200, 22);
  SetAlign(TAlign::alBottom);
}

TStatusBar::~TStatusBar() = default;

// Raises EListError for a bad index, unlike the page bar's GetPage, which answers null.
TStatusPanel* TStatusBar::GetPanel(int Index) const {
  if (Index < 0 || Index >= GetPanelCount())
    throw EListError(L"Status panel index out of range (" + std::to_wstring(Index) + L")");
  return FPanels[static_cast<size_t>(Index)].get();
}

TStatusPanel* TStatusBar::AddPanel() {
  auto panel = std::make_unique<TStatusPanel>();
  panel->FBar = this;
  panel->FIndex = GetPanelCount();
  FPanels.push_back(std::move(panel));
  Invalidate();
  // The panels are held by pointer, so this address stays good while more are added; ClearPanels
  // ends it.
  return FPanels.back().get();
}

void TStatusBar::ClearPanels() {
  FPanels.clear();
  Invalidate();
}

RECT TStatusBar::GetPanelRect(int Index) {
  RECT client = GetClientRect();
  int x = 0;
  for (int i = 0; i < Index; ++i) x += GetPanel(i)->GetWidth();
  // The last panel takes the rest of the bar: widths of 50, 80 and 60 in a bar 300 wide put the
  // third at 130..300. If the panels before it already run past the edge, its width becomes zero,
  // not negative.
  int right = Index == GetPanelCount() - 1 ? std::max<int>(client.right, x) : x + GetPanel(Index)->GetWidth();
  return RECT{x, 0, right, client.bottom};
}

int TStatusBar::GetPanelAt(int X) {
  if (X < 0) return -1;
  // With panels of 50 and 80, X = 50 falls in the second. As the last panel reaches the right
  // edge, -1 comes back only for a point left of or beyond the bar, or when it has no panels.
  for (int i = 0; i < GetPanelCount(); ++i)
    if (X < GetPanelRect(i).right) return i;
  return -1;
}

void TStatusBar::CreateWnd() {
  TCustomControl::CreateWnd();
  FHintTip.Attach(GetHandle());
}

LRESULT TStatusBar::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_NOTIFY && FHintTip.Answer(lParam, [this] { return FShowHint ? FHint : std::wstring(); }))
    return 0;
  return TCustomControl::WndProc(Msg, wParam, lParam);
}

void TStatusBar::SetSimplePanel(bool Value) {
  if (Value == FSimplePanel) return;
  FSimplePanel = Value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const std::wstring& Value) {
  if (Value == FSimpleText) return;
  FSimpleText = Value;
  // Text that is not on view needs no repaint; SetSimplePanel repaints when the bar switches over.
  // PanelChanged does the same for the panels.
  if (FSimplePanel) Invalidate();
}

void TStatusBar::PanelChanged(TStatusPanel*) {
  if (!FSimplePanel) Invalidate();
}

void TStatusBar::DrawPlainText(TCanvas& C, const RECT& R, const std::wstring& Text) {
  if (Text.empty()) return;
  RECT r{R.left + 2, R.top, R.right - 2, R.bottom};
  C.Font().Assign(Font());
  C.Brush().SetStyle(TBrushStyle::bsClear);
  DrawTextW(C.Lock(), Text.c_str(), static_cast<int>(Text.size()), &r,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  // Solid again, or later fills on this canvas would paint nothing.
  C.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TStatusBar::Paint() {
  TCanvas& c = Canvas();
  RECT client = GetClientRect();
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(GetColor());
  c.FillRect(client);
  // The top edge parts the bar from what lies above it.
  c.Pen().SetColor(clBtnShadow);
  c.MoveTo(0, 0);
  c.LineTo(client.right, 0);
  if (FSimplePanel) {
    DrawPlainText(c, RECT{0, 1, client.right, client.bottom}, FSimpleText);
    return;
  }
  for (int i = 0; i < GetPanelCount(); ++i) {
    TStatusPanel* panel = FPanels[static_cast<size_t>(i)].get();
    RECT r = GetPanelRect(i);
    r.top = 1;
    // Panels run from left to right, so none after this one can be in view either.
    if (r.left >= client.right) break;
    if (panel->GetStyle() == TStatusPanelStyle::psOwnerDraw) {
      // Without a handler an owner-drawn panel shows only the bar's background; its text is not
      // used.
      if (FOnDrawPanel) {
        c.Font().Assign(Font());
        c.Brush().SetColor(GetColor());
        FOnDrawPanel(this, panel, r);
        c.Brush().SetStyle(TBrushStyle::bsSolid);
      }
    } else {
      DrawPlainText(c, r, panel->GetText());
    }
  }
}

// ---- TToolBar ---------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 200, 28);
  SetAlign(TAlign::alTop);
}

void TToolBar::AddControl(TWinControl* Control, int GapBefore) {
  if (!Control) return;
  // Noted before the control gets its parent, so the gap is known to any arranging from then on.
  FEntries.push_back(TEntry{Control, GapBefore});
  Control->SetParent(this);
  ArrangeControls();
}

void TToolBar::SetGapBefore(TWinControl* Control, int Gap) {
  for (TEntry& e : FEntries)
    if (e.Control == Control) e.Gap = Gap;
  ArrangeControls();
}

void TToolBar::SetIndent(int Value) {
  FIndent = Value;
  ArrangeControls();
}

// Places the controls in the order of the parent's control list; FEntries only supplies the gaps,
// so a control put on the bar without AddControl gets none. With an indent of 4, widths 20 and 30
// and a gap of 6 before the second, they lie at 4..24 and 30..60, and FRowWidth is 60.
void TToolBar::ArrangeControls() {
  int x = FIndent;
  const int height = GetHeight();
  for (int i = 0; i < GetControlCount(); ++i) {
    TWinControl* c = GetControl(i);
    int gap = 0;
    for (const TEntry& e : FEntries)
      if (e.Control == c) gap = e.Gap;
    // A hidden control takes neither its width nor its gap, so the ones after it close up.
    if (!c->GetVisible()) continue;
    x += gap;
    // Centred vertically: a control 22 high in a bar of 28 starts at 3. One higher than the bar
    // starts at 0, so its top stays in view.
    c->SetBounds(x, std::max(0, (height - c->GetHeight()) / 2), c->GetWidth(), c->GetHeight());
    x += c->GetWidth();
  }
  FRowWidth = x;
}

void TToolBar::Resize() {
  // A new height moves the vertical centre of each control.
  ArrangeControls();
  TWinControl::Resize();
}
