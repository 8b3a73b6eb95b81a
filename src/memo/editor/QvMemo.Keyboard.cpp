// Keyboard input: the three notifications of the window layer (KeyDown, KeyPress, KeyUp), the
// dispatcher of editing keys, characters composed as Alt + numeric-pad digits, and auto-correct.
//
// Key ownership: the main window's action shortcuts are matched before a key reaches the
// editor; what no action claims arrives here. Keys that are the editor's own shortcuts
// (Ctrl+C, Ctrl+V, Ctrl+Z, Home, End, Page Up/Down, Ctrl+L, Insert) run only with
// ProcessShortcuts, which the main window sets for its document editors, so a bare editor in a
// dialog does not grow commands of its own. Plain typing, Enter, Backspace, Delete and the
// arrows always work.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwctype>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "platform/Timer.h"

namespace {

constexpr WORD kVkAlt = VK_MENU;

bool ExactlyShift(TShiftState Shift, TShiftState Want) { return (Shift & (ssShift | ssAlt | ssCtrl)) == Want; }

bool IsNameChar(wchar_t c) { return c > L' ' && c != L'=' && c != L'>' && c != L'<' && c != L'"' && c != L'\''; }

// Column x of Row lies inside the quoted value of a style attribute of a tag that starts on the
// row: what the HTML tokenizer reports as HTML there is CSS to the user.
bool InStyleAttributeValue(const std::wstring& Row, int x) {
  const int n = std::min<int>(x, static_cast<int>(Row.size()));
  bool inTag = false;
  wchar_t quote = 0;
  std::wstring name, lastName;
  for (int i = 0; i < n; ++i) {
    const wchar_t c = Row[static_cast<size_t>(i)];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (!inTag) {
      if (c == L'<') {
        inTag = true;
        name.clear();
        lastName.clear();
      }
      continue;
    }
    if (c == L'>') {
      inTag = false;
    } else if (c == L'"' || c == L'\'') {
      quote = c;
    } else if (c == L'=') {
      lastName = name;
      name.clear();
    } else if (IsNameChar(c)) {
      if (i > 0 && !IsNameChar(Row[static_cast<size_t>(i - 1)])) name.clear();
      name += static_cast<wchar_t>(towlower(c));
    }
  }
  return quote != 0 && lastName == L"style";
}

}  // namespace

// ---- Notifications -------------------------------------------------------------------------------

void TQvCustomMemo::KeyDown(WORD& Key, TShiftState Shift) {
  if (FHexView) return;
  TCustomControl::KeyDown(Key, Shift);
  FKeyIsDown = true;
  if (FAutoCompleteTimer) FAutoCompleteTimer->SetEnabled(false);
  FLetShowAutoCompletion = true;
  CloseMiniToolbar();
  if (!ExactlyShift(Shift, ssAlt) || Key == kVkAlt) FAltCode.clear();

  switch (Key) {
    case VK_BACK:
      if (!(Shift & ssAlt)) {
        DoKeyCommand(Key, Shift);
      } else if (!FReadOnly && FProcessShortcuts) {
        if (Shift & ssShift)
          Redo();
        else
          Undo();
      }
      break;
    case VK_TAB: TabKey(Shift); break;
    case VK_ESCAPE:
      if (FMultiEditMode) {
        ExitMultiEditMode();
      } else if (GetHighlightFindRows() > 0) {
        RemoveHighlightFindsFromList();
        Invalidate();
      }
      break;
    case VK_SPACE:
      if (!FProcessShortcuts) break;
      if (ExactlyShift(Shift, ssCtrl)) {
        // Ctrl+Space opens the completion list; the space the key also makes is not typed.
        if (!FReadOnly && FAutoCompletion.Active) ShowRequestedCompletion(true, false);
      }
      // Ctrl+Shift+Space: the parameter hint of the call at the caret, where hints may show.
      if (ExactlyShift(Shift, ssCtrl | ssShift) && FAutoHintParameters != hpNone && !FReadOnly && !InTextDiffMode())
        PresentParameterHint(false, false);
      break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
      // Paging and the overwrite switch leave multi-cursor editing first; Shift+Insert pastes
      // at every cursor and Ctrl+Insert copies, so those keep the cursors.
      if (FMultiEditMode && !(Key == VK_INSERT && (Shift & (ssShift | ssCtrl)))) ExitMultiEditMode();
      DoKeyCommand(Key, Shift);
      break;
    case VK_END:
    case VK_HOME:
    case VK_DELETE: DoKeyCommand(Key, Shift); break;
    case 'L':
      if (Shift & ssCtrl) DoKeyCommand(Key, Shift);
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: ArrowKey(Key, Shift); break;
    default:
      if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9 && ExactlyShift(Shift, ssAlt)) {
        FAltCode += static_cast<wchar_t>(L'0' + (Key - VK_NUMPAD0));
        Key = 0;
      }
      break;
  }
}

