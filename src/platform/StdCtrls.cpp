/*
 * Wraps the standard Windows controls in classes that keep their own copy of text and state, so
 * values can be set before a window exists and are sent to it when it is created. TSystemControl
 * puts a system control inside the wrapper's window: CreateWnd makes it and then calls
 * InnerCreated to hand over the stored values, its WM_COMMAND reports come back through Notify,
 * and its keys pass through InnerProc before the system sees them. TScrollBar is itself the system
 * bar and turns scroll codes into positions. TListBox and TGroupBox have no inner control and
 * paint themselves.
 */
#include "platform/StdCtrls.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/Application.h"

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

// The window is destroyed while the object is still a TScrollBar, so messages sent during
// destruction can still reach this class's overrides; in a base destructor they no longer could.
TScrollBar::~TScrollBar() {
  DestroyHandle();
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  // The system bar's direction is fixed at its creation.
  if (HandleAllocated()) {
    DestroyHandle();
    // A new window is made at once only for a visible bar whose parent window exists. Otherwise
    // the bar stays without a handle, and CreateParams picks up the new FKind when one is made.
    if (GetVisible() && (GetParent() ? GetParent()->HandleAllocated() : GetParentWindow() != nullptr)) GetHandle();
  }
}

void TScrollBar::SetPageSize(int Value) {
  if (Value == FPageSize) return;
  FPageSize = Value;
  UpdateScrollInfo();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) { SetParams(APosition, AMin, AMax, FPageSize); }

// The range is repaired before the position: a maximum below the minimum becomes the minimum, then
// the position is clamped. With AMin 0, AMax -1 and APosition 5, AMax becomes 0 and the position
// 0. The fields and the system bar are updated before Change, so a handler reads the new values,
// and one that sets the same values again returns early instead of recursing.
void TScrollBar::SetParams(int APosition, int AMin, int AMax, int APageSize) {
  AMax = std::max(AMax, AMin);
  APosition = std::clamp(APosition, AMin, AMax);
  bool changed = APosition != FPosition;
  if (AMin == FMin && AMax == FMax && APageSize == FPageSize && !changed) {
    // Values held back before still reach the system bar, though they equal these.
    if (FPending && !FUpdating) UpdateScrollInfo();
    return;
  }
  FMin = AMin;
  FMax = AMax;
  FPageSize = APageSize;
  FPosition = APosition;
  UpdateScrollInfo();
  if (changed) Change();
}

// Calls nest. While the count is above 0, UpdateScrollInfo sends nothing and only notes that
// values are waiting; the fields and Change work as usual.
void TScrollBar::BeginUpdate() { ++FUpdating; }

// Only the outermost call has an effect: after two BeginUpdate calls the first EndUpdate takes the
// count from 2 to 1 and returns, the second reaches 0. A call without a BeginUpdate is ignored.
// With bSend false the values stay pending until SendPending or a later update sends them.
void TScrollBar::EndUpdate(bool bSend) {
  if (FUpdating == 0 || --FUpdating > 0) return;
  if (bSend) SendPending();
}

void TScrollBar::SendPending() {
  if (FPending && !FUpdating) UpdateScrollInfo();
}

// The one place where the fields reach the system bar. Without a window the pending mark is simply
// dropped, because CreateWnd calls this again and sends the complete state.
void TScrollBar::UpdateScrollInfo() {
  if (FUpdating) {
    FPending = true;
    return;
  }
  FPending = false;
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  si.nMin = FMin;
  si.nMax = FMax;
  // A page size of 0 or less is sent as 0, since nPage is unsigned and a negative number would
  // turn into a huge page. The system also limits the position by the page: with a range of 0 to
  // 99 and a page of 10 the bar stands at 90 at most, even when FPosition is higher.
  si.nPage = FPageSize > 0 ? static_cast<UINT>(FPageSize) : 0;
  si.nPos = FPosition;
  // FALSE keeps the system from redrawing here; whether a redraw is needed is decided below from
  // the bar's figures.
  SetScrollInfo(GetHandle(), SB_CTL, &si, FALSE);
  // The bar is drawn again, with the next paint, only when it looks different: under Wine a
  // bar's paint costs as much as a frame of text, and a page move in a document of millions of
  // rows moves the thumb by less than a pixel. The system's own figures for the thumb and the
  // parts tell (where the bar stands is left out: a bar that moves is drawn by the move; so are
  // the states of the track's two parts, which follow from the thumb's place); a bar that gives
  // none is always drawn again.
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  const bool known = GetScrollBarInfo(GetHandle(), OBJID_CLIENT, &info) != FALSE;
  TBarLook look{info.rcScrollBar.right - info.rcScrollBar.left, info.rcScrollBar.bottom - info.rcScrollBar.top,
                info.dxyLineButton, info.xyThumbTop, info.xyThumbBottom, {}};
  std::copy(std::begin(info.rgstate), std::end(info.rgstate), look.States);
  // Elements 2 and 4 of the system's state array belong to the track on either side of the thumb.
  // Element 0 is the bar itself, 1 and 5 are the arrow buttons and 3 is the thumb; these stay in
  // the comparison.
  look.States[2] = look.States[4] = 0;
  if (!known || !FDrawnKnown || std::memcmp(&look, &FDrawn, sizeof(look)) != 0)
    ::InvalidateRect(GetHandle(), nullptr, FALSE);
  FDrawn = look;
  // Remembering that the figures were unavailable makes the next call redraw too, so a look that
  // was never properly read is not used for a comparison.
  FDrawnKnown = known;
}

