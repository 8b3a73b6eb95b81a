// Caret movement by characters, rows, words, pages, to the ends of a row and of the document,
// and the character classes that decide where words end. Every move goes through the caret
// setters (clamping, caret stops, hidden rows, scrolling) and ends by extending or clearing the
// selection.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"

namespace {

// GetStringTypeW is given a single UTF-16 unit, so a surrogate pair is judged one half at a time.
// If the call fails, the character counts as neither letter nor digit.
bool IsLetterOrDigit(wchar_t ch) {
  WORD type = 0;
  if (!GetStringTypeW(CT_CTYPE1, &ch, 1, &type)) return false;
  return (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

bool IsClosingBracket(wchar_t ch) { return ch == L')' || ch == L']' || ch == L'}'; }
bool IsOpeningBracket(wchar_t ch) { return ch == L'(' || ch == L'[' || ch == L'{'; }

}  // namespace

bool TQvCustomMemo::CharIsWhiteSpace(wchar_t ch, bool bIncludeTab) { return IsWhiteSpaceChar(ch, bIncludeTab); }

bool TQvCustomMemo::IsDelimiter(wchar_t ch) const {
  return FCachedDelimiters.find(ch) != std::wstring::npos || FUserDelimiters.find(ch) != std::wstring::npos;
}

bool TQvCustomMemo::IsSelectDelimiter(wchar_t ch) const {
  return FSelectDelimiters.find(ch) != std::wstring::npos || CharIsWhiteSpace(ch, true);
}

bool TQvCustomMemo::IsSelectDelimiterAlt(wchar_t ch) const {
  return FSelectDelimitersAlt.find(ch) != std::wstring::npos || CharIsWhiteSpace(ch, true);
}

// Hyphen and underscore join words here even when a delimiter set also holds them; callers that
// skip word symbols use IsLetterOrDigit or test the two characters themselves.
bool TQvCustomMemo::IsWordChar(wchar_t ch) const { return IsLetterOrDigit(ch) || ch == L'-' || ch == L'_'; }

// Class 1 is the gap between words, 2 a delimiter, 0 the rest. Skipping word symbols folds
// delimiters into the gap, so the WordStart moves pass over them like blanks. Blanks are tested
// first, so a blank that is also listed as a delimiter stays in class 1.
int TQvCustomMemo::CharClass(wchar_t ch, bool bSkipWordSymbols) const {
  if (CharIsWhiteSpace(ch, true) || (bSkipWordSymbols && IsDelimiter(ch))) return 1;
  if (IsDelimiter(ch)) return 2;
  return 0;
}

// Compares the caret with the point stored in PrevSelX and PrevSelY, so the moves must call this
// before they touch the caret; afterwards the positions would no longer match and Shift would not
// extend.
bool TQvCustomMemo::ShouldExtend(TShiftState shift) const {
  return ((shift & ssShift) || FSelectionMode) && FCaretSet.CurX == FCaretSet.PrevSelX &&
         FCaretSet.CurY == FCaretSet.PrevSelY;
}

void TQvCustomMemo::FinishMove(bool bExtend) {
  if (bExtend) {
    ExpandSelection(true, true, false, true);
  } else {
    ClearSelection(true);
    FCaretSet.KeepColumn(CaretPixel());
  }
}

void TQvCustomMemo::MoveCursor(int dx, int dY, TShiftState shift, bool bSkipWordSymbols, bool bOnlyBeginningOfWord,
                               bool bDeleteWord) {
  if (!FLines) return;
  const bool extend = ShouldExtend(shift);
  const bool ctrl = (shift & ssCtrl) != 0;
  // In these modes a step beyond the end of a row leads to the next row; otherwise it just adds to
  // the column.
  const bool wrapMode = FWordWrap || FForceWrap || (FNotepadCursor && !FColumnMode);
  const bool haveSel = HasSelection();
  if (ctrl) {
    if (dx > 0) {
      if (bOnlyBeginningOfWord)
        WordStartRight(bSkipWordSymbols);
      else if (bDeleteWord)
        WordEndRight(bSkipWordSymbols);
      else
        WordRight(bSkipWordSymbols);
    } else if (dx < 0) {
      if (bOnlyBeginningOfWord)
        WordStartLeft(bSkipWordSymbols);
      else
        WordLeft(bSkipWordSymbols);
    }
    // The vertical part of a Ctrl move scrolls by one line whatever the size of dY, and the new
    // position is held between 0 and the scroll maximum.
    if (dY > 0) {
      DoScroll(TMemoScrollBar::sbVertical, 1);
      SetVScrollPos(std::min(GetTopLine(), FViewport.GetVScrollMax()));
    } else if (dY < 0) {
      DoScroll(TMemoScrollBar::sbVertical, -1);
      SetVScrollPos(std::max(GetTopLine(), 0));
    }
  } else if (shift & ssAlt) {
    // With Alt, the sign of dx or dY alone matters: the caret goes to an end of the row or to the
    // first or last visible row.
    if (dx > 0) SetCurX(WLineLength(FCaretSet.CurY));
    if (dx < 0) SetCurX(0);
    if (dY > 0) SetCurY(GetLastVisibleLine());
    if (dY < 0) SetCurY(GetTopLine());
  } else {
    bool done = false;
    // A step left of column 0 is dealt with first. From column 0 with dx = -1 the caret goes to
    // the end of the previous visible row if wrapping, the notepad caret outside column mode, or a
    // pending backspace allows it; otherwise, or on row 0, it stays at column 0.
    if (FCaretSet.CurX + dx < 0) {
      if (!FWordWrap && !FBackSpace && (!FNotepadCursor || FColumnMode)) {
        FCaretSet.SetCaretColumn(0);
      } else if (FCaretSet.CurY > 0) {
        const int row = GetPrevVisibleLine(FCaretSet.CurY, FCaretSet.CurY - 1);
        SetCurY(row);
        SetCurX(WLineLength(row));
      } else {
        FCaretSet.SetCaretColumn(0);
      }
      // The backspace permission serves one move. Clearing dx keeps the code below from applying
      // the same step again.
      FBackSpace = false;
      dx = 0;
    }
    // Works on copies of the selection ends, so ordering them leaves the selection itself alone.
    // The row is set before the column because the row setter may shift the column to keep its
    // visual place. A dir of 0 counts as leftward, which covers a dx cleared above.
    const auto toSelectionEnd = [&](int dir) {
      int x1 = FCaretSet.SelStartX, y1 = FCaretSet.SelStartY, x2 = FCaretSet.SelEndX, y2 = FCaretSet.SelEndY;
      OrderSelection(x1, y1, x2, y2, false);
      if (dir < 1) {
        SetCurY(y1);
        SetCurX(x1);
      } else {
        SetCurY(y2);
        SetCurX(x2);
      }
    };
    // A plain arrow with a selection present goes to the selection's edge instead of one step from
    // the caret.
    const bool collapse = !(shift & (ssShift | ssCtrl)) && FSelectionMoveCaret && haveSel;
    if (wrapMode) {
      // With a row of length 10 and the caret at 10, dx = 1 gives 11 > 10, so the caret goes to
      // column 0 of the next visible row. If there is none it stays put, and done stops the code
      // below from pushing it past the end.
      if (dx > 0 && dY == 0 && FCaretSet.CurX + dx > WLineLength(FCaretSet.CurY) && !collapse) {
        const int next = GetNextVisibleLine(FCaretSet.CurY, FCaretSet.CurY + 1);
        if (next > FCaretSet.CurY && !FLines->GetHiddenLine(next)) {
          ResetLeftCol();
          SetCurY(next);
          SetCurX(0);
          Invalidate();
        }
        done = true;
      }
      if (!done) {
        if (dY > 0) SetCurY(GetNextVisibleLine(FCaretSet.CurY, FCaretSet.CurY + dY));
        if (dY < 0) SetCurY(GetPrevVisibleLine(FCaretSet.CurY, FCaretSet.CurY + dY));
        // A vertical move takes its column from the stored OldCurX, not from CurX, so crossing a
        // short row does not pull the caret left for the rows after it.
        if ((FNotepadCursor || FWordWrap) && dY != 0 && !FColumnMode)
          SetCurX(CharXFromPos(FCaretSet.CurY, FCaretSet.OldCurX, std::wstring()));
        else if (collapse)
          toSelectionEnd(dx);
        else
          SetCurX(FCaretSet.CurX + dx);
      }
    } else if (dY >= 1 || dY < 0) {
      SetCurY(dY > 0 ? GetNextVisibleLine(FCaretSet.CurY, FCaretSet.CurY + dY)
                     : GetPrevVisibleLine(FCaretSet.CurY, FCaretSet.CurY + dY));
      SetCurX(FCaretSet.CurX + dx);
    } else if (collapse) {
      toSelectionEnd(dx);
    } else {
      SetCurY(FCaretSet.CurY);
      SetCurX(FCaretSet.CurX + dx);
    }
  }
  if (extend)
    ExpandSelection(ctrl, false, false, true);
  else
    ClearSelection(true);
  // Synchronised editing: the caret may have entered another word.
  if (FSyncEdit && FindSyncWords()) Invalidate();
  // Vertical moves do not record a new column, so a run of them continues with the one kept
  // earlier.
  if (dx != 0) FCaretSet.KeepColumn(CaretPixel());
}

void TQvCustomMemo::MovePage(int dP, TShiftState shift) {
  // The cell height is a divisor below, so a zero height must leave here.
  if (FViewport.GetCell().H <= 0) return;
  const bool extend = ShouldExtend(shift);
  if (shift & ssCtrl) {
    const RECT r = EditorRect(true, -1);
    // With top row 100, a height of 400 and cells of 20, the target is 100 + 20 - 1 = 119. Ctrl is
    // removed before MoveCursor is called, since it would scroll there instead of moving the
    // caret; Shift is passed on.
    const int target = dP <= 0 ? GetTopLine() : GetTopLine() + (r.bottom - r.top) / FViewport.GetCell().H - 1;
    MoveCursor(0, target - FCaretSet.CurY, shift & ~ssCtrl);
    return;
  }
  const bool oldFindScroll = FFindScroll;
  FFindScroll = true;
  const int last = GetLastVisibleLine();
  if (dP <= 0) {
    // With rows 100 to 119 in view and the caret on 110, this gives 110 + 100 - 119 - 1 = 90, a
    // full page of 20 rows. The top row is read again afterwards, because the setter may have
    // scrolled; at the document's start the caret goes on to row 0.
    SetCurY(FCaretSet.CurY + GetTopLine() - last - 1);
    if (GetTopLine() == 0) SetCurY(0);
  } else {
    SetCurY(FCaretSet.CurY + last - GetTopLine() + 1);
    if (GetTopLine() >= GetMaxTopLine()) SetCurY(FLines->GetCount() - 1);
  }
  FFindScroll = oldFindScroll;
  // The row setter keeps the visual column; where the caret cannot stand past a row's end, a
  // page move stops at the end as the arrows do.
  if ((FWordWrap || FForceWrap || (FNotepadCursor && !FColumnMode)) &&
      FCaretSet.CurX > WLineLength(FCaretSet.CurY))
    SetCurX(WLineLength(FCaretSet.CurY));
  if (extend)
    ExpandSelection(false, true, false, true);
  else
    ClearSelection(true);
}

void TQvCustomMemo::GoHome(TShiftState shift, bool /*bHandleWrappedLines*/) {
  if (!FLines) return;
  const bool extend = ShouldExtend(shift);
  const bool ctrl = (shift & ssCtrl) != 0;
  if (ctrl && (shift & ssShift)) FOffsetScrollMode = osmNotAllow;
  if (ctrl) {
    FDocMapDrawType = dmrRepaint;
    // Extending a column selection keeps the caret's column, so the block grows in height without
    // changing width.
    if (!(extend && FColumnMode && HasSelection())) SetCurX(0);
    SetCurY(0);
  } else {
    // At column 0 of a continuation row, another Home climbs to the row where the wrapped line
    // starts.
    if (FWordWrap && FCaretSet.CurX == 0 && GetWrapped(FCaretSet.CurY))
      SetCurY(GetWrapStartLine(FCaretSet.CurY));
    const std::wstring row = FLines->Get(FCaretSet.CurY);
    int first = 0;
    while (first < static_cast<int>(row.size()) && (row[static_cast<size_t>(first)] == L' ' || row[static_cast<size_t>(first)] == L'\t')) ++first;
    // With the caret at 7 and four leading blanks, this setting gives 4, then 0, then 4 again.
    // Without it the order is 0, then 4, and a row of blanks alone keeps the caret at 0.
    if (FHomeKeyToLineStart) {
      if (FCaretSet.CurX == first || row.empty()) {
        ResetLeftCol();
        SetCurX(0);
      } else {
        SetCurX(first);
      }
    } else if (FCaretSet.CurX != 0) {
      ResetLeftCol();
      SetCurX(0);
    } else if (first < static_cast<int>(row.size())) {
      SetCurX(first);
    }
  }
  FinishMove(extend);
}

void TQvCustomMemo::GoEnd(TShiftState shift, bool /*bHandleWrappedLines*/) {
  if (!FLines) return;
  const bool extend = ShouldExtend(shift);
  const bool ctrl = (shift & ssCtrl) != 0;
  if (ctrl && (shift & ssShift)) FOffsetScrollMode = osmNotAllow;
  if (ctrl) {
    FDocMapDrawType = dmrRepaint;
    SetCurY(FLines->GetCount() - 1);
    if (!(extend && FColumnMode && HasSelection())) SetCurX(WLineLength(FCaretSet.CurY));
  } else {
    // Already at the end of a wrapped row, End goes down to the last continuation row of the same
    // line. The length must be read after that, from the new row.
    if (FWordWrap && FCaretSet.CurX >= WLineLength(FCaretSet.CurY)) {
      int row = FCaretSet.CurY;
      while (row + 1 < FLines->GetCount() && GetWrapped(row + 1)) ++row;
      if (row != FCaretSet.CurY) SetCurY(row);
    }
    SetCurX(WLineLength(FCaretSet.CurY));
  }
  FinishMove(extend);
}

// ---- Word moves. Positions lie between characters: before position v stands S[v-1], after it
// S[v]. Rows are taken without their trailing spaces and no-break spaces.

void TQvCustomMemo::WordRight(bool bSkipWordSymbols) {
  const std::wstring s = TrimRightBlanks(FLines->Get(FCaretSet.CurY));
  const int n = static_cast<int>(s.size());
  if (FColumnMode && FCaretSet.CurX >= n) return;
  if (FCaretSet.CurX >= n) {
    const int next = GetNextVisibleLine(FCaretSet.CurY, FCaretSet.CurY + 1);
    if (next > FCaretSet.CurY && !FLines->GetHiddenLine(next)) {
      const std::wstring t = FLines->Get(next);
      int i = 0;
      while (i < static_cast<int>(t.size()) && (t[static_cast<size_t>(i)] == L' ' || t[static_cast<size_t>(i)] == L'\t')) ++i;
      SetCurY(next);
      SetCurX(i);
    } else {
      SetCurX(FCaretSet.CurX + 1);
    }
    return;
  }
  // Starting one past the caret guarantees progress. In "foo, bar" with the comma as a delimiter,
  // the caret goes from 0 to 3, then to 4; when word symbols are skipped, the second move runs on
  // to 8.
  int v = FCaretSet.CurX + 1;
  for (; v < n; ++v) {
    const wchar_t before = s[static_cast<size_t>(v - 1)], after = s[static_cast<size_t>(v)];
    const bool afterBreak = IsDelimiter(after) || CharIsWhiteSpace(after, true);
    if (IsWordChar(before) && afterBreak) break;
    if (!bSkipWordSymbols) {
      if (IsDelimiter(before) && CharIsWhiteSpace(after, true)) break;
      if (IsClosingBracket(before) || IsClosingBracket(after)) break;
    }
  }
  SetCurX(std::min(v, n));
}

void TQvCustomMemo::WordEndRight(bool bSkipWordSymbols) {
  const std::wstring s = TrimRightBlanks(FLines->Get(FCaretSet.CurY));
  const int n = static_cast<int>(s.size());
  if (FColumnMode && FCaretSet.CurX >= n) return;
  if (FCaretSet.CurX >= n) {
    WordRight(bSkipWordSymbols);
    return;
  }
  // Unlike WordRight, this also stops where a delimiter run meets a letter: in "a+=b", with both
  // signs as delimiters, it goes from 1 to 3, where WordRight would reach 4.
  int v = FCaretSet.CurX + 1;
  for (; v < n; ++v) {
    const wchar_t before = s[static_cast<size_t>(v - 1)], after = s[static_cast<size_t>(v)];
    const bool afterBreak = IsDelimiter(after) || CharIsWhiteSpace(after, true);
    if (bSkipWordSymbols) {
      if (IsLetterOrDigit(before) && afterBreak) break;
    } else {
      if (IsWordChar(before) && afterBreak) break;
      if (IsDelimiter(before) && (IsLetterOrDigit(after) || CharIsWhiteSpace(after, true))) break;
    }
  }
  SetCurX(std::min(v, n));
}

void TQvCustomMemo::WordLeft(bool bSkipWordSymbols) {
  if (FColumnMode && FCaretSet.CurX == 0) return;
  const std::wstring s = TrimRightBlanks(FLines->Get(FCaretSet.CurY));
  const int n = static_cast<int>(s.size());
  int v = FCaretSet.CurX - 1;
  // The caret may stand beyond the trimmed text. On a row of blanks n is 0, so from column 2 or
  // more v becomes -1 and the move continues on the previous row.
  if (v > n) v = n - 1;
  if (v < 0) {
    if (FCaretSet.CurY > 0) {
      SetCurY(FCaretSet.CurY - 1);
      SetCurX(WLineLength(FCaretSet.CurY));
    } else {
      SetCurX(0);
    }
    return;
  }
  // Looks for a word character with a break before it: "foo bar" from 7 stops at 4. When word
  // symbols are skipped, hyphen and underscore are breaks too, so "foo-bar" also stops at 4.
  for (; v > 0; --v) {
    const wchar_t before = s[static_cast<size_t>(v - 1)], after = s[static_cast<size_t>(v)];
    const bool afterWord = bSkipWordSymbols ? IsLetterOrDigit(after) : IsWordChar(after);
    const bool beforeBreak = IsDelimiter(before) || CharIsWhiteSpace(before, true) ||
                             (bSkipWordSymbols && (before == L'-' || before == L'_'));
    if (afterWord && beforeBreak) break;
    if (!bSkipWordSymbols) {
      if (IsDelimiter(after) && CharIsWhiteSpace(before, true)) break;
      if (IsOpeningBracket(before) || IsOpeningBracket(after)) break;
    }
  }
  SetCurX(std::max(v, 0));
}

void TQvCustomMemo::WordStartLeft(bool bSkipWordSymbols) {
  if (FColumnMode && FCaretSet.CurX == 0) return;
  // From column 0 the search passes over blank rows to the end of the nearest row with text, or to
  // the document's start if there is none.
  if (FCaretSet.CurX == 0) {
    int row = FCaretSet.CurY - 1;
    while (row >= 0 && TrimRightBlanks(FLines->Get(row)).empty()) --row;
    if (row < 0) {
      SetCurY(0);
      SetCurX(0);
      return;
    }
    SetCurY(row);
    SetCurX(static_cast<int>(TrimRightBlanks(FLines->Get(row)).size()));
    return;
  }
  const std::wstring s = FLines->Get(FCaretSet.CurY);
  // Positions beyond the row's end count as gap, so a caret standing there can still search left.
  auto cls = [&](int i) { return i < static_cast<int>(s.size()) ? CharClass(s[static_cast<size_t>(i)], bSkipWordSymbols) : 1; };
  int v = FCaretSet.CurX - 1;
  while (v >= 0 && cls(v) == 1) --v;
  if (v < 0) {
    SetCurX(0);
    return;
  }
  // Having crossed the gap, runs back through characters of one class: "foo  bar" from 5 skips two
  // blanks and stops at 0.
  const int c = cls(v);
  while (v > 0 && cls(v - 1) == c) --v;
  SetCurX(v);
}

void TQvCustomMemo::WordStartRight(bool bSkipWordSymbols) {
  const std::wstring s = TrimRightBlanks(FLines->Get(FCaretSet.CurY));
  const int n = static_cast<int>(s.size());
  if (FColumnMode && FCaretSet.CurX >= n) return;
  auto cls = [&](const std::wstring& t, int i) { return CharClass(t[static_cast<size_t>(i)], bSkipWordSymbols); };
  if (FCaretSet.CurX >= n) {
    // Blank rows are passed over; if no row with text follows, the caret is left where it was.
    for (int row = FCaretSet.CurY + 1; row < FLines->GetCount(); ++row) {
      const std::wstring t = TrimRightBlanks(FLines->Get(row));
      if (t.empty()) continue;
      int i = 0;
      while (i < static_cast<int>(t.size()) && cls(t, i) == 1) ++i;
      SetCurY(row);
      SetCurX(i);
      return;
    }
    return;
  }
  if (FCaretSet.CurX == n - 1) {
    SetCurX(n);
    return;
  }
  // Leaves the current run, then the gap after it: "foo  bar" from 0 reaches 3, then 5. Starting
  // inside a gap, the first loop alone finds the next word.
  int v = FCaretSet.CurX;
  const int c = cls(s, v);
  while (v < n && cls(s, v) == c) ++v;
  if (v >= n) {
    SetCurX(n + 1);
    return;
  }
  while (v < n && cls(s, v) == 1) ++v;
  SetCurX(v);
}
