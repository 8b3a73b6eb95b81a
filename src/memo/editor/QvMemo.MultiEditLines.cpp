// The multi-edit forms of the line commands: moving lines, the quick sorts and numbering, run
// once per cursor of multi-edit mode inside one group of undo steps, so that one undo takes back
// what every cursor did.
#include <algorithm>
#include <functional>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/undo/QvMemoUndoGroups.h"

namespace {

void AddBracket(TQvMemo& m, bool bStart) {
  std::unique_ptr<TMultiEditBracketUndo> op;
  if (bStart)
    op = std::make_unique<TMultiEditStartUndo>();
  else
    op = std::make_unique<TMultiEditEndUndo>();
  op->SetUndoData(&m, m.GetCurX(), m.GetCurY(), m.GetCurX(), m.GetCurY(), std::wstring(), false);
  op->SetCursorList(m.GetMultiCursorList());
  m.GetInternalUndoList()->Add(std::move(op));
}

// Runs Step(index) with each cursor in turn loaded into the editor's caret and selection (from
// the last cursor to the first with bBackwards, so that a step's moved rows lie below the cursors
// still to come), storing the caret and selection back into the cursor after it. The group is
// closed also when a step fails: the steps done so far are undone together.
void ForEachCursor(TQvMemo& m, bool bBackwards, const std::function<void(size_t)>& Step) {
  std::vector<TMultiCursorPos>& cursors = m.GetMultiCursorList();
  if (cursors.empty() || !m.GetInternalLines() || !m.GetInternalUndoList()) return;
  AddBracket(m, true);
  try {
    TMemoLinesDetached detached(m);
    const size_t n = cursors.size();
    for (size_t k = 0; k < n && k < cursors.size(); ++k) {
      const size_t i = bBackwards ? n - 1 - k : k;
      if (i >= cursors.size()) continue;
      const TMultiCursorPos c = cursors[i];
      const int last = std::max(m.GetInternalLines()->GetCount() - 1, 0);
      const int y = std::clamp(c.aCurY, 0, last);
      m.SetCaretFields(std::clamp(c.aCurX, 0, m.GetInternalLines()->GetLineLength(y)), y);
      m.SetSelectionSilent(c.aSelStartX, std::clamp(c.aSelStartY, 0, last), c.aSelEndX,
                           std::clamp(c.aSelEndY, 0, last));
      {
        // The single-cursor operation runs with the mode off, so that it does not end the mode
        // and drop the cursors still to come.
        struct TModeOff {
          TQvMemo& M;
          explicit TModeOff(TQvMemo& m) : M(m) { M.SetMultiEditMode(false); }
          ~TModeOff() { M.SetMultiEditMode(true); }
        } off(m);
        Step(i);
      }
      TMultiCursorPos& back = cursors[i];
      m.GetSelection(back.aSelStartX, back.aSelStartY, back.aSelEndX, back.aSelEndY);
      back.aCurX = m.GetCurX();
      back.aCurY = m.GetCurY();
    }
  } catch (...) {
    try {
      AddBracket(m, false);
    } catch (...) {
      // The step's failure is the one to report.
    }
    m.Invalidate();
    throw;
  }
  AddBracket(m, false);
  m.Invalidate();
}

}  // namespace

void TQvMemo::MultiEditMoveLinesUp() {
  ForEachCursor(*this, false, [this](size_t) { MoveLinesUp(); });
}

void TQvMemo::MultiEditMoveLinesDown() {
  ForEachCursor(*this, true, [this](size_t) { MoveLinesDown(); });
}

void TQvMemo::MultiEditSortSelectedLines(bool bUnique) {
  ForEachCursor(*this, false, [&](size_t) { SortSelectedLines(bUnique); });
}

void TQvMemo::MultiEditSortSelectedLinesDesc(bool bUnique) {
  ForEachCursor(*this, false, [&](size_t) { SortSelectedLinesDesc(bUnique); });
}

void TQvMemo::MultiEditSortSelectedLinesNumeric() {
  ForEachCursor(*this, false, [this](size_t) { SortSelectedLinesNumeric(); });
}

void TQvMemo::MultiEditSortSelectedLinesNumericDesc() {
  ForEachCursor(*this, false, [this](size_t) { SortSelectedLinesNumericDesc(); });
}

void TQvMemo::MultiEditInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha,
                                     bool bLowerCase, bool bLeadingZeros) {
  const std::vector<std::wstring> texts =
      NumberTexts(static_cast<int>(GetMultiCursorList().size()), nStartAt, nIncBy, bRightAlign, bRoman, bAlpha,
                  bLowerCase, bLeadingZeros);
  // From the last cursor to the first: an insertion moves only text after it, where the
  // cursors already served stand.
  ForEachCursor(*this, true, [&](size_t i) {
    if (i < texts.size()) InsertSelection(texts[i], false, false);
  });
}

void TQvMemo::acnColumnInsertNumbers(int nStartAt, int nIncBy, bool bRightAlign, bool bRoman, bool bAlpha,
                                     bool bLowerCase, bool bLeadingZeros) {
  if (MultiCursorActive()) {
    // The cursors stay: leaving multi-edit mode is what the numbers must not do.
    if (!CommandAllowed(cgReadOnly | cgDiff | cgHex)) return;
    MultiEditInsertNumbers(nStartAt, nIncBy, bRightAlign, bRoman, bAlpha, bLowerCase, bLeadingZeros);
    return;
  }
  InsertNumbers(nStartAt, nIncBy, bRightAlign, bRoman, bAlpha, bLowerCase, bLeadingZeros);
}