// ScrollPos is passed by reference: what the handler leaves in it is the position HandleScroll
// then applies.
void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
  if (FOnScroll) FOnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::Change() {
  if (FOnChange) FOnChange(this);
}

// Works out the position a scroll code asks for, offers it to the handler and applies the result.
// Codes above SB_ENDSCROLL are dropped before the cast, so the enum holds only known values. The
// end-of-scroll code moves nothing but still reaches the handler, with the current position.
void TScrollBar::HandleScroll(WORD Code) {
  if (Code > SB_ENDSCROLL) return;
  auto code = static_cast<TScrollCode>(Code);  // the system's codes come in the same order
  int pos = FPosition;
  switch (code) {
    case TScrollCode::scLineUp:
      pos -= FSmallChange;
      break;
    case TScrollCode::scLineDown:
      pos += FSmallChange;
      break;
    case TScrollCode::scPageUp:
      pos -= FLargeChange;
      break;
    case TScrollCode::scPageDown:
      pos += FLargeChange;
      break;
    case TScrollCode::scPosition:
    case TScrollCode::scTrack: {
      // The 32-bit thumb position; the message carries only 16 bits of it.
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_TRACKPOS;
      // When the system gives no tracking position, pos keeps the current one, so the bar stays
      // where it is.
      if (HandleAllocated() && GetScrollInfo(GetHandle(), SB_CTL, &si)) pos = si.nTrackPos;
      break;
    }
    case TScrollCode::scTop:
      pos = FMin;
      break;
    case TScrollCode::scBottom:
      pos = FMax;
      break;
    default:
      break;
  }
  // Steps past an end stop there: at position 95 with a maximum of 100 and a large change of 10,
  // page down gives 105, which becomes 100. This happens before the handler runs, so the handler
  // is offered a position within the range.
  pos = std::clamp(pos, FMin, FMax);
  Scroll(code, pos);
  // Compared with FPosition as it is now, not as it was on entry: a handler that already moved the
  // bar to this position causes no second change.
  if (pos != FPosition) SetPosition(pos);
}

void TScrollBar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = L"TScrollBar";
  Params.SystemClass = L"SCROLLBAR";
  // The direction enters the window style here, at creation, which is why SetKind has to make a
  // new window.
  Params.Style |= FKind == TScrollBarKind::sbVertical ? SBS_VERT : SBS_HORZ;
}

// Values set before the window existed reach it here. Inside BeginUpdate they are only marked
// pending and follow when updating ends.
void TScrollBar::CreateWnd() { UpdateScrollInfo(); }

void TScrollBar::UpdateBounds() {
  if (!HandleAllocated()) {
    TWinControl::UpdateBounds();
    return;
  }
  // What the move uncovers of the parent is erased with the parent's next paint, not in a pass
  // of its own now: under Wine that pass costs as much as the move itself, and the editor, the
  // usual parent, paints all of itself after every layout anyway.
  SetWindowPos(GetHandle(), nullptr, GetLeft(), GetTop(), GetWidth(), GetHeight(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
}

LRESULT TScrollBar::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The presses and releases of the three buttons are the system bar's: it tracks a press
  // itself and reports to the parent.
  if (Msg >= WM_LBUTTONDOWN && Msg <= WM_MBUTTONDBLCLK) return DefaultHandler(Msg, wParam, lParam);
  switch (Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
      // Only the scroll code in the low word is used. The high word holds a 16-bit position, too
      // small for long ranges, so HandleScroll asks the bar itself for the thumb.
      HandleScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      // The control's mouse events (enter, move, leave) fire, and the system bar sees the
      // pointer too (it lights the part under it).
      TWinControl::WndProc(Msg, wParam, lParam);
      return DefaultHandler(Msg, wParam, lParam);
    default:
      break;
  }
  return TWinControl::WndProc(Msg, wParam, lParam);
}

// ---- TListBox ---------------------------------------------------------------------------------

TListBox::TListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  // Any change to the strings, also one made directly through the list object, leads to
  // ItemsChanged, which keeps both indexes in range.
  FItems->SetOnChange([this](TObject*) { ItemsChanged(); });
}

TListBox::~TListBox() {
  // The change handler holds a pointer to this control, so it is removed before destruction goes
  // on; a late change of the list must not call into a half-destroyed object.
  FItems->SetOnChange(nullptr);
  DestroyHandle();
}

