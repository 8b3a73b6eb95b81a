// The window messages the editor answers besides the edit-control ones: characters that do not
// come as plain key presses, the clipboard messages and the edit context-menu commands,
// scrolling by the bars, focus with the system caret, enabling, sizing, the pointer leaving and
// the window hiding, and the input method.
//
// The system caret exists only while the editor has the focus: it is made on focus gain and
// destroyed on focus loss, and ShowCaret places it at the caret's cell whenever the caret or the
// view moves.
#include <algorithm>
#include <vector>

#include "memo/editor/MemoIme.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMapHandle.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Input.h"
#include "platform/Clipbrd.h"
#include "platform/ExtCtrls.h"

LRESULT TQvCustomMemo::WindowMessage(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_CHAR: CharMessage(static_cast<wchar_t>(wParam)); return 0;
    case WM_SYSCHAR:
      // Alt+Backspace is undo (KeyDown); the system's character for it is swallowed.
      if (wParam == VK_BACK && Input().GetKeyState(VK_MENU) < 0) return 0;
      break;
    case WM_UNICHAR:
      if (wParam == UNICODE_NOCHAR) return 1;
      UniCharMessage(static_cast<uint32_t>(wParam));
      return 0;
    case WM_GETDLGCODE: return FWantTab ? (DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS) : (DLGC_WANTARROWS | DLGC_WANTCHARS);
    case WM_CUT: CutToClipboard(); return 0;
    case WM_COPY: CopyToClipboard(); return 0;
    case WM_PASTE: PasteFromClipboard(false); return 0;
    case WM_CLEAR:
      if (!FReadOnly) DeleteSelection({.Repaint = true, .Undo = true});
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 177: SelectAll(false); break;
        case 768: CutToClipboard(); break;
        case 769: CopyToClipboard(); break;
        case 770: PasteFromClipboard(false); break;
        case 771:
          if (!FReadOnly) DeleteSelection({.Repaint = true, .Undo = true});
          break;
        case 772:
          if (!FReadOnly) Undo();
          break;
        default: break;
      }
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_HSCROLL:
      if (lParam) break;  // a bar child's report: the control base passes it on to the bar
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: DoScroll(TMemoScrollBar::sbHorizontal, -1); return 0;
        case SB_LINERIGHT: DoScroll(TMemoScrollBar::sbHorizontal, 1); return 0;
        case SB_PAGELEFT: DoScroll(TMemoScrollBar::sbHorizontal, -std::max(GetVisiblePosCount(), 1)); return 0;
        case SB_PAGERIGHT: DoScroll(TMemoScrollBar::sbHorizontal, std::max(GetVisiblePosCount(), 1)); return 0;
        case SB_LEFT: SetLeftCol(0); return 0;
        default: break;
      }
      break;
    case WM_VSCROLL:
      if (lParam) break;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: DoScroll(TMemoScrollBar::sbVertical, -1); return 0;
        case SB_LINEDOWN: DoScroll(TMemoScrollBar::sbVertical, 1); return 0;
        case SB_PAGEUP: DoScroll(TMemoScrollBar::sbVertical, -std::max(GetVisibleRowMax(), 1)); return 0;
        case SB_PAGEDOWN: DoScroll(TMemoScrollBar::sbVertical, std::max(GetVisibleRowMax(), 1)); return 0;
        case SB_TOP: SetTopLine(0); return 0;
        case SB_BOTTOM: SetTopLine(GetMaxTopLine()); return 0;
        case SB_THUMBPOSITION:
          // The thumb let go after a drag with Ctrl over a shown map, which moved the map's box
          // alone: the text catches up, and the caret hidden meanwhile comes back.
          if (FShowDocumentMap && Input().GetKeyState(VK_CONTROL) < 0) {
            Invalidate();
            ShowCaret(true);
          }
          return 0;
        case SB_THUMBTRACK:
          // Dragging the thumb with Ctrl over a shown map moves the map's box alone; the line
          // panel tells the top line meanwhile.
          if (FShowDocumentMap && Input().GetKeyState(VK_CONTROL) < 0) FDocMapDrawType = dmrDocMapOnly;
          ShowLinePanel();
          break;
        default: HideLinePanel(); break;
      }
      break;
    case WM_ENABLE: {
      if (FClosing) return 0;
      const LRESULT r = TCustomControl::WndProc(Msg, wParam, lParam);
      if (wParam) {
        if (!FAutoCompleteDot && CanFocus() && Focused()) MakeCaret();
      } else {
        DestroySystemCaret();
      }
      return r;
    }
    case WM_SETFOCUS: {
      const LRESULT r = TCustomControl::WndProc(Msg, wParam, lParam);
      FocusGained();
      // The editor with the focus shows its map's page handle, from the next map paint on.
      if (FShowDocumentMap && !FHexView && !(FDocMapHandle && FDocMapHandle->GetVisible())) {
        FLetShowDocumentMapHandle = true;
        Invalidate();
      }
      return r;
    }
    case WM_KILLFOCUS: {
      if (FClosing) return TCustomControl::WndProc(Msg, wParam, lParam);
      SetHaltBkThread(true);
      const LRESULT r = TCustomControl::WndProc(Msg, wParam, lParam);
      FocusLost();
      return r;
    }
    case WM_SIZE:
      // The layout follows the new size; a failure there must not undo the size change.
      try {
        // Wrapped rows move under the cursors when the width changes: the cursors go.
        if (FWordWrap) ExitMultiEditMode();
        ResizeEditor();
      } catch (...) {
      }
      return 0;
    case WM_MOUSELEAVE:
      // The pointer went elsewhere (also onto the fold preview itself): no move here will hide
      // the preview any more.
      HideFoldHint();
      break;
    case WM_SHOWWINDOW:
      // A popup left behind a hidden editor would float over whatever shows in its place.
      if (!wParam) HideHintPopups();
      break;
    case WM_MOUSEHWHEEL: {
      // A tilt of the wheel (or a sideways swipe): right for a positive delta. Like the upright
      // wheel, it moves only the editor that has the keyboard.
      if (FClosing || !Focused()) return 0;
      const POINT pos{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const short delta = static_cast<short>(HIWORD(wParam));
      const TShiftState shift = MouseKeysToShiftState(LOWORD(wParam));
      if (delta > 0)
        DoMouseWheelRight(shift, pos);
      else if (delta < 0)
        DoMouseWheelLeft(shift, pos);
      return 0;
    }
    case WM_IME_STARTCOMPOSITION: PlaceImeWindow(); break;
    case WM_IME_COMPOSITION:
      if (ImeResult(lParam)) return 0;
      break;
    default: break;
  }
  return TCustomControl::WndProc(Msg, wParam, lParam);
}

