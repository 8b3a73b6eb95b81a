#pragma once
// The input seam: every question about the keyboard's state, the mouse position or the time
// goes through one replaceable object, so tests can hold Ctrl down or let time pass without
// touching the real keyboard or waiting.
#include <cstdint>

#include "platform/Win.h"

// Modifier keys and mouse buttons held with an input event (bits; test with &).
using TShiftState = uint32_t;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
constexpr TShiftState ssDouble = 0x40;

class TInputState {
 public:
  virtual ~TInputState() = default;
  // As the system's GetKeyState: the high bit set while the key is down at the time of the
  // message being handled, the low bit for toggle keys.
  virtual SHORT GetKeyState(int VirtualKey);
  virtual SHORT GetAsyncKeyState(int VirtualKey);
  // Milliseconds since the system started (wraps after 49.7 days, as the system's count).
  virtual DWORD GetTickCount();
  virtual POINT GetCursorPos();
  // The tick count (as GetTickCount) of the user's last keyboard or mouse input anywhere in
  // the session.
  virtual DWORD GetLastInputTick();
};

// The object in force: the system's unless a test installed another.
TInputState& Input();
// Installs AState (nullptr: the system's again) and returns the one in force before. The caller
// keeps ownership and restores the previous one before freeing its own.
TInputState* SetInput(TInputState* AState);

// Shift, Ctrl and Alt now held, from Input().GetKeyState.
TShiftState GetKeyboardShiftState();
// The modifier and button flags of a mouse message's wParam (MK_*), with Alt from the keyboard.
TShiftState MouseKeysToShiftState(WPARAM Keys);
// Shift state for a key message: Shift and Ctrl from the keyboard, Alt from the message's
// context bit (bit 29 of lParam).
TShiftState KeyDataToShiftState(LPARAM KeyData);
