#pragma once
// The undo operations of changes that touch the whole document or many lines at once: replace
// all and the whole-document clean-ups (one TReplaceAllUndo), and the commands that remove
// lines or put them in a new order (blank lines, compressing, trailing blank lines, marked
// lines, duplicate lines, sorting). Their undo and redo reach the editor (TUndoEditor, QvMemoUndoEditor.h) behind
// the host they are given; on any other host they do nothing.
//
// Row numbers kept in these records are logical line numbers taken when the change was made.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memo/store/QvMemoTypes.h"
#include "memo/undo/QvMemoUndo.h"

class TQvMemoStrings;

// ---- Whole-document changes ------------------------------------------------------------------
// The first character of UndoText tells the kind of change; the codes are the same wherever a
// command records one.
namespace replaceall {
inline constexpr wchar_t kReplace = 1;          // replace all: the row list in UndoText
inline constexpr wchar_t kTrailingBlanks = 4;   // trailing blanks: the removed tails in UndoText
inline constexpr wchar_t kTabsToSpaces = 5;
inline constexpr wchar_t kSpacesToTabs = 6;
inline constexpr wchar_t kLeadingSpacesToTabs = 7;
inline constexpr wchar_t kRemoveCharacters = 8;  // followed by the removed characters' codes
inline constexpr wchar_t kInsertText = 11;
// Zero-width characters removed; a code no other kind uses.
inline constexpr wchar_t kZeroWidth = 14;
}  // namespace replaceall

// One step for a change over many lines. The clean-up commands keep, for each changed logical
// line, its number and its whole old text as one entry of a list (a line may hold any
// character, so no separator inside a text could tell the entries apart); trailing blanks keep
// "n:removed tail|" in UndoText after the #4 (a tail holds only blanks). Replace all keeps its row list in UndoText ("#1", then "+" or "-" and
// row numbers each ended by "|", then "#1") and its change records (handed over in the text
// form of ZipText, kept flat: see SetChangeRecords), and carries the change history of every
// logical line across.
class TReplaceAllUndo : public TUndoStep<TReplaceAllUndo, TUndo> {
 public:
  TReplaceAllUndo() : TUndoStep(ukReplaceAll) {}
  // The caret keeps its row and visual column; the selection is cleared.
  void Play(TUndoDirection Direction) override;
  void PerformUndo() override;
  void PerformRedo() override;

  // ---- Recording replace all (the search worker fills these while it replaces) ----
  // The change history of the logical lines before the replacements, one entry per line.
  void SetChangedLineCount(int count);
  // Nothing for an index outside 0 .. count - 1.
  void SetChangedLine(int index, bool bSaved, int nChangeValue);
  // Every line's history and saved flag at once (the count is the shorter list's length).
  void SetChangedLines(std::vector<int> History, std::vector<bool> Saved);
  int GetChangedLineCount() const { return FLineCount; }
  std::pair<bool, int> GetChangedLine(int index) const;
  // One replacement, in text order: positions are 1-based in the whole text joined with LF,
  // before and after the replacements. Raises Exception, with nothing added, for a record that
  // does not follow the ones before it (it starts inside the previous found text, or its two
  // positions disagree with the lengths replaced before it).
  void AddChange(std::wstring_view found, std::wstring_view replacement, int posBefore, int posAfter);
  // The change records in the text form the search worker writes (per replacement: found text,
  // #4, replacement, #4, position before, #4, position after, #1), replacing those held. Each is
  // checked as AddChange checks it; a damaged list raises Exception and leaves no record. They
  // are kept flat, a record two numbers beside the distinct texts, so that a run of millions of
  // replacements keeps neither a copy of that text nor an object per replacement.
  void SetChangeRecords(const std::wstring& Records);
  // The records held, in that text form again.
  std::wstring GetChangeRecords() const;
  int GetChangeCount() const { return static_cast<int>(FRecordPos.size()); }
  // Puts the replacements the records hold into the rows they touch, each rewritten where it
  // stands, when that gives the store what taking NewText whole would (the records neither hold
  // nor make line breaks, each line is one row the store would cut no other way, and NewText
  // has the length the records give the rows' text): rows no replacement touches are not
  // written at all, and a replacement as long as its found text is written over it. False,
  // with nothing changed, when it would not; raises, with nothing changed, when a found text is
  // not where its record says.
  bool PutIntoRows(TQvMemoStrings& Lines, const std::wstring& NewText) const;
  // Room for about Count more records, taken at once.
  void ReserveChanges(size_t Count) {
    FRecordPos.reserve(FRecordPos.size() + Count);
    FRecordText.reserve(FRecordText.size() + Count);
  }
  // Rows the replacements added (as numbered after the replacements) or took away (as numbered
  // before them), in ascending order. One record made by these holds only one of the two kinds;
  // undo and redo also read lists that carry a sign wherever the kind changes (the search
  // worker writes those).
  void AddInsertedRow(int row);
  void AddRemovedRow(int row);

