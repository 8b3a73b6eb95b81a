#pragma once
// Standard controls the editor places on itself: the scroll bar and the owner-drawn list box.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/StringList.h"

enum class TScrollBarKind { sbHorizontal, sbVertical };
enum class TScrollCode {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,  // the thumb was let go
  scTrack,     // the thumb is being dragged
  scTop,
  scBottom,
  scEndScroll
};

// Sender, the code of the user's action and the position it leads to (the handler may change it).
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll bar control of its own (not the window's built-in bars): its window is a system
// scroll bar, one window, so that moving it costs what moving a system bar costs. Its reports
// reach the parent window, which passes them on (CN_HSCROLL / CN_VSCROLL); a parent that handles
// WM_HSCROLL / WM_VSCROLL itself lets those with a window in lParam go to TWinControl. The
// user's actions reach OnScroll with the position they lead to (line: SmallChange, page:
// LargeChange, thumb: the thumb's position), then the bar moves there; every change of Position
// fires OnChange. PageSize -1 means no page (a thumb of the system's minimum size).
class TScrollBar : public TWinControl {
 public:
  explicit TScrollBar(TComponent* AOwner = nullptr);
  ~TScrollBar() override;

  TScrollBarKind GetKind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int GetMin() const { return FMin; }
  void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
  int GetMax() const { return FMax; }
  void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
  int GetPosition() const { return FPosition; }
  // Clamped to Min .. Max; fires OnChange when the position changes.
  void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
  int GetPageSize() const { return FPageSize; }
  void SetPageSize(int Value);
  int GetSmallChange() const { return FSmallChange; }
  void SetSmallChange(int Value) { FSmallChange = Value; }
  int GetLargeChange() const { return FLargeChange; }
  void SetLargeChange(int Value) { FLargeChange = Value; }
  // Sets position and range together (Max below Min becomes Min).
  void SetParams(int APosition, int AMin, int AMax);
  // The same with the page size: the system bar hears of all four at once, and not at all when
  // none changed.
  void SetParams(int APosition, int AMin, int AMax, int APageSize);
  // Between these the values change (and OnChange fires) but the system bar hears of nothing.
  // EndUpdate(true) gives it what changed meanwhile, in one message; EndUpdate(false) leaves
  // that to the next SetParams or SendPending, which send it even when their values equal the
  // control's own.
  void BeginUpdate();
  void EndUpdate(bool bSend);
  void SendPending();

  void SetOnScroll(TScrollEvent Value) { FOnScroll = std::move(Value); }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
  virtual void Change();
  bool EraseBackground(HDC DC) override { return true; }
  void UpdateBounds() override;

 private:
  void UpdateScrollInfo();
  void HandleScroll(WORD Code);

  TScrollBarKind FKind = TScrollBarKind::sbHorizontal;
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FPageSize = 0;
  int FSmallChange = 1;
  int FLargeChange = 1;
  int FUpdating = 0;
  bool FPending = false;  // the system bar may show other values than the control holds
  // How the system bar looked when it was last given values: its size, the thumb's place and
  // the state of its parts, as the system reports them.
  struct TBarLook {
    LONG Width, Height;
    int LineButton, ThumbTop, ThumbBottom;
    DWORD States[CCHILDREN_SCROLLBAR + 1];
  };
  TBarLook FDrawn{};
  bool FDrawnKnown = false;
  TScrollEvent FOnScroll;
  TNotifyEvent FOnChange;
};

// An owner-drawn list box with rows of one height: Items holds the rows' texts with their
// objects (not owned), TopIndex is the first row shown, ItemIndex the selected row (-1 none).
// The control draws each visible row through DrawItem; a click selects a row, the wheel moves
// TopIndex. Changes to Items repaint, once per update bracket (BeginUpdate / EndUpdate), and
// keep TopIndex and ItemIndex inside the rows.
class TListBox : public TCustomControl {
 public:
  explicit TListBox(TComponent* AOwner = nullptr);
  ~TListBox() override;

  TStringList& GetItems() { return *FItems; }
  const TStringList& GetItems() const { return *FItems; }
  int GetCount() const { return FItems->GetCount(); }
  int GetItemIndex() const { return FItemIndex; }
  // Clamped to -1 .. Count - 1; the row is scrolled into view.
  void SetItemIndex(int Value);
  int GetTopIndex() const { return FTopIndex; }
  // Clamped to 0 .. Count - 1 (0 when empty).
  void SetTopIndex(int Value);
  int GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  void BeginUpdate() { FItems->BeginUpdate(); }
  void EndUpdate() { FItems->EndUpdate(); }
  // The rows that fit the client area (at least 1).
  int VisibleRows() const;
  // Sender, row, its rectangle, whether it is selected.
  using TDrawItemEvent = std::function<void(TObject* Sender, int Index, const RECT& Rect, bool bSelected)>;
  void SetOnDrawItem(TDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }

 protected:
  // Draws row Index in Rect: OnDrawItem when assigned, else the text on the selection colours.
  virtual void DrawItem(int Index, const RECT& Rect, bool bSelected);
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) override;
  // After OnKeyDown: Up, Down, Page Up, Page Down, Home and End move the selection.
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  void ItemsChanged();

  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int FTopIndex = 0;
  int FItemHeight = 16;
  TDrawItemEvent FOnDrawItem;
  TNotifyEvent FOnClick;
};

