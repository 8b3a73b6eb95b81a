#pragma once
// The input method seam: the editor reaches the system's IMM functions only through this
// object, so tests can hand it a composition result without an input method installed. The
// system's object finds the functions in the already loaded IMM module; when the module or a
// function is missing each call reports failure and the composition has no effect.
#include "platform/Win.h"

#include <imm.h>

class TImeServices {
 public:
  virtual ~TImeServices() = default;
  virtual HIMC GetContext(HWND Wnd);
  virtual void ReleaseContext(HWND Wnd, HIMC Context);
  // As ImmGetCompositionStringW: bytes written, or the size needed when Buffer is null; below
  // 0 on failure.
  virtual LONG GetCompositionString(HIMC Context, DWORD Index, void* Buffer, DWORD BufferBytes);
  virtual bool SetCompositionFont(HIMC Context, LOGFONTW* Font);
  virtual bool SetCompositionWindow(HIMC Context, COMPOSITIONFORM* Form);
};

// The object in force: the system's unless a test installed another.
TImeServices& ImeServices();
// Installs AServices (nullptr: the system's again) and returns the one in force before.
TImeServices* SetImeServices(TImeServices* AServices);
