#pragma once
// Undo and redo of a document: the operation base TUndo with the frame every undo and redo runs
// in, the selection-keeping base TSelUndo, the catalogue of operation classes with their codes,
// and the per-document undo list TQvUndoList (newest operation first).
//
// Positions stored in an operation are logical (as if word wrap were off); the frame turns them
// into rows of the current wrapping while it performs, so a change of wrapping between
// recording and undoing does not matter.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "memo/undo/UndoHost.h"
#include "platform/Object.h"

// ---------------------------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------------------------

// One member per concrete operation class; the list recognises group brackets and partner
// operations by it.
enum TUndoKind : uint8_t {
  ukBlockComment,
  ukBlockIndent,
  ukBlockUnComment,
  ukBlockUnIndent,
  ukDeleteChar,
  ukDeleteLine,
  ukDuplicateLinesEx,
  ukInsertChar,
  ukInsertLine,
  ukOverwriteChar,
  ukPaste,
  ukReplaceAll,
  ukAlignColumns,
  ukColDeleteBuf,
  ukColPaste,
  ukColReplace,
  ukDelBookmarkedLines,
  ukDeleteBlankLines,
  ukDeleteBuf,
  ukJoinLines,
  ukMoveLinesDown,
  ukMoveLinesUp,
  ukRemoveTrailing,
  ukReplace,
  ukSplitLines,
  ukCompressLines,
  ukDeleteTrailingBlankLines,
  ukDeleteLines,
  ukMacroStart,
  ukMacroEnd,
  ukSort,
  ukConvertCodepage,
  ukEnterHexEdit,
  ukIndentByFold,
  ukMultiEditStart,
  ukMultiEditEnd,
};

struct TUndoClassInfo {
  TUndoKind Kind;
  const wchar_t* ClassName;
  bool SelUndo;          // derives from TSelUndo (else directly from TUndo)
  const wchar_t* Code;   // the operation's Action; empty for the multi-cursor brackets
};

// Every concrete operation class, in the order of TUndoKind.
std::span<const TUndoClassInfo> UndoCatalogue();
const TUndoClassInfo& UndoClassInfo(TUndoKind Kind);

// ---------------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------------

// A row with Enabled False that a step removed together with the text (comparison mode).
struct TDiffInfo {
  int8_t Kind = 0;
  bool Enabled = true;
  int Line = 0;
};

// The mark a row shows in the change bar (its change count, the count when the document was last
// saved, and the two flags the gutter paints; QvMemo.Attributes.cpp steps it).
struct TUndoRowMark {
  int History = 0;
  int SavedAt = -100;
  bool Changed = false;
  bool Saved = false;
};

class TQvMemoStrings;
class TUndo;

// The way a step is played: back (undo) or forward (redo).
enum class TUndoDirection : uint8_t { Back, Forward };
// Asks the host for the current editor; copied into every kept operation, called by nobody here.
using TGetMemoEvent = std::function<void(TUndoHost*& memo)>;

// One recorded editing step. A concrete class derives through TUndoStep (below), which gives it
// NewInstance, Copy and Assign from its own copy construction, and fills PerformUndo and
// PerformRedo.
class TUndo : public TObject {
public:
  // The parameterless construction: Action from the catalogue, nothing stored, no editor.
  explicit TUndo(TUndoKind Kind);
  // The construction with data; caret values are rows of aMemo's wrapping and are stored as
  // logical positions.
  TUndo(TUndoKind Kind, TUndoHost* aMemo, int curx0, int cury0, int curx, int cury,
        const std::wstring& AText, bool bColumn);
  ~TUndo() override;

  // Refills an operation made with the parameterless construction; the stored selection, the
  // flags and the text-diff values stay as they are.
  void SetUndoData(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury,
                   const std::wstring& AText, bool bColumn);