// The base of the controls that are a system control (edit box, combo box, button) inside a
// window of ours: the system window fills the control's client area, takes its font and enabled
// state, and its key presses reach KeyDown / KeyPress / KeyUp (and so OnKeyDown, OnKeyPress,
// OnKeyUp) first; a handler that sets the key to 0 keeps it from the system control. The
// focus given to the control goes on to the system window.
class TSystemControl : public TWinControl {
 public:
  explicit TSystemControl(TComponent* AOwner = nullptr);
  ~TSystemControl() override;

  // The system window (null until the control's window is made).
  HWND GetInnerHandle() const { return FInner; }
  // True when the system window (or a window inside it) has the focus.
  bool HasFocusInside() const;
  // Sends the control's Font to the system window again (after changing it).
  void FontChanged();

 protected:
  // The system window's class and style (WS_CHILD | WS_VISIBLE are added).
  virtual const wchar_t* InnerClass() const = 0;
  virtual DWORD InnerStyle() const = 0;
  // A WM_COMMAND notification from the system window.
  virtual void Notify(WORD Code) {}
  // Called once the system window exists, to give it the state kept before.
  virtual void InnerCreated() {}
  // A character the system window has taken (after KeyPress let it through).
  virtual void CharTyped(wchar_t Key) {}
  // Subclasses the windows inside the system window whose keys should be seen (a combo box's
  // edit part), as the system window itself is.
  void WatchKeysOf(HWND Wnd);

  void CreateWnd() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  HWND MouseTrackWindow() override { return FInner ? FInner : GetHandle(); }

 private:
  static LRESULT CALLBACK InnerProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR Id, DWORD_PTR Data);

  HWND FInner = nullptr;
  std::unique_ptr<TBrush> FBackground;  // the edit colour given in WM_CTLCOLOREDIT
  bool FSwallowChar = false;            // the character of a key a handler consumed
};

// A one-line edit box: Text, OnChange after every change of the text (by the user or by SetText).
class TEdit : public TSystemControl {
 public:
  explicit TEdit(TComponent* AOwner = nullptr);

  std::wstring GetText() const;
  void SetText(const std::wstring& Value);
  void SelectAll();
  // The selection in characters from 0.
  int GetSelStart() const;
  int GetSelLength() const;
  void SetSelection(int Start, int Length);
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  const wchar_t* InnerClass() const override { return L"EDIT"; }
  DWORD InnerStyle() const override { return ES_AUTOHSCROLL | WS_TABSTOP; }
  void Notify(WORD Code) override;
  void InnerCreated() override;

 private:
  std::wstring FText;  // kept while there is no window
  TNotifyEvent FOnChange;
};

// A combo box with an edit part and a drop-down list (the system's CBS_DROPDOWN). Items are the
// list's rows; the history they often hold is kept as their delimited text (Delimiter between
// items). With AutoComplete, typing at the end of the edit part completes the text to the first
// item that begins with it (ignoring case), the completed rest selected so that typing on
// replaces it. OnChange fires when the text changes by typing, by a choice from the list or by
// SetText.
class TComboBox : public TSystemControl {
 public:
  explicit TComboBox(TComponent* AOwner = nullptr);
  ~TComboBox() override;

  TStringList& GetItems() { return *FItems; }
  std::wstring GetText() const;
  void SetText(const std::wstring& Value);
  int GetItemIndex() const;
  void SetItemIndex(int Value);
  bool GetAutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  // The items as one text, Delimiter between them; setting replaces the items (empty entries
  // are dropped).
  wchar_t GetDelimiter() const { return FDelimiter; }
  void SetDelimiter(wchar_t Value) { FDelimiter = Value; }
  std::wstring GetDelimitedText() const;
  void SetDelimitedText(const std::wstring& Value);
  // Puts Value at the top of the items unless it is empty; an equal item (ignoring case) is
  // taken out first, so the top item is always the latest one added.
  void AddToHistory(const std::wstring& Value);
  // Selects the whole text of the edit part, so that typing replaces it; the selection in
  // characters from 0.
  void SelectAll();
  int GetSelStart() const;
  int GetSelLength() const;
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  const wchar_t* InnerClass() const override { return L"COMBOBOX"; }
  DWORD InnerStyle() const override { return CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP; }
  void Notify(WORD Code) override;
  void InnerCreated() override;
  void CharTyped(wchar_t Key) override;

 private:
  HWND EditPart() const;
  void FillList();
  void Changed();

  std::unique_ptr<TStringList> FItems;
  std::wstring FText;
  wchar_t FDelimiter = L'\x0C';
  bool FAutoComplete = true;
  bool FCompleting = false;  // the completion sets the text itself
  TNotifyEvent FOnChange;
};

