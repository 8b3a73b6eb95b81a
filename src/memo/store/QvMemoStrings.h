#pragma once
// The line store of one document: TQvMemoStrings holds the text as rows, each a UTF-16 string
// without line-break characters plus one owned TAttribute. With word wrap or forced wrap on, a
// logical line of the file is held as a first row followed by continuation rows (Wrapped set);
// the line break that ends a logical line is recorded on the row that follows it (LinefeedCR /
// LinefeedLF). Folding hides rows by their Hidden flag; the store keeps the count of the rows
// that are not hidden.
//
// The store belongs to an editor (its host, TMemoStringsHost), whose settings decide tab
// handling, binary mode and wrapping, and which it notifies on whole-text changes. A store
// made without a host behaves as the plain list of TElWideStringList where an operation says
// so.
//
// Threads: everything runs on the GUI thread except the readers whose names end in
// "FromThread", which the editor's background thread calls. Every operation that changes rows
// (their number, order, text or attribute objects) holds the store's monitor lock while it
// does, so such a reader never sees a row half changed; a reader that keeps using an
// attribute after the call holds the lock itself (GetLock) for as long as it does. Change
// notifications are always sent outside the lock.
//
// Row readers never raise for a row outside the store: they give an empty text, 0, or a
// stand-alone attribute with the line-reset values (TAttributeRef frees it).
//
// Storage: the rows live in blocks (TRowBlocks), not in the list's own array, so that an edit
// costs the same in a document of ten rows and of ten million, and a huge file takes little
// more memory than its text. A row's attribute is made the first time something may write to
// it (GetLineAttribute, the attribute setters); until then the row reads as the line-reset
// values with the line break and Wrapped flag it was given.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/QvUniUtils.h"  // TRegExMemoFindEvent
#include "common/QvUnicodeStrings.h"
#include "memo/store/MemoStringsHost.h"
#include "memo/store/QvMemoTypes.h"
#include "memo/store/RowBlocks.h"
#include "platform/SyncObjs.h"
#include "platform/SysUtils.h"  // TDateTime

class TStrings;
class TStream;

// The document's line-break type. The mixed types keep each line's own break; their first
// word says which break new rows get.
enum TSysTextType : uint8_t {
  sttWindows,       // CR LF
  sttUnix,          // LF
  sttMac,           // CR
  sttMixedWindows,
  sttMixedUnix,
  sttMixedMac,
};

// What a load reports besides the rows.
enum class TLoadResult : uint8_t {
  lrNone,          // nothing was read: the file does not exist
  lrLoaded,        // read in the encoding chosen at its start
  // The start of the document passed the UTF-8 test but later bytes are not UTF-8: the whole
  // document was read again in the code page a failed test leads to, so that saving it
  // unedited writes the same bytes.
  lrUtf8Fallback,
};

// Asks the application to choose the code page of a document whose encoding was detected: cp
// holds the detected one, ls the candidates.
using TDetectCPEvent =
    std::function<void(TObject* Sender, uint32_t& cp, TStrings& ls, const std::wstring& Filename)>;
// Progress of a load or parse: i of len; i = -1 when the work is done. A save reports the rows
// written of all rows, at least every tenth of a second while it runs.
using TProgressEvent = std::function<void(int64_t i, int64_t len)>;

// A row as GetPointerToListItem lends it: its text and its attribute (a shared line-reset one
// for a row that has none yet, which must not be written to).
struct TMemoRowItem {
  std::wstring_view FString;
  const TAttribute* FObject = nullptr;
};

class TQvMemoStrings : public TElWideStringList {
 public:
  // memo may be null: a free-standing list.
  explicit TQvMemoStrings(TMemoStringsHost* memo);
  ~TQvMemoStrings() override;

  TMemoStringsHost* GetMemo() const { return FMemo; }

  // ===== Rows ===================================================================================
  // ---- List operations, overridden ----
  // With a host: tabs converted unless PreserveTab or BinaryMode; notifications.
  int Add(const std::wstring& S) override;
  // Each row's attribute becomes a copy of the source item's attribute (or a new one).
  void AddStrings(const TElWideStrings& Strings) override;
  // Text as is, with notifications. An index outside 0..Count does nothing.
  void Insert(int Index, const std::wstring& S) override;
  // Without a host the list's Delete. With one, the caret is kept on its row. Nothing for an
  // index outside the rows.
  void Delete(int Index) override;
  // Every row goes, without notification.
  void Clear() override;
  // The row's text; empty outside the rows.
  std::wstring Get(int Index) const override;
  // Raises on a sorted list or an index outside the rows; text as is; no notification.
  void Put(int Index, const std::wstring& S) override;
  int GetCount() const override { return FRows.Count(); }
  // The blocks size themselves: the capacity is the count, and setting it reserves nothing.
  int GetCapacity() const override { return FRows.Count(); }
  void SetCapacity(int NewCapacity) override {}
  // The row's attribute (made now when the row has none); raises outside the rows.
  TObject* GetObject(int Index) const override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  bool Find(const std::wstring& S, int& Index) const override;
  void Sort() override;
  void CustomSort(const TElWideStringListSortCompare& Compare) override;
  // Swaps two rows in place; no check, no notification.
  void ExchangeItems(int Index1, int Index2);
  // Only a row attribute can be installed: a TAttribute is taken over, any other object freed.
  void PutObject(int Index, TObject* AObject) override;
  // With a host: Clear, AddStrings, the editor refreshed and its syntax state brought up to
  // date. Any other source: the list's Assign.
  void Assign(const TElWideStrings& Source) override;
  using TElWideStrings::Assign;

  // ---- Adding without notification ----
  // Appends s with A as its attribute (the store takes it over; null: a new attribute).
  int AddLine(const std::wstring& s, std::unique_ptr<TAttribute> A);
  // Appends S as is; returns its index.
  int DoAdd(const std::wstring& S);
  // Inserts at Index (below 0: 0; past the end: appended) with tabs converted.
  void DoInsert(int Index, const std::wstring& S);
  void InsertSilent(int Index, const std::wstring& S);
  // Opens nCount - 1 empty rows at Index in one step.
  void PrepareLines(int Index, int nCount);

