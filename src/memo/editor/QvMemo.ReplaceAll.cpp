// Replace all as the search worker hands it over: the document held against edits while the
// worker builds the new text from its copy, then the outcome put in at once, as one undo step.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "memo/editor/QvMemo.Guards.h"
#include "memo/editor/QvMemo.h"
#include "memo/store/QvMemoStrings.h"
#include "memo/undo/QvMemoUndoDocument.h"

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
  // Read from the rows' slot words without making an attribute object for any row: a row
  // without one keeps its change mark in its slot, and a large document must not get a million
  // objects here.
  std::vector<int> history;
  std::vector<bool> saved;
  history.reserve(static_cast<size_t>(lines.GetCount()));
  saved.reserve(static_cast<size_t>(lines.GetCount()));
  lines.ReadRowSlots([&](int, uintptr_t slot) {
    if (const TAttribute* a = TRowBlocks::AttributeOf(slot)) {
      if (a->GetWrapped()) return;
      history.push_back(a->ChangeHistory);
      saved.push_back(a->GetChangeSaved());
    } else if (!(slot & TRowBlocks::kWrapped)) {
      const TRowBlocks::TChangeMark m = TRowBlocks::MarkOf(slot);
      history.push_back(m.History);
      saved.push_back(m.Saved);
    }
  });
  undo->SetChangedLines(std::move(history), std::move(saved));
  return undo;
}

void TQvMemo::AddReplaceAllUndo(std::unique_ptr<TReplaceAllUndo> Undo) {
  if (!Undo) return;
  Undo->SetMasterMemo(this);
  GetInternalUndoList()->Add(std::move(Undo));
}

namespace {

// Marks the rows (ascending, each once) as ChangeLineHistory marks each, every line being one row.
void MarkChangedRows(TQvMemo& Memo, const std::vector<int>& Rows) {
  // Each row's mark steps as ChangeLineHistory steps it, a block of rows at a time. A row
  // without an attribute gets a new mark that follows from its slot word alone (every line
  // being one row), so ChangeLineHistory marks the first row of each word and the other rows
  // of that word take the word it gave; rows with an attribute, and the rows of a word whose
  // mark outgrew the slot, are marked one by one.
  TQvMemoStrings& lines = *Memo.GetLines();
  constexpr size_t kWords = TRowBlocks::kSlotBits + 1;
  std::vector<int> firstOf(kWords, -1);
  std::vector<int> own;
  size_t next = 0;
  auto listed = [&](int Row) {
    while (next < Rows.size() && Rows[next] < Row) ++next;
    return next < Rows.size() && Rows[next] == Row;
  };
  lines.ReadRowSlots([&](int row, uintptr_t slot) {
    if (!listed(row)) return;
    if (slot >= kWords)
      own.push_back(row);
    else if (firstOf[slot] < 0)
      firstOf[slot] = row;
  });
  std::vector<std::pair<int, uintptr_t>> firsts;  // row, word, in row order
  for (size_t w = 0; w < kWords; ++w)
    if (firstOf[w] >= 0) firsts.emplace_back(firstOf[w], static_cast<uintptr_t>(w));
  std::sort(firsts.begin(), firsts.end());
  for (const auto& f : firsts) Memo.ChangeLineHistory(f.first);
  if (firsts.empty()) {
    for (int row : own) Memo.ChangeLineHistory(row);
    return;
  }
  constexpr uintptr_t kOneByOne = ~uintptr_t(0);
  std::vector<uintptr_t> learned(kWords, kOneByOne);
  size_t first = 0;
  next = 0;
  lines.MapRowSlots([&](int row, uintptr_t slot) -> uintptr_t {
    if (!listed(row)) return slot;
    if (first < firsts.size() && firsts[first].first == row) {
      // Marked above: what it holds now is what its word becomes.
      learned[firsts[first++].second] = slot >= kWords ? kOneByOne : slot;
      return slot;
    }
    if (slot >= kWords) return slot;
    if (learned[slot] == kOneByOne) {
      own.push_back(row);
      return slot;
    }
    return learned[slot];
  });
  for (int row : own) Memo.ChangeLineHistory(row);
}

}  // namespace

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
    // Replacements that leave every line on its row go into the rows they touch (each line then
    // is one row); any other outcome fills every row from the new text.
    bool byRows = false;
    if (NewText.empty()) {
      lines.PutQuickLine(0, std::wstring());
      if (lines.GetCount() > 1) lines.DeleteLinesSilent(1, lines.GetCount() - 1, false);
    } else if (!(RowChanges.empty() && (byRows = Undo->PutIntoRows(lines, NewText)))) {
      SetMemoTextLF(NewText);
    }
    lines.InitSetText();
    if (byRows && std::adjacent_find(ChangedLines.begin(), ChangedLines.end(), std::greater_equal<int>()) ==
                      ChangedLines.end()) {
      MarkChangedRows(*this, ChangedLines);
    } else {
      for (int line : ChangedLines) {
        const int row = lines.GetWrapIndex(line);
        if (row >= 0 && row < lines.GetCount()) ChangeLineHistory(row);
      }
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
