// The commands that extend or make a selection: by character, word, row, page and document; as
// a column block; the current word, row, paragraph, brace pair and tag; and the multi-selection
// of a word's occurrences. Extending moves the caret and keeps the anchor.
#include <algorithm>

#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"

namespace {

bool IsBlankChar(wchar_t c) { return c == L' ' || c == L'\t' || c == 0xA0; }

bool IsBlankRow(const std::wstring& s) { return std::all_of(s.begin(), s.end(), IsBlankChar); }

}  // namespace

// ---- Extending by characters, rows and words ------------------------------------------------------

void TQvMemo::SelectStep(int dx, int dy) {
  if (!CommandAllowed(cgHex)) return;
  if (MultiCursorActive())
    MultiEditMoveCursors(dx, dy, ssShift, false, false);
  else
    MoveCursor(dx, dy, ssShift);
}

void TQvMemo::acnSelectLeft() {
  SelectStep(-1, 0);
  if (!GetHexView()) RecordMacroStep(cmdSelectLeft);
}

void TQvMemo::acnSelectRight() {
  SelectStep(1, 0);
  if (!GetHexView()) RecordMacroStep(cmdSelectRight);
}

void TQvMemo::acnSelectUp() {
  SelectStep(0, -1);
  if (!GetHexView()) RecordMacroStep(cmdSelectUp);
}

void TQvMemo::acnSelectDown() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines) return;
  if (FCaretSet.CurY >= lines->GetCount() - 1) {
    // Nothing below: the selection runs to the end of the last row.
    GoEnd(ssShift, false);
  } else {
    SelectStep(0, 1);
    if (GetHexView()) return;
  }
  RecordMacroStep(cmdSelectDn);
}

void TQvMemo::SelectWord(bool bForward, bool bSkipSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord) {
  if (!CommandAllowed(cgHex)) return;
  if (MultiCursorActive())
    MultiEditSelectWord(bForward, bSkipSymbols, bOnlyBeginningOfWord, bDeleteWord);
  else
    MoveCursor(bForward ? 1 : -1, 0, ssShift | ssCtrl, bSkipSymbols, bOnlyBeginningOfWord, bDeleteWord);
  RecordMacroStep(bForward ? cmdSelectWordRight : cmdSelectWordLeft);
}

void TQvMemo::acnSelectPreviousWord(bool bSkipSymbols, bool bOnlyBeginningOfWord) {
  SelectWord(false, bSkipSymbols, bOnlyBeginningOfWord, false);
}

void TQvMemo::acnSelectNextWord(bool bSkipSymbols, bool bOnlyBeginningOfWord, bool bDeleteWord) {
  SelectWord(true, bSkipSymbols, bOnlyBeginningOfWord, bDeleteWord);
}

// ---- Extending by pages, the document and the view --------------------------------------------------

void TQvMemo::ExtendTo(int x, int y, bool bInvalidateAll) {
  // The anchor stays where the selection started (the caret, when nothing was selected).
  if (!HasSelection()) {
    FCaretSet.SetAnchor(FCaretSet.CurX, FCaretSet.CurY);
  }
  const int ax = FCaretSet.SelStartX, ay = FCaretSet.SelStartY;
  if (y >= 0) SetCurY(y);
  if (x >= 0) SetCurX(x);
  FCaretSet.SetAnchor(ax, ay);
  ExpandSelection(bInvalidateAll, true, true, false);
  KeepExtending();
}

void TQvMemo::SelectPage(bool bDown) {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  if (lines->GetCount() == 0) return;
  FOffsetScrollMode = osmNotAllow;
  FDocMapDrawType = dmrRepaint;
  if (!HasSelection()) {
    FCaretSet.SetAnchor(FCaretSet.CurX, FCaretSet.CurY);
  }
  const int ax = FCaretSet.SelStartX, ay = FCaretSet.SelStartY;
  const int b = GetLastVisibleLine();
  const bool old = FFindScroll;
  FFindScroll = true;
  try {
    if (bDown) {
      SetCurY(FCaretSet.CurY + b - GetTopLine() + 1);
      if (GetTopLine() >= GetMaxTopLine()) SetCurY(lines->GetCount() - 1);
    } else {
      SetCurY(FCaretSet.CurY + GetTopLine() - b - 1);
      if (GetTopLine() == 0) SetCurY(0);
    }
  } catch (...) {
    FFindScroll = old;
    throw;
  }
  FFindScroll = old;
  FCaretSet.SetAnchor(ax, ay);
  ExpandSelection(true, true, true, false);
  KeepExtending();
  RecordMacroStep(bDown ? cmdSelectPageDn : cmdSelectPageUp);
}

