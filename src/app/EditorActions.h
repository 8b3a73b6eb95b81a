#pragma once
// The common enabling test of the commands over the window's current document editor, and the
// editor's annotation bar.
class TQvMemo;

// The common enabling test of editing commands: an editor that shows text it may change, that
// is, not binary data, not the hex view and not in synchronised editing. Read-only documents
// count as editable: the editor itself refuses their edits.
bool IsMemoEditable(const TQvMemo* Memo);

// The annotation bar of one editor as [EditorMisc] ShowAnnotationBar says: a panel on the
// editor's tab sheet, aligned right beside the editor, [EditorMisc] AnnotationBarWidth pixels at
// 96 pixels per inch scaled to PixelsPerInch; the editor paints it and takes its clicks.
// Switched off, the panel goes.
void ApplyAnnotationBar(TQvMemo& Memo, int PixelsPerInch);
