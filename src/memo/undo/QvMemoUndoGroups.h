#pragma once
// The undo operations that stand for no text edit of their own: the brackets around a macro
// playback and around a multi-cursor edit (the undo list takes everything between a pair back
// as one step), the change of a document's code page or byte-order mark, and the switch
// between text and hex editing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memo/undo/QvMemoUndo.h"
#include "memo/undo/QvMemoUndoEditor.h"

// The start and end of a macro playback. They carry nothing: their caret values are 0.
class TMacroStartUndo : public TUndoStep<TMacroStartUndo, TUndo> {
public:
  TMacroStartUndo() : TUndoStep(ukMacroStart) {}
  void PerformUndo() override {}
  void PerformRedo() override {}
};

class TMacroEndUndo : public TUndoStep<TMacroEndUndo, TUndo> {
public:
  TMacroEndUndo() : TUndoStep(ukMacroEnd) {}
  void PerformUndo() override {}
  void PerformRedo() override {}
};

// What the two multi-cursor brackets share: a copy of the editor's cursors (the start bracket
// the cursors before the edit, the end bracket those after it).
class TMultiEditBracketUndo : public TUndo {
public:
  using TUndo::TUndo;
  void PerformUndo() override {}
  void PerformRedo() override {}
  // Keeps a copy of every position of ls, in order, as logical positions (the step's editor,
  // when set, converts them from its rows): the rows may wrap otherwise when they come back.
  void SetCursorList(const std::vector<TMultiCursorPos>& ls);
  const std::vector<TMultiCursorPos>& GetCursorList() const { return FCursorList; }
  // The editor gets the stored cursors back in its rows as they wrap now; its caret and
  // selection take the last of them. Nothing is repainted.
  void RestoreCursorList() override;

private:
  std::vector<TMultiCursorPos> FCursorList;
};

class TMultiEditStartUndo : public TUndoStep<TMultiEditStartUndo, TMultiEditBracketUndo> {
public:
  TMultiEditStartUndo() : TUndoStep(ukMultiEditStart) {}
};

class TMultiEditEndUndo : public TUndoStep<TMultiEditEndUndo, TMultiEditBracketUndo> {
public:
  TMultiEditEndUndo() : TUndoStep(ukMultiEditEnd) {}
};

// A change of the document's code page. With a row copy (wList) the rows were converted, and
// undo puts the copy back; without one only the code page and byte-order mark changed, and
// undo leaves the document modified until it is saved.
class TConvertCodepageUndo : public TUndoStep<TConvertCodepageUndo, TSelUndo> {
public:
  TConvertCodepageUndo() : TUndoStep(ukConvertCodepage) {}
  void PerformUndo() override;
  void PerformRedo() override;

  bool asciiFrom = false, asciiTo = false;  // rows held as raw 8-bit characters before, after
  bool bomFrom = false, bomTo = false;      // a byte-order mark is written, before and after
  int cpFrom = 0, cpTo = 0;                 // the line store's code page before and after
  // The text of every row before the conversion, row 0 first; absent when nothing converted.
  std::optional<std::vector<std::wstring>> wList;
};

// A switch between text and hex editing of a modified document. Undo reports the beginning of
// hex editing, redo its end; as its caret values are 0 the caret goes to the document start.
class TEnterHexEditUndo : public TUndoStep<TEnterHexEditUndo, TUndo> {
public:
  TEnterHexEditUndo() : TUndoStep(ukEnterHexEdit) {}
  void PerformUndo() override;
  void PerformRedo() override;
};