void TQvMemo::acnSelectPageUp() { SelectPage(false); }
void TQvMemo::acnSelectPageDown() { SelectPage(true); }

void TQvMemo::acnSelectHome() {
  if (!CommandAllowed(cgHex)) return;
  GoHome(ssShift | ssCtrl, true);
  DrawAnnotationLine(-1);
  RecordMacroStep(cmdSelectHome);
}

void TQvMemo::acnSelectEnd() {
  if (!CommandAllowed(cgHex)) return;
  GoEnd(ssShift | ssCtrl, true);
  RecordMacroStep(cmdSelectEnd);
}

void TQvMemo::SelectRowEnd(bool bHome, bool bScreenRow) {
  if (!CommandAllowed(cgHex)) return;
  ReleaseColumnMode();
  if (!bScreenRow && MultiCursorActive())
    MultiEditSelectHomeEnd(bHome);
  else
    LineHomeEnd(bHome, ssShift, bScreenRow ? false : GetHomeEndKeysIgnoreSoftBreaks());
  if (bScreenRow)
    RecordMacroStep(bHome ? cmdSelectScreenLineHome : cmdSelectScreenLineEnd);
  else
    RecordMacroStep(bHome ? cmdSelectLineHome : cmdSelectLineEnd);
}

void TQvMemo::acnSelectToBOL() { SelectRowEnd(true, false); }
void TQvMemo::acnSelectToEOL() { SelectRowEnd(false, false); }
void TQvMemo::acnSelectToBeginOfScreenLine() { SelectRowEnd(true, true); }
void TQvMemo::acnSelectToEndOfScreenLine() { SelectRowEnd(false, true); }

void TQvMemo::acnSelectToTopOfPage() {
  if (!CommandAllowed(cgHex)) return;
  FOffsetScrollMode = osmNotAllow;
  ExtendTo(-1, GetTopLine(), false);
  DrawAnnotationLine(-1);
}

void TQvMemo::acnSelectToBottomOfPage() {
  if (!CommandAllowed(cgHex)) return;
  FOffsetScrollMode = osmNotAllow;
  ExtendTo(-1, GetLastVisibleLine(), false);
}

void TQvMemo::acnSelectAllAboveCurrent() {
  acnHome();
  acnSelectHome();
}

void TQvMemo::acnSelectAllBelowCurrent() {
  TQvMemoStrings* lines = GetInternalLines();
  if (!lines || FCaretSet.CurY >= lines->GetCount() - 1) return;
  acnEnd();
  acnSelectEnd();
}

// ---- Column blocks by keyboard ---------------------------------------------------------------------

void TQvMemo::BlockSelect(int dx, int dy) {
  if (!CommandAllowed(cgHex)) return;
  if (!FColumnMode) {
    // Blocks live on unwrapped rows, as for an Alt drag.
    if (FWordWrap) SetWordWrap(false);
    SetColumnMode(true);
    // The next plain caret move leaves the mode again.
    FColumnModeRelease = true;
  }
  MoveCursor(dx, dy, ssShift);
  if (dx != 0)
    RecordMacroStep(cmdCaretMoveX, dx);
  else
    RecordMacroStep(cmdCaretMoveY, dy);
}

void TQvMemo::acnBlockSelectLeft() { BlockSelect(-1, 0); }
void TQvMemo::acnBlockSelectRight() { BlockSelect(1, 0); }
void TQvMemo::acnBlockSelectUp() { BlockSelect(0, -1); }
void TQvMemo::acnBlockSelectDown() { BlockSelect(0, 1); }

// ---- Making selections ---------------------------------------------------------------------------

void TQvMemo::SelectSpan(int sx, int sy, int ex, int ey, bool bInvalidateAll) {
  FCaretSet.SetAnchor(sx, sy);
  FCaretSet.SetDrawnCaret(sx, sy);
  SetCurY(ey);
  SetCurX(ex);
  // The caret setters may collapse a selection they find; the range is set again around them.
  FCaretSet.SetAnchor(sx, sy);
  SetLetRefresh(true);
  ExpandSelection(bInvalidateAll, true, true, false);
  KeepExtending();
}

void TQvMemo::KeepExtending() {
  // A repaint-only expansion leaves the last selection point behind; the next Shift move
  // extends from the caret it left.
  FCaretSet.NoteSelectionDrawn();
  if (FOnSelectionChange) FOnSelectionChange(this, false);
}

void TQvMemo::AcnSelectCurrentLine() {
  if (!CommandAllowed(cgHex)) return;
  if (MultiCursorActive()) {
    MultiEditSelectLine();
    return;
  }
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines->GetCount();
  if (count == 0) return;
  const int y = std::clamp(FCaretSet.CurY, 0, count - 1);
  if (y + 1 < count)
    SelectSpan(0, y, 0, y + 1, false);
  else
    SelectSpan(0, y, WLineLength(y), y, false);
  DrawAnnotationLine(-1);
}

