#pragma once
// Playing a macro: the steps of a macro store (QvMemoMacroHolder.h) run one after the other in
// one editor, between a TMacroStartUndo and a TMacroEndUndo on the editor's undo list, so that
// one undo takes the whole playback back and one redo does it again. The steps that belong to
// the main window (find, replace all, the colour, go-to and column-fill dialogs) go to an
// IMacroWindow; without one they do nothing.
//
// GUI thread only. The number of the steps in the store is taken once at the start and the
// editor records nothing while it plays, so a playback always ends and never feeds the store it
// reads. A step that raises an error ends the playback: the group is closed first, so what ran
// before it is still one undo step, and the error goes on to the caller. Numbers a file may hold
// in any size (moves, caret offsets) are clamped to what an editor can hold.
#include <string>

#include "memo/editor/QvMemoFindOptions.h"
#include "memo/editor/QvMemoMacroHolder.h"

class TQvMemo;

// A replace-all step: the option bits of its number and the two texts of its value.
struct TMacroReplaceAll {
  bool bCase = false, bMatchWord = false, bRegular = false, bSkipTags = false;
  bool bFromCursor = false, bFromSelection = false;
  std::wstring FindText, ReplaceText;
  bool operator==(const TMacroReplaceAll&) const = default;
};

// The find options a find step's number names (1 case, 2 whole word, 4 skip tags, 8 pattern,
// 16 skip strings, 32 skip comments; 64 is ignored), with the direction of the step.
TQvFindOptions MacroFindOptions(int nr, bool bUp);
// A replace-all step's request: bits 0, 4, 8, 12, 16 and 20 of nr are case, whole word,
// pattern, skip tags, from the caret and in the selection; the value holds the find text and
// the replacement separated by the first no-break space (U+00A0), the replacement being empty
// without one.
TMacroReplaceAll MacroReplaceAllRequest(int nr, const std::wstring& value);

// What the main window does for the steps that are its own, on its current document (the
// editor being played).
class IMacroWindow {
 public:
  virtual ~IMacroWindow() = default;
  // Find next (bUp false) or previous with exactly these options; 1 found, 0 not, -1 a bad
  // pattern. The window's own options are the same afterwards.
  virtual int FindStep(bool bUp, TQvFindOptions Options) = 0;
  // The text later find steps look for.
  virtual void SetFindText(const std::wstring& Text) = 0;
  // Returns only once the replacement is in the document with its undo step.
  virtual void ReplaceAll(const TMacroReplaceAll& Request) = 0;
  // The interactive commands.
  virtual void ColorDialog() = 0;
  virtual void GoToDialog() = 0;
  virtual void ColumnFill() = 0;
  // After a step of the window (which may have served messages): false when Memo is no
  // longer a document of the window, so the playback must not touch it again.
  virtual bool MemoAlive(const TQvMemo& Memo) = 0;
};

class TMacroPlayer {
 public:
  TMacroPlayer(TQvMemo& Memo, IMacroWindow* Window) : FMemo(Memo), FWindow(Window) {}

  // Plays every readable step of Holder. The result is that of the last find-next or
  // find-previous step (true when none ran). A read-only document gets no undo group: none of
  // its edits can run, and it must not look changed.
  bool Play(const TMacroHolder& Holder);

 private:
  // One step; false when it ends the playback.
  bool Step(TMacroCmd cmd, int nr, const std::wstring& value);
  bool EditorStep(TMacroCmd cmd, int nr, const std::wstring& value);
  bool WindowStep(TMacroCmd cmd, int nr, const std::wstring& value);
  // The caret keys: n steps of a key, n being nr or 1 for 0.
  void KeyStep(TMacroCmd cmd, int nr);
  void CloseGroup(bool Group, bool Recording);

  TQvMemo& FMemo;
  IMacroWindow* FWindow;
  bool FResult = true;
  bool FGone = false;  // the editor went away during a window step
};
