#pragma once
// What a background job knows of its editor: one copy taken on the GUI thread (synchronously)
// before the job starts, so that the job reads no field of the control while it runs. Row texts
// and attributes are not part of it: jobs read those from the line store through its FromThread
// readers and compare ChangeCount before they hand a result over.
#include <cstdint>

struct TJobSnapshot {
  // The caret (row and column, from 0) and the rows in view (first and last shown row).
  int CaretX = 0;
  int CaretY = 0;
  int TopLine = 0;
  int LastVisibleLine = -1;
  int RowCount = 0;

  // Options of the editor the jobs follow.
  bool SpellCheck = false;        // spelling marks wanted (the host allows and answers checks)
  bool Folding = false;           // fold regions wanted
  bool HasSyntax = false;         // a syntax is in force (not plain text)
  bool IsJson = false;            // the document's kind, for the tag trees
  bool IsXml = false;
  bool IsHtml = false;
  bool HighlightCurrentNode = false;
  bool HighlightBraces = false;
  bool HighlightBracesWhenInside = false;
  bool HighlightWordInsideMethod = false;
  bool ActivePage = true;         // the editor's tab is the one shown
  int TabSize = 8;

  // The line store's change count when the snapshot was taken: a result computed from rows read
  // at this count is dropped when the store has changed since.
  uint64_t ChangeCount = 0;
};
