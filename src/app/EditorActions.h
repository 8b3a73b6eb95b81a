#pragma once
// Actions over the window's current document editor. Each creator makes its actions owned by
// Owner (so that the shortcut file finds them by name) and adds them to List; Current gives the
// editor the commands work on, or null when there is none.
#include <functional>

#include "platform/ActnList.h"

class TQvMemo;

// The common enabling test of editing commands: an editor that shows text it may change, that
// is, not binary data, not the hex view and not in synchronised editing. Read-only documents
// count as editable: the editor itself refuses their edits.
bool IsMemoEditable(const TQvMemo* Memo);

// The editing commands that forward to one editor routine: undo and redo, the clipboard, the
// delete by mode, line operations, selecting all, column mode, case, indentation, comments and
// the bookmark commands, each with its default shortcut, category "Edit", "Format" or "Search",
// and its enabling rule.
void CreateEditorActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current);

// The text tools: tabs to spaces, spaces to tabs (all or leading only), trailing blanks removed,
// and the six one-step sorts (ascending, descending, numeric both ways, unique both ways). Each
// is enabled while there is a current editor that may be edited; their shortcuts come from the
// shortcut file (none by default).
void CreateTextToolActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current);

// The caret, selection, line, marked-row and word commands (categories "Edit", "Search" and
// "Cursor") with their default shortcuts. Those whose keys an edit box of the window also uses
// (Home, End, the word moves, Insert, Ctrl+Del, Ctrl+Backspace) are enabled only while the
// editor has the caret; the others while it may be edited.
void CreateCaretActions(TComponent* Owner, TActionList& List, std::function<TQvMemo*()> Current);

// The annotation bar of one editor as [EditorMisc] ShowAnnotationBar says: a panel on the
// editor's tab sheet, aligned right beside the editor, [EditorMisc] AnnotationBarWidth pixels at
// 96 pixels per inch scaled to PixelsPerInch; the editor paints it and takes its clicks.
// Switched off, the panel goes.
void ApplyAnnotationBar(TQvMemo& Memo, int PixelsPerInch);