  // True when this operation absorbed NewUndo (the newer one); the caller then frees NewUndo.
  virtual bool Append(TUndo& NewUndo);
  // Makes this operation a copy of AItem (an operation of the same class) for the editor AMemo;
  // from an operation of another class only what every operation stores is taken.
  virtual void Assign(const TUndo& AItem, TUndoHost* AMemo);
  // The step backwards and forwards inside the frame (caret, wrapping, column mode, fold):
  // Play in that direction.
  virtual void Undo();
  virtual void Redo();
  // The frame, written once for both directions: converts the stored positions into rows of the
  // current wrapping, runs Perform in the step's column mode and places the caret. Classes with
  // a frame of their own (or none) replace it.
  virtual void Play(TUndoDirection Direction);
  // The class's own work.
  virtual void PerformUndo() = 0;
  virtual void PerformRedo() = 0;
  // PerformUndo or PerformRedo, as Direction says.
  void Perform(TUndoDirection Direction);
  // A new, empty operation of this object's class.
  virtual std::unique_ptr<TUndo> NewInstance() const = 0;
  // A copy of this operation, made by its class's copy construction (TUndoStep): every field,
  // lists by content, with this operation's editor and host event. A class derived otherwise
  // is copied as NewInstance filled by Assign.
  virtual std::unique_ptr<TUndo> Copy() const;

  // Partner flags: the drag-and-drop half (pastes and selection deletions) and the
  // unique-lines half (sorting and duplicate-line deletion). False unless a class has them.
  virtual bool GetDragDrop() const { return false; }
  virtual bool GetUnique() const { return false; }
  // The multi-cursor brackets give the editor back the cursors they stored; others do nothing.
  virtual void RestoreCursorList() {}

  // A copy of this operation for AMemo (NewInstance filled by Assign), sharing nothing with it.
  std::unique_ptr<TUndo> Clone(TUndoHost* AMemo) const;

  // ---- The marks of the lines a step takes out (QvMemoUndo.Marks.cpp) ----
  // A line the step takes out is gone with its change mark; the undo that brings the line back
  // gives it the mark kept here, so that the change bar reads as before the step. Keeps the
  // marks of the logical lines that begin in rows first..last, after those kept so far; called
  // before the rows go, by the command the step records and again by every redo.
  void KeepLineMarks(const TQvMemoStrings& Lines, int first, int last);
  // Keeps the mark of one row that is about to go (an entry whatever the row).
  void KeepRowMark(const TQvMemoStrings& Lines, int row);
  // The text now counts as saved: the lines this step took out are not in the saved text, so
  // brought back they show as changed, not saved.
  void NoteSaved() { FKeptSavedSince = true; }
  // Mark, kept when its line was taken out, as the line brought back shows it.
  TUndoRowMark BroughtBack(TUndoRowMark Mark) const;
  // Forgets the kept marks: a redo takes the lines out again and keeps their marks anew.
  void ForgetLineMarks() {
    FKeptMarks.clear();
    FKeptSavedSince = false;
  }

  TUndoKind GetKind() const { return FKind; }
  TUndoHost* GetMemo() const { return FMasterMemo; }
  TUndoHost* GetMasterMemo() const { return FMasterMemo; }
  void SetMasterMemo(TUndoHost* Value) { FMasterMemo = Value; }
  const TGetMemoEvent& GetOnGetMemoEvent() const { return FOnGetMemoEvent; }
  void SetOnGetMemoEvent(TGetMemoEvent Value) { FOnGetMemoEvent = std::move(Value); }

  const std::wstring& GetAction() const { return FAction; }
  const std::wstring& GetActionText() const { return FActionText; }
  // The first 16 characters (and "..." when there were more), line breaks shown as "[CRLF]".
  void SetActionText(const std::wstring& Value);

