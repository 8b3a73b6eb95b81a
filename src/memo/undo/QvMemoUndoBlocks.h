#pragma once
// The undo operations of the block commands: rows commented, uncommented, indented and
// unindented, and rows re-indented by their fold structure. Undo takes the change back on the
// recorded rows; redo runs the editor's command again on the recorded block, so that it works
// the change out anew on the text as it then is.
//
// The block: (UndoCurX0, UndoCurY0) its start and (UndoCurX, UndoCurY) its end, logical
// positions. After every undo and redo the two columns follow the selection the editor then
// has, so that the next step works on the changed text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memo/undo/QvMemoUndo.h"
#include "memo/undo/QvMemoUndoRowEdits.h"

class TQvMemoStrings;
class TUndoEditor;

// What the four block classes share: they place the block themselves, so their Undo and Redo
// run the class's work without the caret handling of the base frame.
class TBlockUndo : public TUndo {
public:
  using TUndo::TUndo;
  void Play(TUndoDirection Direction) override;

protected:
  // The block in rows and columns of the current wrapping.
  struct TRowBlock {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    // The first row the walk over the block's rows starts at (its logical line's first row).
    int first = 0;
    // The last row is only selected up to its column 0: it is not part of the block.
    bool LastLeftOut() const { return ey > sy && ex == 0; }
  };
  TRowBlock RowBlock(TUndoEditor& m) const;
  // The editor's selection becomes the block.
  TRowBlock SelectBlock(TUndoEditor& m) const;
  // The block's columns follow the editor's selection.
  void FollowSelection(TUndoEditor& m);

  using TRowWork = std::function<void(TUndoEditor& m, TQvMemoStrings& lines, const TRowBlock& b)>;
  using TCommand = std::function<void(TUndoEditor& m)>;
  // Changes rows of the block with the change direction set and the store's notification
  // detached (the selection cleared first with bClearFirst); afterwards the block follows the
  // selection and the text is reported changed.
  void EditRows(bool bUndo, bool bClearFirst, const TRowWork& Work);
  // Redo: the block selected again and the editor's command run on it.
  void RunCommand(const TCommand& Command);
};

// Rows commented. StartString the line-comment string or the block-comment start that was
// put in; EndString the block-comment end, empty for line comments.
class TBlockCommentUndo : public TUndoStep<TBlockCommentUndo, TBlockUndo> {
public:
  TBlockCommentUndo() : TUndoStep(ukBlockComment) {}
  TBlockCommentUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury)
      : TUndoStep(ukBlockComment, aMemo, curx0, cury0, curx, cury, std::wstring(), false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

// Comment strings removed. A block comment keeps the rows and 1-based positions its start and
// end stood at; line comments keep in Lines one entry per row they were taken from: the row,
// optionally "." and the 1-based position, then "|".
class TBlockUnCommentUndo : public TUndoStep<TBlockUnCommentUndo, TBlockUndo> {
public:
  TBlockUnCommentUndo() : TUndoStep(ukBlockUnComment) {}
  TBlockUnCommentUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury)
      : TUndoStep(ukBlockUnComment, aMemo, curx0, cury0, curx, cury, std::wstring(), false) {}
  void PerformUndo() override;
  void PerformRedo() override;

  int GetStartX() const { return FStartX; }
  int GetStartY() const { return FStartY; }
  int GetEndX() const { return FEndX; }
  int GetEndY() const { return FEndY; }
  void SetPositions(int StartX, int StartY, int EndX, int EndY) {
    FStartX = StartX;
    FStartY = StartY;
    FEndX = EndX;
    FEndY = EndY;
  }
  const std::wstring& GetLines() const { return FLines; }
  void SetLines(const std::wstring& Value) { FLines = Value; }

private:
  // The line comments the command took out, as edits on rows that still exist and take part.
  std::vector<TRowEdit> TakenOut(const TQvMemoStrings& lines) const;
  // Line comments put back (undo) or taken out again (redo) from the recorded rows.
  void LineComments(bool bUndo);
  int FStartX = 0, FStartY = 0, FEndX = 0, FEndY = 0;
  std::wstring FLines;
};

// Rows indented. UndoText "$" for one tab per row, else the number of blanks per row.
class TBlockIndentUndo : public TUndoStep<TBlockIndentUndo, TBlockUndo> {
public:
  TBlockIndentUndo() : TUndoStep(ukBlockIndent) {}
  TBlockIndentUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury, const std::wstring& AText)
      : TUndoStep(ukBlockIndent, aMemo, curx0, cury0, curx, cury, AText, false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

// Rows unindented. UndoText one entry per processed row, each ended by ";": "$" a tab was
// taken, a number that many blanks, "0" nothing.
class TBlockUnIndentUndo : public TUndoStep<TBlockUnIndentUndo, TBlockUndo> {
public:
  TBlockUnIndentUndo() : TUndoStep(ukBlockUnIndent) {}
  TBlockUnIndentUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury, const std::wstring& AText)
      : TUndoStep(ukBlockUnIndent, aMemo, curx0, cury0, curx, cury, AText, false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

// Rows re-indented by their fold structure. UndoText "&"; IndentList one entry per processed
// row (continuation rows skipped): the length of the indentation put in, "=", and the leading
// blank text taken out ("0=" for a row left empty). Equal start and end rows mean the whole
// document was processed.
class TIndentByFoldUndo : public TUndoStep<TIndentByFoldUndo, TSelUndo> {
public:
  TIndentByFoldUndo() : TUndoStep(ukIndentByFold) {}
  TIndentByFoldUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury)
      : TUndoStep(ukIndentByFold, aMemo, curx0, cury0, curx, cury, L"&", false) {}
  void PerformUndo() override;
  // Runs the re-indenting again over the same rows.
  void PerformRedo() override;
  std::vector<std::wstring>& IndentList() { return FIndentList; }
  const std::vector<std::wstring>& IndentList() const { return FIndentList; }

private:
  std::vector<std::wstring> FIndentList;
};
