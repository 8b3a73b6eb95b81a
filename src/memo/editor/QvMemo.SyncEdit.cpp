// Synchronised editing: every occurrence of a word inside a block changes together.
//
// Switching the mode on takes the selected block (its text and bounds) and clears the
// selection. From then on the word at the caret, or a selected part of one row, is the edited
// word; its occurrences inside the block are collected per row (whole words only, unless the
// word came from a selection). Typing, deleting and pasting change the word and write it over
// every occurrence; the rows are rewritten without undo steps. Ending the mode records one
// replace step of the whole block, so a single undo gives back the block as it was.
//
// An occurrence never holds a line break, so text pasted into it stops at its first break.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/QvUniUtils.h"
#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoRoutines.h"
#include "memo/syntax/QvMemoStyles.h"
#include "memo/undo/QvMemoUndoEditing.h"

namespace {

int Len(const std::wstring& s) { return static_cast<int>(s.size()); }

}  // namespace

// ---- Switching the mode ------------------------------------------------------------------------

void TQvCustomMemo::SetSyncEdit(bool Value) {
  // Only a real change moves the smart-highlight state: the click handlers switch the mode off
  // on every click outside a block, also when it is off already.
  if (Value == FSyncEdit) return;
  FSyncEdit = Value;
  if (Value) {
    FOldHighlightSelectedWords = FSmartHighlightOptions.Enabled;
    FSmartHighlightOptions.Enabled = false;
  } else {
    FSmartHighlightOptions.Enabled = FOldHighlightSelectedWords;
  }
}

void TQvCustomMemo::SetSmartHighlight(bool Value) {
  FSmartHighlightOptions.Enabled = Value;
  FOldHighlightSelectedWords = Value;
}

void TQvCustomMemo::RecordSyncStep() {
  if (!FSyncModified || !FUndoList) return;
  TSyncData& d = FSyncData;
  // The step replaces the edited block by the old text; the old block's own end is its stored
  // selection, so that a redo takes out exactly the text the undo put back.
  auto undo = std::make_unique<TReplaceUndo>();
  undo->SetUndoData(this, d.xStart, d.yStart, d.xEnd, d.yEnd, L"#", false);
  undo->SetUnicodeText(FSyncBlock);
  undo->SetZipText(FSyncBlock);
  undo->SetSelection(this, d.xStart, d.yStart, FSyncBlockEndX, d.yEnd);
  FUndoList->Add(std::move(undo));
  // Saved during the mode and not changed since: the text on disk is the text now.
  if (FSyncSavedPending) FUndoList->MarkSaved();
  FSyncModified = false;
  FSyncSavedPending = false;
}

void TQvCustomMemo::DrawSyncBlock() {
  if (FClosing || !FLines) return;
  TSyncData& d = FSyncData;
  if (!FSyncEdit && FSyncBlock.empty() && !FSyncModified) {
    d = TSyncData();
    return;
  }
  if (FSyncEdit) {
    // Taking a new block while edits of the old one are pending records them first: the rows
    // were written without undo steps, and the new block's text already holds the edits.
    RecordSyncStep();
    int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
    OrderSelection(sx, sy, ex, ey, false);
    FSyncBlock = GetSelText();
    ClearSelection(true);
    d = TSyncData();
    d.xStart = sx;
    d.yStart = sy;
    d.xEnd = ex;
    d.yEnd = ey;
    FSyncBlockEndX = ex;
  } else {
    RecordSyncStep();
    FCaretSet.SetSelection(0, 0, 0, 0);
    d = TSyncData();
    FSyncModified = false;
    FSyncSavedPending = false;
    FSyncBlock.clear();
    FSyncBlockEndX = 0;
  }
  Invalidate();
}

void TQvCustomMemo::EndSyncEdit() {
  SetSyncEdit(false);
  DrawSyncBlock();
}

bool TQvCustomMemo::InSyncRows(int Row) const { return Row >= FSyncData.yStart && Row <= FSyncData.yEnd; }

// ---- The word and its occurrences --------------------------------------------------------------