// ---- Characters ------------------------------------------------------------------------------------

void TQvCustomMemo::CharMessage(wchar_t ch) {
  // A typed bracket or quote around a selection encloses it instead of replacing it.
  if (!FHexView && EncloseSelection(ch)) return;
  // Straight to KeyPress: WM_CHAR never reaches the base's key-press path a second time.
  wchar_t key = ch;
  KeyPress(key);
}

void TQvCustomMemo::UniCharMessage(uint32_t cp) {
  if (cp < 0x10000) {
    wchar_t key = static_cast<wchar_t>(cp);
    KeyPress(key);
    return;
  }
  if (cp > 0x10FFFF || FReadOnly || !Editable()) return;
  const uint32_t v = cp - 0x10000;
  InsertText(std::wstring{static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))}, false);
}

// ---- Clipboard -------------------------------------------------------------------------------------

void TQvCustomMemo::CopyToClipboard() {
  if (!HasSelection()) return;
  Clipboard().SetAsText(GetSelText());
  RecordStep(cmdCopyToClipboard, 0, std::wstring());
}

void TQvCustomMemo::CutToClipboard() {
  // Read-only first: no path of a cut may take text out of a protected document.
  if (FReadOnly || !Editable() || !HasSelection()) return;
  CopyToClipboard();
  if (FSyncEdit)
    SyncDeleteSelection();
  else if (FColumnMode)
    DeleteColSelection({.Repaint = true, .Undo = true});
  else
    DeleteSelection({.Repaint = true, .Undo = true});
}