  // ---- Deleting without notification ----
  void DoDelete(int Index);
  // With IncludeWrapped the continuation rows that follow go too.
  void DeleteSilent(int Index, bool IncludeWrapped);
  // Rows startLine..endLine (and with IncludeWrapped the continuation rows after endLine) in
  // one step. Nothing when the range is not inside the rows.
  void DeleteLinesSilent(int startLine, int endLine, bool IncludeWrapped);
  // Clear without the lock, and IllegalControlCodes cleared.
  void ClearQuick();
  // Empties the row's text. Its attribute is freed (bFreeObject) or handed to the caller; the
  // row always gets a new line-reset attribute in its place.
  std::unique_ptr<TAttribute> ClearLine(int index, bool bFreeObject);

  // ---- Changing a row's text (no notification) ----
  // With a host: the checks of Put, then tabs converted. Without: the list's Put.
  void SetLineString(int Index, const std::wstring& S);
  void SetAt(int line, const std::wstring& S);
  // S before the 1-based position index (appended past the end); the new length, 0 outside.
  int InsertAt(int line, const std::wstring& S, int index);
  // len characters from the 1-based position index; the new length, 0 outside.
  int DeleteAt(int line, int index, int len);
  // Overwrites from the 1-based position index; the row keeps its length (what would run past
  // its end is not written). Nothing outside the rows.
  void OverWriteAt(int line, const std::wstring& S, int index);
  // Appends the source row's text to the destination row.
  void CopyLineTo(int sourceline, int destline);
  // Exchanges texts and attributes; nothing unless both rows exist.
  void SwapLines(int IndexA, int IndexB, bool bTriggerChanged);
  // Rows First.. in a new order, each with its text and attribute: row First + i afterwards is
  // the one that was at First + Order[i]. No notification. Raises, with nothing changed, for an
  // Order that is no permutation (RowBlocks.Reorder.cpp).
  void ReorderRows(int First, const std::vector<int>& Order);
  // Replacements put into the rows they fall in, every row keeping its place and its slot
  // (TRowBlocks::PatchRows, under the lock; QvMemoStrings.Text.cpp). Patches(Take) gives the
  // patches to Take, Count at a time (millions of them in all: a call per patch would cost more
  // than the patching), and runs twice; Check(Row, NewLength, Slot) sees every row, then the
  // whole length with Row -1. No notification.
  using TPatchTake = std::function<void(const TRowBlocks::TTextPatch* Patches, size_t Count)>;
  TRowBlocks::TPatchResult PatchRows(const std::function<void(const TPatchTake&)>& Patches,
                                     const std::function<bool(int Row, size_t Length, uintptr_t Slot)>& Check);
  // Every row's slot word through Fn(Row, Slot), once each in row order, under the lock
  // (TRowBlocks::MapRowSlots): the change marks of many rows at once without an attribute per
  // row. ReadRowSlots only reads them.
  void MapRowSlots(const std::function<uintptr_t(int Row, uintptr_t Slot)>& Fn);
  void ReadRowSlots(const std::function<void(int Row, uintptr_t Slot)>& Fn) const;

  // ---- Reading rows ----
  std::wstring GetLineString(int index) const { return Get(index); }
  // The row's characters as stored (one byte each or UTF-16), for loops over many rows that
  // only scan them: no widened copy per row. Valid until the next change of rows; empty
  // outside the rows.
  TRowChars GetStoredChars(int Index) const { return InRange(Index) ? RowChars(Index) : TRowChars{}; }
  int GetLineLength(int Index) const;
  TAttributeRef GetLineAttribute(int Index) const;
  // The row's own attribute for reading; null when it has none yet (it reads as the line reset)
  // or is outside the rows. Never makes one.
  const TAttribute* PeekLineAttribute(int Index) const {
    return InRange(Index) ? TRowBlocks::AttributeOf(FRows.Slot(Index)) : nullptr;
  }
  // The change mark of a row without an attribute of its own lives in its slot, so that a
  // command that changes a million rows makes no million objects for the change bar. Fn edits
  // the mark; false, with nothing changed, when the row has an attribute or the new mark does
  // not fit in a slot (the caller then writes to the row's attribute). The caller holds GetLock.
  template <class F>
  bool EditSlotChangeMark(int Row, F&& Fn) {
    if (!InRange(Row)) return false;
    const uintptr_t slot = FRows.Slot(Row);
    if (TRowBlocks::AttributeOf(slot)) return false;
    TRowBlocks::TChangeMark m = TRowBlocks::MarkOf(slot);
    Fn(m);
    uintptr_t bits = 0;
    if (!TRowBlocks::MarkBits(m, bits)) return false;
    const uintptr_t value = (slot & TRowBlocks::kFlags) | bits;
    if (value != slot) FRows.SetSlot(Row, value);
    return true;
  }
  // Fn applied to the change mark of every row that has none of its own attribute but a mark
  // (one whose new mark would not fit keeps the old).
  void ForEachSlotChangeMark(const std::function<void(TRowBlocks::TChangeMark&)>& Fn);
  // Fn applied to the change mark of every row without an attribute of its own, marked or not,
  // a block whose rows share one slot word at once (so marking every row of a huge document
  // gives no block a slot array). False, with nothing changed, when some row's new mark would
  // not fit in its slot. Rows with an attribute are the caller's (QvMemoStrings.Marks.cpp).
  bool EditAllSlotChangeMarks(const std::function<void(TRowBlocks::TChangeMark&)>& Fn);
  // The row's attribute for reading: its own, or the shared line reset its flags give; never
  // makes one (a walk over every row of a large file must not give each row an object). The
  // row must exist; off the GUI thread the caller holds GetLock while it reads.
  const TAttribute& ReadLineAttribute(int Index) const { return *Attr(Index); }
  // A copy of the row's attribute (a new line-reset one outside the rows).
  std::unique_ptr<TAttribute> GetLineAttributeObject(int Index) const;
  // The row's text and attribute for loops that walk rows; null outside. The item lives in
  // the store and holds the last row asked for until the next call or change.
  const TMemoRowItem* GetPointerToListItem(int index) const;
  // False for a row outside the store.
  bool GetHiddenLine(int index) const;
  bool IsLineWrapped(int Index) const;
  void SetHiddenLine(int index, bool value);
  int GetSpellList(int Index, std::vector<TSpellRec>& aSpellList) const;
  void ClearSSA();
  // Calls Fn(row, attribute) for every row that has an attribute object of its own, in row
  // order, under the lock; the other rows read as the line-reset values and stay without one.
  // For walks that only concern what was written to rows (changes, bookmarks, marks), which
  // must not give each of a huge document's rows an attribute. From skips the rows above it.
  void ForEachOwnAttribute(const std::function<void(int Row, TAttribute& A)>& Fn, int From = 0) const;

