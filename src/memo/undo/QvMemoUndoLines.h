#pragma once
// The undo operations of whole-line commands: lines moved up or down, lines split at a width,
// lines joined, and fields aligned in columns. Moving, joining and aligning are redone by
// running the editor's command again on the stored selection; splitting is undone and redone
// from the recorded cut points. They reach the editor (TUndoEditor) behind the host they are given;
// on any other host they do nothing.
#include <memory>
#include <string>

#include "memo/undo/QvMemoUndo.h"

// The stored selection is the moved block at its new place.
class TMoveLinesUpUndo : public TUndoStep<TMoveLinesUpUndo, TSelUndo> {
public:
  TMoveLinesUpUndo() : TUndoStep(ukMoveLinesUp) {}
  TMoveLinesUpUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury)
      : TUndoStep(ukMoveLinesUp, aMemo, curx0, cury0, curx, cury, std::wstring(), false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

class TMoveLinesDownUndo : public TUndoStep<TMoveLinesDownUndo, TSelUndo> {
public:
  TMoveLinesDownUndo() : TUndoStep(ukMoveLinesDown) {}
  TMoveLinesDownUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury)
      : TUndoStep(ukMoveLinesDown, aMemo, curx0, cury0, curx, cury, std::wstring(), false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

// UndoText lists the cut points in the order they were made, each as "line|position|": the
// logical line that was cut and the 1-based position in it where the new line begins. Cuts of
// one line follow each other with consecutive line numbers (each cuts the line the one before
// made), and are undone and redone together, so that a line cut into many pieces costs time in
// proportion to its length.
class TSplitLinesUndo : public TUndoStep<TSplitLinesUndo, TSelUndo> {
public:
  TSplitLinesUndo() : TUndoStep(ukSplitLines) {}
  TSplitLinesUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury, const std::wstring& Record)
      : TUndoStep(ukSplitLines, aMemo, curx0, cury0, curx, cury, Record, false) {}
  void PerformUndo() override;
  void PerformRedo() override;
  // The soft breaks of word wrap were made hard: word wrap goes off and on with the change.
  bool GetHardWrap() const { return FHardWrap; }
  void SetHardWrap(bool Value) { FHardWrap = Value; }
  // Each new line was given the indentation of the line it was cut from.
  bool GetHardWrapIndent() const { return FHardWrapIndent; }
  void SetHardWrapIndent(bool Value) { FHardWrapIndent = Value; }

private:
  bool FHardWrap = false;
  bool FHardWrapIndent = false;
};

// ZipText: the lines before the join (CR LF between them); the stored selection runs from
// column 0 of the first joined row to the end of the last. The result spans NumLines + 1
// lines (more than one when blank lines were kept).
class TJoinLinesUndo : public TUndoStep<TJoinLinesUndo, TSelUndo> {
public:
  TJoinLinesUndo() : TUndoStep(ukJoinLines) {}
  TJoinLinesUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury)
      : TUndoStep(ukJoinLines, aMemo, curx0, cury0, curx, cury, std::wstring(), false) {}
  void PerformUndo() override;
  void PerformRedo() override;
  int GetNumLines() const { return FNumLines; }
  void SetNumLines(int Value) { FNumLines = Value; }
  bool GetNoSpace() const { return FNoSpace; }
  void SetNoSpace(bool Value) { FNoSpace = Value; }
  bool GetRemoveLeadingSpaces() const { return FRemoveLeadingSpaces; }
  void SetRemoveLeadingSpaces(bool Value) { FRemoveLeadingSpaces = Value; }
  bool GetSkipBlankLines() const { return FSkipBlankLines; }
  void SetSkipBlankLines(bool Value) { FSkipBlankLines = Value; }

private:
  int FNumLines = 0;
  bool FNoSpace = false;
  bool FRemoveLeadingSpaces = false;
  bool FSkipBlankLines = false;
};

// The caret's logical line copied a number of times below itself. UndoText is the number of
// copies in decimal; UndoCurY0 is the copied line, UndoCurY lies on the last copy. Undo takes
// the copies out, redo puts that many copies of the line as it then is back below it.
class TDuplicateLinesExUndo : public TUndoStep<TDuplicateLinesExUndo, TUndo> {
public:
  TDuplicateLinesExUndo() : TUndoStep(ukDuplicateLinesEx) {}
  TDuplicateLinesExUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury, int Copies)
      : TUndoStep(ukDuplicateLinesEx, aMemo, curx0, cury0, curx, cury, std::to_wstring(Copies), false) {}
  void PerformUndo() override;
  void PerformRedo() override;
};

// ZipText: the old text of every changed row, each followed by CR LF; UndoText: the changed
// rows' indexes, each followed by "|". The stored selection and the caret pair are the range.
class TAlignColumnsUndo : public TUndoStep<TAlignColumnsUndo, TSelUndo> {
public:
  TAlignColumnsUndo() : TUndoStep(ukAlignColumns) {}
  TAlignColumnsUndo(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury)
      : TUndoStep(ukAlignColumns, aMemo, curx0, cury0, curx, cury, std::wstring(), false) {}
  void PerformUndo() override;
  void PerformRedo() override;
  const std::wstring& GetSeparatorString() const { return FSeparatorString; }
  void SetSeparatorString(const std::wstring& Value) { FSeparatorString = Value; }
  bool GetUseTab() const { return FUseTab; }
  void SetUseTab(bool Value) { FUseTab = Value; }
  bool GetRemoveString() const { return FRemoveString; }
  void SetRemoveString(bool Value) { FRemoveString = Value; }
  // The editor was in column mode: redo aligns in that mode again.
  bool GetColMode() const { return FColMode; }
  void SetColMode(bool Value) { FColMode = Value; }
  int GetaSize() const { return FaSize; }
  void SetaSize(int Value) { FaSize = Value; }

private:
  std::wstring FSeparatorString;
  bool FUseTab = false;
  bool FRemoveString = false;
  bool FColMode = false;
  int FaSize = 0;
};
