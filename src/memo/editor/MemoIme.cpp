/*
 * Forwards each input method call to the imm32.dll function looked up by name at that moment,
 * unless a substitute object has been installed in place of the system's.
 */
#include "memo/editor/MemoIme.h"

namespace {

template <typename F>
F ImmFunction(const char* Name) {
  // Takes no reference and loads nothing, so there is no handle to free.
  HMODULE imm = GetModuleHandleW(L"imm32.dll");
  return imm ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(imm, Name))) : nullptr;
}

TImeServices* g_Installed = nullptr;

}  // namespace

HIMC TImeServices::GetContext(HWND Wnd) {
  auto f = ImmFunction<HIMC(WINAPI*)(HWND)>("ImmGetContext");
  return f ? f(Wnd) : nullptr;
}

void TImeServices::ReleaseContext(HWND Wnd, HIMC Context) {
  auto f = ImmFunction<BOOL(WINAPI*)(HWND, HIMC)>("ImmReleaseContext");
  if (f) f(Wnd, Context);
}

LONG TImeServices::GetCompositionString(HIMC Context, DWORD Index, void* Buffer, DWORD BufferBytes) {
  auto f = ImmFunction<LONG(WINAPI*)(HIMC, DWORD, void*, DWORD)>("ImmGetCompositionStringW");
  // 0 would read as an empty string, so a missing function gives -1.
  return f ? f(Context, Index, Buffer, BufferBytes) : -1;
}

bool TImeServices::SetCompositionFont(HIMC Context, LOGFONTW* Font) {
  auto f = ImmFunction<BOOL(WINAPI*)(HIMC, LOGFONTW*)>("ImmSetCompositionFontW");
  return f && f(Context, Font);
}

bool TImeServices::SetCompositionWindow(HIMC Context, COMPOSITIONFORM* Form) {
  auto f = ImmFunction<BOOL(WINAPI*)(HIMC, COMPOSITIONFORM*)>("ImmSetCompositionWindow");
  return f && f(Context, Form);
}

TImeServices& ImeServices() {
  static TImeServices system;
  return g_Installed ? *g_Installed : system;
}

TImeServices* SetImeServices(TImeServices* AServices) {
  TImeServices* old = g_Installed;
  // Only the pointer is kept: the object must outlive its installation. Passing the returned value
  // back, null included, restores the earlier state.
  g_Installed = AServices;
  return old;
}