  // ---- Attributes ----
  // A new TAttribute with the line reset.
  std::unique_ptr<TAttribute> CreateAttribute() const;
  // The reset every new row's attribute gets; the line-break pair follows SysTextType.
  void ResetAttribute(TTextAttribute& A) const;
  std::unique_ptr<TAttribute> CopyAttribute(const TTextAttribute* aValue) const;
  // Copies Value into the row's own attribute (the row keeps its line break and the fields
  // that belong to its text). Nothing outside the rows.
  void SetLineAttribute(int Index, const TTextAttribute& Value);
  // Writes a valid state into the row's attribute (the editor keeps its own states apart).
  void SetLineStyle(int Index, const TStyle& Value);
  // The states in the attributes of the rows from From down no longer count as valid, at once
  // whatever the number of rows below; StyleStale tells whether Row's state is such a one (its
  // valid flag then reads as clear). Under the lock, as the readers of the states.
  void MarkStylesStale(int From) {
    TMonitorGuard guard(FLock);
    FRows.MarkStylesStale(From);
  }
  bool StyleStale(int Row) const { return Row >= FRows.StaleStylesFrom(); }

  // ---- Background thread ----
  // The monitor lock of the rows; held by every operation that changes them.
  TMonitor& GetLock() const { return FLock; }
  // Counts every change of the rows' texts, number or order, so that a result computed from rows
  // read at one count can be dropped when the count has moved on; read it under the lock together
  // with the rows. TakeFirstChangedRow gives the lowest row changed since it was last called
  // (INT32_MAX: none) and starts the watch again, also under the lock.
  uint64_t GetChangeCount() const { return FChangeCount.load(); }
  int TakeFirstChangedRow() {
    const int row = FFirstChangedRow;
    FFirstChangedRow = INT32_MAX;
    return row;
  }
  // What the changes after change count Since may have touched, for a reader that keeps results
  // per run of rows: rows from First on, except the last Kept rows of the store, which hold the
  // same texts in the same order as at Since (rows inserted or deleted between shift them). False
  // when the store no longer remembers that far back: every row counts as changed then. Any
  // number of readers may ask, each from its own count.
  bool ChangedSince(uint64_t Since, int& First, int& Kept) const;
  std::wstring GetLineStringFromThread(int index) const;
  // The caller holds GetLock while it uses a borrowed attribute.
  TAttributeRef GetLineAttributeFromThread(int Index) const;
  std::wstring GetUnwrappedLineFromThread(int index, int& nLines) const;

  // ===== Text and line breaks ===================================================================
  // The whole text, every break CR LF, none after the last row.
  std::wstring GetText() const override;
  std::wstring GetTextStr() const override { return GetText(); }
  // Rows starty..endy from the 1-based column startx of the first row to endx characters of
  // the last, with line breaks.
  std::wstring GetText(int starty, int endy, int startx, int endx, bool bBinaryMode, bool bOnlyCRLF,
                       bool bHexTextData, bool bOnlyLF) const;
  // Count, but 0 for an empty store or one row holding exactly CR LF.
  int GetRealCount() const;
  // The text parser: the store's rows become the text's lines.
  void SetTextStr(const std::wstring& Value) override;
  // Replaces the text reusing the existing rows and their attributes.
  void SetText(const std::wstring& Value);
  void SetText(const wchar_t* Text) override { SetText(std::wstring(Text ? Text : L"")); }
  // Replaces the whole text without wrapping, keeping line marks and bookmarks.
  void SetTextStrSilent(const std::wstring& Value);
  TSysTextType GetSysTextType() const { return FSysTextType; }
  // EditorConfig's end of line, when given, wins over Value.
  void SetSysTextType(TSysTextType Value);
  // The same choice, then every row's break is rewritten from the type.
  void SetNewlineType(TSysTextType Value);
  // Sets the wrap cursor back to the start before a walk over the lines.
  void InitSetText();

  // ===== Wrapping ===============================================================================
  // Appends ws as rows cut by the editor's wrapping; returns the new Count. A line handed
  // over as a temporary becomes the row itself, without a copy.
  int AddQuickLine(std::wstring ws, bool bSetFirstLineAsWrapped);
  // Inserts ws as rows before row Index.
  void InsertQuickLine(int Index, const std::wstring& ws);
  // Replaces the logical line starting at row Index by ws; returns the row after it.
  int PutQuickLine(int Index, const std::wstring& ws);
  // Setters for rows the editor's rewrapping prepared (no cutting, no notification).
  void PutWrapped(int Index, const std::wstring& S, bool bCopy);
  void PutWrappedFirst(int Index, const std::wstring& S, const TAttribute* A);
  void PutWrappedBuffer(int Index, const std::wstring& S, int x, int len);
  void PutWrappedFirstBuffer(int Index, const std::wstring& S, int x, int len);
  // Cuts the logical line that begins at row Index again at the editor's current width, as the
  // editor's rewrapping does (the way loading cuts, without its allowances for a file being
  // opened): its rows are reused, new continuation rows follow them, surplus ones go. Rows whose
  // text does not change are not written. The change in the line's row count; 0 outside the rows.
  int RewrapLine(int Index);
  // A logical line a rewrap changed: its first row before and after (rows of lines changed
  // before it in the same run counted), and its rows before and after.
  struct TLineRewrap {
    int OldRow, NewRow, OldRows, NewRows;
  };
  // Cuts the logical lines from the one at row Index on again, as RewrapLine cuts each, and
  // stores the changed ones together in one store operation. Stops after MaxLines lines (0: no
  // limit), before a line whose first row lies past Last, or once the run holds about a
  // megabyte of text. Lines counts the lines done, Next the row after them; Changed lists the
  // changed lines. For each row of Watch (numbered as before) inside a changed line,
  // WatchOffsets tells where that row began in its line (-1 for the others). The change in
  // the row count. bJoin: each line goes into one row, uncut (wrapping switched off).
  int RewrapRun(int Index, int Last, int MaxLines, const std::vector<int>& Watch, std::vector<int>& WatchOffsets,
                std::vector<TLineRewrap>& Changed, int& Next, int& Lines, bool bJoin = false);
  // A rewrap of the whole document writes every row's text anew: until the object returned
  // goes, fresh memory for it is made ready beside the rewrap, as for a load.
  std::unique_ptr<TFillAhead> FillAheadForRewrap();
  // The cuts of a whole rewrap's lines held one byte a character, made on helper threads
  // before anything is stored (cutting is pure reading of the rows and the settings then); the
  // rewrap takes each line's pieces from it in order instead of cutting the line itself. Made
  // only for documents large enough to gain from it and for cuts by columns that change
  // nothing in the editor; otherwise it holds nothing and every line is cut as it comes.
  class TCutAhead {
   public:
    explicit TCutAhead(TQvMemoStrings& Store);  // a fault in a cut is raised here
    ~TCutAhead();
    TCutAhead(const TCutAhead&) = delete;
    TCutAhead& operator=(const TCutAhead&) = delete;
    int Lines() const;                   // lines cut ahead
    int Taken() const { return FTaken; }  // of them, lines the rewrap took

