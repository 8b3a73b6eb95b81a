// The standard edit-control messages the editor answers, so that other programs and
// accessibility tools can read its lines and selection as from a plain edit box. Offsets count
// every line break as the characters it occupies, as SelStart and SelLength do.
#include <algorithm>
#include <cstring>

#include "memo/editor/QvMemo.h"

LRESULT TQvCustomMemo::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_KEYUP:
      // While the completion list shows, its keys are the list's.
      if (RouteKeyToCompletionList(Msg, wParam, lParam)) return 0;
      return WindowMessage(Msg, wParam, lParam);
    case EM_GETSEL: return EmGetSel(wParam, lParam);
    case EM_SETSEL: EmSetSel(wParam, lParam); return 0;
    case EM_GETLINECOUNT: return FLines ? FLines->GetCount() : 0;
    case EM_GETLINE: return EmGetLine(wParam, lParam);
    case EM_LINEFROMCHAR: return EmLineFromChar(wParam);
    case EM_POSFROMCHAR: return EmPosFromChar(wParam);
    default: return WindowMessage(Msg, wParam, lParam);
  }
}

LRESULT TQvCustomMemo::EmGetSel(WPARAM wParam, LPARAM lParam) {
  const int selStart = GetSelStart();
  const int selLength = GetSelLength();
  const int start = selLength < 0 ? selStart + selLength : selStart;
  const int end = selLength < 0 ? selStart : selStart + selLength;
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
  return static_cast<LRESULT>((static_cast<DWORD>(start) & 0xFFFF) | ((static_cast<DWORD>(end) & 0xFFFF) << 16));
}

void TQvCustomMemo::EmSetSel(WPARAM wParam, LPARAM lParam) {
  const int start = static_cast<int>(wParam);
  const int end = static_cast<int>(lParam);
  if (start == end) {
    ClearSelection(true);
    return;
  }
  // -1 is "to the end" whichever side it stands on; other offsets are clamped to the text.
  int64_t total = 0;
  if (FLines && FLines->GetCount() > 0) {
    const int last = FLines->GetCount() - 1;
    FLines->GetCharPosFromXY(FLines->GetLineLength(last), last, total, FLines->GetRealLineBreakLength());
  }
  auto clamp = [&](int v) -> int64_t { return v < 0 ? total : std::min<int64_t>(v, total); };
  if (start == 0 && end == -1) {
    SelectAll(false);
    return;
  }
  const int64_t a = clamp(start);
  const int64_t b = clamp(end);
  const int64_t larger = std::max(a, b);
  const int64_t smaller = std::min(a, b);
  // The selection runs from the larger offset back to the smaller one.
  SetSelStart(static_cast<int>(larger));
  SetSelLength(static_cast<int>(smaller - larger));
}

LRESULT TQvCustomMemo::EmGetLine(WPARAM wParam, LPARAM lParam) {
  if (!FLines || wParam >= static_cast<WPARAM>(FLines->GetCount()) || !lParam) return 0;
  const std::wstring text = FLines->Get(static_cast<int>(wParam));
  auto* buffer = reinterpret_cast<wchar_t*>(lParam);
  const size_t size = static_cast<uint16_t>(buffer[0]);
  const size_t n = std::min(text.size(), size);
  if (n > 0) std::memcpy(buffer, text.data(), n * sizeof(wchar_t));
  return static_cast<LRESULT>(n);
}

LRESULT TQvCustomMemo::EmLineFromChar(WPARAM wParam) {
  int x = 0, y = 0;
  PosFromText(static_cast<int64_t>(static_cast<int>(wParam)), x, y);
  return y;
}

LRESULT TQvCustomMemo::EmPosFromChar(WPARAM wParam) {
  int x = 0, y = 0;
  PosFromText(static_cast<int64_t>(static_cast<int>(wParam)), x, y);
  return static_cast<LRESULT>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}
