#pragma once
// Common controls of the main window: the document tab bar (TElPageControl with its pages,
// TElTabSheet) and the status bar (TStatusBar).
//
// The tab bar paints its own row of flat tabs at the top: each tab shows its page's caption and,
// by CloseButtonMode, a close cross; at the right end of the row sit the list button (a menu of
// every tab) and, while the tabs do not fit, two buttons that scroll the row by one tab. The
// active page fills the rest of the control; the other pages are hidden. The bar never removes a
// page by itself: a click on a close cross is reported (OnClosePageQuery) and the owner of the
// documents decides, because closing a document may need a question first.
//
// The status bar lies at the bottom of its form and paints a row of panels, each through
// OnDrawPanel or as its plain text; in simple mode it shows one text over its whole width.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Menus.h"

class TElPageControl;

// The tooltip a control shows while the pointer rests on it (internal to the controls below).
// It asks for its text each time it is about to show, so the text is never stale: the control
// passes its WM_NOTIFY to Answer.
class THintTip {
 public:
  THintTip() = default;
  ~THintTip();
  THintTip(const THintTip&) = delete;
  THintTip& operator=(const THintTip&) = delete;
  // Makes the tooltip over the whole window Wnd (anew when the window is another one).
  void Attach(HWND Wnd);
  // Hides a tooltip that is shown; the next one asks for its text again.
  void Pop();
  // When the notification lParam is this tooltip asking for its text, hands it what Text gives
  // (empty: no tooltip; lines may be parted by "\r" alone) and answers true.
  bool Answer(LPARAM lParam, const std::function<std::wstring()>& Text);

 private:
  void Destroy();
  HWND FTip = nullptr;
  HWND FWnd = nullptr;
  std::wstring FText;
};

// Close crosses on every tab, on the active tab only, or on none.
enum class TElCloseBtnMode { cbmAll, cbmActive, cbmNone };
// The three passes that draw one tab: its background, its edges, its caption and cross.
enum class TElDrawStep { edsBackground, edsEdges, edsContents };

// A page of the tab bar: a plain control that holds the document's controls.
class TElTabSheet : public TWinControl {
 public:
  explicit TElTabSheet(TComponent* AOwner = nullptr);
  // Leaves its tab bar first (the bar activates a neighbour when this page was active).
  ~TElTabSheet() override;

  // The tab bar the page belongs to; setting it moves the page to the end of that bar (nullptr:
  // the page leaves its bar).
  TElPageControl* GetPageControl() const { return FPageControl; }
  void SetPageControl(TElPageControl* Value);
  // Position among the bar's pages (-1 without a bar); setting it moves the tab.
  int GetPageIndex() const;
  void SetPageIndex(int Value);
  // The tab's text; hides TWindow's caption so that the bar repaints with it.
  std::wstring GetCaption() const { return TWinControl::GetCaption(); }
  void SetCaption(const std::wstring& Value);
  // A page whose tab is hidden is never shown and cannot be chosen.
  bool GetTabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  bool GetCloseButtonEnabled() const { return FCloseButtonEnabled; }
  void SetCloseButtonEnabled(bool Value);

  // Asks for the hint text of the tab while the pointer rests on it (empty: no hint).
  using TTabHintEvent = std::function<void(TObject* Sender, std::wstring& HintText)>;
  void SetOnShowHint(TTabHintEvent Value) { FOnShowHint = std::move(Value); }
  const TTabHintEvent& GetOnShowHint() const { return FOnShowHint; }

  // The once-per-tab state of the program's highlighter offer: 0 at creation.
  int FActivateHighlighterData = 0;

 private:
  friend class TElPageControl;

  TElPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  bool FCloseButtonEnabled = true;
  TTabHintEvent FOnShowHint;
};

using TElTabChangingEvent = std::function<void(TObject* Sender, TElTabSheet* NewPage, bool& AllowChange)>;
// Draws one tab in Rect during Step; leaving DefaultDrawing true lets the bar draw that step too.
using TElDrawTabEvent = std::function<void(TObject* Sender, TCanvas& Canvas, TElTabSheet* Page, RECT Rect,
                                           TElDrawStep Step, bool& DefaultDrawing)>;