void TQvMemo::AcnSelectCurrentWord() {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  const int y = FCaretSet.CurY;
  if (y < 0 || y >= lines->GetCount()) return;
  const std::wstring row = lines->Get(y);
  const int len = static_cast<int>(row.size());
  const int x = FCaretSet.CurX;
  if (x > len) return;
  int l = x, r = x;
  while (l > 0 && !IsSelectDelimiter(row[static_cast<size_t>(l - 1)])) --l;
  while (r < len && !IsSelectDelimiter(row[static_cast<size_t>(r)])) ++r;
  SelectSpan(l, y, r, y, false);
}

void TQvMemo::acnSelectParagraph() {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines->GetCount();
  const int y = FCaretSet.CurY;
  if (y < 0 || y >= count || IsBlankRow(lines->Get(y))) return;
  int first = y, last = y;
  while (first > 0 && !IsBlankRow(lines->Get(first - 1))) --first;
  while (last + 1 < count && !IsBlankRow(lines->Get(last + 1))) ++last;
  SelectSpan(0, first, WLineLength(last), last, true);
  RecordMacroStep(cmdSelectParagraph);
}

// ---- Brace pairs ----------------------------------------------------------------------------------

void TQvMemo::AcnSelectBraceEnclosed(bool bIncludeBraces) {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines->GetCount();
  if (FCaretSet.CurY < 0 || FCaretSet.CurY >= count) return;
  // The nearest opening character on the left of the caret, paired with the first closing
  // character at or after the caret, without counting nesting.
  static const std::wstring kOpen = L"\"([{";
  int oy = -1, ox = -1;
  for (int y = FCaretSet.CurY; y >= 0 && oy < 0; --y) {
    const std::wstring row = lines->Get(y);
    int i = y == FCaretSet.CurY ? std::min(FCaretSet.CurX, static_cast<int>(row.size())) - 1
                                : static_cast<int>(row.size()) - 1;
    for (; i >= 0; --i)
      if (kOpen.find(row[static_cast<size_t>(i)]) != std::wstring::npos) {
        oy = y;
        ox = i;
        break;
      }
  }
  if (oy < 0) return;
  const wchar_t open = lines->Get(oy)[static_cast<size_t>(ox)];
  int cy = -1, cx = -1;
  for (int y = FCaretSet.CurY; y < count && cy < 0; ++y) {
    const std::wstring row = lines->Get(y);
    for (int i = y == FCaretSet.CurY ? std::max(FCaretSet.CurX, 0) : 0; i < static_cast<int>(row.size()); ++i) {
      const wchar_t c = row[static_cast<size_t>(i)];
      if (c == L')' || c == L']' || c == L'}' || (c == L'"' && open == L'"')) {
        cy = y;
        cx = i;
        break;
      }
    }
  }
  if (cy < 0) return;
  if (bIncludeBraces)
    SelectSpan(ox, oy, cx + 1, cy, true);
  else
    SelectSpan(ox + 1, oy, cx, cy, true);
}

// ---- Tags -----------------------------------------------------------------------------------------

namespace {

struct TTagAt {
  int Y = -1, X = -1, EndY = -1, EndX = -1;  // "<" and one past ">"
  std::wstring Name;
  bool Closing = false, SelfClosing = false;
};

}  // namespace

// The tags of the document in order, as a flat list (a tag does not span rows here).
static std::vector<TTagAt> ScanTags(TQvMemoStrings& lines) {
  std::vector<TTagAt> tags;
  for (int y = 0; y < lines.GetCount(); ++y) {
    const std::wstring row = lines.Get(y);
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i] != L'<') continue;
      size_t j = i + 1;
      TTagAt t;
      if (j < row.size() && row[j] == L'/') {
        t.Closing = true;
        ++j;
      }
      const size_t nameStart = j;
      while (j < row.size() && (iswalnum(row[j]) || row[j] == L'-' || row[j] == L'_' || row[j] == L':' || row[j] == L'.'))
        ++j;
      if (j == nameStart) continue;
      const size_t close = row.find(L'>', j);
      if (close == std::wstring::npos) continue;
      t.Name = row.substr(nameStart, j - nameStart);
      t.SelfClosing = close > 0 && row[close - 1] == L'/';
      t.Y = y;
      t.X = static_cast<int>(i);
      t.EndY = y;
      t.EndX = static_cast<int>(close) + 1;
      tags.push_back(t);
      i = close;
    }
  }
  return tags;
}

namespace {
bool PosLess(int y1, int x1, int y2, int x2) { return y1 < y2 || (y1 == y2 && x1 < x2); }
}  // namespace