// A push button (Caption, OnClick). With AllowDown it is a toggle that stays down until it is
// clicked again (the system's push-like check box); Down reads and sets that state without
// firing OnClick.
class TButton : public TSystemControl {
 public:
  explicit TButton(TComponent* AOwner = nullptr);

  const std::wstring& GetCaption() const { return FCaptionText; }
  void SetCaption(const std::wstring& Value);
  bool GetAllowDown() const { return FAllowDown; }
  void SetAllowDown(bool Value);
  bool GetDown() const;
  void SetDown(bool Value);
  // Clicks the button as the user would (nothing when it is disabled).
  void Press();
  // The width the caption needs in the control's font.
  int CaptionWidth();

 protected:
  const wchar_t* InnerClass() const override { return L"BUTTON"; }
  DWORD InnerStyle() const override { return FAllowDown ? (BS_AUTOCHECKBOX | BS_PUSHLIKE) : BS_PUSHBUTTON; }
  void Notify(WORD Code) override;
  void InnerCreated() override;

 private:
  std::wstring FCaptionText;
  bool FAllowDown = false;
  bool FDown = false;
};

// A line of text (the system's static control): Caption, drawn on its parent's colour; no
// focus. With WordWrap it breaks into lines of the control's width.
class TLabel : public TSystemControl {
 public:
  explicit TLabel(TComponent* AOwner = nullptr);

  const std::wstring& GetCaption() const { return FCaptionText; }
  void SetCaption(const std::wstring& Value);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }

 protected:
  const wchar_t* InnerClass() const override { return L"STATIC"; }
  DWORD InnerStyle() const override { return (FWordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) | SS_NOPREFIX; }
  void InnerCreated() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring FCaptionText;
  bool FWordWrap = false;
  std::unique_ptr<TBrush> FBack;
};

// A check box or a radio button with its caption: Checked reads and sets the state without
// OnClick; a click by the user (or Press) changes it and then fires OnClick.
class TButtonControl : public TSystemControl {
 public:
  explicit TButtonControl(TComponent* AOwner = nullptr);

  const std::wstring& GetCaption() const { return FCaptionText; }
  void SetCaption(const std::wstring& Value);
  bool GetChecked() const { return FChecked; }
  virtual void SetChecked(bool Value);
  // Clicks the control as the user would (nothing when it is disabled).
  virtual void Press() = 0;

 protected:
  void Notify(WORD Code) override;
  void InnerCreated() override;
  LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;
  // The state after a click of the user.
  virtual bool ClickedState() const = 0;

 private:
  std::wstring FCaptionText;
  bool FChecked = false;
  std::unique_ptr<TBrush> FBack;
};

class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* AOwner = nullptr) : TButtonControl(AOwner) {}
  void Press() override;

 protected:
  const wchar_t* InnerClass() const override { return L"BUTTON"; }
  DWORD InnerStyle() const override { return BS_CHECKBOX | WS_TABSTOP; }
  bool ClickedState() const override { return !GetChecked(); }
};

// Radio buttons with the same parent form one group: checking one unchecks the others.
class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* AOwner = nullptr) : TButtonControl(AOwner) {}
  void SetChecked(bool Value) override;
  void Press() override;

 protected:
  const wchar_t* InnerClass() const override { return L"BUTTON"; }
  DWORD InnerStyle() const override { return BS_RADIOBUTTON | WS_TABSTOP; }
  bool ClickedState() const override { return true; }
};

// A group of controls under a caption: the caption on a line across the top (no frame); the
// children are placed below it (ClientTop is where the caption line ends).
class TGroupBox : public TCustomControl {
 public:
  explicit TGroupBox(TComponent* AOwner = nullptr);

  const std::wstring& GetCaption() const { return FCaptionText; }
  void SetCaption(const std::wstring& Value);
  // The height the caption line takes.
  int ClientTop();

 protected:
  void Paint() override;

 private:
  std::wstring FCaptionText;
};

enum class TMemoScrollBars { None, Horizontal, Vertical, Both };

// A multi-line edit box: Text (lines parted by CR LF), the selection, ScrollBars and WordWrap
// (both fixed once the window exists), ReadOnly.
class TMemo : public TSystemControl {
 public:
  explicit TMemo(TComponent* AOwner = nullptr);

  std::wstring GetText() const;
  void SetText(const std::wstring& Value);
  // The lines of the text (a trailing line break gives no empty last line).
  std::vector<std::wstring> GetLines() const;
  void SetLines(const std::vector<std::wstring>& Value);
  std::wstring GetSelText() const;
  int GetSelStart() const;
  int GetSelLength() const;
  void SetSelection(int Start, int Length);
  void SelectAll() { SetSelection(0, -1); }
  TMemoScrollBars GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TMemoScrollBars Value) { FScrollBars = Value; }
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  const wchar_t* InnerClass() const override { return L"EDIT"; }
  DWORD InnerStyle() const override;
  void Notify(WORD Code) override;
  void InnerCreated() override;
  UINT DialogCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS; }

 private:
  std::wstring FText;
  TMemoScrollBars FScrollBars = TMemoScrollBars::None;
  bool FWordWrap = true;
  bool FReadOnly = false;
  TNotifyEvent FOnChange;
};