// Counts whole rows only: a client area 97 high with rows of 20 gives 4. The result is at least 1,
// so scrolling and paging still work in a box lower than one row.
int TListBox::VisibleRows() const {
  const RECT r = const_cast<TListBox*>(this)->GetClientRect();
  return std::max(1, static_cast<int>((r.bottom - r.top) / std::max(FItemHeight, 1)));
}

// -1 means no selection, and in an empty list it is the only value the clamp allows. A row outside
// the visible part is brought in by the smallest scroll: with 4 visible rows from row 0, choosing
// row 6 makes row 3 the top one. FOnClick is not fired from here.
void TListBox::SetItemIndex(int Value) {
  const int v = std::clamp(Value, -1, GetCount() - 1);
  if (v >= 0) {
    if (v < FTopIndex)
      FTopIndex = v;
    else if (v >= FTopIndex + VisibleRows())
      FTopIndex = v - VisibleRows() + 1;
  }
  if (v == FItemIndex) return;
  FItemIndex = v;
  Invalidate();
}

void TListBox::SetTopIndex(int Value) {
  // The last item may stand alone at the top. For an empty list the upper bound would be -1, so it
  // is raised to 0 to keep the clamp's bounds in order.
  const int v = std::clamp(Value, 0, std::max(GetCount() - 1, 0));
  if (v == FTopIndex) return;
  FTopIndex = v;
  Invalidate();
}

void TListBox::SetItemHeight(int Value) {
  if (Value <= 0 || Value == FItemHeight) return;
  FItemHeight = Value;
  Invalidate();
}

// The selection keeps its number, not its text: after an insertion above it, the same index names
// another item. When the list shrinks from 10 items to 5, a selection at 9 moves to 4; an emptied
// list leaves -1.
void TListBox::ItemsChanged() {
  FItemIndex = std::min(FItemIndex, GetCount() - 1);
  FTopIndex = std::clamp(FTopIndex, 0, std::max(GetCount() - 1, 0));
  Invalidate();
}

// An owner-draw handler takes over the whole row, background included; nothing is drawn before or
// after it.
void TListBox::DrawItem(int Index, const RECT& Rect, bool bSelected) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, bSelected);
    return;
  }
  TCanvas& c = Canvas();
  c.Brush().SetColor(bSelected ? clHighlight : GetColor());
  c.FillRect(Rect);
  c.Font().SetColor(bSelected ? clHighlightText : clWindowText);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.TextRect(Rect, Rect.left + 2, Rect.top + 1, FItems->Get(Index));
  // The canvas is shared by all rows, so the solid style is put back for the next row's background
  // fill.
  c.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TListBox::Paint() {
  TCanvas& c = Canvas();
  const RECT client = GetClientRect();
  c.Brush().SetColor(GetColor());
  c.FillRect(client);
  c.Font().Assign(Font());
  // The test is on a row's top edge, so a last row that is only partly visible is drawn as well.
  for (int i = FTopIndex, y = 0; i < GetCount() && y < client.bottom; ++i, y += FItemHeight)
    DrawItem(i, RECT{0, y, client.right, y + FItemHeight}, i == FItemIndex);
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || Y < 0) return;
  // With row 3 at the top and rows 20 high, a click at Y 45 hits row 3 + 2 = 5. Clicks below the
  // last item select nothing and do not fire FOnClick, while a click on the row already selected
  // does fire it.
  const int row = FTopIndex + Y / std::max(FItemHeight, 1);
  if (row >= GetCount()) return;
  SetItemIndex(row);
  if (FOnClick) FOnClick(this);
}

void TListBox::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (GetCount() == 0) return;
  // A page is one row less than fits, so one row of the old view stays visible as a reference.
  const int page = std::max(VisibleRows() - 1, 1);
  int to = FItemIndex;
  switch (Key) {
    case VK_UP: to = FItemIndex - 1; break;
    case VK_DOWN: to = FItemIndex + 1; break;
    case VK_PRIOR: to = FItemIndex - page; break;
    case VK_NEXT: to = FItemIndex + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = GetCount() - 1; break;
    default: return;
  }
  // With nothing selected the index is -1: Up gives -2, which clamps to the first row, and Down
  // gives 0 directly.
  SetItemIndex(std::clamp(to, 0, GetCount() - 1));
  // Zero marks the key as used, even when the selection was already at the end. Keys not listed
  // above return earlier and stay untouched.
  Key = 0;
}

bool TListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Each wheel message moves three rows, whatever the size of its delta; SetTopIndex stops at the
  // ends.
  SetTopIndex(FTopIndex + (WheelDelta > 0 ? -3 : 3));
  return true;
}

// ---- TSystemControl ---------------------------------------------------------------------------

TSystemControl::TSystemControl(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }

TSystemControl::~TSystemControl() { DestroyHandle(); }

// The focus may be on a child of the inner control, such as the edit part of a combo box, which
// counts as inside too.
bool TSystemControl::HasFocusInside() const {
  HWND focus = ::GetFocus();
  return FInner && focus && (focus == FInner || IsChild(FInner, focus));
}