  // ---- The old lines of a clean-up, in ascending line order ----
  struct TOldLine {
    int Line;  // logical line number
    std::wstring Text;
  };
  void AddOldLine(int Line, std::wstring Text) { FOldLines.push_back({Line, std::move(Text)}); }
  const std::vector<TOldLine>& GetOldLines() const { return FOldLines; }

  // ---- Arguments of the insert-text command, kept for its redo (logical lines, not rows) ----
  int GetStartLine() const { return FStartLine; }
  void SetStartLine(int Value) { FStartLine = Value; }
  int GetEndLine() const { return FEndLine; }
  void SetEndLine(int Value) { FEndLine = Value; }
  // The texts inserted at line starts and ends are the base's StartString and EndString.
  int GetIncrement() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  bool GetNonBlankStart() const { return FNonBlankStart; }
  void SetNonBlankStart(bool Value) { FNonBlankStart = Value; }
  bool GetSkipBlankLines() const { return FSkipBlankLines; }
  void SetSkipBlankLines(bool Value) { FSkipBlankLines = Value; }
  bool GetTrimStart() const { return FTrimStart; }
  void SetTrimStart(bool Value) { FTrimStart = Value; }
  bool GetTrimEnd() const { return FTrimEnd; }
  void SetTrimEnd(bool Value) { FTrimEnd = Value; }

 private:
  // The kind: the first character of UndoText (replace all when it is empty).
  wchar_t Kind() const;
  // Replace all and trailing blanks are undone and redone from the record alone; false for
  // the other kinds.
  bool PerformFromRecord(bool bUndo);
  void ReplaceAllStep(bool bUndo);
  // The other side of the replacements, built from the current text: undo puts each found text
  // back where its replacement stands, redo the replacement where the found text stands. Raises
  // when a record does not fit the text, so that a history that no longer matches is never
  // applied half.
  std::wstring RebuildText(std::wstring Text, bool bUndo) const;
  // Whether the records can be undone and redone row by row in this store: they neither hold
  // nor make line breaks, and each line is one row that the store would cut no other way.
  bool RowsTakeRecords(const TQvMemoStrings& Lines) const;
  // The same rebuilding done on the rows the records touch, each rewritten where it stands
  // (TQvMemoStrings::PatchRows). False, with nothing changed, when a row cannot take its new
  // text alone or the text would not come out Length characters long (-1: any length), the
  // whole text being rebuilt then; raises as RebuildText does, with nothing changed, when a
  // record does not fit its row. The horizontal range grows as when the store takes a whole
  // text.
  bool PatchRecords(TQvMemoStrings& Lines, bool bUndo, int64_t Length) const;
  // One pass over the rows' marks: with History, every line's history and saved flag (at its
  // first row) taken into History and Saved; with bRestore, the ones this step holds put back,
  // the changed flag following from the history. A mark that outgrows its row's slot goes into
  // an attribute made for it after the pass.
  void ExchangeMarks(TQvMemoStrings& Lines, std::vector<int>* History, std::vector<bool>* Saved, bool bRestore) const;
  void OldLinesUndo();
  void TrailingBlanks(bool bUndo);