void TQvCustomMemo::KeyUp(WORD& Key, TShiftState Shift) {
  if (FHexView) return;
  FKeyIsDown = FKeyUp = FKeyDown = false;
  FKeyScroll = 0;
  HideImageHint();
  if (Key == kVkAlt && !FAltCode.empty()) {
    InsertAltCode();
  } else if (FShowDocumentMap && (Key == VK_UP || Key == VK_DOWN) && (Shift & ssShift)) {
    FDocMapDrawType = dmrRepaint;
    Invalidate();
  } else if (FShowDocumentMap && FDocumentMapScroll) {
    FDocMapDrawType = dmrRepaint;
    Invalidate();
    ShowCaret(true);
  }
  FDocumentMapScroll = false;
  if (GetIsJSON() && FJSONTimer) {
    // The code explorer rescans a JSON document a while after the last key, not per key.
    FJSONTimer->SetEnabled(false);
    FJSONTimer->SetEnabled(true);
  }
  if (Key == VK_ESCAPE) HideHint();
  TCustomControl::KeyUp(Key, Shift);
}

void TQvCustomMemo::KeyPress(wchar_t& Key) {
  if (FHexView) return;
  if (FReadOnly || !Editable()) return;
  // The character of the Ctrl+Space that opened the completion list.
  if (FAutoCompletion.Active && !FLetShowAutoCompletion) return;
  TCustomControl::KeyPress(Key);
  if (!FAltCode.empty()) {
    // The character the system makes of the Alt sequence itself: the code is inserted on
    // Alt's release instead.
    Key = 0;
    return;
  }
  FKeyIsDown = true;
  const bool hadSelection = HasSelection();
  if (Key == L'\t' || Key == L'\r' || Key == L' ') {
    ApplyAutoCorrect();
    if (Key == L'\r') FUpdate = true;
  }
  if (Key >= 32 && Key != 127) {
    TypeCharacter(Key, hadSelection);
  } else if (Key != 0 && Key != L'\b') {
    DoKeyCommand(static_cast<WORD>(Key), 0);
  }
  if (Key == L'>' && !FRecordMacro && FStyles && (FStyles->GetAutoCompleteTags() || FEndTagsAtCompletion))
    AutoCloseTag();
  if (!hadSelection && Key != 0) CompletionTriggers(Key);
  Key = 0;
}

// ---- The dispatcher --------------------------------------------------------------------------------