void TSystemControl::FontChanged() {
  if (FInner) SendMessageW(FInner, WM_SETFONT, reinterpret_cast<WPARAM>(Font().GetHandle()), TRUE);
}

// A null window is accepted, since a combo box may have no edit part to give. Repeating the call
// for one window does not stack a second hook, because the procedure and the id 1 are the same.
void TSystemControl::WatchKeysOf(HWND Wnd) {
  if (Wnd) SetWindowSubclass(Wnd, &TSystemControl::InnerProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TSystemControl::CreateWnd() {
  RECT r;
  ::GetClientRect(GetHandle(), &r);
  FInner = CreateWindowExW(0, InnerClass(), L"", WS_CHILD | WS_VISIBLE | InnerStyle(), 0, 0, r.right, r.bottom,
                           GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  // Without an inner control the wrapper stays usable as a plain store of values; the methods here
  // test the handle before sending to it.
  if (!FInner) return;
  WatchKeysOf(FInner);
  FontChanged();
  EnableWindow(FInner, GetEnabled());
  // Comes last, because the derived classes send their stored text and state here and need FInner
  // to be set already.
  InnerCreated();
}

// Subclass procedure for the inner control and, in a combo box, its edit part. The wrapper's key
// handlers run first and may replace the key; a key set to 0 never reaches the system control.
// Data is the wrapper that WatchKeysOf registered.
LRESULT CALLBACK TSystemControl::InnerProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR Id,
                                           DWORD_PTR Data) {
  auto* self = reinterpret_cast<TSystemControl*>(Data);
  switch (Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN;
      WORD key = static_cast<WORD>(wParam);
      GuardWndProc([&] {
        if (down)
          self->KeyDown(key, KeyDataToShiftState(lParam));
        else
          self->KeyUp(key, KeyDataToShiftState(lParam));
        return LRESULT(0);
      });
      if (key == 0) {
        // The character the key would make is not the system control's either.
        if (down) self->FSwallowChar = true;
        return 0;
      }
      // An eaten key that makes no character, such as an arrow, leaves the mark set. Clearing it
      // at the next key that passes keeps that key's character from being lost.
      self->FSwallowChar = false;
      return DefSubclassProc(Wnd, Msg, key, lParam);
    }
    case WM_CHAR: {
      if (self->FSwallowChar) {
        self->FSwallowChar = false;
        return 0;
      }
      wchar_t key = static_cast<wchar_t>(wParam);
      GuardWndProc([&] {
        self->KeyPress(key);
        return LRESULT(0);
      });
      if (key == 0) return 0;
      const LRESULT r = DefSubclassProc(Wnd, Msg, key, lParam);
      // Runs after the system control has handled the character, so its text and caret already
      // include it; TComboBox's completion depends on this order.
      GuardWndProc([&] {
        self->CharTyped(key);
        return LRESULT(0);
      });
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      // Only the inner control's own mouse messages are passed up. It starts at 0, 0 of the
      // wrapper's window, so the coordinates fit without conversion; those of a combo box's edit
      // part would not be relative to the same origin.
      if (Wnd == self->FInner) GuardWndProc([&] { return self->Perform(Msg, wParam, lParam); });
      break;
    case WM_NCDESTROY:
      // The last message a window receives: the hook is removed and FInner cleared, so later
      // setters only store their values instead of sending to a dead handle.
      RemoveWindowSubclass(Wnd, &TSystemControl::InnerProc, Id);
      if (Wnd == self->FInner) self->FInner = nullptr;
      break;
    default:
      break;
  }
  return DefSubclassProc(Wnd, Msg, wParam, lParam);
}

LRESULT TSystemControl::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_COMMAND:
      // The sender is checked because WM_COMMAND may also come from elsewhere, for example with
      // lParam 0 from a menu.
      if (FInner && reinterpret_cast<HWND>(lParam) == FInner) {
        Notify(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT: {
      // The system paints with the returned brush after this call has ended, so the control owns
      // it and reuses it; a local brush would be gone by then.
      if (!FBackground) FBackground = std::make_unique<TBrush>();
      FBackground->SetColor(GetColor());
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, ColorToRGB(GetColor()));
      SetTextColor(dc, ColorToRGB(Font().GetColor()));
      return reinterpret_cast<LRESULT>(FBackground->GetHandle());
    }
    case WM_SIZE:
      if (FInner) {
        // A drop-down combo box is as high as its edit part whatever it is given; the rest is
        // the height of its list.
        const int extra = InnerClass() == std::wstring_view(L"COMBOBOX") ? 200 : 0;
        // The new client size is in lParam. A combo box 23 high is therefore given 223, and its
        // list gets the difference.
        MoveWindow(FInner, 0, 0, LOWORD(lParam), HIWORD(lParam) + extra, TRUE);
      }
      break;
    case WM_ENABLE:
      if (FInner) EnableWindow(FInner, static_cast<BOOL>(wParam));
      break;
    case WM_SETFOCUS:
      if (FInner) {
        ::SetFocus(FInner);
        return 0;
      }
      break;
    default:
      break;
  }
  return TWinControl::WndProc(Msg, wParam, lParam);
}

// ---- TEdit ------------------------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner) : TSystemControl(AOwner) {
  SetBounds(0, 0, 121, 23);
  SetColor(clWindow);
}

