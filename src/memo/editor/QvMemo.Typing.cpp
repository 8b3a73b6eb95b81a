// Typing automation: Enter with the indent of the line above, closing of braces and quotes
// typed without syntax styles, smart tab and smart backspace, and typing in overwrite mode.
// Every change goes through the insert and delete cores, so each is one undo step.
#include <algorithm>

#include "memo/editor/MemoBrackets.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/undo/QvMemoUndoEditing.h"
#include "memo/syntax/QvSyntaxTypes.h"

namespace {

// Tabs expanded to blanks up to their stops.
std::wstring ExpandTabs(const std::wstring& S, int TabSize) {
  const int tab = std::max(TabSize, 1);
  std::wstring out;
  out.reserve(S.size());
  for (wchar_t c : S) {
    if (c == L'\t')
      out.append(static_cast<size_t>(tab - static_cast<int>(out.size()) % tab), L' ');
    else
      out += c;
  }
  return out;
}

int LeadingBlanks(const std::wstring& S) {
  int n = 0;
  while (n < static_cast<int>(S.size()) && (S[n] == L' ' || S[n] == L'\t')) ++n;
  return n;
}

bool IsBlankRow(const std::wstring& S) { return LeadingBlanks(S) == static_cast<int>(S.size()); }

bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// A letter or digit, or any character beyond Latin-1: a quote typed after it is an apostrophe.
bool IsWordBefore(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c > 255;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

void TQvCustomMemo::EnterPress() {
  if (!Editable() || FReadOnly || FSyncEdit || !FLines) return;
  if (FColumnMode && FCaretSet.SelStartY != FCaretSet.SelEndY) return;
  if (FBinaryMode) {
    InsertChar(L'\r');
    InsertChar(L'\n');
    return;
  }
  ShowCaret(false);
  FHideCaret = true;
  FLetRefresh = false;
  struct TCaretBack {
    TQvCustomMemo& M;
    ~TCaretBack() {
      M.FHideCaret = false;
      M.ShowCaret(true);
    }
  } caretBack{*this};
  SetCurY(FCaretSet.CurY);
  // Enter inside the head row of a closed fold opens the fold; a selection that starts in
  // folded text is only deleted, so no break lands among hidden rows.
  bool deleteOnly = false;
  if (FAllowNodes && FRegionNodes) {
    const int len = WLineLength(FCaretSet.CurY);
    const bool inside = FCaretSet.CurX > 0 && FCaretSet.CurX < len;
    if (inside && IsClosedNode(FCaretSet.CurY)) {
      OpenNode(FCaretSet.CurY, true);
    } else if (inside && IsClosedRegion(FCaretSet.CurY)) {
      OpenRegion(FCaretSet.CurY, true);
    } else if (HasSelection()) {
      int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY;
      if (FCaretSet.SelEndY < sy || (FCaretSet.SelEndY == sy && FCaretSet.SelEndX < sx)) {
        sx = FCaretSet.SelEndX;
        sy = FCaretSet.SelEndY;
      }
      deleteOnly = (IsClosedNode(sy) && sx >= WLineLength(sy)) || IsClosedRegion(sy);
    }
  }
  FLetRefresh = true;
  const std::wstring indent = IndentAtCursor();
  if (deleteOnly) {
    DeleteSelection({.Repaint = true, .Undo = true});
  } else if (!FOverwrite || FChangeHistoryUndo) {
    InsertSelection(L"\r\n" + indent, {.Enter = true});
  } else {
    // Overwrite mode: Enter goes to the next row and splits nothing.
    if (HasSelection()) InsertSelection(std::wstring(), {.Enter = true});
    MoveCursor(0, 1, 0);
  }
  FMoveCaretXY = false;
}

std::wstring TQvCustomMemo::IndentAtCursor() {
  if (!FAutoIndent || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount())
    return std::wstring();
  int first = FCaretSet.CurY;
  while (first > 0 && GetWrapped(first)) --first;
  const std::wstring row = FLines->Get(first);
  const int n = std::min(LeadingBlanks(row), std::max(FCaretSet.CurX, 0));
  const std::wstring lead = row.substr(0, static_cast<size_t>(n));
  return FTabAsSpaces ? ExpandTabs(lead, FTabSize) : lead;
}

void TQvCustomMemo::OverwriteChar(wchar_t C) {
  if (!FLines) return;
  SetCurY(FCaretSet.CurY);
  const int y = FCaretSet.CurY;
  const int len = WLineLength(y);
  if ((FWordWrap || FForceWrap) && FCaretSet.CurX > len) SetCurX(len);
  const int x0 = FCaretSet.CurX;
  if (C == L'\t' && FTabAsSpaces) {
    // A tab only moves to the next stop, or to the row's end when that is nearer.
    const int tab = std::max(FTabSize, 1);
    int target = tab + x0 - x0 % tab;
    if (len > x0 && len < target) target = len;
    SetCurX(target);
    ClearSelection(true);
    return;
  }
  // The character under the caret is replaced; beyond the row's end the core pads with blanks.
  if (x0 < len) {
    const int next = std::min(NextCursorStop(x0 + 1, false, y), len);
    SetSelectionSilent(x0, y, std::max(next, x0 + 1), y);
    // One character over one: a step that only exchanges the two, so that a run of overtyped
    // characters is undone one by one. Anything else (a pair of halves) is a replacement.
    const std::wstring replaced = GetSelText();
    if (replaced.size() == 1 && C != L'\t') {
      const std::wstring typed(1, C);
      // The step keeps the character's place in the line, taken before the edit: under word
      // wrap the edit may cut the line into rows afresh, after which (x0, y) is another place.
      auto step = std::make_unique<TOverwriteCharUndo>(this, x0, y, replaced, typed);
      InsertSelection(typed, {.NoUndo = true});
      FUndoList->Add(std::move(step));
      return;
    }
  } else {
    ClearSelection(false);
  }
  InsertSelection(std::wstring(1, C));
}

bool TQvCustomMemo::InsertAutoCloseBracesText(wchar_t C) {
  if (!FAutoCloseBracesText || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount())
    return false;
  const std::wstring row = FLines->Get(FCaretSet.CurY);
  const int len = static_cast<int>(row.size());
  const int x = FCaretSet.CurX;
  const wchar_t before = x > 0 && x <= len ? row[static_cast<size_t>(x - 1)] : L'\0';
  const wchar_t after = x >= 0 && x < len ? row[static_cast<size_t>(x)] : L'\0';
  const TBracketDecision d = DecideBracket(C, {.AutoClose = true, .Left = before, .Right = after});
  if (d.Action == TBracketAction::StepOver) {
    MoveCursor(1, 0, 0);
    return true;
  }
  if (d.Action != TBracketAction::Open) return false;
  // With extra cursors the pair is typed at every one of them; the editor's caret, which holds
  // the last cursor afterwards, decides whether the closer follows.
  const bool multi = MultiCursorActive();
  TypeAtCursors(C);
  if (CloserFollows(C, before, FLines->Get(FCaretSet.CurY), FCaretSet.CurX)) {
    if (multi) {
      MultiEditInsertChar(d.Closer);
      MultiEditMoveCursors(-1, 0, 0, false, false);
    } else {
      InsertChar(d.Closer);
      MoveCursor(-1, 0, 0);
    }
  }
  return true;
}

bool TQvCustomMemo::SmartTabInsert() {
  if (!FSmartTab || FCaretSet.CurY <= 0 || FOverwrite || HasSelection() || FColumnMode || !FLines)
    return false;
  const int a = FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX);
  const int b = FindIndentStop(FCaretSet.CurY - 1, a, true);
  if (a >= b) return false;
  InsertSelection(std::wstring(static_cast<size_t>(b - a), L' '));
  return true;
}

int TQvCustomMemo::FindIndentStop(int Row, int Column, bool bVisual) {
  if (!FLines) return -1;
  for (int r = std::min(Row, FLines->GetCount() - 1); r >= 0; --r) {
    const std::wstring s = ExpandTabs(FLines->Get(r), FTabSize);
    if (IsBlankRow(s)) continue;
    // Only the first row with text counts: the rest of the word at Column, then the blanks.
    int i = std::max(Column, 0);
    const int n = static_cast<int>(s.size());
    while (i < n && s[i] != L' ') ++i;
    while (i < n && s[i] == L' ') ++i;
    if (i >= n || i <= Column) return -1;
    return bVisual ? i : ToRealCursorPos(FCaretSet.CurY, i, std::wstring());
  }
  return -1;
}

bool TQvCustomMemo::SmartBackspaceDelete() {
  if (!FSmartBackspace || FWordWrap || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount())
    return false;
  const std::wstring s = ExpandTabs(FLines->Get(FCaretSet.CurY), FTabSize);
  const int lead = LeadingBlanks(s);
  const int vx = FromRealCursorPos(FCaretSet.CurY, FCaretSet.CurX);
  if (lead == 0 || lead != vx) return false;
  const int start = FindIndentStopBack(FCaretSet.CurY - 1, vx);
  if (start >= FCaretSet.CurX) return false;
  SetSelectionSilent(start, FCaretSet.CurY, FCaretSet.CurX, FCaretSet.CurY);
  DeleteSelection({.Undo = true});
  FLetRefresh = true;
  InvalidateLine(FCaretSet.CurY);
  return true;
}

int TQvCustomMemo::FindIndentStopBack(int Row, int Column) {
  if (!FLines) return 0;
  for (int r = std::min(Row, FLines->GetCount() - 1); r >= 0; --r) {
    const std::wstring row = FLines->Get(r);
    if (row.empty()) continue;
    const std::wstring s = ExpandTabs(row, FTabSize);
    const int lead = std::min(LeadingBlanks(s), Column);
    if (lead < Column) return ToRealCursorPos(FCaretSet.CurY, lead, std::wstring());
  }
  return 0;
}

// ---- Closing with the syntax styles ---------------------------------------------------------------

bool TQvCustomMemo::AutoCloseAllowedAt(int y, int x) {
  TLineStyle state;
  GetSyntaxStateAt(y, x, state);
  bool ok = !state.inComment && !state.inLineComment && !state.inTag && !state.inString;
  if (FHtml) ok = ok && state.inScript;
  if (FXML) ok = ok && state.inBlock;
  return ok;
}

bool TQvCustomMemo::InsertAutoCloseBrace(wchar_t C) {
  if (!FAutoCloseBraces || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return false;
  const TQvCustomMemoStyles* st = GetStyleAtCursor();
  if (!st || st->GetAutoCloseBraceStart().empty() || st->GetAutoCloseBraceEnd().empty()) return false;
  const std::wstring openers = st->GetAutoCloseBraceStart(), closers = st->GetAutoCloseBraceEnd();
  const int y = FCaretSet.CurY, x = FCaretSet.CurX;
  const std::wstring row = FLines->Get(y);
  const int len = static_cast<int>(row.size());
  const wchar_t before = x > 0 && x <= len ? row[static_cast<size_t>(x - 1)] : L'\0';
  const wchar_t at = x >= 0 && x < len ? row[static_cast<size_t>(x)] : L'\0';
  // A closer typed between its opener and an equal closer steps over the closer.
  const size_t q = closers.find(C);
  auto stepsOver = [&] {
    return q != std::wstring::npos && q < openers.size() && x > 0 && x < len && before == openers[q] && at == C;
  };
  const size_t p = openers.find(C);
  if (p == std::wstring::npos || p >= closers.size()) {
    if (!stepsOver() || !AutoCloseAllowedAt(y, x)) return false;
    MoveCursor(1, 0, 0);
    return true;
  }
  const bool ok = AutoCloseAllowedAt(y, x);
  if (ok && stepsOver()) {
    MoveCursor(1, 0, 0);
    return true;
  }
  const bool multi = MultiCursorActive();
  TypeAtCursors(C);
  if (!ok) return true;
  const std::wstring now = FLines->Get(FCaretSet.CurY);
  const int n = static_cast<int>(now.size()), cx = FCaretSet.CurX;
  const wchar_t next = cx >= 0 && cx < n ? now[static_cast<size_t>(cx)] : L'\0';
  const bool quote = IsQuote(C);
  if (quote && cx <= n && IsWordBefore(before)) return true;  // an apostrophe
  if (!quote && cx < n && !IsBlank(next)) return true;        // before a word
  if (quote && cx < n) {
    TLineStyle state;
    GetSyntaxStateAt(FCaretSet.CurY, cx, state);
    if (!state.inTag && (closers.find(next) == std::wstring::npos || IsQuote(next))) return true;
  }
  if (multi) {
    MultiEditInsertChar(closers[p]);
    MultiEditMoveCursors(-1, 0, 0, false, false);
  } else {
    InsertChar(closers[p]);
    MoveCursor(-1, 0, 0);
  }
  return true;
}

void TQvCustomMemo::InsertAutoCloseBlock(wchar_t C) {
  if (!FAutoCloseBlocks || !FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return;
  const TQvCustomMemoStyles* st = GetStyleAtCursor();
  if (!st || st->GetAutoCloseBlockStart().empty() || st->GetAutoCloseBlockEnd().empty()) return;
  const std::wstring opener = st->GetAutoCloseBlockStart(), closer = st->GetAutoCloseBlockEnd();
  if (C != opener.back() || !IsTextBeforeCursor(opener)) return;
  const int y = FCaretSet.CurY, x = FCaretSet.CurX;
  const std::wstring row = FLines->Get(y);
  const int len = static_cast<int>(row.size());
  // A word opener ("begin") counts only as a whole word, not as the tail of another one.
  const int start = x - static_cast<int>(opener.size());
  if (!IsWordDelimiter(opener.front()) && start > 0 && !IsWordDelimiter(row[static_cast<size_t>(start - 1)])) return;
  if (x < len && !IsBlank(row[static_cast<size_t>(x)])) return;
  TLineStyle state;
  GetSyntaxStateAt(y, x - 1, state);
  if (state.inComment || state.inLineComment || state.inTag || state.inString) return;
  if (FAutoBlockOnLine) {
    InsertSelection(closer);
    SetTextCursor(FCaretSet.CurX - static_cast<int>(closer.size()), FCaretSet.CurY, true);
    return;
  }
  const std::wstring indent = row.substr(0, static_cast<size_t>(LeadingBlanks(row)));
  std::wstring inner = indent + L"\t";
  if (FTabAsSpaces) inner = ExpandTabs(inner, FTabSize);
  InsertSelection(L"\r\n" + inner + L"\r\n" + indent + closer);
  SetTextCursor(WLineLength(y + 1), y + 1, true);
}

void TQvCustomMemo::AutoCloseTag() {
  if (!FLines || FCaretSet.CurY < 0 || FCaretSet.CurY >= FLines->GetCount()) return;
  const int y = FCaretSet.CurY, x = FCaretSet.CurX;
  const std::wstring row = FLines->Get(y);
  const int len = static_cast<int>(row.size());
  if (x < 1 || x > len || row[static_cast<size_t>(x - 1)] != L'>') return;
  TLineStyle state;
  GetSyntaxStateAt(y, x - 1, state);
  bool markup = FHtml && state.inTag;
  if (!markup && state.inBlock) {
    if (const TQvCustomMemoStyles* st = GetStyleAtCursor())
      for (const auto& b : st->GetBlocks())
        if (b && b->Start == L"<" && b->Stop == L">") markup = true;
  }
  if (!markup) return;
  if (x < len && row[static_cast<size_t>(x)] > L' ' && row[static_cast<size_t>(x)] != L'<') return;
  // "<br/>" and "<br />" close themselves.
  const int i = x - 2;
  if (i >= 0 && (row[static_cast<size_t>(i)] == L'/' || (row[static_cast<size_t>(i)] == L' ' && i > 0 &&
                                                          row[static_cast<size_t>(i - 1)] == L'/')))
    return;
  // The nearest '<' before the '>', on this row or above.
  int ty = y, tx = -1;
  std::wstring s = row.substr(0, static_cast<size_t>(std::max(i + 1, 0)));
  for (;;) {
    const size_t at = s.rfind(L'<');
    if (at != std::wstring::npos) {
      tx = static_cast<int>(at);
      break;
    }
    if (--ty < 0) return;
    s = FLines->Get(ty);
  }
  const std::wstring tagRow = ty == y ? row : s;
  const size_t from = static_cast<size_t>(tx + 1);
  const size_t limit = ty == y ? static_cast<size_t>(x) : tagRow.size();
  if (from >= limit) return;
  // End tags, declarations ("<!DOCTYPE") and processing instructions ("<?xml") have no end tag.
  const wchar_t first = tagRow[from];
  if (first == L'/' || first == L'!' || first == L'?') return;
  size_t end = tagRow.find_first_of(L" \t", from);
  if (end == std::wstring::npos || end > limit) end = tagRow.find(L'>', from);
  if (end == std::wstring::npos || end > limit) end = limit;
  const std::wstring name = tagRow.substr(from, end - from);
  if (name.empty()) return;
  InsertTagShortcut(L"</" + name + L">", 0, cmdInsertTag);
}

void TQvCustomMemo::TypeAtCursors(wchar_t C) {
  const bool multi = MultiCursorActive();
  if (multi && FOverwrite)
    MultiEditOverwriteChar(C);
  else if (multi)
    MultiEditInsertChar(C);
  else if (FOverwrite)
    OverwriteChar(C);
  else
    InsertChar(C);
}
