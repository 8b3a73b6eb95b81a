#pragma once
// Sends keys to an editor's window as the system does: WM_KEYDOWN, the WM_CHAR the key makes,
// WM_KEYUP, with Shift and Ctrl held through the input seam and Alt through the context bit.
#include <set>
#include <string>

#include "platform/Input.h"
#include "platform/WindowTestSupport.h"
#include "platform/Win.h"

namespace memotest {

// Holds the modifier keys a test names (the window layer's scripted input); every other key
// reads as up.
class TFakeKeyboard : public testsupport::TScriptedInput {
 public:
  void Hold(TShiftState Shift) {
    Down.clear();
    if (Shift & ssShift) Down.insert(VK_SHIFT);
    if (Shift & ssCtrl) Down.insert(VK_CONTROL);
    if (Shift & ssAlt) Down.insert(VK_MENU);
  }

  // One key pressed and released; Ch is the character it makes (0: none).
  void Press(HWND Wnd, WORD Vk, TShiftState Shift = 0, wchar_t Ch = 0) {
    Hold(Shift);
    const bool alt = (Shift & ssAlt) != 0;
    const LPARAM lp = 1 | (alt ? (1 << 29) : 0);
    SendMessageW(Wnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, Vk, lp);
    if (Ch) SendMessageW(Wnd, alt ? WM_SYSCHAR : WM_CHAR, Ch, lp);
    SendMessageW(Wnd, alt ? WM_SYSKEYUP : WM_KEYUP, Vk, lp | static_cast<LPARAM>(0xC0000000));
    Down.clear();
  }

  // Text typed key by key: letters and digits with their virtual keys, CR as Enter, TAB as Tab,
  // BS as Backspace.
  void Type(HWND Wnd, const std::wstring& Text) {
    for (wchar_t c : Text) {
      WORD vk = 0;
      if (c == L'\r') vk = VK_RETURN;
      else if (c == L'\t') vk = VK_TAB;
      else if (c == L'\b') vk = VK_BACK;
      else if (c == L' ') vk = VK_SPACE;
      else if ((c >= L'a' && c <= L'z')) vk = static_cast<WORD>(c - L'a' + 'A');
      else if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) vk = static_cast<WORD>(c);
      else vk = VK_OEM_1;  // punctuation: a key the editor does not dispatch
      Press(Wnd, vk, (c >= L'A' && c <= L'Z') ? ssShift : 0, c);
    }
  }

  // Alt held while the numeric-pad digits are pressed, then released; SystemChar is the
  // character the system itself sends after the release (0: none).
  void AltCode(HWND Wnd, const std::wstring& Digits, wchar_t SystemChar = 0) {
    Hold(ssAlt);
    const LPARAM lp = 1 | (1 << 29);
    SendMessageW(Wnd, WM_SYSKEYDOWN, VK_MENU, lp);
    for (wchar_t d : Digits) {
      SendMessageW(Wnd, WM_SYSKEYDOWN, VK_NUMPAD0 + (d - L'0'), lp);
      SendMessageW(Wnd, WM_SYSKEYUP, VK_NUMPAD0 + (d - L'0'), lp | static_cast<LPARAM>(0xC0000000));
    }
    Down.clear();
    SendMessageW(Wnd, WM_KEYUP, VK_MENU, 1 | static_cast<LPARAM>(0xC0000000));
    if (SystemChar) SendMessageW(Wnd, WM_CHAR, SystemChar, 1);
  }

};

}  // namespace memotest
