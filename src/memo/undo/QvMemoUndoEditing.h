#pragma once
// The undo operations the editor's basic editing records: typed and deleted characters (which
// merge consecutive keystrokes), whole rows inserted and deleted, stream texts pasted, replaced
// and deleted. Their undo and redo call the editor's own editing operations, so they reach the
// editor (TUndoEditor, QvMemoUndoEditor.h) behind the host they are given; on any other host they do nothing.
//
// The texts these operations put back go in verbatim (no tab conversion): they are the text
// exactly as it stood in the document.
#include <memory>
#include <string>
#include <vector>

#include "memo/undo/QvMemoUndo.h"

class TUndoEditor;

// Characters typed at one place; UndoText holds them in text order.
class TInsertCharUndo : public TUndoStep<TInsertCharUndo, TUndo> {
public:
  TInsertCharUndo() : TUndoStep(ukInsertChar) {}
  TInsertCharUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury, const std::wstring& AText)
      : TUndoStep(ukInsertChar, aMemo, curx0, cury0, curx, cury, AText, false) {}
  // Absorbs a newer keystroke that starts where this one ended.
  bool Append(TUndo& NewUndo) override;
  void PerformUndo() override;
  void PerformRedo() override;
};

// One character typed over another (overwrite mode). UndoText is the character replaced,
// UnicodeText the one typed over it; (UndoCurX0, UndoCurY0) is where it stands and the caret
// ends one column further. Each overtyped character is a step of its own: undoing a run of
// them one by one gives back the old characters one by one.
class TOverwriteCharUndo : public TUndoStep<TOverwriteCharUndo, TUndo> {
public:
  TOverwriteCharUndo() : TUndoStep(ukOverwriteChar) {}
  TOverwriteCharUndo(TUndoHost* aMemo, int x, int y, const std::wstring& Replaced, const std::wstring& Typed)
      : TUndoStep(ukOverwriteChar, aMemo, x, y, x + static_cast<int>(Typed.size()), y, Replaced, false) {
    SetUnicodeText(Typed);
  }
  void PerformUndo() override;
  void PerformRedo() override;

private:
  void Exchange(bool bForward);
};

// Characters removed with Delete or Backspace; UndoText holds them in text order, CR standing
// for a joined line break.
class TDeleteCharUndo : public TUndoStep<TDeleteCharUndo, TUndo> {
public:
  // In the deleted text: a joined line break that was a lone CR ("\r" stands for CR LF and
  // "\n" for a lone LF).
  static constexpr wchar_t kLoneCR = 0xFDD0;
  TDeleteCharUndo() : TUndoStep(ukDeleteChar) {}
  bool Append(TUndo& NewUndo) override;
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetIsBackspace() const { return FIsBackspace; }
  void SetIsBackspace(bool Value) { FIsBackspace = Value; }
  // Delete in virtual space first fills the row up to the caret, then joins the next row:
  // the number of those spaces, which undo takes out again.
  int GetFilled() const { return FFilled; }
  void SetFilled(int Value) { FFilled = Value; }
  // Before the line break after row goes: keeps the change mark of the line that loses its own,
  // the next one, or row itself when it is blank (a blank row takes over the next row's marks).
  void KeepJoinedLine(const TQvMemoStrings& Lines, int row, bool bBlank);

private:
  // The first rows of the lines the run joined, while they stand apart (before a redo, after an
  // undo has put them back); none when the run joined no line or its marks were not kept.
  std::vector<int> JoinedLineRows(TUndoEditor& m) const;
  bool FIsBackspace = false;
  int FFilled = 0;
  // For each joined line break, in text order: whether the blank row before it took over the
  // marks of the row after it.
  std::vector<bool> FTookOver;
};