  bool GetAllColumns() const { return FAllColumns; }
  void SetAllColumns(bool Value) { FAllColumns = Value; }
  int GetAddedLines() const { return FAddedLines; }
  void SetAddedLines(int Value) { FAddedLines = Value; }
  bool GetAllLines() const { return FAllLines; }
  void SetAllLines(bool Value) { FAllLines = Value; }
  int GetUndoCurX0() const { return FUndoCurX0; }
  int GetUndoCurY0() const { return FUndoCurY0; }
  int GetUndoCurX() const { return FUndoCurX; }
  int GetUndoCurY() const { return FUndoCurY; }
  int GetUndoSelStartX() const { return FUndoSelStartX; }
  int GetUndoSelStartY() const { return FUndoSelStartY; }
  int GetUndoSelEndX() const { return FUndoSelEndX; }
  int GetUndoSelEndY() const { return FUndoSelEndY; }
  const std::wstring& GetUndoText() const { return FUndoText; }
  void SetUndoText(const std::wstring& Value) { FUndoText = Value; }
  bool GetColumn() const { return FColumn; }
  void SetColumn(bool Value) { FColumn = Value; }
  bool GetDiffEnabledLocal() const { return FDiffEnabledLocal; }
  void SetDiffEnabledLocal(bool Value) { FDiffEnabledLocal = Value; }
  bool GetDiffEnabledRemote() const { return FDiffEnabledRemote; }
  void SetDiffEnabledRemote(bool Value) { FDiffEnabledRemote = Value; }
  int GetDiffKindLocal() const { return FDiffKindLocal; }
  void SetDiffKindLocal(int Value) { FDiffKindLocal = Value; }
  int GetDiffKindRemote() const { return FDiffKindRemote; }
  void SetDiffKindRemote(int Value) { FDiffKindRemote = Value; }
  std::vector<TDiffInfo>& GetDisabledLines() { return FDisabledLines; }
  const std::vector<TDiffInfo>& GetDisabledLines() const { return FDisabledLines; }
  const std::wstring& GetEndString() const { return FEndString; }
  void SetEndString(const std::wstring& Value) { FEndString = Value; }
  bool GetExpandAbbreviation() const { return FExpandAbbreviation; }
  void SetExpandAbbreviation(bool Value) { FExpandAbbreviation = Value; }
  bool GetInsideAbbreviation() const { return FInsideAbbreviation; }
  void SetInsideAbbreviation(bool Value) { FInsideAbbreviation = Value; }
  const std::wstring& GetStartString() const { return FStartString; }
  void SetStartString(const std::wstring& Value) { FStartString = Value; }
  const std::wstring& GetUnicodeText() const { return FUnicodeText; }
  void SetUnicodeText(const std::wstring& Value) { FUnicodeText = Value; }
  const std::wstring& GetZipText() const { return FZipText; }
  void SetZipText(const std::wstring& Value) { FZipText = Value; }
  // Work done on the rows unwrapped (column steps) takes the stored logical positions again in
  // place of the rows of the current wrapping the frame turned them into.
  void UseLogicalPositions() { RestoreFromCopies(); }

protected:
  // Only a concrete class copies itself whole (TUndoStep); a copy of the base part alone would
  // be an operation of no class.
  TUndo(const TUndo&) = default;
  TUndo& operator=(const TUndo&) = default;

  // Stores the caret values as logical positions and takes their copies.
  void StoreCaret(TUndoHost* aMemo, int curx0, int cury0, int curx, int cury);
  // Puts the four caret and four selection values back from their copies.
  void RestoreFromCopies();
  // The stored selection ends in rows of the current wrapping (rows below 0 stay).
  void WrapSelection(TUndoHost* memo);
  // The same from the logical ends again, after the work has changed the text and with it the
  // wrapping the frame converted them in.
  void RewrapSelection(TUndoHost* memo);
  // The caret column for column x of row y: a visual column in column mode.
  int CaretColumn(TUndoHost* memo, int x, int y) const;
  // The kept mark i as a line brought back shows it (a line-reset mark past the kept ones).
  TUndoRowMark KeptMark(size_t i) const;
  // Gives the logical lines that begin at row and after it the kept marks from..from + count - 1
  // (those that were kept).
  void PutBackLineMarks(TQvMemoStrings& Lines, int row, size_t from, size_t count) const;
  // Classes that place the caret themselves after their undo (a line move leaves the moved
  // block selected).
  bool PlacesOwnCaret() const {
    return FKind == ukReplace || FKind == ukDeleteBuf || FKind == ukMoveLinesUp || FKind == ukMoveLinesDown;
  }

