// The document tab bar's events: leaving and activating a tab (the current editor, the
// caption and the status panels follow the active tab), drawing a tab's colours and its state
// square, closing a tab with the mouse (middle button, Shift with the right button, the close
// cross), dragging a tab (to another place on the bar, into another main window, or out into a
// new one) and the hint of a tab.
#include <cstdlib>

#include "app/Document.h"
#include "app/MainForm.h"
#include "app/ShellGlobals.h"
#include "app/ShellUtils.h"
#include "memo/editor/QvMemo.h"
#include "platform/ComCtrls.h"
#include "platform/FileUtils.h"
#include "platform/Input.h"
#include "platform/SysUtils.h"

namespace {

// Colours of the state square (0x00BBGGRR).
constexpr TColor kReadOnlySquare = 0x808080;
constexpr TColor kModifiedSquare = 0x00FFFF;
constexpr TColor kSavedSquare = 0x00FF00;

std::wstring Lower(std::wstring S) {
  for (wchar_t& c : S) c = static_cast<wchar_t>(towlower(c));
  return S;
}

// "1234567" as "1,234,567" in the user's number format.
std::wstring Thousands(int64_t Value) {
  const std::wstring digits = std::to_wstring(Value);
  NUMBERFMTW fmt{};
  wchar_t decimal[8] = L".", sep[8] = L",";
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8);
  fmt.NumDigits = 0;
  fmt.Grouping = 3;
  fmt.lpDecimalSep = decimal;
  fmt.lpThousandSep = sep;
  wchar_t out[64] = {};
  if (GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits.c_str(), &fmt, out, 64) > 0) return out;
  return digits;
}

}  // namespace

// =================================================================================================
// Leaving and activating tabs

void TMainForm::SetTabBarChangeEvent() {
  PageControl1->SetOnChange([this](TObject* Sender) { PageControl1Change(Sender); });
}

void TMainForm::SetTabBarEvents() {
  PageControl1->SetOnChanging([this](TObject* Sender, TElTabSheet* NewPage, bool& AllowChange) {
    PageControl1Changing(Sender, NewPage, AllowChange);
  });
  SetTabBarChangeEvent();
  PageControl1->SetOnDrawTab([this](TObject* Sender, TCanvas& Canvas, TElTabSheet* Page, RECT Rect, TElDrawStep Step,
                                    bool& DefaultDrawing) {
    PageControl1DrawTab(Sender, Canvas, Page, Rect, Step, DefaultDrawing);
  });
  PageControl1->SetOnClosePageQuery([](TObject*, TElTabSheet*, bool& CanClose) { CanClose = true; });
  PageControl1->SetOnMouseDown([this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    PageControl1MouseDown(Sender, Button, Shift, X, Y);
  });
  PageControl1->SetOnMouseUp([this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    PageControl1MouseUp(Sender, Button, Shift, X, Y);
  });
  PageControl1->SetOnContextPopup([this](TObject* Sender, POINT MousePos, bool& Handled) {
    PageControl1ContextPopup(Sender, MousePos, Handled);
  });
  PageControl1->SetOnMouseMove(
      [this](TObject* Sender, TShiftState Shift, int X, int Y) { PageControl1MouseMove(Sender, Shift, X, Y); });
  PageControl1->SetOnStartDrag(
      [this](TObject* Sender, std::unique_ptr<TDragObject>& DragObject) { PageControl1StartDrag(Sender, DragObject); });
  PageControl1->SetOnDragOver([this](TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    PageControl1DragOver(Sender, Source, X, Y, State, Accept);
  });
  PageControl1->SetOnDragDrop(
      [this](TObject* Sender, TObject* Source, int X, int Y) { PageControl1DragDrop(Sender, Source, X, Y); });
  PageControl1->SetOnEndDrag(
      [this](TObject* Sender, TObject* Target, int X, int Y) { PageControl1EndDrag(Sender, Target, X, Y); });
  PageControl1->SetOnListClick([this](TObject* Sender) { ShowDocumentList(Sender); });
  PageControl1->SetOnTabBarDblClick([this](TObject* Sender) { TabBarDblClick(Sender); });
  CreateTabMenus();
}

