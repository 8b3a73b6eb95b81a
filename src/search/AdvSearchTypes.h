#pragma once
// What the search worker (TAdvSearchThread, AdvSearchThread.h) hands to the main window, and
// what it asks of it. The worker never touches a window or an editor itself: every call below
// runs on the GUI thread, made by the worker through a synchronous call (it waits meanwhile).
//
// Rows reach the sink in batches, in the order they were found: one batch per searched text
// (a document or a file), or sooner when a text takes long (about every 50 ms), so the window
// stays responsive and a long run shows its rows as it goes. A folder run's batches are queued
// rather than waited for (still on the GUI thread, in order, all before SearchDone). A replace
// all in a text document hands its rows over once, as one compact list (AddSearchRows), before
// the replaced text is put in.
#include <memory>
#include <string>
#include <vector>

#include "search/RowString.h"

class TQvCustomMemo;
class TSearchRowRecords;

// One result row: a match, or a replacement of a replace-all run. A run hands over millions of
// them, so a row is numbers and texts that share counted pieces (RowString.h): the worker writes
// its rows' texts one after the other into pieces of its own (TRowTextArena) rather than giving
// each row strings of its own, and the window's results keep the pieces, not copies. (A row's
// hint, which the results tree could show, is always empty and so not carried.)
struct TAdvSearchItem {
  TRowString sFile;          // path of the document or file searched (an unsaved document: its path field, may be empty)
  TRowString sText;          // the row text shown: the line, cut to at most 257 characters with "..." where it was cut
  TRowString wsMatch;        // the matched text (count runs list the distinct ones)
  TRowString sHexAddress;    // hex rows: "0x" and the row's start offset as 8 upper-case hex digits; empty for text rows
  int line = 0;              // 0-based line of the match (line feeds before it); 0 for a hex row
  int posx = 0;              // 0-based column of the match in its line; for a hex row the 1-based text position
  int slen = 0;              // length of the found text in the searched text
  int len = 0;               // length highlighted in sText: the match, or the replacement of a replacement row
  int textoffset = 0;        // column (in the line) of the first character of sText; posx - textoffset is the match's place in sText
  bool bReplace = false;     // the row is a replacement (sText reads as the line after replacing)
  // A replace all's rows on one line (a few dozen at most) share one text: sText is then the
  // whole line as it reads after the last of them, each row's found text (wsMatch) lies after
  // it in the same piece, and textoffset is 0. Such a row shows that line with the replacements
  // after its own on it taken back, cut as any shown line (advsearch::ShownRowText).
  bool bLineShared = false;
};

// Empties a batch of rows, letting go of the holds its rows' texts have on their pieces a run
// of the same piece at a time: a batch of a replace all is tens of thousands of rows whose
// texts lie in a few pieces, and one atomic step per text costs more than making the row.
inline void ClearRows(std::vector<TAdvSearchItem>& Rows) {
  struct TRun {
    TRowString::TPiece* Piece = nullptr;
    long Holds = 0;
    void Add(TRowString::TPiece* P) {
      if (!P) return;
      if (P != Piece) {
        Flush();
        Piece = P;
      }
      ++Holds;
    }
    void Flush() {
      if (Piece) Piece->Release(Holds);
      Piece = nullptr;
      Holds = 0;
    }
  } runs[4];
  for (TAdvSearchItem& r : Rows) {
    runs[0].Add(r.sFile.Detach());
    runs[1].Add(r.sText.Detach());
    runs[2].Add(r.wsMatch.Detach());
    runs[3].Add(r.sHexAddress.Detach());
  }
  for (TRun& r : runs) r.Flush();
  Rows.clear();
}

// How a run ended; handed over once, after the last batch.
struct TAdvSearchDone {
  std::wstring ErrorMessage;  // the message of a failure that ended a text's search (a bad pattern, ...); empty when none
  int FilesSearched = 0;      // texts searched: documents, or files read (files that could not be read are not counted)
  int FilesWithRows = 0;      // texts that gave at least one row
  int RowsTotal = 0;          // rows handed over (matches, or replacements)
  int Replacements = 0;       // replace-all runs: replacements made (0 for the other runs)
  bool Replaced = false;      // a replace-all run changed the document (its new text is in, one undo step added)
};

// The main window's side of a run (the results tree). Called on the GUI thread only.
class IAdvSearchSink {
 public:
  virtual ~IAdvSearchSink() = default;
  // A batch of rows, in order (never empty).
  virtual void AddSearchItems(const std::vector<TAdvSearchItem>& Items) = 0;
  // A replace all's rows in a text document, all at once and kept compact: the worker keeps
  // them so as it replaces and hands them over before the count. A sink that keeps rows so
  // takes the list as it is; by default its rows come to AddSearchItems, in batches.
  virtual void AddSearchRows(const std::shared_ptr<const TSearchRowRecords>& Rows);
  // The replacement count of a replace-all run, before SearchDone (TMainForm.SetSearchCount).
  virtual void SetSearchCount(int Value) = 0;
  // The run is over: no call of this run follows. The worker object may be released after its
  // thread has finished (not from inside this call: the worker is still waiting on it).
  virtual void SearchDone(const TAdvSearchDone& Done) = 0;
};

// What the worker asks of the main window about its tabs. Called on the GUI thread only; the
// worker asks again at every step, so a tab closed meanwhile is never used.
class IAdvSearchHost {
 public:
  virtual ~IAdvSearchHost() = default;
  // The editor of the active tab; nullptr when the tab holds none.
  virtual TQvCustomMemo* AdvSearchCurrentMemo() = 0;
  // The number of tabs, and the editor of tab Page (nullptr when it holds none), in tab order.
  virtual int AdvSearchPageCount() = 0;
  virtual TQvCustomMemo* AdvSearchPageMemo(int Page) = 0;
};
