#pragma once
// Replace all over one text, apart from any thread or window: the new text in one pass, a row
// for every replacement, the change records and row list of the undo step, and the row changes
// that keep the document's per-row flags with their lines. The search worker runs it on its own
// copy of the document's text; the editor applies the outcome once on the GUI thread
// (TQvMemo::ApplyReplaceAll).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/AdvSearchTypes.h"
#include "search/SearchEngine.h"

class TPerlRegEx;
class TReplaceAllUndo;

namespace advsearch {

// One row taken out of or put into the document's line store, in the order they are applied;
// Line counts logical lines of the store as it is at that moment.
struct TRowChange {
  bool Insert = false;
  int Line = 0;
};

// A replacement as a row shown later from the new text: its line (0-based, of the new text), its
// column in that line, the replacement's length, where the line starts in the new text, and the
// found text it replaced (valid during the call only).
struct TCompactRow {
  int Line = 0, PosX = 0, Len = 0;
  size_t LineStart = 0;
  std::wstring_view Found;
};

struct TReplaceAllInput {
  TAdvSearchOptions Options;  // sFind, sReplace, bCase, bReplacePreserveCase, bRegular, skip and word rules
  std::wstring File;          // the rows' file
  int StartOffset = 0;        // 0-based: the text before it is kept as it is
  int HexBytesPerRow = 0;     // binary-mode documents: rows are hex rows
  // True when the occurrence at 0-based Line and Column of the old text is in a skipped
  // comment or string (plain methods only).
  std::function<bool(int Line, int Column)> InSkippedSyntax;
  std::function<bool()> Stop;  // polled between replacements; true ends the run with nothing replaced
  // When set, the change records go straight into this undo step (its record operations)
  // rather than into Out.ZipText: a run of millions of replacements then builds no text of them.
  TReplaceAllUndo* Records = nullptr;
  // When set, a plain method whose find and replace texts hold no line break, in a text that is
  // not shown as hex rows, hands each replacement here rather than making its row: its shown
  // line is then read from the new text when it is shown (TSearchRowRecords), so a run of
  // millions of replacements writes no text of its own for them. A run stopped then still
  // gives the whole new text (with the replacements made so far), which its rows read.
  std::function<void(const TCompactRow&)> EmitCompact;
};

struct TReplaceAllOutput {
  std::wstring NewText;               // the whole new text (LF line breaks, like the old one)
  int Count = 0;                      // replacements made
  std::vector<TRowChange> RowChanges; // applied in order before the new text is put in
  std::vector<int> ChangedLines;      // logical lines of the new text to flag as changed, ascending, once each
  // The undo step's change records: per replacement the found text, #4, the replacement, #4,
  // its 1-based position in the old text, #4, in the new text, and #1 (empty when they went
  // into In.Records).
  std::wstring ZipText;
  // The undo step's row list (what stands between its two #1): empty, or rows each ended by
  // "|", a "+" (rows put in, numbered in the new text) or "-" (rows taken out, numbered in the
  // old text) before the first and wherever the kind changes.
  std::wstring RowList;
  bool Stopped = false;               // Stop ended the run: nothing is to be applied
};

// Which way a request replaces.
enum class TReplaceMethod { None, Pattern, CaseInsensitive, Exact };
TReplaceMethod ReplaceMethodOf(const TAdvSearchOptions& Options);

// Replaces every match of In.Options in T from In.StartOffset on; each replacement is handed to
// Emit as a replacement row. A pattern the engine rejects raises ERegularExpressionError.
void ReplaceAllText(const std::wstring& T, const TReplaceAllInput& In, TPerlRegEx& Re,
                    const std::function<void(TAdvSearchItem&&)>& Emit, TReplaceAllOutput& Out);
// The same over a text the caller gives up (the worker's own copy of a document): for a plain
// method whose replacement is no longer than the find text, without the whole-word, tag, syntax
// and hex rules, the new text is written over the old one as it is read and handed over as
// Out.NewText, so a large document needs no second text of its size. T holds nothing useful after.
void ReplaceAllText(std::wstring&& T, const TReplaceAllInput& In, TPerlRegEx& Re,
                    const std::function<void(TAdvSearchItem&&)>& Emit, TReplaceAllOutput& Out);

// A replacement after a row's own on its line: where it stands in the shared line, its length
// there, and the found text it replaced.
struct TLaterReplacement {
  int PosX = 0, Len = 0;
  std::wstring_view Found;
};
// The shared Line with each of Later (in order along the line) taken back: the line as it read
// right after the row before them was replaced, whole.
std::wstring TakeBackLater(std::wstring_view Line, const std::vector<TLaterReplacement>& Later);
// The text shown for Rows[K] and the column of its first character: the row's own text, or for
// a row whose line is shared the line as it read after its replacement, cut as a shown line.
std::wstring ShownRowText(const std::vector<TAdvSearchItem>& Rows, size_t K, int& TextOffset);

}  // namespace advsearch