void TMainForm::PageControl1Changing(TObject*, TElTabSheet*, bool& AllowChange) {
  AllowChange = true;
  // A tab being built shows its document itself once it is there.
  if (FIsCreatingNewDocument) return;
  // Every step of a recording lands in the editor that records.
  if (MacroHoldsDocuments()) {
    AllowChange = false;
    return;
  }
  ClearDocumentDisplay();
  LeaveActiveEditor();
}

// The editor of the tab being left is no longer the active one: the worker leaves it alone and
// its document map's frame goes away with it.
void TMainForm::LeaveActiveEditor() {
  if (TQvMemo* memo = GetMemoControl(-1)) {
    // The popups of the editor left behind would float over the next tab's text.
    memo->HideHintPopups();
    memo->SetMemoActive(false);
    memo->SetActivePage(false);
  }
}

std::wstring TMainForm::DocumentTypeText(TQvMemo& Memo) {
  std::wstring text;
  if (Memo.GetBinaryMode()) {
    ReadWideString(L"Templates", L"0005", L"", text);
    return text;
  }
  const std::wstring ext = ExtractFileExt(Memo.GetFilePath());
  if (Memo.GetIsASCII()) {
    ReadWideString(L"Templates", L"0002", L"", text);
  } else if (ext == L".syx") {
    ReadWideString(L"Templates", L"0003", L"", text);
  } else if (!ext.empty()) {
    text = SettingsIni->ReadString(L"FileExt", ext, L"");
    if (text.empty()) ReadWideString(L"Templates", L"0001", L"", text);
  }
  static const struct {
    TSysTextType Type;
    const wchar_t* Key;
    const wchar_t* Default;
  } kBreaks[] = {
      {sttMixedUnix, L"137", L"(*Mixed Unix)"}, {sttMixedMac, L"138", L"(*Mixed Macintosh)"},
      {sttMixedWindows, L"136", L"(*Mixed Windows)"}, {sttUnix, L"026", L"(Unix)"},
      {sttMac, L"027", L"(Macintosh)"},
  };
  const TSysTextType type = Memo.GetLines()->GetSysTextType();
  const wchar_t* key = L"025";
  const wchar_t* def = L"(Windows)";
  for (const auto& b : kBreaks)
    if (b.Type == type) key = b.Key, def = b.Default;
  std::wstring breaks;
  ReadWideString(L"Messages", key, def, breaks);
  return text + L" " + breaks;
}

void TMainForm::MakeCurrent(TQvMemo* Memo) {
  std::wstring unused;
  MemoFocused(this, Memo, unused);
}

void TMainForm::PageControl1Change(TObject*) {
  // Another document is shown: its file may have changed meanwhile.
  if (!FIsCreatingNewDocument) RestartTimerExternal();
  MakeCurrent(GetMemoControl(-1));
  if (TQvMemo* memo = GetMemoControl(-1)) {
    if (memo->GetClosing()) return;
    memo->SetMemoActive(true);
    memo->SetActivePage(true);
    memo->ResizeScrollBars(true, 0);
    SetPanelText(1, DocumentTypeText(*memo));
    SetCaption(L"Fenwix - " + memo->GetFilePath());
    SetReadOnlyState(memo->GetReadOnly(), memo);
    ShowDocumentStatus();
    if (TElTabSheet* sheet = PageControl1->GetActivePage()) ActivateHighlighterForTab(*sheet, *memo);
  }
  if (TQvMemo* memo = GetMemoControl(-1)) {
    try {
      if (memo->CanFocus()) memo->SetFocus();
    } catch (const std::exception&) {
      // A window that cannot take the focus now keeps the tab active all the same.
    }
  }
}

// =================================================================================================
// Drawing

void TMainForm::PageControl1DrawTab(TObject*, TCanvas& Canvas, TElTabSheet* Page, RECT Rect, TElDrawStep Step,
                                    bool&) {
  if (Step != TElDrawStep::edsEdges) return;
  DrawTab(PageControl1->IndexOfPage(Page), Canvas, Rect);
}