   private:
    friend class TQvMemoStrings;
    struct TLine {
      int Row;           // its first row, numbered as before the rewrap
      size_t Size;       // its characters, to know it again
      int First, Count;  // its pieces in its thread's Pieces
    };
    // What one thread cut, parts in any order. Each thread writes lists of its own, which grow
    // a few times in all: small lists per part, made and dropped by every thread at once,
    // would leave the heap's free lists long and its lock taken by turns.
    struct TOutput {
      std::vector<TLine> Lines;
      std::vector<std::pair<int, int>> Pieces;
    };
    struct TPart {
      int Thread = 0;                 // the output holding its lines
      size_t FirstLine = 0, Lines = 0;
    };
    struct TScratch;  // a thread's working lists, on its own stack
    void CutPart(int Part, int Rows, int Thread, TScratch& Scratch);
    // The pieces of the line of Size characters at Row (numbered as before the rewrap), when
    // they were cut ahead; every line before it is passed over for good.
    bool Take(int Row, size_t Size, std::vector<std::pair<int, int>>& Pieces);
    TQvMemoStrings& FStore;
    std::vector<TOutput> FOutputs;
    std::vector<TPart> FParts;
    size_t FPart = 0, FLine = 0;  // the next line to hand out: its part, its place in the part
    int FShift = 0;               // the rows the rewrap added before the rows still to come
    int FTaken = 0;
  };
  // Until the object returned goes, a whole rewrap from the first row takes its cuts from it.
  std::unique_ptr<TCutAhead> CutAheadForRewrap();
  // The 1-based inclusive pieces RewrapLine would cut the text of a logical line into.
  std::vector<std::pair<int, int>> WrapPieces(const std::wstring& ws);
  // A row the store carries along through insertions and deletions of rows above it, for the
  // editor's rewrapping in slices: the rows from it on may still hold an older width. A
  // deletion that takes the row itself leaves the first row after the deleted ones; clearing
  // the store drops it (-1: none).
  int GetWrapMark() const { return FWrapMark; }
  // Whether row Index is held one byte a character (no character of it above U+00FF), as a
  // load stores such rows and a rewrap keeps them.
  bool IsRowNarrow(int Index) const { return InRange(Index) && FRows.Chars(Index).Narrow; }
  void SetWrapMark(int Row) { FWrapMark = Row; }

  // ===== Rows, logical lines and positions ======================================================
  int GetWrapIndex(int Index);
  int GetRealLine(int line);
  void GetUnwrappedLinePos(int& cy);
  int GetWrappedMainLineNumber(int line) const;
  int GetWrappedLineCount(int line) const;
  std::wstring GetUnwrappedLine(int Index, int& nLines) const;
  void DeleteLineFromReal(int Index);
  void InsertLineFromReal(int Index, const std::wstring& ws);
  void GetUnwrappedPos(int& cx, int& cy);
  void GetWrappedPos(int& cx, int& cy);
  void GetWrappedPos(int& cx1, int& cx2, int& cy);
  void GetCharPosFromXY(int x, int y, int64_t& pos, int LineBreakLength) const;
  // The reverse of GetCharPosFromXY; a line break counts LineBreakLength characters (the
  // offsets of one document agree both ways when both sides use the same length).
  void GetXYFromCharPos(int64_t pos, int& x, int& y, bool bStartFromXY, int64_t nStartPos,
                        int LineBreakLength = 2) const;
  int SelectionLength(TMemoStringsHost* aMemo, bool bIncludeCRLF, bool bRealCRLF) const;
  // The characters one line break of the document occupies: 1 for sttUnix and sttMac, else 2.
  int GetRealLineBreakLength() const;

  // ===== Loading ================================================================================
  // Loads FileName, or AStream when given (FileName is then only recorded). CodePage holds the
  // requested code page before (50001: detect) and the one used afterwards. Nothing happens
  // for a missing file.
  TLoadResult LoadFromFile(const std::wstring& FileName, bool bClearUndo = true, TStream* AStream = nullptr);
  // What the last LoadFromStream (or LoadFromFile) reported.
  TLoadResult GetLoadResult() const { return FLoadResult; }
  // The code page the last load took by default for bytes that are not UTF-8, because nothing
  // detected or declared theirs (detection of 8-bit code pages off); 0 when the read was
  // detected, declared, chosen by the caller, or the text is UTF-8 or ASCII.
  uint32_t GetUndetectedCodePage() const { return FUndetectedCodePage; }
  // Reads Stream from its position to its end, with the mode flags as they stand.
  void LoadFromStream(TStream& Stream) override;
  // Appends what FileName has gained since the last load (CurrentStreamPos).
  void AppendTail();
  // Each of the first len bytes (all for len < 0) as the character with the same code.
  static std::wstring BinaryToString(const std::string& S, int len);