  std::vector<TOldLine> FOldLines;
  // Replace all's change records: per record the 0-based place of its found text in the old
  // text and the index of its texts in FRecordTexts (their place in FRecordChars); a record's
  // place in the new text follows from the lengths replaced before it (FRecordShift in all).
  struct TRecordTexts {
    uint32_t Found, FoundLength, Replacement, ReplacementLength;
  };
  std::vector<uint32_t> FRecordPos;
  std::vector<uint32_t> FRecordText;
  std::vector<TRecordTexts> FRecordTexts;
  std::wstring FRecordChars;
  int64_t FRecordShift = 0;
  // The texts of the last records added, tried before adding new ones (a plain replace has one
  // pair, a case-preserving one a few).
  static constexpr size_t kRecentTexts = 8;
  uint32_t FRecentTexts[kRecentTexts] = {};
  size_t FRecentCount = 0;
  void AddRecord(std::wstring_view Found, std::wstring_view Replacement, int64_t PosBefore, int64_t PosAfter);
  // Record K seen from one side: where it stands in the text being rewritten (Shift: the new
  // minus old length of the records before it, which moves it when undoing), the text there,
  // the text to put in its place, and its own new minus old length.
  struct TRecordStep {
    int64_t At;
    std::wstring_view Here, Put;
    int64_t Growth;
  };
  TRecordStep StepOf(size_t K, bool bUndo, int64_t Shift) const {
    const TRecordTexts& t = FRecordTexts[FRecordText[K]];
    const std::wstring_view chars(FRecordChars);
    const std::wstring_view found = chars.substr(t.Found, t.FoundLength);
    const std::wstring_view replacement = chars.substr(t.Replacement, t.ReplacementLength);
    return {int64_t(FRecordPos[K]) + (bUndo ? Shift : 0), bUndo ? replacement : found, bUndo ? found : replacement,
            int64_t(t.ReplacementLength) - int64_t(t.FoundLength)};
  }
  void ClearRecords();
  std::vector<int> FChangedLinesArray;
  std::vector<bool> FSavedChangedLinesArray;
  int FLineCount = 0;
  int FEndLine = 0;
  int FIncrement = 0;
  bool FNonBlankStart = false;
  bool FSkipBlankLines = false;
  int FStartLine = 0;
  bool FTrimEnd = false;
  bool FTrimStart = false;
};

// ---- Lines removed -----------------------------------------------------------------------------

// The marks a removed row carried, which undo gives back with it: a numbered bookmark (with its
// place in the view) and a line mark. Only rows that had one are kept, each by its place in
// its step's record of removed rows (Entry).
class TRemovedRowMarks {
 public:
  // Keeps the marks of Row, when it has any, as those of Entry (entries come in rising order).
  void Note(const TQvMemoStrings& Lines, int Row, size_t Entry);
  // Gives Row the marks kept for Entry. A bookmark number that another row holds by now stays
  // there: the row comes back without it.
  void Restore(TQvMemoStrings& Lines, int Row, size_t Entry) const;
  // Forgets the marks of entries from Entries on (rows that were not removed after all).
  void Truncate(size_t Entries);
  bool Empty() const { return FMarks.empty(); }

 private:
  struct TMarks {
    size_t Entry;
    int Bookmark;
    int BookmarkOffset;
    bool Linemark;
  };
  std::vector<TMarks> FMarks;
};

// Blank rows deleted in a range: UndoText holds their numbers, each followed by "|"; BlankLines
// their texts (which may hold spaces or tabs) in the same order.
class TDeleteBlankLinesUndo : public TUndoStep<TDeleteBlankLinesUndo, TSelUndo> {
 public:
  TDeleteBlankLinesUndo() : TUndoStep(ukDeleteBlankLines) {}
  void PerformUndo() override;
  void PerformRedo() override;
  std::vector<std::wstring>& BlankLines() { return FBlankLines; }
  const std::vector<std::wstring>& BlankLines() const { return FBlankLines; }
  // Records a removed row: its text and the line break before it (kept on the row).
  void AddBlankLine(const TQvMemoStrings& Lines, int Row);

 protected:
  using TUndoStep::TUndoStep;
  // Puts the removed rows back, last first, each with its change mark; with bFlagAbove the row
  // above each is flagged.
  void InsertBack(bool bFlagAbove);
  // Before a redo removes the rows again: keeps their change marks as they stand.
  void KeepMarksAgain();
  std::vector<std::wstring> FBlankLines;
  // The break before each removed row, in the same order: 1 CR, 2 LF, 3 CR LF.
  std::vector<uint8_t> FBlankBreaks;
  TRemovedRowMarks FBlankMarks;
};

