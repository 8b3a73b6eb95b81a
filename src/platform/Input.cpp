/*
 * Forwards keyboard, mouse and time questions to the system through a replaceable object, and
 * builds shift flags on top of it. The helpers ask Input() on each call, so an object installed by
 * SetInput takes effect at once.
 */
#include "platform/Input.h"

SHORT TInputState::GetKeyState(int VirtualKey) {
  return ::GetKeyState(VirtualKey);
}

SHORT TInputState::GetAsyncKeyState(int VirtualKey) {
  return ::GetAsyncKeyState(VirtualKey);
}

DWORD TInputState::GetTickCount() {
  return ::GetTickCount();
}

POINT TInputState::GetCursorPos() {
  POINT p{0, 0};
  ::GetCursorPos(&p);
  return p;
}

DWORD TInputState::GetLastInputTick() {
  LASTINPUTINFO info{};
  info.cbSize = sizeof(info);
  // If the query fails, the current tick stands in, which reads as input that has just happened.
  return ::GetLastInputInfo(&info) ? info.dwTime : ::GetTickCount();
}

namespace {

TInputState gSystemInput;
TInputState* gInput = &gSystemInput;

bool KeyHeld(int VirtualKey) {
  return (Input().GetKeyState(VirtualKey) & 0x8000) != 0;
}

}  // namespace

TInputState& Input() {
  return *gInput;
}

TInputState* SetInput(TInputState* AState) {
  // The built-in object is reported as nullptr, so handing the result back to SetInput restores it
  // just as it would an installed one.
  TInputState* previous = gInput == &gSystemInput ? nullptr : gInput;
  gInput = AState ? AState : &gSystemInput;
  return previous;
}

TShiftState GetKeyboardShiftState() {
  TShiftState s = 0;
  if (KeyHeld(VK_SHIFT)) s |= ssShift;
  if (KeyHeld(VK_CONTROL)) s |= ssCtrl;
  if (KeyHeld(VK_MENU)) s |= ssAlt;
  return s;
}

TShiftState MouseKeysToShiftState(WPARAM Keys) {
  TShiftState s = 0;
  if (Keys & MK_SHIFT) s |= ssShift;
  if (Keys & MK_CONTROL) s |= ssCtrl;
  if (Keys & MK_LBUTTON) s |= ssLeft;
  if (Keys & MK_RBUTTON) s |= ssRight;
  if (Keys & MK_MBUTTON) s |= ssMiddle;
  if (KeyHeld(VK_MENU)) s |= ssAlt;
  return s;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s = 0;
  if (KeyHeld(VK_SHIFT)) s |= ssShift;
  if (KeyHeld(VK_CONTROL)) s |= ssCtrl;
  if (KeyData & (LPARAM(1) << 29)) s |= ssAlt;
  return s;
}