  // ===== Saving =================================================================================
  // Writes AStream, or the file: the text goes to a new file beside it that replaces the
  // original once it is complete and flushed, keeping its attributes. False (after a message
  // to the editor) when the file could not be written; the original is then unchanged.
  bool SaveToFile(const std::wstring& FileName, TStream* AStream = nullptr);
  // The mark and the document at the stream's position, with the flags as they stand.
  void SaveTextToStream(TStream& Stream);
  // With the check on, a save in a code page (or of an OEM-view document, which writes its
  // characters' low bytes) stops at the first character the file could not give back: the file
  // stays as it was, nothing is shown, SaveToFile returns false and GetUnencodableLine gives the
  // logical line (from 0) of that character. The save's own encoding pass finds it, so the check
  // costs no pass of its own. Setting the check, and every save, puts the line at -1.
  void SetCheckEncodable(bool Value) {
    FCheckEncodable = Value;
    FUnencodableLine = -1;
  }
  bool GetCheckEncodable() const { return FCheckEncodable; }
  int GetUnencodableLine() const { return FUnencodableLine; }
  // The whole text in the encoding the flags give (the list's saving operation).
  void SaveToStream(TStream& Stream) override;

  // ===== Hex view numbering =====================================================================
  int64_t GetHexCount();
  int64_t GetHexPos(int ACurY, int ACurX) const;
  // The text position of byte APos (from 1): 1 for a character, 2 for a line-break byte.
  int GetTextPosFromHexPos(int64_t APos, int& APosX, int& APosY, bool bBinaryMode) const;
  // One line of the hex view for bytes startByte.. (from 1) written into sBuffer; the number
  // of bytes available. nPos carries the row and 1-based offset of startByte from call to call
  // (y below 0: found here).
  int GetHexBuffer(std::wstring& sBuffer, int64_t startByte, int len, int& nStringLength, POINT& nPos,
                   int nHexChars, bool bAscii);

  // ===== Row queries ============================================================================
  wchar_t GetCharAt(int line, int index) const;
  std::wstring GetStringAt(int line, int index, int len, bool bTrim) const;
  // Copies the row into the reusable buffer s (grown, never shrunk); the row's length.
  int GetBuffer(int Index, std::wstring& s) const;
  std::wstring GetTabExpanded(int Index) const;
  std::wstring GetMainLineIndentString(int line) const;
  // Removes the row's trailing blanks (with bSpacesOnly, not past its last tab) and returns them.
  std::wstring RemoveTrailingBlanks(int line, bool bSpacesOnly);
  // Removes the trailing blanks of the logical line that starts at row first and returns them:
  // under word wrap they may fill the line's last rows and end the row before them. Rows left
  // empty stay until the line is wrapped again.
  std::wstring RemoveLineTrailingBlanks(int first);
  bool IsLineBlank(int line) const;
  bool IsAnsiBetween(int line, int ns, int ne) const;
  bool CompareLines(int line1, int line2) const;
  int GetVisualIndent(int Index, int TabSize, bool bInPixels, bool SkipBlankLines) const;
  // Pixel width of the leading blanks of the logical line that holds row line.
  int GetMainLineIndent(int line);
  bool IsTextComplex(int Line) const;
  static bool IsTextComplex(const std::wstring& s);
  int WPosAt(int line, const std::wstring& SubStr, int index, bool bWildcards) const;
  int WNCPosAt(int line, const std::wstring& Sub, int index) const;
  int WRPosAt(int line, const std::wstring& SubStr, int index) const;
  int WTextPosAt(int line, const std::wstring& sub, int index, int max, bool bLowerCase) const;
  // Through OnRegExFind; -1 when nothing is found or no handler is assigned.
  int WRegexPosAt(int line, const std::wstring& Sub, int index, std::wstring& sx) const;
  // The row as the painter shows it.
  std::wstring GetVisual(int Index, bool bShowTabs, bool bShowLinebreaks, bool bShowSpaces, bool bTabExpanded,
                         bool bSubCtrl) const;
  int GetVisualBuffer(std::wstring& s, int Index, bool bShowTabs, bool bShowLinebreaks, bool bShowSpaces,
                      bool bTabExpanded, bool bSubCtrl);
  // Conversions of every row between code pages.
  void ConvertAnsiLinesToAnsi(uint32_t cp);
  void LineConvertAnsiToAnsi(int index, uint32_t nCodepage);
  void ConvertStringLinesToAnsi(uint32_t cp);
  void ConvertStringLinesToAscii(uint32_t cp);
  void ConvertAsciiLinesToString();

  // ===== Encodings ==============================================================================
  // The bytes of S in code page cp (1200 and 1201: UTF-16 of either byte order). Raises
  // EConvertError when the text cannot be converted at all.
  static std::string EncodeToCodePage(const std::wstring& S, uint32_t cp);
  // The same into Out, whose storage is reused.
  static void EncodeInto(const std::wstring& S, uint32_t cp, std::string& Out);
  // Len bytes of P from code page cp; false (S empty) when nothing came out. S keeps its
  // storage, so a caller that hands in the same string for every block allocates once.
  static bool DecodeFromCodePage(const char* P, size_t Len, std::wstring& S, uint32_t cp);
  // UTF-8 that must be valid throughout; false when any byte is not.
  static bool DecodeUtf8Strictly(const char* P, size_t Len, std::wstring& S);
  // Whether the system's converter serves cp directly (else the catalogue's routines do).
  static bool SystemDecodes(uint32_t cp);