void TQvCustomMemo::PasteFromClipboard(bool /*bSmart*/) {
  if (FReadOnly || !Editable()) return;
  // A binary document's characters are its bytes, zeros among them: its paste takes the whole
  // block, where a text's paste ends at the first zero.
  const std::wstring text = GetBinaryMode() ? Clipboard().GetAsTextWithZeros() : Clipboard().GetAsText();
  if (text.empty()) return;
  // With extra cursors the text goes to every cursor as one step; otherwise through the paste
  // path, which knows column mode, smart paste and overwrite paste.
  if (MultiCursorActive() && FSmartPaste)
    MultiEditSmartPasteText(text, false, false, -1, false);
  else if (MultiCursorActive())
    MultiEditPaste(text);
  else
    SmartPasteText(text, false, false, -1, false);
  RecordStep(cmdPasteFromClipboard, 0, std::wstring());
}

// ---- Focus and the system caret ---------------------------------------------------------------------

void TQvCustomMemo::FocusGained() {
  if (FClosing || !GetVisible()) return;
  // Through the nesting-aware release: a save or sort that halted the worker keeps it halted.
  SuspendThread(false);
  FFileDrag = false;
  EndPanning();
  if (FHasCaret && !FAutoCompleteDot) DestroySystemCaret();
  if (FOnFocused) FOnFocused(GetParent(), this, FSpellLanguage);
  MakeCaret();
  if (FUndoList) FUndoList->SetMasterMemo(this);
  FActiveSplitView = true;
}

void TQvCustomMemo::FocusLost() {
  if (!FAutoCompleteDot) DestroySystemCaret();
  // A key that is down as the focus leaves (the shortcut that opened a find bar or a dialog) is
  // let go over another window: its release never comes here, and the background worker, which
  // rests while a key is down, would rest until some later key went up in this editor.
  FKeyIsDown = FKeyUp = FKeyDown = false;
  FKeyScroll = 0;
}

void TQvCustomMemo::DestroySystemCaret() {
  if (!FHasCaret) return;
  ::DestroyCaret();
  FHasCaret = false;
  FCaretVisible = false;
}

void TQvCustomMemo::MakeCaret() {
  if (FClosing || !HandleAllocated()) return;
  DestroySystemCaret();
  const int h = std::max(FViewport.GetCell().H - 2, 1);
  const int w = FOverwrite ? std::max(FViewport.GetCell().W, 1) : (FCaretWidth > 0 ? FCaretWidth : 1);
  FHasCaret = ::CreateCaret(GetHandle(), nullptr, w, h) != FALSE;
  FCaretVisible = false;
  FCaretX = FCaretY = 0xFFFF;
  ShowCaret(true);
}

void TQvCustomMemo::RefreshCaret() {
  DestroySystemCaret();
  MakeCaret();
}