void TMainForm::DrawTab(int TabIndex, TCanvas& Canvas, const RECT& Rect) {
  if (FIsCreatingNewDocument) return;
  TQvMemo* memo = GetMemoControl(TabIndex);
  if (!memo) return;
  TColor top = PageControl1->GetInactiveTabColor(), bottom = top;
  const std::wstring ext = Lower(ExtractFileExt(memo->GetFilePath()));
  if (FTabColorsEnabled && !ext.empty() && ext != L".") {
    std::wstring folder = Lower(ExtractFilePath(memo->GetFilePath()));
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    for (int n = 0;; ++n) {
      const std::wstring rule = Lower(SettingsIni->ReadString(L"TabColors", std::to_wstring(n), L""));
      if (rule.empty()) break;
      if (rule.find(ext + L";") != std::wstring::npos || rule.substr(0, rule.size() - 1) == L"." + folder) {
        top = static_cast<TColor>(SettingsIni->ReadInteger(L"TabColors", L"clTop" + std::to_wstring(n), top));
        bottom = static_cast<TColor>(SettingsIni->ReadInteger(L"TabColors", L"clBottom" + std::to_wstring(n), bottom));
        break;
      }
    }
  }
  if (TabIndex == PageControl1->GetActivePageIndex()) {
    top = PageControl1->GetActiveTabColor();
    bottom = PageControl1->GetActiveTabColorTo();
    if (bottom == clNone) bottom = top;
  }
  if (top == bottom) {
    Canvas.Brush().SetColor(top);
    Canvas.FillRect(Rect);
  } else {
    GradientFillRect(Canvas, top, bottom, false, Rect, 32);
  }
  if (memo->GetReadOnly())
    DrawTabIndicator(TabIndex, kReadOnlySquare, Canvas, Rect);
  else if (memo->GetModified() && SettingsIni->ReadBool(L"Customize", L"ShowChangedIndicator", true))
    DrawTabIndicator(TabIndex, kModifiedSquare, Canvas, Rect);
  else if (memo->GetModifiedAndSaved() && SettingsIni->ReadBool(L"Customize", L"ShowChangedSavedIndicator", true))
    DrawTabIndicator(TabIndex, kSavedSquare, Canvas, Rect);
}

RECT TabIndicatorRect(const RECT& Tab, bool CrossShown, bool Active) {
  const int h = Tab.bottom - Tab.top, s = h / 2 - 2, q = s / 2;
  if (CrossShown) return RECT{Tab.right - 4 - s, Tab.bottom - s + 2, Tab.right - 4, Tab.bottom - s + 2 + q};
  if (Active) return RECT{Tab.right - s, Tab.top + 2, Tab.right - 2, Tab.top + s};
  return RECT{Tab.right - s, Tab.top + 3, Tab.right - 2, Tab.top + s + 1};
}

void TMainForm::DrawTabIndicator(int TabIndex, TColor Color, TCanvas& Canvas, const RECT& Rect) {
  const bool active = TabIndex == PageControl1->GetActivePageIndex();
  const TElCloseBtnMode mode = PageControl1->GetCloseButtonMode();
  const bool cross = mode == TElCloseBtnMode::cbmAll || (mode == TElCloseBtnMode::cbmActive && active);
  Canvas.Brush().SetColor(Color);
  Canvas.Pen().SetColor(DarkenColor(Color, 50));
  const RECT r = TabIndicatorRect(Rect, cross, active);
  Canvas.Rectangle(r.left, r.top, r.right, r.bottom);
}

// =================================================================================================
// Mouse

void TMainForm::PageControl1MouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  FTab = nullptr;
  FClosingTab = false;
  if (Button == TMouseButton::mbLeft) {
    FLeftMouseButton = true;
    FX = X;
    FY = Y;
  }
  TElTabSheet* hit = PageControl1->GetTabAt(X, Y);
  if (Button == TMouseButton::mbMiddle || (Button == TMouseButton::mbRight && (Shift & ssShift))) {
    FTab = hit;
    FClosingTab = hit != nullptr;
  } else if (Button == TMouseButton::mbRight) {
    FTab = hit;
  } else if (PageControl1->GetCloseButtonMode() != TElCloseBtnMode::cbmNone) {
    FTab = PageControl1->GetActivePage();
    const int index = PageControl1->IndexOfPage(hit);
    const RECT cross = hit ? PageControl1->GetCloseButtonRect(index) : RECT{};
    const POINT p{X, Y};
    if (hit && hit->GetCloseButtonEnabled() && PtInRect(&cross, p) &&
        (PageControl1->GetCloseButtonMode() == TElCloseBtnMode::cbmAll || hit == PageControl1->GetActivePage())) {
      FTab = hit;
      FClosingTab = true;
      FLeftMouseButton = false;
    } else if (hit) {
      FTab = hit;
    }
  } else {
    FTab = hit;
  }
  if (FTab) PageControl1->SetActivePage(FTab);
  if (TQvMemo* memo = GetMemoControl(-1)) {
    try {
      if (memo->CanFocus()) memo->SetFocus();
    } catch (const std::exception&) {
      // Focus is a convenience here.
    }
  }
}