// A row inserted before row UndoCurY, holding UndoText.
class TInsertLineUndo : public TUndoStep<TInsertLineUndo, TUndo> {
public:
  TInsertLineUndo() : TUndoStep(ukInsertLine) {}
  // The row line holding Text was inserted with the caret in column curx.
  TInsertLineUndo(TUndoHost* aMemo, int curx, int line, const std::wstring& Text)
      : TUndoStep(ukInsertLine, aMemo, curx, line - 1, curx, line, Text, false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

// One logical line, or the selected rows, deleted.
class TDeleteLineUndo : public TUndoStep<TDeleteLineUndo, TSelUndo> {
public:
  TDeleteLineUndo() : TUndoStep(ukDeleteLine) {}
  void PerformUndo() override;
  void PerformRedo() override;
  // The line breaks before and after the removed rows (CR LF, a lone LF or a lone CR; empty:
  // none there), so that a document of mixed breaks gets its own breaks back.
  void SetBreaks(std::wstring Before, std::wstring After) {
    FBreakBefore = std::move(Before);
    FBreakAfter = std::move(After);
  }

private:
  std::wstring FBreakBefore;
  std::wstring FBreakAfter;
};

// Trailing blanks a changed row lost when the caret left it; UndoText holds them,
// (UndoCurX0, UndoCurY0) and (UndoCurX, UndoCurY) are both the caret column and the row.
class TRemoveTrailingUndo : public TUndoStep<TRemoveTrailingUndo, TSelUndo> {
public:
  TRemoveTrailingUndo() : TUndoStep(ukRemoveTrailing) {}
  TRemoveTrailingUndo(TUndoHost* aMemo, int curx, int line, const std::wstring& Blanks)
      : TUndoStep(ukRemoveTrailing, aMemo, curx, line, curx, line, Blanks, false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

// A stream text inserted where nothing was selected; UnicodeText is the text.
class TPasteUndo : public TUndoStep<TPasteUndo, TUndo> {
public:
  TPasteUndo() : TUndoStep(ukPaste) {}
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetDragDrop() const override { return FDragDrop; }
  void SetDragDrop(bool Value) { FDragDrop = Value; }
  bool GetInsertAtBOL() const { return FInsertAtBOL; }
  void SetInsertAtBOL(bool Value);
  // Spaces that filled the gap to a caret in virtual space; undo takes them out with the text.
  int GetFilled() const { return FFilled; }
  void SetFilled(int Value) { FFilled = Value; }

private:
  bool FDragDrop = false;
  bool FInsertAtBOL = false;
  int FFilled = 0;
};

// A selection replaced by a text. The text slot (UnicodeText, or ZipText when that is empty)
// always holds the text the next undo or redo puts in.
class TReplaceUndo : public TUndoStep<TReplaceUndo, TSelUndo> {
public:
  TReplaceUndo() : TUndoStep(ukReplace) {}
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetInsertAtBOL() const { return FInsertAtBOL; }
  void SetInsertAtBOL(bool Value) { FInsertAtBOL = Value; }
  bool GetOverwriteReplace() const { return FOverwriteReplace; }
  void SetOverwriteReplace(bool Value) { FOverwriteReplace = Value; }

private:
  const std::wstring& Slot() const { return FUnicodeText.empty() ? FZipText : FUnicodeText; }
  void SetSlot(const std::wstring& Value);
  bool FInsertAtBOL = false;
  bool FOverwriteReplace = false;
};

// A stream selection deleted; UnicodeText is the deleted text.
class TDeleteBufUndo : public TUndoStep<TDeleteBufUndo, TSelUndo> {
public:
  TDeleteBufUndo() : TUndoStep(ukDeleteBuf) {}
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetDragDrop() const override { return FDragDrop; }
  void SetDragDrop(bool Value) { FDragDrop = Value; }

private:
  bool FDragDrop = false;
};

// ---- Column blocks ------------------------------------------------------------------------------
// Their X values are visual columns (tabs expanded); the stored selection is the block.

// A column block deleted (or one character per row of a zero-width block). UndoText holds the
// removed pieces row by row: the character index, #3, the characters, then LF LF.
class TColDeleteBufUndo : public TUndoStep<TColDeleteBufUndo, TSelUndo> {
public:
  TColDeleteBufUndo() : TUndoStep(ukColDeleteBuf) {}
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetDragDrop() const override { return FDragDrop; }
  void SetDragDrop(bool Value) { FDragDrop = Value; }

private:
  bool FDragDrop = false;
};

// What the two block writers share: UnicodeText holds the piece put into each row (CR LF after
// every one), Filled the spaces each row was extended with before its piece.
class TColWriteUndo : public TSelUndo {
public:
  using TSelUndo::TSelUndo;
  bool GetAddedTrailingSpaces() const { return FAddedTrailingSpaces; }
  void SetAddedTrailingSpaces(bool Value) { FAddedTrailingSpaces = Value; }
  const std::vector<int>& GetFilled() const { return FFilled; }
  void SetFilled(std::vector<int> Value) { FFilled = std::move(Value); }
  // The character index each piece went in at, one per row: a column inside a tab gives
  // another index once a piece stands before the tab, so the index is kept, not recomputed.
  const std::vector<int>& GetAt() const { return FAt; }
  void SetAt(std::vector<int> Value) { FAt = std::move(Value); }

protected:
  // Takes the written pieces out again, the filling spaces and the added rows with them.
  void TakeOutPieces();

  bool FAddedTrailingSpaces = false;
  std::vector<int> FFilled;
  std::vector<int> FAt;
};

// A text written into a block without width (typing or pasting at a column). UndoText is the
// text as it was given.
class TColPasteUndo : public TUndoStep<TColPasteUndo, TColWriteUndo> {
public:
  TColPasteUndo() : TUndoStep(ukColPaste) {}
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetDragDrop() const override { return FDragDrop; }
  void SetDragDrop(bool Value) { FDragDrop = Value; }

private:
  bool FDragDrop = false;
};

// A text written in place of a block with width. UndoText is the old block's tab-expanded text
// (each row's part ended by CR); DeletedBlock the removed characters as they really were, in
// the format of TColDeleteBufUndo, which is what undo puts back (tabs included); CString the
// new text.
class TColReplaceUndo : public TUndoStep<TColReplaceUndo, TColWriteUndo> {
public:
  TColReplaceUndo() : TUndoStep(ukColReplace) {}
  void PerformUndo() override;
  void PerformRedo() override;
  const std::wstring& GetCString() const { return FCString; }
  void SetCString(const std::wstring& Value) { FCString = Value; }
  // The new text went into every row (distinct from the base's AllColumns).
  bool GetColAllColumns() const { return FColAllColumns; }
  void SetColAllColumns(bool Value) { FColAllColumns = Value; }
  const std::wstring& GetDeletedBlock() const { return FDeletedBlock; }
  void SetDeletedBlock(const std::wstring& Value) { FDeletedBlock = Value; }

private:
  std::wstring FCString;
  bool FColAllColumns = false;
  std::wstring FDeletedBlock;
};