bool TQvCustomMemo::FindSyncWords() {
  if (!FLines || FLines->GetCount() == 0) return false;
  TSyncData& d = FSyncData;
  const int curY = FCaretSet.CurY, c = FCaretSet.CurX;
  std::wstring word;
  if (HasSelection() && FCaretSet.SelStartY == FCaretSet.SelEndY) {
    word = GetSelText();
    d.WordStartCurY = curY;
    d.WordStartCurX = std::min(FCaretSet.SelStartX, FCaretSet.SelEndX) + 1;
    d.SelAtCaret = true;
  } else if (!d.WordAtCaret.empty() && curY == d.WordStartCurY && d.WordStartCurX <= c + 1 &&
             c < d.WordStartCurX + Len(d.WordAtCaret)) {
    word = d.WordAtCaret;  // still inside the current occurrence
  } else {
    int pos = 0;
    word = WordAtCursorPos(pos, false);
    d.WordStartCurY = curY;
    d.WordStartCurX = pos;
    d.SelAtCaret = false;
  }

  // A word outside the block's rows, or crossing its start or end, is not edited.
  if (!InSyncRows(curY) || (curY == d.yStart && d.WordStartCurX < d.xStart + 1) ||
      (curY == d.yEnd && d.WordStartCurX + Len(word) > d.xEnd + 1)) {
    d.WordAtCaret.clear();
    d.aPos.clear();
    return true;
  }
  if (word == d.WordAtCaret) return false;

  d.aPos.clear();
  d.WordAtCaret = word;
  if (word.empty()) return true;
  const TQvCustomMemoStyles* styles = GetSyntaxStyles();
  const bool caseSensitive = !styles || styles->GetKeywordCase();
  const int n = Len(word);
  const int last = std::min(d.yEnd, FLines->GetCount() - 1);
  for (int r = std::max(d.yStart, 0); r <= last; ++r) {
    const std::wstring row = FLines->Get(r);
    const int from = r == d.yStart ? std::clamp(d.xStart, 0, Len(row)) : 0;
    const int to = r == d.yEnd ? std::clamp(d.xEnd, from, Len(row)) : Len(row);
    const std::wstring text = row.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    TSyncRow found;
    found.line = r;
    int nextFree = 1;  // occurrences never overlap: a write over one would cut into the next
    for (int p = caseSensitive ? TQvUniUtils::WPosEx(word, text, 1) : TQvUniUtils::WNCPosEx(word, text, 1); p > 0;
         p = caseSensitive ? TQvUniUtils::WPosEx(word, text, p + 1) : TQvUniUtils::WNCPosEx(word, text, p + 1)) {
      if (p < nextFree) continue;
      if (!d.SelAtCaret) {
        const bool startsWord = p == 1 || IsSyncDelimiter(text[static_cast<size_t>(p - 2)]);
        const bool endsWord = p + n - 1 == Len(text) || IsSyncDelimiter(text[static_cast<size_t>(p + n - 1)]);
        if (!startsWord || !endsWord) continue;
      }
      found.AddLinePos(p + from);
      nextFree = p + n;
    }
    if (found.LinePosCount > 0) d.aPos.push_back(std::move(found));
  }
  return true;
}

void TQvCustomMemo::ReflectSyncWord() {
  TSyncData& d = FSyncData;
  const std::wstring& now = d.WordAtCaret;
  const int oldLen = Len(d.oldWordAtCaret);
  const int delta = Len(now) - oldLen;
  {
    TMemoHaltWorker halt(*this);
    TMemoLinesDetached detached(*this);
    for (TSyncRow& sr : d.aPos) {
      if (sr.line < 0 || sr.line >= FLines->GetCount()) continue;
      std::wstring s = FLines->Get(sr.line);
      for (int i = 0; i < sr.LinePosCount; ++i) {
        const int p = sr.LinePositions[static_cast<size_t>(i)];
        const int q = p + i * delta;
        const size_t at = static_cast<size_t>(std::clamp(q - 1, 0, Len(s)));
        s.replace(at, static_cast<size_t>(oldLen), now);
        sr.LinePositions[static_cast<size_t>(i)] = q;
        if (sr.line == d.WordStartCurY && p == d.WordStartCurX) d.WordStartCurX = q;
      }
      FLines->Put(sr.line, s);
      ChangeLineHistory(sr.line);
      if (sr.line == d.yEnd) d.xEnd += sr.LinePosCount * delta;
    }
  }
  ClearSelection(true);
  Invalidate();
}

// ---- Editing the word --------------------------------------------------------------------------

int TQvCustomMemo::SyncOccurrenceAt(int Col, int& Start) const {
  Start = 0;
  int index = -1;
  for (const TSyncRow& sr : FSyncData.aPos) {
    if (sr.line != FCaretSet.CurY) continue;
    for (int i = 0; i < sr.LinePosCount; ++i) {
      const int p = sr.LinePositions[static_cast<size_t>(i)];
      if (p - 1 > Col) break;
      index = i;
      Start = p;
    }
    break;
  }
  return index;
}