void TQvCustomMemo::ShowCaret(bool bShow) {
  if (FClosing || !FHasCaret) return;
  if (FMultiEditMode && !FCaretSet.MultiCursors.empty()) {
    if (FCaretVisible) ::HideCaret(GetHandle());
    FCaretVisible = false;
    return;
  }
  if (FHexView) return;
  if (FNotepadCursor && !FColumnMode && FLines && FCaretSet.CurX > WLineLength(FCaretSet.CurY)) {
    FCaretSet.SetCaretColumn(WLineLength(FCaretSet.CurY));
    if (FOnCursorChange) FOnCursorChange(this);
  }
  auto hide = [this] {
    if (FCaretVisible) ::HideCaret(GetHandle());
    FCaretVisible = false;
  };
  if (!bShow || FHideCaret) {
    hide();
    PlaceCursorLine();
    return;
  }
  if (!(Focused() || FAutoCompleteDot || FFileDrag) || !FLines || FLines->GetCount() == 0) {
    PlaceCursorLine();
    return;
  }
  RECT r{};
  CharRect(FCaretSet.CurX, FCaretSet.CurY, r);
  const RECT area = EditorRect(false, -1);
  const RECT text = EditorRect(true, -1);
  // Scrolled out of view, sideways or above or below the rows shown: no caret is drawn over the
  // gutter, the ruler or a scroll bar.
  if (r.left < FGutterWidth || r.right < 0 || r.right > area.right + FGutterWidth || r.top < text.top ||
      r.top >= text.bottom) {
    hide();
    return;
  }
  int x = r.left - (FCaretWidth > 1 ? 1 : 0);
  x = std::max(x, FGutterWidth);
  if (static_cast<uint32_t>(x) != FCaretX || static_cast<uint32_t>(r.top) != FCaretY) {
    hide();
    ::SetCaretPos(x, r.top);
  }
  FCaretX = static_cast<uint32_t>(x);
  FCaretY = static_cast<uint32_t>(r.top);
  if (!FCaretVisible) FCaretVisible = ::ShowCaret(GetHandle()) != FALSE;
  PlaceCursorLine();
}

void TQvCustomMemo::PlaceCursorLine() {
  if (!FShowCursorLine || !FCursorLine || !HandleAllocated()) return;
  // With a proportional font the columns do not line up under a straight line.
  if (!FMonospacedFont) {
    FCursorLine->SetVisible(false);
    return;
  }
  // Over the whole height below the ruler, one pixel right of the caret's own left edge.
  const RECT client = GetClientRect();
  const int top = FShowRuler ? FRulerHeight + 1 : 1;
  const int height = client.bottom - (FShowRuler ? FRulerHeight : 0) - 2;
  FCursorLine->SetBounds(static_cast<int>(FCaretX) + 1, top, 1, std::max(height, 0));
  FCursorLine->SetVisible(true);
  // A moved window may be given its old pixels copied over; the dotted pen is drawn anew instead.
  FCursorLine->Invalidate();
}

// ---- Input method -----------------------------------------------------------------------------------

void TQvCustomMemo::PlaceImeWindow() {
  TImeServices& ime = ImeServices();
  HIMC context = ime.GetContext(GetHandle());
  if (!context) return;
  LOGFONTW font{};
  if (GetObjectW(FFont->GetHandle(), sizeof(font), &font) == sizeof(font)) ime.SetCompositionFont(context, &font);
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_RECT;
  form.rcArea = EditorRect(false, -1);
  form.ptCurrentPos.x = TextLength(FCaretSet.CurY, FCaretSet.CurX, false, false) + FGutterWidth -
                        FViewport.GetLeftCol() * FViewport.GetCell().W;
  form.ptCurrentPos.y =
      GetRowFromLine(FCaretSet.CurY) * FViewport.GetCell().H + 1 + (FShowRuler ? FRulerHeight + 1 : 0);
  ime.SetCompositionWindow(context, &form);
  ime.ReleaseContext(GetHandle(), context);
}

bool TQvCustomMemo::ImeResult(LPARAM lParam) {
  if (!(lParam & GCS_RESULTSTR)) return false;
  TImeServices& ime = ImeServices();
  HIMC context = ime.GetContext(GetHandle());
  if (!context) return false;
  if (!FReadOnly && Editable()) {
    const LONG bytes = ime.GetCompositionString(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
      std::vector<wchar_t> buffer(static_cast<size_t>(bytes) / sizeof(wchar_t) + 1, L'\0');
      ime.GetCompositionString(context, GCS_RESULTSTR, buffer.data(), static_cast<DWORD>(bytes));
      const std::wstring text(buffer.data());  // up to the first null
      if (!text.empty()) InsertSelection(text);
    }
  }
  ime.ReleaseContext(GetHandle(), context);
  return true;
}