  TUndoKind FKind;
  std::wstring FAction;
  std::wstring FActionText;
  bool FAllColumns = false;
  int FAddedLines = 0;
  bool FAllLines = false;
  int FUndoCurX0 = 0, FUndoCurY0 = 0;
  int FUndoCurX = 0, FUndoCurY = 0;
  int FOldUndoCurX0 = 0, FOldUndoCurY0 = 0, FOldUndoCurX = 0, FOldUndoCurY = 0;
  int FUndoSelStartX = -1, FUndoSelStartY = -1, FUndoSelEndX = -1, FUndoSelEndY = -1;
  int FOldUndoSelStartX = -1, FOldUndoSelStartY = -1, FOldUndoSelEndX = -1, FOldUndoSelEndY = -1;
  std::wstring FUndoText;
  bool FColumn = false;
  bool FDiffEnabledLocal = true;
  bool FDiffEnabledRemote = true;
  int FDiffKindLocal = 0;
  int FDiffKindRemote = 0;
  std::vector<TDiffInfo> FDisabledLines;
  std::wstring FEndString;
  TUndoHost* FMasterMemo = nullptr;
  TGetMemoEvent FOnGetMemoEvent;
  bool FExpandAbbreviation = false;
  bool FInsideAbbreviation = false;
  std::wstring FStartString;
  std::wstring FUnicodeText;
  std::wstring FZipText;
  // The marks of the lines the step took out, in text order; whether the text was saved since.
  std::vector<TUndoRowMark> FKeptMarks;
  bool FKeptSavedSince = false;
};

// An operation that keeps a selection, with the options a column-block deletion is redone with.
class TSelUndo : public TUndo {
public:
  using TUndo::TUndo;

  // Stores the selection as logical positions and takes its copies.
  void SetSelection(TUndoHost* aMemo, int StartX, int StartY, int EndX, int EndY);
  // What every operation stores and, from another selection-keeping operation, its options.
  void Assign(const TUndo& AItem, TUndoHost* AMemo) override;

  bool GetUndoBackspace() const { return FUndoBackspace; }
  void SetUndoBackspace(bool Value) { FUndoBackspace = Value; }
  bool GetUndoDelChar() const { return FUndoDelChar; }
  void SetUndoDelChar(bool Value) { FUndoDelChar = Value; }

protected:
  bool FUndoBackspace = false;
  bool FUndoDelChar = false;
};

// The base of every concrete operation class Self (derived from Base): its parameterless
// construction (NewInstance), its copy (Copy) and Assign come from Self's own copy construction
// and assignment, so that a field a class adds is copied without a line written for it.
template <class Self, class Base = TUndo>
class TUndoStep : public Base {
public:
  using Base::Base;

  std::unique_ptr<TUndo> NewInstance() const override { return std::make_unique<Self>(); }
  std::unique_ptr<TUndo> Copy() const override { return std::make_unique<Self>(static_cast<const Self&>(*this)); }

  void Assign(const TUndo& AItem, TUndoHost* AMemo) override {
    const Self* item = SameStep(AItem);
    if (!item) {
      Base::Assign(AItem, AMemo);
      return;
    }
    if (item == this) {
      this->SetMasterMemo(AMemo);
      return;
    }
    // The copy is for AMemo, and keeps the host event it was given (a clone has none).
    TGetMemoEvent event = this->GetOnGetMemoEvent();
    static_cast<Self&>(*this) = *item;
    this->SetOnGetMemoEvent(std::move(event));
    this->SetMasterMemo(AMemo);
  }

protected:
  // Item when it is an operation of exactly this class, else null.
  static const Self* SameStep(const TUndo& Item) {
    return typeid(Item) == typeid(Self) ? static_cast<const Self*>(&Item) : nullptr;
  }
};

// ---------------------------------------------------------------------------------------------
// The undo list
// ---------------------------------------------------------------------------------------------