std::wstring TEdit::GetText() const { return FText; }

void TEdit::SetText(const std::wstring& Value) {
  if (GetInnerHandle()) {
    // The system control reports the change (EN_CHANGE), which keeps FText and fires OnChange.
    SetWindowTextW(GetInnerHandle(), Value.c_str());
    return;
  }
  if (Value == FText) return;
  FText = Value;
  if (FOnChange) FOnChange(this);
}

// A start of 0 with a negative length becomes EM_SETSEL 0, -1, which the edit control takes as the
// whole text.
void TEdit::SelectAll() { SetSelection(0, -1); }

int TEdit::GetSelStart() const {
  DWORD start = 0, end = 0;
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int TEdit::GetSelLength() const {
  DWORD start = 0, end = 0;
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

// The end is exclusive: start 3 and length 4 select characters 3 to 6, sent as 3 and 7. Any
// negative length means up to the end of the text. Without a window the call has no effect and is
// not remembered.
void TEdit::SetSelection(int Start, int Length) {
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), EM_SETSEL, Start, Length < 0 ? -1 : Start + Length);
}

void TEdit::InnerCreated() {
  if (!FText.empty()) {
    // A copy is needed because setting the text comes back through Notify, which overwrites FText
    // during the call. As a result OnChange also fires when a window is created for a stored text.
    const std::wstring kept = FText;
    FText.clear();
    SetText(kept);
  }
}

void TEdit::Notify(WORD Code) {
  if (Code != EN_CHANGE) return;
  const int n = GetWindowTextLengthW(GetInnerHandle());
  // One extra unit leaves room for the terminating zero. The resize then cuts the buffer to what
  // was really copied, as the length reported beforehand may be larger.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(GetInnerHandle(), text.data(), n + 1)));
  FText = std::move(text);
  if (FOnChange) FOnChange(this);
}

// ---- TComboBox --------------------------------------------------------------------------------

namespace {
std::wstring WindowText(HWND Wnd) {
  if (!Wnd) return std::wstring();
  const int n = GetWindowTextLengthW(Wnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(Wnd, text.data(), n + 1)));
  return text;
}
}  // namespace

TComboBox::TComboBox(TComponent* AOwner) : TSystemControl(AOwner), FItems(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 145, 23);
  SetColor(clWindow);
  FItems->SetOnChange([this](TObject*) { FillList(); });
}

TComboBox::~TComboBox() {
  FItems->SetOnChange(nullptr);
  DestroyHandle();
}

HWND TComboBox::EditPart() const {
  if (!GetInnerHandle()) return nullptr;
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(GetInnerHandle(), &info)) return nullptr;
  return info.hwndItem;
}

// Rebuilds the system list from FItems in the same order. That order matters: Notify uses the
// system's row number directly as an index into FItems.
void TComboBox::FillList() {
  HWND combo = GetInnerHandle();
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < FItems->GetCount(); ++i)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FItems->Get(i).c_str()));
  // Emptying the list empties the edit part too: the text stays what it was.
  SetWindowTextW(combo, FText.c_str());
}

void TComboBox::InnerCreated() {
  // The edit part's keys are the ones the user types.
  WatchKeysOf(EditPart());
  FillList();
}

std::wstring TComboBox::GetText() const { return FText; }

void TComboBox::SetText(const std::wstring& Value) {
  if (Value == FText) return;
  // FText is set before the window, so if the box reports the new text, Notify finds nothing
  // changed and OnChange fires once.
  FText = Value;
  if (GetInnerHandle()) SetWindowTextW(GetInnerHandle(), Value.c_str());
  Changed();
}

// The index is derived from the text, not from the list's selection: typing an item's exact text
// selects it, a different case does not, and of equal items the first counts.
int TComboBox::GetItemIndex() const {
  for (int i = 0; i < FItems->GetCount(); ++i)
    if (FItems->Get(i) == FText) return i;
  return -1;
}

// An index out of range is ignored, so -1 does not clear the text.
void TComboBox::SetItemIndex(int Value) {
  if (Value >= 0 && Value < FItems->GetCount()) SetText(FItems->Get(Value));
}

std::wstring TComboBox::GetDelimitedText() const {
  std::wstring out;
  for (int i = 0; i < FItems->GetCount(); ++i) {
    if (i > 0) out += FDelimiter;
    out += FItems->Get(i);
  }
  return out;
}

