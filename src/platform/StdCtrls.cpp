#include "platform/StdCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/Application.h"

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
}

TScrollBar::~TScrollBar() {
  DestroyHandle();
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  // The system bar's direction is fixed at its creation.
  if (HandleAllocated()) {
    DestroyHandle();
    if (GetVisible() && (GetParent() ? GetParent()->HandleAllocated() : GetParentWindow() != nullptr)) GetHandle();
  }
}

void TScrollBar::SetPageSize(int Value) {
  if (Value == FPageSize) return;
  FPageSize = Value;
  UpdateScrollInfo();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  AMax = std::max(AMax, AMin);
  APosition = std::clamp(APosition, AMin, AMax);
  bool changed = APosition != FPosition;
  if (AMin == FMin && AMax == FMax && !changed) return;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  UpdateScrollInfo();
  if (changed) Change();
}

void TScrollBar::UpdateScrollInfo() {
  if (!FBar) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  si.nMin = FMin;
  si.nMax = FMax;
  si.nPage = FPageSize > 0 ? static_cast<UINT>(FPageSize) : 0;
  si.nPos = FPosition;
  SetScrollInfo(FBar, SB_CTL, &si, TRUE);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
  if (FOnScroll) FOnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::Change() {
  if (FOnChange) FOnChange(this);
}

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
      if (FBar && GetScrollInfo(FBar, SB_CTL, &si)) pos = si.nTrackPos;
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
  pos = std::clamp(pos, FMin, FMax);
  Scroll(code, pos);
  if (pos != FPosition) SetPosition(pos);
}

void TScrollBar::CreateWnd() {
  RECT r;
  ::GetClientRect(GetHandle(), &r);
  DWORD style = WS_CHILD | WS_VISIBLE | (FKind == TScrollBarKind::sbVertical ? SBS_VERT : SBS_HORZ);
  FBar = CreateWindowExW(0, L"SCROLLBAR", L"", style, 0, 0, r.right, r.bottom, GetHandle(), nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  if (!FBar) return;
  SetWindowSubclass(FBar, &TScrollBar::BarSubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
  UpdateScrollInfo();
}

LRESULT CALLBACK TScrollBar::BarSubclassProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR Id,
                                             DWORD_PTR Data) {
  auto* self = reinterpret_cast<TScrollBar*>(Data);
  switch (Msg) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      // The bar's pointer moves are the control's: its mouse events (enter, move, leave) fire.
      GuardWndProc([&] { return self->Perform(Msg, wParam, lParam); });
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(Wnd, &TScrollBar::BarSubclassProc, Id);
      self->FBar = nullptr;
      break;
    default:
      break;
  }
  return DefSubclassProc(Wnd, Msg, wParam, lParam);
}

LRESULT TScrollBar::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (reinterpret_cast<HWND>(lParam) == FBar && FBar) {
        HandleScroll(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_SIZE:
      if (FBar) MoveWindow(FBar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_ENABLE:
      if (FBar) EnableWindow(FBar, static_cast<BOOL>(wParam));
      break;
    default:
      break;
  }
  return TWinControl::WndProc(Msg, wParam, lParam);
}

// ---- TListBox ---------------------------------------------------------------------------------

TListBox::TListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  FItems->SetOnChange([this](TObject*) { ItemsChanged(); });
}

TListBox::~TListBox() {
  FItems->SetOnChange(nullptr);
  DestroyHandle();
}

int TListBox::VisibleRows() const {
  const RECT r = const_cast<TListBox*>(this)->GetClientRect();
  return std::max(1, static_cast<int>((r.bottom - r.top) / std::max(FItemHeight, 1)));
}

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

void TListBox::ItemsChanged() {
  FItemIndex = std::min(FItemIndex, GetCount() - 1);
  FTopIndex = std::clamp(FTopIndex, 0, std::max(GetCount() - 1, 0));
  Invalidate();
}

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
  c.Brush().SetStyle(TBrushStyle::bsSolid);
}

void TListBox::Paint() {
  TCanvas& c = Canvas();
  const RECT client = GetClientRect();
  c.Brush().SetColor(GetColor());
  c.FillRect(client);
  c.Font().Assign(Font());
  for (int i = FTopIndex, y = 0; i < GetCount() && y < client.bottom; ++i, y += FItemHeight)
    DrawItem(i, RECT{0, y, client.right, y + FItemHeight}, i == FItemIndex);
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || Y < 0) return;
  const int row = FTopIndex + Y / std::max(FItemHeight, 1);
  if (row >= GetCount()) return;
  SetItemIndex(row);
  if (FOnClick) FOnClick(this);
}

bool TListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  SetTopIndex(FTopIndex + (WheelDelta > 0 ? -3 : 3));
  return true;
}