using TElClosePageQueryEvent = std::function<void(TObject* Sender, TElTabSheet* Page, bool& CanClose)>;
// A page is about to leave the bar (freed or moved to another bar); its controls still exist.
using TElRemoveTabEvent = std::function<void(TObject* Sender, TElTabSheet* Page)>;
// MousePos in client coordinates; Handled tells that the handler took the click (the bar has no
// context menu of its own).
using TContextPopupEvent = std::function<void(TObject* Sender, POINT MousePos, bool& Handled)>;

class TElPageControl : public TCustomControl {
 public:
  explicit TElPageControl(TComponent* AOwner = nullptr);
  ~TElPageControl() override;

  // ---- Pages ----
  int GetPageCount() const { return static_cast<int>(FPages.size()); }
  TElTabSheet* GetPage(int Index) const;  // nullptr outside 0 .. PageCount - 1
  int IndexOfPage(const TElTabSheet* Page) const;
  // The active page, or nullptr. Setting asks OnChanging (which may refuse) unless nothing
  // changes, shows the page, hides the others and fires OnChange; false when refused.
  TElTabSheet* GetActivePage() const { return FActivePage; }
  bool SetActivePage(TElTabSheet* Page);
  int GetActivePageIndex() const { return IndexOfPage(FActivePage); }
  bool SetActivePageIndex(int Index) { return SetActivePage(GetPage(Index)); }
  // Moves a page's tab to NewIndex (clamped).
  void MovePage(TElTabSheet* Page, int NewIndex);
  // Activates the next (or previous) page whose tab is shown, from the last one round to the
  // first; Ctrl+Tab and Ctrl+Shift+Tab do it while the focus lies inside the bar's pages.
  void SelectNextPage(bool GoForward);

  // ---- Queries (client coordinates) ----
  // The page whose tab lies under the point, or nullptr.
  TElTabSheet* GetTabAt(int X, int Y);
  // The tab's rectangle (empty when the tab is not on the row: hidden or scrolled away).
  RECT GetTabRect(int Index);
  // The close cross of a tab (empty when the tab shows none).
  RECT GetCloseButtonRect(int Index);
  bool CloseButtonShown(int Index) const;
  // The page whose close cross is held down by the left button, or nullptr.
  TElTabSheet* GetPressedCloseButton() const { return FCloseDown; }
  // The list button and the scroll buttons (empty when not shown).
  RECT GetListButtonRect();
  RECT GetScrollLeftRect();
  RECT GetScrollRightRect();
  // The area below the tab row that the active page fills.
  RECT GetPageRect();
  // The first tab drawn at the left end of the row.
  int GetFirstTab() const { return FFirstTab; }

  // ---- Look ----
  // Height of the tab row (the tabs and their buttons).
  int GetTabButtonHeight() const { return FTabHeight; }
  void SetTabHeight(int Value);
  TElCloseBtnMode GetCloseButtonMode() const { return FCloseButtonMode; }
  void SetCloseButtonMode(TElCloseBtnMode Value);
  bool GetShowTabButtons() const { return FShowTabButtons; }
  void SetShowTabButtons(bool Value);
  TColor GetActiveTabColor() const { return FActiveTabColor; }
  void SetActiveTabColor(TColor Value) { SetColour(FActiveTabColor, Value); }
  // The end of the active tab's top-to-bottom gradient (clNone: plain ActiveTabColor).
  TColor GetActiveTabColorTo() const { return FActiveTabColorTo; }
  void SetActiveTabColorTo(TColor Value) { SetColour(FActiveTabColorTo, Value); }
  TColor GetInactiveTabColor() const { return FInactiveTabColor; }
  void SetInactiveTabColor(TColor Value) { SetColour(FInactiveTabColor, Value); }
  TColor GetTabBkColor() const { return FTabBkColor; }
  void SetTabBkColor(TColor Value) { SetColour(FTabBkColor, Value); }
  TColor GetFlatTabBorderColor() const { return FFlatTabBorderColor; }
  void SetFlatTabBorderColor(TColor Value) { SetColour(FFlatTabBorderColor, Value); }
  // The caption font of the active tab when UseActiveTabFont; the others use Font.
  TFont& ActiveTabFont() { return *FActiveTabFont; }
  bool GetUseActiveTabFont() const { return FUseActiveTabFont; }
  void SetUseActiveTabFont(bool Value);