  // ===== Properties =============================================================================
  uint32_t GetCodePage() const { return FCodePage; }
  void SetCodePage(uint32_t Value) { FCodePage = Value; }
  int64_t GetCurrentStreamPos() const { return FCurrentStreamPos; }
  TDateTime GetFileDateTime() const { return FFileDateTime; }
  void SetFileDateTime(TDateTime Value) { FFileDateTime = Value; }
  TDateTime GetTempFileDateTime() const { return FTempFileDateTime; }
  void SetTempFileDateTime(TDateTime Value) { FTempFileDateTime = Value; }
  const std::wstring& GetFileName() const { return FFileName; }
  void SetFileName(const std::wstring& Value) { FFileName = Value; }
  bool GetMonitorLogFile() const { return FMonitorLogFile; }
  void SetMonitorLogFile(bool Value) { FMonitorLogFile = Value; }
  int GetLockCount() const { return FLockCount; }
  const TDetectCPEvent& GetOnDetectCP() const { return FOnDetectCP; }
  void SetOnDetectCP(TDetectCPEvent Value) { FOnDetectCP = std::move(Value); }
  const TProgressEvent& GetOnProgress() const { return FOnProgress; }
  void SetOnProgress(TProgressEvent Value) { FOnProgress = std::move(Value); }
  const TRegExMemoFindEvent& GetOnRegExFind() const { return FOnRegExFind; }
  void SetOnRegExFind(TRegExMemoFindEvent Value) { FOnRegExFind = std::move(Value); }
  bool GetSaveBigUnicode() const { return FSaveBigUnicode; }
  void SetSaveBigUnicode(bool Value) { FSaveBigUnicode = Value; }
  bool GetSaveUTF() const { return FSaveUTF; }
  void SetSaveUTF(bool Value) { FSaveUTF = Value; }
  bool GetSaveCodePage() const { return FSaveCodePage; }
  void SetSaveCodePage(bool Value) { FSaveCodePage = Value; }
  bool GetUseBOM() const { return FUseBOM; }
  void SetUseBOM(bool Value) { FUseBOM = Value; }
  int GetVisibleCount() const { return FVisibleCount; }
  bool GetIllegalControlCodes() const { return FIllegalControlCodes; }
  void SetIllegalControlCodes(bool Value) { FIllegalControlCodes = Value; }
  int64_t GetSize() const { return FSize; }
  int64_t GetTotalHexCount() const { return FTotalHexCount; }
  // The bytes the rows' blocks and their index hold, attributes aside (for measurements).
  size_t GetStorageBytes() const { return FRows.StorageBytes(); }
  // Rows that hold an attribute object of their own (for tests and measurements).
  int GetOwnAttributeCount() const;
  void SetTotalHexCount(int64_t Value) { FTotalHexCount = Value; }

 protected:
  // Opens the file a save writes first (beside the target, under a name of its own).
  virtual std::unique_ptr<TStream> OpenSaveStream(const std::wstring& TempName);
  // Only counts the bracket's depth; opening or closing it sends nothing.
  void SetUpdateState(bool Updating) override;
  // Changing, the row with a new attribute, Changed.
  void InsertItem(int Index, const std::wstring& S) override;

 private:
  // Counts of one parse (or of all pieces of one load).
  struct TParseTotals {
    int64_t CRLF = 0;
    int64_t LF = 0;
    int64_t CR = 0;
    int Longest = 80;
    bool Tabs = false;
  };
  // Which routine cuts a logical line; the three differ in a few measures.
  // qkWrap: the editor's rewrapping of a stored line (RewrapLine).
  enum class TQuickKind { qkAdd, qkInsert, qkPut, qkWrap };

  // The row's attribute for reading: its own, or the shared line-reset one of its flags.
  const TAttribute* Attr(std::ptrdiff_t i) const;
  // The row's attribute for writing, made now when the row has none (under the lock, so that
  // the background thread and the GUI thread may both ask).
  TAttribute* AttrW(std::ptrdiff_t i) const;
  static const TAttribute& DefaultAttribute(uintptr_t Flags);
  // Whether a row of this slot word continues the line above it.
  static bool SlotWrapped(uintptr_t Slot) {
    const TAttribute* a = TRowBlocks::AttributeOf(Slot);
    return (a ? a : &DefaultAttribute(Slot))->GetWrapped();
  }
  // The attribute a row without one reads as: the line reset with the slot's flags and mark.
  static void SlotReset(TAttribute& A, uintptr_t Slot);
  // The row's text in UTF-16 (a one-byte row widened into the object); a view of it lasts
  // while the object does and until the next change of rows.
  TRowText Row(std::ptrdiff_t i) const { return FRows.Text(static_cast<int>(i)); }
  // The row's characters as stored, for loops that only scan; valid until the next change.
  TRowChars RowChars(std::ptrdiff_t i) const { return FRows.Chars(static_cast<int>(i)); }
  // The row's text in UTF-16 added to Out.
  void AppendRowText(std::ptrdiff_t i, std::wstring& Out) const { RowChars(i).AppendTo(Out); }
  std::wstring RowString(std::ptrdiff_t i) const {
    std::wstring s;
    AppendRowText(i, s);
    return s;
  }
  int RowCount() const { return FRows.Count(); }
  bool InRange(int i) const { return i >= 0 && i < FRows.Count(); }
  // The slot a new row gets: the flags of the line reset under the current line-break type.
  uintptr_t NewRowSlot(bool bWrapped = false) const;
  // The slot word for an attribute handed over (null: a new row's flags).
  uintptr_t SlotOf(std::unique_ptr<TAttribute> A) const;
  void SetRowText(std::ptrdiff_t i, std::wstring_view S) {
    NoteRowsChanged(static_cast<int>(i), RowCount() - static_cast<int>(i) - 1);
    FRows.SetText(static_cast<int>(i), S);
  }
  // Rows from Index on moved by Delta (a negative Delta: -Delta rows deleted at Index).
  void ShiftWrapMark(int Index, int Delta) {
    if (FWrapMark < 0 || Index > FWrapMark) return;
    if (Delta >= 0)
      FWrapMark += Delta;
    else
      FWrapMark = std::max(FWrapMark + Delta, Index);
  }
  // Rows from Row on changed places among themselves (exchanged, moved, sorted): one of them
  // may have come from below the wrap mark, so the mark goes up to the first of them.
  void RowsReordered(int Row, int Last) {
    if (FWrapMark >= 0 && Last >= FWrapMark) FWrapMark = std::min(FWrapMark, std::max(Row, 0));
  }
  // Rows from FirstRow on change; the last KeptRows rows of the store stay as they are (0: the
  // change may reach the end).
  void NoteRowsChanged(int FirstRow, int KeptRows = 0) {
    const uint64_t count = ++FChangeCount;
    FChangeLog[count % kChangeLogSize] = {count, std::max(FirstRow, 0), std::max(KeptRows, 0)};
    if (FirstRow < FFirstChangedRow) FFirstChangedRow = std::max(FirstRow, 0);
    NoteWalkBasesChanged(FirstRow);
  }
  // Rows changed from FirstRow on: a walk base at or below it (the top row's logical line, the
  // wrap cursor) may now name another line, and is worked out again before its next use.
  void NoteWalkBasesChanged(int FirstRow) {
    FirstRow = std::max(FirstRow, 0);
    if (FirstRow < FTopBaseChangedRow) FTopBaseChangedRow = FirstRow;
    if (FirstRow < FCursorChangedRow) FCursorChangedRow = FirstRow;
  }
  // The top row and its logical line to walk from; false when there is none.
  bool TopBase(int& Row, int& Line) const;
  void SetRowWrapped(int Index, bool bWrapped);
  void CheckRow(int Index) const {
    if (!InRange(Index)) Error(L"List index out of bounds (%d)", Index);
  }
  // The line reset with the given line-break pair.
  static void LineReset(TTextAttribute& A, bool bCR, bool bLF);
  // The insertion primitive: S with the attribute A (null: none yet, the line reset's flags)
  // at Index. No lock, no notification.
  void RawInsert(int Index, std::wstring_view S, std::unique_ptr<TAttribute> A);
  // The same with the slot word given (an attribute pointer taken over, or flags alone).
  void RawInsertSlot(int Index, std::wstring_view S, uintptr_t Slot) {
    RawInsertSlot(Index, TRowChars{S.data(), S.size(), false}, Slot);
  }
  // Characters one byte each are stored as they are.
  void RawInsertSlot(int Index, const TRowChars& S, uintptr_t Slot);
  // The deletion primitive: rows Index..Index+n-1 removed; attributes freed after the rows are
  // out of the blocks. No lock, no notification.
  void RawDelete(int Index, int n);
  // S with its tabs turned into spaces when the host wants that.
  std::wstring ConvertTabs(const std::wstring& S) const;
  bool WantTabConversion() const;
  void CheckVisibleCount();
  // A deletion that notifies (Changing, DoDelete, Changed).
  void DeleteNotify(int Index);

