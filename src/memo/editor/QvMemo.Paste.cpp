// Smart paste (pasted rows lined up under the insert column), line duplication and the undo
// and redo entry points.
#include <algorithm>
#include <string>
#include <vector>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/editor/QvMemoMacroHolder.h"
#include "memo/store/QvMemoRoutines.h"

namespace {

void ReplaceEvery(std::wstring& s, const std::wstring& what, const std::wstring& with) {
  size_t at = 0;
  while ((at = s.find(what, at)) != std::wstring::npos) {
    s.replace(at, what.size(), with);
    at += with.size();
  }
}

}  // namespace

void TQvCustomMemo::SmartPasteText(const std::wstring& str, bool bInsertAtBOL, bool bForce, int nCurPos,
                                   bool bReplaceSelVariable) {
  if (FReadOnly || !FLines) return;
  if (FSyncEdit) {  // synchronised editing: pasted into every occurrence
    SyncInsertString(str);
    return;
  }
  if (FOverwrite && FOverwritePasteMode) {
    OverwriteWithString(str);
    return;
  }
  if (FBinaryMode || (!bForce && !FSmartPaste && !FColumnMode)) {
    InsertSelection(str, {.InsertAtBOL = bInsertAtBOL});
    return;
  }
  if (FColumnMode) {
    // One row of text fills every row of the block with smart paste; several rows go into as
    // many rows of the block. A lone LF or CR parts rows as CR LF does.
    if (SplitColumnRows(str).size() == 1)
      SetColSelText(str, {.AllColumns = FSmartPaste, .Undo = true, .Paste = true});
    else
      SetColSelText(str, {.Undo = true});
    return;
  }
  int b = FCaretSet.CurX, r = FCaretSet.CurY;
  if (HasSelection()) {
    if (FCaretSet.SelEndY < FCaretSet.SelStartY) {
      b = FCaretSet.SelEndX;
      r = FCaretSet.SelEndY;
    } else {
      b = FCaretSet.SelStartX;
      r = FCaretSet.SelStartY;
    }
  }
  // Every row after the first keeps its own indentation, shifted right by the base column.
  std::wstring text;
  size_t start = 0;
  bool first = true;
  const std::wstring indent(static_cast<size_t>(std::max(b, 0)), L' ');
  while (true) {
    const size_t br = str.find(L"\r\n", start);
    const std::wstring piece = StringToVisual(str.substr(start, br == std::wstring::npos ? std::wstring::npos : br - start));
    if (!first) text += L"\r\n" + indent;
    text += piece;
    first = false;
    if (br == std::wstring::npos) break;
    start = br + 2;
  }
  if (bReplaceSelVariable) {
    const std::wstring sel = GetSelText();
    if (text.find(L"[[sel]]") != std::wstring::npos)
      ReplaceEvery(text, L"[[sel]]", sel);
    else
      ReplaceEvery(text, L"%sel%", sel);
  }
  FLetRefresh = true;
  InsertSelection(text, {.InsertAtBOL = bInsertAtBOL});
  if (nCurPos < 0) return;
  int budget = nCurPos, row = r;
  while (row < FCaretSet.CurY) {
    const int offers = WLineLength(row) - b;
    if (budget <= offers) break;
    budget -= offers + (GetWrapped(row + 1) ? 0 : 2);
    ++row;
  }
  SetCurY(row);
  SetCurX(b + budget);
}

