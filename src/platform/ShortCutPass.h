#pragma once
// The shortcut pass of the message loop: before a key press (WM_KEYDOWN, WM_SYSKEYDOWN) reaches
// the window it is for, the loop sends ShortCutMessage() with the key's wParam and lParam to
// that window's top-level window. An answer other than 0 means the key ran a command there and
// goes no further; windows that do not know the message answer 0.
#include "platform/Win.h"

UINT ShortCutMessage();