void TQvMemo::AcnSelectTag(bool bIncludeTags) {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  const std::vector<TTagAt> tags = ScanTags(*lines);
  const int cy = FCaretSet.CurY, cx = FCaretSet.CurX;
  // The innermost pair whose start tag begins before the caret and whose end tag ends after it.
  int bestOpen = -1, bestClose = -1;
  for (int i = 0; i < static_cast<int>(tags.size()); ++i) {
    const TTagAt& t = tags[static_cast<size_t>(i)];
    if (t.Closing || t.SelfClosing) continue;
    if (!PosLess(t.Y, t.X, cy, cx + 1)) break;
    int depth = 0, match = -1;
    for (int k = i + 1; k < static_cast<int>(tags.size()); ++k) {
      const TTagAt& u = tags[static_cast<size_t>(k)];
      if (u.SelfClosing || _wcsicmp(u.Name.c_str(), t.Name.c_str()) != 0) continue;
      if (!u.Closing) {
        ++depth;
      } else if (depth-- == 0) {
        match = k;
        break;
      }
    }
    if (match < 0) continue;
    const TTagAt& e = tags[static_cast<size_t>(match)];
    if (PosLess(e.EndY, e.EndX, cy, cx)) continue;
    bestOpen = i;
    bestClose = match;
  }
  if (bestOpen < 0) return;
  const TTagAt& o = tags[static_cast<size_t>(bestOpen)];
  const TTagAt& c = tags[static_cast<size_t>(bestClose)];
  int sy, sx, ey, ex;
  if (bIncludeTags) {
    sy = o.Y, sx = o.X, ey = c.EndY, ex = c.EndX;
  } else {
    sy = o.EndY, sx = o.EndX, ey = c.Y, ex = c.X;
    // Blanks at both ends of the content stay outside, row by row.
    for (;;) {
      const std::wstring row = lines->Get(sy);
      while (sx < static_cast<int>(row.size()) && PosLess(sy, sx, ey, ex) && IsBlankChar(row[static_cast<size_t>(sx)])) ++sx;
      if (sx < static_cast<int>(row.size()) || sy >= ey) break;
      ++sy;
      sx = 0;
    }
    for (;;) {
      const std::wstring row = lines->Get(ey);
      while (ex > 0 && PosLess(sy, sx, ey, ex) && IsBlankChar(row[static_cast<size_t>(ex - 1)])) --ex;
      if (ex > 0 || ey <= sy) break;
      --ey;
      ex = WLineLength(ey);
    }
  }
  if (!PosLess(sy, sx, ey, ex)) return;
  SelectSpan(sx, sy, ex, ey, true);
}

// ---- Multi-selection of a word's occurrences ----------------------------------------------------------

void TQvMemo::acnMultiSelectionAddWord() {
  if (!GetInternalLines()) return;
  std::wstring word = FHighlightSelectionWord;
  if (HasSelection()) {
    word = FHighlightSelectionWord = GetSelText();
    AddSelectionAsMultiSelection(false);
  }
  if (word.empty()) return;
  if (FindOccurrence(word, true)) AddSelectionAsMultiSelection(true);
}

void TQvMemo::acnMultiSelectionSkipWord() {
  if (!GetInternalLines()) return;
  if (HasSelection()) {
    FHighlightSelectionWord = GetSelText();
  } else if (!FCaretSet.MultiCursors.empty()) {
    FCaretSet.RemoveLastCursor();
  }
  if (FHighlightSelectionWord.empty()) return;
  if (FindOccurrence(FHighlightSelectionWord, true) && !FCaretSet.MultiCursors.empty())
    AddSelectionAsMultiSelection(true);
}

void TQvMemo::acnMultiSelectionUndoAddWord() {
  const std::vector<TMultiCursorPos>& list = FCaretSet.Cursors();
  if (list.empty()) return;
  auto caretInside = [&](const TMultiCursorPos& c) {
    return c.aSelStartY == FCaretSet.CurY && c.aSelStartX <= FCaretSet.CurX && FCaretSet.CurX <= c.aSelEndX;
  };
  if (caretInside(list.back())) {
    FCaretSet.RemoveLastCursor();
    if (list.empty())
      ExitMultiEditMode();
    else if (FOnSelectionChange)
      FOnSelectionChange(this, false);
  }
  ClearSelection(false);
  if (!FHighlightSelectionWord.empty()) {
    FindOccurrence(FHighlightSelectionWord, false);
    FindOccurrence(FHighlightSelectionWord, false);
  }
  if (!list.empty() && !caretInside(list.back())) {
    AddSelectionAsMultiSelection(true);
  } else if (list.empty() || list.size() == 1) {
    ExitMultiEditMode();
  }
}
