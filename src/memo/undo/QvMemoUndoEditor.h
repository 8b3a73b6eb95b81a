#pragma once
// What the undo steps ask of the editor, and nothing more: the line store, positions, the
// selection, the change marks and notifications, the editing primitives a step puts text back
// with, and the editor commands a redo runs again. The editor control implements it
// (QvMemo.Hosts.cpp); the steps reach it through EditorOf and never see the editor's class, so
// that what an undo can touch is written down here. Private to the memo library.
//
// Rows and columns are those of the current wrapping unless a member says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "memo/undo/QvMemoCaretSet.h"
#include "memo/undo/QvMemoUndo.h"

class TQvMemoStrings;

class TUndoEditor : public TUndoHost {
 public:
  // ---- The line store and positions ----
  // The editor's line store (null only while the editor is being made or freed).
  virtual TQvMemoStrings* UndoLines() = 0;
  // The first row of the logical line row belongs to.
  virtual int WrapStartRow(int row) const = 0;
  // The visual column (tabs expanded) of character index x in row.
  virtual int VisualColumn(int row, int x) = 0;
  virtual bool GetWordWrap() const = 0;
  virtual bool GetForceWrap() const = 0;
  // Word wrap through its setter: rows are wrapped or unwrapped at once.
  virtual void SetWordWrapping(bool Value) = 0;
  // Rewraps rows from .. last (wrapping on) without repainting.
  virtual void RewrapRows(int from, int last) = 0;

  // ---- Caret and selection ----
  virtual void SetCurX(int Value) = 0;
  virtual void SetCurY(int Value) = 0;
  // The selection from (sx, sy) to (ex, ey), the caret at its end.
  virtual void SelectRange(int sx, int sy, int ex, int ey, bool bRedraw) = 0;
  // The same without moving the caret or telling anyone (column blocks, cursor lists).
  virtual void SelectRangeSilent(int sx, int sy, int ex, int ey) = 0;
  virtual void GetSelectionRange(int& sx, int& sy, int& ex, int& ey) const = 0;
  virtual std::wstring SelectedText() const = 0;
  virtual std::vector<TMultiCursorPos>& MultiCursors() = 0;
  // The cursor list was put back whole: whoever shows the editor's mode and cursor count hears
  // of it, as when cursors are added.
  virtual void MultiCursorsRestored() = 0;

  // ---- Change marks and notifications ----
  // While set, the rows changed record the change as an undo (bUndo) or as a redo.
  virtual void SetChangeHistoryFlag(bool bUndo, bool Value) = 0;
  // The change-history flagging of a row in the set direction.
  virtual void ChangeLineHistory(int line) = 0;
  // Syntax styles of rows from row on are worked out again.
  virtual void ResetStylesFrom(int row) = 0;
  virtual void LinesChanged(bool bRedraw, bool bNew, bool SetCaret) = 0;
  virtual void LinesDeleted(int Count) = 0;
  virtual void RepaintRows(int first, int last) = 0;
  virtual bool RefreshAllowed() const = 0;
  virtual void SetLetRefresh(bool Value) = 0;
  virtual void SetViewTop(int Value) = 0;
  // Under word wrap the lines above the view may now take more or fewer rows: the logical line
  // of the view's top row, from which rows and lines are counted, is worked out again.
  virtual void RecountViewTop() = 0;
  // The editor treats the coming row changes as one bulk rewrite.
  virtual void SetBulkChange(bool Value) = 0;
  virtual void SetDocumentModified() = 0;
  // The saved text can no longer be reached by undo: modified until the next save.
  virtual void LoseSavedState() = 0;
  virtual void SetUseBOM(bool Value) = 0;
  virtual void SetAsciiRows(bool Value) = 0;

  // ---- Editing primitives (nothing is recorded while the list performs) ----
  // Puts text in verbatim (no tab conversion) in place of the selection.
  virtual void InsertAtSelection(const std::wstring& Text, bool bInsertAtBOL) = 0;
  virtual void DeleteSelected() = 0;
  virtual bool DeleteRow(int index) = 0;
  virtual void InsertRow(int index, const std::wstring& Text) = 0;
  // The whole text with LF between the rows, and its replacement.
  virtual std::wstring WholeTextLF() const = 0;
  virtual void SetWholeTextLF(const std::wstring& Text) = 0;

  // ---- Column blocks (columns visual) ----
  virtual void SetColumnBlock(int vsx, int vex) = 0;
  virtual void DeleteColumnBlock(bool bDelChar, bool bBackSpace) = 0;
  virtual void WriteColumnText(const std::wstring& Text, bool bAllColumns, bool bDropMoveText) = 0;
  // Puts back removed pieces in the format of a column deletion's record.
  virtual void RestoreColumnText(const std::wstring& Text, int sy, int vx) = 0;
  // A column text's rows (split at CR LF, CR or LF).
  virtual std::vector<std::wstring> ColumnRows(const std::wstring& Text) const = 0;

