/*
 * Shows candidate encodings in a modal list and keeps the chosen row's name for the caller. Rows
 * are parsed into FItems first, which works before any window exists; the native controls are
 * created on the first show and then filled from FItems. Showing, clicking and callers all go
 * through SelectItem, so index, name and highlight change together. Buttons, double clicks and
 * keys end the dialog by setting the modal result.
 */
#include "app/AutoDetect.h"

#include <commctrl.h>

#include "app/ShellGlobals.h"
#include "platform/StringList.h"

namespace {

constexpr int kListId = 100;

// The dialog's texts come from the active language alone; a missing key keeps the built-in text.
std::wstring DialogText(const wchar_t* Section, const wchar_t* Key, const wchar_t* Default) {
  return LanguageIni ? LanguageIni->ReadString(Section, Key, Default) : std::wstring(Default);
}

}  // namespace

TAutoDetectForm::TAutoDetectForm(TComponent* AOwner) : TForm(AOwner) {
  SetPosition(TPosition::poMainFormCenter);
  SetBounds(0, 0, 420, 300);
  SetOnShow([this](TObject* Sender) { FormShow(Sender); });
}

TAutoDetectForm::~TAutoDetectForm() = default;

// Splits each row at the first bar and then at the first # after it: "A|60#0.9" gives "A", "60"
// and "0.9". A row without a bar becomes the caption whole; one with a bar but no # keeps only its
// caption. Rows are added to those already held.
void TAutoDetectForm::FillList(const TStrings& Rows) {
  for (int i = 0; i < Rows.GetCount(); ++i) {
    const std::wstring row = Rows.Get(i);
    TItem item;
    const size_t bar = row.find(L'|');
    if (bar == std::wstring::npos) {
      item.Caption = row;
    } else {
      item.Caption = row.substr(0, bar);
      const std::wstring rest = row.substr(bar + 1);
      const size_t hash = rest.find(L'#');
      if (hash != std::wstring::npos) {
        item.Appearance = rest.substr(0, hash);
        item.Confidence = rest.substr(hash + 1);
      }
    }
    FItems.push_back(std::move(item));
  }
  // Before the first show there is no list box yet, and FormShow fills it from FItems later.
  if (FListBox) FillListBox();
}

void TAutoDetectForm::SelectItem(int Index) {
  // Any index outside the list becomes -1, which empties the name and, sent as LB_SETCURSEL,
  // removes the highlight. That message raises no LBN_SELCHANGE, so WndProc does not call back
  // into here.
  FSelected = (Index >= 0 && Index < static_cast<int>(FItems.size())) ? Index : -1;
  FEncodingName = FSelected >= 0 ? FItems[FSelected].Caption : std::wstring();
  if (FListBox) SendMessageW(FListBox, LB_SETCURSEL, static_cast<WPARAM>(FSelected), 0);
}

void TAutoDetectForm::ListDblClick() { SetModalResult(mrOk); }

void TAutoDetectForm::FormShow(TObject*) {
  SetCaption(DialogText(L"Misc", L"120", L"Detect") + L" - " + FFileName);
  const HWND self = GetHandle();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  auto child = [&](const wchar_t* Class, const std::wstring& Text, DWORD Style, int X, int Y, int W, int H, int Id) {
    const HWND wnd = CreateWindowExW(0, Class, Text.c_str(), WS_CHILD | WS_VISIBLE | Style, X, Y, W, H, self,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), instance, nullptr);
    SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return wnd;
  };
  // The controls are made once; a later show only renews the caption, selection and focus.
  if (!FListBox) {
    child(L"STATIC", DialogText(L"Misc", L"116", L"Please select encoding."), 0, 10, 8, 390, 18, -1);
    // LBS_NOTIFY is what makes the list report clicks and double clicks to WndProc, and
    // LBS_USETABSTOPS makes it expand the tabs between columns.
    FListBox = child(L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS, 10, 30,
                     390, 190, kListId);
    FOk = child(L"BUTTON", DialogText(L"Buttons", L"100", L"Ok"), BS_DEFPUSHBUTTON | WS_TABSTOP, 220, 230, 85, 26,
                IDOK);
    FCancel = child(L"BUTTON", DialogText(L"Buttons", L"101", L"Cancel"), BS_PUSHBUTTON | WS_TABSTOP, 315, 230, 85,
                    26, IDCANCEL);
    for (HWND wnd : {FListBox, FOk, FCancel})
      HandDialogKeys(wnd, *this);
    FillListBox();
  }
  // Showing selects the first row, which counts as the user's choice.
  SelectItem(FItems.empty() ? -1 : 0);
  ::SetFocus(FListBox);
}

bool TAutoDetectForm::DialogKey(HWND From, WORD Key) {
  switch (Key) {
    case VK_ESCAPE:
      SetModalResult(mrCancel);
      return true;
    case VK_RETURN:
      // Enter on Cancel cancels; anywhere else it confirms the row chosen, as the default button.
      SetModalResult(From == FCancel ? mrCancel : mrOk);
      return true;
    case VK_TAB: {
      // List, OK, Cancel and round again; Shift+Tab the other way.
      const HWND order[] = {FListBox, FOk, FCancel};
      int at = 0;
      while (at < 3 && order[at] != From) ++at;
      // Two steps forward in a ring of three equal one step back: Shift+Tab on the list gives (0 +
      // 2) % 3, Cancel.
      const int step = GetKeyState(VK_SHIFT) < 0 ? 2 : 1;
      ::SetFocus(order[(at + step) % 3]);
      return true;
    }
    default:
      return false;
  }
}

void TAutoDetectForm::FillListBox() {
  SendMessageW(FListBox, LB_RESETCONTENT, 0, 0);
  // The encoding, its share and the detector's confidence as three tab-separated columns.
  for (const TItem& item : FItems) {
    const std::wstring line = item.Caption + L"\t" + item.Appearance + L"\t" + item.Confidence;
    // The list box has no LBS_SORT, so its row numbers stay equal to the indexes in FItems, as
    // SelectItem needs.
    SendMessageW(FListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

LRESULT TAutoDetectForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (Msg == WM_COMMAND) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kListId && code == LBN_SELCHANGE) {
      // With no row selected LB_GETCURSEL returns -1, which SelectItem takes as no choice.
      SelectItem(static_cast<int>(SendMessageW(FListBox, LB_GETCURSEL, 0, 0)));
      return 0;
    }
    if (id == kListId && code == LBN_DBLCLK) {
      ListDblClick();
      return 0;
    }
    if (id == IDOK || id == IDCANCEL) {
      SetModalResult(id == IDOK ? mrOk : mrCancel);
      return 0;
    }
  }
  return TForm::WndProc(Msg, wParam, lParam);
}
