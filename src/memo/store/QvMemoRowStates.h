#pragma once
// The tokenizer's per-row results, kept apart from the row attributes so that tokenizing a
// document gives no row an attribute object of its own: a 200-byte attribute for each row of a
// huge file would cost several times the text.
//
// Each row holds two offsets into one byte buffer: its state (the state at the row's end with
// the changes inside the row) and its row fields (brackets met, visual indent). A state is
// stored as the number of its end state in a table of distinct end states (most rows end in the
// same state) and its changes as (column, number of a distinct change record) pairs, all as
// variable-length integers; a typical row takes a handful of bytes. Rewritten rows leave their
// old bytes behind; the buffer is compacted when those outweigh the live ones.
//
// Not thread-safe: the editor calls every member under its line store's lock (the worker writes
// states too). Rows are addressed by number; the editor marks the states from an edited row down
// as no longer valid, as it did with states kept in the attributes.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "memo/store/QvMemoTypes.h"

class TRowStates {
 public:
  // The stored state of Row into Out, with its list of changes only when WithList; its valid
  // flag (bit 0) tells whether it is still valid. False when the row has none stored.
  bool Get(int Row, TStyle& Out, bool WithList) const;
  bool Has(int Row) const { return Row >= 0 && Row < static_cast<int>(FState.size()) && FState[Row] != 0; }
  bool IsValid(int Row) const { return Has(Row) && (FState[Row] & kValid) != 0 && Row < FStaleStates; }
  // The first row from From up to (not including) To without a valid state; To when every one
  // has one. Reads only the row table, never a state.
  int FirstInvalid(int From, int To) const;
  // Stores S as Row's valid state; the second form with the change list List instead of S's.
  void Set(int Row, const TStyle& S);
  void Set(int Row, const TStyle& S, std::span<const TLineStyle> List);
  // Rows from From on keep their states (a stale state is still a usable start) but no longer
  // count as valid. At once, whatever the rows below: a mark, which a state written below it
  // moves down to its row (clearing the valid flags it passes).
  void Invalidate(int From);
  // Forgets every row from Count on.
  void Truncate(int Count);
  // The editor cleared the states from row From on for an edit; the document has Count rows.
  void Cleared(int From, int Count);
  // As Cleared, for an edit that changed the text of row Edited alone (From <= Edited, the row
  // count unchanged). The rows below it keep what they depend on (their text and place), so
  // once a row at or below Edited is stored with the end state it had before, every row below
  // it counts as valid again as it did before the edit: restyling stops where the state stops
  // changing. Holds only while no other kind of clear came since the states were last all
  // valid; otherwise this is Cleared.
  void ClearedRow(int From, int Edited, int Count);
  // Whether the last Set found the state converged (the rows below became valid again).
  bool Converged() const { return FConverged; }
  // For a restyling pass on its own thread: after a Set of that thread that converged, the first
  // row below it still without a valid state (the row count, or the end of the table, when
  // none); -1 after any other Set of that thread.
  static int ConvergedNextInvalid();
  // Called with the document's row count before states are read or written: rows added or
  // removed since the last clear (an edit may clear first and change its rows after, while a
  // paint in between stores states under the old row numbers) clear again from that row.
  void Follow(int Count) {
    if (Count != FCount) Recount(Count);
  }

  // The row fields a scan found: the brackets by group and the visual indent.
  void SetFields(int Row, const std::wstring (&Braces)[3], int Indent);
  // Row's fields, left in place; false (and nothing written) when it has none.
  bool PeekFields(int Row, std::wstring (&Braces)[3], int& Indent) const;
  // Moves Row's fields out (they are dropped here); false when it has none.
  bool TakeFields(int Row, std::wstring (&Braces)[3], int& Indent);
  void DropFields(int Row);

  // Bytes held, for measurements.
  size_t Bytes() const;

 private:
  static constexpr uint32_t kValid = 0x80000000u;
  static constexpr uint32_t kOffset = 0x7FFFFFFFu;

  // The number of S's end state (S's change list and valid flag aside).
  uint32_t InternEnd(const TStyle& S);
  uint32_t InternChange(const TLineStyle& E);
  // A blob is written straight to the end of the buffer between these two: BeginAppend gives
  // where it starts, EndAppend its offset + 1, or 0 when the buffer is full (the blob is taken
  // back then; 0 never names one).
  size_t BeginAppend();
  uint32_t EndAppend(size_t At);
  size_t StateLength(uint32_t Offset) const;
  size_t FieldsLength(uint32_t Offset) const;
  void CompactIfWasteful();
  void Reset();
  void Recount(int Count);

  // The valid flags and the row fields of the rows from these on count as cleared (INT32_MAX:
  // none); Settle makes that true of the rows down to Row and moves the mark past it.
  static constexpr int kNone = INT32_MAX;
  int FStaleStates = kNone;
  int FStaleFields = kNone;
  void SettleStates(int Row);
  void SettleFields(int Row);

  // Row edits since the states were last all valid: the last row edited (kNone: convergence
  // is off, as after any other clear).
  int FEditedTo = kNone;
  bool FConverged = false;
  bool AllValid() const {
    return FStaleStates >= static_cast<int>(FState.size()) && FStaleFields >= static_cast<int>(FFields.size());
  }

  int FCount = 0;      // the row count at the last clear or recount
  int FClearFrom = 0;  // the first row of the last clear
  std::vector<uint8_t> FBytes;
  size_t FLive = 0;              // bytes of FBytes that rows still name
  std::vector<uint32_t> FState;   // per row: offset + 1 of the state, kValid; 0 none
  std::vector<uint32_t> FFields;  // per row: offset + 1 of the row fields; 0 none
  std::vector<TStyle> FEnds;      // distinct end states (no change list, valid flag clear)
  std::unordered_multimap<size_t, uint32_t> FEndIndex;
  uint32_t FLastEnd = 0;  // the end state stored last
  std::vector<TLineStyle> FChanges;  // distinct change records (column 0)
  std::unordered_map<uint64_t, uint32_t> FChangeIndex;
  struct TRecent {
    uint64_t Key = 0;
    uint32_t Id = UINT32_MAX;  // none
  };
  static constexpr size_t kRecent = 16;
  TRecent FRecent[kRecent];
};