  // Positions (QvMemoStrings.Positions.cpp).
  bool Wrapping() const;       // the editor's word wrap or forced wrap is on
  bool NoWrapMapping() const;  // rows are lines: no wrapping, or hard wrap at the margin
  // The logical line of row (rows past the end count one line each), walking from the top row
  // (or from row 0 with bFromStart); placeholder rows count only with bCountDisabled.
  int LineOfRow(int row, bool bCountDisabled, bool bFromStart) const;
  // The first row of logical line line, walking from the top row (or row 0 with bFromStart).
  int RowOfLine(int line, bool bFromStart) const;

  // Text parsing (QvMemoStrings.Text.cpp).
  struct TParseMode {
    bool Append = false;          // an empty leading fragment is not stored
    bool KeepForMonitor = false;  // rows are kept while the document follows a growing file
    bool ProgressAlways = false;  // report whenever OnProgress is assigned (else > 100000 chars)
    // U+2028 and U+2029 end fragments. Never when reading a file: their rows would be saved
    // with CR LF in their place, silently changing the user's file (JSON and scripts hold them).
    bool Separators = true;
    int64_t StreamPos = 0;        // added to the positions reported
  };
  bool IsDelimitedFile() const;
  void ResetTotals() { FTotals = TParseTotals(); }
  // The text parser over a UTF-16 buffer (also the piece parsers of a load).
  void ParseText(const wchar_t* P, size_t Len, const TParseMode& Mode);
  // The same over the bytes of a file in code page Cp, for the code pages ParsesBytes takes
  // (0: each byte is its own code point). Lines whose bytes are their characters go into the
  // rows as they are; other lines are decoded by DecodeLine. Never with Mode.Separators.
  void ParseBytes(const char* P, size_t Len, uint32_t Cp, const TParseMode& Mode);
  // Code pages whose line breaks, tabs and quotes are single ASCII bytes that no other
  // character's bytes contain, and whose ASCII and Latin-1 characters can be told by their
  // bytes: UTF-8, Windows-1252, and 0 (bytes as code points).
  static bool ParsesBytes(uint32_t Cp);
  // One line's bytes (with the break after it, so that a cut sequence decodes as it would in
  // the whole text) decoded into Out as the loader decodes cp.
  void DecodeLine(const char* P, size_t Len, uint32_t Cp, std::wstring& Out) const;
  template <typename TSource>
  void ParseSource(TSource& Src, const TParseMode& Mode);
  // Stores one fragment; true (and NewRow) when it started a row of its own.
  bool StoreFragment(const wchar_t* P, size_t Len, bool bSkipIfEmpty, int& NewRow);
  // Decides the line-break type and the editor's longest row from the totals.
  void FinishParse();
  static TSysTextType TypeFromCounts(int64_t CRLF, int64_t LF, int64_t CR, bool& bAny);
  void SetRowBreak(int Index, bool bCR, bool bLF);

  // Wrapping (QvMemoStrings.Wrap.cpp). Pieces are 1-based inclusive (first, last) character
  // positions of the rows of one logical line.
  enum class TCutWay { cwOneRow, cwFixed, cwColumns, cwPixels };
  using TPieces = std::vector<std::pair<int, int>>;
  // The cutting is done on the line's text in UTF-16 (TText std::wstring), or on a line held
  // one byte a character, code points below U+0100 (TText std::string_view), which a rewrap
  // cuts where it is stored.
  TCutWay ChooseWay(std::wstring_view ws, TQuickKind Kind, int& FixedWidth) {
    return ChooseWayOf(ws, Kind, FixedWidth);
  }
  template <typename TView>
  TCutWay ChooseWayOf(TView ws, TQuickKind Kind, int& FixedWidth);
  static void CutFixed(int Length, int Width, TPieces& Pieces);
  // Moves every cut that falls inside a surrogate pair next to it.
  static void KeepPairsWhole(const std::wstring& ws, TPieces& Pieces);
  template <typename TText>
  void CutColumns(const TText& ws, TQuickKind Kind, TPieces& Pieces);
  void CutPixels(const std::wstring& ws, TQuickKind Kind, TPieces& Pieces);
  // The pieces of ws and whether they keep their tabs.
  void CutLine(const std::wstring& ws, TQuickKind Kind, TPieces& Pieces, bool& bKeepTabs) {
    CutLineOf(ws, Kind, Pieces, bKeepTabs);
  }
  template <typename TText>
  void CutLineOf(const TText& ws, TQuickKind Kind, TPieces& Pieces, bool& bKeepTabs);
  std::wstring PieceText(const std::wstring& ws, const std::pair<int, int>& Piece, bool bKeepTabs) const;
  // Pixel width of the leading blanks of a row's text.
  int IndentOfText(const std::wstring& S) const;
  // Whether rows cut the given way keep their tabs.
  bool KeepsTabs(TQuickKind Kind, TCutWay Way) const;
  // AddQuickLine without taking the lock (the caller holds it); the line is moved in.
  int AddQuickLineRaw(std::wstring ws, bool bSetFirstLineAsWrapped);
  // The same for a line that needs no cutting is stored straight from the caller's buffer.
  int AddQuickLineView(std::wstring_view ws, bool bSetFirstLineAsWrapped);
  // A new continuation row (Wrapped and SpellCheck set), with notifications.
  void InsertContinuation(int Index, std::wstring S);

