// Replace all as the search worker hands it over: the document held against edits while the
// worker builds the new text from its copy, then the outcome put in at once, as one undo step.
#include <algorithm>

#include "memo/QvMemo.Guards.h"
#include "memo/QvMemo.h"
#include "memo/QvMemoStrings.h"
#include "memo/QvMemoUndoDocument.h"

void TQvMemo::BeginReplaceAllRun() {
  if (FReplaceAllRuns++ == 0) {
    FReplaceAllRunReadOnly = FReadOnly;
    FReadOnly = true;
  }
}

void TQvMemo::EndReplaceAllRun() {
  if (FReplaceAllRuns <= 0) return;
  if (--FReplaceAllRuns == 0) FReadOnly = FReplaceAllRunReadOnly;
}

std::unique_ptr<TReplaceAllUndo> TQvMemo::NewReplaceAllUndo() {
  auto undo = std::make_unique<TReplaceAllUndo>();
  TQvMemoStrings& lines = *GetInternalLines();
  // Read without making an attribute object for each row: a row without one keeps its change
  // mark in its slot, and a large document must not get a million objects here.
  int count = 0;
  for (int r = 0; r < lines.GetCount(); ++r)
    if (!lines.ReadLineAttribute(r).GetWrapped()) ++count;
  undo->SetChangedLineCount(count);
  for (int r = 0, k = 0; r < lines.GetCount(); ++r) {
    const TAttribute& a = lines.ReadLineAttribute(r);
    if (!a.GetWrapped()) undo->SetChangedLine(k++, a.GetChangeSaved(), a.ChangeHistory);
  }
  return undo;
}

void TQvMemo::AddReplaceAllUndo(std::unique_ptr<TReplaceAllUndo> Undo) {
  if (!Undo) return;
  Undo->SetMasterMemo(this);
  GetInternalUndoList()->Add(std::move(Undo));
}

void TQvMemo::ApplyReplaceAll(std::unique_ptr<TReplaceAllUndo> Undo, const std::wstring& NewText,
                              const std::wstring& ZipText, const std::wstring& RowList,
                              const std::vector<TReplaceAllRowChange>& RowChanges,
                              const std::vector<int>& ChangedLines, int CurX, int CurY, int SelStartX,
                              int SelStartY, int SelEndX, int SelEndY) {
  if (!Undo) Undo = NewReplaceAllUndo();
  // Records handed over as text are taken in (and checked) before anything changes: a damaged
  // list raises with the document as it was. Without them the step holds its records already
  // (the worker recorded into it).
  if (!ZipText.empty()) Undo->SetChangeRecords(ZipText);
  TQvMemoStrings& lines = *GetInternalLines();
  {
    TMemoBulkCommand bulk(*this);
    lines.InitSetText();
    // Rows go in and out before the text is put in, so each line keeps its own row (change
    // history, bookmarks, folds) when the new text fills the rows.
    for (const TReplaceAllRowChange& c : RowChanges) {
      if (c.Insert)
        lines.InsertLineFromReal(c.Line, std::wstring());
      else
        lines.DeleteLineFromReal(c.Line);
    }
    if (NewText.empty()) {
      lines.PutQuickLine(0, std::wstring());
      if (lines.GetCount() > 1) lines.DeleteLinesSilent(1, lines.GetCount() - 1, false);
    } else if (!(RowChanges.empty() && ChangedLines.size() <= static_cast<size_t>(lines.GetCount()) / 2 &&
                 Undo->PutIntoRows(lines, NewText))) {
      // Replacements that leave every line on its row and touch at most half of them went into
      // the rows they touch; any other outcome fills every row from the new text (which is
      // also the faster way when most rows change).
      SetMemoTextLF(NewText);
    }
    lines.InitSetText();
    for (int line : ChangedLines) {
      const int row = lines.GetWrapIndex(line);
      if (row >= 0 && row < lines.GetCount()) ChangeLineHistory(row);
    }
  }
  Undo->SetUndoData(this, CurX, CurY, CurX, CurY, std::wstring(1, wchar_t(1)) + RowList + wchar_t(1), false);
  AddReplaceAllUndo(std::move(Undo));
  SetDocumentModified();
  // The caret and the selection go back where they were, kept inside the new rows.
  const int last = std::max(lines.GetCount() - 1, 0);
  const int y = std::clamp(CurY, 0, last);
  SetCaretFields(std::clamp(CurX, 0, lines.GetLineLength(y)), y);
  if (SelStartY >= 0 && SelEndY >= 0) {
    const int sy = std::clamp(SelStartY, 0, last), ey = std::clamp(SelEndY, 0, last);
    SetSelectionSilent(std::clamp(SelStartX, 0, lines.GetLineLength(sy)), sy,
                       std::clamp(SelEndX, 0, lines.GetLineLength(ey)), ey);
  } else {
    ClearSelection(false);
  }
  ResetTopLine();
  ClearLineStylesFrom(0);
  LinesChanged(true, false, true);
}