// Replaces the items by the non-empty pieces of Value. With a semicolon as delimiter, "a;;b" gives
// "a" and "b": the piece from 2 to 2 is empty and skipped. An item that contains the delimiter
// itself therefore does not survive GetDelimitedText and back.
void TComboBox::SetDelimitedText(const std::wstring& Value) {
  FItems->BeginUpdate();
  FItems->Clear();
  size_t start = 0;
  // The comparison includes the size itself; the last round then sets start to size + 1 and ends
  // the loop. An empty Value passes once, adds nothing and leaves the list empty.
  while (start <= Value.size()) {
    size_t end = Value.find(FDelimiter, start);
    if (end == std::wstring::npos) end = Value.size();
    if (end > start) FItems->Add(Value.substr(start, end - start));
    start = end + 1;
  }
  FItems->EndUpdate();
}

// Keeps the most recent text on top without duplicates: adding "c" to "a", "b", "c" gives "c",
// "a", "b". The old entry is deleted before the insertion, while its index is still right. The
// number of entries is not limited here.
void TComboBox::AddToHistory(const std::wstring& Value) {
  if (Value.empty()) return;
  const int at = FItems->IndexOf(Value);
  // The top entry is the one a box offers next: a text used again goes back there, in the
  // spelling it was used in, instead of staying below later ones.
  if (at == 0 && FItems->Get(0) == Value) return;
  FItems->BeginUpdate();
  if (at >= 0) FItems->Delete(at);
  FItems->Insert(0, Value);
  FItems->EndUpdate();
}

// The message packs the start into the low word and the end into the high word; 0xFFFF there is -1
// and means the end of the text.
void TComboBox::SelectAll() {
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
}