// The operations of one document, item 0 the newest. Items 0 .. Pos-1 are undone (redo takes
// item Pos-1 next), items Pos .. Count-1 are done (undo takes item Pos next).
//
// Whether the text is the saved text is kept as a position in this history, not as a count of
// steps: the save point is the Pos at which the text was last saved or loaded, moved along as
// operations are inserted and trimmed, and lost when the history that led to it is dropped. A
// merge never changes the text of the save point, and Clear keeps the modified state, so no
// sequence of edits, undos, redos, clears and saves reports a changed text as unmodified.
class TQvUndoList {
public:
  TQvUndoList();
  TQvUndoList(const TQvUndoList&) = delete;
  TQvUndoList& operator=(const TQvUndoList&) = delete;
  ~TQvUndoList();

  // Offers a new operation; -1 when it was dropped (while performing) or merged into the
  // newest one, 0 when it was inserted. The list owns the operation in every case.
  int Add(std::unique_ptr<TUndo> Item);
  // Frees all operations; the document stays modified when it was, and tells the editor.
  void Clear();
  // Frees one operation without undoing it (the snippet navigation drops its steps this way).
  void Delete(int Index);
  // One step back or forward: one operation, a whole group, or a partner pair.
  void Undo();
  void Redo();

  int GetCount() const { return static_cast<int>(FItems.size()); }
  // Item Index; raises EListError outside 0 .. Count-1.
  TUndo* Get(int Index) const;
  int GetPos() const { return FPos; }
  bool GetIsPerforming() const { return FIsPerforming; }
  int GetLimit() const { return FLimit; }
  // At least 10; a value different from the limit empties the list.
  void SetLimit(int Value);

  // The editor an undo or redo is performed in (the master editor); stored in Memo.
  TUndoHost* GetMemo();
  TUndoHost* GetMasterMemo() const { return FMasterMemo; }
  void SetMasterMemo(TUndoHost* Value) { FMasterMemo = Value; }
  const TGetMemoEvent& GetOnGetMemoEvent() const { return FOnGetMemoEvent; }
  void SetOnGetMemoEvent(TGetMemoEvent Value) { FOnGetMemoEvent = std::move(Value); }

  // --- The saved state ---
  // True exactly when the text is not the text last saved or loaded.
  bool GetModified() const { return FSaveIndex != FPos; }
  // The current text is the saved text (after a save, a load, or SetModified(False)).
  void MarkSaved();
  // The saved text can no longer be reached: modified until the next MarkSaved.
  void MarkModified() { FSaveIndex = -1; }
  // 0 exactly when the text is the saved text; above 0 that many steps past the save point;
  // below 0 the save point lies that many steps among the undone operations; kSaveLost when
  // the save point cannot be reached any more.
  int GetSavePosIndex() const;
  // Pos while the text is the saved text, else -1 (never equal to Pos): a silent autosave
  // skips writing while SavePos equals Pos.
  int GetSavePos() const { return GetModified() ? -1 : FPos; }
  static constexpr int kSaveLost = -10000;

  // Makes this list a copy of Source for the editor AMemo (cloning an editor): its limit, a copy
  // of every operation, its position and its save point. Tells no editor.
  void Assign(const TQvUndoList& Source, TUndoHost* AMemo);

private:
  void DoUndo(TUndoHost* memo, bool autoIndent);
  void DoRedo(TUndoHost* memo, bool autoIndent);
  void UndoGroup(TUndoHost* memo, bool autoIndent, TUndoKind startKind);
  void RedoGroup(TUndoHost* memo, bool autoIndent, TUndoKind endKind);
  // After a failure: the list is emptied, the document counts as modified, editing records
  // again, and the message is shown.
  void Fail(TUndoHost* memo, bool autoIndent, const std::wstring& message);
  std::wstring UndoErrorText(TUndoHost* memo);
  void DropRedo();
  void TrimOldest();

  std::vector<std::unique_ptr<TUndo>> FItems;
  TGetMemoEvent FOnGetMemoEvent;
  int FPos = 0;
  TUndoHost* FMemo = nullptr;
  bool FIsPerforming = false;
  int FLimit = 100;
  TUndoHost* FMasterMemo = nullptr;
  // The Pos at which the text is the saved text; -1 when that text cannot be reached.
  int FSaveIndex = 0;
};
