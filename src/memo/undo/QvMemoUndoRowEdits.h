#pragma once
// Primitive row edits: what a step changed, kept so that one routine can make the change and
// take it back. An edit says that at row Row, character Pos (from 0), the text Removed was
// replaced by Inserted; the texts hold L'\n' between rows, so that an edit may span rows.
#include <string>
#include <vector>

class TQvMemoStrings;

struct TRowEdit {
  int Row = 0;
  int Pos = 0;
  std::wstring Removed;
  std::wstring Inserted;
};

// Applies edits forward (in order: Removed goes, Inserted comes) or backward (each turned round,
// last edit first), so that applying a list backward after forward gives the rows back.
//
// An edit whose text to take out does not stand at its place is passed over: the history no
// longer fits that row, and nothing of the row is cut. Text that only goes in is put in at the
// row's end when its position lies past it (or at the start when before it).
//
// Every L'\n' is the break before a following row, so an edit of whole rows (position 0, both
// texts empty or ending with L'\n') needs the row after them; those rows go and come as rows,
// with their own attributes, and the row after them stays as it is.
//
// Returns the row of every edit applied, in the order applied, for the caller to flag.
std::vector<int> ApplyRowEdits(TQvMemoStrings& lines, const std::vector<TRowEdit>& edits, bool bForward);