  // ---- Commands a redo runs again on the text as it then is ----
  // cs and ce replaced by the current syntax's comment strings of that kind (block comment
  // when bBlock) when it has them.
  virtual void CurrentCommentStrings(bool bBlock, std::wstring& cs, std::wstring& ce) = 0;
  virtual void CommentRows(const std::wstring& cs, const std::wstring& ce) = 0;
  virtual void UnCommentRows(const std::wstring& cs, const std::wstring& ce) = 0;
  virtual void IndentRows() = 0;
  virtual void UnIndentRows() = 0;
  virtual void MoveRowsUp() = 0;
  virtual void MoveRowsDown() = 0;
  virtual void JoinRows(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces) = 0;
  virtual void AlignColumns(const std::wstring& del, bool bTabs, bool bRemoveString, int aSize) = 0;
  // Re-indents the selected rows (all without a selection) by their fold flags.
  virtual void IndentRowsByFold() = 0;
  virtual void DeleteBlankRows(int from, int to) = 0;
  virtual void CompressRows(bool bPreserveOneBlankLine) = 0;
  virtual void RemoveTrailingBlankRows() = 0;
  virtual void ConvertTabsToSpaces() = 0;
  virtual void ConvertSpacesToTabs(bool bLeadingOnly) = 0;
  virtual void RemoveCharacters(const std::wstring& ws) = 0;
  virtual void RemoveZeroWidthSpaces() = 0;
  virtual void InsertTextInRows(int from, int to, const std::wstring& wStart, const std::wstring& wEnd,
                                bool bNonBlankStart, bool bTrimStart, bool bTrimEnd, bool bSkipBlankLines,
                                int nInc) = 0;
  virtual void ConvertCodePage(uint32_t cp) = 0;
  virtual void BeginHexEdit() = 0;
  virtual void EndHexEdit() = 0;
};

// ---- Change marks of rows (QvMemoUndo.Marks.cpp) ----

// The mark row shows in the change bar; a line-reset mark outside the rows.
TUndoRowMark RowMarkOf(const TQvMemoStrings& Lines, int row);
// Row shows Mark from now on (nothing happens outside the rows).
void PutRowMark(TQvMemoStrings& Lines, int row, const TUndoRowMark& Mark);
// Row, the first of its logical line, gets Mark and is then flagged as changed Steps times in
// the direction set: the editing primitives a step puts text back with may flag a row more or
// less often than the command did, so a row that stays is given the count the command gave it.
void StepRowFrom(TUndoEditor& m, int row, const TUndoRowMark& Mark, int Steps);
// The marks of the logical lines that begin in rows first..last.
std::vector<TUndoRowMark> LineMarksOf(const TQvMemoStrings& Lines, int first, int last);
// The first row of the n-th logical line from the one that begins at row (n = 0: row itself);
// -1 past the last row.
int NthLineRow(const TQvMemoStrings& Lines, int row, int n);
// The first rows of count logical lines from the one that begins at row on (fewer at the end).
std::vector<int> LineRows(const TQvMemoStrings& Lines, int row, size_t count);

// The editor an operation works on; null on a host that is no editor (the steps then do
// nothing).
inline TUndoEditor* EditorOf(const TUndo& op) { return dynamic_cast<TUndoEditor*>(op.GetMemo()); }

// ---- Guards: what a step changes around its work is put back also when the work raises ----

// The line store's change notification detached for the guard's life.
class TUndoLinesDetached {
 public:
  explicit TUndoLinesDetached(TUndoEditor& m) : FMemo(m) { FMemo.DetachLinesOnChange(); }
  ~TUndoLinesDetached() { FMemo.AttachLinesOnChange(); }
  TUndoLinesDetached(const TUndoLinesDetached&) = delete;
  TUndoLinesDetached& operator=(const TUndoLinesDetached&) = delete;

 private:
  TUndoEditor& FMemo;
};

// The change direction of an undo (bUndo) or a redo for the guard's life.
class TUndoChangeDirection {
 public:
  TUndoChangeDirection(TUndoEditor& m, bool bUndo) : FMemo(m), FUndo(bUndo) { FMemo.SetChangeHistoryFlag(FUndo, true); }
  ~TUndoChangeDirection() { FMemo.SetChangeHistoryFlag(FUndo, false); }
  TUndoChangeDirection(const TUndoChangeDirection&) = delete;
  TUndoChangeDirection& operator=(const TUndoChangeDirection&) = delete;

 private:
  TUndoEditor& FMemo;
  bool FUndo;
};

// Repainting allowed (or not) for the guard's life; the old setting afterwards.
class TUndoRefresh {
 public:
  TUndoRefresh(TUndoEditor& m, bool Value) : FMemo(m), FOld(m.RefreshAllowed()) { FMemo.SetLetRefresh(Value); }
  ~TUndoRefresh() { FMemo.SetLetRefresh(FOld); }
  TUndoRefresh(const TUndoRefresh&) = delete;
  TUndoRefresh& operator=(const TUndoRefresh&) = delete;

 private:
  TUndoEditor& FMemo;
  bool FOld;
};