void TQvCustomMemo::DuplicateCurrentLine() {
  if (FReadOnly || FSyncEdit || !FLines || IsClosedNode(FCaretSet.CurY) || IsClosedRegion(FCaretSet.CurY))
    return;
  const int count = FLines->GetCount();
  if (HasSelection()) {
    int sx = FCaretSet.SelStartX, sy = FCaretSet.SelStartY, ex = FCaretSet.SelEndX, ey = FCaretSet.SelEndY;
    OrderSelection(sx, sy, ex, ey, false);
    sy = std::clamp(sy, 0, count - 1);
    ey = std::clamp(ey, 0, count - 1);
    sx = 0;
    while (sy > 0 && GetWrapped(sy)) --sy;
    while (ey + 1 < count && GetWrapped(ey + 1)) ++ey;
    if (ex > 0) ex = WLineLength(ey);
    const std::wstring text = FLines->GetText(sy, ey, 1, ex, FBinaryMode, false, false, false);
    SetSelectionSilent(ex, ey, ex, ey);
    FCaretSet.PlaceCaret(ex, ey);
    ClearSelection(false);
    int newStart = ey;
    if (ex > 0) {
      InsertText(L"\r\n" + text, false);
      newStart = ey + 1;
    } else {
      InsertText(text, false);
    }
    FCaretSet.SetAnchor(0, newStart);
    FCaretSet.PlaceCaret(ex, ey + (ey - sy) + (ex > 0 ? 1 : 0));
    ExpandSelection(false, true, false, true);
    RecordStep(cmdDuplicateLine, 0, std::wstring());
    return;
  }
  if (FCaretSet.CurY < 0 || FCaretSet.CurY >= count) return;
  if (FWordWrap || FForceWrap) {
    const int x = FCaretSet.CurX;
    int first = FCaretSet.CurY, last = FCaretSet.CurY;
    while (first > 0 && GetWrapped(first)) --first;
    while (last + 1 < count && GetWrapped(last + 1)) ++last;
    std::wstring text;
    for (int r = first; r <= last; ++r) text += FLines->Get(r);
    SetSelectionSilent(WLineLength(last), last, WLineLength(last), last);
    FCaretSet.PlaceCaret(WLineLength(last), last);
    InsertText(L"\r\n" + text, false);
    SetCurX(x);
  } else {
    InsertLine(FCaretSet.CurY + 1, FLines->Get(FCaretSet.CurY));
  }
  RecordStep(cmdDuplicateLine, 0, std::wstring());
}

void TQvCustomMemo::Undo() {
  // Leaving the extra cursors or the synchronised block, and the caret's place after the step,
  // belong to the undo: no row loses its blanks on the way.
  TMemoKeepTrailing keep(*this);
  // Synchronised edits are no steps of the list until the mode ends: end it first, so that
  // they are recorded and the undo takes them back instead of a step under them.
  if (FSyncEdit) EndSyncEdit();
  // The extra cursors belong to the text they were placed in: a step undone under them would
  // leave them anywhere. A multi-cursor group brings its own cursors back.
  if (FMultiEditMode) ExitMultiEditMode();
  if (FUndoList) FUndoList->Undo();
  KeepCaretInRows();
  // The cursors a group brings back stay inside the text the undo gives back.
  if (!FCaretSet.MultiCursors.empty()) KeepCursorsInTheText();
}

// Selection ends and extra cursors past the ends of their rows end at them (the caret is the
// caller's: it may need to move through the caret setters).
void TQvCustomMemo::ClampPlacesToRowEnds() {
  FCaretSet.ClampMarksToRowEnds(CaretText());
}

// A step made without word wrap (a column block, text typed past a row's end, cursors there)
// brings back places past the rows' ends; where the caret cannot stand there now, they end at
// the rows' ends. A multi-cursor group brings its cursors back as they stood, so they are
// clamped too.
void TQvCustomMemo::KeepCaretInRows() {
  if (!FLines || FLines->GetCount() == 0) return;
  if (!FWordWrap && !FForceWrap && !(FNotepadCursor && !FColumnMode)) return;
  ClampPlacesToRowEnds();
  const int x = FCaretSet.CurX;
  FCaretSet.ClampCaretColumn(CaretText());
  if (FCaretSet.CurX != x) {
    const int cx = FCaretSet.CurX;
    FCaretSet.SetCaretColumn(x);
    SetTextCursor(cx, FCaretSet.CurY, false);
  }
}

void TQvCustomMemo::Redo() {
  TMemoKeepTrailing keep(*this);
  if (FSyncEdit) EndSyncEdit();
  // As for undo, except before a multi-cursor group, which brings its own cursors back.
  if (FMultiEditMode && FUndoList) {
    const int pos = FUndoList->GetPos();
    if (pos <= 0 || pos > FUndoList->GetCount() || FUndoList->Get(pos - 1)->GetKind() != ukMultiEditStart)
      ExitMultiEditMode();
  }
  if (FUndoList) FUndoList->Redo();
  KeepCaretInRows();
  // A group redone after multi-cursor editing had ended brings back its text, not the mode:
  // its cursors would stay behind unseen and be moved by the arrows.
  if (!FMultiEditMode) FCaretSet.ClearCursors();
}