  // ---- Hint of the bar itself ----
  // The tooltip shows the hint of the tab under the pointer (OnShowHint of its sheet, asked
  // each time the tooltip is about to show) when it gives one, else the bar's own Hint while
  // ShowHint is on.
  const std::wstring& GetHint() const { return FHint; }
  void SetHint(const std::wstring& Value) { FHint = Value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  // The text the tooltip shows when the pointer rests at client (X, Y).
  std::wstring HintAt(int X, int Y);

  // ---- Update mode: the layout and repainting that changes ask for wait for the last
  // EndUpdate; events fire at once ----
  void BeginUpdate();
  void EndUpdate();
  // Does now what the update mode holds back (a question about the active page is asked over
  // it); the mode stays.
  void ApplyPendingLayout();

  // ---- Events ----
  void SetOnChanging(TElTabChangingEvent Value) { FOnChanging = std::move(Value); }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnDrawTab(TElDrawTabEvent Value) { FOnDrawTab = std::move(Value); }
  void SetOnClosePageQuery(TElClosePageQueryEvent Value) { FOnClosePageQuery = std::move(Value); }
  // Fired before a page leaves the bar, while the page and its controls are whole; not while
  // the bar itself is being destroyed.
  void SetOnRemoveTab(TElRemoveTabEvent Value) { FOnRemoveTab = std::move(Value); }
  const TElRemoveTabEvent& GetOnRemoveTab() const { return FOnRemoveTab; }
  void SetOnContextPopup(TContextPopupEvent Value) { FOnContextPopup = std::move(Value); }
  // Replaces the list button's own menu.
  void SetOnListClick(TNotifyEvent Value) { FOnListClick = std::move(Value); }
  // A double click on the row beside the tabs.
  void SetOnTabBarDblClick(TNotifyEvent Value) { FOnTabBarDblClick = std::move(Value); }

  // Whether the bar's last drag ended by the release of the button (on a target or on nothing)
  // rather than by a cancel; valid in OnEndDrag.
  bool GetDragReleased() const { return FDragReleased; }

  // The menu the list button shows: one entry per visible tab, the active one checked;
  // choosing an entry activates its page. Filled anew each time the button is clicked.
  TPopupMenu& ListMenu() { return *FListMenu; }
  void FillListMenu();

 protected:
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void MouseLeave() override;
  void CreateWnd() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class TElTabSheet;
  struct TTabPlace {
    int Index;
    RECT Rect;  // cut at the end of the tabs' area
  };
  // The row computed in one pass: every tab's width (0 for hidden tabs), whether they overflow
  // the row, where the tabs' area ends and the tabs placed on it from FFirstTab.
  struct TRowLayout {
    std::vector<int> Widths;
    bool Overflow = false;
    int TabsRight = 0;
    std::vector<TTabPlace> Places;
  };
  void InsertPage(TElTabSheet* Page);
  void RemovePage(TElTabSheet* Page);
  // The active page went away or was hidden: the nearest visible page from Index on, else
  // before it, becomes active (no OnChanging: there is nothing to keep).
  void HandOverActive(int Index);
  void Changed();  // layout and repaint, unless updating
  void LayoutPages();
  TRowLayout Layout();
  int TabWidth(int Index);
  int ButtonWidth();
  // Pixels at 96 pixels per inch in the pixels per inch of the bar's font.
  int Scaled(int Pixels);
  int CloseButtonSize();
  RECT CloseButtonIn(const RECT& Tab, int Index);
  void ScrollBy(int Delta);
  void MakeTabVisible(int Index);
  void FitRow();
  // Sets a colour of the look and repaints when it changed.
  void SetColour(TColor& Field, TColor Value);
  void DrawTab(TCanvas& C, int Index, const RECT& R, const RECT& Cross);
  void DrawButton(TCanvas& C, const RECT& R, int Glyph, bool Enabled);
  void ShowListMenu();

  std::vector<TElTabSheet*> FPages;  // not owned: their owner frees them
  TElTabSheet* FActivePage = nullptr;
  int FShortCutId = -1;  // the application's key pass that serves Ctrl+Tab
  TElTabSheet* FCloseDown = nullptr;
  TElTabSheet* FHintPage = nullptr;
  int FFirstTab = 0;
  bool FDragReleased = false;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
  int FTabHeight = 24;
  TElCloseBtnMode FCloseButtonMode = TElCloseBtnMode::cbmAll;
  bool FShowTabButtons = true;
  TColor FActiveTabColor = clWindow;
  TColor FActiveTabColorTo = clNone;
  TColor FInactiveTabColor = clBtnFace;
  TColor FTabBkColor = clBtnFace;
  TColor FFlatTabBorderColor = clBtnShadow;
  std::unique_ptr<TFont> FActiveTabFont;
  bool FUseActiveTabFont = false;
  std::wstring FHint;
  bool FShowHint = false;
  THintTip FHintTip;
  std::unique_ptr<TPopupMenu> FListMenu;

  TElTabChangingEvent FOnChanging;
  TNotifyEvent FOnChange;
  TElDrawTabEvent FOnDrawTab;
  TElClosePageQueryEvent FOnClosePageQuery;
  TElRemoveTabEvent FOnRemoveTab;
  TContextPopupEvent FOnContextPopup;
  TNotifyEvent FOnListClick;
  TNotifyEvent FOnTabBarDblClick;
};

// ---- Status bar ----

class TStatusBar;

enum class TStatusPanelStyle { psText, psOwnerDraw };

// One panel of a status bar: a width and a text.
class TStatusPanel {
 public:
  int GetWidth() const { return FWidth; }
  void SetWidth(int Value);
  const std::wstring& GetText() const { return FText; }
  void SetText(const std::wstring& Value);
  TStatusPanelStyle GetStyle() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);
  int GetIndex() const { return FIndex; }