void TMainForm::PageControl1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  FLeftMouseButton = false;
  if (FClosingTab && FTab) {
    TElTabSheet* tab = FTab;
    FTab = nullptr;
    FClosingTab = false;
    CloseTab(nullptr, tab, GetMemoControl(PageControl1->IndexOfPage(tab)));
    // A tab that stayed (its save was cancelled) becomes the active one.
    if (PageControl1->IndexOfPage(tab) >= 0 && PageControl1->GetActivePage() != tab) PageControl1->SetActivePage(tab);
  }
  FClosingTab = false;
}

void TMainForm::PageControl1ContextPopup(TObject*, POINT MousePos, bool& Handled) {
  if (FClosingTab) {
    // The press was a close request (Shift with the right button): no menu.
    FClosingTab = false;
    Handled = true;
    return;
  }
  TPopupMenu* menu = nullptr;
  if (PageControl1->GetTabAt(MousePos.x, MousePos.y)) {
    TabContextMenuPopup(TabContextMenu);
    menu = TabContextMenu;
  } else if (MousePos.y >= 0 && MousePos.y < PageControl1->GetTabButtonHeight()) {
    TabBarContextMenuPopup(TabBarContextMenu);
    menu = TabBarContextMenu;
  }
  if (!menu) return;
  Handled = true;
  const POINT at = PageControl1->ClientToScreen(MousePos);
  menu->Popup(at.x, at.y, GetHandle());
}

// =================================================================================================
// Dragging tabs

namespace {

// The drag of a tab: the drag cursor whether or not the place below accepts it, since a tab
// released over nothing goes into a new window.
class TMyDragObject : public TDragObject {
 public:
  TMyDragObject(TWinControl* AControl, std::wstring ASenderName)
      : TDragObject(AControl), SenderName(std::move(ASenderName)) {}
  TCursor GetDragCursor(bool, int, int) override { return crDrag; }
  std::wstring SenderName;
};

// The main window under a screen point, nullptr over no window of the program.
TMainForm* MainWindowAt(POINT Pt) {
  HWND wnd = WindowFromPoint(Pt);
  HWND root = wnd ? GetAncestor(wnd, GA_ROOT) : nullptr;
  for (TMainForm* form : TMainForm::MainWindows())
    if (form->HandleAllocated() && form->GetHandle() == root) return form;
  return nullptr;
}

}  // namespace

void TMainForm::PageControl1MouseMove(TObject*, TShiftState, int X, int Y) {
  if (PageControl1->GetPageCount() == 0 || PageControl1->Dragging()) return;
  if (!FLeftMouseButton) return;
  // The primary button as the user has it (swapped buttons respected), held now.
  const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (Input().GetKeyState(primary) >= 0) {
    FLeftMouseButton = false;
    return;
  }
  if (std::abs(X - FX) > 5 || std::abs(Y - FY) > 5) PageControl1->BeginDrag(false, 10);
}

void TMainForm::PageControl1StartDrag(TObject*, std::unique_ptr<TDragObject>& DragObject) {
  DragObject = std::make_unique<TMyDragObject>(PageControl1, PageControl1->GetName());
  FTabDragging = true;
  if (TQvMemo* memo = GetMemoControl(-1)) memo->SetMemoActive(false);
}

void TMainForm::PageControl1DragOver(TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; }

