#pragma once
// Copying and cutting that add to what the clipboard already holds instead of replacing it: the
// editor's text is appended to the clipboard's text, so several pieces can be gathered one
// after the other and pasted together.
//
// A whole line (copied because nothing was selected) is marked on the clipboard by the units
// 0, 0, 0, 1 after its text (they stand behind the text's end, so a reader that stops at the
// first null never sees them); appending to marked text keeps the mark.
#include <string>

class TQvMemo;

// Appends the selection (in multi-edit mode the selections of every cursor, one line each; with
// no selection and "copy line to clipboard" on, the caret's line with its line break) to the
// clipboard's text. Nothing in the hex view or when there is nothing to copy. Returns the text
// appended; a clipboard that cannot be opened shows "Cannot access the clipboard!" and changes
// nothing. Recorded as one macro step.
std::wstring acnCopyAndAppend(TQvMemo& Memo);
// The same, then what was appended is removed from the document: the selections, or with no
// selection the caret's whole line with its line break (which is appended then whatever the
// line setting says, so a cut never removes text the clipboard did not take). Refused in a
// read-only document, in comparison mode and in the hex view. Recorded as one macro step of its
// own, so that playing it cuts exactly as it did.
std::wstring acnCutAndAppend(TQvMemo& Memo);