// Runs of blank rows compressed; the same record, and whether one blank row of each run stayed.
class TCompressLinesUndo : public TUndoStep<TCompressLinesUndo, TDeleteBlankLinesUndo> {
 public:
  TCompressLinesUndo() : TUndoStep(ukCompressLines) {}
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetPreserveOneBlankLine() const { return FPreserveOneBlankLine; }
  void SetPreserveOneBlankLine(bool Value) { FPreserveOneBlankLine = Value; }

 private:
  bool FPreserveOneBlankLine = false;
};

// Empty rows removed at the end of the document: UndoText is their number; Marks the marks of
// the removed rows and Breaks the line break before each (1 CR, 2 LF, 3 CR LF), entry 0 the
// last row.
class TDeleteTrailingBlankLinesUndo : public TUndoStep<TDeleteTrailingBlankLinesUndo, TSelUndo> {
 public:
  TDeleteTrailingBlankLinesUndo() : TUndoStep(ukDeleteTrailingBlankLines) {}
  void PerformUndo() override;
  void PerformRedo() override;
  // Records the next removed row (from the bottom): its marks and the break before it.
  void AddRow(const TQvMemoStrings& Lines, int Row);
  TRemovedRowMarks Marks;
  std::vector<uint8_t> Breaks;
};

// Rows with a bookmark or a line mark deleted: UndoText holds pairs of lines (the row number,
// then the row's text), CR LF between all of them.
// Marks keeps each deleted row's bookmark number (-1 for none), line mark and change mark, in
// the same order, so that undo gives the rows back marked.
class TDelBookmarkedLinesUndo : public TUndoStep<TDelBookmarkedLinesUndo, TSelUndo> {
 public:
  TDelBookmarkedLinesUndo() : TUndoStep(ukDelBookmarkedLines) {}
  void PerformUndo() override;
  void PerformRedo() override;
  struct TMarks {
    int Bookmark;
    bool Linemark;
    TUndoRowMark Change;
  };
  std::vector<TMarks> Marks;
};

// Rows deleted one by one (duplicate lines): one "row=text" entry per row, in the order removed.
// With Unique it is the second half of a sort that dropped duplicates, undone and redone
// together with it.
class TDeleteLinesUndo : public TUndoStep<TDeleteLinesUndo, TSelUndo> {
 public:
  TDeleteLinesUndo() : TUndoStep(ukDeleteLines) {}
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetUnique() const override { return Unique; }

  bool Unique = false;
  std::vector<std::wstring> wStrings;
  // The line break before each removed row, in the order of wStrings: 1 CR, 2 LF, 3 CR LF.
  std::vector<uint8_t> Breaks;
  TRemovedRowMarks Marks;
  // Records a removed row: its entry and the break before it (kept on the row).
  void AddRow(const TQvMemoStrings& Lines, int Row, std::wstring Entry);

 private:
  // The recorded rows put back (bUndo) or deleted again.
  void Rows(bool bUndo);
};

// A dropped row of a sort: its text and a copy of its attribute, whose UndoNr is the row's
// index before the sort.
struct TSortDroppedRow {
  std::wstring Text;
  TAttribute Attr;
};

// Rows of a range put in a new order. nLines[i] is the index before the sort of the row the sort
// put at UndoSelStartY + i. wStrings holds the rows the sort itself dropped as duplicates (nLines
// still covers them); with Unique a TDeleteLinesUndo recorded the dropping instead.
class TSortUndo : public TUndoStep<TSortUndo, TSelUndo> {
 public:
  TSortUndo() : TUndoStep(ukSort) {}
  // The dropped rows are copied by content: two steps share nothing.
  TSortUndo(const TSortUndo& Other);
  TSortUndo& operator=(const TSortUndo& Other);
  void PerformUndo() override;
  void PerformRedo() override;
  bool GetUnique() const override { return Unique; }

  bool Unique = false;
  std::vector<int> nLines;
  std::unique_ptr<std::vector<TSortDroppedRow>> wStrings;
};

// Puts rows first .. first + label.size() - 1 in a new order: the row at offset i goes to row
// label[i] (the labels are those rows' numbers, each once). Rows move whole, text and
// attribute: all at once when the labels are the range's own row numbers, else by swaps.
void PlaceRowsByLabels(TQvMemoStrings& lines, int first, std::vector<int> label);