int TComboBox::GetSelStart() const {
  DWORD start = 0, end = 0;
  if (HWND edit = EditPart())
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int TComboBox::GetSelLength() const {
  DWORD start = 0, end = 0;
  if (HWND edit = EditPart())
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TComboBox::Changed() {
  if (FOnChange) FOnChange(this);
}

void TComboBox::Notify(WORD Code) {
  switch (Code) {
    case CBN_EDITCHANGE: {
      std::wstring text = WindowText(GetInnerHandle());
      // Reports of a text that is already stored stop here, among them those caused by SetText or
      // by completion once FText is up to date.
      if (text == FText) return;
      FText = std::move(text);
      Changed();
      break;
    }
    case CBN_SELCHANGE: {
      // The edit part shows the chosen row only after this notification.
      const LRESULT index = SendMessageW(GetInnerHandle(), CB_GETCURSEL, 0, 0);
      if (index < 0 || index >= FItems->GetCount()) return;
      std::wstring text = FItems->Get(static_cast<int>(index));
      if (text == FText) return;
      FText = std::move(text);
      Changed();
      break;
    }
    default:
      break;
  }
}

// Completes the typed text with the first item that begins with it, ignoring case, so earlier
// entries win. Control characters are left out: after Backspace the completion would put back what
// was just deleted.
void TComboBox::CharTyped(wchar_t Key) {
  if (!FAutoComplete || FCompleting || Key < L' ') return;
  HWND edit = EditPart();
  if (!edit) return;
  const std::wstring text = WindowText(edit);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Only typing at the end completes: a correction inside the text stays as typed.
  if (text.empty() || start != end || end != text.size()) return;
  for (int i = 0; i < FItems->GetCount(); ++i) {
    const std::wstring item = FItems->Get(i);
    if (item.size() <= text.size() || !AnsiSameText(item.substr(0, text.size()), text)) continue;
    FCompleting = true;
    // The user's own spelling is kept and only the rest comes from the item: "se" with the item
    // "Select" gives "select", with positions 2 to 6 selected, so the next character typed
    // replaces the suggestion.
    const std::wstring completed = text + item.substr(text.size());
    SetWindowTextW(edit, completed.c_str());
    SendMessageW(edit, EM_SETSEL, text.size(), completed.size());
    FCompleting = false;
    // Setting the edit part's text may already have brought the new text in through Notify; the
    // comparison prevents a second Changed.
    if (FText != completed) {
      FText = completed;
      Changed();
    }
    return;
  }
}

// ---- TButton ----------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TSystemControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetCaption(const std::wstring& Value) {
  FCaptionText = Value;
  if (GetInnerHandle()) SetWindowTextW(GetInnerHandle(), Value.c_str());
}

void TButton::SetAllowDown(bool Value) {
  FAllowDown = Value;
  // A button that cannot stay down must not keep a stored down state, which would otherwise be
  // sent to the system button below.
  if (!Value) FDown = false;
  // The system button becomes the other kind where it stands.
  if (GetInnerHandle()) {
    SendMessageW(GetInnerHandle(), BM_SETSTYLE, InnerStyle(), TRUE);
    SendMessageW(GetInnerHandle(), BM_SETCHECK, FDown ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

bool TButton::GetDown() const { return FDown; }

void TButton::SetDown(bool Value) {
  if (!FAllowDown) return;
  FDown = Value;
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Does from code what a user's click does: a disabled button ignores it, a button that can stay
// down flips first, and then the click handler runs and sees the new state. SetDown alone fires no
// click.
void TButton::Press() {
  if (!GetEnabled()) return;
  if (FAllowDown) SetDown(!FDown);
  TWinControl::Click();
}

// Measures with a screen device context, so it works before the button has a window. The old font
// is selected back before the context is released, and the width is that of the text alone,
// without any border.
int TButton::CaptionWidth() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font().GetHandle());
  SIZE size{};
  GetTextExtentPoint32W(dc, FCaptionText.c_str(), static_cast<int>(FCaptionText.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

void TButton::InnerCreated() {
  SetWindowTextW(GetInnerHandle(), FCaptionText.c_str());
  if (FAllowDown) SendMessageW(GetInnerHandle(), BM_SETCHECK, FDown ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TButton::Notify(WORD Code) {
  if (Code != BN_CLICKED) return;
  // A button that can stay down has already changed its own check state when it reports the click,
  // so the state is read back rather than flipped again.
  if (FAllowDown) FDown = SendMessageW(GetInnerHandle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  TWinControl::Click();
}

// ---- TLabel -----------------------------------------------------------------------------------

namespace {
// The colour a control without a background of its own shows: its parent's.
TColor BackOf(TWinControl& Control) {
  return Control.GetParent() ? Control.GetParent()->GetColor() : Control.GetColor();
}

// Answers the system's question for colours with the parent's background and the control's own
// font colour. The brush belongs to the calling control because the system still uses it after the
// message returns.
LRESULT StaticColours(TWinControl& Control, std::unique_ptr<TBrush>& Brush, WPARAM wParam) {
  if (!Brush) Brush = std::make_unique<TBrush>();
  const TColor back = BackOf(Control);
  Brush->SetColor(back);
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetBkColor(dc, ColorToRGB(back));
  SetTextColor(dc, ColorToRGB(Control.Font().GetColor()));
  return reinterpret_cast<LRESULT>(Brush->GetHandle());
}
}  // namespace

TLabel::TLabel(TComponent* AOwner) : TSystemControl(AOwner) {
  SetBounds(0, 0, 65, 17);
  SetTabStop(false);
}

void TLabel::SetCaption(const std::wstring& Value) {
  FCaptionText = Value;
  if (GetInnerHandle()) SetWindowTextW(GetInnerHandle(), Value.c_str());
}

void TLabel::InnerCreated() { SetWindowTextW(GetInnerHandle(), FCaptionText.c_str()); }

LRESULT TLabel::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_CTLCOLORSTATIC) return StaticColours(*this, FBack, wParam);
  if (Msg == WM_ERASEBKGND) {
    // The control's own window behind the static one shows the parent's colour too.
    RECT r;
    ::GetClientRect(GetHandle(), &r);
    // A local brush is enough here, since the fill is finished before it goes; returning 1 tells
    // the system that the background is done.
    TBrush brush;
    brush.SetColor(BackOf(*this));
    FillRect(reinterpret_cast<HDC>(wParam), &r, brush.GetHandle());
    return 1;
  }
  return TSystemControl::WndProc(Msg, wParam, lParam);
}

// ---- TButtonControl, TCheckBox, TRadioButton ----------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TSystemControl(AOwner) { SetBounds(0, 0, 120, 19); }

void TButtonControl::SetCaption(const std::wstring& Value) {
  FCaptionText = Value;
  if (GetInnerHandle()) SetWindowTextW(GetInnerHandle(), Value.c_str());
}

void TButtonControl::SetChecked(bool Value) {
  FChecked = Value;
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TButtonControl::InnerCreated() {
  SetWindowTextW(GetInnerHandle(), FCaptionText.c_str());
  SendMessageW(GetInnerHandle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TButtonControl::Notify(WORD Code) {
  if (Code != BN_CLICKED) return;
  // The buttons are of the kinds that do not check themselves: the state changes here once.
  SetChecked(ClickedState());
  TWinControl::Click();
}

LRESULT TButtonControl::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_CTLCOLORSTATIC || Msg == WM_CTLCOLORBTN) return StaticColours(*this, FBack, wParam);
  return TSystemControl::WndProc(Msg, wParam, lParam);
}

void TCheckBox::Press() {
  if (!GetEnabled()) return;
  SetChecked(!GetChecked());
  TWinControl::Click();
}

// Checking one button clears the other checked ones with the same direct parent, so separate
// groups need separate parents. The inner calls pass false and return at the test below, which
// ends the recursion. The cleared buttons fire no click.
void TRadioButton::SetChecked(bool Value) {
  TButtonControl::SetChecked(Value);
  if (!Value || !GetParent()) return;
  for (int i = 0; i < GetParent()->GetControlCount(); ++i)
    if (auto* other = dynamic_cast<TRadioButton*>(GetParent()->GetControl(i)); other && other != this && other->GetChecked())
      other->SetChecked(false);
}

// Unlike a check box, a radio button is not switched off by a second press: it stays checked, and
// the click still fires.
void TRadioButton::Press() {
  if (!GetEnabled()) return;
  SetChecked(true);
  TWinControl::Click();
}

// ---- TGroupBox --------------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 105); }

void TGroupBox::SetCaption(const std::wstring& Value) {
  FCaptionText = Value;
  Invalidate();
}

int TGroupBox::ClientTop() {
  // The font's character height and its leading, and a gap.
  return std::abs(Font().GetHeight()) * 4 / 3 + 4;
}

void TGroupBox::Paint() {
  TCanvas& c = Canvas();
  const RECT client = GetClientRect();
  c.Brush().SetColor(GetParent() ? GetParent()->GetColor() : GetColor());
  c.FillRect(client);
  c.Font().Assign(Font());
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.TextOut(0, 0, FCaptionText);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  // The line runs from after the caption to the right edge, through the caption's middle.
  const SIZE size = c.TextExtent(FCaptionText.empty() ? std::wstring(L" ") : FCaptionText);
  const int y = size.cy / 2;
  c.Pen().SetColor(clBtnShadow);
  c.MoveTo(FCaptionText.empty() ? 0 : size.cx + 6, y);
  c.LineTo(client.right, y);
}

// ---- TMemo ------------------------------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner) : TSystemControl(AOwner) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
}

// Evaluated when the inner control is created. Wrapping has no style of its own: lines wrap when
// ES_AUTOHSCROLL is absent. The read-only state can also change later, through SetReadOnly.
DWORD TMemo::InnerStyle() const {
  DWORD style = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP;
  if (!FWordWrap) style |= ES_AUTOHSCROLL;
  if (FReadOnly) style |= ES_READONLY;
  if (FScrollBars == TMemoScrollBars::Vertical || FScrollBars == TMemoScrollBars::Both) style |= WS_VSCROLL;
  if (FScrollBars == TMemoScrollBars::Horizontal || FScrollBars == TMemoScrollBars::Both) style |= WS_HSCROLL;
  return style;
}

std::wstring TMemo::GetText() const { return FText; }

void TMemo::SetText(const std::wstring& Value) {
  if (GetInnerHandle()) {
    // A multi-line box reports no change for a text set from outside: it is read back here.
    SetWindowTextW(GetInnerHandle(), Value.c_str());
    Notify(EN_CHANGE);
    return;
  }
  if (Value == FText) return;
  FText = Value;
  if (FOnChange) FOnChange(this);
}

// CR, LF and CR LF each end a line. A break at the very end adds no empty line, while one in the
// middle does: "a", two breaks, "b" gives three lines. An empty text gives none.
std::vector<std::wstring> TMemo::GetLines() const {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < FText.size()) {
    size_t end = FText.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = FText.size();
    lines.push_back(FText.substr(start, end - start));
    // Skips the CR of a pair, so that the step below passes the LF too and the pair counts as one
    // break.
    if (end < FText.size() && FText[end] == L'\r' && end + 1 < FText.size() && FText[end + 1] == L'\n') ++end;
    start = end + 1;
  }
  return lines;
}

// Breaks go between the lines, not after the last one. A final empty line becomes a closing break,
// which GetLines does not return as a line.
void TMemo::SetLines(const std::vector<std::wstring>& Value) {
  std::wstring text;
  for (size_t i = 0; i < Value.size(); ++i) {
    if (i > 0) text += L"\r\n";
    text += Value[i];
  }
  SetText(text);
}

std::wstring TMemo::GetSelText() const {
  const int start = GetSelStart();
  const int length = GetSelLength();
  if (start < 0 || length <= 0 || static_cast<size_t>(start) >= FText.size()) return std::wstring();
  // The positions come from the system control but index FText, which works because Notify keeps
  // both texts equal. A length running past the end is cut by substr.
  return FText.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

int TMemo::GetSelStart() const {
  DWORD start = 0, end = 0;
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int TMemo::GetSelLength() const {
  DWORD start = 0, end = 0;
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TMemo::SetSelection(int Start, int Length) {
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), EM_SETSEL, Start, Length < 0 ? -1 : Start + Length);
}

void TMemo::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (GetInnerHandle()) SendMessageW(GetInnerHandle(), EM_SETREADONLY, Value ? TRUE : FALSE, 0);
}

void TMemo::InnerCreated() {
  // A text longer than the system's default limit of 32767 characters must fit.
  SendMessageW(GetInnerHandle(), EM_SETLIMITTEXT, 0, 0);
  if (!FText.empty()) {
    const std::wstring kept = FText;
    // FText is emptied so that Notify sees a difference when it reads the text back; the copy is
    // needed because clearing would empty the argument as well.
    FText.clear();
    SetText(kept);
  }
}

void TMemo::Notify(WORD Code) {
  if (Code != EN_CHANGE) return;
  const int n = GetWindowTextLengthW(GetInnerHandle());
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(GetInnerHandle(), text.data(), n + 1)));
  // SetText calls this itself, so the same text may be reported twice; the comparison makes
  // OnChange fire once, and not at all when the text is unchanged.
  if (text == FText) return;
  FText = std::move(text);
  if (FOnChange) FOnChange(this);
}