void TQvCustomMemo::DoKeyCommand(WORD Key, TShiftState Shift) {
  switch (Key) {
    case 1:  // Ctrl+A
      if (FProcessShortcuts) SelectAll(false);
      break;
    case 3:  // Ctrl+C
      if (FProcessShortcuts) CopyToClipboard();
      break;
    case VK_BACK:
      if (Editable() && !FReadOnly) BackspaceKey(Shift);
      break;
    case VK_RETURN:
      if (FReadOnly) break;
      ReleaseColumnMode();
      if (MultiCursorActive())
        MultiEditEnterPress();
      else
        EnterPress();
      RecordStep(cmdNewLine, 0, std::wstring());
      break;
    case 22:  // Ctrl+V
      if (!FReadOnly && FProcessShortcuts) PasteFromClipboard(false);
      break;
    case 24:  // Ctrl+X
      if (!FReadOnly && FProcessShortcuts) CutToClipboard();
      break;
    case 25:  // Ctrl+Y
      if (FReadOnly) break;
      ReleaseColumnMode();
      if (FProcessShortcuts) Redo();
      break;
    case 26:  // Ctrl+Z, Ctrl+Shift+Z
      if (FReadOnly) break;
      ReleaseColumnMode();
      if (FProcessShortcuts) {
        if (Input().GetKeyState(VK_SHIFT) < 0)
          Redo();
        else
          Undo();
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (!FProcessShortcuts) break;
      MovePage(Key == VK_PRIOR ? -1 : 1, Shift);
      // A page move decides where later steps type; Ctrl's moves within the screen are not kept.
      if (ExactlyShift(Shift, ssShift))
        RecordStep(Key == VK_PRIOR ? cmdSelectPageUp : cmdSelectPageDn, 0, std::wstring());
      else if (!(Shift & (ssCtrl | ssAlt)))
        RecordStep(Key == VK_PRIOR ? keyPageUp : keyPageDown, 0, std::wstring());
      break;
    case VK_END:
    case VK_HOME: {
      ReleaseColumnMode();
      if (!FProcessShortcuts) break;
      const bool home = Key == VK_HOME;
      if (home)
        GoHome(Shift, false);
      else
        GoEnd(Shift, false);
      // Recorded as the command that replays the same move or selection.
      const bool shift = (Shift & ssShift) != 0;
      if (Shift & ssAlt) break;
      if (Shift & ssCtrl)
        RecordStep(shift ? (home ? cmdSelectHome : cmdSelectEnd) : (home ? cmdGoDocHome : cmdGoDocEnd), 0,
                   std::wstring());
      else
        RecordStep(shift ? (home ? cmdSelectLineHome : cmdSelectLineEnd) : (home ? cmdGoHome : cmdGoEnd), 0,
                   std::wstring());
      break;
    }
    case VK_INSERT:
      if (!FProcessShortcuts) break;
      if (Shift & ssShift) {
        if (!FReadOnly) PasteFromClipboard(false);
      } else if (Shift & ssCtrl) {
        CopyToClipboard();
      } else {
        ToggleOverwrite();
      }
      break;
    case VK_DELETE:
      if (!FReadOnly) DeleteKey(Shift);
      break;
    case 'L':
      if (!FProcessShortcuts || FReadOnly || !(Shift & ssCtrl)) break;
      // Whole rows come and go: extra cursors would stand on rows that moved.
      if (FMultiEditMode) ExitMultiEditMode();
      if (Shift & ssShift)
        DeleteCurrentLine();
      else
        DuplicateCurrentLine();
      break;
    default: break;
  }
}

void TQvCustomMemo::ArrowKey(WORD Key, TShiftState Shift) {
  const int dx = Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : 0;
  const int dy = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : 0;
  if (Key == VK_LEFT) FKeyDown = FKeyUp = false;
  if (dx != 0) {
    // A jump further than a screen leaves a navigation point behind.
    const int threshold = FNavigationHistoryOffset != 0 ? FNavigationHistoryOffset : GetVisibleRowMax() - 2;
    if (std::abs(FCaretSet.CurY - FCurrentNavigateY) > threshold) {
      FPrevNavigateY = FCurrentNavigateY;
      FCurrentNavigateY = FCaretSet.CurY;
    }
  }
  if (FProcessShortcuts || ExactlyShift(Shift, 0) || ExactlyShift(Shift, ssShift)) {
    ReleaseColumnMode();
    const int last = FLines ? FLines->GetCount() - 1 : 0;
    if (Key == VK_UP && FCaretSet.CurY == 0)
      GoHome(Shift, false);
    else if (Key == VK_DOWN && FCaretSet.CurY >= last)
      GoEnd(Shift, false);
    else if (FAllowMultiEditMode && !FCaretSet.MultiCursors.empty())
      MultiEditMoveCursors(dx, dy, Shift, false, false);
    else
      MoveCursor(dx, dy, Shift);
    // A Shift+arrow selects, and so must its replay.
    if (ExactlyShift(Shift, ssShift))
      RecordStep(dx < 0 ? cmdSelectLeft : dx > 0 ? cmdSelectRight : dy < 0 ? cmdSelectUp : cmdSelectDn, 0,
                 std::wstring());
    else
      RecordStep(dx != 0 ? cmdCaretMoveX : cmdCaretMoveY, dx != 0 ? dx : dy, std::wstring());
  }
  if (FProcessShortcuts && (Shift & ssShift) && (Shift & ssAlt)) {
    // Shift+Alt+arrow: a column selection, one further step from where the move above left it.
    if (!FColumnMode) {
      // Blocks live on unwrapped rows: word wrap goes off first, as for an Alt drag.
      if (FWordWrap) SetWordWrap(false);
      SetColumnMode(true);
      FColumnModeRelease = true;
    }
    MoveCursor(dx, dy, ssShift);
    RecordStep(dx != 0 ? cmdCaretMoveX : cmdCaretMoveY, dx != 0 ? dx : dy, std::wstring());
  }
  if (Key == VK_UP) FKeyUp = true;
  if (Key == VK_DOWN) FKeyDown = true;
}

void TQvCustomMemo::TabKey(TShiftState Shift) {
  if (FReadOnly || (Shift & ssCtrl)) return;
  const bool severalRows = FCaretSet.SelStartY != FCaretSet.SelEndY;
  if (!(Shift & ssShift) || FBinaryMode) {
    // A selection over several rows is indented as a block, never replaced by a tab.
    if (!FColumnMode && !FBinaryMode && severalRows)
      IndentSelectedBlock(true);
    else if (MultiCursorActive())
      InsertTab();  // at every cursor: aligned to the row above or overtyped, it went to one alone
    else if (FOverwrite && !HasSelection())
      OverwriteChar(L'\t');
    else if (!SmartTabInsert())
      InsertTab();
    RecordStep(cmdInsertTab, 0, std::wstring());
    return;
  }
  if (severalRows && !FColumnMode)
    UnIndentSelectedBlock(true);
  else if (FCaretSet.CurX > 0)
    UnIndentFromCursor();
  else
    SetCurX(0);
}

void TQvCustomMemo::BackspaceKey(TShiftState Shift) {
  const bool selected = HasSelection();
  if ((Shift & ssCtrl) && !selected) {
    if (!FProcessShortcuts) return;
    // The word goes at the caret alone, as the command for this key does, which leaves the
    // extra cursors first: kept, they would stand on the text the deletion moved.
    if (FMultiEditMode) ExitMultiEditMode();
    DeleteWordLeft();
    return;
  }
  if (MultiCursorActive()) {
    MultiEditBackspace();
    return;
  }
  if (!FDelErase || !selected) {
    if (FSyncEdit || !SmartBackspaceDelete()) Backspace();
    RecordStep(cmdDeleteChar, -1, std::wstring());
    return;
  }
  // A block of no width loses the character before its column in every row.
  if (FColumnMode)
    DeleteColSelection({.Repaint = true, .Undo = true, .DelChar = !CanCopy(), .BackSpace = true});
  else
    DeleteSelection({.Repaint = true, .Undo = true});
}

void TQvCustomMemo::DeleteKey(TShiftState Shift) {
  if (Shift & ssShift) {
    if (FProcessShortcuts) CutToClipboard();
    return;
  }
  if (MultiCursorActive()) {
    if (CanCopy())
      MultiEditDelete();
    else
      MultiEditDeleteChar(-1, -1);
    return;
  }
  if (!FDelErase || !HasSelection()) {
    if (Shift & ssCtrl) {
      if (FProcessShortcuts) DeleteWordRight();
    } else {
      DeleteChar(-1, -1);
      RecordStep(cmdDeleteChar, 1, std::wstring());
    }
    return;
  }
  if (FColumnMode)
    DeleteColSelection({.Repaint = true, .Undo = true, .DelChar = !CanCopy()});
  else
    DeleteSelection({.Repaint = true, .Undo = true});
}

void TQvCustomMemo::TypeCharacter(wchar_t Key, bool bHadSelection) {
  // A row's stored state is the one at its end, so the typed row's own state is stale too. A
  // character typed plainly into one row is left to InvalidateLine, which compares the row's
  // new end state with the stored one and repaints the rows below only when they differ.
  const bool multi = MultiCursorActive();
  const bool plain = !bHadSelection && !FColumnMode && !FSyncEdit && !FWordWrap && !FForceWrap && !FOverwrite &&
                     !FHexView && !multi && GetSelLength() < 1;
  if (!plain) ClearLineStylesFrom(FCaretSet.CurY);
  RecordStep(FOverwrite ? cmdOverwriteChar : cmdInsertChar, 0, std::wstring(1, Key));
  bool handled = false;
  if (!FRecordMacro && !bHadSelection && !FColumnMode && !FSyncEdit)
    handled = FStyles ? InsertAutoCloseBrace(Key) : InsertAutoCloseBracesText(Key);
  if (handled) {
    if (plain) ClearLineStylesFrom(FCaretSet.CurY);
    return;
  }
  if (GetSelLength() >= 1 || !FOverwrite || (FColumnMode && FCaretSet.SelStartY != FCaretSet.SelEndY)) {
    if (multi)
      MultiEditInsertChar(Key);
    else
      InsertChar(Key);
  } else if (multi) {
    MultiEditOverwriteChar(Key);
  } else {
    OverwriteChar(Key);
  }
  if (!FRecordMacro && FStyles && !bHadSelection) InsertAutoCloseBlock(Key);
}

// ---- Completion triggers ------------------------------------------------------------------------------

void TQvCustomMemo::ArmAutoCompletion(wchar_t Key) {
  // A key list is asked for: word completion stays on only for a member after a dot.
  if (Key != L'.') FAutoCompletion.WordComplete = false;
  if (FAutoCompleteTimer) FAutoCompleteTimer->Restart();
}

void TQvCustomMemo::CompletionTriggers(wchar_t Key) {
  if (FRecordMacro || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return;
  auto inTag = [this] {
    TLineStyle state;
    GetSyntaxStateAt(FCaretSet.CurY, FCaretSet.CurX, state);
    return state.inTag;
  };
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  const int x = FCaretSet.CurX;
  if (FHtml) {
    // The typed character is left of the caret: the one before it is at x - 2.
    const bool afterEquals = x >= 2 && x - 2 < static_cast<int>(row.size()) && row[static_cast<size_t>(x - 2)] == L'=';
    if (Key == L'<' || (Key == L' ' && (inTag() || ScriptTypeAtCursor() == scCSS)) ||
        (Key == L'"' && afterEquals && inTag()) || (Key == L'/' && IsTextBeforeCursor(L"</") && inTag())) {
      ArmAutoCompletion(Key);
      return;
    }
  } else if (FAutoCompletion.Active && IsTriggerChar(Key, false)) {
    ArmAutoCompletion(Key);
    return;
  }
  if (FWordCompleteActive && !FTerminalMode && Key > L' ' && Key != 127) {
    // Word completion takes every printable character; the rules below are not tried.
    const TQvCustomMemoStyles* st = FHtml ? FHtmlStyle.get() : FStyles.get();
    if (!st) st = FStyles.get();
    const bool wordChar = (st && st->GetSymbols().find(Key) == std::wstring::npos && Key != L'\'' && Key != L'"') ||
                          !IsWordDelimiter(Key);
    if (wordChar) {
      FAutoCompletion.UserMenu = false;
      FAutoCompletion.WordComplete = true;
      if (FAutoCompleteTimer) FAutoCompleteTimer->Restart();
    }
    return;
  }
  // A bracket of an argument list, or the syntax's own hint characters: the parameter hint of
  // the call at the caret follows.
  if (Key == L'(' || Key == L')' ||
      (FStyles && (Key == FStyles->GetHintParameter().GetHintCharStart() ||
                   Key == FStyles->GetHintParameter().GetHintCharEnd()))) {
    PresentParameterHint(false, false);
    return;
  }
  if (!FAutoCompletion.Active || !FStyles) return;
  // An arrow ("->") asks for the members of what stands before it; a language server names
  // characters of its own.
  const bool arrow =
      Key == L'>' && x > 1 && x <= static_cast<int>(row.size()) && row[static_cast<size_t>(x - 2)] == L'-';
  if ((arrow || (Key != L'>' && IsTriggerChar(Key, true))) && FAutoCompleteTimer) FAutoCompleteTimer->Restart();
}

// ---- Small services ----------------------------------------------------------------------------------

TScriptType TQvCustomMemo::ScriptTypeAt(int y, int x) {
  if (FClosing) return scNone;
  TLineStyle state;
  GetSyntaxStateAt(y, x, state);
  const TScriptType type = static_cast<TScriptType>(state.ScriptType & 0x7F);
  if (type == scHtml && FLines && y >= 0 && y < FLines->GetCount() && InStyleAttributeValue(FLines->Get(y), x))
    return scCSS;
  return type;
}

TScriptType TQvCustomMemo::ScriptTypeAtCursor() { return ScriptTypeAt(FCaretSet.CurY, FCaretSet.CurX); }

bool TQvCustomMemo::IsTextBeforeCursor(const std::wstring& S) const {
  if (S.empty() || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return false;
  const int n = static_cast<int>(S.size());
  if (FCaretSet.CurX < n) return false;
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  if (FCaretSet.CurX > static_cast<int>(row.size())) return false;
  return row.compare(FCaretSet.CurX - n, n, S) == 0;
}

void TQvCustomMemo::ReleaseColumnMode() {
  if (FColumnMode && FColumnModeRelease) {
    SetColumnMode(false);
    FColumnModeRelease = false;
  }
}

void TQvCustomMemo::ToggleOverwrite() {
  // The field, not the setter: the handler decides the final state, then the caret follows it.
  FOverwrite = !FOverwrite;
  if (FOnOverwriteToggle) FOnOverwriteToggle(this, FOverwrite);
  if (FHasCaret) MakeCaret();
}

void TQvCustomMemo::RecordStep(TMacroCmd cmd, int nr, const std::wstring& value) {
  if (FRecordMacro && FMacroHolder) FMacroHolder->AddItem(cmd, nr, value);
}

// ---- Auto-correct ---------------------------------------------------------------------------------

void TQvCustomMemo::ApplyAutoCorrect() {
  if (FRecordMacro || (!FOnWordComplete && FAutoCorrectOld.empty()) || !FLines) return;
  if (FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return;
  // The word the caret stands in or just after, whole: its exact range is what gets replaced.
  int pos = 0;
  const std::wstring word = WordAtCursorPos(pos, false);
  if (word.empty()) return;
  const int start = pos - 1;
  const int end = start + static_cast<int>(word.size());
  std::wstring newWord = word;
  const size_t n = std::min(FAutoCorrectOld.size(), FAutoCorrectNew.size());
  for (size_t i = 0; i < n; ++i) {
    if (FAutoCorrectOld[i] == word) {
      newWord = FAutoCorrectNew[i];
      break;
    }
  }
  if (FOnWordComplete) FOnWordComplete(this, word, newWord);
  if (newWord == word) return;
  // Through the insert core, so the change is one undoable replace step with its change history.
  SetSelectionSilent(start, FCaretSet.CurY, end, FCaretSet.CurY);
  FCaretSet.SetCaretColumn(end);
  InsertSelection(newWord);
}

// ---- Alt codes ---------------------------------------------------------------------------------------

std::wstring TQvCustomMemo::AltCodeToText(const std::wstring& Digits, bool bRawBytes, bool bIsASCII) {
  if (Digits.empty()) return std::wstring();
  uint64_t code = 0;
  for (wchar_t d : Digits) {
    if (d < L'0' || d > L'9') return std::wstring();
    code = code * 10 + static_cast<uint64_t>(d - L'0');
    if (code > 0x10FFFF) return std::wstring();  // no character, and no overflow either
  }
  if (code < 32 || Digits.size() < 4) {
    // Short codes are OEM bytes: their picture characters, 1 to 31 included.
    const char b = static_cast<char>(code & 0xFF);
    if (b == 0) return std::wstring();  // a null is no character to put into a row
    if (bRawBytes) return std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(b)));
    wchar_t w = 0;
    if (MultiByteToWideChar(437, MB_PRECOMPOSED | MB_USEGLYPHCHARS, &b, 1, &w, 1) != 1) return std::wstring();
    return std::wstring(1, w);
  }
  // Half of a surrogate pair is no character either.
  if (code >= 0xD800 && code <= 0xDFFF) return std::wstring();
  if (code >= 0x10000) {
    const uint32_t v = static_cast<uint32_t>(code - 0x10000);
    return std::wstring{static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
  }
  if (!bIsASCII && code >= 128 && code <= 159 && code != 129 && code != 141 && code != 143 && code != 144 &&
      code != 157) {
    const char b = static_cast<char>(code);
    wchar_t w = 0;
    if (MultiByteToWideChar(1252, 0, &b, 1, &w, 1) == 1) return std::wstring(1, w);
  }
  return std::wstring(1, static_cast<wchar_t>(code));
}

void TQvCustomMemo::InsertAltCode() {
  if (FReadOnly || !Editable()) return;
  const std::wstring text = AltCodeToText(FAltCode, FBinaryMode || FIsASCII, FIsASCII);
  if (text.empty()) return;
  // A bracket or quote typed this way encloses a selection as a typed one does.
  if (!EncloseSelection(text)) InsertText(text, false);
}