void TMainForm::PageControl1DragDrop(TObject*, TObject* Source, int X, int Y) {
  // Only a tab of this bar is placed here; one of another window moves at its drag's end.
  if (Source != PageControl1) return;
  TElTabSheet* at = PageControl1->GetTabAt(X, Y);
  TElTabSheet* active = PageControl1->GetActivePage();
  if (!at || !active) return;
  const int index = PageControl1->IndexOfPage(at);
  if (index != PageControl1->GetActivePageIndex()) {
    active->SetPageIndex(index);
    PageControl1->SetActivePageIndex(index);
  }
  if (TQvMemo* memo = GetMemoControl(-1)) {
    memo->SetMemoActive(true);
    MakeCurrent(memo);
  }
}

void TMainForm::PageControl1EndDrag(TObject*, TObject* Target, int, int) {
  FLeftMouseButton = false;
  const bool started = FTabDragging;
  FTabDragging = false;
  // A press released before the drag began is a click; a cancelled drag changes nothing.
  if (!started || !PageControl1->GetDragReleased()) {
    if (TQvMemo* memo = GetMemoControl(-1)) memo->SetMemoActive(true);
    return;
  }
  TElTabSheet* sheet = PageControl1->GetActivePage();
  if (!sheet) return;
  // Where the tab went: the window of the control that took it, else the main window under the
  // pointer (its editor or any other part of it), else none.
  TMainForm* target = nullptr;
  if (auto* control = dynamic_cast<TWinControl*>(Target)) target = dynamic_cast<TMainForm*>(GetParentForm(control));
  if (!target) target = MainWindowAt(Input().GetCursorPos());
  if (target == this) {
    if (TQvMemo* memo = GetMemoControl(-1)) memo->SetMemoActive(true);
    return;
  }
  if (!target) {
    MoveActiveTabToNewWindow();
    return;
  }
  if (TQvMemo* memo = GetMemoControl(-1)) memo->SetMemoActive(false);
  if (!target->MoveTabHere(sheet, true)) return;
  target->UpdateMovedTab();
  if (PageControl1->GetPageCount() == 0) {
    // A window whose last tab left has nothing more to show.
    ClearDocumentDisplay();
    PostMessageW(GetHandle(), WM_CLOSE, 0, 0);
  }
}

// =================================================================================================
// Hint

void TMainForm::TabShowHint(TObject* Sender, std::wstring& HintText) {
  HintText.clear();
  PageControl1->SetHint(std::wstring());
  if (FClosingApplication) return;
  TDocument* document = TDocument::OfTab(Sender);
  if (!document) return;
  TQvMemo* memo = GetMemoControl(PageControl1->IndexOfPage(&document->GetSheet()));
  if (!memo) return;
  auto text = [this](const wchar_t* Key, const wchar_t* Default) {
    std::wstring t;
    ReadWideString(L"Hints", Key, Default, t);
    return t;
  };
  const std::wstring path = memo->GetFilePath();
  TQvMemoStrings& lines = *memo->GetLines();
  // Lines, not the rows a word wrap cuts them into: the label says lines.
  int64_t chars = 0;
  int lineCount = 0;
  for (int i = 0; i < lines.GetCount(); ++i) {
    chars += lines.GetLineLength(i);
    if (!lines.IsLineWrapped(i)) ++lineCount;
  }
  std::wstring state;
  if (memo->GetModified())
    state = text(L"327", L"");
  else if (memo->GetModifiedAndSaved())
    state = text(L"328", L"");
  HintText = text(L"427", L"Local") + L":  " + path + L"\r";
  HintText += text(L"322", L"") + L"  " + state + L"\r";
  HintText += (memo->GetBinaryMode() ? text(L"331", L"") : text(L"323", L"")) + L"  " + Thousands(chars) + L"\r";
  HintText += text(L"324", L"");
  if (!memo->GetBinaryMode()) HintText += L"  " + Thousands(lineCount);
  HintText += L"\r\r";
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool exists = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
  const int64_t size = exists ? (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow : 0;
  HintText += text(L"325", L"") + L"  " + Thousands(size) + L" " + text(L"329", L"") + L"\r";
  HintText += text(L"326", L"");
  if (exists) {
    FILETIME local{};
    SYSTEMTIME st{};
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &st);
    wchar_t date[64] = {}, time[64] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 64);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 64);
    HintText += std::wstring(L"  ") + date + L" " + time;
  } else {
    HintText += L"  0";
  }
}
