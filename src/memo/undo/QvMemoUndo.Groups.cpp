// Undo and redo of the group brackets, of a code-page change and of the switch to and from hex
// editing. The brackets do nothing themselves: the undo list walks the operations between them
// and asks the multi-cursor brackets to give the editor its cursors back.
#include "memo/undo/QvMemoUndoGroups.h"

#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoEditor.h"

namespace {


// Only the code page and byte-order mark changed: they are set, and the document stays modified
// until it is saved (no step of the history is the saved text any more).
void SetEncodingOnly(TUndoEditor& m, int cp, bool bom) {
  if (TQvMemoStrings* lines = m.UndoLines()) lines->SetCodePage(static_cast<uint32_t>(cp));
  m.SetUseBOM(bom);
  m.SetDocumentModified();
  m.LoseSavedState();
}

}  // namespace

// ---- Multi-cursor brackets ----------------------------------------------------------------------

void TMultiEditBracketUndo::SetCursorList(const std::vector<TMultiCursorPos>& ls) {
  FCursorList = ls;
  TUndoHost* memo = GetMemo();
  if (!memo) return;
  for (TMultiCursorPos& c : FCursorList) {
    memo->GetUnwrappedPos(c.aCurX, c.aCurY);
    memo->GetUnwrappedPos(c.aSelStartX, c.aSelStartY);
    memo->GetUnwrappedPos(c.aSelEndX, c.aSelEndY);
  }
}

void TMultiEditBracketUndo::RestoreCursorList() {
  TUndoEditor* m = EditorOf(*this);
  if (!m) return;
  std::vector<TMultiCursorPos> cursors = FCursorList;
  for (TMultiCursorPos& c : cursors) {
    m->GetWrappedPos(c.aCurX, c.aCurY);
    m->GetWrappedPos(c.aSelStartX, c.aSelStartY);
    m->GetWrappedPos(c.aSelEndX, c.aSelEndY);
  }
  m->MultiCursors() = cursors;
  if (!cursors.empty()) {
    const TMultiCursorPos& last = cursors.back();
    m->SelectRangeSilent(last.aSelStartX, last.aSelStartY, last.aSelEndX, last.aSelEndY);
    m->SetCurY(last.aCurY);
    m->SetCurX(last.aCurX);
  }
  m->MultiCursorsRestored();
}

// ---- Code page ----------------------------------------------------------------------------------

void TConvertCodepageUndo::PerformUndo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m) return;
  if (!wList) {
    SetEncodingOnly(*m, cpFrom, bomFrom);
    return;
  }
  if (wList->empty()) return;
  TQvMemoStrings* lines = m->UndoLines();
  if (!lines) return;
  {
    TUndoChangeDirection flag(*m, true);
    for (int i = static_cast<int>(wList->size()) - 1; i >= 0; --i) {
      const std::wstring& text = (*wList)[static_cast<size_t>(i)];
      // A document may have fewer rows now than the copy holds; the missing ones come back.
      while (lines->GetCount() <= i) lines->Add(std::wstring());
      lines->SetAt(i, text);
      // Row 0 keeps its history: the conversion is not an edit of the first row's text.
      if (i > 0) m->ChangeLineHistory(i);
    }
  }
  lines->SetCodePage(static_cast<uint32_t>(cpFrom));
  m->SetAsciiRows(asciiFrom);
  m->LinesChanged(true, false, true);
}

void TConvertCodepageUndo::PerformRedo() {
  TUndoEditor* m = EditorOf(*this);
  if (!m) return;
  {
    TUndoChangeDirection flag(*m, false);
    if (wList) {
      m->ConvertCodePage(static_cast<uint32_t>(cpTo));
    } else {
      SetEncodingOnly(*m, cpTo, bomTo);
    }
  }
  m->SetAsciiRows(asciiTo);
  m->LinesChanged(true, false, true);
}

// ---- Hex editing --------------------------------------------------------------------------------

namespace {

// Played back, hex editing begins again; played forward, it ends again.
void SwitchHexEdit(const TUndo& op, TUndoDirection Direction) {
  TUndoEditor* m = EditorOf(op);
  if (!m) return;
  const bool back = Direction == TUndoDirection::Back;
  TUndoChangeDirection flag(*m, back);
  if (back)
    m->BeginHexEdit();
  else
    m->EndHexEdit();
}

}  // namespace

void TEnterHexEditUndo::PerformUndo() { SwitchHexEdit(*this, TUndoDirection::Back); }

void TEnterHexEditUndo::PerformRedo() { SwitchHexEdit(*this, TUndoDirection::Forward); }