bool TQvCustomMemo::SyncCaretInWord(int& Index, int& Start) {
  if (!FLines || FLines->GetCount() == 0) return false;
  if (FCaretSet.CurY >= FLines->GetCount()) SetCurY(FLines->GetCount() - 1);
  const auto inside = [&] {
    Index = SyncOccurrenceAt(FCaretSet.CurX, Start);
    return Index >= 0 && FCaretSet.CurX <= Start - 1 + Len(FSyncData.WordAtCaret);
  };
  if (inside()) return true;
  // The caret got here without a move that collects (Home, End, a set caret): collect now.
  FindSyncWords();
  return inside();
}

void TQvCustomMemo::SyncInsertChar(wchar_t ch) { SyncInsertString(std::wstring(1, ch)); }

void TQvCustomMemo::SyncInsertString(const std::wstring& Value) {
  if (FReadOnly || !FSyncEdit || !FLines) return;
  if (HasSelection()) SyncDeleteSelection();
  const std::wstring text = Value.substr(0, Value.find_first_of(L"\r\n"));
  int k = 0, b = 0;
  if (text.empty() || !SyncCaretInWord(k, b)) return;
  const int c = FCaretSet.CurX;
  TSyncData& d = FSyncData;
  d.oldWordAtCaret = d.WordAtCaret;
  d.WordAtCaret.insert(static_cast<size_t>(c - b + 1), text);
  ReflectSyncWord();
  // Every occurrence up to the caret's own grew by the text.
  SetCurX(c + (k + 1) * Len(text));
  ClearSelection(false);  // a Shift+move starts from the caret's new place
  FSyncModified = true;
  FSyncSavedPending = false;
}

void TQvCustomMemo::SyncDeleteChar() {
  if (FReadOnly || !FSyncEdit || !FLines || FSyncData.WordAtCaret.empty()) return;
  int k = 0, b = 0;
  if (!SyncCaretInWord(k, b)) return;
  const int c = FCaretSet.CurX;
  TSyncData& d = FSyncData;
  const int at = c - b + 1;
  if (at >= Len(d.WordAtCaret)) return;  // the caret ends the word: nothing of it to its right
  d.oldWordAtCaret = d.WordAtCaret;
  d.WordAtCaret.erase(static_cast<size_t>(at), 1);
  ReflectSyncWord();
  SetCurX(c - k);
  ClearSelection(false);  // a Shift+move starts from the caret's new place
  FSyncModified = true;
  FSyncSavedPending = false;
}

void TQvCustomMemo::SyncDeleteSelection() {
  if (FReadOnly || !FSyncEdit || !FLines || FSyncData.WordAtCaret.empty()) return;
  if (!HasSelection() || FCaretSet.SelStartY != FCaretSet.SelEndY || FCaretSet.SelStartY != FCaretSet.CurY)
    return;
  const int m = std::min(FCaretSet.SelStartX, FCaretSet.SelEndX);
  const int w = std::abs(FCaretSet.SelEndX - FCaretSet.SelStartX);
  // The occurrence is the one the selection starts in, also when the caret stands at the
  // selection's far end where a next occurrence may begin.
  int b = 0;
  const int k = SyncOccurrenceAt(m, b);
  TSyncData& d = FSyncData;
  const int at = m - b + 1;
  if (k < 0 || at < 0 || at + w > Len(d.WordAtCaret)) return;
  d.oldWordAtCaret = d.WordAtCaret;
  d.WordAtCaret.erase(static_cast<size_t>(at), static_cast<size_t>(w));
  ReflectSyncWord();
  SetCurX(m - w * k);
  ClearSelection(false);  // a Shift+move starts from the caret's new place
  FSyncModified = true;
  FSyncSavedPending = false;
}

// ---- Painting ----------------------------------------------------------------------------------

void TQvCustomMemo::DrawSyncEditFrames(TCanvas& Canvas, int Line, int Left, int Top) {
  if (FClosing || FSyncData.aPos.empty()) return;
  const auto it = std::find_if(FSyncData.aPos.begin(), FSyncData.aPos.end(),
                               [Line](const TSyncRow& sr) { return sr.line == Line; });
  if (it == FSyncData.aPos.end()) return;
  const TColor savedBrush = Canvas.Brush().GetColor();
  Canvas.Brush().SetColor(FSyncEditColor);
  const int n = Len(FSyncData.WordAtCaret);
  for (int i = 0; i < it->LinePosCount; ++i) {
    const int p = it->LinePositions[static_cast<size_t>(i)];
    const RECT r{Left + TextLength(Line, p - 1, false, false), Top, Left + TextLength(Line, p + n - 1, false, false),
                 Top + FViewport.GetCell().H};
    Canvas.FrameRect(r);
  }
  Canvas.Brush().SetColor(savedBrush);
}