 private:
  friend class TStatusBar;
  TStatusBar* FBar = nullptr;
  int FIndex = 0;
  int FWidth = 50;
  std::wstring FText;
  TStatusPanelStyle FStyle = TStatusPanelStyle::psText;
};

// Draws an owner-drawn panel on the bar's canvas inside Rect.
using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const RECT& Rect)>;

class TStatusBar : public TCustomControl {
 public:
  explicit TStatusBar(TComponent* AOwner = nullptr);
  ~TStatusBar() override;

  // ---- Panels, left to right; the last one reaches the bar's right end ----
  int GetPanelCount() const { return static_cast<int>(FPanels.size()); }
  TStatusPanel* GetPanel(int Index) const;  // raises EListError outside 0 .. PanelCount - 1
  TStatusPanel* AddPanel();
  void ClearPanels();
  // The panel's rectangle on the bar.
  RECT GetPanelRect(int Index);
  // The panel under client x, or -1.
  int GetPanelAt(int X);

  // ---- Simple mode: one text over the whole bar in place of the panels ----
  bool GetSimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const std::wstring& GetSimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::wstring& Value);

  // The tooltip text, shown while ShowHint is on.
  const std::wstring& GetHint() const { return FHint; }
  void SetHint(const std::wstring& Value) { FHint = Value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }

  void SetOnDrawPanel(TDrawPanelEvent Value) { FOnDrawPanel = std::move(Value); }

 protected:
  void Paint() override;
  void CreateWnd() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class TStatusPanel;
  void PanelChanged(TStatusPanel* Panel);
  void DrawPlainText(TCanvas& C, const RECT& R, const std::wstring& Text);

  std::vector<std::unique_ptr<TStatusPanel>> FPanels;
  bool FSimplePanel = false;
  std::wstring FSimpleText;
  std::wstring FHint;
  bool FShowHint = false;
  THintTip FHintTip;
  TDrawPanelEvent FOnDrawPanel;
};

// A tool bar: a row of controls (buttons, toggles, combo boxes) lined up from the left edge in
// the order they were added, each centred in the bar's height; a control added with a gap has
// that much room before it. Hidden controls take no room. Its background is its Color.
class TToolBar : public TWinControl {
 public:
  explicit TToolBar(TComponent* AOwner = nullptr);

  // Makes Control a child of the bar at the end of its row.
  void AddControl(TWinControl* Control, int GapBefore = 0);
  // The room before Control (one added to the bar); the row is lined up again.
  void SetGapBefore(TWinControl* Control, int Gap);
  // Lines the controls up again (after a control's width or visibility changed).
  void ArrangeControls();
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value);
  // The right edge of the last shown control.
  int RowWidth() const { return FRowWidth; }

 protected:
  void Resize() override;

 private:
  struct TEntry {
    TWinControl* Control;
    int Gap;
  };
  std::vector<TEntry> FEntries;
  int FIndent = 2;
  int FRowWidth = 0;
};
