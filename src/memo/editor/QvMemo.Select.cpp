// The commands that extend or make a selection: by character, word, row, page and document; as
// a column block; the current word, row, paragraph, brace pair and tag; and the multi-selection
// of a word's occurrences. Extending moves the caret and keeps the anchor.
#include <algorithm>

#include "memo/editor/MemoTagMatch.h"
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

// ---- Brace pairs and tags -------------------------------------------------------------------------

namespace {

bool PosLess(int y1, int x1, int y2, int x2) { return y1 < y2 || (y1 == y2 && x1 < x2); }

// A document without a tokenizer's states: nothing is comment or string.
class TPlainTagSource final : public ITagSource {
 public:
  explicit TPlainTagSource(TQvMemoStrings& Lines) : FLines(Lines) {}
  int RowCount() const override { return FLines.GetCount(); }
  std::wstring Row(int row) const override { return FLines.Get(row); }
  std::vector<TLineStyle> RowStates(int) const override { return {}; }

 private:
  TQvMemoStrings& FLines;
};

// The tag pair whose start or end tag has its "<" at column x of row y: through the editor's
// tag matcher in an HTML or XML document with a syntax, else over the bare text.
bool TagPairAt(TQvMemo& M, int x, int y, TTagPosData& Out) {
  if (M.GetSyntaxStyles() && (M.GetIsHtml() || M.GetXML())) {
    M.SetTagPosData(TTagPosData());
    M.CheckMatchingTags(x, y, true);
    Out = M.GetTagPosData();
  } else {
    TPlainTagSource source(*M.GetInternalLines());
    TTagQuery q;
    q.X = x;
    q.Y = y;
    q.Html = true;
    const TTagFound f = FindTagPair(source, q);
    if (!f.Found) return false;
    const TTagPair& p = f.Pair;
    Out.StartY = p.StartY, Out.StartX = p.StartX, Out.StartLen = p.StartLen;
    Out.StartEndY = p.StartEndY, Out.StartEndX = p.StartEndX, Out.StartEndLen = p.StartEndLen;
    Out.EndY = p.EndY, Out.EndX = p.EndX, Out.EndLen = p.EndLen;
  }
  return Out.StartY >= 0 && Out.StartEndY >= 0 && Out.EndY >= 0;
}

// The first tag pair, looking left from the caret at each "<", that encloses the caret (after
// the start tag's "<" and before the end tag's ">" ends); WithEnd: only a pair with an end tag
// of its own.
bool EnclosingTagPair(TQvMemo& M, bool WithEnd, TTagPosData& Out) {
  TQvMemoStrings& lines = *M.GetInternalLines();
  const int cx = M.GetCurX(), cy = M.GetCurY();
  if (cy < 0 || cy >= lines.GetCount()) return false;
  for (int y = cy; y >= 0; --y) {
    const std::wstring row = lines.Get(y);
    for (int i = y == cy ? std::min(cx - 1, static_cast<int>(row.size()) - 1) : static_cast<int>(row.size()) - 1; i >= 0; --i) {
      if (row[static_cast<size_t>(i)] != L'<') continue;
      TTagPosData t;
      if (!TagPairAt(M, i, y, t)) continue;
      const bool ownEnd = t.EndY == t.StartEndY && t.EndX == t.StartEndX;
      if (WithEnd && ownEnd) continue;
      const int endY = t.EndY, endX = t.EndX - 1 + t.EndLen;
      if (PosLess(t.StartY, t.StartX - 1, cy, cx) && PosLess(cy, cx, endY, endX)) {
        Out = t;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void TQvMemo::AcnSelectBraceEnclosed(bool bIncludeBraces) {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  const int count = lines->GetCount();
  if (FCaretSet.CurY < 0 || FCaretSet.CurY >= count) return;
  // The start or end tag the caret stands in, with or without its "<" and ">"; false when the
  // caret is in no tag of an enclosing pair.
  auto selectTagUnderCaret = [this](bool bIncludeBraces) {
    TTagPosData t;
    const bool found = EnclosingTagPair(*this, false, t);
    SetTagPosData(TTagPosData());
    if (!found) return false;
    const int cx = FCaretSet.CurX, cy = FCaretSet.CurY;
    int sy, sx, ey, ex;
    const int startEnd = t.StartEndX - 1 + t.StartEndLen;
    if (!PosLess(t.StartEndY, startEnd, cy, cx)) {
      sy = t.StartY, sx = t.StartX - 1, ey = t.StartEndY, ex = startEnd;
    } else if (cy == t.EndY && cx >= t.EndX - 1 && cx <= t.EndX - 1 + t.EndLen) {
      sy = ey = t.EndY, sx = t.EndX - 1, ex = t.EndX - 1 + t.EndLen;
    } else {
      return false;
    }
    if (!bIncludeBraces) {
      ++sx;  // past the "<"
      ex -= GetInternalLines()->Get(ey).compare(static_cast<size_t>(std::max(ex - 2, 0)), 2, L"/>") == 0 ? 2 : 1;
    }
    if (!PosLess(sy, sx, ey, ex)) return false;
    SelectSpan(sx, sy, ex, ey, true);
    return true;
  };
  // In a page or an XML document, outside a script's brackets, the braces are the tags.
  if (GetSyntaxStyles() && (FHtml || FXML)) {
    TLineStyle st;
    GetSyntaxStateAt(FCaretSet.CurY, FCaretSet.CurX, st);
    if (FHtml && (st.ScriptType == scHtml || st.ScriptType == scNone) && st.BracketId < 1) {
      if (!((st.inTag || FTagPosData.StartY >= 0) && selectTagUnderCaret(bIncludeBraces))) AcnSelectTag(bIncludeBraces);
      return;
    }
    if (FXML && !FHtml && st.BracketId < 1) {
      if (bIncludeBraces || !st.inTag || !selectTagUnderCaret(bIncludeBraces)) AcnSelectTag(bIncludeBraces);
      return;
    }
  }
  int oy = -1, ox = -1, cy = -1, cx = -1;
  if (GetSyntaxStyles()) {
    // Each opening character on the left, nearest first, asks the bracket matcher for its
    // partner (in the adjacent mode, whatever the editor's own mode); the first pair around the
    // caret wins.
    const bool whenInside = FHighlightBracesWhenInside, braces = FHighlightBraces;
    FHighlightBracesWhenInside = false;
    FHighlightBraces = true;
    static const std::wstring kOpen = L"\"'([{";
    for (int y = FCaretSet.CurY; y >= 0 && oy < 0; --y) {
      const std::wstring row = lines->Get(y);
      for (int i = y == FCaretSet.CurY ? std::min(FCaretSet.CurX, static_cast<int>(row.size())) - 1
                                       : static_cast<int>(row.size()) - 1;
           i >= 0 && oy < 0; --i) {
        if (kOpen.find(row[static_cast<size_t>(i)]) == std::wstring::npos) continue;
        // The caret before the character, else after it, whichever has it as the left end.
        for (int at : {i, i + 1}) {
          CheckBraces(at, y);
          if (FLeftBrace.x != i + 1 || FLeftBrace.Y != y) continue;
          if (FRightBrace.x >= 1 && !PosLess(FCaretSet.CurY, FCaretSet.CurX, y, i + 1) &&
              !PosLess(FRightBrace.Y, FRightBrace.x - 1, FCaretSet.CurY, FCaretSet.CurX)) {
            oy = y, ox = i, cy = FRightBrace.Y, cx = FRightBrace.x - 1;
          }
          break;
        }
        FLeftBrace = FRightBrace = TBracePoint();
      }
    }
    FHighlightBracesWhenInside = whenInside;
    FHighlightBraces = braces;
    FLeftBrace = FRightBrace = TBracePoint();
    FTagPosData = TTagPosData();
    if (oy < 0 || (oy == cy && ox == cx)) return;
  } else {
    // The nearest opening character on the left of the caret, paired with the first closing
    // character at or after the caret, without counting nesting.
    static const std::wstring kOpen = L"\"([{";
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
  }
  if (bIncludeBraces)
    SelectSpan(ox, oy, cx + 1, cy, true);
  else
    SelectSpan(ox + 1, oy, cx, cy, true);
}

void TQvMemo::AcnSelectTag(bool bIncludeTags) {
  if (!CommandAllowed(cgHex)) return;
  TQvMemoStrings* lines = GetInternalLines();
  TTagPosData t;
  const bool found = EnclosingTagPair(*this, true, t);
  SetTagPosData(TTagPosData());
  if (!found) return;
  int sy, sx, ey, ex;
  if (bIncludeTags) {
    sy = t.StartY, sx = t.StartX - 1, ey = t.EndY, ex = t.EndX - 1 + t.EndLen;
  } else {
    sy = t.StartEndY, sx = t.StartEndX - 1 + t.StartEndLen, ey = t.EndY, ex = t.EndX - 1;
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
