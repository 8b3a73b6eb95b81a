/*
 * Subclasses a control so that Enter, Esc and Tab reach the form first; a key press the form
 * declines goes on to the control.
 */
#include "app/DialogKeys.h"

#include <commctrl.h>

namespace {

LRESULT CALLBACK DialogKeysProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR Data) {
  if (Msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB) &&
      reinterpret_cast<TDialogKeysTarget*>(Data)->DialogKey(Wnd, static_cast<WORD>(wParam)))
    return 0;
  if (Msg == WM_CHAR && (wParam == L'\r' || wParam == 27 || wParam == L'\t')) return 0;
  // Removal needs the same procedure and id 1 as the installation.
  if (Msg == WM_NCDESTROY) RemoveWindowSubclass(Wnd, &DialogKeysProc, 1);
  return DefSubclassProc(Wnd, Msg, wParam, lParam);
}

}  // namespace

void HandDialogKeys(HWND Control, TDialogKeysTarget& Target) {
  SetWindowSubclass(Control, &DialogKeysProc, 1, reinterpret_cast<DWORD_PTR>(&Target));
}
