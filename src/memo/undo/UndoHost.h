#pragma once
// The editor services that the undo list and the undo frame call. The editor control derives
// from this class and answers each call with its own member of the same name; the undo code
// knows no more of the editor than this, so that it can be built and tested before the editor.
//
// Rows and columns are the editor's own: rows index the line store, columns count characters
// from 0. Every call must tolerate rows outside the store (answering 0, false or the value
// unchanged), because stored operations may refer to rows that have gone since.
#include <string>

class TUndoHost {
public:
  TUndoHost() = default;
  TUndoHost(const TUndoHost&) = delete;
  TUndoHost& operator=(const TUndoHost&) = delete;
  virtual ~TUndoHost() = default;

  // --- Used by the undo list ---
  // Undo or redo availability may have changed (fires the editor's OnUndoChange).
  virtual void UndoChange() = 0;
  virtual bool GetAutoIndent() const = 0;
  virtual void SetAutoIndent(bool Value) = 0;
  virtual void SetMultiEditMode(bool Value) = 0;
  // Snippet tab-stop navigation: the number of tab stops (0: none) and the current one.
  virtual int GetClipTabs() const = 0;
  virtual int GetClipTabIndex() const = 0;
  // Ends the snippet tab-stop navigation; may delete operations from the undo list.
  virtual void ExitExpandClip() = 0;
  virtual int GetCurX() const = 0;
  virtual int GetCurY() const = 0;
  virtual void Invalidate() = 0;
  // True while the editor is being destroyed; the list then tells it nothing.
  virtual bool IsDestroying() const = 0;
  // Hands a trace line to the editor's OnDebugWrite (Sender null) when that event is assigned.
  virtual void DebugWrite(const std::wstring& ws, bool bHeading) = 0;
  // Lets the editor's OnMemoReadLanguageValue replace value with the user-interface text.
  virtual void ReadLanguageValue(const std::wstring& section, const std::wstring& key,
                                 std::wstring& value) = 0;
  // A simple message box with an OK button, centred on the screen.
  virtual void ShowMessage(const std::wstring& text) = 0;

  // --- Used by the frame every operation's undo and redo runs in ---
  // The line store's change notification; detached while an operation changes rows.
  virtual void DetachLinesOnChange() = 0;
  virtual void AttachLinesOnChange() = 0;
  // Logical position (character in the logical line, logical line) to the row and column of
  // the current word wrapping, and back.
  virtual void GetWrappedPos(int& cx, int& cy) = 0;
  virtual void GetUnwrappedPos(int& cx, int& cy) = 0;
  // Whether the row is hidden in a closed fold (its attribute flag Hidden).
  virtual bool IsLineHidden(int line) = 0;
  virtual void OpenNodesOnHiddenLine(int line) = 0;
  // The row that lies from - line visible rows above row from (0 at least; line itself when it is
  // not above from). One visible row up from row r is GetPrevVisibleLine(r, r - 1).
  virtual int GetPrevVisibleLine(int from, int line) = 0;
  virtual int GetLineLength(int line) = 0;
  // The character index of visual column vx in row line (sv empty: the row's own text).
  virtual int ToRealCursorPos(int line, int vx, const std::wstring& sv) = 0;
  virtual void SetTextCursor(int cx, int cy, bool bClearSelection) = 0;
  virtual void ClearSelection(bool bRedraw) = 0;
  virtual bool GetColumnMode() const = 0;
  // Column mode through its setter (with everything the setter does)...
  virtual void SetColumnMode(bool Value) = 0;
  // ...and the field alone, so that an operation runs in the mode it was recorded in.
  virtual void SetColumnModeValue(bool Value) = 0;
};