  // Loading (QvMemoStrings.Load.cpp).
  static size_t CharBoundary(const uint8_t* p, size_t n, uint32_t cp);
  static std::wstring AnsiToString(const char* P, size_t Len);
  static void AnsiInto(const char* P, size_t Len, std::wstring& Out);
  static int64_t ReadBlock(TStream& Stream, std::string& Block, int64_t Want);
  // Moves a block's end back to a character boundary of cp and before a closing CR.
  static void TrimBlockEnd(TStream& Stream, std::string& Block, uint32_t cp);
  void ParsePiece(const std::wstring& Text, int64_t StreamPos, bool bSeparators);
  void ParseFirst(const std::wstring& Text);
  void ParseFirstBytes(const std::string& Block, uint32_t Cp);
  void DetachHostEvents();
  void AttachHostEvents(bool bEndOpening);
  void CodePageBlockReader(TStream& Stream, uint32_t cp, bool bBytesAsText);
  void RawBlockReader(TStream& Stream);
  void Utf16BlockReader(TStream& Stream, bool bBigEndian);
  void LoadUtf16(TStream& Stream, bool bMarkRead, bool bBigEndian);
  void Load8Bit(TStream& Stream);
  void DetectAndLoad(TStream& Stream, std::string& Block, int64_t Start);
  // Reads the first block of the 8-bit path, cut back to a character and line boundary.
  void ReadFirstBlock(TStream& Stream, std::string& Block);
  // A block in cp; while a detected UTF-8 document is read, invalid UTF-8 ends the attempt.
  bool Decode(const std::string& Block, uint32_t cp, std::wstring& Text) const;
  void DecodeFirstBlock(TStream& Stream, std::string& Block, uint32_t cp, bool bBytesAsText);
  void LoadAnsiFirstBlock(TStream& Stream, std::string& Block);

  // Saving (QvMemoStrings.Save.cpp).
  void EncodeText(const std::wstring& Text, std::string& Out) const;
  // The break saving writes after a row ("" for none), or before the row of attribute Next
  // (null: after the last row).
  const char* SavedBreak(int Row) const;
  const char* SavedBreak(const TAttribute* Next) const;
  // How the encoding being saved takes one-byte rows as bytes: not at all, their low bytes
  // (binary rows, ASCII mode), UTF-8, Windows-1252.
  enum class TByteSave { bsNone, bsLowBytes, bsUtf8, bs1252 };
  TByteSave ByteSaveKind() const;
  bool HasTextToWrite() const;
  void WriteRows(TStream& Stream);

  // Hex numbering and queries.
  bool HardBreakAfter(int Row, bool bBinaryMode) const;
  wchar_t BreakByteBefore(int Row) const;
  bool LineBreakFollows(int Index) const;
  void ReplaceRow(int Index, std::wstring Text, bool bReport);

  std::wstring FWST;
  bool FAddToLastLine = false;
  bool FAddToStringList = false;
  uint32_t FCodePage = 0;
  int64_t FCurrentStreamPos = 0;
  TDateTime FFileDateTime = 0;
  std::wstring FFileName;
  bool FMonitorLogFile = false;
  int FLockCount = 0;
  TDetectCPEvent FOnDetectCP;
  TProgressEvent FOnProgress;
  bool FSaveBigUnicode = false;
  bool FCheckEncodable = false;  // SetCheckEncodable
  int FUnencodableLine = -1;     // GetUnencodableLine
  bool FSaveUTF = false;
  bool FSaveCodePage = false;
  TSysTextType FSysTextType = sttWindows;
  bool FUseBOM = false;
  int FVisibleCount = 0;
  TMemoStringsHost* FMemo = nullptr;
  int FRealLine = 0;
  bool FIllegalControlCodes = false;
  bool FInString = false;
  mutable TMonitor FLock;
  std::atomic<uint64_t> FChangeCount{0};  // GetChangeCount
  int FFirstChangedRow = INT32_MAX;       // TakeFirstChangedRow
  // The last changes, by change count, for ChangedSince.
  struct TChangeNote {
    uint64_t Count = 0;
    int First = 0, Kept = 0;
  };
  static constexpr size_t kChangeLogSize = 64;
  TChangeNote FChangeLog[kChangeLogSize];
  mutable int FTopBaseChangedRow = INT32_MAX;  // lowest row changed since the top's line was worked out
  int FCursorChangedRow = INT32_MAX;           // lowest row changed since the wrap cursor was set
  int FWrapMark = -1;                     // GetWrapMark
  int FRunColumns = 0;  // the text area's columns, read once for a run of cuts (0: ask the editor)
  TCutAhead* FCutAhead = nullptr;  // CutAheadForRewrap
  TRegExMemoFindEvent FOnRegExFind;
  int64_t FSize = 0;
  TDateTime FTempFileDateTime = 0;
  int64_t FTotalHexCount = 0;
  int FWrapLine = 0;
  mutable TRowBlocks FRows;
  mutable TMemoRowItem FItem;  // what GetPointerToListItem lends
  mutable std::wstring FItemText;  // its text when the row is kept one byte per character

  // Parse state that runs over the pieces of one load.
  TParseTotals FTotals;
  bool FInLoad = false;
  bool FStrictUtf8 = false;  // a detected UTF-8 document is being read
  TLoadResult FLoadResult = TLoadResult::lrNone;
  uint32_t FUndetectedCodePage = 0;
};
