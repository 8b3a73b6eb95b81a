#pragma once
// The system's own controls placed on a form of ours (a list view, an edit, a push button) get
// none of the keys a dialog gives them: the form has no dialog manager. A form that holds such
// controls hands each one to HandDialogKeys, which passes Enter, Esc and Tab to the form's
// DialogKey, and swallows the characters of those keys so that the control does not beep at
// them. The form outlives its controls (they are its children), so the link owns nothing.
#include "platform/Win.h"

class TDialogKeysTarget {
 public:
  // Whether the form took Key, pressed in the control From.
  virtual bool DialogKey(HWND From, WORD Key) = 0;

 protected:
  ~TDialogKeysTarget() = default;
};

void HandDialogKeys(HWND Control, TDialogKeysTarget& Target);
